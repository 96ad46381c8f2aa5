/*
 * Exercises checks on job values: lists of success exit values, absolute and home-relative paths,
 * the checkpoint directory of a job and the program that may pick another queue. The value and
 * path tests are tables of inputs and results, while the others build small trees in temporary
 * directories. The queue tests put shell scripts in place of the programs and read back the files
 * these leave behind.
 */
#include "batch/tvq.submit/tvq.subcheck.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

namespace {

// Words must be numbers from 0 to 255. A wrong word gives 296, a repeated one 297 and a text
// without words 298, and standard error gets the culprit followed by a colon and a blank.
TEST(SuccessExitValues, WordsRangeAndRepeats) {
    struct {
        const char *text;
        int rc, err;
        const char *printed;
    } const cases[] = {
        {"0 255", 0, 0, ""},
        {"  7\t9 ", 0, 0, ""},
        {"256", -1, 296, "256: "},
        {"1 -1", -1, 296, "-1: "},
        {"1 x", -1, 296, "x: "},
        {"3 4 3", -1, 297, "3: "},
        {"   ", -1, 298, "   : "},
        {"", -1, 298, ": "},
        /* Every white space parts the words; parentheses are words. */
        {"0\r", 0, 0, ""},
        {"1\v2\f3\r\n", 0, 0, ""},
        {"\r\f", -1, 298, "\r\f: "},
        {"0 1)", -1, 296, "): "},
        {"1(2", -1, 296, "1(: "},
        {"(0)", -1, 296, "(: "},
    };
    for (const auto &c : cases) {
        tvqerrno = 0;
        tqtest::FdCapture err(2);
        EXPECT_EQ(checkSuccessEValues(c.text), c.rc) << "<" << c.text << ">";
        EXPECT_EQ(err.stop(), c.printed) << "<" << c.text << ">";
        EXPECT_EQ(tvqerrno, c.err) << "<" << c.text << ">";
    }
    EXPECT_EQ(checkSuccessEValues(nullptr), -1);
}

TEST(SubPaths, AbsolutePaths) {
    struct {
        const char *path;
        // A leading slash or backslash, or one letter with a colon, makes a path absolute; 1:x and
        // :x lack the letter.
        int absolute;
    } const cases[] = {
        {"/a", 1}, {"\\share", 1}, {"C:\\dir", 1}, {"z:", 1}, {"rel/a", 0}, {"1:x", 0}, {"", 0}, {":x", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(isAbsolutePath(nullptr), 0);
    EXPECT_EQ(isLetter('q'), 1);
    EXPECT_EQ(isLetter('Q'), 1);
    // The characters just before A and just after Z in ASCII test both ends of the range.
    EXPECT_EQ(isLetter('@'), 0);
    EXPECT_EQ(isLetter('['), 0);
}

TEST(SubPaths, StripHomeDirectory) {
    // The home directory has to match whole path parts, so /home/uv/a is not cut by /home/u. The
    // slash behind the match goes too, and /home/u/a/b becomes a/b.
    struct {
        const char *path, *home, *want;
    } const cases[] = {
        {"/home/u", "/home/u", ""},      {"/home/u/a/b", "/home/u", "a/b"},
        {"/home/u/", "/home/u", ""},     {"/home/uv/a", "/home/u", "/home/uv/a"},
        {"/tmp/a", "/home/u", "/tmp/a"}, {"/home/u/a", "", "/home/u/a"},
    };
    for (const auto &c : cases) {
        char buf[64];
        snprintf(buf, sizeof buf, "%s", c.path);
        EXPECT_EQ(stripHomeDirPath(buf, c.home), 0);
        EXPECT_STREQ(buf, c.want) << c.path << " " << c.home;
    }
    char buf[8] = "x";
    EXPECT_EQ(stripHomeDirPath(nullptr, "/h"), -1);
    EXPECT_EQ(stripHomeDirPath(buf, nullptr), -1);
}

TEST(ChkDir, JobIdDirectory) {
    tqtest::TempDir d;
    char out[TVQ_CHKDIR_LEN];
    /* a path ending in a job ID is the job's directory, existing or not */
    std::string direct = d.file("1234");
    ASSERT_EQ(getChkDir(direct.c_str(), out), 0);
    EXPECT_EQ(std::string(out), direct);
    /* otherwise the job-ID entry inside it */
    ASSERT_EQ(mkdir(d.file("ck").c_str(), 0700), 0);
    d.write("ck/notes", "x");
    ASSERT_EQ(mkdir(d.file("ck/987").c_str(), 0700), 0);
    ASSERT_EQ(getChkDir(d.file("ck").c_str(), out), 0);
    EXPECT_EQ(std::string(out), d.file("ck") + "/987");
    /* none there, or no directory at all */
    ASSERT_EQ(mkdir(d.file("empty").c_str(), 0700), 0);
    EXPECT_EQ(getChkDir(d.file("empty").c_str(), out), -1);
    EXPECT_EQ(getChkDir(d.file("missing").c_str(), out), -1);
    EXPECT_EQ(getChkDir(nullptr, out), -1);
}

/* The queue-switch program runs through xsendall; a fake xsendall in the
 * server directory answers with the modify file, as a site's would. */
struct Xshift : testing::Test {
    tqtest::TempDir server, tmp;
    // Uses tmp, so it must stay declared after it; members are set up in order of declaration.
    std::string seen = tmp.file("seen");
    void SetUp() override {
        free(tqTmpDir_);
        tqTmpDir_ = strdup(tmp.path.c_str());
    }
    // Both programs are put into the server directory. The xsendall script first writes the switch
    // environment to seen and then runs the lines given in script, which decide the answer and the
    // exit status.
    void configure(const std::string &script) {
        free(genParams_[TAV_SERVERDIR].paramValue);
        genParams_[TAV_SERVERDIR].paramValue = strdup(server.path.c_str());
        server.write("xshift", "#!/bin/sh\n", 0755);
        server.write("xsendall",
                     "#!/bin/sh\necho \"$TVQ_SWITCH $TVQ_SWITCH_MODIFY_FILE $TVQ_SUB_MODIFY_FILE\" > '" +
                         seen + "'\n" + script,
                     0755);
    }
};

TEST_F(Xshift, NothingToRunWithoutProgramMethodOrArguments) {
    char queue[] = "normal";
    struct xshiftReq req = {1234, nullptr, queue};
    char *out = nullptr;
    // 1 tells that nothing was run: out stays null, and the empty record shows that no script
    // started.
    EXPECT_EQ(runXshift(&req, &out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(tqtest::readFile(seen).size());
}

TEST_F(Xshift, TheQueueTheProgramChoseComesBack) {
    configure("grep '^TVQ_SWITCH_JOB=' \"$TVQ_SWITCH_PARM_FILE\" > '" + tmp.file("job") +
              "'\necho 'TVQ_SWITCH_QUEUE=\"night\"' > \"$TVQ_SUB_MODIFY_FILE\"\n");
    char queue[] = "normal";
    // One index range from 1 to 10 in steps of 2, which the parameter file has to show as
    // 1234[1-10:2].
    int start[] = {1}, end[] = {10}, step[] = {2};
    struct jobArrayIndex idx = {1, start, end, step};
    struct xshiftReq req = {1234, &idx, queue};
    char *out = nullptr;
    ASSERT_EQ(runXshift(&req, &out), 0);
    EXPECT_STREQ(out, "night");
    free(out);
    std::string env = tqtest::readFile(seen);
    EXPECT_EQ(env.substr(0, 2), "Y ") << env;
    std::string file = env.substr(2, env.find(' ', 2) - 2);
    EXPECT_EQ(env, "Y " + file + " " + file + "\n") << "both names lead to the same modify file";
    EXPECT_EQ(tqtest::readFile(tmp.file("job")), "TVQ_SWITCH_JOB=\"1234[1-10:2]\"\n");
    /* without an answer the queue asked for stands */
    configure("exit 0\n");
    // out is freed below while queue is a local array, so the unchanged name has to come back as
    // an allocated copy.
    ASSERT_EQ(runXshift(&req, &out), 0);
    EXPECT_STREQ(out, "normal");
    free(out);
    /* an aborted run fails */
    configure("exit 97\n");
    // Reset after the free, so the null check below can show that a failed run stores nothing.
    out = nullptr;
    EXPECT_EQ(runXshift(&req, &out), -1);
    EXPECT_EQ(out, nullptr);
}

} // namespace
