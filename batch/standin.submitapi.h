/* Temporary stand-in for the pack submission entry point tvq_submitPack
 * until the pack submission unit lands; the submission driver reaches it
 * only through its seam (cmd/jsend.sub.h).  It fails as when the master
 * batch daemon cannot be reached (tvqerrno 67): it never claims a job was
 * submitted.  It lives in its own namespace so that it never clashes with
 * the real one; this file and standin.submitapi.cpp go away when that unit
 * lands. */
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

/* -1 with tvqerrno 67 and both counters -1 (the request failed whole). */
int tvq_submitPack(struct packSubmit *pack, void *collector, int *submitted, int *failed);

} // namespace tvqSubmitStandin

#endif
