/* The calendar expression language: what it accepts and the trees it
 * builds, grouping, the value checks with their last-message-wins rule,
 * reference lookup with the owner's callbacks, and refusal of texts whose
 * evaluation could not end or whose numbers do not fit. */
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.resv/calendar.h"

namespace {

/* A small owner of calendars: the lookups it was asked and the references
 * it gave back. */
struct Owner {
    // Trees keep pointers to these calendars; map entries do not move when more are added.
    std::map<std::string, calendar> cals;
    std::vector<std::string> asked;
    std::vector<std::string> released;
};
// The callbacks are plain functions without a context argument, so they reach the current test's
// owner through this global. It is null between tests.
Owner *owner = nullptr;

calendar *getCal(const char *name) {
    // Noted before the lookup, so names that are not found are listed as well, and tests can check
    // the order of the attempts.
    owner->asked.push_back(name);
    auto it = owner->cals.find(name);
    return it == owner->cals.end() ? nullptr : &it->second;
}

void destroyRef(calendar *cal) {
    cal->numRef--;
    // The callback gets only the address, so the name is found by comparing addresses.
    for (auto &kv : owner->cals)
        if (&kv.second == cal) owner->released.push_back(kv.first);
}

// GoogleTest makes a new object for each test, so o starts empty each time. Trees must be freed
// inside the test body, because freeing one calls destroyRef, which needs the owner that TearDown
// takes away.
class Calendars : public ::testing::Test {
  protected:
    Owner o;
    void SetUp() override {
        owner = &o;
        hub_func.getCalendar = getCal;
        hub_func.destroyCalRef = destroyRef;
    }
    void TearDown() override {
        hub_func = {nullptr, nullptr};
        owner = nullptr;
    }
    // Adding a name again clears the same entry, numRef included, without moving it. A status of
    // -1 marks a calendar that references may not use.
    calendar &add(const std::string &name, int status = 0) {
        calendar &c = o.cals[name];
        memset(&c, 0, sizeof c);
        c.status = status;
        return c;
    }
};

TEST_F(Calendars, AcceptsTheWholeLanguage) {
    add("cal1");
    add("cal2@user1");
    add("cal1@u1@u2");
    // Bare day terms such as "mon" need no year. A "*" in a year list is accepted in front, as in
    // "*,2020:*", but "2020,*:*" is among the refused texts below. A name may contain more than
    // one "@".
    const char *accepted[] = {
        "*",
        "mon",
        "mon,wed,fri",
        "2021:*",
        "2021:jan:1",
        "2021,2022:*:*",
        "*,2020:*",
        "yy(2021,2025,2):week(1):mon",
        "fy:month(-1):day(-1)",
        "fy(2021):quarter(1):*",
        "yy(*):*",
        "range(2021/1/1,2021/6/30):mon-fri",
        "range(2021/1/1):*",
        "(2021/12/25, 2022/1/1)",
        "mon(1),tue(-1)",
        "2021:jan-mar,jun:1-15",
        "2021:dec-:1",
        "cal1 || cal2@user1",
        "cal1@u1@u2",
        "day(1,5,2)",
        "mon-",
        "!(mon) || 2021:*:1-5",
        "((mon))",
        "2021:week,week(2):*",
        "2021:quarter(1),quarter(3):*",
        "MON && Sat",
        "(1,2) && mon",
    };
    for (const char *text : accepted) {
        SCOPED_TRACE(text);
        calendarE *tree = calCreate(text, "user1");
        EXPECT_NE(tree, nullptr) << yyerr;
        // A successful parse also has to leave no error number behind.
        EXPECT_EQ(calerrno, 0);
        freeCalExpr(tree);
    }
    // Each reference taken by a tree was given back when the tree was freed.
    for (auto &kv : o.cals)
        EXPECT_EQ(kv.second.numRef, 0) << kv.first;
}

TEST_F(Calendars, SyntaxErrorsAreReportedAndBuildNothing) {
    add("cal1");
    // A month alone is no term, and neither is a date without parentheses. Positions take one
    // number or three, so "mon(1,2)" and "yy(1,2):*" fail. "mon,day" and "2021:jan,week:1" mix
    // kinds in one list.
    const char *refused[] = {
        "jan",       "2021/12/25", "week(1):mon", "2020,*:*",   "",
        "mon tue",   "mon,day",    "(mon",        "mon)",       "2021:jan",
        "cal1@",     "cal1 &&",    "!",           "2021:*:*:*", "range(2021/1/1",
        "yy(1,2):*", "(-1,2)",     "mon(1,2)",    "\x80",       "2021:jan,week:1",
    };
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        calendarE *tree = calCreate(text, "u");
        EXPECT_EQ(tree, nullptr);
        EXPECT_EQ(calerrno, 5) << yyerr;
        // The 10 characters are "[error 1] ": the count starts again for each text.
        EXPECT_EQ(strncmp(yyerr, "[error 1] ", 10), 0) << yyerr;
        // The blocks of the failed parse are released, and no pushed-back input is left for the
        // next one.
        EXPECT_EQ(calAllocHead, nullptr);
        EXPECT_EQ(yysptr, yysbuf);
    }
    /* the position of the offending token, as the shared reporter writes it */
    EXPECT_EQ(calCreate("2021:jan && mon", "u"), nullptr);
    EXPECT_STREQ(yyerr, "[error 1]  line 1  near \"&& mon\":  syntax error");
    EXPECT_EQ(calCreate("mon ||", "u"), nullptr);
    EXPECT_STREQ(yyerr, "[error 1]  line 0:  syntax error");
}

/* The tree's shape: T a term, D a date set, ! & | the operators. */
std::string shape(const calendarE *t) {
    switch (t->opType) {
    case CAL_TERM: return "T";
    case CAL_DATES: return "D";
    // A negation has its operand in leftChild only.
    case CAL_NOT: return "!" + shape(t->node.expr.leftChild);
    case CAL_AND: return "(" + shape(t->node.expr.leftChild) + "&" + shape(t->node.expr.rightChild) + ")";
    case CAL_OR: return "(" + shape(t->node.expr.leftChild) + "|" + shape(t->node.expr.rightChild) + ")";
    default: return "?";
    }
}

TEST_F(Calendars, AndOrGroupToTheRightAndNotTakesTheRest) {
    add("a");
    add("b");
    add("c");
    // && does not bind tighter than ||: "a && b || c" is a && (b || c). A "!" takes all that
    // follows, so "!a || b" negates both; only "!(a) || b" limits it to a.
    struct {
        const char *text, *shape;
    } cases[] = {
        {"a && b || c", "(T&(T|T))"},     {"a || b && c", "(T|(T&T))"},
        {"(a || b) && c", "((T|T)&T)"},   {"!a || b", "!(T|T)"},
        {"!(a) || b", "(!T|T)"},          {"a && !b || c", "(T&!(T|T))"},
        {"!(2024/1/1) && !a", "(!D&!T)"}, {"!!a", "!!T"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        calendarE *t = calCreate(c.text, "u");
        ASSERT_NE(t, nullptr) << yyerr;
        EXPECT_EQ(shape(t), c.shape);
        freeCalExpr(t);
    }
}

TEST_F(Calendars, TermsCarryTheirYearsPeriodsAndDays) {
    // One text that fills all three parts of a term, with lists in two of them.
    calendarE *t = calCreate("yy(2021,2025,2):jan-mar,jun:mon(1),tue-", "u");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->opType, CAL_TERM);
    calendar_t *term = t->node.calTerm;
    ASSERT_NE(term->year, nullptr);
    EXPECT_EQ(term->year->yearType, YEAR_NUMBER);
    EXPECT_EQ(term->year->index->start, 2021);
    EXPECT_EQ(term->year->index->end, 2025);
    EXPECT_EQ(term->year->index->step, 2);
    ASSERT_NE(term->period, nullptr);
    EXPECT_EQ(term->period->periodType, PERIOD_MONTHNUM);
    // A month range counts from 1, January to March being 1 to 3, while the single June below is
    // held as type 5, counted from 0. Code that reads periods has to tell the two apart.
    EXPECT_EQ(term->period->index->start, 1);
    EXPECT_EQ(term->period->index->end, 3);
    ASSERT_NE(term->period->next, nullptr);
    EXPECT_EQ(term->period->next->periodType, 5); /* June */
    day_t *d = term->days;
    ASSERT_NE(d, nullptr);
    // A single week day is its own type, with Sunday as 0, and the index holds the position from
    // "mon(1)".
    EXPECT_EQ(d->dayType, 1); /* Monday */
    EXPECT_EQ(d->index->start, 1);
    ASSERT_NE(d->next, nullptr);
    EXPECT_EQ(d->next->dayType, DAY_WDRANGE);
    // Ranges of week days count from 1 instead: "tue-" runs from 3, Tuesday, to 7, Saturday.
    EXPECT_EQ(d->next->index->start, 3);
    EXPECT_EQ(d->next->index->end, 7);
    freeCalExpr(t);

    /* a two-digit year of a date is of the 1900s; a date set is sorted and
     * holds each date once */
    t = calCreate("(21/12/25, 2021/1/1, 21/12/25)", "u");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->opType, CAL_DATES);
    std::vector<long> dates;
    for (listSet *n = t->node.dates; n; n = n->next)
        dates.push_back(n->elem);
    // 21 became 1921, the date written twice appears once, and the earlier date comes first
    // although it was written second.
    EXPECT_EQ(dates, (std::vector<long>{dateToInt(1921, 11, 25), dateToInt(2021, 0, 1)}));
    freeCalExpr(t);

    t = calCreate("fy(*):*", "u");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->node.calTerm->year->yearType, YEAR_FY_ALL);
    freeCalExpr(t);
}

TEST_F(Calendars, ValueChecksLeaveTheLastMessageAndNumber) {
    struct {
        const char *text;
        const char *message;
        // 1 stands for the year, 2 for the month, 3 for the day, 4 for a calendar reference and 5
        // for the rest, such as ranges and steps. Parsing goes on after a failed check, so
        // "(2021/0/32)" ends with the month's message and number. Years below 100 get 1900 added
        // before the check: -5000 is reported as -3100. Named months appear counted from 0, so
        // dec-jan is 11-0.
        int number;
    } cases[] = {
        {"2021:0:1", " month error <0>", 2},
        {"2021:13:1", " month error <13>", 2},
        {"2021:3-1:1", " month error <3-1>", 2},
        {"2021:dec-jan:1", " month error <11-0>", 2},
        {"1-", " day error <1-2147483647>", 3},
        {"32", " day error <32>", 3},
        {"5-3", " day error <5-3>", 3}, /* after " range error <5-3>" */
        {"fri-mon", " week day error <5-1>", 3},
        {"2025-2021:*", " range error <2025-2021>", 5},
        {"1899:*", "Invalid Year spec 1899-1899 \n", 1},
        {"yy(1899):*", "Invalid Year spec 1899 ", 1},
        {"fy(2021,1800,1):*", "Invalid Year spec 1800 ", 1},
        {"(2021/2/32)", " day error <32>", 3},
        {"(2021/0/32)", " month error <0>", 2},
        {"range(2021/13/1):*", " month error <13>", 2},
        {"unknown", "calendar invalid/non-exist <unknown>", 4},
        {"off", "calendar invalid/non-exist <off>", 4},
        /* would never end when evaluated */
        {"mon(1,5,0)", " step error <0>", 5},
        {"2021:week(1,5,0):*", " step error <0>", 5},
        /* years that no packed date holds */
        {"(300000/1/1)", "Invalid Year spec 300000 ", 1},
        {"(*/1/1)", "Invalid Year spec 2147483647 ", 1},
        {"(-5000/1/1)", "Invalid Year spec -3100 ", 1},
    };
    // Exists but may not be used, and gives the same message as an unknown name.
    add("off", -1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calCreate(c.text, "u"), nullptr);
        EXPECT_STREQ(yyerr, c.message);
        EXPECT_EQ(calerrno, c.number);
    }
    /* a date is not held to its month's length */
    calendarE *t = calCreate("(2021/2/30)", "u");
    EXPECT_NE(t, nullptr);
    freeCalExpr(t);
}

TEST_F(Calendars, NumbersThatDoNotFitAnIntAreRefused) {
    // The first value is one above the largest int. The last is 2^32 + 1, which cut to 32 bits
    // would be 1 and pass as a valid day.
    for (const char *text : {"2147483648:*", "mon(99999999999999999999)", "(2021/1/4294967297)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(calCreate(text, "u"), nullptr);
        EXPECT_EQ(calerrno, 5);
        // Searched within the message, because the position of the token stands in front of it.
        EXPECT_NE(strstr(yyerr, "number out of range"), nullptr) << yyerr;
    }
}

TEST_F(Calendars, NestingIsBounded) {
    // 400 open parentheses exceed the parser's stack; the 100 at the end of this test still fit.
    std::string deep(400, '(');
    deep += "mon" + std::string(400, ')');
    EXPECT_EQ(calCreate(deep.c_str(), "u"), nullptr);
    EXPECT_NE(strstr(yyerr, "yacc stack overflow"), nullptr) << yyerr;
    // No parentheses here, but the depth grows all the same: && groups to the right and "!" takes
    // the rest, so each further link nests inside the one before.
    std::string chain = "mon";
    for (int i = 0; i < 400; i++)
        chain += " && !mon";
    EXPECT_EQ(calCreate(chain.c_str(), "u"), nullptr);
    EXPECT_EQ(calerrno, 5);
    std::string fine = std::string(100, '(') + "mon" + std::string(100, ')');
    calendarE *t = calCreate(fine.c_str(), "u");
    EXPECT_NE(t, nullptr);
    freeCalExpr(t);
}

TEST_F(Calendars, ReferencesResolveAsWrittenThenForTheUserThenTheSystem) {
    calendar &sys = add("hol@SYS");
    calendar &mine = add("hol@alice");
    calendarE *t = calCreate("hol", "alice");
    ASSERT_NE(t, nullptr);
    // The search stops at the first hit, so hol@SYS is not asked for.
    EXPECT_EQ(o.asked, (std::vector<std::string>{"hol", "hol@alice"}));
    day_t *d = t->node.calTerm->days;
    EXPECT_EQ(d->calPtr, &mine);
    // The tree keeps the name as it was written, not the one it was found under.
    EXPECT_STREQ(d->calName, "hol");
    // The tree holds one reference for as long as it lives.
    EXPECT_EQ(mine.numRef, 1);
    freeCalExpr(t);
    EXPECT_EQ(mine.numRef, 0);
    EXPECT_EQ(o.released, (std::vector<std::string>{"hol@alice"}));

    o.asked.clear();
    t = calCreate("hol", "bob");
    ASSERT_NE(t, nullptr);
    // Bob has no calendar of his own, so all three forms are tried.
    EXPECT_EQ(o.asked, (std::vector<std::string>{"hol", "hol@bob", "hol@SYS"}));
    EXPECT_EQ(t->node.calTerm->days->calPtr, &sys);
    freeCalExpr(t);

    /* the first calendar found decides, even when it cannot be used */
    add("hol", -1);
    EXPECT_EQ(calCreate("hol", "alice"), nullptr);
    EXPECT_EQ(calerrno, 4);
    // With "hol" unusable the search does not go on to hol@alice, and no reference is taken there.
    EXPECT_EQ(mine.numRef, 0);

    /* without the owner's callback no reference resolves */
    hub_func.getCalendar = nullptr;
    // The calendar exists under this full name, yet it is refused like an unknown one.
    EXPECT_EQ(calCreate("hol@alice", "alice"), nullptr);
    EXPECT_STREQ(yyerr, "calendar invalid/non-exist <hol@alice>");
}

TEST_F(Calendars, AFailedParseGivesBackTheReferencesItTook) {
    calendar &a = add("a");
    calendar &b = add("b");
    /* a syntax error after two resolved references */
    EXPECT_EQ(calCreate("a || b || (mon", "u"), nullptr);
    EXPECT_EQ(calerrno, 5);
    // A syntax error leaves no finished tree to free, so the references already taken have to be
    // given back by the error path.
    EXPECT_EQ(a.numRef, 0);
    EXPECT_EQ(b.numRef, 0);
    /* a value error: the tree is freed with its references */
    EXPECT_EQ(calCreate("a || 2021:13:1", "u"), nullptr);
    EXPECT_EQ(a.numRef, 0);
    // Two came from the syntax error, a and b, and one from the second text, which names only a.
    EXPECT_EQ(o.released.size(), 2u + 1u);
}

TEST_F(Calendars, CheckModeBuildsNothingAndSkipsTreeChecks) {
    // calparse is called directly, so the test itself sets up the buffer, line count and error
    // number that the parser uses.
    static char text[] = "unknown || 1899:*";
    yybuff = text;
    yylineno = 1;
    calerrno = 0;
    // A marker that is never followed: still finding it afterwards shows that no tree was stored.
    calendarE *t = reinterpret_cast<calendarE *>(1);
    EXPECT_EQ(calparse(&t, 0), 0);
    EXPECT_EQ(t, reinterpret_cast<calendarE *>(1));
    // Neither the unknown name nor the year 1899 is noticed, because both are checked only when a
    // tree is built.
    EXPECT_EQ(calerrno, 0);
    EXPECT_TRUE(o.asked.empty());
    static char order[] = "fri-mon";
    yybuff = order;
    EXPECT_EQ(calparse(&t, 0), 0);
    // The order of week days is checked in this mode as well. The return value is still 0, so a
    // caller has to look at calerrno too.
    EXPECT_EQ(calerrno, 3);
}

TEST_F(Calendars, CreateCalRefAndFreeCal) {
    calendar &ok = add("ok");
    // Returns its argument once the reference is counted, or null without counting when the
    // calendar is null or has status -1.
    EXPECT_EQ(createCalRef(&ok), &ok);
    EXPECT_EQ(ok.numRef, 1);
    calendar &off = add("off", -1);
    EXPECT_EQ(createCalRef(&off), nullptr);
    EXPECT_EQ(off.numRef, 0);
    EXPECT_EQ(createCalRef(nullptr), nullptr);

    // freeCal releases the struct, both strings and the tree, so all of them must come from the
    // heap.
    calendar *cal = static_cast<calendar *>(calloc(1, sizeof(calendar)));
    cal->name = strdup("x");
    cal->calExpr = strdup("ok");
    cal->cal_expr = calCreate("ok", "u");
    ASSERT_NE(cal->cal_expr, nullptr);
    // One reference from createCalRef above and one from the new tree.
    EXPECT_EQ(ok.numRef, 2);
    freeCal(cal); /* ASan sees anything left */
    // Only the tree's reference is given back; the one from createCalRef remains.
    EXPECT_EQ(ok.numRef, 1);
    freeCal(nullptr);
    freeCalExpr(nullptr);
}

} // namespace
