/* Time events and the clock-time words of reservation windows. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.resv/calendar.h"

namespace {

// Checks how time-event texts and day:hour:minute words are turned into numbers, on good, bad and
// oversized input. The event tests go mostly through parse(), which calls parseTimeEvent, copies
// its C outputs into an Event and frees them, so cases compare plain values. Details of a failure
// are read from the globals yyerr, calerrno and timAllocHead, which must be looked at before
// another parse runs. The clock-word tests need writable text, because the parsers cut it in
// place.
struct Event {
    int rc;
    std::string cal; /* "(none)" when there is no calendar */
    std::vector<int> hours, minutes;
    int duration;
};

// Element 0 is the count and the values follow it, so {2, 8, 17} gives 8 and 17. Null gives an
// empty vector, the same as a list with count 0.
std::vector<int> values(const int *list) {
    return list ? std::vector<int>(list + 1, list + 1 + list[0]) : std::vector<int>{};
}

// The outputs start as null and -1, so a parse that hands nothing out still gives a defined Event
// and the frees do nothing.
Event parse(const char *text) {
    char *cal = nullptr;
    int *h = nullptr, *m = nullptr, d = -1;
    Event e;
    e.rc = parseTimeEvent(text, &cal, &h, &m, &d);
    e.cal = cal ? cal : "(none)";
    e.hours = values(h);
    e.minutes = values(m);
    e.duration = d;
    free(cal);
    free(h);
    free(m);
    return e;
}

std::vector<int> upTo(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++)
        v.push_back(i);
    return v;
}

TEST(TimeEvent, ParsesCalendarsListsAndDurations) {
    // Lists come back sorted: "17,8" gives 8, 17. A backward range such as 10-8 is accepted but
    // adds no value, and a star gives 0 to 23 once, even after an explicit 8. Durations are in
    // minutes: 2h is 2 * 60 = 120, and 1 is used when there is no % part.
    struct {
        const char *text;
        const char *cal;
        std::vector<int> hours, minutes;
        int duration;
    } cases[] = {
        {"8:0", "(none)", {8}, {0}, 1},
        {"cal1:8,12:0%30", "cal1", {8, 12}, {0}, 30},
        {"cal1:8:0%2h", "cal1", {8}, {0}, 120},
        {"cal1@u1@u2:8:0%45m", "cal1@u1@u2", {8}, {0}, 45},
        {"17,8:30,0", "(none)", {8, 17}, {0, 30}, 1},
        {"9-11,10:15", "(none)", {9, 10, 10, 11}, {15}, 1}, /* duplicates stay */
        {"10-8:0", "(none)", {}, {0}, 1},
        {"24:60", "(none)", {24}, {60}, 1}, /* both ends inclusive */
        {"8,*:5", "(none)", upTo(24), {5}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Event e = parse(c.text);
        ASSERT_EQ(e.rc, 0) << yyerr;
        EXPECT_EQ(e.cal, c.cal);
        EXPECT_EQ(e.hours, c.hours);
        EXPECT_EQ(e.minutes, c.minutes);
        EXPECT_EQ(e.duration, c.duration);
    }
    Event all = parse("*:*");
    EXPECT_EQ(all.hours, upTo(24));
    EXPECT_EQ(all.minutes, upTo(60));
}

TEST(TimeEvent, RefusesBadTextsAndValues) {
    for (const char *text : {"cal1:8", "8", "", "8:0%", "8:0 9", "cal1@:8:0", "8:0%5x", "a:b:c"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse(text).rc, -1);
        EXPECT_EQ(calerrno, 5);
        EXPECT_EQ(strncmp(yyerr, "[error 1] ", 10), 0) << yyerr;
        // A refused text must leave no block on the parser's allocation list.
        EXPECT_EQ(timAllocHead, nullptr);
    }
    /* values out of the day are refused after the parse, the calendar
     * name is still handed out */
    char *cal = nullptr;
    int *h = nullptr, *m = nullptr, d = 0;
    // The loop above left 5 here; resetting it shows that a range failure, unlike a syntax error,
    // does not set calerrno.
    calerrno = 0;
    EXPECT_EQ(parseTimeEvent("c:25:0", &cal, &h, &m, &d), -1);
    EXPECT_STREQ(cal, "c");
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(calerrno, 0);
    free(cal);
    EXPECT_EQ(parse("8:61").rc, -1);
}

TEST(TimeEvent, BigNumbersNeitherOverflowNorRunLong) {
    /* a range is filled up to the list's capacity */
    Event e = parse("0-2000000000:0");
    ASSERT_EQ(e.rc, -1); /* its hours are beyond 24 */
    char *cal = nullptr;
    int *h = nullptr, *m = nullptr, d = 0;
    ASSERT_EQ(parseTimeEvent("0:0-2000000000", &cal, &h, &m, &d), -1);
    EXPECT_EQ(h, nullptr);
    timeData *td = nullptr;
    static char text[] = "0-2000000000:0";
    // Calling timparse directly shows the list before parseTimeEvent's range check would refuse
    // it.
    yybuff = text;
    ASSERT_EQ(timparse(&td), 0);
    // Slot 0 holds the count, leaving TIME_LIST_MAX - 1 values that start at 0, so the last one is
    // TIME_LIST_MAX - 2.
    EXPECT_EQ(td->hours[0], TIME_LIST_MAX - 1);
    EXPECT_EQ(td->hours[TIME_LIST_MAX - 1], TIME_LIST_MAX - 2);
    free(td);

    for (const char *text2 : {"8:0%99999999999", "8:0%40000000h", "99999999999:0"}) {
        SCOPED_TRACE(text2);
        EXPECT_EQ(parse(text2).rc, -1);
        EXPECT_NE(strstr(yyerr, "number out of range"), nullptr) << yyerr;
    }
    // The largest whole number of hours that fits: 35791394 * 60 = 2147483640, 7 below the int
    // limit.
    EXPECT_EQ(parse("8:0%35791394h").duration, 35791394 * 60);
}

TEST(TimeEvent, MissingOutputsHandNothingOut) {
    char *cal = nullptr;
    int *h = nullptr, d = 0;
    // With one output pointer null the call still succeeds, yet the other outputs stay unset, so
    // there is nothing to free.
    EXPECT_EQ(parseTimeEvent("c:8:0", &cal, &h, nullptr, &d), 0);
    EXPECT_EQ(cal, nullptr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(parseTimeEvent(nullptr, &cal, &h, nullptr, &d), -1);
}

TEST(ClockWords, DayHourAndMinute) {
    // The fields fill from the right, and those accepted before a failure stay stored: "9:8:0"
    // fails on its day but leaves hour 8. Day 0 becomes 7, while a word without a day gives 0.
    struct {
        const char *word;
        int rc;
        float minute, hour;
        int day;
    } cases[] = {
        {"8", 0, 0, 8, 0},       {"8:30", 0, 30, 8, 0}, {"5:8:30", 0, 30, 8, 5},   {"0:8:30", 0, 30, 8, 7},
        {"23:59", 0, 59, 23, 0}, {"0:0:0", 0, 0, 0, 7}, {"7:23:59", 0, 59, 23, 7}, {"24", -1, 0, 0, 0},
        {"8:60", -1, 0, 0, 0},   {"8:-1", -1, 0, 0, 0}, {"8:x", -1, 0, 0, 0},      {"8:24:00", -1, 0, 0, 0},
        {"9:8:0", -1, 0, 8, 0},  {"", -1, 0, 0, 0},     {":30", -1, 30, 0, 0},     {"1:2:3:4", -1, 4, 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        std::string w = c.word;
        float minute = -1, hour = -1;
        int day = -1;
        EXPECT_EQ(parse_time_ex(&w[0], &minute, &hour, &day), c.rc);
        EXPECT_EQ(minute, c.minute);
        EXPECT_EQ(hour, c.hour);
        // The day is compared on success alone; the table makes no promise about it after a
        // failure.
        if (c.rc == 0) {
            EXPECT_EQ(day, c.day);
        }
    }
    char word[] = "5:8:30";
    double hour2 = 0;
    int day = 0;
    EXPECT_EQ(parse_time2(word, &hour2, &day), 0);
    EXPECT_DOUBLE_EQ(hour2, 8.5);
    EXPECT_EQ(day, 5);
    // The literal is split because "\030" in one piece would be read as a single octal escape.
    EXPECT_EQ(memcmp(word,
                     "5\0"
                     "8\0"
                     "30",
                     6),
              0); /* the colons became NULs */
    char word2[] = "17:45";
    float hour = 0;
    EXPECT_EQ(parse_time(word2, &hour, &day), 0);
    // Minutes become a fraction of the hour: 45 / 60 = 0.75.
    EXPECT_FLOAT_EQ(hour, 17.75f);
    EXPECT_EQ(day, 0);
}

} // namespace
