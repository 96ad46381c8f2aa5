/* Keyword table of the Parameters section, its value rules, and the checks
 * made after the keys. */
#include "batch/tvq.conf/tvq.paramkeys.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <string_view>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.paramkeys0.h"
#include "batch/tvq.conf/tvq.paramkeys1.h"
#include "batch/tvq.conf/tvq.paramkeys2.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

const int kMaxPositive = 2147483646;

template <typename T> T &field(parameterInfo *p, size_t offset) {
    return *reinterpret_cast<T *>(reinterpret_cast<char *>(p) + offset);
}

void storeInt(const paramCtx *ctx, const paramKey *row, long v) {
    if (row->kind == PK_INT) field<int>(ctx->p, row->offset) = (int)v;
    if (row->kind == PK_INT64) field<int64_t>(ctx->p, row->offset) = v;
}

void storeFail(const paramCtx *ctx, const paramKey *row) {
    if (row->fail != PARAM_KEEP) storeInt(ctx, row, row->fail);
}

} // namespace

bool paramIntRuleValue(struct paramCtx *ctx, const struct paramKey *row, const char *value, int lo, long *v) {
    if (paramIntIn(value, lo, kMaxPositive, v)) return true;
    paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive integer between %d and %d; ignored", value,
                 row->key, lo, kMaxPositive);
    return false;
}

namespace {

/* The integer rules: lo..kMaxPositive, nothing else in the value. */
int ruleInt(paramCtx *ctx, const paramKey *row, const char *value, int lo) {
    long v = 0;
    if (paramIntRuleValue(ctx, row, value, lo, &v)) storeInt(ctx, row, v);
    return PARAM_KEY_OK;
}

/* A row's own message, or the rule's when the row has none.  The texts of
 * the table are ours, never the file's, so they may serve as formats. */
const char *ownOr(const paramKey *row, const char *ruleText) {
    return row->message ? row->message : ruleText;
}

int yesNo(const char *value) {
    if (strcasecmp(value, "y") == 0) return 1;
    if (strcasecmp(value, "n") == 0) return 0;
    return -1;
}

} // namespace

/* Rows in keyword-table order: a key's place is its index. */
constexpr struct paramKey paramKeys[] = {
#include "batch/tvq.conf/tvq.paramkeys0.inc"
#include "batch/tvq.conf/tvq.paramkeys1.inc"
/* Index 237 on. */
#include "batch/tvq.conf/tvq.paramkeys2.inc"
};
constexpr int numParamKeys = (int)(sizeof paramKeys / sizeof paramKeys[0]);

namespace {
/* A key that stood twice would never see a value in its second row. */
constexpr bool keysDiffer() {
    for (int i = 0; i < numParamKeys; i++)
        for (int j = i + 1; j < numParamKeys; j++)
            if (std::string_view(paramKeys[i].key) == paramKeys[j].key) return false;
    return true;
}
static_assert(keysDiffer(), "a key stands twice in the keyword table");
} // namespace

bool paramIntIn(const char *text, long lo, long hi, long *v) {
    if (!text || !isint_(text)) return false;
    long n = strtol(text, nullptr, 10);
    if (n < lo || n > hi) return false;
    if (v) *v = n;
    return true;
}

int *paramIntField(const struct paramCtx *ctx, const struct paramKey *row) {
    return &field<int>(ctx->p, row->offset);
}

char **paramStrField(const struct paramCtx *ctx, const struct paramKey *row) {
    return &field<char *>(ctx->p, row->offset);
}

const char *paramSectionValue(const struct paramCtx *ctx, const char *key) {
    for (int i = 0; i < numParamKeys; i++) {
        if (strcmp(paramKeys[i].key, key) != 0) continue;
        const char *v = ctx->keys ? ctx->keys[i].val : nullptr;
        return v && *v ? v : nullptr;
    }
    return nullptr;
}

namespace {
void headedMessage(const paramCtx *ctx, const char *func, int level, const char *fmt, va_list ap) {
    char text[8192];
    vsnprintf(text, sizeof text, fmt, ap);
    tq_syslog(level, "%s: File %s in section Parameters ending at line %d: %s", func,
              ctx->fname ? ctx->fname : "", ctx->lineNum, text);
    tvqerrno = TVQE_CONF_WARNING;
}
} // namespace

void paramMessage(const struct paramCtx *ctx, int level, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    headedMessage(ctx, "do_Param", level, fmt, ap);
    va_end(ap);
}

void paramMessageFrom(const struct paramCtx *ctx, const char *func, int level, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    headedMessage(ctx, func, level, fmt, ap);
    va_end(ap);
}

void paramWholeMessage(int level, const char *fmt, ...) {
    char text[8192];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    tq_syslog(level, "%s", text);
    tvqerrno = TVQE_CONF_WARNING;
}

int paramOutOfMemory(size_t len) {
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "do_Param", "malloc", (int)len);
    tvqerrno = TVQE_NO_MEM;
    return PARAM_SECTION_FAILS;
}

bool paramSetString(char **fieldp, const char *text) {
    char *copy = nullptr;
    if (text && !(copy = strdup(text))) return false;
    free(*fieldp);
    *fieldp = copy;
    return true;
}

int paramRuleS(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!paramSetString(paramStrField(ctx, row), value)) return paramOutOfMemory(strlen(value) + 1);
    return PARAM_KEY_OK;
}

int paramRuleP(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return ruleInt(ctx, row, value, 1);
}

int paramRuleP0(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return ruleInt(ctx, row, value, 0);
}

int paramRulePB(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 1, row->high, &v)) {
        storeInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive integer between 1 and %d; ignored", value,
                 row->key, row->high);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramRuleI0(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 0, kMaxPositive, &v)) {
        storeInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    if (row->message)
        paramMessage(ctx, row->level, row->message, value, row->key);
    else
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not an integer between 0 and %d; ignored", value,
                     row->key, kMaxPositive);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramRuleRange(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        storeInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    if (row->message)
        paramMessage(ctx, row->level, row->message, value, row->key, row->low, row->high, row->fail);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

namespace {
/* The flag rules: 1 for y and 0 for n in either case; otherwise the given
 * message (filled with the value, the key and the key) and fail. */
int ruleFlag(paramCtx *ctx, const paramKey *row, const char *value, const char *message, int fail) {
    int yn = yesNo(value);
    if (yn >= 0) {
        storeInt(ctx, row, yn);
        return PARAM_KEY_OK;
    }
    if (message) paramMessage(ctx, row->level, message, value, row->key, row->key);
    if (fail != PARAM_KEEP) storeInt(ctx, row, fail);
    return PARAM_KEY_OK;
}
} // namespace

int paramRuleYN(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return ruleFlag(ctx, row, value, row->message, row->fail);
}

int paramRuleYF(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return ruleFlag(ctx, row, value,
                    ownOr(row, "unrecognizable value <%s> for the keyword %s; feature disabled"), 0);
}

int paramRuleY(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    storeInt(ctx, row, strcasecmp(value, "y") == 0 ? 1 : 0);
    return PARAM_KEY_OK;
}

int paramRuleO(struct paramCtx *ctx, const struct paramKey *row, const char *) {
    paramMessage(ctx, row->level, ownOr(row, "%s is obsolete. This parameter will be ignored."), row->key);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

bool paramNumberIn(const char *text, double *v) {
    if (!text || !isanumber_(text)) return false;
    double n = strtod(text, nullptr);
    if (n <= -0.001 || n >= 2147483648.0) return false;
    if (v) *v = n;
    return true;
}

bool paramFloatRuleValue(struct paramCtx *ctx, const struct paramKey *row, const char *value, double *v) {
    if (paramNumberIn(value, v)) return true;
    paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive number; ignored", value, row->key);
    return false;
}

int paramRuleF(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = 0;
    if (paramFloatRuleValue(ctx, row, value, &v) && row->kind == PK_FLOAT)
        field<float>(ctx->p, row->offset) = (float)v;
    return PARAM_KEY_OK;
}

void setParamDefaults(parameterInfo *p) {
#define TVQ_PARAM_FILE_DEFAULT(type, member, key, fileDefault, pairing) p->member = fileDefault;
    TVQ_PARAM_MEMBERS(TVQ_PARAM_FILE_DEFAULT)
#undef TVQ_PARAM_FILE_DEFAULT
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
