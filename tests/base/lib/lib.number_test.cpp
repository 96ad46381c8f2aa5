#include "base/lib/keplib.h"

#include <errno.h>
#include <limits.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(NumberChecks, IntegerRangeAndForm) {
    struct {
        const char *text;
        int expect;
    } cases[] = {
        {" 12", 1},
        {"+12", 1},
        {"12 ", 0},
        {"0x10", 0},
        {"", 0},
        {"2147483647", 1},
        {"2147483648", 0},
        {"-2147483646", 1},
        {"-2147483647", 0},
        {"-2147483648", 0},
        {"99999999999999999999", 0},
        {"+", 0},
        {" ", 0},
        {"12a", 0},
        {"-0", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(isint_(c.text), c.expect) << "'" << c.text << "'";
    EXPECT_EQ(isint_(nullptr), 0);
}

TEST(NumberChecks, StaleRangeErrorDoesNotFailAGoodValue) {
    errno = ERANGE;
    EXPECT_EQ(isint_("5"), 1);
    EXPECT_EQ(islongint_("5"), 1);
    EXPECT_EQ(isanumber_("5"), 1);
    EXPECT_EQ(my_atoll("5", 10, 0), 5);
    errno = EINVAL; /* other values are the caller's */
    EXPECT_EQ(isint_("5"), 1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(NumberChecks, LongDigitsAndFloats) {
    struct {
        const char *text;
        int longint, digits, number, floatstr;
    } cases[] = {
        {"9223372036854775807", 1, 1, 1, 1},
        {"9223372036854775808", 0, 1, 1, 1},
        {"-1", 0, 0, 1, 0},
        {" 1", 0, 0, 1, 0},
        {"1e38", 0, 0, 1, 0},
        {"1e39", 0, 0, 0, 0},
        {"0x1p3", 0, 0, 1, 0},
        {"inf", 0, 0, 0, 0},
        {"nan", 0, 0, 0, 0},
        {"1.5x", 0, 0, 0, 0},
        {"12.5", 0, 0, 1, 1},
        {"1.2.3", 0, 0, 0, 0},
        {".", 0, 0, 0, 1},
        {"", 0, 0, 0, 1},
        {"3.4028234663852886e38", 0, 0, 1, 0},
        {"-3.4028234663852886e38", 0, 0, 0, 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(islongint_(c.text), c.longint) << c.text;
        EXPECT_EQ(isdigitstr_(c.text), c.digits) << c.text;
        EXPECT_EQ(isanumber_(c.text), c.number) << c.text;
        EXPECT_EQ(isfloatstr_(c.text), c.floatstr) << c.text;
    }
    EXPECT_EQ(isdigitstr_(nullptr), 0);
    EXPECT_EQ(isanumber_(nullptr), 0);
}

TEST(NumberConverters, BoundsAreExclusiveAndFailuresGiveTheMarker) {
    EXPECT_EQ(my_atoi("10", 10, 0), INT_MAX);
    EXPECT_EQ(my_atoi("0", 10, 0), INT_MAX);
    EXPECT_EQ(my_atoi("5", 10, 0), 5);
    EXPECT_EQ(my_atoi("x", 10, 0), INT_MAX);
    EXPECT_EQ(my_atoi("2147483647", INT_MAX, 0), INT_MAX);

    const int64_t fail64 = 9223372036854775807LL;
    EXPECT_EQ(my_atoll("-1", 10, -5), fail64);
    EXPECT_EQ(my_atoll("99999999999999999999", fail64, 0), fail64);
    EXPECT_EQ(my_atoll("5000000000", fail64, 0), 5000000000LL);
    EXPECT_EQ(my_atoll("7", 7, 0), fail64);

    EXPECT_FLOAT_EQ(my_atof("1.5", 2.0f, 0.0f), 1.5f);
    EXPECT_EQ(my_atof("abc", 2.0f, 0.0f), 2147483648.0f);
    EXPECT_EQ(my_atof("2", 2.0f, 0.0f), 2147483648.0f);
    EXPECT_EQ(my_atof("abc", 1e19f, 0.0f), 9223372036854775808.0f);
}

TEST(NumberConverters, LeadingNumbersAndPositiveValues) {
    struct {
        const char *text;
        int64_t expect;
    } cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {" -7", -7},
        {"99999999999999999999", 0},
        {"-9223372036854775808", 0},
        {"-9223372036854775807", 0},
        {"-9223372036854775806", -9223372036854775806LL},
    };
    for (auto &c : cases)
        EXPECT_EQ(atoi64_(c.text), c.expect) << c.text;
    EXPECT_EQ(atoi64_(nullptr), 0);

    EXPECT_EQ(my_strtopf("-3"), 0.0f);
    EXPECT_EQ(my_strtopf("x"), 0.0f);
    EXPECT_FLOAT_EQ(my_strtopf("2.5"), 2.5f);
    EXPECT_DOUBLE_EQ(my_strtodf("2.5"), 2.5);
    EXPECT_EQ(my_strtodf("0"), 0.0);
}

TEST(ValuePairs, FirstAndSecondParts) {
    struct {
        const char *text;
        int result, first, second;
    } cases[] = {
        {"4,8", 0, 4, 8},      {"4", 0, 4, INT_MAX},      {"/8", 0, INT_MAX, 8},       {"4/8", 0, 4, 8},
        {"4,", 0, 4, INT_MAX}, {"", 0, INT_MAX, INT_MAX}, {",", -1, INT_MAX, INT_MAX},
    };
    for (auto &c : cases) {
        char buf[64];
        snprintf(buf, sizeof buf, "%s", c.text);
        char *cur = buf;
        int a = 0, b = 0;
        EXPECT_EQ(getValPair(&cur, &a, &b), c.result) << c.text;
        EXPECT_EQ(a, c.first) << c.text;
        EXPECT_EQ(b, c.second) << c.text;
    }
    for (const char *bad : {"4,x", "1,2,3", "x"}) {
        char buf[16];
        snprintf(buf, sizeof buf, "%s", bad);
        char *cur = buf;
        int a, b;
        EXPECT_EQ(getValPair(&cur, &a, &b), -1) << bad;
    }
}

TEST(NextToken, WalksNameValueTexts) {
    char text[] = "a b:c=d::e";
    char *cur = text;
    std::vector<std::string> got;
    while (char *t = getNextToken(&cur))
        got.push_back(t);
    EXPECT_EQ(got, (std::vector<std::string>{"a b", "c", "d", "", "e"}));

    char *nul = nullptr;
    EXPECT_EQ(getNextToken(&nul), nullptr);
    char trailing[] = ":";
    cur = trailing;
    EXPECT_EQ(getNextToken(&cur), nullptr);
}

TEST(NextToken, TooLongTokenLeavesTheCursorAtIt) {
    std::string text = ":" + std::string(512, 'x');
    char *cur = text.data();
    EXPECT_EQ(getNextToken(&cur), nullptr);
    EXPECT_EQ(cur, text.data() + 1);
    std::string fits(511, 'y');
    cur = fits.data();
    ASSERT_NE(getNextToken(&cur), nullptr);
    EXPECT_EQ(*cur, '\0');
}

TEST(PortRange, LowAndHighPorts) {
    struct {
        const char *text;
        uint16_t low, high;
    } cases[] = {
        {"2000-3000", 2000, 3000}, {"2000-70000", 2000, 0}, {"2000", 1, 2},
        {"a-3000", 1, 2},          {"2000-b", 1, 2},        {"70000-80", 70000 & 0xffff, 80},
    };
    for (auto &c : cases) {
        uint16_t lo = 1, hi = 2;
        parseIowellPortRange(c.text, &lo, &hi);
        EXPECT_EQ(lo, c.low) << c.text;
        EXPECT_EQ(hi, c.high) << c.text;
    }
    uint16_t lo = 1, hi = 2;
    parseIowellPortRange(nullptr, &lo, &hi);
    std::string longText = std::string(508, '1') + "-100";
    parseIowellPortRange(longText.c_str(), &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
}
