/* Temporary stand-ins for two codecs of the topology and GPU unit, which
 * the host queries need before that unit is in the tree: the extended host
 * entry and the CPU binding list.  The unit that builds the topology tree
 * replaces both (its extended entry shares the compact entry's steps,
 * vukcodec::shortHInfoSteps) and deletes this file.
 *
 * Until then a host entry that announces a topology tree is refused: the
 * tree cannot be read, so the reply fails instead of being misread. */
#include <stdlib.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/vuk/vukout.h"
#include "base/vuk/vuk.codec.int.h"

bool_t xdr_shortHInfoEx(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex) {
    if (!vukcodec::shortHInfoSteps(xdrs, hi, hdr, nIndex, true)) return FALSE;
    if (xdrs->x_op == XDR_FREE || vukcodec::peerVersion(hdr) < 26) return TRUE;
    if (xdrs->x_op == XDR_DECODE) hi->top = nullptr;
    int hasTree = 0;
    if (xdrs->x_op == XDR_ENCODE && hi->top != nullptr) return FALSE;
    if (xdr_int(xdrs, &hasTree) && hasTree == 0) return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        XDR f;
        xdrmem_create(&f, nullptr, 0, XDR_FREE);
        vukcodec::shortHInfoSteps(&f, hi, hdr, nIndex, true);
    }
    return FALSE;
}

bool_t xdr_cpuBindInfoList(XDR *xdrs, cpuBindInfoList_t *list, TAVHeader *) {
    if (xdrs == nullptr || list == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (list->cpubindinfos)
            for (int i = 0; i < list->num; i++)
                FREEUP(list->cpubindinfos[i].cpus);
        FREEUP(list->cpubindinfos);
        list->num = 0;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) list->cpubindinfos = nullptr;
    if (!xdr_int(xdrs, &list->num)) return FALSE;
    if (decode) {
        if (list->num < 0) return FALSE;
        if (list->num > 0) {
            list->cpubindinfos =
                (cpuBindInfo_t *)tq_xdrAlloc(xdrs, list->num, 12, TQ_XDR_MAX_COUNT, sizeof(cpuBindInfo_t), 0);
            if (list->cpubindinfos == nullptr) return FALSE;
        }
    } else if (list->num > 0 && list->cpubindinfos == nullptr) {
        return FALSE;
    }
    auto fail = [&](int upto) {
        if (decode) {
            for (int i = 0; i <= upto && i < list->num; i++)
                FREEUP(list->cpubindinfos[i].cpus);
            FREEUP(list->cpubindinfos);
        }
        return FALSE;
    };
    for (int i = 0; i < list->num; i++) {
        cpuBindInfo_t &e = list->cpubindinfos[i];
        if (!xdr_int(xdrs, &e.daemon) || !xdr_int(xdrs, &e.tagId) || !xdr_int(xdrs, &e.ncpus)) return fail(i);
        if (decode) {
            e.cpus = nullptr;
            if (e.ncpus < 0) return fail(i);
            if (e.ncpus > 0 &&
                (e.cpus = (int *)tq_xdrAlloc(xdrs, e.ncpus, 4, TQ_XDR_MAX_COUNT, sizeof(int), 0)) == nullptr)
                return fail(i);
        } else if (e.ncpus > 0 && e.cpus == nullptr) {
            return FALSE;
        }
        for (int k = 0; k < e.ncpus; k++)
            if (!xdr_int(xdrs, &e.cpus[k])) return fail(i);
    }
    return TRUE;
}
