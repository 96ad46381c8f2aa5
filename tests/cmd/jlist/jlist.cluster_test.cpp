/* jlist as a user runs it: jobs submitted with the built jsend to the
 * stand-in cluster program (a stand-in master batch daemon and load
 * information daemon on 127.0.0.1), then listed with the built jlist. */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cmd/clusterfixture.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::binary;
using tqtest::Cluster;
using tqtest::CmdRun;
using tqtest::runCmd;

std::string cell(const std::string &text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string minuteOf(time_t t) {
    struct tm tmv;
    gmtime_r(&t, &tmv);
    char buf[32];
    strftime(buf, sizeof buf, "%b %e %H:%M", &tmv);
    return buf;
}

const char *kHeader = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";

/* A cluster holding one job submitted with "jsend -q normal -J name sleep
 * 10"; expectedRows hold that job's line of the default table. */
struct OneJob : ::testing::Test {
    Cluster cluster;
    std::vector<std::string> expectedRows; /* one per minute the submission may have fallen in */
    void SetUp() override {
        if (access(binary("tests/standin_cluster").c_str(), X_OK) != 0)
            GTEST_SKIP() << "no stand-in cluster program";
        ASSERT_TRUE(cluster.ready);
        struct passwd *pw = getpwuid(getuid());
        ASSERT_NE(nullptr, pw);
        std::string user = pw->pw_name;
        char host[256] = "";
        ASSERT_EQ(0, gethostname(host, sizeof host - 1));
        std::string from(host);
        from = from.substr(0, from.find('.'));
        if (user.size() > 7 || from.size() > 11) GTEST_SKIP() << "names too long for uncut cells";

        time_t before = time(nullptr);
        CmdRun sent = runCmd(cluster, "jsend", {"-q", "normal", "-J", "name", "sleep", "10"});
        time_t after = time(nullptr);
        ASSERT_EQ(0, sent.status) << sent.err;
        ASSERT_EQ("Job <1> is submitted to queue <normal>.\n", sent.out);
        for (time_t t : {before, after}) {
            expectedRows.push_back("1       " + cell(user, 8) + "PEND  normal     " + cell(from, 12) +
                                   "            name       " + minuteOf(t) + "\n");
        }
    }
    void expectTable(const std::string &text) {
        EXPECT_TRUE(text == kHeader + expectedRows[0] || text == kHeader + expectedRows[1]) << text;
    }
};

} // namespace

TEST(JlistCluster, NothingToListIsSaidAndIsNoFailure) {
    if (access(binary("tests/standin_cluster").c_str(), X_OK) != 0)
        GTEST_SKIP() << "no stand-in cluster program";
    Cluster cluster;
    ASSERT_TRUE(cluster.ready);
    /* the column query (the default) and the whole-record query (-p) */
    for (std::vector<const char *> args : {std::vector<const char *>{}, std::vector<const char *>{"-p"}}) {
        SCOPED_TRACE(args.empty() ? "jlist" : "jlist -p");
        CmdRun r = runCmd(cluster, "jlist", args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find(" job found\n")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("failed")) << r.err;
    }
}

TEST_F(OneJob, PendingListingShowsTheSubmittedJob) {
    /* the whole-record query, with the job's pending reason under its row */
    CmdRun r = runCmd(cluster, "jlist", {"-p"});
    EXPECT_EQ(0, r.status) << r.err;
    size_t rowEnd = r.out.find('\n', strlen(kHeader));
    ASSERT_NE(std::string::npos, rowEnd) << r.out;
    expectTable(r.out.substr(0, rowEnd + 1));
    EXPECT_EQ(" New job is waiting for scheduling;\n", r.out.substr(rowEnd + 1));
    /* another user's view of the same queue finds nothing of theirs */
    CmdRun other = runCmd(cluster, "jlist", {"-p", "-u", "nosuchuser1"});
    EXPECT_EQ("", other.out);
}

TEST_F(OneJob, DefaultListingShowsTheSubmittedJob) {
    CmdRun r = runCmd(cluster, "jlist", {});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    expectTable(r.out);
}

TEST_F(OneJob, SuspendedListingShowsWhyAHeldJobWaits) {
    CmdRun held = runCmd(cluster, "jsend", {"-H", "-q", "normal", "sleep", "10"});
    ASSERT_EQ(0, held.status) << held.err;
    ASSERT_EQ("Job <2> is submitted to queue <normal>.\n", held.out);
    CmdRun r = runCmd(cluster, "jlist", {"-s", "2"});
    EXPECT_EQ(0, r.status) << r.err;
    size_t rowEnd = r.out.find('\n', strlen(kHeader));
    ASSERT_NE(std::string::npos, rowEnd) << r.out;
    EXPECT_EQ(0u, r.out.find(kHeader)) << r.out;
    EXPECT_EQ("2       ", r.out.substr(strlen(kHeader), 8)) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("PSUSP")) << r.out;
    EXPECT_EQ(" Job was suspended by the user while pending;\n", r.out.substr(rowEnd + 1));
}
