/*
 * Checks how host names reach addresses and back through three sources: host ranges such as
 * node[1-3], the hosts file of the configuration directory, and the registered-hosts cache of the
 * shared directory. The range tests call the parsing functions directly, while the others write a
 * file into a temporary directory, configure with ns_init_ and then compare look-ups. A fake
 * resolver stands behind them, and a call count of zero shows that an answer came from a file. The
 * loaded hosts file outlives a further ns_init_, so the order of writing, configuring and looking
 * up decides what a test sees. Where a fresh or failing start is needed, the work is done in a
 * forked child that reports by exit code or pipe.
 */
#include "kernel/modules/util/lib.dnscache.h"

#include <stdarg.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/nomem.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

// Walks a range from an empty buffer: each call replaces the name in buf with its successor until
// null comes back. The size check stops a walk that would not end, so a result of 100 names means
// that it was cut short. A text that is not a range comes back once, as itself, which is why buf
// has room for the whole text.
std::vector<std::string> expand(const char *range) {
    std::vector<std::string> out;
    std::vector<char> buf(strlen(range) + 1, '\0');
    while (nextAlphaNumericRange(buf.data(), range) && out.size() < 100)
        out.emplace_back(buf.data());
    return out;
}

// Each row pairs the syntax verdict with the expansion, as the two must agree. An empty field is
// skipped, so n[9-11,,2] gives n9, n10, n11, n2, and leading zeros are dropped. node[] is still a
// range, but one without names, whereas a mixed bound such as 1-a makes the whole text a plain
// name.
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
        /* Fields expand in the order written, not sorted. */
        {"n[3,1-2]", 1, {"n3", "n1", "n2"}},
        {"n[c,a-b]", 1, {"nc", "na", "nb"}},
        {"n[1-3,7,9-10]", 1, {"n1", "n2", "n3", "n7", "n9", "n10"}},
        /* The closing bracket is the last character that is not blank. */
        {"n[1-2] \t", 1, {"n1", "n2"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(checkRangeSyntax(c.text), c.isRange) << c.text;
        EXPECT_EQ(expand(c.text), c.names) << c.text;
    }
    EXPECT_EQ(checkRangeSyntax(nullptr), 0);
    EXPECT_EQ(checkRangeSyntax(""), 0);
    char buf[16] = "";
    // An empty range yields no name at all, unlike a plain name, which yields itself once.
    EXPECT_EQ(nextAlphaNumericRange(buf, ""), nullptr);
    EXPECT_EQ(nextAlphaNumericRange(nullptr, "n[1]"), nullptr);
    /* A name that does not belong to the range has no successor. */
    strcpy(buf, "other1");
    EXPECT_EQ(nextAlphaNumericRange(buf, "n[1-3]"), nullptr);
    /* The walk goes on from whatever name the buffer holds. */
    strcpy(buf, "n7");
    EXPECT_STREQ(nextAlphaNumericRange(buf, "n[1-3,7,9-10]"), "n9");
    strcpy(buf, "n10");
    // n10 is the last name of the last field, so the walk ends here.
    EXPECT_EQ(nextAlphaNumericRange(buf, "n[1-3,7,9-10]"), nullptr);
}

// Ties the two views of a range together: what the walk produces must be accepted by the
// membership test, and no name may come twice although the fields overlap.
TEST(HostRange, EveryExpansionIsAMemberAndTheWalkEnds) {
    for (const char *range : {"n[1-3,2-5,1]", "n[10-12,5,11]", "r[a-c,b,z]", "x[7]", "y[0-0,0]"}) {
        std::vector<std::string> names = expand(range);
        // Fewer than 100 names shows that the walk ended by itself and not at the cap in expand().
        ASSERT_LT(names.size(), 100u) << range;
        ASSERT_FALSE(names.empty()) << range;
        for (const std::string &n : names)
            EXPECT_EQ(nodeInAlphaNumericRange(n.c_str(), range), 1) << n;
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        // After sorting, equal names would be neighbours, so finding no equal pair proves the
        // names distinct.
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << range;
    }
}

// The result tells the kind of a field: 0 for a number, 1 for a single letter, -1 for anything
// else, including a blank field. Blanks around the value do not count.
TEST(HostRange, FieldValues) {
    struct {
        const char *value;
        int kind;
    } cases[] = {{" 12 ", 0}, {"a", 1}, {" Z\t", 1}, {"ab", -1}, {"1a", -1},
                 {"1.", -1},  {"", -1}, {"  ", -1},  {"*", -1}};
    for (const auto &c : cases) {
        // The field is edited in place, so each case needs a writable copy with its terminator.
        std::vector<char> buf(c.value, c.value + strlen(c.value) + 1);
        EXPECT_EQ(chkRangeField(buf.data()), c.kind) << "<" << c.value << ">";
    }
    // Trailing blanks are cut from the caller's own buffer, which callers can rely on afterwards.
    char trailing[] = "12  ";
    chkRangeField(trailing);
    EXPECT_STREQ(trailing, "12");
}

// A domain after the name is ignored and leading blanks are skipped, but case counts here: Node12
// is not in node[10-12]. Letters and numbers are kept apart too, so nodea does not match node[97]
// although 97 is the character code of 'a'.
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

// The limit is on distinct names, a million being the most allowed. h[0-1000000] has 1000001 and
// is refused. The three overlapping fields cover exactly 1 to 1000000 and pass, while 1-500000
// with 600001-1100001 makes 500000 + 500001, one too many. The reversed field 5-1 adds nothing.
TEST(HostRange, ARangeOfMoreThanAMillionNamesIsAPlainName) {
    struct {
        const char *text;
        int isRange;
    } cases[] = {
        {"h[1-1000000]", 1},
        {"h[0-1000000]", 0},
        {"h[0-10000000]", 0},
        {"h[0-2147483647]", 0},
        /* The names are counted once however the fields overlap. */
        {"h[1-700000,1-700000,300001-1000000]", 1},
        {"h[1-600000,600000-1000001]", 0},
        {"h[1-500000,600001-1100001]", 0},
        {"h[5-1,1-1000000]", 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(checkRangeSyntax(c.text), c.isRange) << c.text;
        if (c.isRange) continue;
        // A refused range behaves as one literal name: the walk gives the text itself, and h5 is
        // no member though it lies within the bounds.
        EXPECT_EQ(expand(c.text), std::vector<std::string>{c.text});
        EXPECT_EQ(nodeInAlphaNumericRange("h5", c.text), 0) << c.text;
    }
}

// Gives each test its own directory for the hosts file. Configuring is left to the tests, because
// whether the file is written before or after init() is often the very thing under test.
class HostsFile : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override { fakeResolverInstall(); }
    // May be called several times in one test. disable set to "y" or "Y" has the file read at each
    // look-up, and strip is the list of domains to cut from names.
    void init(const char *disable = nullptr, const char *strip = nullptr) {
        ns_initarg_t a = noArgs();
        a.confDir = S(dir.path.c_str());
        a.hostCacheDisable = S(disable);
        a.stripDomain = S(strip);
        ns_init_(&a);
    }
};

// Apart from the usable lines this holds a line without a valid address, an address without a
// name, and an IPv6 line, none of which may give an entry. "other" stands on two lines, once as an
// alias and once as the official name.
const char *kHosts = "# cluster hosts\n"
                     "10.0.0.7  node[1-3]\tnodeX   # a rack\n"
                     "not-an-address node9\n"
                     "10.0.0.8\n"
                     "10.0.0.20 Alias.dom1 other\n"
                     "10.0.0.21 other\n"
                     "fe80::1 v6host\n";

/* A look-up that runs out of storage at any step finds nothing or the right
 * answer, and leaves nothing half-read: the next look-up still finds the
 * names of the file.  Each step in a process of its own, the caches fresh. */
TEST_F(HostsFile, RunningOutOfStorageLeavesTheFileToBeReadAgain) {
    dir.write("hosts", "10.0.0.7 node[1-3] nodeX\n10.0.0.3 filehost alias3\n10.0.0.4 alias3\n");
    // Exit codes of the child. Only kRecovered lets the loop go on, and only kNothingFailed is a
    // good end.
    enum { kRecovered = 10, kNothingFailed, kWrongFirst, kWrongAfter, kThrew };
    int code = kRecovered;
    long after = 0;
    // Each round lets the look-up get one step further before storage fails. The loop ends when a
    // look-up completes without meeting a failure, or at the first wrong result. The increment
    // still runs after the deciding round, hence after - 1 in the last message.
    for (; after < 2000 && code == kRecovered; after++) {
        // The parent does not call init() here, so no child inherits a loaded file from an earlier
        // round.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            init();
            auto right = [](const Lookup &r) {
                return r.official == "filehost" &&
                       r.addrs == std::vector<std::string>{"10.0.0.3", "10.0.0.4"};
            };
            try {
                struct addrinfo *ai;
                {
                    // The block limits the failure to the look-up alone. The result is copied into
                    // strings only after it closes, since that copying needs storage as well.
                    nomem::Failing f(after);
                    ai = ns_getAddrinfoByName_("alias3");
                }
                if (nomem::failed == 0) _exit(kNothingFailed);
                Lookup first;
                first.found = ai != nullptr;
                if (ai) first.official = ai->ai_canonname ? ai->ai_canonname : "";
                first.addrs = addrsOf(ai);
                ns_freeaddrinfo(ai);
                // Finding nothing is an allowed outcome of the failed look-up, but a partial
                // answer, such as one of the two addresses, is not.
                if (first.found && !right(first)) _exit(kWrongFirst);
                // alias3 must again give both lines, and nodex the last name of its range, which
                // shows that the file was read in full the second time.
                if (!right(lookup("alias3")) || lookup("nodex").official != "node3") _exit(kWrongAfter);
            } catch (...) {
                // The child leaves by _exit on every path, so it never runs on into the parent's
                // test loop.
                _exit(kThrew);
            }
            _exit(kRecovered);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child killed by a signal has no exit code and fails here, with the step that caused
        // it.
        ASSERT_TRUE(WIFEXITED(status)) << "after " << after;
        code = WEXITSTATUS(status);
    }
    EXPECT_EQ(code, kNothingFailed) << "after " << after - 1;
}

// Each name of a range becomes the official name of its own entry, all with the address of the
// line.
TEST_F(HostsFile, RangeLinesGiveEveryNameItsEntry) {
    dir.write("hosts", kHosts);
    init();
    for (const char *n : {"node1", "node2", "node3"}) {
        Lookup r = lookup(n);
        EXPECT_EQ(r.official, n);
        EXPECT_EQ(r.addrs, std::vector<std::string>{"10.0.0.7"}) << n;
    }
    // An alias after a range belongs to the last name of the range, here node3. It is found
    // whatever its case and also with a domain added.
    EXPECT_EQ(lookup("nodeX").official, "node3");
    EXPECT_EQ(lookup("NODEX.dom").official, "node3");
    /* Two lines naming one host give both addresses, in file order. */
    EXPECT_EQ(lookup("other").addrs, (std::vector<std::string>{"10.0.0.20", "10.0.0.21"}));
    // With several lines for one name the first line gives the official name, in lower case.
    EXPECT_EQ(lookup("other").official, "alias.dom1");
    EXPECT_FALSE(lookup("node9").found);
    EXPECT_FALSE(lookup("v6host").found); /* IPv6 lines need IPv6 support */
    EXPECT_EQ(fakeResolverCalls("node1") + fakeResolverCalls("nodex") + fakeResolverCalls("other"), 0);
}

TEST_F(HostsFile, FileAddressesWinOverTheResolver) {
    dir.write("hosts", kHosts);
    init();
    // The resolver is given another address for the same name, so an answer from the wrong source
    // would show.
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
    // The second configuration does not reload: node1 keeps its old address and node2 stays
    // unknown.
    init();
    EXPECT_EQ(lookup("node1").addrs, std::vector<std::string>{"10.0.0.7"});
    EXPECT_FALSE(lookup("node2").found);
}

// A missing file does not count as loaded, so a later ns_init_ still picks it up.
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
    // The direct search reports the first name of the line, so node2 has the official name node1.
    // With the cache on, node2 would be its own official name.
    EXPECT_EQ(r.official, "node1");
    EXPECT_EQ(r.addrs, std::vector<std::string>{"10.0.0.7"});
    // No init() follows this rewrite, as the next look-up opens the file anew.
    dir.write("hosts", "10.0.0.30 node2\n");
    EXPECT_EQ(lookup("node2").addrs, std::vector<std::string>{"10.0.0.30"});
    EXPECT_EQ(fakeResolverCalls("node2"), 0);
}

// x is an alias on the first line and the official name, without its domain, on the second. The
// second line therefore comes first in the result, against file order.
TEST_F(HostsFile, DirectSearchPutsTheMatchingOfficialNameFirst) {
    dir.write("hosts", "10.0.0.1 alias x\n10.0.0.2 X.dom1\n10.0.0.3 y\n");
    init("y");
    struct addrinfo *ai = getAiFromTAVHostFileByName("x");
    EXPECT_EQ(addrsOf(ai), (std::vector<std::string>{"10.0.0.2", "10.0.0.1"}));
    ASSERT_NE(ai, nullptr);
    // The address list keeps the spelling of the file, while the host name call below gives it in
    // lower case.
    EXPECT_STREQ(ai->ai_canonname, "X.dom1");
    ns_freeaddrinfo(ai);
    char buf[64];
    ASSERT_NE(ns_getHostNameByNameNoCache_("x", buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "x.dom1");
}

// For the way back from address to name, the first line with that address and a name decides, and
// a range there stands for its first name: rack4, not alias or later.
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
    // A buffer of 4 bytes holds three characters and the terminator. The name is cut to fit and
    // the call still succeeds.
    ASSERT_EQ(getNiFromTAVHostFileBySockaddr(&m, buf, 4), 0);
    EXPECT_STREQ(buf, "rac");
    a = v4("10.0.0.5");
    // An address that stands alone on its line has no name to give and is treated like an unknown
    // one.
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

// Stripping ignores case: with dom1 in the list, Web1.Dom1 is known as web1.
TEST_F(HostsFile, StripListAppliesToFileNames) {
    dir.write("hosts", "10.0.0.1 Web1.Dom1\n");
    init(nullptr, "dom1");
    char buf[64];
    ASSERT_NE(ns_getHostNameByName_("web1", buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "web1");
}

// Collects across calls, so a test has to clear it before the step whose messages it wants.
std::vector<std::string> logged;
void captureLog(int, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    logged.emplace_back(buf);
}

/* disable: TAV_HOST_CACHE_DISABLE, the file read at each look-up. */
void refusesAMistypedRangeBound(const TempDir &dir, const char *disable) {
    // Both bounds are beyond the limit, and the second also has one name more than a signed 32-bit
    // integer can count, so its message shows whether the count overflows. The last line proves
    // that reading goes on after refused ranges.
    dir.write("hosts", "127.0.0.2 h[0-10000000]\n127.0.0.3 g[0-2147483647] galias\n10.0.0.5 after\n");
    logged.clear();
    ns_initarg_t a = noArgs();
    a.confDir = S(dir.path.c_str());
    a.hostCacheDisable = S(disable);
    a.syslogFunctionP = captureLog;
    ns_init_(&a);
    /* The lines stay, each range as the one name it is written as. */
    EXPECT_EQ(lookup("after").addrs, std::vector<std::string>{"10.0.0.5"});
    // The refused range still serves as official name for the alias on its line.
    EXPECT_EQ(lookup("galias").official, "g[0-2147483647]");
    EXPECT_EQ(lookup("h[0-10000000]").addrs, std::vector<std::string>{"127.0.0.2"});
    EXPECT_FALSE(lookup("h5").found);
    EXPECT_FALSE(lookup("g2147483647").found);
    bool h = false, g = false;
    // Other messages, or the same one repeated, may be in the log, so both are searched for in any
    // order.
    for (const std::string &l : logged) {
        h = h ||
            l == "checkRangeSyntax: h[0-10000000] names 10000001 hosts, more than the 1000000 a range may "
                 "name; taken as a plain name";
        g = g || l.find("g[0-2147483647] names 2147483648 hosts") != std::string::npos;
    }
    EXPECT_TRUE(h && g);
}

TEST_F(HostsFile, AMistypedRangeBoundIsRefusedWithItsReason) {
    refusesAMistypedRangeBound(dir, nullptr);
}

TEST_F(HostsFile, AMistypedRangeBoundIsRefusedWhenTheFileIsReadAtEachLookup) {
    refusesAMistypedRangeBound(dir, "y");
}

// Names must be matched against ranges arithmetically and still give what expansion would.
// big999999 lies in two ranges and gets both addresses in file order. The prefix Rack1n contains a
// digit itself, so only the digits at the end of a name are its number, and r1 belongs to
// rack1n22, the last name of the last field.
TEST_F(HostsFile, RangesAreFoundByTheirNamesWithoutBeingExpanded) {
    dir.write("hosts", "10.1.0.0 big[1-1000000] bigalias\n"
                       "10.1.0.1 Rack1n[0-9,20-22] r1\n"
                       "10.1.0.2 sw[a-c,X] swalias\n"
                       "10.1.0.3 big[999999-1000000]\n");
    init();
    struct {
        const char *name, *official;
        std::vector<std::string> addrs;
    } cases[] = {
        {"big1", "big1", {"10.1.0.0"}},
        {"big999998", "big999998", {"10.1.0.0"}},
        {"Big999999.dom", "big999999", {"10.1.0.0", "10.1.0.3"}},
        {"bigalias", "big1000000", {"10.1.0.0"}},
        {"rack1n0", "rack1n0", {"10.1.0.1"}},
        {"rack1n21", "rack1n21", {"10.1.0.1"}},
        {"r1", "rack1n22", {"10.1.0.1"}},
        {"swb", "swb", {"10.1.0.2"}},
        {"swx", "swx", {"10.1.0.2"}},
        {"swalias", "swx", {"10.1.0.2"}},
    };
    for (const auto &c : cases) {
        Lookup r = lookup(c.name);
        EXPECT_EQ(r.official, c.official) << c.name;
        EXPECT_EQ(r.addrs, c.addrs) << c.name;
    }
    /* No name of a range has a leading zero or lies outside its fields. */
    for (const char *absent : {"big0", "big01", "big1000001", "rack1n10", "rack1n05", "swd", "sw", "rack1"})
        EXPECT_FALSE(lookup(absent).found) << absent;
}

/* The answers, one line a name, of a fresh process that looked the names
 * up in the hosts file of dir; whole: after every name of the file was
 * brought into the cache at once (as a listing of the cache does). */
std::string answersOf(const TempDir &dir, const std::vector<std::string> &names, bool whole,
                      const char *strip, const char *masks) {
    int fd[2];
    if (pipe(fd) != 0) return "pipe";
    // The child starts without a loaded hosts file as long as the calling test has not configured
    // the library itself.
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        ns_initarg_t a = noArgs();
        a.confDir = S(dir.path.c_str());
        a.stripDomain = S(strip);
        a.preferredIPMask = S(masks);
        ns_init_(&a);
        if (whole) {
            char *all = nullptr;
            ns_getHostCacheStr("ALL_HOSTS", &all);
            free(all);
        }
        std::string out;
        for (const std::string &n : names) {
            Lookup r = lookup(n.c_str());
            out += n + (r.found ? " " + r.official : " -");
            for (const std::string &ad : r.addrs)
                out += " " + ad;
            out += "\n";
        }
        /* The entries of each key, those that no look-up reaches too. */
        for (const std::string &n : names) {
            char *rows = nullptr;
            if (ns_getHostCacheStr(n.c_str(), &rows) > 0) out += rows;
            free(rows);
        }
        const char *p = out.data();
        // A pipe may take fewer bytes than offered, so the rest is written in further rounds.
        for (size_t left = out.size(); left > 0;) {
            ssize_t w = write(fd[1], p, left);
            if (w <= 0) break;
            p += w;
            left -= (size_t)w;
        }
        _exit(0);
    }
    // Without closing this end the parent would hold the pipe open itself, and the read loop would
    // never see its end.
    close(fd[1]);
    std::string got;
    char buf[4096];
    // Reading comes before waitpid: a child with more output than the pipe holds would otherwise
    // block while the parent waits for it.
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;)
        got.append(buf, (size_t)n);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got;
}

// Answers must not depend on whether entries are brought in name by name or all at once. The same
// questions go to two fresh processes, and their complete output is compared under three settings.
TEST_F(HostsFile, NamesLookedUpOneByOneAreThoseOfTheWholeFile) {
    std::string text = "# every shape of line\n"
                       "10.9.0.1 rack[1-50] r1alias\n"
                       "10.9.0.2 rack[25-75]\n"
                       "10.9.0.3 sw[a-f,x,b] swalias\n"
                       "10.9.0.4 c1n[0-9] c1n[10-12]\n"
                       "10.9.0.5 x.y[1-3] x\n"
                       "10.9.0.6 zz[1-13] zzalias\n"
                       "10.9.0.7 MiXeD Other.DOM1 mixed.dom1 n3\n"
                       "10.9.0.10 plainn3 Web3\n"
                       "10.9.0.8 node[] lost\n"
                       "bad.address node1\n"
                       "192.168.1.9 node7 rack30\n"
                       "fe80::1 node8\n"
                       "10.9.0.9 " +
                       std::string(1100, 'q') + " longname\n";
    // Built from std::string parts because a NUL inside one literal would end it. What follows the
    // NUL on the line must stay invisible.
    text += std::string("10.9.1.1 nul") + '\0' + "junk nulhidden\n";
    for (int i = 0; i < 3000; i++)
        text += "10.8." + std::to_string(i / 250) + "." + std::to_string(i % 250) + " node" +
                std::to_string(i) + " node" + std::to_string(i) + ".dom1 alias" + std::to_string(i % 100) +
                "\n";
    dir.write("hosts", text);
    std::vector<std::string> names = {
        "rack1",      "rack25", "rack50",     "rack51", "rack75",   "rack76", "rack0", "r1alias",   "swa",
        "swb",        "swf",    "swx",        "swg",    "swalias",  "c1n0",   "c1n9",  "c1n10",     "c1n12",
        "c1n13",      "x",      "x.y1",       "x.y3",   "x.y4",     "zz3",    "zz13",  "zzalias",   "mixed",
        "MIXED.dom1", "other",  "other.dom1", "n3",     "plainn3",  "plain",  "web3",  "web",       "node",
        "lost",       "node1",  "node7",      "node8",  "longname", "rack30", "nul",   "nulhidden", "junk"};
    for (int i = 0; i < 3000; i += 37)
        names.push_back("node" + std::to_string(i) + (i % 2 ? ".dom1" : ""));
    for (int i = 0; i < 100; i += 9)
        names.push_back("ALIAS" + std::to_string(i));
    struct {
        const char *strip, *masks;
    } settings[] = {{nullptr, nullptr}, {"dom1:n3:3", nullptr}, {nullptr, "192.168.0.0/16"}};
    for (const auto &st : settings) {
        std::string one = answersOf(dir, names, false, st.strip, st.masks);
        std::string whole = answersOf(dir, names, true, st.strip, st.masks);
        // The look-ups print one line for each name, so a larger count shows that the cache rows
        // were printed as well. Two empty listings would compare equal and prove nothing.
        EXPECT_GT(std::count(one.begin(), one.end(), '\n'), (long)names.size());
        EXPECT_EQ(one, whole) << (st.strip ? st.strip : "") << (st.masks ? st.masks : "");
    }
    /* A few of them as they must be. */
    std::string plain = answersOf(dir, names, false, nullptr, nullptr);
    // The leading line break ties each text to the start of an answer. rack30 collects three
    // lines, two of them ranges, in file order. c1n12 is in the second range of its line and so is
    // an alias of c1n9, the last name of the first. The ALIAS9 text has no closing line break, as
    // more addresses follow.
    for (const char *want : {"\nrack30 rack30 10.9.0.1 10.9.0.2 192.168.1.9\n", "\nr1alias rack50 10.9.0.1\n",
                             "\nnode7 node7 192.168.1.9 10.8.0.7\n", "\nlost -\n", "\nlongname -\n",
                             "\nnul nul 10.9.1.1\n", "\nnulhidden -\n", "\nswalias swx 10.9.0.3\n",
                             "\nc1n12 c1n9 10.9.0.4\n", "\nALIAS9 node9 10.8.0.9 10.8.0.109 10.8.0.209 "})
        EXPECT_NE(plain.find(want), std::string::npos) << want;
}

TEST_F(HostsFile, TheSettingsOfTheLoadShapeNamesLookedUpLater) {
    dir.write("hosts", "10.0.0.1 Web1.Dom1\n10.0.0.2 db1\n");
    init(nullptr, "dom1");
    /* A later configuration with another strip list changes what a look-up
     * asks, not what the file gave. */
    ns_initarg_t a = noArgs();
    a.confDir = S(dir.path.c_str());
    ns_init_(&a);
    EXPECT_EQ(lookup("web1.dom1").official, "web1");
    EXPECT_EQ(lookup("db1").official, "db1");
}

TEST_F(HostsFile, ANameCachedBeforeTheLoadTakesTheFileAddresses) {
    // The name is looked up while there is no hosts file, so the resolver's address is cached
    // first. Loading then adds the address of the file behind it and does not replace it.
    fakeResolverAdd("early", {"early", {"10.9.9.9"}});
    EXPECT_EQ(lookup("early").addrs, std::vector<std::string>{"10.9.9.9"});
    dir.write("hosts", "10.0.0.1 early\n");
    init();
    EXPECT_EQ(lookup("early").addrs, (std::vector<std::string>{"10.9.9.9", "10.0.0.1"}));
}

TEST_F(HostsFile, ALineWithANulByteKeepsTheLineAfterIt) {
    dir.write("hosts", std::string("10.0.0.1 a") + '\0' + "junk\n10.0.0.2 b\n");
    // Both ways of reading are tried on the same file: first loaded into the cache, then read at
    // each look-up.
    for (const char *disable : {(const char *)nullptr, "y"}) {
        init(disable);
        EXPECT_EQ(lookup("a").addrs, std::vector<std::string>{"10.0.0.1"});
        EXPECT_EQ(lookup("b").addrs, std::vector<std::string>{"10.0.0.2"});
        EXPECT_FALSE(lookup("junk").found);
    }
}

TEST_F(HostsFile, LookupsThroughALargeFile) {
    /* 50,000 hosts of two names each, a host on the first and the last line
     * twice, and more look-ups than are answered by a scan of the index. */
    std::string text;
    // Spreads i over the lower three bytes, so 49999 becomes 10.0.195.79. None of these addresses
    // meets the 10.200.0.x used for twice.
    auto addr = [](int i) {
        return "10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) + "." +
               std::to_string(i & 255);
    };
    text += "10.200.0.1 twice\n";
    for (int i = 0; i < 50000; i++)
        text += addr(i) + " n" + std::to_string(i) + " n" + std::to_string(i) + "-ib\n";
    text += "10.200.0.2 Twice.dom\n";
    dir.write("hosts", text);
    init();
    // The step is odd, so the look-ups alternate between the host name and its -ib alias, 237 in
    // all.
    for (int i = 0; i < 50000; i += 211) {
        std::string n = "n" + std::to_string(i);
        Lookup r = lookup(i % 2 ? n.c_str() : (n + "-ib").c_str());
        EXPECT_EQ(r.official, n) << i;
        EXPECT_EQ(r.addrs, std::vector<std::string>{addr(i)}) << i;
    }
    EXPECT_EQ(lookup("twice").addrs, (std::vector<std::string>{"10.200.0.1", "10.200.0.2"}));
    EXPECT_EQ(lookup("n49999-ib").official, "n49999");
    EXPECT_FALSE(lookup("n50000").found);
    EXPECT_EQ(fakeResolverCalls("n0") + fakeResolverCalls("n49999-ib"), 0);
}

// Sets the shared directory and turns the registered-hosts look-up on before any cache file
// exists. The tests write the file afterwards.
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
    // Sets the modification time to age seconds ago, so that a test can make a file look unchanged
    // or newer without waiting.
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
    // hostA and hostB claim the same address and the later line wins, so hostA is gone. lonely has
    // no address and gives no entry.
    writeAged("hostA 10.0.0.9 sid1\n# note\n\nlonely\nhostB 10.0.0.9\nhostC 10.0.0.10 sid3\n", 100);
    EXPECT_EQ(setLastModifiedTime4RegHostsCache(path.c_str()), 1);
    EXPECT_EQ(existInRegHostsCahe("hostA"), 0);
    EXPECT_EQ(existInRegHostsCahe("HostB"), 1);
    EXPECT_EQ(existInRegHostsCahe("lonely"), 0);
    // The same address again returns 1 and a changed one 0. hostc was registered with sid3, so a
    // different or absent sid is refused with -1 and changes nothing.
    EXPECT_EQ(updateRegHostsCacheFileMapItem("hostb", "10.0.0.9", nullptr), 1);
    EXPECT_EQ(updateRegHostsCacheFileMapItem("hostc", "10.0.0.11", "other"), -1);
    EXPECT_EQ(updateRegHostsCacheFileMapItem("hostc", "10.0.0.11", nullptr), -1);
    EXPECT_EQ(updateRegHostsCacheFileMapItem("hostc", "10.0.0.11", "sid3"), 0);
    char buf[64];
    struct sockaddr_storage a = v4("10.0.0.11");
    // The new address is found from memory, before the dump below writes it to the file.
    ASSERT_EQ(getNiFromRegHostsCacheFileBySockaddr(&a, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "hostc");
    a = v4("10.0.0.99");
    EXPECT_EQ(getNiFromRegHostsCacheFileBySockaddr(&a, buf, sizeof buf), -1);
    ASSERT_EQ(dumpRegHostsCacheFile(), 0);
    std::string text = readFile(path);
    // The dump writes lower-case names with tabs between the fields, and the sid only where there
    // is one.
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
    // Not one of the look-ups so far asked the resolver, although it knows the name. Only a name
    // absent from the file, as below, goes on to it.
    EXPECT_EQ(fakeResolverCalls("float1"), 0);
    EXPECT_EQ(lookup("other").found, false);
    EXPECT_EQ(fakeResolverCalls("other"), 1);
}

} // namespace
