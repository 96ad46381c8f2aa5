/* Job clean requests and replies, host list control replies and host tag
 * records.  No version gates: every field is coded in every direction, and
 * a job ID is two words, job number and index word, both always coded. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrlimit.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

using namespace tvqobj;

namespace {

/* Zeroed decode storage for n items; a refused count or a failed allocation
 * sets tvqerrno TVQE_NO_MEM (a count the stream cannot hold is refused the
 * same way). */
template <typename T> bool alloc(XDR *xdrs, int n, T **p, unsigned wireMin) {
    *p = nullptr;
    // A zero or negative count succeeds with a null pointer. The callers loop up to the same
    // count, so they then make no pass and never read the pointer.
    if (n <= 0) return true;
    *p = (T *)tq_xdrAlloc(xdrs, n, wireMin, TQ_XDR_MAX_COUNT, sizeof(T), 0);
    if (*p) return true;
    tvqerrno = TVQE_NO_MEM;
    return false;
}

// Codes n job IDs in the stream's direction, each as two int words. The 64-bit value is split
// before the words are coded and joined only once both have been read, so a stream that ends
// inside an ID leaves that slot of ids unwritten.
bool jobIds(XDR *xdrs, int n, int64_t *ids) {
    for (int i = 0; i < n; i++) {
        int num = 0, idx = 0;
        if (xdrs->x_op == XDR_ENCODE) jobId64To32(ids[i], &num, &idx);
        if (!tq_xdrInt(xdrs, &num) || !tq_xdrInt(xdrs, &idx)) return false;
        if (xdrs->x_op == XDR_DECODE) jobId32To64(&ids[i], num, idx);
    }
    return true;
}

// Callers that add up this length round their whole total at the end; the other size estimates
// take strRound for each string instead.
int x(const char *s) {
    return getXdrStrlen(s);
}

} // namespace

// Codes v1, numJobs, v2, the job IDs and then the four strings, in that order. A failed decode
// releases what it had built through the XDR_FREE branch here; a failed encode leaves the caller's
// record alone.
bool_t xdr_jobCleanReq(XDR *xdrs, struct jobCleanReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        r->v1 = r->numJobs = 0;
        FREEUP(r->jobIds);
        for (char *&s : r->str)
            FREEUP(s);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // The pointers must be null before the first read: if even v1 cannot be read, the free pass
    // below runs over them, and leftover values would be handed to free.
    if (dec) {
        r->jobIds = nullptr;
        for (char *&s : r->str)
            s = nullptr;
    }
    // The count is tested for a negative value before it sizes the array or bounds the loop. An ID
    // is two four-byte words, hence 8: a count of 3 needs at least 24 bytes in the stream.
    bool ok = tq_xdrInt(xdrs, &r->v1) && tq_xdrInt(xdrs, &r->numJobs) && tq_xdrInt(xdrs, &r->v2) &&
              r->numJobs >= 0 && (!dec || alloc(xdrs, r->numJobs, &r->jobIds, 8)) &&
              jobIds(xdrs, r->numJobs, r->jobIds);
    for (int i = 0; ok && i < 4; i++)
        ok = xdr_var_string(xdrs, &r->str[i]);
    if (!ok && dec) xdr_tavfree((xdrFunc_t)xdr_jobCleanReq, r, hdr);
    return ok;
}

// The IDs and results are parallel arrays of numJobs entries. A failed decode empties the record
// right here instead of going through the XDR_FREE branch, so the header is not needed.
bool_t xdr_jobCleanReply(XDR *xdrs, struct jobCleanReply *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        r->v1 = 0;
        if (r->numJobs > 0) {
            FREEUP(r->jobIds);
            FREEUP(r->results);
        }
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(r, 0, sizeof *r);
    bool ok = tq_xdrInt(xdrs, &r->v1) && tq_xdrInt(xdrs, &r->numJobs) && r->numJobs >= 0;
    // Each job takes 12 bytes on the wire, two ID words and one result. The first allocation tests
    // the count against that whole figure, so the second passes 0 and does not test it again.
    if (ok && dec && (!alloc(xdrs, r->numJobs, &r->jobIds, 12) || !alloc(xdrs, r->numJobs, &r->results, 0))) {
        FREEUP(r->jobIds);
        ok = false;
    }
    // All IDs come first and all results follow. Two jobs are coded as number, index, number,
    // index, result, result.
    ok = ok && jobIds(xdrs, r->numJobs, r->jobIds);
    for (int i = 0; ok && i < r->numJobs; i++)
        ok = tq_xdrInt(xdrs, &r->results[i]);
    if (!ok && dec) {
        FREEUP(r->jobIds);
        FREEUP(r->results);
        r->numJobs = 0;
    }
    return ok;
}

// Codes a count and that many ints. A count of zero is valid and leaves results null on decode; a
// negative count fails in both directions.
bool_t xdr_hostListCtrlRep(XDR *xdrs, struct hostListCtrlRep *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->results);
        r->numResults = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) r->results = nullptr;
    if (!tq_xdrInt(xdrs, &r->numResults) || r->numResults < 0) return FALSE;
    if (dec && r->numResults > 0 &&
        !(r->results = (int *)tq_xdrAlloc(xdrs, r->numResults, 4, TQ_XDR_MAX_COUNT, sizeof(int), 0)))
        return FALSE;
    for (int i = 0; i < r->numResults; i++) {
        if (!tq_xdrInt(xdrs, &r->results[i])) {
            /* the caller's array on encode is the caller's to release */
            if (dec) {
                FREEUP(r->results);
                r->numResults = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

// The wire order is v1, numNames, v3 and then the names, so the count is known well before the
// array it belongs to.
bool_t xdr_tagInfoReq(XDR *xdrs, struct tagInfoReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        r->v1 = 0;
        FREEUP(r->v3);
        // strList needs the count to find the names it releases, so numNames is cleared only
        // afterwards.
        strList(xdrs, r->numNames, &r->names);
        r->numNames = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        r->v3 = nullptr;
        r->names = nullptr;
        tqerrno = 0; /* so that only this decode's failed allocation counts */
    }
    bool ok = tq_xdrInt(xdrs, &r->v1) && tq_xdrInt(xdrs, &r->numNames) && xdr_var_string(xdrs, &r->v3) &&
              strList(xdrs, r->numNames, &r->names);
    if (!ok && dec) {
        // Without an array the count from the stream must not survive, or the free pass would be
        // told to release names that were never stored.
        if (!r->names) r->numNames = 0;
        if (tqerrno == TQE_MALLOC) tvqerrno = TVQE_NO_MEM;
        xdr_tavfree((xdrFunc_t)xdr_tagInfoReq, r, hdr);
    }
    return ok;
}

// Codes one tag: four strings, v5, the count and then the values. It also serves recList as the
// element routine of xdr_tagInfoReply.
bool_t xdr_tagInfo(XDR *xdrs, struct tagInfo *t, TAVHeader *hdr) {
    if (!xdrs || !t) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        for (char *&s : t->str)
            FREEUP(s);
        t->v5 = 0;
        if (t->numValues > 0) {
            FREEUP(t->ints1);
            FREEUP(t->doubles1);
            FREEUP(t->doubles2);
            FREEUP(t->ints2);
            FREEUP(t->doubles3);
        }
        t->numValues = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(t, 0, sizeof *t);
    bool ok = true;
    for (int i = 0; ok && i < 4; i++)
        ok = xdr_var_string(xdrs, &t->str[i]);
    ok = ok && tq_xdrInt(xdrs, &t->v5) && tq_xdrInt(xdrs, &t->numValues) && t->numValues >= 0;
    // One value set is two ints and three doubles, 2 * 4 + 3 * 8 = 32 bytes. Only the first array
    // carries that figure, since the other four have the same count.
    if (ok && dec)
        ok = alloc(xdrs, t->numValues, &t->ints1, 32) && alloc(xdrs, t->numValues, &t->doubles1, 0) &&
             alloc(xdrs, t->numValues, &t->doubles2, 0) && alloc(xdrs, t->numValues, &t->ints2, 0) &&
             alloc(xdrs, t->numValues, &t->doubles3, 0);
    // The five arrays are parallel in memory but interleaved on the wire: entry 0 of each array,
    // then entry 1 of each, and so on.
    for (int i = 0; ok && i < t->numValues; i++)
        ok = tq_xdrInt(xdrs, &t->ints1[i]) && tq_xdrDouble(xdrs, &t->doubles1[i]) &&
             tq_xdrDouble(xdrs, &t->doubles2[i]) && tq_xdrInt(xdrs, &t->ints2[i]) &&
             tq_xdrDouble(xdrs, &t->doubles3[i]);
    if (!ok && dec) {
        if (t->numValues <= 0) t->numValues = 1; /* so that the free pass releases the arrays */
        xdr_tavfree((xdrFunc_t)xdr_tagInfo, t, hdr);
    }
    return ok;
}

bool_t xdr_tagInfoReply(XDR *xdrs, struct tagInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // A negative count is taken as zero, so the free pass never asks recList for a negative
        // number of tags.
        recList(xdrs, r->numTags > 0 ? r->numTags : 0, (void **)&r->tags, sizeof *r->tags, 0,
                (xdrFunc_t)xdr_tagInfo, hdr);
        r->numTags = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(r, 0, sizeof *r);
    bool ok = tq_xdrInt(xdrs, &r->numTags) &&
              recList(xdrs, r->numTags, (void **)&r->tags, sizeof *r->tags, 28, (xdrFunc_t)xdr_tagInfo, hdr);
    if (!ok && dec) {
        // Dropping the count first means that the free pass hands recList zero tags, whatever
        // number the stream had given.
        r->numTags = 0;
        xdr_tavfree((xdrFunc_t)xdr_tagInfoReply, r, hdr);
    }
    return ok;
}

// Both counts lead, then come the first names, then pairs of a second name and its value. names2
// and values2 share numNames2.
bool_t xdr_tagInfoCleanReply(XDR *xdrs, struct tagInfoCleanReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        strList(xdrs, r->numNames1, &r->names1);
        strList(xdrs, r->numNames2, &r->names2);
        FREEUP(r->values2);
        r->numNames1 = r->numNames2 = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        memset(r, 0, sizeof *r);
        tqerrno = 0; /* so that only this decode's refused storage counts */
    }
    bool ok = tq_xdrInt(xdrs, &r->numNames1) && tq_xdrInt(xdrs, &r->numNames2) && r->numNames1 >= 0 &&
              r->numNames2 >= 0 && strList(xdrs, r->numNames1, &r->names1);
    // A pair takes at least 8 bytes, the length word of an empty name and one int. The storage
    // comes zeroed, so names not reached before a failure are null when the free pass meets them.
    if (ok && dec) ok = alloc(xdrs, r->numNames2, &r->names2, 8) && alloc(xdrs, r->numNames2, &r->values2, 0);
    for (int i = 0; ok && i < r->numNames2; i++)
        ok = xdr_var_string(xdrs, &r->names2[i]) && tq_xdrInt(xdrs, &r->values2[i]);
    if (!ok && dec) {
        // Each count is dropped on its own: a failure among the pairs still leaves numNames1 in
        // place, so the first names are released.
        if (!r->names1) r->numNames1 = 0;
        if (!r->names2) r->numNames2 = 0;
        /* A name or the first-name array that could not be had, whether
         * the allocation failed or the checked allocation refused its
         * size, is a shortage of memory, as with the arrays above. */
        if (tqerrno == TQE_MALLOC || tqerrno == TQE_BAD_XDR) tvqerrno = TVQE_NO_MEM;
        xdr_tavfree((xdrFunc_t)xdr_tagInfoCleanReply, r, hdr);
    }
    return ok;
}

// A size estimate for encoding; a negative count adds nothing. The last step always moves up to a
// higher multiple of four: two jobs and 13 bytes of strings give 56 + 16 + 13 = 85, which becomes
// 84 + 4 = 88.
int xdrsize_jobCleanReq(const struct jobCleanReq *r) {
    if (!r) return 0;
    int size = 56 + 8 * (r->numJobs > 0 ? r->numJobs : 0);
    for (const char *s : r->str)
        size += x(s);
    return (size & ~3) + 4;
}

// The 12 bytes for each job match the two ID words and the result in xdr_jobCleanReply; three jobs
// give 28 + 36 = 64.
int xdrsize_jobCleanReply(const struct jobCleanReply *r) {
    return r ? 28 + 12 * (r->numJobs > 0 ? r->numJobs : 0) : 0;
}

// Allows 8 bytes for each result although a coded int takes 4, so the estimate lies above the
// coded size: five results give 44 for 24 bytes coded.
int xdrsize_hostListCtrlRep(const struct hostListCtrlRep *r) {
    return r ? 4 + 8 * (r->numResults > 0 ? r->numResults : 0) : 0;
}

int xdrsize_tagInfoReq(const struct tagInfoReq *r) {
    if (!r) return 0;
    int size = 24 + x(r->v3);
    for (int i = 0; r->names && i < r->numNames; i++)
        size += x(r->names[i]);
    return (size & ~3) + 4;
}

// The 32 bytes for each value are the same two ints and three doubles as in xdr_tagInfo. A tag
// with two values adds 116 + 64 = 180 before its strings.
int xdrsize_tagInfoReply(const struct tagInfoReply *r) {
    if (!r) return 0;
    int size = 4;
    for (int i = 0; r->tags && i < r->numTags; i++) {
        const struct tagInfo &t = r->tags[i];
        size += 116 + 32 * (t.numValues > 0 ? t.numValues : 0);
        for (const char *s : t.str)
            size += strRound(s);
    }
    return size;
}

// A second name costs four bytes more than a first name because its int value travels with it. One
// first name and two second names give 40 + 8 + 24 = 72 before the strings.
int xdrsize_tagInfoCleanReply(const struct tagInfoCleanReply *r) {
    if (!r) return 0;
    int size = 40;
    for (int i = 0; r->names1 && i < r->numNames1; i++)
        size += 8 + strRound(r->names1[i]);
    for (int i = 0; r->names2 && i < r->numNames2; i++)
        size += 12 + strRound(r->names2[i]);
    return size;
}
