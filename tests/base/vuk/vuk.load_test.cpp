/* The load queries against a loopback stand-in VUK, and the built-in GPU
 * resource names. */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "tests/base/vuk/vukhosts.h"

using tqtest::argv;
using tqtest::FdCapture;
using tqtest::Names;
using tqtest::VukLoad;
using tqtest::xdrInt;
using tqtest::xdrString;

namespace {

// Builds the reply body for hosta.dom, with r1m 0.5 and ut 12, and hostb.dom, which has only a
// status word. The version shapes the body, so the reply that carries it must be given the same
// version.
std::string twoHosts(int version = 34, int flags = 0) {
    VukLoad a, b;
    a.name = "hosta.dom";
    a.li = {0.5f, 12.0f};
    b.name = "hostb.dom";
    b.status0 = 0x10000;
    return tqtest::loadReplyBody({"r1m", "ut"}, {a, b}, version, flags);
}

} // namespace

using Load = tqtest::VukHosts;

TEST_F(Load, IndexFilterJoinsTheWantedNames) {
    // Flags 3 sets both bits, which the library must pass on as sharedResConfigured_ and
    // isZQ_unknown_, both checked below.
    reply(VUK_LOAD_REQ, twoHosts(34, 3));
    startWith();
    char r1m[] = "r1m", ut[] = "ut";
    char *wanted[] = {r1m, ut, nullptr};
    // names goes in as the null-terminated list of wanted indexes and comes back pointing at the
    // list of the reply. The caller's own array is not reused, so names must differ from wanted
    // afterwards.
    char **names = wanted;
    // A count of 0 asks for all hosts. It goes out as 99999 and n comes back as the number of
    // hosts received, here 2.
    int n = 0;
    struct hostLoad *load = tq_loadinfo("type==any", &n, 1, nullptr, nullptr, 0, &names);
    ASSERT_NE(load, nullptr) << tqerrno;
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(load[0].hostName, "hosta.dom");
    EXPECT_FLOAT_EQ(load[0].li[1], 12.0f);
    EXPECT_EQ(load[1].status[0], 0x10000);
    ASSERT_NE(names, wanted);
    EXPECT_STREQ(names[0], "r1m");
    EXPECT_EQ(names[2], nullptr);
    EXPECT_EQ(sharedResConfigured_, 1);
    EXPECT_EQ(isZQ_unknown_, 1);

    tqtest::SentRequest req = sent(VUK_LOAD_REQ);
    EXPECT_TRUE(req.tcp);
    // The filter is appended after a blank, with a colon behind each name, the last one included.
    EXPECT_EQ(req.resReq, "type==any filter[r1m:ut:]");
    EXPECT_EQ(req.ofWhat, OF_ANY);
    EXPECT_EQ(req.numHosts, 99999);
    EXPECT_EQ(req.options & 1, 0); /* all hosts: no exact count */
    // With no hosts named, the preferred list holds just the host the query is made from, which
    // defaults to the local one.
    EXPECT_EQ(req.prefs, Names({"vukhost"}));
}

// An empty list still sends "filter[]", which differs from no list, where the text goes out
// unchanged. Without a requirement the filter stands alone with no leading blank, and with neither
// a single blank is sent.
TEST_F(Load, FilterForms) {
    struct Case {
        const char *resreq;
        bool list, empty;
        std::string sent;
    } cases[] = {
        {"select[ok]", false, false, "select[ok]"},
        {"select[ok]", true, true, "select[ok] filter[]"},
        {nullptr, true, false, "filter[r1m:]"},
        {nullptr, false, false, " "},
    };
    // Version 4 is given twice, once for the layout of the body and once for the reply that
    // carries it.
    reply(VUK_LOAD_REQ, twoHosts(4), 4);
    startWith();
    for (const Case &c : cases) {
        char r1m[] = "r1m";
        char *one[] = {r1m, nullptr};
        char *none[] = {nullptr};
        char **names = c.list ? (c.empty ? none : one) : nullptr;
        // The count is an in and out argument, so it is set anew in each round. Unlike 0, a 2 is
        // sent as it stands.
        int n = 2;
        ASSERT_NE(tq_loadinfo(c.resreq, &n, 0, nullptr, nullptr, 0, &names), nullptr) << tqerrno;
        EXPECT_EQ(sent(VUK_LOAD_REQ).resReq, c.sent);
        EXPECT_EQ(sent(VUK_LOAD_REQ).numHosts, 2);
    }
    /* A version-4 reply carries no flags. */
    EXPECT_EQ(isZQ_unknown_, 0);
}

TEST_F(Load, OneLocalHostFromTheLocalHostGoesByDatagram) {
    reply(VUK_LOAD_REQ, twoHosts());
    startWith();
    // The fixture sets VIRTUAL_HOSTNAME to vukhost, so the first name is the local host and the
    // second is a remote one.
    for (const char *host : {"vukhost", "hosta"}) {
        Names names = {host};
        auto list = argv(names);
        int n = 1;
        ASSERT_NE(tq_loadofhosts(nullptr, &n, 0, nullptr, list.data(), 1), nullptr) << tqerrno;
        tqtest::SentRequest req = sent(VUK_LOAD_REQ);
        // strcmp gives 0 for vukhost, so a datagram is expected there and TCP for hosta.
        EXPECT_EQ(req.tcp, strcmp(host, "vukhost") != 0) << host;
        EXPECT_EQ(req.ofWhat, OF_HOSTS);
        // The two entries are the asking host, then the one host asked about.
        EXPECT_EQ(req.prefs.size(), 2u);
    }
    /* Local only cannot be asked of another host. */
    Names names = {"hosta"};
    auto list = argv(names);
    int n = 1;
    EXPECT_EQ(tq_loadofhosts(nullptr, &n, HOSTQ_LOCAL_ONLY, nullptr, list.data(), 1), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

TEST_F(Load, LocalOnlySeenFromANamedHostAsksTheLocalDaemonsRoad) {
    /* With server hosts configured a named host is asked directly; hosta's
     * own daemon is not reachable here (nothing listens at its address), so
     * only the road of the local daemon answers. */
    reply(VUK_LOAD_REQ, twoHosts());
    startWith("TAV_SERVER_HOSTS=vukmaster\n");
    Names names = {"hosta"};
    auto list = argv(names);
    int n = 1;
    // Local only is accepted here because the asking host and the listed host are both hosta,
    // unlike the refused call in the test before.
    ASSERT_NE(tq_loadofhosts(nullptr, &n, HOSTQ_LOCAL_ONLY, "hosta", list.data(), 1), nullptr) << tqerrno;
    tqtest::SentRequest req = sent(VUK_LOAD_REQ);
    EXPECT_FALSE(req.tcp);
    // The option steers the library's choice of road and is taken out before the request is sent.
    EXPECT_EQ(req.options & HOSTQ_LOCAL_ONLY, 0);
    // The asking host goes out as the caller wrote it, while the listed host is replaced by its
    // official name.
    EXPECT_EQ(req.prefs, Names({"hosta", "hosta.dom"}));
}

TEST_F(Load, HostListsAndTheirErrors) {
    reply(VUK_LOAD_REQ, twoHosts());
    startWith();
    // Option bit 1 asks for the exact count. Skipping nohost turns 2 wanted hosts into 1, which is
    // enough without that bit but gives TQE_NO_HOST with it. If no name is left after skipping,
    // the error is TQE_BAD_HOSTNAME. A wanted count of 0 becomes the length of the list, or 99999
    // once a cluster such as c1 is in it. c9 is not among the clusters served.
    struct Case {
        Names names;
        int wanted, options;
        int err; /* 0: success */
        int numHosts;
        std::string stderrText;
    } cases[] = {
        {{"hosta", "hostb"}, 0, 1, 0, 2, ""},
        {{"hosta", "nohost"}, 2, 0, TQE_BAD_HOSTNAME, 0, ""},
        {{"hosta", "nohost"}, 2, HOSTQ_SKIP_UNKNOWN, 0, 1, "tqgauge: unknown host name nohost\n"},
        {{"hosta", "nohost"},
         2,
         HOSTQ_SKIP_UNKNOWN | 1,
         TQE_NO_HOST,
         0,
         "tqgauge: unknown host name nohost\n"},
        {{"c1", "hosta"}, 0, 1, 0, 99999, ""},
        {{"hosta@c9"}, 1, 0, TQE_BAD_CLUSTER, 0, ""},
        {{"nohost"}, 1, HOSTQ_SKIP_UNKNOWN, TQE_BAD_HOSTNAME, 0, "tqgauge: unknown host name nohost\n"},
    };
    for (const Case &c : cases) {
        auto list = argv(c.names);
        int n = c.wanted;
        // The capture is made anew for each case, so the text compared is what this one call wrote
        // to standard error.
        FdCapture err(2);
        struct hostLoad *load =
            tq_loadofhosts(nullptr, &n, c.options, nullptr, list.data(), (int)list.size());
        // The index picks the second name where there is one (1 % 2 = 1) and the first in a list
        // of one (1 % 1 = 0).
        EXPECT_EQ(err.stop(), c.stderrText) << c.names[1 % c.names.size()];
        if (c.err != 0) {
            EXPECT_EQ(load, nullptr);
            EXPECT_EQ(tqerrno, c.err) << c.names[0];
            // A failed case has no request to compare, so the numHosts of its row is not used.
            continue;
        }
        ASSERT_NE(load, nullptr) << tqerrno;
        EXPECT_EQ(sent(VUK_LOAD_REQ).numHosts, c.numHosts) << c.names[0];
    }
    int n = 1;
    // The address of the name list is required, though the pointer it leads to may be null, as
    // FilterForms shows.
    EXPECT_EQ(tq_loadinfo(nullptr, &n, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

TEST_F(Load, AdjustmentsSendOfficialNamesAndNoNegativeCounts) {
    reply(VUK_LOAD_ADJ, "");
    // This refusal is meant for the expSyntax_ call at the end, which must turn it into
    // TQE_BAD_EXP.
    vuk.on(VUK_CHK_RESREQ, tqtest::codeReply(VUKE_BAD_RESREQ));
    startWith();
    struct placeInfo p[2] = {};
    strcpy(p[0].hostName, "hosta");
    p[0].numtask = -2;
    strcpy(p[1].hostName, "hostb");
    p[1].numtask = 3;
    ASSERT_EQ(tq_loadadj("mem>1", p, 2), 0) << tqerrno;
    EXPECT_STREQ(p[0].hostName, "hosta"); /* the caller's array is left alone */
    std::string body;
    for (const auto &r : vuk.requests())
        if (r.opCode == VUK_LOAD_ADJ) body = r.body;
    // The negative count -2 is expected as 0 and the 3 unchanged, each behind the official host
    // name.
    std::string e0 = xdrString("hosta.dom") + xdrInt(0), e1 = xdrString("hostb.dom") + xdrInt(3);
    // Each element is led by a length that counts its own four bytes, hence size + 4: an element
    // of 20 bytes is announced as 24.
    EXPECT_EQ(body, xdrInt(2) + xdrString("mem>1") + xdrInt((int32_t)e0.size() + 4) + e0 +
                        xdrInt((int32_t)e1.size() + 4) + e1 + xdrInt(0));

    // One unknown host fails the whole call, even though the first entry is good. A count of 0 is
    // refused as a bad argument.
    strcpy(p[1].hostName, "nohost");
    EXPECT_EQ(tq_loadadj(nullptr, p, 2), -1);
    EXPECT_EQ(tq_loadadj(nullptr, p, 0), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    EXPECT_EQ(expSyntax_("select[["), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_EXP);
}

// A per-device name needs its number: gpu_mode0 is found, gpu_mode is not, and trailing text as in
// gpu_ut1x spoils the match. gpu_topology is the reverse and takes no number. Index 0 is a real
// entry (ngpus), so a miss is -1.
TEST(GpuResources, NamesOfTheTable) {
    struct Case {
        const char *key;
        int index, conf, ignored, gpures;
    } cases[] = {
        {"gpu_mode0", 12, 1, 1, 1}, {"gpu_mode", -1, 0, 0, 0},    {"ngpus_shared", 5, 1, 0, 0},
        {"gpu_", -1, 0, 0, 0},      {"gpu_topology", 6, 1, 1, 1}, {"gpu_topology1", -1, 0, 0, 0},
        {"ngpus", 0, 1, 0, 0},      {"gpu_temp3", 13, 1, 1, 1},   {"gpu_busid12", 24, 1, 1, 1},
        {"gpu_ut1x", -1, 0, 0, 0},  {"mem", -1, 0, 0, 0},         {nullptr, -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const char *k = c.key ? c.key : "(null)";
        EXPECT_EQ(getGpuResItemIndex(c.key), c.index) << k;
        // The start value 7 is neither answer, so a key that is not found must still have 0
        // written here.
        int ignored = 7;
        EXPECT_EQ(isGpuConfKey(c.key, &ignored), c.conf) << k;
        EXPECT_EQ(ignored, c.ignored) << k;
        EXPECT_EQ(tq_isgpures(c.key), c.gpures) << k;
    }
    EXPECT_EQ(isGpuConfKey("ngpus", nullptr), 1);
}
