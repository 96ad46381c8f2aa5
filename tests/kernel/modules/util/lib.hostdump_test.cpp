#include "kernel/modules/util/lib.dnscache.h"

#include <arpa/inet.h>
#include <stdarg.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/modules/util/lib.dnscache.int.h"
#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

std::vector<std::string> sink;

void collect(int, const char *fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    sink.push_back(buf);
}

class HostDump : public ::testing::Test {
  protected:
    void SetUp() override {
        sink.clear();
        fakeResolverInstall();
        fakeResolverAdd("hosta", {"hosta.dom1", {"10.0.0.1"}});
        fakeResolverAdd("hosta.dom1", {"hosta.dom1", {"10.0.0.1"}});
        fakeResolverAdd("hostb", {"hostb", {"10.0.0.2"}});
        ns_initarg_t a = noArgs();
        a.syslogFunctionP = collect;
        ns_init_(&a);
    }
    static std::string table(const char *name, int *rc) {
        char *buf = nullptr;
        *rc = ns_getHostCacheStr(name, &buf);
        std::string out = buf ? buf : "(null)";
        free(buf);
        return out;
    }
    static int keyLines() {
        int n = 0;
        for (const std::string &l : sink)
            n += l.rfind("Key:", 0) == 0;
        return n;
    }
};

TEST_F(HostDump, EmptyCacheFailsBothViews) {
    int rc;
    EXPECT_EQ(table("ALL_HOSTS", &rc), "(null)");
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(ns_logHostCache("ALL_HOSTS", ""), -1);
    EXPECT_EQ(ns_logHostCache("", ""), -1);
    EXPECT_EQ(ns_getHostCacheStr(nullptr, nullptr), -1);
}

TEST_F(HostDump, OneHostByItsShortKey) {
    ASSERT_TRUE(lookup("hosta").found);
    /* A second entry under the same key, as another domain's host of the
     * same short name would make. */
    NsCacheArray &arr = nsState().nameCache["hosta"];
    ASSERT_EQ(arr.size(), 1u);
    nameCacheEntry_t *e = (nameCacheEntry_t *)calloc(1, sizeof *e);
    snprintf(e->hname, sizeof e->hname, "hosta.dom2");
    int err = 0;
    e->ai = dupAddrinfo(arr[0]->ai, &err);
    arr.push_back(e);
    int rc;
    std::string t = table("hosta.dom1", &rc);
    EXPECT_EQ(t, "KEY HOSTNAME OFFICIALNAME IP\n"
                 "hosta hosta hosta.dom1 10.0.0.1\n"
                 "hosta hosta.dom2 hosta.dom1 10.0.0.1\n");
    EXPECT_EQ(rc, (int)t.size());

    EXPECT_EQ(ns_logHostCache("hosta.dom1", ""), 0);
    ASSERT_EQ(keyLines(), 1); /* the key's first suitable entry only */
    EXPECT_EQ(sink[sink.size() - 2], "Host cache information for host hosta:");
    EXPECT_EQ(sink.back().rfind("Key:hosta Host name:hosta.dom1 IP:10.0.0.1 Update time:", 0), 0u)
        << sink.back();

    EXPECT_EQ(table("nohost", &rc), "(null)");
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(ns_logHostCache("nohost", ""), -1);
}

TEST_F(HostDump, AllHostsToAFileWithOneTitle) {
    ASSERT_TRUE(lookup("hosta").found);
    ASSERT_TRUE(lookup("hostb").found);
    TempDir dir;
    std::string log = dir.file("cache.log");
    EXPECT_EQ(ns_logHostCache("ALL_HOSTS", log.c_str()), 0);
    std::string text = readFile(log);
    EXPECT_EQ(text[0], '\n');
    size_t title = text.find("Host cache information for all hosts:\n");
    ASSERT_NE(title, std::string::npos);
    EXPECT_EQ(text.find("Host cache information", title + 1), std::string::npos);
    EXPECT_NE(text.find("Key:hosta Host name:hosta.dom1 IP:10.0.0.1"), std::string::npos);
    EXPECT_NE(text.find("Key:hostb Host name:hostb IP:10.0.0.2"), std::string::npos);
    EXPECT_EQ(keyLines(), 0); /* nothing went to the log sink */

    sink.clear();
    EXPECT_EQ(ns_logHostCache("ALL_HOSTS", ""), 0);
    EXPECT_EQ(keyLines(), 2);
    EXPECT_EQ(access(dir.file("").c_str(), F_OK), 0);
}

TEST_F(HostDump, KeysWithoutUsableEntries) {
    NsState &s = nsState();
    nameCacheEntry_t *e = (nameCacheEntry_t *)calloc(1, sizeof *e);
    snprintf(e->hname, sizeof e->hname, "nocanon");
    e->ai = (struct addrinfo *)calloc(1, sizeof(struct addrinfo)); /* no canonical name */
    s.nameCache["nocanon"].push_back(e);
    int rc;
    EXPECT_EQ(table("ALL_HOSTS", &rc), "KEY HOSTNAME OFFICIALNAME IP\n");
    EXPECT_EQ(rc, 29);
    EXPECT_EQ(ns_logHostCache("ALL_HOSTS", ""), 0);
    EXPECT_EQ(keyLines(), 0);

    /* A key left without data fails the whole listing after the rest. */
    ASSERT_TRUE(lookup("hostb").found);
    s.nameCache["empty"];
    EXPECT_EQ(table("ALL_HOSTS", &rc), "(null)");
    EXPECT_EQ(rc, -1);
    sink.clear();
    EXPECT_EQ(ns_logHostCache("ALL_HOSTS", ""), -1);
    EXPECT_EQ(keyLines(), 1);
}

TEST(StringCat, GrowsByStepsOrByThePiece) {
    int size = 4;
    char *buf = (char *)calloc(1, (size_t)size);
    buf = stringCat(buf, "abc", 3, &size);
    EXPECT_EQ(size, 4);
    buf = stringCat(buf, "d", 1, &size);
    EXPECT_EQ(size, 68);
    std::string big(100, 'x');
    buf = stringCat(buf, big.c_str(), 100, &size);
    EXPECT_EQ(size, 169);
    EXPECT_EQ(std::string(buf), "abcd" + big);
    EXPECT_EQ(stringCat(buf, nullptr, 1, &size), nullptr); /* buf is freed */
    EXPECT_EQ(stringCat(nullptr, "a", 1, &size), nullptr);
}

} // namespace

TEST(AddrKey, WordsOfTheAddressInDecimal) {
    struct Case {
        int family;
        const char *addr;
        const char *key; /* nullptr: no key */
    };
    /* the words are taken in host order: the texts below hold for a
     * little-endian machine, as the key's users only compare keys made here */
    const Case cases[] = {
        {AF_INET, "10.0.0.1", "_ADDR_=16777226"},
        {AF_INET, "0.0.0.0", "_ADDR_=0"},
        {AF_INET, "255.255.255.255", "_ADDR_=4294967295"},
        {AF_INET6, "::ffff:10.0.0.1", "_ADDR_=16777226"}, /* the same key as its IPv4 form */
        {AF_INET6, "::1", "_ADDR_=0 0 0 16777216"},
        {AF_INET6, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
         "_ADDR_=4294967295 4294967295 4294967295 4294967295"},
        {AF_UNIX, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        struct sockaddr_storage ss {};
        ss.ss_family = (sa_family_t)c.family;
        if (c.family == AF_INET) {
            ASSERT_EQ(inet_pton(AF_INET, c.addr, &((struct sockaddr_in *)&ss)->sin_addr), 1) << c.addr;
        } else if (c.family == AF_INET6) {
            ASSERT_EQ(inet_pton(AF_INET6, c.addr, &((struct sockaddr_in6 *)&ss)->sin6_addr), 1) << c.addr;
        }
        std::string key = "old";
        bool made = nsAddrKey(&ss, key);
        EXPECT_EQ(made, c.key != nullptr) << (c.addr ? c.addr : "unix");
        if (c.key) {
            EXPECT_EQ(key, c.key) << c.addr;
        }
    }
}
