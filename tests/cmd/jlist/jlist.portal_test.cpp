/* The portal form of the listing: each record as its block of "KEY:value"
 * lines. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/jlist.seam.h"
#include "tests/cmd/jobfixture.h"
#include "tests/standins/testutil.h"

using jobfixture::JobBuilder;
using jobfixture::kSubmit;

namespace {

// Builds job records by hand, prints each through displayPortalRecord and compares the captured
// text with the expected "KEY:value" block. The tests share the fixture's show(), which resets the
// printer's global state, captures descriptor 1 and returns what was written. Whole blocks are
// compared where line order matters, single lines where one rule is under test. Times hang on
// kStart, one minute after the submit time, so an expected end time is kStart plus a number of
// seconds.
const time_t kStart = kSubmit + 60;

// SetUp puts the display globals back to neutral before each test, because tests change them:
// RunningJobBlock leaves unifiedUnit at UNIT_GB. The time zone is pinned so that times do not
// depend on the machine.
struct Portal : ::testing::Test {
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        unifiedUnit = UNIT_UNDEFINED;
        cpuFactor = -1.0f;
        reasonLevel = 0;
        // The cluster query is replaced by one that answers null, so a record is printed without
        // asking a master.
        jlistOps.tq_info = []() -> struct tqInfo * {
            return nullptr;
        };
    }
    // Prints one record and returns its text. The capture works on the descriptor, below stdio, so
    // stdout must be flushed before stop() or the text would still sit in the buffer.
    std::string show(JobBuilder &b, struct jobInfoHead *head = nullptr) {
        tqtest::FdCapture out(1);
        unFormatSig = 1;
        cursor = 0;
        displayPortalRecord(&b.e, head);
        fflush(stdout);
        return out.stop();
    }
};

// The estimate is 100 s and 40 s have run, hence 60 s remaining, marked E, and an end at kStart +
// 100. Memory figures are held in Kbytes: 2048 prints as 2Mbytes.
TEST_F(Portal, RunningJobBlock) {
    JobBuilder b;
    // hostB appears twice and hostC once, which is where SLOT_NUM(2) and SLOT_NUM(1) come from.
    b.hosts({"hostB", "hostB", "hostC"});
    b.e.startTime = kStart;
    b.e.submit.runtimeEstimation = 100;
    b.e.runTime = 40;
    b.e.jobPriority = 7;
    b.e.submit.numProcessors = 2;
    b.e.submit.maxNumProcessors = 4;
    b.e.runUsage.swap = 2048; /* no memory figure: swap comes first, no blank */
    b.e.runUsage.utime = 5;
    b.e.runUsage.nthreads = 3;
    b.pidList({11, 12, 13});
    std::vector<hRusage> usage(2);
    usage[0] = {b.text("hostB"), 512, 4096, 3, 1, {}};
    // The full name must still match the plain hostC of the host list to get its slot count. A
    // swap of zero prints as 0Kbytes and is not left out.
    usage[1] = {b.text("hostC.example.com"), 10, 0, 1, 0, {}};
    b.e.hostRusage = usage.data();
    b.e.numHostRusage = 2;
    b.e.dstCluster = b.text("east");
    b.e.dstJobId = 88;
    std::string want =
        "\nJOBID:1234\nJOB_STATUS:RUN\nPREDICTEDREMAINTIME:60sE\nPREDICTEDENDTIME:" +
        std::to_string(kStart + 100) +
        "sE\nESTIMATEDRUNTIME:100s\nRUNTIME:40s\nJOBPRIORITY:7\nRUSAGE:SWAP(2Mbytes) RU_UTIME(5s)"
        "\nNUM_PROCESSORS:2 - 4\nNTHREADS:3\nPIDSTR:11 12 13"
        "\nHRUSAGE:HOST_NAME(hostB) SLOT_NUM(2) RU_UTIME(3s) RU_STIME(1s) MEM_USAGE(512Kbytes) "
        "SWAP_USAGE(4Mbytes)\nHOST_NAME(hostC.example.com) SLOT_NUM(1) RU_UTIME(1s) RU_STIME(0s) "
        "MEM_USAGE(10Kbytes) SWAP_USAGE(0Kbytes)\n"
        "JOBEXECUTIONCLUSTER:east\nREMOTEJOBID:88\n";
    EXPECT_EQ(show(b), want);

    /* with a unit for limits the figures are taken in that unit and scaled up */
    unifiedUnit = UNIT_GB;
    // Dropping the host usage shortens the block; the same 2048 now counts as Gbytes and so prints
    // as 2Tbytes.
    b.e.numHostRusage = 0;
    EXPECT_NE(show(b).find("\nRUSAGE:SWAP(2Tbytes) RU_UTIME(5s)\n"), std::string::npos) << show(b);
}

// Which figure wins, by row: a lone estimate gives E, a lone limit gives L. With both, the limit
// is used when the estimate is not shorter. An estimate already passed gives X: with 100/300 and
// 150 s run, the remaining time is 300 - 150 = 150, while the end stays at start + 100.
TEST_F(Portal, RemainingAndEndTimeMarks) {
    struct Case {
        // Estimate, run limit and elapsed run time in seconds; -1 means no estimate or no limit.
        int E, L, R;
        // Null means that no PREDICTED line may appear. The end is an offset from the start and is
        // turned into an absolute time below.
        const char *remain, *end;
    } cases[] = {
        {100, -1, 40, "60sE", "+100sE"},
        {-1, 300, 40, "260sL", "+300sL"},
        {100, 300, 150, "150sX", "+100sX"},
        {300, 300, 40, "260sL", "+300sL"}, /* the estimate no shorter than the limit */
        {100, 50, 40, "10sL", "+50sL"},
        {-1, -1, 40, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        JobBuilder b;
        b.e.startTime = kStart;
        b.e.submit.runtimeEstimation = c.E;
        b.e.submit.rLimits[9] = c.L;
        b.e.runTime = c.R;
        std::string out = show(b);
        std::string tag = std::to_string(c.E) + "/" + std::to_string(c.L);
        if (c.remain)
            EXPECT_NE(out.find(std::string("\nPREDICTEDREMAINTIME:") + c.remain + "\n"), std::string::npos)
                << tag << out;
        else
            EXPECT_EQ(out.find("PREDICTED"), std::string::npos) << tag << out;
        if (c.end) {
            // For "+100sE" atol reads 100 and stops at the s; the mark is then the rest, "sE".
            long add = atol(c.end + 1);
            std::string mark = std::string(c.end).substr(std::string(c.end).find('s'));
            EXPECT_NE(out.find("\nPREDICTEDENDTIME:" + std::to_string(kStart + add) + mark + "\n"),
                      std::string::npos)
                << tag << out;
        }
    }

    // A finished job shows its real finish time, with no letter after the s because nothing is
    // predicted.
    JobBuilder done;
    done.status(JOB_STAT_DONE);
    done.e.finishTime = kStart + 5;
    done.e.runTime = -1;
    EXPECT_NE(show(done).find("\nPREDICTEDENDTIME:" + std::to_string(kStart + 5) + "s\n"), std::string::npos);
}

// Expects two separate start predictions, one from estStartTime and one from the estResults
// record. The -1 run time keeps a RUNTIME line out of the block.
TEST_F(Portal, PendingJobShowsPredictionsLimitsAndReasons) {
    JobBuilder b;
    b.status(JOB_STAT_PEND);
    b.e.estStartTime = kStart;
    estResults est{};
    est.flag = 0x2;
    est.estJobStartTime = kStart + 30;
    b.e.estResults = &est;
    b.e.submit.runtimeEstimation = 100;
    b.e.submit.options4 = 0x2000000;
    add_pair2submit_ext(&b.e.submit.submitExt, 1030, "600");
    add_pair2submit_ext(&b.e.submit.submitExt, 1031, "900"); /* without its bit */
    add_pair2submit_ext(&b.e.submit.submitExt, 1033, "1200");
    int codes[] = {24};
    b.e.pendReasonCodes = codes;
    b.e.numPendReasons = 1;
    b.e.runTime = -1;
    std::string want = "\nJOBID:1234\nJOB_STATUS:PEND\nPREDICTEDSTARTTIME:" + std::to_string(kStart) +
                       "s\nSIMULATEDBOUNDSTARTTIME:" + std::to_string(kStart + 30) +
                       "s\nESTIMATEDRUNTIME:100s\nPLIMIT:600s\nEFFECTIVE_EPLIMIT:1200s"
                       "\nPEND_REASONS: Waiting for the next time event;\n";
    EXPECT_EQ(show(b), want);
    freeSubmitExt(&b.e.submit.submitExt);
}

// The detail text holds conversion characters. Used as a printf format it would read arguments
// that were not passed, and %n would write through one; the text must come out unchanged.
TEST_F(Portal, ReasonTextsAreDataNotFormats) {
    JobBuilder b;
    b.status(JOB_STAT_SSUSP);
    b.e.suspReasons = 0x80;
    b.e.detailReason = b.text("%s%n%d");
    b.e.runTime = -1;
    EXPECT_EQ(show(b),
              "\nJOBID:1234\nJOB_STATUS:SSUSP\nPEND_REASONS: Job was preempted by a higher priority job "
              "<%s%n%d>;\n");
}

TEST_F(Portal, ProcessListStopsAt512Characters) {
    JobBuilder b;
    b.pids.clear();
    for (int i = 0; i < 200; i++) {
        pidInfo pi{};
        pi.pid = 100000 + i;
        b.pids.push_back(pi);
    }
    b.e.runUsage.npids = (int)b.pids.size();
    // The pointer is taken after the loop because push_back may move the vector's storage.
    b.e.runUsage.pidInfo = b.pids.data();
    b.e.runTime = -1;
    std::string out = show(b);
    size_t at = out.find("\nPIDSTR:");
    ASSERT_NE(at, std::string::npos);
    // The slice starts at the newline before the key, so that newline counts in the 511
    // characters.
    std::string line = out.substr(at, out.find('\n', at + 1) - at);
    /* "\nPIDSTR:100000" and 71 more of seven characters: 511, one more would pass 512 */
    EXPECT_EQ(line.size(), 511u);
    // The first id is 100000 and 71 follow, so 100071 is the last one printed out of 200.
    EXPECT_EQ(line.substr(line.size() - 7), " 100071");
}

// A source job id of -1 prints as "-". The reason line needs a nonzero exitInfo and a status that
// equals EXIT, so EXIT combined with DONE gives none.
TEST_F(Portal, ClustersAndExitReason) {
    JobBuilder b;
    b.status(JOB_STAT_EXIT);
    b.e.runTime = -1;
    b.e.srcCluster = b.text("west");
    b.e.srcJobId = -1;
    b.e.exitInfo = 0;
    EXPECT_EQ(show(b), "\nJOBID:1234\nJOB_STATUS:EXIT\nJOBSOURCECLUSTER:west\nREMOTEJOBID:-\n");
    b.e.exitInfo = 1;
    std::string out = show(b);
    EXPECT_NE(out.find("REMOTEJOBID:-\nEXIT_REASON:"), std::string::npos) << out;
    b.status(JOB_STAT_EXIT | JOB_STAT_DONE); /* only exactly EXIT */
    EXPECT_EQ(show(b).find("EXIT_REASON"), std::string::npos);
}

} // namespace
