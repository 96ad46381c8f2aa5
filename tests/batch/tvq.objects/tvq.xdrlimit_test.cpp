/*
 * Tests the XDR codecs for limits and their usage, global policies, job cleaning and tags against
 * the vectors of limits.hex. Good records are decoded, checked, encoded again and measured against
 * their size estimate, then released with the codec and header that decoded them. Bad input comes
 * as cut streams, counts larger than the bytes behind them and null headers; the checks are that
 * no count outlives its array and that the right error or log line appears. Some results depend on
 * process-wide state, namely clientReqHdr, tqerrno and tvqerrno, which the tests set just before
 * the call that reads them.
 */
#include "batch/tvq.objects/tvq.xdrlimit.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <syslog.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.svcrec.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdrshared.h"
#include "tests/base/lib/golden.h"
#include "tests/base/lib/golden_codec.h"
#include "tests/standins/testutil.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

// The caller gets its own copy, which the cases below shorten or overwrite freely.
std::vector<unsigned char> vec(const char *name) {
    return golden("limits.hex", name);
}

/* Decodes bytes with codec, encodes the record again and frees it. */
template <typename T>
std::vector<unsigned char> roundTrip(bool_t (*codec)(XDR *, T *, TAVHeader *),
                                     const std::vector<unsigned char> &in, TAVHeader h, T *out) {
    // The header parameter is a copy, so a codec that changes it does not affect the caller. The
    // decoded record stays filled in out, and the caller releases it after looking at its fields.
    DecBuf d(in);
    // Callers pass uninitialised records, and the decoder must not find stray pointers in them.
    memset(out, 0, sizeof *out);
    EXPECT_TRUE(codec(&d.x, out, &h));
    // Both directions are needed: this line catches bytes the decoder skipped at the end, and the
    // returned encoding shows whether the fields went back in the same order.
    EXPECT_EQ(d.pos(), in.size());
    EncBuf e(1 << 16);
    EXPECT_TRUE(codec(&e.x, out, &h));
    return e.bytes();
}

TEST(LimitReference, GoldenTableAndCellOrder) {
    struct Limit_RL_Reference r;
    TAVHeader h = hdrV(34);
    // The vector has two rows, one consumer column and one resource, so cells and limits are
    // indexed by row first and then by column.
    EXPECT_EQ(roundTrip(xdr_Limit_RL_Reference, vec("limit_ref_2x1x1"), h, &r), vec("limit_ref_2x1x1"));
    EXPECT_STREQ(r.consumerNames[0], "USERS");
    EXPECT_STREQ(r.cells[0][0].names[0], "u1");
    EXPECT_STREQ(r.cells[1][0].v3, "x");
    EXPECT_FLOAT_EQ(r.limits[1][0], 20.0f);
    EXPECT_STREQ(r.rowStr1[1], "b");
    EXPECT_GE(xdrsize_Limit_RL_Reference(&r), (int)vec("limit_ref_2x1x1").size());
    xdr_tavfree((xdrFunc_t)xdr_Limit_RL_Reference, &r, &h);

    /* 2 rows of 3 consumer cells travel row by row; with bit 0x02 each row
     * has its extra information */
    char c0[] = "USERS", c1[] = "QUEUES", c2[] = "HOSTS", res[] = "SLOTS", s[] = "s";
    char *cons[] = {c0, c1, c2}, *rsrc[] = {res};
    struct Limit_RL_ConsRef cells0[3] = {}, cells1[3] = {};
    char names[6][4];
    char *np[6];
    for (int i = 0; i < 6; i++) {
        // The names n0 to n5 number the cells in travelling order, so a decoder that went column
        // by column would put n1 in the wrong place.
        snprintf(names[i], sizeof names[i], "n%d", i);
        np[i] = names[i];
    }
    for (int c = 0; c < 3; c++) {
        cells0[c] = {1, &np[c], s};
        // The second row takes names 3 to 5. A cell is a list of one name, so it points straight
        // at a single element of np.
        cells1[c] = {1, &np[3 + c], s};
    }
    // Cells and limits are arrays of row pointers and not one flat block, which is why two
    // separate row arrays are joined here.
    struct Limit_RL_ConsRef *cells[] = {cells0, cells1};
    float l0[] = {1}, l1[] = {2};
    float *limits[] = {l0, l1};
    char *strs[] = {s, s};
    char k[] = "k", v[] = "v";
    struct keyVal kv = {k, v};
    // One row has a key-value pair and the other none, so the empty list is exercised next to a
    // filled one.
    struct Limit_ExtraInfo extra[2] = {{1, &kv}, {0, nullptr}};
    struct Limit_RL_Reference big = {2, 3, 1, cons, rsrc, cells, limits, strs, strs, extra};
    TAVHeader hx = hdrV(34);
    // The bit tells the decoder whether extra information is in the stream. Encode and decode
    // therefore share this header; a mismatch would shift the fields that follow or run past the
    // end.
    hx.reserved0 = TVQ_HDRBIT_LIMITEXTRA;
    EncBuf e(1 << 16);
    ASSERT_TRUE(xdr_Limit_RL_Reference(&e.x, &big, &hx));
    EXPECT_GE(xdrsize_Limit_RL_Reference(&big), (int)e.bytes().size());
    DecBuf d(e.bytes());
    struct Limit_RL_Reference back = {};
    ASSERT_TRUE(xdr_Limit_RL_Reference(&d.x, &back, &hx));
    for (int row = 0; row < 2; row++)
        for (int c = 0; c < 3; c++)
            EXPECT_STREQ(back.cells[row][c].names[0], names[row * 3 + c]);
    ASSERT_EQ(back.extra[0].numkvs, 1);
    EXPECT_STREQ(back.extra[0].kvs[0].val, "v");
    xdr_tavfree((xdrFunc_t)xdr_Limit_RL_Reference, &back, &hx);

    /* without the bit the extra information is neither sent nor read */
    EncBuf e2(1 << 16);
    ASSERT_TRUE(xdr_Limit_RL_Reference(&e2.x, &big, &h));
    EXPECT_LT(e2.bytes().size(), e.bytes().size());

    /* a table with no rows ends after the column names */
    struct Limit_RL_Reference empty = {0, 3, 1, cons, rsrc, nullptr, nullptr, nullptr, nullptr, nullptr};
    EncBuf e3;
    ASSERT_TRUE(xdr_Limit_RL_Reference(&e3.x, &empty, &hx));
    // The sum is 60: three counts of 4 bytes, then USERS, QUEUES, HOSTS and SLOTS, which take a
    // length word and 8 padded characters apiece.
    EXPECT_EQ(e3.bytes().size(), 12u + 12 + 12 + 12 + 12);

    /* a million rows announced by a short table are refused before anything
     * is allocated for them */
    std::vector<unsigned char> many = {0x00, 0x0F, 0x42, 0x40, 0, 0, 0,   1, 0, 0,
                                       0,    0,    0,    0,    0, 1, 'c', 0, 0, 0};
    // The header words say 1000000 rows, 1 consumer and 0 resources, and the consumer name "c" is
    // complete. Nothing follows it, so the refusal can only be about the rows.
    DecBuf dm(many);
    struct Limit_RL_Reference huge = {};
    EXPECT_FALSE(xdr_Limit_RL_Reference(&dm.x, &huge, &h));
    EXPECT_EQ(huge.cells, nullptr);
    EXPECT_EQ(huge.rowStr1, nullptr);

    /* a table cut anywhere fails and leaves nothing behind */
    std::vector<unsigned char> cut = e.bytes();
    // A step of 7 shares no factor with the 4-byte unit of XDR, so the cuts fall at offsets 0, 3,
    // 2 and 1 within a word in turn. The full length is never reached, so a failure is expected
    // throughout.
    for (size_t n = 0; n < cut.size(); n += 7) {
        DecBuf dc(std::vector<unsigned char>(cut.begin(), cut.begin() + n));
        struct Limit_RL_Reference part = {};
        EXPECT_FALSE(xdr_Limit_RL_Reference(&dc.x, &part, &hx)) << n;
        // No release follows, because the codec has to give back by itself whatever it had decoded
        // before the cut.
        EXPECT_EQ(part.cells, nullptr) << n;
    }
}

/* Counts a peer announced for rows, limits or entries that never came:
 * the decode fails, and what it leaves claims nothing it does not hold, so
 * that no release walks a count of up to 2^31 over arrays that were never
 * made. */
TEST(LimitReference, AFailedDecodeLeavesNoCountWithoutItsArrays) {
    TAVHeader h = hdrV(34);
    for (const char *name : {"ref_rows_then_end", "ref_rows_unbacked", "ref_max_rows_empty"}) {
        SCOPED_TRACE(name);
        DecBuf d(vec(name));
        struct Limit_RL_Reference r;
        // With this pattern a count or pointer that the decoder forgot to set would show as
        // garbage, where a zeroed record would hide it.
        memset(&r, 0xa5, sizeof r);
        EXPECT_FALSE(xdr_Limit_RL_Reference(&d.x, &r, &h));
        EXPECT_EQ(r.numRows, 0);
        EXPECT_EQ(r.numConsumers, 0);
        EXPECT_EQ(r.numResources, 0);
        // The arrays have different element types, so they are compared through const void
        // pointers.
        for (const void *p : {(const void *)r.consumerNames, (const void *)r.resourceNames,
                              (const void *)r.cells, (const void *)r.limits, (const void *)r.rowStr1,
                              (const void *)r.rowStr2, (const void *)r.extra})
            EXPECT_EQ(p, nullptr);
        /* the caller's own free pass after the failure finds nothing */
        EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_Limit_RL_Reference, &r, &h));
        EXPECT_EQ(r.numRows, 0);
    }

    // The list keeps one count for two parallel arrays, so the count and both pointers have to be
    // cleared together.
    DecBuf dl(vec("list_count_unbacked"));
    struct Limit_RL_Info_List list = {};
    TAVHeader v1 = hdrV(1, 0x2e);
    EXPECT_FALSE(xdr_Limit_RL_Info_List(&dl.x, &list, &v1));
    EXPECT_EQ(list.num, 0);
    EXPECT_EQ(list.names, nullptr);
    EXPECT_EQ(list.infos, nullptr);

    /* the reply of the global limits opens with such a table */
    DecBuf dg(vec("global_rows_then_end"));
    // The table is embedded in this reply and decoded first. When it fails, the entry count behind
    // it must also be 0, or the free pass would walk entries that were never read.
    struct globalLimitInfoReply g = {};
    TAVHeader v14 = hdrV(14, 0x16);
    EXPECT_FALSE(xdr_globalLimitInfoReply(&dg.x, &g, &v14));
    EXPECT_EQ(g.reference.numRows, 0);
    EXPECT_EQ(g.numEntries, 0);
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_globalLimitInfoReply, &g, &v14));
}

/* A decode with a NULL header is refused before the record is touched:
 * clearing it first would drop what the caller's record still holds. */
template <typename T> void refusedUntouched(bool_t (*codec)(XDR *, T *, TAVHeader *), const char *name) {
    SCOPED_TRACE(name);
    // Zero bytes would decode as zero counts and empty strings, so with 64 of them available a
    // refusal cannot be blamed on a short stream.
    std::vector<char> zeros(64, 0);
    XDR x;
    tq_xdrMemCreate(&x, zeros.data(), (u_int)zeros.size(), XDR_DECODE);
    T rec, before;
    memset(&rec, 0xa5, sizeof rec);
    // memcpy also copies the padding between fields, which makes the later memcmp over the whole
    // object meaningful.
    memcpy(&before, &rec, sizeof rec);
    EXPECT_FALSE(codec(&x, &rec, nullptr));
    EXPECT_EQ(memcmp(&rec, &before, sizeof rec), 0);
    // A position of 0 shows that the header is checked before the stream is read, as well as
    // before the record is written. The record is not freed, since its pointers are only the fill
    // pattern.
    EXPECT_EQ(xdr_getpos(&x), 0u);
    xdr_destroy(&x);
}

TEST(LimitCodecs, AMissingHeaderIsRefusedBeforeTheRecordIsTouched) {
    refusedUntouched(xdr_limitConsumer, "limitConsumer");
    refusedUntouched(xdr_limitInfoReq, "limitInfoReq");
    refusedUntouched(xdr_Limit_RL_ConsRef, "Limit_RL_ConsRef");
    refusedUntouched(xdr_Limit_RL_Reference, "Limit_RL_Reference");
    refusedUntouched(xdr_Limit_RL_RsrcUsageItem, "Limit_RL_RsrcUsageItem");
    refusedUntouched(xdr_Limit_RL_RsrcUsage, "Limit_RL_RsrcUsage");
    refusedUntouched(xdr_Limit_RL_RsrcUsage_GB, "Limit_RL_RsrcUsage_GB");
}

// The integer v3 follows the items from version 24 on. The decoder goes by the header it is
// passed, while the encoder goes by clientReqHdr, so a round trip has to set both.
TEST(LimitUsage, TrailingIntegerByVersionAndForm) {
    struct Limit_RL_RsrcUsage u;
    TAVHeader v24 = hdrV(24), v23 = hdrV(23);
    /* an encoder answers a request: the version of that request (the
     * process-wide client request header) gates the trailing integer */
    clientReqHdr = v24;
    EXPECT_EQ(roundTrip(xdr_Limit_RL_RsrcUsage, vec("usage_v24"), v24, &u), vec("usage_v24"));
    ASSERT_EQ(u.num, 1);
    EXPECT_FLOAT_EQ(u.items[0].set->values[0].value.f, 2.5f);
    EXPECT_EQ(u.v3, 7);
    EncBuf e34;
    TAVHeader v34 = hdrV(34);
    clientReqHdr = v34;
    ASSERT_TRUE(xdr_Limit_RL_RsrcUsage(&e34.x, &u, &v34));
    // The bytes and the decode both belong to version 34, so v3 arrives and the stream is used up.
    // A decoder that ignored the integer would stop 4 bytes early.
    DecBuf d34(e34.bytes());
    struct Limit_RL_RsrcUsage again = {};
    ASSERT_TRUE(xdr_Limit_RL_RsrcUsage(&d34.x, &again, &v34));
    EXPECT_EQ(again.v3, 7);
    EXPECT_EQ(d34.pos(), e34.bytes().size());
    xdr_tavfree((xdrFunc_t)xdr_Limit_RL_RsrcUsage, &again, &v34);
    std::vector<unsigned char> noTrail = vec("usage_v24");
    // The trailing integer is the last word of the vector, so removing 4 bytes gives the form
    // without it.
    noTrail.resize(noTrail.size() - 4);
    /* with no request served (the header still zero) none is written,
     * whatever version the message itself carries */
    memset(&clientReqHdr, 0, sizeof clientReqHdr);
    EncBuf e0;
    // The record still holds 7 in v3 and the message header says 34, so only the zeroed request
    // header can be the reason that the integer is left out. It stays zero for the tests that run
    // later in the process.
    ASSERT_TRUE(xdr_Limit_RL_RsrcUsage(&e0.x, &u, &v34));
    EXPECT_EQ(e0.bytes(), noTrail);
    /* version 23 and the _GB form carry none */
    using UsageCodec = bool_t (*)(XDR *, struct Limit_RL_RsrcUsage *, TAVHeader *);
    // The _GB codec is tried at version 34 to show that its form has no trailing integer even
    // where the plain one would read it.
    struct {
        UsageCodec codec;
        TAVHeader h;
    } forms[] = {{xdr_Limit_RL_RsrcUsage, v23}, {xdr_Limit_RL_RsrcUsage_GB, v34}};
    for (auto &f : forms) {
        struct Limit_RL_RsrcUsage x = {};
        EXPECT_EQ(roundTrip(f.codec, noTrail, f.h, &x), noTrail);
        // The record is freed through the codec that decoded it, since the two forms need not be
        // walked alike.
        xdr_tavfree((xdrFunc_t)f.codec, &x, &f.h);
    }
    EXPECT_GE(xdrsize_Limit_RL_RsrcUsage(&u), (int)vec("usage_v24").size());
    xdr_tavfree((xdrFunc_t)xdr_Limit_RL_RsrcUsage, &u, &v24);
}

TEST(LimitValues, TypesAndRefusals) {
    TAVHeader h = hdrV(34);
    char n[] = "r", str[] = "text";
    struct Limit_RsrcInfo vals[3] = {};
    // The type field says which member of value travels: b, f or s. Encoding reads that member
    // alone, so type and member have to be set together.
    vals[0] = {n, 1, LIMIT_VALUE_BOOL, {}};
    vals[0].value.b = 1;
    vals[1] = {n, 2, LIMIT_VALUE_FLOAT, {}};
    vals[1].value.f = 0.5f;
    vals[2] = {n, 3, LIMIT_VALUE_STRING, {}};
    vals[2].value.s = str;
    struct Limit_RL_ResourceSet set = {3, vals};
    EncBuf e;
    ASSERT_TRUE(xdr_Limit_RL_ResourceSet(&e.x, &set, &h));
    EXPECT_GE(xdrsize_Limit_RL_ResourceSet(&set), (int)e.bytes().size());
    DecBuf d(e.bytes());
    // The three types sit in one set, so a value read with the wrong width would spoil the entries
    // after it.
    struct Limit_RL_ResourceSet back = {};
    ASSERT_TRUE(xdr_Limit_RL_ResourceSet(&d.x, &back, &h));
    EXPECT_EQ(back.values[0].value.b, 1);
    EXPECT_STREQ(back.values[2].value.s, "text");
    xdr_tavfree((xdrFunc_t)xdr_Limit_RL_ResourceSet, &back, &h);

    /* type 3 fails the decode; a NULL string of type 2 fails the encode */
    std::vector<unsigned char> t3 = {0, 0, 0, 1, 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0};
    // The bytes are the name "r", the integer 0, type 3 and one more word. A value word is
    // present, so the failure is due to the unknown type and not to missing data.
    DecBuf d3(t3);
    struct Limit_RsrcInfo bad = {};
    EXPECT_FALSE(xdr_Limit_RsrcInfo(&d3.x, &bad, &h));
    // The name had already been decoded when the type was refused, so the codec has to release and
    // clear it on the way out.
    EXPECT_EQ(bad.name, nullptr);
    struct Limit_RsrcInfo nullString = {n, 0, LIMIT_VALUE_STRING, {}};
    EncBuf e2;
    EXPECT_FALSE(xdr_Limit_RsrcInfo(&e2.x, &nullString, &h));
    EXPECT_EQ(xdrsize_Limit_RL_ResourceSet(nullptr), 0);
    // Freeing a null record counts as success, so a caller need not test the pointer first.
    EXPECT_TRUE(xdr_tavfree((xdrFunc_t)xdr_Limit_RL_ResourceSet, nullptr, &h));
}

/* A size asked of a missing value or set is 0 and says so at the debug
 * level, whatever the log class. */
TEST(LimitValues, SizeOfAMissingEntryIsLogged) {
    // The capture has to exist before the size calls, or their lines would be gone before anything
    // could look for them.
    tqtest::LogCapture cap;
    EXPECT_EQ(xdrsize_Limit_RsrcInfo(nullptr), 0);
    EXPECT_EQ(xdrsize_Limit_RL_ResourceSet(nullptr), 0);
    // Both functions return 0, which could also pass for a real size; the log line is what tells a
    // missing record apart. The text is matched as logged, with the prefix xdrsize_Core_RsrcInfo
    // for the single value.
    for (const char *line : {"xdrsize_Core_RsrcInfo: Input entry is NULL.",
                             "xdrsize_Limit_RL_ResourceSet: Input entry is NULL."}) {
        EXPECT_TRUE(cap.has(line)) << cap.text();
        EXPECT_EQ(cap.level(line), LOG_DEBUG);
    }
}

TEST(LimitReply, ClusterInformationFromVersion15AndTheList) {
    /* a reply of a version-14 peer leaves the cluster information alone */
    struct Limit_RL_Info in = {};
    in.v1 = 3;
    TAVHeader v14 = hdrV(14), v34 = hdrV(34);
    EncBuf e(1 << 16);
    ASSERT_TRUE(xdr_Limit_RL_Info(&e.x, &in, &v14));
    std::vector<unsigned char> b = e.bytes();
    // The encoder writes the cluster table at version 14 too. Empty, it is four words, so cutting
    // 16 bytes leaves what a version-14 peer would send.
    b.resize(b.size() - 4 * 4); /* the encoder sent an empty cluster table */
    DecBuf d(b);
    struct Limit_RL_Info back = {};
    // The mark 77 must survive the decode, which shows that the decoder neither reads nor clears
    // the table below version 15.
    back.clusterInfo.nTypes = 77;
    ASSERT_TRUE(xdr_Limit_RL_Info(&d.x, &back, &v14));
    EXPECT_EQ(back.v1, 3);
    EXPECT_EQ(back.clusterInfo.nTypes, 77);
    // The version-14 header matters here as well: nTypes still says 77 with no arrays behind it,
    // so the free pass must not walk that table.
    xdr_tavfree((xdrFunc_t)xdr_Limit_RL_Info, &back, &v14);

    char name[] = "lim1";
    char *names[] = {name};
    struct Limit_RL_Info *infos[] = {&in};
    // Names and infos are parallel arrays under one count, and infos holds pointers, so a decoded
    // list owns two arrays and the records behind the second.
    struct Limit_RL_Info_List list = {1, names, infos};
    EncBuf el(1 << 16);
    ASSERT_TRUE(xdr_Limit_RL_Info_List(&el.x, &list, &v34));
    EXPECT_GE(xdrsize_Limit_RL_info_List(&list), (int)el.bytes().size());
    DecBuf dl(el.bytes());
    struct Limit_RL_Info_List lb = {};
    ASSERT_TRUE(xdr_Limit_RL_Info_List(&dl.x, &lb, &v34));
    ASSERT_EQ(lb.num, 1);
    EXPECT_STREQ(lb.names[0], "lim1");
    EXPECT_EQ(lb.infos[0]->v1, 3);
    xdr_tavfree((xdrFunc_t)xdr_Limit_RL_Info_List, &lb, &v34);
    EXPECT_EQ(lb.names, nullptr);

    /* a list announcing more limits than its bytes can hold is refused
     * before any of its large records is made */
    std::vector<unsigned char> many = {0x00, 0x01, 0x00, 0x00, 0, 0, 0, 1, 'a', 0, 0, 0};
    // The count is 0x00010000, or 65536 limits, with a single name of 8 bytes behind it.
    DecBuf dm(many);
    struct Limit_RL_Info_List refused = {};
    EXPECT_FALSE(xdr_Limit_RL_Info_List(&dm.x, &refused, &v34));
    EXPECT_EQ(refused.infos, nullptr);

    char lname[] = "L", cname[] = "alice";
    struct limitConsumer c = {2, cname};
    struct limitInfoReq req = {lname, 1, &c, nullptr};
    EncBuf er;
    ASSERT_TRUE(xdr_limitInfoReq(&er.x, &req, &v34));
    EXPECT_GE(xdrsize_limitInfoReq(&req), (int)er.bytes().size());
    DecBuf dr(er.bytes());
    struct limitInfoReq rb = {};
    ASSERT_TRUE(xdr_limitInfoReq(&dr.x, &rb, &v34));
    EXPECT_STREQ(rb.consumers[0].name, "alice");
    EXPECT_EQ(rb.consumers[0].type, 2);
    xdr_tavfree((xdrFunc_t)xdr_limitInfoReq, &rb, &v34);
}

// The first integer of the reply decides its shape: -1 is followed by the status, and another
// value ends the record.
TEST(GlobalPolicy, StatusTravelsOnlyAfterMinusOne) {
    TAVHeader h = hdrV(34);
    struct globalPolicyStatusReply r;
    EXPECT_EQ(roundTrip(xdr_globalPolicyStatusReply, vec("gstatus_reply"), h, &r), vec("gstatus_reply"));
    ASSERT_NE(r.status, nullptr);
    EXPECT_STREQ(r.status->policies[0].participants[0].cluster, "c");
    EXPECT_GE(xdrsize_globalPolicyStatusReply(&r), (int)vec("gstatus_reply").size());
    /* with any other integer the reply ends after it */
    std::vector<unsigned char> other = vec("gstatus_reply");
    // Changes the leading word to 1 and leaves the status bytes in place. The decoder must stop
    // after 4 bytes although more could be read.
    other[0] = other[1] = other[2] = 0;
    other[3] = 1;
    DecBuf d(other);
    struct globalPolicyStatusReply o = {};
    ASSERT_TRUE(xdr_globalPolicyStatusReply(&d.x, &o, &h));
    EXPECT_EQ(o.status, nullptr);
    EXPECT_EQ(d.pos(), 4u);
    xdr_tavfree((xdrFunc_t)xdr_globalPolicyStatusReply, &r, &h);

    /* a status request without bit 0x2 is one integer */
    char n1[] = "p1";
    char *names[] = {n1};
    // The record names one policy, but options is 0, so the names are held back until the bit is
    // set further down.
    struct globalPolicyStatusReq q = {0, 1, names};
    EncBuf e;
    ASSERT_TRUE(xdr_globalPolicyStatusReq(&e.x, &q, &h));
    EXPECT_EQ(e.bytes().size(), 4u);
    // The estimate does not shrink when the names are held back: it is 20 while 4 bytes are sent,
    // which is allowed for an upper bound.
    EXPECT_EQ(xdrsize_globalPolicyStatusReq(&q), 20);
    q.options = GPOLICY_STATUS_NAMES;
    EncBuf e2;
    ASSERT_TRUE(xdr_globalPolicyStatusReq(&e2.x, &q, &h));
    // The parts are the options, the count and "p1", which takes a length word plus two characters
    // padded to four: 16 bytes.
    EXPECT_EQ(e2.bytes().size(), 4u + 4 + 8);

    /* a load entry with no share accounts: name, 0, the enumeration */
    char pn[] = "pol";
    struct globalFairshareLoadEnt le = {pn, 3, 0, nullptr};
    EncBuf e3;
    ASSERT_TRUE(xdr_globalFairshareLoadEnt(&e3.x, &le, &h));
    // The wire order differs from the struct: the count of accounts, 0, comes before the
    // enumeration 3, although the struct holds them the other way round.
    EXPECT_EQ(e3.bytes(), (std::vector<unsigned char>{0, 0, 0, 3, 'p', 'o', 'l', 0, 0, 0, 0, 0, 0, 0, 0, 3}));

    /* a whole load reply round trips and fits its estimate */
    char acct[] = "a1", clu[] = "c1";
    // The records nest four deep: a reply holds policies, a policy holds accounts, and an account
    // holds participants. The fractions used are exact in binary, so the comparison does not
    // depend on rounding.
    struct participantShareLoad part = {clu, {{1, 2, 3, 4}, 0.5f, 1.5f}};
    struct globalShareAcctEnt account = {acct, {{5, 6, 7, 8}, 2.5f, 3.5f}, 1, &part};
    struct globalFairshareLoadEnt pol = {pn, 1, 1, &account};
    struct globalFairshareLoadReply lr = {9, 1, &pol};
    EncBuf e4;
    ASSERT_TRUE(xdr_globalFairshareLoadReply(&e4.x, &lr, &h));
    EXPECT_GE(xdrsize_globalFairshareLoadReply(&lr), (int)e4.bytes().size());
    DecBuf d4(e4.bytes());
    struct globalFairshareLoadReply lb = {};
    ASSERT_TRUE(xdr_globalFairshareLoadReply(&d4.x, &lb, &h));
    EXPECT_FLOAT_EQ(lb.policies[0].accounts[0].participants[0].load.v6, 1.5f);
    xdr_tavfree((xdrFunc_t)xdr_globalFairshareLoadReply, &lb, &h);
}

TEST(JobCleanAndTags, GoldenRecords) {
    TAVHeader h = hdrV(34);
    struct jobCleanReq jc;
    EXPECT_EQ(roundTrip(xdr_jobCleanReq, vec("jobclean_2"), h, &jc), vec("jobclean_2"));
    // The upper half of a job id holds the array index, so the shift by 32 shows that the second
    // id kept its index 3.
    EXPECT_EQ(jc.jobIds[1] >> 32, 3);
    EXPECT_STREQ(jc.str[3], "b");
    EXPECT_GE(xdrsize_jobCleanReq(&jc), (int)vec("jobclean_2").size());
    xdr_tavfree((xdrFunc_t)xdr_jobCleanReq, &jc, &h);

    struct tagInfo t;
    EXPECT_EQ(roundTrip(xdr_tagInfo, vec("tag_3values"), h, &t), vec("tag_3values"));
    EXPECT_EQ(t.ints2[2], 6);
    EXPECT_DOUBLE_EQ(t.doubles3[0], 0.5);
    // The reply borrows t instead of copying it. It is therefore encoded before t is released, and
    // only t is released.
    struct tagInfoReply tr = {1, 0, &t};
    EncBuf et;
    ASSERT_TRUE(xdr_tagInfoReply(&et.x, &tr, &h));
    EXPECT_GE(xdrsize_tagInfoReply(&tr), (int)et.bytes().size());
    xdr_tavfree((xdrFunc_t)xdr_tagInfo, &t, &h);

    struct tagInfoCleanReply tc;
    EXPECT_EQ(roundTrip(xdr_tagInfoCleanReply, vec("tagclean"), h, &tc), vec("tagclean"));
    EXPECT_STREQ(tc.names2[0], "c");
    EXPECT_EQ(tc.values2[0], 9);
    EXPECT_GE(xdrsize_tagInfoCleanReply(&tc), (int)vec("tagclean").size());
    xdr_tavfree((xdrFunc_t)xdr_tagInfoCleanReply, &tc, &h);

    /* a job clean reply with no jobs is two integers */
    struct jobCleanReply none = {4, 0, nullptr, nullptr};
    EncBuf e;
    ASSERT_TRUE(xdr_jobCleanReply(&e.x, &none, &h));
    EXPECT_EQ(e.bytes().size(), 8u);

    /* a tag cut inside its values leaves nothing behind */
    std::vector<unsigned char> cut = vec("tag_3values");
    // Ten bytes less break the record inside its value arrays, after the strings and the first
    // integers have been allocated.
    cut.resize(cut.size() - 10);
    DecBuf dc(cut);
    struct tagInfo part = {};
    EXPECT_FALSE(xdr_tagInfo(&dc.x, &part, &h));
    EXPECT_EQ(part.ints1, nullptr);
    EXPECT_EQ(part.str[0], nullptr);

    /* a host list control reply with a count the stream cannot hold */
    std::vector<unsigned char> huge = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
    // The count 0x7FFFFFFF would need 8589934588 bytes of integers, more than 32 bits can express,
    // while one word is left in the stream.
    DecBuf dh(huge);
    struct hostListCtrlRep hl = {};
    EXPECT_FALSE(xdr_hostListCtrlRep(&dh.x, &hl, &h));
    EXPECT_EQ(hl.results, nullptr);
}

/* The global policy daemon's requests and configuration reply, and the tag
 * information request, byte for byte. */
TEST(GlobalPolicy, GoldenRequestsAndConfigurationBothWays) {
    using tqtest::expectGoldenBothWays;
    TAVHeader h = hdrV(34);
    // The records below borrow these local strings and arrays, so they are encoded but never
    // freed.
    char a[] = "a", b[] = "b", m[] = "m", p[] = "p", q[] = "q", c[] = "c", s[] = "s";
    char *pq[] = {p, q}, *cs[] = {c}, *ps[] = {p}, *ab[] = {a, b};
    struct globalFairshareConfEnt conf = {p, 1, cs, 4, 5, s};
    {
        // Several records go through the same helper, so the trace names the one that failed. The
        // braces end it before the next record starts.
        SCOPED_TRACE("policy request");
        expectGoldenBothWays(vec("gpolicy_req"), xdr_gpolicyReq, gpolicyReq{a, b}, h);
    }
    {
        SCOPED_TRACE("daemon control request");
        expectGoldenBothWays(vec("mesh_ctrl_req"), xdr_meshCtrlReq, meshCtrlReq{1, m, 2}, h);
    }
    {
        SCOPED_TRACE("configuration request");
        expectGoldenBothWays(vec("gfs_conf_req"), xdr_globalFairshareConfReq,
                             globalFairshareConfReq{2, 0, pq}, h);
    }
    {
        SCOPED_TRACE("configuration reply");
        struct globalFairshareConfReply reply = {7, 1, &conf};
        expectGoldenBothWays(vec("gfs_conf_reply"), xdr_globalFairshareConfReply, reply, h);
        EXPECT_GE(xdrsize_globalFairshareConfReply(&reply), (int)vec("gfs_conf_reply").size());
    }
    {
        SCOPED_TRACE("load request");
        struct globalFairshareLoadReq load = {1, ps, s};
        expectGoldenBothWays(vec("gfs_load_req"), xdr_globalFairshareLoadReq, load, h);
        EXPECT_GE(xdrsize_globalFairshareLoadReq(&load), (int)vec("gfs_load_req").size());
    }
    {
        SCOPED_TRACE("tag information request");
        struct tagInfoReq tags = {1, 2, s, ab};
        expectGoldenBothWays(vec("tag_info_req"), xdr_tagInfoReq, tags, h);
        EXPECT_GE(xdrsize_tagInfoReq(&tags), (int)vec("tag_info_req").size());
    }
}

TEST(JobCleanAndTags, GoldenRepliesBothWays) {
    using tqtest::expectGoldenBothWays;
    TAVHeader h = hdrV(34);
    // The first id is built from the two parts 77 and 1, while 78 has an empty upper half, so a
    // codec that dropped the index would spoil one id and not the other.
    int64_t ids[2] = {0, 78};
    jobId32To64(&ids[0], 77, 1);
    int results[2] = {0, 5};
    {
        SCOPED_TRACE("job clean reply");
        // Ids and results are parallel arrays of two entries under one count, so the results line
        // up with the ids by position.
        struct jobCleanReply reply = {4, 2, ids, results};
        expectGoldenBothWays(vec("jobclean_reply_2"), xdr_jobCleanReply, reply, h);
        EXPECT_GE(xdrsize_jobCleanReply(&reply), (int)vec("jobclean_reply_2").size());
    }
    // The -1 checks that a negative code keeps its sign on the way through an XDR word.
    int codes[2] = {1, -1};
    {
        SCOPED_TRACE("host list control reply");
        struct hostListCtrlRep rep = {2, codes};
        expectGoldenBothWays(vec("hostlist_ctrl_rep"), xdr_hostListCtrlRep, rep, h);
        EXPECT_GE(xdrsize_hostListCtrlRep(&rep), (int)vec("hostlist_ctrl_rep").size());
    }
}

TEST(GlobalPolicy, LoadReplyGoldenBothWays) {
    char p[] = "p", a[] = "a", c[] = "c";
    // The participant uses 1 to 4 and the account 5 to 8, so a load written at the wrong level or
    // in the wrong order changes the bytes.
    struct participantShareLoad part = {c, {{1, 2, 3, 4}, 0.5f, 1.5f}};
    struct globalShareAcctEnt account = {a, {{5, 6, 7, 8}, 2.5f, 3.5f}, 1, &part};
    struct globalFairshareLoadEnt pol = {p, 3, 1, &account};
    struct globalFairshareLoadReply reply = {9, 1, &pol};
    tqtest::expectGoldenBothWays(vec("gfs_load_reply"), xdr_globalFairshareLoadReply, reply, hdrV(34));
    EXPECT_GE(xdrsize_globalFairshareLoadReply(&reply), (int)vec("gfs_load_reply").size());
}

/* A tag request cut short is a decode error, not a memory shortage, even
 * when an earlier call left a failed allocation in the library's error. */
TEST(JobCleanAndTags, ACutTagRequestDoesNotClaimMemoryRanOut) {
    std::vector<unsigned char> cut = vec("tag_info_req");
    cut.resize(cut.size() - 6);
    DecBuf d(cut);
    struct tagInfoReq r = {};
    TAVHeader h = hdrV(34);
    // Plants a stale allocation error. A codec that consulted tqerrno after a plain decode failure
    // would wrongly report that memory ran out.
    tqerrno = TQE_MALLOC;
    tvqerrno = 0;
    EXPECT_FALSE(xdr_tagInfoReq(&d.x, &r, &h));
    EXPECT_NE(tvqerrno, TVQE_NO_MEM);
    EXPECT_EQ(r.names, nullptr);
    EXPECT_EQ(r.numNames, 0);
}

/* A tag clean reply whose names or name arrays cannot be had fails as a
 * shortage of memory; one that merely ends early does not, whatever an
 * earlier call left in the library's error. */
TEST(JobCleanAndTags, TagCleanReplyStorageThatCannotBeHadIsNoMemory) {
    using Bytes = std::vector<unsigned char>;
    // These pieces are whole XDR words or strings, joined by cat into streams; a is the string "a"
    // with its length word and padding, 8 bytes.
    const Bytes huge = {0x7F, 0xFF, 0xFF, 0xFF}, zero = {0, 0, 0, 0};
    const Bytes one = {0, 0, 0, 1}, three = {0, 0, 0, 3};
    const Bytes a = {0, 0, 0, 1, 'a', 0, 0, 0};
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes b;
        for (const Bytes &p : parts)
            b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    // The stream starts with the two counts, followed by the first names and then by second names
    // with their values. In the case of three first names 8 bytes remain after the counts, but
    // three strings need at least 12.
    struct {
        const char *what;
        Bytes in;
        int err;
    } const cases[] = {
        {"first names beyond the cap", cat({huge, zero}), TVQE_NO_MEM},
        {"more first names than bytes", cat({three, zero, a}), TVQE_NO_MEM},
        {"a first name beyond the cap", cat({one, zero, huge, a}), TVQE_NO_MEM},
        {"a second name beyond the cap", cat({one, one, a, huge, a}), TVQE_NO_MEM},
        {"second entries beyond the cap", cat({one, huge, a}), TVQE_NO_MEM},
        {"ends inside the counts", cat({one, {0, 0}}), 0},
        {"ends inside a value", cat({one, one, a, a, {0, 0}}), 0},
    };
    TAVHeader h = hdrV(34);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DecBuf d(c.in);
        struct tagInfoCleanReply r = {};
        // The stale error is planted for every case, so the ones that expect 0 prove that a stream
        // which merely ends early is told apart from a real shortage.
        tqerrno = TQE_MALLOC;
        tvqerrno = 0;
        EXPECT_FALSE(xdr_tagInfoCleanReply(&d.x, &r, &h));
        EXPECT_EQ(tvqerrno, c.err);
        EXPECT_EQ(r.names1, nullptr);
        EXPECT_EQ(r.names2, nullptr);
        EXPECT_EQ(r.values2, nullptr);
        // Both counts have to fall to 0 even where the first names were decoded completely and the
        // second part failed.
        EXPECT_EQ(r.numNames1, 0);
        EXPECT_EQ(r.numNames2, 0);
    }
}

/* Each failed step is logged at the error level with the codec's name and
 * the step that failed. */
TEST(LimitCodecs, AFailedStepIsLoggedByName) {
    using Bytes = std::vector<unsigned char>;
    const Bytes name = {0, 0, 0, 1, 'r', 0, 0, 0, 0, 0, 0, 0};
    // Builds a value that ends right after its type word: 0 for boolean, 1 for float and 2 for
    // string. The decoder therefore gets as far as choosing the member and fails while reading it.
    auto typed = [&](unsigned char type) {
        Bytes b = name;
        b.insert(b.end(), {0, 0, 0, type});
        return b;
    };
    Bytes usageCutInItem = vec("usage_v24"), usageNoTrailer = vec("usage_v24");
    // Eight bytes less remove the trailing integer and the last word of the item, while four less
    // remove the trailing integer alone. The two cuts fail in different steps and log different
    // lines.
    usageCutInItem.resize(usageCutInItem.size() - 8);
    usageNoTrailer.resize(usageNoTrailer.size() - 4);
    const Bytes huge = {0x7F, 0xFF, 0xFF, 0xFF}, none = {};
    /* What a failed decode kept (the items before a missing trailer) is
     * the caller's to release, as the reply's own free pass does. */
    auto value = [](XDR *x, TAVHeader *h) {
        // The record starts zeroed so that the free pass is valid even when the decode fails on
        // its first read.
        struct Limit_RsrcInfo v = {};
        bool_t ok = xdr_Limit_RsrcInfo(x, &v, h);
        xdr_tavfree((xdrFunc_t)xdr_Limit_RsrcInfo, &v, h);
        return ok;
    };
    auto set = [](XDR *x, TAVHeader *h) {
        struct Limit_RL_ResourceSet v = {};
        bool_t ok = xdr_Limit_RL_ResourceSet(x, &v, h);
        xdr_tavfree((xdrFunc_t)xdr_Limit_RL_ResourceSet, &v, h);
        return ok;
    };
    auto usage = [](XDR *x, TAVHeader *h) {
        struct Limit_RL_RsrcUsage v = {};
        bool_t ok = xdr_Limit_RL_RsrcUsage(x, &v, h);
        xdr_tavfree((xdrFunc_t)xdr_Limit_RL_RsrcUsage, &v, h);
        return ok;
    };
    auto usageGB = [](XDR *x, TAVHeader *h) {
        struct Limit_RL_RsrcUsage v = {};
        bool_t ok = xdr_Limit_RL_RsrcUsage_GB(x, &v, h);
        xdr_tavfree((xdrFunc_t)xdr_Limit_RL_RsrcUsage_GB, &v, h);
        return ok;
    };
    // For this decoder the table is whole but was encoded without extra information, while the
    // header announces it. The failure thus appears in the first read after the table.
    auto reference = [](XDR *x, TAVHeader *h) {
        struct Limit_RL_Reference v = {};
        bool_t ok = xdr_Limit_RL_Reference(x, &v, h);
        xdr_tavfree((xdrFunc_t)xdr_Limit_RL_Reference, &v, h);
        return ok;
    };
    // An entry gives a label, the bytes, a decoder, the header and the exact line to find. In the
    // bad set value, the element length 20 matches the bytes present, but the name inside claims
    // 0x7FFFFFFF characters, so the element fails and not its frame.
    std::vector<tqtest::FailureLine> cases = {
        {"boolean value missing", typed(0), value, hdrV(34), "xdr_Limit_RsrcInfo: xdr_BOOL() failed."},
        {"float value missing", typed(1), value, hdrV(34), "xdr_Limit_RsrcInfo: xdr_FLOAT32() failed."},
        {"string value missing", typed(2), value, hdrV(34), "xdr_Limit_RsrcInfo: xdr_STRING() failed."},
        {"name cut", {0, 0, 0, 5, 'r'}, value, hdrV(34), "xdr_Limit_RsrcInfo: xdr_STRING() failed."},
        {"set count missing", none, set, hdrV(34), "xdr_Limit_RL_ResourceSet: xdr_int() failed."},
        {"set count unbacked", huge, set, hdrV(34), "xdr_Limit_RL_ResourceSet: calloc() failed."},
        {"set value bad",
         {0, 0, 0, 1, 0, 0, 0, 20, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         set,
         hdrV(34),
         "xdr_Limit_RL_ResourceSet: xdr_CoreArrayElement() failed, resourceV."},
        {"usage count missing", none, usage, hdrV(24), "xdr_Limit_RL_RsrcUsage: xdr_INT32() failed."},
        {"usage count unbacked", huge, usage, hdrV(24), "xdr_Limit_RL_RsrcUsage: calloc() failed."},
        {"usage item cut", usageCutInItem, usage, hdrV(24),
         "xdr_Limit_RL_RsrcUsage: xdr_arrayElement() failed, item."},
        {"usage trailer missing", usageNoTrailer, usage, hdrV(24),
         "xdr_Limit_RL_RsrcUsage: xdr_INT32() failed."},
        {"usage list form count missing", none, usageGB, hdrV(24),
         "xdr_Limit_RL_RsrcUsage_GB: xdr_INT32() failed."},
        {"extra information missing", vec("limit_ref_2x1x1"), reference, hdrV(34, TVQ_HDRBIT_LIMITEXTRA),
         "xdr_Limit_RL_Reference: xdr_Limit_ExtraInfo() failed."},
    };
    tqtest::expectFailureLines(cases);
}

} // namespace
