/*
 * Drives the live reconfiguration engine through its request calls and checks together what the
 * engine still holds, what was written to the users file and what the history callback was told. A
 * Daemon prepares the engine and registers the callback; request() builds a request, and pack()
 * opens a pack and sends its requests, whose codes decide whether the pack stays open or finishes.
 * The callback copies its arguments into calls() for the tests to read afterwards. That list and
 * histAnswer are shared by the tests: Daemon empties the list on construction, but a test that
 * changes histAnswer must put it back itself.
 */
#include "batch/tvq.liveconf/tvq.lcfront.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "batch/tvq.liveconf/tvq.lcresult.h"
#include "tests/batch/tvq.liveconf/lcengine.h"
#include "tests/standins/testutil.h"

using lctest::Engine;
using tqtest::readFile;

namespace {

// The missing u003 and the single group eng matter: one ends a numbered series, the other leaves
// its section empty once deleted. Written files and the backup are compared with this text to the
// character, so the column spacing counts too.
const char *const usersText = "Begin User\n"
                              "USER_NAME MAX_JOBS\n"
                              "u         1\n"
                              "u001      2\n"
                              "u002      3\n"
                              "u004      4\n"
                              "alice     5\n"
                              "End User\n"
                              "\n"
                              "Begin UserGroup\n"
                              "GROUP_NAME GROUP_MEMBER\n"
                              "eng        (alice bob)\n"
                              "End UserGroup\n";

/* What the history callback was given. */
struct HistCall {
    // Held as strings, not pointers, because the tests read them after the pack has finished and
    // its result list is gone.
    std::string identity, caller, version;
    time_t effectiveT;
    // In these tests -1 stands for a pack that ended well and 2 for one that failed.
    int outcome;
    std::vector<std::string> results; /* "identity|action|keyValues|file" */
};

// The static is built on first use and outlives the fixtures, so the calls of one Daemon stay
// until the next one clears them.
std::vector<HistCall> &calls() {
    static std::vector<HistCall> v;
    return v;
}

// What recordHist answers: 0 for recorded, -1 to play a history that cannot record.
int histAnswer = 0;

int recordHist(LiveConfReq *req, char *caller, time_t t, char *version, livConfResult *results, int n,
               int outcome) {
    // A null caller is replaced by a marker; the identity, the version and the result strings
    // below must not be null, since std::string is built from them directly.
    HistCall c{req->identity, caller ? caller : "(null)", version, t, outcome, {}};
    for (int i = 0; i < n; i++)
        c.results.push_back(std::string(results[i].identity) + "|" + std::to_string(results[i].action) + "|" +
                            results[i].keyValues + "|" + results[i].impactedFile);
    calls().push_back(c);
    return histAnswer;
}

/* An engine holding the users file, with its control sums taken, a result
 * list, a history and a caller. */
struct Daemon : Engine {
    std::string source;
    Daemon() {
        calls().clear();
        // The same text goes to disk and to the engine, so the two agree before the first request.
        source = conf.write("tvq.users", usersText);
        feed(F_USERS, usersText);
        LiC_CreateObjectConfControlSum();
        EXPECT_EQ(LiC_createResultList("results"), 0);
        LiC_setHistVersion("10.1");
        EXPECT_EQ(LiC_registerLogHistFunc(recordHist), 0);
        struct tavAuth auth;
        memset(&auth, 0, sizeof auth);
        strcpy(auth.tavUserName, "admin");
        LiC_setCaller(&auth);
    }
    // Rewritten files land in the work directory, not in the conf directory the text was first put
    // in, so a file appears here only once the engine has written one.
    std::string written() const { return readFile(work.file("tvq.users")); }
};

// The request borrows its strings, so they must outlive it, as the literals used here do. The
// memset leaves seq and whatever is not set below at zero.
LiveConfReq request(int action, int object, const char *identity, const char *kv = "") {
    LiveConfReq r;
    memset(&r, 0, sizeof r);
    r.actions = static_cast<livConfAction_t>(action);
    r.object_type = static_cast<livConfObject_t>(object);
    r.identity = const_cast<char *>(identity);
    r.key_value = const_cast<char *>(kv);
    r.comments = const_cast<char *>("");
    return r;
}

/* Starts a pack and sends its requests with their codes. */
int pack(std::vector<std::pair<LiveConfReq, int>> reqs, keymap *keys = nullptr) {
    // Just the end row, for requests that carry no keys.
    static keymap none[] = {{nullptr, nullptr, 0}};
    if (keys == nullptr) keys = none;
    // Done once per pack and before any request is sent: the history later gets the identity of
    // this first request.
    LiC_recordReq(&reqs.front().first);
    int rc = 0;
    // The answer returned is that of the last request sent.
    for (auto &[r, code] : reqs)
        rc = LiC_confMappingReq(keys, 0, &r, 0, code);
    return rc;
}

TEST(LiveConfFront, APackOfTwoRequestsIsWrittenAndRecordedOnce) {
    Daemon d;
    LiC_setEffectiveTime(200);
    LiveConfReq first = request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "alice");
    LiC_recordReq(&first);
    keymap keys[] = {{(char *)"MAX_JOBS", (char *)"", 0}, {nullptr, nullptr, 0}};
    EXPECT_EQ(LiC_confMappingReq(keys, 0, &first, 0, 0), 0);
    // Code 0 leaves the pack open: the history has heard nothing, although the file is already
    // rewritten without alice.
    EXPECT_TRUE(calls().empty());
    std::string afterFirst = d.written();
    EXPECT_EQ(afterFirst.find("alice     5"), std::string::npos);

    // A new time set while the pack is open must not reach its record, which still expects 200.
    LiC_setEffectiveTime(100);
    LiveConfReq second = request(LiC_ACTION_DELETE, LiC_OBJECT_USERGROUP, "eng");
    EXPECT_EQ(LiC_confMappingReq(keys, 0, &second, 0, 1), 0);

    ASSERT_EQ(calls().size(), 1u);
    const HistCall &c = calls()[0];
    EXPECT_EQ(c.identity, "alice");
    EXPECT_EQ(c.caller, "admin");
    EXPECT_EQ(c.version, "10.1");
    EXPECT_EQ(c.effectiveT, 200);
    EXPECT_EQ(c.outcome, -1);
    // Both deletions share one record, in the order sent, and the key with the empty value is
    // shown with a dash.
    EXPECT_EQ(c.results,
              (std::vector<std::string>{"alice|4|MAX_JOBS=-|tvq.users", "eng|4|MAX_JOBS=-|tvq.users"}));
    EXPECT_EQ(LiC_firstResultSetEnt(), nullptr);

    /* The last group went with its section; the user rows stayed. */
    EXPECT_EQ(d.written(), "Begin User\n"
                           "USER_NAME MAX_JOBS\n"
                           "u         1\n"
                           "u001      2\n"
                           "u002      3\n"
                           "u004      4\n"
                           "End User\n"
                           "\n");
    /* One backup, of the file as the daemon first read it. */
    EXPECT_EQ(readFile(d.work.file("tvq.users.bak")), usersText);
    // The engine's own two rewrites must not be reported as a mismatch with the control sums taken
    // at the start.
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);
}

TEST(LiveConfFront, DeleteTakesTheNumberedSeriesUpToTheFirstGap) {
    Daemon d;
    // The series is followed by number: u, u001 and u002 go, u003 is not there, so the search
    // stops and u004 stays.
    EXPECT_EQ(pack({{request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "u"), 1}}), 0);
    EXPECT_EQ(Engine::item(LiC_OBJECT_USER, "u"), nullptr);
    EXPECT_EQ(Engine::item(LiC_OBJECT_USER, "u001"), nullptr);
    EXPECT_EQ(Engine::item(LiC_OBJECT_USER, "u002"), nullptr);
    EXPECT_NE(Engine::item(LiC_OBJECT_USER, "u004"), nullptr);
    EXPECT_NE(d.written().find("USER_NAME MAX_JOBS\nu004      4\nalice     5\nEnd User\n"),
              std::string::npos);

    /* Nothing of that name is no failure. */
    EXPECT_EQ(pack({{request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "nobody"), 1}}), 0);
    EXPECT_EQ(calls().size(), 2u);
}

TEST(LiveConfFront, EndOfMapCodesApplyCollectAndFinishAsTheySay) {
    // Codes -1, 0, 1, 2 and 7 apply the request, 3, 4 and 5 do not. Code 3 still collects a result
    // without applying, while -1 applies without collecting one. Codes 1 and 4 finish with outcome
    // -1, 2 and 5 with outcome 2, and the others leave the pack open.
    struct {
        int code;
        bool applied;
        size_t results; /* in the finished pack, or collected so far */
        int outcome;    /* 0: not finished */
    } cases[] = {
        {-1, true, 0, 0}, {0, true, 1, 0},   {1, true, 1, -1}, {2, true, 1, 2},
        {3, false, 1, 0}, {4, false, 0, -1}, {5, false, 0, 2}, {7, true, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Daemon d;
        LiveConfReq r = request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "alice");
        int rc = pack({{r, c.code}});
        /* A pack the caller ends as failed is no failure of this request. */
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(Engine::item(LiC_OBJECT_USER, "alice") == nullptr, c.applied);
        EXPECT_EQ(access(d.work.file("tvq.users").c_str(), F_OK) == 0, c.applied);
        if (c.outcome == 0) {
            EXPECT_TRUE(calls().empty());
            // An unfinished pack keeps its entry even with no result in it, as for code -1.
            livConfResultListEntry *open = LiC_firstResultSetEnt();
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(open->numResult, (int)c.results);
        } else {
            ASSERT_EQ(calls().size(), 1u);
            EXPECT_EQ(calls()[0].outcome, c.outcome);
            EXPECT_EQ(calls()[0].results.size(), c.results);
        }
        /* Only a failed request disables; a pack the caller ends as failed does not. */
        EXPECT_EQ(LiC_checkPersistFail(), 0);
    }
}

TEST(LiveConfFront, AFailingRequestEndsThePackAsFailedAndDisables) {
    struct {
        int action;
        int object;
    } cases[] = {
        {LiC_ACTION_ENFORCEDELETE, LiC_OBJECT_USER}, /* never applied by the engine */
        {LiC_ACTION_DISABLE, LiC_OBJECT_USER},
        {LiC_ACTION_DELETE, LiC_OBJECT_SERVICECLASS}, /* a type the daemon did not register */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Daemon d;
        LiveConfReq r = request(c.action, c.object, "alice");
        // Code 0 would leave a good pack open, so the outcome 2 below comes from the failure
        // itself closing it.
        EXPECT_EQ(pack({{r, 0}}), -1);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].outcome, 2);
        EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_INTERNAL);
        EXPECT_EQ(LiC_isPersistDisabled(), 1);
        EXPECT_EQ(access(d.work.file("tvq.users").c_str(), F_OK), -1);
        EXPECT_NE(Engine::item(LiC_OBJECT_USER, "alice"), nullptr);
    }
}

TEST(LiveConfFront, AFileThatCannotBeWrittenDisablesWithItsPath) {
    Daemon d;
    /* The working directory has become a plain file. */
    ASSERT_EQ(rmdir(d.work.path.c_str()), 0);
    // With a plain file in place of the directory, no file below that path can be created.
    FILE *fp = fopen(d.work.path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    EXPECT_EQ(pack({{request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "alice"), 1}}), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_WRITE_ERROR);
    // The backup is written before the file itself, so its path is the one reported.
    EXPECT_NE(std::string(LiC_getPersistFailString()).find("<" + d.work.path + "/tvq.users.bak>"),
              std::string::npos);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].outcome, 2);
    // Puts a directory back at the path before the fixture is torn down.
    unlink(d.work.path.c_str());
    mkdir(d.work.path.c_str(), 0700);
}

TEST(LiveConfFront, AHistoryThatCannotRecordStopsFurtherPacks) {
    Daemon d;
    histAnswer = -1;
    EXPECT_EQ(pack({{request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "alice"), 1}}), -1);
    histAnswer = 0;
    EXPECT_EQ(LiC_checkHistFailed(), LIC_HIST_RECORD_FAILED);
    // The callback would answer 0 again by now, so this refusal comes from the remembered history
    // failure.
    EXPECT_EQ(pack({{request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "u004"), 1}}), -1);
    char text[128];
    LiC_getHistFailedString(text, sizeof text, "/h");
    EXPECT_STREQ(text, "Live reconfiguration disabled because of history recording failure.");
}

TEST(LiveConfFront, NothingHappensWhilePersistenceIsOff) {
    Daemon d;
    LiC_disablePersist();
    // The request is skipped, not refused: the answer is 0, yet alice stays and no history is
    // written.
    EXPECT_EQ(pack({{request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "alice"), 1}}), 0);
    EXPECT_NE(Engine::item(LiC_OBJECT_USER, "alice"), nullptr);
    EXPECT_TRUE(calls().empty());
    LiC_enablePersist();
}

TEST(LiveConfFront, ReleaseClearsTheFailureStatesAndTellsTheDaemon) {
    {
        // Both failure states are set just before the scope ends, so that the teardown has
        // something to clear.
        Daemon d;
        LiC_setHistFailed(LIC_HIST_NO_ACCESS);
        LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
    }
    EXPECT_EQ(LiC_checkHistFailed(), 0);
    EXPECT_EQ(LiC_checkPersistFail(), 0);
    EXPECT_EQ(LiC_Psis_confMappingFile, nullptr);
    // Registering a line list is refused once the engine has been released.
    EXPECT_EQ(LiC_registerLineList(F_USERS, nullptr), -1);
    EXPECT_EQ(LiC_attrCmpFuncList, nullptr);
}

TEST(LiveConfFront, SetUpMakesTheCompareFunctionListBeforeAnyIsRegistered) {
    Daemon d;
    ASSERT_NE(LiC_attrCmpFuncList, nullptr);
    EXPECT_EQ(listGetFrontEntry(LiC_attrCmpFuncList), nullptr);
}

} // namespace
