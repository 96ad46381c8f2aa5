/* Codecs of the VUK host records: the compact host entry, the host
 * information reply and the full cluster record. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "base/vuk/vuk.codec.int.h"
#include "kernel/modules/util/lib.sockaddr.h"

using vukcodec::checkCount;
using vukcodec::fixedString;
using vukcodec::intWords;
using vukcodec::peerVersion;

/* Set when a host entry says the cluster has shared resources; the load
 * queries keep it too. */
extern int sharedResConfigured_;

namespace {

constexpr int kMaxIndex = 4096;
/* Most bitmap words of a host entry: one bit per resource of the table. */
constexpr int kMaxRInt = TQ_MAXRESOURCES / 32 + 1;
constexpr int kHostAddrLen = 46;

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

} // namespace

/* Steps 1 to 9 of a host entry, the same in both forms but for the
 * memory size of the third word: the compact form sends its low 16 bits,
 * the extended form 0 when it does not fit. */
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
    if (!tq_xdrUInt(xdrs, &word)) return FALSE;
    bool hasWindows = (word & 0x80000000u) != 0;
    if (decode) {
        hi->hTypeIndx = (int)((word >> 16) & 0x7fff);
        hi->hModelIndx = (int)(word & 0xffff);
    }

    u_int sizes = 0;
    if (!decode) {
        u_int mem = exForm ? (hi->maxMem >= 32768 || hi->maxMem < 0 ? 0 : (u_int)hi->maxMem)
                           : (u_int)(hi->maxMem & 0xffff);
        sizes = (mem << 16) | ((u_int)hi->maxCpus & 0xffff);
    }
    if (!tq_xdrUInt(xdrs, &sizes) || !tq_xdrInt(xdrs, &hi->resClass)) return FALSE;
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
        if (!tq_xdrFloat(xdrs, &hi->busyThreshold[i])) return FALSE;

    int swap = decode ? 0 : clampInt(hi->maxSwap);
    int tmp = decode ? 0 : clampInt(hi->maxTmp);
    if (!tq_xdrInt(xdrs, &hi->flags) || !tq_xdrInt(xdrs, &hi->rexPriority) || !tq_xdrInt(xdrs, &hi->nDisks) ||
        !tq_xdrInt(xdrs, &swap) || !tq_xdrInt(xdrs, &tmp))
        return FALSE;
    if (decode) {
        hi->maxSwap = swap;
        hi->maxTmp = tmp;
    }

    if (v >= 4) {
        int reserved = 0;
        if (!tq_xdrInt(xdrs, &hi->nRInt)) return FALSE;
        if (decode && !checkCount(xdrs, hi->nRInt, kMaxRInt, 4)) return FALSE;
        if (!decode && hi->nRInt > 0 && hi->resBitMaps == nullptr) return FALSE;
        if (!intWords(xdrs, &hi->resBitMaps, hi->nRInt) || !tq_xdrInt(xdrs, &reserved)) {
            if (decode) freeEntryParts(hi);
            return FALSE;
        }
        if (decode && (hi->flags & HINFO_SHARED_RESOURCE)) sharedResConfigured_ = 1;
        /* The reply's trailing sections fill the second map for older
         * peers, so it is there whenever the first one is. */
        if (decode && hi->nRInt > 0) {
            hi->DResBitMaps = (int *)calloc((size_t)hi->nRInt, sizeof(int));
            if (hi->DResBitMaps == nullptr) {
                tqerrno = TQE_MALLOC;
                freeEntryParts(hi);
                return FALSE;
            }
        }
    }
    if (v >= 24 && hi->nRInt > 0) {
        if (!decode && hi->DResBitMaps == nullptr) return FALSE;
        for (int i = 0; i < hi->nRInt; i++)
            if (!tq_xdrInt(xdrs, &hi->DResBitMaps[i])) {
                if (decode) freeEntryParts(hi);
                return FALSE;
            }
    }
    return TRUE;
}

bool_t xdr_shortHInfo(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex) {
    return vukcodec::shortHInfoSteps(xdrs, hi, hdr, nIndex, false);
}

namespace {

/* Everything the last decoded host information reply holds. */
struct HostReplyStore {
    std::vector<struct shortHInfo> hosts;
    std::vector<char> windows;
    std::vector<float> thresholds;
    vukcodec::ShortTqBlocks table;
    void release() {
        XDR f;
        tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
        int n = 0;
        for (auto &h : hosts)
            xdr_shortHInfoEx(&f, &h, nullptr, &n);
        hosts.clear();
        hosts.shrink_to_fit();
        windows.clear();
        windows.shrink_to_fit();
        thresholds.clear();
        thresholds.shrink_to_fit();
        table.release();
    }
    ~HostReplyStore() { release(); }
} hostReplyStore;

bool_t hostAddrField(XDR *xdrs, struct shortHInfo *hi) {
    char text[kHostAddrLen + 1] = "";
    char *tp = text;
    if (xdrs->x_op == XDR_ENCODE) {
        if (hi->hostAddr.ss_family != 0 &&
            sockaddr_ntop_address(&hi->hostAddr, text, sizeof text, 0) == nullptr)
            text[0] = '\0';
        return tq_xdrString(xdrs, &tp, kHostAddrLen);
    }
    memset(&hi->hostAddr, 0, sizeof hi->hostAddr);
    if (!tq_xdrString(xdrs, &tp, kHostAddrLen)) return FALSE;
    /* An address that does not parse spoils the whole reply. */
    return text[0] == '\0' || sockaddr_pton(&hi->hostAddr, text) == 0;
}

} // namespace

bool_t xdr_hostInfoReply(XDR *xdrs, struct hostInfoReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    bool decode = xdrs->x_op == XDR_DECODE;
    int v = peerVersion(hdr);
    if (!tq_xdrInt(xdrs, &reply->nHost) || !tq_xdrInt(xdrs, &reply->nIndex)) return FALSE;
    if (reply->nIndex < 0 || reply->nIndex > kMaxIndex) return FALSE;
    if (decode) {
        hostReplyStore.release();
        reply->hostMatrix = nullptr;
        /* A host entry takes at least its length word, nine words and its
         * thresholds. */
        if (!checkCount(xdrs, reply->nHost, TQ_XDR_MAX_COUNT, 40 + 4 * (unsigned)reply->nIndex)) return FALSE;
    }
    if (!xdr_shortTqInfo(xdrs, &reply->shortTqInfo, hdr)) return FALSE;
    auto fail = [&]() {
        if (decode) {
            hostReplyStore.release();
            reply->hostMatrix = nullptr;
            memset(&reply->shortTqInfo, 0, sizeof reply->shortTqInfo);
        }
        return FALSE;
    };
    std::vector<struct shortHInfo> *hosts = &hostReplyStore.hosts;
    struct shortHInfo *m = reply->hostMatrix;
    if (decode) {
        hostReplyStore.table = vukcodec::takeShortTq();
        const size_t n = (size_t)reply->nHost;
        try {
            hosts->assign(n, {});
            hostReplyStore.windows.assign(n * (TQ_MAXWINDOWLEN + 1), '\0');
            hostReplyStore.thresholds.assign(n * (size_t)reply->nIndex, 0.0f);
        } catch (...) {
            tqerrno = TQE_MALLOC;
            return fail();
        }
        m = hosts->data();
        for (size_t i = 0; i < n; i++) {
            m[i].windows = hostReplyStore.windows.data() + i * (TQ_MAXWINDOWLEN + 1);
            m[i].busyThreshold =
                reply->nIndex > 0 ? hostReplyStore.thresholds.data() + i * reply->nIndex : nullptr;
        }
    } else if (reply->nHost > 0 && m == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < reply->nHost; i++) {
        if (!xdr_arrayElement(xdrs, &m[i], hdr, (xdrFunc_t)(void *)xdr_shortHInfoEx, &reply->nIndex)) {
            return fail();
        }
    }
    if (decode)
        for (int i = 0; i < reply->nHost; i++) {
            m[i].cores = 1;
            m[i].pprocs = -1;
            m[i].cores_per_proc = 1;
            m[i].threads_per_core = -1;
        }
    if (v >= 7)
        for (int i = 0; i < reply->nHost; i++) {
            int mem = decode ? 0 : clampInt(m[i].maxMem);
            if (!tq_xdrInt(xdrs, &mem)) return fail();
            if (decode) m[i].maxMem = mem;
        }
    if (v >= 14)
        for (int i = 0; i < reply->nHost; i++)
            for (int k = 0; k < m[i].nRInt; k++)
                if (m[i].DResBitMaps == nullptr || !tq_xdrInt(xdrs, &m[i].DResBitMaps[k])) return fail();
    if (v >= 15)
        for (int i = 0; i < reply->nHost; i++) {
            int reserved = 2;
            if (!tq_xdrInt(xdrs, &reserved) || !tq_xdrInt(xdrs, &m[i].cores)) return fail();
        }
    if (v >= 16)
        for (int i = 0; i < reply->nHost; i++)
            if (!hostAddrField(xdrs, &m[i])) return fail();
    if (decode)
        for (int i = 0; i < reply->nHost; i++)
            m[i].cores_per_proc = m[i].cores;
    if (v >= 18)
        for (int i = 0; i < reply->nHost; i++)
            if (!tq_xdrInt(xdrs, &m[i].pprocs) || !tq_xdrInt(xdrs, &m[i].cores_per_proc) ||
                !tq_xdrInt(xdrs, &m[i].threads_per_core))
                return fail();
    for (int i = 0; i < reply->nHost; i++) {
        if (!(m[i].flags & HINFO_MEM64)) continue;
        long *fields[] = {&m[i].maxMem, &m[i].maxSwap, &m[i].maxTmp};
        for (long *f : fields) {
            uint64_t big = decode ? 0 : (uint64_t)(*f < 0 ? 0 : *f);
            if (!xdr_ulonglong(xdrs, &big)) return fail();
            if (decode) *f = big > (uint64_t)LONG_MAX ? LONG_MAX : (long)big;
        }
    }
    if (decode) reply->hostMatrix = m;
    return TRUE;
}

namespace {

void freeCInfo(struct cInfo *ci) {
    vukcodec::freeClusterRecordParts(ci);
    if (ci->loadIndxNames) {
        for (int i = 0; i < ci->numIndx; i++)
            FREEUP(ci->loadIndxNames[i]);
        FREEUP(ci->loadIndxNames);
    }
    /* The table's names are one block behind the first name slot. */
    struct shortTqInfo &t = ci->shortInfo;
    vukcodec::ShortTqBlocks b;
    b.ptrs = t.resName;
    b.block = t.resName ? t.resName[0] : nullptr;
    b.factors = t.cpuFactors;
    b.release();
    memset(&ci->shortInfo, 0, sizeof ci->shortInfo);
}

} // namespace

bool_t xdr_cInfo(XDR *xdrs, struct cInfo *ci, TAVHeader *hdr) {
    if (xdrs == nullptr || ci == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeCInfo(ci);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    int v = peerVersion(hdr);
    if (decode) {
        vukcodec::resetClusterRecordParts(ci);
        ci->loadIndxNames = nullptr;
        memset(&ci->shortInfo, 0, sizeof ci->shortInfo);
    }
    auto fail = [&]() {
        if (decode) freeCInfo(ci);
        return FALSE;
    };
    if (!vukcodec::clusterRecordHead(xdrs, ci, v)) return fail();
    if (v >= 6) {
        int reserved = 0;
        if (!tq_xdrInt(xdrs, &reserved)) return fail();
    }
    if (v >= 5) {
        if (!xdr_shortTqInfo(xdrs, &ci->shortInfo, hdr)) return fail();
        /* The table is the record's now (freeCInfo finds it through its
         * name slots). */
        if (decode) (void)vukcodec::takeShortTq();
        if (ci->numIndx < 0 || ci->numIndx > kMaxIndex) return fail();
        if (decode) {
            if (!checkCount(xdrs, ci->numIndx, kMaxIndex, 4)) return fail();
            ci->loadIndxNames = (char **)calloc((size_t)ci->numIndx + 1, sizeof(char *));
            if (ci->loadIndxNames == nullptr) {
                tqerrno = TQE_MALLOC;
                return fail();
            }
        } else if (ci->numIndx > 0 && ci->loadIndxNames == nullptr) {
            return FALSE;
        }
        if (!xdr_array_string(xdrs, ci->loadIndxNames, TQ_MAXLSFNAMELEN, ci->numIndx)) return fail();
    }
    if (v >= 8 && !vukcodec::clusterTypeModelMaps(xdrs, ci)) return fail();
    if (v >= 9 && !fixedString(xdrs, ci->afterHoursWindow, TQ_MAXLSFNAMELEN)) return fail();
    if (v >= 11 && !fixedString(xdrs, ci->prefAuthName, TQ_MAXLSFNAMELEN)) return fail();
    return TRUE;
}
