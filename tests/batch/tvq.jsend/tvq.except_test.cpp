/*
 * Checks the table that ties a name to a handler: a throw looks the name up and passes its
 * argument to the handler registered last. The first expectation needs a process in which no table
 * has been created yet.
 */
#include "batch/tvq.h"

#include <gtest/gtest.h>

namespace {
// countA adds 1 and countB adds 100, so the sum tells who ran: 1, then 101. Had both run on the
// second throw, it would be 102.
int calls = 0;
void *lastArg = nullptr;
void countA(void *arg) {
    calls += 1;
    lastArg = arg;
}
void countB(void *arg) {
    calls += 100;
    lastArg = arg;
}
} // namespace

TEST(TvqExcept, CatchNeedsATableAndAName) {
    EXPECT_EQ(tvq_catch("X", countA), -1);
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    ASSERT_EQ(bExceptionTabInit(), 0);
    ASSERT_EQ(bExceptionTabInit(), 0); /* a second creation keeps the table */
    // Cleared so that the next check sees a code set by the call under test.
    tvqerrno = 0;
    EXPECT_EQ(tvq_catch("", countA), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    tvqerrno = 0;
    EXPECT_EQ(tvq_catch(nullptr, countA), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

TEST(TvqExcept, ThrowCallsTheLatestHandlerOfTheName) {
    tvq_throw("X", nullptr); /* no table yet: nothing happens */
    ASSERT_EQ(bExceptionTabInit(), 0);
    ASSERT_EQ(tvq_catch("X", countA), 0);
    int word = 7;
    tvq_throw("X", &word);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastArg, &word);
    ASSERT_EQ(tvq_catch("X", countB), 0);
    tvq_throw("X", nullptr);
    EXPECT_EQ(calls, 101);
    tvq_throw("Y", nullptr);
    tvq_throw("", nullptr);
    tvq_throw(nullptr, nullptr);
    EXPECT_EQ(calls, 101);
}
