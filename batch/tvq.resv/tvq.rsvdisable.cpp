/* Disabled durations of recurring reservations: the disable text, the
 * ordered and merged list a reservation keeps, the disabled days of a
 * week, the pruning of old periods and the printable dates of a text. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/calendar.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "batch/tvq.resv/tvq.rsvent.int.h"
#include "batch/tvq.resv/tvq.rsvplan.h"
#include "batch/tvq.resv/tvq.rsvreq.h"

namespace {

/* Days are compared and counted as packed dates: no year past the last one
 * they hold with a day to spare. */
const int LAST_YEAR = 214746;

// Sets tvqerrno and yields a null pointer, so that a caller can report an error and leave in one
// return statement; fail() does the same for functions that return -1.
template <typename T> T *nothing(int code) {
    tvqerrno = code;
    return nullptr;
}

int fail(int code) {
    tvqerrno = code;
    return -1;
}

// The month goes in as tmDay holds it, counted from 0. Both sides of a comparison must use that
// same base.
int packed(const struct tmDay &d) {
    return dateToInt(d.year, d.mon, d.mday);
}

struct tm today() {
    time_t now = time(nullptr);
    struct tm tm {};
    localtime_r(&now, &tm);
    return tm;
}

int colonsOf(const std::string &s) {
    int n = 0;
    for (char c : s)
        n += c == ':';
    return n;
}

/* The whole text an integer, into *v. */
bool intOf(const std::string &s, int *v) {
    if (!isint_(s.c_str())) return false;
    *v = atoi(s.c_str());
    return true;
}

// Valid only because the list links stand at the front of rsvDisabledDuration; a member placed
// before them would break the casts between the two types.
struct rsvDisabledDuration *periodOf(LIST_ENTRY_T *e) {
    return reinterpret_cast<struct rsvDisabledDuration *>(e);
}

/* Releases (or reserves again) the reservation's cells on every host it
 * holds. */
int applyCells(RsvTimeTbl *t, const RsvEnt *r, bool release) {
    bool excl = Rsv_isHostUnit(r->options, r->rsvUnit);
    ResCellFunc f = excl ? (release ? ResPlannerEnt_deallocExcl : ResPlannerEnt_allocExcl)
                         : (release ? ResPlannerEnt_decr : ResPlannerEnt_incr);
    /* Only hosts that already have planners hold cells to change. */
    for (int i = 0; r->alloc && i < r->numAlloc; i++)
        if (Rsv_mapOnHost(t, r, r->alloc[i].resName, f, r->alloc[i].count, 0) < 0) return -1;
    return 0;
}

/* Files n into the ordered list; false (n freed) when a period holds it. */
bool insertPeriod(LIST_T *list, struct rsvDisabledDuration *n) {
    int nf = packed(n->first), nl = packed(n->last);
    LIST_ENTRY_T *at = nullptr;
    // The list is circular, with its header as the end mark. Merging keeps its periods ordered and
    // at least one enabled day apart, so a new period that is already covered lies within a single
    // entry.
    for (LIST_ENTRY_T *e = list->forw; e != (LIST_ENTRY_T *)list; e = e->forw) {
        struct rsvDisabledDuration *p = periodOf(e);
        int pf = packed(p->first), pl = packed(p->last);
        if (pf <= nf && nl <= pl) {
            free(n);
            return false;
        }
        // A period that starts the day after n ends does not stop the search: n goes behind it and
        // the loop below absorbs it. With 10-12 and 20-22 listed, 18-19 is filed at the back and
        // becomes 18-22.
        if (nl < pf && nextDays(nl, 1) != pf) {
            at = e;
            break;
        }
    }
    if (at)
        listInsertEntryBefore(list, at, (LIST_ENTRY_T *)n);
    else
        listInsertEntryAtBack(list, (LIST_ENTRY_T *)n);
    /* Periods before it that overlap or touch it become part of it. */
    while (n->back != (struct rsvDisabledDuration *)list) {
        struct rsvDisabledDuration *q = n->back;
        // Touching counts as overlapping: for n = 13-15 the limit is day 12, so 10-12 is absorbed
        // to give 10-15, while a period ending on day 11 ends the loop.
        if (packed(q->last) < nextDays(packed(n->first), -1)) break;
        if (packed(q->last) > packed(n->last)) n->last = q->last;
        if (packed(q->first) < packed(n->first)) n->first = q->first;
        listRemoveEntry(list, (LIST_ENTRY_T *)q);
        free(q);
    }
    return true;
}

} // namespace

// Reads "mday", "month:mday" or "year:month:mday", as colons says, and takes the missing parts
// from today's local date. *day is written only on success.
int fillInRsvDisableDurationDate(const char *text, struct tmDay *day, int colons, int future) {
    if (!text || !day || colons < 0 || colons >= 3) return fail(TVQE_RSV_BAD_DISABLE);
    std::vector<std::string> parts;
    for (const char *p = text;; p++) {
        const char *end = strchr(p, ':');
        parts.emplace_back(p, end ? end : p + strlen(p));
        if (!end) break;
        p = end;
    }
    if ((int)parts.size() != colons + 1) return fail(TVQE_RSV_BAD_DISABLE);
    struct tm now = today();
    int year = now.tm_year + 1900, month = now.tm_mon + 1, mday = 0;
    int i = 0;
    if (colons == 2 && (!intOf(parts[i++], &year) || year < 1900 || year > LAST_YEAR))
        return fail(TVQE_RSV_BAD_DISABLE);
    // The lower bound keeps month - 1 from overflowing; a month above 12 passes here and is caught
    // after mktime.
    if (colons >= 1 && (!intOf(parts[i++], &month) || month < 1)) return fail(TVQE_RSV_BAD_DISABLE);
    if (!intOf(parts[i], &mday) || mday == 0) return fail(TVQE_RSV_BAD_DISABLE);
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = mday;
    tm.tm_hour = 12; /* clear of the hours a change of daylight saving time moves */
    tm.tm_isdst = -1;
    // mktime normalises an impossible date instead of refusing it, so a changed field reveals one:
    // 2023:2:30 comes back as 2 March, and month 13 as January. It also fills in the weekday that
    // *day needs.
    if (mktime(&tm) == (time_t)-1 || tm.tm_mday != mday || tm.tm_mon != month - 1 ||
        tm.tm_year != year - 1900)
        return fail(TVQE_RSV_BAD_DISABLE);
    if (future) {
        int date = dateToInt(tm.tm_year + 1900, tm.tm_mon, tm.tm_mday);
        // Today itself still passes; only earlier days are refused.
        if (date < dateToInt(now.tm_year + 1900, now.tm_mon, now.tm_mday)) return fail(TVQE_RSV_DISABLE_PAST);
    }
    *day = {tm.tm_mday, tm.tm_wday, tm.tm_mon, tm.tm_year + 1900};
    return 0;
}

namespace {

struct rsvDisabledDuration *durationSteps(const char *text, int future) {
    if (!text) return nothing<struct rsvDisabledDuration>(TVQE_BAD_ARG);
    std::string s = text, a = s, b = s;
    size_t dash = s.find('-');
    if (dash != std::string::npos) {
        a = s.substr(0, dash);
        b = s.substr(dash + 1);
    }
    // Both ends must have the same number of parts: "3:5-3:8" passes this test, "3:5-8" does not.
    int colons = colonsOf(a);
    if (colonsOf(b) != colons) return nothing<struct rsvDisabledDuration>(TVQE_RSV_BAD_DISABLE);
    struct tmDay first, last;
    if (fillInRsvDisableDurationDate(a.c_str(), &first, colons, future) < 0 ||
        fillInRsvDisableDurationDate(b.c_str(), &last, colons, future) < 0)
        return nullptr;
    // No year is carried over: "12:30-1:2" puts both days in the current year, so the first is
    // later than the last and the text is refused.
    if (packed(first) > packed(last)) return nothing<struct rsvDisabledDuration>(TVQE_RSV_BAD_DISABLE);
    // Allocated last, after the strings that may throw, so that an exception cannot leak the
    // record.
    auto *d = (struct rsvDisabledDuration *)rsvCalloc(1, sizeof(struct rsvDisabledDuration),
                                                      "createRsvDisableDuration");
    if (!d) return nothing<struct rsvDisabledDuration>(TVQE_NO_MEM);
    d->first = first;
    d->last = last;
    return d;
}

} // namespace

/* Texts that cannot be read for want of memory give no duration. */
struct rsvDisabledDuration *createRsvDisableDuration(const char *text, int future) {
    return tq_onNoMemory([&] { return durationSteps(text, future); },
                         [&]() -> struct rsvDisabledDuration * {
                             tvqerrno = TVQE_NO_MEM;
                             return nullptr;
                         });
}

struct rsvDisabledDuration *createNextDisableDuration(const RsvEnt *rsv) {
    if (!rsv || !(rsv->options & RSV_OPT_RECURRING) || !rsv->timeWindow || !*rsv->timeWindow)
        return nothing<struct rsvDisabledDuration>(TVQE_INTERNAL);
    time_t begin = 0, end = 0;
    if (int rc = RsvEnt_getNextInstance(rsv, 1, &begin, &end)) return nothing<struct rsvDisabledDuration>(rc);
    auto *d = (struct rsvDisabledDuration *)rsvCalloc(1, sizeof(struct rsvDisabledDuration),
                                                      "createNextDisableDuration");
    if (!d) return nothing<struct rsvDisabledDuration>(TVQE_NO_MEM);
    tmDay_getDayFromTime(begin, &d->first);
    /* Only a weekly window ("d:h:m-d:h:m") can end on another day. */
    if (colonsOf(rsv->timeWindow) == 4)
        tmDay_getDayFromTime(end, &d->last);
    else
        d->last = d->first;
    return d;
}

// On success the list owns n. A period that is already covered, or one for which no list can be
// created, is freed here, so the caller must not touch n after either.
int RsvTimeTbl_addDurationToDisabledList(RsvTimeTbl *table, RsvEnt *rsv, struct rsvDisabledDuration *n) {
    const char *fn = "RsvTimeTbl_addDurationToDisabledList";
    if (!table || !rsv || !n || !(rsv->options & RSV_OPT_RECURRING)) return fail(TVQE_INTERNAL);
    // The cells are released while the old list still stands, so that what is given back matches
    // what was reserved.
    if (applyCells(table, rsv, true) < 0) return -1;
    tq_syslog(LOG_DEBUG, "%s: adding a disabled duration %d/%d/%d-%d/%d/%d to reservation %s", fn,
              n->first.year, n->first.mon, n->first.mday, n->last.year, n->last.mon, n->last.mday,
              rsv->rsvId ? rsv->rsvId : "");
    int rc = 0;
    if (!rsv->disabledDurations && !(rsv->disabledDurations = listCreate("disabled durations"))) {
        free(n);
        rc = TVQE_NO_MEM;
    } else if (!insertPeriod(rsv->disabledDurations, n)) {
        // Noted rather than returned, because the cells released above must be reserved again even
        // when the period is refused.
        rc = TVQE_RSV_ALREADY_DISABLED;
    }
    /* The planners now leave the disabled days out. */
    if (applyCells(table, rsv, false) < 0) return -1;
    // The error is set last, so that reserving the cells again cannot overwrite it.
    return rc ? fail(rc) : 0;
}

void RsvTimeTbl_cleanDisabledDurations(hTab *idTab) {
    if (!idTab) {
        tq_syslog(LOG_DEBUG, "%s: function called with NULL input", "RsvTimeTbl_cleanDisabledDurations");
        return;
    }
    if (!idTab->slotPtr) return;
    struct tm now = today();
    // The cutoff is the Sunday that began last week. On a Wednesday tm_wday is 3, so it lies 10
    // days back; a period that ended on that very Sunday is kept.
    int cutoff = nextDays(dateToInt(now.tm_year + 1900, now.tm_mon, now.tm_mday), -now.tm_wday - 7);
    sTab cur;
    for (hEnt *e = h_firstEnt_(idTab, &cur); e; e = h_nextEnt_(&cur)) {
        auto *r = (RsvEnt *)e->hData;
        if (!r || !r->disabledDurations) continue;
        LIST_T *list = r->disabledDurations;
        for (LIST_ENTRY_T *p = list->forw; p != (LIST_ENTRY_T *)list;) {
            LIST_ENTRY_T *next = p->forw;
            if (packed(periodOf(p)->last) < cutoff) {
                listRemoveEntry(list, p);
                free(p);
            }
            p = next;
        }
        // An emptied list is dropped, so that a null pointer goes on meaning no disabled days; the
        // next added duration creates a new one.
        if (list->numEnts == 0) {
            listDestroy(list, nullptr);
            r->disabledDurations = nullptr;
        }
    }
}

void getDisabledDaysInWeek(const struct tmDay *first, const RsvEnt *rsv, int flags[7]) {
    if (!first || !rsv || !flags) return;
    for (int i = 0; i < 7; i++)
        flags[i] = 0;
    LIST_T *list = rsv->disabledDurations;
    if (!list) return;
    LIST_ENTRY_T *cur = list->forw;
    int start = packed(*first);
    // Days and periods advance together in one pass, which relies on the order of the list. With
    // *first on day 10 and periods 8-11 and 14-14, flags 0, 1 and 4 are set.
    for (int i = 0; i < 7 && cur != (LIST_ENTRY_T *)list; i++) {
        int d = nextDays(start, i);
        while (cur != (LIST_ENTRY_T *)list) {
            const struct rsvDisabledDuration *p = periodOf(cur);
            if (packed(p->first) > d) break;
            // cur stays on this period, since it may cover the next day too.
            if (d <= packed(p->last)) {
                flags[i] = 1;
                break;
            }
            cur = cur->forw;
        }
    }
}

namespace {

// Returns 1 when the text names a single day, 2 for a longer span and -1 on failure. On success
// the caller owns the three strings.
int disabledDatesSteps(const char *text, char **first, char **last, char **numeric) {
    if (!first || !last || !numeric) return fail(TVQE_INTERNAL);
    *first = *last = *numeric = nullptr;
    if (!text) return fail(TVQE_BAD_ARG);
    struct rsvDisabledDuration *d = createRsvDisableDuration(text, 0);
    if (!d) return -1;
    struct tmDay a = d->first, b = d->last;
    free(d);
    char *days = nullptr;
    if (int rc = setCalendarDayDuration(&a, &b, &days)) return fail(rc);
    std::string s, f, l;
    // days is a plain C string, so running out of memory is caught here; an exception that left
    // this function would leak it.
    if (!tq_withMemory([&] {
            s = days;
            f = l = s;
        })) {
        free(days);
        return fail(TVQE_NO_MEM);
    }
    free(days);
    size_t dash = s.find('-');
    // Without a dash, first and last both keep the whole printed text.
    if (dash != std::string::npos) {
        f = s.substr(0, dash);
        f.erase(f.find_last_not_of(" \t") + 1);
        l = s.substr(dash + 1);
        l.erase(0, l.find_first_not_of(" \t") == std::string::npos ? l.size() : l.find_first_not_of(" \t"));
    }
    char num[512];
    // Months are stored from 0 and printed from 1; the text "2024:3:5" gives "2024:3:5-2024:3:5".
    snprintf(num, sizeof num, "%d:%d:%d-%d:%d:%d", a.year, a.mon + 1, a.mday, b.year, b.mon + 1, b.mday);
    *first = strdup(f.c_str());
    *last = strdup(l.c_str());
    *numeric = strdup(num);
    if (!*first || !*last || !*numeric) {
        for (char **p : {first, last, numeric}) {
            free(*p);
            *p = nullptr;
        }
        return fail(TVQE_NO_MEM);
    }
    return packed(a) == packed(b) ? 1 : 2;
}

} // namespace

int tvq_getdisableddates(const char *text, char **first, char **last, char **numeric) {
    return tq_onNoMemory([&] { return disabledDatesSteps(text, first, last, numeric); },
                         [&]() -> int {
                             // The steps null the three results before anything can throw, so each
                             // is null or an allocated string here.
                             if (first && last && numeric) {
                                 free(*first);
                                 free(*last);
                                 free(*numeric);
                                 *first = *last = *numeric = nullptr;
                             }
                             tvqerrno = TVQE_NO_MEM;
                             return -1;
                         });
}
