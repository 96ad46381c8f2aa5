/* The GPU queries against a loopback stand-in VUK. */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.xtree.h"
#include "base/vuk/vukout.h"
#include "tests/base/lib/golden.h"
#include "tests/base/vuk/vukhosts.h"

using tqtest::golden;

namespace {

// Replies are handed over as strings. Building this one from a range keeps the zero bytes that a C
// string would stop at.
std::string vec(const char *name) {
    auto b = golden("topology.hex", name);
    return std::string(b.begin(), b.end());
}

} // namespace

using HostGpuQuery = tqtest::VukHosts;

TEST_F(HostGpuQuery, HostsAreAskedWithTheGpuOptionAndCopiedIntoTheLibrary) {
    reply(VUK_GET_HOSTGPUINFO, vec("gpureply_fixed"));
    startWith();
    int n = -1;
    // The library owns the array, so the caller does not free it, and must finish with it before
    // asking again.
    hostGpuInfo *g = tq_gethostgpuinfo(nullptr, &n, nullptr, 0, 0);
    ASSERT_NE(g, nullptr) << tqerrno;
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(g[0].hostName, "h1");
    EXPECT_STREQ(g[0].gDriver, "d");
    ASSERT_EQ(g[0].gpuC, 1);
    EXPECT_FLOAT_EQ(g[0].gMaxFactor, 1.5f);
    EXPECT_EQ(g[0].gpuAttrV[0].gKvs, nullptr) << "key-value lists are not copied";
    EXPECT_STREQ(g[1].hostName, "h2");
    EXPECT_EQ(g[1].gpuC, 0);
    // A host without GPUs has a null vector, so callers must go by gpuC before they index it.
    EXPECT_EQ(g[1].gpuAttrV, nullptr);
    tqtest::SentRequest req = sent(VUK_GET_HOSTGPUINFO);
    EXPECT_TRUE(req.tcp);
    EXPECT_EQ(req.options & HOSTQ_GPU, HOSTQ_GPU);
    EXPECT_EQ(req.prefs, tqtest::Names({"vukhost"}));
    /* a second query replaces the first one's storage (the sanitizer build
     * sees a leak or a double release otherwise) */
    ASSERT_NE(tq_gethostgpuinfo(nullptr, &n, nullptr, 0, 0), nullptr);
}

TEST_F(HostGpuQuery, TheLocalTopologyBelongsToTheCaller) {
    reply(VUK_GPUTOPO_REQ, vec("tree_host_numa"));
    startWith();
    struct xtree *tree = nullptr;
    ASSERT_EQ(tq_getGpuTopo(&tree), 0) << tqerrno;
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->xtype, 2u);
    // Here the caller owns the result and has to release it, unlike the host list above.
    xtree_kill(&tree);
    EXPECT_EQ(tq_getGpuTopo(nullptr), -1);
}

TEST_F(HostGpuQuery, AReplyThatDoesNotDecodeLeavesTheTreeAlone) {
    reply(VUK_GPUTOPO_REQ, vec("tree_bad_type"));
    startWith();
    // Starting from null shows that a failed decode hands out no half-built tree, so there is
    // nothing to release after -1.
    struct xtree *tree = nullptr;
    EXPECT_EQ(tq_getGpuTopo(&tree), -1);
    EXPECT_EQ(tree, nullptr);
}

TEST(HostHelpers, VirtualNodesAndClusterNamesOfGpuHosts) {
    char r1[] = "mem", r2[] = "vnode";
    char *res[] = {r1, r2};
    struct hostInfo h = {};
    EXPECT_EQ(isVNode(&h), 0);
    h.nRes = 2;
    h.resources = res;
    EXPECT_EQ(isVNode(&h), 1);
    // Reducing the count to 1 hides "vnode", the second resource, so this answer rests on the
    // isVNode field alone. Either sign is enough.
    h.nRes = 1;
    h.isVNode = 1;
    EXPECT_EQ(isVNode(&h), 1);
    EXPECT_EQ(isVNode(nullptr), 0);

    hostGpuInfo g[3] = {};
    strcpy(g[0].hostName, "h1@c1");
    strcpy(g[1].hostName, "h2");
    std::string longName(63, 'x');
    // The full text would be 66 characters: 63 of name and 3 of "@c3". The size limit keeps the
    // write inside the field whatever its length.
    snprintf(g[2].hostName, sizeof g[2].hostName, "%s@c3", longName.c_str());
    truncateClusterName4Gpu(g, 3);
    EXPECT_STREQ(g[0].hostName, "h1");
    EXPECT_STREQ(g[1].hostName, "h2");
    EXPECT_EQ(std::string(g[2].hostName), longName);
    // Restoring works on the same array that was truncated. "h1" gets its "@c1" back, and "h2",
    // which had no cluster part, must not gain one.
    restoreClusterName4Gpu(g, 3);
    EXPECT_STREQ(g[0].hostName, "h1@c1");
    EXPECT_STREQ(g[1].hostName, "h2");
    EXPECT_EQ(std::string(g[2].hostName), longName) << "a name of 63 characters or more is left cut";
}

TEST_F(HostGpuQuery, CrossPlatformWhenOnlyOneSideIsNT) {
    /* every host of this daemon is of the one type "NTX64": not cross-platform */
    const tqtest::VukTable table = {{"mem"}, {"NTX64"}, {"m1"}, {1.0f}};
    // The host carries the name "vukhost", the same one that heads the preference list in the
    // requests above.
    tqtest::VukHost h;
    h.name = "vukhost";
    reply(VUK_GET_HOSTINFO, hostInfoReplyBody(table, {h}));
    startWith();
    EXPECT_EQ(isMasterCrossPlatform(), 0);
}

TEST_F(HostGpuQuery, AFailedQueryIsNotCrossPlatformAndNotKept) {
    // No host reply is registered yet, so the first query fails. It returns 0, as does the later
    // answered one, so a caller cannot tell a failure from a matching platform by the value.
    startWith();
    EXPECT_EQ(isMasterCrossPlatform(), 0);
    const tqtest::VukTable table = {{"mem"}, {"linux"}, {"m1"}, {1.0f}};
    tqtest::VukHost h;
    h.name = "vukhost";
    reply(VUK_GET_HOSTINFO, hostInfoReplyBody(table, {h}));
    EXPECT_EQ(isMasterCrossPlatform(), 0);
}
