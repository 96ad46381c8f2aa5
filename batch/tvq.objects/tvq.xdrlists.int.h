/* Helpers the batch object codecs share: counted lists of strings
 * and of framed records, and the older size rule of a string. */
#ifndef TVQ_XDRLISTS_INT_H
#define TVQ_XDRLISTS_INT_H

#include "base/lib/lib.xdrmem.h"
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"

namespace tvqobj {

inline bool isEnc(XDR *x) {
    return x->x_op == XDR_ENCODE;
}
inline bool isDec(XDR *x) {
    return x->x_op == XDR_DECODE;
}

/* The "read from v" gate: always coded, decoded only from version v. */
inline bool readFrom(XDR *x, const TAVHeader *h, int v) {
    return isEnc(x) || (h != nullptr && h->version >= v);
}

/* 8 plus the length plus one rounded down to a multiple of 4; 8 for NULL. */
inline int strSize(const char *s) {
    return 8 + (s ? (int)((strlen(s) + 1) & ~(size_t)3) : 0);
}

/* The length plus one rounded down to a multiple of 4; 0 for NULL. */
inline int strRound(const char *s) {
    return s ? (int)((strlen(s) + 1) & ~(size_t)3) : 0;
}

/* n strings (str form) after a count coded elsewhere.  Decode allocates the
 * pointer array for n above 0 (a negative n fails); free releases every
 * string and the array.  On a failed decode what was read is released. */
bool strList(XDR *xdrs, int n, char ***list);

/* A count, then that many strings.  A failed decode releases what it read
 * and sets the count to 0; free releases the strings and sets it to 0. */
bool countedStrs(XDR *xdrs, int *n, char ***list);

/* n framed records of elemSize bytes coded by fn.  Decode allocates the
 * array zero-filled for n above 0 (wireMin: the least bytes one element
 * takes on the wire) and, on a failure, frees the elements read (the failed
 * one too, which its codec leaves freeable) and the array; free runs fn over each element and releases the
 * array. */
bool recList(XDR *xdrs, int n, void **arr, size_t elemSize, unsigned wireMin, xdrFunc_t fn, TAVHeader *hdr);

/* Runs a record codec in free mode. */
inline void freeRec(xdrFunc_t fn, void *rec, TAVHeader *hdr) {
    xdr_tavfree(fn, rec, hdr);
}

/* A fixed string of at most n characters into buf, a buffer of n + 1
 * bytes, so that the longest string the field allows and its terminating
 * zero both fit. */
inline bool fixedString(XDR *xdrs, char *buf, u_int n) {
    if (xdrs->x_op == XDR_FREE) return true;
    if (xdrs->x_op == XDR_DECODE) buf[0] = '\0';
    return tq_xdrString(xdrs, &buf, n) != 0;
}

} // namespace tvqobj

#endif
