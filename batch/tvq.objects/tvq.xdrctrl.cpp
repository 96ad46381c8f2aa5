/* Control and job requests: daemon and host control, job peek, switch,
 * move and migration. */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.objects/tvq.xdrctrl.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.util.h"

using namespace tvqobj;

namespace {

/* The name buffer of decoded control requests, made on the first decode. */
char *sp = nullptr;

/* Decode storage of the migration request, released by its next call. */
std::vector<int> longPos;
char *shortAskedHosts = nullptr; /* short count buffers of MIGREQ_HOSTBUF + 1 bytes */
// Owns the heap strings that xdr_var_string made for the long names. Entry k belongs at the
// position held in longPos[k].
std::vector<char *> longAskedHosts;
// Borrows its pointers: each one leads into shortAskedHosts or to a string of longAskedHosts. A
// decoded askedHosts is this vector's own array, so the vector must not change while the record is
// in use.
std::vector<char *> rebuilt;

// Clearing rebuilt frees no names, since they go with the two stores it points into. Encoding uses
// longPos too, as scratch for the positions of the long names.
void releaseMigStorage() {
    longPos.clear();
    FREEUP(shortAskedHosts);
    for (char *h : longAskedHosts)
        free(h);
    longAskedHosts.clear();
    rebuilt.clear();
}

// The default is a heap string, so the free pass can release it exactly like one read from the
// wire.
bool emptyString(char **s) {
    *s = putstr_("");
    return *s != nullptr;
}

/* The two halves of a job ID, with the index read from version 8. */
bool jobNumber(XDR *xdrs, int64_t jobId, int *num, int *idx) {
    // Encoding splits the ID and writes only the number here. The index waits in the caller's
    // variable until jobIndex writes it further on in the record; decoding leaves it untouched.
    if (xdrs->x_op == XDR_ENCODE) jobId64To32(jobId, num, idx);
    return tq_xdrInt(xdrs, num);
}

// Encoding writes the index whatever the version; only the reading is gated. A job ID from a peer
// below 8 gets index 0.
bool jobIndex(XDR *xdrs, int *idx, TAVHeader *hdr) {
    if (xdrs->x_op == XDR_DECODE && !tvqXdrFrom(hdr, 8)) {
        *idx = 0;
        return true;
    }
    return tq_xdrInt(xdrs, idx);
}

} // namespace

bool_t xdr_controlReq(XDR *xdrs, struct controlReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    // Only the message is freed: a decoded name is the codec's shared buffer, not the record's
    // own.
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->message);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        // One buffer serves all decodes, so the name of an earlier request is overwritten by the
        // next decode. Copy it if it must last.
        if (!sp && !(sp = (char *)calloc(1, CTRLREQ_NAMELEN + 1))) return FALSE;
        r->name = sp;
        r->message = nullptr;
    }
    if (!tq_xdrInt(xdrs, &r->opCode) || !r->name || !fixedString(xdrs, r->name, CTRLREQ_NAMELEN))
        return FALSE;
    // The message is gated in both directions: below 13 it is not written either, and the decoder
    // supplies "".
    if (tvqXdrFrom(hdr, 13)) return xdr_var_string(xdrs, &r->message);
    return !dec || emptyString(&r->message);
}

bool_t xdr_ctrlReqHostList(XDR *xdrs, struct ctrlReqHostList *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // The hosts go before the count is cleared, because strList needs the count to find them.
        strList(xdrs, r->numHosts, &r->hosts);
        r->numHosts = 0;
        FREEUP(r->message);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // Both pointers start null, so a failure further down never hands a stale pointer to the
        // free pass.
        r->hosts = nullptr;
        r->message = nullptr;
    }
    if (!tq_xdrInt(xdrs, &r->opCode) || !tq_xdrInt(xdrs, &r->numHosts)) return FALSE;
    if (!strList(xdrs, r->numHosts, &r->hosts)) {
        if (xdrs->x_op == XDR_DECODE) r->numHosts = 0;
        return FALSE;
    }
    if (xdr_var_string(xdrs, &r->message)) return TRUE;
    // The hosts are complete by now, so the free branch above releases them. The null header does
    // no harm, as this codec does not look at it.
    if (xdrs->x_op == XDR_DECODE) xdr_tavfree((xdrFunc_t)xdr_ctrlReqHostList, r, nullptr);
    return FALSE;
}

bool_t xdr_jobPeekReq(XDR *xdrs, struct jobPeekReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    return xdr_jobID(xdrs, &r->jobId, hdr);
}

bool_t xdr_jobPeekReply(XDR *xdrs, struct jobPeekReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->outFile);
        FREEUP(r->v2);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        r->v2 = nullptr;
        if (!(r->outFile = (char *)calloc(1, JOBPEEK_FILELEN))) return FALSE;
    }
    // Encoding needs a buffer from the caller. In both directions the name is held to
    // JOBPEEK_WIRELEN, well inside the larger decode buffer.
    bool ok = r->outFile && fixedString(xdrs, r->outFile, JOBPEEK_WIRELEN);
    // Encoding writes v2 for every version; decoding reads it from 8 and otherwise makes the ""
    // default.
    if (ok) ok = (!dec || tvqXdrFrom(hdr, 8)) ? xdr_var_string(xdrs, &r->v2) : emptyString(&r->v2);
    if (!ok && dec) {
        FREEUP(r->outFile);
        FREEUP(r->v2);
    }
    return ok;
}

bool_t xdr_jobSwitchReq(XDR *xdrs, struct jobSwitchReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int num = 0, idx = 0;
    // The wire order is number, queue, index. The two halves of the ID stand apart, so the ID is
    // joined only after both have arrived.
    if (!jobNumber(xdrs, r->jobId, &num, &idx) || !fixedString(xdrs, r->queue, JOBSWITCH_QUEUELEN) ||
        !jobIndex(xdrs, &idx, hdr))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) jobId32To64(&r->jobId, num, idx);
    return TRUE;
}

bool_t xdr_jobMoveReq(XDR *xdrs, struct jobMoveReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int num = 0, idx = 0;
    // As in the switch request, the index comes last, here after the position.
    if (!tq_xdrInt(xdrs, &r->opCode) || !jobNumber(xdrs, r->jobId, &num, &idx) ||
        !tq_xdrInt(xdrs, &r->position) || !jobIndex(xdrs, &idx, hdr))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) jobId32To64(&r->jobId, num, idx);
    return TRUE;
}

bool_t xdr_migReq(XDR *xdrs, struct migReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    // Every call starts by dropping the storage, encode and free included, so the askedHosts of an
    // earlier decode end here.
    releaseMigStorage();
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->v6);
        r->askedHosts = nullptr;
        r->numAskedHosts = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    bool withLong = tvqXdrFrom(hdr, 22);
    if (dec) {
        r->askedHosts = nullptr;
        r->numAskedHosts = 0;
        r->v6 = nullptr;
    }
    // On decode the record must not keep pointers into storage that has just been released. On
    // encode the record is the caller's and stays as it is.
    auto fail = [&]() {
        if (dec) {
            releaseMigStorage();
            r->askedHosts = nullptr;
            r->numAskedHosts = 0;
            FREEUP(r->v6);
        }
        return FALSE;
    };
    int num = 0, idx = 0;
    if (!jobNumber(xdrs, r->jobId, &num, &idx) || !tq_xdrInt(xdrs, &r->options)) return fail();
    int nShort = 0;
    if (!dec) {
        // Checks every name before the loops below take its length, and notes where the long ones
        // stand. With three hosts of which only the second has 70 characters, longPos is {1} and
        // nShort is 2.
        for (int i = 0; i < r->numAskedHosts; i++) {
            if (!r->askedHosts || !r->askedHosts[i]) return FALSE;
            if (strlen(r->askedHosts[i]) > MIGREQ_SHORTHOST) longPos.push_back(i);
        }
        nShort = r->numAskedHosts - (int)longPos.size();
    }
    if (!tq_xdrInt(xdrs, &nShort) || nShort < 0) return fail();
    constexpr size_t kBuf = MIGREQ_HOSTBUF + 1;
    if (dec && nShort > 0 &&
        !(shortAskedHosts = (char *)tq_xdrAlloc(xdrs, nShort, 4, TQ_XDR_MAX_COUNT, kBuf, 0)))
        return fail();
    // Decoding counts filled slots up to nShort; encoding walks all hosts and skips the long ones.
    // Slot s starts at byte s * 65 of the block.
    for (int i = 0, s = 0; dec ? s < nShort : i < r->numAskedHosts; i++) {
        if (!dec && strlen(r->askedHosts[i]) > MIGREQ_SHORTHOST) continue;
        char *buf = dec ? shortAskedHosts + (size_t)s * kBuf : r->askedHosts[i];
        if (!tq_xdrString(xdrs, &buf, MIGREQ_HOSTBUF)) return fail();
        s++;
    }
    if (!jobIndex(xdrs, &idx, hdr)) return fail();
    if (dec) jobId32To64(&r->jobId, num, idx);
    int nLong = (int)longPos.size();
    if (withLong) {
        if (!tq_xdrInt(xdrs, &nLong) || nLong < 0) return fail();
        long left = tq_xdrRemaining(xdrs);
        // Bounds the count before the loop trusts it: a pair takes at least 8 bytes, its position
        // and the string's length word, so 10 pairs need 80. A negative remainder skips the size
        // test.
        if (dec && (nLong > (int)TQ_XDR_MAX_COUNT || (left >= 0 && (long)nLong * 8 > left))) return fail();
        for (int k = 0; k < nLong; k++) {
            int pos = dec ? 0 : longPos[k];
            char *name = dec ? nullptr : r->askedHosts[longPos[k]];
            if (!tq_xdrInt(xdrs, &pos) || !xdr_var_string(xdrs, &name)) return fail();
            // Each name is stored as soon as it is read, so that fail() can free it if a later
            // pair breaks off.
            if (dec) {
                longPos.push_back(pos);
                longAskedHosts.push_back(name);
            }
        }
    } else if (dec) {
        nLong = 0;
    }
    if (dec) {
        /* Position p takes the next long name when it is recorded at p, else
         * the next short one; every name must find its place. */
        int total = nShort + nLong, s = 0;
        size_t l = 0;
        for (int p = 0; p < total; p++) {
            // Positions must ascend without repeats, as the encoder writes them. With two short
            // names and longPos {1} the order is short 0, long 0, short 1; with {5} the short
            // names run out at p = 2 and the decode fails.
            if (l < longPos.size() && longPos[l] == p)
                rebuilt.push_back(longAskedHosts[l++]);
            else if (s < nShort)
                rebuilt.push_back(shortAskedHosts + (size_t)(s++) * kBuf);
            else
                return fail();
        }
        if (l != longPos.size()) return fail();
        r->numAskedHosts = total;
        r->askedHosts = rebuilt.empty() ? nullptr : rebuilt.data();
    }
    if (tvqXdrFrom(hdr, 26)) {
        if (!tq_xdrInt(xdrs, &r->v5)) return fail();
    } else if (dec) {
        r->v5 = -1;
    }
    // Unlike v5, which is gated in both directions, v6 is written for every version and only its
    // reading depends on 29.
    if (!dec || tvqXdrFrom(hdr, 29)) {
        if (!xdr_var_string(xdrs, &r->v6)) return fail();
    } else if (!emptyString(&r->v6)) {
        return fail();
    }
    return TRUE;
}

// Two integer words, then the hosts and the message. A null host array counts as no hosts.
int xdr_sizeCtrlReqHostList(const struct ctrlReqHostList *r) {
    if (!r) return 0;
    int size = 8;
    for (int i = 0; i < r->numHosts && r->hosts; i++)
        size += strSize(r->hosts[i]);
    return size + strSize(r->message);
}

// A fixed allowance plus the strings, which are the only part that varies.
int xdrsize_infoReq(const struct infoReq *r) {
    if (!r) return 0;
    int size = 32;
    for (int i = 0; i < r->numNames && r->names; i++)
        size += strSize(r->names[i]);
    return size + strSize(r->reqText);
}

// A constant will do because the queue name is bounded: two job words, a length word and 60
// characters come to 72 bytes.
int xdrsize_jobSwitchReq(void) {
    return 76;
}
