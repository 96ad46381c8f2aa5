/* Repeats and the cache of password look-ups, counted through a getpwnam of
 * this program that stands in front of the C library's. */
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
