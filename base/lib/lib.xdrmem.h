/* The XDR memory stream and the primitives every record codec is built
 * from (RFC 4506: big-endian four-byte units; opaque data and strings
 * padded with zero bytes to a multiple of four).
 *
 * The types (XDR, its operation table, bool_t, enum xdr_op) are the
 * system's <rpc/xdr.h>; the stream and the primitives are our own, so that
 * no program loads the RPC library (and the Kerberos stack behind it) only
 * to move words in and out of a buffer.  Every primitive works on any
 * stream through its operation table, so a stream made by another XDR
 * implementation, or one of our pull streams, is coded the same; a memory
 * stream of ours is read and written in place.
 *
 * Our memory stream keeps x_base at the start of the buffer, x_private at
 * the next byte to move and x_handy at the number of bytes left. */
#ifndef TQ_LIB_XDRMEM_H
#define TQ_LIB_XDRMEM_H

#include <arpa/inet.h>
#include <rpc/xdr.h>
#include <stdint.h>
#include <string.h>

/* The operation table of our memory stream. */
extern const XDR::xdr_ops tq_xdrMemOps;

/* A stream over size bytes at addr (NULL with size 0 for an XDR_FREE
 * stream) in the direction op. */
void tq_xdrMemCreate(XDR *xdrs, char *addr, u_int size, enum xdr_op op);

/* Bytes left to read or write in a memory or pull stream; -1 for streams
 * of other kinds, whose size we cannot know. */
long tq_xdrRemaining(XDR *xdrs);

/* A signed 32-bit integer, in whatever direction the stream goes. */
bool_t tq_xdrIntOps(XDR *xdrs, int *v);
/* The same.  A record decode is mostly such words, and a call costs more
 * than the read, so a decode from our memory stream is done here in place
 * (only the decode: the compiler would take an encode's read of *v for a
 * read of what a decode is about to fill). */
inline bool_t tq_xdrInt(XDR *xdrs, int *v) {
    if (xdrs->x_ops == &tq_xdrMemOps && xdrs->x_op == XDR_DECODE && xdrs->x_handy >= 4) {
        uint32_t w;
        memcpy(&w, xdrs->x_private, 4);
        xdrs->x_private = static_cast<char *>(xdrs->x_private) + 4;
        xdrs->x_handy -= 4;
        *v = (int)ntohl(w);
        return TRUE;
    }
    return tq_xdrIntOps(xdrs, v);
}

bool_t tq_xdrUInt(XDR *xdrs, u_int *v);
/* TRUE travels as 1, FALSE as 0; any word other than 0 decodes as TRUE. */
bool_t tq_xdrBool(XDR *xdrs, bool_t *v);
/* A char, a short and an unsigned short each take a whole word; a decode
 * keeps the low bits of the word. */
bool_t tq_xdrChar(XDR *xdrs, char *v);
bool_t tq_xdrShort(XDR *xdrs, short *v);
bool_t tq_xdrUShort(XDR *xdrs, u_short *v);
bool_t tq_xdrEnum(XDR *xdrs, enum_t *v);
/* IEEE single and double precision, most significant word first. */
bool_t tq_xdrFloat(XDR *xdrs, float *v);
bool_t tq_xdrDouble(XDR *xdrs, double *v);
/* len bytes of fixed-length opaque data and their padding. */
bool_t tq_xdrOpaque(XDR *xdrs, char *p, u_int len);
/* Variable-length opaque data: the length, then the bytes and padding.  A
 * length above max fails.  A decode into *p == NULL allocates the bytes
 * (malloc; nothing is allocated for a length the stream cannot hold, and
 * what was allocated is freed again when the bytes cannot be read); XDR_FREE
 * frees *p and sets it to NULL. */
bool_t tq_xdrBytes(XDR *xdrs, char **p, u_int *len, u_int max);
/* A string of at most max characters: the length, the characters and
 * padding.  A decode writes the terminating zero; into *s == NULL it
 * allocates length + 1 bytes as tq_xdrBytes does; XDR_FREE frees *s and
 * sets it to NULL. */
bool_t tq_xdrString(XDR *xdrs, char **s, u_int max);
/* count elements of size bytes each at base, one after the other, each by
 * elem(xdrs, element). */
bool_t tq_xdrVector(XDR *xdrs, char *base, u_int count, u_int size, xdrproc_t elem);

#endif
