/* Queue commands run around a job, exit-value lists and retry limits. */
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

const int INF = 2147483647;
/* A command text must be shorter than this. */
const size_t kMaxCommand = 4095;
/* Exit-value lists must be shorter than this. */
const size_t kMaxExitValues = 512;

int command(queueSection *s, int kw, char **field) {
    const char *v = qkText(s, kw);
    if (!v) return QSTEP_KEEP;
    const char *key = queueKeywordNames[kw];
    if (qkIsNqs(s)) {
        qkWarn(s, "%s cannot be specified for an NQS queue; ignored", key);
        return QSTEP_KEEP;
    }
    if (strlen(v) >= kMaxCommand) {
        qkWarn(s, "%s of the queue <%s> is too long <%s>; ignoring", key, s->qp->queueName, v);
        return QSTEP_KEEP;
    }
    return qkCopy(s, field, v) ? QSTEP_KEEP : QSTEP_FAIL;
}
int stepPreExec(queueSection *s) {
    return command(s, QK_PRE_EXEC, &s->qp->preExec);
}
int stepPostExec(queueSection *s) {
    return command(s, QK_POST_EXEC, &s->qp->postExec);
}
int stepHostPreExec(queueSection *s) {
    return command(s, QK_HOST_PRE_EXEC, &s->qp->hostPreExec);
}
int stepHostPostExec(queueSection *s) {
    return command(s, QK_HOST_POST_EXEC, &s->qp->hostPostExec);
}

int stepJobStarter(queueSection *s) {
    const char *v = qkText(s, QK_JOB_STARTER);
    if (!v) return QSTEP_KEEP;
    return qkCopy(s, &s->qp->jobStarter, v) ? QSTEP_KEEP : QSTEP_FAIL;
}

int stepRequeueExitValues(queueSection *s) {
    const char *v = qkText(s, QK_REQUEUE_EXIT_VALUES);
    if (!v) return QSTEP_KEEP;
    if (qkIsNqs(s)) {
        qkWarn(s, "REQUEUE_EXIT_VALUES cannot be specified for an NQS queue; ignored");
        return QSTEP_KEEP;
    }
    if (strlen(v) >= kMaxExitValues) {
        qkWarn(s, "REQUEUE_EXIT_VALUES  of the queue <%s> is too long <%s>; ignoring", s->qp->queueName, v);
        return QSTEP_KEEP;
    }
    if (!checkRequeEValues(s->qp, v, s->fname, s->lineNum) && tvqerrno == TVQE_NO_MEM) return QSTEP_FAIL;
    return QSTEP_KEEP;
}

int stepSuccessExitValues(queueSection *s) {
    const char *v = qkText(s, QK_SUCCESS_EXIT_VALUES);
    if (!v) return QSTEP_KEEP;
    if (strlen(v) >= kMaxExitValues) {
        qkWarn(s, "SUCCESS_EXIT_VALUES for the queue <%s> is too long <%s>. Ignoring", s->qp->queueName, v);
        return QSTEP_KEEP;
    }
    if (successEValuesCheck(&s->qp->successExitValues, v, s->fname, s->qp->queueName, *s->lineNum,
                            SUCCESS_EVALUES_QUEUE) < 0 &&
        tvqerrno == TVQE_NO_MEM)
        return QSTEP_FAIL;
    return QSTEP_KEEP;
}

int retry(queueSection *s, int kw, int *field) {
    const char *v = qkText(s, kw);
    if (!v) return QSTEP_KEEP;
    *field = my_atoi(v, INF, 0);
    if (*field == TQ_ATOI_FAIL)
        qkWarn(s, "%s must be an integer greater than 0 and less than %d", queueKeywordNames[kw], INF);
    return QSTEP_KEEP;
}
int stepMaxPreexecRetry(queueSection *s) {
    return retry(s, QK_MAX_PREEXEC_RETRY, &s->qp->maxPreexecRetry);
}
int stepRemoteMaxPreexecRetry(queueSection *s) {
    return retry(s, QK_REMOTE_MAX_PREEXEC_RETRY, &s->qp->maxPreexecRetry);
}
int stepLocalMaxPreexecRetry(queueSection *s) {
    return retry(s, QK_LOCAL_MAX_PREEXEC_RETRY, &s->qp->localMaxPreexecRetry);
}
int stepMaxJobRequeue(queueSection *s) {
    return retry(s, QK_MAX_JOB_REQUEUE, &s->qp->maxRequeues);
}

int stepRetryAction(queueSection *s) {
    const char *v = qkText(s, QK_LOCAL_MAX_PREEXEC_RETRY_ACTION);
    if (!v) return QSTEP_KEEP;
    if (!strcasecmp(v, "EXIT")) {
        s->qp->localMaxPreexecRetryAction = 1;
    } else if (!strcasecmp(v, "SUSPEND")) {
        s->qp->localMaxPreexecRetryAction = 0;
    } else {
        s->qp->localMaxPreexecRetryAction = -1;
        qkWarn(s, "<%s> action is not supported for LOCAL_MAX_PREEXEC_RETRY_ACTION; Ignoring...", v);
    }
    return QSTEP_KEEP;
}

const queueKeyStep kSteps[] = {
    {1300, stepPreExec},
    {1310, stepPostExec},
    {1320, stepHostPreExec},
    {1330, stepHostPostExec},
    {1350, stepRequeueExitValues},
    {1450, stepJobStarter},
    {1810, stepMaxPreexecRetry},
    {1820, stepRemoteMaxPreexecRetry},
    {1830, stepLocalMaxPreexecRetry},
    {1840, stepMaxJobRequeue},
    {1850, stepRetryAction},
    {2300, stepSuccessExitValues},
};

} // namespace

const struct queueKeySteps queueStepsExec = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};
