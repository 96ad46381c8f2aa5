/* Conversions of the keys of the scheduling cycle and of dispatch: the
 * intervals of the cycle and its plug-in, job priorities over time, the
 * job ID range, job chunks, the CPUs of the query daemon, the order,
 * placement and packing of dispatched jobs, pending and dependency limits. */
#include "batch/tvq.conf/tvq.paramsched.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

/* Minutes that still fit in seconds; more are stored as the largest
 * interval. */
const int kMaxChunkMinutes = 35791393;

/* Messages whose head leaves out the section. */
void __attribute__((format(printf, 3, 4)))
endingAtMessage(const paramCtx *ctx, int level, const char *fmt, ...) {
    // Formatting happens here first because the head with reader, file and line has to stand in
    // front of the text in one message. vsnprintf cuts the text at 8191 characters and still ends
    // it with a zero byte. The result travels on as the argument of a %s, so a percent sign inside
    // a quoted value is not read as a conversion a second time.
    char text[8192];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    paramWholeMessage(level, "%s: File %s ending at line %d: %s", kParamReader, paramFileName(ctx),
                      ctx->lineNum, text);
}

} // namespace

// Stores the number and, when a unit letter follows it, a unit code at offset2: 1 for seconds, 2
// for minutes. The number is not converted, so "5m" stores 5 and 2, not 300. A bare number leaves
// the unit field as it was, and a refused value changes neither field.
int paramJobAcceptInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 0, kParamMaxPositive, &v)) {
        *paramIntField(ctx, row) = (int)v;
        return PARAM_KEY_OK;
    }
    return paramWithCopies(value, [&]() -> int {
        std::string number(value);
        // back() on an empty string is undefined, so an empty value gets '\0' as its unit. That
        // yields unit code 0 and leads to the message below.
        char unit = number.empty() ? '\0' : number.back();
        if (!number.empty()) number.pop_back();
        int unitCode = (unit == 's' || unit == 'S') ? 1 : (unit == 'm' || unit == 'M') ? 2 : 0;
        // The number is checked without its letter, against the same range as a bare one: "30S" is
        // cut to "30" and passes with unit code 1.
        if (unitCode == 0 || !paramIntIn(number.c_str(), 0, kParamMaxPositive, &v)) {
            paramMessage(ctx, LOG_ERR,
                         "Incorrect JOB_ACCEPT_INTERVAL value <%s>. JOB_ACCEPT_INTERVAL must be an integer "
                         "between 0 and %d. Optional interval units are S|s|M|m. Ignored.",
                         value, kParamMaxPositive);
            return PARAM_KEY_OK;
        }
        *paramIntField(ctx, row) = (int)v;
        paramFieldAt<int>(ctx, row->offset2) = unitCode;
        return PARAM_KEY_OK;
    });
}

int paramXnoticeChkIntvl(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    // A false result ends the key here: nothing is stored by this function and the debug line is
    // not written.
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    *paramIntField(ctx, row) = (int)v;
    tq_syslog(LOG_DEBUG, "%s: XNOTICE_CHK_INTVL is %d", kParamReader, *paramIntField(ctx, row));
    return PARAM_KEY_OK;
}

// Splits at the first slash: "5/10" stores 5 in the row's own field and 10 minutes at offset2.
// Both halves must be at least 1, and both are parsed before either is stored, so a bad time
// cannot leave a new priority beside an old time.
int paramJobPriorityOverTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        std::string text(value);
        size_t slash = text.find('/');
        long prio = 0, minutes = 0;
        // The missing slash has to be tested first. npos + 1 wraps to 0, so without this test the
        // second substr would take the whole text as the time.
        if (slash == std::string::npos ||
            !paramIntIn(text.substr(0, slash).c_str(), 1, kParamMaxPositive, &prio) ||
            !paramIntIn(text.substr(slash + 1).c_str(), 1, kParamMaxPositive, &minutes)) {
            paramMessage(ctx, LOG_ERR,
                         "Value <%s> of %s is not in format value/time (time in minutes) or value is not "
                         "positive; ignored",
                         value, row->key);
            return PARAM_KEY_OK;
        }
        *paramIntField(ctx, row) = (int)prio;
        paramFieldAt<int>(ctx, row->offset2) = (int)minutes;
        return PARAM_KEY_OK;
    });
}

// Reads an interval (5 to 300) and an optional minimum (0 to 300). A word out of range is reported
// and replaced, not refused: "400 20" stores 300 and 20. Words after the second are passed over
// without a message.
int paramHubRefreshTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const int lo = 5, hi = 300, minHi = 300;
    return paramWithCopies(value, [&]() -> int {
        std::vector<std::string> words = tvqconf::blankWords(value);
        int &interval = *paramIntField(ctx, row);
        // A blank value sets the shortest interval without a message and leaves the minimum alone.
        if (words.empty()) {
            interval = lo;
            return PARAM_KEY_OK;
        }
        long v = 0;
        if (paramIntIn(words[0].c_str(), lo, hi, &v)) {
            interval = (int)v;
        } else {
            // The null result pointer makes this a pure range test. A number above 300 is lowered
            // to 300, anything else ends at 5: "400" gives 300, while "3" and "abc" give 5.
            interval = paramIntIn(words[0].c_str(), hi + 1, INT32_MAX, nullptr) ? hi : lo;
            paramWholeMessage(
                LOG_WARNING,
                "%s: File%s in section Parameters ending at line %d: HUB_REFRESH_TIME value %s is not valid. "
                "Specify an integer between %d and %d. Using value %d.",
                kParamReader, paramFileName(ctx), ctx->lineNum, words[0].c_str(), lo, hi, interval);
        }
        // With a single word, neither the minimum nor isDefaultMinHubRefreshTime is touched.
        if (words.size() < 2) return PARAM_KEY_OK;
        int &minimum = paramFieldAt<int>(ctx, row->offset2);
        // A minimum in range also clears isDefaultMinHubRefreshTime, which marks it as set by the
        // site. The replacement values further down leave that flag as it is.
        if (paramIntIn(words[1].c_str(), 0, minHi, &v)) {
            minimum = (int)v;
            isDefaultMinHubRefreshTime = 0;
            return PARAM_KEY_OK;
        }
        // Here the two fallbacks are not the two bounds: "500" is lowered to 300, but text or a
        // negative number becomes 10, not 0.
        minimum = paramIntIn(words[1].c_str(), minHi + 1, INT32_MAX, nullptr) ? minHi : 10;
        paramWholeMessage(
            LOG_ERR,
            "%s: File%s in section Parameters ending at line %d: minimum HUB_REFRESH_TIME value %s is not "
            "valid. Specify an integer between %d and %d or let minimum HUB_REFRESH_TIME use a system "
            "generated default value.",
            kParamReader, paramFileName(ctx), ctx->lineNum, words[1].c_str(), 0, minHi);
        return PARAM_KEY_OK;
    });
}

int paramNoqRusageUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 0, &v)) return PARAM_KEY_OK;
    /* 0 turns the updates off: the longest interval. */
    *paramIntField(ctx, row) = v == 0 ? CONF_INFINIT_INT : (int)v;
    return PARAM_KEY_OK;
}

// In an execution cluster a valid number is answered with a message and CONF_INFINIT_INT, while an
// invalid one is passed over silently and leaves the field alone. Elsewhere the value must lie
// between row->low and kParamMaxPositive; row->low is both the lower bound and the default stored
// for a refused value.
int paramMaxJobid(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &maxJobid = *paramIntField(ctx, row);
    if (getGridBrokerExecutionFlag4Lib() == 1) {
        /* An execution cluster takes its job IDs from the broker. */
        if (paramIntIn(value, 1, kParamMaxPositive, nullptr)) {
            maxJobid = CONF_INFINIT_INT;
            paramMessage(ctx, LOG_ERR,
                         "MAX_JOBID is ignored in TAV/QZ execution cluster, use default value %d.",
                         CONF_INFINIT_INT);
        }
        return PARAM_KEY_OK;
    }
    long v = 0;
    if (paramIntIn(value, row->low, kParamMaxPositive, &v)) {
        maxJobid = (int)v;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        LOG_ERR,
        "%s: File%s in section Parameters ending at line %d: maxJobId value %s not in [%d, %d], use default "
        "value %d;",
        kParamReader, paramFileName(ctx), ctx->lineNum, value, row->low, kParamMaxPositive, row->low);
    maxJobid = row->low;
    return PARAM_KEY_OK;
}

// Takes minutes and stores seconds: 10 becomes 600. The largest product computed is 35791393 * 60
// = 2147483580, which a 32-bit int still holds; anything longer is stored as kParamMaxPositive
// without a message.
int paramChunkJobDuration(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    *paramIntField(ctx, row) = v > kMaxChunkMinutes ? kParamMaxPositive : (int)(v * 60);
    return PARAM_KEY_OK;
}

// Stores the interval in milliseconds and, from a second word, a maximum. "5" gives 5000 and
// "500ms" gives 500; "500ms 10" gives 500 and a maximum of 10, as the maximum is stored as
// written, without the scale. If the interval is refused, both fields keep their values.
int paramJobSchedulingInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        std::string text(value);
        size_t ms = text.find("ms");
        // Two blanks replace the unit instead of its being deleted, so "500ms" and "500 ms" split
        // into the same words and "500ms10" gives 500 and 10, not 50010. This must come before the
        // split, where a detached "ms" would otherwise count as the second word.
        if (ms != std::string::npos) text.replace(ms, 2, "  ");
        long scale = ms != std::string::npos ? 1 : 1000;
        std::vector<std::string> words = tvqconf::blankWords(text);
        long v = 0;
        /* Seconds beyond what milliseconds hold in the field are refused
         * rather than cut down to a different interval. */
        if (words.empty() || !paramIntIn(words[0].c_str(), 0, kParamMaxPositive / scale, &v)) {
            paramMessage(ctx, LOG_ERR, "value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored", value);
            return PARAM_KEY_OK;
        }
        *paramIntField(ctx, row) = (int)(v * scale);
        if (words.size() < 2) return PARAM_KEY_OK;
        int &maximum = paramFieldAt<int>(ctx, row->offset2);
        // The default is stored before the second word is judged, so a refused word ends in the
        // default and not in a value left from before.
        maximum = paramMembers::maxJobSchedulingInterval.def;
        if (!paramIntIn(words[1].c_str(), 0, kParamMaxPositive, &v)) {
            paramMessage(ctx, LOG_ERR, "value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored <%s> ",
                         value, words[1].c_str());
            return PARAM_KEY_OK;
        }
        maximum = (int)v;
        // A third word is reported, but the interval and the maximum already stored stand.
        if (words.size() > 2)
            paramMessage(ctx, LOG_ERR, "value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored <%s> ",
                         value, words[2].c_str());
        return PARAM_KEY_OK;
    });
}

int paramHubQueryCpus(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramCpuList(ctx, row, value, paramStrField(ctx, row));
}

// The result goes to the global cleanTimeoutJobWait4PDone, not to a field found through the row.
// Numbers from 1 to row->high are taken; anything else sets 0. The debug line follows both
// branches, so it shows the value in effect.
int paramCleanPdoneTimeout(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 1, row->high, &v)) {
        cleanTimeoutJobWait4PDone = (int)v;
    } else {
        /* Information only: the read counts this as clean. */
        int saved = tvqerrno;
        paramMessage(ctx, row->level,
                     "%s defined in tvq.params should be larger than 0 and less than 720, invalid setting is "
                     "ignored.",
                     kParamReader);
        tvqerrno = saved;
        cleanTimeoutJobWait4PDone = 0;
    }
    tq_syslog(LOG_DEBUG, "%s: TVQ_CLEAN_PDONE_TIMEOUT was set to %d multiple CLEAN_PERIOD",
              paramFileName(ctx), cleanTimeoutJobWait4PDone);
    return PARAM_KEY_OK;
}

// Two tests instead of one, so that the message can tell a value that is no positive integer from
// one that is merely below row->low. Both cases end with row->fail in the field.
int paramSchedMetricSamplePeriod(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    int &period = *paramIntField(ctx, row);
    if (!paramIntIn(value, 1, kParamMaxPositive, &v)) {
        paramMessage(ctx, LOG_ERR, "invalid value <%s> of <%s> : default value <%d> will be used.", value,
                     row->key, row->fail);
        period = row->fail;
    } else if (v < row->low) {
        paramMessage(ctx, LOG_ERR,
                     " Value <%s> of %s is less than %d seconds : default value <%d> will be used.", value,
                     row->key, row->low, row->fail);
        period = row->fail;
    } else {
        period = (int)v;
    }
    return PARAM_KEY_OK;
}

// Collects the words of the value into a bit mask. A single unknown word or a forbidden
// combination stores 0 for the whole line, and a blank value stores 0 as well.
// "HIGH_QUEUE_PRIORITY" alone gives 4, to which bit 2 is added, so 6 is stored.
int paramNoqScheduleEnhance(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Names the three bits that the checks below test by themselves; the other three appear as
    // plain numbers in the table and again in needsCount, so both places must change together.
    // Each value has to stay a separate power of two.
    enum { RESOURCE_ONLY = 1, COUNT_PREEMPTABLE = 2, DYN_CLUSTER_WEIGHTING = 32 };
    static const paramWord kEnhance[] = {
        {"RESOURCE_ONLY", RESOURCE_ONLY}, {"COUNT_PREEMPTABLE", COUNT_PREEMPTABLE},
        {"HIGH_QUEUE_PRIORITY", 4},       {"PREEMPTABLE_QUEUE_PRIORITY", 8},
        {"PENDING_WHEN_NOSLOTS", 16},     {"DYN_CLUSTER_WEIGHTING", DYN_CLUSTER_WEIGHTING},
    };
    /* The priorities that count preemptable resources whether asked or not. */
    const int needsCount = 4 | 8 | 16;
    return paramWithCopies(value, [&]() -> int {
        int mask = 0;
        bool refused = false;
        for (const std::string &word : paramReaderWords(value)) {
            int bit = 0;
            if (paramFindWord(word.c_str(), kEnhance, &bit)) {
                mask |= bit;
                continue;
            }
            // The loop goes on after an unknown word so that each one gets its own message. The
            // refusal is kept in a flag because the mask may already hold bits of valid words.
            endingAtMessage(ctx, LOG_ERR, "NOQ_PLUGIN_SCHEDULE_ENHANCE value <%s> is not valid; Line ignored",
                            word.c_str());
            refused = true;
        }
        // RESOURCE_ONLY and DYN_CLUSTER_WEIGHTING must each stand alone, which holds when the mask
        // equals the one bit. With both given the mask is 1 | 32 = 33, and just this first branch
        // reports it.
        if ((mask & RESOURCE_ONLY) && mask != RESOURCE_ONLY) {
            endingAtMessage(
                ctx, LOG_ERR,
                "RESOURCE_ONLY cannot be used with other NOQ_PLUGIN_SCHEDULE_ENHANCE settings. Line "
                "ignored.");
            refused = true;
        } else if ((mask & DYN_CLUSTER_WEIGHTING) && mask != DYN_CLUSTER_WEIGHTING) {
            endingAtMessage(
                ctx, LOG_ERR,
                "DYN_CLUSTER_WEIGHTING cannot be used with other NOQ_PLUGIN_SCHEDULE_ENHANCE settings. "
                "Line ignored.");
            refused = true;
        } else if (mask != 0 && !(mask & COUNT_PREEMPTABLE)) {
            /* Told whenever the list leaves COUNT_PREEMPTABLE out, so that a
             * site reads what the three priorities would bring along. */
            endingAtMessage(
                ctx, LOG_NOTICE,
                "if any one of HIGH_QUEUE_PRIORITY, PREEMPTABLE_QUEUE_PRIORITY or PENDING_WHEN_NOSLOTS "
                "is set, COUNT_PREEMPTABLE is automatically set.");
        }
        // PREEMPTABLE_QUEUE_PRIORITY with PENDING_WHEN_NOSLOTS makes 8 | 16 = 24 and becomes 26
        // here. The step also runs for a refused line, where the store below discards the mask.
        if (mask & needsCount) mask |= COUNT_PREEMPTABLE;
        *paramIntField(ctx, row) = refused ? 0 : mask;
        return PARAM_KEY_OK;
    });
}

// 0 is a valid interval. A refused value is reported and leaves the field as it was, with no
// fallback stored.
int paramNoqUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 0, kParamMaxPositive, &v))
        *paramIntField(ctx, row) = (int)v;
    else
        endingAtMessage(ctx, LOG_ERR, "Value <%s> of %s is not zero or a positive integer.", value, row->key);
    return PARAM_KEY_OK;
}

// paramFindWord writes the code of a known word straight into the field. Otherwise row->fail is
// stored; the message promises "any", which holds as long as row->fail is 1, the code of that
// word.
int paramJobDistributeOnHost(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const paramWord kDistribute[] = {{"any", 1}, {"balance", 2}, {"pack", 3}};
    int &field = *paramIntField(ctx, row);
    if (paramFindWord(value, kDistribute, &field)) return PARAM_KEY_OK;
    paramMessage(
        ctx, row->level,
        "value <%s> for keyword JOB_DISTRIBUTE_ON_HOST not recognized. Default value \"any\" is used", value);
    field = row->fail;
    return PARAM_KEY_OK;
}

// A negative answer from paramYesNo means the value is neither yes nor no. Though the message
// speaks of ignoring the key, row->fail is then written to the field.
int paramAdaptiveChunking(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    int yn = paramYesNo(value, false);
    if (yn >= 0) {
        field = yn;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        row->level,
        "%s: File %s in the Parameters section ending at line %d: Value <%s> for %s is not valid. "
        "Ignoring %s.",
        kParamReader, paramFileName(ctx), ctx->lineNum, value, row->key, row->key);
    field = row->fail;
    return PARAM_KEY_OK;
}

// Sets relaxJobDispatchOrder to 0 for a refused value or in estimator mode, 1 for N, 2 for Y or
// for shares without a duration, and 3 for an accepted duration. The fields are reached by name
// through ctx->p; the row serves just for the key in the messages.
int paramRelaxDispatchOrder(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    parameterInfo *p = ctx->p;
    // The mode and both reuse times change together, so that no times of an earlier setting stay
    // beside a mode that has none. -1 stands for a time that is not set.
    auto setMode = [p](int mode) {
        p->relaxJobDispatchOrder = mode;
        p->minAllocReuseTime = -1;
        p->maxAllocReuseTime = -1;
    };
    // The arguments have one fixed order: reader, file, line, text, key, limit. A format may leave
    // out the last, as the one about minimum and maximum does, because surplus printf arguments
    // are ignored; it may not reorder them.
    auto refuse = [&](const char *fmt, const char *text) {
        setMode(0);
        paramWholeMessage(LOG_ERR, fmt, kParamReader, paramFileName(ctx), ctx->lineNum, text, row->key,
                          kParamMaxPositive);
    };
    // Cleared before anything else, so that each return ahead of the final store leaves no share
    // bits behind.
    p->relaxJobDispatchOrderShare = 0;
    // Both texts start empty because the tests below take an empty text for a part that was not
    // given. The extra byte is room for the terminator.
    char duration[RELAX_DISPATCH_TEXT_LEN + 1] = "";
    char share[RELAX_DISPATCH_TEXT_LEN + 1] = "";
    int rc = checkRelaxJobDispatchOrderStr(value, duration, share);
    // The estimator runs without relaxed order whatever the value says, and no message is written,
    // even for an invalid value.
    if (getBatchEstimatorMode()) {
        setMode(0);
        return PARAM_KEY_OK;
    }
    // N and Y are settled before rc is looked at, so the outcome of the format check counts for
    // other values alone.
    if (strcasecmp(value, "N") == 0) {
        setMode(1);
        return PARAM_KEY_OK;
    }
    if (strcasecmp(value, "Y") == 0) {
        setMode(2);
        return PARAM_KEY_OK;
    }
    if (rc != 0 || (!*duration && !*share)) {
        setMode(0);
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s in section Parameter ending at line %d: %s value <%s> is not valid; ignored",
            kParamReader, paramFileName(ctx), ctx->lineNum, row->key, value);
        return PARAM_KEY_OK;
    }
    return paramCatchCopies(value, [&]() -> int {
        if (*duration) {
            std::vector<std::string> w = paramWords(duration);
            long lo = -1, hi = 0;
            // One word is the maximum, two are minimum and maximum: "30" stores -1 and 30, "10 60"
            // stores 10 and 60. A single 0 passes, but with two words the second must be at least
            // 1. Equal numbers are accepted, since the next test refuses a minimum that is
            // greater.
            bool ok = !w.empty() && w.size() <= 2 && paramIntIn(w[0].c_str(), 0, kParamMaxPositive, &lo) &&
                      (w.size() == 1 || paramIntIn(w[1].c_str(), 1, kParamMaxPositive, &hi));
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
                p->minAllocReuseTime = w.size() == 1 ? -1 : (int)lo;
                p->maxAllocReuseTime = w.size() == 1 ? (int)lo : (int)hi;
            }
        }
        if (!*share) return PARAM_KEY_OK;
        static const struct {
            const char *word;
            int bit;
        } kShares[] = {{"user", 1}, {"project", 2}, {"group", 4}};
        // The bits are joined with OR, so repeating a name changes nothing: "user group user"
        // gives 1 | 4 = 5.
        int bits = 0;
        for (const std::string &s : paramWords(share)) {
            int bit = 0;
            for (const auto &k : kShares)
                if (strcasecmp(s.c_str(), k.word) == 0) bit = k.bit;
            // One unknown name drops the whole key. setMode(0) takes back mode 3 and the times a
            // valid duration has just stored, and the share field is still 0 because the bits are
            // written after the loop.
            if (bit == 0) {
                setMode(0);
                paramWholeMessage(
                    LOG_ERR,
                    "%s: File %s in section Parameter ending at line %d: SHARE[%s] of %s is not "
                    "valid. Valid values are user, project, and group, with multiple values "
                    "separated by a space; Ignoring...",
                    kParamReader, paramFileName(ctx), ctx->lineNum, share, row->key);
                return PARAM_KEY_OK;
            }
            bits |= bit;
        }
        // Shares without a duration count as mode 2, the same as a plain Y.
        if (!*duration) {
            p->relaxJobDispatchOrder = 2;
            p->minAllocReuseTime = -1;
        }
        p->relaxJobDispatchOrderShare = bits;
        return PARAM_KEY_OK;
    });
}

// Stores milliseconds: "2" becomes 2000, "500 ms" becomes 500. The limit row->high is applied to
// the number as written, before scaling, so it bounds seconds in one form and milliseconds in the
// other. A refused value stores nothing.
int paramEvaluateTimeout(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramCatchCopies(value, [&]() -> int {
        std::string text(value);
        long scale = 1000;
        size_t ms = text.find("ms");
        // The text is cut at "ms" and then freed of the blanks in front of it, so that the bare
        // number is left for the range check; anything written after the unit is dropped.
        if (ms != std::string::npos) {
            text.resize(ms);
            while (!text.empty() && paramIsBlank(text.back()))
                text.pop_back();
            scale = 1;
        }
        long v = 0;
        if (!paramIntIn(text.c_str(), 1, row->high, &v)) {
            // The format comes from the table row, so row->message must take a string first and
            // then an integer, in that order.
            paramMessage(ctx, LOG_ERR, row->message, value, row->high);
            return PARAM_KEY_OK;
        }
        paramStoreInt(ctx, row, v * scale);
        return PARAM_KEY_OK;
    });
}

// 0 is refused here, unlike in paramDispatchPackSize. The message is followed by paramStoreFail,
// so the fallback comes from the row.
int paramMaxPendSlots(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 1, kParamMaxPositive, &v)) {
        paramStoreInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        LOG_ERR,
        "                        %s: File %s in section Parameters ending at line %d: Value <%s> of "
        "%s is not a positive integer between 1 and %d; ignored",
        kParamReader, paramFileName(ctx), ctx->lineNum, value, row->key, kParamMaxPositive);
    paramStoreFail(ctx, row);
    return PARAM_KEY_OK;
}

// 0 is a valid size. The message quotes row->fail as the default, so it must stay the value that
// paramStoreFail stores for this row.
int paramDispatchPackSize(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 0, kParamMaxPositive, &v)) {
        paramStoreInt(ctx, row, v);
        return PARAM_KEY_OK;
    }
    paramMessage(
        ctx, LOG_ERR,
        "JOB_DISPATCH_PACK_SIZE value <%s> is not an integer between 0 and %d; use the default value %d.",
        value, kParamMaxPositive, row->fail);
    paramStoreFail(ctx, row);
    return PARAM_KEY_OK;
}
