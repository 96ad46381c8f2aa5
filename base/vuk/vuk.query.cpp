/* Cluster and master queries: the master and cluster names, the cluster
 * name list, the cluster description and the resource table. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {

// Answers cluster queries by sending requests through callVuk_ and keeping the results in static
// storage, which callers get pointers into and must not free. The cluster name and the cluster
// name list are kept after the first successful fetch, while the master, the cluster records and
// the resource table are asked for again on each call. tq_clusterinfo checks requested names
// through tq_isclustername, then turns the condensed reply into public records, with the two
// expand helpers changing bit selections into name arrays. The static state has no locking, so
// calls from several threads need outside serialization.
char masterNameBuf[TQ_MAXHOSTNAMELEN];
char clusterNameBuf[TQ_MAXLSFNAMELEN];
struct clusterList clNameList = {0, nullptr};
// Kept apart from the list so that an empty list also counts as fetched.
bool clNameListFetched = false;
struct clusterInfo *clusterInfoArr = nullptr;
// Entries of clusterInfoArr that cleanup must visit, including one still being filled.
int clusterInfoCount = 0;
struct tqInfo *tqInfoStore = nullptr;
char **indexNames = nullptr;

// The arrays for resources, host types and host models are freed without their strings, which
// belong to the reply's table; administrator names are own copies and go one by one. Works on a
// half-built entry too, since the array starts zeroed and free accepts null.
void freeClusterInfoArr() {
    for (int i = 0; i < clusterInfoCount; i++) {
        struct clusterInfo &c = clusterInfoArr[i];
        free(c.adminIds);
        if (c.admins) {
            for (int k = 0; k < c.nAdmins; k++)
                free(c.admins[k]);
            free(c.admins);
        }
        free(c.resources);
        free(c.hostTypes);
        free(c.hostModels);
    }
    FREEUP(clusterInfoArr);
    clusterInfoCount = 0;
}

/* At most size - 1 characters of src, terminated. */
void copyField(char *dst, size_t size, const char *src) {
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

// Any code other than VUK_GET_CLUSNAME takes the master path, which also points the request
// channels at the master it learns of.
int getname_(int reqCode, char *name, int namesize) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "getname_");
    if (name == nullptr || namesize <= 0) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (initenv_(nullptr, nullptr) < 0) return -1;
    if (reqCode == VUK_GET_CLUSNAME) {
        // The reply is decoded straight into the caller's buffer, with namesize as its limit.
        struct stringLen sl = {name, namesize};
        return callVuk_(VUK_GET_CLUSNAME, nullptr, nullptr, &sl, (xdrFunc_t)xdr_stringLen, nullptr,
                        VUK_OPT_LOCAL, nullptr);
    }
    TAVHeader hdr;
    struct masterInfo mi;
    memset(&mi, 0, sizeof mi);
    if (callVuk_(VUK_GET_MASTINFO, nullptr, nullptr, &mi, (xdrFunc_t)xdr_masterInfo, nullptr, VUK_OPT_LOCAL,
                 &hdr) < 0)
        return -1;
    /* Bit 0 tells whether the master daemon reports container images. */
    tq_setDockerImgXDRFlag(hdr.reserved0);
    // Recorded before the name is resolved, so masterInfo_ holds the new master even when the
    // lookup below fails and the channels stay where they were.
    masterInfo_ = mi;
    struct addrinfo *ai = ns_getAddrinfoByName_(mi.hostName);
    if (ai == nullptr) {
        tqerrno = TQE_BAD_HOSTNAME;
        return -1;
    }
    struct sockaddr_storage addr;
    // An IPv4 address fills only part of the storage; zeroing keeps the remaining bytes defined.
    memset(&addr, 0, sizeof addr);
    // Takes the first address of the lookup, and must copy it before the list is freed.
    memcpy(&addr, ai->ai_addr, ai->ai_addrlen);
    ns_freeaddrinfo(ai);
    vukSetMaster_(&addr, mi.portno);
    snprintf(name, (size_t)namesize, "%s", mi.hostName);
    return 0;
}

// Asks on every call and overwrites the same buffer, so an earlier result changes with it.
char *tq_getmastername(void) {
    bool optimize = tq_isCallVukUdpOptimize() != 0;
    if (optimize) callVukUdpEnforceMulticast_(1);
    int rc = getname_(VUK_GET_MASTINFO, masterNameBuf, sizeof masterNameBuf);
    // Must run on failure as well, or later calls would keep the enforced multicast.
    if (optimize) callVukUdpEnforceMulticast_(0);
    return rc < 0 ? nullptr : masterNameBuf;
}

char *tq_knownclustername(void) {
    return clusterNameBuf[0] != '\0' ? clusterNameBuf : nullptr;
}

char *tq_getclustername(void) {
    if (clusterNameBuf[0] != '\0') return clusterNameBuf;
    if (getname_(VUK_GET_CLUSNAME, clusterNameBuf, sizeof clusterNameBuf) < 0) {
        // A non-empty buffer means a learnt name, so anything a failed call left there has to be
        // wiped.
        clusterNameBuf[0] = '\0';
        return nullptr;
    }
    return clusterNameBuf;
}

// Returns 1 for an exact, case-sensitive match, 0 for no match or a null name, and -1 when the
// list could not be fetched. A failed fetch is retried on the next call; a successful one is never
// refreshed.
int tq_isclustername(const char *name) {
    if (name == nullptr) return 0;
    if (!clNameListFetched) {
        struct clusterList list = {0, nullptr};
        if (callVuk_(VUK_GET_CLUSNAMES, nullptr, nullptr, &list, (xdrFunc_t)xdr_clusterList, nullptr, 0,
                     nullptr) < 0)
            return -1;
        clNameList = list;
        clNameListFetched = true;
    }
    for (int i = 0; i < clNameList.nClusters; i++)
        if (clNameList.clNames[i] && strcmp(clNameList.clNames[i], name) == 0) return 1;
    return 0;
}

// Bit i of mask selects keys[i]: mask 5 gives keys[0] and keys[2] and returns 2. The caller frees
// the array but not the strings, which still belong to keys. An empty mask yields a null array and
// 0.
int expandList_(char ***tolist, int mask, char **keys) {
    if (tolist == nullptr) return -1;
    int n = 0;
    for (int i = 0; i < 32; i++)
        if (mask & (1 << i)) n++;
    if (n == 0) {
        *tolist = nullptr;
        return 0;
    }
    char **arr = (char **)calloc((size_t)n, sizeof(char *));
    if (arr == nullptr) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    int k = 0;
    for (int i = 0; i < 32; i++)
        if (mask & (1 << i)) arr[k++] = keys ? keys[i] : nullptr;
    *tolist = arr;
    return n;
}

// Like expandList_, but over num bits spread across 32-bit words: entry 37 is bit 5 of word 1.
// With num below 1 or no bitmap it returns 0 and leaves *tolist untouched, so callers should set
// it to null beforehand.
int expandList1_(char ***tolist, int num, int *bitmMaps, char **keys) {
    if (tolist == nullptr) return -1;
    if (num < 1 || bitmMaps == nullptr) return 0;
    // Sized for every bit being set; k counts the slots really used.
    char **arr = (char **)calloc((size_t)num, sizeof(char *));
    if (arr == nullptr) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    int k = 0;
    for (int i = 0; i < num; i++)
        if (bitmMaps[i / 32] & (1 << (i % 32))) arr[k++] = keys ? keys[i] : nullptr;
    if (k == 0) {
        free(arr);
        *tolist = nullptr;
        return 0;
    }
    *tolist = arr;
    return k;
}

// The result stays in library storage until a later call gets a reply. Its resource, type and
// model names point into the decoded reply's table, so they last no longer than that table. A null
// return with *numclusters at 0 can mean an empty reply.
struct clusterInfo *tq_clusterinfo(const char *resReq, int *numclusters, char **clusterList, int listsize,
                                   int options) {
    if (listsize != 0 && clusterList == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    if (initenv_(nullptr, nullptr) < 0) return nullptr;
    for (int i = 0; i < listsize; i++) {
        int r = tq_isclustername(clusterList[i]);
        // A failed list fetch keeps its own error instead of being reported as a bad cluster.
        if (r < 0) return nullptr;
        if (r == 0) {
            tqerrno = TQE_BAD_CLUSTER;
            return nullptr;
        }
    }
    struct clusterInfoReq req = {const_cast<char *>(resReq ? resReq : ""), listsize > 0 ? listsize : 0,
                                 options, clusterList};
    struct clusterInfoReply reply;
    memset(&reply, 0, sizeof reply);
    if (callVuk_(VUK_GET_CLUSINFO, &req, (xdrFunc_t)xdr_clusterInfoReq, &reply,
                 (xdrFunc_t)xdr_clusterInfoReply, nullptr, VUK_OPT_TCP, nullptr) < 0)
        return nullptr;
    if (numclusters) *numclusters = reply.nClus;
    // Done only after the call succeeded; even an empty reply releases the array handed out
    // before.
    freeClusterInfoArr();
    if (reply.nClus <= 0) return nullptr;
    clusterInfoArr = (struct clusterInfo *)calloc((size_t)reply.nClus, sizeof(struct clusterInfo));
    if (clusterInfoArr == nullptr) {
        if (numclusters) *numclusters = 0;
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    struct shortTqInfo &t = reply.shortTqInfo;
    for (int i = 0; i < reply.nClus; i++) {
        const struct shortCInfo &s = reply.clusterMatrix[i];
        struct clusterInfo &c = clusterInfoArr[i];
        // Raised before the entry is filled, so that cleanup after a failure reaches its partial
        // allocations.
        clusterInfoCount = i + 1;
        copyField(c.clusterName, sizeof c.clusterName, s.clName);
        copyField(c.masterName, sizeof c.masterName, s.masterName);
        copyField(c.managerName, sizeof c.managerName, s.managerName);
        copyField(c.afterHoursWindow, sizeof c.afterHoursWindow, s.afterHoursWindow);
        copyField(c.preferredAuthName, sizeof c.preferredAuthName, s.prefAuthName);
        copyField(c.inUseAuthName, sizeof c.inUseAuthName, s.inUseAuthName);
        c.status = s.status;
        c.managerId = s.managerId;
        c.numServers = s.numServers;
        c.numClients = s.numClients;
        bool bad = false;
        if (s.nAdmins > 0) {
            c.adminIds = (int *)calloc((size_t)s.nAdmins, sizeof(int));
            c.admins = (char **)calloc((size_t)s.nAdmins, sizeof(char *));
            bad = !c.adminIds || !c.admins;
            for (int k = 0; !bad && k < s.nAdmins; k++) {
                c.adminIds[k] = s.adminIds[k];
                c.admins[k] = putstr_(s.admins[k]);
                bad = c.admins[k] == nullptr;
                // Grows with each copied name, so cleanup frees exactly the strings that exist.
                if (!bad) c.nAdmins = k + 1;
            }
            if (bad) tqerrno = TQE_MALLOC;
        }
        /* A selection comes as bitmaps (never read past the reply table's
         * names) or, from older daemons, as a class mask over the first 32. */
        auto select = [&bad](auto *out, int *count, int nSel, int nTable, auto *bitmaps, int cls,
                             auto *names) {
            // After a first failure the remaining selections are skipped, which keeps the first
            // error code.
            if (bad) return;
            // With 5 table names, class mask 0x25 is cut to 0x05 and selects names 0 and 2; bit 5
            // has no name. Tables of 32 or more use the mask whole, as shifting a 32-bit value by
            // 32 is undefined.
            int r = nSel > 0 ? expandList1_(out, nSel < nTable ? nSel : nTable, bitmaps, names)
                             : expandList_(out, nTable >= 32 ? cls : cls & (int)((1u << nTable) - 1), names);
            bad = r < 0;
            *count = r > 0 ? r : 0;
        };
        select(&c.resources, &c.nRes, s.nRes, t.nRes, s.resBitMaps, s.resClass, t.resName);
        select(&c.hostTypes, &c.nTypes, s.nTypes, t.nTypes, s.hostTypeBitMaps, s.typeClass, t.hostTypes);
        select(&c.hostModels, &c.nModels, s.nModels, t.nModels, s.hostModelBitMaps, s.modelClass,
               t.hostModels);
        if (bad) {
            // Saved across the cleanup so the caller sees the error that caused the failure.
            int err = tqerrno;
            freeClusterInfoArr();
            tqerrno = err;
            return nullptr;
        }
    }
    return clusterInfoArr;
}

// Each call refills the same record, so a pointer from an earlier call sees the new contents and
// its old resTable is gone.
struct tqInfo *tq_info(void) {
    if (initenv_(nullptr, nullptr) < 0) return nullptr;
    if (tqInfoStore == nullptr) {
        tqInfoStore = (struct tqInfo *)calloc(1, sizeof(struct tqInfo));
        if (tqInfoStore == nullptr) {
            tqerrno = TQE_MALLOC;
            return nullptr;
        }
    }
    // The decoder allocates a new table, so the old one must go first or it would leak; the zero
    // count matches the missing table.
    FREEUP(tqInfoStore->resTable);
    tqInfoStore->nRes = 0;
    if (callVuk_(VUK_GET_INFO, nullptr, nullptr, tqInfoStore, (xdrFunc_t)xdr_tqInfo, nullptr, VUK_OPT_TCP,
                 nullptr) < 0)
        return nullptr;
    return tqInfoStore;
}

// Lists resources whose flags have both bits 2 and 4: 6 or 7 qualifies, 2 alone does not. A null
// info triggers a fresh tq_info. The names point into info's resTable and die with it; the array
// itself lasts until the next call.
char **tq_indexnames(struct tqInfo *info) {
    if (info == nullptr && (info = tq_info()) == nullptr) return nullptr;
    FREEUP(indexNames);
    int n = 0;
    for (int i = 0; i < info->nRes; i++)
        if ((info->resTable[i].flags & 2) && (info->resTable[i].flags & 4)) n++;
    // The extra zeroed slot is the terminating null, present even when nothing qualifies.
    indexNames = (char **)calloc((size_t)n + 1, sizeof(char *));
    if (indexNames == nullptr) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    int k = 0;
    for (int i = 0; i < info->nRes; i++)
        if ((info->resTable[i].flags & 2) && (info->resTable[i].flags & 4))
            indexNames[k++] = info->resTable[i].name;
    return indexNames;
}
