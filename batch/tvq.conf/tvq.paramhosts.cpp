/* Conversions of the keys about hosts: the host status of the load
 * information daemon, host intersection, compute unit types, power control
 * commands, the host states advance reservations accept, container image
 * affinity and host attributes. */
#include "batch/tvq.conf/tvq.paramhosts.h"

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <memory>
#include <set>
#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"

// Either accepted word, "n" included, also sets the global appendSyncHostStatMsgForExpress. An
// unrecognized value turns the flag on, with 1, but leaves that global as it was.
int paramSyncHostStatVuk(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &flag = *paramIntField(ctx, row);
    if (strcasecmp(value, "y") == 0 || strcasecmp(value, "n") == 0) {
        flag = strcasecmp(value, "y") == 0 ? 1 : 0;
        appendSyncHostStatMsgForExpress = 1;
        return PARAM_KEY_OK;
    }
    paramMessage(ctx, LOG_ERR, "TVQ_SYNC_HOST_STAT_VUK value <%s> unrecognizable; ignored.", value);
    flag = 1;
    return PARAM_KEY_OK;
}

int paramHostIntersection(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // In the large-scale mode the value is not looked at: the field becomes 0 and the message
    // appears even for "n". Otherwise the ordinary yes/no rule applies, with the message and the
    // fail value of the row.
    if (paramLargeScale()) {
        *paramIntField(ctx, row) = 0;
        paramMessage(ctx, LOG_ERR,
                     "ENABLE_HOST_INTERSECTION is ignored in TAV/QZ cluster. The feature is disabled.");
        return PARAM_KEY_OK;
    }
    return paramRuleYN(ctx, row, value);
}

// Stores the list without its leading blanks once checkCU_param_types accepts it. A blank value is
// reported and leaves the field alone, while a list that fails the check clears it.
int paramComputeUnitTypes(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const char *types = value;
    while (isspace((unsigned char)*types))
        types++;
    if (*types == '\0') {
        paramMessage(ctx, LOG_ERR, "invalid value <%s> of <%s> : ignored;", value, row->key);
        return PARAM_KEY_OK;
    }
    // The name starts empty because the messages below print it, so it has to be a terminated
    // string even when the check writes nothing to it.
    char name[512] = {0};
    int rc = checkCU_param_types(types, name);
    if (rc >= 0) return paramRuleS(ctx, row, types);
    /* A refused list leaves no types, and so no list in the record. */
    paramTakeString(paramStrField(ctx, row), nullptr);
    const char *f = paramFileName(ctx);
    switch (rc) {
    // Lack of memory is the one result that fails the section. The other negative results concern
    // the text of the list: they cost this line alone and end in PARAM_KEY_OK.
    case CU_ERR_MEM:
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kParamReader, "malloc");
        tvqerrno = TVQE_NO_MEM;
        return PARAM_SECTION_FAILS;
    case CU_ERR_TYPE_DUP:
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s at line %d: You specified a compute unit type name <%s> more than once for the "
            "parameter %s. Ignoring line.",
            kParamReader, f, ctx->lineNum, name, row->key);
        break;
    case CU_ERR_TYPE_CHAR:
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s at line %d: The compute unit name <%s> is not valid. No special characters "
            "are allowed. Ignoring line.",
            kParamReader, f, ctx->lineNum, name);
        break;
    case CU_ERR_TYPE_DEFAULT:
        paramWholeMessage(LOG_ERR,
                          "%s: File %s at line %d: The compute unit name <%s> is not valid. Ignoring line.",
                          kParamReader, f, ctx->lineNum, name);
        break;
    case CU_ERR_TYPE_LONG:
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s at line %d: compute unit type name <%s> is too long; the number of characters "
            "must be less than or equal to %d. Ignoring line.",
            kParamReader, f, ctx->lineNum, name, CU_MAX_TYPE_NAME);
        break;
    // A result without a message of its own still leaves TVQE_CONF_WARNING behind, so the refused
    // list does not pass unnoticed.
    default: tvqerrno = TVQE_CONF_WARNING; break;
    }
    return PARAM_KEY_OK;
}

// Stores one of the power commands. Whether suspend, resume and reset fit together cannot be
// judged here, since each call sees a single key; checkParamsAfterKeys does that once the section
// is read.
int paramPowerCmd(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (paramLargeScale()) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s Cannot be defined in TAV/QZ mode; ignored", value,
                     row->key);
        return PARAM_KEY_OK;
    }
    char *cmd = dupStringCommand(value);
    if (!cmd) return paramOutOfMemory(strlen(value) + 1);
    char **fieldp = paramStrField(ctx, row);
    // An empty command is stored as null, not as an empty string. checkParamsAfterKeys tests the
    // pointers alone, so an empty string would count as a defined command there.
    if (*cmd == '\0') {
        free(cmd);
        paramTakeString(fieldp, nullptr);
        paramMessage(ctx, LOG_ERR, "%s is empty; ignored", row->key);
        return PARAM_KEY_OK;
    }
    // The record takes over cmd, which is why it is not freed here. It must come from the malloc
    // family, because checkParamsAfterKeys may release it with free().
    paramTakeString(fieldp, cmd);
    return PARAM_KEY_OK;
}

int paramArAvailableStatus(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramCatchCopies(value, [&]() -> int {
        /* Quotes and blanks only separate the status words. */
        std::string out;
        bool gap = false;
        // Runs of quotes and blanks shrink to one blank, and leading ones vanish because a gap
        // counts only once out holds something. The value "ok"  closed with one blank after it
        // becomes the text ok closed, also followed by one blank, which the last gap adds.
        for (const char *s = value; *s; s++) {
            if (*s == '"' || *s == '\'' || paramIsBlank(*s)) {
                gap = gap || !out.empty();
                continue;
            }
            if (gap) out += ' ';
            gap = false;
            out += *s;
        }
        if (gap) out += ' ';
        // The limit applies to the reduced text, so a long value made up mostly of separators can
        // still fit. A text that is too long is not cut: it is refused and the field stays as it
        // was.
        if (out.size() > kParamTextRoom - 1) {
            paramMessage(ctx, LOG_ERR, "Value <%s> of %s is longer than %d characters; ignored", value,
                         row->key, (int)(kParamTextRoom - 1));
            return PARAM_KEY_OK;
        }
        if (!paramSetString(paramStrField(ctx, row), out.c_str())) return paramOutOfMemory(out.size() + 1);
        return PARAM_KEY_OK;
    });
}

int paramDockerImageAffinity(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // A negative result means neither yes nor no. That case stores the row's fail value, 0, and so
    // turns the feature off with the message of the row.
    int yn = paramYesNo(value, false);
    if (yn < 0) {
        paramMessage(ctx, row->level, row->message, value, row->key);
        paramStoreFail(ctx, row);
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
    paramStoreInt(ctx, row, yn);
    return PARAM_KEY_OK;
}

// Stores a lifetime in minutes, held between 10 and 6000. A plain number counts hours and a final
// m or M means minutes: "2" gives 120, "90m" gives 90, "5m" is raised to 10, and "101" would be
// 6060 and is lowered to 6000.
int paramAttrTtl(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const int minMinutes = 10, maxMinutes = 6000;
    char *copy = strdup(value);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: Error in %s().", kParamReader, "strdup");
        tvqerrno = TVQE_NO_MEM;
        return PARAM_KEY_OK;
    }
    // The holder frees the copy on each way out below. The copy is needed because the unit letter
    // is cut off in place, while value keeps it for the later messages.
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
    if (ttl < minMinutes) {
        ttl = minMinutes;
        paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> below minimum allowed value. Setting to 10 minutes.",
                     value, row->key);
    } else if (ttl > maxMinutes) {
        ttl = maxMinutes;
        paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> exceeds maximum allowed value, Setting to 100 hours.",
                     value, row->key);
    }
    paramStoreInt(ctx, row, (long)ttl);
    return PARAM_KEY_OK;
}

// Accepts "none" alone, or "all" and names in any mix. The two words are matched in lower case, so
// "None" counts as a name. Each refused form leaves the field as it was and returns PARAM_KEY_OK.
int paramAttrCreateUsers(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramCatchCopies(value, [&]() -> int {
        bool none = false, all = false, nameAfterNone = false;
        std::set<std::string> names;
        for (const std::string &w : paramWords(value)) {
            bool repeated = false;
            if (w == "none") {
                repeated = none;
                none = true;
            } else if (w == "all") {
                repeated = all;
                all = true;
            } else if (none) {
                // A name after "none" already decides the outcome, so the scan ends here. A name
                // before "none" is found by the test below through names, so "none ann" and "ann
                // none" are both refused.
                nameAfterNone = true;
                break;
            } else {
                // insert() reports false in second when the name is already in the set, so "ann
                // bob ann" is refused at its third word.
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
        // "all" takes in any names beside it, so "ann all" is stored as just "all". Other lists,
        // "none" among them, are stored as written.
        const char *stored = all ? "all" : value;
        if (!paramSetString(paramStrField(ctx, row), stored)) return paramOutOfMemory(strlen(stored) + 1);
        return PARAM_KEY_OK;
    });
}
