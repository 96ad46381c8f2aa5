/* Time events ('cal1:8,12:0,30%90') and the clock-time words of
 * reservation windows ('[day:]hour[:minute]'), see calendar.h.
 *
 * Ranges are filled only up to a list's capacity, so '0-2000000000' costs
 * no more than a full list; numbers and durations that do not fit an int
 * are refused. */
#include "batch/tvq.resv/calendar.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>

#include "base/lib/lib.number.h"

namespace {

// Static storage for yybuff to point at once parseTimeEvent returns, when its own copy of the text
// is destroyed.
char noInput[] = "";

enum {
    T_END = 0,
    T_NUMBER = 1,
    T_HOUR = 35,
    T_MINUTE = 36,
    T_PERCENT = 37,
    T_NAME = 38,
};

// State of one parse: the current token, its text when it is a number or a name, and whether an
// error has been reported. The grammar functions look one token ahead, so code holds the next
// token not yet consumed.
struct TimeParser {
    int code = 0;
    std::string text;
    bool failed = false;
};

// Points at the local parser of the running timparse call and is null otherwise. The helpers below
// use it unchecked, so they may run only inside timparse, and two parses cannot overlap.
TimeParser *T = nullptr;

// A negative code from yylex is folded into T_END, so the end of input is one value for expect.
// The text is copied here and replaced by the next call, so a caller that needs it longer must
// copy it first, as event does with the name.
void next() {
    int c = yylex();
    if (c < 0) c = T_END;
    T->code = c;
    T->text = (c == T_NUMBER || c == T_NAME) && token ? token : "";
}

// Reports only the first error of a parse. Later calls return at once, so timerror and timnerrs
// see one error however many callers give up after it.
void fail(const char *message) {
    if (T->failed) return;
    timerror(message);
    timnerrs++;
    T->failed = true;
}

bool expect(int c) {
    if (T->failed) return false;
    if (T->code != c) {
        fail("syntax error");
        return false;
    }
    next();
    return true;
}

// Consumes the number only after it has been converted; on failure the token stays current and the
// error is already reported.
bool number(int *value) {
    if (T->failed) return false;
    if (T->code != T_NUMBER) {
        fail("syntax error");
        return false;
    }
    if (!tokenToInt_(T->text.c_str(), value)) {
        fail("number out of range");
        return false;
    }
    next();
    return true;
}

/* item ["," item]...; list[0] is the count, or CAL_ANY after a "*". */
bool list(int *values) {
    values[0] = 0;
    bool every = false;
    for (;;) {
        if (T->code == '*') {
            every = true;
            next();
        } else {
            int a, b;
            if (!number(&a)) return false;
            b = a;
            if (T->code == '-') {
                next();
                if (!number(&b)) return false;
            }
            // The bound keeps the last index written at TIME_LIST_MAX - 1, and values beyond it
            // are dropped without an error. '8-10' adds 8, 9 and 10, a single number runs once
            // because b equals a, and '10-8' adds nothing.
            for (long v = a; v <= b && values[0] < TIME_LIST_MAX - 1; v++)
                values[++values[0]] = (int)v;
        }
        if (T->code != ',') break;
        next();
    }
    // A "*" anywhere wins over the numbers beside it: '3,*' ends as CAL_ANY, and expandEvery later
    // overwrites the stored 3.
    if (every) values[0] = CAL_ANY;
    return true;
}

// Turns the CAL_ANY mark into real values: with count 24, list[0] becomes 24 and slots 1 to 24
// hold 0 to 23. Other lists are left as they are. The array must have room for count + 1 ints.
void expandEvery(int *values, int count) {
    if (values[0] != CAL_ANY) return;
    values[0] = count;
    for (int i = 0; i < count; i++)
        values[i + 1] = i;
}

// Grammar: an optional name with "@" parts and a ":", then hours ":" minutes, then an optional "%"
// duration. Each false return has gone through fail, so timparse can ignore the result and look at
// parser.failed.
bool event(timeData *td) {
    if (T->code == T_NAME) {
        std::string name = T->text;
        next();
        while (T->code == '@') {
            next();
            if (T->code != T_NAME) {
                fail("syntax error");
                return false;
            }
            name += "@" + T->text;
            next();
        }
        td->calName = static_cast<char *>(yyalloc(&timAllocHead, (int)name.size() + 1));
        if (!td->calName) throw std::bad_alloc();
        memcpy(td->calName, name.c_str(), name.size() + 1);
        if (!expect(':')) return false;
    }
    if (!list(td->hours) || !expect(':') || !list(td->minutes)) return false;
    // Without a "%" part the duration is 1. A plain number or one followed by T_MINUTE is kept as
    // it is, and T_HOUR multiplies it by 60, so 3 becomes 180.
    td->duration = 1;
    if (T->code == T_PERCENT) {
        next();
        int d;
        if (!number(&d)) return false;
        if (T->code == T_HOUR) {
            // Tested before the multiplication, because a signed overflow would be undefined.
            if (d > INT_MAX / 60) {
                fail("number out of range");
                return false;
            }
            d *= 60;
            next();
        } else if (T->code == T_MINUTE) {
            next();
        }
        td->duration = d;
    }
    if (!expect(T_END)) return false;
    expandEvery(td->hours, 24);
    expandEvery(td->minutes, 60);
    return true;
}

/* A non-negative integer of at most top. */
bool clockPart(const char *s, int top, int *value) {
    if (!isint_(s)) return false;
    long v = strtol(s, nullptr, 10);
    if (v < 0 || v > top) return false;
    *value = (int)v;
    return true;
}

// The copy keeps the list's layout: the count stays in slot 0 and only the values behind it are
// sorted, so {3, 9, 1, 5} becomes {3, 1, 5, 9}. Duplicates stay. The caller frees it.
int *sortedCopy(const int *values) {
    int n = values[0];
    int *out = static_cast<int *>(malloc((size_t)(n + 1) * sizeof(int)));
    if (!out) return nullptr;
    memcpy(out, values, (size_t)(n + 1) * sizeof(int));
    std::sort(out + 1, out + 1 + n);
    return out;
}

bool allAtMost(const int *values, int top) {
    for (int i = 1; i <= values[0]; i++)
        if (values[i] > top) return false;
    return true;
}

} // namespace

int timparse(struct timeData **out) {
    TimeParser parser;
    T = &parser;
    timnerrs = 0;
    timeData *td = nullptr;
    try {
        td = static_cast<timeData *>(yyalloc(&timAllocHead, (int)sizeof(timeData)));
        if (!td) throw std::bad_alloc();
        next();
        event(td);
    } catch (const std::bad_alloc &) {
        // If a syntax error was reported first, its state is kept. Otherwise the allocations are
        // given up through yparseFail and the scanner's buffer pointer and line number are set
        // back, as the parse stopped midway.
        if (!parser.failed) {
            parser.failed = true;
            yparseFail(&timAllocHead);
            yysptr = yysbuf;
            yylineno = 1;
            calerrno = 7;
        }
    }
    T = nullptr;
    if (parser.failed) return 1;
    yparseSucc(&timAllocHead);
    if (out)
        *out = td;
    else {
        free(td->calName);
        free(td);
    }
    return 0;
}

int parseTimeEvent(const char *text, char **calName, int **hours, int **minutes, int *duration) {
    if (!text) return -1;
    std::string copy;
    try {
        copy = text;
    } catch (const std::bad_alloc &) {
        calerrno = 7;
        return -1;
    }
    yybuff = &copy[0];
    calerrno = 0;
    timeData *td = nullptr;
    int rc = timparse(&td);
    yybuff = noInput; /* the copy of the text is about to go */
    if (rc != 0) return -1;
    // With any of these three outputs null the call only tells whether the text parses, and
    // *calName is not set.
    if (!hours || !minutes || !duration) {
        free(td->calName);
        free(td);
        return 0;
    }
    if (calName)
        *calName = td->calName;
    else
        free(td->calName);
    int *h = sortedCopy(td->hours);
    int *m = sortedCopy(td->minutes);
    int result = 0;
    if (!h || !m) {
        calerrno = 7;
        result = -1;
    } else if (!allAtMost(h, 24) || !allAtMost(m, 60)) {
        result = -1;
    }
    if (result == 0) {
        *hours = h;
        *minutes = m;
        *duration = td->duration;
    } else {
        free(h);
        free(m);
    }
    free(td);
    return result;
}

// Reads the word from its right end and cuts it at each colon, so the caller's buffer is changed.
// '5:17:30' gives minute 30, hour 17 and day 5; '17:30' leaves '17' for the hour check at the end,
// with day 0.
int parse_time_ex(char *word, float *minute, float *hour, int *day) {
    if (!word || !minute || !hour || !day) return -1;
    *minute = 0;
    *hour = 0;
    *day = 0;
    int v;
    char *colon = strrchr(word, ':');
    if (colon) {
        if (!clockPart(colon + 1, 59, &v)) return -1;
        *minute = (float)v;
        *colon = '\0';
        colon = strrchr(word, ':');
        if (colon) {
            if (!clockPart(colon + 1, 23, &v)) return -1;
            *hour = (float)v;
            *colon = '\0';
            if (!clockPart(word, INT_MAX, &v)) return -1;
            // Day 0 is stored as 7, which leaves *day == 0 to mean that the word named no day.
            if (v == 0) v = 7;
            if (v < 1 || v > 7) return -1;
            *day = v;
            return 0;
        }
    }
    if (!clockPart(word, 23, &v)) return -1;
    *hour = (float)v;
    return 0;
}

// Joins both parts into a fraction of hours: '17:30' gives 17.5. The hour is written even when the
// return is -1, which is why m and h start at 0.
int parse_time2(char *word, double *hour, int *day) {
    float m = 0, h = 0;
    int rc = parse_time_ex(word, &m, &h, day);
    if (hour) *hour = h + m / 60.0;
    return rc;
}

int parse_time(char *word, float *hour, int *day) {
    double h = 0;
    int rc = parse_time2(word, &h, day);
    if (hour) *hour = (float)h;
    return rc;
}
