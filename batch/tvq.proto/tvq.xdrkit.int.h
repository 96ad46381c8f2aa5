/* Steps the smaller job-side codecs are written with.  Each codec is one
 * sequence of steps that runs unchanged in all three directions: a decode
 * starts from a zeroed record, so that a failure at any step can be undone
 * by running the same sequence in free mode, and a free pass leaves the
 * record zeroed. */
#ifndef TVQ_XDRKIT_INT_H
#define TVQ_XDRKIT_INT_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <string.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"

namespace tvqkit {

using tvqobj::countedStrs;
using tvqobj::fixedString;
using tvqobj::recList;
using tvqobj::strList;
using tvqobj::strRound;
using tvqobj::strSize;

inline bool isDec(const XDR *x) {
    return x->x_op == XDR_DECODE;
}
inline bool isFree(const XDR *x) {
    return x->x_op == XDR_FREE;
}

/* A field both sides code only from version v (a free pass always visits
 * it: an absent field is empty). */
inline bool from(const XDR *x, const TAVHeader *h, int v) {
    return isFree(x) || tvqXdrFrom(h, v);
}
/* A field an encoder always writes and a decoder reads from version v. */
inline bool readFrom(const XDR *x, const TAVHeader *h, int v) {
    return !isDec(x) || tvqXdrFrom(h, v);
}
/* Version 34 or later with feature bit b of reserved0 (free: always). */
inline bool bit34(const XDR *x, const TAVHeader *h, int b) {
    return isFree(x) || (tvqXdrFrom(h, 34) && (h->reserved0 & b) != 0);
}

/* Start of a codec: refuses absent arguments (a free pass needs no
 * header); a decode zeroes the record. */
template <typename R> inline bool begin(XDR *x, R *r, const TAVHeader *h) {
    if (x == nullptr || r == nullptr || (h == nullptr && !isFree(x))) return false;
    if (isDec(x)) memset((void *)r, 0, sizeof *r);
    return true;
}

/* End of a codec: a failed decode releases what the record holds by the
 * codec's own free pass; a free pass leaves the record zeroed. */
template <typename R>
inline bool_t end(XDR *x, R *r, TAVHeader *h, bool ok, bool_t (*self)(XDR *, R *, TAVHeader *)) {
    if (isFree(x)) {
        memset((void *)r, 0, sizeof *r);
        return TRUE;
    }
    if (!ok && isDec(x)) {
        xdr_tavfree((xdrFunc_t)self, r, h);
        memset((void *)r, 0, sizeof *r);
    }
    return ok ? TRUE : FALSE;
}

/* A "long" of the wire: one 32-bit word holding a 64-bit value in memory.
 * An encoder refuses a value that does not fit rather than send a wrong
 * figure; a decoder sign-extends. */
inline bool long32(XDR *x, int64_t *v) {
    if (isFree(x)) return true;
    int w = (int)*v;
    if (x->x_op == XDR_ENCODE && (int64_t)w != *v) return false;
    if (!tq_xdrInt(x, &w)) return false;
    *v = w;
    return true;
}

/* n plain values (no pointers of their own) after a count coded elsewhere,
 * each coded by one; at least 4 bytes travel for each.  Decode allocates;
 * free releases. */
template <typename T, typename One> inline bool valueList(XDR *x, int n, T **list, One one) {
    if (isFree(x)) {
        FREEUP(*list);
        return true;
    }
    if (n < 0) return false;
    if (isDec(x)) {
        *list = nullptr;
        if (n == 0) return true;
        if ((*list = (T *)tq_xdrAlloc(x, n, 4, TQ_XDR_MAX_COUNT, sizeof(T), 0)) == nullptr) return false;
    }
    for (int i = 0; i < n; i++)
        if (!one(&(*list)[i])) {
            if (isDec(x)) FREEUP(*list);
            return false;
        }
    return true;
}

inline bool intList(XDR *x, int n, int **list) {
    return valueList(x, n, list, [x](int *v) { return tq_xdrInt(x, v) != 0; });
}

/* Job IDs, each the job number and the array index. */
inline bool jobIdList(XDR *x, int n, int64_t **list, TAVHeader *h) {
    return valueList(x, n, list, [x, h](int64_t *v) { return xdr_jobID(x, v, h) != 0; });
}

/* A count, then that many framed records. */
template <typename E>
inline bool countedRecs(XDR *x, int *n, E **arr, unsigned wireMin, bool_t (*fn)(XDR *, E *, TAVHeader *),
                        TAVHeader *h) {
    if (!tq_xdrInt(x, n)) return false;
    if (recList(x, isFree(x) && *n < 0 ? 0 : *n, (void **)arr, sizeof(E), wireMin, (xdrFunc_t)fn, h))
        return true;
    if (isDec(x)) *n = 0;
    return false;
}

/* The sum of size(element) over the n elements of arr (none when absent). */
template <typename E, typename F> inline long sumOf(E *arr, int n, F size) {
    long s = 0;
    for (int i = 0; arr != nullptr && i < n; i++)
        s += size(arr[i]);
    return s;
}

/* 12 + r(name) for each of n names: a counted list of names. */
inline int namesSize(char *const *names, int n) {
    return (int)sumOf(names, n, [](const char *s) { return 12 + strRound(s); });
}

/* Sizes of self-describing records: 0 for an absent one. */
inline int complexSize(void *rec, const xdr_structinfo_t *info) {
    return rec != nullptr ? xdrsize_complex(rec, info) : 0;
}

/* Rounds a size down to a multiple of 4. */
inline int down4(long n) {
    return (int)(n & ~3L);
}

} // namespace tvqkit

#endif
