/* Preemption keywords of a queue, and the PREEMPTION lists resolved
 * against the other queues once the whole file is read. */
#include "batch/tvq.conf/tvq.qkpreempt.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "tests/batch/tvq.conf/queuefile.h"

namespace {

using tqtest::Queues;
using tqtest::section;

// Reads small queue files and checks what a PREEMPTION value leaves behind: the rebuilt text in
// the queue's record, the attribute bits, the log and tvqerrno. A test composes its text with
// section() or hands bare lines to one(), a Queues object reads it, and the assertions look at the
// returned records while that object is in scope. Names in a list can only be judged against the
// other sections, so the list tests declare three queues with different priorities. Tests that
// change process-wide counters or compute unit types restore or reset them as their last step.
const int INF = 2147483647;
// Masks out the two preemption bits, so other attributes set while reading do not disturb the
// comparisons.
const int kBits = QUEUE_ATTR_PREEMPTIVE | QUEUE_ATTR_PREEMPTABLE;

/* The queue under test, mid (priority 20), comes first, so every queue it
 * names is read after it. */
TEST(QueuePreemption, ListsResolvedAgainstTheOtherQueues) {
    struct Case {
        const char *value;
        // The spacing is part of the expectation: a bare keyword is followed by one blank, a
        // bracketed list by two. PREEMPTIVE comes first in the rebuilt text even when the value
        // names PREEMPTABLE first.
        const char *want; /* the rebuilt text; nullptr when dropped */
        // Not tied to want: a value can be dropped as a whole while a bit set earlier stays.
        int bits;
        // Fragments that must all be found in the log. An empty list also means that tvqerrno must
        // stay 0.
        std::vector<const char *> messages;
    } cases[] = {
        {"PREEMPTIVE", "PREEMPTIVE ", QUEUE_ATTR_PREEMPTIVE, {}},
        {"PREEMPTIVE[low high]",
         "PREEMPTIVE[low]  ",
         QUEUE_ATTR_PREEMPTIVE,
         {"copyPreemptionQueues: The priority of queue <high> is <30>, which is equal to or greater than "
          "<20> -- "
          "the priority of the preemptive queue <mid>; The queue name will be ignored."}},
        {"PREEMPTABLE[high low]",
         "PREEMPTABLE[high]  ",
         QUEUE_ATTR_PREEMPTABLE,
         {"copyPreemptionQueues: The priority of queue <low> is <10>, which is equal to or less than <20> -- "
          "the "
          "priority of the preemptable queue <mid>; The queue name will be ignored."}},
        {"PREEMPTIVE[low+2 low+]", "PREEMPTIVE[low+2 low+]  ", QUEUE_ATTR_PREEMPTIVE, {}},
        {"PREEMPTABLE[high] PREEMPTIVE[low]", "PREEMPTIVE[low]  PREEMPTABLE[high]  ", kBits, {}},
        {"PREEMPTIVE  [ low ]PREEMPTABLE", "PREEMPTIVE[low]  PREEMPTABLE ", kBits, {}},
        {"PREEMPTIVE PREEMPTIVE[low]",
         "PREEMPTIVE[low]  ",
         QUEUE_ATTR_PREEMPTIVE,
         {"checkPreemptQueues: More than one <PREEMPTIVE> is specified in PREEMPTION for queue <mid>; Only "
          "last one "
          "will be used"}},
        {"PREEMPTIVE[low+x]",
         nullptr,
         0,
         {"copyPreemptionQueues: Bad format queue name  <low+x> in PREEMPTION for queue <mid>; ignored",
          "checkPreemptQueues: copyPreemptionQueues(PREEMPTIVE[low+x]) failed."}},
        {"PREEMPTABLE[high+2]",
         nullptr,
         0,
         {"copyPreemptionQueues: Bad queue name <high+2> in PREEMPTION for queue <mid>; ignored"}},
        {"PREEMPTIVE[nosuchq]",
         nullptr,
         0,
         {"Bad queue name <nosuchq>", "copyPreemptionQueues(PREEMPTIVE[nosuchq]) failed."}},
        {"PREEMPTIVE[mid]",
         nullptr,
         0,
         {"equal to or greater than <20> -- the priority of the preemptive queue <mid>"}},
        {"PREEMPTIVE[low",
         nullptr,
         0,
         {"copyPreemptionQueues: Missing <]> in <PREEMPTION> specification for queue <mid>; The line will be "
          "ignored"}},
        {"PREEMPTIVE[]", nullptr, 0, {"copyPreemptionQueues(PREEMPTIVE[]) failed."}},
        /* A keyword handled before the failing list keeps its bit. */
        {"PREEMPTIVE[low] PREEMPTABLE[nosuchq]",
         nullptr,
         QUEUE_ATTR_PREEMPTIVE,
         {"Bad queue name <nosuchq>"}},
        {"XPREEMPTIVE[low]",
         nullptr,
         0,
         {"checkPreemptQueues: Invalid keyword <PREEMPTIVE> specified in <XPREEMPTIVE[low]> for PREEMPTION "
          "in "
          "queue <mid>"}},
        {"PREEMPTIVE[low] PREEMPTABLEX",
         "PREEMPTIVE[low]  ",
         QUEUE_ATTR_PREEMPTIVE,
         {"Invalid keyword <PREEMPTABLE>"}},
        {"preemptive[low]",
         nullptr,
         0,
         {"do_Queues: File ", " in section Queue ending at line ",
          ": No valid options specified in <preemptive[low]> for PREEMPTION; ignored"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Queues r;
        // With 10, 20 and 30 each direction has one valid and one refused neighbour. For
        // PREEMPTIVE[low high], 10 is below 20 and low stays, while 30 is not and high is dropped;
        // PREEMPTABLE turns this round.
        queueConf *qc = r.read(section("mid", std::string("PRIORITY = 20\nPREEMPTION = ") + c.value + "\n") +
                               section("low", "PRIORITY = 10\n") + section("high", "PRIORITY = 30\n"));
        ASSERT_NE(qc, nullptr);
        // A refused PREEMPTION costs the queue its value, not its place in the configuration, so
        // all three sections must be there for the failing rows too.
        ASSERT_EQ(qc->numQueues, 3);
        const queueInfoEnt &mid = qc->queues[0];
        if (c.want) {
            EXPECT_STREQ(mid.preemption, c.want);
        } else {
            // The streamed text is evaluated only when the comparison fails, and then the pointer
            // is not null.
            EXPECT_EQ(mid.preemption, nullptr) << mid.preemption;
        }
        EXPECT_EQ(mid.qAttrib & kBits, c.bits);
        // Being named in the list of mid must not give low a preemption text of its own.
        EXPECT_EQ(qc->queues[1].preemption, nullptr);
        for (const char *m : c.messages)
            EXPECT_TRUE(r.log.has(m)) << m << "\n" << r.log.text();
        /* A repeated keyword is only a notice. */
        const bool repeated = std::string(c.value) == "PREEMPTIVE PREEMPTIVE[low]";
        // The condition groups as (empty or repeated) ? 0 : warning, so the repeated keyword
        // expects 0 although it has a message.
        EXPECT_EQ(tvqerrno, c.messages.empty() || repeated ? 0 : TVQE_CONF_WARNING) << r.log.text();
    }
}

TEST(QueuePreemption, EveryQueueOfTheFileIsResolved) {
    Queues r;
    // The priorities 40, 20 and 5 make every listed name valid. The names point both ways in the
    // file: top names queues that come after it, bottom names queues that come before it.
    queueConf *qc =
        r.read(section("top", "PRIORITY = 40\nPREEMPTION = PREEMPTIVE[mid bottom]\n") +
               section("mid", "PRIORITY = 20\nPREEMPTION = PREEMPTIVE[bottom] PREEMPTABLE[top]\n") +
               section("bottom", "PRIORITY = 5\nPREEMPTION = PREEMPTABLE[top mid]\n"));
    ASSERT_NE(qc, nullptr);
    ASSERT_EQ(qc->numQueues, 3);
    // Names inside a list keep the order in which they were written.
    EXPECT_STREQ(qc->queues[0].preemption, "PREEMPTIVE[mid bottom]  ");
    EXPECT_STREQ(qc->queues[1].preemption, "PREEMPTIVE[bottom]  PREEMPTABLE[top]  ");
    EXPECT_STREQ(qc->queues[2].preemption, "PREEMPTABLE[top mid]  ");
    EXPECT_EQ(qc->queues[1].qAttrib & kBits, kBits);
    /* The working records hold the same rebuilt texts. */
    EXPECT_EQ(tvq_getQueueData("mid")->preemption, qc->queues[1].preemption);
    EXPECT_EQ(tvqerrno, 0) << r.log.text();
}

TEST(QueuePreemption, NqsQueueRefusesPreemption) {
    // These counters are globals that outlive the test. The inner block ends the Queues object
    // before they are put back.
    int savedMax = maxNqsQueues, savedNum = numNqsQueues;
    {
        Queues r;
        maxNqsQueues = 2;
        numNqsQueues = 0;
        const queueInfoEnt *q = r.one("NQS_QUEUES = a@hostA\nPREEMPTION = PREEMPTIVE\n");
        ASSERT_NE(q, nullptr);
        // The queue itself is still returned; just the PREEMPTION value is refused, and with it
        // the bit that PREEMPTIVE would set.
        EXPECT_EQ(q->preemption, nullptr);
        EXPECT_EQ(q->qAttrib & kBits, 0);
        EXPECT_TRUE(r.log.has("PREEMPTION cannot be specified for an NQS queue; ignored")) << r.log.text();
    }
    maxNqsQueues = savedMax;
    numNqsQueues = savedNum;
}

TEST(QueuePreemption, Limits) {
    // Each row gives a line, the field to read, its expected value and a message, if one is due.
    // Both ends of MAX_JOB_PREEMPT are exclusive, so 0 and 2147483647 are refused and the field
    // reads INF; for the second the number alone would look accepted, and the message tells the
    // difference. In the other limits a refused value reads -1, while 0 is valid for
    // NO_PREEMPT_INTERVAL and PREEMPT_DELAY.
    const tqtest::FieldCase cases[] = {
        {"MAX_JOB_PREEMPT = 3", [](const queueInfoEnt *q) { return q->maxJobPreempt; }, 3, nullptr},
        {"MAX_JOB_PREEMPT = 0", [](const queueInfoEnt *q) { return q->maxJobPreempt; }, INF,
         "MAX_JOB_PREEMPT must be an integer greater than 0 and less than 2147483647"},
        {"MAX_JOB_PREEMPT = 2147483647", [](const queueInfoEnt *q) { return q->maxJobPreempt; }, INF,
         "MAX_JOB_PREEMPT must be an integer"},
        {"NO_PREEMPT_INTERVAL = 0", [](const queueInfoEnt *q) { return q->noPreemptInterval; }, 0, nullptr},
        {"NO_PREEMPT_INTERVAL = abc", [](const queueInfoEnt *q) { return q->noPreemptInterval; }, -1,
         "NO_PREEMPT_INTERVAL must be 0 or a positive integer; setting to the default value (0)."},
        {"MAX_TOTAL_TIME_PREEMPT = 30", [](const queueInfoEnt *q) { return q->maxTotalTimePreempt; }, 30,
         nullptr},
        {"MAX_TOTAL_TIME_PREEMPT = 0", [](const queueInfoEnt *q) { return q->maxTotalTimePreempt; }, -1,
         "MAX_TOTAL_TIME_PREEMPT must be a positive integer; setting to the default value (largest allowed "
         "integer)."},
        {"PREEMPT_DELAY = 0", [](const queueInfoEnt *q) { return q->preemptDelay; }, 0, nullptr},
        {"PREEMPT_DELAY = -3", [](const queueInfoEnt *q) { return q->preemptDelay; }, -1,
         "PREEMPT_DELAY must be a non-negative integer. Parameter ignored"},
    };
    tqtest::checkFields(cases);
}

TEST(QueuePreemption, ComputeUnitExclusivityIsOnlyAWarning) {
    resetCU_info();
    // The types have to be declared before the read, so that CU[rack] has something to refer to.
    ASSERT_EQ(checkCU_param_types("enclosure rack", nullptr), 0);
    Queues r;
    const queueInfoEnt *q = r.one("EXCLUSIVE = CU[rack]\nPREEMPTION = PREEMPTIVE\n");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->exclusiveCuTypeName, "rack");
    // Both settings survive side by side; the combination earns a warning and nothing is dropped.
    EXPECT_STREQ(q->preemption, "PREEMPTIVE ");
    const char *warning =
        "Both EXCLUSIVE=CU and PREEMPTION are configured in the queue <q>. No change needs to be "
        "made, however note that CU-level exclusive jobs cannot preempt or be preempted.";
    EXPECT_EQ(r.log.level(warning), LOG_WARNING) << r.log.text();
    // Equal first and last positions mean the text occurs once. An absent text would give npos on
    // both sides, so its presence has to come from the level check before this.
    EXPECT_EQ(r.log.text().find(warning), r.log.text().rfind(warning));
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    resetCU_info();
}

} // namespace
