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
#include "batch/tvq.proto/tvq.xdrkit.int.h"
#include "batch/tvq.query/tvq.jobid.h"

namespace {

// A null string counts as 0, so the size functions below can pass optional texts without testing
// them first.
int r4(const char *s) {
    return s != nullptr ? ((int)strlen(s) + 1) & ~3 : 0;
}

// A null header counts as too old for every version, so the fields gated on it are skipped instead
// of the call failing.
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

// Serves both the XDR_FREE call and the cleanup of a failed decode, so it has to cope with a
// request that is only partly filled. The request structure itself stays with the caller.
void freeJobInfoReq(struct jobInfoReq *req) {
    for (char **s :
         {&req->userName, &req->jobName, &req->queue, &req->host, &req->app, &req->jobDescription,
          &req->jobGroup, &req->projectName, &req->licenseProject, &req->sla, &req->clusterName, &req->rsvId})
        FREEUP(*s);
    freeSubmitExt(&req->submitExt);
}

// Leaves an existing string alone. False means only one thing: the replacement could not be
// allocated.
bool emptyIfNull(char **s) {
    if (*s == nullptr) *s = strdup("");
    return *s != nullptr;
}

/* Fills the query's id/string set in the order the master reads it. */
bool fillReqSet(const struct jobInfoReq *req, id_VarStringSet *set) {
    // Each add reports success as 1, not as 0 or a boolean, hence the explicit comparisons. The
    // extension pairs go between the description and the project name.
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
    // Entries are matched by id, not by position, so the decoder does not depend on the order
    // fillReqSet uses.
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
            // Here the string is not cleared in the set, unlike the named fields below, so
            // releasing it remains the job of whoever frees the set.
            if (keptQueryKey(e->id) && add_pair2submit_ext(&req->submitExt, e->id, e->varString) != 0)
                return false;
            continue;
        }
        // If an id occurs twice, the later string wins and the earlier one is released here. On
        // the first occurrence the field is still null from the caller's memset and free does
        // nothing.
        free(*field);
        *field = e->varString;
        // Ownership has moved to the field. Without this the caller's freeId_VarStringSet would
        // release the same string again.
        e->varString = nullptr;
    }
    return true;
}

} // namespace

// Codes a classic job query in all three XDR modes. Fields are positional and each later group is
// gated on the header version, so the statement order is the wire format: a new field can only
// follow the existing ones under a higher version.
bool_t xdr_jobInfoReq(XDR *xdrs, struct jobInfoReq *req, TAVHeader *hdr) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeJobInfoReq(req);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        // Wipes the request without releasing it, so strings from an earlier decode must be freed
        // by the caller first. The zeroed pointers are what make the cleanup at the end valid
        // after a failure part-way.
        memset(req, 0, sizeof *req);
    }
    int jobNum = 0, arrayIdx = 0;
    // The 64-bit job ID travels as two ints, the job number here and the array index further on.
    // They are split before anything is written.
    if (!dec) jobId64To32(req->jobId, &jobNum, &arrayIdx);
    id_VarStringSet set;
    set.setC = 0;
    bool ok = xdr_var_string(xdrs, &req->userName) && tq_xdrInt(xdrs, &jobNum) &&
              tq_xdrInt(xdrs, &req->options) && xdr_var_string(xdrs, &req->queue) &&
              xdr_var_string(xdrs, &req->host) && xdr_var_string(xdrs, &req->jobName);
    if (ok && atLeast(hdr, 8)) ok = tq_xdrInt(xdrs, &arrayIdx);
    // Below version 8 no index is on the wire, so the ID is built with index 0.
    if (ok && dec) jobId32To64(&req->jobId, jobNum, atLeast(hdr, 8) ? arrayIdx : 0);
    if (ok && atLeast(hdr, 17)) ok = xdr_var_string(xdrs, &req->app);
    /* The encoder fills the set whatever the version, so a query that could
     * not travel to a newer master fails here too. */
    if (ok && !dec) ok = fillReqSet(req, &set);
    if (ok && atLeast(hdr, 23)) {
        ok = xdr_id_VarStringSet(xdrs, &set);
        if (ok && dec) ok = takeReqSet(req, &set);
    }
    // Runs on success and failure alike. The strings that takeReqSet handed to fields were nulled
    // in the set, so only the remaining ones are released.
    freeId_VarStringSet(&set);
    if (ok && atLeast(hdr, 26)) ok = xdr_var_string(xdrs, &req->clusterName);
    if (ok && atLeast(hdr, 34)) ok = tq_xdrInt(xdrs, &req->options2) && tq_xdrInt(xdrs, &req->reasonLevel);
    // Fields that an older sender lacks are still null here. They become empty strings, so after a
    // successful decode readers can use these eight without a null test. For example, a version 8
    // query carries no app and ends up with "".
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

// Codes the column-based query: column count, columns, selection text and, from version 26, the
// extension pairs. As in xdr_jobInfoReq, a decode overwrites the structure without freeing what it
// held.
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
    // A plain return is enough, as a decoder has allocated nothing yet. A negative count is not
    // rejected: it allocates no array and the column loop does not run.
    if (!tq_xdrInt(xdrs, &q->numCols)) return FALSE;
    if (dec && q->numCols > 0) {
        q->cols = (int64_t *)tq_xdrAlloc(xdrs, q->numCols, 4, TQ_XDR_MAX_COUNT, sizeof(int64_t), 0);
        if (q->cols == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            // Keeps count and array in step, so that no later loop walks a null array.
            q->numCols = 0;
            return FALSE;
        }
    } else if (!dec && q->numCols > 0 && q->cols == nullptr) {
        // A positive count without an array cannot be encoded. The count is already in the stream
        // by now, so the caller must discard the output.
        return FALSE;
    }
    bool ok = true;
    for (int i = 0; ok && i < q->numCols; i++) {
        // Columns are 64 bits wide in memory but 32 on the wire: the encoder sends the low half
        // and the decoder sign-extends it. 0x100000005 would arrive as 5, while -1 survives the
        // trip.
        int col = dec ? 0 : (int)(uint32_t)(uint64_t)q->cols[i];
        ok = tq_xdrInt(xdrs, &col);
        if (ok && dec) q->cols[i] = col;
    }
    if (ok) {
        /* An absent selection text travels as the empty one. */
        char *empty = (char *)"";
        char **text = !dec && q->queryText == nullptr ? &empty : &q->queryText;
        ok = xdr_var_string(xdrs, text);
    }
    if (ok && atLeast(hdr, 26)) {
        // The extension list is carried as an id/string set built just for the call. In contrast
        // to the classic query, keys are not filtered on decode: each decoded pair is added to the
        // list.
        id_VarStringSet set;
        set.setC = 0;
        if (!dec && q->ext != nullptr)
            for (int i = 0; ok && i < q->ext->num; i++)
                ok = add_VarStringSet(&set, q->ext->keys[i], q->ext->values[i]) == 1;
        if (ok) ok = xdr_id_VarStringSet(xdrs, &set);
        for (int i = 0; ok && dec && i < set.setC; i++)
            ok = add_pair2submit_ext(&q->ext, set.idVarStringV[i].id, set.idVarStringV[i].varString) == 0;
        // Reached after failures as well, since the steps above only clear ok and do not return.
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

// Works from fixed allowances, not by encoding. Two columns and no text give 36 + 24 + 0 + 8 = 68,
// plus the extension list. A negative column count is taken as 0.
int sizeofJobInfoQuery(const struct jobInfoQuery *q) {
    if (q == nullptr) return 0;
    return 36 + 12 * (q->numCols > 0 ? q->numCols : 0) + r4(q->queryText) + 8 + xdrsize_submit_ext(q->ext);
}

// Codes one host's usage. Memory and swap travel as ints first and again as 64-bit values at the
// end, with a header bit telling the decoder whether to read the second pair.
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
        // A value beyond INT_MAX goes out as 0 in its int slot: 3000000000 is sent as 0 here and
        // in full in the trailing pair. INT_MAX itself still fits.
        bool big = hr->mem > INT_MAX || hr->swap > INT_MAX;
        mem = hr->mem > INT_MAX ? 0 : (int)hr->mem;
        swap = hr->swap > INT_MAX ? 0 : (int)hr->swap;
        // The bit is set while the body is being encoded, so header bytes produced before this
        // call would lack it.
        if (big && hdr != nullptr) hdr->reserved0 = (int16_t)(hdr->reserved0 | HRUSAGE_MEM64);
    }
    // Each time value is split: the low halves come here and the high halves after the pair list,
    // so both calls are needed to complete utime and stime.
    bool ok = xdr_var_string(xdrs, &hr->hostName) && tq_xdrInt(xdrs, &mem) && tq_xdrInt(xdrs, &swap) &&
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
    // The encoder writes the pair even for small values, because the bit belongs to the whole
    // header: a later host may still set it, and the decoder then reads the pair for each host,
    // including those already written.
    if (ok && (!dec || (hdr != nullptr && (hdr->reserved0 & HRUSAGE_MEM64)))) {
        uint64_t m = (uint64_t)hr->mem, s = (uint64_t)hr->swap;
        ok = xdr_ulonglong(xdrs, &m) && xdr_ulonglong(xdrs, &s);
        if (ok && dec) {
            hr->mem = (int64_t)m;
            hr->swap = (int64_t)s;
        }
    }
    // After a failed decode the record owns nothing, so packHosts does not have to clean up the
    // entry that failed.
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

// Adds fixed allowances to the string sizes. An empty reply gives 20; one group with no strings,
// shares or policies adds 100 + 4 + 12 + 12, giving 148. A null array counts as empty whatever its
// count says.
int sizeofGroupInfoReply(const struct groupInfoReply *reply) {
    if (reply == nullptr) return 0;
    int size = 20;
    for (int i = 0; reply->groups != nullptr && i < reply->numGroups; i++) {
        const struct groupInfoEnt *g = &reply->groups[i];
        size += 100 + r4(g->groupName) + 4;
        // Both branches add the same fixed 12; they differ only in the size of the administrator
        // text.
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

// A job ID has a fixed size, so the argument is not read and may be null.
int xdrsize_longId(const int64_t *) {
    return 8;
}

// The fixed parts come to 96 + 4 + 4 = 104, and each host or action adds 8 to its string size, so
// a host "abc" adds 4 + 8 = 12.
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

// The fixed parts come to 24 + 8 + 8 = 40; null strings add nothing.
int xdrsize_debugReq(const struct debugReq *req) {
    if (req == nullptr) return 0;
    return 24 + r4(req->hostName) + 8 + r4(req->logFileName) + 8 + r4(req->logClassStr);
}

/* ---- Job modification ---- */

namespace {

// Shared by the XDR_FREE call and the failed decode. The XDR_FREE branch runs before the header is
// checked, so hdr may be null here.
void releaseModifyReq(struct modifyReq *req, TAVHeader *hdr) {
    FREEUP(req->jobIdStr);
    FREEUP(req->jobIds);
    req->numJobIds = 0;
    XDR f;
    // The nested submission is released by its own codec, which needs a stream in free mode. No
    // bytes are read or written, hence the null buffer of length 0.
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_submitReq(&f, &req->submitReq, hdr);
    xdr_destroy(&f);
}

bool_t modifySubmitReq(XDR *xdrs, struct submitReq *req, TAVHeader *hdr) {
    return xdr_submitReq(xdrs, req, hdr);
}

} // namespace

// Codes a job modification. A decoder frees whatever jobIdStr and jobIds hold instead of wiping
// the structure, so before the first decode both must be null or point to heap storage.
bool_t xdr_modifyReq(XDR *xdrs, struct modifyReq *req, TAVHeader *hdr) {
    using namespace tvqkit;
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (isFree(xdrs)) {
        releaseModifyReq(req, hdr);
        return TRUE;
    }
    if (hdr == nullptr) return FALSE;
    bool dec = isDec(xdrs);
    if (dec) {
        /* What an earlier decode left is released; the fields an older
         * sender lacks get their defaults. */
        FREEUP(req->jobIdStr);
        FREEUP(req->jobIds);
        req->numJobIds = 0;
        req->delOptions2 = req->delOptions3 = req->delOptions4 = 0;
    }
    int num = 0, idx = 0;
    if (!dec) jobId64To32(req->jobId, &num, &idx);
    // The submission goes through xdr_arrayElement as a separate element, with the modification's
    // own versioned fields following it.
    bool ok = tq_xdrInt(xdrs, &num) && tq_xdrInt(xdrs, &req->delOptions) &&
              xdr_arrayElement(xdrs, &req->submitReq, hdr, (xdrFunc_t)modifySubmitReq, nullptr);
    if (ok && from(xdrs, hdr, 6)) ok = xdr_VAR_stringA(xdrs, &req->jobIdStr);
    if (ok && from(xdrs, hdr, 8)) ok = tq_xdrInt(xdrs, &req->delOptions2);
    if (ok && readFrom(xdrs, hdr, 8)) ok = tq_xdrInt(xdrs, &idx);
    if (ok && from(xdrs, hdr, 17)) ok = tq_xdrInt(xdrs, &req->delOptions3);
    if (ok && readFrom(xdrs, hdr, 25)) ok = tq_xdrInt(xdrs, &req->delOptions4);
    if (ok && from(xdrs, hdr, 34))
        ok = tq_xdrInt(xdrs, &req->numJobIds) && jobIdList(xdrs, req->numJobIds, &req->jobIds, hdr);
    if (ok && dec) {
        // The index was read much later than the job number, so the ID can only be joined once all
        // fields are in. Below version 8 the index is forced to 0.
        jobId32To64(&req->jobId, num, tvqXdrFrom(hdr, 8) ? idx : 0);
        // A sender that gave no ID text gets one rendered from the numeric ID. It is duplicated
        // because jobIdStr is released with the request and so must be heap storage.
        if (req->jobIdStr == nullptr && (req->jobIdStr = strdup(tvq_jobid2str(req->jobId))) == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            ok = false;
        }
    }
    if (!ok && dec) releaseModifyReq(req, hdr);
    return ok ? TRUE : FALSE;
}

/* ---- Job signals ---- */

namespace {

/* Checkpoint, delete and the kill-and-requeue signal carry a period and
 * flags. */
bool signalHasPeriod(int sig) {
    // The encoder and the decoder both decide by this test, so changing the list of signals
    // changes the wire format.
    return sig == -1 || sig == -3 || sig == -27;
}

} // namespace

// Codes a signal request. The fields present depend on the signal value, the header version and a
// header bit, so the same tests must hold on both sides.
bool_t xdr_signalReq(XDR *xdrs, struct signalReq *req, TAVHeader *hdr) {
    using namespace tvqkit;
    if (!begin(xdrs, req, hdr)) return FALSE;
    if (isFree(xdrs)) {
        // The pair list is released without looking at the version or the header bit, which matter
        // only for what travels.
        countedRecs(xdrs, &req->numKvs, &req->kvs, 12, xdr_keyVal, hdr);
        return end(xdrs, req, hdr, true, xdr_signalReq);
    }
    int num = 0, idx = 0;
    if (!isDec(xdrs)) jobId64To32(req->jobId, &num, &idx);
    // The signal value has to come first, because the decoder needs it to know whether a period
    // and flags follow. With signal 9 the stream goes straight on after the job number; with -1
    // both are read.
    bool ok = tq_xdrInt(xdrs, &req->sigValue) && tq_xdrInt(xdrs, &num);
    if (ok && signalHasPeriod(req->sigValue))
        ok = xdr_time_t(xdrs, &req->chkPeriod) && tq_xdrInt(xdrs, &req->actFlags);
    if (ok && from(xdrs, hdr, 8)) ok = tq_xdrInt(xdrs, &idx);
    // If the sender is older than version 8, idx still has its initial 0 and the ID refers to the
    // job without an index.
    if (ok && isDec(xdrs)) jobId32To64(&req->jobId, num, idx);
    if (ok && from(xdrs, hdr, 24)) ok = tq_xdrInt(xdrs, &req->actValue);
    if (ok && bit34(xdrs, hdr, SIGREQ_HDRBIT_KVS))
        ok = countedRecs(xdrs, &req->numKvs, &req->kvs, 12, xdr_keyVal, hdr);
    return end(xdrs, req, hdr, ok, xdr_signalReq);
}

// A null pair array counts as no pairs, whatever numKvs says. Each pair costs 4 on top of its own
// size.
int xdrsize_signalJobReq(const struct signalReq *req) {
    if (req == nullptr) return 0;
    int n = 8;
    for (int i = 0; req->kvs != nullptr && i < req->numKvs; i++)
        n += 4 + xdrsize_keyVal(&req->kvs[i]);
    return n;
}

/* ---- Job messages and the usage pack ---- */

namespace {

/* src or dest: at most TVQMSG_ADDRLEN bytes into the buffer given (a
 * decoder empties it first); NULL travels as the empty text. */
bool msgAddr(XDR *xdrs, char **s) {
    if (xdrs->x_op == XDR_ENCODE && *s == nullptr) {
        char *empty = (char *)"";
        return tq_xdrString(xdrs, &empty, TVQMSG_ADDRLEN);
    }
    if (xdrs->x_op == XDR_DECODE && *s != nullptr) (*s)[0] = '\0';
    return tq_xdrString(xdrs, s, TVQMSG_ADDRLEN);
}

/* The message header up to dest; the array index comes later. */
bool msgHead(XDR *xdrs, struct tvqMsgHdr *h, int *idx) {
    int num = 0;
    // Only an encoder sets the caller's idx; a decoder leaves it as it was, and the index is read
    // later by msgIndex.
    if (xdrs->x_op == XDR_ENCODE) jobId64To32(h->jobId, &num, idx);
    if (!(tq_xdrInt(xdrs, &h->msgId) && tq_xdrInt(xdrs, &h->userId) && tq_xdrInt(xdrs, &num) &&
          tq_xdrInt(xdrs, &h->type) && msgAddr(xdrs, &h->src) && msgAddr(xdrs, &h->dest)))
        return false;
    // Stores the job number with index 0 for now. msgIndex recovers the number from the low half
    // of this ID, so it has to run after msgHead.
    if (xdrs->x_op == XDR_DECODE) jobId32To64(&h->jobId, num, 0);
    return true;
}

/* The array index from version 8, joined into the header's job ID. */
bool msgIndex(XDR *xdrs, struct tvqMsgHdr *h, int idx, TAVHeader *hdr) {
    if (!tvqXdrFrom(hdr, 8)) return true;
    if (!tq_xdrInt(xdrs, &idx)) return false;
    // For job 1234 with index 5, msgHead has left 1234 with index 0; the mask takes 1234 back out
    // and the two are joined. The index goes into the header only, as idx is a copy.
    if (xdrs->x_op == XDR_DECODE) jobId32To64(&h->jobId, (int)(h->jobId & 0xffffffffLL), idx);
    return true;
}

void freeMsgAddrs(struct tvqMsgHdr *h) {
    if (h == nullptr) return;
    FREEUP(h->src);
    FREEUP(h->dest);
}

} // namespace

// Codes a message whose header structure belongs to the caller: it must be supplied even for a
// decode, and XDR_FREE releases its two addresses but not the structure.
bool_t xdr_tvqMsg(XDR *xdrs, struct tvqMsg *m, TAVHeader *hdr) {
    if (xdrs == nullptr || m == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeMsgAddrs(m->header);
        FREEUP(m->msg);
        return TRUE;
    }
    if (m->header == nullptr || hdr == nullptr) return FALSE;
    bool dec = xdrs->x_op == XDR_DECODE;
    // Drops the old pointer without freeing it, so earlier text must be released beforehand. A
    // null start also lets the cleanup below run when the header fails to decode.
    if (dec) m->msg = nullptr;
    int idx = 0;
    bool ok = msgHead(xdrs, m->header, &idx);
    if (ok) ok = dec ? xdr_var_string(xdrs, &m->msg) : xdr_VAR_stringA(xdrs, &m->msg);
    // The index follows the message text here, whereas xdr_jRusagePack codes it directly after the
    // header. The two layouts are not interchangeable.
    if (ok) ok = msgIndex(xdrs, m->header, idx, hdr);
    if (!ok && dec) FREEUP(m->msg);
    return ok ? TRUE : FALSE;
}

int xdrsize_tvqMsg(const struct tvqMsg *m) {
    if (m == nullptr) return 0;
    int n = 44 + r4(m->msg);
    if (m->header != nullptr) n += r4(m->header->src) + r4(m->header->dest);
    return n;
}

namespace {

const char *const PACK_FN = "xdr_jRusagePack";

bool_t hRusageElem(XDR *xdrs, struct hRusage *hr, TAVHeader *hdr) {
    return xdr_hRusage(xdrs, hr, hdr);
}

bool_t usageExtension(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr) {
    return xdr_jRusageExtension(xdrs, ru, hdr);
}

/* A host's entry is sent only with a known host and a usage figure. */
bool sendableHost(const struct hRusage *hr) {
    // Zero memory is still a usage figure and passes; a negative one means there is none. The
    // literal text "NULL" is treated like a missing name.
    return hr->mem >= 0 && hr->hostName != nullptr && strcmp(hr->hostName, "NULL") != 0;
}

bool packHosts(XDR *xdrs, struct jRusagePackBody *b, TAVHeader *hdr) {
    if (xdrs->x_op == XDR_ENCODE) {
        // The count precedes the entries, so the hosts are tested once to count them and again to
        // send them. Both passes must use the same test, or the decoder would expect a different
        // number of entries.
        int n = 0;
        for (int i = 0; b->hRusage != nullptr && i < b->numHRusage; i++)
            if (sendableHost(&b->hRusage[i])) n++;
        if (!tq_xdrInt(xdrs, &n)) return false;
        for (int i = 0; b->hRusage != nullptr && i < b->numHRusage; i++)
            if (sendableHost(&b->hRusage[i]) &&
                !xdr_arrayElement(xdrs, &b->hRusage[i], hdr, (xdrFunc_t)hRusageElem, nullptr))
                return false;
        return true;
    }
    int n = 0;
    if (!tq_xdrInt(xdrs, &n) || n < 0) return false;
    // With no hosts the array stays null and the count 0, as calloc left them.
    if (n == 0) return true;
    /* a framed entry takes at least 24 bytes */
    b->hRusage = (struct hRusage *)tq_xdrAlloc(xdrs, n, 24, TQ_XDR_MAX_COUNT, sizeof(struct hRusage), 0);
    if (b->hRusage == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    for (int i = 0; i < n; i++) {
        if (!xdr_arrayElement(xdrs, &b->hRusage[i], hdr, (xdrFunc_t)hRusageElem, nullptr)) {
            // Only the entries before i are complete, and xdr_hRusage releases its own failed
            // decode. A failure at the third entry (i = 2) therefore leaves two for freePackBody.
            b->numHRusage = i;
            return false;
        }
    }
    b->numHRusage = n;
    return true;
}

/* The usage's pair list; maxima beyond an int travel in it under their
 * own keys, which never stay in the caller's list. */
bool packPairs(XDR *xdrs, struct jRusagePackBody *b, TAVHeader *hdr) {
    struct jRusage *ru = b->jrusage;
    struct jRusageMax *mx = b->maxRusage;
    bool ok;
    if (xdrs->x_op == XDR_ENCODE) {
        // Remembers the caller's pair count, so that the pairs added for sending can be told apart
        // and removed again.
        int had = ru->KVP.numKVP;
        char text[32];
        // The int slot of such a maximum was sent as 0. A maximum of 5000000000 travels here as
        // the text "5000000000", which the decoder puts back in place of the 0.
        if (mx->mem > INT_MAX) {
            snprintf(text, sizeof text, "%lld", (long long)mx->mem);
            addKVPairs(&ru->KVP, MAXJOBRUSAGE_MEM_KEY, text);
        }
        if (mx->swap > INT_MAX) {
            snprintf(text, sizeof text, "%lld", (long long)mx->swap);
            addKVPairs(&ru->KVP, MAXJOBRUSAGE_SWAP_KEY, text);
        }
        ok = xdr_jruKVP(xdrs, ru, hdr);
        // Done even if the encoding failed, so the caller's list gets its old content back either
        // way.
        for (int i = had; i < ru->KVP.numKVP; i++) {
            FREEUP(ru->KVP.array[i].key);
            FREEUP(ru->KVP.array[i].value);
        }
        ru->KVP.numKVP = had;
        // A list that was empty before also gives up the array allocated for the additions;
        // otherwise the array still holds the caller's pairs.
        if (had == 0) FREEUP(ru->KVP.array);
    } else {
        ok = xdr_jruKVP(xdrs, ru, hdr);
        for (int i = 0; ok && i < ru->KVP.numKVP; i++) {
            const keyValue &kv = ru->KVP.array[i];
            if (kv.key == nullptr || kv.value == nullptr) continue;
            if (strcmp(kv.key, MAXJOBRUSAGE_MEM_KEY) == 0)
                mx->mem = strtoll(kv.value, nullptr, 10);
            else if (strcmp(kv.key, MAXJOBRUSAGE_SWAP_KEY) == 0)
                mx->swap = strtoll(kv.value, nullptr, 10);
        }
        // Each key is removed until the count stops changing, which clears duplicates as well.
        // Starting from -1 guarantees at least one attempt.
        for (const char *key : {MAXJOBRUSAGE_MEM_KEY, MAXJOBRUSAGE_SWAP_KEY})
            for (int before = -1; ok && before != ru->KVP.numKVP;) {
                before = ru->KVP.numKVP;
                removeKVPairs(&ru->KVP, key);
            }
    }
    if (!ok) tq_syslog(LOG_ERR, "%s: %s(%s) failed.", PACK_FN, "xdr_jruKVP", "xdr_jruKVP");
    return ok;
}

// Copes with a body at any stage of construction, as the decoder calls it after a partial
// allocation too. It relies on numHRusage counting only entries that were completely decoded.
void freePackBody(struct jRusagePack *pack, TAVHeader *hdr) {
    struct jRusagePackBody *b = pack->body;
    if (b == nullptr) return;
    if (b->jrusage != nullptr) {
        xdr_tavfree((xdrFunc_t)xdr_jRusage2, b->jrusage, hdr);
        freeKVPairs(&b->jrusage->KVP);
        free(b->jrusage);
    }
    free(b->maxRusage);
    for (int i = 0; b->hRusage != nullptr && i < b->numHRusage; i++)
        xdr_tavfree((xdrFunc_t)xdr_hRusage, &b->hRusage[i], hdr);
    free(b->hRusage);
    free(b);
    // Makes a second release, such as XDR_FREE after a failed decode, return at once.
    pack->body = nullptr;
}

} // namespace

// Codes a job's usage report: message header, usage, maxima, then the hosts, extension and pair
// list as the version allows. The caller supplies the header structure; a decoder allocates the
// body, dropping any earlier body pointer without freeing it.
bool_t xdr_jRusagePack(XDR *xdrs, struct jRusagePack *pack, TAVHeader *hdr) {
    if (xdrs == nullptr || pack == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freePackBody(pack, hdr);
        freeMsgAddrs(pack->header);
        return TRUE;
    }
    if (pack->header == nullptr || hdr == nullptr) return FALSE;
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec)
        pack->body = nullptr;
    else if (pack->body == nullptr || pack->body->jrusage == nullptr || pack->body->maxRusage == nullptr)
        return FALSE;
    int idx = 0;
    bool ok = msgHead(xdrs, pack->header, &idx) && msgIndex(xdrs, pack->header, idx, hdr);
    if (ok && dec) {
        pack->body = (struct jRusagePackBody *)calloc(1, sizeof(struct jRusagePackBody));
        if (pack->body != nullptr) {
            pack->body->jrusage = (struct jRusage *)calloc(1, sizeof(struct jRusage));
            pack->body->maxRusage = (struct jRusageMax *)calloc(1, sizeof(struct jRusageMax));
        }
        if (pack->body == nullptr || pack->body->jrusage == nullptr || pack->body->maxRusage == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            freePackBody(pack, hdr);
            return FALSE;
        }
    }
    // The body is allocated only after the header was read, so a decoder failing before that has
    // no body to release.
    if (!ok) return FALSE;
    struct jRusagePackBody *b = pack->body;
    struct jRusageMax *mx = b->maxRusage;
    // For a decoder the maxima are still zero from calloc, and these locals merely receive the
    // ints. For an encoder a value that does not fit becomes 0, and packPairs carries it in full
    // from version 34.
    int mem = mx->mem > INT_MAX ? 0 : (int)mx->mem;
    int swap = mx->swap > INT_MAX ? 0 : (int)mx->swap;
    ok = xdr_jRusage2(xdrs, b->jrusage, hdr) && tq_xdrInt(xdrs, &mem) && tq_xdrInt(xdrs, &swap) &&
         xdr_rusage_time_low_half(xdrs, &mx->utime, hdr) && xdr_rusage_time_low_half(xdrs, &mx->stime, hdr) &&
         tq_xdrInt(xdrs, &mx->i1) && tq_xdrInt(xdrs, &mx->i2) && tq_xdrInt(xdrs, &mx->i3) &&
         tq_xdrInt(xdrs, &b->last);
    if (ok && dec) {
        // Must come before packPairs, which may replace these ints with the full values from the
        // pair list.
        mx->mem = mem;
        mx->swap = swap;
    }
    if (ok && tvqXdrFrom(hdr, 24)) ok = packHosts(xdrs, b, hdr);
    if (ok && tvqXdrFrom(hdr, 30)) {
        ok = xdr_arrayElement(xdrs, b->jrusage, hdr, (xdrFunc_t)usageExtension, nullptr);
        if (!ok)
            tq_syslog(LOG_ERR, "%s: %s(%s) failed.", PACK_FN, "xdr_arrayElement", "xdr_jRusageExtension");
    }
    if (ok && tvqXdrFrom(hdr, 34)) ok = packPairs(xdrs, b, hdr);
    // The high halves close the record, after all the versioned parts, and complete the times
    // whose low halves were read with the maxima.
    if (ok)
        ok = xdr_rusage_time_high_half(xdrs, &mx->utime, hdr) &&
             xdr_rusage_time_high_half(xdrs, &mx->stime, hdr);
    // Releases the body only; the addresses decoded into the header stay there until the caller's
    // XDR_FREE.
    if (!ok && dec) freePackBody(pack, hdr);
    return ok ? TRUE : FALSE;
}
