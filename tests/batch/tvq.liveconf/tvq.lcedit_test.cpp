/*
 * Feeds short configuration texts to the engine, edits the parsed items and compares the text
 * written back byte for byte, blanks and line breaks included. The helpers update(), members() and
 * create() each build a request and a keyword table and hand them to the matching LiC_ call. Tests
 * that parse text make an Engine first, because feed(), item(), value() and text() are static and
 * work on shared state. The tests go from measuring a value's layout to updates, member lists, the
 * order of groups that name each other, and new objects.
 */
#include "batch/tvq.liveconf/tvq.lcedit.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "tests/batch/tvq.liveconf/lcengine.h"
#include "tests/standins/testutil.h"

using lctest::Engine;
using tqtest::readFile;

namespace {

// Names ending in ".in" are texts to feed, those ending in ".updated" the texts wanted after the
// edits.
std::string golden(const std::string &name) {
    return readFile(lctest::vector("edit/" + name));
}

/* A keyword table of (key, value) rows, closed by a null row. */
struct Keys {
    // Rows point at the caller's strings without copying them, so those strings have to outlive
    // the table.
    std::vector<keymap> rows;
    Keys(std::initializer_list<std::pair<const char *, const char *>> kv) {
        for (auto &[k, v] : kv)
            rows.push_back({const_cast<char *>(k), const_cast<char *>(v), -1});
        // A null key ends the table. An empty list {} therefore gives a table with just this row,
        // which is how a request without keys is made.
        rows.push_back({nullptr, nullptr, 0});
    }
    keymap *table() { return rows.data(); }
};

// Taking Keys by value keeps the rows alive until LiC_update() has returned. The request carries
// only a type and a name; its action stays zero.
int update(int type, const char *identity, Keys keys) {
    LiveConfReq req = {};
    req.object_type = static_cast<livConfObject_t>(type);
    req.identity = const_cast<char *>(identity);
    return LiC_update(keys.table(), &req);
}

TEST(LiveConfLayout, MeasuresValuesPerLineAndContinuationColumn) {
    struct Case {
        const char *value; /* the text after "USERS = " */
        // The first is the commonest number of words per line, a tie going to the larger; the
        // second is the column where continuation lines begin. "u1 u2 u3", "u4 u5 u6" and "u7"
        // count 3, 3 and 1, which gives 3, and four leading blanks give 4.
        int popular, start;
    } cases[] = {
        {"u1 u2 u3 \\\n    u4 u5 u6 \\\n    u7\n", 3, 4},
        {"a b \\\n  c d e\n", 3, 2},                    /* every count once: the largest */
        {"a b \\\n\tc d\n", 2, 8},                      /* a tab counts 8 */
        {"a b \\\n\t\tc d\n", 2, 8},                    /* and so does a run of two */
        {"a b c d\n", 0, 0},                            /* one line: never broken */
        {"a b b2 \\\n c d d2 \\\n e f \\\n g\n", 3, 1}, /* 3 twice beats 2 and 1 once */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh engine for each row, as they all define a queue q in the same file.
        Engine e;
        Engine::feed(F_QUEUES,
                     std::string("Begin Queue\nQUEUE_NAME = q\nUSERS = ") + c.value + "End Queue\n");
        _itemInfoEntry *first, *last;
        ASSERT_EQ(LiC_findEntryFromItem(Engine::item(LiC_OBJECT_QUEUE, "q"), "USERS", &first, &last), 0);
        // The range is half open: last is the final entry of the value, so the end passed is the
        // one behind it.
        EXPECT_EQ(LiC_calcPopularNumber(first, last->forw), c.popular);
        EXPECT_EQ(LiC_calcStartPoint(first, last->forw), c.start);
    }
    EXPECT_EQ(LiC_calcPopularNumber(nullptr, nullptr), 0);
    EXPECT_EQ(LiC_calcStartPoint(nullptr, nullptr), 0);
}

TEST(LiveConfLayout, RewrittenValuesFollowTheOldLayout) {
    struct Case {
        // Eight words at three per line come out as 3, 3 and 2. A value that stood on one line
        // stays on one however long it gets, and a tab of indentation is written back as eight
        // blanks.
        const char *before, *value, *after; /* texts after "USERS = " */
    } cases[] = {
        {"u1 u2 u3 \\\n    u4 u5 u6 \\\n    u7\n", "a b c d e f g h", "a b c \\\n    d e f \\\n    g h\n"},
        {"a b\n", "a b c d e f", "a b c d e f\n"},
        {"a b \\\n\tc d\n", "w x y z", "w x \\\n        y z\n"},
        /* a word keeps its bracketed argument; two such values are parted */
        {"a b\n", "h1[2]h2[3]", "h1[2] h2[3]\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        Engine e;
        Engine::feed(F_QUEUES,
                     std::string("Begin Queue\nQUEUE_NAME = q\nUSERS = ") + c.before + "End Queue\n");
        ASSERT_EQ(update(LiC_OBJECT_QUEUE, "q", {{"USERS", c.value}}), 0);
        EXPECT_EQ(Engine::text(F_QUEUES),
                  std::string("Begin Queue\nQUEUE_NAME = q\nUSERS = ") + c.after + "End Queue\n");
    }
}

TEST(LiveConfLayout, ZeroValuesPerLineOnlySeparatesValues) {
    Engine e;
    Engine::feed(F_QUEUES, "Begin Queue\nQUEUE_NAME = q\nUSERS = a \\\n  b\nEnd Queue\n");
    _item *it = Engine::item(LiC_OBJECT_QUEUE, "q");
    _itemInfoEntry *first, *last;
    ASSERT_EQ(LiC_findEntryFromItem(it, "USERS", &first, &last), 0);
    /* Two values written side by side get one blank; the break stays. */
    auto *extra = static_cast<_itemInfoEntry *>(calloc(1, sizeof(_itemInfoEntry)));
    // Marks the entry as a value word. No blank entry is put before it, so until the adjustment
    // "b" and "c" stand side by side.
    extra->name = C_VALUE;
    extra->data = strdup("c");
    // The casts rely on an item entry starting with the same links as a LIST_ENTRY_T.
    listInsertEntryAfter(it->itemInfoList, reinterpret_cast<LIST_ENTRY_T *>(last),
                         reinterpret_cast<LIST_ENTRY_T *>(extra));
    // The end is taken from extra, not last: last->forw is now extra itself, and a half-open range
    // ending there would miss the new word. The two zeros ask for no line breaking.
    ASSERT_EQ(LiC_adjustItemInfoList(it->itemInfoList, first, extra->forw, 0, 0), 0);
    EXPECT_EQ(Engine::text(F_QUEUES), "Begin Queue\nQUEUE_NAME = q\nUSERS = a \\\n  b c\nEnd Queue\n");
}

TEST(LiveConfUpdate, HorizontalKeysAreEditedInPlace) {
    Engine e;
    Engine::feed(F_QUEUES, golden("queues.in"));
    // One call mixes the kinds of value: a plain number, lists to be laid out again, bracketed
    // shares, an empty string and a null.
    ASSERT_EQ(update(LiC_OBJECT_QUEUE, "normal",
                     {{"QUEUE_NAME", "renamed"},
                      {"PRIORITY", "40"},
                      {"USERS", "a b c d e f g h"},
                      {"HOSTS", "h1 h2 h3 h4 h5"},
                      {"ADMINS", "w x y z"},
                      {"FAIRSHARE", "[alice, 3] [bob, 1]"},
                      {"DESCRIPTION", ""},
                      {"RUN_WINDOW", "20:00-08:00"},
                      {"CHUNK_JOB_SIZE", nullptr}}),
              0);
    // Edits a second queue of the same file, so the expected text has to hold both changes.
    ASSERT_EQ(update(LiC_OBJECT_QUEUE, "other", {{"USERS", ""}}), 0);
    EXPECT_EQ(Engine::text(F_QUEUES), golden("queues.updated"));
}

TEST(LiveConfUpdate, EmptyValueInALimitWritesAPlaceholder) {
    Engine e;
    Engine::feed(F_RESOURCES, "Begin Limit\nNAME = l1\nJOBS = 5 # cap\nEnd Limit\n");
    // The line is kept with a "-" as its value, and the comment behind it keeps its place.
    ASSERT_EQ(update(LiC_OBJECT_LIMIT, "l1", {{"JOBS", ""}}), 0);
    EXPECT_EQ(Engine::text(F_RESOURCES), "Begin Limit\nNAME = l1\nJOBS = - # cap\nEnd Limit\n");
}

TEST(LiveConfUpdate, RowValuesChangeAndANewKeyBecomesAColumn) {
    Engine e;
    Engine::feed(F_USERS, golden("users.in"));
    // MXJ is no column of the section yet. Adding it for alice gives the other rows a default in
    // that column, which is what bob's "()" below comes from.
    ASSERT_EQ(update(LiC_OBJECT_USER, "alice", {{"MAX_JOBS", ""}, {"MXJ", "4"}}), 0);
    ASSERT_EQ(update(LiC_OBJECT_USER, "bob", {{"JL/P", "3 4"}}), 0);
    EXPECT_EQ(Engine::text(F_USERS), golden("users.updated"));
    EXPECT_EQ(Engine::value(LiC_OBJECT_USER, "bob", "MXJ"), "(null)"); /* "()" holds nothing */
    EXPECT_EQ(Engine::value(LiC_OBJECT_USER, "alice", "MXJ"), "4");
}

TEST(LiveConfUpdate, AMissingObjectFailsAndIsMarkedForCreationDuringASet) {
    Engine e;
    Engine::feed(F_QUEUES, golden("queues.in"));
    // Both flags are globals and may hold what an earlier test left, so they are set before use.
    LiC_forceCreateFlag = 0;
    LiC_needCreateFlag = 0;
    EXPECT_EQ(update(LiC_OBJECT_QUEUE, "nosuch", {{"PRIORITY", "1"}}), -1);
    EXPECT_EQ(LiC_needCreateFlag, 0);
    LiC_forceCreateFlag = 1;
    // Fails just as it did with the flag off. What the forced mode adds is the mark in
    // LiC_needCreateFlag.
    EXPECT_EQ(update(LiC_OBJECT_QUEUE, "nosuch", {{"PRIORITY", "1"}}), -1);
    EXPECT_EQ(LiC_needCreateFlag, 1);
    LiC_forceCreateFlag = 0;
    EXPECT_EQ(update(LiC_OBJECT_QUEUE, "normal", {}), -1); /* nothing to do */
    // None of the failed calls has touched the text.
    EXPECT_EQ(Engine::text(F_QUEUES), golden("queues.in"));
}

TEST(LiveConfUpdate, DefaultsOfNewColumns) {
    struct Case {
        // Depends on the section as well as the key: MAX_JOBS gets "-" for a user but "()" for a
        // host. The case of the key does not matter, as MXJ and mxj show.
        const char *section, *key, *text;
    } cases[] = {
        {"User", "MXJ", "()"},   {"User", "mxj", "()"},      {"User", "MAX_JOBS", "-"},
        {"Host", "r1m", "()"},   {"Host", "MAX_JOBS", "()"}, {"Host", "model", "!"},
        {"Host", "server", "1"}, {"HostGroup", "type", "!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        // A section with nothing but a name is enough here, so no engine is made.
        _section sec = {};
        sec.sectionName = const_cast<char *>(c.section);
        LIST_T *row = listCreate("row");
        auto *t = static_cast<_itemInfoEntry *>(calloc(1, sizeof(_itemInfoEntry)));
        t->name = C_VALUE;
        t->data = strdup("old");
        listInsertEntryAtBack(row, reinterpret_cast<LIST_ENTRY_T *>(t));
        ASSERT_EQ(LiC_set2DefaultValue(&sec, t, c.key), 0);
        // Reads the row as a whole, so the check does not depend on how many entries the default
        // is made of. The string is the caller's to free.
        char *s = LiC_getStringFromItemInfoList(row);
        EXPECT_STREQ(s, c.text);
        // "()", "-" and "!" are recognised as defaults with 0. The "1" of the server column is an
        // ordinary value and gives -1, although it was written as a default.
        EXPECT_EQ(LiC_isDefaultValue(t), strcmp(c.text, "1") == 0 ? -1 : 0);
        free(s);
        listDestroy(row, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    }
}

} // namespace

namespace {

// Adding and removing take the same request, so one table of cases can drive both.
int members(bool add, int type, const char *identity, Keys keys) {
    LiveConfReq req = {};
    req.object_type = static_cast<livConfObject_t>(type);
    req.identity = const_cast<char *>(identity);
    return add ? LiC_addMember(keys.table(), &req) : LiC_rmMember(keys.table(), &req);
}

// Covers the forms a cell can take: a list over two lines, a single name in brackets, empty
// brackets and a bare "-". The column gaps matter, since rows are compared exactly.
const char *groups = "Begin UserGroup\n"
                     "GROUP_NAME    GROUP_MEMBER                 USER_SHARES            GROUP_ADMIN\n"
                     "eng           (alice bob \\\n"
                     "               carol dave)                 ([alice, 2] [bob, 1])  (adm1[full] adm2)\n"
                     "ops           (erin)                       ()                     -\n"
                     "qa            -                            ()                     -\n"
                     "End UserGroup\n";

/* A row of the group file as it was read. */
std::string rowOf(const char *group) {
    std::string g = groups;
    // The newline in front and the blank behind make it match a whole name at the start of a line;
    // the + 1 steps over that newline.
    size_t at = g.find(std::string("\n") + group + " ") + 1;
    size_t end = g.find('\n', at) + 1;
    // end is one past the newline, so end - 2 is the last character of the line. A backslash there
    // means the row goes on; one further line is enough for eng.
    if (g[end - 2] == '\\') end = g.find('\n', end) + 1;
    return g.substr(at, end - at);
}

TEST(LiveConfMembers, AddedAndRemovedMembersKeepTheListLayout) {
    struct Case {
        bool add;
        const char *group, *key, *value;
        // Null means the row must stay as it was. Lines of eng hold two names each, so erin starts
        // a third one, in the column below alice. Shares are matched by their user alone:
        // "[alice,5]" replaces "[alice, 2]", and "[bob, 9]" removes "[bob, 1]".
        const char *row; /* the group's row afterwards */
    } cases[] = {
        {true, "ops", "GROUP_MEMBER", "frank",
         "ops           (erin frank)                       ()                     -\n"},
        {true, "eng", "GROUP_MEMBER", "erin",
         "eng           (alice bob \\\n               carol dave \\\n               erin)                 "
         "([alice, 2] [bob, 1])  (adm1[full] adm2)\n"},
        {true, "eng", "GROUP_MEMBER", "bob", nullptr}, /* already there: unchanged */
        {true, "qa", "GROUP_MEMBER", "gus",
         "qa            ( gus)                            ()                     -\n"},
        {true, "ops", "USER_SHARES", "[frank, 1]",
         "ops           (erin)                       ([frank, 1])                     -\n"},
        {true, "eng", "USER_SHARES", "[alice,5]",
         "eng           (alice bob \\\n               carol dave)                 ([alice,5] [bob, 1])  "
         "(adm1[full] adm2)\n"},
        {false, "eng", "GROUP_MEMBER", "alice",
         "eng           (bob \\\n               carol dave)                 ([alice, 2] [bob, 1])  "
         "(adm1[full] adm2)\n"},
        {false, "eng", "GROUP_MEMBER", "alice bob",
         "eng           (carol dave)                 ([alice, 2] [bob, 1])  (adm1[full] adm2)\n"},
        {false, "eng", "GROUP_MEMBER", "carol dave",
         "eng           (alice bob )                 ([alice, 2] [bob, 1])  (adm1[full] adm2)\n"},
        {false, "eng", "GROUP_MEMBER", "ali", nullptr}, /* a prefix is not a member */
        {false, "eng", "GROUP_MEMBER", "zed", nullptr},
        {false, "ops", "GROUP_MEMBER", "erin",
         "ops           -                       ()                     -\n"},
        {false, "eng", "GROUP_ADMIN", "adm1",
         "eng           (alice bob \\\n               carol dave)                 ([alice, 2] [bob, 1])  "
         "(adm2)\n"},
        {false, "eng", "USER_SHARES", "[bob, 9]",
         "eng           (alice bob \\\n               carol dave)                 ([alice, 2] )  "
         "(adm1[full] adm2)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.add ? "add " : "rm ") + c.group + " " + c.key + " " + c.value);
        Engine e;
        Engine::feed(F_USERS, groups);
        // Returns 0 also where nothing changes: adding a member already there or removing one that
        // is not is no error.
        ASSERT_EQ(members(c.add, LiC_OBJECT_USERGROUP, c.group, {{c.key, c.value}}), 0);
        EXPECT_EQ(Engine::itemText(LiC_OBJECT_USERGROUP, c.group), c.row ? c.row : rowOf(c.group));
    }
}

TEST(LiveConfMembers, RemovingTheLastMemberOfAKeywordValue) {
    struct Case {
        // When the last word goes, the whole line goes with it, its comment included. Bracketed
        // shares differ: the wrapper stays as "USER_SHARES[]". Removing z also removes the line
        // break before it, as no word follows any more.
        const char *before, *key, *value, *after;
    } cases[] = {
        {"USERS = x # only x\nPRIORITY = 1\n", "USERS", "x", "PRIORITY = 1\n"},
        {"USERS = x \\\n    y\nPRIORITY = 1\n", "USERS", "y x", "PRIORITY = 1\n"},
        {"USERS = x y \\\n    z\n", "USERS", "z", "USERS = x y \n"},
        {"FAIRSHARE = USER_SHARES[[a, 1]]\n", "FAIRSHARE", "[a, 2]", "FAIRSHARE = USER_SHARES[]\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        Engine e;
        Engine::feed(F_QUEUES, std::string("Begin Queue\nQUEUE_NAME = q\n") + c.before + "End Queue\n");
        ASSERT_EQ(members(false, LiC_OBJECT_QUEUE, "q", {{c.key, c.value}}), 0);
        EXPECT_EQ(Engine::text(F_QUEUES),
                  std::string("Begin Queue\nQUEUE_NAME = q\n") + c.after + "End Queue\n");
    }
}

TEST(LiveConfMembers, AddingToAKeywordValueAppendsOrReplaces) {
    Engine e;
    Engine::feed(F_QUEUES, "Begin Queue\nQUEUE_NAME = q\nUSERS = a b c \\\n    d e f\nEnd Queue\n");
    // Only g is new, as a is already in the list. Both lines hold three words, so g opens a third
    // with the same indentation. HOSTS has no line yet and is written as a new one.
    ASSERT_EQ(members(true, LiC_OBJECT_QUEUE, "q", {{"USERS", "g a"}, {"HOSTS", "h1"}}), 0);
    EXPECT_EQ(Engine::text(F_QUEUES),
              "Begin Queue\nQUEUE_NAME = q\nUSERS = a b c \\\n    d e f \\\n    g\nHOSTS=h1\nEnd Queue\n");
    EXPECT_EQ(members(true, LiC_OBJECT_QUEUE, "nosuch", {{"USERS", "x"}}), -1);
    EXPECT_EQ(members(false, LiC_OBJECT_QUEUE, "nosuch", {{"USERS", "x"}}), -1);
}

TEST(LiveConfMembers, RegisteredCompareFunctionsDecideSameness) {
    Engine e;
    Engine::feed(F_QUEUES, "Begin Queue\nQUEUE_NAME = q\nUSERS = Alice bob\nEnd Queue\n");
    // The function returns 1 for equal and 0 for different, the reverse of strcasecmp().
    LiC_registerAttrCmpFunc(LiC_OBJECT_QUEUE, "USERS",
                            [](const char *a, const char *b) { return strcasecmp(a, b) == 0 ? 1 : 0; });
    ASSERT_EQ(members(true, LiC_OBJECT_QUEUE, "q", {{"USERS", "alice"}}), 0);
    // The word that matched is not left as it was: it takes the new spelling, in its old place.
    EXPECT_EQ(Engine::value(LiC_OBJECT_QUEUE, "q", "USERS"), "alice bob");
    // Registrations are not tied to the Engine object, so they are dropped here to keep later
    // tests on the default comparison.
    LiC_freeAttrCmpFuncList();
}

} // namespace

namespace {

// g3 names g1, which stands before it, so the order is valid. g2 stands behind g1: naming it in g1
// forces a move.
const char *ordered = "Begin UserGroup\n"
                      "GROUP_NAME  GROUP_MEMBER\n"
                      "g1          (alice)\n"
                      "g2          (bob)\n"
                      "g3          (g1)\n"
                      "End UserGroup\n";

TEST(LiveConfGroups, NamedGroupsMoveInFrontOfTheGroupsThatNameThem) {
    Engine e;
    Engine::feed(F_USERS, ordered);
    // g2 has to come before g1, and g1 must still come before g3, so g2 goes to the front. The
    // plain name carol takes no part in the ordering.
    ASSERT_EQ(update(LiC_OBJECT_USERGROUP, "g1", {{"GROUP_MEMBER", "g2 carol"}}), 0);
    EXPECT_EQ(Engine::text(F_USERS), "Begin UserGroup\n"
                                     "GROUP_NAME  GROUP_MEMBER\n"
                                     "g2          (bob)\n"
                                     "g1          (g2 carol)\n"
                                     "g3          (g1)\n"
                                     "End UserGroup\n");
    /* The moved rows are still found and edited through their keys (a
     * single word is written as it is). */
    ASSERT_EQ(update(LiC_OBJECT_USERGROUP, "g2", {{"GROUP_MEMBER", "dan"}}), 0);
    EXPECT_EQ(Engine::itemText(LiC_OBJECT_USERGROUP, "g2"), "g2          dan\n");
}

TEST(LiveConfGroups, ARingIsRefusedAndChangesNothing) {
    Engine e;
    Engine::feed(F_USERS, ordered);
    // g3 already names g1, so naming g3 in g1 would close a ring and no order could satisfy both.
    EXPECT_EQ(LiC_checkOrderGroup("g1", "g3", 'U'), -1);
    // Allowed although g2 would have to move: the check only tells whether a valid order exists.
    EXPECT_EQ(LiC_checkOrderGroup("g1", "g2 alice", 'U'), 0);
    EXPECT_EQ(Engine::text(F_USERS), ordered); /* checks change nothing */
    EXPECT_EQ(update(LiC_OBJECT_USERGROUP, "g1", {{"GROUP_MEMBER", "g3"}}), -1);
    // Adding a member is held to the same rule as replacing the whole list.
    EXPECT_EQ(members(true, LiC_OBJECT_USERGROUP, "g1", {{"GROUP_MEMBER", "g3"}}), -1);
    EXPECT_EQ(Engine::text(F_USERS), ordered);
}

TEST(LiveConfGroups, ATimeBasedFileRefusesAReorderButNotAPlainEdit) {
    struct Case {
        int file, type;
        // The "#if night" block sits in another section than the groups, yet it makes the whole
        // file count as time-based.
        const char *text;
        int cause;
    } cases[] = {
        {F_USERS, LiC_OBJECT_USERGROUP,
         "Begin User\nUSER_NAME MAX_JOBS\n#if night\ncarol 1\n#endif\nEnd User\n\n", LIC_PSIS_UG_TIMEBASED},
        {F_HOSTS, LiC_OBJECT_HOSTGROUP, "Begin Host\nHOSTNAME model\n#if night\nhx !\n#endif\nEnd Host\n\n",
         LIC_PSIS_HG_TIMEBASED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cause);
        Engine e;
        std::string groupsText = ordered;
        if (c.type == LiC_OBJECT_HOSTGROUP) {
            groupsText.replace(groupsText.find("UserGroup"), 9, "HostGroup");
            // The first replace has already changed the Begin line, so the search from the back
            // finds the End line.
            groupsText.replace(groupsText.rfind("UserGroup"), 9, "HostGroup");
        }
        Engine::feed(c.file, c.text + groupsText);
        ASSERT_EQ(LiC_getTimebaseFlag(c.file), 1);
        EXPECT_EQ(update(c.type, "g1", {{"GROUP_MEMBER", "dan"}}), 0); /* names no group: no move */
        // g2 stands behind g1, so this edit would need the reordering that the file refuses.
        EXPECT_EQ(update(c.type, "g1", {{"GROUP_MEMBER", "g2"}}), -1);
        EXPECT_EQ(LiC_checkPersistFail(), c.cause);
        // g1 still holds dan from the first edit and still stands before g2, so the refused edit
        // left nothing half done.
        EXPECT_NE(Engine::text(c.file).find("g1          dan\ng2"), std::string::npos);
    }
}

} // namespace

namespace {

// Unlike the two helpers above, this one fills in the action as well.
int create(int type, const char *identity, Keys keys, int action = LiC_ACTION_CREATE) {
    LiveConfReq req = {};
    req.actions = static_cast<livConfAction_t>(action);
    req.object_type = static_cast<livConfObject_t>(type);
    req.identity = const_cast<char *>(identity);
    return LiC_create(keys.table(), &req, 0);
}

TEST(LiveConfCreate, AKeywordObjectGetsASectionAtTheEndOfItsFile) {
    Engine e;
    const char *text = "Begin Limit\nNAME = l1\nJOBS = 5\nEnd Limit\n";
    Engine::feed(F_RESOURCES, text);
    // SLOTS is empty and gets no line at all, whereas an update to an empty value wrote "-". The
    // two blanks inside "a  b" are kept.
    ASSERT_EQ(
        create(LiC_OBJECT_LIMIT, "l2", {{"NAME", "l2"}, {"JOBS", "3"}, {"SLOTS", ""}, {"USERS", "a  b"}}), 0);
    EXPECT_EQ(Engine::text(F_RESOURCES),
              std::string(text) + "\nBegin Limit\nNAME=l2\nJOBS=3\nUSERS=a  b\nEnd Limit\n");
    EXPECT_EQ(Engine::value(LiC_OBJECT_LIMIT, "l2", "JOBS"), "3");
    EXPECT_EQ(create(LiC_OBJECT_LIMIT, "l1", {{"NAME", "l1"}, {"JOBS", "3"}}), -1); /* exists */
}

TEST(LiveConfCreate, ANewSectionAtTheEndAlwaysFollowsAnEmptyLine) {
    Engine e;
    Engine::feed(F_RESOURCES, "");
    ASSERT_EQ(create(LiC_OBJECT_LIMIT, "l1", {{"NAME", "l1"}, {"JOBS", "3"}}), 0);
    // The empty line comes first even where nothing precedes the section.
    EXPECT_EQ(Engine::text(F_RESOURCES), "\nBegin Limit\nNAME=l1\nJOBS=3\nEnd Limit\n");
}

TEST(LiveConfCreate, RowsJoinTheSectionOfTheirKind) {
    Engine e;
    Engine::feed(F_USERS, golden("users.in"));
    // Goes behind the last row of the section, so carl ends up after default.
    ASSERT_EQ(create(LiC_OBJECT_USER, "carl", {{"USER_NAME", "carl"}, {"MAX_JOBS", "7"}}), 0);
    /* An existing row is replaced where it stands. */
    ASSERT_EQ(create(LiC_OBJECT_USER, "bob", {{"USER_NAME", "bob"}, {"MAX_JOBS", "9"}}), 0);
    /* A key the section lacks becomes a column. */
    ASSERT_EQ(create(LiC_OBJECT_USER, "dora", {{"USER_NAME", "dora"}, {"MXJ", "3"}}), 0);
    std::string want = golden("users.in");
    // Replaced and new rows are written with one tab between cells. The last cell is the MXJ
    // column that dora's request adds: bob, default and carl get "()" there, dora gets 3 and "-"
    // in the columns she did not name.
    want.replace(want.find("bob\t\t5\t\t(2)\ndefault\t1\t-\n"), strlen("bob\t\t5\t\t(2)\ndefault\t1\t-\n"),
                 "bob\t9\t-\t()\ndefault\t1\t-\t()\ncarl\t7\t-\t()\ndora\t-\t-\t3\n");
    // An untouched row keeps its own spacing and only gains the default of the new column at its
    // end.
    want.replace(want.find("alice\t\t10\t\t()\n"), strlen("alice\t\t10\t\t()\n"), "alice\t\t10\t\t()\t()\n");
    // The new column name goes before the comment that ends the header line.
    want.replace(want.find("JL/P\t#"), strlen("JL/P\t#"), "JL/P\tMXJ\t#");
    EXPECT_EQ(Engine::text(F_USERS), want);
    EXPECT_EQ(Engine::value(LiC_OBJECT_USER, "carl", "MAX_JOBS"), "7");
}

TEST(LiveConfCreate, AGroupNamedLikeAUserGoesBeforeTheUsersSection) {
    Engine e;
    Engine::feed(F_USERS, golden("users.in"));
    // The name is also that of a user in this file, so the group gets a section of its own in
    // front of everything else. Two members are put in brackets.
    ASSERT_EQ(create(LiC_OBJECT_USERGROUP, "alice", {{"GROUP_NAME", "alice"}, {"GROUP_MEMBER", "bob carl"}}),
              0);
    EXPECT_EQ(Engine::text(F_USERS),
              "Begin UserGroup\nGROUP_NAME\tGROUP_MEMBER\nalice\t(bob carl)\t\nEnd UserGroup\n\n" +
                  golden("users.in"));
    /* Any other group joins the last group section. */
    ASSERT_EQ(create(LiC_OBJECT_USERGROUP, "web", {{"GROUP_NAME", "web"}, {"GROUP_MEMBER", "erin"}}), 0);
    // The row lands behind qa, the last one of the section. A single member is written without
    // brackets, and the column the request did not name gets "()".
    EXPECT_NE(Engine::text(F_USERS).find(
                  "qa            -                            ()\nweb\terin\t()\nEnd UserGroup"),
              std::string::npos);
}

} // namespace
