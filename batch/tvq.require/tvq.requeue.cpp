/*
 * Checks lists of requeue exit values and parses them into arrays. Both entry points walk the text
 * through eachWord, whose callback returns false to stop, and each classifies the words by itself.
 * The check makes two passes, because whether a number or a ~number is accepted depends on where
 * "all" stands, which may be later in the text. It hands bad words to report, where the context
 * selects a log message or a batch error. The parser builds its array in one pass and leaves rules
 * such as "~n needs all" to the check. Both leave the cause of a failure in tvqerrno.
 */
#include "batch/tvq.require/tvq.requeue.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

/* Log formats of the configuration contexts, by catalogue id - 7300. */
const char *const rq_errmsg_fmt[] = {
    /* 7300 */ "%s: File %s in section Queue ending at line %d: requeue exit value <%s> for queue <%s> is "
               "not an "
               "integer between 0-255; ignoring",
    /* 7301 */
    "%s: REQUEUE_EXIT_VALUES <%s> of application profile <%s> in <%s> is not an integer between 0-255; "
    "ignoring",
    /* 7302 */
    "%s: File %s in section Queue ending at line %d: requeue exit value <%s> for queue <%s> is repeated; "
    "ignoring",
    /* 7303 */ "%s: REQUEUE_EXIT_VALUES <%s> of application profile <%s> in <%s> is repeated; ignoring",
    /* 7304 */
    "%s: File %s in section Queue ending at line %d: No valid requeue exit values <%s> for queue <%s>; "
    "ignoring",
    /* 7305 */ "%s: No valid requeue exit values <%s> for application profile <%s> in <%s>; ignoring",
    /* 7306 */
    "%s: File %s in section Queue ending at line %d: requeue exit value <%s> for queue <%s> with "
    "\"all\"; ignoring",
    /* 7307 */ "%s: REQUEUE_EXIT_VALUES <%s> for application profile <%s> in <%s> with \"all\"; ignoring",
    /* 7308 */
    "%s: File %s in section Queue ending at line %d: requeue exit value <%s> for queue <%s> without "
    "\"all\"; ignoring",
    /* 7309 */ "%s: REQUEUE_EXIT_VALUES <%s> for application profile <%s> in <%s> without \"all\"; ignoring",
    /* 7310 */
    "%s: File %s in the Parameters section ending at line %d: An exit value <%s> in "
    "PREEXEC_EXCLUDE_EXIT_VALUES/PREEXEC_EXCLUDE_HOST_EXIT_VALUES is specified more than once; ignoring "
    "redundant values",
    /* 7311 */
    "%s: File %s in the Parameters section ending at line %d: Requeue exit value <%s> must be an integer "
    "between 1-98 or 100-255; ignoring",
    /* 7312 */
    "%s: File %s in the Parameters section ending at line %d: The value \"all\" overrides the specific "
    "exit value <%s>; ignoring the specific value",
    /* 7313 */
    "%s: File %s in the Parameters section ending at line %d: The value <%s> can only be specified when "
    "using the keyword \"all\"; ignoring the value",
};

/* The kinds of report, each with its batch error in a submission and its
 * message in the queue, profile and parameters contexts (-1: none). */
struct Report {
    int err;
    // These are catalogue ids, not indexes. A -1 must be caught before fmtOf, which has no range
    // check; report does so for paramMsg alone, so the other two always need a real id.
    int queueMsg, appMsg, paramMsg;
};
const Report NOT_INT = {TVQE_REQUEUE_NOT_INT, 7300, 7301, 7311};
const Report REPEATED = {TVQE_REQUEUE_REPEATED, 7302, 7303, 7310};
const Report WITH_ALL = {TVQE_REQUEUE_WITH_ALL, 7306, 7307, 7312};
const Report WITHOUT_ALL = {TVQE_REQUEUE_WITHOUT_ALL, 7308, 7309, 7313};
const Report NO_VALID = {TVQE_REQUEUE_NO_VALID, 7304, 7305, -1};

// The id must be one of 7300 to 7313, as it is turned straight into an index: 7306 selects entry
// 6.
const char *fmtOf(int id) {
    return rq_errmsg_fmt[id - 7300];
}

const char *orEmpty(const char *s) {
    return s != nullptr ? s : "";
}

/* Where the check's messages go. */
struct Where {
    const char *file, *name;
    int line, context;
};

/* Reports a bad word (or, for NO_VALID, the whole text).  Returns true when
 * the check is to stop at once, as a submission does. */
bool report(const Where &w, const Report &r, const char *word) {
    static const char fn[] = "requeueEValuesCheck";
    const char *file = orEmpty(w.file), *name = orEmpty(w.name);
    switch (w.context) {
    // The argument order follows the formats: queue messages take file, line, word, name, while
    // profile messages take word, name, file. A changed format needs the matching change here.
    case RQ_CTX_QUEUE: tq_syslog(LOG_ERR, fmtOf(r.queueMsg), fn, file, w.line, word, name); return false;
    case RQ_CTX_APP: tq_syslog(LOG_ERR, fmtOf(r.appMsg), fn, word, name, file); return false;
    case RQ_CTX_PARAMS:
        if (r.paramMsg >= 0) tq_syslog(LOG_ERR, fmtOf(r.paramMsg), fn, file, w.line, word);
        return false;
    default:
        fprintf(stderr, "%s: ", word);
        tvqerrno = r.err;
        return true;
    }
}

/* An optionally signed decimal integer filling the whole word. */
bool integerWord(const char *w, long *out) {
    if (*w == '\0') return false;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would be
    // taken for this word's result.
    errno = 0;
    char *end = nullptr;
    long v = strtol(w, &end, 10);
    // strtol skips leading white space by itself, hence the separate test of the first character.
    // A number too large for long still counts as an integer; it is stored as -1 or 256, just
    // outside 0-255, so range tests refuse it.
    if (*end != '\0' || end == w || isspace((unsigned char)w[0])) return false;
    *out = errno == ERANGE ? (v < 0 ? -1 : 256) : v;
    return true;
}

bool exitValue(const char *w, long *out) {
    return integerWord(w, out) && *out >= 0 && *out <= 255;
}

bool startsNoCase(const char *w, const char *prefix) {
    return strncasecmp(w, prefix, strlen(prefix)) == 0;
}

/* Every word of text through the bracket-aware reader. */
template <class F> void eachWord(const char *text, F f) {
    // The reader moves a cursor through writable memory, so it gets a private copy and the
    // caller's text stays untouched. Null text becomes empty. The copy dies on return, so a
    // callback must copy whatever it wants to keep.
    std::string copy = orEmpty(text);
    char *cursor = copy.data();
    while (char *w = a_getNextWord_(&cursor))
        if (!f(w)) break;
}

/* Where "all" stands: nowhere, outside the exclusive group or inside. */
enum AllPlace { ALL_NONE, ALL_OUTSIDE, ALL_INSIDE };

} // namespace

int requeueEValuesCheck(char **clean, const char *text, const char *file, const char *name, int lineNum,
                        int context) {
    // Cleared before anything can fail, so the early returns below leave the caller with null and
    // not a stale pointer.
    if (clean != nullptr) *clean = nullptr;
    const Where where = {file, name, lineNum, context};
    const bool submit = context == RQ_CTX_SUBMIT;
    int result = 0;
    try {
        /* First pass: where "all" stands. */
        AllPlace all = ALL_NONE;
        // stop means a submission has failed and tvqerrno already holds its error. A bad word in
        // the logged contexts sets only result, and the work goes on.
        bool group = false, stop = false;
        eachWord(text, [&](const char *w) {
            if (startsNoCase(w, "EXCLUDE("))
                group = true;
            else if (w[0] == ')')
                group = false;
            if (strcmp(w, "all") == 0) {
                if (all != ALL_NONE) {
                    stop = report(where, REPEATED, w);
                    result = -1;
                    return false;
                }
                all = group ? ALL_INSIDE : ALL_OUTSIDE;
            } else if (strncmp(w, "all", 3) == 0) {
                return false;
            }
            return true;
        });
        if (stop) return -1;

        /* Second pass: every word judged, the accepted ones kept. */
        std::vector<long> kept;
        // Accepted words gather here, each followed by one blank. kept holds the values behind
        // them, n as n and ~n as -n, so that 5 and ~5 are not taken for repeats of each other.
        std::string out;
        bool allTaken = false;
        group = false;
        auto isKept = [&](long v) { return std::find(kept.begin(), kept.end(), v) != kept.end(); };
        auto accept = [&](const std::string &w) { out += w + " "; };
        eachWord(text, [&](const char *w) {
            // A value is judged against an "all" in its own place only. In "all ~5 EXCLUDE( 7 )",
            // "all" stands outside: ~5 is accepted beside it, and 7 is accepted because the group
            // has no "all" of its own.
            const AllPlace here = group ? ALL_INSIDE : ALL_OUTSIDE;
            const Report *bad = nullptr;
            long v = 0;
            if (exitValue(w, &v)) {
                // The parameters file allows 1-98 and 100-255 only, so 0 and 99 are reported as if
                // they were not integers.
                if (context == RQ_CTX_PARAMS && (v == 0 || v == 99))
                    bad = &NOT_INT;
                else if (all == here)
                    bad = &WITH_ALL;
                else if (v > 0 && isKept(v))
                    bad = &REPEATED;
                else {
                    accept(w);
                    kept.push_back(v);
                }
            } else if (strcmp(w, "all") == 0) {
                // A second "all" was already reported in the first pass; here it is just left out
                // of the cleaned text.
                if (!allTaken) accept(w);
                allTaken = true;
            } else if (w[0] == '~') {
                if (!exitValue(w + 1, &v) || (context == RQ_CTX_PARAMS && (v == 0 || v == 99)))
                    bad = &NOT_INT;
                else if (all != here)
                    bad = &WITHOUT_ALL;
                else if (v > 0 && isKept(-v))
                    bad = &REPEATED;
                else {
                    accept(std::string("~") + (w + 1));
                    kept.push_back(-v);
                }
            } else if (startsNoCase(w, "EXCLUDE")) {
                if (submit && w[7] != '(') {
                    fprintf(stderr, "%s: ", w);
                    tvqerrno = TVQE_REQUEUE_EXCLUDE_PAREN;
                    stop = true;
                    return false;
                }
                if (context == RQ_CTX_PARAMS) {
                    bad = &NOT_INT;
                } else {
                    group = true;
                    accept(w);
                }
            } else if (w[0] == ')' && group) {
                if (context == RQ_CTX_PARAMS) {
                    bad = &NOT_INT;
                } else {
                    group = false;
                    accept(w);
                }
            } else {
                bad = &NOT_INT;
            }
            if (bad != nullptr) {
                result = -1;
                if (report(where, *bad, w)) {
                    stop = true;
                    return false;
                }
            }
            return true;
        });
        if (stop) return -1;

        // Brackets alone do not make a list: "EXCLUDE( )" puts words into out but nothing into
        // kept, so it ends here like an empty text, with no cleaned text returned.
        if (kept.empty() && all == ALL_NONE) {
            // report returns true for a submission, having set tvqerrno itself; that error must
            // not be replaced by the general warning.
            if (!report(where, NO_VALID, orEmpty(text))) tvqerrno = TVQE_CONF_WARNING;
            return -1;
        }
        if (!out.empty() && out.back() == ' ') out.pop_back();
        if (clean != nullptr) {
            *clean = strdup(out.c_str());
            if (*clean == nullptr) {
                tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "requeueEValuesCheck", "malloc",
                          (int)out.size() + 1);
                tvqerrno = TVQE_NO_MEM;
                return -1;
            }
        }
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    // A submission with a bad word has already returned through stop, so this covers only contexts
    // that log and continue.
    if (result == -1) tvqerrno = TVQE_CONF_WARNING;
    return result;
}

// Fills an array that is kept terminated after each step. For "all ~0 EXCLUDE( 9 )" outside the
// parameters context, the entries are RQ_VALUE_ALL and RQ_VALUE_NOT_ZERO with kind 0, 9 with kind
// 1, then the end entry, and the result is 4.
int requeueEStructParse(struct requeueExitValue **values, const char *text, int *warning, int context) {
    if (values == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    *values = nullptr;
    const requeueExitValue end = {RQ_KIND_END, 0, 0};
    int numAlloc = 16, n = 0; /* n entries before the end marker */
    auto *a = static_cast<requeueExitValue *>(malloc(sizeof(requeueExitValue) * numAlloc));
    if (a == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    a[0] = end;
    bool exclusive = false;
    int err = 0;
    // The return value is passed on to eachWord: false ends the walk with err set, true skips the
    // word and continues.
    auto warn = [&](int e) {
        if (context == RQ_CTX_SUBMIT) {
            err = e;
            return false;
        }
        if (warning != nullptr) *warning = 1;
        return true;
    };
    try {
        eachWord(text, [&](const char *w) {
            long v = 0;
            int stored;
            if (integerWord(w, &v)) {
                // Negative numbers must be refused here: a stored -5 would mean ~5.
                if (v < 0 || v > 255) return warn(TVQE_REQUEUE_NOT_INT);
                stored = (int)v;
            } else if (w[0] == '~') {
                if (!exitValue(w + 1, &v)) return warn(TVQE_REQUEUE_NOT_INT);
                // ~n is stored as -n, but -0 equals 0, so ~0 needs a value of its own.
                stored = v == 0 ? RQ_VALUE_NOT_ZERO : (int)-v;
            } else if (strncmp(w, "all", 3) == 0) {
                stored = RQ_VALUE_ALL;
            } else {
                if (startsNoCase(w, "EXCLUDE("))
                    exclusive = true;
                else if (w[0] == ')')
                    exclusive = false;
                return true;
            }
            // The search covers the whole array regardless of kind, so a value given both outside
            // and inside the group is a repeat.
            for (int i = 0; i < n; i++)
                if (a[i].value == stored) return warn(TVQE_REQUEUE_REPEATED);
            // Room is needed for the n entries, the new one and the end marker. With 16 slots, the
            // sixteenth value (n = 15) needs 17 and doubles the array to 32.
            if (n + 2 > numAlloc) {
                auto *b =
                    static_cast<requeueExitValue *>(realloc(a, sizeof(requeueExitValue) * numAlloc * 2));
                // A failed realloc leaves the old block valid, so a is kept and freed on the
                // common error path.
                if (b == nullptr) {
                    err = TVQE_NO_MEM;
                    return false;
                }
                a = b;
                numAlloc *= 2;
            }
            a[n].kind = context == RQ_CTX_PARAMS ? 1 : (exclusive ? 1 : 0);
            a[n].value = stored;
            a[n].valid = 1;
            a[++n] = end;
            return true;
        });
    } catch (const std::bad_alloc &) {
        err = TVQE_NO_MEM;
    }
    if (err != 0) {
        free(a);
        tvqerrno = err;
        return -1;
    }
    // Trims the array to its n + 1 entries. If that fails, the larger block is still good and is
    // returned instead.
    if (auto *cut = static_cast<requeueExitValue *>(realloc(a, sizeof(requeueExitValue) * (n + 1)))) a = cut;
    *values = a;
    return n + 1;
}
