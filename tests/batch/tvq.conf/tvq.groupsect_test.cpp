/* The group sections: rows refused by name, members from xmembers, the
 * cycle guard, the group limit, exclusions, patterns, compute units,
 * CONDENSE, GROUP_ADMIN with its security refusals, FS_POLICY and
 * PRIORITY. */
#include "batch/tvq.conf/tvq.groupsect.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/batch/tvq.conf/fakegroups.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::ConfWorld;
using tqtest::LogCapture;
using tqtest::TempDir;

/* A file of one section, read up to its Begin line. */
struct File {
    TempDir dir;
    tqConf *conf = nullptr;
    int line = 0;
    File(const std::string &section, const std::string &body) {
        std::string path =
            dir.write(section == "UserGroup" ? "tvq.users" : "tvq.hosts", "Begin " + section + "\n" + body);
        conf = tq_getconf(path.c_str());
        int ignored = 0;
        if (conf) getBeginLine_conf(conf, &line, &ignored);
    }
    ~File() { tq_freeconf(conf); }
    // Rows are appended to the global table, and line moves on with the reader. A second File in
    // the same test adds to the groups of the first.
    int users(int options = 0) {
        return do_Groups(usergroups, conf, "tvq.users", &line, &numofugroups, options);
    }
    // Serves HostGroup and ComputeUnit sections alike; CONF_CU_SECTION in the options selects the
    // second kind. Both fill the same table.
    int hosts(int options = 0) {
        return do_Groups(hostgroups, conf, "tvq.hosts", &line, &numofhgroups, options);
    }
};

std::string names(groupInfoEnt **table, int count) {
    std::string s;
    for (int i = 0; i < count; i++)
        s += (i ? " " : "") + std::string(table[i]->groupName);
    return s;
}

TEST(GroupSections, SectionsThatAreSkipped) {
    // The result is 0 when the section is skipped as a whole and 1 once its rows were handled,
    // even if the End line is missing: the last case has one good row and then runs into the end
    // of the file.
    struct {
        const char *body;
        int result;
        const char *logged;
    } cases[] = {
        {"", 0, "tvq.users at line 1, premature EOF"},
        {"End UserGroup\n", 0, "tvq.users at line 2: Empty usergroup section"},
        {"GROUP_NAME = g1\nEnd UserGroup\n", 0, "Horizontal usergroup section not implemented yet"},
        {"GROUP_NAME NOSUCH\ng1 x\nEnd UserGroup\n", 0, "Keyword line format error for section <usergroup>"},
        {"GROUP_NAME GROUP_MEMBER\ng1 (root)\n", 1, "tvq.users at line 3, premature EOF"},
    };
    for (auto &c : cases) {
        ConfWorld w({}, {});
        File f("UserGroup", c.body);
        LogCapture log;
        EXPECT_EQ(f.users(), c.result) << c.body;
        EXPECT_TRUE(log.has(c.logged)) << c.body << "\n" << log.text();
    }
}

TEST(GroupSections, RowsRefusedByName) {
    ConfWorld w({}, {});
    std::string longName(512, 'g');
    File f("UserGroup", "GROUP_NAME GROUP_MEMBER\n"
                        "g1 (root daemon)\n"
                        "all (root)\n"
                        "root (daemon)\n"
                        "a/b (root)\n"
                        "/ (root)\n"
                        "g2/ (root)\n"
                        "g1 (root)\n" +
                            longName +
                            " (root)\n"
                            "g3 x y\n"
                            "End UserGroup\n");
    LogCapture log;
    EXPECT_EQ(f.users(0x1), 1);
    // A '/' is accepted at the end of a name that has more than that, so g2/ stays while a/b and /
    // go. Of the two g1 rows the first one wins.
    EXPECT_EQ(names(usergroups, numofugroups), "g1 g2/");
    for (const char *piece : {
             "line 4: Group name <all> conflicts with reserved word <all/default/others/allremote>; ignoring "
             "line",
             "line 5: Group name <root> conflicts with user login name; ignoring line",
             "line 6: User group name <a/b> cannot contain '/' except at the end of the name. Ignoring line.",
             "line 7: User group name </> cannot contain '/'",
             "line 9: Group name <g1> cannot be specified more than once; ignoring line.",
             "line 10: The group name <gggg",
             "cannot be longer than 511 characters. Ignoring line.",
             "line 11: Values do not match keys in usergroup section; ignoring line",
         })
        EXPECT_TRUE(log.has(piece)) << piece << "\n" << log.text();
    // Refused rows do not fail the section: the call above returns 1, and this error number tells
    // the caller that rows were left out.
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

TEST(GroupSections, AGroupMustBeDefinedBeforeTheGroupsThatNameIt) {
    ConfWorld w({}, {});
    File f("UserGroup", "GROUP_NAME GROUP_MEMBER\n"
                        "inner (root)\n"
                        "outer (inner daemon)\n"
                        "late (root)\n"
                        "top (late)\n"
                        "daemon (root)\n"
                        "End UserGroup\n");
    LogCapture log;
    EXPECT_EQ(f.users(), 1);
    EXPECT_EQ(names(usergroups, numofugroups), "inner outer late top");
    EXPECT_TRUE(
        log.has("line 7: You specified a user group with the same name as a group member that may be an "
                "unknown user account or windows user account. This user group will be ignored until you "
                "changed the name of user group <daemon> to resolve this problem. \n"));
}

TEST(GroupSections, ANameAnEarlierGroupListsIsNoGroup) {
    /* Members and administrators (their names before any "[") of every
     * earlier group count, across sections, in a table of many groups. */
    ConfWorld w({}, {});
    // Each generated row adds a group with a member name of its own, so m150 and m7 can be found
    // only by looking far past the latest groups.
    std::string body = "GROUP_NAME GROUP_MEMBER GROUP_ADMIN\n";
    for (int i = 0; i < 200; i++)
        body += "g" + std::to_string(i) + " (root m" + std::to_string(i) + ") ()\n";
    body += "a (root) (boss[full] helper)\n"
            "m150 (root) ()\n"
            "boss (daemon) ()\n"
            "helper (bin) ()\n"
            "fine (root) ()\n"
            "End UserGroup\n";
    File f("UserGroup", body);
    LogCapture log;
    EXPECT_EQ(f.users(), 1);
    std::string got = names(usergroups, numofugroups);
    EXPECT_EQ(got.substr(got.size() - 7), " a fine") << got;
    // The 200 generated groups plus a and fine. "boss[full]" counts as boss, so the boss row is
    // refused although the administrator was written with brackets.
    EXPECT_EQ(numofugroups, 202);
    for (const char *refused : {"<m150>", "<boss>", "<helper>"})
        EXPECT_TRUE(log.has(std::string("changed the name of user group ") + refused)) << refused;
    File more("UserGroup", "GROUP_NAME GROUP_MEMBER\nm7 (root)\nother (bin)\nEnd UserGroup\n");
    EXPECT_EQ(more.users(), 1);
    got = names(usergroups, numofugroups);
    EXPECT_EQ(got.substr(got.size() - 6), " other") << got;
    EXPECT_TRUE(log.has("changed the name of user group <m7>"));
}

TEST(GroupSections, MembersFromXmembers) {
    ConfWorld w({}, {});
    TempDir server;
    free(genParams_[TAV_SERVERDIR].paramValue);
    genParams_[TAV_SERVERDIR].paramValue = strdup(server.path.c_str());
    static std::string hooked;
    // A lambda without captures, so that it can serve as a plain function pointer; that is why
    // hooked is static.
    setXmembersDataMembersFunc([](const char *group, int kind, void *members) {
        hooked +=
            std::string(group) + "/" + std::to_string(kind) + "=" + static_cast<const char *>(members) + ";";
    });
    /* prints "root" then "daemon" for dyn, nothing for empty */
    server.write("xmembers", "#!/bin/sh\n[ \"$1 $2\" = \"-u dyn\" ] && printf 'root\\ndaemon\\n'\nexit 0\n",
                 0755);
    // A "!" as the member list asks for the members from xmembers. The script exits with 0 for
    // both groups, so the second one is refused for its lack of members, not for a failed command.
    File f("UserGroup", "GROUP_NAME GROUP_MEMBER\n"
                        "dyn !\n"
                        "empty !\n"
                        "End UserGroup\n");
    LogCapture log;
    EXPECT_EQ(f.users(), 1);
    ASSERT_EQ(names(usergroups, numofugroups), "dyn");
    EXPECT_TRUE(usergroups[0]->options & GRP_OPT_XMEMBERS);
    // Only the length is compared, as the two names may come in either order.
    EXPECT_EQ(std::string(usergroups[0]->groupMember).size(), strlen("root daemon"));
    EXPECT_TRUE(log.has("line 4: No valid member in group <empty>; ignoring line"));
    // The hook gets the script's output with each newline turned into a blank, and it is called
    // for the refused group too.
    EXPECT_EQ(hooked, "dyn/1=root daemon ;empty/1=;");
    setXmembersDataMembersFunc(nullptr);
    free(genParams_[TAV_SERVERDIR].paramValue);
    genParams_[TAV_SERVERDIR].paramValue = nullptr;
}

TEST(GroupSections, TheGroupLimit) {
    ConfWorld w({}, {});
    std::string body = "GROUP_NAME GROUP_MEMBER\n";
    for (int i = 0; i < MAX_GROUPS + 2; i++)
        body += "g" + std::to_string(i) + " (root)\n";
    File f("UserGroup", body + "End UserGroup\n");
    tvq_initUserHostTmpTbls(0); /* the member table keeps the cycle guard fast */
    LogCapture log;
    EXPECT_EQ(f.users(), 1);
    EXPECT_EQ(numofugroups, MAX_GROUPS);
    EXPECT_TRUE(
        log.has("line 4099: The number of configured groups reaches the limit <4096>; ignoring the rest of "
                "groups defined"));
    EXPECT_FALSE(log.has("line 4100"));
}

TEST(GroupSections, SharesAdminsPolicyAndPriority) {
    ConfWorld w({}, {});
    File f("UserGroup",
           "GROUP_NAME GROUP_MEMBER USER_SHARES GROUP_ADMIN FS_POLICY PRIORITY\n"
           "g1 (root daemon) ([root,3] [daemon,1]) (root[full, usershares] daemon) (p1 p2 p1) 7\n"
           "g2 (root) - - (p1) -1\n"
           "g3 (root) - - - abc\n"
           "g4 (daemon) ([g4,1]) (root) (p1) 2\n"
           "End UserGroup\n");
    LogCapture log;
    EXPECT_EQ(f.users(0x1), 1);
    ASSERT_EQ(names(usergroups, numofugroups), "g1 g2 g3 g4");
    groupInfoEnt *g1 = usergroups[0];
    ASSERT_EQ(g1->numUserShares, 2);
    EXPECT_STREQ(g1->userShares[0].user, "root");
    EXPECT_EQ(g1->userShares[0].shares, 3);
    // The blank inside the brackets is taken out, so the list can be split at blanks into one
    // entry per administrator.
    EXPECT_STREQ(g1->groupAdmin, "root[full,usershares] daemon");
    ASSERT_EQ(g1->numFsPolicy, 2);
    EXPECT_STREQ(g1->fsPolicy[1], "p2");
    EXPECT_EQ(g1->priority, 7);

    EXPECT_EQ(usergroups[1]->numFsPolicy, 0);
    EXPECT_TRUE(log.has("line 4: FS_POLICY is ignored because USER_SHARES is not configured."));
    /* The row ended at FS_POLICY: its PRIORITY was not read. */
    EXPECT_EQ(usergroups[1]->priority, 0);
    // 2147483647 lies one above the highest accepted value, so a refused priority cannot be taken
    // for a configured one. A column that was not read leaves 0 instead, as for g2.
    EXPECT_EQ(usergroups[2]->priority, 2147483647);
    EXPECT_TRUE(
        log.has("line 5: The value (<abc>) for key PRIORITY must be an integer between 0 and 2147483646. "
                "Ignoring key..."));
    /* A share list naming the group itself leaves it without shares. */
    EXPECT_EQ(usergroups[3]->numUserShares, 0);
    // The row names root as administrator, yet none is stored once its share list has been
    // refused.
    EXPECT_EQ(usergroups[3]->groupAdmin, nullptr);
    EXPECT_TRUE(log.has("Recursive user group(g4) reference in user share definition,ignored."));
}

TEST(GroupSections, NegativePriorityIsRefused) {
    ConfWorld w({}, {});
    // Here nothing stops the row before PRIORITY, unlike g2 in the test above, so -1 is read and
    // refused.
    File f("UserGroup", "GROUP_NAME GROUP_MEMBER PRIORITY\ng1 (root) -1\nEnd UserGroup\n");
    LogCapture log;
    EXPECT_EQ(f.users(), 1);
    ASSERT_EQ(numofugroups, 1);
    EXPECT_EQ(usergroups[0]->priority, 2147483647);
    EXPECT_TRUE(log.has("The value (<-1>) for key PRIORITY must be an integer between 0 and 2147483646."));
}

TEST(HostGroupSections, ExclusionsCondenseAndAdministrators) {
    ConfWorld w({{"hostA", 1}, {"hostB", 1}, {"hostC", 1}}, {"hostA", "hostB", "hostC"});
    File f("HostGroup", "GROUP_NAME GROUP_MEMBER CONDENSE GROUP_ADMIN PRIORITY\n"
                        "hg1 (hostA hostB ~hostA) Yes - -\n"
                        "hg2 (hostA ~hostA) - - -\n"
                        "hg3 (hostA) true - -\n"
                        "hg4 (all) n root 5\n"
                        "hg5 (hg4) - root -\n"
                        "hg6 (hostC) - (root[full]) -\n"
                        "hg7 (hostC) - (ro*) 3\n"
                        "hostB (hostC) - - -\n"
                        "hg[1] (hostC) - - -\n"
                        "End HostGroup\n");
    LogCapture log;
    EXPECT_EQ(f.hosts(0x1), 1);
    // hg2 loses all its members to the exclusion, hg3 falls to its CONDENSE value, and the last
    // two rows to their names. The others keep their group even where the administrator is
    // refused.
    ASSERT_EQ(names(hostgroups, numofhgroups), "hg1 hg4 hg5 hg6 hg7");
    groupInfoEnt *hg1 = hostgroups[0];
    // groupMember is the list after the exclusions are applied; configMembers keeps the text as
    // configured, exclusion included, with a blank after each word.
    EXPECT_STREQ(hg1->groupMember, "hostB");
    EXPECT_STREQ(hg1->configMembers, "hostA hostB ~hostA ");
    EXPECT_TRUE(hg1->options & GRP_OPT_CONDENSE);
    EXPECT_EQ(haveCondHostGroup(), 1);
    EXPECT_TRUE(
        log.has("do_Groups: 'hg2': 'hostA ~hostA' The result is that all the hosts are to be excluded."));
    EXPECT_TRUE(log.has("line 4: No valid member in group <hg2>; ignoring line"));
    EXPECT_TRUE(log.has("line 5: Invalid value <true> for key CONDENSE; ignored."));

    groupInfoEnt *hg4 = hostgroups[1], *hg5 = hostgroups[2];
    // "n" is more than the lack of GRP_OPT_CONDENSE: it sets a flag of its own.
    EXPECT_TRUE(hg4->options & GRP_OPT_CONDENSE_NO);
    EXPECT_TRUE(
        log.has("tvq.hosts at line 6: You defined the keyword \"all\" as the group member for "
                "group <hg4>. For security reasons, you cannot assign an administrator when a group is "
                "defined with \"all\". The administrative privileges for this group will be ignored."));
    EXPECT_TRUE(log.has("do_Groups: FILE " + f.dir.file("tvq.hosts") + " at line 6: You defined"));
    EXPECT_EQ(hg4->groupAdmin, nullptr);
    EXPECT_EQ(hg4->priority, 0); /* the row ended before PRIORITY */
    // hg5 does not say "all" itself; it names hg4, and the check follows nested groups. Otherwise
    // one level of indirection would be enough to get an administrator for all hosts.
    EXPECT_EQ(hg5->groupAdmin, nullptr);
    EXPECT_TRUE(log.has("group member for group <hg5>"));
    EXPECT_STREQ(hostgroups[3]->groupAdmin, "root[full]");
    EXPECT_EQ(hostgroups[4]->groupAdmin, nullptr);
    EXPECT_TRUE(
        log.has("You cannot use an asterisk (*) wildcard character in the GROUP_ADMIN in group <hg7>."));
    EXPECT_TRUE(log.has("line 10: Group name <hostB> conflicts with host name; ignoring line"));
    EXPECT_TRUE(log.has("line 11:  Invalid character <[> is used in group name <hg[1]>. Ignoring line."));
}

} // namespace

namespace {

TEST(HostGroupSections, PatternGroupsKeepTheirExpressions) {
    ConfWorld w({{"rack1n1", 1}, {"rack1n2", 1}, {"node5", 1}}, {"rack1n1", "rack1n2", "node5"});
    tqtest::RegexHooks hooks;
    File f("HostGroup", "GROUP_NAME GROUP_MEMBER\n"
                        "racks (rack1*)\n"
                        "mixed (node5 racks)\n"
                        "End HostGroup\n");
    LogCapture log;
    EXPECT_EQ(f.hosts(0x1), 1);
    ASSERT_EQ(names(hostgroups, numofhgroups), "racks mixed");
    groupInfoEnt *racks = hostgroups[0], *mixed = hostgroups[1];
    /* The pattern matches at dispatch time: no member list of its own. */
    EXPECT_STREQ(racks->groupMember, "");
    EXPECT_NE(racks->regExp, nullptr);
    EXPECT_TRUE(racks->options & GRP_OPT_REGEXP);
    EXPECT_STREQ(racks->configMembers, "rack1*");
    /* A group naming a pattern group depends on patterns as well. */
    EXPECT_TRUE(mixed->options & GRP_OPT_REGEXP);
    // The flag passes from racks to mixed through the member list, but the compiled pattern stays
    // with the group that wrote it.
    EXPECT_EQ(mixed->regExp, nullptr);
}

TEST(ComputeUnitSections, TypesNamesAndMembers) {
    ConfWorld w({{"hostA", 1}, {"hostB", 1}, {"hostC", 1}}, {"hostA", "hostB", "hostC"});
    resetCU_info();
    // The same rows are read twice: first without any types, which skips the whole section, then
    // with two types, where only the first row is good.
    const char *body = "NAME MEMBER TYPE\n"
                       "enc1 (hostA hostB) enclosure\n"
                       "enc2 (hostC) nosuchtype\n"
                       "enc3 (hostC) -\n"
                       "e@3 (hostC) enclosure\n"
                       "End ComputeUnit\n";
    {
        File f("ComputeUnit", body);
        LogCapture log;
        EXPECT_EQ(f.hosts(0x1 | CONF_CU_SECTION), 0);
        EXPECT_TRUE(
            log.has("You must define COMPUTE_UNIT_TYPES in tvq.params before you can specify a ComputeUnit "
                    "section in tvq.hosts. ComputeUnit section ignored."));
        EXPECT_EQ(numofhgroups, 0);
    }
    ASSERT_EQ(checkCU_param_types("enclosure rack", nullptr), 0);
    // Follows the types, and the section is read after both, since reading it enters enc1 among
    // the units that isA_CU() looks at.
    initCU_info();
    File f("ComputeUnit", body);
    LogCapture log;
    EXPECT_EQ(f.hosts(0x1 | CONF_CU_SECTION), 1);
    ASSERT_EQ(names(hostgroups, numofhgroups), "enc1");
    EXPECT_TRUE(hostgroups[0]->options & GRP_OPT_CU);
    EXPECT_EQ(hostgroups[0]->cuType, 1);
    EXPECT_EQ(isA_CU("enc1"), 1);
    EXPECT_TRUE(
        log.has("line 4: The type <nosuchtype> in the ComputeUnit section is not found in COMPUTE_UNIT_TYPES "
                "(tvq.params). Ignoring line."));
    EXPECT_TRUE(
        log.has("line 5: The type column in the ComputeUnit section is not specified. Ignoring line."));
    EXPECT_TRUE(
        log.has("line 6: The compute unit name <e@3> is not valid. No special characters are allowed. "
                "Ignoring line."));
    resetCU_info();
}

} // namespace

namespace {

TEST(GroupSections, AWarningOfAnEarlierRowOutlivesTheRowsAfterIt) {
    /* The first row is refused; the row after it takes a path that looks at
     * the error number of its own calls (a UNIX group that becomes a user
     * group, a host pattern that compiles) and must not wipe the warning. */
    struct Case {
        // In the first case wheel is a UNIX group, and CONF_EXPAND_UGRP turns it into a user group
        // of its own, added ahead of the g1 that names it; hence "wheel g1".
        const char *section;
        const char *body;
        int options;
        const char *kept;
    } cases[] = {
        {"UserGroup", "GROUP_NAME GROUP_MEMBER\nall (root)\ng1 (wheel)\nEnd UserGroup\n",
         0x1 | CONF_EXPAND_UGRP, "wheel g1"},
        {"HostGroup", "GROUP_NAME GROUP_MEMBER\nall (hostA)\nracks (rack1*)\nEnd HostGroup\n", 0x1, "racks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        ConfWorld w({{"hostA", 1}, {"rack1n1", 1}}, {"hostA", "rack1n1"});
        tqtest::RegexHooks hooks;
        File f(c.section, c.body);
        LogCapture log;
        // Starting from zero means that the warning number below was set by this read, for its
        // first row, and has survived the second.
        tvqerrno = 0;
        bool users = std::string(c.section) == "UserGroup";
        EXPECT_EQ(users ? f.users(c.options) : f.hosts(c.options), 1);
        EXPECT_EQ(users ? names(usergroups, numofugroups) : names(hostgroups, numofhgroups), c.kept);
        EXPECT_TRUE(log.has("Group name <all> conflicts with reserved word")) << log.text();
        EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    }
}

} // namespace

namespace {

TEST(HostGroupSections, AnExclusionThatNamesNothingLeavesTheConfiguredMembers) {
    ConfWorld w({{"hostA", 1}, {"hostB", 1}, {"hostC", 1}}, {"hostA", "hostB", "hostC"});
    // hg1 has one exclusion, which names nothing; hg2 has the same one beside a real one, so the
    // unknown word must be dropped without disturbing the other.
    File f("HostGroup", "GROUP_NAME GROUP_MEMBER\n"
                        "hg1 (hostA hostB ~nosuch)\n"
                        "hg2 (hostA hostB ~nosuch ~hostB)\n"
                        "End HostGroup\n");
    LogCapture log;
    EXPECT_EQ(f.hosts(0x1), 1);
    ASSERT_EQ(names(hostgroups, numofhgroups), "hg1 hg2");
    EXPECT_TRUE(log.has("resolveBatchNegHosts(): host/group name \"~nosuch\" is ignored.")) << log.text();
    /* Members come in the walk order of the member table. */
    std::vector<std::string> members = tvqconf::blankWords(hostgroups[0]->groupMember);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{"hostA", "hostB"}));
    // The configured text keeps the order of the file, so it needs no sorting. ~nosuch is gone
    // from it.
    EXPECT_STREQ(hostgroups[0]->configMembers, "hostA hostB ");
    EXPECT_STREQ(hostgroups[1]->groupMember, "hostA");
    EXPECT_STREQ(hostgroups[1]->configMembers, "hostA hostB ~hostB ");
}

} // namespace

namespace {

/* A compute unit's configured text keeps the exclusions that name a group
 * or a server host (by its official name) and leaves out the others, as a
 * host group's configured text leaves out the exclusions that name
 * nothing. */
TEST(ComputeUnitSections, TheConfiguredTextKeepsTheExclusionsThatNameSomething) {
    // client1 carries 2 and is not among the hosts of the second list, so it is known but is no
    // server host.
    ConfWorld w({{"hostA", 1}, {"hostB", 1}, {"hostC", 1}, {"client1", 2}}, {"hostA", "hostB", "hostC"});
    resetCU_info();
    ASSERT_EQ(checkCU_param_types("enclosure rack", nullptr), 0);
    initCU_info();
    // The group has to exist before the section is read, so that ~hg1 names something. It also
    // takes the first slot of the table, which puts enc1 at index 1.
    w.hostGroup("hg1", "hostC");
    File f("ComputeUnit", "NAME MEMBER TYPE\n"
                          "enc1 (hostA hostC ~hostB ~nosuch ~client1 ~hg1 ~far@c2) enclosure\n"
                          "End ComputeUnit\n");
    LogCapture log;
    EXPECT_EQ(f.hosts(0x1 | CONF_CU_SECTION), 1) << log.text();
    ASSERT_EQ(names(hostgroups, numofhgroups), "hg1 enc1") << log.text();
    // ~nosuch and ~client1 are gone. ~far@c2 stays although this test sets up no host or group of
    // that name; the form with '@' is kept as it stands.
    EXPECT_STREQ(hostgroups[1]->configMembers, "hostA hostC ~hostB ~hg1 ~far@c2 ");
    resetCU_info();
}

} // namespace
