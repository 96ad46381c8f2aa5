/* The reports built from the time table: the information reply with
 * hosts that are gone, jobs holding slots and queue names that no longer
 * exist, and the finished-reservation member with its duration rule. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.resv/tvq.rsvent.h"
#include "tests/batch/tvq.resv/fakemisc.h"

namespace {

// Checks the two reports made from a table of reservations: the information reply and the record
// of a finished reservation. The report tests file made-up reservations in table.idTab, set the
// hosts, jobs and queues that fakemisc answers with, build a report and compare its fields. The
// table holds bare pointers to the reservations, so TearDown releases them before it frees the
// table. Tests that loop over cases call TearDown themselves and must initialise the table again,
// because the fixture runs it once more at the end.
class RsvReports : public ::testing::Test {
  protected:
    void SetUp() override {
        fakemisc::setUp();
        h_initTab_(&table.idTab, 37);
        now = time(nullptr);
    }
    void TearDown() override {
        sTab cur;
        for (hEnt *e = h_firstEnt_(&table.idTab, &cur); e; e = h_nextEnt_(&cur))
            fakemisc::release((RsvEnt *)e->hData);
        h_freeTab_(&table.idTab, HTAB_KEEP_DATA);
    }
    // The id must be new to the table: isNew is not looked at, and a second add would overwrite
    // the pointer to the first reservation, which TearDown could then no longer release.
    RsvEnt *add(const char *id, const char *users, const char *window) {
        RsvEnt *r = fakemisc::make(id, users, window);
        int isNew;
        h_addEnt_(&table.idTab, id, &isNew)->hData = (int *)r;
        return r;
    }
    // Searches by id because the reply is built from a hash table, whose order the tests cannot
    // rely on.
    rsvInfoEnt *entryOf(rsvInfoReply &reply, const char *id) {
        for (int i = 0; i < reply.numReservations; i++)
            if (strcmp(reply.reservations[i].rsvId, id) == 0) return &reply.reservations[i];
        return nullptr;
    }
    RsvTimeTbl table{};
    time_t now = 0;
};

// The list is made with the first job. The list and numJobs are separate, so both are updated here
// to keep them in agreement.
void addJob(RsvEnt *r, int64_t id) {
    if (!r->jobList) r->jobList = listCreate("jobList");
    auto *j = (rsvJobEnt *)calloc(1, sizeof(rsvJobEnt));
    j->jobId = id;
    listInsertEntryAtBack(r->jobList, (LIST_ENTRY_T *)j);
    r->numJobs++;
}

// Call this once on a fresh reservation: it replaces the parameter list and does not free an
// earlier one.
void setParam(RsvEnt *r, const char *key, const char *value) {
    r->params.num_params = 1;
    r->params.param = (param_entry *)calloc(1, sizeof(param_entry));
    r->params.param[0].key = strdup(key);
    r->params.param[0].value = strdup(value);
}

TEST_F(RsvReports, InfoReplyHostsJobsAndUnits) {
    fakemisc::hosts["h1"] = {8, 16, 0, 0, 1};
    fakemisc::hosts["h2"] = {4, 6, 0, 0, 1};
    RsvEnt *r = add("r1", "zed amy", "8:00-17:00");
    r->options = RSV_OPT_RECURRING;
    r->rsvUnit = strdup("HOST");
    r->state = RSV_STATE_ACTIVE;
    strcpy(r->creator, "amy");
    fakemisc::setAlloc(r, {{"h1", 2, 1, 1}, {"gone", 3, 0, 0}, {"h2", 1, 0, 0}});
    addJob(r, 101); /* running on h1 and h2 */
    addJob(r, 102); /* pending: holds nothing */
    addJob(r, 103); /* unknown to the owner */
    // Job 101 also names hx, which the reservation does not hold, and 102 names h1 while pending;
    // the reply must still show three hosts.
    fakemisc::jobs[101] = {{0x10, 0, nullptr, 0}, {"h1", "h2", "hx"}, {}};
    fakemisc::jobs[102] = {{0x1, 0, nullptr, 0}, {"h1"}, {}};
    r->disabledDurations = listCreate("disabledDurations");
    auto *d = (rsvDisabledDuration *)calloc(1, sizeof(rsvDisabledDuration));
    // Day 1, weekday 4, month 6 counted from 0 and the full year, which prints as "Thu Jul 1
    // 1993"; an equal first and last day give one entry.
    d->first = {1, 4, 6, 1993};
    d->last = {1, 4, 6, 1993};
    listInsertEntryAtBack(r->disabledDurations, (LIST_ENTRY_T *)d);

    RsvEnt *far = add("x1@far", "bo", "");
    fakemisc::setAlloc(far, {{"farhost", 1, 0, 0}});
    addJob(far, 7);

    RsvEnt *sys = add("system#0", "root", "");
    sys->options = RSV_OPT_SYSTEM;
    sys->nextInstance[0] = '\0';

    rsvInfoReply reply{};
    ASSERT_EQ(RsvTimeTbl_ToRsvInfoReply(&table.idTab, &reply), 0);
    ASSERT_EQ(reply.numReservations, 3);

    rsvInfoEnt *e = entryOf(reply, "r1");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->options, RSV_OPT_RECURRING);
    EXPECT_STREQ(e->v3, "amy:zed");
    ASSERT_EQ(e->numHosts, 3);
    // The first two figures are the host's first two numbers swapped, and the third is the slots
    // held. For h1 the row 2, 1, 1 gives 2 and then 2, which equals 1 + 1. The host "gone" is
    // unknown, so its name is replaced and just its 3 slots remain.
    struct {
        const char *host;
        int v[5];
    } hosts[] = {{"h1", {16, 8, 2, 2, 1}}, {"lost_and_found", {0, 0, 3, 0, 0}}, {"h2", {6, 4, 1, 0, 1}}};
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(e->hosts[i].host, hosts[i].host);
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(e->hosts[i].v[k], hosts[i].v[k]) << hosts[i].host << " figure " << k;
    }
    ASSERT_EQ(e->numJobs, 3);
    EXPECT_EQ(e->jobIds[0], 101);
    EXPECT_EQ(e->jobIds[2], 103);
    EXPECT_EQ(e->jobFigures[0], 0x10);
    EXPECT_EQ(e->jobFigures[1], 0x1);
    // A job the owner does not know stays in the list with a zero figure.
    EXPECT_EQ(e->jobFigures[2], 0);
    EXPECT_STREQ(e->timeWindow, "8:00-17:00");
    ASSERT_NE(e->list, nullptr);
    EXPECT_STREQ(e->list[0], "Thu Jul 1 1993");
    EXPECT_EQ(e->list[1], nullptr);
    EXPECT_EQ(e->v11, nullptr); /* no description */
    EXPECT_EQ(e->v12, RSV_STATE_ACTIVE);
    EXPECT_STREQ(e->v14, "amy");
    EXPECT_STREQ(e->rsvUnit, "Host");

    e = entryOf(reply, "x1@far");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->hosts[0].host, "farhost"); /* another cluster's host keeps its name */
    EXPECT_EQ(e->numJobs, 0);
    EXPECT_NE(e->jobIds, nullptr); /* places are still made */
    EXPECT_STREQ(e->rsvUnit, "Slot");
    EXPECT_EQ(e->list, nullptr);

    e = entryOf(reply, "system#0");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->rsvUnit, "");
    // No jobs were filed here, so no places are made, unlike x1@far with its one job.
    EXPECT_EQ(e->jobIds, nullptr);
    RsvInfoReply_destroy(&reply);
    EXPECT_EQ(reply.reservations, nullptr);
    RsvInfoEnt_destroy(nullptr);

    hTab empty{};
    h_initTab_(&empty, 3);
    ASSERT_EQ(RsvTimeTbl_ToRsvInfoReply(&empty, &reply), 0);
    EXPECT_EQ(reply.numReservations, 0);
    EXPECT_EQ(reply.reservations, nullptr);
    h_freeTab_(&empty, HTAB_KEEP_DATA);
}

TEST_F(RsvReports, QueuesThatAreGoneShowAsLostAndFound) {
    fakemisc::queues = {"q1", "q2"};
    // With a missing queue the list is rebuilt: in "q9 q1 q8 q1" q9 becomes lost_and_found and q1
    // is kept, then q8 would repeat lost_and_found and the last q1 repeats too, so both are
    // dropped.
    struct {
        const char *value;
        const char *want;
    } cases[] = {
        {"q1 q2 q9", "q1 q2 lost_and_found"},
        {"q9 q1 q8 q1", "lost_and_found q1"},
        {"q1 q1 q2", "q1 q1 q2"}, /* all known: unchanged, repeats kept */
        {"", ""},
    };
    for (auto &c : cases) {
        RsvEnt *r = add("r", "u", "");
        setParam(r, "queues", c.value);
        rsvInfoReply reply{};
        ASSERT_EQ(RsvTimeTbl_ToRsvInfoReply(&table.idTab, &reply), 0);
        ASSERT_NE(reply.reservations[0].params, nullptr);
        ASSERT_EQ(reply.reservations[0].params->num_params, 1);
        EXPECT_STREQ(reply.reservations[0].params->param[0].value, c.want) << c.value;
        EXPECT_STREQ(r->params.param[0].value, c.value); /* the reservation keeps its own */
        RsvInfoReply_destroy(&reply);
        // Releases this case's reservation so that the id "r" can be added afresh; the table is
        // then set up again for the next case and for the fixture's own TearDown.
        TearDown();
        h_initTab_(&table.idTab, 37);
    }
    RsvEnt *r = add("r", "u", "");
    setParam(r, "other", "q9");
    rsvInfoReply reply{};
    ASSERT_EQ(RsvTimeTbl_ToRsvInfoReply(&table.idTab, &reply), 0);
    EXPECT_STREQ(reply.reservations[0].params->param[0].value, "q9");
    RsvInfoReply_destroy(&reply);
}

TEST_F(RsvReports, OutOfMemoryKeepsWhatWasFilled) {
    add("r1", "u", "");
    add("r2", "u", "");
    fakemisc::failCallocAfter = 2; /* the array and one more */
    rsvInfoReply reply{};
    EXPECT_EQ(RsvTimeTbl_ToRsvInfoReply(&table.idTab, &reply), 55);
    // The count is already set when memory runs out, so RsvInfoReply_destroy must cope with
    // entries that were not filled.
    EXPECT_EQ(reply.numReservations, 2);
    fakemisc::failCallocAfter = -1;
    RsvInfoReply_destroy(&reply);
}

TEST_F(RsvReports, FinishedReservationDuration) {
    // The duration runs from activeTime to the earlier of now and the window's end. The second
    // case gives (now - 600) - (now - 4200) = 3600, though it started 4200 seconds ago; an
    // activeTime of 0 gives 0, not the time since 1970.
    struct {
        time_t begin, end, active;
        time_t want;
    } cases[] = {
        {now - 1800, now + 3600, now - 1800, 1800}, /* still running: up to now */
        {now - 4200, now - 600, now - 4200, 3600},  /* ended: up to its end */
        {now - 600, now + 600, 0, 0},               /* never active */
    };
    for (auto &c : cases) {
        std::string w = std::to_string((long long)c.begin) + "-" + std::to_string((long long)c.end);
        RsvEnt *r = add("r1", "zed amy", w.c_str());
        r->activeTime = c.active;
        r->uid = 42;
        strcpy(r->creator, "amy");
        r->rsvUnit = strdup("slot");
        fakemisc::setAlloc(r, {{"h1", 2, 0, 0}, {"h2", 5, 0, 0}});
        rsvFinishLog m;
        ASSERT_EQ(fillRsvFinishLog(&m, &table, "r1"), 0);
        EXPECT_EQ(m.duration, c.want);
        EXPECT_EQ(m.uid, 42);
        EXPECT_STREQ(m.rsvId, "r1");
        EXPECT_STREQ(m.name, "amy");
        // Sorted, and joined by blanks where the information reply uses colons.
        EXPECT_STREQ(m.users, "amy zed");
        EXPECT_STREQ(m.timeWindow, w.c_str());
        EXPECT_STREQ(m.creator, "amy");
        EXPECT_STREQ(m.rsvUnit, "slot");
        ASSERT_EQ(m.numReses, 2);
        EXPECT_STREQ(m.alloc[1].resName, "h2");
        EXPECT_EQ(m.alloc[1].count, 5);
        freeRsvFinishLog(&m);
        TearDown();
        h_initTab_(&table.idTab, 37);
    }
    rsvFinishLog m;
    EXPECT_EQ(fillRsvFinishLog(&m, &table, "nope"), -1);
    EXPECT_EQ(fillRsvFinishLog(nullptr, &table, "r1"), -1);
    EXPECT_EQ(fillRsvFinishLog(&m, nullptr, "r1"), -1);
    EXPECT_EQ(fillRsvFinishLog(&m, &table, nullptr), -1);
}

TEST_F(RsvReports, HelperTableAndJobSearch) {
    EXPECT_NE(Rsv_getHelperFuncs()->getHost, nullptr);
    RsvEnt *r = add("r1", "u", "");
    addJob(r, 5);
    // This id does not fit in 32 bits, so the search finds it only if jobListRsvId_equal compares
    // the whole 64-bit value.
    addJob(r, 1LL << 40);
    int64_t want = 1LL << 40, missing = 6;
    LIST_ENTRY_T *hit = listSearchEntry(r->jobList, &want, jobListRsvId_equal, 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(((rsvJobEnt *)hit)->jobId, want);
    EXPECT_EQ(listSearchEntry(r->jobList, &missing, jobListRsvId_equal, 0), nullptr);
}

} // namespace
