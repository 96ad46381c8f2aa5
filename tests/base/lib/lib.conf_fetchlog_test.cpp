/* The log a configuration fetch from VUK writes to before any caller could
 * open its own. */
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "tests/base/vuk/vukfixture.h"

using tqtest::VukReply;
using tqtest::xdrInt;
using tqtest::xdrString;

namespace {

// Leaves out names that begin with a dot. A directory that can't be opened gives the same empty
// list as an empty one.
std::vector<std::string> filesIn(const std::string &dir) {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (e->d_name[0] != '.') out.emplace_back(e->d_name);
        closedir(d);
    }
    return out;
}

struct FetchLog : tqtest::VukTest {
    // Prepares the reply to a request for the configuration: the file name and its text between
    // two numbers, in the order the fetch decodes them. It has to run before startWith, which
    // triggers the fetch.
    void serveText(const std::string &text) {
        VukReply r;
        r.body = xdrString("tav.conf") + xdrInt(1) + xdrString(text) + xdrInt(0);
        vuk.on(VUK_GET_CONF, r);
    }
};

// The last two settings are what the tests look for afterwards in logclass and timinglevel.
const char kFetch[] = "TAV_GET_CONF=VUK\nTAV_SERVER_HOSTS=vukmaster\nTAV_DEBUG_VUK=\"LC_COMM LC_TRACE\"\n"
                      "TAV_TIME_VUK=2\n";

} // namespace

TEST_F(FetchLog, GoesToTheDirectoryOfTheEnvironmentUnderTheVukClasses) {
    tqtest::TempDir logdir;
    setEnv("TAV_LOGDIR", logdir.path.c_str());
    serveText("TAV_ENABLE_KEP=N\nTAV_SERVERDIR=/from/master\n");
    startWith(kFetch);
    EXPECT_EQ(getLog_dest(), LOG_DEST_FILE);
    // The host part is the local host as the host name service names it.
    ASSERT_NE(tq_getmyhostname2(), nullptr);
    EXPECT_EQ(filesIn(logdir.path), std::vector<std::string>{std::string("vuk.log.") + tq_getmyhostname2()});
    EXPECT_EQ(logclass, LC_COMM | LC_TRACE);
    EXPECT_EQ(timinglevel, 2);
    // The served text has no TAV_LOGDIR, so the value here comes from the environment and has
    // survived the fetch.
    EXPECT_STREQ(genParams_[TAV_LOGDIR].paramValue, logdir.path.c_str());
}

TEST_F(FetchLog, GoesToStandardErrorWithoutADirectory) {
    serveText("TAV_ENABLE_KEP=N\nTAV_SERVERDIR=/from/master\n");
    startWith(kFetch);
    EXPECT_EQ(getLog_dest(), LOG_DEST_STDERR);
    EXPECT_EQ(logclass, LC_COMM | LC_TRACE);
}

TEST_F(FetchLog, VukDebugLevelTwoKeepsItOnStandardError) {
    tqtest::TempDir logdir;
    setEnv("TAV_LOGDIR", logdir.path.c_str());
    serveText("TAV_ENABLE_KEP=N\nTAV_SERVERDIR=/from/master\n");
    startWith(std::string(kFetch) + "TAV_VUK_DEBUG=2\n");
    EXPECT_EQ(getLog_dest(), LOG_DEST_STDERR);
    // The directory is set just as in the first test, yet debug level 2 keeps the log from
    // creating a file in it.
    EXPECT_TRUE(filesIn(logdir.path).empty());
}
