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

/* Prints on the standard error, without a line end, the current batch
 * error text with the name it concerns in front, chosen from the job's
 * record and its reply. */
void prtPackErrMsg(struct submit *req, struct submitHubReply *reply);

#endif
