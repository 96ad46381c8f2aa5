/* Job-information queries and the per-host usage record. */
#include "batch/tvq.proto/tvq.jobreq.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

int r4(const char *s) {
    return s != nullptr ? ((int)strlen(s) + 1) & ~3 : 0;
}

bool atLeast(const TAVHeader *hdr, int v) {
    return hdr != nullptr && hdr->version >= v;
}

/* Extension keys a decoded classic query keeps; the others mean nothing
 * to a query and are dropped. */
const int keptQueryKeys[] = {1003, 1005, 1009, 1012, 1013, 1015, 1016, 1017, 1022, 1024, 1026,
                             1029, 1030, 1031, 1032, 1033, 1042, 1043, 1058, 1059, 1060, 1078,
                             1079, 1080, 1081, 1082, 1088, 1089, 1090, 1092, 1101, 1102};

bool keptQueryKey(int key) {
    for (int k : keptQueryKeys)
        if (k == key) return true;
    return false;
}

void freeJobInfoReq(struct jobInfoReq *req) {
    for (char **s :
         {&req->userName, &req->jobName, &req->queue, &req->host, &req->app, &req->jobDescription,
          &req->jobGroup, &req->projectName, &req->licenseProject, &req->sla, &req->clusterName, &req->rsvId})
        FREEUP(*s);
    freeSubmitExt(&req->submitExt);
}

bool emptyIfNull(char **s) {
    if (*s == nullptr) *s = strdup("");
    return *s != nullptr;
}

/* Fills the query's id/string set in the order the master reads it. */
bool fillReqSet(const struct jobInfoReq *req, id_VarStringSet *set) {
    if (add_VarStringSet(set, JOBINFOREQ_ID_DESCRIPTION, req->jobDescription) != 1) return false;
    if (req->submitExt != nullptr)
        for (int i = 0; i < req->submitExt->num; i++)
            if (add_VarStringSet(set, req->submitExt->keys[i], req->submitExt->values[i]) != 1) return false;
    return add_VarStringSet(set, JOBINFOREQ_ID_PROJECT, req->projectName) == 1 &&
           add_VarStringSet(set, JOBINFOREQ_ID_JOBGROUP, req->jobGroup) == 1 &&
           add_VarStringSet(set, JOBINFOREQ_ID_SLA, req->sla) == 1 &&
           add_VarStringSet(set, JOBINFOREQ_ID_LICPROJECT, req->licenseProject) == 1 &&
           add_VarStringSet(set, JOBINFOREQ_ID_RSVID, req->rsvId) == 1;
}

/* Takes the decoded set apart into the query's fields; the strings the
 * fields take over are cleared in the set. */
bool takeReqSet(struct jobInfoReq *req, id_VarStringSet *set) {
    for (int i = 0; i < set->setC; i++) {
        id_VarString *e = &set->idVarStringV[i];
        char **field = nullptr;
        switch (e->id) {
        case JOBINFOREQ_ID_DESCRIPTION: field = &req->jobDescription; break;
        case JOBINFOREQ_ID_PROJECT: field = &req->projectName; break;
        case JOBINFOREQ_ID_JOBGROUP: field = &req->jobGroup; break;
        case JOBINFOREQ_ID_SLA: field = &req->sla; break;
        case JOBINFOREQ_ID_LICPROJECT: field = &req->licenseProject; break;
        case JOBINFOREQ_ID_RSVID: field = &req->rsvId; break;
        default:
            if (keptQueryKey(e->id) && add_pair2submit_ext(&req->submitExt, e->id, e->varString) != 0)
                return false;
            continue;
        }
        free(*field);
        *field = e->varString;
        e->varString = nullptr;
    }
    return true;
}

} // namespace

bool_t xdr_jobInfoReq(XDR *xdrs, struct jobInfoReq *req, TAVHeader *hdr) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeJobInfoReq(req);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        memset(req, 0, sizeof *req);
    }
    int jobNum = 0, arrayIdx = 0;
    if (!dec) jobId64To32(req->jobId, &jobNum, &arrayIdx);
    id_VarStringSet set;
    set.setC = 0;
    bool ok = xdr_var_string(xdrs, &req->userName) && xdr_int(xdrs, &jobNum) &&
              xdr_int(xdrs, &req->options) && xdr_var_string(xdrs, &req->queue) &&
              xdr_var_string(xdrs, &req->host) && xdr_var_string(xdrs, &req->jobName);
    if (ok && atLeast(hdr, 8)) ok = xdr_int(xdrs, &arrayIdx);
    if (ok && dec) jobId32To64(&req->jobId, jobNum, atLeast(hdr, 8) ? arrayIdx : 0);
    if (ok && atLeast(hdr, 17)) ok = xdr_var_string(xdrs, &req->app);
    /* The encoder fills the set whatever the version, so a query that could
     * not travel to a newer master fails here too. */
    if (ok && !dec) ok = fillReqSet(req, &set);
    if (ok && atLeast(hdr, 23)) {
        ok = xdr_id_VarStringSet(xdrs, &set);
        if (ok && dec) ok = takeReqSet(req, &set);
    }
    freeId_VarStringSet(&set);
    if (ok && atLeast(hdr, 26)) ok = xdr_var_string(xdrs, &req->clusterName);
    if (ok && atLeast(hdr, 34)) ok = xdr_int(xdrs, &req->options2) && xdr_int(xdrs, &req->reasonLevel);
    if (ok && dec)
        for (char **s : {&req->app, &req->jobDescription, &req->projectName, &req->jobGroup, &req->sla,
                         &req->licenseProject, &req->rsvId, &req->clusterName})
            if (!emptyIfNull(s)) {
                tvqerrno = TVQE_NO_MEM;
                ok = false;
                break;
            }
    if (!ok && dec) freeJobInfoReq(req);
    return ok ? TRUE : FALSE;
}

bool_t xdr_jobInfoQuery(XDR *xdrs, struct jobInfoQuery *q, TAVHeader *hdr) {
    if (xdrs == nullptr || q == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(q->cols);
        q->numCols = 0;
        FREEUP(q->queryText);
        freeSubmitExt(&q->ext);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) memset(q, 0, sizeof *q);
    if (!xdr_int(xdrs, &q->numCols)) return FALSE;
    if (dec && q->numCols > 0) {
        q->cols = (int64_t *)tq_xdrAlloc(xdrs, q->numCols, 4, TQ_XDR_MAX_COUNT, sizeof(int64_t), 0);
        if (q->cols == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            q->numCols = 0;
            return FALSE;
        }
    } else if (!dec && q->numCols > 0 && q->cols == nullptr) {
        return FALSE;
    }
    bool ok = true;
    for (int i = 0; ok && i < q->numCols; i++) {
        int col = dec ? 0 : (int)(uint32_t)(uint64_t)q->cols[i];
        ok = xdr_int(xdrs, &col);
        if (ok && dec) q->cols[i] = col;
    }
    if (ok) {
        /* An absent selection text travels as the empty one. */
        char *empty = (char *)"";
        char **text = !dec && q->queryText == nullptr ? &empty : &q->queryText;
        ok = xdr_var_string(xdrs, text);
    }
    if (ok && atLeast(hdr, 26)) {
        id_VarStringSet set;
        set.setC = 0;
        if (!dec && q->ext != nullptr)
            for (int i = 0; ok && i < q->ext->num; i++)
                ok = add_VarStringSet(&set, q->ext->keys[i], q->ext->values[i]) == 1;
        if (ok) ok = xdr_id_VarStringSet(xdrs, &set);
        for (int i = 0; ok && dec && i < set.setC; i++)
            ok = add_pair2submit_ext(&q->ext, set.idVarStringV[i].id, set.idVarStringV[i].varString) == 0;
        freeId_VarStringSet(&set);
    }
    if (!ok && dec) {
        FREEUP(q->cols);
        q->numCols = 0;
        FREEUP(q->queryText);
        freeSubmitExt(&q->ext);
    }
    return ok ? TRUE : FALSE;
}

int sizeofJobInfoQuery(const struct jobInfoQuery *q) {
    if (q == nullptr) return 0;
    return 36 + 12 * (q->numCols > 0 ? q->numCols : 0) + r4(q->queryText) + 8 + xdrsize_submit_ext(q->ext);
}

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

int xdrsize_hRusage(const struct hRusage *hr) {
    if (hr == nullptr) return 0;
    return r4(hr->hostName) + 120 + (xdrsize_PKVPs(&hr->pkvps) & ~3);
}

int sizeofGroupInfoReply(const struct groupInfoReply *reply) {
    if (reply == nullptr) return 0;
    int size = 20;
    for (int i = 0; reply->groups != nullptr && i < reply->numGroups; i++) {
        const struct groupInfoEnt *g = &reply->groups[i];
        size += 100 + r4(g->groupName) + 4;
        size += g->groupAdmin != nullptr ? r4(g->groupMember) + 4 + r4(g->groupAdmin) + 8
                                         : r4(g->groupMember) + 12;
        size += 12;
        for (int j = 0; g->userShares != nullptr && j < g->numUserShares; j++)
            size += r4(g->userShares[j].user) + 28;
        for (int j = 0; g->fsPolicy != nullptr && j < g->numFsPolicy; j++)
            size += r4(g->fsPolicy[j]) + 8;
    }
    return size;
}

int xdrsize_longId(const int64_t *) {
    return 8;
}

int xdrsize_qgInfo(const struct qgInfo *qg) {
    if (qg == nullptr) return 0;
    int n = 96 + r4(qg->requestId) + 4;
    for (int i = 0; qg->hosts != nullptr && i < qg->numHosts; i++)
        n += r4(qg->hosts[i]) + 8;
    n += 4;
    for (int i = 0; qg->actions != nullptr && i < qg->numActions; i++)
        n += r4(qg->actions[i]) + 8;
    return n;
}

int xdrsize_debugReq(const struct debugReq *req) {
    if (req == nullptr) return 0;
    return 24 + r4(req->hostName) + 8 + r4(req->logFileName) + 8 + r4(req->logClassStr);
}
