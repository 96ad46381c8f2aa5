/* Calendar, event and NQS status records. */
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "batch/tvq.objects/tvq.xdrcalendar.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.util.h"

using namespace tvqobj;

namespace {

/* The names every decoded NQS status request points at. */
char fromHostName[NQS_NAMELEN + 1];
char fromUserName[NQS_NAMELEN + 1];
char nqsQueue[NQS_NAMELEN + 1];

// Codes the strings in the order of the list, so the list is the wire order. It stops at the first
// failure and leaves the later pointers as they were, which is why the decoders that call it null
// their pointers first.
bool strs(XDR *xdrs, std::initializer_list<char **> fields) {
    for (char **f : fields)
        if (!xdr_var_string(xdrs, f)) return false;
    return true;
}

// Takes the addresses of the pointers, so that FREEUP works on the fields of the record and not on
// copies.
void freeStrs(std::initializer_list<char **> fields) {
    for (char **f : fields)
        FREEUP(*f);
}

/* A reply of a status word and framed entries: count, status, entries. */
template <typename Ent>
bool_t entryReply(XDR *xdrs, int *status, int *count, Ent **ents, TAVHeader *hdr,
                  bool_t (*fn)(XDR *, Ent *, TAVHeader *), unsigned wireMin) {
    if (xdrs->x_op == XDR_FREE) {
        // A negative count is passed as 0, and the wire size is 0 because a free pass reads
        // nothing from the stream.
        recList(xdrs, *count > 0 ? *count : 0, (void **)ents, sizeof(Ent), 0, (xdrFunc_t)fn, hdr);
        *count = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        *count = 0;
        *ents = nullptr;
    }
    // The count travels before the status, although the reply structures hold the status first.
    if (!tq_xdrInt(xdrs, count) || !tq_xdrInt(xdrs, status)) return FALSE;
    if (!recList(xdrs, *count, (void **)ents, sizeof(Ent), wireMin, (xdrFunc_t)fn, hdr)) {
        // Without entries the count must not survive a decode, or a later free pass would be told
        // of entries that are not there. When encoding, the count is the caller's and stays.
        if (xdrs->x_op == XDR_DECODE) *count = 0;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// A failed decode cleans up by running this same function again in free mode through xdr_tavfree,
// so a new allocated field has to be added to the free branch as well as to the nulling before the
// first read.
bool_t xdr_calendarReq(XDR *xdrs, struct calendarReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStrs({&r->v3, &r->v6, &r->v7});
        strList(xdrs, r->numNames, &r->names);
        r->numNames = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        r->v3 = r->v6 = r->v7 = nullptr;
        r->names = nullptr;
        r->numNames = 0;
    }
    // The wire order differs from the structure: v1, the name count, v2, then v6, v3, v7 and the
    // names. The count is read well before the array it belongs to.
    bool ok = tq_xdrInt(xdrs, &r->v1) && tq_xdrInt(xdrs, &r->numNames) && tq_xdrInt(xdrs, &r->v2) &&
              strs(xdrs, {&r->v6, &r->v3, &r->v7}) && strList(xdrs, r->numNames, &r->names);
    // An encoder writes v8 and v9 whatever the header says. A decoder reads them from version 5
    // on; with an older header they keep what the caller had put there.
    if (ok && (!dec || tvqXdrFrom(hdr, 5))) ok = tq_xdrInt(xdrs, &r->v8) && tq_xdrInt(xdrs, &r->v9);
    if (!ok && dec) {
        // The count may have been read when a later string failed. It is zeroed while there is no
        // array, so that the free pass does not look for names.
        if (!r->names) r->numNames = 0;
        xdr_tavfree((xdrFunc_t)xdr_calendarReq, r, hdr);
    }
    return ok;
}

bool_t xdr_calendarInfoEnt(XDR *xdrs, struct calendarInfoEnt *e, TAVHeader *) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStrs({&e->v1, &e->v2, &e->v3, &e->v4});
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) e->v1 = e->v2 = e->v3 = e->v4 = nullptr;
    // v4 travels before v3. The free lists can name them in any order, but this one cannot change
    // without breaking the peer.
    bool ok = strs(xdrs, {&e->v1, &e->v2, &e->v4, &e->v3});
    for (int i = 0; ok && i < 4; i++)
        ok = tq_xdrInt(xdrs, &e->v5to8[i]);
    ok = ok && xdr_time_t(xdrs, &e->v9) && xdr_time_t(xdrs, &e->v10);
    if (!ok && xdrs->x_op == XDR_DECODE) freeStrs({&e->v1, &e->v2, &e->v3, &e->v4});
    return ok;
}

bool_t xdr_calendarInfoReply(XDR *xdrs, struct calendarInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    return entryReply(xdrs, &r->status, &r->numCalendars, &r->calendars, hdr, xdr_calendarInfoEnt, 44);
}

bool_t xdr_calendarOccsReply(XDR *xdrs, struct calendarOccsReply *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->occs);
        r->numOccs = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) r->occs = nullptr;
    // A negative count is refused in both directions, before it can size the array or steer the
    // loop.
    if (!tq_xdrInt(xdrs, &r->numOccs) || r->numOccs < 0) return FALSE;
    // A count of 0 skips the allocation and succeeds with a null array. The 4 is the wire size of
    // one integer.
    if (xdrs->x_op == XDR_DECODE && r->numOccs > 0 &&
        !(r->occs = (int *)tq_xdrAlloc(xdrs, r->numOccs, 4, TQ_XDR_MAX_COUNT, sizeof(int), 0))) {
        r->numOccs = 0;
        return FALSE;
    }
    for (int i = 0; i < r->numOccs; i++) {
        if (!tq_xdrInt(xdrs, &r->occs[i])) {
            // A decode cut short drops the whole array instead of keeping the part it read; a
            // failed encode leaves the caller's array alone.
            if (xdrs->x_op == XDR_DECODE) {
                FREEUP(r->occs);
                r->numOccs = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_calendarOpReply(XDR *xdrs, struct calendarOpReply *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    // There is no branch for freeing: xdr_var_string gets the string in that mode too. Only a
    // decode may null the pointer, since the other modes need its value.
    if (xdrs->x_op == XDR_DECODE) r->message = nullptr;
    return xdr_var_string(xdrs, &r->message);
}

bool_t xdr_eventReq(XDR *xdrs, struct eventReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->v2);
        strList(xdrs, r->numNames, &r->names);
        r->numNames = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        r->v1 = r->numNames = 0;
        r->v2 = nullptr;
        r->names = nullptr;
    }
    bool ok = tq_xdrInt(xdrs, &r->v1) && tq_xdrInt(xdrs, &r->numNames) && xdr_var_string(xdrs, &r->v2) &&
              strList(xdrs, r->numNames, &r->names);
    if (!ok && dec) {
        if (!r->names) r->numNames = 0;
        xdr_tavfree((xdrFunc_t)xdr_eventReq, r, hdr);
    }
    return ok;
}

bool_t xdr_eventInfoEnt(XDR *xdrs, struct eventInfoEnt *e, TAVHeader *hdr) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStrs({&e->v1, &e->v4, &e->v5});
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) e->v1 = e->v4 = e->v5 = nullptr;
    int num = 0, idx = 0;
    // The 64-bit job id travels as two 32-bit integers, which are split off here for encoding and
    // joined again after a decode.
    if (!dec) jobId64To32(e->jobId, &num, &idx);
    bool ok = strs(xdrs, {&e->v1, &e->v4, &e->v5}) && tq_xdrInt(xdrs, &e->v2) && tq_xdrInt(xdrs, &e->v3) &&
              tq_xdrInt(xdrs, &e->v6) && xdr_time_t(xdrs, &e->v7) && xdr_time_t(xdrs, &e->v9) &&
              tq_xdrInt(xdrs, &num);
    // The second half of the job id is read from version 8 on. With an older header idx stays 0,
    // so the id is built from num and 0.
    if (ok && (!dec || tvqXdrFrom(hdr, 8))) ok = tq_xdrInt(xdrs, &idx);
    if (ok && dec) jobId32To64(&e->jobId, num, idx);
    if (!ok && dec) freeStrs({&e->v1, &e->v4, &e->v5});
    return ok;
}

bool_t xdr_eventInfoReply(XDR *xdrs, struct eventInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    return entryReply(xdrs, &r->status, &r->numEvents, &r->events, hdr, xdr_eventInfoEnt, 44);
}

// Decoding points the record at the static buffers of this file, so a second decode overwrites the
// names of the first, and freeing has nothing to release.
bool_t xdr_nqsStatusReq(XDR *xdrs, struct nqsStatusReq *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        fromHostName[0] = fromUserName[0] = nqsQueue[0] = '\0';
        r->fromHostName = fromHostName;
        r->fromUserName = fromUserName;
        r->nqsQueue = nqsQueue;
    }
    // This matters for encoding, where the caller supplies the names; a decode has just set all
    // three pointers.
    if (!r->fromHostName || !r->nqsQueue || !r->fromUserName) return FALSE;
    return tq_xdrInt(xdrs, &r->v1) && tq_xdrInt(xdrs, &r->v2) && tq_xdrInt(xdrs, &r->v3) &&
           tq_xdrInt(xdrs, &r->v5) && fixedString(xdrs, r->fromHostName, NQS_NAMELEN) &&
           fixedString(xdrs, r->nqsQueue, NQS_NAMELEN) && fixedString(xdrs, r->fromUserName, NQS_SHORTLEN);
}

// The buffers are the caller's even for a decode: the pointers have to be set before the call, and
// a null one fails before anything is read.
bool_t xdr_nqsStatusReply(XDR *xdrs, struct nqsStatusReply *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    for (char *b : {r->v1, r->v2, r->v4, r->v5, r->v6, r->v8, r->v9})
        if (!b) return FALSE;
    /* A reply cut short leaves no stale text in the buffers it did not reach. */
    if (xdrs->x_op == XDR_DECODE)
        for (char *b : {r->v1, r->v2, r->v4, r->v5, r->v6, r->v8, r->v9})
            b[0] = '\0';
    // The time and v7 come first on the wire, then the strings, with v9 and v8 ahead of v6. Each
    // limit is one less than the buffer size the structure asks for.
    return xdr_time_t(xdrs, &r->v3) && tq_xdrInt(xdrs, &r->v7) && fixedString(xdrs, r->v1, NQS_NAMELEN) &&
           fixedString(xdrs, r->v2, NQS_SHORTLEN) && fixedString(xdrs, r->v4, NQS_TEXTLEN) &&
           fixedString(xdrs, r->v5, NQS_TEXTLEN) && fixedString(xdrs, r->v9, NQS_TEXTLEN) &&
           fixedString(xdrs, r->v8, NQS_TEXTLEN) && fixedString(xdrs, r->v6, NQS_SHORTLEN);
}
