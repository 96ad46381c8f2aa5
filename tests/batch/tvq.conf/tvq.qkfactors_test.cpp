/* The fair-share weights and switches of a queue, the forward-job factor
 * against the adjustment factor, and the pairs of the GPU keywords. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/queuefile.h"

namespace {

using tqtest::Queues;

// A refused text leaves -1 in weights and switches alike, which tells a refusal from a valid 0.
// HIST_HOURS takes whole numbers only, so 5 is kept and 5.5 refused, whereas CPU_TIME_FACTOR takes
// an exponent: 1.5e2 is 150.
TEST(QueueFactors, WeightsAndSwitches) {
    // A number must fill the whole text, so 1x is refused, and 2147483648 is already too large for
    // a weight. The switches take the words yes and NO as well as single letters, but not the
    // digit 1.
    struct Case {
        const char *lines;
        // A row sets exactly one of the two member pointers and leaves the other null; that picks
        // the field and the compare the loop uses.
        float queueInfoEnt::*weight; /* or */
        int queueInfoEnt::*flag;
        // Serves both kinds of field. The flag values 0, 1 and -1 are exact in a float, so the
        // cast back to int loses nothing.
        float want;
        const char *message; /* nullptr: no warning */
    } cases[] = {
        {"RUN_TIME_FACTOR = 0\n", &queueInfoEnt::runTimeFactor, nullptr, 0.0f, nullptr},
        {"RUN_TIME_FACTOR = -0.5\n", &queueInfoEnt::runTimeFactor, nullptr, -1.0f,
         "RUN_TIME_FACTOR <-0.5> is not a positive number; Parameter ignored."},
        {"RUN_TIME_FACTOR = abc\n", &queueInfoEnt::runTimeFactor, nullptr, -1.0f,
         "RUN_TIME_FACTOR <abc> is not a positive number; Parameter ignored."},
        {"CPU_TIME_FACTOR = 1.5e2\n", &queueInfoEnt::cpuTimeFactor, nullptr, 150.0f, nullptr},
        {"CPU_TIME_FACTOR = 1x\n", &queueInfoEnt::cpuTimeFactor, nullptr, -1.0f,
         "CPU_TIME_FACTOR <1x> is not a positive number"},
        {"RUN_JOB_FACTOR = 3\n", &queueInfoEnt::runJobFactor, nullptr, 3.0f, nullptr},
        {"COMMITTED_RUN_TIME_FACTOR = 2147483648\n", &queueInfoEnt::committedRunTimeFactor, nullptr, -1.0f,
         "COMMITTED_RUN_TIME_FACTOR <2147483648> is not a positive number; Parameter ignored."},
        {"FWD_PEND_JOB_FACTOR = 0.25\n", &queueInfoEnt::fwdPendJobFactor, nullptr, 0.25f, nullptr},
        {"FWD_PEND_JOB_FACTOR = -1\n", &queueInfoEnt::fwdPendJobFactor, nullptr, -1.0f,
         "FWD_PEND_JOB_FACTOR <-1> is not a positive number; Parameter ignored."},
        {"HIST_HOURS = 5\n", &queueInfoEnt::histHours, nullptr, 5.0f, nullptr},
        {"HIST_HOURS = 0\n", &queueInfoEnt::histHours, nullptr, 0.0f, nullptr},
        {"HIST_HOURS = 5.5\n", &queueInfoEnt::histHours, nullptr, -1.0f,
         "HIST_HOURS <5.5> is not a non-negative integer; Parameter ignored."},
        {"HIST_HOURS = -3\n", &queueInfoEnt::histHours, nullptr, -1.0f,
         "HIST_HOURS <-3> is not a non-negative"},
        {"ENABLE_HIST_RUN_TIME = yes\n", nullptr, &queueInfoEnt::enableHistRunTime, 1, nullptr},
        {"ENABLE_HIST_RUN_TIME = N\n", nullptr, &queueInfoEnt::enableHistRunTime, 0, nullptr},
        {"ENABLE_HIST_RUN_TIME = maybe\n", nullptr, &queueInfoEnt::enableHistRunTime, -1,
         "ENABLE_HIST_RUN_TIME <maybe> is not one of the valid values y|Y|n|N; Parameter ignored."},
        {"RUN_TIME_DECAY = Y\n", nullptr, &queueInfoEnt::runTimeDecay, 1, nullptr},
        {"RUN_TIME_DECAY = NO\n", nullptr, &queueInfoEnt::runTimeDecay, 0, nullptr},
        {"RUN_TIME_DECAY = 1\n", nullptr, &queueInfoEnt::runTimeDecay, -1,
         "RUN_TIME_DECAY <1> is not one of the valid values y|Y|n|N; Parameter ignored."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr) << r.log.text();
        if (c.weight)
            EXPECT_FLOAT_EQ(q->*c.weight, c.want);
        else
            EXPECT_EQ(q->*c.flag, (int)c.want);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            // The message alone is not enough: the read must also report the warning through
            // tvqerrno.
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
}

// The forward factor comes from the cluster unless the queue gives its own, and a cluster value of
// 0 counts as unset. FWD_JOB_FACTOR = 2 in the queue gives 2 for both fields, while a factor taken
// from the cluster leaves the adjustment at -1. Either one refuses a FAIRSHARE_ADJUSTMENT_FACTOR
// of the queue.
TEST(QueueFactors, ForwardJobFactorAgainstAdjustmentFactor) {
    // A refused FWD_JOB_FACTOR becomes 0 and does not fall back to the cluster's 2, so the
    // adjustment 0.3 is then let in. A factor of 0.0005 is kept as the forward factor but is too
    // small to be copied to the adjustment.
    struct Case {
        const char *what;
        float clusterFwd;    /* ParamfwdJobFactor */
        float clusterAdjust; /* ParamadjustFactor */
        const char *lines;
        // An adjust of -1 means that no adjustment factor was kept for the queue.
        float fwd, adjust;
        const char *message; /* nullptr: no warning */
    } cases[] = {
        {"the cluster's factor is the queue's", 1.5f, 0, "", 1.5f, -1.0f, nullptr},
        {"an unset cluster factor (0) lets the adjustment in", 0.0f, 0, "FAIRSHARE_ADJUSTMENT_FACTOR = 0.3\n",
         0.0f, 0.3f, nullptr},
        {"the queue's factor also adjusts", 0.0f, 0, "FWD_JOB_FACTOR = 2\n", 2.0f, 2.0f, nullptr},
        {"a tiny factor does not adjust", 0.0f, 0, "FWD_JOB_FACTOR = 0.0005\n", 0.0005f, -1.0f, nullptr},
        {"a cluster factor refuses the adjustment", 2.0f, 0, "FAIRSHARE_ADJUSTMENT_FACTOR = 0.3\n", 2.0f,
         -1.0f,
         "FAIRSHARE_ADJUSTMENT_FACTOR <0.3> is not compatiable with FWD_JOB_FACTOR; Parameter ignored."},
        {"the queue's factor refuses the adjustment", 0.0f, 0,
         "FWD_JOB_FACTOR = 4\nFAIRSHARE_ADJUSTMENT_FACTOR = 0.3\n", 4.0f, 4.0f,
         "FAIRSHARE_ADJUSTMENT_FACTOR <0.3> is not compatiable"},
        {"a bad factor is zero and lets the adjustment in", 2.0f, 0,
         "FWD_JOB_FACTOR = x\nFAIRSHARE_ADJUSTMENT_FACTOR = 0.3\n", 0.0f, 0.3f,
         "FWD_JOB_FACTOR <x> is not a positive number; Parameter ignored."},
        {"a bad adjustment", 0.0f, 0, "FAIRSHARE_ADJUSTMENT_FACTOR = -2\n", 0.0f, -1.0f,
         "FAIRSHARE_ADJUSTMENT_FACTOR <-2> is not a positive number; Parameter ignored."},
        {"a cluster adjustment beside the queue's factor", 0.0f, 0.5f, "FWD_JOB_FACTOR = 3\n", 3.0f, 3.0f,
         "FAIRSHARE_ADJUSTMENT_FACTOR  is not compatiable with FWD_JOB_FACTOR; Parameter ignored."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both cluster factors are globals that influence the read, so each row sets the two of
        // them before one(); a factor left by the row before would otherwise change this result.
        ParamfwdJobFactor = c.clusterFwd;
        ParamadjustFactor = c.clusterAdjust;
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr) << r.log.text();
        // Factors such as 0.3 and 0.0005 have no exact binary form, so the compare allows gtest's
        // few units in the last place.
        EXPECT_FLOAT_EQ(q->fwdJobFactor, c.fwd);
        EXPECT_FLOAT_EQ(q->fairshareAdjustmentFactor, c.adjust);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
}

TEST(QueueFactors, TheClusterAdjustmentLineHasNoSectionPrefix) {
    // The conflict is between this cluster value and the queue's own forward factor; with the
    // cluster value at 0 a plain FWD_JOB_FACTOR passes without a warning, as the table above
    // shows.
    ParamadjustFactor = 0.5f;
    Queues r;
    ASSERT_NE(r.one("FWD_JOB_FACTOR = 3\n"), nullptr);
    // The two blanks are part of the text: nothing stands where the message about the queue's own
    // keyword shows its value in angle brackets.
    EXPECT_TRUE(r.log.has("FAIRSHARE_ADJUSTMENT_FACTOR  is not compatiable")) << r.log.text();
    // The absence is checked over the whole log, so the section must cause no other warning with
    // that prefix. Keep it to the one line the conflict needs.
    EXPECT_FALSE(r.log.has("do_Queues")) << r.log.text();
}

// These keywords are kept as pairs of texts in queueKvps, the factor with six decimals. A refused
// value is stored too and not left out: the switch as -1 and the factor as 2147483648.000000,
// which is what 2147483647 becomes when held in a float.
TEST(QueueFactors, GpuKeywordsBecomePairs) {
    // The switch takes a single letter, so yes is refused here although ENABLE_HIST_RUN_TIME
    // accepts it. The pair of the factor comes first even when its line comes second, and a
    // section with neither keyword yields no pair.
    struct Case {
        const char *lines;
        std::vector<std::pair<std::string, std::string>> pairs;
        const char *message;
    } cases[] = {
        {"GPU_RUN_TIME_FACTOR = 1.5\n", {{"GPU_RUN_TIME_FACTOR", "1.500000"}}, nullptr},
        {"GPU_RUN_TIME_FACTOR = abc\n",
         {{"GPU_RUN_TIME_FACTOR", "2147483648.000000"}},
         "GPU_RUN_TIME_FACTOR <abc> is not a positive number; Parameter ignored."},
        {"ENABLE_GPU_HIST_RUN_TIME = y\n", {{"ENABLE_GPU_HIST_RUN_TIME", "1"}}, nullptr},
        {"ENABLE_GPU_HIST_RUN_TIME = N\n", {{"ENABLE_GPU_HIST_RUN_TIME", "0"}}, nullptr},
        {"ENABLE_GPU_HIST_RUN_TIME = yes\n",
         {{"ENABLE_GPU_HIST_RUN_TIME", "-1"}},
         "ENABLE_GPU_HIST_RUN_TIME <yes> is not one of the valid values y|Y|n|N; Parameter ignored."},
        {"ENABLE_GPU_HIST_RUN_TIME = n\nGPU_RUN_TIME_FACTOR = 0\n",
         {{"GPU_RUN_TIME_FACTOR", "0.000000"}, {"ENABLE_GPU_HIST_RUN_TIME", "0"}},
         nullptr},
        {"", {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(c.lines);
        ASSERT_NE(q, nullptr) << r.log.text();
        // Two vectors are equal only if count, order and texts agree, so an extra pair or a change
        // of order fails the row.
        std::vector<std::pair<std::string, std::string>> got;
        for (int i = 0; i < q->queueKvps.numkvs; i++)
            got.emplace_back(q->queueKvps.kvs[i].key, q->queueKvps.kvs[i].val);
        EXPECT_EQ(got, c.pairs);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
        }
    }
}

} // namespace
