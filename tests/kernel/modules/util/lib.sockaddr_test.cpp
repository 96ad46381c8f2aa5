/*
 * Checks the helpers that read, change, compare, print, parse and convert IPv4 and IPv6 socket
 * addresses held in a sockaddr_storage, and the address lookup built on them. Small builders make
 * the input, among them an address of a family that is neither of the two, which the helpers have
 * to refuse. Whether IPv6 text and lookups are accepted depends on a switch shared by the whole
 * process; tests that start with it off need a process in which nothing has turned it on yet.
 */
#include "kernel/modules/util/lib.sockaddr.h"

#include <arpa/inet.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// The port is given in host order and stored in network order. A bad literal is reported with its
// text, but the test goes on with the address as it then stands.
sockaddr_storage v4(const char *text, uint16_t port = 0) {
    sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    auto *a = reinterpret_cast<sockaddr_in *>(&ss);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    EXPECT_EQ(inet_pton(AF_INET, text, &a->sin_addr), 1) << text;
    return ss;
}

sockaddr_storage v6(const char *text, uint16_t port = 0) {
    sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    EXPECT_EQ(inet_pton(AF_INET6, text, &a->sin6_addr), 1) << text;
    return ss;
}

// AF_UNIX stands for every family that the helpers do not handle.
sockaddr_storage unknownFamily() {
    sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_family = AF_UNIX;
    return ss;
}

TEST(SockaddrFields, SizePortAndFamiliesOutsideIPv4AndIPv6) {
    sockaddr_storage a4 = v4("10.0.0.1"), a6 = v6("::1"), ux = unknownFamily();
    // 16 and 28 are the sizes of sockaddr_in and sockaddr_in6, the lengths that socket calls
    // expect, and not the larger size of the storage.
    EXPECT_EQ(sockaddr_size(&a4), 16);
    EXPECT_EQ(sockaddr_size(&a6), 28);
    EXPECT_EQ(sockaddr_size(&ux), -1);
    EXPECT_EQ(sockaddr_size(nullptr), -1);

    /* Ports go in and come out in network order, unconverted. */
    EXPECT_EQ(sockaddr_setport(&a4, htons(40000)), 0);
    EXPECT_EQ(sockaddr_getport(&a4), htons(40000));
    EXPECT_EQ(sockaddr_setport(&a6, htons(7)), 0);
    EXPECT_EQ(sockaddr_getport(&a6), htons(7));
    // A negative port is refused before anything is written: the next line still finds 40000.
    EXPECT_EQ(sockaddr_setport(&a4, -1), -1);
    EXPECT_EQ(sockaddr_getport(&a4), htons(40000));
    EXPECT_EQ(sockaddr_setport(&ux, 5), -1);
    EXPECT_EQ(sockaddr_getport(&ux), -1);
    EXPECT_EQ(sockaddr_getport(nullptr), -1);
}

TEST(SockaddrSpecial, WildcardAndLoopbackInBothFamilies) {
    struct {
        sockaddr_storage addr;
        int kind;
        int expect;
    } cases[] = {
        {v4("0.0.0.0"), SOCKADDR_ANY, 1},
        {v4("0.0.0.0"), SOCKADDR_LOOPBACK, 0},
        {v4("127.0.0.1"), SOCKADDR_LOOPBACK, 1},
        {v4("127.0.0.2"), SOCKADDR_LOOPBACK, 0},
        {v6("::"), SOCKADDR_ANY, 1},
        {v6("::1"), SOCKADDR_LOOPBACK, 1},
        {v6("::ffff:127.0.0.1"), SOCKADDR_LOOPBACK, 1},
        {v6("::ffff:127.0.0.1"), SOCKADDR_ANY, 0},
        {v6("::2"), SOCKADDR_LOOPBACK, 0},
        {v4("127.0.0.1"), 3, 0},
        {unknownFamily(), SOCKADDR_ANY, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(sockaddr_isaddrspecial(&c.addr, c.kind), c.expect) << c.kind;
    EXPECT_EQ(sockaddr_isaddrspecial(nullptr, SOCKADDR_ANY), 0);

    // Only the address is replaced; family and port 99 stay, so a caller can set the port before
    // or after.
    sockaddr_storage a = v4("10.1.2.3", 99);
    ASSERT_EQ(sockaddr_setaddrspecial(&a, SOCKADDR_LOOPBACK), 0);
    sockaddr_storage loop = v4("127.0.0.1");
    EXPECT_EQ(sockaddr_cmpaddr(&a, &loop), 0);
    EXPECT_EQ(sockaddr_getport(&a), htons(99));
    sockaddr_storage b = v6("fe80::1", 5);
    ASSERT_EQ(sockaddr_setaddrspecial(&b, SOCKADDR_ANY), 0);
    EXPECT_TRUE(sockaddr_isaddrspecial(&b, SOCKADDR_ANY));
    EXPECT_EQ(sockaddr_getport(&b), htons(5));
    // Setting reports an unknown kind with -1, while the query above answers a plain 0.
    EXPECT_EQ(sockaddr_setaddrspecial(&b, 0), -1);
    sockaddr_storage ux = unknownFamily();
    EXPECT_EQ(sockaddr_setaddrspecial(&ux, SOCKADDR_ANY), -1);
}

TEST(SockaddrCompare, ByteOrderFamiliesAndMappedAddresses) {
    // Port 2 on hi is there for the port comparisons at the end, which need one pair that differs.
    sockaddr_storage a = v4("10.1.2.3", 1), b = v4("10.1.2.4", 1), hi = v4("200.0.0.1", 2);
    sockaddr_storage m = v6("::ffff:10.1.2.3", 1), ux = unknownFamily();
    EXPECT_EQ(sockaddr_cmpaddr(&a, &a), 0);
    EXPECT_EQ(sockaddr_cmpaddr(&a, &b), -1);
    EXPECT_EQ(sockaddr_cmpaddr(&b, &a), 1);
    EXPECT_EQ(sockaddr_cmpaddr(&hi, &a), 1); /* unsigned bytes: 200 > 10 */
    // Different families, an unsupported family and null also give -1, in either argument order.
    // The result therefore means "smaller" only for two addresses of one family and cannot serve
    // as a sort order for mixed lists.
    EXPECT_EQ(sockaddr_cmpaddr(&a, &m), -1); /* families differ */
    EXPECT_EQ(sockaddr_cmpaddr(&m, &a), -1);
    EXPECT_EQ(sockaddr_cmpaddr(&ux, &ux), -1);
    EXPECT_EQ(sockaddr_cmpaddr(nullptr, &a), -1);

    EXPECT_EQ(sockaddr_cmpaddr2(&a, &m), 0);
    EXPECT_EQ(sockaddr_cmpaddr2(&m, &a), 0);
    EXPECT_EQ(sockaddr_cmpaddr2(&b, &m), 1);
    sockaddr_storage plain6 = v6("2001:db8::1");
    EXPECT_EQ(sockaddr_cmpaddr2(&a, &plain6), -1);

    EXPECT_EQ(sockaddr_cmpport(&a, &b), 0);
    // Ports are compared for equality alone: 1 against 2 gives 1, not -1, since -1 is kept for
    // differing or unsupported families.
    EXPECT_EQ(sockaddr_cmpport(&a, &hi), 1);
    EXPECT_EQ(sockaddr_cmpport(&a, &m), -1);
    EXPECT_EQ(sockaddr_cmpport(&ux, &ux), -1);
}

TEST(SockaddrText, NumericFormWithAndWithoutPort) {
    char buf[64];
    sockaddr_storage a = v4("10.0.0.1", 40000), z = v4("10.0.0.1", 0), s = v6("2001:db8::5", 80);
    EXPECT_STREQ(sockaddr_ntop_address(&a, buf, sizeof buf, 1), "10.0.0.1:40000");
    EXPECT_STREQ(sockaddr_ntop_address(&a, buf, sizeof buf, 0), "10.0.0.1");
    // A port of 0 counts as not set and is left out even when the port is asked for.
    EXPECT_STREQ(sockaddr_ntop_address(&z, buf, sizeof buf, 1), "10.0.0.1");
    // An IPv6 address gets no brackets, so the port looks like one more group of the address.
    EXPECT_STREQ(sockaddr_ntop_address(&s, buf, sizeof buf, 1), "2001:db8::5:80");
    /* "10.0.0.1" + ":40000" is 14 characters: it needs 15 bytes. */
    EXPECT_STREQ(sockaddr_ntop_address(&a, buf, 14, 1), "10.0.0.1");
    EXPECT_STREQ(sockaddr_ntop_address(&a, buf, 15, 1), "10.0.0.1:40000");
    EXPECT_EQ(sockaddr_ntop_address(&a, buf, 5, 1), nullptr); /* address alone does not fit */
    EXPECT_EQ(sockaddr_ntop_address(&a, buf, 0, 1), nullptr);
    EXPECT_EQ(sockaddr_ntop_address(&a, nullptr, 10, 1), nullptr);
    EXPECT_EQ(sockaddr_ntop_address(nullptr, buf, 10, 1), nullptr);
    sockaddr_storage ux = unknownFamily();
    EXPECT_EQ(sockaddr_ntop_address(&ux, buf, sizeof buf, 1), nullptr);
}

TEST(SockaddrText, ParsingFollowsTheIPv6Switch) {
    sockaddr_storage a = v4("1.1.1.1", 77);
    // Parsing replaces family and address but leaves the port that was there.
    ASSERT_EQ(sockaddr_pton(&a, "192.168.1.9"), 0);
    EXPECT_EQ(a.ss_family, AF_INET);
    EXPECT_EQ(sockaddr_getport(&a), htons(77)); /* port untouched */
    sockaddr_storage want = v4("192.168.1.9");
    EXPECT_EQ(sockaddr_cmpaddr(&a, &want), 0);

    EXPECT_EQ(sockaddr_pton(&a, "2001:db8::1"), -1); /* IPv6 support is off at start */
    // A refused text leaves the earlier address family in place.
    EXPECT_EQ(a.ss_family, AF_INET);
    controlSupport4IPv6(1);
    ASSERT_EQ(sockaddr_pton(&a, "2001:db8::1"), 0);
    EXPECT_EQ(a.ss_family, AF_INET6);
    // IPv6 is switched on by now, so "::g" fails because of its bad digit and not because of the
    // switch. Host names are not resolved, and "1.2.3" is not completed to four parts.
    for (const char *bad : {"", "host.example", "1.2.3", "::g"})
        EXPECT_EQ(sockaddr_pton(&a, bad), -1) << bad;
    EXPECT_EQ(sockaddr_pton(&a, nullptr), -1);
    EXPECT_EQ(sockaddr_pton(nullptr, "1.2.3.4"), -1);

    EXPECT_TRUE(straddr_isIPv4("1.2.3.4"));
    EXPECT_FALSE(straddr_isIPv4("::1"));
    EXPECT_TRUE(straddr_isIPv6("::1"));
    EXPECT_FALSE(straddr_isIPv6("1.2.3.4"));
    EXPECT_FALSE(straddr_isIPv4(nullptr));
    EXPECT_FALSE(straddr_isIPv6(nullptr));
}

TEST(SockaddrMapped, ConversionBothWays) {
    sockaddr_storage a = v4("10.1.2.3", 4242), out;
    // The pattern of 0xaa bytes shows that the conversion writes flow info and scope id itself;
    // fields it left alone would not read as 0 below.
    memset(&out, 0xaa, sizeof out);
    ASSERT_EQ(convertToIPv4MappedIPv6_r(&a, &out), 0);
    auto *s6 = reinterpret_cast<sockaddr_in6 *>(&out);
    EXPECT_EQ(s6->sin6_family, AF_INET6);
    EXPECT_EQ(s6->sin6_port, htons(4242));
    EXPECT_EQ(s6->sin6_flowinfo, 0u);
    EXPECT_EQ(s6->sin6_scope_id, 0u);
    sockaddr_storage want = v6("::ffff:10.1.2.3");
    EXPECT_EQ(sockaddr_cmpaddr(&out, &want), 0);
    // out holds the IPv6 result by now, so it serves as the wrong input.
    EXPECT_EQ(convertToIPv4MappedIPv6_r(&out, &a), -1); /* input must be IPv4 */
    EXPECT_EQ(convertToIPv4MappedIPv6_r(nullptr, &out), -1);
    EXPECT_EQ(convertToIPv4MappedIPv6(nullptr), nullptr);

    // There and back must give the same family, address and port. Going back works for mapped
    // addresses only, so the plain IPv4 address further down yields null.
    sockaddr_storage *back = convertFromIPv4MappedIPv6(convertToIPv4MappedIPv6(&a));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ss_family, AF_INET);
    EXPECT_EQ(sockaddr_cmpaddr(back, &a), 0);
    EXPECT_EQ(sockaddr_getport(back), htons(4242));
    EXPECT_EQ(convertFromIPv4MappedIPv6(&a), nullptr);
    EXPECT_EQ(convertFromIPv4MappedIPv6(nullptr), nullptr);
}

TEST(SockaddrLookup, PassiveWildcardNeedsNoResolver) {
    // A null host with AI_PASSIVE yields one wildcard entry. It is released with the system's
    // freeaddrinfo, so it has to be built in a form which that function can free.
    addrinfo *list = nullptr;
    ASSERT_EQ(my_getaddrinfo_(nullptr, 0, AI_PASSIVE, AF_INET, SOCK_STREAM, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ai_next, nullptr);
    EXPECT_EQ(list->ai_family, AF_INET);
    EXPECT_EQ(list->ai_socktype, SOCK_STREAM);
    EXPECT_EQ(list->ai_canonname, nullptr);
    EXPECT_EQ((int)list->ai_addrlen, 16);
    auto *ss = reinterpret_cast<sockaddr_storage *>(list->ai_addr);
    EXPECT_TRUE(sockaddr_isaddrspecial(ss, SOCKADDR_ANY));
    EXPECT_EQ(sockaddr_getport(ss), 0);
    freeaddrinfo(list);

    /* The port goes into the entry in network order. */
    ASSERT_EQ(my_getaddrinfo_(nullptr, 6000, AI_PASSIVE, AF_INET, SOCK_DGRAM, &list), 0);
    EXPECT_EQ(sockaddr_getport(reinterpret_cast<sockaddr_storage *>(list->ai_addr)), htons(6000));
    freeaddrinfo(list);
}

TEST(SockaddrLookup, IPv6FamilyAsksForIPv4WhileSupportIsOff) {
    addrinfo *list = nullptr;
    ASSERT_EQ(my_getaddrinfo_("127.0.0.1", 80, AI_NUMERICHOST, AF_INET6, SOCK_STREAM, &list), 0);
    for (addrinfo *ai = list; ai; ai = ai->ai_next)
        EXPECT_EQ(ai->ai_family, AF_INET);
    EXPECT_EQ(sockaddr_getport(reinterpret_cast<sockaddr_storage *>(list->ai_addr)), htons(80));
    freeaddrinfo(list);

    controlSupport4IPv6(1);
    // The pointer still refers to the list just freed; clearing it keeps the conditional free
    // below from releasing that list again if the failing call writes nothing.
    list = nullptr;
    EXPECT_NE(my_getaddrinfo_("127.0.0.1", 80, AI_NUMERICHOST, AF_INET6, SOCK_STREAM, &list), 0);
    if (list) freeaddrinfo(list);
    ASSERT_EQ(my_getaddrinfo_(nullptr, 0, AI_PASSIVE, AF_INET6, SOCK_STREAM, &list), 0);
    EXPECT_EQ(list->ai_family, AF_INET6);
    EXPECT_EQ((int)list->ai_addrlen, 28);
    freeaddrinfo(list);
}

TEST(SockaddrProbe, IPv6IsUnusableWhileSupportIsOffAndIPv4IsKept) {
    EXPECT_EQ(ipv6enabled(), 0);
    int first = ipv4enabled();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(ipv4enabled(), first);
}

} // namespace
