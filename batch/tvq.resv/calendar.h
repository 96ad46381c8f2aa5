/* Calendars: a named set of days written as an expression such as
 * '2021:jan-mar:mon-fri && !(2021/2/15)', parsed by calCreate into a tree
 * of calendarE nodes and evaluated by getCalDays into a listSet of packed
 * dates; the date arithmetic the reservation code shares; and the two
 * readers of clock times (time events such as 'cal1:8,12:0,30%90', and
 * the '[day:]hour[:minute]' words of reservation windows).
 *
 * Packed date: (year * 100 + month) * 100 + day, month 0-11, day from 1;
 * 0 and 2147483647 stand for no date.  Packed time of day: hour * 100 +
 * minute.  Dates and times of day are local time; every clock reading
 * goes through the program-wide clock.
 *
 * Failures set calerrno (declared with the scanner): 1 bad year, 2 bad
 * month, 3 bad day or weekday, 4 bad calendar reference, 5 syntax or range
 * error, 7 out of memory.  The parsers keep process-wide state: one parse
 * at a time, from one thread. */
#ifndef TVQ_CALENDAR_H
#define TVQ_CALENDAR_H

#include <time.h>

#include "batch/tvq.resv/listset.h"
#include "batch/tvq.resv/tvq.callex.h"

#define CAL_ANY 2147483647 /* "*" or an open end in an index; also "no date" */

/* A selection or range {start, end, step}; CAL_ANY for "*". */
struct idx_t {
    int start;
    int end;
    int step;
};

enum {
    YEAR_FISCAL = 1, /* fiscal years by number */
    YEAR_NUMBER = 2, /* calendar years by number */
    YEAR_ALL = 3,    /* every calendar year */
    YEAR_FY_ALL = 4, /* every fiscal year */
    YEAR_RANGE = 5,  /* {first packed date, last packed date or CAL_ANY, 0} */
};

struct year_t {
    int yearType;
    struct idx_t *index;
    struct year_t *next;
};

enum {
    /* 0 to 11: one named month, 0 = January */
    PERIOD_WEEK = 12,     /* weeks, optional selection */
    PERIOD_RELMONTH = 13, /* months counted from the bound's start */
    PERIOD_MONTHNUM = 14, /* months by number, 1 = January */
    PERIOD_ALLMONTH = 15, /* every month */
    PERIOD_QUARTER = 16,  /* quarters counted from the bound's start */
};

struct period_t {
    int periodType;
    struct idx_t *index;
    struct period_t *next;
};

enum {
    /* 0 to 6: one weekday, 0 = Sunday, optional selection of occurrences */
    DAY_MDAY = 7,    /* days of the month {first, last, 1} */
    DAY_WDRANGE = 8, /* weekdays {first + 1, last + 1, 1}, Sunday = 1 */
    DAY_EVERY = 9,   /* the word "day", optional selection */
    DAY_ALL = 10,    /* "*" */
    DAY_CALREF = 11, /* the days of another calendar, optional selection */
};

struct calendar;

struct day_t {
    int dayType;
    struct calendar *calPtr; /* referenced calendar (a reference held) */
    char *calName;           /* the reference as written */
    struct idx_t *index;
    struct day_t *next;
};

struct calendar_t {
    struct year_t *year;
    struct period_t *period;
    struct day_t *days;
};

enum {
    CAL_TERM = 0,
    CAL_NOT = 1,
    CAL_AND = 2,
    CAL_OR = 3,
    CAL_DIFF = 4, /* left minus right */
    CAL_DATES = 5,
};

struct calendarE {
    int opType;
    union {
        struct listSet *dates;
        struct calendar_t *calTerm;
        struct {
            struct calendarE *leftChild;
            struct calendarE *rightChild;
        } expr;
    } node;
};

/* One named calendar, kept by its owner. */
struct calendar {
    char *name;
    char *desc;
    char *calExpr;
    int userId;
    int status; /* -1 unusable; else 1 when today is one of its days */
    int flags;
    time_t lastModifyTime;
    time_t creatTime;
    int lastDay; /* packed dates */
    int nextDay;
    struct calendarE *cal_expr;
    int numRef; /* references held by other calendars' trees */
};

/* Installed by the owner of the calendars; empty until then. */
struct hub_func_type {
    void (*destroyCalRef)(struct calendar *cal);
    struct calendar *(*getCalendar)(const char *name);
};
extern struct hub_func_type hub_func;

/* Parses expr; a new tree, owned by the caller, or NULL with calerrno set
 * and the message in yyerr.  References are looked up as written, then
 * with "@" and userName, then with "@SYS". */
struct calendarE *calCreate(const char *expr, const char *userName);
/* The grammar over the scanner's input: 0, or 1 on a syntax error or too
 * deep an expression.  Mode 2 builds the tree into *tree; any other mode
 * only checks. */
int calparse(struct calendarE **tree, int mode);
/* A new zeroed node on the parse's allocation chain. */
struct calendarE *getCalExprNode(void);
/* Frees a tree, releasing its references through hub_func; NULL accepted. */
void freeCalExpr(struct calendarE *tree);
/* Frees the texts, the tree and the record; NULL accepted. */
void freeCal(struct calendar *cal);
/* cal with one more reference, or NULL when absent or unusable. */
struct calendar *createCalRef(struct calendar *cal);
/* 1 when tree names cal through its references, directly or through other
 * calendars; the owner refuses such a tree for cal, since its evaluation
 * would never end. */
int calExprRefersTo(const struct calendarE *tree, const struct calendar *cal);

/* The value of a NUMBER token's digits; 0 when it does not fit an int. */
int tokenToInt_(const char *digits, int *value);

/* The month where fiscal years begin (0-based); 0 makes them calendar
 * years. */
extern int FY_MONTH;

int dateToInt(int year, int month, int day);
int timeToInt(int hour, int minute);
/* The date n days later (earlier for n < 0); no date (0, or CAL_ANY past
 * the end) when the result leaves years 1 to 214747. */
int nextDays(int date, int n);
/* 0 = Sunday to 6 = Saturday. */
int dayInWeek(int day, int month, int year);
/* "Mon Jan 15 2024", in a static buffer until the next call. */
char *intToDate(int date);
/* The number of Sunday-to-Saturday weeks the days first to last (packed)
 * touch; 0 when first is after last. */
int evalNumWeeks(int first, int last);
int getToday(void);
int getNowday(time_t t);
int getNow(time_t t);

/* The days of tree from first to last inclusive; a new set. */
struct listSet *getCalDays(int first, int last, struct calendarE *tree);
/* The same days as a new ascending array in *days (NULL when none);
 * their number. */
int getCalExprOccs(struct calendarE *tree, int first, int last, int **days);
/* The days from January 1 of last year to December 31 of the year after
 * next, with that window; NULL for an unusable calendar. */
struct listSet *getAllCalDays(struct calendar *cal, int *first, int *last);
/* Sets lastDay, nextDay and status from the days around today. */
void calUpdate(struct calendar *cal, int today);
void setLCNdays(struct listSet *days, int *last, int *current, int *next);

/* One time event; lists hold their count in element 0. */
#define TIME_LIST_MAX 200
struct timeData {
    char *calName;
    int hours[TIME_LIST_MAX];
    int minutes[TIME_LIST_MAX];
    int duration; /* minutes */
};

/* The time grammar over the scanner's input: 0 and a new record, or 1. */
int timparse(struct timeData **out);
/* Parses a time event: 0 with the calendar name (or NULL), two new sorted
 * arrays (count in element 0) and the duration handed out; -1 on a syntax
 * error, an hour above 24 or a minute above 60. */
int parseTimeEvent(const char *text, char **calName, int **hours, int **minutes, int *duration);
/* '[day:]hour[:minute]'; 0 or -1.  The word's colons become NULs; day 0
 * is 7 (Sunday), no day leaves 0. */
int parse_time_ex(char *word, float *minute, float *hour, int *day);
int parse_time2(char *word, double *hour, int *day);
int parse_time(char *word, float *hour, int *day);

#endif
