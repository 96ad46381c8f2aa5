/* Conversions of the keys of the job start-time estimator, the
 * allocation planner and its plans, and the estimated run time with its
 * host specification. */
#include "batch/tvq.conf/tvq.paramplan.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <new>
#include <string>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

/* What the estimator assumes for a simulation start interval that is not
 * configured. */
const int kEstimatorStartDefault = 30;
/* Largest minute count whose seconds still fit in an int. */
const int kMaxRuntimeMinutes = 35791394;
const int kMaxPlannerWindow = 525600;
// The refusal text in paramPlan is the sole user of this value; validatePlanSettings decides which
// delays are accepted, so changing the number here alters the message and not the check.
const int kMaxPlanDelay = 525600;

} // namespace

// paramIntIn is tried first because the accepted number is needed again below; a value outside the
// row's range goes to paramRuleBounded, which reports it and stores the row's fail value. With no
// ESTIMATOR_MAX_RUNTIME_PREDICTION in the section, an interval of 20 also sets the prediction to
// 20, while 45 leaves it alone.
int paramEstimatorStart(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntIn(value, row->low, row->high, &v)) return paramRuleBounded(ctx, row, value);
    paramStoreInt(ctx, row, v);
    /* A short start interval also bounds the run-time prediction, unless
     * the section sets that itself. */
    if (!paramSectionValue(ctx, "ESTIMATOR_MAX_RUNTIME_PREDICTION") && v < kEstimatorStartDefault)
        ctx->p->estimatorMaxRuntimePrediction = (int)v;
    return PARAM_KEY_OK;
}

// Relies on trackEligiblePendinfo having been converted already. While that is 0 the value is not
// even parsed: the field keeps what it held, and the key still counts as handled.
int paramEligibleSnapshot(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (ctx->p->trackEligiblePendinfo == 0) {
        paramMessage(
            ctx, LOG_ERR,
            "Value of %s will not take effect until TRACK_ELIGIBLE_PENDINFO is enabled. Ignoring line.",
            row->key);
        return PARAM_KEY_OK;
    }
    return paramRuleBounded(ctx, row, value);
}

// Reads estimatorSimStartInterval, so that key must be converted before this one. With an interval
// of 20, a value of 15 is stored as 15, and 25 is reported and stored as 20.
int paramEstimatorRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int start = ctx->p->estimatorSimStartInterval;
    int bound = start > 0 ? start : kEstimatorStartDefault;
    int &field = *paramIntField(ctx, row);
    long w = 0;
    if (paramIntIn(value, 1, kParamMaxPositive, &w)) {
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
    // A value that is no positive integer can only lower the prediction: an interval of 20 is
    // taken over, but with one of 45, or none, the field keeps what it held.
    if (start > 0 && start < kEstimatorStartDefault) field = start;
    paramMessage(
        ctx, LOG_ERR,
        "Value <%s> of %s must be a positive integer between 1 and %d. Using the smaller value between "
        "default value <%d> and value of ESTIMATOR_SIM_START_INTERVAL <%d>.",
        value, row->key, kParamMaxPositive, kEstimatorStartDefault, bound);
    return PARAM_KEY_OK;
}

int paramEstimatorCpus(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramCpuList(ctx, row, value, paramStrField(ctx, row));
}

// The planner is switched on and both limits are set to -1 before parsing, so a plain Y needs
// nothing more and a list fills in just the limits it names.
int paramAllocationPlanner(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    parameterInfo *p = ctx->p;
    p->allocationPlanner = 1;
    p->allocPlannerWindow = -1;
    p->allocPlannerMaxTime = -1;
    if (strcasecmp(value, "Y") == 0) return PARAM_KEY_OK;
    if (strcasecmp(value, "N") == 0) {
        p->allocationPlanner = 0;
        return PARAM_KEY_OK;
    }
    return paramCatchCopies(value, [&]() -> int {
        // Items are stored as they are parsed, so a refusal has to undo earlier ones as well: in
        // "window[60] other[5]" the 60 is already stored when the second item fails, and the
        // planner ends up off with both limits at -1.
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
        // At most 1023 characters are looked at; an item cut in two by that limit loses its
        // closing bracket and gets the whole value refused.
        std::string s(value, std::min(strlen(value), (size_t)1023));
        size_t i = 0;
        // Each pass takes one name[number] item. For "window[60] max_time[30]" the first pass
        // finds the brackets at 6 and 9, stores 60 and resumes at 10, where the blank is skipped.
        // Items may come in either order, and a repeated one overwrites the earlier.
        for (;;) {
            while (i < s.size() && paramIsBlank(s[i]))
                i++;
            if (i == s.size()) return PARAM_KEY_OK;
            size_t open = s.find('[', i);
            // Without an opening bracket the second search is skipped, since npos + 1 wraps to 0
            // and would search from the start of the string.
            size_t close = open == std::string::npos ? open : s.find(']', open + 1);
            if (close == std::string::npos) return refuse();
            std::string name = tvqconf::trimmed(s.substr(i, open - i));
            std::string number = tvqconf::trimmed(s.substr(open + 1, close - open - 1));
            long v = 0;
            // Just the first six characters are compared, ignoring case, so a longer name that
            // begins with "window" is taken too; max_time is matched the same way on eight.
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

// Depends on ALLOCATION_PLANNER having been converted first, because a planner that is off forces
// enableReserve to 0 whatever the value says.
int paramPlan(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    parameterInfo *p = ctx->p;
    if (p->allocationPlanner == 0) {
        paramMessage(
            ctx, LOG_ERR,
            "You specified <%s> for the keyword %s, but ALLOCATION_PLANNER is not enabled. Ignoring.", value,
            row->key);
        p->enableReserve = 0;
        return PARAM_KEY_OK;
    }
    // Three outcomes: 1 enables reservation, a negative result disables it with a message, and any
    // other result disables it silently.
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

int paramEstimatedRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    parameterInfo *p = ctx->p;
    char **spec = &p->estimatedRuntimeHostSpec;
    p->estimatedRuntime = -1;
    // Run time and host specification are dropped together, so a refused line leaves neither half
    // behind. The string is released with free, so the field must hold malloc memory or null.
    auto refuse = [&]() {
        p->estimatedRuntime = -1;
        free(*spec);
        *spec = nullptr;
        return PARAM_KEY_OK;
    };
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
            size_t b = 0;
            while (b < after.size() && paramIsBlank(after[b]))
                b++;
            size_t e = b;
            while (e < after.size() && !paramIsBlank(after[e]))
                e++;
            std::string word = after.substr(b, e - b);
            std::string rest = tvqconf::trimmed(after.substr(e));
            // A slash with nothing but blanks after it counts as no host specification, so "90/"
            // goes on to the fallback below.
            if (!word.empty()) {
                // The field may already hold a specification when this runs; repeating the same
                // name is accepted, and a different one discards both the old name and the run
                // time.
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
                // Stored before the time has been checked, which is why the later refusal must
                // free it again.
                if (!paramSetString(spec, word.c_str())) return copyFailed();
            }
        }
        /* Minutes, or hours:minutes; the field holds seconds.  The sum is
         * made in 64 bits, so that a large hour count cannot wrap. */
        size_t colon = text.find(':');
        long first = 0, second = 0;
        bool ok = paramIntIn(tvqconf::trimmed(text.substr(0, colon)).c_str(), 0, kMaxRuntimeMinutes, &first);
        if (colon != std::string::npos)
            ok = ok &&
                 paramIntIn(tvqconf::trimmed(text.substr(colon + 1)).c_str(), 0, kMaxRuntimeMinutes, &second);
        // "90" gives 90 * 60 = 5400, and "1:30" gives (1 * 60 + 30) * 60 = 5400 as well. The
        // minutes part may exceed 59. The upper limit matters for the colon form: 596523:14 is
        // 2147483640 seconds and fits, 596523:15 is 2147483700 and is refused.
        int64_t seconds = (int64_t)first * 60;
        if (colon != std::string::npos) seconds = (seconds + second) * 60;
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
    // A host specification is looked for only when the line gave none and absRunlimit is 0, so
    // absRunlimit and defaultHostSpec must be settled before this key is converted.
    if (*spec || p->absRunlimit != 0) return PARAM_KEY_OK;
    if (!p->defaultHostSpec) {
        /* The fastest host is known only once the hosts file is read. */
        needMaxHostSpec = 1;
        return PARAM_KEY_OK;
    }
    if (!paramSetString(spec, p->defaultHostSpec)) return paramOutOfMemory(strlen(p->defaultHostSpec) + 1);
    // The notice is informational, so tvqerrno is put back in case writing the message changed it.
    int saved = tvqerrno;
    paramMessage(ctx, LOG_INFO,
                 "The value <%s> for ESTIMATED_RUNTIME does not specify a hostspec. Using the value <%s> "
                 "configured for DEFAULT_HOST_SPEC.",
                 value, p->defaultHostSpec);
    tvqerrno = saved;
    return PARAM_KEY_OK;
}

// Completes what paramEstimatedRuntime left open. With no parameter record yet it returns 0 and
// leaves the flag set, so a later call can still do the work.
int setMaxHostSpec(void) {
    if (!needMaxHostSpec) return 0;
    paramConf *holder = paramHolder();
    parameterInfo *p = holder ? holder->param : nullptr;
    if (!p) return 0;
    const char *name = "";
    float best = 0.0f;
    for (int i = 0; hConf && hConf->hostRecList && i < hConf->nHosts; i++) {
        // The comparison with best is strict about ties: for factors 2.0, 8.5 and 8.5 the second
        // host is kept. The name found is a pointer into the host table until paramSetString takes
        // it.
        const hostInfoEnt *h = &hConf->hostRecList[i];
        /* A host whose model is unknown has no factor to compare. */
        if (!h->hostName || h->cpuFactor >= CONF_INFINIT_FLOAT || h->cpuFactor <= best) continue;
        best = h->cpuFactor;
        name = h->hostName;
    }
    if (!paramSetString(&p->estimatedRuntimeHostSpec, name)) {
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
    // Cleared only after the name has been stored; clearing it earlier would lose the request when
    // memory runs out.
    needMaxHostSpec = 0;
    return 1;
}
