/* The events of a few jobs, in time order, across an event file set (or
 * from the analytics service's event stream): lines that concern none of
 * the wanted jobs are passed over from their first fields, jobs that came
 * from another cluster are followed under their local IDs, the job-ID
 * index skips files that hold none of them, and a log switch during the
 * walk is noticed by the change times of the files.
 *
 * The wanted jobs are parallel arrays of one entry each, owned by the
 * caller:
 *   - wanted IDs: the job ID in the low 32 bits;
 *   - current cluster names (the array may be null): the cluster the job
 *     was submitted in, as far as the search has followed it, writable
 *     with room for the initial name; "" once the job was found arriving
 *     in the local cluster;
 *   - forwarded lists: the local IDs the job arrived under (local job ID
 *     in the low 32 bits, array index in the high 32);
 *   - initial cluster names: the names as the caller first gave them. */
#ifndef TVQ_EVSEARCH_H
#define TVQ_EVSEARCH_H

#include <stdint.h>
#include <stdio.h>

#include "batch/tvq.log/tvq.evfiles.h"
#include "batch/tvq.log/tvq.evrec.h"

struct forwardedJobIds {
    int numJobIds;
    int64_t *jobIds;
    int room; /* entries jobIds has room for; 0 before the first */
};

/* Room a forwarded list starts with; it grows by 100. */
extern int sizeOfJobId;
/* Log-switch handling of the walk: 0 at start; a caller that follows a
 * live log sets it above 0 to wait for a switch in progress and to read a
 * current file that was moved aside once more; -1 once tvq.events is
 * reached. */
extern int maxOpenFiles;
/* The pause of the walk while a switch is in progress and between
 * attempts to open a file; sleep(3) unless a test sets its own. */
extern unsigned (*tvqEventSearchSleep)(unsigned seconds);

/* 1 when the event body (the text after the time) of the type concerns a
 * wanted job or cannot be decided from its first fields, else 0. */
int checkJobEventAndJobId(const char *body, int type, int numJobs, const int64_t *jobIds, char **curClusters,
                          struct forwardedJobIds *forwarded, char **initClusters);
/* The next record of fp that concerns a wanted job: a static record of its
 * own, or null with tvqerrno (TVQE_EOF at the end, TVQE_EVENT_FORMAT or
 * TVQE_UNKNOWN_EVENT for a bad line). */
struct logRec *tvqGetNextJobRecFromFile(FILE *fp, int *lineNum, int numJobs, const int64_t *jobIds,
                                        char **curClusters, struct forwardedJobIds *forwarded,
                                        char **initClusters);
/* The same over the lines of the analytics event stream. */
struct logRec *tvqGetNextJobRecFromPSQ(int ch, int *lineNum, int numJobs, const int64_t *jobIds,
                                       char **curClusters, struct forwardedJobIds *forwarded,
                                       char **initClusters);
/* The next such record across the set of handle (or from the stream while
 * vistrelFd is open), using index when given.  Null with tvqerrno: TVQE_EOF at
 * the end, TVQE_SYS_CALL for a file that three attempts could not open. */
struct logRec *tvqGetNextJobEvent(struct eLogHandle *handle, int *lineNum, int numJobs, const int64_t *jobIds,
                                  struct jobIdIndexHandle *index, char **curClusters,
                                  struct forwardedJobIds *forwarded, char **initClusters);

#endif
