/*
 * Checks the XDR codecs for mega host, broker and multi-cluster replies against golden byte
 * vectors and by round trips, under a version 34 header throughout. The tests build their input
 * from stack strings and arrays, encode it, and hold the size estimate to be no smaller than the
 * encoded bytes. Replies the decoder filled go back through xdr_tavfree with the header they were
 * decoded under; hand-built ones must not, since they point at stack memory.
 */
#include "batch/tvq.objects/tvq.xdrmega.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "base/lib/lib.xdr.h"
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

TEST(MegaHosts, BigFiguresTravelInFull) {
    char m[] = "m", t[] = "t", md[] = "md", r[] = "r", s[] = "s", h1[] = "h1";
    char *list[] = {h1};
    struct megaHostInfo mh = {};
    char *strs[] = {m, t, md, r, s};
    for (int i = 0; i < 5; i++)
        mh.v1to5[i] = strs[i];
    // This is 2^32, one more than a 32-bit word can hold, so the encoder has to choose the 64-bit
    // form. mh.flags starts at zero, so the MEGAHOST_LONG64 bit checked below was set by the
    // encoder in the caller's structure.
    mh.v6 = 4294967296LL;
    mh.v7 = 5;
    mh.v8 = 2;
    mh.numList1 = 1;
    mh.list1 = list;
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_megaHostInfo(&e.x, &mh, &v34));
    EXPECT_EQ(e.bytes(), vec("megahost_big"));
    EXPECT_EQ(mh.flags & MEGAHOST_LONG64, MEGAHOST_LONG64);
    EXPECT_GE(xdrsize_megaHostInfo(&mh), (int)e.bytes().size());
    DecBuf d(vec("megahost_big"));
    struct megaHostInfo back = {};
    ASSERT_TRUE(xdr_megaHostInfo(&d.x, &back, &v34));
    EXPECT_EQ(back.v6, 4294967296LL);
    EXPECT_STREQ(back.list1[0], "h1");
    xdr_tavfree((xdrFunc_t)xdr_megaHostInfo, &back, &v34);

    /* without the flag the single words stay, sign-extended */
    std::vector<unsigned char> b = vec("megahost_big");
    b[71] = 0;                                              /* flags */
    // With the flag cleared, the big-endian word in bytes 44 to 47 is the whole value. 0xFFFFFFFF
    // has to widen to -1 in the 64-bit field, not to 4294967295.
    b[47] = 0xFF, b[46] = 0xFF, b[45] = 0xFF, b[44] = 0xFF; /* field 7 as one word: -1 */
    // The decoder must not look for the 64-bit tail once the flag is clear, so decoding has to
    // succeed without these 16 bytes.
    b.resize(b.size() - 16);
    DecBuf d2(b);
    struct megaHostInfo small = {};
    ASSERT_TRUE(xdr_megaHostInfo(&d2.x, &small, &v34));
    EXPECT_EQ(small.v7, -1);
    xdr_tavfree((xdrFunc_t)xdr_megaHostInfo, &small, &v34);

    /* a grid broker reply whose third element fails is left empty */
    struct megaHostInfo three[3] = {mh, mh, mh};
    struct gridBrokerInfoReply gr = {3, 0, three};
    EncBuf e3;
    ASSERT_TRUE(xdr_gridBrokerInfoReply(&e3.x, &gr, &v34));
    std::vector<unsigned char> cut = e3.bytes();
    cut.resize(cut.size() - 20);
    DecBuf d3(cut);
    struct gridBrokerInfoReply gb = {};
    EXPECT_FALSE(xdr_gridBrokerInfoReply(&d3.x, &gb, &v34));
    // The first two elements decode before the third runs out of bytes. Count and pointer must
    // still return to zero, so a caller has nothing to free after a failure.
    EXPECT_EQ(gb.numMegaHosts, 0);
    EXPECT_EQ(gb.megaHosts, nullptr);
}

TEST(MegaHosts, MultiClusterReplyRoundTrips) {
    char a[] = "a", b[] = "b", c[] = "c", l[] = "l", v[] = "v";
    char *list[] = {l};
    struct noqNameValue nv = {l, 1.5f};
    struct noqNameText nt = {l, v};
    struct noqMegaHost mh = {};
    mh.v1to3[0] = a;
    mh.v1to3[1] = b;
    mh.v1to3[2] = c;
    mh.numList2 = 1;
    mh.list2 = list;
    mh.numValues = 1;
    mh.values = &nv;
    mh.numTexts = 1;
    mh.texts = &nt;
    char *names[] = {a};
    struct noqMegaHostInfo info = {1, names, 1, &mh};
    struct noqMegaHostInfo none = {};
    struct noqMegaHostInfoReply r = {&info, &none};
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_noqMegaHostInfoReply(&e.x, &r, &v34));
    EXPECT_GE(xdrsize_noqMegaHostInfoReply(&r), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct noqMegaHostInfoReply back = {};
    ASSERT_TRUE(xdr_noqMegaHostInfoReply(&d.x, &back, &v34));
    ASSERT_EQ(back.local->numMegaHosts, 1);
    EXPECT_STREQ(back.local->megaHosts[0].texts[0].text, "v");
    EXPECT_FLOAT_EQ(back.local->megaHosts[0].values[0].value, 1.5f);
    // An empty cluster still comes back as an allocated structure with a zero count, so callers
    // may follow remote without a null test.
    EXPECT_EQ(back.remote->numMegaHosts, 0);
    xdr_tavfree((xdrFunc_t)xdr_noqMegaHostInfoReply, &back, &v34);
    EXPECT_EQ(back.local, nullptr);
}

TEST(MegaHosts, GridBrokerResourceReplyGolden) {
    char r[] = "r";
    struct gbResourceInfo res = {r, 2, {1.0f, 2.0f, 0.5f, 0.25f}};
    struct gridBrokerResourceReply reply = {1, 0, &res};
    tqtest::expectGoldenBothWays(vec("gb_resource_reply"), xdr_gridBrokerResourceReply, reply, hdrV(34));
    EXPECT_GE(xdrsize_gridBrokerResourceReply(&reply), (int)vec("gb_resource_reply").size());
}

TEST(MegaHosts, MultiClusterReplyGolden) {
    char a[] = "a", b[] = "b", c[] = "c", l[] = "l", n[] = "n", v[] = "v", k[] = "k", t[] = "t";
    char *list1[] = {l}, *names[] = {n};
    struct noqNameValue value = {v, 1.5f};
    struct noqNameText text = {k, t};
    // The initialiser is positional, so reordering the fields would shift the values. The empty
    // lists pair a zero count with a null pointer.
    struct noqMegaHost mh = {{a, b, c}, {4, 5, 6}, 1, list1, 0, nullptr, 0, nullptr, 1, &value, 1, &text};
    struct noqMegaHostInfo local = {1, names, 1, &mh}, remote = {0, nullptr, 0, nullptr};
    struct noqMegaHostInfoReply reply = {&local, &remote};
    tqtest::expectGoldenBothWays(vec("noq_reply"), xdr_noqMegaHostInfoReply, reply, hdrV(34));
    EXPECT_GE(xdrsize_noqMegaHostInfoReply(&reply), (int)vec("noq_reply").size());
}

} // namespace
