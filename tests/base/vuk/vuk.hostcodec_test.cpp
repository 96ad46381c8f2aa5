/* The host entry, host information reply and full cluster record codecs
 * against hand-written vectors, with their version gates and limits. */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.sockaddr.h"
#include "tests/base/lib/golden.h"
#include "tests/base/vuk/xdrbytes.h"

using tqtest::Bytes;
using tqtest::decode;
using tqtest::encode;
using tqtest::release;

namespace {

// The bytes come from the entry called name in vukhost.hex, so a change to the wire format needs a
// matching change there.
Bytes vec(const char *name) {
    return tqtest::golden("vukhost.hex", name);
}

/* The host of the vectors: "hA" with windows "w1" and one load index. */
struct HostA {
    // hi keeps pointers to the arrays declared here, so a HostA has to stay where it was built; a
    // copied one would still point into the first object.
    char windows[TQ_MAXWINDOWLEN + 1] = "w1";
    float threshold[1] = {1.0f};
    int res[1] = {1};
    int dres[1] = {2};
    struct shortHInfo hi = {};
    HostA() {
        strcpy(hi.hostName, "hA");
        hi.maxCpus = 4;
        hi.maxMem = 40000;
        // 5000000000 is more than 32 bits can hold (4294967295 at most), so this value tells an
        // entry without 64-bit sizes from one that has them.
        hi.maxSwap = 5000000000L;
        hi.maxTmp = 7;
        hi.nDisks = 1;
        hi.resClass = 3;
        hi.windows = windows;
        hi.busyThreshold = threshold;
        hi.flags = 0x41;
        hi.nRInt = 1;
        hi.resBitMaps = res;
        hi.DResBitMaps = dres;
        hi.cores = 8;
        hi.pprocs = 2;
        hi.cores_per_proc = 4;
        hi.threads_per_core = 2;
        sockaddr_pton(&hi.hostAddr, "10.0.0.5");
    }
};

// These tables are writable arrays because the reply structure takes char pointers, not const
// ones. Each reply built below shares them.
char resNames[2][8] = {"mem", "swp"};
char typeName[] = "linux";
char modelName[] = "m1";
char *resPtrs[2] = {resNames[0], resNames[1]};
char *typePtrs[1] = {typeName};
char *modelPtrs[1] = {modelName};
float factors[1] = {2.5f};

// Everything in the result is borrowed: the tables above and the host passed in. It is meant for
// encoding only and must not be released or outlive host. nIndex is 1 to match the single
// threshold that HostA provides.
struct hostInfoReply replyOf(struct shortHInfo *host) {
    struct hostInfoReply r = {};
    r.nHost = 1;
    r.nIndex = 1;
    r.shortTqInfo.nRes = 2;
    r.shortTqInfo.resName = resPtrs;
    r.shortTqInfo.nTypes = 1;
    r.shortTqInfo.hostTypes = typePtrs;
    r.shortTqInfo.nModels = 1;
    r.shortTqInfo.hostModels = modelPtrs;
    r.shortTqInfo.cpuFactors = factors;
    r.hostMatrix = host;
    return r;
}

/* The second word of an encoded entry: type and model indices. */
uint32_t indexWord(const Bytes &b) {
    uint32_t w;
    // The name "hA" takes 4 bytes of length and 4 of padded text, so the index word starts at byte
    // 8. A name of more than four characters would push it further. XDR words are big-endian,
    // hence the ntohl.
    memcpy(&w, b.data() + 8, 4);
    return ntohl(w);
}

} // namespace

TEST(HostCodec, CompactEntryMatchesItsVectorBothWays) {
    HostA a;
    // The number of load indices travels beside the entry, not inside it, so both directions must
    // be given the same count as the threshold array has elements.
    int n = 1;
    EXPECT_EQ(encode(xdr_shortHInfo, &a.hi, 34, &n), vec("shorthinfo_v34"));

    char windows[TQ_MAXWINDOWLEN + 1];
    float threshold[1];
    struct shortHInfo back = {};
    // The decoder writes the window text and thresholds into buffers the caller has set up
    // beforehand, while it allocates the two bitmap arrays itself.
    back.windows = windows;
    back.busyThreshold = threshold;
    ASSERT_TRUE(decode(xdr_shortHInfo, &back, vec("shorthinfo_v34"), 34, &n));
    EXPECT_STREQ(back.hostName, "hA");
    EXPECT_STREQ(back.windows, "w1");
    EXPECT_EQ(back.maxMem, 40000);
    EXPECT_EQ(back.maxCpus, 4);
    // The fixture holds 5000000000 here, but the compact entry gives back 0. The reply test
    // further down gets the full number.
    EXPECT_EQ(back.maxSwap, 0);
    EXPECT_EQ(back.maxTmp, 7);
    EXPECT_FLOAT_EQ(back.busyThreshold[0], 1.0f);
    ASSERT_EQ(back.nRInt, 1);
    EXPECT_EQ(back.resBitMaps[0], 1);
    EXPECT_EQ(back.DResBitMaps[0], 2);
    // Release frees the decoded bitmaps and clears their pointer. The windows and thresholds are
    // stack arrays in this test, so it must leave those alone.
    release(xdr_shortHInfo, &back, &n);
    EXPECT_EQ(back.resBitMaps, nullptr);
}

TEST(HostCodec, EncoderClampsIndicesByPeerVersion) {
    // Each expected word is the type in the upper 16 bits and the model in the lower 16. At
    // version 5 an index out of range, negative ones included, becomes 25 or 30. At 6 and 17 both
    // stop at 128, so 129 and 500 give 128 and 128. From 18 on models may reach 1026, and 1027 is
    // cut to that.
    struct Case {
        int version, type, model;
        uint32_t word;
    } cases[] = {
        {5, 200, 2000, (25u << 16) | 30u},  {5, -1, -1, (25u << 16) | 30u},
        {6, 128, 128, (128u << 16) | 128u}, {17, 129, 500, (128u << 16) | 128u},
        {18, 3, 1026, (3u << 16) | 1026u},  {34, 7, 1027, (7u << 16) | 1026u},
    };
    for (const Case &c : cases) {
        HostA a;
        a.hi.hTypeIndx = c.type;
        a.hi.hModelIndx = c.model;
        strcpy(a.windows, "-"); /* no windows text: bit 15 stays clear */
        int n = 1;
        EXPECT_EQ(indexWord(encode(xdr_shortHInfo, &a.hi, c.version, &n)), c.word) << "version " << c.version;
    }
}

TEST(HostCodec, ReplyMatchesItsVectorBothWays) {
    HostA a;
    struct hostInfoReply r = replyOf(&a.hi);
    EXPECT_EQ(encode(xdr_hostInfoReply, &r), vec("hostinfo_v34"));

    // Unlike the compact entry, the reply needs no buffers from the caller: the decoder provides
    // the host array and the window and threshold storage behind it.
    struct hostInfoReply back = {};
    ASSERT_TRUE(decode(xdr_hostInfoReply, &back, vec("hostinfo_v34")));
    ASSERT_EQ(back.nHost, 1);
    ASSERT_EQ(back.shortTqInfo.nModels, 1);
    EXPECT_STREQ(back.shortTqInfo.resName[1], "swp");
    EXPECT_FLOAT_EQ(back.shortTqInfo.cpuFactors[0], 2.5f);
    const struct shortHInfo &h = back.hostMatrix[0];
    EXPECT_STREQ(h.hostName, "hA");
    EXPECT_STREQ(h.windows, "w1");
    EXPECT_EQ(h.maxMem, 40000);
    // The whole value arrives because the fixture's flags, 0x41, contain the bit 0x40 that
    // announces the 64-bit sizes.
    EXPECT_EQ(h.maxSwap, 5000000000L);
    EXPECT_EQ(h.maxTmp, 7);
    EXPECT_EQ(h.cores, 8);
    EXPECT_EQ(h.pprocs, 2);
    EXPECT_EQ(h.cores_per_proc, 4);
    EXPECT_EQ(h.threads_per_core, 2);
    EXPECT_EQ(h.DResBitMaps[0], 2);
    char text[64];
    ASSERT_NE(sockaddr_ntop_address(&h.hostAddr, text, sizeof text, 0), nullptr);
    EXPECT_STREQ(text, "10.0.0.5");
}

TEST(HostCodec, OldPeerReplyTakesTheDefaults) {
    struct hostInfoReply back = {};
    // The last argument is the peer's version. Fields that a version 4 peer does not send must
    // still end up with a defined value, even though the reply was zeroed first.
    ASSERT_TRUE(decode(xdr_hostInfoReply, &back, vec("hostinfo_v4"), 4));
    ASSERT_EQ(back.nHost, 1);
    const struct shortHInfo &h = back.hostMatrix[0];
    EXPECT_STREQ(h.hostName, "hB");
    EXPECT_STREQ(h.windows, "-");
    EXPECT_EQ(h.maxMem, 100);
    EXPECT_EQ(h.maxCpus, 2);
    EXPECT_EQ(h.maxSwap, 200);
    EXPECT_EQ(h.maxTmp, 300);
    EXPECT_EQ(h.nRInt, 0);
    EXPECT_EQ(h.DResBitMaps, nullptr);
    // The defaults are not uniform: cores and cores_per_proc fall back to 1, pprocs and
    // threads_per_core to -1. The address family stays 0, which marks an address that was never
    // set.
    EXPECT_EQ(h.cores, 1);
    EXPECT_EQ(h.pprocs, -1);
    EXPECT_EQ(h.cores_per_proc, 1);
    EXPECT_EQ(h.threads_per_core, -1);
    EXPECT_EQ(h.hostAddr.ss_family, 0);
}

TEST(HostCodec, SixtyFourBitSizesFollowOnlyForHostsThatSayThey) {
    HostA a;
    // Dropping 0x40 from the fixture's 0x41 leaves a host that does not announce 64-bit sizes. Its
    // reply is 24 bytes shorter, the room of three 8-byte values.
    a.hi.flags = 0x01;
    struct hostInfoReply r = replyOf(&a.hi);
    EXPECT_EQ(encode(xdr_hostInfoReply, &r).size(), vec("hostinfo_v34").size() - 24);
}

TEST(HostCodec, ExtendedEntrySendsTheTreeFlagFromVersion26) {
    HostA a;
    int n = 1;
    Bytes v25 = encode(xdr_shortHInfoEx, &a.hi, 25, &n);
    Bytes v26 = encode(xdr_shortHInfoEx, &a.hi, 26, &n);
    ASSERT_EQ(v26.size(), v25.size() + 4);
    // The version 26 form may only append. Its leading bytes equal the version 25 form, and the
    // one extra word is 0 because this host has no tree.
    EXPECT_EQ(Bytes(v26.begin(), v26.begin() + (long)v25.size()), v25);
    EXPECT_EQ(Bytes(v26.end() - 4, v26.end()), Bytes(4, 0));
}

TEST(HostCodec, DamagedRepliesFailWithoutLeaks) {
    Bytes good = vec("hostinfo_v34");
    // XDR data comes in units of four bytes, so the cuts move in that step, from no bytes at all
    // up to one word short of the full reply.
    for (size_t cut = 0; cut < good.size(); cut += 4) {
        struct hostInfoReply back = {};
        EXPECT_FALSE(decode(xdr_hostInfoReply, &back, Bytes(good.begin(), good.begin() + (long)cut)))
            << "cut at " << cut;
        // A cut can fall after the host array was allocated, so the failing decoder has to free
        // what it built and clear the pointer itself.
        EXPECT_EQ(back.hostMatrix, nullptr);
    }
    /* An address that does not parse spoils the reply. */
    std::string text(good.begin(), good.end());
    size_t at = text.find("10.0.0.5");
    ASSERT_NE(at, std::string::npos);
    // Offset 7 is the final digit, so the text becomes "10.0.0.x". Its length is unchanged and the
    // framing stays valid, leaving only the address wrong. The loop above needs the intact bytes,
    // so this edit has to come after it.
    good[at + 7] = 'x';
    struct hostInfoReply back = {};
    EXPECT_FALSE(decode(xdr_hostInfoReply, &back, good));
    /* A host count the bytes cannot hold is refused before allocating. */
    Bytes huge = vec("hostinfo_v4");
    // The count is the first big-endian word. With 1 in its low half, these two bytes turn it into
    // 0x000F0001, or 983041 hosts, far more than the short vector could describe.
    huge[0] = 0x00;
    huge[1] = 0x0F;
    EXPECT_FALSE(decode(xdr_hostInfoReply, &back, huge, 4));
}

// Both reply types carry a resource table, and decoding one must not release the other's. The
// element length of 24 in the bytes below counts its own word: 4 for itself, 12 for the three
// counts and 8 for the padded name "mem" with its length.
TEST(HostCodec, AHostReplyLeavesTheClusterReplysTableAlone) {
    /* A cluster reply with one resource "mem" and no cluster records. */
    Bytes cluster = {0, 0, 0, 0,                                /* nClus 0 */
                     0, 0, 0, 24,                               /* element length */
                     0, 0, 0, 1,  0,   0,   0,   0, 0, 0, 0, 0, /* 1 resource, no types, no models */
                     0, 0, 0, 3,  'm', 'e', 'm', 0};
    struct clusterInfoReply cr = {};
    ASSERT_TRUE(decode(xdr_clusterInfoReply, &cr, cluster));
    // This keeps the pointer, not a copy of the text, so the comparison at the end reads the
    // cluster reply's own storage.
    const char *name = cr.shortTqInfo.resName[0];
    struct hostInfoReply hr = {};
    ASSERT_TRUE(decode(xdr_hostInfoReply, &hr, vec("hostinfo_v4"), 4));
    /* Still readable: the host reply's decode did not free it. */
    EXPECT_STREQ(name, "mem");
}

TEST(HostCodec, ClusterRecordMatchesItsVectorBothWays) {
    struct cInfo back = {};
    ASSERT_TRUE(decode(xdr_cInfo, &back, vec("cinfo_v11"), 11));
    EXPECT_STREQ(back.clName, "c1");
    EXPECT_EQ(back.numClients, 4);
    ASSERT_EQ(back.nRes, 1);
    EXPECT_EQ(back.resBitMaps[0], 1);
    ASSERT_EQ(back.shortInfo.nRes, 1);
    EXPECT_STREQ(back.shortInfo.resName[0], "mem");
    ASSERT_NE(back.loadIndxNames, nullptr);
    EXPECT_STREQ(back.loadIndxNames[0], "r1m");
    EXPECT_STREQ(back.afterHoursWindow, "8-18");
    EXPECT_STREQ(back.prefAuthName, "local");
    // Encoding the decoded record again must give the same bytes, which also covers the fields
    // that are not compared one by one above.
    EXPECT_EQ(encode(xdr_cInfo, &back, 11), vec("cinfo_v11"));
    // The names inside shortInfo and the load index names are separate allocations, and release
    // has to free and clear both.
    release(xdr_cInfo, &back);
    EXPECT_EQ(back.loadIndxNames, nullptr);
    EXPECT_EQ(back.shortInfo.resName, nullptr);
}

TEST(HostCodec, ClusterRecordWindowIsAtMost40Characters) {
    struct cInfo ci = {};
    strcpy(ci.clName, "c1");
    memset(ci.afterHoursWindow, 'w', 40);
    // The terminator goes to index 40, so the longest window needs an array of 41 characters.
    ci.afterHoursWindow[40] = '\0';
    std::vector<char> buf(4096);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    // The stream is driven by hand here because only success matters: a window of exactly 40
    // characters must still encode.
    TAVHeader h = tqtest::hdrV(11);
    EXPECT_TRUE(xdr_cInfo(&x, &ci, &h));
    xdr_destroy(&x);

    /* 41 characters on the wire are refused. */
    Bytes v = vec("cinfo_v11");
    std::string text(v.begin(), v.end());
    size_t at = text.find("8-18");
    ASSERT_NE(at, std::string::npos);
    // The text is preceded by its length word, so the copy stops 4 bytes before the text and a new
    // length of 41 takes that place.
    Bytes longer(v.begin(), v.begin() + (long)at - 4);
    Bytes w = {0, 0, 0, 41};
    longer.insert(longer.end(), w.begin(), w.end());
    // 41 characters are padded to the next multiple of four, so 44 bytes follow and the overlong
    // string itself is complete.
    longer.insert(longer.end(), 44, 'w');
    struct cInfo back = {};
    EXPECT_FALSE(decode(xdr_cInfo, &back, longer, 11));
    EXPECT_EQ(back.loadIndxNames, nullptr);
}
