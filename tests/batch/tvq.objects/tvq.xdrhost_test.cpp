#include "batch/tvq.objects/tvq.xdrhost.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "batch/tvq.objects/tvq.xdrobj.h"
#include "base/lib/lib.log.h"
#include "tests/base/lib/golden.h"
#include "tests/standins/testutil.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

/* Releases what a decode left in an entry: the entry's codec takes the
 * load index count as a fourth argument, which the generic release
 * (three arguments) cannot give it. */
bool_t freeHostEntry(hostInfoEnt *h, TAVHeader *hdr, int nIdx) {
    XDR x;
    memset(&x, 0, sizeof x);
    x.x_op = XDR_FREE;
    return xdr_hostInfoEnt(&x, h, hdr, &nIdx);
}

/* An entry to decode one host with up to two load indices into: the
 * caller gives the entry its fixed buffers. */
struct DecodeTarget {
    char name[HOSTINFO_NAMELEN + 1] = "", windows[HOSTINFO_WINDOWSLEN + 1] = "";
    int bs[1] = {}, bst[1] = {};
    float ld[2] = {}, ls[2] = {}, lst[2] = {}, rl[2] = {};
    hostInfoEnt h;
    DecodeTarget() {
        memset(&h, 0, sizeof h);
        h.hostName = name;
        h.windows = windows;
        h.busySched = bs;
        h.busyStop = bst;
        h.load = ld;
        h.loadSched = ls;
        h.loadStop = lst;
        h.realLoad = rl;
    }
    DecodeTarget(const DecodeTarget &) = delete;
    DecodeTarget &operator=(const DecodeTarget &) = delete;
};

/* A host to encode; its storage lives in the fixture. */
struct HostFix {
    std::deque<std::string> pool;
    std::vector<float> sched, stop, load, real;
    std::vector<int> busyA, busyB;
    std::vector<networkInfoEnt> nets;
    gpuData g0{}, g2{};
    std::vector<gpuData *> gpus;
    gpuHostData gh{};
    std::vector<hostAttrInfo> attrs;
    xtree_t *tree = nullptr;
    hostInfoEnt h;
    char *keep(const std::string &s) {
        pool.push_back(s);
        return pool.back().data();
    }
    explicit HostFix(int nIdx, bool rich = true)
        : sched((size_t)nIdx), stop((size_t)nIdx), load((size_t)nIdx), real((size_t)nIdx),
          busyA((size_t)(nIdx / 32 + 1)), busyB((size_t)(nIdx / 32 + 1)) {
        memset(&h, 0, sizeof h);
        h.hostName = keep("hostA");
        h.windows = keep("8:00-18:00");
        for (int i = 0; i < nIdx; i++) {
            sched[(size_t)i] = (float)i;
            stop[(size_t)i] = 100.0f + (float)i;
            load[(size_t)i] = 0.5f * (float)i;
            real[(size_t)i] = 0.25f * (float)i;
        }
        for (size_t w = 0; w < busyA.size(); w++) {
            busyA[w] = (int)(0x100 + w);
            busyB[w] = (int)(0x200 + w);
        }
        h.loadSched = sched.data();
        h.loadStop = stop.data();
        h.load = load.data();
        h.realLoad = real.data();
        h.busySched = busyA.data();
        h.busyStop = busyB.data();
        h.cpuFactor = 2.5f;
        h.userJobLimit = 3;
        h.hostMaxJobs = 8;
        h.numJobs = 5;
        h.numRUN = 4;
        h.numSSUSP = 1;
        h.numUSUSP = 2;
        h.hStatus = 0x20;
        h.hostAttr = 16;
        h.mig = 30;
        h.chkpntSig = -2;
        h.loadFigures[4] = 9.5f;
        h.exitRate = 1.5f;
        h.hCtrlMsg = keep("closed by admin");
        h.affinity = keep("Y");
        for (int i = 0; i < 3; i++)
            h.extCounts[i] = 40 + i;
        for (int i = 0; i < 5; i++)
            h.slotCounts[i] = 50 + i;
        if (!rich) return;
        nets = {{keep("ib0"), 2, 1, 0}, {keep("eth0"), 1, 0, 3}};
        h.numNetwork = 2;
        h.networkInfoArray = nets.data();
        EXPECT_EQ(xtree_new(&tree), 0);
        tree->xtype = 1;
        tree->xid = 7;
        h.topology = tree;
        g0.id = 0;
        g2.id = 2;
        gpus = {&g0, nullptr, &g2}; /* a gap: only the set ones travel */
        gh.ngpus = 3;
        gh.gpus = gpus.data();
        gh.avail_shared_ngpus = 1;
        gh.avail_excl_ngpus = 2;
        gh.alloc_jsexcl_ngpus = 3;
        h.gpuData = &gh;
        attrs = {{keep("fast"), 1700000000, keep("alice"), keep("new disks")}};
        h.ext.instanceID = keep("i-1");
        h.ext.attrNum = 1;
        h.ext.attrs = attrs.data();
    }
    ~HostFix() { xtree_destroy(tree); }
};

std::vector<unsigned char> encodeReply(hostInfoEnt *hosts, int n, int nIdx, TAVHeader &h, int flag = 0) {
    hostDataReply r = {0, n, nIdx, flag, hosts};
    EncBuf e(1 << 16);
    EXPECT_TRUE(xdr_hostDataReply(&e.x, &r, &h));
    return e.bytes();
}

bool decodeReply(const std::vector<unsigned char> &b, hostDataReply *r, TAVHeader h) {
    DecBuf d(b);
    memset(r, 0, sizeof *r);
    return xdr_hostDataReply(&d.x, r, &h);
}

void freeReply(hostDataReply *r) {
    TAVHeader h = hdrV(34);
    xdr_tavfree((xdrFunc_t)xdr_hostDataReply, r, &h);
}

TEST(HostInfo, VersionThreePeerHasNoLoadValuesNorFlags) {
    hostDataReply r;
    ASSERT_TRUE(decodeReply(golden("host.hex", "reply_v3"), &r, hdrV(3)));
    ASSERT_EQ(r.numHosts, 1);
    EXPECT_EQ(r.flag, 0);
    const hostInfoEnt &h = r.hosts[0];
    EXPECT_STREQ(h.hostName, "hA");
    EXPECT_STREQ(h.windows, "8:00-18:00");
    EXPECT_EQ(h.cpuFactor, 2.0f);
    EXPECT_EQ(h.hostMaxJobs, 8);
    EXPECT_EQ(h.hostAttr, 16);
    EXPECT_EQ(h.mig, 30);
    EXPECT_EQ(h.busySched[0], 1);
    EXPECT_EQ(h.loadStop[0], 0.9f);
    EXPECT_EQ(h.load, nullptr);
    EXPECT_EQ(h.realLoad, nullptr);
    EXPECT_EQ(h.hCtrlMsg, nullptr);
    EXPECT_EQ(h.gpuData, nullptr);
    EXPECT_EQ(h.extCounts[0], 0);
    /* older peers: the slot figures are the job figures */
    EXPECT_EQ(std::vector<int>(h.slotCounts, h.slotCounts + 5), (std::vector<int>{5, 4, 1, 0, 0}));
    freeReply(&r);
    EXPECT_EQ(r.hosts, nullptr);
}

TEST(HostInfo, NewestVersionRoundTripsEverything) {
    HostFix f(3);
    TAVHeader enc = hdrV(34);
    std::vector<unsigned char> b = encodeReply(&f.h, 1, 3, enc, HOSTINFO_SHARED_RES);
    /* the encoder announces its GPU and extension sections */
    EXPECT_EQ(enc.reserved0 & (TVQ_HDRBIT_HOSTGPU | TVQ_HDRBIT_HOSTEXT),
              TVQ_HDRBIT_HOSTGPU | TVQ_HDRBIT_HOSTEXT);
    tvqSharedResConfigured_ = 0;
    hostDataReply r;
    ASSERT_TRUE(decodeReply(b, &r, enc));
    EXPECT_EQ(tvqSharedResConfigured_, 1);
    const hostInfoEnt &h = r.hosts[0];
    EXPECT_STREQ(h.hostName, "hostA");
    EXPECT_EQ(h.load[2], 1.0f);
    EXPECT_EQ(h.realLoad[2], 0.5f);
    EXPECT_EQ(h.loadStop[1], 101.0f);
    EXPECT_EQ(h.busyStop[0], 0x200);
    EXPECT_EQ(h.chkpntSig, -2);
    EXPECT_EQ(h.loadFigures[4], 9.5f);
    EXPECT_STREQ(h.hCtrlMsg, "closed by admin");
    ASSERT_EQ(h.numNetwork, 2);
    EXPECT_STREQ(h.networkInfoArray[1].name, "eth0");
    EXPECT_EQ(h.networkInfoArray[1].options, 3);
    ASSERT_NE(h.topology, nullptr);
    EXPECT_EQ(h.topology->xid, 7u);
    EXPECT_EQ(h.extCounts[2], 42);
    EXPECT_EQ(h.slotCounts[4], 54);
    ASSERT_NE(h.gpuData, nullptr);
    ASSERT_EQ(h.gpuData->ngpus, 2); /* the gap did not travel */
    EXPECT_EQ(h.gpuData->gpus[1]->id, 2);
    EXPECT_EQ(h.gpuData->alloc_jsexcl_ngpus, 3);
    EXPECT_STREQ(h.ext.instanceID, "i-1");
    ASSERT_EQ(h.ext.attrNum, 1);
    EXPECT_STREQ(h.ext.attrs[0].desc, "new disks");
    EXPECT_EQ(h.ext.attrs[0].ttl, 1700000000);
    freeReply(&r);

    /* a version-34 header without the bits: neither section is read */
    hostDataReply bare;
    ASSERT_TRUE(decodeReply(b, &bare, hdrV(34)));
    EXPECT_EQ(bare.hosts[0].gpuData, nullptr);
    EXPECT_EQ(bare.hosts[0].ext.instanceID, nullptr);
    EXPECT_EQ(bare.hosts[0].ext.attrNum, 0);
    freeReply(&bare);
}

TEST(HostInfo, BusyWordsFollowTheLoadIndexCount) {
    std::vector<size_t> sizes;
    for (int nIdx : {0, 31, 32, 33}) {
        HostFix f(nIdx, false);
        TAVHeader h = hdrV(34);
        std::vector<unsigned char> b = encodeReply(&f.h, 1, nIdx, h);
        sizes.push_back(b.size());
        hostDataReply r;
        ASSERT_TRUE(decodeReply(b, &r, h));
        int words = nIdx / 32 + 1;
        EXPECT_EQ(r.hosts[0].busySched[words - 1], 0x100 + words - 1);
        EXPECT_EQ(r.hosts[0].busyStop[words - 1], 0x200 + words - 1);
        freeReply(&r);
    }
    /* each load index adds four floats; index 32 also a busy word pair */
    EXPECT_EQ(sizes[2] - sizes[1], 16u + 8u);
    EXPECT_EQ(sizes[3] - sizes[2], 16u);
}

TEST(HostInfo, OlderPeersGetTheirDefaults) {
    HostFix f(1);
    hostDataReply r;
    /* version 29: no slot figures, so copies of the job figures */
    TAVHeader v29 = hdrV(29), v26 = hdrV(26);
    ASSERT_TRUE(decodeReply(encodeReply(&f.h, 1, 1, v29), &r, v29));
    EXPECT_EQ(std::vector<int>(r.hosts[0].slotCounts, r.hosts[0].slotCounts + 5),
              (std::vector<int>{5, 4, 1, 2, -2}));
    EXPECT_EQ(r.hosts[0].extCounts[0], 40);
    EXPECT_NE(r.hosts[0].topology, nullptr);
    /* a version-26 peer sends networks but no topology */
    ASSERT_TRUE(decodeReply(encodeReply(&f.h, 1, 1, v26), &r, v26));
    EXPECT_EQ(r.hosts[0].numNetwork, 0);
    EXPECT_EQ(r.hosts[0].affinity, nullptr);
    EXPECT_EQ(r.hosts[0].topology, nullptr);
    EXPECT_EQ(r.hosts[0].extCounts[0], 0);
    EXPECT_STREQ(r.hosts[0].hCtrlMsg, "closed by admin");
    freeReply(&r);
}

TEST(HostInfo, DecodeStorageIsReusedAndReleased) {
    HostFix a(2), b(2), c(2);
    std::vector<hostInfoEnt> three = {a.h, b.h, c.h};
    TAVHeader h = hdrV(34);
    hostDataReply r;
    ASSERT_TRUE(decodeReply(encodeReply(three.data(), 2, 2, h), &r, h));
    hostInfoEnt *first = r.hosts;
    ASSERT_TRUE(decodeReply(encodeReply(three.data(), 1, 2, h), &r, h));
    EXPECT_EQ(r.hosts, first);
    ASSERT_TRUE(decodeReply(encodeReply(three.data(), 3, 2, h), &r, h));
    EXPECT_EQ(r.numHosts, 3);
    EXPECT_STREQ(r.hosts[2].networkInfoArray[0].name, "ib0");
    freeReply(&r);
    EXPECT_EQ(r.hosts, nullptr);
}

TEST(HostInfo, BrokenRepliesFailCleanly) {
    HostFix f(2);
    TAVHeader enc = hdrV(34);
    std::vector<unsigned char> whole = encodeReply(&f.h, 1, 2, enc, 1);
    tqtest::LogCapture cap;
    for (size_t n = 0; n < whole.size(); n += 4) {
        hostDataReply r;
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + (long)n);
        EXPECT_FALSE(decodeReply(cut, &r, enc)) << n;
    }
    /* an entry cut inside a GPU record names the record by its index (the
     * entry read by itself: a frame cut short is refused before its codec
     * runs) */
    const std::vector<unsigned char> body(whole.begin() + 16, whole.end() - 4);
    for (size_t n = 0; n < body.size(); n += 4) {
        DecodeTarget t;
        int nIdx = 2;
        DecBuf d(std::vector<unsigned char>(body.begin(), body.begin() + (long)n));
        EXPECT_FALSE(xdr_hostInfoEnt(&d.x, &t.h, &enc, &nIdx)) << n;
        freeHostEntry(&t.h, &enc, nIdx);
    }
    EXPECT_TRUE(cap.has("xdr_gpuHostData: xdr_gpuData() failed, gdata[1].")) << cap.text();
    for (int word : {0, 2}) {
        std::vector<unsigned char> b = whole;
        b[(size_t)word * 4] = 0x7f;
        hostDataReply r;
        EXPECT_FALSE(decodeReply(b, &r, enc)) << word;
    }
    hostDataReply r;
    freeReply(&r);
    EXPECT_EQ(xdrsize_networkInfoEnt(&f.nets[1]), 20 + 4);
    EXPECT_EQ(xdrsize_networkInfoEnt(nullptr), 20);
}

/* A host cut short inside the later figures names the step that failed:
 * the five load figures and the two exit-rate floats are float steps, the
 * control message a string step. */
TEST(HostInfo, CutEntryNamesTheFailedStep) {
    HostFix f(2, false);
    TAVHeader h = hdrV(34);
    int nIdx = 2;
    EncBuf e(1 << 14);
    ASSERT_TRUE(xdr_hostInfoEnt(&e.x, &f.h, &h, &nIdx));
    const std::vector<unsigned char> whole = e.bytes();
    /* name 12, CPU factor 4, windows 16, nine words, one busy pair, two
     * threshold pairs, two load pairs and the checkpoint signal: 112 */
    const struct {
        size_t cut;
        const char *line;
    } cases[] = {
        {112, "xdr_hostInfoEnt: xdr_float() failed."},
        {132, "xdr_hostInfoEnt: xdr_float() failed."},
        {136, "xdr_hostInfoEnt: xdr_float() failed."},
        {140, "xdr_hostInfoEnt: xdr_var_string() failed."},
    };
    tqtest::LogCapture cap;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cut);
        tq_syslog(LOG_ERR, "case %zu", c.cut); /* a fresh line before each case */
        cap.clear();
        DecodeTarget t;
        DecBuf b(std::vector<unsigned char>(whole.begin(), whole.begin() + (long)c.cut));
        EXPECT_FALSE(xdr_hostInfoEnt(&b.x, &t.h, &h, &nIdx));
        freeHostEntry(&t.h, &h, nIdx);
        EXPECT_EQ(cap.text(), std::string(c.line) + "\n");
        EXPECT_EQ(cap.level(c.line), LOG_ERR);
    }
}

/* The rows of a host in the order of the entry's wire table, each value
 * naming its field: a version-30 encoder writes them (and then the GPU
 * section and the extension record, which it always writes), and a
 * version-30 decoder reads them back into the same fields. */
TEST(HostInfo, EntryRowsInWireOrder) {
    char hostName[] = "hA", windows[] = "w", msg[] = "m", affinity[] = "Y", ib[] = "ib";
    int busyA = 3, busyB = 4;
    float sched = 8.0f, stop = 9.0f, load = 7.0f, real = 19.0f;
    networkInfoEnt net = {ib, 2, 3, 4};
    hostInfoEnt h;
    memset(&h, 0, sizeof h);
    h.hostName = hostName;
    h.windows = windows;
    h.cpuFactor = 2.5f;
    int *from11[] = {&h.userJobLimit, &h.hostMaxJobs, &h.numJobs, &h.numRUN, &h.numSSUSP, &h.numUSUSP};
    for (int i = 0; i < 6; i++)
        *from11[i] = 11 + i;
    h.hStatus = 2;
    h.mig = 17;
    h.hostAttr = 18;
    h.busySched = &busyA;
    h.busyStop = &busyB;
    h.loadSched = &sched;
    h.loadStop = &stop;
    h.load = &load;
    h.realLoad = &real;
    h.chkpntSig = 20;
    for (int i = 0; i < 5; i++)
        h.loadFigures[i] = 21.0f + (float)i;
    h.exitRate = 26.0f;
    h.exitRateWindow = 27.0f;
    h.hCtrlMsg = msg;
    h.numNetwork = 1;
    h.networkInfoArray = &net;
    h.affinity = affinity;
    for (int i = 0; i < 3; i++)
        h.extCounts[i] = 33 + i;
    for (int i = 0; i < 5; i++)
        h.slotCounts[i] = 36 + i;

    const std::vector<unsigned char> want = golden("host.hex", "entry_v30");
    TAVHeader v30 = hdrV(30);
    int nIdx = 1;
    EncBuf e(1 << 14);
    ASSERT_TRUE(xdr_hostInfoEnt(&e.x, &h, &v30, &nIdx));
    const std::vector<unsigned char> got = e.bytes();
    ASSERT_GT(got.size(), want.size() + 4);
    EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.begin() + (long)want.size()), want);
    EXPECT_EQ(
        std::vector<unsigned char>(got.begin() + (long)want.size(), got.begin() + (long)want.size() + 4),
        (std::vector<unsigned char>{0, 0, 0, 0}))
        << "no GPU data";

    DecodeTarget t;
    hostInfoEnt &d = t.h;
    DecBuf b(want);
    ASSERT_TRUE(xdr_hostInfoEnt(&b.x, &d, &v30, &nIdx));
    EXPECT_EQ(b.pos(), want.size());
    EXPECT_STREQ(d.hostName, "hA");
    EXPECT_FLOAT_EQ(d.cpuFactor, 2.5f);
    EXPECT_STREQ(d.windows, "w");
    int *back11[] = {&d.userJobLimit, &d.hostMaxJobs, &d.numJobs, &d.numRUN, &d.numSSUSP, &d.numUSUSP};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(*back11[i], 11 + i) << i;
    EXPECT_EQ(d.hStatus, 2);
    EXPECT_EQ(d.mig, 17);
    EXPECT_EQ(d.hostAttr, 18);
    EXPECT_EQ(t.bs[0], 3);
    EXPECT_EQ(t.bst[0], 4);
    EXPECT_FLOAT_EQ(t.ls[0], 8.0f);
    EXPECT_FLOAT_EQ(t.lst[0], 9.0f);
    EXPECT_FLOAT_EQ(t.rl[0], 19.0f);
    EXPECT_FLOAT_EQ(t.ld[0], 7.0f);
    EXPECT_EQ(d.chkpntSig, 20);
    for (int i = 0; i < 5; i++)
        EXPECT_FLOAT_EQ(d.loadFigures[i], 21.0f + (float)i) << i;
    EXPECT_FLOAT_EQ(d.exitRate, 26.0f);
    EXPECT_FLOAT_EQ(d.exitRateWindow, 27.0f);
    EXPECT_STREQ(d.hCtrlMsg, "m");
    ASSERT_EQ(d.numNetwork, 1);
    EXPECT_STREQ(d.networkInfoArray[0].name, "ib");
    EXPECT_EQ(d.networkInfoArray[0].nInstance, 2);
    EXPECT_EQ(d.networkInfoArray[0].nProtocol, 3);
    EXPECT_EQ(d.networkInfoArray[0].options, 4);
    EXPECT_STREQ(d.affinity, "Y");
    EXPECT_EQ(d.topology, nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(d.extCounts[i], 33 + i) << i;
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(d.slotCounts[i], 36 + i) << i;
    EXPECT_EQ(d.gpuData, nullptr) << "a version-30 peer announces no GPU data";
    /* the entry's own free pass, with its load index count */
    EXPECT_TRUE(freeHostEntry(&d, &v30, nIdx));
    EXPECT_EQ(d.hCtrlMsg, nullptr);
    EXPECT_EQ(d.networkInfoArray, nullptr);
}

/* The GPU section of a version-34 host: the presence word, the number of
 * GPU records that are set (a missing one in the middle is not sent), the
 * three counts, each set record, then the host's pairs.  A decoder that is
 * told of GPU data but of no extension record stops after the section. */
TEST(HostInfo, GpuSectionInWireOrder) {
    char hostName[] = "h", windows[] = "", msg[] = "", affinity[] = "";
    int busyA = 0, busyB = 0;
    gpuData g10{}, g12{};
    g10.id = 10;
    g12.id = 12;
    gpuData *gpus[] = {&g10, nullptr, &g12};
    gpuHostData gh{};
    gh.ngpus = 3;
    gh.gpus = gpus;
    gh.avail_shared_ngpus = 5;
    gh.avail_excl_ngpus = 6;
    gh.alloc_jsexcl_ngpus = 7;
    hostInfoEnt h;
    memset(&h, 0, sizeof h);
    h.hostName = hostName;
    h.windows = windows;
    h.cpuFactor = 1.0f;
    h.busySched = &busyA;
    h.busyStop = &busyB;
    h.hCtrlMsg = msg;
    h.affinity = affinity;
    h.gpuData = &gh;

    const std::vector<unsigned char> want = golden("host.hex", "entry_v34_gpu");
    TAVHeader enc = hdrV(34);
    int nIdx = 0;
    EncBuf e(1 << 14);
    ASSERT_TRUE(xdr_hostInfoEnt(&e.x, &h, &enc, &nIdx));
    EXPECT_EQ(enc.reserved0 & 0x14, 0x14) << "the encoder announces both sections";
    const std::vector<unsigned char> got = e.bytes();
    ASSERT_GT(got.size(), want.size());
    EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.begin() + (long)want.size()), want);

    DecodeTarget t;
    hostInfoEnt &d = t.h;
    TAVHeader dec = hdrV(34, 0x04);
    DecBuf b(want);
    ASSERT_TRUE(xdr_hostInfoEnt(&b.x, &d, &dec, &nIdx));
    EXPECT_EQ(b.pos(), want.size());
    ASSERT_NE(d.gpuData, nullptr);
    ASSERT_EQ(d.gpuData->ngpus, 2);
    EXPECT_EQ(d.gpuData->gpus[0]->id, 10);
    EXPECT_EQ(d.gpuData->gpus[1]->id, 12);
    EXPECT_EQ(d.gpuData->avail_shared_ngpus, 5);
    EXPECT_EQ(d.gpuData->avail_excl_ngpus, 6);
    EXPECT_EQ(d.gpuData->alloc_jsexcl_ngpus, 7);
    EXPECT_EQ(d.ext.instanceID, nullptr);
    EXPECT_EQ(d.ext.attrNum, 0);
    EXPECT_TRUE(freeHostEntry(&d, &dec, nIdx));
    EXPECT_EQ(d.gpuData, nullptr);
}

} // namespace
