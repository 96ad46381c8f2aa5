/* Changing a filed reservation: the request's settings and parameters,
 * hosts and slots added and removed with their cells, the asked-host set,
 * trial copies in a temporary table, and the job flags of an inactive
 * reservation.  The clock stands on Wednesday 2024-03-13 10:00:20 UTC. */
// The program clock first: the fake clock replaces the C library one.
#include "base/lib/lib.clock.h"

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.resv/tvq.rsvplan.h"
#include "tests/batch/tvq.resv/fakemisc.h"

namespace {

// Changes reservations that stand in a table and checks the result from two sides: the host rows
// kept in the reservation, read by allocs(), and the slots the planners still show as free, read
// by avail(). filed() puts a reservation in the table with its cells, request() and ask() build
// what is asked, and the add or remove call then has to alter rows and cells together. A refused
// call must leave both as they were, with the reason in tvqerrno. Trial copies in a second table
// and the flags of a job are covered at the end.
const char *WINDOW = "8:00-9:00";

// Hosts A, B and C are local and R1 stands for another cluster's. Each has 4 slots, so avail() is
// 4 less what the filed reservations hold there. The helpers share t, set and hosts, which start
// anew for each test.
class RsvMod : public ::testing::Test {
  protected:
    void SetUp() override {
        fakemisc::setUp();
        setBatchEstimatorMode(1); /* no status files */
        for (auto [name, slots, idx, flags] :
             {std::tuple{"A", 4, 0, 0}, std::tuple{"B", 4, 1, 0}, std::tuple{"C", 4, 2, 0},
              std::tuple{"R1", 4, -1, 0x20}}) { /* the owner's mark of a host of another cluster */
            fakemisc::hosts[name] = {slots, 0, idx, flags, 1};
            fakemisc::official[name] = name;
        }
        t = RsvTimeTbl_new(nullptr);
    }
    void TearDown() override {
        RsvTimeTbl_free(t);
        if (set) {
            // h_freeTab_ releases what the table holds but not the hTab itself, which
            // RsvMod_aHostInTab made, so that needs its own free.
            h_freeTab_(set, nullptr);
            free(set);
        }
        setBatchEstimatorMode(0);
    }

    /* A recurring reservation over WINDOW, filed with its cells. */
    RsvEnt *filed(const char *id, std::vector<fakemisc::AllocRow> rows, const char *unit = "") {
        RsvEnt *r = fakemisc::make(id, "u", WINDOW);
        r->options = RSV_OPT_RECURRING;
        r->rsvUnit = strdup(unit);
        fakemisc::setAlloc(r, rows);
        // The rows must be set before this call, since the cells are made from them. From here on
        // the table owns the reservation, so tests do not release it.
        RsvTimeTbl_restoreEntry(t, r);
        return r;
    }
    int avail(const char *host) { return Rsv_getMaxAvailonHost(t, host, WINDOW, 1, nullptr); }
    void ask(std::vector<const char *> names) {
        for (const char *n : names)
            ASSERT_EQ(RsvMod_aHostInTab(&set, n), 0) << n;
    }
    modRsvRequest request(const char *id, int min, int max) {
        modRsvRequest m{};
        m.s1 = (char *)id;
        m.req = fakemisc::request(hosts, WINDOW, min, max, "", RSV_OPT_RECURRING);
        return m;
    }
    // Keyed by host name, so comparisons do not depend on the order of the rows.
    std::map<std::string, int> allocs(const RsvEnt *r) {
        std::map<std::string, int> m;
        for (int i = 0; i < r->numAlloc; i++)
            m[r->alloc[i].resName] = r->alloc[i].count;
        return m;
    }

    RsvTimeTbl *t = nullptr;
    // Null until the first ask(), which makes it. To start a new set, a test frees the old one and
    // sets this to null; otherwise ask() adds to the names already there.
    hTab *set = nullptr;
    std::vector<const char *> hosts;
};

PKVP params(std::vector<std::pair<const char *, const char *>> kv) {
    PKVP p{};
    p.num_params = (int)kv.size();
    p.param = (param_entry *)calloc(kv.size(), sizeof(param_entry));
    for (size_t i = 0; i < kv.size(); i++) {
        p.param[i].key = strdup(kv[i].first);
        p.param[i].value = strdup(kv[i].second);
    }
    return p;
}

std::string text(const PKVP &p) {
    std::string s;
    for (int i = 0; i < p.num_params; i++)
        s += std::string(p.param[i].key) + "=" + p.param[i].value + " ";
    return s;
}

TEST_F(RsvMod, SettingsFollowTheRequestOptions) {
    // The low access bits change when the request carries 0x40000: 0x1 becomes 0x2 in the first
    // row but stays in the second, where just the mark goes. In the fifth row 0x100 is cleared and
    // 0x40 set, giving 0x20040.
    struct Case {
        int before, asked, after;
        const char *what;
    } cases[] = {
        {0x1, 0x40000 | 0x2, 0x40000 | 0x2, "access bits are taken from the request"},
        {0x40000 | 0x1, 0, 0x1, "without the bit the access mark goes"},
        {0x1000000, 0x2000000, 0x2000000, "one of a pair replaces the other"},
        {0x2000000, 0x1000000 | 0x2000000, 0x2000000, "the second of the pair wins"},
        {0x100, 0x20000, 0x20000 | 0x40, "open without 0x100 takes 0x40"},
        {0x40 | 0x20000, 0x20000 | 0x100, 0x20000 | 0x100, "open with 0x100"},
        {0x1000 | 0x4000, 0x2000, 0x2000, "the three switches are copied set or clear"},
    };
    for (const Case &c : cases) {
        RsvEnt *r = fakemisc::make("a#1", "u", WINDOW);
        r->options = c.before;
        modRsvRequest m = request("a#1", 0, 0);
        m.req.options = c.asked;
        EXPECT_EQ(RsvEnt_updateWithMod(r, &m), c.after) << c.what;
        EXPECT_EQ(r->options, c.after) << c.what;
        fakemisc::release(r);
    }

    RsvEnt *r = fakemisc::make("a#1", "u", WINDOW);
    r->options = RSV_OPT_NO_HOSTS;
    fakemisc::setAlloc(r, {{"A", 1, 0, 0}});
    modRsvRequest m = request("a#1", 0, 0);
    // The description bit says what to change and is not kept in the options, whereas the window
    // bit is.
    m.req.options = RSV_MOD_WINDOW | RSV_MOD_DESCRIPTION;
    m.req.timeWindow = (char *)"10:00-12:30";
    m.req.text = (char *)"moved";
    EXPECT_EQ(RsvEnt_updateWithMod(r, &m), RSV_MOD_WINDOW); /* hosts and a window: no longer hostless */
    EXPECT_STREQ(r->timeWindow, "10:00-12:30");
    // The duration is worked out anew from the window: two and a half hours are 150 minutes, or
    // 9000 seconds.
    EXPECT_EQ(r->duration, 150 * 60);
    EXPECT_STREQ(r->description, "moved");
    fakemisc::release(r);
}

TEST_F(RsvMod, ParametersOfTheFiveKeysMerge) {
    RsvEnt *r = fakemisc::make("a#1", "u", WINDOW);
    free_PKVPs(&r->params);
    r->params = params({{"queues", "q1"}, {"pre", "/bin/pre"}, {"post", "/bin/old"}, {"other", "x"}});
    r->options = RSV_MOD_PARAM_QUEUES | RSV_MOD_PARAM_PRE | RSV_MOD_PARAM_POST;
    PKVP asked = params({{"post", "/bin/new"}});
    modRsvRequest m = request("a#1", 0, 0);
    m.req.params = &asked;
    m.req.options = RSV_MOD_PARAM_POST;
    int o = RsvEnt_updateWithMod(r, &m);
    // Requested pairs come first, then the old ones whose keys are known and were not asked for;
    // "other" is not one of the five keys and is dropped.
    EXPECT_EQ(text(r->params), "post=/bin/new queues=q1 pre=/bin/pre ");
    EXPECT_EQ(o & (RSV_MOD_PARAM_QUEUES | RSV_MOD_PARAM_PRE | RSV_MOD_PARAM_POST),
              RSV_MOD_PARAM_QUEUES | RSV_MOD_PARAM_PRE | RSV_MOD_PARAM_POST);

    /* a bit without its key in the list removes the parameter and its bit */
    PKVP only = params({{"queues", "q2"}});
    m.req.params = &only;
    // post has no bit in this request, so the value from the first merge stays.
    m.req.options = RSV_MOD_PARAM_QUEUES | RSV_MOD_PARAM_PRE;
    o = RsvEnt_updateWithMod(r, &m);
    EXPECT_EQ(text(r->params), "queues=q2 post=/bin/new ");
    EXPECT_EQ(o & RSV_MOD_PARAM_PRE, 0);
    EXPECT_NE(o & RSV_MOD_PARAM_QUEUES, 0);
    free_PKVPs(&asked);
    free_PKVPs(&only);
    fakemisc::release(r);
}

TEST_F(RsvMod, RemovingSlotsTakesFreeOnesFirst) {
    RsvEnt *r = filed("s#1", {{"A", 3, 1, 0}, {"B", 3, 0, 0}});
    modRsvRequest m = request("s#1", 2, 0);
    // The walk takes A's two free slots and leaves its used one. A then holds 1 and B 3, so 4 - 1
    // = 3 and 4 - 3 = 1 slots are free. The return value is the number of slots removed.
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, nullptr, RSV_RM_NUMBER), 2);
    EXPECT_EQ(allocs(r), (std::map<std::string, int>{{"A", 1}, {"B", 3}}));
    EXPECT_EQ(r->alloc[0].usedAmt, 1);
    EXPECT_EQ(avail("A"), 3);
    EXPECT_EQ(avail("B"), 1);

    // s#1 now holds 1 + 3 = 4 slots with one in use, so 4 means all of them and 5 is too many.
    struct Case {
        int min, max, which, code;
        const char *what;
    } refused[] = {
        {4, 0, RSV_RM_NUMBER, 330, "every slot, one of them used"},
        {5, 0, RSV_RM_NUMBER, 190, "more than it holds"},
        {4, 9, RSV_RM_NUMBER, 330, "a maximum above what it holds is cut to all of it"},
    };
    for (const Case &c : refused) {
        m = request("s#1", c.min, c.max);
        // Cleared so that a code left by an earlier call cannot pass for this one's.
        tvqerrno = 0;
        EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, nullptr, c.which), -1) << c.what;
        EXPECT_EQ(tvqerrno, c.code) << c.what;
        EXPECT_EQ(allocs(r), (std::map<std::string, int>{{"A", 1}, {"B", 3}})) << c.what;
    }
    RsvEnt *idle = filed("s#2", {{"C", 2, 0, 0}, {"R1", 1, 0, 0}});
    // Nothing is in use here, so asking for all 3 slots gives 317 rather than 330, both without a
    // maximum and with one of 5, which is cut to 3.
    for (int max : {0, 5}) {
        m = request("s#2", 3, max);
        tvqerrno = 0;
        EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, nullptr, RSV_RM_NUMBER), -1);
        EXPECT_EQ(tvqerrno, 317) << "all of its slots, max " << max;
    }
    EXPECT_EQ(allocs(idle), (std::map<std::string, int>{{"C", 2}, {"R1", 1}}));
    /* the slots in use count wherever they are, not only on the hosts the
     * walk reached before it stopped */
    RsvEnt *late = filed("s#3", {{"C", 2, 0, 0}, {"B", 1, 1, 0}});
    m = request("s#3", 0, 0);
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, nullptr, RSV_RM_NUMBER), -1);
    EXPECT_EQ(tvqerrno, 330);
    EXPECT_EQ(allocs(late), (std::map<std::string, int>{{"C", 2}, {"B", 1}}));
    m = request("none#1", 1, 0);
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, nullptr, RSV_RM_NUMBER), -1);
    EXPECT_EQ(tvqerrno, 311);
}

TEST_F(RsvMod, RemovingNamedSlotHosts) {
    RsvEnt *r = filed("s#1", {{"A", 2, 0, 0}, {"B", 2, 1, 0}, {"R1", 2, 0, 0}});
    modRsvRequest m = request("s#1", 0, 0);
    ask({"B"});
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, set, RSV_RM_NAMED), -1);
    EXPECT_EQ(tvqerrno, 330); /* jobs run there */
    h_freeTab_(set, nullptr);
    free(set);
    set = nullptr;
    ask({"C"});
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, set, RSV_RM_NAMED), -1);
    EXPECT_EQ(tvqerrno, 327); /* not one of its hosts */
    // set still holds C, so it now has C and A. C alone was refused with 327, but beside a host
    // the reservation does hold it is passed over.
    ask({"A"});
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, set, RSV_RM_NAMED | RSV_RM_ALL | RSV_RM_ALLREMOTE), -1);
    EXPECT_EQ(tvqerrno, 317);
    // A's 2 slots and R1's 2 make the 4 returned; B is neither named nor remote and stays.
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, set, RSV_RM_NAMED | RSV_RM_ALLREMOTE), 4);
    EXPECT_EQ(allocs(r), (std::map<std::string, int>{{"B", 2}}));
    EXPECT_EQ(avail("A"), 4);
    EXPECT_EQ(avail("R1"), 4);

    /* "allremote" with a number: the reservation's remote host counts even
     * when the number is used up before the walk gets there */
    RsvEnt *n = filed("s#2", {{"C", 2, 0, 0}, {"R1", 2, 0, 0}});
    h_freeTab_(set, nullptr);
    free(set);
    set = nullptr;
    ask({"C"});
    m = request("s#2", 2, 0);
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, set, RSV_RM_NAMED | RSV_RM_NUMBER | RSV_RM_ALLREMOTE), 2)
        << tvqerrno;
    EXPECT_EQ(allocs(n), (std::map<std::string, int>{{"R1", 2}}));
}

TEST_F(RsvMod, RemovingWholeHosts) {
    // The unit "host" makes the counts below hosts instead of slots, and a host is taken or given
    // up whole.
    RsvEnt *r = filed("h#1", {{"A", 4, 0, 0}, {"B", 4, 0, 0}}, "host");
    modRsvRequest m = request("h#1", 0, 0);
    ask({"A", "B"});
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, set, RSV_RM_NAMED), -1);
    EXPECT_EQ(tvqerrno, 664); /* nothing would be left */
    EXPECT_EQ(avail("A"), 0);
    h_freeTab_(set, nullptr);
    free(set);
    set = nullptr;
    ask({"A"});
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, set, RSV_RM_NAMED), 1);
    EXPECT_EQ(allocs(r), (std::map<std::string, int>{{"B", 4}}));
    EXPECT_EQ(avail("A"), 4);
    EXPECT_EQ(avail("B"), 0);

    RsvEnt *u = filed("h#2", {{"C", 4, 2, 0}, {"R1", 4, 0, 0}}, "host");
    m = request("h#2", 0, 0);
    struct Case {
        int min, which, code;
        const char *what;
    } refused[] = {
        {3, RSV_RM_NUMBER, 664, "more hosts than it holds"},
        {0, RSV_RM_NAMED | RSV_RM_ALL, 330, "its own host runs jobs"},
        {0, RSV_RM_NAMED | RSV_RM_ALL | RSV_RM_ALLREMOTE, 664, "both all and allremote"},
        {2, RSV_RM_NUMBER, 660, "both hosts, one in use"},
    };
    for (const Case &c : refused) {
        m.req.count1 = c.min;
        tvqerrno = 0;
        EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, nullptr, c.which), -1) << c.what;
        EXPECT_EQ(tvqerrno, c.code) << c.what;
    }
    m.req.count1 = 1;
    // C comes first but runs jobs, so it is passed over and R1 is taken.
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(t, &m, nullptr, RSV_RM_NUMBER), 1);
    EXPECT_EQ(allocs(u), (std::map<std::string, int>{{"C", 4}})); /* the unused host went */
}

TEST_F(RsvMod, AddingSlotsAndHosts) {
    RsvEnt *r = filed("s#1", {{"A", 2, 1, 0}});
    hosts = {"A", "B"};
    modRsvRequest m = request("s#1", 3, 3);
    // A has 2 slots free and takes them first, then B gives the third. Success is 0 here, unlike
    // the removing call, which returns the number removed.
    ASSERT_EQ(RsvTimeTbl_modEntrywithAddHosts(t, &m), 0) << tvqerrno;
    EXPECT_EQ(allocs(r), (std::map<std::string, int>{{"A", 4}, {"B", 1}}));
    EXPECT_EQ(r->alloc[0].usedAmt, 1); /* kept with the host */
    EXPECT_EQ(avail("A"), 0);
    EXPECT_EQ(avail("B"), 3);
    m = request("s#1", 9, 9);
    tvqerrno = 0;
    EXPECT_EQ(RsvTimeTbl_modEntrywithAddHosts(t, &m), -1);
    EXPECT_EQ(tvqerrno, 190);
    EXPECT_EQ(allocs(r), (std::map<std::string, int>{{"A", 4}, {"B", 1}}));

    RsvEnt *h = filed("h#1", {{"C", 4, 0, 0}}, "host");
    hosts = {"B", "R1"};
    m = request("h#1", 1, 1);
    ASSERT_EQ(RsvTimeTbl_modEntrywithAddHosts(t, &m), 0) << tvqerrno;
    EXPECT_EQ(allocs(h), (std::map<std::string, int>{{"C", 4}, {"R1", 4}})); /* B is partly reserved */
    EXPECT_EQ(avail("R1"), 0);
    // Neither asked host is wholly free now: B is partly reserved and R1 was just taken.
    m = request("h#1", 2, 2);
    EXPECT_EQ(RsvTimeTbl_modEntrywithAddHosts(t, &m), -1);
    EXPECT_EQ(tvqerrno, 660);
    m = request("nope", 1, 1);
    EXPECT_EQ(RsvTimeTbl_modEntrywithAddHosts(t, &m), -1);
    EXPECT_EQ(tvqerrno, 311);
}

TEST_F(RsvMod, AskedHostSet) {
    // Both names lead to the official name A, so the set gets one entry, and its value stays 1
    // rather than counting the requests.
    fakemisc::official["a.example"] = "A";
    ask({"A", "a.example"});
    EXPECT_EQ(set->numEnts, 1);
    EXPECT_EQ(*(int *)h_getEnt_(set, "A")->hData, 1);
    tvqerrno = 0;
    EXPECT_EQ(RsvMod_aHostInTab(&set, "nowhere"), -1);
    EXPECT_EQ(tvqerrno, 23);
    EXPECT_EQ(RsvMod_aHostInTab(nullptr, "A"), -1);
    EXPECT_EQ(RsvMod_aHostInTab(&set, nullptr), -1);
}

TEST_F(RsvMod, TrialCopiesLeaveTheTableAlone) {
    RsvEnt *r = filed("s#1", {{"A", 2, 0, 0}, {"B", 1, 0, 0}});
    RsvTimeTbl *x = RsvTimeTbl_new(nullptr);
    ASSERT_EQ(Rsv_dupTimeTbl4CurrRsv(t, r, x), 0);
    RsvEnt *copy = RsvTimeTbl_getEntry(x, "s#1");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, r);
    // The rows belong to r and must outlive the copy, which is why the trial table is freed with
    // RsvTimeTbl_freeTmpTable.
    EXPECT_EQ(copy->alloc, r->alloc); /* shared, not copied */
    /* releasing in the copy changes only the copy's planners */
    ASSERT_EQ(Rsv_mapOnHost(x, copy, "A", ResPlannerEnt_decr, 2, 0), 0);
    EXPECT_EQ(Rsv_getMaxAvailonHost(x, "A", WINDOW, 1, nullptr), 4);
    EXPECT_EQ(avail("A"), 2);
    EXPECT_EQ(Rsv_dupTimeTbl4CurrRsv(t, r, x), -1); /* already there */
    EXPECT_EQ(Rsv_dupTimeTbl4CurrRsv(t, nullptr, x), -1);
    RsvTimeTbl_freeTmpTable(x);
    EXPECT_EQ(avail("B"), 3);
}

void *noMemory(size_t) {
    return nullptr;
}

/* A trial table that cannot take the copy of the reservation, or the copy
 * of a host's planners, refuses the trial and leaves the table alone. */
TEST_F(RsvMod, ATrialCopyTheTrialTableCannotHoldIsRefused) {
    RsvEnt *r = filed("s#1", {{"A", 2, 0, 0}});
    for (bool idsFull : {true, false}) {
        SCOPED_TRACE(idsFull ? "reservations" : "hosts");
        RsvTimeTbl *x = RsvTimeTbl_new(nullptr);
        // A reference, so that swapping the allocator affects x's own table. The first round fails
        // on the reservation, the second on the host's planners.
        hTab &full = idsFull ? x->idTab : x->hostTab;
        malloc_t tableMalloc = full.malloc;
        full.malloc = noMemory;
        EXPECT_EQ(Rsv_dupTimeTbl4CurrRsv(t, r, x), -1);
        full.malloc = tableMalloc;
        EXPECT_EQ(x->hostTab.numEnts, 0);
        RsvTimeTbl_freeTmpTable(x);
        EXPECT_EQ(avail("A"), 2);
    }
}

TEST_F(RsvMod, InactiveReservationMarksTheJob) {
    fakemisc::jobs[7] = {};
    rsvJobView *j = setJobRsvInActive(7, 0);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->rsvFlags, RSV_JOB_INACTIVE_0);
    // The second flag is added to the first, which the earlier call left on the job.
    EXPECT_EQ(setJobRsvInActive(7, 1)->rsvFlags, RSV_JOB_INACTIVE_0 | RSV_JOB_INACTIVE_1);
    EXPECT_EQ(setJobRsvInActive(8, 0), nullptr);
}

} // namespace
