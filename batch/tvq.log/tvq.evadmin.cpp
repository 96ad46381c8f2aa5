/* Readers and writers of the administration records (see tvq.evadmin.h). */
#include "batch/tvq.log/tvq.evadmin.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evjob.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::DeepCopy;
using tvqlog::Out;

namespace {

/* What the three control records share after the object they name:
 * userId (when on the line, else -1), userName (above 4.0, else looked up
 * under fn), message (from 6.0 on, else empty). */
template <typename Log> int ctrlTail(Body &b, Log *l, bool userIdOnLine, const char *fn) {
    l->userId = -1;
    if (userIdOnLine && !b.i32(&l->userId, "userId")) return b.err();
    if (!tvqlog::userName(b, versionAbove(4.0), l->userId, l->userName, sizeof l->userName, fn))
        return b.err();
    if (versionAtLeast(6.0) && !b.fixed(l->message, sizeof l->message, "message")) return b.err();
    return 0;
}

int queueCtrl(Body &b, struct queueCtrlLog *l) {
    if (!b.i32(&l->opCode, "opCode") || !b.fixed(l->queue, sizeof l->queue, "queue", true)) return b.err();
    return ctrlTail(b, l, versionAtLeast(2.2), "readQueueCtrl");
}

int hostCtrl(Body &b, struct hostCtrlLog *l) {
    if (!b.i32(&l->opCode, "opCode") || !b.fixed(l->host, sizeof l->host, "host", true)) return b.err();
    return ctrlTail(b, l, versionAtLeast(2.2), "readHostCtrl");
}

int hgHostCtrl(Body &b, struct hgHostCtrlLog *l) {
    if (!b.i32(&l->opCode, "opCode") || !b.fixed(l->grpname, sizeof l->grpname, "grpname") ||
        !b.fixed(l->host, sizeof l->host, "host"))
        return b.err();
    return ctrlTail(b, l, true, "readHostCtrl");
}

int hubStart(Body &b, struct hubStartLog *l) {
    if (!b.fixed(l->master, sizeof l->master, "master") ||
        !b.fixed(l->cluster, sizeof l->cluster, "cluster") ||
        !b.ints({&l->numHosts, &l->numQueues}, "numHosts numQueues"))
        return b.err();
    return 0;
}

int hubDie(Body &b, struct hubDieLog *l) {
    if (!b.fixed(l->master, sizeof l->master, "master") ||
        !b.ints({&l->numRemoveJobs, &l->exitCode}, "numRemoveJobs exitCode"))
        return b.err();
    if (versionAtLeast(6.0) && !b.fixed(l->message, sizeof l->message, "message")) return b.err();
    if (versionAtLeast(9.111)) {
        int at = b.offset();
        if (!tvqlog::optionalInt(b, &l->numHostStatusLogs)) {
            tvqlog::appendDetail(" offset[%d]: numHostStautsLogs", at);
            return TVQE_EVENT_FORMAT;
        }
    }
    return 0;
}

int loadIndex(Body &b, struct loadIndexLog *l) {
    int n;
    if (!b.count(&n, "nIdx", tvqlog::kMinString) || !tvqlog::nameList(b, n, &l->nIdx, &l->name, "name"))
        return b.err();
    return 0;
}

int unfulfill(Body &b, struct unfulfillLog *l) {
    int period;
    if (!b.ints({&l->jobId, &l->notSwitched, &l->sig, &l->sig1, &l->sig1Flags, &period, &l->notModified},
                "First 7 fields: jobId notSwitched sig sig1 sig1Flags chkPeriod notModified"))
        return b.err();
    l->chkPeriod = (time_t)period;
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    return 0;
}

int calendar(Body &b, struct calendarLog *l) {
    if (!b.ints({&l->userId, &l->options}, "First 2 fields: userId options") || !b.dup(&l->name, "name") ||
        !b.dup(&l->desc, "desc") || !b.dup(&l->calExpr, "calExpr"))
        return b.err();
    return 0;
}

int powerStatus(Body &b, struct hostPowerStatusLog *l) {
    int n;
    if (!b.i32(&l->reqId, "reqId") || !b.i32(&l->status, "status") || !b.i32(&l->trigger, "trigger") ||
        !b.dup(&l->triggerName, "triggerName") || !b.dup(&l->message, "message") ||
        !b.i32(&l->opCode, "opCode") || !b.count(&n, "numHosts", tvqlog::kMinString) ||
        !tvqlog::nameList(b, n, &l->numHosts, &l->hosts, "hosts"))
        return b.err();
    return 0;
}

int closureLock(Body &b, struct host_closure_lock_id_log *l) {
    *l = {};
    int n;
    if (!b.i32(&l->opCode, "opCode") || !b.count(&n, "opCode", tvqlog::kMinString) ||
        !tvqlog::nameList(b, n, &l->numLockIds, &l->lockIds, "lockIds") ||
        !b.fixed(l->host, sizeof l->host, "host") || !b.i32(&l->userId, "userId") ||
        !b.fixed(l->userName, sizeof l->userName, "userName", true) ||
        !b.fixed(l->message, sizeof l->message, "message", true))
        return b.err();
    return 0;
}

int cpuProfile(Body &b, struct cpuProfileLog *l) {
    const char *names = "slotsRequired slotsAllocated slotsLent slotsBorrowed";
    if (!b.fixed(l->servicePartition, sizeof l->servicePartition, "servicePartition", true)) return b.err();
    int *slots[] = {&l->slotsRequired, &l->slotsAllocated, &l->slotsLent, &l->slotsBorrowed};
    int got = 0;
    b.startScan();
    while (got < 4 && tvqlog::optionalInt(b, slots[got]))
        got++;
    bool ok = got == 4 || got == 1 || b.failAt(got, names);
    b.endScan();
    if (!ok) return b.err();
    if (got == 1) {
        l->slotsAllocated = l->slotsRequired;
        l->slotsLent = l->slotsBorrowed = 0;
    }
    return 0;
}

/* The three control records: the object's texts, then userId, userName
 * and message. */
template <typename Log> void putCtrlTail(Out &o, const Log *l) {
    o.i32(l->userId).fixed(l->userName, sizeof l->userName).fixed(l->message, sizeof l->message);
}

} // namespace

int writeQueueCtrl(FILE *fp, const struct queueCtrlLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->opCode).fixed(l->queue, sizeof l->queue);
    putCtrlTail(o, l);
    return o.end();
}

int readQueueCtrl(const char *body, struct queueCtrlLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return queueCtrl(b, log); });
}

int writeHostCtrl(FILE *fp, const struct hostCtrlLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->opCode).fixed(l->host, sizeof l->host);
    putCtrlTail(o, l);
    return o.end();
}

int readHostCtrl(const char *body, struct hostCtrlLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return hostCtrl(b, log); });
}

int writeHgHostCtrl(FILE *fp, const struct hgHostCtrlLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->opCode).fixed(l->grpname, sizeof l->grpname).fixed(l->host, sizeof l->host);
    putCtrlTail(o, l);
    return o.end();
}

int readHgHostCtrl(const char *body, struct hgHostCtrlLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return hgHostCtrl(b, log); });
}

int writeHubStart(FILE *fp, const struct hubStartLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.fixed(l->master, sizeof l->master)
        .fixed(l->cluster, sizeof l->cluster)
        .i32(l->numHosts)
        .i32(l->numQueues);
    return o.end();
}

int readHubStart(const char *body, struct hubStartLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return hubStart(b, log); });
}

int writeHubDie(FILE *fp, const struct hubDieLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.fixed(l->master, sizeof l->master).i32(l->numRemoveJobs).i32(l->exitCode);
    o.fixed(l->message, sizeof l->message).i32(l->numHostStatusLogs);
    return o.end();
}

int readHubDie(const char *body, struct hubDieLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return hubDie(b, log); });
}

int writeLoadIndex(FILE *fp, const struct loadIndexLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    int n = l->nIdx > 0 ? l->nIdx : 0;
    o.i32(n);
    for (int i = 0; i < n; i++)
        o.str(l->name != nullptr ? l->name[i] : nullptr);
    return o.end();
}

int readLoadIndex(const char *body, struct loadIndexLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return loadIndex(b, log); });
}

int writeUnfulfill(FILE *fp, const struct unfulfillLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->notSwitched).i32(l->sig).i32(l->sig1).i32(l->sig1Flags).time32(l->chkPeriod);
    o.i32(l->notModified).i32(l->idx);
    return o.end();
}

int readUnfulfill(const char *body, struct unfulfillLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return unfulfill(b, log); });
}

int writeCalendar(FILE *fp, const struct calendarLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->userId).i32(l->options).str(l->name).str(l->desc).str(l->calExpr);
    return o.end();
}

int readCalendar(const char *body, struct calendarLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return calendar(b, log); });
}

int writeHostPowerStatusLog(FILE *fp, const struct hostPowerStatusLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->reqId).i32(l->status).i32(l->trigger).str(l->triggerName).str(l->message).i32(l->opCode);
    o.hosts(l->numHosts > 0 ? l->numHosts : 0, l->hosts);
    return o.end();
}

int readHostPowerStatusLog(const char *body, struct hostPowerStatusLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return powerStatus(b, log); });
}

int writeHclosureLockIdCtrl(FILE *fp, const struct host_closure_lock_id_log *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    int n = l->numLockIds > 0 ? l->numLockIds : 0;
    o.i32(l->opCode).i32(n);
    for (int i = 0; i < n; i++)
        o.str(l->lockIds != nullptr ? l->lockIds[i] : nullptr);
    o.fixed(l->host, sizeof l->host).i32(l->userId).fixed(l->userName, sizeof l->userName);
    o.fixed(l->message, sizeof l->message);
    return o.end();
}

int readHclosureLockIdCtrl(const char *body, struct host_closure_lock_id_log *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return closureLock(b, log); });
}

int writeCpuProfile(FILE *fp, const struct cpuProfileLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.fixed(l->servicePartition, sizeof l->servicePartition).i32(l->slotsRequired).i32(l->slotsAllocated);
    o.i32(l->slotsLent).i32(l->slotsBorrowed);
    return o.end();
}

int readCpuProfile(const char *body, struct cpuProfileLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return cpuProfile(b, log); });
}

void free_loadIndexLog(struct loadIndexLog *l) {
    if (l != nullptr) tvqlog::freeNames(&l->nIdx, &l->name);
}

void free_calendarLog(struct calendarLog *l) {
    if (l == nullptr) return;
    tvqlog::freeStr(&l->name);
    tvqlog::freeStr(&l->desc);
    tvqlog::freeStr(&l->calExpr);
}

void free_hostPowerStatusLog(struct hostPowerStatusLog *l) {
    if (l == nullptr) return;
    tvqlog::freeStr(&l->triggerName);
    tvqlog::freeStr(&l->message);
    tvqlog::freeNames(&l->numHosts, &l->hosts);
}

void free_host_closure_lock_id_fields(struct host_closure_lock_id_log *l) {
    if (l != nullptr) tvqlog::freeNames(&l->numLockIds, &l->lockIds);
}

void free_host_closure_lock_id_log(struct host_closure_lock_id_log *l) {
    if (l == nullptr) return;
    free_host_closure_lock_id_fields(l);
    free(l);
}

int cp_loadIndexLog(struct loadIndexLog *d, const struct loadIndexLog *s) {
    *d = *s;
    DeepCopy c;
    c.names(&d->name, &d->nIdx, s->name, s->nIdx);
    return tvqlog::copied(c);
}
