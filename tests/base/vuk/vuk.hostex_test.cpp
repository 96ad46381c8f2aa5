/*
 * Checks the extended host entry codec, xdr_shortHInfoEx, against vectors in topology.hex, with
 * and without a topology tree and for several peer versions. Entry supplies a filled host to
 * encode and Slot an empty one to decode into; both hold the window and threshold buffers that the
 * codec expects from its caller. hostNumaTree builds the tree that the encoder sends and the
 * decoder's result is compared with. A decoded tree and its bitmaps stay with the entry until an
 * XDR_FREE pass, and a failed decode must leave neither behind.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.xtree.h"
#include "base/vuk/vukout.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

/* Host "hA" of the vectors, with the caller's buffers it needs. */
struct Entry {
    // hi points at these members, so an Entry must not be copied or moved after construction.
    char windows[TQ_MAXWINDOWLEN + 1] = "w";
    float thresholds[1] = {0.5f};
    int res[1] = {5}, dres[1] = {2};
    struct shortHInfo hi;
    Entry() {
        // Zeroing leaves top null, which is how an entry says that it has no tree.
        memset(&hi, 0, sizeof hi);
        strcpy(hi.hostName, "hA");
        hi.hTypeIndx = 3;
        hi.hModelIndx = 5;
        hi.maxMem = 40000; /* does not fit the entry's 16 bits */
        hi.maxCpus = 8;
        hi.resClass = 7;
        hi.windows = windows;
        hi.busyThreshold = thresholds;
        hi.flags = HINFO_SERVER;
        hi.nDisks = 1;
        hi.maxSwap = 2048;
        hi.maxTmp = 100;
        hi.nRInt = 1;
        hi.resBitMaps = res;
        hi.DResBitMaps = dres;
    }
};

/* An empty entry with the caller's buffers a decode writes into. */
struct Slot {
    char windows[TQ_MAXWINDOWLEN + 1];
    // There is room for one threshold only, so a decode into a Slot must not be given an nIndex
    // above 1.
    float thr[1];
    struct shortHInfo hi;
    Slot() {
        memset(&hi, 0, sizeof hi);
        hi.windows = windows;
        hi.busyThreshold = thr;
    }
};

// Returns a host node with one NUMA child that carries a single memory attribute. The tree belongs
// to the caller, who destroys it through the root.
xtree_t *hostNumaTree() {
    xtree_t *host = nullptr, *numa = nullptr;
    xtree_new(&host);
    host->xtype = XOBJ_HOST;
    xtree_new_child(host, &numa);
    numa->xtype = XOBJ_NUMA;
    numa->xid = 1;
    xtree_new_attr(numa, XATTR_NODE_MEM, XTYPE_FLOAT, 1024.0);
    return host;
}

TEST(ShortHInfoEx, EncodesByPeerVersion) {
    struct {
        int version;
        bool tree;
        const char *vec;
    } cases[] = {{25, true, "hinfoex_v25"}, /* no topology flag before 26, even with a tree */
                 {26, false, "hinfoex_v26_notree"},
                 {26, true, "hinfoex_v26_tree"}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.vec);
        Entry e;
        if (c.tree) e.hi.top = hostNumaTree();
        TAVHeader h = hdrV(c.version);
        int nIndex = 1;
        EncBuf enc;
        ASSERT_TRUE(xdr_shortHInfoEx(&enc.x, &e.hi, &h, &nIndex));
        EXPECT_EQ(enc.bytes(), golden("topology.hex", c.vec));
        // The size estimate has to be an upper bound. A tree adds its own size plus 4 bytes for
        // the flag, even in the version 25 case where neither is sent.
        EXPECT_LE(enc.bytes().size(), (size_t)xdrsize_encodeHost_4HINFO("hA", "w", 1, 1) +
                                          (c.tree ? (size_t)xtree_xdrsize(e.hi.top) + 4 : 0));
        // Encoding does not take over the tree, so the test still has to destroy it.
        xtree_destroy(e.hi.top);
    }
}

TEST(ShortHInfoEx, DecodesTheEntryAndItsTree) {
    TAVHeader h = hdrV(26);
    auto bytes = golden("topology.hex", "hinfoex_v26_tree");
    DecBuf d(bytes);
    Slot s;
    struct shortHInfo &hi = s.hi;
    int nIndex = 1;
    ASSERT_TRUE(xdr_shortHInfoEx(&d.x, &hi, &h, &nIndex));
    EXPECT_EQ(d.pos(), bytes.size());
    EXPECT_STREQ(hi.hostName, "hA");
    EXPECT_EQ(hi.hTypeIndx, 3);
    EXPECT_EQ(hi.hModelIndx, 5);
    // The encoded host had 40000, which this entry cannot carry, and it reads back as 0 instead of
    // a truncated number.
    EXPECT_EQ(hi.maxMem, 0);
    EXPECT_EQ(hi.maxCpus, 8);
    EXPECT_STREQ(s.windows, "w");
    EXPECT_EQ(s.thr[0], 0.5f);
    EXPECT_EQ(hi.maxSwap, 2048);
    ASSERT_EQ(hi.nRInt, 1);
    EXPECT_EQ(hi.resBitMaps[0], 5);
    EXPECT_EQ(hi.DResBitMaps[0], 2);
    ASSERT_NE(hi.top, nullptr);
    xtree_t *want = hostNumaTree();
    EXPECT_EQ(xtree_compare(want, hi.top), 0);
    xtree_destroy(want);
    XDR f;
    // A free pass reads no data, so the stream needs no buffer. It destroys the tree and the
    // bitmaps and clears their pointers, while the Slot keeps its own arrays.
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    ASSERT_TRUE(xdr_shortHInfoEx(&f, &hi, &h, &nIndex));
    EXPECT_EQ(hi.top, nullptr);
    EXPECT_EQ(hi.resBitMaps, nullptr);

    /* An old peer: no bitmaps, no windows text, no tree. */
    TAVHeader h3 = hdrV(3);
    DecBuf d3(golden("topology.hex", "hinfoex_v3"));
    Slot old;
    // With no load indices the decoder reads no thresholds; the count must match what the vector
    // was made with.
    nIndex = 0;
    ASSERT_TRUE(xdr_shortHInfoEx(&d3.x, &old.hi, &h3, &nIndex));
    EXPECT_STREQ(old.windows, "-");
    EXPECT_EQ(old.hi.maxMem, 16);
    EXPECT_EQ(old.hi.nRInt, 0);
    EXPECT_EQ(old.hi.resBitMaps, nullptr);
    EXPECT_EQ(old.hi.top, nullptr);
}

TEST(ShortHInfoEx, BadTreesFailTheEntryAndLeaveNothing) {
    TAVHeader h = hdrV(26);
    auto good = golden("topology.hex", "hinfoex_v26_tree");
    // The entry ends with a 4-byte flag and 40 bytes of tree, 44 in all. The flag is big-endian,
    // so its value sits in the byte at flagAt + 3.
    const size_t flagAt = good.size() - 44; /* the tree flag before the 40 tree bytes */
    ASSERT_EQ(good[flagAt + 3], 1);
    std::vector<std::vector<unsigned char>> bad;
    auto flag2 = good;
    flag2[flagAt + 3] = 2; /* neither 0 nor 1 */
    bad.push_back(flag2);
    auto type9 = good;
    type9[good.size() - 12 + 1] = 0x90; /* the NUMA attribute word of type 9 */
    bad.push_back(type9);
    // The first cut keeps the flag but no tree bytes, and the last lacks one word. That makes ten
    // cuts besides the two damaged entries.
    for (size_t n = good.size() - 40; n < good.size(); n += 4)
        bad.emplace_back(good.begin(), good.begin() + (long)n); /* tree cut short */
    for (size_t i = 0; i < bad.size(); i++) {
        DecBuf d(bad[i]);
        Slot s;
        struct shortHInfo &hi = s.hi;
        int nIndex = 1;
        EXPECT_FALSE(xdr_shortHInfoEx(&d.x, &hi, &h, &nIndex)) << i;
        EXPECT_EQ(hi.top, nullptr);
        // The bitmaps precede the tree on the wire, so they are already allocated when the tree
        // fails and have to be freed on that path.
        EXPECT_EQ(hi.resBitMaps, nullptr);
        EXPECT_EQ(hi.DResBitMaps, nullptr);
    }
    EXPECT_EQ(xdrsize_encodeHost_4LINFO(3), 312);
    EXPECT_EQ(xdrsize_encodeHost_4HINFO(nullptr, nullptr, 0, 0), 338);
    // The arguments add 20 bytes to the 338 of an entry with nothing in it, 358 in total.
    EXPECT_EQ(xdrsize_encodeHost_4HINFO("abc", "-", 2, 1), 338 + 8 + 8 + 4 + 0);
}

} // namespace
