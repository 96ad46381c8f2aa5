/* Temporary copy of the hand-coded nested job-side records and the
 * per-host usage record; batch/tvq.jobnested.cpp and batch/tvq.jobreq.cpp
 * replace this file.  The table-driven job extension is not coded here:
 * its table is one the base stand-in of the self-describing codec
 * refuses, so every attempt to code an extension fails. */
#include "batch/standin.jobnested.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.error.h"

namespace {

int r4(const char *s) {
    return s != nullptr ? ((int)strlen(s) + 1) & ~3 : 0;
}

bool atLeast(const TAVHeader *hdr, int v) {
    return hdr != nullptr && hdr->version >= v;
}

/* A decoded count, checked against what the stream can still hold. */
template <typename T> T *allocCounted(XDR *xdrs, int count, unsigned wireMin) {
    if (count <= 0) return nullptr;
    return (T *)tq_xdrAlloc(xdrs, count, wireMin, TQ_XDR_MAX_COUNT, sizeof(T), 0);
}

/* A string that may be absent on encode travels as "". */
bool_t codeString(XDR *xdrs, char **s) {
    if (xdrs->x_op == XDR_ENCODE && *s == nullptr) {
        char *empty = (char *)"";
        return xdr_var_string(xdrs, &empty);
    }
    return xdr_var_string(xdrs, s);
}

void logFail(const char *fn, const char *call, const char *field) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, call, field);
}

/* The codecs work on records their callers hold (often inside a bigger
 * record), so they release what a record owns and leave the record itself
 * in place, empty. */
void clearPendingReasonInfo(struct pendingReasonInfo *p) {
    for (int i = 0; p->refEntries != nullptr && i < p->numRefEntries; i++)
        free(p->refEntries[i].refs);
    FREEUP(p->refEntries);
    p->numRefEntries = 0;
}

void clearQgInfo(struct qgInfo *qg) {
    FREEUP(qg->requestId);
    for (int i = 0; qg->hosts != nullptr && i < qg->numHosts; i++)
        free(qg->hosts[i]);
    for (int i = 0; qg->actions != nullptr && i < qg->numActions; i++)
        free(qg->actions[i]);
    FREEUP(qg->hosts);
    FREEUP(qg->actions);
    qg->numHosts = qg->numActions = 0;
}

} // namespace

/* ---- GPU data ---- */

namespace {

void freeKeyVals(int *count, struct keyVal **kvs) {
    for (int i = 0; *kvs != nullptr && i < *count; i++) {
        free((*kvs)[i].key);
        free((*kvs)[i].val);
    }
    FREEUP(*kvs);
    *count = 0;
}

void freeGpuData(struct gpuData *gd) {
    if (gd->bdata != nullptr) {
        free(gd->bdata->model);
        free(gd->bdata->socketid);
        free(gd->bdata->nvbits.mask);
        FREEUP(gd->bdata);
    }
    if (gd->edata != nullptr) {
        free(gd->edata->runJobIDs);
        free(gd->edata->suspJobIDs);
        free(gd->edata->pendJobIDs);
        FREEUP(gd->edata);
    }
    freeKeyVals(&gd->numkvs, &gd->kvs);
}

bool codeJobIds(XDR *xdrs, int *count, int64_t **ids, const char *what) {
    const char *fn = "xdr_gpuExtData";
    if (!xdr_int(xdrs, count)) {
        logFail(fn, "xdr_int", what);
        return false;
    }
    if (xdrs->x_op == XDR_DECODE) {
        *ids = nullptr;
        if (*count < 0) return false;
        if (*count > 0 && (*ids = allocCounted<int64_t>(xdrs, *count, 8)) == nullptr) {
            *count = 0;
            return false;
        }
    } else if (*count > 0 && *ids == nullptr) {
        return false;
    }
    for (int i = 0; i < *count; i++) {
        int num = 0, idx = 0;
        if (xdrs->x_op == XDR_ENCODE) jobId64To32((*ids)[i], &num, &idx);
        if (!xdr_int(xdrs, &num) || !xdr_int(xdrs, &idx)) {
            char field[64];
            snprintf(field, sizeof field, "%s[%d]:%d:%d", what, i, num, idx);
            logFail(fn, "xdr_int", field);
            return false;
        }
        if (xdrs->x_op == XDR_DECODE) jobId32To64(&(*ids)[i], num, idx);
    }
    return true;
}

bool codeBasic(XDR *xdrs, struct gpuBasicData *b) {
    const char *fn = "xdr_gpuBasicData";
    if (!codeString(xdrs, &b->model)) return logFail(fn, "xdr_var_string", "model"), false;
    for (int *v : {&b->mtotal, &b->major_factor, &b->minor_factor, &b->avail_mem, &b->rsv_mem})
        if (!xdr_int(xdrs, v)) return logFail(fn, "xdr_int", "mtotal"), false;
    if (!codeString(xdrs, &b->socketid)) return logFail(fn, "xdr_var_string", "socketid"), false;
    struct nvbits *nv = &b->nvbits;
    if (!xdr_int(xdrs, &nv->ngpus) || !xdr_int(xdrs, &nv->num_seg))
        return logFail("xdr_nvlink", "xdr_int", "num_seg"), false;
    if (xdrs->x_op == XDR_DECODE) {
        nv->mask = nullptr;
        if (nv->num_seg < 0) return false;
        if (nv->num_seg > 0 && (nv->mask = allocCounted<int>(xdrs, nv->num_seg, 4)) == nullptr) {
            nv->num_seg = 0;
            return false;
        }
    } else if (nv->num_seg > 0 && nv->mask == nullptr) {
        return false;
    }
    for (int i = 0; i < nv->num_seg; i++)
        if (!xdr_int(xdrs, &nv->mask[i])) return logFail("xdr_nvlink", "xdr_int", "mask"), false;
    return true;
}

bool codeExt(XDR *xdrs, struct gpuExtData *e) {
    const char *fn = "xdr_gpuExtData";
    for (int *v : {&e->jexcl, &e->mode, &e->temp, &e->ecc, &e->pstate})
        if (!xdr_int(xdrs, v)) return logFail(fn, "xdr_int", "jexcl"), false;
    if (!xdr_float(xdrs, &e->ut) || !xdr_float(xdrs, &e->mut)) return logFail(fn, "xdr_float", "ut"), false;
    char *status = e->status, *error = e->error;
    if (xdrs->x_op == XDR_DECODE) e->status[0] = e->error[0] = '\0';
    if (!xdr_string(xdrs, &status, GPU_STATUS_LEN)) return logFail(fn, "xdr_string", "status"), false;
    if (!xdr_string(xdrs, &error, GPU_ERROR_LEN)) return logFail(fn, "xdr_string", "error"), false;
    return codeJobIds(xdrs, &e->numRUN, &e->runJobIDs, "runJobIDs") &&
           codeJobIds(xdrs, &e->numSUSP, &e->suspJobIDs, "suspJobIDs") &&
           codeJobIds(xdrs, &e->numPEND, &e->pendJobIDs, "pendJobIDs");
}

} // namespace

bool_t xdr_gpuData(XDR *xdrs, struct gpuData *gd, TAVHeader *hdr) {
    if (xdrs == nullptr || gd == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeGpuData(gd);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        memset(gd, 0, sizeof *gd);
    }
    int hasB = gd->bdata != nullptr, hasE = gd->edata != nullptr;
    bool ok = xdr_int(xdrs, &gd->id) && xdr_int(xdrs, &hasB) && xdr_int(xdrs, &hasE);
    if (!ok) logFail("xdr_gpuData", "xdr_int", "id");
    if (ok && dec && hasB == 1 &&
        (gd->bdata = (struct gpuBasicData *)calloc(1, sizeof *gd->bdata)) == nullptr)
        ok = false;
    if (ok && dec && hasE == 1 && (gd->edata = (struct gpuExtData *)calloc(1, sizeof *gd->edata)) == nullptr)
        ok = false;
    if (ok && gd->bdata != nullptr) ok = codeBasic(xdrs, gd->bdata);
    if (ok && gd->edata != nullptr) ok = codeExt(xdrs, gd->edata);
    if (ok && !xdr_kvs(xdrs, &gd->numkvs, &gd->kvs, hdr)) {
        logFail("xdr_gpuData", "xdr_kvs", "kvs");
        ok = false;
    }
    if (!ok && dec) freeGpuData(gd);
    return ok ? TRUE : FALSE;
}

int xdrsize_gpuHostData(const struct gpuHostData *gh) {
    if (gh == nullptr) return 0;
    auto pairs = [](int n, const struct keyVal *kvs) {
        int s = 0;
        for (int i = 0; kvs != nullptr && i < n; i++)
            s += 4 + xdrsize_keyVal(&kvs[i]);
        return s;
    };
    int n = 16;
    for (int i = 0; gh->gpus != nullptr && i < gh->ngpus; i++) {
        const struct gpuData *g = gh->gpus[i];
        if (g == nullptr) continue;
        if (g->bdata != nullptr)
            n += 8 + r4(g->bdata->model) + 8 + r4(g->bdata->socketid) + 20 + 4 * g->bdata->nvbits.num_seg + 8;
        n += 16;
        if (g->edata != nullptr) n += 1084 + 8 * (g->edata->numRUN + g->edata->numSUSP + g->edata->numPEND);
        n += pairs(g->numkvs, g->kvs);
    }
    return n + pairs(gh->numkvs, gh->kvs);
}

/* ---- Table-driven job extension ---- */

/* A pointer row: the stand-in codec fails on it. */
const xdr_structinfo_t _structinfo_extJobInfoEnt[] = {
    {7, "gpuAlloc", (long)offsetof(struct extJobInfoEnt, gpuAlloc), FIELDTYPE_PTR, nullptr, nullptr},
    {-1, nullptr, (long)sizeof(struct extJobInfoEnt), FIELDTYPE_END, nullptr, nullptr},
};

void xdrfree_complex_extJobInfoEnt(struct extJobInfoEnt *ext) {
    if (ext != nullptr) xdrfree_complex(ext, _structinfo_extJobInfoEnt);
}

/* ---- Estimates ---- */

bool_t xdr_jobInfoReply_estResults(XDR *xdrs, struct estResults **est, TAVHeader *) {
    const char *fn = "xdr_jobInfoReply_estResults";
    if (xdrs == nullptr || est == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (*est != nullptr) free((*est)->estJobAlloc);
        FREEUP(*est);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    int has = !dec && *est != nullptr ? 1 : 0;
    if (!xdr_int(xdrs, &has)) return logFail(fn, "xdr_int", "hasEstResults"), FALSE;
    if (dec && (*est = (struct estResults *)calloc(1, sizeof **est)) == nullptr) {
        logFail(fn, "zfc_calloc", "estResults");
        tvqerrno = TVQE_NO_MEM;
        return FALSE;
    }
    if (has != 1) return TRUE;
    struct estResults *e = *est;
    bool ok = true;
    if (!xdr_int(xdrs, &e->flag)) ok = (logFail(fn, "xdr_int", "flag"), false);
    if (ok && !xdr_time_t(xdrs, &e->estJobStartTime))
        ok = (logFail(fn, "xdr_time_t", "estJobStartTime"), false);
    if (ok && !codeString(xdrs, &e->estJobAlloc)) ok = (logFail(fn, "xdr_var_string", "estJobAlloc"), false);
    if (ok && !xdr_time_t(xdrs, &e->estStartTime)) ok = (logFail(fn, "xdr_time_t", "estStartTime"), false);
    if (ok && !xdr_time_t(xdrs, &e->estUpdateTime)) ok = (logFail(fn, "xdr_time_t", "estUpdateTime"), false);
    if (!ok && dec) {
        free(e->estJobAlloc);
        FREEUP(*est);
    }
    return ok ? TRUE : FALSE;
}

/* ---- Reserved resources ---- */

bool_t xdr_reserveItem(XDR *xdrs, struct reserveItem *item, TAVHeader *) {
    if (xdrs == nullptr || item == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(item->name);
        FREEUP(item->values);
        item->numValues = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        FREEUP(item->name);
        FREEUP(item->values);
    } else if (hubClientHdrVersion < 26 && item->name != nullptr && strcmp(item->name, "slots") == 0) {
        /* Masters before version 26 know the resource as "slot". */
        strcpy(item->name, "slot");
    }
    if (!codeString(xdrs, &item->name) || !xdr_int(xdrs, &item->numValues) || !xdr_int(xdrs, &item->option))
        goto fail;
    if (dec) {
        if (item->numValues < 0) goto fail;
        if (item->numValues > 0 && (item->values = allocCounted<float>(xdrs, item->numValues, 4)) == nullptr)
            goto fail;
    } else if (item->numValues > 0 && item->values == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < item->numValues; i++)
        if (!xdr_float(xdrs, &item->values[i])) goto fail;
    return TRUE;
fail:
    if (dec) {
        FREEUP(item->name);
        FREEUP(item->values);
        item->numValues = 0;
    }
    return FALSE;
}

/* ---- Detailed pending reasons ---- */

bool_t xdr_reasonRefEntry(XDR *xdrs, struct reasonRefEntry *e, TAVHeader *hdr) {
    /* The free pass needs no header. */
    if (xdrs == nullptr || e == nullptr || (hdr == nullptr && xdrs->x_op != XDR_FREE)) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(e->refs);
        e->numRefs = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) e->refs = nullptr;
    if (!xdr_int(xdrs, &e->numRefs)) return FALSE;
    if (dec) {
        if (e->numRefs < 0) {
            e->numRefs = 0;
            return FALSE;
        }
        if (e->numRefs > 0 && (e->refs = allocCounted<int>(xdrs, e->numRefs, 4)) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_reasonRefEntry", "calloc");
            e->numRefs = 0;
            return FALSE;
        }
    } else if (e->numRefs > 0 && e->refs == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < e->numRefs; i++)
        if (!xdr_int(xdrs, &e->refs[i])) return FALSE;
    return xdr_int(xdrs, &e->strId) && xdr_int(xdrs, &e->refWord) && xdr_int(xdrs, &e->reasonId);
}

int xdrsize_reasonRefEntry(const struct reasonRefEntry *e) {
    if (e == nullptr) return 0;
    return 16 + 8 * (e->numRefs > 0 ? e->numRefs : 0);
}

bool_t xdr_pendingReasonInfo(XDR *xdrs, struct pendingReasonInfo *p, TAVHeader *hdr) {
    /* The free pass needs no header. */
    if (xdrs == nullptr || p == nullptr || (hdr == nullptr && xdrs->x_op != XDR_FREE)) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        clearPendingReasonInfo(p);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) p->refEntries = nullptr;
    bool ok = xdr_int(xdrs, &p->numRefEntries);
    if (ok && dec) {
        if (p->numRefEntries < 0) {
            ok = false;
        } else if (p->numRefEntries > 0 && (p->refEntries = allocCounted<struct reasonRefEntry>(
                                                xdrs, p->numRefEntries, 20)) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_pendingReasonInfo", "calloc");
            ok = false;
        }
    } else if (ok && p->numRefEntries > 0 && p->refEntries == nullptr) {
        return FALSE;
    }
    for (int i = 0; ok && i < p->numRefEntries; i++)
        ok = xdr_arrayElement(xdrs, &p->refEntries[i], hdr, (xdrFunc_t)xdr_reasonRefEntry, nullptr);
    if (ok)
        ok = xdr_int(xdrs, &p->infoWord1) && xdr_int(xdrs, &p->infoWord2) && xdr_int(xdrs, &p->strTableId) &&
             xdr_int(xdrs, &p->infoWord4);
    if (!ok && dec) {
        if (p->refEntries == nullptr) p->numRefEntries = 0;
        clearPendingReasonInfo(p);
    }
    return ok ? TRUE : FALSE;
}

int xdrsize_pendingReasonInfo(const struct pendingReasonInfo *p) {
    if (p == nullptr) return 0;
    int n = 4;
    for (int i = 0; p->refEntries != nullptr && i < p->numRefEntries; i++)
        n += 4 + xdrsize_reasonRefEntry(&p->refEntries[i]);
    return n + 16;
}

/* ---- Provisioning information ---- */

namespace {

bool codeStrings(XDR *xdrs, int count, char ***list) {
    if (xdrs->x_op == XDR_DECODE) {
        *list = nullptr;
        if (count < 0) return false;
        if (count > 0 && (*list = allocCounted<char *>(xdrs, count, 4)) == nullptr) return false;
    } else if (count > 0 && *list == nullptr) {
        return false;
    }
    for (int i = 0; i < count; i++)
        if (!codeString(xdrs, &(*list)[i])) return false;
    return true;
}

} // namespace

bool_t xdr_qgInfo(XDR *xdrs, struct qgInfo *qg, TAVHeader *hdr) {
    if (xdrs == nullptr || qg == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        clearQgInfo(qg);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) qg->requestId = nullptr, qg->hosts = qg->actions = nullptr;
    /* Older peers know no provisioning; both sides code nothing. */
    if (!atLeast(hdr, 25)) {
        if (dec) qg->numHosts = qg->numActions = 0;
        return TRUE;
    }
    bool ok = xdr_int(xdrs, &qg->flag) && xdr_time_t(xdrs, &qg->time1) && xdr_time_t(xdrs, &qg->time2) &&
              xdr_int(xdrs, &qg->numHosts) && xdr_int(xdrs, &qg->numActions) &&
              codeString(xdrs, &qg->requestId);
    if (ok && dec) {
        int nh = qg->numHosts, na = qg->numActions;
        qg->numHosts = qg->numActions = 0;
        ok = codeStrings(xdrs, nh, &qg->hosts);
        if (qg->hosts != nullptr) qg->numHosts = nh;
        ok = ok && codeStrings(xdrs, na, &qg->actions);
        if (qg->actions != nullptr) qg->numActions = na;
    } else if (ok) {
        ok = codeStrings(xdrs, qg->numHosts, &qg->hosts) && codeStrings(xdrs, qg->numActions, &qg->actions);
    }
    if (!ok && dec) {
        if (qg->hosts == nullptr) qg->numHosts = 0;
        if (qg->actions == nullptr) qg->numActions = 0;
        clearQgInfo(qg);
    }
    return ok ? TRUE : FALSE;
}

/* ---- Network and affinity allocations ---- */

bool_t xdr_networkAlloc(XDR *xdrs, struct networkAlloc *na, TAVHeader *) {
    if (xdrs == nullptr || na == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(na->name);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) na->name = nullptr;
    return xdr_int(xdrs, &na->value) && codeString(xdrs, &na->name);
}

int xdrsize_networkAlloc(const struct networkAlloc *na) {
    if (na == nullptr) return 0;
    return 12 + r4(na->name);
}

bool_t xdr_taskAffinityAlloc(XDR *xdrs, struct taskAffinityAlloc *ta, TAVHeader *hdr) {
    /* The free pass needs no header. */
    if (xdrs == nullptr || ta == nullptr || (hdr == nullptr && xdrs->x_op != XDR_FREE)) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(ta->text);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) ta->text = nullptr;
    if (codeString(xdrs, &ta->text) && xdr_int(xdrs, &ta->taskWord) && xdr_int(xdrs, &ta->word1) &&
        xdr_int(xdrs, &ta->word2) && xdr_int(xdrs, &ta->word3) && xdr_int(xdrs, &ta->word4))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) FREEUP(ta->text);
    return FALSE;
}

namespace {

void freeHostAffinity(struct hostAffinityAlloc *ha) {
    FREEUP(ha->host);
    for (int i = 0; ha->tasks != nullptr && i < ha->numTasks; i++)
        FREEUP(ha->tasks[i].text);
    FREEUP(ha->tasks);
    ha->numTasks = 0;
}

} // namespace

bool_t xdr_hostAffinityAlloc(XDR *xdrs, struct hostAffinityAlloc *ha, TAVHeader *hdr) {
    /* The free pass needs no header. */
    if (xdrs == nullptr || ha == nullptr || (hdr == nullptr && xdrs->x_op != XDR_FREE)) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeHostAffinity(ha);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) ha->host = nullptr, ha->tasks = nullptr;
    bool ok = codeString(xdrs, &ha->host) && xdr_int(xdrs, &ha->numTasks) && xdr_float(xdrs, &ha->value);
    if (ok && dec && ha->numTasks != 0) {
        ok = ha->numTasks > 0 &&
             (ha->tasks = allocCounted<struct taskAffinityAlloc>(xdrs, ha->numTasks, 28)) != nullptr;
    } else if (ok && !dec && ha->numTasks > 0 && ha->tasks == nullptr) {
        return FALSE;
    }
    for (int i = 0; ok && i < ha->numTasks; i++)
        ok = xdr_arrayElement(xdrs, &ha->tasks[i], hdr, (xdrFunc_t)xdr_taskAffinityAlloc, nullptr);
    if (!ok && dec) {
        if (ha->tasks == nullptr) ha->numTasks = 0;
        freeHostAffinity(ha);
    }
    return ok ? TRUE : FALSE;
}

/* The affinity requirement tree: each level is a count and its entries as
 * length-framed elements; a failed decode frees the level's array. */
bool_t xdr_hRusage(XDR *xdrs, struct hRusage *hr, TAVHeader *hdr) {
    if (xdrs == nullptr || hr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(hr->hostName);
        xdr_PKVPs(xdrs, &hr->pkvps, hdr);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(hr, 0, sizeof *hr);
    int mem = 0, swap = 0;
    if (!dec) {
        bool big = hr->mem > INT_MAX || hr->swap > INT_MAX;
        mem = hr->mem > INT_MAX ? 0 : (int)hr->mem;
        swap = hr->swap > INT_MAX ? 0 : (int)hr->swap;
        if (big && hdr != nullptr) hdr->reserved0 = (int16_t)(hdr->reserved0 | HRUSAGE_MEM64);
    }
    bool ok = xdr_var_string(xdrs, &hr->hostName) && xdr_int(xdrs, &mem) && xdr_int(xdrs, &swap) &&
              xdr_rusage_time_low_half(xdrs, &hr->utime, hdr) &&
              xdr_rusage_time_low_half(xdrs, &hr->stime, hdr);
    if (ok && dec) {
        hr->mem = mem;
        hr->swap = swap;
    }
    if (ok && atLeast(hdr, 24)) ok = xdr_PKVPs(xdrs, &hr->pkvps, hdr);
    if (ok)
        ok = xdr_rusage_time_high_half(xdrs, &hr->utime, hdr) &&
             xdr_rusage_time_high_half(xdrs, &hr->stime, hdr);
    if (ok && (!dec || (hdr != nullptr && (hdr->reserved0 & HRUSAGE_MEM64)))) {
        uint64_t m = (uint64_t)hr->mem, s = (uint64_t)hr->swap;
        ok = xdr_ulonglong(xdrs, &m) && xdr_ulonglong(xdrs, &s);
        if (ok && dec) {
            hr->mem = (int64_t)m;
            hr->swap = (int64_t)s;
        }
    }
    if (!ok && dec) {
        FREEUP(hr->hostName);
        xdr_tavfree((xdrFunc_t)xdr_PKVPs, &hr->pkvps, hdr);
    }
    return ok ? TRUE : FALSE;
}
