/*
 * These GoogleTest cases pin down the exact results of a C-style string library: storage helpers,
 * bounded copies and joins, comparisons, environment changes, key/value lists, wait-status texts,
 * option parsing, command-line tokens and Base64. Most call a function with small literal inputs
 * and check both the return value and what is left in the buffers, so edge cases such as null,
 * empty and one byte too few count as part of the contract. Larger sets run from tables of cases,
 * with snprintf and libcrypto as references where one exists. Some tests change process-wide
 * state, namely environ, optind and a release counter, and the helpers in the unnamed namespaces
 * set up or restore part of it. Within a test the order of calls matters, since later checks often
 * build on what earlier calls left behind.
 */
#include "base/lib/keplib.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <limits.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

TEST(Storage, CopiesAndFrees) {
    char *p = putstr_(nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "");
    free(p);
    p = putstr_("abc");
    EXPECT_STREQ(p, "abc");
    free(p);

    // A zero count must give null here, whereas plain calloc may return either null or a pointer
    // that can be freed.
    EXPECT_EQ(safe_calloc(0, 8), nullptr);
    void *q = safe_calloc(2, 8);
    EXPECT_NE(q, nullptr);
    q = myrealloc(q, 64);
    EXPECT_NE(q, nullptr);
    free(q);
    // A null old pointer makes this a fresh allocation, as with realloc.
    q = myrealloc(nullptr, 4);
    EXPECT_NE(q, nullptr);
    free(q);

    char buf[] = "abcdef";
    setZero(1, 3, buf);
    // Bytes 1 to 3 are now zero. Both strings are built with an explicit length of 6, because a C
    // string comparison would stop at the first zero and miss "ef".
    EXPECT_EQ(std::string(buf, 6), std::string("a\0\0\0ef", 6));
    setZero(0, 3, nullptr);

    int count = 3;
    // calloc leaves arr[1] null, so the free has to cope with a gap between two filled entries.
    // The count tells it how far to go, as a null entry doesn't end this array.
    char **arr = (char **)calloc(3, sizeof(char *));
    arr[0] = strdup("x");
    arr[2] = strdup("z");
    free_strArray(&arr, &count);
    EXPECT_EQ(arr, nullptr);
    EXPECT_EQ(count, 0);
}

namespace {
// Starts at zero as a static and is only ever added to. A check therefore sees the sum of all
// releases so far, not just those of the last call.
int released;
void releaseInt(void *p) {
    released += *(int *)p;
}
} // namespace

// The values 1, 10 and 100 give each element its own decimal digit, so 111 proves that each was
// released exactly once; a skipped or repeated element would change a digit. The array pointer is
// passed by address and comes back null, which makes the second call harmless and leaves the sum
// at 111.
TEST(Storage, FreeObjectArrayReleasesEveryElement) {
    int *arr = (int *)malloc(3 * sizeof(int));
    arr[0] = 1;
    arr[1] = 10;
    arr[2] = 100;
    void *v = arr;
    freeObjectArray(3, &v, sizeof(int), releaseInt);
    EXPECT_EQ(released, 111);
    EXPECT_EQ(v, nullptr);
    freeObjectArray(3, &v, sizeof(int), releaseInt); /* null array: nothing */
    EXPECT_EQ(released, 111);
}

// Sizes count the terminating zero: "abcd" fits into 5, "abcde" does not. On overflow sstrncpy and
// ssnprintf return -1 and leave an empty string rather than a cut one, while mystrncpy keeps the
// cut text, three characters for a size of 4.
TEST(BoundedCopies, CutTextsAreReported) {
    char buf[16];
    EXPECT_EQ(sstrncpy(buf, "abcde", 5), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(sstrncpy(buf, "abcd", 5), 0);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(sstrncpy(buf, nullptr, 5), -1);
    EXPECT_EQ(sstrncpy(buf, "a", 0), -1);

    EXPECT_STREQ(mystrncpy(buf, "abcdefgh", 4), "abc");

    EXPECT_EQ(ssnprintf(buf, 6, "%s%d", "ab", 123), 0);
    EXPECT_STREQ(buf, "ab123");
    EXPECT_EQ(ssnprintf(buf, 5, "%s%d", "ab", 123), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(ssnprintf(nullptr, 5, "x"), -1);
    EXPECT_EQ(ssnprintf(buf, 0, "x"), -1);

    // The end must lie within the given number of bytes. With 3, only 'a', 'b' and 'c' are looked
    // at and the result is -1; with 4 the zero at index 3 is found.
    EXPECT_EQ(sstrnlen("abc", 3), -1);
    EXPECT_EQ(sstrnlen("abc", 4), 3);
    EXPECT_EQ(sstrnlen("", 0), 0);
    EXPECT_EQ(sstrnlen(nullptr, 4), -1);
}

// Unlike the plain copies, an append that overflows keeps as much as fits and still returns -1. In
// the first case 3 characters are there already, 7 is the most that 8 bytes can hold, so 4 of the
// 5 new ones are added.
TEST(BoundedCopies, Appending) {
    char buf[8] = "xyz";
    EXPECT_EQ(tq_strcat(buf, 8, "abcde"), -1);
    EXPECT_STREQ(buf, "xyzabcd");
    char ok[8] = "xy";
    EXPECT_EQ(tq_strcat(ok, 8, "abcde"), 0);
    EXPECT_STREQ(ok, "xyabcde");
    EXPECT_EQ(tq_strcat(ok, 8, nullptr), -1);
    // The text already there is 6 characters long, more than the stated size of 4, so there is no
    // place to append at and the call must fail.
    char longer[8] = "abcdef";
    EXPECT_EQ(tq_strcat(longer, 4, "x"), -1);

    char cat[8] = "ab";
    EXPECT_EQ(snprintfcat(cat, 8, "%d", 12), 0);
    EXPECT_STREQ(cat, "ab12");
    EXPECT_EQ(snprintfcat(cat, 8, "%s", "xyzw"), -1);
    EXPECT_STREQ(cat, "ab12xyz");
    // The buffer now holds 7 characters and the end, so even one more character is refused.
    EXPECT_EQ(snprintfcat(cat, 8, "%s", "q"), -1);

    char *h = tq_appendstring(nullptr, "ab");
    EXPECT_STREQ(h, "ab");
    // The returned pointer replaces the old one, since growing the text may move it. That is why
    // only the last value of h is freed.
    h = tq_appendstring(h, "cd");
    EXPECT_STREQ(h, "abcd");
    EXPECT_EQ(tq_appendstring(h, nullptr), h);
    free(h);
}

TEST(BoundedCopies, JoinedTextsAreCutAsTheFormatCutsThem) {
    /* each case against snprintf of the same texts into the same size */
    struct Case {
        // At most 32, the size of the two buffers the loop below compares.
        size_t size;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {16, {"/etc", "/", "tav.conf"}},   // fits with room
        {14, {"/etc", "/", "tav.conf"}},   // fits exactly
        {13, {"/etc", "/", "tav.conf"}},   // last byte cut
        {5, {"/etc", "/", "tav.conf"}},    // cut at a text's end
        {3, {"/etc", "/", "tav.conf"}},    // cut inside the first text
        {1, {"abc"}},                      // room for the end only
        {8, {}},                           // nothing to join
        {8, {"", "ab", "", "c"}},          // empty texts between
        {8, {"ab", "12", ".", "-5", "x"}}, // numbers as texts
    };
    for (const Case &c : cases) {
        std::string whole;
        for (const std::string &t : c.texts)
            whole += t;
        // Both buffers start filled with 'Z' and are compared over all 32 bytes, not just up to
        // the end of the text. This shows that joinTexts leaves the bytes behind its terminator
        // alone, just as snprintf does.
        char want[32], got[32];
        memset(want, 'Z', sizeof want);
        memset(got, 'Z', sizeof got);
        int n = snprintf(want, c.size, "%s", whole.c_str());
        size_t m = 0;
        // A braced list has a length fixed at compile time, so each number of texts needs its own
        // call. The default branch reads texts[4] and so requires five texts; a new case with two
        // texts needs a branch of its own.
        switch (c.texts.size()) {
        case 0: m = joinTexts(got, c.size, {}); break;
        case 1: m = joinTexts(got, c.size, {c.texts[0]}); break;
        case 3: m = joinTexts(got, c.size, {c.texts[0], c.texts[1], c.texts[2]}); break;
        case 4: m = joinTexts(got, c.size, {c.texts[0], c.texts[1], c.texts[2], c.texts[3]}); break;
        default:
            m = joinTexts(got, c.size, {c.texts[0], c.texts[1], c.texts[2], c.texts[3], c.texts[4]});
            break;
        }
        // As with snprintf, the result is the full length, whether or not it fitted:
        // "/etc/tav.conf" gives 13 for size 14 and also for size 3, where only "/e" is stored.
        EXPECT_EQ(m, (size_t)n) << whole << " in " << c.size;
        EXPECT_EQ(memcmp(got, want, sizeof want), 0) << whole << " in " << c.size;
    }

    /* nothing written into a buffer of no bytes */
    char none = 'Z';
    EXPECT_EQ(joinTexts(&none, 0, {"abc"}), 3u);
    EXPECT_EQ(none, 'Z');

    /* a buffer given as its own text stays as it is, or is cut */
    char self[8] = "abcdef";
    EXPECT_EQ(joinTexts(self, sizeof self, {self}), 6u);
    EXPECT_STREQ(self, "abcdef");
    // The call before left the text whole, so the full length is still 6; size 4 then keeps three
    // characters and the end.
    EXPECT_EQ(joinTexts(self, 4, {self}), 6u);
    EXPECT_STREQ(self, "abc");
}

TEST(Comparison, PrefixesSuffixesAndArrays) {
    EXPECT_EQ(startswith("abc", "ab"), 1);
    EXPECT_EQ(startswith("abc", "b"), 0);
    EXPECT_EQ(startswith(nullptr, "b"), -1);
    EXPECT_EQ(endswith("abc", "bc"), 1);
    EXPECT_EQ(endswith("c", "bc"), 0);
    EXPECT_EQ(endswith("abc", nullptr), -1);

    char a[] = "a", b[] = "b";
    char *arr[] = {nullptr, a, b, a};
    // The null entry at index 0 is skipped rather than ending the search, and of the two "a"
    // entries the first is reported.
    EXPECT_EQ(indexof(arr, 4, "a"), 1);
    EXPECT_EQ(indexof(arr, 4, "z"), -1);
    EXPECT_EQ(indexof(arr, 0, "a"), -1);
    EXPECT_EQ(in_array("b", arr + 1, 3), 1);
    // The length of 1 limits the search to "a", so the "b" right after it must not be found.
    EXPECT_EQ(in_array("b", arr + 1, 1), 0);
    EXPECT_EQ(in_array("b", nullptr, 3), 0);
    char *stop[] = {a, nullptr, b};
    EXPECT_EQ(repeatedName("b", stop, 3), 0); /* scan stops at the null entry */
    EXPECT_EQ(repeatedName("a", stop, 3), 1);

    char low[] = "AbC";
    strToLower_(low);
    EXPECT_STREQ(low, "abc");
    char up[8];
    upperStr("aB1", up);
    EXPECT_STREQ(up, "AB1");
}

TEST(Comparison, PutEnvSetsAndReplaces) {
    tqtest::EnvGuard g("TQ_TEST_PUTENV", "old");
    EXPECT_EQ(putEnv("TQ_TEST_PUTENV", "new"), 0);
    EXPECT_STREQ(getenv("TQ_TEST_PUTENV"), "new");
    EXPECT_EQ(putEnv("TQ_TEST_PUTENV", nullptr), 0);
    EXPECT_STREQ(getenv("TQ_TEST_PUTENV"), "");
    // An empty or null name returns 0, unlike a name containing '=', which a later test expects to
    // give -1.
    EXPECT_EQ(putEnv("", "x"), 0);
    EXPECT_EQ(putEnv(nullptr, "x"), 0);
}

namespace {

std::vector<std::string> environmentNow() {
    std::vector<std::string> now;
    // environ itself may be null, for instance after clearenv, so it is tested before its first
    // entry is.
    for (char **e = environ; e && *e; e++)
        now.push_back(*e);
    return now;
}

/* Runs f with the environment set to the given entries, and gives back the
 * entries f leaves; the process's own environment comes back after. */
template <typename F> std::vector<std::string> inEnvironment(std::vector<std::string> start, F f) {
    // start is taken by value so that its strings are private, writable and alive for the whole
    // call. The array of pointers into them needs a null at its end, because that is how environ
    // is walked.
    std::vector<char *> entries;
    for (auto &t : start)
        entries.push_back(t.data());
    entries.push_back(nullptr);
    char **saved = environ;
    environ = entries.data();
    f();
    // The entries must be copied before environ is switched back, and as strings: the originals
    // may lie in start, which is gone once this function returns.
    std::vector<std::string> left = environmentNow();
    environ = saved;
    return left;
}

} // namespace

/* The environment putEnv leaves is the one setenv leaves: a name found is
 * replaced where its first entry stands, a new one goes to the end. */
TEST(Comparison, PutEnvLeavesTheEnvironmentAsSetenvDoes) {
    struct Case {
        const char *what;
        std::vector<std::string> start;
        std::vector<std::pair<const char *, const char *>> sets;
        std::vector<std::string> left;
    };
    // Each case lists the starting entries, the calls in order and the entries expected after
    // them, order included. In the case of names with a common beginning, setting A must skip AB=1
    // and change the second entry, which requires comparing the name up to the '=' and not just as
    // a prefix. ABCD matches none of the three and goes to the end.
    std::vector<Case> cases = {
        {"new names at the end, in order",
         {"A=1", "B=2"},
         {{"C", "3"}, {"D", nullptr}},
         {"A=1", "B=2", "C=3", "D="}},
        {"a name replaced where it stands", {"A=1", "B=2", "C=3"}, {{"B", "x"}}, {"A=1", "B=x", "C=3"}},
        {"of two entries of a name the first", {"A=1", "A=2"}, {{"A", "3"}}, {"A=3", "A=2"}},
        {"names alike in their beginning",
         {"AB=1", "A=2", "ABC=3"},
         {{"A", "x"}, {"AB", "y"}, {"ABCD", "z"}, {"ABC", ""}},
         {"AB=y", "A=x", "ABC=", "ABCD=z"}},
        {"an entry without a value sign names nothing", {"NOEQ"}, {{"NOEQ", "1"}}, {"NOEQ", "NOEQ=1"}},
        {"the same name set again and again",
         {},
         {{"A", "1"}, {"B", "2"}, {"A", "3"}, {"B", "4"}},
         {"A=3", "B=4"}},
        {"an empty environment", {}, {{"A", "1"}}, {"A=1"}},
    };
    Case many{"many new names", {"FIRST=0"}, {}, {"FIRST=0"}};
    // Filled completely before any c_str() is taken below. Growing the vector moves its strings,
    // and pointers taken earlier could then dangle. It must also outlive the loop that runs the
    // cases.
    std::vector<std::string> names;
    // A hundred new names force the array of entries to grow well beyond its initial single entry.
    for (int i = 0; i < 100; i++)
        names.push_back("TQ_MANY_" + std::to_string(i));
    for (int i = 0; i < 100; i++) {
        many.sets.push_back({names[i].c_str(), "v"});
        many.left.push_back(names[i] + "=v");
    }
    cases.push_back(many);
    for (auto &c : cases) {
        auto left = inEnvironment(c.start, [&] {
            for (auto &[name, value] : c.sets)
                EXPECT_EQ(putEnv(name, value), 0) << c.what << ": " << name;
        });
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(Comparison, PutEnvKeepsWhatItReplacedAndWorksBesideTheCLibrary) {
    // Declared outside the lambda because it is checked after the temporary environment has been
    // taken down.
    std::string kept;
    auto left = inEnvironment({"A=1", "B=2"}, [&] {
        EXPECT_EQ(putEnv("C", "3"), 0);
        const char *before = getenv("C");
        /* the same value again: the very entry stays */
        EXPECT_EQ(putEnv("C", "3"), 0);
        // This compares addresses, not texts: setting an unchanged value must not create a new
        // entry.
        EXPECT_EQ(getenv("C"), before);
        EXPECT_EQ(putEnv("C", "4"), 0);
        /* what an earlier look-up gave still reads as it did */
        kept = before;
        EXPECT_STREQ(getenv("C"), "4");
        /* removed by the C library from the array putEnv made, then set anew */
        EXPECT_EQ(unsetenv("A"), 0);
        EXPECT_EQ(putEnv("D", "5"), 0);
        EXPECT_EQ(putEnv("A", "6"), 0);
        /* a name with a value sign is refused as setenv refuses it */
        errno = 0;
        EXPECT_EQ(putEnv("E=F", "7"), -1);
        EXPECT_EQ(errno, EINVAL);
    });
    EXPECT_EQ(kept, "3");
    // unsetenv closes the gap left by A, giving B, C. D is then appended, and A, no longer
    // present, counts as new and follows it at the end.
    EXPECT_EQ(left, (std::vector<std::string>{"B=2", "C=4", "D=5", "A=6"}));
}

// An add with an empty or null key or with an empty value is ignored, so six calls leave three
// pairs. Removing "b" closes the gap and keeps the order, which moves "c" from index 2 to 1;
// removing an unknown key changes nothing.
TEST(KeyValueList, AddRemoveCopyFree) {
    KVPair list = {0, nullptr};
    addKVPairs(&list, "a", "1");
    addKVPairs(&list, "b", "2");
    addKVPairs(&list, "c", "3");
    addKVPairs(&list, "", "x");
    addKVPairs(&list, "d", "");
    addKVPairs(&list, nullptr, "x");
    ASSERT_EQ(list.numKVP, 3);

    removeKVPairs(&list, "b");
    ASSERT_EQ(list.numKVP, 2);
    EXPECT_STREQ(list.array[0].key, "a");
    EXPECT_STREQ(list.array[1].key, "c");
    EXPECT_STREQ(list.array[1].value, "3");
    removeKVPairs(&list, "zz");
    EXPECT_EQ(list.numKVP, 2);

    KVPair copy = {0, nullptr};
    // The destination starts with a pair of its own to show that a copy replaces the old contents
    // instead of adding to them.
    addKVPairs(&copy, "old", "gone");
    copyKVPairs(&copy, &list);
    ASSERT_EQ(copy.numKVP, 2);
    EXPECT_STREQ(copy.array[0].value, "1");
    // Different addresses show that the keys are duplicated, so each list frees its own strings.
    EXPECT_NE(copy.array[0].key, list.array[0].key);

    KVPair empty = {0, nullptr};
    copyKVPairs(&copy, &empty); /* an empty source leaves the destination */
    EXPECT_EQ(copy.numKVP, 2);

    removeKVPairs(&list, "a");
    removeKVPairs(&list, "c");
    EXPECT_EQ(list.numKVP, 0);
    // Removing the last pair also drops the array, leaving the list as it was before the first
    // add.
    EXPECT_EQ(list.array, nullptr);

    freeKVPairs(&copy);
    EXPECT_EQ(copy.numKVP, 0);
    EXPECT_EQ(copy.array, nullptr);
    freeKVPairs(nullptr);
}

// These are raw wait statuses: the low 7 bits hold the signal, 0x80 marks a core dump and the next
// byte holds the exit code or stop signal. So 256 is exit code 1, and 0x137f is a stop (0x7f) by
// 0x13, which is 19. 0x89 is reported as signal 9 despite its core bit; "Core dump" is expected
// for 0x0185, where the upper byte is set too. 0x0105 has that byte and a signal but no core bit,
// and counts as invalid.
TEST(ExitStatus, Texts) {
    struct {
        int status;
        const char *text;
    } cases[] = {
        {0, "Exited with code 0"},        {256, "Exited with code 1"},      {9, "Terminated by signal 9"},
        {0x89, "Terminated by signal 9"}, {0x137f, "Stopped by signal 19"}, {0x0185, "Core dump"},
        {0x0105, "Invalid status 261"},
    };
    for (auto &c : cases)
        EXPECT_STREQ(exitStatus2str(c.status), c.text) << c.status;
}

namespace {
// Builds a writable argument vector for my_getopt. argv points into the strings of store, so a
// copy of this object would still point into the original, and store must not grow once argv has
// been filled.
struct GetoptRun {
    std::vector<std::string> store;
    std::vector<char *> argv;
    explicit GetoptRun(std::initializer_list<const char *> args) {
        for (auto a : args)
            store.push_back(a);
        // A second loop, because adding to store can move the strings already in it and invalidate
        // their pointers.
        for (auto &s : store)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        // optind is global and keeps its position from the previous parse, so each run has to
        // start again at the first argument.
        optind = 1;
    }
    // Counts store and not argv, which has the extra null at its end.
    int argc() const { return (int)store.size(); }
};
} // namespace

// In the option table a name followed by ':' takes an argument and one followed by '|' takes none.
// Without an exact match, a name that begins the word can take the rest as its argument: "-kuzz"
// is not "kuz", so "k" gets "uzz". With "ar|a:", "-ar5" fails on "ar" instead of falling back to
// "a". Errors return ":" and leave optind at 1.
TEST(MultiCharOptions, MatchingRules) {
    struct {
        std::vector<const char *> args;
        const char *table;
        const char *name; /* null: end of options */
        const char *arg;
        // Two after an option that stands alone or has its argument attached, three when the
        // argument is the next word. At the end of options a "--" is stepped over, while a plain
        // word such as "file" is not.
        int optindAfter;
        const char *message;
    } cases[] = {
        /* An exact name wins over an earlier entry that is its prefix. */
        {{"prog", "-nn"}, "n:nn|", "nn", nullptr, 2, ""},
        {{"prog", "-kuz", "y"}, "k:R:kuz:", "kuz", "y", 3, ""},
        {{"prog", "-k", "x"}, "k:R:kuz:", "k", "x", 3, ""},
        {{"prog", "-kuzz"}, "k:R:kuz:", "k", "uzz", 2, ""},
        {{"prog", "-kuz"}, "k:R:kuz:", ":", nullptr, 1, "prog: option requires an argument -- kuz\n"},
        {{"prog", "-nn"}, "nn|n:", "nn", nullptr, 2, ""},
        {{"prog", "-x"}, "n:nn|", ":", nullptr, 1, "prog: illegal option -- x\n"},
        {{"prog", "-n"}, "n:nn|", ":", nullptr, 1, "prog: option requires an argument -- n\n"},
        {{"prog", "-n", "4"}, "n:nn|", "n", "4", 3, ""},
        {{"prog", "-n4"}, "n:", "n", "4", 2, ""},
        {{"prog", "-ar5"}, "ar|a:", ":", nullptr, 1, "prog: option cannot have an argument -- ar\n"},
        {{"prog", "-Ep", "x"}, "Ep:E:T:ar|app:a:", "Ep", "x", 3, ""},
        {{"prog", "-app", "y"}, "Ep:E:T:ar|app:a:", "app", "y", 3, ""},
        {{"prog", "-apz"}, "Ep:E:T:ar|app:a:", "a", "pz", 2, ""},
        {{"prog", "file"}, "n:", nullptr, nullptr, 1, ""},
        {{"prog", "--", "-n"}, "n:", nullptr, nullptr, 2, ""},
        {{"prog"}, "n:", nullptr, nullptr, 1, ""},
        {{"prog", "-n"}, "n", ":", nullptr, 1, ""},
        {{"prog", "-"}, "-|", "-", nullptr, 2, ""},
    };
    for (auto &c : cases) {
        // Starts empty and is filled by hand, since the arguments come from a vector at run time
        // and the constructor takes an initializer list.
        GetoptRun r({});
        for (auto a : c.args)
            r.store.push_back(a);
        // The constructor already put the closing null into argv; left there, it would come first
        // and hide the arguments.
        r.argv.clear();
        for (auto &s : r.store)
            r.argv.push_back(s.data());
        r.argv.push_back(nullptr);
        optind = 1;
        // Starts empty, so a case without an error can check that no message was written.
        char msg[TQ_GETOPT_MSGLEN] = "";
        char *msgp = msg;
        char *got = my_getopt(r.argc(), r.argv.data(), c.table, &msgp);
        // The case with only a program name has no args[1], hence the size check.
        std::string what = std::string(c.args.size() > 1 ? c.args[1] : "") + " / " + c.table;
        if (c.name)
            EXPECT_STREQ(got, c.name) << what;
        else
            EXPECT_EQ(got, nullptr) << what;
        if (c.arg)
            EXPECT_STREQ(optarg, c.arg) << what;
        else
            EXPECT_EQ(optarg, nullptr) << what;
        EXPECT_EQ(optind, c.optindAfter) << what;
        EXPECT_STREQ(msg, c.message) << what;
    }
}

TEST(MultiCharOptions, MessagesGoToStandardErrorWithoutABuffer) {
    GetoptRun r({"jsend", "-zz"});
    tqtest::FdCapture cap(2);
    EXPECT_STREQ(my_getopt(r.argc(), r.argv.data(), "n:", nullptr), ":");
    EXPECT_EQ(cap.stop(), "jsend: illegal option -- zz\n");
}

// The option and its table entry both have 20 letters. They still match, but the name handed back
// stops after the 15th, 'o', so callers must compare against the cut form.
TEST(MultiCharOptions, LongNamesAreCutTo15Characters) {
    GetoptRun r({"p", "-abcdefghijklmnopqrst"});
    EXPECT_STREQ(my_getopt(r.argc(), r.argv.data(), "abcdefghijklmnopqrst|", nullptr), "abcdefghijklmno");
}

// The second argument asks for extra null entries after the tokens: with 2, both vec[3] and vec[4]
// can be read. The two blanks after "scp" don't produce an empty token.
TEST(CommandLineTokens, QuotesGroupBlanks) {
    char **vec = nullptr;
    int n = -1;
    ASSERT_EQ(parseString2Tokens("scp  'a b' c", 2, &vec, &n), 3);
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(vec[0], "scp");
    EXPECT_STREQ(vec[1], "a b");
    EXPECT_STREQ(vec[2], "c");
    EXPECT_EQ(vec[3], nullptr);
    EXPECT_EQ(vec[4], nullptr);
    // This also sets vec to null and n to 0, so both can be used for the next parse.
    free_strArray(&vec, &n);

    // The leading tab is dropped but the one inside "rsh\t-x" stays. An opening quote ends the
    // token before it, so ab'cd' gives two tokens and not "abcd".
    ASSERT_EQ(parseString2Tokens("\trsh\t-x ab'cd'", 0, &vec, &n), 3);
    EXPECT_STREQ(vec[0], "rsh\t-x"); /* only blanks and quotes end a token */
    EXPECT_STREQ(vec[1], "ab");
    EXPECT_STREQ(vec[2], "cd");
    free_strArray(&vec, &n);
}

// An unclosed quote or a text without tokens gives -2, a null argument -1. The odd starting count
// of 7 shows that a failed parse leaves the outputs untouched.
TEST(CommandLineTokens, Failures) {
    char **vec = nullptr;
    int n = 7;
    EXPECT_EQ(parseString2Tokens("a 'b c", 0, &vec, &n), -2);
    EXPECT_EQ(parseString2Tokens("   ", 0, &vec, &n), -2);
    EXPECT_EQ(parseString2Tokens("", 0, &vec, &n), -2);
    EXPECT_EQ(vec, nullptr);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(parseString2Tokens(nullptr, 0, &vec, &n), -1);
    EXPECT_EQ(parseString2Tokens("a", 0, nullptr, &n), -1);
    EXPECT_EQ(parseString2Tokens("a", 0, &vec, nullptr), -1);
}

TEST(Base64, EncodeRfcVectors) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto &c : cases) {
        char out[32];
        int len = (int)strlen(c.in);
        // The returned length includes the terminating zero, hence the + 1: "foo" gives 5 for four
        // characters.
        EXPECT_EQ(encodeBase64((const unsigned char *)c.in, len, out, sizeof out), (int)strlen(c.out) + 1)
            << c.in;
        EXPECT_STREQ(out, c.out);
    }
    // In groups of six bits these bytes are 62, 63, 62, 63, which covers the last two characters
    // of the alphabet, '+' and '/'.
    const unsigned char hi[] = {0xfb, 0xff, 0xbf};
    char out[8];
    EXPECT_EQ(encodeBase64(hi, 3, out, sizeof out), 5);
    EXPECT_STREQ(out, "+/+/");
}

// The room needed is slightly more than the text takes. "abc" with its end fills 5 bytes, yet 5 is
// refused, because each group must find 6 bytes free from its own offset. Callers that size a
// buffer to the exact text length will get -1.
TEST(Base64, EncodeNeedsRoomAheadOfEachGroup) {
    char out[16];
    /* three bytes: one group at offset 0 needs 6 bytes */
    EXPECT_EQ(encodeBase64((const unsigned char *)"abc", 3, out, 5), -1);
    EXPECT_EQ(encodeBase64((const unsigned char *)"abc", 3, out, 6), 5);
    /* four bytes: the second group at offset 4 needs 10 */
    EXPECT_EQ(encodeBase64((const unsigned char *)"abcd", 4, out, 9), -1);
    EXPECT_EQ(encodeBase64((const unsigned char *)"abcd", 4, out, 10), 9);
}

// White space is skipped wherever it stands, even between two '=' signs, but padding must be
// complete and last. Leftover bits must be zero: in "Zg==" the 'g' is 100000 and its low four bits
// are unused, while the 'h' in "Zh==" is 100001 and is refused. The URL-safe characters '-' and
// '_' are not accepted.
TEST(Base64, DecodeRules) {
    struct {
        const char *in;
        int result;
        const char *bytes;
    } cases[] = {
        {"Zm9v", 3, "foo"},
        {"Zm 9v", 3, "foo"},
        {" Zm9v\nYmFy\t", 6, "foobar"},
        {"Zg==", 1, "f"},
        {"Zm8=", 2, "fo"},
        {"Zg= =", 1, "f"},
        {"", 0, ""},
        {"Zg=", -1, nullptr},
        {"Z", -1, nullptr},
        {"Zm9", -1, nullptr},
        {"Z===", -1, nullptr},
        {"====", -1, nullptr},
        {"Zg==Zg==", -1, nullptr},
        {"Zg==x", -1, nullptr},
        {"Zg== ", 1, "f"},
        {"Zh==", -1, nullptr}, /* unused bits set */
        {"Zm9=", -1, nullptr},
        {"Zm-v", -1, nullptr},
        {"Zm_v", -1, nullptr},
    };
    for (auto &c : cases) {
        unsigned char out[16];
        EXPECT_EQ(decodeBase64(c.in, out, sizeof out), c.result) << c.in;
        if (c.bytes && c.result > 0) {
            // The decoded bytes carry no terminator that could be relied on here, so the string is
            // built from the returned length.
            EXPECT_EQ(std::string((char *)out, c.result), c.bytes) << c.in;
        }
        // Without an output buffer the call only checks the text and counts its bytes, with the
        // same result as a real decode.
        EXPECT_EQ(decodeBase64(c.in, nullptr, 0), c.result) << c.in;
    }
    unsigned char small[2];
    // The text decodes to three bytes, so a buffer of two must be refused, not filled partly.
    EXPECT_EQ(decodeBase64("Zm9v", small, 2), -1);
    EXPECT_EQ(decodeBase64(nullptr, small, 2), -1);
}

TEST(Base64, RoundTripOfEveryByte) {
    unsigned char in[256], back[256];
    for (int i = 0; i < 256; i++)
        in[i] = (unsigned char)i;
    char text[400];
    int n = encodeBase64(in, 256, text, sizeof text);
    // 256 bytes make 86 groups of three, the last one padded: 344 characters, plus one for the
    // end.
    ASSERT_EQ(n, 345);
    ASSERT_EQ(decodeBase64(text, back, sizeof back), 256);
    EXPECT_EQ(memcmp(in, back, 256), 0);
}

/* Against libcrypto's encoder, which the library used to call, for every
 * length up to 300: the same text, its end marked, and nothing written
 * past the room the call is given. */
TEST(Base64, EncodeMatchesTheReferenceAtEveryLength) {
    // The fixed seed gives the same bytes on every run, so a failure at some length can be
    // repeated.
    std::mt19937 gen(300);
    for (int len = 0; len <= 300; len++) {
        SCOPED_TRACE(len);
        std::vector<unsigned char> in(len);
        for (auto &b : in)
            b = (unsigned char)gen();
        std::vector<unsigned char> want(4 * ((len + 2) / 3) + 1);
        int wantLen = EVP_EncodeBlock(want.data(), in.data(), len);
        // The smallest room that is accepted: the last group's offset plus 6. For 4 bytes there
        // are two groups, so 4 * 1 + 6 = 10; an empty input needs just the end mark.
        int room = len == 0 ? 1 : 4 * ((len + 2) / 3 - 1) + 6;
        // The 16 extra bytes are not mentioned to the encoder; they must still be '#' afterwards.
        std::vector<char> out(room + 16, '#');
        ASSERT_EQ(encodeBase64(in.data(), len, out.data(), room), wantLen + 1);
        EXPECT_EQ(std::string(out.data()), std::string((const char *)want.data()));
        EXPECT_EQ(std::string(out.data() + room, 16), std::string(16, '#'));
        std::vector<unsigned char> back(len + 1);
        EXPECT_EQ(decodeBase64(out.data(), back.data(), len + 1), len);
        // An empty vector may have a null data pointer, which memcmp must not be given even for a
        // length of zero.
        if (len > 0) {
            EXPECT_EQ(memcmp(back.data(), in.data(), len), 0);
        }
    }
}

/* A length whose text cannot fit an int is refused before anything is
 * read or written. */
TEST(Base64, EncodeRefusesALengthBeyondAnyRoom) {
    unsigned char in[3] = {1, 2, 3};
    char out[64];
    memset(out, '#', sizeof out);
    // The input really has 3 bytes, so the refusal has to come before any read. The last length,
    // 1610612733, needs 2147483644 characters, just under INT_MAX, and so tests the top edge of
    // the size calculation, while the other two go beyond it.
    for (int len : {INT_MAX, INT_MAX - 1, INT_MAX / 4 * 3})
        EXPECT_EQ(encodeBase64(in, len, out, sizeof out), -1) << len;
    EXPECT_EQ(out[0], '#');
}
