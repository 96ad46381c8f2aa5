/* The peripheral keywords of a Queue section (see tvq.qkperiph.h). */
#include "batch/tvq.conf/tvq.qkperiph.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.conf.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qkswitch.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.vakreq.h"

// Reads the partition, requirement, run-limit, virtual-machine, resource-connector, planning and
// container keywords of a Queue section into the queue entry s->qp. A handler fetches its text
// through marked, qkText or qkValue, checks it, and stores a field, an attribute bit or a (key,
// value) pair. Bad input is logged and ignored or replaced by a fallback, and the handler still
// returns QSTEP_KEEP; QSTEP_FAIL is kept for text that cannot be stored or a parser reporting
// TVQE_NO_MEM. Handlers share state through s->qp, so rank matters: the partition type precedes
// the steps that ask for it, and the defragmentation time-out precedes its companions.
int enableGPUCompactUsage = 0;
// While this is 0, a checking read refuses a GPU_REQ that parses well but uses the extended
// syntax.
int enableNewGPUSynatxEnh = 0;

namespace {

const int INF = 2147483647;
const char kQueues[] = "do_Queues";

/* The value of a keyword that is read only when its row is marked and the
 * value is not empty; NULL otherwise. */
const char *marked(const queueSection *s, int kw) {
    return qkRow(s, kw)->position >= 0 ? qkText(s, kw) : nullptr;
}

/* A whole integer from lo to hi, else false. */
bool intIn(const char *v, int lo, int hi, int *out) {
    // my_atoi takes bounds that lie outside the range, so 0 to 180 is asked for as -1 and 181.
    // When hi is INF, adding 1 would overflow, so INF itself is passed and is then not accepted.
    // *out is written only on success, which lets callers preset a fallback.
    int n = my_atoi(v, hi == INF ? INF : hi + 1, lo - 1);
    if (n == TQ_ATOI_FAIL) return false;
    *out = n;
    return true;
}

// Together with noWord this leaves a third case, a word that is neither, which lendBorrow needs in
// order to tell a plain "no" from a bad value.
bool yesWord(const char *v) {
    return !strcasecmp(v, "y") || !strcasecmp(v, "yes");
}
bool noWord(const char *v) {
    return !strcasecmp(v, "n") || !strcasecmp(v, "no");
}

// This bit and the one isBatch tests are set by stepPartitionType, so both questions make sense
// only in steps ranked after it.
bool isOnline(const queueSection *s) {
    return (s->qp->qAttrib & QUEUE_ATTR_ONLINE_PARTITION) != 0;
}
bool isBatch(const queueSection *s) {
    return (s->qp->qAttrib & QUEUE_ATTR_BATCH_PARTITION) != 0;
}

void pairFailed(const char *value) {
    // %m prints the text for errno, so this has to be called before anything else can change
    // errno. The size shown includes the terminating null.
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kQueues, "malloc", (int)strlen(value) + 1);
}

/* The pair (key, value); a failure to store it ends the file. */
int addPair(queueSection *s, const char *key, const char *value) {
    if (qkAddPair(s, key, value)) return QSTEP_KEEP;
    pairFailed(value);
    tvqerrno = TVQE_NO_MEM;
    return QSTEP_FAIL;
}

/* ---- Service partitions ---- */

int stepReallocationWait(queueSection *s) {
    const char *v = marked(s, QK_HOST_REALLOCATION_WAIT_TIME);
    if (!v) return QSTEP_KEEP;
    // 0 is accepted. Since intIn leaves the field alone on refusal, the fallback of 60 has to be
    // stored explicitly.
    if (!intIn(v, 0, INF - 1, &s->qp->hostReallocationWaitTime)) {
        s->qp->hostReallocationWaitTime = 60;
        qkWarn(s,
               "For service partition<%s>, HOST_REALLOCATION_WAIT_TIME value <%s> is invalid. Valid values "
               "are 0 or a positive integer. The wait time will be 60 seconds.",
               s->qp->queueName, v);
    }
    return QSTEP_KEEP;
}

/* LEND_HOSTS and BORROW_HOSTS: a yes/no switch of one lendBorrowFlags bit;
 * anything else turns it off. */
int lendBorrow(queueSection *s, int kw, int bit, const char *what) {
    // A missing keyword leaves the bit as it was. Both keywords share lendBorrowFlags, so only the
    // given bit is set or cleared and the other switch survives.
    const char *v = qkValue(s, kw);
    if (!v) return QSTEP_KEEP;
    if (yesWord(v)) {
        s->qp->lendBorrowFlags |= bit;
        return QSTEP_KEEP;
    }
    s->qp->lendBorrowFlags &= ~bit;
    if (!noWord(v))
        qkWarn(
            s,
            " For service partition<%s>, %s<%s> is invalid. Valid values are y|yes|n|no; %s will be disabled",
            s->qp->queueName, queueKeywordNames[kw], v, what);
    return QSTEP_KEEP;
}
int stepLendHosts(queueSection *s) {
    return lendBorrow(s, QK_LEND_HOSTS, QUEUE_LEND_HOSTS, "Lending");
}
int stepBorrowHosts(queueSection *s) {
    return lendBorrow(s, QK_BORROW_HOSTS, QUEUE_BORROW_HOSTS, "Borrowing");
}

int stepMaxCpuLend(queueSection *s) {
    const char *v = marked(s, QK_MAX_CPU_LEND);
    if (!v) return QSTEP_KEEP;
    if (!intIn(v, 0, INF - 1, &s->qp->maxCpuLend)) {
        // INF lies outside the accepted range of 0 to INF - 1, so it can stand for "no lending
        // limit" without clashing with a configured number.
        s->qp->maxCpuLend = INF;
        qkWarn(
            s,
            "For service partition<%s>, MAX_CPU_LEND value <%s> is invalid. Valid values are 0 or a positive "
            "integer. There will be no lending limit.",
            s->qp->queueName, v);
    }
    return QSTEP_KEEP;
}

int stepPartitionType(queueSection *s) {
    // There is no early return for a missing value: a queue without PARTITION_TYPE must still get
    // the BATCH bit, because later steps branch on it. An unknown word also ends as BATCH, with a
    // message.
    const char *v = qkText(s, QK_PARTITION_TYPE);
    if (v && !strcasecmp(v, "ONLINE")) {
        s->qp->qAttrib |= QUEUE_ATTR_ONLINE_PARTITION;
        return QSTEP_KEEP;
    }
    s->qp->qAttrib |= QUEUE_ATTR_BATCH_PARTITION;
    if (v && strcasecmp(v, "BATCH") != 0)
        qkLog(
            s, LOG_ERR,
            "<%s> is not a recognized partition type. ignored. The partition will be BATCH type by default.",
            v);
    return QSTEP_KEEP;
}

/* A time in seconds, or in milliseconds when the value holds "ms" (the
 * number ends at the last non-blank character before it), as milliseconds
 * from lo to 2147483646.  Seconds that no longer fit once multiplied count
 * as a bad value rather than wrapping round. */
bool millis(const char *v, int lo, int *out) {
    // "250 ms" is cut to "250 ", stripped to "250" and stored as 250, while a bare "5" is stored
    // as 5000. Only the first "ms" is looked for, and text after it is not examined.
    const char *ms = strstr(v, "ms");
    int n = 0;
    if (ms) {
        std::string number(v, (size_t)(ms - v));
        while (!number.empty() && isspace((unsigned char)number.back()))
            number.pop_back();
        if (!intIn(number.c_str(), lo, INF - 1, &n)) return false;
        *out = n;
        return true;
    }
    // The range test runs first so that n is set before it is multiplied, and the product is
    // formed in long long so it cannot overflow. 2147483 seconds still fits as 2147483000; 2147484
    // is refused.
    if (!intIn(v, lo, INF - 1, &n) || (long long)n * 1000 > INF - 1) return false;
    *out = n * 1000;
    return true;
}

int stepSchedulingInterval(queueSection *s) {
    const char *v = marked(s, QK_JOB_SCHEDULING_INTERVAL);
    if (!v) return QSTEP_KEEP;
    // Only online partitions may set their own interval. For others the value is reported and the
    // field stays as it was.
    if (!isOnline(s)) {
        qkWarn(s,
               "For Non Express service partition<%s>, partition level JOB_SCHEDULING_INTERVAL is not "
               "supported; ignored.",
               s->qp->queueName);
        return QSTEP_KEEP;
    }
    // The lower bound of 1 refuses 0. On refusal the field becomes INF, which no accepted value
    // can equal, and the partition falls back to the cluster level as the message says.
    if (!millis(v, 1, &s->qp->jobSchedulingInterval)) {
        s->qp->jobSchedulingInterval = INF;
        qkWarn(s,
               "For service partition<%s>, JOB_SCHEDULING_INTERVAL value <%s> is not positive; ignored. The "
               "partition will use the cluster level JOB_SCHEDULING_INTERVAL configured in tvq.params, or 5 "
               "seconds by default.",
               s->qp->queueName, v);
    }
    return QSTEP_KEEP;
}

int stepTaskStopGrace(queueSection *s) {
    queueInfoEnt *q = s->qp;
    // A batch partition starts from INF even when the keyword is missing; an accepted value then
    // overwrites it. For other partitions a missing keyword changes nothing.
    if (isBatch(s)) q->hrmTaskStopGracePeriod = INF;
    const char *v = marked(s, QK_HRM_TASK_STOP_GRACE_PERIOD);
    // millis stores the number itself, so this line returns both when there is nothing to read and
    // when the value was good. What follows handles refusals only.
    if (!v || millis(v, 0, &q->hrmTaskStopGracePeriod)) return QSTEP_KEEP;
    if (isBatch(s)) {
        q->hrmTaskStopGracePeriod = INF;
        qkWarn(s,
               "For batch partition<%s>, HRM_TASK_STOP_GRACE_PERIOD value <%s> is invalid. Valid values are "
               "0 or a positive integer. The grace period of stopping cantrel batch job will be INFINIT by "
               "default.",
               q->queueName, v);
    } else {
        q->hrmTaskStopGracePeriod = 250;
        qkWarn(s,
               "For service partition<%s>, HRM_TASK_STOP_GRACE_PERIOD value <%s> is invalid. Valid values "
               "are 0 or a positive integer. The grace period of stopping cantrel task granularity will be "
               "250 ms by default.",
               q->queueName, v);
    }
    return QSTEP_KEEP;
}

int stepTrov(queueSection *s) {
    queueInfoEnt *q = s->qp;
    const struct {
        int kw;
        int *field;
        const char *which;
    } rows[] = {{QK_MIN_TROV, &q->minTrov, "minimum"}, {QK_MAX_TROV, &q->maxTrov, "maximum"}};
    // Each value is first judged alone, and a refused one becomes 0. The rules about the pair come
    // afterwards and work on these results.
    for (const auto &r : rows) {
        const char *v = marked(s, r.kw);
        if (!v || intIn(v, 0, INF - 1, r.field)) continue;
        *r.field = 0;
        qkWarn(s,
               "For service partition<%s>, %s value <%s> is invalid. Valid values are 0 or a positive "
               "integer. The number of %s TROV will be 0 ms by default.",
               q->queueName, queueKeywordNames[r.kw], v, r.which);
    }
    // Presence is judged by the text, not by whether it parsed. MIN_TROV "x" with MAX_TROV 10
    // counts as both given; the minimum is then 0, and the last pair rule resets both.
    const bool hasMin = qkText(s, QK_MIN_TROV) != nullptr, hasMax = qkText(s, QK_MAX_TROV) != nullptr;
    if (hasMin != hasMax) {
        q->minTrov = q->maxTrov = 0;
        qkWarn(s,
               "For service partition<%s>, one of the MIN_TROV value and MAX_TROV value is not set. Reset "
               "both of them to 0.",
               q->queueName);
    }
    // The warning comes before the reset because it prints the offending numbers. A minimum of 5
    // with a maximum of 3 ends as 0 and 0.
    if (q->maxTrov < q->minTrov) {
        qkWarn(s,
               "For service partition<%s>, MAX_TROV value <%d> should not less than MIN_TROV value <%d>. "
               "Reset both of them to 0.",
               q->queueName, q->maxTrov, q->minTrov);
        q->minTrov = q->maxTrov = 0;
    }
    // A minimum of 0 with a maximum of 10 is refused, while 0 and 0 passes.
    if (q->maxTrov > 0 && q->minTrov == 0) {
        qkWarn(s,
               "For service partition<%s>, MIN_TROV value <%d> should not be 0 if the MAX_TROV value <%d> is "
               "great then 0. Reset both of them to 0.",
               q->queueName, q->minTrov, q->maxTrov);
        q->minTrov = q->maxTrov = 0;
    }
    // Overrides whatever was configured, so an online partition ends with 1 and 1. It stands last
    // so that the resets above cannot undo it.
    if (isOnline(s)) q->minTrov = q->maxTrov = 1;
    return QSTEP_KEEP;
}

int stepInstancePreemption(queueSection *s) {
    const char *v = qkText(s, QK_SERVICE_INSTANCE_PREEMPTION);
    char **field = &s->qp->serviceInstancePreemption;
    // The default is stored for a missing value whatever the partition type. A batch partition
    // that does name a value gets a warning instead, and its field is not written here.
    if (!v) return qkCopy(s, field, "RANDOM") ? QSTEP_KEEP : QSTEP_FAIL;
    if (isBatch(s)) {
        qkWarn(s, "For service partition <%s>, SERVICE_INSTANCE_PREEMPTION parameter not supported.",
               s->qp->queueName);
        return QSTEP_KEEP;
    }
    // The comparison is case-sensitive, unlike the one for PARTITION_TYPE: "recent" is reported
    // and replaced by RANDOM.
    if (strcmp(v, "RANDOM") != 0 && strcmp(v, "RECENT") != 0) {
        qkWarn(s,
               "For service partition<%s>, SERVICE_INSTANCE_PREEMPTION value <%s> should %s, or %s, set to "
               "default value <%s>.",
               s->qp->queueName, v, "RANDOM", "RECENT", "RANDOM");
        v = "RANDOM";
    }
    return qkCopy(s, field, v) ? QSTEP_KEEP : QSTEP_FAIL;
}

/* ---- Requirement strings ---- */

/* A requirement text copied into *field; a failed copy ends the file. */
int keepText(queueSection *s, char **field, const char *text, const char *what) {
    // The old text is freed only after the copy has succeeded, so on failure *field still points
    // to valid memory. *field must be NULL or come from malloc.
    char *copy = strdup(text);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", s->fname, what);
        tvqerrno = TVQE_NO_MEM;
        return QSTEP_FAIL;
    }
    free(*field);
    *field = copy;
    return QSTEP_KEEP;
}

/* NETWORK_REQ and VAK_REQ: a checking read keeps the text only when its
 * parser (0 or a batch error number) takes it; "what" names it in the
 * refusal, whose form lacks the blank of the usual prefix. */
template <typename Parse>
int parsedRequirement(queueSection *s, int kw, const char *what, char **field, const char *copyName,
                      Parse parse) {
    const char *v = marked(s, kw);
    if (!v) return QSTEP_KEEP;
    // Without options set, the text is stored unparsed. In a checking read the parser's outcome
    // decides, and a refused text leaves *field with what it held before.
    if (s->options) {
        int rc = parse(v);
        if (rc == TVQE_NO_MEM) return QSTEP_FAIL;
        if (rc != 0) {
            tq_syslog(LOG_ERR,
                      "%s: File %s in sectionQueue ending at line %d: Invalid %s string <%s>; ignored",
                      kQueues, s->fname, *s->lineNum, what, v);
            tvqerrno = TVQE_CONF_WARNING;
            return QSTEP_KEEP;
        }
    }
    return keepText(s, field, v, copyName);
}

int stepNetworkReq(queueSection *s) {
    return parsedRequirement(s, QK_NETWORK_REQ, "NETWORK_REQ", &s->qp->networkReq, "putstr_/networkReq",
                             [](const char *v) {
                                 // The parse serves only to validate: the parsed form goes into a
                                 // scratch object that is released whatever the result, and the
                                 // queue keeps the text itself.
                                 networkReq scratch{};
                                 int rc = getNetworkReqFromString(v, &scratch);
                                 freeNetworkReq(&scratch);
                                 return rc;
                             });
}

int stepGpuReq(queueSection *s) {
    const char *present = qkValue(s, QK_GPU_REQ);
    if (!present) return QSTEP_KEEP;
    // Tested before the row's mark, so the warning appears for any GPU_REQ value while the feature
    // is off, and gpuReq is not written.
    if (!enableGPUCompactUsage) {
        qkWarn(s,
               "Should not define GPU_REQ if TVQ_GPU_NEW_SYNTAX not defined or defined to N/n, GPU_REQ "
               "string <%s>; ignored",
               present);
        return QSTEP_KEEP;
    }
    const char *v = marked(s, QK_GPU_REQ);
    if (!v) return QSTEP_KEEP;
    if (s->options) {
        GpuReq scratch;
        initGpuReq(&scratch);
        int rc = getGpuReqFromString(v, &scratch);
        if (rc == TVQE_NO_MEM) return QSTEP_FAIL;
        // The syntax test stands behind rc != 0, so it looks at scratch only after a successful
        // parse.
        if (rc != 0 || (!enableNewGPUSynatxEnh && gpuReqUsesExtendedSyntax(&scratch))) {
            qkWarn(s, "Invalid GPU_REQ string <%s>; ignored", v);
            return QSTEP_KEEP;
        }
    }
    return keepText(s, &s->qp->gpuReq, v, "putstr_/gpuReq");
}

int stepVakReq(queueSection *s) {
    return parsedRequirement(s, QK_VAK_REQ, "VAK", &s->qp->vakReq, "putstr_/vakReq", [](const char *v) {
        // Zero-initialised because both members are freed below even when the parser fails before
        // filling them; free accepts a null pointer.
        VakReq scratch{};
        int rc = getVakReqFromString(v, &scratch);
        free(scratch.reqText);
        free(scratch.allocFlags);
        return rc;
    });
}

int stepCpuFrequency(queueSection *s) {
    const char *v = marked(s, QK_CPU_FREQUENCY);
    if (!v) return QSTEP_KEEP;
    // Cleared before the feature test, so a frequency held from earlier does not survive a keyword
    // that turns out to be unusable.
    s->qp->cpuFrequency = 0;
    if (!getFrequencyFlag4Lib()) {
        tq_syslog(
            LOG_WARNING,
            "%s: CPU frequency management is disabled. CPU_FREQUENCY<%s> for the queue <%s> is not valid. "
            "Ignoring",
            kQueues, v, s->qp->queueName);
        return QSTEP_KEEP;
    }
    if (cpuFrequencyCheck(v, &s->qp->cpuFrequency) < 0) {
        // Resets whatever the failed check may have written through the pointer.
        s->qp->cpuFrequency = 0;
        qkWarn(s,
               "CPU_FREQUENCY<%s> is not valid. CPU frequency must be between 1KHz and 1000GHz and include a "
               "supported unit (KHz, MHz, or GHz - unit is GHz if not specified). Parameter ignored",
               v);
    }
    return QSTEP_KEEP;
}

/* ---- EXTENDABLE_RUNLIMIT ---- */

struct RunlimitSection {
    // The name is the text before '[' and the value the text between the brackets. Both are
    // gathered raw, one character at a time, and trimmed once the whole text has been split.
    std::string name, value;
};

/* Splits "NAME[value] NAME[value] ..." into its sections; false with the
 * reason when the text is not of that form. */
bool splitSections(const std::string &text, std::vector<RunlimitSection> *out, const char **reason) {
    // The closing brackets are counted up front so that the loop can recognise the last one. In
    // "BASE[60] INCREMENT[30]" the count is 2; the first ']' stores ("BASE", "60") and the second
    // (" INCREMENT", "30"), whose leading blank is trimmed later.
    size_t closers = 0;
    for (char c : text)
        closers += c == ']';
    if (closers == 0) {
        *reason = "no section found";
        return false;
    }
    int depth = 0;
    size_t closed = 0;
    RunlimitSection cur;
    for (char c : text) {
        // Nesting is noticed on the character after the inner '[': "BASE[6[0]" is refused at the
        // '0'.
        if (depth > 1) {
            *reason = "mismatching brackets";
            return false;
        }
        // Past the final ']' only white space may follow, so "BASE[60] x" is refused. This also
        // catches a later '[' that is never closed.
        if (closed == closers) {
            if (!isspace((unsigned char)c)) {
                *reason = "characters appear after the final ']'";
                return false;
            }
            continue;
        }
        if (c == '[') {
            depth++;
        } else if (c == ']') {
            /* A closing bracket with none open can never balance again. */
            if (--depth < 0) {
                *reason = "mismatching brackets";
                return false;
            }
            closed++;
            out->push_back(cur);
            cur = RunlimitSection{};
        } else if (depth == 0) {
            cur.name += c;
        } else {
            cur.value += c;
        }
    }
    if (depth != 0) {
        *reason = "mismatching brackets";
        return false;
    }
    for (RunlimitSection &sec : *out) {
        sec.name = tvqconf::trimmed(sec.name);
        sec.value = tvqconf::trimmed(sec.value);
        // "[60]" is refused here, whereas an empty value passes and is left to the caller to
        // judge. On failure *out may already hold sections, so it must not be used.
        if (sec.name.empty()) {
            *reason = "expression contains a section without a key";
            return false;
        }
    }
    return true;
}

int stepExtendableRunlimit(queueSection *s) {
    const char *v = qkValue(s, QK_EXTENDABLE_RUNLIMIT);
    if (!v) return QSTEP_KEEP;
    // A refusal drops the whole keyword and keeps the queue: the pair is stored only at the very
    // end, so no partly read setting remains.
    auto refuse = [&](const std::string &why) {
        qkLog(s, LOG_WARNING, "%s Ignoring EXTENDABLE_RUNLIMIT for this queue.", why.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        return QSTEP_KEEP;
    };
    std::vector<RunlimitSection> sections;
    const char *reason = nullptr;
    if (!splitSections(v, &sections, &reason))
        return refuse(tvqFormat("Failed to parse EXTENDABLE_RUNLIMIT paramter: %s.", reason));
    // -1 marks BASE and INCREMENT as not seen, which works because their valid values start at 1.
    // GRACE and REQUEUE are optional and default to 0. If a section is repeated, the last one
    // wins.
    int base = -1, increment = -1, grace = 0, requeue = 0;
    for (const RunlimitSection &sec : sections) {
        const char *name = sec.name.c_str(), *val = sec.value.c_str();
        if (!strcasecmp(name, "BASE")) {
            if (!intIn(val, 1, 525600, &base))
                return refuse(tvqFormat("BASE value <%s> must be an integer in the range %d to %d minutes.",
                                        val, 1, 525600));
        } else if (!strcasecmp(name, "INCREMENT")) {
            if (!intIn(val, 1, 525600, &increment))
                return refuse(
                    tvqFormat("INCREMENT value <%s> must be an integer in the range %d to %d minutes.", val,
                              1, 525600));
        } else if (!strcasecmp(name, "GRACE")) {
            if (!intIn(val, 0, 180, &grace))
                return refuse(
                    tvqFormat("GRACE value <%s> must be an integer in the range 0 to %d minutes.", val, 180));
        } else if (!strcasecmp(name, "REQUEUE")) {
            if (!strcasecmp(val, "Y"))
                requeue = 1;
            else if (!strcasecmp(val, "N"))
                requeue = 0;
            else
                return refuse(tvqFormat("REQUEUE value <%s> must be \"Y\" or \"N\".", val));
        } else {
            return refuse(tvqFormat("Unrecognized keyword <%s>.", name));
        }
    }
    if (base < 0)
        return refuse("The EXTENDABLE_RUNLIMIT parameter requires the BASE section to be specified.");
    if (increment < 0)
        return refuse("The EXTENDABLE_RUNLIMIT parameter requires the INCREMENT section to be specified.");
    char text[1024];
    // Stores a normal form instead of the user's text: "base[60] Increment[30] requeue[y]" becomes
    // "BASE[60] INCREMENT[30] GRACE[0] REQUEUE[1]".
    snprintf(text, sizeof text, "BASE[%d] INCREMENT[%d] GRACE[%d] REQUEUE[%d]", base, increment, grace,
             requeue);
    return addPair(s, "EXTENDABLE_RUNLIMIT", text);
}

/* ---- Virtual-machine keywords ---- */

int stepIgnoreMachineTtl(queueSection *s) {
    const char *v = qkValue(s, QK_ZQ_IGNORE_MACHINE_TTL);
    if (!v) return QSTEP_KEEP;
    // Only "Y", in either case, changes the bit. "N" and a bad value both leave it as it was, the
    // latter with a warning.
    if (!strcasecmp(v, "Y"))
        s->qp->qAttribExt |= QUEUE_ATTR2_IGNORE_MACHINE_TTL;
    else if (strcasecmp(v, "N") != 0)
        qkWarn(s, "ZQ_IGNORE_MACHINE_TTL value must be Y|N; setting to the default value");
    return QSTEP_KEEP;
}

bool defragNumber(queueSection *s, int kw, int *out) {
    const char *v = marked(s, kw);
    // False has two meanings that callers can tell apart through *out: a missing value leaves it
    // untouched, a refused one sets it to -1.
    if (!v) return false;
    if (intIn(v, 1, INF - 1, out)) return true;
    *out = -1;
    qkWarn(s, "%s must be an integer greater than 0 and less than %d; ignored", queueKeywordNames[kw], INF);
    return false;
}

/* A defragmentation setting means nothing without the time-out. */
bool needsTimeout(queueSection *s, int kw) {
    // A time-out of -1 means not set, so this answer is right only once stepDefragTimeout has run.
    if (s->qp->zqHostDefragTimeout >= 0) return true;
    qkWarn(s, "%s cannot be specified for a queue without %s; ignored", queueKeywordNames[kw],
           "ZQ_HOST_DEFRAG_TIMEOUT");
    return false;
}

int stepDefragTimeout(queueSection *s) {
    queueInfoEnt *q = s->qp;
    if (!defragNumber(s, QK_ZQ_HOST_DEFRAG_TIMEOUT, &q->zqHostDefragTimeout)) return QSTEP_KEEP;
    // The function pointer may be null, which counts as not enabled. The number is already stored
    // at this point, so that path must put -1 back; needsTimeout then refuses the dependent
    // settings too.
    if (pt2isQgConfEnabledFunc && pt2isQgConfEnabledFunc()) {
        q->qAttribExt |= QUEUE_ATTR2_HOST_DEFRAG;
        return QSTEP_KEEP;
    }
    q->zqHostDefragTimeout = -1;
    tq_syslog(LOG_WARNING,
              "%s: File %s at line %d: %s cannot be specified when Morphpool is not enabled. Ignoring line.",
              kQueues, s->fname, *s->lineNum, "ZQ_HOST_DEFRAG_TIMEOUT");
    tvqerrno = TVQE_CONF_WARNING;
    return QSTEP_KEEP;
}

int stepDefragMinPending(queueSection *s) {
    int *field = &s->qp->zqHostDefragMinPendingTime;
    // The number is stored first and withdrawn if the time-out is missing. needsTimeout is asked
    // only after a good number, so one bad value does not bring two warnings.
    if (defragNumber(s, QK_ZQ_HOST_DEFRAG_MIN_PENDING_TIME, field) &&
        !needsTimeout(s, QK_ZQ_HOST_DEFRAG_MIN_PENDING_TIME))
        *field = -1;
    return QSTEP_KEEP;
}

int stepDefragMinMemsize(queueSection *s) {
    // Starting at 0 separates the outcomes: still 0 means no value and the field stays, -1 means
    // refused, and a positive number goes on to the time-out test.
    int n = 0;
    if (defragNumber(s, QK_ZQ_HOST_DEFRAG_MIN_MEMSIZE, &n))
        s->qp->zqHostDefragMinMemsize = needsTimeout(s, QK_ZQ_HOST_DEFRAG_MIN_MEMSIZE) ? n : -1;
    else if (n == -1)
        s->qp->zqHostDefragMinMemsize = -1;
    return QSTEP_KEEP;
}

int stepDefragOrderBy(queueSection *s) {
    const int kw = QK_ZQ_HOST_DEFRAG_ORDER_BY;
    const char *v = marked(s, kw);
    if (!v) return QSTEP_KEEP;
    std::vector<std::string> words = tvqconf::blankWords(v);
    int order = -1;
    // Exactly one lower-case word is accepted, so "vmsize freemem" and "VMSIZE" both leave order
    // at -1 and are refused.
    if (words.size() == 1 && words[0] == "freemem") order = ZQ_ORDER_BY_FREEMEM;
    if (words.size() == 1 && words[0] == "vmsize") order = ZQ_ORDER_BY_VMSIZE;
    if (order < 0) {
        s->qp->zqHostDefragOrderBy = -1;
        qkWarn(s, "%s value <%s> is not valid. Valid values are vmsize | freemem; ignored",
               queueKeywordNames[kw], v);
        return QSTEP_KEEP;
    }
    s->qp->zqHostDefragOrderBy = needsTimeout(s, kw) ? order : -1;
    return QSTEP_KEEP;
}

/* ---- Data transfer, resource connector, planning, containers ---- */

int stepDataTransfer(queueSection *s) {
    addBinaryAttributes2(s->fname, s->lineNum, s->qp, qkRow(s, QK_DATA_TRANSFER), QUEUE_ATTR2_DATA_TRANSFER,
                         "DATA_TRANSFER");
    return QSTEP_KEEP;
}

/* A keyword whose non-empty value is kept as the pair (key, value). */
int pairOf(queueSection *s, int kw, const char *key) {
    // The key need not equal the keyword: CONTAINER is stored under "CONTAINER_STR". Whoever looks
    // the pair up must use the stored key.
    const char *v = qkText(s, kw);
    return v ? addPair(s, key, v) : QSTEP_KEEP;
}

int stepRcHosts(queueSection *s) {
    const char *v = qkText(s, QK_RC_HOSTS);
    // "none" means no pair at all. The match is case-sensitive, so "None" would be stored as an
    // ordinary value.
    if (!v || !strcmp(v, "none")) return QSTEP_KEEP;
    return addPair(s, "RC_HOSTS", v);
}

int stepRcAccount(queueSection *s) {
    return pairOf(s, QK_RC_ACCOUNT, "RC_ACCOUNT");
}

int stepRcDemandPolicy(queueSection *s) {
    const char *v = qkText(s, QK_RC_DEMAND_POLICY);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    // Acts only when this section names the keyword and the field holds text, so it relies on
    // FAIRSHARE_QUEUES having been read earlier. The pointer is cleared after the free so that
    // later code does not use or free it again. QUEUE_GROUP is treated the same way below.
    if (qkText(s, QK_FAIRSHARE_QUEUES) && q->fairshareQueues) {
        qkWarn(s, "Cannot specify the FAIRSHARE_QUEUES parameter if RC_DEMAND_POLICY is defined. Ignoring "
                  "FAIRSHARE_QUEUES.");
        free(q->fairshareQueues);
        q->fairshareQueues = nullptr;
    }
    if (qkText(s, QK_QUEUE_GROUP) && q->queueGrp) {
        qkWarn(
            s,
            "Cannot specify the QUEUE_GROUP parameter if RC_DEMAND_POLICY is defined. Ignoring QUEUE_GROUP.");
        free(q->queueGrp);
        q->queueGrp = nullptr;
    }
    int r = addPair(s, "RC_DEMAND_POLICY", v);
    // The attribute is set only after the pair is stored, so this step cannot announce a policy
    // whose text is missing.
    if (r == QSTEP_KEEP) q->qAttribExt |= QUEUE_ATTR2_RC_DEMAND_POLICY;
    return r;
}

int stepPlan(queueSection *s) {
    const char *v = qkValue(s, QK_PLAN);
    if (!v) return QSTEP_KEEP;
    queueInfoEnt *q = s->qp;
    // Whatever validatePlanSettings leaves alone is stored with these starting values, so the
    // three pairs are written even for settings the user did not give.
    int delay = -1, maxJobs = -1, rsched = INF;
    int rc = validatePlanSettings(v, &delay, &maxJobs, &rsched);
    if (rc == 1) {
        // Each branch sets one of the two bits and clears the other, so they are not both on after
        // this step. A missing PLAN returns earlier and leaves both as they were.
        q->qAttribExt = (q->qAttribExt | QUEUE_ATTR2_PLAN_ON) & ~QUEUE_ATTR2_PLAN_OFF;
        const struct {
            const char *key;
            int value;
        } pairs[] = {{"delay", delay}, {"MAX_PLAN_JOBS", maxJobs}, {"PLAN_RSCHED_TIME", rsched}};
        for (const auto &p : pairs) {
            char text[16];
            snprintf(text, sizeof text, "%d", p.value);
            /* A planning pair that cannot be stored is logged; the queue
             * is still read. */
            if (!qkAddPair(s, p.key, text)) pairFailed(text);
        }
        return QSTEP_KEEP;
    }
    // Every result other than 1 turns planning off; only a negative one is also reported as a bad
    // value.
    q->qAttribExt = (q->qAttribExt | QUEUE_ATTR2_PLAN_OFF) & ~QUEUE_ATTR2_PLAN_ON;
    if (rc < 0) {
        qkLog(
            s, LOG_WARNING,
            "PLAN value <%s> is not valid. Valid values are y|yes|n|no, delay[n] (minutes), or max_jobs[m], "
            "or rsched_time[t] where n or t is a positive integer between 0 and %d, and m is a positive "
            "integer between 1 and %d. Ignoring.",
            v, 525600, INF);
        tvqerrno = TVQE_CONF_WARNING;
    }
    return QSTEP_KEEP;
}

int stepContainer(queueSection *s) {
    return pairOf(s, QK_CONTAINER, "CONTAINER_STR");
}
int stepExecDriver(queueSection *s) {
    return pairOf(s, QK_EXEC_DRIVER, "EXEC_DRIVER_STR");
}
int stepDockerImageAffinity(queueSection *s) {
    return pairOf(s, QK_DOCKER_IMAGE_AFFINITY, "DOCKER_IMAGE_AFFINITY");
}

/* Keywords of other groups are read in the gaps between these rows:
 * INTERRUPTIBLE_BACKFILL after PARTITION_TYPE, JOB_ORDER_BY_MEM before
 * ZQ_IGNORE_MACHINE_TTL, MAX_PROTOCOL_INSTANCES before NETWORK_REQ,
 * HOSTLIMIT_PER_JOB and JOB_SIZE_LIST after CPU_FREQUENCY, and the
 * relaxed dispatch order and the pending-time limits after DATA_TRANSFER.
 * Nothing here depends on them; the ranks keep the handling order. */
const queueKeyStep kSteps[] = {
    {1620, stepReallocationWait},
    {1622, stepLendHosts},
    {1624, stepBorrowHosts},
    {1626, stepMaxCpuLend},
    {1630, stepPartitionType},
    {1710, stepSchedulingInterval},
    {1715, stepTaskStopGrace},
    {1720, stepTrov},
    {1725, stepInstancePreemption},
    {2290, stepIgnoreMachineTtl},
    {2400, stepNetworkReq},
    {2410, stepGpuReq},
    {2420, stepExtendableRunlimit},
    {2430, stepVakReq},
    {2440, stepCpuFrequency},
    {2700, stepDefragTimeout},
    {2710, stepDefragMinPending},
    {2720, stepDefragMinMemsize},
    {2730, stepDefragOrderBy},
    {2740, stepDataTransfer},
    {2950, stepRcHosts},
    {2955, stepRcAccount},
    {2960, stepRcDemandPolicy},
    {2965, stepPlan},
    {2970, stepContainer},
    {2975, stepExecDriver},
    {2980, stepDockerImageAffinity},
};

} // namespace

// The count is taken from the array, so a new row needs no second edit. Its rank does need care: a
// step that asks isOnline or isBatch must come after 1630, and one that calls needsTimeout after
// 2700.
const struct queueKeySteps queueStepsPeriph = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};
