/*
 * Checks the wire codec of the job reply head against stored byte vectors, in both directions and
 * for peer versions 7, 10, 33 and 34. Encoding starts from SampleHead and is compared with golden
 * bytes; decoding starts from such bytes, sometimes cut short, and is checked by field and by
 * stream position. The TAVHeader matters both ways: its version selects what travels, and a bit in
 * reserved0 announces the extension. Later tests cover the query forms that wrap a head, the table
 * elements and the fixed-width strings.
 */
#include "batch/tvq.proto/tvq.jobhead.h"

#include <gtest/gtest.h>
#include <string.h>

#include "base/lib/lib.xdr.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

/* The head of the head_v34 vector, in caller-owned storage. */
struct SampleHead {
    int64_t ids[2];
    char h1[65] = "h1";
    // These arrays and the head point into the object itself, so a SampleHead must stay where it
    // was built: a copy would still point at the original's storage.
    char *hosts[1] = {h1};
    char *cnames[1] = {(char *)"c1"};
    int cnum[1] = {1};
    char *chostsA[1] = {(char *)"hA"};
    char **chosts[1] = {chostsA};
    struct strRefEntry strs[1] = {{2, (char *)"s"}};
    StrRefTable srt[1] = {{7, 1, strs}};
    int codes[3] = {1, 2, 3};
    ReasonMsgConf rmc[1] = {{3, codes, (char *)"x"}};
    // Three entries go in, but the version-34 vector holds two, and its second message is "none":
    // one of the first two entries does not travel.
    ResourceMsgConf rsc[3] = {{(char *)"mem", nullptr, (char *)"low"},
                              {(char *)"cpu", (void *)1, nullptr},
                              {(char *)"gpu", (void *)1, (char *)"none"}};
    struct jobInfoHead head;
    SampleHead() {
        // The index goes into the upper 32 bits: job 5 with index 0 stays 5, and job 6 with index
        // 3 becomes (3 << 32) | 6.
        jobId32To64(&ids[0], 5, 0);
        jobId32To64(&ids[1], 6, 3);
        memset(&head, 0, sizeof head);
        // Each count precedes the array it governs. The single cluster count covers three parallel
        // arrays: names, host counts and host lists. The closing pair is the extension, with no
        // option set.
        head = {2, ids, 1, hosts, 1, cnames, cnum, chosts, 1, srt, 1, rmc, 3, rsc, {0, 0}};
    }
};

TEST(JobInfoHead, GoldenEncodings) {
    SampleHead s;
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_jobInfoHead(&e.x, &s.head, &h));
    EXPECT_EQ(e.bytes(), golden("jobhead.hex", "head_v34"));
    EXPECT_EQ(h.reserved0, 0); /* no extension without its option bit */
    // The computed size is an upper bound for the buffer, so it may exceed the bytes written but
    // must not fall below them.
    EXPECT_GE(xdrsize_jobInfoHead(&s.head), (int)e.bytes().size());

    struct jobInfoHead empty;
    memset(&empty, 0, sizeof empty);
    // With the option set, the encoder appends the extension and marks it in h. The bit appears
    // only during this call, so a header built from h has to be taken after the body is encoded.
    empty.ext = {100, JOBINFOHEAD_EXT_SEND};
    EncBuf e2;
    ASSERT_TRUE(xdr_jobInfoHead(&e2.x, &empty, &h));
    EXPECT_EQ(e2.bytes(), golden("jobhead.hex", "head_v34_ext"));
    EXPECT_EQ(h.reserved0 & JOBINFOHEAD_HDR_EXT, JOBINFOHEAD_HDR_EXT);
    EXPECT_EQ(xdrsize_jobInfoHead(nullptr), -1);
}

TEST(JobInfoHead, DecodesEveryPeerVersion) {
    struct Case {
        int version;
        const char *vec;
        int64_t secondId; /* job 6 and its array index as the peer can send it */
        int clusters;
        int rsrc;
    } cases[] = {{7, "head_v7", 6, 0, 0},
                 {10, "head_v10", (3LL << 32) | 6, 0, 0},
                 {33, "head_v33", (3LL << 32) | 6, 1, 0},
                 {34, "head_v34", (3LL << 32) | 6, 1, 2}};
    struct jobInfoHead r;
    // Zeroed once and then reused for all four versions without a free in between, so the decoder
    // has to cope with what the previous round left in r.
    memset(&r, 0, sizeof r);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vec);
        TAVHeader h = hdrV(c.version);
        auto bytes = golden("jobhead.hex", c.vec);
        DecBuf d(bytes);
        ASSERT_TRUE(xdr_jobInfoHead(&d.x, &r, &h));
        // Stopping exactly at the end shows that no field of this version was skipped or left
        // unread.
        EXPECT_EQ(d.pos(), bytes.size());
        ASSERT_EQ(r.numJobs, 2);
        EXPECT_EQ(r.jobIds[0], 5);
        EXPECT_EQ(r.jobIds[1], c.secondId);
        ASSERT_EQ(r.numHosts, 1);
        EXPECT_STREQ(r.hostNames[0], "h1");
        ASSERT_EQ(r.numClusters, c.clusters);
        // Peers below version 33 send no clusters, so remoteHosts has no entry to index for them.
        if (c.clusters) {
            EXPECT_STREQ(r.remoteHosts[0][0], "hA");
        }
        EXPECT_EQ(r.numResourceMsgs, c.rsrc);
        if (c.version >= 34) {
            EXPECT_STREQ(r.strTabs[0].strings[0].refString, "s");
            ASSERT_EQ(r.reasonMsgs[0].reasonIdCnt, 3);
            EXPECT_EQ(r.reasonMsgs[0].reasonIds[2], 3);
            EXPECT_STREQ(r.resourceMsgs[1].msg, "none");
        } else {
            EXPECT_EQ(r.strTabs, nullptr);
            EXPECT_EQ(r.numReasonMsgs, 0);
        }
    }
    TAVHeader h = hdrV(34);
    // One release at the end covers all the decodes above. It also clears counts and pointers,
    // which leaves r fit for another decode.
    xdr_tavfree((xdrFunc_t)xdr_jobInfoHead, &r, &h);
    EXPECT_EQ(r.numJobs, 0);
    EXPECT_EQ(r.jobIds, nullptr);
    EXPECT_EQ(r.clusterNames, nullptr);
    EXPECT_EQ(r.numResourceMsgs, 0);
}

/* A caller that drops the ID list still gets the count and everything
 * that follows the IDs on the wire, for every form of the list; a head cut
 * inside the IDs still fails. */
TEST(JobInfoHead, DroppedIdListKeepsTheRestInStep) {
    struct jobInfoHead r;
    memset(&r, 0, sizeof r);
    // This switch is global and affects each later head decode, so it is set back to 0 before the
    // part that expects the list again.
    jobHeadDropIds_ = 1;
    for (int version : {7, 10, 33, 34}) {
        std::string vec = "head_v" + std::to_string(version);
        SCOPED_TRACE(vec);
        TAVHeader h = hdrV(version);
        auto bytes = golden("jobhead.hex", vec.c_str());
        DecBuf d(bytes);
        ASSERT_TRUE(xdr_jobInfoHead(&d.x, &r, &h));
        EXPECT_EQ(d.pos(), bytes.size());
        EXPECT_EQ(r.numJobs, 2);
        // The count stays at 2 while the pointer is null, so a caller that drops the list must not
        // index jobIds by numJobs.
        EXPECT_EQ(r.jobIds, nullptr);
        ASSERT_EQ(r.numHosts, 1);
        EXPECT_STREQ(r.hostNames[0], "h1");
        if (version >= 34) {
            ASSERT_EQ(r.numReasonMsgs, 1);
            EXPECT_EQ(r.reasonMsgs[0].reasonIds[2], 3);
        }
        /* Cut after the first job number: the second is missing. */
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + 12);
        DecBuf dc(cut);
        EXPECT_FALSE(xdr_jobInfoHead(&dc.x, &r, &h));
        // The count itself was within the 12 bytes and r held 2 from the decode before; failure
        // still has to reset it to 0.
        EXPECT_EQ(r.numJobs, 0);
    }
    jobHeadDropIds_ = 0;
    /* The next caller that keeps the list gets it again. */
    TAVHeader h = hdrV(34);
    DecBuf d(golden("jobhead.hex", "head_v34"));
    ASSERT_TRUE(xdr_jobInfoHead(&d.x, &r, &h));
    ASSERT_NE(r.jobIds, nullptr);
    EXPECT_EQ(r.jobIds[1], (3LL << 32) | 6);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoHead, &r, &h);
}

TEST(JobInfoHead, SharedJobIdsGrowAndAreReused) {
    SampleHead s;
    TAVHeader h = hdrV(34);
    struct jobInfoHead r;
    memset(&r, 0, sizeof r);
    DecBuf d(golden("jobhead.hex", "head_v34"));
    ASSERT_TRUE(xdr_jobInfoHead(&d.x, &r, &h));
    // Remembered to show below that a shorter list is stored in the same array instead of a new
    // one.
    int64_t *first = r.jobIds;
    /* One job: the larger array is kept. */
    s.head.numJobs = 1;
    EncBuf e;
    ASSERT_TRUE(xdr_jobInfoHead(&e.x, &s.head, &h));
    DecBuf d1(e.bytes());
    ASSERT_TRUE(xdr_jobInfoHead(&d1.x, &r, &h));
    EXPECT_EQ(r.jobIds, first);
    EXPECT_EQ(r.numJobs, 1);
    /* Many jobs: the array grows. */
    std::vector<int64_t> many(100);
    for (int i = 0; i < 100; i++)
        many[(size_t)i] = i + 1;
    // The head only borrows the vector's storage, which must outlive the encoding. With 100 IDs
    // the list no longer fits the array made for two, so jobIds has to be read afresh from r
    // afterwards.
    s.head.numJobs = 100;
    s.head.jobIds = many.data();
    EncBuf e2(8192);
    ASSERT_TRUE(xdr_jobInfoHead(&e2.x, &s.head, &h));
    DecBuf d2(e2.bytes());
    ASSERT_TRUE(xdr_jobInfoHead(&d2.x, &r, &h));
    EXPECT_EQ(r.numJobs, 100);
    EXPECT_EQ(r.jobIds[99], 100);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoHead, &r, &h);
}

TEST(JobInfoHead, TablesAndExtensionFollowTheVersion) {
    SampleHead s;
    /* No table wanted: a version-34 encoder still writes three zero counts,
     * an older one writes none. */
    s.head.numReasonMsgs = -1;
    s.head.numClusters = 0;
    TAVHeader h34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_jobInfoHead(&e.x, &s.head, &h34));
    auto b = e.bytes();
    // Sixteen bytes are four 4-byte counts: the clusters, then the string, reason and resource
    // tables.
    std::vector<unsigned char> tail(b.end() - 16, b.end());
    EXPECT_EQ(tail, std::vector<unsigned char>(16, 0)); /* clusters 0, three counts 0 */
    TAVHeader h33 = hdrV(33);
    EncBuf e33;
    ASSERT_TRUE(xdr_jobInfoHead(&e33.x, &s.head, &h33));
    // Version 33 has the cluster count but not the three table counts, hence 3 * 4 = 12 bytes
    // fewer.
    EXPECT_EQ(e33.bytes().size(), b.size() - 12);

    /* The extension is read only with the header bit at version 34. */
    auto ext = golden("jobhead.hex", "head_v34_ext");
    struct jobInfoHead r;
    memset(&r, 0, sizeof r);
    TAVHeader bit = hdrV(34, JOBINFOHEAD_HDR_EXT);
    DecBuf d(ext);
    ASSERT_TRUE(xdr_jobInfoHead(&d.x, &r, &bit));
    EXPECT_EQ(r.ext.planTime, 100);
    EXPECT_EQ(r.ext.options, 1);
    EXPECT_EQ(d.pos(), ext.size());
    DecBuf d2(ext);
    // h34 went through an encode without the option, so its extension bit is clear. The decoder
    // stops after the six counts of an empty head, 6 * 4 = 24 bytes, and leaves the extension
    // unread.
    ASSERT_TRUE(xdr_jobInfoHead(&d2.x, &r, &h34));
    EXPECT_EQ(d2.pos(), 24u);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoHead, &r, &h34);
}

TEST(JobInfoHead, HostileCountsAndCutsFailCleanly) {
    TAVHeader h = hdrV(34);
    // A big-endian job count of 2147483647 in a stream of eight bytes; it must be refused and not
    // taken as a size to fill.
    std::vector<unsigned char> huge = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    DecBuf dh(huge);
    struct jobInfoHead r;
    memset(&r, 0, sizeof r);
    EXPECT_FALSE(xdr_jobInfoHead(&dh.x, &r, &h));
    auto good = golden("jobhead.hex", "head_v34");
    // XDR data comes in 4-byte units, so this tries each shorter prefix on a unit boundary, from
    // the empty stream up to one missing its last word.
    for (size_t n = 0; n < good.size(); n += 4) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + (long)n);
        DecBuf d(cut);
        EXPECT_FALSE(xdr_jobInfoHead(&d.x, &r, &h)) << n;
        // A failed decode must not leave half-built tables behind, because r goes straight into
        // the next round.
        EXPECT_EQ(r.clusterNames, nullptr);
        EXPECT_EQ(r.strTabs, nullptr);
        EXPECT_EQ(r.reasonMsgs, nullptr);
    }
    xdr_tavfree((xdrFunc_t)xdr_jobInfoHead, &r, &h);
}

TEST(JobInfoHead, ColumnQueryHeadToleratesAMissingFieldCount) {
    TAVHeader h = hdrV(34);
    auto bytes = golden("jobhead.hex", "head4query_v34");
    DecBuf d(bytes);
    // The null head is supplied by the decoder. Starting the count at -1 shows that the decoder
    // really writes it.
    struct jobInfoHead4Query q = {nullptr, -1};
    ASSERT_TRUE(xdr_jobInfoHead4Query(&d.x, &q, &h));
    EXPECT_EQ(q.numSupportedFields, 108);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoHead4Query, &q, &h);
    EXPECT_EQ(q.head, nullptr);

    // The field count is the last word. Without it the decode still succeeds and gives 0, not the
    // 108 of the previous round.
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 4);
    DecBuf d2(cut);
    ASSERT_TRUE(xdr_jobInfoHead4Query(&d2.x, &q, &h));
    EXPECT_EQ(q.numSupportedFields, 0);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoHead4Query, &q, &h);

    /* With an old peer the group reply carries nothing. */
    TAVHeader h10 = hdrV(10);
    // Two zero words form a complete empty head at version 10, which has no cluster or table
    // counts; the third word is the column count, 5.
    std::vector<unsigned char> old = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    DecBuf d3(old);
    struct jobInfoHeadExt he = {nullptr, nullptr, -1};
    ASSERT_TRUE(xdr_jobInfoHeadExt(&d3.x, &he, &h10));
    EXPECT_EQ(he.numSupportedColumns, 5);
    xdr_tavfree((xdrFunc_t)xdr_jobInfoHeadExt, &he, &h10);
    EXPECT_EQ(he.head, nullptr);
}

TEST(JobInfoHead, FailedHeadsOfBothQueryFormsLeaveNothing) {
    TAVHeader h = hdrV(34);
    auto bytes = golden("jobhead.hex", "head4query_v34");
    int refused = 0;
    // The bound leaves out the cut that lacks only the final count, since that one is accepted.
    // Adding 4 to n, not subtracting it from size(), avoids unsigned wrap-around.
    for (size_t n = 0; n + 4 < bytes.size(); n += 4) {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + (long)n);
        DecBuf d(cut);
        struct jobInfoHead4Query q = {nullptr, -1};
        if (xdr_jobInfoHead4Query(&d.x, &q, &h)) {
            xdr_tavfree((xdrFunc_t)xdr_jobInfoHead4Query, &q, &h);
            continue;
        }
        refused++;
        EXPECT_EQ(q.head, nullptr) << n;
    }
    // Guards against a loop in which every cut was accepted and the null check never ran.
    EXPECT_GT(refused, 0);

    /* The extended head of an old peer cut inside its head. */
    TAVHeader h10 = hdrV(10);
    std::vector<unsigned char> old = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    // The head takes 8 bytes here, so 0 and 4 both fall inside it.
    for (size_t n : {0, 4}) {
        std::vector<unsigned char> cut(old.begin(), old.begin() + (long)n);
        DecBuf d(cut);
        struct jobInfoHeadExt he = {nullptr, nullptr, -1};
        EXPECT_FALSE(xdr_jobInfoHeadExt(&d.x, &he, &h10)) << n;
        EXPECT_EQ(he.head, nullptr) << n;
        EXPECT_EQ(he.groups, nullptr) << n;
    }
}

TEST(ReasonTables, ElementSizesAndWire) {
    int codes[3] = {1, 2, 3};
    ReasonMsgConf rm = {3, codes, (char *)"x"};
    EncBuf e;
    ASSERT_TRUE(xdr_ReasonMsgConf(&e.x, &rm, nullptr));
    EXPECT_EQ(e.bytes().size(), 36u);
    EXPECT_EQ(xdrsize_ReasonMsgConf(&rm), 36);
    StrRefTable t = {4, 0, nullptr};
    EncBuf e2;
    ASSERT_TRUE(xdr_StrRefTable(&e2.x, &t));
    EXPECT_EQ(e2.bytes(), (std::vector<unsigned char>{0, 0, 0, 4, 0, 0, 0, 0}));
    DecBuf d(e2.bytes());
    // The pointer starts non-null on purpose: a decoded count of 0 has to overwrite it with null.
    StrRefTable rt = {0, 0, (struct strRefEntry *)&t};
    ASSERT_TRUE(xdr_StrRefTable(&d.x, &rt));
    EXPECT_EQ(rt.strings, nullptr);
    EXPECT_EQ(xdrsize_StrRefTable(&t), 8);
    ResourceMsgConf rc = {(char *)"a", nullptr, (char *)"bcd"};
    EXPECT_EQ(xdrsize_ResourceMsgConf(&rc), 16 + 0 + 4);
    // A null element counts as 0 bytes, whereas a null head gives -1.
    EXPECT_EQ(xdrsize_ResourceMsgConf(nullptr), 0);
    EXPECT_FALSE(xdr_ResourceMsgConf(nullptr, &rc));
}

TEST(FixedChars, TruncateToTheFieldWidth) {
    char buf[26] = "abcdefghijklmnopqrstuvwxy";
    EncBuf e;
    ASSERT_TRUE(xdr_20char(&e.x, buf));
    std::vector<unsigned char> want = {0, 0, 0, 20};
    for (char c = 'a'; c <= 't'; c++)
        want.push_back((unsigned char)c);
    EXPECT_EQ(e.bytes(), want);
    // The size is again an upper bound: 28 against the 4 + 20 = 24 bytes written.
    EXPECT_EQ(xdrsize_20char(buf), 28u);
    // Twenty characters plus the terminator, which the decoder adds because the wire form has
    // none.
    char out[21] = "zzz";
    DecBuf d(want);
    ASSERT_TRUE(xdr_20char(&d.x, out));
    EXPECT_STREQ(out, "abcdefghijklmnopqrst");
    // A length word of all ones stands for an absent string, which decodes to an empty one and
    // replaces the old text.
    std::vector<unsigned char> absent = {0xFF, 0xFF, 0xFF, 0xFF};
    DecBuf d2(absent);
    ASSERT_TRUE(xdr_20char(&d2.x, out));
    EXPECT_STREQ(out, "");
}

} // namespace
