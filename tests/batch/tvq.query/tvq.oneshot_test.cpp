/* The small one-shot requests and the pending reason summary against a
 * stand-in master that decodes what they send and answers with a code
 * (and for two of them a record). */
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.oneshot.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_server.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

/* What the master saw, and what it answers. */
std::mutex mu;
int answerCode = 0;
std::string answerBody;
std::vector<std::string> seenHosts;
std::vector<int> seenSlots;
int64_t seenJobId = 0;
int seenOptions = 0;
int seenOpCode = 0;
bool seenAuth = false;
jobDiagnoseReq seenDiag;
std::string seenDiagFile;
std::vector<std::string> seenQueues;
jobInfoReq seenSel;

void answer(HubContext &ctx) {
    std::lock_guard<std::mutex> lock(mu);
    ctx.reply((int16_t)answerCode, answerBody);
}

HubHandlerRegistrar runjob(TVQ_OP_RUNJOB, [](HubContext &ctx, const HubRequest &req) {
    {
        std::lock_guard<std::mutex> lock(mu);
        seenOpCode = req.hdr.opCode;
        seenAuth = req.hasAuth;
        decodeHubBody(req, xdr_runJobReq, [](const runJobReq &r) {
            seenJobId = r.jobId;
            seenOptions = r.options;
            seenHosts.clear();
            seenSlots.clear();
            for (int i = 0; i < r.numHosts; i++) {
                seenHosts.push_back(r.hostname[i]);
                seenSlots.push_back(r.slots[i]);
            }
        });
    }
    answer(ctx);
});

HubHandlerRegistrar diagnose(TVQ_OP_JOBDIAGNOSE, [](HubContext &ctx, const HubRequest &req) {
    {
        std::lock_guard<std::mutex> lock(mu);
        memset(&seenDiag, 0, sizeof seenDiag);
        seenAuth = req.hasAuth;
        decodeHubBody(req, xdr_jobDiagnoseReq, [](const jobDiagnoseReq &d) {
            seenDiag = d;
            seenDiagFile = d.fileName ? d.fileName : "(null)";
            seenDiag.fileName = nullptr;
        });
    }
    answer(ctx);
});

HubHandlerRegistrar extsch(TVQ_OP_JOBEXTSCH, [](HubContext &ctx, const HubRequest &req) {
    {
        std::lock_guard<std::mutex> lock(mu);
        seenAuth = req.hasAuth;
        seenQueues.clear();
        decodeHubBody(req, xdr_jobExtschInfoReq, [](const jobExtschInfoReq &r) {
            for (int i = 0; i < r.numQueues; i++)
                seenQueues.push_back(r.queues[i]);
        });
    }
    answer(ctx);
});

HubHandlerRegistrar summary(TVQ_OP_PENDING_SUMMARY, [](HubContext &ctx, const HubRequest &req) {
    {
        std::lock_guard<std::mutex> lock(mu);
        decodeHubBody(req, xdr_jobInfoReq, [](const jobInfoReq &r) {
            seenSel.options = r.options;
            seenSel.options2 = r.options2;
        });
    }
    answer(ctx);
});

struct OneShotRequests : ::testing::Test {
    StandinJhubd hub{"normal"};
    HubClient client{hub};
    void SetUp() override {
        hub.start();
        answerCode = 0;
        answerBody.clear();
    }
};

TEST_F(OneShotRequests, ForcedRunSendsHostsWithSlotsAndTheDefaultOption) {
    char a[] = "hostA", b[] = "hostB";
    char *hosts[] = {a, b};
    int slots[] = {4, 0};
    runJobReq r = {(int64_t)3 << 32 | 77, 2, hosts, 0, slots};
    ASSERT_EQ(tvq_runjob(&r), 0) << tvqerrno;
    EXPECT_EQ(r.options, RUNJOB_OPT_NORMAL); /* in the caller's record */
    std::lock_guard<std::mutex> lock(mu);
    EXPECT_TRUE(seenAuth);
    EXPECT_EQ(seenJobId, (int64_t)3 << 32 | 77);
    EXPECT_EQ(seenOptions, RUNJOB_OPT_NORMAL);
    EXPECT_EQ(seenHosts, (std::vector<std::string>{"hostA", "hostB"}));
    EXPECT_EQ(seenSlots, (std::vector<int>{4, 0}));
}

TEST_F(OneShotRequests, ForcedRunRefusalsAndTheMastersAnswer) {
    char a[] = "hostA";
    char *hosts[] = {a};
    int bad[] = {-1};
    struct {
        runJobReq r;
        int err;
    } cases[] = {
        {{5, 1, hosts, 0x4, nullptr}, TVQE_BAD_ARG}, {{5, 0, hosts, 0, nullptr}, TVQE_BAD_ARG},
        {{5, 1, nullptr, 0, nullptr}, TVQE_BAD_ARG}, {{-3, 1, hosts, 0, nullptr}, TVQE_BAD_ARG},
        {{5, 1, hosts, 0, bad}, TVQE_BAD_ARG},
    };
    for (auto &c : cases) {
        tvqerrno = 0;
        EXPECT_EQ(tvq_runjob(&c.r), -1);
        EXPECT_EQ(tvqerrno, c.err);
    }
    EXPECT_EQ(tvq_runjob(nullptr), -1);
    EXPECT_EQ(hub.count(TVQ_OP_RUNJOB), 0);

    answerCode = 20;
    runJobReq r = {5, 1, hosts, RUNJOB_OPT_NOSTOP, nullptr};
    EXPECT_EQ(tvq_runjob(&r), -1);
    EXPECT_EQ(tvqerrno, 20);
}

TEST_F(OneShotRequests, DiagnosisAnswerIsASixteenBitCode) {
    char file[] = "/tmp/diag";
    jobDiagnoseReq d = {42, 3, file, 1, 7};
    ASSERT_EQ(tvq_jobDiagnose(&d), 0) << tvqerrno;
    {
        std::lock_guard<std::mutex> lock(mu);
        EXPECT_TRUE(seenAuth);
        EXPECT_EQ(seenDiag.jobId, 42);
        EXPECT_EQ(seenDiag.arrayIdx, 3);
        EXPECT_EQ(seenDiagFile, "/tmp/diag");
        EXPECT_EQ(seenDiag.count, 7);
    }
    answerCode = -2;
    EXPECT_EQ(tvq_jobDiagnose(&d), -1);
    EXPECT_EQ(tvqerrno, -2);
}

TEST_F(OneShotRequests, QueueUsageSendsNoAuthenticationAndHandsTheListOver) {
    char q1[] = "normal", q2[] = "night";
    char *queues[] = {q1, q2};
    jobExtschInfoReq req = {2, 0, queues};
    jobExtschInfoReply rep;
    memset(&rep, 0, sizeof rep);
    answerBody = std::string(4, '\0'); /* no job */
    ASSERT_EQ(getjobinfo4queues(&req, &rep), 0) << tvqerrno;
    {
        std::lock_guard<std::mutex> lock(mu);
        EXPECT_FALSE(seenAuth);
        EXPECT_EQ(seenQueues, (std::vector<std::string>{"normal", "night"}));
    }
    EXPECT_EQ(rep.numJobs, 0);
    EXPECT_EQ(getjobinfo4queues(nullptr, &rep), -1);

    answerCode = 18;
    EXPECT_EQ(getjobinfo4queues(&req, &rep), -5);
    EXPECT_EQ(tvqerrno, 18);
    answerCode = 0;
    answerBody = std::string("\x00\x00\x00\x05", 4); /* five jobs announced, none sent */
    EXPECT_EQ(getjobinfo4queues(&req, &rep), -5);
    EXPECT_EQ(tvqerrno, TVQE_XDR);
    EXPECT_EQ(rep.jobs, nullptr);
}

TEST_F(OneShotRequests, PendingSummaryOptionsAndNoMatchAnswer) {
    char msg[] = "Not enough slots";
    jobPendingSummaryElem main[] = {{msg, 1, 12, 3, 0}};
    jobPendingSummary s;
    memset(&s, 0, sizeof s);
    s.nMainreasons = 1;
    s.mainreasons = main;
    answerBody = encodeHubBody(xdr_jobPendingSummary, &s);
    ASSERT_FALSE(answerBody.empty());

    struct {
        int options;
        int sent;
    } cases[] = {
        {0x40000000, 0x40000000}, /* a bit outside the plain ones is a selection */
        {0x2000 | 0x80, 16},      /* the plain bits alone ask for the default */
        {0x10000 | 0x80, 16 | 0x10000},
        {0x1000, 0x1000}, /* the last-job bit stays as it is */
    };
    for (const auto &c : cases) {
        jobSelection sel;
        memset(&sel, 0, sizeof sel);
        sel.options = c.options;
        sel.userName = const_cast<char *>("alice");
        sel.options2 = 0x8;
        jobPendingSummary *got = tvq_jobpendingsummary(&sel);
        ASSERT_NE(got, nullptr) << tvqerrno;
        ASSERT_EQ(got->nMainreasons, 1);
        EXPECT_STREQ(got->mainreasons[0].reasonmsg, "Not enough slots");
        EXPECT_EQ(got->mainreasons[0].pendjobsnum, 12);
        std::lock_guard<std::mutex> lock(mu);
        EXPECT_EQ(seenSel.options, c.sent) << std::hex << c.options;
        EXPECT_EQ(seenSel.options2, 0x8); /* sent unchanged */
    }
    answerCode = TVQE_NO_MATCH;
    jobSelection sel;
    memset(&sel, 0, sizeof sel);
    sel.userName = const_cast<char *>("alice");
    ASSERT_NE(tvq_jobpendingsummary(&sel), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_NO_MATCH);
    answerCode = 18;
    EXPECT_EQ(tvq_jobpendingsummary(&sel), nullptr);
    EXPECT_EQ(tvqerrno, 18);
    sel.jobId = -2;
    EXPECT_EQ(tvq_jobpendingsummary(&sel), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

TEST(PendingSummary, ACallerOwnedRecordIsReleasedWhole) {
    auto *s = static_cast<jobPendingSummary *>(calloc(1, sizeof(jobPendingSummary)));
    s->nHostreasons = 2;
    s->hostreasons = static_cast<jobPendingSummaryElem *>(calloc(2, sizeof(jobPendingSummaryElem)));
    s->hostreasons[0].reasonmsg = strdup("a");
    s->hostreasons[1].reasonmsg = strdup("b");
    free_jobPendingSummary(s); /* ASan sees anything left */
    free_jobPendingSummary(nullptr);
}

} // namespace
