/* Disabled durations: reading disable texts, the merged period list and
 * the cells released and reserved around a change, the disabled days of a
 * week, pruning and the printable dates.  The clock stands on Wednesday
 * 2024-03-13 10:00:20 UTC. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "batch/tvq.resv/tvq.rsvplan.h"
#include "batch/tvq.resv/tvq.rsvreq.h"
#include "tests/batch/tvq.resv/fakemisc.h"

namespace {

using tqtest::local;

class RsvDisable : public ::testing::Test {
  protected:
    void SetUp() override { fakemisc::setUp(); }
};

std::string dayText(const tmDay &d) {
    return std::to_string(d.year) + "-" + std::to_string(d.mon + 1) + "-" + std::to_string(d.mday) + "/" +
           std::to_string(d.wday);
}

/* "y-m-d/wday..y-m-d/wday" of a period. */
std::string periodText(const rsvDisabledDuration *p) {
    return dayText(p->first) + ".." + dayText(p->last);
}

std::vector<std::string> periods(const RsvEnt *r) {
    std::vector<std::string> out;
    if (!r->disabledDurations) return out;
    for (LIST_ENTRY_T *e = r->disabledDurations->forw; e != (LIST_ENTRY_T *)r->disabledDurations; e = e->forw)
        out.push_back(periodText((rsvDisabledDuration *)e));
    return out;
}

TEST_F(RsvDisable, DisableTexts) {
    struct {
        const char *text;
        int future;
        std::string want; /* the period, or the error number */
    } cases[] = {
        {"5", 0, "2024-3-5/2..2024-3-5/2"}, /* the current month and year */
        {"3:5-3:9", 0, "2024-3-5/2..2024-3-9/6"},
        {"2027:3:5-2027:3:9", 0, "2027-3-5/5..2027-3-9/2"},
        {"2028:2:29", 0, "2028-2-29/2..2028-2-29/2"},
        {"2023:12:31-2024:1:1", 0, "2023-12-31/0..2024-1-1/1"},
        {"1900:1:1", 0, "1900-1-1/1..1900-1-1/1"},
        {"13", 1, "2024-3-13/3..2024-3-13/3"}, /* today is not in the past */
        {"2027:3:5-3:9", 0, "320"},            /* the two dates in different forms */
        {"2:30", 0, "320"},
        {"4:31", 0, "320"},
        {"2027:2:29", 0, "320"},
        {"13:1", 0, "320"},
        {"0", 0, "320"},
        {"1899:12:31", 0, "320"},
        {"2147483647:1:1", 0, "320"}, /* beyond the dates that can be counted */
        {"2024:0:5", 0, "320"},
        {"1:2:3:4", 0, "320"},
        {"", 0, "320"},
        {"x", 0, "320"},
        {"5x", 0, "320"},
        {"5-", 0, "320"},
        {"9-5", 0, "320"}, /* first after last */
        {"2024:3:9-2024:3:5", 0, "320"},
        {"12", 1, "334"},
        {"2024:3:12-2024:3:20", 1, "334"},
        {"2023:12:31", 1, "334"},
        {"12", 0, "2024-3-12/2..2024-3-12/2"},
    };
    for (auto &c : cases) {
        tvqerrno = 0;
        rsvDisabledDuration *d = createRsvDisableDuration(c.text, c.future);
        std::string got = d ? periodText(d) : std::to_string(tvqerrno);
        EXPECT_EQ(got, c.want) << c.text;
        free(d);
    }
    EXPECT_EQ(createRsvDisableDuration(nullptr, 0), nullptr);
    EXPECT_EQ(tvqerrno, 35);
}

TEST_F(RsvDisable, OneDateRefusesAWrongColonCount) {
    tmDay d{};
    EXPECT_EQ(fillInRsvDisableDurationDate("2024:3:5", &d, 2, 0), 0);
    EXPECT_EQ(dayText(d), "2024-3-5/2");
    for (int colons : {0, 1, 3, -1}) {
        tvqerrno = 0;
        EXPECT_EQ(fillInRsvDisableDurationDate("2024:3:5", &d, colons, 0), -1) << colons;
        EXPECT_EQ(tvqerrno, 320);
    }
}

/* A recurring slot reservation holding two hosts, and the periods given
 * as March days of 2024. */
RsvEnt *recurring(std::vector<std::pair<int, int>> days, const char *unit = "") {
    RsvEnt *r = fakemisc::make("r#1", "u", "8:00-17:00");
    r->options = RSV_OPT_RECURRING;
    r->rsvUnit = strdup(unit);
    fakemisc::setAlloc(r, {{"h1", 4, 0, 0}, {"h2", 2, 0, 0}});
    for (auto [a, b] : days) {
        rsvDisabledDuration *d =
            createRsvDisableDuration((std::to_string(a) + "-" + std::to_string(b)).c_str(), 0);
        RsvTimeTbl t{};
        EXPECT_EQ(RsvTimeTbl_addDurationToDisabledList(&t, r, d), 0);
    }
    return r;
}

std::string marchDays(int a, int b) {
    auto one = [](int d) {
        tmDay t;
        tmDay_getDayFromTime(local(2024, 3, d, 12, 0), &t);
        return dayText(t);
    };
    return one(a) + ".." + one(b);
}

TEST_F(RsvDisable, AddingKeepsPeriodsOrderedAndMerged) {
    struct {
        std::vector<std::pair<int, int>> before;
        std::pair<int, int> add;
        int rc;
        std::vector<std::pair<int, int>> after;
    } cases[] = {
        {{}, {10, 12}, 0, {{10, 12}}},
        {{{13, 15}}, {10, 12}, 0, {{10, 15}}}, /* touching the next one */
        {{{10, 12}}, {13, 15}, 0, {{10, 15}}}, /* touching the one before */
        {{{10, 15}}, {11, 14}, 325, {{10, 15}}},
        {{{10, 15}}, {10, 15}, 325, {{10, 15}}},
        {{{1, 3}}, {20, 25}, 0, {{1, 3}, {20, 25}}},
        {{{20, 25}}, {1, 3}, 0, {{1, 3}, {20, 25}}},
        {{{1, 3}, {20, 25}}, {6, 8}, 0, {{1, 3}, {6, 8}, {20, 25}}},
        {{{1, 3}, {6, 8}, {20, 25}}, {4, 5}, 0, {{1, 8}, {20, 25}}}, /* closes a gap */
        {{{1, 3}, {20, 25}}, {10, 30}, 0, {{1, 3}, {10, 30}}},       /* swallows a period */
        {{{10, 15}, {20, 25}}, {5, 22}, 0, {{5, 25}}},
        {{{1, 3}, {10, 15}}, {5, 11}, 0, {{1, 3}, {5, 15}}},
    };
    for (auto &c : cases) {
        RsvEnt *r = recurring(c.before);
        RsvTimeTbl t{};
        rsvDisabledDuration *d = createRsvDisableDuration(
            (std::to_string(c.add.first) + "-" + std::to_string(c.add.second)).c_str(), 0);
        ASSERT_NE(d, nullptr);
        tvqerrno = 0;
        EXPECT_EQ(RsvTimeTbl_addDurationToDisabledList(&t, r, d), c.rc ? -1 : 0);
        EXPECT_EQ(tvqerrno, c.rc);
        std::vector<std::string> want;
        for (auto [a, b] : c.after)
            want.push_back(marchDays(a, b));
        EXPECT_EQ(periods(r), want) << c.add.first << "-" << c.add.second;
        fakemisc::release(r);
    }
}

TEST_F(RsvDisable, AddingRefusesWhatIsMissingOrNotRecurring) {
    RsvTimeTbl t{};
    RsvEnt *r = recurring({});
    rsvDisabledDuration *d = createRsvDisableDuration("14", 0);
    EXPECT_EQ(RsvTimeTbl_addDurationToDisabledList(nullptr, r, d), -1);
    EXPECT_EQ(tvqerrno, 52);
    EXPECT_EQ(RsvTimeTbl_addDurationToDisabledList(&t, nullptr, d), -1);
    EXPECT_EQ(RsvTimeTbl_addDurationToDisabledList(&t, r, nullptr), -1);
    r->options = 0;
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_addDurationToDisabledList(&t, r, d), -1);
    EXPECT_EQ(tvqerrno, 52);
    EXPECT_EQ(r->disabledDurations, nullptr);
    free(d);
    fakemisc::release(r);
}

TEST_F(RsvDisable, DisablingADayFreesThatDayOfTheDatedPlannersOnly) {
    for (const char *unit : {"", "HOST"}) {
        RsvTimeTbl *t = RsvTimeTbl_new(nullptr);
        RsvEnt *r = recurring({}, unit);
        RsvTimeTbl_restoreEntry(t, r);
        ResPlannerList *list = RsvTimeTbl_getPlannerList(t, "h1");
        /* a dated planner for this week, holding r from the start */
        std::string now =
            std::to_string(local(2024, 3, 13, 12, 0)) + "-" + std::to_string(local(2024, 3, 13, 13, 0));
        int most = 0;
        ASSERT_EQ(
            ResPlannerList_map(list, t, "h1", now.c_str(), 0, ResPlannerEnt_getMaxRsv, &most, 1, nullptr), 0);
        EXPECT_EQ(most, 4) << unit;
        ASSERT_EQ(list->numEnts, 2);
        auto *recur = (ResPlanner *)list->forw, *dated = (ResPlanner *)list->forw->forw;
        ASSERT_EQ(RsvTimeTbl_addDurationToDisabledList(t, r, createRsvDisableDuration("14", 0)), 0);
        EXPECT_EQ(dated->cells[4][50].numReserved, 0) << unit; /* Thursday 8:20 */
        EXPECT_EQ(dated->cells[3][50].numReserved, 4) << unit;
        EXPECT_EQ(dated->cells[5][101].numReserved, 4) << unit;
        EXPECT_EQ(recur->cells[4][50].numReserved, 4) << unit;
        EXPECT_EQ(dated->cells[3][50].exclusive, *unit ? 1 : 0);
        /* a refused period leaves the cells as they were */
        EXPECT_EQ(RsvTimeTbl_addDurationToDisabledList(t, r, createRsvDisableDuration("14", 0)), -1);
        EXPECT_EQ(tvqerrno, 325);
        EXPECT_EQ(dated->cells[3][50].numReserved, 4);
        EXPECT_EQ(dated->cells[4][50].numReserved, 0);
        RsvTimeTbl_free(t);
    }
}

TEST_F(RsvDisable, NextInstancePeriod) {
    struct {
        const char *window;
        std::vector<std::pair<int, int>> disabled;
        std::string want;
    } cases[] = {
        {"8:00-17:00", {}, marchDays(14, 14)}, /* today's has begun */
        {"11:00-12:00", {}, marchDays(13, 13)},
        {"8:00-17:00", {{14, 15}}, marchDays(16, 16)},
        {"5:22:00-1:6:00", {}, marchDays(15, 18)}, /* Friday night to Monday morning */
        {"5:22:00-1:6:00", {{15, 15}}, marchDays(22, 25)},
    };
    for (auto &c : cases) {
        RsvEnt *r = recurring(c.disabled);
        free(r->timeWindow);
        r->timeWindow = strdup(c.window);
        r->duration = RsvTimeWindow_duration(c.window);
        rsvDisabledDuration *d = createNextDisableDuration(r);
        ASSERT_NE(d, nullptr) << c.window;
        EXPECT_EQ(periodText(d), c.want) << c.window;
        free(d);
        r->options = 0;
        EXPECT_EQ(createNextDisableDuration(r), nullptr);
        EXPECT_EQ(tvqerrno, 52);
        fakemisc::release(r);
    }
    EXPECT_EQ(createNextDisableDuration(nullptr), nullptr);
}

TEST_F(RsvDisable, DisabledDaysOfAWeek) {
    struct {
        std::vector<std::pair<std::string, std::string>> periods;
        int sunday; /* March 2024, or a February day as -day */
        std::vector<int> want;
    } cases[] = {
        {{{"3:9", "3:11"}, {"3:14", "3:14"}}, 10, {1, 1, 0, 0, 1, 0, 0}},
        {{{"3:1", "3:2"}, {"3:20", "3:21"}}, 10, {0, 0, 0, 0, 0, 0, 0}},
        {{{"2:28", "3:2"}}, -25, {0, 0, 0, 1, 1, 1, 1}}, /* over the end of a leap February */
        {{{"3:4", "3:5"}, {"3:6", "3:8"}, {"3:20", "3:30"}}, 3, {0, 1, 1, 1, 1, 1, 0}},
    };
    for (auto &c : cases) {
        RsvEnt *r = recurring({});
        for (auto &[a, b] : c.periods) {
            RsvTimeTbl t{};
            ASSERT_EQ(RsvTimeTbl_addDurationToDisabledList(
                          &t, r, createRsvDisableDuration((a + "-" + b).c_str(), 0)),
                      0);
        }
        tmDay first;
        tmDay_getDayFromTime(
            c.sunday > 0 ? local(2024, 3, c.sunday, 12, 0) : local(2024, 2, -c.sunday, 12, 0), &first);
        int flags[7];
        memset(flags, 0x55, sizeof flags);
        getDisabledDaysInWeek(&first, r, flags);
        EXPECT_EQ(std::vector<int>(flags, flags + 7), c.want) << c.sunday;
        fakemisc::release(r);
    }
    int untouched[7] = {9, 9, 9, 9, 9, 9, 9};
    getDisabledDaysInWeek(nullptr, nullptr, untouched);
    EXPECT_EQ(untouched[0], 9);
}

TEST_F(RsvDisable, PruningKeepsWhatEndsFromTheSundayTenDaysBack) {
    /* Wednesday the 13th: the cut-off is Sunday the 3rd; a period ending on
     * the 2nd goes, one ending on the 3rd stays. */
    RsvEnt *a = recurring({});
    RsvEnt *b = recurring({});
    for (const char *text : {"2024:2:20-2024:2:25", "2024:3:3-2024:3:4", "2024:3:20"}) {
        RsvTimeTbl t{};
        ASSERT_EQ(RsvTimeTbl_addDurationToDisabledList(&t, a, createRsvDisableDuration(text, 0)), 0) << text;
    }
    {
        RsvTimeTbl t{};
        ASSERT_EQ(
            RsvTimeTbl_addDurationToDisabledList(&t, b, createRsvDisableDuration("2024:2:1-2024:3:2", 0)), 0);
    }
    hTab ids;
    h_initTab_(&ids, 37);
    h_addEnt_(&ids, "a", nullptr)->hData = (int *)a;
    h_addEnt_(&ids, "b", nullptr)->hData = (int *)b;
    h_addEnt_(&ids, "none", nullptr);
    RsvTimeTbl_cleanDisabledDurations(&ids);
    EXPECT_EQ(periods(a), (std::vector<std::string>{marchDays(3, 4), marchDays(20, 20)}));
    EXPECT_EQ(b->disabledDurations, nullptr); /* emptied lists are dropped */
    RsvTimeTbl_cleanDisabledDurations(nullptr);
    h_freeTab_(&ids, HTAB_KEEP_DATA);
    fakemisc::release(a);
    fakemisc::release(b);
}

TEST_F(RsvDisable, PrintableDates) {
    struct {
        const char *text;
        int rc;
        const char *first, *last, *numeric;
    } cases[] = {
        {"1993:7:1", 1, "Thu Jul 1 1993", "Thu Jul 1 1993", "1993:7:1-1993:7:1"},
        {"1993:7:1-1993:7:1", 1, "Thu Jul 1 1993", "Thu Jul 1 1993", "1993:7:1-1993:7:1"},
        {"3:5-3:9", 2, "Tue Mar 5 2024", "Sat Mar 9 2024", "2024:3:5-2024:3:9"},
        {"2023:12:31-2024:1:1", 2, "Sun Dec 31 2023", "Mon Jan 1 2024", "2023:12:31-2024:1:1"},
        {"1", 1, "Fri Mar 1 2024", "Fri Mar 1 2024", "2024:3:1-2024:3:1"}, /* the past is no matter here */
    };
    for (auto &c : cases) {
        char *f = nullptr, *l = nullptr, *n = nullptr;
        EXPECT_EQ(tvq_getdisableddates(c.text, &f, &l, &n), c.rc) << c.text;
        EXPECT_STREQ(f, c.first);
        EXPECT_STREQ(l, c.last);
        EXPECT_STREQ(n, c.numeric);
        free(f);
        free(l);
        free(n);
    }
    char *f = (char *)"x", *l = (char *)"x", *n = (char *)"x";
    EXPECT_EQ(tvq_getdisableddates("2:30", &f, &l, &n), -1);
    EXPECT_EQ(tvqerrno, 320);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(tvq_getdisableddates(nullptr, &f, &l, &n), -1);
    EXPECT_EQ(tvqerrno, 35);
    EXPECT_EQ(tvq_getdisableddates("5", nullptr, &l, &n), -1);
    EXPECT_EQ(tvqerrno, 52);
}

} // namespace
