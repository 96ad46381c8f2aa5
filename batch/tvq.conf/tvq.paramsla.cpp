/* Conversions of the keys of service classes and exit rates: the default
 * service class and the keys that need one, its velocity, the global exit
 * rate and the exit types it counts. */
#include "batch/tvq.conf/tvq.paramsla.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.paramrules.h"

// The positions matter: paramExitRateType takes entry 0 as JOBEXIT and entry 3 as JOBEXIT_NONTAV,
// so reordering the names would change which one is dropped.
const char *const exitRateTypeNames[4] = {"JOBEXIT", "JOBINIT", "HPCINIT", "JOBEXIT_NONTAV"};

// Unlike the other refusals among these keys, a slash in the name returns PARAM_SECTION_FAILS and
// not PARAM_KEY_OK, although it is logged as a warning.
int paramDefaultKepSla(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (strchr(value, '/')) {
        paramMessage(ctx, LOG_WARNING,
                     "ENABLE_DEFAULT_KEP_SLA contains illegal character '/', default SLA is not set.");
        return PARAM_SECTION_FAILS;
    }
    return paramRuleS(ctx, row, value);
}

// Needs enableDefaultKepSla to be in ctx->p already, so the default service class has to be
// converted first. The flag is cleared at the start, which leaves 0 when the key is ignored; a
// value other than yes also gives 0.
int paramHubUseKepMxj(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &flag = *paramIntField(ctx, row);
    flag = 0;
    if (!ctx->p->enableDefaultKepSla) {
        paramMessage(ctx, row->level,
                     "ENABLE_DEFAULT_KEP_SLA is not defined, HUB_USE_KEP_MXJ setting %s ignored", value);
        return PARAM_KEY_OK;
    }
    flag = paramYesNo(value, true) == 1 ? 1 : 0;
    return PARAM_KEY_OK;
}

int paramDefaultSlaVelocity(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 1, kParamMaxPositive, &v)) {
        *paramIntField(ctx, row) = (int)v;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        row->level,
        "\t%s: File %s in section Parameters ending at line %d: invalid value of DEFAULT_SLA_VELOCITY %s, "
        "value must be greater than 0",
        kParamReader, paramFileName(ctx), ctx->lineNum, value);
    *paramIntField(ctx, row) = row->fail;
    return PARAM_KEY_OK;
}

// The rate must be greater than 0, so "0" is refused while "0.5" is stored. A refused value leaves
// the field untouched.
int paramGlobalExitRate(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = isanumber_(value) ? strtod(value, nullptr) : 0.0;
    if (isanumber_(value) && v > 0.0 && v < 2147483648.0) {
        paramFieldAt<float>(ctx, row->offset) = (float)v;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        LOG_ERR,
        "%s: File %s at line %d: Invalid value <%s> for key <%s>; no global job exit rate threshold is "
        "assumed",
        kParamReader, paramFileName(ctx), ctx->lineNum, value, row->key);
    return PARAM_KEY_OK;
}

// Builds the list in two passes: the first keeps known names, the second drops JOBEXIT if
// JOBEXIT_NONTAV was seen anywhere. Names must match exactly, case included. The stored names are
// each followed by a blank, except for the default used when none is valid.
int paramExitRateType(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const char *jobExit = exitRateTypeNames[0];
    const char *nonTav = exitRateTypeNames[3];
    auto bothNames = [&]() {
        paramMessage(
            ctx, LOG_ERR,
            "Both <JOBEXIT> and <JOBEXIT_NONTAV> are defined for the keyword %s ; ignoring <JOBEXIT>.",
            row->key);
    };
    return paramWithCopies(value, [&]() -> int {
        std::string list;
        bool marked = false;
        for (const std::string &word : tvqconf::blankWords(value)) {
            bool known = false;
            for (const char *name : exitRateTypeNames)
                known = known || word == name;
            if (!known) {
                paramMessage(ctx, LOG_ERR, "unrecognizable value <%s> for the keyword %s ; ignored.",
                             word.c_str(), row->key);
                continue;
            }
            // The search is for a substring, and JOBEXIT is contained in JOBEXIT_NONTAV. After
            // JOBEXIT_NONTAV a JOBEXIT is therefore not added and is reported in this pass; in the
            // opposite order both are listed and the second pass reports and drops it.
            if (list.find(word) == std::string::npos) list += word + " ";
            if (word == nonTav) marked = true;
            if (word == jobExit && marked) bothNames();
        }
        std::string result;
        if (list.empty()) {
            paramWholeMessage(
                LOG_ERR,
                "%s: File %s: No valid exit rate type defined. Using the default type <JOBEXIT_NONTAV>",
                kParamReader, paramFileName(ctx));
            result = nonTav;
        }
        for (const std::string &name : tvqconf::blankWords(list)) {
            if (marked && name == jobExit) {
                bothNames();
                continue;
            }
            result += name + " ";
        }
        // The size passed on counts the terminating zero as well.
        if (!paramSetString(paramStrField(ctx, row), result.c_str()))
            return paramOutOfMemory(result.size() + 1);
        return PARAM_KEY_OK;
    });
}
