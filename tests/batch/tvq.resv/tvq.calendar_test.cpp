/* Calendar evaluation and date arithmetic, against an independent oracle:
 * the C++ calendar library for weekdays and day steps from 1753 on, and a
 * day-by-day walk with the Julian rule before.  The time zone is pinned
 * and the program clock is a fake one. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.resv/calendar.h"
#include "tests/batch/tvq.jsend/fakeclock.h"

namespace {

int D(int y, int m, int d) { /* month from 1, as people write it */
    // dateToInt counts months from 0 and packs year * 10000 + month * 100 + day, so D(2024, 3, 13)
    // is 20240213. Packed values sort in date order but have gaps between months, so plain
    // subtraction does not give a number of days.
    return dateToInt(y, m - 1, d);
}

// Parses text for user "u", evaluates it over the window from first to last, both included, and
// copies the days out before the list and the tree are freed. The result keeps the order of the
// list, so comparisons with it also check sorting.
std::vector<int> daysOf(const char *text, int first, int last) {
    calendarE *t = calCreate(text, "u");
    // A fatal ASSERT cannot be used in a function that returns a value, so a refused text is
    // reported here with the parser's message.
    EXPECT_NE(t, nullptr) << text << ": " << yyerr;
    std::vector<int> out;
    listSet *s = getCalDays(first, last, t);
    for (listSet *n = s; n; n = n->next)
        out.push_back((int)n->elem);
    listSetFree(s);
    freeCalExpr(t);
    return out;
}

std::vector<int> range(int from, int to) {
    std::vector<int> out;
    // Steps with nextDays because packed dates are not consecutive: 20240031 (January 31) is
    // followed by 20240101 (February 1). The expected lists built here therefore rest on nextDays,
    // which the test from 1753 on checks against std::chrono.
    for (int d = from; d <= to; d = nextDays(d, 1))
        out.push_back(d);
    return out;
}

class Dates : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ. One test below switches the zone, and this call
        // brings the next one back to UTC.
        tzset();
        tqtest::installFakeClock();
        // The year of this clock shows in getAllCalDays, whose window is laid around the current
        // year.
        tqtest::fakeClockAt(2024, 3, 10, 12, 0);
    }
};

namespace chr = std::chrono;

TEST_F(Dates, DayStepsAndWeekdaysMatchTheGregorianCalendarFrom1753) {
    chr::sys_days day = chr::year{1753} / 1 / 1;
    chr::sys_days end = chr::year{2101} / 1 / 1;
    // Walked along with day by nextDays alone, never recomputed from the oracle, so one wrong step
    // would shift all later days.
    int packed = D(1753, 1, 1);
    for (; day < end; day += chr::days{1}) {
        chr::year_month_day ymd{day};
        // std::chrono counts months from 1, dateToInt and dayInWeek from 0.
        int y = (int)ymd.year(), m = (int)(unsigned)ymd.month() - 1, d = (int)(unsigned)ymd.day();
        // Fatal, since after one mismatch the rest of the walk would fail too. The walk passes
        // 1800, 1900 and 2100, which have no February 29, and 2000, which has one.
        ASSERT_EQ(packed, dateToInt(y, m, d));
        // dayInWeek takes day, month, year in that order and gives 0 for Sunday, as c_encoding
        // does.
        ASSERT_EQ(dayInWeek(d, m, y), (int)chr::weekday{day}.c_encoding()) << packed;
        packed = nextDays(packed, 1);
    }
    /* long steps land where the oracle does, both ways */
    for (int n : {1, 31, 365, 366, 1461, 36524, 146097, 100000}) {
        // Starting on the last day of February 1900 puts the missing leap day right behind the
        // start. The step 146097 = 400 * 365 + 97 is a full Gregorian cycle and must land on
        // 2300-02-28.
        chr::sys_days from = chr::year{1900} / 2 / 28;
        chr::year_month_day to{from + chr::days{n}};
        EXPECT_EQ(nextDays(D(1900, 2, 28), n),
                  D((int)to.year(), (int)(unsigned)to.month(), (int)(unsigned)to.day()))
            << n;
        EXPECT_EQ(nextDays(nextDays(D(1900, 2, 28), n), -n), D(1900, 2, 28)) << n;
    }
}

TEST_F(Dates, JulianLeapYearsBefore1753AndNoDaysDroppedAtTheChange) {
    // Before 1753 a year divisible by 4 has a February 29, so 1700 and 1500 have one where 1900
    // has not. September 2, 1752 is followed by September 3. A step of 0 gives the date back.
    struct {
        int from, n, to;
    } cases[] = {
        {D(2024, 1, 31), 1, D(2024, 2, 1)},  {D(2024, 2, 28), 1, D(2024, 2, 29)},
        {D(2023, 2, 28), 1, D(2023, 3, 1)},  {D(2024, 1, 1), -1, D(2023, 12, 31)},
        {D(1900, 2, 28), 1, D(1900, 3, 1)},  {D(2000, 2, 28), 1, D(2000, 2, 29)},
        {D(1700, 2, 28), 1, D(1700, 2, 29)}, {D(1500, 2, 28), 1, D(1500, 2, 29)},
        {D(1752, 9, 2), 1, D(1752, 9, 3)},   {D(1752, 12, 31), 1, D(1753, 1, 1)},
        {D(2024, 3, 1), 0, D(2024, 3, 1)},   {D(1753, 3, 1), -1, D(1753, 2, 28)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextDays(c.from, c.n), c.to) << c.from << " " << c.n;
    /* a walk of single days through the change agrees with long steps */
    int d = D(1600, 1, 1);
    // 100000 days from 1600 reach into 1873, well past the change of rule. Each 9973rd day is
    // compared with one long step from the start, which makes ten comparisons.
    for (int i = 1; i <= 100000; i++) {
        d = nextDays(d, 1);
        if (i % 9973 == 0) {
            ASSERT_EQ(nextDays(D(1600, 1, 1), i), d) << i;
        }
    }
    /* weekdays stay in step across the change */
    EXPECT_EQ((dayInWeek(31, 11, 1752) + 1) % 7, dayInWeek(1, 0, 1753));
    // The check before this one only compares two neighbouring days; this one ties the numbering
    // to a known day, Monday as 1.
    EXPECT_EQ(dayInWeek(1, 0, 2024), 1);
}

TEST_F(Dates, StepsOutOfTheRepresentableYearsGiveNoDate) {
    // Too far ahead gives CAL_ANY, too far back gives 0, so the two directions can be told apart.
    EXPECT_EQ(nextDays(D(2024, 1, 1), 2147483647), CAL_ANY);
    // The lowest int, written as a difference because 2147483648 is not an int literal. Its
    // negation does not fit an int either, which makes it the edge case for stepping back.
    EXPECT_EQ(nextDays(D(2024, 1, 1), -2147483647 - 1), 0);
    EXPECT_EQ(nextDays(D(214747, 12, 31), 1), CAL_ANY);
    /* a date past its month's end steps as the day count says */
    EXPECT_EQ(nextDays(D(2021, 2, 30), 1), D(2021, 3, 1));
}

TEST_F(Dates, WeeksARangeTouches) {
    // Weeks run from Sunday to Saturday and partly covered ones count. March 13 to 24, 2024 starts
    // three days into its week and is 12 days long; 15 days from that Sunday touch 3 weeks. The
    // year 2024 starts one day in: 1 + 366 = 367 days touch 53.
    struct {
        int first, last, weeks;
    } cases[] = {
        {D(2024, 3, 13), D(2024, 3, 13), 1},  /* one day */
        {D(2024, 3, 10), D(2024, 3, 16), 1},  /* Sunday to Saturday */
        {D(2024, 3, 16), D(2024, 3, 17), 2},  /* Saturday to Sunday */
        {D(2024, 3, 13), D(2024, 3, 20), 2},  /* Wednesday to Wednesday */
        {D(2024, 3, 13), D(2024, 3, 24), 3},  /* Wednesday to the second Sunday after */
        {D(2024, 1, 1), D(2024, 12, 31), 53}, /* a leap year from a Monday */
        {D(2024, 3, 14), D(2024, 3, 13), 0},  /* first after last */
    };
    for (auto &c : cases)
        EXPECT_EQ(evalNumWeeks(c.first, c.last), c.weeks) << c.first << " " << c.last;
}

TEST_F(Dates, TextsAndClockReadings) {
    EXPECT_STREQ(intToDate(D(2024, 1, 15)), "Mon Jan 15 2024");
    // The day is padded to two columns, so texts of different dates line up.
    EXPECT_STREQ(intToDate(D(2024, 12, 5)), "Thu Dec  5 2024");
    EXPECT_STREQ(intToDate(0), "    -          ");
    EXPECT_STREQ(intToDate(CAL_ANY), "    -          ");
    // Times are packed as hour * 100 + minute.
    EXPECT_EQ(timeToInt(8, 30), 830);

    time_t t = tqtest::local(2024, 3, 10, 23, 30);
    EXPECT_EQ(getNowday(t), D(2024, 3, 10));
    EXPECT_EQ(getNow(t), 2330);
    EXPECT_EQ(getToday(), D(2024, 3, 10));
    /* the local date of the same instant nine hours east */
    setenv("TZ", "JST-9", 1);
    // POSIX offsets count westwards, so "JST-9" is nine hours ahead of UTC: 23:30 on March 10
    // reads as 8:30 on March 11. The instant t stays the same, only its local reading changes.
    tzset();
    EXPECT_EQ(getNowday(t), D(2024, 3, 11));
    EXPECT_EQ(getNow(t), 830);
}

TEST_F(Dates, CalendarsOverAYear) {
    int y0 = D(2024, 1, 1), y1 = D(2024, 12, 31);
    struct {
        // Terms read year:period:day, and a number in parentheses picks a position.
        // "2024:jan-mar:mon(1)" is the first Monday of each of three months. Three numbers are
        // start, end and step: day(1,5,2) gives 1, 3 and 5. Week 1 of 2024 is cut to January 1 to
        // 6, as the year starts on a Monday, so week(2):mon is January 8.
        const char *text;
        // The window cuts the result and is also what "!" complements against: "!2024:*:2-31" from
        // January 30 to March 2 leaves February 1 and March 1. A bare "mon(1)" counts inside the
        // window, so from March 5 on it is March 11, not March 4.
        int first, last;
        // Empty where a position does not exist. Negative quarters count back from 12:
        // quarter(-10) is 12 - 10 + 1 = 3, which starts on July 1, while quarter(-1) would be
        // quarter 12 and gives nothing.
        std::vector<int> days;
    } cases[] = {
        {"2024:jan-mar:mon(1)", y0, y1, {D(2024, 1, 1), D(2024, 2, 5), D(2024, 3, 4)}},
        {"2024:quarter(2):day(1)", y0, y1, {D(2024, 4, 1)}},
        {"2024:week(2):mon", y0, y1, {D(2024, 1, 8)}},
        {"2024:mon(-1)", y0, y1, {D(2024, 12, 30)}},
        {"2024:week(1):*", y0, y1, range(D(2024, 1, 1), D(2024, 1, 6))},
        {"2024:jan:1-3,31", y0, y1, {D(2024, 1, 1), D(2024, 1, 2), D(2024, 1, 3), D(2024, 1, 31)}},
        {"2024:12:1", y0, y1, {D(2024, 12, 1)}},
        {"2024:feb:sun-mon",
         y0,
         y1,
         {D(2024, 2, 4), D(2024, 2, 5), D(2024, 2, 11), D(2024, 2, 12), D(2024, 2, 18), D(2024, 2, 19),
          D(2024, 2, 25), D(2024, 2, 26)}},
        {"2024:month(-1):day(-2,-1,1)", y0, y1, {D(2024, 12, 30), D(2024, 12, 31)}},
        {"2024:*:day(1,5,2)", D(2024, 1, 1), D(2024, 1, 31), {D(2024, 1, 1), D(2024, 1, 3), D(2024, 1, 5)}},
        {"2024:quarter:day(-1)", y0, y1, {D(2024, 3, 31), D(2024, 6, 30), D(2024, 9, 30), D(2024, 12, 31)}},
        /* a negative quarter counts back from the number of months */
        {"2024:quarter(-10):day(1)", y0, y1, {D(2024, 7, 1)}},
        {"2024:quarter(-1):day(1)", y0, y1, {}},
        {"range(2024/2/27,2024/3/2):*", y0, y1, range(D(2024, 2, 27), D(2024, 3, 2))},
        {"range(2024/3/5,2024/4/20):month(2):day(1)", y0, y1, {D(2024, 4, 1)}},
        {"range(2024/3/6):week(2):wed", y0, D(2024, 3, 31), {D(2024, 3, 13)}},
        {"range(2024/1/3,2024/1/20):week(-1):*", y0, y1, range(D(2024, 1, 14), D(2024, 1, 20))},
        {"(2024/12/25, 2025/1/1)", y0, y1, {D(2024, 12, 25)}},
        {"2024:feb:30", y0, y1, {}},
        {"2024:feb:mon && 2024:feb:1-7", y0, y1, {D(2024, 2, 5)}},
        {"2024:feb:1-3 || (2024/2/2, 2024/2/10)",
         y0,
         y1,
         {D(2024, 2, 1), D(2024, 2, 2), D(2024, 2, 3), D(2024, 2, 10)}},
        {"!2024:*:2-31", D(2024, 1, 30), D(2024, 3, 2), {D(2024, 2, 1), D(2024, 3, 1)}},
        {"yy(2023,2025,2):jan:1", D(2023, 1, 1), D(2025, 12, 31), {D(2023, 1, 1), D(2025, 1, 1)}},
        {"yy(2021,*,*):jan:1", D(2020, 1, 1), D(2026, 12, 31), {D(2021, 1, 1)}},
        {"2023-:jan:1", D(2022, 1, 1), D(2025, 6, 1), {D(2023, 1, 1), D(2024, 1, 1), D(2025, 1, 1)}},
        {"mon(1)", D(2024, 3, 5), D(2024, 3, 31), {D(2024, 3, 11)}},
        /* positions count over the whole year or month, not the window */
        {"2024:mon(1)", D(2024, 3, 1), D(2024, 3, 31), {}},
        {"2024:*:day(-1)", D(2024, 1, 15), D(2024, 2, 15), {D(2024, 1, 31)}},
        /* positions far out of range are skipped, not walked */
        {"mon(-2000000000,1,1)", D(2024, 3, 1), D(2024, 3, 31), {D(2024, 3, 4)}},
        {"2024:week(1,*,2147483647):sat", y0, y1, {D(2024, 1, 6)}},
        {"mon(*,1,-1)", D(2024, 3, 1), D(2024, 3, 11), {D(2024, 3, 4), D(2024, 3, 11)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(daysOf(c.text, c.first, c.last), c.days);
    }
    /* the last Monday of each month */
    std::vector<int> lastMondays = daysOf("2024:*:mon(-1)", y0, y1);
    ASSERT_EQ(lastMondays.size(), 12u);
    for (int d : lastMondays) {
        // Takes the packed date apart again: day, month from 0, year.
        EXPECT_EQ(dayInWeek(d % 100, d / 100 % 100, d / 10000), 1);
        // Dividing by 100 drops the day. A week later must be another month, otherwise this was
        // not the last Monday.
        EXPECT_NE(nextDays(d, 7) / 100, d / 100) << d;
    }
}

TEST_F(Dates, FiscalYearsRunFromAugust) {
    EXPECT_EQ(daysOf("fy(2021):*:*", D(2020, 1, 1), D(2021, 12, 31)), range(D(2020, 8, 1), D(2021, 7, 31)));
    // Without a number, each fiscal year that has days in the window counts. The one that began on
    // August 1, 2019 also reaches into 2020, but its first day lies before the window.
    std::vector<int> firstMonths = daysOf("fy:month(1):day(1)", D(2020, 1, 1), D(2021, 12, 31));
    EXPECT_EQ(firstMonths, (std::vector<int>{D(2020, 8, 1), D(2021, 8, 1)}));
    FY_MONTH = 0; /* fiscal years are then calendar years */
    EXPECT_EQ(daysOf("fy(2021):month(-1):day(-1)", D(2020, 1, 1), D(2021, 12, 31)),
              (std::vector<int>{D(2021, 12, 31)}));
    // FY_MONTH is a global counted from 0, so 7 is August. Left at 0 it would change the fiscal
    // years of later tests in the same process.
    FY_MONTH = 7;
}

TEST_F(Dates, ReferencesToOtherCalendars) {
    // The lambdas below become plain function pointers and so cannot capture; a static map can be
    // used without it. Entries of a std::map keep their address when others are added, so the
    // calendar pointers held by trees stay valid.
    static std::map<std::string, calendar> cals;
    cals.clear();
    hub_func.getCalendar = [](const char *name) -> calendar * {
        auto it = cals.find(name);
        return it == cals.end() ? nullptr : &it->second;
    };
    hub_func.destroyCalRef = [](calendar *c) { c->numRef--; };
    calendar &hol = cals["hol"];
    hol.cal_expr = calCreate("(2024/3/1, 2024/3/8, 2024/3/15)", "u");
    // Positions count within the days the referenced calendar has in the window: -1 is March 15
    // and 1 is March 1. The union comes out sorted, whatever the order of the operands.
    EXPECT_EQ(daysOf("hol(-1) || hol(1)", D(2024, 3, 1), D(2024, 3, 31)),
              (std::vector<int>{D(2024, 3, 1), D(2024, 3, 15)}));
    EXPECT_EQ(daysOf("fri && !hol", D(2024, 3, 1), D(2024, 3, 31)),
              (std::vector<int>{D(2024, 3, 22), D(2024, 3, 29)}));
    // daysOf freed both trees, and each gave its reference back.
    EXPECT_EQ(hol.numRef, 0);

    /* a calendar that reaches itself: refused by the owner's check, and cut
     * by the evaluation should it be stored anyway */
    calendar &a = cals["a"];
    // Both entries must exist before either text is parsed, because the parser refuses a name it
    // cannot look up. While "b || mon" is parsed, b still has no expression of its own.
    calendar &b = cals["b"];
    a.cal_expr = calCreate("b || mon", "u");
    b.cal_expr = calCreate("a && 2024:*:*", "u");
    ASSERT_NE(a.cal_expr, nullptr);
    ASSERT_NE(b.cal_expr, nullptr);
    EXPECT_TRUE(calExprRefersTo(a.cal_expr, &a));
    // The search follows references: b's text names a directly, while a reaches itself only by way
    // of b.
    EXPECT_TRUE(calExprRefersTo(b.cal_expr, &a));
    EXPECT_FALSE(calExprRefersTo(hol.cal_expr, &a));
    EXPECT_FALSE(calExprRefersTo(a.cal_expr, &hol));
    calerrno = 0;
    listSet *s = getCalDays(D(2024, 3, 1), D(2024, 3, 10), a.cal_expr);
    // The cut is reported through calerrno, cleared just before, and the days found so far are
    // still returned. b can only add days that a has, so the result is the Mondays, here March 4.
    EXPECT_EQ(calerrno, 4);
    std::vector<long> got;
    for (listSet *n = s; n; n = n->next)
        got.push_back(n->elem);
    EXPECT_EQ(got, (std::vector<long>{D(2024, 3, 4)}));
    listSetFree(s);
    calendar &self = cals["self"];
    self.cal_expr = calCreate("self", "u");
    ASSERT_NE(self.cal_expr, nullptr);
    EXPECT_TRUE(calExprRefersTo(self.cal_expr, &self));
    EXPECT_EQ(getCalDays(D(2024, 1, 1), D(2024, 12, 31), self.cal_expr), nullptr);

    // Freeing a tree calls destroyCalRef, so this has to come before hub_func is cleared.
    for (auto &kv : cals)
        freeCalExpr(kv.second.cal_expr);
    hub_func = {nullptr, nullptr};
}

TEST_F(Dates, OccurrencesAndTheWholeWindow) {
    calendarE *t = calCreate("2024:mar:fri", "u");
    ASSERT_NE(t, nullptr);
    int *days = nullptr;
    // Returns the number of days and hands over an array that the caller frees.
    EXPECT_EQ(getCalExprOccs(t, D(2024, 3, 1), D(2024, 3, 31), &days), 5);
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days[0], D(2024, 3, 1));
    EXPECT_EQ(days[4], D(2024, 3, 29));
    free(days);
    EXPECT_EQ(getCalExprOccs(t, D(2024, 4, 1), D(2024, 4, 30), &days), 0);
    // days still held the freed address, so this shows that the call stores null when there are no
    // occurrences.
    EXPECT_EQ(days, nullptr);
    EXPECT_EQ(getCalDays(D(2024, 3, 31), D(2024, 3, 1), t), nullptr);

    calendar cal{};
    // cal only borrows the tree, which is freed once, through t, at the end.
    cal.cal_expr = t;
    int first = 0, last = 0;
    listSet *all = getAllCalDays(&cal, &first, &last);
    // With the clock in 2024 the window runs from the start of the year before to the end of the
    // second year after.
    EXPECT_EQ(first, D(2023, 1, 1));
    EXPECT_EQ(last, D(2026, 12, 31));
    EXPECT_EQ(listSetNumEle(all), 5);
    listSetFree(all);
    cal.status = -1;
    first = 7;
    EXPECT_EQ(getAllCalDays(&cal, &first, &last), nullptr);
    // 7 is a marker: a calendar with status -1 gets no window written.
    EXPECT_EQ(first, 7);
    freeCalExpr(t);
}

TEST_F(Dates, UpdateSetsTheLastAndNextActiveDays) {
    calendar cal{};
    cal.cal_expr = calCreate("(2024/3/1, 2024/3/10, 2024/3/20)", "u");
    calUpdate(&cal, D(2024, 3, 10));
    // The given day itself counts neither as last nor as next. March 10 is active, which shows
    // only as status 1.
    EXPECT_EQ(cal.lastDay, D(2024, 3, 1));
    EXPECT_EQ(cal.nextDay, D(2024, 3, 20));
    EXPECT_EQ(cal.status, 1);

    tqtest::fakeClockAt(2024, 3, 25, 8, 0);
    calUpdate(&cal, D(2024, 3, 25));
    EXPECT_EQ(cal.lastDay, D(2024, 3, 20));
    // No later day is stored as 0, whereas setLCNdays below reports a missing next day as CAL_ANY.
    EXPECT_EQ(cal.nextDay, 0);
    EXPECT_EQ(cal.status, 0);

    cal.status = -1;
    cal.lastDay = 42;
    calUpdate(&cal, D(2024, 3, 25));
    // 42 is a marker: calUpdate leaves a calendar with status -1 unchanged.
    EXPECT_EQ(cal.lastDay, 42);
    freeCalExpr(cal.cal_expr);

    int l, c, n;
    setLCNdays(nullptr, &l, &c, &n);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(n, CAL_ANY);
}

TEST_F(Dates, AWideWindowStaysCheap) {
    /* a range from year 1000 evaluated week by week, cut to one month */
    EXPECT_EQ(daysOf("range(1000/1/1):week(1,*,1):sun", D(2024, 3, 1), D(2024, 3, 14)),
              (std::vector<int>{D(2024, 3, 3), D(2024, 3, 10)}));
    // The window spans more than 200000 years, yet only the 366 days of 2024 come back. Nothing
    // measures time here; work spent on the whole window would show as a very long run.
    EXPECT_EQ(daysOf("2024:*:*", D(1, 1, 1), D(214747, 12, 31)).size(), 366u);
}

} // namespace
