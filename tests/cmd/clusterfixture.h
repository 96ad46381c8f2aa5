/* The stand-in cluster program (a stand-in master batch daemon and load
 * information daemon on 127.0.0.1) as the end-to-end tests of the commands
 * start it, and the result of running a built command (against it). */
#ifndef TQ_TESTS_CMD_CLUSTERFIXTURE_H
#define TQ_TESTS_CMD_CLUSTERFIXTURE_H

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/standins/testutil.h"

namespace tqtest {

inline std::string binary(const char *name) {
    return std::string(TQ_BINARY_DIR) + "/" + name;
}

/* The stand-in cluster, started on a scratch configuration directory and
 * stopped with the object; extra holds further options of the program
 * (-n JOBS, -f FAULT, ...). */
struct Cluster {
    tqtest::TempDir dir;
    pid_t pid = -1;
    bool ready = false;
    explicit Cluster(const std::vector<std::string> &extra = {}) {
        int out[2];
        if (pipe(out) < 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 2);
            std::string prog = binary("tests/standin_cluster");
            std::vector<char *> argv = {const_cast<char *>(prog.c_str()),
                                        const_cast<char *>(dir.path.c_str()), const_cast<char *>("-q"),
                                        const_cast<char *>("normal")};
            for (const std::string &a : extra)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string seen;
        for (int i = 0; i < 100 && seen.find('\n') == std::string::npos; i++) {
            struct pollfd p = {out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, (size_t)n);
        }
        close(out[0]);
        ready = seen.rfind("ready", 0) == 0;
    }
    ~Cluster() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct CmdRun {
    int status = -1;   /* the exit status; -1 when it did not exit */
    int signal = 0;    /* the signal that ended it */
    bool ended = true; /* false: still running at the limit, then killed */
    std::string out, err;
    std::string sanitizerReport; /* what the sanitizers of a sanitizer build found */
};

/* The name the sanitizer reports of a command's run start with (the
 * sanitizers add the process ID). */
constexpr const char kSanitizerLog[] = "sanitizer";

/* The sanitizer reports in dir, one after the other. */
inline std::string sanitizerReports(const std::string &dir) {
    std::string all;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) return all;
    while (struct dirent *e = readdir(d))
        if (strncmp(e->d_name, kSanitizerLog, sizeof kSanitizerLog - 1) == 0)
            all += tqtest::readFile(dir + "/" + e->d_name);
    closedir(d);
    return all;
}

/* Where a command's standard output goes: into CmdRun::out, nowhere (the
 * descriptor closed) or to the full device. */
enum class CmdOut { Captured, Closed, Full };

/* How a built command is run. */
struct CmdSetup {
    std::string envDir{};            /* TAV_ENVDIR; empty: the test's own */
    std::string cwd{};               /* the working directory; empty: the test's */
    bool utc = true;                 /* with TZ=UTC */
    std::vector<std::string> env{};  /* then set ("NAME=value") or unset ("NAME") */
    int limitSec = 60;               /* then it is killed: a hang is a result, not a stuck test */
    const char *stdinPath = nullptr; /* standard input; null: /dev/null */
    CmdOut out = CmdOut::Captured;
    bool errClosed = false;  /* the standard error closed instead of captured */
    rlim_t addressSpace = 0; /* a limit of the command's address space in bytes; 0: none */
};

/* Runs the built command name (a path under the build directory) with
 * args; the standard error is captured (unless closed), and the command
 * has no other descriptor open than its three. */
inline CmdRun runBuilt(const char *name, const std::vector<const char *> &args, const CmdSetup &s) {
    tqtest::TempDir scratch;
    std::string outPath = scratch.file("out"), errPath = scratch.file("err");
    std::string prog = binary(name);
    pid_t pid = fork();
    if (pid == 0) {
        auto onto = [](const char *path, int flags, int target) {
            int fd = open(path, flags, 0600);
            if (fd < 0 || dup2(fd, target) < 0) _exit(126);
            if (fd != target) close(fd);
        };
        onto(s.stdinPath ? s.stdinPath : "/dev/null", O_RDONLY, 0);
        onto(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 2);
        if (s.out == CmdOut::Captured)
            onto(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 1);
        else if (s.out == CmdOut::Full)
            onto("/dev/full", O_WRONLY, 1);
        else
            close(1);
        if (s.errClosed) close(2);
        if (s.addressSpace != 0) {
            struct rlimit rl = {s.addressSpace, s.addressSpace};
            if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(125);
        }
        if (!s.cwd.empty() && chdir(s.cwd.c_str()) != 0) _exit(127);
        if (!s.envDir.empty()) setenv("TAV_ENVDIR", s.envDir.c_str(), 1);
        if (s.utc) setenv("TZ", "UTC", 1);
        /* In a sanitizer build the command is one too: what its sanitizers
         * find (leaks of its own run included) goes to files of the
         * scratch directory, so that the test fails with the report while
         * the command's output stays what it printed. */
        std::string asan = "detect_leaks=1:abort_on_error=0:log_path=" + scratch.file(kSanitizerLog);
        std::string ubsan = "print_stacktrace=1:halt_on_error=1:log_path=" + scratch.file(kSanitizerLog);
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        setenv("UBSAN_OPTIONS", ubsan.c_str(), 1);
        for (const std::string &v : s.env) {
            size_t eq = v.find('=');
            if (eq == std::string::npos)
                unsetenv(v.c_str());
            else
                setenv(v.substr(0, eq).c_str(), v.substr(eq + 1).c_str(), 1);
        }
        std::vector<char *> argv = {const_cast<char *>(prog.c_str())};
        for (const char *a : args)
            argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    CmdRun r;
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; waited < s.limitSec * 20 && (done = waitpid(pid, &status, WNOHANG)) == 0; waited++)
        usleep(50 * 1000);
    if (done == 0) {
        r.ended = false;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = tqtest::readFile(outPath);
    r.err = tqtest::readFile(errPath);
    r.sanitizerReport = sanitizerReports(scratch.path);
    EXPECT_EQ(r.sanitizerReport, "") << name << " ended with a sanitizer report";
    return r;
}

/* Runs a built command against the cluster (TAV_ENVDIR naming its
 * directory), with standard input from the file stdinPath (/dev/null when
 * null), with utc TZ UTC, and the variables of env set ("NAME=value";
 * "NAME" alone unsets).  A command still running after limitSec is
 * killed. */
inline CmdRun runCmd(const Cluster &c, const char *name, std::vector<const char *> args, bool utc = true,
                     const std::vector<std::string> &env = {}, int limitSec = 60,
                     const char *stdinPath = nullptr, CmdOut out = CmdOut::Captured) {
    return runBuilt(name, args,
                    {.envDir = c.dir.path,
                     .utc = utc,
                     .env = env,
                     .limitSec = limitSec,
                     .stdinPath = stdinPath,
                     .out = out});
}

} // namespace tqtest

#endif
