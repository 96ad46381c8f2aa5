/*
 * Checks the host name cache against a fake resolver and a fake clock, largely by counting how
 * often the resolver is asked. The fixture installs the resolver with two known hosts before each
 * of its tests. A test then sets options through ns_init_(), looks names up, moves the clock or
 * changes the resolver's answer, and looks again: an unchanged count means the cache answered.
 * Address lists handed out by the cache belong to the test, which frees them.
 */
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

#include <netdb.h>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

class NameService : public ::testing::Test {
  protected:
    void SetUp() override {
        fakeResolverInstall();
        // Later tests rely on these details: hosta has two addresses and an official name with a
        // domain, and host is a prefix of hosta.
        fakeResolverAdd("hosta", {"hosta.dom1", {"10.0.0.1", "10.0.0.2"}});
        fakeResolverAdd("host", {"host", {"10.0.0.9"}});
    }
};

int askedFamily = -1;
// Notes the address family asked for and answers with one fixed address, so the lookup succeeds.
// The test sets askedFamily to -1 before each call, and that value would remain if the resolver
// were not asked.
int familyRecorder(const char *host, int, int, int family, int socktype, struct addrinfo **out) {
    askedFamily = family;
    *out = fakeAddrinfo({"10.0.0.7"}, socktype, host);
    return 0;
}

TEST_F(NameService, TheResolverIsAskedForIPv4AloneWithoutIPv6Support) {
    const ns_resolver_t r = {familyRecorder, fakeAddrinfoFree, getnameinfo};
    ns_setResolver_(&r);
    for (int support : {0, 1}) {
        controlSupport4IPv6(support);
        askedFamily = -1;
        // A refresh asks the resolver though the first round has already stored famhost; a plain
        // lookup in the second round could be answered from the cache.
        struct addrinfo *ai = ns_refreshEntryByName_("famhost");
        ASSERT_NE(ai, nullptr);
        ns_freeaddrinfo(ai);
        EXPECT_EQ(askedFamily, support ? AF_UNSPEC : AF_INET) << support;
    }
    controlSupport4IPv6(0);
    fakeResolverInstall();
}

TEST_F(NameService, OfficialNamesAreUnifiedByTheStripList) {
    struct {
        const char *strip, *name, *official;
    } cases[] = {
        {"dom1", "hostA.DOM1", "hosta"},     {".dom1", "hostA.dom1", "hosta"},
        {":dom1::other:", "HOSTA", "hosta"}, {"other:dom1", "hosta.dom1", "hosta"},
        {nullptr, "HostA", "hosta.dom1"},    {"dom1", "hosta", "hosta"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.strip ? c.strip : "(none)") + " " + c.name);
        ns_initarg_t a = noArgs();
        a.stripDomain = S(c.strip);
        ns_init_(&a);
        // An entry stored by the row before, named under its strip list, could answer otherwise.
        // The row with no list expects hosta.dom1, so ns_init_() must also clear the earlier list.
        ns_deleteEntryByName_("hosta");
        char buf[NS_MAXHOSTNAMELEN + 1];
        ASSERT_NE(ns_getHostNameByName_(c.name, buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, c.official);
    }
}

TEST_F(NameService, StripListCopyIsLengthPrefixedAndEnded) {
    EXPECT_EQ(ns_getDupOfStripDomain_(), nullptr);
    ns_initarg_t a = noArgs();
    a.stripDomain = S("::ab:.cde::");
    ns_init_(&a);
    char *enc = ns_getDupOfStripDomain_();
    ASSERT_NE(enc, nullptr);
    // Empty items between colons vanish. Each entry is a length byte and its text, with a leading
    // dot kept and counted: ab has length 2 and .cde has length 4.
    EXPECT_EQ(std::string(enc, 8), std::string("\002ab\004.cde\000", 8));
    free(enc);
}

TEST_F(NameService, SpellingsOfOneHostShareOneCacheEntry) {
    for (const char *n : {"hostA", "HostA", "hostA.dom1", "HOSTA.DOM1"}) {
        Lookup r = lookup(n);
        EXPECT_TRUE(r.found) << n;
        EXPECT_EQ(r.official, "hosta.dom1") << n;
    }
    EXPECT_EQ(fakeResolverCalls("hosta"), 1);
    EXPECT_EQ(fakeResolverCalls("hosta.dom1"), 0);
    /* "host" is a different host although it is a prefix of "hosta". */
    EXPECT_EQ(lookup("host").addrs, std::vector<std::string>{"10.0.0.9"});
    EXPECT_EQ(fakeResolverCalls("host"), 1);
}

TEST_F(NameService, ResolverAnswersNeverExpireWithoutRefresh) {
    EXPECT_EQ(lookup("hosta").addrs, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    // The new answer would show if the cache asked again after the ten years, which are 315360000
    // seconds and fit a 32-bit int.
    fakeResolverAdd("hosta", {"hosta", {"10.9.9.9"}});
    fakeClockAdvance(10 * 365 * 86400);
    EXPECT_EQ(lookup("hosta").addrs, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(fakeResolverCalls("hosta"), 1);
    /* A refresh replaces what the resolver had said. */
    Lookup r = lookup("hosta", 1);
    EXPECT_EQ(r.addrs, std::vector<std::string>{"10.9.9.9"});
    EXPECT_EQ(r.official, "hosta");
    EXPECT_EQ(fakeResolverCalls("hosta"), 2);
}

TEST_F(NameService, FailuresAreRememberedForTheNegativeTimeToLive) {
    EXPECT_FALSE(lookup("ghost").found);
    // The error code is stored with the failure: the second lookup gives the same code without
    // asking the resolver, and a later success sets it to 0.
    int eai = ns_getLastEAI_();
    EXPECT_NE(eai, 0);
    // 59 seconds is still inside the default of 60; NegativeEntriesAgeOut checks that at 60 the
    // entry is no longer used.
    fakeClockAdvance(59);
    EXPECT_FALSE(lookup("ghost").found);
    EXPECT_EQ(ns_getLastEAI_(), eai);
    EXPECT_EQ(fakeResolverCalls("ghost"), 1);
    /* A refresh goes to the resolver at once, and finds the new host. */
    fakeResolverAdd("ghost", {"ghost", {"10.1.1.1"}});
    EXPECT_TRUE(lookup("ghost", 1).found);
    EXPECT_EQ(fakeResolverCalls("ghost"), 2);
    EXPECT_EQ(ns_getLastEAI_(), 0);
}

TEST_F(NameService, NegativeEntriesAgeOut) {
    EXPECT_FALSE(lookup("ghost").found);
    fakeClockAdvance(60);
    fakeResolverAdd("ghost", {"ghost", {"10.1.1.1"}});
    EXPECT_TRUE(lookup("ghost").found);
    EXPECT_EQ(fakeResolverCalls("ghost"), 2);
}

TEST_F(NameService, TimeToLiveSettings) {
    struct {
        const char *pttl, *nttl;
        int hostCalls, ghostCalls; /* after three lookups each */
    } cases[] = {
        {"0", nullptr, 3, 1}, /* no positive entries stored */
        {nullptr, "0", 1, 3}, /* no failures stored */
        {"abc", "-5", 1, 1},  /* bad texts keep the defaults */
        {"", " ", 1, 1},      /* no digits at all */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pttl ? c.pttl : "-") + "/" + (c.nttl ? c.nttl : "-"));
        fakeResolverInstall();
        fakeResolverAdd("hostx", {"hostx", {"10.0.0.5"}});
        ns_initarg_t a = noArgs();
        ns_init_(&a); /* back to the defaults: bad texts keep the previous value */
        a.pttl = S(c.pttl);
        a.nttl = S(c.nttl);
        ns_init_(&a);
        // Entries left by the row before could answer the first lookup and lower the counts, which
        // are 1 with storing on and 3 with it off.
        ns_deleteEntryByName_("hostx");
        ns_deleteEntryByName_("ghost");
        for (int i = 0; i < 3; i++) {
            EXPECT_TRUE(lookup("hostx").found);
            EXPECT_FALSE(lookup("ghost").found);
        }
        EXPECT_EQ(fakeResolverCalls("hostx"), c.hostCalls);
        EXPECT_EQ(fakeResolverCalls("ghost"), c.ghostCalls);
    }
}

TEST_F(NameService, HostNameIsCutToTheBufferAndBadArgumentsFail) {
    fakeResolverAdd("twelvechars1", {"twelvechars1", {"10.0.0.3"}});
    char buf[8];
    ASSERT_EQ(ns_getHostNameByName_("twelvechars1", buf, 8), buf);
    // The size includes the ending zero byte, so 8 leaves room for 7 characters of the name.
    EXPECT_STREQ(buf, "twelvec");
    EXPECT_EQ(ns_getHostNameByName_(nullptr, buf, 8), nullptr);
    EXPECT_EQ(ns_getHostNameByName_("", buf, 8), nullptr);
    EXPECT_EQ(ns_getHostNameByName_("hosta", nullptr, 8), nullptr);
    EXPECT_EQ(ns_getHostNameByName_("hosta", buf, 0), nullptr);
    EXPECT_EQ(ns_getHostNameByName_("ghost", buf, 8), nullptr);
    EXPECT_EQ(ns_getAddrinfoByName_(""), nullptr);
    EXPECT_EQ(ns_refreshEntryByName_(nullptr), nullptr);
    EXPECT_EQ(ns_isValidHost_("ghost"), 0);
    EXPECT_EQ(ns_isValidHost_("hosta"), 1);
}

TEST_F(NameService, IgnoringTheHostNameCheckCopiesTheName) {
    ns_setIgnoreHostNameCheck();
    EXPECT_EQ(ns_getIgnoreHostNameCheck(), 1);
    char buf[6];
    // The domain is lost to the 6-byte buffer, not to a strip list: five characters and the ending
    // zero fit. The capital G shows that the name was not unified.
    EXPECT_STREQ(ns_getHostNameByName_("Ghost.Dom", buf, sizeof buf), "Ghost");
    EXPECT_EQ(fakeResolverCalls("ghost.dom"), 0);
}

// Case is ignored, and where the shorter name ends the longer must end too or go on with a dot. So
// hostA equals HOSTA.dom1, but host differs from hostA. A null name gives 0.
TEST(EqualHost, ComparesUpToTheShorterNameAndADot) {
    struct {
        const char *a, *b;
        int equal;
    } cases[] = {
        {"hostA", "HOSTA.dom1", 1}, {"hosta.dom1", "HostA", 1}, {"host", "hostA", 0}, {"hostA", "hostA", 1},
        {"hostA.x", "hostA.y", 0},  {"hostA", "hostAB.dom", 0}, {nullptr, "a", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(equalHost_(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST_F(NameService, SameHostComparesOfficialNames) {
    EXPECT_EQ(sameHost_("hostA", "HOSTA.dom1"), 1);
    EXPECT_EQ(sameHost_("ghost", "ghost"), 1);
    EXPECT_EQ(sameHost_("hostA", "host"), 0);
    EXPECT_EQ(sameHost_("ghost", "hostA"), 0);
}

TEST_F(NameService, VirtualHostNameIsTakenAsItIs) {
    EnvGuard env("VIRTUAL_HOSTNAME", "Virt.Node");
    EXPECT_STREQ(tq_getmyhostname2(), "Virt.Node");
    EXPECT_EQ(fakeResolverCalls("virt.node"), 0);
}

TEST_F(NameService, VirtualHostNameIsIgnoredWithBorrowedRights) {
    if (getuid() != 0) GTEST_SKIP() << "changing the effective user needs root";
    EnvGuard env("VIRTUAL_HOSTNAME", "Virt.Node");
    char host[NS_MAXHOSTNAMELEN + 1];
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    std::string key = host;
    for (char &ch : key)
        ch = (char)tolower((unsigned char)ch);
    fakeResolverAdd(key, {key, {"10.2.2.2"}});
    // Only the effective user changes, so it differs from the real one, which is still root; in
    // that state VIRTUAL_HOSTNAME must be ignored.
    ASSERT_EQ(seteuid(65534), 0);
    const char *name = tq_getmyhostname2();
    // Copy the result and restore root before checking it: a failed ASSERT returns at once and
    // would leave later tests running as user 65534.
    std::string got = name ? name : "(null)";
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(got, key);
}

TEST_F(NameService, VirtualClusterNameComesFirst) {
    EnvGuard env("VIRTUAL_HOSTNAME", "fromenv");
    ns_setVirtualCluster_(1, "vc1");
    EXPECT_STREQ(tq_getmyhostname2(), "vc1");
}

TEST_F(NameService, LocalHostNameIsRetriedUntilFoundThenKept) {
    EnvGuard env("VIRTUAL_HOSTNAME", nullptr);
    char host[NS_MAXHOSTNAMELEN + 1];
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    std::string key = host;
    for (char &ch : key)
        ch = (char)tolower((unsigned char)ch);
    ns_initarg_t a = noArgs();
    // With a negative time-to-live of 0 the first failure is not stored, so the next call finds
    // the host added in between. Three calls make two queries, as the last uses the kept name.
    a.nttl = S("0");
    ns_init_(&a);
    EXPECT_EQ(tq_getmyhostname2(), nullptr);
    fakeResolverAdd(key, {key + ".site", {"10.2.2.2"}});
    ASSERT_NE(tq_getmyhostname2(), nullptr);
    EXPECT_EQ(std::string(tq_getmyhostname2()), key + ".site");
    EXPECT_EQ(fakeResolverCalls(key), 2);
}

TEST_F(NameService, ListsAreFreshCopiesOwnedByTheCaller) {
    struct addrinfo *a = ns_getAddrinfoByName_("hosta");
    struct addrinfo *b = ns_getAddrinfoByName_("hosta");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->ai_addr, b->ai_addr);
    EXPECT_NE(a->ai_canonname, b->ai_canonname);
    ns_freeaddrinfo(a);
    /* The cache did not share storage with the freed copy. */
    EXPECT_EQ(addrsOf(b), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    ns_freeaddrinfo(b);
}

TEST_F(NameService, UpdateAddressReplacesTheListKeepingTheName) {
    EXPECT_EQ(ns_updateAddrInfoByName("hosta", nullptr), -1);
    struct sockaddr_storage same = v4("10.0.0.1", 80);
    EXPECT_EQ(ns_updateAddrInfoByName("hosta", &same), -1); /* not cached yet */
    lookup("hosta");
    // 0 means the entry already had this address, 1 that its list was replaced, and -1 that no
    // address was given or no entry exists.
    EXPECT_EQ(ns_updateAddrInfoByName("hosta", &same), 0);
    struct sockaddr_storage other = v4("10.7.7.7", 8080);
    EXPECT_EQ(ns_updateAddrInfoByName("HostA.dom1", &other), 1);
    struct addrinfo *ai = ns_getAddrinfoByName_("hosta");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(addrsOf(ai), std::vector<std::string>{"10.7.7.7"});
    EXPECT_STREQ(ai->ai_canonname, "hosta.dom1");
    // Port 8080 is not kept with the new address. The two old addresses give way to the single new
    // one, while the official name stays.
    EXPECT_EQ(((struct sockaddr_in *)ai->ai_addr)->sin_port, 0);
    ns_freeaddrinfo(ai);
    EXPECT_EQ(fakeResolverCalls("hosta"), 1);
}

TEST_F(NameService, DeletedEntriesAreResolvedAgain) {
    lookup("hosta");
    ns_deleteEntryByName_("hosta");
    ns_deleteEntryByName_("unknown");
    lookup("hosta");
    EXPECT_EQ(fakeResolverCalls("hosta"), 2);
}

TEST_F(NameService, SetHostEntryStoresUnderTheUnifiedName) {
    struct addrinfo *given = nullptr;
    ASSERT_EQ(ns_setHostEntry_(given), nullptr);
    fakeResolverAdd("fresh.dom", {"Fresh.Dom", {"10.3.3.3"}});
    struct addrinfo *sys = ns_getAddrinfoByName_("fresh.dom");
    ASSERT_NE(sys, nullptr);
    ns_deleteEntryByName_("fresh");
    // ns_freeaddrinfo() later releases this name, so the replacement must come from the heap as
    // the old one did.
    free(sys->ai_canonname);
    sys->ai_canonname = strdup("FRESH.dom");
    struct addrinfo *got = ns_setHostEntry_(sys);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(addrsOf(got), std::vector<std::string>{"10.3.3.3"});
    ns_freeaddrinfo(got);
    ns_freeaddrinfo(sys);
    EXPECT_EQ(fakeResolverCalls("fresh.dom"), 1);
}

TEST_F(NameService, AddressCacheKeepsTheNameOfTheFirstAddress) {
    lookup("HostA");
    struct sockaddr_storage first = v4("10.0.0.1"), second = v4("10.0.0.2");
    const addrCacheEntry_t *e = ns_getAddrCacheEntry_(&first);
    ASSERT_NE(e, nullptr);
    // The entry holds the lower-case name looked up, not the official hosta.dom1.
    EXPECT_STREQ(e->hname, "hosta");
    EXPECT_EQ(e->from, FROM_HOST_DNS_CACHE);
    EXPECT_EQ(ns_getAddrCacheEntry_(&second), nullptr);
}

TEST_F(NameService, PreferredMaskPutsItsAddressFirst) {
    fakeResolverAdd("multi", {"multi", {"10.0.0.5", "192.168.10.7"}});
    ns_initarg_t a = noArgs();
    a.preferredIPMask = S("192.168.10.0/24");
    ns_init_(&a);
    EXPECT_EQ(getLasLogMsg(), nullptr);
    EXPECT_EQ(lookup("multi").addrs, (std::vector<std::string>{"192.168.10.7", "10.0.0.5"}));
}

TEST_F(NameService, MalformedMaskIsDroppedWithAWarning) {
    fakeResolverAdd("multi", {"multi", {"10.0.0.5", "192.168.10.7"}});
    ns_initarg_t a = noArgs();
    a.preferredIPMask = S("192.168.10.0/24 fe80::/10");
    ns_init_(&a);
    ASSERT_NE(getLasLogMsg(), nullptr);
    EXPECT_STREQ(getLasLogMsg(), "KEP_PREFERRED_IP_MASK is malformed/not valid");
    EXPECT_EQ(lookup("multi").addrs, (std::vector<std::string>{"10.0.0.5", "192.168.10.7"}));
}

std::vector<std::string> logged;
void captureLog(int, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    logged.emplace_back(buf);
}

TEST_F(NameService, LogLinesNameTheirOperationAndPassTextsAsData) {
    ns_setSyslogFuncPointer(captureLog);
    ns_setLogClass(0x8);
    // Used as a format, this name would make %s and %n read arguments that do not exist; the
    // expected line shows it passed as data.
    fakeResolverAdd("pct%s%n", {"pct%s%n", {"10.4.4.4"}});
    EXPECT_TRUE(lookup("pct%s%n").found);
    bool seen = false;
    for (const std::string &l : logged)
        if (l == "putAiInNameCache: host pct%s%n is added to namecache") seen = true;
    EXPECT_TRUE(seen);
    logged.clear();
    lookup("ghost");
    ASSERT_FALSE(logged.empty());
    // rfind() with position 0 matches only at the start, so the text after the comma is left open.
    EXPECT_EQ(logged[0].rfind("getAi: failed to get address for host ghost, ", 0), 0u) << logged[0];
}

TEST_F(NameService, DhcpAttributeRefreshFollowsThePositiveTimeToLive) {
    // Static, because a lambda passed as a plain function pointer cannot capture a local. It is
    // reset on entry since it keeps its value if the test is repeated in one process.
    static int asked;
    asked = 0;
    ns_setGetHostAttribFuncPointer_([](const char *name, int) -> int {
        if (name) asked++;
        return 0x1;
    });
    ns_initarg_t a = noArgs();
    a.dhcpEnv = S("yes");
    a.pttl = S("100");
    ns_init_(&a);
    EXPECT_EQ(isInDHCPEnv2(), 1);
    lookup("hosta");
    EXPECT_EQ(asked, 1);
    ns_updateCache();
    EXPECT_EQ(asked, 1); /* fetched at store time, not due yet */
    // At exactly 100 seconds, the positive time-to-live set above, the attribute is already due.
    fakeClockAdvance(100);
    ns_updateCache();
    EXPECT_EQ(asked, 2);
}

} // namespace
