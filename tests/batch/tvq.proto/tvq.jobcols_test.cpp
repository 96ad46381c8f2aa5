/* Column-selective job packets: hand-written packets of the column table,
 * the order and gates of the columns, the lists whose count travels in a
 * column of its own, and the refusals of malformed packets.  Every record
 * is released with the packet's own free pass, so the sanitizer build
 * also checks that the columns free what they decode. */
#include "batch/tvq.proto/tvq.jobinfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "base/lib/lib.arena.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes vec(const char *name) {
    return golden("jobcols.hex", name);
}

Bytes cat(const Bytes &a, const Bytes &b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

/* A record with its request, the asked columns and the packet that ties
 * them; released by the packet's free pass, then as the query client
 * releases the request's own buffers. */
struct Packet {
    jobInfoReply r{};
    submitReq bill{};
    std::vector<int64_t> cols;
    jobInfoReplyCols list{};
    jobInfoQueryReply q{};
    u_int readTo = 0;

    Packet(const Packet &) = delete;
    explicit Packet(std::vector<int64_t> asked) : cols(std::move(asked)) {
        r.jobBill = &bill;
        list.numCols = (int)cols.size();
        list.cols = cols.data();
        q.colList = &list;
        q.jobInfo = &r;
    }
    ~Packet() {
        release();
        freeSubmitReqBuffers(&bill);
        xdrfree_complex_extJobInfoEnt(&r.ext);
    }
    void release() {
        XDR x;
        tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
        TAVHeader h = hdrV(34);
        EXPECT_TRUE(xdr_jobInfoQueryReply(&x, &q, &h));
        xdr_destroy(&x);
    }
    bool decode(const Bytes &b, int version = 34, int bits = 0) {
        DecBuf in(b);
        TAVHeader h = hdrV(version, bits);
        bool ok = xdr_jobInfoQueryReply(&in.x, &q, &h);
        readTo = in.pos();
        return ok;
    }
    bool encode(Bytes &out, int version = 34, int bits = 0, int *bitsOut = nullptr) {
        EncBuf buf(1 << 16);
        TAVHeader h = hdrV(version, bits);
        bool ok = xdr_jobInfoQueryReply(&buf.x, &q, &h);
        out = buf.bytes();
        if (bitsOut != nullptr) *bitsOut = h.reserved0;
        return ok;
    }
};

TEST(JobInfoColumns, EveryColumnButOneHasItsRow) {
    for (int64_t c = 0; c < JOBINFO_NCOLUMNS; c++) {
        int row = getJobInfoReplyColIndex(c);
        if (c == 65) {
            EXPECT_EQ(row, -1);
            continue;
        }
        ASSERT_GE(row, 0) << c;
        EXPECT_EQ(jobInfoReplyXdrFunc[row].colId, c);
    }
    EXPECT_EQ(getJobInfoReplyColIndex(108), -1);
    EXPECT_EQ(getJobInfoReplyColIndex(-1), -1);
    EXPECT_EQ(getJobInfoReplyColIndex(97), 101) << "the first of the two rows of 97";
    EXPECT_EQ(jobInfoReplyXdrFunc[105].colId, 97);
}

/* Columns travel in the asked order, a number without a row codes
 * nothing, and a column asked twice is coded twice. */
TEST(JobInfoColumns, ScalarColumnsTravelInTheAskedOrder) {
    std::vector<int64_t> asked = {15, 2, 65, 0, 86, 6, 9, 14, 99, 84, 22, 17};
    Packet p(asked);
    ASSERT_TRUE(p.decode(vec("cols_basic")));
    EXPECT_EQ(p.readTo, vec("cols_basic").size());
    EXPECT_STREQ(p.bill.command, "ls -l");
    EXPECT_STREQ(p.r.userName, "alice");
    EXPECT_EQ(p.r.jobId, (4LL << 32) | 123);
    EXPECT_EQ(p.r.reasons, 17);
    EXPECT_EQ(p.r.avgMem, 3000000000LL) << "the long column after the short one";
    EXPECT_EQ(p.r.srcJobId, (1LL << 32) | 5);
    EXPECT_EQ(p.r.endTime, 2000);
    EXPECT_FLOAT_EQ(p.r.cpuTime, 1.5f);

    /* Encoding the record sends the reasons it holds, the later of the
     * two, for both columns. */
    Bytes want = vec("cols_basic");
    want[43] = 0x11;
    Bytes out;
    ASSERT_TRUE(p.encode(out));
    EXPECT_EQ(out, want);

    /* Before version 26 the forwarded job's ID words travel but are not
     * joined. */
    Packet old(asked);
    old.r.srcJobId = 77;
    ASSERT_TRUE(old.decode(vec("cols_basic"), 25));
    EXPECT_EQ(old.r.srcJobId, 0);
    EXPECT_STREQ(old.r.userName, "alice");
}

TEST(JobInfoColumns, ListsFollowTheirCountColumns) {
    Packet p({4, 5, 70, 71, 101, 102});
    for (int round = 0; round < 2; round++) {
        /* The second round decodes into the lists of the first, as a
         * reader that does not release between packets would. */
        ASSERT_TRUE(p.decode(vec("cols_lists"))) << round;
        ASSERT_EQ(p.r.numToHosts, 2);
        EXPECT_STREQ(p.r.toHosts[0], "hA");
        EXPECT_STREQ(p.r.toHosts[1], "hB");
        ASSERT_EQ(p.r.nallocslot, 1);
        EXPECT_STREQ(p.r.allocslot[0], "4*hA");
        ASSERT_EQ(p.bill.numAskedHosts, 1);
        EXPECT_STREQ(p.bill.askedHosts[0], "hC");
    }
    Bytes out;
    ASSERT_TRUE(p.encode(out));
    EXPECT_EQ(out, vec("cols_lists"));
}

TEST(JobInfoColumns, MalformedPacketsAreRefused) {
    struct Case {
        const char *what;
        std::vector<int64_t> cols;
        const char *bytes;
        std::function<void(Packet &)> before;
        std::function<void(const Packet &)> after;
    };
    auto none = [](Packet &) {};
    auto noHosts = [](const Packet &p) { EXPECT_EQ(p.r.toHosts, nullptr); };
    const Case cases[] = {
        {"a column above 107", {1, 108}, "bad_word", none, nullptr},
        {"a list whose count column did not come first: the count of an earlier record is not used",
         {5},
         "bad_list_without_count",
         [](Packet &p) { p.r.numToHosts = 1; },
         noHosts},
        {"a count asked again after its list", {4, 5, 4}, "bad_count_after_list", none, nullptr},
        {"a list longer than the packet",
         {4, 5},
         "bad_list_too_long",
         none,
         [](const Packet &p) {
             EXPECT_EQ(p.r.numToHosts, 0);
             EXPECT_EQ(p.r.toHosts, nullptr);
         }},
        {"a negative count", {70, 71}, "bad_negative_count", none, nullptr},
        {"a limit count beyond the packet", {55}, "bad_rlimits_count", none, nullptr},
        {"signal pairs beyond the packet",
         {95},
         "bad_pairs_count",
         none,
         [](const Packet &p) { EXPECT_EQ(p.r.ext.sigExt.numkvs, 0); }},
        {"GPU messages beyond the packet",
         {91},
         "bad_pairs_count",
         none,
         [](const Packet &p) {
             EXPECT_EQ(p.r.numExternalMsg, 0);
             EXPECT_EQ(p.r.externalMsg, nullptr);
         }},
        {"GPU hosts beyond the packet",
         {94},
         "bad_gpu_hosts",
         none,
         [](const Packet &p) { EXPECT_EQ(p.r.ext.gpuAlloc, nullptr); }},
        {"a GPU record cut short",
         {94},
         "bad_gpu_task",
         none,
         [](const Packet &p) { EXPECT_EQ(p.r.ext.gpuAlloc, nullptr); }},
        {"an id/string set with more entries than a set holds", {73}, "bad_idset_full", none, nullptr},
        {"a planned start that is not a number",
         {104},
         "bad_planstart_text",
         none,
         [](const Packet &p) { EXPECT_EQ(p.r.ext.flag & EXTJOBINFO_PLANNED, 0); }},
    };
    for (const Case &c : cases) {
        Packet p(c.cols);
        c.before(p);
        EXPECT_FALSE(p.decode(vec(c.bytes))) << c.what;
        if (c.after) c.after(p);
    }

    Packet noBill({3});
    noBill.r.jobBill = nullptr;
    EXPECT_FALSE(noBill.decode(vec("cols_bill_short"))) << "the request column needs a request";
    noBill.r.jobBill = &noBill.bill;
}

/* Every packet cut short fails, whichever column the cut falls in, and
 * what was decoded before the cut is released by the free pass. */
TEST(JobInfoColumns, TruncatedPacketsFailCleanly) {
    struct Case {
        const char *bytes;
        std::vector<int64_t> cols;
    };
    const Case cases[] = {
        {"cols_basic", {15, 2, 65, 0, 86, 6, 9, 14, 99, 84, 22, 17}},
        {"cols_lists", {4, 5, 70, 71, 101, 102}},
        {"cols_bill_short", {3, 13}},
        {"cols_rlimits_14", {55}},
        {"cols_idsets", {73, 89, 93, 104}},
        {"cols_gpu", {94, 91, 95}},
        {"cols_prinfo", {78, 75}},
    };
    for (const Case &c : cases) {
        Bytes whole = vec(c.bytes);
        for (size_t n = 0; n < whole.size(); n++) {
            Packet p(c.cols);
            EXPECT_FALSE(p.decode(Bytes(whole.begin(), whole.begin() + (long)n)))
                << c.bytes << " cut at " << n;
        }
    }
}

TEST(JobInfoColumns, EncoderRefusesWhatNoPeerCouldRead) {
    {
        Packet p({5});
        char host[] = "hA";
        char *hosts[] = {host};
        p.r.numToHosts = 1;
        p.r.toHosts = hosts;
        Bytes out;
        EXPECT_FALSE(p.encode(out)) << "a list without its count column";
        p.r.toHosts = nullptr;
        p.r.numToHosts = 0;
    }
    {
        Packet p({78});
        p.r.firstJobId = NOT_ENCODE_FIRST_JOB_ID;
        Bytes out;
        EXPECT_FALSE(p.encode(out));
    }
    {
        Packet p({0, 108});
        Bytes out;
        EXPECT_FALSE(p.encode(out));
    }
    {
        Packet p({89});
        for (int k = 0; k < 41; k++)
            ASSERT_EQ(add_pair2submit_ext(&p.bill.submitExt, 2000 + k, "v"), 0);
        Bytes out;
        EXPECT_FALSE(p.encode(out)) << "the whole list does not fit one set";
        freeSubmitExt(&p.bill.submitExt);
    }
}

/* The release of a record decoded into the arena frees what its columns
 * keep on the heap (lists, nested records, the closing pairs) and leaves
 * the values and arena texts for the reader's clear; the sanitizer build
 * sees anything it failed to free. */
TEST(JobInfoColumns, ArenaReleaseFreesOnlyWhatLivesOutsideTheArena) {
    struct Case {
        const char *name;
        std::vector<int64_t> cols;
        Bytes packet;
        int bits;
        std::function<void(const Packet &, const tqArena &)> check;
    };
    auto inArena = [](const tqArena &a, const void *p) { return p != nullptr && tq_arenaOwns(&a, p) != 0; };
    Case cases[] = {
        {"scalars and texts",
         {15, 2, 65, 0, 86, 6, 9, 14, 99, 84, 22, 17},
         vec("cols_basic"),
         0,
         [&](const Packet &p, const tqArena &a) {
             EXPECT_TRUE(inArena(a, p.bill.command));
             EXPECT_TRUE(inArena(a, p.r.userName));
             EXPECT_EQ(p.r.reasons, 17);
         }},
        {"short request",
         {3, 13},
         vec("cols_bill_short"),
         0,
         [&](const Packet &p, const tqArena &a) {
             EXPECT_TRUE(inArena(a, p.bill.jobName));
             EXPECT_TRUE(inArena(a, p.bill.fromHost));
             EXPECT_TRUE(inArena(a, p.bill.app));
         }},
        {"lists",
         {4, 5, 70, 71, 101, 102},
         vec("cols_lists"),
         0,
         [&](const Packet &p, const tqArena &) {
             EXPECT_EQ(p.r.toHosts, nullptr);
             EXPECT_EQ(p.r.numToHosts, 0);
             EXPECT_EQ(p.r.allocslot, nullptr);
             EXPECT_EQ(p.bill.askedHosts, nullptr);
         }},
        {"nested records and closing pairs",
         {94, 91, 95},
         cat(vec("cols_gpu"), vec("cols_sigext_tail")),
         JOBINFO_HDR_SIGEXT,
         [&](const Packet &p, const tqArena &) {
             EXPECT_EQ(p.r.ext.gpuAlloc, nullptr);
             EXPECT_EQ(p.r.externalMsg, nullptr);
             EXPECT_EQ(p.r.ext.sigExt.kvs, nullptr);
             EXPECT_EQ(p.r.ext.sigExt.numkvs, 0);
         }},
    };
    for (auto &c : cases) {
        tqArena arena = {nullptr};
        {
            Packet p(c.cols);
            jobInfoReplySetArena(&arena);
            ASSERT_TRUE(p.decode(c.packet, 34, c.bits)) << c.name;
            TAVHeader h = hdrV(34, c.bits);
            jobInfoReplyReleaseArenaCols(&p.q, &h);
            jobInfoReplySetArena(nullptr);
            c.check(p, arena);
            /* as the reader does: the arena reset, the record cleared */
            tq_arenaReset(&arena);
            memset(&p.r, 0, sizeof p.r);
            memset(&p.bill, 0, sizeof p.bill);
            p.r.jobBill = &p.bill;
        }
        tq_arenaFree(&arena);
    }
}

/* A reader decodes the records of a listing one over the other where the
 * column list allows it (released, arena reset, no clear in between).
 * Each record must then read as the same record decoded into a cleared
 * one, whichever record came before it: a record full of values, and one
 * where texts are empty, lists and records absent and numbers zero. */
TEST(JobInfoColumns, ARecordDecodedOverThePreviousReadsAsAFreshOne) {
    const std::vector<int64_t> cols = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 16, 39,  13, 15, 14,
                                       99, 17, 22, 43, 52, 55, 98, 66, 84, 85, 87, 70, 101, 62, 25};
    ASSERT_EQ(1, jobInfoReplyColsRefill((int)cols.size(), cols.data()));
    auto full = [](Packet &p) {
        jobInfoReply &r = p.r;
        submitReq &b = p.bill;
        r.jobId = (3LL << 32) | 41;
        r.status = 4;
        r.userName = strdup("alice");
        b.jobName = strdup("job41");
        b.queue = strdup("night");
        b.fromHost = strdup("hostA");
        b.submitTime = 1000;
        r.numToHosts = 2;
        r.toHosts = static_cast<char **>(calloc(2, sizeof(char *)));
        r.toHosts[0] = strdup("h1");
        r.toHosts[1] = strdup("h2");
        r.reasons = 9;
        r.srcJobId = 77;
        r.srcCluster = strdup("east");
        r.isInProvisioning = 1;
        r.qgInfo = static_cast<struct qgInfo *>(calloc(1, sizeof(struct qgInfo)));
        r.qgInfo->flag = 2;
        r.qgInfo->requestId = strdup("rq");
        for (size_t i = 0; i < sizeof r.counter / sizeof r.counter[0]; i++)
            r.counter[i] = (int)i + 1;
        r.jType = 1;
        b.app = strdup("app1");
        b.command = strdup("sleep 10");
        r.avgMem = 3000000000LL;
        r.cpuTime = 2.5f;
        r.endTime = 5000;
        b.network.options = 1;
        b.network.nInstance = 2;
        b.network.nProtocol = 1;
        b.network.protocols = strdup("tcp");
        for (int i = 0; i < SUBREQ_NLIMITS; i++) {
            b.rLimits[i] = i + 10;
            b.rLimits64[i] = 4000000000LL + i;
        }
        for (float &v : r.apsValues)
            v = 1.25f;
        r.apsFlag = 3;
        r.apsTime = 600;
        r.dstJobId = 88;
        r.runRusage.nthreads = 6;
        r.nallocslot = 0;
        b.numAskedHosts = 0;
        r.startTime = 4000;
        r.excptMask = 5;
    };
    auto empty = [](Packet &p) {
        p.r.userName = strdup("");
        p.bill.jobName = strdup("");
        p.bill.queue = strdup("");
        p.bill.fromHost = strdup("");
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            p.bill.rLimits[i] = p.bill.rLimits64[i] = -1;
    };
    auto bytesOf = [&](const std::function<void(Packet &)> &fill) {
        Packet p(cols);
        fill(p);
        p.r.billVersion = 34;
        Bytes out;
        EXPECT_TRUE(p.encode(out));
        return out;
    };
    /* what the record reads as: its columns encoded again */
    auto reread = [&](Packet &p) {
        p.r.billVersion = 34;
        Bytes out;
        EXPECT_TRUE(p.encode(out));
        return out;
    };
    const Bytes a = bytesOf(full), b = bytesOf(empty);
    ASSERT_NE(a, b);
    for (const auto &order : {std::make_pair(a, b), std::make_pair(b, a)}) {
        tqArena arena = {nullptr};
        Bytes fresh, over;
        /* the arena's texts given back, the record left empty for the
         * packet's own release */
        auto release = [&arena](Packet &p) {
            jobInfoReplySetArena(&arena);
            TAVHeader h = hdrV(34);
            jobInfoReplyReleaseArenaCols(&p.q, &h);
            jobInfoReplySetArena(nullptr);
            tq_arenaReset(&arena);
            memset(&p.r, 0, sizeof p.r);
            memset(&p.bill, 0, sizeof p.bill);
            p.r.jobBill = &p.bill;
        };
        {
            Packet p(cols);
            jobInfoReplySetArena(&arena);
            ASSERT_TRUE(p.decode(order.second));
            jobInfoReplySetArena(nullptr);
            fresh = reread(p);
            release(p);
        }
        {
            Packet p(cols);
            jobInfoReplySetArena(&arena);
            ASSERT_TRUE(p.decode(order.first));
            TAVHeader h = hdrV(34);
            jobInfoReplyReleaseArenaCols(&p.q, &h);
            tq_arenaReset(&arena);
            ASSERT_TRUE(p.decode(order.second));
            jobInfoReplySetArena(nullptr);
            over = reread(p);
            release(p);
        }
        tq_arenaFree(&arena);
        EXPECT_EQ(fresh, order.second);
        EXPECT_EQ(over, fresh) << (order.first == a ? "empty over full" : "full over empty");
    }
}

/* Only lists of such codecs may be decoded over: not an empty list, one
 * with a number beyond the table, nor one with a codec that adds to what
 * the record holds (extension values, the planned start flag) or keeps
 * nested records of its own. */
TEST(JobInfoColumns, OnlyRefillingColumnListsMayBeDecodedOver) {
    struct Case {
        std::vector<int64_t> cols;
        int refills;
    } cases[] = {
        {{0, 2, 1, 3, 4, 5, 6, 7, 8, 10}, 1},
        {{65, 0, -1}, 1},
        {{}, 0},
        {{0, 108}, 0},
        {{0, 104}, 0},
        {{0, 73}, 0},
        {{93}, 0},
        {{58}, 0},
        {{33}, 0},
        {{78}, 0},
        {{94}, 0},
        {{95}, 0},
        {{71}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.refills, jobInfoReplyColsRefill((int)c.cols.size(), c.cols.data())) << c.cols.size();
}

TEST(JobInfoColumns, RequestTravelsShortFromNewerPeers) {
    Packet p({3, 13});
    ASSERT_TRUE(p.decode(vec("cols_bill_short")));
    EXPECT_STREQ(p.bill.jobName, "j1");
    EXPECT_STREQ(p.bill.queue, "normal");
    EXPECT_STREQ(p.bill.fromHost, "hA");
    EXPECT_EQ(p.bill.submitTime, 100);
    EXPECT_STREQ(p.bill.app, "app");
    p.r.billVersion = 34;
    Bytes out;
    ASSERT_TRUE(p.encode(out));
    EXPECT_EQ(out, vec("cols_bill_short"));
}

/* An old peer sends the full request, which decodes into fixed buffers;
 * a string column before it must not leave a short heap string where the
 * request expects its buffer. */
TEST(JobInfoColumns, FullRequestFromOldPeerGetsItsOwnBuffers) {
    Bytes req = golden("submit.hex", "subreq_minimal_v34");
    submitReq src{};
    ASSERT_EQ(allocSubmitReqBuffers(&src), 0);
    {
        DecBuf in(req);
        TAVHeader h = hdrV(34);
        ASSERT_TRUE(xdr_submitReq(&in.x, &src, &h));
    }
    std::string longName(200, 'e');
    strcpy(src.errFile, longName.c_str());

    Bytes first, second;
    {
        Packet p({23});
        free(p.bill.errFile);
        p.bill.errFile = strdup("e");
        ASSERT_TRUE(p.encode(first, 23));
    }
    {
        jobInfoReply r{};
        r.jobBill = &src;
        std::vector<int64_t> cols = {3};
        jobInfoReplyCols list{1, cols.data()};
        jobInfoQueryReply q{&list, &r};
        EncBuf buf(1 << 16);
        TAVHeader h = hdrV(23);
        ASSERT_TRUE(xdr_jobInfoQueryReply(&buf.x, &q, &h));
        second = buf.bytes();
    }
    /* The reader prepares the request with its fixed buffers. */
    Packet p({23, 3});
    ASSERT_EQ(allocSubmitReqBuffers(&p.bill), 0);
    ASSERT_TRUE(p.decode(cat(first, second), 23));
    EXPECT_EQ(p.readTo, first.size() + second.size());
    EXPECT_STREQ(p.bill.errFile, longName.c_str());
    EXPECT_STREQ(p.bill.command, "ls");

    XDR x;
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    TAVHeader h = hdrV(34);
    xdr_submitReq(&x, &src, &h);
    xdr_destroy(&x);
    freeSubmitReqBuffers(&src);
}

TEST(JobInfoColumns, LimitsKeepTwelveAndMarkTheMissingOnes) {
    struct Case {
        const char *bytes;
        int64_t col;
        int64_t want[SUBREQ_NLIMITS];
    };
    const Case cases[] = {
        {"cols_rlimits_14", 55, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"cols_rlimits_10", 55, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1}},
        {"cols_rlimits64_2", 98, {5000000000LL, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case &c : cases) {
        Packet p({c.col});
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            p.bill.rLimits[i] = 99, p.bill.rLimits64[i] = 99;
        ASSERT_TRUE(p.decode(vec(c.bytes))) << c.bytes;
        EXPECT_EQ(p.readTo, vec(c.bytes).size()) << c.bytes << ": extra limits are read and dropped";
        for (int i = 0; i < SUBREQ_NLIMITS; i++) {
            int64_t got = c.col == 55 ? p.bill.rLimits[i] : p.bill.rLimits64[i];
            EXPECT_EQ(got, c.want[i]) << c.bytes << " limit " << i;
        }
    }

    Packet p({55, 52, 98});
    const int64_t limits[SUBREQ_NLIMITS] = {1, 2, 3000000000LL, 4, 5, 6, 7, 8, 9, 10, 70, 12};
    memcpy(p.bill.rLimits64, limits, sizeof limits);
    Bytes out;
    ASSERT_TRUE(p.encode(out));
    EXPECT_EQ(out, vec("cols_limits_enc"));
}

TEST(JobInfoColumns, ExtensionValuesTravelInIdStringSets) {
    Packet p({73, 89, 93, 104});
    ASSERT_EQ(add_pair2submit_ext(&p.bill.submitExt, JIR_KEY_XSENDCMD, "old"), 0);
    ASSERT_TRUE(p.decode(vec("cols_idsets")));
    EXPECT_STREQ(get_pairFromSubmit_ext(p.bill.submitExt, JIR_KEY_REQUEUETIME), "2");
    EXPECT_STREQ(get_pairFromSubmit_ext(p.bill.submitExt, JIR_KEY_PENDTIMELIMIT), "10");
    EXPECT_EQ(get_pairFromSubmit_ext(p.bill.submitExt, JIR_KEY_ABSRUNLIMIT), nullptr)
        << "a column keeps only its own key";
    EXPECT_EQ(get_pairFromSubmit_ext(p.bill.submitExt, JIR_KEY_XSENDCMD), nullptr)
        << "an empty set clears the value held";
    EXPECT_NE(p.r.ext.flag & EXTJOBINFO_PLANNED, 0);
    EXPECT_EQ(p.r.ext.futureAlloc.allocStartTime, 1700000000);

    Packet e({89, 90, 73});
    ASSERT_EQ(add_pair2submit_ext(&e.bill.submitExt, JIR_KEY_PENDTIMELIMIT, "10"), 0);
    ASSERT_EQ(add_pair2submit_ext(&e.bill.submitExt, JIR_KEY_ABSRUNLIMIT, "5"), 0);
    Bytes out;
    ASSERT_TRUE(e.encode(out));
    EXPECT_EQ(out, vec("cols_idsets_enc"));

    /* A planned start travels only for a planned allocation. */
    Packet plan({104});
    plan.r.ext.futureAlloc.allocStartTime = 5;
    ASSERT_TRUE(plan.encode(out));
    EXPECT_EQ(out, Bytes({0, 0, 0, 0}));
    plan.r.ext.flag = EXTJOBINFO_PLANNED;
    ASSERT_TRUE(plan.encode(out));
    Packet back({104});
    ASSERT_TRUE(back.decode(out));
    EXPECT_EQ(back.r.ext.futureAlloc.allocStartTime, 5);
}

TEST(JobInfoColumns, GpuAllocationAndSignalPairs) {
    std::vector<int64_t> asked = {94, 91, 95};
    Bytes packet = cat(vec("cols_gpu"), vec("cols_sigext_tail"));
    Packet p(asked);
    ASSERT_TRUE(p.decode(packet, 34, JOBINFO_HDR_SIGEXT));
    EXPECT_EQ(p.readTo, packet.size());
    const gpuJobData *ga = p.r.ext.gpuAlloc;
    ASSERT_NE(ga, nullptr);
    ASSERT_EQ(ga->num_hosts, 1);
    EXPECT_STREQ(ga->hData[0].hostname, "hA");
    EXPECT_EQ(ga->hData[0].ngpus, 2) << "distinct GPUs over the host's tasks";
    ASSERT_EQ(ga->hData[0].num_task, 2);
    ASSERT_EQ(ga->hData[0].tdata[1].numkvs, 1);
    EXPECT_STREQ(ga->hData[0].tdata[1].kvs[0].val, "v");
    EXPECT_EQ(ga->hData[0].tdata[1].gdata[0]->id, 1);
    ASSERT_EQ(p.r.numExternalMsg, 1);
    EXPECT_STREQ(p.r.externalMsg[0]->desc, "x:gpus=2");
    ASSERT_EQ(p.r.ext.sigExt.numkvs, 1);
    EXPECT_STREQ(p.r.ext.sigExt.kvs[0].key, "K") << "the closing pairs replace the column's";

    /* Without the header bit the packet ends after the columns. */
    Packet plain(asked);
    ASSERT_TRUE(plain.decode(vec("cols_gpu"), 34));
    EXPECT_EQ(plain.readTo, vec("cols_gpu").size());
    ASSERT_EQ(plain.r.ext.sigExt.numkvs, 1);
    EXPECT_STREQ(plain.r.ext.sigExt.kvs[0].key, "SIGKILL");

    /* And back: what the decoder holds encodes to a packet that decodes
     * the same. */
    Bytes out;
    int bits = 0;
    ASSERT_TRUE(p.encode(out, 34, JOBINFO_HDR_SIGEXT, &bits));
    Packet again(asked);
    ASSERT_TRUE(again.decode(out, 34, bits));
    EXPECT_EQ(again.readTo, out.size());
    ASSERT_NE(again.r.ext.gpuAlloc, nullptr);
    EXPECT_EQ(again.r.ext.gpuAlloc->hData[0].tdata[0].ngpus, 2);
    EXPECT_STREQ(again.r.externalMsg[0]->desc, "x:gpus=2");
    EXPECT_STREQ(again.r.ext.sigExt.kvs[0].val, "V");
}

/* The columns that carry nested records come back whole; the usage's
 * key-value list travels only to a version-34 peer, and an estimate is
 * always there after decoding. */
TEST(JobInfoColumns, NestedRecordColumnsRoundTrip) {
    std::vector<int64_t> asked = {33, 11, 72, 58, 87, 43, 66, 16, 52};
    Packet src(asked);
    hRusage hosts[2] = {};
    hosts[0].hostName = (char *)"hostA";
    hosts[0].mem = 5;
    hosts[0].pkvps.daemon_time = (char *)"t";
    hosts[1].hostName = (char *)"NULL";
    hosts[1].mem = 6;
    src.r.numHostRusage = 2;
    src.r.hostRusage = hosts;
    char *qgHosts[] = {(char *)"q1"};
    qgInfo qg{1, 2, 3, (char *)"req", 1, qgHosts, 0, nullptr};
    src.r.qgInfo = &qg;
    src.r.runRusage.mem = 10;
    src.r.runRusage.nthreads = 4;
    addKVPairs(&src.r.runRusage.KVP, "k", "v");
    src.bill.network = {1, 2, 3, (char *)"tcp"};
    src.r.apsValues[2] = 2.5f;
    src.r.apsFlag = 7;
    src.r.apsTime = 8;
    src.r.counter[13] = 14;
    src.bill.rLimits64[10] = 5000000000LL;

    for (int version : {34, 33}) {
        Bytes out;
        ASSERT_TRUE(src.encode(out, version)) << version;
        Packet d(asked);
        ASSERT_TRUE(d.decode(out, version)) << version;
        EXPECT_EQ(d.readTo, out.size());
        ASSERT_EQ(d.r.numHostRusage, 1) << "only real hosts travel";
        EXPECT_STREQ(d.r.hostRusage[0].hostName, "hostA");
        ASSERT_NE(d.r.qgInfo, nullptr);
        EXPECT_STREQ(d.r.qgInfo->requestId, "req");
        ASSERT_NE(d.r.estResults, nullptr) << "a decoder always holds an estimate";
        EXPECT_EQ(d.r.runRusage.mem, 10);
        EXPECT_EQ(d.r.runRusage.nthreads, 4);
        EXPECT_EQ(d.r.runRusage.KVP.numKVP, version == 34 ? 1 : 0);
        EXPECT_STREQ(d.bill.network.protocols, "tcp");
        EXPECT_EQ(d.bill.network.nProtocol, 3);
        EXPECT_FLOAT_EQ(d.r.apsValues[2], 2.5f);
        EXPECT_EQ(d.r.apsTime, 8);
        EXPECT_EQ(d.r.counter[13], 14);
        EXPECT_EQ(d.bill.rLimits[10], -1) << "a process limit beyond an int";
    }
    src.r.hostRusage = nullptr;
    src.r.numHostRusage = 0;
    src.r.qgInfo = nullptr;
    src.bill.network.protocols = nullptr;
}

TEST(JobInfoColumns, GpuMessageIsTheFirstThatDescribesGpus) {
    jobExternalMsg m1{0, 1, (char *)"a:gpus=1", 0, 0, 0, 0, nullptr};
    jobExternalMsg m2{0, 0, (char *)"note", 0, 0, 0, 0, nullptr};
    jobExternalMsg m3{0, 0, (char *)"b:gpus=4", 0, 0, 0, 0, nullptr};
    jobExternalMsg *msgs[] = {&m1, &m2, &m3};
    Packet p({91});
    p.r.numExternalMsg = 3;
    p.r.externalMsg = msgs;
    Bytes out, none;
    bool ok = p.encode(out);
    p.r.numExternalMsg = 2; /* only the first two: none describes GPUs */
    bool okNone = p.encode(none);
    p.r.externalMsg = nullptr;
    p.r.numExternalMsg = 0;
    ASSERT_TRUE(ok);
    EXPECT_EQ(out, vec("cols_gpupost_enc"));
    ASSERT_TRUE(okNone);
    EXPECT_EQ(none, Bytes({0, 0, 0, 0}));
}

TEST(JobInfoColumns, PendingReasonsHoldTheOneRecordThatTravels) {
    /* the peer's count claims 2^20 records; holding room for all of them
     * (and a count that says so) would promise records that never came */
    Packet p({78, 75});
    ASSERT_TRUE(p.decode(vec("cols_prinfo_bigcount")));
    ASSERT_EQ(p.r.numPendingReasonInfo, 1);
    ASSERT_NE(p.r.pendingReasonInfo, nullptr);
    EXPECT_EQ(p.r.pendingReasonInfo->infoWord4, 4);
    EXPECT_EQ(p.r.pendState, 3);
    Bytes out;
    ASSERT_TRUE(p.encode(out));
    EXPECT_EQ(out, vec("cols_prinfo"));
}

TEST(JobInfoColumns, PendingReasonsTravelOnlyForTheFirstJob) {
    {
        Packet p({78, 75});
        ASSERT_TRUE(p.decode(vec("cols_prinfo")));
        EXPECT_EQ(p.r.firstJobId, 0);
        ASSERT_EQ(p.r.numPendingReasonInfo, 1);
        ASSERT_NE(p.r.pendingReasonInfo, nullptr);
        EXPECT_EQ(p.r.pendingReasonInfo->numCandidates, 1);
        EXPECT_EQ(p.r.pendingReasonInfo->infoWord4, 4);
        EXPECT_EQ(p.r.pendState, 3);
        Bytes out;
        ASSERT_TRUE(p.encode(out));
        EXPECT_EQ(out, vec("cols_prinfo"));
    }
    {
        Packet p({78, 75});
        ASSERT_TRUE(p.decode(vec("cols_prinfo_shared")));
        EXPECT_EQ(p.r.firstJobId, (1LL << 32) | 123);
        EXPECT_EQ(p.r.pendingReasonInfo, nullptr);
        EXPECT_EQ(p.r.numPendingReasonInfo, 0);
        EXPECT_EQ(p.r.pendState, 3);
        Bytes out;
        ASSERT_TRUE(p.encode(out));
        EXPECT_EQ(out, vec("cols_prinfo_shared"));
    }
    {
        Packet p({78, 75});
        p.r.firstJobId = 55;
        ASSERT_TRUE(p.decode(Bytes({0, 0, 0, 3}), 33)) << "an older peer sends no pending reasons";
        EXPECT_EQ(p.r.firstJobId, 0);
        EXPECT_EQ(p.r.pendState, 3);
    }
}

TEST(JobInfoColumns, PacketWithoutColumnsCarriesTheExtension) {
    for (bool emptyList : {false, true}) {
        Packet src({});
        if (!emptyList) src.q.colList = nullptr;
        src.r.ext.numReqSlot = 6;
        Bytes out;
        int bits = 0;
        ASSERT_TRUE(src.encode(out, 34, 0, &bits));
        EXPECT_NE(bits & JOBINFO_HDR_EXT, 0);

        Packet d({});
        ASSERT_TRUE(d.decode(out, 34, bits));
        EXPECT_EQ(d.readTo, out.size());
        EXPECT_EQ(d.r.ext.numReqSlot, 6);

        Packet old({});
        old.r.ext.numReqSlot = 9;
        ASSERT_TRUE(old.decode(out, 34)) << "a version-34 header without the bit";
        EXPECT_EQ(old.readTo, 0u);
        EXPECT_EQ(old.r.ext.numReqSlot, 9);
    }
}

/* The estimate sizes a buffer for the full record: the record must fit. */
TEST(JobInfoColumns, FullRecordFitsItsSizeEstimate) {
    Bytes req = golden("submit.hex", "subreq_minimal_v34");
    submitReq bill{};
    ASSERT_EQ(allocSubmitReqBuffers(&bill), 0);
    {
        DecBuf in(req);
        TAVHeader h = hdrV(34);
        ASSERT_TRUE(xdr_submitReq(&in.x, &bill, &h));
    }
    std::string big(301, 'x');
    char user[JOBINFO_USERNAMELEN + 1] = "someone";
    std::string host(64, 'h');
    char *hosts[] = {host.data(), host.data(), host.data()};
    char *texts[] = {big.data(), big.data()};
    float loads[4] = {1, 2, 3, 4};
    int reasons[5] = {1, 2, 3, 4, 5};
    jobExternalMsg msg{0, 0, big.data(), 1, 2, 3, 4, big.data()};
    jobExternalMsg *msgs[] = {&msg, &msg};
    hRusage usage[2] = {};
    for (hRusage &u : usage) {
        u.hostName = host.data();
        u.pkvps.daemon_time = big.data();
    }
    networkAlloc net[2] = {{big.data(), 1}, {big.data(), 2}};

    jobInfoReply r{};
    r.jType = 1;
    r.userName = user;
    r.jobBill = &bill;
    r.numToHosts = 3;
    r.toHosts = hosts;
    r.nallocslot = 3;
    r.allocslot = hosts;
    r.numV21Names = 3;
    r.ver21Names = hosts;
    r.numV30Names = 3;
    r.ver30Names = hosts;
    r.numV15Texts = 2;
    r.ver15Texts = texts;
    r.nIdx = 2;
    r.loadSched = loads;
    r.loadStop = loads + 2;
    r.numReasons = 5;
    r.reasonTb = reasons;
    r.numExternalMsg = 2;
    r.externalMsg = msgs;
    r.numHostRusage = 2;
    r.hostRusage = usage;
    r.numNetworkAlloc = 2;
    r.networkAlloc = net;
    for (char **s : {&r.execHome, &r.execCwd, &r.execUsername, &r.ver5Text1, &r.ver12Text, &r.additionalInfo,
                     &r.chargeGroup, &r.combinedResReq, &r.effectiveResReq, &r.srcCluster, &r.dstCluster,
                     &r.outputdir, &r.apsdetail})
        *s = big.data();
    r.ext.numReqSlot = 3;

    unsigned est = jobInfoReplyXdrBufLen(&r);
    {
        EncBuf roomy(1 << 20);
        TAVHeader h0 = hdrV(34);
        ASSERT_TRUE(xdr_jobInfoReply(&roomy.x, &r, &h0));
        ASSERT_LE(roomy.bytes().size(), est);
    }
    std::vector<char> buf(est);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), est, XDR_ENCODE);
    TAVHeader h = hdrV(34);
    EXPECT_TRUE(xdr_jobInfoReply(&x, &r, &h)) << "estimate " << est;
    xdr_destroy(&x);

    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    xdr_submitReq(&x, &bill, &h);
    xdr_destroy(&x);
    freeSubmitReqBuffers(&bill);
}

} // namespace

/* A list vouched for is taken without a comparison only while its look-up
 * is the last one: after another list's, the vouched buffer decodes by its
 * own columns again. */
TEST(JobInfoColumns, AVouchedListDecodesByItsOwnColumnsWhateverWasLookedUpSince) {
    const std::vector<int64_t> mine = {0, 2, 3, 4, 5, 10};
    const std::vector<int64_t> other = {5, 4, 3, 2, 0};
    auto bytesOf = [&](Packet &p) {
        p.r.jobId = 41;
        p.r.userName = strdup("alice");
        p.bill.queue = strdup("night");
        p.bill.fromHost = strdup("hostA");
        p.bill.jobName = strdup("job41");
        p.bill.submitTime = 1000;
        p.r.billVersion = 34;
        Bytes out;
        EXPECT_TRUE(p.encode(out));
        return out;
    };
    struct Case {
        const char *name;
        std::function<void()> since;
    } cases[] = {
        {"nothing", [] {}},
        {"another list", [&] { (void)jobInfoReplyColsRefill((int)other.size(), other.data()); }},
        {"another list, then the same one elsewhere",
         [&] {
             (void)jobInfoReplyColsRefill((int)other.size(), other.data());
             std::vector<int64_t> copy = mine;
             (void)jobInfoReplyColsRefill((int)copy.size(), copy.data());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes sent;
        {
            Packet src(mine);
            sent = bytesOf(src);
        }
        Packet p(mine);
        (void)jobInfoReplyColsRefill((int)p.cols.size(), p.cols.data());
        jobInfoReplyColsVouch((int)p.cols.size(), p.cols.data(), jobInfoReplyColsStamp());
        c.since();
        ASSERT_TRUE(p.decode(sent));
        EXPECT_EQ(sent.size(), p.readTo);
        p.r.billVersion = 34;
        Bytes again;
        EXPECT_TRUE(p.encode(again));
        EXPECT_EQ(sent, again);
        jobInfoReplyColsVouch(0, nullptr, 0);
    }
}
