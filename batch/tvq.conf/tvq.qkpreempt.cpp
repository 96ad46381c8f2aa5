/* Queue preemption keywords, and the resolution of the PREEMPTION lists
 * once every queue of the file is known. */
#include "batch/tvq.conf/tvq.qkpreempt.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

// Reads the preemption keywords of one queue section and, once all queues are known, turns the raw
// PREEMPTION text into one that names only acceptable queues. The work has two phases joined by
// the queue's preemption field: stepPreemption stores the text as written, and checkPreemptQueues
// later hands it to resolve, which rebuilds it through resolveKeyword, once per keyword. The
// second phase must run after the queue table is filled, since it looks up other queues and
// compares priorities. Refused input is logged and normally leaves TVQE_CONF_WARNING in tvqerrno,
// while the read goes on; QSTEP_FAIL is returned just when the text cannot be copied.
const int INF = 2147483647;
const char kCheck[] = "checkPreemptQueues";
const char kCopy[] = "copyPreemptionQueues";
const char kPreemptive[] = "PREEMPTIVE";
const char kPreemptable[] = "PREEMPTABLE";

/* ---- Reading one section ---- */

int stepPreemption(queueSection *s) {
    const char *v = qkText(s, QK_PREEMPTION);
    if (!v) return QSTEP_KEEP;
    if (qkIsNqs(s)) {
        qkWarn(s, "PREEMPTION cannot be specified for an NQS queue; ignored");
        return QSTEP_KEEP;
    }
    /* The lists name queues that may come later in the file, so the text
     * is kept as written and resolved after the last section. */
    if (!strstr(v, kPreemptive) && !strstr(v, kPreemptable)) {
        // This is a loose substring test, so a text such as XPREEMPTIVE passes here and is refused
        // later by the boundary check in resolveKeyword.
        qkWarn(s, "No valid options specified in <%s> for PREEMPTION; ignored", v);
        return QSTEP_KEEP;
    }
    return qkCopy(s, &s->qp->preemption, v) ? QSTEP_KEEP : QSTEP_FAIL;
}

int stepMaxJobPreempt(queueSection *s) {
    const char *v = qkText(s, QK_MAX_JOB_PREEMPT);
    if (!v) return QSTEP_KEEP;
    int n = my_atoi(v, INF, 0);
    // The result is stored before it is tested, so a refused text leaves TQ_ATOI_FAIL in the field
    // and replaces what was there.
    s->qp->maxJobPreempt = n;
    if (n == TQ_ATOI_FAIL)
        qkWarn(s, "MAX_JOB_PREEMPT must be an integer greater than 0 and less than %d", INF);
    return QSTEP_KEEP;
}

/* An integer keyword whose refused value leaves -1, so that the cluster
 * value applies. */
int preemptInt(queueSection *s, int kw, int *field, int lowest, const char *message) {
    const char *v = qkText(s, kw);
    if (!v) return QSTEP_KEEP;
    int n = ext_atoi(v);
    // The caller's lowest decides whether 0 counts: it is accepted for NO_PREEMPT_INTERVAL and
    // PREEMPT_DELAY (lowest 0) but refused for MAX_TOTAL_TIME_PREEMPT (lowest 1), which then holds
    // -1. A refusal never stops the read.
    if (n < lowest) {
        *field = -1;
        qkWarn(s, "%s", message);
    } else {
        *field = n;
    }
    return QSTEP_KEEP;
}
int stepNoPreemptInterval(queueSection *s) {
    return preemptInt(
        s, QK_NO_PREEMPT_INTERVAL, &s->qp->noPreemptInterval, 0,
        "NO_PREEMPT_INTERVAL must be 0 or a positive integer; setting to the default value (0).");
}
int stepMaxTotalTimePreempt(queueSection *s) {
    return preemptInt(
        s, QK_MAX_TOTAL_TIME_PREEMPT, &s->qp->maxTotalTimePreempt, 1,
        "MAX_TOTAL_TIME_PREEMPT must be a positive integer; setting to the default value (largest "
        "allowed integer).");
}
int stepPreemptDelay(queueSection *s) {
    return preemptInt(s, QK_PREEMPT_DELAY, &s->qp->preemptDelay, 0,
                      "PREEMPT_DELAY must be a non-negative integer. Parameter ignored");
}

/* Both settings stay: the warning only tells the administrator that
 * compute-unit exclusive jobs take no part in preemption. */
int stepExclusiveCuPreemption(queueSection *s) {
    const queueInfoEnt *q = s->qp;
    // This tests the preemption field that stepPreemption fills, so its table entry has to stay
    // behind that step; run earlier, it would miss a PREEMPTION given in the same section.
    if (!q->preemption || !q->exclusiveCuTypeName) return QSTEP_KEEP;
    tq_syslog(LOG_WARNING,
              "%s: File %s in section Queue: Both EXCLUSIVE=CU and PREEMPTION are configured in the queue "
              "<%s>. No change needs to be made, however note that CU-level exclusive jobs cannot preempt or "
              "be preempted.",
              "do_Queues", s->fname, q->queueName);
    tvqerrno = TVQE_CONF_WARNING;
    return QSTEP_KEEP;
}

const queueKeyStep kSteps[] = {
    {1480, stepPreemption},        {1800, stepMaxJobPreempt},       {2200, stepExclusiveCuPreemption},
    {2250, stepNoPreemptInterval}, {2255, stepMaxTotalTimePreempt}, {2260, stepPreemptDelay},
};

/* ---- Resolving the lists after the last section ---- */

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool allDigits(const std::string &s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

/* Appends one keyword of the value, with its accepted list, to out.
 * False when its list fails, which drops the whole text. */
bool resolveKeyword(queueInfoEnt *qp, const std::string &value, const char *keyword, std::string &out) {
    // The address is compared, not the text, so callers must pass the kPreemptive or kPreemptable
    // array itself; an equal string from elsewhere would be handled as PREEMPTABLE.
    const bool preemptive = keyword == kPreemptive;
    const size_t len = strlen(keyword);
    const char *qname = qp->queueName;
    size_t at = std::string::npos;
    int count = 0;
    // The search steps over each whole match, so at ends on the last occurrence and count tells
    // whether earlier ones are being dropped.
    for (size_t p = value.find(keyword); p != std::string::npos; p = value.find(keyword, p + len)) {
        at = p;
        count++;
    }
    if (count == 0) return true;
    if (count > 1)
        tq_syslog(
            LOG_ERR,
            "%s: More than one <%s> is specified in PREEMPTION for queue <%s>; Only last one will be used",
            kCheck, keyword, qname);
    // The ends of the text count as blanks. A closing bracket may touch the next keyword, so
    // PREEMPTIVE[a]PREEMPTABLE[b] is valid, while XPREEMPTIVE is not.
    const char before = at == 0 ? ' ' : value[at - 1];
    const char after = at + len < value.size() ? value[at + len] : ' ';
    if (!(isBlank(before) || before == ']') || !(isBlank(after) || after == '[')) {
        tq_syslog(LOG_ERR, "%s: Invalid keyword <%s> specified in <%s> for PREEMPTION in queue <%s>", kCheck,
                  keyword, value.c_str(), qname);
        tvqerrno = TVQE_CONF_WARNING;
        // Returning true skips just this keyword: nothing was added to out and no attribute bit
        // set, and the other keyword is still resolved.
        return true;
    }
    out += keyword;
    size_t p = at + len;
    while (p < value.size() && isBlank(value[p]))
        p++;
    // The list is optional. A bare keyword is kept without brackets and still sets its attribute
    // bit.
    if (p < value.size() && value[p] == '[') {
        const size_t close = value.find(']', p + 1);
        if (close == std::string::npos) {
            tq_syslog(
                LOG_ERR,
                "%s: Missing <]> in <PREEMPTION> specification for queue <%s>; The line will be ignored",
                kCopy, qname);
            tvqerrno = TVQE_CONF_WARNING;
            return false;
        }
        int accepted = 0;
        for (const std::string &word : tvqconf::blankWords(value.substr(p + 1, close - p - 1))) {
            // The format must take exactly three strings, in this order: function name, word,
            // queue name.
            auto refuse = [&](const char *fmt) {
                tq_syslog(LOG_ERR, fmt, kCopy, word.c_str(), qname);
                tvqerrno = TVQE_CONF_WARNING;
            };
            std::string name = word;
            const size_t plus = word.find('+');
            /* Only a preempting queue gives its targets a level. */
            if (preemptive && plus != std::string::npos) {
                if (!allDigits(word.substr(plus + 1))) {
                    refuse("%s: Bad format queue name  <%s> in PREEMPTION for queue <%s>; ignored");
                    continue;
                }
                name = word.substr(0, plus);
            }
            // For a PREEMPTIVE word low+2 the lookup uses low. In a PREEMPTABLE list the plus sign
            // is not split off, so the whole word must be a queue name.
            const queueInfoEnt *other = tvq_getQueueData(name.c_str());
            if (!other) {
                refuse("%s: Bad queue name <%s> in PREEMPTION for queue <%s>; ignored");
                continue;
            }
            /* A queue preempts only lower queues and is preempted only by
             * higher ones, so a queue listing itself is always refused. */
            if (preemptive ? other->priority >= qp->priority : other->priority <= qp->priority) {
                tq_syslog(LOG_ERR,
                          "%s: The priority of queue <%s> is <%d>, which is equal to or %s than <%d> -- the "
                          "priority of the %s queue <%s>; The queue name will be ignored.",
                          kCopy, other->queueName, other->priority, preemptive ? "greater" : "less",
                          qp->priority, preemptive ? "preemptive" : "preemptable", qname);
                tvqerrno = TVQE_CONF_WARNING;
                continue;
            }
            // The opening bracket is written with the first accepted queue, so a list without any
            // leaves no half-written bracket pair. The original word goes out, not name, which
            // keeps the level.
            out += accepted++ ? " " : "[";
            out += word;
        }
        // An empty list, or one whose queues were all refused, must not shrink to a bare keyword,
        // because that would read as a keyword given without restriction to named queues.
        if (accepted == 0) return false;
        out += "] ";
    }
    qp->qAttrib |= preemptive ? QUEUE_ATTR_PREEMPTIVE : QUEUE_ATTR_PREEMPTABLE;
    out += " ";
    return true;
}

void resolve(queueInfoEnt *qp) {
    const std::string value = qp->preemption;
    if (value.find(kPreemptive) == std::string::npos && value.find(kPreemptable) == std::string::npos) {
        tq_syslog(LOG_ERR, "%s: No Valid options specified in <%s> for PREEMPTION in queue <%s>; ignored",
                  kCheck, value.c_str(), qp->queueName);
        free(qp->preemption);
        qp->preemption = nullptr;
        return;
    }
    std::string out;
    // The order here fixes the order of the result: "PREEMPTABLE[high] PREEMPTIVE[low+2 nosuch]"
    // becomes PREEMPTIVE[low+2] followed by PREEMPTABLE[high] when nosuch does not exist and the
    // priorities fit.
    for (const char *keyword : {kPreemptive, kPreemptable}) {
        if (resolveKeyword(qp, value, keyword, out)) continue;
        /* The whole setting is lost, so the caller must learn that
         * something was ignored. */
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", kCheck, kCopy, value.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        free(qp->preemption);
        qp->preemption = nullptr;
        return;
    }
    // An empty result means that no keyword passed the boundary check; the field then becomes
    // null, just as if PREEMPTION had not been given.
    char *rebuilt = out.empty() ? nullptr : strdup(out.c_str());
    if (!out.empty() && !rebuilt) {
        /* Without room for the new text the queue keeps the one written. */
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kCheck, "malloc", (int)value.size());
        return;
    }
    // The old text is released only after the copy has succeeded, since the failure path above
    // still relies on it.
    free(qp->preemption);
    qp->preemption = rebuilt;
}

} // namespace

const struct queueKeySteps queueStepsPreempt = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};

void checkPreemptQueues(struct queueInfoEnt *qp) {
    if (!qp || !qp->preemption) return;
    // The strings and word lists used by resolve can throw when storage runs out, so the call goes
    // through noThrow instead of running bare.
    tvqconf::noThrow<int>(0, [&]() {
        resolve(qp);
        return 0;
    });
}
