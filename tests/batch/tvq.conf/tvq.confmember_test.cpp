/* Group members, UNIX groups taken over as user groups, expansion and the
 * membership tests.  The system group database is this program's own: the
 * group functions below stand in front of the C library's. */
#include "batch/tvq.conf/tvq.confmember.h"

#include <grp.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.qmember.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace {

/* root, daemon and bin are accounts of every test machine; ghost* are not. */
char g_staff[] = "staff", g_wheel[] = "wheel", g_nob[] = "nobodies", g_x[] = "x";
char m_root[] = "root", m_daemon[] = "daemon", m_bin[] = "bin", m_ghost1[] = "ghost1", m_ghost2[] = "ghost2";
char *staff1[] = {m_root, m_daemon, m_ghost1, nullptr};
char *staff2[] = {m_bin, nullptr}; /* a second entry of the same name */
char *wheel[] = {m_root, nullptr};
char *nob[] = {m_ghost1, m_ghost2, nullptr};
struct group fakeGroups[] = {
    {g_staff, g_x, 50, staff1},
    {g_wheel, g_x, 10, wheel},
    {g_staff, g_x, 50, staff2},
    {g_nob, g_x, 60, nob},
};
size_t grCursor = 0;
int grnamCalls = 0;

} // namespace

extern "C" {
void setgrent(void) {
    grCursor = 0;
}
void endgrent(void) {
    grCursor = 0;
}
struct group *getgrent(void) {
    return grCursor < sizeof fakeGroups / sizeof fakeGroups[0] ? &fakeGroups[grCursor++] : nullptr;
}
struct group *getgrnam(const char *name) {
    grnamCalls++;
    for (struct group &g : fakeGroups)
        if (strcmp(g.gr_name, name) == 0) return &g;
    return nullptr;
}
}

namespace {

using tqtest::ConfWorld;
using tqtest::joinExpansion;

std::set<std::string> wordSet(const char *text) {
    std::set<std::string> s;
    std::istringstream in(text ? text : "");
    std::string w;
    while (in >> w)
        s.insert(w);
    return s;
}

TEST(UnixGroups, CacheMergesEntriesOfOneName) {
    struct group *g = mygetgrnam("staff");
    ASSERT_NE(g, nullptr);
    std::vector<std::string> m;
    for (int i = 0; g->gr_mem[i]; i++)
        m.push_back(g->gr_mem[i]);
    EXPECT_EQ(m, (std::vector<std::string>{"root", "daemon", "ghost1", "bin"}));
    EXPECT_EQ(grnamCalls, 0);
    EXPECT_EQ(mygetgrnam("nosuch"), nullptr);
    EXPECT_EQ(grnamCalls, 1); /* a name outside the cache is asked of the system */
    freeUnixGrpCache();
}

TEST(UnixGroups, CopyIsDeep) {
    struct group *c = copyUnixGrp(&fakeGroups[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->gr_name, fakeGroups[0].gr_name);
    EXPECT_STREQ(c->gr_mem[2], "ghost1");
    EXPECT_EQ(c->gr_mem[3], nullptr);
    EXPECT_EQ(c->gr_gid, 50u);
    freeUnixGrp(c);
}

TEST(UserMembers, AllRemoteAlwaysPrecedesAll) {
    ConfWorld w({}, {});
    for (const char *value : {"all allremote", "allremote all", "allremote bob all"}) {
        groupInfoEnt *g = w.userGroup("ug", nullptr);
        int line = 3;
        EXPECT_EQ(handleMemberAdd(g, value, "tvq.users", &line, USER_GRP, 0, 0, 0), 0);
        EXPECT_STREQ(g->groupMember, "allremote all") << value;
        EXPECT_STREQ(g->configMembers, "all allremote ") << value;
        removeGroup(usergroups, &numofugroups, g);
    }
    groupInfoEnt *g = w.userGroup("star", nullptr);
    int line = 3;
    EXPECT_EQ(handleMemberAdd(g, "* bob", "tvq.users", &line, USER_GRP, 0, 0, 0), 0);
    EXPECT_STREQ(g->groupMember, "all");
    EXPECT_STREQ(g->configMembers, "* ");
}

TEST(UserMembers, OverlongNamesAndPatternsAreNotOffered) {
    ConfWorld w({}, {});
    groupInfoEnt *g = w.userGroup("ug", nullptr);
    std::string longName(512, 'u');
    std::string value = "bob " + longName + " " + std::string(511, 'v') + " u[1-3] x*";
    int line = 1;
    EXPECT_EQ(handleMemberAdd(g, value.c_str(), "f", &line, USER_GRP, 0, 0, 0), 0);
    EXPECT_EQ(wordSet(g->groupMember), (std::set<std::string>{"bob", std::string(511, 'v')}));
    /* An exclusion result of -3 keeps nothing but the keywords. */
    groupInfoEnt *h = w.hostGroup("hg", nullptr);
    EXPECT_EQ(handleMemberAdd(h, "hostA hostB", "f", &line, HOST_GRP, 0, 0, -3), 0);
    EXPECT_EQ(h->groupMember, nullptr);
    EXPECT_EQ(handleMemberAdd(h, "all ~hostB allremote", "f", &line, HOST_GRP, 0, 1, -3), 0);
    EXPECT_STREQ(h->groupMember, "allremote");
    EXPECT_STREQ(h->configMembers, "allremote ");
}

TEST(UserMembers, UnixGroupsBecomeUserGroupsBeforeTheGroupBeingDefined) {
    ConfWorld w({}, {});
    tqtest::LogCapture log;
    groupInfoEnt *ug = w.userGroup("ug", nullptr);
    int line = 7;
    EXPECT_EQ(handleMemberAdd(ug, "staff/ wheel nobodies ghostx root", "tvq.users", &line, USER_GRP,
                              CONF_EXPAND_UGRP, 0, 0),
              0);
    ASSERT_EQ(numofugroups, 3);
    EXPECT_EQ(usergroups[2], ug);
    groupInfoEnt *staff = findGroupInfo("staff/", USER_GRP);
    groupInfoEnt *wh = findGroupInfo("wheel", USER_GRP);
    ASSERT_TRUE(staff && wh);
    EXPECT_EQ(wordSet(staff->groupMember), (std::set<std::string>{"root", "daemon", "bin"}));
    EXPECT_STREQ(wh->groupMember, "root");
    EXPECT_EQ(findGroupInfo("nobodies", USER_GRP), nullptr);
    EXPECT_EQ(wordSet(ug->groupMember), (std::set<std::string>{"staff/", "wheel", "ghostx", "root"}));

    EXPECT_TRUE(
        log.has("addUnixGrp: File tvq.users at line 7: Bad user name <ghost1> in group <staff/>; ignored"))
        << log.text();
    EXPECT_TRUE(
        log.has("addUnixGrp: File tvq.users at line 7: Bad user name <ghost2> in group <nobodies>; ignored"));
    EXPECT_TRUE(
        log.has("addMember: File tvq.users at line 7: No valid users defined in Unix group <nobodies>; "
                "ignored"));
    EXPECT_TRUE(
        log.has("addMember: File tvq.users at line 7: Unknown user <ghostx> in group <ug>; Maybe a windows "
                "user or of another domain."));
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

TEST(UserMembers, UnixGroupsStayNamesWithoutTheOptionAndSelfIsRefused) {
    ConfWorld w({}, {});
    tqtest::LogCapture log;
    groupInfoEnt *ug = w.userGroup("ug", nullptr);
    int line = 2;
    EXPECT_EQ(handleMemberAdd(ug, "wheel ug", "f", &line, USER_GRP, CONF_CHECK_UNIXGRP, 0, 0), 0);
    EXPECT_EQ(numofugroups, 1);
    EXPECT_STREQ(ug->groupMember, "wheel");
    EXPECT_TRUE(log.has("addMember: File f at line 2: Recursive member in Unix group <ug>; ignored"))
        << log.text();
}

TEST(UserMembers, AUserGroupCreatedFromAUnixGroupJoinsTheUsersResult) {
    ConfWorld w({}, {});
    userConf result{};
    uConf = &result;
    groupInfoEnt *g = addUnixGrp(mygetgrnam("wheel"), nullptr, "f", 1, "", 0);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->groupName, "wheel");
    ASSERT_EQ(result.nUgroups, 1);
    EXPECT_EQ(result.ugroupList[0].groupMember, g->groupMember); /* shared */
    EXPECT_EQ(addUnixGrp(mygetgrnam("nobodies"), nullptr, "f", 1, "", 0), nullptr);
    EXPECT_EQ(result.nUgroups, 1);
    free(result.ugroupList);
    uConf = nullptr;

    numofugroups = MAX_GROUPS;
    tqtest::LogCapture log;
    EXPECT_EQ(addUnixGrp(mygetgrnam("wheel"), nullptr, "f", 4, "", 0), nullptr);
    EXPECT_TRUE(
        log.has("addUnixGrp: File f at line 4: numofugroups <4096> is equal to or greater than MAX_GROUPS "
                "<4096>; ignoring the group <wheel>"))
        << log.text();
    numofugroups = 1;
}

TEST(HostMembers, OnlyStaticServersOfTheBatchSystem) {
    ConfWorld w({{"hostA", 1}, {"hostB", 2}, {"hostC", 1}}, {"hostA", "hostB", "hostC"});
    tqtest::LogCapture log;
    groupInfoEnt *hg = w.hostGroup("hg", nullptr);
    hg->configMembers = strdup("hostA  hostB hostD   hostC");
    int line = 12;
    EXPECT_EQ(handleMemberAdd(hg, "hostA hostB hostD hostC hostA", "tvq.hosts", &line, HOST_GRP, 1, 0, 0), 0);
    EXPECT_EQ(wordSet(hg->groupMember), (std::set<std::string>{"hostA", "hostC"}));
    EXPECT_TRUE(log.has("addMember: File tvq.hosts at line 12: Host <hostB> is not a static server; ignored"))
        << log.text();
    EXPECT_TRUE(log.has("addMember: File tvq.hosts at line 12: Host <hostD> is not used by the batch system; "
                        "ignored"));
    EXPECT_STREQ(hg->configMembers, "hostA hostB hostD hostC "); /* rebuilt */

    /* A pattern host group drops non-servers silently. */
    log.clear();
    groupInfoEnt *pg = w.hostGroup("pg", nullptr);
    pg->options |= GRP_OPT_REGEXP;
    EXPECT_EQ(handleMemberAdd(pg, "hostB hostC", "tvq.hosts", &line, HOST_GRP, 1, 0, 0), 0);
    EXPECT_STREQ(pg->groupMember, "hostC");
    EXPECT_FALSE(log.has("not a static server")) << log.text();

    /* Groups, patterns and cluster names pass; the group itself does not. */
    groupInfoEnt *top = w.hostGroup("top", nullptr);
    EXPECT_EQ(handleMemberAdd(top, "hg top u@c2 rack*", "tvq.hosts", &line, HOST_GRP, 1, 0, 0), 0);
    EXPECT_EQ(wordSet(top->groupMember), (std::set<std::string>{"hg", "u@c2"}));
    EXPECT_TRUE(log.has("Recursive member in Unix group <top>; ignored")) << log.text();
}

TEST(HostMembers, AGroupOfManyHostsOfALargeCluster) {
    /* Each host once whatever the spelling, and the checks against the
     * cluster and the batch hosts as for a small one. */
    std::vector<std::string> names;
    for (int i = 0; i < 300; i++)
        names.push_back("host" + std::to_string(i));
    names.push_back("client");
    std::vector<std::pair<const char *, char>> cluster;
    std::vector<const char *> batch;
    for (const std::string &n : names) {
        cluster.push_back({n.c_str(), (char)(n == "client" ? 2 : 1)});
        batch.push_back(n.c_str());
    }
    ConfWorld w(cluster, batch);
    tqtest::LogCapture log;
    groupInfoEnt *hg = w.hostGroup("hg", "host1 HOST2.dom");
    std::string value;
    for (int i = 0; i < 300; i++)
        value += "host" + std::to_string(i) + (i % 50 == 7 ? " HOST" + std::to_string(i) + ".dom " : " ");
    value += "client hostX";
    int line = 4;
    EXPECT_EQ(handleMemberAdd(hg, value.c_str(), "tvq.hosts", &line, HOST_GRP, 1, 0, 0), 0);
    std::set<std::string> keys;
    size_t words = 0;
    for (const std::string &m : wordSet(hg->groupMember)) {
        std::string k = m.substr(0, m.find('.'));
        for (char &c : k)
            c = (char)tolower((unsigned char)c);
        keys.insert(k);
        words++;
    }
    EXPECT_EQ(words, 300u);
    EXPECT_EQ(keys.size(), 300u);
    EXPECT_EQ(keys.count("client") + keys.count("hostx"), 0u);
    EXPECT_TRUE(log.has("Host <client> is not a static server; ignored")) << log.text();
    EXPECT_TRUE(log.has("Host <hostX> is not used by the batch system; ignored"));
}

TEST(UserMembers, ALoneTildeAddsAnEmptyMember) {
    /* What is left of "~" is an empty member, added to a list that does not
     * exist yet. */
    ConfWorld w({}, {});
    int line = 3;
    struct {
        const char *value, *want;
    } cases[] = {{"\n~~", "\n "}, {"~", " "}};
    for (const auto &c : cases)
        EXPECT_EQ(tqtest::takeText(parseUConfig(c.value, "tvq.queues", &line, 0)), c.want) << c.value;
}

TEST(HostMembers, PlainReadAndPartitionsSkipTheHostChecks) {
    ConfWorld w({{"hostA", 1}}, {"hostA"});
    groupInfoEnt *hg = w.hostGroup("hg", nullptr);
    int line = 1;
    EXPECT_EQ(handleMemberAdd(hg, "hostZ", "f", &line, HOST_GRP, 0, 0, 0), 0);
    EXPECT_STREQ(hg->groupMember, "hostZ");

    w.partition("p1", "hostA");
    groupInfoEnt *hg2 = w.hostGroup("hg2", nullptr);
    EXPECT_EQ(handleMemberAdd(hg2, "p1 hostQ", "f", &line, HOST_GRP, 1, 0, 0), 0);
    EXPECT_EQ(wordSet(hg2->groupMember), (std::set<std::string>{"p1", "hostQ"}));
}

TEST(HostMembers, ExclusionsKeptAsWrittenUnderTheNoExpandBit) {
    ConfWorld w({{"hostA", 1}, {"hostB", 1}}, {"hostA", "hostB"});
    groupInfoEnt *hg = w.hostGroup("hg", nullptr);
    hTab tab;
    h_initTab_(&tab, 16);
    h_addEnt_(&tab, "~hostB", nullptr);
    EXPECT_EQ(addMember(hg, &tab, HOST_GRP, "f", 1, "", CONF_NO_EXPAND | 1, 1, nullptr), 1);
    EXPECT_STREQ(hg->groupMember, "~hostB");
    h_freeTab_(&tab, nullptr);
}

TEST(HostMembers, ComputeUnitMembersGoThroughTheUnitCheck) {
    ConfWorld w({{"hostA", 1}, {"hostB", 1}}, {"hostA", "hostB"});
    ASSERT_EQ(checkCU_param_types("enclosure", nullptr), 0);
    initCU_info();
    groupInfoEnt *cu = w.hostGroup("cu1", nullptr);
    groupInfoEnt *cu2 = w.hostGroup("cu2", nullptr);
    for (groupInfoEnt *g : {cu, cu2}) {
        g->options |= GRP_OPT_CU;
        g->cuType = 1;
    }
    int line = 1;
    EXPECT_EQ(handleMemberAdd(cu, "hostA u@c2", "f", &line, HOST_GRP, CONF_CU_SECTION, 0, 0), 0);
    EXPECT_EQ(wordSet(cu->groupMember), (std::set<std::string>{"hostA", "u@c2"}));
    /* hostA was recorded for cu1, so cu2 may not take it; a name@cluster
     * member needs no unit check. */
    EXPECT_EQ(handleMemberAdd(cu2, "hostA hostB", "f", &line, HOST_GRP, CONF_CU_SECTION, 0, 0), 0);
    EXPECT_STREQ(cu2->groupMember, "hostB");
    resetCU_info();
}

TEST(Expansion, FlattensGroupsAndPartitions) {
    ConfWorld w({}, {});
    w.hostGroup("g1", "a b g2");
    w.hostGroup("g2", "c p1");
    w.partition("p1", "d e");
    w.hostGroup("gall", "x gany");
    w.hostGroup("gany", "all");
    w.hostGroup("empty", nullptr);
    w.partition("pempty", "");
    w.userGroup("ug", "u1 ug2");
    w.userGroup("ug2", "u2");
    struct {
        const char *name;
        int type;
        const char *members;
    } cases[] = {
        {"g1", HOST_GRP, "a b c d e"}, {"gall", HOST_GRP, "all"},      {"nosuch", HOST_GRP, "nosuch"},
        {"empty", HOST_GRP, "<null>"}, {"pempty", HOST_GRP, "<null>"}, {"ug", USER_GRP, "u1 u2"},
        {"p1", USER_GRP, "p1"}, /* partitions are host things */
    };
    for (auto &c : cases) {
        int n = -7;
        char **a = expandGrp(c.name, &n, c.type);
        EXPECT_EQ(joinExpansion(a, n), c.members) << c.name;
        if (!a) {
            EXPECT_EQ(n, -7) << c.name;
        }
    }
}

TEST(Expansion, CyclesEndAndPatternGroupsAreReportedOnce) {
    ConfWorld w({}, {});
    w.hostGroup("ga", "h1 gb");
    w.hostGroup("gb", "h2 ga gb");
    int n = 0;
    char **a = expandGrp("ga", &n, HOST_GRP);
    EXPECT_EQ(joinExpansion(a, n), "h1 h2");

    static int reports = 0;
    setHGUpdFunc([](groupInfoEnt *, int) {
        reports++;
        return 0;
    });
    w.hostGroup("pat", "r1")->options |= GRP_OPT_REGEXP;
    tvq_initUserHostTmpTbls(0);
    for (int i = 0; i < 2; i++) {
        a = expandGrp("pat", &n, HOST_GRP);
        EXPECT_EQ(joinExpansion(a, n), "r1");
    }
    EXPECT_EQ(reports, 1);
    setHGUpdFunc(nullptr);
}

TEST(Membership, NestedGroupsAllAndRemoteClusters) {
    ConfWorld w({}, {});
    groupInfoEnt *hg = w.hostGroup("hg", "hostA allremote");
    groupInfoEnt *outer = w.hostGroup("outer", "hostX hg");
    groupInfoEnt *loop1 = w.hostGroup("l1", "l2");
    w.hostGroup("l2", "l1");
    groupInfoEnt *ug = w.userGroup("ug", "alice inner");
    w.userGroup("inner", "bob");
    groupInfoEnt *everyone = w.userGroup("everyone", "all");
    EXPECT_EQ(isInGrp("u@c2", hg, HOST_GRP, 0), 2);
    EXPECT_EQ(isInGrp("hosta.example.com", outer, HOST_GRP, 0), 1);
    EXPECT_EQ(isInGrp("hostZ", outer, HOST_GRP, 0), 0);
    EXPECT_EQ(isInGrp("hostZ", loop1, HOST_GRP, 0), 0); /* the cycle ends */
    EXPECT_EQ(isInGrp("bob", ug, USER_GRP, 0), 1);
    EXPECT_EQ(isInGrp("~bob", ug, USER_GRP, 0), 0);
    EXPECT_EQ(isInGrp("carol", everyone, USER_GRP, 1), 1);
    EXPECT_EQ(isInGrp("inner", everyone, USER_GRP, 1), 0); /* a group is not a user */
    EXPECT_EQ(isInGrp("wheel", everyone, USER_GRP, 1), 0); /* nor is a UNIX group */
    EXPECT_EQ(isInGrp("carol", everyone, USER_GRP, 0), 0);
}

TEST(Membership, ExcludedByConfiguration) {
    ConfWorld w({}, {});
    w.hostGroup("rack", "n1 n2");
    w.partition("part", "n7");
    struct {
        const char *text, *host;
        int expected;
    } cases[] = {
        {"all ~n3", "n3", 1}, {"all ~rack", "n2", 1}, {"all ~part", "n7", 1}, {"~rack", "n3", 0},
        {"all ~n*", "n3", 0}, {"n3", "n3", 0},        {"   ", "n3", 0},       {"~N3", "n3", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(excludeByConf(c.text, c.host), c.expected) << c.text << " / " << c.host;
}

TEST(KeywordTests, AllAsteriskAndAllRemoteThroughGroups) {
    ConfWorld w({}, {});
    w.hostGroup("A", "B");
    w.hostGroup("B", "A");
    w.hostGroup("viaAll", "x inner");
    w.hostGroup("inner", "all");
    w.hostGroup("plain", "x y");
    w.hostGroup("remote", "h inner2");
    w.hostGroup("inner2", "allremote");
    hTab visited;
    h_initTab_(&visited, 4095);
    EXPECT_EQ(isAsteriskAllInGroupField("~h1 ~h2", HOST_GRP, &visited), 1);
    EXPECT_EQ(isAsteriskAllInGroupField("x *", HOST_GRP, &visited), 1);
    EXPECT_EQ(isAsteriskAllInGroupField("A", HOST_GRP, &visited), -1);
    h_freeTab_(&visited, nullptr);
    h_initTab_(&visited, 4095);
    EXPECT_EQ(isAsteriskAllInGroupField("plain", HOST_GRP, &visited), 0);
    EXPECT_EQ(visited.numEnts, 0);
    EXPECT_EQ(isAllInGroupField("viaAll", HOST_GRP, &visited), 1);
    h_freeTab_(&visited, nullptr);
    h_initTab_(&visited, 4095);
    EXPECT_EQ(isAllInGroupField("A", HOST_GRP, &visited), -1);
    h_freeTab_(&visited, nullptr);
    EXPECT_EQ(isAllInGroupField("plain", HOST_GRP, nullptr), 0);
    EXPECT_EQ(isAllInGroupField("~inner", HOST_GRP, nullptr), 0);
    EXPECT_EQ(searchAllRemoteInGroup("q remote", HOST_GRP), 1);
    EXPECT_EQ(searchAllRemoteInGroup("A", HOST_GRP), 0); /* the cycle ends */
    EXPECT_EQ(searchAllRemoteInGroup("allremote", USER_GRP), 0);
}

} // namespace
