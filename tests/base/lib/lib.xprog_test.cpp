/*
 * Runs a site's own xsendall, xsend, xprep and xmembers programs through the library and checks
 * what they were given and what came back. The fixture points the server directory parameter at a
 * fresh temporary directory, so a test installs a program by writing a shell script there under
 * its name. Scripts report through their output, which the library hands back, or through a file
 * that the test reads once the call has returned. Parameters, environment, working directory and
 * tqerrno belong to the whole process, so the environment and the directory are changed through
 * scoped guards.
 */
#include "base/lib/keplib.h"

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.progwait.h"
#include "tests/standins/testutil.h"

using tqtest::EnvGuard;
using tqtest::TempDir;

namespace {

// The parameter table owns its strings as malloc memory: the old value is freed and the new one is
// a private copy. A null value leaves the key unset.
void setKey(int row, const char *value) {
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = value ? strdup(value) : nullptr;
}

std::string script(const std::string &body) {
    return "#!/bin/sh\n" + body + "\n";
}

/* Runs from dir with dir first in the PATH, for the "found through the
 * PATH" forms; both are put back afterwards. */
struct InDir {
    // Filled before the chdir, because the destructor needs it to find the way back. The
    // destructor body runs before path is destroyed, so the directory is restored first and the
    // PATH second.
    char old[4096];
    EnvGuard path;
    // The fallback to /bin is needed because a null getenv result cannot be appended to a
    // std::string.
    explicit InDir(const TempDir &dir)
        : path("PATH", (dir.path + ":" + (getenv("PATH") ? getenv("PATH") : "/bin")).c_str()) {
        EXPECT_NE(getcwd(old, sizeof old), nullptr);
        EXPECT_EQ(chdir(dir.path.c_str()), 0);
    }
    ~InDir() { EXPECT_EQ(chdir(old), 0); }
};

} // namespace

class SiteProgram : public ::testing::Test {
  protected:
    TempDir server;
    // setKey copies the path, so the table holds no pointer into the TempDir once the test is
    // over.
    void SetUp() override { setKey(TAV_SERVERDIR, server.path.c_str()); }
};

TEST_F(SiteProgram, XsendallAbsentRunsNothing) {
    // The junk length and pointer show that a failed run resets the result instead of leaving it
    // as it was.
    struct lenData out = {5, (char *)"junk"};
    tqerrno = 0;
    EXPECT_EQ(runXSendall_(&out, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_XSEND);
    EXPECT_EQ(out.len, 0);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(runXsend_(&out, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_XSEND);

    // With no server directory configured the result is the same error as for a missing program.
    setKey(TAV_SERVERDIR, nullptr);
    EXPECT_EQ(runXSendall_(&out, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_XSEND);
}

TEST_F(SiteProgram, XsendallVectorsByDirectory) {
    // Each script prints its own label and its joined arguments, so one string shows both which
    // copy ran and what it was passed. A null directory must run the server's copy without
    // arguments, and a given directory must run the copy there with -r.
    server.write("xsendall", script("printf 'server[%s]' \"$*\""), 0755);
    server.write("xsend", script("printf 'xsend[%s]' \"$*\""), 0755);
    TempDir other;
    other.write("xsendall", script("printf 'other[%s]' \"$*\""), 0755);
    struct {
        const char *dir;
        const char *want;
    } cases[] = {
        {nullptr, "server[]"},
        {other.path.c_str(), "other[-r]"},
    };
    for (auto &c : cases) {
        struct lenData out = {0, nullptr};
        ASSERT_EQ(runXSendall_(&out, (char *)c.dir), 0) << c.want;
        ASSERT_NE(out.data, nullptr);
        EXPECT_STREQ(out.data, c.want);
        EXPECT_EQ(out.len, (int)strlen(c.want));
        free(out.data);
    }
    struct lenData out = {0, nullptr};
    ASSERT_EQ(runXsend_(&out, nullptr), 0);
    EXPECT_STREQ(out.data, "xsend[]");
    free(out.data);

    /* An empty directory: the bare name, checked where we stand and run
     * through the PATH. */
    TempDir here;
    here.write("xsendall", script("printf 'path[%s]' \"$*\""), 0755);
    // Declared after here, so it is destroyed first and the process has left the directory before
    // the TempDir goes away.
    InDir in(here);
    ASSERT_EQ(runXSendall_(&out, (char *)""), 0);
    EXPECT_STREQ(out.data, "path[-r]");
    free(out.data);
}

TEST_F(SiteProgram, XsendallAbortValueAndSilence) {
    // The exit status equals TVQ_SUB_ABORT_VALUE, which turns the result into -2, and the text
    // already printed is dropped.
    server.write("xsendall", script("echo stop; exit 97"), 0755);
    EnvGuard abortValue("TVQ_SUB_ABORT_VALUE", "97");
    struct lenData out = {0, nullptr};
    EXPECT_EQ(runXSendall_(&out, nullptr), -2);
    EXPECT_EQ(out.data, nullptr);

    // Success without output gives a null pointer and length 0, not an empty string.
    server.write("xsendall", script("exit 0"), 0755);
    EXPECT_EQ(runXSendall_(&out, nullptr), 0);
    EXPECT_EQ(out.len, 0);
    EXPECT_EQ(out.data, nullptr);
}

TEST_F(SiteProgram, XsendallNameIsNeverInterpretedByAShell) {
    TempDir other;
    std::string mark = other.file("pwned");
    // If a shell saw this name, it would run the touch and treat whatever follows the # as a
    // comment. The missing mark file proves that the name was used as one plain path.
    std::string dir = other.path + "; touch " + mark + " #";
    struct lenData out = {0, nullptr};
    EXPECT_EQ(runXSendall_(&out, (char *)dir.c_str()), -1);
    EXPECT_EQ(tqerrno, TQE_XSEND);
    EXPECT_NE(access(mark.c_str(), F_OK), 0);
}

TEST_F(SiteProgram, XprepGetsTheDataOnItsInput) {
    std::string got = server.file("got");
    // The script copies its input to the file, then appends its arguments and the user variable
    // around a bar. Nothing is expected before the bar, so -x is not passed on to the program.
    server.write("xprep",
                 script("cat > '" + got + "'; printf '%s|%s' \"$*\" \"$TVQ_JOB_EXECUSER\" >> '" + got + "'"),
                 0755);
    struct passwd *me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    // TVQ_JOB_EXECUSER is cleared first, so the name found in the file must have been set by
    // runXprep_ itself.
    EnvGuard user("USER", me->pw_name), tavUser("TAVUSER", nullptr), execUser("TVQ_JOB_EXECUSER", nullptr);
    char data[] = "job data\n";
    struct lenData in = {(int)strlen(data), data};
    ASSERT_EQ(runXprep_((char *)"-x", 12, &in, nullptr), 0);
    EXPECT_EQ(tqtest::readFile(got), std::string("job data\n|") + me->pw_name);
}

TEST_F(SiteProgram, XprepWithRAndAnEmptyDirectoryUsesThePath) {
    TempDir here;
    std::string got = here.file("got");
    here.write("xprep", script("printf '%s' \"$*\" > '" + got + "'"), 0755);
    EnvGuard user("USER", getpwuid(getuid())->pw_name);
    InDir in(here);
    // Unlike -x, the -r option does reach the program as an argument.
    ASSERT_EQ(runXprep_((char *)"-r", 1, nullptr, (char *)""), 0);
    EXPECT_EQ(tqtest::readFile(got), "-r");
}

TEST_F(SiteProgram, XprepThatStopsReadingDoesNotHurtTheCaller) {
    server.write("xprep", script("exit 0"), 0755);
    EnvGuard user("USER", getpwuid(getuid())->pw_name);
    // One MiB is more than a pipe normally holds, so the writer is still busy when the script
    // exits. The broken pipe must neither kill this process through SIGPIPE nor turn the script's
    // exit status 0 into a failure.
    std::string big(1 << 20, 'd');
    struct lenData in = {(int)big.size(), big.data()};
    EXPECT_EQ(runXprep_((char *)"-p", 3, &in, nullptr), 0);
    EXPECT_EQ(runXprep_((char *)"-x", 3, &in, nullptr), 0);
}

TEST_F(SiteProgram, XprepAbsent) {
    tqerrno = 0;
    EXPECT_EQ(runXprep_((char *)"-x", 1, nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_XSEND);
    EXPECT_EQ(runXprep_((char *)"-r", 1, nullptr, (char *)server.path.c_str()), -1);
    EXPECT_EQ(tqerrno, TQE_XSEND);
}

/* The environment never chooses the account: TAVUSER and USER naming
 * another user still run the program as the real user; only the sudoers
 * key names someone else. */
TEST_F(SiteProgram, XprepRunsAsTheRealUserUnlessTheSudoersFileNamesOne) {
    struct passwd *me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    // Copied out at once, because getpwnam below may reuse the static storage that me points to.
    uid_t myUid = me->pw_uid;
    std::string myName = me->pw_name;
    struct passwd *nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no account nobody";
    uid_t nobodyUid = nobody->pw_uid;
    TempDir out;
    // The account nobody must be able to create the result file here and to reach the script in
    // the server directory.
    chmod(out.path.c_str(), 0777);
    chmod(server.path.c_str(), 0755);
    std::string got = out.file("got");
    server.write("xprep", script("printf '%s %s' $(id -u) \"$TVQ_JOB_EXECUSER\" > '" + got + "'"), 0755);
    EnvGuard tavUser("TAVUSER", "nobody"), user("USER", "nobody"), execUser("TVQ_JOB_EXECUSER", nullptr);
    ASSERT_EQ(runXprep_((char *)"-x", 1, nullptr, nullptr), 0);
    EXPECT_EQ(tqtest::readFile(got), std::to_string(myUid) + " " + myName);

    if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    // The first run left a file owned by root, which nobody could not overwrite.
    unlink(got.c_str());
    free(sudoParams_[SUDO_TAV_XPREP_USER].paramValue);
    sudoParams_[SUDO_TAV_XPREP_USER].paramValue = strdup("nobody");
    ASSERT_EQ(runXprep_((char *)"-x", 1, nullptr, nullptr), 0);
    EXPECT_EQ(tqtest::readFile(got), std::to_string(nobodyUid) + " nobody");
}

/* A program that does not end, or does not read the data it is given,
 * within the bound is killed with its process group and reaped. */
TEST_F(SiteProgram, XprepThatDoesNotEndIsStoppedAtTheBound) {
    // With exec the sleep replaces the shell. It lasts five seconds against a bound of one, so
    // only the bound can end the call early.
    server.write("xprep", script("exec sleep 5"), 0755);
    std::string big(1 << 20, 'd');
    struct {
        const char *name;
        struct lenData data;
    } cases[] = {{"no data", {0, nullptr}}, {"unread data", {(int)big.size(), big.data()}}};
    setSiteProgTimeout_(1);
    for (auto &c : cases) {
        tqerrno = 0;
        EXPECT_EQ(runXprep_((char *)"-x", 7, &c.data, nullptr), -1) << c.name;
        EXPECT_EQ(tqerrno, TQE_TIME_OUT) << c.name;
        int status;
        // Waiting for any child must fail with ECHILD; a child still running would give 0, and an
        // unreaped one would give its process ID.
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << c.name << ": the child was reaped";
        EXPECT_EQ(errno, ECHILD) << c.name;
    }
    /* xsendall runs through the same engine: a hang is a failed run. */
    server.write("xsendall", script("exec sleep 5"), 0755);
    // Left uninitialised, so the zero length checked below must come from the call.
    struct lenData out;
    EXPECT_EQ(runXSendall_(&out, nullptr), -2);
    EXPECT_EQ(out.len, 0);
}

TEST_F(SiteProgram, XprepAsRootGetsTheLoaderVariablesBlanked) {
    if (geteuid() != 0) GTEST_SKIP() << "only a root run clears them";
    TempDir out;
    std::string got = out.file("got");
    server.write("xprep", script("printf '[%s][%s]' \"$LD_LIBRARY_PATH\" \"$LD_PRELOAD\" > '" + got + "'"),
                 0755);
    // The expected text has one space in each pair of brackets: the variables are set to a blank,
    // not removed, which would print empty brackets.
    EnvGuard tavUser("TAVUSER", "root");
    EnvGuard libPath("LD_LIBRARY_PATH", "/nowhere/lib");
    EnvGuard preload("LD_PRELOAD", "libnowhere-at-all.so");
    ASSERT_EQ(runXprep_((char *)"-x", 1, nullptr, nullptr), 0);
    EXPECT_EQ(tqtest::readFile(got), "[ ][ ]");
}

TEST_F(SiteProgram, XmembersOutputAndMissingProgram) {
    char *err = nullptr;
    // A missing program gives a null result and a message in err that the caller frees. The err
    // pointer itself may be null, as the second call shows.
    char *none = runXMembers_((char *)"-u", (char *)"grp", &err);
    EXPECT_EQ(none, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(std::string(err), "Checking file " + server.file("xmembers") + ", No such file or directory");
    free(err);
    EXPECT_EQ(runXMembers_((char *)"-u", (char *)"grp", nullptr), nullptr);

    server.write("xmembers", script("printf '%s %s: a b c' \"$1\" \"$2\""), 0755);
    EnvGuard manager("TVQ_MANAGERID", nullptr);
    char *members = runXMembers_((char *)"-m", (char *)"hg1", nullptr);
    ASSERT_NE(members, nullptr);
    EXPECT_STREQ(members, "-m hg1: a b c");
    free(members);

    // A program that succeeds but prints nothing is reported as null too.
    server.write("xmembers", script("exit 0"), 0755);
    EXPECT_EQ(runXMembers_((char *)"-u", (char *)"g", nullptr), nullptr);
}

TEST_F(SiteProgram, XmembersAsRootWithAnUnknownManagerRunsNothing) {
    if (getuid() != 0) GTEST_SKIP() << "the manager ID is used only by root";
    std::string mark = server.file("ran");
    // The script leaves a mark as its first action, so a missing mark shows that it was never
    // started, not just that its output was dropped.
    server.write("xmembers", script("touch '" + mark + "'; echo x"), 0755);
    EnvGuard manager("TVQ_MANAGERID", "3999999");
    EXPECT_EQ(runXMembers_((char *)"-u", (char *)"g", nullptr), nullptr);
    EXPECT_NE(access(mark.c_str(), F_OK), 0);
}
