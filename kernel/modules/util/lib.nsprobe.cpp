/* Resolver probe: a child process that asks the resolver first, so that a
 * name server that does not answer costs the caller at most the time-out.
 * Only a verdict of the child ("no") or its silence fails a lookup; when
 * the probe itself cannot be used the caller asks the resolver directly. */
#include "kernel/modules/util/lib.dnscache.int.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

/* The request text (NAME or ADDR and the text) fits this buffer with its
 * terminator on both sides. */
constexpr size_t kProbeBuf = 1024;
// Bounds the system calls of one transfer, interrupted ones included, so writeFix and readFix give
// up when signals keep interrupting them or the bytes trickle in.
constexpr int kMaxCalls = 3000;

// Pids given up by forgetChild and not yet collected by reapEnded. They are kept because a child
// that has ended stays a zombie until it is waited for.
std::vector<pid_t> &endedChildren() {
    static std::vector<pid_t> pids;
    return pids;
}

/* Reaps probe children that were told to go, without waiting. */
void reapEnded() {
    auto &v = endedChildren();
    for (size_t i = 0; i < v.size();) {
        pid_t r = waitpid(v[i], nullptr, WNOHANG);
        // ECHILD means there is no such child left to wait for, for instance because another wait
        // took it. The entry must go then too, or it would stay in the list for good.
        if (r == v[i] || (r < 0 && errno == ECHILD)) {
            // Order does not matter, so the last pid fills the gap. The index stays put because
            // the moved pid has not been checked yet.
            v[i] = v.back();
            v.pop_back();
        } else {
            i++;
        }
    }
}

// Closing the request pipe also tells an idle child to go: once no process holds the write end,
// its readFix meets end of file and it exits. The fields go back to -1 so that a second call
// cannot close a descriptor number that has since been reused.
void closeParentEnds() {
    NsState &s = nsState();
    if (s.reqFd >= 0) close(s.reqFd);
    if (s.replyFd >= 0) close(s.replyFd);
    s.reqFd = s.replyFd = -1;
    s.connected = 0;
}

// Hands the pid to reapEnded instead of waiting here, because the child may be stuck in a resolver
// call and the wait would cost the caller the very time the probe is meant to save.
void forgetChild(bool terminate) {
    NsState &s = nsState();
    if (s.serverPid > 0) {
        if (terminate) kill(s.serverPid, SIGTERM);
        endedChildren().push_back(s.serverPid);
    }
    s.serverPid = -1;
}

/* Writes all bytes; EINTR and partial writes repeat, at most kMaxCalls
 * system calls.  A write to a child that has gone fails with EPIPE instead
 * of ending the process. */
ssize_t writeFix(int fd, const char *buf, size_t len) {
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    size_t done = 0;
    int calls = 0;
    while (done < len && calls++ < kMaxCalls) {
        ssize_t n = write(fd, buf + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (size_t)n;
    }
    // The signal calls below may change errno, and the callers log the reason of the failed write.
    int saved = errno;
    // If SIGPIPE was not blocked on entry, a pending one has to be consumed before the old mask
    // returns, or it would be delivered at that moment. If the caller had it blocked already, a
    // pending signal is left for the caller.
    if (!sigismember(&old, SIGPIPE)) {
        struct timespec zero = {0, 0};
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return done == len ? (ssize_t)len : -1;
}

/* Reads exactly len bytes; -1 on error, end of file or too many calls. */
ssize_t readFix(int fd, char *buf, size_t len) {
    size_t done = 0;
    int calls = 0;
    while (done < len && calls++ < kMaxCalls) {
        ssize_t n = read(fd, buf + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        // End of file leaves errno unset, so a value is supplied for the callers' log messages.
        if (n == 0) errno = ECONNRESET;
        if (n <= 0) return -1;
        done += (size_t)n;
    }
    return done == len ? (ssize_t)len : -1;
}

// Uses the monotonic clock so that setting the system time neither stretches nor cuts a running
// deadline.
long long nowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Serves one request after another until the request pipe ends or a transfer fails. A request is a
// 4-byte length and that many bytes of text; the answer is one byte, '1' for resolved and '0' for
// not. The resolver may block here for as long as it likes, since the time limit is kept by the
// poll in resolveHostByDNS. Leaving through _exit avoids running exit handlers and flushing stdio
// buffers inherited from the parent.
[[noreturn]] void probeChild(int reqFd, int replyFd) {
    NsState &s = nsState();
    // Handlers are inherited across fork. With the defaults back, the SIGTERM from forgetChild
    // ends the child instead of running the parent's handler. The calls for signals that cannot be
    // changed, such as SIGKILL, just fail.
    for (int sig = 1; sig <= 64; sig++)
        signal(sig, SIG_DFL);
    for (;;) {
        uint32_t netLen;
        char text[kProbeBuf];
        if (readFix(reqFd, (char *)&netLen, 4) != 4) {
            nsLog(NS_LOG_ERR, "%s: my_b_read_fix failed, cc=%d: %s", "probeChild", -1, strerror(errno));
            _exit(255);
        }
        uint32_t len = ntohl(netLen);
        // At least 4 bytes are needed for the tag compared below, and at most 1023 so that
        // text[len] is still inside the buffer. After a bad length the start of the next request
        // is unknown, so the child ends.
        if (len < 4 || len >= kProbeBuf || readFix(reqFd, text, len) != (ssize_t)len) {
            nsLog(NS_LOG_ERR, "%s: my_b_read_fix failed, cc=%d: %s", "probeChild", -1, strerror(errno));
            _exit(255);
        }
        text[len] = '\0';
        if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "%s: got host <%s>", "probeChild", text);
        char verdict = '0';
        // Any tag other than NAME is handled as ADDR. The result itself is not sent back, just
        // whether there was one, so the caller still has to ask the resolver for the data.
        if (memcmp(text, "NAME", 4) == 0) {
            struct addrinfo *ai = nullptr;
            if (s.resolver.getaddrinfo(text + 4, -1, AI_CANONNAME, AF_UNSPEC, SOCK_STREAM, &ai) == 0) {
                verdict = '1';
                if (ai) s.resolver.freeaddrinfo(ai);
            } else {
                nsLog(NS_LOG_ERR, "%s: getaddrinfo(%s) failed", "probeChild", text + 4);
            }
        } else {
            struct sockaddr_storage addr;
            memset(&addr, 0, sizeof addr);
            char host[NS_MAXHOSTNAMELEN + 1];
            // The address must be parsed first, since sockaddr_size depends on the family it
            // stores. NI_NAMEREQD makes an address without a name fail; otherwise its numeric text
            // would count as a success.
            if (sockaddr_pton(&addr, text + 4) == 0 &&
                s.resolver.getnameinfo((struct sockaddr *)&addr, (socklen_t)sockaddr_size(&addr), host,
                                       sizeof host, nullptr, 0, NI_NAMEREQD) == 0)
                verdict = '1';
            else
                nsLog(NS_LOG_ERR, "%s: getnameinfo() failed for %s", "probeChild", text + 4);
        }
        if (writeFix(replyFd, &verdict, 1) != 1) {
            nsLog(NS_LOG_ERR, "%s: my_b_write_fix <%s> failed, cc=%d: %s", "probeChild", text, -1,
                  strerror(errno));
            _exit(255);
        }
    }
}

/* Starts a probe child; false when pipes or the process cannot be made. */
bool startChild() {
    NsState &s = nsState();
    int in[2], out[2];
    // The pipe "in" carries requests to the child and "out" carries verdicts back. O_CLOEXEC keeps
    // the ends out of programs the process executes later, which could otherwise hold them open
    // and hide an end of file.
    if (pipe2(in, O_CLOEXEC) != 0) {
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "resolveHostByDNS", "pipe(in)", strerror(errno));
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "resolveHostByDNS", "pipe(out)", strerror(errno));
        close(in[0]);
        close(in[1]);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "resolveHostByDNS", "fork", strerror(errno));
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        return false;
    }
    if (pid == 0) {
        // If the child kept its copy of the write end, it would never see end of file on its own
        // request pipe.
        close(in[1]);
        close(out[0]);
        probeChild(in[0], out[1]);
    }
    // The parent in turn drops the child's ends, so that a child that has died shows up as a
    // hang-up on replyFd.
    close(in[0]);
    close(out[1]);
    s.reqFd = in[1];
    s.replyFd = out[0];
    s.serverPid = pid;
    s.connected = 1;
    nsLog(NS_LOG_INFO, "%s: new name resolution server <%d> created", "resolveHostByDNS", (int)pid);
    return true;
}

} // namespace

// Builds the length in network order, the tag and the text. The length counts tag and text: "host"
// with isName set gives length 8, then "NAMEhost", 12 bytes in all. The result is 0 when the text
// has 1020 bytes or more or when out is too small.
size_t nsProbeRequest(char *out, size_t size, const char *text, int isName) {
    size_t len = strlen(text) + 4;
    if (len >= kProbeBuf || size < len + 4) return 0;
    uint32_t netLen = htonl((uint32_t)len);
    memcpy(out, &netLen, 4);
    memcpy(out + 4, isName ? "NAME" : "ADDR", 4);
    memcpy(out + 8, text, len - 4);
    return len + 4;
}

// A negative value turns probing off in nsProbeAllows; zero leaves the child no time to answer.
void ns_setNSLookupTimeout(int msec) {
    nsState().nsHostLookupTimeout = msec;
}

// Makes one round trip to the child, starting it if none is connected. Verdicts carry no request
// id, so calls sharing one NsState must not overlap, and any failure after sending drops the child
// and its pipes so that the next call begins with empty ones.
dnsRetCode resolveHostByDNS(const char *text, int isName, int msec) {
    NsState &s = nsState();
    if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "%s: Entering ...", "resolveHostByDNS");
    if (text == nullptr) return NON_DNS_ERR;
    reapEnded();
    /* Longer texts do not fit the request buffers; the caller asks the
     * resolver itself, which refuses names of that size anyway. */
    if (strlen(text) + 4 >= kProbeBuf) return NON_DNS_ERR;

    if (s.connected) {
        // Between requests the reply pipe must be silent. Anything this zero-wait poll reports is
        // a leftover byte, which would be taken for the answer to the new request, or the hang-up
        // of a child that has ended. Either way a new child is started.
        struct pollfd p = {s.replyFd, POLLIN, 0};
        int r;
        while ((r = poll(&p, 1, 0)) < 0 && errno == EINTR) {
        }
        if (r > 0) {
            nsLog(NS_LOG_ERR, "%s: got exception", "my_rd_select_");
            closeParentEnds();
            forgetChild(true);
        } else if (r < 0) {
            if (nsClass(NS_LC_TRACE))
                nsLog(NS_LOG_DEBUG, "%s: %s() failed, %s", "resolveHostByDNS", "my_rd_select_",
                      strerror(errno));
            closeParentEnds();
            forgetChild(true);
        }
    }
    if (!s.connected && !startChild()) return NON_DNS_ERR;

    char req[4 + kProbeBuf];
    size_t n = nsProbeRequest(req, sizeof req, text, isName);
    if (writeFix(s.reqFd, req, n) < 0) {
        nsLog(NS_LOG_ERR, "%s: my_b_write_fix <%s> failed, cc=%d: %s", "resolveHostByDNS", req + 4, -1,
              strerror(errno));
        closeParentEnds();
        forgetChild(false);
        return NON_DNS_ERR;
    }
    if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "%s: my_b_write_fix <%s> ok", "resolveHostByDNS", req + 4);

    // The deadline is absolute, so a poll repeated after a signal waits just for the rest: with
    // 2000 ms and an interruption after 500, about 1500 remain.
    long long deadline = nowMs() + (msec > 0 ? msec : 0);
    int r;
    for (;;) {
        long long left = deadline - nowMs();
        struct pollfd p = {s.replyFd, POLLIN, 0};
        r = poll(&p, 1, left > 0 ? (int)left : 0);
        if (r < 0 && errno == EINTR) continue;
        break;
    }
    if (r <= 0) {
        if (r == 0)
            nsLog(NS_LOG_ERR, "%s: failed to resolve host <%s>: communication  timeout", "resolveHostByDNS",
                  text);
        else
            nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "resolveHostByDNS", "rd_select", strerror(errno));
        // A late child must not be kept: its verdict would arrive afterwards and be read as the
        // answer to the next host.
        closeParentEnds();
        forgetChild(true);
        return r == 0 ? DNS_TIMEOUT : NON_DNS_ERR;
    }
    char verdict;
    if (readFix(s.replyFd, &verdict, 1) != 1) {
        nsLog(NS_LOG_ERR, "%s: my_b_read_fix failed, cc=%d: %s", "resolveHostByDNS", -1, strerror(errno));
        closeParentEnds();
        forgetChild(true);
        return NON_DNS_ERR;
    }
    if (verdict == '0') {
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_INFO, "%s: host <%s> resolution failed, in time", "resolveHostByDNS", text);
        return DNS_HOST_FAIL;
    }
    if (nsClass(NS_LC_TRACE))
        nsLog(NS_LOG_DEBUG, "%s: host <%s> successfully resolved in time", "resolveHostByDNS", text);
    return DNS_HOST_OK;
}

// True tells the caller to go on and ask the resolver itself, which includes NON_DNS_ERR, where
// the probe gave no verdict. With a negative time-out a child left from earlier lookups is stopped
// first.
bool nsProbeAllows(const char *text, int isName) {
    NsState &s = nsState();
    if (s.nsHostLookupTimeout < 0) {
        if (s.serverPid > 0) {
            closeParentEnds();
            forgetChild(true);
        }
        return true;
    }
    dnsRetCode r = resolveHostByDNS(text, isName, s.nsHostLookupTimeout);
    return r != DNS_HOST_FAIL && r != DNS_TIMEOUT;
}

int nb_getnameinfo(const struct sockaddr *sa, socklen_t salen, char *host, size_t hostlen, char *serv,
                   size_t servlen, int flags) {
    NsState &s = nsState();
    char text[128];
    const char *shown = "<unknown>";
    if (sa && sockaddr_ntop_address((const struct sockaddr_storage *)sa, text, sizeof text, 0)) shown = text;
    if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "%s: Entering ... for %s", "nb_getnameinfo", shown);
    // "shown" points at text just when the conversion succeeded. For a null address or an unknown
    // family there is nothing to send to the child, so the resolver judges the arguments.
    if (sa && shown == text && !nsProbeAllows(text, 0)) return EAI_NONAME;
    return s.resolver.getnameinfo(sa, salen, host, (socklen_t)hostlen, serv, (socklen_t)servlen, flags);
}

int ns_getnameinfo(const struct sockaddr *sa, socklen_t salen, char *host, size_t hostlen, char *serv,
                   size_t servlen, int flags) {
    return nb_getnameinfo(sa, salen, host, hostlen, serv, servlen, flags);
}
