/* The access-control file: loading, the administrator and group checks,
 * and the event visibility table. */
#include "batch/tvq.query/tvq.acl.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

/* Groups: top (0) above dev (1) and ops (2); alice (3) and bob (4) in dev,
 * carol (5) in ops, dave (6) in no group. */
const char *kAcl = R"({
  "users": [
    {"name": "top", "userIndex": 0, "ancestors": [], "descendants": [1, 2, 3, 4, 5], "parents": [],
     "admins": [{"adminName": "root", "adminRight": 2}]},
    {"name": "dev", "userIndex": 1, "ancestors": [0], "descendants": [3, 4], "parents": ["top"],
     "admins": [{"adminName": "lead", "adminRight": 1}, {"adminName": "lead", "adminRight": 2}]},
    {"name": "ops", "userIndex": 2, "ancestors": [0], "descendants": [5], "parents": ["top"], "admins": []},
    {"name": "alice", "userIndex": 3, "ancestors": [0, 1], "descendants": [], "parents": ["dev"], "admins": []},
    {"name": "bob", "userIndex": 4, "ancestors": [0, 1], "descendants": [], "parents": ["dev"], "admins": []},
    {"name": "carol", "userIndex": 5, "ancestors": [0, 2], "descendants": [], "parents": ["ops"], "admins": []},
    {"name": "dave", "userIndex": 6, "ancestors": [], "descendants": [], "parents": [], "admins": []},
    {"name": "lead", "userIndex": 7, "ancestors": [], "descendants": [], "parents": [], "admins": []},
    {"name": "qboss", "userIndex": 8, "ancestors": [], "descendants": [], "parents": [], "admins": []},
    {"name": "alice", "userIndex": 99, "ancestors": [], "descendants": [], "parents": [], "admins": []}
  ],
  "queues": [
    {"qname": "normal", "qadmin": "qboss other"},
    {"qname": "open", "qadmin": "all users"},
    {"qname": "normal", "qadmin": "dave"}
  ],
  "clusterAdmins": {"nAdmin": 1, "tqAdmins": ["admin", "ignored"]}
})";

// Each TEST_F gets a fresh fixture: kAcl is written to a temporary directory and loaded before the
// body, and the tables are released after it. The tables live outside this object, which is why
// TearDown has to call cleanupACL.
struct Acl : ::testing::Test {
    TempDir dir;
    // A failed ASSERT here makes gtest skip the test body, so the checks below never run against
    // tables that did not load.
    void SetUp() override { ASSERT_EQ(readACLInfo(dir.write("tvq.acl.json", kAcl).c_str()), 0); }
    void TearDown() override { cleanupACL(); }
};

// The second alice object carries userIndex 99, so reading 3 shows that the earlier entry won.
TEST_F(Acl, LoadsEntriesAndKeepsTheFirstOfARepeatedName) {
    aclUserEnt *a = getUserInfo("alice");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->userIndex, 3);
    ASSERT_EQ(a->numParents, 1);
    EXPECT_STREQ(a->parents[0], "dev");
    EXPECT_EQ(getUserInfo("nobody"), nullptr);
    /* The first administrator object of a name counts. */
    EXPECT_EQ(checkUserGroupAdminRight(getUserInfo("dev"), "lead", 1), 1);
    // lead holds right 1 in the first object and right 2 in the second. Asking for 2 gives 0
    // because the second object is not merged in.
    EXPECT_EQ(checkUserGroupAdminRight(getUserInfo("dev"), "lead", 2), 0);
    EXPECT_EQ(checkUserGroupAdminRight(getUserInfo("dev"), "alice", 1), 0);
    // alice administers nothing, yet a required right of 0 is met by anybody.
    EXPECT_EQ(checkUserGroupAdminRight(getUserInfo("dev"), "alice", 0), 1);
    EXPECT_EQ(isClusterAdmin("admin"), 1);
    EXPECT_EQ(isClusterAdmin("ignored"), 0); /* beyond nAdmin */
}

// The two jobs differ in how the owner's group is found. With an empty group, bob's own parents
// and ancestors count, so carol matches through top. With group dev, only dev counts, and carol
// (5) is not among its descendants 3 and 4.
TEST_F(Acl, AdministratorAndGroupChecks) {
    aclJobInfo bobs = {"bob", "", "normal"};
    // Queue open lists "all users" as its administrators, so even a name that has no entry, such
    // as anyone, passes isAclQueAdmin.
    aclJobInfo bobsInDev = {"bob", "dev", "open"};
    struct Case {
        const aclJobInfo *job;
        const char *user;
        int queueAdmin, groupAdmin, sameGroup;
    } cases[] = {
        {&bobs, "qboss", 1, 0, 0},       {&bobs, "dave", 0, 0, 0},  /* the repeated queue object is skipped */
        {&bobs, "lead", 0, 1, 0},                                   /* administers the owner's parent group */
        {&bobs, "alice", 0, 0, 1},       {&bobs, "carol", 0, 0, 1}, /* share the top group */
        {&bobsInDev, "anyone", 1, 0, 0}, {&bobsInDev, "alice", 1, 0, 1},
        {&bobsInDev, "carol", 1, 0, 0}, /* not below dev */
        {&bobsInDev, "lead", 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.job->userGroup);
        EXPECT_EQ(isAclQueAdmin(c.job, c.user), c.queueAdmin);
        EXPECT_EQ(isUserGroupAdminEX(c.job, c.user), c.groupAdmin);
        EXPECT_EQ(isSameGroup(c.job, c.user), c.sameGroup);
    }
    // The last argument names roles to leave out, the reverse of the mask given to
    // aclCheckJobEvent. With 0 qboss gets 2 as queue administrator; with ACL_ADMIN_QUEUE that role
    // is ignored and 0 remains.
    EXPECT_EQ(aclCheckAdminRights(&bobs, "qboss", 0), 2);
    EXPECT_EQ(aclCheckAdminRights(&bobs, "qboss", ACL_ADMIN_QUEUE), 0);
    EXPECT_EQ(aclCheckAdminRights(&bobs, "admin", 0), 2);
    EXPECT_EQ(aclCheckAdminRights(&bobs, "admin", ACL_ADMIN_CLUSTER), 0);
}

TEST_F(Acl, EventVisibility) {
    aclJobInfo job = {"bob", "", "normal"};
    const int all = ACL_ADMIN_CLUSTER | ACL_ADMIN_QUEUE | ACL_ADMIN_UGROUP;
    struct Case {
        const char *user;
        // Roles that may raise the result. qboss gets 2 throughout under all but drops to the
        // stranger's row under 0, while the owner needs no role at all.
        int consider;
        // Expected result for event kinds 0 to 5, indexed by kind.
        int want[6];
    } cases[] = {
        {"bob", 0, {2, 2, 2, 2, 2, 2}},     /* the owner */
        {"alice", all, {2, 2, 2, 1, 0, 1}}, /* same group, administers nothing */
        {"qboss", all, {2, 2, 2, 2, 2, 2}}, /* queue administrator */
        {"qboss", 0, {2, 1, 0, 0, 0, 1}},   /* not counted as one */
        {"dave", all, {2, 1, 0, 0, 0, 1}},  /* a stranger */
        {"admin", ACL_ADMIN_CLUSTER, {2, 2, 2, 2, 2, 2}},
    };
    for (const Case &c : cases)
        for (int kind = 0; kind < 6; kind++)
            EXPECT_EQ(aclCheckJobEvent(&job, c.user, kind, c.consider), c.want[kind])
                << c.user << " " << kind;
    // Kind 6 is past the table and gives 0 even for the owner, who gets 2 for every valid kind. A
    // null job gives 0 too.
    EXPECT_EQ(aclCheckJobEvent(&job, "bob", 6, all), 0);
    EXPECT_EQ(aclCheckJobEvent(nullptr, "bob", 0, all), 0);
    aclJobInfo open = {"bob", "", "open"};
    // Everyone administers queue open, so dave rises to 2. The loop starts at 1 because a stranger
    // already has 2 for kind 0, which would prove nothing.
    for (int kind = 1; kind < 6; kind++)
        EXPECT_EQ(aclCheckJobEvent(&open, "dave", kind, all), 2);
}

// No fixture is used here, because the test needs a good load first and then a series of bad ones
// on top of it.
TEST(AclFile, DamagedFilesAreRefusedWholeAndTheOldTablesStay) {
    TempDir dir;
    ASSERT_EQ(readACLInfo(dir.write("good.json", kAcl).c_str()), 0);
    // A complete users and queues part that stops before clusterAdmins; each use appends that
    // section and the closing brace.
    std::string base = R"({"users": [{"name": "x", "userIndex": 1, "ancestors": [], "descendants": [],
        "parents": [], "admins": []}], "queues": [], )";
    struct {
        const char *name;
        std::string body;
    } cases[] = {
        {"no nAdmin", base + R"("clusterAdmins": {"tqAdmins": []}})"},
        {"bad json", "{ not json"},
        {"empty", ""},
        {"negative index", R"({"users": [{"name": "x", "userIndex": 1, "ancestors": [-1], "descendants": [],
            "parents": [], "admins": []}], "queues": [], "clusterAdmins": {"nAdmin": 0}})"},
        {"no users", R"({"queues": [], "clusterAdmins": {"nAdmin": 0}})"},
        {"text in a bit set", R"({"users": [{"name": "x", "userIndex": 1, "ancestors": [0, "1"],
            "descendants": [], "parents": [], "admins": []}], "queues": [], "clusterAdmins": {"nAdmin": 0}})"},
        {"text in the second set", R"({"users": [{"name": "x", "userIndex": 1, "ancestors": [0],
            "descendants": [2, null], "parents": [], "admins": []}], "queues": [], "clusterAdmins": {"nAdmin": 0}})"},
        {"text index", R"({"users": [{"name": "x", "userIndex": "1", "ancestors": [], "descendants": [],
            "parents": [], "admins": []}], "queues": [], "clusterAdmins": {"nAdmin": 0}})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(readACLInfo(dir.write("bad.json", c.body).c_str()), -1) << c.name;
        // The bad bodies name no user but x, so finding alice can only mean that the tables from
        // good.json are still in place.
        EXPECT_NE(getUserInfo("alice"), nullptr) << c.name;
    }
    EXPECT_EQ(readACLInfo((dir.path + "/missing.json").c_str()), -1);
    EXPECT_EQ(readACLInfo(std::string(5000, 'p').c_str()), -1);
    // A good load replaces the tables instead of adding to them: x appears and alice is gone. With
    // nAdmin 0 the tqAdmins array may be absent.
    ASSERT_EQ(readACLInfo(dir.write("other.json", base + R"("clusterAdmins": {"nAdmin": 0}})").c_str()), 0);
    EXPECT_EQ(getUserInfo("alice"), nullptr);
    EXPECT_NE(getUserInfo("x"), nullptr);
    cleanupACL();
    EXPECT_EQ(getUserInfo("x"), nullptr);
}

} // namespace
