#include "batch/tvq.objects/tvq.xdrcluster.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"
#include "tests/base/lib/golden_codec.h"
#include "tests/standins/testutil.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

std::vector<unsigned char> vec(const char *name) {
    return golden("smallobjects.hex", name);
}

TEST(ClusterInfo, GoldenReplyGatesAndDecodeStorage) {
    TAVHeader v11 = hdrV(11);
    DecBuf d(vec("cinfo_reply_v11"));
    struct cInfoReply r = {};
    ASSERT_TRUE(xdr_cInfoReply(&d.x, &r, &v11));
    ASSERT_EQ(r.rmbInfo.numClusters, 1);
    EXPECT_STREQ(r.rmbInfo.clusters[0].cluster, "c1");
    EXPECT_STREQ(r.rmbInfo.clusters[0].queues[0].name2, "q2");
    EXPECT_EQ(r.rmbInfo.clusters[0].numApps, 0);
    EXPECT_EQ(r.v2, 7);
    ASSERT_EQ(r.numConsumers, 1);
    EXPECT_STREQ(r.consumers[0].cluster, "c2");
    EncBuf e;
    ASSERT_TRUE(xdr_cInfoReply(&e.x, &r, &v11));
    EXPECT_EQ(e.bytes(), vec("cinfo_reply_v11"));
    EXPECT_GE(xdrSize_cInfoReply(&r), (int)e.bytes().size());

    /* below version 11 only the cluster list; the rest keeps its values */
    TAVHeader v10 = hdrV(10);
    std::vector<unsigned char> list = vec("cinfo_reply_v11");
    list.resize(52);
    DecBuf d10(list);
    struct cInfoReply old = {};
    old.v2 = 99;
    old.numConsumers = 5;
    ASSERT_TRUE(xdr_cInfoReply(&d10.x, &old, &v10));
    EXPECT_EQ(old.v2, 99);
    EXPECT_EQ(old.numConsumers, 5);
    ASSERT_EQ(old.rmbInfo.numClusters, 1);
    EXPECT_STREQ(old.rmbInfo.clusters[0].cluster, "c1");
    /* the second decode of the cluster list released the first one's (a
     * leak or a double release shows in the sanitizer build) */
    xdr_tavfree((xdrFunc_t)xdr_cInfoReply, &r, &v11);
    xdr_tavfree((xdrFunc_t)xdr_rmbInfoReply, &old.rmbInfo, &v10);
}

TEST(SharedResources, AFailedInstanceKeepsTheOnesBeforeIt) {
    char v1[] = "1", v2[] = "2", h[] = "hostA";
    char *hosts[] = {h};
    struct tvqShareResourceInstance in[3] = {{v1, v2, 1, hosts}, {v1, v2, 1, hosts}, {v1, v2, 1, hosts}};
    char name[] = "lic";
    struct tvqSharedResourceInfo res = {name, 3, in};
    struct tvqShareResourceInfoReply r = {1, &res, 4};
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_tvqShareResourceInfoReply(&e.x, &r, &v34));
    DecBuf d(e.bytes());
    struct tvqShareResourceInfoReply back = {};
    ASSERT_TRUE(xdr_tvqShareResourceInfoReply(&d.x, &back, &v34));
    EXPECT_EQ(back.v3, 4);
    ASSERT_EQ(back.numResources, 1);
    EXPECT_STREQ(back.resources[0].instances[2].hosts[0], "hostA");
    xdr_tavfree((xdrFunc_t)xdr_tvqShareResourceInfoReply, &back, &v34);

    /* a third instance with a negative host count fails; the two before it
     * stay counted so that the free pass releases exactly them */
    EncBuf er;
    ASSERT_TRUE(xdr_tvqSharedResourceInfo(&er.x, &res, &v34));
    std::vector<unsigned char> bad = er.bytes();
    size_t hostCount = bad.size() - 16; /* the last instance: frame, "1", "2", count, "hostA" */
    for (int i = 0; i < 4; i++)
        bad[hostCount + i] = 0xFF;
    DecBuf dr(bad);
    struct tvqSharedResourceInfo part = {};
    EXPECT_FALSE(xdr_tvqSharedResourceInfo(&dr.x, &part, &v34));
    EXPECT_EQ(part.numInstances, 2);
    xdr_tavfree((xdrFunc_t)xdr_tvqSharedResourceInfo, &part, &v34);
    /* inside a reply the failed resource is released with what it read */
    std::vector<unsigned char> whole = e.bytes();
    for (int i = 0; i < 4; i++)
        whole[whole.size() - 16 + i] = 0xFF;
    DecBuf dw(whole);
    struct tvqShareResourceInfoReply failed = {};
    EXPECT_FALSE(xdr_tvqShareResourceInfoReply(&dw.x, &failed, &v34));
    EXPECT_EQ(failed.numResources, 0);
    xdr_tavfree((xdrFunc_t)xdr_tvqShareResourceInfoReply, &failed, &v34);

    /* a host name of 65 characters does not fit */
    std::string longHost(65, 'x');
    char *lh[] = {longHost.data()};
    struct tvqShareResourceInstance big = {v1, v2, 1, lh};
    EncBuf e2;
    EXPECT_FALSE(xdr_tvqShareResourceInstance(&e2.x, &big, &v34));
}

TEST(ClusterInfo, RequestIsACountAndTheNames) {
    char c1[] = "c1", c2[] = "c2";
    char *names[] = {c1, c2};
    tqtest::expectGoldenBothWays(vec("cinfo_req"), xdr_cInfoReq, cInfoReq{2, names}, hdrV(34));
}

TEST(SharedResources, GoldenReplyBothWays) {
    char x[] = "x", y[] = "y", h[] = "h", r[] = "r";
    char *hosts[] = {h};
    struct tvqShareResourceInstance inst = {x, y, 1, hosts};
    struct tvqSharedResourceInfo res = {r, 1, &inst};
    tqtest::expectGoldenBothWays(vec("share_res_reply"), xdr_tvqShareResourceInfoReply,
                                 tvqShareResourceInfoReply{1, &res, 7}, hdrV(34));
}

/* A damaged application entry fails the cluster entry; only a failed
 * allocation of the entries is logged as one, whatever error an earlier
 * call left behind. */
TEST(ClusterInfo, ADamagedApplicationEntryIsNotAFailedAllocation) {
    char c[] = "c1", a1[] = "a", a2[] = "b";
    struct rmbCluAppEnt app = {a1, a2, 0, nullptr};
    struct rmbCluInfoEnt ent = {c, 0, nullptr, 1, &app};
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_rmbCluInfoEnt(&e.x, &ent, &v34));
    std::vector<unsigned char> cut = e.bytes();
    cut.resize(cut.size() - 6); /* inside the application entry */
    DecBuf d(cut);
    struct rmbCluInfoEnt back = {};
    tqerrno = TQE_MALLOC;
    tqtest::LogCapture cap;
    EXPECT_FALSE(xdr_rmbCluInfoEnt(&d.x, &back, &v34));
    EXPECT_FALSE(cap.has("calloc")) << cap.text();
    EXPECT_EQ(back.apps, nullptr);
    EXPECT_EQ(back.numApps, 0);
    EXPECT_EQ(back.cluster, nullptr);
}

} // namespace
