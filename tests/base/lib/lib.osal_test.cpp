/*
 * Exercises the portable system layer: signal numbers and names, handler installation, millisecond
 * sleeps, the user's view of the working directory, and small wrappers. Signals have two
 * numberings, a portable one and the Linux one, and the tests convert in both directions.
 * Handlers, signal mask, environment and working directory belong to the whole process, so the
 * mask and directory tests put the old state back before they end.
 */
#include "base/lib/keplib.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

// Each row goes through both the raw tables and the functions, which must agree: portable 10 is
// BUS and decodes to Linux 7.
TEST(PortableSignals, TableRowsThatDifferFromLinux) {
    struct {
        int portable;
        const char *name;
        int linuxNum;
    } rows[] = {
        {0, "", 0},       {7, "EMT", 7},    {10, "BUS", 7},   {12, "SYS", 29},   {16, "STOP", 19},
        {17, "TSTP", 20}, {19, "CHLD", 17}, {22, "IO", 29},   {28, "LOST", 29},  {29, "URG", 23},
        {30, "USR1", 10}, {31, "USR2", 12}, {15, "TERM", 15}, {27, "WINCH", 28},
    };
    for (auto &r : rows) {
        EXPECT_STREQ(sigSymbol[r.portable], r.name) << r.portable;
        EXPECT_EQ(sig_map[r.portable], r.linuxNum) << r.portable;
        EXPECT_EQ(sig_decode(r.portable), r.linuxNum) << r.portable;
        EXPECT_STREQ(getSigSymbol(r.portable), r.name);
    }
}

// The two directions are not inverses. Portable 12, 22 and 28 all decode to Linux 29, but 29
// encodes only to 12, and SIGBUS encodes to 7, not 10. Linux 30 and 31 encode to 0, while negative
// numbers pass unchanged.
TEST(PortableSignals, EncodeAndDecode) {
    struct {
        int in, encoded;
    } enc[] = {
        {SIGBUS, 7}, {29, 12}, {SIGUSR1, 30}, {SIGUSR2, 31}, {SIGCHLD, 19}, {SIGSTOP, 16},
        {30, 0},     {31, 0},  {34, 34},      {64, 64},      {-3, -3},      {0, 0},
    };
    for (auto &c : enc)
        EXPECT_EQ(sig_encode(c.in), c.encoded) << c.in;
    struct {
        int in, decoded;
    } dec[] = {{7, 7}, {10, 7}, {12, 29}, {32, 32}, {64, 64}, {65, 0}, {-1, -1}};
    for (auto &c : dec)
        EXPECT_EQ(sig_decode(c.in), c.decoded) << c.in;
}

// Text gives a Linux number, with or without the SIG prefix, and case matters: "term" is refused.
// Numbers are taken up to 65, and failure is -1.
TEST(PortableSignals, NamesAndNumbersFromText) {
    struct {
        const char *text;
        int value;
    } cases[] = {
        {"SIGTERM", 15}, {"TERM", 15}, {"15", 15},  {"term", -1}, {"66", -1},   {"65", 65},      {"", -1},
        {"SIG", -1},     {"BUS", 7},   {"SYS", 29}, {"IO", 29},   {"NOPE", -1}, {"SIGUSR1", 10},
    };
    for (auto &c : cases)
        EXPECT_EQ(getSigVal(c.text), c.value) << c.text;
    EXPECT_EQ(getSigVal(nullptr), -1);
    EXPECT_STREQ(getSigSymbol(-1), "UNKNOWN");
    EXPECT_STREQ(getSigSymbol(32), "UNKNOWN");
    std::string list = getSigSymbolList();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(list.rfind("HUP INT QUIT ", 0), 0u);
    // The searched text is 10 characters long, so a distance of 10 to the end means the list ends
    // with it, trailing space included.
    EXPECT_EQ(list.size() - list.rfind("USR1 USR2 "), 10u);
}

namespace {
// Starts at -1 so that a handler that never ran differs from both answers, 0 and 1.
volatile sig_atomic_t seenMaskHadSig2 = -1;
void recordMask(int) {
    sigset_t cur;
    // With a null set the call changes nothing and only reports the mask in force while the
    // handler runs.
    sigprocmask(SIG_BLOCK, nullptr, &cur);
    seenMaskHadSig2 = sigismember(&cur, SIGUSR2);
}
} // namespace

TEST(SignalHandlers, InstallReturnsThePreviousHandler) {
    EXPECT_EQ(Signal_(SIGUSR1, recordMask), SIG_DFL);
    EXPECT_EQ(Signal_(SIGUSR1, SIG_IGN), recordMask);
    // SIGKILL cannot be caught or ignored, so the system refuses the request.
    EXPECT_EQ(Signal_(SIGKILL, SIG_IGN), SIG_ERR);

    Signal_(SIGUSR1, recordMask);
    raise(SIGUSR1);
    EXPECT_EQ(seenMaskHadSig2, 0);
    // The third argument is a further signal to hold back while the handler runs.
    Signal_mask(SIGUSR1, recordMask, SIGUSR2);
    raise(SIGUSR1);
    EXPECT_EQ(seenMaskHadSig2, 1);
}

TEST(SignalHandlers, BlockAllButTrapAndBus) {
    sigset_t set, old;
    ASSERT_EQ(blockALL_SIGS_(&set, &old), 0);
    sigset_t cur;
    sigprocmask(SIG_BLOCK, nullptr, &cur);
    EXPECT_EQ(sigismember(&cur, SIGTERM), 1);
    EXPECT_EQ(sigismember(&cur, SIGALRM), 1);
    EXPECT_EQ(sigismember(&cur, SIGTRAP), 0);
    EXPECT_EQ(sigismember(&cur, SIGBUS), 0);
    EXPECT_EQ(sigismember(&old, SIGTERM), 0);
    // Left blocked, SIGALRM would never reach the handler of the sleep test when both run in one
    // process.
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

TEST(Sleeps, NonPositiveReturnsAtOnceAndPositiveWaits) {
    /* A pending timer shows that a positive sleep really waits: a 50 ms
     * sleep outlasts a 1 ms one-shot timer. */
    struct itimerval it = {{0, 0}, {0, 1000}};
    static volatile sig_atomic_t fired;
    // A lambda used as a signal handler cannot capture, hence the static flag, which must be reset
    // for repeated runs.
    fired = 0;
    Signal_(SIGALRM, [](int) { fired = 1; });
    millisleep_(0);
    millisleep_(-5);
    setitimer(ITIMER_REAL, &it, nullptr);
    // The bound ends the test when the timer never fires: 200 sleeps of 50 ms are about 10 s.
    for (int i = 0; i < 200 && !fired; i++)
        millisleep_(50);
    EXPECT_EQ(fired, 1);
}

// getcwd resolves the link, whereas the user view keeps the link path if PWD, or CWD in its
// absence, names the current directory.
TEST(WorkingDirectory, UserViewThroughASymbolicLink) {
    tqtest::TempDir dir;
    std::string real = dir.file("real"), link = dir.file("link");
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(link.c_str()), 0);
    char buf[4096];
    {
        tqtest::EnvGuard pwd("PWD", link.c_str());
        EXPECT_STREQ(mygetwd_(buf), link.c_str());
    }
    {
        tqtest::EnvGuard pwd("PWD", nullptr);
        tqtest::EnvGuard cwd("CWD", link.c_str());
        EXPECT_STREQ(mygetwd_(buf), link.c_str());
    }
    {
        tqtest::EnvGuard pwd("PWD", "/");
        char sys[4096];
        ASSERT_NE(getcwd(sys, sizeof sys), nullptr);
        EXPECT_STREQ(mygetwd_(buf), sys); /* PWD names another directory */
    }
    ASSERT_EQ(chdir(saved), 0);
}

TEST(SystemLayer, InitOnceAndSmallStubs) {
    EXPECT_EQ(osInit_(), 0);
    EXPECT_EQ(osInit_(), 0);
    EXPECT_EQ(getTicksPerSec(), sysconf(_SC_CLK_TCK));

    char path[] = "a\\b\\c";
    osConvertPath_(path);
    EXPECT_STREQ(path, "a/b/c");
    EXPECT_EQ(osPathName_(path), path);
    tqtest::EnvGuard home("HOME", "/home/someone");
    EXPECT_STREQ(osHomeEnvVar_(), "/home/someone");
    // Here 0 means the process is alive, as the caller's own must be.
    EXPECT_EQ(osProcAlive_(getpid()), 0);
    EXPECT_EQ(osIsVista(), 0);
    EXPECT_EQ(ts_thread_create(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ts_current_thread_id(), 0);
}

TEST(DynamicLibraries, OpenOnlyExistingPaths) {
    EXPECT_EQ(soOpen_("/nonexistent/libnothing.so"), nullptr);
    tqtest::TempDir dir;
    // An existing file passes the path check, so this failure comes from loading it and must leave
    // an error text.
    std::string bogus = dir.write("libbogus.so", "not a library");
    EXPECT_EQ(soOpen_(bogus.c_str()), nullptr);
    EXPECT_NE(soError_(), nullptr);
    soClose_(nullptr);
}
