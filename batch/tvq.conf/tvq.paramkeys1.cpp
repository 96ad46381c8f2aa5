/* Conversions of the Parameters keys with indexes 130 to 236 that no shared
 * rule covers. */
#include "batch/tvq.conf/tvq.paramkeys1.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.words.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.require/tvq.requeue.h"

// Gets the same float as the record's field when paramFairshareAdjustment applies a factor; a
// factor set aside because of FWD_JOB_FACTOR leaves it as it was.
float ParamadjustFactor = 0.0f;
// Heap string owned here and set by paramDefaultResreqOrder, outside the Parameters record. Null
// means that no order is configured. The setter frees the old text, so a pointer kept from an
// earlier read goes stale.
char *config_resreq_order = nullptr;

// These texts are printf formats, so the number and types of their conversions must fit what the
// rule passes. This one takes three strings, the value and then the key twice, as paramRuleYN2
// hands them over.
const char paramTextNotRecognized[] = "Value <%s> for keyword %s is not recognized. %s is ignored.";
const char paramTextIncorrect[] = "incorrect value <%s> for the keyword %s; ignored";
const char paramTextUnrecognizable[] = "unrecognizable value <%s> for the keyword %s; ignored";
// The number here is an exclusive bound, which suits paramRuleRangeBelow: it passes high + 1.
const char paramTextVelmotLimit[] =
    "Value <%s> of %s must be an integer greater than or equal to 0 and less than %d";
// The number here is the upper bound itself, which suits paramRuleRangeHigh.
const char paramTextMustBePositive[] =
    "Value <%s> of <%s> must be a positive integer between 1 and %d. Ignored.";
/* The lower bound the text names is not the one the keys apply. */
const char paramTextMustBeFromZero[] =
    "Value <%s> of <%s> must be a positive integer between 0 and %d. Ignored.";
// Takes two numbers after the value and the key, so it does not fit rangeRule, which passes one.
const char paramTextNotPositiveBetween[] =
    "Value <%s> of %s is not a positive integer between %d and %d; ignored";
// The number here is the value the field falls back to, which suits paramRuleRangeFail.
const char paramTextDefaultValue[] =
    "Value <%s> of %s must be 0 or a positive integer; setting to the default value (%d).";

namespace {

// One below the largest 32-bit int, so adding 1 to it for a "less than" message still fits an int.
const int kMaxPositive = 2147483646;
// The name that whole messages from this code start with, whichever function writes them.
const char *const kFunc = "do_Param";
/* The smallest memory size of a virtual machine job, in megabytes. */
const int kMinVmMemsize = 512;

// The file name may be null in the context; the empty string stands in because a null pointer must
// not reach a %s conversion.
const char *fileOf(const paramCtx *ctx) {
    return ctx->fname ? ctx->fname : "";
}

// Reaches a member of the Parameters record by its byte offset. Nothing checks the type, so T must
// be the member's real type. It serves the members that paramIntField and paramStrField do not
// cover: a float, a 64-bit size and a row's second int.
template <typename T> T &fieldAt(const paramCtx *ctx, size_t offset) {
    return *reinterpret_cast<T *>(reinterpret_cast<char *>(ctx->p) + offset);
}

/* Replaces the string field with text, which the field now owns. */
void takeString(char **fieldp, char *text) {
    // An unset field needs no test, since free accepts null. The old text goes first, so text must
    // be a separate allocation or null, never the field's own string.
    free(*fieldp);
    *fieldp = text;
}

/* The large-scale mode, in either of its clusters. */
bool largeScale() {
    // Both flags have to equal 1 exactly to count. Several keys are refused or forced off when
    // this holds.
    return getGridBrokerExecutionFlag4Lib() == 1 || getGridBrokerFlag4Lib() == 1;
}

/* A word and what it stands for in a key's value. */
struct WordValue {
    const char *word;
    int value;
};

// The length comes from the array's type, so a table can grow without a change here. The match
// ignores case. A miss leaves *value alone, which lets callers pass the record's field itself and
// choose the fallback afterwards.
template <size_t N> bool findWord(const char *word, const WordValue (&table)[N], int *value) {
    for (const WordValue &w : table) {
        if (strcasecmp(word, w.word) != 0) continue;
        *value = w.value;
        return true;
    }
    return false;
}

/* 1 for y (and yes when long forms count), 0 for n (and no), -1 otherwise;
 * any case. */
int flagWord(const char *value, bool longForms) {
    // With longForms off, "yes" gives -1 and counts as a bad value; with it on, "yes" gives 1.
    // Callers test for a negative result before they store it.
    if (strcasecmp(value, "y") == 0 || (longForms && strcasecmp(value, "yes") == 0)) return 1;
    if (strcasecmp(value, "n") == 0 || (longForms && strcasecmp(value, "no") == 0)) return 0;
    return -1;
}

/* The words of text as the library's word reader splits them. */
std::vector<std::string> readerWords(const char *text) {
    // The reader advances a cursor through writable text, so it works on a private copy of the
    // value. Each word is copied out before the next call, and the result does not depend on how
    // long the reader's pointers stay valid. The copies can throw std::bad_alloc; the callers run
    // this inside paramWithCopies.
    std::vector<std::string> out;
    std::string copy(text);
    char *cursor = copy.data();
    while (char *w = getNextWord_(&cursor))
        out.emplace_back(w);
    return out;
}

/* Messages whose head leaves out the section. */
void __attribute__((format(printf, 3, 4)))
endingAtMessage(const paramCtx *ctx, int level, const char *fmt, ...) {
    // A longer text is cut to 8191 characters and its terminator. The finished text is then passed
    // on as an argument, not as a format, so a percent sign inside a key's value is printed as it
    // stands.
    char text[8192];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    paramWholeMessage(level, "%s: File %s ending at line %d: %s", kFunc, fileOf(ctx), ctx->lineNum, text);
}

// Common body of the three paramRuleRange functions, which differ only in the number they show in
// the message. A bad value still returns PARAM_KEY_OK: it costs the key, not the section.
int rangeRule(paramCtx *ctx, const paramKey *row, const char *value, int shown) {
    long v = 0;
    int &field = *paramIntField(ctx, row);
    // The parsed long is within the row's int bounds when this succeeds, so the cast below loses
    // nothing.
    if (paramIntIn(value, row->low, row->high, &v)) {
        field = (int)v;
        return PARAM_KEY_OK;
    }
    // A row without a message refuses silently. The number goes in as one int, so the row's text
    // must have exactly a value, a key and a %d.
    if (row->message) paramMessage(ctx, row->level, row->message, value, row->key, shown);
    // PARAM_KEEP leaves whatever the field held before, such as its default; any other fail value
    // is stored in its place.
    if (row->fail != PARAM_KEEP) field = row->fail;
    return PARAM_KEY_OK;
}

// Looks at the record, not at the section, so ENABLE_EVENT_STREAM has to be applied before the
// keys that ask here. Only 1 counts as on. The message is already written when this returns false,
// and the caller just leaves its field alone.
bool eventStreamOn(paramCtx *ctx, const paramKey *row) {
    if (ctx->p->enableEventStream == 1) return true;
    paramMessage(ctx, LOG_ERR,
                 "Value of %s will not take effect until ENABLE_EVENT_STREAM is enabled. Ignoring line.",
                 row->key);
    return false;
}

// Counts bytes: 1023 are accepted and 1024 are refused, which leaves room for a terminator in 1024
// bytes. The message is written here, so callers only return.
bool shortText(paramCtx *ctx, const paramKey *row, const char *value) {
    if (strlen(value) < 1024) return true;
    paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> length greater than 1023 characters. Ignored.", value,
                 row->key);
    return false;
}

/* The integer of ext_atoi, which makes anything else far negative; below
 * the row's low the field is unset. */
bool lenientInt(paramCtx *ctx, const paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    // The field is written before it is judged. With a low of 0, "15" stays 15, while "abc"
    // becomes far negative and is then replaced by -1. No upper bound is applied here, and the
    // message is left to the caller.
    field = ext_atoi(value);
    if (field >= row->low) return true;
    field = -1;
    return false;
}

// Exact, case-sensitive search of the key table, null when the key has no row. It lets one key be
// judged by the bounds of another without repeating those numbers in code.
const paramKey *rowOf(const char *key) {
    for (int i = 0; i < numParamKeys; i++)
        if (strcmp(paramKeys[i].key, key) == 0) return &paramKeys[i];
    return nullptr;
}

} // namespace

// The message shows the highest accepted value, for texts that say "between".
int paramRuleRangeHigh(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return rangeRule(ctx, row, value, row->high);
}

// The message shows the first value that is too large: with a high of 99 it says "less than 100".
// The row's high must stay below the largest int, or the sum overflows.
int paramRuleRangeBelow(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return rangeRule(ctx, row, value, row->high + 1);
}

// The message shows the value that the field falls back to. The row therefore needs a real
// fallback, since PARAM_KEEP would be printed as if it were the default.
int paramRuleRangeFail(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return rangeRule(ctx, row, value, row->fail);
}

// Like a plain y/n switch, but "yes" and "no" count too. The key is passed to the message twice
// because paramTextNotRecognized names it twice; a text with only two conversions ignores the
// extra argument.
int paramRuleYN2(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    int yn = flagWord(value, true);
    if (yn >= 0) {
        field = yn;
        return PARAM_KEY_OK;
    }
    if (row->message) paramMessage(ctx, row->level, row->message, value, row->key, row->key);
    if (row->fail != PARAM_KEEP) field = row->fail;
    return PARAM_KEY_OK;
}

int paramEventStreamText(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The stream test comes first, so with the stream off one message is written and the length is
    // not judged. Either refusal leaves the earlier text in the field.
    if (!eventStreamOn(ctx, row) || !shortText(ctx, row, value)) return PARAM_KEY_OK;
    return paramRuleS(ctx, row, value);
}

// With the stream off the flag keeps its earlier value, and the value given is not even examined.
int paramEventStreamFlag(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!eventStreamOn(ctx, row)) return PARAM_KEY_OK;
    return paramRuleYN(ctx, row, value);
}

int paramLenientInt(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The row's text gets the value and nothing else, so it must have a single %s, and the row
    // must have a message since there is no test for null. The field is already -1 by then.
    if (!lenientInt(ctx, row, value)) paramMessage(ctx, row->level, row->message, value);
    return PARAM_KEY_OK;
}

// Reads the number just as paramLenientInt does, but the message names a range, which a row text
// that receives only the value could not print.
int paramJobCwdTtl(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!lenientInt(ctx, row, value))
        paramWholeMessage(row->level,
                          "%s: JOB_CWD_TTL must be a non-negative integer between 0 and %d; ignored", kFunc,
                          CONF_INFINIT_INT);
    return PARAM_KEY_OK;
}

int paramPreexecExitValues(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *clean = nullptr;
    // The cleaned list comes back through a null-initialised pointer, so handing it to the field
    // is right even when nothing was kept: the field then becomes null.
    int rc = requeueEValuesCheck(&clean, value, fileOf(ctx), row->key, ctx->lineNum, RQ_CTX_PARAMS);
    /* The check hands back what it kept of a bad list too. */
    takeString(paramStrField(ctx, row), clean);
    // Only lack of memory ends in a failure; a list with bad entries is accepted with what was
    // kept of it. The error number is looked at only after a nonzero result, because it may still
    // hold an older error.
    if (rc != 0 && tvqerrno == TVQE_NO_MEM) return paramOutOfMemory(strlen(value) + 1);
    return PARAM_KEY_OK;
}

int paramPowerCmd(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // In the large-scale mode the field is left as it was, not cleared.
    if (largeScale()) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s Cannot be defined in TAV/QZ mode; ignored", value,
                     row->key);
        return PARAM_KEY_OK;
    }
    // The new command is made before the field is touched, so running out of memory leaves the
    // earlier command in place.
    char *cmd = dupStringCommand(value);
    if (!cmd) return paramOutOfMemory(strlen(value) + 1);
    char **fieldp = paramStrField(ctx, row);
    // An empty command also removes one set earlier: null in the field means that there is no
    // command. The copy is not given to the field here and has to be freed.
    if (*cmd == '\0') {
        free(cmd);
        takeString(fieldp, nullptr);
        paramMessage(ctx, LOG_ERR, "%s is empty; ignored", row->key);
        return PARAM_KEY_OK;
    }
    takeString(fieldp, cmd);
    return PARAM_KEY_OK;
}

int paramDefaultJobgroup(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The tests run from cheap to specific and the first failure writes the only message. The
    // longest accepted name has 511 bytes. A refusal leaves the earlier job group in the field.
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

// CONF_INFINIT_INT marks the limit as unset. That test comes before the value is parsed, so once a
// limit exists even a malformed value is passed over without a message.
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
    // The text says "less than", hence the high + 1. A refused value leaves the limit unset, so
    // the newer name can still fill it.
    paramWholeMessage(
        row->level,
        "\t%s: File %s in section Parameters ending at line %d: Value <%s> of VELMOT_MAX_RUNLIMIT "
        "must be an integer greater than or equal to 0 and less than %d",
        kFunc, fileOf(ctx), ctx->lineNum, value, row->high + 1);
    return PARAM_KEY_OK;
}

int paramVelmotAcctDir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The value is const and the directory checks write into their argument, so they need a copy
    // of their own.
    char *dir = strdup(value);
    if (!dir) return paramOutOfMemory(strlen(value) + 1);
    // The two checks answer differently: checkJobAttaDir accepts with 1 and checkSpoolDir accepts
    // with 0. Their tests cannot be exchanged or folded into one comparison.
    char **fieldp = paramStrField(ctx, row);
    /* Both checks tidy the path in place; the tidied path is kept. */
    if (checkJobAttaDir(dir) == 1) {
        takeString(fieldp, dir);
    } else if (checkSpoolDir(dir) == 0) {
        /* A directory that is still to be made is kept: velmot runs later. */
        takeString(fieldp, dir);
        paramMessage(
            ctx, LOG_ERR,
            "Value <%s> of VELMOT_ACCT_DIR must be an absolute directory path to an existing directory. "
            "Make sure the velmot accounting directory exists before running velmot.",
            dir);
    } else {
        // The message prints dir and so must come before the free. After a refusal the field is
        // null, even if an earlier directory was set.
        paramMessage(ctx, LOG_ERR, "Value <%s> of VELMOT_ACCT_DIR not valid; ignored", dir);
        free(dir);
        takeString(fieldp, nullptr);
    }
    return PARAM_KEY_OK;
}

int paramPreemptJobtype(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Powers of two, so that types can be combined: "EXCLUSIVE AFFINITY" gives 1 | 4 = 5, and
    // naming a type twice changes nothing.
    static const WordValue kTypes[] = {{"EXCLUSIVE", 1}, {"BACKFILL", 2}, {"AFFINITY", 4}};
    int &bits = *paramIntField(ctx, row);
    // Cleared before the words are read, so the value replaces earlier types instead of adding to
    // them.
    bits = 0;
    return paramWithCopies(value, [&]() -> int {
        // A bad word costs only itself: "BACKFILL foo" writes one message about foo and leaves 2
        // in the field. If no word is valid the result is 0.
        for (const std::string &word : tvqconf::blankWords(value)) {
            int bit = 0;
            if (findWord(word.c_str(), kTypes, &bit))
                bits |= bit;
            else
                paramMessage(ctx, LOG_ERR, "the value <%s> for keyword <%s> is not valid.  Value ignored.",
                             word.c_str(), row->key);
        }
        return PARAM_KEY_OK;
    });
}

int paramJobGroupClean(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const WordValue kClean[] = {{"Y", 1}, {"N", 0}, {"ALL", 2}};
    int &field = *paramIntField(ctx, row);
    // A match is written straight into the field; a miss leaves it alone until the fallback below.
    if (findWord(value, kClean, &field)) return PARAM_KEY_OK;
    paramMessage(ctx, LOG_ERR,
                 "value <%s> for the keyword JOB_GROUP_CLEAN must be Y or N or ALL; parameter ignored",
                 value);
    // A refused value ends up the same as N, not as the earlier setting.
    field = 0;
    return PARAM_KEY_OK;
}

int paramExpiredTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    long v = 0;
    // The value is judged before the conditions on the other keys, so one bad value can bring two
    // messages.
    if (paramIntIn(value, 1, kMaxPositive, &v)) {
        field = (int)v;
    } else {
        paramMessage(ctx, row->level,
                     "Value <%s> of EXPIRED_TIME is not a positive integer between 1 and %d. Ignored", value,
                     kMaxPositive);
        field = -1;
    }
    /* Run times expire only where they are kept without an hour window. */
    if (ctx->p->enableHistRunTime == 0 || ctx->p->histHours > 0.01f) {
        // This overrides an accepted value too: 30 is stored above and becomes -1 here. The
        // condition reads the record, so both history keys must have been applied before this one.
        // The margin of 0.01 lets a tiny rounding remainder in the float hours pass as zero.
        paramMessage(ctx, LOG_ERR, "when ENABLE_HIST_RUN_TIME=n or HIST_HOURS!=0, EXPIRED_TIME is ignored.");
        field = -1;
    }
    return PARAM_KEY_OK;
}

int paramYesOnly(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Any other value, n included, is passed over without a message and leaves the field as it
    // was. This key can switch the field on but not off.
    if (strcasecmp(value, "y") == 0) *paramIntField(ctx, row) = 1;
    return PARAM_KEY_OK;
}

int paramHostIntersection(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The value itself is not examined here: the field is forced to 0 and the message is written
    // even when the value was n.
    if (largeScale()) {
        *paramIntField(ctx, row) = 0;
        paramMessage(ctx, LOG_ERR,
                     "ENABLE_HOST_INTERSECTION is ignored in TAV/QZ cluster. The feature is disabled.");
        return PARAM_KEY_OK;
    }
    return paramRuleYN(ctx, row, value);
}

int paramComputeUnitTypes(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The stored list starts at the first non-blank character, while the message below shows the
    // value as it was given.
    const char *types = value;
    while (isspace((unsigned char)*types))
        types++;
    // A blank value keeps the list already in the record, in contrast to a refused list, which
    // clears it further down.
    if (*types == '\0') {
        paramMessage(ctx, LOG_ERR, "invalid value <%s> of <%s> : ignored;", value, row->key);
        return PARAM_KEY_OK;
    }
    // The check gets this buffer for the name at fault, which the messages print. It is zeroed so
    // that it is a valid empty string when nothing is put in it.
    char name[512] = {0};
    int rc = checkCU_param_types(types, name);
    if (rc >= 0) return paramRuleS(ctx, row, types);
    /* A refused list leaves no types, and so no list in the record. */
    takeString(paramStrField(ctx, row), nullptr);
    const char *f = fileOf(ctx);
    // The field is already null here, whichever error it was. Only lack of memory fails the
    // section; the other cases report the line and let the read go on.
    switch (rc) {
    case CU_ERR_MEM:
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kFunc, "malloc");
        tvqerrno = TVQE_NO_MEM;
        return PARAM_SECTION_FAILS;
    case CU_ERR_TYPE_DUP:
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s at line %d: You specified a compute unit type name <%s> more than once for the "
            "parameter %s. Ignoring line.",
            kFunc, f, ctx->lineNum, name, row->key);
        break;
    case CU_ERR_TYPE_CHAR:
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s at line %d: The compute unit name <%s> is not valid. No special characters "
            "are allowed. Ignoring line.",
            kFunc, f, ctx->lineNum, name);
        break;
    case CU_ERR_TYPE_DEFAULT:
        paramWholeMessage(LOG_ERR,
                          "%s: File %s at line %d: The compute unit name <%s> is not valid. Ignoring line.",
                          kFunc, f, ctx->lineNum, name);
        break;
    case CU_ERR_TYPE_LONG:
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s at line %d: compute unit type name <%s> is too long; the number of characters "
            "must be less than or equal to %d. Ignoring line.",
            kFunc, f, ctx->lineNum, name, CU_MAX_TYPE_NAME);
        break;
    // An error code without a text of its own is not logged; it only leaves the warning in the
    // error number.
    default: tvqerrno = TVQE_CONF_WARNING; break;
    }
    return PARAM_KEY_OK;
}

int paramFairshareAdjustment(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = 0;
    // Nothing below runs unless the value could be read as a number, so the global and the record
    // are not set from a bad value.
    if (!paramFloatRuleValue(ctx, row, value, &v)) return PARAM_KEY_OK;
    /* A forward job factor takes the place of the adjustment factor,
     * wherever it stands in the section. */
    if (!paramNumberIn(paramSectionValue(ctx, "FWD_JOB_FACTOR"), nullptr)) {
        // The test above looks FWD_JOB_FACTOR up in the section, not in the record, so the outcome
        // does not depend on which key was applied first. The row's offset must belong to a float
        // member. The global gets the same rounded float.
        fieldAt<float>(ctx, row->offset) = (float)v;
        ParamadjustFactor = (float)v;
    } else {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not compatible with FWD_JOB_FACTOR; ignored", value,
                     row->key);
    }
    ctx->p->fwdPendJobFactor = (float)v;
    return PARAM_KEY_OK;
}

int paramNoqScheduleEnhance(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Names for the bits that the tests below single out. Together with 4, 8 and 16 in the table
    // they are distinct powers of two, so a value can be collected as a mask.
    enum { RESOURCE_ONLY = 1, COUNT_PREEMPTABLE = 2, DYN_CLUSTER_WEIGHTING = 32 };
    static const WordValue kEnhance[] = {
        {"RESOURCE_ONLY", RESOURCE_ONLY}, {"COUNT_PREEMPTABLE", COUNT_PREEMPTABLE},
        {"HIGH_QUEUE_PRIORITY", 4},       {"PREEMPTABLE_QUEUE_PRIORITY", 8},
        {"PENDING_WHEN_NOSLOTS", 16},     {"DYN_CLUSTER_WEIGHTING", DYN_CLUSTER_WEIGHTING},
    };
    /* The priorities that count preemptable resources whether asked or not. */
    const int needsCount = 4 | 8 | 16;
    return paramWithCopies(value, [&]() -> int {
        int mask = 0;
        bool refused = false;
        // A bad word does not stop the loop, so one pass reports each bad word. The refusal is
        // remembered, because a single bad word voids the whole value, in contrast to the keys
        // that merely drop it.
        for (const std::string &word : readerWords(value)) {
            int bit = 0;
            if (findWord(word.c_str(), kEnhance, &bit)) {
                mask |= bit;
                continue;
            }
            endingAtMessage(ctx, LOG_ERR, "NOQ_PLUGIN_SCHEDULE_ENHANCE value <%s> is not valid; Line ignored",
                            word.c_str());
            refused = true;
        }
        // Judged on the finished mask, so the order of the words does not matter. RESOURCE_ONLY
        // alone gives 1 and passes; with HIGH_QUEUE_PRIORITY the mask is 5 and the value is
        // refused. Repeating the word still gives 1.
        if ((mask & RESOURCE_ONLY) && mask != RESOURCE_ONLY) {
            endingAtMessage(
                ctx, LOG_ERR,
                "RESOURCE_ONLY cannot be used with other NOQ_PLUGIN_SCHEDULE_ENHANCE settings. Line "
                "ignored.");
            refused = true;
        } else if ((mask & DYN_CLUSTER_WEIGHTING) && mask != DYN_CLUSTER_WEIGHTING) {
            // The same rule for bit 32. Being an else branch, it stays quiet when RESOURCE_ONLY
            // has already been reported for the same value.
            endingAtMessage(
                ctx, LOG_ERR,
                "DYN_CLUSTER_WEIGHTING cannot be used with other NOQ_PLUGIN_SCHEDULE_ENHANCE settings. "
                "Line ignored.");
            refused = true;
        } else if ((mask & needsCount) && !(mask & COUNT_PREEMPTABLE)) {
            // Only a notice: the value stays valid, and the missing bit is added just below.
            endingAtMessage(
                ctx, LOG_NOTICE,
                "if any one of HIGH_QUEUE_PRIORITY, PREEMPTABLE_QUEUE_PRIORITY or PENDING_WHEN_NOSLOTS "
                "is set, COUNT_PREEMPTABLE is automatically set.");
        }
        // HIGH_QUEUE_PRIORITY alone is 4 and becomes 6. This may also touch the mask of a refused
        // value, which does no harm because the field then gets 0 instead of the mask.
        if (mask & needsCount) mask |= COUNT_PREEMPTABLE;
        *paramIntField(ctx, row) = refused ? 0 : mask;
        return PARAM_KEY_OK;
    });
}

// Zero is accepted. A bad value is reported and leaves the earlier interval, since the row's
// fallback is not consulted here.
int paramNoqUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 0, kMaxPositive, &v))
        *paramIntField(ctx, row) = (int)v;
    else
        endingAtMessage(ctx, LOG_ERR, "Value <%s> of %s is not zero or a positive integer.", value, row->key);
    return PARAM_KEY_OK;
}

int paramDefaultUserGroup(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    /* Without memory for it the group is left out and the read goes on. */
    char **fieldp = paramStrField(ctx, row);
    if (!paramSetString(fieldp, value)) paramSetString(fieldp, nullptr);
    return PARAM_KEY_OK;
}

int paramAllowEventType(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!eventStreamOn(ctx, row)) return PARAM_KEY_OK;
    /* Types above this are not followed for repeats. */
    const int lastTracked = 89;
    return paramWithCopies(value, [&]() -> int {
        // Quotes and blanks are removed from this copy only; what is stored at the end is the
        // value as written.
        std::string names(value);
        // With nothing but blanks the search finds no position, and the whole copy is erased
        // instead.
        names.erase(0, names.find_first_not_of(' ') == std::string::npos ? names.size()
                                                                         : names.find_first_not_of(' '));
        // The opening quote goes, and then everything from the last quote on: a value written as
        // "A B" with its quotes becomes A B. If no closing quote follows, only the opening one is
        // removed.
        if (!names.empty() && names[0] == '"') {
            names.erase(0, 1);
            size_t close = names.rfind('"');
            if (close != std::string::npos) names.resize(close);
        }
        std::string repeats;
        // Without memory for the list of repeats the names go unchecked, but the value is still
        // stored if its length allows.
        bool listMade = true;
        try {
            // Each repeat adds a blank and a name, and a repeat is never the first word, so the
            // list cannot outgrow the names. Reserving that much now keeps the appends in the loop
            // from enlarging it.
            repeats.reserve(names.size() + 1);
        } catch (const std::bad_alloc &) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "checkEventTypes", "calloc", (int)names.size() + 1);
            tvqerrno = TVQE_NO_MEM;
            listMade = false;
        }
        if (listMade) {
            std::string unknown;
            int numRepeats = 0;
            // One slot more than the last tracked type, so that the type can be the index. Slot 0
            // stays unused, since types up to 0 leave the loop first.
            std::vector<bool> seen(lastTracked + 1, false);
            for (const std::string &name : tvqconf::blankWords(names)) {
                int kind = 0;
                int type = getEventTypeAndKind(name.c_str(), &kind);
                // The first unknown name ends the scan. Repeats found before it are still
                // reported, and then the whole value is refused.
                if (type <= 0) {
                    unknown = name;
                    break;
                }
                // Must stand before the lookup below, which has no slot for a larger type.
                if (type > lastTracked) continue;
                if (seen[type]) {
                    // The second and later occurrences are listed, each behind a blank. For "A B A
                    // B" the list is " A B" and the count 2, which selects the plural text.
                    repeats += " " + name;
                    numRepeats++;
                }
                seen[type] = true;
            }
            if (numRepeats == 1)
                paramMessageFrom(
                    ctx, "checkEventTypes", LOG_ERR,
                    "Value <%s> of ALLOW_EVENT_TYPE contains duplicate event <%s>. Ignoring duplicate "
                    "event.",
                    value, repeats.c_str());
            else if (numRepeats > 1)
                paramMessageFrom(
                    ctx, "checkEventTypes", LOG_ERR,
                    "Value <%s> of ALLOW_EVENT_TYPE contains duplicate events <%s>. Ignoring duplicate "
                    "events.",
                    value, repeats.c_str());
            // Returns from the lambda with the field untouched, so an earlier list of events stays
            // in force.
            if (!unknown.empty()) {
                paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> contains unrecognized event <%s>. Ignored.",
                             value, row->key, unknown.c_str());
                return PARAM_KEY_OK;
            }
        }
        /* Repeats do no harm to the stream: the value is kept as written. */
        if (!shortText(ctx, row, value)) return PARAM_KEY_OK;
        return paramRuleS(ctx, row, value);
    });
}

int paramRuntimeLogInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!eventStreamOn(ctx, row)) return PARAM_KEY_OK;
    if (!isint_(value))
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s isn't a positive integer between 1 and %d; ignored",
                     value, row->key, kMaxPositive);
    int &field = *paramIntField(ctx, row);
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        field = (int)v;
        return PARAM_KEY_OK;
    }
    paramMessage(ctx, LOG_ERR, "Value <%s> of %s isn't a positive integer between %d and %d; ignored", value,
                 row->key, row->low, row->high);
    // A number out of range resets the field to the row's fallback, whereas a stream that is off
    // leaves the field as it was.
    field = row->fail;
    return PARAM_KEY_OK;
}

int paramPendingReasonsTmpDir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!eventStreamOn(ctx, row)) return PARAM_KEY_OK;
    struct stat st;
    // stat follows symbolic links, so a link to a directory is accepted. The access test after it
    // asks for write permission and, as access does, judges by the real user id, not the effective
    // one. Either refusal leaves the field unchanged.
    if (stat(value, &st) != 0 || !S_ISDIR(st.st_mode)) {
        paramMessage(ctx, LOG_ERR,
                     "Value <%s> of %s is not a directory; ignoring line. Default location (/tmp) is used",
                     value, row->key);
    } else if (access(value, W_OK) != 0) {
        paramMessage(
            ctx, LOG_ERR,
            "PENDING_REASONS_TMP_DIR <%s> is not accessible; ignoring line. Default location (/tmp) is "
            "used",
            value);
    } else {
        return paramRuleS(ctx, row, value);
    }
    return PARAM_KEY_OK;
}

int paramRemoveHungJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    /* Only tested here: the rules take effect where the daemon applies them. */
    if (parseRemoveHungJob(value, 0) == 0) return paramRuleS(ctx, row, value);
    paramMessage(ctx, LOG_ERR, "Incorrect syntax for REMOVE_HUNG_JOBS_FOR value <%s>. Ignored.", value);
    // A refused value also removes rules accepted earlier, so the field holds either tested rules
    // or null.
    takeString(paramStrField(ctx, row), nullptr);
    return PARAM_KEY_OK;
}

namespace {

// The two failures pick the closing message in paramQzResRatio. The VALUE result comes after a
// warning that names the factor; the FORMAT result comes without one.
enum SlotFactorCheck { SLOT_FACTORS_OK, SLOT_FACTORS_FORMAT, SLOT_FACTORS_VALUE };

/* An optional sign or leading point, then digits with at most one point. */
bool slotFactorNumber(const std::string &w) {
    // Stricter than strtod, which would also take exponents, hexadecimal and trailing text.
    // "+1.5", ".5" and "-.5" pass; "1.2.3", "1e3", "+" and "." do not.
    size_t i = 0;
    int points = 0;
    bool digits = false;
    // The first character is dealt with here. If it is a point it already uses up the single one
    // allowed, so ".5.1" fails at its second point.
    if (!w.empty() && (w[0] == '+' || w[0] == '-' || w[0] == '.')) {
        points = w[0] == '.';
        i = 1;
    }
    for (; i < w.size(); i++) {
        // The order of the tests matters: the counter is increased only when the character is a
        // point, and any other non-digit returns at once.
        if (isdigit((unsigned char)w[i]))
            digits = true;
        else if (w[i] != '.' || ++points > 1)
            return false;
    }
    // A sign or a point on its own has no digit and is refused here, as is an empty word.
    return digits;
}

/* The default forward slot factor and the factor/cluster pairs of the
 * value; *kept gets the accepted words joined with single blanks.  Throws
 * std::bad_alloc when the work buffers cannot grow. */
SlotFactorCheck checkPerClusSlotFactor(const char *value, std::string *kept) {
    const char *func = "checkPerClusSlotFactor";
    std::vector<std::string> words;
    std::string cur;
    // The loop also visits the terminator, and it leaves only after storing the word in hand.
    // Testing for the end earlier would lose the last word.
    for (const char *s = value;; s++) {
        if (*s && !isspace((unsigned char)*s)) {
            cur += *s;
            continue;
        }
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
        if (!*s) break;
    }
    // The default must come first and stand alone. A blank value, or one that starts with a
    // factor/cluster pair, is a format error.
    if (words.empty() || words[0].find('/') != std::string::npos || !slotFactorNumber(words[0]))
        return SLOT_FACTORS_FORMAT;
    double def = strtod(words[0].c_str(), nullptr);
    // Exactly 1.0 is allowed. The sign that the format check lets through is of no use here: a
    // negative factor always ends as a value error.
    if (def < 1.0) {
        paramWholeMessage(
            LOG_WARNING,
            "%s:  the default forward slot factor <%f> configured in QZ_RES_RATIO must not be less "
            "than 1.0.",
            func, def);
        return SLOT_FACTORS_VALUE;
    }
    *kept = words[0];
    // Remembers the clusters met so far. Names are compared exactly, so two spellings that differ
    // in case are two clusters.
    std::set<std::string> clusters;
    for (size_t i = 1; i < words.size(); i++) {
        const std::string &w = words[i];
        size_t slash = w.find('/');
        // Refuses a word without a slash, "/c1" and "2/". The split is at the first slash, so
        // "2/a/b" means factor 2 for a cluster named "a/b".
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
        // insert reports whether the name was new. The first pair for a cluster wins and a repeat
        // is dropped without failing: "1.5 2/c1 3/c1" is kept as "1.5 2/c1". A repeat's factor has
        // been checked by now, so a bad one still refuses the whole value.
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

int paramQzResRatio(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // May hold part of the value when the check fails midway, so it is used only after
    // SLOT_FACTORS_OK.
    std::string kept;
    SlotFactorCheck rc = SLOT_FACTORS_OK;
    try {
        rc = checkPerClusSlotFactor(value, &kept);
    } catch (const std::bad_alloc &) {
        // Any of the strings or containers in the check may have run out of memory, not one
        // particular buffer; the size logged is that of the value with its terminator.
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "checkPerClusSlotFactor", "malloc",
                  (int)strlen(value) + 1);
        tvqerrno = TVQE_NO_MEM;
        return PARAM_SECTION_FAILS;
    }
    // Stores the accepted words with single blanks between them, not the value as written.
    if (rc == SLOT_FACTORS_OK) return paramRuleS(ctx, row, kept.c_str());
    // Both texts take the same four arguments in the same order, and have to stay that way as long
    // as one call serves both. The field keeps its earlier value.
    paramWholeMessage(
        LOG_ERR,
        rc == SLOT_FACTORS_VALUE
            ? "%s: File %s in section Parameters ending line %d: value <%s> of QZ_RES_RATIO value "
              "error. parameter ignored"
            : "%s: File %s in section Parameters ending line %d: value <%s> of QZ_RES_RATIO format "
              "error. parameter ignored",
        kFunc, fileOf(ctx), ctx->lineNum, value);
    return PARAM_KEY_OK;
}

namespace {
/* The value without one pair of enclosing double quotes; NULL when memory
 * runs out. */
char *bareValue(const char *value) {
    // Starts as null so that a failed stripQuotes can be told by the result. The caller owns what
    // is returned and must free it or hand it to a field.
    char *bare = nullptr;
    stripQuotes(value, &bare);
    return bare;
}
} // namespace

int paramResReqDisplay(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *bare = bareValue(value);
    if (!bare) return paramOutOfMemory(strlen(value) + 1);
    char **fieldp = paramStrField(ctx, row);
    // The comparison ignores case, but the user's spelling is stored: FULL stays FULL, so readers
    // of the field must ignore case too.
    for (const char *form : {"none", "brief", "full"}) {
        if (strcasecmp(bare, form) != 0) continue;
        // The field takes over the string, so this path must not free it; only the miss below
        // does.
        takeString(fieldp, bare);
        return PARAM_KEY_OK;
    }
    free(bare);
    paramMessage(ctx, row->level,
                 "Value for JLIST_RES_REQ_DISPLAY <%s> is not valid. Default value <brief> used instead",
                 value);
    // The default replaces a form that was set earlier, so after a bad value the field does not
    // keep the old one.
    if (!paramSetString(fieldp, "brief")) return paramOutOfMemory(sizeof "brief");
    return PARAM_KEY_OK;
}

int paramJobSwitch2Event(struct paramCtx *ctx, const struct paramKey *row, const char *) {
    // The value is not looked at. The message appears whenever the key is applied, and the field
    // gets the row's fallback, not a setting from the user.
    paramWholeMessage(row->level, "%s: JOB_SWITCH2_EVENT is obsolete, use JOB_ARRAY_EVENTS_COMBINE instead.",
                      kFunc);
    *paramIntField(ctx, row) = row->fail;
    return PARAM_KEY_OK;
}

int paramEnableDiagnose(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *bare = bareValue(value);
    if (!bare) return paramOutOfMemory(strlen(value) + 1);
    // The result is saved before the free, as the string cannot be read afterwards.
    bool query = strcasecmp(bare, "query") == 0;
    free(bare);
    // Stores the fixed lower-case word, so "QUERY" in quotes ends up as query in the record.
    if (query) return paramRuleS(ctx, row, "query");
    paramMessage(ctx, LOG_ERR, "ENABLE_DIAGNOSE value <%s> unrecognizable; ignored", value);
    return PARAM_KEY_OK;
}

int paramDiagnoseLogdir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    struct stat st;
    // The directory must exist now; a link to a directory passes as well, since stat follows it.
    if (stat(value, &st) == 0 && S_ISDIR(st.st_mode)) return paramRuleS(ctx, row, value);
    paramMessage(ctx, LOG_ERR, "Value <%s> of DIAGNOSE_LOGDIR not valid; ignored", value);
    // Clears a directory set earlier, while a bad ENABLE_DIAGNOSE leaves its field alone.
    takeString(paramStrField(ctx, row), nullptr);
    return PARAM_KEY_OK;
}

int paramXmembersUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // This row describes two ints: the number at its first offset and, at its second, whether that
    // number counts minutes instead of hours.
    int &minutes = fieldAt<int>(ctx, row->offset2);
    return paramWithCopies(value, [&]() -> int {
        std::string number(value);
        // At least two characters are required, so a lone "m" is not taken for a suffix; it goes
        // on as a number and is refused.
        minutes = number.size() >= 2 && number.back() == 'm';
        if (minutes) {
            // The last character is an m, so the search always finds one. Blanks before it go too:
            // "30 m" is cut to "30".
            size_t end = number.find('m');
            while (end > 0 && isspace((unsigned char)number[end - 1]))
                end--;
            number.resize(end);
        }
        long v = 0;
        if (paramIntIn(number.c_str(), 1, kMaxPositive, &v)) {
            *paramIntField(ctx, row) = (int)v;
            return PARAM_KEY_OK;
        }
        paramMessage(
            ctx, LOG_ERR,
            "When specifying hours, the value <%s> for <%s> must be a positive integer between 1 and %d. "
            "When specifying minutes, the value <%s> for <%s> must be a positive integer between 1 and "
            "%d and specify the 'm' suffix. Ignored.",
            value, row->key, kMaxPositive, value, row->key, kMaxPositive);
        return PARAM_KEY_OK;
    });
}

namespace {
/* A working or output directory that checkJobCwdDir judges; the field owns
 * dir, or none after a refusal. */
int jobDirectoryKey(paramCtx *ctx, const paramKey *row, char *dir) {
    // Takes over dir, which must come from the heap, and hands it to the field or frees it on
    // either path; callers must not use it afterwards.
    char **fieldp = paramStrField(ctx, row);
    if (checkJobCwdDir(dir, row->key) == 0) {
        takeString(fieldp, dir);
        return PARAM_KEY_OK;
    }
    // The message below names only the key, so the directory may be freed before it is written.
    free(dir);
    takeString(fieldp, nullptr);
    paramWholeMessage(LOG_ERR, "%s: %s is not valid, ignored", kFunc, row->key);
    return PARAM_KEY_OK;
}
} // namespace

int paramDefaultJobCwd(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Copied with any quotes still in place, while paramDefaultJobOutdir strips a pair of them
    // first.
    char *dir = strdup(value);
    if (!dir) return paramOutOfMemory(strlen(value) + 1);
    return jobDirectoryKey(ctx, row, dir);
}

namespace {

/* The provisioning configuration file the memory messages name. */
std::string provisioningFile() {
    // The hook is a function pointer that may be unset, and it may also return null; both cases
    // fall through to a name built from the cluster.
    const char *name = pt2getQgConfClusterXmlPathFunc ? pt2getQgConfClusterXmlPathFunc() : nullptr;
    if (name) return name;
    const char *cluster = tq_getclustername();
    // A cluster named alpha gives zq_conf.alpha.xml. The empty string replaces a missing name
    // because a std::string must not be built from a null pointer.
    return std::string("zq_conf.") + (cluster ? cluster : "") + ".xml";
}

} // namespace

int paramVmMemsizeStep(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    /* Only a program that provisions virtual machines knows the sizes. */
    if (!pt2validateMemsizeRoundupUnitFunc) return PARAM_KEY_OK;
    // The hook judges the text and gets the field to write to. Negative results are error codes,
    // which are translated into messages below.
    int rc = pt2validateMemsizeRoundupUnitFunc(value, paramIntField(ctx, row));
    if (rc >= 0) return PARAM_KEY_OK;
    const char *func = "setMemsizeRoundupUnit";
    return paramWithCopies(value, [&]() -> int {
        // -3 means the value is no number in range, -4 that it clashes with a list of defined
        // sizes, and -2 that memory ran out. Other codes are not logged.
        switch (rc) {
        case -3:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "Value <%s> of %s isn't a positive integer between %d and %d; use the default value %d.",
                value, row->key, 1, kMaxPositive, paramMembers::zqVmMemsizeStep.def);
            break;
        case -4:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "%s cannot be configured when ZQ_VM_MEMSIZE_DEFINED is configured in %s; Ignored.", row->key,
                provisioningFile().c_str());
            break;
        case -2: tq_syslog(LOG_ERR, "%s: %s() failed.", func, "malloc"); break;
        default: break;
        }
        // Every negative code ends here as a warning, and the section goes on, even after lack of
        // memory.
        tvqerrno = TVQE_CONF_WARNING;
        return PARAM_KEY_OK;
    });
}

int paramVmJobMemReq(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!pt2validateDefaultMemsizeFunc) return PARAM_KEY_OK;
    // This member is 64 bits wide, so it cannot go through paramIntField.
    int64_t &size = fieldAt<int64_t>(ctx, row->offset);
    int rc = pt2validateDefaultMemsizeFunc(value, &size);
    if (rc >= 0) return PARAM_KEY_OK;
    const char *func = "setVmJobDefaultMemsize";
    return paramWithCopies(value, [&]() -> int {
        // Read after the hook has run, because the messages report the size now in the field and
        // not the one that was asked for.
        long now = (long)size;
        // The codes differ in the replacement they announce: -3 the default, -5 the largest
        // defined size, -6 a size for a value below the minimum, -7 the next defined size upwards.
        // With sizes 1024 and 2048, a value of 1500 would be announced as 2048.
        switch (rc) {
        case -3:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "Value <%s> of %s isn't a positive integer between %d and %ld; setting to the default "
                "value %ld.",
                value, row->key, 1, (long)INT64_MAX - 1, now);
            break;
        case -5:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "Value <%s> of %s is greater than the largest memory size %ld in ZQ_VM_MEMSIZE_DEFINED "
                "configured in %s; setting to the largest value %ld.",
                value, row->key, now, provisioningFile().c_str(), now);
            break;
        case -6:
            paramMessageFrom(ctx, func, LOG_ERR,
                             "Value <%s> of %s is less than minimum value (%d), setting to %ld.", value,
                             row->key, kMinVmMemsize, now);
            break;
        case -7:
            paramMessageFrom(
                ctx, func, LOG_WARNING,
                "Value <%s> of %s is not found in ZQ_VM_MEMSIZE_DEFINED configured in %s; setting to "
                "%ld which is the closest value greater than or equal to %s.",
                value, row->key, provisioningFile().c_str(), now, value);
            break;
        case -2: tq_syslog(LOG_ERR, "%s: %s() failed.", func, "malloc"); break;
        default: break;
        }
        tvqerrno = TVQE_CONF_WARNING;
        return PARAM_KEY_OK;
    });
}

int paramDefaultJobOutdir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The stripped string is already a heap copy, so it can be handed on without another strdup.
    char *dir = bareValue(value);
    if (!dir) return paramOutOfMemory(strlen(value) + 1);
    return jobDirectoryKey(ctx, row, dir);
}

int paramResizableJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &bits = *paramIntField(ctx, row);
    if (largeScale()) {
        // All the bits are cleared, not just the lowest, so nothing set earlier stays on in this
        // mode.
        bits = 0;
        paramWholeMessage(
            LOG_ERR,
            "%s: Ignoring RESIZABLE_JOBS in the Parameters section ending at line %d in %s for TAV/QZ "
            "cluster.",
            kFunc, ctx->lineNum, fileOf(ctx));
        return PARAM_KEY_OK;
    }
    // Only y and n count here; "yes" reaches the default branch.
    switch (flagWord(value, false)) {
    // Adds bit 1 and keeps the others: 4 becomes 5 with y, whereas n turns the whole field to 0.
    case 1: bits |= 1; break;
    case 0: bits = 0; break;
    default:
        // The row must have a message, because it is used without a test for null.
        paramMessage(ctx, row->level, row->message, value, row->key, row->key);
        bits = row->fail;
        break;
    }
    return PARAM_KEY_OK;
}

int paramReleaseMemForSuspJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int yn = flagWord(value, false);
    // Only y writes to the field. An n is valid and silent but does not reset a 1 that is already
    // there, and a bad value is only reported.
    if (yn == 1) *paramIntField(ctx, row) = 1;
    if (yn < 0) paramMessage(ctx, row->level, row->message, value, row->key, row->key);
    return PARAM_KEY_OK;
}

int paramJobDistributeOnHost(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const WordValue kDistribute[] = {{"any", 1}, {"balance", 2}, {"pack", 3}};
    int &field = *paramIntField(ctx, row);
    if (findWord(value, kDistribute, &field)) return PARAM_KEY_OK;
    paramMessage(
        ctx, row->level,
        "value <%s> for keyword JOB_DISTRIBUTE_ON_HOST not recognized. Default value \"any\" is used", value);
    // The message promises "any", so the row's fallback has to stay in step with that word's 1 in
    // the table.
    field = row->fail;
    return PARAM_KEY_OK;
}

int paramDefaultResreqOrder(struct paramCtx *, const struct paramKey *, const char *value) {
    // The old order goes before the new one is known to be good, and the pointer is reset at once,
    // so neither a failed copy nor a blank value leaves it pointing to freed text.
    free(config_resreq_order);
    config_resreq_order = nullptr;
    char *order = strdup(value);
    if (!order) return paramOutOfMemory(strlen(value) + 1);
    // Works on the copy in place; a value of blanks alone becomes empty and is caught below.
    stripSpaces(order);
    /* A blank order configures none; it says nothing about the keys after
     * it, which are applied as usual. */
    if (*order == '\0') {
        free(order);
        return PARAM_KEY_OK;
    }
    // The global takes over the string, which is freed at the next run of this key.
    config_resreq_order = order;
    return PARAM_KEY_OK;
}

int paramEnableJobInfoByAdminRole(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Bits that add up: "queue cluster" gives 2 | 1 = 3.
    static const WordValue kRoles[] = {{"cluster", 1}, {"queue", 2}, {"usergroup", 4}};
    int &mask = *paramIntField(ctx, row);
    /* The roles widen what a secure level hides; they mean nothing without
     * a level that this section accepted. */
    const paramKey *levelRow = rowOf("SECURE_JOB_INFO_LEVEL");
    const char *level = paramSectionValue(ctx, "SECURE_JOB_INFO_LEVEL");
    // A level outside its own row's bounds counts like a missing one. The number itself is not
    // needed, hence the null pointer. The roles are then cleared, not kept.
    if (!levelRow || !paramIntIn(level, levelRow->low, levelRow->high, nullptr)) {
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s in section Parameters: ENABLE_JOB_INFO_BY_ADMIN_ROLE cannot be defined "
            "without SECURE_JOB_INFO_LEVEL configuration in tvq.params; ignored "
            "ENABLE_JOB_INFO_BY_ADMIN_ROLE.",
            kFunc, fileOf(ctx));
        mask = 0;
        return PARAM_KEY_OK;
    }
    return paramWithCopies(value, [&]() -> int {
        // Collected apart from the record and stored in one go. Bad words are reported and
        // dropped, so "queue foo" gives 2, and a value without any valid word gives 0.
        int accepted = 0;
        for (const std::string &word : readerWords(value)) {
            int bit = 0;
            if (findWord(word.c_str(), kRoles, &bit))
                accepted |= bit;
            else
                paramMessage(
                    ctx, LOG_ERR,
                    "Value <%s> of ENABLE_JOB_INFO_BY_ADMIN_ROLE must be usergroup, queue, cluster or a "
                    "combination of; Ignored.",
                    word.c_str());
        }
        mask = accepted;
        return PARAM_KEY_OK;
    });
}

int paramSecureInfodirUserAccess(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // G is a third state next to on and off, so the field must be compared with 2 and not just
    // tested for nonzero.
    static const WordValue kAccess[] = {{"Y", 1}, {"N", 0}, {"G", 2}};
    int &field = *paramIntField(ctx, row);
    if (findWord(value, kAccess, &field)) return PARAM_KEY_OK;
    paramMessage(ctx, row->level, "SECURE_INFODIR_USER_ACCESS value <%s> unrecognizable; ignored", value);
    field = row->fail;
    return PARAM_KEY_OK;
}

int paramPerformanceThresholdFile(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // Stored first and judged afterwards: checkSpoolDir may tidy the path in place, and the tidied
    // text has to be the one in the record.
    int rc = paramRuleS(ctx, row, value);
    if (rc != PARAM_KEY_OK) return rc;
    // A reference to the record's own pointer, so that the clearing at the end reaches the record.
    char *&path = *paramStrField(ctx, row);
    struct stat st;
    if (checkSpoolDir(path) != 0) {
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s in Parameters section ending at line %d: PERFORMANCE_THRESHOLD_FILE <%s> must "
            "be an absolute file path.",
            kFunc, fileOf(ctx), ctx->lineNum, path);
    } else if (stat(path, &st) != 0) {
        paramMessage(
            ctx, LOG_ERR,
            "The path <%s> to PERFORMANCE_THRESHOLD_FILE does not exist or has no read permission; Ignored. "
            "Default performance threshold file location used: "
            "$TAV_ENVDIR/tqbatch/cluster_name/configdir/tvq.threshold.",
            path);
    } else if (S_ISDIR(st.st_mode)) {
        // A directory cannot serve as the file, even though its path exists and is absolute.
        paramMessage(
            ctx, LOG_ERR,
            "PERFORMANCE_THRESHOLD_FILE <%s> is not a full file path; Ignored. Default performance "
            "threshold file location used: $TAV_ENVDIR/tqbatch/cluster_name/configdir/tvq.threshold.",
            path);
    } else {
        return PARAM_KEY_OK;
    }
    // Reached by the three refusals; an accepted path has already returned. It must follow the
    // messages, which still print the path.
    takeString(&path, nullptr);
    return PARAM_KEY_OK;
}

int paramResourceReservePerTask(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    /* A reserve the older keys turned on stays on. */
    int &reserve = *paramIntField(ctx, row);
    // Anything but y gives 0 without a message, unless the field is already 1, which no value of
    // this key can undo.
    if (reserve != 1) reserve = strcasecmp(value, "y") == 0 ? 1 : 0;
    return PARAM_KEY_OK;
}

int paramPreexecRetryAction(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    static const WordValue kActions[] = {{"EXIT", 1}, {"SUSPEND", 0}};
    int &field = *paramIntField(ctx, row);
    if (findWord(value, kActions, &field)) return PARAM_KEY_OK;
    paramWholeMessage(
        LOG_ERR,
        "%s: File %s in the Parameters section ending at line %d: <%s> action is not supported for "
        "LOCAL_MAX_PREEXEC_RETRY_ACTION. Ignoring...",
        kFunc, fileOf(ctx), ctx->lineNum, value);
    // An unknown action replaces an earlier one with the row's fallback.
    field = row->fail;
    return PARAM_KEY_OK;
}

int paramAdaptiveChunking(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &field = *paramIntField(ctx, row);
    // Unlike paramRuleYN2, this takes no long forms, so "yes" is refused with the message below.
    int yn = flagWord(value, false);
    if (yn >= 0) {
        field = yn;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        row->level,
        "%s: File %s in the Parameters section ending at line %d: Value <%s> for %s is not valid. "
        "Ignoring %s.",
        kFunc, fileOf(ctx), ctx->lineNum, value, row->key, row->key);
    // Stored without a test for PARAM_KEEP, so the row must carry a real fallback value.
    field = row->fail;
    return PARAM_KEY_OK;
}
