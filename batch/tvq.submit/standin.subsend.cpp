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

int runBatchXsend(struct lenData *out, struct submit *sub, int) {
    if (out == nullptr || sub == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    setenv("TVQ_SUB_ABORT_VALUE", "97", 1);
    int rc = runXSendall_(out, nullptr);
    if (rc == -2) {
        tvqerrno = 120; /* request aborted by xsend */
        for (const char *v : {"TVQ_SUB_MODIFY_FILE", "TVQ_SUB_MODIFY_ENVFILE"}) {
            const char *p = getenv(v);
            if (p && *p) unlink(p);
        }
        return -1;
    }
    return 0;
}

int subIntegrityDigest(struct submitReq *, struct tavAuth *) {
    tq_syslog(LOG_ERR, "%s: the request integrity digest is not available", "send_batch");
    tvqerrno = TVQE_INTERNAL;
    return -1;
}

int restartJob(struct submit *, struct submitReq *) {
    tvqerrno = TVQE_INTERNAL;
    return -1;
}

} // namespace tvqSsStandin
