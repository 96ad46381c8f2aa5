/* Calling the master batch daemon: ports, the job broker, proxies and the
 * retries, against stand-in daemons on several loopback ports.  Sleeps go
 * through a fake that only records them. */
#include "batch/tvq.proto/tvq.callmaster.h"

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.conn.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_hub.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

std::vector<unsigned> sleeps;
unsigned fakeSleep(unsigned s) {
    sleeps.push_back(s);
    return 0;
}

std::vector<std::string> availableHosts;
char **fakeAvailable() {
    char **list = static_cast<char **>(calloc(availableHosts.size() + 1, sizeof(char *)));
    for (size_t i = 0; i < availableHosts.size(); i++)
        list[i] = strdup(availableHosts[i].c_str());
    return list;
}

int remoteStatus = 1;
int fakeClusterMaster(const char *, char *master, int size, int *status) {
    snprintf(master, (size_t)size, "%s", "hubhost");
    *status = remoteStatus;
    return 0;
}

std::string portText(uint16_t hostOrder) {
    return std::to_string(hostOrder);
}

/* Every test: the retry keys set (their defaults are unlimited), fake
 * look-ups and sleeps, and the master "hubhost" on the loopback; each test
 * gives the ports. */
struct CallEnv {
    HubClient client;
    CallEnv(const char *ntries = "3", const char *jbNtries = "2")
        : client(0, {.tries = ntries, .brokerTries = jbNtries}) {
        tvqAvailableHosts_ = fakeAvailable;
        tvqClusterMaster_ = fakeClusterMaster;
        tvqSleep_ = fakeSleep;
    }
};

struct Result {
    int rc;
    TAVHeader hdr;
    std::string body;
    std::string err; /* standard error */
};

Result callWith(int16_t op, const std::string &body = "", char *cluster = nullptr, int *sock = nullptr,
                const std::string *raw = nullptr) {
    std::string req = raw ? *raw : encodeHubRequest(op, nullptr, body);
    Result r;
    initTAVHeader_(&r.hdr);
    r.hdr.opCode = op;
    char *reply = nullptr;
    FdCapture err(2);
    r.rc = callmaster(cluster, req.data(), (int)req.size(), &reply, &r.hdr, sock, nullptr, nullptr);
    r.err = err.stop();
    if (reply && r.rc > 0) r.body.assign(reply, (size_t)r.rc);
    free(reply);
    return r;
}

/* The script of one connection for a request: submissions come without a
 * handshake, everything else with one. */
Script answerOnce(int16_t op, int16_t code, const std::string &body = "") {
    Script s{hubRead(), hubAnswer(code, body)};
    return op == 1 ? s : hubShake(s);
}

std::vector<int> opsOf(const StandinHub &hub) {
    std::vector<int> ops;
    for (size_t c = 0; c < hub.connections(); c++)
        for (auto &r : hub.requests(c))
            ops.push_back(r.hdr.opCode);
    return ops;
}

std::string retryText() {
    FdCapture err(2);
    printHubRetryMsg();
    return err.stop();
}

bool_t encodeDebugReq(XDR *x, void *d, TAVHeader *h) {
    return xdr_debugReq(x, static_cast<struct debugReq *>(d), h);
}

std::string debugRequest(int innerOp) {
    struct debugReq dr;
    memset(&dr, 0, sizeof dr);
    dr.opCode = innerOp;
    dr.hostName = const_cast<char *>("");
    dr.logClassStr = const_cast<char *>("");
    struct tavAuth a;
    memset(&a, 0, sizeof a);
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = 29;
    char buf[8192];
    XDR x;
    tq_xdrMemCreate(&x, buf, sizeof buf, XDR_ENCODE);
    EXPECT_TRUE(xdr_encodeMsg(&x, &dr, &hdr, encodeDebugReq, 0, &a));
    std::string out(buf, xdr_getpos(&x));
    xdr_destroy(&x);
    return out;
}

} // namespace

TEST(IsQueryReq, Codes) {
    for (int op : {2, 3, 20, 91, 161, 226, 230, 234})
        EXPECT_EQ(isQueryReq(op), 1) << op;
    for (int op : {0, 1, 4, 29, 96, 134, 628})
        EXPECT_EQ(isQueryReq(op), 0) << op;
}

TEST(HubPorts, KeysDebugDefaultAndNone) {
    setParam(TVQP_TVQ_DEBUG, "y");
    EXPECT_EQ(get_hub_port(), htons(40000));
    EXPECT_EQ(get_hub_queryport(), htons(40000)); /* no query port: the main one */
    setParam(TVQP_TVQ_SPOKE_PORT, "0");
    EXPECT_EQ(get_spoke_port(), 0);
    EXPECT_EQ(tvqerrno, 56);
    setParam(TVQP_TVQ_SPOKE_PORT, "6881");
    EXPECT_EQ(get_spoke_port(), htons(6881));
    EXPECT_EQ(get_mesh_port(), 0); /* not configured */
}

TEST(Callmaster, MainAndQueryPorts) {
    CallEnv env;
    StandinHub main, query;
    setParam(TVQP_TVQ_HUB_PORT, portText(main.port()));
    setParam(TVQP_TVQ_QUERY_PORT, portText(query.port()));
    struct {
        int16_t op;
        const char *enh;
        bool toQuery;
    } cases[] = {{1, nullptr, false},  {2, nullptr, true},   {91, nullptr, true},
                 {226, nullptr, true}, {3, nullptr, false},  {3, "Y", true},
                 {7, "n", false},      {96, nullptr, false}, {29, nullptr, true}, /* debug request of op 18 */
                 {29, nullptr, false} /* of op 5 */};
    std::vector<int> wantMain, wantQuery;
    for (auto &c : cases) {
        (c.toQuery ? query : main)
            .serve(c.op == 96 ? Script{hubRead(), hubAnswer(0, "ok!!")} : answerOnce(c.op, 0, "ok!!"));
        (c.toQuery ? wantQuery : wantMain).push_back(c.op);
    }
    main.start();
    query.start();
    int debugSeen = 0;
    for (auto &c : cases) {
        setParam(TVQP_TVQ_QUERY_PORT_ENH, c.enh);
        Result r;
        if (c.op == 29) {
            std::string raw = debugRequest(debugSeen++ == 0 ? 18 : 5);
            r = callWith(29, "", nullptr, nullptr, &raw);
        } else {
            r = callWith(c.op);
        }
        EXPECT_EQ(r.rc, 4) << c.op;
    }
    main.stop();
    query.stop();
    EXPECT_EQ(opsOf(main), wantMain);
    EXPECT_EQ(opsOf(query), wantQuery);
    EXPECT_TRUE(main.errors().empty());
}

std::string downText() {
    FdCapture e(2);
    printHubDownMsg();
    return e.stop();
}

TEST(Callmaster, RefusedMasterWithOneTryPrintsNothing) {
    CallEnv env("1");
    setParam(TVQP_TVQ_HUB_PORT, portText(closedPort()));
    Result r = callWith(2);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(tvqerrno, 65);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(sleeps.empty());
}

TEST(Callmaster, RefusedMasterIsRetriedWithTheDownMessage) {
    CallEnv env("3");
    setParam(TVQP_TVQ_HUB_PORT, portText(closedPort()));
    Result r = callWith(2);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(tvqerrno, 65);
    EXPECT_EQ(r.err, downText() + downText());
    EXPECT_EQ(sleeps, (std::vector<unsigned>{3, 3}));
}

TEST(Callmaster, ConcurrentQueryLimitWaitsLongerEachTime) {
    CallEnv env("10");
    StandinHub hub;
    setParam(TVQP_TVQ_HUB_PORT, portText(hub.port()));
    for (int i = 0; i < 3; i++)
        hub.serve(answerOnce(2, 230));
    hub.serve(answerOnce(2, 0, "done"));
    hub.start();
    int sock = -1;
    Result r = callWith(2, "", nullptr, &sock);
    EXPECT_GE(sock, 0);
    closeSession(sock);
    hub.stop();
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.body, "done");
    std::string t = retryText();
    EXPECT_EQ(r.err, t + "retrying in 1 second(s).\n" + t + "retrying in 2 second(s).\n" + t +
                         "retrying in 3 second(s).\n");
    EXPECT_EQ(sleeps, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(hub.connections(), 4u);
}

TEST(Callmaster, ConcurrentQueryLimitUsesUpTheTries) {
    CallEnv env("2");
    setParam(TVQP_TVQ_QUERY_RETRY_INTERVAL_STEP, "4");
    StandinHub hub;
    setParam(TVQP_TVQ_HUB_PORT, portText(hub.port()));
    hub.serve(answerOnce(2, 628));
    hub.serve(answerOnce(2, 628));
    hub.start();
    Result r = callWith(2);
    hub.stop();
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.hdr.opCode, 628);
    std::string t = retryText();
    EXPECT_EQ(r.err, t + "retrying in 4 second(s).\n" + t + "\n");
    EXPECT_EQ(sleeps, (std::vector<unsigned>{4}));
}

TEST(Callmaster, SubmissionsAreNotRetriedForTheQueryLimit) {
    CallEnv env("5");
    StandinHub hub;
    setParam(TVQP_TVQ_HUB_PORT, portText(hub.port()));
    hub.serve(answerOnce(1, 230));
    hub.start();
    Result r = callWith(1);
    hub.stop();
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.hdr.opCode, 230);
    EXPECT_EQ(r.err, "");
}

TEST(Callmaster, BusySubmissionWaitsOnTheSameConnection) {
    CallEnv env("3");
    _tvq_recvtimeout = 1;
    StandinHub hub;
    setParam(TVQP_TVQ_HUB_PORT, portText(hub.port()));
    hub.serve({hubRead(), stall(1500), hubAnswer(0, "jid1")});
    hub.start();
    Result r = callWith(1, "job");
    hub.stop();
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.body, "jid1");
    std::string busy;
    {
        FdCapture e(2);
        printHubBusyMsg();
        busy = e.stop();
    }
    EXPECT_EQ(r.err, busy);
    EXPECT_EQ(hub.connections(), 1u);
    EXPECT_EQ(hub.requests(0).size(), 1u); /* the job went once */
}

TEST(Callmaster, HandshakeRefusedWith34IsRetriedOnce) {
    CallEnv env("5");
    StandinHub hub;
    setParam(TVQP_TVQ_HUB_PORT, portText(hub.port()));
    hub.serve({hubHandshake(), hubAnswer(34), waitClose()});
    hub.serve({hubHandshake(), hubAnswer(34), waitClose()});
    hub.serve(answerOnce(2, 0, "never"));
    hub.start();
    Result r = callWith(2);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(tvqerrno, 34);
    hub.stop();
    EXPECT_EQ(hub.connections(), 2u);
}

TEST(Callmaster, BrokerSkippedWithNoTries) {
    CallEnv env("2", "0");
    StandinHub hub;
    setParam(TVQP_TVQ_HUB_PORT, portText(hub.port()));
    setParam(TVQP_TVQ_JDEALER_PORT, portText(closedPort()));
    hub.serve(answerOnce(1, 0, "jid1"));
    hub.start();
    Result r = callWith(1);
    hub.stop();
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.err, "");
}

TEST(Callmaster, BrokerCannotReachTheMasterThenAnswers) {
    CallEnv env("2", "3");
    StandinHub broker;
    setParam(TVQP_TVQ_JDEALER_PORT, portText(broker.port()));
    setParam(TVQP_TVQ_JDEALER_HOST, "TVQ_MASTER");
    broker.serve(answerOnce(1, 381));
    broker.serve(answerOnce(1, 0, "jid7"));
    broker.start();
    Result r = callWith(1);
    broker.stop();
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.body, "jid7");
    EXPECT_EQ(r.err, "jdealer could not reach the jhubd ... still trying\n");
    EXPECT_EQ(sleeps, (std::vector<unsigned>{3}));
}

TEST(Callmaster, BrokerDownUsesUpItsTries) {
    CallEnv env("2", "2");
    setParam(TVQP_TVQ_JDEALER_PORT, portText(closedPort()));
    Result r = callWith(1);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.err, "jdealer is down. Please wait ...\n"); /* only before another attempt */
    EXPECT_EQ(sleeps, (std::vector<unsigned>{3}));
}

TEST(Callmaster, ProxiesOnceEachThenTheMaster) {
    CallEnv env("2");
    fakeResolverAdd("proxya", {"proxya.example", {"127.0.0.1"}});
    fakeResolverAdd("proxya.example", {"proxya.example", {"127.0.0.1"}});
    fakeResolverAdd("proxyb", {"proxyb", {"127.0.0.1"}});
    availableHosts = {"proxya.example", "proxyb", "down"};
    StandinHub proxy, query, main;
    setParam(TVQP_TVQ_HUB_PORT, portText(main.port()));
    setParam(TVQP_TVQ_QUERY_PORT, portText(query.port()));
    setParam(TVQP_TAV_PROXY_PORT, portText(proxy.port()));
    setParam(TVQP_TAV_PROXY_HOSTS, "proxya proxya.example proxyb proxyc");
    /* Each proxy drops the connection: the handshake fails. */
    for (int i = 0; i < 3; i++)
        proxy.serve({closeNow()});
    query.serve(answerOnce(2, 0, "head"));
    proxy.start();
    query.start();
    main.start();
    Result r = callWith(2);
    proxy.stop();
    query.stop();
    main.stop();
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.body, "head") << r.err;
    EXPECT_EQ(proxy.connections(), 2u); /* proxya (listed twice) and proxyb */
    EXPECT_EQ(query.connections(), 1u);
    EXPECT_EQ(main.connections(), 0u);
}

TEST(Callmaster, ProxyThatCannotReachTheMasterFailsOver) {
    CallEnv env("2");
    fakeResolverAdd("proxya", {"proxya", {"127.0.0.1"}});
    fakeResolverAdd("proxyb", {"proxyb", {"127.0.0.1"}});
    availableHosts = {"proxya", "proxyb"};
    StandinHub proxy, query;
    setParam(TVQP_TVQ_QUERY_PORT, portText(query.port()));
    setParam(TVQP_TVQ_HUB_PORT, portText(query.port()));
    setParam(TVQP_TAV_PROXY_PORT, portText(proxy.port()));
    setParam(TVQP_TAV_PROXY_HOSTS, "proxya proxyb");
    proxy.serve(answerOnce(2, 64));
    proxy.serve(answerOnce(2, 0, "viaB"));
    proxy.start();
    Result r = callWith(2);
    proxy.stop();
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.body, "viaB");
    EXPECT_EQ(proxy.connections(), 2u);
}

TEST(Callmaster, OtherClusterNeverUsesProxiesOrTheQueryPort) {
    CallEnv env("2");
    fakeResolverAdd("proxya", {"proxya", {"127.0.0.1"}});
    availableHosts = {"proxya"};
    StandinHub proxy, query, main;
    setParam(TVQP_TVQ_HUB_PORT, portText(main.port()));
    setParam(TVQP_TVQ_QUERY_PORT, portText(query.port()));
    setParam(TVQP_TAV_PROXY_PORT, portText(proxy.port()));
    setParam(TVQP_TAV_PROXY_HOSTS, "proxya");
    main.serve(answerOnce(2, 0, "far!"));
    main.start();
    char other[] = "other";
    Result r = callWith(2, "", other);
    main.stop();
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(main.connections(), 1u);
    EXPECT_EQ(proxy.connections(), 0u);
    EXPECT_EQ(query.connections(), 0u);

    remoteStatus = 0;
    r = callWith(2, "", other);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(tvqerrno, 83);
}

TEST(Callmaster, ProxyWaitingTooLongForTheMasterStartsANewPass) {
    CallEnv env("2");
    fakeResolverAdd("proxya", {"proxya", {"127.0.0.1"}});
    availableHosts = {"proxya"};
    StandinHub proxy, query;
    setParam(TVQP_TVQ_QUERY_PORT, portText(query.port()));
    setParam(TVQP_TVQ_HUB_PORT, portText(query.port()));
    setParam(TVQP_TAV_PROXY_PORT, portText(proxy.port()));
    setParam(TVQP_TAV_PROXY_HOSTS, "proxya");
    for (int i = 0; i < 3; i++)
        proxy.serve(answerOnce(2, 63));
    proxy.start();
    Result r = callWith(2);
    proxy.stop();
    /* Two passes (TVQ_NTRIES), then the last reply is taken as it is. */
    EXPECT_EQ(proxy.connections(), 2u);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.hdr.opCode, 63);
    EXPECT_EQ(tvqerrno, 63);
}

TEST(Callmesh, ClusterChecksAndTheDownMessage) {
    CallEnv env("2");
    std::string req = encodeHubRequest(5, nullptr, "");
    TAVHeader hdr;
    char *reply = nullptr;
    EXPECT_EQ(callmesh(req.data(), (int)req.size(), &reply, &hdr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(tvqerrno, 607); /* TVQ_MESH_CLUSTER unset */

    setParam(TVQP_TVQ_MESH_CLUSTER, "meshc");
    setParam(TVQP_TVQ_MESH_PORT, portText(closedPort()));
    FdCapture err(2);
    EXPECT_EQ(callmesh(req.data(), (int)req.size(), &reply, &hdr, nullptr, nullptr, nullptr), -2);
    EXPECT_EQ(err.stop(), "MESH is down. Please wait...\nMESH is down. Please wait...\n");
    EXPECT_EQ(tvqerrno, 65);
    EXPECT_EQ(sleeps.size(), 2u);

    remoteStatus = 0;
    EXPECT_EQ(callmesh(req.data(), (int)req.size(), &reply, &hdr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(tvqerrno, 607);
}

namespace {
std::vector<std::string> pinged;
int fakePing(const char *host) {
    pinged.push_back(host);
    return -1; /* the result does not matter */
}
} // namespace

TEST(Callmaster, ForwardedSubmissionWakesTheOtherClustersLoadDaemon) {
    CallEnv env("1");
    StandinHub main;
    setParam(TVQP_TVQ_HUB_PORT, portText(main.port()));
    int (*savedPing)(const char *) = tvqPingVuk_;
    tvqPingVuk_ = fakePing;
    remoteStatus = 1;
    setenv("TVQ_SUB_CLUSTER", "here", 1);
    setenv("TAV_SUBMIT_TO_CLUSTER", "other", 1);
    struct Case {
        int16_t op;
        size_t pings;
    };
    for (const Case &c : {Case{1, 1}, Case{2, 0}}) {
        SCOPED_TRACE(c.op);
        pinged.clear();
        main.serve(answerOnce(c.op, 0, "ok!!"));
        main.start();
        char other[] = "other";
        Result r = callWith(c.op, "", other);
        main.stop();
        EXPECT_EQ(r.rc, 4);
        ASSERT_EQ(pinged.size(), c.pings);
        if (c.pings) {
            EXPECT_EQ(pinged[0], "hubhost");
        }
    }
    unsetenv("TVQ_SUB_CLUSTER");
    unsetenv("TAV_SUBMIT_TO_CLUSTER");
    tvqPingVuk_ = savedPing;
}
