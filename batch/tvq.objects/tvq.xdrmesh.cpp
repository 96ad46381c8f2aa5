/* Messages of the global policy daemon: policy requests, the global fair
 * share configuration and load, policy status and daemon control.  Every
 * field is coded in every direction; a free pass releases what a record
 * owns, and a failed decode releases what it had read. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrlimit.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.xdr.h"

using namespace tvqobj;

namespace {

// Codes the policy daemon's messages by composing small records into larger ones: a reply codes
// its own fields, then hands a count and an array to counted or elems, which run the codec of the
// element type over each entry. Decoders clear their pointers before reading, because guarded
// answers a failed decode by running the same codec in free mode over whatever is there. The size
// functions at the end walk the same nesting and add up string sizes and fixed allowances,
// rounding as they go.
int rounded(int n) {
    return n & ~3;
}

int x(const char *s) {
    return getXdrStrlen(s);
}

/* A counted run of framed records: the count first, then the elements;
 * free releases each element and the array. */
template <typename Ent>
bool counted(XDR *xdrs, int *n, Ent **arr, TAVHeader *hdr, bool_t (*fn)(XDR *, Ent *, TAVHeader *),
             unsigned wireMin) {
    // A negative count becomes 0 here, so a damaged count still lets the array go without visiting
    // elements.
    if (xdrs->x_op == XDR_FREE) {
        recList(xdrs, *n > 0 ? *n : 0, (void **)arr, sizeof(Ent), 0, (xdrFunc_t)fn, hdr);
        *n = 0;
        return true;
    }
    if (!tq_xdrInt(xdrs, n)) return false;
    if (recList(xdrs, *n, (void **)arr, sizeof(Ent), wireMin, (xdrFunc_t)fn, hdr)) return true;
    // recList has dropped the array, so the count must follow before the enclosing record is
    // released.
    if (xdrs->x_op == XDR_DECODE) *n = 0;
    return false;
}

/* The elements only (their count was coded before). */
template <typename Ent>
bool elems(XDR *xdrs, int *n, Ent **arr, TAVHeader *hdr, bool_t (*fn)(XDR *, Ent *, TAVHeader *),
           unsigned wireMin) {
    // Only the free pass turns a negative count into 0. On encode and decode it goes through
    // unchanged, and recList fails on it.
    if (recList(xdrs, xdrs->x_op == XDR_FREE && *n < 0 ? 0 : *n, (void **)arr, sizeof(Ent), wireMin,
                (xdrFunc_t)fn, hdr)) {
        if (xdrs->x_op == XDR_FREE) *n = 0;
        return true;
    }
    if (xdrs->x_op == XDR_DECODE) *n = 0;
    return false;
}

/* Runs body; a failed decode then releases the record through fn. */
template <typename Rec>
bool_t guarded(XDR *xdrs, Rec *r, TAVHeader *hdr, bool_t (*fn)(XDR *, Rec *, TAVHeader *), bool ok) {
    // ok is an argument, so the body has finished before this line runs and the record holds
    // whatever it managed to read. This works only if every pointer in the record was null before
    // the body began.
    if (!ok && xdrs->x_op == XDR_DECODE) xdr_tavfree((xdrFunc_t)fn, r, hdr);
    return ok;
}

} // namespace

bool_t xdr_gpolicyReq(XDR *xdrs, struct gpolicyReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    // Both pointers are cleared because the first string may fail before the second is reached,
    // and the release looks at both.
    if (xdrs->x_op == XDR_DECODE) r->v1 = r->v2 = nullptr;
    return guarded(xdrs, r, hdr, xdr_gpolicyReq,
                   xdr_var_string(xdrs, &r->v1) && xdr_var_string(xdrs, &r->v2));
}

bool_t xdr_globalFairshareConfReq(XDR *xdrs, struct globalFairshareConfReq *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_DECODE) memset(r, 0, sizeof *r);
    // The list is all this request owns and countedStrs cleans up after itself, so no guarded is
    // needed.
    return countedStrs(xdrs, &r->numNames, &r->names);
}

bool_t xdr_globalFairshareConfEnt(XDR *xdrs, struct globalFairshareConfEnt *e, TAVHeader *hdr) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(e->name);
        // Still in free mode, so this releases the participants and codes nothing.
        countedStrs(xdrs, &e->numParticipants, &e->participants);
        FREEUP(e->v6);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) memset(e, 0, sizeof *e);
    bool ok = xdr_var_string(xdrs, &e->name) && countedStrs(xdrs, &e->numParticipants, &e->participants) &&
              tq_xdrInt(xdrs, &e->v4) && tq_xdrInt(xdrs, &e->v5) && xdr_var_string(xdrs, &e->v6);
    return guarded(xdrs, e, hdr, xdr_globalFairshareConfEnt, ok);
}

bool_t xdr_globalFairshareConfReply(XDR *xdrs, struct globalFairshareConfReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE)
        return counted(xdrs, &r->numPolicies, &r->policies, hdr, xdr_globalFairshareConfEnt, 0);
    if (xdrs->x_op == XDR_DECODE) memset(r, 0, sizeof *r);
    // No guarded here: v1 owns nothing, and counted leaves an empty list when it fails.
    return tq_xdrInt(xdrs, &r->v1) &&
           counted(xdrs, &r->numPolicies, &r->policies, hdr, xdr_globalFairshareConfEnt, 28);
}

bool_t xdr_globalFairshareLoadReq(XDR *xdrs, struct globalFairshareLoadReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        countedStrs(xdrs, &r->numNames, &r->names);
        FREEUP(r->v3);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) memset(r, 0, sizeof *r);
    // If v3 fails, the names have already been read in full; guarded is what releases them.
    return guarded(xdrs, r, hdr, xdr_globalFairshareLoadReq,
                   countedStrs(xdrs, &r->numNames, &r->names) && xdr_VAR_stringA(xdrs, &r->v3));
}

// Nothing is owned, so the free pass returns at once. A failed decode can leave some of the
// numbers set, and callers must discard them.
bool_t xdr_shareLoad(XDR *xdrs, struct shareLoad *l, TAVHeader *) {
    if (!xdrs || !l) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    for (int &v : l->v1to4)
        if (!tq_xdrInt(xdrs, &v)) return FALSE;
    return tq_xdrFloat(xdrs, &l->v5) && tq_xdrFloat(xdrs, &l->v6);
}

bool_t xdr_participantShareLoad(XDR *xdrs, struct participantShareLoad *p, TAVHeader *hdr) {
    if (!xdrs || !p) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(p->cluster);
        return TRUE;
    }
    // Only the pointer needs clearing; the load holds plain numbers that no release looks at.
    if (xdrs->x_op == XDR_DECODE) p->cluster = nullptr;
    bool ok = xdr_var_string(xdrs, &p->cluster) &&
              xdr_arrayElement(xdrs, &p->load, hdr, (xdrFunc_t)xdr_shareLoad, nullptr);
    return guarded(xdrs, p, hdr, xdr_participantShareLoad, ok);
}

bool_t xdr_globalShareAcctEnt(XDR *xdrs, struct globalShareAcctEnt *a, TAVHeader *hdr) {
    if (!xdrs || !a) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(a->name);
        return counted(xdrs, &a->numParticipants, &a->participants, hdr, xdr_participantShareLoad, 0);
    }
    if (xdrs->x_op == XDR_DECODE) memset(a, 0, sizeof *a);
    bool ok = xdr_var_string(xdrs, &a->name) &&
              xdr_arrayElement(xdrs, &a->load, hdr, (xdrFunc_t)xdr_shareLoad, nullptr) &&
              counted(xdrs, &a->numParticipants, &a->participants, hdr, xdr_participantShareLoad, 36);
    return guarded(xdrs, a, hdr, xdr_globalShareAcctEnt, ok);
}

// Uses elems instead of counted because another field sits between the count and the accounts.
bool_t xdr_globalFairshareLoadEnt(XDR *xdrs, struct globalFairshareLoadEnt *e, TAVHeader *hdr) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(e->name);
        return elems(xdrs, &e->numAccounts, &e->accounts, hdr, xdr_globalShareAcctEnt, 0);
    }
    if (xdrs->x_op == XDR_DECODE) memset(e, 0, sizeof *e);
    /* The count comes before the enumeration, the accounts after it. */
    bool ok = xdr_var_string(xdrs, &e->name) && tq_xdrInt(xdrs, &e->numAccounts) &&
              tq_xdrEnum(xdrs, (enum_t *)&e->v2) &&
              elems(xdrs, &e->numAccounts, &e->accounts, hdr, xdr_globalShareAcctEnt, 40);
    // If the enumeration fails, numAccounts is already set while accounts is still null. The free
    // pass copes, since recList looks at the array before it walks the count.
    return guarded(xdrs, e, hdr, xdr_globalFairshareLoadEnt, ok);
}

bool_t xdr_globalFairshareLoadReply(XDR *xdrs, struct globalFairshareLoadReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE)
        return counted(xdrs, &r->numPolicies, &r->policies, hdr, xdr_globalFairshareLoadEnt, 0);
    if (xdrs->x_op == XDR_DECODE) memset(r, 0, sizeof *r);
    return tq_xdrInt(xdrs, &r->v1) &&
           counted(xdrs, &r->numPolicies, &r->policies, hdr, xdr_globalFairshareLoadEnt, 16);
}

bool_t xdr_globalPolicyStatusReq(XDR *xdrs, struct globalPolicyStatusReq *r, TAVHeader *) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) return countedStrs(xdrs, &r->numNames, &r->names);
    // names must be cleared even though it may never be read: without the option bit the decode
    // ends early, and a later free pass would otherwise follow a stray pointer.
    if (xdrs->x_op == XDR_DECODE) {
        r->numNames = 0;
        r->names = nullptr;
    }
    if (!tq_xdrInt(xdrs, &r->options)) return FALSE;
    // Without the bit the request is complete after options. An encode then sends no names even if
    // the record holds some.
    return !(r->options & GPOLICY_STATUS_NAMES) || countedStrs(xdrs, &r->numNames, &r->names);
}

bool_t xdr_globalFairshareParticipantEnt(XDR *xdrs, struct globalFairshareParticipantEnt *p, TAVHeader *hdr) {
    if (!xdrs || !p) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(p->cluster);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) p->cluster = nullptr;
    return guarded(xdrs, p, hdr, xdr_globalFairshareParticipantEnt,
                   xdr_var_string(xdrs, &p->cluster) && tq_xdrInt(xdrs, &p->v2));
}

bool_t xdr_globalFairshareStatusEnt(XDR *xdrs, struct globalFairshareStatusEnt *e, TAVHeader *hdr) {
    if (!xdrs || !e) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // The name goes first, then counted releases each participant and the array and resets the
        // count.
        FREEUP(e->name);
        return counted(xdrs, &e->numParticipants, &e->participants, hdr, xdr_globalFairshareParticipantEnt,
                       0);
    }
    if (xdrs->x_op == XDR_DECODE) memset(e, 0, sizeof *e);
    bool ok = xdr_var_string(xdrs, &e->name) && counted(xdrs, &e->numParticipants, &e->participants, hdr,
                                                        xdr_globalFairshareParticipantEnt, 12);
    return guarded(xdrs, e, hdr, xdr_globalFairshareStatusEnt, ok);
}

bool_t xdr_globalPolicyStatus(XDR *xdrs, struct globalPolicyStatus *s, TAVHeader *hdr) {
    if (!xdrs || !s) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(s->v1);
        FREEUP(s->v2);
        return counted(xdrs, &s->numPolicies, &s->policies, hdr, xdr_globalFairshareStatusEnt, 0);
    }
    if (xdrs->x_op == XDR_DECODE) memset(s, 0, sizeof *s);
    bool ok = xdr_var_string(xdrs, &s->v1) && xdr_var_string(xdrs, &s->v2) &&
              counted(xdrs, &s->numPolicies, &s->policies, hdr, xdr_globalFairshareStatusEnt, 12);
    // A failure in the policies comes after both strings were read; guarded releases them.
    return guarded(xdrs, s, hdr, xdr_globalPolicyStatus, ok);
}

bool_t xdr_globalPolicyStatusReply(XDR *xdrs, struct globalPolicyStatusReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // The contents must go before the struct that points to them.
        if (r->status) xdr_globalPolicyStatus(xdrs, r->status, hdr);
        FREEUP(r->status);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(r, 0, sizeof *r);
    if (!tq_xdrInt(xdrs, &r->v1)) return FALSE;
    if (!dec) return !r->status || xdr_globalPolicyStatus(xdrs, r->status, hdr);
    // Any value but -1 ends the reply here with status null, which counts as success.
    if (r->v1 != -1) return TRUE;
    if (!(r->status = (struct globalPolicyStatus *)calloc(1, sizeof *r->status))) return FALSE;
    if (xdr_globalPolicyStatus(xdrs, r->status, hdr)) return TRUE;
    // The nested codec has already released what it read, so only the struct is left to free.
    FREEUP(r->status);
    return FALSE;
}

bool_t xdr_meshCtrlReq(XDR *xdrs, struct meshCtrlReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->v2);
        return TRUE;
    }
    // v1 is read before v2, so a failure there reaches the release with v2 still unread; it has to
    // be null by then.
    if (xdrs->x_op == XDR_DECODE) r->v2 = nullptr;
    return guarded(xdrs, r, hdr, xdr_meshCtrlReq,
                   tq_xdrInt(xdrs, &r->v1) && xdr_var_string(xdrs, &r->v2) && tq_xdrInt(xdrs, &r->v3));
}

// The early 20 is what the formula gives with no strings: 16 is a multiple of 4, plus 4. Rounding
// down and adding 4 yields a multiple of 4 above the sum; strings adding 22 make 38, which becomes
// 36 + 4 = 40.
int xdrsize_globalFairshareConfReq(const struct globalFairshareConfReq *r) {
    if (!r) return 0;
    if (r->numNames <= 0 || !r->names) return 20;
    int size = 16;
    for (int i = 0; i < r->numNames; i++)
        size += x(r->names[i]);
    return rounded(size) + 4;
}

// Each policy adds 44 besides its strings. Two policies whose strings add up to 30 give 16 + 88 +
// 30 = 134, rounded to 132, plus 4 = 136.
int xdrsize_globalFairshareConfReply(const struct globalFairshareConfReply *r) {
    if (!r) return 0;
    int size = 16;
    for (int i = 0; r->policies && i < r->numPolicies; i++) {
        const struct globalFairshareConfEnt &e = r->policies[i];
        size += x(e.name) + x(e.v6) + 4 + 40;
        for (int k = 0; e.participants && k < e.numParticipants; k++)
            size += x(e.participants[k]);
    }
    return rounded(size) + 4;
}

// The fixed part is 24 against 16 in the configuration request, as v3 travels too.
int xdrsize_globalFairshareLoadReq(const struct globalFairshareLoadReq *r) {
    if (!r) return 0;
    int size = 24 + x(r->v3);
    for (int i = 0; r->names && i < r->numNames; i++)
        size += x(r->names[i]);
    return rounded(size) + 4;
}

// Rounds at each level, and the 8 added each time more than covers the at most 3 bytes lost. A
// participant whose cluster counts 6 gives 8 + 36 = 44; an account name of 10 makes 102, so 108; a
// policy name of 5 makes 137, so 144; the reply is 16 + 144 + 4 = 164.
int xdrsize_globalFairshareLoadReply(const struct globalFairshareLoadReply *r) {
    if (!r || r->numPolicies <= 0 || !r->policies) return 20;
    int size = 16;
    for (int i = 0; i < r->numPolicies; i++) {
        const struct globalFairshareLoadEnt &p = r->policies[i];
        int ps = 24 + x(p.name);
        for (int a = 0; p.accounts && a < p.numAccounts; a++) {
            const struct globalShareAcctEnt &acct = p.accounts[a];
            int as = 48 + x(acct.name);
            for (int c = 0; acct.participants && c < acct.numParticipants; c++)
                as += 8 + rounded(32 + x(acct.participants[c].cluster));
            ps += 8 + rounded(as);
        }
        size += 8 + rounded(ps);
    }
    return rounded(size) + 4;
}

int xdrsize_globalPolicyStatusReq(const struct globalPolicyStatusReq *r) {
    if (!r) return 0;
    // Follows the codec: names held without the option bit are not sent, so they are not counted.
    if (!(r->options & GPOLICY_STATUS_NAMES) || r->numNames <= 0 || !r->names) return 20;
    int size = 16;
    for (int i = 0; i < r->numNames; i++)
        size += x(r->names[i]);
    return rounded(size) + 4;
}

// Without a status 24 is enough for the integer. Otherwise strings of 10 for v1 and v2, one policy
// name of 6 and one cluster of 7 give 42, then 76, then 99, which rounds to 96 and ends at 124.
int xdrsize_globalPolicyStatusReply(const struct globalPolicyStatusReply *r) {
    if (!r || !r->status) return 24;
    const struct globalPolicyStatus &s = *r->status;
    int size = 32 + x(s.v1) + x(s.v2);
    for (int i = 0; s.policies && i < s.numPolicies; i++) {
        const struct globalFairshareStatusEnt &e = s.policies[i];
        size += 24 + x(e.name) + 4;
        for (int k = 0; e.participants && k < e.numParticipants; k++)
            size += 16 + x(e.participants[k].cluster);
    }
    return rounded(size) + 28;
}
