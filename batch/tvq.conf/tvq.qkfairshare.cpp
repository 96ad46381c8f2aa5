/* The queue keywords of fair share and of the queues a queue shares with:
 * the scheduling policies, the user share list, queue groups, the
 * dispatch order and the slot pools. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confshares.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qkpreempt.h"
#include "batch/tvq.liveconf/tvq.lcobj.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Turns the fair-share, queue-group, dispatch-order and slot-pool keywords of one Queue section
// into fields and attribute bits of the record at s->qp. The steps pass nothing to each other
// directly: an earlier rank leaves a bit or a string in the record and a later one tests it.
// POLICIES at rank 1000 may set the fair-share bit that the FAIRSHARE step at 1010 needs before it
// parses shares, and QUEUE_GROUP at 1570 decides what FAIRSHARE_QUEUES at 1580 does. A refused
// value gives a warning and keeps the queue, while exhausted memory in a step that reports it ends
// in QSTEP_FAIL.
const int INF = 2147483647;
const char kQueues[] = "do_Queues";
const char kPartitionRefusal[] =
    "Fairshare policy cannot be specified when a host partition is defined in the system; ignoring <%s>";

// The text goes through "%s", so a percent sign in it is never read as a format. True means the
// warning is already out and the caller has only to return.
bool nqsRefuses(queueSection *s, const char *text) {
    if (!qkIsNqs(s)) return false;
    qkWarn(s, "%s", text);
    return true;
}

int stepPolicies(queueSection *s) {
    const char *v = qkText(s, QK_POLICIES);
    if (!v || nqsRefuses(s, "POLICIES cannot be specified for an NQS queue; ignored")) return QSTEP_KEEP;
    static const struct {
        const char *word;
        int bit;
    } kWords[] = {{"PREEMPTIVE", QUEUE_ATTR_PREEMPTIVE},
                  {"PREEMPTABLE", QUEUE_ATTR_PREEMPTABLE},
                  {"EXCLUSIVE", QUEUE_ATTR_EXCLUSIVE}};
    // strtok_r writes terminators into the text it splits, so it works on a copy and the section's
    // keyword value stays whole.
    std::string text = v;
    for (char *save = nullptr, *w = strtok_r(text.data(), " \t", &save); w;
         w = strtok_r(nullptr, " \t", &save)) {
        // FAIRSHARE is kept out of kWords because it depends on the system as well: with any host
        // partition defined the word is refused, while the other words of the value still count.
        if (!strcasecmp(w, "FAIRSHARE")) {
            if (numofhparts > 0)
                qkWarn(s, kPartitionRefusal, w);
            else
                s->qp->qAttrib |= QUEUE_ATTR_FAIRSHARE;
            continue;
        }
        bool known = false;
        for (const auto &k : kWords)
            if (!strcasecmp(w, k.word)) {
                s->qp->qAttrib |= k.bit;
                known = true;
            }
        // One unknown word costs only itself. "PREEMPTIVE foo EXCLUSIVE" sets both bits and warns
        // about foo.
        if (!known) qkWarn(s, "POLICIES value <%s> unrecognizable; ignored", w);
    }
    return QSTEP_KEEP;
}

/* The FAIRSHARE value checked; the share text to parse is left in *list
 * (from the word USER_SHARES on, reduced to the bare list when the check
 * accepted it), or *list stays empty and *found false when the value holds
 * no USER_SHARES. */
bool checkFairshare(queueSection *s, std::string *list, bool *found) {
    *found = false;
    const char *v = qkText(s, QK_FAIRSHARE);
    if (!v) return true;
    const char *at = strstr(v, "USER_SHARES");
    if (at) {
        *found = true;
        // The list is filled before the checks below, so after a refusal *found is still true and
        // *list holds the untrimmed text. The caller then goes on only if the fair-share bit is
        // set in the record, for example by POLICIES.
        if (!tq_withMemory([&] { *list = at; })) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kQueues, "malloc", (int)strlen(at) + 1);
            return false;
        }
    }
    if (nqsRefuses(s, "FAIRSHARE cannot be specified for an NQS queue; ignored")) return true;
    if (!at) {
        qkWarn(s, "No USER_SHARES defined in FAIRSHARE parameter; ignoring FAIRSHARE");
        return true;
    }
    // Only blanks may stand before USER_SHARES. "  USER_SHARES[...]" passes, "x USER_SHARES[...]"
    // is refused.
    for (const char *p = v; p < at; p++)
        if (!isspace((unsigned char)*p)) {
            qkWarn(s, "USER_SHARES must follow the equal sign after keyword FAIRSHARE; ignoring <%s>",
                   "FAIRSHARE");
            return true;
        }
    if (numofhparts > 0) {
        qkWarn(s, kPartitionRefusal, "FAIRSHARE");
        return true;
    }
    // The trimming call takes the address of this pointer and may change it, so it must get a heap
    // copy, and the free below must use the pointer as it stands after the call.
    char *copy = strdup(at);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kQueues, "malloc", (int)strlen(at) + 1);
        return false;
    }
    int status = 0;
    /* 1 when the list is taken, 0 when it is refused, -1 when memory ran out. */
    int taken = tq_onNoMemory(
        [&] {
            if (!LiC_checkQueueFairShare(copy, nullptr, &status)) return 0;
            // Acceptance and the fair-share bit are separate: a list can be accepted with another
            // status, and then neither the bit nor the trimmed text is set here.
            if (status == 1) {
                s->qp->qAttrib |= QUEUE_ATTR_FAIRSHARE;
                if (LiC_trimQueueFairShare(&copy) && copy) *list = copy;
            }
            return 1;
        },
        [] { return -1; });
    free(copy);
    if (taken < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kQueues, "malloc", (int)strlen(at) + 1);
        return false;
    }
    if (taken) return true;
    static const char *const kRefusals[] = {
        "<%s> in FAIRSHARE parameter doesn't have '[' at beginning; ignoring FAIRSHARE",
        "<%s> in FAIRSHARE parameter syntax error; ignoring FAIRSHARE",
        "<%s> in FAIRSHARE parameter user share must in square brackets; ignoring FAIRSHARE",
        "<%s> in FAIRSHARE parameter doesn't have the correct pairs of square brackets; ignoring FAIRSHARE",
    };
    // Statuses -1 to -4 select rows 0 to 3, so -3 gives index 2, the message about square
    // brackets. Any other status has no text of its own and is only recorded in tvqerrno.
    if (status <= -1 && status >= -4)
        qkWarn(s, kRefusals[-status - 1], at);
    else
        tvqerrno = TVQE_CONF_WARNING;
    return true;
}

/* "[name, share] " for each entry, in the order of the list. */
char *shareText(char **names, const int *shares, int n) {
    // Each entry is allowed 20 characters beyond its name. The punctuation takes 5 and an int at
    // most 11, so 16 is the real maximum and snprintf never truncates. For the name ann with share
    // 10, "[ann, 10] " uses 10 of the 23 reserved.
    size_t size = 0;
    for (int i = 0; i < n; i++)
        size += strlen(names[i]) + 20;
    char *text = static_cast<char *>(malloc(size + 1));
    if (!text) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kQueues, "malloc", (int)size);
        return nullptr;
    }
    size_t used = 0;
    for (int i = 0; i < n; i++)
        used += (size_t)snprintf(text + used, size + 1 - used, "[%s, %d] ", names[i], shares[i]);
    text[used] = '\0';
    return text;
}

// Accepts a null names array, and with n zero or negative releases just the two arrays.
void freeShares(char **names, int *shares, int n) {
    for (int i = 0; names && i < n; i++)
        free(names[i]);
    free(names);
    free(shares);
}

int stepFairshare(queueSection *s) {
    std::string list;
    bool found = false;
    if (!checkFairshare(s, &list, &found)) return QSTEP_FAIL;
    queueInfoEnt *qp = s->qp;
    // The bit may come from POLICIES or from the check just made. Without it the shares are not
    // parsed, and a USER_SHARES keyword is reported as useless.
    if (!(qp->qAttrib & QUEUE_ATTR_FAIRSHARE)) {
        if (qkText(s, QK_USER_SHARES))
            qkWarn(s, "Fairshare policy is not defined; ignoring <%s>", "USER_SHARES");
        return QSTEP_KEEP;
    }
    // A list inside FAIRSHARE wins over the separate USER_SHARES keyword, which is read only when
    // FAIRSHARE held none.
    const char *text = found ? list.c_str() : qkText(s, QK_USER_SHARES);
    tq_syslog(LOG_DEBUG, "%s: parsing Fairshare String: %s", s->fname, text ? text : "");

    /* The parser reports exhausted memory through tvqerrno; start from a
     * clean number so that an earlier warning is not taken for it. */
    const int before = tvqerrno;
    tvqerrno = 0;
    // This global is the parser's side result and must be cleared first, or a default share found
    // for an earlier queue would mark this one too.
    defaultShareAcct = 0;
    char **names = nullptr;
    int *shares = nullptr;
    // The parser gets a copy of the line number, so the section's own counter does not move.
    int line = *s->lineNum;
    int n = tvq_parseShares(text, s->fname, &line, &names, &shares, " in section Queue ending", nullptr,
                            s->options);
    if (n < 0 && tvqerrno == TVQE_NO_MEM) return QSTEP_FAIL;
    // If the parser reported nothing, the earlier number is put back, so a warning from a previous
    // keyword still reaches the reader.
    if (tvqerrno == 0) tvqerrno = before;
    if (defaultShareAcct) qp->qAttrib2 |= QUEUE_ATTR2_DEFAULT_SHARE;
    if (n <= 0) {
        /* A list the check mode refused has no entry to build from. */
        freeShares(names, shares, n);
        qkWarn(s, "no valid USER_SHARES defined; ignoring FAIRSHARE");
        // Withdraws the bit whoever set it, so that no queue leaves this step marked as fair-share
        // after its list gave no entries.
        qp->qAttrib &= ~QUEUE_ATTR_FAIRSHARE;
        return QSTEP_KEEP;
    }
    char *built = shareText(names, shares, n);
    freeShares(names, shares, n);
    if (!built) return QSTEP_FAIL;
    // The old text is freed only once the new one exists. The record owns the new string from here
    // on.
    free(qp->userShares);
    qp->userShares = built;
    tq_syslog(LOG_DEBUG, "%s: queue.userShares = %s", s->fname, built);
    return QSTEP_KEEP;
}

int stepQueueGroup(queueSection *s) {
    const char *v = qkText(s, QK_QUEUE_GROUP);
    if (!v || nqsRefuses(s, "QUEUE_GROUP cannot be specified for an NQS queue. Ignored")) return QSTEP_KEEP;
    return qkCopy(s, &s->qp->queueGrp, v) ? QSTEP_KEEP : QSTEP_FAIL;
}

int stepFairshareQueues(queueSection *s) {
    const char *v = qkText(s, QK_FAIRSHARE_QUEUES);
    if (!v || nqsRefuses(s, "FAIRSHARE_QUEUES cannot be specified for an NQS queue; ignored"))
        return QSTEP_KEEP;
    queueInfoEnt *qp = s->qp;
    // A queue group takes precedence: its text is stored in place of the keyword's value. This
    // happens only when FAIRSHARE_QUEUES is present; QUEUE_GROUP alone leaves fairshareQueues
    // untouched.
    if (qp->queueGrp) {
        if (!qkCopy(s, &qp->fairshareQueues, qp->queueGrp)) return QSTEP_FAIL;
        qkWarn(s, "Parameter QUEUE_GROUP is defined. FAIRSHARE_QUEUES ignored");
        return QSTEP_KEEP;
    }
    if (qp->qAttrib & QUEUE_ATTR_APS) {
        qkWarn(s, "Parameter FAIRSHARE_QUEUES cannot be used for an APS queue. Use QUEUE_GROUP instead.  "
                  "FAIRSHARE_QUEUES ignored");
        return QSTEP_KEEP;
    }
    return qkCopy(s, &qp->fairshareQueues, v) ? QSTEP_KEEP : QSTEP_FAIL;
}

int stepDispatchOrder(queueSection *s) {
    const char *v = qkText(s, QK_DISPATCH_ORDER);
    if (!v) return QSTEP_KEEP;
    if (strcasecmp(v, "queue") != 0) {
        qkWarn(s, "<%s> is not supported for DISPATCH_ORDER; ignored", v);
        return QSTEP_KEEP;
    }
    s->qp->qAttrib |= Q_ATTRIB_FS_DISPATCH_ORDER_QUEUE;
    tq_syslog(LOG_DEBUG, "%s: queue %s defines Q_ATTRIB_FS_DISPATCH_ORDER_QUEUE 0x%x", kQueues,
              s->qp->queueName, Q_ATTRIB_FS_DISPATCH_ORDER_QUEUE);
    return QSTEP_KEEP;
}

int stepSlotShare(queueSection *s) {
    const char *v = qkText(s, QK_SLOT_SHARE);
    if (!v) return QSTEP_KEEP;
    // Both bounds are exclusive, so 1 to 100 are accepted, while 0 and 101 are refused and store
    // 0.
    int share = my_atoi(v, 101, 0);
    if (share == TQ_ATOI_FAIL) {
        s->qp->slotShare = 0;
        tq_syslog(LOG_ERR, "%s: invalid value %s for SLOT_SHARE ignored", kQueues, v);
        tvqerrno = TVQE_CONF_WARNING;
        return QSTEP_KEEP;
    }
    s->qp->slotShare = share;
    return QSTEP_KEEP;
}

int stepSlotPool(queueSection *s) {
    const char *v = qkText(s, QK_SLOT_POOL);
    if (!v) return QSTEP_KEEP;
    // Copying before the free keeps the old pool name in place if memory runs out.
    char *copy = strdup(v);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kQueues, "strdup()");
        return QSTEP_FAIL;
    }
    free(s->qp->slotPool);
    s->qp->slotPool = copy;
    return QSTEP_KEEP;
}

int stepMaxSlotsInPool(queueSection *s) {
    const char *v = qkText(s, QK_MAX_SLOTS_IN_POOL);
    if (!v) return QSTEP_KEEP;
    // The bounds are exclusive here too: -1 lets 0 through, and the largest accepted value is
    // 2147483646.
    int n = my_atoi(v, INF, -1);
    s->qp->maxSlotsInPool = n;
    if (n == TQ_ATOI_FAIL)
        qkWarn(s, "MAX_SLOTS_IN_POOL must be a positive integer between 0 and %d. Parameter ignored.",
               INF - 1);
    return QSTEP_KEEP;
}

// Takes y or n in either case but not the full words. Anything else warns and leaves the field as
// it was.
int stepUsePriorityInPool(queueSection *s) {
    const char *v = qkText(s, QK_USE_PRIORITY_IN_POOL);
    if (!v) return QSTEP_KEEP;
    if (!strcasecmp(v, "y"))
        s->qp->usePriorityInPool = 1;
    else if (!strcasecmp(v, "n"))
        s->qp->usePriorityInPool = 0;
    else
        qkWarn(s, " USE_PRIORITY_IN_POOL value <%s> is not one of valid values y|Y|n|N. Parameter ignored.",
               v);
    return QSTEP_KEEP;
}

// The ranks, not the position in this table, fix when a step runs among those of the other groups.
// Keep 1000 before 1010 and 1570 before 1580, since the later step of each pair reads what the
// earlier one stored.
const queueKeyStep kSteps[] = {
    {1000, stepPolicies},        {1010, stepFairshare},      {1570, stepQueueGroup},
    {1580, stepFairshareQueues}, {1640, stepDispatchOrder},  {1650, stepSlotShare},
    {1660, stepSlotPool},        {1702, stepMaxSlotsInPool}, {1705, stepUsePriorityInPool},
};

} // namespace

// A const object at file scope is local to its file in C++ unless declared extern first, so the
// declaration in tvq.qkeys.h must stay included for the reader to link to this table.
const struct queueKeySteps queueStepsFairShare = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};
