/* Weekly slot planners: the mapping of a window onto the cells of a week,
 * the cell functions, and the reservable allocation of a request. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/calendar.h"
#include "batch/tvq.resv/tvq.rsvent.int.h"
#include "batch/tvq.resv/tvq.rsvplan.h"

namespace {

/* A one-time window longer than this many weeks is not walked: no real
 * reservation gets near it, and a corrupt window must not hang the owner. */
const int MAX_WEEKS = 5300;

// Gives the date as one integer whose decimal digits are year, month, day. Code below takes it
// apart again with % 100, / 100 % 100 and / 10000, so the layout must not change.
int packedDay(const struct tmDay &d) {
    return dateToInt(d.year, d.mon, d.mday);
}

// Hour and minute are kept beside the cell because the cell is rounded: two times inside one cell
// can only be put in order by the unrounded values.
struct Side {
    int day = 0;
    int cell = 0;
    int hour = 0;
    int minute = 0;
};

/* One side of a planner window; false when it cannot be read. */
bool readSide(const std::string &text, bool begin, Side &s) {
    // This text stands for the edge of the week on either side: the start of day 0 for a begin,
    // the end of day 6 for an end.
    if (text == "0:0:0") {
        s.day = begin ? 0 : 6;
        s.cell = begin ? 0 : RSV_CELLS_PER_DAY;
        s.hour = begin ? 0 : 24;
        return true;
    }
    std::string word = text;
    /* An end at 24:00 closes its day; the clock reader stops at 23. */
    bool midnight = false;
    // Only an exact 24:00 qualifies, alone or after a day and colon. "5:24:00" is handed to the
    // reader as "5:23:00" and the flag restores hour 24 afterwards, while "24:10" goes to the
    // reader unchanged.
    if (!begin) {
        size_t at = word.size() >= 4 ? word.rfind("24:") : std::string::npos;
        if (at != std::string::npos && (at == 0 || word[at - 1] == ':') &&
            std::stoi("0" + word.substr(at + 3)) == 0 &&
            word.find_first_not_of("0", at + 3) == std::string::npos) {
            word.replace(at, 2, "23");
            midnight = true;
        }
    }
    float minute = 0, hour = 0;
    int day = 0;
    if (parse_time_ex(word.data(), &minute, &hour, &day) < 0) return false;
    s.day = day;
    s.hour = midnight ? 24 : (int)hour;
    s.minute = midnight ? 0 : (int)minute;
    // Cells are ten minutes long. A begin rounds down and an end rounds up, so a partly used cell
    // counts as used: 9:05 gives cell 54 as a begin and 55 as an end, which is the first cell not
    // covered.
    s.cell = begin ? 6 * s.hour + s.minute / 10 : 6 * s.hour + (s.minute + 9) / 10;
    if (s.cell < 0) s.cell = 0;
    if (s.cell > RSV_CELLS_PER_DAY) s.cell = RSV_CELLS_PER_DAY;
    return true;
}

// The range is half open, [from, to), and an empty or reversed range calls nothing. The callback
// alters or reads the cell in place.
void cellsOf(ResPlanner *p, int day, int from, int to, ResCellFunc f, void *arg) {
    for (int c = from; c < to && c < RSV_CELLS_PER_DAY; c++)
        f(&p->cells[day][c], arg);
}

// Year 0 marks the planner that belongs to no particular week; newPlanner leaves it so when it
// gets no week.
bool isDated(const ResPlanner *p) {
    return p->week.first.year != 0;
}

// The zeroed block means every cell starts with no reservation and not exclusive. The caller owns
// the result and releases it with freePlanner_t, or hands it to a list.
ResPlanner *newPlanner(const char *host, const struct rsvWeek *week) {
    auto *p = (ResPlanner *)rsvCalloc(1, sizeof(ResPlanner), "newPlanner");
    if (!p) return nullptr;
    p->name = tq_onNoMemory(
        [&] {
            std::string name = std::string("Resource Weekly Planner for host <") + (host ? host : "") + ">";
            return rsvStrdup(name.c_str());
        },
        [] { return (char *)nullptr; });
    // A failure to build the name and a failure to copy it both end here, so a planner without a
    // name is never returned.
    if (!p->name) {
        free(p);
        return nullptr;
    }
    if (week) p->week = *week;
    return p;
}

/* The weeks of a one-time window "begin-end"; false when it is not one. */
/* The last second of the year 9999: the weeks of a window are counted by
 * calendar date, and a time past this is no reservation's end. */
const time_t kLastWindowTime = 253402300799;

bool epochWindow(const char *window, time_t &b, time_t &e) {
    const char *dash = window ? strchr(window, '-') : nullptr;
    if (!dash) return false;
    char *end = nullptr;
    b = (time_t)strtoll(window, &end, 10);
    // The first number must end exactly at the first dash. This rejects weekly texts such as
    // "1:9:0-3:17:0", where reading stops at the colon, and also a negative begin.
    if (end != dash) return false;
    e = (time_t)strtoll(dash + 1, &end, 10);
    return *end == '\0' && b >= 0 && b <= kLastWindowTime && e >= 0 && e <= kLastWindowTime;
}

} // namespace

// The cell functions share one signature so the mapping can apply any of them; here the argument
// points to an int that is added to each visited cell.
void ResPlannerEnt_incr(ResPlannerEnt *cell, void *count) {
    cell->numReserved += *(int *)count;
}
void ResPlannerEnt_decr(ResPlannerEnt *cell, void *count) {
    cell->numReserved -= *(int *)count;
}
// Keeps a running maximum across cells, so the caller sets *max to 0 before the first call. The
// peak is what counts: a reservation needs its slots in every cell of its window.
void ResPlannerEnt_getMaxRsv(ResPlannerEnt *cell, void *max) {
    int *m = (int *)max;
    if (cell->numReserved > *m) *m = cell->numReserved;
}
// Sets the count instead of adding to it, so mapping the same window again with a new amount
// replaces the old one.
void ResPlannerEnt_allocExcl(ResPlannerEnt *cell, void *count) {
    cell->numReserved = *(int *)count;
    cell->exclusive = 1;
}
void ResPlannerEnt_deallocExcl(ResPlannerEnt *cell, void *) {
    cell->numReserved = 0;
    cell->exclusive = 0;
}
// Fills three counters: [0] free, [1] shared, [2] exclusive. The exclusive flag is tested first,
// so an exclusive cell with a count of 0 is still not free.
void ResPlannerEnt_getStatus(ResPlannerEnt *cell, void *counts) {
    int *c = (int *)counts;
    if (cell->exclusive)
        c[2]++;
    else if (cell->numReserved == 0 && cell->numOther == 0)
        c[0]++;
    else
        c[1]++;
}

// The system option overrides the unit: such a reservation is not treated as host based even if
// its unit says "host". The comparison ignores case.
int Rsv_isHostUnit(int options, const char *unit) {
    return !(options & RSV_OPT_SYSTEM) && unit && strcasecmp(unit, "host") == 0;
}

// The job limit is the capacity, and the slot count is used only when that limit is unlimited.
int Rsv_hostSlots(const struct rsvHostView *h) {
    if (!h) return 0;
    return h->maxJobs == RSV_UNLIMITED ? h->numSlots2 : h->maxJobs;
}

void freePlanner_t(ResPlanner *p) {
    if (!p) return;
    free(p->name);
    free(p);
}

// The cast relies on the list links being at the start of ResPlanner; the list code and this file
// convert between the two types freely.
static void destroyPlannerEntry(LIST_ENTRY_T *e) {
    freePlanner_t((ResPlanner *)e);
}

void freePlanner(ResPlannerList *list) {
    if (list) listDestroy(list, destroyPlannerEntry);
}

int ResPlanner_isOutdated(const ResPlanner *, const struct rsvWeek *) {
    return 0;
}

void ResPlannerList_trimOutdatedPlanners(ResPlannerList *list) {
    if (!list) return;
    struct rsvWeek *now = Rsv_thisWeek();
    for (LIST_ENTRY_T *e = list->forw; e != (LIST_ENTRY_T *)list;) {
        // The successor is read first because the entry may be freed before the loop moves on.
        LIST_ENTRY_T *next = e->forw;
        if (ResPlanner_isOutdated((ResPlanner *)e, now)) {
            listRemoveEntry(list, e);
            freePlanner_t((ResPlanner *)e);
        }
        e = next;
    }
}

// Only the first day of the week is compared, weekday included, so a week built by hand must set
// wday as well. The undated planner has year 0 and matches no real week.
int ResPlanner_equal(const ResPlanner *p, const struct rsvWeek *w) {
    if (!p || !w) return 0;
    const struct tmDay &a = p->week.first, &b = w->first;
    return a.mday == b.mday && a.wday == b.wday && a.mon == b.mon && a.year == b.year;
}

// Returns the host's list, creating it on first use. The table keeps ownership, so callers must
// not free it. On failure the result is null and tvqerrno is TVQE_NO_MEM.
ResPlannerList *RsvTimeTbl_getPlannerList(RsvTimeTbl *t, const char *host) {
    if (!t || !host) return nullptr;
    if (!t->hostTab.slotPtr) h_initTab_(&t->hostTab, 37);
    if (hEnt *e = h_getEnt_(&t->hostTab, host); e && e->hData) return (ResPlannerList *)e->hData;
    ResPlannerList *list = tq_onNoMemory(
        [&] {
            std::string name = std::string("Planner list for host <") + host + ">";
            return listCreate(name.c_str());
        },
        [] { return (ResPlannerList *)nullptr; });
    // Each new list starts with one undated planner, which takes the recurring reservations even
    // while no dated week exists.
    ResPlanner *p = list ? newPlanner(host, nullptr) : nullptr;
    if (!p) {
        if (list) listDestroy(list, nullptr);
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    listInsertEntryAtBack(list, (LIST_ENTRY_T *)p);
    hEnt *e = h_addEnt_(&t->hostTab, host, nullptr);
    if (!e) {
        /* Not filed, the list would be lost to the table: ask again later. */
        freePlanner(list);
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    e->hData = (int *)list;
    return list;
}

// Calls f once for each cell the window covers in this planner's week. A window is either daily,
// running over the end of the week, or inside the week; an unreadable one calls nothing.
void ResPlanner_map(ResPlanner *p, const char *window, ResCellFunc f, void *arg, const RsvEnt *r) {
    if (!p || !window || !f) return;
    Side b, e;
    if (strcmp(window, "0:0:0-0:0:0") == 0) {
        e.day = 6;
        e.cell = RSV_CELLS_PER_DAY;
    } else {
        const char *dash = strchr(window, '-');
        if (!dash) return;
        if (!readSide(std::string(window, dash), true, b) || !readSide(dash + 1, false, e)) return;
    }
    // Day 0 on both sides means no weekday was given, so the window repeats daily.
    bool daily = b.day == 0 && e.day == 0;
    bool wrap = daily && (b.hour > e.hour || (b.hour == e.hour && b.minute > e.minute));
    // Begin and end can share a cell when a window wraps. For 9:05 to 9:02 the cells are 54 and
    // 55; lowering the end to 54 keeps cell 54 from being visited twice in one day.
    if (wrap && b.cell < e.cell) e.cell = b.cell;

    int cur[7] = {}, prev[7] = {};
    // An occurrence is dropped as a whole according to the day it begins on. Last week's disabled
    // days are needed too, because an occurrence begun then may end in this one. The undated
    // planner has no calendar days, so nothing is dropped there.
    if (isDated(p) && r && (r->options & RSV_OPT_RECURRING) && r->disabledDurations) {
        getDisabledDaysInWeek(&p->week.first, r, cur);
        int before = nextDays(packedDay(p->week.first), -7);
        struct tmDay pf = {before % 100, 0, before / 100 % 100, before / 10000};
        getDisabledDaysInWeek(&pf, r, prev);
    }

    if (daily) {
        for (int d = 0; d < 7; d++) {
            if (!wrap) {
                if (!cur[d]) cellsOf(p, d, b.cell, e.cell, f, arg);
                continue;
            }
            if (!cur[d]) cellsOf(p, d, b.cell, RSV_CELLS_PER_DAY, f, arg);
            // The early part of a day belongs to the occurrence begun the day before; for day 0
            // that is day 6 of last week. With 20:00 to 6:00, cells from 120 on follow today's
            // flag and cells 0 to 35 follow yesterday's.
            if (!(d == 0 ? prev[6] : cur[d - 1])) cellsOf(p, d, 0, e.cell, f, arg);
        }
        return;
    }
    // A day given as 7 becomes index 0, while 0 itself was needed above to recognise daily
    // windows.
    int bd = b.day % 7, ed = e.day % 7;
    if (ed < bd) {
        /* This week's instance runs into next week; last week's ends here. */
        int d = cur[bd] ? 0 : bd, c = cur[bd] ? 0 : b.cell;
        if (d == 0 && cur[bd] && prev[bd]) return;
        for (int steps = 0; steps < 8; steps++) {
            if (d == ed) {
                cellsOf(p, d, c, e.cell, f, arg);
                return;
            }
            cellsOf(p, d, c, RSV_CELLS_PER_DAY, f, arg);
            d = (d + 1) % 7;
            c = 0;
            if (d == 0 && prev[bd]) return;
        }
        return;
    }
    if (cur[bd]) return;
    // The first and last days are cut at the window's cells and the days between are taken whole:
    // 1:9:0 to 3:17:0 covers day 1 from cell 54, all of day 2, and day 3 up to cell 101.
    for (int d = bd; d <= ed; d++)
        cellsOf(p, d, d == bd ? b.cell : 0, d == ed ? e.cell : RSV_CELLS_PER_DAY, f, arg);
}

// A recurring window is applied to every planner in the list, dated or not. A one-time window is
// split into weeks, each applied to the planner of that week. Returns -1 with tvqerrno set when
// memory runs out, and 0 otherwise, also for a window that cannot be read.
int ResPlannerList_map(ResPlannerList *list, RsvTimeTbl *t, const char *host, const char *window,
                       int recurring, ResCellFunc f, void *arg, int create, const RsvEnt *r) {
    if (!list || !window || !f) return 0;
    if (recurring) {
        ResPlannerList_trimOutdatedPlanners(list);
        for (LIST_ENTRY_T *e = list->forw; e != (LIST_ENTRY_T *)list; e = e->forw)
            ResPlanner_map((ResPlanner *)e, window, f, arg, r);
        return 0;
    }
    time_t b, e;
    if (!epochWindow(window, b, e)) return 0;
    struct rsvWeek first, last;
    RsvTime_toWeek(b, &first);
    RsvTime_toWeek(e, &last);
    int firstDay = packedDay(first.first), lastDay = packedDay(last.first);
    int weeks = evalNumWeeks(getNowday(b), getNowday(e));
    if (weeks > MAX_WEEKS) weeks = MAX_WEEKS;
    for (int i = 0; i < weeks; i++) {
        /* Week i is counted by date from the week of the begin: seven days of
         * seconds from a time near midnight can land in the same week again
         * where daylight saving time ends, and that week would be reserved
         * twice. */
        int day = nextDays(firstDay, 7 * i);
        int sat = nextDays(day, 6);
        struct rsvWeek w = {{day % 100, 0, day / 100 % 100, day / 10000},
                            {sat % 100, 6, sat / 100 % 100, sat / 10000}};
        std::string pw;
        // Only the first week keeps the real begin and only the last the real end. Over three
        // weeks the pieces are "begin-0:0:0", "0:0:0-0:0:0" and "0:0:0-end".
        if (!tq_withMemory([&] {
                pw = i == 0 ? RsvTime_toTavTimexpr(b) : "0:0:0";
                pw += "-";
                pw += day == lastDay ? RsvTime_toTavTimexpr(e) : "0:0:0";
            })) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }

        ResPlanner *p = nullptr;
        for (LIST_ENTRY_T *x = list->forw; x != (LIST_ENTRY_T *)list; x = x->forw)
            if (ResPlanner_equal((ResPlanner *)x, &w)) {
                p = (ResPlanner *)x;
                break;
            }
        bool temporary = false;
        if (!p) {
            if (!(p = newPlanner(host, &w))) {
                tvqerrno = TVQE_NO_MEM;
                return -1;
            }
            /* A new week starts from the host's recurring reservations. */
            if (t && t->idTab.slotPtr) {
                sTab cur;
                for (hEnt *he = h_firstEnt_(&t->idTab, &cur); he; he = h_nextEnt_(&cur)) {
                    auto *o = (RsvEnt *)he->hData;
                    if (!o || !(o->options & RSV_OPT_RECURRING)) continue;
                    for (int k = 0; o->alloc && k < o->numAlloc; k++)
                        if (o->alloc[k].resName && host && strcmp(o->alloc[k].resName, host) == 0) {
                            int n = o->alloc[k].count;
                            ResPlanner_map(p, o->timeWindow, ResPlannerEnt_incr, &n, o);
                        }
                }
            }
            if (create)
                listInsertEntryAtBack(list, (LIST_ENTRY_T *)p);
            else
                temporary = true;
        }
        ResPlanner_map(p, pw.c_str(), f, arg, r);
        // Without create the planner served only to answer this query, so asking about a future
        // week does not make the list grow.
        if (temporary) freePlanner_t(p);
    }
    return 0;
}

// The cell function receives the address of the local count, valid only during this call. Without
// create, a host that has no list has nothing to change and counts as success.
int Rsv_mapOnHost(RsvTimeTbl *t, const RsvEnt *r, const char *host, ResCellFunc f, int count, int create) {
    if (!t || !r || !host) return 0;
    ResPlannerList *list;
    if (create) {
        if (!(list = RsvTimeTbl_getPlannerList(t, host))) return -1;
    } else {
        hEnt *e = t->hostTab.slotPtr ? h_getEnt_(&t->hostTab, host) : nullptr;
        if (!e || !e->hData) return 0;
        list = (ResPlannerList *)e->hData;
    }
    return ResPlannerList_map(list, t, host, r->timeWindow, r->options & RSV_OPT_RECURRING, f, &count, create,
                              r);
}

// Returns the number of hosts for a host unit, otherwise the number of slots. On success the
// caller owns *alloc, even when no host was kept; on -1 nothing is handed over and tvqerrno tells
// why.
int RsvTimeTbl_getReservableAlloc(RsvTimeTbl *t, const struct addRsvRequest *q, int *numHosts,
                                  struct ResAlloc **alloc, const RsvEnt *r) {
    const char *fn = "RsvTimeTbl_getReservableAlloc";
    if (!t || !q || !alloc) {
        tvqerrno = TVQE_INTERNAL;
        return -1;
    }
    int asked = q->hosts && q->numHosts > 0 ? q->numHosts : 0;
    // At least one element is allocated, so an empty request still yields a vector and null can
    // only mean lack of memory.
    auto *v = (struct ResAlloc *)rsvCalloc(asked ? (size_t)asked : 1, sizeof(struct ResAlloc), fn);
    if (!v) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    bool hostUnit = r ? Rsv_isHostUnit(r->options, r->rsvUnit) : Rsv_isHostUnit(q->options, q->v11);
    bool system = q->options & RSV_OPT_SYSTEM;
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    int kept = 0, total = 0;
    for (int i = 0; i < asked; i++) {
        const char *name = q->hosts[i];
        if (!name) continue;
        ResPlannerList *list = RsvTimeTbl_getPlannerList(t, name);
        // The name is an owned copy: it moves into the vector when the host is kept, and each path
        // that skips the host or fails must free it.
        char *official = mf && mf->officialName ? mf->officialName(name) : nullptr;
        if (!official) official = rsvStrdup(name);
        struct rsvHostView *h = mf && mf->getHost ? mf->getHost(official ? official : name) : nullptr;
        if (!h || !official || !list) {
            tq_syslog(LOG_DEBUG, "%s: Cannot get hData for host <%s>", fn, name);
            free(official);
            continue;
        }
        int slots = Rsv_hostSlots(h);
        int most = 0;
        if (ResPlannerList_map(list, t, official, q->timeWindow, q->options & RSV_OPT_RECURRING,
                               ResPlannerEnt_getMaxRsv, &most, 0, r) < 0) {
            free(official);
            RsvEnt_freeAllocVector(&v, kept);
            return -1;
        }
        // A system reservation accepts no overlap: one reserved cell on one host fails the whole
        // request instead of skipping that host.
        if (most > 0 && system) {
            free(official);
            RsvEnt_freeAllocVector(&v, kept);
            tvqerrno = TVQE_RSV_NOT_ENOUGH_SLOTS;
            return -1;
        }
        // A host unit needs the host unreserved for the whole window. Two free hosts of 8 slots
        // each give a total of 2, though each entry carries a count of 8.
        if (hostUnit) {
            if (most > 0) {
                tq_syslog(LOG_DEBUG, "%s: host <%s> nReservedSlots <%d> nEligibleSlots <%d> skip for host AR",
                          fn, official, most, slots);
                free(official);
                continue;
            }
            v[kept].resName = official;
            v[kept++].count = slots;
            total++;
            continue;
        }
        if (most > slots) {
            free(official);
            continue;
        }
        int count = slots - most;
        // A positive count1 caps what one host gives: 8 slots with a peak of 3 leave 5, and a cap
        // of 4 makes that 4. A fully reserved host is kept with count 0.
        if (q->count1 > 0 && count > q->count1) count = q->count1;
        v[kept].resName = official;
        v[kept++].count = count;
        total += count;
    }
    if (numHosts) *numHosts = kept;
    *alloc = v;
    return total;
}

// The result is capacity minus the peak in the window and is not cut off at zero: 8 slots with 10
// reserved give -2. An unknown host gives 0.
int Rsv_getMaxAvailonHost(RsvTimeTbl *t, const char *host, const char *window, int recurring,
                          const RsvEnt *r) {
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    if (!t || !host || !window || !mf || !mf->getHost) return 0;
    struct rsvHostView *h = mf->getHost(host);
    if (!h) return 0;
    ResPlannerList *list = RsvTimeTbl_getPlannerList(t, host);
    int most = 0;
    if (list) ResPlannerList_map(list, t, host, window, recurring, ResPlannerEnt_getMaxRsv, &most, 0, r);
    return Rsv_hostSlots(h) - most;
}

// Counts ten-minute cells, not slots, and adds them to the three outputs, so the caller sets these
// to 0 first and can sum over several hosts.
void Rsv_getPlannerSummary(RsvTimeTbl *t, const char *host, const char *window, int recurring,
                           const RsvEnt *r, int *numFree, int *numShared, int *numExcl) {
    const char *fn = "Rsv_getPlannerSummary";
    RsvMiscFuncs *mf = Rsv_getHelperFuncs();
    if (!t || !host || !window || !numFree || !numShared || !numExcl || !mf || !mf->getHost ||
        !mf->getHost(host))
        return;
    tq_syslog(LOG_DEBUG, "%s: Entering for host <%s>", fn, host);
    ResPlannerList *list = RsvTimeTbl_getPlannerList(t, host);
    int c[3] = {0, 0, 0};
    if (list) ResPlannerList_map(list, t, host, window, recurring, ResPlannerEnt_getStatus, c, 0, r);
    *numFree += c[0];
    *numShared += c[1];
    *numExcl += c[2];
    tq_syslog(LOG_DEBUG, "%s: leaving. summary: numExclReserved <%d> numNonExclReserved <%d> numFree <%d>",
              fn, *numExcl, *numShared, *numFree);
}

// Stores the amount in the allocation and writes it to every cell of the window as exclusive,
// creating planners for missing weeks. An amount of 0 is accepted and still marks the cells
// exclusive.
void Rsv_updateAlloc4HostAR(RsvTimeTbl *t, const RsvEnt *r, struct ResAlloc *a, int amount) {
    if (!a) return;
    if (amount < 0) {
        tq_syslog(LOG_DEBUG, "%s: new amount <%d> seems invalid. Don't update", "Rsv_updateAlloc4HostAR",
                  amount);
        return;
    }
    a->count = amount;
    Rsv_mapOnHost(t, r, a->resName, ResPlannerEnt_allocExcl, amount, 1);
}
