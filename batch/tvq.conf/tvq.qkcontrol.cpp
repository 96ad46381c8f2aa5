/* Queue description, migration, administrators, requirement and condition
 * strings, job control, load thresholds, external scheduler strings and
 * the reservation keywords. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confthresh.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Each step here serves one key of a queue section: it fetches the text with qkText, leaves the
// record alone when the key is absent, and otherwise checks the value and stores it. QSTEP_KEEP
// goes on with the queue even after a value was refused, QSTEP_DROP follows bad job controls or
// terminate causes, and QSTEP_FAIL follows a lack of memory or a forbidden pair of keys. The
// reservation limit has a parser of its own, which checks the brackets first, then each item, and
// stores a rebuilt text. The table at the end ties the steps to their numbers.
const int INF = 2147483647;
const char kQueues[] = "do_Queues";
const size_t kMaxDescription = 5119;
const int kMaxMig = 35791393;
/* Resource flag of a resource that cannot be reserved. */
const int kNotConsumable = 0x100;
/* Longest name, minimum or maximum kept of a RESRSV_LIMIT item. */
const size_t kMaxResField = 39;

// For keys that need no check. An absent key leaves the field as it is and counts as success.
int copyText(queueSection *s, int kw, char **field) {
    const char *v = qkText(s, kw);
    if (!v) return QSTEP_KEEP;
    return qkCopy(s, field, v) ? QSTEP_KEEP : QSTEP_FAIL;
}

int stepDescription(queueSection *s) {
    const char *v = qkText(s, QK_DESCRIPTION);
    if (!v) return QSTEP_KEEP;
    std::string text = v;
    if (text.size() > kMaxDescription + 1) {
        qkWarn(s, "Too many characters in DESCRIPTION of the queue; truncated");
        text.resize(kMaxDescription);
    }
    return qkCopy(s, &s->qp->description, text.c_str()) ? QSTEP_KEEP : QSTEP_FAIL;
}

int stepMig(queueSection *s) {
    const char *v = qkText(s, QK_MIG);
    if (!v || qkNqsRefuses(s, QK_MIG)) return QSTEP_KEEP;
    int n = my_atoi(v, kMaxMig + 1, -1);
    // INF stands for no threshold, so a bad value acts like a queue without MIG instead of failing
    // the section.
    s->qp->mig = n == TQ_ATOI_FAIL ? INF : n;
    if (n == TQ_ATOI_FAIL) qkWarn(s, "Invalid value <%s> for MIG; no MIG threshold is assumed", v);
    return QSTEP_KEEP;
}

int stepAdministrators(queueSection *s) {
    return copyText(s, QK_ADMINISTRATORS, &s->qp->administrators);
}

/* A requirement or condition text, its unit values converted first; into
 * *field (trimmed when trim is set) unless the queue is an NQS queue. */
int requirement(queueSection *s, int kw, char **field, bool trim) {
    if (!qkText(s, kw)) return QSTEP_KEEP;
    // convertCusValInResreq takes the address of the pointer and may leave another buffer or null
    // in it, so it needs a heap text of its own and the pointer must be tested again afterwards.
    char *text = strdup(qkValue(s, kw));
    if (!text) return QSTEP_FAIL;
    convertCusValInResreq(&text);
    if (!text) return QSTEP_FAIL;
    // The converted text goes back into the key table, so whoever reads this key later sees the
    // converted units. This comes before the NQS test and so happens for those queues as well.
    if (!qkSetValue(s, kw, text)) {
        free(text);
        return QSTEP_FAIL;
    }
    if (qkNqsRefuses(s, kw)) {
        free(text);
        return QSTEP_KEEP;
    }
    std::string v = text;
    free(text);
    if (trim) {
        // A text of blanks only gives npos and becomes empty. Otherwise " a b " has b = 1 and e =
        // 3, and the three characters "a b" remain.
        size_t b = v.find_first_not_of(" \t\r\n");
        size_t e = v.find_last_not_of(" \t\r\n");
        v = b == std::string::npos ? "" : v.substr(b, e - b + 1);
    }
    return qkCopy(s, field, v.c_str()) ? QSTEP_KEEP : QSTEP_FAIL;
}
int stepResReq(queueSection *s) {
    return requirement(s, QK_RES_REQ, &s->qp->resReq, true);
}
int stepResumeCond(queueSection *s) {
    return requirement(s, QK_RESUME_COND, &s->qp->resumeCond, false);
}
int stepStopCond(queueSection *s) {
    return requirement(s, QK_STOP_COND, &s->qp->stopCond, false);
}

int stepSlotReserve(queueSection *s) {
    if (!qkText(s, QK_SLOT_RESERVE)) return QSTEP_KEEP;
    if (qkNqsRefuses(s, QK_SLOT_RESERVE)) return QSTEP_KEEP;
    // Both keys fill the same queue record through getReserve, so only one may run.
    // RESOURCE_RESERVE wins by being present, whatever its value.
    if (qkText(s, QK_RESOURCE_RESERVE)) {
        qkWarn(s, "RESOURCE_RESERVE has been specified; ignoring SLOT_RESERVE");
        return QSTEP_KEEP;
    }
    getReserve(s->qp, s->fname, *s->lineNum, qkRow(s, QK_SLOT_RESERVE));
    return QSTEP_KEEP;
}

int stepResourceReserve(queueSection *s) {
    if (!qkText(s, QK_RESOURCE_RESERVE) || qkNqsRefuses(s, QK_RESOURCE_RESERVE)) return QSTEP_KEEP;
    getReserve(s->qp, s->fname, *s->lineNum, qkRow(s, QK_RESOURCE_RESERVE));
    return QSTEP_KEEP;
}

int stepJobControls(queueSection *s) {
    const char *v = qkText(s, QK_JOB_CONTROLS);
    if (!v || qkNqsRefuses(s, QK_JOB_CONTROLS)) return QSTEP_KEEP;
    // Only a negative result drops the queue. An overlong action is skipped inside parseSigActCmd,
    // which then goes on, so it does not cost the queue.
    return parseSigActCmd(s->qp, v, s->fname, s->lineNum, "in section Queue ending") < 0 ? QSTEP_DROP
                                                                                         : QSTEP_KEEP;
}

int stepTerminateWhen(queueSection *s) {
    const char *v = qkText(s, QK_TERMINATE_WHEN);
    if (!v || qkNqsRefuses(s, QK_TERMINATE_WHEN)) return QSTEP_KEEP;
    // The causes are marked straight in the queue's own map. Running out of memory gives -1 as
    // well and so drops the queue like a wrong word.
    return terminateWhen(s->qp->sigMap, v, s->fname, s->lineNum, "in section Queue ending") < 0 ? QSTEP_DROP
                                                                                                : QSTEP_KEEP;
}

int stepThresholds(queueSection *s) {
    const int n = s->numIndx;
    queueInfoEnt *q = s->qp;
    // With no load indices there are no arrays to fill, and only the count is set below.
    if (n > 0) {
        q->loadSched = static_cast<float *>(calloc((size_t)n, sizeof(float)));
        q->loadStop = static_cast<float *>(calloc((size_t)n, sizeof(float)));
        if (!q->loadSched || !q->loadStop) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kQueues, "malloc", (int)(n * sizeof(float)));
            return QSTEP_FAIL;
        }
        getThresh(s->info, s->keys, q->loadSched, q->loadStop, s->fname, s->lineNum,
                  " in section Queue ending");
    }
    q->numIndx = n;
    // The rest is for NQS queues, which may not have thresholds of their own: what was read is
    // compared with the defaults and replaced when it differs.
    if (!qkIsNqs(s) || n == 0) return QSTEP_KEEP;
    /* The thresholds an empty table gives are the defaults. */
    std::vector<keymap> empty(s->keys, s->keys + n);
    for (keymap &k : empty)
        k.val = nullptr;
    // getThresh is given no count, so the table needs a closing row with a null key.
    empty.push_back({nullptr, nullptr, 0});
    std::vector<float> sched(n), stop(n);
    getThresh(s->info, empty.data(), sched.data(), stop.data(), s->fname, s->lineNum,
              " in section Queue ending");
    bool changed = false;
    // A single different entry is enough. Thresholds that were written out but equal the defaults
    // raise no warning.
    for (int i = 0; i < n; i++)
        changed = changed || q->loadSched[i] != sched[i] || q->loadStop[i] != stop[i];
    if (changed) {
        memcpy(q->loadSched, sched.data(), n * sizeof(float));
        memcpy(q->loadStop, stop.data(), n * sizeof(float));
        qkWarn(s, "Thresholds cannot be specified for an NQS queue; ignored");
    }
    return QSTEP_KEEP;
}

int stepDefaultExtsched(queueSection *s) {
    return copyText(s, QK_DEFAULT_EXTSCHED, &s->qp->defaultExtsched);
}
int stepMandatoryExtsched(queueSection *s) {
    return copyText(s, QK_MANDATORY_EXTSCHED, &s->qp->mandatoryExtsched);
}
int stepQgResReq(queueSection *s) {
    return copyText(s, QK_QG_RES_REQ, &s->qp->qgResReq);
}

int stepCpuReq(queueSection *s) {
    if (!qkText(s, QK_CPU_REQ)) return QSTEP_KEEP;
    // Unlike the other conflicts between keys here, this one is not settled by ignoring a key: the
    // step fails.
    if (qkText(s, QK_RES_REQ)) {
        tq_syslog(LOG_ERR,
                  "%s: File <%s> in section Queue ending at line %d: CPU_REQ cannot coexist with REQ_REQ in "
                  "the same "
                  "queue",
                  kQueues, s->fname, *s->lineNum);
        return QSTEP_FAIL;
    }
    return copyText(s, QK_CPU_REQ, &s->qp->cpuReq);
}

/* ---- RESRSV_LIMIT ---- */

struct ResLimit {
    std::string name, min, max;
};

// The name must match exactly. Missing resource information gives null as well, so the caller then
// treats the name as unknown.
const resItem *findResource(const tqInfo *info, const std::string &name) {
    for (int i = 0; info && info->resTable && i < info->nRes; i++)
        if (name == info->resTable[i].name) return &info->resTable[i];
    return nullptr;
}

// The cast is needed because isspace is undefined for the negative values a plain char can have.
bool isSpace(char c) {
    return isspace((unsigned char)c) != 0;
}

/* The bracket layout of the text from its first '['; an empty text when
 * it is sound, else the message. */
std::string bracketError(const std::string &t) {
    // One pass over the text with a flag for being inside a bracket. "[mem=1] [swp=2]" is sound,
    // "[ ]" and "[a[" give syntax, "[a] b" gives brackets, and "[mem=1" gives mismatch because the
    // last bracket is still open at the end.
    bool open = false;
    bool onlyBlank = true;
    int opens = 0, closes = 0;
    for (char c : t) {
        if (c == '[') {
            if (open) return "syntax";
            open = true;
            onlyBlank = true;
            opens++;
        } else if (c == ']') {
            if (!open || onlyBlank) return "syntax";
            open = false;
            closes++;
        } else if (open) {
            if (!isSpace(c)) onlyBlank = false;
        } else if (!isSpace(c)) {
            return "brackets";
        }
    }
    return opens == closes ? "" : "mismatch";
}

// Splits at white space and leaves no empty words, so a blank text gives an empty list, which the
// callers use as the sign of a missing part.
std::vector<std::string> wordsOf(const std::string &s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i]))
            i++;
        size_t b = i;
        while (i < s.size() && !isSpace(s[i]))
            i++;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

/* A minimum or maximum of a memory-type resource with a unit suffix, in
 * the unit of limits. */
std::string convertUnit(const std::string &name, const std::string &value) {
    // Plain digits carry no unit and stay as written. Anything else, "1.5" included, goes through
    // the conversion and comes back with two decimals.
    if (value.find_first_not_of("0123456789") == std::string::npos) return value;
    int unit = -1;
    // Only tmp is given a fixed unit, and only while TAV_ENABLE_TMP_UNIT is not Y; the other names
    // pass -1.
    if (name == "tmp") {
        const char *e = getenv("TAV_ENABLE_TMP_UNIT");
        unit = e && !strcasecmp(e, "Y") ? -1 : UNIT_MB;
    }
    double v = convCustomizedUnit4Resreq(value.c_str(), unit);
    // A text that cannot be converted is handed back unchanged, so that the range check of the
    // caller refuses it and names the value as written.
    if (v < 0) return value;
    char buf[64];
    snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

int stepResRsvLimit(queueSection *s) {
    const char *v = qkText(s, QK_RESRSV_LIMIT);
    if (!v) return QSTEP_KEEP;
    static const char fn[] = "parseResRsvLimit";
    // Each refusal below goes through this, so tvqerrno tells of the warning even though the step
    // returns QSTEP_KEEP.
    auto warn = [&](const std::string &msg) {
        tq_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: %s", fn, s->fname, *s->lineNum,
                  msg.c_str());
        tvqerrno = TVQE_CONF_WARNING;
    };
    const std::string V = v;
    if (logclass & LC_M_LOG) tq_syslog(LOG_DEBUG2, "%s: original RESRSV_LIMIT: %s", s->fname, v);
    size_t start = V.find_first_not_of(" \t");
    if (start == std::string::npos || V[start] != '[') {
        warn("RESRSV_LIMIT <" + V + ">, resources must be in square brackets; ignoring RESRSV_LIMIT.");
        return QSTEP_KEEP;
    }
    // The layout is checked as a whole before any item is read, so a bracket fault voids the
    // entire key, while later faults cost only their item.
    std::string err = bracketError(V.substr(start));
    if (err == "syntax") {
        warn("RESRSV_LIMIT <" + V +
             "> syntax error. Expecting '[res={min,} max] ...'; ignoring RESRSV_LIMIT.");
        return QSTEP_KEEP;
    }
    if (err == "brackets") {
        warn("RESRSV_LIMIT <" + V + ">, resources must be in square brackets; ignoring RESRSV_LIMIT.");
        return QSTEP_KEEP;
    }
    if (err == "mismatch") {
        warn("RESRSV_LIMIT <" + V + "> has mismatched square brackets; ignoring RESRSV_LIMIT.");
        return QSTEP_KEEP;
    }
    std::vector<ResLimit> accepted;
    size_t p = start;
    while (p < V.size()) {
        while (p < V.size() && isSpace(V[p]))
            p++;
        if (p >= V.size()) break;
        // Only blanks can stand outside brackets after the layout check, so p is on the '[' of an
        // item here and p + 1 is its first character.
        size_t close = V.find(']', p);
        if (close == std::string::npos) {
            warn("RESRSV_LIMIT <" + V + "> has mismatched square brackets; ignoring resources.");
            break;
        }
        size_t eq = V.find('=', p);
        // No '=' in all the rest means that no later item can be valid either, so the loop ends
        // instead of going on.
        if (eq == std::string::npos) {
            warn("RESRSV_LIMIT <" + V + "> missing '=' near <" + V.substr(p) + ">; ignoring the resource.");
            break;
        }
        const std::string item = V.substr(p, close - p + 1);
        size_t next = close + 1;
        // The '=' found belongs to a later item: in "[mem] [swp=5]" the first item is refused and
        // swp is still read.
        if (eq > close) {
            warn("RESRSV_LIMIT <" + V + "> missing '=' near <" + V.substr(p) + ">; ignoring the resource.");
            p = next;
            continue;
        }
        std::vector<std::string> nw = wordsOf(V.substr(p + 1, eq - p - 1));
        std::string name = nw.empty() ? "" : nw[0];
        const std::string ignoring = "; ignoring the resource <" + name + ">.";
        // p moves on before the checks, so each continue below leads to the next item and the loop
        // cannot stand still.
        p = next;
        const resItem *res = findResource(s->info, name);
        if (!res) {
            warn("RESRSV_LIMIT <" + V + ">, resource <" + name + "> not recognized" + ignoring);
            continue;
        }
        if (res->flags & kNotConsumable) {
            warn("RESRSV_LIMIT <" + V + ">, non-consumable resource <" + name + "> cannot be specified" +
                 ignoring);
            continue;
        }
        std::string body = V.substr(eq + 1, close - eq - 1);
        std::string minText;
        // A comma separates minimum and maximum: "[mem=10,200]" gives 10 and 200, while
        // "[mem=200]" has no minimum. After a comma the minimum may not be blank.
        size_t comma = body.find(',');
        if (comma != std::string::npos) {
            std::vector<std::string> mw = wordsOf(body.substr(0, comma));
            if (mw.empty()) {
                warn("RESRSV_LIMIT <" + V + ">, no minimum value specified in <" + item + ">" + ignoring);
                continue;
            }
            minText = mw[0];
            body = body.substr(comma + 1);
        }
        std::vector<std::string> xw = wordsOf(body);
        if (xw.empty()) {
            warn("RESRSV_LIMIT <" + V + ">, no maximum value specified in <" + item + ">" + ignoring);
            continue;
        }
        // Two words here usually mean a forgotten comma, as in "[mem=10 200]", so the item is
        // refused rather than guessed at.
        if (xw.size() > 1) {
            warn("RESRSV_LIMIT <" + V + ">, duplicate maximum value specified for resource <" + name + ">" +
                 ignoring);
            continue;
        }
        // The item before the gap is the one refused: "[mem=1][swp=2]" loses mem and keeps swp.
        if (next < V.size() && !isSpace(V[next])) {
            warn("RESRSV_LIMIT <" + V + ">, missing space between ']' and '[' near <" + V.substr(next) + ">" +
                 ignoring);
            continue;
        }
        std::string maxText = xw[0];
        // The bound is 2 to the power 31 for ordinary resources and 2 to the power 63 for the
        // three with units, whose converted values can be far larger.
        double upper = 2147483648.0;
        if (name == "mem" || name == "swp" || name == "tmp") {
            if (!minText.empty()) minText = convertUnit(name, minText);
            maxText = convertUnit(name, maxText);
            upper = 9223372036854775808.0;
        }
        auto number = [&](const std::string &t, const char *what) {
            // The lower bound lies just under zero so that 0 itself is a valid limit.
            float f = my_atof(t.c_str(), (float)upper, -0.001f);
            // my_atof marks failure with a different number for the wide range, so the one to
            // compare with follows from upper.
            bool ok = f != ((float)upper >= 9223372036854775808.0f ? TQ_ATOF_FAIL_64 : TQ_ATOF_FAIL_32);
            if (!ok) {
                char b[64];
                snprintf(b, sizeof b, "%4.1f", upper - 1);
                warn("RESRSV_LIMIT <" + V + ">, " + what + " value <" + t +
                     "> is not a float number between 0.0 and " + b + ignoring);
            }
            // -1 stands for a refused value that has already been reported; the callers test for a
            // negative result.
            return ok ? (double)f : -1.0;
        };
        double mn = 0;
        // Without a minimum number is not called and mn stays 0; a refused minimum skips the item
        // before its maximum is looked at.
        if (!minText.empty() && (mn = number(minText, "minimum")) < 0) continue;
        double mx = number(maxText, "maximum");
        if (mx < 0) continue;
        // Equal values are allowed, so "[mem=5,5]" passes.
        if (!minText.empty() && mn > mx) {
            warn("RESRSV_LIMIT <" + V + ">, minimum value <" + minText +
                 "> cannot be larger than maximum value <" + maxText + ">" + ignoring);
            continue;
        }
        bool dup = false;
        // Names are compared in the shortened form in which they are stored, so two names that
        // agree in their first kMaxResField characters count as the same resource.
        for (const ResLimit &r : accepted)
            dup = dup || r.name == name.substr(0, kMaxResField);
        if (dup) {
            warn("RESRSV_LIMIT <" + V + ">, resource name <" + name +
                 "> cannot be specified more than once; ignoring after first appearance.");
            continue;
        }
        accepted.push_back(
            {name.substr(0, kMaxResField), minText.substr(0, kMaxResField), maxText.substr(0, kMaxResField)});
    }
    // The field of the queue is not touched, so an earlier value would remain.
    if (accepted.empty()) {
        warn("RESRSV_LIMIT <" + V + "> has no valid resource defined; ignoring RESRSV_LIMIT.");
        return QSTEP_KEEP;
    }
    std::string out;
    for (const ResLimit &r : accepted) {
        if (!out.empty()) out += ' ';
        // The text is rebuilt in a regular form: " [swp = 10 , 200]  [mem=5]" becomes
        // "[swp=10,200] [mem=5]". The record therefore holds converted values and single blanks,
        // not what was written in the file.
        out += "[" + r.name + "=" + (r.min.empty() ? "" : r.min + ",") + r.max + "]";
    }
    if (logclass & LC_M_LOG) tq_syslog(LOG_DEBUG2, "%s: converted RESRSV_LIMIT: %s", s->fname, out.c_str());
    return qkCopy(s, &s->qp->resRsvLimit, out.c_str()) ? QSTEP_KEEP : QSTEP_FAIL;
}

// Tests between keys, such as SLOT_RESERVE against RESOURCE_RESERVE or CPU_REQ against RES_REQ,
// read the section's texts and not the record, so they do not depend on which of the two steps
// runs first.
const queueKeyStep kSteps[] = {
    {1200, stepDescription},
    {1210, stepMig},
    {1220, stepAdministrators},
    {1400, stepResReq},
    {1410, stepSlotReserve},
    {1420, stepResourceReserve},
    {1430, stepResumeCond},
    {1440, stepStopCond},
    {1460, stepJobControls},
    {1470, stepTerminateWhen},
    {1490, stepThresholds},
    {1510, stepDefaultExtsched},
    {1520, stepMandatoryExtsched},
    {1540, stepQgResReq},
    {1610, stepCpuReq},
    {1860, stepResRsvLimit},
};

} // namespace

// The count is taken from the size of the table, so adding or removing a row needs no second
// change.
const struct queueKeySteps queueStepsControl = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};
