/* The fair-share keywords of a queue: policies, user shares, queue groups,
 * the dispatch order and the slot pools. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qkpreempt.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/queuefile.h"

namespace {

using tqtest::Queues;
using tqtest::section;

// maxSlotsInPool holds this after a refused value; the largest number accepted is one less, so the
// two cannot meet.
const int INF = 2147483647;
const int kFair = QUEUE_ATTR_FAIRSHARE;

// Fair share needs a usable share list. With no list at all the default account gets one share,
// but a list whose entries are all bad takes away the policy bit that POLICIES asked for.
// FAIRSHARE brings policy and list together and wins over USER_SHARES, while USER_SHARES without
// the policy is ignored.
TEST(QueueFairShare, PoliciesAndShareLists) {
    // In POLICIES a refused word costs only itself: Bogus is skipped and the three words around it
    // count, and with a host partition FAIRSHARE is dropped while PREEMPTIVE stays. In the
    // FAIRSHARE keyword an error of form, such as text before USER_SHARES or an unpaired bracket,
    // drops the whole keyword.
    struct Case {
        const char *what;
        const char *lines;
        bool partition;
        // Bits named in neither this mask nor the next are not checked, so a row states just the
        // ones it is about.
        int attribSet;   /* qAttrib bits that must be set */
        int attribClear; /* qAttrib bits that must be clear */
        bool defaultShare;
        // The kept text has a blank after each entry, the last one included, which is why the
        // wanted texts end in a blank.
        const char *userShares; /* nullptr: none */
        const char *message;    /* nullptr: no warning at all */
    } cases[] = {
        {"fair share without any list gives the default account", "POLICIES = FAIRSHARE\n", false, kFair, 0,
         true, "[default, 1] ", nullptr},
        {"the other policy words, in any case; an unknown word is skipped",
         "POLICIES = exclusive Bogus Preemptable preemptive\n", false,
         QUEUE_ATTR_EXCLUSIVE | QUEUE_ATTR_PREEMPTABLE | QUEUE_ATTR_PREEMPTIVE, kFair, false, nullptr,
         "POLICIES value <Bogus> unrecognizable; ignored"},
        {"the USER_SHARES keyword gives the list", "POLICIES = fairshare\nUSER_SHARES = [ua, 3] [ub, 1]\n",
         false, kFair, 0, false, "[ua, 3] [ub, 1] ", nullptr},
        {"FAIRSHARE sets the policy by itself", "FAIRSHARE = USER_SHARES[[ua, 10] [ub, 5]]\n", false, kFair,
         0, false, "[ua, 10] [ub, 5] ", nullptr},
        {"FAIRSHARE wins over USER_SHARES", "FAIRSHARE = USER_SHARES [[ua, 2]]\nUSER_SHARES = [ub, 1]\n",
         false, kFair, 0, false, "[ua, 2] ", nullptr},
        {"text before USER_SHARES", "FAIRSHARE = x USER_SHARES[[ua, 1]]\n", false, 0, kFair, false, nullptr,
         "USER_SHARES must follow the equal sign after keyword FAIRSHARE; ignoring <FAIRSHARE>"},
        {"no USER_SHARES word", "FAIRSHARE = [[ua, 1]]\n", false, 0, kFair, false, nullptr,
         "No USER_SHARES defined in FAIRSHARE parameter; ignoring FAIRSHARE"},
        {"no bracket after the word", "FAIRSHARE = USER_SHARES ua, 1\n", false, 0, kFair, false, nullptr,
         "<USER_SHARES ua, 1> in FAIRSHARE parameter doesn't have '[' at beginning; ignoring FAIRSHARE"},
        {"unbalanced brackets", "FAIRSHARE = USER_SHARES[[ua, 1]\n", false, 0, kFair, false, nullptr,
         "<USER_SHARES[[ua, 1]> in FAIRSHARE parameter doesn't have the correct pairs of square brackets; "
         "ignoring FAIRSHARE"},
        {"a list with no valid entry leaves no fair share",
         "POLICIES = FAIRSHARE\nUSER_SHARES = [ua, 0] [ub, x]\n", false, 0, kFair, false, nullptr,
         "no valid USER_SHARES defined; ignoring FAIRSHARE"},
        {"shares without the policy", "USER_SHARES = [ua, 1]\n", false, 0, kFair, false, nullptr,
         "Fairshare policy is not defined; ignoring <USER_SHARES>"},
        {"a host partition refuses only the fair-share word", "POLICIES = FAIRSHARE PREEMPTIVE\n", true,
         QUEUE_ATTR_PREEMPTIVE, kFair, false, nullptr,
         "Fairshare policy cannot be specified when a host partition is defined in the system; ignoring "
         "<FAIRSHARE>"},
        {"a host partition refuses FAIRSHARE", "FAIRSHARE = USER_SHARES[[ua, 1]]\n", true, 0, kFair, false,
         nullptr,
         "Fairshare policy cannot be specified when a host partition is defined in the system; ignoring "
         "<FAIRSHARE>"},
        {"an earlier warning does not stop the list",
         "PRIORITY = x\nPOLICIES = FAIRSHARE\nUSER_SHARES = [ua, 4]\n", false, kFair, 0, false, "[ua, 4] ",
         "Priority value <x>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Queues r;
        // Must come before one(), as the fair-share keywords are judged while the section is read.
        if (c.partition) r.world.partition("part1", "hostA");
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr) << r.log.text();
        // Comparing with the mask itself asks for all of its bits; a test for non-zero would pass
        // with just one of the three policy bits set. A mask of 0 always passes.
        EXPECT_EQ(q->qAttrib & c.attribSet, c.attribSet);
        EXPECT_EQ(q->qAttrib & c.attribClear, 0);
        // The flag marks a list that the reader filled in itself; a list written in the section
        // must leave it clear.
        EXPECT_EQ((q->qAttrib2 & QUEUE_ATTR2_DEFAULT_SHARE) != 0, c.defaultShare);
        // No list has to be a null pointer; an empty text would fail the second branch.
        if (c.userShares)
            EXPECT_STREQ(q->userShares, c.userShares);
        else
            EXPECT_EQ(q->userShares, nullptr);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        }
    }
}

// The other tests look for the core of a message. This one also fixes what stands before it: the
// function name, the path of the queue file, the section and its last line.
TEST(QueueFairShare, WarningsCarryTheSectionPrefix) {
    Queues r;
    ASSERT_NE(r.one("USE_PRIORITY_IN_POOL = yes\n"), nullptr);
    /* The text of this warning starts with a blank of its own. */
    EXPECT_TRUE(r.log.has("do_Queues: File " + r.dir.file("tvq.queues") +
                          " in section Queue ending at line 4:  USE_PRIORITY_IN_POOL value <yes> is not "
                          "one of valid values y|Y|n|N. Parameter ignored."))
        << r.log.text();
}

// QUEUE_GROUP wins over FAIRSHARE_QUEUES: with q1 q2 against q3 both fields end up as q1 q2 and q3
// is lost. A group alone does not fill fairshareQueues, so the copy depends on the second keyword
// being present.
TEST(QueueFairShare, QueueGroups) {
    struct Case {
        const char *what;
        const char *lines;
        // Here and in fairshareQueues a nullptr asks for a field that is null, not merely empty.
        const char *queueGrp;
        const char *fairshareQueues;
        const char *message;
    } cases[] = {
        {"fair-share queues alone", "FAIRSHARE_QUEUES = q1 q2\n", nullptr, "q1 q2", nullptr},
        {"a queue group alone", "QUEUE_GROUP = q1 q2\n", "q1 q2", nullptr, nullptr},
        {"a queue group takes the place of the fair-share queues",
         "QUEUE_GROUP = q1 q2\nFAIRSHARE_QUEUES = q3\n", "q1 q2", "q1 q2",
         "Parameter QUEUE_GROUP is defined. FAIRSHARE_QUEUES ignored"},
        {"an APS queue refuses fair-share queues",
         "APS_PRIORITY = WEIGHT[[RSRC, 1]]\nFAIRSHARE_QUEUES = q3\n", nullptr, nullptr,
         "Parameter FAIRSHARE_QUEUES cannot be used for an APS queue. Use QUEUE_GROUP instead.  "
         "FAIRSHARE_QUEUES ignored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr) << r.log.text();
        // Either text may be null, and a std::string must not be built from a null pointer, so got
        // is tested before the compare. A null want accepts only a null got.
        auto same = [](const char *got, const char *want) {
            return want ? got && std::string(got) == want : got == nullptr;
        };
        EXPECT_TRUE(same(q->queueGrp, c.queueGrp)) << (q->queueGrp ? q->queueGrp : "(null)");
        EXPECT_TRUE(same(q->fairshareQueues, c.fairshareQueues))
            << (q->fairshareQueues ? q->fairshareQueues : "(null)");
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
}

// A queue with an NQS_QUEUES line takes none of the four fair-share keywords, and each of them is
// refused with a message of its own.
TEST(QueueFairShare, AnNqsQueueRefusesTheFairShareKeywords) {
    int savedMax = maxNqsQueues, savedNum = numNqsQueues;
    {
        // The inner block ends the life of r before the two counters get their old values back.
        Queues r;
        // Set before the read below, so that the outcome does not depend on the limit and count
        // that earlier tests left.
        maxNqsQueues = 2;
        numNqsQueues = 0;
        const queueInfoEnt *q =
            r.one("NQS_QUEUES = a@hostA\nPOLICIES = FAIRSHARE\nFAIRSHARE = USER_SHARES[[ua, "
                  "1]]\nQUEUE_GROUP = q1\nFAIRSHARE_QUEUES = q2\n");
        ASSERT_NE(q, nullptr) << r.log.text();
        // A refused keyword must leave no trace in the queue, so the policy bit is clear and the
        // three texts stay null.
        EXPECT_EQ(q->qAttrib & kFair, 0);
        EXPECT_EQ(q->userShares, nullptr);
        EXPECT_EQ(q->queueGrp, nullptr);
        EXPECT_EQ(q->fairshareQueues, nullptr);
        // All four messages are looked for in one log, so a refusal must not end the reading of
        // the section: the keywords after it still have to be reached.
        for (const char *m : {"POLICIES cannot be specified for an NQS queue; ignored",
                              "FAIRSHARE cannot be specified for an NQS queue; ignored",
                              "QUEUE_GROUP cannot be specified for an NQS queue. Ignored",
                              "FAIRSHARE_QUEUES cannot be specified for an NQS queue; ignored"})
            EXPECT_TRUE(r.log.has(m)) << m << "\n" << r.log.text();
    }
    maxNqsQueues = savedMax;
    numNqsQueues = savedNum;
}

// The value left by a refusal differs by field: slotShare has 0, maxSlotsInPool 2147483647 and
// usePriorityInPool -1. SLOT_SHARE takes 1 to 100 with nothing after the digits, so 5% is refused,
// while MAX_SLOTS_IN_POOL takes 0 as well.
TEST(QueueFairShare, DispatchOrderAndSlotPools) {
    struct Case {
        const char *lines;
        int queueInfoEnt::*field;
        int want;
        const char *message;
        // The default -1 has all bits set and leaves the field whole, so only the qAttrib rows
        // have to give a mask. Without one they would also compare the unrelated attribute bits.
        int mask = -1; /* the bits of the field compared */
    } cases[] = {
        {"SLOT_SHARE = 100\n", &queueInfoEnt::slotShare, 100, nullptr},
        {"SLOT_SHARE = 1\n", &queueInfoEnt::slotShare, 1, nullptr},
        {"SLOT_SHARE = 0\n", &queueInfoEnt::slotShare, 0,
         "do_Queues: invalid value 0 for SLOT_SHARE ignored"},
        {"SLOT_SHARE = 101\n", &queueInfoEnt::slotShare, 0,
         "do_Queues: invalid value 101 for SLOT_SHARE ignored"},
        {"SLOT_SHARE = 5%\n", &queueInfoEnt::slotShare, 0, "invalid value 5% for SLOT_SHARE ignored"},
        {"MAX_SLOTS_IN_POOL = 0\n", &queueInfoEnt::maxSlotsInPool, 0, nullptr},
        {"MAX_SLOTS_IN_POOL = 2147483646\n", &queueInfoEnt::maxSlotsInPool, 2147483646, nullptr},
        {"MAX_SLOTS_IN_POOL = 2147483647\n", &queueInfoEnt::maxSlotsInPool, INF,
         "MAX_SLOTS_IN_POOL must be a positive integer between 0 and 2147483646. Parameter ignored."},
        {"MAX_SLOTS_IN_POOL = -1\n", &queueInfoEnt::maxSlotsInPool, INF, "MAX_SLOTS_IN_POOL must be"},
        {"USE_PRIORITY_IN_POOL = Y\n", &queueInfoEnt::usePriorityInPool, 1, nullptr},
        {"USE_PRIORITY_IN_POOL = n\n", &queueInfoEnt::usePriorityInPool, 0, nullptr},
        {"USE_PRIORITY_IN_POOL = no\n", &queueInfoEnt::usePriorityInPool, -1,
         "USE_PRIORITY_IN_POOL value <no> is not one of valid values y|Y|n|N. Parameter ignored."},
        {"DISPATCH_ORDER = QUEUE\n", &queueInfoEnt::qAttrib, Q_ATTRIB_FS_DISPATCH_ORDER_QUEUE, nullptr,
         Q_ATTRIB_FS_DISPATCH_ORDER_QUEUE},
        {"DISPATCH_ORDER = user\n", &queueInfoEnt::qAttrib, 0,
         "<user> is not supported for DISPATCH_ORDER; ignored", Q_ATTRIB_FS_DISPATCH_ORDER_QUEUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr) << r.log.text();
        // The ->* operator binds tighter than &, so the field is read first and then masked.
        EXPECT_EQ(q->*c.field & c.mask, c.want);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
    // SLOT_POOL is kept as text while the member pointers of the table are to int, so it gets a
    // read of its own.
    Queues r;
    const queueInfoEnt *q = r.one("SLOT_POOL = pool1\n");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->slotPool, "pool1");
}

// Guards against state carried from one section to the next while a file is read: neither a share
// list nor the default flag of one queue may show up in another.
TEST(QueueFairShare, ShareTextsOfSeveralQueuesStayApart) {
    Queues r;
    // Queue a has a list, b relies on the default and c has no keyword, so a value carried over
    // from a neighbour would be seen in b or c.
    queueConf *qc = r.read(section("a", "POLICIES = FAIRSHARE\nUSER_SHARES = [ua, 7]\n") +
                           section("b", "POLICIES = FAIRSHARE\n") + section("c"));
    ASSERT_NE(qc, nullptr);
    // Stops before the indexing below if a section was lost.
    ASSERT_EQ(qc->numQueues, 3);
    // Compared only after all three sections are read, so a text buffer shared by the queues would
    // show a later queue's list here.
    EXPECT_STREQ(qc->queues[0].userShares, "[ua, 7] ");
    EXPECT_EQ(qc->queues[0].qAttrib2 & QUEUE_ATTR2_DEFAULT_SHARE, 0);
    EXPECT_STREQ(qc->queues[1].userShares, "[default, 1] ");
    EXPECT_NE(qc->queues[1].qAttrib2 & QUEUE_ATTR2_DEFAULT_SHARE, 0);
    EXPECT_EQ(qc->queues[2].userShares, nullptr);
    EXPECT_EQ(qc->queues[2].qAttrib & kFair, 0);
}

} // namespace
