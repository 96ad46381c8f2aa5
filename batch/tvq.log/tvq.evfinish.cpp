/* The JOB_FINISH and TASK_FINISH bodies.  A task finish carries the
 * leading fields of a job finish (up to the application) and the task's
 * own fields after them, so both go through the same reader and writer
 * of those leading fields. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.log/tvq.evhosts.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evstart.h"
#include "batch/tvq.log/tvq.evstart.int.h"
#include "batch/tvq.log/tvq.evusage.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.netreq.h"

using tvqlog::Body;
using tvqlog::Out;

namespace {

/* The submission library keeps a project name too long for its field
 * under this extension key. */
constexpr int kExtProjectName = 1062;
/* What the project name field holds at most; a longer name goes whole
 * into the extension. */
constexpr size_t kProjectNameField = 59;
/* A reservation ID this long no longer fits its old field. */
constexpr size_t kLongRsvId = 120;
/* Shortest text of one per-host usage entry: "h 0 0 0 0 0". */
constexpr int kMinHostUsage = 11;
constexpr int kMinRange = 6;
constexpr const char *kInstanceIds = "instanceIds";
constexpr size_t kJoinStart = 512;

/* Fields up to the application, common to job and task finishes. */
template <typename L> int readShared(Body &b, L *l, bool task, time_t eventTime) {
    using namespace tvqlog;
    const char *first =
        "First 8 fields: jobId userId options numProcessors submitTime beginTime termTime startTime";
    b.startScan();
    bool ok = b.i32(&l->jobId, first) && b.i32(&l->userId, first, 1) && b.i32(&l->options, first, 2) &&
              b.i32(&l->numProcessors, first, 3) && b.time32(&l->submitTime, first, 4) &&
              b.time32(&l->beginTime, first, 5) && b.time32(&l->termTime, first, 6) &&
              b.time32(&l->startTime, first, 7);
    b.endScan();
    if (!ok) return b.err();
    if (!b.fixed(l->userName, sizeof l->userName, "userName", true) ||
        !b.fixed(l->queue, sizeof l->queue, "queue", !task) || !b.dup(&l->resReq, "resReq") ||
        !b.dup(&l->dependCond, "dependCond") || !b.dup(&l->preExecCmd, "preExecCmd") ||
        !b.fixed(l->fromHost, sizeof l->fromHost, "fromHost", true) || !b.dup(&l->cwd, "cwd") ||
        !b.dup(&l->inFile, "inFile") || !b.dup(&l->outFile, "outFile") || !b.dup(&l->errFile, "errFile") ||
        !b.dup(&l->jobFile, "jobFile"))
        return b.err();
    int n;
    if (!b.count(&n, "numAskedHosts", kMinString) ||
        !nameList(b, n, &l->numAskedHosts, &l->askedHosts, "askedHosts") ||
        !hostList(b, &l->numExHosts, &l->execHosts, "numExHosts", "execHosts"))
        return b.err();
    b.startScan();
    ok = b.i32(&l->jStatus, "jStatus hostFactor") && b.f32(&l->hostFactor, "jStatus hostFactor", 1);
    b.endScan();
    if (!ok) return b.err();
    l->endTime = eventTime;
    if (!b.dup(&l->jobName, "jobName") || !b.dup(&l->command, "command") ||
        !tvqlog::tavUsage(b, &l->tavRusage))
        return b.err();
    double cpu = l->tavRusage.ru_utime + l->tavRusage.ru_stime;
    l->cpuTime = cpu < 0 ? 0.0f : (float)cpu;

    bool v22 = versionAtLeast(2.2), v30 = versionAtLeast(3.0), above30 = versionAbove(3.0);
    if (!gatedStr(b, v22, &l->mailUser, "mailUser") || !gatedStr(b, v22, &l->projectName, "projectName"))
        return b.err();
    if (v22 && !b.i32(&l->exitStatus, "exitStatus")) return b.err();
    l->maxNumProcessors = l->numProcessors;
    if (v30 && !b.i32(&l->maxNumProcessors, "maxNumProcessors")) return b.err();
    if (!gatedStr(b, v30, &l->loginShell, "loginShell") || !gatedStr(b, above30, &l->timeEvent, "timeEvent"))
        return b.err();
    if (above30) {
        b.startScan();
        ok = b.i32(&l->idx, "idx") && b.i64(&l->maxRMem, "maxRMem maxRSwap") &&
             b.i64(&l->maxRSwap, "maxRMem maxRSwap", 1);
        b.endScan();
        if (!ok) return b.err();
    }
    bool v40 = versionAtLeast(4.0), v60 = versionAtLeast(6.0);
    if (!gatedStr(b, v40, &l->inFileSpool, "inFileSpool") ||
        !gatedStr(b, v40, &l->commandSpool, "commandSpool") ||
        !gatedStr(b, versionAbove(5.0), &l->rsvId, "rsvId") || !gatedStr(b, v60, &l->sla, "sla"))
        return b.err();
    l->warningTimePeriod = -1;
    if (v60 && !b.i32(&l->exceptMask, "exceptMask")) return b.err();
    if (!gatedStr(b, v60, &l->additionalInfo, "additionalInfo")) return b.err();
    if (v60 && !b.i32(&l->exitInfo, "exitInfo")) return b.err();
    if (!gatedStr(b, v60, &l->warningAction, "warningAction")) return b.err();
    if (v60 && !b.i32(&l->warningTimePeriod, "warningTimePeriod")) return b.err();
    if (!gatedStr(b, v60, &l->chargedSAAP, "chargedSAAP") ||
        !gatedStr(b, versionAbove(6.0), &l->licenseProject, "licenseProject") ||
        !gatedStr(b, versionAtLeast(7.0), &l->app, "app"))
        return b.err();
    return 0;
}

bool hostUsage(Body &b, struct jobFinishLog *l) {
    int n;
    if (!b.count(&n, tvqlog::bare("numhRusage"), kMinHostUsage)) return false;
    if (!b.array(&l->hRusage, n)) return false;
    /* Zeroed entries release cleanly, so the whole array is counted. */
    l->numhRusage = n;
    const tvqlog::Label names = tvqlog::bare("host name mem swap utime stime");
    for (int i = 0; i < n; i++) {
        struct hRusage *h = &l->hRusage[i];
        std::string host;
        if (!b.word(&host, tvqlog::kHostNameMax, names)) return false;
        if (tvqlog::dupText(&h->hostName, host) != 0) return b.fail(TVQE_NO_MEM);
        b.startScan();
        bool ok = b.i64(&h->mem, names, 1) && b.i64(&h->swap, names, 2) && b.i64(&h->utime, names, 3) &&
                  b.i64(&h->stime, names, 4);
        b.endScan();
        int pairs;
        if (!ok || !b.count(&pairs, tvqlog::bare("number of hostExtendInfo"), 2 * tvqlog::kMinString))
            return false;
        for (int k = 0; k < pairs; k++) {
            std::string key, value;
            if (!b.str(&key, "hostExtendInfoPKVPs.key") || !b.str(&value, "hostExtendInfoPKVPs.value"))
                return false;
            if (!tvqlog::addParam(&h->pkvps, key.c_str(), value, 1)) return b.fail(TVQE_NO_MEM);
        }
    }
    return true;
}

bool ranges(Body &b, struct jobFinishLog *l) {
    int n;
    if (!b.count(&n, tvqlog::bare("index.indexRangeCnt"), kMinRange)) return false;
    if (n == 0) return true;
    int *block = static_cast<int *>(calloc((size_t)n * 3, sizeof(int)));
    if (block == nullptr) return b.fail(TVQE_NO_MEM);
    l->indexRangeCnt = n;
    l->indexRangeStart = block;
    l->indexRangeEnd = block + n;
    l->indexRangeStep = block + 2 * n;
    const tvqlog::Label names =
        tvqlog::bare("index.indexRangeStart index.indexRangeEnd index.indexRangeStep");
    for (int i = 0; i < n; i++)
        if (!b.ints({&l->indexRangeStart[i], &l->indexRangeEnd[i], &l->indexRangeStep[i]}, names))
            return false;
    return true;
}

int readFinishRest(Body &b, struct jobFinishLog *l) {
    using namespace tvqlog;
    bool v702 = versionAtLeast(7.02);
    if (!gatedStr(b, v702, &l->postExecCmd, "postExecCmd")) return b.err();
    l->runtimeEstimation = -1;
    if (v702 && !b.i32(&l->runtimeEstimation, "runtimeEstimation")) return b.err();
    if (!gatedStr(b, v702, &l->jgroup, "jgroup") ||
        !gatedStr(b, versionAtLeast(7.03), &l->requeueEValues, "requeueEValues"))
        return b.err();
    bool v704 = versionAtLeast(7.04);
    if (v704 && !b.i32(&l->options2, "options2")) return b.err();
    if (!gatedStr(b, v704, &l->notifyCmd, "notifyCmd")) return b.err();
    if (v704 && !b.time32(&l->lastResizeTime, "lastResizeTime")) return b.err();
    if (versionAtLeast(7.05)) {
        std::string longId;
        if (!b.str(&longId, "longer reservation ID")) return b.err();
        if (!longId.empty()) {
            freeStr(&l->rsvId);
            if (dupText(&l->rsvId, longId) != 0) return TVQE_NO_MEM;
        }
    }
    bool v706 = versionAtLeast(7.06);
    if (!gatedStr(b, v706, &l->jobDescription, "jobDescription")) return b.err();
    if (v706 && !tvqlog::extPairs(b, &l->submitExt)) return b.err();
    if (versionAtLeast(8.0) && !hostUsage(b, l)) return b.err();
    if (versionAtLeast(8.3) &&
        (!b.i32(&l->runLimit, bare("runLimit")) || !b.i32(&l->options3, bare("options3"))))
        return b.err();
    bool v91 = versionAtLeast(9.1);
    if (v91 && !b.i64(&l->avgMem, bare("avgMem"))) return b.err();
    if (!gatedStr(b, v91, &l->effectiveResReq, "effectiveResReq") ||
        !gatedStr(b, v91, &l->srcCluster, "srcCluster"))
        return b.err();
    if (v91 && !b.i64(&l->srcJobId, bare("number of srcJobId"))) return b.err();
    if (!gatedStr(b, v91, &l->dstCluster, "dstCluster")) return b.err();
    if (v91 && (!b.i64(&l->dstJobId, bare("number of dstJobId")) ||
                !b.time32(&l->forwardTime, bare("number of forwardTime"))))
        return b.err();
    if (!gatedStr(b, v91, &l->flow_id, "flow_id")) return b.err();
    if (v91 && !b.ints({&l->qgJobWaitTime, &l->totalProvisionTime}, "qgJobWaitTime totalProvisionTime"))
        return b.err();
    if (!gatedStr(b, v91, &l->outdir, "outdir")) return b.err();
    if (v91 && !b.i32(&l->runTime, bare("number of runTime"))) return b.err();
    if (!gatedStr(b, v91, &l->subcwd, "subcwd")) return b.err();
    if (versionAtLeast(9.11) &&
        (!networks(b, &l->num_network, &l->networkAlloc) || !affinity(b, &l->affinity)))
        return b.err();
    if (versionAtLeast(9.13)) {
        if (!b.f64(&l->serial_job_energy, bare("number of serial_job_energy")) ||
            !b.f64(&l->cpi, bare("number of cpi")) || !b.f64(&l->gips, bare("number of gips")) ||
            !b.f64(&l->gbs, bare("number of gbs")) || !b.f64(&l->gflops, bare("number of gflops")))
            return b.err();
    } else if (versionAtLeast(9.111)) {
        /* Records before the four rate figures kept the energy in single
         * precision. */
        float energy;
        if (!b.f32(&energy, bare("number of serial_job_energy"))) return b.err();
        l->serial_job_energy = energy;
    }
    if (versionAtLeast(9.13)) {
        int n;
        if (!b.count(&n, "numAllocSlots", kMinString) ||
            !nameList(b, n, &l->numAllocSlots, &l->allocSlots, "allocSlots"))
            return b.err();
        if (int rc = uncompressHostList(&l->numAllocSlots, &l->allocSlots)) return rc;
    }
    if (!versionAtLeast(10.1)) return 0;
    if (!b.i32(&l->ineligiblePendingTime, bare("number of ineligiblePendingTime")) || !ranges(b, l) ||
        !b.time32(&l->requeueTime, "requeueTime"))
        return b.err();
    if (b.atEnd()) return 0;
    int n;
    if (!b.count(&n, " numGPURusages", kMinString + kMinInt) ||
        !tvqlog::gpuList(b, n, &l->numGPURusages, &l->GPURusages, l->numhRusage, l->hRusage, 1))
        return b.err();
    if (b.atEnd()) return 0;
    if (numberNext(b)) {
        if (!b.count(&n, "numStorageInfo", kMinString) ||
            !nameList(b, n, &l->numStorageInfo, &l->storageInfo, "storageInfo", true))
            return b.err();
    }
    if (!versionAtLeast(10.108) || !numberNext(b)) return 0;
    if (!b.count(&n, "numkvs", 2 * kMinString) || !pairList(b, n, &l->numkvs, &l->kvs, "key", "value"))
        return b.err();
    return 0;
}

int readFinish(Body &b, struct jobFinishLog *l, time_t eventTime) {
    int rc = readShared(b, l, false, eventTime);
    if (rc == 0) rc = readFinishRest(b, l);
    if (rc != 0) return rc;
    const char *full = get_pairFromSubmit_ext(l->submitExt, kExtProjectName);
    if (full != nullptr) {
        tvqlog::freeStr(&l->projectName);
        if (tvqlog::dupText(&l->projectName, full) != 0) return TVQE_NO_MEM;
    }
    return 0;
}

int readTask(Body &b, struct taskFinishLog *l, time_t eventTime) {
    if (int rc = readShared(b, l, true, eventTime)) return rc;
    if (!versionAtLeast(7.0)) return 0;
    if (!b.ints({&l->taskId, &l->taskIdx}, "taskId taskIdx") || !b.dup(&l->taskName, "taskName") ||
        !b.ints({&l->taskOptions, &l->taskExitReason}, "taskOptions taskExitReason"))
        return b.err();
    return 0;
}

Out &strCut(Out &o, const char *s, size_t max) {
    if (o.err() == 0 && tvqlog::putQuoted(o.file(), s, max) != 0) o.sub(TVQE_SYS_CALL);
    return o;
}

template <typename L> void writeShared(Out &o, const L *l, bool task) {
    using tvqlog::strOrEmpty;
    o.i32(l->jobId).i32(l->userId).i32(l->options).i32(l->numProcessors);
    o.time32(l->submitTime).time32(l->beginTime).time32(l->termTime).time32(l->startTime);
    o.fixed(l->userName, sizeof l->userName).fixed(l->queue, sizeof l->queue);
    o.str(l->resReq).str(l->dependCond).str(l->preExecCmd).fixed(l->fromHost, sizeof l->fromHost);
    o.str(l->cwd).str(l->inFile).str(l->outFile).str(l->errFile).str(l->jobFile);
    o.i32(l->numAskedHosts);
    for (int i = 0; i < l->numAskedHosts; i++)
        o.str(l->askedHosts != nullptr ? l->askedHosts[i] : nullptr);
    o.hosts(l->numExHosts, l->execHosts);
    o.i32(l->jStatus).print(" %3.1f", (double)l->hostFactor);
    o.str(l->jobName).str(l->command);
    tvqlog::putTavUsage(o, &l->tavRusage);
    o.str(l->mailUser);
    /* The job finish field keeps its old width; the full name rides in
     * the submission extension. */
    strCut(o, l->projectName, task ? (size_t)-1 : kProjectNameField);
    o.i32(l->exitStatus).i32(l->maxNumProcessors).str(l->loginShell).str(l->timeEvent).i32(l->idx);
    o.i64(l->maxRMem).i64(l->maxRSwap).str(l->inFileSpool).str(l->commandSpool);
    bool longRsv = !task && l->rsvId != nullptr && strlen(l->rsvId) >= kLongRsvId;
    o.str(longRsv ? "" : l->rsvId);
    o.str(l->sla).i32(l->exceptMask);
    strOrEmpty(o, l->additionalInfo).i32(l->exitInfo);
    strOrEmpty(o, l->warningAction).i32(l->warningTimePeriod);
    strOrEmpty(o, l->chargedSAAP).str(l->licenseProject).str(l->app);
}

/* The items of an instance-ID value, runs compressed when the writers
 * compress host lists, each quoted and blank-separated. */
int instanceIds(const char *value, std::string *out) {
    std::vector<std::string> items;
    std::string cur;
    bool inside = false;
    for (const char *p = value; *p != '\0'; p++) {
        if (*p == '"') {
            if (inside) items.push_back(cur);
            cur.clear();
            inside = !inside;
        } else if (inside) {
            cur.push_back(*p);
        }
    }
    std::vector<char *> ptrs;
    for (std::string &s : items)
        ptrs.push_back(s.data());
    int cnum = 0;
    char **cnames = nullptr;
    if (!ptrs.empty() && compressHostList((int)ptrs.size(), ptrs.data(), &cnum, &cnames) != 0)
        return TVQE_NO_MEM;
    out->clear();
    out->reserve(kJoinStart);
    int n = cnames != nullptr ? cnum : (int)ptrs.size();
    for (int i = 0; i < n; i++) {
        if (i > 0) out->push_back(' ');
        *out += '"';
        *out += cnames != nullptr ? cnames[i] : ptrs[(size_t)i];
        *out += '"';
    }
    if (cnames != nullptr) {
        for (int i = 0; i < cnum; i++)
            free(cnames[i]);
        free(cnames);
    }
    return 0;
}

void writeFinishRest(Out &o, const struct jobFinishLog *l) {
    using tvqlog::strOrEmpty;
    o.str(l->postExecCmd).i32(l->runtimeEstimation).str(l->jgroup).str(l->requeueEValues);
    o.i32(l->options2).str(l->notifyCmd).time32(l->lastResizeTime);
    bool longRsv = l->rsvId != nullptr && strlen(l->rsvId) >= kLongRsvId;
    o.str(longRsv ? l->rsvId : "");
    o.str(l->jobDescription);
    const submit_ext *ext = l->submitExt;
    int numExt = ext != nullptr && ext->num > 0 ? ext->num : 0;
    o.i32(numExt);
    for (int i = 0; i < numExt; i++)
        o.i32(ext->keys[i]).str(ext->values[i]);
    int numHost = l->hRusage != nullptr && l->numhRusage > 0 ? l->numhRusage : 0;
    o.i32(numHost);
    for (int i = 0; i < numHost; i++) {
        const struct hRusage *h = &l->hRusage[i];
        if (!tvqlog::plainHostName(h->hostName)) o.sub(TVQE_SYS_CALL);
        o.print(" %s %ld %ld %ld %ld 0", h->hostName, (long)h->mem, (long)h->swap, (long)h->utime,
                (long)h->stime);
    }
    o.i32(l->runLimit).i32(l->options3).i64(l->avgMem);
    strOrEmpty(o, l->effectiveResReq).str(l->srcCluster).i64(l->srcJobId).str(l->dstCluster).i64(l->dstJobId);
    o.time32(l->forwardTime).str(l->flow_id).i32(l->qgJobWaitTime).i32(l->totalProvisionTime);
    o.str(l->outdir).i32(l->runTime).str(l->subcwd);
    tvqlog::putNetworks(o, l->num_network, l->networkAlloc);
    tvqlog::putAffinity(o, l->affinity);
    o.print(" %f", l->serial_job_energy).print(" %.2f %.2f %.2f %.2f", l->cpi, l->gips, l->gbs, l->gflops);
    if (l->numAllocSlots > 0)
        o.hosts(l->numAllocSlots, l->allocSlots);
    else
        o.i32(0);
    o.i32(l->ineligiblePendingTime);
    int numRange = l->indexRangeStart != nullptr && l->indexRangeCnt > 0 ? l->indexRangeCnt : 0;
    o.i32(numRange);
    for (int i = 0; i < numRange; i++)
        o.i32(l->indexRangeStart[i]).i32(l->indexRangeEnd[i]).i32(l->indexRangeStep[i]);
    o.time32(l->requeueTime);
    tvqlog::putGpuList(o, l->numGPURusages, l->GPURusages);
    tvqlog::putNames(o, l->storageInfo != nullptr && l->numStorageInfo > 0 ? l->numStorageInfo : 0,
                     l->storageInfo);
    int numKv = l->kvs != nullptr && l->numkvs > 0 ? l->numkvs : 0;
    o.i32(numKv);
    for (int i = 0; i < numKv; i++) {
        const keyValue *kv = &l->kvs[i];
        o.str(kv->key);
        if (kv->key == nullptr || kv->value == nullptr || strcmp(kv->key, kInstanceIds) != 0) {
            o.str(kv->value);
            continue;
        }
        std::string joined;
        o.sub(instanceIds(kv->value, &joined));
        o.str(joined.c_str());
    }
}

} // namespace

int readJobFinish(const char *body, struct jobFinishLog *log, time_t eventTime) {
    if (log == nullptr) return TVQE_BAD_ARG;
    return tvqlog::guarded([&] {
        Body b(body);
        return readFinish(b, log, eventTime);
    });
}

int readTaskFinish(const char *body, struct taskFinishLog *log, time_t eventTime) {
    if (log == nullptr) return TVQE_BAD_ARG;
    return tvqlog::guarded([&] {
        Body b(body);
        return readTask(b, log, eventTime);
    });
}

int writeJobFinish(FILE *fp, const struct jobFinishLog *log) {
    if (fp == nullptr || log == nullptr) return TVQE_SYS_CALL;
    return tvqlog::guarded([&] {
        Out o(fp);
        writeShared(o, log, false);
        writeFinishRest(o, log);
        return o.end();
    });
}

int writeTaskFinish(FILE *fp, const struct taskFinishLog *log) {
    if (fp == nullptr || log == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    writeShared(o, log, true);
    o.i32(log->taskId).i32(log->taskIdx).str(log->taskName).i32(log->taskOptions).i32(log->taskExitReason);
    return o.end();
}

namespace {

template <typename L> void freeShared(L *l) {
    using namespace tvqlog;
    for (char **p : {&l->resReq,
                     &l->dependCond,
                     &l->preExecCmd,
                     &l->cwd,
                     &l->inFile,
                     &l->outFile,
                     &l->errFile,
                     &l->jobFile,
                     &l->jobName,
                     &l->command,
                     &l->mailUser,
                     &l->projectName,
                     &l->loginShell,
                     &l->timeEvent,
                     &l->inFileSpool,
                     &l->commandSpool,
                     &l->rsvId,
                     &l->sla,
                     &l->additionalInfo,
                     &l->warningAction,
                     &l->chargedSAAP,
                     &l->licenseProject,
                     &l->app})
        freeStr(p);
    freeNames(&l->numAskedHosts, &l->askedHosts);
    freeNames(&l->numExHosts, &l->execHosts);
}

template <typename L> void copyShared(tvqlog::DeepCopy &c, L *d, const L *s) {
    for (char **p : {&d->resReq,
                     &d->dependCond,
                     &d->preExecCmd,
                     &d->cwd,
                     &d->inFile,
                     &d->outFile,
                     &d->errFile,
                     &d->jobFile,
                     &d->jobName,
                     &d->command,
                     &d->mailUser,
                     &d->projectName,
                     &d->loginShell,
                     &d->timeEvent,
                     &d->inFileSpool,
                     &d->commandSpool,
                     &d->rsvId,
                     &d->sla,
                     &d->additionalInfo,
                     &d->warningAction,
                     &d->chargedSAAP,
                     &d->licenseProject,
                     &d->app}) {
        const char *src = *p;
        c.str(p, src);
    }
    c.names(&d->askedHosts, &d->numAskedHosts, s->askedHosts, s->numAskedHosts);
    c.names(&d->execHosts, &d->numExHosts, s->execHosts, s->numExHosts);
}

char **restStrings(struct jobFinishLog *l, size_t i) {
    char **all[] = {&l->postExecCmd,    &l->jgroup,          &l->requeueEValues, &l->notifyCmd,
                    &l->jobDescription, &l->effectiveResReq, &l->srcCluster,     &l->dstCluster,
                    &l->flow_id,        &l->outdir,          &l->subcwd};
    return i < sizeof all / sizeof all[0] ? all[i] : nullptr;
}

} // namespace

void free_jobFinishLog(struct jobFinishLog *l) {
    if (l == nullptr) return;
    freeShared(l);
    for (size_t i = 0; char **p = restStrings(l, i); i++)
        tvqlog::freeStr(p);
    freeSubmitExt(&l->submitExt);
    freeHostRusage(l->numhRusage, &l->hRusage);
    l->hRusage = nullptr;
    l->numhRusage = 0;
    freeNetworkAlloc(l->num_network, l->networkAlloc);
    l->networkAlloc = nullptr;
    l->num_network = 0;
    tvqlog::freeAffinity(&l->affinity);
    tvqlog::freeNames(&l->numAllocSlots, &l->allocSlots);
    free(l->indexRangeStart);
    l->indexRangeStart = l->indexRangeEnd = l->indexRangeStep = nullptr;
    l->indexRangeCnt = 0;
    tvqlog::freeGpuList(&l->numGPURusages, &l->GPURusages);
    tvqlog::freeNames(&l->numStorageInfo, &l->storageInfo);
    tvqlog::freePairs(&l->numkvs, &l->kvs);
}

void free_taskFinishLog(struct taskFinishLog *l) {
    if (l == nullptr) return;
    freeShared(l);
    tvqlog::freeStr(&l->taskName);
}

int cp_jobFinishLog(struct jobFinishLog *d, const struct jobFinishLog *s) {
    if (d == nullptr || s == nullptr) return TVQE_BAD_ARG;
    *d = *s;
    tvqlog::DeepCopy c;
    copyShared(c, d, s);
    for (size_t i = 0; char **p = restStrings(d, i); i++) {
        const char *src = *p;
        c.str(p, src);
    }
    d->submitExt = copySubmitExt(s->submitExt);
    if (s->submitExt != nullptr && d->submitExt == nullptr) c.ok = false;
    tvqlog::copyHostUsage(c, &d->hRusage, &d->numhRusage, s->hRusage, s->numhRusage);
    c.networks(&d->networkAlloc, &d->num_network, s->networkAlloc, s->num_network);
    c.affinity(&d->affinity, s->affinity);
    /* A copy holds "" where the reader left a missing name. */
    c.names(&d->allocSlots, &d->numAllocSlots, s->allocSlots, s->numAllocSlots, true);
    d->indexRangeStart = d->indexRangeEnd = d->indexRangeStep = nullptr;
    d->indexRangeCnt = 0;
    if (s->indexRangeStart != nullptr && s->indexRangeCnt > 0) {
        int n = s->indexRangeCnt;
        int *block = static_cast<int *>(calloc((size_t)n * 3, sizeof(int)));
        if (block == nullptr) {
            c.ok = false;
        } else {
            memcpy(block, s->indexRangeStart, (size_t)n * sizeof(int));
            memcpy(block + n, s->indexRangeEnd, (size_t)n * sizeof(int));
            memcpy(block + 2 * n, s->indexRangeStep, (size_t)n * sizeof(int));
            d->indexRangeCnt = n;
            d->indexRangeStart = block;
            d->indexRangeEnd = block + n;
            d->indexRangeStep = block + 2 * n;
        }
    }
    tvqlog::copyGpuList(c, &d->GPURusages, &d->numGPURusages, s->GPURusages, s->numGPURusages);
    c.names(&d->storageInfo, &d->numStorageInfo, s->storageInfo, s->numStorageInfo, true);
    c.pairs(&d->kvs, &d->numkvs, s->kvs, s->numkvs);
    return c.result();
}
