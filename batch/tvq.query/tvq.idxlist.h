/* Job IDs and job array index lists as users write them: 1234,
 * 1234[1-10:2,15], 1234[5-], 1234[1-5]%2, and for the listing command
 * 1234@cluster.  The words become 64-bit job IDs (job number in the low
 * 32 bits, array index in bits 32-62; index 0 is the whole job, job
 * number 0 on a command line means all jobs).
 *
 * The word parsers print their messages to the standard error and return
 * -1; nothing here ends the process: the commands exit on a -1.
 *
 * Index grammar (the scanner of batch/tvq.resv/tvq.callex.h reads it from
 * yybuff, set at the '['):
 *     spec:  list | list '%' number
 *     list:  '[' item { ',' item } ']'
 *     item:  range | range ':' number      start >= 1, start <= end, step > 0
 *     range: number | '-' number | number '-' | number '-' number
 * A number above 2147483646 reads as 2147483647; an end of 2147483647
 * marks an open range (5-). */
#ifndef TVQ_IDXLIST_H
#define TVQ_IDXLIST_H

#include <stdint.h>

#include "base/lib/list.h"

#define IDX_OPEN_END 2147483647

/* Longest word, and longest job number text, of a job ID. */
#define JOBID_MAXLEN_WORD 512
#define JOBID_MAXLEN_NUMBER 15

/* The most indices one closed index list may name; a larger list is
 * refused rather than enumerated. */
#define JOBID_MAX_INDICES 1000000

/* One element of an index list, in the order written. */
struct idxList {
    int start;
    int end; /* IDX_OPEN_END: open */
    int step;
    struct idxList *next;
};

/* Why the last idxparse failed: 0 syntax, 1 a boundary, 2 memory. */
extern int idxerrcode;
/* 1 once a job ID 0 was given; getJobIds sets 2 when it is not 1. */
extern int idSpecified;

/* Parses the text at yybuff.  0 with the chain in *list (and the "%"
 * value in *limit when the text has one); 1 after the error reporter has
 * stored its message in yyerr and freed what the parse made. */
int idxparse(struct idxList **list, int *limit);
/* Releases every element of the chain; NULL is allowed. */
void freeIdxList(struct idxList *list);

/* The validated list of the text's bracket part; NULL without a bracket
 * (no message) or after a message. */
struct idxList *parseJobArrayIndex(char *text);
/* Job number and (NULL without a bracket) index list of a word; 0, or -1
 * after a message. */
int getJobIdIndexList(char *text, int *jobId, struct idxList **list);
/* One job or one array element; 0, or -1 after a message. */
int getOneJobId(char *text, int64_t *jobId);

/* The job IDs of argv[linux_optind..argc-1]; linux_optind moves past
 * each word (a job ID 0 leaves it there).  *ids is storage of the
 * function that the next call replaces; *clusterNames (when asked) new
 * copies, one per ID.  options, when given, becomes 16 for a job ID 0.
 * The number of IDs, or -1 after a message. */
int getSpecJobIds(int argc, char **argv, int64_t **ids, int *options, char ***clusterNames);
/* The IDs a job-control command works on: those on the command line, or
 * when none the jobs of the selection (asked of the master).  *ids is
 * storage of the function.  The number of IDs, or -1 after a message. */
int getJobIds(int argc, char **argv, char *jobName, char *user, char *queue, char *host, int64_t **ids,
              int options, char *jobGroup, char *serviceClass, char *app);
/* The distinct indices of the text's bracket part (*idxs new storage);
 * 0 without one, -1 after a message. */
int getSpecIdxs(char *text, int **idxs);
/* The IDs a word names (*ids new storage), -1 on any error. */
int getJobIdList(char *text, int64_t **ids);

/* One run of array indices. */
struct indexRange {
    LIST_ENTRY_T links;
    int start;
    int end;
    int step;
};
/* Adds the index of jobId to the run list (made on first use, named
 * "Array index range List"), folding ascending indices into arithmetic
 * runs.  0, or -1 when out of memory. */
int addJobIndex2RangeList(int64_t jobId, LIST_T **list);

/* The runs as three parallel arrays (new storage). */
struct jobArrayRange {
    int reserved;
    int count;
    int *starts;
    int *ends;
    int *steps;
};
/* 0, or -1 when the arrays cannot be made. */
int fillJobArrayIdRange(struct jobArrayRange *range, LIST_T *list);

/* Sorts IDs by job number, and the elements of one array by index; a job
 * given whole keeps its place before its elements.  0, or -1 when out of
 * memory (the array then keeps what was written so far). */
int sortJobIds(int64_t *ids, int count);
/* Ascending ints, for qsort. */
int cmpint(const void *a, const void *b);

/* The indices of one job number while sortJobIds works. */
struct indexBuf {
    int count;
    int size;
    int *indices;
};
void freeIndexBuf(struct indexBuf *buf);

#endif
