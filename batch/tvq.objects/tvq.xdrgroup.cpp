/* Group records with their user shares: the group information reply that
 * host group, user group and compute unit answers carry, and that the head
 * of a job query embeds. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"

using tvqobj::strSize;

namespace {

// Gives xdr_userShares the signature that xdr_arrayElement calls; the header is dropped because a
// share has no version gates.
bool_t sharesElem(XDR *xdrs, void *share, TAVHeader *) {
    return xdr_userShares(xdrs, (struct userShares *)share);
}

// The same kind of adapter for a whole entry, which does need the header for its gates.
bool_t groupElem(XDR *xdrs, void *ent, TAVHeader *hdr) {
    return xdr_groupInfoEnt(xdrs, (struct groupInfoEnt *)ent, hdr);
}

// The users are freed before the array that holds them. The count is cleared with the array, so a
// second release finds nothing to do.
void freeShares(struct groupInfoEnt *ent) {
    if (ent->userShares != nullptr)
        for (int i = 0; i < ent->numUserShares; i++)
            FREEUP(ent->userShares[i].user);
    FREEUP(ent->userShares);
    ent->numUserShares = 0;
}

// Works like freeShares, except that the elements are plain strings.
void freeFsPolicy(struct groupInfoEnt *ent) {
    if (ent->fsPolicy != nullptr)
        for (int i = 0; i < ent->numFsPolicy; i++)
            FREEUP(ent->fsPolicy[i]);
    FREEUP(ent->fsPolicy);
    ent->numFsPolicy = 0;
}

/* The free pass.  Every string and array the entry holds is its own, so all
 * of them go whatever the version: an entry decoded from an old peer holds
 * a heap "" default where the field was not sent. */
bool_t freeEnt(struct groupInfoEnt *ent) {
    FREEUP(ent->groupName);
    FREEUP(ent->groupMember);
    FREEUP(ent->groupAdmin);
    freeShares(ent);
    freeFsPolicy(ent);
    return TRUE;
}

/* Count of a decoded list: negative counts carry no elements. */
bool_t decodeCount(XDR *xdrs, int *count) {
    if (!tq_xdrInt(xdrs, count)) return FALSE;
    if (*count < 0) *count = 0;
    return TRUE;
}

bool_t codeShares(XDR *xdrs, struct groupInfoEnt *ent, TAVHeader *hdr) {
    if (xdrs->x_op == XDR_ENCODE) {
        // A positive count without an array is refused before anything is written. A negative
        // count is written as it stands without elements, and decodeCount turns it into 0 on the
        // other side.
        if (ent->numUserShares > 0 && ent->userShares == nullptr) return FALSE;
        if (!tq_xdrInt(xdrs, &ent->numUserShares)) return FALSE;
        for (int i = 0; i < ent->numUserShares; i++)
            if (!xdr_arrayElement(xdrs, &ent->userShares[i], hdr, sharesElem, nullptr)) return FALSE;
        return TRUE;
    }
    // The count is read into a local, so the entry keeps count 0 and a null array until the
    // allocation has succeeded.
    int n = 0;
    if (!decodeCount(xdrs, &n)) return FALSE;
    if (n == 0) return TRUE;
    /* A framed share is at least its length word, a name and the shares. */
    ent->userShares =
        (struct userShares *)tq_xdrAlloc(xdrs, n, 12, TQ_XDR_MAX_COUNT, sizeof *ent->userShares, 0);
    if (ent->userShares == nullptr) return FALSE;
    // Set before the elements are read, so that freeShares reaches those already decoded if a
    // later one fails. It then walks all n slots, so slots not yet read must hold a null user.
    ent->numUserShares = n;
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(xdrs, &ent->userShares[i], hdr, sharesElem, nullptr)) return FALSE;
    return TRUE;
}

// Follows the steps of codeShares, but the strings travel without a frame. The smallest element is
// thus a bare length word, the 4 bytes given to tq_xdrAlloc.
bool_t codeFsPolicy(XDR *xdrs, struct groupInfoEnt *ent) {
    if (xdrs->x_op == XDR_ENCODE) {
        if (ent->numFsPolicy > 0 && ent->fsPolicy == nullptr) return FALSE;
        if (!tq_xdrInt(xdrs, &ent->numFsPolicy)) return FALSE;
        for (int i = 0; i < ent->numFsPolicy; i++)
            if (!xdr_var_string(xdrs, &ent->fsPolicy[i])) return FALSE;
        return TRUE;
    }
    int n = 0;
    if (!decodeCount(xdrs, &n)) return FALSE;
    if (n == 0) return TRUE;
    ent->fsPolicy = (char **)tq_xdrAlloc(xdrs, n, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
    if (ent->fsPolicy == nullptr) return FALSE;
    ent->numFsPolicy = n;
    for (int i = 0; i < n; i++)
        if (!xdr_var_string(xdrs, &ent->fsPolicy[i])) return FALSE;
    return TRUE;
}

} // namespace

bool_t xdr_userShares(XDR *xdrs, struct userShares *share) {
    if (xdrs == nullptr || share == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(share->user);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // Cleared first because a failed read releases nothing here; the owner of the entry frees
        // it later and must find null or a valid string.
        share->user = nullptr;
        share->shares = 0;
    }
    return xdr_var_string(xdrs, &share->user) && tq_xdrInt(xdrs, &share->shares);
}

// The order of the fields is the wire format. User shares and policy words are written for every
// version and gated only when read; administrators, cuType and priority are gated in both
// directions. A failed decode leaves its partial fields in the entry for the caller to free.
bool_t xdr_groupInfoEnt(XDR *xdrs, struct groupInfoEnt *ent, TAVHeader *hdr) {
    if (xdrs == nullptr || ent == nullptr || hdr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return freeEnt(ent);
    bool decode = xdrs->x_op == XDR_DECODE;
    // Everything the free pass looks at is reset before the first read, so a decode that stops
    // halfway can still be released.
    if (decode) {
        ent->groupName = ent->groupMember = ent->groupAdmin = nullptr;
        ent->numUserShares = ent->numFsPolicy = 0;
        ent->userShares = nullptr;
        ent->fsPolicy = nullptr;
        ent->cuType = ent->priority = 0;
    }
    if (!xdr_var_string(xdrs, &ent->groupName) || !xdr_var_string(xdrs, &ent->groupMember)) return FALSE;
    if ((!decode || tvqXdrFrom(hdr, 5)) && !codeShares(xdrs, ent, hdr)) return FALSE;
    if (!tq_xdrInt(xdrs, &ent->options)) return FALSE;
    if (tvqXdrFrom(hdr, 21)) {
        if (!xdr_var_string2(xdrs, &ent->groupAdmin)) return FALSE;
    } else if (decode && (ent->groupAdmin = putstr_("")) == nullptr) {
        return FALSE;
    }
    if (tvqXdrFrom(hdr, 22) && !tq_xdrInt(xdrs, &ent->cuType)) return FALSE;
    if ((!decode || tvqXdrFrom(hdr, 27)) && !codeFsPolicy(xdrs, ent)) return FALSE;
    // Depends on options as well as on the version, so options must be coded before it. Both sides
    // make the same test; from a version 34 peer without the bit, a decoded priority stays 0.
    if (tvqXdrFrom(hdr, 34) && (ent->options & GRP_OPT_PRIORITY) && !tq_xdrInt(xdrs, &ent->priority))
        return FALSE;
    return TRUE;
}

bool_t xdr_groupInfoReply(XDR *xdrs, struct groupInfoReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr || hdr == nullptr) return FALSE;
    // Below 15 the reply has no wire form: encoding writes nothing, decoding yields an empty
    // reply, and both succeed. The free pass goes on regardless of the version.
    if (!tvqXdrFrom(hdr, 15)) {
        if (xdrs->x_op != XDR_FREE) reply->numGroups = 0;
        if (xdrs->x_op == XDR_DECODE) reply->groups = nullptr;
        if (xdrs->x_op != XDR_FREE) return TRUE;
    }
    if (xdrs->x_op == XDR_FREE) {
        // Entries first, then the array, since the strings can be reached only through it.
        if (reply->groups != nullptr)
            for (int i = 0; i < reply->numGroups; i++)
                freeEnt(&reply->groups[i]);
        FREEUP(reply->groups);
        reply->numGroups = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        // Refused before the count goes out, so the stream never announces groups that cannot
        // follow.
        if (reply->numGroups > 0 && reply->groups == nullptr) return FALSE;
        if (!tq_xdrInt(xdrs, &reply->numGroups)) return FALSE;
        for (int i = 0; i < reply->numGroups; i++)
            if (!xdr_arrayElement(xdrs, &reply->groups[i], hdr, groupElem, nullptr)) return FALSE;
        return TRUE;
    }
    reply->numGroups = 0;
    reply->groups = nullptr;
    int n = 0;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    if (n == 0) return TRUE;
    /* A framed entry is at least its length word, two strings and options. */
    reply->groups =
        (struct groupInfoEnt *)tq_xdrAlloc(xdrs, n, 16, TQ_XDR_MAX_COUNT, sizeof *reply->groups, 0);
    if (reply->groups == nullptr) return FALSE;
    reply->numGroups = n;
    for (int i = 0; i < n; i++) {
        // Entry i is released together with the finished ones, because xdr_groupInfoEnt leaves
        // what it had read before failing.
        if (!xdr_arrayElement(xdrs, &reply->groups[i], hdr, groupElem, nullptr)) {
            /* Nothing half-read reaches the caller. */
            for (int j = 0; j <= i; j++)
                freeEnt(&reply->groups[j]);
            FREEUP(reply->groups);
            reply->numGroups = 0;
            return FALSE;
        }
    }
    return TRUE;
}

// Takes no header, so it counts the optional fields whatever the peer's version. One group with
// two shares gives 24 + 120 + 2 * 28 = 200 bytes, plus its strings.
int xdrsize_groupInfoReply(const struct groupInfoReply *reply) {
    if (reply == nullptr) return 0;
    int size = 24;
    for (int i = 0; reply->groups != nullptr && i < reply->numGroups; i++) {
        const struct groupInfoEnt *g = &reply->groups[i];
        size += 100 + strSize(g->groupName) + strSize(g->groupMember) + 20;
        for (int j = 0; g->userShares != nullptr && j < g->numUserShares; j++)
            size += 28 + strSize(g->userShares[j].user);
        /* The administrators and the policy words travel too. */
        size += strSize(g->groupAdmin);
        // Each policy string is counted by its own size alone, as codeFsPolicy writes no frame
        // around it.
        for (int j = 0; g->fsPolicy != nullptr && j < g->numFsPolicy; j++)
            size += strSize(g->fsPolicy[j]);
    }
    return size;
}
