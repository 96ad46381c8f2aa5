/*
 * Runs the whole jsendMain entry point inside the test process and checks its exit status, its
 * error text and the command that reaches submission. runMain prepares the configuration and stdin
 * and puts stubSubmit behind the jsendSubmit hook, so a run gets as far as submission without
 * sending a job. The stub leaves what it saw in two globals, which the tests read after the run.
 * Nothing here empties the submitted list, so the expected sizes suppose a process in which no
 * earlier test has submitted.
 */
#include "cmd/jsend/jsend.entry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "batch/tvq.jsend/tvq.cmdhelp.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "cmd/jsend/jsend.sub.h"
#include "tests/standins/testutil.h"

namespace {

// Must stay alive for the whole run: tav.conf names this temporary directory as its configuration,
// server and share directory.
struct ConfEnv {
    tqtest::TempDir dir;
    tqtest::TempDir etc;
    // Declared after the directories, so it is destroyed before them; a pointer because it is
    // built only once tav.conf is written.
    std::unique_ptr<tqtest::EnvGuard> envDir;
    ConfEnv() {
        static std::string etcPath; /* outlives every use of tqEtcDir_ */
        etcPath = etc.path;
        tqEtcDir_ = etcPath.data();
        dir.write("tav.conf", "TAV_CONFDIR=" + dir.path + "\nTAV_SERVERDIR=" + dir.path +
                                  "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + dir.path + "\n");
        envDir = std::make_unique<tqtest::EnvGuard>("TAV_ENVDIR", dir.path.c_str());
    }
};

/* What reached the submission: the command, and JSEND_QUIET_INFO then. */
std::vector<std::string> submitted;
std::string quietInfo;
// Copies the command and the environment value during the call, as neither need last beyond the
// run. A null command or an unset variable is recorded as an empty string. Runs that get 7 back
// are expected to end with status 0.
int64_t stubSubmit(struct submit *req, struct submitReply *) {
    submitted.push_back(req->command ? req->command : "");
    const char *q = getenv("JSEND_QUIET_INFO");
    quietInfo = q ? q : "";
    return 7;
}

struct MainRun {
    int status;
    std::string err;
};

// The argument count leaves out the closing null pointer: two words give argc 2 and a vector of
// three entries.
MainRun runMain(std::vector<const char *> words) {
    ConfEnv env;
    jsendSubmit = stubSubmit;
    // An empty stdin keeps a run from waiting on the terminal or taking in a script from the
    // caller's input.
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    close(null);
    std::vector<char *> v;
    for (const char *w : words)
        v.push_back(const_cast<char *>(w));
    v.push_back(nullptr);
    tqtest::FdCapture err(2);
    int status = jsendMain((int)words.size(), v.data());
    return {status, err.stop()};
}

} // namespace

TEST(JsendEntry, DescriptionOptionConflictsAndMissingFiles) {
    tqtest::TempDir dir;
    std::string empty = dir.write("empty.json", "{}");
    std::string missing = dir.file("none.json");
    // words holds bare pointers into missing and dir.path, so both must outlive the table. The
    // conflict rows name files that are not created here and still expect 104, not 102: the clash
    // is reported ahead of the failed read.
    struct Case {
        std::vector<const char *> words;
        int status;
        std::string err;
    } cases[] = {
        {{"jsend", "-json", "a.json", "-yaml", "b.yaml", "cmd"},
         104,
         "The '-json' and '-yaml' options cannot be used together.\n"},
        {{"jsend", "-yaml", "b.yaml", "-jsdl_strict", "j.xml", "cmd"},
         104,
         "The '-yaml' and '-jsdl/-jsdl_strict' options cannot be used together.\n"},
        {{"jsend", "-q", "a", "-json"},
         108,
         "jsend: option requires an argument -- json.\n\njsend\n" + std::string(jsend_help[0].text)},
        {{"jsend", "-json", "", "cmd"},
         101,
         "Specify a JSON/YAML file with the '-json/-yaml file_path' option.\n"},
        {{"jsend", "-yaml", missing.c_str(), "cmd"},
         102,
         "Failed to read the '" + missing + "' file. Ensure that the file exists and is readable.\n"},
        {{"jsend", "-json", dir.path.c_str(), "cmd"},
         102,
         "Failed to read the '" + dir.path + "' file. Ensure that the file exists and is readable.\n"},
    };
    for (const auto &c : cases) {
        MainRun r = runMain(c.words);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_TRUE(submitted.empty());
}

// Option parsing stops at the first command word, so a.json is never opened and all three words
// are submitted, joined by single blanks.
TEST(JsendEntry, DescriptionOptionsAfterTheCommandAreCommandWords) {
    MainRun r = runMain({"jsend", "cmd", "-json", "a.json"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0], "cmd -json a.json");
}

TEST(JsendEntry, RefusedHelpWordEndsWithTheUsageLine) {
    MainRun r = runMain({"jsend", "-h", "nosuch"});
    EXPECT_EQ(r.status, 255);
    // A search, not an equality check, so the text ahead of the usage line is left open.
    EXPECT_NE(r.err.find("jsend " JS_HELP_USAGE "\n"), std::string::npos);
    EXPECT_TRUE(submitted.empty());
}

// This mode prints the words to stdout, each quoted and led by a blank, and ends with 0 without
// calling the submission hook.
TEST(JsendEntry, VelmotModeIsChosenWithoutRegardToCase) {
    tqtest::EnvGuard mode("TVQ_JSEND_MODE", "VELMOT");
    tqtest::EnvGuard list("TVQ_TASKLIST", nullptr);
    tqtest::FdCapture out(1);
    MainRun r = runMain({"jsend", "sleep", "1"});
    EXPECT_EQ(out.stop(), " \"sleep\" \"1\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(submitted.empty());
}

TEST(JsendEntry, DesktopClientSubmitsThroughThePortalOnly) {
    tqtest::TempDir home; /* nobody has logged on to the portal here */
    tqtest::EnvGuard h("HOME", home.path.c_str());
    tqtest::EnvGuard desktop("TAV_DESKTOP_CLIENT", "yes");
    MainRun r = runMain({"jsend", "sleep", "1"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "You are not logged on to TAV Portavel. Use the qoflogon command to log on\n");
    EXPECT_TRUE(submitted.empty());
}

TEST(JsendEntry, QuietSettingIsPassedOnOnlyForY) {
    struct Case {
        const char *value;
        const char *info;
    } cases[] = {{"y", "Y"}, {"Y", "Y"}, {"yes", ""}};
    for (const auto &c : cases) {
        tqtest::EnvGuard quiet("JSEND_QUIET3", c.value);
        // Set anew for each row, so a Y left by the row before cannot pass for the result of
        // "yes".
        tqtest::EnvGuard info("JSEND_QUIET_INFO", nullptr);
        MainRun r = runMain({"jsend", "sleep", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(quietInfo, c.info) << c.value;
    }
}

TEST(JsendEntry, StatusOfTheSubmission) {
    MainRun r = runMain({"jsend", "-q", "normal", "-J", "name", "sleep", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0], "sleep 10");
}

namespace {
// Body of the death test's child process. Stderr goes to a file so that the parent can compare the
// full banner, not just match a pattern.
[[noreturn]] void runVersion(std::vector<const char *> words, const std::string &errPath) {
    tqtest::EnvGuard orvane("TAV_ORVANE_COMPATIBILITY", nullptr);
    int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    std::vector<char *> v;
    for (const char *w : words)
        v.push_back(const_cast<char *>(w));
    v.push_back(nullptr);
    jsendMain((int)words.size(), v.data());
    // Reached only if jsendMain returns; status 3 then fails the check for 0, which proves that
    // the banner itself ends the process.
    exit(3);
}
} // namespace

TEST(JsendEntry, VersionBannerEndsTheRunWhereverItStands) {
    // Built in the parent, because the child leaves through exit, which does not destroy local
    // objects and would leave the directories behind.
    ConfEnv env;
    tqtest::TempDir dir;
    for (std::vector<const char *> words :
         {std::vector<const char *>{"jsend", "-V"}, std::vector<const char *>{"jsend", "-q", "normal", "-V"},
          std::vector<const char *>{"jsend", "-J", "n", "-V", "sleep", "1"}}) {
        // The word counts 2, 4 and 6 differ, so the trace tells which command line failed.
        SCOPED_TRACE(words.size());
        std::string path = dir.file("err");
        EXPECT_EXIT(runVersion(words, path), testing::ExitedWithCode(0), "");
        std::string banner = tqtest::readFile(path);
        EXPECT_EQ(banner, jsendVersionBanner());
        EXPECT_EQ(0u, banner.find("jsend: TAV batch submission client, release ")) << banner;
    }
}

TEST(JsendEntry, DescriptionFileGivesTheJobItsCommandAndOptions) {
    tqtest::TempDir dir;
    std::string json = dir.write("job.json", R"({"io": {"o": "out.txt"}, "command": "sleep 10"})");
    std::string yaml = dir.write("job.yaml", "io:\n  o: out.txt\ncommand: sleep 10\n");
    MainRun r = runMain({"jsend", "-json", json.c_str()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The command words echo hi replace the file's sleep 10.
    r = runMain({"jsend", "-yaml", yaml.c_str(), "echo", "hi"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[0], "sleep 10");
    EXPECT_EQ(submitted[1], "echo hi");
    std::string bad = dir.write("bad.json", R"({"q": "night"})");
    r = runMain({"jsend", "-json", bad.c_str()});
    EXPECT_EQ(r.status, 115);
    EXPECT_EQ(r.err, "Specify a category with 'properties' for the 'q' option.\n");
    // Still 2: the refused description returned its own status, 115, before any submission.
    EXPECT_EQ(submitted.size(), 2u);
}
