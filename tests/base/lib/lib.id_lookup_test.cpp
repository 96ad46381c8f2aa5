/* Repeats and the caches of password look-ups, counted through a getpwnam
 * and a getpwuid of this program that stand in front of the C library's
 * (and answer for one account of their own). */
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
/* An account only this program knows, which a test may change. */
const uid_t kShiftyUid = 3999999998u;
std::string shiftyName = "shifty", shiftyDir = "/home/shifty";
struct passwd shiftyPw;

struct passwd *shifty() {
    shiftyPw = {};
    shiftyPw.pw_name = const_cast<char *>(shiftyName.c_str());
    shiftyPw.pw_dir = const_cast<char *>(shiftyDir.c_str());
    shiftyPw.pw_uid = kShiftyUid;
    shiftyPw.pw_gid = kShiftyUid;
    return &shiftyPw;
}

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
    if (name == shiftyName) return shifty();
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
    if (uid == kShiftyUid) return shifty();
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

std::string nameOfUid(uid_t uid) {
    char buf[64] = "";
    return getTAVUserByUid_(uid, buf, sizeof buf) == 0 ? buf : "(failed)";
}

std::string rootByUid() {
    return nameOfUid(0);
}

std::string homeOf(const char *name) {
    struct passwd *pw = getpwdirtavuser_(name);
    return pw == nullptr ? "(none)" : pw->pw_dir ? pw->pw_dir : "(null)";
}
} // namespace

TEST(LiveLookUps, EveryLookUpAsksTheDatabaseOnce) {
    EXPECT_EQ(rootByUid(), "root");
    EXPECT_EQ(rootByUid(), "root");
    EXPECT_EQ(uidZeroCalls, 2);

    struct passwd *first = getpwdirtavuser_("root");
    ASSERT_NE(first, nullptr);
    std::string live = entryText(first);
    EXPECT_EQ(rootCalls, 1);
    ASSERT_NE(getpwdirtavuser_("root"), nullptr);
    EXPECT_EQ(rootCalls, 2);
    /* Every field is the C library's. */
    using fn_t = struct passwd *(*)(const char *);
    static fn_t real = (fn_t)dlsym(RTLD_NEXT, "getpwnam");
    EXPECT_EQ(entryText(real("root")), live);
}

TEST(LiveLookUps, AChangedAccountIsSeenAtOnce) {
    /* The stand-in account is renamed or moves its home between two
     * look-ups of one process, with no time passing between them. */
    struct {
        const char *name;
        const char *dir;
    } steps[] = {
        {"shifty", "/home/one"},
        {"shifty", "/srv/two"},
        {"renamed", "/srv/two"},
        {"shifty", "/home/one"},
    };
    for (const auto &st : steps) {
        SCOPED_TRACE(std::string(st.name) + " " + st.dir);
        shiftyName = st.name;
        shiftyDir = st.dir;
        EXPECT_EQ(nameOfUid(kShiftyUid), st.name);
        EXPECT_EQ(homeOf(st.name), st.dir);
        EXPECT_EQ(nameOfUid(kShiftyUid), st.name) << "asked again";
        EXPECT_EQ(homeOf(st.name), st.dir) << "asked again";
    }
}

TEST(LiveLookUps, MissesAreAskedEveryTime) {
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
    ASSERT_NE(getpwdirtavuser_("root"), nullptr);
    EXPECT_EQ(getpwdirtavuser_("ghost8"), nullptr);
    ASSERT_NE(getpwdirtavuser_("root"), nullptr);
    EXPECT_EQ(rootCalls, 2);
}
