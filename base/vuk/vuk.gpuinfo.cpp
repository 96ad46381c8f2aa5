/* Codecs of the daemons' CPU binding list and of the host GPU information
 * reply, in its fixed layout and in the self-describing form. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdrcomplex.h"
#include "base/lib/lib.xtree.h"
#include "base/vuk/vuk.codec.int.h"
#include "base/vuk/vukout.h"

using vukcodec::fixedString;

/* ---- CPU binding ---- */

bool_t xdr_cpuBindInfoList(XDR *xdrs, cpuBindInfoList_t *list, TAVHeader *) {
    if (xdrs == nullptr || list == nullptr) return FALSE;
    // Walks list->num entries, so that count must match what cpubindinfos really holds whenever
    // this runs. The list structure itself belongs to the caller and is not freed.
    auto release = [list]() {
        if (list->cpubindinfos != nullptr)
            for (int i = 0; i < list->num; i++)
                FREEUP(list->cpubindinfos[i].cpus);
        FREEUP(list->cpubindinfos);
        list->num = 0;
    };
    if (xdrs->x_op == XDR_FREE) {
        release();
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    // A local copy carries the count over the wire, so a decoded number does not reach list->num
    // before there are entries behind it.
    int num = list->num;
    if (!tq_xdrInt(xdrs, &num)) return FALSE;
    if (decode) {
        // A decode treats the list as empty: the old pointer is overwritten, not freed, so earlier
        // contents must be released beforehand.
        list->num = 0;
        list->cpubindinfos = nullptr;
        /* Each entry takes at least its three counts. */
        if (num > 0) {
            // The 12 is three XDR integers of 4 bytes each: daemon, tagId and ncpus. An entry
            // without CPUs takes exactly that much.
            list->cpubindinfos =
                (cpuBindInfo_t *)tq_xdrAlloc(xdrs, num, 12, TQ_XDR_MAX_COUNT, sizeof(cpuBindInfo_t), 0);
            if (list->cpubindinfos == nullptr) return FALSE;
        } else if (num < 0) {
            tqerrno = TQE_BAD_XDR;
            return FALSE;
        }
        /* Counted as they are read, so a release frees exactly those. */
        for (int i = 0; i < num; i++) {
            cpuBindInfo_t &e = list->cpubindinfos[i];
            list->num = i + 1;
            if (!tq_xdrInt(xdrs, &e.daemon) || !tq_xdrInt(xdrs, &e.tagId) || !tq_xdrInt(xdrs, &e.ncpus) ||
                e.ncpus < 0) {
                e.ncpus = 0;
                release();
                return FALSE;
            }
            // An entry with no CPUs gets no array, and the encoder below accepts a null cpus for
            // it in the same way.
            if (e.ncpus > 0 && (e.cpus = (int *)tq_xdrAlloc(xdrs, e.ncpus, 4, TQ_XDR_MAX_COUNT, sizeof(int),
                                                            0)) == nullptr) {
                release();
                return FALSE;
            }
            for (int k = 0; k < e.ncpus; k++)
                if (!tq_xdrInt(xdrs, &e.cpus[k])) {
                    release();
                    return FALSE;
                }
        }
        return TRUE;
    }
    // From here on the list is being encoded. It is the caller's data, so a failure returns
    // without releasing anything.
    if (num > 0 && list->cpubindinfos == nullptr) return FALSE;
    for (int i = 0; i < num; i++) {
        cpuBindInfo_t &e = list->cpubindinfos[i];
        if (!tq_xdrInt(xdrs, &e.daemon) || !tq_xdrInt(xdrs, &e.tagId) || !tq_xdrInt(xdrs, &e.ncpus))
            return FALSE;
        if (e.ncpus > 0 && e.cpus == nullptr) return FALSE;
        for (int k = 0; k < e.ncpus; k++)
            if (!tq_xdrInt(xdrs, &e.cpus[k])) return FALSE;
    }
    return TRUE;
}

// Has the shape of an element codec so that gpuAttr can pass it to xdr_arrayElement for each mask;
// the header is not used.
bool_t xdr_nvlinkMask_int(XDR *xdrs, int *mask, TAVHeader *) {
    if (xdrs == nullptr || mask == nullptr) return FALSE;
    return tq_xdrInt(xdrs, mask);
}

/* ---- Self-describing form ---- */

namespace {

/* The tree behind a host's gpuTop pointer, as one record. */
struct my_xtree {
    // A pointer row in the field tables needs a table for what it points to. This one-member
    // wrapper gives the tree such a table, and gpuTop is then handled as if it pointed to a
    // my_xtree.
    xtree_t data;
};

/* One slot of the reply's array of host pointers. */
struct hostGpuInfo_ref {
    // The wrapper lets the array row of the reply step through plain pointers as if they were
    // records with one pointer field each.
    hostGpuInfo *gpuInfo;
};

} // namespace

// In an array row the number after the member is the id of the row that holds its count:
// nvlinkMasks names 6, which is nvlinkMaskC, and gKvs names 9, which is gNumkvs. Renumbering a
// count row means changing its array row too. The fixed layout in gpuAttr does not carry gvendor,
// the key-value pairs or driverVersion.
const xdr_structinfo_t _structinfo_hostGpuAttr[] = {
    XDR_FIELD_ELEM(0, hostGpuAttr, gID, xdr_prim_int),
    XDR_FIELD_ELEM(1, hostGpuAttr, gBrand, xdr_prim_char_array256),
    XDR_FIELD_ELEM(2, hostGpuAttr, gModel, xdr_prim_char_array256),
    XDR_FIELD_ELEM(3, hostGpuAttr, gFactor, xdr_prim_char_array256),
    XDR_FIELD_ELEM(4, hostGpuAttr, gTotalMem, xdr_prim_float),
    XDR_FIELD_ELEM(5, hostGpuAttr, gBusId, xdr_prim_char_array256),
    XDR_FIELD_ELEM(6, hostGpuAttr, nvlinkMaskC, xdr_prim_int),
    XDR_FIELD_ARRAY(7, hostGpuAttr, nvlinkMasks, 6, &xdr_prim_int, nullptr),
    XDR_FIELD_ELEM(8, hostGpuAttr, gvendor, xdr_prim_int),
    XDR_FIELD_ELEM(9, hostGpuAttr, gNumkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(10, hostGpuAttr, gKvs, 9, nullptr, _structinfo_keyVal_),
    XDR_FIELD_ELEM(11, hostGpuAttr, driverVersion, xdr_prim_char_array256),
    XDR_FIELD_END(hostGpuAttr),
};

// Here the key-value count is row 10, so gKvs names 10. Power and the key-value pairs travel in
// this form but not in the fixed layout of gpuLoad.
const xdr_structinfo_t _structinfo_hostGpuLoad[] = {
    XDR_FIELD_ELEM(0, hostGpuLoad, gMode, xdr_prim_int),
    XDR_FIELD_ELEM(1, hostGpuLoad, gUsedMem, xdr_prim_float),
    XDR_FIELD_ELEM(2, hostGpuLoad, gStatus, xdr_prim_int),
    XDR_FIELD_ELEM(3, hostGpuLoad, gError, xdr_prim_char_array),
    XDR_FIELD_ELEM(4, hostGpuLoad, gPstate, xdr_prim_int),
    XDR_FIELD_ELEM(5, hostGpuLoad, gTemp, xdr_prim_int),
    XDR_FIELD_ELEM(6, hostGpuLoad, gEcc, xdr_prim_float),
    XDR_FIELD_ELEM(7, hostGpuLoad, gUt, xdr_prim_float),
    XDR_FIELD_ELEM(8, hostGpuLoad, gMut, xdr_prim_float),
    XDR_FIELD_ELEM(9, hostGpuLoad, gPower, xdr_prim_float),
    XDR_FIELD_ELEM(10, hostGpuLoad, gNumkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(11, hostGpuLoad, gKvs, 10, nullptr, _structinfo_keyVal_),
    XDR_FIELD_END(hostGpuLoad),
};

const xdr_structinfo_t _structinfo_my_xtree[] = {
    XDR_FIELD_ELEM(0, my_xtree, data, xdr_prim_xtree),
    XDR_FIELD_END(my_xtree),
};

// gpuAttrV and gpuLoadV both take their length from row 2, gpuC. Both arrays must therefore hold
// gpuC entries whenever this table encodes or frees a host.
const xdr_structinfo_t _structinfo_hostGpuInfo[] = {
    XDR_FIELD_ELEM(0, hostGpuInfo, hostName, xdr_prim_char_array64),
    XDR_FIELD_ELEM(1, hostGpuInfo, gDriver, xdr_prim_char_array256),
    XDR_FIELD_ELEM(2, hostGpuInfo, gpuC, xdr_prim_int),
    XDR_FIELD_ELEM(3, hostGpuInfo, gMaxFactor, xdr_prim_float),
    XDR_FIELD_ELEM(4, hostGpuInfo, gpu_shared_avg_ut, xdr_prim_float),
    XDR_FIELD_ELEM(5, hostGpuInfo, gpu_shared_avg_mut, xdr_prim_float),
    XDR_FIELD_ARRAY(6, hostGpuInfo, gpuAttrV, 2, nullptr, _structinfo_hostGpuAttr),
    XDR_FIELD_ARRAY(7, hostGpuInfo, gpuLoadV, 2, nullptr, _structinfo_hostGpuLoad),
    XDR_FIELD_PTR(8, hostGpuInfo, gpuTop, nullptr, _structinfo_my_xtree),
    XDR_FIELD_ELEM(9, hostGpuInfo, gNumkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(10, hostGpuInfo, gKvs, 9, nullptr, _structinfo_keyVal_),
    XDR_FIELD_END(hostGpuInfo),
};

// A pointer row can come out null after a decode, which is why xdr_hostGpuInfoReply2 checks each
// slot afterwards.
const xdr_structinfo_t _structinfo_hostGpuInfo_ref[] = {
    XDR_FIELD_PTR(0, hostGpuInfo_ref, gpuInfo, nullptr, _structinfo_hostGpuInfo),
    XDR_FIELD_END(hostGpuInfo_ref),
};

const xdr_structinfo_t _structinfo_hostGpuInfoReply[] = {
    XDR_FIELD_ELEM(0, hostGpuInfoReply, nHost, xdr_prim_int),
    XDR_FIELD_ELEM(1, hostGpuInfoReply, nIndex, xdr_prim_int),
    XDR_FIELD_ARRAY(2, hostGpuInfoReply, gpuInfo, 0, nullptr, _structinfo_hostGpuInfo_ref),
    XDR_FIELD_END(hostGpuInfoReply),
};

// The tables treat existing memory as these wrapper types. If a wrapper grew, the step from one
// array slot to the next would no longer match the real pointers, so the build stops instead.
static_assert(sizeof(my_xtree) == sizeof(xtree_t), "a host's tree is one record of the tree's size");
static_assert(sizeof(hostGpuInfo_ref) == sizeof(hostGpuInfo *), "the host array is an array of pointers");

// One table-driven call covers encode, decode and free. xdr_hostGpuInfoReply also sends its
// XDR_FREE here, whichever form the reply arrived in.
bool_t xdr_hostGpuInfoReply2(XDR *xdrs, hostGpuInfoReply *reply, TAVHeader *) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (!xdr_complex(xdrs, reply, _structinfo_hostGpuInfoReply)) return FALSE;
    if (xdrs->x_op != XDR_DECODE) return TRUE;
    /* Every host the reply counts must be there. */
    for (int i = 0; i < reply->nHost; i++)
        if (reply->gpuInfo[i] == nullptr) {
            // One missing host discards the whole reply, including the hosts that did arrive. The
            // error code is set after the release, so the release cannot change it.
            xdrfree_complex(reply, _structinfo_hostGpuInfoReply);
            tqerrno = TQE_BAD_XDR;
            return FALSE;
        }
    return TRUE;
}

bool_t xdr_hostGpuInfo2(XDR *xdrs, hostGpuInfo *info, TAVHeader *) {
    if (xdrs == nullptr || info == nullptr) return FALSE;
    return xdr_complex(xdrs, info, _structinfo_hostGpuInfo);
}

// A null reply has size 0, so the caller need not test for it first.
int xdrsize_hostGpuInfoReply2(hostGpuInfoReply *reply) {
    return reply != nullptr ? xdrsize_complex(reply, _structinfo_hostGpuInfoReply) : 0;
}

int xdrsize_hostGpuInfo2(hostGpuInfo *info) {
    return info != nullptr ? xdrsize_complex(info, _structinfo_hostGpuInfo) : 0;
}

/* Both forms allocate the same blocks, so the field tables release either. */
void tq_freeHostGpuInfoFields(hostGpuInfo *info) {
    if (info != nullptr) xdrfree_complex(info, _structinfo_hostGpuInfo);
}

// Frees the fields first, then the host record, which must come from malloc or calloc. The
// caller's pointer is cleared, so a second call does nothing.
void tq_freeHostGpuInfo(hostGpuInfo **info) {
    if (info == nullptr || *info == nullptr) return;
    tq_freeHostGpuInfoFields(*info);
    free(*info);
    *info = nullptr;
}

/* ---- Fixed layout ---- */

namespace {

// No header means the fixed layout.
bool complexForm(const TAVHeader *hdr) {
    return hdr != nullptr && (hdr->reserved0 & GPUINFO_XDR_COMPLEX) != 0;
}

/* Smallest wire size of one GPU in the fixed layout: its attribute words
 * and strings, and its load words and error text. */
constexpr unsigned kMinGpuWire = 68;

// Codes one GPU's attributes in wire order. On a failed decode it releases nothing itself: the
// count and the array are kept consistent, and xdr_hostGpuInfo frees the whole host.
bool_t gpuAttr(XDR *xdrs, hostGpuAttr *a, TAVHeader *hdr) {
    bool decode = xdrs->x_op == XDR_DECODE;
    if (!tq_xdrInt(xdrs, &a->gID) || !fixedString(xdrs, a->gBrand, GPU_NAMELEN) ||
        !fixedString(xdrs, a->gModel, GPU_NAMELEN) || !fixedString(xdrs, a->gFactor, GPU_NAMELEN) ||
        !tq_xdrFloat(xdrs, &a->gTotalMem) || !fixedString(xdrs, a->gBusId, GPU_NAMELEN))
        return FALSE;
    int n = a->nvlinkMaskC;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    if (decode) {
        // Count and pointer are cleared before n is checked, so a refused count leaves an empty
        // array behind and not stale values.
        a->nvlinkMaskC = 0;
        a->nvlinkMasks = nullptr;
        if (n < 0) return FALSE;
        /* A framed mask takes its length word and the mask. */
        if (n > 0 &&
            (a->nvlinkMasks = (int *)tq_xdrAlloc(xdrs, n, 8, TQ_XDR_MAX_COUNT, sizeof(int), 0)) == nullptr)
            return FALSE;
        a->nvlinkMaskC = n;
    } else if (n > 0 && a->nvlinkMasks == nullptr) {
        return FALSE;
    }
    // Each mask is sent as an element with its own length, so it takes 8 bytes: 4 for the length
    // and 4 for the integer.
    for (int k = 0; k < n; k++)
        if (!xdr_arrayElement(xdrs, &a->nvlinkMasks[k], hdr, (xdrFunc_t)(void *)xdr_nvlinkMask_int, nullptr))
            return FALSE;
    return TRUE;
}

// The order of the calls is the wire order, and the chain stops at the first failure. Nothing is
// allocated here; members the layout lacks, such as gPower, keep the zeros from calloc on decode.
bool_t gpuLoad(XDR *xdrs, hostGpuLoad *l) {
    return tq_xdrInt(xdrs, &l->gMode) && tq_xdrFloat(xdrs, &l->gUsedMem) && tq_xdrInt(xdrs, &l->gStatus) &&
           fixedString(xdrs, l->gError, GPU_ERRLEN) && tq_xdrInt(xdrs, &l->gPstate) &&
           tq_xdrInt(xdrs, &l->gTemp) && tq_xdrFloat(xdrs, &l->gEcc) && tq_xdrFloat(xdrs, &l->gUt) &&
           tq_xdrFloat(xdrs, &l->gMut);
}

// Codes one host in the fixed layout, for encode and decode only; xdr_hostGpuInfo handles XDR_FREE
// before calling it. After a failed decode the host may be half filled, and the caller releases
// it.
bool_t legacyHost(XDR *xdrs, hostGpuInfo *info, TAVHeader *hdr) {
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        // gpuTop is deliberately left out of this reset: xdr_hostGpuInfoReply creates the tree
        // beforehand, and clearing the pointer would lose it. On decode gpuTop must therefore be
        // null or a valid tree.
        info->gpuAttrV = nullptr;
        info->gpuLoadV = nullptr;
        info->gNumkvs = 0;
        info->gKvs = nullptr;
    }
    int gpuC = info->gpuC;
    if (!fixedString(xdrs, info->hostName, TQ_MAXHOSTNAMELEN) ||
        !fixedString(xdrs, info->gDriver, GPU_NAMELEN) || !tq_xdrInt(xdrs, &gpuC))
        return FALSE;
    if (decode) {
        // Stays 0 until both arrays exist, because the release takes the length of each from gpuC.
        info->gpuC = 0;
        if (gpuC < 0) return FALSE;
    }
    // A host without GPUs ends here on the wire: no factors, tree flag or key-value pairs follow.
    // Both directions must stop at the same point or the stream gets out of step.
    if (gpuC == 0) return TRUE;
    if (!tq_xdrFloat(xdrs, &info->gMaxFactor) || !tq_xdrFloat(xdrs, &info->gpu_shared_avg_ut) ||
        !tq_xdrFloat(xdrs, &info->gpu_shared_avg_mut))
        return FALSE;
    if (decode) {
        info->gpuAttrV =
            (hostGpuAttr *)tq_xdrAlloc(xdrs, gpuC, kMinGpuWire, TQ_XDR_MAX_COUNT, sizeof(hostGpuAttr), 0);
        if (info->gpuAttrV == nullptr) return FALSE;
        info->gpuLoadV = (hostGpuLoad *)calloc((size_t)gpuC, sizeof(hostGpuLoad));
        if (info->gpuLoadV == nullptr) {
            tqerrno = TQE_MALLOC;
            return FALSE;
        }
        /* Counted from here, so a release finds both arrays. */
        info->gpuC = gpuC;
    } else if (info->gpuAttrV == nullptr || info->gpuLoadV == nullptr) {
        return FALSE;
    }
    // All attributes come first, then all loads. With two GPUs the order is attributes 0,
    // attributes 1, load 0, load 1.
    for (int i = 0; i < gpuC; i++)
        if (!gpuAttr(xdrs, &info->gpuAttrV[i], hdr)) return FALSE;
    for (int i = 0; i < gpuC; i++)
        if (!gpuLoad(xdrs, &info->gpuLoadV[i])) return FALSE;

    // The tree is optional and is announced by a word that must be 0 or 1. On decode the value
    // computed here is overwritten by the one read.
    int hasTree = info->gpuTop != nullptr ? 1 : 0;
    if (!tq_xdrInt(xdrs, &hasTree)) return FALSE;
    if (hasTree != 0) {
        if (hasTree != 1) return FALSE;
        // A host decoded as part of a reply already has a tree; one decoded alone with a null
        // gpuTop gets it here.
        if (decode && info->gpuTop == nullptr && xtree_new(&info->gpuTop) < 0) return FALSE;
        if (!xtree_xdr(xdrs, info->gpuTop)) return FALSE;
    }

    if (!xdr_kvs(xdrs, &info->gNumkvs, &info->gKvs, hdr)) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_hostGpuInfo", "xdr_kvs", "gpuInfo->gKvs");
        return FALSE;
    }
    return TRUE;
}

} // namespace

bool_t xdr_hostGpuInfo(XDR *xdrs, hostGpuInfo *info, TAVHeader *hdr) {
    if (xdrs == nullptr || info == nullptr) return FALSE;
    // Tested before the operation, so with the flag set the field tables handle XDR_FREE as well.
    if (complexForm(hdr)) return xdr_hostGpuInfo2(xdrs, info, hdr);
    if (xdrs->x_op == XDR_FREE) {
        tq_freeHostGpuInfoFields(info);
        return TRUE;
    }
    if (legacyHost(xdrs, info, hdr)) return TRUE;
    // Only a decode owns what it has built so far; after a failed encode the data is still the
    // caller's. The host record itself is not freed.
    if (xdrs->x_op == XDR_DECODE) tq_freeHostGpuInfoFields(info);
    return FALSE;
}

bool_t xdr_hostGpuInfoReply(XDR *xdrs, hostGpuInfoReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (complexForm(hdr) || xdrs->x_op == XDR_FREE) return xdr_hostGpuInfoReply2(xdrs, reply, hdr);
    bool decode = xdrs->x_op == XDR_DECODE;
    int nHost = reply->nHost;
    if (!tq_xdrInt(xdrs, &nHost) || !tq_xdrInt(xdrs, &reply->nIndex)) return FALSE;
    if (!decode) {
        if (nHost > 0 && reply->gpuInfo == nullptr) return FALSE;
        // A null slot fails the encode, matching the decoders, which do not accept a reply with a
        // missing host.
        for (int i = 0; i < nHost; i++)
            if (reply->gpuInfo[i] == nullptr ||
                !xdr_arrayElement(xdrs, reply->gpuInfo[i], hdr, (xdrFunc_t)(void *)xdr_hostGpuInfo, nullptr))
                return FALSE;
        return TRUE;
    }
    reply->nHost = 0;
    reply->gpuInfo = nullptr;
    if (nHost < 0) {
        tqerrno = TQE_BAD_XDR;
        return FALSE;
    }
    if (nHost == 0) return TRUE;
    /* A framed host takes at least its length, two string lengths and its
     * GPU count. */
    reply->gpuInfo = (hostGpuInfo **)tq_xdrAlloc(xdrs, nHost, 16, TQ_XDR_MAX_COUNT, sizeof(hostGpuInfo *), 0);
    if (reply->gpuInfo == nullptr) return FALSE;
    // The count covers all slots before any is filled, so a release after an early failure also
    // visits the unfilled ones and depends on their being null.
    reply->nHost = nHost;
    bool ok = true;
    // All hosts are created before the first is decoded. The zeroed record gives legacyHost a
    // clean start, and the ready tree means gpuTop is set even if the peer sends none.
    for (int i = 0; ok && i < nHost; i++) {
        hostGpuInfo *h = (hostGpuInfo *)calloc(1, sizeof *h);
        if (h == nullptr || xtree_new(&h->gpuTop) < 0) {
            // This host is not in the array yet, so the release below would miss it; freeing a
            // null pointer is harmless.
            free(h);
            tqerrno = TQE_MALLOC;
            ok = false;
            break;
        }
        reply->gpuInfo[i] = h;
    }
    for (int i = 0; ok && i < nHost; i++)
        ok = xdr_arrayElement(xdrs, reply->gpuInfo[i], hdr, (xdrFunc_t)(void *)xdr_hostGpuInfo, nullptr) != 0;
    // One release serves both loops. A host whose decode failed has already had its fields freed
    // by xdr_hostGpuInfo and is visited again here, so that first release must leave its pointers
    // empty.
    if (!ok) xdrfree_complex(reply, _structinfo_hostGpuInfoReply);
    return ok ? TRUE : FALSE;
}
