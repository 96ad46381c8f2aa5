/* Value parsers of the per-host and per-queue scheduling columns: load
 * thresholds, the AFFINITY column and CPU lists. */
#ifndef TVQ_CONFTHRESH_H
#define TVQ_CONFTHRESH_H

#include <stdint.h>

struct tqInfo;
struct keymap;

/* Number of load indices without a resource table, and the position of the
 * CPU utilisation among them. */
#define THRESH_BUILTIN_INDICES 11
#define THRESH_UT_INDEX 3

/* The name of load index i of a keyword table's leading rows: the i-th
 * resource of info's table, or without one the built-in index name ("" past
 * the built-in ones). */
const char *loadIndexName(const struct tqInfo *info, int i);

/* Highest CPU number of a CPU list. */
#define CPULIST_MAX 65535

/* Fills loadSched and loadStop (numIndx entries each, allocated by the
 * caller) from the load-index rows that head keys: "sched[/stop]" per
 * column.  info gives the indices and their order types (the first numIndx
 * resources of its table); NULL means the eleven built-in indices.  Absent
 * or bad values leave "no threshold": the bound (2^63 for the free-space
 * indices at positions 8 to 10, else 2^31), negated for an index where less
 * means more load.  section completes the message prefix after the file
 * name (" in section Host ending"). */
void getThresh(struct tqInfo *info, struct keymap *keys, float *loadSched, float *loadStop, const char *fname,
               int *lineNum, const char *section);

/* The stored form of an AFFINITY value: the CPU list of CPU_LIST="...",
 * "all" for Y, "" for N or an empty value, and "" with tqerrno 68 after a
 * logged error.  A new text; NULL only for a NULL value. */
char *validateAffinityColumn(const char *value, const char *fname, int *lineNum, const char *section);

/* Checks a CPU list ("0-3,8"): 0 valid, -1 syntax error, -2 a number above
 * CPULIST_MAX.  With count given the list is also expanded into *cpus (a
 * new array the caller frees, duplicates kept) of *count entries. */
int validateCpulist(const char *text, int *count, uint16_t **cpus);

#endif
