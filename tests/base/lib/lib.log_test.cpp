#include "base/lib/keplib.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/modules/util/lib.dnscache.h"
#include "tests/standins/testutil.h"

using tqtest::readFile;
using tqtest::TempDir;

namespace {

time_t fakeTime = 1700000000;
time_t fakeNow() {
    return fakeTime;
}

std::vector<std::pair<int, std::string>> syslogLines;
void captureSyslog(int prio, const char *msg) {
    syslogLines.emplace_back(prio, msg);
}

std::string timeText(time_t t) {
    char buf[64];
    ctime_r(&t, buf);
    return std::string(buf + 4, 20);
}

/* The local host as the host name service names it: the log file's host part. */
std::string hostName() {
    const char *h = tq_getmyhostname2();
    return h ? h : "";
}

bool exists(const std::string &p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

class LogTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string pid = std::to_string(getpid());

    void SetUp() override {
        setBatchEstimatorMode(1);
        setBatchNow(fakeNow);
        tq_setSyslogSink(captureSyslog);
    }

    std::string logPath(const std::string &name = "jsend") const {
        return dir.file(name + ".log." + hostName());
    }
    /* The line a message at a level gets at the fake time. */
    std::string line(int level, const std::string &msg, time_t t = fakeTime) const {
        return timeText(t) + " " + pid + " " + std::to_string(level) + " 10.1 " + msg + "\n";
    }
};

TEST_F(LogTest, LinesReachTheFileInTheLineLayout) {
    tq_openlog("/usr/bin/jsend", dir.path.c_str(), 0, "LOG_DEBUG");
    EXPECT_EQ(getLog_dest(), LOG_DEST_FILE);
    tq_syslog(LOG_ERR, "%s: hello %d", "fn", 5);
    tq_syslog(LOG_DEBUG, "%s: debug", "fn");
    EXPECT_EQ(readFile(logPath()), line(LOG_ERR, "fn: hello 5") + line(LOG_DEBUG, "fn: debug"));
    // A debug mask would once have made the file world-writable.
    struct stat st;
    ASSERT_EQ(stat(logPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(syslogLines.empty());
}

TEST_F(LogTest, LevelsOutsideTheMaskAreDropped) {
    tq_openlog("jsend", dir.path.c_str(), 0, "LOG_WARNING");
    tq_syslog(LOG_INFO, "info");
    tq_syslog(LOG_DEBUG1, "debug1");
    tq_syslog(LOG_WARNING, "warning");
    EXPECT_EQ(readFile(logPath()), line(LOG_WARNING, "warning"));
}

TEST_F(LogTest, RepeatsWithin600SecondsFoldIntoOneCountedLine) {
    tq_openlog("jsend", dir.path.c_str(), 0, "LOG_DEBUG");
    time_t start = fakeTime;
    for (int i = 0; i < 5; i++) {
        fakeTime = start + i;
        tq_syslog(LOG_ERR, "same");
    }
    fakeTime = start + 10;
    tq_syslog(LOG_ERR, "other");
    EXPECT_EQ(readFile(logPath()), line(LOG_ERR, "same", start) + timeText(start + 4) + " " + pid +
                                       " Last message repeated 4 time(s).\n" +
                                       line(LOG_ERR, "other", start + 10));
}

TEST_F(LogTest, RepeatAfterTheWindowIsWrittenAgain) {
    tq_openlog("jsend", dir.path.c_str(), 0, "LOG_DEBUG");
    time_t start = fakeTime;
    tq_syslog(LOG_ERR, "same");
    fakeTime = start + 601;
    tq_syslog(LOG_ERR, "same");
    EXPECT_EQ(readFile(logPath()), line(LOG_ERR, "same", start) + line(LOG_ERR, "same", start + 601));
}

TEST_F(LogTest, LinkedLogFilesAreRefusedAndTheSystemLogTakesOver) {
    struct Case {
        const char *what;
        bool hardLink;
        bool beforeOpen;
    } cases[] = {{"symlink at open", false, true},
                 {"hard link at open", true, true},
                 {"symlink after open", false, false},
                 {"hard link after open", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        syslogLines.clear();
        std::string target = dir.write("target", "");
        unlink(logPath().c_str());
        auto makeLink = [&] {
            unlink(logPath().c_str());
            if (c.hardLink)
                ASSERT_EQ(link(target.c_str(), logPath().c_str()), 0);
            else
                ASSERT_EQ(symlink(target.c_str(), logPath().c_str()), 0);
        };
        if (c.beforeOpen) makeLink();
        tq_openlog("jsend", dir.path.c_str(), 0, "LOG_DEBUG");
        if (!c.beforeOpen) makeLink();
        tq_syslog(LOG_ERR, "%s", c.what);
        EXPECT_EQ(readFile(target), "");
        EXPECT_EQ(getLog_dest(), LOG_DEST_SYSLOG);
        ASSERT_EQ(syslogLines.size(), 1u);
        EXPECT_EQ(syslogLines[0], std::make_pair((int)LOG_ERR, std::string(c.what)));
        unlink(logPath().c_str());
        unlink(target.c_str());
    }
}

TEST_F(LogTest, SystemLogGetsDebugLevelsAsDebugAndEveryEleventhRepeat) {
    tq_openlog("jsend", nullptr, 0, "LOG_DEBUG3");
    EXPECT_EQ(getLog_dest(), LOG_DEST_SYSLOG);
    tq_syslog(LOG_DEBUG2, "deep");
    ASSERT_EQ(syslogLines.size(), 1u);
    EXPECT_EQ(syslogLines[0].first, LOG_DEBUG);
    syslogLines.clear();
    for (int i = 0; i < 13; i++)
        tq_syslog(LOG_ERR, "again");
    // The first, then the eleventh repeat (the 12th line); the 13th is counted.
    EXPECT_EQ(syslogLines.size(), 2u);
    tq_syslog(LOG_ERR, "different");
    EXPECT_EQ(syslogLines.size(), 3u);
}

TEST_F(LogTest, StandardErrorDestinationWritesNoFile) {
    tq_openlog("jsend", dir.path.c_str(), 1, "LOG_INFO");
    EXPECT_EQ(getLog_dest(), LOG_DEST_STDERR);
    tqtest::FdCapture err(2);
    tq_syslog(LOG_INFO, "to stderr");
    tq_syslog(LOG_DEBUG, "masked");
    EXPECT_EQ(err.stop(), line(LOG_INFO, "to stderr"));
    EXPECT_FALSE(exists(logPath()));
}

TEST_F(LogTest, MissingFileThatCannotBeCreatedFallsBackToTheTemporaryDirectory) {
    TempDir tmp;
    tqtest::EnvGuard tmpdir("TMPDIR", tmp.path.c_str());
    std::string missingDir = dir.file("no/such");
    std::string inTmp = tmp.file("jsend.log." + hostName());

    // Nothing in the temporary directory: the log is created there.
    tq_openlog("jsend", missingDir.c_str(), 0, "LOG_DEBUG");
    EXPECT_EQ(getLog_dest(), LOG_DEST_FILE);
    EXPECT_EQ(std::string(getLogFile()), inTmp);
    tq_syslog(LOG_ERR, "in tmp");
    EXPECT_EQ(readFile(inTmp), line(LOG_ERR, "in tmp"));

    // Now a file of that name is already there: anyone could have placed
    // it, so it is refused.
    tq_openlog("jsend", missingDir.c_str(), 0, "LOG_DEBUG");
    EXPECT_EQ(getLog_dest(), LOG_DEST_SYSLOG);
    EXPECT_STREQ(getLogFile(), "");
}

TEST_F(LogTest, UnsearchableDirectoryUsesAnExistingPlainFileInTheTemporaryDirectory) {
    TempDir tmp;
    tqtest::EnvGuard tmpdir("TMPDIR", tmp.path.c_str());
    std::string inTmp = tmp.write("jsend.log." + hostName(), "old\n", 0600);
    std::string notADir = dir.write("plainfile", "");
    tq_openlog("jsend", notADir.c_str(), 0, "LOG_DEBUG");
    EXPECT_EQ(getLog_dest(), LOG_DEST_FILE);
    tq_syslog(LOG_ERR, "appended");
    EXPECT_EQ(readFile(inTmp), "old\n" + line(LOG_ERR, "appended"));
    struct stat st;
    ASSERT_EQ(stat(inTmp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(LogTest, LongNamesAreKeptWholeInTheFileName) {
    tq_openlog("/opt/bin/averyverylongname", dir.path.c_str(), 0, "LOG_DEBUG");
    tq_syslog(LOG_ERR, "x");
    EXPECT_TRUE(exists(logPath("averyverylongname")));
    char name[256];
    _tq_getSysLogInfo(nullptr, name, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "averyverylongname");
}

TEST_F(LogTest, TheFileIsNamedAfterTheHostNameServicesNameOfTheLocalHost) {
    // A virtual host name is what the host name service answers for the
    // local host, and the system's own host name is not.
    for (const char *logName : {"jsend", "jlist"}) {
        SCOPED_TRACE(logName);
        tqtest::EnvGuard virt("VIRTUAL_HOSTNAME", "vhost7");
        tq_openlog(logName, dir.path.c_str(), 0, "LOG_DEBUG");
        tq_syslog(LOG_ERR, "%s here", logName);
        EXPECT_EQ(std::string(getLogFile()), dir.file(std::string(logName) + ".log.vhost7"));
        EXPECT_EQ(readFile(dir.file(std::string(logName) + ".log.vhost7")),
                  line(LOG_ERR, std::string(logName) + " here"));
        char own[256] = "";
        gethostname(own, sizeof own - 1);
        EXPECT_FALSE(exists(dir.file(std::string(logName) + ".log." + own)));
    }
}

TEST_F(LogTest, RotationShiftsTheBackupsOnTheNextLine) {
    std::string p = logPath();
    dir.write(p.substr(dir.path.size() + 1), std::string(2 << 20, 'x'));
    dir.write(p.substr(dir.path.size() + 1) + ".1", "one");
    dir.write(p.substr(dir.path.size() + 1) + ".2", "two");
    dir.write(p.substr(dir.path.size() + 1) + ".3", "three");
    tq_openlog("jsend", dir.path.c_str(), 0, "LOG_DEBUG");
    tq_setlogRotation(1, 3);
    tq_syslog(LOG_ERR, "rotating");
    EXPECT_EQ(readFile(p + ".1"), std::string(2 << 20, 'x') + line(LOG_ERR, "rotating"));
    EXPECT_EQ(readFile(p + ".2"), "one");
    EXPECT_EQ(readFile(p + ".3"), "two");
    EXPECT_FALSE(exists(p + ".4"));
    EXPECT_FALSE(exists(p));
    tq_syslog(LOG_ERR, "fresh");
    EXPECT_EQ(readFile(p), line(LOG_ERR, "fresh"));
}

TEST_F(LogTest, SmallLogsAndUnsetRotationAreLeftAlone) {
    std::string p = logPath();
    tq_openlog("jsend", dir.path.c_str(), 0, "LOG_DEBUG");
    tq_syslog(LOG_ERR, "a");
    tq_setlogRotation(0, 3); // ignored: both settings must be above 0
    fakeTime += 5;
    tq_syslog(LOG_ERR, "b");
    tq_setlogRotation(1, 3);
    fakeTime += 5;
    tq_syslog(LOG_ERR, "c");
    EXPECT_FALSE(exists(p + ".1"));
    EXPECT_EQ(tq_rotatelog(), 0);
    EXPECT_FALSE(exists(p + ".1"));
}

TEST_F(LogTest, LibraryMessageOfASystemCallErrorCarriesTheCallersErrno) {
    // Opening (or creating) the log file must not leak its own errno into
    // the library message that %M expands to.
    struct Case {
        const char *what;
        bool fileThere;
    } cases[] = {{"log file created by the line", false}, {"log file already there", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tq_openlog("jsend", dir.path.c_str(), 0, "LOG_DEBUG");
        if (!c.fileThere) unlink(logPath().c_str());
        tqerrno = TQE_CONN_SYS;
        errno = ECONNREFUSED;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        tq_syslog(LOG_ERR, "%s: %s: %M", "fn", c.what);
#pragma GCC diagnostic pop
        EXPECT_EQ(errno, ECONNREFUSED);
        EXPECT_EQ(readFile(logPath()),
                  line(LOG_ERR, std::string("fn: ") + c.what + ": " + tq_errmsg[TQE_CONN_SYS] + ": " +
                                    strerror(ECONNREFUSED)));
        unlink(logPath().c_str());
    }
}

TEST_F(LogTest, ErrnoIsExpandedAndKept) {
    tq_openlog("jsend", dir.path.c_str(), 0, "LOG_DEBUG");
    errno = ENOENT;
    tq_syslog(LOG_ERR, "%s: open(%s) failed, %m.", "fn", "/x");
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(readFile(logPath()),
              line(LOG_ERR, std::string("fn: open(/x) failed, ") + strerror(ENOENT) + "."));
}

TEST_F(LogTest, BadMaskNameIsReportedOnceTheLogIsOpen) {
    tq_openlog("jsend", dir.path.c_str(), 0, "LOG_BOGUS");
    EXPECT_EQ(getCurLogMask(), 31);
    std::string text = readFile(logPath());
    EXPECT_EQ(
        text.rfind(timeText(fakeTime) + " " + pid + " 3 10.1 Invalid log mask LOG_BOGUS defined in the ", 0),
        0u)
        << text;
}

TEST_F(LogTest, ErrlogAndQueryLogHaveTheirOwnLayouts) {
    TempDir d2;
    std::string p = d2.file("out");
    FILE *fp = fopen(p.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    tq_errlog(fp, "plain %d", 1);
    fclose(fp);
    EXPECT_EQ(readFile(p), timeText(fakeTime) + " " + pid + " 3.4.0 plain 1\n");

    EXPECT_EQ(tq_openquerylog("jlist", dir.path.c_str(), 0, "LOG_INFO"), 0);
    tq_querylog(LOG_INFO, "query %s", "q");
    tq_querylog(LOG_INFO, "query %s", "q");
    std::string q = dir.file("jlist.querylog." + hostName());
    std::string once = timeText(fakeTime) + " query q \n";
    EXPECT_EQ(readFile(q), once + once);
}

TEST_F(LogTest, EstimatorLogModeStampsTheSimulatedClock) {
    tq_openlog("jsend", dir.path.c_str(), 0, "LOG_DEBUG");
    setEstimatorLogMode(1);
    EXPECT_EQ(getEstimatorLogMode(), 2);
    tq_syslog(LOG_ERR, "sim");
    std::string text = readFile(logPath());
    // The line time is the real clock; the simulated one is in brackets.
    std::string tail = " " + pid + " 3 10.1 <" + timeText(fakeTime) + "> sim\n";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text.substr(0, 20), timeText(fakeTime));

    tq_setlogmask(31);
    setEstimatorLogMode(1);
    EXPECT_EQ(getEstimatorLogMode(), 1);
    setEstimatorLogMode(0);
    EXPECT_EQ(getEstimatorLogMode(), 0);
}

TEST(ArgvMsg, JoinsWithBlanksWithin127Characters) {
    char a[] = "jsend", b[] = "-q", c[] = "normal";
    char *argv[] = {a, b, c, nullptr};
    EXPECT_STREQ(argvmsg_(3, argv), "jsend -q normal");
    std::string longArg(300, 'x');
    char *argv2[] = {a, longArg.data(), nullptr};
    EXPECT_EQ(strlen(argvmsg_(2, argv2)), 127u);
}

} // namespace

TEST(LogOwner, NamedOwnerElseTheOwnerOfTheParameterFile) {
    uid_t uid = 99;
    gid_t gid = 99;
    for (const char *owner : {"root", "DOMAIN\\root", "root@example.com"}) {
        genParams_[TAV_LOGFILE_OWNER].paramValue = strdup(owner);
        EXPECT_EQ(getAdminID_r(&uid, &gid), 0) << owner;
        EXPECT_EQ(uid, 0u) << owner;
        FREEUP(genParams_[TAV_LOGFILE_OWNER].paramValue);
    }
    genParams_[TAV_LOGFILE_OWNER].paramValue = strdup("no-such-user-here");
    EXPECT_EQ(getAdminID_r(&uid, &gid), -1);
    FREEUP(genParams_[TAV_LOGFILE_OWNER].paramValue);

    TempDir etc, envdir;
    tqEtcDir_ = etc.path.c_str();
    tqtest::EnvGuard kep("KEP_CONFDIR", nullptr);
    tqtest::EnvGuard env("TAV_ENVDIR", envdir.path.c_str());
    EXPECT_EQ(getAdminID_r(&uid, &gid), -1); // neither file is there
    envdir.write("tav.conf", "");
    uid = 99;
    EXPECT_EQ(getAdminID_r(&uid, &gid), 0);
    EXPECT_EQ(uid, geteuid());
}
