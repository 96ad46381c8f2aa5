/* The reservation time table: adding with IDs and cells, removing,
 * restoring, the status and ids files, and the over-reservation check.
 * The clock stands on Wednesday 2024-03-13 10:00:20 UTC. */
// The program clock first: the fake clock replaces the C library one.
#include "base/lib/lib.clock.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.rsvplan.h"
#include "tests/batch/tvq.resv/fakemisc.h"

namespace {

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RsvTbl : public ::testing::Test {
  protected:
    void SetUp() override {
        fakemisc::setUp();
        setBatchEstimatorMode(0); /* the files are written outside estimator mode */
        fakemisc::hosts["h1"] = {4, 0, 0, 0, 1};
        fakemisc::hosts["h2"] = {2, 0, 0, 0, 1};
        char tmpl[] = "/tmp/rsvtblXXXXXX";
        dir = mkdtemp(tmpl);
        Rsv_clearIdTbl();
        t = RsvTimeTbl_new((dir + "/rsv.stat").c_str());
    }
    void TearDown() override {
        RsvTimeTbl_free(t);
        Rsv_clearIdTbl();
        std::string cmd = dir + "/rsv.stat";
        unlink(cmd.c_str());
        unlink((dir + "/rsv.ids").c_str());
        unlink((dir + "/in.ids").c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
    RsvTimeTbl *t = nullptr;
    std::vector<const char *> hosts = {"h1", "h2"};

    addRsvRequest request(int options, int min, int max, const char *unit = "") {
        return fakemisc::request(hosts, "8:00-9:00", min, max, unit, options);
    }
};

TEST_F(RsvTbl, IdsPathFollowsTheStatusPath) {
    RsvTimeTbl *a = RsvTimeTbl_new("/var/x/rsv.stat");
    EXPECT_STREQ(a->idsFile, "/var/x/rsv.ids");
    RsvTimeTbl *b = RsvTimeTbl_new("/var/x/rsvstat");
    EXPECT_STREQ(b->idsFile, "");
    RsvTimeTbl *c = RsvTimeTbl_new(nullptr);
    EXPECT_STREQ(c->statusFile, "");
    EXPECT_STREQ(c->idsFile, "");
    RsvTimeTbl_free(a);
    RsvTimeTbl_free(b);
    RsvTimeTbl_free(c);
}

TEST_F(RsvTbl, FilesThatCannotBeWrittenAreLogged) {
    struct Case {
        std::string status;
        std::vector<std::string> logged;
    } cases[] = {
        {"", {"RsvTimeTbl_logStat: failed to open  for writing"}},
        {dir + "/rsvstat", {"RsvTimeTbl_logId: failed to open  for writing"}},
        {dir + "/none/rsv.stat",
         {"RsvTimeTbl_logStat: failed to open " + dir + "/none/rsv.stat for writing"}},
    };
    tq_openlog("rsvtest", nullptr, 1, "LOG_ERR");
    for (const Case &c : cases) {
        RsvTimeTbl *x = RsvTimeTbl_new(c.status.empty() ? nullptr : c.status.c_str());
        testing::internal::CaptureStderr();
        RsvTimeTbl_logStat(x);
        std::string log = testing::internal::GetCapturedStderr();
        for (const std::string &line : c.logged)
            EXPECT_NE(log.find(line), std::string::npos) << c.status << ": " << log;
        RsvTimeTbl_free(x);
    }
    tq_closelog();
    /* the status file of the path without a dot was written all the same */
    EXPECT_EQ(access((dir + "/rsvstat").c_str(), F_OK), 0);
    unlink((dir + "/rsvstat").c_str());
}

TEST_F(RsvTbl, SlotReservationsTakeHostsUntilTheMinimumIsMet) {
    addRsvRequest q = request(0x1 | RSV_OPT_RECURRING, 5, 5);
    RsvEnt *r = RsvTimeTbl_addEntry(t, &q, "alice", 1001);
    ASSERT_NE(r, nullptr) << tvqerrno;
    EXPECT_STREQ(r->rsvId, "alice#0");
    ASSERT_EQ(r->numAlloc, 2);
    EXPECT_EQ(r->alloc[0].count, 4);
    EXPECT_EQ(r->alloc[1].count, 1);
    EXPECT_EQ(r->uid, 1001);
    EXPECT_STREQ(r->creator, "alice");
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-9:00", 1, nullptr), 0);
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h2", "8:30-8:40", 1, nullptr), 1);

    /* only one slot is left in the window */
    q = request(0x1 | RSV_OPT_RECURRING, 2, 2);
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_addEntry(t, &q, "alice", 1001), nullptr);
    EXPECT_EQ(tvqerrno, 190);
    q = request(0x1 | RSV_OPT_RECURRING, 1, 1, "host");
    EXPECT_EQ(RsvTimeTbl_addEntry(t, &q, "alice", 1001), nullptr);
    EXPECT_EQ(tvqerrno, 660);

    /* both files are written */
    std::string stat = slurp(dir + "/rsv.stat");
    EXPECT_NE(stat.find("alice#0"), std::string::npos);
    EXPECT_EQ(slurp(dir + "/rsv.ids"), "10.108\n1\nalice 0 \n ");

    ASSERT_EQ(RsvTimeTbl_removeEntry(t, "alice#0"), 0);
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-9:00", 1, nullptr), 4);
    EXPECT_EQ(RsvTimeTbl_getEntry(t, "alice#0"), nullptr);
    EXPECT_EQ(slurp(dir + "/rsv.stat"), "");
    EXPECT_EQ(RsvTimeTbl_removeEntry(t, "alice#0"), 191);
}

TEST_F(RsvTbl, HostUnitAndSystemReservations) {
    addRsvRequest q = request(0x1 | RSV_OPT_RECURRING, 1, 1, "host");
    RsvEnt *r = RsvTimeTbl_addEntry(t, &q, "bob", 1);
    ASSERT_NE(r, nullptr) << tvqerrno;
    ASSERT_EQ(r->numAlloc, 1);
    EXPECT_STREQ(r->alloc[0].resName, "h1");
    EXPECT_EQ(r->alloc[0].count, 4);
    /* the system reservation needs every asked host free */
    q = request(RSV_OPT_SYSTEM | RSV_OPT_RECURRING, 1, 1);
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_addEntry(t, &q, "admin", 0), nullptr);
    EXPECT_EQ(tvqerrno, 190);
    hosts = {"h2"};
    q = request(RSV_OPT_SYSTEM | RSV_OPT_RECURRING, 1, 1);
    r = RsvTimeTbl_addEntry(t, &q, "admin", 0);
    ASSERT_NE(r, nullptr) << tvqerrno;
    EXPECT_STREQ(r->rsvId, "system#0");
    EXPECT_EQ(r->alloc[0].count, 1); /* no more than the minimum asked */
    EXPECT_EQ(Rsv_idCounter("-"), 0);
}

TEST_F(RsvTbl, SystemIdsWrapAtTheLimitAndRunOut) {
    fakemisc::limit = 3;
    addRsvRequest q = request(RSV_OPT_SYSTEM | RSV_OPT_NO_HOSTS, 0, 0);
    std::vector<std::string> ids;
    for (int i = 0; i < 3; i++) {
        RsvEnt *r = RsvTimeTbl_addEntry(t, &q, "admin", 0);
        ASSERT_NE(r, nullptr) << tvqerrno;
        ids.push_back(r->rsvId);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"system#0", "system#1", "system#2"}));
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_addEntry(t, &q, "admin", 0), nullptr);
    EXPECT_EQ(tvqerrno, 192);
    ASSERT_EQ(RsvTimeTbl_removeEntry(t, "system#0"), 0);
    RsvEnt *r = RsvTimeTbl_addEntry(t, &q, "admin", 0);
    ASSERT_NE(r, nullptr) << tvqerrno;
    EXPECT_STREQ(r->rsvId, "system#0");

    /* a user counter at the top wraps to 0; without a creator there is no ID */
    fakemisc::limit = 0; /* the limit of 3 also counts the users' reservations */
    RsvEnt *top = fakemisc::make("alice#99999", "u");
    top->options = RSV_OPT_NO_HOSTS;
    RsvTimeTbl_restoreEntry(t, top);
    addRsvRequest u = request(0x1 | RSV_OPT_NO_HOSTS, 0, 0);
    r = RsvTimeTbl_addEntry(t, &u, "alice", 1);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->rsvId, "alice#0");
    EXPECT_EQ(RsvTimeTbl_addEntry(t, &u, "", 1), nullptr);
    EXPECT_EQ(tvqerrno, 192);
    /* a named request keeps its name */
    u.options |= RSV_OPT_NAMED;
    u.rsvName = (char *)"mine";
    r = RsvTimeTbl_addEntry(t, &u, "alice", 1);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->rsvId, "mine");
}

TEST_F(RsvTbl, ParametersAndDescriptionAreCopied) {
    addRsvRequest q = request(0x1 | RSV_OPT_RECURRING, 1, 1);
    param_entry entry{0, (char *)"queues", (char *)"normal", nullptr};
    PKVP list{1, nullptr, &entry};
    q.params = &list;
    q.text = (char *)"maintenance";
    RsvEnt *r = RsvTimeTbl_addEntry(t, &q, "alice", 1001);
    ASSERT_NE(r, nullptr) << tvqerrno;
    ASSERT_EQ(r->params.num_params, 1);
    EXPECT_NE(r->params.param[0].key, entry.key);
    EXPECT_STREQ(r->params.param[0].value, "normal");
    EXPECT_NE(r->params.daemon_time, nullptr);
    EXPECT_STREQ(r->description, "maintenance");
}

TEST_F(RsvTbl, RestoreFilesAndCounts) {
    RsvEnt *r = fakemisc::make("system#4", "u", "8:00-9:00");
    r->options = RSV_OPT_RECURRING | RSV_OPT_SYSTEM;
    fakemisc::setAlloc(r, {{"h1", 3, 0, 0}});
    RsvTimeTbl_restoreEntry(t, r);
    EXPECT_EQ(RsvTimeTbl_getEntry(t, "system#4"), r);
    EXPECT_EQ(Rsv_idCounter("system"), 4);
    EXPECT_EQ(Rsv_idCounter("-"), -1);
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-9:00", 1, nullptr), 1);

    /* a host-unit reservation takes the host's current slot count */
    RsvEnt *h = fakemisc::make("bob#2", "u", "10:00-11:00");
    h->options = RSV_OPT_RECURRING;
    h->rsvUnit = strdup("host");
    fakemisc::setAlloc(h, {{"h2", 7, 0, 0}});
    RsvTimeTbl_restoreEntry(t, h);
    EXPECT_EQ(h->alloc[0].count, 2);
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h2", "10:00-11:00", 1, nullptr), 0);

    /* a reservation without allocations is not filed (the caller keeps it) */
    RsvEnt *none = fakemisc::make("carol#1", "u", "8:00-9:00");
    RsvTimeTbl_restoreEntry(t, none);
    EXPECT_EQ(RsvTimeTbl_getEntry(t, "carol#1"), nullptr);
    EXPECT_EQ(Rsv_idCounter("carol"), 1);
    fakemisc::release(none);

    RsvEnt *remote = fakemisc::make("x#1@other", "u", "8:00-9:00");
    remote->options = RSV_OPT_NO_HOSTS;
    RsvTimeTbl_restoreEntry(t, remote);
    RsvTimeTbl_logStat(t);
    std::string stat = slurp(dir + "/rsv.stat");
    EXPECT_NE(stat.find("system#4"), std::string::npos);
    EXPECT_EQ(stat.find("@other"), std::string::npos);
    std::string ids = slurp(dir + "/rsv.ids");
    EXPECT_NE(ids.find("system 4 \n "), std::string::npos);
    EXPECT_NE(ids.find("bob 2 \n "), std::string::npos);

    /* estimator mode writes nothing */
    unlink((dir + "/rsv.stat").c_str());
    setBatchEstimatorMode(1);
    RsvTimeTbl_logStat(t);
    setBatchEstimatorMode(0);
    EXPECT_NE(access((dir + "/rsv.stat").c_str(), F_OK), 0);
}

TEST_F(RsvTbl, IdsFileIsReadBack) {
    std::string path = dir + "/in.ids";
    {
        std::ofstream out(path);
        out << "10.108\n3\nalice 7 \n onlyname\n system 12 \n ";
    }
    initRsvIdTbl(path.c_str());
    EXPECT_EQ(Rsv_idCounter("alice"), 7);
    EXPECT_EQ(Rsv_idCounter("onlyname"), -1);
    EXPECT_EQ(Rsv_idCounter("system"), 12);
    initRsvIdTbl((dir + "/missing.ids").c_str()); /* only logged */
    addRsvRequest u = request(0x1 | RSV_OPT_NO_HOSTS, 0, 0);
    RsvEnt *r = RsvTimeTbl_addEntry(t, &u, "alice", 1);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->rsvId, "alice#8");
}

TEST_F(RsvTbl, NamePlaceholders) {
    hTab names{};
    RsvTimeTbl_addNameEntry(&names, "a#1");
    RsvTimeTbl_addNameEntry(&names, "a#2");
    RsvTimeTbl_addNameEntry(&names, nullptr);
    ASSERT_NE(h_getEnt_(&names, "a#1"), nullptr);
    ((RsvEnt *)h_getEnt_(&names, "a#1")->hData)->numJobs = 1;
    EXPECT_EQ(RsvTimeTbl_removeNameEntry(&names, "a#1"), 0);
    EXPECT_NE(h_getEnt_(&names, "a#1"), nullptr); /* jobs still use it */
    EXPECT_EQ(RsvTimeTbl_removeNameEntry(&names, "a#2"), 0);
    EXPECT_EQ(h_getEnt_(&names, "a#2"), nullptr);
    EXPECT_EQ(RsvTimeTbl_removeNameEntry(&names, "a#3"), 191);
    EXPECT_EQ(RsvTimeTbl_removeNameEntry(nullptr, "a#3"), 0);
    RsvEnt *p = (RsvEnt *)h_getEnt_(&names, "a#1")->hData;
    p->numJobs = 0;
    EXPECT_EQ(RsvTimeTbl_removeNameEntry(&names, "a#1"), 0);
    h_freeTab_(&names, HTAB_KEEP_DATA);
}

void *noMemory(size_t) {
    return nullptr;
}

/* A reservation that the ID table cannot take is neither kept nor left
 * holding cells, whether it is added or restored; a name table that cannot
 * take a placeholder stays as it was. */
TEST_F(RsvTbl, AReservationTheIdTableCannotHoldHoldsNoCells) {
    malloc_t tableMalloc = t->idTab.malloc;
    t->idTab.malloc = noMemory;

    addRsvRequest q = request(0x1 | RSV_OPT_RECURRING, 5, 5);
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_addEntry(t, &q, "alice", 1001), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_NO_MEM);
    EXPECT_EQ(Rsv_idCounter("alice"), -1);
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-9:00", 1, nullptr), 4);
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h2", "8:00-9:00", 1, nullptr), 2);

    RsvEnt *r = fakemisc::make("bob#3", "u", "8:00-9:00");
    r->options = RSV_OPT_RECURRING;
    fakemisc::setAlloc(r, {{"h1", 3, 0, 0}});
    tvqerrno = 0;
    RsvTimeTbl_restoreEntry(t, r);
    EXPECT_EQ(tvqerrno, TVQE_NO_MEM);
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-9:00", 1, nullptr), 4);

    t->idTab.malloc = tableMalloc;
    EXPECT_EQ(RsvTimeTbl_getEntry(t, "bob#3"), nullptr);
    RsvTimeTbl_restoreEntry(t, r); /* the caller kept it and may try again */
    EXPECT_EQ(RsvTimeTbl_getEntry(t, "bob#3"), r);
    EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-9:00", 1, nullptr), 1);

    hTab names{};
    h_initTab_(&names, 37);
    names.malloc = noMemory;
    RsvTimeTbl_addNameEntry(&names, "a#1");
    EXPECT_EQ(names.numEnts, 0);
    h_freeTab_(&names, HTAB_KEEP_DATA);
}

TEST_F(RsvTbl, OverReservationWarnsOncePerCheck) {
    for (auto [id, window] : {std::pair{"a#1", "8:00-9:00"}, std::pair{"a#2", "1:8:30-1:10:00"}}) {
        RsvEnt *r = fakemisc::make(id, "u", window);
        r->options = RSV_OPT_RECURRING;
        fakemisc::setAlloc(r, {{"h1", 3, 0, 0}, {"gone", 1, 0, 0}});
        RsvTimeTbl_restoreEntry(t, r);
    }
    tq_openlog("rsvtest", nullptr, 1, "LOG_WARNING");
    auto count = [](const std::string &s, const std::string &w) {
        size_t n = 0;
        for (size_t at = s.find(w); at != std::string::npos; at = s.find(w, at + 1))
            n++;
        return n;
    };
    testing::internal::CaptureStderr();
    RsvTimeTbl_checkEntries(t);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "over-reserved"), 1u) << log;
    EXPECT_EQ(count(log, "host <gone> reserved by reservation"), 2u) << log;
    fakemisc::hosts["h1"].available = 0;
    testing::internal::CaptureStderr();
    RsvTimeTbl_checkHost(t, "h1");
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "status is UNAVAIL. Current MXJ is <4> and the number of reserved slots is <6>"), 1u)
        << log;
    tq_closelog();
}

TEST_F(RsvTbl, MovingAWindowChecksEveryHost) {
    /* a host-unit reservation holds h1 whole from 10:00 to 11:00 */
    RsvEnt *whole = fakemisc::make("w#1", "u", "10:00-11:00");
    whole->options = RSV_OPT_RECURRING;
    whole->rsvUnit = strdup("host");
    fakemisc::setAlloc(whole, {{"h1", 4, 0, 0}});
    RsvTimeTbl_restoreEntry(t, whole);
    for (const char *unit : {"", "host"}) {
        std::string id = std::string("m") + unit + "#1";
        RsvEnt *r = fakemisc::make(id.c_str(), "u", "8:00-9:00");
        r->options = RSV_OPT_RECURRING;
        r->rsvUnit = strdup(unit);
        fakemisc::setAlloc(r, {{"h1", *unit ? 4 : 2, 0, 0}});
        RsvTimeTbl_restoreEntry(t, r);
        tvqerrno = 0;
        EXPECT_EQ(Rsv_chkupdRsv4NewTimeWindow(t, r, "10:30-11:30", 1), -1);
        EXPECT_EQ(tvqerrno, *unit ? 661 : 190) << unit;
        RsvTimeTbl_restoreEntry(t, r); /* the caller puts the cells back */
        EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-9:00", 1, nullptr), *unit ? 0 : 2) << unit;

        ASSERT_EQ(Rsv_chkupdRsv4NewTimeWindow(t, r, "12:00-13:00", 1), 0) << unit;
        EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "8:00-9:00", 1, nullptr), 4) << unit;
        EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "12:00-13:00", 1, nullptr), *unit ? 0 : 2) << unit;
        free(r->timeWindow);
        r->timeWindow = strdup("12:00-13:00");
        ASSERT_EQ(RsvTimeTbl_removeEntry(t, id.c_str()), 0);
        EXPECT_EQ(Rsv_getMaxAvailonHost(t, "h1", "12:00-13:00", 1, nullptr), 4) << unit;
    }
    /* the host's slot count changed since the reservation was made */
    fakemisc::hosts["h2"].maxJobs = 3;
    RsvEnt *h = fakemisc::make("h#1", "u", "8:00-9:00");
    h->options = RSV_OPT_RECURRING;
    h->rsvUnit = strdup("host");
    fakemisc::setAlloc(h, {{"h2", 2, 0, 0}});
    RsvTimeTbl_restoreEntry(t, h);
    h->alloc[0].count = 2;
    ASSERT_EQ(Rsv_chkupdRsv4NewTimeWindow(t, h, "14:00-15:00", 1), 0);
    EXPECT_EQ(h->alloc[0].count, 3);
    EXPECT_EQ(h->modFlags & RSV_MOD_REALLOC, RSV_MOD_REALLOC);
    RsvEnt_cleanModOptFlag(h);
    EXPECT_EQ(h->modFlags, 0);
    EXPECT_EQ(Rsv_chkupdRsv4NewTimeWindow(t, nullptr, "1:00-2:00", 0), -1);
    EXPECT_EQ(tvqerrno, 52);
}

} // namespace
