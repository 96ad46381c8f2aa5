/* Exit reason texts, and the accounting archive request against a stand-in
 * master that records what it was sent. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <mutex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.exitinfo.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

TEST(ExitReasons, TextsOfTheTableAndTheUnknownRow) {
    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {1, "TERM_PREEMPT: job killed after preemption"},
        {9, "TERM_FORCE_ADMIN: job killed by root or TAV administrator without time for cleanup"},
        {22, "TERM_SLURM: job terminated abnormally in SLURM"},
        {24, "TERM_CTRL_PID: job terminated after control PID died"},
        {25,
         "TERM_CWD_NOTEXIST: Current working directory is not accessible or does not exist on the execution "
         "host"},
        {33, "TERM_KUBE: job killed by TAV due to Kubernetes integration"},
        {0, "TERM_UNKNOWN: job exited, reason unknown"},
        {4, "TERM_UNKNOWN: job exited, reason unknown"},
        {23, "TERM_UNKNOWN: job exited, reason unknown"},
        {34, "TERM_UNKNOWN: job exited, reason unknown"},
        {-1, "TERM_UNKNOWN: job exited, reason unknown"},
        {-2147483647 - 1, "TERM_UNKNOWN: job exited, reason unknown"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(exitInfo2Str(c.code), c.text) << c.code;
}

TEST(ExitReasons, EveryCodeOfTheRangeHasItsOwnNameOrTheUnknownOne) {
    /* 31 codes with texts, each name once. */
    std::set<std::string> names;
    for (int code = 1; code <= 33; code++) {
        std::string t = exitInfo2Str(code);
        ASSERT_EQ(t.rfind("TERM_", 0), 0u) << code;
        if (code == 4 || code == 23)
            EXPECT_EQ(t, "TERM_UNKNOWN: job exited, reason unknown");
        else
            names.insert(t.substr(0, t.find(':')));
    }
    EXPECT_EQ(names.size(), 31u);
    EXPECT_EQ(names.count("TERM_UNKNOWN"), 0u);
}

TEST(ExitReasons, OneBufferForEveryCall) {
    const char *a = exitInfo2Str(1);
    const char *b = exitInfo2Str(2);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, "TERM_WINDOW: job killed after queue run window is closed");
}

std::mutex mu;
int archiveCalls = 0;
bool archiveAuth = false;
size_t archiveBodyLen = 99;
int16_t archiveAnswer = 0;

HubHandlerRegistrar archive(TVQ_OP_ARCHIVE_ACCT, [](HubContext &ctx, const HubRequest &req) {
    int16_t code;
    {
        std::lock_guard<std::mutex> lock(mu);
        archiveCalls++;
        archiveAuth = req.hasAuth;
        archiveBodyLen = req.body.size();
        code = archiveAnswer;
    }
    ctx.reply(code, "");
});

struct ArchiveRequest : ::testing::Test {
    StandinJhubd hub{"normal"};
    HubClient client{hub};
    void SetUp() override { hub.start(); }
};

TEST_F(ArchiveRequest, HeaderAndAuthenticationWithoutABody) {
    ASSERT_EQ(tvq_archiveAcct(), 0) << tvqerrno;
    std::lock_guard<std::mutex> lock(mu);
    EXPECT_EQ(archiveCalls, 1);
    EXPECT_TRUE(archiveAuth);
    EXPECT_EQ(archiveBodyLen, 0u);
}

TEST_F(ArchiveRequest, ARefusalIsTheMastersCode) {
    {
        std::lock_guard<std::mutex> lock(mu);
        archiveAnswer = 14;
    }
    EXPECT_EQ(tvq_archiveAcct(), -1);
    EXPECT_EQ(tvqerrno, 14);
}

TEST_F(ArchiveRequest, NoMasterFailsWithTheCallsError) {
    hub.stop();
    tvqerrno = 0;
    EXPECT_EQ(tvq_archiveAcct(), -1);
    EXPECT_NE(tvqerrno, 0);
}

} // namespace
