/* Conversions of the keys about users and who may see what: managers,
 * projects and the system mapping account, job groups, user groups and
 * their external members, and the security of job information. */
#include "batch/tvq.conf/tvq.paramusers.h"

#include <ctype.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

// The conversions here share one pattern: each takes the read context, the row of its key and the
// value text, and writes the result into the field that the row locates. A refused value is
// reported and the read goes on, so the result is PARAM_KEY_OK except where that of paramRuleS or
// paramWithCopies is passed on. Keys with a small set of words go through paramFindWord and a
// static table. The admin role key also depends on another key of the section, whose row rowOf
// finds by an exact match, with null when no row has that name.
const paramKey *rowOf(const char *key) {
    for (int i = 0; i < numParamKeys; i++)
        if (strcmp(paramKeys[i].key, key) == 0) return &paramKeys[i];
    return nullptr;
}

} // namespace

// Nothing is stored, so the context stays unnamed; the row serves only for the level of the
// message.
int paramTvqManager(struct paramCtx *, const struct paramKey *row, const char *value) {
    paramWholeMessage(row->level,
                      "%s: Ignore TVQ_MANAGER value <%s>; use MANAGERS  defined in cluster file instead",
                      kParamReader, value);
    return PARAM_KEY_OK;
}

int paramDefaultProject(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // 511 characters pass and 512 are refused. The return comes before paramRuleS, so a refused
    // name is not written to the field.
    if (strlen(value) > 511) {
        paramMessage(
            ctx, LOG_ERR,
            "The length of the project name <%s> in DEFAULT_PROJECT cannot exceed 511 characters; ignored",
            value);
        return PARAM_KEY_OK;
    }
    return paramRuleS(ctx, row, value);
}

int paramSystemMappingAccount(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char **fieldp = paramStrField(ctx, row);
    if (!paramSetString(fieldp, value)) {
        /* The account is optional: without memory for it the read goes on
         * as if it were not given. */
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kParamReader, "malloc", (int)strlen(value) + 1);
        paramSetString(fieldp, nullptr);
    }
    return PARAM_KEY_OK;
}

int paramDefaultJobgroup(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The tests form one chain, so a value gets at most one message: length first, then the form
    // of the name, then the kind of cluster. Only a value that passes all three reaches paramRuleS
    // and the field.
    if (strlen(value) >= 512) {
        paramMessage(ctx, LOG_ERR, "DEFAULT_JOBGROUP value <%s> is too long; ignored", value);
    } else if (!checkJgrpOption(value)) {
        paramMessage(ctx, LOG_ERR, "DEFAULT_JOBGROUP value <%s> is bad Job Group name; ignored", value);
    } else if (getGridBrokerExecutionFlag4Lib()) {
        /* Jobs of an execution cluster come with the job group of the
         * submission cluster. */
        paramMessage(
            ctx, row->level,
            "Cannot define the job group in the TAV/QZ execution cluster. DEFAULT_JOBGROUP setting %s is "
            "ignored",
            value);
    } else {
        return paramRuleS(ctx, row, value);
    }
    return PARAM_KEY_OK;
}

int paramJobGroupClean(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const paramWord kClean[] = {{"Y", 1}, {"N", 0}, {"ALL", 2}};
    int &field = *paramIntField(ctx, row);
    // On a match paramFindWord has already written the code into the field, so nothing more is to
    // be done.
    if (paramFindWord(value, kClean, &field)) return PARAM_KEY_OK;
    paramMessage(ctx, LOG_ERR,
                 "value <%s> for the keyword JOB_GROUP_CLEAN must be Y or N or ALL; parameter ignored",
                 value);
    // An unknown word ends up the same as N.
    field = 0;
    return PARAM_KEY_OK;
}

int paramDefaultUserGroup(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    /* Without memory for it the group is left out and the read goes on. */
    char **fieldp = paramStrField(ctx, row);
    if (!paramSetString(fieldp, value)) paramSetString(fieldp, nullptr);
    return PARAM_KEY_OK;
}

int paramXmembersUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The key fills two fields: the number at the row's own offset and, at offset2, a flag that is
    // 1 for minutes and 0 for hours. A row that uses this conversion must give both.
    int &minutes = paramFieldAt<int>(ctx, row->offset2);
    return paramWithCopies(value, [&]() -> int {
        std::string number(value);
        // At least two characters are needed for a suffix, so a lone "m" is not cut down to an
        // empty number.
        minutes = number.size() >= 2 && number.back() == 'm';
        if (minutes) {
            size_t end = number.find('m');
            // Blanks between number and suffix go too: "30m" and "30 m" both leave "30" with the
            // flag at 1, while "12" stays as it is with the flag at 0.
            while (end > 0 && isspace((unsigned char)number[end - 1]))
                end--;
            number.resize(end);
        }
        // The number is read into a local first, so a text outside 1 to kParamMaxPositive does not
        // overwrite the interval field.
        long v = 0;
        if (paramIntIn(number.c_str(), 1, kParamMaxPositive, &v)) {
            *paramIntField(ctx, row) = (int)v;
            return PARAM_KEY_OK;
        }
        paramMessage(
            ctx, LOG_ERR,
            "When specifying hours, the value <%s> for <%s> must be a positive integer between 1 and %d. "
            "When specifying minutes, the value <%s> for <%s> must be a positive integer between 1 and "
            "%d and specify the 'm' suffix. Ignored.",
            value, row->key, kParamMaxPositive, value, row->key, kParamMaxPositive);
        return PARAM_KEY_OK;
    });
}

int paramEnableJobInfoByAdminRole(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const paramWord kRoles[] = {{"cluster", 1}, {"queue", 2}, {"usergroup", 4}};
    int &mask = *paramIntField(ctx, row);
    /* The roles widen what a secure level hides; they mean nothing without
     * a level that this section accepted. */
    const paramKey *levelRow = rowOf("SECURE_JOB_INFO_LEVEL");
    // The level is taken from the text of the section and tested against the low and high of its
    // own row, so the two keys agree on what a valid level is. The null last argument says that
    // only the verdict is wanted, not the number.
    const char *level = paramSectionValue(ctx, "SECURE_JOB_INFO_LEVEL");
    if (!levelRow || !paramIntIn(level, levelRow->low, levelRow->high, nullptr)) {
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s in section Parameters: ENABLE_JOB_INFO_BY_ADMIN_ROLE cannot be defined "
            "without SECURE_JOB_INFO_LEVEL configuration in tvq.params; ignored "
            "ENABLE_JOB_INFO_BY_ADMIN_ROLE.",
            kParamReader, paramFileName(ctx));
        // Without a valid level no role bit stays set.
        mask = 0;
        return PARAM_KEY_OK;
    }
    return paramWithCopies(value, [&]() -> int {
        // The codes are separate bits and add up: "cluster usergroup" gives 1 | 4 = 5. A repeated
        // word changes nothing, and an unknown one is reported and left out, so "queue other"
        // still gives 2.
        int accepted = 0;
        for (const std::string &word : paramReaderWords(value)) {
            int bit = 0;
            if (paramFindWord(word.c_str(), kRoles, &bit))
                accepted |= bit;
            else
                paramMessage(
                    ctx, LOG_ERR,
                    "Value <%s> of ENABLE_JOB_INFO_BY_ADMIN_ROLE must be usergroup, queue, cluster or a "
                    "combination of; Ignored.",
                    word.c_str());
        }
        // The field is written once, after the last word; when no word was known it becomes 0.
        mask = accepted;
        return PARAM_KEY_OK;
    });
}

int paramSecureInfodirUserAccess(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const paramWord kAccess[] = {{"Y", 1}, {"N", 0}, {"G", 2}};
    int &field = *paramIntField(ctx, row);
    if (paramFindWord(value, kAccess, &field)) return PARAM_KEY_OK;
    paramMessage(ctx, row->level, "SECURE_INFODIR_USER_ACCESS value <%s> unrecognizable; ignored", value);
    // The fallback comes from the row and not from this code, so a change of the default belongs
    // in the key table.
    field = row->fail;
    return PARAM_KEY_OK;
}
