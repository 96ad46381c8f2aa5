/* Value checks of single keywords: REMOVE_HUNG_JOBS_FOR, PLAN, command
 * values, job working and spool directories, and watchdog items. */
#include "batch/tvq.conf/tvq.paramcheck.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

TEST(RemoveHungJobs, Values) {
    struct Case {
        const char *value;
        int rc;
        int run, runWait, host, hostWait; /* applied settings when rc is 0 */
    } cases[] = {
        {"runlimit", 0, 1, 0, 0, 0},
        {"  \"RunLimit\"  ", 0, 1, 0, 0, 0},
        {"all", 0, 1, 10, 1, 10},
        {"all, wait_time=5", 0, 1, 5, 1, 5},
        {"all,wait_time= 7", 0, 1, 7, 1, 7},
        {"runlimit,wait_time=3:host_unavail", 0, 1, 3, 1, 10},
        {"host_unavail", 0, 0, 0, 1, 10},
        {"runlimit:runlimit", 98, 0, 0, 0, 0},
        {"all, wait_time=0", 98, 0, 0, 0, 0},
        {"all, wait_time =5", 98, 0, 0, 0, 0},
        {"host_unavail,", 98, 0, 0, 0, 0},
        {"runlimit::host_unavail", 98, 0, 0, 0, 0},
        {"sometimes", 98, 0, 0, 0, 0},
        {",wait_time=3", 98, 0, 0, 0, 0},
        {"", 35, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        forceKillRunLimit = forceKillRunLimitTimeout = removeJobHostUnavailable =
            removeJobHostUnavailableTimeout = 0;
        EXPECT_EQ(parseRemoveHungJob(c.value, 0), c.rc);
        EXPECT_EQ(forceKillRunLimit + removeJobHostUnavailable, 0) << "checked without apply";
        if (c.rc != 0) continue;
        EXPECT_EQ(parseRemoveHungJob(c.value, 1), 0);
        EXPECT_EQ(forceKillRunLimit, c.run);
        EXPECT_EQ(forceKillRunLimitTimeout, c.runWait);
        EXPECT_EQ(removeJobHostUnavailable, c.host);
        EXPECT_EQ(removeJobHostUnavailableTimeout, c.hostWait);
    }
    EXPECT_EQ(parseRemoveHungJob(nullptr, 1), 35);
    EXPECT_EQ(parseRemoveHungJob(std::string(600, 'a').c_str(), 0), 35);
}

TEST(PlanSettings, Values) {
    struct Case {
        const char *value;
        int rc, delay, maxJobs, resched;
    } cases[] = {
        {"Y", 1, -1, -1, 2147483647},
        {"no", 0, -1, -1, 2147483647},
        {"", 1, -1, -1, 2147483647},
        {"delay[0] max_jobs[3]", 1, 0, 3, 2147483647},
        {"DELAY[525600]rsched_time[0]", 1, 525600, -1, 0},
        {"max_jobs[4", -1, -1, -1, 2147483647},
        {"delay[5", -1, -1, -1, 2147483647},
        {"delay[5] max_jobs[4", -1, -1, -1, 2147483647},
        {"delay[5 max_jobs[4]", -1, -1, -1, 2147483647},
        {"delay[525601]", -1, -1, -1, 2147483647},
        {"max_jobs[0]", -1, -1, -1, 2147483647},
        {"other[1]", -1, -1, -1, 2147483647},
        {"delay[]", -1, -1, -1, 2147483647},
        {"[3]", -1, -1, -1, 2147483647},
        {"delay", -1, -1, -1, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        int d = 9, m = 9, r = 9;
        EXPECT_EQ(validatePlanSettings(c.value, &d, &m, &r), c.rc);
        if (c.rc < 0) continue;
        EXPECT_EQ(d, c.delay);
        EXPECT_EQ(m, c.maxJobs);
        EXPECT_EQ(r, c.resched);
    }
}

TEST(CommandValue, QuotesAndBlanks) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"  /bin/suspend -f  ", "/bin/suspend -f"},
        {" \" /bin/x a \" ", "/bin/x a"},
        {"\"a\"b\"", "\"a\"b\""},
        {"\"", "\""},
    };
    for (const Case &c : cases) {
        char *s = dupStringCommand(c.in);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, c.out);
        free(s);
    }
    EXPECT_EQ(dupStringCommand(nullptr), nullptr);
}

TEST(JobCwdDir, UnixAndWindowsParts) {
    struct Case {
        const char *value;
        int rc;
    } cases[] = {
        {"/home/%U", 0}, {"/tmp|C:\\work", 0}, {"/tmp|\\\\server\\share", 0},
        {"", 0},         {"rel|C:\\x", -1},    {"/tmp|1:\\x", -1},
        {"/a|b|c", -1},  {"/tmp|x", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        std::string v = c.value;
        EXPECT_EQ(checkJobCwdDir(v.data(), "DEFAULT_JOB_CWD"), c.rc);
    }
    std::string padded = "   /work";
    EXPECT_EQ(checkJobCwdDir(padded.data(), "DEFAULT_JOB_CWD"), 0);
    EXPECT_STREQ(padded.c_str(), "/work");
    std::string longer(4095, 'a');
    EXPECT_EQ(checkJobCwdDir(longer.data(), "DEFAULT_JOB_CWD"), -1);
    EXPECT_EQ(checkJobCwdDir(nullptr, "DEFAULT_JOB_CWD"), -1);
}

} // namespace

namespace {

TEST(Watchdog, Items) {
    struct Case {
        const char *value;
        int rc;
        const char *script;
        int init, period;
    } cases[] = {
        {"script[/bin/wd -x] init[30] period[60]", 0, "/bin/wd -x", 30, 60},
        {"PERIOD[45]", 0, "keep", -5, 45},
        {"", 0, "keep", -5, -5},
        {"init[29]", -1, "keep", -5, -5},
        {"period[x]", -1, "keep", -5, -5},
        {"other[5]", -1, "keep", -5, -5},
        {"script[]", -1, "keep", -5, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        char *script = strdup("keep");
        int init = -5, period = -5;
        EXPECT_EQ(validateWatchdog(c.value, &script, &init, &period), c.rc);
        EXPECT_STREQ(script, c.script);
        EXPECT_EQ(init, c.init);
        EXPECT_EQ(period, c.period);
        free(script);
    }
    EXPECT_EQ(validateWatchdog("init[40]", nullptr, nullptr, nullptr), 0);
}

TEST(SpoolDir, Forms) {
    struct Case {
        const char *value;
        int rc;
        const char *after;
    } cases[] = {
        {"/var/spool", 0, "/var/spool"}, {"  /var/spool", 0, "/var/spool"},
        {"%U/spool", 0, "%U/spool"},     {"%X/spool", -1, nullptr},
        {"relative", -1, nullptr},       {"\\\\server\\share", 0, nullptr},
        {"D:\\spool", 0, nullptr},       {"/unix|\\\\server\\share", 0, nullptr},
        {"%H|%U", -1, nullptr},          {"/unix|1:\\x", -1, nullptr},
        {"%H|D:\\x", 0, nullptr},        {"%H", 0, "%H"},
        {"/unix|ab", -1, nullptr},       {"rel|D:\\x", -1, nullptr},
        {"/a|/b|/c", -1, nullptr},       {"", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        std::string v = c.value;
        EXPECT_EQ(checkSpoolDir(v.data()), c.rc);
        if (c.after) {
            EXPECT_STREQ(v.c_str(), c.after);
        }
    }
    std::string longPath = "/" + std::string(4094, 'x');
    EXPECT_EQ(checkSpoolDir(longPath.data()), -1);
}

TEST(SpoolDir, AttachmentDirectoryMustExist) {
    tqtest::TempDir d;
    std::string withSlash = d.path + "/";
    EXPECT_EQ(checkJobAttaDir(withSlash.data()), 1);
    EXPECT_STREQ(withSlash.c_str(), d.path.c_str());
    std::string missing = d.path + "/none";
    EXPECT_EQ(checkJobAttaDir(missing.data()), 0);
    std::string file = d.write("f", "x");
    EXPECT_EQ(checkJobAttaDir(file.data()), 0);
    std::string server = "\\\\server";
    EXPECT_EQ(checkJobAttaDir(server.data()), 0);
    std::string relative = "rel";
    EXPECT_EQ(checkJobAttaDir(relative.data()), 0);
}

} // namespace
