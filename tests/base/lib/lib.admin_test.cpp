#include "base/lib/lib.admin.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "kernel/modules/util/lib.hostlegacy.h"
#include "tests/standins/testutil.h"

TEST(CmdPath, FirstCommandWord) {
    const struct {
        const char *line, *cmd;
    } cases[] = {
        {"  \"/opt/my app\" -x", "/opt/my app"},
        {"cat|wc", "cat"},
        {"\t'a b", "a b"},
        {"ls -l", "ls"},
        {"x>y", "x"},
        {"", ""},
    };
    for (const auto &c : cases) {
        int len = -1;
        const char *p = getCmdPathName_(c.line, &len);
        EXPECT_EQ(std::string(p, (size_t)len), c.cmd) << c.line;
    }
    char out[64];
    ASSERT_EQ(replace1stCmd_("  \"/old cmd\" -x", "/new", out, sizeof out), 0);
    EXPECT_STREQ(out, "  \"/new\" -x");
    EXPECT_EQ(replace1stCmd_("a -x", "longer", out, 8), -1);
}

TEST(CmdPath, LowestDirectory) {
    EXPECT_STREQ(getLowestDir_("/a/b/c"), "/a/b");
    EXPECT_STREQ(getLowestDir_("c:\\dir\\f"), "c:\\dir");
    EXPECT_EQ(getLowestDir_("/c"), nullptr);
    EXPECT_EQ(getLowestDir_("c"), nullptr);
}

TEST(Display, RewrittenForRemoteUse) {
    tqtest::EnvGuard g("VIRTUAL_HOSTNAME", "hostA");
    char e1[] = "DISPLAY=:1", e2[] = "DISPLAY=unix:0.0", e3[] = "DISPLAY=other:0", e4[] = "HOME=/x";
    EXPECT_STREQ(chDisplay_(e1), "DISPLAY=hostA:1");
    EXPECT_STREQ(chDisplay_(e2), "DISPLAY=hostA:0.0");
    EXPECT_EQ(chDisplay_(e3), e3);
    EXPECT_EQ(chDisplay_(e4), e4);
}

TEST(Admins, RootIsAnAdministratorWithoutAsking) {
    struct tavAuth a = {};
    a.uid = 0;
    EXPECT_EQ(isTAVAdmin(&a), 1);
    EXPECT_EQ(isTAVAdmin_("anyone"), 0); /* the list is empty and not fetched */
}

/* Administrators are compared by account: with a user domain configured,
 * the domain part on either side does not matter. */
TEST(Admins, AUserDomainIsStrippedOnBothSides) {
    char *listed[] = {strdup("DOM\\alice"), strdup("bob")};
    tavAdmins_.names = listed;
    tavAdmins_.numAdmins = 2;
    struct {
        const char *domain, *user;
        int admin;
    } cases[] = {
        {"DOM", "alice", 1}, {"DOM", "DOM\\bob", 1}, {"DOM", "DOM\\alice", 1},   {"DOM", "OTHER\\alice", 0},
        {"DOM", "carol", 0}, {nullptr, "alice", 0},  {nullptr, "DOM\\alice", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.domain ? c.domain : "(no domain)") + " " + c.user);
        free(genParams_[TAV_USER_DOMAIN].paramValue);
        genParams_[TAV_USER_DOMAIN].paramValue = c.domain ? strdup(c.domain) : nullptr;
        EXPECT_EQ(isTAVAdmin_(c.user), c.admin);
    }
    tavAdmins_.names = nullptr;
    tavAdmins_.numAdmins = 0;
    for (char *n : listed)
        free(n);
}

TEST(Identity, SwitchToTheCurrentUserChangesNothing) {
    uid_t me = geteuid();
    EXPECT_EQ(chuser_(me, 0, nullptr), me);
    EXPECT_EQ(geteuid(), me);
}

TEST(Broker, HostsFromTheListOrTheSingleHost) {
    char list[] = "hostA 'host B'";
    char **hosts = nullptr;
    int n = 0, port = 0;
    ASSERT_EQ(get_broker_info(list, nullptr, nullptr, &hosts, &n, &port), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(hosts[0], "hostA");
    EXPECT_STREQ(hosts[1], "'host B'");
    EXPECT_EQ(port, 1883);
    free(hosts);

    ASSERT_EQ(get_broker_info(nullptr, "mq", "2000", &hosts, &n, &port), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(port, 2000);
    free(hosts[0]);
    free(hosts);
    EXPECT_EQ(get_broker_info(nullptr, "mq", "80", &hosts, &n, &port), -1);
    char unmatched[] = "a 'b";
    EXPECT_EQ(get_broker_info(unmatched, nullptr, nullptr, &hosts, &n, &port), -1);
    EXPECT_EQ(get_broker_info(nullptr, nullptr, nullptr, &hosts, &n, &port), -1);
}

TEST(LegacyHosts, SmallHelpers) {
    char h1[] = "hostA.dom1", h2[] = "hostA";
    stripDomain_(h1);
    stripDomain_(h2);
    EXPECT_STREQ(h1, "hostA");
    EXPECT_STREQ(h2, "hostA");
    EXPECT_EQ(Getportbyhost_("hostA:6878", 2), 6880);
    EXPECT_EQ(Getportbyhost_("hostA:6878", 7), 6878);
    EXPECT_EQ(Getportbyhost_("hostA", 0), -1);
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = inet_addr("10.1.2.3");
    sin.sin_port = htons(6881);
    EXPECT_STREQ(sockAdd2Str_(&sin), "10.1.2.3:6881");
    EXPECT_EQ(matchAddrWithTavHostNetFilter(&sin.sin_addr), 0);
}

TEST(VersionBanner, ExactlyVPrintsTheBannerAndEnds) {
    char prog[] = "/opt/tav/bin/tqtool", v[] = "-V";
    char *argv[] = {prog, v, nullptr};
    EXPECT_EXIT(tq_checkOptionV(2, argv), ::testing::ExitedWithCode(0),
                "batch scheduler client 1\\.0, build 1, .*\n.*\n.*\n\n  binary type: linux\n  fixes: none\n");
}

TEST(VersionBanner, OtherArgumentsOnlyNameTheCommand) {
    struct {
        std::vector<std::string> words;
    } cases[] = {{{"/opt/tav/bin/tqtool", "-Vx"}}, {{"/opt/tav/bin/tqtool", "-x", "-V"}}, {{"tqtool"}}};
    for (auto &c : cases) {
        tqtest::EnvGuard invoke("TAV_INVOKE_CMD", nullptr);
        std::vector<char *> argv;
        for (auto &w : c.words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        tq_checkOptionV((int)c.words.size(), argv.data());
        ASSERT_NE(getenv("TAV_INVOKE_CMD"), nullptr);
        EXPECT_STREQ(getenv("TAV_INVOKE_CMD"), "tqtool");
    }
}

/* The figures themselves are the allocator's (a sanitizer's allocator
 * reports its own): only the line and the first call's zero changes are
 * fixed. */
TEST(HeapStatistics, LineNamesTheCallerAndCountsChangesFromTheSecondCall) {
    tqtest::FdCapture err(2);
    tq_openlog("admintest", nullptr, 1, "LOG_DEBUG");
    dumpmallinfo(LOG_INFO, nullptr);
    std::vector<char *> blocks;
    for (int i = 0; i < 64; i++)
        blocks.push_back(static_cast<char *>(malloc(1000)));
    dumpmallinfo(LOG_INFO, "tester");
    for (char *b : blocks)
        free(b);
    std::string log = err.stop();
    size_t first = log.find("dumpmallinfo _self_: sbrk_total ");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("sbrk_change_total 0 sbrk_change_malloc 0 sbrk_change_free 0 mmap_chunks", first),
              std::string::npos)
        << log;
    size_t second = log.find("dumpmallinfo tester: sbrk_total ");
    EXPECT_NE(second, std::string::npos) << log;
}
