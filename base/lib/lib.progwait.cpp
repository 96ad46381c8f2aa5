/*
 * Lets a caller talk to a child process against one absolute deadline on the monotonic clock.
 * progDeadline_ turns a bound in seconds into that deadline; progRead_ and progWrite_ poll the
 * descriptor before each transfer, and progReap_ polls for the child's exit. Because the deadline
 * is a point in time, one value can be handed through several calls and their waits share a single
 * budget. The bound kept by setSiteProgTimeout_ is only stored here: a caller has to fetch it and
 * pass it to progDeadline_.
 */
#include "base/lib/lib.progwait.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

int siteProgTimeout = TQ_SITEPROG_TIMEOUT;

int64_t nowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* Milliseconds left for poll, 0 once the deadline passed. */
int leftMs(int64_t deadline) {
    // Clamped to the int poll takes; a longer wait just ends early and waitReady polls again.
    int64_t left = deadline - nowMs();
    if (left <= 0) return 0;
    return left > 0x7fffffff ? 0x7fffffff : (int)left;
}

/* 1 when fd is ready for the events, 0 when the deadline passed, -1 on
 * failure. */
int waitReady(int fd, short events, int64_t deadline) {
    // The time left is worked out anew each round, so a stream of signals cannot stretch the wait.
    // A hang-up or error also counts as ready; the read or write that follows then reports it.
    for (;;) {
        struct pollfd p = {fd, events, 0};
        int n = poll(&p, 1, leftMs(deadline));
        if (n > 0) return 1;
        if (n == 0 && leftMs(deadline) == 0) return 0;
        if (n < 0 && errno != EINTR) return -1;
    }
}

} // namespace

int setSiteProgTimeout_(int seconds) {
    int old = siteProgTimeout;
    siteProgTimeout = seconds > 0 ? seconds : TQ_SITEPROG_TIMEOUT;
    return old;
}

int getSiteProgTimeout_(void) {
    return siteProgTimeout;
}

int64_t progDeadline_(int seconds) {
    return nowMs() + (int64_t)(seconds > 0 ? seconds : TQ_SITEPROG_TIMEOUT) * 1000;
}

ssize_t progRead_(int fd, char *buf, size_t len, int64_t deadline) {
    for (;;) {
        int r = waitReady(fd, POLLIN, deadline);
        if (r == 0) return -2;
        if (r < 0) return -1;
        ssize_t cc = read(fd, buf, len);
        if (cc >= 0) return cc;
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
}

ssize_t progWrite_(int fd, const char *buf, size_t len, int64_t deadline) {
    /* A program that went away must not end this process with SIGPIPE. */
    struct sigaction ign, old;
    memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    // The disposition belongs to the whole process, so it is put back on the way out of the loop,
    // whatever the result.
    sigaction(SIGPIPE, &ign, &old);
    size_t done = 0;
    ssize_t rc = (ssize_t)len;
    while (done < len) {
        int r = waitReady(fd, POLLOUT, deadline);
        if (r <= 0) {
            rc = r == 0 ? -2 : -1;
            break;
        }
        /* Readiness promises room for PIPE_BUF bytes, so a write of at
         * most that much never blocks on a descriptor that blocks. */
        size_t n = len - done < PIPE_BUF ? len - done : PIPE_BUF;
        ssize_t cc = write(fd, buf + done, n);
        if (cc > 0) {
            done += (size_t)cc;
        } else if (cc < 0 && errno != EINTR && errno != EAGAIN) {
            rc = -1;
            break;
        }
    }
    // sigaction may change errno, which the caller reads after -1.
    int saved = errno;
    sigaction(SIGPIPE, &old, nullptr);
    errno = saved;
    return rc;
}

void progKill_(pid_t pid, int group) {
    // kill takes 0 and negative numbers as process groups, so such a pid must not reach it.
    if (pid <= 0) return;
    if (group) kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

int progReap_(pid_t pid, int *status, int64_t deadline, int group) {
    int st = 0;
    // The pause doubles from 1 ms to 128 ms, then stays at 100 ms: a quick exit is noticed at
    // once, a slow one costs few wake-ups.
    for (long pauseUs = 1000;; pauseUs = pauseUs < 100000 ? pauseUs * 2 : 100000) {
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            if (status) *status = st;
            return 0;
        }
        if (r < 0 && errno != EINTR) return -1;
        if (leftMs(deadline) == 0) {
            progKill_(pid, group);
            return -2;
        }
        struct timespec ts = {0, pauseUs * 1000};
        nanosleep(&ts, nullptr);
    }
}
