/* Conversions of the fair-share keys: the history window (hours, the
 * start of the fiscal year, the expiry of run times), the adjustment
 * factor and the forward factors of the large-scale mode that displace
 * it. */
#include "batch/tvq.conf/tvq.paramshare.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// FORMAT means a word is not built as expected, VALUE that a well-formed factor is below 1.0.
// paramQzResRatio picks its message by this difference; both cases leave the key unset.
enum SlotFactorCheck { SLOT_FACTORS_OK, SLOT_FACTORS_FORMAT, SLOT_FACTORS_VALUE };

/* An optional sign or leading point, then digits with at most one point. */
bool slotFactorNumber(const std::string &w) {
    size_t i = 0;
    int points = 0;
    bool digits = false;
    // A leading point is already counted here, so ".5" passes and ".5.1" fails at its second
    // point. After a sign the point is left to the loop, which lets "+.5" through as well.
    if (!w.empty() && (w[0] == '+' || w[0] == '-' || w[0] == '.')) {
        points = w[0] == '.';
        i = 1;
    }
    // Exponents, hexadecimal and names such as "inf" fail here, although strtod would read them. A
    // minus sign passes: "-2" is a well-formed number that the caller then refuses as less than
    // 1.0.
    for (; i < w.size(); i++) {
        if (isdigit((unsigned char)w[i]))
            digits = true;
        else if (w[i] != '.' || ++points > 1)
            return false;
    }
    // At least one digit is needed, so an empty word, "-" and "." are no numbers, while "1." is
    // one.
    return digits;
}

/* The default forward slot factor and the factor/cluster pairs of the
 * value; *kept gets the accepted words joined with single blanks.  Throws
 * std::bad_alloc when the work buffers cannot grow. */
SlotFactorCheck checkPerClusSlotFactor(const char *value, std::string *kept) {
    const char *func = "checkPerClusSlotFactor";
    std::vector<std::string> words;
    std::string cur;
    // The terminating zero is handled like a blank, so the last word is pushed before the loop
    // ends. Runs of blanks add no empty words because an empty cur is skipped.
    for (const char *s = value;; s++) {
        if (*s && !isspace((unsigned char)*s)) {
            cur += *s;
            continue;
        }
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
        if (!*s) break;
    }
    // The first word must be the default factor, without a cluster. A value that starts with a
    // pair such as "2/c1" is a format error.
    if (words.empty() || words[0].find('/') != std::string::npos || !slotFactorNumber(words[0]))
        return SLOT_FACTORS_FORMAT;
    double def = strtod(words[0].c_str(), nullptr);
    if (def < 1.0) {
        paramWholeMessage(
            LOG_WARNING,
            "%s:  the default forward slot factor <%f> configured in QZ_RES_RATIO must not be less "
            "than 1.0.",
            func, def);
        return SLOT_FACTORS_VALUE;
    }
    *kept = words[0];
    // Holds the cluster names already taken. The first pair for a cluster wins and a later one is
    // reported and skipped without failing the value: "1.5 2/c1 3/c1" is kept as "1.5 2/c1".
    std::set<std::string> clusters;
    for (size_t i = 1; i < words.size(); i++) {
        const std::string &w = words[i];
        size_t slash = w.find('/');
        // Both sides of the slash must be present: "/c1" and "2/" are format errors. The split is
        // at the first slash, so a further one inside the word belongs to the cluster name.
        if (slash == std::string::npos || slash == 0 || w.back() == '/') return SLOT_FACTORS_FORMAT;
        std::string factor = w.substr(0, slash), cluster = w.substr(slash + 1);
        if (!slotFactorNumber(factor)) return SLOT_FACTORS_FORMAT;
        double f = strtod(factor.c_str(), nullptr);
        if (f < 1.0) {
            paramWholeMessage(
                LOG_WARNING,
                "%s: forward slot factor <%f> configured for cluster <%s> in QZ_RES_RATIO must not be "
                "less than 1.0.",
                func, f, cluster.c_str());
            return SLOT_FACTORS_VALUE;
        }
        if (!clusters.insert(cluster).second) {
            paramWholeMessage(
                LOG_WARNING,
                "%s: forward slot factor <%f> configured for cluster <%s> in QZ_RES_RATIO is duplicate. "
                "Ignored.",
                func, f, cluster.c_str());
            continue;
        }
        *kept += " " + w;
    }
    return SLOT_FACTORS_OK;
}

} // namespace

// Accepts whole numbers from 0 up to below 2147483648; "1.5" is refused because it differs from
// its floor. The field is a float, so hours above 16777216 may be rounded: 16777217 is stored as
// 16777216. A refused value leaves the field alone.
int paramHistHours(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = isanumber_(value) ? strtod(value, nullptr) : -1.0;
    if (!isanumber_(value) || v <= -0.001 || v >= 2147483648.0 || v != floor(v)) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive integer; ignored", value, row->key);
        return PARAM_KEY_OK;
    }
    paramFieldAt<float>(ctx, row->offset) = (float)v;
    return PARAM_KEY_OK;
}

int paramFyStart(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    // The upper bound is tested here, apart from the integer rule, to give its own message. "12"
    // is stored as 11, while "13" leaves the field as it was.
    if (v > 12) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is out of bound (1-12); ignored", value, row->key);
        return PARAM_KEY_OK;
    }
    /* Months are counted from 0, as the calendar functions count them. */
    *paramIntField(ctx, row) = (int)v - 1;
    return PARAM_KEY_OK;
}

// Looks at enableHistRunTime and histHours as they stand in ctx->p, so both must have their final
// values before this key is converted. If they rule the expiry out, even a valid time is replaced
// by -1, the value for no expiry. An invalid time can draw both messages.
int paramExpiredTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    long v = 0;
    if (paramIntIn(value, 1, kParamMaxPositive, &v)) {
        field = (int)v;
    } else {
        paramMessage(ctx, row->level,
                     "Value <%s> of EXPIRED_TIME is not a positive integer between 1 and %d. Ignored", value,
                     kParamMaxPositive);
        field = -1;
    }
    /* Run times expire only where they are kept without an hour window. */
    if (ctx->p->enableHistRunTime == 0 || ctx->p->histHours > 0.01f) {
        paramMessage(ctx, LOG_ERR, "when ENABLE_HIST_RUN_TIME=n or HIST_HOURS!=0, EXPIRED_TIME is ignored.");
        field = -1;
    }
    return PARAM_KEY_OK;
}

// The forward factor is looked up in the text of the section, not in ctx->p, so the outcome does
// not depend on which key is converted first. When both are given, this value is kept out of the
// adjustment field and its global ParamadjustFactor, but still goes to fwdPendJobFactor.
int paramFairshareAdjustment(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = 0;
    if (!paramFloatRuleValue(ctx, row, value, &v)) return PARAM_KEY_OK;
    /* A forward job factor takes the place of the adjustment factor,
     * wherever it stands in the section. */
    if (!paramNumberIn(paramSectionValue(ctx, "FWD_JOB_FACTOR"), nullptr)) {
        paramFieldAt<float>(ctx, row->offset) = (float)v;
        ParamadjustFactor = (float)v;
    } else {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not compatible with FWD_JOB_FACTOR; ignored", value,
                     row->key);
    }
    ctx->p->fwdPendJobFactor = (float)v;
    return PARAM_KEY_OK;
}

// Stores the cleaned list, not the raw value, so duplicate pairs and extra blanks do not reach the
// field. A bad value returns PARAM_KEY_OK and costs just this key; running out of memory returns
// PARAM_SECTION_FAILS. kept may be partly filled after an error and is used for SLOT_FACTORS_OK
// alone.
int paramQzResRatio(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    std::string kept;
    SlotFactorCheck rc = SLOT_FACTORS_OK;
    try {
        rc = checkPerClusSlotFactor(value, &kept);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "checkPerClusSlotFactor", "malloc",
                  (int)strlen(value) + 1);
        tvqerrno = TVQE_NO_MEM;
        return PARAM_SECTION_FAILS;
    }
    if (rc == SLOT_FACTORS_OK) return paramRuleS(ctx, row, kept.c_str());
    paramWholeMessage(
        LOG_ERR,
        rc == SLOT_FACTORS_VALUE
            ? "%s: File %s in section Parameters ending line %d: value <%s> of QZ_RES_RATIO value "
              "error. parameter ignored"
            : "%s: File %s in section Parameters ending line %d: value <%s> of QZ_RES_RATIO format "
              "error. parameter ignored",
        kParamReader, paramFileName(ctx), ctx->lineNum, value);
    return PARAM_KEY_OK;
}

// 0 is accepted. A value that is no number or out of range goes on to paramRuleF, whose result is
// returned. Together with paramFairshareAdjustment, which holds its own value back when this key
// is a number, the adjustment field ends with the forward factor in either order.
int paramFwdJobFactor(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = isanumber_(value) ? strtod(value, nullptr) : -1.0;
    if (!isanumber_(value) || v <= -0.001 || v >= 2147483648.0) return paramRuleF(ctx, row, value);
    /* The forward factor replaces any fairshare adjustment factor. */
    ctx->p->fwdJobFactor = (float)v;
    ctx->p->fairshareAdjustmentFactor = (float)v;
    ParamfwdJobFactor = (float)v;
    return PARAM_KEY_OK;
}
