/* Numeric limits of a queue. */
#include "batch/tvq.conf/tvq.qklimits.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Turns the numeric keywords of a Queue section into fields of the queue entry s->qp. A step
// handler fetches its keyword's text, has a number parser check it and stores the result; a
// missing keyword leaves its field alone, except that priority becomes 1. Handlers return
// QSTEP_KEEP even after a refusal, so a bad limit costs a message and not the queue. Size limits
// take two passes: convCustomizedUnit4ConfLimit rewrites the keyword rows, then singleLimit and
// parseDefAndMaxLimits read the rewritten text. The kSteps table ranks the handlers and
// queueStepsLimits exposes it.
const int INF = 2147483647;
const int64_t INF64 = INT64_MAX;
const char kQueues[] = "do_Queues";
/* Longest value the unit conversion rebuilds. */
const size_t kMaxConverted = 511;

// Picks the words the unit conversion leaves alone: an optional sign, then at least one digit and
// nothing else. "-1" and "+20" qualify, "20K" and a lone "-" do not.
bool plainInteger(const std::string &w) {
    size_t i = (w[0] == '-' || w[0] == '+') ? 1 : 0;
    if (i >= w.size()) return false;
    for (; i < w.size(); i++)
        if (w[i] < '0' || w[i] > '9') return false;
    return true;
}

int stepPriority(queueSection *s) {
    const char *v = qkText(s, QK_PRIORITY);
    if (!v) {
        s->qp->priority = 1;
        return QSTEP_KEEP;
    }
    // The bounds given to my_atoi lie just outside the accepted range: 0 and INF admit 1 to INF -
    // 1, the range the message prints.
    int n = my_atoi(v, INF, 0);
    s->qp->priority = n;
    if (n == TQ_ATOI_FAIL)
        qkWarn(s, "Priority value <%s> is not a positive integer between 1 and %d; ignored", v, INF - 1);
    return QSTEP_KEEP;
}

int stepNice(queueSection *s) {
    const char *v = qkText(s, QK_NICE);
    if (!v) return QSTEP_KEEP;
    // Admits -32766 to 32766, so the cast to short below cannot lose bits. A refused value leaves
    // nice as it was.
    int n = my_atoi(v, 32767, -32767);
    if (n == TQ_ATOI_FAIL)
        qkWarn(s, "Nice value <%s> must be an integer; ignored", v);
    else
        s->qp->nice = (short)n;
    return QSTEP_KEEP;
}

/* UJOB_LIMIT, QJOB_LIMIT, HJOB_LIMIT. */
int slotLimit(queueSection *s, int kw, int *field) {
    const char *v = qkText(s, kw);
    if (!v) return QSTEP_KEEP;
    *field = my_atoi(v, INF, -1);
    if (*field == TQ_ATOI_FAIL)
        qkWarn(s, "%s value <%s> is not an integer between 0 and %d; ignored", queueKeywordNames[kw], v,
               INF - 1);
    return QSTEP_KEEP;
}
int stepUjob(queueSection *s) {
    return slotLimit(s, QK_UJOB_LIMIT, &s->qp->ujobLimit);
}
int stepQjob(queueSection *s) {
    return slotLimit(s, QK_QJOB_LIMIT, &s->qp->qjobLimit);
}
int stepHjob(queueSection *s) {
    return slotLimit(s, QK_HJOB_LIMIT, &s->qp->hjobLimit);
}

int stepPjob(queueSection *s) {
    const char *v = qkText(s, QK_PJOB_LIMIT);
    if (!v) return QSTEP_KEEP;
    // Tested after the value is fetched, so an NQS queue is warned only when it does set
    // PJOB_LIMIT.
    if (qkIsNqs(s)) {
        qkWarn(s, "PJOB_LIMIT cannot be specified for an NQS queue; ignored");
        return QSTEP_KEEP;
    }
    float f = my_atof(v, CONF_INFINIT_FLOAT, -1.0f);
    if (f == TQ_ATOF_FAIL_32)
        qkWarn(s, "PJOB_LIMIT value <%s> is not a positive float number between 0 and %f; ignored", v,
               (double)CONF_INFINIT_FLOAT);
    else
        s->qp->pjobLimit = f;
    return QSTEP_KEEP;
}

/* FILELIMIT, STACKLIMIT, CORELIMIT, SWAPLIMIT: one integer. */
int singleLimit(queueSection *s, int kw, int index, int64_t lower) {
    const char *v = qkText(s, kw);
    if (!v) return QSTEP_KEEP;
    // Exactly one word is wanted: "100 200" is refused before the number parser sees it, and
    // limits64[index] keeps its earlier value.
    int64_t n = tvqconf::blankWords(v).size() == 1 ? my_atoll(v, INF64, lower) : TQ_ATOLL_FAIL;
    if (n == TQ_ATOLL_FAIL) {
        qkWarn(s, "%s value <%s> is not an integer between %d and %lld; ignored", queueKeywordNames[kw], v,
               lower == -1 ? -1 : 0, (long long)INF64);
        return QSTEP_KEEP;
    }
    s->qp->limits64[index] = n;
    return QSTEP_KEEP;
}

int defAndMax(queueSection *s, int kw, int index) {
    if (!qkText(s, kw)) return QSTEP_KEEP;
    parseDefAndMaxLimits(&s->qp->defLimits64[index], &s->qp->limits64[index], s->fname, *s->lineNum, kQueues,
                         qkRow(s, kw));
    return QSTEP_KEEP;
}

int stepResourceLimits(queueSection *s) {
    // Rows are counted from the start of the whole keyword table, hence the numIndx offset.
    // PROCESSLIMIT is not listed because it carries no size unit.
    const limitUnit units[] = {
        {s->numIndx + QK_FILELIMIT, UNIT_KB}, {s->numIndx + QK_DATALIMIT, -1},
        {s->numIndx + QK_STACKLIMIT, -1},     {s->numIndx + QK_CORELIMIT, -1},
        {s->numIndx + QK_MEMLIMIT, -1},       {s->numIndx + QK_SWAPLIMIT, -1},
    };
    // Has to come before the reads below, which take their text from the same rows; otherwise "2G"
    // would reach my_atoll with its suffix still on.
    convCustomizedUnit4ConfLimit(s->keys, units, (int)(sizeof units / sizeof units[0]));
    singleLimit(s, QK_FILELIMIT, 1, 0);
    defAndMax(s, QK_DATALIMIT, 2);
    singleLimit(s, QK_STACKLIMIT, 3, 0);
    // The lower bound of -1 instead of 0 makes 0 a valid core limit.
    singleLimit(s, QK_CORELIMIT, 4, -1);
    defAndMax(s, QK_MEMLIMIT, 5);
    singleLimit(s, QK_SWAPLIMIT, 8, 0);
    defAndMax(s, QK_PROCESSLIMIT, 10);
    return QSTEP_KEEP;
}

int stepTaskLimit(queueSection *s) {
    const char *proc = qkText(s, QK_PROCLIMIT);
    const char *value = nullptr;
    // PROCLIMIT counts only while TASKLIMIT has no value. When both are given, TASKLIMIT wins and
    // the notice is not logged.
    if (proc && !qkValue(s, QK_TASKLIMIT)) {
        tq_syslog(LOG_NOTICE, "%s: File %s in section Queue ending at line %d: %s", kQueues, s->fname,
                  *s->lineNum, "PROCLIMIT is obsolete, please use TASKLIMIT instead");
        value = proc;
    } else {
        value = qkText(s, QK_TASKLIMIT);
    }
    // parseProcLimit logs a refusal but does not touch tvqerrno, so the warning status is raised
    // here.
    if (value && parseProcLimit(value, s->qp, s->fname, *s->lineNum, kQueues) == 0)
        tvqerrno = TVQE_CONF_WARNING;
    return QSTEP_KEEP;
}

int stepThreadLimit(queueSection *s) {
    return defAndMax(s, QK_THREADLIMIT, 11);
}

const queueKeyStep kSteps[] = {
    {200, stepPriority},       {210, stepNice},      {220, stepUjob},
    {230, stepPjob},           {240, stepQjob},      {250, stepHjob},
    {600, stepResourceLimits}, {620, stepTaskLimit}, {1530, stepThreadLimit},
};

} // namespace

const struct queueKeySteps queueStepsLimits = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};

void convCustomizedUnit4ConfLimit(struct keymap *keys, const struct limitUnit *list, int count) {
    static const char fn[] = "convCustomizedUnit4ConfLimit";
    tvqconf::noThrow<int>(0, [&]() -> int {
        for (int i = 0; i < count; i++) {
            keymap &row = keys[list[i].keyIndex];
            if (!row.val || !*row.val) continue;
            const std::string in = row.val;
            std::string out;
            size_t p = 0;
            // Goes word by word. In "2G  100" the first word ends at p = 2 and is converted, the
            // two blanks are copied unchanged, and "100" passes through as a plain integer. A
            // leading blank yields an empty word, which must not reach the converter.
            while (p < in.size()) {
                size_t start = p;
                while (p < in.size() && in[p] != ' ')
                    p++;
                std::string word = in.substr(start, p - start);
                if (!word.empty() && !plainInteger(word)) {
                    int64_t n = convCustomizedUnit4Limit64(word.c_str(), list[i].unit);
                    // A negative result means the word did not convert. It stays as written, so a
                    // later parser message can quote it.
                    if (n >= 0) word = std::to_string(n);
                }
                out += word;
                while (p < in.size() && in[p] == ' ')
                    out += in[p++];
            }
            // A result that is too long is dropped, and the row keeps its original text, units
            // included.
            if (out.size() > kMaxConverted) continue;
            if (logclass & LC_RESREQ) {
                tq_syslog(LOG_DEBUG2, "%s: original LIMIT: %s", fn, row.val);
                tq_syslog(LOG_DEBUG2, "%s: converted LIMIT: %s", fn, out.c_str());
            }
            // Copied before the old text is freed, so a failed strdup leaves the row valid. The
            // return then skips the remaining rows, while rows already rewritten stay so.
            char *copy = strdup(out.c_str());
            if (!copy) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "realloc");
                return 0;
            }
            free(row.val);
            row.val = copy;
        }
        return 0;
    });
}

int parseDefAndMaxLimits(int64_t *def, int64_t *max, const char *fname, int lineNum, const char *func,
                         const struct keymap *row) {
    // row->val must not be null, and *def and *max must already hold values: a refused or missing
    // word leaves them alone, yet the comparison at the end reads both.
    std::vector<std::string> words = tvqconf::blankWords(row->val);
    if (words.empty()) return 0;
    const char *key = row->key;
    auto warn = [&](const char *what, const std::string &w) {
        tq_syslog(
            LOG_ERR,
            "%s: File %s in section Queue at line %d: %s value <%s> of %s is not an integer between 0 and "
            "%lld; ignored.",
            func, fname, lineNum, what, w.c_str(), key, (long long)INF64);
        tvqerrno = TVQE_CONF_WARNING;
    };
    const std::string *maxWord = &words[0];
    if (words.size() >= 2) {
        int64_t d = my_atoll(words[0].c_str(), INF64, 0);
        if (d == TQ_ATOLL_FAIL)
            warn("Default", words[0]);
        else
            *def = d;
        maxWord = &words[1];
    }
    int64_t m = my_atoll(maxWord->c_str(), INF64, 0);
    if (m == TQ_ATOLL_FAIL)
        warn("Maximum", *maxWord);
    else
        *max = m;
    // "100 50" first stores 100 and 50, then lowers the default to 50. A lone maximum below the
    // default already held is caught as well. INF64 on either side skips the test.
    if (*def != INF64 && *max != INF64 && *def > *max) {
        tq_syslog(
            LOG_ERR,
            "%s: File %s in section Queue at line %d: The default %s %lld should not be greater than the "
            "max %lld; ignoring the default and using max value also as default %s",
            func, fname, lineNum, key, (long long)*def, (long long)*max, key);
        tvqerrno = TVQE_CONF_WARNING;
        *def = *max;
    }
    return 0;
}

int parseProcLimit(const char *value, struct queueInfoEnt *qp, const char *fname, int lineNum,
                   const char *func) {
    if (!value) return -1;
    std::string text = value;
    size_t hash = text.find('#');
    // "8 # note" is read as "8"; a value that is nothing but a comment has no words and returns 1.
    if (hash != std::string::npos) text.erase(hash);
    std::vector<std::string> words = tvqconf::blankWords(text);
    if (words.empty()) return 1;
    auto warn = [&](const std::string &msg) {
        tq_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: %s", func, fname, lineNum,
                  msg.c_str());
    };
    int v[3] = {0, 0, 0};
    for (size_t i = 0; i < words.size(); i++) {
        // Keeps the index inside v. A fourth word refuses the whole value, even when the first
        // three are good.
        if (i == 3) {
            warn("TASKLIMIT has too many parameters; ignored. TASKLIMIT=[minimum [default]] maximum");
            return 0;
        }
        // Numbers gather in v and qp is written only once all of them have passed, so a refusal
        // cannot leave the three limits half changed.
        v[i] = my_atoi(words[i].c_str(), INF, 0);
        if (v[i] == TQ_ATOI_FAIL) {
            warn("TASKLIMIT value <" + words[i] + "> is not a positive integer; ignored");
            return 0;
        }
    }
    char msg[512];
    switch (words.size()) {
    case 1:
        qp->minTaskLimit = qp->defTaskLimit = 1;
        qp->taskLimit = v[0];
        return 1;
    case 2:
        if (v[0] > v[1]) {
            snprintf(msg, sizeof msg,
                     "TASKLIMIT values <%d %d> are not valid; ignored. TASKLIMIT values must satisfy the "
                     "following "
                     "condition: 1 <= minimum <= maximum",
                     v[0], v[1]);
            warn(msg);
            return 0;
        }
        qp->minTaskLimit = qp->defTaskLimit = v[0];
        qp->taskLimit = v[1];
        return 1;
    default:
        // Only three words get here. "2 4 8" sets minimum 2, default 4 and maximum 8; "2 9 8" is
        // refused because the default exceeds the maximum. Equal neighbours pass.
        if (v[0] > v[1] || v[1] > v[2]) {
            snprintf(msg, sizeof msg,
                     "TASKLIMIT value <%d %d %d> is not valid; ignored. TASKLIMIT values must satisfy the "
                     "following condition: 1 <= minimum <= default <= maximum",
                     v[0], v[1], v[2]);
            warn(msg);
            return 0;
        }
        qp->minTaskLimit = v[0];
        qp->defTaskLimit = v[1];
        qp->taskLimit = v[2];
        return 1;
    }
}
