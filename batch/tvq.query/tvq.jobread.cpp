/* The reads of the classic job query: one packet per job, decoded into the
 * library's reply record and turned into the job record callers get. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.arena.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.conn.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.textform.h"
#include "batch/tvq.query/tvq.jobquery.int.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.pendsum.h"
#include "batch/tvq.query/tvq.jobcolq.h"
#include "batch/tvq.require/tvq.gpudata.h"
#include "batch/tvq.require/tvq.netreq.h"

namespace {

/* The master carries the forced-run information inside the additional
 * information text of a job record, behind one of these markers: the
 * first is the one the query reads; the second is the form the record's
 * wire codec knows, which masters in the field still send. */
const char *const kForceMarks[] = {"JFORCEJOB[", "DADERAR["};

/* What the reads keep between calls. */
struct ReadState {
    bool prepared = false;
    struct jobInfoReply reply;
    struct submitReq bill;
    char userName[JOBINFO_USERNAMELEN + 1];
    TAVHeader hdr;
    struct jobInfoEnt ent;
    char **auxNames = nullptr;  /* pointer array over the reply's texts */
    std::string additionalInfo; /* the reply's text without the forced-run marker */
    char *jforceUser = nullptr;
    char emptyText[1] = "";
    /* The network requirement of the record as text. */
    char networkText[NETREQ_TEXTLEN] = "";
    /* Column road: the columns the record was decoded with, for its
     * release. */
    std::vector<int64_t> cols;
    bool columns = false;
    /* After a release, the columns of the record released, and whether
     * the next record of those columns and of the same header version may
     * be decoded over it without clearing it first (see
     * jobInfoReplyColsRefill): refills tells it of the list, whole that the
     * record is what a decode of the list made of a cleared record. */
    std::vector<int64_t> keptCols;
    bool refills = false;
    bool whole = false;
    int keptVersion = 0;
    bool released = false; /* nothing decoded since the last release */
    /* The column record's texts, reset per record. */
    struct tqArena arena = {nullptr};
};
/* The classic road's state and the column road's; cur is the one the
 * current read works on. */
ReadState classicState, columnState;
ReadState *cur = &classicState;

/* The records are cleared for every job read through the C library's
 * memset: the inline clear the compiler makes of a block of this size
 * takes about twice as long. */
void *(*volatile clearWith)(void *, int, size_t) = memset;
template <typename T> void clearRecord(T *p) {
    clearWith(p, 0, sizeof *p);
}

void freeNames(int *n, char ***list) {
    for (int i = 0; *list != nullptr && i < *n; i++)
        free((*list)[i]);
    FREEUP(*list);
    *n = 0;
}

/* The column road's record owns only what its columns decoded: a free
 * pass over the same columns releases it. */
/* The arena a column record of this header decodes into: its texts from
 * version 24 on, where the request column is in its short form. */
struct tqArena *columnArena() {
    return cur->hdr.version >= 24 ? &cur->arena : nullptr;
}

void releaseColumnReply() {
    /* A record not cleared since its release holds nothing to release */
    if (cur->released) return;
    cur->released = true;
    struct jobInfoReply &r = cur->reply;
    struct jobInfoReplyCols list = {(int)cur->cols.size(), cur->cols.data()};
    struct jobInfoQueryReply q = {&list, &r};
    struct tqArena *arena = columnArena();
    jobInfoReplySetArena(arena);
    if (arena != nullptr) {
        /* Only the columns that keep something outside the arena need a
         * pass; the rest of the record is cleared below. */
        jobInfoReplyReleaseArenaCols(&q, &cur->hdr);
    } else {
        XDR x;
        tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
        xdr_jobInfoQueryReply(&x, &q, &cur->hdr);
        xdr_destroy(&x);
    }
    jobInfoReplySetArena(nullptr);
    tq_arenaReset(&cur->arena);
    FREEUP(cur->auxNames);
    cur->keptCols.swap(cur->cols);
    cur->cols.clear();
    cur->keptVersion = cur->hdr.version;
    /* What the free pass leaves: the fixed buffers an old peer's request
     * column decodes into.  With the arena the request travels in its
     * short form, and its texts (all the buffers' members may hold) are
     * the arena's. */
    if (arena == nullptr) freeSubmitReqBuffers(&cur->bill);
    /* The record is cleared before the next decode, unless that decode
     * writes over all the previous one filled. */
}

/* The column record as a decode expects it when it cannot decode over
 * the previous one. */
void clearColumnRecord() {
    struct jobInfoReply &r = cur->reply;
    clearRecord(&cur->bill);
    cur->bill.network.nInstance = -1; /* no requirement unless its column comes */
    /* no limit unless its column comes: an older master serves no 64-bit
     * limits, and a zero there would read as a limit of 0 */
    for (int i = 0; i < SUBREQ_NLIMITS; i++) {
        cur->bill.rLimits[i] = -1;
        cur->bill.rLimits64[i] = -1;
    }
    clearRecord(&r);
    r.jobBill = &cur->bill;
}

/* Releases what the previous decode left in the reply record; the
 * submission request inside it is released by its own next decode. */
void releaseReply() {
    if (cur->columns) {
        releaseColumnReply();
        return;
    }
    struct jobInfoReply &r = cur->reply;
    XDR x;
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    TAVHeader &h = cur->hdr;
    for (char **s : {&r.ver5Text1,  &r.ver5Text2,      &r.execHome,        &r.execCwd,     &r.execUsername,
                     &r.ver12Text,  &r.additionalInfo, &r.ver14Text,       &r.chargeGroup, &r.ver26Text1,
                     &r.ver26Text2, &r.combinedResReq, &r.effectiveResReq, &r.srcCluster,  &r.dstCluster,
                     &r.outputdir,  &r.ver29Text,      &r.apsdetail,       &r.ctnerimage,  &r.ctxuser,
                     &r.ctnername})
        FREEUP(*s);
    freeNames(&r.numToHosts, &r.toHosts);
    freeNames(&r.numV15Texts, &r.ver15Texts);
    freeNames(&r.numV21Names, &r.ver21Names);
    freeNames(&r.numV30Names, &r.ver30Names);
    freeNames(&r.nallocslot, &r.allocslot);
    for (int i = 0; r.externalMsg != nullptr && i < r.numExternalMsg; i++) {
        if (r.externalMsg[i] == nullptr) continue;
        free(r.externalMsg[i]->desc);
        free(r.externalMsg[i]->userName);
        free(r.externalMsg[i]);
    }
    FREEUP(r.externalMsg);
    r.numExternalMsg = 0;
    for (int i = 0; r.reserveItems != nullptr && i < r.numReserveItems; i++)
        xdr_reserveItem(&x, &r.reserveItems[i], &h);
    FREEUP(r.reserveItems);
    r.numReserveItems = 0;
    for (int i = 0; r.networkAlloc != nullptr && i < r.numNetworkAlloc; i++)
        xdr_networkAlloc(&x, &r.networkAlloc[i], &h);
    FREEUP(r.networkAlloc);
    r.numNetworkAlloc = 0;
    for (int i = 0; r.hostAffinity != nullptr && i < r.numHostAffinity; i++)
        xdr_hostAffinityAlloc(&x, &r.hostAffinity[i], &h);
    FREEUP(r.hostAffinity);
    r.numHostAffinity = 0;
    freeHostRusage(r.numHostRusage, &r.hostRusage);
    r.numHostRusage = 0;
    if (r.qgInfo != nullptr) xdr_qgInfo(&x, r.qgInfo, &h);
    FREEUP(r.qgInfo);
    if (r.pendingReasonInfo != nullptr) xdr_pendingReasonInfo(&x, r.pendingReasonInfo, &h);
    FREEUP(r.pendingReasonInfo);
    r.numPendingReasonInfo = 0;
    xdr_jobInfoReply_estResults(&x, &r.estResults, &h);
    xdr_jRusage(&x, &r.runRusage, &h);
    freeKVPairs(&r.runRusage.KVP);
    xdrfree_complex_extJobInfoEnt(&r.ext);
    xdr_destroy(&x);
    FREEUP(cur->auxNames);
    FREEUP(cur->jforceUser);
    /* A record form that leaves fields out (the job group one) must not
     * show what the previous record had there. */
    struct submitReq *bill = r.jobBill;
    char *user = r.userName;
    clearRecord(&r);
    r.jobBill = bill;
    r.userName = user;
}

bool prepare() {
    if (cur->prepared) return true;
    memset(&cur->reply, 0, sizeof cur->reply);
    memset(&cur->bill, 0, sizeof cur->bill);
    cur->bill.network.nInstance = -1;
    memset(&cur->ent, 0, sizeof cur->ent);
    /* The columns decode every text into heap storage of its own. */
    if (!cur->columns && allocSubmitReqBuffers(&cur->bill) < 0) {
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    cur->reply.jobBill = &cur->bill;
    cur->reply.userName = cur->columns ? nullptr : cur->userName;
    initTAVHeader_(&cur->hdr);
    cur->prepared = true;
    return true;
}

bool atLeast(int v) {
    return cur->hdr.version >= v;
}

/* ---- Reason cache ---- */

/* A cached code array: its count in front of the codes. */
int *cachedCodes(const char *key, const int *codes, int n) {
    int isNew = 0;
    hEnt *e = h_addEnt_(&pendReasonRferTab_, key, &isNew);
    if (e == nullptr) return nullptr;
    if (isNew) {
        int *a = static_cast<int *>(calloc((size_t)n + 1, sizeof(int)));
        if (a == nullptr) {
            h_delEnt_(&pendReasonRferTab_, e);
            return nullptr;
        }
        a[0] = n;
        if (codes != nullptr) memcpy(a + 1, codes, (size_t)n * sizeof(int));
        e->hData = a;
    }
    return e->hData;
}

struct pendingReasonInfo *copyReasonInfoNew(const struct pendingReasonInfo *src) {
    struct pendingReasonInfo *p = static_cast<struct pendingReasonInfo *>(calloc(1, sizeof *p));
    if (p == nullptr) return nullptr;
    /* a failed copy has released p */
    return ::copyReasonInfo(p, src) == 0 ? p : nullptr;
}

/* false when a copy failed (logged). */
bool fillReasons(struct jobInfoEnt *ent, const struct jobInfoReply &r) {
    ent->pendReasonCodes = nullptr;
    ent->numPendReasons = 0;
    ent->pendReasonInfo = nullptr;
    bool carries = r.reasonTb != nullptr && r.firstJobId <= 0;
    /* The cache key, the job ID in decimal, is made only for a record that
     * goes through a cache: most records of a listing carry no reasons. */
    char key[24] = "";
    auto keyText = [&]() -> const char * {
        if (key[0] == '\0') {
            long long id = !carries && r.firstJobId > 0 ? r.firstJobId : r.jobId;
            *std::to_chars(key, key + sizeof key - 1, id).ptr = '\0';
        }
        return key;
    };
    if (cur->columns) {
        /* Codes of a column record are its own; only the reason record
         * goes through the cache. */
        ent->pendReasonCodes = r.reasonTb;
        ent->numPendReasons = r.reasonTb != nullptr && r.numReasons > 0 ? r.numReasons : 0;
    } else {
        if (r.numReasons <= 0) return true;
        int *a = cachedCodes(keyText(), carries ? r.reasonTb : nullptr, r.numReasons);
        if (a != nullptr) {
            ent->pendReasonCodes = a + 1;
            ent->numPendReasons = a[0] < r.numReasons ? a[0] : r.numReasons;
        }
    }
    if (!atLeast(34)) return true;
    if (r.pendingReasonInfo != nullptr) {
        hEnt *e = h_getEnt_(&pendReasonInfoRferTab_, keyText());
        if (e != nullptr) {
            struct pendingReasonInfo *old = reinterpret_cast<struct pendingReasonInfo *>(e->hData);
            h_rmEnt_(&pendReasonInfoRferTab_, e);
            freePendingReasonInfo(old);
            return true;
        }
        struct pendingReasonInfo *copy = copyReasonInfoNew(r.pendingReasonInfo);
        int isNew = 0;
        if (copy == nullptr || (e = h_addEnt_(&pendReasonInfoRferTab_, keyText(), &isNew)) == nullptr) {
            freePendingReasonInfo(copy);
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.",
                      cur->columns ? "tvq_fetchjobinfo_ext" : "tvq_readjobinfo_cond",
                      cur->columns ? "calloc" : "copyReasonInfo");
            return false;
        }
        e->hData = reinterpret_cast<int *>(copy);
        ent->pendReasonInfo = copy;
    } else if (r.firstJobId > 0) {
        hEnt *e = h_getEnt_(&pendReasonInfoRferTab_, keyText());
        ent->pendReasonInfo = e != nullptr ? reinterpret_cast<struct pendingReasonInfo *>(e->hData) : nullptr;
    }
    return true;
}

/* ---- Forced run ---- */

void fillForcedRun(struct jobInfoEnt *ent, char *info) {
    ent->additionalInfo = info;
    ent->jforceTime = 0;
    ent->jforceUser = nullptr;
    if (!atLeast(13) || info == nullptr) return;
    const char *mark = nullptr;
    size_t markLen = 0;
    for (const char *m : kForceMarks)
        if ((mark = strstr(info, m)) != nullptr) {
            markLen = strlen(m);
            break;
        }
    if (mark == nullptr) return;
    const char *inside = mark + markLen;
    const char *close = strchr(inside, ']');
    std::string body = close != nullptr ? std::string(inside, (size_t)(close - inside)) : std::string(inside);
    ent->jforceTime = 0;
    cur->jforceUser = nullptr;
    convert_str2runJobInfo(body.c_str(), &ent->jforceTime, &cur->jforceUser);
    ent->jforceUser = cur->jforceUser;
    cur->additionalInfo.assign(info, (size_t)(mark - info));
    if (close != nullptr) cur->additionalInfo += close + 1;
    ent->additionalInfo = const_cast<char *>(cur->additionalInfo.c_str());
}

/* ---- Resource requirement texts ---- */

/* The stored text of name in tab replaces "-"; any other non-empty text
 * becomes the stored one. */
char *viaTab(hTab *tab, const char *name, char *text) {
    if (text == nullptr || name == nullptr) return text;
    if (strcmp(text, "-") == 0) {
        hEnt *e = h_getEnt_(tab, name);
        return e != nullptr && e->hData != nullptr ? reinterpret_cast<char *>(e->hData) : text;
    }
    if (text[0] == '\0') return text;
    char *copy = strdup(text);
    if (copy == nullptr) return text;
    int isNew = 0;
    hEnt *e = h_addEnt_(tab, name, &isNew);
    if (e == nullptr) {
        free(copy);
        return text;
    }
    free(e->hData);
    e->hData = reinterpret_cast<int *>(copy);
    return text;
}

/* ---- The submission record ---- */

/* Every member of s is written, those the record does not carry with
 * their zero: s is part of the record of the previous read. */
template <bool Columns> void fillSubmit(struct submit *s, const struct submitReq &b) {
    /* the header's version, read once: the record's stores might be to it
     * as far as the compiler knows */
    const int version = cur->hdr.version;
    auto atLeast = [version](int v) { return version >= v; };
    const bool columns = Columns; /* each road has a fill of its own */
    s->newCommand = s->jsdlDoc = s->armCorrelator = s->subEnvVars = s->dataReq = nullptr;
    s->delOptions = s->delOptions2 = s->delOptions3 = s->delOptions4 = 0;
    s->options = b.options;
    s->options2 = b.options2;
    s->options3 = b.options3;
    s->options4 = atLeast(25) ? b.options4 : 0;
    s->jobName = b.jobName;
    s->queue = b.queue;
    s->numAskedHosts = b.numAskedHosts;
    s->askedHosts = b.askedHosts;
    s->resReq = b.resReq;
    for (int i = 0; i < TVQ_SUB_NLIMITS && i < SUBREQ_NLIMITS; i++) {
        s->rLimits[i] = b.rLimits[i];
        s->rLimits64[i] = b.rLimits64[i];
    }
    if (!atLeast(5) && (columns || unifiedUnit == UNIT_UNCHECKED || unifiedUnit == UNIT_UNDEFINED)) {
        convertRLimit(s->rLimits, 1);
        convertRLimit64(s->rLimits64, 1);
    }
    s->hostSpec = b.hostSpec;
    s->numProcessors = b.numProcessors;
    s->dependCond = b.dependCond;
    s->timeEvent = b.timeEvent;
    s->beginTime = b.beginTime;
    s->termTime = b.termTime;
    s->sigValue = b.sigValue;
    s->inFile = b.inFile;
    s->outFile = b.outFile;
    s->errFile = b.errFile;
    s->command = b.command;
    s->chkpntPeriod = b.chkpntPeriod;
    s->chkpntDir = b.chkpntDir;
    s->nxf = b.nxf;
    s->xf = b.xf;
    s->preExecCmd = b.preExecCmd;
    s->mailUser = b.mailUser;
    s->projectName = b.projectName;
    s->maxNumProcessors = b.maxNumProcessors;
    s->loginShell = b.loginShell;
    s->userGroup = b.userGroup;
    s->exceptList = b.exceptList;
    s->userPriority = b.userPriority;
    s->rsvId = b.rsvId;
    s->jobGroup = b.jobGroup;
    s->sla = b.sla;
    s->extsched = b.extsched;
    s->warningTimePeriod = b.warningTimePeriod;
    s->warningAction = b.warningAction;
    s->licenseProject = b.licenseProject;
    s->app = b.app;
    s->jsdlFlag = -1;
    s->apsString = b.apsString;
    s->postExecCmd = b.postExecCmd;
    s->cwd = b.cwd;
    s->runtimeEstimation = b.runtimeEstimation;
    s->requeueEValues = b.requeueEValues;
    s->initChkpntPeriod = b.initChkpntPeriod;
    s->migThreshold = b.migThreshold;
    s->notifyCmd = !columns || atLeast(21) ? b.notifyCmd : nullptr;
    s->jobDescription = atLeast(23) ? b.jobDescription : nullptr;
    s->submitExt = atLeast(23) ? b.submitExt : nullptr;
    s->numAskedClusters = b.numAskedClusters;
    s->askedClusters = b.askedClusters;
    s->flow_id = b.flow_id;
    s->outdir = b.outdir;
    bool zq = atLeast(26) && !columns;
    s->zqTmpls = zq ? b.zqTmpls : nullptr;
    s->zqVmActions = zq ? b.zqVmActions : nullptr;
    /* A copy of the writer's text: its buffer is shared with every other
     * caller, the record's text must stay until the next read. */
    cur->networkText[0] = '\0';
    if (atLeast(27) && (s->options4 & SUB4_NETWORK))
        snprintf(cur->networkText, sizeof cur->networkText, "%s", getNetworkReqAsString(&b.network));
    s->networkReq = cur->networkText;
    s->hostFile = cur->emptyText;
    s->dataGrp = atLeast(30) ? b.dataGrp : nullptr;
    s->excludeUsrGroups = atLeast(34) ? b.excludeUsrGroups : nullptr;
    s->numExcludeUsrGroups = atLeast(34) ? b.numExcludeUsrGroups : 0;
}

bool includeClusterName() {
    const char *v = tvqParams[TVQP_TAV_INCLUDE_CLUSTERNAME].paramValue;
    return v != nullptr && strcasecmp(v, "y") == 0;
}

/* Identity, times, places and the submission. */
template <bool Columns> bool fillJobPart(struct jobInfoEnt *e, struct jobInfoReply &r, struct submitReq &b) {
    e->jobId = r.jobId;
    e->user = r.userName;
    e->status = r.status;
    if (!fillReasons(e, r)) return false;
    e->suspReasons = r.reasons;
    e->suspSubReasons = r.subreasons;
    e->jobPid = r.jobPid;
    e->submitTime = b.submitTime;
    e->reserveTime = r.reserveTime;
    e->startTime = r.startTime;
    e->estStartTime = r.eStartTime;
    e->finishTime = r.endTime;
    e->auxTime1 = r.lastEventTime;
    e->auxTime2 = r.nextEventTime;
    e->auxInt1 = r.eventTimeRemain;
    e->cpuFactor = r.cpuTime;
    e->umask = b.umask;
    e->cwd = b.cwd;
    e->subHomeDir = b.subHomeDir;
    e->fromHost = b.fromHost;
    e->exHosts = r.toHosts;
    e->numExHosts = r.numToHosts;
    e->numLoadIndices = r.nIdx;
    e->loadSched = r.loadSched;
    e->loadStop = r.loadStop;
    fillSubmit<Columns>(&e->submit, b);
    e->exitStatus = r.exitStatus;
    e->execUid = r.execUid;
    e->execHome = r.execHome;
    e->execCwd = r.execCwd;
    e->execUsername = r.execUsername;
    e->usageUpdateTime = r.runRusageTime;
    return true;
}

/* The usage so far, into the record's own copy. */
void fillRunUsage(struct jobInfoEnt *e, struct jobInfoReply &r) {
    freeKVPairs(&e->runUsage.KVP);
    copyJUsage(&e->runUsage, &r.runRusage);
    e->runUsage.cpuUT = r.runRusage.cpuUT;
    e->runUsage.io = r.runRusage.io;
    e->runUsage.ioRate = r.runRusage.ioRate;
    e->runUsage.diskIO = r.runRusage.diskIO;
    e->runUsage.diskIORate = r.runRusage.diskIORate;
    e->runUsage.deltaIO = r.runRusage.deltaIO;
    e->runUsage.deltaDiskIO = r.runRusage.deltaDiskIO;
    if (e->runUsage.utime < 0) e->runUsage.utime = 0;
    if (e->runUsage.stime < 0) e->runUsage.stime = 0;
}

/* The group, its counters, the messages and what versions 11 to 15 added. */
template <bool Columns> bool fillGroupPart(struct jobInfoEnt *e, struct jobInfoReply &r, int version) {
    auto atLeast = [version](int v) { return version >= v; };
    const bool columns = Columns;
    e->recordKind = r.jType;
    e->parentGroup = r.ver5Text1;
    e->groupName = r.ver5Text2;
    static_assert(sizeof r.counter >= sizeof e->groupCounters, "a reply carries every group counter");
    size_t counters = atLeast(19) || columns ? JOBINFO_NGRPCOUNTERS : JOBINFO_NCOUNTERS_OLD;
    memcpy(e->groupCounters, r.counter, counters * sizeof e->groupCounters[0]);
    memset(e->groupCounters + counters, 0, (JOBINFO_NGRPCOUNTERS - counters) * sizeof e->groupCounters[0]);
    e->port = r.port;
    e->jobPriority = r.jobPriority;
    e->numExternalMsg = r.numExternalMsg;
    e->externalMsg = r.externalMsg;
    e->auxInt2 = atLeast(11) ? r.ver11Int : 0;
    e->detailReason = atLeast(12) ? r.ver12Text : nullptr;
    e->idleFactor = atLeast(13) ? r.idleFactor : -1.0f;
    e->exceptMask = atLeast(13) ? r.excptMask : -1;
    if (columns) {
        e->additionalInfo = r.additionalInfo; /* no forced-run marker on this road */
        e->jforceTime = 0;
        e->jforceUser = nullptr;
    } else {
        fillForcedRun(e, r.additionalInfo);
    }
    e->exitInfo = atLeast(23) ? r.exitInfo : -1;
    e->chargedSAAP = atLeast(22) ? r.chargeGroup : nullptr;
    e->execRusage = atLeast(14) ? r.ver14Text : nullptr;
    e->auxTime3 = atLeast(15) ? r.ver15Time : 0;
    if (atLeast(15)) {
        if (r.numV15Texts > 0 && r.ver15Texts != nullptr) {
            cur->auxNames = static_cast<char **>(calloc((size_t)r.numV15Texts, sizeof(char *)));
            if (cur->auxNames == nullptr) return false;
            memcpy(cur->auxNames, r.ver15Texts, (size_t)r.numV15Texts * sizeof(char *));
            e->auxNames = cur->auxNames;
            e->numAuxNames = r.numV15Texts;
        }
    }
    return true;
}

/* The priority values, the run time and the reserved and allocated hosts. */
template <bool Columns> void fillApsPart(struct jobInfoEnt *e, struct jobInfoReply &r, int version) {
    auto atLeast = [version](int v) { return version >= v; };
    const bool columns = Columns;
    if (columns) {
        bool aps = atLeast(29), v21 = atLeast(21);
        e->auxFloat1 = aps ? r.apsValues[0] : 0;
        e->aps = aps ? r.apsValues[1] : 0;
        e->auxFloat2 = aps ? r.apsValues[2] : 0; /* the adjustment, as on the classic road */
        e->auxTime4 = aps ? r.apsTime : 0;
        e->runTime = v21 ? r.runTime : 0;
        e->auxInt3 = v21 ? r.apsFlag : 0;
        e->auxInt4 = v21 ? r.ver21Int : 0;
        e->numReservedItems = 0;
        e->reservedItems = nullptr;
        e->auxTime5 = 0;
        e->numAuxHosts1 = e->numAllocHosts = 0;
        e->auxHosts1 = e->allocHosts = nullptr;
    } else {
        e->auxFloat1 = r.apsValues[0];
        e->aps = r.apsValues[1];
        e->auxFloat2 = r.apsValues[2];
        e->runTime = atLeast(21) ? r.runTime : 0;
        e->numReservedItems = atLeast(21) ? r.numReserveItems : 0;
        e->reservedItems = atLeast(21) ? r.reserveItems : nullptr;
        e->auxInt3 = r.apsFlag;
        e->auxInt4 = r.ver21Int;
        e->auxTime4 = r.apsTime;
        e->auxTime5 = r.ver21Time;
        e->numAuxHosts1 = r.numV21Names;
        e->auxHosts1 = r.ver21Names;
        e->numAllocHosts = r.numV30Names;
        e->allocHosts = r.ver30Names;
    }
}

/* What versions 24 and later added: host usage, memory, forwarding,
 * resource texts, allocations, staged files and the pending times. */
template <bool Columns>
void fillLaterPart(struct jobInfoEnt *e, struct jobInfoReply &r, struct submitReq &b, int version) {
    auto atLeast = [version](int v) { return version >= v; };
    const bool columns = Columns;
    e->numHostRusage = atLeast(24) ? r.numHostRusage : 0;
    e->hostRusage = atLeast(24) ? r.hostRusage : nullptr;
    e->qgInfo = atLeast(25) ? r.qgInfo : nullptr;
    e->appResReq = e->queueResReq = nullptr;
    e->maxMem = e->avgMem = 0;
    e->fwdTime = 0;
    e->srcCluster = e->dstCluster = e->combinedResReq = e->effectiveResReq = nullptr;
    e->srcJobId = e->dstJobId = 0;
    e->provisioning = e->auxInt5 = 0;
    if (atLeast(26) || columns) {
        e->maxMem = r.maxMem;
        e->avgMem = r.avgMem;
        e->fwdTime = r.fwdtime;
        e->srcCluster = r.srcCluster;
        e->srcJobId = r.srcJobId;
        e->dstCluster = r.dstCluster;
        e->dstJobId = r.dstJobId;
        e->provisioning = r.isInProvisioning;
        e->auxInt5 = r.ver26Int;
        if (!columns) {
            e->appResReq = viaTab(&appTab_, b.app, r.ver26Text1);
            e->queueResReq = viaTab(&queueTab_, b.queue, r.ver26Text2);
        }
        e->combinedResReq = r.combinedResReq;
        e->effectiveResReq = r.effectiveResReq;
    }
    e->outputDir = r.outputdir;
    e->subcwd = b.subcwd;
    e->numNetworkAlloc = atLeast(27) ? r.numNetworkAlloc : 0;
    e->networkAlloc = atLeast(27) ? r.networkAlloc : nullptr;
    e->numAffinityAlloc = r.numHostAffinity;
    e->affinityAlloc = r.hostAffinity;
    e->spareText2 = nullptr;
    e->subClusterName = !columns && includeClusterName() ? r.ver29Text : nullptr;
    e->hostFile = !columns || atLeast(30) ? b.allocHostfilePath : nullptr;
    e->allocHostFile = b.allocHosts;
    e->numAllocSlots = r.nallocslot;
    e->allocSlots = r.allocslot;
    bool stin = atLeast(30) || columns;
    e->numStinFiles = stin ? b.nStinFile : 0;
    e->stinFiles = stin ? b.stinFile : nullptr;
    e->dataGroup = stin ? b.dataGrp : nullptr;
    e->estResults = r.estResults;
    e->ineligiblePendTime = r.pendIneligibleTime;
    e->pendState = r.pendState;
    e->pendTime = r.totalPendingTime;
    e->auxText1 = atLeast(34) || columns ? r.apsdetail : const_cast<char *>("-");
    e->auxInt6 = columns ? r.aclmask : 0;
    e->containerImage = columns ? r.ctnerimage : nullptr;
    e->ctxUser = columns ? r.ctxuser : nullptr;
    e->containerName = columns ? r.ctnername : nullptr;
}

/* A group record carries only these parts of the submission; the rest of
 * the request still holds an earlier job's. */
void keepGroupSubmit(struct jobInfoEnt *e) {
    struct submit &sb = e->submit;
    char *jobName = sb.jobName, *dependCond = sb.dependCond, *timeEvent = sb.timeEvent;
    memset(&sb, 0, sizeof sb);
    sb.jobName = jobName;
    sb.dependCond = dependCond;
    sb.timeEvent = timeEvent;
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        sb.rLimits[i] = -1;
        sb.rLimits64[i] = -1;
    }
    sb.userPriority = sb.warningTimePeriod = sb.jsdlFlag = -1;
    e->umask = 0;
    e->cwd = e->subHomeDir = e->fromHost = e->subcwd = e->hostFile = e->dataGroup = nullptr;
    e->allocHostFile = nullptr;
    e->numStinFiles = 0;
    e->stinFiles = nullptr;
}

/* The job record from the decoded reply; false when a copy failed.  The
 * record is the previous read's: every member is written, each one the
 * reply does not carry with its zero, which costs less than clearing the
 * whole record first.  The usage copy keeps its own lists from record to
 * record. */
template <bool Columns> bool fillEnt(struct jobInfoHeadExt *he) {
    struct jobInfoReply &r = cur->reply;
    struct submitReq &b = cur->bill;
    struct jobInfoEnt *e = &cur->ent;
    const int version = cur->hdr.version;
    auto atLeast = [version](int v) { return version >= v; };
    const bool columns = Columns; /* each road has a fill of its own */
    e->spareInt1 = e->spareInt2 = 0;
    e->spareText1 = nullptr;
    e->auxNames = nullptr;
    e->numAuxNames = 0;

    if (!fillJobPart<Columns>(e, r, b)) return false;
    fillRunUsage(e, r);
    if (!fillGroupPart<Columns>(e, r, version)) return false;
    fillApsPart<Columns>(e, r, version);
    fillLaterPart<Columns>(e, r, b, version);
    if (r.jType == JOBINFO_KIND_JGRP) keepGroupSubmit(e);
    e->ext = r.ext;
    bool gpu = atLeast(35) || (cur->hdr.version == 34 && (cur->hdr.reserved0 & 0x4));
    if (!gpu && !columns) e->ext.gpuAlloc = nullptr;
    /* Tasks that hold one GPU must count as its holders before the record
     * is handed out, so that releasing it frees each GPU once. */
    if (gpu && !columns && e->ext.gpuAlloc != nullptr) mergeGpuData4Job(e->ext.gpuAlloc);

    condenseHostList_(he, e->exHosts, e->numExHosts);
    if (columns) return true;
    condenseHostList_(he, e->auxHosts1, e->numAuxHosts1);
    condenseHostList_(he, e->allocHosts, e->numAllocHosts);
    return true;
}

/* The bytes of one record packet: lent by the channel when it had read
 * them whole, else the holder's own.  The decode copies whatever it keeps,
 * so the bytes are needed only until it ends. */
struct RecordPacket {
    char *data = nullptr;
    int lent = 0;
    RecordPacket() = default;
    RecordPacket(const RecordPacket &) = delete;
    RecordPacket &operator=(const RecordPacket &) = delete;
    ~RecordPacket() {
        if (!lent) free(data);
    }
};

/* Reads the next record packet of the open query into packet and readies
 * the current reader for it, its previous record released.  false, with
 * the query's channel closed, when there is none. */
bool nextRecordPacket(RecordPacket *packet, int *flag) {
    char *raw = nullptr;
    int lent = 0;
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    *flag = readNextPacketLent(&raw, &lent, _tvq_recvtimeout, &hdr, jobQueryChan_);
    if (*flag < 0) {
        if (tvqerrno == TVQE_EOF) jobQueryChan_ = -1; /* the read closed it */
        if (jobQueryLastFlag_ == 0)
            tvqerrno = TVQE_EOF;
        else if (tvqerrno == TVQE_EOF)
            tvqerrno = TVQE_PROTOCOL; /* an end packet while records were still announced */
        closeJobQueryChan_();
        return false;
    }
    packet->data = raw;
    packet->lent = lent;
    jobQueryLastFlag_ = *flag;
    if (!prepare()) {
        closeJobQueryChan_();
        return false;
    }
    releaseReply();
    cur->hdr = hdr;
    return true;
}

} // namespace

void resetJobReadState_(void) {
    ReadState *was = cur;
    for (ReadState *st : {&classicState, &columnState}) {
        cur = st;
        if (cur->prepared) releaseReply();
    }
    cur = was;
}

namespace {

struct jobInfoEnt *readClassicRecord(int *more, struct jobInfoHeadExt *head) {
    static const char fn[] = "tvq_readjobinfo_cond";
    cur = &classicState;
    RecordPacket packet;
    int flag;
    if (!nextRecordPacket(&packet, &flag)) return nullptr;
    XDR x;
    tq_xdrMemCreate(&x, packet.data, cur->hdr.length, XDR_DECODE);
    bool ok = xdr_jobInfoReply(&x, &cur->reply, &cur->hdr);
    xdr_destroy(&x);
    if (!ok) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_jobInfoReply");
        tvqerrno = TVQE_XDR;
        closeJobQueryChan_();
        return nullptr;
    }
    if (!fillEnt<false>(head)) {
        if (tvqerrno == 0) tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    if (more != nullptr) *more = flag;
    return &cur->ent;
}

} // namespace

/* As for the column road: a record that cannot be held ends the listing. */
struct jobInfoEnt *tvq_readjobinfo_cond(int *more, struct jobInfoHeadExt *head) {
    return tq_onNoMemory([&] { return readClassicRecord(more, head); },
                         [&]() -> struct jobInfoEnt * {
                             closeJobQueryChan_();
                             tvqerrno = TVQE_NO_MEM;
                             return nullptr;
                         });
}

struct jobInfoEnt *tvq_readjobinfo(int *more) {
    return tvq_readjobinfo_cond(more, nullptr);
}

namespace {

struct jobInfoEnt *fetchColumnRecord(int *more, int numCols, int64_t *cols, int,
                                     struct jobInfoHeadExt *head) {
    static const char fn[] = "tvq_fetchjobinfo_ext";
    cur = &columnState;
    cur->columns = true;
    if (more != nullptr) *more = 0;
    if (numCols < 0 || (numCols > 0 && cols == nullptr)) {
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    RecordPacket packet;
    int flag;
    if (!nextRecordPacket(&packet, &flag)) return nullptr;
    /* A listing asks every record with the same columns: most records go
     * over the previous one, without the clear of two records of some
     * kilobytes each. */
    bool sameCols =
        cur->keptCols.size() == (size_t)numCols && std::equal(cols, cols + numCols, cur->keptCols.begin());
    if (sameCols) {
        cur->cols.swap(cur->keptCols);
    } else {
        cur->cols.assign(cols, cols + numCols);
        cur->refills = jobInfoReplyColsRefill(numCols, cur->cols.data()) != 0;
        /* The list is written only here, each time followed by its
         * look-up, and a record of the same list takes the very buffer the
         * previous one released: the buffer holds the looked-up list for
         * as long as the stamp lasts. */
        if (numCols > 0) jobInfoReplyColsVouch(numCols, cur->cols.data(), jobInfoReplyColsStamp());
    }
    bool over = sameCols && cur->refills && cur->whole && columnArena() != nullptr &&
                cur->hdr.version == cur->keptVersion;
    if (!over) clearColumnRecord();
    cur->whole = false;
    cur->released = false;
    struct jobInfoReplyCols list = {numCols, cur->cols.data()};
    struct jobInfoQueryReply q = {&list, &cur->reply};
    XDR x;
    tq_xdrMemCreate(&x, packet.data, cur->hdr.length, XDR_DECODE);
    jobInfoReplySetArena(columnArena());
    bool ok = xdr_jobInfoQueryReply(&x, &q, &cur->hdr);
    jobInfoReplySetArena(nullptr);
    xdr_destroy(&x);
    if (!ok) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_jobInfoQueryReply");
        tvqerrno = TVQE_XDR;
        closeJobQueryChan_();
        return nullptr;
    }
    cur->whole = true;
    if (!fillEnt<true>(head)) {
        if (tvqerrno == 0) tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    if (more != nullptr) *more = flag;
    return &cur->ent;
}

} // namespace

/* A record that cannot be held for want of memory ends the listing: the
 * rest of the stream can no longer be read in step. */
struct jobInfoEnt *tvq_fetchjobinfo_ext(int *more, int numCols, int64_t *cols, int,
                                        struct jobInfoHeadExt *head) {
    return tq_onNoMemory([&] { return fetchColumnRecord(more, numCols, cols, 0, head); },
                         [&]() -> struct jobInfoEnt * {
                             clearColumnRecord();
                             cur->whole = false;
                             closeJobQueryChan_();
                             tvqerrno = TVQE_NO_MEM;
                             return nullptr;
                         });
}

struct jobInfoEnt *tvq_fetchjobinfo(int *more, int numCols, int64_t *cols, int unused) {
    return tvq_fetchjobinfo_ext(more, numCols, cols, unused, nullptr);
}
