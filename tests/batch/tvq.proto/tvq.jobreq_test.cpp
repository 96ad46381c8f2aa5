/*
 * Pins the wire form of job queries, host usage, modify and signal requests, messages and usage
 * packs, and checks several size estimates. The first tests compare with stored vectors; the later
 * ones build the expected bytes word by word in a Wire and compare them with what encodeWith
 * returns. Decoding the same bytes covers the other direction, and truncated input checks that a
 * failed decode keeps nothing. The header picks the fields by version and, for some records, by
 * bits in reserved0. An encoder may set such a bit, so the decoder needs the header as the encoder
 * left it.
 */
#include "batch/tvq.proto/tvq.jobreq.h"
#include "batch/tvq.objects/tvq.xdrobj.h"

#include <gtest/gtest.h>
#include <string.h>

#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

// Builds a query whose texts are literals, so the result must not go through the codec's free
// pass. Unused texts are empty and not null, because the encoder refuses a null such as sla. A
// caller that adds pairs to submitExt releases them with freeSubmitExt.
struct jobInfoReq sampleReq() {
    struct jobInfoReq r;
    memset(&r, 0, sizeof r);
    r.options = 1;
    r.userName = (char *)"u";
    jobId32To64(&r.jobId, 5, 2);
    r.jobName = (char *)"jn";
    r.queue = (char *)"q";
    r.host = (char *)"";
    r.app = (char *)"a";
    r.jobDescription = (char *)"d";
    r.jobGroup = r.projectName = r.licenseProject = r.sla = (char *)"";
    r.clusterName = (char *)"c";
    r.options2 = 3;
    r.reasonLevel = 1;
    r.rsvId = (char *)"r1";
    return r;
}

TEST(JobInfoReq, GoldenByVersion) {
    struct jobInfoReq r = sampleReq();
    add_pair2submit_ext(&r.submitExt, 1029, "x");
    add_pair2submit_ext(&r.submitExt, 1004, "y");
    // One record is encoded at both versions, so the two vectors differ just by what the header
    // version selects.
    for (auto [v, vec] : {std::pair{34, "jobinforeq_v34"}, std::pair{22, "jobinforeq_v22"}}) {
        SCOPED_TRACE(vec);
        TAVHeader h = hdrV(v);
        EncBuf e;
        ASSERT_TRUE(xdr_jobInfoReq(&e.x, &r, &h));
        EXPECT_EQ(e.bytes(), golden("jobquery.hex", vec));
    }
    freeSubmitExt(&r.submitExt);
}

TEST(JobInfoReq, DecoderKeepsQueryKeysAndGivesOldPeersDefaults) {
    TAVHeader h = hdrV(34);
    DecBuf d(golden("jobquery.hex", "jobinforeq_v34"));
    struct jobInfoReq r;
    ASSERT_TRUE(xdr_jobInfoReq(&d.x, &r, &h));
    int num = 0, idx = 0;
    // The index travels apart from the number, and both have to come back together in the 64-bit
    // ID: number 5 and index 2.
    jobId64To32(r.jobId, &num, &idx);
    EXPECT_EQ(num, 5);
    EXPECT_EQ(idx, 2);
    EXPECT_STREQ(r.jobDescription, "d");
    EXPECT_STREQ(r.rsvId, "r1");
    EXPECT_STREQ(r.clusterName, "c");
    EXPECT_EQ(r.reasonLevel, 1);
    ASSERT_NE(r.submitExt, nullptr);
    ASSERT_EQ(r.submitExt->num, 1); /* 1029 kept, 1004 dropped */
    EXPECT_EQ(r.submitExt->keys[0], 1029);
    EXPECT_STREQ(r.submitExt->values[0], "x");
    xdr_tavfree((xdrFunc_t)xdr_jobInfoReq, &r, &h);
    EXPECT_EQ(r.submitExt, nullptr);
    EXPECT_EQ(r.userName, nullptr);

    TAVHeader h22 = hdrV(22);
    DecBuf d22(golden("jobquery.hex", "jobinforeq_v22"));
    ASSERT_TRUE(xdr_jobInfoReq(&d22.x, &r, &h22));
    EXPECT_EQ(d22.pos(), golden("jobquery.hex", "jobinforeq_v22").size());
    EXPECT_STREQ(r.jobDescription, "");
    EXPECT_STREQ(r.projectName, "");
    EXPECT_STREQ(r.sla, "");
    // The sample had a description, a reason level and extension pairs, but none of them come back
    // at version 22. Texts turn into empty strings, the level into 0 and the set into null.
    EXPECT_EQ(r.submitExt, nullptr);
    EXPECT_EQ(r.reasonLevel, 0);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoReq, &r, &h22);

    /* A version-7 peer sends no array index. */
    TAVHeader h7 = hdrV(7);
    // Six words, of which the second is the job number 9. With no index word the high half of the
    // ID stays 0, so jobId equals the plain number.
    std::vector<unsigned char> v7 = {0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    DecBuf d7(v7);
    ASSERT_TRUE(xdr_jobInfoReq(&d7.x, &r, &h7));
    EXPECT_EQ(r.jobId, 9);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoReq, &r, &h7);
}

TEST(JobInfoReq, FailuresReleaseAndAFullSetFails) {
    TAVHeader h = hdrV(34);
    auto good = golden("jobquery.hex", "jobinforeq_v34");
    for (size_t n = 0; n < good.size(); n += 4) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + (long)n);
        DecBuf d(cut);
        struct jobInfoReq r;
        EXPECT_FALSE(xdr_jobInfoReq(&d.x, &r, &h)) << n;
        // r was not initialised before the call, so these nulls were written by the decoder, at
        // the latest when it failed.
        EXPECT_EQ(r.userName, nullptr);
        EXPECT_EQ(r.submitExt, nullptr);
    }
    /* Six ids of the query's own fields leave room for 34 extension pairs. */
    struct jobInfoReq r = sampleReq();
    // The 35 pairs and the six ids make 41, one more than the 40 that fit. The keys run from 2000
    // to 2034 and do not repeat.
    for (int k = 0; k < 35; k++)
        add_pair2submit_ext(&r.submitExt, 2000 + k, "v");
    EncBuf e;
    EXPECT_FALSE(xdr_jobInfoReq(&e.x, &r, &h));
    TAVHeader h22 = hdrV(22);
    EncBuf e22;
    // The limit holds at version 22 as well, although a decoder at that version returns no
    // extension set.
    EXPECT_FALSE(xdr_jobInfoReq(&e22.x, &r, &h22));
    freeSubmitExt(&r.submitExt);
    // The old set was freed on the line above, since this assignment overwrites the pointer to it.
    r = sampleReq();
    r.sla = nullptr;
    EncBuf e2;
    EXPECT_FALSE(xdr_jobInfoReq(&e2.x, &r, &h));
}

TEST(JobInfoQuery, GoldenColumnsAndSet) {
    // Columns travel as 32-bit values. 0x100000005 loses its high half and is read back as 5,
    // while -2 is extended with its sign and stays -2.
    int64_t cols[3] = {1, 0x100000005LL, -2};
    struct jobInfoQuery q = {3, cols, (char *)"ab", nullptr};
    add_pair2submit_ext(&q.ext, 1003, "v");
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_jobInfoQuery(&e.x, &q, &h));
    EXPECT_EQ(e.bytes(), golden("jobquery.hex", "jobinfoquery_v34"));
    freeSubmitExt(&q.ext);

    DecBuf d(golden("jobquery.hex", "jobinfoquery_v34"));
    struct jobInfoQuery r;
    ASSERT_TRUE(xdr_jobInfoQuery(&d.x, &r, &h));
    ASSERT_EQ(r.numCols, 3);
    EXPECT_EQ(r.cols[1], 5);
    EXPECT_EQ(r.cols[2], -2);
    EXPECT_STREQ(r.queryText, "ab");
    ASSERT_NE(r.ext, nullptr);
    EXPECT_EQ(r.ext->keys[0], 1003);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoQuery, &r, &h);
    EXPECT_EQ(r.cols, nullptr);
    EXPECT_EQ(r.ext, nullptr);

    int64_t one = 7;
    struct jobInfoQuery q25 = {1, &one, nullptr, nullptr};
    // At version 25 the set stays behind: this pair is in the record but not in the vector. The
    // query text is null here, which the encoder accepts.
    add_pair2submit_ext(&q25.ext, 1003, "not sent");
    TAVHeader h25 = hdrV(25);
    EncBuf e25;
    ASSERT_TRUE(xdr_jobInfoQuery(&e25.x, &q25, &h25));
    EXPECT_EQ(e25.bytes(), golden("jobquery.hex", "jobinfoquery_v25"));
    freeSubmitExt(&q25.ext);

    // The count claims 2147483647 columns while one word follows. The decoder has to refuse it and
    // reset both the count and the pointer.
    std::vector<unsigned char> huge = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
    DecBuf dh(huge);
    EXPECT_FALSE(xdr_jobInfoQuery(&dh.x, &r, &h));
    EXPECT_EQ(r.numCols, 0);
    EXPECT_EQ(r.cols, nullptr);
}

TEST(JobInfoQuery, Sizes) {
    int64_t cols[3] = {1, 2, 3};
    struct jobInfoQuery q = {3, cols, nullptr, nullptr};
    EXPECT_EQ(sizeofJobInfoQuery(&q), 80);
    submit_ext empty = {0, nullptr, nullptr};
    q.ext = &empty;
    // A set that exists but is empty costs four bytes more than no set at all, 84 against 80.
    EXPECT_EQ(sizeofJobInfoQuery(&q), 84);
    EXPECT_EQ(xdrsize_longId(nullptr), 8);
    EXPECT_EQ(xdrsize_qgInfo(nullptr), 0);
    char *hosts[2] = {(char *)"abc", nullptr};
    struct qgInfo qg = {0, 0, 0, (char *)"req", 2, hosts, 0, nullptr};
    // "req" and "abc" each round to 4 in this sum, and the null host adds its fixed 8 without any
    // text. The total is 128.
    EXPECT_EQ(xdrsize_qgInfo(&qg), 96 + 4 + 4 + (4 + 8) + 8 + 4);
    EXPECT_EQ(xdrsize_debugReq(nullptr), 0);
}

TEST(HRusage, LargeMemoryTravelsInTheTrailingWords) {
    struct hRusage hr;
    memset(&hr, 0, sizeof hr);
    hr.hostName = (char *)"h";
    // 3000000000 is above the largest 32-bit int, 2147483647, so it cannot go in the int field.
    // The user time of 5000000000 does not fit either.
    hr.mem = 3000000000LL;
    hr.swap = 7;
    hr.utime = 5000000000LL;
    hr.stime = 3;
    hr.pkvps.daemon_time = (char *)"";
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_hRusage(&e.x, &hr, &h));
    EXPECT_EQ(e.bytes(), golden("jobquery.hex", "hrusage_v34_bigmem"));
    // The encoder reports the wide form by setting this bit in the caller's header. The decode
    // below passes the same h and depends on it.
    EXPECT_TRUE(h.reserved0 & HRUSAGE_MEM64);

    DecBuf d(golden("jobquery.hex", "hrusage_v34_bigmem"));
    struct hRusage r;
    ASSERT_TRUE(xdr_hRusage(&d.x, &r, &h));
    EXPECT_EQ(r.mem, 3000000000LL);
    EXPECT_EQ(r.utime, 5000000000LL);
    EXPECT_STREQ(r.hostName, "h");
    xdr_tavfree((xdrFunc_t)xdr_hRusage, &r, &h);
    EXPECT_EQ(r.hostName, nullptr);

    /* Without the header bit the decoder keeps the 0 of the int field. */
    TAVHeader plain = hdrV(34);
    DecBuf d2(golden("jobquery.hex", "hrusage_v34_bigmem"));
    ASSERT_TRUE(xdr_hRusage(&d2.x, &r, &plain));
    EXPECT_EQ(r.mem, 0);
    EXPECT_EQ(r.swap, 7);
    xdr_tavfree((xdrFunc_t)xdr_hRusage, &r, &plain);
}

} // namespace

TEST(GroupInfoReplySize, FollowsTheEstimate) {
    // Text lengths in this estimate count the terminator and round down to a multiple of four: "g"
    // gives 2 and so 0, "all" gives 4, "admin1" gives 7 and so 4, and "hostA hostB" gives 12. A
    // null text counts as 0.
    struct userShares shares[2] = {{(char *)"abc", 1}, {nullptr, 2}};
    char *policy[2] = {(char *)"fairshare", nullptr};
    struct groupInfoEnt g[2];
    memset(g, 0, sizeof g);
    g[0].groupName = (char *)"grp1";          /* r = 4 */
    g[0].groupMember = (char *)"hostA hostB"; /* r = 12 */
    g[1].groupName = (char *)"g";             /* r = 0 */
    g[1].groupMember = (char *)"all";         /* r = 4 */
    g[1].groupAdmin = (char *)"admin1";       /* r = 4 */
    g[1].numUserShares = 2;
    g[1].userShares = shares;
    g[1].numFsPolicy = 2;
    g[1].fsPolicy = policy;
    struct groupInfoReply none = {0, nullptr}, one = {1, g}, two = {2, g};
    EXPECT_EQ(sizeofGroupInfoReply(nullptr), 0);
    EXPECT_EQ(sizeofGroupInfoReply(&none), 20);
    // The first group comes to 144, so the reply with one group is 164.
    const int first = 100 + (4 + 4) + (12 + 12) + 12;
    EXPECT_EQ(sizeofGroupInfoReply(&one), 20 + first);
    // The second group comes to 220. Its shares add 4 + 28 for "abc" and 0 + 28 for the null name,
    // and its policies add 8 + 8 for "fairshare" and 0 + 8 for the null one. With both groups the
    // reply is 384.
    const int second = 100 + (0 + 4) + (4 + 4 + 4 + 8) + 12 + (4 + 28) + (0 + 28) + (8 + 8) + (0 + 8);
    EXPECT_EQ(sizeofGroupInfoReply(&two), 20 + first + second);
}

/* ---- Modification, signal, message and usage-pack records ---- */

#include "batch/tvq.proto/tvq.xdr.h"
#include "tests/batch/tvq.proto/subwire.h"

namespace {

using subwire::Wire;

// Joins two byte strings with nothing between them, for a record that is coded in line with the
// words around it. The first argument is taken by value, so the caller's copy is not changed.
std::vector<unsigned char> cat(std::vector<unsigned char> a, const std::vector<unsigned char> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Encodes one record into a 64 KiB buffer and returns the bytes. An encoder may change the header
// it gets, so the tests pass a fresh one when they prepare the expected bytes. EXPECT is used
// because ASSERT cannot return from a function that has a result.
template <typename R, typename F> std::vector<unsigned char> encodeWith(F fn, R *rec, TAVHeader *h) {
    EncBuf e(1 << 16);
    EXPECT_TRUE(fn(&e.x, rec, h));
    return e.bytes();
}

// Owns a submit request decoded from the minimal vector. The buffers have to be allocated before
// the decode, and the destructor goes the other way, first the decoded content and then the
// buffers. Copying r copies just its pointers, so a copy must not be released as well.
struct SubReq {
    submitReq r;
    SubReq() {
        memset(&r, 0, sizeof r);
        EXPECT_EQ(allocSubmitReqBuffers(&r), 0);
        TAVHeader h = hdrV(34);
        DecBuf b(golden("submit.hex", "subreq_minimal_v34"));
        EXPECT_TRUE(xdr_submitReq(&b.x, &r, &h));
    }
    ~SubReq() {
        xdr_tavfree((xdrFunc_t)xdr_submitReq, &r, nullptr);
        freeSubmitReqBuffers(&r);
    }
};

} // namespace

TEST(ModifyReq, WireOrderByVersion) {
    SubReq sub;
    int64_t ids[2];
    jobId32To64(&ids[0], 11, 0);
    jobId32To64(&ids[1], 12, 3);
    struct modifyReq m;
    memset(&m, 0, sizeof m);
    jobId32To64(&m.jobId, 7, 2);
    m.jobIdStr = (char *)"7[2]";
    m.delOptions = 0x10;
    m.delOptions2 = 0x20;
    m.delOptions3 = 0x30;
    m.delOptions4 = 0x40;
    // This borrows the pointers of sub. m is never freed, and sub releases them at the end of the
    // test.
    m.submitReq = sub.r;
    m.numJobIds = 2;
    m.jobIds = ids;
    /* The nested request is coded at the same version as the rest. */
    auto bodyAt = [&](int v) {
        TAVHeader hb = hdrV(v);
        Wire w;
        w.b = encodeWith(xdr_submitReq, &sub.r, &hb);
        return w;
    };

    // Pairs a header version with the bytes that the encoder must produce for it.
    struct Case {
        int version;
        std::vector<unsigned char> expect;
    };
    // The start shared by all three versions: the job number without its index, the first option
    // word and the nested request.
    auto head = [&](Wire &w, int v) {
        w.i32(7);
        w.i32(0x10);
        w.element(bodyAt(v));
    };
    EXPECT_EQ(bodyAt(34).b, golden("submit.hex", "subreq_minimal_v34"));
    Wire v34, v17, v5;
    head(v34, 34);
    v34.str("7[2]");
    v34.i32(0x20);
    v34.i32(2); /* array index */
    v34.i32(0x30);
    v34.i32(0x40);
    v34.i32(2);
    // Each ID in the list goes as number and then index: job 11 with index 0 and job 12 with index
    // 3.
    for (int w : {11, 0, 12, 3})
        v34.i32(w);
    head(v17, 17);
    v17.str("7[2]");
    v17.i32(0x20);
    v17.i32(2);
    v17.i32(0x30);
    v17.i32(0x40); /* the encoder always writes delOptions4 */
    head(v5, 5);
    v5.i32(2); /* ... and the array index */
    v5.i32(0x40);
    for (const Case &c : {Case{34, v34.b}, Case{17, v17.b}, Case{5, v5.b}}) {
        SCOPED_TRACE(c.version);
        TAVHeader h = hdrV(c.version);
        EXPECT_EQ(encodeWith(xdr_modifyReq, &m, &h), c.expect);
    }

    /* A decode of the version-34 form gets everything back. */
    SubReq into;
    struct modifyReq back;
    memset(&back, 0, sizeof back);
    // The decoder gets the buffers that into allocated. From here on back holds the current
    // pointers, so they are handed back to into further down, before its destructor uses them.
    back.submitReq = into.r;
    TAVHeader h = hdrV(34);
    DecBuf d(v34.b);
    ASSERT_TRUE(xdr_modifyReq(&d.x, &back, &h));
    EXPECT_EQ(d.pos(), v34.b.size());
    EXPECT_EQ(back.jobId, m.jobId);
    EXPECT_STREQ(back.jobIdStr, "7[2]");
    EXPECT_EQ(back.delOptions4, 0x40);
    ASSERT_EQ(back.numJobIds, 2);
    EXPECT_EQ(back.jobIds[1], ids[1]);
    EXPECT_STREQ(back.submitReq.command, sub.r.command);
    xdr_tavfree((xdrFunc_t)xdr_modifyReq, &back, &h);
    EXPECT_EQ(back.jobIdStr, nullptr);
    EXPECT_EQ(back.jobIds, nullptr);

    /* An older sender: no job ID text (made from the ID), no index, no
     * later option words and no ID list. */
    Wire old;
    // These bytes stop after the nested request, although the encoder writes two more words at
    // version 5. The decoder must accept the short form and not read on.
    head(old, 5);
    TAVHeader h5 = hdrV(5);
    DecBuf d5(old.b);
    // A value left over from before, to show that the decoder resets the field to 0 when the
    // version does not carry it.
    back.delOptions4 = 9;
    ASSERT_TRUE(xdr_modifyReq(&d5.x, &back, &h5));
    EXPECT_EQ(d5.pos(), old.b.size());
    EXPECT_EQ(back.jobId, 7);
    EXPECT_STREQ(back.jobIdStr, "7");
    EXPECT_EQ(back.delOptions4, 0);
    EXPECT_EQ(back.numJobIds, 0);
    EXPECT_EQ(back.jobIds, nullptr);
    xdr_tavfree((xdrFunc_t)xdr_modifyReq, &back, &h5);
    // Hands the submit request back, so that the destructor of into works on what the last decode
    // and free pass left and not on an outdated copy.
    into.r = back.submitReq;

    /* Cut short in the ID list: nothing of the request stays. */
    auto cut = v34.b;
    // One word less removes the index of the second ID, so the failure comes after the text, the
    // options and the first ID have been read.
    cut.resize(cut.size() - 4);
    DecBuf dc(cut);
    EXPECT_FALSE(xdr_modifyReq(&dc.x, &back, &h));
    EXPECT_EQ(back.jobIdStr, nullptr);
    EXPECT_EQ(back.jobIds, nullptr);
    // The failed decode may have changed the nested request too, so into takes it back once more.
    into.r = back.submitReq;
}

TEST(SignalReq, WireOrderBySignalVersionAndFeatureBit) {
    struct keyVal kv = {(char *)"k", (char *)"vv"};
    struct Case {
        const char *name;
        int sig;
        int version;
        int reserved0;
        // In the table the period and flags appear for signals -1, -3 and -27 but not for -2. The
        // index needs version 8 and the action value version 24.
        std::vector<int> words; /* after sigValue and the job number */
        // Whether the key list follows. It takes both the header bit and version 34: the last case
        // sets the bit at version 33 and gets no list.
        bool pairs;
    };
    /* checkpoint period 60 and flags 5; array index 3; action value 9 */
    const Case cases[] = {
        {"checkpoint", -1, 34, 0, {60, 5, 3, 9}, false},
        {"delete", -3, 34, 0, {60, 5, 3, 9}, false},
        {"requeue", -27, 34, 0, {60, 5, 3, 9}, false},
        {"plain signal has no period", -2, 34, 0, {3, 9}, false},
        {"no action value before 24", -2, 23, 0, {3}, false},
        {"no index before 8", -1, 7, 0, {60, 5}, false},
        {"pairs under the bit", -2, 34, SIGREQ_HDRBIT_KVS, {3, 9}, true},
        {"bit ignored before 34", -2, 33, SIGREQ_HDRBIT_KVS, {3, 9}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        struct signalReq s;
        memset(&s, 0, sizeof s);
        // The same full record is filled in for every case, so a word missing from the expected
        // bytes was left out by the encoder's rules and not for want of a value.
        s.sigValue = c.sig;
        jobId32To64(&s.jobId, 42, 3);
        s.chkPeriod = 60;
        s.actFlags = 5;
        s.actValue = 9;
        s.numKvs = 1;
        s.kvs = &kv;
        Wire w;
        w.i32(c.sig);
        w.i32(42);
        for (int x : c.words)
            w.i32(x);
        if (c.pairs) {
            Wire pair;
            pair.str("k");
            pair.str("vv");
            w.i32(1);
            w.element(pair);
        }
        TAVHeader h = hdrV(c.version, c.reserved0);
        EXPECT_EQ(encodeWith(xdr_signalReq, &s, &h), w.b);

        struct signalReq back;
        DecBuf d(w.b);
        ASSERT_TRUE(xdr_signalReq(&d.x, &back, &h));
        EXPECT_EQ(d.pos(), w.b.size());
        EXPECT_EQ(back.sigValue, c.sig);
        EXPECT_EQ(back.jobId & 0xffffffffLL, 42);
        EXPECT_EQ(back.jobId >> 32, c.version >= 8 ? 3 : 0);
        // The word count tells whether the period was sent: four words hold it, two or one do not.
        // The version 7 case is the exception, with two words that are the period and the flags
        // because there is no index.
        EXPECT_EQ(back.chkPeriod, c.words.size() >= 4 || c.version < 8 ? 60 : 0);
        EXPECT_EQ(back.actValue, c.version >= 24 ? 9 : 0);
        ASSERT_EQ(back.numKvs, c.pairs ? 1 : 0);
        if (c.pairs) {
            EXPECT_STREQ(back.kvs[0].key, "k");
            EXPECT_STREQ(back.kvs[0].val, "vv");
        }
        xdr_tavfree((xdrFunc_t)xdr_signalReq, &back, &h);
        EXPECT_EQ(back.kvs, nullptr);
        EXPECT_EQ(back.numKvs, 0);

        /* Cut in its last word: the decode fails and keeps nothing. */
        auto cut = w.b;
        // For the case with pairs this falls in the key list, so the null check below also covers
        // a list that was partly read.
        cut.resize(cut.size() - 4);
        DecBuf dc(cut);
        EXPECT_FALSE(xdr_signalReq(&dc.x, &back, &h));
        EXPECT_EQ(back.kvs, nullptr);
    }
}

TEST(SignalReq, SizeCountsEachPair) {
    // The second pair has neither key nor value, yet it still counts with its own four bytes and
    // its own size.
    struct keyVal kv[2] = {{(char *)"key", (char *)"v"}, {nullptr, nullptr}};
    struct signalReq s;
    memset(&s, 0, sizeof s);
    EXPECT_EQ(xdrsize_signalJobReq(nullptr), 0);
    EXPECT_EQ(xdrsize_signalJobReq(&s), 8);
    s.numKvs = 2;
    s.kvs = kv;
    EXPECT_EQ(xdrsize_signalJobReq(&s), 8 + 4 + xdrsize_keyVal(&kv[0]) + 4 + xdrsize_keyVal(&kv[1]));
}

TEST(TvqMsg, WireOrderAndBoundedAddresses) {
    char src[TVQMSG_ADDRLEN + 1] = "hostA", dest[TVQMSG_ADDRLEN + 1] = "hostB";
    // The struct order differs from the wire order. The user 501 comes first here, while the wire
    // starts with the message number 3.
    struct tvqMsgHdr mh = {501, 0, 3, 4, src, dest};
    jobId32To64(&mh.jobId, 77, 5);
    struct tvqMsg m = {&mh, (char *)"hello"};
    Wire w7;
    for (int x : {3, 501, 77, 4})
        w7.i32(x);
    w7.str("hostA");
    w7.str("hostB");
    w7.str("hello");
    Wire w8 = w7;
    // From version 8 the array index is added after the message text, so the bytes before it are
    // the same for both versions.
    w8.i32(5);
    for (auto [v, bytes] : {std::pair{8, w8.b}, std::pair{7, w7.b}}) {
        SCOPED_TRACE(v);
        TAVHeader h = hdrV(v);
        EXPECT_EQ(encodeWith(xdr_tvqMsg, &m, &h), bytes);
        // The old contents are longer than what arrives, so a missing terminator would show in the
        // comparison below.
        char s2[TVQMSG_ADDRLEN + 1] = "stale-and-long", d2[TVQMSG_ADDRLEN + 1] = "x";
        struct tvqMsgHdr bh = {0, 0, 0, 0, s2, d2};
        struct tvqMsg back = {&bh, nullptr};
        DecBuf d(bytes);
        ASSERT_TRUE(xdr_tvqMsg(&d.x, &back, &h));
        EXPECT_EQ(d.pos(), bytes.size());
        EXPECT_EQ(bh.msgId, 3);
        EXPECT_EQ(bh.userId, 501);
        EXPECT_EQ(bh.type, 4);
        EXPECT_EQ(bh.jobId, v >= 8 ? mh.jobId : 77);
        EXPECT_EQ(bh.src, s2); /* into the buffer given */
        EXPECT_STREQ(s2, "hostA");
        EXPECT_STREQ(d2, "hostB");
        EXPECT_STREQ(back.msg, "hello");
        // The decoder allocated just the text. The two addresses are arrays of this test, so the
        // message is freed by itself and not by a free pass over the whole record.
        free(back.msg);
    }
    /* 44 + r("hostA") + r("hostB") + r("hello"), r rounding down */
    EXPECT_EQ(xdrsize_tvqMsg(&m), 44 + 4 + 4 + 4);
    EXPECT_EQ(xdrsize_tvqMsg(nullptr), 0);

    /* An address longer than the wire allows is refused both ways. */
    char longSrc[TVQMSG_ADDRLEN + 2];
    // One character more than allowed, plus the terminator. Decoding such a text would need one
    // byte more than the buffers s3 and d3 have.
    memset(longSrc, 'a', TVQMSG_ADDRLEN + 1);
    longSrc[TVQMSG_ADDRLEN + 1] = '\0';
    mh.src = longSrc;
    TAVHeader h = hdrV(8);
    EncBuf e;
    EXPECT_FALSE(xdr_tvqMsg(&e.x, &m, &h));
    Wire bad;
    for (int x : {3, 501, 77, 4})
        bad.i32(x);
    bad.str(std::string(TVQMSG_ADDRLEN + 1, 'a'));
    char s3[TVQMSG_ADDRLEN + 1], d3[TVQMSG_ADDRLEN + 1];
    struct tvqMsgHdr bh = {0, 0, 0, 0, s3, d3};
    struct tvqMsg back = {&bh, nullptr};
    DecBuf d(bad.b);
    EXPECT_FALSE(xdr_tvqMsg(&d.x, &back, &h));
    EXPECT_EQ(back.msg, nullptr);
}

TEST(JRusagePack, WireOrderWithHostsExtensionAndLargeMaxima) {
    char src[TVQMSG_ADDRLEN + 1] = "s", dest[TVQMSG_ADDRLEN + 1] = "d";
    struct tvqMsgHdr mh = {500, 0, 1, 2, src, dest};
    jobId32To64(&mh.jobId, 9, 4);
    struct jRusage ru;
    memset(&ru, 0, sizeof ru);
    ru.mem = 100;
    ru.utime = 6;
    addKVPairs(&ru.KVP, "own", "pair");
    // The four leading values test the split: 5000000000 does not fit an int, 300 does,
    // 0x100000002 has a high half of 1 and a low half of 2, and 7 has a high half of 0.
    struct jRusageMax mx = {5000000000LL, 300, 0x100000002LL, 7, 11, 12, 13};
    struct hRusage hosts[4];
    memset(hosts, 0, sizeof hosts);
    // Three of the four hosts must be left out, each for its own reason: the text "NULL" as name,
    // a null name, and a memory figure of -1.
    const char *names[4] = {"h1", "NULL", nullptr, "h4"};
    for (int i = 0; i < 4; i++) {
        hosts[i].hostName = (char *)names[i];
        hosts[i].mem = i == 3 ? -1 : 10 + i;
        hosts[i].pkvps.daemon_time = (char *)"";
    }
    struct jRusagePackBody body = {&ru, &mx, 4, hosts, 77};
    struct jRusagePack pack = {&mh, &body};

    TAVHeader h = hdrV(34);
    Wire w;
    for (int x : {1, 500, 9, 2})
        w.i32(x);
    w.str("s");
    w.str("d");
    w.i32(4); /* array index */
    // Each part that is encoded separately gets its own header, so a bit set for one part cannot
    // affect the others or the header of the whole pack.
    TAVHeader hu = hdrV(34);
    w.b = cat(w.b, encodeWith(xdr_jRusage2, &ru, &hu));
    w.i32(0);   /* maximum memory beyond an int */
    w.i32(300); /* maximum swap */
    w.i32(2);   /* low halves of the two maximum times */
    w.i32(7);
    for (int x : {11, 12, 13, 77})
        w.i32(x);
    w.i32(1); /* only the first host has a name and a figure */
    Wire host;
    TAVHeader hh = hdrV(34);
    host.b = encodeWith(xdr_hRusage, &hosts[0], &hh);
    w.element(host);
    Wire ext;
    TAVHeader he = hdrV(34);
    ext.b = encodeWith(xdr_jRusageExtension, &ru, &he);
    w.element(ext);
    // Stands for the usage as it looks while the pack is written. The large memory maximum, sent
    // as 0 above, follows the caller's own pair as text under its own key. The swap of 300 fits
    // its word and gets no pair.
    struct jRusage withMax;
    memset(&withMax, 0, sizeof withMax);
    addKVPairs(&withMax.KVP, "own", "pair");
    addKVPairs(&withMax.KVP, MAXJOBRUSAGE_MEM_KEY, "5000000000");
    TAVHeader hk = hdrV(34);
    w.b = cat(w.b, encodeWith(xdr_jruKVP, &withMax, &hk));
    freeKVPairs(&withMax.KVP);
    w.i32(1); /* high halves of the two maximum times */
    w.i32(0);

    EXPECT_EQ(encodeWith(xdr_jRusagePack, &pack, &h), w.b);
    ASSERT_EQ(ru.KVP.numKVP, 1); /* the maxima keys do not stay */
    EXPECT_STREQ(ru.KVP.array[0].key, "own");

    char s2[TVQMSG_ADDRLEN + 1], d2[TVQMSG_ADDRLEN + 1];
    struct tvqMsgHdr bh = {0, 0, 0, 0, s2, d2};
    struct jRusagePack back = {&bh, nullptr};
    DecBuf d(w.b);
    // The body pointer starts out null and the decoder allocates the body, while the addresses go
    // into the buffers given in bh. The memory maximum is taken from its pair, which is then gone
    // from the decoded list.
    ASSERT_TRUE(xdr_jRusagePack(&d.x, &back, &h));
    EXPECT_EQ(d.pos(), w.b.size());
    EXPECT_EQ(bh.jobId, mh.jobId);
    EXPECT_STREQ(s2, "s");
    ASSERT_NE(back.body, nullptr);
    EXPECT_EQ(back.body->jrusage->mem, 100);
    EXPECT_EQ(back.body->maxRusage->mem, 5000000000LL);
    EXPECT_EQ(back.body->maxRusage->swap, 300);
    EXPECT_EQ(back.body->maxRusage->utime, 0x100000002LL);
    EXPECT_EQ(back.body->maxRusage->i3, 13);
    EXPECT_EQ(back.body->last, 77);
    ASSERT_EQ(back.body->numHRusage, 1);
    EXPECT_STREQ(back.body->hRusage[0].hostName, "h1");
    ASSERT_EQ(back.body->jrusage->KVP.numKVP, 1);
    EXPECT_STREQ(back.body->jrusage->KVP.array[0].key, "own");
    /* The free pass releases the body; the header's buffers are the
     * caller's here, so take them out first. */
    bh.src = bh.dest = nullptr;
    xdr_tavfree((xdrFunc_t)xdr_jRusagePack, &back, &h);
    EXPECT_EQ(back.body, nullptr);

    /* Cut anywhere: nothing stays allocated. */
    for (size_t n = 0; n < w.b.size(); n += 4) {
        std::vector<unsigned char> cut(w.b.begin(), w.b.begin() + (long)n);
        // The pointers were set to null before the free pass, and the decoder needs the buffers
        // again to write the addresses into.
        bh.src = s2;
        bh.dest = d2;
        DecBuf dc(cut);
        EXPECT_FALSE(xdr_jRusagePack(&dc.x, &back, &h)) << n;
        EXPECT_EQ(back.body, nullptr);
    }
    freeKVPairs(&ru.KVP);
}

TEST(JRusagePack, OlderPeersCarryNoHostsExtensionOrPairs) {
    char src[TVQMSG_ADDRLEN + 1] = "s", dest[TVQMSG_ADDRLEN + 1] = "d";
    struct tvqMsgHdr mh = {500, 9, 1, 2, src, dest};
    struct jRusage ru;
    memset(&ru, 0, sizeof ru);
    // The memory maximum is again too large for an int, but at version 23 no pairs follow to carry
    // it, so the peer sees 0.
    struct jRusageMax mx = {5000000000LL, 3, 4, 5, 0, 0, 0};
    struct jRusagePackBody body = {&ru, &mx, 0, nullptr, 0};
    struct jRusagePack pack = {&mh, &body};
    TAVHeader h = hdrV(23);
    Wire w;
    for (int x : {1, 500, 9, 2})
        w.i32(x);
    w.str("s");
    w.str("d");
    // The array index, which is 0 for the plain job 9. The message header already carries it at
    // version 23.
    w.i32(0);
    TAVHeader hu = hdrV(23);
    w.b = cat(w.b, encodeWith(xdr_jRusage2, &ru, &hu));
    // Four maxima, three further values and the last word of the body end the record. No host
    // count, extension, pairs or high halves come after them.
    for (int x : {0, 3, 4, 5, 0, 0, 0, 0})
        w.i32(x);
    EXPECT_EQ(encodeWith(xdr_jRusagePack, &pack, &h), w.b);
    struct jRusagePack none = {&mh, nullptr};
    EncBuf e;
    // A pack without a body cannot be encoded. When decoding, a null body is the normal starting
    // state.
    EXPECT_FALSE(xdr_jRusagePack(&e.x, &none, &h));
}
