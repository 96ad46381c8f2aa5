/* The reader of tvq.queues: set-up, the section loop, the keyword table,
 * the queue-name checks, adding the finished records and the result. */
#include "batch/tvq.conf/tvq.readqueue.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confthresh.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qkpreempt.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.proto/tvq.error.h"

const char *const queueKeywordNames[QK_COUNT] = {
    "QUEUE_NAME",
    "PRIORITY",
    "NICE",
    "UJOB_LIMIT",
    "PJOB_LIMIT",
    "RUN_WINDOW",
    "CPULIMIT",
    "FILELIMIT",
    "DATALIMIT",
    "STACKLIMIT",
    "CORELIMIT",
    "MEMLIMIT",
    "RUNLIMIT",
    "USERS",
    "HOSTS",
    "EXCLUSIVE",
    "DESCRIPTION",
    "MIG",
    "QJOB_LIMIT",
    "POLICIES",
    "NQS_QUEUES",
    "DISPATCH_WINDOW",
    "USER_SHARES",
    "DEFAULT_HOST_SPEC",
    "SNDJOBS_TO",
    "RCVJOBS_FROM",
    "PROCLIMIT",
    "ADMINISTRATORS",
    "PRE_EXEC",
    "POST_EXEC",
    "REQUEUE_EXIT_VALUES",
    "HJOB_LIMIT",
    "RES_REQ",
    "SLOT_RESERVE",
    "RESUME_COND",
    "STOP_COND",
    "JOB_STARTER",
    "SWAPLIMIT",
    "PROCESSLIMIT",
    "JOB_CONTROLS",
    "TERMINATE_WHEN",
    "PREEMPTION",
    "NEW_JOB_SCHED_DELAY",
    "MAX_RSCHED_TIME",
    "INTERACTIVE",
    "JOB_ACCEPT_INTERVAL",
    "BACKFILL",
    "IGNORE_DEADLINE",
    "CHKPNT",
    "RERUNNABLE",
    "EXCL_RMTJOB",
    "ENQUE_INTERACTIVE_AHEAD",
    "NOQ_FAST_SCHEDULE",
    "IMPT_JOBBKLG",
    "CHUNK_JOB_SIZE",
    "RESOURCE_RESERVE",
    "DEFAULT_EXTSCHED",
    "MANDATORY_EXTSCHED",
    "THREADLIMIT",
    "QG_RES_REQ",
    "JOB_WARNING_ACTION",
    "JOB_ACTION_WARNING_TIME",
    "FAIRSHARE_QUEUES",
    "DISPATCH_ORDER",
    "SLOT_SHARE",
    "SLOT_POOL",
    "JOB_OVERRUN",
    "JOB_UNDERRUN",
    "JOB_IDLE",
    "FAIRSHARE",
    "CPU_REQ",
    "LEND_HOSTS",
    "BORROW_HOSTS",
    "MAX_CPU_LEND",
    "HOST_REALLOCATION_WAIT_TIME",
    "JOB_SCHEDULING_INTERVAL",
    "HRM_TASK_STOP_GRACE_PERIOD",
    "MIN_TROV",
    "MAX_TROV",
    "SJOB_LIMIT",
    "PARTITION_TYPE",
    "INTERRUPTIBLE_BACKFILL",
    "SERVICE_INSTANCE_PREEMPTION",
    "APS_PRIORITY",
    "QUEUE_GROUP",
    "MAX_JOB_PREEMPT",
    "MAX_PREEXEC_RETRY",
    "MAX_JOB_REQUEUE",
    "SLOT_RESERVE_JLU_QLIMIT",
    "THRESHOLD_JOBS_DISPATCHED_PER_SESSION",
    "USE_PAM_CREDS",
    "REMOTE_MAX_PREEXEC_RETRY",
    "LOCAL_MAX_PREEXEC_RETRY",
    "RESRSV_LIMIT",
    "RUN_TIME_FACTOR",
    "CPU_TIME_FACTOR",
    "RUN_JOB_FACTOR",
    "COMMITTED_RUN_TIME_FACTOR",
    "FAIRSHARE_ADJUSTMENT_FACTOR",
    "HIST_HOURS",
    "ENABLE_HIST_RUN_TIME",
    "RUN_TIME_DECAY",
    "MAX_SLOTS_IN_POOL",
    "USE_PRIORITY_IN_POOL",
    "NO_PREEMPT_INTERVAL",
    "MAX_TOTAL_TIME_PREEMPT",
    "SLA_GUARANTEES_IGNORE",
    "MOCK_PARAM_A",
    "MOCK_PARAM_B",
    "MOCK_PARAM_C",
    "PREEMPT_DELAY",
    "DISPATCH_BY_QUEUE",
    "ABS_CLUSTER_PREFERENCE",
    "FWD_PEND_JOB_FACTOR",
    "IMPT_TASKBKLG",
    "JOB_ORDER_BY_MEM",
    "ZQ_IGNORE_MACHINE_TTL",
    "SUCCESS_EXIT_VALUES",
    "MAX_PROTOCOL_INSTANCES",
    "NETWORK_REQ",
    "CPU_FREQUENCY",
    "HOSTLIMIT_PER_JOB",
    "JOB_SIZE_LIST",
    "HOST_PRE_EXEC",
    "HOST_POST_EXEC",
    "IMPT_SLOTBKLG",
    "TASKLIMIT",
    "LOCAL_MAX_PREEXEC_RETRY_ACTION",
    "ZQ_HOST_DEFRAG_TIMEOUT",
    "ZQ_HOST_DEFRAG_MIN_MEMSIZE",
    "ZQ_HOST_DEFRAG_MIN_PENDING_TIME",
    "ZQ_HOST_DEFRAG_ORDER_BY",
    "DATA_TRANSFER",
    "CHUNK_MAX_WAIT_TIME",
    "RELAX_JOB_DISPATCH_ORDER",
    "PEND_TIME_LIMIT",
    "ELIGIBLE_PEND_TIME_LIMIT",
    "RC_HOSTS",
    "RC_ACCOUNT",
    "RC_DEMAND_POLICY",
    "GPU_REQ",
    "FWD_JOB_FACTOR",
    "VAK_REQ",
    "EXTENDABLE_RUNLIMIT",
    "FWD_USERS",
    "PLAN",
    "ESTIMATED_RUNTIME",
    "GPU_RUN_TIME_FACTOR",
    "ENABLE_GPU_HIST_RUN_TIME",
    "CONTAINER",
    "EXEC_DRIVER",
    "DOCKER_IMAGE_AFFINITY",
    "NOQ_FORWARD_DELAY",
};

struct queueConf *qConf = nullptr;
int maxNqsQueues = 0;
int numNqsQueues = 0;

namespace {

const char kRead[] = "tvq_readqueue";
const char kQueues[] = "do_Queues";
const int INF = 2147483647;
const float INFF = 2147483648.0f;
const int64_t INF64 = INT64_MAX;

/* Every keyword group's steps; a new group adds its table here. */
const struct queueKeySteps *const stepTables[] = {
    &queueStepsLimits,    &queueStepsRunTime, &queueStepsSwitch,
    &queueStepsExec,      &queueStepsControl, &queueStepsPeriph,
    &queueStepsPreempt,   // preemption
    &queueStepsForward,   // forwarding
    &queueStepsDispatch,  // dispatch and job sizes
    &queueStepsFairShare, // policies, shares, queue groups, slot pools
    &queueStepsAps,       // absolute priority scheduling
    &queueStepsFactors,   // fair-share weights and switches
};

/* The reader's copy of the cluster information: the resource table with
 * the load indices first. */
struct InfoCopy {
    tqInfo info{};
    std::vector<resItem> res;
    explicit InfoCopy(const tqInfo *src) : info(*src) {
        const int n = src->resTable ? src->nRes : 0;
        for (int pass = 0; pass < 2; pass++)
            for (int i = 0; i < n; i++) {
                const resItem &r = src->resTable[i];
                bool index = r.valueType == TQ_NUMERIC && (r.flags & 0x2);
                if (index == (pass == 0)) res.push_back(r);
            }
        info.resTable = res.empty() ? nullptr : res.data();
        info.nRes = (int)res.size();
    }
};

/* The keyword table of the sections, made once for the file; each
 * section's values are freed when the section is done with them. */
struct KeyTable {
    std::vector<std::string> names;
    std::vector<keymap> rows;
    explicit KeyTable(const tqInfo *info) {
        names.reserve((size_t)info->numIndx + QK_COUNT);
        for (int i = 0; i < info->numIndx; i++)
            names.emplace_back(loadIndexName(info, i));
        for (const char *k : queueKeywordNames)
            names.emplace_back(k);
        rows.reserve(names.size() + 1);
        for (std::string &s : names)
            rows.push_back({s.data(), nullptr, 0});
        rows.push_back({nullptr, nullptr, 0});
    }
    ~KeyTable() { freekeyval(rows.data()); }
};

/* One section's use of the table: it leaves the table as it found it. */
struct SectionKeys {
    KeyTable &table;
    ~SectionKeys() {
        freekeyval(table.rows.data());
        for (keymap &k : table.rows)
            k.position = 0;
    }
};

std::vector<queueKeyStep> orderedSteps() {
    std::vector<queueKeyStep> all;
    for (const queueKeySteps *t : stepTables)
        all.insert(all.end(), t->steps, t->steps + t->count);
    std::stable_sort(all.begin(), all.end(),
                     [](const queueKeyStep &a, const queueKeyStep &b) { return a.rank < b.rank; });
    return all;
}

bool noMem(const char *func, const char *call, size_t size) {
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", func, call, (int)size);
    tvqerrno = TVQE_NO_MEM;
    return false;
}

/* Appends a flat copy of the section's record to the working table. */
bool addQueue(queueInfoEnt *qp) {
    if (numofqueues >= queuesize) {
        int size = queuesize == 0 ? 5 : queuesize * 2;
        auto *grown = static_cast<queueInfoEnt **>(realloc(queues, (size_t)size * sizeof *queues));
        if (!grown) {
            freeQueueInfo(qp);
            return noMem("addQueue", "myrealloc", (size_t)size);
        }
        queues = grown;
        queuesize = size;
    }
    auto *rec = static_cast<queueInfoEnt *>(malloc(sizeof(queueInfoEnt)));
    if (!rec) {
        freeQueueInfo(qp);
        return noMem("addQueue", "malloc", sizeof(queueInfoEnt));
    }
    *rec = *qp;
    queues[numofqueues++] = rec;
    tvqconf::queueIndex.added(rec->queueName ? rec->queueName : "", numofqueues - 1, queues, numofqueues);
    return true;
}

/* A hosts result made from the cluster file when no hosts file was read. */
bool setDefaultHost(const tqInfo *info, const clusterConf *cc) {
    hConf = static_cast<hostConf *>(calloc(1, sizeof(hostConf)));
    if (!hConf) return noMem("handleHostMem", "malloc", 48);
    freeWorkHost(0);
    tvqconf::IndexedRead indexed{tvqconf::hostIndex};
    tvqconf::hostIndex.start(hosts, numofhosts, [](const hostInfoEnt *h, std::string *k) {
        return tvqconf::hostKey(h->hostName, k);
    });
    for (int i = 0; cc && i < cc->numHosts; i++) {
        hostInfoEnt h;
        initHostInfo(&h);
        h.hostName = cc->hosts[i].hostName;
        for (int m = 0; m < info->nModels; m++)
            if (cc->hosts[i].hostModel && !strcmp(info->hostModels[m], cc->hosts[i].hostModel))
                h.cpuFactor = info->cpuFactor[m];
        if (!addHost(&h, nullptr, 0)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "setDefaultHost", "addHost");
            return false;
        }
    }
    return tvqconf::flatCopy(hosts, numofhosts, &hConf->hostRecList, &hConf->nHosts) ||
           noMem("handleHostMem", "malloc", (size_t)numofhosts * sizeof(hostInfoEnt));
}

/* The queue name checks; false ignores the section. */
bool takeName(queueSection &s) {
    const char *name = qkText(&s, QK_QUEUE_NAME);
    const char *file = s.fname;
    const int line = *s.lineNum;
    auto refuse = [&](const char *fmt) {
        std::string f = std::string("%s: File %s in section Queue ending at line %d: ") + fmt;
        tq_syslog(LOG_ERR, f.c_str(), kQueues, file, line, name);
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    };
    if (!name) return refuse("Queue name is not given; ignoring section");
    if (!strcmp(name, "default"))
        return refuse("Queue name <%s> is a reserved word; ignoring the queue section");
    if (strlen(name) > QUEUE_MAX_NAME) return refuse("Queue name <%s> too long; ignoring section");
    if (strchr(name, ' ')) return refuse("Queue name <%s> cannot include blank spaces; ignoring section");
    if (tvq_getQueueData(name)) return refuse("Duplicate queue name <%s>; ignoring section");
    return qkCopy(&s, &s.qp->queueName, name);
}

enum class Section { Added, Ignored, Failed };

Section doQueues(tqConf *conf, const char *fname, int *lineNum, tqInfo *info, int options,
                 const std::vector<queueKeyStep> &steps, KeyTable &keys) {
    SectionKeys inUse{keys};
    queueInfoEnt q;
    initQueueInfo(&q);
    /* A queue forwards by the cluster's factor unless it sets its own (0 or
     * below while the parameters file sets none). */
    q.fwdJobFactor = ParamfwdJobFactor;
    queueSection s{&q, keys.rows.data(), info->numIndx, info, fname, lineNum, options};

    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (!line) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", kQueues, fname, *lineNum);
        tvqerrno = TVQE_CONF_WARNING;
        return Section::Ignored;
    }
    if (isSectionEnd(line, fname, lineNum, "Queue")) {
        tq_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", kQueues, fname, *lineNum, "queue");
        tvqerrno = TVQE_CONF_WARNING;
        return Section::Ignored;
    }
    if (!strchr(line, '=')) {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: Vertical Queue section not implented yet; use horizontal format; "
                  "ignoring section",
                  kQueues, fname, *lineNum);
        tvqerrno = TVQE_CONF_WARNING;
        doSkipSection_conf(conf, lineNum, fname, "Queue");
        return Section::Ignored;
    }
    if (readHvalues_conf(keys.rows.data(), line, conf, lineNum, 0, "Queue") < 0) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d: Incorrect section; ignoring this Queue section", kQueues,
                  fname, *lineNum);
        tvqerrno = TVQE_CONF_WARNING;
        return Section::Ignored;
    }
    /* From here the queue holds storage, which goes also when a step runs
     * out of it. */
    struct Held {
        queueInfoEnt *q;
        void release() {
            if (q) freeQueueInfo(q);
            q = nullptr;
        }
        ~Held() { release(); }
    } held{&q};
    if (!takeName(s)) {
        bool failed = tvqerrno == TVQE_NO_MEM;
        held.release();
        return failed ? Section::Failed : Section::Ignored;
    }
    for (const queueKeyStep &step : steps) {
        int r = step.run(&s);
        if (r == QSTEP_KEEP) continue;
        held.release();
        if (r == QSTEP_FAIL) {
            tvqerrno = TVQE_NO_MEM;
            return Section::Failed;
        }
        tvqerrno = TVQE_CONF_WARNING;
        return Section::Ignored;
    }
    held.q = nullptr;
    return addQueue(&q) ? Section::Added : Section::Failed;
}

struct queueConf *fail() {
    tvqerrno = TVQE_CONF_FATAL;
    freeWorkQueue(1);
    if (qConf) freeQConf(qConf, 0);
    return nullptr;
}

struct queueConf *readQueues(tqConf *conf, tqInfo *info, int options, sharedConf *sc, clusterConf *cc) {
    tvqerrno = 0;
    auto nullArg = [](const char *what) -> struct queueConf * {
        tq_syslog(LOG_ERR, "%s: %s is Null", kRead, what);
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    };
    if (!info) return nullArg("tqinfo");
    if (options && !sc) return nullArg("sharedConf");
    if (options && !uConf) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kRead, "uConf");
        if (setDefaultUser() < 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", kRead, "setDefaultUser");
            tvqerrno = TVQE_CONF_FATAL;
            return nullptr;
        }
    }
    if (options && !hConf) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kRead, "hConf");
        if (!setDefaultHost(info, cc)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", kRead, "setDefaultHost");
            tvqerrno = TVQE_CONF_FATAL;
            return nullptr;
        }
    }
    /* Queue host lists are checked against the batch hosts. */
    tvqconf::IndexedRead hostsIndexed{tvqconf::hostIndex};
    tvqconf::hostIndex.start(hosts, numofhosts, [](const hostInfoEnt *h, std::string *k) {
        return tvqconf::hostKey(h->hostName, k);
    });
    InfoCopy copy(info);
    if (sc) sConf = *sc;
    if (cc) cConf = *cc;
    if (!conf) return nullArg("conf");
    if (!conf->confhandle) return nullArg("confhandle");

    if (qConf) {
        freeQConf(qConf, 1);
    } else {
        qConf = static_cast<queueConf *>(calloc(1, sizeof(queueConf)));
        if (!qConf) {
            noMem(kRead, "malloc", sizeof(queueConf));
            tvqerrno = TVQE_CONF_FATAL;
            return nullptr;
        }
    }
    freeWorkQueue(0);
    tvqconf::IndexedRead indexed{tvqconf::queueIndex};
    tvqconf::queueIndex.start(queues, numofqueues, [](const queueInfoEnt *q, std::string *k) {
        if (q->queueName) *k = q->queueName;
        return q->queueName != nullptr;
    });
    queuesize = 0;
    maxFactor = 0.0f;
    maxHName = nullptr;
    conf->confhandle->curNode = conf->confhandle->rootNode;
    conf->confhandle->lineCount = 0;

    const std::vector<queueKeyStep> steps = orderedSteps();
    KeyTable keys(&copy.info);
    int lineNum = 0;
    bool anyQueue = false;
    std::string name;
    const char *file = nullptr;
    while (tvqconf::nextSectionName(conf, &lineNum, kRead, &name, &file)) {
        if (strcasecmp(name.c_str(), "Queue") != 0) {
            tq_syslog(LOG_ERR, "%s: File %s at line %d: Invalid section name <%s>; ignoring section", kRead,
                      file, lineNum, name.c_str());
            tvqerrno = TVQE_CONF_WARNING;
            doSkipSection_conf(conf, &lineNum, file, name.c_str());
            continue;
        }
        Section r = doQueues(conf, file, &lineNum, &copy.info, options, steps, keys);
        if (r == Section::Failed) return fail();
        anyQueue = anyQueue || r == Section::Added;
    }
    if (tvqerrno == TVQE_NO_MEM) return fail();
    if (!anyQueue) {
        tq_syslog(LOG_ERR, "%s: Queue section missing or invalid.", kRead);
        tvqerrno = TVQE_CONF_WARNING;
    }
    if (numofqueues == 0) return qConf;
    qConf->queues = static_cast<queueInfoEnt *>(calloc((size_t)numofqueues, sizeof(queueInfoEnt)));
    if (!qConf->queues) {
        noMem(kRead, "malloc", (size_t)numofqueues * sizeof(queueInfoEnt));
        return fail();
    }
    for (int i = 0; i < numofqueues; i++) {
        /* Every queue is known now, so the preemption lists can be checked. */
        checkPreemptQueues(queues[i]);
        qConf->queues[i] = *queues[i];
    }
    qConf->numQueues = numofqueues;
    return qConf;
}

} // namespace

float maxFactor = 0.0f;
char *maxHName = nullptr;

struct queueConf *tvq_readqueue(struct tqConf *conf, struct tqInfo *info, int options,
                                struct sharedConf *sharedConf, struct clusterConf *clusterConf) {
    return tvqconf::noThrow<struct queueConf *>(
        nullptr, [&]() -> struct queueConf * {
            return readQueues(conf, info, options, sharedConf, clusterConf);
        });
}

void initQueueInfo(struct queueInfoEnt *qp) {
    if (!qp) return;
    memset(qp, 0, sizeof *qp);
    qp->priority = INF;
    qp->nice = 32767;
    qp->ujobLimit = INF;
    qp->pjobLimit = INFF;
    for (int i = 0; i < QUEUE_NLIMITS; i++) {
        qp->limits[i] = qp->defLimits[i] = INF;
        qp->limits64[i] = qp->defLimits64[i] = INF64;
    }
    qp->qjobLimit = INF;
    qp->numJobs = qp->numPEND = qp->numRUN = qp->numSSUSP = qp->numUSUSP = INF;
    qp->mig = qp->newJobSchedDelay = qp->jobAcceptInterval = INF;
    qp->taskLimit = qp->minTaskLimit = qp->defTaskLimit = INF;
    qp->hjobLimit = qp->slotReserve = qp->reserveTime = INF;
    qp->chkpntPeriod = -1;
    qp->imptJobBklg = -1;
    qp->jobUnderrun = qp->jobOverrun = INF;
    qp->jobIdle = INFF;
    qp->jobWarningTimePeriod = -1;
    qp->sjobLimit = INF;
    qp->maxCpuLend = INF;
    qp->hostReallocationWaitTime = 60;
    qp->jobSchedulingInterval = INF;
    qp->hrmTaskStopGracePeriod = 250;
    qp->maxJobPreempt = qp->maxPreexecRetry = qp->localMaxPreexecRetry = qp->maxRequeues = INF;
    qp->usePamCreds = -1;
    qp->runTimeFactor = qp->cpuTimeFactor = qp->runJobFactor = qp->histHours = -1.0f;
    qp->committedRunTimeFactor = qp->fairshareAdjustmentFactor = -1.0f;
    qp->enableHistRunTime = qp->runTimeDecay = -1;
    qp->fwdPendJobFactor = qp->fwdJobFactor = -1.0f;
    qp->maxSlotsInPool = INF;
    qp->usePriorityInPool = qp->noPreemptInterval = qp->maxTotalTimePreempt = -1;
    qp->preemptDelay = qp->absClusterPreference = qp->maxRschedTime2 = qp->imptTaskBklg = -1;
    qp->maxProtocolInstances = -1;
    qp->hostLimitPerJob = INF;
    qp->localMaxPreexecRetryAction = -1;
    qp->zqHostDefragTimeout = qp->zqHostDefragMinPendingTime = qp->zqHostDefragOrderBy = -2;
    qp->zqHostDefragMinMemsize = -2;
    qp->estimatedRuntime = -1;
}

void freeQueueInfo(struct queueInfoEnt *qp) {
    if (!qp) return;
    for (char *queueInfoEnt::*t : queueInfoTexts)
        free(qp->*t);
    free(qp->loadSched);
    free(qp->loadStop);
    for (int i = 0; qp->apsFactors && i < qp->numApsFactors; i++)
        free(qp->apsFactors[i].name);
    free(qp->apsFactors);
    for (int i = 0; qp->queueKvps.kvs && i < qp->queueKvps.numkvs; i++) {
        free(qp->queueKvps.kvs[i].key);
        free(qp->queueKvps.kvs[i].val);
    }
    free(qp->queueKvps.kvs);
    free(qp->jobSizeList);
}

void freeQConf(struct queueConf *conf, int deep) {
    if (!conf) return;
    for (int i = 0; deep == 1 && conf->queues && i < conf->numQueues; i++)
        freeQueueInfo(&conf->queues[i]);
    free(conf->queues);
    conf->queues = nullptr;
    conf->numQueues = 0;
}

void freeWorkQueue(int deep) {
    tvqconf::queueIndex.stop();
    for (int i = 0; queues && i < numofqueues; i++) {
        if (deep == 1) freeQueueInfo(queues[i]);
        free(queues[i]);
    }
    free(queues);
    queues = nullptr;
    numofqueues = 0;
}

/* ---- Helpers of the keyword steps ---- */

struct keymap *qkRow(const struct queueSection *sec, int kw) {
    return &sec->keys[sec->numIndx + kw];
}

const char *qkValue(const struct queueSection *sec, int kw) {
    return qkRow(sec, kw)->val;
}

const char *qkText(const struct queueSection *sec, int kw) {
    const char *v = qkValue(sec, kw);
    return v && *v ? v : nullptr;
}

bool qkSetValue(struct queueSection *sec, int kw, const char *text) {
    char *copy = text ? strdup(text) : nullptr;
    if (text && !copy) return false;
    keymap *row = qkRow(sec, kw);
    free(row->val);
    row->val = copy;
    return true;
}

int qkIsNqs(const struct queueSection *sec) {
    return (sec->qp->qAttrib & QUEUE_ATTR_NQS) ? 1 : 0;
}

int qkNqsRefuses(const struct queueSection *sec, int kw) {
    if (!qkIsNqs(sec)) return 0;
    qkWarn(sec, "%s cannot be specified for an NQS queue; ignored", queueKeywordNames[kw]);
    return 1;
}

namespace {
void vlog(const queueSection *sec, int level, const char *prefix, const char *fmt, va_list ap) {
    char text[8192];
    vsnprintf(text, sizeof text, fmt, ap);
    tq_syslog(level, prefix, kQueues, sec->fname, *sec->lineNum, text);
}
void vwarn(const queueSection *sec, const char *prefix, const char *fmt, va_list ap) {
    vlog(sec, LOG_ERR, prefix, fmt, ap);
    tvqerrno = TVQE_CONF_WARNING;
}
} // namespace

void qkLog(const struct queueSection *sec, int level, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(sec, level, "%s: File %s in section Queue ending at line %d: %s", fmt, ap);
    va_end(ap);
}

void qkWarn(const struct queueSection *sec, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vwarn(sec, "%s: File %s in section Queue ending at line %d: %s", fmt, ap);
    va_end(ap);
}

void qkWarnAt(const struct queueSection *sec, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vwarn(sec, "%s: File %s in section Queue at line %d: %s", fmt, ap);
    va_end(ap);
}

bool qkCopy(const struct queueSection *sec, char **field, const char *text) {
    (void)sec;
    char *copy = strdup(text ? text : "");
    if (!copy) return noMem(kQueues, "malloc", strlen(text ? text : "") + 1);
    free(*field);
    *field = copy;
    return true;
}

bool qkAddPair(struct queueSection *sec, const char *key, const char *value) {
    queueKVP &list = sec->qp->queueKvps;
    char *k = strdup(key);
    char *v = strdup(value);
    auto *grown = k && v
                      ? static_cast<keyVal *>(realloc(list.kvs, (size_t)(list.numkvs + 1) * sizeof(keyVal)))
                      : nullptr;
    if (!grown) {
        free(k);
        free(v);
        return false;
    }
    list.kvs = grown;
    list.kvs[list.numkvs++] = keyVal{k, v};
    return true;
}
