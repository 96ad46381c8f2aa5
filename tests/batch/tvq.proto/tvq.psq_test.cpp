/* The analytics service's server list, the choice of the first server that
 * answers (a loopback stand-in of the service) and the enabled queries. */
#include "batch/tvq.proto/tvq.psq.h"

#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.channel.h"
#include "batch/tvq.proto/tvq.init.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/standin_psq.h"
#include "tests/standins/standin_server.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::closedPort;
using tqtest::setParam;

struct Entry {
    std::string host;
    int port;
    std::string url;
    bool operator==(const Entry &o) const { return host == o.host && port == o.port && url == o.url; }
};

std::vector<Entry> entries(struct psqServer *l) {
    std::vector<Entry> out;
    for (; l != nullptr; l = l->next)
        out.push_back({l->host, l->port, l->url});
    return out;
}

} // namespace

TEST(Psq, ServerListKeepsValidWordsInOrder) {
    std::string longHost(1025, 'h');
    std::string text = "nocolon https://h1:8443/api/v1 h2:9200 " + longHost + ":1 x:https://h3:7:extra";
    struct psqServer *l = readVistrelConf(text.c_str());
    EXPECT_EQ(entries(l), (std::vector<Entry>{{"h1", 8443, "https://h1:8443/api/v1"},
                                              {"h2", 9200, "h2:9200"},
                                              {"h3", 7, "https://h3:7:extra"}}));
    freeVistrelConf(l);
    EXPECT_EQ(readVistrelConf(nullptr), nullptr);
    EXPECT_EQ(readVistrelConf("   "), nullptr); /* an empty list */
}

TEST(Psq, FirstReachableServerIsConnectedAndNamed) {
    tqtest::StandinPsq service("{\"energy\":1}");
    tqtest::fakeResolverInstall();
    tqtest::fakeResolverAdd("psq-down", {"psq-down", {"127.0.0.1"}});
    tqtest::fakeResolverAdd("psq-up", {"psq-up", {"127.0.0.1"}});
    std::string up = "psq-up:" + std::to_string(service.port());
    std::string list = "nocolon https://psq-down:" + std::to_string(closedPort()) + "/api " + up + "/query";
    setParam(TVQP_TAV_QUERY_PSQ_SERVERS, list.c_str());

    char host[PSQ_HOST_LEN + 1] = "", url[PSQ_URL_LEN + 1] = "";
    int port = 0;
    int ch = connPSQ(host, &port, url);
    ASSERT_GE(ch, 0);
    EXPECT_STREQ(host, "psq-up");
    EXPECT_EQ(port, service.port());
    EXPECT_EQ(std::string(url), up + "/query");

    /* The channel reaches the service: a plain HTTP request is answered. */
    std::string req = "GET /query HTTP/1.1\r\nHost: psq-up\r\n\r\n";
    ASSERT_EQ(write(chanSock_(ch), req.data(), req.size()), (ssize_t)req.size());
    std::string reply;
    char buf[512];
    ssize_t n;
    while ((n = read(chanSock_(ch), buf, sizeof buf)) > 0)
        reply.append(buf, (size_t)n);
    chanClose_(ch);
    EXPECT_NE(reply.find("{\"energy\":1}"), std::string::npos) << reply;
    service.stop();
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0], req);
}

TEST(Psq, NoServerReachableNamesTheLastOne) {
    tqtest::fakeResolverInstall();
    tqtest::fakeResolverAdd("psq-down", {"psq-down", {"127.0.0.1"}});
    int p1 = closedPort(), p2 = closedPort();
    std::string list = "psq-down:" + std::to_string(p1) + " nosuchhost-psq:5 psq-down:" + std::to_string(p2);
    setParam(TVQP_TAV_QUERY_PSQ_SERVERS, list.c_str());
    char host[PSQ_HOST_LEN + 1] = "", url[PSQ_URL_LEN + 1] = "";
    int port = 0;
    EXPECT_EQ(connPSQ(host, &port, url), -1);
    EXPECT_STREQ(host, "psq-down");
    EXPECT_EQ(port, p2);
    EXPECT_EQ(std::string(url), "psq-down:" + std::to_string(p2));

    /* Unset or empty: nothing is tried and the outputs stay as they were. */
    tqtest::StandinPsq service;
    for (const char *value : {(const char *)nullptr, "  "}) {
        setParam(TVQP_TAV_QUERY_PSQ_SERVERS, value);
        strcpy(host, "kept");
        EXPECT_EQ(connPSQ(host, &port, url), -1);
        EXPECT_STREQ(host, "kept");
    }
    service.stop();
    EXPECT_EQ(service.connections(), 0);
}

TEST(Psq, EnabledQueriesIgnoreLetterCase) {
    EXPECT_EQ(queryPSQcmdValid("energy"), 0); /* unset */
    setParam(TVQP_TAV_QUERY_PSQ_FUNCTIONS, "Energy all");
    EXPECT_EQ(queryPSQcmdValid("energy"), 1);
    EXPECT_EQ(queryPSQcmdValid("ALL"), 1);
    EXPECT_EQ(queryPSQcmdValid("kirnio"), 0);
}
