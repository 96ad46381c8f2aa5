/* The shared main of the test programs, run as a developer runs a test
 * program: every test of a program run by hand gets the verdict it gets in
 * a process of its own, the run's exit status and summary say which tests
 * failed, and a run of one test, the test list and the child processes a
 * test makes are as GoogleTest alone has them. */
#include <elf.h>
#include <errno.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Starts sample test programs as child processes, collects what each prints along with its exit
// status in a Ran, and compares both with what a run should give. One test walks a table of direct
// runs with different flags and environments; the other starts the same program through the
// dynamic loader and, where it is found, valgrind. Both go through runProgram, which reads the
// pipe until it ends or patience runs out, and only then reaps the child. Environment changes are
// made after the fork, so one run cannot affect the next.
struct Ran {
    int status = -1; /* the exit status; -1: it did not exit */
    std::string out; /* standard output and error */
};

/* Runs a test program with args, and the environment changes given as
 * NAME=value (NAME= alone unsets), bounded to 60 seconds. */
Ran runProgram(const char *program, const std::vector<std::string> &args,
               const std::vector<std::string> &env) {
    // The status stays -1 if the pipe or the fork fails, or if a signal ends the child. Callers
    // expect either exactly 0 or more than 0, so -1 satisfies neither.
    Ran r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        /* This test may itself run in a child of the main. */
        unsetenv("TQ_TEST_IN_PROCESS");
        // GoogleTest takes its default filter from this variable, so an inherited value would
        // change which tests the program selects.
        unsetenv("GTEST_FILTER");
        for (const std::string &e : env) {
            // "TQ_TEST_TIMEOUT=1" splits at index 15 into the name and "1". Each entry needs its
            // '=': without one, eq + 1 wraps to 0 and the whole entry would serve as both name and
            // value.
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        // argv[0] is the program as given, which the main under test tries first when it works out
        // what to start again. The pointers refer to the caller's strings, which stay in place
        // until execv replaces the process.
        std::vector<char *> argv{const_cast<char *>(program)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        // _exit, not exit: this child is a copy of the running test program, and exit would run
        // its exit handlers and flush its buffered output a second time.
        _exit(127);
    }
    // The parent has to drop its own write end, or the read below would never see the end of the
    // output. Doing it before the check for a failed fork covers that path too.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    char buf[4096];
    // Only polls that find nothing count: 600 of 100 ms make 60 seconds of silence in total, and
    // time spent receiving output is not charged.
    for (int waited = 0; waited < 600;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        int n = poll(&p, 1, 100);
        if (n == 0) {
            waited++;
            continue;
        }
        ssize_t got = read(fds[0], buf, sizeof buf);
        // Zero means that every holder of the write end has closed it, processes the program
        // started included. An interrupted read is tried again.
        if (got > 0)
            r.out.append(buf, (size_t)got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    // The end of the output can come slightly before the exit, so the child gets up to 100 waits
    // of 100 ms, about 10 seconds, to finish.
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++) {
        struct timespec ts = {0, 100000000};
        nanosleep(&ts, nullptr);
    }
    // If the loop has already reaped the child, this call fails with -1 and leaves status alone; 0
    // means that it is still running. The kill therefore cannot hit a process id that has been
    // given up.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// One row of the table. With passes false the status must be above 0, so a run that is killed or
// never starts properly does not count as an expected failure.
struct Case {
    const char *what;
    const char *program;
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool passes;
    std::vector<std::string> has;    /* texts the output holds, in this order */
    std::vector<std::string> hasNot; /* texts it does not hold */
};

TEST(TestMain, RunByHandGivesEachTestsOwnVerdict) {
    const char *leftover = TQ_TESTMAIN_LEFTOVER, *mixed = TQ_TESTMAIN_MIXED;
    // The counts follow from the sample programs: Leftover has seven tests, one disabled, hence 6
    // normally and 7 when disabled tests run too. In the shard row the filter leaves four tests,
    // numbered 0 to 3; shard 1 of 2 takes numbers 1 and 3, SecondNeedsAFreshProcess and
    // ForkedChild. A child that still saw the shard variables would number its only test 0 and run
    // nothing. Adding a test to a sample program means changing these texts.
    const Case cases[] = {
        {"state one test leaves does not reach the next",
         leftover,
         {},
         {},
         true,
         {"[==========] Running 6 tests from 1 test suite",
          "[ RUN      ] Leftover.FirstLeavesAValue\n[       OK ] Leftover.FirstLeavesAValue",
          "[       OK ] Leftover.SecondNeedsAFreshProcess", "[       OK ] Leftover.DeathTest",
          "[       OK ] Leftover.ForkedChild",
          "[ RUN      ] Leftover.PrintsALine\na line the test printed\n[       OK ] Leftover.PrintsALine",
          "[ RUN      ] Leftover.PrintsWithoutALineEnd\nno line end\n[       OK ] "
          "Leftover.PrintsWithoutALineEnd",
          "[==========] 6 tests from 1 test suite ran.", "[  PASSED  ] 6 tests.\n"},
         {"FAILED", "the disabled test ran"}},
        {"in one process, the same tests fail",
         leftover,
         {},
         {"TQ_TEST_IN_PROCESS=1"},
         false,
         {"left behind by an earlier test", "[  FAILED  ] Leftover.SecondNeedsAFreshProcess",
          "1 FAILED TEST"},
         {}},
        {"one selected test runs in the process, as GoogleTest runs it",
         leftover,
         {"--gtest_filter=Leftover.SecondNeedsAFreshProcess"},
         {},
         true,
         {"Running 1 test from 1 test suite.\n", "[       OK ] Leftover.SecondNeedsAFreshProcess",
          "[  PASSED  ] 1 test.\n"},
         {"a process of its own"}},
        {"the list CTest reads is the program's",
         leftover,
         {"--gtest_list_tests"},
         {},
         true,
         {"Leftover.\n  FirstLeavesAValue\n  SecondNeedsAFreshProcess\n  DeathTest\n  ForkedChild\n  "
          "PrintsALine\n  PrintsWithoutALineEnd\n  DISABLED_RunsWhenAsked\n"},
         {"[ RUN"}},
        {"flags reach every test: disabled tests, the death test style",
         leftover,
         {"--gtest_also_run_disabled_tests", "--gtest_death_test_style=threadsafe"},
         {},
         true,
         {"[       OK ] Leftover.DeathTest",
          "the disabled test ran\n[       OK ] Leftover.DISABLED_RunsWhenAsked", "[  PASSED  ] 7 tests.\n"},
         {"FAILED"}},
        {"a repeat runs the whole set again",
         leftover,
         {"--gtest_repeat=2"},
         {},
         true,
         {"[  PASSED  ] 6 tests.\n", "Repeating all tests (iteration 2)",
          "[       OK ] Leftover.SecondNeedsAFreshProcess", "[  PASSED  ] 6 tests.\n"},
         {"FAILED"}},
        {"a shard is taken once, not again in each test's process",
         leftover,
         {"--gtest_filter=Leftover.First*:Leftover.Second*:Leftover.DeathTest:Leftover.ForkedChild"},
         {"GTEST_TOTAL_SHARDS=2", "GTEST_SHARD_INDEX=1"},
         true,
         {"[       OK ] Leftover.SecondNeedsAFreshProcess", "[       OK ] Leftover.ForkedChild",
          "[  PASSED  ] 2 tests.\n"},
         {"FAILED", "[ RUN      ] Leftover.FirstLeavesAValue", "[ RUN      ] Leftover.DeathTest"}},
        {"failures are named, and a crash ends only its own test",
         mixed,
         {},
         {},
         false,
         {"[       OK ] Mixed.Passes", "the failure's own text\n", "[  FAILED  ] Mixed.Fails",
          "killed by signal 6", "[  FAILED  ] Mixed.Crashes", "skipped on purpose",
          "[  SKIPPED ] Mixed.IsSkipped", "[       OK ] Mixed.PassesAfterTheCrash",
          "[  PASSED  ] 2 tests.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Mixed.IsSkipped\n"
          "[  FAILED  ] 2 tests, listed below:\n[  FAILED  ] Mixed.Fails\n[  FAILED  ] Mixed.Crashes\n",
          " 2 FAILED TESTS"},
         {}},
        {"a test that does not end is stopped and named",
         mixed,
         {"--gtest_also_run_disabled_tests", "--gtest_filter=Mixed.DISABLED_Hangs:Mixed.Passes"},
         {"TQ_TEST_TIMEOUT=1"},
         false,
         {"[       OK ] Mixed.Passes", "did not end within 1 s", "[  FAILED  ] Mixed.DISABLED_Hangs",
          "[  PASSED  ] 1 test.\n[  FAILED  ] 1 test, listed below:\n[  FAILED  ] Mixed.DISABLED_Hangs\n"},
         {}},
        {"after a failure, fail-fast runs no more tests",
         mixed,
         {"--gtest_fail_fast"},
         {},
         false,
         {"[  FAILED  ] Mixed.Fails", "[  SKIPPED ] Mixed.Crashes", "[  SKIPPED ] Mixed.PassesAfterTheCrash",
          "[  FAILED  ] 1 test, listed below:\n[  FAILED  ] Mixed.Fails\n"},
         {"killed by signal"}},
        {"one failing test alone fails the run",
         mixed,
         {"--gtest_filter=Mixed.Fails"},
         {},
         false,
         {"the failure's own text", "[  FAILED  ] Mixed.Fails"},
         {}},
        {"an output file that every test would write is refused",
         leftover,
         {"--gtest_output=xml:/dev/null"},
         {},
         false,
         {"--gtest_output takes one test at a time"},
         {"[ RUN"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Ran r = runProgram(c.program, c.args, c.env);
        if (c.passes)
            EXPECT_EQ(r.status, 0) << r.out;
        else
            EXPECT_GT(r.status, 0) << r.out;
        // The search resumes after each match, so a text listed twice must occur twice, as the two
        // summaries of the repeat row do. After a miss the position stays, and the remaining texts
        // are still checked.
        size_t at = 0;
        for (const std::string &h : c.has) {
            size_t found = r.out.find(h, at);
            EXPECT_NE(found, std::string::npos) << "missing or out of order: " << h << "\n" << r.out;
            if (found != std::string::npos) at = found + h.size();
        }
        for (const std::string &h : c.hasNot)
            EXPECT_EQ(r.out.find(h), std::string::npos) << h << "\n" << r.out;
    }
}

/* The dynamic loader this program was linked for. */
std::string programInterpreter() {
    // Stays empty for a program without an interpreter segment, such as a statically linked one.
    std::string interp;
    dl_iterate_phdr(
        [](struct dl_phdr_info *info, size_t, void *out) {
            // The segment holds the loader's path as a null-terminated string; adding the load
            // address to p_vaddr gives its place in memory, also for a position-independent
            // program.
            for (int i = 0; i < info->dlpi_phnum; i++)
                if (info->dlpi_phdr[i].p_type == PT_INTERP)
                    *(std::string *)out = (const char *)(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            // A nonzero value ends the walk, so a library with an interpreter segment of its own
            // cannot overwrite the result.
            return 1; /* the program itself comes first */
        },
        &interp);
    return interp;
}

// Gives the first executable match in PATH order, or an empty string when there is none.
std::string onPath(const char *name) {
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // For "/usr/bin:/bin" the entries end at 8 and 13, the length; at then becomes 14 and the loop
    // stops.
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + name;
        // An empty entry is passed over, as it would otherwise turn into a path in the root
        // directory.
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

/* Started through another program (the dynamic loader, valgrind), the
 * image the kernel runs is that program: each test still runs in a fresh
 * process of the test program named, with the flags given. */
TEST(TestMain, UnderALauncherEachTestRunsInTheProgramNamed) {
    const char *leftover = TQ_TESTMAIN_LEFTOVER;
    // Two tests are the least that makes the main start separate processes, and the second passes
    // only if the first ran in another one.
    const std::vector<std::string> tests = {"--gtest_filter=Leftover.First*:Leftover.Second*"};
    struct Launcher {
        std::string program;
        std::vector<std::string> args;
    };
    std::vector<Launcher> launchers;
    std::string loader = programInterpreter();
    ASSERT_FALSE(loader.empty());
    launchers.push_back({loader, {}});
    std::string valgrind = onPath("valgrind");
#if defined(__SANITIZE_ADDRESS__)
    /* A program built with AddressSanitizer does not run under valgrind. */
    valgrind.clear();
#endif
    if (!valgrind.empty()) {
        // Without --trace-children=yes valgrind watches just the first process and the tests run
        // natively; with it they run under valgrind as well. There --error-exitcode=9 turns a
        // reported memory error into a failing status.
        launchers.push_back({valgrind, {"-q"}});
        launchers.push_back({valgrind, {"-q", "--trace-children=yes", "--error-exitcode=9"}});
    }
    for (const Launcher &l : launchers) {
        // The order matters: a launcher reads its own options up to the program's name and hands
        // on what follows.
        std::vector<std::string> args = l.args;
        args.push_back(leftover);
        args.insert(args.end(), tests.begin(), tests.end());
        SCOPED_TRACE(l.program + (l.args.empty() ? "" : " " + l.args.back()));
        Ran r = runProgram(l.program.c_str(), args, {});
        EXPECT_EQ(r.status, 0) << r.out;
        // The first text shows that the tests were really run separately, which the two OK lines
        // alone would leave less plain.
        for (const char *h : {"Running 2 tests from 1 test suite, each in a process of its own",
                              "[       OK ] Leftover.FirstLeavesAValue",
                              "[       OK ] Leftover.SecondNeedsAFreshProcess", "[  PASSED  ] 2 tests.\n"})
            EXPECT_NE(r.out.find(h), std::string::npos) << h << "\n" << r.out;
    }
    // Comes last so that the loader run has been checked by now; GoogleTest still reports a
    // failure from it as a failure, not as a skip.
    if (valgrind.empty()) GTEST_SKIP() << "no valgrind on the PATH: only the loader was tried";
}

} // namespace
