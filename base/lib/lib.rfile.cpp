/* Client of the remote file server task. */
#include "base/lib/lib.rfile.h"

#include <errno.h>
#include <fcntl.h>
#include <mntent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.gaxxdr.h"
#include "base/lib/lib.krb5.h"
#include "base/lib/lib.rex.h"
#include "base/lib/lib.rtask.h"
#include "base/lib/lib.xdr.h"
#include "kernel/modules/util/lib.dnscache.h"

rHostEnt *rHosts = nullptr;
int nrh = 0;
int maxnrh = RF_MAX_HOSTS;
int rxFlags = 0;

const int errno_map[RF_ERRNO_MAP_LEN] = {0,
                                         1,
                                         2,
                                         3,
                                         4,
                                         5,
                                         6,
                                         7,
                                         8,
                                         9,
                                         10,
                                         11,
                                         12,
                                         13,
                                         14,
                                         15,
                                         16,
                                         17,
                                         18,
                                         19,
                                         20,
                                         21,
                                         22,
                                         23,
                                         24,
                                         25,
                                         26,
                                         27,
                                         28,
                                         29,
                                         30,
                                         31,
                                         32,
                                         33,
                                         34,
                                         EAGAIN,
                                         EINPROGRESS,
                                         EALREADY,
                                         ENOTSOCK,
                                         EDESTADDRREQ,
                                         EMSGSIZE,
                                         EPROTOTYPE,
                                         ENOPROTOOPT,
                                         EPROTONOSUPPORT,
                                         ESOCKTNOSUPPORT,
                                         EOPNOTSUPP,
                                         EPFNOSUPPORT,
                                         EAFNOSUPPORT,
                                         EADDRINUSE,
                                         EADDRNOTAVAIL,
                                         ENETDOWN,
                                         ENETUNREACH,
                                         ENETRESET,
                                         ECONNABORTED,
                                         ECONNRESET,
                                         ENOBUFS,
                                         EISCONN,
                                         ENOTCONN,
                                         ESHUTDOWN,
                                         ETOOMANYREFS,
                                         ETIMEDOUT,
                                         ECONNREFUSED,
                                         ELOOP,
                                         ENAMETOOLONG,
                                         EHOSTDOWN,
                                         EHOSTUNREACH,
                                         ENOTEMPTY,
                                         ESTALE,
                                         EREMOTE,
                                         EDEADLK,
                                         ENOLCK,
                                         ENOSYS};

namespace {

struct ftSlot {
    rHostEnt *host;
    int rfd;
};

std::vector<ftSlot> *ft = nullptr;

constexpr int kHdrBuf = 72;
constexpr int kStatBuf = 16384;
constexpr int kOpenBuf = 4184;
constexpr int kPathBuf = RF_PATH_LEN + 256;

char hostname0[RF_HOSTNAME_LEN];
char hostname1[RF_HOSTNAME_LEN];

int readFix(int fd, char *buf, int len) {
    return b_read_fix(fd, buf, (unsigned)len);
}
/* A file server that has gone away must not end the client with SIGPIPE;
 * the write fails instead. */
int writeFix(int fd, char *buf, int len) {
    int done = 0;
    while (done < len) {
        ssize_t n = send(fd, buf + done, (size_t)(len - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done;
        done += (int)n;
    }
    return done;
}

bool_t xdrOneInt(XDR *xdrs, int *v, TAVHeader *) {
    return tq_xdrInt(xdrs, v);
}

bool_t xdrHostName(XDR *xdrs, char *buf, TAVHeader *hdr) {
    struct stringLen s = {buf, RF_HOSTNAME_LEN};
    return xdr_stringLen(xdrs, &s, hdr);
}

bool ensureTable() {
    if (ft != nullptr) return true;
    try {
        ft = new std::vector<ftSlot>(RF_TABLE_STEP, ftSlot{nullptr, -1});
    } catch (...) {
        ft = nullptr;
        tqerrno = TQE_MALLOC;
        return false;
    }
    return true;
}

/* The slot of a local descriptor in use, or null with tqerrno 3. */
ftSlot *slotOf(int fd) {
    if (ft == nullptr || fd < 0 || (size_t)fd >= ft->size() || (*ft)[(size_t)fd].host == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    return &(*ft)[(size_t)fd];
}

/* The slot of a read or write, whose buffer and count are checked too. */
ftSlot *dataSlot(int fd, const char *buf, int len) {
    ftSlot *slot = slotOf(fd);
    if (slot != nullptr && (len < 0 || (len > 0 && buf == nullptr))) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    return slot;
}

/* A negative reply code is the negated portable errno of the remote
 * failure. */
int remoteFailure(int opCode) {
    errno = errnoDecode_(-opCode);
    tqerrno = TQE_FILE_SYS;
    return -1;
}

/* One exchange on a host connection: the request, then the reply header
 * (and, with a codec, the reply body).  0, or -1 with tqerrno set. */
int exchange(int s, int op, void *body, xdrFunc_t codec, int sendBuf, TAVHeader *hdr, void *reply = nullptr,
             xdrFunc_t replyCodec = nullptr, int recvBuf = kHdrBuf) {
    std::vector<char> out((size_t)sendBuf);
    if (tqSendMsg_(s, op, 0, body, out.data(), sendBuf, codec, writeFix, nullptr) < 0) return -1;
    std::vector<char> in((size_t)recvBuf);
    memset(hdr, 0, sizeof *hdr);
    /* A failure reply carries no body. */
    TAVHeader peek;
    memset(&peek, 0, sizeof peek);
    XDR x;
    tq_xdrMemCreate(&x, in.data(), (u_int)recvBuf, XDR_DECODE);
    int rc = readDecodeHdr_(s, in.data(), readFix, &x, &peek);
    if (rc < 0) {
        xdr_destroy(&x);
        return -1;
    }
    *hdr = peek;
    if (peek.opCode >= 0 && reply != nullptr && replyCodec != nullptr && peek.length > 0) {
        xdr_setpos(&x, 0);
        rc = readDecodeMsg_(s, in.data(), &peek, readFix, &x, reply, replyCodec, nullptr);
        if (rc < 0) {
            xdr_destroy(&x);
            return -1;
        }
    }
    xdr_destroy(&x);
    return 0;
}

/* Reads and drops n bytes the peer sent beyond what the caller can take. */
bool drain(int s, uint32_t n) {
    if (n > TQ_XDR_MAX_BYTES) return false;
    char sink[4096];
    while (n > 0) {
        unsigned k = n < sizeof sink ? n : (unsigned)sizeof sink;
        if (b_read_fix(s, sink, k) != (int)k) return false;
        n -= k;
    }
    return true;
}

/* A host name cut to the static buffer it is returned in. */
char *copyName(char *dst, size_t size, const char *src) {
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
    return dst;
}

rHostEnt *findHost(const char *official) {
    for (rHostEnt *e = rHosts; e != nullptr; e = e->next)
        if (equalHost_(e->hostName, official)) return e;
    return nullptr;
}

bool officialName(const char *host, char *buf, int size) {
    if (host == nullptr || ns_getHostNameByName_(host, buf, size) == nullptr) {
        tqerrno = TQE_BAD_HOSTNAME;
        return false;
    }
    return true;
}

/* Frees a host entry that is no longer in the list. */
void releaseHost(rHostEnt *e) {
    if (ft != nullptr)
        for (ftSlot &s : *ft)
            if (s.host == e) s = ftSlot{nullptr, -1};
    free(e->hostName);
    free(e);
}

/* A path request (stat, mount host, unlink) to the host's server. */
int pathRequest(const char *host, const char *path, int op, TAVHeader *hdr, void *reply, xdrFunc_t codec,
                int recvBuf) {
    if (path == nullptr || strlen(path) >= RF_PATH_LEN) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    rHostEnt *e = rhConnect(host);
    if (e == nullptr) return -1;
    struct stringLen s = {(char *)path, RF_PATH_LEN};
    return exchange(e->sock, op, &s, (xdrFunc_t)xdr_stringLen2, kPathBuf + (int)strlen(path), hdr, reply,
                    codec, recvBuf);
}

} // namespace

int errnoEncode_(int err) {
    if (err < 0) return err;
    for (int i = 0; i < RF_ERRNO_MAP_LEN; i++)
        if (errno_map[i] == err) return i;
    return err > RF_ERRNO_MAP_LEN - 1 ? err : 0;
}

int errnoDecode_(int portable) {
    if (portable < 0 || portable >= RF_ERRNO_MAP_LEN) return portable;
    return errno_map[portable];
}

rHostEnt *rhConnect(const char *host) {
    const char *fwd = tavbaseParams_[TAVBASE_KRB_TGT_FWD].paramValue;
    if (fwd != nullptr && strcasecmp(fwd, "Y") == 0) base_setTGTdataenv();
    if (!ensureTable()) return nullptr;
    char official[1025];
    if (!officialName(host, official, sizeof official)) return nullptr;
    rHostEnt *e = findHost(official);
    if (e != nullptr) {
        e->lastUse = time(nullptr);
        return e;
    }
    char *argv[] = {(char *)RF_SERVER_NAME, nullptr};
    int tid = tq_rtask(official, argv, rxFlags | RTASK_PORT);
    if (tid < 0) return nullptr;
    int sock = tq_conntaskport(tid);
    if (sock < 0) return nullptr;
    if (nrh >= maxnrh && rHosts != nullptr) {
        rHostEnt *victim = nullptr;
        for (rHostEnt *c = rHosts->next; c != nullptr; c = c->next)
            if (c->nOpen == 0 && (victim == nullptr || c->lastUse < victim->lastUse)) victim = c;
        if (victim != nullptr && rhTerminate(victim->hostName) < 0) {
            close(sock);
            return nullptr;
        }
    }
    e = (rHostEnt *)calloc(1, sizeof *e);
    if (e == nullptr || (e->hostName = strdup(official)) == nullptr) {
        free(e);
        close(sock);
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    e->sock = sock;
    e->lastUse = time(nullptr);
    e->next = rHosts;
    rHosts = e;
    nrh++;
    return e;
}

int rhTerminate(const char *host) {
    char official[1025];
    if (!officialName(host, official, sizeof official)) return -1;
    rHostEnt **link = &rHosts;
    while (*link != nullptr && !equalHost_((*link)->hostName, official))
        link = &(*link)->next;
    rHostEnt *e = *link;
    if (e == nullptr) {
        tqerrno = TQE_BAD_HOSTNAME;
        return -1;
    }
    *link = e->next;
    char buf[kHdrBuf];
    tqSendMsg_(e->sock, RF_TERMINATE, 0, nullptr, buf, sizeof buf, nullptr, writeFix, nullptr);
    close(e->sock);
    releaseHost(e);
    nrh--;
    return 0;
}

int tq_rfterminate(const char *host) {
    rhTerminate(host);
    return 0;
}

int tq_rfcontrol(int command, int value) {
    if (command == RF_CMD_MAXHOSTS && value >= 1) {
        maxnrh = value;
        return 0;
    }
    if (command == RF_CMD_RXFLAGS) {
        rxFlags = value;
        return 0;
    }
    tqerrno = TQE_BAD_ARGS;
    return -1;
}

int tq_ropen(const char *host, const char *path, int flags, int mode) {
    if (path == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    rHostEnt *e = rhConnect(host);
    if (e == nullptr) return -1;
    size_t fd = 0;
    while (fd < ft->size() && (*ft)[fd].host != nullptr)
        fd++;
    if (fd == ft->size()) {
        try {
            ft->resize(ft->size() + RF_TABLE_STEP, ftSlot{nullptr, -1});
        } catch (...) {
            tqerrno = TQE_MALLOC;
            return -1;
        }
    }
    ropenReq req;
    memset(&req, 0, sizeof req);
    req.path = (char *)path;
    req.flags = flags;
    req.mode = mode;
    TAVHeader hdr;
    if (exchange(e->sock, RF_OPEN, &req, (xdrFunc_t)xdr_ropenReq, kOpenBuf + (int)strlen(path), &hdr) < 0)
        return -1;
    if (hdr.opCode < 0) return remoteFailure(hdr.opCode);
    (*ft)[fd] = ftSlot{e, hdr.opCode};
    e->nOpen++;
    return (int)fd;
}

int tq_rclose(int fd) {
    ftSlot *slot = slotOf(fd);
    if (slot == nullptr) return -1;
    rHostEnt *e = slot->host;
    int rfd = slot->rfd;
    TAVHeader hdr;
    if (exchange(e->sock, RF_CLOSE, &rfd, (xdrFunc_t)xdrOneInt, kHdrBuf, &hdr) < 0) return -1;
    *slot = ftSlot{nullptr, -1};
    e->nOpen--;
    if (e->nOpen == 0 && nrh > maxnrh) {
        std::string name = e->hostName;
        rhTerminate(name.data());
    }
    return hdr.opCode < 0 ? remoteFailure(hdr.opCode) : 0;
}

int tq_rwrite(int fd, char *buf, int len) {
    ftSlot *slot = dataSlot(fd, buf, len);
    if (slot == nullptr) return -1;
    int s = slot->host->sock;
    rrdwrReq req = {slot->rfd, len};
    char out[kHdrBuf + 16];
    if (tqSendMsg_(s, RF_WRITE, 0, &req, out, sizeof out, (xdrFunc_t)xdr_rrdwrReq, writeFix, nullptr) < 0)
        return -1;
    if (len > 0 && writeFix(s, buf, len) != len) {
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    char in[kHdrBuf];
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    if (tqRecvMsg_(s, in, sizeof in, &hdr, nullptr, nullptr, readFix) < 0) return -1;
    if (hdr.opCode < 0) return remoteFailure(hdr.opCode);
    return (int)hdr.length;
}

int tq_rread(int fd, char *buf, int len) {
    ftSlot *slot = dataSlot(fd, buf, len);
    if (slot == nullptr) return -1;
    int s = slot->host->sock;
    rrdwrReq req = {slot->rfd, len};
    TAVHeader hdr;
    if (exchange(s, RF_READ, &req, (xdrFunc_t)xdr_rrdwrReq, kHdrBuf + 16, &hdr) < 0) return -1;
    if (hdr.opCode < 0) return remoteFailure(hdr.opCode);
    /* The count is the peer's: the caller's buffer takes at most what it
     * asked for, and the rest is read off the connection and dropped so
     * that the next reply starts where it should. */
    uint32_t take = hdr.length < (uint32_t)len ? hdr.length : (uint32_t)len;
    if ((take > 0 && b_read_fix(s, buf, take) != (int)take) || !drain(s, hdr.length - take)) {
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    return (int)take;
}

off_t tq_rlseek(int fd, off_t offset, int whence) {
    ftSlot *slot = slotOf(fd);
    if (slot == nullptr) return -1;
    if (offset < INT32_MIN || offset > INT32_MAX) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    rlseekReq req = {slot->rfd, whence, (int)offset};
    TAVHeader hdr;
    if (exchange(slot->host->sock, RF_LSEEK, &req, (xdrFunc_t)xdr_rlseekReq, kHdrBuf + 16, &hdr) < 0)
        return -1;
    if (hdr.opCode < 0) return remoteFailure(hdr.opCode);
    return (off_t)hdr.length;
}

int tq_rfstat(int fd, struct stat *st) {
    ftSlot *slot = slotOf(fd);
    if (slot == nullptr) return -1;
    if (st == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    int rfd = slot->rfd;
    TAVHeader hdr;
    if (exchange(slot->host->sock, RF_FSTAT, &rfd, (xdrFunc_t)xdrOneInt, kHdrBuf, &hdr, st,
                 (xdrFunc_t)xdr_stat, kStatBuf) < 0)
        return -1;
    return hdr.opCode < 0 ? remoteFailure(hdr.opCode) : 0;
}

int tq_rstat(const char *host, const char *path, struct stat *st) {
    if (st == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    TAVHeader hdr;
    if (pathRequest(host, path, RF_STAT, &hdr, st, (xdrFunc_t)xdr_stat, kStatBuf) < 0) return -1;
    return hdr.opCode < 0 ? remoteFailure(hdr.opCode) : 0;
}

int tq_runlink(const char *host, const char *path) {
    TAVHeader hdr;
    if (pathRequest(host, path, RF_UNLINK, &hdr, hostname0, (xdrFunc_t)xdrHostName,
                    kHdrBuf + RF_HOSTNAME_LEN) < 0)
        return -1;
    return hdr.opCode < 0 ? remoteFailure(hdr.opCode) : 0;
}

char *tq_rgetmnthost(const char *host, const char *path) {
    TAVHeader hdr;
    hostname1[0] = '\0';
    if (pathRequest(host, path, RF_MNTHOST, &hdr, hostname1, (xdrFunc_t)xdrHostName,
                    kHdrBuf + RF_HOSTNAME_LEN) < 0)
        return nullptr;
    if (hdr.opCode < 0) {
        remoteFailure(hdr.opCode);
        return nullptr;
    }
    return hostname1;
}

char *tq_getmnthost(const char *path) {
    static char hostname[RF_HOSTNAME_LEN + 1];
    struct stat st;
    if (path == nullptr || stat(path, &st) < 0) return nullptr;
    if (!(st.st_mode & 0x8000) && !(st.st_mode & 0x4000)) return nullptr;
    std::string mtab = std::string(tqEtcDir_) + "/mtab";
    FILE *fp = setmntent(mtab.c_str(), "r");
    if (fp == nullptr) {
        perror("MOUNTED");
        return nullptr;
    }
    std::string fsname;
    bool found = false;
    while (struct mntent *m = getmntent(fp)) {
        if (strcmp(m->mnt_type, "ignore") == 0 || strcmp(m->mnt_type, "swap") == 0) continue;
        struct stat mst;
        if (stat(m->mnt_dir, &mst) < 0) continue;
        if (mst.st_dev == st.st_dev) {
            fsname = m->mnt_fsname;
            found = true;
            break;
        }
    }
    endmntent(fp);
    if (!found) return nullptr;
    size_t colon = fsname.find(':');
    if (colon == std::string::npos) {
        const char *me = tq_getmyhostname2();
        if (me == nullptr) return nullptr;
        return copyName(hostname, sizeof hostname, me);
    }
    std::string server = fsname.substr(0, colon);
    char official[1025];
    if (ns_getHostNameByName_(server.c_str(), official, sizeof official) == nullptr) return nullptr;
    return copyName(hostname, sizeof hostname, official);
}
