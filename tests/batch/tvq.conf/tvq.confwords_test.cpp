/* Word lists and the host-name pattern rewrites. */
#include "batch/tvq.conf/tvq.confwords.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* Owns a heap string for the duration of a test. */
struct Str {
    // Null stands for the empty list. The tests hand &p to calls that may store another pointer
    // there, and the destructor frees whatever is left.
    char *p = nullptr;
    explicit Str(const char *s = nullptr) : p(s ? strdup(s) : nullptr) {}
    explicit Str(char *owned) : p(owned) {} /* takes a result the caller owns */
    ~Str() { free(p); }
    std::string s() const { return p ? p : "<null>"; }
};

struct Words {
    char **a = nullptr;
    int n = 0;
    explicit Words(const char *text) { n = Str2ArrayList(text, &a); }
    ~Words() {
        // The elements and the array are separate allocations. A test may free an element early if
        // it also nulls it, as free(nullptr) does nothing.
        for (int i = 0; i < n; i++)
            free(a[i]);
        free(a);
    }
};

TEST(WordArrays, SplitAtBlanksOnlyAndJoinWithTrailingBlanks) {
    // Leading and doubled blanks make no empty words, and the tab stays inside its word, so this
    // text gives two words, not three.
    Words w("  a\tb  c ");
    ASSERT_EQ(w.n, 2);
    EXPECT_STREQ(w.a[0], "a\tb");
    EXPECT_STREQ(w.a[1], "c");
    Words none("   ");
    EXPECT_EQ(none.n, 0);
    EXPECT_EQ(none.a, nullptr);

    Str held("old");
    free(w.a[0]);
    w.a[0] = nullptr; /* removed elements are skipped */
    EXPECT_EQ(ArrayList2Str(&held.p, w.a, w.n), 1);
    EXPECT_EQ(held.s(), "c ");
    EXPECT_EQ(ArrayList2Str(&held.p, w.a, 0), 1);
    EXPECT_EQ(held.p, nullptr);
}

TEST(WordArrays, TokenMatchIgnoresPreferenceAndTilde) {
    Words w("hostA+2 ~hostB hostC");
    // The result is the index of the matching element, or -1. "hostA" finds "hostA+2" because the
    // part from '+' on is ignored in the element, though not in the token; a '~' is ignored in
    // both.
    EXPECT_EQ(isTokenMatch(w.a, w.n, "hostA", 0), 0);
    EXPECT_EQ(isTokenMatch(w.a, w.n, "hostB", 0), 1);
    EXPECT_EQ(isTokenMatch(w.a, w.n, "~hostC", 0), 2);
    EXPECT_EQ(isTokenMatch(w.a, w.n, "hostA+2", 0), -1); /* the token keeps its '+' */
    EXPECT_EQ(isTokenMatch(w.a, w.n, "hostc", 0), -1);
    EXPECT_EQ(isTokenMatch(w.a, 0, "hostA", 0), -1);
    ns_setIgnoreHostNameCheck(); /* official names are the names themselves */
    EXPECT_EQ(isTokenMatch(w.a, w.n, "hostC", 1), 2);
}

TEST(WordLists, AddAndRemoveTokens) {
    Str l("hostA+2");
    EXPECT_EQ(addToken2String(&l.p, "hostA", 0), 1);
    EXPECT_EQ(l.s(), "hostA+2"); /* already there through its preference */
    EXPECT_EQ(addToken2String(&l.p, "hostB", 0), 1);
    EXPECT_EQ(l.s(), "hostA+2 hostB ");
    EXPECT_EQ(addToken2String(&l.p, "hostC", 0), 1);
    EXPECT_EQ(l.s(), "hostA+2 hostB hostC ");

    EXPECT_EQ(removeTokenFromString(&l.p, "hostB", 0), 1);
    EXPECT_EQ(l.s(), "hostA+2 hostC ");
    EXPECT_EQ(removeTokenFromString(&l.p, "nothere", 0), 1);
    EXPECT_EQ(l.s(), "hostA+2 hostC ");
    Str only("~hostZ");
    EXPECT_EQ(removeTokenFromString(&only.p, "hostZ", 0), 1);
    EXPECT_EQ(only.p, nullptr);

    Str empty;
    EXPECT_EQ(addToken2String(&empty.p, "x", 0), 1);
    EXPECT_EQ(empty.s(), "x ");
    // A null list pointer or a null token returns 0, while a null list behind a valid pointer
    // counts as an empty list, as above.
    EXPECT_EQ(addToken2String(nullptr, "x", 0), 0);
    EXPECT_EQ(removeTokenFromString(&empty.p, nullptr, 0), 0);
}

TEST(WordLists, Mycat) {
    char *s = mycat(nullptr, "ab", "t");
    s = mycat(s, "cd", "t");
    EXPECT_STREQ(s, "abcd");
    free(s);
}

TEST(Patterns, Recognition) {
    struct {
        const char *text;
        int regExp, asterisk, allRemote;
    } cases[] = {
        {"h*", 1, 0, 0},     {"host[1-3]", 1, 0, 0},   {"host]1[", 0, 0, 0},
        {"host[1", 0, 0, 0}, {"plain", 0, 0, 0},       {"a * b", 1, 1, 0},
        {"a ** b", 1, 0, 0}, {"x allremote", 0, 0, 1}, {"allremotes", 0, 0, 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(isRegExp(c.text), c.regExp) << c.text;
        EXPECT_EQ(searchAsterik(c.text), c.asterisk) << c.text;
        EXPECT_EQ(searchAllRemote(c.text), c.allRemote) << c.text;
    }
    EXPECT_EQ(searchAsterik(nullptr), 0);
    EXPECT_EQ(searchAllRemote(nullptr), 0);
}

TEST(Patterns, CommaListsBecomeOneWordPerItem) {
    Str e(expandMultiplePattern("n[1,,3]x", 3));
    EXPECT_EQ(e.s(), " n[1]x n[3]x");
    EXPECT_EQ(expandMultiplePattern("n[1,2", 2), nullptr);
    EXPECT_EQ(expandMultiplePattern("n1,2]", 2), nullptr);

    char *out = nullptr;
    EXPECT_EQ(split_multi_pattern("a[1-3,7]b", &out), 2);
    EXPECT_STREQ(out, "  a[1-3]b a[7]b");
    free(out);
    out = nullptr;
    EXPECT_EQ(split_multi_pattern("a[1-3]b", &out), 1);
    EXPECT_STREQ(out, " a[1-3]b");
    free(out);
    out = nullptr;
    /* Commas without brackets leave the word whole. */
    EXPECT_EQ(split_multi_pattern("a,b", &out), 2);
    EXPECT_STREQ(out, " a,b");
    free(out);
}

TEST(Ranges, TypesZerosAndSplits) {
    // Type 1 is a single number or a low end without leading zeros, type 2 a padded low end as
    // wide as the high end, and 0 a padded one of another width. The zeros counted are those both
    // ends share, and the last digit always stays: 000 gives 2 and "0", 001-099 gives 1 and
    // "01-99".
    struct {
        const char *range;
        int type;
        int zeros;
        const char *rest;
    } cases[] = {
        {"5", 1, 0, "5"},           {"007", 1, 2, "7"},           {"000", 1, 2, "0"},
        {"1-20", 1, 0, "1-20"},     {"001-150", 2, 0, "001-150"}, {"001-099", 2, 1, "01-99"},
        {"001:099", 2, 1, "01-99"}, {"01-5", 0, 0, "01-5"},       {"0-5", 1, 0, "0-5"},
        {"00-05", 2, 1, "0-5"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_EQ(parse_range_type(c.range), c.type);
        char *rest = nullptr;
        EXPECT_EQ(extract_leading_zeros(c.range, &rest), c.zeros);
        EXPECT_STREQ(rest, c.rest);
        free(rest);
    }

    // The cut falls where the high end's first digit starts to count: 001-150 gives 001-099 and
    // 100-150. A half of one number is written without a dash, as in 09-10.
    struct {
        const char *range, *low, *high;
    } splits[] = {{"01-20", "01-09", "10-20"}, {"09-10", "09", "10"}, {"001-150", "001-099", "100-150"}};
    for (auto &c : splits) {
        char *lo = nullptr, *hi = nullptr;
        EXPECT_EQ(split_range(c.range, &lo, &hi), 0) << c.range;
        EXPECT_STREQ(lo, c.low) << c.range;
        EXPECT_STREQ(hi, c.high) << c.range;
        free(lo);
        free(hi);
    }
    char *lo = nullptr, *hi = nullptr;
    EXPECT_EQ(split_range("0042", &lo, &hi), 1);
    EXPECT_EQ(lo, nullptr);
    EXPECT_EQ(hi, nullptr);
}

TEST(Ranges, AdjustedPatternsStandForTheSameNames) {
    // 001-150 splits into 001-099 and 100-150. The first half moves its shared zero to the prefix,
    // giving host0 with 01-99, which splits again into 01-09 and 10-99, and 01-09 becomes host00
    // with 1-9. No piece is left with a padded range.
    struct {
        const char *prefix, *range, *suffix, *words;
    } cases[] = {
        {"host", "001-150", nullptr, "host00[1-9]  host0[10-99]  host[100-150] "},
        {"p", "01-05", nullptr, "p0[1-5] "},
        {"n", "1-20", "x", "n[1-20]x "},
        {"r", "001-050", ".d", "r00[1-9].d  r0[10-50].d "},
    };
    for (auto &c : cases) {
        Str r(adjust_reg_exp(c.prefix, c.range, c.suffix));
        EXPECT_EQ(r.s(), c.words) << c.range;
    }
    /* A hostile range ends; the depth cap keeps the last piece whole. */
    std::string deep = "0" + std::string(200, '0') + "1-" + std::string(202, '9');
    // Both ends are 202 digits wide, and a split takes off one leading zero at a time, so an
    // uncapped walk would go about two hundred levels deep. The test demands a result, not a
    // certain text.
    Str r(adjust_reg_exp("h", deep.c_str(), nullptr));
    ASSERT_NE(r.p, nullptr);
}

} // namespace
