/* Reservation time windows: the occurrence of a window side, instance
 * spans, the checks of new and changed windows, and the texts of spans. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/calendar.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "batch/tvq.resv/tvq.rsvent.int.h"

namespace {

/* The two sides of "begin<sep>end", split at the first separator. */
bool splitSides(const char *w, char sep, std::string &b, std::string &e) {
    // Without a separator both outputs keep their old contents, which callers rely on when they
    // then set a default.
    const char *p = w ? strchr(w, sep) : nullptr;
    if (!p) return false;
    b.assign(w, p);
    e.assign(p + 1);
    return true;
}

bool parseSide(const std::string &side, float *hour, int *day) {
    std::string copy = side; /* the reader cuts the word at its colons */
    return parse_time(copy.data(), hour, day) == 0;
}

struct tm localOf(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    return tm;
}

// Day 32 of January is carried by mktime into 1 February, so month ends need no special case. A
// tm_isdst of -1 lets mktime work out daylight saving for that day.
time_t midnightAfter(const struct tmDay &d) {
    struct tm tm {};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.mon;
    tm.tm_mday = d.mday + 1;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// Packs a day as year, month from 0 and day of the month: 5 March 2024 becomes 20240205. Such
// numbers compare in calendar order.
int packedOf(const struct tmDay &d) {
    return dateToInt(d.year, d.mon, d.mday);
}

/* Moves begin past every disabled period that holds its day. */
time_t skipDisabled(time_t begin, const std::string &beginSide, LIST_T *list) {
    // The list is circular with its head as the end mark, and the periods must be in rising order,
    // since the walk stops at the first one that starts after the day. The day is worked out anew
    // for each period: a begin of 8:00 on 3 March with 2 to 4 March disabled moves to 8:00 on 5
    // March, and a following period of 5 to 6 March moves it on to 7 March.
    if (!list) return begin;
    for (LIST_ENTRY_T *e = list->forw; e != (LIST_ENTRY_T *)list; e = e->forw) {
        auto *p = (struct rsvDisabledDuration *)e;
        struct tmDay d;
        tmDay_getDayFromTime(begin, &d);
        int day = packedOf(d);
        if (packedOf(p->first) > day) break;
        if (day <= packedOf(p->last))
            begin = Rsv_timeToOccurFromGivenTime(beginSide.c_str(), midnightAfter(p->last), 1);
    }
    return begin;
}

void putSpan(time_t begin, time_t end, time_t *b, time_t *e) {
    if (b) *b = begin;
    if (e) *e = end;
}

std::string ctimeText(time_t t) {
    char buf[64];
    if (!ctime_r(&t, buf)) return "";
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

/* Replaces *text by a copy of s. */
int putText(const std::string &s, char **text) {
    // The copy is made before the old text is freed, so *text is unchanged when memory runs out.
    // With a null text the copy is dropped and the call still succeeds.
    char *copy = rsvStrdup(s.c_str());
    if (!copy) return TVQE_NO_MEM;
    if (text) {
        free(*text);
        *text = copy;
    } else {
        free(copy);
    }
    return 0;
}

} // namespace

// Turns one window side into a time at or around ref. Mode 1 gives the next occurrence, mode 2 one
// on a later day, mode 3 takes today for a side without a day or with today's, even if the hour
// has passed, and mode 0 uses the given day as it stands. Text that parse_time refuses is read as
// a plain number of seconds.
time_t Rsv_timeToOccurFromGivenTime(const char *text, time_t ref, int mode) {
    if (!text) return -1;
    float hour;
    int day;
    if (!parseSide(text, &hour, &day)) return (time_t)strtoll(text, nullptr, 10);
    int H = (int)hour;
    // The minutes come from the fraction of the hour; adding 0.5 rounds, so that 8:20, held as
    // about 8.3333, does not drop to 19.
    int M = (int)((hour - (float)H) * 60 + 0.5);
    struct tm now = localOf(ref);
    /* A reference time from a hostile or damaged window can lie beyond the
     * years a packed date holds: no occurrence can be worked out there. */
    if (now.tm_year < 1 - 1900 || now.tm_year > 214747 - 1900) return -1;
    // Weekdays run from Monday as 1 to Sunday as 7 here, while struct tm has Sunday as 0.
    int W = now.tm_wday == 0 ? 7 : now.tm_wday;
    // The two differ when ref falls in the very minute of the side. On a Wednesday at 8:00, "8:0"
    // moves on to Thursday, whereas "3:8:0" stays on that Wednesday.
    bool before = now.tm_hour < H || (now.tm_hour == H && now.tm_min < M);
    bool atOrBefore = now.tm_hour < H || (now.tm_hour == H && now.tm_min <= M);
    int target;
    if (mode == 0)
        target = day;
    else if (day == 0)
        target = mode == 3 ? W : mode == 2 ? W + 1 : (before ? W : W + 1);
    else if (day != W)
        target = day;
    else
        target = mode == 3 ? W : mode == 2 ? W + 7 : (atOrBefore ? W : W + 7);
    // A target below today's weekday lies in the next week: from Friday, 5, to Tuesday, 2, it is 7
    // - 3 = 4 days. Targets of W + 7 give a full week.
    int ahead = target >= W ? target - W : 7 - (W - target);
    int date = nextDays(dateToInt(now.tm_year + 1900, now.tm_mon, now.tm_mday), ahead);
    struct tm at {};
    at.tm_year = date / 10000 - 1900;
    at.tm_mon = date / 100 % 100;
    at.tm_mday = date % 100;
    at.tm_hour = H;
    at.tm_min = M;
    at.tm_isdst = now.tm_isdst;
    return mktime(&at);
}

time_t Rsv_time2occur(const char *text, int mode) {
    return Rsv_timeToOccurFromGivenTime(text, time(nullptr), mode);
}

// The end is searched from the begin and not from now, so "22:0-6:0" lasts 8 hours across
// midnight. A window without a separator has length 0.
time_t RsvTimeWindow_duration(const char *window) {
    std::string b, e;
    if (!splitSides(window, '-', b, e)) return 0;
    time_t begin = Rsv_time2occur(b.c_str(), 1);
    time_t span;
    /* Sides given as raw numbers can be anything: a span that does not fit
     * is no span. */
    if (__builtin_sub_overflow(Rsv_timeToOccurFromGivenTime(e.c_str(), begin, 1), begin, &span)) return 0;
    return span;
}

// The week runs from Sunday to Saturday. Wednesday 14 February 2024 has tm_wday 3, so the first
// day is 3 days back, the 11th, and the last 3 days on, the 17th.
void RsvTime_toWeek(time_t t, struct rsvWeek *week) {
    if (!week) return;
    struct tm tm = localOf(t);
    int date = dateToInt(tm.tm_year + 1900, tm.tm_mon, tm.tm_mday);
    int first = nextDays(date, -tm.tm_wday);
    int last = nextDays(date, 6 - tm.tm_wday);
    week->first = {first % 100, 0, first / 100 % 100, first / 10000};
    week->last = {last % 100, 6, last / 100 % 100, last / 10000};
}

struct rsvWeek *Rsv_thisWeek(void) {
    // The result is overwritten by the next call, so a caller that needs it longer copies it.
    static struct rsvWeek week;
    RsvTime_toWeek(time(nullptr), &week);
    return &week;
}

// No sizes are passed: both buffers need room for the whole window text and its terminator.
// Without a separator, all the text goes to begin and end becomes empty.
void RsvTimeWindow_toTimeRange(const char *window, char *begin, char *end) {
    std::string b, e;
    if (!window) return;
    if (!splitSides(window, '-', b, e)) b = window;
    if (begin) memcpy(begin, b.c_str(), b.size() + 1);
    if (end) memcpy(end, e.c_str(), e.size() + 1);
}

// The text is day:hour:minute without padding, with Sunday as 7, for example "3:8:5". It lives in
// a static buffer that the next call overwrites.
char *RsvTime_toTavTimexpr(time_t t) {
    static char buf[512];
    struct tm tm = localOf(t);
    snprintf(buf, sizeof buf, "%d:%d:%d", tm.tm_wday == 0 ? 7 : tm.tm_wday, tm.tm_hour, tm.tm_min);
    return buf;
}

int tmDay_getDayFromTime(time_t t, struct tmDay *day) {
    if (!day) {
        tvqerrno = TVQE_INTERNAL;
        return -1;
    }
    struct tm tm = localOf(t);
    *day = {tm.tm_mday, tm.tm_wday, tm.tm_mon, tm.tm_year + 1900};
    return 0;
}

// Compares year, month and day alone; the weekday field has no influence. A null day gives 0.
int tmDay_earlierThan(const struct tmDay *a, const struct tmDay *b, int inclusive) {
    if (!a || !b) return 0;
    int x = packedOf(*a), y = packedOf(*b);
    return x < y || (inclusive && x == y);
}

// Returns 0 or the TVQE code of the first rule broken. One-time windows hold two plain numbers of
// seconds, recurring ones two sides that parse_time accepts.
int isValidTimeWindow(const char *window, int recurring) {
    if (!window) return TVQE_BAD_TIME;
    std::string b, e;
    bool split = splitSides(window, '-', b, e);
    if (!recurring) {
        if (!split) return 0;
        if (!isdigitstr_(b.c_str()) || !isdigitstr_(e.c_str())) return TVQE_BAD_TIME;
        time_t now = time(nullptr);
        if (strtoll(b.c_str(), nullptr, 10) <= now) return TVQE_BEGIN_PAST;
        if (strtoll(e.c_str(), nullptr, 10) <= now) return TVQE_END_PAST;
        return 0;
    }
    if (!split) return TVQE_BAD_TIME;
    float hb, he;
    int db, de;
    if (!parseSide(b, &hb, &db) || !parseSide(e, &he, &de)) return TVQE_BAD_TIME;
    // Two different days are valid with any hours, since the window may run over the end of the
    // week, as "5:18:0-1:8:0" does.
    if (db && de && db != de) return 0;
    if ((db == 0) != (de == 0)) return TVQE_TIME_DAY_BOTH;
    // An earlier end is refused just for sides with a day. Without days it means the window runs
    // past midnight, as in "22:0-6:0".
    if (db && hb > he) return TVQE_END_PAST;
    if (hb == he) return TVQE_END_PAST;
    return 0;
}

int isValidModTimeWindow(const char *window, const RsvEnt *rsv, int recurring) {
    const char *fn = "isValidModTimeWindow";
    time_t now = time(nullptr);
    std::string nb, ne, cb, ce;
    if (!rsv || !splitSides(window, '-', nb, ne)) return TVQE_BAD_TIME;
    bool active = isRsvActive(rsv);
    // A reservation without a begin and end of its own gives nothing to compare with, so the new
    // sides are checked by themselves.
    if (!splitSides(rsv->timeWindow, '-', cb, ce)) {
        if (recurring) return 0;
        if (!isdigitstr_(nb.c_str()) || !isdigitstr_(ne.c_str())) return TVQE_BAD_TIME;
        if (active) return 0;
        long long b = strtoll(nb.c_str(), nullptr, 10), e = strtoll(ne.c_str(), nullptr, 10);
        if (b <= now) return TVQE_BEGIN_PAST;
        if (e <= now) return TVQE_END_PAST;
        if (e <= b) return TVQE_END_BEFORE_BEGIN;
        return 0;
    }
    // The begin sides are compared as text, so another spelling of the same hour counts as a
    // change for an active reservation.
    if (recurring) return active && nb != cb ? TVQE_RSV_ACTIVE_BEGIN : 0;
    for (const std::string *s : {&nb, &ne, &cb, &ce})
        if (!isdigitstr_(s->c_str())) return TVQE_BAD_TIME;
    long long b = strtoll(nb.c_str(), nullptr, 10), e = strtoll(ne.c_str(), nullptr, 10);
    long long oldB = strtoll(cb.c_str(), nullptr, 10), oldE = strtoll(ce.c_str(), nullptr, 10);
    tq_syslog(LOG_DEBUG, "%s: curr = <%s>, modified <%s > (active = %d) time from <%s - %s> to <%s - %s>", fn,
              ctimeText(now).c_str(), rsv->rsvId ? rsv->rsvId : "", (int)active, ctimeText(oldB).c_str(),
              ctimeText(oldE).c_str(), ctimeText(b).c_str(), ctimeText(e).c_str());
    // Once active, the begin is fixed, while the end may move either way as long as it is still
    // ahead.
    if (active) {
        if (b != oldB) return TVQE_RSV_ACTIVE_BEGIN;
        if (now >= e) return TVQE_END_PAST;
        return 0;
    }
    // A begin that has passed is accepted if it is unchanged, so that the end of such a
    // reservation can still be modified.
    if (b <= now && b != oldB) return TVQE_BEGIN_PAST;
    if (e <= now) return TVQE_END_PAST;
    if (e <= b) return TVQE_END_BEFORE_BEGIN;
    return 0;
}

int isRsvActive(const RsvEnt *rsv) {
    return rsv && rsv->state == RSV_STATE_ACTIVE;
}

// Turns the request's "begin&end" into a checked "begin-end" and stores it in the request; on any
// error the request text stays as it was. The sides are split at "&" because a side may itself
// start with a minus.
int RsvMod_updateModReqTimeWindow(struct modRsvRequest *req, const RsvEnt *rsv) {
    if (!req || !req->req.timeWindow || !rsv) return TVQE_INTERNAL;
    char **reqWindow = &req->req.timeWindow;
    std::string rb, re;
    if (!splitSides(*reqWindow, '&', rb, re)) return TVQE_BAD_TIME;
    std::string nb = rb, ne = re;
    if (rsv->timeWindow && *rsv->timeWindow) {
        std::string cb, ce;
        if (!splitSides(rsv->timeWindow, '-', cb, ce)) return TVQE_BAD_TIME;
        // "null" keeps the current side, a signed number shifts it by minutes, and anything else
        // replaces it. With "1000000-1003600", the request "null&+30" adds 30 * 60 = 1800 to the
        // end and gives "1000000-1005400".
        auto resolve = [](const std::string &req, const std::string &cur) {
            if (req.compare(0, 4, "null") == 0) return cur;
            if (!req.empty() && (req[0] == '+' || req[0] == '-')) {
                long shifted = strtol(cur.c_str(), nullptr, 10) + strtol(req.c_str(), nullptr, 10) * 60;
                char buf[32];
                snprintf(buf, sizeof buf, "%ld", shifted);
                return std::string(buf);
            }
            return req;
        };
        nb = resolve(rb, cb);
        ne = resolve(re, ce);
    }
    std::string window = nb + "-" + ne;
    int rc = isValidModTimeWindow(window.c_str(), rsv, 0);
    if (rc) return rc;
    return putText(window, reqWindow);
}

int RsvEnt_getNextInstance(const RsvEnt *rsv, int useDisabled, time_t *begin, time_t *end) {
    if (!rsv) return TVQE_INTERNAL;
    std::string b, e;
    if (!splitSides(rsv->timeWindow, '-', b, e)) b = rsv->timeWindow ? rsv->timeWindow : "";
    time_t t = Rsv_time2occur(b.c_str(), 1);
    if (useDisabled) t = skipDisabled(t, b, rsv->disabledDurations);
    // The end comes from the stored duration, so it moves along when a disabled period has pushed
    // the begin.
    putSpan(t, t + rsv->duration, begin, end);
    return 0;
}

int RsvTimeWindow_getCurrentInstance(const char *window, LIST_T *disabled, time_t t, time_t *begin,
                                     time_t *end) {
    const char *fn = "RsvTimeWindow_getCurrentInstance";
    if (!window) {
        tq_syslog(LOG_ERR, "%s: function called with timeWindow == NULL", fn);
        return TVQE_INTERNAL;
    }
    // An empty window succeeds without setting begin or end, so callers initialise them
    // beforehand.
    if (!*window) return 0;
    std::string b, e;
    if (!splitSides(window, '-', b, e)) {
        tq_syslog(LOG_ERR, "%s: error in timeWindow format", fn);
        return TVQE_INTERNAL;
    }
    time_t duration = RsvTimeWindow_duration(window);
    // Finds the next end after t and steps back by the length. For "8:0-17:0" at 10:00 the end is
    // 17:00 today and the begin 8:00 today, an instance already running; at 18:00 it is
    // tomorrow's.
    time_t from = Rsv_timeToOccurFromGivenTime(e.c_str(), t, 1) - duration;
    from = skipDisabled(from, b, disabled);
    putSpan(from, from + duration, begin, end);
    return 0;
}

int RsvEnt_getCurrentInstanceAtTime(const RsvEnt *rsv, int useDisabled, time_t t, time_t *begin,
                                    time_t *end) {
    if (!rsv) return TVQE_INTERNAL;
    // Disabled periods are passed on just for recurring reservations; a null list makes
    // skipDisabled return the begin unchanged.
    LIST_T *list = useDisabled && (rsv->options & RSV_OPT_RECURRING) ? rsv->disabledDurations : nullptr;
    return RsvTimeWindow_getCurrentInstance(rsv->timeWindow, list, t, begin, end);
}

int RsvEnt_getCurrentInstance(const RsvEnt *rsv, int useDisabled, time_t *begin, time_t *end) {
    return RsvEnt_getCurrentInstanceAtTime(rsv, useDisabled, time(nullptr), begin, end);
}

// Gives the seconds to the next end of the window. Outside an instance that is the end of the
// coming one, so the result does not show that the reservation is running.
time_t RsvEnt_getLeftTime(const RsvEnt *rsv) {
    std::string b, e;
    if (!rsv || !splitSides(rsv->timeWindow, '-', b, e)) return 0;
    time_t now = time(nullptr);
    return Rsv_timeToOccurFromGivenTime(e.c_str(), now, 1) - now;
}

void RsvEnt_setNextInstance(RsvEnt *rsv, time_t begin, time_t end) {
    // One-time reservations are left untouched. If the new text cannot be allocated, the old
    // nextInstance stays.
    if (!rsv || !(rsv->options & RSV_OPT_RECURRING)) return;
    if (setCalendarTimeDuration(begin, end, &rsv->nextInstance) == 0)
        tq_syslog(LOG_DEBUG, "%s: Reservation %s set its time duration: %s", "RsvEnt_setNextInstance",
                  rsv->rsvId ? rsv->rsvId : "", rsv->nextInstance);
}

int setCalendarTimeDuration(time_t begin, time_t end, char **text) {
    return putText(ctimeText(begin) + " - " + ctimeText(end), text);
}

int setCalendarDayDuration(const struct tmDay *first, const struct tmDay *last, char **text) {
    if (!first || !last) return TVQE_INTERNAL;
    auto dayText = [](const struct tmDay &d) {
        struct tm tm {};
        tm.tm_year = d.year - 1900;
        tm.tm_mon = d.mon;
        tm.tm_mday = d.mday;
        tm.tm_isdst = -1;
        std::string c = ctimeText(mktime(&tm));
        // Splits the ctime text into its five words to leave out the clock: "Wed Feb 14 00:00:00
        // 2024" becomes "Wed Feb 14 2024". Text with fewer words is used whole.
        char wd[16] = "", mon[16] = "", md[16] = "", clock[16] = "", year[16] = "";
        if (sscanf(c.c_str(), "%15s %15s %15s %15s %15s", wd, mon, md, clock, year) != 5) return c;
        return std::string(wd) + " " + mon + " " + md + " " + year;
    };
    std::string a = dayText(*first), b = dayText(*last);
    // A period of a single day is written once, without the dash.
    return putText(a == b ? a : a + " - " + b, text);
}
