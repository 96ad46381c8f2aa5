/* Share lists: the list grammar, the keywords others and default, group
 * entries with '@', UNIX groups with '/', check mode and the live reply,
 * and storing the shares in a user group. */
#include "batch/tvq.conf/tvq.confshares.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/batch/tvq.conf/fakegroups.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::ConfWorld;
using tqtest::LogCapture;

/* "name:share name:share", or "-1" for a failed parse.  (The log counts a
 * line repeated within minutes instead of writing it again, so the cases
 * below keep their complaints distinct.) */
std::string parse(const char *text, int options, char *msg = nullptr) {
    // Both start as null so that the check after a failed parse shows that no list was handed out.
    char **names = nullptr;
    int *shares = nullptr;
    int line = 12;
    int n = tvq_parseShares(text, "tvq.users", &line, &names, &shares, " UserGroup", msg, options);
    // A negative result is a failure, while 0 is a valid outcome with no entries; parse keeps them
    // apart as "-1" and "".
    if (n < 0) {
        EXPECT_EQ(names, nullptr);
        return "-1";
    }
    std::string out;
    for (int i = 0; i < n; i++) {
        out += (i ? " " : "") + std::string(names[i]) + ":" + std::to_string(shares[i]);
        // The caller owns every name as well as the two arrays, so each name is freed once it has
        // been copied into the result.
        free(names[i]);
    }
    free(names);
    free(shares);
    return out;
}

struct Case {
    const char *text;
    int options;
    const char *result;
    const char *logged; /* piece of the log, or null when nothing is logged */
};

TEST(ShareLists, GrammarAndKeywords) {
    // One character over the limit of 511, so only this entry is dropped and userB after it
    // remains.
    const std::string longName(512, 'u');
    const std::string longEntry = "[" + std::string(1100, 'x') + " 5]";
    // The entry has 1104 characters, too many for the message. Its first 1018 are kept, then
    // "...]" marks the cut, all inside the angle brackets.
    const std::string cutEntry = "<" + longEntry.substr(0, 1018) + "...]>";
    const std::string overlong = "[" + longName + ", 1] [userB, 2]";
    // Bad entries are mostly dropped one by one, with the rest of the list kept; an entry without
    // a share, as in "[userA, ]", loses the whole list. Of others and default only the first
    // counts unless SHARES_LOOSE is given, and others alone needs SHARES_ALLOW_OTHERS.
    // SHARES_TEST_ONLY returns no entries even for a good list.
    const Case cases[] = {
        {"[userA, 10] [userB, 5]", 0, "userA:10 userB:5", nullptr},
        {"[userA,10][userB,5]", 0, "userA:10 userB:5", nullptr},
        {"  [ userA , 10 ]  ", 0, "userA:10", nullptr},
        {"[userA 10]", 0, "", "Bad share definition <[userA 10]> - expecting ',' but got none; ignored"},
        /* an entry without its ',' is skipped when a later one has one */
        {"[userA 11] [userB, 5]", 0, "userB:5", "<[userA 11]> - expecting ','"},
        {"[userA, 0] [userB, 5]", 0, "userB:5",
         "tvq_parseShares: File tvq.users UserGroup at line 12: Share value <0> is not a positive integer "
         "between 1 "
         "and 2147483646; ignored"},
        {"[userA, abc] [userB, 5]", 0, "userB:5", "Share value <abc>"},
        {"[userA, 2147483647]", 0, "", "Share value <2147483647>"},
        {"[userA, 2147483646]", 0, "userA:2147483646", nullptr},
        {"[userA, 1", 0, "", "Bad share definition <[userA, 1> - unmatched [; ignored"},
        {"userA, 1", 0, "", "Bad share definition <userA, 1> - expecting '[' but got none; ignored"},
        {"[userA, ] [userB, 2]", 0, "", "define one user share for each user. User shares ignored."},
        {"[others, 5]", 0, "", "Bad share definition as a singleton [others, 5] results, ignored"},
        {"[others, 5]", SHARES_ALLOW_OTHERS, "others:5", nullptr},
        {"[others, 5] [userA, 1]", 0, "others:5 userA:1", nullptr},
        {"[others, 5] [default, 3] [userA, 1]", 0, "others:5 userA:1",
         "<others> or <default> is multiply defined; ignoring <[default, 3]>"},
        {"[default@, 5] [others, 3] [userA, 1]", 0, "default@:5 userA:1", "multiply defined"},
        {"[others, 5] [default, 3]", SHARES_LOOSE, "others:5 default:3", nullptr},
        {"[userA, 1] [userA, 2]", 0, "userA:1",
         "User name <userA> cannot be specified more than once; ignoring line."},
        {overlong.c_str(), 0, "userB:2", "in USER_SHARES cannot be longer than 511 characters"},
        {longEntry.c_str(), 0, "", cutEntry.c_str()},
        {"[userA, 1] [userB, 2]", SHARES_TEST_ONLY, "", nullptr},
    };
    for (const Case &c : cases) {
        LogCapture log;
        // Cleared for each case, so that the warning code checked below comes from this parse and
        // not from the one before.
        tvqerrno = 0;
        EXPECT_EQ(parse(c.text, c.options), c.result) << c.text;
        if (c.logged) {
            EXPECT_TRUE(log.has(c.logged)) << c.text << "\n" << log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING) << c.text;
        } else {
            EXPECT_EQ(log.text(), "") << c.text;
        }
    }
}

TEST(ShareLists, EmptyListIsTheDefaultAccount) {
    {
        LogCapture log;
        // An empty list means one share for default. The option only keeps the notice out of the
        // log; the result is the same without it.
        EXPECT_EQ(parse("", SHARES_QUIET_EMPTY), "default:1");
        EXPECT_EQ(log.text(), "");
    }
    LogCapture log;
    // The cast gives all three elements one type, which the list in the loop needs. Null, empty
    // and blank text must behave alike.
    for (const char *text : {(const char *)nullptr, "", "   "}) {
        // Reset in each round, so every form of empty text has to set the flag by itself.
        defaultShareAcct = 0;
        EXPECT_EQ(parse(text, 0), "default:1");
        EXPECT_EQ(defaultShareAcct, 1);
    }
    EXPECT_TRUE(
        log.has("File tvq.users Line 12: USER_SHARES not specified. All users are eligible and possess the "
                "same amount of shares"));
}

TEST(ShareLists, CheckModeStopsAtTheFirstComplaintAndFillsTheReply) {
    char msg[4096] = "";
    // userB is valid, but check mode gives up at userA and returns no list. The reply holds the
    // bare complaint, without the function, file and line that the log puts before it.
    EXPECT_EQ(parse("[userA, 0] [userB, 5]", SHARES_CHECK, msg), "-1");
    EXPECT_NE(tvqerrno, TVQE_NO_MEM); /* a refusal, not exhausted memory */
    EXPECT_STREQ(msg, "Share value <0> is not a positive integer between 1 and 2147483646; ignored");

    // Emptied between calls so that the text compared next can only come from the next call.
    msg[0] = '\0';
    EXPECT_EQ(parse("", SHARES_CHECK | SHARES_EMPTY_IS_ERROR, msg), "-1");
    EXPECT_STREQ(msg, "Missing a valid value for keyword <FAIRSHARE>");
    /* Without check mode the empty list still stands for everyone. */
    msg[0] = '\0';
    // The reply is filled even though the parse succeeds, so a filled reply alone does not mean
    // failure; the result has to be checked.
    EXPECT_EQ(parse("", SHARES_EMPTY_IS_ERROR, msg), "default:1");
    EXPECT_STREQ(msg, "Missing a valid value for keyword <FAIRSHARE>");
    /* A list check mode accepts. */
    EXPECT_EQ(parse("[root, 3]", SHARES_CHECK, msg), "root:3");
}

TEST(ShareLists, NamesAreLookedUpWithAnyOption) {
    ConfWorld w({}, {});
    {
        LogCapture log;
        char msg[4096] = "";
        // An unknown name is reported but kept with its shares. The log gives the file and line,
        // the reply only the complaint.
        EXPECT_EQ(parse("[ghost1, 3] [root, 2]", 0x1, msg), "ghost1:3 root:2");
        EXPECT_TRUE(
            log.has("File tvq.users at line 12: Unknown name <ghost1> in [user, share]; May be a Windows "
                    "user or of another domain."));
        EXPECT_STREQ(msg,
                     "Unknown name <ghost1> in [user, share]; May be a Windows user or of another domain.");
    }
    {
        LogCapture log;
        // SHARES_QUIET_UNKNOWN drops the report and nothing else; the entry is the same as above.
        EXPECT_EQ(parse("[ghost1, 3]", SHARES_QUIET_UNKNOWN), "ghost1:3");
        EXPECT_EQ(log.text(), "");
        /* With no options nothing is looked up. */
        EXPECT_EQ(parse("[ghost1, 3]", 0), "ghost1:3");
        EXPECT_EQ(log.text(), "");
    }
}

TEST(ShareLists, GroupEntriesExpandIntoMembers) {
    ConfWorld w({}, {});
    w.userGroup("grpA", "root daemon");
    // With SHARES_EXPAND each member gets the share of its group. In "[root, 7] [grpA@, 2]" root
    // keeps its own 7 and only daemon takes the 2. Without '@' the name stays one entry. When the
    // group is unknown the '@' is cut from the stored name, unless SHARES_LOOSE keeps it.
    const Case cases[] = {
        {"[grpA@, 2]", SHARES_EXPAND, "root:2 daemon:2", nullptr},
        {"[root, 7] [grpA@, 2]", SHARES_EXPAND, "root:7 daemon:2", nullptr},
        /* a user given on its own wins in either order, and keeps one account */
        {"[grpA@, 2] [root, 7]", SHARES_EXPAND, "root:7 daemon:2", nullptr},
        {"[grpA@, 2]", 0x1, "grpA@:2", nullptr},
        {"[grpA, 4]", SHARES_EXPAND, "grpA:4", nullptr},
        {"[nosuchgroup@, 2]", SHARES_EXPAND | SHARES_QUIET_UNKNOWN, "nosuchgroup:2",
         "Name <nosuchgroup@> in [user, share] is not a user group name. To use the \"@\" syntax for user "
         "shares, you "
         "must specify a user group name."},
        {"[othergroup@, 2]", SHARES_EXPAND | SHARES_QUIET_UNKNOWN | SHARES_LOOSE, "othergroup@:2",
         "Name <othergroup@> in [user, share] is not a user group name"},
    };
    for (const Case &c : cases) {
        LogCapture log;
        EXPECT_EQ(parse(c.text, c.options), c.result) << c.text;
        if (c.logged) {
            EXPECT_TRUE(log.has(c.logged)) << c.text << "\n" << log.text();
        } else {
            // Only complaints of the parser itself are ruled out; other lines in the log are
            // allowed here.
            EXPECT_FALSE(log.has("tvq_parseShares")) << c.text << "\n" << log.text();
        }
    }
}

TEST(ShareLists, GroupsWithoutMembersAndUnixGroups) {
    ConfWorld w({}, {});
    // A group of all users has no member list to expand, so its entry is dropped and reported,
    // while root after it stays.
    w.userGroup("everyone", "all");
    {
        LogCapture log;
        char msg[4096] = "";
        EXPECT_EQ(parse("[everyone@, 2] [root, 1]", SHARES_EXPAND, msg), "root:1");
        EXPECT_TRUE(log.has("user group <everyone> with no members is ignored"));
        EXPECT_STREQ(msg, "User group <everyone> with no members is ignored.");
    }
    {
        /* A UNIX group written with '/' becomes a user group of that name. */
        LogCapture log;
        // The two marks differ: "staff/" stays one entry under that name, while "wheel@" is
        // replaced by its member root. Both leave a user group behind, which the lookups below
        // find.
        EXPECT_EQ(parse("[staff/, 3] [wheel@, 1]", SHARES_EXPAND | SHARES_QUIET_UNKNOWN), "staff/:3 root:1");
        groupInfoEnt *g = findGroupInfo("staff/", USER_GRP);
        ASSERT_NE(g, nullptr);
        // The members may be stored in either order, so both are accepted.
        EXPECT_TRUE(g->groupMember && (strcmp(g->groupMember, "root daemon") == 0 ||
                                       strcmp(g->groupMember, "daemon root") == 0));
        ASSERT_NE(findGroupInfo("wheel", USER_GRP), nullptr);
    }
    {
        LogCapture log;
        EXPECT_EQ(parse("[nobodies, 3] [root, 1]", SHARES_EXPAND), "root:1");
        EXPECT_TRUE(log.has("No valid users defined in Unix group <nobodies>; ignoring"));
        /* The name that was dropped may be given again. */
        EXPECT_EQ(parse("[nobodies, 3] [nobodies, 4]", SHARES_EXPAND), "");
        EXPECT_FALSE(log.has("cannot be specified more than once"));
    }
}

TEST(UserGroupShares, StoresEntriesAndRefusesTheGroupItself) {
    ConfWorld w({}, {});
    groupInfoEnt *g = w.userGroup("grpA", "root daemon");
    int line = 4;
    // Returns 1 and stores the entries in the group in the order of the list, which the checks on
    // index 1 rely on.
    EXPECT_EQ(doUserShares_ex(g, "[root, 3] [daemon, 1]", "tvq.users", &line, 0x1), 1);
    ASSERT_EQ(g->numUserShares, 2);
    EXPECT_STREQ(g->userShares[1].user, "daemon");
    EXPECT_EQ(g->userShares[1].shares, 1);

    LogCapture log;
    // One reference to the group itself refuses the whole list, so the valid entry for root is not
    // stored either.
    EXPECT_EQ(doUserShares(g, "[grpA, 1] [root, 2]", &line, 0x1), 0);
    EXPECT_TRUE(log.has(
        "doUserGroupShares(): Recursive user group(grpA) reference in user share definition,ignored."));
    // The two entries stored by the first call are gone as well: a refused list leaves the group
    // with no shares instead of the old ones.
    EXPECT_EQ(g->numUserShares, 0);
    EXPECT_EQ(g->userShares, nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

} // namespace
