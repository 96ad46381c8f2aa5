/* Temporary stand-ins for what one submission needs from units that are
 * not in the tree yet.  Each block names the unit that replaces it; the
 * functions live in their own namespace so that they never clash with the
 * real ones at link time.  This file and standin.subsend.cpp go away when
 * those units land.  None of them claims a success the real one would
 * have to earn.
 *  - the request integrity digest: refused (tvqerrno 52) when the check is
 *    configured on.
 *  - the restart road of a checkpointed job: refused (tvqerrno 52). */
#ifndef TVQ_STANDIN_SUBSEND_H
#define TVQ_STANDIN_SUBSEND_H

#include <string>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.submit/tvq.submit.h"

struct submitReq;
struct submitReply;

#ifndef TVQ_SPOOL_NAME_LEN
#define TVQ_SPOOL_NAME_LEN 4096
#endif

namespace tvqSsStandin {
int subIntegrityDigest(struct submitReq *req, struct tavAuth *auth);
int restartJob(struct submit *sub, struct submitReq *req);
} // namespace tvqSsStandin

using tvqSsStandin::restartJob;
using tvqSsStandin::subIntegrityDigest;

#endif
