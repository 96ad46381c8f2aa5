/* Job control actions, terminate causes and the warning action and period
 * of a queue (see tvq.qvalue.h). */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.signal.h"

namespace {

// These routines turn texts of a queue section into fields of the queue record or into plain
// results. parseSigActCmd and terminateWhen walk over a private copy of the value word by word and
// store each item as soon as it is read, so items before an error stay in place. Both run inside
// tq_onNoMemory, which turns a failed allocation into the -1 of noMemory. Syntax errors go through
// syntaxError, which sets tvqerrno even when nothing is logged. The two warning routines stand
// alone and report only through their result.
const char *skipBlanks(const char *p) {
    while (*p && isspace(static_cast<unsigned char>(*p)))
        p++;
    return p;
}

const char *orEmpty(const char *s) {
    return s ? s : "";
}

/* Replaces a heap text; a failed copy leaves the field as it was. */
bool setText(char **field, const std::string &text) {
    char *copy = strdup(text.c_str());
    if (copy == nullptr) return false;
    free(*field);
    *field = copy;
    return true;
}

int noMemory(const char *fn) {
    tq_syslog(LOG_ERR, "%s: malloc() failed, %m.", fn);
    tvqerrno = TVQE_NO_MEM;
    return -1;
}

/* A syntax error of a job control or terminate value: logged only when
 * the caller named a file. */
int syntaxError(int code, const char *fname, const int *lineNum, const char *section, const char *what) {
    if (fname)
        tq_syslog(LOG_ERR, "%s:File %s %s at line %d: %s", "parseSigActCmd", fname, orEmpty(section),
                  lineNum ? *lineNum : 0, what);
    tvqerrno = TVQE_CONF_WARNING;
    return code;
}

} // namespace

namespace {

const char kSigActFn[] = "parseSigActCmd";

// Reads items of the form KEYWORD[action]. "SUSPEND[CHKPNT] RESUME[cont]" stores SIG_CHKPNT in
// suspendActCmd and cont in resumeActCmd. An empty or blank value stores nothing and gives 0.
int sigActCmd(struct queueInfoEnt *qp, const char *value, const char *fname, const int *lineNum,
              const char *section) {
    const char *fn = kSigActFn;
    // getNextWord1_ moves p along the text, so p must point into a buffer that belongs to this
    // call.
    std::string copy(value);
    char *p = copy.data();
    p = const_cast<char *>(skipBlanks(p));
    while (*p) {
        char *word = getNextWord1_(&p);
        if (word == nullptr)
            return syntaxError(SIGACT_NO_KEYWORD, fname, lineNum, section,
                               "SUSPEND, RESUME or TERMINATE is missing");
        char **field;
        if (strcmp(word, "SUSPEND") == 0)
            field = &qp->suspendActCmd;
        else if (strcmp(word, "RESUME") == 0)
            field = &qp->resumeActCmd;
        else if (strcmp(word, "TERMINATE") == 0)
            field = &qp->terminateActCmd;
        else
            return syntaxError(SIGACT_BAD_KEYWORD, fname, lineNum, section, "wrong KEYWORD");
        p = const_cast<char *>(skipBlanks(p));
        if (*p != '[') return syntaxError(SIGACT_NO_OPEN, fname, lineNum, section, "'[' is missing");
        p = const_cast<char *>(skipBlanks(p + 1));
        // The action ends at the first ']', so it cannot contain one itself. Blanks before the
        // action are skipped, those before the ']' stay part of it.
        char *close = strchr(p, ']');
        if (close == nullptr) return syntaxError(SIGACT_NO_CLOSE, fname, lineNum, section, "']' is missing");
        std::string action(p, static_cast<size_t>(close - p));
        // p moves past the item before the action is judged, so that the continue below goes on
        // with the next keyword.
        p = const_cast<char *>(skipBlanks(close + 1));
        if (action.size() > QUEUE_ACTCMD_MAXLEN) {
            /* Dropped: a cut action would run something else than asked. */
            tq_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d:JOB_CONTROLS of the queue <%s> is too "
                      "long;the number of characters must be less than or equal to %d; ignoring",
                      fn, orEmpty(fname), lineNum ? *lineNum : 0, orEmpty(qp->queueName),
                      QUEUE_ACTCMD_MAXLEN);
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        if (action == "CHKPNT") {
            // The choice of field is the only trace of the keyword left here, so comparing its
            // address tells whether this is RESUME.
            if (field == &qp->resumeActCmd) {
                if (fname)
                    tq_syslog(LOG_ERR, "%s: File %s %s at line %d: 'CHKPNT' is not valid in RESUME", fn,
                              fname, orEmpty(section), lineNum ? *lineNum : 0);
                return SIGACT_CHKPNT_RESUME;
            }
            action = "SIG_CHKPNT";
        }
        // A keyword given twice is no error: setText frees the earlier action and the last one
        // stays.
        if (!setText(field, action)) return noMemory(fn);
    }
    return 0;
}

} // namespace

int parseSigActCmd(struct queueInfoEnt *qp, const char *value, const char *fname, const int *lineNum,
                   const char *section) {
    // A missing record or value counts as nothing to do, not as an error.
    if (qp == nullptr || value == nullptr) return 0;
    return tq_onNoMemory([&] { return sigActCmd(qp, value, fname, lineNum, section); },
                         [&] { return noMemory(kSigActFn); });
}

int terminateWhen(int *sigMap, const char *value, const char *fname, const int *lineNum,
                  const char *section) {
    static const struct {
        const char *cause, *signal;
    } kCauses[] = {{"USER", "SIG_SUSP_USER"},
                   {"LOAD", "SIG_SUSP_LOAD"},
                   {"WINDOW", "SIG_SUSP_WINDOW"},
                   {"PREEMPT", "SIG_SUSP_PREEMPT"}};
    if (sigMap == nullptr || value == nullptr) return 0;
    return tq_onNoMemory(
        [&] {
            std::string copy(value);
            char *p = copy.data();
            while (char *word = getNextWord_(&p)) {
                const char *signal = nullptr;
                for (const auto &c : kCauses)
                    if (strcmp(word, c.cause) == 0) signal = c.signal;
                // An unknown word ends the read with -1; causes read before it keep their marks in
                // sigMap.
                if (signal == nullptr)
                    return syntaxError(-1, fname, lineNum, section, "LOAD, WINDOW or PREEMPT is missing");
                // The map is indexed by the negated signal value. Slot 0 and anything outside the
                // map is skipped without an error, which keeps the write within QUEUE_SIGMAP_LEN
                // entries.
                int slot = -sigNameToValue_(signal);
                if (slot > 0 && slot < QUEUE_SIGMAP_LEN) sigMap[slot] = QUEUE_SIGMAP_TERMINATE;
            }
            return 0;
        },
        [&] { return noMemory("terminateWhen"); });
}

// The result is a heap copy that the caller must free. Null comes back for a null text and also
// when the copy fails.
char *parseWarningAction(const char *text) {
    if (text == nullptr) return nullptr;
    return strdup(strcmp(text, "CHKPNT") == 0 ? "SIG_CHKPNT" : text);
}

// Gives seconds from "minutes" or "hours:minutes", or -1 when the text is refused: "90" and "1:30"
// both give 5400.
int parseWarningPeriod(const char *text) {
    /* The bounds keep the result in an int: 2147483647 / 60 and / 3600. */
    constexpr int kMinutesBound = 35791394, kHoursBound = 596523;
    // The first character must be a digit, which refuses an empty text, a sign and a leading blank
    // before my_atoi sees them.
    if (text == nullptr || !isdigit(static_cast<unsigned char>(text[0]))) return -1;
    const char *colon = strchr(text, ':');
    if (colon == nullptr) {
        int minutes = my_atoi(text, kMinutesBound, 0);
        return minutes == TQ_ATOI_FAIL ? -1 : minutes * 60;
    }
    int hours = tq_onNoMemory(
        [&] {
            // The hours are copied out so that my_atoi gets a text that ends before the colon.
            std::string hoursText(text, static_cast<size_t>(colon - text));
            return my_atoi(hoursText.c_str(), kHoursBound, 0);
        },
        [] { return TQ_ATOI_FAIL; });
    if (hours == TQ_ATOI_FAIL) return -1;
    // The bound for the minutes is what the hours leave of an int: after 1 hour it is (2147483647
    // - 3600) / 60 = 35791334, and 3600 + 35791334 * 60 = 2147483640 still fits. Minutes are not
    // held below 60, so "1:90" gives 9000.
    int minutes = my_atoi(colon + 1, (2147483647 - hours * 3600) / 60, -1);
    if (minutes == TQ_ATOI_FAIL) return -1;
    return hours * 3600 + minutes * 60;
}
