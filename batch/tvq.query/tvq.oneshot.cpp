/* The one-shot job requests (see tvq.oneshot.h). */
#include "batch/tvq.query/tvq.oneshot.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/lib/keplib.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

struct ReplyHolder {
    char *r = nullptr;
    ~ReplyHolder() { free(r); }
};

/* Encodes body behind the header (and auth when given), calls the master
 * of the local cluster and leaves the answer's code in hdr.  The reply
 * length, or -1 with tvqerrno set (TVQE_XDR for the encoding). */
int exchange(void *body, xdrFunc_t codec, TAVHeader *hdr, struct tavAuth *auth, size_t size,
             ReplyHolder *reply) {
    std::vector<char> buf;
    try {
        buf.resize(size);
    } catch (...) {
        tvqerrno = TVQE_NO_MEM;
        return -2;
    }
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)size, XDR_ENCODE);
    bool ok = xdr_encodeMsg(&x, body, hdr, codec, 0, auth);
    int len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (!ok) {
        tvqerrno = TVQE_XDR;
        return -3;
    }
    int rc = callmaster(nullptr, buf.data(), len, &reply->r, hdr, nullptr, nullptr, nullptr);
    return rc < 0 ? -4 : rc;
}

} // namespace

int tvq_runjob(struct runJobReq *req) {
    if (!req || req->numHosts <= 0 || !req->hostname || req->jobId < 0 ||
        (req->options != 0 && !(req->options & (RUNJOB_OPT_NORMAL | RUNJOB_OPT_NOSTOP)))) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    for (int i = 0; req->slots && i < req->numHosts; i++)
        if (req->slots[i] < 0) {
            tvqerrno = TVQE_BAD_ARG;
            return -1;
        }
    if (req->options == 0) req->options = RUNJOB_OPT_NORMAL;

    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, nullptr, nullptr, nullptr) < 0) return -1;
    struct tavAuthCredentialHolder holder {
        &auth
    };
    size_t size = (size_t)getTavHeaderLen() + (size_t)xdr_tavAuthSize(&auth) + 12 + 4 * (size_t)req->numHosts;
    for (int i = 0; i < req->numHosts; i++)
        /* room for "#slots" beside the name */
        size += req->hostname[i] ? (8 + (strlen(req->hostname[i]) + 1) / 4 * 4 + 12) : 8;
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = TVQ_OP_RUNJOB;
    ReplyHolder reply;
    if (exchange(req, (xdrFunc_t)xdr_runJobReq, &hdr, &auth, size, &reply) < 0) return -1;
    tvqerrno = hdr.opCode;
    return tvqerrno == 0 ? 0 : -1;
}

int tvq_jobDiagnose(struct jobDiagnoseReq *req) {
    if (!req) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, nullptr, nullptr, nullptr) < 0) return -1;
    struct tavAuthCredentialHolder holder {
        &auth
    };
    int est = xdrsize_jobDiagnoseReq(req);
    if (est < 0) {
        tvqerrno = TVQE_XDR;
        return -1;
    }
    size_t size = (size_t)est + (size_t)xdr_tavAuthSize(&auth) + (size_t)getTavHeaderLen();
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = TVQ_OP_JOBDIAGNOSE;
    ReplyHolder reply;
    if (exchange(req, (xdrFunc_t)xdr_jobDiagnoseReq, &hdr, &auth, size, &reply) < 0) return -1;
    /* the master answers this one in a 16-bit code */
    tvqerrno = (int16_t)hdr.opCode;
    return tvqerrno == 0 ? 0 : -1;
}

int getjobinfo4queues(struct jobExtschInfoReq *req, struct jobExtschInfoReply *reply) {
    if (!req || !reply) return -1;
    reply->numJobs = 0;
    reply->jobs = nullptr;
    size_t size = (size_t)xdrsize_jobExtschInfoReq(req) + (size_t)getTavHeaderLen();
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = TVQ_OP_JOBEXTSCH;
    ReplyHolder body;
    int rc = exchange(req, (xdrFunc_t)xdr_jobExtschInfoReq, &hdr, nullptr, size, &body);
    if (rc < 0) return rc;
    if (hdr.opCode != 0) {
        tvqerrno = hdr.opCode;
        return -5;
    }
    XDR x;
    tq_xdrMemCreate(&x, body.r ? body.r : (char *)"", (u_int)(body.r ? rc : 0), XDR_DECODE);
    bool ok = xdr_jobExtschInfoReply(&x, reply, &hdr);
    xdr_destroy(&x);
    if (!ok) {
        free_jobExtschInfoReply(reply);
        tvqerrno = TVQE_XDR;
        return -5;
    }
    return 0;
}
