/*
 * Puts the XDR codecs for host GPU replies, CPU binding lists and key-value pairs through
 * encoding, decoding and freeing. The GPU reply has two wire forms, a fixed layout and a
 * self-describing one, and reserved0 in the header decides which of them xdr_hostGpuInfoReply
 * reads or writes. FixedReply builds a sample in memory, an EncBuf takes the encoded bytes, a
 * DecBuf reads them back, and freeReply releases the decoded copy through the same codec. Replies
 * and lists are also held against golden bytes from topology.hex and damaged copies of them. A
 * failed decode must leave the result pointer null, so those cases have nothing to release.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.xdrcomplex.h"
#include "base/lib/lib.xtree.h"
#include "base/vuk/vukout.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

// Encoder and decoder must be given the same form of header, since the choice of layout is not
// made from the bytes.
TAVHeader gpuHdr(bool complexForm) {
    TAVHeader h = hdrV(34);
    if (complexForm) h.reserved0 = GPUINFO_XDR_COMPLEX;
    return h;
}

// An XDR_FREE stream moves no data, so it needs no buffer; the codec walks the structure and frees
// what decoding allocated. The plain header also serves for replies decoded from the
// self-describing form.
void freeReply(hostGpuInfoReply *r) {
    TAVHeader h = gpuHdr(false);
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    EXPECT_TRUE(xdr_hostGpuInfoReply(&f, r, &h));
    EXPECT_EQ(r->gpuInfo, nullptr);
    EXPECT_EQ(r->nHost, 0);
}

/* The reply of the fixed-layout vector, built in memory. */
struct FixedReply {
    // The pointers in hosts, reply, h1 and attr lead to members of the same object, so an instance
    // must not be copied or moved. A copy would still point into the old object, and both
    // destructors would destroy the same tree.
    hostGpuInfo h1, h2;
    hostGpuAttr attr;
    hostGpuLoad load;
    int mask = 5;
    keyValue_t kv = {(char *)"k", (char *)"v"};
    hostGpuInfo *hosts[2] = {&h1, &h2};
    hostGpuInfoReply reply = {2, 0, hosts};
    xtree_t *tree = nullptr;
    FixedReply() {
        // The default member values are set before this body runs, so only the four structs
        // without one are cleared. h2 gets nothing but a name later, which makes it the host
        // without GPUs.
        memset(&h1, 0, sizeof h1);
        memset(&h2, 0, sizeof h2);
        memset(&attr, 0, sizeof attr);
        memset(&load, 0, sizeof load);
        strcpy(h1.hostName, "h1");
        strcpy(h1.gDriver, "d");
        h1.gpuC = 1;
        h1.gMaxFactor = 1.5f;
        strcpy(attr.gBrand, "NV");
        strcpy(attr.gModel, "A1");
        strcpy(attr.gFactor, "2");
        attr.gTotalMem = 16.0f;
        strcpy(attr.gBusId, "0:1");
        attr.nvlinkMaskC = 1;
        attr.nvlinkMasks = &mask;
        strcpy(attr.driverVersion, "535"); /* not in this layout */
        load.gMode = 1;
        load.gUsedMem = 2.0f;
        load.gPstate = 2;
        load.gTemp = 40;
        load.gUt = 50.0f;
        load.gMut = 25.0f;
        load.gPower = 99.0f; /* not in this layout */
        h1.gpuAttrV = &attr;
        h1.gpuLoadV = &load;
        xtree_new(&tree);
        tree->xtype = XOBJ_HOST;
        h1.gpuTop = tree;
        h1.gNumkvs = 1;
        h1.gKvs = &kv;
        strcpy(h2.hostName, "h2");
    }
    // The tree is the one part made by a library call; everything else is a member or a string
    // literal.
    ~FixedReply() { xtree_destroy(tree); }
};

TEST(HostGpuInfo, FixedLayoutGolden) {
    FixedReply in;
    TAVHeader h = gpuHdr(false);
    auto want = golden("topology.hex", "gpureply_fixed");
    EncBuf e;
    ASSERT_TRUE(xdr_hostGpuInfoReply(&e.x, &in.reply, &h));
    EXPECT_EQ(e.bytes(), want);

    DecBuf d(want);
    hostGpuInfoReply r;
    memset(&r, 0, sizeof r);
    ASSERT_TRUE(xdr_hostGpuInfoReply(&d.x, &r, &h));
    // The decoder must use up the whole vector; a field skipped at the end would show here.
    EXPECT_EQ(d.pos(), want.size());
    ASSERT_EQ(r.nHost, 2);
    hostGpuInfo *g = r.gpuInfo[0];
    EXPECT_STREQ(g->hostName, "h1");
    ASSERT_EQ(g->gpuC, 1);
    EXPECT_STREQ(g->gpuAttrV[0].gBusId, "0:1");
    ASSERT_EQ(g->gpuAttrV[0].nvlinkMaskC, 1);
    EXPECT_EQ(g->gpuAttrV[0].nvlinkMasks[0], 5);
    EXPECT_EQ(g->gpuLoadV[0].gMut, 25.0f);
    /* Fields this layout does not carry stay zero. */
    EXPECT_EQ(g->gpuLoadV[0].gPower, 0.0f);
    EXPECT_STREQ(g->gpuAttrV[0].driverVersion, "");
    ASSERT_NE(g->gpuTop, nullptr);
    EXPECT_EQ(g->gpuTop->xtype, (unsigned)XOBJ_HOST);
    ASSERT_EQ(g->gNumkvs, 1);
    EXPECT_STREQ(g->gKvs[0].val, "v");
    /* A host without GPUs carries nothing more; its tree is the empty one
     * every decoded host gets. */
    hostGpuInfo *g2 = r.gpuInfo[1];
    EXPECT_EQ(g2->gpuC, 0);
    EXPECT_EQ(g2->gpuAttrV, nullptr);
    EXPECT_EQ(g2->gKvs, nullptr);
    ASSERT_NE(g2->gpuTop, nullptr);
    EXPECT_EQ(g2->gpuTop->xtype, 0u);
    freeReply(&r);
}

TEST(HostGpuInfo, ComplexFormFromAPartialSender) {
    TAVHeader h = gpuHdr(true);
    auto bytes = golden("topology.hex", "gpureply_complex");
    DecBuf d(bytes);
    hostGpuInfoReply r;
    // The junk fill shows that this form does not rely on a cleared result: nIndex, checked below,
    // must be written by the decoder.
    memset(&r, 0x5A, sizeof r);
    ASSERT_TRUE(xdr_hostGpuInfoReply(&d.x, &r, &h));
    EXPECT_EQ(d.pos(), bytes.size());
    ASSERT_EQ(r.nHost, 1);
    EXPECT_EQ(r.nIndex, 0);
    hostGpuInfo *g = r.gpuInfo[0];
    EXPECT_STREQ(g->hostName, "h1");
    ASSERT_EQ(g->gpuC, 1);
    EXPECT_STREQ(g->gpuAttrV[0].driverVersion, "535");
    EXPECT_EQ(g->gpuLoadV[0].gPower, 250.5f);
    // A tree the sender left out stays null in this form, whereas the fixed layout gives each
    // decoded host an empty one.
    EXPECT_EQ(g->gpuTop, nullptr);
    EXPECT_EQ(g->gKvs, nullptr);
    freeReply(&r);

    /* Read without the header bit the same bytes are not a reply. */
    TAVHeader legacy = gpuHdr(false);
    DecBuf d2(bytes);
    memset(&r, 0, sizeof r);
    EXPECT_FALSE(xdr_hostGpuInfoReply(&d2.x, &r, &legacy));
    EXPECT_EQ(r.gpuInfo, nullptr);
}

TEST(HostGpuInfo, ComplexRoundTripCarriesEveryField) {
    FixedReply in;
    xtree_t *numa = nullptr;
    // The child node and its float attribute give the tree a second level, so that xtree_compare
    // below covers more than a bare root.
    xtree_new_child(in.tree, &numa);
    numa->xtype = XOBJ_NUMA;
    xtree_new_attr(numa, XATTR_NODE_MEM, XTYPE_FLOAT, 512.0);
    in.attr.gvendor = 2;
    TAVHeader h = gpuHdr(true);
    EncBuf e(1 << 16);
    ASSERT_TRUE(xdr_hostGpuInfoReply(&e.x, &in.reply, &h));
    // The size function gives an upper bound for the buffer, not the exact length, and 0 for a
    // null reply.
    EXPECT_LE(e.bytes().size(), (size_t)xdrsize_hostGpuInfoReply2(&in.reply));
    EXPECT_EQ(xdrsize_hostGpuInfoReply2(nullptr), 0);

    DecBuf d(e.bytes());
    hostGpuInfoReply r;
    ASSERT_TRUE(xdr_hostGpuInfoReply(&d.x, &r, &h));
    ASSERT_EQ(r.nHost, 2);
    hostGpuInfo *g = r.gpuInfo[0];
    EXPECT_EQ(g->gpuLoadV[0].gPower, 99.0f);
    EXPECT_STREQ(g->gpuAttrV[0].driverVersion, "535");
    EXPECT_EQ(g->gpuAttrV[0].gvendor, 2);
    EXPECT_EQ(g->gpuAttrV[0].nvlinkMasks[0], 5);
    EXPECT_STREQ(g->gKvs[0].key, "k");
    ASSERT_NE(g->gpuTop, nullptr);
    EXPECT_EQ(xtree_compare(in.tree, g->gpuTop), 0);
    EXPECT_STREQ(r.gpuInfo[1]->hostName, "h2");
    EXPECT_EQ(r.gpuInfo[1]->gpuTop, nullptr);
    freeReply(&r);

    /* One host in the self-describing form alone, released by its owner. */
    EncBuf e2(1 << 16);
    ASSERT_TRUE(xdr_hostGpuInfo2(&e2.x, &in.h1, &h));
    EXPECT_LE(e2.bytes().size(), (size_t)xdrsize_hostGpuInfo2(&in.h1));
    DecBuf d2(e2.bytes());
    // The record has to come from the heap, because tq_freeHostGpuInfo releases it whole and sets
    // the caller's pointer to null. A record on the stack must not be passed to it.
    hostGpuInfo *one = (hostGpuInfo *)calloc(1, sizeof *one);
    ASSERT_TRUE(xdr_hostGpuInfo(&d2.x, one, &h));
    EXPECT_EQ(one->gpuLoadV[0].gTemp, 40);
    tq_freeHostGpuInfo(&one);
    EXPECT_EQ(one, nullptr);
}

TEST(HostGpuInfo, HostileRepliesFailWithoutLeaks) {
    TAVHeader h = gpuHdr(false);
    auto good = golden("topology.hex", "gpureply_fixed");
    std::vector<std::vector<unsigned char>> bad;
    // XDR data comes in units of four bytes, so the good reply is cut at each such boundary, from
    // empty up to one unit short.
    for (size_t n = 0; n < good.size(); n += 4)
        bad.emplace_back(good.begin(), good.begin() + (long)n);
    auto hugeHosts = good;
    // The host count 00 00 00 02 becomes 10 00 00 02, or 268435458, far more than the bytes behind
    // it could hold.
    hugeHosts[0] = 0x10; /* 2^28 hosts */
    bad.push_back(hugeHosts);
    auto negGpus = good;
    // The GPU count of h1 is at offset 28, and its bytes 00 00 00 01 become FF 00 00 FF. Read as a
    // signed integer that is -16776961.
    negGpus[8 + 4 + 16 + 3] = 0xFF; /* gpuC of h1 */
    negGpus[8 + 4 + 16] = 0xFF;
    bad.push_back(negGpus);
    for (size_t i = 0; i < bad.size(); i++) {
        DecBuf d(bad[i]);
        hostGpuInfoReply r;
        memset(&r, 0, sizeof r);
        EXPECT_FALSE(xdr_hostGpuInfoReply(&d.x, &r, &h)) << i;
        EXPECT_EQ(r.gpuInfo, nullptr) << i;
    }
    /* A self-describing reply that counts a host it does not send. */
    auto cplx = golden("topology.hex", "gpureply_complex");
    TAVHeader hc = gpuHdr(true);
    auto missing = cplx;
    // The slot is found by counting 104 bytes back from the end. The assertion after it makes sure
    // that the slot still holds reference 2, so a changed vector fails there and not in some
    // unrelated field. All bits set turns the reference into -1, while the host count stays 1.
    const size_t slot = cplx.size() - 16 - 24 - 24 - 36 - 4; /* record 1's pointer */
    ASSERT_EQ(missing[slot + 3], 2);
    memset(&missing[slot], 0xFF, 4);
    DecBuf d(missing);
    hostGpuInfoReply r;
    EXPECT_FALSE(xdr_hostGpuInfoReply(&d.x, &r, &hc));
    EXPECT_EQ(r.gpuInfo, nullptr);
}

TEST(CpuBindInfoList, GoldenAndHostileCounts) {
    TAVHeader h = hdrV(34);
    auto want = golden("topology.hex", "cpubind_one");
    int cpus[2] = {0, 3};
    cpuBindInfo_t e = {1, 2, 2, cpus};
    cpuBindInfoList_t list = {1, &e};
    EncBuf enc;
    ASSERT_TRUE(xdr_cpuBindInfoList(&enc.x, &list, &h));
    EXPECT_EQ(enc.bytes(), want);

    DecBuf d(want);
    cpuBindInfoList_t r = {0, nullptr};
    ASSERT_TRUE(xdr_cpuBindInfoList(&d.x, &r, &h));
    ASSERT_EQ(r.num, 1);
    EXPECT_EQ(r.cpubindinfos[0].tagId, 2);
    EXPECT_EQ(r.cpubindinfos[0].cpus[1], 3);
    // The list has no free routine of its own in this test: the codec in XDR_FREE mode releases
    // the entries and their cpus arrays, then resets num and the pointer.
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    ASSERT_TRUE(xdr_cpuBindInfoList(&f, &r, &h));
    EXPECT_EQ(r.num, 0);
    EXPECT_EQ(r.cpubindinfos, nullptr);

    for (size_t n = 0; n < want.size(); n += 4) {
        auto cut = std::vector<unsigned char>(want.begin(), want.begin() + (long)n);
        // The empty cut is replaced by a count of -1, so the first round tests the sign check and
        // the later ones test truncation.
        if (n == 0) cut = {0xFF, 0xFF, 0xFF, 0xFF}; /* a negative count */
        DecBuf dc(cut);
        cpuBindInfoList_t c = {0, nullptr};
        EXPECT_FALSE(xdr_cpuBindInfoList(&dc.x, &c, &h)) << n;
        EXPECT_EQ(c.cpubindinfos, nullptr);
    }
}

TEST(KeyValuePairs, SizesAndTheSharedTable) {
    keyValue_t kvs[2] = {{(char *)"abc", (char *)"x"}, {nullptr, nullptr}};
    // A pair costs 16 at base. "abc" adds 4 and "x" adds nothing, which gives 20; a pair of null
    // strings costs just the base.
    EXPECT_EQ(xdrsize_keyValue(&kvs[0]), 16 + 4 + 0);
    EXPECT_EQ(xdrsize_keyValue(&kvs[1]), 16);
    // The table adds 4 for its count: 4 + 20 + 16 = 40. A null table or a count of zero gives 0,
    // while a negative count gives the 4 alone.
    EXPECT_EQ(xdrsize_kvs(kvs, 2), 4 + 20 + 16);
    EXPECT_EQ(xdrsize_kvs(nullptr, 2), 0);
    EXPECT_EQ(xdrsize_kvs(kvs, 0), 0);
    EXPECT_EQ(xdrsize_kvs(kvs, -1), 4);

    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_keyVal(&e.x, &kvs[0], &h));
    DecBuf d(e.bytes());
    // r is left uninitialised, so the decoder must set key and val without first looking at what
    // they hold.
    keyValue_t r;
    ASSERT_TRUE(xdr_keyVal(&d.x, &r, &h));
    EXPECT_STREQ(r.key, "abc");
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_keyVal(&f, &r, &h);
    EXPECT_EQ(r.key, nullptr);
    EXPECT_EQ(r.val, nullptr);
}

} // namespace
