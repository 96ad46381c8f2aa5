/* The calendar expression language (see calendar.h): a recursive-descent
 * reader over the shared scanner that builds the calendarE tree.
 *
 * The texts come from users, so the reader refuses rather than trusts:
 * nesting is bounded (the reader reports a stack overflow past it),
 * numbers that do not fit an int are errors, a selection step of 0 (whose
 * evaluation would never end) is an error, and years that cannot be packed
 * into a date are errors.  Nodes live on the parse's allocation chain, so
 * a failed parse frees them all; what is not on the chain (date sets, and
 * the references taken from the owner's calendars) is kept aside and given
 * back too. */
#include "batch/tvq.resv/calendar.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.nomem.h"

// Callbacks filled in by the owner of the calendars. While getCalendar is null, lookUp finds
// nothing, so in build mode a calendar reference ends as error 4.
struct hub_func_type hub_func = {nullptr, nullptr};

namespace {

// calCreate leaves yybuff pointing here, because the text it scanned is a local string that dies
// on return.
char noInput[] = "";

/* Nesting of expressions, as deep as the generated parsers' stack. */
const int MAX_DEPTH = 300;
// Applied in dateRest after 1900 has been added to short years, so a written year of 0 counts as
// 1900 and passes.
const int MIN_DATE_YEAR = 1;
const int MAX_DATE_YEAR = 214747; /* the largest year a packed date holds */

// The values must agree with what yylex returns; T_NOT, T_LPAREN and T_RPAREN are simply the
// values of "!", "(" and ")". Weekdays and months must stay contiguous and in order, since
// weekdayOf and periodWords do arithmetic on them.
enum {
    T_END = 0,
    T_NUMBER = 1,
    T_NOT = 33,
    T_WEEKDAY_FIRST = 4,
    T_WEEKDAY_LAST = 10,
    T_MONTH_FIRST = 11,
    T_MONTH_LAST = 22,
    T_YY = 23,
    T_FY = 24,
    T_WEEK = 25,
    T_MONTH = 26,
    T_QUARTER = 27,
    T_DAY = 28,
    T_OR = 29,
    T_AND = 30,
    T_NAME = 38,
    T_RANGE = 39,
    T_LPAREN = 40,
    T_RPAREN = 41,
};

// Borrowed from calCreate's caller for the length of one parse.
const char *userName = nullptr;

// Keeps its own copy of the text, as the scanner reuses its token buffer for later tokens.
struct Tok {
    int code;
    std::string text;
};

// State of one parse. It lives on calparse's stack and is reached through P, so the reader
// functions work only while calparse is running.
struct Parser {
    Tok cur;
    std::vector<Tok> ahead; /* a token read too early, given back */
    // Set for mode 2: calendars are looked up and numbers are checked against their limits. In
    // other modes the tree is thrown away after the syntax check.
    bool build = false;
    // Stays true once set. The chain has been freed by then, so node pointers still held by
    // callers dangle and must not be followed.
    bool failed = false;
    int depth = 0;
    /* held outside the chain until the parse succeeds */
    std::vector<struct listSet *> sets;
    std::vector<struct calendar *> refs;
};

Parser *P = nullptr;

void next() {
    if (!P->ahead.empty()) {
        P->cur = P->ahead.back();
        P->ahead.pop_back();
        return;
    }
    int c = yylex();
    if (c < 0) c = T_END; /* bytes above 0x7f end the input */
    P->cur.code = c;
    // For other tokens the text is left empty, since token may still hold that of an earlier one,
    // or be null before its first use.
    bool hasText = c == 1 || c == 2 || c == 37 || c == 38;
    P->cur.text = hasText && token ? token : "";
}

// Steps back by one token. In "(1,15)" primary has consumed the 1 and sees ","; afterwards 1 is
// current again and next() yields the ",".
void giveBack(const Tok &earlier) {
    P->ahead.push_back(P->cur);
    P->cur = earlier;
}

// Gives back what yparseFail cannot reach: it frees the blocks on the chain, not the date sets and
// counted references that those blocks point to.
void releaseHeld() {
    for (struct listSet *s : P->sets)
        listSetFree(s);
    P->sets.clear();
    for (struct calendar *c : P->refs)
        if (hub_func.destroyCalRef) hub_func.destroyCalRef(c);
    P->refs.clear();
}

/* A syntax error, a number too large or too deep a nesting: the report
 * ends the parse. */
void fail(const char *message) {
    // Only the first failure reports; another calerror would overwrite its message.
    if (P->failed) return;
    calerror(message);
    calnerrs++;
    P->failed = true;
    releaseHeld();
}

// Repeats the clean-up of fail() by hand, because calerror would set calerrno to 5 and fill yyerr.
// The push-back stack and line number are reset so that the next parse starts fresh.
void outOfMemory() {
    if (P->failed) return;
    P->failed = true;
    yparseFail(&calAllocHead);
    yysptr = yysbuf;
    yylineno = 1;
    releaseHeld();
    calerrno = 7;
}

/* A value error: recorded, and the parse goes on. */
void valueError(int number, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // A later value error replaces the message and number of an earlier one. Any of them makes
    // calCreate refuse the finished tree.
    vsnprintf(yyerr, sizeof yyerr, fmt, ap);
    va_end(ap);
    calerrno = number;
}

// The block is zeroed, so links and unset members start as null. After a failure nothing is
// allocated, which keeps new nodes off a chain that was already freed.
template <typename T> T *alloc() {
    if (P->failed) return nullptr;
    T *p = static_cast<T *>(yyalloc(&calAllocHead, (int)sizeof(T)));
    if (!p) outOfMemory();
    return p;
}

idx_t *makeIdx(int start, int end, int step) {
    idx_t *ix = alloc<idx_t>();
    if (ix) *ix = {start, end, step};
    return ix;
}

bool expect(int code) {
    if (P->failed) return false;
    if (P->cur.code != code) {
        fail("syntax error");
        return false;
    }
    next();
    return true;
}

bool isWeekday(int c) {
    return c >= T_WEEKDAY_FIRST && c <= T_WEEKDAY_LAST;
}

bool isMonth(int c) {
    return c >= T_MONTH_FIRST && c <= T_MONTH_LAST;
}

/* 0 = Sunday; the scanner numbers the weekdays from Monday. */
int weekdayOf(int c) {
    // Monday is 4, so (4 - 4 + 1) % 7 = 1; Sunday is 10, so 7 % 7 = 0.
    return (c - T_WEEKDAY_FIRST + 1) % 7;
}

/* The value of the current NUMBER; consumes it. */
bool number(int *value) {
    if (P->cur.code != T_NUMBER) {
        fail("syntax error");
        return false;
    }
    if (!tokenToInt_(P->cur.text.c_str(), value)) {
        fail("number out of range");
        return false;
    }
    next();
    return true;
}

/* "*", NUMBER or "-" NUMBER. */
bool stepValue(int *value) {
    if (P->failed) return false;
    if (P->cur.code == '*') {
        *value = CAL_ANY;
        next();
        return true;
    }
    if (P->cur.code == '-') {
        next();
        // number() accepts nothing above INT_MAX, so the negated value fits an int too.
        if (!number(value)) return false;
        *value = -*value;
        return true;
    }
    return number(value);
}

struct Step {
    idx_t ix;
    bool lonelyStar; /* written as "(*)" */
};

/* After "(": stepValue ")" or three values; *step holds the result. */
bool stepBody(Step *step) {
    int v1, v2, v3;
    // Noted before stepValue consumes the token: yearList treats "yy(*)" like a bare "yy", which
    // the stored values alone would not tell it.
    bool star = P->cur.code == '*';
    if (!stepValue(&v1)) return false;
    // A single value selects just itself: "(3)" gives {3, 3, 1}.
    if (P->cur.code == ')') {
        next();
        *step = {{v1, v1, 1}, star};
        return true;
    }
    if (!expect(',') || !stepValue(&v2) || !expect(',') || !stepValue(&v3) || !expect(T_RPAREN)) return false;
    if (v3 == 0) valueError(5, " step error <%d>", v3);
    *step = {{v1, v2, v3}, false};
    return true;
}

// A missing "(" is no error: *index stays null and nothing is consumed. False means that the parse
// has failed.
bool optionalStep(idx_t **index) {
    *index = nullptr;
    if (P->cur.code != T_LPAREN) return true;
    next();
    Step s;
    if (!stepBody(&s)) return false;
    *index = makeIdx(s.ix.start, s.ix.end, s.ix.step);
    return !P->failed;
}

/* year/month/day after its first value; packed, or 0 when not valid. */
bool dateRest(int year, int *packed) {
    int month, day;
    if (!expect('/') || !stepValue(&month) || !expect('/') || !stepValue(&day)) return false;
    // Short years count from 1900: 99 becomes 1999, while 100 is left as it is.
    if (year <= 99) year += 1900;
    // The checks do not stop at the first bad part, so the last complaint stands: for 1999/13/40
    // the day is reported first, then the month, and calerrno ends as 2.
    bool ok = true;
    if (year < MIN_DATE_YEAR || year > MAX_DATE_YEAR) {
        valueError(1, "Invalid Year spec %d ", year);
        ok = false;
    }
    if (day < 1 || day > 31) {
        valueError(3, " day error <%d>", day);
        ok = false;
    }
    if (month < 1 || month > 12) {
        valueError(2, " month error <%d>", month);
        ok = false;
    }
    *packed = ok ? dateToInt(year, month - 1, day) : 0;
    // True even for an invalid date, as only bad syntax ends the parse. The 0 goes into the tree,
    // which calCreate then discards because calerrno is set.
    return true;
}

bool date(int *packed) {
    int year;
    return stepValue(&year) && dateRest(year, packed);
}

/* After an item of a list: true when a "," brings another (the comma is
 * consumed). */
bool anotherItem() {
    if (P->failed || P->cur.code != ',') return false;
    next();
    return true;
}

// Both ends are inclusive; last is CAL_ANY when nothing follows the "-".
struct Range {
    int first, last;
};

/* NUMBER ["-" [NUMBER]] ["," ...]: every "," that follows belongs to it. */
bool numberList(std::vector<Range> &out) {
    // "1,3-5,10-" yields {1,1}, {3,5} and {10,CAL_ANY}. A number must follow each comma, so
    // "1,mon" is a syntax error.
    for (;;) {
        Range r;
        if (!number(&r.first)) return false;
        r.last = r.first;
        if (P->cur.code == '-') {
            next();
            r.last = CAL_ANY;
            if (P->cur.code == T_NUMBER && !number(&r.last)) return false;
        }
        // A reversed range such as 9-5 is recorded as an error yet still stored, so that reading
        // can go on.
        if (r.last < r.first) valueError(5, " range error <%d-%d>", r.first, r.last);
        out.push_back(r);
        if (P->cur.code != ',') return true;
        next();
        if (P->cur.code != T_NUMBER) {
            fail("syntax error");
            return false;
        }
    }
}

// With top 31, number 3 and what "day", the range 20-40 sets calerrno to 3 and reports " day error
// <20-40>".
void checkBounded(const Range &r, int top, int number, const char *what) {
    if (!P->build) return;
    if (r.first >= 1 && r.first <= r.last && r.last <= top) return;
    if (r.first == r.last)
        valueError(number, " %s error <%d>", what, r.first);
    else
        valueError(number, " %s error <%d-%d>", what, r.first, r.last);
}

// Adds at the end, so items keep their written order. The null test must come before the walk: a
// null node means that the parse has failed and the list behind head is already freed.
template <typename T> void append(T **head, T *node) {
    if (!node) return;
    while (*head)
        head = &(*head)->next;
    *head = node;
}

/* A new year, period or day item of a kind with its index. */
template <typename T, int T::*kind> T *makeItem(int type, idx_t *index) {
    // If the index could not be allocated the parse has failed, and alloc gives null here as well.
    // A finished item therefore has a null index only where the caller passed one on purpose.
    T *item = alloc<T>();
    if (item) {
        item->*kind = type;
        item->index = index;
    }
    return item;
}

year_t *makeYear(int type, idx_t *index) {
    return makeItem<year_t, &year_t::yearType>(type, index);
}

period_t *makePeriod(int type, idx_t *index) {
    return makeItem<period_t, &period_t::periodType>(type, index);
}

day_t *makeDay(int type, idx_t *index) {
    return makeItem<day_t, &day_t::dayType>(type, index);
}

/* One item per range of a number list of months or days, each checked. */
template <typename T>
void itemsFromNumbers(const std::vector<Range> &ranges, T **items, T *(*make)(int, idx_t *), int type,
                      int top, int number, const char *what) {
    // The ranges are read before their kind is known, since in afterYears only the token after the
    // list tells months from days.
    for (const Range &r : ranges) {
        checkBounded(r, top, number, what);
        append(items, make(type, makeIdx(r.first, r.last, 1)));
    }
}

void yearsFromNumbers(const std::vector<Range> &ranges, year_t **years) {
    for (const Range &r : ranges) {
        // Years in lists are not shortened: 99 is an error here, though in a date it means 1999.
        // An open end is let through.
        if (P->build && (r.first < 1900 || (r.last != CAL_ANY && r.last < 1900)))
            valueError(1, "Invalid Year spec %d-%d \n", r.first, r.last);
        append(years, makeYear(YEAR_NUMBER, makeIdx(r.first, r.last, 1)));
    }
}

bool yearList(year_t **years) {
    // A range(...) or a number list returns at once and so must come last; the other items may be
    // followed by more. "yy,1999" is read, "1999,yy" is a syntax error.
    for (;;) {
        int c = P->cur.code;
        if (c == T_RANGE) {
            next();
            // Without a second date the range has an open end.
            int d1, d2 = CAL_ANY;
            if (!expect(T_LPAREN) || !date(&d1)) return false;
            if (P->cur.code == ',') {
                next();
                if (!date(&d2)) return false;
            }
            if (!expect(T_RPAREN)) return false;
            append(years, makeYear(YEAR_RANGE, makeIdx(d1, d2, 0)));
            return !P->failed;
        }
        if (c == '*') {
            next();
            append(years, makeYear(YEAR_ALL, nullptr));
        } else if (c == T_NUMBER) {
            std::vector<Range> ranges;
            if (!numberList(ranges)) return false;
            yearsFromNumbers(ranges, years);
            return !P->failed;
        } else if (c == T_YY || c == T_FY) {
            next();
            int every = c == T_YY ? YEAR_ALL : YEAR_FY_ALL;
            int numbered = c == T_YY ? YEAR_NUMBER : YEAR_FISCAL;
            if (P->cur.code != T_LPAREN) {
                append(years, makeYear(every, nullptr));
            } else {
                next();
                Step s;
                if (!stepBody(&s)) return false;
                if (s.lonelyStar) {
                    append(years, makeYear(every, nullptr));
                } else {
                    if (P->build && s.ix.start < 1900) valueError(1, "Invalid Year spec %d ", s.ix.start);
                    if (P->build && s.ix.end < 1900) valueError(1, "Invalid Year spec %d ", s.ix.end);
                    append(years, makeYear(numbered, makeIdx(s.ix.start, s.ix.end, s.ix.step)));
                }
            }
        } else {
            fail("syntax error");
            return false;
        }
        if (!anotherItem()) return !P->failed;
    }
}

/* Month names, or week, month or quarter items. */
bool periodWords(period_t **periods) {
    int c = P->cur.code;
    if (isMonth(c)) {
        for (;;) {
            // Months count from 0 here and from 1 in the index: "feb" gives item type 1 with index
            // {2,2,1}, and "feb-apr" gives PERIOD_MONTHNUM with {2,4,1}.
            int m1 = P->cur.code - T_MONTH_FIRST;
            next();
            if (P->cur.code == '-') {
                next();
                // An open "oct-" runs to December, as {10,12,1}. A range cannot wrap round the
                // year end: "nov-feb" is error 2.
                int m2 = 11;
                if (isMonth(P->cur.code)) {
                    m2 = P->cur.code - T_MONTH_FIRST;
                    next();
                    if (m2 < m1) valueError(2, " month error <%d-%d>", m1, m2);
                }
                append(periods, makePeriod(PERIOD_MONTHNUM, makeIdx(m1 + 1, m2 + 1, 1)));
            } else {
                append(periods, makePeriod(m1, makeIdx(m1 + 1, m1 + 1, 1)));
            }
            if (!anotherItem()) return !P->failed;
            if (!isMonth(P->cur.code)) {
                fail("syntax error");
                return false;
            }
        }
    }
    // afterYears calls this only for a month name or one of these three words, so the last case is
    // T_QUARTER.
    int type = c == T_WEEK ? PERIOD_WEEK : c == T_MONTH ? PERIOD_RELMONTH : PERIOD_QUARTER;
    for (;;) {
        // The same word must open each item: "week(1),week(2)" is read, "week,month" is a syntax
        // error.
        if (!expect(c)) return false;
        idx_t *index;
        if (!optionalStep(&index)) return false;
        append(periods, makePeriod(type, index));
        if (!anotherItem()) return !P->failed;
    }
}

// Allocates on the chain, so a failed parse frees the name along with the node that points to it.
char *chainCopy(const std::string &s) {
    if (P->failed) return nullptr;
    char *copy = static_cast<char *>(yyalloc(&calAllocHead, (int)s.size() + 1));
    if (!copy) {
        outOfMemory();
        return nullptr;
    }
    memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

/* The calendar a reference names: as written, then for the user, then
 * the system's. */
struct calendar *lookUp(const std::string &written) {
    if (!hub_func.getCalendar) return nullptr;
    // The first hit wins: "hol", then "hol@" with the user's name, then "hol@SYS". The result is
    // not counted yet; createCalRef does that.
    struct calendar *cal = hub_func.getCalendar(written.c_str());
    if (!cal && userName) cal = hub_func.getCalendar((written + "@" + userName).c_str());
    if (!cal) cal = hub_func.getCalendar((written + "@SYS").c_str());
    return cal;
}

bool calendarRef(day_t **days) {
    // Copied first, because next() overwrites the current token.
    std::string name = P->cur.text;
    next();
    // Joins the parts again, so that "hol@ops" is looked up as one name.
    while (P->cur.code == '@') {
        next();
        if (P->cur.code != T_NAME) {
            fail("syntax error");
            return false;
        }
        name += "@" + P->cur.text;
        next();
    }
    idx_t *index;
    if (!optionalStep(&index)) return false;
    day_t *d = makeDay(DAY_CALREF, index);
    if (!d) return false;
    /* A copy that fails releases the whole chain, the new day with it. */
    char *calName = chainCopy(name);
    if (P->failed) return false;
    d->calName = calName;
    if (P->build) {
        // A missing calendar and one with status -1 both give null and end as error 4. Otherwise
        // the count has been raised, and it is given back by releaseHeld if the parse fails or by
        // freeCalExpr later.
        d->calPtr = createCalRef(lookUp(name));
        if (d->calPtr) {
            /* A reference not held would outlive a failed parse. */
            if (!tq_withMemory([&] { P->refs.push_back(d->calPtr); })) {
                if (hub_func.destroyCalRef) hub_func.destroyCalRef(d->calPtr);
                // Must precede outOfMemory, which frees d together with the chain.
                d->calPtr = nullptr;
                outOfMemory();
                return false;
            }
        } else {
            valueError(4, "calendar invalid/non-exist <%s>", name.c_str());
        }
    }
    append(days, d);
    return true;
}

bool daySpec(day_t **days) {
    // The first token fixes the kind of the whole list: numbers, weekdays, or day and calendar
    // items, which may be mixed with each other. "mon,hol" is therefore a syntax error.
    int c = P->cur.code;
    if (c == '*') {
        next();
        append(days, makeDay(DAY_ALL, nullptr));
        return !P->failed;
    }
    if (c == T_NUMBER) {
        std::vector<Range> ranges;
        if (!numberList(ranges)) return false;
        itemsFromNumbers(ranges, days, makeDay, DAY_MDAY, 31, 3, "day");
        return !P->failed;
    }
    if (isWeekday(c)) {
        for (;;) {
            int w1 = weekdayOf(P->cur.code);
            next();
            if (P->cur.code == '-') {
                next();
                // Weekdays count from 0 here and from 1 in the index: "mon-fri" gives {2,6,1}, and
                // an open "wed-" runs to Saturday as {4,7,1}. "fri-sun" is error 3, because Sunday
                // is 0.
                int w2 = 6;
                if (isWeekday(P->cur.code)) {
                    w2 = weekdayOf(P->cur.code);
                    next();
                    if (w2 < w1) valueError(3, " week day error <%d-%d>", w1, w2);
                }
                append(days, makeDay(DAY_WDRANGE, makeIdx(w1 + 1, w2 + 1, 1)));
            } else {
                idx_t *index;
                if (!optionalStep(&index)) return false;
                append(days, makeDay(w1, index));
            }
            if (!anotherItem()) return !P->failed;
            if (!isWeekday(P->cur.code)) {
                fail("syntax error");
                return false;
            }
        }
    }
    if (c == T_DAY || c == T_NAME) {
        for (;;) {
            if (P->cur.code == T_DAY) {
                next();
                idx_t *index;
                if (!optionalStep(&index)) return false;
                append(days, makeDay(DAY_EVERY, index));
            } else if (P->cur.code == T_NAME) {
                if (!calendarRef(days)) return false;
            } else {
                fail("syntax error");
                return false;
            }
            if (!anotherItem()) return !P->failed;
        }
    }
    fail("syntax error");
    return false;
}

// years and periods are null when the text names days only.
calendarE *termNode(year_t *years, period_t *periods, day_t *days) {
    calendar_t *t = alloc<calendar_t>();
    calendarE *e = alloc<calendarE>();
    // If the second allocation failed, outOfMemory has already freed t with the chain.
    if (!t || !e) return nullptr;
    t->year = years;
    t->period = periods;
    t->days = days;
    e->opType = CAL_TERM;
    e->node.calTerm = t;
    return e;
}

/* What follows "years:": [periods ":"] days. */
calendarE *afterYears(year_t *years) {
    period_t *periods = nullptr;
    day_t *days = nullptr;
    int c = P->cur.code;
    // "*" and numbers can be periods or days, and only a ":" after them decides: "yy:1,2:5" means
    // months 1 and 2, "yy:1,2" means days 1 and 2.
    if (c == '*') {
        next();
        if (P->cur.code == ':') {
            next();
            append(&periods, makePeriod(PERIOD_ALLMONTH, nullptr));
            if (!daySpec(&days)) return nullptr;
        } else {
            append(&days, makeDay(DAY_ALL, nullptr));
        }
    } else if (c == T_NUMBER) {
        std::vector<Range> ranges;
        if (!numberList(ranges)) return nullptr;
        if (P->cur.code == ':') {
            next();
            itemsFromNumbers(ranges, &periods, makePeriod, PERIOD_MONTHNUM, 12, 2, "month");
            if (!daySpec(&days)) return nullptr;
        } else {
            itemsFromNumbers(ranges, &days, makeDay, DAY_MDAY, 31, 3, "day");
        }
    } else if (isMonth(c) || c == T_WEEK || c == T_MONTH || c == T_QUARTER) {
        if (!periodWords(&periods) || !expect(':') || !daySpec(&days)) return nullptr;
    } else if (!daySpec(&days)) {
        return nullptr;
    }
    if (P->failed) return nullptr;
    return termNode(years, periods, days);
}

calendarE *term() {
    int c = P->cur.code;
    year_t *years = nullptr;
    day_t *days = nullptr;
    if (c == T_YY || c == T_FY || c == T_RANGE) {
        if (!yearList(&years) || !expect(':')) return nullptr;
        return afterYears(years);
    }
    // A similar choice: a ":" after "*" or numbers, or a "," after "*", makes them years;
    // otherwise they are days.
    if (c == '*') {
        next();
        if (P->cur.code == ':' || P->cur.code == ',') {
            append(&years, makeYear(YEAR_ALL, nullptr));
            if (P->cur.code == ',') {
                next();
                // The "*" is already the head of the list, and yearList appends the rest to it.
                if (!yearList(&years)) return nullptr;
            }
            if (!expect(':')) return nullptr;
            return afterYears(years);
        }
        append(&days, makeDay(DAY_ALL, nullptr));
        return P->failed ? nullptr : termNode(nullptr, nullptr, days);
    }
    if (c == T_NUMBER) {
        std::vector<Range> ranges;
        if (!numberList(ranges)) return nullptr;
        if (P->cur.code == ':') {
            next();
            yearsFromNumbers(ranges, &years);
            return afterYears(years);
        }
        itemsFromNumbers(ranges, &days, makeDay, DAY_MDAY, 31, 3, "day");
        return P->failed ? nullptr : termNode(nullptr, nullptr, days);
    }
    if (!daySpec(&days)) return nullptr;
    return termNode(nullptr, nullptr, days);
}

calendarE *pair(int op, calendarE *left, calendarE *right) {
    calendarE *e = alloc<calendarE>();
    if (!e) return nullptr;
    e->opType = op;
    e->node.expr.leftChild = left;
    e->node.expr.rightChild = right;
    return e;
}

/* The dates of "(" date, ... ")" after its first value. */
calendarE *dateList(int firstValue) {
    // Owned by this function until it is placed in P->sets; every other way out frees it at the
    // bottom.
    struct listSet *set = nullptr;
    int value = firstValue;
    for (;;) {
        int packed;
        if (!dateRest(value, &packed)) break;
        // A null result leaves the old set intact, so set must keep its value for the clean-up
        // below.
        struct listSet *grown = listSetInsert(packed, set);
        if (!grown) {
            outOfMemory();
            break;
        }
        set = grown;
        if (P->cur.code != ',') break;
        next();
        if (!stepValue(&value)) break;
    }
    if (!P->failed && expect(T_RPAREN)) {
        calendarE *e = alloc<calendarE>();
        if (e && tq_withMemory([&] { P->sets.push_back(set); })) {
            e->opType = CAL_DATES;
            e->node.dates = set;
            return e;
        }
        if (e) outOfMemory(); /* the set is not held: it goes below */
    }
    listSetFree(set);
    return nullptr;
}

calendarE *expression();

calendarE *primary() {
    if (P->cur.code != T_LPAREN) return term();
    next();
    int c = P->cur.code;
    // A value after "(" may open a date list or an ordinary expression, and the token after it
    // decides: "(1999/1/5)" against "(1,15)".
    if (c == '-' || c == '*' || c == T_NUMBER) {
        Tok first = P->cur;
        int value;
        if (!stepValue(&value)) return nullptr;
        if (P->cur.code == '/') return dateList(value);
        // No expression starts with "-". What remains, "*" or a number, is a single token, so
        // giving back one is enough.
        if (c == '-') {
            fail("syntax error");
            return nullptr;
        }
        giveBack(first);
    }
    calendarE *inner = expression();
    if (!inner || !expect(T_RPAREN)) return nullptr;
    return inner;
}

calendarE *expression() {
    if (P->failed) return nullptr;
    // The right side of && or || is a nested call too, so a flat chain of 300 terms passes and the
    // 301st fails.
    if (++P->depth > MAX_DEPTH) {
        fail("yacc stack overflow");
        return nullptr;
    }
    calendarE *e;
    // "!a && b" becomes NOT (a AND b), while "!(a) && b" becomes (NOT a) AND b.
    bool negated = P->cur.code == T_NOT;
    if (negated) next();
    if (negated && P->cur.code != T_LPAREN) {
        /* "!" takes the whole expression that follows ... */
        calendarE *child = expression();
        e = child ? pair(CAL_NOT, child, nullptr) : nullptr;
    } else {
        /* ... unless parentheses limit it */
        e = primary();
        if (e && negated) e = pair(CAL_NOT, e, nullptr);
        int op = P->cur.code;
        if (e && (op == T_AND || op == T_OR)) {
            next();
            // Everything up to the closing parenthesis or the end becomes the right operand, so
            // there is no precedence: "a && b || c" means a && (b || c).
            calendarE *right = expression();
            e = right ? pair(op == T_AND ? CAL_AND : CAL_OR, e, right) : nullptr;
        }
    }
    P->depth--;
    return P->failed ? nullptr : e;
}

} // namespace

int tokenToInt_(const char *digits, int *value) {
    // strtol signals overflow through errno but does not clear it on success. Where long is wider
    // than int the second test does the work: "2147483648" is refused and *value is left alone.
    errno = 0;
    long v = strtol(digits, nullptr, 10);
    if (errno == ERANGE || v > INT_MAX) return 0;
    *value = (int)v;
    return 1;
}

// The caller must have set yybuff. A return of 0 means correct syntax only; value errors show in
// calerrno, which the caller has to check as well.
int calparse(struct calendarE **tree, int mode) {
    Parser parser;
    parser.build = mode == 2;
    P = &parser;
    calnerrs = 0;
    calendarE *e = nullptr;
    try {
        next();
        e = expression();
        // An expression may end before the text does, as in "mon )".
        if (!parser.failed && parser.cur.code != T_END) fail("syntax error");
    } catch (const std::bad_alloc &) {
        // The reader's strings and vectors throw when memory runs out. P must still be set here,
        // since outOfMemory works through it.
        outOfMemory();
    }
    P = nullptr;
    if (parser.failed) return 1;
    // Drops the records without freeing, so from here on the tree alone owns its nodes.
    yparseSucc(&calAllocHead);
    // A syntax check, or a build without a tree pointer, has no taker for the tree, so it is
    // freed.
    if (parser.build && tree)
        *tree = e;
    else
        freeCalExpr(e);
    return 0;
}

struct calendarE *getCalExprNode(void) {
    // The node is on the parser's chain: yparseFail would free it unless yparseSucc drops the
    // record first.
    return static_cast<calendarE *>(yyalloc(&calAllocHead, (int)sizeof(calendarE)));
}

struct calendarE *calCreate(const char *expr, const char *user) {
    if (!expr) {
        calerrno = 5;
        return nullptr;
    }
    std::string text;
    if (!tq_withMemory([&] {
            text = expr; /* the scanner's cursor is not const */
        })) {
        calerrno = 7;
        return nullptr;
    }
    // For an empty text this is the terminating NUL, which the parser then reports as a syntax
    // error.
    yybuff = &text[0];
    yylineno = 1;
    userName = user;
    // A number left from an earlier call would make the test at the end refuse a good expression.
    calerrno = 0;
    struct calendarE *tree = nullptr;
    int rc = calparse(&tree, 2);
    userName = nullptr;
    yybuff = noInput; /* the copy of the text is about to go */
    // With rc 0 the tree can be complete and still be refused over a value error; with rc 1 it is
    // null and freeCalExpr does nothing.
    if (rc == 0 && calerrno == 0) return tree;
    freeCalExpr(tree);
    return nullptr;
}

static void freeIdx(struct idx_t *ix) {
    free(ix);
}

// Meant for nodes that are no longer on the chain; a later yparseFail would free chained ones a
// second time.
void freeCalExpr(struct calendarE *tree) {
    if (!tree) return;
    switch (tree->opType) {
    case CAL_DATES: listSetFree(tree->node.dates); break;
    // The right child of CAL_NOT is null, which the test at the top absorbs.
    case CAL_NOT:
    case CAL_AND:
    case CAL_OR:
    case CAL_DIFF:
        freeCalExpr(tree->node.expr.leftChild);
        freeCalExpr(tree->node.expr.rightChild);
        break;
    case CAL_TERM: {
        struct calendar_t *t = tree->node.calTerm;
        if (!t) break;
        while (struct year_t *y = t->year) {
            t->year = y->next;
            freeIdx(y->index);
            free(y);
        }
        while (struct period_t *p = t->period) {
            t->period = p->next;
            freeIdx(p->index);
            free(p);
        }
        while (struct day_t *d = t->days) {
            t->days = d->next;
            // The calendar belongs to its owner; only the reference counted by createCalRef is
            // given back.
            if (d->calPtr && hub_func.destroyCalRef) hub_func.destroyCalRef(d->calPtr);
            free(d->calName);
            freeIdx(d->index);
            free(d);
        }
        free(t);
        break;
    }
    default: break;
    }
    free(tree);
}

// numRef is not consulted, so the caller must know that no reference is left. Freeing cal_expr
// gives back the references this calendar holds on others.
void freeCal(struct calendar *cal) {
    if (!cal) return;
    free(cal->name);
    free(cal->desc);
    free(cal->calExpr);
    freeCalExpr(cal->cal_expr);
    free(cal);
}

// Hands out the same calendar with its count raised, not a copy.
struct calendar *createCalRef(struct calendar *cal) {
    if (!cal || cal->status == -1) return nullptr;
    cal->numRef++;
    return cal;
}
