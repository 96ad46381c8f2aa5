/* User records: the user information reply and its entries, with the
 * self-describing extension that newer peers add to each entry. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdrcomplex.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.objects/tvq.xdrobj.h"

// Codes user information replies, entry by entry, with fields chosen by the peer's version and
// feature bits. A reply carries two groups, entries with short names and then, from version 22,
// those with long names. Decoded entries live in storage shared by all decodes in the process: the
// next decode overwrites or moves it, so a caller must finish with one reply, or copy it, before
// decoding another. That is also why the XDR_FREE operation releases nothing here.
#define UEXT_FIELD(id, m)                                                                                    \
    { id, #m, (long)offsetof(userInfoExt_t, m), FIELDTYPE_ELEM, &xdr_prim_int, nullptr }

// The offsets are those of userInfoExt_t, not of userInfoEnt, so xdr_userInfoEnt copies through a
// local of that type. A new field needs a row here and a line in both of those copies. The row
// with id -1 ends the table and carries the structure size.
static const xdr_structinfo_t _structinfo__userInfoExt_t[] = {
    UEXT_FIELD(0, maxPendSlots),
    UEXT_FIELD(1, numPendJobs),
    UEXT_FIELD(2, ngpus),
    UEXT_FIELD(3, ngpus_excl),
    UEXT_FIELD(4, ngpus_shared),
    UEXT_FIELD(5, ngpus_shared_jexcl),
    {-1, nullptr, (long)sizeof(userInfoExt_t), FIELDTYPE_END, nullptr, nullptr},
};

namespace {

/* Decode storage: entries and one name buffer per entry, kept between
 * decodes and grown, never shrunk. */
struct userInfoEnt *uInfo = nullptr;
// The number of entries that uInfo and mem both have room for, not the number in the last reply.
int curNumUInfo = 0;
// One block of curNumUInfo name buffers, kNameBuf bytes apart; the userName of each stored entry
// points into it.
char *mem = nullptr;

constexpr size_t kNameBuf = USERINFO_NAMELEN + 1;
/* A framed entry on the wire is at least its length word, a name, the
 * float and two ints. */
constexpr unsigned kEntWireMin = 20;

// Ties entry i to the buffer at i * kNameBuf. It has to run again whenever either block is
// replaced, because copied entries still point into the old name block.
void pointNames() {
    for (int i = 0; i < curNumUInfo; i++)
        uInfo[i].userName = mem + (size_t)i * kNameBuf;
}

/* Room for n entries.  The storage stays valid (and as large as before)
 * when growing fails. */
bool reserve(XDR *xdrs, int n, int already) {
    if (n <= curNumUInfo) return true;
    // A negative result is taken as an unknown amount, and the length test is then left out.
    long left = tq_xdrRemaining(xdrs);
    // Only the entries still to be read are tested, as the first group has already left the
    // stream. Ten more entries need at least 200 bytes, so 199 remaining bytes are refused before
    // anything is allocated.
    if (n - already > (int)TQ_XDR_MAX_COUNT || (left >= 0 && (long)(n - already) * kEntWireMin > left))
        return false;
    // Both new blocks are obtained before the old ones are touched; this is what keeps the old
    // storage usable on failure.
    auto *ents = (struct userInfoEnt *)calloc((size_t)n, sizeof(struct userInfoEnt));
    char *names = (char *)calloc((size_t)n, kNameBuf);
    if (ents == nullptr || names == nullptr) {
        free(ents);
        free(names);
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    // Carries over the first group of the reply being decoded. Entries of an earlier reply are not
    // kept, since the first reserve of a decode passes 0.
    if (already > 0) {
        memcpy(ents, uInfo, (size_t)already * sizeof *ents);
        memcpy(names, mem, (size_t)already * kNameBuf);
    }
    free(uInfo);
    free(mem);
    uInfo = ents;
    mem = names;
    curNumUInfo = n;
    pointNames();
    return true;
}

bool_t userElem(XDR *xdrs, void *ent, TAVHeader *hdr) {
    return xdr_userInfoEnt(xdrs, (struct userInfoEnt *)ent, hdr);
}

// Each entry goes through xdr_arrayElement, which is given userElem to code the body; the first
// failure stops the run.
bool_t codeEntries(XDR *xdrs, struct userInfoEnt *ents, int n, TAVHeader *hdr) {
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(xdrs, &ents[i], hdr, userElem, nullptr)) return FALSE;
    return TRUE;
}

// Chooses the group of an entry on encode. A name of exactly USERINFO_SHORTNAME characters is
// still short, and so is a missing name.
bool isShort(const struct userInfoEnt &e) {
    return e.userName == nullptr || strlen(e.userName) <= USERINFO_SHORTNAME;
}

} // namespace

// On encode the version gates are mostly bypassed by the test of decode, and the fields are
// written for every peer; on decode a field the peer does not send gets a fixed value. The
// extension is the exception: both directions test the header for it, so they agree on the form.
bool_t xdr_userInfoEnt(XDR *xdrs, struct userInfoEnt *ent, TAVHeader *hdr) {
    if (xdrs == nullptr || ent == nullptr || hdr == nullptr) return FALSE;
    /* The name lives in storage the record does not own. */
    if (xdrs->x_op == XDR_FREE) return TRUE;
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        // The caller must supply a name buffer, as pointNames does for the shared storage. The
        // pointer is saved around the memset, which would otherwise wipe it.
        if (ent->userName == nullptr) return FALSE;
        ent->userName[0] = '\0';
        char *name = ent->userName;
        memset(ent, 0, sizeof *ent);
        ent->userName = name;
    }
    if (!tq_xdrString(xdrs, &ent->userName, USERINFO_NAMELEN) || !tq_xdrFloat(xdrs, &ent->pJobLimit) ||
        !tq_xdrInt(xdrs, &ent->maxJobs) || !tq_xdrInt(xdrs, &ent->numStartJobs))
        return FALSE;
    // The order of this array is the wire order. From a peer below version 2 all five counters
    // become TVQ_INFINIT_INT.
    int *counters[] = {&ent->numJobs, &ent->numPend, &ent->numRun, &ent->numSsusp, &ent->numUsusp};
    for (int *c : counters) {
        if (!decode || tvqXdrFrom(hdr, 2)) {
            if (!tq_xdrInt(xdrs, c)) return FALSE;
        } else {
            *c = TVQ_INFINIT_INT;
        }
    }
    if (!decode || tvqXdrFrom(hdr, 4)) {
        if (!tq_xdrInt(xdrs, &ent->numReserve)) return FALSE;
    } else {
        ent->numReserve = TVQ_INFINIT_INT;
    }
    /* The extension goes with the feature bit at every version from 34:
     * a later peer that does not announce it sends the plain word. */
    if (tvqXdrFrom(hdr, 34) && (hdr->reserved0 & TVQ_HDRBIT_USEREXT) != 0) {
        // On encode this carries the entry's values; on decode it starts from the zeros left by
        // the memset above.
        userInfoExt_t ext = {ent->maxPendSlots, ent->numPendJobs,  ent->ngpus,
                             ent->ngpus_excl,   ent->ngpus_shared, ent->ngpus_shared_jexcl};
        if (!tq_xdrInt(xdrs, &ent->maxPendJobs)) return FALSE;
        if (!xdr_complex(xdrs, &ext, _structinfo__userInfoExt_t)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_userInfoEnt", "xdr_complex");
            return FALSE;
        }
        if (decode) {
            ent->maxPendSlots = ext.maxPendSlots;
            ent->numPendJobs = ext.numPendJobs;
            ent->ngpus = ext.ngpus;
            ent->ngpus_excl = ext.ngpus_excl;
            ent->ngpus_shared = ext.ngpus_shared;
            ent->ngpus_shared_jexcl = ext.ngpus_shared_jexcl;
        }
    } else {
        /* Without the extension the pending-job limit is not sent; an
         * unknown limit is no limit. */
        if (decode) ent->maxPendJobs = TVQ_INFINIT_INT;
        if (!decode || tvqXdrFrom(hdr, 14)) {
            if (!tq_xdrInt(xdrs, &ent->maxPendSlots)) return FALSE;
        } else {
            ent->maxPendSlots = TVQ_INFINIT_INT;
        }
    }
    // The priority follows either form of the pending limits. From a peer below version 34 it
    // stays 0, not TVQ_INFINIT_INT like the counters.
    if ((!decode || tvqXdrFrom(hdr, 34)) && !tq_xdrInt(xdrs, &ent->priority)) return FALSE;
    return TRUE;
}

// Encoding regroups the caller's array in place, short names first, so indexes into it do not hold
// afterwards. Decoding points users at the shared storage.
bool_t xdr_userInfoReply(XDR *xdrs, struct userInfoReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr || hdr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int nShort = 0, nLong = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        if (reply->numUsers > 0 && reply->users == nullptr) return FALSE;
        int n = reply->numUsers > 0 ? reply->numUsers : 0;
        std::vector<struct userInfoEnt> shortOnes, longOnes;
        try {
            for (int i = 0; i < n; i++)
                (isShort(reply->users[i]) ? shortOnes : longOnes).push_back(reply->users[i]);
        } catch (...) {
            tvqerrno = TVQE_NO_MEM;
            return FALSE;
        }
        // The order within each group is kept. Entries A short, B long and C short become A, C, B,
        // with nShort 2 and nLong 1.
        std::copy(shortOnes.begin(), shortOnes.end(), reply->users);
        std::copy(longOnes.begin(), longOnes.end(), reply->users + shortOnes.size());
        nShort = (int)shortOnes.size();
        nLong = (int)longOnes.size();
        if (!tq_xdrInt(xdrs, &nShort) || !tq_xdrInt(xdrs, &reply->status)) return FALSE;
        if (!codeEntries(xdrs, reply->users, nShort, hdr)) return FALSE;
        // A peer below version 22 gets only the short names; the long ones are left out and the
        // call still succeeds.
        if (!tvqXdrFrom(hdr, 22)) return TRUE;
        return tq_xdrInt(xdrs, &nLong) && codeEntries(xdrs, reply->users + nShort, nLong, hdr);
    }
    reply->numUsers = 0;
    reply->users = nullptr;
    if (!tq_xdrInt(xdrs, &nShort) || nShort < 0 || !tq_xdrInt(xdrs, &reply->status)) return FALSE;
    if (!reserve(xdrs, nShort, 0)) return FALSE;
    reply->users = uInfo;
    if (!codeEntries(xdrs, uInfo, nShort, hdr)) return FALSE;
    reply->numUsers = nShort;
    if (!tvqXdrFrom(hdr, 22)) return TRUE;
    // The second count is bounded by itself before it is added to the first.
    if (!tq_xdrInt(xdrs, &nLong) || nLong < 0 || nLong > (int)TQ_XDR_MAX_COUNT) return FALSE;
    if (!reserve(xdrs, nShort + nLong, nShort)) return FALSE;
    // The second reserve may have moved the storage, so the pointer set after the first one is
    // stale by now.
    reply->users = uInfo;
    if (!codeEntries(xdrs, uInfo + nShort, nLong, hdr)) return FALSE;
    // The count grows only when a group is complete; if the second group fails, numUsers still
    // covers just the first.
    reply->numUsers = nShort + nLong;
    return TRUE;
}

int xdrsize_userInfoExt(userInfoExt_t *ext) {
    return xdrsize_complex(ext, _structinfo__userInfoExt_t);
}

void xdrfree_complex_userInfoExt(userInfoExt_t *ext) {
    xdrfree_complex(ext, _structinfo__userInfoExt_t);
}
