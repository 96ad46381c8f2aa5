/* Host name patterns (prefix, bracketed numbers, suffix) and job array
 * index expressions of job names, reported through tvqerrno. */
#ifndef TVQ_HOSTPAT_H
#define TVQ_HOSTPAT_H

#include "batch/tvq.query/tvq.idxlist.h"

/* The number of host names the pattern stands for, or -1; the pattern's
 * error number goes to *result, tvqerrno is left alone. */
int checkHostPattern(const char *pattern, int *result);
/* The single-range patterns of a multi-range one (storage of the base
 * library, restarted when *count is 0); NULL with tvqerrno = *result. */
char **multi_range_to_single_range(const char *pattern, int *count, int limit, int *result);
/* The host names of the pattern (same storage rules); NULL with
 * tvqerrno = *result. */
char **expandCondensedHosts(const char *pattern, int *count, int limit, int *result);
/* Expands into *list, which the caller owns (pass it NULL); 0, or -1 with
 * tvqerrno = *result. */
int expandCondensedHosts_r(const char *pattern, int *count, int limit, int *result, char ***list);

/* The index list of a job name's bracket part (the first '[' after the
 * last '/'), checked and counted.  NULL with *error 0 for a name without
 * one; otherwise NULL with *error TVQE_BAD_ARRAY_INDEX (bad index),
 * TVQE_ARRAY_INDEX_LARGE (open or too many elements), TVQE_ARRAY_END_INDEX
 * (dash without an end), TVQE_BAD_JOB_NAME (syntax) or TVQE_NO_MEM
 * (memory).
 * *maximum receives the "%" limit, or the element count without one. */
struct idxList *my_parseJobArrayIndex(const char *jobName, int *error, int *maximum, int elementLimit);

#endif
