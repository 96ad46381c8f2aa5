/*
 * Checks the wire form of job records that nest other records: GPU data, reservations, pending
 * reasons, affinity trees, estimates and the job extension. Records with a stored vector run
 * through golden3, which encodes a record built on the stack, compares the bytes and decodes the
 * vector into a second record. The test then looks at the decoded fields and frees them by running
 * the same codec through xdr_tavfree, which also resets the pointers. The remaining cases encode
 * and decode directly, or check the size functions against sums written out term by term.
 */
#include "batch/tvq.proto/tvq.jobnested.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.xdr.h"
#include "tests/base/lib/golden.h"
#include "tests/standins/testutil.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

/* Encodes rec with codec, compares with the vector, decodes the vector
 * into out and checks that all of it was read. */
template <typename T>
void golden3(bool_t (*codec)(XDR *, T *, TAVHeader *), T *rec, T *out, const char *vec, int version = 34) {
    // The trace adds the vector's name to each failure below. A failed ASSERT leaves this helper
    // but not the test that called it, so the caller still goes on with whatever out holds.
    SCOPED_TRACE(vec);
    TAVHeader h = hdrV(version);
    EncBuf e;
    ASSERT_TRUE(codec(&e.x, rec, &h));
    auto want = golden("jobnested.hex", vec);
    EXPECT_EQ(e.bytes(), want);
    DecBuf d(want);
    // Starting from zero gives the caller's checks a known value for a field that the vector does
    // not carry.
    memset(out, 0, sizeof *out);
    ASSERT_TRUE(codec(&d.x, out, &h));
    EXPECT_EQ(d.pos(), want.size());
    /* Every cut fails and leaves nothing behind for the sanitizer. */
    for (size_t n = 0; n < want.size(); n += 4) {
        // XDR works in units of four bytes, so the prefixes of 0, 4, 8 and so on bytes stop at
        // each unit boundary. The full length is left out because it has just been decoded.
        std::vector<unsigned char> cut(want.begin(), want.begin() + (long)n);
        DecBuf dc(cut);
        T tmp;
        memset(&tmp, 0, sizeof tmp);
        // A prefix that does decode owns memory like any full record, so it is released here and
        // cannot show up as a leak itself.
        if (codec(&dc.x, &tmp, &h)) xdr_tavfree((xdrFunc_t)codec, &tmp, &h);
    }
}

TEST(NestedRecords, GpuDataWithBasicPartOnly) {
    int mask = 5;
    struct gpuBasicData b = {(char *)"m", 16, 8, 0, 12, 4, (char *)"0", {2, 1, &mask}};
    struct keyVal kv = {(char *)"k", (char *)"v"};
    // The last value, 77, is ref. It is read back as 0 below, so it does not reach the peer.
    struct gpuData g = {3, &b, nullptr, 1, &kv, 77};
    struct gpuData r;
    golden3(xdr_gpuData, &g, &r, "gpudata_basic");
    ASSERT_NE(r.bdata, nullptr);
    EXPECT_EQ(r.edata, nullptr);
    EXPECT_EQ(r.ref, 0);
    EXPECT_EQ(r.bdata->nvbits.mask[0], 5);
    EXPECT_STREQ(r.kvs[0].val, "v");
    xdr_tavfree((xdrFunc_t)xdr_gpuData, &r, nullptr);
    EXPECT_EQ(r.bdata, nullptr);
    EXPECT_EQ(r.kvs, nullptr);

    /* The extension round trip, with job ID lists. */
    struct gpuExtData ext;
    memset(&ext, 0, sizeof ext);
    strcpy(ext.status, "ok");
    // A job ID keeps the array index in its high half and the job number in its low half: the
    // first is job 7 with index 2, the second job 8 with index 0.
    int64_t run[2] = {(2LL << 32) | 7, 8};
    ext.numRUN = 2;
    ext.runJobIDs = run;
    g.edata = &ext;
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_gpuData(&e.x, &g, &h));
    DecBuf d(e.bytes());
    // The free pass above left the pointers in r null, so r can take a second decode without
    // losing memory.
    ASSERT_TRUE(xdr_gpuData(&d.x, &r, &h));
    ASSERT_NE(r.edata, nullptr);
    EXPECT_STREQ(r.edata->status, "ok");
    EXPECT_EQ(r.edata->runJobIDs[0], run[0]);
    xdr_tavfree((xdrFunc_t)xdr_gpuData, &r, &h);
    struct gpuData *gp = &g;
    struct gpuHostData gh = {1, &gp, 0, nullptr, 0, 0, 0};
    // The zero terms fit the one-character texts "m" and "0", since the estimate counts a text and
    // its terminator rounded down to a multiple of four. The 16 next to 1084 fits two run IDs of
    // eight bytes each.
    EXPECT_EQ(xdrsize_gpuHostData(&gh), 16 + (8 + 0 + 8 + 0 + 20 + 4 + 8) + 16 + (1084 + 16) + (4 + 16));
}

/* A GPU record cut short names the field it could not read. */
TEST(NestedRecords, GpuDataCutShortLogsTheFieldItStoppedAt) {
    int mask = 5;
    struct gpuBasicData b = {(char *)"m", 16, 8, 0, 12, 4, (char *)"0", {2, 1, &mask}};
    struct gpuExtData ext;
    memset(&ext, 0, sizeof ext);
    int64_t run[1] = {(2LL << 32) | 7};
    ext.numRUN = 1;
    ext.runJobIDs = run;
    struct gpuData g = {3, &b, &ext, 0, nullptr, 0};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_gpuData(&e.x, &g, &h));
    const std::vector<unsigned char> full = e.bytes();
    /* id and the two presence words take bytes 0 to 11; the basic part
     * follows, then the extension from byte 60 */
    const struct {
        // Bytes kept from the full record. A cut equal to a field's start makes that field the
        // first one missing: the model takes a length word and one padded word, bytes 12 to 19, so
        // mtotal starts at 20, and after it and four more ints socketid starts at 40.
        size_t cut;
        const char *line;
    } cases[] = {
        {12, "xdr_gpuBasicData: xdr_var_string() failed, model."},
        {20, "xdr_gpuBasicData: xdr_int() failed, mtotal."},
        {24, "xdr_gpuBasicData: xdr_int() failed, major_factor."},
        {28, "xdr_gpuBasicData: xdr_int() failed, minor_factor."},
        {32, "xdr_gpuBasicData: xdr_int() failed, avail_mem."},
        {36, "xdr_gpuBasicData: xdr_int() failed, rsv_mem."},
        {40, "xdr_gpuBasicData: xdr_var_string() failed, socketid."},
        {48, "xdr_nvlink: xdr_int() failed, ngpus."},
        {52, "xdr_nvlink: xdr_int() failed, num_seg."},
        /* a list longer than what is left is refused before it is read */
        {56, "xdr_nvlink: calloc() failed."},
        {60, "xdr_gpuExtData: xdr_int() failed, jexcl."},
        {64, "xdr_gpuExtData: xdr_int() failed, mode."},
        {68, "xdr_gpuExtData: xdr_int() failed, temp."},
        {72, "xdr_gpuExtData: xdr_int() failed, ecc."},
        {76, "xdr_gpuExtData: xdr_int() failed, pstate."},
        {80, "xdr_gpuExtData: xdr_float() failed, ut."},
        {84, "xdr_gpuExtData: xdr_float() failed, mut."},
        {88, "xdr_gpuExtData: xdr_string() failed, status."},
        {92, "xdr_gpuExtData: xdr_string() failed, error."},
        {96, "xdr_gpuExtData: xdr_int() failed, numRUN."},
        {104, "xdr_gpuExtData: calloc() failed."},
        {108, "xdr_gpuExtData: xdr_int() failed, numSUSP."},
        {112, "xdr_gpuExtData: xdr_int() failed, numPEND."},
    };
    // The cut at 104 differs from the others by falling inside a value. The count of running IDs
    // says 1, which needs eight bytes, but four are left, so the list is refused at allocation.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_LT(c.cut, full.size());
        tqtest::LogCapture log;
        DecBuf d(std::vector<unsigned char>(full.begin(), full.begin() + (long)c.cut));
        struct gpuData r;
        memset(&r, 0, sizeof r);
        EXPECT_FALSE(xdr_gpuData(&d.x, &r, &h));
        EXPECT_TRUE(log.has(c.line)) << log.text();
        // Both parts must be gone even when the basic part had been read completely, as it has
        // from cut 60 on.
        EXPECT_EQ(r.bdata, nullptr);
        EXPECT_EQ(r.edata, nullptr);
    }
}

TEST(NestedRecords, ReserveItemRenamesSlotsForOldMasters) {
    // The encoder shortens this text in place, so it has to be a writable array and not a literal.
    char name[] = "slots";
    float vals[2] = {1.0f, 2.5f};
    struct reserveItem it = {name, 2, vals, 1};
    struct reserveItem r;
    golden3(xdr_reserveItem, &it, &r, "reserveitem_slot");
    EXPECT_STREQ(name, "slot");
    EXPECT_EQ(r.values[1], 2.5f);
    xdr_tavfree((xdrFunc_t)xdr_reserveItem, &r, nullptr);

    // The renaming follows this global and not the header passed in: the header is version 34 here
    // as it was above, yet with the global at 26 the name stays as it is.
    hubClientHdrVersion = 26;
    char name2[] = "slots";
    it.name = name2;
    EncBuf e;
    TAVHeader h = hdrV(34);
    ASSERT_TRUE(xdr_reserveItem(&e.x, &it, &h));
    EXPECT_STREQ(name2, "slots");
}

TEST(NestedRecords, PendingReasonsQgInfoNetworkAndAffinity) {
    int refs[2] = {7, 9};
    struct reasonRefEntry re = {refs, 2, -1, 0, 1001};
    struct pendingReasonInfo p = {1, &re, 1, 2, 3, 4, nullptr};
    struct pendingReasonInfo rp;
    golden3(xdr_pendingReasonInfo, &p, &rp, "pendreason");
    EXPECT_EQ(rp.refEntries[0].reasonId, 1001);
    EXPECT_EQ(rp.strTableId, 3);
    // The sum is 56. The empty record below takes 20, so the one entry with its two references
    // accounts for 36.
    EXPECT_EQ(xdrsize_pendingReasonInfo(&p), 4 + 4 + 16 + 16 + 16);
    struct pendingReasonInfo none = {0, nullptr, 0, 0, 0, 0, nullptr};
    EXPECT_EQ(xdrsize_pendingReasonInfo(&none), 20);
    xdr_tavfree((xdrFunc_t)xdr_pendingReasonInfo, &rp, nullptr);
    EncBuf noHdr;
    // A null header was enough for the free pass above, but encoding this record fails without
    // one.
    EXPECT_FALSE(xdr_pendingReasonInfo(&noHdr.x, &p, nullptr));

    char *hosts[1] = {(char *)"vh"};
    struct qgInfo qg = {1, 100, 200, (char *)"r", 1, hosts, 0, nullptr};
    struct qgInfo rq;
    golden3(xdr_qgInfo, &qg, &rq, "qginfo_v25", 25);
    EXPECT_STREQ(rq.hosts[0], "vh");
    xdr_tavfree((xdrFunc_t)xdr_qgInfo, &rq, nullptr);
    /* An older peer: nothing read, empty lists. */
    TAVHeader h24 = hdrV(24);
    // These are the version 25 bytes again, so the position staying at 0 shows that the header
    // version stopped the read and not a lack of input.
    DecBuf d24(golden("jobnested.hex", "qginfo_v25"));
    ASSERT_TRUE(xdr_qgInfo(&d24.x, &rq, &h24));
    EXPECT_EQ(d24.pos(), 0u);
    EXPECT_EQ(rq.numHosts, 0);
    EXPECT_EQ(rq.hosts, nullptr);

    struct networkAlloc na = {(char *)"ib0", 3};
    struct networkAlloc rn;
    golden3(xdr_networkAlloc, &na, &rn, "networkalloc");
    EXPECT_STREQ(rn.networkID, "ib0");
    EXPECT_EQ(xdrsize_networkAlloc(&na), 16);
    xdr_tavfree((xdrFunc_t)xdr_networkAlloc, &rn, nullptr);

    struct taskAffinityAlloc ta = {1, (char *)"0-3", 10, 11, 12, 13};
    struct hostAffinityAlloc ha = {(char *)"h", 1, 0.5f, &ta};
    struct hostAffinityAlloc rh;
    golden3(xdr_hostAffinityAlloc, &ha, &rh, "hostaffinity");
    EXPECT_STREQ(rh.tasks[0].puIds, "0-3");
    EXPECT_EQ(rh.tasks[0].bindLevel, 13);
    xdr_tavfree((xdrFunc_t)xdr_hostAffinityAlloc, &rh, nullptr);
}

// Gives golden3 a function of the exact type it expects. T becomes a pointer here, so golden3
// clears just the pointer and the decoder has to allocate the whole tree behind it.
bool_t affinityCodec(XDR *x, struct affinityAlloc4ResreqData **r, TAVHeader *h) {
    return xdr_affinityAlloc4ResreqData(x, r, h);
}

TEST(NestedRecords, AffinityRequirementTree) {
    uint16_t id = 5;
    struct affinityAlloc4PU pu = {1, &id};
    struct affinityAlloc4SubtaskData st = {2, 1, &pu, 3, 4};
    struct affinityAlloc4TaskData tk = {7, 0, nullptr, 1, &st};
    struct affinityAlloc4HostData hd = {(char *)"a", 0, 1.0f, 1, &tk};
    // Each level points at a one-element list of the next, from request to host, task, subtask, PU
    // list and ID, so one decode and one free pass go through the full depth.
    struct affinityAlloc4ResreqData req = {1, 2, 1, &hd};
    struct affinityAlloc4ResreqData *rp = &req, *out = nullptr;
    golden3(affinityCodec, &rp, &out, "affinity_tree");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->hosts[0].tasks[0].subtasks[0].puLists[0].ids[0], 5);
    EXPECT_STREQ(out->hosts[0].hostName, "a");
    xdr_tavfree((xdrFunc_t)affinityCodec, &out, nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(xdrsize_affinityAlloc4ResreqData(&req), 28 + 36 + 8 + 0 + 36 + 28 + 20 + 8);

    struct affinityAlloc4ResreqData *absent = nullptr;
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_affinityAlloc4ResreqData(&e.x, &absent, &h));
    // An absent tree is a single zero word.
    EXPECT_EQ(e.bytes(), std::vector<unsigned char>(4, 0));
}

TEST(NestedRecords, EstimateAndLongId) {
    struct estResults est = {2, 1000, nullptr, 5, 6};
    struct estResults *ep = &est, *out = nullptr;
    auto codec = [](XDR *x, struct estResults **e, TAVHeader *h) {
        return xdr_jobInfoReply_estResults(x, e, h);
    };
    // The unary plus turns the lambda, which captures nothing, into the plain function pointer
    // that golden3 takes.
    golden3<struct estResults *>(+codec, &ep, &out, "estresults");
    ASSERT_NE(out, nullptr);
    // The allocation text was null when encoded. It comes back as an empty string, so a null does
    // not survive the trip in this record.
    EXPECT_STREQ(out->estJobAlloc, "");
    EXPECT_EQ(out->estJobStartTime, 1000);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoReply_estResults, &out, nullptr);
    /* No estimate: one zero word, and the decoder still allocates. */
    struct estResults *none = nullptr;
    EncBuf e;
    ASSERT_TRUE(xdr_jobInfoReply_estResults(&e.x, &none, nullptr));
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_jobInfoReply_estResults(&d.x, &none, nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->flag, 0);
    free(none);

    int64_t id = (3LL << 32) | 6, rid = 0;
    golden3(xdr_longId, &id, &rid, "longid");
    EXPECT_EQ(rid, id);
}

TEST(NestedRecords, JobExtensionRoundTrip) {
    struct extJobInfoEnt x;
    memset(&x, 0, sizeof x);
    x.flag = EXTJOBINFO_PLANNED;
    x.futureAlloc.allocStartTime = 1234;
    struct _kubernetesPodRusage_ ru = {9, 10};
    struct _kubernetesPodData_ pod = {(char *)"ns", (char *)"p",  1,      &ru, (char *)"Running", 0,
                                      nullptr,      (char *)"n1", nullptr};
    x.nPod = 1;
    x.pod = &pod;
    struct keyVal kv = {(char *)"sig", (char *)"KILL"};
    int mask = 3;
    struct gpuBasicData b = {(char *)"A100", 40, 8, 0, 40, 0, (char *)"1", {1, 1, &mask}};
    struct gpuData g = {0, &b, nullptr, 1, &kv, 0};
    struct gpuData *gp = &g;
    struct gpuTaskData task = {0, 1, &gp, 0, nullptr};
    struct gpuJobHostData hd = {(char *)"h1", 0, 1, 0, 1, &task, 1, &kv};
    struct gpuJobData gj = {1, &hd};
    x.gpuAlloc = &gj;
    x.sigExt.numkvs = 1;
    x.sigExt.kvs = &kv;
    struct guarPoolForJob pool = {(char *)"gp", 1, 2, 3, 4};
    x.nPool = 1;
    x.guarPool = &pool;
    EncBuf e(16384);
    ASSERT_TRUE(xdr_complex(&e.x, &x, _structinfo_extJobInfoEnt));
    // The size is an upper bound and not the exact length, so the position may stay below it but
    // must not pass it.
    EXPECT_LE(xdr_getpos(&e.x), (u_int)xdrsize_complex(&x, _structinfo_extJobInfoEnt));
    DecBuf d(e.bytes());
    struct extJobInfoEnt r;
    // r is not cleared beforehand, so the null and zero checks below also show that the decoder
    // sets those fields itself.
    ASSERT_TRUE(xdr_complex(&d.x, &r, _structinfo_extJobInfoEnt));
    EXPECT_EQ(r.flag, EXTJOBINFO_PLANNED);
    EXPECT_EQ(r.futureAlloc.allocStartTime, 1234);
    ASSERT_EQ(r.nPod, 1);
    EXPECT_STREQ(r.pod[0].phase, "Running");
    EXPECT_EQ(r.pod[0].rusage->memory, 10);
    // Unlike the estimate's allocation text, a null text in a pod comes back as null.
    EXPECT_EQ(r.pod[0].reason, nullptr);
    ASSERT_NE(r.gpuAlloc, nullptr);
    EXPECT_STREQ(r.gpuAlloc->hData[0].tdata[0].gdata[0]->bdata->model, "A100");
    EXPECT_STREQ(r.sigExt.kvs[0].val, "KILL");
    EXPECT_EQ(r.guarPool[0].slots, 4);
    xdrfree_complex_extJobInfoEnt(&r);
    EXPECT_EQ(r.pod, nullptr);
    EXPECT_EQ(r.gpuAlloc, nullptr);

    struct optRmRsvRequest o = {5}, ro;
    EncBuf e2;
    ASSERT_TRUE(xdr_complex(&e2.x, &o, _structinfo_optRmRsvRequest));
    DecBuf d2(e2.bytes());
    ASSERT_TRUE(xdr_complex(&d2.x, &ro, _structinfo_optRmRsvRequest));
    EXPECT_EQ(ro.options, 5);
    xdrfree_complex_optRmRsvRequest(&ro);
}

} // namespace
