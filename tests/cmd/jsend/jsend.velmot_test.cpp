/*
 * Checks in-process what do_velmot_sub() makes of a jsend command line: one quoted task line, on
 * standard output or appended to the file TVQ_TASKLIST names. velmot() builds the argument vector,
 * captures descriptors 1 and 2 around the call and hands back the status with both texts. The
 * tests set TVQ_TASKLIST first, since the call takes its destination from the environment.
 */
#include "cmd/jsend/jsend.velmot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/standins/testutil.h"

namespace {

struct VelmotRun {
    int rc;
    std::string out;
    std::string err;
};

VelmotRun velmot(std::vector<const char *> words) {
    std::vector<char *> v;
    for (const char *w : words)
        v.push_back(const_cast<char *>(w));
    // The terminating null is not part of the count passed below, as with main()'s argc and argv.
    v.push_back(nullptr);
    tqtest::FdCapture out(1);
    tqtest::FdCapture err(2);
    int rc = do_velmot_sub((int)words.size(), v.data());
    std::string e = err.stop();
    return {rc, out.stop(), e};
}

} // namespace

TEST(Velmot, TaskLineKeepsTaskOptionsAndQuotesWords) {
    tqtest::EnvGuard list("TVQ_TASKLIST", nullptr);
    struct Case {
        std::vector<const char *> words;
        const char *out;
    } cases[] = {
        {{"jsend", "-J", "t1", "-o", "out.%I", "-q", "normal", "myprog", "a", "$HOME"},
         "#jsend: illegal option -- q for velmot ignored\n"
         " -J \"t1\" -o \"out.%I\" \"myprog\" \"a\" '$HOME'\n"},
        /* a known flag that a task cannot use, and nothing else */
        {{"jsend", "-x"}, "#jsend: illegal option -- x for velmot ignored\n\n"},
        {{"jsend"}, "\n"},
        /* every kept option, with values glued on or apart */
        {{"jsend", "-Ep", "pre", "-Eecho", "-e", "err", "-i", "in", "-M", "100", "-Q", "all", "-W", "10",
          "--", "-cmd", "x y"},
         " -Ep \"pre\" -E \"echo\" -e \"err\" -i \"in\" -M \"100\" -Q \"all\" -W \"10\" \"-cmd\" \"x y\"\n"},
        /* options end at the first word that is not one */
        {{"jsend", "run", "-J", "x"}, " \"run\" \"-J\" \"x\"\n"},
    };
    // An option a task cannot use is dropped with its value: "-q normal" leaves only a # line
    // ahead of the task line, and the status stays 0. Words come out in double quotes, but $HOME
    // in single ones, which keep a shell from expanding it.
    for (const auto &c : cases) {
        VelmotRun r = velmot(c.words);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Velmot, OptionErrorsWriteNoTaskLine) {
    tqtest::EnvGuard list("TVQ_TASKLIST", nullptr);
    struct Case {
        std::vector<const char *> words;
        const char *err;
    } cases[] = {
        {{"jsend", "-Y", "prog"}, "jsend: illegal option -- Y\n"},
        {{"jsend", "-J"}, "jsend: option requires an argument -- J\n"},
    };
    // Unlike -q above, which is known and skipped, -Y is no option at all: the call fails and
    // standard output stays empty.
    for (const auto &c : cases) {
        VelmotRun r = velmot(c.words);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Velmot, TaskListFileIsAppendedTo) {
    tqtest::TempDir dir;
    std::string path = dir.write("tasks", " \"first\"\n");
    tqtest::EnvGuard list("TVQ_TASKLIST", path.c_str());
    VelmotRun r = velmot({"jsend", "-J", "t2", "-n", "4", "second"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The seeded line must survive in front, and -n goes together with its value 4.
    EXPECT_EQ(tqtest::readFile(path),
              " \"first\"\n#jsend: illegal option -- n for velmot ignored\n -J \"t2\" \"second\"\n");

    /* a line that cannot be written is a failure, not a task */
    {
        // Opening /dev/full works and writing to it gives ENOSPC, so this reaches the write
        // failure, not the open one.
        tqtest::EnvGuard full("TVQ_TASKLIST", "/dev/full");
        r = velmot({"jsend", "-J", "t3", "third"});
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.err, "do_velmot_sub: fwrite(/dev/full) failed, No space left on device.\n");
    }

    tqtest::EnvGuard bad("TVQ_TASKLIST", dir.file("no/such/dir").c_str());
    r = velmot({"jsend", "x"});
    EXPECT_EQ(r.rc, -1);
    EXPECT_NE(r.err.find("do_velmot_sub: fopen(" + dir.file("no/such/dir") + ") failed, "), std::string::npos)
        << r.err;
}

/* A set-user-ID jsend writes the task list with the rights of the user
 * who runs it: a file the user may not create is refused, one the user
 * may write is appended to. */
TEST(Velmot, TaskListIsWrittenAsTheRealUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to take another real user";
    tqtest::TempDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    std::string closed = dir.file("closed");
    std::string open = dir.write("open", "", 0666);
    // The umask can cut a creation mode, so the mode is set outright.
    ASSERT_EQ(chmod(open.c_str(), 0666), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only the real user changes; the effective one stays root, as in a set-user-ID program. A
        // child does this so that the test process keeps its own IDs, and its exit codes 10 to 13
        // tell which step failed.
        if (setreuid(65534, 0) != 0) _exit(10);
        setenv("TVQ_TASKLIST", closed.c_str(), 1);
        if (velmot({"jsend", "a"}).rc != -1) _exit(11);
        setenv("TVQ_TASKLIST", open.c_str(), 1);
        if (velmot({"jsend", "b"}).rc != 0) _exit(12);
        // The call must also have put the effective user back to root.
        _exit(geteuid() == 0 ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st;
    EXPECT_NE(stat(closed.c_str(), &st), 0) << "the effective user could have made it";
    EXPECT_EQ(tqtest::readFile(open), " \"b\"\n");
}
