/* Readers of the JOB_NEW / JOB_MODIFY body (a whole submission) and of the
 * JOB_ACCEPT body.  Fields run in line order; each field a later release
 * added is read only when the record's version passes its gate, otherwise
 * it gets its default and nothing is consumed. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "base/lib/lib.unit.h"
#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evjobopt.int.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evstart.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

using tvqlog::Body;

namespace {

using namespace tvqlog::jobopt;

/* Shortest text of one list element on a line: a quoted string "" or a
 * one-digit number. */
constexpr int kMinString = 2;
constexpr int kMinInt = 1;

bool empty(Body &b, char **out) {
    if (tvqlog::dupText(out, "") != 0) return b.fail(TVQE_NO_MEM);
    return true;
}

/* A string behind a version gate: read, or "" when the record is older. */
bool gated(Body &b, bool pass, char **out, const char *name) {
    return pass ? b.dup(out, name) : empty(b, out);
}

/* A string behind a version gate and an option bit: read when both hold,
 * "" for an older record, left null when the bit is clear. */
bool optional(Body &b, bool pass, bool bit, char **out, const char *name) {
    if (!pass) return empty(b, out);
    return bit ? b.dup(out, name) : true;
}

bool names(Body &b, int *num, char ***list, const char *countName, const char *elemName) {
    int n;
    if (!b.count(&n, countName, kMinString)) return false;
    if (!b.array(list, n)) return false;
    *num = n;
    for (int i = 0; i < n; i++)
        if (!b.dup(&(*list)[i], elemName)) return false;
    return true;
}

bool fileList(Body &b, struct jobNewLog *l) {
    int n;
    if (!b.count(&n, "nxf", 2 * kMinString + kMinInt)) return false;
    if (!b.array(&l->xf, n)) return false;
    l->nxf = n;
    for (int i = 0; i < n; i++) {
        char name[32];
        snprintf(name, sizeof name, "xf[%d].options", i);
        if (!b.dup(&l->xf[i].subFn, "subFn") || !b.dup(&l->xf[i].execFn, "execFn") ||
            !b.i32(&l->xf[i].options, name))
            return false;
    }
    return true;
}

bool allocHosts(Body &b, struct jobNewLog *l) {
    int n;
    if (!b.count(&n, "numAllocHosts", kMinString + kMinInt)) return false;
    if (n == 0) return true;
    allocHostInfo *h = static_cast<allocHostInfo *>(calloc(1, sizeof *h));
    if (h == nullptr) return b.fail(TVQE_NO_MEM);
    l->allocHosts = h;
    if (!b.array(&h->hosts, n) || !b.array(&h->slots, n)) return false;
    h->num = n;
    for (int i = 0; i < n; i++)
        if (!b.dup(&h->hosts[i], "allocHosts") || !b.i32(&h->slots[i], "allocHosts->numSlots")) return false;
    return true;
}

bool stageIn(Body &b, struct jobNewLog *l) {
    int n;
    if (!b.count(&n, "data staging options nStinFile", 3 * kMinString + 3 * kMinInt)) return false;
    if (!b.array(&l->stinFile, n)) return false;
    l->nStinFile = n;
    for (int i = 0; i < n; i++) {
        struct stinfile *f = &l->stinFile[i];
        char what[64];
        snprintf(what, sizeof what, "stinFile[%d].size stinFile[%d].modifyTime", i, i);
        uint64_t size;
        if (!b.i32(&f->options, "data staging options nStinFile", 1) || !b.dup(&f->host, "host") ||
            !b.dup(&f->name, "name") || !b.dup(&f->hash, "hash") || !b.u64(&size, what) ||
            !b.time32(&f->modifyTime, what, 1))
            return false;
        f->size = size;
    }
    return true;
}

/* Fields from the first to the last the record's version carries; false at
 * the first that fails. */
bool jobNewFields(Body &b, struct jobNewLog *l, int *lim32) {
    const char *first =
        "First 10 fields: jobId userId options numProcessors subTime beginTime termTime sigValue "
        "chkpntPeriod restartPid";
    int t[3];
    if (!b.ints({&l->jobId, &l->userId, &l->options, &l->numProcessors, &t[0], &t[1], &t[2], &l->sigValue,
                 &l->chkpntPeriod, &l->restartPid},
                first))
        return false;
    l->subTime = t[0];
    l->beginTime = t[1];
    l->termTime = t[2];
    if (!b.fixed(l->userName, sizeof l->userName, "userName")) return false;
    for (int i = 0; i < 11; i++) {
        char name[16];
        snprintf(name, sizeof name, "rlimits[%d]", i);
        if (!b.i32(&lim32[i], name)) return false;
    }
    if (!b.fixed(l->hostSpec, sizeof l->hostSpec, "hostSpec")) return false;
    b.startScan();
    bool ok = b.f32(&l->hostFactor, "hostFactor umask") && b.i32(&l->umask, "hostFactor umask", 1);
    b.endScan();
    if (!ok || !b.fixed(l->queue, sizeof l->queue, "queue") || !b.dup(&l->resReq, "resReq") ||
        !b.fixed(l->fromHost, sizeof l->fromHost, "fromHost") || !b.dup(&l->cwd, "cwd") ||
        !b.dup(&l->chkpntDir, "chkpntDir") || !b.dup(&l->inFile, "inFile") ||
        !b.dup(&l->outFile, "outFile") || !b.dup(&l->errFile, "errFile") ||
        !b.dup(&l->subHomeDir, "subHomeDir") || !b.dup(&l->jobFile, "jobFile") ||
        !names(b, &l->numAskedHosts, &l->askedHosts, "numAskedHosts", "askedHosts") ||
        !b.dup(&l->dependCond, "dependCond") || !b.dup(&l->preExecCmd, "preExecCmd") ||
        !b.dup(&l->jobName, "jobName") || !b.dup(&l->command, "command") || !fileList(b, l))
        return false;

    bool v22 = versionAtLeast(2.2), v30 = versionAtLeast(3.0), a30 = versionAbove(3.0);
    if (!gated(b, v22, &l->mailUser, "mailUser") || !gated(b, v22, &l->projectName, "projectName"))
        return false;
    if (v30 && (l->options & kOptIowellPort) && !b.i32(&l->iowellPort, "iowellPort")) return false;
    l->maxNumProcessors = l->numProcessors;
    if (v30 && !b.i32(&l->maxNumProcessors, "maxNumProcessors")) return false;
    if (!gated(b, v30, &l->schedHostType, "schedHostType") || !gated(b, v30, &l->loginShell, "loginShell") ||
        !gated(b, a30, &l->timeEvent, "timeEvent") || !gated(b, a30, &l->userGroup, "userGroup") ||
        !gated(b, a30, &l->exceptList, "exceptList"))
        return false;
    if (a30 && !b.ints({&l->options2, &l->idx}, "options2 idx")) return false;
    if (versionAtLeast(3.1) && (l->options2 & kOpt2IowellPort) && !b.i32(&l->iowellPort, "iowellPort"))
        return false;

    bool v40 = versionAtLeast(4.0);
    if (!gated(b, v40, &l->inFileSpool, "inFileSpool") || !gated(b, v40, &l->commandSpool, "commandSpool") ||
        !gated(b, v40, &l->jobSpoolDir, "jobSpoolDir"))
        return false;
    l->userPriority = -1;
    if (v40 && !b.i32(&l->userPriority, "userPriority")) return false;
    if (!optional(b, versionAtLeast(5.0), l->options2 & kOpt2RsvId, &l->rsvId, "rsvId")) return false;

    bool v60 = versionAtLeast(6.0);
    lim32[11] = -1;
    l->warningTimePeriod = -1;
    l->SLArunLimit = -1;
    if (!optional(b, v60, l->options2 & kOpt2JobGroup, &l->jobGroup, "jobGroup") ||
        !optional(b, v60, l->options2 & kOpt2Sla, &l->sla, "sla"))
        return false;
    if (v60 && !b.i32(&lim32[11], "rLimits[TAV_RLIMIT_THREAD]")) return false;
    if (!optional(b, v60, l->options2 & kOpt2Extsched, &l->extsched, "extsched") ||
        !optional(b, v60, l->options2 & kOpt2WarningAction, &l->warningAction, "warningAction"))
        return false;
    if (v60 && (l->options2 & kOpt2WarningTime) && !b.i32(&l->warningTimePeriod, "warningTimePeriod"))
        return false;
    if (v60 && !b.i32(&l->SLArunLimit, "SLArunLimit")) return false;
    if (!optional(b, v60, l->options2 & kOpt2LicenseProject, &l->licenseProject, "licenseProject"))
        return false;

    bool v70 = versionAtLeast(7.0), v702 = versionAtLeast(7.02), v703 = versionAtLeast(7.03);
    bool v706 = versionAtLeast(7.06);
    if (v70 && !b.i32(&l->options3, "options3")) return false;
    if (!gated(b, v70, &l->app, "app") || !gated(b, v702, &l->postExecCmd, "postExecCmd")) return false;
    l->runtimeEstimation = -1;
    if (v702 && !b.i32(&l->runtimeEstimation, "runtimeEstimation")) return false;
    if (!gated(b, v703, &l->requeueEValues, "requeueEValues")) return false;
    l->migThreshold = -1;
    if (v703 &&
        (!b.i32(&l->initChkpntPeriod, "initChkpntPeriod") || !b.i32(&l->migThreshold, "migThreshold")))
        return false;
    if (!gated(b, versionAtLeast(7.04), &l->notifyCmd, "notifyCmd") ||
        !gated(b, v706, &l->jobDescription, "jobDescription"))
        return false;
    if (v706 && !tvqlog::extPairs(b, &l->submitExt)) return false;

    /* Records of 8.3 carry an options4 word of another meaning: nothing
     * from here on is taken from them. */
    bool is83 = fabsf(version - 8.3f) <= fabsf(version) * 0.00001f;
    bool v91 = versionAtLeast(9.1);
    if (versionAtLeast(8.02) && !is83 && !b.i32(&l->options4, "options4")) return false;
    if (!is83 && (l->options4 & kOpt4AskedClusters) &&
        !names(b, &l->numAskedClusters, &l->askedClusters, "numAskedClusters", "askedClusters"))
        return false;
    if (!gated(b, v91, &l->srcCluster, "srcCluster") || (v91 && !b.i64(&l->srcJobId, "srcJobId")) ||
        !gated(b, v91, &l->dstCluster, "dstCluster") || (v91 && !b.i64(&l->dstJobId, "dstJobId")) ||
        !gated(b, v91, &l->flow_id, "flow_id"))
        return false;
    if (v91 && !b.dup(&l->subcwd, "subcwd")) return false;
    if (!v91 && tvqlog::dupText(&l->subcwd, l->cwd) != 0) return b.fail(TVQE_NO_MEM);
    if (!gated(b, v91, &l->outdir, "outdir") || !gated(b, v91, &l->zqTmpls, "zqTmpls") ||
        !gated(b, v91, &l->zqVmActions, "zqVmActions"))
        return false;

    if (!versionAtLeast(9.11)) return true;
    if (!b.ints({&l->networkOpt, &l->nInstance, &l->nProtocol}, "network options nInstance nProtocol") ||
        !b.dup(&l->protocols, "protocols"))
        return false;
    if (!versionAtLeast(9.13)) return true;
    if (!b.dup(&l->allocHostfilePath, "allocHostfilePath") || !allocHosts(b, l)) return false;
    if ((l->options4 & kOpt4StageIn) && !stageIn(b, l)) return false;
    if ((l->options4 & kOpt4DataGroup) && !b.dup(&l->dataGrp, "dataGrp")) return false;
    if (versionAtLeast(10.108) && (l->options4 & kOpt4ExcludeGroups) &&
        !names(b, &l->numExcludeUsrGroups, &l->excludeUsrGroups, "numExcludeUsrGroups", "excludeUsrGroups"))
        return false;
    return true;
}

int jobNew(const char *body, struct jobNewLog *l) {
    Body b(body);
    int lim32[12];
    for (int &v : lim32)
        v = -1;
    if (!jobNewFields(b, l, lim32)) return b.err();
    /* Sizes on old lines are in bytes of the writer's unit: scale them
     * back unless the job said its limits are already in the unit. */
    if ((unifiedUnit == UNIT_UNCHECKED || unifiedUnit == UNIT_UNDEFINED) &&
        !(l->options & kOptNoLimitScaling))
        convertRLimit(lim32, 1);
    return tvqlog::completeFromExt(l->submitExt, &l->projectName, lim32, l->rLimits);
}

int jobAccept(const char *body, struct jobAcceptLog *l) {
    Body b(body);
    b.startScan();
    bool ok = b.i32(&l->jobId, "jobId remoteJid") && b.i64(&l->remoteJid, "jobId remoteJid", 1);
    b.endScan();
    if (!ok || !b.dup(&l->cluster, "cluster")) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (versionAtLeast(5.0) && !b.i32(&l->jobRmtAttr, "jobRmtAttr")) return b.err();
    if (!versionAtLeast(9.1)) return tvqlog::dupText(&l->dstCluster, "") == 0 ? 0 : TVQE_NO_MEM;
    uint64_t dst;
    if (!b.dup(&l->dstCluster, "dstCluster") || !b.u64(&dst, "dstJobId")) return b.err();
    l->dstJobId = (int64_t)dst;
    return 0;
}

} // namespace

int readJobNew(const char *body, struct jobNewLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] { return jobNew(body, log); });
}

int readJobAccept(const char *body, struct jobAcceptLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return tvqlog::guarded([&] { return jobAccept(body, log); });
}

int tvqlog::completeFromExt(const submit_ext *ext, char **projectName, const int *lim32, int64_t *lim64) {
    const char *project = get_pairFromSubmit_ext(ext, jobopt::kExtProjectName);
    if (project != nullptr) {
        char *copy = strdup(project);
        if (copy == nullptr) return TVQE_NO_MEM;
        free(*projectName);
        *projectName = copy;
    }
    const char *text = get_pairFromSubmit_ext(ext, jobopt::kExtLimits64);
    for (int i = 0; i < 12; i++) {
        if (text == nullptr) {
            lim64[i] = -1;
            continue;
        }
        char *end;
        long long v = strtoll(text, &end, 10);
        lim64[i] = end == text ? 0 : (int64_t)v;
        text = end;
    }
    for (int i = 0; i < 12; i++)
        if (lim64[i] == -1 && lim32[i] >= 0) lim64[i] = lim32[i];
    return 0;
}
