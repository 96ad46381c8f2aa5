/* Advance reservation records; see tvq.xdrresv.h. */
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrresv.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdr.h"

using namespace tvqobj;

namespace {

/* The "from34 bit B" gate: on encode from version 34 (a version-34 encoder
 * sets the bit), on decode from 35 or at 34 with the bit. */
bool from34Bit(XDR *xdrs, TAVHeader *hdr, int bit) {
    // A missing header is treated like one older than 34, so the gated part is skipped in both
    // directions.
    if (!hdr || hdr->version < 34) return false;
    if (xdrs->x_op == XDR_ENCODE) {
        // Encoding changes the caller's header as well as the stream: the bit is recorded in hdr,
        // and it is what tells the reader that the part is there.
        tvqXdrSetBit(hdr, bit);
        return true;
    }
    return tvqXdrBit(hdr, bit) != 0;
}

// The pairs and the PKVP block are released in two steps, because free_PKVPs gets the contents
// while the block itself comes from the calloc in params(). *p may be NULL.
void freeParams(PKVP **p) {
    if (*p) free_PKVPs(*p);
    FREEUP(*p);
}

/* The parameter set: coded under the gate, else (on decode) an empty set
 * with an empty daemon time.  *noMem tells a set that could not be made
 * from one that did not decode. */
bool params(XDR *xdrs, PKVP **p, TAVHeader *hdr, int bit, bool *noMem = nullptr) {
    if (noMem) *noMem = false;
    // A free does not consult the gate, since a decode makes a set even when none was on the wire.
    if (xdrs->x_op == XDR_FREE) {
        freeParams(p);
        return true;
    }
    bool coded = from34Bit(xdrs, hdr, bit);
    if (xdrs->x_op == XDR_ENCODE) {
        if (!coded) return true;
        // Once the bit is set the reader expects a set, so a NULL one is sent as an empty set
        // built on the stack. The caller's pointer stays NULL.
        PKVP empty = {0, nullptr, nullptr};
        char none[] = "";
        if (!*p) empty.daemon_time = none;
        return xdr_PKVPs(xdrs, *p ? *p : &empty, hdr);
    }
    // An earlier set is released here, so *p must be NULL or a live set on entry. The decoders
    // below clear the pointer before they call.
    freeParams(p);
    if (!(*p = (PKVP *)calloc(1, sizeof(PKVP)))) {
        if (noMem) *noMem = true;
        return false;
    }
    // Either way a successful decode leaves *p non-NULL; on failure the block is released again.
    if (coded) {
        if (xdr_PKVPs(xdrs, *p, hdr)) return true;
        FREEUP(*p);
        return false;
    }
    if (((*p)->daemon_time = putstr_("")) != nullptr) return true;
    if (noMem) *noMem = true;
    FREEUP(*p);
    return false;
}

/* A string sent as "" when NULL (decoded as a heap string). */
bool strOrEmpty(XDR *xdrs, char **s) {
    // Only a local pointer is handed to the codec, so encoding leaves the record's own NULL in
    // place.
    if (xdrs->x_op == XDR_ENCODE && !*s) {
        char none[] = "";
        char *p = none;
        return xdr_var_string(xdrs, &p);
    }
    return xdr_var_string(xdrs, s);
}

// Fills a field that the sender's version did not have. The old pointer is overwritten, not freed,
// so *s must own nothing at this point.
bool emptyDefault(char **s) {
    return (*s = putstr_("")) != nullptr;
}

} // namespace

// The count doubles as the mark of presence: 0 means no command and ends the record, anything else
// is followed by the path and the events. An encode sends 0 for a NULL record, a NULL path or a
// command without events, so all three decode as NULL. Two events, type 1 with value 30 and type 2
// without a value, travel as 2, path, 1, 1, 30, 2, 0.
bool_t xdr_rsvExecCmd(XDR *xdrs, struct rsvExecCmd **pp, TAVHeader *) {
    if (!xdrs || !pp) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        tvq_freeRsvExecCmd(pp);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    int n = !dec && *pp && (*pp)->path ? (*pp)->nEvents : 0;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    if (dec) {
        *pp = nullptr;
        if (n == 0) return TRUE;
        if (n < 0) return FALSE;
        struct rsvExecCmd *c = (struct rsvExecCmd *)calloc(1, sizeof *c);
        if (!c) return FALSE;
        *pp = c;
        // The record already hangs on *pp while it is being filled, so every later failure can
        // release it through tvq_freeRsvExecCmd(pp).
        c->nEvents = n;
        // The 8 is the least an event takes on the wire: type and hasArg, 4 bytes each. The value
        // word is optional and not counted.
        if (!(c->events =
                  (struct rsvAction *)tq_xdrAlloc(xdrs, n, 8, TQ_XDR_MAX_COUNT, sizeof *c->events, 0))) {
            // There is no array, so the count must be 0 before the record is freed.
            c->nEvents = 0;
            tvq_freeRsvExecCmd(pp);
            return FALSE;
        }
    }
    if (n == 0) return TRUE;
    struct rsvExecCmd *c = *pp;
    bool ok = xdr_var_string(xdrs, &c->path);
    for (int i = 0; ok && i < n; i++) {
        struct rsvAction &a = c->events[i];
        ok = tq_xdrInt(xdrs, &a.type) && tq_xdrInt(xdrs, &a.hasArg);
        // With hasArg 0 no value word follows, in either direction.
        if (!ok || a.hasArg == 0) continue;
        if (dec) {
            /* only the start and end events carry a value */
            if (a.type != 1 && a.type != 2) {
                a.hasArg = 0; /* so that the record can still be freed */
                ok = false;
            } else if (!(a.arg = (int *)calloc(1, sizeof(int))))
                ok = false;
        }
        if (ok) {
            // A non-zero hasArg promises the reader one more word, so an event encoded without a
            // value sends 0 in its place.
            int zero = 0;
            ok = tq_xdrInt(xdrs, a.arg ? a.arg : &zero);
        }
    }
    if (!ok && dec) tvq_freeRsvExecCmd(pp);
    return ok;
}

// The order of the calls is the wire order, and one chain serves both encode and decode. Fields of
// later versions follow the older ones, and the parameter set comes last.
bool_t xdr_addRsvRequest(XDR *xdrs, struct addRsvRequest *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->name);
        strList(xdrs, r->numHosts, &r->hosts);
        r->numHosts = 0;
        for (char **s : {&r->v7, &r->timeWindow, &r->text, &r->rsvName, &r->v11})
            FREEUP(*s);
        freeParams(&r->params);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        // The caller's record may hold anything before a decode. Clearing the pointers first means
        // that a failure part-way frees only what this call has decoded.
        r->name = r->v7 = r->timeWindow = r->text = r->rsvName = r->v11 = nullptr;
        r->hosts = nullptr;
        r->params = nullptr;
    }
    // numHosts is coded ahead of the list because the decode needs it to size the array. A
    // negative count is taken as no hosts.
    bool ok = tq_xdrInt(xdrs, &r->options) && xdr_var_string(xdrs, &r->name) && tq_xdrInt(xdrs, &r->count1) &&
              tq_xdrInt(xdrs, &r->count2) && tq_xdrInt(xdrs, &r->numHosts) &&
              strList(xdrs, r->numHosts > 0 ? r->numHosts : 0, &r->hosts) && xdr_var_string2(xdrs, &r->v7) &&
              xdr_var_string2(xdrs, &r->timeWindow);
    if (ok && tvqXdrFrom(hdr, 20)) ok = xdr_var_string2(xdrs, &r->text) && xdr_var_string2(xdrs, &r->rsvName);
    // Before version 30 a decode still yields a heap "" in v11, whereas text and rsvName stay NULL
    // when the sender is older than 20.
    if (ok) ok = tvqXdrFrom(hdr, 30) ? xdr_var_string2(xdrs, &r->v11) : (!dec || emptyDefault(&r->v11));
    ok = ok && params(xdrs, &r->params, hdr, TVQ_HDRBIT_RSVPARAMS);
    if (!ok && dec) {
        // The count may have been read, or never set at all, without a host array behind it. It is
        // zeroed so that the free pass has no entries to look for.
        if (!r->hosts) r->numHosts = 0;
        xdr_tavfree((xdrFunc_t)xdr_addRsvRequest, r, hdr);
    }
    return ok;
}

bool_t xdr_rmRsvRequest(XDR *xdrs, struct rmRsvRequest *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->rsvName);
        xdrfree_complex_optRmRsvRequest(&r->opt);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // Zeroing gives opt its default when the gate keeps the options part out.
    if (dec) memset(r, 0, sizeof *r);
    bool ok = xdr_var_string(xdrs, &r->rsvName);
    if (ok && from34Bit(xdrs, hdr, TVQ_HDRBIT_RMRSVOPT))
        ok = xdr_complex(xdrs, &r->opt, _structinfo_optRmRsvRequest);
    if (!ok && dec) FREEUP(r->rsvName);
    return ok;
}

bool_t xdr_hostRsvInfoEnt(XDR *xdrs, struct hostRsvInfoEnt *e, TAVHeader *hdr) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(e->host);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        e->host = nullptr;
        // v[3] is the one figure a sender older than 20 leaves out. The other four are always
        // read, or the decode fails.
        e->v[3] = 0;
    }
    bool ok = xdr_var_string(xdrs, &e->host) && tq_xdrInt(xdrs, &e->v[2]) && tq_xdrInt(xdrs, &e->v[4]) &&
              tq_xdrInt(xdrs, &e->v[0]) && tq_xdrInt(xdrs, &e->v[1]);
    if (ok && tvqXdrFrom(hdr, 20)) ok = tq_xdrInt(xdrs, &e->v[3]);
    if (!ok && dec) FREEUP(e->host);
    return ok;
}

bool_t xdr_rsvInfoEnt(XDR *xdrs, struct rsvInfoEnt *e, TAVHeader *hdr) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        for (char **s : {&e->rsvId, &e->v3, &e->timeWindow, &e->v11, &e->v13, &e->v14, &e->rsvUnit})
            FREEUP(*s);
        // The host count is needed to release the entries, so it is reset only after this call.
        recList(xdrs, e->numHosts > 0 ? e->numHosts : 0, (void **)&e->hosts, sizeof *e->hosts, 0,
                (xdrFunc_t)xdr_hostRsvInfoEnt, hdr);
        e->numHosts = 0;
        FREEUP(e->jobIds);
        FREEUP(e->jobFigures);
        e->numJobs = 0;
        // The record keeps no count for this list; the NULL entry ends the walk, including after a
        // decode that stopped part-way.
        if (e->list) {
            for (char **p = e->list; *p; p++)
                free(*p);
            FREEUP(e->list);
        }
        freeParams(&e->params);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(e, 0, sizeof *e);
    // Common exit for errors. An encode just reports FALSE, as the record belongs to the caller. A
    // decode first drops a host count that has no array behind it, then hands the record back to
    // this codec to be freed, which works at any stage because of the memset above.
    auto fail = [&]() {
        if (dec) {
            if (!e->hosts) e->numHosts = 0;
            xdr_tavfree((xdrFunc_t)xdr_rsvInfoEnt, e, hdr);
        }
        return FALSE;
    };
    if (!tq_xdrInt(xdrs, &e->options) || !xdr_var_string(xdrs, &e->rsvId) || !xdr_var_string(xdrs, &e->v3) ||
        !tq_xdrInt(xdrs, &e->numHosts) ||
        !recList(xdrs, e->numHosts > 0 ? e->numHosts : 0, (void **)&e->hosts, sizeof *e->hosts, 24,
                 (xdrFunc_t)xdr_hostRsvInfoEnt, hdr) ||
        !xdr_var_string(xdrs, &e->timeWindow))
        return fail();
    if (tvqXdrFrom(hdr, 15)) {
        if (!tq_xdrInt(xdrs, &e->numJobs) || e->numJobs < 0) return fail();
        if (dec && e->numJobs > 0) {
            // Each job takes 12 bytes on the wire: two ID words and one figure, 4 bytes each.
            e->jobIds = (int64_t *)tq_xdrAlloc(xdrs, e->numJobs, 12, TQ_XDR_MAX_COUNT, sizeof(int64_t), 0);
            /* The figures are sized by the count the ID check has just
             * measured against the bytes that remain, never before. */
            if (!e->jobIds) return fail();
            e->jobFigures = (int *)calloc((size_t)e->numJobs, sizeof(int));
            if (!e->jobFigures) return fail();
        }
        for (int i = 0; i < e->numJobs; i++) {
            int num = 0, idx = 0;
            // The 64-bit job ID travels as two 32-bit words and is put together again after the
            // decode.
            if (!dec) jobId64To32(e->jobIds[i], &num, &idx);
            if (!tq_xdrInt(xdrs, &num) || !tq_xdrInt(xdrs, &idx) || !tq_xdrInt(xdrs, &e->jobFigures[i]))
                return fail();
            if (dec) jobId32To64(&e->jobIds[i], num, idx);
        }
    }
    if (tvqXdrFrom(hdr, 20)) {
        // The encoder finds the count by walking to the terminator; a NULL list counts as 0.
        int n = 0;
        if (!dec)
            for (char **p = e->list; p && *p; p++)
                n++;
        if (!tq_xdrInt(xdrs, &n) || n < 0) return fail();
        // The last argument adds room for one more pointer, the NULL that ends the list: 3 strings
        // take 4 slots. For n = 0 the array must still exist, as a NULL result is a failure here.
        if (dec &&
            !(e->list = (char **)tq_xdrAlloc(xdrs, n, 4, TQ_XDR_MAX_COUNT, sizeof(char *), sizeof(char *))))
            return fail();
        for (int i = 0; i < n; i++)
            if (!xdr_var_string(xdrs, &e->list[i])) return fail();
        if (!strOrEmpty(xdrs, &e->v11) || !tq_xdrInt(xdrs, &e->v12) || !strOrEmpty(xdrs, &e->v13) ||
            !xdr_var_string2(xdrs, &e->v14))
            return fail();
    }
    if (tvqXdrFrom(hdr, 30)) {
        if (!xdr_var_string2(xdrs, &e->rsvUnit)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_rsvInfoEnt", "xdr_var_string2/rsvUnit");
            return fail();
        }
    } else if (dec && !emptyDefault(&e->rsvUnit)) {
        // A sender older than 30 has no rsvUnit, so the record gets a heap "" and readers find a
        // string in both cases.
        return fail();
    }
    bool noMem = false;
    if (!params(xdrs, &e->params, hdr, TVQ_HDRBIT_RSVPARAMS, &noMem)) {
        /* a set that arrived damaged is not an allocation failure */
        if (noMem) tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_rsvInfoEnt", "calloc/PKVPs");
        return fail();
    }
    return TRUE;
}

// A negative count is coded as it stands but treated as an empty array in all three operations.
bool_t xdr_rsvInfoReply(XDR *xdrs, struct rsvInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        recList(xdrs, r->numReservations > 0 ? r->numReservations : 0, (void **)&r->reservations,
                sizeof *r->reservations, 0, (xdrFunc_t)xdr_rsvInfoEnt, hdr);
        r->numReservations = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) memset(r, 0, sizeof *r);
    if (!tq_xdrInt(xdrs, &r->numReservations)) return FALSE;
    if (recList(xdrs, r->numReservations > 0 ? r->numReservations : 0, (void **)&r->reservations,
                sizeof *r->reservations, 32, (xdrFunc_t)xdr_rsvInfoEnt, hdr))
        return TRUE;
    // The entries did not decode, so the reply must not claim any.
    if (xdrs->x_op == XDR_DECODE) r->numReservations = 0;
    return FALSE;
}

bool_t xdr_ResAlloc(XDR *xdrs, struct ResAlloc *a, TAVHeader *hdr) {
    if (!xdrs || !a) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(a->resName);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        a->resName = nullptr;
        // suspAmt reads as 0 when the sender is older than 20.
        a->suspAmt = 0;
    }
    if (!xdr_var_string(xdrs, &a->resName) || !tq_xdrInt(xdrs, &a->count) || !tq_xdrInt(xdrs, &a->usedAmt)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_ResAlloc", "resName/count/usedAmt");
        if (dec) FREEUP(a->resName);
        return FALSE;
    }
    if (tvqXdrFrom(hdr, 20) && !tq_xdrInt(xdrs, &a->suspAmt)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_ResAlloc", "suspAmt");
        if (dec) FREEUP(a->resName);
        return FALSE;
    }
    return TRUE;
}

void rsvPolicy_clearRsvPolicyInfo(struct rsvPolicyInfoEnt *e) {
    if (!e) return;
    for (char *&s : e->v)
        FREEUP(s);
}

bool_t xdr_rsvPolicyInfoEnt(XDR *xdrs, struct rsvPolicyInfoEnt *e, TAVHeader *) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        rsvPolicy_clearRsvPolicyInfo(e);
        return TRUE;
    }
    // The strings are decoded one by one; those not reached must be NULL for the clean-up after a
    // failure.
    if (xdrs->x_op == XDR_DECODE) memset(e, 0, sizeof *e);
    // The loop variable is a reference, so that the decoded pointer lands in the array and not in
    // a copy.
    for (char *&s : e->v) {
        if (!xdr_var_string(xdrs, &s)) {
            if (xdrs->x_op == XDR_DECODE) rsvPolicy_clearRsvPolicyInfo(e);
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_rsvPolicyReply(XDR *xdrs, struct rsvPolicyReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        recList(xdrs, r->numPolicies > 0 ? r->numPolicies : 0, (void **)&r->policies, sizeof *r->policies, 0,
                (xdrFunc_t)xdr_rsvPolicyInfoEnt, hdr);
        r->numPolicies = 0;
        return TRUE;
    }
    // The wire order differs from the struct: numPolicies goes first, then v1, then the entries.
    if (xdrs->x_op == XDR_DECODE) memset(r, 0, sizeof *r);
    if (!tq_xdrInt(xdrs, &r->numPolicies) || !tq_xdrInt(xdrs, &r->v1)) return FALSE;
    if (recList(xdrs, r->numPolicies > 0 ? r->numPolicies : 0, (void **)&r->policies, sizeof *r->policies, 20,
                (xdrFunc_t)xdr_rsvPolicyInfoEnt, hdr))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) r->numPolicies = 0;
    return FALSE;
}

// An event counts 8 bytes, or 12 with a value. One event of each kind gives 12 + 8 + 12 = 32 bytes
// plus the rounded path.
int xdrsize_rsvExecCmd(const struct rsvExecCmd *c) {
    if (!c) return 0;
    int size = strRound(c->path) + 12;
    for (int i = 0; c->events && i < c->nEvents; i++) {
        size += 8;
        if (c->events[i].hasArg && (c->events[i].type == 1 || c->events[i].type == 2)) size += 4;
    }
    return size;
}

// No header is passed in, so fields of every version are counted, even those an older peer would
// not be sent. Two hosts add 16 bytes plus their rounded names.
int xdrsize_addRsvRequest(const struct addRsvRequest *r) {
    if (!r) return 0;
    int size = 64 + strRound(r->name) + strRound(r->v7) + strRound(r->timeWindow) + strRound(r->text) +
               strRound(r->rsvName) + strRound(r->v11);
    for (int i = 0; r->hosts && i < r->numHosts; i++)
        size += 8 + strRound(r->hosts[i]);
    /* an absent set travels as an empty one */
    return size + (r->params ? xdrsize_PKVPs(r->params) : 8);
}

// The options part is counted whether or not the gate will let it be coded.
int xdrsize_rmRsvRequest(struct rmRsvRequest *r) {
    if (!r) return 0;
    return strSize(r->rsvName) + xdrsize_complex(&r->opt, _structinfo_optRmRsvRequest);
}

int xdrsize_hostRsvInfoEnt(const struct hostRsvInfoEnt *e) {
    return e ? 28 + strRound(e->host) : 0;
}

int xdrsize_rsvInfoEnt(const struct rsvInfoEnt *e) {
    if (!e) return 0;
    // Five integers: options, numHosts, numJobs, the length of the list and v12.
    int size = 5 * 4;
    for (const char *s : {e->rsvId, e->v3, e->timeWindow, e->v14, e->rsvUnit})
        size += strSize(s);
    // v11 and v13 are sent as "" when NULL, so they take space even then.
    size += e->v11 ? strSize(e->v11) : 12;
    size += e->v13 ? strSize(e->v13) : 12;
    for (int i = 0; e->hosts && i < e->numHosts; i++)
        size += 4 + xdrsize_hostRsvInfoEnt(&e->hosts[i]);
    // This is more than the 12 bytes a job is coded in; a negative count adds nothing.
    size += 20 * (e->numJobs > 0 ? e->numJobs : 0);
    for (char **p = e->list; p && *p; p++)
        size += 16 + strRound(*p);
    return size + (e->params ? xdrsize_PKVPs(e->params) : 8);
}

int xdrsize_rsvInfoReply(const struct rsvInfoReply *r) {
    if (!r) return 0;
    // The 4 is the reservation count; a reply without an array comes to just that.
    int size = 4;
    for (int i = 0; r->reservations && i < r->numReservations; i++)
        size += 4 + xdrsize_rsvInfoEnt(&r->reservations[i]);
    return size;
}

int xdrsize_ResAlloc(const struct ResAlloc *a) {
    return a ? 20 + strRound(a->resName) : 0;
}

int xdrsize_rsvPolicyInfoEnt(const struct rsvPolicyInfoEnt *e) {
    if (!e) return 0;
    int size = 0;
    for (const char *s : e->v)
        size += strSize(s);
    return size;
}

int xdrsize_rsvPolicyReply(const struct rsvPolicyReply *r) {
    if (!r) return 0;
    // The 8 covers numPolicies and v1. Three policies make 8 + 3 * 4 = 20 bytes plus the entries
    // themselves.
    int size = 8;
    for (int i = 0; r->policies && i < r->numPolicies; i++)
        size += 4 + xdrsize_rsvPolicyInfoEnt(&r->policies[i]);
    return size;
}
