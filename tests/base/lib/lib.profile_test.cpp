/*
 * Drives the function profiler under a fake clock and compares its dumped lines with figures
 * worked out by hand. startProfiler parses a configuration text, sends the output to capture and
 * switches the profiler on; a test then enters and leaves functions through static site variables,
 * dumps, and picks the PROFILE lines from the shared list. Profiler state lasts for the whole
 * process, so the test that expects it to be off has to run before those that start it.
 */
#include "base/lib/lib.profile.h"

#include <stdarg.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "tests/standins/fakeresolver.h"

namespace {

std::vector<std::string> lines;

// The level is put in front of the text, which is why the expected lines begin with "6 ".
void capture(int level, const char *fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    lines.push_back(std::to_string(level) + " " + buf);
}

std::vector<std::string> profileLines() {
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.find(" PROFILE ") != std::string::npos) out.push_back(l);
    return out;
}

// A failed ASSERT leaves only this helper, not the calling test, which then goes on without a
// started profiler.
void startProfiler(const char *config) {
    funcProfileParams p;
    const char *msg = nullptr;
    ASSERT_EQ(funcProfile_parseConfig(config, &p, &msg), 0) << (msg ? msg : "");
    // Added after the parse because the parser sets flags itself, as the exact values in the
    // configuration test show.
    p.flags |= FUNC_PROFILE_LOGFUNC;
    p.logfunc = capture;
    ASSERT_EQ(funcProfile_init(&p), 0);
}

} // namespace

// Keywords work in either case and with or without brackets, and a setting also enables the
// profiler: THRESHOLD alone gives 0x9, which is 0x8 plus the 0x1 of "y". Adding LOG_LEVEL brings
// 0x10 more, hence 0x19.
TEST(FunctionProfiler, ConfigurationTexts) {
    struct {
        const char *text;
        int rc, flags;
        const char *msg;
    } cases[] = {
        {"y", 0, 0x1, nullptr},
        {"N", 0, 0x0, nullptr},
        {"[TIME_LEVEL 3] [INTERVAL 60]", 0, 0x7, nullptr},
        {"threshold 0.5 log_level LOG_DEBUG", 0, 0x19, nullptr},
        {"THRESHOLD 0", 0, 0x9, nullptr},
        {"THRESHOLD 1.0", -1, -1, "THRESHOLD must be a number less than 1.0, and no less than 0.0"},
        {"INTERVAL 0", -1, -1, "INTERVAL must be an integer (seconds) greater than 0"},
        {"TIME_LEVEL x", -1, -1, "TIME_LEVEL must be an integer greater than 0"},
        {"LOG_LEVEL LOUD", -1, -1, "unknown value for LOG_LEVEL"},
        {"COLOR blue", -1, -1, "cannot parse this expression"},
        {"[TIME_LEVEL]", -1, -1, "cannot parse this expression"},
    };
    for (auto &c : cases) {
        funcProfileParams p;
        const char *msg = nullptr;
        EXPECT_EQ(funcProfile_parseConfig(c.text, &p, &msg), c.rc) << c.text;
        // The flags column counts only on success; refused texts are judged by their message.
        if (c.rc == 0) {
            EXPECT_EQ(p.flags, c.flags) << c.text;
        } else {
            ASSERT_NE(msg, nullptr) << c.text;
            EXPECT_STREQ(msg, c.msg);
        }
    }
    funcProfileParams p;
    // A null message pointer is accepted.
    ASSERT_EQ(funcProfile_parseConfig("[TIME_LEVEL 3] [INTERVAL 60] LOG_LEVEL LOG_DEBUG", &p, nullptr), 0);
    EXPECT_EQ(p.timeLevel, 3);
    EXPECT_EQ(p.interval, 60);
    EXPECT_EQ(p.logLevel, LOG_DEBUG);
}

TEST(FunctionProfiler, OffUntilEnabled) {
    static int site = 0;
    EXPECT_EQ(funcProfile_enabled(), 0);
    EXPECT_EQ(funcProfile_trackTime(0), 0);
    funcProfile_enterFunc(&site);
    funcProfile_leaveFunc(&site, "f", 1, 1, 1);
    // While the profiler is off, entering and leaving must not touch the site variable.
    EXPECT_EQ(site, 0);
    EXPECT_EQ(funcProfile_dump(), -1);
    EXPECT_EQ(funcProfile_clear(), -1);
    EXPECT_EQ(funcProfile_init(nullptr), -1);
    funcProfileParams off = {};
    // Parameters without the enable flag are valid and leave the profiler off, unlike a null
    // pointer, which is an error.
    EXPECT_EQ(funcProfile_init(&off), 0);
    EXPECT_EQ(funcProfile_enabled(), 0);
    funcProfileParams bad = {};
    bad.flags = FUNC_PROFILE_ENABLE | FUNC_PROFILE_THRESHOLD;
    // init checks the range itself, so a threshold that did not come through the parser is refused
    // too.
    bad.threshold = 1.5f;
    EXPECT_EQ(funcProfile_init(&bad), -1);
}

TEST(FunctionProfiler, DumpsPathsOverTheThreshold) {
    lines.clear();
    tqtest::fakeResolverInstall(5000);
    startProfiler("THRESHOLD 0.5 TIME_LEVEL 2");
    // Only levels below TIME_LEVEL are timed: with 2, level 1 passes and level 2 does not.
    EXPECT_EQ(funcProfile_trackTime(1), 1);
    EXPECT_EQ(funcProfile_trackTime(2), 0);
    static int outer = 0, inner = 0, quick = 0;
    /* outer calls inner twice; quick is too short to be shown. */
    funcProfile_enterFunc(&outer);
    for (int64_t r : {4000000, 2000000}) {
        funcProfile_enterFunc(&inner);
        // In the dump a space becomes "_" and "#" becomes "!", because spaces separate the fields
        // and "#" joins the names of a path.
        funcProfile_leaveFunc(&inner, "read one#rec", r, 3000, 1000);
    }
    // Leaving outer last is what puts inner beneath it in the path.
    funcProfile_leaveFunc(&outer, "main", 7000000, 9000, 2000);
    funcProfile_enterFunc(&quick);
    funcProfile_leaveFunc(&quick, "quick", 1000, 0, 0);
    tqtest::fakeClockAdvance(10); /* a path needs 5 s of real time */
    // Ten seconds have passed, so the 0.5 threshold asks for 5 s. main has 7 s and the two inner
    // calls 4 + 2 = 6 s; quick, with 1 ms, is dropped.
    ASSERT_EQ(funcProfile_dump(), 0);
    std::vector<std::string> got = profileLines();
    ASSERT_EQ(got.size(), 2u);
    long tid = (long)getpid(); /* the only thread */
    std::string tail = " 5000 5010 " + std::to_string(tid);
    // After the call count come groups of four: least, greatest, mean and total, each a thousandth
    // of the value passed in. For inner that is 2000, 4000, 3000 and 6000. Then follow the start
    // and dump times of the fake clock.
    std::vector<std::string> expect = {
        "6 PROFILE \"main\": 1 7000 7000 7000 7000 9 9 9 9 2 2 2 2" + tail + " 1 \"main\"",
        "6 PROFILE \"read_one!rec\": 2 2000 4000 3000 6000 3 3 3 6 1 1 1 2" + tail +
            " 2 \"main#read_one!rec\"",
    };
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expect);
    // Two entries leave 1 here, so the site variable is not a call counter.
    EXPECT_EQ(inner, 1);

    /* What was dumped, and what was dropped, is gone. */
    lines.clear();
    tqtest::fakeClockAdvance(1);
    ASSERT_EQ(funcProfile_dump(), 0);
    EXPECT_TRUE(profileLines().empty());
}

TEST(FunctionProfiler, ForkedChildStopsProfiling) {
    startProfiler("y");
    ASSERT_EQ(funcProfile_enabled(), 1);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        static int site = 0;
        funcProfile_enterFunc(&site);
        funcProfile_leaveFunc(&site, "child", 1, 1, 1);
        // _exit keeps the child from running the remaining tests and exit handlers; its verdict
        // travels in the exit status.
        _exit(funcProfile_dump() == -1 && site == 0 && funcProfile_enabled() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(funcProfile_enabled(), 1);
}

TEST(FunctionProfiler, CallTimerFeedsTheProfilerAndTheTimingLog) {
    lines.clear();
    tqtest::fakeResolverInstall(100);
    startProfiler("THRESHOLD 0 TIME_LEVEL 1");
    static int site = 0;
    tqCallTimer t;
    tq_timerStart(&t, &site, 0);
    EXPECT_EQ(t.armed, 1);
    tq_timerStop(&t, &site, "connect");
    // TIME_LEVEL 1 admits level 0 only, so this start must leave the timer unarmed.
    tq_timerStart(&t, &site, 1); /* neither the profiler nor the timing level */
    EXPECT_EQ(t.armed, 0);
    ASSERT_EQ(funcProfile_dump(), 0);
    std::vector<std::string> got = profileLines();
    ASSERT_EQ(got.size(), 1u);
    // The count of 1 shows that the unarmed start added no call; the times that follow are
    // measured and cannot be predicted.
    EXPECT_NE(got[0].find("PROFILE \"connect\": 1 "), std::string::npos) << got[0];
}
