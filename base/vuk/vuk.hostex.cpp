/* The compact host entry in the form host information replies carry it:
 * the steps it shares with the plain form (vuk.hostcodec.cpp), then the
 * topology tree; and the size estimates of host and load entries. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.xtree.h"
#include "base/vuk/vuk.codec.int.h"
#include "base/vuk/vukout.h"

using vukcodec::peerVersion;

bool_t xdr_shortHInfoEx(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex) {
    if (xdrs == nullptr || hi == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        int none = 0;
        xtree_destroy(hi->top);
        hi->top = nullptr;
        return vukcodec::shortHInfoSteps(xdrs, hi, hdr, &none, true);
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) hi->top = nullptr;
    if (!vukcodec::shortHInfoSteps(xdrs, hi, hdr, nIndex, true)) return FALSE;
    if (peerVersion(hdr) < 26) return TRUE;
    int hasTree = hi->top != nullptr ? 1 : 0;
    bool ok = tq_xdrInt(xdrs, &hasTree) != 0;
    if (ok && decode && hasTree != 0) {
        /* The entry owns the tree it decoded; a flag that is neither 0
         * nor 1 means the entry is not what it claims. */
        if (hasTree != 1 || xtree_new(&hi->top) < 0) {
            ok = false;
        } else if (!xtree_xdr(xdrs, hi->top)) {
            ok = false;
        }
    } else if (ok && hasTree) {
        ok = xtree_xdr(xdrs, hi->top) != 0;
    }
    if (!ok && decode) {
        XDR f;
        tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
        xdr_shortHInfoEx(&f, hi, hdr, nIndex);
        xdr_destroy(&f);
    }
    return ok ? TRUE : FALSE;
}

namespace {

int stringEstimate(const char *s) {
    return s != nullptr ? (int)((strlen(s) + 1) & ~(size_t)3) : 0;
}

} // namespace

int xdrsize_encodeHost_4HINFO(const char *hostName, const char *windows, int nIndex, int nRInt) {
    return 338 + 4 * nIndex + 8 * nRInt + stringEstimate(hostName) + stringEstimate(windows);
}

int xdrsize_encodeHost_4LINFO(int nIndex) {
    return 288 + 8 * nIndex;
}
