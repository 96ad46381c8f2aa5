/* Process diagnostics and small process helpers: the -V answer of the
 * commands, plug-in search, option removal and text helpers. */
#ifndef TQ_LIB_DIAG_H
#define TQ_LIB_DIAG_H

#include <time.h>

#include "base/lib/lib.xdr.h"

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

/* Usage of a job on one host: one element of the per-host usage array
 * that job records carry, with an extended list of key and value texts. */
struct hRusage {
    char *hostName;
    int64_t mem;
    int64_t swap;
    int64_t utime;
    int64_t stime;
    PKVP pkvps;
};
/* Key of the extended entry that carries a host's GPU usage text. */
#define HOST_GPU_USAGE "HOST_GPU_USAGE"

/* Frees each record's host name and extended list, then the array, and
 * clears *slot; nothing for a count below 1 or an empty slot. */
void freeHostRusage(int count, struct hRusage **slot);
/* Log the records between a begin and an end line naming the caller (or
 * "Unknown caller"): dumpHostRusage at debug level, dumpHostRusage2 at the
 * given level with the memory figures as ints. */
void dumpHostRusage(int count, const struct hRusage *array, const char *caller);
void dumpHostRusage2(int level, int count, const struct hRusage *array, const char *caller);
/* Logs a job's usage, its processes and its process groups at level. */
void dumpJRusage(int level, const struct jRusage *usage, const char *title);
/* Copies into hosts (room for count names; the caller frees them) the host
 * name of every record whose HOST_GPU_USAGE entry reports detected GPU
 * errors, their number into *numHosts; 1 when there was one, else 0. */
int isDetectGPUError(const struct hRusage *array, int count, char **hosts, int *numHosts);

/* Crash handler of daemons: with sig (and SIGTERM, SIGINT, SIGCHLD)
 * blocked and sig raised, closes descriptors from 3 on and appends to the
 * crash log (TQ_CRASHLOG_ROOT for user 0, else TQ_CRASHLOG_ADMIN) a stack
 * trace that gdb takes of the program daemon in this process; restoring the
 * signal mask at the end delivers sig.  The log and the debugger's command
 * file are opened without following links, the command file only when
 * newly made. */
#define TQ_CRASHLOG_ROOT "/tmp/tav_root_daemons_crash.log"
#define TQ_CRASHLOG_ADMIN "/tmp/tav_admin_daemons_crash.log"
void debugLogStackInfo(const char *daemon, int sig);

/* Starts the copies of a daemon that the host map ("hostmap" in the
 * configuration directory) gives the local host, for a virtual cluster on
 * one host: each copy is "<server dir>/<daemon>" with argv plus "-m" and
 * "<host>:<VUK port + 10 i>".  The process marks itself virtual first; a
 * process already marked only opens its log. */
void startVirtualClusterDaemons(const char *daemon, char **argv, int argc, int debugLevel);

#endif
