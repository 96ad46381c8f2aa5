/* A test program for the shared main: a test that fails, one that
 * crashes, one that skips itself and one, disabled, that never ends. */
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(Mixed, Passes) {}

TEST(Mixed, Fails) {
    EXPECT_EQ(1 + 1, 3) << "the failure's own text";
}

TEST(Mixed, Crashes) {
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    abort();
}

TEST(Mixed, IsSkipped) {
    GTEST_SKIP() << "skipped on purpose";
}

TEST(Mixed, DISABLED_Hangs) {
    for (;;)
        pause();
}

TEST(Mixed, PassesAfterTheCrash) {}

} // namespace
