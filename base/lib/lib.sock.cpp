/* Socket creation, reserved ports and listening sockets. */
#include "base/lib/lib.sock.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdio.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {
constexpr int kPrivPortHigh = 1023;
constexpr int kPrivPortLow = 512;
// Equal to the number of ports from 512 to 1023, so a full walk tries each of them once.
constexpr int kPrivPortAttempts = 512;
constexpr int kListenBacklog = 1024;

// The port bindPrivPort tries next. It lives across calls, so successive sockets continue
// downwards instead of starting again at ports already taken.
uint16_t privPort = kPrivPortHigh;

/* State of the reserved-port walk of CreateSockXcred2. */
uint16_t xcredPort = 0;
uint16_t xcredTries = 0;
// Tells whether the previous CreateSockXcred2 call used reserved ports. A change from unreserved
// to reserved restarts the walk at the top, while consecutive reserved calls carry on from
// xcredPort.
unsigned char xcredIsRoot = 0;

// Linux allows these two flags to be combined with the socket type, so they are masked off before
// comparing.
bool isStream(int type) {
    return (type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC)) == SOCK_STREAM;
}

// Keepalive is on by default. Only a value of exactly one letter, n or N, turns it off; an unset
// parameter or a longer word leaves it on.
bool wantKeepAlive() {
    const char *v = genParams_[TAV_NOQ_TCP_KEEPALIVE].paramValue;
    return !(v && (v[0] == 'n' || v[0] == 'N') && v[1] == '\0');
}

bool wildcard(int family, struct sockaddr_storage *ss) {
    memset(ss, 0, sizeof *ss);
    ss->ss_family = (sa_family_t)family;
    return sockaddr_setaddrspecial(ss, SOCKADDR_ANY) == 0;
}

// These errors concern the one port tried, so a walk may go on to the next. Another error would
// probably recur on each port and ends the walk.
bool portBusy(int err) {
    return err == EADDRINUSE || err == EADDRNOTAVAIL;
}

/* Walks the passive addresses of one port and returns a bound, listening
 * socket, or a negative result as TcpCreate_ defines it. */
int listenOnPort(int family, int port, const char *who) {
    struct addrinfo *list = NULL;
    int rc = my_getaddrinfo_(NULL, port, AI_PASSIVE, family, SOCK_STREAM, &list);
    if (rc != 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", who, "getaddrinfo", gai_strerror(rc));
        return -1;
    }
    // Stays -1 when no socket could be made, and becomes -2 once a bind has failed; -3 below
    // stands for a failed listen.
    int result = -1;
    for (struct addrinfo *ai = list; ai; ai = ai->ai_next) {
        int s = Socket_(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s < 0) continue;
        int on = 1;
        // Lets a restarted server bind its port while old connections still linger in TIME_WAIT. A
        // failure is logged, and the bind is tried all the same.
        if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
            tq_syslog(LOG_ERR, "%s: cannot set socket options: %m", who);
        // The first address that binds is used and the rest are left alone. A listen failure later
        // on does not come back to try them.
        if (bind(s, ai->ai_addr, ai->ai_addrlen) == 0) {
            result = s;
            break;
        }
        close(s);
        tqerrno = TQE_SOCK_SYS;
        result = -2;
    }
    freeaddrinfo(list);
    if (result < 0) {
        tqerrno = TQE_SOCK_SYS;
        return result;
    }
    if (listen(result, kListenBacklog) < 0) {
        close(result);
        tqerrno = TQE_SOCK_SYS;
        return -3;
    }
    return result;
}
} // namespace

// Moves a descriptor out of the range 0 to 2 by duplicating it until a higher number turns up. For
// fd 0 with 1 and 2 free, dup yields 1, 2 and then 3; 0, 1 and 2 are closed and 3 is returned. The
// low duplicates must stay open during the loop, or dup would hand out the same number again. A
// low fd is closed even when dup fails, so the caller must use only the result.
int get_nonstd_desc_(int fd) {
    if (fd > 2) return fd;
    std::vector<int> low{fd};
    int nfd = -1;
    while (true) {
        nfd = dup(fd);
        if (nfd < 0 || nfd > 2) break;
        low.push_back(nfd);
    }
    // Closing may overwrite errno, and the caller needs the reason why dup failed.
    int err = errno;
    for (int l : low)
        close(l);
    errno = err;
    return nfd;
}

// Opens a socket whose descriptor is above 2, so that it cannot be mistaken for standard input,
// output or error. Without IPv6 support the requested family is replaced by AF_INET, so a caller
// that binds should ask the socket for its family, as CreateSock2 does. The last parameter is
// ignored.
int Socket2(int family, int type, int protocol, int) {
    if (!isEnableSupport4IPv6()) family = AF_INET;
    int s = socket(family, type, protocol);
    if (s < 0) return -1;
    // Set before the descriptor may be moved; duplicates share the same socket, so the option
    // stays in force.
    if (isStream(type) && wantKeepAlive()) {
        int on = 1;
        (void)setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    }
    if (s > 2) return s;
    int moved = get_nonstd_desc_(s);
    if (moved < 0) {
        close(s);
        return -1;
    }
    return moved;
}

int Socket_(int family, int type, int protocol) {
    return Socket2(family, type, protocol, 0);
}

// Reaches a descriptor above 2 by opening further sockets instead of duplicating one. At most
// three numbers can be low, so the fourth attempt suffices: with 0 and 2 free it may get 0, 2 and
// 5, closes the first two and returns 5.
int nonStdSocket(int family, int type, int protocol) {
    std::vector<int> low;
    int s = -1;
    for (int i = 0; i < 4; i++) {
        s = socket(family, type, protocol);
        if (s < 0 || s > 2) break;
        low.push_back(s);
        s = -1;
    }
    int err = errno;
    for (int l : low)
        close(l);
    errno = err;
    return s;
}

int io_nonblock_(int fd) {
    return fcntl(fd, F_SETFL, O_NONBLOCK);
}

// Reads the current flags first so that only O_NONBLOCK is cleared and the other status flags
// survive.
int io_block_(int fd) {
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0) return fl;
    return fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

// Binds s to a reserved port, walking down from where the last call stopped and wrapping from 512
// to 1023. If 1023 is busy and 1022 is free, the socket gets 1022 and the next call starts at
// 1021. The port in *addr is overwritten on each try, so after success it holds the bound one.
int bindPrivPort(int s, struct sockaddr_storage *addr, socklen_t len) {
    if (s < 0 || !addr || len < 1) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    for (int i = 0; i < kPrivPortAttempts; i++) {
        if (privPort < kPrivPortLow) privPort = kPrivPortHigh;
        sockaddr_setport(addr, htons(privPort));
        if (bind(s, reinterpret_cast<struct sockaddr *>(addr), len) == 0) {
            privPort--;
            return 0;
        }
        if (!portBusy(errno)) {
            int err = errno;
            tq_syslog(LOG_ERR, "%s: bind failed, errno=%d, %s", "bindPrivPort", err, strerror(err));
            tqerrno = TQE_SOCK_SYS;
            return -1;
        }
        privPort--;
    }
    // Still the error of the last bind, as no other call came in between.
    int err = errno;
    tq_syslog(LOG_WARNING, "%s: privilege port between %d and %d can not be used. errno=%d %s",
              "bindPrivPort", kPrivPortLow, kPrivPortHigh, err, strerror(err));
    tqerrno = TQE_SOCK_SYS;
    return -1;
}

int CreateSock2(int family, int type, int options) {
    if (family != AF_INET && family != AF_INET6) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    // Binding below 1024 normally needs root. Root uses a reserved port when TAV_AUTH is unset, or
    // when the caller asks for one with SOCK_OPT_PRIVPORT.
    bool reserved = geteuid() == 0 && (!genParams_[TAV_AUTH].paramValue || (options & SOCK_OPT_PRIVPORT));
    int s = Socket2(family, type, 0, options);
    if (s < 0) {
        if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: Socket_ failed, %m", "CreateSock_");
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    /* Socket2 may have fallen back to IPv4: bind in the family we got. */
    struct sockaddr_storage ss;
    socklen_t slen = sizeof ss;
    int gotFamily = family;
    if (getsockname(s, reinterpret_cast<struct sockaddr *>(&ss), &slen) == 0) gotFamily = ss.ss_family;
    // Also clears what getsockname wrote. The port is then 0, so in the unreserved case the kernel
    // picks a free one.
    wildcard(gotFamily, &ss);
    int rc = reserved ? bindPrivPort(s, &ss, (socklen_t)sockaddr_size(&ss))
                      : bind(s, reinterpret_cast<struct sockaddr *>(&ss), (socklen_t)sockaddr_size(&ss));
    if (rc < 0) {
        close(s);
        return -1;
    }
    // Close-on-exec belongs to the descriptor and is not inherited through dup, so it is set on
    // the final number.
    fcntl(s, F_SETFD, FD_CLOEXEC);
    return s;
}

int CreateSock_(int family, int type) {
    return CreateSock2(family, type, 0);
}

// Works like CreateSock2 but keeps a port walk of its own in the xcred variables. Here options has
// no say in whether a reserved port is used; that depends on root, nonPrivilegedPorts and
// TAV_AUTH.
int CreateSockXcred2(int family, int type, int options) {
    if (family != AF_INET && family != AF_INET6) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    bool reserved = geteuid() == 0 && !nonPrivilegedPorts() && !genParams_[TAV_AUTH].paramValue;
    if (reserved) {
        if (!xcredIsRoot) xcredPort = kPrivPortHigh;
        xcredIsRoot = 1;
        if (xcredPort < kPrivPortLow) xcredPort = kPrivPortHigh;
    } else {
        xcredIsRoot = 0;
        // Port 0 makes the single unreserved bind below take a port of the kernel's choice.
        xcredPort = 0;
    }
    int s = Socket2(family, type, 0, options);
    if (s < 0) {
        if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: Socket_ failed, %m", "CreateSockXcred_");
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    struct sockaddr_storage ss;
    socklen_t slen = sizeof ss;
    int gotFamily = family;
    if (getsockname(s, reinterpret_cast<struct sockaddr *>(&ss), &slen) == 0) gotFamily = ss.ss_family;
    wildcard(gotFamily, &ss);
    for (xcredTries = 0;;) {
        sockaddr_setport(&ss, htons(xcredPort));
        // Stepped before the bind, so that after success the next call already starts one port
        // lower. When 512 was the port tried, the value 511 is wrapped either further down in this
        // loop or at the start of the next call.
        if (reserved) xcredPort--;
        if (bind(s, reinterpret_cast<struct sockaddr *>(&ss), (socklen_t)sockaddr_size(&ss)) == 0) break;
        if (!reserved) {
            close(s);
            tqerrno = TQE_SOCK_SYS;
            return -1;
        }
        if (!portBusy(errno)) {
            if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: bind failed, %m", "CreateSockXcred_");
            close(s);
            tqerrno = TQE_SOCK_SYS;
            return -1;
        }
        if (xcredPort < kPrivPortLow) xcredPort = kPrivPortHigh;
        // Counts failed binds; at 512 each reserved port has been tried once.
        if (++xcredTries >= kPrivPortAttempts) {
            if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: went through all , %m", "CreateSockXcred_");
            close(s);
            tqerrno = TQE_SOCK_SYS;
            return -1;
        }
    }
    fcntl(s, F_SETFD, FD_CLOEXEC);
    return s;
}

int CreateSockXcred_(int family, int type) {
    return CreateSockXcred2(family, type, 0);
}

// With service 0 this returns an unbound stream socket, for which a definite family is needed.
// Otherwise it returns a socket listening on port, and family 0 leaves the choice to getaddrinfo.
// The negative results -1, -2 and -3 of listenOnPort are passed on.
int TcpCreate_(int family, int service, int port) {
    if ((family != 0 && family != AF_INET && family != AF_INET6) || (family == 0 && service == 0)) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (!service) {
        int s = Socket_(family, SOCK_STREAM, 0);
        if (s < 0) tqerrno = TQE_SOCK_SYS;
        return s < 0 ? -1 : s;
    }
    return listenOnPort(family, port, "TcpCreate_");
}

int createSock2PortRange(int family, uint16_t low, uint16_t high) {
    if (family != 0 && family != AF_INET && family != AF_INET6) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    // An inverted range or 0-0 means no restriction: port 0 lets the kernel choose.
    if (low > high || (low == 0 && high == 0)) return listenOnPort(family, 0, "createSock2PortRange");
    // The counter is an int because a uint16_t would wrap from 65535 to 0 and never end the loop
    // when high is 65535.
    for (int port = low; port <= high; port++) {
        int s = listenOnPort(family, port, "createSock2PortRange");
        if (s >= 0) return s;
        tqerrno = TQE_SOCK_SYS;
    }
    tq_syslog(LOG_ERR,
              "%s: All ports in the range <%d-%d> are in use. Set a different port range with "
              "TAV_IOWELL_PORT_RANGE in tav.conf.",
              "createSock2PortRange", (int)low, (int)high);
    return -1;
}

// Creates a listening socket with its record. A given addr is bound as it is and its port replaces
// the port argument; otherwise the passive addresses for IPv6 or IPv4 are tried in turn. The
// caller owns the result and releases it with svrsockDestroy_. On failure nothing is left open or
// allocated.
tq_svrsock_t *svrsockCreate_(uint16_t port, int backlog, struct sockaddr_storage *addr, int options) {
    tq_svrsock_t *svr = static_cast<tq_svrsock_t *>(calloc(1, sizeof *svr));
    struct sockaddr_storage *local =
        svr ? static_cast<struct sockaddr_storage *>(calloc(1, sizeof *local)) : NULL;
    // The address is allocated only when the record was, so in either case the record is the one
    // thing to free.
    if (!svr || !local) {
        free(svr);
        tqerrno = TQE_MALLOC;
        return NULL;
    }
    svr->localAddr = local;
    int s = -1;
    if (addr) {
        *local = *addr;
        s = Socket_(addr->ss_family, SOCK_STREAM, 0);
        if (s >= 0 &&
            bind(s, reinterpret_cast<struct sockaddr *>(local), (socklen_t)sockaddr_size(local)) < 0) {
            close(s);
            s = -1;
        }
        port = ntohs((uint16_t)sockaddr_getport(local));
    } else {
        struct addrinfo *list = NULL;
        int family = ipv6enabled() == 1 ? AF_INET6 : AF_INET;
        int rc = my_getaddrinfo_(NULL, port, AI_PASSIVE, family, SOCK_STREAM, &list);
        if (rc != 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "svrsockCreate_", "getaddrinfo", gai_strerror(rc));
        } else {
            for (struct addrinfo *ai = list; ai && s < 0; ai = ai->ai_next) {
                s = Socket_(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
                if (s < 0) continue;
                if (bind(s, ai->ai_addr, ai->ai_addrlen) == 0 && ai->ai_addrlen <= sizeof *local) {
                    memcpy(local, ai->ai_addr, ai->ai_addrlen);
                } else {
                    close(s);
                    s = -1;
                }
            }
            freeaddrinfo(list);
        }
    }
    // A backlog below 1 is replaced by 1024 for listen, while the record keeps the number the
    // caller passed.
    if (s >= 0 && listen(s, backlog < 1 ? kListenBacklog : backlog) < 0) {
        close(s);
        s = -1;
    }
    if (s < 0) {
        free(local);
        free(svr);
        tqerrno = TQE_SOCK_SYS;
        return NULL;
    }
    // The kernel has chosen the port, so it is read back; otherwise the record and
    // svrsockToString_ would show 0.
    if (port == 0) {
        socklen_t slen = sizeof *local;
        if (getsockname(s, reinterpret_cast<struct sockaddr *>(local), &slen) == 0)
            port = ntohs((uint16_t)sockaddr_getport(local));
    }
    svr->sockfd = s;
    svr->port = port;
    svr->backlog = backlog;
    svr->options = options;
    return svr;
}

// Takes the next connection and drops the peer's address. An interrupted accept counts as a
// failure like any other. The second parameter is ignored.
int svrsockAccept_(tq_svrsock_t *svr, int) {
    if (!svr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    struct sockaddr_storage from;
    socklen_t len = sizeof from;
    int s = accept(svr->sockfd, reinterpret_cast<struct sockaddr *>(&from), &len);
    if (s < 0) {
        // Saved because the first log call may change errno before the second message prints it.
        int err = errno;
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "svrsockAccept_", "jma accept");
        tq_syslog(LOG_ERR, "svrsockAccept_ failed, errno=%d", err);
        tqerrno = TQE_ACCEPT_SYS;
        return -1;
    }
    return s;
}

void svrsockDestroy_(tq_svrsock_t *svr) {
    if (!svr) return;
    if (svr->sockfd >= 0) close(svr->sockfd);
    free(svr->localAddr);
    free(svr);
}

// Gives this host's name and the recorded port, not the address the socket is bound to. The caller
// frees the text.
char *svrsockToString_(const tq_svrsock_t *svr) {
    if (!svr) {
        tqerrno = TQE_BAD_ARGS;
        return NULL;
    }
    const char *host = tq_getmyhostname2();
    if (!host) return NULL;
    // The 16 extra bytes cover the colon, up to five digits of a 16-bit port and the final zero
    // byte.
    size_t n = strlen(host) + 16;
    char *text = static_cast<char *>(malloc(n));
    if (!text) {
        tqerrno = TQE_MALLOC;
        return NULL;
    }
    snprintf(text, n, "%s:%u", host, (unsigned)svr->port);
    return text;
}

// Starts a connection to the first address found for host and waits until poll reports on it. The
// returned socket is still nonblocking; io_block_ can undo that.
int TcpConnect_(const char *host, uint16_t port, struct timeval *timeout) {
    struct addrinfo *list = host ? ns_getAddrinfoByName_(host) : NULL;
    if (!list || !list->ai_addr || list->ai_addrlen > sizeof(struct sockaddr_storage)) {
        if (list) ns_freeaddrinfo(list);
        tqerrno = TQE_BAD_HOSTNAME;
        return -1;
    }
    struct sockaddr_storage peer;
    memset(&peer, 0, sizeof peer);
    memcpy(&peer, list->ai_addr, list->ai_addrlen);
    ns_freeaddrinfo(list);
    // The port is stored without conversion, so the caller must pass it in network byte order,
    // unlike svrsockCreate_, which takes host order.
    sockaddr_setport(&peer, port);
    int s = Socket_(peer.ss_family, SOCK_STREAM, 0);
    if (s < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    // Must come before connect, which would otherwise block for as long as the system likes and
    // make the timeout useless. EINPROGRESS below is then the normal answer.
    if (io_nonblock_(s) < 0) {
        close(s);
        tqerrno = TQE_MISC_SYS;
        return -1;
    }
    if (connect(s, reinterpret_cast<struct sockaddr *>(&peer), (socklen_t)sockaddr_size(&peer)) < 0 &&
        errno != EINPROGRESS) {
        close(s);
        tqerrno = TQE_CONN_SYS;
        return -1;
    }
    // A null timeout gives -1, which makes poll wait without limit. 2 s and 500000 us give 2500
    // ms; fractions of a millisecond are cut off, so 900 us alone becomes 0 and poll returns at
    // once. A repeated wait gets the full time again.
    int ms = timeout ? (int)(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
    for (int interrupted = 0;;) {
        struct pollfd p = {s, POLLOUT, 0};
        int rc = poll(&p, 1, ms);
        if (rc > 0) return s;
        if (rc == 0) {
            close(s);
            tqerrno = TQE_TIME_OUT;
            return -1;
        }
        if (errno != EINTR) {
            close(s);
            tqerrno = TQE_SELECT_SYS;
            return -1;
        }
        /* One interrupted wait is repeated; a second returns the socket as
         * it stands. */
        if (++interrupted > 1) return s;
    }
}

// An address with a port is bound once, as it is. With port 0 the kernel chooses first, and only
// if that fails with EADDRINUSE are explicit ports tried, up to 100 binds in all. These are
// written into the caller's address.
int Bind_(int s, struct sockaddr *addr, socklen_t len) {
    struct sockaddr_storage *ss = reinterpret_cast<struct sockaddr_storage *>(addr);
    if (sockaddr_getport(ss) != 0) return bind(s, addr, len);
    int port = 0;
    for (int tries = 0; tries < 100; tries++) {
        if (bind(s, addr, len) == 0) return 0;
        if (errno != EADDRINUSE) return -1;
        if (tries == 0) {
            // Mixing time and process id makes processes likely to start at different ports.
            // Results below 1024 are lifted out of the reserved range, so 500 becomes 1524.
            port = (int)(((unsigned)time(NULL) | (unsigned)getpid()) & 0xffff);
            if (port < 1024) port += 1024;
        } else {
            // Stepping past 65535 gives 0, which the next line turns into 1024.
            port = (port + 1) & 0xffff;
            if (port < 1024) port += 1024;
        }
        tq_syslog(LOG_ERR, "%s: retry <%d> times, port <%d> will be bound", "Bind_", tries + 1, port);
        sockaddr_setport(ss, htons((uint16_t)port));
    }
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "Bind_", "bind", 100);
    return -1;
}

namespace {
// Adapts b_read_fix to the signed length of the reader callback. A negative length would turn into
// a huge unsigned one, so it reads nothing instead.
int readFix(int fd, char *buf, int len) {
    return len < 0 ? 0 : b_read_fix(fd, buf, (unsigned int)len);
}
// Below the largest int, so an accepted length fits both *size and the comparison with
// b_read_fix's result.
constexpr uint32_t kMaxMsgBody = 536870912; /* 512 MiB */
} // namespace

// Reads one message, header first, and returns its body, which the caller frees. A null result
// needs a look at tqerrno: *size is -1 when the header failed or announced too much, 0 with
// TQE_NO_ERR when the message has no body, and the announced length when the body could not be
// allocated or read.
char *getMsgBuffer_(int fd, int *size) {
    *size = -1;
    char hbuf[72];
    XDR xdrs;
    tq_xdrMemCreate(&xdrs, hbuf, sizeof hbuf, XDR_DECODE);
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    int rc = readDecodeHdr_(fd, hbuf, readFix, &xdrs, &hdr);
    // Done before rc is checked, so that each way out has released the decoder.
    xdr_destroy(&xdrs);
    if (rc < 0) {
        tqerrno = TQE_MSG_SYS;
        return NULL;
    }
    /* The announced length is the peer's word: capped before allocating. */
    if (hdr.length > kMaxMsgBody) {
        tqerrno = TQE_PROTOCOL;
        return NULL;
    }
    *size = (int)hdr.length;
    if (hdr.length == 0) {
        tqerrno = TQE_NO_ERR;
        return NULL;
    }
    char *body = static_cast<char *>(malloc(hdr.length));
    if (!body) {
        tqerrno = TQE_MALLOC;
        return NULL;
    }
    // A body shorter than announced is discarded whole, so the caller never gets a partly filled
    // buffer.
    if (b_read_fix(fd, body, hdr.length) != (int)hdr.length) {
        free(body);
        tqerrno = TQE_MSG_SYS;
        return NULL;
    }
    return body;
}
