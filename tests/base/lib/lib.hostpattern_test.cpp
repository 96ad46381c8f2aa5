#include "base/lib/lib.hostpattern.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/lib/lib.admin.h"
#include "base/lib/lib.error.h"

namespace {

std::vector<std::string> take(char **list, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
        out.push_back(list[i] ? list[i] : "(null)");
        free(list[i]);
    }
    free(list);
    return out;
}

std::vector<std::string> expand(const char *p, int limit = INT_MAX) {
    int n = 0, result = 0;
    char **l = expandCondensedHosts_ext(p, &n, limit, &result);
    if (!l) return {"error " + std::to_string(result)};
    return take(l, n);
}

} // namespace

TEST(HostPattern, CountsAndErrors) {
    const struct {
        const char *pattern;
        int64_t count;
        int batchErr, baseErr;
    } cases[] = {
        {"hostA", 1, 0, 0},
        {"node[01-10]", 10, 0, 0},
        {"n[1:3,7]x", 4, 0, 0},
        {"n[0-9]", 10, 0, 0},
        {"n[001-100]", 100, 0, 0},
        {"", -1, 344, 142},
        {"n[]", -1, 341, 139},
        {"n[1-]", -1, 342, 140},
        {"n[1,]", -1, 343, 141},
        {"n[5-1]", -1, 345, 143},
        {"n[1234567890]", -1, 346, 144},
        {"n[10-9]", -1, 347, 145},
        {"n[1-005]", -1, 348, 146},
        {"n[1a]", -1, 349, 147},
        {"n]x", -1, 344, 142},
        {"a[1-2]b[3-4]", -1, 344, 142},
    };
    for (const auto &c : cases) {
        int result = 0;
        tqerrno = 0;
        EXPECT_EQ(checkHostPattern_ext(c.pattern, &result), c.count) << c.pattern;
        EXPECT_EQ(result, c.batchErr) << c.pattern;
        if (c.count < 0) {
            EXPECT_EQ(tqerrno, c.baseErr) << c.pattern;
        }
    }
}

TEST(HostPattern, ExpansionKeepsZeroPadding) {
    using V = std::vector<std::string>;
    EXPECT_EQ(expand("hostA"), V{"hostA"});
    V n0110 = expand("node[01-10]");
    ASSERT_EQ(n0110.size(), 10u);
    EXPECT_EQ(n0110.front(), "node01");
    EXPECT_EQ(n0110.back(), "node10");
    V n110 = expand("node[1-10]");
    EXPECT_EQ(n110.front(), "node1");
    EXPECT_EQ(n110.back(), "node10");
    V n001 = expand("n[001-100]");
    EXPECT_EQ(n001[0], "n001");
    EXPECT_EQ(n001[99], "n100");
    EXPECT_EQ(expand("n[05-07]"), (V{"n05", "n06", "n07"}));
    V n09 = expand("n[0-9]");
    EXPECT_EQ(n09.front(), "n0");
    EXPECT_EQ(n09.back(), "n9");
    EXPECT_EQ(expand("n[1:3,7]x"), (V{"n1x", "n2x", "n3x", "n7x"}));
    EXPECT_EQ(expand("a[1-2]b[3-4]"), (V{"a1b3", "a1b4", "a2b3", "a2b4"}));
}

TEST(HostPattern, SeveralGroupsAndLimits) {
    int n = 0, result = 0;
    char **l = convert_multi_to_single_range("a[1-2]b[3-4]", &n, INT_MAX, &result);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(take(l, n), (std::vector<std::string>{"a1b[3-4]", "a2b[3-4]"}));

    char **mine = nullptr;
    n = 0;
    EXPECT_EQ(expandCondensedHosts_ext_r("a[1-2]b[3-4]", &n, INT_MAX, &result, &mine), -1);
    EXPECT_EQ(result, 344);

    n = 0;
    tqerrno = 0;
    EXPECT_EQ(expandCondensedHosts_ext("n[1-10]", &n, 5, &result), nullptr);
    EXPECT_EQ(result, 375);
    EXPECT_EQ(tqerrno, TQE_ASKED_HOSTS);
    EXPECT_EQ(n, 0);
}

TEST(HostPattern, HostListsMixPlainNamesNullsAndPatterns) {
    char a[] = "hostA", p[] = "n[1-3]", bad[] = "n[3-1]";
    char *names[] = {a, nullptr, p};
    char **out = nullptr;
    int badIndex = -1, result = 0;
    int n = expandHostlist(names, 3, &out, &badIndex, &result);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(take(out, n), (std::vector<std::string>{"hostA", "(null)", "n1", "n2", "n3"}));

    char *withBad[] = {a, bad};
    EXPECT_EQ(expandHostlist(withBad, 2, &out, &badIndex, &result), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(badIndex, 1);
    EXPECT_EQ(expandHostlist(names, -1, &out, &badIndex, &result), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
    EXPECT_EQ(expandHostlist(nullptr, 0, &out, &badIndex, &result), 0);
}
