/* Host information records. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

// Set to 1 when a decoded host reply carries HOSTINFO_SHARED_RES. A later reply without the flag
// does not set it back here.
int tvqSharedResConfigured_ = 0;

// The table describes one attribute to the generic xdr_complex routines. Coding, sizing and
// freeing all work from it, so a member not listed here takes part in none of them.
const xdr_structinfo_t _structinfo_hostAttrInfo[] = {
    XDR_FIELD_ELEM(0, struct hostAttrInfo, attr, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct hostAttrInfo, ttl, xdr_prim_time),
    XDR_FIELD_ELEM(2, struct hostAttrInfo, creator, xdr_prim_string),
    XDR_FIELD_ELEM(3, struct hostAttrInfo, desc, xdr_prim_string),
    XDR_FIELD_END(struct hostAttrInfo),
};

// Refers to the table above for its elements, so the attributes are coded, sized and freed
// together with the record that holds them.
const xdr_structinfo_t _structinfo_hostInfoExtEnt[] = {
    XDR_FIELD_ELEM(0, struct hostInfoExtEnt, instanceID, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct hostInfoExtEnt, attrNum, xdr_prim_int),
    XDR_FIELD_ARRAY(2, struct hostInfoExtEnt, attrs, 1, nullptr, _structinfo_hostAttrInfo),
    XDR_FIELD_END(struct hostInfoExtEnt),
};

int xdrsize_hostInfoExtEnt(struct hostInfoExtEnt *ext) {
    return ext == nullptr ? 0 : xdrsize_complex(ext, _structinfo_hostInfoExtEnt);
}

void xdrfree_hostInfoExtEnt(struct hostInfoExtEnt *ext) {
    if (ext == nullptr) return;
    xdrfree_complex(ext, _structinfo_hostInfoExtEnt);
    // Cleared after the release, so the record reads as empty and can be released again without
    // harm.
    memset(ext, 0, sizeof *ext);
}

// Frees the name only; the record itself is an element of its entry's array.
void freeNetworkInfoEnt(struct networkInfoEnt *n) {
    if (n != nullptr) FREEUP(n->name);
}

bool_t xdr_networkInfoEnt(XDR *xdrs, struct networkInfoEnt *n) {
    if (xdrs == nullptr || n == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeNetworkInfoEnt(n);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) n->name = nullptr;
    if (xdr_var_string(xdrs, &n->name) && tq_xdrInt(xdrs, &n->nInstance) && tq_xdrInt(xdrs, &n->nProtocol) &&
        tq_xdrInt(xdrs, &n->options))
        return TRUE;
    // A failed decode cleans up after itself. freeNetworks may pass over the same record again and
    // then finds a null name.
    if (xdrs->x_op == XDR_DECODE) freeNetworkInfoEnt(n);
    return FALSE;
}

int xdrsize_networkInfoEnt(const struct networkInfoEnt *n) {
    return 20 + (n != nullptr ? tvqobj::strRound(n->name) : 0);
}

namespace {

const char *const ENT = "xdr_hostInfoEnt";

using H = hostInfoEnt;

using tvqobj::isDec;
using tvqobj::isEnc;
using tvqobj::readFrom;

// Returns false so that a caller can log the failed step and give up in one statement.
bool fail(const char *step) {
    tq_syslog(LOG_ERR, "%s: %s() failed.", ENT, step);
    return false;
}

// The same for the GPU section, where the caller also names the function and the field.
bool gpuFail(const char *fn, const char *step, const char *field) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, step, field);
    return false;
}

/* The failed GPU record is named by its index. */
bool gpuRecFail(int i) {
    char field[32];
    snprintf(field, sizeof field, "gdata[%d]", i);
    return gpuFail("xdr_gpuHostData", "xdr_gpuData", field);
}

// One bit word per 32 indices, and never fewer than one: 0 and 31 give 1, 32 and 40 give 2. The
// word count does not travel, so both sides must compute it in the same way.
int busyWords(int nIdx) {
    return nIdx / 32 + 1;
}

// The count is cleared along with the array, so the pair stays consistent for the next release.
void freeNetworks(H *h) {
    for (int i = 0; h->networkInfoArray != nullptr && i < h->numNetwork; i++)
        freeNetworkInfoEnt(&h->networkInfoArray[i]);
    FREEUP(h->networkInfoArray);
    h->numNetwork = 0;
}

void freeGpu(H *h) {
    if (h->gpuData == nullptr) return;
    // The contents go first, then the holder that gpuSection allocated.
    freeGPUHostData(h->gpuData);
    FREEUP(h->gpuData);
}

/* What a decode left in an entry, the codec's buffers and rows excepted. */
void releaseEntry(H *h) {
    // Everything released here ends up null or zero, which lets releaseStored pass over the same
    // entry again at each decode.
    FREEUP(h->hCtrlMsg);
    freeNetworks(h);
    FREEUP(h->affinity);
    if (h->topology != nullptr) xtree_destroy(h->topology);
    h->topology = nullptr;
    freeGpu(h);
    xdrfree_hostInfoExtEnt(&h->ext);
}

bool networks(XDR *x, H *h, TAVHeader *hdr) {
    if (!tq_xdrInt(x, &h->numNetwork)) {
        if (isDec(x)) h->numNetwork = 0;
        return fail("xdr_int/numNetwork");
    }
    int n = h->numNetwork;
    if (isDec(x)) {
        // The count stays 0 until the array exists, so an early failure leaves an entry that
        // freeNetworks can handle.
        h->numNetwork = 0;
        h->networkInfoArray = nullptr;
        if (n < 0) return fail("xdr_int/numNetwork");
        if (n == 0) return true;
        // The minimum of 20 bytes per element is five words: the frame's length, the name's length
        // and three integers.
        h->networkInfoArray =
            (networkInfoEnt *)tq_xdrAlloc(x, n, 20, TQ_XDR_MAX_COUNT, sizeof(networkInfoEnt), 0);
        if (h->networkInfoArray == nullptr) return fail("calloc");
        h->numNetwork = n;
    } else if (n < 0 || (n > 0 && h->networkInfoArray == nullptr)) {
        return fail("xdr_int/numNetwork");
    }
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(x, &h->networkInfoArray[i], hdr, (xdrFunc_t)(void *)xdr_networkInfoEnt,
                              nullptr)) {
            // Drops the whole list, so no half-read networks stay in the entry.
            if (isDec(x)) freeNetworks(h);
            return fail("xdr_arrayElement/networkInfoArray");
        }
    return true;
}

bool topology(XDR *x, H *h) {
    // A presence word goes ahead of the tree; without a topology it is 0 and nothing follows.
    int has = h->topology != nullptr ? 1 : 0;
    if (!tq_xdrInt(x, &has)) return false;
    if (isEnc(x)) return has == 0 || xtree_xdr(x, h->topology);
    h->topology = nullptr;
    if (has == 0) return true;
    // Only 0 and 1 are valid presence words. If reading the tree then fails, it stays attached to
    // the entry and releaseEntry destroys it later.
    if (has != 1 || xtree_new(&h->topology) < 0) return false;
    return xtree_xdr(x, h->topology) != 0;
}

bool gpuSection(XDR *x, H *h, TAVHeader *hdr) {
    const char *const ENTG = "xdr_hostInfoEnt_gpuData", *const HD = "xdr_gpuHostData";
    int has = h->gpuData != nullptr ? 1 : 0;
    if (!tq_xdrInt(x, &has)) return gpuFail(ENTG, "xdr_int", "hasGpuData");
    // The holder is made before the presence word is examined, so a decoded entry has gpuData even
    // when the sender had none. It is then all zero.
    if (isDec(x)) {
        h->gpuData = (gpuHostData *)calloc(1, sizeof(gpuHostData));
        if (h->gpuData == nullptr) return gpuFail(ENTG, "calloc", "gpuData");
    }
    // 0 ends the section successfully, any other value but 1 is an error. On encode this also
    // returns before a null gpuData could be used.
    if (has != 1) return has == 0;
    gpuHostData *g = h->gpuData;
    int count = 0;
    // Empty slots are not sent, so the count must leave them out: four slots with one null are
    // announced as 3, and the peer gets a dense array.
    if (isEnc(x))
        for (int i = 0; g->gpus != nullptr && i < g->ngpus; i++)
            count += g->gpus[i] != nullptr;
    if (!tq_xdrInt(x, &count)) return gpuFail(HD, "xdr_int", "ngpus");
    if (!tq_xdrInt(x, &g->avail_shared_ngpus)) return gpuFail(HD, "xdr_int", "avail_shared_ngpus");
    if (!tq_xdrInt(x, &g->avail_excl_ngpus)) return gpuFail(HD, "xdr_int", "avail_excl_ngpus");
    if (!tq_xdrInt(x, &g->alloc_jsexcl_ngpus)) return gpuFail(HD, "xdr_int", "alloc_jsexcl_ngpus");
    if (isDec(x)) {
        if (count < 0) return gpuFail(HD, "xdr_int", "ngpus");
        if (count > 0) {
            g->gpus = (gpuData **)tq_xdrAlloc(x, count, 8, TQ_XDR_MAX_COUNT, sizeof(gpuData *), 0);
            if (g->gpus == nullptr) return gpuFail(HD, "calloc", "gdata");
            g->ngpus = count;
            // All records are allocated before the first is read, so the loop below can decode
            // into each slot directly.
            for (int i = 0; i < count; i++)
                if ((g->gpus[i] = (gpuData *)calloc(1, sizeof(gpuData))) == nullptr)
                    return gpuFail(HD, "calloc", "gdata");
        }
        for (int i = 0; i < g->ngpus; i++)
            if (!xdr_gpuData(x, g->gpus[i], hdr)) return gpuRecFail(i);
    } else {
        for (int i = 0; g->gpus != nullptr && i < g->ngpus; i++)
            if (g->gpus[i] != nullptr && !xdr_gpuData(x, g->gpus[i], hdr)) return gpuRecFail(i);
    }
    if (!xdr_kvs(x, &g->numkvs, &g->kvs, hdr)) return gpuFail(HD, "xdr_kvs", "kvs");
    return true;
}

// The sequence of the fields is the wire format, so later versions add theirs behind the older
// ones. A failure returns at once and leaves what was read in the entry.
bool entryBody(XDR *x, H *h, TAVHeader *hdr, int nIdx) {
    const bool dec = isDec(x);
    if (!tvqobj::fixedString(x, h->hostName, HOSTINFO_NAMELEN)) return fail("xdr_string");
    if (!tq_xdrFloat(x, &h->cpuFactor)) return fail("xdr_float");
    if (!tvqobj::fixedString(x, h->windows, HOSTINFO_WINDOWSLEN)) return fail("xdr_string");
    if (!tq_xdrInt(x, &h->userJobLimit) || !tq_xdrInt(x, &h->hostMaxJobs) || !tq_xdrInt(x, &h->numJobs) ||
        !tq_xdrInt(x, &h->numRUN) || !tq_xdrInt(x, &h->numSSUSP) || !tq_xdrInt(x, &h->numUSUSP) ||
        !tq_xdrInt(x, &h->hStatus) || !tq_xdrInt(x, &h->hostAttr) || !tq_xdrInt(x, &h->mig))
        return fail("xdr_int");
    // Sched and stop words alternate on the wire, as do the load thresholds below; the arrays must
    // hold busyWords(nIdx) and nIdx elements.
    for (int w = 0; w < busyWords(nIdx); w++)
        if (!tq_xdrInt(x, &h->busySched[w]) || !tq_xdrInt(x, &h->busyStop[w])) return fail("xdr_int");
    for (int i = 0; i < nIdx; i++)
        if (!tq_xdrFloat(x, &h->loadSched[i]) || !tq_xdrFloat(x, &h->loadStop[i])) return fail("xdr_float");
    if (readFrom(x, hdr, 4)) {
        for (int i = 0; i < nIdx; i++)
            if (!tq_xdrFloat(x, &h->realLoad[i]) || !tq_xdrFloat(x, &h->load[i])) return fail("xdr_float");
        if (!tq_xdrInt(x, &h->chkpntSig)) return fail("xdr_int");
    } else {
        // The rows are set to null rather than left at zero, so absent load values cannot pass for
        // measured ones. The next reply decode points them at storage again.
        h->realLoad = nullptr;
        h->load = nullptr;
        h->chkpntSig = 0;
    }
    if (readFrom(x, hdr, 11))
        for (float &f : h->loadFigures)
            if (!tq_xdrFloat(x, &f)) return fail("xdr_float");
    if (tvqXdrFrom(hdr, 13)) {
        if (!tq_xdrFloat(x, &h->exitRate) || !tq_xdrFloat(x, &h->exitRateWindow)) return fail("xdr_float");
        if (!xdr_var_string(x, &h->hCtrlMsg)) return fail("xdr_var_string");
    }
    if (readFrom(x, hdr, 27)) {
        if (!networks(x, h, hdr)) return false;
        if (!xdr_var_string(x, &h->affinity)) return fail("xdr_var_string");
    }
    if (tvqXdrFrom(hdr, 27) && !topology(x, h)) return fail("xtree_xdr");
    if (tvqXdrFrom(hdr, 28)) {
        for (int &c : h->extCounts)
            if (!tq_xdrInt(x, &c)) return fail("xdr_int");
    } else if (dec) {
        memset(h->extCounts, 0, sizeof h->extCounts);
    }
    if (tvqXdrFrom(hdr, 30)) {
        for (int &c : h->slotCounts)
            if (!tq_xdrInt(x, &c)) return fail("xdr_int");
    } else if (dec) {
        // An older peer sends no slot counts, so the job counters stand in for them, in this
        // order. Five integers are copied, so slotCounts must not become shorter than that.
        int copies[5] = {h->numJobs, h->numRUN, h->numSSUSP, h->numUSUSP, h->chkpntSig};
        memcpy(h->slotCounts, copies, sizeof copies);
    }
    // The encoder always writes the section and marks it in the header; the decoder goes by the
    // bit, not the version. The header that reaches the peer must therefore carry the bit set
    // here.
    if (isEnc(x)) tvqXdrSetBit(hdr, TVQ_HDRBIT_HOSTGPU);
    if (isEnc(x) || tvqXdrBit(hdr, TVQ_HDRBIT_HOSTGPU)) {
        if (!gpuSection(x, h, hdr)) return fail("xdr_hostInfoEnt_gpuData");
    }
    if (isEnc(x)) tvqXdrSetBit(hdr, TVQ_HDRBIT_HOSTEXT);
    if (isEnc(x) || tvqXdrBit(hdr, TVQ_HDRBIT_HOSTEXT)) {
        if (!xdr_complex(x, &h->ext, _structinfo_hostInfoExtEnt)) return fail("xdr_complex");
    } else {
        // Cleared without freeing, so ext must not own anything at this point. For stored entries
        // releaseStored has seen to that.
        memset(&h->ext, 0, sizeof h->ext);
    }
    return true;
}

/* ---- Reply decode storage ---- */

struct Storage {
    hostInfoEnt *hInfo = nullptr;
    // The number of entries allocated, which may exceed the number of hosts in the latest reply.
    int curNumHInfo = 0;
    char *mem = nullptr; /* per entry: the name buffer, then the windows buffer */
    // Each pointer is one block for all hosts, with nIdx floats per host; the entries only point
    // at their rows.
    float *loadSched = nullptr, *loadStop = nullptr, *load = nullptr, *realLoad = nullptr;
    int *busySched = nullptr, *busyStop = nullptr;
    // Not an index count but the number of cells allocated in loadSched and loadStop, hosts times
    // indices.
    long nIdx = 0;
};
// A single instance serves all decodes, so each new reply takes over the entries of the one
// before.
Storage st;

// Both parts include room for the terminating zero.
const size_t ENTRY_MEM = (HOSTINFO_NAMELEN + 1) + (HOSTINFO_WINDOWSLEN + 1);

// Walks all allocated entries, not just those of the last reply, and keeps the arrays for reuse.
// Entries never filled are zero from calloc and cost nothing.
void releaseStored() {
    for (int i = 0; st.hInfo != nullptr && i < st.curNumHInfo; i++)
        releaseEntry(&st.hInfo[i]);
}

// Must follow releaseStored: once the entry array is gone, the strings, trees and GPU data hanging
// from it can no longer be reached.
void dropStorage() {
    FREEUP(st.mem);
    FREEUP(st.hInfo);
    st.curNumHInfo = 0;
    FREEUP(st.loadSched);
    FREEUP(st.loadStop);
    FREEUP(st.load);
    FREEUP(st.realLoad);
    FREEUP(st.busySched);
    FREEUP(st.busyStop);
    st.nIdx = 0;
}

// Passes the index count through the untyped extra argument of xdr_arrayElement.
bool_t entryElement(XDR *x, void *h, TAVHeader *hdr, void *nIdx) {
    return xdr_hostInfoEnt(x, (H *)h, hdr, (int *)nIdx);
}

} // namespace

bool_t xdr_hostInfoEnt(XDR *xdrs, struct hostInfoEnt *h, TAVHeader *hdr, int *nIdx) {
    if (xdrs == nullptr || h == nullptr || nIdx == nullptr) return FALSE;
    h->nIdx = *nIdx;
    if (xdrs->x_op == XDR_FREE) {
        releaseEntry(h);
        return TRUE;
    }
    // The codec allocates neither the name and window buffers nor the rows; the caller must
    // provide them. With nIdx 0 the load rows may be null, but the busy words are needed even
    // then.
    if (h->hostName == nullptr || h->windows == nullptr || *nIdx < 0 || h->busySched == nullptr ||
        h->busyStop == nullptr ||
        (*nIdx > 0 && (h->loadSched == nullptr || h->loadStop == nullptr ||
                       (readFrom(xdrs, hdr, 4) && (h->load == nullptr || h->realLoad == nullptr)))))
        return FALSE;
    if (isDec(xdrs)) {
        h->hostName[0] = '\0';
        h->windows[0] = '\0';
        // The message is freed, so on entry it must be null or a live heap string. The pointers
        // below are simply overwritten, so whatever they owned must have been released beforehand.
        FREEUP(h->hCtrlMsg);
        h->numNetwork = 0;
        h->networkInfoArray = nullptr;
        h->affinity = nullptr;
        h->topology = nullptr;
        h->gpuData = nullptr;
    }
    // Nothing is released on failure. The partial entry stays fit for releaseEntry, which the free
    // pass or the next reply decode applies.
    if (entryBody(xdrs, h, hdr, *nIdx)) return TRUE;
    return FALSE;
}

bool_t xdr_hostDataReply(XDR *xdrs, struct hostDataReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    // Hosts of the previous decode lose their heap fields here, before the new counts are even
    // read. Encoding leaves the storage alone, so a decoded reply can be encoded again.
    if (xdrs->x_op != XDR_ENCODE) releaseStored();
    if (xdrs->x_op == XDR_FREE) {
        dropStorage();
        reply->hosts = nullptr;
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &reply->numHosts) || !tq_xdrInt(xdrs, &reply->badHost) ||
        !tq_xdrInt(xdrs, &reply->nIdx))
        return FALSE;
    const int n = reply->numHosts, nIdx = reply->nIdx;
    if (n < 0 || nIdx < 0) return FALSE;
    const long words = busyWords(nIdx);
    if (isDec(xdrs)) {
        long left = tq_xdrRemaining(xdrs);
        // A framed host takes at least its 4-byte length word, so more hosts than the remaining
        // data could hold are refused before any allocation. A negative remainder skips the test.
        if (left >= 0 && (long)n * 4 > left) return FALSE;
        // Limits hosts and indices together, since each could pass alone while their product is
        // huge. 1000 hosts with 40 indices make 1000 * (40 + 2) = 42000 cells.
        if ((long)n * (nIdx + words) > TQ_XDR_MAX_COUNT) return FALSE;
        // The entry array only grows. Both new blocks are obtained before the old ones are
        // dropped, so running out of memory leaves the storage as it was.
        if (n > st.curNumHInfo) {
            hostInfoEnt *entries = (hostInfoEnt *)calloc((size_t)n, sizeof(hostInfoEnt));
            char *mem = (char *)calloc((size_t)n, ENTRY_MEM);
            if (entries == nullptr || mem == nullptr) {
                free(entries);
                free(mem);
                tvqerrno = TVQE_NO_MEM;
                return FALSE;
            }
            FREEUP(st.mem);
            FREEUP(st.hInfo);
            st.hInfo = entries;
            st.mem = mem;
            st.curNumHInfo = n;
            // The buffers are tied to their entries once per growth; later decodes reuse them and
            // only overwrite the text.
            for (int i = 0; i < n; i++) {
                st.hInfo[i].hostName = st.mem + (size_t)i * ENTRY_MEM;
                st.hInfo[i].windows = st.hInfo[i].hostName + HOSTINFO_NAMELEN + 1;
            }
        }
        long cells = (long)n * nIdx;
        if (cells > st.nIdx) {
            FREEUP(st.loadSched);
            FREEUP(st.loadStop);
            // The capacity is zeroed while the blocks are missing, so after a failed allocation
            // the next decode with any cells tries again.
            st.nIdx = 0;
            st.loadSched = (float *)calloc((size_t)cells, sizeof(float));
            st.loadStop = (float *)calloc((size_t)cells, sizeof(float));
            if (st.loadSched == nullptr || st.loadStop == nullptr) return FALSE;
            st.nIdx = cells;
        }
        // These four blocks are made anew for each reply and so start zeroed, unlike the two
        // thresholds above, which are reused.
        FREEUP(st.load);
        FREEUP(st.realLoad);
        FREEUP(st.busySched);
        FREEUP(st.busyStop);
        // At least one element is requested, because calloc of zero elements may return null and
        // would look like a failure. Three hosts with 40 indices need 3 * 2 = 6 busy words per
        // block.
        size_t c = (size_t)(cells > 0 ? cells : 1), b = (size_t)(n > 0 ? n * words : 1);
        st.load = (float *)calloc(c, sizeof(float));
        st.realLoad = (float *)calloc(c, sizeof(float));
        st.busySched = (int *)calloc(b, sizeof(int));
        st.busyStop = (int *)calloc(b, sizeof(int));
        if (st.load == nullptr || st.realLoad == nullptr || st.busySched == nullptr || st.busyStop == nullptr)
            return FALSE;
        reply->hosts = st.hInfo;
    } else if (n > 0 && reply->hosts == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < n; i++) {
        H *h = &reply->hosts[i];
        if (isDec(xdrs)) {
            // Host i owns the cells from i * nIdx on: with 11 indices, host 2 starts at cell 22.
            // The rows are set on every decode because the blocks may have moved.
            long row = (long)i * nIdx;
            // The threshold blocks may not exist yet if no reply so far had any indices, and a
            // null pointer must not be offset.
            h->loadSched = st.loadSched != nullptr ? st.loadSched + row : nullptr;
            h->loadStop = st.loadStop != nullptr ? st.loadStop + row : nullptr;
            h->realLoad = st.realLoad + row;
            h->load = st.load + row;
            h->busySched = st.busySched + (long)i * words;
            h->busyStop = st.busyStop + (long)i * words;
        }
        int idx = nIdx;
        // On failure the entries read so far stay in the storage, where the next decode or free
        // pass releases them.
        if (!xdr_arrayElement(xdrs, h, hdr, (xdrFunc_t)(void *)entryElement, &idx)) return FALSE;
    }
    if (readFrom(xdrs, hdr, 5)) {
        if (!tq_xdrInt(xdrs, &reply->flag)) return FALSE;
    } else {
        reply->flag = 0;
    }
    // Only decoding raises the process-wide mark; encoding a reply with the flag leaves it
    // unchanged.
    if (isDec(xdrs) && (reply->flag & HOSTINFO_SHARED_RES)) tvqSharedResConfigured_ = 1;
    return TRUE;
}
