/* Pack submission: many jobs in one request to the master batch daemon,
 * one result per job, printed or handed back to the caller. */
#ifndef TVQ_SUBPACK_H
#define TVQ_SUBPACK_H

#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.proto/tvq.xdr.h"

/* The jobs of one request: num records; a null pointer ends it early. */
struct packSubmit {
    int num;
    struct submit **reqs;
};

/* What a caller gets instead of printed result lines: per job (in pack
 * order, lines without a record left out) its batch error number (0 when
 * accepted) and a new submitReply (null for a job that could not be built
 * unless its error names a host).  The caller gives room for num jobs and
 * frees the replies. */
struct packSubmitReply {
    int num;
    int *errNos;
    struct submitReply **replies;
};

/* Submits the pack.  *submitted and *failed get the jobs accepted and not
 * submitted (lines the command refused included).  1 when nothing failed;
 * -1 when a job failed, or with both counters -1 when the request failed
 * as a whole (tvqerrno says why), or when the environment could not be
 * kept. */
int tvq_submitPack(struct packSubmit *pack, struct packSubmitReply *collector, int *submitted, int *failed);
/* The same without the environment snapshot and the SIGCHLD setting. */
int tvq_submit_pack(struct packSubmit *pack, struct packSubmitReply *collector, int *submitted, int *failed);

/* The records of a pack from a producer, one at a time: next gives the
 * next record (null when there are no more), done takes back one the pack
 * has finished with, as it came (done may be null).  Most records go back
 * as soon as they are encoded, so a producer can build each record just
 * before it is asked for and let it go on done. */
struct packFeed {
    struct submit *(*next)(void *arg);
    void (*done)(void *arg, struct submit *rec);
    void *arg;
};

/* tvq_submitPack with the records from a feed; the same results. */
int tvq_submitPackFed(struct packFeed *feed, struct packSubmitReply *collector, int *submitted, int *failed);

/* Prints on the standard error, without a line end, the current batch
 * error text with the name it concerns in front, chosen from the job's
 * record and its reply. */
void prtPackErrMsg(struct submit *req, struct submitHubReply *reply);

#endif
