/* Calendar evaluation and the date arithmetic the reservation code shares
 * (see calendar.h).
 *
 * Dates are walked as serial day numbers, so that moving by n days or
 * across a long range costs no more than the days it yields.  The serial
 * number is the weekday count of dayInWeek, which keeps the Julian leap
 * rule before 1753 and the Gregorian one after without dropping days, so
 * the two never disagree.  Internally a set of days is a sorted vector; it
 * becomes a listSet only at the public edge. */
#include "batch/tvq.resv/calendar.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "base/lib/lib.clock.h"

int FY_MONTH = 7;

namespace {

const int daysInMonth[2][13] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0},
};
const char *const weekNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/* The years whose packed dates fit an int. */
const int MIN_YEAR = 1;
const int MAX_YEAR = 214747;

/* References nest at most this deep; deeper chains are cut like cycles. */
const int MAX_REF_DEPTH = 32;

int isLeap(int year) {
    if (year < 1753) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int monthDays(int year, int month) {
    return daysInMonth[isLeap(year)][month];
}

struct Ymd {
    int y, m, d;
};

Ymd split(int date) {
    return {date / 10000, (date / 100) % 100, date % 100};
}

long leapsBefore(long year) {
    long leaps = (year - 1) / 4;
    if (year - 1 > 1700) leaps = leaps - (year - 1) / 100 + 17;
    if (year - 1 > 1600) leaps += (year - 1601) / 400;
    return leaps;
}

/* Days before the month in its year. */
long daysBeforeMonth(int year, int month) {
    long n = 0;
    for (int i = 0; i < month; i++)
        n += monthDays(year, i);
    return n;
}

long serialOf(int year, int month, int day) {
    month = std::max(0, std::min(11, month)); /* a packed date made by hand may hold anything */
    return (long)year * 365 + leapsBefore(year) + day + daysBeforeMonth(year, month);
}

long serialOf(int date) {
    Ymd t = split(date);
    return serialOf(t.y, t.m, t.d);
}

int weekdayOfSerial(long serial) {
    long w = (serial - 371) % 7;
    return (int)(w < 0 ? w + 7 : w);
}

/* The date of a serial number within years MIN_YEAR to MAX_YEAR. */
Ymd ymdOfSerial(long serial) {
    int y = (int)(serial * 400 / 146097);
    if (y < MIN_YEAR) y = MIN_YEAR;
    if (y > MAX_YEAR) y = MAX_YEAR;
    while (y > MIN_YEAR && serialOf(y, 0, 1) > serial)
        y--;
    while (y < MAX_YEAR && serialOf(y + 1, 0, 1) <= serial)
        y++;
    long rest = serial - serialOf(y, 0, 1);
    int m = 0;
    while (m < 11 && rest >= monthDays(y, m)) {
        rest -= monthDays(y, m);
        m++;
    }
    return {y, m, (int)rest + 1};
}

int dateOfSerial(long serial) {
    Ymd t = ymdOfSerial(serial);
    return dateToInt(t.y, t.m, t.d);
}

const long MIN_SERIAL = serialOf(MIN_YEAR, 0, 1);
const long MAX_SERIAL = serialOf(MAX_YEAR, 11, 31);

typedef std::vector<int> Days;

/* A working bound of the evaluation, as serial numbers. */
struct Bound {
    int yearType;
    long first, last;
};

struct Eval {
    /* The calendars' trees under evaluation, outermost first, to cut a
     * reference that leads back into one of them. */
    std::vector<const calendarE *> stack;
};

void normalize(Days &days) {
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
}

/* Calls fn(k) for k = s, s + st, ... while (e - k) * st >= 0, skipping
 * the ks outside [lo, hi] without walking them.  A step of 0, which no
 * parsed calendar holds, counts as 1. */
template <typename Fn> void forEachStep(long s, long e, long st, long lo, long hi, Fn fn) {
    if (st == 0) st = 1;
    if (st > 0) {
        long stop = std::min(e, hi);
        long k = s;
        if (k < lo) k += ((lo - k + st - 1) / st) * st;
        for (; k <= stop; k += st)
            fn(k);
    } else {
        long stop = std::max(e, lo);
        long k = s;
        if (k > hi) k -= ((k - hi + (-st) - 1) / (-st)) * (-st);
        for (; k >= stop; k += st)
            fn(k);
    }
}

/* A position counted from the end when negative. */
long resolve(long v, long n) {
    return v < 0 ? v + n + 1 : v;
}

/* The k-th members (from 1) that the selection picks. */
Days selectByPosition(const Days &days, const idx_t *ix) {
    long n = (long)days.size();
    long s = resolve(ix->start, n);
    long e = std::min(n, resolve(ix->end, n));
    Days out;
    forEachStep(s, e, ix->step, 1, n, [&](long k) { out.push_back(days[k - 1]); });
    normalize(out);
    return out;
}

template <typename Keep> Days walk(long first, long last, Keep keep) {
    Days out;
    if (first > last) return out;
    Ymd t = ymdOfSerial(first);
    for (long s = first; s <= last; s++) {
        if (keep(t, weekdayOfSerial(s))) out.push_back(dateToInt(t.y, t.m, t.d));
        if (++t.d > monthDays(t.y, t.m)) {
            t.d = 1;
            if (++t.m > 11) {
                t.m = 0;
                t.y++;
            }
        }
    }
    return out;
}

Days evalTree(Eval &ev, long first, long last, const calendarE *tree);

/* The days of item in [first, last]; what lies outside the window
 * [wfirst, wlast] is not needed, so an item that picks days one by one
 * (no selection by position, no other calendar) only walks the part of
 * its range inside the window. */
Days getDays(Eval &ev, long first, long last, const day_t *item, long wfirst, long wlast) {
    if (first > last) return {};
    /* an item that cannot be evaluated gives way to the next one */
    while (item && (((item->dayType == DAY_MDAY || item->dayType == DAY_WDRANGE) && !item->index) ||
                    (item->dayType == DAY_CALREF && !item->calPtr) || item->dayType < 0 ||
                    item->dayType > DAY_CALREF))
        item = item->next;
    if (!item) return {};
    const idx_t *ix = item->index;
    bool oneByOne = item->dayType == DAY_MDAY || item->dayType == DAY_WDRANGE || item->dayType == DAY_ALL ||
                    (!ix && item->dayType != DAY_CALREF);
    if (oneByOne) {
        first = std::max(first, wfirst);
        last = std::min(last, wlast);
        if (first > last) return {};
    }
    Days days;
    switch (item->dayType) {
    case DAY_MDAY:
        return walk(first, last, [&](const Ymd &t, int) { return t.d >= ix->start && t.d <= ix->end; });
    case DAY_WDRANGE:
        return walk(first, last, [&](const Ymd &, int w) { return ix->start - 1 <= w && w <= ix->end - 1; });
    case DAY_EVERY:
    case DAY_ALL: days = walk(first, last, [](const Ymd &, int) { return true; }); break;
    case DAY_CALREF: {
        const calendarE *sub = item->calPtr->cal_expr;
        if (!sub) return {};
        if ((int)ev.stack.size() >= MAX_REF_DEPTH ||
            std::find(ev.stack.begin(), ev.stack.end(), sub) != ev.stack.end()) {
            calerrno = 4;
            return {};
        }
        ev.stack.push_back(sub);
        days = evalTree(ev, first, last, sub);
        ev.stack.pop_back();
        break;
    }
    default: /* one weekday */
        days = walk(first, last, [&](const Ymd &, int w) { return w == item->dayType; });
        break;
    }
    if (ix && item->dayType != DAY_ALL) return selectByPosition(days, ix);
    return days;
}

void addAll(Days &to, const Days &from) {
    to.insert(to.end(), from.begin(), from.end());
}

void cut(Days &days, long first, long last) {
    int lo = dateOfSerial(first), hi = dateOfSerial(last);
    days.erase(std::remove_if(days.begin(), days.end(), [&](int d) { return d < lo || d > hi; }), days.end());
}

/* Months from the month of first to the month of last, inclusive. */
long monthsBetween(long first, long last) {
    Ymd a = ymdOfSerial(first), b = ymdOfSerial(last);
    return ((long)b.y - a.y) * 12 + (b.m - a.m) + 1;
}

long firstOfMonth(int y, int m) {
    return serialOf(y, m, 1);
}

long lastOfMonth(int y, int m) {
    return serialOf(y, m, monthDays(y, m));
}

/* Whole months of b whose month number lies in [m1, m2]. */
void selectYearMonths(const Bound &b, int m1, int m2, std::vector<Bound> &out) {
    Ymd t = ymdOfSerial(b.first);
    t.d = 1;
    while (t.y <= MAX_YEAR && firstOfMonth(t.y, t.m) <= b.last) {
        if (t.m >= m1 && t.m <= m2)
            out.push_back({b.yearType, firstOfMonth(t.y, t.m), lastOfMonth(t.y, t.m)});
        if (++t.m > 11) {
            t.m = 0;
            t.y++;
        }
    }
}

/* Month i to month j of b, counting b's first month as 1. */
void selectRelMonths(const Bound &b, long i, long j, std::vector<Bound> &out) {
    if (i < 1 || j < 1 || i > j) return;
    long months = monthsBetween(b.first, b.last);
    if (i > months) return;
    Ymd s = ymdOfSerial(b.first);
    long mi = (long)s.y * 12 + s.m + (i - 1);
    long mj = (long)s.y * 12 + s.m + (std::min(j, months) - 1);
    out.push_back({b.yearType, firstOfMonth((int)(mi / 12), (int)(mi % 12)),
                   lastOfMonth((int)(mj / 12), (int)(mj % 12))});
}

/* Of d1, d1 + 7, ... those not after d2, and one more when d2's weekday
 * comes before d1's: the weeks the range touches. */
long numWeeks(long d1, long d2) {
    if (d1 > d2) return 0;
    long n = (d2 - d1) / 7 + 1;
    if (weekdayOfSerial(d2) < weekdayOfSerial(d1)) n++;
    return n;
}

/* The sub-bounds that the period items pick out of b. */
std::vector<Bound> periodBounds(const Bound &b, const period_t *periods) {
    std::vector<Bound> subs;
    long months = b.yearType == YEAR_RANGE ? monthsBetween(b.first, b.last) : 12;
    for (const period_t *p = periods; p; p = p->next) {
        const idx_t *ix = p->index;
        if (p->periodType >= 0 && p->periodType <= 11) {
            selectYearMonths(b, p->periodType, p->periodType, subs);
        } else if (p->periodType == PERIOD_MONTHNUM && ix) {
            long s = ix->start < 0 ? ix->start + 13L : ix->start;
            long e = std::min(12L, ix->end < 0 ? ix->end + 13L : ix->end);
            forEachStep(s, e, ix->step, 1, 12,
                        [&](long k) { selectYearMonths(b, (int)k - 1, (int)k - 1, subs); });
        } else if (p->periodType == PERIOD_ALLMONTH) {
            selectYearMonths(b, 0, 11, subs);
        } else if (p->periodType == PERIOD_RELMONTH) {
            idx_t all = {1, (int)std::min(months, (long)INT_MAX - 1), 1};
            if (!ix) ix = &all;
            long s = resolve(ix->start, months), e = std::min(months, resolve(ix->end, months));
            forEachStep(s, e, ix->step, 1, months, [&](long k) { selectRelMonths(b, k, k, subs); });
        } else if (p->periodType == PERIOD_WEEK) {
            long weeks = b.yearType == YEAR_RANGE ? numWeeks(b.first, b.last) : 53;
            long s = 1, e = weeks, st = 1;
            if (ix) {
                s = resolve(ix->start, weeks);
                e = std::min(weeks, resolve(ix->end, weeks));
                st = ix->step;
            }
            forEachStep(s, e, st, 1, weeks, [&](long k) {
                long d = b.first + 7 * (k - 1);
                long sunday = d - weekdayOfSerial(d);
                subs.push_back({b.yearType, sunday, sunday + 6});
            });
        } else if (p->periodType == PERIOD_QUARTER) {
            if (ix) {
                long s = resolve(ix->start, months), e = std::min(months, resolve(ix->end, months));
                forEachStep(s, e, ix->step, 1, months,
                            [&](long q) { selectRelMonths(b, 3 * q - 2, 3 * q, subs); });
            } else {
                for (long m = 1; m <= months; m += 3)
                    selectRelMonths(b, m, m + 2, subs);
            }
        }
    }
    return subs;
}

/* The calendar or fiscal year y as a bound. */
Bound yearBound(int type, long y) {
    bool fiscal = type == YEAR_FISCAL || type == YEAR_FY_ALL;
    if (!fiscal || FY_MONTH <= 0 || FY_MONTH > 11 || y - 1 < MIN_YEAR)
        return {type, serialOf((int)y, 0, 1), serialOf((int)y, 11, 31)};
    return {type, firstOfMonth((int)y - 1, FY_MONTH), lastOfMonth((int)y, FY_MONTH - 1)};
}

std::vector<Bound> yearBounds(const year_t *years, long first, long last) {
    std::vector<Bound> bounds;
    long y0 = ymdOfSerial(first).y, y1 = ymdOfSerial(last).y + 1L;
    if (y1 > MAX_YEAR) y1 = MAX_YEAR;
    for (const year_t *yr = years; yr; yr = yr->next) {
        const idx_t *ix = yr->index;
        switch (yr->yearType) {
        case YEAR_RANGE: {
            if (!ix) break;
            long from = serialOf(ix->start);
            long to = ix->end == CAL_ANY ? last : std::min(serialOf(ix->end), last);
            if (from <= to) bounds.push_back({YEAR_RANGE, from, to});
            break;
        }
        case YEAR_ALL:
        case YEAR_FY_ALL:
            for (long y = y0; y <= y1; y++)
                bounds.push_back(yearBound(yr->yearType, y));
            break;
        case YEAR_NUMBER:
        case YEAR_FISCAL: {
            if (!ix) break;
            long s = ix->start < 0 ? ix->start + y1 + 1 : ix->start;
            long e = std::min(ix->end < 0 ? ix->end + y1 + 1 : (long)ix->end, y1);
            forEachStep(s, e, ix->step, y0, y1,
                        [&](long y) { bounds.push_back(yearBound(yr->yearType, y)); });
            break;
        }
        }
    }
    return bounds;
}

bool meets(const Bound &b, long first, long last) {
    return b.first <= last && b.last >= first;
}

Days evalTerm(Eval &ev, long first, long last, const calendar_t *term) {
    Days out;
    if (!term) return out;
    std::vector<Bound> bounds;
    if (!term->year)
        bounds.push_back({YEAR_ALL, first, last});
    else
        bounds = yearBounds(term->year, first, last);
    for (const Bound &b : bounds) {
        /* a bound outside the window adds nothing once the result is cut */
        if (!meets(b, first, last)) continue;
        if (!term->period) {
            for (const day_t *item = term->days; item; item = item->next)
                addAll(out, getDays(ev, b.first, b.last, item, first, last));
            continue;
        }
        Days inB;
        for (const Bound &sub : periodBounds(b, term->period)) {
            if (!meets(sub, first, last) || !meets(sub, b.first, b.last)) continue;
            for (const day_t *item = term->days; item; item = item->next)
                addAll(inB, getDays(ev, sub.first, sub.last, item, first, last));
        }
        cut(inB, b.first, b.last);
        addAll(out, inB);
    }
    normalize(out);
    cut(out, first, last);
    return out;
}

Days evalTree(Eval &ev, long first, long last, const calendarE *tree) {
    Days out;
    if (!tree || first > last) return out;
    switch (tree->opType) {
    case CAL_DATES: {
        int lo = dateOfSerial(first), hi = dateOfSerial(last);
        for (const listSet *n = tree->node.dates; n; n = n->next)
            if (n->elem >= lo && n->elem <= hi) out.push_back((int)n->elem);
        normalize(out);
        return out;
    }
    case CAL_NOT: {
        Days all = walk(first, last, [](const Ymd &, int) { return true; });
        Days child = evalTree(ev, first, last, tree->node.expr.leftChild);
        std::set_difference(all.begin(), all.end(), child.begin(), child.end(), std::back_inserter(out));
        return out;
    }
    case CAL_AND:
    case CAL_OR:
    case CAL_DIFF: {
        Days l = evalTree(ev, first, last, tree->node.expr.leftChild);
        Days r = evalTree(ev, first, last, tree->node.expr.rightChild);
        if (tree->opType == CAL_AND)
            std::set_intersection(l.begin(), l.end(), r.begin(), r.end(), std::back_inserter(out));
        else if (tree->opType == CAL_OR)
            std::set_union(l.begin(), l.end(), r.begin(), r.end(), std::back_inserter(out));
        else
            std::set_difference(l.begin(), l.end(), r.begin(), r.end(), std::back_inserter(out));
        return out;
    }
    case CAL_TERM: return evalTerm(ev, first, last, tree->node.calTerm);
    default: return out;
    }
}

long clampSerial(long s) {
    return std::max(MIN_SERIAL, std::min(MAX_SERIAL, s));
}

/* The days of tree in [first, last] as a vector; false when out of memory
 * (calerrno 7). */
bool evaluate(int first, int last, const calendarE *tree, Days &out) {
    try {
        Eval ev;
        ev.stack.push_back(tree);
        out = evalTree(ev, clampSerial(serialOf(first)), clampSerial(serialOf(last)), tree);
        return true;
    } catch (const std::bad_alloc &) {
        calerrno = 7;
        out.clear();
        return false;
    }
}

struct listSet *toListSet(const Days &days) {
    struct listSet *head = nullptr, **tail = &head;
    for (int d : days) {
        struct listSet *n = listSetAlloc(d);
        if (!n) {
            listSetFree(head);
            calerrno = 7;
            return nullptr;
        }
        *tail = n;
        tail = &n->next;
    }
    return head;
}

bool refersTo(const calendarE *tree, const calendar *cal, std::vector<const calendarE *> &seen) {
    if (!tree) return false;
    switch (tree->opType) {
    case CAL_NOT: return refersTo(tree->node.expr.leftChild, cal, seen);
    case CAL_AND:
    case CAL_OR:
    case CAL_DIFF:
        return refersTo(tree->node.expr.leftChild, cal, seen) ||
               refersTo(tree->node.expr.rightChild, cal, seen);
    case CAL_TERM:
        if (!tree->node.calTerm) return false;
        for (const day_t *d = tree->node.calTerm->days; d; d = d->next) {
            if (d->dayType != DAY_CALREF || !d->calPtr) continue;
            if (d->calPtr == cal) return true;
            const calendarE *sub = d->calPtr->cal_expr;
            if (!sub || std::find(seen.begin(), seen.end(), sub) != seen.end()) continue;
            seen.push_back(sub);
            if (refersTo(sub, cal, seen)) return true;
        }
        return false;
    default: return false;
    }
}

} // namespace

int dateToInt(int year, int month, int day) {
    return (year * 100 + month) * 100 + day;
}

int timeToInt(int hour, int minute) {
    return hour * 100 + minute;
}

int nextDays(int date, int n) {
    if (n == 0) return date;
    Ymd t = split(date);
    if (t.y < MIN_YEAR || t.y > MAX_YEAR || t.m < 0 || t.m > 11) return n > 0 ? CAL_ANY : 0;
    /* A day past its month's end (a date such as February 30) steps to the
     * next month's first day, or back through the days above the end. */
    long steps = n > 0 ? n : -(long)n;
    if (t.d > monthDays(t.y, t.m)) {
        if (n > 0) {
            t.d = 1;
            if (++t.m > 11) {
                t.m = 0;
                t.y++;
            }
            steps--;
        } else {
            long above = t.d - monthDays(t.y, t.m);
            long back = std::min(above, steps);
            t.d -= (int)back;
            steps -= back;
        }
    } else if (t.d < 1) {
        t.d = 1;
        if (n > 0) steps--;
    }
    if (t.y > MAX_YEAR) return CAL_ANY;
    long s = serialOf(t.y, t.m, t.d) + (n > 0 ? steps : -steps);
    if (s > MAX_SERIAL) return CAL_ANY;
    if (s < MIN_SERIAL) return 0;
    return dateOfSerial(s);
}

int dayInWeek(int day, int month, int year) {
    if (month < 0 || month > 11) month = 0;
    return weekdayOfSerial(serialOf(year, month, day));
}

char *intToDate(int date) {
    static char buf[80];
    Ymd t = split(date);
    if (date == 0 || date == CAL_ANY || t.m < 0 || t.m > 11 || t.y < MIN_YEAR) {
        snprintf(buf, sizeof buf, "%s", "    -          ");
        return buf;
    }
    snprintf(buf, sizeof buf, "%s %s %2d %d", weekNames[dayInWeek(t.d, t.m, t.y)], monthNames[t.m], t.d, t.y);
    return buf;
}

int evalNumWeeks(int first, int last) {
    return (int)numWeeks(serialOf(first), serialOf(last));
}

int getNowday(time_t t) {
    struct tm tm;
    if (!localtime_r(&t, &tm)) return 0;
    return dateToInt(tm.tm_year + 1900, tm.tm_mon, tm.tm_mday);
}

int getNow(time_t t) {
    struct tm tm;
    if (!localtime_r(&t, &tm)) return 0;
    return timeToInt(tm.tm_hour, tm.tm_min);
}

int getToday(void) {
    return getNowday(time(nullptr));
}

struct listSet *getCalDays(int first, int last, struct calendarE *tree) {
    Days days;
    if (!evaluate(first, last, tree, days)) return nullptr;
    return toListSet(days);
}

int getCalExprOccs(struct calendarE *tree, int first, int last, int **days) {
    if (days) *days = nullptr;
    Days found;
    if (!evaluate(first, last, tree, found) || found.empty() || !days) return days ? 0 : (int)found.size();
    int *arr = static_cast<int *>(malloc(found.size() * sizeof(int)));
    if (!arr) {
        calerrno = 7;
        return 0;
    }
    memcpy(arr, found.data(), found.size() * sizeof(int));
    *days = arr;
    return (int)found.size();
}

struct listSet *getAllCalDays(struct calendar *cal, int *first, int *last) {
    if (!cal || cal->status == -1) return nullptr;
    int year = getToday() / 10000;
    int from = dateToInt(year - 1, 0, 1), to = dateToInt(year + 2, 11, 31);
    if (first) *first = from;
    if (last) *last = to;
    return getCalDays(from, to, cal->cal_expr);
}

void setLCNdays(struct listSet *days, int *last, int *current, int *next) {
    int today = getToday();
    int l = 0, c = 0, n = CAL_ANY;
    for (; days; days = days->next) {
        if (days->elem < today) {
            l = (int)days->elem;
        } else if (days->elem == today) {
            c = (int)days->elem;
        } else {
            n = (int)days->elem;
            break;
        }
    }
    if (last) *last = l;
    if (current) *current = c;
    if (next) *next = n;
}

void calUpdate(struct calendar *cal, int today) {
    if (!cal || cal->status == -1) return;
    int year = today / 10000;
    struct listSet *days = getCalDays(dateToInt(year - 1, 0, 1), dateToInt(year + 2, 11, 31), cal->cal_expr);
    int l, c, n;
    setLCNdays(days, &l, &c, &n);
    cal->lastDay = l;
    cal->nextDay = n == CAL_ANY ? 0 : n;
    cal->status = c ? 1 : 0;
    listSetFree(days);
}

int calExprRefersTo(const struct calendarE *tree, const struct calendar *cal) {
    if (!tree || !cal) return 0;
    try {
        std::vector<const calendarE *> seen;
        return refersTo(tree, cal, seen) ? 1 : 0;
    } catch (const std::bad_alloc &) {
        calerrno = 7;
        return 1; /* unknown: refusing is the safe answer */
    }
}
