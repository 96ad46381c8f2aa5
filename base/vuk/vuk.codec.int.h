/* Small helpers shared by the load information codecs (not public). */
#ifndef TQ_VUK_CODEC_INT_H
#define TQ_VUK_CODEC_INT_H

#include <stdlib.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"

namespace vukcodec {

/* The peer's protocol version; our own when there is no header. */
inline int peerVersion(const TAVHeader *hdr) {
    return hdr ? hdr->version : TAV_HDR_VERSION;
}

/* A string of at most max characters into a fixed buffer of max + 1. */
inline bool_t fixedString(XDR *xdrs, char *buf, u_int max) {
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (xdrs->x_op == XDR_DECODE) buf[0] = '\0';
    return tq_xdrString(xdrs, &buf, max);
}

/* The storage of a decoded shortTqInfo (its names and CPU factors). */
struct ShortTqBlocks {
    char *block = nullptr;
    char **ptrs = nullptr;
    float *factors = nullptr;
    void release();
};

/* Hands the storage of the last decoded shortTqInfo to the caller, so that
 * the next decode of one does not free it: a reply that embeds the table
 * keeps it as long as the rest of the reply. */
ShortTqBlocks takeShortTq();

/* A count from the peer: not negative, at most cap, and each element needs
 * at least wireMin bytes that must still be in the stream. */
bool_t checkCount(XDR *xdrs, int n, long cap, unsigned wireMin);
/* count ints; on decode *words is allocated (NULL for 0). */
bool_t intWords(XDR *xdrs, int **words, int count);
/* Words of a bit map over n entries: n/32 + 1, none for 0. */
inline int bitmapWords(int n) {
    return n > 0 ? n / 32 + 1 : 0;
}

/* The cluster records, short and full, begin alike: three names, ten
 * counts and masks, the administrators (from version 3) and the resource
 * bitmap (from version 4).  On failure the caller frees the record. */
template <typename Rec> bool_t clusterRecordHead(XDR *xdrs, Rec *ci, int v) {
    bool decode = xdrs->x_op == XDR_DECODE;
    if (!fixedString(xdrs, ci->clName, TQ_MAXLSFNAMELEN) ||
        !fixedString(xdrs, ci->masterName, TQ_MAXHOSTNAMELEN) ||
        !fixedString(xdrs, ci->managerName, TQ_MAXLSFNAMELEN))
        return FALSE;
    int *ints[] = {&ci->status,    &ci->numServers, &ci->numClients, &ci->managerId,  &ci->resClass,
                   &ci->typeClass, &ci->modelClass, &ci->numIndx,    &ci->numUsrIndx, &ci->usrIndxClass};
    for (int *p : ints)
        if (!tq_xdrInt(xdrs, p)) return FALSE;
    if (v >= 3) {
        if (!tq_xdrInt(xdrs, &ci->nAdmins)) return FALSE;
        if (decode) {
            if (!checkCount(xdrs, ci->nAdmins, TQ_XDR_MAX_COUNT, 8)) return FALSE;
            if (ci->nAdmins > 0) {
                ci->admins = (char **)tq_xdrAlloc(xdrs, ci->nAdmins, 8, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
                ci->adminIds = (int *)calloc((size_t)ci->nAdmins, sizeof(int));
                if (!ci->admins || !ci->adminIds) {
                    tqerrno = TQE_MALLOC;
                    return FALSE;
                }
            }
        }
        for (int i = 0; i < ci->nAdmins; i++)
            if (!xdr_var_string(xdrs, &ci->admins[i]) || !tq_xdrInt(xdrs, &ci->adminIds[i])) return FALSE;
    }
    if (v >= 4 && (!tq_xdrInt(xdrs, &ci->nRes) || !checkCount(xdrs, ci->nRes, TQ_MAXRESOURCES, 0) ||
                   !intWords(xdrs, &ci->resBitMaps, bitmapWords(ci->nRes))))
        return FALSE;
    return TRUE;
}

/* The host type and host model bitmaps of a cluster record (version 8). */
template <typename Rec> bool_t clusterTypeModelMaps(XDR *xdrs, Rec *ci) {
    return tq_xdrInt(xdrs, &ci->nTypes) && checkCount(xdrs, ci->nTypes, TQ_MAXTYPES, 0) &&
           intWords(xdrs, &ci->hostTypeBitMaps, bitmapWords(ci->nTypes)) && tq_xdrInt(xdrs, &ci->nModels) &&
           checkCount(xdrs, ci->nModels, TQ_MAXMODELS, 0) &&
           intWords(xdrs, &ci->hostModelBitMaps, bitmapWords(ci->nModels));
}

/* Empties what both cluster records allocate, before a decode. */
template <typename Rec> void resetClusterRecordParts(Rec *ci) {
    ci->admins = nullptr;
    ci->adminIds = nullptr;
    ci->resBitMaps = ci->hostTypeBitMaps = ci->hostModelBitMaps = nullptr;
    ci->nAdmins = ci->nRes = ci->nTypes = ci->nModels = 0;
    ci->afterHoursWindow[0] = ci->prefAuthName[0] = '\0';
}

/* Frees what both cluster records allocate. */
template <typename Rec> void freeClusterRecordParts(Rec *ci) {
    if (ci->admins) {
        for (int i = 0; i < ci->nAdmins; i++)
            FREEUP(ci->admins[i]);
        FREEUP(ci->admins);
    }
    FREEUP(ci->adminIds);
    FREEUP(ci->resBitMaps);
    FREEUP(ci->hostTypeBitMaps);
    FREEUP(ci->hostModelBitMaps);
}

/* Steps of the compact host entry that both of its forms share (all but
 * the topology tree of the extended form); exForm picks the extended
 * form's rule for a memory size that does not fit its 16 bits. */
bool_t shortHInfoSteps(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex, bool exForm);

} // namespace vukcodec

#endif
