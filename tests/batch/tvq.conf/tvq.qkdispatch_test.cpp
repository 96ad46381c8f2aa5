/* Dispatch and job size keywords of a queue: chunking, backfill, dispatch
 * order switches, host and job size limits, the relaxed dispatch order and
 * the pending-time limits. */
#include <time.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.clock.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/batch/tvq.conf/queuefile.h"

namespace {

using tqtest::Queues;

// Stands for a refused limit in sjobLimit, interruptibleBackfill, maxProtocolInstances and
// hostLimitPerJob. The ranges in their messages end at 2147483646, so an accepted value cannot be
// mistaken for it.
const int INF = 2147483647;
// This bit and the next belong to qAttribExt and are printed by relax() as decimal 32 and 64. A
// refused value leaves both clear, so the pair tells three outcomes apart.
const int kRelaxOn = 0x20;
const int kRelaxOff = 0x40;

// An absent keyword and a refused one may leave different values: chunkMaxWaitTime is 0 when
// absent and -1 when refused, maxProtocolInstances is -1 and 2147483647. The switches differ in
// what they take: DISPATCH_BY_QUEUE accepts yes, while JOB_ORDER_BY_MEM wants a single letter and
// falls back to its default for yes.
TEST(QueueDispatch, ValuesOfOneKeyword) {
    // PEND_TIME_LIMIT is given in minutes or hours:minutes and kept in seconds: 1:30 is 90 minutes
    // or 5400, and 45 is 2700. The bound 35791394 gives 2147483640, which still fits an int;
    // 35791395 would give 2147483700. The rows with RUNLIMIT add the attribute bit 0x10000000 to
    // the backfill value, so one number checks both: without BACKFILL the 5 stays but the bit is
    // not set. An empty text means a section without the keyword.
    const tqtest::FieldCase cases[] = {
        {"CHUNK_JOB_SIZE = 2", [](const queueInfoEnt *q) { return q->chunkJobSize; }, 2, nullptr},
        {"CHUNK_JOB_SIZE = 1", [](const queueInfoEnt *q) { return q->chunkJobSize; }, -1,
         "CHUNK_JOB_SIZE value <1> should be greater than 1; ignored"},
        {"", [](const queueInfoEnt *q) { return q->chunkMaxWaitTime; }, 0, nullptr},
        {"CHUNK_MAX_WAIT_TIME = 30", [](const queueInfoEnt *q) { return q->chunkMaxWaitTime; }, 30, nullptr},
        {"CHUNK_MAX_WAIT_TIME = 0", [](const queueInfoEnt *q) { return q->chunkMaxWaitTime; }, -1,
         "in the Queue section ending at line 4: CHUNK_MAX_WAIT_TIME value <0> must be a positive integer "
         "between 1 "
         "and 2147483646. Ignoring."},
        {"CHUNK_MAX_WAIT_TIME = -5", [](const queueInfoEnt *q) { return q->chunkMaxWaitTime; }, -1,
         "CHUNK_MAX_WAIT_TIME value <-5>"},
        {"CHUNK_MAX_WAIT_TIME = soon", [](const queueInfoEnt *q) { return q->chunkMaxWaitTime; }, -1,
         "CHUNK_MAX_WAIT_TIME value <soon>"},
        {"SJOB_LIMIT = 0", [](const queueInfoEnt *q) { return q->sjobLimit; }, 0, nullptr},
        {"SJOB_LIMIT = -1", [](const queueInfoEnt *q) { return q->sjobLimit; }, INF,
         "SJOB_LIMIT value <-1> is not an integer between 0 and 2147483646; ignored"},
        {"INTERRUPTIBLE_BACKFILL = 0", [](const queueInfoEnt *q) { return q->interruptibleBackfill; }, INF,
         "INTERRUPTIBLE_BACKFILL value <0> is not an integer between 1 and 2147483646; ignored"},
        {"BACKFILL = y\nRUNLIMIT = 60\nINTERRUPTIBLE_BACKFILL = 5",
         [](const queueInfoEnt *q) { return q->interruptibleBackfill + (q->qAttrib & 0x10000000); },
         0x10000000 + 5, nullptr},
        {"RUNLIMIT = 60\nINTERRUPTIBLE_BACKFILL = 5",
         [](const queueInfoEnt *q) { return q->interruptibleBackfill + (q->qAttrib & 0x10000000); }, 5,
         "INTERRUPTIBLE_BACKFILL policy requires both BACKFILL and RUNLIMIT parameters to be defined; "
         "ignored"},
        {"DISPATCH_BY_QUEUE = yes", [](const queueInfoEnt *q) { return q->qAttrib & 0x40000; }, 0x40000,
         nullptr},
        {"DISPATCH_BY_QUEUE = 1", [](const queueInfoEnt *q) { return q->qAttrib & 0x40000; }, 0,
         "DISPATCH_BY_QUEUE value <1> is not one of 'Y', 'y', 'n' or 'N'; ignored"},
        {"SLA_GUARANTEES_IGNORE = Y", [](const queueInfoEnt *q) { return q->qAttribExt & 0x1; }, 0x1,
         nullptr},
        {"JOB_ORDER_BY_MEM = y", [](const queueInfoEnt *q) { return q->qAttribExt & 0x2; }, 0x2, nullptr},
        {"JOB_ORDER_BY_MEM = N", [](const queueInfoEnt *q) { return q->qAttribExt & 0x2; }, 0, nullptr},
        {"JOB_ORDER_BY_MEM = yes", [](const queueInfoEnt *q) { return q->qAttribExt & 0x2; }, 0,
         "JOB_ORDER_BY_MEM value must be Y|N; setting to the default value"},
        {"", [](const queueInfoEnt *q) { return q->maxProtocolInstances; }, -1, nullptr},
        {"MAX_PROTOCOL_INSTANCES = 4", [](const queueInfoEnt *q) { return q->maxProtocolInstances; }, 4,
         nullptr},
        {"MAX_PROTOCOL_INSTANCES = 0", [](const queueInfoEnt *q) { return q->maxProtocolInstances; }, INF,
         "MAX_PROTOCOL_INSTANCES value <0> is not a positive integer between 1 and 2147483646; ignored"},
        {"HOSTLIMIT_PER_JOB = 10 # at most", [](const queueInfoEnt *q) { return q->hostLimitPerJob; }, 10,
         nullptr},
        {"HOSTLIMIT_PER_JOB = 0", [](const queueInfoEnt *q) { return q->hostLimitPerJob; }, INF,
         "HOSTLIMIT_PER_JOB value <0> is out of range of [1-2147483646]; ignored"},
        {"HOSTLIMIT_PER_JOB = 4 8", [](const queueInfoEnt *q) { return q->hostLimitPerJob; }, INF,
         "HOSTLIMIT_PER_JOB has too many parameters; ignored. HOSTLIMIT_PER_JOB = maximum"},
        {"PEND_TIME_LIMIT = 1:30", [](const queueInfoEnt *q) { return q->pendTimeLimit; }, 5400, nullptr},
        {"PEND_TIME_LIMIT = 45", [](const queueInfoEnt *q) { return q->pendTimeLimit; }, 2700, nullptr},
        {"PEND_TIME_LIMIT = 0", [](const queueInfoEnt *q) { return q->pendTimeLimit; }, 0,
         "PEND_TIME_LIMIT <0> is not a positive integer between 1 and 35791394; ignored."},
        {"PEND_TIME_LIMIT = 35791395", [](const queueInfoEnt *q) { return q->pendTimeLimit; }, 0,
         "PEND_TIME_LIMIT <35791395> is not a positive integer"},
        {"ELIGIBLE_PEND_TIME_LIMIT = 10", [](const queueInfoEnt *q) { return q->eligiblePendTimeLimit; }, 0,
         "ELIGIBLE_PEND_TIME_LIMIT<10> cannot be set without enabling TRACK_ELIGIBLE_PENDINFO in tvq.params; "
         "ignored."},
    };
    tqtest::checkFields(cases);
}

// Without TRACK_ELIGIBLE_PENDINFO even a good value such as 10 is refused, as the last row of
// ValuesOfOneKeyword shows, so units and range can be tested only with the parameter switched on.
TEST(QueueDispatch, EligiblePendTimeLimitWithTracking) {
    tqtest::ParamFile params("Begin Parameters\nTRACK_ELIGIBLE_PENDINFO = Y\nEnd Parameters\n");
    ASSERT_NE(params.read(), nullptr);
    // Stops here if the switch did not take effect; otherwise the first row would fail with 0 and
    // look like a parsing error.
    ASSERT_NE(params.read()->trackEligiblePendinfo, 0);
    // The units are those of PEND_TIME_LIMIT: 2:00 is 120 minutes, kept as 7200 seconds. A refused
    // text leaves 0.
    struct Case {
        const char *value;
        int want;
        const char *message;
    } cases[] = {
        {"2:00", 7200, nullptr},
        {"x", 0, "ELIGIBLE_PEND_TIME_LIMIT <x> is not a positive integer between 1 and 35791394; ignored."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Queues r;
        const queueInfoEnt *q = r.one(std::string("ELIGIBLE_PEND_TIME_LIMIT = ") + c.value + "\n");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->eligiblePendTimeLimit, c.want);
        // A row without a message compares only the field; the log and tvqerrno are not looked at.
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
}

/* The list and the three task limits as "min/default/max: sizes". */
std::string sizes(const queueInfoEnt *q) {
    std::string s = std::to_string(q->minTaskLimit) + "/" + std::to_string(q->defTaskLimit) + "/" +
                    std::to_string(q->taskLimit) + ":";
    // The sizes are printed in stored order and not sorted here, so the wanted texts also check
    // that the parser sorted the list. With no sizes the text ends at the colon.
    for (int i = 0; i < q->numJobSizes; i++)
        s += " " + std::to_string(q->jobSizeList[i]);
    return s;
}

// The first number of JOB_SIZE_LIST is the default size, and the smallest and largest numbers
// become the minimum and maximum. So 4 2 8 gives default 4, minimum 2, maximum 8 and the sorted
// list 2 4 8.
TEST(QueueDispatch, JobSizeListOverridesTheTaskLimits) {
    // The override warning is due only where TASKLIMIT differs from the limits of the list: 2 4 8
    // agrees with the list 4 8 2 and stays silent, while 2 2 8 differs in the default alone and
    // warns. A repeated size is dropped, so 2 2 4 keeps 2 4. A 0 refuses the whole list, and the
    // limits 1/1/3 of TASKLIMIT = 3 stand.
    struct Case {
        const char *lines;
        std::string want;
        std::vector<const char *> messages; /* at warning level */
        // Kept apart from messages because the loop checks the level of the logged line as well as
        // its text.
        const char *error;                  /* at error level */
    } cases[] = {
        {"JOB_SIZE_LIST = 4 2 8", "2/4/8: 2 4 8", {}, nullptr},
        {"TASKLIMIT = 16\nJOB_SIZE_LIST = 4 2 8",
         "2/4/8: 2 4 8",
         {"JOB_SIZE_LIST overrides TASKLIMIT to minimum=2, default=4, maximum=8"},
         nullptr},
        {"TASKLIMIT = 2 4 8\nJOB_SIZE_LIST = 4 8 2", "2/4/8: 2 4 8", {}, nullptr},
        {"TASKLIMIT = 2 2 8\nJOB_SIZE_LIST = 4 8 2",
         "2/4/8: 2 4 8",
         {"JOB_SIZE_LIST overrides TASKLIMIT to minimum=2, default=4, maximum=8"},
         nullptr},
        {"JOB_SIZE_LIST = 2 2 4 # pairs",
         "2/2/4: 2 4",
         {"JOB_SIZE_LIST contains duplicate values; ignoring duplicates"},
         nullptr},
        {"TASKLIMIT = 3\nJOB_SIZE_LIST = 2 0 4",
         "1/1/3:",
         {},
         "JOB_SIZE_LIST value <0> is out of range of [1-2147483646]; ignored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(std::string(c.lines) + "\n");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(sizes(q), c.want);
        for (const char *m : c.messages)
            EXPECT_EQ(r.log.level(m), LOG_WARNING) << m << "\n" << r.log.text();
        if (c.error) {
            EXPECT_EQ(r.log.level(c.error), LOG_ERR) << r.log.text();
        }
        // tvqerrno has one value for both levels: the row with the out-of-range size expects only
        // an error line yet still wants TVQE_CONF_WARNING.
        EXPECT_EQ(tvqerrno, c.messages.empty() && !c.error ? 0 : TVQE_CONF_WARNING) << r.log.text();
        // Works out from the wanted messages whether an override line is due, so a row that does
        // not name one, such as the row with duplicates, fails if it appears.
        bool overridden = false;
        for (const char *m : c.messages)
            overridden = overridden || std::string(m).find("overrides") != std::string::npos;
        EXPECT_EQ(r.log.has("overrides TASKLIMIT"), overridden) << r.log.text();
    }
}

/* The relaxed-order bits, the reuse times and the share pair as
 * "bits min/max share". */
std::string relax(const queueInfoEnt *q) {
    // Other bits of qAttribExt are masked out, so attributes unrelated to the dispatch order
    // cannot disturb the compare.
    std::string s = std::to_string(q->qAttribExt & (kRelaxOn | kRelaxOff)) + " " +
                    std::to_string(q->relaxAllocTimeMin) + "/" + std::to_string(q->relaxAllocTimeMax);
    // Prints each stored pair and not just the share, so an unexpected pair makes the text differ.
    for (int i = 0; i < q->queueKvps.numkvs; i++)
        s += std::string(" ") + q->queueKvps.kvs[i].key + "=" + q->queueKvps.kvs[i].val;
    return s;
}

// An absent keyword or n sets the off bit (64), an accepted relaxing value sets the on bit (32),
// and a refused value sets neither and leaves both times at 0.
TEST(QueueDispatch, RelaxedDispatchOrder) {
    // One number in ALLOC_REUSE_DURATION is the maximum and leaves the minimum at -1, so [5] gives
    // -1/5; two numbers are minimum and maximum, so [0 5] gives 0/5. A minimum of 0 is accepted
    // but a maximum of 0 is not, and [5 0] is refused by the integer check rather than the one
    // that compares the two. Y sets both times to -1, while SHARE alone leaves them at 0. The
    // share text is kept as written, capital letter included.
    struct Case {
        const char *value; /* nullptr: keyword absent */
        std::string want;
        const char *message;
    } cases[] = {
        {nullptr, "64 0/0", nullptr},
        {"n", "64 0/0", nullptr},
        {"Y", "32 -1/-1", nullptr},
        {"ALLOC_REUSE_DURATION[5]", "32 -1/5", nullptr},
        {"ALLOC_REUSE_DURATION[0 5]", "32 0/5", nullptr},
        {"ALLOC_REUSE_DURATION[10 5]", "0 0/0",
         "Value <ALLOC_REUSE_DURATION[10 5]> of RELAX_JOB_DISPATCH_ORDER minimum is greater than maximum; "
         "ignored"},
        {"ALLOC_REUSE_DURATION[1 2 3]", "0 0/0",
         "Value <ALLOC_REUSE_DURATION[1 2 3]> of RELAX_JOB_DISPATCH_ORDER does not consist of 1 or 2 "
         "positive "
         "integers between 0 and 2147483646; ignored"},
        {"ALLOC_REUSE_DURATION[5 0]", "0 0/0", "does not consist of 1 or 2 positive integers"},
        {"SHARE[user Group]", "32 0/0 RELAX_JOB_DISPATCH_ORDER_SHARE=user Group", nullptr},
        {"ALLOC_REUSE_DURATION[3] SHARE[project]", "32 -1/3 RELAX_JOB_DISPATCH_ORDER_SHARE=project", nullptr},
        {"SHARE[team]", "0 0/0",
         "SHARE[team] of RELAX_JOB_DISPATCH_ORDER is not valid. Valid values are user, project, and group, "
         "with "
         "multiple values separated by a space; Ignoring..."},
        {"SOMETIMES[1]", "0 0/0", "RELAX_JOB_DISPATCH_ORDER value <SOMETIMES[1]> is not valid; ignored"},
        {"Yes", "0 0/0", "RELAX_JOB_DISPATCH_ORDER value <Yes> is not valid; ignored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        Queues r;
        // A null value reads a section with no keyword line at all, which is a case of its own
        // beside the value n.
        const queueInfoEnt *q =
            r.one(c.value ? std::string("RELAX_JOB_DISPATCH_ORDER = ") + c.value + "\n" : std::string());
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(relax(q), c.want);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
}

// In estimator mode an explicit Y ends like an absent keyword, with 64 0/0 instead of the 32 -1/-1
// it gives in RelaxedDispatchOrder.
TEST(QueueDispatch, EstimatorModeKeepsTheStrictOrder) {
    // The mode has to be on while one() reads the section, as that is when the keyword is judged.
    setBatchEstimatorMode(1);
    Queues r;
    const queueInfoEnt *q = r.one("RELAX_JOB_DISPATCH_ORDER = Y\n");
    // Switched off before the assert, because a failing ASSERT_NE returns at once and would leave
    // the mode on for later tests. q stays usable, as r is still alive.
    setBatchEstimatorMode(0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(relax(q), "64 0/0");
}

} // namespace
