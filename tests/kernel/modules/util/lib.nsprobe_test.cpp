/*
 * Runs host lookups guarded by a time limit: once a limit is set, a child process asks the
 * resolver first, and the calling process asks only when the child got an answer. The fake
 * resolver appends the asking process id and the name to a log file, so the parent can see what a
 * child asked, while the call counter shows the parent's own questions. Further tests hang, kill
 * or switch off the child and check that lookups fail or go on with a new child or with none. The
 * last test fixes the byte layout of a request to the child.
 */
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.dnscache.int.h"

#include <netdb.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

class Probe : public ::testing::Test {
  protected:
    TempDir dir;
    std::string log;
    void SetUp() override {
        fakeResolverInstall();
        log = dir.file("asked");
        fakeResolverLogTo(log);
        fakeResolverAdd("hosta", {"hosta", {"10.0.0.1"}});
        fakeResolverAdd("hostb", {"hostb", {"10.0.0.2"}});
    }
    void TearDown() override { fakeResolverLogTo(""); }
    /* Processes other than this one that asked the resolver for name. */
    std::set<int> childrenAsking(const std::string &name) {
        // A log line such as "4711 hosta" is read as the number 4711 and the rest " hosta", blank
        // included, which is why the comparison puts a blank before the name. The set folds
        // repeated questions of one process into one entry.
        std::set<int> pids;
        std::istringstream in(readFile(log));
        int pid;
        std::string what;
        while (in >> pid && std::getline(in, what))
            if (what == " " + name && pid != getpid()) pids.insert(pid);
        return pids;
    }
    /* Waits (bounded) for a child of this process to end. */
    static bool ended(int pid, int *status) {
        // At most 200 rounds of 20 ms, about four seconds. A successful wait also reaps the child,
        // so a second call for the same pid would run out and return false.
        for (int i = 0; i < 200; i++) {
            if (waitpid(pid, status, WNOHANG) == pid) return true;
            usleep(20000);
        }
        return false;
    }
};

// Relies on no limit being in force when the test starts; both names are then asked in this
// process alone.
TEST_F(Probe, WithoutTimeOutNoChildIsMade) {
    EXPECT_TRUE(lookup("hosta").found);
    EXPECT_FALSE(lookup("ghost").found);
    EXPECT_TRUE(childrenAsking("hosta").empty());
    EXPECT_TRUE(childrenAsking("ghost").empty());
    EXPECT_EQ(fakeResolverCalls("hosta"), 1);
}

TEST_F(Probe, ChildAsksFirstAndItsNoFailsTheLookup) {
    ns_setNSLookupTimeout(10000);
    EXPECT_TRUE(lookup("hosta").found);
    EXPECT_EQ(childrenAsking("hosta").size(), 1u);
    // The single call counted here is the parent's own; the child's question shows up in the log
    // only.
    EXPECT_EQ(fakeResolverCalls("hosta"), 1);
    EXPECT_FALSE(lookup("ghost").found);
    EXPECT_EQ(ns_getLastEAI_(), EAI_NONAME);
    // The parent is spared the question when the child has already said no.
    EXPECT_EQ(fakeResolverCalls("ghost"), 0);
    /* One child serves the following lookups. */
    EXPECT_TRUE(lookup("hostb").found);
    EXPECT_EQ(childrenAsking("hostb"), childrenAsking("hosta"));
}

TEST_F(Probe, HangingResolverFailsAfterTheTimeOutAndTheChildIsReplaced) {
    fakeResolverAdd("slow", {"slow", {"10.0.0.3"}});
    fakeResolverHang("slow");
    ns_setNSLookupTimeout(300);
    EXPECT_FALSE(lookup("slow").found);
    EXPECT_EQ(ns_getLastEAI_(), EAI_NONAME);
    // Zero calls prove that the parent did not go on to the hanging resolver itself after giving
    // up on the child.
    EXPECT_EQ(fakeResolverCalls("slow"), 0);
    std::set<int> first = childrenAsking("slow");
    ASSERT_EQ(first.size(), 1u);
    int status = 0;
    // The wait can succeed only if the lookup ended the child without reaping it.
    ASSERT_TRUE(ended(*first.begin(), &status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(lookup("hosta").found);
    std::set<int> second = childrenAsking("hosta");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(*second.begin(), *first.begin());
}

TEST_F(Probe, ChildKilledFromOutsideIsNoticedAndReplaced) {
    ns_setNSLookupTimeout(10000);
    ASSERT_TRUE(lookup("hosta").found);
    /* Never signal a process id that was not found: 0 or -1 would reach the
     * whole process group or every process. */
    std::set<int> asking = childrenAsking("hosta");
    ASSERT_EQ(asking.size(), 1u);
    int old = *asking.begin();
    kill(old, SIGKILL);
    int status;
    // Waiting until the child is gone makes sure the next lookup meets a dead partner and not one
    // that is still dying.
    ASSERT_TRUE(ended(old, &status));
    EXPECT_TRUE(lookup("hostb").found);
    std::set<int> now = childrenAsking("hostb");
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(*now.begin(), old);
}

TEST_F(Probe, SwitchingTheTimeOutOffEndsTheChild) {
    ns_setNSLookupTimeout(10000);
    ASSERT_TRUE(lookup("hosta").found);
    int child = *childrenAsking("hosta").begin();
    ns_setNSLookupTimeout(-1);
    // One more lookup runs before the child's end is checked, so the test leaves open which of the
    // two calls ends it.
    EXPECT_TRUE(lookup("hostb").found);
    int status = 0;
    ASSERT_TRUE(ended(child, &status));
    EXPECT_TRUE(childrenAsking("hostb").empty());
}

TEST_F(Probe, ReverseLookupsAreGuardedToo) {
    ns_setNSLookupTimeout(10000);
    struct sockaddr_storage known = v4("10.0.0.2"), unknown = v4("10.0.0.99");
    char host[NS_MAXHOSTNAMELEN + 1];
    ASSERT_EQ(ns_getnameinfo((struct sockaddr *)&known, sizeof(struct sockaddr_in), host, sizeof host,
                             nullptr, 0, NI_NAMEREQD),
              0);
    EXPECT_STREQ(host, "hostb");
    EXPECT_EQ(childrenAsking("addr 10.0.0.2").size(), 1u);
    EXPECT_EQ(nb_getnameinfo((struct sockaddr *)&unknown, sizeof(struct sockaddr_in), host, sizeof host,
                             nullptr, 0, NI_NAMEREQD),
              EAI_NONAME);
}

TEST_F(Probe, VerdictsOfTheExchange) {
    // The second argument chooses between a host name (1) and an address literal (0). A null or
    // overlong name cannot be put into a request, which gives a verdict of its own and not a
    // failed lookup.
    EXPECT_EQ(resolveHostByDNS(nullptr, 1, 1000), NON_DNS_ERR);
    EXPECT_EQ(resolveHostByDNS(std::string(1100, 'a').c_str(), 1, 1000), NON_DNS_ERR);
    EXPECT_EQ(resolveHostByDNS("hosta", 1, 10000), DNS_HOST_OK);
    EXPECT_EQ(resolveHostByDNS("ghost", 1, 10000), DNS_HOST_FAIL);
    EXPECT_EQ(resolveHostByDNS("10.0.0.1", 0, 10000), DNS_HOST_OK);
    EXPECT_EQ(resolveHostByDNS("not-an-address", 0, 10000), DNS_HOST_FAIL);
}

} // namespace

namespace {

TEST(ProbeRequest, LengthPrefixedTextWithoutTerminator) {
    char buf[2048];
    // 13 bytes are 4 for the length, 4 for the tag and 5 for "node1". The length field is
    // big-endian and leaves itself out: 4 + 5 = 9.
    ASSERT_EQ(nsProbeRequest(buf, sizeof buf, "node1", 1), 13u);
    EXPECT_EQ(std::string(buf, 13), std::string("\x00\x00\x00\x09NAMEnode1", 13));
    ASSERT_EQ(nsProbeRequest(buf, sizeof buf, "10.0.0.1", 0), 16u);
    // The literal is split after \x0c because the A and the Ds of ADDR are hex digits and would
    // otherwise be read as part of the escape. The explicit size keeps the leading zero bytes.
    EXPECT_EQ(std::string(buf, 16), std::string("\x00\x00\x00\x0c"
                                                "ADDR10.0.0.1",
                                                16));
    /* The longest text that fits: 4 + 1019 characters and a terminator. */
    EXPECT_EQ(nsProbeRequest(buf, sizeof buf, std::string(1019, 'a').c_str(), 1), 1027u);
    // 0x3ff is 1023, the tag's 4 characters plus 1019 of text.
    EXPECT_EQ(std::string(buf, 4), std::string("\x00\x00\x03\xff", 4));
    EXPECT_EQ(nsProbeRequest(buf, sizeof buf, std::string(1020, 'a').c_str(), 1), 0u);
    // The 13 bytes needed do not fit into 10, and the result is 0, not a shortened request.
    EXPECT_EQ(nsProbeRequest(buf, 10, "node1", 1), 0u);
}

} // namespace
