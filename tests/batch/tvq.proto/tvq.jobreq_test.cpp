#include "batch/tvq.proto/tvq.jobreq.h"
#include "batch/tvq.objects/tvq.xdrobj.h"

#include <gtest/gtest.h>
#include <string.h>

#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

struct jobInfoReq sampleReq() {
    struct jobInfoReq r;
    memset(&r, 0, sizeof r);
    r.options = 1;
    r.userName = (char *)"u";
    jobId32To64(&r.jobId, 5, 2);
    r.jobName = (char *)"jn";
    r.queue = (char *)"q";
    r.host = (char *)"";
    r.app = (char *)"a";
    r.jobDescription = (char *)"d";
    r.jobGroup = r.projectName = r.licenseProject = r.sla = (char *)"";
    r.clusterName = (char *)"c";
    r.options2 = 3;
    r.reasonLevel = 1;
    r.rsvId = (char *)"r1";
    return r;
}

TEST(JobInfoReq, GoldenByVersion) {
    struct jobInfoReq r = sampleReq();
    add_pair2submit_ext(&r.submitExt, 1029, "x");
    add_pair2submit_ext(&r.submitExt, 1004, "y");
    for (auto [v, vec] : {std::pair{34, "jobinforeq_v34"}, std::pair{22, "jobinforeq_v22"}}) {
        SCOPED_TRACE(vec);
        TAVHeader h = hdrV(v);
        EncBuf e;
        ASSERT_TRUE(xdr_jobInfoReq(&e.x, &r, &h));
        EXPECT_EQ(e.bytes(), golden("jobquery.hex", vec));
    }
    freeSubmitExt(&r.submitExt);
}

TEST(JobInfoReq, DecoderKeepsQueryKeysAndGivesOldPeersDefaults) {
    TAVHeader h = hdrV(34);
    DecBuf d(golden("jobquery.hex", "jobinforeq_v34"));
    struct jobInfoReq r;
    ASSERT_TRUE(xdr_jobInfoReq(&d.x, &r, &h));
    int num = 0, idx = 0;
    jobId64To32(r.jobId, &num, &idx);
    EXPECT_EQ(num, 5);
    EXPECT_EQ(idx, 2);
    EXPECT_STREQ(r.jobDescription, "d");
    EXPECT_STREQ(r.rsvId, "r1");
    EXPECT_STREQ(r.clusterName, "c");
    EXPECT_EQ(r.reasonLevel, 1);
    ASSERT_NE(r.submitExt, nullptr);
    ASSERT_EQ(r.submitExt->num, 1); /* 1029 kept, 1004 dropped */
    EXPECT_EQ(r.submitExt->keys[0], 1029);
    EXPECT_STREQ(r.submitExt->values[0], "x");
    xdr_tavfree((xdrFunc_t)xdr_jobInfoReq, &r, &h);
    EXPECT_EQ(r.submitExt, nullptr);
    EXPECT_EQ(r.userName, nullptr);

    TAVHeader h22 = hdrV(22);
    DecBuf d22(golden("jobquery.hex", "jobinforeq_v22"));
    ASSERT_TRUE(xdr_jobInfoReq(&d22.x, &r, &h22));
    EXPECT_EQ(d22.pos(), golden("jobquery.hex", "jobinforeq_v22").size());
    EXPECT_STREQ(r.jobDescription, "");
    EXPECT_STREQ(r.projectName, "");
    EXPECT_STREQ(r.sla, "");
    EXPECT_EQ(r.submitExt, nullptr);
    EXPECT_EQ(r.reasonLevel, 0);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoReq, &r, &h22);

    /* A version-7 peer sends no array index. */
    TAVHeader h7 = hdrV(7);
    std::vector<unsigned char> v7 = {0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    DecBuf d7(v7);
    ASSERT_TRUE(xdr_jobInfoReq(&d7.x, &r, &h7));
    EXPECT_EQ(r.jobId, 9);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoReq, &r, &h7);
}

TEST(JobInfoReq, FailuresReleaseAndAFullSetFails) {
    TAVHeader h = hdrV(34);
    auto good = golden("jobquery.hex", "jobinforeq_v34");
    for (size_t n = 0; n < good.size(); n += 4) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + (long)n);
        DecBuf d(cut);
        struct jobInfoReq r;
        EXPECT_FALSE(xdr_jobInfoReq(&d.x, &r, &h)) << n;
        EXPECT_EQ(r.userName, nullptr);
        EXPECT_EQ(r.submitExt, nullptr);
    }
    /* Six ids of the query's own fields leave room for 34 extension pairs. */
    struct jobInfoReq r = sampleReq();
    for (int k = 0; k < 35; k++)
        add_pair2submit_ext(&r.submitExt, 2000 + k, "v");
    EncBuf e;
    EXPECT_FALSE(xdr_jobInfoReq(&e.x, &r, &h));
    TAVHeader h22 = hdrV(22);
    EncBuf e22;
    EXPECT_FALSE(xdr_jobInfoReq(&e22.x, &r, &h22));
    freeSubmitExt(&r.submitExt);
    r = sampleReq();
    r.sla = nullptr;
    EncBuf e2;
    EXPECT_FALSE(xdr_jobInfoReq(&e2.x, &r, &h));
}

TEST(JobInfoQuery, GoldenColumnsAndSet) {
    int64_t cols[3] = {1, 0x100000005LL, -2};
    struct jobInfoQuery q = {3, cols, (char *)"ab", nullptr};
    add_pair2submit_ext(&q.ext, 1003, "v");
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_jobInfoQuery(&e.x, &q, &h));
    EXPECT_EQ(e.bytes(), golden("jobquery.hex", "jobinfoquery_v34"));
    freeSubmitExt(&q.ext);

    DecBuf d(golden("jobquery.hex", "jobinfoquery_v34"));
    struct jobInfoQuery r;
    ASSERT_TRUE(xdr_jobInfoQuery(&d.x, &r, &h));
    ASSERT_EQ(r.numCols, 3);
    EXPECT_EQ(r.cols[1], 5);
    EXPECT_EQ(r.cols[2], -2);
    EXPECT_STREQ(r.queryText, "ab");
    ASSERT_NE(r.ext, nullptr);
    EXPECT_EQ(r.ext->keys[0], 1003);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoQuery, &r, &h);
    EXPECT_EQ(r.cols, nullptr);
    EXPECT_EQ(r.ext, nullptr);

    int64_t one = 7;
    struct jobInfoQuery q25 = {1, &one, nullptr, nullptr};
    add_pair2submit_ext(&q25.ext, 1003, "not sent");
    TAVHeader h25 = hdrV(25);
    EncBuf e25;
    ASSERT_TRUE(xdr_jobInfoQuery(&e25.x, &q25, &h25));
    EXPECT_EQ(e25.bytes(), golden("jobquery.hex", "jobinfoquery_v25"));
    freeSubmitExt(&q25.ext);

    std::vector<unsigned char> huge = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
    DecBuf dh(huge);
    EXPECT_FALSE(xdr_jobInfoQuery(&dh.x, &r, &h));
    EXPECT_EQ(r.numCols, 0);
    EXPECT_EQ(r.cols, nullptr);
}

TEST(JobInfoQuery, Sizes) {
    int64_t cols[3] = {1, 2, 3};
    struct jobInfoQuery q = {3, cols, nullptr, nullptr};
    EXPECT_EQ(sizeofJobInfoQuery(&q), 80);
    submit_ext empty = {0, nullptr, nullptr};
    q.ext = &empty;
    EXPECT_EQ(sizeofJobInfoQuery(&q), 84);
    EXPECT_EQ(xdrsize_longId(nullptr), 8);
    EXPECT_EQ(xdrsize_qgInfo(nullptr), 0);
    char *hosts[2] = {(char *)"abc", nullptr};
    struct qgInfo qg = {0, 0, 0, (char *)"req", 2, hosts, 0, nullptr};
    EXPECT_EQ(xdrsize_qgInfo(&qg), 96 + 4 + 4 + (4 + 8) + 8 + 4);
    EXPECT_EQ(xdrsize_debugReq(nullptr), 0);
}

TEST(HRusage, LargeMemoryTravelsInTheTrailingWords) {
    struct hRusage hr;
    memset(&hr, 0, sizeof hr);
    hr.hostName = (char *)"h";
    hr.mem = 3000000000LL;
    hr.swap = 7;
    hr.utime = 5000000000LL;
    hr.stime = 3;
    hr.pkvps.daemon_time = (char *)"";
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_hRusage(&e.x, &hr, &h));
    EXPECT_EQ(e.bytes(), golden("jobquery.hex", "hrusage_v34_bigmem"));
    EXPECT_TRUE(h.reserved0 & HRUSAGE_MEM64);

    DecBuf d(golden("jobquery.hex", "hrusage_v34_bigmem"));
    struct hRusage r;
    ASSERT_TRUE(xdr_hRusage(&d.x, &r, &h));
    EXPECT_EQ(r.mem, 3000000000LL);
    EXPECT_EQ(r.utime, 5000000000LL);
    EXPECT_STREQ(r.hostName, "h");
    xdr_tavfree((xdrFunc_t)xdr_hRusage, &r, &h);
    EXPECT_EQ(r.hostName, nullptr);

    /* Without the header bit the decoder keeps the 0 of the int field. */
    TAVHeader plain = hdrV(34);
    DecBuf d2(golden("jobquery.hex", "hrusage_v34_bigmem"));
    ASSERT_TRUE(xdr_hRusage(&d2.x, &r, &plain));
    EXPECT_EQ(r.mem, 0);
    EXPECT_EQ(r.swap, 7);
    xdr_tavfree((xdrFunc_t)xdr_hRusage, &r, &plain);
}

} // namespace

TEST(GroupInfoReplySize, FollowsTheEstimate) {
    struct userShares shares[2] = {{(char *)"abc", 1}, {nullptr, 2}};
    char *policy[2] = {(char *)"fairshare", nullptr};
    struct groupInfoEnt g[2];
    memset(g, 0, sizeof g);
    g[0].groupName = (char *)"grp1";          /* r = 4 */
    g[0].groupMember = (char *)"hostA hostB"; /* r = 12 */
    g[1].groupName = (char *)"g";             /* r = 0 */
    g[1].groupMember = (char *)"all";         /* r = 4 */
    g[1].groupAdmin = (char *)"admin1";       /* r = 4 */
    g[1].numUserShares = 2;
    g[1].userShares = shares;
    g[1].numFsPolicy = 2;
    g[1].fsPolicy = policy;
    struct groupInfoReply none = {0, nullptr}, one = {1, g}, two = {2, g};
    EXPECT_EQ(sizeofGroupInfoReply(nullptr), 0);
    EXPECT_EQ(sizeofGroupInfoReply(&none), 20);
    const int first = 100 + (4 + 4) + (12 + 12) + 12;
    EXPECT_EQ(sizeofGroupInfoReply(&one), 20 + first);
    const int second = 100 + (0 + 4) + (4 + 4 + 4 + 8) + 12 + (4 + 28) + (0 + 28) + (8 + 8) + (0 + 8);
    EXPECT_EQ(sizeofGroupInfoReply(&two), 20 + first + second);
}
