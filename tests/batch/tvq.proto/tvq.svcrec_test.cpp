/*
 * Checks the XDR routines of the service records in both directions. Most tests encode a record
 * built from local variables, decode the bytes into a zeroed record and compare fields, while some
 * start from stored golden bytes and must reproduce them exactly. Size functions are held to an
 * upper bound, never less than the bytes written. Records filled by a successful decode own heap
 * memory and are handed to release with their own routine; a failed decode must free everything
 * itself.
 */
#include "batch/tvq.proto/tvq.svcrec.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"
#include "tests/batch/tvq.proto/jobside.h"

using jobside::release;
using jobside::vec;
using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::hdrV;

namespace {

/* A string as the wire carries it. */
std::vector<unsigned char> wireString(const std::string &s) {
    // The length goes out as four big-endian bytes of which only the last is set, so this helper
    // suits strings of up to 255 characters.
    std::vector<unsigned char> b = {0, 0, 0, (unsigned char)s.size()};
    for (char c : s)
        b.push_back((unsigned char)c);
    // XDR pads to a multiple of four: 60 characters take 64 bytes with the length, 61 take 68.
    while (b.size() % 4 != 0)
        b.push_back(0);
    return b;
}

TEST(ArraySwitch, GoldenAndTheQueueLimit) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("arrswitch_v34"));
    struct jobArraySwitchReq r = {};
    ASSERT_TRUE(xdr_jobArraySwitchReq(&d.x, &r, &h));
    EXPECT_EQ(r.jobId, 12);
    ASSERT_EQ(r.jobArrayIndex.indexRangeCnt, 1);
    EXPECT_EQ(r.jobArrayIndex.indexRangeEnd[0], 4);
    EXPECT_STREQ(r.queue, "normal");
    // Encoding the decoded record must give back the stored bytes, which catches fields that are
    // swapped or dropped in the same way in both directions.
    EncBuf e;
    ASSERT_TRUE(xdr_jobArraySwitchReq(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("arrswitch_v34"));
    EXPECT_EQ(xdrsize_jobArraySwitchReq(&r), 80 + 24);
    // The decoder allocated the index lists, so they are freed through the same routine that
    // filled them.
    release(xdr_jobArraySwitchReq, &r);

    /* the longest queue name fits its buffer; one more is refused */
    std::vector<unsigned char> head = {0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t len : {60u, 61u}) {
        SCOPED_TRACE(len);
        std::vector<unsigned char> b = head;
        for (unsigned char c : wireString(std::string(len, 'q')))
            b.push_back(c);
        DecBuf dq(b);
        struct jobArraySwitchReq rq = {};
        EXPECT_EQ(xdr_jobArraySwitchReq(&dq.x, &rq, &h) != 0, len == 60);
        // After the refusal the queue buffer must hold an empty string, not the first 60
        // characters of the name that was too long.
        EXPECT_EQ(strlen(rq.queue), len == 60 ? 60u : 0u);
        release(xdr_jobArraySwitchReq, &rq);
    }
}

TEST(WaitConditions, RoundTripAndSizes) {
    TAVHeader h = hdrV(34);
    char cond[] = "done(12)", txt[] = "abc";
    struct condWaitReq r = {cond, txt, 1, 2};
    EncBuf e;
    ASSERT_TRUE(xdr_condWaitReq(&e.x, &r, &h));
    /* the condition, the text, then the two ints */
    EXPECT_EQ(e.bytes(),
              std::vector<unsigned char>({0, 0, 0,   8,   'd', 'o', 'n', 'e', '(', '1', '2', ')', 0, 0,
                                          0, 3, 'a', 'b', 'c', 0,   0,   0,   0,   1,   0,   0,   0, 2}));
    // The estimate is 36 bytes while the encoding takes 28: 12 for the condition, 8 for the text
    // with its padding byte and 8 for the ints. Being too large is fine, being too small is not,
    // as the next check says.
    EXPECT_EQ(xdrsize_condWaitReq(&r), 12 + 8 + 8 + 4 + 4);
    EXPECT_GE(xdrsize_condWaitReq(&r), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct condWaitReq back = {};
    ASSERT_TRUE(xdr_condWaitReq(&d.x, &back, &h));
    EXPECT_STREQ(back.condition, "done(12)");
    EXPECT_EQ(back.waitInt2, 2);
    release(xdr_condWaitReq, &back);
    EXPECT_EQ(xdrsize_condWaitReq(nullptr), 0);

    // A null string is legal when encoding and travels as a zero length without any bytes, so the
    // reply takes 8 bytes on the wire.
    struct waitReply w = {3, nullptr};
    EncBuf ew;
    ASSERT_TRUE(xdr_waitReply(&ew.x, &w, &h));
    EXPECT_EQ(ew.bytes(), std::vector<unsigned char>({0, 0, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(xdrsize_waitReply(&w), 12);
    EXPECT_EQ(xdrsize_waitReply(nullptr), 0);
}

TEST(LiveConfPack, AFailedThirdRequestReleasesTheFirstTwo) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("liveconf_pack_third_bad"));
    struct liveConfPackRequest r = {};
    // By the time the third request fails, the first two already own strings. The decoder has to
    // free those and the array and reset pointer and count, because the caller gets no usable
    // record.
    EXPECT_FALSE(xdr_liveConfPackRequest(&d.x, &r, &h));
    /* nothing is left to free: the sanitizer build reports a leak here
     * if the first two requests were kept */
    EXPECT_EQ(r.requests, nullptr);
    EXPECT_EQ(r.numRequests, 0);

    /* a cut pack is not an allocation failure, even when an earlier call
     * left one in the library's error number */
    tqerrno = TQE_MALLOC;
    tvqerrno = TVQE_NO_ERROR;
    DecBuf dStale(vec("liveconf_pack_third_bad"));
    EXPECT_FALSE(xdr_liveConfPackRequest(&dStale.x, &r, &h));
    EXPECT_NE(tvqerrno, TVQE_NO_MEM);

    /* the first two alone make a good pack */
    std::vector<unsigned char> b = vec("liveconf_pack_third_bad");
    // Byte 3 is the low byte of the big-endian count, which turns three requests into two. The
    // data is then cut to 4 bytes of count and two requests of 36 bytes each.
    b[3] = 2;
    b.resize(4 + 36 + 36);
    DecBuf d2(b);
    // The record can be reused without clearing it only because both failed decodes left it with a
    // null pointer and a zero count.
    ASSERT_TRUE(xdr_liveConfPackRequest(&d2.x, &r, &h));
    ASSERT_EQ(r.numRequests, 2);
    EXPECT_STREQ(r.requests[1].identity, "r");
    EXPECT_STREQ(r.requests[1].key_value, "b=2");
    EXPECT_EQ(r.requests[1].seq, 2);
    EncBuf e;
    ASSERT_TRUE(xdr_liveConfPackRequest(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), b);
    EXPECT_GE(xdrsize_liveConfPackRequest(&r), (int)b.size());
    release(xdr_liveConfPackRequest, &r);
}

TEST(ContainerInventory, FieldsMapByIdNotByMemoryOrder) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("hostcnr"));
    struct hostCnrInfo r = {};
    ASSERT_TRUE(xdr_host_container_info(&d.x, &r, &h));
    // Encoder and decoder could agree on a wrong field order and still pass a round trip; checking
    // the values against the stored bytes rules that out.
    EXPECT_STREQ(r.hostName, "h1");
    EXPECT_EQ(r.lastUsedTime, 100);
    EXPECT_EQ(r.nUsed, 7);
    EncBuf e;
    ASSERT_TRUE(xdr_host_container_info(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("hostcnr"));
    release(xdr_host_container_info, &r);

    /* a whole inventory: images, each with its hosts */
    char img[] = "ubuntu", h1[] = "h1", h2[] = "h2";
    // The initialisers follow the order in memory: name, number in use, last use time. Only the
    // count in the image tells how far this array may be read.
    struct hostCnrInfo hosts[2] = {{h1, 1, 10}, {h2, 2, 20}};
    struct imageInfo image = {img, 3, 2, hosts};
    // The set points to local variables throughout and must never be released; only the decoded
    // copy owns heap memory.
    struct container_info_set set = {1, &image};
    EncBuf es(1 << 14);
    ASSERT_TRUE(xdr_container_info_set(&es.x, &set, &h));
    EXPECT_GE(xdrsize_container_info_set(&set), (int)es.bytes().size());
    DecBuf ds(es.bytes());
    struct container_info_set back = {};
    ASSERT_TRUE(xdr_container_info_set(&ds.x, &back, &h));
    // Each count is asserted before the array behind it is indexed, so a wrong count ends the test
    // instead of reading out of bounds.
    ASSERT_EQ(back.nImageInfo, 1);
    ASSERT_EQ(back.imageInfo[0].nHosts, 2);
    EXPECT_STREQ(back.imageInfo[0].hostCnrInfo[1].hostName, "h2");
    EXPECT_EQ(back.imageInfo[0].hostCnrInfo[1].lastUsedTime, 20);
    release(xdr_container_info_set, &back);
}

TEST(PendingSummary, FourReasonListsRoundTrip) {
    char m1[] = "Not enough slots", m2[] = "Host closed";
    struct jobPendingSummaryElem mains[2] = {{m1, 1, 5, 2, 0}, {m2, 2, 1, 1, 1}};
    struct jobPendingSummaryElem host = {m2, 3, 4, 5, 6};
    // Zeroing leaves the lists that are not filled with count 0 and a null pointer, so the test
    // also covers empty lists next to filled ones.
    struct jobPendingSummary s = {};
    s.nMainreasons = 2;
    s.mainreasons = mains;
    s.nNoncandidaterns = 1;
    s.noncandidaterns = &host;
    TAVHeader h = hdrV(34);
    EncBuf e(1 << 14);
    ASSERT_TRUE(xdr_jobPendingSummary(&e.x, &s, &h));
    EXPECT_GE(xdrsize_jobPendingSummary(&s), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct jobPendingSummary back = {};
    ASSERT_TRUE(xdr_jobPendingSummary(&d.x, &back, &h));
    ASSERT_EQ(back.nMainreasons, 2);
    EXPECT_STREQ(back.mainreasons[0].reasonmsg, "Not enough slots");
    EXPECT_EQ(back.mainreasons[1].candidateflag, 1);
    EXPECT_EQ(back.nHostreasons, 0);
    ASSERT_EQ(back.nNoncandidaterns, 1);
    // The one entry of this list has values different from those of the main reasons, so lists
    // mixed up on the wire would be noticed.
    EXPECT_EQ(back.noncandidaterns[0].occurrence, 5);
    release(xdr_jobPendingSummary, &back);

    /* every cut of the reply fails and frees what it read */
    std::vector<unsigned char> full = e.bytes();
    // XDR items occupy multiples of four bytes, so this step stops at each item boundary, from no
    // data at all up to one word short of the whole reply.
    for (size_t n = 0; n < full.size(); n += 4) {
        SCOPED_TRACE(n);
        DecBuf dc(std::vector<unsigned char>(full.begin(), full.begin() + (long)n));
        // There is no release after the failure: anything the decoder left allocated in this
        // record would be a leak.
        struct jobPendingSummary cut = {};
        EXPECT_FALSE(xdr_jobPendingSummary(&dc.x, &cut, &h));
    }
}

TEST(ProviderStatus, NestedPolicyAndTemplatesRoundTrip) {
    char pn[] = "aws", tn[] = "t1", acct[] = "a", pol[] = "p1", step[] = "2", an[] = "ram", sv[] = "big";
    char *provs[] = {pn};
    struct rcDemandStatus dem = {tn, acct, 4, 1, 2, 3};
    struct EBD_HF_HostAttribute attr = {};
    attr.name = an;
    attr.type = 2;
    attr.val.string = sv;
    attr.val.numeric.max = 64;
    // The null account in the template and the null pointer in the reply further down check that
    // missing values can be encoded at any depth.
    struct rcTemplateStatus tmpl = {tn, nullptr, 1, &attr, 9};
    struct rcProviderStatus prov = {pn, 1, &dem, 1, &tmpl};
    struct EBD_HF_Policy policy = {};
    policy.name = pol;
    policy.nProviders = 1;
    policy.providers = provs;
    policy.max = 10;
    policy.step = step;
    // The wrapper holds only a pointer, so the decoder has to allocate the policy itself as well
    // as the strings and provider list inside it.
    struct rcPolicyWrapper wrap = {&policy};
    struct rcProviderStatusRep rep = {1, &prov, 1, &wrap, nullptr, 111, 222};
    TAVHeader h = hdrV(34);
    EncBuf e(1 << 15);
    ASSERT_TRUE(xdr_rcProviderStatusRep(&e.x, &rep, &h));
    EXPECT_GE(xdrsize_rcProviderStatusRep(&rep), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct rcProviderStatusRep back = {};
    ASSERT_TRUE(xdr_rcProviderStatusRep(&d.x, &back, &h));
    ASSERT_EQ(back.numProviders, 1);
    EXPECT_EQ(back.providers[0].demand[0].joined, 3);
    ASSERT_EQ(back.providers[0].numTemplates, 1);
    EXPECT_STREQ(back.providers[0].tmpl[0].attributes[0].val.string, "big");
    EXPECT_FLOAT_EQ(back.providers[0].tmpl[0].attributes[0].val.numeric.max, 64);
    ASSERT_EQ(back.numPolicies, 1);
    ASSERT_NE(back.policies[0].policy, nullptr);
    EXPECT_STREQ(back.policies[0].policy->providers[0], "aws");
    EXPECT_EQ(back.policies[0].policy->max, 10);
    EXPECT_EQ(back.ebdDemandTime, 222);
    // One call has to free every level: providers with their demands, templates and attributes,
    // and policies with their provider names.
    release(xdr_rcProviderStatusRep, &back);
}

TEST(HostAttributes, RoundTripAndArgumentChecks) {
    char a1[] = "gpu", h1[] = "h1", u[] = "alice", desc[] = "d";
    char *attrs[] = {a1};
    char *hosts[] = {h1};
    struct _attrInfoReq r = {1, 1, attrs, 1, hosts, u, desc};
    TAVHeader h = hdrV(34);
    EncBuf e(1 << 14);
    ASSERT_TRUE(xdr_attrInfoReq(&e.x, &r, &h));
    DecBuf d(e.bytes());
    struct _attrInfoReq back = {};
    ASSERT_TRUE(xdr_attrInfoReq(&d.x, &back, &h));
    EXPECT_STREQ(back.attrs[0], "gpu");
    EXPECT_STREQ(back.hosts[0], "h1");
    EXPECT_STREQ(back.user, "alice");
    release(xdr_attrInfoReq, &back);

    // Asking for the size of a null record is allowed and gives 0.
    EXPECT_EQ(xdrsize_attrInfoReq(nullptr), 0);
    EXPECT_EQ(xdrsize_attrInfoReply(nullptr), 0);
    EXPECT_EQ(xdrsize_attrErrReply(nullptr), 0);
    EncBuf e2;
    // Encoding needs both header and record; if either is null the routine returns false instead
    // of reading through it.
    EXPECT_FALSE(xdr_attrInfoReq(&e2.x, &r, nullptr));
    EXPECT_FALSE(xdr_attrErrReply(&e2.x, nullptr, &h));

    // The host list is nested two levels down, below an attribute and one of its users, and each
    // level has its own count.
    struct _attrUserHostInfo uh = {u, desc, 1, hosts};
    struct _attrInfo info = {a1, 3600, 1, &uh};
    struct _attrInfoReply rep = {1, &info};
    EncBuf er(1 << 14);
    ASSERT_TRUE(xdr_attrInfoReply(&er.x, &rep, &h));
    DecBuf dr(er.bytes());
    struct _attrInfoReply rb = {};
    ASSERT_TRUE(xdr_attrInfoReply(&dr.x, &rb, &h));
    ASSERT_EQ(rb.attrNum, 1);
    EXPECT_EQ(rb.attrInfos[0].ttl, 3600);
    EXPECT_STREQ(rb.attrInfos[0].uHostInfos[0].hosts[0], "h1");
    release(xdr_attrInfoReply, &rb);
}

TEST(HostClosureLocks, ReplyListsRoundTrip) {
    char h1[] = "h1", h2[] = "h2";
    char *succ[] = {h1};
    char *fail[] = {h2};
    int reasons[] = {5};
    // The second count covers two arrays at once: failReasons[i] belongs to failHosts[i], so both
    // need that many elements.
    struct hclosureLockIDsReply r = {1, succ, 1, fail, reasons};
    TAVHeader h = hdrV(34);
    EncBuf e(1 << 14);
    ASSERT_TRUE(xdr_hclosureLockIDsReply(&e.x, &r, &h));
    EXPECT_GE(xdrsize_hclosureLockIDsReply(&r), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct hclosureLockIDsReply back = {};
    ASSERT_TRUE(xdr_hclosureLockIDsReply(&d.x, &back, &h));
    EXPECT_STREQ(back.succHosts[0], "h1");
    EXPECT_STREQ(back.failHosts[0], "h2");
    EXPECT_EQ(back.failReasons[0], 5);
    release(xdr_hclosureLockIDsReply, &back);
}

TEST(GlobalLimits, EntriesCarryANameAndAUsageList) {
    char n1[] = "limA", n2[] = "limB";
    char *names[] = {n1, n2};
    struct Limit_RL_RsrcUsage usage[2] = {};
    // Only the second entry carries a nonzero value, so a decoder that filled the first entry
    // twice or shifted the list would fail the check on v3.
    usage[1].v3 = 7;
    struct globalLimitInfoReply r = {};
    r.numEntries = 2;
    r.entryNames = names;
    r.entryUsage = usage;
    TAVHeader h = hdrV(34);
    EncBuf e(1 << 14);
    // The encoder looks at this global in addition to the header it is given, so it must be set
    // before the call. It is cleared right afterwards so that other tests do not inherit the
    // version.
    clientReqHdr = h; /* the encoder answers a request of this version */
    ASSERT_TRUE(xdr_globalLimitInfoReply(&e.x, &r, &h));
    memset(&clientReqHdr, 0, sizeof clientReqHdr);
    EXPECT_GE(xdrsize_globalLimitInfoReply(&r), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct globalLimitInfoReply back = {};
    ASSERT_TRUE(xdr_globalLimitInfoReply(&d.x, &back, &h));
    ASSERT_EQ(back.numEntries, 2);
    EXPECT_STREQ(back.entryNames[1], "limB");
    EXPECT_EQ(back.entryUsage[1].v3, 7);
    release(xdr_globalLimitInfoReply, &back);
    // Releasing must also reset the pointer, so that the record cannot be freed twice through it.
    EXPECT_EQ(back.entryNames, nullptr);

    /* a cut inside the second usage list releases the names and the first */
    std::vector<unsigned char> cut = e.bytes();
    // Removing two bytes splits the last four-byte item, so decoding fails only after nearly
    // everything has been allocated.
    cut.resize(cut.size() - 2);
    DecBuf dc(cut);
    struct globalLimitInfoReply bad = {};
    EXPECT_FALSE(xdr_globalLimitInfoReply(&dc.x, &bad, &h));
    EXPECT_EQ(bad.entryNames, nullptr);
    EXPECT_EQ(bad.entryUsage, nullptr);
    EXPECT_EQ(xdrsize_globalLimitInfoReply(nullptr), 0);
}

} // namespace
