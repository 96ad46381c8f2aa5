/* The classic job query against the stateful stand-in master: the jobs
 * of its store come back as job records, selected by user. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_query.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

int notACluster(const char *) {
    return 0;
}

struct Listed {
    std::vector<std::string> commands;
    std::vector<std::string> queues;
    int openErr = 0;
    int endErr = 0;
};

Listed list(const char *user) {
    Listed out;
    struct jobSelection sel;
    memset(&sel, 0, sizeof sel);
    sel.userName = const_cast<char *>(user);
    if (tvq_openjobinfo_req(&sel) == nullptr) {
        out.openErr = tvqerrno;
        return out;
    }
    for (int i = 0; i < 100; i++) {
        struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
        if (e == nullptr) {
            out.endErr = tvqerrno;
            break;
        }
        out.commands.push_back(e->submit.command ? e->submit.command : "(null)");
        out.queues.push_back(e->submit.queue ? e->submit.queue : "(null)");
    }
    tvq_closejobinfo();
    return out;
}

struct JobQueryHub : ::testing::Test {
    StandinJhubd hub{"normal"};
    HubClient client{hub};
    void SetUp() override {
        registerJobQueryHandlers();
        tvqIsClusterName_ = notACluster;
    }
};

TEST_F(JobQueryHub, AnswerThatEndsBeforeTheLastAnnouncedRecordIsNoEndOfFile) {
    hub.preload(3, "alice");
    /* an end packet where the second record belongs: the head announced
     * three, so this is a broken answer, told apart from the end of file a
     * read after the last record gives */
    hub.setFault({HubFaultKind::End, 2});
    hub.start();
    Listed alice = list("alice");
    EXPECT_EQ(alice.openErr, 0);
    EXPECT_EQ(alice.commands.size(), 1u);
    EXPECT_EQ(alice.endErr, TVQE_PROTOCOL);
    hub.stop();
    EXPECT_TRUE(hub.errors().empty());
}

/* A head far larger than one read of the socket, decoded as it comes,
 * and then every record it announced. */
TEST_F(JobQueryHub, HeadOfManyJobsThenItsRecords) {
    const int n = 20000;
    hub.preload(n, "alice");
    hub.start();
    struct jobSelection sel;
    memset(&sel, 0, sizeof sel);
    sel.userName = const_cast<char *>("alice");
    struct jobInfoHeadExt *he = tvq_openjobinfo_req(&sel);
    ASSERT_NE(nullptr, he) << tvqerrno;
    ASSERT_EQ(n, he->head->numJobs);
    int got = 0;
    while (struct jobInfoEnt *e = tvq_readjobinfo(nullptr)) {
        ASSERT_LT(got, n);
        ASSERT_EQ(he->head->jobIds[got], e->jobId) << got;
        got++;
    }
    EXPECT_EQ(n, got);
    EXPECT_EQ(TVQE_EOF, tvqerrno);
    tvq_closejobinfo();
    hub.stop();
    EXPECT_TRUE(hub.errors().empty());
}

TEST_F(JobQueryHub, StoredJobsComeBackByUser) {
    hub.preload(3, "alice");
    hub.preload(1, "bob");
    hub.start();

    Listed alice = list("alice");
    EXPECT_EQ(alice.openErr, 0);
    EXPECT_EQ(alice.commands.size(), 3u);
    EXPECT_EQ(alice.queues, std::vector<std::string>(3, "normal"));
    EXPECT_EQ(alice.endErr, 47);
    Listed all = list("all");
    EXPECT_EQ(all.commands.size(), 4u);
    Listed nobody = list("nobody");
    EXPECT_EQ(nobody.openErr, 1) << "no matching job";
    hub.stop();
    EXPECT_EQ(hub.count(2), 3);
    EXPECT_TRUE(hub.errors().empty());
}

} // namespace
