/*
 * Checks the wire codecs for host partition and application profile records. Fixed byte records
 * are decoded, compared field by field and encoded again, while hand-built structs are encoded at
 * several header versions and read back. The same version and feature bits must be in the header
 * for both directions, because they decide which fields are on the wire. Decoded strings and
 * arrays are heap storage, released through a free pass of the same codec or, for a lone name,
 * with free().
 */
#include "batch/tvq.objects/tvq.xdrhpart.h"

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

TEST(HostPartitions, GoldenReplyDecodesAndEncodesAgain) {
    TAVHeader h = hdrV(34);
    // Both bits matter here: 0x80 lets v7 travel as 64 bits and 0x01 adds v9. The value
    // 0x100000002 checked below needs more than 32 bits, so it would come back wrong if v7 were
    // read as one word.
    h.reserved0 = 0x81;
    DecBuf d(vec("hpart_reply_v34"));
    struct hostPartInfoReply r = {};
    ASSERT_TRUE(xdr_hostPartInfoReply(&d.x, &r, &h));
    ASSERT_EQ(r.numHostParts, 1);
    const struct hostPartInfoEnt &p = r.hostParts[0];
    EXPECT_STREQ(p.hostPart, "hp1");
    EXPECT_STREQ(p.partHosts, "h1 h2");
    ASSERT_EQ(p.numUsers, 1);
    const struct hostPartUserInfo &u = p.partUsers[0];
    EXPECT_STREQ(u.user, "u1");
    EXPECT_EQ(u.shares, 10);
    EXPECT_EQ(u.v4, 3);
    EXPECT_FLOAT_EQ(u.v3, 1.5f);
    EXPECT_EQ(u.v7, 0x100000002LL);
    EXPECT_FLOAT_EQ(u.v9, 0.25f);

    EncBuf e;
    ASSERT_TRUE(xdr_hostPartInfoReply(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("hpart_reply_v34"));

    /* a second decode releases the first one's partitions (the sanitizer
     * build sees a leak or a double release otherwise) */
    DecBuf d2(vec("hpart_reply_v34"));
    struct hostPartInfoReply r2 = {};
    ASSERT_TRUE(xdr_hostPartInfoReply(&d2.x, &r2, &h));
    xdr_tavfree((xdrFunc_t)xdr_hostPartInfoReply, &r2, &h);
    EXPECT_EQ(r2.hostParts, nullptr);
}

TEST(HostPartitions, OldPeersAndFeatureBits) {
    TAVHeader v3 = hdrV(3);
    DecBuf d(vec("hpart_user_v3"));
    struct hostPartUserInfo u = {};
    ASSERT_TRUE(xdr_hostPartUserInfo(&d.x, &u, &v3));
    EXPECT_EQ(u.v6, (int)0x80000001);
    // From a version-3 peer v7 comes out equal to v6, widened with its sign: 0x80000001 gives
    // -2147483647, not 2147483649.
    EXPECT_EQ(u.v7, (int64_t)(int)0x80000001);
    EXPECT_EQ(u.v8, 0);
    xdr_tavfree((xdrFunc_t)xdr_hostPartUserInfo, &u, &v3);

    /* without bit 0x80 the 64-bit figure is one word, sign-extended; a
     * version-34 header without bit 0x01 leaves the last figure out */
    TAVHeader v34 = hdrV(34);
    char name[] = "u";
    struct hostPartUserInfo w = {name, 1, 0, 2, 0, 3, -5, 0, 9.5f};
    EncBuf e;
    ASSERT_TRUE(xdr_hostPartUserInfo(&e.x, &w, &v34));
    // The name "u" takes a length word and one padded word, 8 bytes; the seven figures from shares
    // to v8 take a word each, 28 more, 36 in all. Sending v9 would make it 40.
    EXPECT_EQ(e.bytes().size(), 8u + 16 + 4 + 4 + 4);
    // Encoding writes to the caller's record here: the 9.5 set above is now 0.
    EXPECT_EQ(w.v9, 0);
    DecBuf d2(e.bytes());
    struct hostPartUserInfo back = {};
    ASSERT_TRUE(xdr_hostPartUserInfo(&d2.x, &back, &v34));
    EXPECT_EQ(back.v7, -5);
    free(back.user);

    /* an encoder older than 34 leaves the last figure of the caller's
     * record alone: only a version-34 header without the bit clears it */
    TAVHeader v33 = hdrV(33);
    // Set again because the version-34 encode above cleared it; otherwise the check below could
    // not tell an untouched field from a cleared one.
    w.v9 = 9.5f;
    EncBuf e3;
    ASSERT_TRUE(xdr_hostPartUserInfo(&e3.x, &w, &v33));
    EXPECT_EQ(e3.bytes().size(), 8u + 16 + 4 + 4 + 4);
    EXPECT_EQ(w.v9, 9.5f);

    /* a reply with no partitions is two words */
    struct hostPartInfoReply empty = {};
    EncBuf e2;
    ASSERT_TRUE(xdr_hostPartInfoReply(&e2.x, &empty, &v34));
    EXPECT_EQ(e2.bytes().size(), 8u);
}

TEST(AppProfiles, GatesSizeAndAFailedPair) {
    char n[] = "app1", d[] = "d", k1[] = "k1", v1[] = "v1", k2[] = "k2", v2[] = "v2";
    struct keyVal kv[2] = {{k1, v1}, {k2, v2}};
    struct appInfo a = {};
    a.name = n;
    a.v2 = d;
    a.v3to10[0] = 4;
    a.numKVs = 2;
    a.kvs = kv;
    a.v13to17[4] = 17;
    struct appInfoReply r = {1, 0, &a};
    TAVHeader v30 = hdrV(30), v29 = hdrV(29);
    EncBuf e;
    ASSERT_TRUE(xdr_appInfoReply(&e.x, &r, &v30));
    // The size function is an upper bound, so it may exceed the encoded length but must not fall
    // below it.
    EXPECT_GE(xdrsize_appInfoReply(&r), (int)e.bytes().size());
    DecBuf dd(e.bytes());
    struct appInfoReply back = {};
    ASSERT_TRUE(xdr_appInfoReply(&dd.x, &back, &v30));
    ASSERT_EQ(back.numApps, 1);
    EXPECT_STREQ(back.apps[0].kvs[1].val, "v2");
    EXPECT_EQ(back.apps[0].v13to17[4], 17);
    xdr_tavfree((xdrFunc_t)xdr_appInfoReply, &back, &v30);

    /* a version-29 profile carries no fields 13 to 17 */
    EncBuf e29;
    ASSERT_TRUE(xdr_appInfo(&e29.x, &a, &v29));
    DecBuf d29(e29.bytes());
    struct appInfo old = {};
    ASSERT_TRUE(xdr_appInfo(&d29.x, &old, &v29));
    EXPECT_EQ(old.v13to17[4], 0);
    xdr_tavfree((xdrFunc_t)xdr_appInfo, &old, &v29);

    /* a profile cut inside its second pair leaves nothing allocated */
    std::vector<unsigned char> cut = e29.bytes();
    // The last string, "v2", takes a length word and a padded word. Dropping 6 of those 8 bytes
    // leaves half a length word, so decoding fails after the name, the first pair and the key "k2"
    // were read.
    cut.resize(cut.size() - 6);
    DecBuf dc(cut);
    struct appInfo broken = {};
    EXPECT_FALSE(xdr_appInfo(&dc.x, &broken, &v29));
    // No free pass follows the failed decode, so the codec itself has to release what it read and
    // reset the pointers.
    EXPECT_EQ(broken.name, nullptr);
    EXPECT_EQ(broken.kvs, nullptr);
    struct appInfoReply none = {};
    EXPECT_EQ(xdrsize_appInfoReply(&none), 4);
}

TEST(AppProfiles, GoldenReplyBothWays) {
    char a[] = "a", b[] = "b", k[] = "k", v[] = "v";
    struct keyVal kv = {k, v};
    // Each number equals its field's position, 3 to 10 and 13 to 17, with the pair count and the
    // pairs as 11 and 12, so two swapped fields show up in the bytes.
    struct appInfo app = {a, b, {3, 4, 5, 6, 7, 8, 9, 10}, 1, &kv, {13, 14, 15, 16, 17}};
    struct appInfoReply reply = {1, 0, &app};
    tqtest::expectGoldenBothWays(vec("app_reply_v30"), xdr_appInfoReply, reply, hdrV(30));
    EXPECT_GE(xdrsize_appInfoReply(&reply), (int)vec("app_reply_v30").size());
}

} // namespace
