/* The value rules several Parameters keys share, their texts, and the
 * helpers of every key's conversion. */
#include "batch/tvq.conf/tvq.paramrules.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

/* The integer rules: lo..kParamMaxPositive, nothing else in the value. */
int ruleInt(paramCtx *ctx, const paramKey *row, const char *value, int lo) {
    long v = 0;
    if (paramIntRuleValue(ctx, row, value, lo, &v)) paramStoreInt(ctx, row, v);
    return PARAM_KEY_OK;
}

/* A row's own message, or the rule's when the row has none.  The texts of
 * the table are ours, never the file's, so they may serve as formats. */
const char *ownOr(const paramKey *row, const char *ruleText) {
    return row->message ? row->message : ruleText;
}

void headedMessage(const paramCtx *ctx, const char *func, int level, const char *fmt, va_list ap) {
    char text[8192];
    vsnprintf(text, sizeof text, fmt, ap);
    tq_syslog(level, "%s: File %s in section Parameters ending at line %d: %s", func,
              ctx->fname ? ctx->fname : "", ctx->lineNum, text);
    tvqerrno = TVQE_CONF_WARNING;
}

/* The flag rules: 1 for y and 0 for n in either case; otherwise the given
 * message (filled with the value, the key and the key) and fail. */
int ruleFlag(paramCtx *ctx, const paramKey *row, const char *value, const char *message, int fail) {
    int yn = paramYesNo(value, false);
    if (yn >= 0) {
        paramStoreInt(ctx, row, yn);
        return PARAM_KEY_OK;
    }
    if (message) paramMessage(ctx, row->level, message, value, row->key, row->key);
    if (fail != PARAM_KEEP) paramStoreInt(ctx, row, fail);
    return PARAM_KEY_OK;
}

int rangeRule(paramCtx *ctx, const paramKey *row, const char *value, int shown) {
    long v = 0;
    int &field = *paramIntField(ctx, row);
    if (paramIntIn(value, row->low, row->high, &v)) {
        field = (int)v;
        return PARAM_KEY_OK;
    }
    if (row->message) paramMessage(ctx, row->level, row->message, value, row->key, shown);
    if (row->fail != PARAM_KEEP) field = row->fail;
    return PARAM_KEY_OK;
}

/* The flag keys whose own message carries its own head. */
int flagNotValid(paramCtx *ctx, const paramKey *row, const char *value, bool words) {
    int yn = paramYesNo(value, words);
    if (yn >= 0) {
        paramStoreInt(ctx, row, yn);
        return PARAM_KEY_OK;
    }
    paramWholeMessage(row->level, row->message, kParamReader, paramFileName(ctx), ctx->lineNum, value,
                      row->key, row->key);
    paramStoreFail(ctx, row);
    return PARAM_KEY_OK;
}

} // namespace

const char paramTextNotRecognized[] = "Value <%s> for keyword %s is not recognized. %s is ignored.";
const char paramTextIncorrect[] = "incorrect value <%s> for the keyword %s; ignored";
const char paramTextUnrecognizable[] = "unrecognizable value <%s> for the keyword %s; ignored";
const char paramTextVelmotLimit[] =
    "Value <%s> of %s must be an integer greater than or equal to 0 and less than %d";
const char paramTextMustBePositive[] =
    "Value <%s> of <%s> must be a positive integer between 1 and %d. Ignored.";
/* The lower bound the text names is not the one the keys apply. */
const char paramTextMustBeFromZero[] =
    "Value <%s> of <%s> must be a positive integer between 0 and %d. Ignored.";
const char paramTextNotPositiveBetween[] =
    "Value <%s> of %s is not a positive integer between %d and %d; ignored";
const char paramTextDefaultValue[] =
    "Value <%s> of %s must be 0 or a positive integer; setting to the default value (%d).";

/* ---- Helpers ---- */

const char *paramFileName(const struct paramCtx *ctx) {
    return ctx->fname ? ctx->fname : "";
}

void paramStoreInt(const struct paramCtx *ctx, const struct paramKey *row, long v) {
    if (row->kind == PK_INT) paramFieldAt<int>(ctx, row->offset) = (int)v;
    if (row->kind == PK_INT64) paramFieldAt<int64_t>(ctx, row->offset) = v;
}

void paramStoreFail(const struct paramCtx *ctx, const struct paramKey *row) {
    if (row->fail != PARAM_KEEP) paramStoreInt(ctx, row, row->fail);
}

void paramTakeString(char **fieldp, char *text) {
    free(*fieldp);
    *fieldp = text;
}

bool paramLenientValue(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    field = ext_atoi(value);
    if (field >= row->low) return true;
    field = -1;
    return false;
}

int paramYesNo(const char *value, bool longForms) {
    if (strcasecmp(value, "y") == 0 || (longForms && strcasecmp(value, "yes") == 0)) return 1;
    if (strcasecmp(value, "n") == 0 || (longForms && strcasecmp(value, "no") == 0)) return 0;
    return -1;
}

std::vector<std::string> paramReaderWords(const char *text) {
    std::vector<std::string> out;
    std::string copy(text);
    char *cursor = copy.data();
    while (char *w = getNextWord_(&cursor))
        out.emplace_back(w);
    return out;
}

bool paramIsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string> paramWords(const std::string &text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && paramIsBlank(text[i]))
            i++;
        size_t start = i;
        while (i < text.size() && !paramIsBlank(text[i]))
            i++;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::vector<std::string> paramSplitAt(const char *text, const char *seps) {
    std::vector<std::string> out;
    std::string cur;
    for (const char *s = text; *s; s++) {
        if (strchr(seps, *s)) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += *s;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

char *paramBareValue(const char *value) {
    char *bare = nullptr;
    stripQuotes(value, &bare);
    return bare;
}

bool paramLargeScale() {
    return getGridBrokerExecutionFlag4Lib() == 1 || getGridBrokerFlag4Lib() == 1;
}

/* ---- Rules ---- */

bool paramIntRuleValue(struct paramCtx *ctx, const struct paramKey *row, const char *value, int lo, long *v) {
    if (paramIntIn(value, lo, kParamMaxPositive, v)) return true;
    paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive integer between %d and %d; ignored", value,
                 row->key, lo, kParamMaxPositive);
    return false;
}

bool paramIntIn(const char *text, long lo, long hi, long *v) {
    if (!text || !isint_(text)) return false;
    long n = strtol(text, nullptr, 10);
    if (n < lo || n > hi) return false;
    if (v) *v = n;
    return true;
}

int *paramIntField(const struct paramCtx *ctx, const struct paramKey *row) {
    return &paramFieldAt<int>(ctx, row->offset);
}

char **paramStrField(const struct paramCtx *ctx, const struct paramKey *row) {
    return &paramFieldAt<char *>(ctx, row->offset);
}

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
        paramStoreInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive integer between 1 and %d; ignored", value,
                 row->key, row->high);
    paramStoreFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramRuleI0(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 0, kParamMaxPositive, &v)) {
        paramStoreInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    if (row->message)
        paramMessage(ctx, row->level, row->message, value, row->key);
    else
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not an integer between 0 and %d; ignored", value,
                     row->key, kParamMaxPositive);
    paramStoreFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramRuleRange(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        paramStoreInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    if (row->message)
        paramMessage(ctx, row->level, row->message, value, row->key, row->low, row->high, row->fail);
    paramStoreFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramRuleYN(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return ruleFlag(ctx, row, value, row->message, row->fail);
}

int paramRuleYF(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return ruleFlag(ctx, row, value,
                    ownOr(row, "unrecognizable value <%s> for the keyword %s; feature disabled"), 0);
}

int paramRuleY(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    paramStoreInt(ctx, row, strcasecmp(value, "y") == 0 ? 1 : 0);
    return PARAM_KEY_OK;
}

int paramRuleO(struct paramCtx *ctx, const struct paramKey *row, const char *) {
    paramMessage(ctx, row->level, ownOr(row, "%s is obsolete. This parameter will be ignored."), row->key);
    paramStoreFail(ctx, row);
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
        paramFieldAt<float>(ctx, row->offset) = (float)v;
    return PARAM_KEY_OK;
}

int paramRuleRangeHigh(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return rangeRule(ctx, row, value, row->high);
}

int paramRuleRangeBelow(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return rangeRule(ctx, row, value, row->high + 1);
}

int paramRuleRangeFail(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return rangeRule(ctx, row, value, row->fail);
}

int paramRuleYN2(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    int yn = paramYesNo(value, true);
    if (yn >= 0) {
        field = yn;
        return PARAM_KEY_OK;
    }
    if (row->message) paramMessage(ctx, row->level, row->message, value, row->key, row->key);
    if (row->fail != PARAM_KEEP) field = row->fail;
    return PARAM_KEY_OK;
}

int paramLenientInt(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!paramLenientValue(ctx, row, value)) paramMessage(ctx, row->level, row->message, value);
    return PARAM_KEY_OK;
}

int paramYesOnly(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (strcasecmp(value, "y") == 0) *paramIntField(ctx, row) = 1;
    return PARAM_KEY_OK;
}

int paramRuleBounded(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        paramStoreInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    if (row->message) paramMessage(ctx, row->level, row->message, value, row->key, row->high);
    paramStoreFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramFlagNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return flagNotValid(ctx, row, value, false);
}

int paramWordsNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return flagNotValid(ctx, row, value, true);
}

int paramIntNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        paramStoreInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    paramWholeMessage(row->level, row->message, kParamReader, paramFileName(ctx), ctx->lineNum, value,
                      row->key, row->key);
    return PARAM_KEY_OK;
}

int paramKeyFirstYN(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int yn = paramYesNo(value, false);
    if (yn >= 0) {
        paramStoreInt(ctx, row, yn);
        return PARAM_KEY_OK;
    }
    paramMessage(ctx, row->level, row->message, row->key, value);
    paramStoreFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramRuleImpossible(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    paramWholeMessage(LOG_ERR, "%s: File%s in section Parameters ending at line %d: Impossible cases <%d>.",
                      kParamReader, paramFileName(ctx), ctx->lineNum, (int)(row - paramKeys));
    return PARAM_KEY_OK;
}

int paramNoKey(struct paramCtx *, const struct paramKey *, const char *) {
    return PARAM_KEY_OK;
}

int paramYesWord(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    *paramIntField(ctx, row) = paramYesNo(value, true) == 1 ? 1 : 0;
    return PARAM_KEY_OK;
}

int paramCpuList(struct paramCtx *ctx, const struct paramKey *row, const char *value, char **fieldp) {
    const size_t maxLen = 1024;
    if (strlen(value) > maxLen) {
        paramMessage(ctx, LOG_WARNING,
                     "Value <%s> of %s is too long, the length of string must be fewer than <%d> characters. "
                     "Ignored...",
                     value, row->key, (int)maxLen);
        return PARAM_KEY_OK;
    }
    return paramWithCopies(value, [&]() -> int {
        for (const std::string &piece : paramSplitAt(value, " \t;,")) {
            long cpu = 0;
            if (!paramIntIn(piece.c_str(), 0, kParamMaxPositive, &cpu)) {
                paramMessage(
                    ctx, LOG_WARNING,
                    "Value <%s> of %s must be a list of positive integers between 0 and %d. Ignored...",
                    value, row->key, kParamMaxPositive);
                paramSetString(fieldp, nullptr);
                return PARAM_KEY_OK;
            }
            if (cpu == 0)
                paramMessage(ctx, LOG_WARNING,
                             "Value <%s> of %s; you should not include CPU #0 in the CPU list", value,
                             row->key);
        }
        /* A list that cannot be copied is no list; the read goes on. */
        if (!paramSetString(fieldp, value)) paramSetString(fieldp, nullptr);
        return PARAM_KEY_OK;
    });
}
