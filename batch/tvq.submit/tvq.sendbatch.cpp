/* The exchange of one finished submission request with the master batch
 * daemon: encode header, authentication record and request into one
 * buffer, call the master, decode the job ID and the reply fields. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.submit/tvq.digest.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.subsend.h"
#include "batch/tvq.proto/tvq.xdr.h"

namespace {

void dropNewlines(char *s) {
    if (s == nullptr) return;
    char *w = s;
    for (char *r = s; *r; r++)
        if (*r != '\n') *w++ = *r;
    *w = '\0';
}

} // namespace

int64_t send_batch(struct submitReq *req, struct submitReply *reply, struct tavAuth *auth) {
    static const char fname[] = "send_batch";
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    if (req == nullptr || reply == nullptr || auth == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    /* The digest rides in front of extsched for the encoding only; the
     * caller's text is put back on every road out. */
    char *keptExtsched = req->extsched;
    bool sealed = false;
    if (tvqCommIntegrityCheck) {
        if (sealSubmitReq(req, auth) < 0) return -1;
        sealed = true;
    }
    auto unseal = [&] {
        if (sealed && req->extsched != keptExtsched) {
            free(req->extsched);
            req->extsched = keptExtsched;
        }
        sealed = false;
    };
    dropNewlines(req->cwd);
    dropNewlines(req->subcwd);

    long size = (long)xdrSubReqSize(req) + (long)xdrIdVarStrSubSize(req) + (long)xdr_tavAuthSize(auth);
    char *buf = size > 0 && size < 0x7fffffff ? static_cast<char *>(malloc((size_t)size)) : nullptr;
    if (buf == nullptr) {
        if (logclass & LC_COMM)
            tq_syslog(LOG_DEBUG, "%s: request_buf malloc (%d) failed: %m", fname, (int)size);
        tvqerrno = TVQE_NO_MEM;
        unseal();
        return -1;
    }
    XDR xdrs;
    tq_xdrMemCreate(&xdrs, buf, (u_int)size, XDR_ENCODE);
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = 1;
    if (!xdr_encodeMsg(&xdrs, req, &hdr, (xdrFunc_t)xdr_submitReq, 0, auth)) {
        xdr_destroy(&xdrs);
        tvqerrno = TVQE_XDR;
        free(buf);
        unseal();
        return -1;
    }
    unseal();
    char *body = nullptr;
    int cc = callmaster(nullptr, buf, (int)xdr_getpos(&xdrs), &body, &hdr, nullptr, nullptr, nullptr);
    xdr_destroy(&xdrs);
    free(buf);
    if (cc < 0) {
        tq_syslog(LOG_DEBUG, "%s: callmaster() failed; cc=%d", fname, cc);
        return -1;
    }
    tvqerrno = hdr.opCode;
    if (cc == 0) {
        /* No job and no refusal named: never leave "no error" behind a
         * failed submission. */
        if (tvqerrno == 0) tvqerrno = TVQE_PROTOCOL;
        free(body);
        reply->badJobId = 0;
        reply->badReqIndx = 0;
        reply->queue = const_cast<char *>("");
        reply->badJobName = strdup("");
        return -1;
    }
    struct submitHubReply hub;
    memset(&hub, 0, sizeof hub);
    XDR rx;
    tq_xdrMemCreate(&rx, body, (u_int)cc, XDR_DECODE);
    bool ok = xdr_submitHubReply(&rx, &hub, &hdr);
    xdr_destroy(&rx);
    free(body);
    if (!ok) {
        tvqerrno = TVQE_XDR;
        return -1;
    }
    reply->badJobId = hub.jobId;
    reply->badReqIndx = hub.badReqIndx;
    reply->queue = hub.queue;
    reply->badJobName = strdup(hub.badJobName ? hub.badJobName : "");
    free(hub.badJobName);
    if (tvqerrno != 0) return -1;
    /* A job number at or above 2^31 decodes as a positive ID; "no job" or
     * 0 in a reply that reports success is a daemon out of step. */
    int64_t jobId = hub.jobId;
    if (jobId <= 0) tvqerrno = TVQE_PROTOCOL;
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG1,
                  (req->options & SUB_RESTART) ? "%s: hub says job <%s> has been restarted"
                                               : "%s: hub says job <%s> has been submitted",
                  fname, tvq_jobid2str(jobId));
    return jobId;
}
