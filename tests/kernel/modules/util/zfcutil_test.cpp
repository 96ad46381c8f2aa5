/*
 * Checks how address lists are put in a preferred order, either by network masks or by address
 * family. Masks are given as text with blanks between entries or as a list parsed from such text;
 * reordering puts the first address that lies in a mask at the front and reports through its
 * return code what happened. The tests build their lists with the fake resolver's helper and
 * compare the order afterwards. Parsed mask lists and address lists are owned by the caller, who
 * has to free them.
 */
#include "kernel/modules/util/zfcutil.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"

using namespace tqtest;

namespace {

/* An address-info list of the given literals, canonical name on the head. */
struct List {
    // Reorder calls get the address of this member and may change it, so the destructor frees the
    // list from whatever entry leads it by then.
    struct addrinfo *head = nullptr;
    explicit List(const std::vector<std::string> &addrs, const char *canon = "host")
        : head(fakeAddrinfo(addrs, 0, canon)) {}
    ~List() { ns_freeaddrinfo(head); }
};

TEST(MaskBits, PrefixLengths) {
    // On success the text is cut at the slash; on failure it stays whole. Nothing after the slash
    // counts as 0, whereas 33, trailing letters and a number too large for an int are refused.
    struct {
        const char *entry;
        int rc, bits;
        const char *left;
    } cases[] = {
        {"10.0.0.0/8", 0, 8, "10.0.0.0"},
        {"10.0.0.0/", 0, 0, "10.0.0.0"},
        {"10.0.0.0/32", 0, 32, "10.0.0.0"},
        {"10.0.0.0/33", -1, 0, "10.0.0.0/33"},
        {"10.0.0.0", -1, 0, "10.0.0.0"},
        {"10.0.0.0/8x", -1, 0, "10.0.0.0/8x"},
        {"10.0.0.0/999999999999", -1, 0, "10.0.0.0/999999999999"},
    };
    for (const auto &c : cases) {
        // The text is changed in place, so each case works on a writable copy that includes the
        // terminator.
        std::vector<char> buf(c.entry, c.entry + strlen(c.entry) + 1);
        uint8_t bits = 0;
        EXPECT_EQ(getmaskbits(buf.data(), &bits), c.rc) << c.entry;
        if (c.rc == 0) {
            EXPECT_EQ(bits, c.bits) << c.entry;
        }
        EXPECT_STREQ(buf.data(), c.left);
    }
}

TEST(MaskText, Validation) {
    // Validation is strict: IPv4 with four parts, a prefix of at most 32, and exactly one blank
    // between entries. A blank at the end or a doubled one leaves an empty entry and fails. Null
    // counts as valid because masks are optional.
    struct {
        const char *text;
        int rc;
    } cases[] = {
        {nullptr, 0},
        {"10.1.0.0/16 192.168.0.0/24", 0},
        {"10.1/16", -1},
        {"10.1.0.0", -1},
        {"10.1.0.0/33", -1},
        {"fe80::/10", -1},
        {"10.1.0.0/16 ", -1},
        {"10.1.0.0/16  10.2.0.0/16", -1},
        {"10.1.0.0/16 bad.x.y.z/8", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zfc_validatemask(c.text), c.rc) << (c.text ? c.text : "(null)");
}

TEST(MaskText, ParsedListSkipsBadEntriesAndStopsAtEmptyOnes) {
    // A marker that is never dereferenced; finding it unchanged shows that null text succeeds
    // without touching the output.
    ZFC_IP_MASK_LIST list = (ZFC_IP_MASK_LIST)1;
    EXPECT_EQ(zfc_init_ip_mask_list(nullptr, &list), 0);
    EXPECT_EQ(list, (ZFC_IP_MASK_LIST)1);
    EXPECT_EQ(zfc_init_ip_mask_list("10.0.0.0/8", nullptr), -1);

    // "junk" is skipped and the walk goes on to the second mask. The doubled blank then makes an
    // empty entry, which ends the walk, so the third mask is not read and the count is 2.
    ASSERT_EQ(zfc_init_ip_mask_list("10.1.0.0/16 junk 192.168.0.0/24  172.16.0.0/12", &list), 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cnt, 2);
    EXPECT_EQ(list->masks[0].bits, 16);
    EXPECT_EQ(list->masks[1].bits, 24);
    EXPECT_EQ(list->masks[1].addr.ss_family, AF_INET);
    EXPECT_EQ(zfc_free_ip_mask_list(list), 0);
    EXPECT_EQ(zfc_free_ip_mask_list(nullptr), -1);

    /* An entry of 47 characters or more followed by more entries ends the walk. */
    std::string longEntry = "10.0.0.0/" + std::string(40, '0') + "8";
    ASSERT_EQ(zfc_init_ip_mask_list((longEntry + " 10.1.0.0/16").c_str(), &list), 0);
    EXPECT_EQ(list->cnt, 0);
    zfc_free_ip_mask_list(list);
}

TEST(MaskReorder, FirstMatchingAddressComesFirst) {
    struct {
        std::vector<std::string> addrs;
        const char *mask;
        int rc;
        std::vector<std::string> after;
    } cases[] = {
        {{"10.0.0.5", "192.168.10.7"}, "192.168.10.0/24", 1, {"192.168.10.7", "10.0.0.5"}},
        {{"10.2.0.1", "10.1.5.5"}, "10.1.0.0/16", 1, {"10.1.5.5", "10.2.0.1"}},
        {{"10.1.0.1", "10.1.0.2"}, "10.1.0.2/0", 1, {"10.1.0.2", "10.1.0.1"}},
        {{"10.1.0.1", "10.1.0.3"}, "10.1.0.2/0", 0, {"10.1.0.1", "10.1.0.3"}},
        {{"10.0.0.1", "10.9.0.1", "10.9.0.2"},
         "192.168.0.0/16 10.9.0.0/16",
         1,
         {"10.9.0.1", "10.0.0.1", "10.9.0.2"}},
        {{"10.0.0.1"}, "10.0.0.0/8", 1, {"10.0.0.1"}},
        {{"10.0.0.1", "10.0.0.2"}, nullptr, 0, {"10.0.0.1", "10.0.0.2"}},
    };
    for (const auto &c : cases) {
        List l(c.addrs);
        EXPECT_EQ(zfc_reorderaddrinfobymask(&l.head, c.mask), c.rc) << (c.mask ? c.mask : "(null)");
        EXPECT_EQ(addrsOf(l.head), c.after) << (c.mask ? c.mask : "(null)");
    }
    struct addrinfo *none = nullptr;
    EXPECT_EQ(zfc_reorderaddrinfobymask(&none, "10.0.0.0/8"), 0);
}

TEST(MaskReorder, ParsedListForm) {
    ZFC_IP_MASK_LIST masks = nullptr;
    ASSERT_EQ(zfc_init_ip_mask_list("10.1.0.0/16", &masks), 0);
    List two({"10.2.0.1", "10.1.5.5"}), one({"10.2.0.1"}), miss({"10.2.0.1", "10.3.0.1"});
    struct addrinfo *none = nullptr;
    EXPECT_EQ(zfc_reorderaddrinfobymask2(&two.head, masks), 1);
    EXPECT_EQ(addrsOf(two.head), (std::vector<std::string>{"10.1.5.5", "10.2.0.1"}));
    EXPECT_EQ(zfc_reorderaddrinfobymask2(&one.head, masks), 2);
    EXPECT_EQ(zfc_reorderaddrinfobymask2(&miss.head, masks), 0);
    EXPECT_EQ(zfc_reorderaddrinfobymask2(&none, masks), 0);
    EXPECT_EQ(zfc_reorderaddrinfobymask2(&two.head, nullptr), 3);
    zfc_free_ip_mask_list(masks);
}

/* Prefix lengths at and between byte boundaries, both families.  Each
 * candidate follows an address of the other family, so it comes first
 * exactly when it lies in the mask.  Lengths up to 32 are also given as
 * mask text. */
TEST(MaskReorder, PrefixLengthsOfBothFamilies) {
    struct {
        const char *mask;
        int bits;
        const char *addr;
        bool match;
    } cases[] = {
        {"2001:db8::", 0, "fe80::1", true},
        {"2001:db8::", 0, "2001:db8::", true},
        {"8000::", 1, "ffff::1", true},
        {"8000::", 1, "7fff::", false},
        {"fe00::", 7, "ff00::", true},
        {"fe00::", 7, "fc00::", false},
        {"fe00::", 8, "fe80::", true},
        {"fe00::", 8, "ff00::", false},
        {"fe80::", 9, "fec0::", true},
        {"fe80::", 9, "fe00::", false},
        {"2001:db8:0:1::", 64, "2001:db8:0:1:ffff::", true},
        {"2001:db8:0:1::", 64, "2001:db8:0:2::", false},
        {"2001:db8::2", 127, "2001:db8::3", true},
        {"2001:db8::2", 127, "2001:db8::4", false},
        {"2001:db8::2", 128, "2001:db8::2", true},
        {"2001:db8::2", 128, "2001:db8::3", false},
        {"10.1.0.2", 0, "10.1.0.2", true},
        {"10.1.0.2", 0, "10.1.0.3", false},
        {"128.0.0.0", 1, "200.1.1.1", true},
        {"128.0.0.0", 1, "127.0.0.1", false},
        {"254.0.0.0", 7, "255.0.0.1", true},
        {"254.0.0.0", 7, "252.0.0.1", false},
        {"10.0.0.0", 8, "10.255.0.1", true},
        {"10.0.0.0", 8, "11.0.0.1", false},
        {"10.128.0.0", 9, "10.192.0.1", true},
        {"10.128.0.0", 9, "10.64.0.1", false},
        {"10.1.0.2", 32, "10.1.0.2", true},
        {"10.1.0.2", 32, "10.1.0.3", false},
    };
    for (const auto &c : cases) {
        bool v6 = strchr(c.mask, ':') != nullptr;
        // An address of the other family cannot match, so the order changes only through the
        // candidate.
        const char *decoy = v6 ? "192.0.2.1" : "2001:db8:ffff::1";
        std::vector<std::string> before{decoy, c.addr}, after = before;
        if (c.match) after = {c.addr, decoy};
        std::string what = std::string(c.mask) + "/" + std::to_string(c.bits) + " " + c.addr;

        zfcIPMask_t m;
        memset(&m, 0, sizeof m);
        if (v6) {
            m.addr.ss_family = AF_INET6;
            ASSERT_EQ(inet_pton(AF_INET6, c.mask, &((struct sockaddr_in6 *)&m.addr)->sin6_addr), 1);
        } else {
            m.addr.ss_family = AF_INET;
            ASSERT_EQ(inet_pton(AF_INET, c.mask, &((struct sockaddr_in *)&m.addr)->sin_addr), 1);
        }
        m.bits = (uint8_t)c.bits;
        // Both the list and its one mask live on the stack, so they must not be handed to
        // zfc_free_ip_mask_list.
        zfcIPMaskList_t masks = {1, &m};
        List l(before);
        EXPECT_EQ(zfc_reorderaddrinfobymask2(&l.head, &masks), c.match ? 1 : 0) << what;
        EXPECT_EQ(addrsOf(l.head), after) << what;

        // 32 is the highest prefix accepted in text, for IPv6 masks as well; longer ones can be
        // tested only through the structure built above.
        if (c.bits <= 32) {
            std::string text = std::string(c.mask) + "/" + std::to_string(c.bits);
            List t(before);
            EXPECT_EQ(zfc_reorderaddrinfobymask(&t.head, text.c_str()), c.match ? 1 : 0) << what;
            EXPECT_EQ(addrsOf(t.head), after) << what;
        }
    }
}

TEST(MaskReorder, HostEntryForms) {
    struct in_addr a[3];
    inet_pton(AF_INET, "10.2.0.1", &a[0]);
    inet_pton(AF_INET, "10.3.0.1", &a[1]);
    inet_pton(AF_INET, "10.1.5.5", &a[2]);
    // A host entry holds pointers to raw 4-byte addresses. Reordering swaps these pointers and
    // leaves the bytes in a[] where they are.
    char *list[] = {(char *)&a[0], (char *)&a[1], (char *)&a[2], nullptr};
    struct hostent h;
    memset(&h, 0, sizeof h);
    h.h_addrtype = AF_INET;
    h.h_length = 4;
    h.h_addr_list = list;
    EXPECT_EQ(zfc_reorderaddrlistbymask(&h, nullptr), 3);
    // Runs before the matching case, while the list still has its first order; a miss must leave
    // it so.
    EXPECT_EQ(zfc_reorderaddrlistbymask(&h, "192.168.0.0/16"), 0);
    EXPECT_EQ(zfc_reorderaddrlistbymask(&h, "10.1.0.0/16"), 1);
    /* The match changed places with the first address. */
    EXPECT_EQ(h.h_addr_list[0], (char *)&a[2]);
    EXPECT_EQ(h.h_addr_list[1], (char *)&a[1]);
    EXPECT_EQ(h.h_addr_list[2], (char *)&a[0]);
    char *single[] = {(char *)&a[1], nullptr};
    h.h_addr_list = single;
    ZFC_IP_MASK_LIST masks = nullptr;
    ASSERT_EQ(zfc_init_ip_mask_list("10.1.0.0/16", &masks), 0);
    EXPECT_EQ(zfc_reorderaddrlistbymask2(&h, masks), 2);
    EXPECT_EQ(zfc_reorderaddrlistbymask2(&h, nullptr), 3);
    zfc_free_ip_mask_list(masks);
}

TEST(FamilyOrder, IPv4FirstOnAnIPv4OnlyHostAndTheNameStaysOnTheHead) {
    /* IPv6 support is off in tests, so IPv4 is the only usable family. */
    for (int options : {0, ZFC_PREFER_IPV6}) {
        List l({"fe80::1", "10.0.0.1", "::1", "10.0.0.2"}, "dual");
        ASSERT_EQ(zfc_reorderByOptions(&l.head, options), 0);
        // Usable IPv4 addresses go first, and within each family the given order is kept. Asking
        // for IPv6 changes nothing here.
        EXPECT_EQ(addrsOf(l.head), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "fe80::1", "::1"}));
        // The name was on the fe80::1 entry, which is no longer first. It has to move to the new
        // head, since that is where callers of getaddrinfo read it.
        ASSERT_NE(l.head->ai_canonname, nullptr);
        EXPECT_STREQ(l.head->ai_canonname, "dual");
    }
    // A missing pointer is an error, while a pointer to an empty list is a list with nothing to
    // do.
    EXPECT_EQ(zfc_reorderByOptions(nullptr, 0), -1);
    struct addrinfo *none = nullptr;
    EXPECT_EQ(zfc_reorderByOptions(&none, 0), 0);
}

/* A list of one family keeps its order whatever is preferred, the IPv6 one
 * too on a host where IPv6 is off. */
TEST(FamilyOrder, OneFamilyKeepsItsOrder) {
    struct {
        std::vector<std::string> addrs;
    } cases[] = {
        {{"10.0.0.3", "10.0.0.1", "10.0.0.2"}},
        {{"fe80::2", "::1", "fe80::1"}},
        {{"10.9.9.9"}},
    };
    for (const auto &c : cases)
        for (int options : {0, ZFC_PREFER_IPV6}) {
            List l(c.addrs, "one");
            ASSERT_EQ(zfc_reorderByOptions(&l.head, options), 0);
            EXPECT_EQ(addrsOf(l.head), c.addrs);
            ASSERT_NE(l.head->ai_canonname, nullptr);
            EXPECT_STREQ(l.head->ai_canonname, "one");
        }
}

TEST(FamilyOrder, NumericLookupThroughTheWrapper) {
    struct addrinfo hints, *res = nullptr;
    memset(&hints, 0, sizeof hints);
    // A numeric host needs no name lookup, so the result does not depend on a name service. The
    // zeroed hints leave the other fields at their neutral values.
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_family = AF_INET;
    ASSERT_EQ(zfc_getaddrinfoex("127.0.0.1", nullptr, &hints, &res, "127.0.0.0/8", 0), 0);
    EXPECT_EQ(addrsOf(res)[0], "127.0.0.1");
    zfc_freeaddrinfo(res);
}

} // namespace
