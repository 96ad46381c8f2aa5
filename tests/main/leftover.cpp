/* A test program for the shared main: tests that pass one at a time but
 * not in one process (the first leaves a value behind that the second
 * needs unset), a death test and a test that forks, which work the same in
 * a test's own process, tests that print, and a disabled test. */
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

int leftBehind = 0;

TEST(Leftover, FirstLeavesAValue) {
    leftBehind = 1;
    EXPECT_EQ(leftBehind, 1);
}

TEST(Leftover, SecondNeedsAFreshProcess) {
    EXPECT_EQ(leftBehind, 0) << "left behind by an earlier test";
}

TEST(Leftover, DeathTest) {
    EXPECT_EXIT(_exit(3), testing::ExitedWithCode(3), "");
}

TEST(Leftover, ForkedChild) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(5);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5);
}

TEST(Leftover, PrintsALine) {
    printf("a line the test printed\n");
}

TEST(Leftover, PrintsWithoutALineEnd) {
    printf("no line end");
    fflush(stdout);
}

TEST(Leftover, DISABLED_RunsWhenAsked) {
    printf("the disabled test ran\n");
}

} // namespace
