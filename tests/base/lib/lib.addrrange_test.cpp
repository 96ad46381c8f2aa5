#include "base/lib/lib.addrrange.h"

#include <sys/socket.h>

#include <string>

#include <gtest/gtest.h>

TEST(AddrRange, MatchesAddressesFieldByField) {
    struct {
        const char *list, *addr;
        int expect;
    } cases[] = {
        {"", "10.1.2.3", 0},
        {"10.1.2.3", "", 0},
        {"192.168.1-10.*", "192.168.5.77", 1},
        {"192.168.1-10.*", "192.168.11.1", 0},
        {"10.1", "10.1.200.3", 1},
        {"10.1", "10.10.2.3", 0},
        {"10.*.*.5", "10.9.9.5", 1},
        {"10.*.*.5", "10.9.9.6", 0},
        {"*-10.0.0.0", "11.0.0.0", 0},
        {"200-*", "250.1.1.1", 1},
        {"fe80::*", "fe80::1", 1},
        {"fe80::*", "fe81::1", 0},
        {"::1", "0:0:0:0:0:0:0:1", 1},
        {"10.1.2.3", "::ffff:10.1.2.3", 1},
        {"::ffff:10.1.2.3", "10.1.2.3", 1},
        {"::*", "::ffff:10.1.2.3", 0},
        {"*", "10.1.2.3", 1},
        {"*", "fe80::1", 1},
        {"1.2.3.4 10.1", "10.1.9.9", 1},
        {"ff", "ff::1", 1}, /* valid only as an IPv6 field */
        {"ff", "10.1.1.1", 0},
        {"10", "10.5.5.5", 1}, /* single field in the address's family */
        {"10.1.1.1", "hostA", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(withinAddrRange(c.list, c.addr), c.expect) << c.list << " / " << c.addr;
    EXPECT_EQ(withinAddrRange(nullptr, "10.1.2.3"), 1);
    EXPECT_EQ(withinAddrRange(nullptr, nullptr), 1);
    EXPECT_EQ(withinAddrRange("*", nullptr), 0);
}

TEST(AddrRange, ValidatesLists) {
    struct {
        const char *list;
        int expect;
    } cases[] = {
        {"1.2.3.4.5", 0},         {"300.1.1.1", 0}, {"1.2.3.x", 0},
        {"fe80::1::2", 0},        {"1.2.3-5.*", 1}, {"*-10.0.0.0", 1},
        {"0-*.1.1.1", 1},         {"fe80::*", 1},   {"1:2:3:4:5:6:7:8", 1},
        {"1:2:3:4::5:6:7:8", 0}, /* "::" stands for at least one field */
        {"1.2.3.4 5-1.1.1.1", 0}, {"", 1},          {"::", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(validateAddrRange(c.list), c.expect) << c.list;
    EXPECT_EQ(validateAddrRange(nullptr), 1);
}

TEST(AddrRange, ValidatesSingleFields) {
    struct {
        const char *field;
        int family, expect;
    } cases[] = {
        {"5-10", 1, 1}, {"*", 1, 1},    {"7-*", 1, 1},         {"10-5", 1, 0},  {"256", 1, 0},
        {"*5", 1, 0},   {"1-*5", 1, 0}, {"ffff", 2, 1},        {"10000", 2, 0}, {"a-f", 2, 1},
        {"ff", 1, 0},   {"5", 3, 0},    {"99999999999", 1, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(validateAddrValue(c.field, c.family), c.expect) << c.field << " family " << c.family;
}

TEST(AddrRange, ExpandsCompressedZeros) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"fe80::1", "fe80:0:0:0:0:0:0:1"}, {"::1", "0:0:0:0:0:0:0:1"},
        {"fe80::", "fe80:0:0:0:0:0:0:0"},  {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
        {"1:2::7:8", "1:2:0:0:0:0:7:8"},
    };
    for (auto &c : cases) {
        std::string text = c.in;
        EXPECT_STREQ(convertCompressZeros(text.data()), c.out) << c.in;
    }
    EXPECT_EQ(convertCompressZeros(nullptr), nullptr);
}

TEST(AddrRange, MappedFormAndFamilies) {
    char mixed[] = "::FFFF:10.1.2.3";
    EXPECT_EQ(isIPv4MappedIPv6Format(mixed), 1);
    EXPECT_STREQ(mixed, "::ffff:10.1.2.3");
    char plain[] = "::ffff:abcd";
    EXPECT_EQ(isIPv4MappedIPv6Format(plain), 0);
    char twice[] = "::ffff:::ffff:1.2.3.4";
    EXPECT_EQ(isIPv4MappedIPv6Format(twice), 0);
    EXPECT_EQ(isIPv4MappedIPv6Format(nullptr), 0);

    struct {
        const char *list;
        int family, expect;
    } cases[] = {
        {"fe80::*", AF_INET, 0},
        {"fe80::*", AF_INET6, 1},
        {"10.1 fe80::1", AF_INET, 1},
        {"10.1", AF_INET6, 0},
        {"::ffff:10.1.2.3", AF_INET6, 0},
        {"*", AF_INET6, 1},
        {"*", AF_INET, 1},
        {"", AF_INET, 0},
        {"10.1", AF_UNIX, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(isAddressRangeAvaileble4Family(c.list, c.family), c.expect) << c.list << " " << c.family;
    EXPECT_EQ(isAddressRangeAvaileble4Family(nullptr, AF_INET), 0);
}
