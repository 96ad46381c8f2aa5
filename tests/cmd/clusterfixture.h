/* The stand-in cluster program (a stand-in master batch daemon and load
 * information daemon on 127.0.0.1) as the end-to-end tests of the commands
 * start it, and the result of running a built command against it. */
#ifndef TQ_TESTS_CMD_CLUSTERFIXTURE_H
#define TQ_TESTS_CMD_CLUSTERFIXTURE_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/standins/testutil.h"

namespace tqtest {

inline std::string binary(const char *name) {
    return std::string(TQ_BINARY_DIR) + "/" + name;
}

/* The stand-in cluster, started on a scratch configuration directory and
 * stopped with the object. */
struct Cluster {
    tqtest::TempDir dir;
    pid_t pid = -1;
    bool ready = false;
    Cluster() {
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
            execl(prog.c_str(), prog.c_str(), dir.path.c_str(), "-q", "normal", (char *)nullptr);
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
    int status = -1;
    std::string out, err;
};

} // namespace tqtest

#endif
