/* Mega hosts of the grid broker and of the multi-cluster view. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

#include <initializer_list>

#include "base/base.h"
#include "batch/tvq.objects/tvq.xdrmega.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"

using namespace tvqobj;

namespace {

/* The single-word form of a 64-bit figure: the value when it fits, else 0
 * (the full value follows at the end of the record). */
int shortFigure(int64_t v) {
    // 7 gives 7, while 5000000000 does not fit and gives 0.
    return v <= INT_MAX && v >= INT_MIN ? (int)v : 0;
}

// Body shared by replies that consist of a count and framed elements. fn codes one element; self
// is the codec of the whole reply, needed only to release it after a failed decode. wireMin
// matters on decode alone, which is why the free pass hands 0 to recList.
template <typename Reply, typename Ent>
bool_t listReply(XDR *xdrs, int *count, Ent **ents, Reply *r, TAVHeader *hdr,
                 bool_t (*fn)(XDR *, Ent *, TAVHeader *), bool_t (*self)(XDR *, Reply *, TAVHeader *),
                 unsigned wireMin) {
    if (xdrs->x_op == XDR_FREE) {
        recList(xdrs, *count > 0 ? *count : 0, (void **)ents, sizeof(Ent), 0, (xdrFunc_t)fn, hdr);
        *count = 0;
        return TRUE;
    }
    // Emptied before the first read, so that a failure on the count itself leaves a reply that
    // owns nothing.
    if (xdrs->x_op == XDR_DECODE) {
        *count = 0;
        *ents = nullptr;
    }
    if (!tq_xdrInt(xdrs, count)) return FALSE;
    if (!recList(xdrs, *count, (void **)ents, sizeof(Ent), wireMin, (xdrFunc_t)fn, hdr)) {
        // recList has already released the elements and the array. The count must drop to 0 before
        // self runs in free mode, since that pass walks as many elements as the count says.
        if (xdrs->x_op == XDR_DECODE) {
            *count = 0;
            xdr_tavfree((xdrFunc_t)self, r, hdr);
        }
        return FALSE;
    }
    return TRUE;
}

} // namespace

// Wire order: five strings, the short forms of v6 and v7, v8, the first list, v11, flags, the
// second list, six integers, then the two full 64-bit figures.
bool_t xdr_megaHostInfo(XDR *xdrs, struct megaHostInfo *m, TAVHeader *hdr) {
    if (!xdrs || !m) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        for (char *&s : m->v1to5)
            FREEUP(s);
        strList(xdrs, m->numList1, &m->list1);
        strList(xdrs, m->numList2, &m->list2);
        m->numList1 = m->numList2 = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // Clearing the whole record first makes unread pointers null, which the release after a
    // failure depends on. Whatever the record owned before is not freed here.
    if (dec) memset(m, 0, sizeof *m);
    int w6 = dec ? 0 : shortFigure(m->v6), w7 = dec ? 0 : shortFigure(m->v7);
    // Encode writes the flag into the caller's own record, and must do so before flags is coded
    // below. The 64-bit figures are always appended on encode, so the flag has to announce them.
    if (!dec) m->flags |= MEGAHOST_LONG64;
    bool ok = true;
    for (int i = 0; ok && i < 5; i++)
        ok = xdr_var_string(xdrs, &m->v1to5[i]);
    ok = ok && tq_xdrInt(xdrs, &w6) && tq_xdrInt(xdrs, &w7) && tq_xdrInt(xdrs, &m->v8) &&
         countedStrs(xdrs, &m->numList1, &m->list1) && tq_xdrInt(xdrs, &m->v11) &&
         tq_xdrInt(xdrs, &m->flags) && countedStrs(xdrs, &m->numList2, &m->list2);
    for (int i = 0; ok && i < 6; i++)
        ok = tq_xdrInt(xdrs, &m->v15to20[i]);
    // The short values are stored first and stand when the sender did not set the flag. With the
    // flag they are replaced below, so a figure sent as 0 because it was too large gets its real
    // value back.
    if (ok && dec) {
        m->v6 = w6;
        m->v7 = w7;
    }
    // On decode the flag decides whether these bytes exist; reading them without it would consume
    // data that belongs to whatever follows. The casts through uint64_t carry negative figures
    // unchanged.
    if (ok && (!dec || (m->flags & MEGAHOST_LONG64))) {
        uint64_t a = (uint64_t)m->v6, b = (uint64_t)m->v7;
        ok = xdr_ulonglong(xdrs, &a) && xdr_ulonglong(xdrs, &b);
        if (ok && dec) {
            m->v6 = (int64_t)a;
            m->v7 = (int64_t)b;
        }
    }
    // Releases what was read before the failure by running this same codec in free mode. The
    // counts are set to 0 where no list exists, so that count and pointer agree.
    if (!ok && dec) {
        if (!m->list1) m->numList1 = 0;
        if (!m->list2) m->numList2 = 0;
        xdr_tavfree((xdrFunc_t)xdr_megaHostInfo, m, hdr);
    }
    return ok;
}

bool_t xdr_gridBrokerInfoReply(XDR *xdrs, struct gridBrokerInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    return listReply(xdrs, &r->numMegaHosts, &r->megaHosts, r, hdr, xdr_megaHostInfo, xdr_gridBrokerInfoReply,
                     96);
}

bool_t xdr_gbResourceInfo(XDR *xdrs, struct gbResourceInfo *g, TAVHeader *hdr) {
    if (!xdrs || !g) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(g->name);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(g, 0, sizeof *g);
    bool ok = xdr_var_string(xdrs, &g->name) && tq_xdrInt(xdrs, &g->v2);
    for (int i = 0; ok && i < 4; i++)
        ok = tq_xdrFloat(xdrs, &g->v3to6[i]);
    // The name is the only thing owned here, so it is all the free pass has to release.
    if (!ok && dec) xdr_tavfree((xdrFunc_t)xdr_gbResourceInfo, g, hdr);
    return ok;
}

bool_t xdr_gridBrokerResourceReply(XDR *xdrs, struct gridBrokerResourceReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    return listReply(xdrs, &r->numResources, &r->resources, r, hdr, xdr_gbResourceInfo,
                     xdr_gridBrokerResourceReply, 28);
}

// Codes three strings, three integers, three string lists, then the name-value and name-text
// pairs. The pairs are coded inline rather than as framed records, so recList cannot serve them
// and their arrays are allocated and released by hand.
bool_t xdr_noqMegaHost(XDR *xdrs, struct noqMegaHost *m, TAVHeader *hdr) {
    if (!xdrs || !m) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        for (char *&s : m->v1to3)
            FREEUP(s);
        strList(xdrs, m->numList1, &m->list1);
        strList(xdrs, m->numList2, &m->list2);
        strList(xdrs, m->numList3, &m->list3);
        // Walks the full count, also after a decode that stopped midway. That works only because
        // entries not yet read are still zero.
        for (int i = 0; m->values && i < m->numValues; i++)
            FREEUP(m->values[i].name);
        FREEUP(m->values);
        for (int i = 0; m->texts && i < m->numTexts; i++) {
            FREEUP(m->texts[i].name);
            FREEUP(m->texts[i].text);
        }
        FREEUP(m->texts);
        m->numList1 = m->numList2 = m->numList3 = m->numValues = m->numTexts = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(m, 0, sizeof *m);
    bool ok = true;
    for (int i = 0; ok && i < 3; i++)
        ok = xdr_var_string(xdrs, &m->v1to3[i]);
    for (int i = 0; ok && i < 3; i++)
        ok = tq_xdrInt(xdrs, &m->v4to6[i]);
    ok = ok && countedStrs(xdrs, &m->numList1, &m->list1) && countedStrs(xdrs, &m->numList2, &m->list2) &&
         countedStrs(xdrs, &m->numList3, &m->list3);
    // A negative count fails here, before it can reach the allocation; zero leaves the array null
    // and succeeds.
    ok = ok && tq_xdrInt(xdrs, &m->numValues) && m->numValues >= 0;
    if (ok && dec && m->numValues > 0) {
        m->values = (struct noqNameValue *)tq_xdrAlloc(xdrs, m->numValues, 8, TQ_XDR_MAX_COUNT,
                                                       sizeof(struct noqNameValue), 0);
        ok = m->values != nullptr;
    }
    for (int i = 0; ok && i < m->numValues; i++)
        ok = xdr_var_string(xdrs, &m->values[i].name) && tq_xdrFloat(xdrs, &m->values[i].value);
    ok = ok && tq_xdrInt(xdrs, &m->numTexts) && m->numTexts >= 0;
    if (ok && dec && m->numTexts > 0) {
        m->texts = (struct noqNameText *)tq_xdrAlloc(xdrs, m->numTexts, 8, TQ_XDR_MAX_COUNT,
                                                     sizeof(struct noqNameText), 0);
        ok = m->texts != nullptr;
    }
    for (int i = 0; ok && i < m->numTexts; i++)
        ok = xdr_var_string(xdrs, &m->texts[i].name) && xdr_var_string(xdrs, &m->texts[i].text);
    // Any array that was never allocated gets its count reset before the free pass. If numTexts
    // arrives as -1, texts is still null and numTexts becomes 0, while the lists and values read
    // earlier are released.
    if (!ok && dec) {
        if (!m->list1) m->numList1 = 0;
        if (!m->list2) m->numList2 = 0;
        if (!m->list3) m->numList3 = 0;
        if (!m->values) m->numValues = 0;
        if (!m->texts) m->numTexts = 0;
        xdr_tavfree((xdrFunc_t)xdr_noqMegaHost, m, hdr);
    }
    return ok;
}

bool_t xdr_noqMegaHostInfo(XDR *xdrs, struct noqMegaHostInfo *info, TAVHeader *hdr) {
    if (!xdrs || !info) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        strList(xdrs, info->numNames, &info->names);
        info->numNames = 0;
        // A negative count is taken as 0, so the array is released without visiting any element.
        recList(xdrs, info->numMegaHosts > 0 ? info->numMegaHosts : 0, (void **)&info->megaHosts,
                sizeof *info->megaHosts, 0, (xdrFunc_t)xdr_noqMegaHost, hdr);
        info->numMegaHosts = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // Needed for the failure path below: if the names fail, megaHosts must already be null.
    if (dec) memset(info, 0, sizeof *info);
    bool ok = countedStrs(xdrs, &info->numNames, &info->names) && tq_xdrInt(xdrs, &info->numMegaHosts) &&
              recList(xdrs, info->numMegaHosts, (void **)&info->megaHosts, sizeof *info->megaHosts, 44,
                      (xdrFunc_t)xdr_noqMegaHost, hdr);
    if (!ok && dec) {
        if (!info->names) info->numNames = 0;
        if (!info->megaHosts) info->numMegaHosts = 0;
        xdr_tavfree((xdrFunc_t)xdr_noqMegaHostInfo, info, hdr);
    }
    return ok;
}

// Codes the local half and then the remote half, with no marker between them, so both sides must
// keep this order.
bool_t xdr_noqMegaHostInfoReply(XDR *xdrs, struct noqMegaHostInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        for (struct noqMegaHostInfo **p : {&r->local, &r->remote}) {
            // The codec releases what the struct holds; the struct itself was allocated apart and
            // goes afterwards.
            if (*p) xdr_noqMegaHostInfo(xdrs, *p, hdr);
            FREEUP(*p);
        }
        return TRUE;
    }
    // Both halves are allocated before anything is read. If either allocation fails the other is
    // given back and the stream has not been touched.
    if (xdrs->x_op == XDR_DECODE) {
        r->local = (struct noqMegaHostInfo *)calloc(1, sizeof(struct noqMegaHostInfo));
        r->remote = (struct noqMegaHostInfo *)calloc(1, sizeof(struct noqMegaHostInfo));
        if (!r->local || !r->remote) {
            FREEUP(r->local);
            FREEUP(r->remote);
            return FALSE;
        }
    }
    // An encode needs both halves: one null pointer fails the call before a byte is written. An
    // empty half is sent as a struct with zero counts.
    if (!r->local || !r->remote) return FALSE;
    return xdr_noqMegaHostInfo(xdrs, r->local, hdr) && xdr_noqMegaHostInfo(xdrs, r->remote, hdr);
}

// The first string adds only its rounded length because its fixed part is inside the 128; the
// other four add their own 8. With all strings null and no lists the result is 128 + 32 + 16 =
// 176.
int xdrsize_megaHostInfo(const struct megaHostInfo *m) {
    if (!m) return 16;
    int size = 128 + strRound(m->v1to5[0]);
    for (int i = 1; i < 5; i++)
        size += strSize(m->v1to5[i]);
    for (int i = 0; m->list1 && i < m->numList1; i++)
        size += strSize(m->list1[i]);
    for (int i = 0; m->list2 && i < m->numList2; i++)
        size += strSize(m->list2[i]);
    return size + 16;
}

int xdrsize_gridBrokerInfoReply(const struct gridBrokerInfoReply *r) {
    if (!r) return 0;
    int size = 4;
    // Each host gets 4 bytes on top of its own size. One host with no strings or lists gives 4 +
    // 176 + 4 = 184.
    for (int i = 0; r->megaHosts && i < r->numMegaHosts; i++)
        size += xdrsize_megaHostInfo(&r->megaHosts[i]) + 4;
    return size;
}

// Length word, integer and four floats take 24 bytes; the other 4 make up for the padding strRound
// drops. The name "ab" rounds to 0, yet its text fills one padded word.
int xdrsize_gbResourceInfo(const struct gbResourceInfo *g) {
    return g ? 28 + strRound(g->name) : 0;
}

int xdrsize_gridBrokerResourceReply(const struct gridBrokerResourceReply *r) {
    if (!r) return 0;
    int size = 4;
    for (int i = 0; r->resources && i < r->numResources; i++)
        size += xdrsize_gbResourceInfo(&r->resources[i]) + 4;
    return size;
}

// With null strings and no lists or pairs this is 8 + 8 + 8 + 32 = 56.
int xdrsize_noqMegaHost(const struct noqMegaHost *m) {
    if (!m) return 0;
    int size = 8 + strRound(m->v1to3[0]) + strSize(m->v1to3[1]) + strSize(m->v1to3[2]) + 32;
    for (auto [n, list] :
         {std::pair{m->numList1, m->list1}, {m->numList2, m->list2}, {m->numList3, m->list3}})
        for (int i = 0; list && i < n; i++)
            size += strSize(list[i]);
    for (int i = 0; m->values && i < m->numValues; i++)
        size += strSize(m->values[i].name) + 4;
    /* Both strings of a pair count in full: a rule that counted 8 for the
     * pair would fall below what two short strings take on the wire. */
    for (int i = 0; m->texts && i < m->numTexts; i++)
        size += strSize(m->texts[i].name) + strSize(m->texts[i].text);
    return size;
}

// The two words of 4 stand for the two counts. No names and one empty host give 4 + 4 + 56 + 4 =
// 68.
int xdrsize_noqMegaHostInfo(const struct noqMegaHostInfo *info) {
    if (!info) return 0;
    int size = 4;
    for (int i = 0; info->names && i < info->numNames; i++)
        size += strSize(info->names[i]);
    size += 4;
    for (int i = 0; info->megaHosts && i < info->numMegaHosts; i++)
        size += xdrsize_noqMegaHost(&info->megaHosts[i]) + 4;
    return size;
}

// A null half adds 0 here, although the codec refuses to encode such a reply.
int xdrsize_noqMegaHostInfoReply(const struct noqMegaHostInfoReply *r) {
    return r ? xdrsize_noqMegaHostInfo(r->local) + xdrsize_noqMegaHostInfo(r->remote) : 0;
}
