/* The batch parameter record: its wire codec under the sender's version
 * (a hand-written version-1 vector and a test-side writer of the whole
 * layout), the defaults and key/value conversion of the pair-carried
 * members, and the query against the stand-in master batch daemon. */
#include "batch/tvq.proto/tvq.params.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.confparams.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/base/lib/golden.h"
#include "tests/batch/tvq.proto/subwire.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/standin_jhubd_params.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

/* A record that frees itself. */
struct Params {
    parameterInfo p;
    Params() { memset(&p, 0, sizeof p); }
    ~Params() { freeParameterInfo(&p); }
};

bool decode(const std::vector<unsigned char> &bytes, int version, parameterInfo *p, PKVP *pairs = nullptr) {
    std::vector<unsigned char> buf = bytes;
    buf.resize(buf.size() + 4);
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.version = (uint8_t)version;
    XDR x;
    tq_xdrMemCreate(&x, reinterpret_cast<char *>(buf.data()), (u_int)bytes.size(), XDR_DECODE);
    bool ok = xdr_parameterInfo(&x, p, pairs, &hdr);
    xdr_destroy(&x);
    return ok;
}

TEST(ParamsCodec, VersionOneAnswerGetsTheOlderPeerValuesAndPairDefaults) {
    Params r;
    r.p.fyStart = 42;     /* no older-peer value: left as it was */
    r.p.maxPendSlots = 7; /* pair-carried, but not set by the defaults */
    r.p.jobAttaDir = strdup("old");
    ASSERT_TRUE(decode(golden("params.hex", "parameterinfo_v1"), 1, &r.p));
    const parameterInfo &p = r.p;
    EXPECT_STREQ(p.defaultQueue, "normal");
    EXPECT_STREQ(p.defaultHostSpec, "hs");
    EXPECT_EQ(p.hubSleepTime, 10);
    EXPECT_EQ(p.cleanPeriod, 3600);
    EXPECT_FLOAT_EQ(p.histHours, 5.0f);
    EXPECT_EQ(p.pgSuspIt, 180);
    EXPECT_EQ(p.noqRusageUpdateInterval, 30);
    EXPECT_EQ(p.maxJobinfoQueryPeriod, INT_MAX);
    /* items the version does not carry */
    EXPECT_STREQ(p.defaultProject, "");
    EXPECT_EQ(p.jobTerminateInterval, 10);
    EXPECT_STREQ(p.jobSpoolDir, "");
    EXPECT_EQ(p.maxUserPriority, -1);
    EXPECT_EQ(p.jobAttaDir, nullptr) << "the previous text is released, null stays";
    EXPECT_EQ(p.maxJobid, 999999);
    EXPECT_EQ(p.jobExitRateDuration, INT_MAX);
    EXPECT_EQ(p.subTryInterval, -2147483647);
    EXPECT_STREQ(p.exitRateType, "JOBEXIT");
    EXPECT_FLOAT_EQ(p.globalExitRate, 2147483648.0f);
    EXPECT_EQ(p.jobAcceptIntervalUnit, 0);
    EXPECT_EQ(p.fyStart, 42);
    /* no pair list below version 19: the pair defaults */
    EXPECT_STREQ(p.groupPendJobsBy, "username&queue");
    EXPECT_EQ(p.jobInfoMemoryCacheSize, 1073741824);
    EXPECT_FLOAT_EQ(p.gpuRunTimeFactor, -1.0f);
    EXPECT_EQ(p.expiredTime, -1);
    EXPECT_EQ(p.maxPendSlots, 7);
}

/* Item kinds of the wire layout, in order (T text, I int, F float, B
 * bool), as the layout table lists them. */
const char kinds[] =
    "TTIIIIIIIIFITIIBIIBTIIITIIIITITIIIIIIIIIFIFIFFFIIIIIIIIIIIIIITIIIIIIIIBBIIIIIBITTIIITIIIIIITITFIIII";
/* Item number (1-based) and the first version that carries it, for the
 * items that are not always there. */
int fromVersion(int item) {
    if (item <= 12 || item == 28 || item == 93) return 0;
    if (item == 13) return 3;
    if (item <= 19) return 5;
    if (item <= 29) return 8;
    if (item <= 48) return 9;
    if (item <= 59) return 11;
    if (item <= 62) return 12;
    if (item <= 65) return 13;
    if (item <= 74) return 14;
    if (item <= 79) return 15;
    if (item <= 92) return 17;
    if (item <= 98) return 18;
    return 34;
}

struct Pair {
    std::string key, value;
};

/* The whole record as a sender of the version writes it: item n carries n
 * (ints), n + 0.5 (floats), "t<n>" (texts), true (bools); then the pairs. */
std::vector<unsigned char> writeRecord(int version, const std::vector<Pair> &pairs) {
    subwire::Wire w;
    for (int item = 1; item <= 99; item++) {
        if (fromVersion(item) > version) continue;
        switch (kinds[item - 1]) {
        case 'T': w.str("t" + std::to_string(item)); break;
        case 'I': w.i32(item); break;
        case 'B': w.i32(1); break;
        case 'F': {
            float f = (float)item + 0.5f;
            uint32_t u;
            memcpy(&u, &f, 4);
            w.u32(u);
            break;
        }
        }
    }
    if (version >= 19) {
        w.i32((int)pairs.size());
        w.str("Thu Jan  1 00:00:00 1970\n");
        for (const Pair &p : pairs) {
            subwire::Wire e;
            e.i32(1); /* a value follows */
            e.str(p.key);
            e.str(p.value);
            w.element(e);
        }
    }
    return w.b;
}

TEST(ParamsCodec, CurrentAnswerFillsEveryItemAndReadsThePairs) {
    std::vector<Pair> pairs = {{"VAK_VALID_SMT", "1 2 4"},
                               {"JOB_CWD_TTL", "10m"},
                               {"NO_SUCH_PARAMETER", "x"},
                               {"GROUP_PEND_JOBS_BY", "queue"},
                               {"JOB_INFO_MEMORY_CACHE_SIZE", "lots"},
                               {"ZQ_VMJOB_MEM_REQ", "8589934592"},
                               {"FWD_JOB_FACTOR", "2.5"},
                               {"EXTEND_JOB_EXCEPTION_NOTIFY", "3.9"},
                               {"DEFAULT_SLA_VELOCITY", "5"},
                               {"DEFAULT_SLA_VELOCITY", "6"},
                               {"TRACK_ELIGIBLE_PENDINFO", "1"},
                               {"MAX_PEND_SLOTS", "12"},
                               {"DEFAULT_RESREQ_ORDER", "mem"}};
    Params r;
    PKVP got;
    memset(&got, 0, sizeof got);
    ASSERT_TRUE(decode(writeRecord(34, pairs), 34, &r.p, &got));
    const parameterInfo &p = r.p;
    EXPECT_STREQ(p.defaultQueue, "t1");
    EXPECT_STREQ(p.defaultProject, "t13");
    EXPECT_EQ(p.maxJobArraySize, 17) << "the second copy stands";
    EXPECT_EQ(p.disableUacctMap, 1) << "a bool";
    EXPECT_STREQ(p.jobSpoolDir, "t20");
    EXPECT_EQ(p.hubRefreshTime, 27);
    EXPECT_EQ(p.noqRusageUpdateInterval, 28);
    EXPECT_EQ(p.maxJobid, 30);
    EXPECT_FLOAT_EQ(p.autoadjustAtPercent, 41.5f);
    EXPECT_EQ(p.enableHistRunTime, 1) << "item 78, a bool, comes after item 48";
    EXPECT_EQ(p.userAdvanceReservation, 54);
    EXPECT_EQ(p.enableUserResume, 53);
    EXPECT_EQ(p.hubRefreshTime2, 79);
    EXPECT_STREQ(p.hubQueryCpus, "t92");
    EXPECT_EQ(p.maxJobinfoQueryPeriod, 93);
    EXPECT_STREQ(p.exitRateType, "t94");
    EXPECT_FLOAT_EQ(p.globalExitRate, 95.5f);
    EXPECT_EQ(p.schedMetricSamplePeriod, 98);
    EXPECT_EQ(p.jobAcceptIntervalUnit, 99);
    /* the pairs */
    ASSERT_EQ(p.vakValidSmtCount, 3);
    EXPECT_EQ(p.vakValidSmtList[0], 1);
    EXPECT_EQ(p.vakValidSmtList[1], 2);
    EXPECT_EQ(p.vakValidSmtList[2], 4);
    EXPECT_EQ(p.jobCwdTtl, -2147483647);
    EXPECT_STREQ(p.groupPendJobsBy, "queue");
    EXPECT_EQ(p.jobInfoMemoryCacheSize, 1073741824) << "nothing scans: the default stays";
    EXPECT_EQ(p.zqVmjobMemReq, 8589934592LL);
    EXPECT_FLOAT_EQ(p.fwdJobFactor, 2.5f);
    EXPECT_EQ(p.extendJobExceptionNotify, 3);
    EXPECT_EQ(p.defaultSlaVelocity, 6) << "a later pair overwrites";
    EXPECT_EQ(p.trackEligiblePendinfo, 1);
    EXPECT_EQ(p.maxPendSlots, 12);
    EXPECT_STREQ(p.defaultResreqOrder, "mem");
    EXPECT_EQ(p.kbRecvTimeout, 20) << "a pair that did not come keeps its default";
    /* the caller's list receives what came */
    ASSERT_EQ(got.num_params, (int)pairs.size());
    EXPECT_STREQ(got.param[2].key, "NO_SUCH_PARAMETER");
    free_PKVPs(&got);
}

TEST(ParamsCodec, VersionGatesOfTheLastItems) {
    /* 33 has no unit of JOB_ACCEPT_INTERVAL, 34 carries it */
    Params a;
    a.p.jobAcceptIntervalUnit = 5;
    ASSERT_TRUE(decode(writeRecord(33, {}), 33, &a.p));
    EXPECT_EQ(a.p.jobAcceptIntervalUnit, 0);
    EXPECT_EQ(a.p.schedMetricSamplePeriod, 98);
    /* 18 ends with the fixed part: the pair defaults */
    Params b;
    ASSERT_TRUE(decode(writeRecord(18, {}), 18, &b.p));
    EXPECT_STREQ(b.p.exitRateType, "t94");
    EXPECT_EQ(b.p.maxJobPreempt, INT_MAX);
    /* 17 has none of the exit-rate items */
    Params c;
    ASSERT_TRUE(decode(writeRecord(17, {}), 17, &c.p));
    EXPECT_STREQ(c.p.exitRateType, "JOBEXIT");
    EXPECT_STREQ(c.p.defaultApplication, "t80");
    /* a cut record fails */
    std::vector<unsigned char> cut = writeRecord(34, {{"KB_RECV_TIMEOUT", "7"}});
    cut.resize(cut.size() - 8);
    Params d;
    EXPECT_FALSE(decode(cut, 34, &d.p));
}

TEST(ParamsCodec, EncodedRecordDecodesToTheSameMembers) {
    Params src;
    init_params(&src.p);
    src.p.defaultQueue = strdup("night");
    src.p.jobSpoolDir = strdup("/share/spool");
    src.p.maxJobArraySize = 1000;
    src.p.parallelSchedBySlot = 5;
    src.p.cpuTimeFactor = 1.25f;
    src.p.jobAcceptIntervalUnit = 2;
    src.p.kbRecvTimeout = 99;
    std::string body = encodeParameterInfoBody(&src.p, TAV_HDR_VERSION);
    ASSERT_FALSE(body.empty());
    Params back;
    ASSERT_TRUE(decode(std::vector<unsigned char>(body.begin(), body.end()), TAV_HDR_VERSION, &back.p));
    EXPECT_STREQ(back.p.defaultQueue, "night");
    EXPECT_STREQ(back.p.jobSpoolDir, "/share/spool");
    EXPECT_EQ(back.p.maxJobArraySize, 1000);
    EXPECT_EQ(back.p.parallelSchedBySlot, 1) << "a bool travels as 1";
    EXPECT_FLOAT_EQ(back.p.cpuTimeFactor, 1.25f);
    EXPECT_EQ(back.p.jobAcceptIntervalUnit, 2);
    EXPECT_EQ(back.p.kbRecvTimeout, 99);
    EXPECT_STREQ(back.p.groupPendJobsBy, "username&queue");
}

TEST(ParamsPairs, ConversionGivesEveryPairInOrder) {
    fakeResolverInstall(86400 * 365);
    Params r;
    init_params(&r.p);
    r.p.vakValidSmtList = static_cast<int *>(calloc(3, sizeof(int)));
    r.p.vakValidSmtList[0] = 1;
    r.p.vakValidSmtList[1] = 2;
    r.p.vakValidSmtList[2] = 4;
    r.p.vakValidSmtCount = 3;
    r.p.fairshareAdjustmentFactor = 0.5f;
    r.p.jobInfoMemoryCacheSize = 5000000000LL;
    PKVP pairs;
    ASSERT_EQ(convertPost701paramsToPKVPs(&r.p, &pairs), 1);
    ASSERT_EQ(pairs.num_params, 170);
    EXPECT_STREQ(pairs.param[0].key, "DEFAULT_SLA_VELOCITY");
    EXPECT_STREQ(pairs.param[169].key, "MAX_IDLE_JOBS_REPORT");
    time_t now = time(nullptr);
    EXPECT_STREQ(pairs.daemon_time, ctime(&now));
    auto value = [&](const char *key) -> std::string {
        for (int i = 0; i < pairs.num_params; i++)
            if (strcmp(pairs.param[i].key, key) == 0) return pairs.param[i].value;
        return "(absent)";
    };
    for (int i = 0; i < pairs.num_params; i++) {
        EXPECT_EQ(pairs.param[i].flags, 0);
        EXPECT_EQ(pairs.param[i].default_value, nullptr);
    }
    EXPECT_EQ(value("DEFAULT_RESREQ_ORDER"), "r15s:pg");
    EXPECT_EQ(value("RESCHED_UPON_VAK_SETUP_ERROR"), "");
    EXPECT_EQ(value("VAK_VALID_SMT"), "1 2 4");
    EXPECT_EQ(value("GROUP_PEND_JOBS_BY"), "username&queue");
    EXPECT_EQ(value("FAIRSHARE_ADJUSTMENT_FACTOR"), "0.500000");
    EXPECT_EQ(value("JOB_INFO_MEMORY_CACHE_SIZE"), "5000000000");
    EXPECT_EQ(value("MAX_JOB_PREEMPT"), "2147483647");

    /* read back into a fresh record: the same members */
    Params back;
    init_params(&back.p);
    for (int i = 0; i < pairs.num_params; i++)
        setParamFromPKVP(&back.p, &pairs.param[i]);
    ASSERT_EQ(back.p.vakValidSmtCount, 3);
    EXPECT_EQ(back.p.vakValidSmtList[2], 4);
    EXPECT_FLOAT_EQ(back.p.fairshareAdjustmentFactor, 0.5f);
    EXPECT_EQ(back.p.jobInfoMemoryCacheSize, 5000000000LL);
    EXPECT_STREQ(back.p.defaultResreqOrder, "r15s:pg");
    free_PKVPs(&pairs);

    /* an empty list value clears the list */
    struct param_entry empty = {0, const_cast<char *>("VAK_VALID_SMT"), const_cast<char *>(""), nullptr};
    setParamFromPKVP(&back.p, &empty);
    EXPECT_EQ(back.p.vakValidSmtCount, 0);
    EXPECT_EQ(back.p.vakValidSmtList, nullptr);

    tvqerrno = 0;
    EXPECT_EQ(convertPost701paramsToPKVPs(nullptr, &pairs), 0);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

/* ---- the query against the stand-in daemon ---- */

struct ParamsQuery : testing::Test {
    StandinJhubd hub{"normal"};
    std::unique_ptr<HubClient> client;
    void SetUp() override {
        registerParameterInfoHandlers();
        hub.start();
        client = std::make_unique<HubClient>(hub);
    }
    void TearDown() override {
        hub.stop();
        EXPECT_TRUE(hub.errors().empty());
    }
};

TEST_F(ParamsQuery, QueryWithoutNamesReturnsTheLibraryRecord) {
    HubParams hp;
    hp.jobSpoolDir = "/share/spool";
    hp.trackEligible = true;
    setHubParams(hp);
    parameterInfo *p = tvq_parameterinfo(nullptr, nullptr, 0);
    ASSERT_NE(p, nullptr) << tvqerrno;
    EXPECT_EQ(tvqerrno, 0);
    EXPECT_STREQ(p->defaultQueue, "normal");
    EXPECT_STREQ(p->jobSpoolDir, "/share/spool");
    EXPECT_EQ(p->trackEligiblePendinfo, 1);
    EXPECT_EQ(lastInfoReq().numNames, 0);
    EXPECT_EQ(lastInfoReq().options, 0);
    EXPECT_FALSE(lastInfoReq().nonInteractive);

    /* the next call clears and refills the same record */
    hp.jobSpoolDir.clear();
    setHubParams(hp);
    parameterInfo *again = tvq_parameterinfo(nullptr, nullptr, TVQ_PARAM_NONINTERACTIVE);
    EXPECT_EQ(again, p);
    EXPECT_STREQ(p->jobSpoolDir, "") << "the daemon names none";
    EXPECT_EQ(lastInfoReq().options, TVQ_PARAM_NONINTERACTIVE);
    EXPECT_TRUE(lastInfoReq().nonInteractive);
    EXPECT_EQ(hub.count(TVQ_OP_PARAMETER_INFO), 2);
}

TEST_F(ParamsQuery, ReplyCodesAndOlderDaemons) {
    HubParams hp;
    hp.jobSpoolDir = "/s";
    hp.replyCode = 16; /* unknown user: the record still comes */
    setHubParams(hp);
    parameterInfo *p = tvq_parameterinfo(nullptr, nullptr, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tvqerrno, 16);
    EXPECT_STREQ(p->jobSpoolDir, "/s");

    hp.replyCode = 1;
    setHubParams(hp);
    EXPECT_EQ(tvq_parameterinfo(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(tvqerrno, 1);

    /* a daemon of version 17: no pairs, no exit-rate items */
    hp.replyCode = 0;
    hp.version = 17;
    setHubParams(hp);
    p = tvq_parameterinfo(nullptr, nullptr, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->maxPendSlots, INT_MAX) << "what stands when the answer does not carry it";
    EXPECT_STREQ(p->exitRateType, "JOBEXIT");
    EXPECT_EQ(p->jobAcceptIntervalUnit, 0);
}

TEST_F(ParamsQuery, UndecodableAnswerFails) {
    hub.on(TVQ_OP_PARAMETER_INFO,
           [](HubContext &ctx, const HubRequest &) { ctx.reply(0, std::string(8, 'x')); });
    EXPECT_EQ(tvq_parameterinfo(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_XDR);
}

} // namespace
