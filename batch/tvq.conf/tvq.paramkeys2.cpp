/* Conversions of the last Parameters keys that no shared rule covers: the
 * start-time estimator, relaxed dispatch order, the allocation planner and
 * its plan, the estimated run time, reservation and attribute keys, value
 * rounding and the requeue-on-setup-error code list. */
#include "batch/tvq.conf/tvq.paramkeys2.h"
#include "batch/tvq.conf/tvq.paramkeys1.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.paramkeys0.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "kernel/modules/util/lib.table.h"

// Holds the infinite marker until paramFwdJobFactor accepts a value, and from then on the same
// float as the two factors in the record.
float ParamfwdJobFactor = CONF_INFINIT_FLOAT;
// Set to 1 by paramEstimatedRuntime when a run time has neither its own hostspec nor a default
// one. setMaxHostSpec puts it back to 0, but only once the name is stored, so a store that failed
// can be tried again.
int needMaxHostSpec = 0;

namespace {

// One below the largest 32-bit int, so a long that passed a check against it can be cast to int
// without loss.
const int kMaxPositive = 2147483646;
const char *const kFunc = "do_Param";
/* What the estimator assumes for a simulation start interval that is not
 * configured. */
const int kEstimatorStartDefault = 30;
/* Largest minute count whose seconds still fit in an int. */
const int kMaxRuntimeMinutes = 35791394;
const int kMaxPlannerWindow = 525600;
// Used here only as a number in the message of paramPlan. The ranges themselves are checked by
// validatePlanSettings, so a change here does not change what is accepted.
const int kMaxPlanDelay = 525600;
/* Room of the normalised texts. */
const size_t kTextRoom = 512;

// The name goes to %s in the messages, so a context without a file name has to yield a real
// string.
const char *fileOf(const paramCtx *ctx) {
    return ctx->fname ? ctx->fname : "";
}

// A row of another kind is passed over silently. The value is narrowed to int here, so the caller
// must have checked its range first.
void storeInt(const paramCtx *ctx, const paramKey *row, long v) {
    if (row->kind == PK_INT) *paramIntField(ctx, row) = (int)v;
}

// PARAM_KEEP in the row means that a refused value leaves the field as it was; anything else in
// fail is stored in place of the refused value.
void storeFail(const paramCtx *ctx, const paramKey *row) {
    if (row->fail != PARAM_KEEP) storeInt(ctx, row, row->fail);
}

/* 1 for y (and yes when words), 0 for n (and no), -1 otherwise. */
int yesNo(const char *value, bool words) {
    // Letter case does not matter. With words false only the single letters count, so "yes" gives
    // -1 there and 1 when words is true.
    if (strcasecmp(value, "y") == 0 || (words && strcasecmp(value, "yes") == 0)) return 1;
    if (strcasecmp(value, "n") == 0 || (words && strcasecmp(value, "no") == 0)) return 0;
    return -1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

/* Words separated by blanks or tabs. */
std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            i++;
        size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            i++;
        // Blanks at the end of the text leave start at its end, and this test keeps them from
        // adding an empty word: " a  b " gives just "a" and "b".
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

/* A rule message whose head names another function than the reader. */
void funcMessage(const paramCtx *ctx, int level, const char *func, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
void funcMessage(const paramCtx *ctx, int level, const char *func, const char *fmt, ...) {
    // The inner message is formatted first and then handed on as a %s argument, so a percent sign
    // that came from a value is not read as a format again. Longer texts are cut to 8191
    // characters.
    char text[8192];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    paramWholeMessage(level, "%s: File %s in section Parameters ending at line %d: %s", func, fileOf(ctx),
                      ctx->lineNum, text);
}

/* Runs a conversion that works on copies of the value; memory running out
 * in one of them ends the read as a failed copy does. */
template <typename F> int withCopies(const char *value, F &&body) {
    // Only a failed allocation is caught. The size reported is that of the value, not of the
    // request that failed, and whatever the body had already stored in the record stays there.
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return paramOutOfMemory(strlen(value) + 1);
    }
}

/* The flag keys whose own message carries its own head. */
int flagNotValid(paramCtx *ctx, const paramKey *row, const char *value, bool words) {
    // Shared by paramFlagNotValid and paramWordsNotValid, which differ in whether yes and no
    // count. A bad value also returns PARAM_KEY_OK, so the message and the fail value are its only
    // traces.
    int yn = yesNo(value, words);
    if (yn >= 0) {
        storeInt(ctx, row, yn);
        return PARAM_KEY_OK;
    }
    // The row's text is the whole format here: it must take the function, the file, the line, the
    // value and then the key twice, in this order.
    paramWholeMessage(row->level, row->message, kFunc, fileOf(ctx), ctx->lineNum, value, row->key, row->key);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

} // namespace

/* ---- Shared by several keys of this range ---- */

int paramRuleBounded(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        storeInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    // A row without a message refuses silently but still gets its fail value. A text that is there
    // must take the value, the key and the upper limit, in this order.
    if (row->message) paramMessage(ctx, row->level, row->message, value, row->key, row->high);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramFlagNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return flagNotValid(ctx, row, value, false);
}

int paramWordsNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return flagNotValid(ctx, row, value, true);
}

int paramIntNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Unlike paramRuleBounded, a refused number leaves the field alone: the fail value of the row
    // is not looked at.
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        storeInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    paramWholeMessage(row->level, row->message, kFunc, fileOf(ctx), ctx->lineNum, value, row->key, row->key);
    return PARAM_KEY_OK;
}

int paramKeyFirstYN(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int yn = yesNo(value, false);
    if (yn >= 0) {
        storeInt(ctx, row, yn);
        return PARAM_KEY_OK;
    }
    // The key comes before the value here, the reverse of paramRuleBounded, so the texts of the
    // two rules cannot be exchanged between rows.
    paramMessage(ctx, row->level, row->message, row->key, value);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

/* ---- The start-time estimator ---- */

int paramEstimatorStart(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    // An out-of-range interval is handed to paramRuleBounded for its message and fail value, and
    // the run-time prediction is not touched.
    if (!paramIntIn(value, row->low, row->high, &v)) return paramRuleBounded(ctx, row, value);
    // With no ESTIMATOR_MAX_RUNTIME_PREDICTION in the section, an interval of 20 sets the
    // prediction to 20 as well, because 20 is below 30. An interval of 45 changes only its own
    // field.
    storeInt(ctx, row, v);
    /* A short start interval also bounds the run-time prediction, unless
     * the section sets that itself. */
    if (!paramSectionValue(ctx, "ESTIMATOR_MAX_RUNTIME_PREDICTION") && v < kEstimatorStartDefault)
        ctx->p->estimatorMaxRuntimePrediction = (int)v;
    return PARAM_KEY_OK;
}

int paramEstimatorRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The limit is the start interval that the record holds at this moment, so that key has to be
    // converted before this one. An interval that is not positive counts as not configured, and 30
    // takes its place as the limit.
    int start = ctx->p->estimatorSimStartInterval;
    int bound = start > 0 ? start : kEstimatorStartDefault;
    int &field = *paramIntField(ctx, row);
    long w = 0;
    if (paramIntIn(value, 1, kMaxPositive, &w)) {
        // With a start interval of 20, a prediction of 15 is stored as it is, while 25 is reported
        // and replaced by 20.
        if (w > bound) {
            paramMessage(ctx, LOG_ERR,
                         "Value of ESTIMATOR_MAX_RUNTIME_PREDICTION <%d> cannot be larger than the value of "
                         "ESTIMATOR_SIM_START_INTERVAL <%d>. Using the value of ESTIMATOR_SIM_START_INTERVAL "
                         "<%d>.",
                         (int)w, bound, bound);
            field = start;
        } else {
            field = (int)w;
        }
        return PARAM_KEY_OK;
    }
    // After an unusable value the field changes only if a configured start interval is below 30:
    // 20 is copied into it, while with 60 the prediction already in the record stays.
    if (start > 0 && start < kEstimatorStartDefault) field = start;
    paramMessage(
        ctx, LOG_ERR,
        "Value <%s> of %s must be a positive integer between 1 and %d. Using the smaller value between "
        "default value <%d> and value of ESTIMATOR_SIM_START_INTERVAL <%d>.",
        value, row->key, kMaxPositive, kEstimatorStartDefault, bound);
    return PARAM_KEY_OK;
}

int paramEligibleSnapshot(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The switch is read from the record, so TRACK_ELIGIBLE_PENDINFO must have been converted
    // before this key. While it is 0 the value is not even checked and the field stays as it was.
    if (ctx->p->trackEligiblePendinfo == 0) {
        paramMessage(
            ctx, LOG_ERR,
            "Value of %s will not take effect until TRACK_ELIGIBLE_PENDINFO is enabled. Ignoring line.",
            row->key);
        return PARAM_KEY_OK;
    }
    return paramRuleBounded(ctx, row, value);
}

int paramEstimatorCpus(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramCpuList(ctx, row, value, paramStrField(ctx, row));
}

/* ---- Job information, dispatch order, timeouts ---- */

int paramMegabytes(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    // The row's offset must name a 64-bit field. The product is made in 64 bits because 2048
    // megabytes are already 2147483648 bytes, one more than an int can hold.
    if (!paramIntRuleValue(ctx, row, value, 0, &v)) return PARAM_KEY_OK;
    *reinterpret_cast<int64_t *>(reinterpret_cast<char *>(ctx->p) + row->offset) = (int64_t)v * 1048576;
    return PARAM_KEY_OK;
}

int paramRelaxDispatchOrder(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The mode stored is 0 for a refused value or in estimator mode, 1 for N, 2 for Y or for a
    // share list alone, and 3 when a duration was given.
    parameterInfo *p = ctx->p;
    // Both reuse times go back to -1 together with the mode, so limits from an earlier line do not
    // survive a change to a mode that has none.
    auto setMode = [p](int mode) {
        p->relaxJobDispatchOrder = mode;
        p->minAllocReuseTime = -1;
        p->maxAllocReuseTime = -1;
    };
    // The texts passed in must take six arguments: function, file, line, value, key and the
    // largest number allowed.
    auto refuse = [&](const char *fmt, const char *text) {
        setMode(0);
        paramWholeMessage(LOG_ERR, fmt, kFunc, fileOf(ctx), ctx->lineNum, text, row->key, kMaxPositive);
    };
    // Cleared before anything is checked, so that none of the early returns leaves share bits from
    // an earlier line behind.
    p->relaxJobDispatchOrderShare = 0;
    // Both texts start empty, so a part that the value does not have reads as absent below. Each
    // has room for RELAX_DISPATCH_TEXT_LEN characters and the terminator.
    char duration[RELAX_DISPATCH_TEXT_LEN + 1] = "";
    char share[RELAX_DISPATCH_TEXT_LEN + 1] = "";
    int rc = checkRelaxJobDispatchOrderStr(value, duration, share);
    // In estimator mode the value makes no difference: the mode becomes 0 before any of the
    // messages below could be written.
    if (getBatchEstimatorMode()) {
        setMode(0);
        return PARAM_KEY_OK;
    }
    if (strcasecmp(value, "N") == 0) {
        setMode(1);
        return PARAM_KEY_OK;
    }
    if (strcasecmp(value, "Y") == 0) {
        setMode(2);
        return PARAM_KEY_OK;
    }
    // The result of the check is looked at only after N and Y have been handled, so it does not
    // matter what the check says about those two words.
    if (rc != 0 || (!*duration && !*share)) {
        setMode(0);
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s in section Parameter ending at line %d: %s value <%s> is not valid; ignored", kFunc,
            fileOf(ctx), ctx->lineNum, row->key, value);
        return PARAM_KEY_OK;
    }
    return withCopies(value, [&]() -> int {
        if (*duration) {
            std::vector<std::string> w = words(duration);
            long lo = -1, hi = 0;
            // The order of the tests matters: w[0] is read only once the list is known not to be
            // empty, and w[1] only when there are two words. The first number may be 0, the second
            // must be at least 1.
            bool ok = !w.empty() && w.size() <= 2 && paramIntIn(w[0].c_str(), 0, kMaxPositive, &lo) &&
                      (w.size() == 1 || paramIntIn(w[1].c_str(), 1, kMaxPositive, &hi));
            if (!ok) {
                refuse("%s: File %s in section Parameter ending at line %d: Value <%s> of %s does not "
                       "consist of 1 "
                       "or 2 positive integers between 0 and %d; ignored",
                       value);
            } else if (w.size() == 2 && lo > hi) {
                refuse(
                    "%s: File %s in section Parameter ending at line %d: Value <%s> of %s minimum is greater "
                    "than maximum; ignored",
                    value);
            } else {
                p->relaxJobDispatchOrder = 3;
                // A single number is the maximum and leaves the minimum at -1: "30" gives -1 and
                // 30, while "10 30" gives 10 and 30.
                p->minAllocReuseTime = w.size() == 1 ? -1 : (int)lo;
                p->maxAllocReuseTime = w.size() == 1 ? (int)lo : (int)hi;
            }
        }
        if (!*share) return PARAM_KEY_OK;
        static const struct {
            const char *word;
            int bit;
        } kShares[] = {{"user", 1}, {"project", 2}, {"group", 4}};
        // Each word adds its own bit, so "user group" gives 1 + 4 = 5, and a repeated word changes
        // nothing.
        int bits = 0;
        for (const std::string &s : words(share)) {
            int bit = 0;
            for (const auto &k : kShares)
                if (strcasecmp(s.c_str(), k.word) == 0) bit = k.bit;
            // An unknown word refuses the whole value: a duration stored a few lines above is
            // dropped again by setMode, and the share bits stay 0.
            if (bit == 0) {
                setMode(0);
                paramWholeMessage(
                    LOG_ERR,
                    "%s: File %s in section Parameter ending at line %d: SHARE[%s] of %s is not "
                    "valid. Valid values are user, project, and group, with multiple values "
                    "separated by a space; Ignoring...",
                    kFunc, fileOf(ctx), ctx->lineNum, share, row->key);
                return PARAM_KEY_OK;
            }
            bits |= bit;
        }
        // A share list without a duration gets the same mode number as a plain Y; with a duration,
        // the mode chosen above stands.
        if (!*duration) {
            p->relaxJobDispatchOrder = 2;
            p->minAllocReuseTime = -1;
        }
        p->relaxJobDispatchOrderShare = bits;
        return PARAM_KEY_OK;
    });
}

int paramEvaluateTimeout(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return withCopies(value, [&]() -> int {
        std::string text(value);
        // The field holds milliseconds. A plain number is taken as seconds, so "5" becomes 5000,
        // while "500 ms" loses its unit and the blank before it and is stored as 500. The unit is
        // found in lower case only.
        long scale = 1000;
        size_t ms = text.find("ms");
        if (ms != std::string::npos) {
            text.resize(ms);
            while (!text.empty() && isBlank(text.back()))
                text.pop_back();
            scale = 1;
        }
        long v = 0;
        // The limit of the row applies to the number as written, before scaling, so it is the same
        // figure for seconds and for milliseconds. A refused value leaves the field unchanged.
        if (!paramIntIn(text.c_str(), 1, row->high, &v)) {
            paramMessage(ctx, LOG_ERR, row->message, value, row->high);
            return PARAM_KEY_OK;
        }
        // storeInt narrows to int, so for plain seconds the row's limit must not exceed 2147483,
        // which gives 2147483000 milliseconds.
        storeInt(ctx, row, v * scale);
        return PARAM_KEY_OK;
    });
}

int paramMaxPendSlots(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    // The limits come from the code, not from the row's low and high; only the fail value is taken
    // from the row. 0 is refused.
    if (paramIntIn(value, 1, kMaxPositive, &v)) {
        storeInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        LOG_ERR,
        "                        %s: File %s in section Parameters ending at line %d: Value <%s> of "
        "%s is not a positive integer between 1 and %d; ignored",
        kFunc, fileOf(ctx), ctx->lineNum, value, row->key, kMaxPositive);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

int paramFwdJobFactor(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // strtod runs only on text that isanumber_ accepts; anything else becomes -1.0, which is
    // outside the range below as well.
    double v = isanumber_(value) ? strtod(value, nullptr) : -1.0;
    // Accepted are values above -0.001 and below 2147483648. All others are left to paramRuleF,
    // and the three assignments below are skipped.
    if (!isanumber_(value) || v <= -0.001 || v >= 2147483648.0) return paramRuleF(ctx, row, value);
    /* The forward factor replaces any fairshare adjustment factor. */
    ctx->p->fwdJobFactor = (float)v;
    ctx->p->fairshareAdjustmentFactor = (float)v;
    ParamfwdJobFactor = (float)v;
    return PARAM_KEY_OK;
}

/* ---- Allocation planner and plans ---- */

int paramAllocationPlanner(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    parameterInfo *p = ctx->p;
    // The planner is switched on first and both limits are set to -1, so Y can return at once and
    // an item missing from a list keeps -1. N and refused lists switch it off again.
    p->allocationPlanner = 1;
    p->allocPlannerWindow = -1;
    p->allocPlannerMaxTime = -1;
    if (strcasecmp(value, "Y") == 0) return PARAM_KEY_OK;
    if (strcasecmp(value, "N") == 0) {
        p->allocationPlanner = 0;
        return PARAM_KEY_OK;
    }
    return withCopies(value, [&]() -> int {
        // All three fields are reset because earlier items may already be stored: in "window[60]
        // max_time[x]" the 60 is in the record by the time the second item fails.
        auto refuse = [&]() {
            paramMessage(
                ctx, LOG_ERR,
                "You specified an incorrect value <%s> for the keyword %s. Valid value are Y|y|N|n, or "
                "window[m]|max_time[n] where m is a positive integer between 1 and %d, and n is in "
                "between 1 and  %d respectively. Ignoring.",
                value, row->key, kMaxPlannerWindow, kMaxRuntimeMinutes);
            p->allocationPlanner = 0;
            p->allocPlannerWindow = -1;
            p->allocPlannerMaxTime = -1;
            return PARAM_KEY_OK;
        };
        // Only the first 1023 characters are read. An item cut off there has no closing bracket,
        // so the value is refused.
        std::string s(value, std::min(strlen(value), (size_t)1023));
        size_t i = 0;
        // Each pass takes one name[number] item and goes on behind its bracket. "window[60]
        // max_time[120]" stores 60, then 120, and then reaches the end of the text, which is the
        // way out for an accepted list. When an item is repeated, the last one counts.
        for (;;) {
            while (i < s.size() && isBlank(s[i]))
                i++;
            if (i == s.size()) return PARAM_KEY_OK;
            size_t open = s.find('[', i);
            // With no opening bracket, close becomes npos too, so the single test that follows
            // covers either bracket missing.
            size_t close = open == std::string::npos ? open : s.find(']', open + 1);
            if (close == std::string::npos) return refuse();
            std::string name = tvqconf::trimmed(s.substr(i, open - i));
            std::string number = tvqconf::trimmed(s.substr(open + 1, close - open - 1));
            long v = 0;
            // Name and number are tested together, so window[0] fails here, does not match
            // max_time either and ends in the refusal.
            if (strncasecmp(name.c_str(), "window", 6) == 0 &&
                paramIntIn(number.c_str(), 1, kMaxPlannerWindow, &v))
                p->allocPlannerWindow = (int)v;
            else if (strncasecmp(name.c_str(), "max_time", 8) == 0 &&
                     paramIntIn(number.c_str(), 1, kMaxRuntimeMinutes, &v))
                p->allocPlannerMaxTime = (int)v;
            else
                return refuse();
            i = close + 1;
        }
    });
}

int paramPlan(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    parameterInfo *p = ctx->p;
    // ALLOCATION_PLANNER must already be in the record when this key is converted. Without the
    // planner the value is not examined, and the reservation switch is turned off.
    if (p->allocationPlanner == 0) {
        paramMessage(
            ctx, LOG_ERR,
            "You specified <%s> for the keyword %s, but ALLOCATION_PLANNER is not enabled. Ignoring.", value,
            row->key);
        p->enableReserve = 0;
        return PARAM_KEY_OK;
    }
    // The three plan settings go straight into the record through these pointers. A result of 1
    // turns the reservation on, a negative one turns it off with a message, and any other turns it
    // off silently.
    int rc = validatePlanSettings(value, &p->planDelay, &p->planMaxJobs, &p->planRschedTime);
    p->enableReserve = rc == 1 ? 1 : 0;
    if (rc < 0)
        paramMessage(ctx, LOG_ERR,
                     "You specified an incorrect value <%s> for the keyword %s. Valid values are y|yes|n|no, "
                     "delay[n] (minutes) or max_jobs[m] rsched_time[t] (minutes) where n or t is a positive "
                     "integer between 0 and %d, and m is a positive integer between 1 and %d. Ignoring.",
                     value, row->key, kMaxPlanDelay, 2147483647);
    return PARAM_KEY_OK;
}

/* ---- Estimated run time ---- */

int paramEstimatedRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The value is minutes or hours:minutes, with an optional hostspec behind a slash.
    // "2:30/hostA" stores hostA and (2 * 60 + 30) * 60 = 9000 seconds.
    parameterInfo *p = ctx->p;
    // Points at the record's own string, which may still hold the hostspec of an earlier line; the
    // code below compares with it, replaces it or frees it.
    char **spec = &p->hostspecEstimatedRuntime;
    p->estimatedRuntime = -1;
    // Time and hostspec are dropped together, so that a refused value leaves neither half of an
    // earlier or a partly read setting.
    auto refuse = [&]() {
        p->estimatedRuntime = -1;
        free(*spec);
        *spec = nullptr;
        return PARAM_KEY_OK;
    };
    // Memory running out is treated like a refused value here and the read goes on. This differs
    // from withCopies, which is why the function has a try block of its own.
    auto copyFailed = [&]() {
        paramWholeMessage(LOG_ERR, "%s: %s() failed.", "tvq.conf:parseTimeLimit", "putstr_");
        return refuse();
    };
    try {
        std::string text(value);
        size_t slash = text.find('/');
        if (slash != std::string::npos) {
            std::string after = text.substr(slash + 1);
            text.resize(slash);
            // Takes the first word behind the slash as the hostspec and keeps what follows, so
            // that extra words can be reported. Nothing but blanks behind the slash counts as no
            // hostspec.
            size_t b = 0;
            while (b < after.size() && isBlank(after[b]))
                b++;
            size_t e = b;
            while (e < after.size() && !isBlank(after[e]))
                e++;
            std::string word = after.substr(b, e - b);
            std::string rest = tvqconf::trimmed(after.substr(e));
            if (!word.empty()) {
                // A hostspec equal to the stored one is fine; a different one refuses the whole
                // value. The message has to come before the refusal, which frees the stored name
                // that the message prints.
                if (*spec && word != *spec) {
                    paramMessage(
                        ctx, LOG_ERR,
                        "You specified <%s> for the keyword %s, hostspec %s conflicts with the previous "
                        "hostspec %s. Ignoring this hostspec.",
                        value, row->key, word.c_str(), *spec);
                    return refuse();
                }
                if (!rest.empty()) {
                    paramMessage(
                        ctx, LOG_ERR,
                        "You specified <%s> for the keyword %s, has extra parameters: %s. Ignoring this "
                        "parameter.",
                        value, row->key, rest.c_str());
                    return refuse();
                }
                // Stored before the time has been checked. If the time turns out to be bad, the
                // refusal below frees the name again.
                if (!paramSetString(spec, word.c_str())) return copyFailed();
            }
        }
        /* Minutes, or hours:minutes; the field holds seconds.  The sum is
         * made in 64 bits, so that a large hour count cannot wrap. */
        size_t colon = text.find(':');
        long first = 0, second = 0;
        // Without a colon this covers the whole text, since substr stops at the end of the string.
        // The limit of 35791394 minutes gives 2147483640 seconds, which still fits in an int.
        bool ok = paramIntIn(tvqconf::trimmed(text.substr(0, colon)).c_str(), 0, kMaxRuntimeMinutes, &first);
        if (colon != std::string::npos)
            ok = ok &&
                 paramIntIn(tvqconf::trimmed(text.substr(colon + 1)).c_str(), 0, kMaxRuntimeMinutes, &second);
        int64_t seconds = (int64_t)first * 60;
        if (colon != std::string::npos) seconds = (seconds + second) * 60;
        // Each part may be in range and the sum still too large: 600000:0 makes 2160000000 seconds
        // and is refused here. Minutes above 59 are accepted, so 1:90 counts as 150 minutes.
        if (!ok || seconds > INT32_MAX) {
            paramMessage(
                ctx, LOG_ERR,
                "You specified <%s> for the keyword %s, must be a positive integer between 0 and %d. "
                "Ignoring this parameter.",
                value, row->key, kMaxRuntimeMinutes);
            return refuse();
        }
        p->estimatedRuntime = (int)seconds;
    } catch (const std::bad_alloc &) {
        return copyFailed();
    }
    // A default hostspec is looked for only when none was given and absRunlimit is 0.
    if (*spec || p->absRunlimit != 0) return PARAM_KEY_OK;
    if (!p->defaultHostSpec) {
        /* The fastest host is known only once the hosts file is read. */
        needMaxHostSpec = 1;
        return PARAM_KEY_OK;
    }
    if (!paramSetString(spec, p->defaultHostSpec)) return paramOutOfMemory(strlen(p->defaultHostSpec) + 1);
    // The error number is put back after the message, so that this purely informational line
    // cannot change what a caller later reads from it.
    int saved = tvqerrno;
    paramMessage(ctx, LOG_INFO,
                 "The value <%s> for ESTIMATED_RUNTIME does not specify a hostspec. Using the value <%s> "
                 "configured for DEFAULT_HOST_SPEC.",
                 value, p->defaultHostSpec);
    tvqerrno = saved;
    return PARAM_KEY_OK;
}

int setMaxHostSpec(void) {
    // Returns 1 only when a name has been stored. 0 covers nothing to do, no record yet and no
    // memory, and of these only the last sets tvqerrno.
    if (!needMaxHostSpec) return 0;
    paramConf *holder = paramHolder();
    parameterInfo *p = holder ? holder->param : nullptr;
    if (!p) return 0;
    const char *name = "";
    float best = 0.0f;
    // The first host with the highest factor wins: with 1.0, 2.5 and 2.5 it is the second one,
    // because an equal factor is skipped. A host with a factor of 0 cannot win, as the search
    // starts from there. Without a host list the loop does not run and the name stays empty.
    for (int i = 0; hConf && hConf->hostRecList && i < hConf->nHosts; i++) {
        const hostInfoEnt *h = &hConf->hostRecList[i];
        /* A host whose model is unknown has no factor to compare. */
        if (!h->hostName || h->cpuFactor >= CONF_INFINIT_FLOAT || h->cpuFactor <= best) continue;
        best = h->cpuFactor;
        name = h->hostName;
    }
    if (!paramSetString(&p->hostspecEstimatedRuntime, name)) {
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
    needMaxHostSpec = 0;
    return 1;
}

/* ---- Reservations, run limits, SMT modes, images ---- */

int paramArAvailableStatus(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return withCopies(value, [&]() -> int {
        /* Quotes and blanks only separate the status words. */
        std::string out;
        // Remembers that a separator has been seen, so a run of quotes and blanks becomes one
        // space. Separators at the start are dropped, while those at the end leave one space: "ok
        // closed" written in quotes is stored as ok closed with a space behind it.
        bool gap = false;
        for (const char *s = value; *s; s++) {
            if (*s == '"' || *s == '\'' || isBlank(*s)) {
                gap = gap || !out.empty();
                continue;
            }
            if (gap) out += ' ';
            gap = false;
            out += *s;
        }
        if (gap) out += ' ';
        // The length is measured after the separators have been collapsed, so a longer raw value
        // may still fit. Above 511 characters the field keeps its old text.
        if (out.size() > kTextRoom - 1) {
            paramMessage(ctx, LOG_ERR, "Value <%s> of %s is longer than %d characters; ignored", value,
                         row->key, (int)(kTextRoom - 1));
            return PARAM_KEY_OK;
        }
        if (!paramSetString(paramStrField(ctx, row), out.c_str())) return paramOutOfMemory(out.size() + 1);
        return PARAM_KEY_OK;
    });
}

int paramKillJobsOverRunlimit(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const char *func = "parseKillJobsOverRunlimit";
    const int minInterval = 30, defaultWait = 10;
    int &interval = *paramIntField(ctx, row);
    // The key fills two fields, so its row needs a second offset, and that offset must name an
    // int.
    int &wait = *reinterpret_cast<int *>(reinterpret_cast<char *>(ctx->p) + row->offset2);
    return withCopies(value, [&]() -> int {
        std::string text(value);
        size_t colon = text.find(':');
        std::string first = tvqconf::trimmed(text.substr(0, colon));
        std::string second = colon == std::string::npos ? "" : tvqconf::trimmed(text.substr(colon + 1));
        // The form is interval:wait. "60:5" stores 60 and 5, "60" stores 60 and the default 10,
        // "60:x" does the same with a warning, and "20:5" sets both fields to -1 because 20 is
        // below 30.
        long iv = 0, wv = defaultWait;
        if (!paramIntIn(first.c_str(), minInterval, kMaxPositive, &iv)) {
            funcMessage(
                ctx, LOG_ERR, func,
                "The interval set in KILL_JOBS_OVER_RUNLIMIT must be a positive integer greater than or "
                "equal to %d; Ignored.",
                minInterval);
            paramMessage(ctx, LOG_ERR, "Failed to parse KILL_JOBS_OVER_RUNLIMIT=%s. Ignoring.", value);
            interval = -1;
            wait = -1;
            return PARAM_KEY_OK;
        }
        if (!second.empty() && !paramIntIn(second.c_str(), 1, kMaxPositive, &wv)) {
            funcMessage(ctx, LOG_WARNING, func,
                        "The wait time set in KILL_JOBS_OVER_RUNLIMIT must be a positive integer. Set to the "
                        "default value (%d).",
                        defaultWait);
            // Sets the default again, so the result does not depend on what the failed check left
            // in the variable.
            wv = defaultWait;
        }
        interval = (int)iv;
        wait = (int)wv;
        return PARAM_KEY_OK;
    });
}

int paramVakValidSmt(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const char *func = "checkVakValidSmt";
    parameterInfo *p = ctx->p;
    // Takes over the new list and frees the old one, so a list given to it must come from malloc
    // or realloc and must not be freed by the caller afterwards. List and count change together.
    auto store = [p](int *list, int count) {
        free(p->vakValidSmt);
        p->vakValidSmt = list;
        p->numVakValidSmt = count;
    };
    // Frees the list still being built and then stores an empty one, so a bad value also removes
    // the list of an earlier line.
    auto invalid = [&](int *list) {
        free(list);
        paramMessage(ctx, LOG_ERR, "invalid value <%s> of <%s> : ignored;", value, row->key);
        store(nullptr, 0);
        return PARAM_KEY_OK;
    };
    char *stripped = nullptr;
    stripQuotes(value, &stripped);
    if (!stripped) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", func, "malloc");
        return invalid(nullptr);
    }
    // Releases the stripped copy on each return below. The scan pointer s runs inside this copy,
    // so the holder has to live as long as the loop.
    std::unique_ptr<char, decltype(&free)> holder(stripped, free);
    int *list = nullptr;
    int count = 0, room = 0;
    bool duplicate = false;
    const char *s = stripped;
    for (;;) {
        while (isspace((unsigned char)*s))
            s++;
        if (!*s) break;
        const char *start = s;
        while (*s && !isspace((unsigned char)*s))
            s++;
        // The word is copied because paramIntIn needs a terminated string; more than 511
        // characters are cut.
        char word[512];
        size_t len = std::min((size_t)(s - start), sizeof word - 1);
        memcpy(word, start, len);
        word[len] = '\0';
        long v = 0;
        // One word that is not a number refuses the whole list, including the words already taken.
        // 0 is allowed.
        if (!paramIntIn(word, 0, INT32_MAX, &v)) return invalid(list);
        // Repeats are dropped and the first place is kept: "4 8 4" gives 4 and 8, a count of 2 and
        // one warning after the loop.
        if (std::find(list, list + count, (int)v) != list + count) {
            duplicate = true;
            continue;
        }
        if (count == room) {
            // Room for 10 numbers at first, doubled each time it is full. The new block gets its
            // own pointer because a failed realloc leaves the old list allocated, and invalid()
            // still has to free it.
            int newRoom = room ? room * 2 : 10;
            int *grown = static_cast<int *>(list ? realloc(list, sizeof(int) * (size_t)newRoom)
                                                 : malloc(sizeof(int) * (size_t)newRoom));
            if (!grown) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", func, list ? "realloc" : "malloc");
                return invalid(list);
            }
            list = grown;
            room = newRoom;
        }
        list[count++] = (int)v;
    }
    if (duplicate)
        paramMessage(ctx, LOG_WARNING, "duplicate values <%s> of <%s> : duplicates ignored;", value,
                     row->key);
    store(list, count);
    return PARAM_KEY_OK;
}

int paramDockerImageAffinity(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int yn = yesNo(value, false);
    if (yn < 0) {
        paramMessage(ctx, row->level, row->message, value, row->key);
        storeFail(ctx, row);
        return PARAM_KEY_OK;
    }
    /* Image affinity needs the image lists that only a refresh interval
     * keeps up to date. */
    if (yn == 1 && tq_getDockerImgUpdInterval() <= 0) {
        paramMessage(
            ctx, LOG_ERR,
            "The %s parameter only takes effect if the TAV_DOCKER_IMAGE_UPDATE_INTERVAL parameter is "
            "defined as a positive integer in the tav.conf file. Ignoring...",
            row->key);
        return PARAM_KEY_OK;
    }
    storeInt(ctx, row, yn);
    return PARAM_KEY_OK;
}

/* ---- Host attributes ---- */

int paramAttrTtl(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Both limits and the stored field are in minutes, but a number without m is in hours: "90m"
    // gives 90 and "2" gives 120. "5m" is raised to 10, and "200" makes 12000 and is lowered to
    // 6000, which is 100 hours.
    const int minMinutes = 10, maxMinutes = 6000;
    // A private copy is needed because the unit letter is cut off in place. If it cannot be made,
    // tvqerrno is set but the read goes on, unlike in withCopies.
    char *copy = strdup(value);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: Error in %s().", kFunc, "strdup");
        tvqerrno = TVQE_NO_MEM;
        return PARAM_KEY_OK;
    }
    std::unique_ptr<char, decltype(&free)> holder(copy, free);
    size_t len = strlen(copy);
    bool minutes = len > 0 && (copy[len - 1] == 'm' || copy[len - 1] == 'M');
    if (minutes) copy[len - 1] = '\0';
    long v = 0;
    if (!paramIntIn(copy, 0, INT32_MAX, &v)) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> must be a integer greater than 0. Ignoring.", copy,
                     row->key);
        return PARAM_KEY_OK;
    }
    /* Hours become minutes in 64 bits; the bounds below keep the result
     * small. */
    int64_t ttl = minutes ? (int64_t)v : (int64_t)v * 60;
    // Numbers outside the limits are moved to the nearer limit and reported, not refused; only
    // text that is no number leaves the field unchanged.
    if (ttl < minMinutes) {
        ttl = minMinutes;
        paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> below minimum allowed value. Setting to 10 minutes.",
                     value, row->key);
    } else if (ttl > maxMinutes) {
        ttl = maxMinutes;
        paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> exceeds maximum allowed value, Setting to 100 hours.",
                     value, row->key);
    }
    storeInt(ctx, row, (long)ttl);
    return PARAM_KEY_OK;
}

int paramAttrCreateUsers(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return withCopies(value, [&]() -> int {
        // Words are compared exactly, so None would be an ordinary name. "u1 u1" is refused as
        // repeated, "none u1" and "u1 none" as invalid, and "u1 all" is accepted and stored as
        // "all".
        bool none = false, all = false, nameAfterNone = false;
        std::set<std::string> names;
        for (const std::string &w : words(value)) {
            bool repeated = false;
            if (w == "none") {
                repeated = none;
                none = true;
            } else if (w == "all") {
                repeated = all;
                all = true;
            } else if (none) {
                // The loop can stop here, since a name after none already makes the value invalid.
                // A name before none is found afterwards because the set is not empty.
                nameAfterNone = true;
                break;
            } else {
                repeated = !names.insert(w).second;
            }
            if (repeated) {
                paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> is specified multiple times. Ignoring line.",
                             w.c_str(), row->key);
                return PARAM_KEY_OK;
            }
        }
        if (none && (nameAfterNone || all || !names.empty())) {
            paramMessage(
                ctx, LOG_ERR,
                "Value <%s> of <%s> is invalid. Valid syntax is \"none |(users user_groups ...)|(all)\". "
                "Ignoring line.",
                value, row->key);
            return PARAM_KEY_OK;
        }
        // "all" takes in any names beside it. Otherwise the value is stored as written, with its
        // own spacing, not rebuilt from the words.
        const char *stored = all ? "all" : value;
        if (!paramSetString(paramStrField(ctx, row), stored)) return paramOutOfMemory(strlen(stored) + 1);
        return PARAM_KEY_OK;
    });
}

/* ---- Rounding, dispatch packs, requeue codes ---- */

int paramRoundupDigits(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const long maxDigits = 10;
    return withCopies(value, [&]() -> int {
        char **fieldp = paramStrField(ctx, row);
        if (strcasecmp(value, "N") == 0) {
            if (!paramSetString(fieldp, "N")) return paramOutOfMemory(2);
            return PARAM_KEY_OK;
        }
        // The stored text is in capitals, without the original blanks and with one space behind
        // each closing bracket: "mem[2] tmp[3]" becomes "MEM[2] TMP[3] ".
        std::string out, digits;
        bool open = false, bad = false;
        // At most 512 characters are read. If the cut falls inside brackets, open is still true
        // after the loop and the value counts as bad.
        size_t len = std::min(strlen(value), kTextRoom);
        for (size_t i = 0; i < len && !bad; i++) {
            char c = value[i];
            if (isBlank(c)) continue;
            if (islower((unsigned char)c)) c = (char)toupper((unsigned char)c);
            out += c;
            if (c == '[') {
                bad = open;
                open = true;
                digits.clear();
            } else if (c == ']') {
                // A closing bracket needs an open one before it and a number from 1 to 10 between
                // them. Only the verdict matters, so no place for the number is passed.
                bad = !open || !paramIntIn(digits.c_str(), 1, maxDigits, nullptr);
                open = false;
                out += ' ';
            } else if (open) {
                digits += c;
                // The largest number allowed has two digits, so a third character ends the scan at
                // once.
                bad = digits.size() > 2;
            }
        }
        if (bad || open) {
            paramMessage(ctx, LOG_ERR,
                         "You specified an incorrect value <%s> for the keyword %s. Valid values are Y|N, "
                         "<attribute>[n] where n is a positive integer between 1 and %d. Ignoring.",
                         value, row->key, (int)maxDigits);
            // A bad value does not leave the old setting in place: after the message, Y is stored.
            out = "Y";
        }
        if (!paramSetString(fieldp, out.c_str())) return paramOutOfMemory(out.size() + 1);
        return PARAM_KEY_OK;
    });
}

int paramDispatchPackSize(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 0, kMaxPositive, &v)) {
        storeInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    // The message names the row's fail value as the one now in use, so the row needs a real number
    // there and not PARAM_KEEP.
    paramMessage(
        ctx, LOG_ERR,
        "JOB_DISPATCH_PACK_SIZE value <%s> is not an integer between 0 and %d; use the default value %d.",
        value, kMaxPositive, row->fail);
    storeFail(ctx, row);
    return PARAM_KEY_OK;
}

namespace {

/* The code ranges of a table, lowest first, so that the normalised text
 * does not depend on the table's layout. */
std::vector<codeRange> rangesOf(hTab *tab) {
    std::vector<codeRange> out;
    sTab cur;
    // The ranges are copied out, so sorting them does not disturb the table. Entries without a
    // range are passed over.
    for (hEnt *e = h_firstEnt_(tab, &cur); e; e = h_nextEnt_(&cur))
        if (e->hData) out.push_back(*reinterpret_cast<codeRange *>(e->hData));
    std::sort(out.begin(), out.end(),
              [](const codeRange &a, const codeRange &b) { return a.first < b.first; });
    return out;
}

void appendRanges(std::string &text, const std::vector<codeRange> &ranges, const char *mark) {
    // Large enough for the longest entry: the mark, two ints of up to 11 characters each, the
    // dash, the space and the terminator. Ranges 1-3 and 7 are written as "1-3 7 ", with a space
    // behind the last one too.
    char buf[64];
    for (const codeRange &r : ranges) {
        if (r.first == r.last)
            snprintf(buf, sizeof buf, "%s%d ", mark, r.first);
        else
            snprintf(buf, sizeof buf, "%s%d-%d ", mark, r.first, r.last);
        text += buf;
    }
}

/* The tables of one code-list check, released on every way out. */
struct CodeTables {
    hTab requeue, exclude;
    hTab *effective = nullptr;
    CodeTables() {
        h_initTab_(&requeue, 5);
        h_initTab_(&exclude, 5);
    }
    ~CodeTables() {
        h_freeTab_(&requeue, nullptr);
        h_freeTab_(&exclude, nullptr);
        // h_dupTab_ supplies this table through a pointer, so the table itself has to be freed
        // after its contents; the other two are members and need only the first step.
        if (effective) {
            h_freeTab_(effective, nullptr);
            free(effective);
        }
    }
    // A copy would share the same entries, and both destructors would release them.
    CodeTables(const CodeTables &) = delete;
    CodeTables &operator=(const CodeTables &) = delete;
};

/* Checks a requeue code list into its normalised text: requeue ranges, then
 * "~" ranges, merged and lowest first.  false with a reason (or none) when
 * the list is refused. */
bool checkRequeueCodes(const char *value, std::string *text, std::string *reason) {
    const char *func = "checkRequeueSetupVakApiError";
    bool debug = logclass != 0;
    // Returns false with the reason left empty, which makes the caller print its message without a
    // cause.
    auto failed = [func](const char *call) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", func, call);
        return false;
    };
    CodeTables t;
    // Each word is taken by value because the parser gets a writable pointer to it and long words
    // are shortened first.
    for (std::string w : words(value)) {
        if (w.size() > kTextRoom - 1) w.resize(kTextRoom - 1);
        int excluded = 0, first = 0, last = 0;
        const char *why = nullptr;
        if (parseRequeueSetupVakApiError(w.data(), &excluded, &first, &last, &why) != 0) {
            *reason = "Error parsing <" + w + ">" + (why ? std::string(" ") + why : std::string()) + ";";
            return false;
        }
        int isNew = 0;
        // Duplicates are recognised by the text of the word, separately for requeued and excluded
        // codes. Different words whose ranges overlap become separate entries and are left to the
        // merge after the loop.
        hEnt *e = h_addEnt_(excluded ? &t.exclude : &t.requeue, w.c_str(), &isNew);
        if (!e) return failed("h_addEnt_");
        if (!isNew) {
            if (debug) tq_syslog(LOG_DEBUG, "%s: word=<%s> is a duplicate", func, w.c_str());
            continue;
        }
        codeRange *r = static_cast<codeRange *>(calloc(1, sizeof(codeRange)));
        if (!r) return failed("calloc");
        *r = {first, last};
        // The table's data pointer is an int pointer, so the range is cast here and cast back
        // wherever an entry is read.
        e->hData = reinterpret_cast<int *>(r);
        const char *what = excluded ? "exclude" : "requeue on";
        if (!debug) continue;
        if (first == last)
            tq_syslog(LOG_DEBUG, "%s: word=<%s> %s %d", func, w.c_str(), what, first);
        else
            tq_syslog(LOG_DEBUG, "%s: word=<%s> %s %d-%d", func, w.c_str(), what, first, last);
    }
    // Both tables are merged before the copy is made, so that masking compares the final ranges
    // and not the single words.
    mergeEntriesInTbl(&t.requeue);
    mergeEntriesInTbl(&t.exclude);
    // Masked ranges are removed from this copy only. The stored text is built from the untouched
    // requeue table, so with requeue 5-6 and 10 and excluded 1-8, one effective range is left but
    // the text is "5-6 10 ~1-8 ".
    h_dupTab_(&t.effective, &t.requeue, myDupData);
    if (t.requeue.numEnts > 0 && (!t.effective || t.effective->numEnts != t.requeue.numEnts))
        return failed("h_dupTab_");
    /* Requeue ranges that an excluded range covers have no effect. */
    std::vector<hEnt *> masked;
    sTab cur;
    for (hEnt *e = h_firstEnt_(t.effective, &cur); e; e = h_nextEnt_(&cur)) {
        if (!e->hData) return failed("h_dupTab_");
        const codeRange *r = reinterpret_cast<codeRange *>(e->hData);
        sTab xcur;
        for (hEnt *x = h_firstEnt_(&t.exclude, &xcur); x; x = h_nextEnt_(&xcur)) {
            const codeRange *xr = reinterpret_cast<codeRange *>(x->hData);
            // Only a range that lies entirely inside one excluded range is masked: 1-8 covers 5-6,
            // but not 5-10, which still has codes of its own.
            if (!xr || r->first < xr->first || r->last > xr->last) continue;
            if (debug)
                tq_syslog(LOG_DEBUG, "%s: requeue <%s> masked by excluded <%s>", func, e->keyname,
                          x->keyname);
            // Entries are collected and deleted after the walk, because deleting one now would
            // change the table under its cursor. The break keeps an entry from being collected,
            // and then deleted, twice.
            masked.push_back(e);
            break;
        }
    }
    for (hEnt *e : masked)
        h_delEnt_(t.effective, e);
    if (!t.effective || t.effective->numEnts == 0) {
        *reason = "There are no effective requeue values configured;";
        return false;
    }
    std::string built;
    appendRanges(built, rangesOf(&t.requeue), "");
    appendRanges(built, rangesOf(&t.exclude), "~");
    if (built.size() > kTextRoom - 1) {
        /* Too long for its room: the list is kept as it was written. */
        tq_syslog(LOG_ERR, "%s: %s() failed.", func, "snprintf");
        built = value;
    }
    *text = built;
    return true;
}

} // namespace

int paramReschedUponVakSetupError(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The value either ends up as a checked text in the field or the field is cleared; nothing of
    // an earlier line remains after a failure.
    char **fieldp = paramStrField(ctx, row);
    std::string text, reason;
    bool ok = false;
    try {
        ok = checkRequeueCodes(value, &text, &reason);
    } catch (const std::bad_alloc &) {
        // Running out of memory only disables this feature and does not end the read, unlike in
        // the conversions that use withCopies.
        ok = false;
    }
    if (ok && paramSetString(fieldp, text.c_str())) return PARAM_KEY_OK;
    // Reached when the check refused the list and also when its text could not be stored. The
    // field becomes null in both cases.
    paramSetString(fieldp, nullptr);
    // The reason is empty when memory or a table call failed, and also when only the final store
    // failed; a refused word or a fully masked list supplies one.
    if (reason.empty())
        paramMessage(ctx, LOG_ERR, "Configured value <%s> for the keyword %s; feature disabled", value,
                     "REQUEUE_SETUP_VAK_API_ERROR");
    else
        paramMessage(ctx, LOG_ERR, "Configured value <%s> for the keyword %s; %s feature disabled", value,
                     "REQUEUE_SETUP_VAK_API_ERROR", reason.c_str());
    return PARAM_KEY_OK;
}
