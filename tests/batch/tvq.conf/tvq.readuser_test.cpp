/* The users file reader: the User section's limits and group rows under
 * each option, UserMap rows, section names, and the result's lifetime. */
#include "batch/tvq.conf/tvq.readuser.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/batch/tvq.conf/fakegroups.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::ConfWorld;
using tqtest::LogCapture;
using tqtest::TempDir;

const char kGroups[] = "Begin UserGroup\nGROUP_NAME GROUP_MEMBER\ngrpA (root daemon)\nEnd UserGroup\n";

/* Reads one tvq.users text; the result and the working tables go away with
 * the object, before the cluster copies of the world do. */
struct Reader {
    // Declared first so that it is destroyed last. The destructor body runs before any member
    // goes, so the tables are freed while the world still stands.
    ConfWorld world{{}, {}};
    TempDir dir;
    tqConf *conf = nullptr;
    clusterConf cc{};
    // Frees the previous parse, writes the text to the same file name and parses it again, so one
    // Reader can do several reads in a row. cc and sc are plain struct copies of cConf and sConf,
    // so pointers inside them still refer to the world's data. cc is a member because tests pass
    // it on to later calls.
    userConf *read(const std::string &text, int options = 0) {
        tq_freeconf(conf);
        conf = tq_getconf(dir.write("tvq.users", text).c_str());
        cc = cConf;
        sharedConf sc = sConf;
        return tvq_readuser_ex(conf, options, &cc, &sc);
    }
    ~Reader() {
        freeWorkUser(1);
        // freeUConf releases what the holder contains and free releases the holder itself.
        // Clearing uConf afterwards keeps the next Reader in the same process from meeting a
        // dangling pointer.
        if (uConf) freeUConf(uConf, 0);
        free(uConf);
        uConf = nullptr;
        tq_freeconf(conf);
    }
};

/* "name=maxJobs" for every user of the result, in name order (group
 * members come in the order of the member table). */
std::string userList(const userConf *uc) {
    std::vector<std::string> entries;
    // Testing uc in the loop condition makes a null result give an empty string, so a failed read
    // shows up as a mismatch and not as a crash.
    for (int i = 0; uc && i < uc->nUsers; i++)
        entries.push_back(std::string(uc->userList[i].userName) + "=" +
                          std::to_string(uc->userList[i].maxJobs));
    std::sort(entries.begin(), entries.end());
    std::string s;
    for (const std::string &e : entries)
        s += (s.empty() ? "" : " ") + e;
    return s;
}

TEST(UsersFile, Limits) {
    Reader r;
    LogCapture log;
    userConf *uc = r.read("Begin User\n"
                          "USER_NAME MAX_JOBS JL/P MAX_PEND_JOBS MAX_PEND_SLOTS PRIORITY\n"
                          "u1 -1 0.5 0 0 abc\n"
                          "u2 0 -1 x 2147483647 2147483646\n"
                          "u3 - - - - -\n"
                          "End User\n");
    ASSERT_NE(uc, nullptr);
    ASSERT_EQ(uc->nUsers, 3);
    const userInfoEnt &u1 = uc->userList[0], &u2 = uc->userList[1], &u3 = uc->userList[2];
    EXPECT_EQ(u1.maxJobs, 2147483647);
    EXPECT_FLOAT_EQ(u1.pJobLimit, 0.5f);
    EXPECT_EQ(u1.maxPendJobs, 0);
    EXPECT_EQ(u1.maxPendSlots, 0);
    EXPECT_EQ(u1.priority, 0);
    EXPECT_EQ(u2.maxJobs, 0);
    // A float cannot hold 2147483647 and rounds it to 2147483648, which is why the unlimited JL/P
    // differs from the integer limits by one.
    EXPECT_FLOAT_EQ(u2.pJobLimit, 2147483648.0f);
    EXPECT_EQ(u2.maxPendJobs, 2147483647);
    // The refused value equals the default, so the field alone cannot show the refusal; the log
    // line for MAX_PEND_SLOTS does. The largest PRIORITY, 2147483646, is accepted as it stands.
    EXPECT_EQ(u2.maxPendSlots, 2147483647);
    EXPECT_EQ(u2.priority, 2147483646);
    EXPECT_EQ(u3.maxJobs, 2147483647);
    EXPECT_EQ(u3.numJobs, 2147483647);
    EXPECT_EQ(u3.priority, 0);
    for (const char *piece : {
             "line 3: Invalid value <-1> for key <MAX_JOBS>; ignored.",
             "line 3: The value (<abc>) for key PRIORITY must be an integer between 0 and 2147483646. "
             "Ignoring key...",
             "line 4: Invalid value <-1> for key JL/P; ignored.",
             "line 4: Invalid value <x> for key MAX_PEND_JOBS; ignored.",
             "line 4: Invalid value <2147483647> for key MAX_PEND_SLOTS; ignored.",
         })
        EXPECT_TRUE(log.has(piece)) << piece << "\n" << log.text();
    // Ignored values still produce a usable result, so callers must tell a warning from a failure
    // by tvqerrno as well as by the pointer.
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

// One set of User rows, the option bits to read them with, and the expected text in the form
// userList builds.
struct RowCase {
    const char *rows;
    int options;
    const char *result;
};

// With options 0, "grpA@ 5" gives root and daemon 5 each, and "root 2" then replaces root's share
// wherever it stands. With 0x2 a plain grpA row is expanded as well, so "grpA 9" after "grpA@ 5"
// leaves both members at 9. With 0x8 nothing is expanded and the @ stays in the name; grpA=9 sorts
// before grpA@=5 because '=' precedes '@'.
TEST(UsersFile, GroupRowsAndExplicitUsers) {
    const RowCase cases[] = {
        /* a per-member row and a plain row under the group's own name */
        {"grpA@ 5\ngrpA 9\n", 0, "daemon=5 grpA=9 root=5"},
        /* users named on their own win in either order */
        {"grpA@ 5\nroot 2\n", 0, "daemon=5 root=2"},
        {"root 2\ngrpA@ 5\n", 0, "daemon=5 root=2"},
        /* expanding every row: the last row wins */
        {"grpA@ 5\nroot 2\n", 0x2, "daemon=5 root=2"},
        {"root 2\ngrpA@ 5\n", 0x2, "daemon=5 root=5"},
        {"grpA@ 5\ngrpA 9\n", 0x2, "daemon=9 root=9"},
        /* rows as single entries */
        {"grpA@ 5\ngrpA 9\nroot 2\n", 0x8, "grpA=9 grpA@=5 root=2"},
    };
    for (const RowCase &c : cases) {
        // A new Reader for each case keeps users and groups of one read out of the next.
        Reader r;
        userConf *uc = r.read(
            std::string(kGroups) + "Begin User\nUSER_NAME MAX_JOBS\n" + c.rows + "End User\n", c.options);
        EXPECT_EQ(userList(uc), c.result) << c.rows << " options " << c.options;
    }
}

TEST(UsersFile, NamesOfACheckingRead) {
    Reader r;
    LogCapture log;
    userConf *uc = r.read(std::string(kGroups) + "Begin User\nUSER_NAME MAX_JOBS\n"
                                                 "ghost9 1\n"
                                                 "staff 2\n"
                                                 "nobodies 3\n"
                                                 "default 4\n"
                                                 "root 5\n"
                                                 "root 6\n"
                                                 "empty@ 7\n"
                                                 "End User\n",
                          0x2);
    // ghost9 is kept despite its message, nobodies adds nothing, and empty@ is entered without its
    // @. The value 2 for daemon can only come from the staff row. For a name written twice the
    // first row stays, so root is 5 and not 6.
    EXPECT_EQ(userList(uc), "daemon=2 default=4 empty=7 ghost9=1 root=5");
    EXPECT_TRUE(log.has("line 7: Unknown user <ghost9>; Maybe a windows user or of another domain."));
    EXPECT_TRUE(log.has("line 9: No valid users defined in Unix group <nobodies>; ignored"));
    EXPECT_TRUE(log.has("line 12: User name <root> cannot be specified more than once; ignoring line."));
    ASSERT_EQ(uc->nUgroups, 2); /* grpA, and staff taken over from the system */
    EXPECT_STREQ(uc->ugroupList[1].groupName, "staff");
}

TEST(UsersFile, UserMapRows) {
    Reader r;
    std::string text = "Begin UserMap\nLOCAL REMOTE DIRECTION\n"
                       "root root@c2 export\n"
                       "(root ghost9) (daemon@c2 bin@nowhere x) import\n"
                       "root root@c2 Export\n"
                       "ghost9 root@c2 export\n";
    for (int i = 0; i < MAX_USER_MAPPING; i++)
        text += "all root@c2 import\n";
    LogCapture log;
    userConf *uc = r.read(text + "End UserMap\n");
    ASSERT_NE(uc, nullptr);
    ASSERT_EQ(uc->nUserMapping, MAX_USER_MAPPING);
    EXPECT_STREQ(uc->mappingList[0].local, "root ");
    EXPECT_STREQ(uc->mappingList[0].remote, "root@c2 ");
    EXPECT_STREQ(uc->mappingList[0].direction, "export");
    // Bad names are dropped one by one and the row survives with what is left. Each stored name is
    // followed by a space, even a single one.
    EXPECT_STREQ(uc->mappingList[1].local, "root ");
    EXPECT_STREQ(uc->mappingList[1].remote, "daemon@c2 ");
    EXPECT_STREQ(uc->mappingList[2].local, "all ");
    for (const char *piece : {
             "line 4: invalid user or user group name: ghost9; ignoring entry",
             "UserMap at line 4: nowhere is not a recognizable cluster name",
             "line 4: invalid entry: x",
             "line 5: Export is an unknown direction specifier, should either be import or export",
             "line 133: the number of configured UserMapping reaches the limit <128>; ignoring the rest "
             "defined",
             "line 134: the number of configured UserMapping",
         })
        EXPECT_TRUE(log.has(piece)) << piece << "\n" << log.text();
    EXPECT_FALSE(log.has("line 132: the number"));
}

TEST(UsersFile, SectionsAndHandles) {
    Reader r;
    LogCapture log;
    userConf *uc = r.read("stray line\nBegin Nonsense\nx\nEnd Nonsense\nBegin\nEnd\n"
                          "Begin User\nUSER_NAME\nroot\nEnd User\n"
                          "Begin User\nUSER_NAME = root\nEnd User\n"
                          "Begin User\nMAX_JOBS\n1\nEnd User\n"
                          "Begin User\nEnd User\n");
    EXPECT_EQ(userList(uc), "root=2147483647");
    for (const char *piece : {
             "line 2: Invalid section name Nonsense; ignoring section",
             "line 5: Section name expected after Begin; ignoring section",
             "line 12: Horizontal user section not implemented yet; use vertical format; section ignored",
             "line 15: User name required for User section; ignoring section",
             "line 19: Empty user section",
         })
        EXPECT_TRUE(log.has(piece)) << piece << "\n" << log.text();
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);

    // A null conf, or option 1 without a cluster conf, returns null with TVQE_CONF_FATAL, unlike
    // the bad sections above, which only warn.
    EXPECT_EQ(tvq_readuser(nullptr, 0, &r.cc), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_FATAL);
    EXPECT_TRUE(log.has("tvq_readuser_ex: conf is Null"));
    EXPECT_EQ(tvq_readuser(r.conf, 1, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_FATAL);
}

TEST(UsersFile, ANewReadReplacesTheLastResult) {
    Reader r;
    userConf *first = r.read(std::string(kGroups) + "Begin User\nUSER_NAME\nroot\nEnd User\n");
    // The first result must be checked before the second read, since both pointers name the same
    // holder and its contents are replaced.
    EXPECT_EQ(userList(first), "root=2147483647");
    EXPECT_EQ(first->nUgroups, 1);
    userConf *second = r.read("Begin User\nUSER_NAME MAX_JOBS\ndaemon 3\nEnd User\n");
    EXPECT_EQ(second, first); /* one holder */
    EXPECT_EQ(userList(second), "daemon=3");
    EXPECT_EQ(second->nUgroups, 0);
    EXPECT_EQ(getnumofugroups(), 0);

    // Replaces the daemon entry with a single user named default that has no limits.
    EXPECT_EQ(setDefaultUser(), 0);
    EXPECT_EQ(userList(uConf), "default=2147483647");
    EXPECT_FLOAT_EQ(uConf->userList[0].pJobLimit, 2147483648.0f);
}

TEST(UserTable, AddUserAndRedefinition) {
    ConfWorld w({}, {});
    LogCapture log;
    // Returns 1 when the user is stored and 0 when an existing entry is kept. The sixth argument
    // decides: with 0 the repeated u1 keeps maxJobs 1, with 1 the later call overwrites the entry
    // in place, so numofusers stays 6.
    EXPECT_EQ(addUser("u1", 1, 2, 3, nullptr, 0, 4, 0.5f), 1);
    EXPECT_EQ(addUser("u1", 9, 9, 9, "tvq.users", 0, 9, 9.0f), 0);
    EXPECT_TRUE(log.has("addUser: tvq.users: User <u1> is multiply defined; retaining old definition"));
    EXPECT_EQ(users[0]->maxJobs, 1);
    for (int i = 2; i <= 6; i++) /* past the first room of five */
        EXPECT_EQ(addUser(("u" + std::to_string(i)).c_str(), i, 0, 0, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(numofusers, 6);
    EXPECT_EQ(addUser("u1", 7, 8, 9, nullptr, 1, 0, 1.0f), 1);
    EXPECT_EQ(users[0]->maxJobs, 7);
    EXPECT_EQ(users[0]->maxPendSlots, 9);
    EXPECT_EQ(numofusers, 6);
    freeWorkUser(1);
    EXPECT_EQ(numofusers, 0);
    EXPECT_EQ(users, nullptr);
}

TEST(UserTable, AdministratorIds) {
    int ids[] = {500, 0};
    clusterInfo info{};
    info.nAdmins = 2;
    info.adminIds = ids;
    EXPECT_EQ(setAdminIds(&info), 0);
    ASSERT_EQ(numAdminIDs, 2);
    ids[0] = 1; /* a copy */
    EXPECT_EQ(adminIDarray[0], 500);
    // A null argument is not an error: it empties the table and returns 0.
    EXPECT_EQ(setAdminIds(nullptr), 0);
    EXPECT_EQ(numAdminIDs, 0);
    EXPECT_EQ(adminIDarray, nullptr);
}

} // namespace
