/* Stand-ins of one submission; see standin.subsend.h for what replaces
 * each of them. */
#include "batch/standin.subsend.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xprog.h"
#include "batch/tvq.error.h"
#include "batch/tvq.subjob.h"
#include "batch/tvq.xdr.h"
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

int selectSection(const char *resReq, std::string *select) {
    std::string s = resReq ? resReq : "";
    size_t i = s.find_first_not_of(' ');
    if (i != std::string::npos && s.compare(i, 7, "select[") == 0) {
        int depth = 0;
        for (size_t j = i + 6; j < s.size(); j++) {
            if (s[j] == '[') depth++;
            if (s[j] == ']' && --depth == 0) {
                *select = s.substr(i + 7, j - i - 7);
                return 0;
            }
        }
        return -1;
    }
    size_t end = std::string::npos;
    for (const char *kw : {"order[", "rusage[", "span[", "same[", "cu[", "affinity["}) {
        size_t k = s.find(kw);
        if (k != std::string::npos && (end == std::string::npos || k < end)) end = k;
    }
    *select = s.substr(0, end);
    return 0;
}

int restartJob(struct submit *, struct submitReq *) {
    tvqerrno = TVQE_INTERNAL;
    return -1;
}

} // namespace tvqSsStandin
