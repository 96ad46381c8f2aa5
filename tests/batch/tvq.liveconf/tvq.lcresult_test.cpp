#include "batch/tvq.liveconf/tvq.lcresult.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "tests/batch/tvq.liveconf/lcengine.h"

using lctest::Engine;

namespace {

const char *const usersText = "Begin User\n"
                              "USER_NAME MAX_JOBS\n"
                              "alice     10\n"
                              "End User\n"
                              "Begin UserGroup\n"
                              "GROUP_NAME GROUP_MEMBER\n"
                              "eng        (a b \\\n"
                              "            c d \\\n"
                              "            e)\n"
                              "End UserGroup\n";

LiveConfReq request(int action, int object, const char *identity) {
    LiveConfReq r;
    memset(&r, 0, sizeof r);
    r.actions = static_cast<livConfAction_t>(action);
    r.object_type = static_cast<livConfObject_t>(object);
    r.identity = const_cast<char *>(identity);
    r.key_value = const_cast<char *>("k=v");
    r.comments = const_cast<char *>("why");
    return r;
}

struct Results : Engine {
    Results() {
        feed(F_USERS, usersText);
        EXPECT_EQ(LiC_createResultList("results"), 0);
    }
};

TEST(LiveConfResult, KeyValuePairsJoinWithASemicolon) {
    struct {
        const char *start, *key, *value;
        int rc;
        const char *text; /* "(null)" for none */
    } cases[] = {
        {nullptr, "A", "1", 0, "A=1"},        {"", "A", "1", 0, "A=1"},
        {"A=1", "B", "x y", 0, "A=1; B=x y"}, {"A=1", nullptr, "2", -1, "A=1"},
        {"A=1", "B", nullptr, -1, "A=1"},     {nullptr, "B", nullptr, -1, "(null)"},
    };
    for (const auto &c : cases) {
        char *text = c.start ? strdup(c.start) : nullptr;
        EXPECT_EQ(LiC_setKeyValues(&text, c.key, c.value), c.rc) << c.text;
        EXPECT_STREQ(text ? text : "(null)", c.text);
        free(text);
    }
    EXPECT_EQ(LiC_setKeyValues(nullptr, "A", "1"), -1);
}

TEST(LiveConfResult, AContinuedValueIsRecordedOnOneLine) {
    Results r;
    char *v = LiC_queryItemAttrValue4Hist(LiC_OBJECT_USERGROUP, "eng", "GROUP_MEMBER");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "a b c d e");
    free(v);
    EXPECT_EQ(LiC_queryItemAttrValue4Hist(LiC_OBJECT_USERGROUP, "nobody", "GROUP_MEMBER"), nullptr);
    EXPECT_EQ(LiC_queryItemAttrValue4Hist(LiC_OBJECT_USER, "alice", "NO_SUCH_KEY"), nullptr);
}

TEST(LiveConfResult, AResultHoldsTheKeysAsTheModelNowHasThem) {
    Results r;
    Engine::addType(LiC_OBJECT_BASE_HOST, "Host", F_CLUSTER, "tav.cluster.c1");
    keymap keys[] = {{(char *)"USER_NAME", (char *)"alice", 0},
                     {(char *)"MAX_JOBS", (char *)"20", 0},
                     {(char *)"JL/P", nullptr, 0},
                     {(char *)"GROUP_MEMBER", (char *)"x", 0},
                     {nullptr, nullptr, 0}};
    struct {
        int action, object;
        const char *identity;
        int recorded;
        const char *keyValues, *file;
    } cases[] = {
        /* The name is only part of a create; values come from the model. */
        {LiC_ACTION_UPDATE, LiC_OBJECT_USER, "alice", LiC_ACTION_UPDATE, "MAX_JOBS=10; GROUP_MEMBER=-",
         "tvq.users"},
        {LiC_ACTION_CREATE, LiC_OBJECT_USER, "alice", LiC_ACTION_CREATE,
         "USER_NAME=alice; MAX_JOBS=10; GROUP_MEMBER=-", "tvq.users"},
        /* Member changes are recorded as updates, with the whole new list. */
        {LiC_ACTION_ADDMEMBER, LiC_OBJECT_USERGROUP, "eng", LiC_ACTION_UPDATE,
         "MAX_JOBS=-; GROUP_MEMBER=a b c d e", "tvq.users"},
        {LiC_ACTION_RMMEMBER, LiC_OBJECT_USERGROUP, "eng", LiC_ACTION_UPDATE,
         "MAX_JOBS=-; GROUP_MEMBER=a b c d e", "tvq.users"},
        /* A deleted object has nothing left. */
        {LiC_ACTION_DELETE, LiC_OBJECT_USER, "gone", LiC_ACTION_DELETE, "MAX_JOBS=-; GROUP_MEMBER=-",
         "tvq.users"},
        /* A base host is not in the model: the requested values count. */
        {LiC_ACTION_CREATE, LiC_OBJECT_BASE_HOST, "h1", LiC_ACTION_CREATE,
         "USER_NAME=alice; MAX_JOBS=20; GROUP_MEMBER=x", "tav.cluster.c1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyValues);
        LiveConfReq req = request(c.action, c.object, c.identity);
        ASSERT_NE(LiC_recordReq(&req), nullptr);
        ASSERT_EQ(LiC_collectResults(nullptr, &req, keys, 0, nullptr), 0);
        livConfResultListEntry *e = LiC_firstResultSetEnt();
        ASSERT_EQ(e->numResult, 1);
        EXPECT_EQ(e->results[0].object, c.object);
        EXPECT_STREQ(e->results[0].identity, c.identity);
        EXPECT_EQ(e->results[0].action, c.recorded);
        EXPECT_STREQ(e->results[0].keyValues, c.keyValues);
        EXPECT_STREQ(e->results[0].impactedFile, c.file);
        LiC_rmReqFromResultSet(e);
    }
}

TEST(LiveConfResult, APackKeepsItsFirstRequestTheLatestTimeAndTheFirstCaller) {
    Results r;
    keymap keys[] = {{(char *)"MAX_JOBS", (char *)"1", 0}, {nullptr, nullptr, 0}};
    LiveConfReq req = request(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "alice");
    livConfResultListEntry *e = LiC_recordReq(&req);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->req, &req);
    EXPECT_STREQ(e->req->comments, "why");
    EXPECT_EQ(e->req->seq, 0);

    EXPECT_EQ(LiC_collectResults(e, &req, keys, 300, nullptr), 0);
    EXPECT_EQ(LiC_collectResults(e, &req, keys, 500, "ann"), 0);
    EXPECT_EQ(LiC_collectResults(nullptr, &req, keys, 400, "bob"), 0);
    EXPECT_EQ(e->numResult, 3);
    EXPECT_EQ(e->effectiveT, 500);
    EXPECT_STREQ(e->caller, "ann");

    /* A type the daemon did not register has no file to name. */
    LiveConfReq other = request(LiC_ACTION_UPDATE, LiC_OBJECT_SERVICECLASS, "sla1");
    EXPECT_EQ(LiC_collectResults(e, &other, keys, 0, nullptr), -1);
    EXPECT_EQ(e->flags & LIC_RESULT_NO_FILE, LIC_RESULT_NO_FILE);
    ASSERT_EQ(e->numResult, 4);
    EXPECT_STREQ(e->results[3].identity, "sla1");
    EXPECT_STREQ(e->results[3].impactedFile, "");
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_INTERNAL);

    LiveConfReq second = request(LiC_ACTION_DELETE, LiC_OBJECT_USER, "x");
    LiC_recordReq(&second);
    LiC_rmLastReqFromResultSet();
    EXPECT_EQ(LiC_firstResultSetEnt(), e);
    EXPECT_EQ(e->forw, reinterpret_cast<livConfResultListEntry *>(LiC_Psis_ResultSet));
    LiC_rmLastReqFromResultSet();
    EXPECT_EQ(LiC_firstResultSetEnt(), nullptr);
    EXPECT_EQ(LiC_collectResults(nullptr, &req, keys, 0, nullptr), -1);
    LiC_rmLastReqFromResultSet();
}

TEST(LiveConfResult, HistoryFailureTextsFollowTheFlag) {
    struct {
        int flag;
        size_t size;
        const char *text;
    } cases[] = {
        {0, 100, ""},
        {1, 100, "Live reconfiguration disabled because of history recording failure."},
        {2, 100, "Live reconfiguration cannot access history file </var/h>"},
        {2, 12, "Live reconf"},
        {3, 100, ""},
    };
    for (const auto &c : cases) {
        LiC_setHistFailed(c.flag);
        EXPECT_EQ(LiC_checkHistFailed(), c.flag);
        char buf[100];
        memset(buf, 'x', sizeof buf);
        LiC_getHistFailedString(buf, c.size, "/var/h");
        EXPECT_STREQ(buf, c.text);
    }
    char untouched[4] = "abc";
    LiC_getHistFailedString(untouched, 0, "/var/h");
    LiC_getHistFailedString(untouched, sizeof untouched, nullptr);
    EXPECT_STREQ(untouched, "abc");
    LiC_getHistFailedString(nullptr, 10, "/var/h");
}

TEST(LiveConfResult, PackSettingsAreKept) {
    EXPECT_EQ(LiC_getPsisCaller(), nullptr);
    EXPECT_EQ(LiC_setCaller(nullptr), -1);
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    strcpy(auth.tavUserName, "admin");
    auth.uid = 5;
    EXPECT_EQ(LiC_setCaller(&auth), 0);
    ASSERT_NE(LiC_getPsisCaller(), nullptr);
    EXPECT_STREQ(LiC_getPsisCaller()->tavUserName, "admin");
    EXPECT_EQ(LiC_getPsisCaller()->uid, 5);

    LiC_setEffectiveTime(1234);
    EXPECT_EQ(LiC_getPsisEffectiveTime(), 1234);
    LiC_setHistVersion("123456789012345");
    EXPECT_STREQ(LiC_Psis_logVersion, "12345678901");
    EXPECT_EQ(LiC_registerLogHistFunc(nullptr), -1);
}

} // namespace
