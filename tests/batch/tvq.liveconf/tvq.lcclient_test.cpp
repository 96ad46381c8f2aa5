/* The live-reconfiguration client against a stand-in master that decodes
 * the requests it is sent and answers with a code and a text, and the
 * folding of repeated messages. */
#include "batch/tvq.liveconf/tvq.lcclient.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest;

// Strings are owned copies, so a record stays readable after the decode callback, which only gets
// the LiveConfReq by reference, has returned.
struct SeenReq {
    int action, object;
    std::string identity, keyValue, comments;
    int seq;
};

// Held while a handler records or replies and while a test sets the answer. Test bodies read the
// records without it, after the client call has returned.
std::mutex mu;
int answerCode = 0;
// False makes the reply body empty, which is not the same as an empty answerText: that one is
// still encoded as a string of length zero.
bool answerWithText = true;
std::string answerText;
std::vector<SeenReq> seen;
// Describes the latest request only. SetUp() clears seen but neither this nor seenAuth, so the two
// mean something only once the test has made a request arrive.
int seenOpCode = 0;
bool seenAuth = false;

// Null strings become "(null)", which lets a test tell a field that was not sent from one sent
// empty.
SeenReq seenOf(const LiveConfReq &r) {
    int a, o;
    // Copies the bytes of the enum into an int, so a number that is no enumerator can be looked at
    // too. Relies on both fields being as wide as an int.
    memcpy(&a, &r.actions, sizeof a);
    memcpy(&o, &r.object_type, sizeof o);
    return {a,
            o,
            r.identity ? r.identity : "(null)",
            r.key_value ? r.key_value : "(null)",
            r.comments ? r.comments : "(null)",
            r.seq};
}

void answer(HubContext &ctx) {
    std::lock_guard<std::mutex> lock(mu);
    // The encoder is handed the address of a char pointer, hence the named variable. It points
    // into answerText, so the lock has to last until the body is encoded.
    char *text = answerText.data();
    ctx.reply((int16_t)answerCode, answerWithText ? encodeHubBody(xdr_var_string4hdr, &text) : "");
}

// Records first and replies afterwards, so by the time the client has its answer the entry is
// already in seen.
void onSingle(HubContext &ctx, const HubRequest &req) {
    {
        // The inner block ends this lock before answer() takes the same mutex. std::mutex is not
        // recursive, so holding it across that call would hang the handler.
        std::lock_guard<std::mutex> lock(mu);
        seenOpCode = req.hdr.opCode;
        seenAuth = req.hasAuth;
        decodeHubBody(req, xdr_liveConfRequest, [](LiveConfReq &r) { seen.push_back(seenOf(r)); });
    }
    answer(ctx);
}

void onPack(HubContext &ctx, const HubRequest &req) {
    {
        std::lock_guard<std::mutex> lock(mu);
        seenOpCode = req.hdr.opCode;
        seenAuth = req.hasAuth;
        // Entries are pushed in pack order: seen[i] is requests[i], provided the test starts with
        // seen empty.
        decodeHubBody(req, xdr_liveConfPackRequest, [](liveConfPackReq &p) {
            for (int i = 0; i < p.numRequests; i++)
                seen.push_back(seenOf(p.requests[i]));
        });
    }
    answer(ctx);
}

/* A request whose strings are heap copies, as a caller builds it. */
struct Req {
    // Copying a Req would copy only the string pointers, and both destructors would then clear the
    // same strings. Tests that need an array copy r and blank the copies at the end.
    LiveConfReq r;
    Req(int action, int object, const char *identity, const char *kv, const char *comments = "why") {
        memset(&r, 0, sizeof r);
        // The reverse of seenOf(): the int goes in as bytes, without a cast to the enum type.
        memcpy(&r.actions, &action, sizeof action);
        memcpy(&r.object_type, &object, sizeof object);
        r.identity = identity ? strdup(identity) : nullptr;
        r.key_value = kv ? strdup(kv) : nullptr;
        r.comments = comments ? strdup(comments) : nullptr;
        // Not zero, so a seq lost on the way to the master would show up against the zeroed
        // record.
        r.seq = 7;
    }
    ~Req() { LiC_clearLiveConfReq(&r); }
    // Read from the record each time, because tvq_liveconfig() can leave another action in it than
    // the one the constructor put there.
    int action() const { return LiC_reqAction(&r); }
};

/* The library looks the master's ports up once per process, so every test
 * that a process runs talks to the same stand-in. */
StandinJhubd &sharedHub() {
    static StandinJhubd hub{"normal"};
    // A local static runs its initializer once, however many fixtures call this function. Both
    // handlers are registered before start(), so the first request already finds them.
    static bool started = [] {
        hub.on(TVQ_OP_LIVECONF, onSingle);
        hub.on(TVQ_OP_LIVECONF_PACK, onPack);
        hub.start();
        return true;
    }();
    (void)started;
    return hub;
}

struct LiveConfClient : ::testing::Test {
    // Declared ahead of the baselines and the client, which are initialized from it in declaration
    // order. The counters grow over the whole process, so a test has to subtract what was there
    // before.
    StandinJhubd &hub = sharedHub();
    /* Requests the stand-in had served before this test. */
    int sentBefore[2] = {hub.count(TVQ_OP_LIVECONF), hub.count(TVQ_OP_LIVECONF_PACK)};
    size_t errorsBefore = hub.errors().size();
    HubClient client{hub};
    // Heap text owned by the fixture. A test that makes a second call frees it and sets it to null
    // in between; the null also keeps TearDown() from freeing the old text again.
    char *msg = nullptr;
    // Code 0 with an empty text is the answer unless a test sets another. Records of earlier tests
    // go, as the tests check the exact size of seen.
    void SetUp() override {
        answer(0, "");
        seen.clear();
    }
    void TearDown() override {
        free(msg);
        std::vector<std::string> errors = hub.errors();
        // Errors logged during earlier tests are cut from the front, so each test answers only for
        // its own.
        errors.erase(errors.begin(), errors.begin() + (long)errorsBefore);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    void answer(int code, const std::string &text, bool withText = true) {
        std::lock_guard<std::mutex> lock(mu);
        answerCode = code;
        answerText = text;
        answerWithText = withText;
    }
    std::string text() const { return msg ? msg : "(null)"; }
    // Knows the two opcodes of sentBefore only; anything but TVQ_OP_LIVECONF is measured against
    // the pack baseline.
    int sent(int op) const { return hub.count(op) - sentBefore[op == TVQ_OP_LIVECONF ? 0 : 1]; }
};

TEST_F(LiveConfClient, ValidRequestGoesOutWithItsFields) {
    Req q(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", ";; MAX_JOBS=5;JL/P=2.5");
    EXPECT_EQ(tvq_liveconfig(&q.r, &msg), 0);
    EXPECT_EQ(tvqerrno, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seenOpCode, TVQ_OP_LIVECONF);
    EXPECT_TRUE(seenAuth);
    EXPECT_EQ(seen[0].action, LiC_ACTION_UPDATE);
    EXPECT_EQ(seen[0].object, LiC_OBJECT_USER);
    EXPECT_EQ(seen[0].identity, "u1");
    EXPECT_EQ(seen[0].keyValue, "MAX_JOBS=5;JL/P=2.5"); /* leading ';' and blanks cut */
    EXPECT_EQ(seen[0].comments, "why");
    EXPECT_EQ(seen[0].seq, 7);
    // An empty string and not "(null)": for a checked request, even an empty reply text sets msg.
    EXPECT_EQ(text(), "");
}

TEST_F(LiveConfClient, LocalRefusalsSendNothing) {
    {
        // The name "-" gives -1 although a message is set, while the refusals of action, key or
        // value below return how many messages they produced.
        Req q(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "-", "MAX_JOBS=5");
        EXPECT_EQ(tvq_liveconfig(&q.r, &msg), -1);
        EXPECT_EQ(tvqerrno, 431);
        EXPECT_EQ(text(), "<-> is not a vaild value for object <user>");
        free(msg);
        msg = nullptr;
    }
    {
        Req q(LiC_ACTION_CREATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=5");
        EXPECT_EQ(tvq_liveconfig(&q.r, &msg), 1);
        EXPECT_EQ(tvqerrno, 431);
        EXPECT_NE(text().find("does not support <create> for the object <user>"), std::string::npos)
            << text();
        free(msg);
        msg = nullptr;
    }
    {
        /* two problems, two messages */
        Req q(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=-4;PRIORITY=x");
        EXPECT_EQ(tvq_liveconfig(&q.r, &msg), 2);
        EXPECT_EQ(tvqerrno, 431);
        free(msg);
        msg = nullptr;
    }
    {
        /* only semicolons and blanks: nothing to change for a user */
        Req q(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", ";; ;");
        // Cutting leading semicolons and blanks leaves ";; ;" empty, so it is refused like a
        // missing key-value string.
        EXPECT_EQ(tvq_liveconfig(&q.r, &msg), 1);
        EXPECT_EQ(text(), "Key-value string required.");
        free(msg);
        msg = nullptr;
    }
    {
        Req q(LiC_ACTION_UPDATE, LiC_OBJECT_USER, nullptr, "MAX_JOBS=5");
        // A null identity also gives -1, but tells itself apart by an error number of 0 where the
        // other refusals leave 431.
        EXPECT_EQ(tvq_liveconfig(&q.r, &msg), -1);
        EXPECT_EQ(tvqerrno, 0);
    }
    // Checked once at the end, so it covers all five blocks above.
    EXPECT_EQ(sent(TVQ_OP_LIVECONF), 0);
}

TEST_F(LiveConfClient, EnforcedDeleteIsCheckedAsADeleteAndSentAsItself) {
    Req q(LiC_ACTION_ENFORCEDELETE, LiC_OBJECT_USERGROUP, "g1", nullptr);
    EXPECT_EQ(tvq_liveconfig(&q.r, &msg), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].action, LiC_ACTION_ENFORCEDELETE);
    // The record goes through the check as a plain delete. After a successful check the enforced
    // delete is back, both in what was sent and in the caller's record.
    EXPECT_EQ(q.action(), LiC_ACTION_ENFORCEDELETE);
    /* refused locally, the record keeps the delete it was checked as */
    Req bad(LiC_ACTION_ENFORCEDELETE, LiC_OBJECT_USER, "u1", nullptr);
    free(msg);
    msg = nullptr;
    // One message, as a user cannot be deleted. The request stops before the action is put back,
    // and seen keeps its single entry.
    EXPECT_EQ(tvq_liveconfig(&bad.r, &msg), 1);
    EXPECT_EQ(bad.action(), LiC_ACTION_DELETE);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LiveConfClient, DisableIsSentUncheckedWithoutALocalText) {
    Req q(LiC_ACTION_DISABLE, LiC_OBJECT_USER, "-", "anything at all");
    EXPECT_EQ(tvq_liveconfig(&q.r, &msg), 0);
    // The name "-" was refused for an update, so passing here shows that no check ran. Unlike the
    // first test, an empty reply leaves msg null.
    EXPECT_EQ(msg, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].action, LiC_ACTION_DISABLE);
}

TEST_F(LiveConfClient, RepliesSetTheOutcome) {
    struct {
        int code;
        std::string text;
        // For 430, 431 and 453 this is the number of pieces between semicolons, so "jhubd
        // restarting; try later" gives 2. Code 432 carries notes and counts as success, yet stays
        // in tvqerrno; 57 gives -1.
        int rc;
        int err;
        std::string out;
    } cases[] = {
        {432, "note one; note two", 0, 432, "note one; note two"},
        {453, "jhubd restarting; try later", 2, 453, "jhubd restarting; try later"},
        {431, "MAX_JOBS refused", 1, 431, "MAX_JOBS refused"},
        /* a reply naming the only key it refused: nothing was changed */
        {430, "MAX_JOBS refused", 1, 430, "MAX_JOBS refused"},
        {57, "", -1, 57, ""},
    };
    for (auto &c : cases) {
        answer(c.code, c.text);
        Req q(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=5");
        free(msg);
        msg = nullptr;
        EXPECT_EQ(tvq_liveconfig(&q.r, &msg), c.rc) << c.code;
        EXPECT_EQ(tvqerrno, c.err) << c.code;
        EXPECT_EQ(text(), c.out) << c.code;
    }
}

TEST_F(LiveConfClient, AReplyTextThatDoesNotDecodeIsAnXdrError) {
    // The body is left empty, so there is not even a string length to decode. The decode failure
    // then wins over the 431 of the header.
    answer(431, "", false);
    Req q(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=5");
    EXPECT_EQ(tvq_liveconfig(&q.r, &msg), -1);
    EXPECT_EQ(tvqerrno, TVQE_XDR);
}

TEST_F(LiveConfClient, RepeatedReplyMessagesAreFolded) {
    answer(431,
           "<h1> is not a direct member of host group <hg1>; <h2> is not a direct member of host group <hg1>;"
           " <h1> is not a direct member of host group <hg1>");
    Req q(LiC_ACTION_RMMEMBER, LiC_OBJECT_HOSTGROUP, "hg1", "GROUP_MEMBER=h1 h2");
    EXPECT_EQ(tvq_liveconfig(&q.r, &msg), 3); /* counted before folding */
    // The second <h1> piece is dropped as a duplicate, h1 and h2 share one pair of brackets, and
    // the wording turns from singular to plural.
    EXPECT_EQ(text(), "<h1 h2> are not direct members of host group <hg1>");
}

TEST_F(LiveConfClient, AFoldedReplyMayOutgrowTheMastersText) {
    /* Pieces joined by ";" come back joined by "; ": longer than the text
     * the reply carried, which the fold writes over. */
    answer(431, "a;b;a;c;d;e;f;g;h;i;j;k");
    Req q(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=5");
    // Twelve pieces are counted, the repeated "a" included. The text grows from 23 characters (12
    // letters, 11 semicolons) to 31 (11 letters, 10 separators of two), so a buffer sized for the
    // reply would be too small.
    EXPECT_EQ(tvq_liveconfig(&q.r, &msg), 12);
    EXPECT_EQ(text(), "a; b; c; d; e; f; g; h; i; j; k");
}

TEST_F(LiveConfClient, PackChecksEachSendsAllAndRestoresActions) {
    Req a(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=5");
    Req b(LiC_ACTION_ENFORCEDELETE, LiC_OBJECT_LIMIT, "l1", nullptr);
    Req c(LiC_ACTION_DISABLE, LiC_OBJECT_HOST, "-", nullptr);
    LiveConfReq reqs[3] = {a.r, b.r, c.r};
    liveConfPackReq pack = {3, reqs};
    answer(0, "all done");
    EXPECT_EQ(tvq_liveconfigPack(&pack, &msg), 0);
    EXPECT_EQ(text(), "all done");
    EXPECT_EQ(seenOpCode, TVQ_OP_LIVECONF_PACK);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].identity, "u1");
    // The limit's action was turned into a delete for the check and has to be restored before the
    // pack is encoded.
    EXPECT_EQ(seen[1].action, LiC_ACTION_ENFORCEDELETE);
    EXPECT_EQ(seen[2].action, LiC_ACTION_DISABLE);
    for (auto &r : reqs)
        r = LiveConfReq{}; /* the strings belong to a, b and c */
}

TEST_F(LiveConfClient, PackRefusalsAndServiceClassReplies) {
    Req a(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=5");
    Req b(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u2", "MAX_JOBS=x");
    LiveConfReq reqs[2] = {a.r, b.r};
    liveConfPackReq pack = {2, reqs};
    // One bad entry holds back the whole pack: only "MAX_JOBS=x" is at fault, yet u1 is not sent
    // either.
    EXPECT_EQ(tvq_liveconfigPack(&pack, &msg), 1);
    EXPECT_EQ(tvqerrno, 431);
    EXPECT_EQ(sent(TVQ_OP_LIVECONF_PACK), 0);

    free(msg);
    msg = nullptr;
    // Index 9 is the first character after "MAX_JOBS=". The edit is made in place, so the buffer
    // stays the one strdup() returned and ~Req() can still release it.
    b.r.key_value[9] = '6'; /* MAX_JOBS=6 */
    reqs[1] = b.r;
    answer(816, "The service class name is not valid");
    EXPECT_EQ(tvq_liveconfigPack(&pack, &msg), 1);
    EXPECT_EQ(tvqerrno, 816);
    EXPECT_EQ(text(), "The service class name is not valid");
    for (auto &r : reqs)
        r = LiveConfReq{};

    char *m = nullptr;
    /* Missing arguments are refused before anything is touched. */
    tvqerrno = 816;
    EXPECT_EQ(tvq_liveconfigPack(nullptr, &m), -1);
    // The 816 set just before the call would be gone if the call had reset or replaced the error
    // number.
    EXPECT_EQ(tvqerrno, 816);
    liveConfPackReq bad = {-5, nullptr};
    EXPECT_EQ(tvq_liveconfigPack(&bad, &m), -1);
    // Neither refused call produced a message, so there is nothing to free.
    EXPECT_EQ(m, nullptr);
}

TEST(LiveConfOutcome, SettlingTheErrorNumberFromTheKeyTable) {
    struct {
        // Only a 0 is settled, and only when there is a message: 430 if some key kept a value, 431
        // if none did. An error number already set stays as it is.
        int before;
        bool keyKeptValue;
        const char *msg;
        int after;
    } cases[] = {
        {0, true, "some refusal", 430},
        {0, false, "some refusal", 431},
        {453, true, "restarting", 453},
        {431, true, "refused", 431},
        {432, false, "info", 432},
        {820, false, "pool", 820},
        {0, false, "", 0},
    };
    for (auto &c : cases) {
        // Two keys and a zeroed third row, whose null key closes the table.
        keymap *keys = (keymap *)calloc(3, sizeof(keymap));
        keys[0].key = strdup("A");
        keys[1].key = strdup("B");
        // The value sits on the second key, so looking at the first row alone would give 431 where
        // 430 is wanted.
        if (c.keyKeptValue) keys[1].val = strdup("1");
        tvqerrno = c.before;
        char msg[LIC_MSG_LEN];
        snprintf(msg, sizeof msg, "%s", c.msg);
        LiC_setRetErrCode(keys, msg);
        EXPECT_EQ(tvqerrno, c.after) << c.before << " " << c.msg;
    }
    tvqerrno = 0;
    // Without a key table there is nothing to settle from, so 0 stays even though there is a text.
    LiC_setRetErrCode(nullptr, (char *)"text");
    EXPECT_EQ(tvqerrno, 0);
}

TEST(LiveConfMessages, FoldingAndMerging) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        /* the example: two unknown users merge, the plain piece stays */
        {"Unknown user <a> cannot join the group; Unknown user <b> cannot join the group; plain words",
         "Unknown users <a b> cannot join the group; plain words"},
        {"same thing; same thing", "same thing"},
        {"<x> bad <y>; <x> bad <y>", "<x> bad <y>"},
        /* merged into argument 2, then a difference in argument 1 starts a new piece */
        {"<a> in <g1>; <a> in <g2>; <b> in <g1>", "<a> in <g1 g2>; <b> in <g1>"},
        /* a name already merged is not added twice */
        {"<a> in <g1>; <a> in <g2>; <a> in <g1>", "<a> in <g1 g2>"},
        /* percent signs of the master's text are data */
        {"<50%s> at %n; <60%s> at %n", "<50%s 60%s> at %n"},
    };
    for (auto &c : cases) {
        char msg[LIC_MSG_LEN];
        snprintf(msg, sizeof msg, "%s", c.in);
        LIST_T *list = nullptr;
        // Returns 0 whether or not something was folded; a list that is no longer null is the sign
        // that msg has to be rewritten from it.
        ASSERT_EQ(LiC_msgStr2msgList(msg, &list), 0) << c.in;
        ASSERT_NE(list, nullptr) << c.in;
        LiC_msgList2msgStr(list, msg);
        listDestroy(list, LiC_destoryMsgList);
        EXPECT_STREQ(msg, c.out) << c.in;
    }
    /* nothing to fold, or a single piece: the text is left alone */
    for (const char *in :
         {"<a> one; <b> two", "<a> bad <b>; <c> bad <d>", "Unknown user <a> cannot join the group"}) {
        char msg[LIC_MSG_LEN];
        snprintf(msg, sizeof msg, "%s", in);
        LIST_T *list = nullptr;
        EXPECT_EQ(LiC_msgStr2msgList(msg, &list), 0);
        // Pieces merge when their words agree and a single argument differs. Here the words
        // differ, or both arguments do ("<a> bad <b>" and "<c> bad <d>"), or there is only one
        // piece.
        EXPECT_EQ(list, nullptr);
    }
    LIST_T *list = nullptr;
    // An empty text is an error, not a case of nothing to fold.
    EXPECT_EQ(LiC_msgStr2msgList((char *)"", &list), -1);
}

TEST(LiveConfHelpers, PredicatesAndLevels) {
    char s[] = " ;\t;;x;y";
    // Cuts in place, so it needs a writable array. Only the leading run of blanks, tabs and
    // semicolons goes; the semicolon between x and y stays.
    LiC_chockStartingSemicolon(s);
    EXPECT_STREQ(s, "x;y");
    char t[] = "; ;";
    LiC_chockStartingSemicolon(t);
    EXPECT_STREQ(t, "");
    LiC_chockStartingSemicolon(nullptr);

    tvqerrno = 0;
    // With no error number and no text the result is 1; a text or an error number of 430 makes it
    // 2.
    EXPECT_EQ(LiC_succeedPartiallyOrTotally(nullptr), 1);
    EXPECT_EQ(LiC_succeedPartiallyOrTotally((char *)"x"), 2);
    tvqerrno = 430;
    EXPECT_EQ(LiC_succeedPartiallyOrTotally(nullptr), 2);
    // Comes after the checks above because the level changes the result: at level 1 a text
    // together with 430 gives 0, no longer 2.
    LiC_setInvokeLevel(1);
    EXPECT_EQ(LiC_getInvokeLevel(), 1);
    EXPECT_EQ(LiC_succeedPartiallyOrTotally((char *)"x"), 0);

    struct {
        int action, object;
        int ug, host, sla;
    } cases[] = {
        {LiC_ACTION_DELETE, LiC_OBJECT_USERGROUP, 1, 0, 0},
        {LiC_ACTION_DELETE, LiC_OBJECT_HOST, 0, 1, 0},
        {LiC_ACTION_DELETE, LiC_OBJECT_SERVICECLASS, 0, 0, 1},
        {LiC_ACTION_ENFORCEDELETE, LiC_OBJECT_USERGROUP, 0, 0, 0},
        {LiC_ACTION_UPDATE, LiC_OBJECT_HOST, 0, 0, 0},
    };
    for (auto &c : cases) {
        Req q(c.action, c.object, "x", nullptr);
        EXPECT_EQ(LiC_isDelUGReq(&q.r), c.ug);
        EXPECT_EQ(LiC_isDelHostReq(&q.r), c.host);
        EXPECT_EQ(LiC_isDelSLAReq(&q.r), c.sla);
        // True when one of the three predicates is. An enforced delete of a user group matches
        // none of them, so it needs no confirmation.
        EXPECT_EQ(LiC_isConfirmNeededReq(&q.r), c.ug | c.host | c.sla);
    }
    EXPECT_EQ(LiC_isConfirmNeededReq(nullptr), 0);
}

} // namespace
