/*
 * Checks the XDR codec for job submission replies, and the framing of packed and bulk requests, by
 * comparing encoded bytes with golden vectors or with records built word by word through Wire. The
 * TAVHeader passed to each call picks the protocol version, which decides whether an array index
 * and a trailing set of extra fields are on the wire. Decoded memory has two release paths: a
 * single hub reply gives back badJobName through FREEUP, while pack and bulk containers are
 * released through xdr_tavfree. Several tests decode into the same struct repeatedly, so they
 * depend on the pointers being null or reusable after each step. Truncated input is used to show
 * that a failed decode leaves nothing for the caller to free.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "tests/base/lib/golden.h"
#include "tests/batch/tvq.proto/subwire.h"

using subwire::Wire;
using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

// Takes the first vector by value, so the caller's bytes stay unchanged and one fragment can be
// used in several expected records.
std::vector<unsigned char> concat(std::vector<unsigned char> a, const std::vector<unsigned char> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The length word counts itself as well as the body: a 10-byte body is prefixed with 14. Frames
// nest by calling this again on a result.
std::vector<unsigned char> framed(const std::vector<unsigned char> &body) {
    Wire w;
    w.u32((uint32_t)body.size() + 4);
    return concat(w.b, body);
}

TEST(SubmitHubReply, GoldenAndOlderSenders) {
    TAVHeader h = hdrV(34);
    // The 64-bit job ID holds the array index in its upper half and the job number in its lower
    // half, here index 2 of job 1234.
    submitHubReply r = {((int64_t)2 << 32) | 1234, (char *)"normal", 0, (char *)""};
    EncBuf e;
    ASSERT_TRUE(xdr_submitHubReply(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), golden("submit.hex", "hubreply_v34"));

    submitHubReply d;
    memset(&d, 0, sizeof d);
    DecBuf b(golden("submit.hex", "hubreply_v34"));
    ASSERT_TRUE(xdr_submitHubReply(&b.x, &d, &h));
    EXPECT_EQ(d.jobId, ((int64_t)2 << 32) | 1234);
    EXPECT_STREQ(d.queue, "normal");
    EXPECT_STREQ(d.badJobName, "");
    FREEUP(d.badJobName);

    /* A version-7 daemon sends no array index: the ID is the job number. */
    TAVHeader h7 = hdrV(7);
    DecBuf b7(golden("submit.hex", "hubreply_v7"));
    ASSERT_TRUE(xdr_submitHubReply(&b7.x, &d, &h7));
    // The position must reach the end of the vector, which shows that the version-7 layout was
    // consumed whole and no later field was expected.
    EXPECT_EQ(b7.pos(), b7.buf.size());
    EXPECT_EQ(d.jobId, 7);
    EXPECT_EQ(d.badReqIndx, 3);
    EXPECT_STREQ(d.queue, "q");
    EXPECT_STREQ(d.badJobName, "h01");
    FREEUP(d.badJobName);
}

TEST(SubmitHubReply, CutReplyLeavesNoNameBehind) {
    TAVHeader h = hdrV(34);
    auto v = golden("submit.hex", "hubreply_v34");
    // XDR items occupy multiples of 4 bytes, so stepping by 4 cuts the reply at each unit
    // boundary. The loop stops before the full size, because the complete reply would decode.
    for (size_t n = 4; n < v.size(); n += 4) {
        std::vector<unsigned char> cut(v.begin(), v.begin() + (long)n);
        DecBuf b(cut);
        submitHubReply d;
        memset(&d, 0, sizeof d);
        EXPECT_FALSE(xdr_submitHubReply(&b.x, &d, &h)) << n;
        // A caller that sees failure has no name to release; null here means the decode either
        // allocated none or gave it back.
        EXPECT_EQ(d.badJobName, nullptr) << n;
    }
}

TEST(SubmitHubReply, LongNameTravelsInTheSetFromVersion19) {
    const std::string name(300, 'n');
    submitHubReply r = {5, (char *)"q", 1, (char *)name.c_str()};
    TAVHeader h19 = hdrV(19);
    EncBuf e;
    ASSERT_TRUE(xdr_submitHubReply(&e.x, &r, &h19));
    Wire w;
    // Order on the wire: job number, badReqIndx, queue, name, array index, then the set as a count
    // followed by key and string. The 300-character name leaves the plain name field empty and
    // goes under key 11.
    w.i32(5);
    w.i32(1);
    w.str("q");
    w.str("");
    w.i32(0);
    w.i32(1);
    w.i32(11);
    w.str(name);
    EXPECT_EQ(e.bytes(), w.b);
    EXPECT_LE(e.bytes().size(), xdrsize_submitHubReply(&r));

    submitHubReply d;
    memset(&d, 0, sizeof d);
    DecBuf b(w.b);
    ASSERT_TRUE(xdr_submitHubReply(&b.x, &d, &h19));
    EXPECT_EQ(std::string(d.badJobName), name);
    FREEUP(d.badJobName);

    /* A short name in the set leaves the buffer whole for the next decode. */
    Wire shortSet;
    shortSet.i32(5);
    shortSet.i32(1);
    shortSet.str("q");
    shortSet.str("");
    shortSet.i32(0);
    shortSet.i32(1);
    shortSet.i32(11);
    shortSet.str("x");
    DecBuf bs(shortSet.b);
    ASSERT_TRUE(xdr_submitHubReply(&bs.x, &d, &h19));
    // There is no FREEUP before the next decode, so it starts with the badJobName left by this
    // one. That decode then needs room for 256 characters and a terminator, which a buffer shrunk
    // to fit "x" would not have.
    EXPECT_STREQ(d.badJobName, "x");
    Wire full;
    full.i32(5);
    full.i32(1);
    full.str("q");
    full.str(std::string(256, 'f'));
    full.i32(0);
    full.i32(0);
    DecBuf bf(full.b);
    ASSERT_TRUE(xdr_submitHubReply(&bf.x, &d, &h19));
    EXPECT_EQ(strlen(d.badJobName), 256u);
    FREEUP(d.badJobName);

    /* A version-18 peer has no set: nothing follows the array index. */
    TAVHeader h18 = hdrV(18);
    EncBuf e18;
    ASSERT_TRUE(xdr_submitHubReply(&e18.x, &r, &h18));
    // The shared prefix is 24 bytes: 4 for the job number, 4 for badReqIndx, 8 for "q" with its
    // length and padding, 4 for the empty name and 4 for the array index. The long name is dropped
    // for this peer, so it decodes as empty.
    EXPECT_EQ(e18.bytes(), std::vector<unsigned char>(w.b.begin(), w.b.begin() + 24));
    DecBuf b18(e18.bytes());
    ASSERT_TRUE(xdr_submitHubReply(&b18.x, &d, &h18));
    EXPECT_STREQ(d.badJobName, "");
    FREEUP(d.badJobName);
}

TEST(SubmitHubReply, QueueIsCutTo59Characters) {
    std::string queue(70, 'Q');
    submitHubReply r = {1, queue.data(), 0, nullptr};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_submitHubReply(&e.x, &r, &h));
    // Encoding changes the caller's struct: r.queue itself reads as 59 characters afterwards, not
    // just the bytes sent.
    EXPECT_EQ(strlen(r.queue), 59u);
    submitHubReply d;
    memset(&d, 0, sizeof d);
    DecBuf b(e.bytes());
    ASSERT_TRUE(xdr_submitHubReply(&b.x, &d, &h));
    EXPECT_EQ(std::string(d.queue), std::string(59, 'Q'));
    FREEUP(d.badJobName);

    /* A daemon's 60-character queue still fits the codec's buffer; 61 does not. */
    for (size_t len : {60u, 61u}) {
        Wire w;
        w.i32(1);
        w.i32(0);
        w.str(std::string(len, 'q'));
        w.str("");
        w.i32(0);
        w.i32(0);
        DecBuf bl(w.b);
        EXPECT_EQ(xdr_submitHubReply(&bl.x, &d, &h), len == 60 ? TRUE : FALSE);
        FREEUP(d.badJobName);
    }
}

TEST(SubmitReplySizes, EstimatesAreUpperBounds) {
    submitHubReply five = {1, (char *)"abcde", 0, nullptr};
    // The estimate is a bound, not the exact size. By the layout used above, this reply takes 4 +
    // 4 + 12 + 4 + 4 + 4 = 32 bytes, with "abcde" padded to 8 after its length word.
    EXPECT_EQ(xdrsize_submitHubReply(&five), 36u);

    TAVHeader h = hdrV(34);
    for (size_t q = 0; q <= 64; q++) {
        // Name lengths go up one at a time to 264, covering all paddings and the lengths around
        // 256, then in steps of 37 up to 597 for long names.
        for (size_t n = 0; n <= 600; n += (n < 264 ? 1 : 37)) {
            std::string queue(q, 'q'), name(n, 'n');
            submitHubReply r = {3, queue.data(), 0, name.data()};
            // Taken before the encode, which can shorten the queue in r and would make a later
            // estimate smaller.
            unsigned est = xdrsize_submitHubReply(&r);
            EncBuf e(8192);
            ASSERT_TRUE(xdr_submitHubReply(&e.x, &r, &h));
            ASSERT_LE(e.bytes().size(), est) << q << " " << n;

            submitReply sr = {queue.data(), 3, name.data(), 0};
            EncBuf es(8192);
            ASSERT_TRUE(xdr_submitReply(&es.x, &sr, &h));
            ASSERT_LE(es.bytes().size(), xdrsize_submitReply(&sr)) << q << " " << n;

            bulkSubReplyElem be;
            memset(&be, 0, sizeof be);
            be.hdr = hdrV(34);
            be.reply = sr;
            EncBuf eb(8192);
            ASSERT_TRUE(xdr_bulkSubReplyElem(&eb.x, &be, &h));
            ASSERT_LE(eb.bytes().size(), xdrsize_bulkSubReplyElem(&be)) << q << " " << n;
        }
    }
    std::string longName(400, 'x');
    submitHubReply entries[2] = {{1, (char *)"a", 0, (char *)""}, {2, (char *)"queue", 0, longName.data()}};
    int results[2] = {0, 300};
    packSubmitHubReply pr = {2, entries, results};
    EncBuf ep;
    ASSERT_TRUE(xdr_packSubmitHubReply(&ep.x, &pr, &h));
    EXPECT_LE(ep.bytes().size(), xdrsize_packSubmitHubReply(&pr));
    bulkSubReplyElem elems[2];
    memset(elems, 0, sizeof elems);
    elems[0].reply = {(char *)"a", 1, longName.data(), 0};
    elems[1].reply = {(char *)"b", 2, (char *)"", 0};
    bulkSubReply br = {2, elems};
    EncBuf ebr(8192);
    ASSERT_TRUE(xdr_bulkSubReply(&ebr.x, &br, &h));
    EXPECT_LE(ebr.bytes().size(), xdrsize_bulkSubReply(2, elems));
    EXPECT_EQ(xdrsize_bulkSubReply(0, nullptr), 8u);
}

TEST(PackSubmitHubReply, EntriesOwnTheirQueues) {
    TAVHeader h = hdrV(34);
    packSubmitHubReply none = {0, nullptr, nullptr};
    EncBuf e0;
    ASSERT_TRUE(xdr_packSubmitHubReply(&e0.x, &none, &h));
    EXPECT_EQ(e0.bytes(), golden("submit.hex", "packreply_empty"));
    DecBuf d0(e0.bytes());
    // The count starts at 9 so that the zero checked below must come from the decoder.
    packSubmitHubReply got0 = {9, nullptr, nullptr};
    ASSERT_TRUE(xdr_packSubmitHubReply(&d0.x, &got0, &h));
    EXPECT_EQ(got0.num, 0);
    EXPECT_EQ(got0.replies, nullptr);
    EXPECT_EQ(got0.results, nullptr);

    submitHubReply entries[2] = {{11, (char *)"a", 0, (char *)""}, {0, (char *)"b", 1, (char *)""}};
    int results[2] = {0, 300};
    packSubmitHubReply pr = {2, entries, results};
    EncBuf e;
    ASSERT_TRUE(xdr_packSubmitHubReply(&e.x, &pr, &h));
    EXPECT_EQ(e.bytes(), golden("submit.hex", "packreply_two"));

    packSubmitHubReply got;
    memset(&got, 0, sizeof got);
    DecBuf d(golden("submit.hex", "packreply_two"));
    ASSERT_TRUE(xdr_packSubmitHubReply(&d.x, &got, &h));
    ASSERT_EQ(got.num, 2);
    EXPECT_STREQ(got.replies[0].queue, "a");
    EXPECT_STREQ(got.replies[1].queue, "b");
    // Each entry needs its own queue string; if both pointed at one buffer, the second decode
    // would overwrite "a" with "b".
    EXPECT_NE(got.replies[0].queue, got.replies[1].queue);
    EXPECT_EQ(got.replies[0].jobId, 11);
    EXPECT_EQ(got.results[1], 300);
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_packSubmitHubReply, &got, &h));
    EXPECT_EQ(got.replies, nullptr);

    /* A reply cut in its results frees the entries decoded before. */
    auto cut = golden("submit.hex", "packreply_two");
    // The results follow the entries, so dropping the last 4 bytes removes only the second result,
    // and both entries have been decoded by the time the failure occurs.
    cut.resize(cut.size() - 4);
    DecBuf dc(cut);
    EXPECT_FALSE(xdr_packSubmitHubReply(&dc.x, &got, &h));
    EXPECT_EQ(got.replies, nullptr);
    /* A count the stream cannot hold allocates nothing. */
    Wire w;
    w.i32(0x7FFFFFFF);
    DecBuf dh(w.b);
    EXPECT_FALSE(xdr_packSubmitHubReply(&dh.x, &got, &h));
}

/* Two minimal requests, decoded from the hand-written vector. */
struct TwoRequests {
    submitReq r[2];
    // The buffers are allocated before the decode fills them. Checks use EXPECT because gtest's
    // ASSERT macros return from the function and cannot be used in a constructor.
    TwoRequests() {
        TAVHeader h = hdrV(34);
        for (auto &q : r) {
            memset(&q, 0, sizeof q);
            EXPECT_EQ(allocSubmitReqBuffers(&q), 0);
            DecBuf b(golden("submit.hex", "subreq_minimal_v34"));
            EXPECT_TRUE(xdr_submitReq(&b.x, &q, &h));
        }
    }
    ~TwoRequests() {
        for (auto &q : r) {
            // Releases what the decode attached first, then the buffers from
            // allocSubmitReqBuffers, mirroring the constructor in reverse.
            xdr_tavfree((xdrFunc_t)xdr_submitReq, &q, nullptr);
            freeSubmitReqBuffers(&q);
        }
    }
};

TEST(PackSubmitReq, ElementsAreFramedRequests) {
    TwoRequests two;
    submitReq *ptrs[2] = {&two.r[0], &two.r[1]};
    packSubmitReq pack = {2, ptrs};
    TAVHeader h = hdrV(34);
    EncBuf e(1 << 16);
    ASSERT_TRUE(xdr_packSubmitReq(&e.x, &pack, &h));
    auto one = framed(golden("submit.hex", "subreq_minimal_v34"));
    Wire count;
    count.i32(2);
    EXPECT_EQ(e.bytes(), concat(concat(count.b, one), one));

    packSubmitReq got = {0, nullptr};
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_packSubmitReq(&d.x, &got, &h));
    ASSERT_EQ(got.num, 2);
    EXPECT_STREQ(got.reqs[1]->jobName, "j");
    EXPECT_STREQ(got.reqs[1]->fromHost, "h1");
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_packSubmitReq, &got, &h));
    EXPECT_EQ(got.reqs, nullptr);

    /* A broken second element releases the first. */
    auto broken = e.bytes();
    // The second frame's length word still announces the full request, but 8 of its bytes are
    // gone. The first request is complete and must be released along with the array.
    broken.resize(broken.size() - 8);
    DecBuf db(broken);
    EXPECT_FALSE(xdr_packSubmitReq(&db.x, &got, &h));
    EXPECT_EQ(got.reqs, nullptr);
    EXPECT_EQ(got.num, 0);
}

TEST(BulkSubmission, RequestElementsCarryTheirOwnAuthentication) {
    TwoRequests two;
    bulkSubReqElem elem;
    memset(&elem.auth, 0, sizeof elem.auth);
    elem.auth.uid = 1000;
    elem.auth.gid = 100;
    strcpy(elem.auth.tavUserName, "alice");
    elem.auth.kind = CLIENT_SETUID;
    // A shallow copy: elem.req and two.r[0] now point at the same strings, so only one of them may
    // be freed.
    elem.req = two.r[0];
    bulkSubReq req = {1, &elem};
    TAVHeader h = hdrV(34);
    EncBuf e(1 << 16);
    ASSERT_TRUE(xdr_bulkSubReq(&e.x, &req, &h));
    // The encoder sets the bulk flag in the caller's request, not only in the output.
    EXPECT_EQ(elem.req.options3 & SUB3_BULK_JOB, SUB3_BULK_JOB);
    EXPECT_LE(e.bytes().size(), xdrsize_bulkSubReq(&req));
    bulkSubReq empty = {0, nullptr};
    EXPECT_EQ(xdrsize_bulkSubReq(&empty), 8u);

    subwire::Req bulkJob;
    bulkJob.options3 = SUB3_BULK_JOB;
    // Three frames are involved: one around the authentication, one around the request, and an
    // outer one around both, whose length includes the two inner length words.
    auto inner = concat(framed(golden("records.hex", "tavauth_setuid_alice")), framed(bulkJob.write(34)));
    Wire count;
    count.i32(1);
    EXPECT_EQ(e.bytes(), concat(count.b, framed(inner)));

    /* A decoder reads the count alone. */
    bulkSubReq got = {0, nullptr};
    DecBuf d(e.bytes());
    ASSERT_TRUE(xdr_bulkSubReq(&d.x, &got, &h));
    EXPECT_EQ(got.num, 1);
    EXPECT_EQ(d.pos(), 4u);
    // The TwoRequests destructor frees through two.r[0], so the struct is copied back with
    // whatever the encode changed in it; elem is never freed itself.
    two.r[0] = elem.req; /* the element shared the first request's storage */
}

TEST(BulkSubmission, RepliesCarryTheirOwnHeaders) {
    bulkSubReplyElem elems[2];
    memset(elems, 0, sizeof elems);
    elems[0].hdr = hdrV(34);
    elems[0].hdr.opCode = 0;
    elems[0].reply = {(char *)"normal", ((int64_t)3 << 32) | 77, (char *)"", 0};
    elems[1].hdr = hdrV(34);
    elems[1].hdr.opCode = 229;
    // A null queue is sent as an empty string, and an ID of -1 must survive being split into job
    // number and array index.
    elems[1].reply = {nullptr, -1, (char *)"hostX", 12};
    bulkSubReply reply = {2, elems};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_bulkSubReply(&e.x, &reply, &h));

    /* The reply record: queue, name, index, then job number and array index. */
    Wire r;
    r.str("normal");
    r.str("");
    r.i32(0);
    r.i32(77);
    r.i32(3);
    auto enc = e.bytes();
    auto recBytes = framed(r.b);
    // Searches for the framed reply instead of comparing the whole buffer, since each element also
    // carries a header around it.
    EXPECT_TRUE(std::search(enc.begin(), enc.end(), recBytes.begin(), recBytes.end()) != enc.end());

    bulkSubReply got = {0, nullptr};
    DecBuf d(enc);
    ASSERT_TRUE(xdr_bulkSubReply(&d.x, &got, &h));
    ASSERT_EQ(got.num, 2);
    EXPECT_EQ(got.elems[0].reply.badJobId, ((int64_t)3 << 32) | 77);
    EXPECT_STREQ(got.elems[0].reply.queue, "normal");
    EXPECT_EQ(got.elems[1].hdr.opCode, 229);
    EXPECT_STREQ(got.elems[1].reply.queue, "");
    EXPECT_EQ(got.elems[1].reply.badJobId, -1);
    EXPECT_STREQ(got.elems[1].reply.badJobName, "hostX");
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_bulkSubReply, &got, &h));
    EXPECT_EQ(got.elems, nullptr);

    auto cut = enc;
    cut.resize(cut.size() - 4);
    DecBuf dc(cut);
    EXPECT_FALSE(xdr_bulkSubReply(&dc.x, &got, &h));
    // The first element decoded in full before the cut was reached, yet the array is gone, so the
    // caller has nothing to release after a failure.
    EXPECT_EQ(got.elems, nullptr);
}

} // namespace
