/* Connections, requests, return codes, asynchronous requests and task
 * messages of the remote execution client. */
#include "base/lib/lib.rex.h"

#include <errno.h>
#include <netdb.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.conntbl.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.sock.h"
#include "base/lib/lib.xcred.h"
#include "base/lib/lib.xprog.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

struct config_param tavbaseParams_[] = {
    {"TVQ_KRB_TGT_FWD", nullptr}, {"TVQ_KRB_LIB_PATH", nullptr}, {nullptr, nullptr}};

struct sockaddr_storage gax_addr_;
int requestSN = 0;
int currentSN = 0;
int tav_gax_version = -1;
tqQueue *requestQ = nullptr;
TQ_BITSET *connection_ok_ = nullptr;
char rootuid_ = 0;

namespace {

/* Signals blocked for the life of the holder. */
struct SigBlock {
    sigset_t old;
    SigBlock() {
        sigset_t all;
        blockALL_SIGS_(&all, &old);
    }
    ~SigBlock() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

int readFix(int fd, char *buf, int len) {
    return b_read_fix(fd, buf, (unsigned)len);
}
int writeFix(int fd, char *buf, int len) {
    return b_write_fix(fd, buf, (unsigned)len);
}

bool rootWithoutAuth() {
    return geteuid() == 0 && genParams_[TAV_AUTH].paramValue == nullptr;
}

void dropToRealUser() {
    if (rootuid_) tavSetXUid(0, (int)getuid(), (int)getuid(), -1, (tqAnyFn_t)setuid);
}

/* A decimal number of seconds from the key, the default otherwise. */
int keySeconds(int key, int dflt) {
    const char *v = genParams_[key].paramValue;
    if (v == nullptr || !isint_(v)) return dflt;
    int n = atoi(v);
    return n > 0 ? n : dflt;
}

std::string sockHost(int s) {
    char name[1025];
    gethostbysock_(s, name);
    return name;
}

/* Closes the socket and drops its host from the client's state. */
void dropConnection(int s, const std::string &host) {
    if (s >= 0) close(s);
    _lostconnection_(host.c_str());
}

/* A data length a peer announced is taken only up to the cap. */
bool fitsCap(uint32_t len) {
    return len <= TQ_XDR_MAX_BYTES;
}

bool copyAddr(const struct addrinfo *ai, uint16_t port) {
    if (ai == nullptr || ai->ai_addr == nullptr || ai->ai_addrlen > sizeof gax_addr_) return false;
    memset(&gax_addr_, 0, sizeof gax_addr_);
    memcpy(&gax_addr_, ai->ai_addr, ai->ai_addrlen);
    sockaddr_setport(&gax_addr_, port);
    return true;
}

uint16_t configuredPort = 0;

int reqQueueCmp(void *key, void *data, int) {
    return tqReqCmp_(*(int *)key, (tqRequest *)data);
}

/* The authentication and xsendall output of tq_jcrew_connect, built once. */
struct JcrewCache {
    bool first = true;
    struct tavAuth auth;
    struct lenData eData = {0, nullptr};
};

JcrewCache &jcrew() {
    static JcrewCache c;
    return c;
}

/* Frees what a connect built. */
struct ConnectParts {
    struct tavAuth auth;
    gaxConnect rec;
    bool haveAuth = false;
    bool owned = true; /* false when the parts belong to the jcrew cache */
    ConnectParts() {
        memset(&auth, 0, sizeof auth);
        memset(&rec, 0, sizeof rec);
    }
    ~ConnectParts() {
        if (!owned) return;
        free(rec.eData.data);
        if (haveAuth) xdr_tavfree((xdrFunc_t)xdr_tavAuth, &auth, nullptr);
    }
};

void runXsendallFor(struct lenData *out) {
    out->len = 0;
    out->data = nullptr;
    setenv("RUN_FOR_CON_GAX", "yes", 1);
    if (runXSendall_(out, nullptr) < 0) {
        out->len = 0;
        out->data = nullptr;
    }
    setenv("RUN_FOR_CON_GAX", "", 1);
}

bool getGaxAuth(struct tavAuth *auth, char *host) {
    xcredparams params;
    memset(&params, 0, sizeof params);
    params.client = (char *)"user";
    params.server = (char *)"gax";
    params.auxpass = (char *)"yes";
    return getAuth_(auth, host, &params) == 0;
}

/* The common steps of the two connect calls once the authentication and
 * the xsendall output are in parts. */
int connectWith(char *host, ConnectParts &parts, const std::string &official, int s, int timeout) {
    int tokens = parts.rec.tokens.num;
    int size = xdr_tavAuthSize(&parts.auth) + (parts.rec.eData.len / 4) * 4 + 136 + 32 * tokens;
    for (int i = 0; i < tokens; i++)
        size += (parts.rec.tokens.tok[i].len / 4) * 4 + (parts.rec.tokens.tok[i].enc.len / 4) * 4 + 16;
    std::vector<char> buf;
    try {
        buf.resize((size_t)size);
    } catch (...) {
        close(s);
        tqerrno = TQE_MALLOC;
        return -1;
    }
    socklen_t alen = (socklen_t)sockaddr_size(&gax_addr_);
    if (b_connect_(s, (struct sockaddr *)&gax_addr_, alen, (unsigned)timeout) < 0) {
        struct addrinfo *alt = ns_getAddrinfoByNameEx_(host, 1);
        bool retried = false;
        if (alt != nullptr && copyAddr(alt, configuredPort)) {
            alen = (socklen_t)sockaddr_size(&gax_addr_);
            retried = b_connect_(s, (struct sockaddr *)&gax_addr_, alen, (unsigned)timeout) == 0;
        }
        if (alt != nullptr) ns_freeaddrinfo(alt);
        if (!retried) {
            close(s);
            tqerrno = TQE_CONN_SYS;
            return -1;
        }
    }
    if (callGax_(s, GAX_CONNECT, &parts.rec, buf.data(), size, (xdrFunc_t)xdr_gaxConnect, nullptr, nullptr,
                 &parts.auth) < 0) {
        close(s);
        return -1;
    }
    /* A new descriptor of this number has its connect reply still to come. */
    if (connection_ok_ != nullptr) tqRemoveBit(connection_ok_, s);
    connected_(official.c_str(), s, -1, currentSN);
    return s;
}

/* Looks the host up and opens the socket: the steps both connect calls
 * share before authentication.  The jcrew form tests the address family
 * for every caller and makes its socket of the client's own family.  -1
 * when they fail. */
int prepareSocket(char *host, bool jcrew, std::string &official) {
    struct addrinfo *ai = ns_getAddrinfoByName_(host);
    if (ai == nullptr) {
        tqerrno = TQE_BAD_HOSTNAME;
        return -1;
    }
    int family = ai->ai_family;
    if ((jcrew || rootWithoutAuth()) && family != getMyAddressFamily()) {
        ns_freeaddrinfo(ai);
        return -1;
    }
    official = ai->ai_canonname != nullptr ? ai->ai_canonname : host;
    bool ok = copyAddr(ai, configuredPort);
    ns_freeaddrinfo(ai);
    if (!ok) {
        tqerrno = TQE_BAD_HOSTNAME;
        return -1;
    }
    if (rootWithoutAuth()) {
        if (currentsocket_ >= TQ_RESERVED_SOCK_BASE + totsockets_ || totsockets_ <= 0) {
            tqerrno = TQE_RUNOUT_PRIV;
            return -1;
        }
        return currentsocket_++;
    }
    return CreateSockXcred_(jcrew ? getMyAddressFamily() : family, SOCK_STREAM);
}

/* Waits for the server's call-back on the listening socket and accepts it
 * only from the server's own address; strangers are closed and the wait
 * goes on for what is left of the time. */
int acceptCallback(int s, int *listenSock, struct timeval *timeout) {
    struct sockaddr_storage peer;
    socklen_t plen = sizeof peer;
    if (getpeername(s, (struct sockaddr *)&peer, &plen) < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    struct timeval left = timeout != nullptr ? *timeout : (struct timeval){0, 0};
    struct timeval start;
    gettimeofday(&start, nullptr);
    for (;;) {
        struct timeval wait = left;
        if (timeout != nullptr) {
            struct timeval now, used;
            gettimeofday(&now, nullptr);
            timersub(&now, &start, &used);
            if (timercmp(&used, timeout, >=)) {
                tqerrno = TQE_TIME_OUT;
                return -1;
            }
            timersub(timeout, &used, &wait);
        }
        int r = rd_select_(*listenSock, timeout != nullptr ? &wait : nullptr);
        if (r == 0) {
            tqerrno = TQE_TIME_OUT;
            return -1;
        }
        if (r < 0) {
            tqerrno = TQE_SELECT_SYS;
            return -1;
        }
        struct sockaddr_storage from;
        socklen_t flen = sizeof from;
        memset(&from, 0, sizeof from);
        int a = b_accept_(*listenSock, (struct sockaddr *)&from, &flen);
        if (a < 0) {
            tqerrno = TQE_ACCEPT_SYS;
            return -1;
        }
        flen = sizeof from;
        if (getpeername(a, (struct sockaddr *)&from, &flen) == 0 && sockaddr_cmpaddr2(&from, &peer) == 0) {
            close(*listenSock);
            *listenSock = a;
            return 0;
        }
        char text[64];
        tq_syslog(LOG_WARNING, "%s: call-back from <%s> is not the remote execution server; refused",
                  "callGax_", sockaddr_ntop_address(&from, text, sizeof text, 1) ? text : "?");
        close(a);
    }
}

} // namespace

/* ---- Initialisation ---- */

int tq_initrex(int num, int options) {
    static const char fname[] = "tq_initrex";
    if (geteuid() == 0) rootuid_ = 1;
    auto fail = [options]() {
        if (!(options & REXINIT_KEEP_ROOT)) dropToRealUser();
        return -1;
    };
    if (initenv_(tavbaseParams_, nullptr) < 0) return fail();
    inithostsock_();
    if (requestQ == nullptr && tqQueueInit2_(&requestQ, reqQueueCmp, nullptr) < 0) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    memset(&gax_addr_, 0, sizeof gax_addr_);
    gax_addr_.ss_family = (sa_family_t)getMyAddressFamily();
    const char *p = genParams_[TAV_GAX_PORT].paramValue;
    int port = 0;
    if (p != nullptr) {
        if (isint_(p)) port = atoi(p);
        if (port <= 0 || port > 65535) {
            tqerrno = TQE_GAX_NREG;
            return fail();
        }
    } else if (genParams_[TAV_GAX_DEBUG].paramValue != nullptr) {
        port = GAX_DEBUG_PORT;
    } else {
        struct servent *sv = getservbyname("gax", "tcp");
        if (sv == nullptr) {
            tqerrno = TQE_GAX_NREG;
            return fail();
        }
        port = ntohs((uint16_t)sv->s_port);
    }
    configuredPort = htons((uint16_t)port);
    sockaddr_setport(&gax_addr_, configuredPort);
    initconntbl_();
    if (connection_ok_ == nullptr && (connection_ok_ = newTQBitSet(1024)) == nullptr) return -1;
    if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: remote execution server port %d", fname, port);
    if (!rootWithoutAuth()) return num;
    int got = opensocks_(num);
    if (!(options & REXINIT_KEEP_ROOT)) dropToRealUser();
    return got;
}

/* ---- Connections ---- */

int tq_connect(char *host) {
    return tq_connect_ext(host, 0);
}

namespace {

/* The first steps of both connect calls: an existing connection is
 * returned as it is (*existing set), else a socket for a new one. */
int openFor(char *host, bool jcrew, std::string &official, bool *existing) {
    int socks[2];
    *existing = false;
    if (host == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (_isconnected_(host, socks)) {
        *existing = true;
        return socks[0];
    }
    return prepareSocket(host, jcrew, official);
}

} // namespace

int tq_connect_ext(char *host, int options) {
    int timeout = keySeconds(TAV_GAX_TIMEOUT, GAX_DEFAULT_TIMEOUT);
    std::string official;
    bool existing;
    int s = openFor(host, false, official, &existing);
    if (s < 0 || existing) return s;
    ConnectParts parts;
    setUseDomainName_(1);
    bool authOk = getGaxAuth(&parts.auth, host);
    setUseDomainName_(0);
    if (!authOk) {
        close(s);
        return -1;
    }
    parts.haveAuth = true;
    if (!(options & REXCONN_NO_XSENDALL)) runXsendallFor(&parts.rec.eData);
    parts.rec.options = options;
    return connectWith(host, parts, official, s, timeout);
}

int tq_jcrew_connect(char *host) {
    int timeout = keySeconds(TAV_GAX_TIMEOUT, GAX_DEFAULT_TIMEOUT);
    std::string official;
    bool existing;
    int s = openFor(host, true, official, &existing);
    if (s < 0 || existing) return s;
    JcrewCache &c = jcrew();
    if (c.first) {
        memset(&c.auth, 0, sizeof c.auth);
        if (!getGaxAuth(&c.auth, host)) {
            close(s);
            return -1;
        }
        runXsendallFor(&c.eData);
        c.first = false;
    }
    ConnectParts parts;
    parts.owned = false;
    parts.auth = c.auth;
    parts.rec.eData = c.eData;
    parts.rec.options = 0;
    return connectWith(host, parts, official, s, timeout);
}

int _lostconnection_(const char *host) {
    int s = getConnectionNum_(host);
    if (s < 0) return s;
    tid_lostconnection(s);
    if (connection_ok_ != nullptr) tqRemoveBit(connection_ok_, s);
    return 0;
}

int gaxConnReady_(int s, const char *host) {
    if (connection_ok_ != nullptr && tqBitIsSet(connection_ok_, s)) return 0;
    if (connection_ok_ != nullptr) tqAddBit(connection_ok_, s);
    if (ackReturnCode_(s) == 0) return 0;
    int err = tqerrno;
    dropConnection(s, host != nullptr ? host : sockHost(s));
    tqerrno = err;
    return -1;
}

int tqConnWait_(char *host) {
    int socks[2];
    if (host == nullptr || !_isconnected_(host, socks)) {
        tqerrno = TQE_LOSTCON;
        return -1;
    }
    return gaxConnReady_(socks[0], host);
}

/* ---- Requests ---- */

int gaxNextSN_(void) {
    int seq;
    if (requestSN > GAX_MAX_SEQNO) {
        seq = GAX_SEQNO_RESTART;
        requestSN = GAX_SEQNO_RESTART + 1;
    } else {
        seq = requestSN++;
    }
    currentSN = seq;
    return seq;
}

int callGax_(int s, int reqCode, void *req, char *buf, int bufLen, xdrFunc_t codec, int *listenSock,
             struct timeval *timeout, struct tavAuth *auth) {
    SigBlock blocked;
    int seq = gaxNextSN_();
    std::string host = sockHost(s);
    if (host != TAV_HOST_NULL) _setcurseqno_(host.c_str(), seq);
    int rc = tqSendMsg_(s, reqCode, 0, req, buf, bufLen, codec, writeFix, auth);
    if (rc < 0) {
        tqerrno = rc == -2 ? TQE_MSG_SYS : TQE_BAD_XDR;
        return -1;
    }
    if (listenSock != nullptr) return acceptCallback(s, listenSock, timeout);
    return 0;
}

int tq_getpriority(int *prio) {
    errno = 0;
    int p = getpriority(PRIO_PROCESS, 0);
    if (p == -1 && errno != 0) return 0;
    if (prio != nullptr) *prio = p;
    return 1;
}

int tq_setpriority(int prio) {
    if (prio > 40) prio = 40;
    if (prio < -40) prio = -40;
    errno = 0;
    if (nice(prio) == -1 && errno != 0) return 0;
    return 1;
}

int sendCmdBill_(int s, int reqCode, gaxCmdBill *cmd, int *listenSock, struct timeval *timeout) {
    if (cmd == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    int size = (int)(strnlen(cmd->cwd, GAX_CWD_LEN) / 4) * 4 + 1032;
    for (char **a = cmd->argv; a != nullptr && *a != nullptr; a++)
        size += (int)(strlen(*a) / 4) * 4 + 8;
    mode_t m = umask(0);
    umask(m);
    cmd->umask = (int)m;
    int prio = 0;
    if (!tq_getpriority(&prio)) prio = 0;
    cmd->priority = prio;
    if (getLimits(cmd->limits) < 0) {
        tqerrno = TQE_LIMIT_SYS;
        return -1;
    }
    std::vector<char> buf((size_t)size);
    return callGax_(s, reqCode, cmd, buf.data(), size, (xdrFunc_t)xdr_gaxCmdBill, listenSock, timeout,
                    nullptr);
}

int gaxRC2TQErr_(int rc) {
    static const struct {
        int rc;
        int err;
    } map[] = {{0, 0},    {38, 0},   {2, 28},  {3, 29},  {4, 30},  {5, 31},  {6, 33},   {7, 34},
               {8, 35},   {9, 36},   {10, 37}, {11, 37}, {12, 38}, {13, 39}, {15, 54},  {16, 43},
               {17, 44},  {18, 52},  {19, 55}, {21, 57}, {23, 88}, {24, 91}, {32, 103}, {33, 104},
               {34, 106}, {35, 105}, {36, 92}, {37, 87}, {39, 69}, {40, 153}};
    tqerrno = rc + 10000;
    for (const auto &m : map)
        if (m.rc == rc) tqerrno = m.err;
    return tqerrno;
}

int expectReturnCode_(int s, int seqno, TAVHeader *hdr) {
    char buf[TAV_HDR_ENHANCED_LEN];
    for (;;) {
        XDR x;
        tq_xdrMemCreate(&x, buf, sizeof buf, XDR_DECODE);
        int rc = readDecodeHdr_(s, buf, readFix, &x, hdr);
        xdr_destroy(&x);
        if (rc < 0) return -1;
        if (hdr->opCode == GAX_TASK_MSG) {
            if (enqueueTaskMsg_(s, hdr->refCode, hdr) < 0) return -1;
            continue;
        }
        if (hdr->refCode == (uint16_t)seqno) return 0;
        if (ackAsyncReturnCode_(s, hdr) < 0) return -1;
    }
}

int ackReturnCode_(int s) {
    std::string host = sockHost(s);
    currentSN = _getcurseqno_(host.c_str());
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    if (expectReturnCode_(s, currentSN, &hdr) < 0) return -1;
    tav_gax_version = hdr.version;
    return gaxRC2TQErr_(hdr.opCode) == 0 ? 0 : -1;
}

/* ---- Asynchronous requests ---- */

tqRequest *tqReqHandCreate_(int tid, int seqno, int connfd, void *extra, tqReqHandler_t replyHandler,
                            tqAppHandler_t appHandler, void *appExtra) {
    tqRequest *r = (tqRequest *)calloc(1, sizeof *r);
    if (r == nullptr) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    r->tid = tid;
    r->seqno = seqno;
    r->connfd = connfd;
    r->extra = extra;
    r->replyHandler = replyHandler;
    r->appHandler = appHandler;
    r->appExtra = appExtra;
    return r;
}

int tqReqCmp_(int seqno, tqRequest *req) {
    if (req->seqno == seqno) return 0;
    return req->seqno < seqno ? -1 : 1;
}

int tqReqTest_(tqRequest *req) {
    return req != nullptr && req->completed ? 1 : 0;
}

void tqReqFree_(tqRequest *req) {
    if (req == nullptr) return;
    free(req->replyBuf);
    free(req);
}

int ackAsyncReturnCode_(int s, TAVHeader *hdr) {
    int key = hdr->refCode;
    tqQueueEntry *e = requestQ != nullptr ? tqQueueSearchRelease_(&key, requestQ) : nullptr;
    if (e == nullptr) {
        tqerrno = TQE_PROTOC_GAX;
        return -1;
    }
    tqRequest *req = (tqRequest *)e->data;
    tqQueueEntryDestroy_(e, requestQ);
    req->completed = 1;
    req->rc = hdr->opCode;
    /* The reply data are decoded by the version of the reply that carries
     * them. */
    tav_gax_version = hdr->version;
    if (hdr->length != 0) {
        if (!fitsCap(hdr->length)) {
            tqerrno = TQE_PROTOC_GAX;
            return -1;
        }
        req->replyBuf = (char *)malloc(hdr->length);
        if (req->replyBuf == nullptr) {
            tqerrno = TQE_MALLOC;
            return -1;
        }
        if (b_read_fix(s, req->replyBuf, hdr->length) != (int)hdr->length) {
            FREEUP(req->replyBuf);
            tqerrno = TQE_MSG_SYS;
            return -1;
        }
        req->replyLen = (int)hdr->length;
    }
    int rc = 0;
    if (req->replyHandler != nullptr) rc = req->replyHandler(req);
    FREEUP(req->replyBuf);
    req->replyLen = 0;
    if (req->appHandler != nullptr) rc = req->appHandler(req, req->appExtra);
    return rc;
}

int tqReqWait_(tqRequest *req) {
    if (req == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (req->completed) return 0;
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    if (expectReturnCode_(req->connfd, req->seqno, &hdr) < 0) return -1;
    return ackAsyncReturnCode_(req->connfd, &hdr) < 0 ? -1 : 0;
}

/* ---- Task messages ---- */

int enqueueTaskMsg_(int s, int rtid, TAVHeader *hdr) {
    tidEntry *t = tid_find(rtid);
    if (t == nullptr) return -1;
    tMsg *m = (tMsg *)calloc(1, sizeof *m);
    if (m == nullptr) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    if (s < 0) {
        m->type = TMSG_LOSTCONN;
    } else {
        int status = hdr->reserved1 != 0 ? hdr->reserved1 : (int)hdr->reserved0;
        if (status == -1 && hdr->length == 0) {
            m->type = TMSG_EOF;
        } else {
            m->type = TMSG_DATA;
            if (!fitsCap(hdr->length)) {
                free(m);
                tqerrno = TQE_PROTOC_GAX;
                return -1;
            }
            m->data = (char *)malloc(hdr->length > 0 ? hdr->length : 1);
            if (m->data == nullptr) {
                free(m);
                tqerrno = TQE_MALLOC;
                return -1;
            }
            if (hdr->length > 0 && b_read_fix(s, m->data, hdr->length) != (int)hdr->length) {
                tMsgDestroy_(m);
                tqerrno = TQE_MSG_SYS;
                return -1;
            }
            m->len = (int)hdr->length;
        }
    }
    if (t->msgQueue == nullptr || tqQueueDataAppend_(m, t->msgQueue) < 0) {
        /* A task without a queue keeps nothing. */
        tMsgDestroy_(m);
        return t->msgQueue == nullptr ? 0 : -1;
    }
    return 0;
}

int tqMsgRdy_(int rtid, int *len) {
    tidEntry *t = tidFindIgnoreConn_(rtid);
    if (t == nullptr) return -1;
    tMsg *m = t->msgQueue != nullptr ? (tMsg *)tqQueueDataGet_(0, t->msgQueue) : nullptr;
    if (m == nullptr) return 0;
    if (len != nullptr) *len = m->len;
    return 1;
}

int tqMsgRcv_(int rtid, char *buf, int len) {
    for (;;) {
        tidEntry *t = tidFindIgnoreConn_(rtid);
        if (t == nullptr) return -1;
        if (t->isEOF) {
            tqerrno = TQE_NO_RCHILD;
            return -1;
        }
        void *data = nullptr;
        if (t->msgQueue != nullptr && tqQueueDequeueData_(t->msgQueue, &data)) {
            tMsg *m = (tMsg *)data;
            int rc;
            if (m->len > len) {
                tqerrno = TQE_MSG_SYS;
                rc = -1;
            } else if (m->type == TMSG_LOSTCONN) {
                tqerrno = TQE_LOSTCON;
                rc = -1;
            } else if (m->type == TMSG_EOF) {
                t->isEOF = 1;
                rc = 0;
            } else {
                if (m->len > 0) memcpy(buf, m->data, (size_t)m->len);
                rc = m->len;
            }
            tMsgDestroy_(m);
            return rc;
        }
        if (t->sock < 0) {
            tqerrno = TQE_LOSTCON;
            tid_remove(rtid);
            return -1;
        }
        int ready = 0;
        if (tqMsgWait_(1, &rtid, &ready, 0, nullptr, nullptr, nullptr, nullptr, 0) < 0) return -1;
        if (ready == 0) return -1;
    }
}

namespace {

/* Writes a task-message header and the data on a connection.  -1 on a
 * failed write (with *pipe set for a broken pipe). */
int sendRaw(int s, int opCode, int reserved, const char *data, int len, bool *broken) {
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.opCode = (int16_t)opCode;
    hdr.version = TAV_HDR_VERSION;
    hdr.refCode = (uint16_t)gaxNextSN_();
    hdr.reserved0 = (int16_t)reserved;
    hdr.reserved1 = reserved;
    hdr.length = (uint32_t)len;
    std::string host = sockHost(s);
    if (host != TAV_HOST_NULL) _setcurseqno_(host.c_str(), hdr.refCode);
    char buf[TAV_HDR_ENHANCED_LEN];
    XDR x;
    tq_xdrMemCreate(&x, buf, (u_int)getTavHeaderLen(), XDR_ENCODE);
    bool_t ok = xdr_TAVHeader(&x, &hdr);
    u_int n = xdr_getpos(&x);
    xdr_destroy(&x);
    if (!ok) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    SigBlock blocked;
    errno = 0;
    if (b_write_fix(s, buf, n) != (int)n || (len > 0 && b_write_fix(s, data, (unsigned)len) != len)) {
        *broken = errno == EPIPE;
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    return 0;
}

} // namespace

int tqMsgSnd_(int rtid, char *buf, int len) {
    tidEntry *t = tid_find(rtid);
    if (t == nullptr) return -1;
    if (len < 0 || (len > 0 && buf == nullptr)) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    bool broken = false;
    int s = t->sock;
    if (sendRaw(s, GAX_TASK_MSG, rtid, buf, len, &broken) < 0) {
        if (broken) {
            std::string host = sockHost(s);
            close(s);
            t->sock = -1;
            _lostconnection_(host.c_str());
            tqerrno = TQE_LOSTCON;
        }
        return -1;
    }
    return ackReturnCode_(s) < 0 ? -1 : len;
}

int tqMsgSnd2_(int *s, int opCode, char *buf, int len) {
    if (s == nullptr || *s < 0 || len < 0 || (len > 0 && buf == nullptr)) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    bool broken = false;
    if (sendRaw(*s, opCode, -1, buf, len, &broken) < 0) {
        if (broken) {
            /* The caller's variable is the only handle on the socket: it is
             * closed here, and its host connects anew next time, rather than
             * finding a dead (or reused) descriptor in the table. */
            dropConnection(*s, sockHost(*s));
            *s = -1;
            tqerrno = TQE_LOSTCON;
        }
        return -1;
    }
    return ackReturnCode_(*s) < 0 ? -1 : len;
}

int tqMsgWait_(int ntids, int *tids, int *nready, int nfds, int *fds, int *nreadyFds, int *readyFds,
               struct timeval *timeout, int) {
    if ((nready == nullptr && nreadyFds == nullptr) || (tids == nullptr && fds == nullptr) ||
        (ntids <= 0 && nfds <= 0))
        return 0;
    if (tids == nullptr) ntids = 0;
    if (fds == nullptr) nfds = 0;
    for (int i = 0; i < nfds && readyFds != nullptr; i++)
        readyFds[i] = -1;
    struct rlimit rl;
    long maxFd = getrlimit(RLIMIT_NOFILE, &rl) == 0 ? (long)rl.rlim_cur : FD_SETSIZE;
    long bound = maxFd > 1024 ? 1023 : maxFd;
    if (bound > FD_SETSIZE) bound = FD_SETSIZE;
    for (;;) {
        fd_set rd;
        FD_ZERO(&rd);
        int taskReady = 0, fdReady = 0, added = 0;
        if (nready != nullptr) *nready = 0;
        if (nreadyFds != nullptr) *nreadyFds = 0;
        for (int i = 0; i < nfds; i++) {
            if (fds[i] < 0 || fds[i] >= bound) {
                tqerrno = TQE_BAD_ARGS;
                return -1;
            }
            FD_SET(fds[i], &rd);
            added++;
        }
        for (int i = 0; i < ntids; i++) {
            if (tqMsgRdy_(tids[i], nullptr) > 0) {
                taskReady++;
                continue;
            }
            tidEntry *t = tid_find(tids[i]);
            if (t == nullptr) return -1;
            if (t->sock < 0 || t->sock >= bound) {
                tqerrno = TQE_BAD_ARGS;
                return -1;
            }
            FD_SET(t->sock, &rd);
            added++;
        }
        if (taskReady > 0) {
            if (nready != nullptr) *nready = taskReady;
            return 0;
        }
        if (added == 0) return 0;
        struct timeval tv, *tvp = nullptr;
        if (timeout != nullptr) {
            tv = *timeout;
            tvp = &tv;
        }
        int n = select((int)bound, &rd, nullptr, nullptr, tvp);
        if (n < 0) {
            if (errno == EINTR) continue;
            tqerrno = TQE_SELECT_SYS;
            return -1;
        }
        for (int i = 0; i < nfds; i++) {
            if (!FD_ISSET(fds[i], &rd)) continue;
            if (readyFds != nullptr) readyFds[i] = fds[i];
            fdReady++;
        }
        if (nreadyFds != nullptr) *nreadyFds = fdReady;
        if (n == 0) return 0;
        for (int i = 0; i < ntids; i++) {
            tidEntry *t = tidFindIgnoreConn_(tids[i]);
            if (t == nullptr || t->sock < 0 || !FD_ISSET(t->sock, &rd)) continue;
            int s = t->sock;
            /* One header per socket and round: a second read from the same
             * socket could block when nothing more has come. */
            FD_CLR(s, &rd);
            char buf[TAV_HDR_ENHANCED_LEN];
            TAVHeader hdr;
            memset(&hdr, 0, sizeof hdr);
            XDR x;
            tq_xdrMemCreate(&x, buf, sizeof buf, XDR_DECODE);
            int rc = readDecodeHdr_(s, buf, readFix, &x, &hdr);
            xdr_destroy(&x);
            if (rc < 0) {
                int count = 0;
                int *ids = nullptr;
                if (tidSameConnection_(s, &count, &ids) == 0) {
                    for (int j = 0; j < count; j++)
                        enqueueTaskMsg_(-1, ids[j], nullptr);
                    free(ids);
                }
                taskReady += count;
                std::string host = t->hostname;
                dropConnection(s, host);
                continue;
            }
            if (hdr.opCode == GAX_TASK_MSG) {
                if (enqueueTaskMsg_(s, hdr.refCode, &hdr) < 0) return -1;
                taskReady++;
            } else if (ackAsyncReturnCode_(s, &hdr) < 0) {
                return -1;
            }
        }
        if (nready != nullptr) *nready = taskReady;
        if (taskReady > 0 || fdReady > 0) return 0;
    }
}

int tq_popen(void) {
    return 0;
}

int tq_pclose(void) {
    return 0;
}
