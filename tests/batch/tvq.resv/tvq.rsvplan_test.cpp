/* Weekly planners: which cells a window covers, recurring and dated weeks,
 * and the reservable allocation of a request.  The clock stands on
 * Wednesday 2024-03-13 10:00:20 UTC (week of Sunday 2024-03-10). */
// The program clock first: the fake clock replaces the C library one.
#include "base/lib/lib.clock.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.rsvplan.h"
#include "tests/batch/tvq.resv/fakemisc.h"

namespace {

using tqtest::local;

// The fixture gives each test a fresh table and three hosts. The totals expected further down show
// what the figures mean: h1 has 4 to reserve, h2 has 2, and big, whose first figure is
// RSV_UNLIMITED, offers its second figure, 16.
class RsvPlan : public ::testing::Test {
  protected:
    void SetUp() override {
        fakemisc::setUp();
        fakemisc::hosts["h1"] = {4, 0, 0, 0, 1};
        fakemisc::hosts["h2"] = {2, 0, 0, 0, 1};
        fakemisc::hosts["big"] = {RSV_UNLIMITED, 16, 0, 0, 1};
        t = RsvTimeTbl_new(nullptr);
    }
    void TearDown() override { RsvTimeTbl_free(t); }
    RsvTimeTbl *t = nullptr;
};

/* The covered cells of one day as "a-b" ranges joined by ','. */
std::string covered(const ResPlanner *p, int day) {
    // A cell is ten minutes, so cell c starts at minute 10*c and 8:00 is cell 48. Adjoining cells
    // merge into one range whatever their counts are, so a change of numReserved inside a range
    // does not show here.
    std::string out;
    for (int c = 0; c < RSV_CELLS_PER_DAY; c++) {
        if (!p->cells[day][c].numReserved) continue;
        int e = c;
        while (e + 1 < RSV_CELLS_PER_DAY && p->cells[day][e + 1].numReserved)
            e++;
        if (!out.empty()) out += ",";
        out += std::to_string(c) + "-" + std::to_string(e);
        // Jumping to the end of the range is enough, as the loop's own step then passes cell e+1,
        // which is known to be free or past the day.
        c = e;
    }
    return out;
}

std::vector<std::string> week(const ResPlanner *p) {
    std::vector<std::string> w;
    for (int d = 0; d < 7; d++)
        w.push_back(covered(p, d));
    return w;
}

std::string epochWindow(time_t b, time_t e) {
    return std::to_string(b) + "-" + std::to_string(e);
}

// Entry 0 is the recurring planner and the dated ones follow in week order. The cast relies on the
// list links standing at the start of a ResPlanner. There is no bound on the walk, so i must be
// below numEnts.
ResPlanner *plannerAt(ResPlannerList *l, int i) {
    LIST_ENTRY_T *e = l->forw;
    while (i-- > 0)
        e = e->forw;
    return (ResPlanner *)e;
}

TEST_F(RsvPlan, WindowsCoverTheirCells) {
    const std::string all = "0-143";
    // The begin is rounded down and the end up to whole cells: 8:05 falls in cell 48, and 9:55
    // lies inside cell 59, which is therefore covered too. Days count from Sunday as 0, so
    // 5:18:00-1:6:00 runs from Friday evening over the end of the week into Monday morning. Equal
    // ends, as in 0:0:0-0:0:0, mean the whole week, and a text that is no window covers nothing.
    struct {
        const char *window;
        std::vector<std::string> days; /* Sunday first */
    } cases[] = {
        {"8:05-9:55", std::vector<std::string>(7, "48-59")},
        {"22:00-6:00", std::vector<std::string>(7, "0-35,132-143")},
        {"5:18:00-1:6:00", {all, "0-35", "", "", "", "108-143", all}},
        {"2:10:00-3:12:00", {"", "", "60-143", "0-71", "", "", ""}},
        {"0:0:0-0:0:0", std::vector<std::string>(7, all)},
        {"7:23:00-1:1:00", {"138-143", "0-5", "", "", "", "", ""}}, /* 7 is Sunday */
        {"no-window", std::vector<std::string>(7, "")},
    };
    for (auto &c : cases) {
        ResPlanner p{};
        int one = 1;
        // The cell function gets the pointer to one for every covered cell. A null reservation
        // means that there are no disabled days to leave out.
        ResPlanner_map(&p, c.window, ResPlannerEnt_incr, &one, nullptr);
        EXPECT_EQ(week(&p), c.days) << c.window;
    }
}

TEST_F(RsvPlan, CellFunctions) {
    ResPlannerEnt cell{};
    int n = 3, max = 1, status[3] = {0, 0, 0};
    // The three status calls meet the cell free, then reserved, then exclusive. They add to the
    // counters rather than set them, which is why all three stand at 1 at the end.
    ResPlannerEnt_getStatus(&cell, status);
    ResPlannerEnt_incr(&cell, &n);
    // The maximum is raised in place from 1 to the 3 reserved in the cell.
    ResPlannerEnt_getMaxRsv(&cell, &max);
    EXPECT_EQ(max, 3);
    ResPlannerEnt_getStatus(&cell, status);
    ResPlannerEnt_allocExcl(&cell, &n);
    ResPlannerEnt_getStatus(&cell, status);
    EXPECT_EQ(cell.exclusive, 1);
    ResPlannerEnt_deallocExcl(&cell, nullptr);
    EXPECT_EQ(cell.numReserved, 0);
    EXPECT_EQ(cell.exclusive, 0);
    ResPlannerEnt_incr(&cell, &n);
    ResPlannerEnt_decr(&cell, &n);
    EXPECT_EQ(cell.numReserved, 0);
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 1);
    EXPECT_EQ(status[2], 1);
}

TEST_F(RsvPlan, DisabledInstancesOfAWrappingWindowStayUntouched) {
    RsvEnt *r = fakemisc::make("r#1", "u", "22:00-6:00");
    r->options = RSV_OPT_RECURRING;
    /* Sunday 2024-03-10 is disabled */
    ASSERT_EQ(RsvTimeTbl_addDurationToDisabledList(t, r, createRsvDisableDuration("10", 0)), 0);
    ResPlanner p{};
    // The planner needs its week, since the disabled day is a calendar date and the window itself
    // names no date.
    RsvTime_toWeek(local(2024, 3, 13, 12, 0), &p.week);
    int one = 1;
    ResPlanner_map(&p, r->timeWindow, ResPlannerEnt_incr, &one, r);
    std::vector<std::string> want(7, "0-35,132-143");
    // An instance belongs to the day it begins on. Disabling Sunday's takes away Sunday 132-143
    // and also Monday 0-35, while Sunday 0-35 belongs to the Saturday before and stays.
    want[0] = "0-35"; /* Saturday's instance of last week reaches in */
    want[1] = "132-143";
    EXPECT_EQ(week(&p), want);
    fakemisc::release(r);
}

TEST_F(RsvPlan, OneTimeWindowsUseTheDatedPlannersOfTheirWeeks) {
    RsvEnt *rec = fakemisc::make("rec#1", "u", "8:00-9:00");
    rec->options = RSV_OPT_RECURRING;
    fakemisc::setAlloc(rec, {{"h1", 1, 0, 0}});
    RsvTimeTbl_restoreEntry(t, rec);

    // The window runs from a Saturday evening to the next Tuesday, so it crosses one week boundary
    // and needs two dated planners beside the recurring one.
    RsvEnt *once = fakemisc::make("once#1", "u",
                                  epochWindow(local(2024, 3, 16, 20, 0), local(2024, 3, 19, 10, 0)).c_str());
    fakemisc::setAlloc(once, {{"h1", 2, 0, 0}});
    RsvTimeTbl_restoreEntry(t, once);

    ResPlannerList *l = RsvTimeTbl_getPlannerList(t, "h1");
    ASSERT_EQ(l->numEnts, 3);
    std::vector<std::string> recurring(7, "48-53");
    EXPECT_EQ(week(plannerAt(l, 0)), recurring);
    ResPlanner *w1 = plannerAt(l, 1), *w2 = plannerAt(l, 2);
    EXPECT_EQ(w1->week.first.mday, 10);
    EXPECT_EQ(w2->week.first.mday, 17);
    /* each dated planner also carries the recurring reservation */
    std::vector<std::string> first = recurring, second = recurring;
    // 20:00 is cell 120 and 10:00 on Tuesday ends with cell 59. On Sunday to Tuesday of the second
    // week the recurring cells 48-53 vanish inside the longer ranges.
    first[6] = "48-53,120-143";
    second[0] = second[1] = "0-143";
    second[2] = "0-59";
    EXPECT_EQ(week(w1), first);
    EXPECT_EQ(week(w2), second);
    // Cell 50 is Monday 8:20, where the 1 of rec#1 and the 2 of once#1 add up.
    EXPECT_EQ(w2->cells[1][50].numReserved, 3);
    EXPECT_STREQ(w1->name, "Resource Weekly Planner for host <h1>");
    EXPECT_STREQ(l->name, "Planner list for host <h1>");

    /* removing gives the cells back and makes no planner */
    ASSERT_EQ(RsvTimeTbl_removeEntry(t, "once#1"), 0);
    // w2 is read again after the removal, so the planner must outlive the reservation that caused
    // it to be made.
    EXPECT_EQ(week(w2), recurring);
    EXPECT_EQ(l->numEnts, 3);
}

TEST_F(RsvPlan, AOneTimeWindowOverTheEndOfSummerTimeTouchesEachWeekOnce) {
    /* Berlin leaves summer time on Sunday 2024-10-27: a week of seconds
     * after Sunday 2024-10-27 00:30 is Saturday 23:30, still that week. */
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // The zone must be changed before local() works out the two ends, or they would be UTC times.
    RsvEnt *once = fakemisc::make("dst#1", "u",
                                  epochWindow(local(2024, 10, 20, 0, 30), local(2024, 11, 5, 10, 0)).c_str());
    fakemisc::setAlloc(once, {{"h1", 1, 0, 0}});
    RsvTimeTbl_restoreEntry(t, once);
    ResPlannerList *l = RsvTimeTbl_getPlannerList(t, "h1");
    ASSERT_EQ(l->numEnts, 4); /* the recurring planner and three weeks */
    std::vector<int> sundays;
    // A week visited twice would show 2 in its cells, so the highest count over all three weeks
    // tells whether one was repeated.
    int most = 0;
    for (int i = 1; i < 4; i++) {
        ResPlanner *p = plannerAt(l, i);
        sundays.push_back(p->week.first.mday);
        for (int d = 0; d < 7; d++)
            for (int c = 0; c < RSV_CELLS_PER_DAY; c++)
                most = std::max(most, p->cells[d][c].numReserved);
    }
    EXPECT_EQ(sundays, (std::vector<int>{20, 27, 3}));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(covered(plannerAt(l, 3), 2), "0-59"); /* Tuesday 2024-11-05 until 10:00 */
    // The entry is removed while Berlin time still holds, so that its ends fall on the same local
    // days as when it was added.
    ASSERT_EQ(RsvTimeTbl_removeEntry(t, "dst#1"), 0);
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST_F(RsvPlan, AWindowPastTheCalendarHasNoWeeks) {
    /* A status line from a damaged file may carry any number: a window
     * whose ends lie beyond the year 9999 (or before 1970) reserves
     * nothing instead of counting dates past what a day number holds. */
    for (std::string w : {epochWindow(17000036000070, 17000036007270), epochWindow(-7200, -3600),
                          std::string("9223372036854775807-9223372036854775807")}) {
        RsvEnt *far = fakemisc::make("far#1", "u", w.c_str());
        fakemisc::setAlloc(far, {{"h1", 1, 0, 0}});
        RsvTimeTbl_restoreEntry(t, far);
        ResPlannerList *l = RsvTimeTbl_getPlannerList(t, "h1");
        EXPECT_EQ(l->numEnts, 1) << w; /* the recurring planner only */
        EXPECT_EQ(week(plannerAt(l, 0)), std::vector<std::string>(7, "")) << w;
        // The entry is in the table although it reserved no cell, and it has to go before the next
        // round uses the same ID.
        ASSERT_EQ(RsvTimeTbl_removeEntry(t, "far#1"), 0) << w;
    }
}

TEST_F(RsvPlan, ReservableAllocation) {
    // busy#1 holds 3 of the 4 on h1 in cells 48-53. Requests from 8:30 meet it in cells 51-53 and
    // find 1 left, while those from 10:00 do not meet it.
    RsvEnt *busy = fakemisc::make("busy#1", "u", "8:00-9:00");
    busy->options = RSV_OPT_RECURRING;
    fakemisc::setAlloc(busy, {{"h1", 3, 0, 0}});
    RsvTimeTbl_restoreEntry(t, busy);

    std::vector<const char *> hosts = {"h1", "nosuch", "h2", "big"};
    // Without a unit the result is the sum of the counts, and a min of 2 caps what a host gives,
    // so big falls from 16 to 2. With the unit host, in either case of letters, the result is the
    // number of hosts: h1 drops out while partly reserved, and the others come with their full
    // counts. The unknown host is passed over without an error.
    struct {
        const char *window;
        const char *unit;
        int options, min;
        int total;
        std::vector<std::pair<std::string, int>> alloc;
    } cases[] = {
        {"8:30-10:00", "", 0x1 | RSV_OPT_RECURRING, 0, 1 + 2 + 16, {{"h1", 1}, {"h2", 2}, {"big", 16}}},
        {"8:30-10:00", "", 0x1 | RSV_OPT_RECURRING, 2, 2 + 2 + 1, {{"h1", 1}, {"h2", 2}, {"big", 2}}},
        {"8:30-10:00", "host", 0x1 | RSV_OPT_RECURRING, 1, 2, {{"h2", 2}, {"big", 16}}},
        {"10:00-11:00", "HOST", 0x1 | RSV_OPT_RECURRING, 1, 3, {{"h1", 4}, {"h2", 2}, {"big", 16}}},
    };
    for (auto &c : cases) {
        addRsvRequest q = fakemisc::request(hosts, c.window, c.min, 0, c.unit, c.options);
        int n = -1;
        ResAlloc *a = nullptr;
        EXPECT_EQ(RsvTimeTbl_getReservableAlloc(t, &q, &n, &a, nullptr), c.total)
            << c.window << c.unit << c.min;
        std::vector<std::pair<std::string, int>> got;
        for (int i = 0; i < n; i++)
            got.push_back({a[i].resName, a[i].count});
        EXPECT_EQ(got, c.alloc) << c.window << c.unit << c.min;
        RsvEnt_freeAllocVector(&a, n);
    }
    /* a one-time question for a week without a dated planner sees the
     * recurring reservation and leaves no planner behind */
    std::string next = epochWindow(local(2024, 3, 20, 8, 0), local(2024, 3, 20, 8, 30));
    // The window covers cells 48-50 of the next Wednesday, where the recurring 3 leave 1 of 4.
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", next.c_str(), 0, nullptr), 1);
    EXPECT_EQ(RsvTimeTbl_getPlannerList(t, "h1")->numEnts, 1);

    addRsvRequest sys = fakemisc::request(hosts, "8:30-10:00", 0, 0, "", RSV_OPT_SYSTEM | RSV_OPT_RECURRING);
    int n = 0;
    ResAlloc *a = nullptr;
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_getReservableAlloc(t, &sys, &n, &a, nullptr), -1);
    EXPECT_EQ(tvqerrno, 190);
    EXPECT_EQ(RsvTimeTbl_getReservableAlloc(t, nullptr, &n, &a, nullptr), -1);
    EXPECT_EQ(tvqerrno, 52);
}

// It has the signature of malloc, so it can stand in the table's own allocation pointer and make
// just that allocation fail.
void *noMemory(size_t) {
    return nullptr;
}

TEST_F(RsvPlan, APlannerListTheHostTableCannotHoldIsNotHandedOut) {
    // The list of h1 must be in the table before the pointer is swapped, because later in the test
    // it is found rather than entered.
    ASSERT_NE(RsvTimeTbl_getPlannerList(t, "h1"), nullptr);
    malloc_t tableMalloc = t->hostTab.malloc;
    t->hostTab.malloc = noMemory; /* the host table can take no new entry */
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_getPlannerList(t, "h2"), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_NO_MEM);
    /* The reservable allocation leaves out the host it cannot plan for. */
    std::vector<const char *> hosts = {"h2", "h1"};
    addRsvRequest q = fakemisc::request(hosts, "8:00-9:00", 0, 0, "", 0x1 | RSV_OPT_RECURRING);
    int n = -1;
    ResAlloc *a = nullptr;
    // All 4 of h1 are offered and h2 is left out, so one host that cannot be planned for does not
    // fail the request.
    EXPECT_EQ(RsvTimeTbl_getReservableAlloc(t, &q, &n, &a, nullptr), 4);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(a[0].resName, "h1");
    RsvEnt_freeAllocVector(&a, n);

    t->hostTab.malloc = tableMalloc;
    ResPlannerList *l = RsvTimeTbl_getPlannerList(t, "h2");
    ASSERT_NE(l, nullptr) << "a later call makes the list";
    EXPECT_EQ(l->numEnts, 1);
    // Getting the same pointer twice shows that the list was entered in the table this time.
    EXPECT_EQ(RsvTimeTbl_getPlannerList(t, "h2"), l);
}

TEST_F(RsvPlan, PlannerSummaryAndHostUnitUpdate) {
    RsvEnt *r = fakemisc::make("r#1", "u", "8:00-9:00");
    r->options = RSV_OPT_RECURRING;
    r->rsvUnit = strdup("host");
    fakemisc::setAlloc(r, {{"h1", 4, 0, 0}});
    RsvTimeTbl_restoreEntry(t, r);
    int nFree = 0, nShared = 0, nExcl = 0;
    Rsv_getPlannerSummary(t, "h1", "8:30-9:30", 1, nullptr, &nFree, &nShared, &nExcl);
    // The reservation takes cells 48-53 and the question covers 51-56. Cells 51-53 are exclusive
    // because of the unit host and 54-56 are free, three of either kind on seven days.
    EXPECT_EQ(nExcl, 7 * 3);
    EXPECT_EQ(nFree, 7 * 3);
    EXPECT_EQ(nShared, 0);
    Rsv_updateAlloc4HostAR(t, r, &r->alloc[0], 2);
    EXPECT_EQ(r->alloc[0].count, 2);
    // With the count lowered to 2, the other 2 of h1's 4 can be reserved again.
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-8:10", 1, nullptr), 2);
    // A negative count is ignored and the allocation keeps its 2.
    Rsv_updateAlloc4HostAR(t, r, &r->alloc[0], -1);
    EXPECT_EQ(r->alloc[0].count, 2);
}

} // namespace
