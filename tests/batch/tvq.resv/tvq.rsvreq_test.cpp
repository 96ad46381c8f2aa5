/* Reservation requests against a stand-in master that decodes what it is
 * sent and answers with a code and a body: the local refusals (nothing is
 * sent), the request codes and bodies, and what is copied back. */
#include "batch/tvq.resv/tvq.rsvreq.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.proto/tvq.params.h"
#include "batch/tvq.proto/tvq.xdrshared.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "tests/batch/tvq.jsend/fakeclock.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"

namespace {

using namespace tqtest;

/* What the stand-in saw of the last request, as text fields. */
struct Seen {
    // The operation code and size are kept for requests of any kind, but the fields are filled
    // only for the kinds that record decodes.
    int opCode = 0;
    size_t bodySize = 0;
    std::vector<std::string> fields;
};

// The hub calls record while the test body sets answers and reads results, so seen, answerCode and
// answerBody are touched under this mutex.
std::mutex mu;
Seen seen;
int16_t answerCode = 0;
std::string answerBody;

std::string str(const char *s) {
    // A null text gets a form of its own, so that it can be told from an empty one in the
    // comparisons.
    return s ? s : "(null)";
}

/* The fields of the body, or "undecodable". */
template <typename T, typename Show>
void decodeThen(const HubRequest &req, bool_t (*codec)(XDR *, T *, TAVHeader *), Show show) {
    // A body that does not decode leaves one telling field, so the comparison in the test fails
    // with a readable reason. The show function runs while the decoded record exists and has to
    // copy what it wants to keep.
    if (!decodeHubBody(req, codec, show)) seen.fields = {"undecodable"};
}

// The order matters, as tests pick fields by index: options, name, count1, count2 and numHosts
// come first, then the hosts, then the five texts. The place of the texts therefore moves with the
// number of hosts; with two hosts v7 is field 7 and the description field 9.
std::vector<std::string> addFields(const addRsvRequest &r) {
    std::vector<std::string> f = {std::to_string(r.options), str(r.name), std::to_string(r.count1),
                                  std::to_string(r.count2), std::to_string(r.numHosts)};
    for (int i = 0; i < r.numHosts; i++)
        f.push_back(str(r.hosts[i]));
    for (const char *s : {r.v7, r.timeWindow, r.text, r.rsvName, r.v11})
        f.push_back(str(s));
    return f;
}

void record(HubContext &ctx, const HubRequest &req) {
    std::lock_guard<std::mutex> lock(mu);
    // Starting from an empty record keeps the fields of an earlier request from passing for those
    // of this one.
    seen = Seen{};
    seen.opCode = req.hdr.opCode;
    seen.bodySize = req.body.size();
    switch (req.hdr.opCode) {
    case TVQ_OP_ADDRSV:
        decodeThen(req, xdr_addRsvRequest, [](addRsvRequest &r) { seen.fields = addFields(r); });
        break;
    case TVQ_OP_RMRSV:
        decodeThen(req, xdr_rmRsvRequest, [](rmRsvRequest &r) { seen.fields = {str(r.rsvName)}; });
        break;
    case TVQ_OP_MODRSV:
        decodeThen(req, xdr_modRsvRequest, [](modRsvRequest &m) {
            // The two texts of the modification come before those of the embedded add request, so
            // the indexes of addFields move up by two: count1 is field 4 and numHosts field 6.
            seen.fields = {str(m.s1), str(m.s2)};
            for (std::string &s : addFields(m.req))
                seen.fields.push_back(s);
        });
        break;
    case TVQ_OP_RSVPOLICY:
        decodeThen(req, xdr_infoReq, [](infoReq &r) {
            seen.fields = {std::to_string(r.options), std::to_string(r.numNames)};
            for (int i = 0; i < r.numNames; i++)
                seen.fields.push_back(str(r.names[i]));
            seen.fields.push_back(str(r.reqText));
        });
        break;
    default: break;
    }
    // The answer is the same whatever the operation, so a test has to set one whose body fits the
    // call it makes next.
    ctx.reply(answerCode, answerBody);
}

/* Bytes of a record as the client reads the stand-in's replies (version
 * 34 without feature bits, which carries what version 33 does). */
template <typename T> std::string encoded(bool_t (*codec)(XDR *, T *, TAVHeader *), T *rec) {
    return encodeHubBody(codec, rec, hubHeader(33));
}

// The header argument is unused; it is there so that a plain string fits the codec signature which
// encoded expects.
bool_t xdrText(XDR *x, char **s, TAVHeader *) {
    return xdr_var_string(x, s);
}
std::string encodedText(const std::string &text) {
    char *s = const_cast<char *>(text.c_str());
    return encoded(xdrText, &s);
}

// Counts the calls of countingAuth, which the fixture puts in place of the real function, and so
// tells whether a call authenticated fully.
int fullAuths = 0;
int countingAuth(struct tavAuth *auth, char *, xcredparams *) {
    fullAuths++;
    // The structure is cleared first, so that nothing but the kind and the user name carries a
    // value.
    memset(auth, 0, sizeof *auth);
    auth->kind = CLIENT_SETUID;
    snprintf(auth->tavUserName, sizeof auth->tavUserName, "%s", "someone");
    return 0;
}

// The fixture joins a running hub, a client bound to it and a fixed clock. A test sets the answer,
// makes a library call, and then looks at the request through last() and sent().
struct RsvClient : ::testing::Test {
    StandinJhubd hub{"normal"};
    std::unique_ptr<HubClient> client;
    time_t now = 0;
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        installFakeClock();
        fakeClockAt(2024, 3, 13, 10, 0);
        // The time is read after the fake clock is set and handed to the client as well, so
        // windows built from now lie in the past or future of the same clock that the calls see.
        now = time(nullptr);
        client = std::make_unique<HubClient>(hub, HubClientSettings{.clock = now});
        tvqGetAuth_ = countingAuth;
        // The handlers are registered before the hub starts, and all five reservation operations
        // share the one recorder.
        for (int op : {TVQ_OP_ADDRSV, TVQ_OP_RMRSV, TVQ_OP_RSVINFO, TVQ_OP_RSVPOLICY, TVQ_OP_MODRSV})
            hub.on(op, record);
        hub.start();
        // The answer is a global that outlives a test, so it goes back to success with an empty
        // body here.
        answer(0, "");
    }
    void TearDown() override {
        // The hub is stopped before its errors are read, so that none can be added during the
        // check.
        hub.stop();
        EXPECT_TRUE(hub.errors().empty());
    }
    void answer(int16_t code, const std::string &body) {
        std::lock_guard<std::mutex> lock(mu);
        answerCode = code;
        answerBody = body;
    }
    // A copy is returned, so the test can compare it after the lock is gone. The record also
    // outlives a test, so it means something only after a request has been sent.
    Seen last() {
        std::lock_guard<std::mutex> lock(mu);
        return seen;
    }
    // The sum runs over the five operations the fixture handles. Zero is how the tests show that a
    // request was refused locally.
    int sent() const {
        int n = 0;
        for (int op : {TVQ_OP_ADDRSV, TVQ_OP_RMRSV, TVQ_OP_RSVINFO, TVQ_OP_RSVPOLICY, TVQ_OP_MODRSV})
            n += hub.count(op);
        return n;
    }
    // The text has the form begin-end in seconds since the epoch. For example, window(3600, 7200)
    // begins an hour from now and lasts two hours, and a negative first argument gives a begin in
    // the past.
    std::string window(int fromNow, int length) const {
        return std::to_string((long long)now + fromNow) + "-" +
               std::to_string((long long)now + fromNow + length);
    }
};

/* An add request whose texts are the test's own. */
struct Add {
    // The request holds pointers into the strings and the vector below. After one of them is
    // changed, sync() must run again before the request is used, and the object must not be
    // copied, since the copy would still point into the first one.
    addRsvRequest r;
    std::vector<std::string> hostNames;
    std::vector<char *> hosts;
    std::string name = "alice", win, res, unit, rsvName;
    explicit Add(int options, const std::string &w) : win(w) {
        memset(&r, 0, sizeof r);
        r.options = options;
        // Two is a count that a user or group request may carry. Tests of requests that need no
        // count set it to 0 themselves.
        r.count1 = 2;
        sync();
    }
    // The host pointers and the texts are set anew, but the options, both counts and the
    // description stay as they are. Without hosts the array pointer is null and numHosts is 0.
    void sync() {
        hosts.clear();
        for (std::string &h : hostNames)
            hosts.push_back(h.data());
        r.numHosts = (int)hosts.size();
        r.hosts = hosts.empty() ? nullptr : hosts.data();
        r.name = name.data();
        r.timeWindow = win.data();
        r.v7 = res.data();
        r.v11 = unit.data();
        r.rsvName = rsvName.data();
    }
};

TEST_F(RsvClient, AddSendsTheRequestAndCopiesTheNewId) {
    answer(0, encodedText("alice#3"));
    Add a(RSV_OPT_USER, window(3600, 7200));
    // The second name has 65 characters, yet it passes because it holds a complete bracket
    // expression. A plain name of 64 is refused in the next test.
    a.hostNames = {"h1", std::string(60, 'x') + "[1-9]"};
    a.sync();
    // The value is there to be overwritten: the call sets count2 to count1 before sending, and the
    // caller sees the 2 afterwards.
    a.r.count2 = 99;
    // The description must be on the heap, because the call takes it over. Of its 600 characters
    // 512 are sent.
    a.r.text = strdup(std::string(600, 'd').c_str());
    char id[TVQ_RSVID_MAXLEN + 1] = "";
    ASSERT_EQ(tvq_addreservation(&a.r, id), 0) << tvqerrno;
    EXPECT_STREQ(id, "alice#3");
    EXPECT_EQ(a.r.text, nullptr); /* taken over by the call */
    EXPECT_EQ(a.r.count2, 2);
    Seen s = last();
    EXPECT_EQ(s.opCode, TVQ_OP_ADDRSV);
    EXPECT_EQ(s.fields, (std::vector<std::string>{"1", "alice", "2", "2", "2", "h1", a.hostNames[1], "",
                                                  window(3600, 7200), std::string(512, 'd'), "", ""}));

    /* no description travels as an empty one; a system reservation without
     * a name goes out with an empty name */
    Add sys(RSV_OPT_SYSTEM, window(60, 60));
    // A system reservation may go without a count, whereas a user's with a count of 0 is refused.
    sys.r.count1 = 0;
    sys.r.name = nullptr;
    ASSERT_EQ(tvq_addreservation(&sys.r, id), 0) << tvqerrno;
    // The empty name is used for sending alone; the caller's field is null again, or still, after
    // the call.
    EXPECT_EQ(sys.r.name, nullptr);
    s = last();
    EXPECT_EQ(s.fields[1], "");
    EXPECT_EQ(s.fields[9], "");
    EXPECT_EQ(sent(), 2);
}

TEST_F(RsvClient, AddRefusesBadRequestsAndSendsNothing) {
    const std::string longHost(64, 'h');
    // The error tells which check refused the request: 35 for arguments that do not fit together,
    // 23 for a host, 322 for a reservation name, 247 for a begin that has passed and 337 for a
    // recurring window with a day on one side alone. The host with an opening bracket and no
    // closing one is still measured as a plain name. The rows of the name checks show that a name
    // starts with a letter, has no dot and is shorter than 41 characters.
    struct {
        const char *what;
        int options;
        int count1;
        std::string name, win, unit, rsvName;
        std::vector<std::string> hosts;
        int err;
    } cases[] = {
        {"no kind", 0, 2, "alice", window(60, 60), "", "", {}, 35},
        {"no name", RSV_OPT_USER, 2, "", window(60, 60), "", "", {}, 35},
        {"negative count", RSV_OPT_USER, -1, "alice", window(60, 60), "", "", {}, 35},
        {"no count", RSV_OPT_USER, 0, "alice", window(60, 60), "", "", {}, 35},
        {"system with a unit", RSV_OPT_SYSTEM, 0, "", window(60, 60), "host", "", {}, 35},
        {"hostless group", RSV_OPT_GROUP | RSV_OPT_NOHOSTS, 0, "g", "", "", "", {}, 35},
        {"hostless with a count", RSV_OPT_USER | RSV_OPT_NOHOSTS, 1, "alice", "", "", "", {}, 35},
        {"hostless open", RSV_OPT_USER | RSV_OPT_NOHOSTS | 0x10, 0, "alice", "", "", "", {}, 35},
        {"hostless with a window",
         RSV_OPT_USER | RSV_OPT_NOHOSTS,
         0,
         "alice",
         window(60, 60),
         "",
         "",
         {},
         35},
        {"long host", RSV_OPT_USER, 2, "alice", window(60, 60), "", "", {longHost}, 23},
        {"long host, one bracket", RSV_OPT_USER, 2, "alice", window(60, 60), "", "", {longHost + "[1"}, 23},
        {"name with a digit first",
         RSV_OPT_USER | RSV_OPT_NAMED,
         2,
         "alice",
         window(60, 60),
         "",
         "1abc",
         {},
         322},
        {"empty name", RSV_OPT_USER | RSV_OPT_NAMED, 2, "alice", window(60, 60), "", "", {}, 322},
        {"41 characters",
         RSV_OPT_USER | RSV_OPT_NAMED,
         2,
         "alice",
         window(60, 60),
         "",
         "a" + std::string(40, 'b'),
         {},
         322},
        {"name with a dot", RSV_OPT_USER | RSV_OPT_NAMED, 2, "alice", window(60, 60), "", "ab.c", {}, 322},
        {"begin in the past", RSV_OPT_USER, 2, "alice", window(-60, 600), "", "", {}, 247},
        {"recurring without a day on one side",
         RSV_OPT_USER | RSV_OPT_RECURRING,
         2,
         "alice",
         "8:00-3:9:00",
         "",
         "",
         {},
         337},
    };
    for (auto &c : cases) {
        Add a(c.options, c.win);
        a.name = c.name;
        a.unit = c.unit;
        a.rsvName = c.rsvName;
        a.hostNames = c.hosts;
        a.sync();
        // The count is set after the constructor has put in its 2, so that the rows with 0 or -1
        // take effect.
        a.r.count1 = c.count1;
        a.r.text = strdup("why");
        char id[TVQ_RSVID_MAXLEN + 1] = "";
        tvqerrno = 0;
        EXPECT_EQ(tvq_addreservation(&a.r, id), -1) << c.what;
        EXPECT_EQ(tvqerrno, c.err) << c.what;
        // The description is taken over on refusal as well, so a caller must not use or free it
        // after any outcome.
        EXPECT_EQ(a.r.text, nullptr) << c.what;
    }
    {
        Add a(RSV_OPT_USER, window(60, 60));
        // The number is set directly and sync() is not run afterwards, as it would put numHosts
        // back to 0.
        a.r.numHosts = 1; /* a host counted but not given */
        char id[8];
        EXPECT_EQ(tvq_addreservation(&a.r, id), -1);
        EXPECT_EQ(tvqerrno, 23);
    }
    EXPECT_EQ(tvq_addreservation(nullptr, nullptr), -1);
    EXPECT_EQ(tvqerrno, 35);
    EXPECT_EQ(sent(), 0);
    // No authentication was counted either, so the refusals come before that step.
    EXPECT_EQ(fullAuths, 0);
}

TEST_F(RsvClient, AddAcceptsNamesAndHostlessReservations) {
    answer(0, encodedText("ab_c-1"));
    char id[TVQ_RSVID_MAXLEN + 1] = "";
    // Underscores, hyphens and digits are allowed once the name has begun with a letter.
    Add named(RSV_OPT_USER | RSV_OPT_NAMED, window(60, 60));
    named.rsvName = "ab_c-1";
    named.sync();
    EXPECT_EQ(tvq_addreservation(&named.r, id), 0) << tvqerrno;
    Add hostless(RSV_OPT_USER | RSV_OPT_NOHOSTS, "");
    // A hostless reservation has neither a window nor a count, so the 2 from the constructor has
    // to go.
    hostless.r.count1 = 0;
    EXPECT_EQ(tvq_addreservation(&hostless.r, id), 0) << tvqerrno;
    // The clock stands at 10:00 and the window begins at 8:00, yet the request goes out: the check
    // for a begin in the past does not hold back a recurring window.
    Add recurring(RSV_OPT_GROUP | RSV_OPT_RECURRING, "8:00-17:00");
    EXPECT_EQ(tvq_addreservation(&recurring.r, id), 0) << tvqerrno;
    EXPECT_EQ(sent(), 3);
}

TEST_F(RsvClient, AddReportsTheMastersAnswer) {
    // A code other than 0 becomes tvqerrno unchanged, while a success whose ID cannot be used
    // gives 52. The third body announces 9 characters and carries 2, which makes its 6 bytes.
    struct {
        int16_t code;
        std::string body;
        int err;
    } cases[] = {
        {190, "", 190}, /* refused: the master's number */
        {0, "", 52},    /* no ID */
        {0,
         std::string("\x00\x00\x00\x09"
                     "ab",
                     6),
         52},                                                         /* an ID cut short */
        {0, encodedText(std::string(TVQ_RSVID_MAXLEN + 1, 'i')), 52}, /* longer than any the master makes */
    };
    for (auto &c : cases) {
        answer(c.code, c.body);
        Add a(RSV_OPT_USER, window(60, 60));
        a.r.text = strdup("kept until the answer");
        // The buffer starts with a known text, which must survive, as the ID is written only after
        // the whole reply has been accepted.
        char id[TVQ_RSVID_MAXLEN + 1] = "untouched";
        tvqerrno = 0;
        EXPECT_EQ(tvq_addreservation(&a.r, id), -1);
        EXPECT_EQ(tvqerrno, c.err);
        EXPECT_STREQ(id, "untouched");
        EXPECT_EQ(a.r.text, nullptr);
    }
    // An ID of exactly the greatest length still passes and fills the buffer together with its
    // terminator, so callers need TVQ_RSVID_MAXLEN + 1 bytes.
    answer(0, encodedText(std::string(TVQ_RSVID_MAXLEN, 'i')));
    Add a(RSV_OPT_USER, window(60, 60));
    char id[TVQ_RSVID_MAXLEN + 1];
    EXPECT_EQ(tvq_addreservation(&a.r, id), 0);
    EXPECT_EQ(strlen(id), (size_t)TVQ_RSVID_MAXLEN);
}

TEST_F(RsvClient, Remove) {
    // The form without arguments has nothing to name a reservation by and is refused with 35, like
    // a request whose name is null.
    EXPECT_EQ(tvq_removereservation(), -1);
    EXPECT_EQ(tvqerrno, 35);
    rmRsvRequest none = {};
    EXPECT_EQ(tvq_removereservation2(&none), -1);
    EXPECT_EQ(tvqerrno, 35);
    EXPECT_EQ(sent(), 0);

    rmRsvRequest rm = {};
    rm.rsvName = const_cast<char *>("alice#3");
    // The answer is still the fixture's empty one, so a removal needs no body in the reply to
    // succeed.
    EXPECT_EQ(tvq_removereservation2(&rm), 0);
    Seen s = last();
    EXPECT_EQ(s.opCode, TVQ_OP_RMRSV);
    EXPECT_EQ(s.fields, std::vector<std::string>{"alice#3"});
    answer(191, "");
    EXPECT_EQ(tvq_removereservation2(&rm), -1);
    EXPECT_EQ(tvqerrno, 191);
}

/* A reply of two reservations with hosts, jobs and disabled periods. */
std::string infoReply() {
    // A list of disabled periods ends with a null pointer. The first reservation has two periods,
    // and the second has a list that holds the terminator alone.
    static char *lists[2][3] = {
        {(char *)"Tue Mar 5 2024", (char *)"Thu Mar 7 2024 - Sat Mar 9 2024", nullptr}, {nullptr}};
    static hostRsvInfoEnt hosts[2] = {{(char *)"h1", {1, 2, 3, 4, 5}}, {(char *)"h2", {6, 7, 8, 9, 10}}};
    static int64_t jobIds[] = {101, 102};
    // The figures run parallel to the job IDs, so numJobs is the length of both arrays.
    static int figures[] = {4, 1};
    static rsvInfoEnt ents[2] = {};
    ents[0].options = 9;
    ents[0].rsvId = (char *)"alice#1";
    ents[0].v3 = (char *)"alice";
    ents[0].numHosts = 2;
    ents[0].hosts = hosts;
    ents[0].timeWindow = (char *)"8:00-17:00";
    ents[0].numJobs = 2;
    ents[0].jobIds = jobIds;
    ents[0].jobFigures = figures;
    ents[0].v11 = (char *)"the description";
    ents[0].list = lists[0];
    ents[0].v14 = (char *)"alice";
    // The second entry sets no hosts, jobs or description, so the reply also carries empty arrays
    // and null texts.
    ents[1].options = 4;
    ents[1].rsvId = (char *)"system#0";
    ents[1].v3 = (char *)"root";
    ents[1].timeWindow = (char *)"1-2";
    ents[1].list = lists[1];
    rsvInfoReply reply = {2, 0, ents};
    return encoded(xdr_rsvInfoReply, &reply);
}

TEST_F(RsvClient, InfoCopiesAllOrTheOneAsked) {
    // The one reply serves the first three queries, which differ only in the name that is asked
    // for.
    answer(0, infoReply());
    int count = -1;
    rsvInfoEnt *all = tvq_reservationinfo(nullptr, &count);
    ASSERT_NE(all, nullptr) << tvqerrno;
    Seen s = last();
    EXPECT_EQ(s.opCode, TVQ_OP_RSVINFO);
    // No name travels in the query for all reservations; its body is empty.
    EXPECT_EQ(s.bodySize, 0u);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(all[0].rsvId, "alice#1");
    ASSERT_EQ(all[0].numHosts, 2);
    EXPECT_STREQ(all[0].hosts[1].host, "h2");
    // The last figure of the last host is compared, so an array copied short or a shifted field
    // would show.
    EXPECT_EQ(all[0].hosts[1].v[4], 10);
    ASSERT_EQ(all[0].numJobs, 2);
    EXPECT_EQ(all[0].jobIds[1], 102);
    EXPECT_EQ(all[0].jobFigures[0], 4);
    EXPECT_STREQ(all[0].v11, "the description");
    ASSERT_NE(all[0].list, nullptr);
    EXPECT_STREQ(all[0].list[1], "Thu Mar 7 2024 - Sat Mar 9 2024");
    EXPECT_EQ(all[0].list[2], nullptr);
    EXPECT_STREQ(all[1].rsvId, "system#0");
    tvq_freeRsvInfoEnts(all, count);

    // The reply still holds both reservations, so it is the client that picks out the one asked
    // for.
    rsvInfoEnt *one = tvq_reservationinfo("system#0", &count);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(one[0].v3, "root");
    tvq_freeRsvInfoEnts(one, count);

    // The count is preset to show that a failure puts it to 0. The text system is the beginning of
    // system#0 and still finds nothing.
    count = 5;
    EXPECT_EQ(tvq_reservationinfo("system", &count), nullptr); /* IDs compare exactly */
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tvqerrno, 191);

    rsvInfoReply empty = {0, 0, nullptr};
    answer(0, encoded(xdr_rsvInfoReply, &empty));
    count = 5;
    // An empty list also returns null, and tvqerrno is then cleared. A caller can tell it from a
    // failure only by looking at tvqerrno, hence the 99 that has to disappear.
    tvqerrno = 99;
    EXPECT_EQ(tvq_reservationinfo(nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tvqerrno, 0);

    answer(0, std::string("\x00\x00\x00\x05", 4)); /* five entries announced, none there */
    EXPECT_EQ(tvq_reservationinfo(nullptr, &count), nullptr);
    EXPECT_EQ(tvqerrno, 61);
    answer(77, "");
    EXPECT_EQ(tvq_reservationinfo(nullptr, &count), nullptr);
    EXPECT_EQ(tvqerrno, 77);

    // The count so far is kept, because earlier queries in the test were sent and zero can no
    // longer be expected. A null count pointer is refused before anything goes out.
    int sentBefore = sent();
    EXPECT_EQ(tvq_reservationinfo(nullptr, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, 35);
    EXPECT_EQ(sent(), sentBefore);
}

TEST_F(RsvClient, QueriesAuthenticateFullyOnlyWhenTheKeySaysSo) {
    rsvInfoReply empty = {0, 0, nullptr};
    answer(0, encoded(xdr_rsvInfoReply, &empty));
    // The value is compared without regard to case, and an unset key counts as no.
    struct {
        const char *value;
        int full;
    } cases[] = {{"y", 1}, {"Y", 1}, {"n", 0}, {nullptr, 0}};
    for (auto &c : cases) {
        setParam(TVQP_TAV_AUTH_QUERY_COMMANDS, c.value);
        // The counter starts at 0 in every round, so the result belongs to this value alone.
        fullAuths = 0;
        int count;
        tvq_reservationinfo(nullptr, &count);
        EXPECT_EQ(fullAuths, c.full) << (c.value ? c.value : "unset");
    }
    /* changes always do */
    fullAuths = 0;
    // The last round left the key unset, so the authentication counted here does not come from the
    // key.
    rmRsvRequest rm = {};
    rm.rsvName = const_cast<char *>("r");
    tvq_removereservation2(&rm);
    EXPECT_EQ(fullAuths, 1);
}

// Every inner list must have four texts, as all four places are read. The first argument is the
// index that the master reports for a name it refuses.
std::string policyReply(int index, std::vector<std::vector<const char *>> ents) {
    std::vector<rsvPolicyInfoEnt> v(ents.size());
    for (size_t i = 0; i < ents.size(); i++)
        for (int k = 0; k < 4; k++)
            v[i].v[k] = const_cast<char *>(ents[i][(size_t)k]);
    rsvPolicyReply r = {index, (int)v.size(), v.data()};
    return encoded(xdr_rsvPolicyReply, &r);
}

TEST_F(RsvClient, PolicyChecksNamesAndReturnsTheLibrarysEntries) {
    std::string longName(60, 'p');
    char *names[] = {(char *)"p1", longName.data(), nullptr};
    int n = 2, ents = 7;
    EXPECT_EQ(tvq_reservationPolicy(&n, names, &ents, 0), nullptr);
    // A name of 60 characters is refused with 208, and n then holds the index of the refused name
    // in place of the count: 1 for the second. The number of entries is put to 0.
    EXPECT_EQ(tvqerrno, 208);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ents, 0);
    char *missing[] = {(char *)"p1", (char *)"p2", nullptr};
    // The count takes in the null at the end of the array, which is refused like a bad name, at
    // index 2.
    n = 3;
    EXPECT_EQ(tvq_reservationPolicy(&n, missing, &ents, 0), nullptr);
    EXPECT_EQ(tvqerrno, 208);
    EXPECT_EQ(n, 2);
    // A negative count is refused even with names, and a positive count is refused when the array
    // is null.
    for (int bad : {-1, 1}) {
        n = bad;
        EXPECT_EQ(tvq_reservationPolicy(&n, bad < 0 ? names : nullptr, &ents, 0), nullptr);
        EXPECT_EQ(tvqerrno, 35);
    }
    EXPECT_EQ(tvq_reservationPolicy(nullptr, names, &ents, 0), nullptr);
    EXPECT_EQ(tvqerrno, 35);
    EXPECT_EQ(sent(), 0);

    answer(0, policyReply(0, {{"p1", "a", "b", "c"}, {"p2", "d", "e", "f"}}));
    // n is a count again here, after the refusals above left an index or a bad value in it.
    n = 1;
    rsvPolicyInfoEnt *got = tvq_reservationPolicy(&n, names, &ents, 0x40);
    ASSERT_NE(got, nullptr) << tvqerrno;
    // Both entries of the reply are returned although one name was asked for, so the client does
    // not filter them. They belong to the library, and the test frees nothing.
    EXPECT_EQ(ents, 2);
    EXPECT_STREQ(got[1].v[0], "p2");
    EXPECT_STREQ(got[1].v[3], "f");
    // The options are recorded in decimal, so 0x40 appears as 64. The last field is the request
    // text, which is sent empty.
    EXPECT_EQ(last().fields, (std::vector<std::string>{"64", "1", "p1", ""}));

    /* with option 0x1 the names are not checked here */
    n = 2;
    // The body of a refusal is read too, because it carries the index of the bad name.
    answer(208, policyReply(1, {}));
    EXPECT_EQ(tvq_reservationPolicy(&n, names, &ents, 0x1), nullptr);
    EXPECT_EQ(tvqerrno, 208);
    EXPECT_EQ(n, 1); /* the master's index */
    EXPECT_EQ(last().fields, (std::vector<std::string>{"1", "2", "p1", longName, ""}));

    answer(5, "");
    // No names at all is a valid question when the array is null, so the 5 comes from the master
    // and not from a local check.
    n = 0;
    EXPECT_EQ(tvq_reservationPolicy(&n, nullptr, &ents, 0), nullptr);
    EXPECT_EQ(tvqerrno, 5);
}

/* A modification request with texts of its own; absent texts are NULL. */
struct Mod {
    // The texts in m are on the heap and belong to this object, but the host pointers lead into
    // hostNames. The destructor has to treat the two kinds differently.
    modRsvRequest m;
    std::vector<std::string> hostNames;
    std::vector<char *> hosts;
    explicit Mod(int options) {
        memset(&m, 0, sizeof m);
        m.s1 = strdup("alice#1");
        m.req.options = options;
    }
    ~Mod() {
        TAVHeader h;
        initTAVHeader_(&h);
        // The hosts are detached first, since freeing the request would otherwise free characters
        // that belong to the strings in hostNames.
        m.req.hosts = nullptr;
        m.req.numHosts = 0;
        // Two passes are made, one for the modification record and one for the add request
        // embedded in it.
        xdr_tavfree((xdrFunc_t)xdr_modRsvRequestOnly, &m, &h);
        xdr_tavfree((xdrFunc_t)xdr_addRsvRequest, &m.req, &h);
    }
    void setHosts(std::vector<std::string> h) {
        // The strings are moved into the object before their addresses are taken, so the pointers
        // stay valid until the next setHosts or the end of the object.
        hostNames = std::move(h);
        hosts.clear();
        for (std::string &s : hostNames)
            hosts.push_back(s.data());
        m.req.numHosts = (int)hosts.size();
        m.req.hosts = hosts.data();
    }
    void set(char **field, const char *value) {
        // The old text is freed, so the field must be null or hold heap memory. A null value
        // leaves the field absent, which the checks tell apart from a text that is given.
        free(*field);
        *field = value ? strdup(value) : nullptr;
    }
};

TEST_F(RsvClient, ModifyRefusesBadCombinationsAndSendsNothing) {
    // As the rows show, 0x1000 disables, 0x2000 adds and 0x4000 removes, and these do not mix with
    // one another. Most rows break one rule and give 35. Adding by requirement with neither hosts
    // nor a count has its own number, 316, and a recurring window whose begin equals its end gives
    // 248. Disabling wants either a text or 0x800, but not both.
    struct {
        const char *what;
        int options;
        std::vector<std::string> hosts;
        const char *res;
        int count;
        const char *disable;
        const char *window;
        int err;
    } cases[] = {
        {"add slots by requirement alone", 0x2000, {}, "mem>1", 0, nullptr, nullptr, 316},
        {"disable and add together", 0x1000 | 0x2000, {"h1"}, nullptr, 0, "5", nullptr, 35},
        {"add and remove together", 0x2000 | 0x4000, {"h1"}, nullptr, 0, nullptr, nullptr, 35},
        {"add with a description change", 0x2000 | 0x8000, {"h1"}, nullptr, 0, nullptr, nullptr, 35},
        {"add with a window", 0x2000, {"h1"}, nullptr, 0, nullptr, "1-2", 35},
        {"hosts without add or remove", 0, {"h1"}, nullptr, 0, nullptr, nullptr, 35},
        {"a count without add or remove", 0, {}, nullptr, 3, nullptr, nullptr, 35},
        {"disable without a text or 0x800", 0x1000, {}, nullptr, 0, nullptr, nullptr, 35},
        {"disable with a text and 0x800", 0x1000 | 0x800, {}, nullptr, 0, "5", nullptr, 35},
        {"add nothing", 0x2000, {}, nullptr, 0, nullptr, nullptr, 35},
        {"add a count alone", 0x2000, {}, nullptr, 2, nullptr, nullptr, 35},
        {"add with a disable text", 0x2000, {"h1"}, nullptr, 0, "5", nullptr, 35},
        {"remove by requirement", 0x4000, {"h1"}, "mem>1", 1, nullptr, nullptr, 35},
        {"remove nothing", 0x4000, {}, nullptr, 0, nullptr, nullptr, 35},
        {"remove with 0x800", 0x4000 | 0x800, {"h1"}, nullptr, 0, nullptr, nullptr, 35},
        {"user change without a name", 0x1, {}, nullptr, 0, nullptr, nullptr, 35},
        {"description change without one", 0x8000, {}, nullptr, 0, nullptr, nullptr, 35},
        {"exec change without a command", 0x200, {}, nullptr, 0, nullptr, nullptr, 35},
        {"both user-list changes", 0x200000 | 0x400000, {}, nullptr, 0, nullptr, nullptr, 35},
        {"user-list change with more", 0x200000 | 0x8, {}, nullptr, 0, nullptr, nullptr, 35},
        {"recurring window not valid", 0x8 | 0x10000, {}, nullptr, 0, nullptr, "8:00-8:00", 248},
    };
    for (auto &c : cases) {
        Mod q(c.options);
        q.setHosts(c.hosts);
        q.set(&q.m.req.v7, c.res);
        q.m.req.count1 = c.count;
        q.set(&q.m.s2, c.disable);
        q.set(&q.m.req.timeWindow, c.window);
        tvqerrno = 0;
        EXPECT_EQ(tvq_modreservation(&q.m), -1) << c.what;
        EXPECT_EQ(tvqerrno, c.err) << c.what;
    }
    {
        // The description change is complete in itself, so the refusal can come only from the
        // unit.
        Mod q(0x8000);
        q.set(&q.m.req.text, "d");
        q.set(&q.m.req.v11, "host"); /* the unit cannot change */
        EXPECT_EQ(tvq_modreservation(&q.m), -1);
        EXPECT_EQ(tvqerrno, 35);
    }
    {
        Mod q(0x4000000);
        PKVP p = {};
        // The queues entry has a name and no value, which is what gets it refused. With a value
        // the same entry is sent in the next test.
        param_entry e = {0, (char *)"queues", nullptr, nullptr};
        p.num_params = 1;
        p.param = &e;
        q.m.req.params = &p;
        EXPECT_EQ(tvq_modreservation(&q.m), -1);
        EXPECT_EQ(tvqerrno, 35);
        // The parameters live on the stack, so they are detached before the destructor frees the
        // request.
        q.m.req.params = nullptr;
    }
    {
        Mod q(0x8000);
        // The change itself is valid again, and the refusal is due to the absent ID of the
        // reservation.
        q.set(&q.m.s1, nullptr);
        q.set(&q.m.req.text, "d");
        EXPECT_EQ(tvq_modreservation(&q.m), -1);
        EXPECT_EQ(tvqerrno, 35);
    }
    EXPECT_EQ(tvq_modreservation(nullptr), -1);
    EXPECT_EQ(sent(), 0);
}

TEST_F(RsvClient, ModifySendsItsTextsFilledIn) {
    Mod q(0x1000);
    q.set(&q.m.s2, "5-9");
    q.m.req.count1 = 0;
    // As with an add request, count2 is replaced by count1, so the 4 becomes 0 both in what is
    // sent and in the caller's request.
    q.m.req.count2 = 4;
    EXPECT_EQ(tvq_modreservation(&q.m), 0) << tvqerrno;
    Seen s = last();
    EXPECT_EQ(s.opCode, TVQ_OP_MODRSV);
    // The options 0x1000 are recorded as 4096. The texts that were null in the request arrive as
    // empty ones, not as nulls.
    EXPECT_EQ(s.fields,
              (std::vector<std::string>{"alice#1", "5-9", "4096", "", "0", "0", "0", "", "", "", "", ""}));
    /* the empty texts stay in the request */
    for (char *t : {q.m.req.name, q.m.req.v7, q.m.req.timeWindow, q.m.req.text}) {
        // The filled-in texts are freed by the destructor of Mod with the rest, which is why they
        // have to be heap copies too.
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t, "");
    }
    EXPECT_EQ(q.m.req.count2, 0);

    Mod add(0x2000);
    add.setHosts({"h1", "h2"});
    add.set(&add.m.req.v7, "mem>1");
    add.m.req.count1 = 3;
    // The text is one character too long and is shortened in the request itself. Unlike
    // tvq_addreservation, the call leaves the description with its caller.
    add.set(&add.m.req.text, std::string(513, 'x').c_str());
    EXPECT_EQ(tvq_modreservation(&add.m), 0) << tvqerrno;
    // Two hosts stand between numHosts and the texts, which puts v7 at field 9.
    s = last();
    EXPECT_EQ(s.fields[4], "3");
    EXPECT_EQ(s.fields[6], "2");
    EXPECT_EQ(s.fields[9], "mem>1");
    EXPECT_EQ(strlen(add.m.req.text), 512u);

    /* a queues entry with its value goes out whatever its flags say */
    Mod queues(0x4000000);
    PKVP p = {};
    param_entry e = {0, (char *)"queues", (char *)"q1 q2", nullptr};
    p.daemon_time = (char *)"";
    p.num_params = 1;
    p.param = &e;
    queues.m.req.params = &p;
    EXPECT_EQ(tvq_modreservation(&queues.m), 0) << tvqerrno;
    // The parameters are on the stack here as well and must be out of the request before the
    // destructor runs.
    queues.m.req.params = nullptr;
    EXPECT_EQ(last().opCode, TVQ_OP_MODRSV);

    answer(191, "");
    Mod w(0x10000 | 0x8);
    w.set(&w.m.req.timeWindow, "9:00-17:00");
    EXPECT_EQ(tvq_modreservation(&w.m), -1);
    EXPECT_EQ(tvqerrno, 191);
    // The refused window change counts too, as it passed the local checks and was turned down by
    // the master.
    EXPECT_EQ(sent(), 4);
}

TEST(RsrcRsvPolicy, ClearFreesAndEmptiesEveryPart) {
    // All parts start at zero, so the lists filled below are the only memory that the clearing has
    // to find.
    rsrcRsvPolicy p = {};
    p.name = strdup("lead");
    p.numTexts = 2;
    p.texts = (char **)calloc(2, sizeof(char *));
    p.texts[0] = strdup("a");
    p.texts[1] = strdup("b");
    // Every list gets one item with a name of its own, so the clearing has to free at three
    // depths: the name, the item array and the policy's own texts.
    for (rsrcRsvPolicyList &l : p.lists) {
        l.count = 1;
        l.items = (rsrcRsvPolicyItem *)calloc(1, sizeof(rsrcRsvPolicyItem));
        l.items[0].name = strdup("x");
    }
    rsvPolicy_clearRsrcRsvPolicy(&p);
    // The policy is on the stack, so the call frees its parts and not the structure. The pointers
    // must end up null, because the second call below would free whatever was left in them.
    EXPECT_EQ(p.name, nullptr);
    EXPECT_EQ(p.texts, nullptr);
    for (rsrcRsvPolicyList &l : p.lists)
        EXPECT_EQ(l.items, nullptr);
    rsvPolicy_clearRsrcRsvPolicy(&p); /* again: nothing left to free */
    rsvPolicy_clearRsrcRsvPolicy(nullptr);
}

} // namespace
