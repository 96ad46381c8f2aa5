/* Option files: which lines count, what they add to a record already
 * filled from the command line, and that the file is read with the real
 * user's rights. */
#include "batch/tvq.jsend/tvq.optfile.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/batch/tvq.jsend/fillrun.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/standins/testutil.h"

namespace {

// Takes the usage exception without doing anything, so that a bad option shows up only as a failed
// parse.
void ignoreUsage(void *) {}

// One record goes through two steps: fill() parses a command line into req, then apply() lays an
// option file over the same req. The order matters because the file may only add what the command
// line left open.
class OptFile : public ::testing::Test {
  protected:
    // The exception table is set up before a handler is entered in it.
    void SetUp() override {
        ASSERT_EQ(bExceptionTabInit(), 0);
        ASSERT_EQ(tvq_catch(TVQ_BAD_JSENDARGS_NAME, ignoreUsage), 0);
    }
    void TearDown() override { releaseParsed(req); }
    /* The record of a command line, before any option file. */
    int fill(std::vector<std::string> words) {
        int rc = run(req, std::move(words));
        err = run.err;
        return rc;
    }
    submit *apply(const std::string &text, std::string *msg = nullptr) {
        std::string path = dir.write("opts", text);
        // Standard error is captured around the one call, so msg holds just the text of that
        // parse.
        tqtest::FdCapture cap(2);
        submit *r = parseOptFile_(path.c_str(), &req, nullptr);
        std::string e = cap.stop();
        if (msg) *msg = e;
        return r;
    }
    tqtest::TempDir dir;
    FillRun run;
    std::string err;
    submit req{};
};

} // namespace

TEST_F(OptFile, DirectiveLinesAddUnsetOptions) {
    ASSERT_EQ(fill({"-q", "day", "sleep", "1"}), 1) << err;
    std::string text = "#!/bin/sh\n"
                       "#JSEND ignored -J x: the keyword is not followed by an option\n"
                       "echo #JSEND -u nobody\n"
                       "  #  JSEND -q night -J 'my job'\n"
                       "#JSEND -x -P \"proj one\" # -u cut@example\n"
                       "#JSEND -G grp\\n -u cut@example\n";
    EXPECT_EQ(apply(text), &req);
    // The command line gave day first, so the night of the file is not taken.
    EXPECT_STREQ(req.queue, "day");
    EXPECT_STREQ(req.jobName, "my job");
    EXPECT_STREQ(req.projectName, "proj one");
    // The file has a backslash and the letter n here, not a line end. The group name stops in
    // front of them, and the -u behind them is dropped.
    EXPECT_STREQ(req.userGroup, "grp");
    EXPECT_TRUE(req.options & SUB_EXCLUSIVE);
    EXPECT_EQ(req.mailUser, nullptr);
}

TEST_F(OptFile, FileWithoutDirectivesLeavesTheRecord) {
    ASSERT_EQ(fill({"sleep", "1"}), 1) << err;
    // A plain byte copy, pointers included. The comparison would notice even a string replaced by
    // an equal one.
    submit before = req;
    EXPECT_EQ(apply("# nothing here\necho hi\n"), &req);
    EXPECT_EQ(memcmp(&before, &req, sizeof req), 0);
}

TEST_F(OptFile, Refusals) {
    ASSERT_EQ(fill({"sleep", "1"}), 1) << err;
    std::string msg;
    /* these flags would leave the output options without a file name */
    EXPECT_EQ(apply("#JSEND -oo\n", &msg), nullptr);
    EXPECT_EQ(msg, "Option -oo is not supported in an option file");
    EXPECT_EQ(apply("#JSEND -J x -eo\n", &msg), nullptr);
    EXPECT_EQ(msg, "Option -eo is not supported in an option file");
    EXPECT_EQ(apply("#JSEND -J " + std::string(3000, 'a') + "\n", &msg), nullptr);
    EXPECT_EQ(apply("#JSEND -nosuch\n", &msg), nullptr);
    // A file that does not exist is refused at the access check, with its path in the message.
    std::string missing = dir.file("none");
    tqtest::FdCapture cap(2);
    EXPECT_EQ(parseOptFile_(missing.c_str(), &req, nullptr), nullptr);
    EXPECT_EQ(cap.stop(), "parseOptFile_: access(" + missing + ") failed.");
}

TEST_F(OptFile, FileIsReadAsTheRealUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to take another real user";
    ASSERT_EQ(fill({"sleep", "1"}), 1) << err;
    // The other user must be able to search the directory, or the readable file would fail as
    // well.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    std::string open = dir.write("open", "#JSEND -q night\n", 0644);
    std::string closed = dir.write("closed", "#JSEND -q night\n", 0600);
    /* The effective user (root) could read both; the real user only one. */
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Real user 65534 with effective user root, set in the child so that the test process
        // keeps its own rights. Each step has its own exit status, which tells the parent which
        // one failed.
        if (setreuid(65534, 0) != 0) _exit(10);
        if (parseOptFile_(closed.c_str(), &req, nullptr) != nullptr) _exit(11);
        if (req.queue) _exit(12);
        if (parseOptFile_(open.c_str(), &req, nullptr) != &req) _exit(13);
        _exit(req.queue && strcmp(req.queue, "night") == 0 ? 0 : 14);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
