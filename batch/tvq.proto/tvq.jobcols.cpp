/* The column-selective job reply: one small codec per record column, the
 * column table that binds column numbers to them, and the job packet of a
 * column query. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <bitset>
#include <algorithm>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.arena.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.proto/tvq.jobinfo.int.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.require/tvq.gpudata.h"
#include "batch/tvq.submit/tvq.subsize.h"

namespace {

const char *const kPacketFn = "xdr_jobInfoQueryReply";

using Reply = struct jobInfoReply;

/* The packet being coded and the columns it has coded so far: a list
 * whose count travels in another column may only follow that column. */
struct PacketState {
    bool active = false;
    std::bitset<JOBINFO_NCOLUMNS> done;
} packet;

struct PacketScope {
    PacketScope() {
        packet.active = true;
        packet.done.reset();
    }
    ~PacketScope() {
        packet.active = false;
        packet.done.reset();
    }
};

bool isDec(XDR *xdrs) {
    return xdrs->x_op == XDR_DECODE;
}
bool isFree(XDR *xdrs) {
    return xdrs->x_op == XDR_FREE;
}

/* ---- Scalars and strings ---- */

bool_t codeIntVal(XDR *xdrs, int *v) {
    return isFree(xdrs) || tq_xdrInt(xdrs, v);
}
bool_t codeTimeVal(XDR *xdrs, time_t *t) {
    return isFree(xdrs) || xdr_time_t(xdrs, t);
}
bool_t codeFloatVal(XDR *xdrs, float *f) {
    return isFree(xdrs) || my_xdr_float(xdrs, f);
}

/* The record arena of the thread's reader, when it set one. */
thread_local struct tqArena *textArena = nullptr;

/* Lets go of a decoded text: one of the arena waits for its reset. */
void dropText(char **s) {
    if (textArena != nullptr && tq_arenaHolds(textArena, *s))
        *s = nullptr;
    else
        FREEUP(*s);
}

/* A string of any length, in the arena or on the heap: a decoder lets go
 * of what the member held. */
bool_t codeStringVal(XDR *xdrs, char **s) {
    if (isFree(xdrs)) {
        dropText(s);
        return TRUE;
    }
    if (isDec(xdrs)) {
        dropText(s);
        return tq_xdrArenaString(xdrs, s, textArena);
    }
    return xdr_var_string2(xdrs, s);
}

template <int Reply::*M> bool_t colInt(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeIntVal(xdrs, &(r->*M));
}
template <time_t Reply::*M> bool_t colTime(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeTimeVal(xdrs, &(r->*M));
}
template <float Reply::*M> bool_t colFloat(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeFloatVal(xdrs, &(r->*M));
}
template <char *Reply::*M> bool_t colString(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeStringVal(xdrs, &(r->*M));
}

/* Columns on members of the submission request: without one there is
 * nothing to code into or from. */
template <int submitReq::*M> bool_t billInt(XDR *xdrs, Reply *r, TAVHeader *) {
    if (r->jobBill == nullptr) return isFree(xdrs);
    return codeIntVal(xdrs, &(r->jobBill->*M));
}
template <time_t submitReq::*M> bool_t billTime(XDR *xdrs, Reply *r, TAVHeader *) {
    if (r->jobBill == nullptr) return isFree(xdrs);
    return codeTimeVal(xdrs, &(r->jobBill->*M));
}
template <char *submitReq::*M> bool_t billString(XDR *xdrs, Reply *r, TAVHeader *) {
    if (r->jobBill == nullptr) return isFree(xdrs);
    return codeStringVal(xdrs, &(r->jobBill->*M));
}

/* ---- Job IDs and memory figures ---- */

/* Both words always travel; a decoder that may not join them stores 0. */
bool_t codeJobIdWords(XDR *xdrs, int64_t *id, bool join) {
    if (isFree(xdrs)) return TRUE;
    int low = 0, idx = 0;
    jobinfoJobId(xdrs, id, &low, &idx);
    if (!tq_xdrInt(xdrs, &low) || !tq_xdrInt(xdrs, &idx)) return FALSE;
    if (isDec(xdrs)) {
        if (join)
            jobId32To64(id, low, idx);
        else
            *id = 0;
    }
    return TRUE;
}

bool_t colJobId(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeJobIdWords(xdrs, &r->jobId, true);
}

/* The source job ID of a forwarded job travels only from version 26. */
bool_t colSrcJobId(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    if (isFree(xdrs)) return TRUE;
    if (!tvqXdrFrom(hdr, 26)) {
        if (isDec(xdrs)) r->srcJobId = 0;
        return TRUE;
    }
    return codeJobIdWords(xdrs, &r->srcJobId, true);
}

template <int64_t Reply::*M> bool_t colForwardId(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    return codeJobIdWords(xdrs, &(r->*M), tvqXdrFrom(hdr, 26) != 0);
}

bool_t colSrcCluster(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    if (isDec(xdrs) && !tvqXdrFrom(hdr, 26)) {
        FREEUP(r->srcCluster);
        return TRUE;
    }
    return codeStringVal(xdrs, &r->srcCluster);
}

/* A figure that does not fit an int travels as 0 (the long column carries
 * it whole). */
template <int64_t Reply::*M> bool_t colMem32(XDR *xdrs, Reply *r, TAVHeader *) {
    if (isFree(xdrs)) return TRUE;
    int64_t full = r->*M;
    int v = full > INT_MAX || full < INT_MIN ? 0 : (int)full;
    if (!tq_xdrInt(xdrs, &v)) return FALSE;
    if (isDec(xdrs)) r->*M = v;
    return TRUE;
}

template <int64_t Reply::*M> bool_t colMem64(XDR *xdrs, Reply *r, TAVHeader *) {
    if (isFree(xdrs)) return TRUE;
    uint64_t u = (uint64_t)(r->*M);
    if (!xdr_ulonglong(xdrs, &u)) return FALSE;
    if (isDec(xdrs)) r->*M = (int64_t)u;
    return TRUE;
}

/* ---- Lists whose count is a column of its own ---- */

/* A count decoded while its list is held would leave the two apart: the
 * held list goes first.  A count coded again after its list in the same
 * packet is refused for the same reason. */
bool_t codeListCount(XDR *xdrs, int *count, char ***list, int listCol) {
    if (isFree(xdrs)) return TRUE;
    if (packet.active && packet.done[(size_t)listCol]) return FALSE;
    if (isDec(xdrs)) jobinfoFreeNames(count, list);
    return tq_xdrInt(xdrs, count);
}

/* The list takes the count that its count column brought in this packet,
 * never one left over from an earlier record. */
bool_t codeList(XDR *xdrs, int *count, char ***list, int countCol, int maxLen, int bufLen) {
    if (isFree(xdrs)) {
        jobinfoFreeNames(count, list);
        return TRUE;
    }
    if (packet.active && !packet.done[(size_t)countCol]) return FALSE;
    if (isDec(xdrs)) {
        int n = *count;
        jobinfoFreeNames(count, list);
        *count = n;
    }
    return jobinfoNames(xdrs, count, list, maxLen, bufLen);
}

bool_t colNumToHosts(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeListCount(xdrs, &r->numToHosts, &r->toHosts, JIR_COL_toHosts);
}
bool_t colToHosts(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeList(xdrs, &r->numToHosts, &r->toHosts, JIR_COL_numToHosts, JOBINFO_HOSTLEN,
                    JOBINFO_HOSTLEN + 1);
}
bool_t colNallocslot(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeListCount(xdrs, &r->nallocslot, &r->allocslot, JIR_COL_allocslot);
}
bool_t colAllocslot(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeList(xdrs, &r->nallocslot, &r->allocslot, JIR_COL_nallocslot, 0, 0);
}
bool_t colNumAskHosts(XDR *xdrs, Reply *r, TAVHeader *) {
    if (r->jobBill == nullptr) return isFree(xdrs);
    return codeListCount(xdrs, &r->jobBill->numAskedHosts, &r->jobBill->askedHosts, JIR_COL_askHosts);
}
bool_t colAskHosts(XDR *xdrs, Reply *r, TAVHeader *) {
    if (r->jobBill == nullptr) return isFree(xdrs);
    return codeList(xdrs, &r->jobBill->numAskedHosts, &r->jobBill->askedHosts, JIR_COL_numAskHosts,
                    JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1);
}

/* ---- Records and groups ---- */

bool_t colCounter(XDR *xdrs, Reply *r, TAVHeader *) {
    if (isFree(xdrs)) return TRUE;
    return tq_xdrInts(xdrs, r->counter, (u_int)(sizeof r->counter / sizeof r->counter[0]));
}

bool_t colAps(XDR *xdrs, Reply *r, TAVHeader *) {
    if (isFree(xdrs)) return TRUE;
    for (float &v : r->apsValues)
        if (!my_xdr_float(xdrs, &v)) return FALSE;
    return tq_xdrInt(xdrs, &r->apsFlag) && xdr_time_t(xdrs, &r->apsTime);
}

bool_t colNetworkReq(XDR *xdrs, Reply *r, TAVHeader *) {
    if (r->jobBill == nullptr) return isFree(xdrs);
    struct networkReq *n = &r->jobBill->network;
    if (!isFree(xdrs) &&
        (!tq_xdrInt(xdrs, &n->options) || !tq_xdrInt(xdrs, &n->nInstance) || !tq_xdrInt(xdrs, &n->nProtocol)))
        return FALSE;
    return codeStringVal(xdrs, &n->protocols);
}

bool_t colHRusage(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    if (isFree(xdrs) || isDec(xdrs)) {
        freeHostRusage(r->numHostRusage, &r->hostRusage);
        r->numHostRusage = 0;
    }
    return isFree(xdrs) || jobinfoHostRusage(xdrs, r, hdr);
}

void freeQgInfo(Reply *r) {
    if (r->qgInfo == nullptr) return;
    XDR x;
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    xdr_qgInfo(&x, r->qgInfo, nullptr);
    xdr_destroy(&x);
    FREEUP(r->qgInfo);
}

bool_t colQgInfo(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    if (isFree(xdrs) || isDec(xdrs)) freeQgInfo(r);
    return isFree(xdrs) || jobinfoQgInfo(xdrs, r, hdr);
}

bool_t colEstResults(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    if (isDec(xdrs)) {
        XDR x;
        tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
        xdr_jobInfoReply_estResults(&x, &r->estResults, hdr);
        xdr_destroy(&x);
    }
    return xdr_jobInfoReply_estResults(xdrs, &r->estResults, hdr);
}

void freeRunRusage(struct jRusage *ru) {
    XDR x;
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    xdr_jRusage(&x, ru, nullptr);
    xdr_destroy(&x);
    freeKVPairs(&ru->KVP);
}

bool_t colRunRusage(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    if (isFree(xdrs) || isDec(xdrs)) freeRunRusage(&r->runRusage);
    if (isFree(xdrs)) return TRUE;
    if (!xdr_jRusage(xdrs, &r->runRusage, hdr)) return FALSE;
    return !tvqXdrFrom(hdr, 34) || xdr_jruKVP(xdrs, &r->runRusage, hdr);
}

bool_t colNthreads(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    if (isDec(xdrs) && !tvqXdrFrom(hdr, 13)) {
        r->runRusage.nthreads = 0;
        return TRUE;
    }
    return codeIntVal(xdrs, &r->runRusage.nthreads);
}

void freeReasonInfo(Reply *r) {
    if (r->pendingReasonInfo != nullptr) {
        XDR x;
        tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
        for (int i = 0; i < r->numPendingReasonInfo; i++)
            xdr_pendingReasonInfo(&x, &r->pendingReasonInfo[i], nullptr);
        xdr_destroy(&x);
    }
    FREEUP(r->pendingReasonInfo);
    r->numPendingReasonInfo = 0;
}

/* The record's firstJobId, then its detailed pending reasons unless it
 * shares those of an earlier job of the reply. */
bool_t colPendingReasonInfo(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    bool dec = isDec(xdrs);
    if (isFree(xdrs) || dec) freeReasonInfo(r);
    if (isFree(xdrs)) return TRUE;
    if (!tvqXdrFrom(hdr, 34)) {
        if (dec) r->firstJobId = 0;
        return TRUE;
    }
    if (!dec && r->firstJobId == NOT_ENCODE_FIRST_JOB_ID) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jobInfoReply_pendingReasonInfo", "xdr_int");
        return FALSE;
    }
    int low = 0, idx = 0;
    jobinfoJobId(xdrs, &r->firstJobId, &low, &idx);
    if (!tq_xdrInt(xdrs, &low) || !tq_xdrInt(xdrs, &idx)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jobInfoReply_pendingReasonInfo", "xdr_int");
        return FALSE;
    }
    if (dec) jobId32To64(&r->firstJobId, low, idx);
    if (r->firstJobId != 0) return TRUE;
    return jobinfoReasonInfo(xdrs, r, hdr, "xdr_jobInfoReply_pendingReasonInfo");
}

/* ---- Resource limits ---- */

bool_t colProcessLimit(XDR *xdrs, Reply *r, TAVHeader *) {
    const int kProc = 10;
    if (isFree(xdrs)) return TRUE;
    if (r->jobBill == nullptr) return FALSE;
    struct submitReq *b = r->jobBill;
    if (xdrs->x_op == XDR_ENCODE) {
        int64_t v = b->rLimits64[kProc];
        b->rLimits[kProc] = v <= INT_MAX && v >= INT_MIN ? (int)v : -1;
    }
    return tq_xdrInt(xdrs, &b->rLimits[kProc]);
}

/* A count, then that many limits.  A decoder keeps the limits it knows,
 * reads and drops further ones, and marks those that did not travel as
 * unlimited. */
template <typename T> bool_t codeLimits(XDR *xdrs, T *limits, unsigned wireSize, bool_t (*one)(XDR *, T *)) {
    int n = SUBREQ_NLIMITS;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    if (!isDec(xdrs)) {
        for (int i = 0; i < n; i++)
            if (!one(xdrs, &limits[i])) return FALSE;
        return TRUE;
    }
    if (!jobinfoCountFits(xdrs, n, wireSize)) return FALSE;
    for (int i = 0; i < n; i++) {
        T v{};
        if (!one(xdrs, &v)) return FALSE;
        if (i < SUBREQ_NLIMITS) limits[i] = v;
    }
    for (int i = n; i < SUBREQ_NLIMITS; i++)
        limits[i] = (T)-1;
    return TRUE;
}

bool_t oneInt(XDR *xdrs, int *v) {
    return tq_xdrInt(xdrs, v);
}
bool_t oneU64(XDR *xdrs, int64_t *v) {
    uint64_t u = (uint64_t)*v;
    if (!xdr_ulonglong(xdrs, &u)) return FALSE;
    *v = (int64_t)u;
    return TRUE;
}

bool_t colRlimits(XDR *xdrs, Reply *r, TAVHeader *) {
    if (isFree(xdrs)) return TRUE;
    if (r->jobBill == nullptr) return FALSE;
    if (xdrs->x_op == XDR_ENCODE) jobinfoFillLimits(r->jobBill);
    return codeLimits<int>(xdrs, r->jobBill->rLimits, 4, oneInt);
}

bool_t colRlimits64(XDR *xdrs, Reply *r, TAVHeader *) {
    if (isFree(xdrs)) return TRUE;
    if (r->jobBill == nullptr) return FALSE;
    return codeLimits<int64_t>(xdrs, r->jobBill->rLimits64, 8, oneU64);
}

/* ---- The submission request ---- */

/* A peer above version 23 sends the short form.  The full form decodes
 * into fixed buffers, which other columns may have replaced with heap
 * strings of any size: the request gets fresh buffers first. */
/* The short form's decode and release through the record's arena; its
 * encode is the codec's own. */
bool_t billShort(XDR *xdrs, struct submitReq *b, TAVHeader *hdr) {
    if (!isDec(xdrs) && !isFree(xdrs)) return xdr_submitReq_short(xdrs, b, hdr);
    return codeStringVal(xdrs, &b->jobName) && codeStringVal(xdrs, &b->queue) &&
           codeStringVal(xdrs, &b->fromHost) && (isFree(xdrs) || xdr_time_t(xdrs, &b->submitTime));
}

bool_t colJobBill(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    struct submitReq *b = r->jobBill;
    if (b == nullptr) return isFree(xdrs);
    /* A reader with an arena decodes the short form only, which fills
     * three texts; every other member a column filled is released by that
     * column. */
    if (isFree(xdrs)) return textArena != nullptr ? billShort(xdrs, b, hdr) : xdr_submitReq(xdrs, b, hdr);
    bool shortForm = isDec(xdrs) ? tvqXdrFrom(hdr, 24) != 0 : r->billVersion > 23;
    if (shortForm) return xdr_arrayElement(xdrs, b, hdr, (xdrFunc_t)billShort, nullptr);
    if (isDec(xdrs)) {
        freeSubmitReqBuffers(b);
        if (allocSubmitReqBuffers(b) != 0) return FALSE;
    } else {
        jobinfoFillLimits(b);
    }
    return xdr_arrayElement(xdrs, b, hdr, (xdrFunc_t)xdr_submitReq, nullptr);
}

/* ---- Values of the request's extension list ---- */

enum IdSetKind {
    ID_ONE,       /* the key's value, when there is one */
    ID_ONE_RESET, /* the same; a decoder first drops the value held */
    ID_ALL        /* an encoder sends the whole list, a decoder keeps its key */
};

bool_t codeIdSet(XDR *xdrs, Reply *r, int key, IdSetKind kind) {
    if (r->jobBill == nullptr) return isFree(xdrs);
    submit_ext **ext = &r->jobBill->submitExt;
    if (isFree(xdrs)) {
        remove_pairFromSubmit_ext(ext, key);
        return TRUE;
    }
    id_VarStringSet set;
    set.setC = 0;
    bool ok = true;
    if (!isDec(xdrs)) {
        if (kind == ID_ALL) {
            for (int i = 0; ok && *ext != nullptr && i < (*ext)->num; i++)
                ok = add_VarStringSet(&set, (*ext)->keys[i], (*ext)->values[i]) == 1;
        } else {
            const char *v = get_pairFromSubmit_ext(*ext, key);
            ok = v == nullptr || add_VarStringSet(&set, key, v) == 1;
        }
        ok = ok && xdr_id_VarStringSet(xdrs, &set);
        freeId_VarStringSet(&set);
        return ok ? TRUE : FALSE;
    }
    if (kind == ID_ONE_RESET) remove_pairFromSubmit_ext(ext, key);
    if (!xdr_id_VarStringSet(xdrs, &set)) return FALSE;
    for (int i = 0; ok && i < set.setC; i++)
        if (set.idVarStringV[i].id == key && set.idVarStringV[i].varString != nullptr)
            ok = add_pair2submit_ext(ext, key, set.idVarStringV[i].varString) == 0;
    freeId_VarStringSet(&set);
    return ok ? TRUE : FALSE;
}

template <int Key, IdSetKind Kind> bool_t colIdSet(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeIdSet(xdrs, r, Key, Kind);
}

/* The planned start time of the extension, as decimal text. */
bool_t colPlanStartTime(XDR *xdrs, Reply *r, TAVHeader *) {
    if (isFree(xdrs)) return TRUE;
    struct extJobInfoEnt *e = &r->ext;
    id_VarStringSet set;
    set.setC = 0;
    if (!isDec(xdrs)) {
        bool ok = true;
        if ((e->flag & EXTJOBINFO_PLANNED) != 0 && e->futureAlloc.allocStartTime > 0) {
            char text[32];
            snprintf(text, sizeof text, "%ld", (long)e->futureAlloc.allocStartTime);
            ok = add_VarStringSet(&set, JIR_ID_PLANSTARTTIME, text) == 1;
        }
        ok = ok && xdr_id_VarStringSet(xdrs, &set);
        freeId_VarStringSet(&set);
        return ok ? TRUE : FALSE;
    }
    if (!xdr_id_VarStringSet(xdrs, &set)) return FALSE;
    bool ok = true;
    for (int i = 0; ok && i < set.setC; i++) {
        const char *v = set.idVarStringV[i].varString;
        if (set.idVarStringV[i].id != JIR_ID_PLANSTARTTIME || v == nullptr) continue;
        char *end = nullptr;
        long long t = strtoll(v, &end, 10);
        ok = end != v && *end == '\0';
        if (ok) {
            e->flag |= EXTJOBINFO_PLANNED;
            e->futureAlloc.allocStartTime = (time_t)t;
        }
    }
    freeId_VarStringSet(&set);
    return ok ? TRUE : FALSE;
}

/* ---- Extension members ---- */

bool_t colNumReqSlot(XDR *xdrs, Reply *r, TAVHeader *) {
    return codeIntVal(xdrs, &r->ext.numReqSlot);
}

void freeKeyVals(int *count, struct keyVal **kvs) {
    for (int i = 0; *kvs != nullptr && i < *count; i++) {
        free((*kvs)[i].key);
        free((*kvs)[i].val);
    }
    FREEUP(*kvs);
    *count = 0;
}

bool_t colSigExt(XDR *xdrs, Reply *r, TAVHeader *) {
    int *n = &r->ext.sigExt.numkvs;
    struct keyVal **kvs = &r->ext.sigExt.kvs;
    if (isFree(xdrs) || isDec(xdrs)) freeKeyVals(n, kvs);
    if (isFree(xdrs)) return TRUE;
    if (!isDec(xdrs) && *n > 0 && *kvs == nullptr) return FALSE;
    if (!tq_xdrInt(xdrs, n)) return FALSE;
    if (isDec(xdrs)) {
        if (*n == 0) return TRUE;
        *kvs = (struct keyVal *)tq_xdrAlloc(xdrs, *n, 8, TQ_XDR_MAX_COUNT, sizeof(struct keyVal), 0);
        if (*kvs == nullptr) {
            *n = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < *n; i++) {
        bool ok = isDec(xdrs)
                      ? xdr_var_string(xdrs, &(*kvs)[i].key) && xdr_var_string(xdrs, &(*kvs)[i].val)
                      : xdr_var_string2(xdrs, &(*kvs)[i].key) && xdr_var_string2(xdrs, &(*kvs)[i].val);
        if (!ok) {
            if (isDec(xdrs)) freeKeyVals(n, kvs);
            return FALSE;
        }
    }
    return TRUE;
}

/* The first posted message that describes a GPU allocation. */
bool_t colGpuAllocPost(XDR *xdrs, Reply *r, TAVHeader *) {
    if (isFree(xdrs) || isDec(xdrs)) {
        jobinfoFreeMsgs(r);
        r->externalMsg = nullptr;
    }
    if (isFree(xdrs)) return TRUE;
    if (!isDec(xdrs)) {
        struct jobExternalMsg *found = nullptr;
        for (int i = 0; found == nullptr && r->externalMsg != nullptr && i < r->numExternalMsg; i++) {
            struct jobExternalMsg *m = r->externalMsg[i];
            if (m != nullptr && m->msgIdx == 0 && m->desc != nullptr && strstr(m->desc, ":gpus=") != nullptr)
                found = m;
        }
        int has = found != nullptr ? 1 : 0;
        if (!tq_xdrInt(xdrs, &has)) return FALSE;
        return found == nullptr || (xdr_var_string(xdrs, &found->desc) && tq_xdrInt(xdrs, &found->msgIdx));
    }
    int n = 0;
    if (!tq_xdrInt(xdrs, &n) || !jobinfoCountFits(xdrs, n, 8)) return FALSE;
    if (n == 0) return TRUE;
    r->externalMsg = (struct jobExternalMsg **)calloc((size_t)n, sizeof(struct jobExternalMsg *));
    if (r->externalMsg == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return FALSE;
    }
    r->numExternalMsg = n;
    for (int i = 0; i < n; i++) {
        struct jobExternalMsg *m = (struct jobExternalMsg *)calloc(1, sizeof(struct jobExternalMsg));
        r->externalMsg[i] = m;
        if (m == nullptr || !xdr_var_string(xdrs, &m->desc) || !tq_xdrInt(xdrs, &m->msgIdx)) {
            if (m == nullptr) tvqerrno = TVQE_NO_MEM;
            jobinfoFreeMsgs(r);
            r->externalMsg = nullptr;
            return FALSE;
        }
    }
    return TRUE;
}

/* ---- GPU allocation, coded by hand ---- */

void freeGpuJobData(struct gpuJobData **ga) {
    if (*ga == nullptr) return;
    gpuDataLock();
    freeGPUJobData1(*ga);
    gpuDataUnlock();
    FREEUP(*ga);
}

bool gpuFail(const char *fn, const char *call, const char *field) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, call, field);
    return false;
}

/* An array of count elements the peer announced, each at least wireMin
 * bytes on the wire; the count is cleared when it cannot be had. */
template <typename T> bool allocFor(XDR *xdrs, int *count, T **list, unsigned wireMin) {
    *list = nullptr;
    if (*count == 0) return true;
    *list = (T *)tq_xdrAlloc(xdrs, *count, wireMin, TQ_XDR_MAX_COUNT, sizeof(T), 0);
    if (*list == nullptr) {
        *count = 0;
        return false;
    }
    return true;
}

bool codeGpuTask(XDR *xdrs, struct gpuTaskData *td, TAVHeader *hdr) {
    const char *fn = "xdr_gpuAlloc";
    bool dec = isDec(xdrs);
    if (!tq_xdrInt(xdrs, &td->taskid)) return gpuFail(fn, "xdr_int", "taskid");
    if (!xdr_kvs(xdrs, &td->numkvs, &td->kvs, hdr)) return gpuFail(fn, "xdr_kvs", "kvs");
    if (!tq_xdrInt(xdrs, &td->ngpus)) return gpuFail(fn, "xdr_int", "ngpus");
    if (dec && !allocFor(xdrs, &td->ngpus, &td->gdata, 16)) return gpuFail(fn, "calloc", "gdata");
    if (!dec && td->ngpus > 0 && td->gdata == nullptr) return gpuFail(fn, "xdr_gpuData", "gdata");
    for (int g = 0; g < td->ngpus; g++) {
        if (dec && (td->gdata[g] = (struct gpuData *)calloc(1, sizeof(struct gpuData))) == nullptr)
            return gpuFail(fn, "calloc", "gdata");
        if (td->gdata[g] == nullptr || !xdr_gpuData(xdrs, td->gdata[g], hdr))
            return gpuFail(fn, "xdr_gpuData", "gdata");
    }
    return true;
}

bool codeGpuHost(XDR *xdrs, struct gpuJobHostData *hd, TAVHeader *hdr) {
    const char *fn = "xdr_gpuAlloc";
    bool dec = isDec(xdrs);
    if (!(dec ? xdr_var_string(xdrs, &hd->hostname) : xdr_var_string2(xdrs, &hd->hostname)))
        return gpuFail(fn, "xdr_var_string", "hostname");
    if (!tq_xdrInt(xdrs, &hd->flag)) return gpuFail(fn, "xdr_int", "flag");
    if (!tq_xdrInt(xdrs, &hd->ngpus)) return gpuFail(fn, "xdr_int", "ngpus");
    if (!tq_xdrInt(xdrs, &hd->memrsv)) return gpuFail(fn, "xdr_int", "memrsv");
    if (!xdr_kvs(xdrs, &hd->numkvs, &hd->kvs, hdr)) return gpuFail(fn, "xdr_kvs", "kvs");
    if (!tq_xdrInt(xdrs, &hd->num_task)) return gpuFail(fn, "xdr_int", "num_task");
    if (dec && !allocFor(xdrs, &hd->num_task, &hd->tdata, 12)) return gpuFail(fn, "calloc", "tdata");
    if (!dec && hd->num_task > 0 && hd->tdata == nullptr) return gpuFail(fn, "xdr_int", "tdata");
    for (int t = 0; t < hd->num_task; t++)
        if (!codeGpuTask(xdrs, &hd->tdata[t], hdr)) return false;
    return true;
}

bool codeGpuJobData(XDR *xdrs, struct gpuJobData *ga, TAVHeader *hdr) {
    const char *fn = "xdr_gpuAlloc";
    bool dec = isDec(xdrs);
    if (!tq_xdrInt(xdrs, &ga->num_hosts)) return gpuFail(fn, "xdr_int", "num_hosts");
    if (dec && !allocFor(xdrs, &ga->num_hosts, &ga->hData, 24)) return gpuFail(fn, "calloc", "hData");
    if (!dec && ga->num_hosts > 0 && ga->hData == nullptr) return gpuFail(fn, "xdr_int", "hData");
    for (int h = 0; h < ga->num_hosts; h++)
        if (!codeGpuHost(xdrs, &ga->hData[h], hdr)) return false;
    return true;
}

bool_t colGpuAlloc(XDR *xdrs, Reply *r, TAVHeader *hdr) {
    const char *fn = "xdr_jobInfoReply_gpuAlloc";
    struct gpuJobData **ga = &r->ext.gpuAlloc;
    bool dec = isDec(xdrs);
    if (isFree(xdrs) || dec) freeGpuJobData(ga);
    if (isFree(xdrs)) return TRUE;
    int has = !dec && *ga != nullptr ? 1 : 0;
    if (!tq_xdrInt(xdrs, &has)) return gpuFail(fn, "xdr_int", "hasGpuAlloc");
    if (dec && (*ga = (struct gpuJobData *)calloc(1, sizeof(struct gpuJobData))) == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return gpuFail(fn, "calloc", "gpuAlloc");
    }
    if (has != 1) return TRUE;
    if (!codeGpuJobData(xdrs, *ga, hdr)) {
        if (dec) freeGpuJobData(ga);
        return FALSE;
    }
    if (dec) jobinfoRecountGpus(&r->ext);
    return TRUE;
}

} // namespace

/* ---- The column table ---- */

const struct jobInfoReplyXdrFunc_t jobInfoReplyXdrFunc[JOBINFO_NCOLROWS] = {
    {0, colJobId, true},
    {1, colInt<&jobInfoReply::status>, true},
    {2, colString<&jobInfoReply::userName>, true},
    {3, colJobBill, true},
    {4, colNumToHosts, true},
    {5, colToHosts, false},
    {6, colInt<&jobInfoReply::reasons>, true},
    {7, colSrcJobId, true},
    {8, colSrcCluster, true},
    {9, colInt<&jobInfoReply::reasons>, true},
    {10, colInt<&jobInfoReply::isInProvisioning>, true},
    {11, colQgInfo, false},
    {12, billInt<&submitReq::warningTimePeriod>, true},
    {13, billString<&submitReq::app>, true},
    {14, colMem32<&jobInfoReply::avgMem>, true},
    {99, colMem64<&jobInfoReply::avgMem>, true},
    {15, billString<&submitReq::command>, true},
    {16, colCounter, true},
    {17, colFloat<&jobInfoReply::cpuTime>, true},
    {18, billString<&submitReq::cwd>, true},
    {19, billString<&submitReq::dependCond>, true},
    {20, colString<&jobInfoReply::dstCluster>, true},
    {21, colString<&jobInfoReply::effectiveResReq>, true},
    {22, colTime<&jobInfoReply::endTime>, true},
    {23, billString<&submitReq::errFile>, true},
    {24, colTime<&jobInfoReply::eStartTime>, true},
    {25, colInt<&jobInfoReply::excptMask>, true},
    {26, colString<&jobInfoReply::execCwd>, true},
    {27, colString<&jobInfoReply::execHome>, true},
    {28, colInt<&jobInfoReply::exitInfo>, true},
    {29, colInt<&jobInfoReply::exitStatus>, true},
    {30, colString<&jobInfoReply::dstCluster>, true},
    {31, colTime<&jobInfoReply::fwdtime>, true},
    {32, billString<&submitReq::hostSpec>, true},
    {33, colHRusage, false},
    {34, colFloat<&jobInfoReply::idleFactor>, true},
    {35, billString<&submitReq::inFile>, true},
    {36, billString<&submitReq::jobGroup>, true},
    {37, colInt<&jobInfoReply::jobPriority>, true},
    {38, billString<&submitReq::jobDescription>, true},
    {39, colInt<&jobInfoReply::jType>, true},
    {40, colMem32<&jobInfoReply::maxMem>, true},
    {100, colMem64<&jobInfoReply::maxMem>, true},
    {41, billInt<&submitReq::maxNumProcessors>, true},
    {42, billInt<&submitReq::numProcessors>, true},
    {43, colNetworkReq, true},
    {44, billInt<&submitReq::options>, true},
    {45, billInt<&submitReq::options2>, true},
    {46, billInt<&submitReq::options3>, true},
    {47, billInt<&submitReq::options4>, true},
    {48, colString<&jobInfoReply::outputdir>, true},
    {49, billString<&submitReq::outFile>, true},
    {50, billString<&submitReq::postExecCmd>, true},
    {51, billString<&submitReq::preExecCmd>, true},
    {52, colProcessLimit, true},
    {53, billString<&submitReq::projectName>, true},
    {54, billString<&submitReq::notifyCmd>, true},
    {55, colRlimits, true},
    {56, billInt<&submitReq::runtimeEstimation>, true},
    {57, colInt<&jobInfoReply::runTime>, true},
    {58, colRunRusage, false},
    {59, billString<&submitReq::sla>, true},
    {60, billTime<&submitReq::beginTime>, true},
    {61, billTime<&submitReq::termTime>, true},
    {62, colTime<&jobInfoReply::startTime>, true},
    {63, billString<&submitReq::subcwd>, true},
    {64, billString<&submitReq::warningAction>, true},
    {66, colAps, true},
    {67, colInt<&jobInfoReply::aclmask>, true},
    {68, billString<&submitReq::userGroup>, true},
    {69, billString<&submitReq::allocHostfilePath>, true},
    {70, colNallocslot, true},
    {71, colAllocslot, false},
    {72, colEstResults, false},
    {73, colIdSet<JIR_KEY_REQUEUETIME, ID_ONE>, false},
    {74, colString<&jobInfoReply::combinedResReq>, true},
    {75, colInt<&jobInfoReply::pendState>, true},
    {76, colInt<&jobInfoReply::pendIneligibleTime>, true},
    {77, colInt<&jobInfoReply::totalPendingTime>, true},
    {78, colPendingReasonInfo, false},
    {79, colIdSet<JIR_KEY_EFFPENDTIMELIMIT, ID_ONE>, false},
    {80, colIdSet<JIR_KEY_EFFELIGIBLEPENDTIMELIMIT, ID_ONE>, false},
    {82, colString<&jobInfoReply::chargeGroup>, true},
    {83, billString<&submitReq::licenseProject>, true},
    {84, colForwardId<&jobInfoReply::srcJobId>, true},
    {85, colForwardId<&jobInfoReply::dstJobId>, true},
    {86, colJobId, true},
    {87, colNthreads, true},
    {88, colIdSet<JIR_KEY_ELIGIBLEPENDTIMELIMIT, ID_ALL>, false},
    {89, colIdSet<JIR_KEY_PENDTIMELIMIT, ID_ALL>, false},
    {90, colIdSet<JIR_KEY_ABSRUNLIMIT, ID_ONE>, false},
    {91, colGpuAllocPost, false},
    {92, billString<&submitReq::rsvId>, true},
    {81, colString<&jobInfoReply::apsdetail>, true},
    {93, colIdSet<JIR_KEY_XSENDCMD, ID_ONE_RESET>, false},
    {105, colString<&jobInfoReply::ctnerimage>, true},
    {106, colString<&jobInfoReply::ctxuser>, true},
    {107, colString<&jobInfoReply::ctnername>, true},
    {94, colGpuAlloc, false},
    {95, colSigExt, false},
    {96, colNumReqSlot, false},
    {97, colIdSet<JIR_KEY_GPUEFFREQSTR, ID_ONE_RESET>, false},
    {98, colRlimits64, true},
    {101, colNumAskHosts, true},
    {102, colAskHosts, false},
    {97, colIdSet<JIR_KEY_GPUEFFREQSTR, ID_ONE_RESET>, false},
    {103, colIdSet<JIR_KEY_K8S, ID_ONE_RESET>, false},
    {104, colPlanStartTime, false},
};

const int64_t jobInfoReplyDefaultCols[JOBINFO_NDEFAULTCOLS] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 10};

void jobInfoReplySetArena(struct tqArena *arena) {
    textArena = arena;
}

namespace {

/* The rows of a column list, looked up once for all the records of a
 * query: a listing decodes and releases every record with the same list.
 * known is false where a column is beyond the table (the decode refuses
 * the record); freeRows are the rows a release after an arena decode
 * still passes. */
struct ColumnRows {
    std::vector<int64_t> cols;
    std::vector<int> rows, freeRows;
    bool known = false;
    bool refills = false; /* see jobInfoReplyColsRefill */
};

/* The codecs beyond the arena-only ones whose decode writes all they fill
 * (after their own free pass has left the members empty): a list and the
 * queue group record, both freed by the release and then decoded whole. */
bool refillingRow(int row) {
    const struct jobInfoReplyXdrFunc_t &f = jobInfoReplyXdrFunc[row];
    return f.arenaOnly || f.func == colToHosts || f.func == colQgInfo;
}

thread_local ColumnRows lastRows;
thread_local unsigned long rowsStamp = 0;
/* The list a caller vouches for (see jobInfoReplyColsVouch). */
thread_local struct {
    const int64_t *cols = nullptr;
    int n = 0;
    unsigned long stamp = 0;
} vouched;

const ColumnRows &lookUpRows(int n, const int64_t *cols);

inline const ColumnRows &rowsOf(int n, const int64_t *cols) {
    if (cols != nullptr && cols == vouched.cols && n == vouched.n && vouched.stamp == rowsStamp)
        return lastRows;
    return lookUpRows(n, cols);
}

const ColumnRows &lookUpRows(int n, const int64_t *cols) {
    ColumnRows &c = lastRows;
    if (c.cols.size() == (size_t)n && std::equal(cols, cols + n, c.cols.begin())) return c;
    rowsStamp++;
    c.cols.assign(cols, cols + n);
    c.rows.clear();
    c.freeRows.clear();
    c.known = true;
    c.refills = n > 0;
    for (int i = 0; i < n; i++) {
        int row = getJobInfoReplyColIndex(cols[i]);
        c.rows.push_back(row);
        if (cols[i] >= JOBINFO_NCOLUMNS) c.known = c.refills = false;
        if (row >= 0 && !refillingRow(row)) c.refills = false;
        if (row >= 0 && !jobInfoReplyXdrFunc[row].arenaOnly) c.freeRows.push_back(row);
    }
    return c;
}

/* The free pass of a record's n columns (a record of no columns owns only
 * its extension block): whatever each column's codec owns, then the signal
 * pairs.  With arenaKept, the columns whose codec kept everything in the
 * record arena are passed over.  Numbers without a row own nothing. */
void freeColumns(XDR *xdrs, struct jobInfoReply *r, int n, const int64_t *cols, TAVHeader *hdr,
                 bool arenaKept) {
    if (n == 0) {
        xdrfree_complex_extJobInfoEnt(&r->ext);
        return;
    }
    if (arenaKept) {
        for (int row : rowsOf(n, cols).freeRows)
            jobInfoReplyXdrFunc[row].func(xdrs, r, hdr);
    } else {
        for (int i = 0; i < n; i++) {
            int row = getJobInfoReplyColIndex(cols[i]);
            if (row >= 0) jobInfoReplyXdrFunc[row].func(xdrs, r, hdr);
        }
    }
    if (r->ext.sigExt.numkvs != 0 || r->ext.sigExt.kvs != nullptr) colSigExt(xdrs, r, hdr);
}

} // namespace

void jobInfoReplyReleaseArenaCols(struct jobInfoQueryReply *q, TAVHeader *hdr) {
    if (q == nullptr || q->jobInfo == nullptr || textArena == nullptr) return;
    int n = q->colList != nullptr ? q->colList->numCols : 0;
    const int64_t *cols = q->colList != nullptr ? q->colList->cols : nullptr;
    if (n < 0 || (n > 0 && cols == nullptr)) return;
    XDR x;
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    freeColumns(&x, q->jobInfo, n, cols, hdr, true);
    xdr_destroy(&x);
}

int jobInfoReplyColsRefill(int numCols, const int64_t *cols) {
    if (numCols <= 0 || cols == nullptr) return 0;
    return rowsOf(numCols, cols).refills ? 1 : 0;
}

unsigned long jobInfoReplyColsStamp(void) {
    return rowsStamp;
}

void jobInfoReplyColsVouch(int numCols, const int64_t *cols, unsigned long stamp) {
    vouched.cols = cols;
    vouched.n = cols != nullptr ? numCols : 0;
    vouched.stamp = stamp;
}

int getJobInfoReplyColIndex(int64_t colId) {
    /* Asked for every column of every record: the first row of each column
     * number, looked up once. */
    static const std::array<int16_t, JOBINFO_NCOLUMNS> rows = [] {
        std::array<int16_t, JOBINFO_NCOLUMNS> r;
        r.fill(-1);
        for (int i = JOBINFO_NCOLROWS - 1; i >= 0; i--) {
            int64_t c = jobInfoReplyXdrFunc[i].colId;
            if (c >= 0 && c < JOBINFO_NCOLUMNS) r[(size_t)c] = (int16_t)i;
        }
        return r;
    }();
    if (colId >= 0 && colId < JOBINFO_NCOLUMNS) return rows[(size_t)colId];
    for (int i = 0; i < JOBINFO_NCOLROWS; i++)
        if (jobInfoReplyXdrFunc[i].colId == colId) return i;
    return -1;
}

/* ---- One job packet ---- */

bool_t xdr_jobInfoQueryReply(XDR *xdrs, struct jobInfoQueryReply *q, TAVHeader *hdr) {
    if (xdrs == nullptr || q == nullptr || q->jobInfo == nullptr) return FALSE;
    struct jobInfoReply *r = q->jobInfo;
    int n = q->colList != nullptr ? q->colList->numCols : 0;
    const int64_t *cols = q->colList != nullptr ? q->colList->cols : nullptr;
    if (n < 0 || (n > 0 && cols == nullptr)) return FALSE;

    if (isFree(xdrs)) {
        freeColumns(xdrs, r, n, cols, hdr, false);
        return TRUE;
    }

    if (n > 0) {
        PacketScope scope;
        const ColumnRows &known = rowsOf(n, cols);
        if (known.known) {
            for (int i = 0; i < n; i++) {
                int row = known.rows[(size_t)i];
                if (row < 0) continue;
                if (!jobInfoReplyXdrFunc[row].func(xdrs, r, hdr)) {
                    tq_syslog(LOG_DEBUG, "%s: column <%lld> failed.", kPacketFn, (long long)cols[i]);
                    return FALSE;
                }
                packet.done[(size_t)cols[i]] = true; /* known: within the set */
            }
            if (tvqXdrBit(hdr, JOBINFO_HDR_SIGEXT)) (void)colSigExt(xdrs, r, hdr);
            return TRUE;
        }
        for (int i = 0; i < n; i++) {
            int64_t col = cols[i];
            if (col >= JOBINFO_NCOLUMNS) {
                tq_syslog(LOG_ERR, "%s: unknown column <%lld>.", kPacketFn, (long long)col);
                return FALSE;
            }
            int row = getJobInfoReplyColIndex(col);
            if (row < 0) continue;
            if (!jobInfoReplyXdrFunc[row].func(xdrs, r, hdr)) {
                tq_syslog(LOG_DEBUG, "%s: column <%lld> failed.", kPacketFn, (long long)col);
                return FALSE;
            }
            packet.done.set((size_t)col);
        }
        /* The signal pairs close the packet; a packet without them is
         * still a whole one. */
        if (tvqXdrBit(hdr, JOBINFO_HDR_SIGEXT)) (void)colSigExt(xdrs, r, hdr);
        return TRUE;
    }

    if (xdrs->x_op == XDR_ENCODE) {
        if (!xdr_complex(xdrs, &r->ext, _structinfo_extJobInfoEnt)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", kPacketFn, "xdr_complex(XDR_ENCODE)");
            xdrfree_complex_extJobInfoEnt(&r->ext);
            return FALSE;
        }
        tvqXdrSetBit(hdr, JOBINFO_HDR_EXT);
        return TRUE;
    }
    if (!tvqXdrBit(hdr, JOBINFO_HDR_EXT)) return TRUE;
    xdrfree_complex_extJobInfoEnt(&r->ext);
    if (!xdr_complex(xdrs, &r->ext, _structinfo_extJobInfoEnt)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", kPacketFn, "xdr_complex");
        xdrfree_complex_extJobInfoEnt(&r->ext);
        return FALSE;
    }
    return TRUE;
}

/* ---- Size of the full record ---- */

namespace {

unsigned strSize(const char *s) {
    return s == nullptr ? 8u : (((unsigned)strlen(s) + 1u) & ~3u) + 8u;
}

} // namespace

unsigned jobInfoReplyXdrBufLen(const struct jobInfoReply *r) {
    if (r == nullptr) return 0;
    unsigned long n = sizeof(struct jobInfoReply);
    for (const char *s :
         {r->userName,       r->execHome,        r->execCwd,    r->execUsername, r->ver5Text1,  r->ver5Text2,
          r->ver12Text,      r->additionalInfo,  r->ver14Text,  r->chargeGroup,  r->ver26Text1, r->ver26Text2,
          r->combinedResReq, r->effectiveResReq, r->srcCluster, r->dstCluster,   r->outputdir,  r->ver29Text,
          r->apsdetail,      r->ctnerimage,      r->ctxuser,    r->ctnername})
        n += strSize(s);
    const unsigned kName = 68; /* one name of at most 64 characters */
    n += kName * (unsigned long)(r->numToHosts > 0 ? r->numToHosts : 0);
    n += kName * (unsigned long)(r->nallocslot > 0 ? r->nallocslot : 0);
    n += kName * (unsigned long)(r->numV21Names > 0 ? r->numV21Names : 0);
    n += kName * (unsigned long)(r->numV30Names > 0 ? r->numV30Names : 0);
    for (int i = 0; r->ver15Texts != nullptr && i < r->numV15Texts; i++)
        n += strSize(r->ver15Texts[i]);
    n += 8ul * (unsigned long)(r->nIdx > 0 ? r->nIdx : 0);
    n += 4ul * (unsigned long)(r->numReasons > 0 ? r->numReasons : 0);
    for (int i = 0; r->externalMsg != nullptr && i < r->numExternalMsg; i++) {
        n += 72;
        if (r->externalMsg[i] != nullptr)
            n += strSize(r->externalMsg[i]->desc) + strSize(r->externalMsg[i]->userName);
    }
    for (int i = 0; r->reserveItems != nullptr && i < r->numReserveItems; i++) {
        n += 16 + strSize(r->reserveItems[i].name);
        n += 4ul * (unsigned long)(r->reserveItems[i].numValues > 0 ? r->reserveItems[i].numValues : 0);
    }
    for (int i = 0; r->hostRusage != nullptr && i < r->numHostRusage; i++)
        n += 72 + strSize(r->hostRusage[i].hostName) + (unsigned)xdrsize_PKVPs(&r->hostRusage[i].pkvps);
    if (r->jobBill != nullptr) {
        n += (unsigned)xdrSubReqSize(r->jobBill) + 8;
        n += (unsigned)xdrsize_afsTokens(&r->jobBill->afsTokens);
    }
    n += (unsigned)xdrsize_jRusage2(&r->runRusage);
    n += (unsigned)xdrsize_jruKVP(const_cast<struct KVPair *>(&r->runRusage.KVP));
    if (r->qgInfo != nullptr) n += 4 + (unsigned)xdrsize_qgInfo(r->qgInfo);
    if (r->firstJobId == 0 && r->pendingReasonInfo != nullptr)
        n += 4 + (unsigned)xdrsize_pendingReasonInfo(r->pendingReasonInfo);
    if (r->estResults != nullptr) n += 32 + strSize(r->estResults->estJobAlloc);
    for (int i = 0; r->networkAlloc != nullptr && i < r->numNetworkAlloc; i++)
        n += 12 + strSize(r->networkAlloc[i].networkID);
    for (int i = 0; r->hostAffinity != nullptr && i < r->numHostAffinity; i++) {
        const struct hostAffinityAlloc *ha = &r->hostAffinity[i];
        n += 20 + strSize(ha->hostName);
        for (int k = 0; ha->tasks != nullptr && k < ha->numTasks; k++)
            n += 28 + strSize(ha->tasks[k].puIds);
    }
    int ext = xdrsize_complex(const_cast<struct extJobInfoEnt *>(&r->ext), _structinfo_extJobInfoEnt);
    if (ext > 0) n += (unsigned)ext;
    return n > UINT_MAX ? UINT_MAX : (unsigned)n;
}
