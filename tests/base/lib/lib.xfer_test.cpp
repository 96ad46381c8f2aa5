/*
 * Checks file transfer and its helpers: parsing transfer arguments, local copies, the remote shell
 * and copy command fallbacks, directory creation and removal, access checks and paired paths. The
 * Xfer fixture prepares the environment, a fake resolver and a configuration file before it starts
 * the library, so tests change settings through the parameter table afterwards. Remote programs
 * are shell scripts written to a directory at the front of PATH; they record their arguments in
 * the work directory, where the tests read them back. Nothing leaves this host.
 */
#include "base/lib/lib.xfer.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"
#include "tests/base/lib/xfertest.h"

using namespace tqtest;

namespace {

/* A started library on host xferlocal, without the remote execution
 * client. */
struct Xfer : ::testing::Test {
    TempDir etc, envdir, work, bin;
    std::vector<std::unique_ptr<EnvGuard>> env;
    std::string me;

    void SetUp() override {
        // The library gets a pointer into the fixture's string, which is valid only as long as the
        // fixture lives.
        tqEtcDir_ = etc.path.c_str();
        setEnv("TAV_ENVDIR", envdir.path.c_str());
        for (const char *n :
             {"KEP_ENVDIR", "KEP_CONFDIR", "KEP_SERVERDIR", "TAV_CONFDIR", "TAV_SERVERDIR", "TAV_LOG_MASK",
              "TAV_LOGDIR", "TAV_ENABLE_KEP", "KEP_RSH", "TAV_REMOTE_COPY_CMD", "TAV_AUTH", "TAV_GAX_PORT"})
            setEnv(n, nullptr);
        setEnv("VIRTUAL_HOSTNAME", "xferlocal");
        // The fixture's directory comes first, so that a script named rsh is found before any real
        // one. The old PATH is still needed for the tools the scripts call.
        setEnv("PATH", (bin.path + ":" + getenv("PATH")).c_str());
        fakeResolverInstall();
        fakeResolverAdd("xferlocal", {"xferlocal", {"127.0.0.1"}});
        // The official name differs from the name asked for, which lets a test see that parsing
        // returns the resolved one.
        fakeResolverAdd("hostb", {"hostb.example", {"127.0.0.2"}});
        fakeResolverAdd("otherhost", {"otherhost", {"127.0.0.3"}});
        envdir.write("tav.conf", "TAV_CONFDIR=/conf\nTAV_SERVERDIR=/serv\nTAV_ENABLE_KEP=n\nTAV_AUTH=none\n");
        // Must come after the environment, the resolver and tav.conf are in place, because the
        // keys are read here.
        ASSERT_EQ(initenv_(nullptr, nullptr), 0) << tqerrno;
        char user[256];
        ASSERT_EQ(getTAVUser_(user, sizeof user), 0);
        me = user;
    }
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<EnvGuard>(name, value));
    }
    /* The library reads its keys once; later changes go to the table. */
    static void setKey(int key, const std::string &value) {
        free(genParams_[key].paramValue);
        // An empty string stands for an unset key. The table owns its values, hence the duplicate.
        genParams_[key].paramValue = value.empty() ? nullptr : strdup(value.c_str());
    }

    /* A fake remote shell: records its arguments (one a line) and then
     * runs the remote command through a shell on this host, as the remote
     * shell on the other host would. */
    void fakeRsh(const std::string &name, const std::string &tag) {
        bin.write(name,
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + work.file(tag) +
                      "'\n"
                      "while [ $# -gt 1 ]; do shift; done\ncd '" +
                      work.path + "' && exec /bin/sh -c \"$1\"\n",
                  0755);
    }
};

// The parser hands out allocated strings that the caller frees. Starting from null keeps the
// destructor valid when an argument is refused.
struct Parsed {
    char *user = nullptr, *host = nullptr, *path = nullptr;
    ~Parsed() {
        free(user);
        free(host);
        free(path);
    }
};

TEST_F(Xfer, TransferArgumentsNameUserHostAndPath) {
    // The first colon ends the host, so "unknown:/a:b" gives the path "/a:b", and an unresolvable
    // host keeps its name. Without a host before the colon the whole text is a local path, as in
    // "user@:x". A host without a path is refused.
    const struct {
        const char *arg;
        const char *user; /* null: the current user */
        const char *host; /* null: refused */
        const char *path;
    } cases[] = {
        {"@hostb:/spool/f", nullptr, "hostb.example", "/spool/f"},
        {"alice@hostb:/spool/f", "alice", "hostb.example", "/spool/f"},
        {"unknown:/a:b", nullptr, "unknown", "/a:b"},
        {"/tmp/f", nullptr, "xferlocal", "/tmp/f"},
        {":only-first", nullptr, "xferlocal", ":only-first"},
        {"user@:x", nullptr, "xferlocal", "user@:x"},
        {"hostb:", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        Parsed p;
        if (c.host == nullptr) {
            EXPECT_EQ(parseXferArg(c.arg, &p.user, &p.host, &p.path), -1);
            continue;
        }
        ASSERT_EQ(parseXferArg(c.arg, &p.user, &p.host, &p.path), 0);
        EXPECT_EQ(std::string(p.user), c.user ? c.user : me);
        EXPECT_STREQ(p.host, c.host);
        EXPECT_STREQ(p.path, c.path);
    }
    Parsed p;
    EXPECT_EQ(parseXferArg(nullptr, &p.user, &p.host, &p.path), -1);
}

TEST_F(Xfer, LocalCopyTruncatesOrAppendsAndKnowsTheSameFile) {
    std::string src = work.write("src", "new", 0640);
    std::string dst = work.write("dst", "old contents");
    {
        Transfer t(src, dst);
        EXPECT_EQ(t.copy(0), 0);
    }
    // A plain copy replaces the 12 old bytes completely; with XF_APPEND the second run adds to
    // them instead, giving "newnew".
    EXPECT_EQ(readFile(dst), "new");
    {
        Transfer t(src, dst);
        t.xf.options = XF_APPEND;
        EXPECT_EQ(t.copy(0), 0);
    }
    EXPECT_EQ(readFile(dst), "newnew");

    std::string link = work.file("link");
    ASSERT_EQ(symlink(src.c_str(), link.c_str()), 0);
    // The message about identical files goes to standard error, so descriptor 2 is captured from
    // before the copy until stop().
    FdCapture err(2);
    {
        Transfer t(src, link);
        EXPECT_EQ(t.copy(0), 0);
    }
    EXPECT_EQ(err.stop(), src + " and " + link + " are identical\n");
    // Opening the link for writing would truncate the source before it was read. The copy counts
    // as a success because source and target already agree.
    EXPECT_EQ(readFile(src), "new") << "nothing copied onto itself";

    Transfer missing(work.file("absent"), dst);
    EXPECT_EQ(missing.copy(0), -1);
    EXPECT_EQ(tqerrno, TQE_FILE_SYS);

    // The host is the local one but the user differs from the current one, so this cannot be
    // treated as a plain local copy.
    Transfer other(src, "bob@xferlocal:" + dst);
    EXPECT_EQ(other.copy(0), -1) << "no account mapping";
}

/* Without the remote execution client the remote copy fails, and the
 * remote shell fallback writes exactly the file named, whatever its name
 * holds. */
TEST_F(Xfer, RemoteShellFallbackWritesExactlyTheNamedFile) {
    std::string src = work.write("in", "payload\n");
    // Unquoted, the shell would split this name at the space and run "touch injected" as a command
    // of its own.
    std::string dst = work.path + "/sp ace; touch injected; 'q'";
    Transfer t(src, me + "@otherhost:" + dst);
    EXPECT_EQ(t.copy(XF_EXCL_CREATE), -1);
    EXPECT_EQ(tqerrno, TQE_CONN_SYS);

    fakeRsh("rsh", "plain-args");
    ASSERT_EQ(doXferRcp(&t.xf, XF_RSH_CREATE), 0);
    EXPECT_EQ(readFile(dst), "payload\n");
    EXPECT_EQ(access(work.file("injected").c_str(), F_OK), -1);
    // The name is wrapped in single quotes, and each quote inside it becomes '\'' : close the
    // string, add an escaped quote, open it again.
    std::string quoted = "'" + work.path + "/sp ace; touch injected; '\\''q'\\'''";
    EXPECT_EQ(readFile(work.file("plain-args")), "otherhost\ncat > " + quoted + "\n");

    /* KEP_RSH names the remote shell with its own arguments. */
    fakeRsh("myrsh", "kep-args");
    // The key is split into words, so "-n" arrives as an argument of its own in front of the host.
    setKey(KEP_RSH, bin.file("myrsh") + " -n");
    ASSERT_EQ(doXferRcp(&t.xf, XF_RSH_CREATE), 0);
    EXPECT_EQ(readFile(work.file("kep-args")), "-n\notherhost\ncat > " + quoted + "\n");
}

TEST_F(Xfer, FailedRemoteShellIsReportedAndKepRshFallsBackToRsh) {
    std::string src = work.write("in", "x");
    Transfer t(src, me + "@otherhost:" + work.file("out"));
    bin.write("badrsh", "#!/bin/sh\necho 'permission denied'\nexit 1\n", 0755);
    fakeRsh("rsh", "plain-args");
    setKey(KEP_RSH, bin.file("badrsh"));
    FdCapture err(2);
    // The first shell fails, its output is passed on with the prefix "rsh: ", and the fallback
    // still delivers the file from its beginning.
    EXPECT_EQ(doXferRcp(&t.xf, XF_RSH_CREATE), 0) << "plain rsh is tried once more";
    EXPECT_EQ(err.stop(), "rsh: permission denied\n");
    EXPECT_EQ(readFile(work.file("out")), "x");

    // Replaces the working rsh as well, so both attempts fail; each one's output is reported, in
    // the order tried, before the call returns -1.
    bin.write("rsh", "#!/bin/sh\necho nope\nexit 2\n", 0755);
    FdCapture err2(2);
    EXPECT_EQ(doXferRcp(&t.xf, XF_RSH_CREATE), -1);
    EXPECT_EQ(err2.stop(), "rsh: permission denied\nrsh: nope\n");

    /* Appending uses the remote shell too, with the appending redirection. */
    bin.write("rsh",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + work.file("args") + "'\n",
              0755);
    // Unsets the key, so rsh from the PATH is the first and only program tried.
    setKey(KEP_RSH, "");
    t.xf.options = XF_APPEND;
    EXPECT_EQ(doXferRcp(&t.xf, 0), 0);
    EXPECT_EQ(readFile(work.file("args")), "otherhost\ncat >>! '" + work.file("out") + "'\n");
}

TEST_F(Xfer, CopyCommandGetsBothArguments) {
    std::string src = work.write("in", "x");
    Transfer t(src, me + "@otherhost:/spool/f");
    bin.write("mycp",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + work.file("args") +
                  "'\nexit $CP_EXIT\n",
              0755);
    setKey(TAV_REMOTE_COPY_CMD, bin.file("mycp") + " -q");
    // The script inherits the environment and exits with this value, which lets one script play
    // both the successful and the failing copy.
    setEnv("CP_EXIT", "0");
    EXPECT_EQ(doXferRcp(&t.xf, 0), 0);
    // The command's own options come first, then the source as a local path, then the destination
    // with user and host.
    EXPECT_EQ(readFile(work.file("args")), "-q\n" + src + "\n" + me + "@otherhost:/spool/f\n");
    setEnv("CP_EXIT", "1");
    EXPECT_EQ(doXferRcp(&t.xf, 0), -1);
    setKey(TAV_REMOTE_COPY_CMD, bin.file("absent"));
    EXPECT_EQ(doXferRcp(&t.xf, 0), -1) << "a program that cannot run";
}

TEST_F(Xfer, SpoolSubDirectoryAndItsParent) {
    mode_t before = umask(022);
    EXPECT_EQ(createSpoolSubDir("file.txt"), 0);
    // umask can only be read by setting it, so passing the expected value again checks the mask
    // without changing it.
    EXPECT_EQ(umask(022), 022) << "mask untouched without a directory part";
    std::string f = work.path + "/a/b/f";
    EXPECT_EQ(createSpoolSubDir(f.c_str()), 0);
    struct stat st;
    ASSERT_EQ(stat((work.path + "/a").c_str(), &st), 0);
    // The parent is open to everyone, while the last directory gets the caller's mask: 0777
    // without 022 is 0755.
    EXPECT_EQ(st.st_mode & 0777, 0777u) << "made with a mask of 0";
    ASSERT_EQ(stat((work.path + "/a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(umask(before), 022) << "mask restored";
    // x, y and z are all missing, but only the directory itself and its direct parent may be
    // created.
    EXPECT_EQ(createSpoolSubDir((work.path + "/x/y/z/f").c_str()), -1) << "only one level of parent";
    EXPECT_EQ(createSpoolSubDir(nullptr), -1);
}

TEST_F(Xfer, FullPathCreatesWhatIsMissingAndUndoesAFailure) {
    char msg[XF_MSG_LEN];
    std::string p = work.path + "/a/b/c/";
    ASSERT_EQ(mkdir((work.path + "/a").c_str(), 0755), 0);
    // The result counts the directories made: a exists already, so only b and c are new. The
    // closing slash adds nothing.
    EXPECT_EQ(createFullPath(p.c_str(), msg), 2);
    struct stat st;
    ASSERT_EQ(stat((work.path + "/a/b/c").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(createFullPath(p.c_str(), msg), 0) << "all there";

    work.write("file", "x");
    EXPECT_EQ(createFullPathMode((work.path + "/q1/q2").c_str(), msg, 0750), 2);
    // A regular file in the middle of the path cannot be passed through, so the call fails and
    // explains itself in msg.
    EXPECT_EQ(createFullPath((work.path + "/file/sub").c_str(), msg), -1);
    EXPECT_NE(std::string(msg).find("stat failed"), std::string::npos) << msg;
    EXPECT_EQ(createFullPath("", msg), -1);
    EXPECT_EQ(createFullPath(std::string(8193, 'a').c_str(), msg), -1);

    /* An unusable full path: the directories made on the way go again. */
    std::string noAccess = work.path + "/u1/u2";
    // Root is not stopped by mode 0 and gets both directories. Any other user gets -1, since u1
    // itself was made without permissions.
    EXPECT_EQ(createFullPathMode(noAccess.c_str(), msg, 0), geteuid() == 0 ? 2 : -1);
    if (geteuid() != 0) {
        EXPECT_NE(std::string(msg).find("my_access("), std::string::npos) << msg;
        EXPECT_EQ(access((work.path + "/u1").c_str(), F_OK), 0) << "u1 was made with mode 0 too";
    }
}

TEST_F(Xfer, TreeRemovalLeavesLinkTargetsAlone) {
    std::string keep = work.write("keep", "k");
    std::string top = work.path + "/t";
    ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((top + "/d").c_str(), 0755), 0);
    work.write("t/d/f", "x");
    work.write("t/g", "y");
    ASSERT_EQ(symlink(keep.c_str(), (top + "/l").c_str()), 0);
    // The plain form removes files and links directly in the directory but does not enter t/d, so
    // the top directory is not empty and stays.
    EXPECT_EQ(rmDirAndFiles(top.c_str()), -1) << "without descending, t/d keeps its file";
    EXPECT_EQ(access((top + "/g").c_str(), F_OK), -1);
    EXPECT_EQ(rmDirAndFilesEx(top.c_str(), 1), 0);
    EXPECT_EQ(access(top.c_str(), F_OK), -1);
    // The link inside the tree was removed as a link; following it would have deleted this file
    // outside the tree.
    EXPECT_EQ(readFile(keep), "k");
    std::string link = work.path + "/l2";
    ASSERT_EQ(symlink(top.c_str(), link.c_str()), 0);
    // The link's target went away with the tree above, so this succeeds only if the link itself is
    // examined and not what it points to.
    EXPECT_EQ(rmDirAndFiles(link.c_str()), 0) << "a dangling link is removed itself";
}

TEST_F(Xfer, AccessForTheRealUser) {
    std::string f = work.write("f", "x", 0600);
    EXPECT_EQ(my_access(f.c_str(), 4 | 2, 0), 0);
    // Mode 0600 has no execute bit at all. Root may read and write regardless of the mode bits,
    // but executing takes at least one such bit.
    EXPECT_EQ(my_access(f.c_str(), 1, 2), -1) << "no execute bit, even for root";
    EXPECT_EQ(my_access(work.file("absent").c_str(), 4, -3), -1);
    EXPECT_EQ(my_access(nullptr, 4, 0), -1);
}

TEST(XferPaths, PathPairsForTwoPlatforms) {
    const struct {
        const char *text;
        const char *unixPart, *ntPart;
    } cases[] = {
        {"/home/u/f \t| C:\\u\\f ", "/home/u/f", "C:\\u\\f"},
        {"  no separator ", "  no separator ", "  no separator "},
        {"|only-nt", "", "only-nt"},
    };
    for (const auto &c : cases) {
        // Both functions edit their argument in place, so each needs its own copy.
        std::string a = c.text, b = c.text;
        getUnixPath(a.data(), '|');
        getNTPath(b.data(), '|');
        // Compared as C strings, because cutting the buffer in place does not change the size the
        // std::string remembers.
        EXPECT_STREQ(a.c_str(), c.unixPart) << c.text;
        EXPECT_STREQ(b.c_str(), c.ntPart) << c.text;
    }
}

} // namespace
