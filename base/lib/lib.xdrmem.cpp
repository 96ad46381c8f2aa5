/* The XDR memory stream and the primitives. */
#include "base/lib/lib.xdrmem.h"

#include <stdlib.h>

namespace {

char *cursor(XDR *xdrs) {
    return static_cast<char *>(xdrs->x_private);
}

void advance(XDR *xdrs, u_int n) {
    xdrs->x_private = cursor(xdrs) + n;
    xdrs->x_handy -= n;
}

bool_t memGetLong(XDR *xdrs, long *v) {
    if (xdrs->x_handy < 4) return FALSE;
    uint32_t w;
    memcpy(&w, cursor(xdrs), 4);
    *v = (long)(int32_t)ntohl(w);
    advance(xdrs, 4);
    return TRUE;
}

bool_t memPutLong(XDR *xdrs, const long *v) {
    if (xdrs->x_handy < 4) return FALSE;
    uint32_t w = htonl((uint32_t)*v);
    memcpy(cursor(xdrs), &w, 4);
    advance(xdrs, 4);
    return TRUE;
}

bool_t memGetBytes(XDR *xdrs, char *p, u_int n) {
    if (xdrs->x_handy < n) return FALSE;
    if (n > 0) memmove(p, cursor(xdrs), n);
    advance(xdrs, n);
    return TRUE;
}

bool_t memPutBytes(XDR *xdrs, const char *p, u_int n) {
    if (xdrs->x_handy < n) return FALSE;
    if (n > 0) memmove(cursor(xdrs), p, n);
    advance(xdrs, n);
    return TRUE;
}

u_int memGetPos(XDR *xdrs) {
    return (u_int)(cursor(xdrs) - xdrs->x_base);
}

/* Anywhere from the start of the buffer to its end. */
bool_t memSetPos(XDR *xdrs, u_int pos) {
    size_t size = (size_t)(cursor(xdrs) - xdrs->x_base) + xdrs->x_handy;
    if (pos > size) return FALSE;
    xdrs->x_private = xdrs->x_base + pos;
    xdrs->x_handy = (u_int)(size - pos);
    return TRUE;
}

/* The buffer itself, when it holds n more bytes from a word boundary:
 * callers read it as 32-bit words. */
int32_t *memInline(XDR *xdrs, u_int n) {
    if (xdrs->x_handy < n || (reinterpret_cast<uintptr_t>(xdrs->x_private) & 3u) != 0) return nullptr;
    auto *p = reinterpret_cast<int32_t *>(xdrs->x_private);
    advance(xdrs, n);
    return p;
}

void memDestroy(XDR *) {}

bool_t memControl(XDR *, int, void *) {
    return FALSE;
}

/* A word through the stream's own operations, whatever its kind. */
bool_t getWord(XDR *xdrs, uint32_t *w) {
    long l;
    if (!XDR_GETLONG(xdrs, &l)) return FALSE;
    *w = (uint32_t)l;
    return TRUE;
}

bool_t putWord(XDR *xdrs, uint32_t w) {
    long l = (long)(int32_t)w;
    return XDR_PUTLONG(xdrs, &l);
}

/* Moves a word between the stream and *w in the stream's direction;
 * XDR_FREE moves nothing. */
bool_t word(XDR *xdrs, uint32_t *w) {
    switch (xdrs->x_op) {
    case XDR_ENCODE: return putWord(xdrs, *w);
    case XDR_DECODE: return getWord(xdrs, w);
    case XDR_FREE: return TRUE;
    }
    return FALSE;
}

/* Whether a decode can still read n bytes: known for our streams, assumed
 * for others (their own reads fail at the end). */
bool fits(XDR *xdrs, u_int n) {
    long left = tq_xdrRemaining(xdrs);
    return left < 0 || (unsigned long)n <= (unsigned long)left;
}

/* Only an encode reads what the caller holds: a decode fills it. */
bool encoding(XDR *xdrs) {
    return xdrs->x_op == XDR_ENCODE;
}

bool decoding(XDR *xdrs) {
    return xdrs->x_op == XDR_DECODE;
}

u_int padOf(u_int n) {
    return (4u - (n & 3u)) & 3u;
}

/* The bytes of a counted item that follow its length word: a decode into
 * *p == NULL allocates them first (alloc bytes, the last extra ones left
 * for the caller), and frees them again when they cannot be read. */
bool_t countedBody(XDR *xdrs, char **p, u_int n, size_t alloc) {
    if (xdrs->x_op == XDR_DECODE && *p == nullptr) {
        if (n > UINT32_MAX - 3u || !fits(xdrs, n + padOf(n))) return FALSE;
        char *buf = static_cast<char *>(malloc(alloc));
        if (buf == nullptr) return FALSE;
        if (!tq_xdrOpaque(xdrs, buf, n)) {
            free(buf);
            return FALSE;
        }
        *p = buf;
        return TRUE;
    }
    return tq_xdrOpaque(xdrs, *p, n);
}

} // namespace

const XDR::xdr_ops tq_xdrMemOps = {memGetLong, memPutLong, memGetBytes, memPutBytes, memGetPos,
                                   memSetPos,  memInline,  memDestroy,  memControl};

void tq_xdrMemCreate(XDR *xdrs, char *addr, u_int size, enum xdr_op op) {
    memset(xdrs, 0, sizeof *xdrs);
    xdrs->x_op = op;
    xdrs->x_ops = &tq_xdrMemOps;
    xdrs->x_private = addr;
    xdrs->x_base = addr;
    xdrs->x_handy = addr != nullptr ? size : 0;
}

bool_t tq_xdrIntOps(XDR *xdrs, int *v) {
    if (xdrs->x_ops == &tq_xdrMemOps && xdrs->x_op == XDR_ENCODE) {
        long l = *v;
        return memPutLong(xdrs, &l);
    }
    uint32_t w = encoding(xdrs) ? (uint32_t)*v : 0;
    if (!word(xdrs, &w)) return FALSE;
    if (decoding(xdrs)) *v = (int)w;
    return TRUE;
}

bool_t tq_xdrUInt(XDR *xdrs, u_int *v) {
    uint32_t w = encoding(xdrs) ? *v : 0;
    if (!word(xdrs, &w)) return FALSE;
    if (decoding(xdrs)) *v = w;
    return TRUE;
}

bool_t tq_xdrBool(XDR *xdrs, bool_t *v) {
    uint32_t w = encoding(xdrs) && *v ? 1u : 0u;
    if (!word(xdrs, &w)) return FALSE;
    if (decoding(xdrs)) *v = w != 0 ? TRUE : FALSE;
    return TRUE;
}

bool_t tq_xdrChar(XDR *xdrs, char *v) {
    uint32_t w = encoding(xdrs) ? (uint32_t)(int)*v : 0;
    if (!word(xdrs, &w)) return FALSE;
    if (decoding(xdrs)) *v = (char)w;
    return TRUE;
}

bool_t tq_xdrShort(XDR *xdrs, short *v) {
    uint32_t w = encoding(xdrs) ? (uint32_t)(int)*v : 0;
    if (!word(xdrs, &w)) return FALSE;
    if (decoding(xdrs)) *v = (short)w;
    return TRUE;
}

bool_t tq_xdrUShort(XDR *xdrs, u_short *v) {
    uint32_t w = encoding(xdrs) ? *v : 0;
    if (!word(xdrs, &w)) return FALSE;
    if (decoding(xdrs)) *v = (u_short)w;
    return TRUE;
}

static_assert(sizeof(enum_t) == sizeof(int), "an enum travels as one word");

bool_t tq_xdrEnum(XDR *xdrs, enum_t *v) {
    return tq_xdrInt(xdrs, reinterpret_cast<int *>(v));
}

bool_t tq_xdrFloat(XDR *xdrs, float *v) {
    static_assert(sizeof(float) == 4, "IEEE single precision");
    uint32_t w = 0;
    if (encoding(xdrs)) memcpy(&w, v, 4);
    if (!word(xdrs, &w)) return FALSE;
    if (decoding(xdrs)) memcpy(v, &w, 4);
    return TRUE;
}

bool_t tq_xdrDouble(XDR *xdrs, double *v) {
    static_assert(sizeof(double) == 8, "IEEE double precision");
    uint64_t bits = 0;
    if (encoding(xdrs)) memcpy(&bits, v, 8);
    uint32_t hi = (uint32_t)(bits >> 32), lo = (uint32_t)bits;
    if (!word(xdrs, &hi) || !word(xdrs, &lo)) return FALSE;
    bits = (uint64_t)hi << 32 | lo;
    if (decoding(xdrs)) memcpy(v, &bits, 8);
    return TRUE;
}

bool_t tq_xdrOpaque(XDR *xdrs, char *p, u_int len) {
    static const char zeros[4] = {0, 0, 0, 0};
    if (len == 0) return TRUE;
    u_int pad = padOf(len);
    char sink[4];
    switch (xdrs->x_op) {
    case XDR_DECODE: return XDR_GETBYTES(xdrs, p, len) && (pad == 0 || XDR_GETBYTES(xdrs, sink, pad));
    case XDR_ENCODE: return XDR_PUTBYTES(xdrs, p, len) && (pad == 0 || XDR_PUTBYTES(xdrs, zeros, pad));
    case XDR_FREE: return TRUE;
    }
    return FALSE;
}

bool_t tq_xdrBytes(XDR *xdrs, char **p, u_int *len, u_int max) {
    if (xdrs->x_op == XDR_FREE) {
        free(*p);
        *p = nullptr;
        return TRUE;
    }
    if (!tq_xdrUInt(xdrs, len) || *len > max) return FALSE;
    if (*len == 0) return TRUE;
    return countedBody(xdrs, p, *len, *len);
}

bool_t tq_xdrString(XDR *xdrs, char **s, u_int max) {
    u_int n = 0;
    switch (xdrs->x_op) {
    case XDR_FREE:
        free(*s);
        *s = nullptr;
        return TRUE;
    case XDR_ENCODE: {
        if (*s == nullptr) return FALSE;
        size_t len = strlen(*s);
        if (len > UINT32_MAX) return FALSE;
        n = (u_int)len;
        break;
    }
    case XDR_DECODE: break;
    default: return FALSE;
    }
    /* The length goes out before it is checked, so that what reaches the
     * stream before a refusal is what it always was. */
    if (!tq_xdrUInt(xdrs, &n) || n > max || n == UINT32_MAX) return FALSE;
    if (xdrs->x_op == XDR_ENCODE) return tq_xdrOpaque(xdrs, *s, n);
    if (!countedBody(xdrs, s, n, (size_t)n + 1)) return FALSE;
    (*s)[n] = '\0';
    return TRUE;
}

bool_t tq_xdrVector(XDR *xdrs, char *base, u_int count, u_int size, xdrproc_t elem) {
    char *p = base;
    for (u_int i = 0; i < count; i++, p += size)
        if (!elem(xdrs, p)) return FALSE;
    return TRUE;
}
