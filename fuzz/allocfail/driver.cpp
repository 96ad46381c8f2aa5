/* The main of a fuzz target's program: libFuzzer's, or with -allocfail as
 * its first argument the allocation-failure run, which runs the target's
 * LLVMFuzzerTestOneInput over each input file, once to count the
 * allocations the input makes, then again in a child process for each
 * allocation N in turn with allocation N failing.  A child that ends by a
 * signal (an uncaught exception ends in abort), a sanitizer report (the
 * sanitizers' exitcode set to 86), a leak or an exception that left the
 * library is a finding: its line goes to the standard output and its
 * standard error to LOGDIR.
 *
 *     NAME -allocfail [-budget SECONDS] [-runs MAX] [-offset K] [-logs LOGDIR] INPUT...
 *     NAME -allocfail -only N INPUT        one failing run in this process (a debugger's)
 *
 * MAX bounds the failing runs over all inputs: when the inputs make more
 * allocations than that, an input's N go in steps (its stride), the same
 * for the inputs that make the most, smaller inputs keeping every N; K
 * (below the stride) shifts the N tried.  SECONDS bounds the whole run; the
 * inputs not reached in time are listed as cut. */
#include <errno.h>
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "fuzz/allocfail/failalloc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerRunDriver(int *argc, char ***argv, int (*callback)(const uint8_t *, size_t));

namespace {

/* How a failing run ended (the child's exit status). */
enum Outcome : int {
    kRecovered = 0,     /* the failure was met and handled */
    kNotReached = 3,    /* the input makes fewer allocations */
    kLeak = 4,          /* memory lost on the way out */
    kEscaped = 5,       /* an exception left the library */
    kHarnessFailed = 6, /* the harness's own allocation failed: no verdict */
    kSanitizer = 86,    /* a sanitizer's report (exitcode=86 in its options) */
};

double now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

bool readFile(const char *path, std::vector<uint8_t> &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

/* Whether the failed allocation was asked for by the harness itself
 * rather than by the library the harness calls: the first frame of our own
 * code on its stack is a fuzz target's source or the driver. */
bool failedInHarness() {
    void *const *pcs;
    int n = failalloc::failedStack(&pcs);
    char buf[4096];
    for (int i = 0; i < n; i++) {
        __sanitizer_symbolize_pc((char *)pcs[i] - 1, "%s\n", buf, sizeof buf);
        /* One line per inlined frame, innermost first. */
        for (const char *line = buf; *line;) {
            const char *end = strchr(line, '\n');
            std::string file(line, end ? (size_t)(end - line) : strlen(line));
            line = end ? end + 1 : line + file.size();
            if (file.find("/usr/") == 0 || file.find("/fuzz/allocfail/failalloc") != std::string::npos)
                continue;
            for (const char *dir : {"/base/", "/kernel/", "/batch/", "/cmd/"})
                if (file.find(dir) != std::string::npos) return false;
            if (file.find("/fuzz/") != std::string::npos) return true;
        }
    }
    return true;
}

/* An uncaught exception ends here before the stack unwinds: the stack
 * printed is the throw's.  Printed where sanitizer reports go, which the
 * targets that silence the standard error keep. */
/* Where a failing run's report goes: its log, whatever the target does
 * with the standard error (some silence it, some replace stderr). */
FILE *report = stderr;

[[noreturn]] void terminated() {
    failalloc::disarm();
    fprintf(report, "allocfail: std::terminate\n");
    fflush(report);
    __sanitizer_print_stack_trace();
    abort();
}

[[noreturn]] void runFailing(const std::vector<uint8_t> &input, long n) {
    int outcome = kRecovered;
    std::set_terminate(terminated);
    failalloc::arm(n);
    try {
        LLVMFuzzerTestOneInput(input.data(), input.size());
    } catch (const std::bad_alloc &) {
        failalloc::disarm();
        if (failedInHarness()) {
            outcome = kHarnessFailed;
        } else {
            fprintf(report, "allocfail: std::bad_alloc left the library; the failed allocation:\n");
            void *const *pcs;
            int k = failalloc::failedStack(&pcs);
            char buf[4096];
            for (int i = 0; i < k; i++) {
                __sanitizer_symbolize_pc((char *)pcs[i] - 1, "    %p %F %L\n", buf, sizeof buf);
                fputs(buf, report);
            }
            outcome = kEscaped;
        }
    } catch (const std::exception &e) {
        fprintf(report, "allocfail: %s (%s) left the library\n", typeid(e).name(), e.what());
        outcome = kEscaped;
    } catch (...) {
        fprintf(report, "allocfail: an exception left the library\n");
        outcome = kEscaped;
    }
    failalloc::disarm();
    if (outcome == kRecovered && !failalloc::fired()) outcome = kNotReached;
    if (outcome == kRecovered && __lsan_do_recoverable_leak_check() != 0) outcome = kLeak;
    fflush(nullptr);
    _exit(outcome);
}

struct Input {
    std::string path;
    std::vector<uint8_t> bytes;
    long allocations = 0;
    long stride = 1;
};

/* The stride of each input so that the failing runs stay within max: the
 * largest cap on the runs of one input that fits, the inputs with more
 * allocations than the cap stepping over theirs. */
void strides(std::vector<Input> &inputs, long max) {
    long total = 0;
    for (auto &in : inputs)
        total += in.allocations;
    if (total <= max) return;
    long lo = 1, hi = max;
    auto runs = [&](long cap) {
        long sum = 0;
        for (auto &in : inputs)
            sum += std::min(in.allocations, cap);
        return sum;
    };
    while (lo < hi) {
        long mid = (lo + hi + 1) / 2;
        if (runs(mid) <= max)
            lo = mid;
        else
            hi = mid - 1;
    }
    for (auto &in : inputs)
        if (in.allocations > lo) in.stride = (in.allocations + lo - 1) / lo;
}

std::string baseName(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char *describe(int status) {
    static char text[64];
    if (WIFSIGNALED(status)) {
        snprintf(text, sizeof text, "signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
        return text;
    }
    switch (WEXITSTATUS(status)) {
    case kLeak: return "leak";
    case kEscaped: return "exception left the library";
    case kSanitizer: return "sanitizer report";
    default: snprintf(text, sizeof text, "exit %d", WEXITSTATUS(status)); return text;
    }
}

int allocfailMain(const std::string &name, int argc, char **argv) {
    /* The results go to the standard output as it is now: some targets
     * replace stdout. */
    int outFd = fcntl(1, F_DUPFD_CLOEXEC, 100);
    FILE *out = outFd >= 0 ? fdopen(outFd, "w") : nullptr;
    if (out == nullptr) return 2;
    double budget = 300;
    long maxRuns = 20000, offset = 0, only = -1;
    std::string logs = ".";
    std::vector<Input> inputs;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "-budget" && i + 1 < argc)
            budget = atof(argv[++i]);
        else if (a == "-runs" && i + 1 < argc)
            maxRuns = std::max(1L, atol(argv[++i]));
        else if (a == "-offset" && i + 1 < argc)
            offset = std::max(0L, atol(argv[++i]));
        else if (a == "-logs" && i + 1 < argc)
            logs = argv[++i];
        else if (a == "-only" && i + 1 < argc)
            only = atol(argv[++i]);
        else {
            Input in;
            in.path = a;
            if (!readFile(argv[i], in.bytes)) {
                fprintf(stderr, "%s: cannot read %s: %s\n", name.c_str(), argv[i], strerror(errno));
                return 2;
            }
            inputs.push_back(std::move(in));
        }
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    double start = now();
    /* Twice: the first run also makes what a target keeps from input to
     * input (its scratch files, its tables), which the count leaves out. */
    for (auto &in : inputs) {
        LLVMFuzzerTestOneInput(in.bytes.data(), in.bytes.size());
        failalloc::arm(0);
        LLVMFuzzerTestOneInput(in.bytes.data(), in.bytes.size());
        in.allocations = failalloc::disarm();
    }
    if (only >= 0) {
        if (inputs.size() != 1) return 2;
        runFailing(inputs[0].bytes, only);
    }
    strides(inputs, maxRuns);
    int findings = 0;
    long totalRuns = 0, harness = 0;
    bool cut = false;
    for (auto &in : inputs) {
        std::string input = baseName(in.path);
        long runs = 0;
        bool inputCut = false;
        for (long n = 1 + (in.stride > 1 ? offset % in.stride : 0);; n += in.stride) {
            if (now() - start > budget) {
                inputCut = cut = true;
                break;
            }
            std::string log = logs + "/" + name + "." + input + "." + std::to_string(n) + ".log";
            fflush(nullptr);
            pid_t pid = fork();
            if (pid < 0) {
                perror("fork");
                return 2;
            }
            if (pid == 0) {
                int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    dup2(fd, 2);
                    int kept = fcntl(fd, F_DUPFD_CLOEXEC, 100);
                    close(fd);
                    if (kept >= 0) {
                        __sanitizer_set_report_fd(reinterpret_cast<void *>((intptr_t)kept));
                        FILE *fp = fdopen(kept, "w");
                        if (fp != nullptr) {
                            setvbuf(fp, nullptr, _IONBF, 0);
                            report = fp;
                        }
                    }
                }
                runFailing(in.bytes, n);
            }
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            /* A run that ends the process itself with a status of its own
             * (the command code some targets run exits on exhausted memory
             * after saying so) has failed as it should. */
            bool clean = WIFEXITED(status) && WEXITSTATUS(status) != kLeak &&
                         WEXITSTATUS(status) != kEscaped && WEXITSTATUS(status) != kSanitizer;
            if (clean) unlink(log.c_str());
            if (WIFEXITED(status) && WEXITSTATUS(status) == kNotReached) break;
            runs++;
            if (WIFEXITED(status) && WEXITSTATUS(status) == kHarnessFailed) harness++;
            if (!clean) {
                findings++;
                fprintf(out, "FINDING %s %s %ld %s\n", name.c_str(), input.c_str(), n, describe(status));
            }
        }
        totalRuns += runs;
        fprintf(out, "input %s %s allocations %ld stride %ld runs %ld%s\n", name.c_str(), input.c_str(),
                in.allocations, in.stride, runs, inputCut ? " cut" : "");
    }
    fprintf(out, "target %s inputs %zu runs %ld harness-only %ld findings %d seconds %.1f%s\n", name.c_str(),
            inputs.size(), totalRuns, harness, findings, now() - start, cut ? " cut" : "");
    /* What the warm-up runs keep is the target's, not a finding: no leak
     * check of this process at its end. */
    fflush(nullptr);
    _exit(findings > 0 ? 1 : 0);
}

} // namespace

/* A property the target checks failed (fuzz/fuzz_check.h): after a failed
 * allocation the library may rightly have returned less, so the run has no
 * verdict; with no failure yet the target traps as it always does. */
extern "C" void tqfuzzPropertyFailed_(void) {
    if (!failalloc::fired()) return;
    failalloc::disarm();
    fflush(nullptr);
    _exit(kHarnessFailed);
}

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "-allocfail") == 0)
        return allocfailMain(baseName(argv[0]), argc - 1, argv + 1);
    return LLVMFuzzerRunDriver(&argc, &argv, LLVMFuzzerTestOneInput);
}
