/*
 * Checks the codecs for reservation records by encoding, decoding and releasing them at chosen
 * protocol versions. Expected bytes come from the resv.hex vectors, and other cases round-trip
 * records built on the stack. The version travels in a TAVHeader, and the request encoders also
 * set bits in its reserved0, so decoding with the same header sees the optional parts that were
 * written. Decoded records own heap storage and go back through xdr_tavfree with the codec that
 * filled them. The xdrsize functions are held to an upper bound on the encoded length, not to the
 * exact length.
 */
#include "batch/tvq.objects/tvq.xdrresv.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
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
    return golden("resv.hex", name);
}

TEST(RsvExecCmd, NullIsOneWordAndValuesBelongToStartAndEnd) {
    TAVHeader h = hdrV(34);
    struct rsvExecCmd *none = nullptr;
    EncBuf e;
    ASSERT_TRUE(xdr_rsvExecCmd(&e.x, &none, &h));
    EXPECT_EQ(e.bytes(), (std::vector<unsigned char>{0, 0, 0, 0}));
    // A record without a path is written like a null pointer, as one word, even though its second
    // member is 2.
    struct rsvExecCmd noCmd = {nullptr, 2, nullptr};
    struct rsvExecCmd *p = &noCmd;
    EncBuf e0;
    ASSERT_TRUE(xdr_rsvExecCmd(&e0.x, &p, &h));
    EXPECT_EQ(e0.bytes().size(), 4u);
    DecBuf d0(e0.bytes());
    // The pointer starts out at a stack record, so the null result shows that the decoder
    // overwrites it and does not keep its old value.
    struct rsvExecCmd *back = &noCmd;
    ASSERT_TRUE(xdr_rsvExecCmd(&d0.x, &back, &h));
    EXPECT_EQ(back, nullptr);

    DecBuf d(vec("execcmd_two"));
    struct rsvExecCmd *c = nullptr;
    ASSERT_TRUE(xdr_rsvExecCmd(&d.x, &c, &h));
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->path, "c");
    ASSERT_NE(c->events[0].arg, nullptr);
    EXPECT_EQ(*c->events[0].arg, 5);
    EXPECT_EQ(c->events[1].arg, nullptr);
    EncBuf again;
    ASSERT_TRUE(xdr_rsvExecCmd(&again.x, &c, &h));
    EXPECT_EQ(again.bytes(), vec("execcmd_two"));
    EXPECT_GE(xdrsize_rsvExecCmd(c), (int)vec("execcmd_two").size());
    // The codec works on the address of the record pointer, so xdr_tavfree takes &c and leaves c
    // null once the record is released.
    xdr_tavfree((xdrFunc_t)xdr_rsvExecCmd, &c, &h);
    EXPECT_EQ(c, nullptr);

    /* a valued action of event 3 is refused */
    std::vector<unsigned char> bad = vec("execcmd_two");
    // Bytes 12 to 15 are one big-endian word and only its low byte changes. The value 5 that
    // belongs to this action stays in the message, so event 3 arrives with a value.
    bad[15] = 3; /* the first action's event */
    DecBuf db(bad);
    struct rsvExecCmd *r = nullptr;
    EXPECT_FALSE(xdr_rsvExecCmd(&db.x, &r, &h));
    EXPECT_EQ(r, nullptr);
}

TEST(RsvRequests, ParameterSetAndOptionsPartByVersionAndBit) {
    char name[] = "r", h1[] = "hostA", tw[] = "8:00-9:00";
    char *hosts[] = {h1};
    // Pointers left null by the empty initialiser must still encode. The missing parameter set
    // comes back from the decoder as an allocated set with no entries.
    struct addRsvRequest req = {};
    req.options = 0x80000;
    req.name = name;
    req.count1 = req.count2 = 2;
    req.numHosts = 1;
    req.hosts = hosts;
    req.timeWindow = tw;
    TAVHeader v34 = hdrV(34);
    EncBuf e(8192);
    ASSERT_TRUE(xdr_addRsvRequest(&e.x, &req, &v34));
    EXPECT_EQ(v34.reserved0 & TVQ_HDRBIT_RSVPARAMS, TVQ_HDRBIT_RSVPARAMS);
    EXPECT_GE(xdrsize_addRsvRequest(&req), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct addRsvRequest back = {};
    // The encoder has set the parameter bit in v34 by now, so this decode reads the set. The
    // position check after it proves that no byte is left over.
    ASSERT_TRUE(xdr_addRsvRequest(&d.x, &back, &v34));
    EXPECT_EQ(d.pos(), e.bytes().size());
    EXPECT_STREQ(back.hosts[0], "hostA");
    EXPECT_STREQ(back.v7, "");
    ASSERT_NE(back.params, nullptr);
    EXPECT_EQ(back.params->num_params, 0);
    xdr_tavfree((xdrFunc_t)xdr_addRsvRequest, &back, &v34);

    /* decoded at 34 without the bit the set is left on the wire unread and
     * an empty one is made */
    TAVHeader plain = hdrV(34);
    std::vector<unsigned char> noSet = e.bytes();
    // The empty set is the last eight bytes: a zero count and the zero length of its daemon time.
    // With them gone, the decode can succeed only if the clear bit in plain keeps it from reading
    // a set.
    noSet.resize(noSet.size() - 8);
    DecBuf d2(noSet);
    struct addRsvRequest b2 = {};
    ASSERT_TRUE(xdr_addRsvRequest(&d2.x, &b2, &plain));
    ASSERT_NE(b2.params, nullptr);
    EXPECT_STREQ(b2.params->daemon_time, "");
    xdr_tavfree((xdrFunc_t)xdr_addRsvRequest, &b2, &plain);

    /* the removal request: options part from 34 with bit 0x02 */
    char rn[] = "r1";
    struct rmRsvRequest rm = {rn, {7}};
    TAVHeader r34 = hdrV(34), v33 = hdrV(33);
    EncBuf er(4096);
    ASSERT_TRUE(xdr_rmRsvRequest(&er.x, &rm, &r34));
    EXPECT_EQ(r34.reserved0 & TVQ_HDRBIT_RMRSVOPT, TVQ_HDRBIT_RMRSVOPT);
    EXPECT_GE(xdrsize_rmRsvRequest(&rm), (int)er.bytes().size());
    DecBuf dr(er.bytes());
    struct rmRsvRequest rb = {};
    ASSERT_TRUE(xdr_rmRsvRequest(&dr.x, &rb, &r34));
    EXPECT_EQ(rb.opt.options, 7);
    xdr_tavfree((xdrFunc_t)xdr_rmRsvRequest, &rb, &r34);
    EncBuf e33;
    ASSERT_TRUE(xdr_rmRsvRequest(&e33.x, &rm, &v33));
    // Eight bytes hold the name alone: a length word, then r1 padded to four. The options value 7
    // is dropped at version 33, so the decode below reports 0.
    EXPECT_EQ(e33.bytes().size(), 8u);
    DecBuf d33(e33.bytes());
    struct rmRsvRequest old = {};
    ASSERT_TRUE(xdr_rmRsvRequest(&d33.x, &old, &v33));
    EXPECT_EQ(old.opt.options, 0);
    xdr_tavfree((xdrFunc_t)xdr_rmRsvRequest, &old, &v33);
}

TEST(RsvInfo, GoldenEntryOldPeersAndAFailedReply) {
    TAVHeader v20 = hdrV(20);
    DecBuf d(vec("rsvinfo_v20"));
    struct rsvInfoEnt e = {};
    ASSERT_TRUE(xdr_rsvInfoEnt(&d.x, &e, &v20));
    EXPECT_EQ(d.pos(), vec("rsvinfo_v20").size());
    EXPECT_STREQ(e.rsvId, "r1");
    EXPECT_EQ(e.hosts[0].v[3], 4);
    EXPECT_EQ(e.jobIds[0], 7);
    EXPECT_EQ(e.jobFigures[0], 9);
    ASSERT_NE(e.list, nullptr);
    EXPECT_STREQ(e.list[2], "c");
    EXPECT_EQ(e.list[3], nullptr) << "the list ends with a NULL slot";
    EXPECT_EQ(e.v12, 6);
    EXPECT_STREQ(e.rsvUnit, "");
    // No parameter set travels at version 20, yet the decoder makes one, so a reader of a decoded
    // entry finds a set there.
    ASSERT_NE(e.params, nullptr);
    EncBuf again;
    ASSERT_TRUE(xdr_rsvInfoEnt(&again.x, &e, &v20));
    EXPECT_EQ(again.bytes(), vec("rsvinfo_v20"));
    EXPECT_GE(xdrsize_rsvInfoEnt(&e), (int)vec("rsvinfo_v20").size());

    /* a version-14 peer sends no jobs, a version-19 one no list or later
     * strings */
    TAVHeader v14 = hdrV(14), v19 = hdrV(19);
    EncBuf e14, e19;
    ASSERT_TRUE(xdr_rsvInfoEnt(&e14.x, &e, &v14));
    ASSERT_TRUE(xdr_rsvInfoEnt(&e19.x, &e, &v19));
    // The difference of sixteen bytes is the jobs part, which version 19 carries for the entry's
    // one job and version 14 leaves out.
    EXPECT_EQ(e19.bytes().size(), e14.bytes().size() + 4 + 12);
    DecBuf d19(e19.bytes());
    struct rsvInfoEnt old = {};
    ASSERT_TRUE(xdr_rsvInfoEnt(&d19.x, &old, &v19));
    EXPECT_EQ(old.list, nullptr);
    EXPECT_EQ(old.v11, nullptr);
    EXPECT_EQ(old.numJobs, 1);
    // This host value was 4 when read from the version 20 vector. It is not carried at version 19
    // and decodes as 0.
    EXPECT_EQ(old.hosts[0].v[3], 0);
    xdr_tavfree((xdrFunc_t)xdr_rsvInfoEnt, &old, &v19);

    /* a reply whose third reservation fails releases the first two once */
    struct rsvInfoEnt three[3] = {e, e, e};
    struct rsvInfoReply reply = {3, 0, three};
    TAVHeader v34 = hdrV(34);
    EncBuf er(1 << 14);
    ASSERT_TRUE(xdr_rsvInfoReply(&er.x, &reply, &v34));
    EXPECT_GE(xdrsize_rsvInfoReply(&reply), (int)er.bytes().size());
    std::vector<unsigned char> cut = er.bytes();
    // Losing six bytes at the tail damages the third entry and leaves the first two whole, so the
    // decoder already owns storage when it fails.
    cut.resize(cut.size() - 6);
    DecBuf dc(cut);
    struct rsvInfoReply failed = {};
    EXPECT_FALSE(xdr_rsvInfoReply(&dc.x, &failed, &v34));
    // The failed decode has released its entries and reset both pointer and count, so nothing is
    // left here to hand to xdr_tavfree.
    EXPECT_EQ(failed.reservations, nullptr);
    EXPECT_EQ(failed.numReservations, 0);
    DecBuf dw(er.bytes());
    struct rsvInfoReply whole = {};
    ASSERT_TRUE(xdr_rsvInfoReply(&dw.x, &whole, &v34));
    EXPECT_STREQ(whole.reservations[2].list[0], "a");
    xdr_tavfree((xdrFunc_t)xdr_rsvInfoReply, &whole, &v34);
    // One release covers e and the three copies made from it.
    xdr_tavfree((xdrFunc_t)xdr_rsvInfoEnt, &e, &v20);
}

/* A parameter set that arrives cut short fails the reservation and
 * releases it; it is not reported as a failed allocation. */
TEST(RsvInfo, ADamagedParameterSetIsNotAnAllocationFailure) {
    TAVHeader v20 = hdrV(20), v35 = hdrV(35);
    DecBuf d(vec("rsvinfo_v20"));
    struct rsvInfoEnt e = {};
    ASSERT_TRUE(xdr_rsvInfoEnt(&d.x, &e, &v20));
    EncBuf whole;
    // Re-encoding at version 35 puts the parameter set at the end of the message, which the
    // version 20 vector does not have.
    ASSERT_TRUE(xdr_rsvInfoEnt(&whole.x, &e, &v35));
    xdr_tavfree((xdrFunc_t)xdr_rsvInfoEnt, &e, &v20);
    std::vector<unsigned char> cut = whole.bytes();
    cut.resize(cut.size() - 2); /* inside the set's daemon time, the last field */
    // The capture has to exist before the decode, or the lines logged by the failure would be
    // missed.
    tqtest::LogCapture cap;
    DecBuf dc(cut);
    struct rsvInfoEnt back = {};
    EXPECT_FALSE(xdr_rsvInfoEnt(&dc.x, &back, &v35));
    EXPECT_FALSE(cap.has("calloc/PKVPs")) << cap.text();
    // Fields decoded before the damaged set must be released and cleared as well, not just the set
    // itself.
    EXPECT_EQ(back.rsvId, nullptr);
    EXPECT_EQ(back.rsvUnit, nullptr);
    EXPECT_EQ(back.params, nullptr);
    EXPECT_EQ(back.list, nullptr);
}

TEST(RsvSmallRecords, AllocationAndPolicies) {
    TAVHeader v19 = hdrV(19), v34 = hdrV(34);
    char rn[] = "mem";
    struct ResAlloc a = {rn, 4, 2, 1};
    EncBuf e;
    ASSERT_TRUE(xdr_ResAlloc(&e.x, &a, &v19));
    // The name mem takes eight bytes, a length word and three letters padded to four; count and
    // used amount take eight more. The suspended amount is not sent at version 19.
    EXPECT_EQ(e.bytes().size(), 8u + 8);
    DecBuf d(e.bytes());
    struct ResAlloc b = {};
    // A preset 9 shows that the decoder stores 0 for the amount that did not arrive, and does not
    // merely leave the member alone.
    b.suspAmt = 9;
    ASSERT_TRUE(xdr_ResAlloc(&d.x, &b, &v19));
    EXPECT_EQ(b.suspAmt, 0);
    // The size function takes no version, so its result must leave room for the four-byte
    // suspended amount that version 19 omits.
    EXPECT_LE((int)e.bytes().size() + 4, xdrsize_ResAlloc(&a));
    xdr_tavfree((xdrFunc_t)xdr_ResAlloc, &b, &v19);

    char p1[] = "a", p2[] = "b", p3[] = "c", p4[] = "d";
    struct rsvPolicyInfoEnt pol = {{p1, p2, p3, p4}};
    struct rsvPolicyReply pr = {5, 1, &pol};
    EncBuf ep;
    ASSERT_TRUE(xdr_rsvPolicyReply(&ep.x, &pr, &v34));
    EXPECT_GE(xdrsize_rsvPolicyReply(&pr), (int)ep.bytes().size());
    DecBuf dp(ep.bytes());
    struct rsvPolicyReply pb = {};
    ASSERT_TRUE(xdr_rsvPolicyReply(&dp.x, &pb, &v34));
    EXPECT_EQ(pb.v1, 5);
    EXPECT_STREQ(pb.policies[0].v[3], "d");
    xdr_tavfree((xdrFunc_t)xdr_rsvPolicyReply, &pb, &v34);
}

TEST(RsvSmallRecords, GoldenRecordsBothWays) {
    using tqtest::expectGoldenBothWays;
    char r[] = "r", h[] = "h", empty[] = "", t[] = "t", x[] = "x", n[] = "n", u[] = "u";
    char *hosts[] = {h};
    {
        SCOPED_TRACE("add request");
        // The initialisers are positional and many are plain char pointers, so reordering members
        // of the struct would shift values here without a compile error.
        struct addRsvRequest add = {4, r, 2, 2, 1, hosts, empty, t, nullptr, x, n, u, nullptr};
        expectGoldenBothWays(vec("addrsv_v34"), xdr_addRsvRequest, add, hdrV(34));
        EXPECT_GE(xdrsize_addRsvRequest(&add), (int)vec("addrsv_v34").size());
    }
    {
        SCOPED_TRACE("resource allocation");
        char mem[] = "mem";
        expectGoldenBothWays(vec("resalloc_v20"), xdr_ResAlloc, ResAlloc{mem, 4, 2, 1}, hdrV(20));
    }
    {
        SCOPED_TRACE("policy reply");
        char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
        struct rsvPolicyInfoEnt pol = {{a, b, c, d}};
        expectGoldenBothWays(vec("rsvpolicy_reply"), xdr_rsvPolicyReply, rsvPolicyReply{5, 1, &pol},
                             hdrV(34));
    }
}

/* A failed allocation record or reservation unit is logged by its field. */
TEST(RsvSmallRecords, AFailedFieldIsLoggedByName) {
    using Bytes = std::vector<unsigned char>;
    TAVHeader v20 = hdrV(20), v30 = hdrV(30);
    DecBuf d(vec("rsvinfo_v20"));
    struct rsvInfoEnt e = {};
    ASSERT_TRUE(xdr_rsvInfoEnt(&d.x, &e, &v20));
    EncBuf e30;
    ASSERT_TRUE(xdr_rsvInfoEnt(&e30.x, &e, &v30));
    xdr_tavfree((xdrFunc_t)xdr_rsvInfoEnt, &e, &v20);
    Bytes unitCut = e30.bytes();
    // The unit is an empty string, just a four-byte length, so cutting two bytes leaves half of
    // that word.
    unitCut.resize(unitCut.size() - 2); /* the reservation unit is the last field below 34 */
    // A fresh zeroed record for each run keeps one case from leaving data for the next.
    auto alloc = [](XDR *x, TAVHeader *h) {
        struct ResAlloc a = {};
        return xdr_ResAlloc(x, &a, h);
    };
    // Each message stops right before the field under test. The third holds name, count 4 and used
    // amount 2, sixteen bytes that would be a whole record at version 19; version 20 also wants
    // the suspended amount, so it fails there with a different log line.
    std::vector<tqtest::FailureLine> cases = {
        {"allocation name missing", {}, alloc, v20, "xdr_ResAlloc: resName/count/usedAmt() failed."},
        {"allocation used amount missing",
         {0, 0, 0, 1, 'm', 0, 0, 0, 0, 0, 0, 4},
         alloc,
         v20,
         "xdr_ResAlloc: resName/count/usedAmt() failed."},
        {"suspended amount missing",
         {0, 0, 0, 1, 'm', 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2},
         alloc,
         v20,
         "xdr_ResAlloc: suspAmt() failed."},
        {"reservation unit cut", unitCut,
         [](XDR *x, TAVHeader *h) {
             struct rsvInfoEnt r = {};
             return xdr_rsvInfoEnt(x, &r, h);
         },
         v30, "xdr_rsvInfoEnt: xdr_var_string2/rsvUnit() failed."},
    };
    tqtest::expectFailureLines(cases);
}

} // namespace
