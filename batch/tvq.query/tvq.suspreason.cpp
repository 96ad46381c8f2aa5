/* The suspending reason text: the first reason of the bit word in the
 * order of precedence, as one line. */
#include "batch/tvq.query/tvq.reasons.h"

#include <stdio.h>

#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.query/tvq.reasons.int.h"

namespace {

/* Suspend reason bits. */
enum {
    // These are bits of one reasons word and several may be set at once. The order of the tests in
    // suspendText, not the numeric order here, decides which one is reported.
    SUSP_RESCHED_PREEMPT = 0x1,
    SUSP_USER_STOP = 0x2,
    SUSP_QUEUE_WINDOW = 0x8,
    SUSP_RESCHED = 0x10,
    SUSP_HOST_LOCK = 0x20,
    SUSP_LOAD = 0x40,
    SUSP_PREEMPT = 0x80,
    SUSP_JOB_LIMIT = 0x100,
    SUSP_QUE_STOP_COND = 0x200,
    SUSP_QUE_RESUME_COND = 0x400,
    SUSP_PG_IT = 0x800,
    SUSP_LOAD_UNAVAIL = 0x2000,
    SUSP_ADMIN_STOP = 0x4000,
    SUSP_RES_RESERVE = 0x8000,
    SUSP_RES_LIMIT = 0x20000,
    SUSP_HOST_LOCK_MASTER = 0x80000,
    SUSP_ADVRSV_YIELD = 0x100000,
    SUSP_PENDING_REASON = 0x200000,
    SUSP_QUOTARCH_PREEMPT = 0x400000,
    SUSP_CRAYX1_POSTED = 0x800000,
    SUSP_ADVRSV_EXPIRED = 0x1000000,
};

// One row of a table that maps a single bit of a subreason word to its line of text; firstBit
// scans such tables from the top.
struct BitText {
    int bit;
    const char *text;
};

/* The wording of a built-in load index that exceeded its threshold. */
const char *loadIndexText(int sub) {
    // The position in this array is the index number, so a row may not be moved or inserted
    // without shifting the others: 0 gives r15s, 10 gives mem.
    static const char *const wording[] = {" 15-second CPU run queue length (r15s)\n",
                                          " 1-minute CPU run queue length (r1m)\n",
                                          " 15-minute CPU run queue length (r15m)\n",
                                          " 1-minute CPU utilization (ut)\n",
                                          " Paging rate (pg)\n",
                                          " Disk IO rate (io)\n",
                                          " Number of login sessions (ls)\n",
                                          " Idle time (it)\n",
                                          " Available /tmp space (tmp)\n",
                                          " Available swap space (swp)\n",
                                          " Available memory (mem)\n"};
    // An index outside the table, negative ones included, gives null. That is how suspendText
    // learns that it has to ask externalIndexText_ instead; 11 is the first such number.
    return sub >= 0 && sub < (int)(sizeof wording / sizeof wording[0]) ? wording[sub] : nullptr;
}

// Row order is precedence, not bit order: a subreason word of 0x28 holds both 0x20 and 0x8 and is
// reported as THREADLIMIT, because that row stands before CPULIMIT.
const BitText kLimits[] = {
    {0x1, " RUNLIMIT was reached;\n"},     {0x2, " DEADLINE was reached;\n"},
    {0x4, " PROCESSLIMIT was reached;\n"}, {0x20, " THREADLIMIT was reached;\n"},
    {0x8, " CPULIMIT was reached;\n"},     {0x10, " MEMLIMIT was reached;\n"},
    {0x40, " SWAPLIMIT was reached;\n"},
};

// Here the rows follow the bit values, so the lowest set bit wins: 0x6 is reported as the
// attribute mismatch (0x2), not as the blocked gate (0x4).
const BitText kCrayX1[] = {
    {0x1, "account ID does not match those allowed by the gate;\n"},
    {0x2, "attribute does not match those allowed by the gate;\n"},
    {0x4, "blocked by one or more gates;\n"},
    {0x8, "application is in the process of being restarted and it is under the control of CPR;\n"},
    {0x10, "depth does not match those allowed by the gate;\n"},
    {0x20, "GID does not match those allowed by the gate;\n"},
    {0x40, "no GASID is available;\n"},
    {0x80, "hard label does not match those allowed by the gate;\n"},
    {0x100, "limit exceeded in regions or domains;\n"},
    {0x200, "memory size does not match those allowed by the gate;\n"},
    {0x400, "soft label does not match those allowed by the gate;\n"},
    {0x800, "size gate (width times depth larger than gate allows);\n"},
    {0x1000, "time limit does not match those allowed by the gate;\n"},
    {0x2000, "UID does not match those allowed by the gate;\n"},
    {0x4000, "width does not match those allowed by the gate;\n"},
};

// The array is taken by reference so that its length comes from the type and the scan cannot run
// past the last row. When no row matches, the caller's fallback text is returned.
template <size_t N> const char *firstBit(const BitText (&rows)[N], int word, const char *none) {
    for (const BitText &r : rows)
        if (word & r.bit) return r.text;
    return none;
}

// Tests the bits from the highest precedence down and returns at the first that applies. What sub
// means depends on that bit: an index number for SUSP_LOAD, a bit word for SUSP_RES_LIMIT and
// SUSP_CRAYX1_POSTED, a pending reason for SUSP_PENDING_REASON. Moving a test changes the text for
// words with several bits: 0x42 is reported as a user stop, not as load.
std::string suspendText(int reasons, int sub, const char *detail, struct loadIndexLog *ld) {
    // The bit tests work on an unsigned copy; the signed original is kept for the unknown-code
    // message.
    unsigned r = (unsigned)reasons;
    if (r & SUSP_QUOTARCH_PREEMPT) return "The job was preempted by the Quotarch;\n";
    if (r & SUSP_USER_STOP) return " Job was suspended by user;\n";
    if (r & SUSP_ADMIN_STOP) return " Job was suspended by an administrator or root;\n";
    if (r & SUSP_QUEUE_WINDOW) return " The run windows of the queue are closed;\n";
    // A preemption caused by an advance reservation is not reported as one by a higher priority
    // job. With 0x100080 this test fails and the word falls through to the yield text further
    // down.
    if ((r & SUSP_PREEMPT) && !(r & (SUSP_ADVRSV_YIELD | SUSP_ADVRSV_EXPIRED))) {
        // A null or empty detail leads to the wording without the job in angle brackets.
        if (detail != nullptr && *detail != '\0')
            return std::string(" Job was preempted by a higher priority job <") + detail + ">;\n";
        return " Job was preempted by a higher priority job;\n";
    }
    if (r & SUSP_JOB_LIMIT) return " Job limit of the host/user has been reached;\n";
    if (r & SUSP_RESCHED) return " The system needs to re-allocate CPU by job priority;\n";
    if (r & SUSP_HOST_LOCK) return " The execution host is locked by TAV administrator now;\n";
    if (r & SUSP_HOST_LOCK_MASTER) return " The execution host is locked by master VUK now;\n";
    if (r & SUSP_RESCHED_PREEMPT)
        return " Waiting for rescheduling after being resumed by the administrator or the user;\n";
    if (r & SUSP_QUE_STOP_COND) return " STOP_COND is true with current host load;\n";
    if (r & SUSP_QUE_RESUME_COND) return " RESUME_COND is false with current host load;\n";
    // When a pending reason is set as well, the general reservation text is passed over, so that
    // 0x208000 reaches the more specific text of tvq_pendreason.
    if ((r & SUSP_RES_RESERVE) && !(r & SUSP_PENDING_REASON))
        return " Job's requirements for resource reservation not satisfied;\n";
    if (r & SUSP_PG_IT) return " Job was suspended due to paging rate (pg) and the host is not idle yet\n";
    if (r & SUSP_LOAD_UNAVAIL) return " Load information on execution host(s) is unavailable\n";
    if (r & SUSP_LOAD) {
        std::string text = " Host load exceeded threshold: ";
        const char *index = loadIndexText(sub);
        if (index != nullptr) return text + index;
        // The index name from externalIndexText_ carries no line end of its own here, unlike the
        // built-in wordings, so one is added.
        return text + "  " + externalIndexText_(sub, ld) + "\n";
    }
    // A subreason without a known limit bit gives an empty text, not the unknown-code line.
    if (r & SUSP_RES_LIMIT) return firstBit(kLimits, sub, "");
    if (r & SUSP_ADVRSV_YIELD) return " Job was suspended to yield slots to an advance reservation\n";
    // The single subreason is handed over as a list of one pending reason, which is why its
    // address is passed with a count of 1.
    if (r & SUSP_PENDING_REASON) return tvq_pendreason(1, &sub, nullptr, ld, 0);
    if (r & SUSP_CRAYX1_POSTED)
        return std::string(" Cray X1 job 'posted', ") + firstBit(kCrayX1, sub, "unknown reason;\n");
    if (r & SUSP_ADVRSV_EXPIRED)
        return " Job was suspended when its advance reservation expired or was deleted;\n";
    // Reached when none of the tested bits is set, for example for 0 or 0x4. The longest int takes
    // 11 characters, so the line fits the buffer.
    char unknown[64];
    snprintf(unknown, sizeof unknown, " Unknown suspending reason code: %d\n", reasons);
    return unknown;
}

// Shared body of the two public calls; fn only names the caller in the log. The text lives in one
// static string, so a returned pointer holds its text only until the next call of either function,
// and callers that need it longer must copy it.
const char *suspReasonWith(const char *fn, int reasons, int sub, const char *detail,
                           struct loadIndexLog *ld) {
    static std::string msgbuf;
    msgbuf.clear();
    // The index table is required even for reasons that would not look at it; without it the
    // result is an empty text, never null.
    if (ld == nullptr) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", fn);
        return "";
    }
    if (logclass & (LC_SCHED | LC_EXEC | LC_TRACE))
        tq_syslog(LOG_DEBUG, "%s: reasons=%x, subreasons=%d", fn, (unsigned)reasons, sub);
    // Building the text may run out of memory. The exception is stopped here and turned into an
    // empty text, so it does not reach the callers.
    try {
        msgbuf = suspendText(reasons, sub, detail, ld);
    } catch (const std::bad_alloc &) {
        msgbuf.clear();
    }
    return msgbuf.c_str();
}

} // namespace

const char *tvq_suspreason_ex(int reasons, int subReasons, const char *detail, struct loadIndexLog *ld) {
    return suspReasonWith("tvq_suspreason_ex", reasons, subReasons, detail, ld);
}

// Has no detail to offer, so a preempted job gets the wording without the preempting job.
const char *tvq_suspreason(int reasons, int subReasons, struct loadIndexLog *ld) {
    return suspReasonWith("tvq_suspreason", reasons, subReasons, nullptr, ld);
}
