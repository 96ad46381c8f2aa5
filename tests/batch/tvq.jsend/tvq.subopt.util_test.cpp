/* Requirement sections, times of day, notification lists and option words
 * kept in the extension list. */
/* The clock seam first: it redeclares time() before any header does. */
#include "base/lib/lib.clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/batch/tvq.jsend/fakeclock.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::local;

// Runs on a fake clock, so results that depend on now do not change with the day of the test. at()
// takes local time.
class Clock : public ::testing::Test {
  protected:
    void SetUp() override { tqtest::installFakeClock(); }
    void at(int year, int mon, int day, int hour, int min) { tqtest::fakeClockAt(year, mon, day, hour, min); }
};

TEST(Sections, SplitsInKeywordOrder) {
    char *s[RESREQ_NSECTIONS];
    int n[RESREQ_NSECTIONS] = {};
    // Text without a keyword lands in the select section.
    ASSERT_EQ(getSections("mem>10 rusage[mem=100] span[hosts=1]", s, n), 0);
    EXPECT_STREQ(s[RESREQ_SELECT], "mem>10");
    EXPECT_STREQ(s[RESREQ_RUSAGE], "mem=100");
    EXPECT_STREQ(s[RESREQ_SPAN], "hosts=1");
    for (int i : {RESREQ_ORDER, RESREQ_FILTER, RESREQ_SAME, RESREQ_CU, RESREQ_AFFINITY})
        EXPECT_STREQ(s[i], "") << i;
    // Counts go up only for sections written with their keyword: rusage and span get 1, while the
    // bare mem>10 fills select and leaves its count at 0.
    const int want[RESREQ_NSECTIONS] = {0, 0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        EXPECT_EQ(n[i], want[i]) << i;
}

// A section written empty gives one blank, which keeps it apart from a section that was not
// written and gives an empty string.
TEST(Sections, EmptySectionIsABlankAndAMissingBracketFails) {
    char *s[RESREQ_NSECTIONS];
    int n[RESREQ_NSECTIONS] = {};
    ASSERT_EQ(getSections("select[] order[r15s]", s, n), 0);
    EXPECT_STREQ(s[RESREQ_SELECT], " ");
    EXPECT_EQ(n[RESREQ_SELECT], 1);
    EXPECT_STREQ(s[RESREQ_ORDER], "r15s");
    int m[RESREQ_NSECTIONS] = {};
    EXPECT_EQ(getSections("rusage[mem=1", s, m), -1);
    EXPECT_EQ(getSections(nullptr, s, m), -1);
}

// At 10:30, the time 10:15 is past and moves to the next day, while 10:30 itself still counts as
// today.
TEST_F(Clock, HourAndMinuteRollToTomorrowOnlyWhenPast) {
    at(2026, 6, 10, 10, 30);
    time_t t = 0;
    ASSERT_EQ(gettimeforTodayNew("10:15", &t), 0);
    EXPECT_EQ(t, local(2026, 6, 11, 10, 15));
    ASSERT_EQ(gettimeforTodayNew("10:30", &t), 0);
    EXPECT_EQ(t, local(2026, 6, 10, 10, 30));
}

// Fields are read from the right: minute, hour, day, month, year. On 5 March, day 1 moves to 1
// April and month 3 day 1 to the next year, but a written year is kept even when past. Malformed
// text gives -1, a time too late to be held gives -2.
TEST_F(Clock, DayAndMonthRollForward) {
    at(2026, 3, 5, 10, 0);
    struct {
        const char *text;
        int rc;
        time_t want;
    } cases[] = {
        {"1:9:0", 0, local(2026, 4, 1, 9, 0)},
        {"3:1:9:0", 0, local(2027, 3, 1, 9, 0)},
        {"2020:3:1:9:0", 0, local(2020, 3, 1, 9, 0)},
        {"13:1:0:0", -1, 0},
        {"24:00", -1, 0},
        {"10", -1, 0},
        {"a:10", -1, 0},
        {"2040:1:1:0:0", -2, 0},
    };
    for (auto &c : cases) {
        time_t t = 0;
        EXPECT_EQ(gettimeforTodayNew(c.text, &t), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(t, c.want) << c.text;
        }
    }
}

TEST_F(Clock, TodayFormKeepsAPastTimeAndTheOtherFormMovesIt) {
    at(2026, 6, 10, 10, 30);
    time_t t = 0;
    ASSERT_EQ(gettimefortoday("10:15", &t), 0);
    EXPECT_EQ(t, local(2026, 6, 10, 10, 15));
    // This form adds a flat 86400 seconds to a past time.
    ASSERT_EQ(gettimefor("10:15", &t), 0);
    EXPECT_EQ(t, local(2026, 6, 10, 10, 15) + 86400);
    EXPECT_EQ(gettimefortoday("2026:1:1:0:0", &t), -1);
}

TEST(Requirements, DashAndEmptyText) {
    struct {
        const char *in, *out;
    } cases[] = {{"  ", "select[]"}, {" - ", "type == any"}, {" mem>1 ", "mem>1"}};
    for (auto &c : cases) {
        // The function takes a writable string, so each case gets its own copy; the result is
        // allocated and freed here.
        std::string buf = c.in;
        char *r = replaceDashwithTypeEqualAny(buf.data());
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r, c.out) << c.in;
        free(r);
    }
    EXPECT_EQ(chkCompoundResReq("2*{select[a]}"), 1);
    EXPECT_EQ(chkCompoundResReq("{select[a]"), 0);
}

// Words are put in lower case and repeats dropped, in the order of first use. An unknown word or a
// blank list gives null.
TEST(Notification, NormalisesOrRefuses) {
    char *r = checkNotificationStatus("Exit start EXIT");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "exit start");
    free(r);
    EXPECT_EQ(checkNotificationStatus("start later"), nullptr);
    EXPECT_EQ(checkNotificationStatus("   "), nullptr);
}

TEST(OptionWords, AbsentIsZeroAndBitsAccumulate) {
    submit_ext *ext = nullptr;
    EXPECT_EQ(getvalue4options5(ext), 0u);
    // The first bit creates the list, which is why the address of the pointer is passed.
    ASSERT_EQ(setbit4options5(&ext, 0x8), 0);
    ASSERT_EQ(setbit4options5(&ext, 0x80000000u), 0);
    EXPECT_EQ(getvalue4options5(ext), 0x80000008u);
    // The word is kept as decimal text: 2147483648 for the top bit plus 8.
    EXPECT_STREQ(get_pairFromSubmit_ext(ext, SUBEXT_OPTIONS5), "2147483656");
    EXPECT_EQ(getvalue4key(ext, SUBEXT_OPTIONS6), 0u);
    EXPECT_EQ(setbit4key(nullptr, 1, SUBEXT_OPTIONS6), -1);
    freeSubmitExt(&ext);
}

} // namespace
