/* The compact host entry in the form host information replies carry it
 * (with the topology tree), the steps it shares with the plain form, and
 * the size estimates of host and load entries. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xtree.h"
#include "base/vuk/vuk.codec.int.h"
#include "base/vuk/vukout.h"

using vukcodec::fixedString;
using vukcodec::peerVersion;

int sharedResConfigured_ = 0;

namespace {

constexpr int kMaxIndex = 4096;
/* Most bitmap words of a host entry: one bit per resource of the table. */
constexpr int kMaxRInt = TQ_MAXRESOURCES / 32 + 1;

int typeLimit(int v) {
    return v < 6 ? 25 : TQ_MAXTYPES;
}

int modelLimit(int v) {
    return v < 6 ? 30 : v < 18 ? 128 : TQ_MAXMODELS;
}

int clampIndex(int i, int limit) {
    return i < 0 || i > limit ? limit : i;
}

int clampInt(long v) {
    return v > INT_MAX ? 0 : (int)v;
}

void freeEntryParts(struct shortHInfo *hi) {
    FREEUP(hi->resBitMaps);
    FREEUP(hi->DResBitMaps);
}

/* n words of a peer bitmap: n fits the cap and the bytes left. */
bool wordsFit(XDR *xdrs, int n) {
    if (n < 0 || n > kMaxRInt) return false;
    long left = tq_xdrRemaining(xdrs);
    return left < 0 || (long)n * 4 <= left;
}

bool_t words(XDR *xdrs, int *w, int n) {
    for (int i = 0; i < n; i++)
        if (!xdr_int(xdrs, &w[i])) return FALSE;
    return TRUE;
}

} // namespace

bool_t vukcodec::shortHInfoSteps(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex, bool exForm) {
    if (xdrs == nullptr || hi == nullptr || nIndex == nullptr || *nIndex < 0 || *nIndex > kMaxIndex)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeEntryParts(hi);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    int v = peerVersion(hdr);
    if (decode) {
        hi->resBitMaps = hi->DResBitMaps = nullptr;
        hi->nRInt = 0;
    }
    if (!fixedString(xdrs, hi->hostName, TQ_MAXHOSTNAMELEN)) return FALSE;

    /* Type index (15 bits) and the windows flag above the model index. */
    u_int word = 0;
    if (!decode) {
        int type = clampIndex(hi->hTypeIndx, typeLimit(v));
        int model = clampIndex(hi->hModelIndx, modelLimit(v));
        bool win = hi->windows != nullptr && hi->windows[0] != '-';
        word = ((u_int)(type & 0x7fff) << 16) | (win ? 0x80000000u : 0) | ((u_int)model & 0xffff);
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG2, "xdr_shortHInfo: host <%s>  type = %d, model = %d", hi->hostName, type,
                      model);
    }
    if (!xdr_u_int(xdrs, &word)) return FALSE;
    bool hasWindows = (word & 0x80000000u) != 0;
    if (decode) {
        hi->hTypeIndx = (int)((word >> 16) & 0x7fff);
        hi->hModelIndx = (int)(word & 0xffff);
    }

    /* Memory (16 bits) above the CPU count; the reply carries the full
     * memory size, so the extended form sends 0 for one that does not
     * fit rather than a wrapped value. */
    u_int sizes = 0;
    if (!decode) {
        u_int mem = exForm ? (hi->maxMem >= 32768 || hi->maxMem < 0 ? 0 : (u_int)hi->maxMem)
                           : (u_int)(hi->maxMem & 0xffff);
        sizes = (mem << 16) | ((u_int)hi->maxCpus & 0xffff);
    }
    if (!xdr_u_int(xdrs, &sizes) || !xdr_int(xdrs, &hi->resClass)) return FALSE;
    if (decode) {
        hi->maxMem = (long)(sizes >> 16);
        hi->maxCpus = (int)(sizes & 0xffff);
    }

    if (hi->windows == nullptr) {
        if (decode || hasWindows) return FALSE;
    } else if (hasWindows) {
        if (!fixedString(xdrs, hi->windows, TQ_MAXWINDOWLEN)) return FALSE;
    } else if (decode) {
        strcpy(hi->windows, "-");
    }

    if (*nIndex > 0 && hi->busyThreshold == nullptr) return FALSE;
    for (int i = 0; i < *nIndex; i++)
        if (!xdr_float(xdrs, &hi->busyThreshold[i])) return FALSE;

    int swap = decode ? 0 : clampInt(hi->maxSwap);
    int tmp = decode ? 0 : clampInt(hi->maxTmp);
    if (!xdr_int(xdrs, &hi->flags) || !xdr_int(xdrs, &hi->rexPriority) || !xdr_int(xdrs, &hi->nDisks) ||
        !xdr_int(xdrs, &swap) || !xdr_int(xdrs, &tmp))
        return FALSE;
    if (decode) {
        hi->maxSwap = swap;
        hi->maxTmp = tmp;
    }

    if (v >= 4) {
        int reserved = 0;
        if (!xdr_int(xdrs, &hi->nRInt)) return FALSE;
        if (decode) {
            if (!wordsFit(xdrs, hi->nRInt)) {
                hi->nRInt = 0;
                tqerrno = TQE_BAD_XDR;
                return FALSE;
            }
            /* The reply's trailing sections fill the second map for older
             * peers, so it is there whenever the first one is. */
            if (hi->nRInt > 0) {
                hi->resBitMaps = (int *)calloc((size_t)hi->nRInt, sizeof(int));
                hi->DResBitMaps = (int *)calloc((size_t)hi->nRInt, sizeof(int));
                if (hi->resBitMaps == nullptr || hi->DResBitMaps == nullptr) {
                    tqerrno = TQE_MALLOC;
                    freeEntryParts(hi);
                    return FALSE;
                }
            }
        } else if (hi->nRInt > 0 && hi->resBitMaps == nullptr) {
            return FALSE;
        }
        if (!words(xdrs, hi->resBitMaps, hi->nRInt) || !xdr_int(xdrs, &reserved)) {
            if (decode) freeEntryParts(hi);
            return FALSE;
        }
        if (decode && (hi->flags & HINFO_SHARED_RESOURCE)) sharedResConfigured_ = 1;
    }
    if (v >= 24 && hi->nRInt > 0) {
        if (!decode && hi->DResBitMaps == nullptr) return FALSE;
        if (!words(xdrs, hi->DResBitMaps, hi->nRInt)) {
            if (decode) freeEntryParts(hi);
            return FALSE;
        }
    }
    return TRUE;
}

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
    bool ok = xdr_int(xdrs, &hasTree) != 0;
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
        xdrmem_create(&f, nullptr, 0, XDR_FREE);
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
