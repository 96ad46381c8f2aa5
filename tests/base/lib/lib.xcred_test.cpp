/*
 * Checks how credentials are fetched, how external programs are run for their output, and how a
 * persistent xcred server verifies users. The client tests write shell scripts as the external
 * program and look at what getAuth_ and runEClient_ make of their output, exit status and delays.
 * The server tests go through a fixture whose script echoes the credential as its reply and notes
 * each start and request in a file. Configuration goes straight into the global parameter tables,
 * so keys must be set before the call that reads them.
 */
#include "base/lib/keplib.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.progwait.h"
#include "tests/base/vuk/vukfixture.h"
#include "tests/standins/testutil.h"

using tqtest::EnvGuard;
using tqtest::TempDir;

namespace {

// The table owns its strings: the old one is freed and a copy is stored, so any later call can
// free it in turn. Null clears the key. The value must not point into the row it replaces, since
// that string is freed before the copy is made.
void setKey(int row, const char *value) {
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = value ? strdup(value) : nullptr;
}

void setSudoKey(int row, const char *value) {
    free(sudoParams_[row].paramValue);
    sudoParams_[row].paramValue = value ? strdup(value) : nullptr;
}

std::string script(const std::string &body) {
    return "#!/bin/sh\n" + body + "\n";
}

/* Everything the log facility wrote into dir. */
std::string readLog(const TempDir &dir) {
    std::string all;
    DIR *d = opendir(dir.path.c_str());
    if (!d) return all;
    // 11 is the length of "xctest.log.", the prefix of the log files' names. The result is empty
    // when the directory cannot be opened or holds no such file.
    while (struct dirent *e = readdir(d))
        if (strncmp(e->d_name, "xctest.log.", 11) == 0) all += tqtest::readFile(dir.file(e->d_name));
    closedir(d);
    return all;
}

struct AuthRecord {
    struct tavAuth a;
    // Zeroing comes first so that the destructor finds a defined kind and a null pointer even if
    // getAuth_ was never called or failed early.
    AuthRecord() { memset(&a, 0, sizeof a); }
    ~AuthRecord() {
        // Only an xcred record carries data to release; for other kinds the field is not touched.
        if (a.kind == CLIENT_XCRED) free(a.k.xcred.data);
    }
};

} // namespace

// "none" matches in any case, but "ident" and "xcred" must be written exactly. Everything else, an
// unset key included, falls back to CLIENT_SETUID without an error.
TEST(GetAuth, KindFollowsTheMethodKey) {
    struct {
        const char *method;
        enum authKind kind;
    } cases[] = {
        {nullptr, CLIENT_SETUID},  {"Ident", CLIENT_SETUID}, {"ident", CLIENT_IDENT},
        {"NONE", CLIENT_NONE},     {"none", CLIENT_NONE},    {"nOnE", CLIENT_NONE},
        {"xcred2", CLIENT_SETUID}, {"XCRED", CLIENT_SETUID},
    };
    struct passwd *me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    for (auto &c : cases) {
        setKey(TAV_AUTH, c.method);
        AuthRecord r;
        // A value outside the expected kinds, so the result cannot come from a leftover.
        r.a.kind = (enum authKind)99;
        ASSERT_EQ(getAuth_(&r.a, (char *)"hostA", nullptr), 0) << (c.method ? c.method : "unset");
        EXPECT_EQ(r.a.kind, c.kind) << (c.method ? c.method : "unset");
        EXPECT_EQ(r.a.uid, (int)getuid());
        EXPECT_EQ(r.a.gid, (int)getgid());
        EXPECT_STREQ(r.a.tavUserName, me->pw_name);
    }
}

TEST(GetAuth, ExternalCredentialFromTheExtensionDirectoryFirst) {
    TempDir server, ext;
    server.write("xcred", script("printf 'server:%s %s' \"$1\" \"$2\""), 0755);
    ext.write("xcred", script("printf 'ext:%s %s' \"$1\" \"$2\""), 0755);
    setKey(TAV_AUTH, "xcred");
    setKey(TAV_SERVERDIR, server.path.c_str());
    setKey(TAV_EXT_SERVERDIR, ext.path.c_str());
    AuthRecord r;
    ASSERT_EQ(getAuth_(&r.a, (char *)"hostA", nullptr), 0);
    EXPECT_EQ(r.a.kind, CLIENT_XCRED);
    ASSERT_NE(r.a.k.xcred.data, nullptr);
    // The program is run with -c and the host name. Its output is stored with a terminator that
    // len does not count: 12 for this text.
    EXPECT_STREQ(r.a.k.xcred.data, "ext:-c hostA");
    EXPECT_EQ(r.a.k.xcred.len, (int)strlen("ext:-c hostA"));

    // With the extension key cleared, the same call uses the program in the server directory.
    setKey(TAV_EXT_SERVERDIR, nullptr);
    AuthRecord r2;
    ASSERT_EQ(getAuth_(&r2.a, (char *)"hostB", nullptr), 0);
    EXPECT_STREQ(r2.a.k.xcred.data, "server:-c hostB");
}

// A missing program, one without output and an unset directory all end in TQE_EXTERNAL_AUTH.
// runEClient_ reports success with no data for a program it cannot start, so getAuth_ itself has
// to treat an empty credential as a failure.
TEST(GetAuth, ProgramThatWritesNothingOrIsMissingFails) {
    TempDir server;
    setKey(TAV_AUTH, "xcred");
    setKey(TAV_SERVERDIR, server.path.c_str());
    AuthRecord missing;
    EXPECT_EQ(getAuth_(&missing.a, (char *)"h", nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_EXTERNAL_AUTH);

    server.write("xcred", script("exit 0"), 0755);
    AuthRecord silent;
    tqerrno = 0;
    EXPECT_EQ(getAuth_(&silent.a, (char *)"h", nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_EXTERNAL_AUTH);

    setKey(TAV_SERVERDIR, nullptr);
    AuthRecord noDir;
    EXPECT_EQ(getAuth_(&noDir.a, (char *)"h", nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_EXTERNAL_AUTH);
}

TEST(GetAuth, CredentialNeverReachesTheLog) {
    TempDir server, logs;
    server.write("xcred", script("printf 'S3cr3tT0ken'"), 0755);
    setKey(TAV_AUTH, "xcred");
    setKey(TAV_SERVERDIR, server.path.c_str());
    // The log classes and the debug level must be set before the call, or its messages would not
    // be written and the search below would find nothing to judge.
    logclass = LC_AUTH | LC_TRACE | LC_COMM;
    tq_openlog("xctest", logs.path.c_str(), 0, "LOG_DEBUG3");
    AuthRecord r;
    ASSERT_EQ(getAuth_(&r.a, (char *)"h", nullptr), 0);
    EXPECT_STREQ(r.a.k.xcred.data, "S3cr3tT0ken");
    std::string log = readLog(logs);
    // Shows that the log was really written: an empty log would also pass the next check. 11 is
    // the length of the credential, which may be logged, unlike its text.
    EXPECT_NE(log.find("got len=11"), std::string::npos) << log;
    EXPECT_EQ(log.find("S3cr3tT0ken"), std::string::npos) << log;
}

TEST(GetEData, OutputOfAnySizeComesBackWhole) {
    TempDir dir;
    // 16384 is tried with its two neighbours, where an error of one at that size would show; 40000
    // is more than twice that size.
    for (int n : {1, 16383, 16384, 16385, 40000}) {
        std::string prog =
            dir.write("p" + std::to_string(n),
                      script("head -c " + std::to_string(n) + " /dev/zero | tr '\\0' x"), 0755);
        char *argv[] = {(char *)prog.c_str(), nullptr};
        struct lenData out = {-1, nullptr};
        ASSERT_EQ(runEClient_(&out, argv, nullptr), 0) << n;
        ASSERT_EQ(out.len, n);
        ASSERT_NE(out.data, nullptr);
        // A zero byte follows the data and is not counted in len, so text output can be used as a
        // C string.
        EXPECT_EQ(out.data[n], '\0');
        EXPECT_EQ(std::string(out.data, n), std::string(n, 'x'));
        free(out.data);
    }
}

// The exit status matters only if it equals TVQ_SUB_ABORT_VALUE: with 97 set, exit 97 fails the
// run and exit 3 does not. Death by a signal also fails it only while that variable is set;
// without it the partial output is returned as a success.
TEST(GetEData, AbortValueAndSignalsFailTheRun) {
    TempDir dir;
    std::string abortProg = dir.write("abort", script("echo partial; exit 97"), 0755);
    std::string okProg = dir.write("ok", script("echo fine; exit 3"), 0755);
    std::string killed = dir.write("killed", script("echo partial; kill -9 $$"), 0755);
    struct {
        const char *abortValue;
        const std::string *prog;
        int rc;
        const char *data;
    } cases[] = {
        {"97", &abortProg, -1, nullptr},    {"97", &okProg, 0, "fine\n"},
        {"97", &killed, -1, nullptr},       {nullptr, &abortProg, 0, "partial\n"},
        {nullptr, &killed, 0, "partial\n"},
    };
    for (auto &c : cases) {
        EnvGuard env("TVQ_SUB_ABORT_VALUE", c.abortValue);
        char *argv[] = {(char *)c.prog->c_str(), nullptr};
        // The string literal must be replaced by the call in every case; if it stayed, the free
        // below would be given memory that was never allocated.
        struct lenData out = {-1, (char *)"junk"};
        EXPECT_EQ(runEClient_(&out, argv, nullptr), c.rc) << *c.prog;
        if (c.data) {
            ASSERT_NE(out.data, nullptr);
            EXPECT_STREQ(out.data, c.data);
        } else {
            EXPECT_EQ(out.len, 0);
            EXPECT_EQ(out.data, nullptr);
        }
        free(out.data);
    }
}

// A program that cannot be started is not reported by the return value; callers have to look at
// len or data.
TEST(GetEData, ProgramThatCannotRunGivesNoOutput) {
    char *argv[] = {(char *)"/nonexistent/program", nullptr};
    struct lenData out = {-1, (char *)"junk"};
    EXPECT_EQ(runEClient_(&out, argv, nullptr), 0);
    EXPECT_EQ(out.len, 0);
    EXPECT_EQ(out.data, nullptr);
}

TEST(GetEData, UnknownUserRunsNothing) {
    TempDir dir;
    std::string mark = dir.file("ran");
    std::string prog = dir.write("p", script("touch " + mark), 0755);
    char *argv[] = {(char *)prog.c_str(), nullptr};
    struct lenData out;
    EXPECT_EQ(getEData(&out, argv, (char *)"no_such_account_here", 0, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_BADUSER);
    // touch creates an empty file, so this check would pass even if the program had run; the
    // access check is the one that decides.
    EXPECT_TRUE(tqtest::readFile(mark).empty());
    EXPECT_NE(access(mark.c_str(), F_OK), 0);
}

/* A program that does not end within the bound is killed and reaped, and
 * the run fails with the time-out number; one that keeps running after it
 * closed its output counts as not ended. */
TEST(GetEData, ProgramThatDoesNotEndIsStoppedAtTheBound) {
    TempDir dir;
    struct {
        // exec replaces the shell, so the process that gets killed is the sleep itself. The second
        // script closes its output first: the reader sees the end of the data while the process is
        // still running.
        const char *name, *body;
    } cases[] = {
        {"silent", "printf 'partial'; exec sleep 5"},
        {"closed", "printf 'all'; exec >&-; exec sleep 5"},
    };
    // The setter returns the former bound, here the default. Passing 0 at the end brings the
    // default back.
    ASSERT_EQ(setSiteProgTimeout_(1), TQ_SITEPROG_TIMEOUT);
    for (auto &c : cases) {
        std::string prog = dir.write(c.name, script(c.body), 0755);
        char *argv[] = {(char *)prog.c_str(), nullptr};
        struct lenData out = {-1, (char *)"junk"};
        tqerrno = 0;
        EXPECT_EQ(runEClient_(&out, argv, nullptr), -1) << c.name;
        EXPECT_EQ(tqerrno, TQE_TIME_OUT) << c.name;
        EXPECT_EQ(out.len, 0) << c.name;
        EXPECT_EQ(out.data, nullptr) << c.name;
        int status;
        // With no child left, waitpid gives -1 and ECHILD; a result of 0 would mean one is still
        // running, and a process id one not yet collected.
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << c.name << ": the child was reaped";
        EXPECT_EQ(errno, ECHILD) << c.name;
    }
    /* An xcred that hangs fails the credential like any failed run. */
    dir.write("xcred", script("exec sleep 5"), 0755);
    setKey(TAV_AUTH, "xcred");
    setKey(TAV_SERVERDIR, dir.path.c_str());
    AuthRecord r;
    EXPECT_EQ(getAuth_(&r.a, (char *)"h", nullptr), -1);
    // The time-out number is replaced here: callers of getAuth_ see the general credential error.
    EXPECT_EQ(tqerrno, TQE_EXTERNAL_AUTH);
    EXPECT_EQ(setSiteProgTimeout_(0), 1);
    EXPECT_EQ(getSiteProgTimeout_(), TQ_SITEPROG_TIMEOUT);
}

TEST(GetEData, RunsAsTheNamedAccount) {
    if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    struct passwd *nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no account nobody";
    // getpwnam returns static storage that later lookups overwrite, so the id is copied now and
    // the account looked up again further down.
    uid_t nobodyUid = nobody->pw_uid;
    char *argv[] = {(char *)"/bin/sh", (char *)"-c", (char *)"printf '%s %s %s' $(id -u) $(id -g) $(id -G)",
                    nullptr};
    struct lenData out = {0, nullptr};
    ASSERT_EQ(getEData(&out, argv, (char *)"nobody", 0, nullptr), 0);
    ASSERT_NE(out.data, nullptr);
    /* User, primary group, and no group of root's left behind. */
    std::string want = std::to_string(nobodyUid) + " " + std::to_string(getpwnam("nobody")->pw_gid);
    EXPECT_EQ(std::string(out.data).substr(0, want.size()), want) << out.data;
    // Group ids are separated by blanks, so " 0" would show that root's group was still set.
    EXPECT_EQ(std::string(out.data).find(" 0"), std::string::npos) << out.data;
    free(out.data);

    /* For a member list the account's own supplementary groups are set. */
    int n = 64;
    gid_t groups[64];
    // n goes in as the room in groups and comes back as the number stored, which bounds the loop
    // below.
    ASSERT_GE(getgrouplist("nobody", getpwnam("nobody")->pw_gid, groups, &n), 0);
    std::string wantGroups;
    for (int i = 0; i < n; i++)
        wantGroups += " " + std::to_string(groups[i]);
    ASSERT_EQ(getEData(&out, argv, (char *)"nobody", 1, nullptr), 0);
    ASSERT_NE(out.data, nullptr);
    EXPECT_EQ(std::string(out.data), want + wantGroups);
    free(out.data);
}

// Null client, server, auxiliary and chunk fields reach the program as empty variables, while a
// null cluster or impersonate leaves its variable unset. The script's ${NAME-unset} form tells the
// two apart, since it replaces only an unset variable.
TEST(XCredEnv, ParametersReachTheProgram) {
    TempDir dir;
    std::string prog = dir.write(
        "env",
        script("printf '%s|%s|%s|%s|%s|%s|%s|%s' \"$TAV_XCRED_CLIENT\" \"$TAV_XCRED_SERVER\" "
               "\"$TAV_XCRED_AUX_DATA\" \"$TAV_XCRED_AUX_STATUS\" \"$TAV_XCRED_AUX_PASS\" "
               "\"$TAV_XCRED_CHUNK\" \"${TAV_XCRED_CLUSTERNAME-unset}\" \"${TVQ_KRB_IMPERSONATE-unset}\""),
        0755);
    // Both names are taken out of the test's own environment, as the child could otherwise inherit
    // them and print something other than "unset".
    EnvGuard e1("TAV_XCRED_CLUSTERNAME", nullptr), e2("TVQ_KRB_IMPERSONATE", nullptr);
    char *argv[] = {(char *)prog.c_str(), nullptr};
    xcredparams p = {};
    p.client = (char *)"cli";
    p.auxdata = (char *)"aux";
    p.chunk = (char *)"7";
    p.startmode = (char *)"never";
    struct lenData out = {0, nullptr};
    ASSERT_EQ(runEClient_(&out, argv, &p), 0);
    EXPECT_STREQ(out.data, "cli||aux|||7|unset|unset");
    free(out.data);

    p.cluster = (char *)"c1";
    p.impersonate = (char *)"Y";
    ASSERT_EQ(runEClient_(&out, argv, &p), 0);
    EXPECT_STREQ(out.data, "cli||aux|||7|c1|Y");
    free(out.data);
    /* Only the child's environment changed. */
    EXPECT_EQ(getenv("TAV_XCRED_CLIENT"), nullptr);
}

// Each blank becomes one bar, so the length stays the same and the change is made in place. The
// way back is not exact: a bar that was in the text, as in c|d, also turns into a blank.
TEST(EscapedBlanks, BothWays) {
    char text[] = "a b  c|d";
    ChangeSpace2Escape(text);
    EXPECT_STREQ(text, "a|b||c|d");
    ChangeEscape2Space(text);
    EXPECT_STREQ(text, "a b  c d");
    ChangeSpace2Escape(nullptr);
    ChangeEscape2Space(nullptr);
    setKey(TAV_AUTH, "xcred");
    EXPECT_STREQ(getTAVAuthKind(), "xcred");
}

/* The persistent server: answers each request with the credential's own
 * bytes, so a test picks the reply by the credential it sends; every start
 * and every request line is noted in a file. */
class XCredServer : public ::testing::Test {
  protected:
    TempDir server;
    std::string notes;
    EnvGuard notesEnv{"XCRED_NOTES", nullptr};
    struct sockaddr_storage from;

    // Sets the user to root and fills in a loopback peer with port 1234; both address parts appear
    // in the request line.
    void SetUp() override {
        notes = server.file("notes");
        setenv("XCRED_NOTES", notes.c_str(), 1);
        // set -- splits the request line into words, and the sixth is the credential's length. dd
        // then reads exactly that many bytes, so the next read starts at the next request line.
        // The credential comes back without a newline.
        server.write("xcred",
                     script("echo \"start $*\" >> \"$XCRED_NOTES\"\n"
                            "while IFS= read -r line; do\n"
                            "  echo \"line $line\" >> \"$XCRED_NOTES\"\n"
                            "  set -- $line\n"
                            "  reply=$(dd bs=1 count=$6 2>/dev/null)\n"
                            "  printf '%s' \"$reply\"\n"
                            "done"),
                     0755);
        setKey(TAV_AUTH, "xcred");
        setKey(TAV_SERVERDIR, server.path.c_str());
        setSudoKey(SUDO_TAV_XCRED_USER, "root");
        memset(&from, 0, sizeof from);
        auto *sin = (struct sockaddr_in *)&from;
        sin->sin_family = AF_INET;
        sin->sin_port = htons(1234);
        inet_pton(AF_INET, "127.0.0.1", &sin->sin_addr);
    }

    // Fills in a record as a client would send it and verifies it. cred is only borrowed, often a
    // literal, so these tests use a plain tavAuth and not AuthRecord, whose destructor would free
    // it. The uid and gid are reset on each call, because verification can change them.
    int verify(const char *user, const char *cred, struct tavAuth *a, xcredparams *p = nullptr, int uid = 0) {
        memset(a, 0, sizeof *a);
        a->uid = uid;
        a->gid = 0;
        snprintf(a->tavUserName, sizeof a->tavUserName, "%s", user);
        a->kind = CLIENT_XCRED;
        a->k.xcred.data = (char *)cred;
        a->k.xcred.len = (int)strlen(cred);
        return verifyXCred_(a, &from, p);
    }

    int starts() {
        std::string t = tqtest::readFile(notes);
        int n = 0;
        // The increment moves past the match just counted; without it find would return the same
        // place forever.
        for (size_t pos = 0; (pos = t.find("start -s", pos)) != std::string::npos; pos++)
            n++;
        return n;
    }
};

// The request line is split at blanks, so the blank in "a b" is sent as a bar and absent
// parameters as NULL. Both requests go to one server, hence the single start line.
TEST_F(XCredServer, RequestLineAndAcceptance) {
    struct tavAuth a;
    ASSERT_EQ(verify("a b", "1", &a), 0);
    xcredparams p = {};
    p.client = (char *)"cl";
    p.auxstatus = (char *)"st";
    ASSERT_EQ(verify("x", "1", &a, &p, 7), 0);
    EXPECT_EQ(tqtest::readFile(notes), "start -s\n"
                                       "line 0 0 a|b 127.0.0.1 1234 1 NULL NULL NULL NULL\n"
                                       "line 7 0 x 127.0.0.1 1234 1 cl NULL NULL st\n");
}

// Reply 0 refuses the user but keeps the server. Reply 2 and an unknown reply such as 9 also
// refuse, and the next verification starts a new server, so the count goes from 1 to 2 to 3.
TEST_F(XCredServer, RefusalKeepsTheServerRestartAndUnknownRepliesReplaceIt) {
    struct tavAuth a;
    EXPECT_EQ(verify("u", "0", &a), -1);
    EXPECT_EQ(verify("u", "1", &a), 0);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(verify("u", "2", &a), -1);
    EXPECT_EQ(verify("u", "1", &a), 0);
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(verify("u", "9", &a), -1);
    EXPECT_EQ(verify("u", "1", &a), 0);
    EXPECT_EQ(starts(), 3);
}

TEST_F(XCredServer, ServerThatEndedIsReplaced) {
    struct tavAuth a;
    ASSERT_EQ(verify("u", "1", &a), 0);
    /* A reply of two bytes leaves one pending: the next check sees a
     * server out of step and starts a new one. */
    ASSERT_EQ(verify("u", "11", &a), 0);
    ASSERT_EQ(verify("u", "1", &a), 0);
    EXPECT_EQ(starts(), 2);
}

TEST_F(XCredServer, DomainIsStrippedFromTheUserName) {
    // The domain before the backslash is compared without regard to case and removed, so the
    // server sees just alice.
    setKey(TAV_USER_DOMAIN, "corp");
    struct tavAuth a;
    ASSERT_EQ(verify("CORP\\alice", "1", &a), 0);
    EXPECT_NE(tqtest::readFile(notes).find("line 0 0 alice 127.0.0.1"), std::string::npos);
}

// "none" accepts even a credential the server would refuse. An unset key or "XCRED" in capitals
// refuses one it would accept. No server is started in any of these cases.
TEST_F(XCredServer, MethodKeyDecidesBeforeAnyServer) {
    struct tavAuth a;
    setKey(TAV_AUTH, "none");
    EXPECT_EQ(verify("u", "0", &a), 0);
    setKey(TAV_AUTH, nullptr);
    EXPECT_EQ(verify("u", "1", &a), -1);
    setKey(TAV_AUTH, "XCRED");
    EXPECT_EQ(verify("u", "1", &a), -1);
    EXPECT_EQ(starts(), 0);
}

TEST_F(XCredServer, AServerThatDoesNotAnswerIsStoppedAndReplaced) {
    /* Reads the request, then answers only after the bound. */
    server.write("xcred",
                 script("echo \"start $*\" >> \"$XCRED_NOTES\"\n"
                        "IFS= read -r line; sleep 5; printf 1"),
                 0755);
    // The bound of one second is shorter than the script's sleep of five.
    setSiteProgTimeout_(1);
    struct tavAuth a;
    tqerrno = 0;
    EXPECT_EQ(verify("u", "c", &a), -1);
    EXPECT_EQ(tqerrno, TQE_TIME_OUT);
    int status;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "the server was reaped";
    EXPECT_EQ(errno, ECHILD);
    /* The next verification starts a new server. */
    server.write("xcred",
                 script("echo \"start $*\" >> \"$XCRED_NOTES\"\n"
                        "while IFS= read -r line; do dd bs=1 count=1 >/dev/null 2>&1; printf 1; done"),
                 0755);
    EXPECT_EQ(verify("u", "c", &a), 0);
    EXPECT_EQ(starts(), 2);
}

// In this mode uid and gid come back as descriptors: uid is the end to write requests to, gid the
// end to read replies from. Both lie above 2, clear of the standard streams.
TEST_F(XCredServer, NoDataModeHandsBackThePipes) {
    struct tavAuth a;
    xcredparams p = {};
    p.startmode = (char *)XCRED_NO_DATA;
    ASSERT_EQ(verify("u", "", &a, &p), 0);
    EXPECT_GT(a.uid, 2);
    EXPECT_GT(a.gid, 2);
    EXPECT_NE(a.uid, a.gid);
    /* The descriptors are the server's pipes: a request goes through. */
    const char line[] = "0 0 u 127.0.0.1 1234 1 NULL NULL NULL NULL\n1";
    ASSERT_EQ(write(a.uid, line, sizeof line - 1), (ssize_t)(sizeof line - 1));
    char reply = 0;
    ASSERT_EQ(read(a.gid, &reply, 1), 1);
    EXPECT_EQ(reply, '1');
}

// An impersonation reply is a 2, a three-digit length and a name of that length: 2006nobody
// carries the 6 characters of nobody. The name replaces the user, and uid and gid become that
// account's. A prefix such as VTR_ is cut off and handed back in lower case as p.impersonate.
TEST_F(XCredServer, ImpersonationReplies) {
    setKey(TVQ_KRB_IMPERSONATE, "Y");
    struct passwd *nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no account nobody";
    // Copied because verification looks up accounts too and may overwrite the static entry.
    uid_t nobodyUid = nobody->pw_uid;
    gid_t nobodyGid = nobody->pw_gid;
    struct tavAuth a;
    xcredparams p = {};

    ASSERT_EQ(verify("u", "2006nobody", &a, &p, 55), 0);
    EXPECT_STREQ(a.tavUserName, "nobody");
    EXPECT_EQ(a.uid, (int)nobodyUid);
    EXPECT_EQ(a.gid, (int)nobodyGid);
    EXPECT_STREQ(p.impersonate, "Y");

    p = {};
    ASSERT_EQ(verify("u", "2010VTR_nobody", &a, &p, 55), 0);
    EXPECT_STREQ(a.tavUserName, "nobody");
    EXPECT_STREQ(p.impersonate, "vtr");

    p = {};
    // For uid 0 with the QG_ prefix the user name stays as it was; only the impersonate field
    // changes.
    ASSERT_EQ(verify("u", "2005QG_xy", &a, &p, 0), 0);
    EXPECT_STREQ(p.impersonate, "qg");
    EXPECT_STREQ(a.tavUserName, "u");

    /* A normal user never becomes root; unknown users are refused. */
    EXPECT_EQ(verify("u", "2004root", &a, nullptr, 55), -1);
    EXPECT_EQ(verify("u", "2012no_such_user", &a, nullptr, 55), -1);
    EXPECT_EQ(verify("u", "0", &a), -1);
    // None of the refusals so far replaced the server.
    EXPECT_EQ(starts(), 1);

    /* A reply of '1' under impersonation means a server out of date. */
    EXPECT_EQ(verify("u", "1", &a), -1);
    // A length of zero and a length that is not a number are both refused.
    EXPECT_EQ(verify("u", "2000", &a), -1);
    EXPECT_EQ(verify("u", "2x12", &a), -1);
}

TEST_F(XCredServer, ServerAccountFallsBackToTheClusterAdministrators) {
    setSudoKey(SUDO_TAV_XCRED_USER, nullptr);
    struct tavAuth a;
    /* With no load information daemon to ask, no administrator is found. */
    EXPECT_EQ(verify("u", "1", &a), -1);
    EXPECT_EQ(starts(), 0);
}

/* Without a named account the server runs as a cluster administrator the
 * load information daemon lists, or as the cluster manager when none is
 * listed. */
class XCredServerOfCluster : public XCredServer {
  protected:
    tqtest::VukCluster vuk;
    // Starts just the cluster; the base fixture's SetUp is left to serve, which has the names to
    // start the library with.
    void SetUp() override { vuk.SetUp(); }
    void TearDown() override { vuk.TearDown(); }
    /* The library starts first: its start reads the configuration. */
    void serve(std::vector<std::string> admins, const std::string &manager) {
        vuk.serve("local", {{"local", "vukmaster", manager, 1, std::move(admins)}});
        // Runs after the library has read its configuration, so that the keys set here are not
        // overwritten. It also names root as the server's user, which the next line must clear for
        // the administrators to be considered.
        XCredServer::SetUp();
        setSudoKey(SUDO_TAV_XCRED_USER, nullptr);
    }
};

TEST_F(XCredServerOfCluster, TheFirstAdministratorWithAnAccountRunsTheServer) {
    // The first name has no account and is passed over; root, the second, is used. The manager has
    // no account either, so it cannot be what makes this succeed.
    serve({"no-such-admin-here", "root"}, "no-such-manager");
    struct tavAuth a;
    EXPECT_EQ(verify("u", "1", &a), 0);
    EXPECT_EQ(starts(), 1);
}

// With an empty administrator list the manager takes over.
TEST_F(XCredServerOfCluster, WithoutAdministratorsTheManagerRunsTheServer) {
    serve({}, "root");
    struct tavAuth a;
    EXPECT_EQ(verify("u", "1", &a), 0);
    EXPECT_EQ(starts(), 1);
}

TEST_F(XCredServerOfCluster, NoAdministratorWithAnAccountStartsNothing) {
    // The manager root does have an account but is not tried: it stands in for an empty list, not
    // for one whose names are all unknown.
    serve({"no-such-admin-here", "no-such-admin-either"}, "root");
    struct tavAuth a;
    EXPECT_EQ(verify("u", "1", &a), -1);
    EXPECT_EQ(starts(), 0);
}
