/*
 * Tests three kinds of key and value storage: the numbered pairs of a submit_ext, the counted
 * keyValue arrays, and the parameter set with its time stamp. Most routines receive the address of
 * the caller's pointer, and often of the count, because they may reallocate, replace or free the
 * storage. The tests therefore check the pointer and the count as well as the contents. Small
 * helpers turn a list into a vector so that content and order can be compared in one step.
 */
#include "base/lib/lib.clock.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.ext.h"

namespace {

/* The list as (key, value) pairs in its order. */
std::vector<std::pair<int, std::string>> pairs(const submit_ext *ext) {
    // A null list gives an empty result, so a list that was freed looks the same here as one
    // without pairs.
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; ext && i < ext->num; i++)
        out.emplace_back(ext->keys[i], ext->values[i]);
    return out;
}

using P = std::vector<std::pair<int, std::string>>;

/* A key-value array built from literal pairs, freed with the object. */
struct KvArray {
    // The tests pass the addresses of these two members to the library, which may replace the
    // array or set it to null. The destructor works with whatever they hold at the end.
    keyValue *a = nullptr;
    int n = 0;
    // Built with addKeyValue, which appends without looking for an equal key, so a list with
    // duplicates can be set up.
    KvArray(std::initializer_list<std::pair<const char *, const char *>> init) {
        for (auto &p : init)
            EXPECT_EQ(addKeyValue(&a, &n, p.first, p.second), 0);
    }
    // freeKeyValue releases only the strings, and the array needs its own free. The check covers
    // lists whose last element was removed, where the pointer is null.
    ~KvArray() {
        if (a) {
            freeKeyValue(a, n);
            free(a);
        }
    }
    // Needs non-null keys and values, as a std::string cannot be built from null.
    std::vector<std::pair<std::string, std::string>> items() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < n; i++)
            out.emplace_back(a[i].key, a[i].value);
        return out;
    }
};

using KV = std::vector<std::pair<std::string, std::string>>;

} // namespace

// Adding a key that is already there replaces its value in place, so 1003 stays first with "A". A
// null value is stored as an empty string.
TEST(SubmitExt, AddReplaceAndNullValue) {
    submit_ext *ext = nullptr;
    EXPECT_EQ(add_pair2submit_ext(&ext, 1003, "a"), 0);
    EXPECT_EQ(add_pair2submit_ext(&ext, 1005, nullptr), 0);
    EXPECT_EQ(add_pair2submit_ext(&ext, 1007, "c"), 0);
    EXPECT_EQ(add_pair2submit_ext(&ext, 1003, "A"), 0);
    EXPECT_EQ(pairs(ext), (P{{1003, "A"}, {1005, ""}, {1007, "c"}}));
    // An empty string means the key is present without a value; null means the key is missing.
    ASSERT_NE(get_pairFromSubmit_ext(ext, 1005), nullptr);
    EXPECT_STREQ(get_pairFromSubmit_ext(ext, 1005), "");
    EXPECT_EQ(get_pairFromSubmit_ext(ext, 1111), nullptr);
    EXPECT_EQ(get_pairFromSubmit_ext(nullptr, 1003), nullptr);
    EXPECT_EQ(add_pair2submit_ext(nullptr, 1003, "x"), 0); /* no holder: nothing happens */
    freeSubmitExt(&ext);
    EXPECT_EQ(ext, nullptr);
    freeSubmitExt(&ext);
    freeSubmitExt(nullptr);
}

// Order is not kept on removal: taking 1003 out of 1003, 1005, 1007, 1009 moves 1009 to the front.
// A key that is not in the list changes nothing, and removing the only pair frees the record and
// sets the pointer to null.
TEST(SubmitExt, RemovalMovesTheLastPairIntoTheGap) {
    struct Case {
        std::vector<int> keys;
        int remove;
        P want;
        bool gone;
    } cases[] = {
        {{1003, 1005, 1007}, 1005, {{1003, "v1003"}, {1007, "v1007"}}, false},
        {{1003, 1005, 1007, 1009}, 1003, {{1009, "v1009"}, {1005, "v1005"}, {1007, "v1007"}}, false},
        {{1003, 1005, 1007}, 1007, {{1003, "v1003"}, {1005, "v1005"}}, false},
        {{1003, 1005}, 1111, {{1003, "v1003"}, {1005, "v1005"}}, false},
        {{1090}, 1090, {}, true},
    };
    for (const Case &c : cases) {
        submit_ext *ext = nullptr;
        for (int k : c.keys)
            add_pair2submit_ext(&ext, k, ("v" + std::to_string(k)).c_str());
        remove_pairFromSubmit_ext(&ext, c.remove);
        EXPECT_EQ(pairs(ext), c.want) << c.remove;
        // Checked separately because pairs() cannot tell a null list from an empty one.
        EXPECT_EQ(ext == nullptr, c.gone) << c.remove;
        freeSubmitExt(&ext);
    }
    submit_ext *none = nullptr;
    remove_pairFromSubmit_ext(&none, 1003);
    remove_pairFromSubmit_ext(nullptr, 1003);
    EXPECT_EQ(none, nullptr);
}

TEST(SubmitExt, EmptyRecordIsFreedOnRemoval) {
    /* A list copied from an empty one has num 0; removing from it frees it. */
    submit_ext empty = {0, nullptr, nullptr};
    submit_ext *ext = copySubmitExt(&empty);
    // Copying an empty record gives a record, while copying null gives null.
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->num, 0);
    EXPECT_EQ(ext->keys, nullptr);
    remove_pairFromSubmit_ext(&ext, 1003);
    EXPECT_EQ(ext, nullptr);
}

TEST(SubmitExt, CopyIsDeep) {
    EXPECT_EQ(copySubmitExt(nullptr), nullptr);
    submit_ext *ext = nullptr;
    add_pair2submit_ext(&ext, 1003, "x");
    add_pair2submit_ext(&ext, 1004, "y");
    add_pair2submit_ext(&ext, 1060, "z");
    submit_ext *copy = copySubmitExt(ext);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pairs(copy), pairs(ext));
    for (int i = 0; i < ext->num; i++)
        EXPECT_NE(copy->values[i], ext->values[i]);
    freeSubmitExt(&ext);
    // Reading the copy after the original has been freed shows that it depends on none of its
    // storage.
    EXPECT_EQ(pairs(copy), (P{{1003, "x"}, {1004, "y"}, {1060, "z"}}));
    freeSubmitExt(&copy);
}

// Switching the limit off keeps the pair under key 1090 and sets it to "N". The value is compared
// strictly, so a lower-case letter, a longer word or a trailing blank does not count as on.
TEST(SubmitExt, HardMemoryLimitFlag) {
    submit_ext *ext = nullptr;
    EXPECT_EQ(isHardMemoryLimitJob(ext), 0);
    enableJobHardMemoryLimit(&ext);
    EXPECT_EQ(isHardMemoryLimitJob(ext), 1);
    disableJobHardMemoryLimit(&ext);
    EXPECT_EQ(pairs(ext), (P{{1090, "N"}}));
    EXPECT_EQ(isHardMemoryLimitJob(ext), 0);
    for (const char *v : {"y", "Yes", "Y ", ""}) {
        add_pair2submit_ext(&ext, 1090, v);
        EXPECT_EQ(isHardMemoryLimitJob(ext), 0) << v;
    }
    freeSubmitExt(&ext);
}

// A null keyword in a row selects the function that looks for "options=" by itself. The number may
// have leading blanks and a sign, and text that is not a number gives 0. 4294967297 is 2 to the
// power of 32 plus 1, so 1 remains.
TEST(SubmitExt, OptionsFromQueryText) {
    struct Case {
        const char *query;
        const char *keyword;
        int want;
    } cases[] = {
        {"user=all options=12 queue=q", nullptr, 12},
        {"options=  -7x", nullptr, -7},
        {"options=x12", nullptr, 0},
        {"queue=q", nullptr, 0},
        {"", nullptr, 0},
        {nullptr, nullptr, 0},
        {"options=4294967297", nullptr, 1}, /* cut to 32 bits */
        {"a=1 limit=300 b=2", "limit=", 300},
        {"limit=300", "", 0},
        {"limit=300", "nope=", 0},
    };
    for (const Case &c : cases) {
        int got =
            c.keyword ? getOptionsFromQueryStringExt(c.query, c.keyword) : getOptionsFromQueryString(c.query);
        EXPECT_EQ(got, c.want) << (c.query ? c.query : "(null)");
    }
    // Outside the table because a null keyword there would select the other function.
    EXPECT_EQ(getOptionsFromQueryStringExt("limit=3", nullptr), 0);
}

TEST(KeyValue, AddFreeAndLookup) {
    KvArray kv{{"a", "1"}, {"b", "2"}, {"a", "3"}};
    EXPECT_EQ(kv.items(), (KV{{"a", "1"}, {"b", "2"}, {"a", "3"}}));
    char *v = (char *)"sentinel";
    // With duplicate keys the first one wins, so "a" gives "1" and not "3".
    EXPECT_EQ(getSpecKeyValue(kv.a, kv.n, "a", &v), 0);
    EXPECT_STREQ(v, "1");
    // A missing key is not an error: the call returns 0 and sets the value to null, so callers
    // must test the value and not just the return code.
    EXPECT_EQ(getSpecKeyValue(kv.a, kv.n, "z", &v), 0);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(getSpecKeyValue(kv.a, 0, "a", &v), -1);
    EXPECT_EQ(getSpecKeyValue(kv.a, kv.n, nullptr, &v), -1);
    EXPECT_EQ(getSpecKeyValue(kv.a, kv.n, "a", nullptr), -1);

    // A refused addition must leave the list as it was, which the count of 3 below confirms.
    EXPECT_EQ(addKeyValue(&kv.a, &kv.n, nullptr, "x"), -1);
    EXPECT_EQ(addKeyValue(&kv.a, &kv.n, "x", nullptr), -1);
    EXPECT_EQ(addKeyValue(nullptr, &kv.n, "x", "y"), -1);
    EXPECT_EQ(kv.n, 3);
    EXPECT_EQ(freeKeyValue(nullptr, 2), -1);
    // Refused because of the zero count, so nothing is freed and the destructor still releases the
    // list.
    EXPECT_EQ(freeKeyValue(kv.a, 0), -1);
}

// Merging replaces the value of an existing key or appends a new one, but it needs a list with at
// least one element. An empty one has to be started with addKeyValue.
TEST(KeyValue, MergeNeverIntoAnEmptyArray) {
    keyValue *a = nullptr;
    int n = 0;
    EXPECT_EQ(mergeKeyValue(&a, &n, "k", "v"), -1);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(n, 0);

    KvArray kv{{"a", "1"}};
    EXPECT_EQ(mergeKeyValue(&kv.a, &kv.n, "a", "2"), 0);
    EXPECT_EQ(mergeKeyValue(&kv.a, &kv.n, "A", "3"), 0); /* keys are case-sensitive */
    EXPECT_EQ(mergeKeyValue(&kv.a, &kv.n, "A", "4"), 0);
    EXPECT_EQ(kv.items(), (KV{{"a", "2"}, {"A", "4"}}));
}

TEST(KeyValue, Remove) {
    {
        KvArray kv{{"a", "1"}, {"b", "2"}, {"c", "3"}};
        keyValue *before = kv.a;
        // A key that is not found is still a success, and the array is not even reallocated.
        EXPECT_EQ(removeKeyValue(&kv.a, &kv.n, "z"), 0);
        EXPECT_EQ(kv.a, before);
        EXPECT_EQ(kv.n, 3);
        EXPECT_EQ(removeKeyValue(&kv.a, &kv.n, "b"), 0);
        EXPECT_EQ(kv.items(), (KV{{"a", "1"}, {"c", "3"}}));
    }
    {
        KvArray kv{{"only", "1"}};
        // Removing the last element also frees the array, so the pointer becomes null and the
        // count 0. A further removal then fails, because there is no list left.
        EXPECT_EQ(removeKeyValue(&kv.a, &kv.n, "only"), 0);
        EXPECT_EQ(kv.a, nullptr);
        EXPECT_EQ(kv.n, 0);
        EXPECT_EQ(removeKeyValue(&kv.a, &kv.n, "only"), -1);
    }
    {
        /* Duplicates from addKeyValue all go, and the count stays true. */
        KvArray kv{{"d", "1"}, {"x", "2"}, {"d", "3"}, {"y", "4"}};
        EXPECT_EQ(removeKeyValue(&kv.a, &kv.n, "d"), 0);
        EXPECT_EQ(kv.items(), (KV{{"x", "2"}, {"y", "4"}}));
    }
    {
        // When every element has the key, the result is the same as removing a single last one.
        KvArray kv{{"d", "1"}, {"d", "2"}};
        EXPECT_EQ(removeKeyValue(&kv.a, &kv.n, "d"), 0);
        EXPECT_EQ(kv.a, nullptr);
        EXPECT_EQ(kv.n, 0);
    }
}

TEST(KeyValue, DupAndReplace) {
    KvArray src{{"a", "1"}, {"b", "2"}};
    {
        keyValue *d = nullptr;
        int n = 0;
        // Copies only into an empty destination, and the strings are duplicated too.
        EXPECT_EQ(dupKeyValuePair(&d, &n, src.a, src.n), 0);
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(d[1].value, "2");
        EXPECT_NE(d[1].value, src.a[1].value);
        /* A destination that holds elements is left alone. */
        keyValue *held = d;
        EXPECT_EQ(dupKeyValuePair(&d, &n, src.a, src.n), -1);
        EXPECT_EQ(d, held);
        EXPECT_EQ(n, 2);
        /* The replacing form frees it and copies. */
        KvArray other{{"z", "9"}};
        EXPECT_EQ(freeOldandDupNewKeyValuePair(&d, &n, other.a, other.n), 0);
        ASSERT_EQ(n, 1);
        EXPECT_STREQ(d[0].key, "z");
        // The old list is released before the source is looked at as far as the caller can tell:
        // the call fails on the empty source, yet the destination is already gone.
        EXPECT_EQ(freeOldandDupNewKeyValuePair(&d, &n, nullptr, 0), -1);
        EXPECT_EQ(d, nullptr);
        EXPECT_EQ(n, 0);
    }
    {
        /* A null value in the source fails the whole copy. */
        keyValue bad[2] = {{(char *)"a", (char *)"1"}, {(char *)"b", nullptr}};
        keyValue *d = nullptr;
        int n = 0;
        // The first pair could be copied, but the failure on the second must leave no partial list
        // behind.
        EXPECT_EQ(dupKeyValuePair(&d, &n, bad, 2), -1);
        EXPECT_EQ(d, nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(dupKeyValuePair(&d, &n, src.a, 0), -1);
        EXPECT_EQ(dupKeyValuePair(nullptr, &n, src.a, 2), -1);
    }
}

// In contrast to dupKeyValuePair, this copy accepts null keys and values and stores empty strings
// for them.
TEST(KeyValue, CopyTurnsNullIntoEmpty) {
    EXPECT_EQ(copyKeyValuePair(nullptr, 3), nullptr);
    keyValue src[2] = {{(char *)"a", nullptr}, {nullptr, (char *)"2"}};
    keyValue *c = copyKeyValuePair(src, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c[0].key, "a");
    EXPECT_STREQ(c[0].value, "");
    EXPECT_STREQ(c[1].key, "");
    EXPECT_STREQ(c[1].value, "2");
    freeKeyValue(c, 2);
    free(c);
}

// Kind 1 handles the KILL keys, 2 the SUSPEND keys and 3 the RESUME keys. The reason and the host
// of that kind are treated as one unit: both old values go, and only what the source supplies
// comes back. Pairs of other kinds stay in the target, and unrelated source pairs such as OTHER
// are not copied.
TEST(KeyValue, SignalReasons) {
    struct Case {
        const char *name;
        KV target;
        KV source;
        int kind;
        KV want;
    } cases[] = {
        {"into empty",
         {},
         {{"KILL_REASON", "r"}, {"KILL_ISSUE_HOST", "h"}},
         1,
         {{"KILL_REASON", "r"}, {"KILL_ISSUE_HOST", "h"}}},
        {"last wins",
         {{"X", "1"}},
         {{"SUSPEND_REASON", "r1"}, {"SUSPEND_ISSUE_HOST", "h1"}, {"SUSPEND_REASON", "r2"}},
         2,
         {{"X", "1"}, {"SUSPEND_REASON", "r2"}, {"SUSPEND_ISSUE_HOST", "h1"}}},
        {"reason only drops old host",
         {{"RESUME_REASON", "old"}, {"RESUME_ISSUE_HOST", "oldh"}},
         {{"RESUME_REASON", "new"}},
         3,
         {{"RESUME_REASON", "new"}}},
        {"host only drops old reason",
         {{"KILL_REASON", "old"}},
         {{"KILL_ISSUE_HOST", "h"}},
         1,
         {{"KILL_ISSUE_HOST", "h"}}},
        {"neither drops both",
         {{"KILL_REASON", "a"}, {"Y", "2"}, {"KILL_ISSUE_HOST", "b"}},
         {{"OTHER", "x"}},
         1,
         {{"Y", "2"}}},
        {"other kind untouched",
         {{"KILL_REASON", "a"}},
         {{"SUSPEND_REASON", "s"}},
         2,
         {{"KILL_REASON", "a"}, {"SUSPEND_REASON", "s"}}},
    };
    for (const Case &c : cases) {
        // Both lists are filled pair by pair with addKeyValue, which keeps the repeated
        // SUSPEND_REASON that the "last wins" row needs.
        KvArray t{};
        for (auto &p : c.target)
            addKeyValue(&t.a, &t.n, p.first.c_str(), p.second.c_str());
        KvArray s{};
        for (auto &p : c.source)
            addKeyValue(&s.a, &s.n, p.first.c_str(), p.second.c_str());
        EXPECT_EQ(mergeNewKeyValuePair4Sig(&t.a, &t.n, s.a, s.n, c.kind), 0) << c.name;
        EXPECT_EQ(t.items(), c.want) << c.name;
    }
    KvArray t{}, s{{"KILL_REASON", "r"}};
    // An unknown kind, an empty source and a missing count are errors. The case that clears both
    // old values therefore needs a source with at least one pair, even an unrelated one.
    EXPECT_EQ(mergeNewKeyValuePair4Sig(&t.a, &t.n, s.a, s.n, 4), -1);
    EXPECT_EQ(mergeNewKeyValuePair4Sig(&t.a, &t.n, s.a, 0, 1), -1);
    EXPECT_EQ(mergeNewKeyValuePair4Sig(&t.a, nullptr, s.a, 1, 1), -1);
}

// The entries start with flags 3 and 1, and the copy must have 0 in both. The date in the source
// is not carried over either.
TEST(ParamSet, DupStampsNowAndClearsFlags) {
    struct param_entry e[2] = {{3, (char *)"K1", (char *)"v1", (char *)"d1"},
                               {1, (char *)"K2", (char *)"v2", nullptr}};
    PKVP src = {2, (char *)"Mon Jan  1 00:00:00 1990", e};
    PKVP dst = {};
    /* The copy is stamped from the program clock: fix it. */
    setBatchEstimatorMode(1);
    // 86400 times 365 is 31536000 seconds after the epoch, the start of 1971, which gives the
    // fixed text checked below.
    setBatchNow([]() -> time_t { return 86400 * 365; });
    // Here 1 means success and 0 failure, unlike the key and value routines above, which return 0
    // and -1.
    ASSERT_EQ(dup_PKVPs(&dst, &src), 1);
    ASSERT_NE(dst.daemon_time, nullptr);
    EXPECT_STREQ(dst.daemon_time, "Fri Jan  1 00:00:00 1971");
    ASSERT_EQ(dst.num_params, 2);
    EXPECT_EQ(dst.param[0].flags, 0);
    EXPECT_EQ(dst.param[1].flags, 0);
    EXPECT_STREQ(dst.param[0].default_value, "d1");
    EXPECT_STREQ(dst.param[1].value, "v2");
    EXPECT_NE(dst.param[1].value, e[1].value);

    /* Copying over a filled set replaces it; an empty source gives an
     * empty, stamped set. */
    PKVP none = {0, nullptr, nullptr};
    // The destination still holds the two entries of the first copy, so the call has to release
    // them before it stores the empty set.
    ASSERT_EQ(dup_PKVPs(&dst, &none), 1);
    EXPECT_EQ(dst.num_params, 0);
    EXPECT_EQ(dst.param, nullptr);
    EXPECT_NE(dst.daemon_time, nullptr);
    free_PKVPs(&dst);

    EXPECT_EQ(dup_PKVPs(nullptr, &src), 0);
    EXPECT_EQ(dup_PKVPs(&dst, nullptr), 0);
}
