/* Conversions of the keys about running jobs: what preempts what and
 * when, slot reserves, resizing and the memory of suspended jobs, run
 * limits and hung jobs, velmot task run times, and what follows failed
 * pre-execution. */
#include "batch/tvq.conf/tvq.paramrunning.h"

#include <stdint.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.requeue.h"

namespace {

/* The words of PREEMPT_FOR and their bits. */
const struct {
    // Compared without regard to case, and only against a whole blank-separated word of the value.
    const char *word;
    // One distinct power of two per word, so that a value's words can be combined with OR in a
    // single integer field.
    int bit;
} kPreemptFor[] = {
    {"GROUP_MAX", 1}, {"GROUP_JLP", 2},       {"USER_JLP", 4},          {"HOST_JLU", 8},
    {"MINI_JOB", 16}, {"LEAST_RUN_TIME", 32}, {"OPTIMAL_MINI_JOB", 64}, {"BUSY", 128},
};
// These two must match the bits of MINI_JOB and OPTIMAL_MINI_JOB in the table above;
// paramPreemptFor uses them to settle the conflict between the words.
const int kMiniJob = 16;
const int kOptimalMiniJob = 64;

} // namespace

// ORs the bit of each known word into the field. The field is not cleared first, so bits it
// already holds stay: from 0, "MINI_JOB BUSY" gives 16 | 128 = 144. An unknown word costs a
// message but does not spoil the others.
int paramPreemptFor(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &bits = *paramIntField(ctx, row);
    return paramWithCopies(value, [&]() -> int {
        for (const std::string &word : tvqconf::blankWords(value)) {
            bool known = false;
            for (const auto &w : kPreemptFor) {
                if (strcasecmp(word.c_str(), w.word) != 0) continue;
                bits |= w.bit;
                known = true;
                break;
            }
            if (!known)
                paramMessage(ctx, LOG_ERR, "PREEMPT_FOR value <%s> unrecognizable; ignored", word.c_str());
        }
        // Tested after the loop, so the order of the two words does not matter, and a bit the
        // field held beforehand counts too. With both set, 16 | 64 = 80 becomes 64.
        if ((bits & kMiniJob) && (bits & kOptimalMiniJob)) {
            paramMessage(
                ctx, LOG_ERR,
                "PREEMPT_FOR value <%s>, MINI_JOB and OPTIMAL_MINI_JOB cannot be defined at the same "
                "time; ignoring MINI_JOB",
                value);
            bits &= ~kMiniJob;
        }
        return PARAM_KEY_OK;
    });
}

// Gives way to RESOURCE_RESERVE_PER_SLOT: when the section has that key as well, this one leaves
// the field alone, and the other key's conversion logs the conflict.
int paramSlotResourceReserve(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (paramSectionValue(ctx, "RESOURCE_RESERVE_PER_SLOT")) return PARAM_KEY_OK;
    return paramRuleY(ctx, row, value);
}

int paramResourceReservePerSlot(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (paramSectionValue(ctx, "SLOT_RESOURCE_RESERVE")) {
        paramWholeMessage(
            LOG_WARNING,
            "%s: SLOT_RESOURCE_RESERVE and RESOURCE_RESERVE_PER_SLOT are both set in tvq.params. "
            "SLOT_RESOURCE_RESERVE is obsolete; parameter ignored. Using RESOURCE_RESERVE_PER_SLOT.",
            kParamReader);
    }
    // Sent straight to tq_syslog, not through paramWholeMessage, which would also set tvqerrno to
    // TVQE_CONF_WARNING: using the older key is worth a notice, not a configuration warning.
    tq_syslog(LOG_INFO,
              "%s: RESOURCE_RESERVE_PER_SLOT is obsolete, please use RESOURCE_RESERVE_PER_TASK instead.",
              kParamReader);
    return paramRuleY(ctx, row, value);
}

// Takes either a plain number, stored in the row's field, or a percentage, stored in the field at
// offset2. "30" puts 30 in the first and "30%" puts 30 in the second; the field of the form not
// used keeps what it had. A value such as "100%" fits neither form and sets both fields to -1.
int paramNoPreemptTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        std::string text(value);
        long v = 0;
        if (paramIntIn(value, 1, kParamMaxPositive, &v)) {
            *paramIntField(ctx, row) = (int)v;
            return PARAM_KEY_OK;
        }
        // The sign is cut from the copy, since the check wants the whole text to be a number;
        // value itself stays intact for the message below.
        if (!text.empty() && text.back() == '%') {
            text.pop_back();
            if (paramIntIn(text.c_str(), 1, 99, &v)) {
                paramFieldAt<int>(ctx, row->offset2) = (int)v;
                return PARAM_KEY_OK;
            }
        }
        paramMessage(
            ctx, LOG_ERR,
            "Value <%s> of %s is not a positive integer between 1 and %d or a percentage between 1%% and "
            "99%%; ignored",
            value, row->key, kParamMaxPositive);
        *paramIntField(ctx, row) = -1;
        paramFieldAt<int>(ctx, row->offset2) = -1;
        return PARAM_KEY_OK;
    });
}

// CONF_INFINIT_INT in the field means no limit has been set. A bad value leaves it so, and the
// message shows high + 1 because its wording names an exclusive limit; the row's high must
// therefore stay below the largest int.
int paramVelmotMaxRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    /* The older name only fills a limit that is not set yet; the newer name
     * comes later in the table and wins. */
    if (field != CONF_INFINIT_INT) return PARAM_KEY_OK;
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        field = (int)v;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        row->level,
        "\t%s: File %s in section Parameters ending at line %d: Value <%s> of VELMOT_MAX_RUNLIMIT "
        "must be an integer greater than or equal to 0 and less than %d",
        kParamReader, paramFileName(ctx), ctx->lineNum, value, row->high + 1);
    return PARAM_KEY_OK;
}

// Unlike PREEMPT_FOR, starts from 0, so the value alone decides the field: "EXCLUSIVE AFFINITY"
// gives 1 | 4 = 5, and a value without a known word leaves 0.
int paramPreemptJobtype(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const paramWord kTypes[] = {{"EXCLUSIVE", 1}, {"BACKFILL", 2}, {"AFFINITY", 4}};
    int &bits = *paramIntField(ctx, row);
    bits = 0;
    return paramWithCopies(value, [&]() -> int {
        for (const std::string &word : tvqconf::blankWords(value)) {
            int bit = 0;
            if (paramFindWord(word.c_str(), kTypes, &bit))
                bits |= bit;
            else
                paramMessage(ctx, LOG_ERR, "the value <%s> for keyword <%s> is not valid.  Value ignored.",
                             word.c_str(), row->key);
        }
        return PARAM_KEY_OK;
    });
}

// Stores the list as requeueEValuesCheck hands it back, not as written. The field takes over the
// text before the result is looked at, so no path leaks it. Of the failures only want of memory
// ends the read.
int paramPreexecExitValues(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *clean = nullptr;
    int rc = requeueEValuesCheck(&clean, value, paramFileName(ctx), row->key, ctx->lineNum, RQ_CTX_PARAMS);
    /* The check hands back what it kept of a bad list too. */
    paramTakeString(paramStrField(ctx, row), clean);
    // tvqerrno counts only together with a failed result, as it may still hold an error from an
    // earlier key.
    if (rc != 0 && tvqerrno == TVQE_NO_MEM) return paramOutOfMemory(strlen(value) + 1);
    return PARAM_KEY_OK;
}

// The value is stored as written once parseRemoveHungJob accepts it with 0; a bad one clears the
// field, dropping any earlier text.
int paramRemoveHungJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    /* Only tested here: the rules take effect where the daemon applies them. */
    if (parseRemoveHungJob(value, 0) == 0) return paramRuleS(ctx, row, value);
    paramMessage(ctx, LOG_ERR, "Incorrect syntax for REMOVE_HUNG_JOBS_FOR value <%s>. Ignored.", value);
    paramTakeString(paramStrField(ctx, row), nullptr);
    return PARAM_KEY_OK;
}

// "y" sets bit 1 and keeps the field's other bits, while "n" clears them all. In the large-scale
// mode the field is 0 whatever the value says.
int paramResizableJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &bits = *paramIntField(ctx, row);
    if (paramLargeScale()) {
        bits = 0;
        paramWholeMessage(
            LOG_ERR,
            "%s: Ignoring RESIZABLE_JOBS in the Parameters section ending at line %d in %s for TAV/QZ "
            "cluster.",
            kParamReader, ctx->lineNum, paramFileName(ctx));
        return PARAM_KEY_OK;
    }
    // The long forms are off, so "yes" and "no" land in the default case and get the row's message
    // and fail value.
    switch (paramYesNo(value, false)) {
    case 1: bits |= 1; break;
    case 0: bits = 0; break;
    default:
        paramMessage(ctx, row->level, row->message, value, row->key, row->key);
        bits = row->fail;
        break;
    }
    return PARAM_KEY_OK;
}

// Only "y" writes the field. "n" leaves it as it was without a message, and anything else leaves
// it with one.
int paramReleaseMemForSuspJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int yn = paramYesNo(value, false);
    if (yn == 1) *paramIntField(ctx, row) = 1;
    if (yn < 0) paramMessage(ctx, row->level, row->message, value, row->key, row->key);
    return PARAM_KEY_OK;
}

int paramResourceReservePerTask(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    /* A reserve the older keys turned on stays on. */
    int &reserve = *paramIntField(ctx, row);
    // With the field already 1, even "n" changes nothing. Otherwise "y" in either case gives 1 and
    // any other text 0, without a message.
    if (reserve != 1) reserve = strcasecmp(value, "y") == 0 ? 1 : 0;
    return PARAM_KEY_OK;
}

int paramPreexecRetryAction(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const paramWord kActions[] = {{"EXIT", 1}, {"SUSPEND", 0}};
    int &field = *paramIntField(ctx, row);
    // paramFindWord writes the field only on a match, so it can be handed over directly; the whole
    // value must be the word.
    if (paramFindWord(value, kActions, &field)) return PARAM_KEY_OK;
    paramWholeMessage(
        LOG_ERR,
        "%s: File %s in the Parameters section ending at line %d: <%s> action is not supported for "
        "LOCAL_MAX_PREEXEC_RETRY_ACTION. Ignoring...",
        kParamReader, paramFileName(ctx), ctx->lineNum, value);
    field = row->fail;
    return PARAM_KEY_OK;
}

// Reads "interval[:wait]", the interval into the row's field and the wait into the one at offset2.
// "60:5" gives 60 and 5, "60" and "60:" give 60 and 10, "60:0" gives 60 and 10 with a warning, and
// "20:5" is refused, setting both to -1. Neither field is written until both parts are settled.
int paramKillJobsOverRunlimit(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const char *func = "parseKillJobsOverRunlimit";
    const int minInterval = 30, defaultWait = 10;
    int &interval = *paramIntField(ctx, row);
    int &wait = paramFieldAt<int>(ctx, row->offset2);
    return paramCatchCopies(value, [&]() -> int {
        std::string text(value);
        size_t colon = text.find(':');
        // Without a colon, find returns npos and substr takes the whole text as the interval.
        std::string first = tvqconf::trimmed(text.substr(0, colon));
        std::string second = colon == std::string::npos ? "" : tvqconf::trimmed(text.substr(colon + 1));
        long iv = 0, wv = defaultWait;
        /* Neither part has an upper bound of its own: any int is taken. */
        if (!paramIntIn(first.c_str(), minInterval, INT32_MAX, &iv)) {
            paramMessageFrom(
                ctx, func, LOG_ERR,
                "The interval set in KILL_JOBS_OVER_RUNLIMIT must be a positive integer greater than or "
                "equal to %d; Ignored.",
                minInterval);
            // Follows the reason given under the parser's name with a second message, under the
            // reader's name, that shows the whole value.
            paramMessage(ctx, LOG_ERR, "Failed to parse KILL_JOBS_OVER_RUNLIMIT=%s. Ignoring.", value);
            interval = -1;
            wait = -1;
            return PARAM_KEY_OK;
        }
        if (!second.empty() && !paramIntIn(second.c_str(), 1, INT32_MAX, &wv)) {
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "The wait time set in KILL_JOBS_OVER_RUNLIMIT must be a positive integer. Set to the "
                "default value (%d).",
                defaultWait);
            // Set again because the failed check was given wv to write to.
            wv = defaultWait;
        }
        interval = (int)iv;
        wait = (int)wv;
        return PARAM_KEY_OK;
    });
}
