/*
 * Tests file operations that try a path as given and, when a host is passed, the same path below
 * that host's directory in an automounter tree. The fixture sets up such a tree in a scratch
 * directory, and TAV_AM_OPTIONS decides whether the tree is tried second, first or not at all.
 * After a call chosenPath names the path last used, and many checks rest on it. Both chosenPath
 * and the option are process-wide, so each test sets the option it needs before it calls.
 */
#include "base/lib/lib.automount.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

/* An automounter tree in a scratch directory: <net>/a holds what host
 * a.b.c exports, at the same paths as on that host. */
struct Automount : ::testing::Test {
    TempDir net, plain;
    struct addrinfo host;
    // ai_canonname is a plain char pointer, so the name sits in a writable array that lives as
    // long as host.
    char canon[16] = "a.b.c";
    std::string cwd;

    void SetUp() override {
        tqAmNetDir_ = net.path.c_str();
        memset(&host, 0, sizeof host);
        host.ai_canonname = canon;
        ASSERT_EQ(mkdir(net.file("a").c_str(), 0755), 0);
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        cwd = buf;
        options(nullptr);
    }
    void TearDown() override {
        options(nullptr);
        // A test may have moved the whole process into a scratch directory, so the old working
        // directory is restored before the directories go away.
        EXPECT_EQ(chdir(cwd.c_str()), 0);
    }
    static void options(const char *v) {
        // Frees the previous value, so paramValue must be null or come from malloc, as strdup's
        // result does.
        free(genParams_[TAV_AM_OPTIONS].paramValue);
        genParams_[TAV_AM_OPTIONS].paramValue = v != nullptr ? strdup(v) : nullptr;
    }
    /* A file at path p under the host's tree; returns the plain path p. */
    std::string exported(const std::string &p, const std::string &text) {
        std::string full = net.file("a") + p;
        // Creates each parent directory in turn. The search starts behind the slash that opens p,
        // so for p "/t/r/f" it makes a/t and then a/t/r. A mkdir that fails because the directory
        // exists is ignored.
        for (size_t i = net.file("a").size() + 1; (i = full.find('/', i)) != std::string::npos; i++)
            mkdir(full.substr(0, i).c_str(), 0755);
        net.write("a" + p, text);
        return p;
    }
};

TEST_F(Automount, PlainPathFirstUnlessAskedOtherwise) {
    std::string local = plain.write("f", "local");
    int fd = myopen_(local.data(), O_RDONLY, 0, &host);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(std::string(chosenPath), local);

    /* Only under the host's tree. */
    std::string p = exported(plain.path + "/only-there", "remote");
    struct stat st;
    // The plain path does not exist, so the call goes on to the tree. The size of 6 is the length
    // of "remote", which shows which file was found.
    EXPECT_EQ(mystat_(p.data(), &st, &host), 0);
    EXPECT_EQ(std::string(chosenPath), net.file("a") + p) << "the short name of a.b.c first";
    EXPECT_EQ(st.st_size, 6);
    EXPECT_EQ(mystat_(p.data(), &st, nullptr), -1) << "no host, no retry";
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Automount, OptionsChooseTheOrderOrForbidTheTree) {
    std::string p = exported(plain.path + "/both", "remote");
    plain.write("both", "local");
    // The file exists in both places with different text, so the text read tells which one was
    // opened. The last case shows that the option is found among other words and that AMNEVER
    // outweighs AMFIRST.
    const struct {
        const char *opts;
        bool viaTree;
    } cases[] = {{nullptr, false}, {"AMFIRST", true}, {"x AMNEVER AMFIRST", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opts ? c.opts : "(unset)");
        options(c.opts);
        FILE *f = myfopen_(p.data(), (char *)"r", &host);
        ASSERT_NE(f, nullptr);
        char buf[16] = "";
        ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
        fclose(f);
        EXPECT_STREQ(buf, c.viaTree ? "remote" : "local");
    }
    options("AMNEVER");
    std::string only = exported(plain.path + "/only", "x");
    struct stat st;
    EXPECT_EQ(mystat_(only.data(), &st, &host), -1) << "never under the tree";
    EXPECT_EQ(std::string(chosenPath), only);
}

TEST_F(Automount, PathsAlreadyUnderTheTreeAreNeverPrefixed) {
    // AMFIRST would put the prefix on an ordinary path at once. A path inside the tree, one under
    // /tmp_mnt and a relative one must still be used as they stand.
    options("AMFIRST");
    std::string under = net.file("a") + "/nothing";
    struct stat st;
    EXPECT_EQ(mystat_(under.data(), &st, &host), -1);
    EXPECT_EQ(std::string(chosenPath), under);
    std::string tmpMnt = "/tmp_mnt/none/x";
    EXPECT_EQ(mystat_(tmpMnt.data(), &st, &host), -1);
    EXPECT_EQ(std::string(chosenPath), tmpMnt);
    EXPECT_EQ(mystat_((char *)"relative", &st, &host), -1);
    EXPECT_STREQ(chosenPath, "relative");
}

TEST_F(Automount, HostWithoutATreeAndOverlongPaths) {
    char other[] = "zz";
    struct addrinfo none = host;
    none.ai_canonname = other;
    // The tree has no directory "zz", so there is nothing to prefix with and the answer is null.
    EXPECT_EQ(mountNet_(&none), nullptr);
    EXPECT_STREQ(mountNet_(&host), net.file("a").c_str());
    struct stat st;
    // The leading slash makes the path one character longer than AM_PATH_LEN.
    std::string longPath = "/" + std::string(AM_PATH_LEN, 'x');
    EXPECT_EQ(mystat_(longPath.data(), &st, &host), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(mystat_(nullptr, &st, &host), -1);
    EXPECT_EQ(errno, EFAULT);
}

TEST_F(Automount, UnlinkTellsWhichPathWasRemoved) {
    std::string f = plain.write("gone", "x");
    // The result tells where the file was: 1 for the plain path, 0 for the tree, -1 when nothing
    // was removed.
    EXPECT_EQ(myunlink_(f.data(), &host, 1), 1) << "the plain path at once";
    std::string p = exported(plain.path + "/tree-only", "x");
    EXPECT_EQ(myunlink_(p.data(), &host, 0), -1) << "no retry without doMount";
    EXPECT_EQ(myunlink_(p.data(), &host, 1), 0);
    EXPECT_EQ(access((net.file("a") + p).c_str(), F_OK), -1);
    EXPECT_EQ(myunlink_(f.data(), nullptr, 1), -1) << "already gone";
}

TEST_F(Automount, RenameAndDirectoriesUnderTheTree) {
    std::string p = exported(plain.path + "/r/from", "x");
    std::string to = plain.path + "/r/to";
    // Both names must get the same prefix, since the source exists only in the tree and the result
    // is looked for there.
    EXPECT_EQ(myrename_(p.data(), to.data(), &host), 0);
    EXPECT_EQ(readFile(net.file("a") + to), "x");

    std::string d = plain.path + "/r/sub";
    options("AMFIRST");
    EXPECT_EQ(mymkdir_(d.data(), 0700, &host), 0);
    struct stat st;
    EXPECT_EQ(stat((net.file("a") + d).c_str(), &st), 0) << "made under the tree first";
    EXPECT_EQ(mychmod_(d.data(), 0750, &host), 0);
    EXPECT_EQ(stat((net.file("a") + d).c_str(), &st), 0);
    // chmod is not subject to the umask, so the mode can be compared exactly.
    EXPECT_EQ(st.st_mode & 0777, 0750u);

    options(nullptr);
    // plain has no directory r, so the plain attempt fails and the tree is used. The next call
    // goes to a plain path that exists, and chosenPath must follow it back.
    EXPECT_EQ(mychdir_(d.data(), &host), 0);
    EXPECT_EQ(std::string(chosenPath), net.file("a") + d);
    EXPECT_EQ(mychdir_(plain.path.data(), &host), 0);
    EXPECT_EQ(std::string(chosenPath), plain.path);
}

} // namespace
