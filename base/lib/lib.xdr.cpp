/* XDR helpers shared by every record codec. */
#include "base/lib/lib.xdr.h"

#include <arpa/inet.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.arena.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"

int clientXdrVersion = -1;

namespace {

/* The memory stream's operations: the XDR library picks one table for a
 * buffer aligned to a word and another for one that is not. */
const XDR::xdr_ops *memOps(bool aligned) {
    static const XDR::xdr_ops *ops[2] = {nullptr, nullptr};
    if (ops[aligned] == nullptr) {
        alignas(8) static char dummy[16];
        XDR x;
        tq_xdrMemCreate(&x, aligned ? dummy : dummy + 1, 8, XDR_DECODE);
        ops[aligned] = x.x_ops;
    }
    return ops[aligned];
}

} // namespace

const XDR::xdr_ops *tq_xdrMemOps_[2] = {memOps(false), memOps(true)};

namespace {

bool isMem(XDR *xdrs) {
    return xdrs != nullptr && (xdrs->x_ops == memOps(true) || xdrs->x_ops == memOps(false));
}

bool setpos(XDR *xdrs, u_int pos) {
    return xdr_setpos(xdrs, pos) != 0;
}

bool hdrVersionAtLeast(const TAVHeader *hdr, int v) {
    return hdr != nullptr && hdr->version >= v;
}

} // namespace

namespace {

tq_xdrPullState *pullState(XDR *xdrs) {
    return static_cast<tq_xdrPullState *>(xdrs->x_private);
}

/* The most a stream reads ahead of its position; the ring holds that much
 * more than the way back it promises. */
constexpr u_int kPullAhead = 4096;
constexpr u_int kRing = TQ_XDR_PULL_BACK + kPullAhead;

/* Copies n bytes between the ring and buf, starting at stream offset at. */
void ringCopy(tq_xdrPullState *st, u_int at, char *buf, u_int n, bool intoRing) {
    while (n > 0) {
        u_int off = at % kRing;
        u_int k = kRing - off < n ? kRing - off : n;
        if (intoRing)
            memcpy(st->recent + off, buf, k);
        else
            memcpy(buf, st->recent + off, k);
        at += k;
        buf += k;
        n -= k;
    }
}

bool_t pullBytes(XDR *xdrs, char *buf, u_int n) {
    tq_xdrPullState *st = pullState(xdrs);
    if (st->failed || n > st->len - st->pos) return FALSE;
    while (n > 0) {
        /* Bytes read again after a step back, or read ahead, come from the
         * ring. */
        if (st->pos < st->pulled) {
            u_int k = st->pulled - st->pos < n ? st->pulled - st->pos : n;
            ringCopy(st, st->pos, buf, k, false);
            st->pos += k;
            buf += k;
            n -= k;
            continue;
        }
        /* What the reader holds already goes into the ring in one piece. */
        if (st->take != nullptr && st->recent != nullptr) {
            u_int off = st->pulled % kRing;
            u_int room = kRing - off;
            if (room > kPullAhead) room = kPullAhead;
            if (room > st->len - st->pulled) room = st->len - st->pulled;
            u_int got = st->take(st->ctx, st->recent + off, room);
            if (got > room) got = room;
            if (got > 0) {
                st->pulled += got;
                continue;
            }
        }
        /* Only what the decoder asks is waited for. */
        if (st->pull(st->ctx, buf, n) < 0) {
            st->failed = 1;
            return FALSE;
        }
        if (st->recent != nullptr) {
            u_int keep = n < kRing ? n : kRing;
            ringCopy(st, st->pulled + n - keep, buf + n - keep, keep, true);
        }
        st->pulled += n;
        st->pos = st->pulled;
        n = 0;
    }
    xdrs->x_handy = st->len - st->pos;
    return TRUE;
}

bool_t pullLong(XDR *xdrs, long *v) {
    uint32_t w;
    /* A word already in the ring, in one piece: most words of a stream
     * read ahead. */
    tq_xdrPullState *st = pullState(xdrs);
    u_int off = st->pos % kRing;
    if (!st->failed && st->pulled - st->pos >= 4 && off <= kRing - 4) {
        memcpy(&w, st->recent + off, 4);
        st->pos += 4;
        xdrs->x_handy = st->len - st->pos;
        *v = (long)(int32_t)ntohl(w);
        return TRUE;
    }
    if (!pullBytes(xdrs, reinterpret_cast<char *>(&w), 4)) return FALSE;
    *v = (long)(int32_t)ntohl(w);
    return TRUE;
}

bool_t pullNoPut(XDR *, const char *, u_int) {
    return FALSE;
}

bool_t pullNoPutLong(XDR *, const long *) {
    return FALSE;
}

u_int pullPos(XDR *xdrs) {
    return pullState(xdrs)->pos;
}

/* Forward, the bytes skipped are read and dropped; back, only as far as
 * the ring reaches. */
bool_t pullSetPos(XDR *xdrs, u_int pos) {
    tq_xdrPullState *st = pullState(xdrs);
    if (pos > st->len) return FALSE;
    if (pos <= st->pulled) {
        if (pos < st->pos && (st->recent == nullptr || st->pulled - pos > kRing)) return FALSE;
        st->pos = pos;
        xdrs->x_handy = st->len - st->pos;
        return TRUE;
    }
    st->pos = st->pulled;
    char sink[4096];
    while (st->pos < pos) {
        u_int n = pos - st->pos < sizeof sink ? pos - st->pos : (u_int)sizeof sink;
        if (!pullBytes(xdrs, sink, n)) return FALSE;
    }
    return TRUE;
}

int32_t *pullInline(XDR *, u_int) {
    return nullptr;
}

void pullDestroy(XDR *xdrs) {
    tq_xdrPullState *st = pullState(xdrs);
    free(st->recent);
    st->recent = nullptr;
}

bool_t pullControl(XDR *, int, void *) {
    return FALSE;
}

const XDR::xdr_ops pullOps = {pullLong,   pullNoPutLong, pullBytes,   pullNoPut,  pullPos,
                              pullSetPos, pullInline,    pullDestroy, pullControl};

} // namespace

void tq_xdrPullCreate(XDR *xdrs, struct tq_xdrPullState *st, u_int len, tq_xdrPull_t pull, void *ctx) {
    st->pull = pull;
    st->take = nullptr;
    st->ctx = ctx;
    st->pos = st->pulled = 0;
    st->len = len;
    st->failed = 0;
    st->recent = static_cast<char *>(malloc(kRing));
    memset(xdrs, 0, sizeof *xdrs);
    xdrs->x_op = XDR_DECODE;
    xdrs->x_ops = &pullOps;
    xdrs->x_private = st;
    xdrs->x_handy = len;
}

long tq_xdrRemaining(XDR *xdrs) {
    if (xdrs != nullptr && xdrs->x_ops == &pullOps) return (long)xdrs->x_handy;
    if (!isMem(xdrs)) return -1;
    return (long)xdrs->x_handy;
}

int tq_xdrMemSpan(XDR *xdrs, u_int offset, u_int len, const char **p) {
    if (!isMem(xdrs)) return 0;
    const char *base = xdrs->x_base;
    const char *end = (const char *)xdrs->x_private + xdrs->x_handy;
    if (end < base) return 0;
    size_t size = (size_t)(end - base);
    if (offset > size || len > size - offset) return 0;
    *p = base + offset;
    return 1;
}

void *tq_xdrAlloc(XDR *xdrs, long count, unsigned wireMin, unsigned long cap, size_t elemSize, size_t extra) {
    if (count < 0 || (unsigned long)count > cap) {
        tqerrno = TQE_BAD_XDR;
        return nullptr;
    }
    long left = tq_xdrRemaining(xdrs);
    if (left >= 0 && (unsigned long)count * wireMin > (unsigned long)left) {
        tqerrno = TQE_BAD_XDR;
        return nullptr;
    }
    size_t n = (size_t)count * elemSize + extra;
    void *p = calloc(n > 0 ? n : 1, 1);
    if (p == nullptr) tqerrno = TQE_MALLOC;
    return p;
}

bool_t xdr_arrayElement(XDR *xdrs, void *data, TAVHeader *hdr, xdrFunc_t xdrFunc, void *cdata) {
    if (xdrs == nullptr || xdrFunc == nullptr) return FALSE;
    u_int p = xdr_getpos(xdrs);
    int len = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        if (!setpos(xdrs, p + 4)) return FALSE;
    } else {
        if (!tq_xdrInt(xdrs, &len)) return FALSE;
        /* The length counts its own four bytes. */
        if (xdrs->x_op == XDR_DECODE) {
            if (len < 4) return FALSE;
            long left = tq_xdrRemaining(xdrs);
            if (left >= 0 && (unsigned long)(len - 4) > (unsigned long)left) return FALSE;
        }
    }
    auto run = [&](XDR *x) {
        return cdata != nullptr ? ((xdrFunc4_t)(void *)xdrFunc)(x, data, hdr, cdata) : xdrFunc(x, data, hdr);
    };
    if (!run(xdrs)) return FALSE;
    if (xdrs->x_op == XDR_ENCODE) {
        u_int end = xdr_getpos(xdrs);
        len = (int)(end - p);
        if (!setpos(xdrs, p) || !tq_xdrInt(xdrs, &len)) return FALSE;
        return setpos(xdrs, p + (u_int)len);
    }
    if (xdrs->x_op != XDR_DECODE) return TRUE;
    /* An element codec that read past the announced end means the length
     * was a lie; the record cannot be trusted.  A refused element leaves
     * nothing behind, as one its own codec refused would not. */
    if (xdr_getpos(xdrs) > p + (u_int)len || !setpos(xdrs, p + (u_int)len)) {
        XDR f;
        tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
        run(&f);
        xdr_destroy(&f);
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_array_string(XDR *xdrs, char **astring, int maxlen, int arraysize) {
    if (arraysize <= 0) return TRUE;
    if (astring == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; i < arraysize; i++)
            FREEUP(astring[i]);
        return TRUE;
    }
    if (maxlen < 0 || maxlen >= 512) return FALSE;
    if (xdrs->x_op == XDR_ENCODE) {
        for (int i = 0; i < arraysize; i++) {
            char *s = astring[i] != nullptr ? astring[i] : (char *)"";
            if (!tq_xdrString(xdrs, &s, (u_int)maxlen)) return FALSE;
        }
        return TRUE;
    }
    char work[512];
    for (int i = 0; i < arraysize; i++) {
        char *w = work;
        astring[i] = nullptr;
        if (!tq_xdrString(xdrs, &w, (u_int)maxlen) || (astring[i] = putstr_(work)) == nullptr) {
            for (int j = 0; j < i; j++)
                FREEUP(astring[j]);
            return FALSE;
        }
    }
    return TRUE;
}

bool_t tq_xdrInts(XDR *xdrs, int *v, u_int n) {
    if (xdrs == nullptr || (v == nullptr && n > 0)) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (xdrs->x_op == XDR_DECODE && n > 0 && n <= UINT_MAX / BYTES_PER_XDR_UNIT) {
        /* the stream hands out its buffer only when it holds every byte */
        if (int32_t *buf = XDR_INLINE(xdrs, (int)(n * BYTES_PER_XDR_UNIT))) {
            for (u_int i = 0; i < n; i++)
                v[i] = (int)IXDR_GET_INT32(buf);
            return TRUE;
        }
    }
    for (u_int i = 0; i < n; i++)
        if (!tq_xdrInt(xdrs, &v[i])) return FALSE;
    return TRUE;
}

bool_t xdr_time_t(XDR *xdrs, time_t *t) {
    if (xdrs == nullptr || t == nullptr) return FALSE;
    int v = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        if (*t > INT_MAX) {
            tq_syslog(LOG_INFO,
                      "%s: The time value is not valid. Changing to the maximum allowed value (%d).",
                      "xdr_time_t", INT_MAX);
            *t = INT_MAX;
        }
        if (*t < INT_MIN) return FALSE;
        v = (int)*t;
        return tq_xdrInt(xdrs, &v);
    }
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &v)) return FALSE;
    *t = (time_t)v;
    return TRUE;
}

bool_t xdr_TAVlong(XDR *xdrs, int64_t *v) {
    if (xdrs == nullptr || v == nullptr) return FALSE;
    int hi = 0, lo = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        hi = *v < 0 ? -1 : 0;
        lo = (int)(uint32_t)((uint64_t)*v & 0xFFFFFFFFu);
        return tq_xdrInt(xdrs, &hi) && tq_xdrInt(xdrs, &lo);
    }
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &hi) || !tq_xdrInt(xdrs, &lo)) return FALSE;
    if (hi > 0 || (hi == 0 && lo < 0))
        *v = INT_MAX;
    else if (hi < -1 || (hi == -1 && lo >= 0))
        *v = INT_MIN;
    else
        *v = lo;
    return TRUE;
}

bool_t xdr_ulonglong(XDR *xdrs, uint64_t *v) {
    if (xdrs == nullptr || v == nullptr) return FALSE;
    u_int lo = (u_int)(*v & 0xFFFFFFFFu), hi = (u_int)(*v >> 32);
    if (!tq_xdrUInt(xdrs, &lo) || !tq_xdrUInt(xdrs, &hi)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) *v = (uint64_t)hi << 32 | lo;
    return TRUE;
}

bool_t my_xdr_float(XDR *xdrs, float *f) {
    return tq_xdrFloat(xdrs, f);
}

bool_t xdr_var_string(XDR *xdrs, char **s) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(*s);
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (*s == nullptr) return FALSE;
        size_t n = strlen(*s);
        if (n >= TQ_XDR_MAX_STRING) return FALSE;
        return tq_xdrString(xdrs, s, (u_int)n + 1);
    }
    *s = nullptr;
    u_int pos = xdr_getpos(xdrs);
    u_int n = 0;
    if (!tq_xdrUInt(xdrs, &n)) return FALSE;
    char *buf = (char *)tq_xdrAlloc(xdrs, (long)(n > TQ_XDR_MAX_STRING ? TQ_XDR_MAX_STRING + 1ul : n), 1,
                                    TQ_XDR_MAX_STRING, 1, 1);
    if (buf == nullptr) return FALSE;
    if (!setpos(xdrs, pos) || !tq_xdrString(xdrs, &buf, n + 1)) {
        free(buf);
        return FALSE;
    }
    *s = buf;
    return TRUE;
}

bool_t tq_xdrArenaString(XDR *xdrs, char **s, struct tqArena *a) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    if (a == nullptr || xdrs->x_op != XDR_DECODE ||
        (xdrs->x_ops != tq_xdrMemOps_[0] && xdrs->x_ops != tq_xdrMemOps_[1] && !isMem(xdrs)))
        return xdr_var_string(xdrs, s);
    *s = nullptr;
    /* Read straight from the memory stream (its position and the bytes
     * left), as its own operations do: a record has several texts and the
     * calls through the operation table cost more than the copy. */
    if (xdrs->x_handy < 4) return FALSE;
    uint32_t w;
    memcpy(&w, xdrs->x_private, 4);
    xdrs->x_private = static_cast<char *>(xdrs->x_private) + 4;
    xdrs->x_handy -= 4;
    u_int n = ntohl(w);
    /* The same bounds as xdr_var_string: the cap, then the bytes (with
     * their padding) that remain in the buffer. */
    u_int padded = (n + 3u) & ~3u;
    if (n > TQ_XDR_MAX_STRING || (unsigned long)padded > (unsigned long)xdrs->x_handy) {
        tqerrno = TQE_BAD_XDR;
        return FALSE;
    }
    char *buf = static_cast<char *>(tq_arenaTake(a, (size_t)n + 1));
    if (buf == nullptr) return FALSE;
    memcpy(buf, xdrs->x_private, n);
    buf[n] = '\0';
    xdrs->x_private = static_cast<char *>(xdrs->x_private) + padded;
    xdrs->x_handy -= padded;
    *s = buf;
    return TRUE;
}

bool_t xdr_var_string4CallVuk(XDR *xdrs, char **s, TAVHeader *) {
    return xdr_var_string(xdrs, s);
}

bool_t xdr_var_errMsg(XDR *xdrs, char **s) {
    if (s == nullptr) return FALSE;
    if (xdrs != nullptr && xdrs->x_op == XDR_ENCODE && *s == nullptr) {
        char *empty = (char *)"";
        return xdr_var_string(xdrs, &empty);
    }
    return xdr_var_string(xdrs, s);
}

bool_t xdr_STRING_(XDR *xdrs, char **s) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(*s);
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (*s == nullptr) {
            int none = -1;
            return tq_xdrInt(xdrs, &none);
        }
        if (!xdr_var_string(xdrs, s)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_VAR_string", "xdr_string");
            return FALSE;
        }
        return TRUE;
    }
    u_int pos = xdr_getpos(xdrs);
    int n = 0;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    if (n == -1) {
        *s = nullptr;
        return TRUE;
    }
    if (!setpos(xdrs, pos) || !xdr_var_string(xdrs, s)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_VAR_string", "xdr_string");
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_stringLen(XDR *xdrs, struct stringLen *s, TAVHeader *) {
    if (xdrs == nullptr || s == nullptr || s->name == nullptr || s->len <= 0) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (xdrs->x_op == XDR_DECODE) s->name[0] = '\0';
    /* The buffer holds len bytes, so at most len - 1 characters and the
     * terminating zero. */
    return tq_xdrString(xdrs, &s->name, (u_int)s->len - 1);
}

bool_t xdr_longer_stringNew(XDR *xdrs, char *s, id_VarStringSet *set, int id, int limit) {
    if (xdrs == nullptr || s == nullptr || limit < 0) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (xdrs->x_op == XDR_ENCODE && strlen(s) >= (size_t)limit) {
        char *empty = (char *)"";
        if (!tq_xdrString(xdrs, &empty, (u_int)limit)) return FALSE;
        return set != nullptr && add_VarStringSet(set, id, s) == 1;
    }
    return tq_xdrString(xdrs, &s, (u_int)limit);
}

bool_t xdr_longer_string(XDR *xdrs, char *s, id_VarStringSet *set, int id) {
    return xdr_longer_stringNew(xdrs, s, set, id, 256);
}

bool_t xdr_stringLen2(XDR *xdrs, struct stringLen *s, TAVHeader *hdr) {
    if (xdrs == nullptr || s == nullptr || s->name == nullptr || s->len <= 0) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    id_VarStringSet set;
    set.setC = 0;
    if (xdrs->x_op == XDR_DECODE) {
        s->name[0] = '\0';
        if (!tq_xdrString(xdrs, &s->name, (u_int)s->len - 1)) return FALSE;
    } else if (strlen(s->name) > 255) {
        char *empty = (char *)"";
        if (!tq_xdrString(xdrs, &empty, 256) || add_VarStringSet(&set, ID_STRINGLEN2, s->name) != 1) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
    } else if (!tq_xdrString(xdrs, &s->name, (u_int)s->len - 1)) {
        return FALSE;
    }
    if (!hdrVersionAtLeast(hdr, 17)) {
        freeId_VarStringSet(&set);
        return TRUE;
    }
    if (!xdr_id_VarStringSet(xdrs, &set)) {
        freeId_VarStringSet(&set);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE && set.setC > 0 && set.idVarStringV[0].id == ID_STRINGLEN2 &&
        set.idVarStringV[0].varString != nullptr) {
        strncpy(s->name, set.idVarStringV[0].varString, (size_t)s->len - 1);
        s->name[s->len - 1] = '\0';
    }
    freeId_VarStringSet(&set);
    return TRUE;
}

bool_t xdr_stringLen3(XDR *xdrs, struct stringLen *s, TAVHeader *hdr) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    id_VarStringSet set;
    set.setC = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        char *name = s->name != nullptr ? s->name : (char *)"";
        if (!xdr_longer_stringNew(xdrs, name, &set, ID_STRINGLEN3, 512)) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
    } else {
        u_int max = 512;
        if (s->name == nullptr) {
            s->name = (char *)calloc(513, 1);
            if (s->name == nullptr) return FALSE;
            s->len = 513;
        } else if (s->len <= 0) {
            return FALSE;
        } else if ((u_int)s->len - 1 < max) {
            max = (u_int)s->len - 1;
        }
        s->name[0] = '\0';
        if (!tq_xdrString(xdrs, &s->name, max)) return FALSE;
    }
    if (!hdrVersionAtLeast(hdr, 34)) {
        freeId_VarStringSet(&set);
        return TRUE;
    }
    if (!xdr_id_VarStringSet(xdrs, &set)) {
        freeId_VarStringSet(&set);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        for (int i = 0; i < set.setC; i++) {
            id_VarString *e = &set.idVarStringV[i];
            if (e->id == ID_STRINGLEN3 && e->varString != nullptr) {
                free(s->name);
                s->name = e->varString;
                s->len = (int)strlen(e->varString) + 1;
                e->varString = nullptr;
            }
        }
    }
    freeId_VarStringSet(&set);
    return TRUE;
}

int add_VarStringSet(id_VarStringSet *set, int id, const char *s) {
    if (set == nullptr || s == nullptr || set->setC < 0 || set->setC >= ID_VARSTRINGSET_MAX) return 0;
    char *copy = strdup(s);
    if (copy == nullptr) return 0;
    set->idVarStringV[set->setC].id = id;
    set->idVarStringV[set->setC].varString = copy;
    set->setC++;
    return 1;
}

bool_t xdr_id_VarStringSet(XDR *xdrs, id_VarStringSet *set) {
    if (xdrs == nullptr || set == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeId_VarStringSet(set);
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &set->setC)) return FALSE;
    if (set->setC < 0 || set->setC > ID_VARSTRINGSET_MAX) {
        if (xdrs->x_op == XDR_DECODE) set->setC = 0;
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE)
        for (int i = 0; i < set->setC; i++)
            set->idVarStringV[i].varString = nullptr;
    for (int i = 0; i < set->setC; i++) {
        id_VarString *e = &set->idVarStringV[i];
        if (!tq_xdrInt(xdrs, &e->id) || !xdr_var_string(xdrs, &e->varString)) {
            if (xdrs->x_op == XDR_DECODE) freeId_VarStringSet(set);
            return FALSE;
        }
    }
    return TRUE;
}

void freeId_VarStringSet(id_VarStringSet *set) {
    if (set == nullptr) return;
    if (set->setC > ID_VARSTRINGSET_MAX) set->setC = ID_VARSTRINGSET_MAX;
    for (int i = 0; i < set->setC; i++)
        FREEUP(set->idVarStringV[i].varString);
}

namespace {

bool_t countedBytes(XDR *xdrs, void *p, u_int n) {
    if (xdrs == nullptr || p == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    char *cp = (char *)p;
    u_int len = n;
    if (xdrs->x_op == XDR_DECODE) memset(p, 0, n);
    if (!tq_xdrBytes(xdrs, &cp, &len, n)) return FALSE;
    return xdrs->x_op != XDR_DECODE || len == n;
}

} // namespace

bool_t xdr_portno(XDR *xdrs, uint16_t *port) {
    return countedBytes(xdrs, port, 2);
}

bool_t xdr_address(XDR *xdrs, uint32_t *addr) {
    return countedBytes(xdrs, addr, 4);
}

bool_t xdr_passwd(XDR *xdrs, char **pw, u_int *len) {
    if (xdrs == nullptr || pw == nullptr || len == nullptr) return FALSE;
    return tq_xdrBytes(xdrs, pw, len, 65);
}

bool_t xdr_tavLimit(XDR *xdrs, tavLimit *l, TAVHeader *) {
    if (xdrs == nullptr || l == nullptr) return FALSE;
    return tq_xdrUInt(xdrs, (u_int *)&l->rlim_curl) && tq_xdrUInt(xdrs, (u_int *)&l->rlim_curh) &&
           tq_xdrUInt(xdrs, (u_int *)&l->rlim_maxl) && tq_xdrUInt(xdrs, (u_int *)&l->rlim_maxh);
}

bool_t xdr_debugReq(XDR *xdrs, struct debugReq *req, TAVHeader *hdr) {
    static char *keptHost = nullptr;
    static char *keptClass = nullptr;
    static char emptyClass[1] = "";
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        if (keptHost == nullptr && (keptHost = (char *)calloc(DEBUGREQ_HOSTLEN + 1, 1)) == nullptr)
            return FALSE;
        keptHost[0] = '\0';
        req->hostName = keptHost;
        req->logFileName[0] = '\0';
    }
    char *host = req->hostName != nullptr ? req->hostName : (char *)"";
    char *file = req->logFileName;
    if (!tq_xdrInt(xdrs, &req->opCode) || !tq_xdrInt(xdrs, &req->level) || !tq_xdrInt(xdrs, &req->logClass) ||
        !tq_xdrInt(xdrs, &req->options) || !tq_xdrString(xdrs, &host, DEBUGREQ_HOSTLEN) ||
        !tq_xdrString(xdrs, &file, DEBUGREQ_FILELEN))
        return FALSE;
    if (hdrVersionAtLeast(hdr, 24)) {
        if (xdrs->x_op == XDR_DECODE) {
            FREEUP(keptClass);
            if (!xdr_var_string(xdrs, &keptClass)) return FALSE;
            req->logClassStr = keptClass;
        } else {
            char *cls = req->logClassStr != nullptr ? req->logClassStr : (char *)"";
            if (!xdr_var_string(xdrs, &cls)) return FALSE;
        }
    } else if (xdrs->x_op == XDR_DECODE) {
        req->logClassStr = emptyClass;
    }
    if (hdrVersionAtLeast(hdr, 34) && !tq_xdrInt(xdrs, &req->logQueSize)) return FALSE;
    return TRUE;
}

bool_t xdr_tavfree(xdrFunc_t xdrFunc, void *data, TAVHeader *hdr) {
    if (xdrFunc == nullptr) return FALSE;
    char dummy[4];
    XDR x;
    tq_xdrMemCreate(&x, dummy, sizeof dummy, XDR_FREE);
    bool_t ok = xdrFunc(&x, data, hdr);
    xdr_destroy(&x);
    return ok;
}

int getXdrStrlen(const char *s) {
    if (s == nullptr) return 4;
    return (int)((strlen(s) + 7) & ~(size_t)3);
}

int getClientXdrVersion(void) {
    return clientXdrVersion;
}

int setClientXdrVersion(int version) {
    int old = clientXdrVersion;
    clientXdrVersion = version;
    return old;
}
