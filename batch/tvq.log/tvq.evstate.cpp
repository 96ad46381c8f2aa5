/* Readers and writers of the job state records (see tvq.evstate.h). */
#include "batch/tvq.log/tvq.evstate.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::Out;

namespace {

const char *const kFirst3 = "First 3 fields: jobId jobPid jobPGid";

/* A number that may be missing: false, with the detail text as it was. */
bool optionalInt(Body &b, int *v) {
    std::string detail = tvqEventErrMsg;
    if (b.i32(v, "")) return true;
    tvqlog::setDetail(detail.c_str());
    return false;
}

int startAccept(Body &b, struct jobStartAcceptLog *l) {
    l->nextStatusNo = -1;
    if (!b.ints({&l->jobId, &l->jobPid, &l->jobPGid}, kFirst3)) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (!versionAtLeast(9.1)) {
        if (tvqlog::dupText(&l->srcCluster, "") != 0 || tvqlog::dupText(&l->dstCluster, "") != 0)
            return TVQE_NO_MEM;
        return 0;
    }
    if (!b.dup(&l->srcCluster, "srcCluster") || !b.i64(&l->srcJobId, "srcJobId") ||
        !b.dup(&l->dstCluster, "dstCluster") || !b.i64(&l->dstJobId, "dstJobId"))
        return b.err();
    if (versionAtLeast(9.11) && !b.i32(&l->nextStatusNo, "nextStatusNo")) return b.err();
    return 0;
}

int spokeStartAccept(Body &b, struct spokeJobStartAcceptLog *l) {
    if (!b.ints({&l->jobId, &l->jobPid, &l->jobPGid}, kFirst3) || !b.i32(&l->idx, "idx")) return b.err();
    if (!versionAtLeast(10.1)) return 0;
    int v;
    if (optionalInt(b, &v)) {
        l->extValue1 = v;
        if (optionalInt(b, &v)) l->extValue2 = v;
    }
    return 0;
}

void freeStr(char **s) {
    free(*s);
    *s = nullptr;
}

bool copyStr(char **dst, const char *src) {
    *dst = nullptr;
    if (src == nullptr) return true;
    *dst = strdup(src);
    return *dst != nullptr;
}

} // namespace

int writeJobAccept(FILE *fp, const struct jobAcceptLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i64(l->remoteJid).str(l->cluster).i32(l->idx).i32(l->jobRmtAttr);
    o.str(l->dstCluster).i32((int)(uint32_t)(uint64_t)l->dstJobId);
    return o.end();
}

int writeJobStartAccept(FILE *fp, const struct jobStartAcceptLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->jobPid).i32(l->jobPGid).i32(l->idx);
    o.str(l->srcCluster).i64(l->srcJobId).str(l->dstCluster).i64(l->dstJobId).i32(l->nextStatusNo);
    return o.end();
}

int readJobStartAccept(const char *body, struct jobStartAcceptLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] {
        Body b(body);
        return startAccept(b, log);
    });
}

int writeSpokeJobStartAccept(FILE *fp, const struct spokeJobStartAcceptLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->jobPid).i32(l->jobPGid).i32(l->idx).i32(l->extValue1);
    o.i32((int)(uint32_t)(uint64_t)l->extValue2);
    return o.end();
}

int readSpokeJobStartAccept(const char *body, struct spokeJobStartAcceptLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] {
        Body b(body);
        return spokeStartAccept(b, log);
    });
}

int freeStateLogRec(struct logRec *rec) {
    if (rec == nullptr) return -1;
    switch (rec->type) {
    case EVENT_JOB_START_ACCEPT:
        freeStr(&rec->eventLog.jobStartAcceptLog.srcCluster);
        freeStr(&rec->eventLog.jobStartAcceptLog.dstCluster);
        return 0;
    case EVENT_SPOKE_JOB_START_ACCEPT: return 0;
    default: return -1;
    }
}

int cpStateLogRec(struct logRec *dst, const struct logRec *src) {
    if (dst == nullptr || src == nullptr) return -1;
    int t = src->type;
    if (t != EVENT_JOB_START_ACCEPT && t != EVENT_SPOKE_JOB_START_ACCEPT) return -1;
    memcpy(dst->version, src->version, sizeof dst->version);
    dst->type = t;
    dst->eventTime = src->eventTime;
    if (t == EVENT_SPOKE_JOB_START_ACCEPT) {
        dst->eventLog.spokeJobStartAcceptLog = src->eventLog.spokeJobStartAcceptLog;
        return 0;
    }
    const struct jobStartAcceptLog *s = &src->eventLog.jobStartAcceptLog;
    struct jobStartAcceptLog *d = &dst->eventLog.jobStartAcceptLog;
    *d = *s;
    bool ok = copyStr(&d->srcCluster, s->srcCluster);
    ok = copyStr(&d->dstCluster, s->dstCluster) && ok;
    if (ok) return 0;
    tvqerrno = TVQE_NO_MEM;
    return TVQE_NO_MEM;
}
