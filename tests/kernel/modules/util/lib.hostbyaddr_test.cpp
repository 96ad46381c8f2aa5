#include "kernel/modules/util/lib.dnscache.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.kephdr.h"
#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

struct sockaddr_storage v6(const char *text) {
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    struct sockaddr_in6 *s6 = (struct sockaddr_in6 *)&ss;
    s6->sin6_family = AF_INET6;
    inet_pton(AF_INET6, text, &s6->sin6_addr);
    return ss;
}

std::string nameOf(const struct sockaddr_storage &a, int options = 0) {
    char buf[NS_MAXHOSTNAMELEN + 1];
    const char *n = ns_getHostNameBySockaddrEx_(&a, buf, sizeof buf, options);
    return n ? n : "(null)";
}

class ByAddress : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override {
        fakeResolverInstall();
        /* Reverse answers come from the canonical names of the table. */
        fakeResolverAdd("hosta.dom1", {"hosta.dom1", {"10.0.0.5"}});
        fakeResolverAdd("ghost", {"ghost.far", {"10.0.0.7"}});
        dir.write("hosts", "10.0.0.9 filehost filealias\n");
        ns_initarg_t a = noArgs();
        a.confDir = S(dir.path.c_str());
        ns_init_(&a);
    }
};

TEST_F(ByAddress, LoopbackIsTheLocalHostWithoutTheResolver) {
    char host[256] = "";
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    fakeResolverAdd(host, {host, {"10.0.0.50"}});
    fakeResolverLogTo(dir.file("asked"));
    const char *me = tq_getmyhostname2();
    ASSERT_NE(me, nullptr);
    std::string mine = me;
    EXPECT_EQ(nameOf(v4("127.0.0.1")), mine);
    EXPECT_EQ(nameOf(v6("::1")), mine);
    EXPECT_EQ(nameOf(v6("::ffff:127.0.0.1")), mine);
    EXPECT_EQ(readFile(dir.file("asked")).find("addr "), std::string::npos);
}

TEST_F(ByAddress, ReverseNamesAreConfirmedForward) {
    EXPECT_EQ(nameOf(v4("10.0.0.5")), "hosta.dom1");

    /* ghost.far is what the reverse record says, but no forward record has
     * it: no answer, though the reverse answer stays cached, and the name
     * does not start resolving forward to that address. */
    EXPECT_EQ(nameOf(v4("10.0.0.7")), "(null)");
    struct sockaddr_storage ghost = v4("10.0.0.7");
    const addrCacheEntry_t *rec = ns_getAddrCacheEntry_(&ghost);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->hname, "ghost.far");
    EXPECT_FALSE(lookup("ghost.far").found);
}

TEST_F(ByAddress, HostsFileWinsAndMappedAddressesShareTheRecord) {
    fakeResolverAdd("other", {"dns.name", {"10.0.0.9"}});
    EXPECT_EQ(nameOf(v4("10.0.0.9")), "filehost");
    struct sockaddr_storage mapped = v6("::ffff:10.0.0.5");
    EXPECT_EQ(nameOf(mapped), "hosta.dom1");
    struct sockaddr_storage plain = v4("10.0.0.5");
    EXPECT_EQ(ns_getAddrCacheEntry_(&mapped), ns_getAddrCacheEntry_(&plain));
}

TEST_F(ByAddress, FailedLookupsAreRememberedForTheNegativeTtl) {
    struct sockaddr_storage a = v4("10.0.0.8");
    EXPECT_EQ(nameOf(a), "(null)");
    fakeResolverAdd("late.dom", {"late.dom", {"10.0.0.8"}});
    fakeClockAdvance(59);
    EXPECT_EQ(nameOf(a), "(null)");
    EXPECT_EQ(nameOf(a, 0x1), "late.dom"); /* refresh asks again */

    struct sockaddr_storage b = v4("10.0.0.6");
    EXPECT_EQ(nameOf(b), "(null)");
    fakeResolverAdd("six.dom", {"six.dom", {"10.0.0.6"}});
    fakeClockAdvance(61);
    EXPECT_EQ(nameOf(b), "six.dom");
}

TEST_F(ByAddress, BadArguments) {
    char buf[64];
    struct sockaddr_storage unix_ = {};
    unix_.ss_family = AF_UNIX;
    struct sockaddr_storage a = v4("10.0.0.5");
    EXPECT_EQ(ns_getHostNameBySockaddrEx_(nullptr, buf, sizeof buf, 0), nullptr);
    EXPECT_EQ(ns_getHostNameBySockaddrEx_(&unix_, buf, sizeof buf, 0), nullptr);
    EXPECT_EQ(ns_getHostNameBySockaddrEx_(&a, buf, 0, 0), nullptr);
    EXPECT_EQ(ns_getAddrinfoBySockaddr_(nullptr), nullptr);
    EXPECT_EQ(ns_getAddrinfoBySockaddr_(&unix_), nullptr);
}

TEST_F(ByAddress, AddressListsAndPeerNamesWithPorts) {
    struct sockaddr_storage a = v4("10.0.0.5");
    struct addrinfo *ai = ns_getAddrinfoBySockaddr_(&a);
    ASSERT_NE(ai, nullptr);
    EXPECT_STREQ(ai->ai_canonname, "hosta.dom1");
    EXPECT_EQ(addrsOf(ai), std::vector<std::string>{"10.0.0.5"});
    ns_freeaddrinfo(ai);
    ai = ns_refreshEntryBySockaddr_(&a);
    ASSERT_NE(ai, nullptr);
    ns_freeaddrinfo(ai);

    struct {
        int peerPort;
        bool useHeader;
        int headerPort;
        const char *name;
    } cases[] = {
        {6881, false, 0, "hosta.dom1:6881"},
        {6878, false, 0, "hosta.dom1"},
        {1000, true, 6878, "hosta.dom1"},
        {6878, true, 6890, "hosta.dom1:6890"},
    };
    for (auto &c : cases) {
        struct sockaddr_storage peer = v4("10.0.0.5", c.peerPort);
        TAVHeader h = {};
        h.reserved0 = (int16_t)c.headerPort;
        ai = ns_gethostbyport_(&peer, c.useHeader ? &h : nullptr, htons(6878));
        ASSERT_NE(ai, nullptr) << c.name;
        EXPECT_STREQ(ai->ai_canonname, c.name);
        ns_freeaddrinfo(ai);
    }
    struct sockaddr_storage nobody = v4("10.0.0.99", 1);
    EXPECT_EQ(ns_gethostbyport_(&nobody, nullptr, htons(1)), nullptr);
}

} // namespace
