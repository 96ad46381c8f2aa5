/* The host information queries against a loopback stand-in VUK. */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "tests/base/vuk/vukhosts.h"

using tqtest::argv;
using tqtest::FdCapture;
using tqtest::Names;
using tqtest::VukHost;
using tqtest::VukTable;
using tqtest::xdrInt;
using tqtest::xdrString;

namespace {

// Positions matter here: resource bits 0, 1 and 2 stand for mem, swp and gpu, and a model index
// picks both the name and the factor, so 1 means "m2" and 4.0.
const VukTable kTable = {{"mem", "swp", "gpu"}, {"linux"}, {"m1", "m2"}, {2.5f, 4.0f}};

} // namespace

using HostInfo = tqtest::VukHosts;

TEST_F(HostInfo, AllHostsAreAskedOfTheMasterAndMappedThroughTheTable) {
    VukHost a, b;
    a.name = "hosta.dom";
    a.model = 1;
    a.maxCpus = 8;
    // 0x5 has bits 0 and 2 set, hence two resources below. The 0x2 in the next mask is bit 1,
    // hence swp as the only entry in DResources.
    a.resBitMaps = {0x5}; /* mem, gpu */
    a.dresBitMaps = {0x2};
    a.cores = 4;
    a.addr = "127.0.0.2";
    b.name = "hostb.dom";
    b.type = 128; /* no such type */
    // The table has two models, so this index has no name and no factor; the host is reported as
    // "unknown" with the neutral factor 1.0.
    b.model = 1026;
    // Host b has no bitmaps of its own, so its resources come from this mask: bit 1 gives swp.
    b.resClass = 0x2; /* swp, through the old mask */
    // These two bits turn up below as isServer 2 and isVNode 1, while host a keeps an isServer of
    // 1.
    b.flags = 0x8 | 0x10;
    reply(VUK_GET_HOSTINFO, hostInfoReplyBody(kTable, {a, b}));
    startWith();
    int n = -1;
    struct hostInfo *hi = tq_gethostinfo(nullptr, &n, nullptr, 0, 0);
    ASSERT_NE(hi, nullptr) << tqerrno;
    ASSERT_EQ(n, 2);

    tqtest::SentRequest req = sent(VUK_GET_HOSTINFO);
    EXPECT_TRUE(req.tcp);
    EXPECT_EQ(req.ofWhat, OF_ANY);
    // A missing type or requirement is sent as a single blank, not as an empty string.
    EXPECT_EQ(req.hostType, " ");
    EXPECT_EQ(req.resReq, " ");
    EXPECT_EQ(req.prefs, Names({"vukhost"}));

    EXPECT_STREQ(hi[0].hostName, "hosta.dom");
    EXPECT_STREQ(hi[0].hostType, "linux");
    EXPECT_STREQ(hi[0].hostModel, "m2");
    EXPECT_FLOAT_EQ(hi[0].cpuFactor, 4.0f);
    ASSERT_EQ(hi[0].nRes, 2);
    EXPECT_STREQ(hi[0].resources[0], "mem");
    EXPECT_STREQ(hi[0].resources[1], "gpu");
    ASSERT_EQ(hi[0].nDRes, 1);
    EXPECT_STREQ(hi[0].DResources[0], "swp");
    EXPECT_EQ(hi[0].isServer, 1);
    EXPECT_EQ(hi[0].cores, 4);
    EXPECT_STREQ(hi[0].hostAddr, "127.0.0.2");
    EXPECT_STREQ(hi[0].windows, "-");

    EXPECT_STREQ(hi[1].hostType, "unknown");
    EXPECT_STREQ(hi[1].hostModel, "unknown");
    EXPECT_FLOAT_EQ(hi[1].cpuFactor, 1.0f);
    ASSERT_EQ(hi[1].nRes, 1);
    EXPECT_STREQ(hi[1].resources[0], "swp");
    EXPECT_EQ(hi[1].isServer, 2);
    EXPECT_EQ(hi[1].isVNode, 1);
    EXPECT_STREQ(hi[1].hostAddr, "");
}

TEST_F(HostInfo, IndicesBeyondAnOldPeersTablesAreUnknown) {
    VukHost a;
    a.name = "hosta.dom";
    // The first invalid index is the table size itself: valid types end at 0 and valid models at
    // 1, so a model of 2 is already unknown.
    a.type = 3;        /* the table has one type */
    a.model = 2;       /* and two models */
    // 0xF0 sets bits 4 to 7, while the three resources use bits 0 to 2. Nothing matches, and nRes
    // must be 0.
    a.resClass = 0xF0; /* bits past its three resources */
    // Version 4 is given twice, once for the layout of the body and once for the reply that
    // carries it; the two have to agree.
    reply(VUK_GET_HOSTINFO, hostInfoReplyBody(kTable, {a}, 4), 4);
    startWith();
    int n = 0;
    struct hostInfo *hi = tq_gethostinfo("-", &n, nullptr, 0, 0);
    ASSERT_NE(hi, nullptr) << tqerrno;
    EXPECT_STREQ(hi[0].hostType, "unknown");
    EXPECT_STREQ(hi[0].hostModel, "unknown");
    EXPECT_FLOAT_EQ(hi[0].cpuFactor, 1.0f);
    EXPECT_EQ(hi[0].nRes, 0);
    EXPECT_EQ(hi[0].cores, 1);
    EXPECT_EQ(hi[0].pprocs, -1);
}

TEST_F(HostInfo, NamesBecomeClustersOfficialNamesAndHostAtCluster) {
    // An answer with no hosts is still a success: the call returns a non-null pointer and sets n
    // to 0, so null is left to mean failure.
    reply(VUK_GET_HOSTINFO, hostInfoReplyBody(kTable, {}));
    startWith();
    Names names = {"hosta", "c1", "hostb@c1"};
    auto list = argv(names);
    int n = -1;
    ASSERT_NE(tq_gethostinfo("type==any", &n, list.data(), 3, 0), nullptr) << tqerrno;
    EXPECT_EQ(n, 0);
    tqtest::SentRequest req = sent(VUK_GET_HOSTINFO);
    EXPECT_EQ(req.ofWhat, OF_HOSTS);
    EXPECT_EQ(req.resReq, "type==any");
    // The first entry is there whatever the caller names. After it, hosta becomes its official
    // name, c1 stays as a cluster, and hostb@c1 has only its host part replaced.
    EXPECT_EQ(req.prefs, Names({"vukhost", "hosta.dom", "c1", "hostb.dom@c1"}));
}

TEST_F(HostInfo, BadListsFailBeforeAnyRequest) {
    // stderrText is compared as a prefix, so an empty one accepts any output. Skipping unknown
    // names does not help when none is left: x1 and x2 are both reported and the call still fails.
    // A local-only query refuses another host, and also a list of two that includes the local one.
    struct Case {
        Names names;
        int options;
        int err;
        std::string stderrText;
    } cases[] = {
        {{"hosta", "nohost"}, 0, TQE_BAD_HOSTNAME, ""},
        {{"hosta@nocluster"}, 0, TQE_BAD_CLUSTER, ""},
        {{"x1", "x2"},
         HOSTQ_SKIP_UNKNOWN,
         TQE_BAD_HOSTNAME,
         "x1: unknown host name.\nx2: unknown host name.\n"},
        {{"hosta"}, HOSTQ_LOCAL_ONLY, TQE_BAD_ARGS, ""},
        {{"vukhost", "hosta"}, HOSTQ_LOCAL_ONLY, TQE_BAD_ARGS, ""},
        {{"n[3-1]"}, 0, TQE_CND_START_GT_END, "n[3-1]: "},
    };
    startWith();
    for (const Case &c : cases) {
        auto list = argv(c.names);
        // A fresh capture for each case keeps one case's messages out of the next one's
        // comparison.
        FdCapture err(2);
        EXPECT_EQ(tq_gethostinfo(nullptr, nullptr, list.data(), (int)list.size(), c.options), nullptr);
        EXPECT_EQ(tqerrno, c.err) << c.names[0];
        std::string text = err.stop();
        EXPECT_EQ(text.substr(0, c.stderrText.size()), c.stderrText) << c.names[0];
    }
    // A count of 1 with no list is an argument error, while a null list with a count of 0 means
    // all hosts.
    EXPECT_EQ(tq_gethostinfo(nullptr, nullptr, nullptr, 1, 0), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    // The count is read after the daemon has stopped, when no further request can arrive.
    vuk.stop();
    EXPECT_EQ(vuk.count(VUK_GET_HOSTINFO), 0);
}

TEST_F(HostInfo, UnknownNamesAreSkippedOnRequest) {
    reply(VUK_GET_HOSTINFO, hostInfoReplyBody(kTable, {}));
    startWith();
    Names names = {"x1", "hosta"};
    auto list = argv(names);
    FdCapture err(2);
    ASSERT_NE(tq_gethostinfo(nullptr, nullptr, list.data(), 2, HOSTQ_SKIP_UNKNOWN), nullptr) << tqerrno;
    EXPECT_EQ(err.stop(), "x1: unknown host name.\n");
    // The unknown name costs a warning and is dropped; only the names that resolved are sent.
    EXPECT_EQ(sent(VUK_GET_HOSTINFO).prefs, Names({"vukhost", "hosta.dom"}));
}

TEST_F(HostInfo, LocalOnlyGoesToTheLocalDaemonByDatagram) {
    VukHost a;
    a.name = "vukhost";
    reply(VUK_GET_HOSTINFO, hostInfoReplyBody(kTable, {a}));
    startWith();
    Names names = {"vukhost"};
    auto list = argv(names);
    ASSERT_NE(tq_gethostinfo(nullptr, nullptr, list.data(), 1, HOSTQ_LOCAL_ONLY | 0x20), nullptr) << tqerrno;
    tqtest::SentRequest req = sent(VUK_GET_HOSTINFO);
    EXPECT_FALSE(req.tcp);
    // The local-only bit steers the library and is removed before sending, while the other option,
    // 0x20, passes through unchanged.
    EXPECT_EQ(req.options, 0x20);
    vuk.stop();
    // The local daemon is asked directly, so the master must not be looked up on the way.
    EXPECT_EQ(vuk.count(VUK_GET_MASTINFO), 0);
}

TEST_F(HostInfo, FactorModelAndTypeLookups) {
    VukHost a, b;
    a.name = "hosta.dom";
    a.model = 0;
    b.name = "hostb.dom";
    // The replies are served in order. The first holds hosta alone and the second holds two hosts,
    // which the second lookup below depends on.
    vuk.onSequence(VUK_GET_HOSTINFO, {tqtest::okReply(hostInfoReplyBody(kTable, {a})),
                                      tqtest::okReply(hostInfoReplyBody(kTable, {a, b}))});
    vuk.on(VUK_GET_CPUF, tqtest::okReply(xdrInt(0x40400000))); /* 3.0 */
    startWith();
    float *f = tq_gethostfactor("hosta");
    ASSERT_NE(f, nullptr) << tqerrno;
    // hosta has model 0, which the table maps to "m1" and its factor 2.5.
    EXPECT_FLOAT_EQ(*f, 2.5f);
    EXPECT_EQ(sent(VUK_GET_HOSTINFO).resReq, "-");
    EXPECT_EQ(sent(VUK_GET_HOSTINFO).prefs, Names({"vukhost", "hosta.dom"}));

    float g = -1;
    // This query is answered with two hosts although one was named. The result is -2, and the
    // factor is set to 0 instead of keeping the -1 from before.
    EXPECT_EQ(tq_gethostfactor4GridBroker("hosta", &g), -2);
    EXPECT_FLOAT_EQ(g, 0.0f);
    EXPECT_STREQ(tq_gethosttype(nullptr), "linux");
    EXPECT_STREQ(tq_gethostmodel("hosta"), "m1");
    EXPECT_EQ(sent(VUK_GET_HOSTINFO).prefs, Names({"vukhost", "hosta.dom"}));

    // "m9" is not in the host table, so the factor comes from a separate request whose body is
    // just the model name.
    f = tq_getmodelfactor("m9");
    ASSERT_NE(f, nullptr) << tqerrno;
    EXPECT_FLOAT_EQ(*f, 3.0f);
    vuk.stop();
    std::vector<tqtest::VukRequest> all = vuk.requests();
    for (const auto &r : all)
        if (r.opCode == VUK_GET_CPUF) {
            EXPECT_EQ(r.body, xdrString("m9"));
        }
}

TEST_F(HostInfo, AFailedQueryReturnsNull) {
    vuk.on(VUK_GET_HOSTINFO, tqtest::codeReply(VUKE_DENIED));
    startWith();
    EXPECT_EQ(tq_gethostinfo(nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(tqerrno, TQE_VUK_DENIED);
    float g = -1;
    // A refused query gives -1, distinct from the -2 seen above, and the factor is again set to 0.
    EXPECT_EQ(tq_gethostfactor4GridBroker("hosta", &g), -1);
    EXPECT_FLOAT_EQ(g, 0.0f);
}

TEST_F(HostInfo, SharedResourceNamesAreCheckedBeforeAsking) {
    // The two lengths sit on either side of the limit: 38 characters are accepted and 39 are
    // refused.
    std::string ok(38, 'r'), tooLong(39, 'r');
    /* One resource "r..." with one instance "5" on hosta.dom. */
    std::string inst = xdrString("5") + xdrInt(1) + xdrString("hosta.dom");
    // The length word of an element counts itself, hence the 4 added to the size of what follows
    // it, here and in the reply around it.
    std::string res = xdrString(ok) + xdrInt(1) + xdrInt((int32_t)inst.size() + 4) + inst;
    reply(VUK_GET_RESOUINFO, xdrInt(1) + xdrInt(0) + xdrInt((int32_t)res.size() + 4) + res);
    startWith();
    char *names[] = {const_cast<char *>(ok.c_str()), const_cast<char *>(tooLong.c_str())};
    int n = 2;
    EXPECT_EQ(tq_sharedresourceinfo(names, &n, nullptr, 0), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_RESOURCE);
    // On failure n comes back as 1, the index of the overlong name. Because n is both input and
    // output, the test sets it again before each further call.
    EXPECT_EQ(n, 1);
    n = 1;
    EXPECT_EQ(tq_sharedresourceinfo(names, &n, "nohost", 0), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
    n = 1;
    struct tqSharedResourceInfo *ri = tq_sharedresourceinfo(names, &n, "hosta", 0);
    ASSERT_NE(ri, nullptr) << tqerrno;
    ASSERT_EQ(n, 1);
    EXPECT_EQ(std::string(ri[0].resourceName), ok);
    ASSERT_EQ(ri[0].nInstances, 1);
    EXPECT_STREQ(ri[0].instances[0].hostList[0], "hosta.dom");
}

TEST_F(HostInfo, BindingListOfTheLocalDaemons) {
    // The first word is the number of records. Each record then has a daemon number, a tag, a CPU
    // count and that many CPUs, so the first one reads 1, 0, 2 and then CPUs 0 and 1.
    std::string body = xdrInt(2) + xdrInt(1) + xdrInt(0) + xdrInt(2) + xdrInt(0) +
                       xdrInt(1) +                                    /* JHUBD_MAIN 0 1 */
                       xdrInt(3) + xdrInt(5) + xdrInt(1) + xdrInt(7); /* VUK_UDP 7 */
    reply(VUK_CPUBIND_INFO_REQ, body);
    startWith();
    // The list is allocated on the heap because it is handed to destroyCpuBindInfoList below and
    // has no free of its own here.
    cpuBindInfoList_t *list = (cpuBindInfoList_t *)calloc(1, sizeof *list);
    // The return value is the number of records, two here, and not a status of 0.
    ASSERT_EQ(tq_bindinfo(4, list), 2) << tqerrno;
    EXPECT_EQ(list->cpubindinfos[1].cpus[0], 7);
    destroyCpuBindInfoList(list);
    destroyCpuBindInfoList(nullptr);
    vuk.stop();
    for (const auto &r : vuk.requests())
        if (r.opCode == VUK_CPUBIND_INFO_REQ) {
            EXPECT_EQ(r.body, xdrInt(4));
        }
    EXPECT_EQ(tq_bindinfo(0, nullptr), -1);
}

TEST(CpuBindEnv, VariablesByDaemonAndTag) {
    std::vector<std::unique_ptr<tqtest::EnvGuard>> env;
    for (const char *v : {"JHUBD_MAIN", "JPLOTD_ESTIMATOR", "VUK_OTHER", "TAV_INTELLIGENT_CPU_BIND_ENABLED"})
        env.push_back(std::make_unique<tqtest::EnvGuard>(v, nullptr));
    int c0[] = {0, 1, 2}, c1[] = {5}, c2[] = {9};
    // The fields are daemon, tag, CPU count and CPUs. Daemon 1 with tag 0 becomes JHUBD_MAIN, and
    // daemon 2 with tag 4 becomes JPLOTD_ESTIMATOR. The last two entries match none of the
    // variables checked below, and the call has to get past them.
    cpuBindInfo_t e[] = {{1, 0, 3, c0}, {2, 4, 1, c1}, {3, 6, 0, nullptr}, {2, 9, 1, c2}, {7, 0, 1, c2}};
    cpuBindInfoList_t list = {5, e};
    cpuBindInfo2Env(&list);
    EXPECT_STREQ(getenv("JHUBD_MAIN"), "0 1 2");
    EXPECT_STREQ(getenv("JPLOTD_ESTIMATOR"), "5");
    // An entry without CPUs sets its variable to an empty text; an unset variable would make
    // getenv return null and fail here.
    EXPECT_STREQ(getenv("VUK_OTHER"), "");
    EXPECT_STREQ(getenv("TAV_INTELLIGENT_CPU_BIND_ENABLED"), "Y");

    // Without this the "Y" from the first call would satisfy the last check, whatever the empty
    // list did.
    unsetenv("TAV_INTELLIGENT_CPU_BIND_ENABLED");
    cpuBindInfoList_t empty = {0, nullptr};
    cpuBindInfo2Env(&empty);
    EXPECT_STREQ(getenv("TAV_INTELLIGENT_CPU_BIND_ENABLED"), "Y");
}

TEST(CpuBindEnv, TheTextStopsAt511Characters) {
    tqtest::EnvGuard g("JHUBD_LOG", nullptr), y("TAV_INTELLIGENT_CPU_BIND_ENABLED", nullptr);
    // 300 numbers with their blanks would need about 1500 characters, well past the limit.
    std::vector<int> cpus(300, 1000); /* "1000 " each */
    cpuBindInfo_t e = {1, 3, (int)cpus.size(), cpus.data()};
    cpuBindInfoList_t list = {1, &e};
    cpuBindInfo2Env(&list);
    std::string text = getenv("JHUBD_LOG");
    EXPECT_LE(text.size(), 511u);
    // 102 numbers take 408 characters and the blanks 101, which makes 509. Another " 1000" would
    // reach 514, so the text stops after a whole number and never in the middle of one.
    EXPECT_EQ(text.size(), 509u); /* 102 numbers and 101 blanks */
    EXPECT_NE(text.back(), ' ');
}

TEST_F(HostInfo, ClosingEveryChannelForgetsTheDaemonChannels) {
    vuk.on(VUK_GET_CLUSNAME, tqtest::okReply(xdrString("c1")));
    startWith();
    // Asking for the cluster name opens the primary channel, which gives the close below something
    // to forget.
    ASSERT_NE(tq_getclustername(), nullptr);
    EXPECT_GE(vukchans_[PRIMARY], 0);
    // Closing all channels makes the stored numbers stale. If they were kept, a later query could
    // use a number that by then belongs to a different channel.
    chanCloseAll_();
    for (int c : vukchans_)
        EXPECT_EQ(c, -1);
    vukchans_[UNBOUND] = 7; /* no channel in use, still reset */
    chanCloseAll_();
    EXPECT_EQ(vukchans_[UNBOUND], -1);
}
