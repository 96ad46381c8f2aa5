/* Client channels, the synchronous request and reply, and datagrams. */
#include <arpa/inet.h>
#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.channel.int.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.sock.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.number.h"
#include "base/base.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {
constexpr int kPrivPortHigh = 1023;
constexpr int kPrivPortLow = 512;
constexpr int kPrivPortAttempts = 512;
constexpr int kHeaderBufLen = 72;         /* the largest header form */
constexpr uint32_t kMaxReply = 536870912; /* 512 MiB, on channels other than TCP */
constexpr uint32_t kReadPiece = 1u << 30; /* one read of a reply body at most */
constexpr uint32_t kTraceReplySize = 1048576;
constexpr uint32_t kHdrEnhanced = 0x80000000u;
constexpr uint32_t kHdrBodySum = 0x20000000u;

int extPrivPort = 0;    /* reserved-port counter of chanClientSocketExt_ */
int legacyPrivPort = 0; /* and of chanClientSocket_ */

bool tracing() {
    return (logclass & (LC_COMM | LC_PERFM)) != 0;
}

const char *peerText(const struct sockaddr_storage *ss, char *buf, int size) {
    const char *t = sockaddr_ntop_address(ss, buf, size, 1);
    return t ? t : "<unknown>";
}

struct sockaddr_storage fromIPv4(const struct sockaddr_in *in) {
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    if (in) memcpy(&ss, in, sizeof *in);
    return ss;
}

bool portBusy(int err) {
    return err == EADDRINUSE || err == EADDRNOTAVAIL;
}

int bindPort(int s, struct sockaddr_storage *ss, int port) {
    sockaddr_setport(ss, htons((uint16_t)port));
    return bind(s, reinterpret_cast<struct sockaddr *>(ss), (socklen_t)sockaddr_size(ss));
}

int fallbackPort() {
    int port = (int)(((unsigned)time(NULL) | (unsigned)getpid()) & 0xffff);
    return port < 1024 ? port + 1024 : port;
}

/* Chooses the source port and binds; 0 or -1 with errno from the bind. */
int bindClient(int s, int family, bool udp, bool reserved, bool legacy, int *counter) {
    static const char fn[] = "chanClientSocketExt_";
    bool logBinds = !legacy && (logclass & LC_COMM);
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_family = (sa_family_t)family;
    sockaddr_setaddrspecial(&ss, SOCKADDR_ANY);

    if (reserved) {
        if (*counter == 0 || *counter < kPrivPortLow) *counter = kPrivPortHigh;
        for (int i = 0; i < kPrivPortAttempts; i++) {
            int port = (*counter)--;
            if (bindPort(s, &ss, port) == 0) return 0;
            int err = errno;
            if (logBinds) tq_syslog(LOG_DEBUG, "%s: %s(%d, %d) failed, %m.", fn, "bind#1", s, port);
            if (!portBusy(err)) {
                errno = err;
                return -1;
            }
            if (*counter < kPrivPortLow) *counter = kPrivPortHigh;
        }
        if (logBinds) tq_syslog(LOG_DEBUG, "%s: Failed: all ports are in use", fn);
        return -1;
    }
    if (udp && !legacy) {
        uint16_t low = 0, high = 0;
        bool ranged = false;
        if (udpDaemonMode == 1) {
            parseIowellPortRange(genParams_[TAV_UDP_PORT_RANGE].paramValue, &low, &high);
            ranged = low >= 1024 && low <= high && high != 0;
        }
        if (!ranged) low = high = 0;
        for (int port = low; port <= high; port++) {
            if (bindPort(s, &ss, port) == 0) return 0;
            if (logBinds) tq_syslog(LOG_DEBUG, "%s: %s(%d) failed, %m.", fn, "bind#2", port);
        }
        int err = errno;
        tq_syslog(LOG_ERR,
                  "%s: All ports in the range <%d-%d> are in use. Set a different port range with the "
                  "TAV_UDP_PORT_RANGE parameter in the tav.conf file.",
                  fn, (int)low, (int)high);
        errno = err;
        return -1;
    }
    if (bindPort(s, &ss, 0) == 0) return 0;
    int err = errno;
    if (logBinds) tq_syslog(LOG_DEBUG, "%s: %s(%d, %d) failed, %m.", fn, "bind#1", s, 0);
    if (err != EADDRINUSE) {
        errno = err;
        return -1;
    }
    *counter = fallbackPort();
    if (bindPort(s, &ss, *counter) == 0) return 0;
    if (logBinds) tq_syslog(LOG_DEBUG, "%s: %s(%d) failed, %m.", fn, "bind#2", *counter);
    return -1;
}

int clientSocket(int family, int type, int protocol, int options, bool legacy) {
    static const char fn[] = "chanClientSocketExt_";
    if (legacy ? family != AF_INET : (family != AF_INET && family != AF_INET6)) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    int ch = chanNewEntry_();
    if (ch < 0) return -1;
    chanData *c = &channels[ch];
    bool udp = type != SOCK_STREAM;
    c->type = udp ? CH_TYPE_UDP : CH_TYPE_TCP;

    if (nonPrivilegedPorts() && (legacy || !overrideNonPriPortsSetting())) options &= ~CHAN_CLI_PRIVPORT;
    if (!legacy && enforcePPort()) options |= CHAN_CLI_PRIVPORT;
    if (!legacy && (logclass & (LC_TRACE | LC_COMM)))
        tq_syslog(LOG_DEBUG2, "%s: Enter. options <0x%x>", fn, (unsigned)options);

    /* Close-on-exec from the start; only a descriptor moved up from the
     * low numbers needs the flag set again. */
    int s = socket(legacy ? AF_INET : family, type | SOCK_CLOEXEC, legacy ? 0 : protocol);
    if (s < 0) {
        if (!legacy && (logclass & LC_COMM)) tq_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fn, "socket");
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    if (!udp) {
        const char *v = genParams_[TAV_NOQ_TCP_KEEPALIVE].paramValue;
        if (!(v && (v[0] == 'n' || v[0] == 'N') && v[1] == '\0')) {
            int on = 1;
            (void)setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        }
    }
    int moved = get_nonstd_desc_(s);
    if (moved < 0) {
        close(s);
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    c->revents2 = 0;
    c->state = CH_DISC;
    c->handle = moved;

    int *counter = legacy ? &legacyPrivPort : &extPrivPort;
    if (bindClient(moved, legacy ? AF_INET : family, udp, (options & CHAN_CLI_PRIVPORT) != 0, legacy,
                   counter) < 0) {
        int err = errno;
        if (legacy) {
            chanClose_(ch);
        } else {
            close(moved);
            c->handle = -1;
            c->state = CH_FREE;
        }
        errno = err;
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    if (moved != s) fcntl(moved, F_SETFD, FD_CLOEXEC);
    if (useEPoll) {
        chanEpollAdd_(ch, moved, 0, "epoll_add");
        chanEpollMod_(ch, moved, (udp || legacy) ? EPOLLIN : (EPOLLIN | EPOLLOUT), "epoll_mod");
    }
    return ch;
}

bool validChan(int chfd) {
    return chanEntry_(chfd);
}

/* Deadline of the reply being read by chanRpc_ (ms on the monotonic clock;
 * -1 for none), whether a read ran into it, and whether the wait for the
 * first byte has just seen the socket readable (the next read need not
 * wait again). */
long long rpcDeadline = -1;
bool rpcTimedOut = false;
bool rpcReadable = false;

long long monoMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* One read of at most len bytes from the socket, within the deadline of
 * the exchange when there is one: the bytes read, 0 at the end of the
 * stream (errno ECONNRESET), -1 on a failure or the deadline. */
ssize_t rpcReadOnce(int fd, char *buf, int len) {
    for (;;) {
        if (rpcDeadline >= 0 && !rpcReadable) {
            long long left = rpcDeadline - monoMs();
            if (left <= 0) {
                rpcTimedOut = true;
                return -1;
            }
            struct pollfd p = {fd, POLLIN, 0};
            int rc = poll(&p, 1, (int)(left > 1000000 ? 1000000 : left));
            if (rc < 0 && errno == EINTR) continue;
            if (rc < 0) return -1;
            if (rc == 0) continue;
        }
        rpcReadable = false;
        ssize_t cc = read(fd, buf, (size_t)len);
        if (cc > 0) return cc;
        if (cc == 0) {
            errno = ECONNRESET;
            return 0;
        }
        if (errno == EINTR) continue;
        /* A non-blocking socket with nothing yet: wait when there is a
         * deadline to wait within, as a blocking read fails without one. */
        if (errno != EAGAIN || rpcDeadline < 0) return -1;
    }
}

/* Reads exactly len bytes of the reply on a channel, within the deadline
 * of the exchange when there is one; the number of bytes read.  A stream
 * channel reads through its read-ahead: one read takes whatever the socket
 * holds, up to the read-ahead's size, and later packets are cut from it
 * without a system call; a remainder at least that large goes straight
 * into the caller's storage. */
int rpcRead(int chfd, char *buf, int len) {
    struct chanReadAhead *ra = chanReadAhead_(chfd);
    if (!ra && rpcDeadline < 0) return chanRead_(chfd, buf, len);
    int fd = channels[chfd].handle;
    int done = ra ? chanTakeBuffered_(chfd, buf, len) : 0;
    while (done < len) {
        int want = len - done;
        ssize_t cc;
        if (ra && want < ra->cap) {
            cc = rpcReadOnce(fd, ra->data, ra->cap);
            if (cc <= 0) return done;
            ra->start = 0;
            ra->end = (int)cc;
            done += chanTakeBuffered_(chfd, buf + done, want);
        } else {
            cc = rpcReadOnce(fd, buf + done, want);
            if (cc <= 0) return done;
            done += (int)cc;
        }
    }
    return done;
}

int rpcFail(int err) {
    tqerrno = rpcTimedOut ? TQE_TIME_OUT : err;
    rpcDeadline = -1;
    rpcReadable = false;
    return -1;
}

int receiveDgram(chanData *c, char *buf, int len, struct sockaddr_storage *from, const char *who) {
    ssize_t cc;
    if (c->state == CH_CONN) {
        cc = recv(c->handle, buf, (size_t)len, 0);
    } else {
        struct sockaddr_storage local;
        struct sockaddr_storage *dst = from ? from : &local;
        socklen_t flen = sizeof *dst; /* 128 */
        cc = recvfrom(c->handle, buf, (size_t)len, 0, reinterpret_cast<struct sockaddr *>(dst), &flen);
        if (cc >= 0 && who && (logclass & (LC_COMM | LC_XDR))) {
            char text[64];
            tq_syslog(LOG_DEBUG, "%s: datagram comes from <%s>", who, peerText(dst, text, sizeof text));
        }
    }
    return cc < 0 ? -1 : (int)cc;
}
} // namespace

int chanClientSocketExt_(int family, int type, int protocol, int options) {
    return clientSocket(family, type, protocol, options, false);
}

int chanClientSocket_(int family, int type, int options) {
    return clientSocket(family, type, 0, options, true);
}

namespace {
int connectChan(int chfd, const struct sockaddr_storage *peer, int timeoutMs) {
    chanData *c = &channels[chfd];
    if (c->type == CH_TYPE_TCP) {
        if (timeoutMs < 0) {
            c->state = CH_CONN;
            return 0;
        }
        /* Whole seconds for the alarm; a short positive time-out still gets
         * one second rather than no limit at all. */
        unsigned int seconds = (unsigned int)(timeoutMs / 1000);
        if (timeoutMs > 0 && seconds == 0) seconds = 1;
        if (b_connect_(c->handle, reinterpret_cast<const struct sockaddr *>(peer),
                       (socklen_t)sockaddr_size(peer), seconds) < 0) {
            tqerrno = errno == ETIMEDOUT ? TQE_TIME_OUT : TQE_CONN_SYS;
            return -1;
        }
    } else if (connect(c->handle, reinterpret_cast<const struct sockaddr *>(peer),
                       (socklen_t)sockaddr_size(peer)) < 0) {
        tqerrno = TQE_CONN_SYS;
        return -1;
    }
    c->state = CH_CONN;
    return 0;
}

bool connectable(int chfd, const void *peer) {
    if (validChan(chfd) && channels[chfd].state == CH_DISC && peer) return true;
    tqerrno = TQE_INTERNAL;
    return false;
}
} // namespace

int chanConnectExt_(int chfd, const struct sockaddr_storage *peer, int timeoutMs, int) {
    if (!connectable(chfd, peer)) return -1;
    if (logclass & LC_COMM) {
        char text[64];
        tq_syslog(LOG_DEBUG2, "chanConnectExt_: Connecting chan=%d to peer %s timeout %d", chfd,
                  peerText(peer, text, sizeof text), timeoutMs);
    }
    return connectChan(chfd, peer, timeoutMs);
}

int chanConnect_(int chfd, const struct sockaddr_in *peer, int timeoutMs, int) {
    if (!connectable(chfd, peer)) return -1;
    struct sockaddr_storage ss = fromIPv4(peer);
    if (logclass & (LC_TRACE | LC_COMM)) {
        char text[32];
        tq_syslog(LOG_DEBUG2, "chanConnect_: Connecting chan=%d to peer %s timeout %d", chfd,
                  peerText(&ss, text, sizeof text), timeoutMs);
    }
    return connectChan(chfd, &ss, timeoutMs);
}

int chanOpen2Ext_(int chfd, const struct sockaddr_storage *peer, int) {
    if (!validChan(chfd) || channels[chfd].state != CH_DISC || !peer) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    chanData *c = &channels[chfd];
    char text[64];
    if (logclass & (LC_TRACE | LC_COMM))
        tq_syslog(LOG_DEBUG2, "chanOpen2Ext_: Connecting chan=%d to peer %s ", chfd,
                  peerText(peer, text, sizeof text));
    auto reset = [&] {
        close(c->handle);
        c->state = CH_DISC;
        c->handle = -1;
        c->revents2 = 0;
    };
    if (io_nonblock_(c->handle) < 0) {
        reset();
        cherrno = CHANE_CONNECT;
        return -1;
    }
    int cc =
        connect(c->handle, reinterpret_cast<const struct sockaddr *>(peer), (socklen_t)sockaddr_size(peer));
    if (cc == 0) {
        c->state = CH_CONN;
        if (chanMakeQueues_(chfd) < 0) {
            reset();
            tqerrno = TQE_MALLOC;
            return -1;
        }
        return chfd;
    }
    if (errno == EINPROGRESS) {
        c->state = CH_PRECONN;
        return 0;
    }
    int err = errno;
    tq_syslog(LOG_ERR, "chanOpen2Ext_: connect() failed, cc=%d, errno=%d", cc, err);
    struct sockaddr_storage local;
    socklen_t llen = sizeof local;
    if (getsockname(c->handle, reinterpret_cast<struct sockaddr *>(&local), &llen) == 0) {
        char ltext[64];
        tq_syslog(LOG_ERR, "chanOpen2Ext_: connect() failed, laddr=%s, peer=%s",
                  peerText(&local, ltext, sizeof ltext), peerText(peer, text, sizeof text));
    }
    reset();
    cherrno = CHANE_CONNECT;
    errno = err;
    return -1;
}

namespace {
int openTcp(const struct sockaddr_storage *addr, uint16_t port, int options, bool legacy) {
    int ch = chanNewEntry_();
    if (ch < 0) {
        cherrno = CHANE_NOCHAN;
        return -1;
    }
    chanData *c = &channels[ch];
    c->type = CH_TYPE_TCP;
    struct sockaddr_storage peer = *addr;
    sockaddr_setport(&peer, port);
    int s = CreateSock2(peer.ss_family, SOCK_STREAM, (options & CHAN_OPEN_PRIVPORT) ? SOCK_OPT_PRIVPORT : 0);
    if (s < 0) {
        cherrno = CHANE_CONNECT;
        return -1;
    }
    c->handle = s;
    auto reset = [&] {
        close(s);
        c->state = CH_DISC;
        c->handle = -1;
    };
    if (io_nonblock_(s) < 0) {
        reset();
        cherrno = CHANE_CONNECT;
        return -1;
    }
    int cc = connect(s, reinterpret_cast<struct sockaddr *>(&peer), (socklen_t)sockaddr_size(&peer));
    if (cc == 0) {
        c->state = CH_CONN;
        if (chanMakeQueues_(ch) < 0) {
            reset();
            tqerrno = TQE_MALLOC;
            return -1;
        }
        chanEpollAdd_(ch, s, EPOLLIN, "epoll_add");
        return ch;
    }
    if (errno == EINPROGRESS) {
        c->state = CH_PRECONN;
        chanEpollAdd_(ch, s, EPOLLOUT, "epoll_add_");
        return ch;
    }
    int err = errno;
    tq_syslog(LOG_ERR, "%s: connect() failed, cc=%d, errno=%d", legacy ? "chanOpen" : "chanOpenExt_", cc,
              err);
    struct sockaddr_storage local;
    socklen_t llen = sizeof local;
    if (getsockname(s, reinterpret_cast<struct sockaddr *>(&local), &llen) == 0) {
        char lt[64], pt[64];
        tq_syslog(LOG_ERR, "chanOpen: connect() failed, laddr=%s, addr=%s", peerText(&local, lt, sizeof lt),
                  peerText(&peer, pt, sizeof pt));
    }
    reset();
    cherrno = CHANE_CONNECT;
    errno = err;
    return -1;
}
} // namespace

int chanOpenExt_(const struct sockaddr_storage *addr, uint16_t port, int options) {
    if (!addr) {
        cherrno = CHANE_NOADDR;
        return -1;
    }
    return openTcp(addr, port, options, false);
}

int chanOpen_(in_addr_t addr, uint16_t port, int options) {
    struct sockaddr_in in;
    memset(&in, 0, sizeof in);
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = addr;
    struct sockaddr_storage ss = fromIPv4(&in);
    return openTcp(&ss, port, options, true);
}

namespace {

/* Reads the next len bytes of the body left in the channel, within the
 * deadline of its reply. */
int bodyPull(void *ctx, char *buf, u_int len) {
    int chfd = (int)(intptr_t)ctx;
    struct chanReadAhead *ra = chanReadAhead_(chfd);
    if (!ra || ra->bodyErr || len > ra->bodyLeft) {
        if (ra && !ra->bodyErr) ra->bodyErr = TQE_MSG_SYS;
        return -1;
    }
    rpcTimedOut = false;
    rpcReadable = false;
    rpcDeadline = ra->bodyDeadline;
    int got = rpcRead(chfd, buf, (int)len);
    rpcDeadline = -1;
    ra->bodyLeft -= (unsigned int)(got > 0 ? got : 0);
    if (got == (int)len) return 0;
    ra->bodyErr = rpcTimedOut ? TQE_TIME_OUT : TQE_MSG_SYS;
    return -1;
}

/* Hands out what the channel has already read of the body left in it. */
u_int bodyTake(void *ctx, char *buf, u_int len) {
    int chfd = (int)(intptr_t)ctx;
    struct chanReadAhead *ra = chanReadAhead_(chfd);
    if (!ra || ra->bodyErr) return 0;
    if (len > ra->bodyLeft) len = ra->bodyLeft;
    if (len > (u_int)INT_MAX) len = (u_int)INT_MAX;
    int got = chanTakeBuffered_(chfd, buf, (int)len);
    ra->bodyLeft -= (unsigned int)got;
    return (u_int)got;
}

/* What an exchange does with the reply body: reads it into storage of its
 * own, leaves it in the channel, or lends it where the read-ahead holds
 * it whole. */
enum class BodyMode { Copy, Keep, Lend };

int rpcExchange(int chfd, Buffer *request, Buffer *reply, TAVHeader *hdr, int timeoutMs, BodyMode mode,
                int *lent);

} // namespace

int chanRpc_(int chfd, Buffer *request, Buffer *reply, TAVHeader *hdr, int timeoutMs) {
    return rpcExchange(chfd, request, reply, hdr, timeoutMs, BodyMode::Copy, nullptr);
}

int chanRpcKeepBody_(int chfd, Buffer *request, Buffer *reply, TAVHeader *hdr, int timeoutMs) {
    return rpcExchange(chfd, request, reply, hdr, timeoutMs, BodyMode::Keep, nullptr);
}

int chanRpcLendBody_(int chfd, Buffer *request, Buffer *reply, TAVHeader *hdr, int timeoutMs, int *lent) {
    if (lent) *lent = 0;
    return rpcExchange(chfd, request, reply, hdr, timeoutMs, BodyMode::Lend, lent);
}

int chanBodyXdr_(int chfd, XDR *xdrs, struct tq_xdrPullState *st) {
    struct chanReadAhead *ra = validChan(chfd) ? chanReadAhead_(chfd) : NULL;
    if (!ra || ra->bodyLeft == 0 || !xdrs || !st) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    tq_xdrPullCreate(xdrs, st, ra->bodyLeft, bodyPull, (void *)(intptr_t)chfd);
    st->take = bodyTake;
    return 0;
}

int chanBodyEnd_(int chfd) {
    struct chanReadAhead *ra = validChan(chfd) ? chanReadAhead_(chfd) : NULL;
    if (!ra) return 0;
    char sink[4096];
    while (!ra->bodyErr && ra->bodyLeft > 0) {
        u_int n = ra->bodyLeft < sizeof sink ? ra->bodyLeft : (u_int)sizeof sink;
        if (bodyPull((void *)(intptr_t)chfd, sink, n) < 0) break;
    }
    int err = ra->bodyErr;
    ra->bodyErr = 0;
    ra->bodyLeft = 0;
    ra->bodyDeadline = -1;
    if (!err) return 0;
    tqerrno = err;
    return -1;
}

namespace {

int rpcExchange(int chfd, Buffer *request, Buffer *reply, TAVHeader *hdr, int timeoutMs, BodyMode mode,
                int *lent) {
    static const char fn[] = "chanRpc_()";
    if (!validChan(chfd) || channels[chfd].handle < 0 || (reply && !hdr)) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    if (logclass & LC_COMM) tq_syslog(LOG_DEBUG1, "%s: Entering ... chfd=%d", fn, chfd);

    if (request) {
        if (tracing()) tq_syslog(LOG_DEBUG2, "%s: sending %d bytes", fn, (int)request->len);
        if (chanWrite_(chfd, request->data, (int)request->len) != (int)request->len) return -1;
        if (request->forw && request->forw != request) {
            Buffer *extra = request->forw;
            if (logclass & LC_COMM) tq_syslog(LOG_DEBUG1, "%s: sending %d extra bytes", fn, (int)extra->len);
            uint32_t n = htonl(extra->len);
            if (chanWrite_(chfd, reinterpret_cast<const char *>(&n), 4) != 4) return -1;
            if (chanWrite_(chfd, extra->data, (int)extra->len) != (int)extra->len) return -1;
        }
    }
    if (!reply) return 0;

    /* A body a caller left unread is not taken for the next reply. */
    struct chanReadAhead *ra = chanReadAhead_(chfd);
    if (ra && (ra->bodyLeft > 0 || ra->bodyErr) && chanBodyEnd_(chfd) < 0) return -1;

    if (tracing()) tq_syslog(LOG_DEBUG, "%s: waiting for reply timeout=%d ms", fn, timeoutMs);
    struct timeval tv, *tvp = NULL;
    rpcTimedOut = false;
    rpcDeadline = -1;
    if (timeoutMs > 0) {
        tv.tv_sec = timeoutMs / 1000;
        tv.tv_usec = (timeoutMs % 1000) * 1000;
        tvp = &tv;
        rpcDeadline = monoMs() + timeoutMs;
    }
    /* The first byte of the reply may already be in the read-ahead. */
    int rc;
    rpcReadable = false;
    if (!ra || ra->end == ra->start) {
        rc = rd_select_(channels[chfd].handle, tvp);
        if (rc == 0) return rpcFail(TQE_TIME_OUT);
        if (rc < 0) return rpcFail(TQE_SELECT_SYS);
        rpcReadable = true;
    }

    if (tracing()) tq_syslog(LOG_DEBUG2, "%s: reading reply header", fn);
    char hbuf[kHeaderBufLen];
    XDR xdrs;
    tq_xdrMemCreate(&xdrs, hbuf, sizeof hbuf, XDR_DECODE);
    rc = readDecodeHdr_(chfd, hbuf, rpcRead, &xdrs, hdr);
    xdr_destroy(&xdrs);
    if (rc < 0) return rpcFail(tqerrno);

    uint32_t len = hdr->length;
    if (len > kTraceReplySize && tracing()) tq_syslog(LOG_DEBUG2, "%s: reading reply size=%d", fn, (int)len);
    /* A datagram or local channel never carries a reply this large: such a
     * length is refused before anything is allocated.  A stream takes any
     * length; the body then simply has to arrive. */
    if (len > kMaxReply && channels[chfd].type != CH_TYPE_TCP) return rpcFail(TQE_PROTOCOL);

    reply->len = len;
    reply->data = NULL;
    bool bodySum = ((uint32_t)hdr->reserved1 & kHdrEnhanced) && ((uint32_t)hdr->reserved1 & kHdrBodySum);
    if (mode == BodyMode::Keep && ra && len > 0 && hdr->opCode == 0 && !bodySum) {
        ra->bodyLeft = len;
        ra->bodyDeadline = rpcDeadline;
        ra->bodyErr = 0;
        rpcDeadline = -1;
        rpcReadable = false;
        if (tracing()) tq_syslog(LOG_DEBUG, "%s: Leaving...body of %d bytes in the channel", fn, (int)len);
        return 0;
    }
    if (mode == BodyMode::Lend && ra && len > 0 && !bodySum && (uint32_t)(ra->end - ra->start) >= len) {
        /* The bytes stay where they are until the next read of the
         * channel refills the read-ahead. */
        reply->data = ra->data + ra->start;
        ra->start += (int)len;
        if (ra->start == ra->end) ra->start = ra->end = 0;
        *lent = 1;
    } else if (len > 0) {
        reply->data = static_cast<char *>(malloc(len));
        if (!reply->data) return rpcFail(TQE_MALLOC);
        /* Read in pieces that an int counts: a stream body may be larger. */
        uint32_t got = 0;
        while (got < len) {
            int want = len - got > kReadPiece ? (int)kReadPiece : (int)(len - got);
            int n = rpcRead(chfd, reply->data + got, want);
            got += (uint32_t)(n > 0 ? n : 0);
            if (n != want) break;
        }
        if (got != len) {
            FREEUP(reply->data);
            if (tracing()) tq_syslog(LOG_DEBUG, "%s: read only %d bytes", fn, (int)got);
            return rpcFail(TQE_MSG_SYS);
        }
    }
    rpcDeadline = -1;
    rpcReadable = false;

    if (bodySum) {
        XDR body;
        tq_xdrMemCreate(&body, reply->data, len, XDR_DECODE);
        int v = validateCheckSum(&body, hdr, 0);
        xdr_destroy(&body);
        if (v < 0) {
            tq_syslog(LOG_ERR,
                      "%s: Checksum validation failed. This occurs when TAV_STRICT_CHECKING is not enabled "
                      "properly "
                      "or the data packet had been modified.",
                      fn);
            tqerrno = TQE_BAD_XDR;
            return -1;
        }
    }
    if (tracing()) tq_syslog(LOG_DEBUG, "%s: Leaving...repy_size=%d", fn, (int)len);
    return 0;
}

} // namespace

int chanReadNonBlock_(int chfd, char *buf, int len, int timeoutSec) {
    if (!validChan(chfd) || channels[chfd].handle < 0) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    if (io_nonblock_(channels[chfd].handle) < 0) {
        tqerrno = TQE_FILE_SYS;
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "chanReadNonBlock_", "io_nonblock_");
        return -1;
    }
    int got = chanTakeBuffered_(chfd, buf, len);
    if (got == len) return len;
    return nb_read_timeout(channels[chfd].handle, buf + got, len - got, timeoutSec) == len - got ? len : 0;
}

namespace {
int sendDgram(int chfd, const char *buf, int len, const struct sockaddr_storage *peer) {
    if (!validChan(chfd) || channels[chfd].type != CH_TYPE_UDP || channels[chfd].handle < 0 || len < 0) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    chanData *c = &channels[chfd];
    ssize_t cc;
    if (c->state == CH_CONN) {
        cc = send(c->handle, buf, (size_t)len, 0);
    } else {
        if (!peer) {
            tqerrno = TQE_INTERNAL;
            return -1;
        }
        cc = sendto(c->handle, buf, (size_t)len, 0, reinterpret_cast<const struct sockaddr *>(peer),
                    (socklen_t)sockaddr_size(peer));
    }
    if (cc < 0) {
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    return 0;
}

/* who names the caller in the sender line; logFrom says whether to log it.
 * The bytes received, or -1. */
int rcvDgram(int chfd, char *buf, int len, struct sockaddr_storage *from, int timeoutMs, const char *who,
             bool logFrom) {
    if (!validChan(chfd) || channels[chfd].type != CH_TYPE_UDP || channels[chfd].handle < 0 || len < 0) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    chanData *c = &channels[chfd];
    if (timeoutMs >= 0) {
        struct timeval tv = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        int rc = rd_select_(c->handle, timeoutMs > 0 ? &tv : NULL);
        if (rc < 0) {
            tqerrno = TQE_SELECT_SYS;
            return -1;
        }
        if (rc == 0) {
            tqerrno = TQE_TIME_OUT;
            return -1;
        }
    }
    int got = receiveDgram(c, buf, len, from, logFrom ? who : NULL);
    if (got < 0) {
        /* A port-unreachable answer shows on a connected socket only. */
        bool refused = timeoutMs >= 0 && c->state == CH_CONN && errno == ECONNREFUSED;
        tqerrno = refused ? TQE_VUK_DOWN : TQE_MSG_SYS;
        return -1;
    }
    return got;
}
} // namespace

int chanSendDgramExt_(int chfd, const char *buf, int len, const struct sockaddr_storage *peer) {
    if (logclass & (LC_TRACE | LC_COMM)) {
        char text[64];
        tq_syslog(LOG_DEBUG3, "chanSendDgramExt_: Sending message size=%d peer=%s chan=%d", len,
                  peerText(peer, text, sizeof text), chfd);
    }
    return sendDgram(chfd, buf, len, peer);
}

int chanSendDgram_(int chfd, const char *buf, int len, const struct sockaddr_in *peer) {
    struct sockaddr_storage ss = fromIPv4(peer);
    if (logclass & (LC_TRACE | LC_COMM)) {
        char text[32];
        tq_syslog(LOG_DEBUG3, "chanSendDgram_: Sending message size=%d peer=%s chan=%d", len,
                  peer ? peerText(&ss, text, sizeof text) : "<unknown>", chfd);
    }
    return sendDgram(chfd, buf, len, peer ? &ss : NULL);
}

int chanRcvDgramLenExt_(int chfd, char *buf, int len, struct sockaddr_storage *from, int timeoutMs) {
    if (logclass & (LC_TRACE | LC_COMM))
        tq_syslog(LOG_DEBUG2, "chanRcvDgramExt_: Receive on chan %d timeout=%d", chfd, timeoutMs);
    return rcvDgram(chfd, buf, len, from, timeoutMs, "chanRcvDgramExt_", true);
}

int chanRcvDgramExt_(int chfd, char *buf, int len, struct sockaddr_storage *from, int timeoutMs) {
    return chanRcvDgramLenExt_(chfd, buf, len, from, timeoutMs) < 0 ? -1 : 0;
}

int chanRcvDgram_(int chfd, char *buf, int len, struct sockaddr_in *from, int timeoutMs) {
    if (logclass & (LC_TRACE | LC_COMM))
        tq_syslog(LOG_DEBUG2, "chanRcvDgram_: Receive on chan %d timeout=%d", chfd, timeoutMs);
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    int rc = rcvDgram(chfd, buf, len, &ss, timeoutMs, "chanRcvDgram_", false) < 0 ? -1 : 0;
    if (rc == 0 && from && ss.ss_family == AF_INET) {
        memcpy(from, &ss, sizeof *from);
        if (logclass & (LC_COMM | LC_XDR)) {
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &from->sin_addr, text, sizeof text);
            tq_syslog(LOG_DEBUG, "chanRcvDgram_: datagram is from <%s>", text);
        }
    }
    return rc;
}
