#include "batch/tvq.objects/tvq.xdrctrl.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"
#include "tests/base/lib/golden_codec.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

std::vector<unsigned char> vec(const char *name) {
    return golden("smallobjects.hex", name);
}

TEST(MigrationRequest, LongHostNamesTravelApartAndComeBackInOrder) {
    std::string longName(63, 'h');
    char a[] = "a", b[] = "b";
    char *hosts[] = {a, longName.data(), b};
    struct migReq r = {};
    jobId32To64(&r.jobId, 1234, 5);
    r.numAskedHosts = 3;
    r.askedHosts = hosts;
    r.v5 = -1;
    char empty[] = "";
    r.v6 = empty;
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_migReq(&e.x, &r, &v34));
    EXPECT_EQ(e.bytes(), vec("migreq_v34"));

    DecBuf d(vec("migreq_v34"));
    struct migReq back = {};
    ASSERT_TRUE(xdr_migReq(&d.x, &back, &v34));
    ASSERT_EQ(back.numAskedHosts, 3);
    EXPECT_STREQ(back.askedHosts[0], "a");
    EXPECT_EQ(std::string(back.askedHosts[1]), longName);
    EXPECT_STREQ(back.askedHosts[2], "b");
    EXPECT_EQ(back.jobId >> 32, 5);
    EXPECT_EQ(back.v5, -1);
    xdr_tavfree((xdrFunc_t)xdr_migReq, &back, &v34);

    /* a version-21 peer is sent only the short names */
    TAVHeader v21 = hdrV(21);
    EncBuf e21;
    ASSERT_TRUE(xdr_migReq(&e21.x, &r, &v21));
    DecBuf d21(e21.bytes());
    struct migReq old = {};
    ASSERT_TRUE(xdr_migReq(&d21.x, &old, &v21));
    ASSERT_EQ(old.numAskedHosts, 2);
    EXPECT_STREQ(old.askedHosts[1], "b");
    EXPECT_EQ(old.v5, -1);
    EXPECT_STREQ(old.v6, "");
    xdr_tavfree((xdrFunc_t)xdr_migReq, &old, &v21);

    /* a long name whose position lies outside the list is refused */
    std::vector<unsigned char> bad = vec("migreq_v34");
    bad[39] = 9; /* the long host's position */
    DecBuf db(bad);
    struct migReq refused = {};
    EXPECT_FALSE(xdr_migReq(&db.x, &refused, &v34));
    EXPECT_EQ(refused.askedHosts, nullptr);
}

TEST(SmallRequests, OldPeersGetTheirDefaults) {
    /* a control request of a version-12 peer has no message */
    TAVHeader v12 = hdrV(12), v34 = hdrV(34), v7 = hdrV(7);
    char name[] = "host1";
    struct controlReq c = {3, name, nullptr};
    EncBuf e;
    ASSERT_TRUE(xdr_controlReq(&e.x, &c, &v12));
    DecBuf d(e.bytes());
    struct controlReq back = {};
    ASSERT_TRUE(xdr_controlReq(&d.x, &back, &v12));
    EXPECT_STREQ(back.name, "host1");
    EXPECT_STREQ(back.message, "");
    xdr_tavfree((xdrFunc_t)xdr_controlReq, &back, &v12);
    /* a missing message cannot be sent to a newer peer */
    EncBuf e2;
    EXPECT_FALSE(xdr_controlReq(&e2.x, &c, &v34));

    /* a job switch of a version-7 peer has index 0; the size is fixed */
    struct jobSwitchReq s = {};
    jobId32To64(&s.jobId, 77, 3);
    strcpy(s.queue, "night");
    EncBuf e3;
    ASSERT_TRUE(xdr_jobSwitchReq(&e3.x, &s, &v34));
    EXPECT_LE((int)e3.bytes().size(), xdrsize_jobSwitchReq());
    std::vector<unsigned char> b = e3.bytes();
    b.resize(b.size() - 4);
    DecBuf d3(b);
    struct jobSwitchReq old = {};
    ASSERT_TRUE(xdr_jobSwitchReq(&d3.x, &old, &v7));
    EXPECT_EQ(old.jobId, 77);
    EXPECT_STREQ(old.queue, "night");

    /* a queue name of 61 characters does not fit its field */
    std::vector<unsigned char> over = {0, 0, 0, 1, 0, 0, 0, 61};
    over.insert(over.end(), 64, 'q');
    DecBuf d4(over);
    EXPECT_FALSE(xdr_jobSwitchReq(&d4.x, &old, &v34));

    /* the peek reply's file name is at most 256 characters */
    char file[] = "/out", dir[] = "/spool";
    struct jobPeekReply p = {file, dir};
    EncBuf e5;
    ASSERT_TRUE(xdr_jobPeekReply(&e5.x, &p, &v34));
    DecBuf d5(e5.bytes());
    struct jobPeekReply pb = {};
    ASSERT_TRUE(xdr_jobPeekReply(&d5.x, &pb, &v34));
    EXPECT_STREQ(pb.outFile, "/out");
    EXPECT_STREQ(pb.v2, "/spool");
    xdr_tavfree((xdrFunc_t)xdr_jobPeekReply, &pb, &v34);

    char h1[] = "h1", msg[] = "m";
    char *hosts[] = {h1};
    struct ctrlReqHostList hl = {1, 1, hosts, msg};
    EncBuf e6;
    ASSERT_TRUE(xdr_ctrlReqHostList(&e6.x, &hl, &v34));
    EXPECT_GE(xdr_sizeCtrlReqHostList(&hl), (int)e6.bytes().size());
}

/* The small requests in their wire order: the job ID's array index travels
 * apart from its job number, after the other fields. */
TEST(SmallRequests, GoldenRecordsBothWays) {
    using tqtest::expectGoldenBothWays;
    TAVHeader h = hdrV(34);
    int64_t job = 0;
    jobId32To64(&job, 77, 2);
    char hub[] = "hub", m[] = "m", a[] = "a", b[] = "b";
    char *hosts[] = {a, b};
    struct jobSwitchReq sw = {};
    sw.jobId = job;
    strcpy(sw.queue, "q1");
    {
        SCOPED_TRACE("control request");
        expectGoldenBothWays(vec("control_req"), xdr_controlReq, controlReq{3, hub, m}, h);
    }
    {
        SCOPED_TRACE("host list control request");
        expectGoldenBothWays(vec("host_list_ctrl_req"), xdr_ctrlReqHostList, ctrlReqHostList{2, 2, hosts, m},
                             h);
    }
    {
        SCOPED_TRACE("job peek request");
        expectGoldenBothWays(vec("job_peek_req"), xdr_jobPeekReq, jobPeekReq{job}, h);
    }
    {
        SCOPED_TRACE("job move request");
        expectGoldenBothWays(vec("job_move_req"), xdr_jobMoveReq, jobMoveReq{1, job, 5}, h);
    }
    {
        SCOPED_TRACE("job switch request");
        expectGoldenBothWays(vec("job_switch_req"), xdr_jobSwitchReq, sw, h);
    }
}

} // namespace
