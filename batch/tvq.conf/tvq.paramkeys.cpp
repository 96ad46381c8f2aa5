/* Keyword table of the Parameters section, its value rules, and the checks
 * made after the keys. */
#include "batch/tvq.conf/tvq.paramkeys.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

const int kMaxPositive = 2147483646;

template <typename T> T &field(parameterInfo *p, const paramKey *row) {
    return *reinterpret_cast<T *>(reinterpret_cast<char *>(p) + row->offset);
}

/* The integer rules: lo..kMaxPositive, nothing else in the value. */
int ruleInt(paramCtx *ctx, const paramKey *row, const char *value, int lo) {
    long v = 0;
    if (isint_(value)) v = strtol(value, nullptr, 10);
    if (!isint_(value) || v < lo || v > kMaxPositive) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive integer between %d and %d; ignored",
                     value, row->key, lo, kMaxPositive);
        return PARAM_KEY_OK;
    }
    if (row->kind == PK_INT) field<int>(ctx->p, row) = (int)v;
    return PARAM_KEY_OK;
}

} // namespace

#define PARAM_ROW(key, rule, kind, member, def)                                                              \
    { key, rule, kind, offsetof(parameterInfo, member), def }

/* Rows in keyword-table order; keys are added here as their conversions
 * are built. */
const struct paramKey paramKeys[] = {
    PARAM_ROW("DEFAULT_QUEUE", paramRuleS, PK_STR, defaultQueue, 0),
    PARAM_ROW("HUB_SLEEP_TIME", paramRuleP, PK_INT, hubSleepTime, CONF_INFINIT_INT),
    PARAM_ROW("RUN_JOB_FACTOR", paramRuleF, PK_FLOAT, runJobFactor, CONF_INFINIT_FLOAT),
    PARAM_ROW("JOB_DEP_LAST_SUB", paramRuleP0, PK_INT, jobDepLastSub, 0),
    PARAM_ROW("MAX_USER_PRIORITY", paramRuleP, PK_INT, maxUserPriority, -1),
    PARAM_ROW("FWD_PEND_JOB_FACTOR", paramRuleF, PK_FLOAT, fwdPendJobFactor, CONF_INFINIT_FLOAT),
};
const int numParamKeys = (int)(sizeof paramKeys / sizeof paramKeys[0]);

void paramMessage(const struct paramCtx *ctx, int level, const char *fmt, ...) {
    char text[8192];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    tq_syslog(level, "%s: File %s in section Parameters ending at line %d: %s", "do_Param",
              ctx->fname ? ctx->fname : "", ctx->lineNum, text);
    tvqerrno = TVQE_CONF_WARNING;
}

int paramRuleS(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *copy = strdup(value);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "do_Param", "malloc", (int)strlen(value) + 1);
        tvqerrno = TVQE_NO_MEM;
        return PARAM_SECTION_FAILS;
    }
    char *&slot = field<char *>(ctx->p, row);
    free(slot);
    slot = copy;
    return PARAM_KEY_OK;
}

int paramRuleP(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return ruleInt(ctx, row, value, 1);
}

int paramRuleP0(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return ruleInt(ctx, row, value, 0);
}

int paramRuleF(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = isanumber_(value) ? strtod(value, nullptr) : -1.0;
    if (!isanumber_(value) || v <= -0.001 || v >= 2147483648.0) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive number; ignored", value, row->key);
        return PARAM_KEY_OK;
    }
    if (row->kind == PK_FLOAT) field<float>(ctx->p, row) = (float)v;
    return PARAM_KEY_OK;
}

void setParamDefaults(parameterInfo *p) {
    for (int i = 0; i < numParamKeys; i++) {
        const paramKey *row = &paramKeys[i];
        switch (row->kind) {
        case PK_INT: field<int>(p, row) = (int)row->def; break;
        case PK_FLOAT: field<float>(p, row) = (float)row->def; break;
        case PK_INT64: field<int64_t>(p, row) = (int64_t)row->def; break;
        case PK_STR: field<char *>(p, row) = nullptr; break;
        case PK_NONE: break;
        }
    }
}

void checkParamsAfterKeys(parameterInfo *p, const char *fname) {
    const char *f = fname ? fname : "";
    bool suspend = p->powerSuspendCmd != nullptr;
    bool resume = p->powerResumeCmd != nullptr;
    if (suspend != resume) {
        tq_syslog(
            LOG_ERR,
            "%s: File%s in section Parameters : %s must be set when %s is defined in tvq.params: DEZ power "
            "control feature disabled",
            "do_Param", f, suspend ? "POWER_RESUME_CMD" : "POWER_SUSPEND_CMD",
            suspend ? "POWER_SUSPEND_CMD" : "POWER_RESUME_CMD");
        for (char **cmd : {&p->powerSuspendCmd, &p->powerResumeCmd, &p->powerResetCmd}) {
            free(*cmd);
            *cmd = nullptr;
        }
        tvqerrno = TVQE_CONF_WARNING;
    }
    if (p->powerResetCmd && !p->powerSuspendCmd && !p->powerResumeCmd) {
        tq_syslog(
            LOG_ERR,
            "%s: File%s in section Parameters : POWER_RESET_CMD cannot be defined without POWER_SUSPEND_CMD "
            "and POWER_RESUME_CMD configuration in tvq.params; ignored POWER_RESET_CMD",
            "do_Param", f);
        free(p->powerResetCmd);
        p->powerResetCmd = nullptr;
        tvqerrno = TVQE_CONF_WARNING;
    }
    if (p->maxUserPriority <= 0 && p->jobPriorityOverTime > 0 && p->jobPriorityOverTimeInterval > 0) {
        tq_syslog(LOG_ERR,
                  "%s: File%s in section Parameters : MAX_USER_PRIORITY should be defined first so that "
                  "JOB_PRIORITY_OVER_TIME can be used: job priority control disabled",
                  "do_Param", f);
        p->jobPriorityOverTime = -1;
        p->jobPriorityOverTimeInterval = -1;
        tvqerrno = TVQE_CONF_WARNING;
    }
    if (p->fwdPendJobFactor == CONF_INFINIT_FLOAT) p->fwdPendJobFactor = p->runJobFactor;
    if (p->schedulerThreads > 0 && isNewParserEnabled == 0) {
        tq_syslog(LOG_WARNING,
                  "%s: SCHEDULER_THREADS must be used together with TAV_STRICT_RESREQ parameter.", f);
        p->schedulerThreads = 0;
        tvqerrno = TVQE_CONF_WARNING;
    }
}
