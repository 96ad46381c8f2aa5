/*
 * Checks the search that lists the places where a group is named in the loaded users, queues and
 * hosts files. A reference tells the object, the key, the full value and the format, which is the
 * group as written in that place. The same format serves as the value handed to LiC_rmMember, so
 * search and removal must agree on it. The input and the expected texts after removal are read
 * from files under refs.
 */
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "tests/batch/tvq.liveconf/lcengine.h"
#include "tests/standins/testutil.h"

using lctest::Engine;
using tqtest::readFile;

namespace {

/* type, object name, key, format, value */
using Ref = std::tuple<int, std::string, std::string, std::string, std::string>;
using Refs = std::set<Ref>;

std::string golden(const std::string &name) {
    return readFile(lctest::vector("refs/" + name));
}

/* The references as a set (the search goes through the item table, whose
 * order means nothing); a duplicate entry would show as a size mismatch. */
bool refsOf(const char *group, Refs &out, size_t &entries) {
    // Null means the search failed, while a group that nobody names gives an empty list. The two
    // must not be mixed up, so only the first returns false and leaves entries unset.
    LIST_T *list = LiC_getRefInfo(group);
    if (list == nullptr) return false;
    entries = 0;
    for (LIST_ENTRY_T *e = list->forw; e != reinterpret_cast<LIST_ENTRY_T *>(list); e = e->forw) {
        auto *r = reinterpret_cast<_refInfoEntry *>(e);
        // The fields are copied into strings, so the set stays valid after the list is destroyed
        // below.
        out.insert({r->objectType, r->objectName, r->key, r->format, r->refValue});
        entries++;
    }
    // The caller owns the list and releases the entries together with it.
    listDestroy(list, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeRefInfoEntry);
    return true;
}

// Needs a living Engine, whose model it fills.
void feedAll() {
    Engine::feed(F_USERS, golden("users.in"));
    Engine::feed(F_QUEUES, golden("queues.in"));
    Engine::feed(F_HOSTS, golden("hosts.in"));
}

constexpr int UG = LiC_OBJECT_USERGROUP, HG = LiC_OBJECT_HOSTGROUP, Q = LiC_OBJECT_QUEUE;

// The format keeps what removal needs: "~eng" for an exclusion and "[eng, 3]" for a share, but
// plain "eng" where the admin entry reads "eng[full]". The value is the whole text of the key,
// with its continued lines.
const Refs engRefs = {
    /* the group's own row names it too */
    {UG, "eng", "GROUP_NAME", "eng", "eng"},
    {UG, "big", "GROUP_MEMBER", "eng", "eng ~ops \\\n               carol"},
    {UG, "big", "GROUP_ADMIN", "eng", "eng[full] dan"},
    {UG, "big", "USER_SHARES", "[eng, 3]", "[eng, 3] [default, 1]"},
    {Q, "normal", "USERS", "eng", "eng carol \\\n    ops@"},
    {Q, "normal", "FAIRSHARE", "[eng, 3]", "[[eng, 3] [default, 1]]"},
    {Q, "night", "USERS", "~eng", "all ~eng"},
    {Q, "night", "ADMINS", "eng", "engineer eng"},
};

// Blanks, '~' and '@' around the name asked for are stripped first, so " ~eng@" finds the same as
// "eng". If nothing is left, as with "~", the result is an empty list and not a failure.
TEST(LiveConfRefs, FindsEveryPlaceThatNamesAGroup) {
    struct Case {
        const char *group;
        Refs refs;
    } cases[] = {
        {"eng", engRefs},
        /* the name as a caller may hand it over */
        {" ~eng@\t\n", engRefs},
        {"ops",
         {{UG, "ops", "GROUP_NAME", "ops", "ops"},
          {UG, "big", "GROUP_MEMBER", "~ops", "eng ~ops \\\n               carol"},
          {Q, "normal", "USERS", "ops@", "eng carol \\\n    ops@"}}},
        /* a '+' part is kept in the format, a '!' form is found */
        {"rack1",
         {{HG, "rack1", "GROUP_NAME", "rack1", "rack1"},
          {HG, "rack2", "GROUP_MEMBER", "~rack1", "~rack1 hostC"},
          {Q, "normal", "HOSTS", "rack1+2", "rack1+2 hostA"},
          {Q, "night", "HOSTS", "rack1!", "rack1! others"}}},
        /* words are compared whole: "engineer" does not name "eng" */
        {"engine", {}},
        {"", {}},
        {"~", {}},
    };
    Engine e;
    feedAll();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("group <") + c.group + ">");
        Refs got;
        size_t entries;
        ASSERT_TRUE(refsOf(c.group, got, entries));
        EXPECT_EQ(got, c.refs);
        // The set drops duplicates, so a larger count would mean that the search listed a
        // reference twice.
        EXPECT_EQ(entries, got.size());
    }
    EXPECT_EQ(LiC_getRefInfo(nullptr), nullptr);
}

// The group is named four times, over a continued line and a second USERS line. One reference
// remains, and its value is that of the last line.
TEST(LiveConfRefs, ARepeatedMemberIsOneReference) {
    Engine e;
    Engine::feed(F_QUEUES, "Begin Queue\nQUEUE_NAME = q\nUSERS = g g \\\n  g\nUSERS = g\nEnd Queue\n");
    Refs got;
    size_t entries;
    ASSERT_TRUE(refsOf("g", got, entries));
    EXPECT_EQ(got, (Refs{{Q, "q", "USERS", "g", "g"}}));
    EXPECT_EQ(entries, 1u);
}

/* What the daemon does before a group goes away: every reference found is
 * removed through its format, after which only the group's own row names
 * it. */
TEST(LiveConfRefs, FormatsRemoveTheReferences) {
    Engine e;
    feedAll();
    Refs refs;
    size_t entries;
    ASSERT_TRUE(refsOf("eng", refs, entries));
    // Walks the copied set, not the model, because each removal changes the model.
    for (const Ref &r : refs) {
        const auto &[type, name, key, format, value] = r;
        // The group's own name row is a reference too, but not a membership that can be removed.
        if (key.find("NAME") != std::string::npos) continue;
        SCOPED_TRACE(name + " " + key + " " + format);
        // The format goes in as the value to remove, and the row with a null key ends the list.
        keymap keys[] = {{const_cast<char *>(key.c_str()), const_cast<char *>(format.c_str()), -1},
                         {nullptr, nullptr, 0}};
        LiveConfReq req = {};
        req.object_type = static_cast<livConfObject_t>(type);
        req.identity = const_cast<char *>(name.c_str());
        ASSERT_EQ(LiC_rmMember(keys, &req), 0);
    }
    EXPECT_EQ(Engine::text(F_USERS), golden("users.unref"));
    EXPECT_EQ(Engine::text(F_QUEUES), golden("queues.unref"));
    Refs left;
    ASSERT_TRUE(refsOf("eng", left, entries));
    EXPECT_EQ(left, (Refs{{UG, "eng", "GROUP_NAME", "eng", "eng"}}));
}

TEST(LiveConfRefs, AnItemOfAnUnfinishedSectionFailsTheSearch) {
    Engine e;
    feedAll();
    _item *it = Engine::item(LiC_OBJECT_USERGROUP, "eng");
    ASSERT_NE(it, nullptr);
    it->section->sectionType = 'T';
    // An expectation, not an assertion, so that the type is put back below even on failure and the
    // Engine ends with the section as it found it.
    EXPECT_EQ(LiC_getRefInfo("eng"), nullptr);
    it->section->sectionType = 'V';
}

TEST(LiveConfRefs, EntriesCopyTheirTextsAndCompareByValue) {
    _refInfoEntry *a = LiC_createTempRefInfoEntry(Q, "q", "users", "g", "g h");
    ASSERT_NE(a, nullptr);
    // The key was given in lower case; creation turns it into upper case, so entries compare equal
    // however the key was written.
    EXPECT_STREQ(a->key, "USERS");
    // Returns 1 for equal entries, unlike strcmp.
    EXPECT_EQ(LiC_refInfoCmp(a, a, 0), 1);
    struct Case {
        int type;
        const char *name, *key, *format, *value;
        int same;
    } cases[] = {
        {Q, "q", "USERS", "g", "g h", 1}, {UG, "q", "USERS", "g", "g h", 0}, {Q, "r", "USERS", "g", "g h", 0},
        {Q, "q", "HOSTS", "g", "g h", 0}, {Q, "q", "USERS", "~g", "g h", 0}, {Q, "q", "USERS", "g", "g", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.key + " " + c.format + " " + c.value);
        _refInfoEntry *b = LiC_createTempRefInfoEntry(c.type, c.name, c.key, c.format, c.value);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(LiC_refInfoCmp(a, b, 0), c.same);
        LiC_freeRefInfoEntry(b);
    }
    /* a value that could not be read is an empty text, never null */
    _refInfoEntry *n = LiC_createTempRefInfoEntry(Q, "q", "USERS", "g", nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->refValue, "");
    LiC_freeRefInfoEntry(n);
    LiC_freeRefInfoEntry(a);
}

} // namespace
