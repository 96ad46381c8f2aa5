/* Repeats and the caches of password look-ups, counted through a getpwnam
 * and a getpwuid of this program that stand in front of the C library's. */
#include "base/lib/keplib.h"

#include <dlfcn.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

namespace {
int missCalls = 0; /* look-ups of names that begin with "ghost" */
int rootCalls = 0;
int uidZeroCalls = 0;
int ghostUidCalls = 0;
const uid_t kGhostUid = 3999999999u; /* no account has it */

void setKey(int row, const char *value) {
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = value ? strdup(value) : nullptr;
}
} // namespace

extern "C" struct passwd *getpwnam(const char *name) {
    using fn_t = struct passwd *(*)(const char *);
    static fn_t real = (fn_t)dlsym(RTLD_NEXT, "getpwnam");
    if (strncmp(name, "ghost", 5) == 0) {
        missCalls++;
        return nullptr;
    }
    if (strcmp(name, "root") == 0) rootCalls++;
    return real(name);
}

extern "C" struct passwd *getpwuid(uid_t uid) {
    using fn_t = struct passwd *(*)(uid_t);
    static fn_t real = (fn_t)dlsym(RTLD_NEXT, "getpwuid");
    if (uid == kGhostUid) {
        ghostUidCalls++;
        return nullptr;
    }
    if (uid == 0) uidZeroCalls++;
    return real(uid);
}

TEST(LookupRepeats, ZeroMeansOneTry) {
    setKey(TAV_GETPWNAM_RETRY, "0");
    EXPECT_EQ(my_getpwnamRetry("ghost1", "test"), nullptr);
    EXPECT_EQ(missCalls, 2); /* one try, and each try asks twice */
}

TEST(LookupRepeats, NegativeCountMeansThreeRepeats) {
    setKey(TAV_GETPWNAM_RETRY, "-5");
    EXPECT_EQ(my_getpwnamRetry("ghost2", "test"), nullptr);
    EXPECT_EQ(missCalls, 8);
}

TEST(LookupRepeats, TextThatIsNoNumberKeepsThreeRepeats) {
    setKey(TAV_GETPWNAM_RETRY, "many");
    EXPECT_EQ(my_getpwnamRetry("ghost3", "test"), nullptr);
    EXPECT_EQ(missCalls, 8);
}

TEST(LookupRepeats, FoundAtOnceStopsAndCountIsReadOnce) {
    setKey(TAV_GETPWNAM_RETRY, "0");
    ASSERT_NE(my_getpwnamRetry("root", "test"), nullptr);
    EXPECT_EQ(rootCalls, 1);
    setKey(TAV_GETPWNAM_RETRY, "2");
    EXPECT_EQ(my_getpwnamRetry("ghost4", "test"), nullptr);
    EXPECT_EQ(missCalls, 2);
}

TEST(UserCache, MissingAccountIsAnsweredFromTheCache) {
    EXPECT_EQ(getpwtavuserEnh("ghost5"), nullptr);
    EXPECT_EQ(tqerrno, TQE_BADUSER);
    int asked = missCalls;
    EXPECT_GT(asked, 0);
    tqerrno = 0;
    EXPECT_EQ(getpwtavuserEnh("ghost5"), nullptr);
    EXPECT_EQ(missCalls, asked);
    EXPECT_EQ(tqerrno, 0); /* a cached miss sets no error */
}

TEST(UserCache, FoundAccountIsServedFromTheCache) {
    struct passwd *live = getpwtavuserEnh("root");
    ASSERT_NE(live, nullptr);
    int asked = rootCalls;
    struct passwd *cached = getpwtavuserEnh("root");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(rootCalls, asked);
    EXPECT_STREQ(cached->pw_name, "root");
    EXPECT_EQ(cached->pw_uid, 0u);
    EXPECT_NE(cached, live); /* the cache's own copy */
}

namespace {
time_t fakeNow = 5000000;
time_t fakeClock() {
    return fakeNow;
}
} // namespace

TEST(UserCache, EntriesExpireAfterTheirTimeToLive) {
    setBatchEstimatorMode(1);
    setBatchNow(fakeClock);
    EXPECT_EQ(getpwtavuserEnh("ghost6"), nullptr);
    ASSERT_NE(getpwtavuserEnh("root"), nullptr);
    int misses = missCalls, roots = rootCalls;

    fakeNow += 59; /* a miss is kept a minute */
    EXPECT_EQ(getpwtavuserEnh("ghost6"), nullptr);
    EXPECT_EQ(missCalls, misses);
    fakeNow += 1;
    EXPECT_EQ(getpwtavuserEnh("ghost6"), nullptr);
    EXPECT_GT(missCalls, misses);

    fakeNow += 86400 - 61; /* an account a day */
    ASSERT_NE(getpwtavuserEnh("root"), nullptr);
    EXPECT_EQ(rootCalls, roots);
    fakeNow += 1;
    ASSERT_NE(getpwtavuserEnh("root"), nullptr);
    EXPECT_EQ(rootCalls, roots + 1);
}

namespace {
/* The C library's own entry, as plain text fields. */
std::string entryText(const struct passwd *pw) {
    if (pw == nullptr) return "(none)";
    auto f = [](const char *s) { return std::string(s ? s : "(null)"); };
    return f(pw->pw_name) + ":" + f(pw->pw_passwd) + ":" + std::to_string(pw->pw_uid) + ":" +
           std::to_string(pw->pw_gid) + ":" + f(pw->pw_gecos) + ":" + f(pw->pw_dir) + ":" + f(pw->pw_shell);
}

std::string rootByUid() {
    char buf[64] = "";
    return getTAVUserByUid_(0, buf, sizeof buf) == 0 ? buf : "(failed)";
}
} // namespace

TEST(LearntEntries, RepeatsOfOneUserReadTheDatabaseOnce) {
    EXPECT_EQ(rootByUid(), "root");
    EXPECT_EQ(rootByUid(), "root");
    char buf[64];
    ASSERT_EQ(getTAVUser_(buf, sizeof buf), 0); /* the real user's ID */
    EXPECT_EQ(uidZeroCalls, 1);

    struct passwd *first = getpwdirtavuser_("root");
    ASSERT_NE(first, nullptr);
    std::string live = entryText(first);
    struct passwd *again = getpwdirtavuser_("root");
    EXPECT_EQ(rootCalls, 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(entryText(again), live);
    /* Every field is the C library's. */
    using fn_t = struct passwd *(*)(const char *);
    static fn_t real = (fn_t)dlsym(RTLD_NEXT, "getpwnam");
    EXPECT_EQ(entryText(real("root")), live);
}

TEST(LearntEntries, AnotherKeyIsLookedUpAndTheKindsStayApart) {
    struct passwd *root = getpwdirtavuser_("root");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(getpwdirtavuser_("daemon"), nullptr);
    EXPECT_STREQ(getpwdirtavuser_("daemon")->pw_name, "daemon");
    root = getpwdirtavuser_("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(rootCalls, 2); /* asked again after another name */

    /* A look-up by user ID keeps its own entry: the one by name a caller
     * holds is left alone, and the name never answers for the ID. */
    struct passwd *daemonPw = getpwnam("daemon");
    ASSERT_NE(daemonPw, nullptr);
    char buf[64];
    ASSERT_EQ(getTAVUserByUid_(daemonPw->pw_uid, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "daemon");
    EXPECT_STREQ(root->pw_name, "root");
    EXPECT_EQ(rootByUid(), "root");
    EXPECT_EQ(uidZeroCalls, 1);
}

TEST(LearntEntries, MissesAreAskedEveryTime) {
    char buf[64];
    for (int i = 0; i < 2; i++) {
        tqerrno = 0;
        EXPECT_EQ(getTAVUserByUid_(kGhostUid, buf, sizeof buf), -1);
        EXPECT_EQ(tqerrno, TQE_BADUSER);
        tqerrno = 0;
        EXPECT_EQ(getpwdirtavuser_("ghost7"), nullptr);
        EXPECT_EQ(tqerrno, TQE_BADUSER);
    }
    EXPECT_EQ(ghostUidCalls, 2);
    EXPECT_EQ(missCalls, 2);
    /* A miss does not drop a kept entry of another key either. */
    ASSERT_NE(getpwdirtavuser_("root"), nullptr);
    EXPECT_EQ(getpwdirtavuser_("ghost8"), nullptr);
    ASSERT_NE(getpwdirtavuser_("root"), nullptr);
    EXPECT_EQ(rootCalls, 2);
}

TEST(LearntEntries, KeptAMinuteOnTheProgramClock) {
    setBatchEstimatorMode(1);
    setBatchNow(fakeClock);
    ASSERT_EQ(rootByUid(), "root");
    ASSERT_NE(getpwdirtavuser_("root"), nullptr);
    fakeNow += 59;
    rootByUid();
    getpwdirtavuser_("root");
    EXPECT_EQ(uidZeroCalls, 1);
    EXPECT_EQ(rootCalls, 1);
    fakeNow += 1;
    rootByUid();
    getpwdirtavuser_("root");
    EXPECT_EQ(uidZeroCalls, 2);
    EXPECT_EQ(rootCalls, 2);
    fakeNow -= 3600; /* a clock set back does not stretch the minute */
    rootByUid();
    getpwdirtavuser_("root");
    EXPECT_EQ(uidZeroCalls, 3);
    EXPECT_EQ(rootCalls, 3);
}
