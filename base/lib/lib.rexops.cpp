/* Single requests about remote processes and their environment: signals,
 * resource usage, process ids, terminal settings, working directory,
 * environment and directory creation. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.conntbl.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.krb5.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.rex.h"

extern char **environ;

namespace {

std::string sockHost(int s) {
    char name[1025];
    gethostbysock_(s, name);
    return name;
}

void drop(int s, const char *host) {
    close(s);
    _lostconnection_(host);
}

/* The host's connection with its connect return code collected; with
 * connect, one is opened when there is none.  -1 otherwise. */
int ready(char *host, bool connect) {
    int socks[2];
    int s;
    if (_isconnected_(host, socks)) {
        s = socks[0];
    } else if (!connect) {
        tqerrno = TQE_LOSTCON;
        return -1;
    } else if ((s = tq_connect(host)) < 0) {
        return -1;
    }
    return gaxConnReady_(s, host) < 0 ? -1 : s;
}

/* Sends the request; a failed send closes and drops the connection. */
int send(int s, const char *host, int code, void *rec, int size, xdrFunc_t codec) {
    std::vector<char> buf((size_t)size);
    if (callGax_(s, code, rec, buf.data(), size, codec, nullptr, nullptr, nullptr) == 0) return 0;
    int err = tqerrno;
    drop(s, host);
    tqerrno = err;
    return -1;
}

/* Sends and collects the return code; a failed code drops the connection
 * unless keep is set. */
int exchange(int s, const char *host, int code, void *rec, int size, xdrFunc_t codec, bool keep = false) {
    if (send(s, host, code, rec, size, codec) < 0) return -1;
    if (ackReturnCode_(s) == 0) return 0;
    if (!keep) {
        int err = tqerrno;
        drop(s, host);
        tqerrno = err;
    }
    return -1;
}

/* Sends an asynchronous request and queues its handle. */
tqRequest *asyncRequest(int s, const char *host, int code, void *rec, xdrFunc_t codec, int tid, void *extra,
                        tqReqHandler_t handler, tqAppHandler_t app, void *arg) {
    if (send(s, host, code, rec, 84, codec) < 0) return nullptr;
    tqRequest *r = tqReqHandCreate_(tid, currentSN, s, extra, handler, app, arg);
    if (r == nullptr) return nullptr;
    if (requestQ == nullptr || tqQueueDataAppend_(r, requestQ) < 0) {
        tqReqFree_(r);
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    return r;
}

int waitAndFree(tqRequest *r) {
    if (r == nullptr) return -1;
    int rc = tqReqWait_(r);
    if (rc >= 0 && r->completed && gaxRC2TQErr_(r->rc) != 0) rc = -1;
    tqReqFree_(r);
    return rc;
}

/* The reply data of a request in a decode stream. */
template <typename F> int decodeReply(tqRequest *req, F f) {
    if (gaxRC2TQErr_(req->rc) != 0) return -1;
    TAVHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = (uint8_t)(tav_gax_version < 0 ? 0 : tav_gax_version);
    char empty[4] = {0};
    XDR x;
    tq_xdrMemCreate(&x, req->replyBuf != nullptr ? req->replyBuf : empty, (u_int)req->replyLen, XDR_DECODE);
    bool ok = f(&x, &hdr);
    xdr_destroy(&x);
    if (!ok) {
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    return 0;
}

struct Tty {
    bool captured = false;
    gaxStty tty;
};

Tty &ttyState() {
    static Tty t;
    return t;
}

} // namespace

/* ---- Signals ---- */

int sendSig_(char *host, int id, int sig, int options) {
    int socks[2];
    if (host == nullptr || !_isconnected_(host, socks)) {
        tqerrno = TQE_LOSTCON;
        return -1;
    }
    if (sig > 64) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    int s = socks[0];
    if (gaxConnReady_(s, host) < 0) return -1;
    gaxRKill k = {id, (options & RSIG_TASKID) ? 1 : 2, sig_encode(sig)};
    return exchange(s, host, GAX_RKILL, &k, 84, (xdrFunc_t)xdr_gaxRKill, (options & RSIG_KEEPCONN) != 0);
}

int tqRSig_(char *host, int id, int sig, int options) {
    if (options == 0) options = RSIG_TASKID;
    if (!(options & (RSIG_TASKID | RSIG_PID)) || id < 0) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (host != nullptr) return sendSig_(host, id, sig, options);
    connectEnt *list = nullptr;
    int n = _findmyconnections_(&list);
    /* The listing is overwritten by later look-ups: keep the names. */
    std::vector<std::string> hosts;
    for (int i = 0; i < n; i++)
        hosts.emplace_back(list[i].hostname);
    for (std::string &h : hosts)
        if (sendSig_(h.data(), 0, sig, options) < 0) return -1;
    return 0;
}

int tq_rkill(int rtid, int sig) {
    if (rtid < 0) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (rtid == 0) return tqRSig_(nullptr, 0, sig, RSIG_TASKID);
    tidEntry *t = tid_find(rtid);
    if (t == nullptr) return -1;
    std::string host = sockHost(t->sock);
    return tqRSig_(host.data(), rtid, sig, RSIG_TASKID);
}

/* ---- Resource usage ---- */

int rgetRusageCompletionHandler_(tqRequest *req) {
    struct jRusage *ru = (struct jRusage *)req->extra;
    return decodeReply(req, [ru](XDR *x, TAVHeader *h) {
        if (!xdr_jRusage2(x, ru, h)) return false;
        if (tav_gax_version > 33 && !xdr_jruKVP(x, ru, h)) {
            xdr_tavfree((xdrFunc_t)xdr_jRusage2, ru, h);
            return false;
        }
        return true;
    });
}

tqRequest *tqGetIRProcRusage_(char *host, int tid, int pid, struct jRusage *ru, tqAppHandler_t handler,
                              void *arg) {
    int s = ready(host, false);
    if (s < 0) return nullptr;
    gaxGetRusage g = {pid, 2, 0};
    return asyncRequest(s, host, GAX_RUSAGE, &g, (xdrFunc_t)xdr_gaxGetRusage, tid, ru,
                        rgetRusageCompletionHandler_, handler, arg);
}

int tqGetRProcRusage(char *host, int pid, struct jRusage *ru, int options) {
    int s = ready(host, false);
    if (s < 0) return -1;
    gaxGetRusage g = {pid, 2, options & 3};
    tqRequest *r = asyncRequest(s, host, GAX_RUSAGE, &g, (xdrFunc_t)xdr_gaxGetRusage, pid, ru,
                                rgetRusageCompletionHandler_, nullptr, nullptr);
    return waitAndFree(r) < 0 ? -1 : 0;
}

tqRequest *tqIRGetRusage_(int rtid, struct jRusage *ru, tqAppHandler_t handler, void *arg, int options) {
    tidEntry *t = tid_find(rtid);
    if (t == nullptr) return nullptr;
    std::string host = sockHost(t->sock);
    if (gaxConnReady_(t->sock, host.c_str()) < 0) return nullptr;
    gaxGetRusage g = {rtid, (options != 0 && !(options & 1)) ? 2 : 1, 0};
    return asyncRequest(t->sock, host.c_str(), GAX_RUSAGE, &g, (xdrFunc_t)xdr_gaxGetRusage, rtid, ru,
                        rgetRusageCompletionHandler_, handler, arg);
}

int tqRGetRusage(int rtid, struct jRusage *ru, int options) {
    return waitAndFree(tqIRGetRusage_(rtid, ru, nullptr, nullptr, options)) < 0 ? -1 : 0;
}

/* ---- Process ids ---- */

int rgetpidCompletionHandler_(tqRequest *req) {
    gaxGetpid g = {0, -1};
    if (decodeReply(req, [&g](XDR *x, TAVHeader *h) { return xdr_gaxGetpid(x, &g, h) != 0; }) < 0) return -1;
    if (req->extra != nullptr) *(int *)req->extra = g.pid;
    return g.pid;
}

namespace {

tqRequest *pidRequest(int s, int rtid, int pid, int *out) {
    std::string host = sockHost(s);
    if (gaxConnReady_(s, host.c_str()) < 0) return nullptr;
    gaxGetpid g = {rtid, pid};
    tqRequest *r = asyncRequest(s, host.c_str(), GAX_GETPID, &g, (xdrFunc_t)xdr_gaxGetpid, rtid, out,
                                rgetpidCompletionHandler_, nullptr, nullptr);
    return r;
}

int pidWait(tqRequest *r, int *out) {
    if (r == nullptr) return -1;
    int rc = tqReqWait_(r);
    tqReqFree_(r);
    return rc < 0 ? -1 : *out;
}

} // namespace

tqRequest *tqRGetpidAsync_(int rtid, int *pid) {
    tidEntry *t = tid_find(rtid);
    if (t == nullptr) return nullptr;
    return pidRequest(t->sock, rtid, -1, pid);
}

int tqRGetpid_(int rtid) {
    int pid = -1;
    return pidWait(tqRGetpidAsync_(rtid, &pid), &pid);
}

int tqRGetpgrp_(int s, int rtid, int pid) {
    int pgrp = -1;
    return pidWait(pidRequest(s, rtid, pid, &pgrp), &pgrp);
}

/* ---- Terminal settings ---- */

int do_rstty2_(int s, int fd, int echoOff, int async) {
    Tty &t = ttyState();
    if (!t.captured) {
        memset(&t.tty, 0, sizeof t.tty);
        if (tcgetattr(fd, &t.tty.attr) < 0) {
            tqerrno = TQE_BAD_ARGS;
            return -1;
        }
        if (tcgetpgrp(fd) != getpgrp()) {
            t.tty.attr.c_lflag |= ICANON | ECHO;
            t.tty.attr.c_cc[VEOF] = 4;
        }
        if (echoOff) t.tty.attr.c_lflag &= ~(tcflag_t)ECHO;
        ioctl(fd, TIOCGWINSZ, &t.tty.ws);
        t.captured = true;
    }
    std::string host = sockHost(s);
    int code = async ? GAX_SETTTY_ASYNC : GAX_SETTTY;
    if (async) return send(s, host.c_str(), code, &t.tty, 16384, (xdrFunc_t)xdr_gaxStty);
    return exchange(s, host.c_str(), code, &t.tty, 16384, (xdrFunc_t)xdr_gaxStty);
}

int do_rstty_(int s, int fd, int echoOff) {
    return do_rstty2_(s, fd, echoOff, 0);
}

int do_rstty1_(char *host, int async) {
    bool in = isatty(0), out = isatty(1);
    if (!in && !out) return 0;
    int fd = in ? 0 : 1;
    int s = ready(host, true);
    if (s < 0) return -1;
    return do_rstty2_(s, fd, !(in && out), async);
}

int rstty_(char *host) {
    return do_rstty1_(host, 0);
}

int rstty_async_(char *host) {
    return do_rstty1_(host, 1);
}

int tq_rstty(char *) {
    return 0;
}

/* ---- Working directory, environment, directories ---- */

int tq_chdir(char *host, char *dir) {
    int s = ready(host, true);
    if (s < 0) return -1;
    if (dir == nullptr ||
        !(dir[0] == '/' || (dir[0] != '\0' && dir[1] == ':') || (dir[0] == '\\' && dir[1] == '\\'))) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    gaxChdir c;
    if (strlen(dir) >= sizeof c.dir) {
        /* Too long for the record: the request cannot be encoded. */
        drop(s, host);
        tqerrno = TQE_BAD_XDR;
        return -1;
    }
    strcpy(c.dir, dir);
    if (send(s, host, GAX_CHDIR, &c, 4168, (xdrFunc_t)xdr_gaxChdir) < 0) return -1;
    if (ackReturnCode_(s) == 0) return 0;
    return tqerrno == TQE_DIR_ACCESS ? -2 : -1;
}

int rsetenv_(char *host, char **env, int mode) {
    static const char fname[] = "rsetenv_";
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    if (env == nullptr) return 0;
    int n = 0;
    while (env[n] != nullptr)
        n++;
    char **copy = (char **)calloc((size_t)n + 2, sizeof(char *));
    int size = 512;
    bool ok = copy != nullptr;
    for (int i = 0; ok && i < n; i++) {
        ok = (copy[i] = strdup(env[i])) != nullptr;
        if (ok) size += (int)(strlen(env[i]) / 4) * 4 + 8;
    }
    auto release = [&] {
        if (copy == nullptr) return;
        for (int i = 0; i < n; i++)
            free(copy[i]);
        free(copy);
    };
    if (!ok) {
        tq_syslog(LOG_ERR, "%s: calloc failed", fname);
        release();
        tqerrno = TQE_MALLOC;
        return -1;
    }
    int rc = -1;
    int s = ready(host, true);
    if (s >= 0) {
        if (mode == 2)
            rc = send(s, host, GAX_SETENV_ASYNC, &copy, size, (xdrFunc_t)xdr_gaxSetenv);
        else
            rc = exchange(s, host, GAX_SETENV, &copy, size, (xdrFunc_t)xdr_gaxSetenv);
    }
    release();
    return rc;
}

int tq_rsetenv(char *host) {
    const char *fwd = tavbaseParams_[TAVBASE_KRB_TGT_FWD].paramValue;
    if (fwd != nullptr && strcasecmp(fwd, "Y") == 0) base_setTGTdataenv();
    return rsetenv_(host, environ, 1);
}

int tq_rsetenv_async(char *host, char **env) {
    return rsetenv_(host, env, 2);
}

int tq_createdir(char *host, char *path) {
    int socks[2];
    bool temporary = !_isconnected_(host, socks);
    int s;
    if (temporary) {
        if ((s = tq_connect(host)) < 0) return -1;
        if (gaxConnReady_(s, host) < 0) return -1;
    } else {
        s = socks[0];
        if (connection_ok_ == nullptr || !tqBitIsSet(connection_ok_, s)) {
            if (connection_ok_ != nullptr) tqAddBit(connection_ok_, s);
            if (ackReturnCode_(s) < 0) return -1;
        }
    }
    int rc = exchange(s, host, GAX_CREATEDIR, &path, 4168, (xdrFunc_t)xdr_rcreatedir, true);
    if (temporary && tq_isconnected(host)) {
        int err = tqerrno;
        drop(s, host);
        tqerrno = err;
    }
    return rc;
}
