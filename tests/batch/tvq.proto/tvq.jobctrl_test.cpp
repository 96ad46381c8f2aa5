/*
 * Checks the XDR codecs and size functions for job-signal, grid-job, provisioning, host-group and
 * job-diagnosis messages. A record built from local variables is encoded into an EncBuf and
 * compared with a named golden vector or decoded again through a DecBuf. The TAVHeader passed to a
 * codec selects the layout by version and feature bit, so both directions must see the same header
 * values. A decoded record owns memory and goes to release together with the codec that filled it.
 * Hand-built records point at local arrays and must not be released. Decode targets start zeroed,
 * which gives the null and zero checks after a failed or shortened decode their meaning.
 */
#include "batch/tvq.proto/tvq.jobctrl.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"
#include "tests/batch/tvq.proto/jobside.h"

using jobside::release;
using jobside::vec;
using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::hdrV;

namespace {

// The same request, holding one key/value pair, is encoded with and without the header bit.
// Without the bit the pair is dropped silently: encoding still succeeds, and the decoded numKvs is
// 0 although the request says 1.
TEST(SignalJobArray, PairsTravelOnlyUnderTheFeatureBit) {
    int start[] = {1}, endIdx[] = {10}, step[] = {2};
    char k[] = "k", v[] = "v";
    struct keyVal kv = {k, v};
    struct signalJobArrayReq req = {};
    jobId32To64(&req.jobId, 77, 3);
    // One index range, 1 to 10 in steps of 2. The three lists are parallel, so indexRangeCnt is
    // the length of each.
    req.arrayIndex = {1, start, endIdx, step};
    req.i3 = 9;
    req.options = 4;
    req.numKvs = 1;
    req.kvs = &kv;

    struct Case {
        int bits;
        const char *vector;
    } cases[] = {{0, "sigarray_v34"}, {TVQ_HDRBIT_SIGKVS, "sigarray_v34_kvs"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vector);
        TAVHeader h = hdrV(34);
        h.reserved0 = (int16_t)c.bits;
        EncBuf e;
        ASSERT_TRUE(xdr_signalJobArrayReq(&e.x, &req, &h));
        EXPECT_EQ(e.bytes(), vec(c.vector));
        // The size function gives an upper bound. It may exceed the bytes written but must not
        // fall below them, hence GE rather than EQ here and in the other size checks.
        EXPECT_GE(xdrsize_signalJobArrayReq(&req), (int)e.bytes().size());

        DecBuf d(vec(c.vector));
        struct signalJobArrayReq back = {};
        ASSERT_TRUE(xdr_signalJobArrayReq(&d.x, &back, &h));
        // Reaching the end of the vector shows that the decoder read the pairs exactly when they
        // were there. A gate that disagreed with the encoder would stop early or run past the end.
        EXPECT_EQ(d.pos(), vec(c.vector).size());
        EXPECT_EQ(back.jobId, req.jobId);
        // ASSERT, not EXPECT, because the next check indexes the list, and a wrong count would
        // make that read invalid.
        ASSERT_EQ(back.arrayIndex.indexRangeCnt, 1);
        EXPECT_EQ(back.arrayIndex.indexRangeEnd[0], 10);
        EXPECT_EQ(back.options, 4);
        EXPECT_EQ(back.numKvs, c.bits ? 1 : 0);
        if (c.bits) {
            EXPECT_STREQ(back.kvs[0].val, "v");
        }
        // Releasing goes through the same codec function and also resets the pointers in the
        // record, as the check on kvs shows.
        release(xdr_signalJobArrayReq, &back);
        EXPECT_EQ(back.kvs, nullptr);
    }
}

TEST(SignalJobArray, IndexCountBeyondThePacketFailsBeforeAllocating) {
    /* a count of 2^20 ranges with bytes for one: the decoder must refuse
     * it rather than allocate three lists for the peer's count */
    std::vector<unsigned char> b = vec("sigarray_v34");
    // The range count follows the 8-byte job id, so it occupies bytes 8 to 11 in big-endian order.
    // 00 10 00 00 reads as 1048576.
    b[8] = 0x00, b[9] = 0x10, b[10] = 0x00, b[11] = 0x00;
    DecBuf d(b);
    TAVHeader h = hdrV(34);
    struct signalJobArrayReq back = {};
    EXPECT_FALSE(xdr_signalJobArrayReq(&d.x, &back, &h));
    // Both the list pointer and the count must be back at zero, so that a caller who looks at the
    // record after the failure finds no count without a list behind it.
    EXPECT_EQ(back.arrayIndex.indexRangeStart, nullptr);
    EXPECT_EQ(back.arrayIndex.indexRangeCnt, 0);
}

TEST(SignalBulkJobs, OldPeerSendsJobNumbersOnly) {
    TAVHeader h = hdrV(7);
    DecBuf d(vec("sigbulk_v7"));
    struct signalBulkJobs r = {};
    ASSERT_TRUE(xdr_signalBulkJobs(&d.x, &r, &h));
    ASSERT_EQ(r.numJobs, 2);
    EXPECT_EQ(r.jobIds[1], 6);
    // This layout has no pairs, so the count must come out as 0 instead of being read from bytes
    // that are not there.
    EXPECT_EQ(r.numKvs, 0);
    EXPECT_GE(xdrsize_signalBulkJobs(&r), 20);
    release(xdr_signalBulkJobs, &r);
}

TEST(GridJobStatus, ReplyCarriesExactlyThreeAcknowledgements) {
    char a[] = "a", none[] = "", bc[] = "bc";
    // The three acknowledgements are an inline array with no count beside it. The middle text is
    // empty on purpose: a zero-length string still takes its length word, and checking the third
    // entry after decoding shows that nothing shifted.
    struct hrmJobStatusUpdateReply r = {5, {{1, a}, {2, none}, {3, bc}}};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_hrmJobStatusUpdateReply(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("hrm_reply"));
    EXPECT_GE(xdrsize_hrmJobStatusUpdateReply(&r), (int)e.bytes().size());

    DecBuf d(vec("hrm_reply"));
    struct hrmJobStatusUpdateReply back = {};
    ASSERT_TRUE(xdr_hrmJobStatusUpdateReply(&d.x, &back, &h));
    EXPECT_EQ(back.acks[2].code, 3);
    EXPECT_STREQ(back.acks[2].text, "bc");
    release(xdr_hrmJobStatusUpdateReply, &back);
}

// Covers two levels of nesting, an array of requests that each own an array of statuses. There is
// no golden vector here; fields left null by the zero initialiser take part in the round trip too.
TEST(GridJobStatus, UpdateRequestsRoundTripInAnArray) {
    char s1[] = "app", st1[] = "RUN", st2[] = "DONE", prog[] = "50%";
    struct hrmJobStatus status[] = {{st1}, {st2}};
    struct hrmJobStatusUpdateReq req = {};
    jobId32To64(&req.jobId, 8, 2);
    req.info.s1 = s1;
    req.info.i2 = 4;
    req.numStatus = 2;
    req.status = status;
    req.progress.text = prog;
    struct hrmJobStatusUpdateReqArray arr = {1, &req};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_hrmJobStatusUpdateReqArray(&e.x, &arr, &h));
    EXPECT_GE(xdrsize_hrmJobStatusUpdateReqArray(&arr), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct hrmJobStatusUpdateReqArray back = {};
    ASSERT_TRUE(xdr_hrmJobStatusUpdateReqArray(&d.x, &back, &h));
    ASSERT_EQ(back.numReqs, 1);
    EXPECT_EQ(back.reqs[0].jobId, req.jobId);
    ASSERT_EQ(back.reqs[0].numStatus, 2);
    EXPECT_STREQ(back.reqs[0].status[1].text, "DONE");
    EXPECT_STREQ(back.reqs[0].info.s3, ""); /* NULL travels as empty */
    EXPECT_STREQ(back.reqs[0].progress.text, "50%");
    release(xdr_hrmJobStatusUpdateReqArray, &back);
}

TEST(Provisioning, VersionGatesOfTheEntries) {
    /* a version-24 template ends after the first list */
    TAVHeader v24 = hdrV(24);
    DecBuf d(vec("qgtmpl_v24"));
    struct qgTemplateInfoEnt t = {};
    ASSERT_TRUE(xdr_qgTemplateInfoEnt(&d.x, &t, &v24));
    // The position check proves that the decoder stops where the version 24 layout ends. The
    // second list then keeps its zeroed count and null pointer.
    EXPECT_EQ(d.pos(), vec("qgtmpl_v24").size());
    EXPECT_STREQ(t.s[0], "a");
    EXPECT_EQ(t.i1, 3);
    ASSERT_EQ(t.numList1, 1);
    EXPECT_STREQ(t.list1[0], "h");
    EXPECT_EQ(t.numList2, 0);
    EXPECT_EQ(t.list2, nullptr);
    release(xdr_qgTemplateInfoEnt, &t);

    /* a version-25 host reply lacks the trailing int, which becomes -1 */
    TAVHeader v25 = hdrV(25);
    DecBuf dh(vec("qghost_reply_v25"));
    struct qgHostDataReply r = {};
    ASSERT_TRUE(xdr_qgHostDataReply(&dh.x, &r, &v25));
    EXPECT_EQ(dh.pos(), vec("qghost_reply_v25").size());
    ASSERT_EQ(r.numHosts, 1);
    const struct qgHostInfoEnt &e = r.hosts[0];
    EXPECT_STREQ(e.s[0], "h1");
    EXPECT_EQ(e.e0, 3);
    EXPECT_EQ(e.l[0], -1);
    EXPECT_EQ(e.l[2], 6);
    EXPECT_EQ(e.t[2], 9);
    EXPECT_EQ(e.i[3], 10);
    ASSERT_EQ(e.numJobs, 1);
    int num = 0, idx = 0;
    // The 64-bit id packs a job number and an array index, so it is split before comparing: 42 and
    // 1 here.
    jobId64To32(e.jobIds[0], &num, &idx);
    EXPECT_EQ(num, 42);
    EXPECT_EQ(idx, 1);
    // The -1 is filled in by the decoder, since the target started at 0 and the vector holds no
    // such int.
    EXPECT_EQ(r.last, -1);
    EXPECT_GE(xdrsize_qgHostDataReply(&r), (int)vec("qghost_reply_v25").size());
    release(xdr_qgHostDataReply, &r);
}

TEST(Provisioning, ReplyRoundTripAndSize) {
    char a[] = "a", b[] = "b", h1[] = "h1", s[] = "x";
    char *hosts[] = {h1};
    char *strs[] = {s};
    // The null strings sit between and after real values, so an encoder that skipped them would
    // misplace what follows. A null comes back as an empty string, not as null.
    struct qgActionInfoEnt act = {1, 2, 3, 4, a, nullptr, b, 8, nullptr};
    struct qgProvisionInfoEnt ent = {a, b, nullptr, 100, 200, 6, 1, hosts, 1, &act};
    struct qgProvisionReply r = {1, &ent, 1, strs};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_qgProvisionReply(&e.x, &r, &h));
    EXPECT_GE(xdrsize_qgProvisionReply(&r), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct qgProvisionReply back = {};
    ASSERT_TRUE(xdr_qgProvisionReply(&d.x, &back, &h));
    ASSERT_EQ(back.numEntries, 1);
    EXPECT_EQ(back.entries[0].t5, 200);
    ASSERT_EQ(back.entries[0].numActions, 1);
    EXPECT_EQ(back.entries[0].actions[0].e8, 8);
    EXPECT_STREQ(back.entries[0].actions[0].s6, "");
    EXPECT_STREQ(back.strings[0], "x");
    release(xdr_qgProvisionReply, &back);

    /* the parameter reply's last string comes from version 27 on */
    struct qgParameterDataReply p = {};
    p.s[0] = a;
    p.s[6] = b;
    p.i[17] = 17;
    // 26 and 27 lie on either side of the gate. Ints take 18 * 4 = 72 bytes, an empty string 4 and
    // a one-character string 8 with its padding. Version 27 gives 72 + 2 * 8 + 5 * 4 = 108;
    // version 26 drops the 8 bytes of the last string, leaving 100.
    for (int v : {26, 27}) {
        SCOPED_TRACE(v);
        TAVHeader hv = hdrV(v);
        EncBuf ep;
        ASSERT_TRUE(xdr_qgParameterDataReply(&ep.x, &p, &hv));
        /* seven strings (two of one character), 18 ints; 26 lacks the last */
        EXPECT_EQ(ep.bytes().size(), v < 27 ? 100u : 108u);
        DecBuf dp(ep.bytes());
        struct qgParameterDataReply pb = {};
        ASSERT_TRUE(xdr_qgParameterDataReply(&dp.x, &pb, &hv));
        EXPECT_EQ(pb.i[17], 17);
        if (v < 27)
            EXPECT_EQ(pb.s[6], nullptr);
        else
            EXPECT_STREQ(pb.s[6], "b");
        release(xdr_qgParameterDataReply, &pb);
    }
}

TEST(HostGroupControl, RoundTripAndCountsFromThePeer) {
    char g[] = "grp", m[] = "msg", h1[] = "h1", h2[] = "h2";
    char *hosts[] = {h1, h2};
    struct hgCtrlReq req = {3, g, 2, hosts, m};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_hgCtrlReq(&e.x, &req, &h));
    DecBuf d(e.bytes());
    struct hgCtrlReq back = {};
    ASSERT_TRUE(xdr_hgCtrlReq(&d.x, &back, &h));
    EXPECT_STREQ(back.hosts[1], "h2");
    EXPECT_STREQ(back.message, "msg");
    release(xdr_hgCtrlReq, &back);
    // Release clears the count along with the list, so the record does not claim hosts it no
    // longer holds.
    EXPECT_EQ(back.numHosts, 0);

    int codes[] = {7};
    char *errs[] = {h2};
    // The error hosts and error codes are parallel lists under one count, the second member; the
    // first member counts the plain hosts.
    struct hgCtrlReply rep = {1, 1, hosts, errs, codes};
    EncBuf er;
    ASSERT_TRUE(xdr_hgCtrlReply(&er.x, &rep, &h));
    DecBuf dr(er.bytes());
    struct hgCtrlReply rb = {};
    ASSERT_TRUE(xdr_hgCtrlReply(&dr.x, &rb, &h));
    EXPECT_STREQ(rb.errHosts[0], "h2");
    EXPECT_EQ(rb.errCodes[0], 7);
    release(xdr_hgCtrlReply, &rb);

    /* a host count far beyond the packet is refused before allocating */
    std::vector<unsigned char> big = er.bytes();
    // The host count comes first on the wire, so 00 00 00 01 becomes 7F 00 00 01, which is
    // 2130706433. The sign bit stays clear, so the count is refused for its size and not for being
    // negative.
    big[0] = 0x7F;
    DecBuf db(big);
    struct hgCtrlReply bad = {};
    EXPECT_FALSE(xdr_hgCtrlReply(&db.x, &bad, &h));
    EXPECT_EQ(bad.hosts, nullptr);
}

TEST(JobDiagnosis, SizesAndRoundTrip) {
    int64_t ids[3] = {1, 2, 3};
    struct diagnoseJobReq req = {3, ids};
    // A 4-byte count plus three 8-byte ids gives 4 + 3 * 8 = 28, and for this record the size
    // function is exact. A null request has size 0.
    EXPECT_EQ(xdrsize_diagnoseJobReq(&req), 28);
    EXPECT_EQ(xdrsize_diagnoseJobReq(nullptr), 0);
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_diagnoseJobReq(&e.x, &req, &h));
    EXPECT_EQ(e.bytes().size(), 28u);
    DecBuf d(e.bytes());
    struct diagnoseJobReq back = {};
    ASSERT_TRUE(xdr_diagnoseJobReq(&d.x, &back, &h));
    EXPECT_EQ(back.jobIds[2], 3);
    release(xdr_diagnoseJobReq, &back);

    /* the string member travels last */
    char t[] = "abc";
    // The struct lists the string first, but the wire has the two ints, then the length 3, then
    // "abc" padded with one zero to a multiple of four.
    struct diagnoseQueryReq q = {t, 1, 2};
    EncBuf eq;
    ASSERT_TRUE(xdr_diagnoseQueryReq(&eq.x, &q, &h));
    std::vector<unsigned char> want = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 'a', 'b', 'c', 0};
    EXPECT_EQ(eq.bytes(), want);
    // The bound is 20 although only 16 bytes are written, so the size must not be taken as the
    // encoded length.
    EXPECT_EQ(xdrsize_diagnoseQueryReq(&q), 20);
}

TEST(HostsWithGroups, HostReplyThenGroupReply) {
    char g[] = "hg1", m[] = "h1 h2";
    struct groupInfoEnt grp = {};
    grp.groupName = g;
    grp.groupMember = m;
    struct groupInfoReply groups = {1, &grp};
    struct hostDataReply hosts = {};
    struct hostAndHostGrpDataReply r = {&hosts, &groups};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_hostAndHostGrpDataReply(&e.x, &r, &h));
    /* the host reply's own bytes, then the group reply's */
    EncBuf eh, eg;
    // The expected bytes come from the two inner codecs run separately, so this test pins only the
    // order of the parts and the absence of anything between them, not the inner layouts.
    ASSERT_TRUE(xdr_hostDataReply(&eh.x, &hosts, &h));
    ASSERT_TRUE(xdr_groupInfoReply(&eg.x, &groups, &h));
    std::vector<unsigned char> b = eh.bytes(), g2 = eg.bytes();
    b.insert(b.end(), g2.begin(), g2.end());
    EXPECT_EQ(e.bytes(), b);

    DecBuf d(b);
    struct hostAndHostGrpDataReply back = {};
    ASSERT_TRUE(xdr_hostAndHostGrpDataReply(&d.x, &back, &h));
    // The decoder allocates both inner replies itself, and the host reply exists even when it
    // lists no hosts.
    ASSERT_NE(back.hostReply, nullptr);
    EXPECT_EQ(back.hostReply->numHosts, 0);
    ASSERT_NE(back.groupReply, nullptr);
    ASSERT_EQ(back.groupReply->numGroups, 1);
    EXPECT_STREQ(back.groupReply->groups[0].groupMember, "h1 h2");
    release(xdr_hostAndHostGrpDataReply, &back);
    EXPECT_EQ(back.hostReply, nullptr);
    EXPECT_EQ(back.groupReply, nullptr);

    /* a reply cut inside its group part leaves nothing allocated */
    b.resize(b.size() - 3);
    DecBuf dc(b);
    struct hostAndHostGrpDataReply cut = {};
    EXPECT_FALSE(xdr_hostAndHostGrpDataReply(&dc.x, &cut, &h));
    EXPECT_EQ(cut.hostReply, nullptr);
    EXPECT_EQ(cut.groupReply, nullptr);
}

/* The bytes an encoder writes are the hand-built vectors, field for field,
 * and decoding a vector and encoding it again gives the same bytes. */
TEST(JobControlCodecs, EncodedBytesFollowTheWireOrder) {
    char grp[] = "grp", msg[] = "msg", h1[] = "h1", h2[] = "h2", app[] = "app", x[] = "x", run[] = "RUN",
         prog[] = "50%", a[] = "a", b[] = "b";
    char *twoHosts[] = {h1, h2}, *oneHost[] = {h1}, *errHosts[] = {h2}, *strs[] = {x};
    int codes[] = {7};
    struct hgCtrlReq hgReq = {3, grp, 2, twoHosts, msg};
    struct hgCtrlReply hgRep = {1, 1, oneHost, errHosts, codes};
    struct hrmJobStatus status[] = {{run}};
    struct hrmJobStatusUpdateReq upd = {};
    jobId32To64(&upd.jobId, 8, 2);
    upd.i2 = 4;
    upd.info = {app, 5, nullptr, nullptr, x};
    upd.numStatus = 1;
    upd.status = status;
    upd.progress.text = prog;
    // A shallow copy that shares the strings of upd, which is fine because neither record is
    // released. It is taken after the other fields are set, so the two differ only in their
    // statuses.
    struct hrmJobStatusUpdateReq none = upd;
    none.numStatus = 0;
    none.status = nullptr;
    struct qgActionInfoEnt act = {1, 2, 3, 4, a, nullptr, b, 8, nullptr};
    struct qgProvisionInfoEnt ent = {a, b, nullptr, 100, 200, 6, 1, oneHost, 1, &act};
    struct qgProvisionReply prov = {1, &ent, 1, strs};

    /* encodes rec, then decodes the vector and encodes what it read */
    auto check = [](auto codec, auto *rec, const char *vector) {
        SCOPED_TRACE(vector);
        using R = std::remove_pointer_t<decltype(rec)>;
        TAVHeader h = hdrV(34);
        EncBuf e;
        // A failed ASSERT leaves only this lambda, so the records checked after it still run.
        ASSERT_TRUE(codec(&e.x, rec, &h));
        EXPECT_EQ(e.bytes(), vec(vector));
        DecBuf d(vec(vector));
        R back = {};
        ASSERT_TRUE(codec(&d.x, &back, &h));
        EXPECT_EQ(d.pos(), vec(vector).size());
        // Encoding the decoded record again catches a field that was read into the wrong member,
        // which the position check cannot see. Null strings have become empty ones by now, and
        // both encode to the same bytes.
        EncBuf again;
        ASSERT_TRUE(codec(&again.x, &back, &h));
        EXPECT_EQ(again.bytes(), vec(vector));
        release(codec, &back);
    };
    check(xdr_hgCtrlReq, &hgReq, "hgctrl_req");
    check(xdr_hgCtrlReply, &hgRep, "hgctrl_reply");
    check(xdr_hrmJobStatusUpdateReq, &upd, "hrm_update_req");
    check(xdr_hrmJobStatusUpdateReq, &none, "hrm_update_req_nostatus");
    check(xdr_qgProvisionReply, &prov, "qgprov_reply");
}

TEST(GridJobStatus, AReportWithoutStatusesHasAnEmptyStatusArray) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("hrm_update_req_nostatus"));
    struct hrmJobStatusUpdateReq back = {};
    ASSERT_TRUE(xdr_hrmJobStatusUpdateReq(&d.x, &back, &h));
    EXPECT_EQ(back.numStatus, 0);
    // With a count of 0 that was read from the wire, the pointer is still non-null, so code must
    // test numStatus and not the pointer. A list that the layout leaves out altogether stays null,
    // as in the version 24 template.
    EXPECT_NE(back.status, nullptr);
    EXPECT_STREQ(back.progress.text, "50%");
    release(xdr_hrmJobStatusUpdateReq, &back);
    EXPECT_EQ(back.status, nullptr);
}

/* Every cut of a golden record fails to decode and leaves nothing behind
 * (the sanitizer build reports what a failed decode leaks). */
TEST(JobControlCodecs, EveryCutOfAGoldenRecordFailsCleanly) {
    // The records have different types, so each case carries a plain function pointer that hides
    // its type. The lambdas below convert to it because they capture nothing.
    struct Case {
        const char *vector;
        int version;
        int bits;
        bool (*decode)(XDR *, TAVHeader *);
    };
    auto sigArray = [](XDR *x, TAVHeader *h) {
        struct signalJobArrayReq r = {};
        bool ok = xdr_signalJobArrayReq(x, &r, h);
        // Release runs only after a successful decode. After a failure the codec must already have
        // freed what it allocated, and calling release here would hide a leak from the sanitizer.
        if (ok) release(xdr_signalJobArrayReq, &r);
        return ok;
    };
    auto hrm = [](XDR *x, TAVHeader *h) {
        struct hrmJobStatusUpdateReply r = {};
        bool ok = xdr_hrmJobStatusUpdateReply(x, &r, h);
        if (ok) release(xdr_hrmJobStatusUpdateReply, &r);
        return ok;
    };
    auto tmpl = [](XDR *x, TAVHeader *h) {
        struct qgTemplateInfoEnt r = {};
        bool ok = xdr_qgTemplateInfoEnt(x, &r, h);
        if (ok) release(xdr_qgTemplateInfoEnt, &r);
        return ok;
    };
    auto qgHost = [](XDR *x, TAVHeader *h) {
        struct qgHostDataReply r = {};
        bool ok = xdr_qgHostDataReply(x, &r, h);
        if (ok) release(xdr_qgHostDataReply, &r);
        return ok;
    };
    auto bulk = [](XDR *x, TAVHeader *h) {
        struct signalBulkJobs r = {};
        bool ok = xdr_signalBulkJobs(x, &r, h);
        if (ok) release(xdr_signalBulkJobs, &r);
        return ok;
    };
    auto hgReq = [](XDR *x, TAVHeader *h) {
        struct hgCtrlReq r = {};
        bool ok = xdr_hgCtrlReq(x, &r, h);
        if (ok) release(xdr_hgCtrlReq, &r);
        return ok;
    };
    auto hrmUpdate = [](XDR *x, TAVHeader *h) {
        struct hrmJobStatusUpdateReq r = {};
        bool ok = xdr_hrmJobStatusUpdateReq(x, &r, h);
        if (ok) release(xdr_hrmJobStatusUpdateReq, &r);
        return ok;
    };
    auto prov = [](XDR *x, TAVHeader *h) {
        struct qgProvisionReply r = {};
        bool ok = xdr_qgProvisionReply(x, &r, h);
        if (ok) release(xdr_qgProvisionReply, &r);
        return ok;
    };
    const Case cases[] = {
        {"sigarray_v34_kvs", 34, TVQ_HDRBIT_SIGKVS, sigArray},
        {"hgctrl_req", 34, 0, hgReq},
        {"hrm_update_req", 34, 0, hrmUpdate},
        {"hrm_update_req_nostatus", 34, 0, hrmUpdate},
        {"qgprov_reply", 34, 0, prov},
        {"hrm_reply", 34, 0, hrm},
        {"qgtmpl_v24", 24, 0, tmpl},
        {"qghost_reply_v25", 25, 0, qgHost},
        {"sigbulk_v7", 7, 0, bulk},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> full = vec(c.vector);
        // Runs from the empty packet up to one byte short of the full record. The full length is
        // left out because it would decode.
        for (size_t n = 0; n < full.size(); n++) {
            SCOPED_TRACE(std::string(c.vector) + " cut at " + std::to_string(n));
            std::vector<unsigned char> cut(full.begin(), full.begin() + (long)n);
            DecBuf d(cut);
            TAVHeader h = hdrV(c.version);
            // Version and bits must match the ones the vector was made for. Without the pair bit,
            // the decoder would not read the pairs, and a cut inside them would decode
            // successfully.
            h.reserved0 = (int16_t)c.bits;
            EXPECT_FALSE(c.decode(&d.x, &h));
        }
    }
}

} // namespace
