/* The pipe between a submission and its child running as the user. */
#include "batch/tvq.submit/tvq.childio.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"

bool subChildWrite(int fd, const void *p, size_t n) {
    const char *c = static_cast<const char *>(p);
    while (n > 0) {
        ssize_t k = write(fd, c, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        c += k;
        n -= (size_t)k;
    }
    return true;
}

bool subChildRead(int fd, void *p, size_t n) {
    char *c = static_cast<char *>(p);
    while (n > 0) {
        ssize_t k = read(fd, c, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        c += k;
        n -= (size_t)k;
    }
    return true;
}

/* The block goes field by field, in a fixed order. */
bool subChildSendStatus(int fd, bool failed) {
    int32_t v[4] = {failed ? 1 : 0, errno, tqerrno, tvqerrno};
    return subChildWrite(fd, v, sizeof v);
}

bool subChildReadStatus(int fd, struct SubChildStatus *st) {
    int32_t v[4];
    if (!subChildRead(fd, v, sizeof v)) return false;
    st->failed = v[0];
    st->sysErrno = v[1];
    st->tqErr = v[2];
    st->tvqErr = v[3];
    return true;
}

pid_t subStartChild(int *fd, const char *fn) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) < 0) {
        tq_syslog(LOG_DEBUG, "%s: socketpair() failed, %m", fn);
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    /* Output still buffered must not come out twice. */
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        tq_syslog(LOG_DEBUG, "%s: fork() failed, %m", fn);
        close(sv[0]);
        close(sv[1]);
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    close(pid == 0 ? sv[0] : sv[1]);
    *fd = pid == 0 ? sv[1] : sv[0];
    return pid;
}

bool subWaitChild(pid_t pid, const char *fn) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno == EINTR) continue;
        tq_syslog(LOG_DEBUG, "%s: waitpid() failed, %m", fn);
        return false;
    }
    return true;
}

SubChildSignalDefault::SubChildSignalDefault() {
    if (sigaction(SIGCHLD, nullptr, &old_) == 0 && old_.sa_handler == SIG_IGN &&
        !(old_.sa_flags & SA_SIGINFO)) {
        struct sigaction dfl;
        memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGCHLD, &dfl, nullptr);
        restore_ = true;
    }
}

SubChildSignalDefault::~SubChildSignalDefault() {
    if (restore_) sigaction(SIGCHLD, &old_, nullptr);
}
