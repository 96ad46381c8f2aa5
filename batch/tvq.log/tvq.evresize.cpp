/* Readers and writers of the job resize records (see tvq.evresize.h). */
#include "batch/tvq.log/tvq.evresize.h"

#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.log/tvq.evjob.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.jobid.h"

using tvqlog::Body;
using tvqlog::DeepCopy;
using tvqlog::Out;

namespace {

const char *const kNextStatus = "nextStatusNo";

/* A host count that must not be zero: logged, no detail. */
int zeroRefused(const char *fn, const char *what, const char *type, int jobId) {
    tq_syslog(LOG_ERR, "%s: The %s for %s is zero for job <%d>", fn, what, type, jobId);
    return TVQE_EVENT_FORMAT;
}

/* A host list of a resize record: a negative count is malformed, as no
 * writer could give it back. */
bool resizeHosts(Body &b, int n, int *num, char ***list, const char *countName, const char *elem) {
    if (n < 0) {
        tvqlog::appendDetail(" offset[%d:1]: %s", b.offset(), countName);
        return b.fail(TVQE_EVENT_FORMAT);
    }
    return tvqlog::hostNames(b, n, num, list, countName, elem);
}

/* nextStatusNo from 9.11 on, else -1. */
bool nextStatus(Body &b, int *v) {
    *v = -1;
    return !versionAtLeast(9.11) || tvqlog::bareInts(b, {v}, kNextStatus);
}

int notifyStart(Body &b, struct jobResizeNotifyStartLog *l) {
    static const char fn[] = "readJobResizeNotifyStart";
    static const char type[] = "JOB_RESIZE_NOTIFY_START";
    int n;
    if (!b.ints({&l->jobId, &l->idx, &l->notifyId, &n}, "jodId idx notifyId numResizeHosts")) return b.err();
    if (n == 0) return zeroRefused(fn, "numResizeHosts", type, l->jobId);
    if (!resizeHosts(b, n, &l->numResizeHosts, &l->resizeHosts, "numResizeHosts", "resizeHosts"))
        return b.err();
    if (versionAtLeast(9.1) && !b.i32(&l->flags, "flags")) return b.err();
    if (!nextStatus(b, &l->nextStatusNo)) return b.err();
    if (!versionAtLeast(9.13)) return 0;
    if (!b.i32(&n, "numResizeHosts4Slots")) return b.err();
    if (n == 0) return zeroRefused(fn, "numResizeHosts4Slots", type, l->jobId);
    if (!resizeHosts(b, n, &l->numResizeHosts4Slots, &l->resizeHosts4Slots, "numResizeHosts4Slots",
                     "resizeHosts4Slots"))
        return b.err();
    return 0;
}

int notifyAccept(Body &b, struct jobResizeNotifyAcceptLog *l) {
    if (!b.ints(
            {&l->jobId, &l->idx, &l->notifyId, &l->resizeNotifyCmdPid, &l->resizeNotifyCmdPGid, &l->status},
            "jodId idx notifyId, resizeNotifyCmdPid resizeNotifyCmdPGid status") ||
        !nextStatus(b, &l->nextStatusNo))
        return b.err();
    return 0;
}

int notifyDone(Body &b, struct jobResizeNotifyDoneLog *l) {
    if (!b.ints({&l->jobId, &l->idx, &l->notifyId, &l->status}, "jodId idx notifyId status") ||
        !nextStatus(b, &l->nextStatusNo))
        return b.err();
    return 0;
}

int request(Body &b, struct jobResizeRequestLog *l) {
    if (!b.ints({&l->jobId, &l->idx, &l->options, &l->userId}, "jodId idx options userId") ||
        !b.dup(&l->userName, "userName") || !b.dup(&l->resizeNotifyCmd, "resizeNotifyCmd") ||
        !tvqlog::bareInts(b, {&l->reqValue1, &l->reqValue2, &l->reqValue3}, kNextStatus))
        return b.err();
    return 0;
}

int release(Body &b, struct jobResizeReleaseLog *l) {
    static const char fn[] = "readJobResizeRelease";
    int n;
    if (!b.ints({&l->jobId, &l->idx, &l->reqId, &l->options, &l->userId}, "jodId idx reqId options userId") ||
        !b.dup(&l->userName, "userName") || !b.dup(&l->resizeNotifyCmd, "resizeNotifyCmd") ||
        !b.i32(&n, "numResizeHosts"))
        return b.err();
    if (n == 0) return zeroRefused(fn, "numResizeHosts", "JOB_RESIZE_RELEASE", l->jobId);
    if (!resizeHosts(b, n, &l->numResizeHosts, &l->resizeHosts, "numResizeHosts", "resizeHosts"))
        return b.err();
    if (versionAtLeast(9.11) && !tvqlog::affinity(b, &l->affinity)) return b.err();
    if (!nextStatus(b, &l->nextStatusNo)) return b.err();
    if (!versionAtLeast(9.13)) return 0;
    /* A slot list of no hosts is no list. */
    if (!b.i32(&n, "numResizeHosts4Slots") ||
        !tvqlog::hostNames(b, n, &l->numResizeHosts4Slots, &l->resizeHosts4Slots, "numResizeHosts4Slots",
                           "resizeHosts4Slots"))
        return b.err();
    return 0;
}

int cancel(Body &b, struct jobResizeCancelLog *l) {
    if (!b.ints({&l->jobId, &l->idx, &l->userId}, "jodId idx userId") || !b.dup(&l->userName, "userName") ||
        !nextStatus(b, &l->nextStatusNo))
        return b.err();
    return 0;
}

const char *jobIdText(const struct jobResizeLog *l) {
    return tvq_jobid2str(((int64_t)l->idx << 32) | (uint32_t)l->jobId);
}

int resize(Body &b, struct jobResizeLog *l) {
    static const char fn[] = "readJobResize";
    int start, lastStart, lastFinish, n;
    if (!b.ints({&l->jobId, &l->idx, &start, &l->userId}, "jodId idx startTime userId") ||
        !b.fixed(l->userName, sizeof l->userName, "userName", true) ||
        !b.ints({&l->resizeType, &lastStart, &lastFinish, &n},
                "resizeType lastResizeStartTime lastResizeFinishTime numExecHosts"))
        return b.err();
    l->startTime = (time_t)start;
    l->lastResizeStartTime = (time_t)lastStart;
    l->lastResizeFinishTime = (time_t)lastFinish;
    if (n == 0) {
        tq_syslog(LOG_ERR, "%s: The number of execution hosts is zero for job <%s>", fn, jobIdText(l));
        return TVQE_EVENT_FORMAT;
    }
    if (!resizeHosts(b, n, &l->numExecHosts, &l->execHosts, "numExecHosts", "execHosts") ||
        !b.i32(&n, "numResizeHosts"))
        return b.err();
    if (n == 0) return zeroRefused(fn, "numResizeHosts", "JOB_RESIZE", l->jobId);
    if (!resizeHosts(b, n, &l->numResizeHosts, &l->resizeHosts, "numResizeHosts", "resizeHosts"))
        return b.err();
    if (versionAtLeast(9.11) && !tvqlog::affinity(b, &l->affinity)) return b.err();
    if (!versionAtLeast(9.13)) return 0;
    if (!b.i32(&n, "numAllocSlots")) return b.err();
    if (n == 0) {
        tq_syslog(LOG_ERR, "%s: The number of slot execution hosts is zero for job <%s>", fn, jobIdText(l));
        return TVQE_EVENT_FORMAT;
    }
    if (!resizeHosts(b, n, &l->numAllocSlots, &l->allocSlots, "numAllocSlots", "allocSlots") ||
        !b.i32(&n, "numResizeSlots") ||
        !resizeHosts(b, n, &l->numResizeSlots, &l->resizeSlots, "numResizeSlots", "resizeSlots") ||
        !b.i32(&l->hasTrigger, "hasTrigger"))
        return b.err();
    if (l->hasTrigger == 0) return 0;
    if (!b.array(&l->trigger, 3) ||
        !tvqlog::bareInts(b, {&l->trigger[0], &l->trigger[1], &l->trigger[2]}, "trigger"))
        return b.err();
    return 0;
}

} // namespace

int writeJobResizeNotifyStart(FILE *fp, const struct jobResizeNotifyStartLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->notifyId).hosts(l->numResizeHosts, l->resizeHosts);
    o.i32(l->flags).i32(l->nextStatusNo).hosts(l->numResizeHosts4Slots, l->resizeHosts4Slots);
    return o.end();
}

int readJobResizeNotifyStart(const char *body, struct jobResizeNotifyStartLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return notifyStart(b, log); });
}

int writeJobResizeNotifyAccept(FILE *fp, const struct jobResizeNotifyAcceptLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->notifyId).i32(l->resizeNotifyCmdPid).i32(l->resizeNotifyCmdPGid);
    o.i32(l->status).i32(l->nextStatusNo);
    return o.end();
}

int readJobResizeNotifyAccept(const char *body, struct jobResizeNotifyAcceptLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return notifyAccept(b, log); });
}

int writeJobResizeNotifyDone(FILE *fp, const struct jobResizeNotifyDoneLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->notifyId).i32(l->status).i32(l->nextStatusNo);
    return o.end();
}

int readJobResizeNotifyDone(const char *body, struct jobResizeNotifyDoneLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return notifyDone(b, log); });
}

int writeJobResizeRequest(FILE *fp, const struct jobResizeRequestLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->options).i32(l->userId).str(l->userName).str(l->resizeNotifyCmd);
    o.i32(l->reqValue1).i32(l->reqValue2).i32(l->reqValue3);
    return o.end();
}

int readJobResizeRequest(const char *body, struct jobResizeRequestLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return request(b, log); });
}

int writeJobResizeRelease(FILE *fp, const struct jobResizeReleaseLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->reqId).i32(l->options).i32(l->userId).str(l->userName);
    o.str(l->resizeNotifyCmd).hosts(l->numResizeHosts, l->resizeHosts);
    tvqlog::putAffinity(o, l->affinity);
    o.i32(l->nextStatusNo).hosts(l->numResizeHosts4Slots, l->resizeHosts4Slots);
    return o.end();
}

int readJobResizeRelease(const char *body, struct jobResizeReleaseLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return release(b, log); });
}

int writeJobResizeCancel(FILE *fp, const struct jobResizeCancelLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).i32(l->userId).str(l->userName).i32(l->nextStatusNo);
    return o.end();
}

int readJobResizeCancel(const char *body, struct jobResizeCancelLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return cancel(b, log); });
}

int writeJobResize(FILE *fp, const struct jobResizeLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).time32(l->startTime).i32(l->userId).fixed(l->userName, sizeof l->userName);
    o.i32(l->resizeType).time32(l->lastResizeStartTime).time32(l->lastResizeFinishTime);
    o.hosts(l->numExecHosts, l->execHosts).hosts(l->numResizeHosts, l->resizeHosts);
    tvqlog::putAffinity(o, l->affinity);
    o.hosts(l->numAllocSlots, l->allocSlots).hosts(l->numResizeSlots, l->resizeSlots).i32(l->hasTrigger);
    if (l->hasTrigger != 0) {
        if (l->trigger == nullptr) return o.sub(TVQE_SYS_CALL).err();
        o.i32(l->trigger[0]).i32(l->trigger[1]).i32(l->trigger[2]);
    }
    return o.end();
}

int readJobResize(const char *body, struct jobResizeLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return resize(b, log); });
}

using tvqlog::freeNames;
using tvqlog::freeStr;

void free_jobResizeNotifyStartLog(struct jobResizeNotifyStartLog *l) {
    if (l == nullptr) return;
    freeNames(&l->numResizeHosts, &l->resizeHosts);
    freeNames(&l->numResizeHosts4Slots, &l->resizeHosts4Slots);
}

void free_jobResizeRequestLog(struct jobResizeRequestLog *l) {
    if (l == nullptr) return;
    freeStr(&l->userName);
    freeStr(&l->resizeNotifyCmd);
}

void free_jobResizeReleaseLog(struct jobResizeReleaseLog *l) {
    if (l == nullptr) return;
    freeStr(&l->userName);
    freeStr(&l->resizeNotifyCmd);
    freeNames(&l->numResizeHosts, &l->resizeHosts);
    tvqlog::freeAffinity(&l->affinity);
    freeNames(&l->numResizeHosts4Slots, &l->resizeHosts4Slots);
}

void free_jobResizeCancelLog(struct jobResizeCancelLog *l) {
    if (l != nullptr) freeStr(&l->userName);
}

void free_jobResizeLog(struct jobResizeLog *l) {
    if (l == nullptr) return;
    freeNames(&l->numExecHosts, &l->execHosts);
    freeNames(&l->numResizeHosts, &l->resizeHosts);
    tvqlog::freeAffinity(&l->affinity);
    freeNames(&l->numAllocSlots, &l->allocSlots);
    freeNames(&l->numResizeSlots, &l->resizeSlots);
    free(l->trigger);
    l->trigger = nullptr;
}

int cp_jobResizeNotifyStartLog(struct jobResizeNotifyStartLog *d, const struct jobResizeNotifyStartLog *s) {
    *d = *s;
    DeepCopy c;
    c.names(&d->resizeHosts, &d->numResizeHosts, s->resizeHosts, s->numResizeHosts);
    tvqlog::copyNamesOrEmpty(c, &d->resizeHosts4Slots, &d->numResizeHosts4Slots, s->resizeHosts4Slots,
                             s->numResizeHosts4Slots);
    return tvqlog::copied(c);
}

int cp_jobResizeRequestLog(struct jobResizeRequestLog *d, const struct jobResizeRequestLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->userName, s->userName);
    c.str(&d->resizeNotifyCmd, s->resizeNotifyCmd);
    return tvqlog::copied(c);
}

int cp_jobResizeReleaseLog(struct jobResizeReleaseLog *d, const struct jobResizeReleaseLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->userName, s->userName);
    c.str(&d->resizeNotifyCmd, s->resizeNotifyCmd);
    c.names(&d->resizeHosts, &d->numResizeHosts, s->resizeHosts, s->numResizeHosts);
    c.affinity(&d->affinity, s->affinity);
    tvqlog::copyNamesOrEmpty(c, &d->resizeHosts4Slots, &d->numResizeHosts4Slots, s->resizeHosts4Slots,
                             s->numResizeHosts4Slots);
    return tvqlog::copied(c);
}

int cp_jobResizeCancelLog(struct jobResizeCancelLog *d, const struct jobResizeCancelLog *s) {
    *d = *s;
    DeepCopy c;
    c.str(&d->userName, s->userName);
    return tvqlog::copied(c);
}

int cp_jobResizeLog(struct jobResizeLog *d, const struct jobResizeLog *s) {
    *d = *s;
    DeepCopy c;
    c.names(&d->execHosts, &d->numExecHosts, s->execHosts, s->numExecHosts);
    c.names(&d->resizeHosts, &d->numResizeHosts, s->resizeHosts, s->numResizeHosts);
    c.affinity(&d->affinity, s->affinity);
    tvqlog::copyNamesOrEmpty(c, &d->allocSlots, &d->numAllocSlots, s->allocSlots, s->numAllocSlots);
    tvqlog::copyNamesOrEmpty(c, &d->resizeSlots, &d->numResizeSlots, s->resizeSlots, s->numResizeSlots);
    d->trigger = nullptr;
    if (s->trigger != nullptr) {
        if ((d->trigger = static_cast<int *>(malloc(3 * sizeof(int)))) == nullptr)
            c.ok = false;
        else
            memcpy(d->trigger, s->trigger, 3 * sizeof(int));
    }
    return tvqlog::copied(c);
}
