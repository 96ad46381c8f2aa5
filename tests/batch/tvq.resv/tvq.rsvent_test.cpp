/* The reservation record: its status line against hand-written lines of
 * every version the reader knows, lines it must refuse, and the user list
 * rules.  The time zone is pinned and the clock is a fake one. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "tests/batch/tvq.resv/fakemisc.h"

namespace {

using fakemisc::make;
using fakemisc::release;

class RsvEntTest : public ::testing::Test {
  protected:
    void SetUp() override { fakemisc::setUp(); }
};

std::string users(const RsvEnt *r) {
    std::string s;
    for (int i = 0; i < r->numUsers; i++)
        s += (i ? " " : "") + std::string(r->users[i]);
    return s;
}

/* Every field of the current version, written by hand: two hosts, a
 * description with a quote in it, one disabled period (Jan 1 to Jan 3
 * 2024), the unit, the users and one parameter. */
const char FULL_LINE[] = "10.108 5000000000 8 r1 alice 8:00-17:00 2 501 hA 3 hB 1 bob \"say \"\"hi\"\"\" 1 "
                         "1 1 0 2024 3 3 0 2024 1700000000 \"host\" \"alice carol\" 1 queues \"q1 q2\"";

TEST_F(RsvEntTest, WritesEveryFieldOfTheCurrentLine) {
    RsvEnt *r = make("r1", "carol alice", "8:00-17:00");
    r->rsvReqTime = 5000000000; /* needs more than 32 bits */
    r->options = 8;
    r->uid = 501;
    fakemisc::setAlloc(r, {{"hA", 3, 0, 0}, {"hB", 1, 0, 0}});
    strcpy(r->creator, "bob");
    r->description = strdup("say \"hi\"");
    r->disabledDurations = listCreate("disabledDurations");
    auto *d = (rsvDisabledDuration *)calloc(1, sizeof(rsvDisabledDuration));
    d->first = {1, 1, 0, 2024};
    d->last = {3, 3, 0, 2024};
    listInsertEntryAtBack(r->disabledDurations, (LIST_ENTRY_T *)d);
    r->activeTime = 1700000000;
    r->rsvUnit = strdup("host");
    r->params.num_params = 1;
    r->params.param = (param_entry *)calloc(1, sizeof(param_entry));
    r->params.param[0].key = strdup("queues");
    r->params.param[0].value = strdup("q1 q2");

    char *line = RsvEnt_ToString(r);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, FULL_LINE);
    free(line);
    release(r);
}

TEST_F(RsvEntTest, ReadsTheCurrentLineBack) {
    fakemisc::official["hA"] = "hA.example.org"; /* slot 6 knows hA only */
    RsvEnt *r = RsvEnt_newByString(FULL_LINE);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->version, "10.108");
    EXPECT_EQ(r->rsvReqTime, (time_t)5000000000);
    EXPECT_EQ(r->options, 8);
    EXPECT_STREQ(r->rsvId, "r1");
    EXPECT_STREQ(r->userName, "alice");
    EXPECT_STREQ(r->timeWindow, "8:00-17:00");
    EXPECT_EQ(r->duration, 9 * 3600);
    EXPECT_EQ(r->uid, 501);
    ASSERT_EQ(r->numAlloc, 2);
    EXPECT_STREQ(r->alloc[0].resName, "hA.example.org");
    EXPECT_EQ(r->alloc[0].count, 3);
    EXPECT_STREQ(r->alloc[1].resName, "hB");
    EXPECT_EQ(r->alloc[1].count, 1);
    EXPECT_STREQ(r->creator, "bob");
    EXPECT_STREQ(r->description, "say \"hi\"");
    ASSERT_NE(r->disabledDurations, nullptr);
    ASSERT_EQ(r->disabledDurations->numEnts, 1);
    auto *d = (rsvDisabledDuration *)r->disabledDurations->forw;
    EXPECT_EQ(d->first.mday, 1);
    EXPECT_EQ(d->last.mday, 3);
    EXPECT_EQ(d->last.wday, 3);
    EXPECT_EQ(d->last.year, 2024);
    EXPECT_EQ(r->activeTime, 1700000000);
    EXPECT_STREQ(r->rsvUnit, "host");
    EXPECT_EQ(users(r), "alice carol");
    ASSERT_EQ(r->params.num_params, 1);
    EXPECT_STREQ(r->params.param[0].key, "queues");
    EXPECT_STREQ(r->params.param[0].value, "q1 q2");
    /* what the line does not carry starts empty */
    EXPECT_EQ(r->state, 0);
    EXPECT_EQ(r->numJobs, 0);
    EXPECT_EQ(r->execCmd, nullptr);
    EXPECT_STREQ(r->nextInstance, "");
    release(r);
}

struct OldLine {
    const char *line;
    const char *users;
    const char *creator;
    const char *unit; /* nullptr: not read */
    int uid;
    int numAlloc;
    int params;
};

TEST_F(RsvEntTest, OlderVersionsFillWhatTheyLackWithDefaults) {
    const OldLine cases[] = {
        /* 7 leading fields: no uid */
        {"5.0 1700000000 0 r3 frank - 0", "frank", "", nullptr, 0, 0, 0},
        /* creator, but no description, periods, activation, unit or users */
        {"7.0 1700000000 0 r2 dave 1700003600-1700007200 1 77 hX 2 eve 0", "dave", "eve", nullptr, 77, 1, 0},
        /* unit and users; the line ends after the user list */
        {"9.13 1700000000 0 r4 gina - 0 7 cr \"\" 0 0 \"slot\" \"hal gina\"", "gina hal", "cr", "slot", 7, 0,
         0},
        {"10.108 1700000000 0 r5 ian - 0 7 cr \"\" 0 0 \"\" \"ian\" 0", "ian", "cr", "", 7, 0, 0},
        /* an empty user list falls back to field 5 */
        {"10.108 1700000000 0 r6 jo - 0 7 cr \"\" 0 0 \"\" \"\" 0", "jo", "cr", "", 7, 0, 0},
        /* an empty creator is two blanks in a row */
        {"10.108 1700000000 0 r7 kim - 0 7  \"\" 0 0 \"\" \"kim\" 0", "kim", "", "", 7, 0, 0},
    };
    for (const OldLine &c : cases) {
        RsvEnt *r = RsvEnt_newByString(c.line);
        ASSERT_NE(r, nullptr) << c.line;
        EXPECT_STREQ(r->version, "10.108");
        EXPECT_EQ(users(r), c.users) << c.line;
        EXPECT_STREQ(r->creator, c.creator) << c.line;
        EXPECT_STREQ(r->rsvUnit ? r->rsvUnit : "", c.unit ? c.unit : "") << c.line;
        EXPECT_EQ(r->uid, c.uid) << c.line;
        EXPECT_EQ(r->numAlloc, c.numAlloc) << c.line;
        EXPECT_EQ(r->params.num_params, c.params) << c.line;
        release(r);
    }
    RsvEnt *r = RsvEnt_newByString("7.0 1700000000 0 r2 dave 1700003600-1700007200 1 77 hX 2 eve 0");
    EXPECT_EQ(r->duration, 3600);
    EXPECT_EQ(r->activeTime, 0);
    release(r);
}

TEST_F(RsvEntTest, WriteAndReadKeepTheRecord) {
    RsvEnt *r = make("r9", "zed amy mo", "");
    r->description = nullptr; /* none: written as an empty quoted value */
    char *line = RsvEnt_ToString(r);
    ASSERT_NE(line, nullptr);
    EXPECT_NE(strstr(line, " amy - 0 0"), nullptr) << line; /* empty window as "-" */
    RsvEnt *back = RsvEnt_newByString(line);
    ASSERT_NE(back, nullptr) << line;
    EXPECT_STREQ(back->timeWindow, "");
    EXPECT_EQ(back->duration, 0);
    EXPECT_STREQ(back->description, "");
    EXPECT_EQ(users(back), "amy mo zed");
    EXPECT_EQ(back->rsvReqTime, r->rsvReqTime);
    char *again = RsvEnt_ToString(back);
    EXPECT_STREQ(again, line);
    free(again);
    free(line);
    release(back);
    release(r);
}

TEST_F(RsvEntTest, BrokenLinesGiveNoRecord) {
    const char *bad[] = {
        "",
        "garbage",
        "10.108 1 0 r a - x",
        "10.108 1 0 r a - 1 0",   /* allocation missing */
        "10.108 1 0 r a - 1 0 h", /* its count missing */
        "10.108 1 0 r a - -1 0 c \"\" 0 0 \"\" \"a\" 0",
        "10.108 1 0 r a - 99999999 0 h 1",            /* more hosts than the line holds */
        "10.108 1 0 r a - 0 0 c \"\" 2147483647 0",   /* same for periods */
        "10.108 1 0 r a - 0 0 c \"\" 1 1 1 0 2024 3", /* a period cut short */
        "10.108 1 0 r a - 0 0 c nodesc 0 0",          /* description not quoted */
        "10.108 1 0 r a - 0 0 c \"\" 0 x",
        "10.108 1 0 r a - 0 0 c \"\" 0 0 \"\" \"a\" 1000000 k \"v\"",
        "10.108 1 0 r a - 0 0 c \"\" 0 0 \"\" \"a\" 2 k \"v\"",
    };
    for (const char *l : bad)
        EXPECT_EQ(RsvEnt_newByString(l), nullptr) << l;
    EXPECT_EQ(RsvEnt_newByString(nullptr), nullptr);
}

TEST_F(RsvEntTest, UnterminatedQuoteKeepsWhatWasRead) {
    struct {
        const char *line;
        const char *users;
        const char *desc;
    } cases[] = {
        {"10.108 1 0 r5 ann - 1 3 h 1 cre \"never closed", "ann", nullptr},
        {"10.108 1 0 r5 ann - 1 3 h 1 cre \"d\" 0 0 \"host\" \"ann bo", "ann", "d"},
        {"10.108 1 0 r5 ann - 1 3 h 1 cre \"d\" 0 0 \"host\" \"bo ann\" 1 k \"v", "ann bo", "d"},
    };
    for (auto &c : cases) {
        RsvEnt *r = RsvEnt_newByString(c.line);
        ASSERT_NE(r, nullptr) << c.line;
        EXPECT_STREQ(r->rsvId, "r5");
        EXPECT_EQ(r->uid, 3);
        ASSERT_EQ(r->numAlloc, 1);
        EXPECT_STREQ(r->creator, "cre");
        EXPECT_EQ(users(r), c.users) << c.line;
        if (c.desc) {
            EXPECT_STREQ(r->description, c.desc);
        }
        release(r);
    }
}

TEST_F(RsvEntTest, LongCreatorIsCutToItsField) {
    std::string name(60, 'c');
    std::string line = "10.108 1 0 r a - 0 0 " + name + " \"\" 0 0 \"\" \"a\" 0";
    RsvEnt *r = RsvEnt_newByString(line.c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(strlen(r->creator), (size_t)RSV_CREATOR_LEN - 1);
    release(r);
}

TEST_F(RsvEntTest, AnyBlankInTheUserListSeparatesNames) {
    /* a carriage return kept inside a name would be written as the line's
     * plain user word, which the reader then skips as a blank */
    RsvEnt *r = RsvEnt_newByString("10.108 1 0 r a - 0 0 cr \"\" 0 0 \"\" \"\rbob\vcarol\" 0");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->numUsers, 2);
    EXPECT_STREQ(r->users[0], "bob");
    EXPECT_STREQ(r->users[1], "carol");
    char *line = RsvEnt_ToString(r);
    ASSERT_NE(line, nullptr);
    RsvEnt *back = RsvEnt_newByString(line);
    ASSERT_NE(back, nullptr);
    char *again = RsvEnt_ToString(back);
    EXPECT_STREQ(again, line);
    free(again);
    free(line);
    release(back);
    release(r);
}

TEST_F(RsvEntTest, ANameTheUserListRepeatsIsReadOnce) {
    RsvEnt *r = RsvEnt_newByString("10.108 1 0 r a - 0 0 cr \"\" 0 0 \"\" \"bob alice bob\" 0");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->numUsers, 2);
    EXPECT_STREQ(r->users[0], "alice");
    EXPECT_STREQ(r->users[1], "bob");
    EXPECT_STREQ(r->userName, "alice");
    release(r);
}

TEST_F(RsvEntTest, UserListChanges) {
    RsvEnt *r = make("r1", "bo", "");
    EXPECT_EQ(RsvEnt_setUser(nullptr, nullptr, nullptr, nullptr), 35);
    EXPECT_EQ(RsvEnt_setUser(nullptr, nullptr, nullptr, r), 0);
    EXPECT_EQ(RsvEnt_setUser(nullptr, "bo", nullptr, r), 0); /* already there */
    EXPECT_EQ(users(r), "bo");
    EXPECT_EQ(RsvEnt_setUser(nullptr, "zed\tamy  bo", nullptr, r), 0);
    EXPECT_EQ(users(r), "amy bo zed");
    EXPECT_STREQ(r->userName, "amy");
    EXPECT_EQ(RsvEnt_setUser(nullptr, nullptr, "nobody", r), 663);
    EXPECT_EQ(RsvEnt_setUser(nullptr, nullptr, "amy zed bo", r), 659);
    EXPECT_EQ(users(r), "amy bo zed");
    EXPECT_EQ(RsvEnt_setUser(nullptr, nullptr, "amy", r), 0);
    EXPECT_EQ(users(r), "bo zed");
    EXPECT_STREQ(r->userName, "bo");
    /* a name both added and removed in one call was never there */
    EXPECT_EQ(RsvEnt_setUser(nullptr, "new", "new", r), 663);
    EXPECT_EQ(users(r), "bo zed");
    release(r);
}

TEST_F(RsvEntTest, PerUserLimitCountsTheOtherReservations) {
    RsvTimeTbl t{};
    h_initTab_(&t.idTab, 37);
    RsvEnt *held[] = {make("r1", "alice"), make("r2", "alice bo"), make("c1@far", "alice")};
    for (RsvEnt *r : held) {
        int isNew;
        h_addEnt_(&t.idTab, r->rsvId, &isNew)->hData = (int *)r;
    }
    RsvEnt *mine = make("r3", "bo");
    int isNew;
    h_addEnt_(&t.idTab, "r3", &isNew)->hData = (int *)mine;

    struct {
        int limit;
        int want;
    } cases[] = {{2, 192}, {3, 0}, {1, 192}, {0, 0} /* outside 1..10000: 100 */, {10001, 0}};
    for (auto &c : cases) {
        fakemisc::limit = c.limit;
        EXPECT_EQ(RsvEnt_setUser(&t, "alice", nullptr, mine), c.want) << c.limit;
        EXPECT_EQ(users(mine), c.want ? "bo" : "alice bo") << c.limit;
        RsvEnt_setUser(nullptr, nullptr, "alice", mine);
    }
    /* bo is already in r2 but is not being added, so the limit does not apply */
    fakemisc::limit = 1;
    EXPECT_EQ(RsvEnt_setUser(&t, "cy", nullptr, mine), 0);
    h_freeTab_(&t.idTab, HTAB_KEEP_DATA);
    for (RsvEnt *r : held)
        release(r);
    release(mine);
}

TEST_F(RsvEntTest, NewRecordAndAllocationCopies) {
    RsvEnt *r = RsvEnt_new(8, "u", "22:00-6:00");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->version, "10.108");
    EXPECT_EQ(r->rsvReqTime, time(nullptr));
    EXPECT_EQ(RsvEnt_getDuration(r), 8 * 3600); /* runs past midnight */
    EXPECT_STREQ(r->params.daemon_time, "");
    EXPECT_EQ(RsvEnt_DupAllocVector(r), nullptr);
    fakemisc::setAlloc(r, {{"h1", 2, 1, 1}, {"h2", 4, 0, 0}});
    ResAlloc *copy = RsvEnt_DupAllocVector(r);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy[1].resName, "h2");
    EXPECT_NE(copy[1].resName, r->alloc[1].resName);
    EXPECT_EQ(copy[0].usedAmt, 1);
    EXPECT_EQ(copy[0].suspAmt, 1);
    RsvEnt_freeAllocVector(&copy, 2);
    EXPECT_EQ(copy, nullptr);
    RsvEnt_destroy(r);
    EXPECT_EQ(r->numUsers, 0);
    free(r);
    RsvEnt_destroy(nullptr);

    fakemisc::failCallocAfter = 0;
    tvqerrno = 0;
    EXPECT_EQ(RsvEnt_new(0, "u", ""), nullptr);
    EXPECT_EQ(tvqerrno, 55);
}

TEST_F(RsvEntTest, RequestLogText) {
    char name[] = "n", win[] = "1-2";
    addRsvRequest req{};
    req.options = 8;
    req.name = name;
    req.count1 = 1;
    req.count2 = 4;
    req.numHosts = 2;
    req.timeWindow = win;
    EXPECT_STREQ(RsvReq_ToString(&req), "options(8) name(n) procRange(1, 4), askedHosts(2) timeWindow(1-2)");
    std::string longName(3000, 'x');
    req.name = longName.data();
    EXPECT_EQ(strlen(RsvReq_ToString(&req)), 1023u);
}

} // namespace
