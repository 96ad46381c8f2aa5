/* Stand-ins of one submission; see standin.subsend.h for what replaces
 * each of them. */
#include "batch/tvq.submit/standin.subsend.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xprog.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace tvqSsStandin {

// The log line tells this refusal from that of restartJob, since both set the same tvqerrno and
// return -1.
int subIntegrityDigest(struct submitReq *, struct tavAuth *) {
    tq_syslog(LOG_ERR, "%s: the request integrity digest is not available", "send_batch");
    tvqerrno = TVQE_INTERNAL;
    return -1;
}

// Fails without touching either argument, so the request stays as the caller filled it.
int restartJob(struct submit *, struct submitReq *) {
    tvqerrno = TVQE_INTERNAL;
    return -1;
}

} // namespace tvqSsStandin
