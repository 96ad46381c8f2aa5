/*
 * Runs the batch protocol's XDR codecs against stored byte vectors and hand-built records, and
 * renders performance reports to JSON. A codec test typically feeds bytes through a DecBuf into a
 * zeroed record, checks fields, encodes through an EncBuf, compares bytes or decodes them again,
 * and hands the decoded record to release. The TAVHeader passed to both directions is shared
 * state: its version and reserved bits select the optional parts, and an encoder may set bits in
 * it that the decoder then relies on. Records built by hand point at locals or literals, so they
 * are encoded but not released.
 */
#include "batch/tvq.proto/tvq.jobconf.h"

#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "base/lib/lib.xdr.h"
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

// One decoded report serves the whole test: it is encoded under version 33, then lent a
// utilisation part for version 34, and released only after that loan is withdrawn.
TEST(PerfmonReport, GoldenOfAnOldSenderAndTheUtilisationGate) {
    TAVHeader v33 = hdrV(33);
    DecBuf d(vec("perfmon_v33"));
    perfmonInfo r = {};
    ASSERT_TRUE(xdr_perfmonInfo(&d.x, &r, &v33));
    ASSERT_EQ(r.num, 1);
    EXPECT_EQ(r.period, 60);
    EXPECT_EQ(r.end, 1060);
    const perfmonMetricsEnt &m = r.record[0];
    EXPECT_STREQ(m.name, "jobs");
    EXPECT_EQ(m.max, -1);
    EXPECT_STREQ(m.total, "12");
    EXPECT_EQ(m.ext, nullptr);
    EncBuf e;
    ASSERT_TRUE(xdr_perfmonInfo(&e.x, &r, &v33));
    EXPECT_EQ(e.bytes(), vec("perfmon_v33"));
    // Encoding under version 33 must leave the header bits alone, since an old receiver is not
    // told about a part it does not get.
    EXPECT_EQ(v33.reserved0, 0);

    /* a version-34 header without bit 0x2 carries no utilisation part */
    TAVHeader plain34 = hdrV(34);
    // The bytes are the version-33 ones again, without a utilisation part. Decoding them under
    // version 34 works only because the decoder goes by the header bit and not by the version
    // number alone.
    DecBuf d34(vec("perfmon_v33"));
    perfmonInfo r34 = {};
    ASSERT_TRUE(xdr_perfmonInfo(&d34.x, &r34, &plain34));
    EXPECT_EQ(r34.record[0].ext, nullptr);
    release(xdr_perfmonInfo, &r34);

    /* a version-34 encoder announces the part and sends it */
    perfmonMetricsEntExt ext = {0.25f, 0.5f};
    // This pointer borrows a stack object inside a record whose other memory came from the
    // decoder. It has to be null again before release walks r, or release would try to free the
    // local.
    r.record[0].ext = &ext;
    TAVHeader enc34 = hdrV(34);
    EncBuf e34;
    ASSERT_TRUE(xdr_perfmonInfo(&e34.x, &r, &enc34));
    r.record[0].ext = nullptr;
    EXPECT_EQ(enc34.reserved0 & TVQ_HDRBIT_PERFEXT, TVQ_HDRBIT_PERFEXT);
    // The size function receives no header and so cannot know the version in use. The tests
    // therefore check such results as an upper bound on the encoded length, not as the exact
    // length.
    EXPECT_GE(xdrsize_perfmonInfo(&r), (int)vec("perfmon_v33").size());
    DecBuf back(e34.bytes());
    perfmonInfo rb = {};
    // Decoding reuses enc34 because the encoder put the announcing bit there. With a fresh
    // version-34 header the part would go unread and ext would stay null, as in the plain34 case.
    ASSERT_TRUE(xdr_perfmonInfo(&back.x, &rb, &enc34));
    ASSERT_NE(rb.record[0].ext, nullptr);
    EXPECT_FLOAT_EQ(rb.record[0].ext->totalUtil, 0.5f);
    release(xdr_perfmonInfo, &rb);
    release(xdr_perfmonInfo, &r);

    /* a figure that does not fit the wire word is refused, not cut */
    perfmonMetricsEnt big = {};
    big.name = (char *)"n";
    big.total = (char *)"t";
    // 1 << 40 needs 41 bits, while the wire word has 32. The name and total are filled in so that
    // this figure is the only thing the encoder can object to.
    big.current = 1LL << 40;
    EncBuf eb;
    EXPECT_FALSE(xdr_perfmonMetricsEnt(&eb.x, &big, &v33));
}

/* A report of n metrics named m0, m1, ...; each total is the text of
 * 10 * index. */
struct Report {
    // The vectors own all storage that info points into, so a pointer from get() is good only
    // while this Report lives and its vectors and strings are left unchanged.
    std::vector<perfmonMetricsEnt> ents;
    std::vector<std::string> names, totals;
    std::vector<perfmonMetricsEntExt> exts;
    perfmonInfo info{};
    // Only the figures are set here; the name and total pointers in ents stay null until get()
    // fills them. For i = 3 the entry is \"m3\" with current 3 and total \"30\". The ext pointers
    // also stay null, so a test opts in per entry.
    explicit Report(int n) : ents((size_t)n), names((size_t)n), totals((size_t)n), exts((size_t)n) {
        for (int i = 0; i < n; i++) {
            names[(size_t)i] = "m" + std::to_string(i);
            totals[(size_t)i] = std::to_string(10 * i);
            ents[(size_t)i].current = i;
            ents[(size_t)i].max = ents[(size_t)i].min = ents[(size_t)i].avg = 1;
            exts[(size_t)i] = {0.125f, 0.5f};
        }
    }
    // Pointers are taken here and not in the constructor because tests replace names and totals
    // afterwards, and assigning a string may move its buffer. Call it after such edits. It
    // overwrites name and total each time, so a pointer nulled for a test must be nulled after
    // this call.
    perfmonInfo *get() {
        for (size_t i = 0; i < ents.size(); i++) {
            ents[i].name = names[i].data();
            ents[i].total = totals[i].data();
        }
        info.num = (int)ents.size();
        info.record = ents.data();
        return &info;
    }
};

// Owns the parsed tree. Items returned by entry() belong to the tree and must not be deleted or
// used after this object is gone.
struct Json {
    cJSON *doc = nullptr;
    // cJSON_Parse copies what it needs, so the caller may free the text straight after
    // construction. Text that does not parse leaves doc null.
    explicit Json(const char *text) : doc(cJSON_Parse(text)) {}
    // cJSON_Delete accepts null, so a failed parse needs no special case.
    ~Json() { cJSON_Delete(doc); }
    // The cJSON getters return null for a missing member or an index out of range, so a test
    // should check the array size or the entry before following the result.
    cJSON *entry(int i) const { return cJSON_GetArrayItem(cJSON_GetObjectItem(doc, "record"), i); }
};

// Of 18 metrics, 3 and 10 are dropped, leaving 16. Output entries 0 to 2 are m0 to m2, 3 to 8 are
// m4 to m9, and 9 to 15 are m11 to m17, so an index below is one or two less than the metric's
// number.
TEST(PerfmonJson, DigitNamesGoTotalsBecomeNumbersAndUtilisationTexts) {
    Report rep(18);
    rep.names[3] = "8cpu"; /* removed: the later entries move up */
    rep.ents[10].current = 5;
    rep.names[10] = "100"; /* the descriptor entry, used 100 of 1024; its
                            * name begins with a digit, so it goes too */
    rep.totals[10] = "1024";
    // Only metric 16 gets the utilisation part, so the entry after it can show that its neighbours
    // keep plain figures.
    rep.ents[16].ext = &rep.exts[16];
    char *text = nullptr;
    // The renderer hands back a newly allocated text through the first argument, and the caller
    // releases it with free.
    ASSERT_EQ(perfmonInfo2Json(&text, rep.get()), 0);
    Json j(text);
    free(text);
    ASSERT_NE(j.doc, nullptr);
    // num has to follow the removals as well: it is 18 - 2 = 16 and must agree with the length of
    // the record array.
    EXPECT_EQ(cJSON_GetObjectItem(j.doc, "num")->valueint, 16);
    ASSERT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(j.doc, "record")), 16);
    EXPECT_STREQ(cJSON_GetObjectItem(j.entry(3), "name")->valuestring, "m4");
    // The total goes in as the text \"40\" and comes out as a JSON number, hence the check on
    // valuedouble.
    EXPECT_EQ(cJSON_GetObjectItem(j.entry(3), "total")->valuedouble, 40);
    EXPECT_STREQ(cJSON_GetObjectItem(j.entry(9), "name")->valuestring, "m11");
    /* the entries at 10 to 12 report no count */
    for (int i : {10, 11, 12})
        EXPECT_EQ(cJSON_GetObjectItem(j.entry(i), "total")->valuedouble, 0) << i;
    // This is m15, whose text is \"150\". The three entries before it are m12 to m14, which hold
    // \"120\" to \"140\" and still render as 0, so the zeroing stops exactly here.
    EXPECT_EQ(cJSON_GetObjectItem(j.entry(13), "total")->valuedouble, 150);
    /* entry 14 was rendered from metric 16, which has a utilisation part */
    cJSON *u = j.entry(14);
    EXPECT_STREQ(cJSON_GetObjectItem(u, "name")->valuestring, "m16");
    // The text is the fraction times 100 with two decimals: 0.125 gives 12.50% and 0.5 gives
    // 50.00%. Here current and total are strings, unlike the numeric totals of the other entries.
    EXPECT_STREQ(cJSON_GetObjectItem(u, "current")->valuestring, "12.50%");
    EXPECT_STREQ(cJSON_GetObjectItem(u, "total")->valuestring, "50.00%");
    for (const char *gone : {"max", "min", "avg"})
        EXPECT_EQ(cJSON_GetObjectItem(u, gone), nullptr) << gone;
    int n = cJSON_GetArraySize(u);
    // cJSON keeps members in insertion order, so this fixes the order of the output too: the two
    // texts come last, current before total.
    EXPECT_STREQ(cJSON_GetArrayItem(u, n - 2)->string, "current");
    EXPECT_STREQ(cJSON_GetArrayItem(u, n - 1)->string, "total");
    /* an entry without one keeps its figures */
    EXPECT_STREQ(cJSON_GetObjectItem(j.entry(15), "name")->valuestring, "m17");
    EXPECT_NE(cJSON_GetObjectItem(j.entry(15), "max"), nullptr);

    // The descriptor figures leave the record array and appear as an object of their own. Used
    // comes from the entry's name, 100, and not from its current value of 5; free is 1024 - 100 =
    // 924.
    cJSON *fd = cJSON_GetObjectItem(j.doc, "fd");
    ASSERT_NE(fd, nullptr);
    EXPECT_STREQ(cJSON_GetObjectItem(fd, "name")->valuestring, "jhubd file descriptor usage");
    EXPECT_EQ(cJSON_GetObjectItem(fd, "used")->valuedouble, 100);
    EXPECT_EQ(cJSON_GetObjectItem(fd, "total")->valuedouble, 1024);
    EXPECT_EQ(cJSON_GetObjectItem(fd, "free")->valuedouble, 924);
}

// No name begins with a digit here, so all 16 entries stay and output index equals metric number.
TEST(PerfmonJson, HyphensWithoutUtilisationAndNoDescriptorEntry) {
    Report rep(16);
    rep.ents[7].current = 0; /* no current utilisation to report */
    rep.totals[7] = "0";     /* nor a total one */
    rep.ents[10].current = -1;
    // Metric 15 carries the same 0.125 and 0.5 that gave percentages in the test above. It renders
    // hyphens because metric 7 now has a zero count and a zero total, where that test left 7 and
    // \"70\".
    rep.ents[15].ext = &rep.exts[15];
    char *text = nullptr;
    ASSERT_EQ(perfmonInfo2Json(&text, rep.get()), 0);
    Json j(text);
    free(text);
    EXPECT_STREQ(cJSON_GetObjectItem(j.entry(15), "current")->valuestring, "-");
    EXPECT_STREQ(cJSON_GetObjectItem(j.entry(15), "total")->valuestring, "-");
    EXPECT_EQ(cJSON_GetObjectItem(j.doc, "fd"), nullptr);
}

TEST(PerfmonJson, MalformedReportsFail) {
    struct Case {
        const char *what;
        // The index of the entry whose pointer is nulled, or -1 to leave that kind of pointer
        // intact, so each case breaks one thing only.
        int nullName;
        int nullTotal;
    } cases[] = {{"an entry without a name", 2, -1}, {"an entry without a total", -1, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Report rep(5);
        // get() must run before the pointers are nulled, since it would fill them in again.
        perfmonInfo *info = rep.get();
        if (c.nullName >= 0) info->record[c.nullName].name = nullptr;
        if (c.nullTotal >= 0) info->record[c.nullTotal].total = nullptr;
        char *text = nullptr;
        EXPECT_EQ(perfmonInfo2Json(&text, info), -1);
        // On failure the output pointer stays null, so the caller has nothing to free.
        EXPECT_EQ(text, nullptr);
    }
    /* a report without entries has no record array to render */
    perfmonInfo empty = {};
    char *text = nullptr;
    EXPECT_EQ(perfmonInfo2Json(&text, &empty), -1);
}

// Version 22 is coded in full, while under version 21 the codec succeeds without moving a byte in
// either direction.
TEST(ComputeUnits, GoldenAndTheOldHeaderThatCodesNothing) {
    TAVHeader v22 = hdrV(22);
    DecBuf d(vec("cuinfo_v22"));
    struct cuInfoReply r = {};
    ASSERT_TRUE(xdr_cuInfoReply(&d.x, &r, &v22));
    EXPECT_STREQ(r.type, "cu");
    EXPECT_EQ(r.groups.numGroups, 0);
    EncBuf e;
    ASSERT_TRUE(xdr_cuInfoReply(&e.x, &r, &v22));
    EXPECT_EQ(e.bytes(), vec("cuinfo_v22"));
    EXPECT_GE(xdrsize_cuInfoReply(&r), (int)e.bytes().size());
    release(xdr_cuInfoReply, &r);
    // Release also clears the pointers it freed, so the record does not keep a dangling type.
    EXPECT_EQ(r.type, nullptr);

    TAVHeader v21 = hdrV(21);
    struct cuInfoReply old = {};
    // A nonzero count is planted so that the decode has something to clear. Leaving 5 here with no
    // groups behind it would mislead code that loops over the count.
    old.groups.numGroups = 5;
    DecBuf d21(vec("cuinfo_v22"));
    ASSERT_TRUE(xdr_cuInfoReply(&d21.x, &old, &v21));
    // The input does hold version-22 bytes, so position 0 shows that the header's version stopped
    // the decoder and not a lack of data.
    EXPECT_EQ(d21.pos(), 0u);
    EXPECT_EQ(old.groups.numGroups, 0);
    EncBuf e21;
    ASSERT_TRUE(xdr_cuInfoReply(&e21.x, &old, &v21));
    EXPECT_TRUE(e21.bytes().empty());
}

// A query needs at least one queried job, but that job may have no dependencies: the first vector
// has one and zero and is accepted.
TEST(JobDependency, GoldenAndARefusedEmptyQuery) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("jobdep_one"));
    struct jobDependency r = {};
    ASSERT_TRUE(xdr_jobDependency(&d.x, &r, &h));
    EXPECT_EQ(d.pos(), vec("jobdep_one").size());
    ASSERT_EQ(r.numQueried, 1);
    EXPECT_EQ(r.queried[0].jobId, 9);
    EXPECT_STREQ(r.queried[0].s2, "q");
    EXPECT_EQ(r.numDeps, 0);
    EncBuf e;
    ASSERT_TRUE(xdr_jobDependency(&e.x, &r, &h));
    EXPECT_EQ(e.bytes(), vec("jobdep_one"));
    EXPECT_GE(xdrsize_jobDependency(&r), (int)e.bytes().size());
    release(xdr_jobDependency, &r);

    // The error number is cleared before both refusals so that a value left by an earlier call
    // cannot satisfy the check.
    tvqerrno = 0;
    DecBuf dn(vec("jobdep_none"));
    struct jobDependency none = {};
    EXPECT_FALSE(xdr_jobDependency(&dn.x, &none, &h));
    EXPECT_EQ(tvqerrno, TVQE_XDR);
    tvqerrno = 0;
    EncBuf en;
    EXPECT_FALSE(xdr_jobDependency(&en.x, &none, &h));
    EXPECT_EQ(tvqerrno, TVQE_XDR);
}

// The stored host is decoded with the extension unannounced and leaves the owner null; the second
// half encodes a host with an extension and lets the encoder announce it.
TEST(GuaranteedPools, HostExtensionOnlyWhenAnnounced) {
    TAVHeader h = hdrV(34);
    DecBuf d(vec("guarhost_v34"));
    struct guarHost g = {};
    ASSERT_TRUE(xdr_guarHost(&d.x, &g, &h));
    EXPECT_EQ(d.pos(), vec("guarhost_v34").size());
    EXPECT_EQ(g.hostWord5, 5);
    EXPECT_EQ(g.ext.owner, nullptr);
    release(xdr_guarHost, &g);

    char owner[] = "alice";
    struct guarHost w = {};
    w.name = (char *)"h";
    w.ext.totalSlot = 8;
    w.ext.owner = owner;
    TAVHeader enc = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_guarHost(&e.x, &w, &enc));
    // Both bits of the mask, 0x2 and 0x4, must be set by the encoder; testing for a nonzero result
    // would pass with just one of them.
    EXPECT_EQ(enc.reserved1 & 0x6, 0x6);
    DecBuf db(e.bytes());
    struct guarHost back = {};
    ASSERT_TRUE(xdr_guarHost(&db.x, &back, &enc));
    EXPECT_EQ(back.ext.totalSlot, 8);
    EXPECT_STREQ(back.ext.owner, "alice");
    release(xdr_guarHost, &back);
}

TEST(GuaranteedPools, QueryRequestLastStringAndSize) {
    TAVHeader v25 = hdrV(25);
    DecBuf d(vec("poolreq_v25"));
    struct guaranteedResourcePoolInfoReq r = {};
    ASSERT_TRUE(xdr_guaranteedResourcePoolInfoReq(&d.x, &r, &v25));
    ASSERT_EQ(r.numNames, 2);
    EXPECT_STREQ(r.names[1], "p2");
    // The version-25 vector ends after the names. The decoder accepts that and leaves null, which
    // a caller can tell apart from an empty string that was sent.
    EXPECT_EQ(r.last, nullptr);
    /* an encoder always sends the last string, empty for none */
    EncBuf e;
    ASSERT_TRUE(xdr_guaranteedResourcePoolInfoReq(&e.x, &r, &v25));
    std::vector<unsigned char> want = vec("poolreq_v25");
    // An empty XDR string is just its four-byte length of zero, so encoding the decoded request
    // gives the original bytes plus four zeros and not an identical copy.
    want.insert(want.end(), 4, 0);
    EXPECT_EQ(e.bytes(), want);
    release(xdr_guaranteedResourcePoolInfoReq, &r);

    struct guaranteedResourcePoolInfoReq empty = {};
    EXPECT_EQ(xdrSize_guaranteedResourcePoolInfoReq(&empty), 16);
}

// A full entry makes the round trip under version 34, then a shortened version-24 entry is
// decoded. The entry being encoded is built from locals, so only the decoded copies go to release.
TEST(GuaranteedPools, PoolEntryRoundTripAndOlderSenders) {
    char n[] = "pool", s[] = "", c1[] = "c1", k[] = "k", v[] = "v", h1[] = "h1", vn[] = "slots",
         adm[] = "root";
    struct keyVal kv = {k, v};
    struct guarConsumer cons = {};
    cons.name = c1;
    cons.i[4] = 44;
    cons.numkvs = 1;
    cons.kvs = &kv;
    cons.ext.memLoanUse = 3;
    struct guarHost host = {};
    host.name = h1;
    host.hostWord1 = 11;
    char *names[] = {vn};
    int values[] = {16};
    struct guaranteedResourcePoolEnt e = {};
    e.name = n;
    // Four fields may share one buffer because the encoder only reads them. A decoded entry has
    // memory of its own.
    e.s2 = e.s4 = e.s13 = e.s14 = s;
    e.numConsumers = 1;
    e.consumers = &cons;
    e.numHosts = 1;
    e.hosts = &host;
    e.numValues = 1;
    e.valueNames = names;
    e.values = values;
    e.i22 = 22;
    e.extra.admins = adm;
    e.extra.memUsedByLoaning = 13;

    TAVHeader h = hdrV(34);
    // This bit is set before encoding so that the consumer's key and value pairs travel. The bit
    // for the extra information is left out on purpose, since the encoder is expected to add it by
    // itself.
    h.reserved0 = TVQ_HDRBIT_GUARKVS;
    EncBuf enc(1 << 14);
    ASSERT_TRUE(xdr_guaranteedResourcePoolEnt(&enc.x, &e, &h));
    EXPECT_EQ(h.reserved0 & TVQ_HDRBIT_GPOOLEXTRA, TVQ_HDRBIT_GPOOLEXTRA);
    DecBuf d(enc.bytes());
    struct guaranteedResourcePoolEnt back = {};
    ASSERT_TRUE(xdr_guaranteedResourcePoolEnt(&d.x, &back, &h));
    // Ending exactly at the last byte shows that both directions agree on which optional parts are
    // present; a part written but not read would leave bytes over.
    EXPECT_EQ(d.pos(), enc.bytes().size());
    ASSERT_EQ(back.numConsumers, 1);
    EXPECT_EQ(back.consumers[0].i[4], 44);
    ASSERT_EQ(back.consumers[0].numkvs, 1);
    EXPECT_STREQ(back.consumers[0].kvs[0].val, "v");
    EXPECT_EQ(back.consumers[0].ext.memLoanUse, 3);
    ASSERT_EQ(back.numHosts, 1);
    EXPECT_EQ(back.hosts[0].hostWord1, 11);
    ASSERT_EQ(back.numValues, 1);
    EXPECT_STREQ(back.valueNames[0], "slots");
    EXPECT_EQ(back.values[0], 16);
    EXPECT_EQ(back.i22, 22);
    EXPECT_STREQ(back.extra.admins, "root");
    EXPECT_EQ(back.extra.memUsedByLoaning, 13);
    release(xdr_guaranteedResourcePoolEnt, &back);

    /* a version-24 entry ends after the second list: hosts, values and the
     * extra information stay empty */
    struct guaranteedResourcePoolEnt old = e;
    old.numConsumers = 0;
    old.consumers = nullptr;
    TAVHeader v24 = hdrV(24);
    EncBuf e24;
    ASSERT_TRUE(xdr_guaranteedResourcePoolEnt(&e24.x, &old, &v24));
    /* the encoder still writes the version-25 part; cut it off as an old
     * sender would not have sent it */
    std::vector<unsigned char> b = e24.bytes();
    /* "pool", two strings and an int between, seven ints, two strings, the
     * first list's count, two ints, the second list's count */
    size_t oldLen = 8 + 4 + 4 + 4 + 7 * 4 + 4 + 4 + 4 + 8 + 4;
    b.resize(oldLen);
    DecBuf d24(b);
    struct guaranteedResourcePoolEnt ob = {};
    ASSERT_TRUE(xdr_guaranteedResourcePoolEnt(&d24.x, &ob, &v24));
    // The decoder must stop at byte 72 under version 24 and not look for the hosts that were cut
    // off.
    EXPECT_EQ(d24.pos(), oldLen);
    EXPECT_EQ(ob.numHosts, 0);
    EXPECT_EQ(ob.values, nullptr);
    EXPECT_EQ(ob.extra.admins, nullptr);
    release(xdr_guaranteedResourcePoolEnt, &ob);
}

TEST(SlotInfo, NameTravelsUnderItsOptionBit) {
    TAVHeader h = hdrV(34);
    char q[] = "q";
    struct Case {
        int options;
        std::vector<unsigned char> wire;
        int size;
    } cases[] = {
        {0, {0, 0, 0, 0}, 4},
        {SLOTINFO_OPT_NAME, {0, 0, 0, 1, 0, 0, 0, 1, 'q', 0, 0, 0}, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        // The name pointer is set in both cases, so the first one shows that the option bit
        // decides whether the name travels, not the pointer.
        struct slotInfoReq r = {c.options, q};
        EncBuf e;
        ASSERT_TRUE(xdr_slotInfoReq(&e.x, &r, &h));
        EXPECT_EQ(e.bytes(), c.wire);
        EXPECT_EQ(xdrsize_slotInfoReq(&r), c.size);
        DecBuf d(c.wire);
        struct slotInfoReq back = {};
        ASSERT_TRUE(xdr_slotInfoReq(&d.x, &back, &h));
        EXPECT_EQ(back.name != nullptr, c.options != 0);
        release(xdr_slotInfoReq, &back);
    }

    struct SRInfoEnt sr[2] = {{1, 100}, {2, 200}};
    struct hostSRInfoEnt host = {};
    host.host = (char *)"h";
    host.v[7] = 7;
    host.numSR = 2;
    host.SRInfo = sr;
    host.last = 9;
    struct slotInfoRep rep = {50, 1, &host, 0, nullptr};
    // Versions 23 and 24 lie on either side of the point where the host's last field starts to
    // travel. With 23 the 9 is dropped and the decoded field stays 0, while the pairs before it
    // arrive under both.
    for (int v : {23, 24}) {
        SCOPED_TRACE(v);
        TAVHeader hv = hdrV(v);
        EncBuf e;
        ASSERT_TRUE(xdr_slotInfoRep(&e.x, &rep, &hv));
        EXPECT_GE(xdrsize_slotInfoRep(&rep), (int)e.bytes().size());
        DecBuf d(e.bytes());
        struct slotInfoRep back = {};
        ASSERT_TRUE(xdr_slotInfoRep(&d.x, &back, &hv));
        ASSERT_EQ(back.numHosts, 1);
        EXPECT_EQ(back.hosts[0].SRInfo[1].t2, 200);
        EXPECT_EQ(back.hosts[0].last, v >= 24 ? 9 : 0);
        release(xdr_slotInfoRep, &back);
    }
}

/* The bytes an encoder writes are the hand-built vectors, field for field,
 * and decoding a vector and encoding it again gives the same bytes. */
TEST(InformationCodecs, EncodedBytesFollowTheWireOrder) {
    char h1[] = "h1", h2[] = "h2", cmd[] = "notify", n[] = "n", h[] = "h", none[] = "", c[] = "c", k[] = "k",
         v[] = "v";
    char *twoHosts[] = {h1, h2}, *oneHost[] = {h};
    int slots[] = {4, 8};
    struct jobResizeRelease rel = {};
    jobId32To64(&rel.jobId, 3, 1);
    rel.i2 = 6;
    rel.numHosts = 2;
    rel.hosts = twoHosts;
    rel.slots = slots;
    rel.command = cmd;
    struct powerPolicyNode node = {n, 1, oneHost, none, {1, 2, 3, 4, 5}};
    struct powerEntries pe = {1, &node};
    struct rsrcInfoReply rsrc = {7, 1, &pe};
    struct SRInfoEnt sr = {1, 100};
    struct hostSRInfoEnt host = {};
    host.host = h;
    host.v[7] = 7;
    host.numSR = 1;
    host.SRInfo = &sr;
    host.last = 9;
    struct keyVal kv = {k, v};
    struct guarConsumer cons = {};
    cons.name = c;
    // Five different values, 1 to 5, make swapped or repeated words visible in the bytes; equal
    // ones would hide them.
    for (int i = 0; i < 5; i++)
        cons.i[i] = i + 1;
    cons.numkvs = 1;
    cons.kvs = &kv;

    // The codec is tested against the vector in both directions, so an encoder and decoder that
    // share the same mistake cannot pass by agreeing with each other. An ASSERT leaves only this
    // lambda, so the later records are still checked.
    auto check = [](auto codec, auto *rec, const char *vector, int version, int bits) {
        SCOPED_TRACE(vector);
        using R = std::remove_pointer_t<decltype(rec)>;
        TAVHeader hd = hdrV(version);
        // The bits are set before encoding because they are input here: the key and value pairs of
        // the consumer depend on them. The same header then serves all three codec calls.
        hd.reserved0 = (int16_t)bits;
        EncBuf e;
        ASSERT_TRUE(codec(&e.x, rec, &hd));
        EXPECT_EQ(e.bytes(), vec(vector));
        DecBuf d(vec(vector));
        R back = {};
        ASSERT_TRUE(codec(&d.x, &back, &hd));
        EXPECT_EQ(d.pos(), vec(vector).size());
        // Encoding the decoded record covers the fields that are not compared one by one, since a
        // field lost in decoding would change these bytes.
        EncBuf again;
        ASSERT_TRUE(codec(&again.x, &back, &hd));
        EXPECT_EQ(again.bytes(), vec(vector));
        // Only the decoded copy is released; rec points at the test's locals.
        release(codec, &back);
    };
    check(xdr_jobResizeRelease, &rel, "jobresize_release", 34, 0);
    check(xdr_rsrcInfoReply, &rsrc, "rsrcinfo_reply", 34, 0);
    check(xdr_hostSRInfoEnt, &host, "hostsr_v24", 24, 0);
    check(xdr_guarConsumer, &cons, "guarconsumer_kvs_v33", 33, TVQ_HDRBIT_GUARKVS);
}

TEST(SmallRequests, RoundTripsOfTheRequestsOtherSubsystemsSend) {
    TAVHeader h = hdrV(34);
    {
        char id[] = "normal", kv[] = "PRIORITY=10";
        // The comments field is left null on purpose. XDR has no null string, so it arrives as an
        // empty one and the receiver cannot tell the two apart.
        struct liveConfReq r = {LiC_ACTION_SET, LiC_OBJECT_QUEUE, id, kv, nullptr, 3};
        EncBuf e;
        ASSERT_TRUE(xdr_liveConfRequest(&e.x, &r, &h));
        EXPECT_GE(xdrsize_liveConfRequest(&r), (int)e.bytes().size());
        DecBuf d(e.bytes());
        struct liveConfReq back = {};
        ASSERT_TRUE(xdr_liveConfRequest(&d.x, &back, &h));
        EXPECT_EQ(back.actions, LiC_ACTION_SET);
        EXPECT_EQ(back.object_type, LiC_OBJECT_QUEUE);
        EXPECT_STREQ(back.key_value, "PRIORITY=10");
        EXPECT_STREQ(back.comments, "");
        EXPECT_EQ(back.seq, 3);
        release(xdr_liveConfRequest, &back);
    }
    {
        struct modRsvRequest r = {};
        r.s2 = (char *)"window";
        r.req.name = (char *)"rsv1";
        EncBuf e;
        ASSERT_TRUE(xdr_modRsvRequest(&e.x, &r, &h));
        EXPECT_GE(xdrsize_modRsvRequest(&r), (int)e.bytes().size());
        DecBuf d(e.bytes());
        struct modRsvRequest back = {};
        ASSERT_TRUE(xdr_modRsvRequest(&d.x, &back, &h));
        EXPECT_STREQ(back.s1, ""); /* NULL travels as empty */
        EXPECT_STREQ(back.s2, "window");
        EXPECT_STREQ(back.req.name, "rsv1");
        release(xdr_modRsvRequest, &back);
    }
    {
        char *text = nullptr;
        EncBuf e;
        ASSERT_TRUE(xdr_var_string4hdr(&e.x, &text, &h));
        EXPECT_EQ(e.bytes(), std::vector<unsigned char>(4, 0));
        std::vector<unsigned char> wire = {0, 0, 0, 2, 'o', 'k', 0, 0};
        DecBuf d(wire);
        // The pointer is still null from the encoding step, so the decoder has to supply the
        // storage, which free then gives back. The wire is a length of 2, \"ok\" and two bytes of
        // padding.
        ASSERT_TRUE(xdr_var_string4hdr(&d.x, &text, &h));
        EXPECT_STREQ(text, "ok");
        free(text);
        EXPECT_FALSE(xdr_var_string4hdr(&d.x, &text, nullptr));
    }
    {
        char h1[] = "h1", h2[] = "h2", cmd[] = "notify";
        char *hosts[] = {h1, h2};
        int slots[] = {4, 8};
        struct jobResizeRelease r = {};
        jobId32To64(&r.jobId, 3, 1);
        r.numHosts = 2;
        r.hosts = hosts;
        r.slots = slots;
        r.command = cmd;
        EncBuf e;
        ASSERT_TRUE(xdr_jobResizeRelease(&e.x, &r, &h));
        EXPECT_GE(xdrsize_jobResizeRelease(&r), (int)e.bytes().size());
        DecBuf d(e.bytes());
        struct jobResizeRelease back = {};
        ASSERT_TRUE(xdr_jobResizeRelease(&d.x, &back, &h));
        // The 64-bit id is compared as a whole, so a half lost or swapped on the wire would show.
        EXPECT_EQ(back.jobId, r.jobId);
        EXPECT_STREQ(back.hosts[1], "h2");
        EXPECT_EQ(back.slots[1], 8);
        release(xdr_jobResizeRelease, &back);
    }
    {
        struct powerPolicyNode node = {};
        node.name = (char *)"n";
        node.s4 = (char *)"";
        // Only the last of the five numbers is set, so a decoder that stops early or shifts the
        // array by one does not find the 5.
        node.i[4] = 5;
        struct powerEntries pe = {1, &node};
        struct rsrcInfoReply r = {7, 1, &pe};
        EncBuf e;
        ASSERT_TRUE(xdr_rsrcInfoReply(&e.x, &r, &h));
        EXPECT_GE(xdrSize_rsrcInfoReply(&r), (int)e.bytes().size());
        DecBuf d(e.bytes());
        struct rsrcInfoReply back = {};
        ASSERT_TRUE(xdr_rsrcInfoReply(&d.x, &back, &h));
        ASSERT_NE(back.entries, nullptr);
        ASSERT_EQ(back.entries->numNodes, 1);
        EXPECT_EQ(back.entries->nodes[0].i[4], 5);
        release(xdr_rsrcInfoReply, &back);
        EXPECT_EQ(back.entries, nullptr);
        /* without a count the entries do not travel */
        struct rsrcInfoReply none = {7, 0, &pe};
        EncBuf en;
        ASSERT_TRUE(xdr_rsrcInfoReply(&en.x, &none, &h));
        // The 8 bytes are two four-byte words, 7 and the count 0. The entries pointer is set, so
        // it is the count that decides what is sent.
        EXPECT_EQ(en.bytes().size(), 8u);
    }
}

} // namespace
