/* Host patterns as regular expressions, with POSIX regcomp and regexec as
 * the installed hooks. */
#include "batch/tvq.conf/tvq.confregexp.h"

#include <regex.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace {

struct Hooks : ::testing::Test {
    tqtest::RegexHooks hooks;
};

TEST(RangeToRegex, DocumentedForms) {
    EXPECT_STREQ(rangeToRegex(5, 123), "([5-9]|[1-9][0-9]|12[0-3]|1[0-1][0-9])");
    EXPECT_STREQ(rangeToRegex(100, 150), "1(0[0-9]|50|[1-4][0-9])");
    EXPECT_STREQ(rangeToRegex(1, 1000), "([1-9]|[1-9][0-9]|[1-9][0-9][0-9]|1000)");
    EXPECT_STREQ(rangeToRegex(19, 20), "(19|20)");
    EXPECT_STREQ(rangeToRegex(0, 9), "([0-9])");
    EXPECT_STREQ(toRegForRange(4, 4), "4");
    EXPECT_STREQ(toRegForRange(0, 3), "[0-3]");
    EXPECT_EQ(rangeToRegex(5, 4), nullptr);
    EXPECT_EQ(rangeToRegex(-1, 4), nullptr);
}

/* Every expression matches exactly the numbers of its range, written
 * without leading zeros. */
TEST(RangeToRegex, MatchesExactlyItsRange) {
    std::vector<std::pair<int, int>> ranges;
    for (int lo : {0, 1, 5, 9, 10, 19, 99, 100, 101, 109, 110, 199, 250, 999})
        for (int hi : {1, 9, 10, 20, 55, 99, 100, 123, 150, 199, 200, 555, 999, 1000, 1234})
            if (lo < hi) ranges.push_back({lo, hi});
    for (auto [lo, hi] : ranges) {
        std::string expr = std::string("^") + rangeToRegex(lo, hi) + "$";
        regex_t re;
        ASSERT_EQ(regcomp(&re, expr.c_str(), REG_EXTENDED | REG_NOSUB), 0) << expr;
        for (int n = 0; n <= 1300; n++) {
            bool in = n >= lo && n <= hi;
            bool hit = regexec(&re, std::to_string(n).c_str(), 0, nullptr, 0) == 0;
            if (in != hit) {
                ADD_FAILURE() << lo << ".." << hi << " " << expr << " on " << n;
                break;
            }
        }
        regfree(&re);
    }
}

TEST_F(Hooks, PatternTextsAndWhatTheyMatch) {
    struct {
        const char *text, *expression;
        std::vector<const char *> match, nomatch;
    } cases[] = {
        {"hostA", "^hostA$|^hostA[.].*", {"hostA", "hostA.example"}, {"hostAB", "xhostA"}},
        {"hostA.example", "^hostA$|^hostA[.].*", {"hostA"}, {}},
        {"host*", "^host.*", {"host", "host12.x"}, {"hos"}},
        {"node[1-3]x", "^node([1-3])x($|[.].*)", {"node2x", "node3x.d"}, {"node4x", "node2xy"}},
        {"node[5]", "^node5($|[.].*)", {"node5"}, {"node55"}},
        {"node[0-9]", "^node([0-9])($|[.].*)", {"node0", "node9"}, {"node10"}},
        {"n[7-7]", "^n7($|[.].*)", {"n7"}, {}},
        {"a b[1-2]", "^a$|^a[.].*|^b([1-2])($|[.].*)", {"a", "b1"}, {"b3"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        void *h = convertToRegExp(c.text);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(tqtest::RegexHooks::last(), c.expression);
        for (const char *n : c.match)
            EXPECT_EQ(checkCU_regExp(h, n), 1) << n;
        for (const char *n : c.nomatch)
            EXPECT_EQ(checkCU_regExp(h, n), 0) << n;
    }
}

TEST_F(Hooks, RefusedPatterns) {
    for (const char *t : {"node[01-05]", "node[1-2]rack[3-4]", "node[5-3]", "node[1-2-3]", "n[]", "n[1-a]",
                          "n[1-03]", "n[1234567890]", "ok n[1,2]"}) {
        tvqerrno = 0;
        EXPECT_EQ(convertToRegExp(t), nullptr) << t;
        EXPECT_EQ(tvqerrno, TVQE_BAD_REGEXP) << t;
    }
}

TEST_F(Hooks, StarHandleMatchesNothingThroughTheCheck) {
    void *h = convertToRegExp("hostA *");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<char *>(h), "");
    EXPECT_EQ(checkCU_regExp(h, "hostA"), 0);
    releaseRegExp(h);
    EXPECT_EQ(checkCU_regExp(nullptr, "x"), 0);
    void *real = convertToRegExp("x*");
    EXPECT_EQ(checkCU_regExp(real, ""), 0);
    EXPECT_EQ(checkCU_regExp(real, nullptr), 0);
}

TEST(NoHooks, NothingCompilesAndErrorsAreKept) {
    tvqerrno = 7;
    EXPECT_EQ(convertToRegExp("hostA"), nullptr);
    EXPECT_EQ(tvqerrno, 7);
    EXPECT_EQ(convertToRegExp("node[01-02]"), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_BAD_REGEXP);
}

TEST_F(Hooks, MemberTextSplitsIntoIncludedAndExcluded) {
    void *pos = (void *)1, *neg = (void *)1;
    EXPECT_EQ(handleRegMember("hostA ~node[1-2]", &pos, &neg), 0);
    EXPECT_EQ(pos, nullptr); /* the plain name stays with the member list */
    ASSERT_NE(neg, nullptr);
    EXPECT_EQ(tqtest::RegexHooks::last(), "^node([1-2])($|[.].*)");

    EXPECT_EQ(handleRegMember("r[1,3]* ~x*", &pos, &neg), 0);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(tqtest::RegexHooks::last(), "^r1.*|^r3.*");
    EXPECT_EQ(checkCU_regExp(neg, "xy"), 1);
    EXPECT_EQ(checkCU_regExp(pos, "r3a"), 1);
    EXPECT_EQ(checkCU_regExp(pos, "r2a"), 0);

    tvqerrno = 0;
    EXPECT_EQ(handleRegMember("n[01-02]", &pos, &neg), 0);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(tvqerrno, TVQE_BAD_REGEXP);
    EXPECT_EQ(handleRegMember(nullptr, &pos, &neg), -1);
}

TEST(Preprocess, RewritesWhatTheConversionRefuses) {
    struct {
        const char *text, *out;
    } cases[] = {
        {"node[01-05]", "node0[1-5] "},         {"hostA node[1-3]", "hostA node[1-3] "},
        {"a[1-3,7]b", "a[1-3]b a[7]b "},        {"h[001-150]", "h00[1-9]  h0[10-99]  h[100-150] "},
        {"n[1-2]r[3-4]", "n1r[3-4] n2r[3-4] "}, {"n[ 1 - 2 ]", "n[1-2] "},
    };
    for (auto &c : cases) {
        char *out = nullptr;
        EXPECT_EQ(preprocess_reg_exp(c.text, &out), 1) << c.text;
        EXPECT_STREQ(out, c.out) << c.text;
        free(out);
    }
    char *out = nullptr;
    EXPECT_EQ(preprocess_reg_exp("n[5-3]", &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(HostgroupText, MembersEachFollowedByABlank) {
    groupInfoEnt *g = addGroup(hostgroups, "gA", &numofhgroups, 0);
    g->groupMember = strdup("hostA hostB");
    groupInfoEnt *e = addGroup(hostgroups, "gEmpty", &numofhgroups, 0);
    char *out = nullptr;
    EXPECT_EQ(expandHostgroup(&out, "gA"), 0);
    EXPECT_STREQ(out, "hostA hostB ");
    free(out);
    EXPECT_EQ(expandHostgroup(&out, "gEmpty"), 0);
    EXPECT_STREQ(out, "");
    free(out);
    EXPECT_EQ(getCU_HostGrpInfoEnt("gA"), g);
    EXPECT_EQ(getCU_HpartData("gA"), nullptr);
    EXPECT_EQ(getCU_regExp(""), nullptr);
    char *ex = expandCU_regExp("a[1,2]", 2);
    EXPECT_STREQ(ex, " a[1] a[2]");
    free(ex);
    while (numofhgroups > 0)
        removeGroup(hostgroups, &numofhgroups, hostgroups[0]);
    (void)e;
}

} // namespace
