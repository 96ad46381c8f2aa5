/* Time windows of configuration values: the grammar of a window's ends,
 * the zone table and the conversion into local time. */
#include "base/lib/lib.confwindow.h"

#include <stdlib.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.error.h"
#include "tests/standins/testutil.h"

namespace {

// The replacement clock takes no argument, so the pinned time reaches it through this variable.
time_t fakeNow;
time_t fakeClock() {
    return fakeNow;
}

/* The local zone and the program-wide clock, both pinned. */
struct Pinned {
    tqtest::EnvGuard tz;
    // The member tz is built before the body runs, so tzset already reads the new zone. The clock
    // is installed before the mode is switched on, and the destructor undoes the two in reverse.
    Pinned(const char *zone, time_t now) : tz("TZ", zone) {
        tzset();
        fakeNow = now;
        setBatchNow(fakeClock);
        setBatchEstimatorMode(1);
    }
    ~Pinned() {
        setBatchEstimatorMode(0);
        setBatchNow(nullptr);
    }
};

/* Wednesday 2024-01-03 12:00 UTC. */
constexpr time_t kMidweek = 1704283200;

std::string window(const char *list) {
    char *w = parsewindow(list, "F", 7, "Host");
    std::string out = w ? w : "<null>";
    free(w);
    return out;
}

TEST(WindowEnds, Grammar) {
    // One number is an hour, two are hour:minute and three are day:hour:minute. A missing day
    // reads as 0, while a written day 0 becomes 7, so "0:23:59" gives day 7.
    const struct {
        const char *text;
        int rc, day, hour, minute;
    } cases[] = {
        {"8", 0, 0, 8, 0},     {"8:30", 0, 0, 8, 30}, {"5:8:30", 0, 5, 8, 30}, {"0:23:59", 0, 7, 23, 59},
        {"7:0:0", 0, 7, 0, 0}, {"24", -1, 0, 0, 0},   {"8:60", -1, 0, 0, 0},   {"8:-1", -1, 0, 0, 0},
        {"8:", -1, 0, 0, 0},   {"x", -1, 0, 0, 0},    {"8:3.5", -1, 0, 0, 0},  {"8:00:00:00", -1, 0, 0, 0},
        {"", -1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string t = c.text;
        // No accepted case expects -9, so a match proves that the call wrote all three results.
        int day = -9, hour = -9, minute = -9;
        EXPECT_EQ(parse_time_conf2(t.data(), &day, &hour, &minute), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(day, c.day);
            EXPECT_EQ(hour, c.hour);
            EXPECT_EQ(minute, c.minute);
        }
    }
    std::string t = "3:9:45";
    float hour = 0;
    int day = 0;
    ASSERT_EQ(parse_time_conf(t.data(), &hour, &day), 0);
    // The minutes become a fraction of the hour: 9 + 45/60 = 9.75.
    EXPECT_FLOAT_EQ(hour, 9.75f);
    EXPECT_EQ(day, 3);
}

TEST(TimeZones, TableReadings) {
    // Minutes east of UTC, negative to the west. 1440, a full day, marks an unknown or empty name,
    // since 0 is already the reading of UTC.
    const struct {
        const char *zone;
        int minutes;
    } cases[] = {{"EST", -300}, {"est", -300}, {"CST", 480},  {"GST", -120}, {"NPT", 345},
                 {"UTC", 0},    {"YEKT", 300}, {"ACDT", 630}, {"XYZ", 1440}, {"", 1440}};
    for (const auto &c : cases)
        EXPECT_EQ(validTimeZone(c.zone), c.minutes) << c.zone;
}

TEST(WindowLists, NormalisedAndConverted) {
    Pinned pin("UTC0", kMidweek);
    // Local time is UTC here, so EST adds five hours: 22-23 becomes 27-28 and wraps to 3-4. With
    // days the carry moves the day too, and Saturday 22:00 becomes Sunday 3:00, "7:03:00". An
    // unknown zone drops its own window and leaves the one before it.
    const struct {
        const char *list;
        const char *want;
    } cases[] = {
        {"8:00-18:00", "8:00-18:00"},
        {"8-18", "8-18"},
        {"8-18  20:30-22", "8-18 20:30-22"},
        {"5:8:00-1:6:00", "5:8:00-1:6:00"},
        {"0:23:00-7:1:00", "0:23:00-7:1:00"},
        {"8-18 EST", "13-23"},
        {"8-18 est", "13-23"},
        {"22-23 EST", "3-4"},
        {"8:30-9 CST", "0:30-1:00"},
        {"5:8:00-5:18:00 EST", "5:13:00-5:23:00"},
        {"6:22:00-7:23:00 EST", "7:03:00-1:04:00"},
        {"1:1:00-1:2:00 CST", "7:17:00-7:18:00"},
        {"8-18 UTC 9-10 XYZ", "8-18"},
        {"8-18 20-22 EST", "<null>"},
        {"5:8:00-18:00", "<null>"},
        {"8-24", "<null>"},
        {"8:60-9", "<null>"},
        {"", "<null>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(window(c.list), c.want) << c.list;
    EXPECT_EQ(parsewindow(nullptr, "F", 1, "Host"), nullptr);
}

TEST(WindowLists, RefusalsAreLogged) {
    Pinned pin("UTC0", kMidweek);
    const struct {
        const char *list;
        const char *first, *second;
    } cases[] = {
        {"5:8:00-18:00", "Ambiguous time in Host",
         "File F section Host at line 7: Bad time expression <5:8:00-18:00>; ignored."},
        {"8-24", "Bad time expression in Host",
         "File F section Host at line 7: Bad time expression <8-24>; ignored."},
        {"8-18 XYZ", "File F section Host at line 7: Invalid time zone <XYZ>; ignored.", nullptr},
        {"noon", "Bad time expression in Host", "Bad time expression <noon>; ignored."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        // A fresh capture for each case keeps an earlier refusal's message from satisfying a later
        // check.
        tqtest::LogCapture log;
        tqerrno = 0;
        EXPECT_EQ(window(c.list), "<null>");
        EXPECT_EQ(tqerrno, TQE_CONF_SYNTAX);
        EXPECT_TRUE(log.has(c.first)) << log.text();
        if (c.second) {
            EXPECT_TRUE(log.has(c.second)) << log.text();
        }
    }
}

TEST(WindowLists, LocalOffsetAcrossTheWeekBoundary) {
    /* Saturday 20:00 local, already Sunday 04:00 in UTC: the local offset
     * is eight hours west, not a week minus that. */
    Pinned pin("PST8", 1704600000);
    // Eight hours come off both ends: 8 becomes 0 and 18 becomes 10. Monday 2:00 UTC likewise
    // falls back to Sunday 18:00, day 7.
    EXPECT_EQ(window("8-18 UTC"), "0-10");
    EXPECT_EQ(window("1:8:00-1:18:00 UTC"), "1:00:00-1:10:00");
    EXPECT_EQ(window("1:2:00-1:3:00 UTC"), "7:18:00-7:19:00");
}

TEST(WindowLists, MoreThanADayApart) {
    /* Read twelve hours west of UTC, a window of fourteen hours east moves
     * by 26 hours: Wednesday 1:00 there is Monday 23:00 here. */
    Pinned pin("XST12", kMidweek);
    EXPECT_EQ(window("3:1:00-3:2:00 LINT"), "1:23:00-2:00:00");
    // Without a day the hours wrap round the clock: 1 - 26 = -25, which is 23, and 2 - 26 = -24,
    // which is 0. Adding 24 just once would leave the first at -1.
    EXPECT_EQ(window("1-2 LINT"), "23-0");
}

} // namespace
