/* The main of every test program.
 *
 * The libraries keep process-wide state (key tables, caches, error numbers,
 * signal settings), and the tests rely on starting from a fresh process, as
 * CTest runs them.  So that a program run by hand gives the same verdicts,
 * a run that selects more than one test runs each of them in a process of
 * its own: the program starts itself again with --gtest_filter naming one
 * test, one test at a time, and prints what GoogleTest prints (the test's
 * own output between its RUN and result lines, and the summary), exiting 0
 * only when every test passed.
 *
 * In one process, as GoogleTest alone does, run: --gtest_list_tests (what
 * CTest uses to find the tests), a run that selects one test or none (how
 * CTest runs each test), the child of such a run, and any run with
 * TQ_TEST_IN_PROCESS=1 in the environment (under a debugger, say).
 *
 * Each child has TQ_TEST_TIMEOUT seconds (default 120, as under CTest);
 * one that takes longer is killed with everything it started and fails.
 * The other flags go to every child as given; --gtest_repeat=N runs the
 * whole set N times; --gtest_output, which every child would write to the
 * same file, is refused with more than one test.
 *
 * The program started again is the one the developer named, not the image
 * the kernel runs: under valgrind or through the dynamic loader that image
 * is the tool, which would take the test's flags for its own.  (valgrind
 * runs the children under itself with --trace-children=yes.) */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const char kInProcess[] = "TQ_TEST_IN_PROCESS";
const char kTimeout[] = "TQ_TEST_TIMEOUT";
const int kDefaultTimeout = 120;

/* The process group of the running child, for a signal that stops the
 * whole run. */
volatile sig_atomic_t runningChild = 0;

void stopRun(int sig) {
    if (runningChild > 0) kill(-runningChild, SIGKILL);
    signal(sig, SIG_DFL);
    raise(sig);
}

long long nowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::string plural(size_t n, const char *word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

enum class Verdict { Passed, Failed, Skipped };

struct Result {
    Verdict verdict = Verdict::Failed;
    std::string output; /* what the test itself printed */
    long long ms = 0;
};

/* Where a line of text starts with the given head, at or after from. */
size_t findLine(const std::string &text, const std::string &head, size_t from) {
    for (size_t at = from; at < text.size();) {
        if (text.compare(at, head.size(), head) == 0) return at;
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return std::string::npos;
}

/* A test's verdict: the tag, the name, then a blank, a comma (", where
 * GetParam() = ...") or the line end.  Not always at the start of a line:
 * a test's last output may lack its line end. */
size_t findVerdict(const std::string &text, const char *tag, const std::string &name, size_t from) {
    std::string head = std::string(tag) + name;
    for (size_t at = text.find(head, from); at != std::string::npos; at = text.find(head, at + head.size())) {
        char next = at + head.size() < text.size() ? text[at + head.size()] : '\n';
        if (next == ' ' || next == ',' || next == '\n') return at;
    }
    return std::string::npos;
}

/* The program this process was started as, resolved before any test can
 * change the directory: argv[0] when it names a file by its path, else
 * what the kernel reports (valgrind reports the program it runs, not
 * itself). */
std::string selfProgram(const char *argv0) {
    char path[PATH_MAX];
    if (argv0 != nullptr && strchr(argv0, '/') != nullptr && realpath(argv0, path) != nullptr &&
        access(path, X_OK) == 0)
        return path;
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) return std::string(path, (size_t)n);
    return "/proc/self/exe";
}

class Isolator : public testing::EmptyTestEventListener {
  public:
    Isolator(std::string program, std::vector<std::string> args)
        : program_(std::move(program)), args_(std::move(args)) {}

    /* Called once the filter has chosen the tests, before any runs. */
    void OnTestProgramStart(const testing::UnitTest &unit) override {
        std::vector<std::string> names;
        std::set<std::string> suites;
        for (int i = 0; i < unit.total_test_suite_count(); i++) {
            const testing::TestSuite *suite = unit.GetTestSuite(i);
            for (int j = 0; j < suite->total_test_count(); j++) {
                const testing::TestInfo *info = suite->GetTestInfo(j);
                if (!info->should_run()) continue;
                names.push_back(std::string(info->test_suite_name()) + "." + info->name());
                suites.insert(info->test_suite_name());
            }
        }
        if (names.size() < 2) return;
        fflush(stdout);
        if (!GTEST_FLAG_GET(output).empty()) {
            fprintf(stderr,
                    "--gtest_output takes one test at a time here (each test runs in a process of its "
                    "own); name one with --gtest_filter, or set %s=1\n",
                    kInProcess);
            exit(1);
        }
        int repeat = GTEST_FLAG_GET(repeat);
        if (repeat < 1) {
            fprintf(stderr, "--gtest_repeat=%d: give a count of at least 1\n", repeat);
            exit(1);
        }
        timeout_ = kDefaultTimeout;
        if (const char *t = getenv(kTimeout)) {
            char *end;
            long v = strtol(t, &end, 10);
            if (*t && !*end && v > 0 && v < 1000000) timeout_ = (int)v;
        }
        signal(SIGINT, stopRun);
        signal(SIGTERM, stopRun);
        signal(SIGHUP, stopRun);
        bool allPassed = true;
        for (int i = 0; i < repeat; i++) {
            if (repeat > 1) printf("\nRepeating all tests (iteration %d) . . .\n\n", i + 1);
            if (!runAll(names, suites.size())) allPassed = false;
        }
        fflush(stdout);
        exit(allPassed ? 0 : 1);
    }

  private:
    std::string program_;
    std::vector<std::string> args_;
    int timeout_ = kDefaultTimeout;

    bool runAll(const std::vector<std::string> &names, size_t suiteCount) {
        const std::string filter = GTEST_FLAG_GET(filter);
        if (filter != "*") printf("Note: Google Test filter = %s\n", filter.c_str());
        printf("[==========] Running %s from %s, each in a process of its own.\n",
               plural(names.size(), "test").c_str(), plural(suiteCount, "test suite").c_str());
        fflush(stdout);
        std::vector<std::string> passed, failed, skipped;
        long long start = nowMs();
        for (const std::string &name : names) {
            if (!failed.empty() && GTEST_FLAG_GET(fail_fast)) {
                printf("[ RUN      ] %s\n[  SKIPPED ] %s (0 ms)\n", name.c_str(), name.c_str());
                skipped.push_back(name);
                continue;
            }
            printf("[ RUN      ] %s\n", name.c_str());
            fflush(stdout);
            Result r = runOne(name);
            fwrite(r.output.data(), 1, r.output.size(), stdout);
            if (!r.output.empty() && r.output.back() != '\n') putchar('\n');
            const char *tag = r.verdict == Verdict::Passed    ? "[       OK ]"
                              : r.verdict == Verdict::Skipped ? "[  SKIPPED ]"
                                                              : "[  FAILED  ]";
            if (GTEST_FLAG_GET(print_time))
                printf("%s %s (%lld ms)\n", tag, name.c_str(), r.ms);
            else
                printf("%s %s\n", tag, name.c_str());
            fflush(stdout);
            (r.verdict == Verdict::Passed    ? passed
             : r.verdict == Verdict::Skipped ? skipped
                                             : failed)
                .push_back(name);
        }
        printf("[==========] %s from %s ran.", plural(names.size(), "test").c_str(),
               plural(suiteCount, "test suite").c_str());
        if (GTEST_FLAG_GET(print_time)) printf(" (%lld ms total)", nowMs() - start);
        printf("\n[  PASSED  ] %s.\n", plural(passed.size(), "test").c_str());
        if (!skipped.empty()) {
            printf("[  SKIPPED ] %s, listed below:\n", plural(skipped.size(), "test").c_str());
            for (const std::string &n : skipped)
                printf("[  SKIPPED ] %s\n", n.c_str());
        }
        if (!failed.empty()) {
            printf("[  FAILED  ] %s, listed below:\n", plural(failed.size(), "test").c_str());
            for (const std::string &n : failed)
                printf("[  FAILED  ] %s\n", n.c_str());
            printf("\n%2zu FAILED %s\n", failed.size(), failed.size() == 1 ? "TEST" : "TESTS");
        }
        fflush(stdout);
        return failed.empty();
    }

    /* Runs one test in a child of its own, its standard output and error
     * read through one pipe. */
    Result runOne(const std::string &name) {
        Result r;
        long long start = nowMs();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            r.output = std::string("cannot make a pipe: ") + strerror(errno) + "\n";
            return r;
        }
        std::vector<std::string> args = args_;
        /* Later flags win over earlier ones, also over a flag file's. */
        args.push_back("--gtest_filter=" + name);
        args.push_back("--gtest_repeat=1");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            r.output = std::string("cannot start the test: ") + strerror(errno) + "\n";
            return r;
        }
        if (pid == 0) {
            setpgid(0, 0);
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            setenv(kInProcess, "1", 1);
            /* The parent has already taken its shard. */
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
            unsetenv("GTEST_SHARD_STATUS_FILE");
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            signal(SIGHUP, SIG_DFL);
            execv(program_.c_str(), argv.data());
            dprintf(2, "cannot run %s: %s\n", program_.c_str(), strerror(errno));
            _exit(127);
        }
        setpgid(pid, pid);
        runningChild = pid;
        close(fds[1]);

        std::string text;
        long long deadline = start + (long long)timeout_ * 1000;
        bool open = true, reaped = false, timedOut = false;
        int status = 0;
        char buf[65536];
        while (!reaped) {
            long long left = deadline - nowMs();
            if (left <= 0) {
                timedOut = true;
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            if (open) {
                struct pollfd p = {fds[0], POLLIN, 0};
                int n = poll(&p, 1, (int)(left < 100 ? left : 100));
                if (n > 0) {
                    ssize_t got = read(fds[0], buf, sizeof buf);
                    if (got > 0)
                        text.append(buf, (size_t)got);
                    else if (got == 0 || errno != EINTR)
                        open = false;
                }
            } else {
                usleep(10000);
            }
            pid_t w = waitpid(pid, &status, WNOHANG);
            if (w == pid || (w < 0 && errno == ECHILD)) reaped = true;
        }
        runningChild = 0;
        /* What is left in the pipe; something the test started and left
         * running may hold it open, so do not wait for its end. */
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        for (ssize_t got; open && (got = read(fds[0], buf, sizeof buf)) > 0;)
            text.append(buf, (size_t)got);
        close(fds[0]);
        r.ms = nowMs() - start;

        /* The test's own lines, between its RUN and verdict lines. */
        std::string runLine = "[ RUN      ] " + name + "\n";
        size_t from = findLine(text, runLine, 0);
        size_t body = from == std::string::npos ? 0 : from + runLine.size();
        size_t ok = findVerdict(text, "[       OK ] ", name, body);
        size_t skip = findVerdict(text, "[  SKIPPED ] ", name, body);
        size_t fail = findVerdict(text, "[  FAILED  ] ", name, body);
        size_t end = std::min(ok, std::min(skip, fail));
        r.output = text.substr(body, end == std::string::npos ? std::string::npos : end - body);

        bool exitedZero = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (timedOut) {
            r.output += "The test did not end within " + std::to_string(timeout_) + " s (" + kTimeout +
                        "); it was killed with what it started.\n";
        } else if (WIFSIGNALED(status)) {
            int sig = WTERMSIG(status);
            r.output += "The test's process was killed by signal " + std::to_string(sig) + " (" +
                        strsignal(sig) + ").\n";
        } else if (from == std::string::npos) {
            r.output += "The test did not start (exit status " + std::to_string(WEXITSTATUS(status)) + ").\n";
        } else if (end == std::string::npos) {
            r.output += "The test's process ended without a verdict (exit status " +
                        std::to_string(WEXITSTATUS(status)) + ").\n";
        } else if (ok == end && !exitedZero) {
            r.output += "The test passed, but its process ended with status " +
                        std::to_string(WEXITSTATUS(status)) + ".\n";
        }
        if (exitedZero && from != std::string::npos && end != std::string::npos && end != fail)
            r.verdict = end == skip ? Verdict::Skipped : Verdict::Passed;
        return r;
    }
};

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv, argv + argc);
    std::string program = selfProgram(argc > 0 ? argv[0] : nullptr);
    testing::InitGoogleTest(&argc, argv);
    const char *in = getenv(kInProcess);
    if (!(in && *in && strcmp(in, "0") != 0) && !GTEST_FLAG_GET(list_tests))
        testing::UnitTest::GetInstance()->listeners().Append(
            new Isolator(std::move(program), std::move(args)));
    return RUN_ALL_TESTS();
}
