#include "cmd/webportal.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/batch/tvq.jsend/fakeclock.h"
#include "tests/cmd/clusterfixture.h"
#include "tests/standins/standin_https.h"
#include "tests/standins/testutil.h"

namespace {

// Expected for several causes alike: a missing or unusable logon file, a command request answered
// with 401 or 500, and a command request that fails on the server's certificate.
const char NOT_LOGGED_ON[] = "You are not logged on to TAV Portavel. Use the qoflogon command to log on\n";

// The buffer starts zeroed and gethostname() is told of one byte less, so a name that fills it is
// still terminated. Callers ask for 64 characters in the trailing # remark of a command line and
// 127 in the environment cache's name.
std::string host(size_t max) {
    char h[256] = "";
    gethostname(h, sizeof h - 1);
    std::string s(h);
    return s.substr(0, max);
}

// The length comes back through n, so decoded zero bytes survive in the result. The buffer belongs
// to libcurl and has to go back through curl_free().
std::string percentDecoded(const std::string &s) {
    int n = 0;
    char *d = curl_easy_unescape(nullptr, s.data(), (int)s.size(), &n);
    std::string out(d, (size_t)n);
    curl_free(d);
    return out;
}

/* The process environment as the portal client snapshots it. */
std::string environmentSnapshot() {
    // Each NAME=value is followed by a zero byte, the last one included: A=1 and B=2 give 8 bytes.
    // The order is that of environ, so a comparison with an upload is exact to the byte.
    std::string s;
    for (char **e = environ; *e; e++)
        s += std::string(*e) + '\0';
    return s;
}

// From run(), rc is the plain return value, such as 301 or -1. From runBuilt() it is an exit
// status, which keeps only the low 8 bits: the same failures then read 45 and 255.
struct Result {
    int rc;
    std::string out, err;
};

/* Runs the built command in desktop-client mode with HOME at home, in the
 * directory cwd and with standard input empty; its exit status (-1 when a
 * signal ended it) and what it printed. */
Result runBuilt(const char *name, const std::string &home, const std::string &cwd,
                std::vector<std::string> args) {
    std::vector<const char *> words;
    // The loop takes references because the pointers must reach into args, which lives until the
    // command has ended; a copy would be gone after each pass.
    for (const std::string &a : args)
        words.push_back(a.c_str());
    tqtest::CmdRun r = tqtest::runBuilt(
        name, words, {.cwd = cwd, .utc = false, .env = {"HOME=" + home, "TAV_DESKTOP_CLIENT=y"}});
    return {r.status, r.out, r.err};
}

/* A logged-on user (HOME with the portal's logon files), working in a
 * directory of its own with standard input empty, and the portal on
 * loopback: uploads are answered "OK", the command with reply. */
class WebPortal : public ::testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse. The certificate, the directories
    // and the answers therefore have to stand before srv, whose handler reads reply, uploadAnswer
    // and refusedUpload through this.
    tqtest::TestCert cert = tqtest::makeTestCert({"127.0.0.1"}, {});
    tqtest::TempDir home, cwd;
    tqtest::EnvGuard homeEnv{"HOME", home.path.c_str()};
    tqtest::HttpAnswer reply{200, "0~"};
    tqtest::HttpAnswer uploadAnswer{200, "OK"};
    std::string refusedUpload; /* the file name whose upload fails */
    // The answers are looked up when a request arrives, so a test may change them between two
    // runs. An upload is told from a command by its target, and only the one named in
    // refusedUpload gets the 500.
    tqtest::StandinHttps srv{cert, [this](const tqtest::HttpRequest &r) {
                                 if (r.target.find("/upload") == std::string::npos) return reply;
                                 return r.formField("filename") == refusedUpload
                                            ? tqtest::HttpAnswer{500, "broken"}
                                            : uploadAnswer;
                             }};
    std::string oldCwd, WORK;
    // Stays -1 until stdinFrom() has put something else on descriptor 0, which tells TearDown()
    // whether there is anything to restore.
    int savedStdin = -1;

    void SetUp() override {
        mkdir(home.file("TAVClient").c_str(), 0700);
        logon(srv.url(), "tok123");
        /* the authorities are looked up in the directory the command runs
         * in (the one in the logon directory is not read) */
        cwd.write("cacert.pem", cert.certPem);
        home.write("TAVClient/cacert.pem", cert.certPem);
        // With a null buffer getcwd() allocates the result, hence the free(). The path is taken
        // before the chdir() so that TearDown() can find its way back.
        char *here = getcwd(nullptr, 0);
        oldCwd = here;
        free(here);
        ASSERT_EQ(0, chdir(cwd.path.c_str()));
        stdinFrom("/dev/null");
        /* held still at the present: the work directory's name carries
         * it, and the TLS library checks the certificate against it */
        tqtest::fakeNow = getCurrentTime(nullptr);
        tqtest::installFakeClock();
        // The clock stands still, so runs through run() within one test share this directory name
        // and the expected text can be built once.
        WORK = "alice_" + std::to_string((long long)tqtest::fakeNow);
    }
    void TearDown() override {
        srv.stop();
        // Standard input and the working directory belong to the whole test process, so both are
        // put back here for the tests that follow, before the temporary directories go out of
        // scope.
        if (savedStdin >= 0) {
            dup2(savedStdin, 0);
            close(savedStdin);
        }
        EXPECT_EQ(0, chdir(oldCwd.c_str()));
    }

    // Writes the three files a logon consists of. Tests call it again to point the client at
    // another server, to change the token, or to bring back a file they removed.
    void logon(const std::string &server, const std::string &token) {
        home.write("TAVClient/server", server + "\n");
        home.write("TAVClient/user", "alice\n");
        home.write(".qofpass", token + "\n", 0600);
    }
    void stdinFrom(const std::string &path) {
        // Only the first call saves descriptor 0. SetUp() already calls this once, so a second
        // save would keep /dev/null as if it were the original input.
        if (savedStdin < 0) savedStdin = dup(0);
        int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        dup2(fd, 0);
        close(fd);
    }

    // The words are taken by value, which gives the call writable strings of its own to point
    // into; the vector ends in a null that the count leaves out.
    Result run(std::vector<std::string> words) {
        std::vector<char *> v;
        for (std::string &w : words)
            v.push_back(w.data());
        v.push_back(nullptr);
        tqtest::FdCapture out(1), err(2);
        int rc = call_QOF((int)words.size(), v.data());
        // The capture works on descriptor 1, so text still in the stdio buffer has to be pushed
        // out before the capture ends.
        fflush(stdout);
        std::string e = err.stop();
        return {rc, out.stop(), e};
    }

    /* The uploads since the first `from` requests. */
    std::vector<tqtest::HttpRequest> uploads(size_t from = 0) const {
        std::vector<tqtest::HttpRequest> u, all = srv.requests();
        // The index counts requests of both kinds, not uploads alone, so it has to come from the
        // size of srv.requests().
        for (size_t i = from; i < all.size(); i++)
            if (all[i].target == "/ws/jobfiles/file/upload") u.push_back(all[i]);
        return u;
    }
    /* The upload named name since the first `from` requests. */
    bool upload(const std::string &name, tqtest::HttpRequest *got = nullptr, size_t from = 0) const {
        // The first match wins, and got is left untouched when there is none.
        for (const auto &r : uploads(from))
            if (r.formField("filename") == name) {
                if (got) *got = r;
                return true;
            }
        return false;
    }
    /* The command line the portal was last asked to run; empty when none. */
    std::string commandLine() const {
        // The last request wins. After a run that sent no command this still gives the line of an
        // earlier run, so an empty result proves something only if no command was sent before in
        // the test.
        std::string line;
        for (const auto &r : srv.requests())
            if (r.target == "/ws/scripts/execute") line = percentDecoded(r.formField("command"));
        return line;
    }
    std::string envCache() const { return home.file("TAVClient/dc_env_alice_" + host(127)); }
};

TEST_F(WebPortal, SubmissionUploadsInputAndRunsInTheWorkDirectory) {
    mkdir(cwd.file("data").c_str(), 0700);
    cwd.write("data/in.txt", "input bytes\n");
    reply = {200, "3~done"};
    // The program's directory is dropped from the command line, -cwd is added for jsend, and the
    // uploaded ./data/in.txt is passed on as in.txt, its name in the work directory. The script
    // ./run.sh stands as typed.
    Result r = run({"/opt/tav/bin/jsend", "-q", "normal", "-i", "./data/in.txt", "./run.sh"});
    EXPECT_EQ(r.rc, 3) << r.err;
    EXPECT_EQ(r.out, "done");
    EXPECT_EQ(r.err, "");

    tqtest::HttpRequest in;
    ASSERT_TRUE(upload("in.txt", &in));
    std::string content, fileName;
    ASSERT_TRUE(in.formField("file", &content, &fileName));
    EXPECT_EQ(content, "input bytes\n");
    EXPECT_EQ(fileName, "in.txt");
    EXPECT_EQ(in.formField("workdir"), std::string("desktopclient/") + WORK);
    EXPECT_EQ(in.method, "POST");
    EXPECT_EQ(in.header("Cookie"), "orvane_token=tok123");
    EXPECT_EQ(in.header("Authorization"), "");

    EXPECT_EQ(commandLine(), std::string("cd ~/desktopclient/") + WORK + ";jsend -cwd " + cwd.path +
                                 " -q normal -i in.txt ./run.sh  #" + host(64));
    auto reqs = srv.requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs.back().target, "/ws/scripts/execute");
    EXPECT_EQ(reqs.back().header("Accept"), "application/json");
    EXPECT_EQ(reqs.back().header("Cookie"), "orvane_token=tok123");
    EXPECT_NE(reqs.back().header("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
    /* nothing of the token reaches the user's terminal */
    EXPECT_EQ(r.out.find("tok123"), std::string::npos);
}

TEST_F(WebPortal, WordsAreQuotedSoTheShellSeesThemWhole) {
    struct Case {
        std::string word, written;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        /* an odd run of backslashes at the end would escape the quote */
        {"a b\\", "\"a b\\\\\""},
        {"a b\\\\", "\"a b\\\\\""},
        {"x\\", "\"x\\\\\""},
        {"a;rm x", "\"a;rm x\""},
        {"f(1)", "\"f(1)\""},
    };
    // Trailing backslashes are made even in number: one becomes two, while two stay two. A
    // backslash at the end is reason enough for quotes, even in a word without blanks such as x\.
    // Nothing but the environment goes up here, so the command runs in the home directory.
    for (const Case &c : cases) {
        Result r = run({"jlist", "-u", c.word});
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(commandLine(), "cd ~;jlist -u " + c.written + "  #" + host(64)) << c.word;
    }
    /* a directory given with -cwd is the user's own: none is added */
    Result r = run({"jsend", "-cwd", "/elsewhere", "x"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(commandLine(), "cd ~;jsend -cwd /elsewhere x  #" + host(64));
}

TEST_F(WebPortal, FileTransfersAreEncodedAndTheirLocalFilesUploaded) {
    cwd.write("x.dat", "xx");
    struct Case {
        std::string spec, written;
        const char *uploaded;
    } cases[] = {
        {cwd.path + "/x.dat > y.dat", "\"x.dat 0x3e y.dat\"", "x.dat"},
        {"missing.dat << r", "\"missing.dat 0x3c0x3c r\"", nullptr},
        {"  missing.dat  <> /abs/remote", "\"missing.dat 0x3c0x3e /abs/remote\"", nullptr},
        {"x.dat><r\\", "\"x.dat 0x3e0x3cr\\\\\"", "x.dat"},
    };
    for (const Case &c : cases) {
        // Taken anew for each case, so that the x.dat sent for the first one does not count for
        // those after it.
        size_t from = srv.requests().size();
        Result r = run({"jlist", "-f", c.spec});
        EXPECT_EQ(r.rc, 0) << r.err;
        std::string dir = c.uploaded ? std::string("cd ~/desktopclient/") + WORK + ";" : "cd ~;";
        // The operator is written in hex, > as 0x3e and < as 0x3c, with one blank put before it
        // and blanks around the local name dropped. What follows is kept as typed, so "><r" gives
        // "0x3e0x3cr" without a blank. A local path is cut to its last part when the file is
        // uploaded.
        EXPECT_EQ(commandLine(), dir + "jlist -f " + c.written + "  #" + host(64)) << c.spec;
        EXPECT_EQ(upload("x.dat", nullptr, from), c.uploaded != nullptr) << c.spec;
    }
}

TEST_F(WebPortal, RefusedFileTransfersSendNothing) {
    struct Case {
        std::string spec, message;
    } cases[] = {
        {"x.dat", "Invalid file operation \"\" specification in -f \"x.dat\"\n"},
        {"   > y", "Invalid file operation \">\" specification in -f \"   > y\"\n"},
        {"a > b>c", "Invalid file operation \">\" specification in -f \"a > b>c\"\n"},
        {"a>b < c", "Invalid file operation \"<\" specification in -f \"a>b < c\"\n"},
    };
    // The four specs have no operator, no local name, and twice a second operator after the remote
    // name. In the last two the message quotes the later operator: "a>b < c" is reported with "<".
    for (const Case &c : cases) {
        Result r = run({"jsend", "-f", c.spec, "run.sh"});
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.err, c.message);
    }
    // Not even the environment has gone out, so the specs are checked ahead of the first upload.
    EXPECT_TRUE(srv.requests().empty());
}

TEST_F(WebPortal, FileOptionsUploadReadableFilesAndPassOnTheRest) {
    cwd.write("hosts", "h1\nh2\n");
    cwd.write("my job.jsdl", "<jsdl/>");
    // A plain file used as a directory: looking up notadir/x fails with ENOTDIR, where the name
    // absent gives ENOENT. The two are treated differently below.
    cwd.write("notadir", "");
    Result r = run({"jlist", "-hostfile", "hosts", "-jsdl", "my job.jsdl", "-is", "absent", "-i", "notadir/x",
                    "-pack", ""});
    EXPECT_EQ(r.rc, 0) << r.err;
    tqtest::HttpRequest hosts;
    ASSERT_TRUE(upload("hosts", &hosts));
    EXPECT_EQ(hosts.formField("file"), "h1\nh2\n");
    /* a blank in the name is percent-encoded in the name field */
    EXPECT_TRUE(upload("my%20job.jsdl"));
    // Only the upload's name field is encoded; the command line keeps the blank and quotes the
    // word. The names that could not be uploaded, and the empty one, are passed on in their
    // places.
    EXPECT_EQ(commandLine(),
              std::string("cd ~/desktopclient/") + WORK +
                  ";jlist -hostfile hosts -jsdl \"my job.jsdl\" -is absent -i notadir/x -pack \"\"  #" +
                  host(64));

    /* a file that exists but cannot be read stops the submission, unless
     * it is only an input file */
    Result bad = run({"jsend", "-is", "notadir/x", "run.sh"});
    EXPECT_EQ(bad.rc, -1);
    EXPECT_EQ(bad.err, "Bad file descriptor. Job not submitted\n");
}

TEST_F(WebPortal, AFailedUploadPassesTheLocalNameOn) {
    cwd.write("in file", "x");
    cwd.write("x.dat", "x");
    refusedUpload = "in%20file";
    Result r = run({"jlist", "-i", "in file", "-f", "x.dat > y"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(commandLine(),
              "cd ~/desktopclient/" + WORK + ";jlist -i \"in file\" -f \"x.dat 0x3e y\"  #" + host(64));

    // Had the upload worked, the path would have been cut to x.dat; after the refusal ./x.dat
    // stays as typed. The command still changes to the work directory, although nothing arrived
    // there.
    refusedUpload = "x.dat";
    r = run({"jlist", "-f", "./x.dat > y"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(commandLine(), "cd ~/desktopclient/" + WORK + ";jlist -f \"./x.dat 0x3e y\"  #" + host(64));
}

TEST_F(WebPortal, AFailedEnvironmentUploadIsRetriedNextTime) {
    refusedUpload = "dc_env_alice_" + host(127);
    Result r = run({"jlist"});
    // Without its environment the command is not sent at all, and 301 marks this failure apart
    // from the 302 of an unwritable cache.
    EXPECT_EQ(r.rc, 301);
    EXPECT_EQ(r.err, "Failed to upload the '" + envCache() + "' file.\n");
    EXPECT_EQ(commandLine(), "");
    /* the environment never reached the portal, so the next run sends it */
    EXPECT_NE(access(envCache().c_str(), F_OK), 0);
    refusedUpload.clear();
    // The refused upload is in the request list as well, so the retry has to be looked for after
    // it.
    size_t from = srv.requests().size();
    r = run({"jlist"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(upload("dc_env_alice_" + host(127), nullptr, from));
}

TEST_F(WebPortal, TheEnvironmentIsUploadedOnlyWhenItChanged) {
    tqtest::EnvGuard mark("TAVQ_PORTAL_TEST", "one");
    std::string name = "dc_env_alice_" + host(127);
    ASSERT_EQ(run({"jlist"}).rc, 0);
    tqtest::HttpRequest env;
    ASSERT_TRUE(upload(name, &env));
    EXPECT_EQ(env.formField("workdir"), "desktopclient/dc_env_dir_alice");
    std::string sent = env.formField("file");
    EXPECT_NE(sent.find(std::string("TAVQ_PORTAL_TEST=one") + '\0'), std::string::npos);
    EXPECT_EQ(sent.back(), '\0');
    EXPECT_EQ(sent, environmentSnapshot());
    // The cache holds exactly the bytes that were sent; a later run whose environment matches them
    // has nothing to upload.
    EXPECT_EQ(tqtest::readFile(envCache()), sent);
    struct stat st;
    ASSERT_EQ(stat(envCache().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    /* no upload made the command run in the home directory */
    EXPECT_EQ(commandLine().rfind("cd ~;jlist ", 0), 0u);

    size_t before = uploads().size();
    ASSERT_EQ(run({"jlist"}).rc, 0);
    EXPECT_EQ(uploads().size(), before);

    // A changed value leads to exactly one more upload, and the cache then follows the new
    // contents. Were it left at the old ones, each later run would upload again.
    setenv("TAVQ_PORTAL_TEST", "two", 1);
    ASSERT_EQ(run({"jlist"}).rc, 0);
    ASSERT_EQ(uploads().size(), before + 1);
    EXPECT_NE(uploads().back().formField("file").find(std::string("TAVQ_PORTAL_TEST=two") + '\0'),
              std::string::npos);
    EXPECT_EQ(tqtest::readFile(envCache()), uploads().back().formField("file"));
}

TEST_F(WebPortal, AnUnwritableCacheStopsBeforeTheCommand) {
    mkdir(envCache().c_str(), 0700); /* a directory where the file should be */
    Result r = run({"jlist"});
    // The return value tells this from a failed upload, and as there the command is held back.
    EXPECT_EQ(r.rc, 302);
    EXPECT_EQ(r.err, "Failed to open the '" + envCache() + "' file.\n");
    EXPECT_EQ(commandLine(), "");
}

TEST_F(WebPortal, AScriptOnStandardInputGoesUpAsTempSh) {
    // A directory apart from cwd, so that the check at the end sees only what the client itself
    // may have left there.
    tqtest::TempDir in;
    stdinFrom(in.write("script", "#!/bin/sh\necho hi\n"));
    Result r = run({"jsend", "-q", "normal"});
    EXPECT_EQ(r.rc, 0) << r.err;
    tqtest::HttpRequest script;
    ASSERT_TRUE(upload("temp.sh", &script));
    EXPECT_EQ(script.formField("file"), "#!/bin/sh\necho hi\n");
    EXPECT_EQ(script.formField("workdir"), std::string("desktopclient/") + WORK);
    // The script's name follows 0x3c, the hex form of <, so it is passed as redirected input. In
    // this form a single blank stands before the # remark, where the other command lines have two.
    EXPECT_EQ(commandLine(), std::string("cd ~/desktopclient/") + WORK + ";jsend -cwd " + cwd.path +
                                 " -q normal 0x3c temp.sh #" + host(64));
    /* nothing is left in the working directory */
    EXPECT_NE(access(cwd.file("temp.sh").c_str(), F_OK), 0);
}

TEST_F(WebPortal, RepliesBecomeOutputAndStatus) {
    struct Case {
        tqtest::HttpAnswer answer;
        int rc;
        std::string out, err;
    } cases[] = {
        {{200, "{\"message\":\"Job <12> is submitted to queue <normal>.\"}"},
         0,
         "Job <12> is submitted to queue <normal>.\n",
         ""},
        {{200, "{\"message\":\"cut short"}, 0, "cut short\n", ""},
        {{200, "3~done"}, 3, "done", ""},
        {{200, "0~line one\nline two\n"}, 0, "line one\nline two\n", ""},
        {{200, "255~a~b"}, 255, "a~b", ""},
        {{200, "plain answer\n"}, 0, "plain answer\n", ""},
        {{200, ""}, 0, "", ""},
        /* a portal that turns the request down has not run anything */
        {{401, "{\"message\":\"expired\"}"}, -1, "", NOT_LOGGED_ON},
        {{500, "0~"}, -1, "", NOT_LOGGED_ON},
    };
    // The status ends at the first ~, so "255~a~b" prints "a~b". A JSON message is printed with a
    // line end added, even when its closing quote is missing, and text of neither form is printed
    // as it is with status 0. For 401 and 500 the body plays no part: "0~" does not turn a 500
    // into success.
    for (const Case &c : cases) {
        reply = c.answer;
        Result r = run({"jlist", "-a"});
        EXPECT_EQ(r.rc, c.rc) << c.answer.body;
        EXPECT_EQ(r.out, c.out) << c.answer.body;
        EXPECT_EQ(r.err, c.err) << c.answer.body;
    }
}

TEST_F(WebPortal, MissingLogonFilesAskForTheLogon) {
    for (const char *file : {"TAVClient/server", "TAVClient/user", ".qofpass"}) {
        SCOPED_TRACE(file);
        // The pass before removed one of the files, so all three are written again and just one is
        // missing each time.
        logon(srv.url(), "tok123");
        ASSERT_EQ(0, unlink(home.file(file).c_str()));
        Result r = run({"jsend", "run.sh"});
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.err, NOT_LOGGED_ON);
    }
    /* a user name that would lead the cache file out of the home directory */
    for (const char *user : {"", "../../elsewhere", ".."}) {
        logon(srv.url(), "tok123");
        home.write("TAVClient/user", std::string(user) + "\n");
        Result r = run({"jsend", "run.sh"});
        EXPECT_EQ(r.rc, -1) << user;
        EXPECT_EQ(r.err, NOT_LOGGED_ON) << user;
    }
    // Covers the six runs above: the logon is checked before any connection carries a request.
    EXPECT_TRUE(srv.requests().empty());
}

TEST_F(WebPortal, TheTokenNeverTravelsInTheClear) {
    logon("http://127.0.0.1:" + std::to_string(srv.port()), "tok123");
    Result r = run({"jsend", "run.sh"});
    EXPECT_EQ(r.rc, -1);
    EXPECT_NE(r.err.find("https://"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("tok123"), std::string::npos);
    EXPECT_TRUE(srv.requests().empty());
}

TEST_F(WebPortal, TheServerCertificateAndNameAreVerified) {
    struct Case {
        const char *what;
        tqtest::TestCert served;
        std::string trusted;
        bool refusedInHandshake;
    } cases[] = {
        {"another authority", tqtest::makeTestCert({"127.0.0.1"}, {}), cert.certPem, true},
        /* the name is checked once the handshake is done */
        {"another name", tqtest::makeTestCert({}, {"portal.invalid"}), "", false},
    };
    // The second case trusts the very certificate it serves, so that only the name is wrong: it is
    // made out for portal.invalid, while the client connects to 127.0.0.1. The first case has the
    // right name and an authority the client does not know.
    cases[1].trusted = cases[1].served.certPem;
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        tqtest::StandinHttps other(c.served, [](const tqtest::HttpRequest &) {
            return tqtest::HttpAnswer{200, "0~"};
        });
        logon(other.url(), "tok123");
        cwd.write("cacert.pem", c.trusted);
        /* the environment goes first */
        unlink(envCache().c_str());
        Result r = run({"jlist"});
        EXPECT_EQ(r.rc, 301);
        EXPECT_EQ(r.err, "Failed to upload the '" + envCache() + "' file.\n");
        /* then, with the environment already there, the command */
        home.write(envCache().substr(home.path.size() + 1), environmentSnapshot(), 0600);
        // The cache now equals the current environment, so no upload is due and the command
        // request itself meets the bad certificate. That failure gives -1 and the logon message in
        // place of 301.
        r = run({"jlist"});
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.err, NOT_LOGGED_ON);
        other.stop();
        // Neither run got as far as sending a request, also in the case where the handshake itself
        // was completed.
        EXPECT_TRUE(other.requests().empty());
        EXPECT_EQ(other.refusedHandshakes() > 0, c.refusedInHandshake);
    }
}

TEST_F(WebPortal, TokensTravelByTheirScheme) {
    struct Case {
        std::string file;
        std::string authorization, authUser, cookie;
    } cases[] = {
        {"Bearer eyJhbGciOi.x.y", "Bearer eyJhbGciOi.x.y", "alice", ""},
        {"plainToken other words", "", "", "orvane_token=plainToken"},
        {"a&quot;b&quot;", "", "", "orvane_token=a#quote#b#quote#"},
    };
    // A Bearer line goes whole into Authorization, with the user's name beside it in Auth-User.
    // Any other token is cut at its first blank and sent as a cookie, in which each &quot; is
    // written #quote#.
    for (const Case &c : cases) {
        logon(srv.url(), c.file);
        ASSERT_EQ(run({"jlist"}).rc, 0);
        auto reqs = srv.requests();
        ASSERT_FALSE(reqs.empty());
        const tqtest::HttpRequest &last = reqs.back();
        EXPECT_EQ(last.header("Authorization"), c.authorization) << c.file;
        EXPECT_EQ(last.header("Auth-User"), c.authUser) << c.file;
        EXPECT_EQ(last.header("Cookie"), c.cookie) << c.file;
    }
}

TEST_F(WebPortal, ATokenFileOpeningWithABlankLineStillLogsOn) {
    /* the first word stands on the second line: the credential is the
     * rest of that line */
    home.write(".qofpass", "\nBearer x\n", 0600);
    reply = {200, "3~done"};
    for (const char *cmd : {"jsend", "jlist"}) {
        SCOPED_TRACE(cmd);
        // The second command runs against the same request list, so its own requests are the ones
        // after this point.
        size_t from = srv.requests().size();
        Result r = runBuilt(cmd, home.path, cwd.path, {"-q", "normal"});
        EXPECT_EQ(r.rc, 3) << r.err;
        EXPECT_EQ(r.out, "done");
        EXPECT_EQ(r.err, "");
        auto reqs = srv.requests();
        ASSERT_GT(reqs.size(), from);
        EXPECT_EQ(reqs.back().target, "/ws/scripts/execute");
        EXPECT_EQ(reqs.back().header("Authorization"), "Bearer x");
        EXPECT_EQ(reqs.back().header("Auth-User"), "alice");
    }
}

/* The token may stand anywhere in its file; a file without one, or one
 * larger than any token file, is refused before anything is sent. */
TEST_F(WebPortal, TheWholeTokenFileIsRead) {
    // Long enough that the token lies thousands of bytes into the file; a client that read only a
    // short first piece would find nothing but blanks.
    const std::string blanks(3000, '\n');
    struct Case {
        const char *what;
        std::string file;
        std::string cookie, authorization; /* empty with err: refused */
        std::string err;
    } cases[] = {
        {"a token after 3000 line ends", blanks + "tok123\n", "orvane_token=tok123", "", ""},
        {"a bearer line after blanks", std::string(2040, ' ') + "\nBearer abc def\n", "", "Bearer abc def",
         ""},
        {"only blanks", blanks, "", "", NOT_LOGGED_ON},
        {"empty", "", "", "", NOT_LOGGED_ON},
        {"larger than a token file", std::string(65537, ' ') + "tok123\n", "", "",
         "The logon token file '" + home.file(".qofpass") +
             "' is larger than 65536 bytes. Use the qoflogon command to log on\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        home.write(".qofpass", c.file, 0600);
        size_t from = srv.requests().size();
        Result r = runBuilt("jsend", home.path, cwd.path, {"-q", "normal", "sleep", "1"});
        EXPECT_EQ(r.err, c.err);
        auto reqs = srv.requests();
        if (!c.err.empty()) {
            // The -1 of a refused logon, seen as an exit status. The header checks are skipped,
            // because the last request in the list would be that of an earlier case.
            EXPECT_EQ(r.rc, 255);
            EXPECT_EQ(reqs.size(), from);
            continue;
        }
        EXPECT_EQ(r.rc, 0);
        ASSERT_GT(reqs.size(), from);
        EXPECT_EQ(reqs.back().target, "/ws/scripts/execute");
        EXPECT_EQ(reqs.back().header("Cookie"), c.cookie);
        EXPECT_EQ(reqs.back().header("Authorization"), c.authorization);
    }
}

/* The authorities come from cacert.pem where the command runs, not from
 * the logon directory; one that others could have put there is not
 * trusted. */
TEST_F(WebPortal, TheAuthoritiesAreReadFromTheCurrentDirectory) {
    // Made out for the same address but by another authority, so only the choice of the authority
    // file decides whether a connection succeeds.
    tqtest::TestCert stranger = tqtest::makeTestCert({"127.0.0.1"}, {});
    enum Seen { SENT, REFUSED_IN_HANDSHAKE, NOTHING };
    const std::string notUploaded = "Failed to upload the '" + envCache() + "' file.\n";
    struct Case {
        const char *what;
        std::string inCwd, inLogonDir; /* empty: no such file */
        int mode;
        int rc;
        std::string err;
        Seen seen;
    } cases[] = {
        {"the right one here", cert.certPem, stranger.certPem, 0644, 0, "", SENT},
        /* the system's store does not know the test's authority */
        {"the right one in the logon directory only", "", cert.certPem, 0644, 301 & 0xff, notUploaded,
         REFUSED_IN_HANDSHAKE},
        {"another here", stranger.certPem, cert.certPem, 0644, 301 & 0xff, notUploaded, REFUSED_IN_HANDSHAKE},
        {"the right one, writable by others", cert.certPem, "", 0666, 255,
         "cacert.pem: the file is not the user's own, or others may write it; it is not trusted.\n", NOTHING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed first, since an empty field means that the file is absent and the
        // case before may have left one.
        unlink(cwd.file("cacert.pem").c_str());
        unlink(home.file("TAVClient/cacert.pem").c_str());
        if (!c.inCwd.empty()) {
            cwd.write("cacert.pem", c.inCwd, c.mode);
            // The umask may have cut the mode at creation, and the 0666 case depends on the write
            // bits for others being there.
            chmod(cwd.file("cacert.pem").c_str(), (mode_t)c.mode);
        }
        if (!c.inLogonDir.empty()) home.write("TAVClient/cacert.pem", c.inLogonDir);
        /* the environment goes first */
        unlink(envCache().c_str());
        size_t from = srv.requests().size();
        int refused = srv.refusedHandshakes();
        Result r = runBuilt("jlist", home.path, cwd.path, {});
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.err, c.err);
        // Both comparisons run for each case, so NOTHING demands that neither a request nor a
        // refused handshake was added.
        EXPECT_EQ(srv.requests().size() > from, c.seen == SENT);
        EXPECT_EQ(srv.refusedHandshakes() > refused, c.seen == REFUSED_IN_HANDSHAKE);
    }
    /* a FIFO no one writes is refused, not waited on */
    unlink(cwd.file("cacert.pem").c_str());
    // Opening a FIFO for reading normally blocks until a writer appears, so a client that just
    // opened the file would hang here.
    ASSERT_EQ(mkfifo(cwd.file("cacert.pem").c_str(), 0600), 0);
    size_t from = srv.requests().size();
    Result r = runBuilt("jlist", home.path, cwd.path, {});
    EXPECT_EQ(r.rc, 255);
    EXPECT_EQ(r.err, "<cacert.pem> is not a regular file.\n");
    EXPECT_EQ(srv.requests().size(), from);
}

TEST_F(WebPortal, UploadHelperGivesTheReplysFirstWord) {
    cwd.write("f.txt", "data");
    std::string ca = cwd.file("cacert.pem");
    uploadAnswer = {200, "  stored-as-f.txt and more"};
    // The result is the first word of the reply with leading blanks skipped, and the caller has to
    // free() it. A null means failure, whereas an empty reply gives an empty string, as the second
    // call shows.
    char *w = curl_file_upload("f.txt", "w1", srv.url().c_str(), "tok", "alice", ca.c_str(), 1);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, "stored-as-f.txt");
    free(w);
    uploadAnswer = {200, ""};
    w = curl_file_upload("f.txt", "w1", srv.url().c_str(), "tok", "alice", ca.c_str(), 1);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, "");
    free(w);
    EXPECT_EQ(curl_file_upload("absent.txt", "w1", srv.url().c_str(), "tok", "alice", ca.c_str(), 1),
              nullptr);
    /* not over plain HTTP */
    EXPECT_EQ(curl_file_upload("f.txt", "w1", srv.url().c_str(), "tok", "alice", ca.c_str(), 0), nullptr);
    // Only the first two calls reached the portal; the absent file and the call with 0 as its last
    // argument failed before sending.
    EXPECT_EQ(uploads().size(), 2u);
}

/* The file callback writes every item it is handed, in order, and takes
 * nothing without data or a file. */
TEST_F(WebPortal, FileReplyCallbackKeepsTheReply) {
    std::string path = cwd.file("reply.txt");
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    char data[] = "stored-as x.txt";
    EXPECT_EQ(write_data(data, 1, strlen(data), fp), strlen(data));
    // Five bytes times three items are the 15 characters of data, so the text is written a second
    // time in full. The result counts items, 3 and not 15; in the call before, with items of one
    // byte, the two numbers agree.
    EXPECT_EQ(write_data(data, 5, 3, fp), 3u);
    EXPECT_EQ(write_data(nullptr, 1, 4, fp), 0u);
    EXPECT_EQ(write_data(data, 1, 4, nullptr), 0u);
    // Closing flushes the stream, without which the file could still be short when it is read
    // back.
    fclose(fp);
    EXPECT_EQ(tqtest::readFile(path), std::string(data) + "stored-as x.txt");
}

} // namespace
