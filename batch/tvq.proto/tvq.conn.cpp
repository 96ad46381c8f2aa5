/* Connection and exchange with the batch daemons. */
#include "batch/tvq.proto/tvq.conn.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.profile.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {

/* %M (the base library's message) is unknown to the compiler's format
 * checks, so such formats are kept out of line. */
const char *kFailedTq = "%s: %s() failed. %M.";

bool traceOn() {
    return (logclass & LC_TRACE) != 0;
}

/* Connects the channel to the address, waiting or not by the time-out;
 * 0 or -1 with tqerrno/errno of the attempt. */
int connectTo(int chfd, const struct sockaddr_storage *addr, int timeout) {
    if (timeout < 0) return chanOpen2Ext_(chfd, addr, 0) < 0 ? -1 : 0;
    return chanConnectExt_(chfd, addr, timeout * 1000, 0);
}

void addrOf(struct sockaddr_storage *ss, const struct addrinfo *ai, uint16_t port) {
    memset(ss, 0, sizeof *ss);
    memcpy(ss, ai->ai_addr, ai->ai_addrlen <= sizeof *ss ? ai->ai_addrlen : sizeof *ss);
    sockaddr_setport(ss, port);
}

int readFix(int fd, char *buf, int len) {
    return len < 0 ? -1 : b_read_fix(fd, buf, (unsigned)len);
}

} // namespace

int serv_connect(const char *host, uint16_t port, int timeout, int wantPrivPort) {
    static const char fn[] = "serv_connect";
    if (logclass & (LC_TRACE | LC_COMM)) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);

    struct addrinfo *ai = host ? ns_getAddrinfoByName_(host) : nullptr;
    if (!ai) {
        tvqerrno = TVQE_BAD_HOST;
        if (traceOn()) tq_syslog(LOG_DEBUG, "%s: ns_getAddrinfoByName_(%s) failed:%m", fn, host ? host : "");
        return -1;
    }
    struct sockaddr_storage addr;
    addrOf(&addr, ai, port);
    ns_freeaddrinfo(ai);
    if (traceOn()) {
        char text[INET6_ADDRSTRLEN + 16];
        const char *shown = sockaddr_ntop_address(&addr, text, sizeof text, 0) ? text : "<unknown>";
        tq_syslog(LOG_DEBUG, "%s: Server host address is <%s>, port number is <%d>", fn, shown, ntohs(port));
    }

    int options = 0;
    if (wantPrivPort && geteuid() == 0 && _tvq_nonPriviledgePort != 1) options |= CHAN_CLI_PRIVPORT;
    int chfd = chanClientSocketExt_(addr.ss_family, SOCK_STREAM, 0, options);
    if (chfd < 0) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    if (traceOn()) tq_syslog(LOG_DEBUG, "%s: created socket <%d>", fn, chfd);

    if (connectTo(chfd, &addr, timeout) == 0) return chfd;

    int savedErrno = errno, savedTqerrno = tqerrno;
    struct addrinfo *fresh = ns_refreshEntryByName_(host);
    if (!fresh) {
        tvqerrno = TVQE_BAD_HOST;
        chanClose_(chfd);
        if (traceOn()) tq_syslog(LOG_DEBUG, "%s: ns_refreshEntryByName_(%s) failed:%m", fn, host);
        return -1;
    }
    struct sockaddr_storage again;
    addrOf(&again, fresh, port);
    ns_freeaddrinfo(fresh);
    bool connected = false;
    if (sockaddr_cmpaddr(&again, &addr) != 0) {
        /* The first socket may be in any state after a failed connect: a
         * fresh one is made for the new address. */
        chanClose_(chfd);
        chfd = chanClientSocketExt_(again.ss_family, SOCK_STREAM, 0, options);
        if (chfd < 0) {
            tvqerrno = TVQE_TQ_CALL;
            return -1;
        }
        connected = connectTo(chfd, &again, timeout) == 0;
    } else {
        errno = savedErrno;
        tqerrno = savedTqerrno;
    }
    if (connected) return chfd;

    if (tqerrno == TQE_TIME_OUT)
        tvqerrno = TVQE_CONNECT_TIMEOUT;
    else if (tqerrno == TQE_CONN_SYS && (errno == ECONNREFUSED || errno == EHOSTUNREACH))
        tvqerrno = TVQE_CONNECT_REFUSED;
    else
        tvqerrno = TVQE_TQ_CALL;
    chanClose_(chfd);
    return -1;
}

int handShake_(int chfd, int doIt, int timeout) {
    if ((doIt & 0xff) == 0) return 0;
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = TVQ_HANDSHAKE_OP;
    char buf[TAV_HDR_ENHANCED_LEN];
    XDR xdrs;
    tq_xdrMemCreate(&xdrs, buf, sizeof buf, XDR_ENCODE);
    bool ok = xdr_TAVHeader(&xdrs, &hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        tvqerrno = TVQE_XDR;
        if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "handShake_: XDR encoding error");
        return -1;
    }
    Buffer req;
    memset(&req, 0, sizeof req);
    req.data = buf;
    req.len = (unsigned)getTavHeaderLen();
    Buffer reply;
    memset(&reply, 0, sizeof reply);
    TAVHeader rhdr;
    initTAVHeader_(&rhdr);
    if (chanRpc_(chfd, &req, &reply, &rhdr, timeout * 1000) < 0) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    free(reply.data);
    if (rhdr.opCode == TVQ_HANDSHAKE_OK) return 0;
    tvqerrno = rhdr.opCode;
    if (traceOn()) tq_syslog(LOG_DEBUG, "handShake_: jhubd returned error code <%d>", rhdr.opCode);
    return -1;
}

int callServerKeepBody_ = 0;

int call_server(const char *host, uint16_t port, char *req, int reqLen, char **reply, TAVHeader *hdr,
                int connTimeout, int recvTimeout, int *connectedSock, int *extraFlag, struct lenData *extra,
                int options) {
    static const char fn[] = "call_server";
    if (reply) *reply = nullptr;
    tvqerrno = TVQE_NO_ERROR;
    const bool async = (options & (CALL_SERVER_ASYNC_CONNECT | CALL_SERVER_ASYNC_PREPARE)) != 0;
    const bool withExtra = extraFlag && extra;

    int chfd;
    if (options & CALL_SERVER_USE_SOCKET) {
        if (!connectedSock) {
            tq_syslog(LOG_ERR, "%s: CALL_SERVER_USE_SOCKET defined, but %s is NULL", fn, "connectedSock");
            tvqerrno = TVQE_BAD_ARG;
            return -2;
        }
        chfd = *connectedSock;
    } else {
        chfd = tq_timedCall("call_server:server_connect", 0, [&] {
            return serv_connect(host, port, async ? -1 : connTimeout, !(options & CALL_SERVER_NO_PRIV_PORT));
        });
        if (chfd < 0) return -2;
    }

    if (!(options & CALL_SERVER_NO_HANDSHAKE) && handShake_(chfd, 1, connTimeout) < 0) {
        chanClose_(chfd);
        return -2;
    }

    Buffer sendBuf, extraBuf;
    memset(&sendBuf, 0, sizeof sendBuf);
    memset(&extraBuf, 0, sizeof extraBuf);
    sendBuf.data = req;
    sendBuf.len = reqLen > 0 ? (unsigned)reqLen : 0;
    if (withExtra) {
        extraBuf.data = extra->data;
        extraBuf.len = extra->len > 0 ? (unsigned)extra->len : 0;
        sendBuf.forw = &extraBuf;
    }

    Buffer replyBuf;
    memset(&replyBuf, 0, sizeof replyBuf);
    if (options & CALL_SERVER_ENQUEUE) {
        if (chanSetMode_(chfd, CHAN_MODE_NONBLOCK) < 0) {
            tq_syslog(LOG_ERR, kFailedTq, "callserver", "chanSetMode");
            chanClose_(chfd);
            return -2;
        }
        int size = (int)sendBuf.len + (withExtra ? 4 + (int)extraBuf.len : 0);
        if (size != 0) {
            Buffer *buf = nullptr;
            if (chanAllocBuf_(&buf, size) < 0) {
                tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "chanAllocBuf_", size);
                chanClose_(chfd);
                return -2;
            }
            buf->len = (unsigned)size;
            char *p = buf->data;
            memcpy(p, sendBuf.data, sendBuf.len);
            p += sendBuf.len;
            if (withExtra) {
                uint32_t n = htonl(extraBuf.len);
                memcpy(p, &n, 4);
                memcpy(p + 4, extraBuf.data, extraBuf.len);
            }
            if (!async && chanEnqueue_(chfd, buf) < 0) {
                chanData *tab = nullptr;
                chanData_(&tab);
                tq_syslog(LOG_ERR, "%s: %s() failed, errno= %d.", fn, "chanEnqueue_",
                          tab ? tab[chfd].chanerr : 0);
                chanFreeBuf_(buf);
                chanClose_(chfd);
                return -2;
            }
            /* A prepared but unqueued buffer has no other owner. */
            if (async) chanFreeBuf_(buf);
        }
    } else {
        bool keepBody = callServerKeepBody_ && connectedSock && !(options & CALL_SERVER_NO_HANDSHAKE);
        int cc = (keepBody ? chanRpcKeepBody_ : chanRpc_)(
            chfd, (options & CALL_SERVER_NO_SEND) ? nullptr : &sendBuf,
            (options & CALL_SERVER_NO_WAIT_REPLY) ? nullptr : &replyBuf, hdr, recvTimeout * 1000);
        if (cc < 0) {
            tvqerrno = TVQE_TQ_CALL;
            if ((options & CALL_SERVER_KEEP_SOCK_ON_ERROR) && connectedSock)
                *connectedSock = chfd;
            else
                chanClose_(chfd);
            return (options & CALL_SERVER_NO_HANDSHAKE) ? -2 : -1;
        }
        if ((options & CALL_SERVER_PROXY) && !(options & CALL_SERVER_NO_WAIT_REPLY) &&
            (hdr->opCode == TVQE_COMM_TIMEOUT || hdr->opCode == TVQE_CONNECT_TIMEOUT ||
             hdr->opCode == TVQE_NOT_CONNECTED))
            tvqerrno = hdr->opCode;
    }

    if (options & CALL_SERVER_NO_WAIT_REPLY) {
        if (reply) *reply = nullptr;
    } else if (reply) {
        *reply = replyBuf.data;
    } else {
        free(replyBuf.data);
    }
    if (connectedSock)
        *connectedSock = chfd;
    else
        chanClose_(chfd);
    if ((options & CALL_SERVER_NO_WAIT_REPLY) || (options & CALL_SERVER_ENQUEUE)) return 0;
    return (int)hdr->length;
}

namespace {

int nextPacket(char **reply, int *lent, int timeout, TAVHeader *hdr, int chfd) {
    if (chfd < 0) {
        tvqerrno = TVQE_NOT_CONNECTED;
        return -1;
    }
    Buffer replyBuf;
    memset(&replyBuf, 0, sizeof replyBuf);
    int lentHere = 0;
    int rc = lent ? chanRpcLendBody_(chfd, nullptr, &replyBuf, hdr, timeout * 1000, &lentHere)
                  : chanRpc_(chfd, nullptr, &replyBuf, hdr, timeout * 1000);
    if (rc < 0) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    if (hdr->length == 0) {
        free(replyBuf.data);
        chanClose_(chfd);
        tvqerrno = TVQE_EOF;
        return -1;
    }
    if (lent) *lent = lentHere;
    if (reply)
        *reply = replyBuf.data;
    else if (!lentHere)
        free(replyBuf.data);
    hdr->reserved1 = (int32_t)((uint32_t)hdr->reserved1 & 0x3fffffffu);
    return hdr->reserved1;
}

} // namespace

int readNextPacket(char **reply, int timeout, TAVHeader *hdr, int chfd) {
    return nextPacket(reply, nullptr, timeout, hdr, chfd);
}

int readNextPacketLent(char **reply, int *lent, int timeout, TAVHeader *hdr, int chfd) {
    return nextPacket(reply, lent, timeout, hdr, chfd);
}

int closeSession(int chfd) {
    return chanClose_(chfd);
}

int getServerMsg(int s, TAVHeader *hdr, char **reply) {
    static const char fn[] = "getServerMsg";
    char hbuf[TAV_HDR_ENHANCED_LEN];
    XDR xdrs;
    tq_xdrMemCreate(&xdrs, hbuf, sizeof hbuf, XDR_DECODE);
    int rc = readDecodeHdr_(s, hbuf, readFix, &xdrs, hdr);
    xdr_destroy(&xdrs);
    if (rc < 0) {
        close(s);
        if (tq_isSysErrno(tqerrno)) {
            tvqerrno = TVQE_SYS_CALL;
            if (logclass & LC_COMM)
                tq_syslog(LOG_DEBUG, "%s: readDecodeHdr_() failed for read reply header from jhubd: %m", fn);
        } else {
            tvqerrno = TVQE_XDR;
        }
        return -1;
    }
    /* The length is unsigned on the wire: the cap is tested first, so a huge
     * length cannot pass as "no body". */
    if (hdr->length == 0) return 0;
    int len = (int)hdr->length;
    if (hdr->length > TVQ_MAX_REPLY_LEN) {
        close(s);
        tvqerrno = TVQE_PROTOCOL;
        tq_syslog(LOG_ERR, "%s: jhubd's reply header length <%d> is greater than <%d>", fn, len,
                  TVQ_MAX_REPLY_LEN);
        return -1;
    }
    char *body = static_cast<char *>(malloc((size_t)len));
    if (!body) {
        close(s);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    if (b_read_fix(s, body, (unsigned)len) != len) {
        close(s);
        free(body);
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    *reply = body;
    return len;
}
