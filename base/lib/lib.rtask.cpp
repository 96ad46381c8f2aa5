/* Starting remote tasks and the local interactive I/O helper. */
#include "base/lib/lib.rtask.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.asuser.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.iowell.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.rex.h"
#include "base/lib/lib.sock.h"
#include "kernel/modules/util/lib.sockaddr.h"

int rpid = 0;
uint16_t retport = 0;
char rexcwd_[REX_CWD_LEN] = "";
int reg_tq_donerex = 0;

extern char **environ;

namespace {

int gaxTimeout() {
    const char *v = genParams_[TAV_GAX_TIMEOUT].paramValue;
    int n = v != nullptr && isint_(v) ? atoi(v) : 0;
    return n > 0 ? n : GAX_DEFAULT_TIMEOUT;
}

/* Closes the connection and drops the host from the client's state,
 * keeping the error of the step that failed. */
int lose(int s, const char *host, int err = -1) {
    int keep = err >= 0 ? err : tqerrno;
    close(s);
    _lostconnection_(host);
    tqerrno = keep;
    return -1;
}

std::string helperPath() {
    const char *dir = genParams_[TAV_SERVERDIR].paramValue;
    return std::string(dir != nullptr ? dir : "") + "/iowell";
}

void closeFrom3(int keep) {
    struct rlimit rl;
    long max = getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY ? (long)rl.rlim_cur : 1024;
    for (long fd = 3; fd < max; fd++)
        if (fd != keep) close((int)fd);
}

/* The grandchild: becomes the helper or exits. */
[[noreturn]] void runHelper(int end, const char *mode, const sigset_t *mask) {
    if (initenv_(nullptr, nullptr) < 0) _exit(255);
    std::string path = helperPath();
    std::string fd = std::to_string(end);
    char *argv[] = {(char *)path.c_str(), (char *)fd.c_str(), (char *)mode, nullptr};
    closeFrom3(end);
    for (int sig = 1; sig <= 64; sig++)
        signal(sig, SIG_DFL);
    sigprocmask(SIG_SETMASK, mask, nullptr);
    /* The helper's path comes from the configuration, which the
     * environment may override: never run it with privileges the user
     * does not have. */
    if (tqBecomeRealUser() < 0) _exit(255);
    tavExecX(path.data(), argv, (tqExecFn_t)execvp);
    _exit(255);
}

void installTstp() {
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        struct sigaction cur;
        if (sigaction(sig, nullptr, &cur) < 0 || cur.sa_handler != SIG_DFL) continue;
        struct sigaction act;
        memset(&act, 0, sizeof act);
        act.sa_handler = default_tstp_;
        sigemptyset(&act.sa_mask);
        sigaddset(&act.sa_mask, sig);
        sigaction(sig, &act, nullptr);
    }
}

/* Starts iowell; 0, or -1 (*dropGax set when the GAX connection is to be
 * dropped as well). */
int startHelper(int options, const sigset_t *mask, bool *dropGax) {
    *dropGax = false;
    installTstp();
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, cli_iowell_fd) < 0) {
        cli_iowell_fd[0] = cli_iowell_fd[1] = -1;
        *dropGax = true;
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    const char *mode = !(options & RTASK_PTY) ? "0" : (options & RTASK_FORCE_PTY) ? "2" : "1";
    pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) runHelper(cli_iowell_fd[1], mode, mask);
        closeFrom3(-1);
        _exit(0);
    }
    close(cli_iowell_fd[1]);
    cli_iowell_fd[1] = -1;
    auto failIo = [] {
        close(cli_iowell_fd[0]);
        cli_iowell_fd[0] = -1;
        tqerrno = TQE_MSG_SYS;
        return -1;
    };
    if (child < 0) return failIo();
    int32_t me = (int32_t)getpid();
    uint16_t port = 0;
    if (iowellSend_(&me, sizeof me) < 0 ||
        b_read_fix(cli_iowell_fd[0], (char *)&port, sizeof port) != (int)sizeof port) {
        waitpid(child, nullptr, 0);
        return failIo();
    }
    retport = port;
    iowell_ok_ = 1;
    while (waitpid(child, nullptr, 0) < 0) {
        if (errno == EINTR) continue;
        if (errno == ECHILD) break;
        close(cli_iowell_fd[0]);
        cli_iowell_fd[0] = -1;
        iowell_ok_ = 0;
        tqerrno = TQE_WAIT_SYS;
        return -1;
    }
    return 0;
}

void doneAtExit() {
    tq_donerex();
}

} // namespace

int tq_rtaske_(char *host, char **argv, int options, char **envp, int reqCode) {
    if (!reg_tq_donerex) {
        atexit(doneAtExit);
        reg_tq_donerex = 1;
    }
    if (host == nullptr || argv == nullptr || argv[0] == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    int s = tq_connect(host);
    if (s < 0) return -1;
    tqAllSigsBlocked blocked;
    if (!blocked.ok) return -1;

    if (connection_ok_ != nullptr && !tqBitIsSet(connection_ok_, s)) {
        if (detectTimeout_(s, gaxTimeout()) < 0) {
            if (connection_ok_ != nullptr) tqAddBit(connection_ok_, s);
            return lose(s, host);
        }
        if (gaxConnReady_(s, host) < 0) return -1; /* it dropped the connection */
    }

    std::string helper = helperPath();
    struct stat st;
    if (genParams_[TAV_SERVERDIR].paramValue == nullptr || stat(helper.c_str(), &st) < 0)
        return lose(s, host, TQE_NIOS_DOWN);

    bool negate = (options & RTASK_NEG_TID) && !iowell_ok_;
    options &= ~RTASK_NEG_TID;
    if (options & RTASK_FORCE_PTY) options |= RTASK_PTY;
    if (!isatty(0) && !isatty(1)) options &= ~RTASK_PTY;
    if (options & RTASK_PTY) {
        int rc = (options & RTASK_TTY_ASYNC) ? rstty_async_(host) : rstty_(host);
        if (rc < 0) return -1;
    }
    const char *err = genParams_[TAV_INTERACTIVE_STDERR].paramValue;
    if (err != nullptr && strcasecmp(err, "y") == 0) options |= RTASK_STDERR;

    bool started = false;
    if (!iowell_ok_) {
        bool dropGax = false;
        if (startHelper(options, &blocked.old, &dropGax) < 0) return dropGax ? lose(s, host) : -1;
        started = true;
    }
    if (envp != nullptr && tq_rsetenv_async(host, envp) < 0) return -1;

    gaxCmdBill cmd;
    memset(&cmd, 0, sizeof cmd);
    if (rexcwd_[0] != '\0') {
        snprintf(cmd.cwd, sizeof cmd.cwd, "%s", rexcwd_);
    } else if (mygetwd_(cmd.cwd) == nullptr) {
        return lose(s, host, TQE_GETWD);
    }
    cmd.retport = retport;
    cmd.rpid = ++rpid;
    cmd.priority = 0;
    cmd.options = options;
    cmd.argv = argv;
    if (sendCmdBill_(s, reqCode, &cmd, nullptr, nullptr) < 0) return lose(s, host);

    uint16_t taskPort = 0;
    if (options & RTASK_PORT) {
        TAVHeader hdr;
        memset(&hdr, 0, sizeof hdr);
        if (expectReturnCode_(s, currentSN, &hdr) < 0) return lose(s, host);
        taskPort = (uint16_t)hdr.opCode;
        if (taskPort == 0) return lose(s, host, TQE_PROTOC_GAX);
    }

    struct sockaddr_storage peer;
    socklen_t plen = sizeof peer;
    memset(&peer, 0, sizeof peer);
    if (getpeername(s, (struct sockaddr *)&peer, &plen) < 0) return lose(s, host, TQE_SOCK_SYS);
    int32_t addr = peer.ss_family == AF_INET ? (int32_t)((struct sockaddr_in *)&peer)->sin_addr.s_addr : 0;
    int told = negate && started ? -cmd.rpid : cmd.rpid;
    int32_t rec[4] = {IOWELL_TASK, 8, told, addr};
    if (iowellSend_(rec, sizeof rec) < 0) return lose(s, host, TQE_MSG_SYS);

    if (tid_register(cmd.rpid, s, taskPort, host, options & RTASK_MSGQ) < 0) return lose(s, host, TQE_MALLOC);
    return cmd.rpid;
}

int tq_rtaske(char *host, char **argv, int options, char **envp) {
    return tq_rtaske_(host, argv, options, envp, GAX_RTASK);
}

int tq_rtask2(char *host, char **argv, int options, char **envp) {
    return tq_rtaske_(host, argv, options, envp, GAX_RTASK2);
}

int tq_rtask(char *host, char **argv, int options) {
    std::vector<char *> env;
    bool ok = true;
    for (char **e = environ; e != nullptr && *e != nullptr && ok; e++) {
        char *c = strdup(*e);
        ok = c != nullptr;
        if (ok) env.push_back(c);
    }
    int rc = -1;
    if (ok) {
        env.push_back(nullptr);
        rc = tq_rtaske(host, argv, options, env.data());
    } else {
        tqerrno = TQE_MALLOC;
    }
    for (char *c : env)
        free(c);
    return rc;
}

int setRexWd_(char *dir) {
    if (dir == nullptr) {
        rexcwd_[0] = '\0';
        return 0;
    }
    if (strlen(dir) >= sizeof rexcwd_) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    strcpy(rexcwd_, dir);
    return 0;
}

void default_tstp_(int) {
    tq_stoprex();
    kill(getpid(), SIGSTOP);
}

int tq_conntaskport(int rtid) {
    int timeout = gaxTimeout();
    tidEntry *t = tid_find(rtid);
    if (t == nullptr) return -1;
    struct sockaddr_storage peer;
    socklen_t plen = sizeof peer;
    memset(&peer, 0, sizeof peer);
    if (getpeername(t->sock, (struct sockaddr *)&peer, &plen) < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    int s = CreateSock_(peer.ss_family, SOCK_STREAM);
    if (s < 0) return -1;
    sockaddr_setport(&peer, htons(t->taskPort));
    if (b_connect_(s, (struct sockaddr *)&peer, (socklen_t)sockaddr_size(&peer), (unsigned)timeout) < 0) {
        close(s);
        tqerrno = TQE_CONN_SYS;
        return -1;
    }
    return s;
}
