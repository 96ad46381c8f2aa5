#include "kernel/modules/util/lib.hostlegacy.h"

#include <arpa/inet.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.kephdr.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

/* A deterministic system resolver: names to (aliases, addresses), and a
 * reverse table; every call is counted. */
struct FakeHost {
    std::vector<std::string> aliases;
    std::vector<std::string> addrs;
};
std::map<std::string, FakeHost> fakeHosts;
std::map<std::string, std::string> fakeReverse;
int byNameCalls = 0, byAddrCalls = 0;

struct hostent fakeEnt;
std::string fakeName;
std::vector<std::string> fakeAliasText;
std::vector<char *> fakeAliasPtrs, fakeAddrPtrs;
std::vector<struct in_addr> fakeAddrs;

struct hostent *fakeByName(const char *name) {
    byNameCalls++;
    auto it = fakeHosts.find(name);
    if (it == fakeHosts.end()) return nullptr;
    fakeName = it->first;
    fakeAliasText = it->second.aliases;
    fakeAliasPtrs.clear();
    for (std::string &a : fakeAliasText)
        fakeAliasPtrs.push_back(a.data());
    fakeAliasPtrs.push_back(nullptr);
    fakeAddrs.clear();
    for (const std::string &a : it->second.addrs) {
        struct in_addr x;
        inet_pton(AF_INET, a.c_str(), &x);
        fakeAddrs.push_back(x);
    }
    fakeAddrPtrs.clear();
    for (struct in_addr &x : fakeAddrs)
        fakeAddrPtrs.push_back((char *)&x);
    fakeAddrPtrs.push_back(nullptr);
    fakeEnt.h_name = fakeName.data();
    fakeEnt.h_aliases = fakeAliasPtrs.data();
    fakeEnt.h_addrtype = AF_INET;
    fakeEnt.h_length = 4;
    fakeEnt.h_addr_list = fakeAddrPtrs.data();
    return &fakeEnt;
}

struct hostent *fakeByAddr(const void *addr, socklen_t, int) {
    byAddrCalls++;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, addr, text, sizeof text);
    auto it = fakeReverse.find(text);
    if (it == fakeReverse.end()) return nullptr;
    byNameCalls--; /* the reverse answer is built by the forward fake */
    return fakeByName(it->second.c_str());
}

struct in_addr ip(const char *text) {
    struct in_addr a;
    inet_pton(AF_INET, text, &a);
    return a;
}

std::vector<std::string> addrsOf(const struct hostent *hp) {
    std::vector<std::string> out;
    for (char **a = hp ? hp->h_addr_list : nullptr; a && *a; a++) {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, *a, text, sizeof text);
        out.emplace_back(text);
    }
    return out;
}

std::vector<std::string> aliasesOf(const struct hostent *hp) {
    std::vector<std::string> out;
    for (char **a = hp ? hp->h_aliases : nullptr; a && *a; a++)
        out.emplace_back(*a);
    return out;
}

class LegacyResolver : public ::testing::Test {
  protected:
    TempDir dir;
    std::string hosts;
    void SetUp() override {
        legacyResolver_t r = {fakeByName, fakeByAddr};
        setLegacyResolver_(&r);
        genParams_[TAV_CONFDIR].paramValue = strdup(dir.path.c_str());
        hosts = dir.write("hosts", "# cluster hosts\n"
                                   "10.0.0.1  hostA  a-alias node[1-3]  # trailing comment\n"
                                   "10.0.0.2  HostB\n"
                                   "10.0.0.3  hostA\n"
                                   "10.0.0.9  other  a-alias\n"
                                   "not-an-address hostX\n");
    }
    void TearDown() override {
        setLegacyResolver_(nullptr);
        free(genParams_[TAV_CONFDIR].paramValue);
        genParams_[TAV_CONFDIR].paramValue = nullptr;
    }
};

TEST_F(LegacyResolver, NamesComeFromTheHostsFileTable) {
    struct {
        const char *name;
        const char *official;
        std::vector<std::string> addrs;
    } cases[] = {
        {"hostA", "hosta", {"10.0.0.1", "10.0.0.3"}}, /* repeated lines add addresses */
        {"HOSTA", "hosta", {"10.0.0.1", "10.0.0.3"}},
        {"a-alias", "hosta", {"10.0.0.1", "10.0.0.3"}}, /* the first definition of an alias wins */
        {"node2", "hosta", {"10.0.0.1", "10.0.0.3"}},   /* an alias range stands for each of its names */
        {"hostb", "hostb", {"10.0.0.2"}},
        {"other", "other", {"10.0.0.9"}},
    };
    for (const auto &c : cases) {
        struct hostent *hp = Gethostbyname_(c.name);
        ASSERT_NE(hp, nullptr) << c.name;
        EXPECT_STREQ(hp->h_name, c.official) << c.name;
        EXPECT_EQ(addrsOf(hp), c.addrs) << c.name;
        EXPECT_EQ(hp->h_addrtype, AF_INET);
        EXPECT_EQ(hp->h_length, 4);
    }
    EXPECT_EQ(byNameCalls, 0);
    /* Answers come from the cache: the same record, nothing reloaded. */
    EXPECT_EQ(Gethostbyname_("hostA"), Gethostbyname_("node3"));
    EXPECT_STREQ(getHostOfficialByName_("node1"), "hosta");
    char buf[16];
    inet_ntop(AF_INET, getHostFirstAddr_("hostb"), buf, sizeof buf);
    EXPECT_STREQ(buf, "10.0.0.2");
    EXPECT_EQ(isValidHost_("hostb"), 1);
}

/* Lines that repeat a name (in any case), an address or an alias: which
 * record a name finds and what that record holds depend on the order of
 * the lines, and nothing of a repeated line is lost but a repeated
 * address. */
TEST_F(LegacyResolver, RepeatedNamesAddressesAndAliasesKeepTheirOrder) {
    dir.write("hosts", "10.1.0.1  Alpha  al1 shared r[1-2]\n"
                       "10.1.0.2  beta   shared b1\n"
                       "10.1.0.3  ALPHA  al1 al2\n"
                       "10.1.0.1  alpha  al3\n"
                       "10.1.0.4  gamma\n"
                       "10.1.0.5  Beta   r2\n"
                       "10.1.0.6  eps    zeta gamma\n"
                       "10.1.0.7  zeta\n"
                       "10.1.0.8  delta  delta\n"
                       "10.1.0.9  beta   shared\n");
    struct {
        const char *name;
        const char *official;
        std::vector<std::string> addrs, aliases;
    } cases[] = {
        /* the lines of one name are one record: the addresses in the
         * order first seen, each once; every alias of every line */
        {"alpha", "alpha", {"10.1.0.1", "10.1.0.3"}, {"al1", "shared", "r[1-2]", "al1", "al2", "al3"}},
        {"AlPhA", "alpha", {"10.1.0.1", "10.1.0.3"}, {"al1", "shared", "r[1-2]", "al1", "al2", "al3"}},
        {"al3", "alpha", {"10.1.0.1", "10.1.0.3"}, {"al1", "shared", "r[1-2]", "al1", "al2", "al3"}},
        /* an alias or a name taken already stays with the first record */
        {"shared", "alpha", {"10.1.0.1", "10.1.0.3"}, {"al1", "shared", "r[1-2]", "al1", "al2", "al3"}},
        {"r2", "alpha", {"10.1.0.1", "10.1.0.3"}, {"al1", "shared", "r[1-2]", "al1", "al2", "al3"}},
        {"beta", "beta", {"10.1.0.2", "10.1.0.5", "10.1.0.9"}, {"shared", "b1", "r2", "shared"}},
        {"b1", "beta", {"10.1.0.2", "10.1.0.5", "10.1.0.9"}, {"shared", "b1", "r2", "shared"}},
        {"gamma", "gamma", {"10.1.0.4"}, {}},
        {"eps", "eps", {"10.1.0.6"}, {"zeta", "gamma"}},
        {"zeta", "eps", {"10.1.0.6"}, {"zeta", "gamma"}},
        {"delta", "delta", {"10.1.0.8"}, {"delta"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        struct hostent *hp = Gethostbyname_(c.name);
        ASSERT_NE(hp, nullptr);
        EXPECT_STREQ(hp->h_name, c.official);
        EXPECT_EQ(addrsOf(hp), c.addrs);
        EXPECT_EQ(aliasesOf(hp), c.aliases);
    }
    EXPECT_EQ(byNameCalls, 0);
}

/* A line longer than any host's is left out, and said with its number;
 * the lines after it are read. */
TEST_F(LegacyResolver, ALineLongerThanAnyHostIsSkippedAndSaid) {
    hosts = dir.write("hosts", "10.0.0.1 hostA\n10.0.0.5 " + std::string(70000, 'n') + "\n10.0.0.2 hostB\n");
    FdCapture cap(2);
    struct hostent *hp = Gethostbyname_("hostB");
    std::string said = cap.stop();
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(addrsOf(hp), (std::vector<std::string>{"10.0.0.2"}));
    EXPECT_EQ(said, "mkHashCache: Line 2 of file <" + hosts +
                        "> is longer than 65535 bytes; the line is ignored.\n");
}

TEST_F(LegacyResolver, TheSystemResolverKeepsOneAddressAndBoundedAliases) {
    FakeHost big;
    for (int i = 0; i < 40; i++)
        big.aliases.push_back("al" + std::to_string(i));
    big.aliases.insert(big.aliases.begin(), std::string(130, 'x'));
    big.addrs = {"192.168.1.5", "192.168.1.6"};
    fakeHosts["far"] = big;
    struct hostent *hp = Gethostbyname_("far");
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(addrsOf(hp), std::vector<std::string>{"192.168.1.5"});
    std::vector<std::string> aliases = aliasesOf(hp);
    ASSERT_EQ(aliases.size(), 35u);
    EXPECT_EQ(aliases.front(), "al0"); /* too long an alias is left out */
    EXPECT_EQ(byNameCalls, 1);

    /* Unknown names, names too long to look up, and no system resolver. */
    tqerrno = 0;
    EXPECT_EQ(Gethostbyname_("nowhere"), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
    tqerrno = 0;
    EXPECT_EQ(Gethostbyname_(std::string(128, 'h').c_str()), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
    tqerrno = 0;
    EXPECT_EQ(Gethostbyname_(nullptr), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    fakeHosts["near"] = {{}, {"192.168.1.7"}};
    {
        EnvGuard off("DISABLE_HNAME_SERVER", "1");
        int before = byNameCalls;
        EXPECT_EQ(Gethostbyname_("near"), nullptr);
        EXPECT_EQ(byNameCalls, before);
    }
    EXPECT_NE(Gethostbyname_("near"), nullptr);
}

TEST_F(LegacyResolver, AddressesResolveBackThroughAForwardLookup) {
    struct in_addr a = ip("10.0.0.3");
    struct hostent *hp = Gethostbyaddr_(&a);
    ASSERT_NE(hp, nullptr);
    EXPECT_STREQ(hp->h_name, "hosta");
    EXPECT_EQ(byAddrCalls, 0);
    /* The name entry and the address entry are one. */
    EXPECT_EQ(Gethostbyname_("hostA"), hp);

    fakeReverse["172.16.0.1"] = "sysname";
    fakeHosts["sysname"] = {{}, {"172.16.0.2"}};
    struct in_addr s = ip("172.16.0.1");
    hp = Gethostbyaddr_(&s);
    ASSERT_NE(hp, nullptr);
    EXPECT_STREQ(getHostOfficialByAddr_(&s), "sysname");
    /* The queried address stays in the entry, so it is found again. */
    int calls = byAddrCalls;
    EXPECT_EQ(Gethostbyaddr_(&s), hp);
    EXPECT_EQ(byAddrCalls, calls);

    /* A reverse name that does not resolve forward is refused. */
    fakeReverse["172.16.0.9"] = "dangling";
    struct in_addr d = ip("172.16.0.9");
    tqerrno = 0;
    EXPECT_EQ(Gethostbyaddr_(&d), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
}

TEST_F(LegacyResolver, StoredRecordsAndForcedReloads) {
    /* Without the table the file is read at each load, so a forced reload
     * sees a changed line while a plain lookup keeps the cached answer. */
    genParams_[TAV_HOST_CACHE_DISABLE].paramValue = strdup("y");
    char buf[16];
    inet_ntop(AF_INET, getHostFirstAddr_("hostb"), buf, sizeof buf);
    EXPECT_STREQ(buf, "10.0.0.2");
    dir.write("hosts", "10.0.0.22 hostb\n");
    inet_ntop(AF_INET, getHostFirstAddr_("hostb"), buf, sizeof buf);
    EXPECT_STREQ(buf, "10.0.0.2");
    inet_ntop(AF_INET, refreshHostAddr_("hostb"), buf, sizeof buf);
    EXPECT_STREQ(buf, "10.0.0.22");
    /* A failed reload keeps the old entry. */
    dir.write("hosts", "");
    ASSERT_NE(refreshHostAddr_("hostb"), nullptr);
    EXPECT_EQ(tqerrno, TQE_BAD_HOSTNAME);
    free(genParams_[TAV_HOST_CACHE_DISABLE].paramValue);
    genParams_[TAV_HOST_CACHE_DISABLE].paramValue = nullptr;

    /* A stored record is answered without resolving; one without
     * addresses is a host with no address. */
    int calls = byNameCalls;
    struct in_addr addr = ip("10.9.9.9");
    char *addrs[] = {(char *)&addr, nullptr};
    char alias[] = "st-alias";
    char *aliases[] = {alias, nullptr};
    char name[] = "Stored";
    struct hostent in = {name, aliases, AF_INET, 4, addrs};
    struct hostent *hp = setHostEntry_(&in);
    ASSERT_NE(hp, nullptr);
    EXPECT_NE(hp, &in);
    EXPECT_EQ(Gethostbyname_("st-alias"), hp);
    EXPECT_EQ(addrsOf(hp), std::vector<std::string>{"10.9.9.9"});
    char bare[] = "bare";
    char *none[] = {nullptr};
    struct hostent noAddr = {bare, aliases, AF_INET, 4, none};
    hp = setHostEntry_(&noAddr);
    ASSERT_NE(hp, nullptr);
    EXPECT_TRUE(aliasesOf(hp).empty());
    EXPECT_EQ(Gethostbyname_("bare"), nullptr);
    EXPECT_EQ(getHostEntryByName_("bare"), hp);
    EXPECT_EQ(byNameCalls, calls);
}

TEST_F(LegacyResolver, AFullCacheReusesTheLeastRecentlyUsedSlot) {
    for (const char *n : {"s1", "s2", "s3"})
        fakeHosts[n] = {{}, {"192.168.7.1"}};
    ASSERT_NE(Gethostbyname_("s1"), nullptr);
    hostNSCache.numHostNSEnt = 2; /* a small cache shows the reuse */
    ASSERT_NE(Gethostbyname_("s2"), nullptr);
    hostNSCache.hostNSEntP[1].lastAccessTime -= 10; /* s2 is the older one */
    ASSERT_NE(Gethostbyname_("s3"), nullptr);
    EXPECT_STREQ(hostNSCache.hostNSEntP[1].hp->h_name, "s3");
    EXPECT_STREQ(hostNSCache.hostNSEntP[0].hp->h_name, "s1");
    int calls = byNameCalls;
    ASSERT_NE(Gethostbyname_("s1"), nullptr);
    EXPECT_EQ(byNameCalls, calls);
    ASSERT_NE(Gethostbyname_("s2"), nullptr);
    EXPECT_EQ(byNameCalls, calls + 1);
    hostNSCache.numHostNSEnt = HOSTNS_CACHE_ENTRIES;
}

TEST_F(LegacyResolver, DhcpModeReloadsClientEntriesOnlyWhenAsked) {
    genParams_[TAV_DHCP_ENV].paramValue = strdup("y");
    fakeHosts["roamer"] = {{}, {"192.168.9.1"}};
    ASSERT_NE(Gethostbyname_("roamer"), nullptr);
    EXPECT_EQ(isInDHCPEnv(), 1);
    EXPECT_EQ(hostNSCache.cltCachePeriod, 0);
    int calls = byNameCalls;
    /* A plain name lookup reloads an expired client entry in DHCP mode... */
    fakeHosts["roamer"] = {{}, {"192.168.9.2"}};
    EXPECT_EQ(addrsOf(Gethostbyname_("roamer")), std::vector<std::string>{"192.168.9.2"});
    EXPECT_EQ(byNameCalls, calls + 1);
    /* ...the official-name lookup does not ask for it. */
    EXPECT_STREQ(getHostOfficialByName_("roamer"), "roamer");
    EXPECT_EQ(byNameCalls, calls + 1);
    free(genParams_[TAV_DHCP_ENV].paramValue);
    genParams_[TAV_DHCP_ENV].paramValue = nullptr;
}

TEST_F(LegacyResolver, PeerNamesCarryAnUnexpectedPort) {
    struct sockaddr_in peer;
    memset(&peer, 0, sizeof peer);
    peer.sin_family = AF_INET;
    peer.sin_addr = ip("10.0.0.2");
    peer.sin_port = htons(6881);
    struct hostent *hp = Gethostbyport_(&peer, nullptr, htons(6881));
    ASSERT_NE(hp, nullptr);
    EXPECT_STREQ(hp->h_name, "hostb");
    hp = Gethostbyport_(&peer, nullptr, htons(6878));
    ASSERT_NE(hp, nullptr);
    EXPECT_STREQ(hp->h_name, "hostb:6881");
    struct TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.reserved0 = 7000;
    hp = Gethostbyport_(&peer, &hdr, htons(7000));
    ASSERT_NE(hp, nullptr);
    EXPECT_STREQ(hp->h_name, "hostb");
    peer.sin_addr = ip("10.1.1.1");
    EXPECT_EQ(Gethostbyport_(&peer, nullptr, htons(6881)), nullptr);
}

TEST(LegacyHostent, CopyIsDeepAndReleaseTakesNull) {
    struct in_addr a = ip("1.2.3.4");
    char *addrs[] = {(char *)&a, nullptr};
    char alias[] = "al";
    char *aliases[] = {alias, nullptr};
    char name[] = "n";
    struct hostent in = {name, aliases, AF_INET, 4, addrs};
    struct hostent *c = cpHostent(&in);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->h_name, in.h_name);
    EXPECT_NE(c->h_addr_list[0], in.h_addr_list[0]);
    EXPECT_EQ(aliasesOf(c), std::vector<std::string>{"al"});
    EXPECT_EQ(addrsOf(c), std::vector<std::string>{"1.2.3.4"});
    freeHostent(c);
    freeHostent(nullptr);
    EXPECT_EQ(cpHostent(nullptr), nullptr);
    EXPECT_EQ(isInDHCPEnv(), 0);
    EXPECT_EQ(whichDaemonAmI(), 0);
}

} // namespace

TEST(LegacyLocalHost, AVirtualHostNameInForceIsTheLocalName) {
    {
        EnvGuard env("VIRTUAL_HOSTNAME", "Virt.Node");
        EXPECT_STREQ(tq_getmyhostname(), "Virt.Node");
        ns_setVirtualCluster_(1, "vc1");
        EXPECT_STREQ(tq_getmyhostname(), "vc1");
        ns_setVirtualCluster_(0, nullptr);
    }
}
