/* The per-object checks, each driven through a key table filled the way
 * the key-value reader fills it. */
#include "batch/tvq.liveconf/tvq.lcobj.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.liveconf/tvq.lckeys.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "tests/standins/testutil.h"

namespace {

using KV = std::vector<std::pair<const char *, const char *>>;

/* Runs the object's check on a table holding the given values. */
struct Checked {
    // What a check left behind, copied out of the table so that it can be examined after the table
    // is freed.
    int rc;
    std::string msg;
    std::vector<std::string> vals; /* the table's values afterwards, "(null)" for none */
};

// Takes the key table and the check from the row of the function table indexed by the object type,
// fills the table, runs the check and records the result. An object type without a row there
// cannot be used.
Checked run(int object, int action, const char *identity, const KV &kv) {
    const struct LiC_checkParseFuncs *t = LiC_initCheckParseFuncs();
    keymap *keys = t[object].keyList();
    // A result other than 0 means that the test names a key this object's table does not have, not
    // that the check failed.
    for (auto &p : kv)
        EXPECT_EQ(putValue(keys, p.first, p.second), 0) << p.first;
    LiveConfReq r = {(livConfAction_t)action, (livConfObject_t)object, (char *)identity, nullptr, nullptr, 0};
    char msg[LIC_MSG_LEN] = "";
    Checked out;
    out.rc = t[object].check(&r, keys, msg, 1);
    out.msg = msg;
    // Values are recorded in row order without their keys, so a test addresses them by the
    // position of the row in the key list.
    for (int i = 0; keys[i].key; i++)
        out.vals.push_back(keys[i].val ? keys[i].val : "(null)");
    LiC_freeKeyList(keys);
    return out;
}

// One table-driven example: the values to put in, and the complete message expected from the
// check.
struct Case {
    int object;
    int action;
    KV kv;
    const char *msg; /* "" to pass */
};

class ObjectCheck : public ::testing::TestWithParam<Case> {};

TEST_P(ObjectCheck, PassesOrGivesTheMessage) {
    const Case &c = GetParam();
    Checked r = run(c.object, c.action, "obj1", c.kv);
    EXPECT_EQ(r.msg, c.msg);
    // The return code is derived from the expected message, so a refusal that gives no message
    // cannot be stated as a Case; RequiredKeysAndNamesRefuseWithoutOrWithAReason covers those.
    EXPECT_EQ(r.rc, *c.msg ? -1 : 0);
}

// These constants serve both as the object type of the request and as the index into the function
// table in run.
const int U = LiC_OBJECT_USER, UG = LiC_OBJECT_USERGROUP, H = LiC_OBJECT_HOST, HG = LiC_OBJECT_HOSTGROUP,
          Q = LiC_OBJECT_QUEUE, L = LiC_OBJECT_LIMIT, GP = LiC_OBJECT_GUARPOOL;
const int UPD = LiC_ACTION_UPDATE, ADD = LiC_ACTION_ADDMEMBER, RM = LiC_ACTION_RMMEMBER,
          CR = LiC_ACTION_CREATE;

// Whole-number limits end at 2147483646, one below the largest int: that value passes and
// 2147483647 is refused. JL/P also takes fractions such as 2.5. Several faults in one table are
// joined by "; " in a single message.
INSTANTIATE_TEST_SUITE_P(
    Users, ObjectCheck,
    ::testing::Values(
        Case{U, UPD, {{"JL/P", "2.5"}, {"MAX_JOBS", "2147483646"}, {"PRIORITY", "0"}}, ""},
        Case{U,
             UPD,
             {{"MAX_JOBS", "2147483647"}},
             "<2147483647> for keyword <MAX_JOBS> must be a valid value between 0 and 2147483646"},
        Case{U,
             UPD,
             {{"MAX_PEND_SLOTS", "-1"}},
             "<-1> for keyword <MAX_PEND_SLOTS> must be a valid value between 0 and 2147483646"},
        Case{U, UPD, {{"JL/P", "-1"}}, "<-1> is not a valid value for keyword <JL/P>"},
        Case{U,
             UPD,
             {{"PRIORITY", "x"}},
             "<x> for keyword <PRIORITY> must be an greater between 0 and 2147483646"},
        /* every problem is reported, in one text */
        Case{U,
             UPD,
             {{"MAX_JOBS", "a"}, {"JL/P", "b"}},
             "<a> for keyword <MAX_JOBS> must be a valid value between 0 and 2147483646; <b> is not a valid "
             "value for keyword <JL/P>"},
        /* the user group's priority sits in another row */
        Case{UG,
             UPD,
             {{"PRIORITY", "-5"}},
             "<-5> for keyword <PRIORITY> must be an greater between 0 and 2147483646"},
        Case{UG, UPD, {{"USER_SHARES", "[u1, 10] [u2, 20]"}}, ""},
        Case{UG,
             CR,
             {{"USER_SHARES", "[u1@, 10]"}},
             "Cannot specify user shares for a user or usergroup with the suffix \"@\""},
        Case{UG,
             UPD,
             {{"USER_SHARES", "[u1@, 10]"}},
             "Cannot change user shares for a user or usergroup with the suffix \"@\""}));

// A load threshold is "loadSched" or "loadSched/loadStop" without blanks around the slash, and
// each half is judged by itself: "0.5/2" complains of the 2 only, "x/y" of both. For ut the upper
// bound is excluded, so 0.8 passes and 1.0 does not. "!" is accepted for MXJ but refused for JL/U,
// and EXIT_RATE has to be above 0.
INSTANTIATE_TEST_SUITE_P(
    Hosts, ObjectCheck,
    ::testing::Values(
        Case{H, UPD, {{"r1m", "3.5/4.0"}, {"ut", "0.8"}, {"MXJ", "!"}, {"mem", "100000000000"}}, ""},
        Case{H, UPD, {{"r1m", "3.5 / 4.0"}}, "You must specify \"loadSched[/loadStop]\" for load threshold"},
        Case{H,
             UPD,
             {{"ut", "1.0"}},
             "Value <1.0> of loadSched <ut> is not a float number between 0.0 and 1.0"},
        Case{H,
             UPD,
             {{"ut", "0.5/2"}},
             "Value <2> of loadStop <ut> is not a float number between 0.0 and 1.0"},
        Case{H,
             UPD,
             {{"r15s", "x/y"}},
             "Value <x> of loadSched <r15s> is not a float number between 0.0 and 2147483648.0; "
             "Value <y> of loadStop <r15s> is not a float number between 0.0 and 2147483648.0"},
        Case{H, UPD, {{"JL/U", "!"}}, "<!> is not a valid value for the key <JL/U>"},
        Case{H, UPD, {{"MXJ", "2147483647"}}, "<2147483647> is not a valid value for the key <MXJ>"},
        Case{H, UPD, {{"EXIT_RATE", "0"}}, "<0> is not a valid value for the key <EXIT_RATE>"},
        Case{H,
             CR,
             {{"type", "tttttttttttttttttttttttttttttttttttttttt"}},
             "Host type longer than the maximum allowed length 39"}));

// MEM and FWD_TASKS accept a percentage, and none may exceed 100. SWP has a 64-bit range that
// stops one below the maximum, JOBS the int range, also one below. "!" is accepted for
// SLOTS_PER_PROCESSOR but not for SLOTS. Two keys that are each valid can still be refused
// together, as ELIGIBLE_PEND_JOBS with JOBS_PER_SCHED_CYCLE.
INSTANTIATE_TEST_SUITE_P(
    Limits, ObjectCheck,
    ::testing::Values(
        Case{
            L, UPD, {{"MEM", "20%"}, {"SLOTS", "10"}, {"SLOTS_PER_PROCESSOR", "!"}, {"FWD_TASKS", "5%"}}, ""},
        Case{L, UPD, {{"MEM", "120%"}}, "MEM value <120%> exceeds 100%"},
        Case{L,
             UPD,
             {{"SWP", "9223372036854775807"}},
             "SWP value <9223372036854775807> is not an integer between 0 and 9223372036854775806"},
        Case{L, UPD, {{"MEM_PERCENTAGE", "101"}}, "<MEM_PERCENTAGE> value exceeds 100%"},
        Case{L, UPD, {{"FWD_SLOTS", "200"}}, "<FWD_SLOTS> value exceeds 100%"},
        Case{L,
             UPD,
             {{"SLOTS", "!"}},
             "<!> is not a valid value for the keyword <SLOTS> in limit Live Reconfig"},
        Case{L, UPD, {{"JOBS", "1.5"}}, "JOBS value <1.5> is not an integer between 0 and 2147483646"},
        Case{L,
             UPD,
             {{"SLOTS_PER_PROCESSOR", "-2"}},
             "SLOTS_PER_PROCESSOR value <-2> is not a float between 0.00 and 2147483647.00"},
        Case{L,
             UPD,
             {{"ELIGIBLE_PEND_JOBS", "1"}, {"JOBS_PER_SCHED_CYCLE", "2"}},
             "ELIGIBLE_PEND_JOBS cannot be defined at the same time as JOBS_PER_SCHED_CYCLE: ignored"},
        /* outside an update an empty limit is no limit, not a bad number */
        Case{L, CR, {{"SLOTS", "-"}}, ""}, Case{L, UPD, {{"SLOTS", "-"}}, ""}));

// A host that is listed three times is reported once. Removing members takes no patterns, so
// "h[1-4]" is refused there, while an update accepts "h*" and objects only to the '@'. FAIRSHARE
// must start with the word USER_SHARES and each share must be at least 1. A pool's distribution
// needs a comma in every entry, and only values with '%' are held to 100.
INSTANTIATE_TEST_SUITE_P(
    GroupsQueuesPools, ObjectCheck,
    ::testing::Values(
        Case{HG, ADD, {{"GROUP_MEMBER", "h1 h2"}}, ""},
        Case{HG, ADD, {{"GROUP_MEMBER", "h1 h2 h1 h3 h1"}}, "<obj1> contains duplicate items <h1>"},
        Case{HG,
             RM,
             {{"GROUP_MEMBER", "h[1-4] h5@"}},
             "Cannot specify a group member with special character \"[\", \"]\", \"*\" or \"@\"; "
             "Cannot specify a group member with special character \"@\""},
        Case{HG,
             UPD,
             {{"GROUP_MEMBER", "h* h5@"}},
             "Cannot specify a group member with special character \"@\""},
        Case{Q,
             UPD,
             {{"UJOB_LIMIT", "5"}, {"PJOB_LIMIT", "2.5"}, {"FAIRSHARE", "USER_SHARES[[u1, 10] [u2, 20]]"}},
             ""},
        Case{Q,
             UPD,
             {{"HJOB_LIMIT", "-3"}},
             "HJOB_LIMIT value <-3> is not a non-negative integer between 0 and 2147483646"},
        Case{Q,
             UPD,
             {{"PJOB_LIMIT", "x"}},
             "PJOB_LIMIT value <x> is not a non-negative float number between 0.00 and 2147483648.00"},
        Case{Q, UPD, {{"FAIRSHARE", "[[u1, 10]]"}}, "FAIRSHARE key-value <[[u1, 10]]> not valid"},
        Case{Q,
             UPD,
             {{"FAIRSHARE", "USER_SHARES[[u1, 0]]"}},
             "Share value <0> is not a positive integer between 1 and 2147483646; ignored"},
        Case{GP, UPD, {{"DISTRIBUTION", "[c1, 60%] [c2, 10]"}}, ""},
        Case{GP, UPD, {{"DISTRIBUTION", "[c1, 150%]"}}, "<[c1, 150%]> in <DISTRIBUTION> cannot exceed 100%"},
        Case{GP, UPD, {{"DISTRIBUTION", "[c1 60]"}}, "<[c1 60]> in <DISTRIBUTION> is missing a comma"},
        Case{GP, UPD, {{"DISTRIBUTION", "-"}}, "Key-value string <DISTRIBUTION> cannot be empty"},
        Case{GP, UPD, {{"DISTRIBUTION", "[c1, x]"}}, "<[c1, x]> is not a valid value for <DISTRIBUTION>"}));

TEST(ObjectChecks, RequiredKeysAndNamesRefuseWithoutOrWithAReason) {
    /* A host group needs its members; nothing else to say about it. */
    Checked r = run(HG, UPD, "hg", {});
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.msg, "");
    /* A pool needs its distribution. */
    r = run(GP, UPD, "gp", {});
    EXPECT_EQ(r.rc, -1);
    // The members are fine here; the empty identity is what fails, and the message shows it as
    // <NULL>.
    r = run(GP, UPD, "", {{"DISTRIBUTION", "[c1, 10]"}});
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.msg, "<NULL> is not a valid guaranteed resource pool name");
    // The temporary string lives until the end of the full statement, so the pointer stays valid
    // throughout run.
    r = run(H, CR, std::string(64, 'h').c_str(), {});
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.msg, "Host name longer than the maximum allowed length 63");
    /* The other checks pass an empty table. */
    for (int o : {U, UG, H, Q, L, (int)LiC_OBJECT_SERVICECLASS}) {
        // Host groups and pools are left out of the list because they have keys that must be
        // given.
        r = run(o, UPD, "x", {});
        EXPECT_EQ(r.rc, 0) << o;
        EXPECT_EQ(r.msg, "") << o;
    }
}

TEST(ObjectChecks, HostWithoutTableChecksTheNameOnly) {
    // The table is null rather than empty, so the check has to test the pointer before it walks
    // any rows.
    LiveConfReq r = {LiC_ACTION_CREATE, LiC_OBJECT_HOST, (char *)"h1", nullptr, nullptr, 0};
    char msg[LIC_MSG_LEN] = "";
    EXPECT_EQ(LiC_parseCheckKeyValues4Host(&r, nullptr, msg, 1), 0);
    EXPECT_STREQ(msg, "");
}

TEST(ObjectChecks, LimitTakesItsNameFromTheRequestAndKeepsOnlyGoodPercentages) {
    // NAME is not among the given values: the check fills that row from the request's identity.
    Checked r = run(L, UPD, "lim1", {{"MEM", "20%"}, {"TMP", "120%"}, {"QUEUES", "q1"}});
    EXPECT_EQ(r.rc, -1);
    // The numbers 0, 1, 17 and 19 are row positions in the limit key list, so they have to follow
    // if rows are added or moved there.
    EXPECT_EQ(r.vals[0], "lim1"); /* NAME */
    EXPECT_EQ(r.vals[17], "20%"); /* MEM */
    EXPECT_EQ(r.vals[19], "120"); /* TMP: refused, its '%' dropped */
    // Both keys are given as "-". On a create MEM loses its value altogether, while QUEUES keeps
    // the empty string.
    r = run(L, CR, "lim2", {{"MEM", "-"}, {"QUEUES", "-"}});
    EXPECT_EQ(r.vals[17], "(null)"); /* an empty limit is dropped ... */
    EXPECT_EQ(r.vals[1], "");        /* ... other empty values stay */
}

TEST(ObjectChecks, DistributionEntries) {
    keymap *keys = LiC_init_guarpool_keylist();
    // The second entry has blanks inside its brackets, which must not end up in the name "c2".
    ASSERT_EQ(putValue(keys, "DISTRIBUTION", "[c1, 60%] [ c2 , 10 ]"), 0);
    char msg[LIC_MSG_LEN] = "";
    int n = -1;
    // Returns a heap array and stores its length through the last argument. The caller frees each
    // name first and then the array.
    struct LiC_guarPoolDistribution *d = LiC_checkGuarPoolDistribution(keys, msg, &n);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(d[0].name, "c1");
    // The '%' is not part of the number; it is recorded in kind, so 60 has a meaning only together
    // with that field.
    EXPECT_EQ(d[0].value, 60);
    EXPECT_EQ(d[0].kind, LIC_GPOOL_PERCENT);
    EXPECT_STREQ(d[1].name, "c2");
    EXPECT_EQ(d[1].value, 10);
    EXPECT_EQ(d[1].kind, LIC_GPOOL_ABSOLUTE);
    for (int i = 0; i < n; i++)
        free(d[i].name);
    free(d);
    // The same valid table gives null when there is nowhere to store the length, as an array
    // without it would be unusable.
    EXPECT_EQ(LiC_checkGuarPoolDistribution(keys, msg, nullptr), nullptr);
    LiC_freeKeyList(keys);
}

TEST(FairShareValues, BracketCodesWithoutAMessageText) {
    // Code 1 means well formed. -1 is given when USER_SHARES is missing or no bracket follows it,
    // -4 when brackets are not closed, -2 for text after the last bracket, and -3 for text outside
    // the inner brackets, such as the x between two entries. Blanks before the first and after the
    // last bracket do no harm.
    struct {
        const char *value;
        int ok, code;
    } cases[] = {
        {"USER_SHARES[[u1, 10] [default, 1]]", 1, 1},
        {"USER_SHARES [[u1, 10]]  ", 1, 1},
        {"USER_SHARES u1, 10", 0, -1},
        {"USER", 0, -1},
        {"USER_SHARES[[u1, 10]", 0, -4},
        {"USER_SHARES[", 0, -4},
        {"USER_SHARES[[u1, 10]] extra", 0, -2},
        {"USER_SHARES[[u1, 10] x [u2, 5]]", 0, -3},
        {"USER_SHARES[u1 [u2, 5]]", 0, -3},
    };
    for (auto &c : cases) {
        // 99 is none of the codes, so a call that leaves the variable alone is noticed.
        int code = 99;
        // The cast passes string literals as writable pointers, so the check must not modify the
        // value it is given.
        EXPECT_EQ(LiC_checkQueueFairShare((char *)c.value, nullptr, &code), c.ok) << c.value;
        EXPECT_EQ(code, c.code) << c.value;
    }
    char msg[LIC_MSG_LEN] = "";
    // The message buffer and the code pointer are each optional; here the text is wanted and the
    // code is not.
    EXPECT_EQ(LiC_checkQueueFairShare((char *)"USER_SHARES[[u1, 10]", msg, nullptr), 0);
    EXPECT_STREQ(msg, " <USER_SHARES[[u1, 10]> in FAIRSHARE has missing or mismatched square brackets");
    int code = 99;
    // A null value counts as nothing to object to: the result is 1 and the code is not set.
    EXPECT_EQ(LiC_checkQueueFairShare(nullptr, nullptr, &code), 1);
    EXPECT_EQ(code, 99);
}

TEST(FairShareValues, Trimming) {
    // The value must come from the heap, because the call takes the address of the pointer and may
    // replace the string behind it.
    char *v = strdup("USER_SHARES[[u1, 10] [u2, 20]]");
    EXPECT_EQ(LiC_trimQueueFairShare(&v), 1);
    // The word and the outer pair of brackets are gone, while the inner pair of each entry stays.
    EXPECT_STREQ(v, "[u1, 10] [u2, 20]");
    free(v);
    v = strdup("USER_SHARES u1");
    EXPECT_EQ(LiC_trimQueueFairShare(&v), 0);
    // After a failure the caller's pointer is null, so there is nothing left for the caller to
    // free.
    EXPECT_EQ(v, nullptr);
    // Calling again with the null pointer is accepted and reports success.
    EXPECT_EQ(LiC_trimQueueFairShare(&v), 1);
}

TEST(UserGroupNames, ReservedWordsPatternsAndLoginNames) {
    // The test needs a passwd entry for the user it runs as, since that user's name is the one
    // sure to be a login name.
    struct passwd *me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    // Copied at once, because getpwuid returns static storage that later passwd lookups may
    // overwrite.
    std::string login = me->pw_name;
    struct {
        std::string name;
        int ok;
        std::string msg;
    } cases[] = {
        {"others", 0, "Group name <others> conflicts with reserved word"},
        {"grp@", 0, "User group name <grp@> is not valid"},
        {"g*", 0, "User group name <g*> is not valid"},
        {login, 0, "Group name <" + login + "> conflicts with user login name"},
        {"no_such_user_group_x1", 1, ""},
    };
    for (auto &c : cases) {
        char msg[LIC_MSG_LEN] = "";
        // The result is 1 for a usable name and 0 for a refused one, unlike the object checks,
        // which return 0 and -1.
        EXPECT_EQ(LiC_checkUGnameValid((char *)c.name.c_str(), msg), c.ok) << c.name;
        EXPECT_EQ(std::string(msg), c.msg) << c.name;
    }
}

TEST(UserGroupNames, UnixGroupLookups) {
    EXPECT_EQ(LiC_isANewUnixusergroup(nullptr), nullptr);
    // The group of the running process is used because it is expected to exist on whatever machine
    // runs the test.
    struct group *g = getgrgid(getgid());
    ASSERT_NE(g, nullptr);
    std::string name = g->gr_name;
    // With the trailing slash the name is to be taken as a group; the group that comes back has
    // the name without it.
    std::string slashed = name + "/";
    struct group *found = LiC_isANewUnixusergroup((char *)slashed.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->gr_name), name);
    // "others" is reserved and is refused as a group here too.
    EXPECT_EQ(LiC_isANewUnixusergroup((char *)"others"), nullptr);
    /* The login name of the user is a user, not a new group, even when a
     * group of that name exists. */
    struct passwd *me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(LiC_isANewUnixusergroup(me->pw_name), nullptr);
}

TEST(UserGroupNames, LookupsAreTimedAboveTimingLevelTwo) {
    struct group *g = getgrgid(getgid());
    ASSERT_NE(g, nullptr);
    // The slash form is used again so that the name leads to a group even where a user has the
    // same name.
    std::string slashed = std::string(g->gr_name) + "/";
    struct {
        int level;
        bool timed;
    } cases[] = {{2, false}, {3, true}};
    for (const auto &c : cases) {
        // A new capture for each level, so that lines logged in one round are not found in the
        // next.
        tqtest::LogCapture log;
        // Lets messages down to the debug levels through; without it a missing line could be due
        // to the mask and not to the timing level.
        tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
        timinglevel = c.level;
        // One existing group and one unknown name: between them the two calls must go through all
        // three lookups whose timing lines are checked below.
        LiC_isANewUnixusergroup((char *)slashed.c_str());
        LiC_isANewUnixusergroup((char *)"no_such_group_here");
        // The level is a global, so it is put back to 0 before any other test runs.
        timinglevel = 0;
        for (const char *name : {"L2 parseShares_getprnam rtime ", "L2 parseShares_getpwnam rtime ",
                                 "L2 parseShares_getgrnam rtime "}) {
            // At level 2 none of the three lines may appear and at level 3 all of them must, which
            // fixes the threshold as above two.
            EXPECT_EQ(log.has(name), c.timed) << c.level << " " << name << "\n" << log.text();
            if (c.timed) {
                EXPECT_EQ(log.level(name), LOG_INFO) << name;
            }
        }
    }
}

} // namespace
