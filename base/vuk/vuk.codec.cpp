/* Codecs of the VUK query records. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "base/vuk/vuk.codec.int.h"

using vukcodec::checkCount;
using vukcodec::fixedString;
using vukcodec::intWords;
using vukcodec::peerVersion;

bool_t vukcodec::checkCount(XDR *xdrs, int n, long cap, unsigned wireMin) {
    if (xdrs->x_op != XDR_DECODE) return TRUE;
    if (n < 0 || n > cap) return FALSE;
    long left = tq_xdrRemaining(xdrs);
    return left < 0 || (unsigned long)n * wireMin <= (unsigned long)left;
}

bool_t vukcodec::intWords(XDR *xdrs, int **words, int count) {
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(*words);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        *words = nullptr;
        if (count == 0) return TRUE;
        *words = (int *)tq_xdrAlloc(xdrs, count, 4, TQ_XDR_MAX_COUNT, sizeof(int), 0);
        if (*words == nullptr) return FALSE;
    }
    for (int i = 0; i < count; i++)
        if (!tq_xdrInt(xdrs, &(*words)[i])) {
            if (xdrs->x_op == XDR_DECODE) FREEUP(*words);
            return FALSE;
        }
    return TRUE;
}

bool_t xdr_placeInfo(XDR *xdrs, struct placeInfo *pi, TAVHeader *) {
    if (xdrs == nullptr || pi == nullptr) return FALSE;
    return fixedString(xdrs, pi->hostName, TQ_MAXHOSTNAMELEN) && tq_xdrInt(xdrs, &pi->numtask);
}

bool_t xdr_decisionReq(XDR *xdrs, struct decisionReq *req, TAVHeader *hdr) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(req->resReq);
        if (req->preferredHosts) {
            for (int i = 0; i < req->numPrefs; i++)
                FREEUP(req->preferredHosts[i]);
            FREEUP(req->preferredHosts);
        }
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        req->resReq = nullptr;
        req->preferredHosts = nullptr;
    }
    int ofw = req->ofWhat;
    if (!tq_xdrInt(xdrs, &ofw) || !tq_xdrInt(xdrs, &req->options) ||
        !fixedString(xdrs, req->hostType, TQ_MAXLSFNAMELEN) || !tq_xdrInt(xdrs, &req->numHosts))
        return FALSE;
    req->ofWhat = ofw;

    id_VarStringSet set;
    memset(&set, 0, sizeof set);
    char rbuf[TQ_MAXRESREQLEN + 1];
    if (!decode) {
        const char *r = req->resReq ? req->resReq : "";
        if (strlen(r) >= TQ_MAXRESREQLEN) {
            if (add_VarStringSet(&set, ID_STRINGLEN3, r) < 0) return FALSE;
            rbuf[0] = '\0';
        } else {
            snprintf(rbuf, sizeof rbuf, "%s", r);
        }
    } else {
        rbuf[0] = '\0';
    }
    char *rp = rbuf;
    bool ok = tq_xdrString(xdrs, &rp, TQ_MAXRESREQLEN) && tq_xdrInt(xdrs, &req->numPrefs);
    if (ok && decode) {
        ok = checkCount(xdrs, req->numPrefs, TQ_XDR_MAX_COUNT, 4);
        if (ok && req->numPrefs > 0) {
            req->preferredHosts =
                (char **)tq_xdrAlloc(xdrs, req->numPrefs, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
            ok = req->preferredHosts != nullptr;
        }
    }
    if (ok) ok = xdr_array_string(xdrs, req->preferredHosts, TQ_MAXHOSTNAMELEN, req->numPrefs);
    if (ok && peerVersion(hdr) >= 34) {
        if (!xdr_id_VarStringSet(xdrs, &set)) {
            tq_syslog(LOG_ERR, "xdr_decisionReq:version=%d", peerVersion(hdr));
            ok = false;
        }
    }
    if (ok && decode) {
        const char *text = rbuf;
        for (int i = 0; i < set.setC; i++)
            if (set.idVarStringV[i].id == ID_STRINGLEN3 && set.idVarStringV[i].varString)
                text = set.idVarStringV[i].varString;
        req->resReq = putstr_(text);
        if (req->resReq == nullptr) ok = false;
    }
    freeId_VarStringSet(&set);
    if (!ok && decode) {
        FREEUP(req->resReq);
        if (req->preferredHosts) {
            free(req->preferredHosts);
            req->preferredHosts = nullptr;
        }
    }
    return ok ? TRUE : FALSE;
}

int xdrsize_decisionReq(struct decisionReq *req) {
    if (req == nullptr) return 0;
    int size = 56 + getXdrStrlen(req->resReq ? req->resReq : "");
    for (int i = 0; i < req->numPrefs && req->preferredHosts; i++)
        size += getXdrStrlen(req->preferredHosts[i] ? req->preferredHosts[i] : "");
    return size;
}

bool_t xdr_resItem(XDR *xdrs, struct resItem *ri, TAVHeader *) {
    if (xdrs == nullptr || ri == nullptr) return FALSE;
    return fixedString(xdrs, ri->name, TQ_MAXLSFNAMELEN) && fixedString(xdrs, ri->des, TQ_MAXRESDESLEN) &&
           tq_xdrInt(xdrs, &ri->valueType) && tq_xdrInt(xdrs, &ri->orderType) &&
           tq_xdrInt(xdrs, &ri->flags) && tq_xdrInt(xdrs, &ri->interval);
}

bool_t xdr_tqInfo(XDR *xdrs, struct tqInfo *info, TAVHeader *hdr) {
    if (xdrs == nullptr || info == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(info->resTable);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) info->resTable = nullptr;
    if (!tq_xdrInt(xdrs, &info->nRes)) return FALSE;
    if (decode) {
        /* An element takes at least its length word and the record. */
        if (!checkCount(xdrs, info->nRes, TQ_MAXRESOURCES, 4 + 24)) return FALSE;
        if (info->nRes > 0) {
            info->resTable = (struct resItem *)tq_xdrAlloc(xdrs, info->nRes, 28, TQ_MAXRESOURCES,
                                                           sizeof(struct resItem), 0);
            if (info->resTable == nullptr) return FALSE;
        }
    }
    auto fail = [&]() {
        if (decode) FREEUP(info->resTable);
        return FALSE;
    };
    for (int i = 0; i < info->nRes; i++) {
        bool_t ok = xdr_arrayElement(xdrs, &info->resTable[i], hdr, (xdrFunc_t)xdr_resItem, nullptr);
        /* An encoder passes over an element it cannot write. */
        if (!ok && decode) return fail();
    }
    if (!tq_xdrInt(xdrs, &info->nTypes) || !checkCount(xdrs, info->nTypes, TQ_MAXTYPES, 4)) return fail();
    for (int i = 0; i < info->nTypes; i++)
        if (!fixedString(xdrs, info->hostTypes[i], TQ_MAXLSFNAMELEN)) return fail();
    if (!tq_xdrInt(xdrs, &info->nModels) || !checkCount(xdrs, info->nModels, TQ_MAXMODELS, 4)) return fail();
    for (int i = 0; i < info->nModels; i++)
        if (!fixedString(xdrs, info->hostModels[i], TQ_MAXLSFNAMELEN)) return fail();
    if (!tq_xdrInt(xdrs, &info->numUsrIndx) || !tq_xdrInt(xdrs, &info->numIndx)) return fail();
    for (int i = 0; i < info->nModels; i++)
        if (!tq_xdrFloat(xdrs, &info->cpuFactor[i])) return fail();
    if (peerVersion(hdr) >= 8) {
        for (int i = 0; i < info->nModels; i++)
            if (!fixedString(xdrs, info->hostArchs[i], TQ_MAXARCHNAMELEN)) return fail();
        for (int i = 0; i < info->nModels; i++)
            if (!tq_xdrInt(xdrs, &info->modelRefs[i])) return fail();
    } else if (decode) {
        for (int i = 0; i < info->nModels; i++) {
            info->hostArchs[i][0] = '\0';
            info->modelRefs[i] = 1;
        }
    }
    return TRUE;
}

bool_t xdr_masterInfo(XDR *xdrs, struct masterInfo *mi, TAVHeader *) {
    if (xdrs == nullptr || mi == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    return fixedString(xdrs, mi->hostName, TQ_MAXHOSTNAMELEN) && xdr_address(xdrs, &mi->addr) &&
           xdr_portno(xdrs, &mi->portno);
}

void vukcodec::ShortTqBlocks::release() {
    FREEUP(block);
    FREEUP(ptrs);
    FREEUP(factors);
}

namespace {
/* The names of the last decoded shortTqInfo. */
vukcodec::ShortTqBlocks shortTqStore;
} // namespace

vukcodec::ShortTqBlocks vukcodec::takeShortTq() {
    ShortTqBlocks b = shortTqStore;
    shortTqStore = ShortTqBlocks();
    return b;
}

bool_t xdr_shortTqInfo(XDR *xdrs, struct shortTqInfo *info, TAVHeader *) {
    if (xdrs == nullptr || info == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &info->nRes) || !tq_xdrInt(xdrs, &info->nTypes) || !tq_xdrInt(xdrs, &info->nModels))
        return FALSE;
    if (xdrs->x_op == XDR_ENCODE) {
        for (int i = 0; i < info->nRes; i++) {
            char *s = info->resName[i];
            if (!tq_xdrString(xdrs, &s, TQ_MAXLSFNAMELEN)) return FALSE;
        }
        for (int i = 0; i < info->nTypes; i++) {
            char *s = info->hostTypes[i];
            if (!tq_xdrString(xdrs, &s, TQ_MAXLSFNAMELEN)) return FALSE;
        }
        for (int i = 0; i < info->nModels; i++) {
            char *s = info->hostModels[i];
            if (!tq_xdrString(xdrs, &s, TQ_MAXLSFNAMELEN)) return FALSE;
        }
        for (int i = 0; i < info->nModels; i++)
            if (!tq_xdrFloat(xdrs, &info->cpuFactors[i])) return FALSE;
        return TRUE;
    }
    shortTqStore.release();
    info->resName = info->hostTypes = info->hostModels = nullptr;
    info->cpuFactors = nullptr;
    info->stringResBitMaps = info->numericResBitMaps = nullptr;
    if (!checkCount(xdrs, info->nRes, TQ_MAXRESOURCES, 4) ||
        !checkCount(xdrs, info->nTypes, TQ_MAXTYPES, 4) || !checkCount(xdrs, info->nModels, TQ_MAXMODELS, 8))
        return FALSE;
    long total = (long)info->nRes + info->nTypes + info->nModels;
    const size_t slot = TQ_MAXLSFNAMELEN + 1;
    shortTqStore.block = (char *)calloc((size_t)(total > 0 ? total : 1), slot);
    shortTqStore.ptrs = (char **)calloc((size_t)(total > 0 ? total : 1), sizeof(char *));
    shortTqStore.factors = (float *)calloc((size_t)(info->nModels > 0 ? info->nModels : 1), sizeof(float));
    if (!shortTqStore.block || !shortTqStore.ptrs || !shortTqStore.factors) {
        shortTqStore.release();
        tqerrno = TQE_MALLOC;
        return FALSE;
    }
    /* The first name slot always holds the block, so that an owner that
     * keeps only the record can free it. */
    shortTqStore.ptrs[0] = shortTqStore.block;
    for (long i = 0; i < total; i++) {
        char *s = shortTqStore.block + i * slot;
        shortTqStore.ptrs[i] = s;
        if (!tq_xdrString(xdrs, &s, TQ_MAXLSFNAMELEN)) {
            shortTqStore.release();
            return FALSE;
        }
    }
    for (int i = 0; i < info->nModels; i++)
        if (!tq_xdrFloat(xdrs, &shortTqStore.factors[i])) {
            shortTqStore.release();
            return FALSE;
        }
    info->resName = shortTqStore.ptrs;
    info->hostTypes = shortTqStore.ptrs + info->nRes;
    info->hostModels = shortTqStore.ptrs + info->nRes + info->nTypes;
    info->cpuFactors = shortTqStore.factors;
    return TRUE;
}

bool_t xdr_clusterInfoReq(XDR *xdrs, struct clusterInfoReq *req, TAVHeader *) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(req->resReq);
        if (req->clusters) {
            for (int i = 0; i < req->listsize; i++)
                FREEUP(req->clusters[i]);
            FREEUP(req->clusters);
        }
        return TRUE;
    }
    char buf[TQ_MAXRESREQLEN + 1];
    char *bp = buf;
    if (xdrs->x_op == XDR_ENCODE) {
        char *r = req->resReq ? req->resReq : (char *)"";
        if (!tq_xdrString(xdrs, &r, TQ_MAXRESREQLEN)) return FALSE;
    } else {
        req->resReq = nullptr;
        req->clusters = nullptr;
        buf[0] = '\0';
        if (!tq_xdrString(xdrs, &bp, TQ_MAXRESREQLEN)) return FALSE;
    }
    if (!tq_xdrInt(xdrs, &req->listsize) || !tq_xdrInt(xdrs, &req->options)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        if (!checkCount(xdrs, req->listsize, TQ_XDR_MAX_COUNT, 4)) return FALSE;
        if (req->listsize > 0) {
            req->clusters = (char **)tq_xdrAlloc(xdrs, req->listsize, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
            if (req->clusters == nullptr) return FALSE;
        }
    }
    if (!xdr_array_string(xdrs, req->clusters, TQ_MAXLSFNAMELEN, req->listsize)) {
        if (xdrs->x_op == XDR_DECODE) FREEUP(req->clusters);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE && (req->resReq = putstr_(buf)) == nullptr) {
        for (int i = 0; i < req->listsize; i++)
            FREEUP(req->clusters[i]);
        FREEUP(req->clusters);
        tqerrno = TQE_MALLOC;
        return FALSE;
    }
    return TRUE;
}

namespace {

void freeShortCInfo(struct shortCInfo *ci) {
    vukcodec::freeClusterRecordParts(ci);
}

} // namespace

bool_t xdr_shortCInfo(XDR *xdrs, struct shortCInfo *ci, TAVHeader *hdr) {
    if (xdrs == nullptr || ci == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeShortCInfo(ci);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    int v = peerVersion(hdr);
    if (decode) {
        vukcodec::resetClusterRecordParts(ci);
        ci->inUseAuthName[0] = '\0';
    }
    auto fail = [&]() {
        if (decode) freeShortCInfo(ci);
        return FALSE;
    };
    if (!vukcodec::clusterRecordHead(xdrs, ci, v)) return fail();
    if (v >= 6) {
        int reserved = 0;
        if (!tq_xdrInt(xdrs, &reserved)) return fail();
    }
    if (v >= 8 && !vukcodec::clusterTypeModelMaps(xdrs, ci)) return fail();
    if (v >= 9 && !fixedString(xdrs, ci->afterHoursWindow, TQ_MAXWINDOWLEN)) return fail();
    if (v >= 11 && (!fixedString(xdrs, ci->prefAuthName, TQ_MAXLSFNAMELEN) ||
                    !fixedString(xdrs, ci->inUseAuthName, TQ_MAXLSFNAMELEN)))
        return fail();
    return TRUE;
}

void freeUpMemp(struct shortCInfo *array, int count) {
    if (array == nullptr) return;
    for (int i = 0; i < count; i++)
        freeShortCInfo(&array[i]);
    free(array);
}

namespace {
struct shortCInfo *clusterMatrixStore = nullptr;
int clusterMatrixCount = 0;
/* The resource table of the last cluster reply: the cluster records point
 * into it, so a host reply decoded meanwhile must not free it. */
vukcodec::ShortTqBlocks clusterTqStore;
} // namespace

bool_t xdr_clusterInfoReply(XDR *xdrs, struct clusterInfoReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &reply->nClus)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        freeUpMemp(clusterMatrixStore, clusterMatrixCount);
        clusterMatrixStore = nullptr;
        clusterMatrixCount = 0;
        clusterTqStore.release();
        reply->clusterMatrix = nullptr;
        if (!checkCount(xdrs, reply->nClus, TQ_XDR_MAX_COUNT, 8)) return FALSE;
    }
    if (!xdr_arrayElement(xdrs, &reply->shortTqInfo, hdr, (xdrFunc_t)xdr_shortTqInfo, nullptr)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) clusterTqStore = vukcodec::takeShortTq();
    if (xdrs->x_op == XDR_DECODE && reply->nClus > 0) {
        clusterMatrixStore = (struct shortCInfo *)tq_xdrAlloc(xdrs, reply->nClus, 8, TQ_XDR_MAX_COUNT,
                                                              sizeof(struct shortCInfo), 0);
        if (clusterMatrixStore == nullptr) return FALSE;
    }
    struct shortCInfo *m = xdrs->x_op == XDR_DECODE ? clusterMatrixStore : reply->clusterMatrix;
    for (int i = 0; i < reply->nClus; i++) {
        if (!xdr_arrayElement(xdrs, &m[i], hdr, (xdrFunc_t)xdr_shortCInfo, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) {
                freeUpMemp(clusterMatrixStore, i);
                clusterMatrixStore = nullptr;
            }
            return FALSE;
        }
    }
    if (xdrs->x_op == XDR_DECODE) {
        clusterMatrixCount = reply->nClus;
        reply->clusterMatrix = clusterMatrixStore;
    }
    return TRUE;
}

bool_t xdr_clusterList(XDR *xdrs, struct clusterList *list, TAVHeader *) {
    if (xdrs == nullptr || list == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (list->clNames) {
            xdr_array_string(xdrs, list->clNames, TQ_MAXLSFNAMELEN, list->nClusters);
            FREEUP(list->clNames);
        }
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &list->nClusters)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        list->clNames = nullptr;
        if (!checkCount(xdrs, list->nClusters, TQ_XDR_MAX_COUNT, 4)) return FALSE;
        if (list->nClusters > 0) {
            list->clNames =
                (char **)tq_xdrAlloc(xdrs, list->nClusters, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
            if (list->clNames == nullptr) return FALSE;
        }
    }
    if (!xdr_array_string(xdrs, list->clNames, TQ_MAXLSFNAMELEN, list->nClusters)) {
        if (xdrs->x_op == XDR_DECODE) FREEUP(list->clNames);
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_tavConfFile(XDR *xdrs, struct tavConfFile *cf, TAVHeader *hdr) {
    if (xdrs == nullptr || cf == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(cf->buffer);
        if (cf->res_names) {
            for (int i = 0; i < cf->num_resources; i++)
                FREEUP(cf->res_names[i]);
            FREEUP(cf->res_names);
        }
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        cf->buffer = nullptr;
        cf->res_names = nullptr;
    }
    if (!fixedString(xdrs, cf->fileName, TQ_MAXFILENAMELEN) || !tq_xdrInt(xdrs, &cf->size)) return FALSE;
    if (cf->size >= 1) {
        if (!decode && cf->buffer == nullptr) return FALSE;
        if (!xdr_var_string(xdrs, &cf->buffer)) return FALSE;
    }
    auto fail = [&]() {
        if (decode) {
            FREEUP(cf->buffer);
            if (cf->res_names) {
                for (int i = 0; i < cf->num_resources; i++)
                    FREEUP(cf->res_names[i]);
                FREEUP(cf->res_names);
            }
        }
        return FALSE;
    };
    if (peerVersion(hdr) >= 18) {
        if (!tq_xdrInt(xdrs, &cf->num_resources)) return fail();
        int n = cf->num_resources > 0 ? cf->num_resources : 0;
        if (!decode && n > 0 && cf->res_names == nullptr) return FALSE;
        if (decode && n > 0) {
            cf->res_names = (char **)tq_xdrAlloc(xdrs, n, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
            if (cf->res_names == nullptr) return fail();
        }
        for (int i = 0; i < n; i++)
            if (!xdr_var_string(xdrs, &cf->res_names[i])) return fail();
    } else if (decode) {
        cf->num_resources = -1;
    }
    return TRUE;
}
