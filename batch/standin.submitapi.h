/* Temporary stand-ins for the submission entry points tvq_submit and
 * tvq_submitPack until the job submission unit lands; the submission
 * driver reaches them only through its seams (cmd/jsend.sub.h).  Both fail
 * as when the master batch daemon cannot be reached (tvqerrno 67): they
 * never claim a job was submitted.  They live in their own namespace so
 * that they never clash with the real ones; this file and
 * standin.submitapi.cpp go away when those units land. */
#ifndef TVQ_STANDIN_SUBMITAPI_H
#define TVQ_STANDIN_SUBMITAPI_H

#include "batch/tvq.submit.h"
#include "batch/tvq.xdr.h"

/* A batch of records for one pack request: num records, reqs[num] null. */
struct packSubmit {
    int num;
    struct submit **reqs;
};

namespace tvqSubmitStandin {

/* -1 with tvqerrno 67. */
int64_t tvq_submit(struct submit *req, struct submitReply *reply);
/* -1 with tvqerrno 67 and both counters -1 (the request failed whole). */
int tvq_submitPack(struct packSubmit *pack, void *collector, int *submitted, int *failed);

} // namespace tvqSubmitStandin

#endif
