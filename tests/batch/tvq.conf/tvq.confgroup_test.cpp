/* Group records, the group tables and the name tests of the readers. */
#include "batch/tvq.conf/tvq.confgroup.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confname.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/standins/testutil.h"

namespace {

// An empty slot prints as "-", so a hole in the table shows up in the comparison.
std::string names(groupInfoEnt **table, int count) {
    std::string s;
    for (int i = 0; i < count; i++)
        s += std::string(i ? " " : "") + (table[i] ? table[i]->groupName : "-");
    return s;
}

TEST(Groups, BeforeLastInsertKeepsTheDisplacedRecord) {
    hTab byName;
    h_initTab_(&byName, 43);
    // Has to be set before the first addGroup: a group added while it is null gets no entry in the
    // name table and no flags.
    ugroupHT = &byName;
    groupInfoEnt *a = addGroup(usergroups, "A", &numofugroups, 0);
    groupInfoEnt *b = addGroup(usergroups, "B", &numofugroups, 0);
    ASSERT_TRUE(a && b);
    // Extra flags on the record about to be displaced; the insertion must move B without resetting
    // them.
    b->options |= 0x20000 | GRP_OPT_NOT_DEFINED;
    int bOptions = b->options;
    // The last argument 1 puts the new record in front of the last one: slot 1 goes to "new", B
    // moves to slot 2 and the count goes from 2 to 3. Only the pointers in the table move, so a
    // and b stay valid.
    groupInfoEnt *n = addGroup(usergroups, "new", &numofugroups, 1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(numofugroups, 3);
    EXPECT_EQ(names(usergroups, numofugroups), "A new B");
    EXPECT_EQ(usergroups[2], b);
    EXPECT_EQ(b->options, bOptions);
    // Exactly the two flags of a fresh record, so nothing of B's options leaks into the one that
    // takes its slot.
    EXPECT_EQ(n->options, GRP_OPT_IN_UGROUPHT | GRP_OPT_UGROUP_TAB);
    EXPECT_EQ(findGroupInfo("new", USER_GRP), n);

    /* Taking the inserted record out again leaves the one being defined in
     * the table and out of the name table. */
    EXPECT_EQ(removeGroup(usergroups, &numofugroups, n), 0);
    EXPECT_EQ(names(usergroups, numofugroups), "A B");
    // The name entry has to go together with the slot, or a later lookup would return a record
    // that is no longer in the table.
    EXPECT_EQ(h_getEnt_(&byName, "new"), nullptr);
    EXPECT_EQ(findGroupInfo("B", USER_GRP), b);

    // Taking slot 0 each time works because removeGroup closes the gap and lowers the count.
    while (numofugroups > 0)
        removeGroup(usergroups, &numofugroups, usergroups[0]);
    // The global points to a local table, so it is cleared before that table goes away.
    ugroupHT = nullptr;
    h_freeTab_(&byName, HTAB_KEEP_DATA);
}

TEST(Groups, LookupFallsBackToTheScanWhenTheNameTableIsShort) {
    groupInfoEnt *a = addGroup(usergroups, "A", &numofugroups, 0); /* before the table exists */
    hTab byName;
    h_initTab_(&byName, 43);
    ugroupHT = &byName;
    groupInfoEnt *b = addGroup(usergroups, "B", &numofugroups, 0);
    // No flags, because there was no name table to enter A into when it was added.
    EXPECT_EQ(a->options, 0);
    EXPECT_EQ(findGroupInfo("A", USER_GRP), a); /* 1 entry for 2 groups: scan */
    EXPECT_EQ(findGroupInfo("B", USER_GRP), b);
    EXPECT_EQ(findGroupInfo("C", USER_GRP), nullptr);
    // Entering A by hand brings the table to 2 entries for 2 groups, the point at which the lookup
    // stops scanning.
    h_addEnt_(&byName, "A", nullptr)->hData = (int *)a;
    /* Now the table holds every group: a miss there is final. */
    usergroups[1] = nullptr;
    // Slot 1 is empty here, so B can only have come from the name table.
    EXPECT_EQ(findGroupInfo("B", USER_GRP), b);
    usergroups[1] = b;
    removeGroup(usergroups, &numofugroups, b);
    removeGroup(usergroups, &numofugroups, a);
    ugroupHT = nullptr;
    h_freeTab_(&byName, HTAB_KEEP_DATA);
}

TEST(Groups, HostGroupsUseTheirTableOnlyWhileTheCacheIsValid) {
    // From here until tvq_freeUserHostTmpTbls, host groups are entered in hGroupInfoTab and
    // flagged for it. Outside that span they get options 0 and are found by scanning, as hg2
    // shows.
    tvq_initUserHostTmpTbls(0);
    groupInfoEnt *g = addGroup(hostgroups, "hg", &numofhgroups, 0);
    EXPECT_EQ(g->options, GRP_OPT_IN_HGROUPTAB);
    EXPECT_NE(h_getEnt_(&hGroupInfoTab, "hg"), nullptr);
    EXPECT_EQ(findGroupInfo("hg", HOST_GRP), g);
    removeGroup(hostgroups, &numofhgroups, g);
    EXPECT_EQ(h_getEnt_(&hGroupInfoTab, "hg"), nullptr);
    tvq_freeUserHostTmpTbls();
    g = addGroup(hostgroups, "hg2", &numofhgroups, 0);
    EXPECT_EQ(g->options, 0);
    EXPECT_EQ(findGroupInfo("hg2", HOST_GRP), g);
    removeGroup(hostgroups, &numofhgroups, g);
    h_freeTab_(&uGroupDataTab, freeUserInfo_);
}

TEST(Groups, FullTableRefusesWithoutWritingPastIt) {
    // Only the count is raised; the slots hold no records. addGroup must therefore refuse on the
    // count alone, and the count has to return to 0 before other code walks the table.
    numofhgroups = MAX_GROUPS;
    tvqerrno = 0;
    EXPECT_EQ(addGroup(hostgroups, "x", &numofhgroups, 0), nullptr);
    EXPECT_EQ(numofhgroups, MAX_GROUPS);
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    numofhgroups = 0;
}

TEST(Groups, LimitsEntryKeepsTheLastValues) {
    logclass = TVQ_CONF_LOGCLASS;
    tqtest::LogCapture log;
    // The arguments are maxJobs, maxPendJobs, maxPendSlots, priority and pJobLimit in that order,
    // whereas the log line prints pJobLimit second. The second call overwrites all five values in
    // the same entry, so the table still counts one.
    addGroupInfo("g", 1, 2, 3, 4, 5.0f);
    addGroupInfo("g", 10, 20, 30, 40, 50.0f);
    EXPECT_EQ(uGroupDataTab.numEnts, 1);
    auto *u = (userInfoEnt *)h_getEnt_(&uGroupDataTab, "g")->hData;
    EXPECT_STREQ(u->userName, "g");
    EXPECT_EQ(u->maxJobs, 10);
    EXPECT_EQ(u->maxPendJobs, 20);
    EXPECT_EQ(u->maxPendSlots, 30);
    EXPECT_EQ(u->priority, 40);
    EXPECT_FLOAT_EQ(u->pJobLimit, 50.0f);
    EXPECT_TRUE(log.has("addGroupInfo: Keep record for user group g maxJobs=10 pJobLimit=50.000000 "
                        "maxPendJobs=20 maxPendSlots=30 priority=40"))
        << log.text();
    h_freeTab_(&uGroupDataTab, freeUserInfo_);
}

TEST(Groups, DaemonSideUpdatesShareTheGivenRecord) {
    tqtest::ConfWorld w({}, {});
    groupInfoEnt *g1 = w.hostGroup("hg1", "a");
    groupInfoEnt *g2 = w.hostGroup("hg2", "b");
    char name[] = "nomatch", members[] = "z";
    groupInfoEnt other{};
    other.groupName = name;
    other.groupMember = members;
    // Returns 0 and touches no group when the name is unknown; a match returns 1, as the next
    // update shows.
    EXPECT_EQ(updateHGConf(&other), 0);
    EXPECT_STREQ(g1->groupMember, "a");
    EXPECT_STREQ(g2->groupMember, "b");

    char n2[] = "hg2";
    other.groupName = n2;
    char *b = g2->groupMember;
    EXPECT_EQ(updateLocalHGInfoEnt(&other), 1);
    EXPECT_EQ(g2->groupMember, members); /* shared, not copied */
    // The group still points to the local members array, so its own text is put back before that
    // array goes out of scope.
    g2->groupMember = b;

    // These entries carry no names: updateLocalHostGroups pairs them with the working groups by
    // position, so list[0] goes to hg1.
    groupInfoEnt list[2]{};
    char m1[] = "x1", m2[] = "x2";
    list[0].groupMember = m1;
    list[1].groupMember = m2;
    hostConf conf{};
    conf.nHgroups = 1; /* fewer than the working groups: only what it has */
    conf.hgroupList = list;
    char *old1 = g1->groupMember, *old2 = g2->groupMember;
    EXPECT_EQ(updateLocalHostGroups(&conf), 1);
    EXPECT_EQ(g1->groupMember, m1);
    EXPECT_EQ(g2->groupMember, old2);
    g1->groupMember = old1;
}

TEST(Groups, FreeReleasesEveryField) {
    // The record itself is on the stack because freeGroupInfo releases only what its fields point
    // to, then clears them. Each string needs its own allocation, as each is freed separately, and
    // so do the arrays that hold them.
    groupInfoEnt g{};
    g.groupName = strdup("g");
    g.groupMember = strdup("a b");
    g.groupAdmin = strdup("u");
    g.configMembers = strdup("all ");
    g.numUserShares = 1;
    g.userShares = (userShares *)calloc(1, sizeof(userShares));
    g.userShares[0].user = strdup("u");
    g.numFsPolicy = 2;
    g.fsPolicy = (char **)calloc(2, sizeof(char *));
    g.fsPolicy[0] = strdup("p1");
    g.fsPolicy[1] = strdup("p2");
    freeGroupInfo(&g);
    EXPECT_EQ(g.numUserShares, 0);
    EXPECT_EQ(g.numFsPolicy, 0);
    EXPECT_EQ(g.groupName, nullptr);
    freeGroupInfo(nullptr);
    initGroupInfo(nullptr);

    /* The factor table's release function, as a hash table calls it. */
    hTab factors;
    h_initTab_(&factors, 37);
    auto *f = (apsFactorInfo *)calloc(1, sizeof(apsFactorInfo));
    f->name = strdup("MEM");
    h_addEnt_(&factors, "MEM", nullptr)->hData = (int *)f;
    // The table hands each hData to the release function, which owns both the record and its name.
    h_freeTab_(&factors, freeApsFactor);
    freeApsFactor(nullptr);
}

TEST(Groups, SamplePeriodComesFromTheLoadedParameters) {
    // 60 is the value used while no parameters are loaded, so this check has to come before the
    // file is read.
    EXPECT_EQ(getSchMetricsSamplePeriod(), 60);
    tqtest::ParamFile f("Begin Parameters\nSCHED_METRIC_SAMPLE_PERIOD = 90\nEnd Parameters\n");
    ASSERT_NE(f.read(), nullptr);
    EXPECT_EQ(getSchMetricsSamplePeriod(), 90);
}

TEST(Names, ClusterNames) {
    tqtest::ConfWorld w({}, {});
    // A name counts when it is the bare word allremote or has a suffix naming an accepted cluster,
    // here c2. c1, the unlisted c9 and an empty suffix give 0.
    struct {
        const char *name;
        int expected;
    } cases[] = {{"allremote", 1}, {"u@c2", 1}, {"u@c1", 0}, {"u@c9", 0}, {"u", 0}, {"u@", 0}};
    for (auto &c : cases)
        EXPECT_EQ(checkClusterName(c.name), c.expected) << c.name;
    // Without cluster information no suffix can be accepted, but limit_checkClusterName still
    // takes allremote.
    cConf.clinfo = nullptr;
    EXPECT_EQ(checkClusterName("u@c2"), 0);
    EXPECT_EQ(limit_checkClusterName("allremote"), 1);
}

// The third argument is 1 for user groups and the fourth lets the member "all" match anyone. Host
// names ignore case and domain, while user names must match exactly. A result of 2 means that u@c2
// matched through allremote rather than by its own name.
TEST(Names, DirectMembership) {
    tqtest::ConfWorld w({}, {});
    groupInfoEnt *hg = w.hostGroup("hg", "hostA.example.com allremote");
    groupInfoEnt *ug = w.userGroup("ug", "alice bob");
    groupInfoEnt *all = w.userGroup("every", "all");
    EXPECT_EQ(isInGrp2("HOSTA", hg, 0, 0), 1);
    EXPECT_EQ(isInGrp2("u@c2", hg, 0, 0), 2);
    EXPECT_EQ(isInGrp2("u@c1", hg, 0, 0), 0);
    EXPECT_EQ(isInGrp2("hostB", hg, 0, 0), 0);
    EXPECT_EQ(isInGrp2("~hostA", hg, 0, 0), 0);
    EXPECT_EQ(isInGrp2("bob", ug, 1, 0), 1);
    EXPECT_EQ(isInGrp2("Bob", ug, 1, 0), 0);
    EXPECT_EQ(isInGrp2("u@c2", ug, 1, 0), 0);
    EXPECT_EQ(isInGrp2("carol", all, 1, 1), 1);
    EXPECT_EQ(isInGrp2("carol", all, 1, 0), 0);
    EXPECT_EQ(isInGrp2(nullptr, ug, 1, 0), 0);
}

TEST(Names, CellsAndFirstHostMarks) {
    memberCell c{};
    // The size counts both ending zeros: 6 for hostA and 2 for "2". One block holds both strings,
    // so freeing name releases pref too, and pref must never be freed by itself.
    EXPECT_EQ(fillCell(&c, "hostA", "2"), 8);
    EXPECT_STREQ(c.name, "hostA");
    EXPECT_STREQ(c.pref, "2");
    free(c.name);
    EXPECT_EQ(fillCell(&c, "a+b", nullptr), 4);
    EXPECT_STREQ(c.name, "a+b"); /* only the join point splits */
    EXPECT_EQ(c.pref, nullptr);
    free(c.name);

    tqtest::ConfWorld w({}, {"hostA"});
    // The result tells whether a trailing ! was cut off, even from a lone "!". The flag is cleared
    // only when the remaining name is known, as hostA and u@c2 are; "other" loses its mark but
    // leaves the flag at 1.
    struct {
        const char *word;
        int result;
        const char *after;
        int flag;
    } cases[] = {{"hostA!", 1, "hostA", 0},
                 {"u@c2!", 1, "u@c2", 0},
                 {"other!", 1, "other", 1},
                 {"hostA", 0, "hostA", 1},
                 {"!", 1, "", 1}};
    for (auto &k : cases) {
        // A writable copy, since chkFirstHost cuts the mark off in place.
        char buf[32];
        strcpy(buf, k.word);
        int flag = 1;
        EXPECT_EQ(chkFirstHost(buf, &flag), k.result) << k.word;
        EXPECT_STREQ(buf, k.after) << k.word;
        EXPECT_EQ(flag, k.flag) << k.word;
    }
}

} // namespace
