/* Fixed-layout blocks of the long job report: the load threshold table,
 * the resource limits, one limit in minutes and the GPU allocation table,
 * with the small printers of the same family that other reports use.
 * Everything goes to the standard output.
 *
 * Load indices 0 to 10 are the built-in ones (r15s, r1m, r15m, ut, pg, io,
 * ls, it, tmp, swp, mem); further ones are named by the cluster's resource
 * table.  A mark mask is a bit array, bit i (word i / 32) for index i. */
#ifndef CMD_JLIST_THRESHOLDS_H
#define CMD_JLIST_THRESHOLDS_H

#include <stdint.h>

struct tqInfo;
struct jobInfoEnt;

#define THRESHOLD_CELL_LEN 40 /* bytes of one threshold cell */

/* The threshold table of nIdx load indices (stop and the masks may be
 * null; thresholds beyond nIdx count as undefined).  showAll prints every
 * further index, not only those with a threshold.  0, or -1 after a
 * message when the cell storage cannot be had. */
int printThresholds(const float *sched, const float *stop, const int *schedMarks, const int *stopMarks,
                    int nIdx, const struct tqInfo *info, int showAll);
/* Formats the cells of one row (cells holds nIdx cells of
 * THRESHOLD_CELL_LEN bytes; names may be null or hold nIdx names). */
void fill_load(const float *thresholds, char (*cells)[THRESHOLD_CELL_LEN], const int *marks, int nIdx,
               const char *const *names);
/* One unmarked cell: the threshold in format, or the placeholder that keeps
 * the column of an undefined one. */
void fillDefal(char *cell, const char *format, int index, float threshold);

/* The resource-limit block: twelve limits as 32-bit and 64-bit values,
 * three task limits, two per-job host limits, the option bits (1, 8 and
 * 128: a run limit without its host; 2: a hard memory limit). */
void prtResourceLimit(const int *rLimits, const int64_t *rLimits64, const char *hostSpec,
                      const int *taskLimits, const int *hostLimits, int options, float cpuFactor);
/* One limit in minutes; nothing for a factor of 0. */
void prtLimit(int seconds, const char *hostSpec, float cpuFactor);
/* The GPU allocation table of a job; indent 1 indents its title. */
void prtGpuAllocation(const struct jobInfoEnt *job, int indent);

void prtAppMemLimitType(int bits);
void prtJobSizeList(int count, const int *sizes, int defaultSize);
void prtPamInfo(int pamSwitch, int bits);
/* The index after the last of a row of names that begins at first (flags
 * null: every index selected). */
int getDispEnd(const char *const *names, int first, int count, const int *flags);
/* The cell format of a load-index name (static storage). */
const char *getPrtFmt(const char *name);

#endif
