#include "kernel/modules/util/lib.dnscache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/nomem.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

class DnsCacheFile : public ::testing::Test {
  protected:
    TempDir dir;
    std::string file;
    void start(bool on = true, const char *hosts = "10.0.0.3 filehost\n") {
        fakeResolverInstall();
        fakeResolverAdd("hostb.dom", {"hostb.dom", {"10.0.0.2"}});
        fakeResolverAdd("hb", {"hostb.dom", {"10.0.0.2"}});
        fakeResolverAdd("lo", {"lo", {"127.0.0.1"}});
        dir.write("hosts", hosts);
        file = dir.file(".hosts.dnscache");
        setDaemonMode(1);
        ns_initarg_t a = noArgs();
        a.confDir = S(dir.path.c_str());
        a.tavDnsCache = on ? 1 : 0;
        ns_init_(&a);
    }
};

TEST_F(DnsCacheFile, WritesOnlyResolverNamesWithTheirAliases) {
    start();
    char path[4096];
    getDNSCachingFilePath(path, sizeof path);
    EXPECT_EQ(std::string(path), file);
    for (const char *n : {"hostb.dom", "hb", "lo", "filehost"})
        ASSERT_TRUE(lookup(n).found) << n;
    ASSERT_EQ(flushHostDNSNameCacheToFile(), 0);
    EXPECT_EQ(readFile(file), "10.0.0.2\thostb.dom\thb\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_NE(access((file + ".swap." + std::to_string(getpid())).c_str(), F_OK), 0);
}

TEST_F(DnsCacheFile, NothingToWriteLeavesTheFileAlone) {
    start();
    dir.write(".hosts.dnscache", "kept\n");
    ASSERT_TRUE(lookup("filehost").found);
    EXPECT_EQ(flushHostDNSNameCacheToFile(), 0);
    EXPECT_EQ(readFile(file), "kept\n");
}

/* Storage running out at any step of a flush leaves the file as it was and
 * no temporary file behind; once storage suffices, the flush writes. */
TEST_F(DnsCacheFile, RunningOutOfStorageKeepsTheOldFile) {
    start();
    dir.write(".hosts.dnscache", "kept\n");
    ASSERT_TRUE(lookup("hostb.dom").found);
    ASSERT_TRUE(lookup("hb").found);
    const std::string swap = file + ".swap." + std::to_string(getpid());
    int rc = -1;
    long after = 0;
    for (; after < 500 && rc != 0; after++) {
        nomem::failed = 0;
        {
            nomem::Failing f(after);
            rc = flushHostDNSNameCacheToFile();
        }
        if (nomem::failed == 0) break; /* nothing failed: the flush ran through */
        EXPECT_EQ(rc, -1) << "after " << after;
        EXPECT_EQ(readFile(file), "kept\n") << "after " << after;
        EXPECT_NE(access(swap.c_str(), F_OK), 0) << "after " << after;
    }
    EXPECT_GT(after, 0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(file), "10.0.0.2\thostb.dom\thb\n");
}

TEST_F(DnsCacheFile, LoadsAtStartAndRebuildForgetsIt) {
    dir.write(".hosts.dnscache", "10.0.0.8\tcached.dom\tcachedalias\n");
    start();
    Lookup l = lookup("cachedalias");
    ASSERT_TRUE(l.found);
    EXPECT_EQ(l.official, "cached.dom");
    EXPECT_EQ(fakeResolverCalls("cachedalias"), 0);

    fakeResolverAdd("cachedalias", {"cached.dom", {"10.0.0.80"}});
    ns_rebuildHostCache();
    l = lookup("cachedalias");
    EXPECT_EQ(fakeResolverCalls("cachedalias"), 1);
    EXPECT_EQ(l.addrs, std::vector<std::string>{"10.0.0.80"});
    EXPECT_TRUE(lookup("filehost").found); /* the hosts file is back */
    EXPECT_EQ(fakeResolverCalls("filehost"), 0);
}

TEST_F(DnsCacheFile, PeriodicFlushKeepsToTheInterval) {
    start();
    ASSERT_TRUE(lookup("hostb.dom").found);
    checkDNSCacheFlush("50"); /* the first check always writes */
    EXPECT_EQ(readFile(file), "10.0.0.2\thostb.dom\n");
    ASSERT_TRUE(lookup("hb").found);
    fakeClockAdvance(50);
    checkDNSCacheFlush("50");
    EXPECT_EQ(readFile(file), "10.0.0.2\thostb.dom\n");
    fakeClockAdvance(1);
    checkDNSCacheFlush("50");
    EXPECT_EQ(readFile(file), "10.0.0.2\thostb.dom\thb\n");
    fakeClockAdvance(1000);
    ASSERT_TRUE(lookup("lo").found);
    checkDNSCacheFlush("0"); /* below 1: never */
    EXPECT_EQ(readFile(file), "10.0.0.2\thostb.dom\thb\n");
}

TEST_F(DnsCacheFile, FileOffInDaemonModeRemovesIt) {
    dir.write(".hosts.dnscache", "10.0.0.8\tcached.dom\n");
    start(false);
    EXPECT_FALSE(lookup("cached.dom").found); /* not loaded */
    checkDNSCacheFlush(nullptr);
    EXPECT_NE(access(file.c_str(), F_OK), 0);
}

TEST_F(DnsCacheFile, ALinkAtTheTemporaryNameIsNotFollowed) {
    start();
    ASSERT_TRUE(lookup("hostb.dom").found);
    std::string victim = dir.file("victim");
    dir.write("victim", "precious\n");
    ASSERT_EQ(symlink(victim.c_str(), (file + ".swap." + std::to_string(getpid())).c_str()), 0);
    ASSERT_EQ(flushHostDNSNameCacheToFile(), 0);
    EXPECT_EQ(readFile(victim), "precious\n");
    EXPECT_EQ(readFile(file), "10.0.0.2\thostb.dom\n");
}

} // namespace
