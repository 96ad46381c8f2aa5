/*
 * Checks the XDR codecs that batch messages share: key/value pairs, allocated hosts, transfer
 * files and information requests. A structure is encoded into an EncBuf and compared with a stored
 * byte vector, and the vector is decoded again through a DecBuf. The TAVHeader passed along
 * carries the peer's version, which can change the wire form. Decoded data is heap memory,
 * released with free or by running the codec through xdr_tavfree. Damaged input must fail and
 * leave null pointers behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/base/lib/golden.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

const char *kVectors = "jobelements.hex";

std::vector<unsigned char> vec(const char *name) {
    return golden(kVectors, name);
}

} // namespace

TEST(KeyVal, WireFormAndFree) {
    TAVHeader h = hdrV(34);
    keyVal kv = {(char *)"a", (char *)"xyz"};
    EncBuf e;
    ASSERT_TRUE(xdr_keyVal(&e.x, &kv, &h));
    EXPECT_EQ(e.bytes(), vec("keyval_a_xyz"));

    DecBuf d(vec("keyval_a_xyz"));
    // The old pointers refer to string literals, so the decoder has to overwrite them without
    // trying to free them.
    keyVal got = {(char *)"stale", (char *)"stale"};
    ASSERT_TRUE(xdr_keyVal(&d.x, &got, &h));
    EXPECT_STREQ(got.key, "a");
    EXPECT_STREQ(got.val, "xyz");
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_keyVal, &got, &h));
    EXPECT_EQ(got.key, nullptr);
    EXPECT_EQ(got.val, nullptr);

    /* A value cut short fails and leaves nothing allocated. */
    auto cut = vec("keyval_a_xyz");
    // Removes one four-byte XDR unit from the end, so the failure comes when the key has already
    // been decoded and must be released too.
    cut.resize(cut.size() - 4);
    DecBuf dc(cut);
    ASSERT_FALSE(xdr_keyVal(&dc.x, &got, &h));
    EXPECT_EQ(got.key, nullptr);
    EXPECT_EQ(got.val, nullptr);
}

TEST(KeyVal, SizeEstimate) {
    keyVal kv = {(char *)"a", (char *)"xyz"};
    /* 8 + (2 rounded down to 4s = 0), 8 + (4) */
    EXPECT_EQ(xdrsize_keyVal(&kv), 20);
    keyVal none = {nullptr, nullptr};
    EXPECT_EQ(xdrsize_keyVal(&none), 16);
    EXPECT_EQ(xdrsize_keyVal(nullptr), 0);
}

TEST(Kvs, EncodeAndDecodeTwoPairs) {
    TAVHeader h = hdrV(34);
    keyVal pairs[2] = {{(char *)"k1", (char *)"v1"}, {(char *)"k2", (char *)"value"}};
    // The codec takes the address of the list pointer, because on decode it allocates the array
    // and stores it there.
    keyVal *list = pairs;
    int n = 2;
    EncBuf e;
    ASSERT_TRUE(xdr_kvs(&e.x, &n, &list, &h));
    EXPECT_EQ(e.bytes(), vec("kvs_two"));

    DecBuf d(vec("kvs_two"));
    keyVal *got = nullptr;
    int gn = -1;
    ASSERT_TRUE(xdr_kvs(&d.x, &gn, &got, &h));
    ASSERT_EQ(gn, 2);
    EXPECT_STREQ(got[0].key, "k1");
    EXPECT_STREQ(got[1].val, "value");
    EXPECT_EQ(d.pos(), vec("kvs_two").size());
    // The strings of each pair are released first, since the array that holds their pointers is
    // freed right after.
    for (int i = 0; i < gn; i++)
        xdr_tavfree((xdrFunc_t)xdr_keyVal, &got[i], &h);
    free(got);
}

TEST(Kvs, SkipsWhatANewerSenderAppends) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("kvs_newer_sender"));
    keyVal *got = nullptr;
    int n = 0;
    ASSERT_TRUE(xdr_kvs(&d.x, &n, &got, &h));
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(got[0].key, "k");
    EXPECT_STREQ(got[0].val, "v");
    // The vector has the integer 7 behind the list. Reading it correctly shows that the decoder
    // skipped the unknown additions in full and stopped exactly at the end.
    int after = 0;
    ASSERT_TRUE(tq_xdrInt(&d.x, &after));
    EXPECT_EQ(after, 7);
    xdr_tavfree((xdrFunc_t)xdr_keyVal, &got[0], &h);
    free(got);
}

TEST(Kvs, EmptyAndBrokenLists) {
    TAVHeader h = hdrV(34);
    {
        DecBuf d(vec("kvs_empty"));
        // An invalid address serves as a marker: the decoder must replace it with null for an
        // empty list and may neither read nor free it.
        keyVal *got = (keyVal *)1;
        int n = 5;
        ASSERT_TRUE(xdr_kvs(&d.x, &n, &got, &h));
        EXPECT_EQ(n, 0);
        EXPECT_EQ(got, nullptr);
    }
    for (const char *name : {"kvs_second_cut", "kvs_huge_count"}) {
        DecBuf d(vec(name));
        keyVal *got = nullptr;
        int n = 0;
        EXPECT_FALSE(xdr_kvs(&d.x, &n, &got, &h)) << name;
        /* Nothing is stored from a list that did not decode whole. */
        EXPECT_EQ(got, nullptr) << name;
        EXPECT_EQ(n, 0) << name;
    }
    /* An encoder needs the pairs it announces. */
    EncBuf e;
    keyVal *none = nullptr;
    int n = 1;
    EXPECT_FALSE(xdr_kvs(&e.x, &n, &none, &h));
}

TEST(AllocHostInfo, WireForm) {
    TAVHeader h = hdrV(34);
    char *hosts[] = {(char *)"hostA", (char *)"hostB"};
    int slots[] = {4, 2};
    allocHostInfo a = {2, hosts, slots};
    allocHostInfo *p = &a;
    EncBuf e;
    ASSERT_TRUE(xdr_allocHostInfo(&e.x, &p, &h));
    EXPECT_EQ(e.bytes(), vec("allochost_two"));

    allocHostInfo *none = nullptr;
    EncBuf e0;
    ASSERT_TRUE(xdr_allocHostInfo(&e0.x, &none, &h));
    EXPECT_EQ(e0.bytes(), vec("allochost_none"));

    // Two hosts come to 56 bytes; a null pointer is still estimated at 8, since its absence is
    // sent too.
    EXPECT_EQ(xdrsize_allocHostInfo(&a), 8 + 2 * (12 + 12));
    EXPECT_EQ(xdrsize_allocHostInfo(nullptr), 8);
}

TEST(AllocHostInfo, Decode) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("allochost_two"));
    allocHostInfo *got = nullptr;
    ASSERT_TRUE(xdr_allocHostInfo(&d.x, &got, &h));
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->num, 2);
    EXPECT_STREQ(got->hosts[0], "hostA");
    EXPECT_STREQ(got->hosts[1], "hostB");
    EXPECT_EQ(got->slots[0], 4);
    EXPECT_EQ(got->slots[1], 2);
    // The codec works on a pointer to the structure pointer, so the free pass releases the arrays
    // and the structure and also clears the caller's pointer.
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_allocHostInfo, &got, &h));
    EXPECT_EQ(got, nullptr);

    DecBuf d0(vec("allochost_none"));
    allocHostInfo *empty = (allocHostInfo *)1;
    ASSERT_TRUE(xdr_allocHostInfo(&d0.x, &empty, &h));
    EXPECT_EQ(empty, nullptr);

    for (const char *name : {"allochost_huge", "allochost_no_slots"}) {
        DecBuf db(vec(name));
        // The marker must be overwritten on failure as well, so a caller cannot mistake the old
        // pointer for a decoded record.
        allocHostInfo *bad = (allocHostInfo *)1;
        EXPECT_FALSE(xdr_allocHostInfo(&db.x, &bad, &h)) << name;
        EXPECT_EQ(bad, nullptr) << name;
    }
}

// Versions 34 and 17 share one wire form and 16 has another, so the format changes between 16 and
// 17. The set stays empty because short names are sent in place.
TEST(XFile, WireFormByVersion) {
    struct Case {
        int version;
        const char *vector;
    } cases[] = {{34, "xfile_v34"}, {17, "xfile_v34"}, {16, "xfile_v16"}};
    for (const Case &c : cases) {
        TAVHeader h = hdrV(c.version);
        xFile xf = {(char *)"/tmp/a", (char *)"b", 3};
        id_VarStringSet set = {};
        xFileXdrCtx ctx = {0, &set};
        EncBuf e;
        ASSERT_TRUE(xdr_xFile(&e.x, &xf, &h, &ctx)) << c.version;
        EXPECT_EQ(e.bytes(), vec(c.vector)) << c.version;
        EXPECT_EQ(set.setC, 0);

        DecBuf d(vec(c.vector));
        xFile got = {(char *)"stale", (char *)"stale", 0};
        // Decoding works without a context; that argument matters to the encoder, which needs
        // somewhere to put long names.
        ASSERT_TRUE(xdr_xFile(&d.x, &got, &h, nullptr)) << c.version;
        EXPECT_STREQ(got.subFn, "/tmp/a");
        EXPECT_STREQ(got.execFn, "b");
        EXPECT_EQ(got.options, 3);
        EXPECT_EQ(d.pos(), vec(c.vector).size());
        free(got.subFn);
        free(got.execFn);
    }
}

TEST(XFile, LongNameTravelsInTheRequestSet) {
    TAVHeader h = hdrV(34);
    std::string longName(300, 'n');
    xFile xf = {longName.data(), (char *)"x", 0};
    id_VarStringSet set = {};
    // The 2 is the position of this file in its list. It is written in front of the long name, as
    // "2 nnn...", so that the receiver can tell which entry the name belongs to.
    xFileXdrCtx ctx = {2, &set};
    EncBuf e;
    ASSERT_TRUE(xdr_xFile(&e.x, &xf, &h, &ctx));
    EXPECT_EQ(e.bytes(), vec("xfile_long_subfn"));
    ASSERT_EQ(set.setC, 1);
    EXPECT_EQ(set.idVarStringV[0].id, XFILE_ID_SUBFN);
    EXPECT_EQ(std::string(set.idVarStringV[0].varString), "2 " + longName);
    freeId_VarStringSet(&set);

    /* 255 characters still fit the entry. */
    std::string fits(255, 'f');
    xFile xf2 = {(char *)"s", fits.data(), 0};
    id_VarStringSet set2 = {};
    xFileXdrCtx ctx2 = {0, &set2};
    EncBuf e2;
    ASSERT_TRUE(xdr_xFile(&e2.x, &xf2, &h, &ctx2));
    EXPECT_EQ(set2.setC, 0);
    DecBuf d2(e2.bytes());
    xFile got = {};
    ASSERT_TRUE(xdr_xFile(&d2.x, &got, &h, nullptr));
    EXPECT_EQ(std::string(got.execFn), fits);
    xdr_tavfree((xdrFunc_t)(void *)xdr_xFile, &got, &h);

    /* Without a set a long name cannot be sent. */
    EncBuf e3;
    EXPECT_FALSE(xdr_xFile(&e3.x, &xf, &h, nullptr));
}

TEST(XFile, EntrySetReplacesNames) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("xfile_set_overrides"));
    xFile got = {};
    ASSERT_TRUE(xdr_xFile(&d.x, &got, &h, nullptr));
    // The name from the set wins over the one sent in place, while execFn has no set entry and
    // keeps its own.
    EXPECT_STREQ(got.subFn, "long/sub");
    EXPECT_STREQ(got.execFn, "e");
    EXPECT_EQ(got.options, 1);
    free(got.subFn);
    free(got.execFn);

    DecBuf bad(vec("xfile_name_too_long"));
    // The failed decode must clear the stale pointer, or a later release would free a string
    // literal.
    xFile none = {(char *)"stale", nullptr, 0};
    EXPECT_FALSE(xdr_xFile(&bad.x, &none, &h, nullptr));
    EXPECT_EQ(none.subFn, nullptr);
}

TEST(XFile, AsAFramedElement) {
    TAVHeader h = hdrV(34);
    xFile xf = {(char *)"in", (char *)"out", 5};
    id_VarStringSet set = {};
    xFileXdrCtx ctx = {0, &set};
    EncBuf e;
    ASSERT_TRUE(xdr_arrayElement(&e.x, &xf, &h, (xdrFunc_t)(void *)xdr_xFile, &ctx));
    auto bytes = e.bytes();
    ASSERT_EQ(bytes.size(), 4u + 8 + 8 + 4 + 4);
    // The length word counts itself: 4 for the frame, 8 for each name with its length and padding,
    // and two more words make 28. XDR is big-endian, so byte 3 is the low one.
    EXPECT_EQ(bytes[3], 28);
    DecBuf d(bytes);
    xFile got = {};
    ASSERT_TRUE(xdr_arrayElement(&d.x, &got, &h, (xdrFunc_t)(void *)xdr_xFile, &ctx));
    EXPECT_STREQ(got.subFn, "in");
    EXPECT_STREQ(got.execFn, "out");
    EXPECT_EQ(got.options, 5);
    free(got.subFn);
    free(got.execFn);
}

TEST(InfoReq, OptionBitsAddNames) {
    TAVHeader h = hdrV(34);
    // Bits 0x80 and 0x100 each add one string behind the counted names, so the array holds four
    // entries although numNames is 2.
    char *names[4] = {(char *)"q1", (char *)"q2", (char *)"usr", (char *)"host"};
    infoReq req = {0x180, 2, names, (char *)"all"};
    EncBuf e;
    ASSERT_TRUE(xdr_infoReq(&e.x, &req, &h));
    EXPECT_EQ(e.bytes(), vec("inforeq_two_names_both_extras"));

    DecBuf d(vec("inforeq_two_names_both_extras"));
    infoReq got = {};
    ASSERT_TRUE(xdr_infoReq(&d.x, &got, &h));
    EXPECT_EQ(got.options, 0x180);
    ASSERT_EQ(got.numNames, 2);
    EXPECT_STREQ(got.names[0], "q1");
    EXPECT_STREQ(got.names[1], "q2");
    EXPECT_STREQ(got.names[2], "usr");
    EXPECT_STREQ(got.names[3], "host");
    EXPECT_STREQ(got.reqText, "all");
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_infoReq, &got, &h));
    EXPECT_EQ(got.names, nullptr);
    EXPECT_EQ(got.reqText, nullptr);
}

TEST(InfoReq, OldPeerAndBrokenInput) {
    TAVHeader h3 = hdrV(3);
    DecBuf d(vec("inforeq_v3"));
    infoReq got = {};
    ASSERT_TRUE(xdr_infoReq(&d.x, &got, &h3));
    ASSERT_EQ(got.numNames, 1);
    EXPECT_STREQ(got.names[0], "q");
    /* Two spare slots follow the names, empty. */
    EXPECT_EQ(got.names[1], nullptr);
    EXPECT_EQ(got.names[2], nullptr);
    // For this old peer the text must be an empty string and not null, so readers need no special
    // case.
    ASSERT_NE(got.reqText, nullptr);
    EXPECT_STREQ(got.reqText, "");
    xdr_tavfree((xdrFunc_t)xdr_infoReq, &got, &h3);

    /* Only bit 0x80: one extra string, no reqText slot confusion. */
    TAVHeader h = hdrV(34);
    char *names[3] = {(char *)"q", (char *)"extra", nullptr};
    infoReq one = {0x80, 1, names, nullptr};
    EncBuf e;
    ASSERT_TRUE(xdr_infoReq(&e.x, &one, &h));
    DecBuf d1(e.bytes());
    infoReq back = {};
    ASSERT_TRUE(xdr_infoReq(&d1.x, &back, &h));
    EXPECT_STREQ(back.names[1], "extra");
    EXPECT_EQ(back.names[2], nullptr);
    EXPECT_STREQ(back.reqText, ""); /* a null text is sent empty */
    xdr_tavfree((xdrFunc_t)xdr_infoReq, &back, &h);

    for (const char *name : {"inforeq_names_cut", "inforeq_huge_count"}) {
        DecBuf cut(vec(name));
        infoReq bad = {};
        EXPECT_FALSE(xdr_infoReq(&cut.x, &bad, &h)) << name;
        EXPECT_EQ(bad.names, nullptr) << name;
        EXPECT_EQ(bad.reqText, nullptr) << name;
    }
}

TEST(HubClientHdrVersion, UnknownUntilSet) {
    // The version is process-wide, so this holds only if nothing has set it earlier in the same
    // process.
    EXPECT_EQ(hubClientHdrVersion, -1);
    setHubClientHdrVersion(20);
    EXPECT_EQ(hubClientHdrVersion, 20);
}
