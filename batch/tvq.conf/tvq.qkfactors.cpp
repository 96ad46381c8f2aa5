/* The fair-share weights and switches a queue may set for itself in place
 * of the cluster-wide ones; -1 in a field leaves the cluster value in
 * force. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

const char kQueues[] = "do_Queues";
const float kBadFactor = 2147483648.0f;

/* A weight: a number above -0.001 and below 2^31 (zero included), else
 * kBadFactor. */
float factor(const char *v) {
    return my_atof(v, 2147483648.0f, -0.001f);
}

/* The keyword's factor into *field, or onBad with the warning. */
void readFactor(queueSection *s, int kw, float *field, float onBad) {
    const char *v = qkText(s, kw);
    if (!v) return;
    float f = factor(v);
    if (f == kBadFactor) {
        qkWarn(s, "%s <%s> is not a positive number; Parameter ignored.", queueKeywordNames[kw], v);
        f = onBad;
    }
    *field = f;
}

/* y/n (and, when words are allowed, yes/no) as 1/0; -1 with the warning
 * for anything else. */
int readSwitch(queueSection *s, int kw, bool words) {
    const char *v = qkText(s, kw);
    if (!strcasecmp(v, "y") || (words && !strcasecmp(v, "yes"))) return 1;
    if (!strcasecmp(v, "n") || (words && !strcasecmp(v, "no"))) return 0;
    qkWarn(s, "%s <%s> is not one of the valid values y|Y|n|N; Parameter ignored.", queueKeywordNames[kw], v);
    return -1;
}

/* Adds the keyword with its text to the queue's key/value list; a pair that
 * cannot be added is logged and left out. */
void addPair(queueSection *s, int kw, const char *text) {
    if (!qkAddPair(s, queueKeywordNames[kw], text))
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kQueues, "malloc", (int)strlen(text) + 1);
}

int stepRunTimeFactor(queueSection *s) {
    readFactor(s, QK_RUN_TIME_FACTOR, &s->qp->runTimeFactor, -1.0f);
    return QSTEP_KEEP;
}

int stepCpuTimeFactor(queueSection *s) {
    readFactor(s, QK_CPU_TIME_FACTOR, &s->qp->cpuTimeFactor, -1.0f);
    return QSTEP_KEEP;
}

int stepRunJobFactor(queueSection *s) {
    readFactor(s, QK_RUN_JOB_FACTOR, &s->qp->runJobFactor, -1.0f);
    return QSTEP_KEEP;
}

int stepCommittedRunTimeFactor(queueSection *s) {
    readFactor(s, QK_COMMITTED_RUN_TIME_FACTOR, &s->qp->committedRunTimeFactor, -1.0f);
    return QSTEP_KEEP;
}

/* The forward-job factor stands in for the fair-share adjustment factor:
 * a queue that forwards by one cannot adjust by the other. */
int stepFwdJobFactor(queueSection *s) {
    queueInfoEnt *qp = s->qp;
    if (!qkText(s, QK_FWD_JOB_FACTOR)) return QSTEP_KEEP;
    readFactor(s, QK_FWD_JOB_FACTOR, &qp->fwdJobFactor, 0.0f);
    if (qp->fwdJobFactor > 0.001f) {
        qp->fairshareAdjustmentFactor = qp->fwdJobFactor;
        if (ParamadjustFactor > 0) {
            tq_syslog(
                LOG_ERR,
                "FAIRSHARE_ADJUSTMENT_FACTOR  is not compatiable with FWD_JOB_FACTOR; Parameter ignored.");
            tvqerrno = TVQE_CONF_WARNING;
        }
    }
    return QSTEP_KEEP;
}

int stepFairshareAdjustmentFactor(queueSection *s) {
    const char *v = qkText(s, QK_FAIRSHARE_ADJUSTMENT_FACTOR);
    if (!v) return QSTEP_KEEP;
    if (s->qp->fwdJobFactor > 0) {
        qkWarn(s,
               "FAIRSHARE_ADJUSTMENT_FACTOR <%s> is not compatiable with FWD_JOB_FACTOR; Parameter ignored.",
               v);
        return QSTEP_KEEP;
    }
    readFactor(s, QK_FAIRSHARE_ADJUSTMENT_FACTOR, &s->qp->fairshareAdjustmentFactor, -1.0f);
    return QSTEP_KEEP;
}

int stepGpuRunTimeFactor(queueSection *s) {
    const char *v = qkText(s, QK_GPU_RUN_TIME_FACTOR);
    if (!v) return QSTEP_KEEP;
    /* The pair goes in even for a bad value: its text then shows the
     * refused marker. */
    float f = factor(v);
    if (f == kBadFactor)
        qkWarn(s, "%s <%s> is not a positive number; Parameter ignored.", "GPU_RUN_TIME_FACTOR", v);
    char text[64];
    snprintf(text, sizeof text, "%f", f);
    addPair(s, QK_GPU_RUN_TIME_FACTOR, text);
    return QSTEP_KEEP;
}

int stepEnableGpuHistRunTime(queueSection *s) {
    if (!qkText(s, QK_ENABLE_GPU_HIST_RUN_TIME)) return QSTEP_KEEP;
    char text[16];
    snprintf(text, sizeof text, "%d", readSwitch(s, QK_ENABLE_GPU_HIST_RUN_TIME, false));
    addPair(s, QK_ENABLE_GPU_HIST_RUN_TIME, text);
    return QSTEP_KEEP;
}

int stepHistHours(queueSection *s) {
    const char *v = qkText(s, QK_HIST_HOURS);
    if (!v) return QSTEP_KEEP;
    float f = factor(v);
    if (f == kBadFactor || f != (float)(int64_t)f) {
        qkWarn(s, "HIST_HOURS <%s> is not a non-negative integer; Parameter ignored.", v);
        f = -1.0f;
    }
    s->qp->histHours = f;
    return QSTEP_KEEP;
}

int stepEnableHistRunTime(queueSection *s) {
    if (qkText(s, QK_ENABLE_HIST_RUN_TIME))
        s->qp->enableHistRunTime = readSwitch(s, QK_ENABLE_HIST_RUN_TIME, true);
    return QSTEP_KEEP;
}

int stepRunTimeDecay(queueSection *s) {
    if (qkText(s, QK_RUN_TIME_DECAY)) s->qp->runTimeDecay = readSwitch(s, QK_RUN_TIME_DECAY, true);
    return QSTEP_KEEP;
}

int stepFwdPendJobFactor(queueSection *s) {
    readFactor(s, QK_FWD_PEND_JOB_FACTOR, &s->qp->fwdPendJobFactor, -1.0f);
    return QSTEP_KEEP;
}

const queueKeyStep kSteps[] = {
    {1900, stepRunTimeFactor},    {1910, stepCpuTimeFactor},
    {1920, stepRunJobFactor},     {1930, stepCommittedRunTimeFactor},
    {1940, stepFwdJobFactor},     {1950, stepFairshareAdjustmentFactor},
    {1960, stepGpuRunTimeFactor}, {1970, stepEnableGpuHistRunTime},
    {1980, stepHistHours},        {1990, stepEnableHistRunTime},
    {2000, stepRunTimeDecay},     {2010, stepFwdPendJobFactor},
};

} // namespace

const struct queueKeySteps queueStepsFactors = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};
