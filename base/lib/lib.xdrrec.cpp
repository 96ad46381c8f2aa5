/* Codecs of the records several protocols share. */
#include <initializer_list>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.string.h"
#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"

namespace {

// A null header counts as older than any version, so decoders that ask this take the branch for a
// field that was not sent.
bool versionAtLeast(const TAVHeader *hdr, int v) {
    return hdr != nullptr && hdr->version >= v;
}

// A clientXdrVersion of -1 passes every threshold. With 28, clientAtLeast(28) holds and
// clientAtLeast(29) does not, so the encoders below leave out the newer fields.
bool clientAtLeast(int v) {
    return clientXdrVersion == -1 || clientXdrVersion >= v;
}

/* A counted byte block whose length has already been read: checked
 * allocation, then the bytes (their own count at most len). */
bool_t decodeCred(XDR *xdrs, int len, char **data, int *outLen) {
    *data = nullptr;
    // Every failing return leaves *data null and *outLen untouched, so the callers reset their own
    // length.
    if (len < 0) return FALSE;
    if (len == 0) {
        // A zero length is still followed by the block's own count in the xdr_tavAuth layout. It
        // has to be consumed here, or the next field would be read four bytes early.
        u_int n = 0;
        char *p = nullptr;
        if (!tq_xdrBytes(xdrs, &p, &n, 0)) return FALSE;
        *outLen = 0;
        return TRUE;
    }
    char *buf = (char *)tq_xdrAlloc(xdrs, len, 1, TQ_XDR_MAX_BYTES, 1, 0);
    if (buf == nullptr) return FALSE;
    u_int n = (u_int)len;
    // n goes in as the announced length and comes back as the count really read. That count, not
    // len, is what the caller gets as its length.
    if (!tq_xdrBytes(xdrs, &buf, &n, (u_int)len)) {
        free(buf);
        return FALSE;
    }
    *data = buf;
    *outLen = (int)n;
    return TRUE;
}

// The unused header parameter gives this the three-argument shape that xdr_arrayElement calls
// through xdrFunc_t; the same goes for xdrIntElem.
bool_t xdrFiller(XDR *xdrs, int *v, TAVHeader *) {
    return tq_xdrInt(xdrs, v);
}

bool_t xdrIntElem(XDR *xdrs, int *v, TAVHeader *) {
    return tq_xdrInt(xdrs, v);
}

// fmt is a variable, so its conversions must match the fixed arguments by hand: a string, a long,
// an unsigned long and an int, in that order. The time is passed twice, for the decimal and the
// hexadecimal form.
void logTime(const char *fmt, const char *fn, int64_t t, int ver) {
    if (logclass & (LC_EXEC | LC_TRACE)) tq_syslog(LOG_DEBUG3, fmt, fn, (long)t, (unsigned long)t, ver);
}

} // namespace

// Wire order is uid, gid, user name, kind, then either a credential or a filler element, and last
// the options. The decoded credential is heap memory that belongs to the record and is given back
// by running this same function with XDR_FREE.
bool_t xdr_tavAuth(XDR *xdrs, struct tavAuth *auth, TAVHeader *hdr) {
    if (xdrs == nullptr || auth == nullptr) return FALSE;
    /* On decode the record holds no kind yet; it is read from the wire. */
    int kind = xdrs->x_op == XDR_DECODE ? CLIENT_NONE : (int)auth->kind;
    // On decode this is false for now, because kind starts as CLIENT_NONE. It is worked out again
    // once the real kind has been read.
    bool credKind = kind == CLIENT_DCE || kind == CLIENT_XCRED || kind == CLIENT_INTERNAL;
    if (xdrs->x_op == XDR_FREE) {
        if (kind == CLIENT_DCE)
            FREEUP(auth->k.authToken.data);
        else if (credKind)
            FREEUP(auth->k.xcred.data);
        return TRUE;
    }
    // tq_xdrString takes the address of a pointer, hence the local name; the text itself lives in
    // the record's own array and needs no freeing.
    if (xdrs->x_op == XDR_DECODE) auth->tavUserName[0] = '\0';
    char *name = auth->tavUserName;
    if (!tq_xdrInt(xdrs, &auth->uid) || !tq_xdrInt(xdrs, &auth->gid) ||
        !tq_xdrString(xdrs, &name, TAV_USERNAME_LEN) || !tq_xdrInt(xdrs, &kind))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        /* A kind outside the table cannot be held in the record. */
        if (kind < CLIENT_SETUID || kind > CLIENT_NONE) return FALSE;
        // The kind is stored before the credential is read, because the XDR_FREE branch picks the
        // pointer to free from auth->kind.
        auth->kind = (enum authKind)kind;
        credKind = kind == CLIENT_DCE || kind == CLIENT_XCRED || kind == CLIENT_INTERNAL;
    }
    if (credKind) {
        /* authToken and xcred share the same {len, data} layout. */
        int *len = kind == CLIENT_DCE ? &auth->k.authToken.len : &auth->k.xcred.len;
        char **data = kind == CLIENT_DCE ? &auth->k.authToken.data : &auth->k.xcred.data;
        // The length goes out twice, once as a plain int and once as the count of the byte block.
        // A credential of 10 bytes takes 4 + 4 + 12 bytes, since XDR pads the data to a multiple
        // of four.
        if (xdrs->x_op == XDR_ENCODE) {
            if (*len < 0 || (*len > 0 && *data == nullptr)) return FALSE;
            u_int n = (u_int)*len;
            if (!tq_xdrInt(xdrs, len) || !tq_xdrBytes(xdrs, data, &n, (u_int)*len)) return FALSE;
        } else {
            // The wire length is read into a local, and *len is set by decodeCred from the bytes
            // received. On failure pointer and length are both cleared, so the record does not
            // announce data it lacks.
            int n = 0;
            if (!tq_xdrInt(xdrs, &n) || !decodeCred(xdrs, n, data, len)) {
                *data = nullptr;
                *len = 0;
                return FALSE;
            }
        }
    } else {
        // Kinds without a credential carry one framed int in its place, so the stream still has an
        // element between kind and options.
        if (xdrs->x_op == XDR_ENCODE) auth->k.filler = 0;
        if (!xdr_arrayElement(xdrs, &auth->k.filler, hdr, (xdrFunc_t)xdrFiller, nullptr)) return FALSE;
    }
    bool ok = true;
    if (xdrs->x_op == XDR_ENCODE) {
        // Encoding sets this bit in the caller's record too, not just on the wire, and sends the
        // options whatever version the header has.
        auth->options |= 2;
        ok = tq_xdrInt(xdrs, &auth->options);
    } else if (versionAtLeast(hdr, 6)) {
        ok = tq_xdrInt(xdrs, &auth->options);
    } else {
        // A header older than version 6, or none, means no options are read; -1 marks them as not
        // received.
        auth->options = -1;
    }
    // A credential may already have been allocated when the options fail to decode, so it is
    // released here. Encode skips this, since the data is then the caller's.
    if (!ok && xdrs->x_op == XDR_DECODE) xdr_tavfree((xdrFunc_t)xdr_tavAuth, auth, hdr);
    return ok;
}

// An estimate for sizing a buffer. The name is rounded up and the credential down: a 5-character
// name with a 10-byte credential gives 8 + 48 + 8 = 64. The int fields and counts take 28 bytes,
// so the rest of the 48 covers what the rounding down leaves out.
int xdr_tavAuthSize(const struct tavAuth *auth) {
    if (auth == nullptr) return 0;
    int r = ((int)boundedLength(auth->tavUserName, TAV_USERNAME_LEN) + 3) & ~3;
    switch (auth->kind) {
    case CLIENT_DCE: return r + 48 + (auth->k.authToken.len & ~3);
    case CLIENT_XCRED:
    case CLIENT_INTERNAL: return r + 48 + (auth->k.xcred.len & ~3);
    default: return r + 44;
    }
}

// A length followed by a counted block, as with the credentials above, except that a zero length
// stands alone with no count after it. Both directions return early on zero and must keep doing so
// together.
bool_t xdr_lenData(XDR *xdrs, struct lenData *ld) {
    if (xdrs == nullptr || ld == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(ld->data);
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (ld->len < 0 || (ld->len > 0 && ld->data == nullptr)) return FALSE;
        if (!tq_xdrInt(xdrs, &ld->len)) return FALSE;
        if (ld->len == 0) return TRUE;
        u_int n = (u_int)ld->len;
        return tq_xdrBytes(xdrs, &ld->data, &n, (u_int)ld->len);
    }
    // Cleared before the first read, so a record whose decoding fails can still be passed to
    // XDR_FREE.
    ld->data = nullptr;
    if (!tq_xdrInt(xdrs, &ld->len)) return FALSE;
    if (ld->len == 0) return TRUE;
    int got = 0;
    // A negative length is refused inside decodeCred. Resetting len keeps it in step with the null
    // data pointer.
    if (!decodeCred(xdrs, ld->len, &ld->data, &got)) {
        ld->len = 0;
        return FALSE;
    }
    // The block may hold fewer bytes than the length announced before it, so the received count
    // replaces it.
    ld->len = got;
    return TRUE;
}

bool_t xdr_ktext(XDR *xdrs, struct ktext *kt, TAVHeader *) {
    if (xdrs == nullptr || kt == nullptr) return FALSE;
    // The text sits in an array inside the record, so there is nothing to release.
    if (xdrs->x_op == XDR_FREE) return TRUE;
    // One range check serves both directions and comes before dat is touched: on decode it bounds
    // what is written into the array, on encode what is read from it. A length of 0 is valid and
    // sends no byte block.
    if (!tq_xdrInt(xdrs, &kt->length) || kt->length < 0 || kt->length > KTEXT_LEN) {
        fprintf(stderr, "xdr_ktext: failed length %d\n", kt->length);
        return FALSE;
    }
    if (kt->length != 0) {
        char *p = (char *)kt->dat;
        u_int n = (u_int)kt->length;
        if (!tq_xdrBytes(xdrs, &p, &n, (u_int)kt->length)) {
            fprintf(stderr, "xdr_ktext: failed length %d\n", kt->length);
            return FALSE;
        }
        // The received count can be below the announced length; length must describe the bytes
        // that dat really holds.
        if (xdrs->x_op == XDR_DECODE) kt->length = (int)n;
    }
    if (xdrs->x_op == XDR_DECODE) kt->mbz = 0;
    return TRUE;
}

bool_t xdr_stat(XDR *xdrs, struct stat *st, TAVHeader *) {
    if (xdrs == nullptr || st == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    // Eleven fields travel as 32-bit ints in the order of this array. The decode branch picks them
    // out by the same index, so a change of order has to be made in both places.
    int v[11] = {(int)st->st_dev,   (int)st->st_ino,   (int)st->st_mode, (int)st->st_nlink,
                 (int)st->st_uid,   (int)st->st_gid,   (int)st->st_rdev, (int)st->st_size,
                 (int)st->st_atime, (int)st->st_mtime, (int)st->st_ctime};
    for (int &x : v)
        if (!tq_xdrInt(xdrs, &x)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        // st is written only after all eleven values have arrived, so a failed decode leaves it as
        // it was. The memset clears the members that do not travel.
        memset(st, 0, sizeof *st);
        // The cast through unsigned stops sign extension into a wider type. An inode of 4294967294
        // arrives as the int -2 and becomes 4294967294 again, not a huge 64-bit number.
        st->st_dev = (dev_t)(unsigned)v[0];
        st->st_ino = (ino_t)(unsigned)v[1];
        st->st_mode = (mode_t)v[2];
        st->st_nlink = (nlink_t)(unsigned)v[3];
        st->st_uid = (uid_t)v[4];
        st->st_gid = (gid_t)v[5];
        st->st_rdev = (dev_t)(unsigned)v[6];
        st->st_size = v[7];
        st->st_atime = v[8];
        st->st_mtime = v[9];
        st->st_ctime = v[10];
    }
    return TRUE;
}

// The record holds four ints and no pointers, so it has no separate branch for XDR_FREE.
bool_t xdr_pidInfo(XDR *xdrs, struct pidInfo *pi, TAVHeader *) {
    if (xdrs == nullptr || pi == nullptr) return FALSE;
    return tq_xdrInt(xdrs, &pi->pid) && tq_xdrInt(xdrs, &pi->ppid) && tq_xdrInt(xdrs, &pi->pgid) &&
           tq_xdrInt(xdrs, &pi->jobid);
}

// Four ints of four bytes. The length in front of a framed element is not included; the callers
// add 4 for it.
int xdrsize_pidInfo(const struct pidInfo *pi) {
    return pi != nullptr ? 16 : 0;
}

// Sends or reads the lower 32 bits of a 64-bit time. xdr_rusage_time_high_half supplies the rest
// later in the stream: for 4294967301, which is 2^32 + 5, this half carries 5 and the other
// carries 1.
bool_t xdr_rusage_time_low_half(XDR *xdrs, int64_t *t, TAVHeader *hdr) {
    const char *fn = "xdr_rusage_time_low_half";
    if (xdrs == nullptr || t == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int ver = hdr != nullptr ? hdr->version : -1;
    int tmp;
    if (xdrs->x_op == XDR_ENCODE) {
        logTime("%s: before encode, current timeval: %ld(%#lx), hdr version: %d", fn, *t, ver);
        tmp = (int)(uint32_t)((uint64_t)*t & 0xFFFFFFFFu);
        if (!tq_xdrInt(xdrs, &tmp)) {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_int", "tmp");
            return FALSE;
        }
        if (logclass & (LC_EXEC | LC_TRACE))
            tq_syslog(
                LOG_DEBUG3,
                "%s: encode as %d(%#x), current timeval: %ld(%#lx), hdr version: %d, clientXdr version %d",
                fn, tmp, (unsigned)tmp, (long)*t, (unsigned long)*t, ver, clientXdrVersion);
        return TRUE;
    }
    // Decoding needs the version to choose how to widen the int. Below 34 no upper half follows,
    // so the sign is kept: 0xFFFFFFFF becomes -1. From 34 on it becomes 4294967295, with the upper
    // bits left zero for the other half.
    if (hdr == nullptr) return FALSE;
    logTime("%s: before decode, current timeval: %ld(%#lx), hdr version: %d", fn, *t, ver);
    if (!tq_xdrInt(xdrs, &tmp)) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_int", "tmp");
        return FALSE;
    }
    *t = hdr->version < 34 ? (int64_t)tmp : (int64_t)(uint32_t)tmp;
    if (logclass & (LC_EXEC | LC_TRACE))
        tq_syslog(LOG_DEBUG3, "%s: after decode, source %d(%#x), current timeval: %ld(%#lx), hdr version: %d",
                  fn, tmp, (unsigned)tmp, (long)*t, (unsigned long)*t, ver);
    return TRUE;
}

// Must run after the low half of the same time, because decoding keeps the lower 32 bits already
// in *t and replaces just the upper ones.
bool_t xdr_rusage_time_high_half(XDR *xdrs, int64_t *t, TAVHeader *hdr) {
    const char *fn = "xdr_rusage_time_high_half";
    if (xdrs == nullptr || t == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int ver = hdr != nullptr ? hdr->version : -1;
    int tmp;
    if (xdrs->x_op == XDR_ENCODE) {
        // Nothing is written if either the header or the client version is below 34. A null header
        // does not stop the encoder, so then clientXdrVersion alone decides.
        if ((hdr != nullptr && hdr->version < 34) || !clientAtLeast(34)) return TRUE;
        logTime("%s: before encode, current timeval: %ld(%#lx), hdr version: %d", fn, *t, ver);
        // The shift is done on the unsigned value, so a negative time yields its plain upper bits:
        // -1 gives 0xFFFFFFFF.
        tmp = (int)(uint32_t)((uint64_t)*t >> 32);
        if (!tq_xdrInt(xdrs, &tmp)) {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_int", "tmp");
            return FALSE;
        }
        if (logclass & (LC_EXEC | LC_TRACE))
            tq_syslog(LOG_DEBUG3,
                      "%s: after encode, encode as %d(%#x), current timeval: %ld(%#lx), hdr version:%d, "
                      "clientXdrVersion version %d",
                      fn, tmp, (unsigned)tmp, (long)*t, (unsigned long)*t, ver, clientXdrVersion);
        return TRUE;
    }
    // Success without reading: the low half has already produced the complete value for these
    // streams.
    if (hdr == nullptr || hdr->version < 34) return TRUE;
    logTime("%s: before decode, current timeval: %ld(%#lx), hdr version: %d", fn, *t, ver);
    // The received int is widened as unsigned before it is shifted up, so its sign cannot spill
    // over. An upper half of 1 joined to a lower half of 5 gives 4294967301.
    if (!tq_xdrInt(xdrs, &tmp)) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_int", "tmp");
        return FALSE;
    }
    *t = (int64_t)((uint64_t)(uint32_t)tmp << 32 | ((uint64_t)*t & 0xFFFFFFFFu));
    if (logclass & (LC_EXEC | LC_TRACE))
        tq_syslog(LOG_DEBUG3, "%s: after decode, source %d(%#x), current timeval: %ld(%#lx), hdr version: %d",
                  fn, tmp, (unsigned)tmp, (long)*t, (unsigned long)*t, ver);
    return TRUE;
}

// Wire order is mem, swap, the low halves of utime and stime, the process list, the group list,
// then the two high halves. With those last, streams from before version 34 have the same layout
// up to that point. Decoding allocates pidInfo and pgid, which XDR_FREE releases without resetting
// the counts.
bool_t xdr_jRusage(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr) {
    if (xdrs == nullptr || ru == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(ru->pidInfo);
        FREEUP(ru->pgid);
        return TRUE;
    }
    int mem, swap;
    if (xdrs->x_op == XDR_ENCODE) {
        /* Figures beyond an int travel in the key-value list instead. */
        mem = ru->mem >= 2147483648LL ? 0 : (int)ru->mem;
        // The limit is 2^31: a swap of 3000000000 goes out as 0 here, and xdr_jruKVP carries the
        // real figure as text.
        swap = ru->swap >= 2147483648LL ? 0 : (int)ru->swap;
    } else {
        // Both pointers are cleared before anything can fail, because the cleanup paths free
        // whatever they hold.
        ru->pidInfo = nullptr;
        ru->pgid = nullptr;
    }
    if (!tq_xdrInt(xdrs, &mem) || !tq_xdrInt(xdrs, &swap)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        ru->mem = mem;
        ru->swap = swap;
    }
    if (!xdr_rusage_time_low_half(xdrs, &ru->utime, hdr) || !xdr_rusage_time_low_half(xdrs, &ru->stime, hdr))
        return FALSE;

    if (!tq_xdrInt(xdrs, &ru->npids)) return FALSE;
    // The 20 passed to the allocation is the least one entry takes on the wire: 4 bytes of element
    // length and the 16 of xdr_pidInfo. The count comes from the stream, so it is given to
    // tq_xdrAlloc with that size and a maximum.
    if (xdrs->x_op == XDR_DECODE && ru->npids != 0) {
        ru->pidInfo =
            (struct pidInfo *)tq_xdrAlloc(xdrs, ru->npids, 20, TQ_XDR_MAX_COUNT, sizeof(struct pidInfo), 0);
        if (ru->pidInfo == nullptr) {
            ru->npids = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < ru->npids; i++) {
        if (!xdr_arrayElement(xdrs, &ru->pidInfo[i], hdr, (xdrFunc_t)xdr_pidInfo, nullptr)) {
            // Only a decode frees here, since on encode the list is the caller's. pgid is not
            // allocated yet at this point.
            if (xdrs->x_op == XDR_DECODE) {
                FREEUP(ru->pidInfo);
                ru->npids = 0;
            }
            return FALSE;
        }
    }

    if (!tq_xdrInt(xdrs, &ru->npgids)) {
        if (xdrs->x_op == XDR_DECODE) xdr_tavfree((xdrFunc_t)xdr_jRusage, ru, hdr);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE && ru->npgids != 0) {
        // Here the smallest entry is 8 bytes, an element length and one int.
        ru->pgid = (int *)tq_xdrAlloc(xdrs, ru->npgids, 8, TQ_XDR_MAX_COUNT, sizeof(int), 0);
        if (ru->pgid == nullptr) {
            ru->npgids = 0;
            xdr_tavfree((xdrFunc_t)xdr_jRusage, ru, hdr);
            ru->npids = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < ru->npgids; i++) {
        if (!xdr_arrayElement(xdrs, &ru->pgid[i], hdr, (xdrFunc_t)xdrIntElem, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) {
                // Frees both lists. The counts are zeroed separately because the XDR_FREE branch
                // leaves them alone, and a count without its list would mislead later loops.
                xdr_tavfree((xdrFunc_t)xdr_jRusage, ru, hdr);
                ru->npids = ru->npgids = 0;
            }
            return FALSE;
        }
    }
    if (!xdr_rusage_time_high_half(xdrs, &ru->utime, hdr) ||
        !xdr_rusage_time_high_half(xdrs, &ru->stime, hdr)) {
        if (xdrs->x_op == XDR_DECODE) {
            xdr_tavfree((xdrFunc_t)xdr_jRusage, ru, hdr);
            ru->npids = ru->npgids = 0;
        }
        return FALSE;
    }
    return TRUE;
}

namespace {

/* power and the first four counters after the base record. */
bool_t powerAndCounters(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr, bool keepOldPower, const char *fn) {
    // Bit 4 of reserved1 makes a decoder treat power and counters as absent, whatever the version:
    // a value of 6 has the bit, 3 does not. It matters to xdr_jRusage3 alone, as xdr_jRusage2
    // passes keepOldPower as true.
    bool skip = !keepOldPower && hdr != nullptr && ((uint32_t)hdr->reserved1 & 4u);
    // Power travels as a float here, so digits beyond float precision are lost. On decode fp
    // starts from the value already in the record, which is what keepOldPower preserves.
    float fp = (float)ru->power;
    if (xdrs->x_op == XDR_ENCODE) {
        // The encoder goes by clientXdrVersion while the decoder goes by the header. A client at
        // 28 gets the power but no counters; from 29 on it gets both.
        if (clientAtLeast(28) && !tq_xdrFloat(xdrs, &fp)) {
            if (!keepOldPower) tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_float", "tmp_fp_energy");
            return FALSE;
        }
        if (clientAtLeast(29))
            for (int i = 0; i < 4; i++)
                if (!tq_xdrDouble(xdrs, &ru->hwCounters[i])) {
                    if (!keepOldPower)
                        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_double", "runRusage->hwCounters");
                    return FALSE;
                }
        return TRUE;
    }
    if (!skip && versionAtLeast(hdr, 28)) {
        if (!tq_xdrFloat(xdrs, &fp)) {
            if (!keepOldPower) tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_float", "tmp_fp_energy");
            return FALSE;
        }
        ru->power = fp;
    } else {
        // With no power on the wire, xdr_jRusage2 keeps the earlier figure, passed through float,
        // and xdr_jRusage3 sets 0.
        ru->power = keepOldPower ? (double)fp : 0.0;
    }
    if (!skip && versionAtLeast(hdr, 29)) {
        for (int i = 0; i < 4; i++)
            if (!tq_xdrDouble(xdrs, &ru->hwCounters[i])) {
                if (!keepOldPower)
                    tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_double", "runRusage->hwCounters");
                return FALSE;
            }
    } else {
        // Missing counters are zeroed in both variants. Just the first four are handled here; a
        // fifth can arrive through xdr_jRusageExtension.
        for (int i = 0; i < 4; i++)
            ru->hwCounters[i] = 0;
    }
    return TRUE;
}

} // namespace

// The base record, then the thread count, power and four counters. If the base fails it does its
// own cleanup; once it has succeeded, a later decode failure must release its lists, which is what
// the fail label does.
bool_t xdr_jRusage2(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr) {
    if (!xdr_jRusage(xdrs, ru, hdr)) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    // Here a null header means the field is present, the opposite of versionAtLeast.
    if ((hdr == nullptr || hdr->version >= 13) && !tq_xdrInt(xdrs, &ru->nthreads)) goto fail;
    if (!powerAndCounters(xdrs, ru, hdr, true, "xdr_jRusage2")) goto fail;
    return TRUE;
fail:
    if (xdrs->x_op == XDR_DECODE) {
        xdr_tavfree((xdrFunc_t)xdr_jRusage, ru, hdr);
        ru->npids = ru->npgids = 0;
    }
    return FALSE;
}

// Like xdr_jRusage2 but without the thread count, and with reserved1 able to suppress power and
// counters. The two layouts differ, so both ends must use the same one.
bool_t xdr_jRusage3(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr) {
    if (!xdr_jRusage(xdrs, ru, hdr)) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!powerAndCounters(xdrs, ru, hdr, false, "xdr_jRusage3")) {
        if (xdrs->x_op == XDR_DECODE) {
            xdr_tavfree((xdrFunc_t)xdr_jRusage, ru, hdr);
            ru->npids = ru->npgids = 0;
        }
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_jRusageExtension(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr) {
    const char *fn = "xdr_jRusageExtension";
    if (xdrs == nullptr || ru == nullptr) return FALSE;
    // Below version 30, or without a header, nothing is written or read and the record stays as it
    // was.
    if (xdrs->x_op == XDR_FREE || !versionAtLeast(hdr, 30)) return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        ru->power = 0;
        ru->nHwCounters = 0;
        for (double &c : ru->hwCounters)
            c = 0;
    } else {
        // Encoding announces five counters regardless of what the field held, and overwrites it in
        // the caller's record.
        ru->nHwCounters = 5;
    }
    if (!tq_xdrDouble(xdrs, &ru->power)) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_double", "runRusage->power");
        return FALSE;
    }
    // The count is checked before the loop uses it as a bound on hwCounters, so a received 6 is
    // refused. Decoding then resets it to 0.
    if (!tq_xdrInt(xdrs, &ru->nHwCounters) || ru->nHwCounters < 0 || ru->nHwCounters > 5) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_int", "runRusage->nHwCounters");
        if (xdrs->x_op == XDR_DECODE) ru->nHwCounters = 0;
        return FALSE;
    }
    for (int i = 0; i < ru->nHwCounters; i++)
        if (!tq_xdrDouble(xdrs, &ru->hwCounters[i])) {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_double", "runRusage->hwCounters");
            return FALSE;
        }
    return TRUE;
}

// For 2 processes and 3 groups this gives 132 + 2 * 20 + 3 * 8 = 196. The pidInfo pointer is
// passed merely to be tested for null, so the size does not depend on the entries' contents.
int xdrsize_jRusage2(const struct jRusage *ru) {
    if (ru == nullptr) return 0;
    return 132 + ru->npids * (4 + xdrsize_pidInfo(ru->pidInfo)) + 8 * ru->npgids;
}

// Starts from 100, not 132; the same 2 processes and 3 groups give 100 + 40 + 24 = 164.
int xdrsize_jRusage3(const struct jRusage *ru) {
    if (ru == nullptr) return 0;
    return 100 + ru->npids * (4 + 16) + 8 * ru->npgids;
}

int xdrsize_jRusageExtension(const struct jRusage *ru) {
    return ru != nullptr ? 72 : 0;
}

// Carries the mem and swap figures that xdr_jRusage had to send as 0. Decoding overwrites both
// members from the list, so it has to come after the base record has been decoded, or the zeros
// would win.
bool_t xdr_jruKVP(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr) {
    if (xdrs == nullptr || ru == nullptr) return FALSE;
    if (xdrs->x_op != XDR_ENCODE) {
        if (!xdr_KVPair(xdrs, &ru->KVP, hdr)) return FALSE;
        if (xdrs->x_op != XDR_DECODE) return TRUE;
        for (int i = 0; i < ru->KVP.numKVP; i++) {
            const keyValue &kv = ru->KVP.array[i];
            if (kv.key == nullptr || kv.value == nullptr) continue;
            if (strcmp(kv.key, JOBRUSAGE_MEM_KEY) == 0)
                ru->mem = strtoll(kv.value, nullptr, 10);
            else if (strcmp(kv.key, JOBRUSAGE_SWAP_KEY) == 0)
                ru->swap = strtoll(kv.value, nullptr, 10);
        }
        // Once read, the two keys are taken out so that they do not show up among the caller's
        // pairs. Removal repeats until the count stops falling, which also handles duplicates, and
        // n caps the number of passes.
        for (const char *key : {JOBRUSAGE_MEM_KEY, JOBRUSAGE_SWAP_KEY})
            for (int n = ru->KVP.numKVP; n > 0; n--) {
                int before = ru->KVP.numKVP;
                removeKVPairs(&ru->KVP, key);
                if (ru->KVP.numKVP == before) break;
            }
        return TRUE;
    }
    /* The pairs added here are appended; taking exactly those off again
     * leaves the caller's own pairs (even ones with the same keys) alone. */
    int had = ru->KVP.numKVP;
    char text[128];
    // The same boundary as in xdr_jRusage: 2147483647 still fits the int and adds no pair,
    // 2147483648 is sent as text.
    if (ru->mem > 2147483647LL) {
        snprintf(text, sizeof text, "%ld", (long)ru->mem);
        addKVPairs(&ru->KVP, JOBRUSAGE_MEM_KEY, text);
    }
    if (ru->swap > 2147483647LL) {
        snprintf(text, sizeof text, "%ld", (long)ru->swap);
        addKVPairs(&ru->KVP, JOBRUSAGE_SWAP_KEY, text);
    }
    // The result is held back because the temporary pairs must come off again even when encoding
    // fails.
    bool_t ok = xdr_KVPair(xdrs, &ru->KVP, hdr);
    for (int i = had; i < ru->KVP.numKVP; i++) {
        FREEUP(ru->KVP.array[i].key);
        FREEUP(ru->KVP.array[i].value);
    }
    ru->KVP.numKVP = had;
    // If the caller had no pairs, the array has no remaining content and is released as well.
    if (had == 0) FREEUP(ru->KVP.array);
    return ok;
}

bool_t xdr_param_entry(XDR *xdrs, struct param_entry *pe, TAVHeader *) {
    if (xdrs == nullptr || pe == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(pe->key);
        FREEUP(pe->value);
        FREEUP(pe->default_value);
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE)
        pe->flags = (pe->value != nullptr ? 1 : 0) | (pe->default_value != nullptr ? 2 : 0);
    else
        memset(pe, 0, sizeof *pe);
    // The flags come first because they tell the decoder which strings follow: 1 for value, 2 for
    // default_value, 3 for both. That keeps a null string distinct from an empty one. The key has
    // no flag and is always sent.
    if (tq_xdrInt(xdrs, &pe->flags) && xdr_var_string(xdrs, &pe->key) &&
        (!(pe->flags & 1) || xdr_var_string(xdrs, &pe->value)) &&
        (!(pe->flags & 2) || xdr_var_string(xdrs, &pe->default_value)))
        return TRUE;
    // The memset before decoding leaves unread strings null, so a half-read entry can be freed as
    // a whole.
    if (xdrs->x_op == XDR_DECODE) xdr_tavfree((xdrFunc_t)xdr_param_entry, pe, nullptr);
    return FALSE;
}

// 28 plus, for each string present, its length plus one rounded down to a multiple of four. An
// entry with just the key "abcde" gives 28 + 4 = 32.
int xdrsize_param_entry(const struct param_entry *pe) {
    if (pe == nullptr) return 0;
    int n = 28;
    for (const char *s : {pe->key, pe->value, pe->default_value})
        if (s != nullptr) n += ((int)strlen(s) + 1) & ~3;
    return n;
}

bool_t xdr_PKVPs(XDR *xdrs, PKVP *p, TAVHeader *hdr) {
    if (xdrs == nullptr || p == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // The strings inside the entries go first; once the array is freed they could no longer be
        // reached.
        if (p->param != nullptr)
            for (int i = 0; i < p->num_params; i++)
                xdr_tavfree((xdrFunc_t)xdr_param_entry, &p->param[i], hdr);
        FREEUP(p->daemon_time);
        FREEUP(p->param);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) memset(p, 0, sizeof *p);
    if (!tq_xdrInt(xdrs, &p->num_params) || !xdr_var_string(xdrs, &p->daemon_time)) {
        if (xdrs->x_op == XDR_DECODE) FREEUP(p->daemon_time);
        return FALSE;
    }
    // A count of zero or below ends the record successfully after daemon_time, with no list.
    if (p->num_params <= 0) return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        /* An entry is at least its element length, flags and key length. */
        p->param = (struct param_entry *)tq_xdrAlloc(xdrs, p->num_params, 12, TQ_XDR_MAX_COUNT,
                                                     sizeof(struct param_entry), 0);
        if (p->param == nullptr) {
            FREEUP(p->daemon_time);
            p->num_params = 0;
            return FALSE;
        }
    } else if (p->param == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < p->num_params; i++) {
        if (!xdr_arrayElement(xdrs, &p->param[i], hdr, (xdrFunc_t)xdr_param_entry, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) {
                // The loop includes entry i, which may have been partly read; the entries after it
                // were not decoded.
                for (int j = 0; j <= i; j++)
                    xdr_tavfree((xdrFunc_t)xdr_param_entry, &p->param[j], hdr);
                FREEUP(p->daemon_time);
                FREEUP(p->param);
                p->num_params = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

// Each entry adds 4 for its element length. With no daemon_time and one entry whose key is
// "abcde", the result is 12 + 4 + 32 = 48.
int xdrsize_PKVPs(const PKVP *p) {
    if (p == nullptr) return 0;
    int n = 12;
    if (p->daemon_time != nullptr) n += ((int)strlen(p->daemon_time) + 1) & ~3;
    if (p->num_params > 0 && p->param != nullptr)
        for (int i = 0; i < p->num_params; i++)
            n += 4 + xdrsize_param_entry(&p->param[i]);
    return n;
}

/* ---- Key and value pairs ---- */

bool_t xdr_keyVal(XDR *xdrs, struct keyVal *kv, TAVHeader *) {
    if (!xdrs || !kv) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(kv->key);
        FREEUP(kv->val);
        return TRUE;
    }
    // Both pointers are cleared first, so that a failure on either string can free both without
    // touching stale values.
    if (xdrs->x_op == XDR_DECODE) kv->key = kv->val = nullptr;
    if (xdr_var_string(xdrs, &kv->key) && xdr_var_string(xdrs, &kv->val)) return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        FREEUP(kv->key);
        FREEUP(kv->val);
    }
    return FALSE;
}

// Each element must hold null or strings it owns, including those that were not decoded yet, since
// xdr_kvs passes the full count after a failure part way through.
static void freeKeyVals(struct keyVal *list, int count) {
    for (int i = 0; list && i < count; i++) {
        free(list[i].key);
        free(list[i].val);
    }
    free(list);
}

// On decode *list and *count are set only after all pairs have arrived, so a failure leaves the
// caller's values alone. XDR_FREE does nothing here: the caller has to release the list itself.
bool_t xdr_kvs(XDR *xdrs, int *count, struct keyVal **list, TAVHeader *hdr) {
    if (!xdrs || !count || !list) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int n = *count;
    if (!tq_xdrInt(xdrs, &n)) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_kvs", "xdr_int", "numkvs");
        return FALSE;
    }
    if (n < 0) return FALSE;
    struct keyVal *pairs = *list;
    if (xdrs->x_op == XDR_DECODE) {
        /* Each framed pair takes at least its length and two string
         * lengths: 12 bytes. */
        pairs =
            n > 0 ? (struct keyVal *)tq_xdrAlloc(xdrs, n, 12, TQ_XDR_MAX_COUNT, sizeof *pairs, 0) : nullptr;
        if (n > 0 && !pairs) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_kvs", "calloc", "kvs");
            return FALSE;
        }
    } else if (n > 0 && !pairs) {
        return FALSE;
    }
    for (int i = 0; i < n; i++) {
        if (!xdr_arrayElement(xdrs, &pairs[i], hdr, (xdrFunc_t)xdr_keyVal, nullptr)) {
            char which[32];
            snprintf(which, sizeof which, "kvs[%d]", i);
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_kvs", "xdr_arrayElement", which);
            // Frees the new array with the strings read so far. On encode the pairs belong to the
            // caller and stay.
            if (xdrs->x_op == XDR_DECODE) freeKeyVals(pairs, n);
            return FALSE;
        }
    }
    if (xdrs->x_op == XDR_DECODE) {
        *list = pairs;
        *count = n;
    }
    return TRUE;
}

/* A string as the size estimates count it. */
static int sizeOfString(const char *s) {
    // A null string counts as 8 and "abc" as 8 + 4 = 12. The sum is rounded down, so "ab" counts
    // as 8 too.
    return s ? 8 + (int)((strlen(s) + 1) & ~(size_t)3) : 8;
}

int xdrsize_keyVal(const struct keyVal *kv) {
    if (!kv) return 0;
    return sizeOfString(kv->key) + sizeOfString(kv->val);
}

int xdrsize_keyValue(const struct keyVal *kv) {
    return xdrsize_keyVal(kv);
}

// An empty list gives 0 and a negative count 4. One pair "a" and "bcd" gives 4 + 8 + 12 = 24.
int xdrsize_kvs(const struct keyVal *kvs, int count) {
    if (kvs == nullptr || count == 0) return 0;
    if (count < 0) return 4;
    int n = 4;
    for (int i = 0; i < count; i++)
        n += xdrsize_keyValue(&kvs[i]);
    return n;
}
