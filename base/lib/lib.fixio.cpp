/* Exact-length I/O, waits with time-outs and connect/accept wrappers. */
#include "base/lib/lib.fixio.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"

namespace {
/* Reads of at most this many bytes get the small call budget. */
constexpr unsigned int kSmallReadLimit = 3072001;
constexpr long kSmallReadCalls = 3000;
constexpr long kLargeReadCalls = 30000000;
constexpr long kWriteCalls = 3000;
constexpr int kDefaultIoTimeoutMs = 2000;

int ioTimeoutMs = -1; /* read once from TAV_IO_TIMEOUT */

int getIoTimeoutMs() {
    if (ioTimeoutMs >= 0) return ioTimeoutMs;
    ioTimeoutMs = kDefaultIoTimeoutMs;
    const char *v = genParams_[TAV_IO_TIMEOUT].paramValue;
    if (v && isint_(v)) {
        long s = strtol(v, NULL, 10);
        if (s > 0 && s <= 2147483) ioTimeoutMs = (int)(s * 1000);
    }
    return ioTimeoutMs;
}

long long nowUs() {
    struct timeval tv;
    gettimeofday(&tv, NULL);
    return (long long)tv.tv_sec * 1000000LL + tv.tv_usec;
}

/* Shared loop of nb_read_fix/nb_write_fix and their variants. */
int nbFix(int fd, char *rbuf, const char *wbuf, unsigned int len, int timeoutMs, int sleepDivisor) {
    long long start = nowUs();
    if (len == 0) return 0;
    unsigned int done = 0;
    for (;;) {
        while (done < len) {
            ssize_t cc = rbuf ? read(fd, rbuf + done, len - done) : write(fd, wbuf + done, len - done);
            if (cc > 0) {
                done += (unsigned int)cc;
                continue;
            }
            if (cc == 0) {
                if (rbuf) {
                    errno = ECONNRESET;
                    return 0;
                }
                break; /* a write of nothing is tried again after the pause */
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            if (!rbuf && errno == EPIPE) tqerrno = TQE_LOSTCON;
            return 0;
        }
        if (done == len) return (int)len;
        if (nowUs() - start > 1000LL * timeoutMs) {
            errno = ETIMEDOUT;
            return 0;
        }
        millisleep_(timeoutMs / sleepDivisor);
    }
}
} // namespace

int b_read_fix(int fd, char *buf, unsigned int len) {
    if (len == 0) return 0;
    long budget = len < kSmallReadLimit ? kSmallReadCalls : kLargeReadCalls;
    unsigned int done = 0;
    for (long calls = 0; calls < budget; calls++) {
        ssize_t cc = read(fd, buf + done, len - done);
        if (cc > 0) {
            done += (unsigned int)cc;
            if (done == len) return (int)len;
        } else if (cc == 0) {
            errno = ECONNRESET;
            return 0;
        } else if (errno != EINTR) {
            return 0;
        }
    }
    return 0;
}

int b_write_fix(int fd, const char *buf, unsigned int len) {
    unsigned int done = 0;
    for (long calls = 0; calls < kWriteCalls && done < len; calls++) {
        ssize_t cc = write(fd, buf + done, len - done);
        if (cc > 0) {
            done += (unsigned int)cc;
        } else if (cc < 0 && errno != EINTR) {
            tqerrno = TQE_SOCK_SYS;
            return 0;
        }
    }
    if (done == len) return (int)len;
    tqerrno = TQE_SOCK_SYS;
    if (logclass & LC_COMM)
        tq_syslog(LOG_DEBUG2, "b_write_fix(): sent %d bytes out of %d bytes", (int)done, (int)len);
    return 0;
}

int nb_read_fix(int fd, char *buf, unsigned int len) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "nb_read_fix: Entering this routine...");
    int t = getIoTimeoutMs();
    return nbFix(fd, buf, NULL, len, t, 20);
}

int nb_read_fix2(int fd, char *buf, unsigned int len, int timeoutMs) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "nb_read_fix: Entering this routine...");
    return nbFix(fd, buf, NULL, len, timeoutMs, 2);
}

int nb_write_fix(int fd, const char *buf, unsigned int len) {
    return nbFix(fd, NULL, buf, len, getIoTimeoutMs(), 20);
}

int nb_write_fix2(int fd, const char *buf, unsigned int len, int timeoutMs) {
    return nbFix(fd, NULL, buf, len, timeoutMs, 2);
}

int nb_read_timeout(int s, char *buf, int len, int seconds) {
    struct timeval tv = {seconds, 0};
    int done = 0;
    while (done < len) {
        int rc = rd_select_(s, &tv);
        if (rc < 0) {
            tqerrno = TQE_SELECT_SYS;
            return 0;
        }
        if (rc == 0) {
            tqerrno = TQE_TIME_OUT;
            return 0;
        }
        ssize_t cc = recv(s, buf + done, (size_t)(len - done), 0);
        if (cc > 0) {
            done += (int)cc;
        } else if (cc == 0) {
            errno = ECONNRESET;
            return 0;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return 0;
        }
    }
    return len;
}

int fd_select(int fd, int *events, struct timeval *timeout) {
    if (!events || fd < 0) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (fd < FD_SETSIZE) {
        struct timeval entry = timeout ? *timeout : timeval{0, 0};
        fd_set r, w, e;
        int rc;
        for (;;) {
            FD_ZERO(&r);
            FD_ZERO(&w);
            FD_ZERO(&e);
            if (*events & FD_SELECT_READ) FD_SET(fd, &r);
            if (*events & FD_SELECT_WRITE) FD_SET(fd, &w);
            if (*events & FD_SELECT_EXCEPT) FD_SET(fd, &e);
            rc = select(fd + 1, &r, &w, &e, timeout);
            if (rc >= 0) break;
            if (errno != EINTR) return -1;
            if (timeout) *timeout = entry;
        }
        *events = (FD_ISSET(fd, &r) ? FD_SELECT_READ : 0) | (FD_ISSET(fd, &w) ? FD_SELECT_WRITE : 0) |
                  (FD_ISSET(fd, &e) ? FD_SELECT_EXCEPT : 0);
        return rc;
    }
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "fd_select: fd <%d>, rweEvent <%d>, using poll()", fd, *events);
    struct pollfd p;
    p.fd = fd;
    p.events =
        (short)(((*events & FD_SELECT_READ) ? POLLIN : 0) | ((*events & FD_SELECT_WRITE) ? POLLOUT : 0));
    p.revents = 0;
    /* poll waits in whole seconds here: the microseconds are dropped. */
    int ms = timeout ? (int)(timeout->tv_sec * 1000) : -1;
    int rc;
    while ((rc = poll(&p, 1, ms)) < 0) {
        if (errno != EINTR) return -1;
    }
    *events = ((p.revents & POLLIN) ? FD_SELECT_READ : 0) | ((p.revents & POLLOUT) ? FD_SELECT_WRITE : 0) |
              ((p.revents & (POLLERR | POLLHUP)) ? FD_SELECT_EXCEPT : 0);
    return rc;
}

int rd_select_(int fd, struct timeval *timeout) {
    int ev = FD_SELECT_READ;
    return fd_select(fd, &ev, timeout);
}

int detectTimeout_(int s, int seconds) {
    struct timeval tv = {seconds, 0};
    int rc = rd_select_(s, seconds > 0 ? &tv : NULL);
    if (rc > 0) return 0;
    tqerrno = rc == 0 ? TQE_TIME_OUT : TQE_SELECT_SYS;
    return -1;
}

int nb_connect(int s, const struct sockaddr *addr, socklen_t len, int seconds) {
    if (s < 0 || !addr || len < 1) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (connect(s, addr, len) == 0) return 0;
    if (errno != EINPROGRESS) return -1;
    int ev = FD_SELECT_WRITE | FD_SELECT_EXCEPT;
    struct timeval tv = {seconds, 0};
    int rc = fd_select(s, &ev, seconds < 0 ? NULL : &tv);
    if (rc < 0) {
        tqerrno = TQE_SELECT_SYS;
        return -1;
    }
    if (rc == 0) {
        tqerrno = TQE_TIME_OUT;
        return -1;
    }
    if (ev & FD_SELECT_EXCEPT) return -1;
    int err = 0;
    socklen_t elen = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &elen) < 0 || err != 0) return -1;
    return 0;
}

void alarmer_(int) {}

int b_connect_(int s, const struct sockaddr *addr, socklen_t len, unsigned int seconds) {
    struct itimerval savedTimer;
    if (getitimer(ITIMER_REAL, &savedTimer) < 0) return -1;

    struct sigaction act, oldAct;
    memset(&act, 0, sizeof act);
    act.sa_handler = alarmer_;
    sigfillset(&act.sa_mask);
    act.sa_flags = 0; /* interrupt connect rather than restart it */
    sigaction(SIGALRM, &act, &oldAct);

    sigset_t alrm, keptMask, newMask;
    sigemptyset(&alrm);
    sigaddset(&alrm, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alrm, NULL);
    blockSigs_(SIGALRM, &newMask, &keptMask);

    unsigned int previous = alarm(seconds);
    int rc = connect(s, addr, len);
    int err = errno;
    if (rc < 0 && err == EINTR) err = ETIMEDOUT;

    if (alarm(previous) == 0) {
        /* Our alarm went off (or there was none): wait the time-out again,
         * and once more when a further alarm is already pending. */
        sleep(seconds);
        sigset_t pending;
        sigemptyset(&pending);
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGALRM)) sleep(seconds);
    }

    setitimer(ITIMER_REAL, &savedTimer, NULL);
    sigaction(SIGALRM, &oldAct, NULL);
    sigprocmask(SIG_SETMASK, &keptMask, NULL);
    errno = err;
    return rc < 0 ? -1 : 0;
}

int b_accept_(int s, struct sockaddr *addr, socklen_t *lenp) {
    sigset_t newMask, oldMask;
    blockSigs_(0, &newMask, &oldMask);
    socklen_t len = lenp ? *lenp : 0;
    int rc = accept(s, addr, lenp ? &len : NULL);
    int err = errno;
    sigprocmask(SIG_SETMASK, &oldMask, NULL);
    errno = err;
    return rc;
}

int blockSigs_(int sig, sigset_t *newMask, sigset_t *oldMask) {
    sigset_t local;
    sigset_t *set = newMask ? newMask : &local;
    sigfillset(set);
    static const int keep[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL,  SIGTRAP,
                               SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM};
    if (sig > 0) sigdelset(set, sig);
    for (int k : keep)
        sigdelset(set, k);
    return sigprocmask(SIG_SETMASK, set, oldMask);
}

void unblocksig(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, NULL);
}
