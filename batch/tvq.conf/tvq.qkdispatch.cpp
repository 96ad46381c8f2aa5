/* Queue keywords that shape dispatching and job sizes: chunking, backfill,
 * dispatch order, the allowed job sizes and the pending-time limits. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qkswitch.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.textform.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

const int INF = 2147483647;
const int64_t INF64 = INT64_MAX;
const int kRunLimit = 9; /* limit index of RUNLIMIT */
const int kMaxPendMinutes = 35791394;

const int QUEUE_ATTR_DISPATCH_BY_QUEUE = 0x40000;
const int QUEUE_ATTR_INTERRUPTIBLE_BACKFILL = 0x10000000;
const int QUEUE_ATTR2_SLA_GUARANTEES_IGNORE = 0x1;
const int QUEUE_ATTR2_JOB_ORDER_BY_MEM = 0x2;
const int QUEUE_ATTR2_RELAX_ON = 0x20;
const int QUEUE_ATTR2_RELAX_OFF = 0x40;

/* A warning of the section at warning level. */
void notice(const queueSection *s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void notice(const queueSection *s, const char *fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    tq_syslog(LOG_WARNING, "%s: File %s in section Queue ending at line %d: %s", "do_Queues", s->fname,
              *s->lineNum, text);
    tvqerrno = TVQE_CONF_WARNING;
}

/* The value up to its first '#'. */
std::string uncommented(const char *v) {
    const char *hash = strchr(v, '#');
    return hash ? std::string(v, hash) : std::string(v);
}

int stepChunkJobSize(queueSection *s) {
    const char *v = qkText(s, QK_CHUNK_JOB_SIZE);
    if (!v) return QSTEP_KEEP;
    int n = my_atoi(v, INF, 1);
    s->qp->chunkJobSize = n == TQ_ATOI_FAIL ? -1 : n;
    if (n == TQ_ATOI_FAIL) qkWarn(s, "CHUNK_JOB_SIZE value <%s> should be greater than 1; ignored", v);
    return QSTEP_KEEP;
}

int stepChunkMaxWaitTime(queueSection *s) {
    const char *v = qkText(s, QK_CHUNK_MAX_WAIT_TIME);
    if (!v) return QSTEP_KEEP;
    int n = my_atoi(v, INF, 0);
    s->qp->chunkMaxWaitTime = n == TQ_ATOI_FAIL ? -1 : n;
    if (n == TQ_ATOI_FAIL) {
        tq_syslog(
            LOG_WARNING,
            "%s: File %s in the Queue section ending at line %d: CHUNK_MAX_WAIT_TIME value <%s> must be a "
            "positive integer between 1 and %d. Ignoring.",
            "do_Queues", s->fname, *s->lineNum, v, INF - 1);
        tvqerrno = TVQE_CONF_WARNING;
    }
    return QSTEP_KEEP;
}

int stepSjobLimit(queueSection *s) {
    const char *v = qkText(s, QK_SJOB_LIMIT);
    if (!v) return QSTEP_KEEP;
    s->qp->sjobLimit = my_atoi(v, INF, -1);
    if (s->qp->sjobLimit == TQ_ATOI_FAIL)
        qkWarn(s, "SJOB_LIMIT value <%s> is not an integer between 0 and %d; ignored", v, INF - 1);
    return QSTEP_KEEP;
}

int stepInterruptibleBackfill(queueSection *s) {
    const char *v = qkText(s, QK_INTERRUPTIBLE_BACKFILL);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    q->interruptibleBackfill = my_atoi(v, INF, 0);
    if (q->interruptibleBackfill == TQ_ATOI_FAIL) {
        qkWarn(s, "INTERRUPTIBLE_BACKFILL value <%s> is not an integer between 1 and %d; ignored", v,
               INF - 1);
        return QSTEP_KEEP;
    }
    /* Interrupting a backfilled job needs both a run limit to plan with
     * and backfill itself. */
    if (q->limits64[kRunLimit] != INF64 && (q->qAttrib & QUEUE_ATTR_BACKFILL))
        q->qAttrib |= QUEUE_ATTR_INTERRUPTIBLE_BACKFILL;
    else
        qkWarn(s,
               "INTERRUPTIBLE_BACKFILL policy requires both BACKFILL and RUNLIMIT parameters to be defined; "
               "ignored");
    return QSTEP_KEEP;
}

int stepSlaGuaranteesIgnore(queueSection *s) {
    addBinaryAttributes2(s->fname, s->lineNum, s->qp, qkRow(s, QK_SLA_GUARANTEES_IGNORE),
                         QUEUE_ATTR2_SLA_GUARANTEES_IGNORE, "SLA_GUARANTEES_IGNORE");
    return QSTEP_KEEP;
}

int stepDispatchByQueue(queueSection *s) {
    addBinaryAttributes(s->fname, s->lineNum, s->qp, qkRow(s, QK_DISPATCH_BY_QUEUE),
                        QUEUE_ATTR_DISPATCH_BY_QUEUE, "DISPATCH_BY_QUEUE");
    return QSTEP_KEEP;
}

int stepJobOrderByMem(queueSection *s) {
    const char *v = qkText(s, QK_JOB_ORDER_BY_MEM);
    if (!v) return QSTEP_KEEP;
    if (!strcasecmp(v, "y"))
        s->qp->qAttribExt |= QUEUE_ATTR2_JOB_ORDER_BY_MEM;
    else if (strcasecmp(v, "n") != 0)
        qkWarn(s, "JOB_ORDER_BY_MEM value must be Y|N; setting to the default value");
    return QSTEP_KEEP;
}

int stepMaxProtocolInstances(queueSection *s) {
    const char *v = qkText(s, QK_MAX_PROTOCOL_INSTANCES);
    if (!v || qkRow(s, QK_MAX_PROTOCOL_INSTANCES)->position < 0) return QSTEP_KEEP;
    s->qp->maxProtocolInstances = my_atoi(v, INF, 0);
    if (s->qp->maxProtocolInstances == TQ_ATOI_FAIL)
        qkWarn(s, "MAX_PROTOCOL_INSTANCES value <%s> is not a positive integer between 1 and %d; ignored", v,
               INF - 1);
    return QSTEP_KEEP;
}

int stepHostLimitPerJob(queueSection *s) {
    const char *v = qkText(s, QK_HOSTLIMIT_PER_JOB);
    if (!v) return QSTEP_KEEP;
    std::vector<std::string> words = tvqconf::blankWords(uncommented(v));
    if (words.empty()) {
        /* Only a comment: nothing to report, but the value was not used. */
        tvqerrno = TVQE_CONF_WARNING;
        return QSTEP_KEEP;
    }
    int n = my_atoi(words[0].c_str(), INF, 0);
    if (n == TQ_ATOI_FAIL) {
        qkWarn(s, "HOSTLIMIT_PER_JOB value <%s> is out of range of [1-2147483646]; ignored",
               words[0].c_str());
        return QSTEP_KEEP;
    }
    if (words.size() > 1) {
        qkWarn(s, "HOSTLIMIT_PER_JOB has too many parameters; ignored. HOSTLIMIT_PER_JOB = maximum");
        return QSTEP_KEEP;
    }
    s->qp->hostLimitPerJob = n;
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG3, "%s: HOSTLIMIT_PER_JOB <%d> in queue <%s> is effective", s->fname, n,
                  s->qp->queueName);
    return QSTEP_KEEP;
}

int stepJobSizeList(queueSection *s) {
    const char *v = qkText(s, QK_JOB_SIZE_LIST);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    std::vector<int> sizes;
    std::vector<std::string> words = tvqconf::blankWords(uncommented(v));
    for (const std::string &w : words) {
        int n = my_atoi(w.c_str(), INF, 0);
        if (n == TQ_ATOI_FAIL) {
            qkWarn(s, "JOB_SIZE_LIST value <%s> is out of range of [1-2147483646]; ignored", w.c_str());
            return QSTEP_KEEP;
        }
        sizes.push_back(n);
    }
    /* No number means no list: the task limits cannot be taken from it. */
    if (sizes.empty()) {
        qkWarn(s, "JOB_SIZE_LIST value <%s> is out of range of [1-2147483646]; ignored", v);
        return QSTEP_KEEP;
    }
    const int def = sizes.front();
    std::sort(sizes.begin(), sizes.end());
    const int lo = sizes.front(), hi = sizes.back();
    const bool overrides = (q->defTaskLimit != INF && q->defTaskLimit != def) ||
                           (q->minTaskLimit != INF && q->minTaskLimit != lo) ||
                           (q->taskLimit != INF && q->taskLimit != hi);
    q->defTaskLimit = def;
    q->minTaskLimit = lo;
    q->taskLimit = hi;
    if (overrides)
        notice(s, "JOB_SIZE_LIST overrides TASKLIMIT to minimum=%d, default=%d, maximum=%d", lo, def, hi);
    int count = (int)sizes.size();
    if (removeDuplicateJobSize(sizes.data(), &count))
        notice(s, "JOB_SIZE_LIST contains duplicate values; ignoring duplicates");
    auto *list = static_cast<int *>(calloc((size_t)count, sizeof(int)));
    if (!list) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "do_Queues", "calloc", (int)(count * sizeof(int)));
        return QSTEP_FAIL;
    }
    std::copy(sizes.begin(), sizes.begin() + count, list);
    free(q->jobSizeList);
    q->jobSizeList = list;
    q->numJobSizes = count;
    return QSTEP_KEEP;
}

void relaxBits(queueInfoEnt *q, bool on) {
    q->qAttribExt = (q->qAttribExt & ~(QUEUE_ATTR2_RELAX_ON | QUEUE_ATTR2_RELAX_OFF)) |
                    (on ? QUEUE_ATTR2_RELAX_ON : QUEUE_ATTR2_RELAX_OFF);
}

int stepRelaxJobDispatchOrder(queueSection *s) {
    const char *v = qkText(s, QK_RELAX_JOB_DISPATCH_ORDER);
    const char *key = "RELAX_JOB_DISPATCH_ORDER";
    queueInfoEnt *q = s->qp;
    if (!v || getBatchEstimatorMode()) {
        relaxBits(q, false);
        return QSTEP_KEEP;
    }
    if (!strcasecmp(v, "N")) {
        relaxBits(q, false);
        return QSTEP_KEEP;
    }
    if (!strcasecmp(v, "Y")) {
        q->relaxAllocTimeMin = q->relaxAllocTimeMax = -1;
        relaxBits(q, true);
        return QSTEP_KEEP;
    }
    char duration[RELAX_DISPATCH_TEXT_LEN + 1] = "";
    char share[RELAX_DISPATCH_TEXT_LEN + 1] = "";
    if (checkRelaxJobDispatchOrderStr(v, duration, share) != 0 || (!*duration && !*share)) {
        q->qAttribExt &= ~(QUEUE_ATTR2_RELAX_ON | QUEUE_ATTR2_RELAX_OFF);
        qkWarn(s, "%s value <%s> is not valid; ignored", key, v);
        return QSTEP_KEEP;
    }
    if (*duration) {
        std::vector<std::string> w = tvqconf::blankWords(duration);
        int lo = -1, hi = -1;
        bool ok = !w.empty() && w.size() <= 2;
        if (ok) {
            lo = my_atoi(w[0].c_str(), INF, -1);
            ok = lo != TQ_ATOI_FAIL;
        }
        if (ok && w.size() == 2) {
            hi = my_atoi(w[1].c_str(), INF, 0);
            ok = hi != TQ_ATOI_FAIL;
        }
        if (!ok) {
            q->qAttribExt &= ~QUEUE_ATTR2_RELAX_ON;
            qkWarn(s,
                   "Value <%s> of %s does not consist of 1 or 2 positive integers between 0 and %d; ignored",
                   v, key, INF - 1);
        } else if (w.size() == 2 && lo > hi) {
            q->qAttribExt &= ~QUEUE_ATTR2_RELAX_ON;
            qkWarn(s, "Value <%s> of %s minimum is greater than maximum; ignored", v, key);
        } else {
            q->relaxAllocTimeMin = w.size() == 1 ? -1 : lo;
            q->relaxAllocTimeMax = w.size() == 1 ? lo : hi;
            relaxBits(q, true);
        }
    }
    if (*share) {
        bool valid = true;
        for (const std::string &w : tvqconf::blankWords(share))
            valid = valid && (!strcasecmp(w.c_str(), "user") || !strcasecmp(w.c_str(), "project") ||
                              !strcasecmp(w.c_str(), "group"));
        if (!valid) {
            qkWarn(s,
                   "SHARE[%s] of %s is not valid. Valid values are user, project, and group, with multiple "
                   "values "
                   "separated by a space; Ignoring...",
                   share, key);
        } else {
            if (!*duration) relaxBits(q, true);
            if (!qkAddPair(s, "RELAX_JOB_DISPATCH_ORDER_SHARE", share))
                tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "do_Queues", "malloc", (int)strlen(share) + 1);
        }
    }
    return QSTEP_KEEP;
}

/* "[hours:]minutes" into seconds; the field stays 0 when refused. */
void pendLimit(queueSection *s, const char *v, int *field, const char *fmt) {
    int minutes = parsePendTimeLimit(v);
    if (minutes < 1) {
        qkWarn(s, fmt, v, kMaxPendMinutes);
        return;
    }
    *field = minutes * 60;
}

int stepPendTimeLimit(queueSection *s) {
    const char *v = qkText(s, QK_PEND_TIME_LIMIT);
    if (v)
        pendLimit(s, v, &s->qp->pendTimeLimit,
                  "PEND_TIME_LIMIT <%s> is not a positive integer between 1 and %d; ignored.");
    return QSTEP_KEEP;
}

int stepEligiblePendTimeLimit(queueSection *s) {
    const char *v = qkText(s, QK_ELIGIBLE_PEND_TIME_LIMIT);
    if (!v) return QSTEP_KEEP;
    const paramConf *pc = paramHolder();
    if (!pc || !pc->param || !pc->param->trackEligiblePendinfo) {
        qkWarn(s,
               "ELIGIBLE_PEND_TIME_LIMIT<%s> cannot be set without enabling TRACK_ELIGIBLE_PENDINFO in "
               "tvq.params; ignored.",
               v);
        return QSTEP_KEEP;
    }
    pendLimit(s, v, &s->qp->eligiblePendTimeLimit,
              "ELIGIBLE_PEND_TIME_LIMIT <%s> is not a positive integer between 1 and %d; ignored.");
    return QSTEP_KEEP;
}

const queueKeyStep kSteps[] = {
    {1500, stepChunkJobSize},          {1505, stepChunkMaxWaitTime},      {1600, stepSjobLimit},
    {1700, stepInterruptibleBackfill}, {2210, stepSlaGuaranteesIgnore},   {2270, stepDispatchByQueue},
    {2275, stepJobOrderByMem},         {2310, stepMaxProtocolInstances},  {2600, stepHostLimitPerJob},
    {2610, stepJobSizeList},           {2900, stepRelaxJobDispatchOrder}, {2910, stepPendTimeLimit},
    {2920, stepEligiblePendTimeLimit},
};

} // namespace

const struct queueKeySteps queueStepsDispatch = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};
