/* Host partition and application profile records. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "batch/tvq.objects/tvq.xdrhpart.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

using namespace tvqobj;

namespace {

/* Decode storage of the host partition reply. */
struct hostPartInfoEnt *lastInfoList = nullptr;
int lastNum = 0;

void releaseParts(struct hostPartInfoEnt *parts, int n) {
    if (!parts) return;
    for (int i = 0; i < n; i++)
        xdr_tavfree((xdrFunc_t)xdr_hostPartInfoEnt, &parts[i], nullptr);
    free(parts);
}

/* A 64-bit figure: two words (low, high) under feature bit 0x80, else one
 * word, the low 32 bits on encode and sign-extended on decode. */
bool figure64(XDR *xdrs, int64_t *v, TAVHeader *hdr) {
    if (tvqXdrBit(hdr, TVQ_HDRBIT_LONG64)) return my_xdr_long(xdrs, v);
    int w = (int)(uint32_t)(uint64_t)*v;
    if (!tq_xdrInt(xdrs, &w)) return false;
    if (xdrs->x_op == XDR_DECODE) *v = w;
    return true;
}

} // namespace

bool_t xdr_hostPartUserInfo(XDR *xdrs, struct hostPartUserInfo *u, TAVHeader *hdr) {
    if (!xdrs || !u) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(u->user);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) u->user = nullptr;
    if (!xdr_var_string(xdrs, &u->user)) return FALSE;
    if (!tq_xdrInt(xdrs, &u->shares) || !tq_xdrInt(xdrs, &u->v4) || !tq_xdrFloat(xdrs, &u->v3) ||
        !tq_xdrFloat(xdrs, &u->v5))
        return FALSE;
    if (!dec || tvqXdrFrom(hdr, 4)) {
        if (!tq_xdrInt(xdrs, &u->v6) || !figure64(xdrs, &u->v7, hdr)) return FALSE;
    } else {
        u->v6 = TVQ_INFINIT_INT;
        u->v7 = TVQ_INFINIT_INT;
    }
    if (!dec || tvqXdrFrom(hdr, 22)) {
        if (!tq_xdrFloat(xdrs, &u->v8)) return FALSE;
    } else {
        u->v8 = 0;
    }
    bool last = hdr && (hdr->version > 34 || (hdr->version == 34 && tvqXdrBit(hdr, TVQ_HDRBIT_USEREXT)));
    if (last) {
        if (!tq_xdrFloat(xdrs, &u->v9)) return FALSE;
    } else if (dec || (hdr && hdr->version == 34)) {
        /* an older encoder leaves the caller's figure alone */
        u->v9 = 0;
    }
    return TRUE;
}

bool_t xdr_hostPartInfoEnt(XDR *xdrs, struct hostPartInfoEnt *p, TAVHeader *hdr) {
    if (!xdrs || !p) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(p->partHosts);
        recList(xdrs, p->numUsers, (void **)&p->partUsers, sizeof *p->partUsers, 0,
                (xdrFunc_t)xdr_hostPartUserInfo, hdr);
        p->numUsers = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (!fixedString(xdrs, p->hostPart, HPART_NAMELEN)) return FALSE;
    if (dec) FREEUP(p->partHosts);
    if (!xdr_var_string(xdrs, &p->partHosts)) return FALSE;
    if (!tq_xdrInt(xdrs, &p->numUsers)) return FALSE;
    if (!recList(xdrs, p->numUsers, (void **)&p->partUsers, sizeof *p->partUsers, 28,
                 (xdrFunc_t)xdr_hostPartUserInfo, hdr)) {
        if (dec) p->numUsers = 0;
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_hostPartInfoReply(XDR *xdrs, struct hostPartInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (r->hostParts == lastInfoList) {
            releaseParts(lastInfoList, lastNum);
            lastInfoList = nullptr;
            lastNum = 0;
        } else {
            releaseParts(r->hostParts, r->numHostParts);
        }
        r->hostParts = nullptr;
        r->numHostParts = 0;
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &r->numHostParts) || !tq_xdrInt(xdrs, &r->status)) return FALSE;
    if (r->numHostParts == 0) return TRUE;
    if (r->numHostParts < 0) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        releaseParts(lastInfoList, lastNum);
        lastInfoList = nullptr;
        lastNum = 0;
        r->hostParts = (struct hostPartInfoEnt *)tq_xdrAlloc(xdrs, r->numHostParts, 20, TQ_XDR_MAX_COUNT,
                                                             sizeof(struct hostPartInfoEnt), 0);
        if (!r->hostParts) {
            tvqerrno = TVQE_NO_MEM;
            return FALSE;
        }
    }
    for (int i = 0; i < r->numHostParts; i++) {
        if (!xdr_arrayElement(xdrs, &r->hostParts[i], hdr, (xdrFunc_t)xdr_hostPartInfoEnt, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) {
                releaseParts(r->hostParts, i + 1);
                r->hostParts = nullptr;
            }
            return FALSE;
        }
    }
    if (xdrs->x_op == XDR_DECODE) {
        lastInfoList = r->hostParts;
        lastNum = r->numHostParts;
    }
    return TRUE;
}

bool_t xdr_appInfo(XDR *xdrs, struct appInfo *a, TAVHeader *hdr) {
    if (!xdrs || !a) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(a->name);
        FREEUP(a->v2);
        recList(xdrs, a->numKVs > 0 ? a->numKVs : 0, (void **)&a->kvs, sizeof *a->kvs, 0,
                (xdrFunc_t)xdr_keyVal, hdr);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(a, 0, sizeof *a);
    bool ok = xdr_var_string(xdrs, &a->name) && xdr_var_string(xdrs, &a->v2);
    for (int i = 0; ok && i < 8; i++)
        ok = tq_xdrInt(xdrs, &a->v3to10[i]);
    ok = ok && tq_xdrInt(xdrs, &a->numKVs) &&
         recList(xdrs, a->numKVs, (void **)&a->kvs, sizeof *a->kvs, 12, (xdrFunc_t)xdr_keyVal, hdr);
    if (ok && tvqXdrFrom(hdr, 30))
        for (int i = 0; ok && i < 5; i++)
            ok = tq_xdrInt(xdrs, &a->v13to17[i]);
    if (!ok && dec) {
        if (!a->kvs) a->numKVs = 0;
        xdr_tavfree((xdrFunc_t)xdr_appInfo, a, hdr);
    }
    return ok;
}

bool_t xdr_appInfoReply(XDR *xdrs, struct appInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        recList(xdrs, r->numApps > 0 ? r->numApps : 0, (void **)&r->apps, sizeof *r->apps, 0,
                (xdrFunc_t)xdr_appInfo, hdr);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        r->numApps = r->reserved = 0;
        r->apps = nullptr;
    }
    if (!tq_xdrInt(xdrs, &r->numApps)) return FALSE;
    int n = r->numApps > 0 ? r->numApps : 0;
    if (!recList(xdrs, n, (void **)&r->apps, sizeof *r->apps, 52, (xdrFunc_t)xdr_appInfo, hdr)) {
        if (xdrs->x_op == XDR_DECODE) r->numApps = 0;
        return FALSE;
    }
    return TRUE;
}

int xdrsize_appInfoReply(const struct appInfoReply *r) {
    int size = 4;
    if (!r) return size;
    for (int i = 0; i < r->numApps && r->apps; i++) {
        const struct appInfo &a = r->apps[i];
        size += strSize(a.name) + strSize(a.v2) + 56 + 4;
        for (int k = 0; k < a.numKVs && a.kvs; k++)
            size += xdrsize_keyVal(&a.kvs[k]) + 4;
    }
    return size;
}
