#include "kernel/modules/util/lib.dnscache.h"

#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

std::vector<std::string> expand(const char *range) {
    std::vector<std::string> out;
    std::vector<char> buf(strlen(range) + 1, '\0');
    while (nextAlphaNumericRange(buf.data(), range) && out.size() < 100)
        out.emplace_back(buf.data());
    return out;
}

TEST(HostRange, SyntaxAndExpansion) {
    struct {
        const char *text;
        int isRange;
        std::vector<std::string> names;
    } cases[] = {
        {"node[1-3]", 1, {"node1", "node2", "node3"}},
        {"node[01-03]", 1, {"node1", "node2", "node3"}},
        {"node[a-c,x]", 1, {"nodea", "nodeb", "nodec", "nodex"}},
        {"n[9-11,,2]", 1, {"n9", "n10", "n11", "n2"}},
        {"n[1--3]", 1, {"n1", "n2", "n3"}},
        {"node[]", 1, {}},
        {"node[1-a]", 0, {"node[1-a]"}},
        {"node[ab]", 0, {"node[ab]"}},
        {"node[1-3]x", 0, {"node[1-3]x"}},
        {"[1-3]", 0, {"[1-3]"}},
        {"node]1[", 0, {"node]1["}},
        {"node[1 2]", 0, {"node[1 2]"}},
        {"node[1-2-3]", 0, {"node[1-2-3]"}},
        {"node[99999999999]", 0, {"node[99999999999]"}},
        {"plain", 0, {"plain"}},
        /* Overlapping fields give each name once and the walk ends. */
        {"n[1-3,2-5,1]", 1, {"n1", "n2", "n3", "n4", "n5"}},
        {"n[3-1,7]", 1, {"n7"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(checkRangeSyntax(c.text), c.isRange) << c.text;
        EXPECT_EQ(expand(c.text), c.names) << c.text;
    }
    EXPECT_EQ(checkRangeSyntax(nullptr), 0);
    EXPECT_EQ(checkRangeSyntax(""), 0);
    char buf[16] = "";
    EXPECT_EQ(nextAlphaNumericRange(buf, ""), nullptr);
    EXPECT_EQ(nextAlphaNumericRange(nullptr, "n[1]"), nullptr);
    /* A name that does not belong to the range has no successor. */
    strcpy(buf, "other1");
    EXPECT_EQ(nextAlphaNumericRange(buf, "n[1-3]"), nullptr);
}

TEST(HostRange, EveryExpansionIsAMemberAndTheWalkEnds) {
    for (const char *range : {"n[1-3,2-5,1]", "n[10-12,5,11]", "r[a-c,b,z]", "x[7]", "y[0-0,0]"}) {
        std::vector<std::string> names = expand(range);
        ASSERT_LT(names.size(), 100u) << range;
        ASSERT_FALSE(names.empty()) << range;
        for (const std::string &n : names)
            EXPECT_EQ(nodeInAlphaNumericRange(n.c_str(), range), 1) << n;
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << range;
    }
}

TEST(HostRange, FieldValues) {
    struct {
        const char *value;
        int kind;
    } cases[] = {{" 12 ", 0}, {"a", 1}, {" Z\t", 1}, {"ab", -1}, {"1a", -1},
                 {"1.", -1},  {"", -1}, {"  ", -1},  {"*", -1}};
    for (const auto &c : cases) {
        std::vector<char> buf(c.value, c.value + strlen(c.value) + 1);
        EXPECT_EQ(chkRangeField(buf.data()), c.kind) << "<" << c.value << ">";
    }
    char trailing[] = "12  ";
    chkRangeField(trailing);
    EXPECT_STREQ(trailing, "12");
}

TEST(HostRange, Membership) {
    struct {
        const char *name, *range;
        int in;
    } cases[] = {
        {"node12.dom1", "node[10-12]", 1},
        {"Node12", "node[10-12]", 0},
        {"node13", "node[10-12]", 0},
        {"node7", "node[1-3,7]", 1},
        {"nodeb.x", "node[a-c]", 1},
        {"node", "node[1-3]", 0},
        {"  node2", "node[1-3]", 1},
        {"node2", "node[1-a]", 0},
        {"nodea", "node[97]", 0},
        {"node5", "node[]", 0},
        {"", "node[1]", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nodeInAlphaNumericRange(c.name, c.range), c.in) << c.name << " " << c.range;
}

class HostsFile : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override { fakeResolverInstall(); }
    void init(const char *disable = nullptr, const char *strip = nullptr) {
        ns_initarg_t a = noArgs();
        a.confDir = S(dir.path.c_str());
        a.hostCacheDisable = S(disable);
        a.stripDomain = S(strip);
        ns_init_(&a);
    }
};

const char *kHosts = "# cluster hosts\n"
                     "10.0.0.7  node[1-3]\tnodeX   # a rack\n"
                     "not-an-address node9\n"
                     "10.0.0.8\n"
                     "10.0.0.20 Alias.dom1 other\n"
                     "10.0.0.21 other\n"
                     "fe80::1 v6host\n";

TEST_F(HostsFile, RangeLinesGiveEveryNameItsEntry) {
    dir.write("hosts", kHosts);
    init();
    for (const char *n : {"node1", "node2", "node3"}) {
        Lookup r = lookup(n);
        EXPECT_EQ(r.official, n);
        EXPECT_EQ(r.addrs, std::vector<std::string>{"10.0.0.7"}) << n;
    }
    EXPECT_EQ(lookup("nodeX").official, "node3");
    EXPECT_EQ(lookup("NODEX.dom").official, "node3");
    /* Two lines naming one host give both addresses, in file order. */
    EXPECT_EQ(lookup("other").addrs, (std::vector<std::string>{"10.0.0.20", "10.0.0.21"}));
    EXPECT_EQ(lookup("other").official, "alias.dom1");
    EXPECT_FALSE(lookup("node9").found);
    EXPECT_FALSE(lookup("v6host").found); /* IPv6 lines need IPv6 support */
    EXPECT_EQ(fakeResolverCalls("node1") + fakeResolverCalls("nodex") + fakeResolverCalls("other"), 0);
}

TEST_F(HostsFile, FileAddressesWinOverTheResolver) {
    dir.write("hosts", kHosts);
    init();
    fakeResolverAdd("node1", {"node1", {"10.9.9.9"}});
    EXPECT_EQ(lookup("node1", 1).addrs, std::vector<std::string>{"10.0.0.7"});
    struct addrinfo *given = ns_getAddrinfoByName_("node1");
    ASSERT_NE(given, nullptr);
    ((struct sockaddr_in *)given->ai_addr)->sin_addr.s_addr = htonl(0x0a090909);
    struct addrinfo *after = ns_setHostEntry_(given);
    EXPECT_EQ(addrsOf(after), std::vector<std::string>{"10.0.0.7"});
    ns_freeaddrinfo(after);
    ns_freeaddrinfo(given);
    EXPECT_EQ(fakeResolverCalls("node1"), 0);
}

TEST_F(HostsFile, LoadedOnceUnlessTheCacheIsDisabled) {
    dir.write("hosts", "10.0.0.7 node1\n");
    init();
    dir.write("hosts", "10.0.0.8 node1\n10.0.0.9 node2\n");
    init();
    EXPECT_EQ(lookup("node1").addrs, std::vector<std::string>{"10.0.0.7"});
    EXPECT_FALSE(lookup("node2").found);
}

TEST_F(HostsFile, MissingFileIsTriedAgainAtTheNextConfiguration) {
    init();
    dir.write("hosts", "10.0.0.7 node1\n");
    init();
    EXPECT_EQ(lookup("node1", 1).addrs, std::vector<std::string>{"10.0.0.7"});
    EXPECT_EQ(fakeResolverCalls("node1"), 0);
}

TEST_F(HostsFile, DisabledCacheReadsTheFileAtEachLookup) {
    dir.write("hosts", kHosts);
    init("Y");
    Lookup r = lookup("node2");
    EXPECT_EQ(r.official, "node1");
    EXPECT_EQ(r.addrs, std::vector<std::string>{"10.0.0.7"});
    dir.write("hosts", "10.0.0.30 node2\n");
    EXPECT_EQ(lookup("node2").addrs, std::vector<std::string>{"10.0.0.30"});
    EXPECT_EQ(fakeResolverCalls("node2"), 0);
}

TEST_F(HostsFile, DirectSearchPutsTheMatchingOfficialNameFirst) {
    dir.write("hosts", "10.0.0.1 alias x\n10.0.0.2 X.dom1\n10.0.0.3 y\n");
    init("y");
    struct addrinfo *ai = getAiFromTAVHostFileByName("x");
    EXPECT_EQ(addrsOf(ai), (std::vector<std::string>{"10.0.0.2", "10.0.0.1"}));
    ASSERT_NE(ai, nullptr);
    EXPECT_STREQ(ai->ai_canonname, "X.dom1");
    ns_freeaddrinfo(ai);
    char buf[64];
    ASSERT_NE(ns_getHostNameByNameNoCache_("x", buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "x.dom1");
}

TEST_F(HostsFile, AddressesGiveTheOfficialNameOfTheirFirstLine) {
    dir.write("hosts", "bogus x\n10.0.0.5\n10.0.0.7 rack[4-6] alias\n10.0.0.7 later\n");
    init();
    char buf[64];
    struct sockaddr_storage a = v4("10.0.0.7", 22);
    ASSERT_EQ(getNiFromTAVHostFileBySockaddr(&a, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "rack4");
    /* The IPv4-mapped form is the same address. */
    struct sockaddr_storage m;
    memset(&m, 0, sizeof m);
    m.ss_family = AF_INET6;
    inet_pton(AF_INET6, "::ffff:10.0.0.7", &((struct sockaddr_in6 *)&m)->sin6_addr);
    ASSERT_EQ(getNiFromTAVHostFileBySockaddr(&m, buf, 4), 0);
    EXPECT_STREQ(buf, "rac");
    a = v4("10.0.0.5");
    EXPECT_EQ(getNiFromTAVHostFileBySockaddr(&a, buf, sizeof buf), -1);
    a = v4("10.0.0.99");
    EXPECT_EQ(getNiFromTAVHostFileBySockaddr(&a, buf, sizeof buf), -1);
}

TEST_F(HostsFile, OverlongLinesAreDroppedWhole) {
    std::string longLine = "10.0.0.1 " + std::string(1100, 'a') + " 10.0.0.66 tail\n";
    dir.write("hosts", longLine + "10.0.0.2 good\n");
    init();
    EXPECT_FALSE(lookup("tail").found);
    EXPECT_EQ(lookup("good").addrs, std::vector<std::string>{"10.0.0.2"});
}

TEST_F(HostsFile, StripListAppliesToFileNames) {
    dir.write("hosts", "10.0.0.1 Web1.Dom1\n");
    init(nullptr, "dom1");
    char buf[64];
    ASSERT_NE(ns_getHostNameByName_("web1", buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "web1");
}

class RegHosts : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path;
    void SetUp() override {
        fakeResolverInstall();
        ns_initarg_t a = noArgs();
        a.sharedDir = S(dir.path.c_str());
        a.lookupRegHostsCache_float = S("y");
        ns_init_(&a);
        path = dir.file("reghostscache");
    }
    void writeAged(const std::string &text, time_t age) {
        dir.write("reghostscache", text);
        struct utimbuf t;
        t.actime = t.modtime = ::time(nullptr) - age;
        utime(path.c_str(), &t);
    }
};

TEST_F(RegHosts, PathIsInTheSharedDirectory) {
    ASSERT_NE(getRegHostsCacheFilePath(), nullptr);
    EXPECT_EQ(std::string(getRegHostsCacheFilePath()), path);
}

TEST_F(RegHosts, AnAddressBelongsToOneNameAndSidsGuardUpdates) {
    writeAged("hostA 10.0.0.9 sid1\n# note\n\nlonely\nhostB 10.0.0.9\nhostC 10.0.0.10 sid3\n", 100);
    EXPECT_EQ(setLastModifiedTime4RegHostsCache(path.c_str()), 1);
    EXPECT_EQ(existInRegHostsCahe("hostA"), 0);
    EXPECT_EQ(existInRegHostsCahe("HostB"), 1);
    EXPECT_EQ(existInRegHostsCahe("lonely"), 0);
    EXPECT_EQ(updateRegHostsCacheFileMapItem("hostb", "10.0.0.9", nullptr), 1);
    EXPECT_EQ(updateRegHostsCacheFileMapItem("hostc", "10.0.0.11", "other"), -1);
    EXPECT_EQ(updateRegHostsCacheFileMapItem("hostc", "10.0.0.11", nullptr), -1);
    EXPECT_EQ(updateRegHostsCacheFileMapItem("hostc", "10.0.0.11", "sid3"), 0);
    char buf[64];
    struct sockaddr_storage a = v4("10.0.0.11");
    ASSERT_EQ(getNiFromRegHostsCacheFileBySockaddr(&a, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "hostc");
    a = v4("10.0.0.99");
    EXPECT_EQ(getNiFromRegHostsCacheFileBySockaddr(&a, buf, sizeof buf), -1);
    ASSERT_EQ(dumpRegHostsCacheFile(), 0);
    std::string text = readFile(path);
    EXPECT_NE(text.find("hostb\t10.0.0.9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("hostc\t10.0.0.11\tsid3\n"), std::string::npos) << text;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(RegHosts, FloatingHostsAreServedAndRereadWhenTheFileChanges) {
    writeAged("float1 10.0.0.40\n", 100);
    fakeResolverAdd("float1", {"float1", {"10.9.9.9"}});
    Lookup r = lookup("Float1");
    EXPECT_EQ(r.addrs, std::vector<std::string>{"10.0.0.40"});
    EXPECT_EQ(r.official, "float1");
    writeAged("float1 10.0.0.41\n", 100); /* same time: not reread */
    EXPECT_EQ(lookup("float1").addrs, std::vector<std::string>{"10.0.0.40"});
    writeAged("float1 10.0.0.41\n", 10); /* newer: reread */
    EXPECT_EQ(lookup("float1").addrs, std::vector<std::string>{"10.0.0.41"});
    EXPECT_EQ(fakeResolverCalls("float1"), 0);
    EXPECT_EQ(lookup("other").found, false);
    EXPECT_EQ(fakeResolverCalls("other"), 1);
}

} // namespace
