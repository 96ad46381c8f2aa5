/* Control records of the interactive I/O helper and the codecs of its
 * peers' records. */
#include "base/lib/lib.iowell.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.rusage.h"
#include "base/lib/lib.xdr.h"

int cli_iowell_fd[2] = {-1, -1};
int16_t iowell_ok_ = 0;

namespace {

bool writeInts(std::initializer_list<int> v) {
    std::vector<int> rec(v);
    return iowellSend_(rec.data(), (unsigned)(rec.size() * sizeof(int))) == 0;
}

bool writeData(const void *data, unsigned n) {
    return n == 0 || iowellSend_(data, n) == 0;
}

/* Waits for the helper's reply and reads it.  timeoutErr is the error of
 * a time-out (tq_stdinmode tells it apart from a failed wait). */
bool readReply(int reply[2], int timeoutErr) {
    struct timeval tv = {IOWELL_REPLY_WAIT, 0};
    int r = rd_select_(cli_iowell_fd[0], &tv);
    if (r <= 0) {
        tqerrno = r == 0 ? timeoutErr : TQE_SELECT_SYS;
        return false;
    }
    if (b_read_fix(cli_iowell_fd[0], (char *)reply, 2 * sizeof(int)) != (int)(2 * sizeof(int))) {
        tqerrno = TQE_MSG_SYS;
        return false;
    }
    return true;
}

/* The common end of an exchange: the reply must carry want; the code
 * special (when not 0) gives TQE_SETSTDIN_PARAM, anything else the
 * protocol error. */
int expect(int want, int special, int timeoutErr = TQE_SELECT_SYS) {
    int reply[2];
    if (!readReply(reply, timeoutErr)) return -1;
    if (reply[0] == want) return 0;
    tqerrno = special != 0 && reply[0] == special ? TQE_SETSTDIN_PARAM : TQE_IOWELL_PROTOC;
    return -1;
}

bool running() {
    if (iowell_ok_) return true;
    tqerrno = TQE_NIOS_DOWN;
    return false;
}

/* A simple request and its reply. */
int simple(int op, int value, int want, int special, int timeoutErr = TQE_SELECT_SYS) {
    if (!running()) return -1;
    tqAllSigsBlocked blocked;
    if (!blocked.ok) return -1;
    if (!writeInts({op, value})) {
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    return expect(want, special, timeoutErr);
}

} // namespace

int iowellSend_(const void *data, unsigned len) {
    /* A helper that has gone away must not end the client with SIGPIPE:
     * the signal would only wait, blocked, for the exchange to end. */
    const char *p = (const char *)data;
    while (len > 0) {
        ssize_t n = send(cli_iowell_fd[0], p, len, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        p += n;
        len -= (unsigned)n;
    }
    return 0;
}

int tq_stdinmode(int on) {
    return simple(on ? IOWELL_STDIN_ON : IOWELL_STDIN_OFF, 0, IOWELL_STDIN_OFF, 0, TQE_TIME_OUT);
}

int tq_donerex(void) {
    if (simple(IOWELL_DONE, 0, IOWELL_DONE, 0) < 0) return -1;
    iowell_ok_ = 0;
    return 0;
}

int tq_stoprex(void) {
    return simple(IOWELL_STOP, 0, IOWELL_DONE, 0);
}

int tq_iowellsync(int rtid) {
    if (!running()) return -1;
    if (rtid < 0) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    return simple(IOWELL_SYNC, rtid, IOWELL_SYNC_OK, IOWELL_SYNC);
}

int tq_setstdout(int on, char *format) {
    if (!running()) return -1;
    tqAllSigsBlocked blocked;
    if (!blocked.ok) return -1;
    int n = format != nullptr && *format != '\0' ? (int)strlen(format) + 1 : 0;
    if (!writeInts({IOWELL_SETSTDOUT, 8 + n, on, n}) || !writeData(format, (unsigned)n)) {
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    return expect(IOWELL_SETSTDOUT, IOWELL_STOP);
}

int tq_setstdin(int on, int *rpidlist, int len) {
    if (!running()) return -1;
    tqAllSigsBlocked blocked;
    if (!blocked.ok) return -1;
    if (len < 0 || len > IOWELL_MAX_STDIN || (len > 0 && rpidlist == nullptr)) {
        tqerrno = TQE_SETSTDIN_PARAM;
        return -1;
    }
    unsigned bytes = (unsigned)len * sizeof(int);
    if (!writeInts({IOWELL_SETSTDIN, 8 + (int)bytes, on, len}) || !writeData(rpidlist, bytes)) {
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    return expect(IOWELL_GETSTDIN, IOWELL_SETSTDIN);
}

int tq_getstdin(int on, int *rpidlist, int room) {
    if (!running()) return -1;
    tqAllSigsBlocked blocked;
    if (!blocked.ok) return -1;
    if (!writeInts({IOWELL_GETSTDIN, 4, on})) {
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    int reply[2];
    if (!readReply(reply, TQE_SELECT_SYS)) return -1;
    if (reply[0] != IOWELL_GETSTDIN) {
        tqerrno = TQE_IOWELL_PROTOC;
        return -1;
    }
    /* The byte count comes from the helper: a negative or ragged one, or
     * one beyond the cap of any counted block, is not a list at all. */
    int bytes = reply[1];
    if (bytes < 0 || bytes % (int)sizeof(int) != 0 || (unsigned)bytes > TQ_XDR_MAX_BYTES) {
        tqerrno = TQE_IOWELL_PROTOC;
        return -1;
    }
    std::vector<int> ids((size_t)bytes / sizeof(int));
    if (bytes > 0 && b_read_fix(cli_iowell_fd[0], (char *)ids.data(), (unsigned)bytes) != bytes) {
        tqerrno = TQE_MSG_SYS;
        return -1;
    }
    if (room < 0 || (size_t)room < ids.size() || (!ids.empty() && rpidlist == nullptr)) {
        tqerrno = TQE_RPIDLISTLEN;
        return -1;
    }
    if (!ids.empty()) memcpy(rpidlist, ids.data(), (size_t)bytes);
    return (int)ids.size();
}

/* ---- Codecs ---- */

bool_t xdr_iowellConnect(XDR *xdrs, iowellConnect *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &r->value1)) return FALSE;
    if (xdrs->x_op == XDR_DECODE && hdr != nullptr && hdr->version < 5) {
        r->value2 = r->value3 = -1;
        return TRUE;
    }
    return tq_xdrInt(xdrs, &r->value2) && tq_xdrInt(xdrs, &r->value3);
}

bool_t xdr_kvp(XDR *xdrs, kvp *r, TAVHeader *) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->key);
        FREEUP(r->value);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) r->key = r->value = nullptr;
    if (!xdr_var_string(xdrs, &r->key)) return FALSE;
    if (xdr_var_string(xdrs, &r->value)) return TRUE;
    if (xdrs->x_op == XDR_DECODE) FREEUP(r->key);
    return FALSE;
}

namespace {

void freePairs(kvp **pairs, int count) {
    if (*pairs == nullptr) return;
    XDR x;
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    for (int i = 0; i < count; i++)
        xdr_kvp(&x, &(*pairs)[i], nullptr);
    FREEUP(*pairs);
}

/* The pairs after their count has been coded. */
bool_t pairList(XDR *xdrs, int *count, kvp **pairs, TAVHeader *hdr) {
    if (xdrs->x_op == XDR_DECODE) {
        *pairs = nullptr;
        if (*count < 1) {
            *count = *count < 0 ? 0 : *count;
            return TRUE;
        }
        /* A pair holds its own length word and two string lengths. */
        *pairs = (kvp *)tq_xdrAlloc(xdrs, *count, 12, TQ_XDR_MAX_COUNT, sizeof(kvp), 0);
        if (*pairs == nullptr) {
            *count = 0;
            return FALSE;
        }
    } else if (*count > 0 && *pairs == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < *count; i++) {
        if (xdr_arrayElement(xdrs, &(*pairs)[i], hdr, (xdrFunc_t)xdr_kvp, nullptr)) continue;
        if (xdrs->x_op == XDR_DECODE) {
            freePairs(pairs, i);
            *count = 0;
        }
        return FALSE;
    }
    return TRUE;
}

int pairSize(const char *s) {
    return s == nullptr ? 8 : (int)((strlen(s) + 1) / 4) * 4 + 8;
}

int pairsSize(int count, const kvp *pairs) {
    int n = 0;
    for (int i = 0; pairs != nullptr && i < count; i++)
        n += 4 + pairSize(pairs[i].key) + pairSize(pairs[i].value);
    return n;
}

} // namespace

bool_t xdr_iowellConnectKVP(XDR *xdrs, iowellConnectKVP *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freePairs(&r->pairs, r->count);
        r->count = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) memset(r, 0, sizeof *r);
    if (!tq_xdrInt(xdrs, &r->value1) || !tq_xdrInt(xdrs, &r->value2) || !tq_xdrInt(xdrs, &r->value3) ||
        !tq_xdrInt(xdrs, &r->count))
        return FALSE;
    return pairList(xdrs, &r->count, &r->pairs, hdr);
}

bool_t xdr_iowellReplyKVP(XDR *xdrs, iowellReplyKVP *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freePairs(&r->pairs, r->count);
        r->count = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) r->pairs = nullptr;
    if (!tq_xdrInt(xdrs, &r->count)) return FALSE;
    return pairList(xdrs, &r->count, &r->pairs, hdr);
}

int xdrsize_iowellConnectKVP(const iowellConnectKVP *r) {
    return r == nullptr ? 0 : 16 + pairsSize(r->count, r->pairs);
}

int xdrsize_iowellReplyKVP(const iowellReplyKVP *r) {
    return r == nullptr ? 0 : 4 + pairsSize(r->count, r->pairs);
}

bool_t xdr_iowellStatus(XDR *xdrs, iowellStatus *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &r->code)) return FALSE;
    if (r->code != 1) return TRUE;
    if (!tq_xdrInt(xdrs, &r->value)) return FALSE;
    tavRusage tav;
    if (xdrs->x_op == XDR_ENCODE) tq_ruunix2tav(&r->ru, &tav);
    if (!xdr_arrayElement(xdrs, &tav, hdr, (xdrFunc_t)xdr_tavRusage, nullptr)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) tq_rutav2unix(&tav, &r->ru);
    return TRUE;
}
