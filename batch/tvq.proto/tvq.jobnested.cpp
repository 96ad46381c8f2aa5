/* Records nested in job records and submission requests. */
#include "batch/tvq.proto/tvq.jobnested.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobhead.h"

namespace {

// Rounds the length plus one down to a multiple of 4, which can be less than the padded string
// takes on the wire. Each size function therefore adds 8 beside it: 4 for the length word and up
// to 4 for the gap. For 5 characters this gives 4, and 8 + 4 = 12 matches the length word plus 8
// padded bytes. A null string counts 0, and the 8 still covers the empty string sent for it.
int r4(const char *s) {
    return s != nullptr ? ((int)strlen(s) + 1) & ~3 : 0;
}

// A missing header counts as a peer too old for the asked version.
bool atLeast(const TAVHeader *hdr, int v) {
    return hdr != nullptr && hdr->version >= v;
}

/* A decoded count, checked against what the stream can still hold. */
template <typename T> T *allocCounted(XDR *xdrs, int count, unsigned wireMin) {
    // Null is the answer both for an empty list and for a refused or failed allocation, so callers
    // test for a count above 0 before they take null as an error. They turn negative counts away
    // themselves.
    if (count <= 0) return nullptr;
    return (T *)tq_xdrAlloc(xdrs, count, wireMin, TQ_XDR_MAX_COUNT, sizeof(T), 0);
}

/* A string that may be absent on encode travels as "". */
bool_t codeString(XDR *xdrs, char **s) {
    // The substitute goes through a local pointer, so the caller's member stays null after the
    // encode.
    if (xdrs->x_op == XDR_ENCODE && *s == nullptr) {
        char *empty = (char *)"";
        return xdr_var_string(xdrs, &empty);
    }
    return xdr_var_string(xdrs, s);
}

// Gives the codecs one wording for a failed field. Many callers use it on the left of a comma
// expression whose right side is false, which logs and fails in one statement.
void logFail(const char *fn, const char *call, const char *field) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, call, field);
}

/* The codecs work on records their callers hold (often inside a bigger
 * record), so they release what a record owns and leave the record itself
 * in place, empty. */
void clearPendingReasonInfo(struct pendingReasonInfo *p) {
    // The refs arrays hang off the entries, so they go before the entry array does, and the count
    // is cleared only after the loop has used it. Null refs are fine for free, which lets this run
    // over entries a failed decode never reached, provided the array started out zeroed.
    for (int i = 0; p->refEntries != nullptr && i < p->numRefEntries; i++)
        free(p->refEntries[i].refs);
    FREEUP(p->refEntries);
    p->numRefEntries = 0;
    FREEUP(p->reasonMsg);
}

// Tolerates a count whose list is null, as left when a decode stops between reading the counts and
// building the lists. The flag and the two times own no storage and keep their values.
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

// Takes the count and the list by address so that both are emptied together; a count left behind
// with a null list would make a later encode refuse or misread the record.
void freeKeyVals(int *count, struct keyVal **kvs) {
    for (int i = 0; *kvs != nullptr && i < *count; i++) {
        free((*kvs)[i].key);
        free((*kvs)[i].val);
    }
    FREEUP(*kvs);
    *count = 0;
}

// Releases what a GPU record owns but not the record, because some records are members or locals
// of the caller and others are heap blocks that freeGPUHostData frees itself. The three job id
// arrays are freed whatever their counts say, so a negative count from a bad packet does no harm
// here.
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

// Codes a count and then each 64-bit job id as two 32-bit integers, the job number and the array
// index. A decode that fails part way leaves the array in the record, and xdr_gpuData releases it
// through freeGpuData.
bool codeJobIds(XDR *xdrs, int *count, int64_t **ids, const char *countName, const char *what) {
    const char *fn = "xdr_gpuExtData";
    if (!tq_xdrInt(xdrs, count)) {
        logFail(fn, "xdr_int", countName);
        return false;
    }
    // The pointer is cleared before the count is judged, so a refused count leaves nothing stale
    // to free. Each id needs at least 8 bytes, two integers of 4, which bounds the count by what
    // the stream still holds: 100 ids need 800 bytes.
    if (xdrs->x_op == XDR_DECODE) {
        *ids = nullptr;
        if (*count < 0) return false;
        if (*count > 0 && (*ids = allocCounted<int64_t>(xdrs, *count, 8)) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
            *count = 0;
            return false;
        }
    } else if (*count > 0 && *ids == nullptr) {
        // An encoder whose count has no list behind it fails here instead of reading through null.
        return false;
    }
    for (int i = 0; i < *count; i++) {
        // Both halves start at 0 so that the failure text below has defined values to print when a
        // decode stops at the first of them.
        int num = 0, idx = 0;
        if (xdrs->x_op == XDR_ENCODE) jobId64To32((*ids)[i], &num, &idx);
        if (!tq_xdrInt(xdrs, &num) || !tq_xdrInt(xdrs, &idx)) {
            char field[64];
            snprintf(field, sizeof field, "%s[%d]:%d:%d", what, i, num, idx);
            logFail(fn, "xdr_int", field);
            return false;
        }
        if (xdrs->x_op == XDR_DECODE) jobId32To64(&(*ids)[i], num, idx);
    }
    return true;
}

// Codes the model, five integers, the socket id and then the link mask with its two counters. A
// decode expects a zeroed record, which xdr_gpuData provides with calloc, and leaves its partial
// strings and mask to that caller on failure.
bool codeBasic(XDR *xdrs, struct gpuBasicData *b) {
    const char *fn = "xdr_gpuBasicData";
    if (!codeString(xdrs, &b->model)) return logFail(fn, "xdr_var_string", "model"), false;
    // The rows stand in wire order, so moving one changes the format for all peers.
    const struct {
        int *v;
        const char *name;
    } ints[] = {{&b->mtotal, "mtotal"},
                {&b->major_factor, "major_factor"},
                {&b->minor_factor, "minor_factor"},
                {&b->avail_mem, "avail_mem"},
                {&b->rsv_mem, "rsv_mem"}};
    for (const auto &f : ints)
        if (!tq_xdrInt(xdrs, f.v)) return logFail(fn, "xdr_int", f.name), false;
    if (!codeString(xdrs, &b->socketid)) return logFail(fn, "xdr_var_string", "socketid"), false;
    struct nvbits *nv = &b->nvbits;
    if (!tq_xdrInt(xdrs, &nv->ngpus)) return logFail("xdr_nvlink", "xdr_int", "ngpus"), false;
    if (!tq_xdrInt(xdrs, &nv->num_seg)) return logFail("xdr_nvlink", "xdr_int", "num_seg"), false;
    // The mask length comes from num_seg and not from ngpus. With 4 bytes a word, a num_seg of 3
    // needs 12 more bytes in the stream before anything is allocated.
    if (xdrs->x_op == XDR_DECODE) {
        nv->mask = nullptr;
        if (nv->num_seg < 0) return false;
        if (nv->num_seg > 0 && (nv->mask = allocCounted<int>(xdrs, nv->num_seg, 4)) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_nvlink", "calloc");
            nv->num_seg = 0;
            return false;
        }
    } else if (nv->num_seg > 0 && nv->mask == nullptr) {
        return false;
    }
    for (int i = 0; i < nv->num_seg; i++)
        if (!tq_xdrInt(xdrs, &nv->mask[i])) return logFail("xdr_nvlink", "xdr_int", "mask"), false;
    return true;
}

// Codes the integers, the two load figures, two texts and then the running, suspended and pending
// job lists. The order is the wire format, and the first failure ends the chain without touching
// the later lists.
bool codeExt(XDR *xdrs, struct gpuExtData *e) {
    const char *fn = "xdr_gpuExtData";
    const struct {
        int *v;
        const char *name;
    } ints[] = {{&e->jexcl, "jexcl"},
                {&e->mode, "mode"},
                {&e->temp, "temp"},
                {&e->ecc, "ecc"},
                {&e->pstate, "pstate"}};
    for (const auto &f : ints)
        if (!tq_xdrInt(xdrs, f.v)) return logFail(fn, "xdr_int", f.name), false;
    if (!tq_xdrFloat(xdrs, &e->ut)) return logFail(fn, "xdr_float", "ut"), false;
    if (!tq_xdrFloat(xdrs, &e->mut)) return logFail(fn, "xdr_float", "mut"), false;
    // The two texts are arrays inside the record, but the string codec wants the address of a
    // pointer, which an array cannot give; the locals stand in for it. On decode both arrays are
    // emptied first, so a failure at the status leaves the error text empty as well.
    char *status = e->status, *error = e->error;
    if (xdrs->x_op == XDR_DECODE) e->status[0] = e->error[0] = '\0';
    if (!tq_xdrString(xdrs, &status, GPU_STATUS_LEN)) return logFail(fn, "xdr_string", "status"), false;
    if (!tq_xdrString(xdrs, &error, GPU_ERROR_LEN)) return logFail(fn, "xdr_string", "error"), false;
    return codeJobIds(xdrs, &e->numRUN, &e->runJobIDs, "numRUN", "runJobIDs") &&
           codeJobIds(xdrs, &e->numSUSP, &e->suspJobIDs, "numSUSP", "suspJobIDs") &&
           codeJobIds(xdrs, &e->numPEND, &e->pendJobIDs, "numPEND", "pendJobIDs");
}

} // namespace

// Codes the id, two presence words, the parts that are present and finally the key-value pairs. A
// failed decode leaves an empty record, while a failed encode leaves the caller's record as it
// was.
bool_t xdr_gpuData(XDR *xdrs, struct gpuData *gd, TAVHeader *hdr) {
    if (xdrs == nullptr || gd == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeGpuData(gd);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        // The old contents are overwritten without being freed, so a caller that reuses a record
        // must run a free pass first. The clear also sets ref to 0, since this codec does not
        // carry it.
        memset(gd, 0, sizeof *gd);
    }
    // After the clear above both words start at 0 on decode; on encode they say which of the two
    // parts follow.
    int hasB = gd->bdata != nullptr, hasE = gd->edata != nullptr;
    bool ok = tq_xdrInt(xdrs, &gd->id) && tq_xdrInt(xdrs, &hasB) && tq_xdrInt(xdrs, &hasE);
    if (!ok) logFail("xdr_gpuData", "xdr_int", "id");
    // Only a presence word of exactly 1 creates a part; any other value reads as absent. From here
    // the pointers decide what is coded, so encode and decode share the lines below.
    if (ok && dec &&
        ((hasB == 1 && (gd->bdata = (struct gpuBasicData *)calloc(1, sizeof *gd->bdata)) == nullptr) ||
         (hasE == 1 && (gd->edata = (struct gpuExtData *)calloc(1, sizeof *gd->edata)) == nullptr))) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_gpuData", "calloc");
        ok = false;
    }
    if (ok && gd->bdata != nullptr) ok = codeBasic(xdrs, gd->bdata);
    if (ok && gd->edata != nullptr) ok = codeExt(xdrs, gd->edata);
    if (ok && !xdr_kvs(xdrs, &gd->numkvs, &gd->kvs, hdr)) {
        logFail("xdr_gpuData", "xdr_kvs", "kvs");
        ok = false;
    }
    if (!ok && dec) freeGpuData(gd);
    return ok ? TRUE : FALSE;
}

// Drops one host's hold on its GPU records, which may be shared. A record with ref 2 falls to 1
// and survives the first host, then falls to 0 and is freed with the second. A freshly decoded
// record has ref 0, falls to -1 and is freed at once. The host record itself stays with the
// caller, emptied.
int freeGPUHostData(struct gpuHostData *gh) {
    if (gh == nullptr) return 0;
    gh->avail_shared_ngpus = gh->avail_excl_ngpus = gh->alloc_jsexcl_ngpus = 0;
    for (int i = 0; gh->gpus != nullptr && i < gh->ngpus; i++) {
        struct gpuData *g = gh->gpus[i];
        if (g == nullptr || --g->ref >= 1) continue;
        freeGpuData(g);
        free(g);
    }
    FREEUP(gh->gpus);
    gh->ngpus = 0;
    freeKeyVals(&gh->numkvs, &gh->kvs);
    return 0;
}

// Estimates the encoded size of a host's GPU data; a null record counts 0 and a null GPU slot is
// skipped. A job id counts 8 bytes and a mask word 4, as the codecs above write them, so 2 running
// and 1 pending job add 24 to the fixed part of the extended data.
int xdrsize_gpuHostData(const struct gpuHostData *gh) {
    if (gh == nullptr) return 0;
    // The extra 4 for each pair is room for the length word that frames an array element.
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

namespace {

// Wraps a bare pointer in a structure of the same size, so that an array of GPU record pointers
// can be described to the table coder as an array of structures with one pointer field.
struct gDataPtr {
    struct gpuData *gdata;
};

// In each array row the number after the member is the id of the row that holds its length: aff,
// row 4, takes its length from numAff, row 3. The length row stands before its array so that a
// decoder knows it in time. Renumbering a row means changing the references to it too.
const xdr_structinfo_t _structinfo_jobAllocRsrcInfoEnt[] = {
    XDR_FIELD_ELEM(0, struct jobAllocRsrcInfoEnt, host, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct jobAllocRsrcInfoEnt, rsrc, xdr_prim_string),
    XDR_FIELD_ELEM(2, struct jobAllocRsrcInfoEnt, amount, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct jobAllocRsrcInfoEnt, numAff, xdr_prim_int),
    XDR_FIELD_ARRAY(4, struct jobAllocRsrcInfoEnt, aff, 3, &xdr_prim_string, nullptr),
    XDR_FIELD_END(struct jobAllocRsrcInfoEnt),
};

// Covers the fields of codeBasic, with the members of the embedded nvbits listed directly as rows
// of this record. The mask takes its length from row 8, num_seg.
const xdr_structinfo_t _structinfo_gpuBasicData[] = {
    XDR_FIELD_ELEM(0, struct gpuBasicData, model, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct gpuBasicData, mtotal, xdr_prim_int),
    XDR_FIELD_ELEM(2, struct gpuBasicData, major_factor, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct gpuBasicData, minor_factor, xdr_prim_int),
    XDR_FIELD_ELEM(4, struct gpuBasicData, avail_mem, xdr_prim_int),
    XDR_FIELD_ELEM(5, struct gpuBasicData, rsv_mem, xdr_prim_int),
    XDR_FIELD_ELEM(6, struct gpuBasicData, socketid, xdr_prim_string),
    XDR_FIELD_ELEM(7, struct gpuBasicData, nvbits.ngpus, xdr_prim_int),
    XDR_FIELD_ELEM(8, struct gpuBasicData, nvbits.num_seg, xdr_prim_int),
    XDR_FIELD_ARRAY(9, struct gpuBasicData, nvbits.mask, 8, &xdr_prim_int, nullptr),
    XDR_FIELD_END(struct gpuBasicData),
};

// The job ids go through one 64-bit primitive here, whereas codeJobIds splits each into two
// integers. The table form and the hand-written form of a GPU record are therefore not
// interchangeable on the wire; a reader has to use the one the writer used.
const xdr_structinfo_t _structinfo_gpuExtData[] = {
    XDR_FIELD_ELEM(0, struct gpuExtData, jexcl, xdr_prim_int),
    XDR_FIELD_ELEM(1, struct gpuExtData, mode, xdr_prim_int),
    XDR_FIELD_ELEM(2, struct gpuExtData, temp, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct gpuExtData, ecc, xdr_prim_int),
    XDR_FIELD_ELEM(4, struct gpuExtData, pstate, xdr_prim_int),
    XDR_FIELD_ELEM(5, struct gpuExtData, ut, xdr_prim_float),
    XDR_FIELD_ELEM(6, struct gpuExtData, mut, xdr_prim_float),
    XDR_FIELD_ELEM(7, struct gpuExtData, status, xdr_prim_20char),
    XDR_FIELD_ELEM(8, struct gpuExtData, error, xdr_prim_1024char),
    XDR_FIELD_ELEM(9, struct gpuExtData, numRUN, xdr_prim_int),
    XDR_FIELD_ARRAY(10, struct gpuExtData, runJobIDs, 9, &xdr_prim_long, nullptr),
    XDR_FIELD_ELEM(11, struct gpuExtData, numSUSP, xdr_prim_int),
    XDR_FIELD_ARRAY(12, struct gpuExtData, suspJobIDs, 11, &xdr_prim_long, nullptr),
    XDR_FIELD_ELEM(13, struct gpuExtData, numPEND, xdr_prim_int),
    XDR_FIELD_ARRAY(14, struct gpuExtData, pendJobIDs, 13, &xdr_prim_long, nullptr),
    XDR_FIELD_END(struct gpuExtData),
};

// Optional parts are pointer rows, in place of the presence words of xdr_gpuData. This form also
// carries ref, which the hand-written codec leaves out.
const xdr_structinfo_t _structinfo_gpuData[] = {
    XDR_FIELD_ELEM(0, struct gpuData, id, xdr_prim_int),
    XDR_FIELD_PTR(1, struct gpuData, bdata, nullptr, _structinfo_gpuBasicData),
    XDR_FIELD_PTR(2, struct gpuData, edata, nullptr, _structinfo_gpuExtData),
    XDR_FIELD_ELEM(3, struct gpuData, numkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(4, struct gpuData, kvs, 3, nullptr, _structinfo_keyVal_),
    XDR_FIELD_ELEM(5, struct gpuData, ref, xdr_prim_int),
    XDR_FIELD_END(struct gpuData),
};

/* One entry of an array of pointers to GPU records. */
const xdr_structinfo_t gDataArrayPtrXdrComplex[] = {
    XDR_FIELD_PTR(0, struct gDataPtr, gdata, nullptr, _structinfo_gpuData),
    XDR_FIELD_END(struct gDataPtr),
};

// The gdata array holds pointers, so its elements go through the one-field wrapper table above,
// and their number comes from ngpus in row 1.
const xdr_structinfo_t _structinfo_gpuTaskData[] = {
    XDR_FIELD_ELEM(0, struct gpuTaskData, taskid, xdr_prim_int),
    XDR_FIELD_ELEM(1, struct gpuTaskData, ngpus, xdr_prim_int),
    XDR_FIELD_ARRAY(2, struct gpuTaskData, gdata, 1, nullptr, gDataArrayPtrXdrComplex),
    XDR_FIELD_ELEM(3, struct gpuTaskData, numkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(4, struct gpuTaskData, kvs, 3, nullptr, _structinfo_keyVal_),
    XDR_FIELD_END(struct gpuTaskData),
};

// The middle of a chain of tables: a job holds hosts, a host holds tasks and a task holds GPU
// pointers. The tdata length is num_task, row 4, not the GPU count in row 2.
const xdr_structinfo_t _structinfo_gpuJobHostData[] = {
    XDR_FIELD_ELEM(0, struct gpuJobHostData, hostname, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct gpuJobHostData, flag, xdr_prim_int),
    XDR_FIELD_ELEM(2, struct gpuJobHostData, ngpus, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct gpuJobHostData, memrsv, xdr_prim_int),
    XDR_FIELD_ELEM(4, struct gpuJobHostData, num_task, xdr_prim_int),
    XDR_FIELD_ARRAY(5, struct gpuJobHostData, tdata, 4, nullptr, _structinfo_gpuTaskData),
    XDR_FIELD_ELEM(6, struct gpuJobHostData, numkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(7, struct gpuJobHostData, kvs, 6, nullptr, _structinfo_keyVal_),
    XDR_FIELD_END(struct gpuJobHostData),
};

// Top of the GPU allocation tree, reached from the job extension through its gpuAlloc pointer.
const xdr_structinfo_t _structinfo_gpuJobData[] = {
    XDR_FIELD_ELEM(0, struct gpuJobData, num_hosts, xdr_prim_int),
    XDR_FIELD_ARRAY(1, struct gpuJobData, hData, 0, nullptr, _structinfo_gpuJobHostData),
    XDR_FIELD_END(struct gpuJobData),
};

const xdr_structinfo_t _structinfo_kubernetesPodRusage[] = {
    XDR_FIELD_ELEM(0, struct _kubernetesPodRusage_, cputime, xdr_prim_int),
    XDR_FIELD_ELEM(1, struct _kubernetesPodRusage_, memory, xdr_prim_int),
    XDR_FIELD_END(struct _kubernetesPodRusage_),
};

/* The pod's phase travels twice, under ids 4 and 6; a decoder that knows
 * both keeps the later copy. */
const xdr_structinfo_t _structinfo_kubernetesPodData[] = {
    XDR_FIELD_ELEM(0, struct _kubernetesPodData_, ns, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct _kubernetesPodData_, name, xdr_prim_string),
    XDR_FIELD_ELEM(2, struct _kubernetesPodData_, state, xdr_prim_int),
    XDR_FIELD_PTR(3, struct _kubernetesPodData_, rusage, nullptr, _structinfo_kubernetesPodRusage),
    XDR_FIELD_ELEM(4, struct _kubernetesPodData_, phase, xdr_prim_string),
    XDR_FIELD_ELEM(5, struct _kubernetesPodData_, exitCode, xdr_prim_int),
    {6, "phase", (long)offsetof(struct _kubernetesPodData_, phase), FIELDTYPE_ELEM, &xdr_prim_string,
     nullptr},
    XDR_FIELD_ELEM(7, struct _kubernetesPodData_, reason, xdr_prim_string),
    XDR_FIELD_ELEM(8, struct _kubernetesPodData_, node, xdr_prim_string),
    XDR_FIELD_ELEM(9, struct _kubernetesPodData_, gpu, xdr_prim_string),
    XDR_FIELD_END(struct _kubernetesPodData_),
};

// One guarantee pool entry of the job extension; name is its one string, and the other rows are
// plain integers with nothing to release.
const xdr_structinfo_t _structinfo_guarPoolForJob[] = {
    XDR_FIELD_ELEM(0, struct guarPoolForJob, name, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct guarPoolForJob, numRsrc, xdr_prim_int),
    XDR_FIELD_ELEM(2, struct guarPoolForJob, type, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct guarPoolForJob, mem, xdr_prim_int),
    XDR_FIELD_ELEM(4, struct guarPoolForJob, slots, xdr_prim_int),
    XDR_FIELD_END(struct guarPoolForJob),
};

} // namespace

// Describes the job extension for encoding, decoding and freeing. The members of futureAlloc and
// sigExt are embedded, so they appear as rows of their own, while gpuAlloc is a pointer and may be
// absent. Four arrays depend on length rows: 6 on 5, 9 on 8, 12 on 11 and 15 on 14. A new array
// needs its count in a row ahead of it.
const xdr_structinfo_t _structinfo_extJobInfoEnt[] = {
    XDR_FIELD_ELEM(0, struct extJobInfoEnt, flag, xdr_prim_int),
    XDR_FIELD_ELEM(1, struct extJobInfoEnt, estRunTimeHow, xdr_prim_int),
    XDR_FIELD_ELEM(2, struct extJobInfoEnt, futureAlloc.allocPriority, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct extJobInfoEnt, futureAlloc.allocStartTime, xdr_prim_time),
    XDR_FIELD_ELEM(4, struct extJobInfoEnt, futureAlloc.allocFinishTime, xdr_prim_time),
    XDR_FIELD_ELEM(5, struct extJobInfoEnt, futureAlloc.allocNumRsrc, xdr_prim_int),
    XDR_FIELD_ARRAY(6, struct extJobInfoEnt, futureAlloc.allocRsrc, 5, nullptr,
                    _structinfo_jobAllocRsrcInfoEnt),
    XDR_FIELD_PTR(7, struct extJobInfoEnt, gpuAlloc, nullptr, _structinfo_gpuJobData),
    XDR_FIELD_ELEM(8, struct extJobInfoEnt, sigExt.numkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(9, struct extJobInfoEnt, sigExt.kvs, 8, nullptr, _structinfo_keyVal_),
    XDR_FIELD_ELEM(10, struct extJobInfoEnt, numReqSlot, xdr_prim_int),
    XDR_FIELD_ELEM(11, struct extJobInfoEnt, nPod, xdr_prim_int),
    XDR_FIELD_ARRAY(12, struct extJobInfoEnt, pod, 11, nullptr, _structinfo_kubernetesPodData),
    XDR_FIELD_ELEM(13, struct extJobInfoEnt, isLoaningGSLA, xdr_prim_int),
    XDR_FIELD_ELEM(14, struct extJobInfoEnt, nPool, xdr_prim_int),
    XDR_FIELD_ARRAY(15, struct extJobInfoEnt, guarPool, 14, nullptr, _structinfo_guarPoolForJob),
    XDR_FIELD_END(struct extJobInfoEnt),
};

const xdr_structinfo_t _structinfo_optRmRsvRequest[] = {
    XDR_FIELD_ELEM(0, struct optRmRsvRequest, options, xdr_prim_int),
    XDR_FIELD_END(struct optRmRsvRequest),
};

// A job record holds its extension by value, so what is released is the storage the table's rows
// describe and not a separately allocated block. Null is accepted.
void xdrfree_complex_extJobInfoEnt(struct extJobInfoEnt *ext) {
    if (ext != nullptr) xdrfree_complex(ext, _structinfo_extJobInfoEnt);
}

void xdrfree_complex_optRmRsvRequest(struct optRmRsvRequest *req) {
    if (req != nullptr) xdrfree_complex(req, _structinfo_optRmRsvRequest);
}

/* ---- Estimates ---- */

bool_t xdr_jobInfoReply_estResults(XDR *xdrs, struct estResults **est, TAVHeader *) {
    const char *fn = "xdr_jobInfoReply_estResults";
    if (xdrs == nullptr || est == nullptr) return FALSE;
    // The free pass releases the text and then the record, and accepts a job that has no
    // estimates. Nothing is read from the stream.
    if (xdrs->x_op == XDR_FREE) {
        if (*est != nullptr) free((*est)->estJobAlloc);
        FREEUP(*est);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // Stays 0 on decode until the stream fills it in, and is 1 on encode when there is a record to
    // send.
    int has = !dec && *est != nullptr ? 1 : 0;
    if (!tq_xdrInt(xdrs, &has)) return logFail(fn, "xdr_int", "hasEstResults"), FALSE;
    // The record is allocated even when the peer announces none, so after a successful decode the
    // pointer is set and a zeroed record means no estimate. The former pointer is overwritten, so
    // the caller must have released it.
    if (dec && (*est = (struct estResults *)calloc(1, sizeof **est)) == nullptr) {
        logFail(fn, "zfc_calloc", "estResults");
        tvqerrno = TVQE_NO_MEM;
        return FALSE;
    }
    // Also ends the encode of an absent record, before the pointer is followed below.
    if (has != 1) return TRUE;
    struct estResults *e = *est;
    bool ok = true;
    // Each step runs only while ok holds, so one failure skips the rest and falls through to the
    // shared clean-up. The comma expression logs first and then yields false.
    if (!tq_xdrInt(xdrs, &e->flag)) ok = (logFail(fn, "xdr_int", "flag"), false);
    if (ok && !xdr_time_t(xdrs, &e->estJobStartTime))
        ok = (logFail(fn, "xdr_time_t", "estJobStartTime"), false);
    if (ok && !codeString(xdrs, &e->estJobAlloc)) ok = (logFail(fn, "xdr_var_string", "estJobAlloc"), false);
    if (ok && !xdr_time_t(xdrs, &e->estStartTime)) ok = (logFail(fn, "xdr_time_t", "estStartTime"), false);
    if (ok && !xdr_time_t(xdrs, &e->estUpdateTime)) ok = (logFail(fn, "xdr_time_t", "estUpdateTime"), false);
    // Only a decoder owns what it has just built; an encoder's record belongs to the caller and is
    // left alone. The pointer is cleared too, so a later free pass finds nothing.
    if (!ok && dec) {
        free(e->estJobAlloc);
        FREEUP(*est);
    }
    return ok ? TRUE : FALSE;
}

/* ---- Reserved resources ---- */

bool_t xdr_reserveItem(XDR *xdrs, struct reserveItem *item, TAVHeader *) {
    if (xdrs == nullptr || item == nullptr) return FALSE;
    // The name and values are released but the item stays, as it is usually an element of a list
    // that the caller frees.
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(item->name);
        FREEUP(item->values);
        item->numValues = 0;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // Unlike most codecs in this unit, this one frees the old name and values before decoding, so
    // both must hold null or heap storage on entry. On encode for an old master the name is
    // changed in the caller's own record; the new text is one character shorter and fits the
    // buffer.
    if (dec) {
        FREEUP(item->name);
        FREEUP(item->values);
    } else if (hubClientHdrVersion < 26 && item->name != nullptr && strcmp(item->name, "slots") == 0) {
        /* Masters before version 26 know the resource as "slot". */
        strcpy(item->name, "slot");
    }
    if (!codeString(xdrs, &item->name) || !tq_xdrInt(xdrs, &item->numValues) ||
        !tq_xdrInt(xdrs, &item->option))
        goto fail;
    // The count comes before option on the wire, so the array can be allocated only after both are
    // read. Each value takes 4 bytes, so 10 values need 40 bytes left in the stream.
    if (dec) {
        if (item->numValues < 0) goto fail;
        if (item->numValues > 0 && (item->values = allocCounted<float>(xdrs, item->numValues, 4)) == nullptr)
            goto fail;
    } else if (item->numValues > 0 && item->values == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < item->numValues; i++)
        if (!tq_xdrFloat(xdrs, &item->values[i])) goto fail;
    return TRUE;
// Shared exit for failures, where only a decoder cleans up. C++ forbids a goto past an initialised
// local in the same scope, so a new variable with an initialiser belongs above the first goto.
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
    // Cleared before the count is read, so an entry whose very first read fails holds no stale
    // pointer.
    if (dec) e->refs = nullptr;
    if (!tq_xdrInt(xdrs, &e->numRefs)) return FALSE;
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
    // On a failed decode the refs array stays with the entry. xdr_pendingReasonInfo then frees it
    // through clearPendingReasonInfo, and a caller using this codec alone has to run a free pass.
    for (int i = 0; i < e->numRefs; i++)
        if (!tq_xdrInt(xdrs, &e->refs[i])) return FALSE;
    return tq_xdrInt(xdrs, &e->rsrcStrId) && tq_xdrInt(xdrs, &e->hostStrId) && tq_xdrInt(xdrs, &e->reasonId);
}

// An upper estimate: the count and three ids take 16 bytes, and each ref is given 8 although the
// codec writes 4. Three refs give 40 where 28 are written. A negative count is taken as 0.
int xdrsize_reasonRefEntry(const struct reasonRefEntry *e) {
    if (e == nullptr) return 0;
    return 16 + 8 * (e->numRefs > 0 ? e->numRefs : 0);
}

// Codes the entry count, the framed entries and four trailing integers. A failed decode empties
// the record, including the entries already read.
bool_t xdr_pendingReasonInfo(XDR *xdrs, struct pendingReasonInfo *p, TAVHeader *hdr) {
    /* The free pass needs no header. */
    if (xdrs == nullptr || p == nullptr || (hdr == nullptr && xdrs->x_op != XDR_FREE)) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        clearPendingReasonInfo(p);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // Pointers are dropped here, not freed, so a record being reused must be released first. The
    // message text is not carried by this codec and is therefore null after each decode.
    if (dec) {
        p->refEntries = nullptr;
        p->reasonMsg = nullptr;
    }
    bool ok = tq_xdrInt(xdrs, &p->numRefEntries);
    if (ok && dec) {
        // The smallest entry takes 20 bytes: a frame word of 4, then an empty refs count and three
        // ids for 16. A claimed count of 1000 is thus refused unless 20000 bytes remain.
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
        ok = tq_xdrInt(xdrs, &p->numCandidates) && tq_xdrInt(xdrs, &p->selector) &&
             tq_xdrInt(xdrs, &p->strTableId) && tq_xdrInt(xdrs, &p->infoWord4);
    // The clean-up walks the whole entry array, including the entry that failed and those after
    // it, which is why the array has to start out with null refs.
    if (!ok && dec) {
        if (p->refEntries == nullptr) p->numRefEntries = 0;
        clearPendingReasonInfo(p);
    }
    return ok ? TRUE : FALSE;
}

// The first 4 is the entry count, each entry adds 4 for its frame, and the closing 16 covers the
// four trailing integers. With no entries the result is 20.
int xdrsize_pendingReasonInfo(const struct pendingReasonInfo *p) {
    if (p == nullptr) return 0;
    int n = 4;
    for (int i = 0; p->refEntries != nullptr && i < p->numRefEntries; i++)
        n += 4 + xdrsize_reasonRefEntry(&p->refEntries[i]);
    return n + 16;
}

/* ---- Provisioning information ---- */

namespace {

// Codes the strings of a list whose count the caller has already coded, as the provisioning record
// sends both counts before either list. A decode that fails half way leaves the array and its
// strings for the caller to free.
bool codeStrings(XDR *xdrs, int count, char ***list) {
    if (xdrs->x_op == XDR_DECODE) {
        *list = nullptr;
        if (count < 0) return false;
        // Even an empty string takes its 4-byte length word, so that is the least an entry can
        // need.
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
    // Clears the pointers before the version check, so a decode from an older peer also ends with
    // no stale lists.
    if (dec) qg->requestId = nullptr, qg->hosts = qg->actions = nullptr;
    /* Older peers know no provisioning; both sides code nothing. */
    if (!atLeast(hdr, 25)) {
        if (dec) qg->numHosts = qg->numActions = 0;
        return TRUE;
    }
    bool ok = tq_xdrInt(xdrs, &qg->flag) && xdr_time_t(xdrs, &qg->time1) && xdr_time_t(xdrs, &qg->time2) &&
              tq_xdrInt(xdrs, &qg->numHosts) && tq_xdrInt(xdrs, &qg->numActions) &&
              codeString(xdrs, &qg->requestId);
    if (ok && dec) {
        // The counts move to locals and the record's are zeroed until each list exists, so the
        // clean-up sees counts only for real lists. If 3 hosts arrive and the array for 2 actions
        // is refused, the record holds 3 and 0, and the three host names are freed.
        int nh = qg->numHosts, na = qg->numActions;
        qg->numHosts = qg->numActions = 0;
        ok = codeStrings(xdrs, nh, &qg->hosts);
        // Set even when a string in the list failed, because the array exists by then and the
        // strings read before the failure have to be found by the clean-up.
        if (qg->hosts != nullptr) qg->numHosts = nh;
        ok = ok && codeStrings(xdrs, na, &qg->actions);
        if (qg->actions != nullptr) qg->numActions = na;
    } else if (ok) {
        ok = codeStrings(xdrs, qg->numHosts, &qg->hosts) && codeStrings(xdrs, qg->numActions, &qg->actions);
    }
    if (!ok && dec) {
        // Reached with lists still null when the leading fields failed after a count had been
        // read; such a count describes nothing.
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
        FREEUP(na->networkID);
        return TRUE;
    }
    // Drops the old id without freeing it. The string is the last field coded, so there is no
    // later step whose failure would have to release it.
    if (xdrs->x_op == XDR_DECODE) na->networkID = nullptr;
    return tq_xdrInt(xdrs, &na->num_window) && codeString(xdrs, &na->networkID);
}

// The 12 is the window count of 4 plus the 8 that goes with r4. A 5-character id gives 16, the
// same as the 4 + 4 + 8 bytes written.
int xdrsize_networkAlloc(const struct networkAlloc *na) {
    if (na == nullptr) return 0;
    return 12 + r4(na->networkID);
}

// Codes one task's processing unit list, as text, followed by five integers. It releases that text
// itself when a decode fails, and the host clean-up that runs afterwards must find the pointer
// cleared.
bool_t xdr_taskAffinityAlloc(XDR *xdrs, struct taskAffinityAlloc *ta, TAVHeader *hdr) {
    /* The free pass needs no header. */
    if (xdrs == nullptr || ta == nullptr || (hdr == nullptr && xdrs->x_op != XDR_FREE)) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(ta->puIds);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) ta->puIds = nullptr;
    if (codeString(xdrs, &ta->puIds) && tq_xdrInt(xdrs, &ta->puType) && tq_xdrInt(xdrs, &ta->exclType) &&
        tq_xdrInt(xdrs, &ta->memPolicy) && tq_xdrInt(xdrs, &ta->numaId) && tq_xdrInt(xdrs, &ta->bindLevel))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) FREEUP(ta->puIds);
    return FALSE;
}

namespace {

// Serves both the free pass and a failed decode, so it accepts a host with no tasks and tasks
// without a text.
void freeHostAffinity(struct hostAffinityAlloc *ha) {
    FREEUP(ha->hostName);
    for (int i = 0; ha->tasks != nullptr && i < ha->numTasks; i++)
        FREEUP(ha->tasks[i].puIds);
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
    if (dec) ha->hostName = nullptr, ha->tasks = nullptr;
    bool ok =
        codeString(xdrs, &ha->hostName) && tq_xdrInt(xdrs, &ha->numTasks) && tq_xdrFloat(xdrs, &ha->memSize);
    // A count of 0 needs no array and succeeds with tasks null; a negative one fails. The 28 bytes
    // are the smallest task: a frame word, the length word of an empty string and five integers, 4
    // + 4 + 20.
    if (ok && dec && ha->numTasks != 0) {
        ok = ha->numTasks > 0 &&
             (ha->tasks = allocCounted<struct taskAffinityAlloc>(xdrs, ha->numTasks, 28)) != nullptr;
    } else if (ok && !dec && ha->numTasks > 0 && ha->tasks == nullptr) {
        return FALSE;
    }
    for (int i = 0; ok && i < ha->numTasks; i++)
        ok = xdr_arrayElement(xdrs, &ha->tasks[i], hdr, (xdrFunc_t)xdr_taskAffinityAlloc, nullptr);
    // Releases the host name too, since it is decoded first and is already on the heap when the
    // tasks fail.
    if (!ok && dec) {
        if (ha->tasks == nullptr) ha->numTasks = 0;
        freeHostAffinity(ha);
    }
    return ok ? TRUE : FALSE;
}

/* The affinity requirement tree: each level is a count and its entries as
 * length-framed elements; a failed decode frees the level's array. */
namespace {

// Gives a 16-bit id the signature of an element codec, so that xdr_arrayElement can frame single
// ids; the header plays no part.
bool_t puId(XDR *xdrs, void *v, TAVHeader *) {
    return tq_xdrUShort(xdrs, (u_short *)v);
}

// Codes one level's entries for all three operations. The caller codes the count beforehand,
// except on a free pass, where the count in the record is used. elem codes one entry, release
// frees what one entry owns, and wireMin is the smallest framed entry. On failure after the array
// is allocated, a decode leaves the level empty, so callers clean up only their own fields.
template <typename T>
bool codeLevel(XDR *xdrs, int *count, T **arr, TAVHeader *hdr, bool_t (*elem)(XDR *, T *, TAVHeader *),
               unsigned wireMin, const char *fn, const char *inner, void (*release)(T *)) {
    bool dec = xdrs->x_op == XDR_DECODE;
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; *arr != nullptr && i < *count; i++)
            release(&(*arr)[i]);
        FREEUP(*arr);
        *count = 0;
        return true;
    }
    if (dec) {
        *arr = nullptr;
        if (*count < 0) return false;
        if (*count > 0 && (*arr = allocCounted<T>(xdrs, *count, wireMin)) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
            *count = 0;
            return false;
        }
    } else if (*count > 0 && *arr == nullptr) {
        return false;
    }
    for (int i = 0; i < *count; i++)
        if (!xdr_arrayElement(xdrs, &(*arr)[i], hdr, (xdrFunc_t)elem, nullptr)) {
            logFail(fn, "xdr_arrayElement", inner);
            // Only the entries before the failing one are released, because an element codec frees
            // its own storage when its decode fails. A new codec used with this template has to
            // keep that rule, or its partial entry leaks.
            if (dec) {
                for (int j = 0; j < i; j++)
                    release(&(*arr)[j]);
                FREEUP(*arr);
                *count = 0;
            }
            return false;
        }
    return true;
}

void releasePU(struct affinityAlloc4PU *pu) {
    FREEUP(pu->ids);
    pu->numIds = 0;
}
// Declared ahead because the codecs below hand these to codeLevel, while the definitions follow at
// the end of the tree.
void releaseSubtask(struct affinityAlloc4SubtaskData *s);
void releaseTask(struct affinityAlloc4TaskData *t);
void releaseHost(struct affinityAlloc4HostData *h);

} // namespace

// The lowest level of the tree, a count and that many 16-bit ids. It allocates by hand instead of
// using codeLevel, as a plain id owns nothing to release.
bool_t xdr_affinityAlloc4PU(XDR *xdrs, struct affinityAlloc4PU *pu, TAVHeader *hdr) {
    if (xdrs == nullptr || pu == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        releasePU(pu);
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &pu->numIds))
        return tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_affinityAlloc4PU", "xdr_int"), FALSE;
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        pu->ids = nullptr;
        if (pu->numIds < 0) return FALSE;
        // Each id takes 8 bytes: a frame word and the 4-byte unit XDR uses for a short. Four ids
        // need 32 bytes.
        if (pu->numIds > 0 && (pu->ids = allocCounted<uint16_t>(xdrs, pu->numIds, 8)) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_affinityAlloc4PU", "calloc");
            pu->numIds = 0;
            return FALSE;
        }
    } else if (pu->numIds > 0 && pu->ids == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < pu->numIds; i++)
        if (!xdr_arrayElement(xdrs, &pu->ids[i], hdr, puId, nullptr)) {
            if (dec) releasePU(pu);
            return FALSE;
        }
    return TRUE;
}

bool_t xdr_affinityAlloc4SubtaskData(XDR *xdrs, struct affinityAlloc4SubtaskData *s, TAVHeader *hdr) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    // A free pass must not touch the stream, so the integers are skipped and codeLevel works from
    // the count already in the record.
    if (xdrs->x_op != XDR_FREE && (!tq_xdrInt(xdrs, &s->puType) || !tq_xdrInt(xdrs, &s->exclType) ||
                                   !tq_xdrInt(xdrs, &s->subtaskValue) || !tq_xdrInt(xdrs, &s->numPuLists))) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_affinityAlloc4SubtaskData", "xdr_int");
        return FALSE;
    }
    // The smallest processing unit list is a frame word and a zero count, hence 8.
    return codeLevel(xdrs, &s->numPuLists, &s->puLists, hdr, xdr_affinityAlloc4PU, 8,
                     "xdr_affinityAlloc4SubtaskData", "xdr_affinityAlloc4PU", releasePU)
               ? TRUE
               : FALSE;
}

bool_t xdr_affinityAlloc4TaskData(XDR *xdrs, struct affinityAlloc4TaskData *t, TAVHeader *hdr) {
    if (xdrs == nullptr || t == nullptr) return FALSE;
    if (xdrs->x_op != XDR_FREE && (!tq_xdrInt(xdrs, &t->numaId) || !tq_xdrInt(xdrs, &t->numSubtasks))) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_affinityAlloc4TaskData", "xdr_int");
        return FALSE;
    }
    // This pointer does not travel; the codec neither sends nor sets it, and just frees it. A
    // record handed in for decoding therefore needs it null or on the heap.
    if (xdrs->x_op == XDR_FREE) FREEUP(t->taskSparePtr);
    // The 20 bytes are a frame word and the four integers every subtask starts with.
    return codeLevel(xdrs, &t->numSubtasks, &t->subtasks, hdr, xdr_affinityAlloc4SubtaskData, 20,
                     "xdr_affinityAlloc4TaskData", "xdr_affinityAlloc4SubtaskData", releaseSubtask)
               ? TRUE
               : FALSE;
}

// Codes the host name, task count and memory size, then the tasks. The name belongs to this level,
// so each failure after it has been decoded frees it here, while codeLevel looks after the tasks.
bool_t xdr_affinityAlloc4HostData(XDR *xdrs, struct affinityAlloc4HostData *h, TAVHeader *hdr) {
    if (xdrs == nullptr || h == nullptr) return FALSE;
    const char *fn = "xdr_affinityAlloc4HostData";
    if (xdrs->x_op == XDR_DECODE) h->hostName = nullptr;
    if (xdrs->x_op != XDR_FREE) {
        if (!codeString(xdrs, &h->hostName))
            return tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_var_string"), FALSE;
        // Kept in a variable so that the log can tell whether the count or the memory size failed.
        bool counted = tq_xdrInt(xdrs, &h->numTasks);
        if (!counted || !tq_xdrFloat(xdrs, &h->memSize)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, counted ? "xdr_float" : "xdr_int");
            if (xdrs->x_op == XDR_DECODE) FREEUP(h->hostName);
            return FALSE;
        }
    } else {
        FREEUP(h->hostName);
        h->hostSpare = 0;
    }
    // The smallest task takes 12 bytes, a frame word and two integers.
    if (!codeLevel(xdrs, &h->numTasks, &h->tasks, hdr, xdr_affinityAlloc4TaskData, 12, fn,
                   "xdr_affinityAlloc4TaskData", releaseTask)) {
        if (xdrs->x_op == XDR_DECODE) FREEUP(h->hostName);
        return FALSE;
    }
    return TRUE;
}

namespace {

// This and the two functions after it free a subtree from the top down without a stream or header.
// Each takes its children's storage before the array that holds them, and leaves the entry itself,
// which lies inside its parent's array.
void releaseSubtask(struct affinityAlloc4SubtaskData *s) {
    for (int i = 0; s->puLists != nullptr && i < s->numPuLists; i++)
        releasePU(&s->puLists[i]);
    FREEUP(s->puLists);
    s->numPuLists = 0;
}
void releaseTask(struct affinityAlloc4TaskData *t) {
    for (int i = 0; t->subtasks != nullptr && i < t->numSubtasks; i++)
        releaseSubtask(&t->subtasks[i]);
    FREEUP(t->subtasks);
    t->numSubtasks = 0;
    // Freed here as well as in the codec's free pass, because a whole tree is released through
    // these functions and not through the codecs.
    FREEUP(t->taskSparePtr);
}
void releaseHost(struct affinityAlloc4HostData *h) {
    FREEUP(h->hostName);
    for (int i = 0; h->tasks != nullptr && i < h->numTasks; i++)
        releaseTask(&h->tasks[i]);
    FREEUP(h->tasks);
    h->numTasks = 0;
}

} // namespace

// The host count doubles as the presence mark: 0 stands for no record. A record without hosts is
// thus sent as absent, its bind level and memory policy are not carried, and the reader gets null.
bool_t xdr_affinityAlloc4ResreqData(XDR *xdrs, struct affinityAlloc4ResreqData **req, TAVHeader *hdr) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    const char *fn = "xdr_affinityAlloc4ResreqData";
    if (xdrs->x_op == XDR_FREE) {
        if (*req != nullptr) {
            for (int i = 0; (*req)->hosts != nullptr && i < (*req)->numHosts; i++)
                releaseHost(&(*req)->hosts[i]);
            free((*req)->hosts);
        }
        FREEUP(*req);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    int numHosts = !dec && *req != nullptr ? (*req)->numHosts : 0;
    if (!tq_xdrInt(xdrs, &numHosts)) return tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_int"), FALSE;
    if (dec) {
        *req = nullptr;
        if (numHosts == 0) return TRUE;
        if ((*req = (struct affinityAlloc4ResreqData *)calloc(1, sizeof **req)) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
            return FALSE;
        }
        (*req)->numHosts = numHosts;
    } else if (numHosts == 0) {
        return TRUE;
    }
    struct affinityAlloc4ResreqData *r = *req;
    bool ok = tq_xdrInt(xdrs, &r->bindLevel) && tq_xdrInt(xdrs, &r->memPolicy);
    if (!ok) tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_int");
    // The smallest host takes 16 bytes: a frame word, the length word of an empty name, the task
    // count and the memory size.
    if (ok)
        ok = codeLevel(xdrs, &r->numHosts, &r->hosts, hdr, xdr_affinityAlloc4HostData, 16, fn,
                       "xdr_affinityAlloc4HostData", releaseHost);
    // Freeing the record alone is enough, as codeLevel has released the hosts on failure, or was
    // not reached and the zeroed record had none.
    if (!ok && dec) FREEUP(*req);
    return ok ? TRUE : FALSE;
}

// Walks the same tree as the codecs and adds a fixed allowance per level that is larger than what
// they write. A processing unit list with 4 ids counts 20 + 32 = 52, against 8 + 32 = 40 on the
// wire. Null lists are skipped even when their counts are set.
int xdrsize_affinityAlloc4ResreqData(const struct affinityAlloc4ResreqData *req) {
    if (req == nullptr) return 0;
    int n = 28;
    for (int h = 0; req->hosts != nullptr && h < req->numHosts; h++) {
        const struct affinityAlloc4HostData *hd = &req->hosts[h];
        n += 36 + 8 + r4(hd->hostName);
        for (int t = 0; hd->tasks != nullptr && t < hd->numTasks; t++) {
            const struct affinityAlloc4TaskData *td = &hd->tasks[t];
            n += 36;
            for (int s = 0; td->subtasks != nullptr && s < td->numSubtasks; s++) {
                const struct affinityAlloc4SubtaskData *sd = &td->subtasks[s];
                n += 28;
                for (int p = 0; sd->puLists != nullptr && p < sd->numPuLists; p++)
                    n += 20 + 8 * sd->puLists[p].numIds;
            }
        }
    }
    return n;
}

// Sends a 64-bit job id as its job number and array index, the form codeJobIds uses for each list
// entry. The header must be given in all operations, the free pass included, although its version
// is not looked at.
bool_t xdr_longId(XDR *xdrs, int64_t *jobId, TAVHeader *hdr) {
    if (xdrs == nullptr || jobId == nullptr || hdr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    int num = 0, idx = 0;
    if (xdrs->x_op == XDR_ENCODE) jobId64To32(*jobId, &num, &idx);
    if (!tq_xdrInt(xdrs, &num) || !tq_xdrInt(xdrs, &idx)) return FALSE;
    // The id is written only after both halves have been read, so a failed decode leaves the
    // caller's value unchanged.
    if (xdrs->x_op == XDR_DECODE) jobId32To64(jobId, num, idx);
    return TRUE;
}
