/*
 * Covers the handling of a request before it is carried out: printed names, the table of actions
 * allowed per object type, message texts, copies, the trace and the printed table. The names and
 * the table feed the other parts, since refusals, trace lines and headings are made of them.
 * Messages are collected in one text of fixed size, to which LiC_msglog appends. Log classes are
 * global switches, so each test that sets one puts it back to 0.
 */
#include "batch/tvq.liveconf/tvq.lcreq.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "tests/standins/testutil.h"

namespace {

/* A request as it may arrive decoded: action and object type are any
 * numbers, which the enumerations cannot always hold. */
LiveConfReq request(int action, int object, const char *identity = "q1", const char *kv = "A=1",
                    const char *comments = "why", int seq = 7) {
    LiveConfReq r = {};
    // Copied as bytes because casting a number the enumeration cannot hold would be undefined.
    memcpy(&r.actions, &action, sizeof action);
    memcpy(&r.object_type, &object, sizeof object);
    // The texts are borrowed from the caller, so a request made here must not be given to the
    // functions that free one.
    r.identity = (char *)identity;
    r.key_value = (char *)kv;
    r.comments = (char *)comments;
    r.seq = seq;
    return r;
}

TEST(LiveConfNames, ObjectsAndActionsPrintAsUsersWriteThem) {
    // The position is the type's number, so the order matters. "host" stands at 2 and again at 14,
    // as two types share the name.
    const char *objects[] = {"user",          "usergroup",
                             "host",          "hostgroup",
                             "hostpartition", "queue",
                             "limit",         "application",
                             "computeunit",   "gpool",
                             "serviceclass",  "advance reservation",
                             "resourceMap",   "resource reservation",
                             "host"};
    for (int o = 0; o < 15; o++)
        EXPECT_STREQ(LiC_dumpObjectType(o), objects[o]) << o;
    // Numbers just outside the range give a fixed word instead of reading beyond the names.
    EXPECT_STREQ(LiC_dumpObjectType(LiC_OBJECT_END), "unknown");
    EXPECT_STREQ(LiC_dumpObjectType(-1), "unknown");

    // The object matters only for creation: a host is "add", while the base host, though also
    // printed as "host", is "create".
    struct {
        int action, object;
        const char *name;
    } cases[] = {
        {LiC_ACTION_ADDMEMBER, LiC_OBJECT_QUEUE, "addmember"},
        {LiC_ACTION_RMMEMBER, LiC_OBJECT_QUEUE, "rmmember"},
        {LiC_ACTION_UPDATE, LiC_OBJECT_HOST, "update"},
        {LiC_ACTION_CREATE, LiC_OBJECT_HOST, "add"}, /* hosts are added, not created */
        {LiC_ACTION_CREATE, LiC_OBJECT_BASE_HOST, "create"},
        {LiC_ACTION_CREATE, LiC_OBJECT_LIMIT, "create"},
        {LiC_ACTION_DELETE, LiC_OBJECT_LIMIT, "delete"},
        {LiC_ACTION_ENFORCEDELETE, LiC_OBJECT_LIMIT, "delete"},
        {LiC_ACTION_DISABLE, LiC_OBJECT_LIMIT, "disable"},
        {LiC_ACTION_SET, LiC_OBJECT_USER, "set"},
        {LiC_ACTION_END, LiC_OBJECT_USER, "unknown"},
        {9, LiC_OBJECT_USER, "unknown"},
        {-1, LiC_OBJECT_USER, "unknown"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(LiC_dumpActions(c.action, c.object), c.name) << c.action << "/" << c.object;
}

/* Object types that have no line in the printed table, as "add rm upd cre
 * del set" cells. */
TEST(LiveConfObjectActions, TypesWithoutATableLine) {
    struct {
        int object;
        const char *cells;
    } rows[] = {
        {LiC_OBJECT_HOSTPARTITION, "------"}, {LiC_OBJECT_APPLICATION, "------"},
        {LiC_OBJECT_COMPUTEUNIT, "------"},   {LiC_OBJECT_ADVRSV, "--YYY-"},
        {LiC_OBJECT_RESOURCEMAP, "YYYYY-"},   {LiC_OBJECT_RESOURCERSV, "YYYYY-"},
        {LiC_OBJECT_BASE_HOST, "YYYYY-"},
    };
    // The action numbers in the order of the cells. "--YYY-" thus means that update, create and
    // delete are allowed and the rest are not.
    const int actions[] = {0, 1, 2, 3, 4, 7};
    for (const auto &r : rows) {
        std::string got;
        for (int a : actions)
            got += LiC_getObjectActions(r.object, a) ? 'Y' : '-';
        EXPECT_EQ(got, r.cells) << LiC_dumpObjectType(r.object);
    }
    /* Enforced deletion reads the delete column; disable, the end marker and
     * the spare columns never allow anything. */
    EXPECT_EQ(LiC_getObjectActions(LiC_OBJECT_LIMIT, LiC_ACTION_ENFORCEDELETE), 1);
    // Limits may be deleted and queues may not, so the enforced form gives 1 above and 0 here.
    EXPECT_EQ(LiC_getObjectActions(LiC_OBJECT_QUEUE, LiC_ACTION_ENFORCEDELETE), 0);
    for (int o = 0; o < 15; o++) {
        EXPECT_EQ(LiC_getObjectActions(o, LiC_ACTION_DISABLE), 0) << o;
        EXPECT_EQ(LiC_getObjectActions(o, LiC_ACTION_END), 0) << o;
        EXPECT_EQ(LiC_getObjectActions(o, 9), 0) << o;
        // Columns 6 and 7 hold 0 even for users, for whom set is allowed. An action's number is
        // therefore not simply its column, and callers should ask LiC_getObjectActions.
        EXPECT_EQ(LiC_ObjectActions[o][6], 0) << o;
        EXPECT_EQ(LiC_ObjectActions[o][7], 0) << o;
        EXPECT_EQ(LiC_isObjectSupportAction(o, LiC_ACTION_UPDATE),
                  LiC_getObjectActions(o, LiC_ACTION_UPDATE));
    }
    EXPECT_EQ(LiC_getObjectActions(LiC_OBJECT_END, LiC_ACTION_UPDATE), 0);
}

// There are two kinds of refusal. A known action on a known type that does not allow it is named
// in the message; a number outside either range gives the general text, as no names exist for it.
TEST(LiveConfObjectActions, CheckAddsTheRefusalToTheMessage) {
    struct {
        int action, object;
        int allowed;
        const char *msg;
    } cases[] = {
        {LiC_ACTION_SET, LiC_OBJECT_USER, 1, ""},
        {LiC_ACTION_SET, LiC_OBJECT_QUEUE, 0,
         "Live reconfiguration does not support <set> for the object <queue> "},
        {LiC_ACTION_ENFORCEDELETE, LiC_OBJECT_LIMIT, 1, ""},
        {LiC_ACTION_DISABLE, LiC_OBJECT_LIMIT, 0,
         "Live reconfiguration does not support <disable> for the object <limit> "},
        {LiC_ACTION_DELETE, LiC_OBJECT_HOST, 0,
         "Live reconfiguration does not support <delete> for the object <host> "},
        {LiC_ACTION_CREATE, LiC_OBJECT_QUEUE, 0,
         "Live reconfiguration does not support <create> for the object <queue> "},
        {9, LiC_OBJECT_USER, 0, "invalid Live Reconfig Request"},
        {LiC_ACTION_END, LiC_OBJECT_USER, 0, "invalid Live Reconfig Request"},
        {LiC_ACTION_UPDATE, LiC_OBJECT_END, 0, "invalid Live Reconfig Request"},
        {LiC_ACTION_UPDATE, -3, 0, "invalid Live Reconfig Request"},
    };
    for (const auto &c : cases) {
        // Must start as an empty text, because messages are appended to what is already there.
        char msg[LIC_MSG_LEN] = "";
        LiveConfReq r = request(c.action, c.object);
        EXPECT_EQ(LiC_checkObjectActions(&r, msg), c.allowed) << c.action << "/" << c.object;
        EXPECT_STREQ(msg, c.msg);
        /* Without a message text the answer is the same. */
        EXPECT_EQ(LiC_checkObjectActions(&r, nullptr), c.allowed);
    }
    char msg[LIC_MSG_LEN] = "";
    EXPECT_EQ(LiC_checkObjectActions(nullptr, msg), 0);
    EXPECT_STREQ(msg, "invalid Live Reconfig Request");
}

TEST(LiveConfMsglog, JoinsMessagesAndLogsThem) {
    tqtest::LogCapture log;
    char msg[LIC_MSG_LEN] = "";
    // No separator is put before the first message. The second is joined with "; " in the text,
    // but logged on its own under its function's name.
    LiC_msglog(LOG_ERR, "f1", msg, "first %d", 1);
    EXPECT_STREQ(msg, "first 1");
    LiC_msglog(LOG_WARNING, "f2", msg, "second <%s>", "x");
    EXPECT_STREQ(msg, "first 1; second <x>");
    EXPECT_TRUE(log.has("f1: first 1")) << log.text();
    EXPECT_TRUE(log.has("f2: second <x>"));

    /* A null text: nothing is formatted or logged. */
    log.clear();
    LiC_msglog(LOG_ERR, "f3", nullptr, "lost %s", "message");
    EXPECT_EQ(log.text(), "");

    /* A message text given as data is not a format. */
    LiC_msglog(LOG_ERR, "f4", msg, "%s", "100%d");
    EXPECT_STREQ(msg, "first 1; second <x>; 100%d");
}

TEST(LiveConfMsglog, DebugLevelLogsOnlyWithTheClass) {
    tqtest::LogCapture log;
    char msg[LIC_MSG_LEN] = "";
    LiC_msglog(LOG_DEBUG, "quiet", msg, "kept");
    EXPECT_STREQ(msg, "kept"); /* the user still sees it */
    EXPECT_FALSE(log.has("quiet: kept"));
    // The character '1' opens the class. Index 0 below opens debug output for this class as well.
    logclassArray[LC2_LIVECONF] = '1';
    LiC_msglog(LOG_DEBUG, "loud", msg, "shown");
    EXPECT_TRUE(log.has("loud: shown")) << log.text();
    // Cleared first, so that the next message can be logged only because of index 0.
    logclassArray[LC2_LIVECONF] = 0;
    logclassArray[0] = '1';
    LiC_msglog(LOG_DEBUG, "first", msg, "flag");
    EXPECT_TRUE(log.has("first: flag"));
    logclassArray[0] = 0;
}

TEST(LiveConfMsglog, NeverWritesPastTheText) {
    // The sizes follow from a text of 4096 bytes including its end mark. From 4093 the two
    // separator characters reach 4095 and nothing of the message fits; from 4094 there is no room
    // for the separator, so the text stays as it is. From 4000, 2 + 200 more would give 4202 and
    // is cut to 4095.
    struct {
        size_t before;    /* characters already in the text */
        size_t added;     /* length of the new message */
        size_t after;     /* length afterwards */
        bool joinVisible; /* "; " was appended */
    } cases[] = {
        {0, 5000, LIC_MSG_LEN - 1, false}, /* cut to the text's size */
        {4000, 200, LIC_MSG_LEN - 1, true},
        {4093, 10, LIC_MSG_LEN - 1, true}, /* just the separator fits */
        {4094, 10, 4094, false},           /* one character left: nothing */
        {4095, 10, 4095, false},
    };
    for (const auto &c : cases) {
        /* Guard bytes after the text show any write past it. */
        std::string buf(LIC_MSG_LEN + 16, '#');
        memset(&buf[0], 'a', c.before);
        // Ends the old text here; what follows is still '#', so a missing end mark would make the
        // length wrong.
        buf[c.before] = '\0';
        std::string add(c.added, 'b');
        LiC_msglog(LOG_ERR, "f", &buf[0], "%s", add.c_str());
        EXPECT_EQ(strlen(buf.c_str()), c.after) << c.before;
        EXPECT_EQ(buf.substr(LIC_MSG_LEN), std::string(16, '#')) << c.before;
        if (c.joinVisible) {
            EXPECT_EQ(buf.substr(c.before, 2), "; ") << c.before;
        }
    }
}

TEST(LiveConfCopy, RequestCopyIsDeepAndOutsideAnyPack) {
    LiveConfReq r = request(LiC_ACTION_UPDATE, LiC_OBJECT_QUEUE, "normal", "UJOB_LIMIT=4", nullptr, 12);
    LiveConfReq *c = LiC_copyLiveConfReq(&r);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->actions, LiC_ACTION_UPDATE);
    EXPECT_EQ(c->object_type, LiC_OBJECT_QUEUE);
    EXPECT_STREQ(c->identity, "normal");
    // A different address shows that the text was duplicated and not shared.
    EXPECT_NE(c->identity, r.identity);
    EXPECT_STREQ(c->key_value, "UJOB_LIMIT=4");
    // A null text becomes an empty one in the copy, so its readers need not test for null.
    ASSERT_NE(c->comments, nullptr);
    EXPECT_STREQ(c->comments, "");
    // The original had 12; the copy stands alone and so takes no sequence number along.
    EXPECT_EQ(c->seq, 0);
    // Releases the texts and sets them to null but keeps the structure, which is what makes the
    // second call below possible. LiC_freeLiveConfReq releases the structure too.
    LiC_freeupLiveConfReq(c);
    EXPECT_EQ(c->identity, nullptr);
    EXPECT_EQ(c->key_value, nullptr);
    EXPECT_EQ(c->comments, nullptr);
    LiC_freeupLiveConfReq(c); /* twice is harmless */
    LiC_freeLiveConfReq(c);

    /* Numbers outside the enumerations are copied as they are. */
    r = request(-2, 99);
    c = LiC_copyLiveConfReq(&r);
    ASSERT_NE(c, nullptr);
    // Read through the helper, as the enumeration field may not be able to hold -2.
    EXPECT_EQ(LiC_reqAction(c), -2);
    EXPECT_EQ(LiC_reqObject(c), 99);
    LiC_freeLiveConfReq(c);

    EXPECT_EQ(LiC_copyLiveConfReq(nullptr), nullptr);
    LiC_freeLiveConfReq(nullptr);
    LiC_freeupLiveConfReq(nullptr);
}

TEST(LiveConfCopy, KeyListCopyKeepsNullValuesAndPositions) {
    keymap table[] = {{(char *)"A", nullptr, 16},
                      {(char *)"b", (char *)"v", -1},
                      {(char *)"C", (char *)"", 0},
                      {nullptr, nullptr, 0}};
    keymap *c = LiC_copyKeyList(table, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c[0].key, "A");
    EXPECT_NE(c[0].key, table[0].key);
    // Unlike the texts of a request, a null value stays null here and is distinct from the empty
    // value in row 2.
    EXPECT_EQ(c[0].val, nullptr);
    EXPECT_EQ(c[0].position, 16);
    EXPECT_STREQ(c[1].val, "v");
    EXPECT_EQ(c[1].position, -1);
    EXPECT_STREQ(c[2].val, "");
    // The closing row is added by the copy itself, which was asked for three rows.
    EXPECT_EQ(c[3].key, nullptr);
    // Drops the values only. The keys stay, so the list can still be walked to its closing row and
    // freed as a whole.
    LiC_freeVal4KeyList(c);
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(c[i].key, nullptr);
        EXPECT_EQ(c[i].val, nullptr);
    }
    LiC_freeKeyList(c);

    /* A count shorter than the table: the copy holds no more rows than it
     * was made for, and is still closed. */
    c = LiC_copyKeyList(table, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c[0].key, "A");
    EXPECT_EQ(c[1].key, nullptr);
    LiC_freeKeyList(c);

    EXPECT_EQ(LiC_copyKeyList(nullptr, 3), nullptr);
    LiC_freeKeyList(nullptr);
    LiC_freeVal4KeyList(nullptr);
}

TEST(LiveConfDump, TraceOnlyWithTheDebugClass) {
    tqtest::LogCapture log;
    LiveConfReq r = request(LiC_ACTION_CREATE, LiC_OBJECT_HOST, "hostA", nullptr, "c", 3);
    // With the class closed nothing is logged at all.
    LiC_dump_liveconfigReq(&r);
    EXPECT_EQ(log.text(), "");
    logclassArray[LC2_LIVECONF] = '1';
    LiC_dump_liveconfigReq(&r);
    // A null request is reported in the trace and not read.
    LiC_dump_liveconfigReq(nullptr);
    logclassArray[LC2_LIVECONF] = 0;
    // The null key-value string is printed as empty, and creation of a host appears as "add".
    const char *lines[] = {"dump_liveconfigReq: recieving a Live Reconfig request",
                           "dump_liveconfigReq: identity = hostA (host)",
                           "dump_liveconfigReq: action = add",
                           "dump_liveconfigReq: key-value string = \n",
                           "dump_liveconfigReq: comments string = c",
                           "dump_liveconfigReq: seq number = [3]",
                           "dump_liveconfigReq: recieving a NULL Live Reconfig request"};
    for (const char *l : lines)
        EXPECT_TRUE(log.has(l)) << l << "\n" << log.text();
}

/* Six 10-character cells from a pattern of Y and -. */
std::string cells(const char *pattern) {
    std::string out;
    for (const char *p = pattern; *p; p++)
        out += std::string(1, *p) + std::string(9, ' ');
    return out;
}

TEST(LiveConfTable, TextOfTheActionTable) {
    // Each heading is padded to 10 characters, like the cells below it.
    const std::string head = "addmember rmmember  update    create    delete    set       \n";
    const std::string hostHead = "addmember rmmember  update    add       delete    set       \n";
    std::string want = "  " + head;
    const struct {
        const char *cells, *name;
    } rows[] = {{"--Y--Y", "user"},  {"YYYYYY", "usergroup"}, {"YYY---", "hostgroup"},   {"YYY---", "queue"},
                {"YYYYYY", "limit"}, {"YYY---", "gpool"},     {"YYYYY-", "serviceclass"}};
    for (const auto &r : rows)
        want += "  " + cells(r.cells) + "\t#" + r.name + "\n";
    // Hosts come last under a heading of their own, because their creation is called "add" there.
    want += "\n  " + hostHead + "  " + cells("--YY--") + "\t#host\n";

    char *text = LiC_generateOperationTableString("  ");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), want);
    // The text is allocated for the caller, who frees it.
    free(text);

    text = LiC_generateOperationTableString(nullptr);
    ASSERT_NE(text, nullptr);
    // A null prefix counts as empty: the text begins directly with the heading.
    EXPECT_EQ(std::string(text).rfind(head + cells("--Y--Y") + "\t#user\n", 0), 0u) << text;
    free(text);
}

TEST(LiveConfTable, LinesAppendToAGrowingText) {
    // A null start is allowed; the function allocates the text and may move it as it grows, which
    // is why it takes the pointer's address.
    char *text = nullptr;
    LiC_strcatActionsPerObject(LiC_OBJECT_QUEUE, "> ", &text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "> " + cells("YYY---") + "\t#queue\n");
    // A type that has no line in the printed table still gets one when asked for directly.
    LiC_strcatActionsPerObject(LiC_OBJECT_ADVRSV, nullptr, &text);
    EXPECT_EQ(std::string(text),
              "> " + cells("YYY---") + "\t#queue\n" + cells("--YYY-") + "\t#advance reservation\n");
    char *before = text;
    LiC_strcatActionsPerObject(LiC_OBJECT_END, "", &text);
    // An unknown type leaves the text alone, down to its address.
    EXPECT_EQ(text, before);
    // Without a place to put the text the call does nothing.
    LiC_strcatActionsPerObject(LiC_OBJECT_USER, "", nullptr);
    /* A long prefix does not cut the line. */
    std::string prefix(200, '.');
    LiC_strcatActionsPerObject(LiC_OBJECT_USER, prefix.c_str(), &text);
    EXPECT_NE(std::string(text).find(prefix + cells("--Y--Y") + "\t#user\n"), std::string::npos);
    free(text);
}

} // namespace
