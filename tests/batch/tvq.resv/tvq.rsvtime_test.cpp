/* Reservation windows: occurrences of a side in each mode, the window
 * checks with their error numbers, instances around disabled periods and
 * the span texts.  The clock stands on Wednesday 2024-03-13 10:00:20 UTC. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "tests/batch/tvq.resv/fakemisc.h"

namespace {

using tqtest::local;

class RsvTime : public ::testing::Test {
  protected:
    void SetUp() override {
        fakemisc::setUp();
        now = time(nullptr);
    }
    time_t now = 0;
};

std::string num(time_t t) {
    return std::to_string((long long)t);
}

TEST_F(RsvTime, SideOccurrenceInEachMode) {
    struct {
        const char *side;
        int mode;
        time_t want;
    } cases[] = {
        {"10:00", 1, local(2024, 3, 14, 10, 0)}, /* daily, this very minute: tomorrow */
        {"10:01", 1, local(2024, 3, 13, 10, 1)},
        {"9:00", 1, local(2024, 3, 14, 9, 0)},
        {"9:00", 2, local(2024, 3, 14, 9, 0)},
        {"11:30", 2, local(2024, 3, 14, 11, 30)},
        {"9:00", 3, local(2024, 3, 13, 9, 0)},
        {"3:10:00", 1, local(2024, 3, 13, 10, 0)}, /* weekly, today, this minute: today */
        {"3:9:59", 1, local(2024, 3, 20, 9, 59)},
        {"3:11:00", 2, local(2024, 3, 20, 11, 0)},
        {"3:9:00", 3, local(2024, 3, 13, 9, 0)},
        {"1:8:00", 1, local(2024, 3, 18, 8, 0)}, /* Monday from a Wednesday: 5 days */
        {"5:8:00", 1, local(2024, 3, 15, 8, 0)},
        {"7:8:00", 3, local(2024, 3, 17, 8, 0)},
        {"0:8:00", 1, local(2024, 3, 17, 8, 0)}, /* day 0 is Sunday */
        {"5:8:00", 0, local(2024, 3, 15, 8, 0)},
        {"3:8:00", 0, local(2024, 3, 13, 8, 0)},
        {"17", 1, local(2024, 3, 13, 17, 0)},
        {"8:59", 3, local(2024, 3, 13, 8, 59)},
    };
    for (auto &c : cases)
        EXPECT_EQ(Rsv_timeToOccurFromGivenTime(c.side, now, c.mode), c.want) << c.side << " mode " << c.mode;
    for (int mode = 0; mode <= 3; mode++)
        EXPECT_EQ(Rsv_timeToOccurFromGivenTime("1700000000", now, mode), 1700000000) << mode;
    EXPECT_EQ(Rsv_timeToOccurFromGivenTime(nullptr, now, 1), -1);
    EXPECT_EQ(Rsv_time2occur("11:00", 1), local(2024, 3, 13, 11, 0));
    /* a Sunday reference counts as day 7 */
    EXPECT_EQ(Rsv_timeToOccurFromGivenTime("1:8:00", local(2024, 3, 17, 12, 0), 1), local(2024, 3, 18, 8, 0));
    /* a reference beyond the years a date can hold has no occurrence */
    EXPECT_EQ(Rsv_timeToOccurFromGivenTime("8:00", (time_t)6919000000000000LL, 1), -1);
}

TEST_F(RsvTime, NewWindowChecks) {
    std::string past = num(now - 100), future = num(now + 100), later = num(now + 200);
    struct {
        std::string window;
        int recurring;
        int want;
    } cases[] = {
        {"123", 0, 0}, /* no '-': not checked further */
        {future + "-" + later, 0, 0},
        {"12a-" + later, 0, 36},
        {future + "-", 0, 36},
        {past + "-" + later, 0, 247},
        {num(now) + "-" + later, 0, 247},
        {future + "-" + past, 0, 248},
        {"22:00-6:00", 1, 0},
        {"1:8:00-1:6:00", 1, 248},
        {"1:8:00-6:00", 1, 337},
        {"8:00-1:6:00", 1, 337},
        {"8:00-8:00", 1, 248},
        {"1:8:00-1:8:00", 1, 248},
        {"1:6:00-1:8:00", 1, 0},
        {"1:8:00-2:6:00", 1, 0},
        {"8:00-8:30", 1, 0},
        {"8:00", 1, 36},
        {"25:00-6:00", 1, 36},
        {"8:00-x", 1, 36},
    };
    for (auto &c : cases)
        EXPECT_EQ(isValidTimeWindow(c.window.c_str(), c.recurring), c.want) << c.window;
    EXPECT_EQ(isValidTimeWindow(nullptr, 0), 36);
    EXPECT_EQ(isValidTimeWindow(nullptr, 1), 36);
}

TEST_F(RsvTime, ChangedWindowChecks) {
    std::string begun = num(now - 3600), end = num(now + 3600);
    RsvEnt *oneTime = fakemisc::make("r1", "u", (begun + "-" + end).c_str());
    RsvEnt *daily = fakemisc::make("r2", "u", "8:00-17:00");
    RsvEnt *empty = fakemisc::make("r3", "u", "");
    struct {
        RsvEnt *rsv;
        int state;
        std::string window;
        int recurring;
        int want;
    } cases[] = {
        {oneTime, 1, begun + "-" + num(now + 7200), 0, 0}, /* unchanged begin in the past */
        {oneTime, 1, num(now - 60) + "-" + num(now + 7200), 0, 247},
        {oneTime, 1, num(now + 100) + "-" + num(now - 5), 0, 248},
        {oneTime, 1, num(now + 200) + "-" + num(now + 100), 0, 385},
        {oneTime, 1, "abc-" + end, 0, 36},
        {oneTime, 1, "123", 0, 36},
        {oneTime, 4, num(now - 60) + "-" + end, 0, 323},
        {oneTime, 4, begun + "-" + num(now - 1), 0, 248},
        {oneTime, 4, begun + "-" + num(now + 60), 0, 0},
        {daily, 4, "9:00-17:00", 1, 323},
        {daily, 4, "8:00-18:00", 1, 0},
        {daily, 1, "9:00-17:00", 1, 0},
        {empty, 1, num(now - 60) + "-" + end, 0, 247},
        {empty, 1, num(now + 60) + "-" + end, 0, 0},
        {empty, 1, "x-y", 0, 36},
        {empty, 1, "x-y", 1, 0},
        {empty, 4, num(now - 60) + "-" + end, 0, 0},
    };
    for (auto &c : cases) {
        c.rsv->state = c.state;
        EXPECT_EQ(isValidModTimeWindow(c.window.c_str(), c.rsv, c.recurring), c.want)
            << c.rsv->timeWindow << " -> " << c.window << " state " << c.state;
    }
    EXPECT_EQ(isRsvActive(oneTime), 1);
    EXPECT_EQ(isRsvActive(nullptr), 0);
    for (RsvEnt *r : {oneTime, daily, empty})
        fakemisc::release(r);
}

TEST_F(RsvTime, ModificationRequestResolvesItsSides) {
    std::string b = num(now + 600), e = num(now + 3600);
    RsvEnt *r = fakemisc::make("r1", "u", (b + "-" + e).c_str());
    r->state = 1;
    struct {
        const char *req;
        std::string want; /* empty: refused */
        int rc;
    } cases[] = {
        {"null&+30", b + "-" + num(now + 3600 + 1800), 0},
        {"-5&null", num(now + 300) + "-" + e, 0},
        {"nullx&-10", b + "-" + num(now + 3000), 0},
        {"-20&null", "", 247}, /* moves the begin into the past */
        {"null&-55", "", 385}, /* the end before the begin */
        {"null&-60", "", 248}, /* the end at now */
    };
    modRsvRequest m = {};
    for (auto &c : cases) {
        m.req.timeWindow = strdup(c.req);
        EXPECT_EQ(RsvMod_updateModReqTimeWindow(&m, r), c.rc) << c.req;
        EXPECT_EQ(m.req.timeWindow, c.rc ? std::string(c.req) : c.want) << c.req;
        free(m.req.timeWindow);
    }
    /* a reservation without a window takes the request's sides as they are */
    RsvEnt *none = fakemisc::make("r2", "u", "");
    m.req.timeWindow = strdup((b + "&" + e).c_str());
    EXPECT_EQ(RsvMod_updateModReqTimeWindow(&m, none), 0);
    EXPECT_EQ(std::string(m.req.timeWindow), b + "-" + e);
    EXPECT_EQ(RsvMod_updateModReqTimeWindow(nullptr, r), 52);
    EXPECT_EQ(RsvMod_updateModReqTimeWindow(&m, nullptr), 52);
    free(m.req.timeWindow);
    fakemisc::release(none);
    fakemisc::release(r);
}

void addPeriod(RsvEnt *r, int d1, int d2) {
    if (!r->disabledDurations) r->disabledDurations = listCreate("disabledDurations");
    auto *p = (rsvDisabledDuration *)calloc(1, sizeof(rsvDisabledDuration));
    tmDay_getDayFromTime(local(2024, 3, d1, 12, 0), &p->first);
    tmDay_getDayFromTime(local(2024, 3, d2, 12, 0), &p->last);
    listInsertEntryAtBack(r->disabledDurations, (LIST_ENTRY_T *)p);
}

TEST_F(RsvTime, InstancesSkipDisabledPeriods) {
    struct {
        std::vector<std::pair<int, int>> periods;
        int nextDay;
    } cases[] = {
        {{}, 14},         {{{1, 3}}, 14},             /* over before the instance */
        {{{14, 14}}, 15}, {{{14, 14}, {15, 16}}, 17}, /* two periods in a row */
        {{{12, 20}}, 21}, {{{15, 16}}, 14},           /* starts after the instance's day */
    };
    for (auto &c : cases) {
        RsvEnt *r = fakemisc::make("r", "u", "8:00-17:00");
        r->options = RSV_OPT_RECURRING;
        for (auto [a, b] : c.periods)
            addPeriod(r, a, b);
        time_t b = 0, e = 0;
        ASSERT_EQ(RsvEnt_getNextInstance(r, 1, &b, &e), 0);
        EXPECT_EQ(b, local(2024, 3, c.nextDay, 8, 0)) << c.nextDay;
        EXPECT_EQ(e, local(2024, 3, c.nextDay, 17, 0));
        ASSERT_EQ(RsvEnt_getNextInstance(r, 0, &b, nullptr), 0); /* flag off: no skipping */
        EXPECT_EQ(b, local(2024, 3, 14, 8, 0));
        fakemisc::release(r);
    }
    EXPECT_EQ(RsvEnt_getNextInstance(nullptr, 1, nullptr, nullptr), 52);
}

TEST_F(RsvTime, CurrentInstance) {
    RsvEnt *r = fakemisc::make("r", "u", "8:00-17:00");
    time_t b = 0, e = 0;
    ASSERT_EQ(RsvEnt_getCurrentInstance(r, 0, &b, &e), 0);
    EXPECT_EQ(b, local(2024, 3, 13, 8, 0)); /* the one running now */
    EXPECT_EQ(e, local(2024, 3, 13, 17, 0));
    ASSERT_EQ(RsvEnt_getCurrentInstanceAtTime(r, 0, local(2024, 3, 13, 18, 0), &b, &e), 0);
    EXPECT_EQ(b, local(2024, 3, 14, 8, 0)); /* after the end: the next one */
    /* disabled periods count only for a recurring reservation */
    addPeriod(r, 13, 13);
    ASSERT_EQ(RsvEnt_getCurrentInstanceAtTime(r, 1, now, &b, nullptr), 0);
    EXPECT_EQ(b, local(2024, 3, 13, 8, 0));
    r->options = RSV_OPT_RECURRING;
    ASSERT_EQ(RsvEnt_getCurrentInstanceAtTime(r, 1, now, &b, nullptr), 0);
    EXPECT_EQ(b, local(2024, 3, 14, 8, 0));
    EXPECT_EQ(RsvEnt_getLeftTime(r), local(2024, 3, 13, 17, 0) - now);
    EXPECT_EQ(RsvEnt_getCurrentInstanceAtTime(nullptr, 0, now, &b, &e), 52);

    b = e = 7;
    EXPECT_EQ(RsvTimeWindow_getCurrentInstance("", nullptr, now, &b, &e), 0);
    EXPECT_EQ(b, 7); /* nothing for an empty window */
    EXPECT_EQ(RsvTimeWindow_getCurrentInstance(nullptr, nullptr, now, &b, &e), 52);
    EXPECT_EQ(RsvTimeWindow_getCurrentInstance("8:00", nullptr, now, &b, &e), 52);
    std::string w = num(now - 60) + "-" + num(now + 60);
    ASSERT_EQ(RsvTimeWindow_getCurrentInstance(w.c_str(), nullptr, now, &b, &e), 0);
    EXPECT_EQ(b, now - 60);
    EXPECT_EQ(e, now + 60);
    fakemisc::release(r);
}

TEST_F(RsvTime, WeeksDaysAndSpanTexts) {
    struct {
        time_t t;
        tmDay first, last;
    } weeks[] = {
        {now, {10, 0, 2, 2024}, {16, 6, 2, 2024}},
        {local(2024, 3, 1, 0, 0), {25, 0, 1, 2024}, {2, 6, 2, 2024}},
        {local(2024, 12, 29, 23, 59), {29, 0, 11, 2024}, {4, 6, 0, 2025}},
    };
    for (auto &c : weeks) {
        rsvWeek w;
        RsvTime_toWeek(c.t, &w);
        EXPECT_EQ(memcmp(&w.first, &c.first, sizeof(tmDay)), 0) << c.t;
        EXPECT_EQ(memcmp(&w.last, &c.last, sizeof(tmDay)), 0) << c.t;
    }
    EXPECT_EQ(Rsv_thisWeek()->first.mday, 10);

    EXPECT_STREQ(RsvTime_toTavTimexpr(now), "3:10:0");
    EXPECT_STREQ(RsvTime_toTavTimexpr(local(2024, 3, 17, 9, 5)), "7:9:5");

    tmDay a{1, 4, 6, 1993}, b{3, 6, 6, 1993}, c{1, 1, 7, 1993};
    EXPECT_EQ(tmDay_earlierThan(&a, &b, 0), 1);
    EXPECT_EQ(tmDay_earlierThan(&b, &a, 1), 0);
    EXPECT_EQ(tmDay_earlierThan(&a, &a, 0), 0);
    EXPECT_EQ(tmDay_earlierThan(&a, &a, 1), 1);
    EXPECT_EQ(tmDay_earlierThan(&b, &c, 0), 1); /* month before day */
    tmDay nextYear{1, 0, 0, 1994};
    EXPECT_EQ(tmDay_earlierThan(&c, &nextYear, 0), 1);
    tvqerrno = 0;
    EXPECT_EQ(tmDay_getDayFromTime(now, nullptr), -1);
    EXPECT_EQ(tvqerrno, 52);

    char *text = nullptr;
    ASSERT_EQ(setCalendarDayDuration(&a, &a, &text), 0);
    EXPECT_STREQ(text, "Thu Jul 1 1993");
    ASSERT_EQ(setCalendarDayDuration(&a, &b, &text), 0); /* replaces the old text */
    EXPECT_STREQ(text, "Thu Jul 1 1993 - Sat Jul 3 1993");
    ASSERT_EQ(setCalendarTimeDuration(now, now + 3600, &text), 0);
    EXPECT_STREQ(text, "Wed Mar 13 10:00:20 2024 - Wed Mar 13 11:00:20 2024");
    free(text);

    RsvEnt *r = fakemisc::make("r", "u", "8:00-17:00");
    RsvEnt_setNextInstance(r, now, now + 60);
    EXPECT_STREQ(r->nextInstance, ""); /* only a recurring reservation has one */
    r->options = RSV_OPT_RECURRING;
    RsvEnt_setNextInstance(r, now, now + 60);
    EXPECT_STREQ(r->nextInstance, "Wed Mar 13 10:00:20 2024 - Wed Mar 13 10:01:20 2024");
    fakemisc::release(r);

    char begin[32], end[32];
    RsvTimeWindow_toTimeRange("1:8:00-17:30", begin, end);
    EXPECT_STREQ(begin, "1:8:00");
    EXPECT_STREQ(end, "17:30");
}

} // namespace
