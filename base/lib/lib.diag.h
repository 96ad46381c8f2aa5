/* Process diagnostics and small process helpers: the -V answer of the
 * commands, plug-in search, option removal and text helpers. */
#ifndef TQ_LIB_DIAG_H
#define TQ_LIB_DIAG_H

#include <time.h>

/* Sets TAV_INVOKE_CMD to the command's name; when argv[1] is exactly "-V",
 * prints version on standard error and ends the process with status 0. */
void tq_checkOptionV_2(int argc, char **argv, const char *version);
/* First existing entry of a ":"-separated path list (blanks trimmed),
 * copied into buf cut to len - 1; 0, or -1 (buf emptied). */
int getPluginLib(const char *pathList, char *buf, int len);
/* Removes every argv entry from index 1 on equal to option; 1 when one was
 * removed, 0 when none, -1 for a null option. */
int handleMultiCharOptWithoutArg(int *argc, char **argv, const char *option);
/* A new terminated copy of the first n bytes of text. */
char *my_strndup(const char *text, int n);
/* Local time as "%b-%d-%Y_%H:%M:%S" in one of three rotating buffers. */
char *HMS(time_t t);
/* Removes CUDA_VISIBLE_DEVICES1, 2, ... as long as they exist. */
char *disableMPICVD(void);
/* The command line of a process, separators as blanks (static buffer). */
char *get_proc_cmdline(int pid);

/* Merges the GPU usage text newText into *acc (records of the same GPU ID:
 * times, energy and memory added when sum is set, else the larger taken;
 * averages and maxima the larger, minima the smaller).  Texts that report
 * GPU errors, do not parse, or hold a different number of records leave
 * *acc unchanged.  Returns *acc (null for a null slot). */
char *mergeGPUUsage(char **acc, const char *newText, int sum);
/* Order of two GPU host names: names without "@cluster" first. */
int sortHostGpuInfoByCluster(const char *a, const char *b);

#endif
