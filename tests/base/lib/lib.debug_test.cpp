/*
 * Checks how log settings take effect: class lists become a bit mask and an array of flags, level
 * names become masks, and a process opens its log either from environment variables meant for a
 * child or from keys in tav.conf. Most tests make one call and then read the globals it changes,
 * such as logclass and timinglevel, or their getters. That state outlives a test, so each one sets
 * what it relies on. Where a log file is opened, a line is written with tq_syslog and looked up in
 * the file, whose name ends in the local host name.
 */
#include "base/lib/keplib.h"
#include "kernel/modules/util/lib.dnscache.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/modules/util/lib.dnscache.h"
#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

// Mask and flags are listed apart because one does not follow from the other: "LC_DOL LC_MEMORY"
// sets two flags, 16 and 17, but the single mask bit 0x4000. Names are matched by case, blanks and
// tabs separate them, and an unknown name is passed over.
TEST(LogClass, ListedNamesSetBitsAndFlagsExactly) {
    struct {
        const char *list;
        int mask;
        std::vector<int> flags;
    } cases[] = {
        {"LC_COMM LC2_SCHED NOT_A_CLASS", 0x9, {1, 4}},
        {"lc_comm", 0, {}},
        {"LC_DOL LC_MEMORY", 0x4000, {16, 17}},
        {"  LC2_GPU\tLC_XDRVERSION ", LC_XDRVERSION, {35, 77}},
        {nullptr, 0, {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(null)");
        // Each call replaces the whole earlier setting: "lc_comm" matches nothing and has to clear
        // the 0x9 left by the case before it.
        getLogClass_(c.list, "3");
        EXPECT_EQ(logclass, c.mask);
        EXPECT_EQ(getCurLogClass(), c.mask);
        EXPECT_EQ(timinglevel, 3);
        for (int i = 0; i < LC2_NUM_FLAGS; i++) {
            bool want = std::find(c.flags.begin(), c.flags.end(), i) != c.flags.end();
            // A set flag is the character '1', while a clear one is the number 0 and not the
            // character '0'.
            EXPECT_EQ(logclassArray[i], want ? '1' : 0) << "flag " << i;
        }
    }
}

// Grows for the life of the process and is not cleared, so a check that a line is absent needs a
// host that was not looked up before.
std::vector<std::string> nsLines;
// Stands in for the syslog function of the host name service. The level is dropped, and a line
// longer than 2047 characters is cut.
void captureNsLine(int, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    nsLines.emplace_back(buf);
}

/* The host name service writes its debug lines under the classes the list
 * names, and stops when a later list drops them. */
TEST(LogClass, HostNameServiceFollowsTheClasses) {
    tqtest::fakeResolverInstall();
    tqtest::fakeResolverAdd("hosta", {"hosta", {"10.0.0.1"}});
    tqtest::fakeResolverAdd("hostb", {"hostb", {"10.0.0.2"}});
    ns_initarg_t a = tqtest::noArgs();
    ns_init_(&a);
    ns_setSyslogFuncPointer(captureNsLine);
    // Compares whole lines. The positive check on hosta also proves the wording right, without
    // which the negative check on hostb would pass for any text.
    auto added = [](const char *host) {
        std::string want = std::string("putAiInNameCache: host ") + host + " is added to namecache";
        return std::find(nsLines.begin(), nsLines.end(), want) != nsLines.end();
    };
    getLogClass_("LC_COMM", nullptr);
    struct addrinfo *ai = ns_getAddrinfoByName_("hosta");
    ASSERT_NE(ai, nullptr);
    ns_freeaddrinfo(ai);
    EXPECT_TRUE(added("hosta"));
    getLogClass_("LC_SCHED", nullptr);
    // A second host is used so that the name is entered for the first time, and only the dropped
    // class can keep the line away.
    ai = ns_getAddrinfoByName_("hostb");
    ASSERT_NE(ai, nullptr);
    ns_freeaddrinfo(ai);
    EXPECT_FALSE(added("hostb"));
}

TEST(LogClass, TimingLevelMustBeAnInteger) {
    getLogClass_("LC_TRACE", "5");
    EXPECT_EQ(timinglevel, 5);
    // The whole text has to be a number: "5x" gives 0, neither its leading 5 nor the 5 stored
    // before.
    for (const char *bad : {"5x", "", "x"}) {
        getLogClass_("LC_TRACE", bad);
        EXPECT_EQ(timinglevel, 0) << bad;
    }
}

// A mask has one bit for each level up to the named one, so level n gives 2^(n+1) - 1: LOG_CRIT is
// level 2 and gives 7. A null name quietly means LOG_WARNING, whereas an unknown name gives the
// same 31 with a message.
TEST(LogMask, LevelNamesGiveMasks) {
    struct {
        const char *name;
        int mask;
        const char *msgStart;
    } cases[] = {
        {nullptr, 31, nullptr},
        {"LOG_EMERG", 1, nullptr},
        {"LOG_ALERT", 3, nullptr},
        {"LOG_CRIT", 7, nullptr},
        {"LOG_ERR", 15, nullptr},
        {"LOG_WARNING", 31, nullptr},
        {"LOG_NOTICE", 63, nullptr},
        {"LOG_INFO", 127, nullptr},
        {"LOG_DEBUG", 255, nullptr},
        {"LOG_DEBUG1", 511, nullptr},
        {"LOG_DEBUG2", 1023, nullptr},
        {"LOG_DEBUG3", 2047, nullptr},
        {"LOG_TRACE", 255,
         "Vuk not supported the log mask setting of LOG_TRACE. The log mask has now been "
         "automatically set to LOG_DEBUG."},
        {"log_debug", 31,
         "Invalid log mask log_debug defined in the kep.conf file, system will default to "
         "LOG_WARNING. To change the log mask, modify the KEP_LOG_MASK setting in the "
         "kep.conf file."},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // Starts out non-null to show that a valid name sets the message to null and does not just
        // leave it alone.
        char *msg = (char *)"unset";
        EXPECT_EQ(getLogMask(&msg, c.name), c.mask);
        if (c.msgStart)
            EXPECT_STREQ(msg, c.msgStart);
        else
            EXPECT_EQ(msg, nullptr);
    }
}

TEST(LogMask, LevelTableLookups) {
    int level = -9;
    // The level table has no LOG_TRACE; it is getLogMask that turns this name into LOG_DEBUG.
    EXPECT_EQ(parseLogLevel("LOG_TRACE", &level), -1);
    EXPECT_EQ(parseLogLevel(nullptr, &level), -1);
    EXPECT_EQ(parseLogLevel("LOG_CRIT", &level), 0);
    EXPECT_EQ(level, 2);
    EXPECT_FALSE(isLogMaskValid("LOG_TRACE"));
    EXPECT_TRUE(isLogMaskValid("LOG_DEBUG3"));
    EXPECT_STREQ(convertInt2StrLogMask(1), "LOG_ALERT");
    EXPECT_STREQ(convertInt2StrLogMask(0), "LOG_EMERG");
    EXPECT_STREQ(convertInt2StrLogMask(10), "LOG_DEBUG3");
    // Levels run from 0 to 10, and the first number past the table gives null.
    EXPECT_EQ(convertInt2StrLogMask(11), nullptr);
}

TEST(LogMask, CheckCoversEveryLevelUpToTheOneAsked) {
    // 127 has bits 0 to 6 set, so level 6 passes and level 7 does not. With 63 the highest level
    // that passes is 5.
    tq_setlogmask(127);
    EXPECT_TRUE(checkLogMask(6));
    EXPECT_FALSE(checkLogMask(7));
    tq_setlogmask(63);
    EXPECT_FALSE(checkLogMask(6));
    EXPECT_TRUE(checkLogMask(0));
}

TEST(LogMask, PutMaskLevelReplacesOnlyForDebugLevels) {
    const char *want[] = {"LOG_DEBUG", "LOG_DEBUG1", "LOG_DEBUG2", "LOG_DEBUG3"};
    for (int lvl = 0; lvl < 4; lvl++) {
        // The name has to be on the heap because putMaskLevel may put another string into the
        // slot. The caller frees whatever the slot holds afterwards.
        char *name = strdup("LOG_ERR");
        putMaskLevel(lvl, &name);
        EXPECT_STREQ(name, want[lvl]);
        free(name);
    }
    for (int lvl : {4, -1}) {
        char *name = strdup("LOG_ERR");
        putMaskLevel(lvl, &name);
        EXPECT_STREQ(name, "LOG_ERR");
        free(name);
    }
}

TEST(ChildLog, EnvironmentChoosesClassesLevelNameAndDirectory) {
    tqtest::TempDir dir;
    tqtest::EnvGuard cls("DYN_DBG_LOGCLASS", "8");
    tqtest::EnvGuard arr("DYN_DBG_LOGCLASSARRAY", "");
    tqtest::EnvGuard lvl("DYN_DBG_LOGLEVEL", "2");
    tqtest::EnvGuard name("DYN_DBG_LOGFILENAME", "job");
    tqtest::EnvGuard ldir("DYN_DBG_LOGDIR", dir.path.c_str());
    char *mask = strdup("LOG_ERR");
    // The environment wins over the arguments: level 2 turns LOG_ERR into LOG_DEBUG2 with mask
    // 1023, and the file is created in the scratch directory and not in /nonexistent.
    openChildLog("gaxjob", "/nonexistent", 0, &mask);
    EXPECT_EQ(logclass, 8);
    EXPECT_STREQ(mask, "LOG_DEBUG2");
    EXPECT_EQ(getCurLogMask(), 1023);
    // The log file carries the local host as the host name service names it.
    const std::string host = tq_getmyhostname2() ? tq_getmyhostname2() : "";
    tq_syslog(LOG_DEBUG2, "child");
    // The 9 in the line is the number of LOG_DEBUG2, two above LOG_DEBUG, which is 7.
    EXPECT_NE(tqtest::readFile(dir.file(std::string("jobc.log.") + host)).find(" 9 10.1 child\n"),
              std::string::npos);
    free(mask);
}

TEST(ChildLog, ClassArrayReplacesTheClassNumber) {
    tqtest::EnvGuard cls("DYN_DBG_LOGCLASS", "8");
    tqtest::EnvGuard arr("DYN_DBG_LOGCLASSARRAY", "LC_TRACE");
    char *mask = strdup("LOG_ERR");
    // The 1 asks for standard error, so no directory has to be given.
    openChildLog("gax", nullptr, 1, &mask);
    EXPECT_EQ(logclass, LC_TRACE);
    // gax on standard error always logs at debug level.
    EXPECT_EQ(getCurLogMask(), 255);
    EXPECT_EQ(getLog_dest(), LOG_DEST_STDERR);
    free(mask);
}

namespace {
/* A scratch system directory and TAV_ENVDIR, the command keys cleared from
 * the environment. */
struct InitDebugTest : ::testing::Test {
    tqtest::TempDir etc, envdir, logdir;
    // Keeps the guards until the fixture goes, so that a setting lasts beyond the setEnv call that
    // made it.
    std::vector<std::unique_ptr<tqtest::EnvGuard>> env;
    void SetUp() override {
        tqEtcDir_ = etc.path.c_str();
        setEnv("TAV_ENVDIR", envdir.path.c_str());
        // A null value stands for a variable that is not set. Values from the shell that runs the
        // test could otherwise mix with those written to tav.conf.
        for (const char *n : {"KEP_ENVDIR", "KEP_CONFDIR", "TAV_DEBUG_CMD", "TAV_TIME_CMD", "TAV_CMD_LOGDIR",
                              "TAV_CMD_LOG_MASK", "TAV_LOG_MASK", "TAV_CONFDIR", "TAV_SERVERDIR"})
            setEnv(n, nullptr);
    }
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<tqtest::EnvGuard>(name, value));
    }
};
} // namespace

TEST_F(InitDebugTest, CommandKeysOpenTheLogAndSetTheClasses) {
    // TAV_CMD_LOG_MASK is left out here, so the general TAV_LOG_MASK decides and gives 255.
    envdir.write("tav.conf",
                 "TAV_ENABLE_KEP=n\nTAV_CONFDIR=/c\nTAV_SERVERDIR=/s\nTAV_CMD_LOGDIR=" + logdir.path +
                     "\nTAV_LOG_MASK=LOG_DEBUG\nTAV_DEBUG_CMD=\"LC_TRACE LC_COMM\"\n"
                     "TAV_TIME_CMD=2\n");
    ASSERT_EQ(tq_initdebug("/usr/bin/jsend"), 0);
    EXPECT_EQ(logclass, LC_TRACE | LC_COMM);
    EXPECT_EQ(timinglevel, 2);
    EXPECT_EQ(getCurLogMask(), 255);
    EXPECT_EQ(getLog_dest(), LOG_DEST_FILE);
    tq_syslog(LOG_DEBUG, "%s: up", "main");
    const std::string host = tq_getmyhostname2() ? tq_getmyhostname2() : "";
    // The file is named after the last part of the command path: /usr/bin/jsend logs to jsend.log
    // followed by a dot and the host.
    std::string text = tqtest::readFile(logdir.file(std::string("jsend.log.") + host));
    EXPECT_NE(text.find(" 7 10.1 main: up\n"), std::string::npos) << text;
}

TEST_F(InitDebugTest, WithoutALogDirectoryLinesGoToStandardError) {
    envdir.write("tav.conf", "TAV_ENABLE_KEP=n\nTAV_CONFDIR=/c\nTAV_SERVERDIR=/s\nTAV_CMD_LOG_MASK=LOG_INFO\n"
                             "TAV_LOG_MASK=LOG_ERR\n");
    ASSERT_EQ(tq_initdebug(nullptr), 0);
    EXPECT_EQ(getLog_dest(), LOG_DEST_STDERR);
    // The two keys differ so that the source can be told: LOG_INFO gives 127, where LOG_ERR would
    // give 15.
    EXPECT_EQ(getCurLogMask(), 127); // the command mask wins over the general one
}

TEST_F(InitDebugTest, UnreadableParameterFileIsReportedOnStandardError) {
    tqtest::FdCapture err(2);
    // No tav.conf was written to the scratch directories, so opening it fails. The capture has to
    // be running by then, as the report is written during this call.
    EXPECT_EQ(tq_initdebug("jsend"), -1);
    std::string text = err.stop();
    EXPECT_NE(text.find("_tq_initdebug: initenv_:fopen("), std::string::npos) << text;
    EXPECT_NE(text.find(") failed, "), std::string::npos) << text;
}
