/* External-scheduler option texts: check, sections and shared texts. */
#include "batch/tvq.require/tvq.extsched.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.require/tvq.extcheck.h"

namespace {

// Checks a job's external-scheduler option text, finds and cuts out its NAME[...] sections, and
// turns error codes into texts. extOptHandle takes the option out of an argument vector and passes
// its value to extSyntaxChk, which reads the configuration, unquotes the text in place and hands
// it to one integration checker after another. A failed check leaves its reason in this shared
// buffer, which extStrError returns, so it has to be read before the next check clears it. The
// section helpers share one placement rule, kept in sectionPlaced.
char extErrMsg[EXTSCHED_MSG_LEN];
// Keeps the option value that extOptHandle last took, across calls; a non-null value is how a
// repeated option is noticed. It points into the argument strings and is not a copy.
char *extOptValue = nullptr;

bool isWs(char c) {
    // isspace is undefined for negative values other than EOF, so a plain char above 127 has to be
    // widened as unsigned first.
    return isspace(static_cast<unsigned char>(c)) != 0;
}

void setErr(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void setErr(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // The size bound cuts a long message, such as one that quotes the whole option text, instead
    // of overrunning the buffer.
    vsnprintf(extErrMsg, sizeof extErrMsg, fmt, ap);
    va_end(ap);
}

/* Copies a checker's text, cut to fit the error buffer. */
void copyErr(const char *text) {
    // Passing the text through "%s" keeps percent signs in it from being read as formats; a null
    // text gives an empty message.
    snprintf(extErrMsg, sizeof extErrMsg, "%s", text ? text : "");
}

/* The key table of one check; its values are released on every road. */
struct ExtKeys {
    // The enable key must stay in the first row, because extSyntaxChk reads rows[0] by position.
    struct config_param rows[6] = {
        {(char *)"TAV_ENABLE_EXTSCHEDULER", nullptr}, {(char *)"TVQ_RMS_MAXNUMRAILS", nullptr},
        {(char *)"TVQ_RMS_MAXPTILE", nullptr},        {(char *)"TVQ_RMS_MAXNUMNODES", nullptr},
        {(char *)"TVQ_PSET_MAXPTILE", nullptr},       {nullptr, nullptr},
    };
    ~ExtKeys() {
        for (auto &r : rows) {
            free(r.paramValue);
            r.paramValue = nullptr;
        }
    }
};

bool bracketsBalance(const char *text) {
    long depth = 0;
    for (const char *p = text; *p; p++) {
        if (*p == '[') {
            depth++;
        } else if (*p == ']') {
            // A closing bracket with nothing open fails at once, so "a]b[" is refused although its
            // counts are equal.
            if (depth == 0) return false;
            depth--;
        }
    }
    return depth == 0;
}

/* Enclosing double quotes: only white space may stand before the first
 * quote; the last quote is cut off when only white space follows it. */
void removeQuotes(char *text) {
    char *first = strchr(text, '"');
    if (!first) return;
    for (const char *p = text; p < first; p++)
        if (!isWs(*p)) return;
    char *last = strrchr(text, '"');
    // With a single quote, first and last are the same character; nothing is cut at the end and
    // just the leading quote goes away.
    if (last != first) {
        const char *p = last + 1;
        while (*p && isWs(*p))
            p++;
        // The cut has to come before the move, since the move measures what is left. For example,
        // "RMS[x]" in quotes first loses its closing quote, then shifts left by one.
        if (*p == '\0') *last = '\0';
    }
    // Source and target overlap, hence memmove; the extra byte carries the terminator along.
    memmove(text, first + 1, strlen(first + 1) + 1);
}

} // namespace

namespace {

/* Whether the occurrence at p of a section name stands where a section
 * may: after nothing but white space since the start or a ';'. */
bool sectionPlaced(const char *text, const char *p) {
    // Testing p > text first keeps p[-1] from reading before the start of the text.
    while (p > text && isWs(p[-1]))
        p--;
    return p == text || p[-1] == ';';
}

/* The first name[ in text from `from` on, matched in place (the search
 * needs no storage of its own); null when there is none. */
const char *bracketed(const char *from, const char *name) {
    size_t n = strlen(name);
    for (const char *p = from; (p = strstr(p, name)) != nullptr; p++) {
        // strstr matched n characters at p, so p[n] is at worst the terminator and can be read.
        if (p[n] == '[') return p;
        if (*p == '\0') break; /* an empty name at the end of the text */
    }
    return nullptr;
}

} // namespace

int extSchedPlaced(const char *text, const char *at) {
    // The order test matters because sectionPlaced walks backwards from at until it meets text.
    return text != nullptr && at != nullptr && at >= text && sectionPlaced(text, at);
}

const char *extSchedSection(const char *text, const char *name) {
    if (!text || !name) return nullptr;
    size_t n = strlen(name);
    // A misplaced match is stepped over together with its bracket. For RMS in "XRMS[a];RMS[b]",
    // the match at index 1 follows an X and is rejected, the search resumes at 5, and the match at
    // 8 follows a ';' and is returned.
    for (const char *p = text; (p = bracketed(p, name)) != nullptr; p += n + 1)
        if (sectionPlaced(text, p)) return p;
    return nullptr;
}

int extSyntaxChk(char *text) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s, Entering this routine ...", "extSyntaxChk");
    extErrMsg[0] = '\0';
    if (!text) {
        copyErr(extschedStrError(-3));
        return 0;
    }
    // strnlen stops one past the limit, so an overlong text is not scanned to its end; a text of
    // exactly EXTSCHED_TEXT_MAX characters passes.
    if (strnlen(text, EXTSCHED_TEXT_MAX + 1) > EXTSCHED_TEXT_MAX) {
        setErr("%s: extsched option is too long.", "extSyntaxChk");
        return 0;
    }
    // Declared here so that its destructor frees the values on each return below.
    ExtKeys keys;
    if (initenv_(keys.rows, getenv("TAV_ENVDIR")) < 0) {
        setErr("%s: Unable to open file tav.conf.", "extSyntaxChk");
        return 0;
    }
    const char *enable = keys.rows[0].paramValue;
    // An unset key counts as disabled; "y" and "yes" are accepted in either letter case.
    if (!enable || (strcasecmp(enable, "y") != 0 && strcasecmp(enable, "yes") != 0)) {
        setErr("     %s: TAV_ENABLE_EXTSCHEDULER not enabled in tav.conf.", "extSyntaxChk");
        return 0;
    }
    if (text[0] != '\0') {
        if (!bracketsBalance(text)) {
            setErr("%s: \"%c\" and \"%c\" are not properly matched in \"%s\".", "chkBrackets", '[', ']',
                   text);
            return 0;
        }
        // The checkers below and the caller both see the unquoted text from here on.
        removeQuotes(text);
    }

    struct cpusetExtSchedOpt *obj = createCpusetExtSchedOptObj();
    if (!obj) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "extSyntaxChk", "createCpusetExtSchedOptObj()");
        return 0;
    }
    int rc = cpusetSyntaxCheck(text, obj);
    // The object serves this one call, so it is freed before the result is looked at and no return
    // below has to care for it.
    freeCpusetExtSchedOptObj(obj);
    if (rc < 0) {
        copyErr(cpusetStrError());
        return 0;
    }
    if ((rc = rmsSyntaxCheck(text, keys.rows)) < 0) {
        copyErr(getRmsErrStr());
        return 0;
    }
    if ((rc = psetSyntaxCheck(text, nullptr, keys.rows)) < 0) {
        copyErr(psetStrError(rc));
        return 0;
    }
    // Null asks for the verdict without a record. A text without a SLURM section yields 0 and a
    // valid one 1, so just negative codes fail; their texts are in extschedStrError.
    if ((rc = slurmSyntaxCheck(text, nullptr)) < 0) {
        copyErr(extschedStrError(rc));
        return 0;
    }
    if ((rc = crayX1SyntaxCheck(text, nullptr, keys.rows)) < 0) {
        copyErr(crayX1StrError(rc));
        return 0;
    }
    if ((rc = craylinuxSyntaxCheck(text, nullptr, keys.rows)) < 0) {
        copyErr(craylinuxStrError(rc));
        return 0;
    }
    return 1;
}

const char *extStrError(void) {
    return extErrMsg;
}

int extOptHandle(int *argc, char **argv, char **ext) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s, Entering this routine ...", "extOptHandle");
    if (!argc || !argv || !ext) return -1;
    // A prefix test, so that a value attached to the option word is recognised as well.
    auto isExtOption = [](const char *word) { return strncmp(word, "-ext", 4) == 0; };

    // A value that is already set wins: the vector stays as it is, and the user is warned once.
    if (*ext) {
        for (int i = 1; i <= *argc - 2; i++) {
            if (isExtOption(argv[i])) {
                fprintf(stderr, "%s.\n",
                        "\"-extsched\" options are defined both in command line and script file. "
                        "\"-extsched\" options in the script file will be ignored");
                break;
            }
        }
        return 0;
    }

    char *found = nullptr;
    int i = 1;
    // The bound keeps argv[i + 1] inside the vector for the two-word form.
    while (i <= *argc - 2) {
        char *word = argv[i];
        if (!isExtOption(word)) {
            i++;
            continue;
        }
        if (extOptValue) {
            fprintf(stderr, ". %s.\n",
                    "The -extsched/-ext option was used more than once. Job not submitted");
            return -1;
        }
        int consumed;
        char *value;
        if (strcmp(word, "-extsched") == 0 || strcmp(word, "-ext") == 0) {
            value = argv[i + 1];
            if (value[0] == '-') {
                fprintf(stderr, ". %s.\n",
                        "-extsched/-ext: Missing external scheduling definition. Job not submitted");
                return -1;
            }
            consumed = 2;
        } else {
            // The longer prefix is tried first because "-extsched" also begins with "-ext":
            // "-extschedRMS[x]" and "-extRMS[x]" both give "RMS[x]".
            value = strncmp(word, "-extsched", 9) == 0 ? word + 9 : word + 4;
            consumed = 1;
        }
        extOptValue = value;
        found = value;
        if (!extSyntaxChk(value)) {
            fprintf(stderr, "%s\n", extStrError());
            fputs("Extsched option syntax error", stderr);
            return -1;
        }
        // The shift includes the null entry at argv[*argc], so the vector stays terminated. With
        // four words and "-ext X" at 1 and 2, word 3 moves to 1, the null to 2, and the count
        // becomes 2. i is not advanced, as slot i now holds an unread word.
        for (int k = i; k + consumed <= *argc; k++)
            argv[k] = argv[k + consumed];
        *argc -= consumed;
    }
    *ext = found;
    return 0;
}

int extractExtschedOptions(char **out, const char *name, const char *text) {
    if (!text) return 0;
    if (!out || !name) return -3;
    const char *at = extSchedSection(text, name);
    if (!at) return 0;
    const char *start = at + strlen(name) + 1;
    // The section's own opening bracket lies before start, so the count begins at one.
    int depth = 1;
    const char *p = start;
    for (; *p; p++) {
        if (*p == '[') {
            // The depth drops just on a ']'. In "SLURM[nodelist=h[1-3];mem=5]" the inner pair goes
            // to 2 and back to 1, and the last bracket ends the content "nodelist=h[1-3];mem=5".
            depth++;
        } else if (*p == ']' && --depth == 0) {
            break;
        }
    }
    if (depth != 0) return -4;
    // The caller owns this copy and frees it; *out is untouched on the other returns.
    char *copy = strndup(start, (size_t)(p - start));
    if (!copy) return -2;
    *out = copy;
    return 1;
}

char *getExtSchedOptions(const char *text, const char *name) {
    static char result[EXTSCHED_MSG_LEN];
    bool trace = (logclass & LC_TRACE) != 0;
    if (trace) tq_syslog(LOG_DEBUG, "%s:Entering ...", "getExtSchedOptions");
    // The shortest text that can hold a section is the name plus two brackets.
    if (!text || !name || !*text || !*name || strlen(text) < strlen(name) + 2) return nullptr;
    if (!bracketsBalance(text)) return nullptr;
    const char *at = bracketed(text, name);
    if (!at || !sectionPlaced(text, at)) {
        if (trace)
            tq_syslog(LOG_DEBUG, "%s: No option string for integration %s  was found", "getExtSchedOptions",
                      name);
        return nullptr;
    }
    const char *start = at + strlen(name) + 1;
    // Nesting is not followed here, unlike in extractExtschedOptions: "RMS[a[1]b]" gives "a[1".
    const char *close = strchr(start, ']');
    if (!close) {
        if (trace) tq_syslog(LOG_DEBUG, "%s: square brackets do not match.", "getExtSchedOptions");
        return nullptr;
    }
    snprintf(result, sizeof result, "%.*s", (int)(close - start), start);
    if (trace)
        tq_syslog(LOG_DEBUG, "%s:The integration %s option string is %s", "getExtSchedOptions", name, result);
    return result;
}

char *extschedStrError(int code) {
    static char result[EXTSCHED_MSG_LEN];
    static const struct {
        int code;
        const char *text;
    } texts[] = {
        {-1, "External scheduler options syntax error"},
        {-2, "Failed to allocate memory"},
        {-3, "Incorrect function parameters"},
        {-4, "Syntax error, square brackets are mismatched"},
        {-5, "Syntax error, same external scheduler option keyword is specified more than once"},
        {-6, "Syntax error, external scheduler option does not follow \"keyword=value\" format"},
        {-51, "Syntax error, unknown SLURM option"},
        {-52, "Syntax error, duplicated SLURM options specified"},
        {-53, "Syntax error, incorrect SLURM option for NODES"},
        {-54, "Syntax error, incorrect SLURM option for MINCPUS"},
        {-55, "Syntax error, incorrect SLURM option for MEM"},
        {-56, "Syntax error, incorrect SLURM option for TMP"},
        {-57, "Syntax error, incorrect SLURM option for CONSTRAINT"},
        {-58, "Syntax error, incorrect SLURM option for NODELIST"},
        {-59, "Syntax error, incorrect SLURM option for EXCLUDE"},
        {-60, "Syntax error, incorrect SLURM option for CONTIGUOUS"},
    };
    // Emptied first, so that a code missing from the table returns an empty string and not the
    // previous text.
    result[0] = '\0';
    for (const auto &t : texts)
        if (t.code == code) snprintf(result, sizeof result, "%s", t.text);
    return result;
}
