/* Codecs of information and configuration records; see tvq.jobconf.h. */
#include "batch/tvq.proto/tvq.jobconf.h"

#include <cjson/cJSON.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobreq.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.proto/tvq.xdrkit.int.h"

using namespace tvqkit;

// ELEM and ARRAY exist just for the tables that follow and are undefined again after the last one.
#define ELEM XDR_FIELD_ELEM
#define ARRAY XDR_FIELD_ARRAY

/* ---- Field tables ---- */

const xdr_structinfo_t _structinfo_perfmonMetricsEntExt[] = {
    ELEM(0, perfmonMetricsEntExt, curUtil, xdr_prim_float),
    ELEM(1, perfmonMetricsEntExt, totalUtil, xdr_prim_float),
    XDR_FIELD_END(perfmonMetricsEntExt),
};

// This table serves the JSON rendering, nested in _structinfo_perfmonInfo, while
// xdr_perfmonMetricsEnt codes the same record by hand in another order, with the numbers ahead of
// the strings. A field added here does not reach the wire until that codec and its size function
// get it too.
const xdr_structinfo_t _structinfo_perfmonMetricsEnt[] = {
    ELEM(0, perfmonMetricsEnt, name, xdr_prim_string),
    ELEM(1, perfmonMetricsEnt, current, xdr_prim_long),
    ELEM(2, perfmonMetricsEnt, max, xdr_prim_long),
    ELEM(3, perfmonMetricsEnt, min, xdr_prim_long),
    ELEM(4, perfmonMetricsEnt, avg, xdr_prim_long),
    ELEM(5, perfmonMetricsEnt, total, xdr_prim_string),
    XDR_FIELD_PTR(6, perfmonMetricsEnt, ext, nullptr, _structinfo_perfmonMetricsEntExt),
    XDR_FIELD_END(perfmonMetricsEnt),
};

// perfmonInfo2Json renders a report through this table, and renderJson then looks up record, num,
// name and total by those exact keys. Without an array under record the rendering fails with -1,
// so members of these two tables cannot be renamed alone.
const xdr_structinfo_t _structinfo_perfmonInfo[] = {
    ELEM(0, perfmonInfo, num, xdr_prim_int),
    ARRAY(1, perfmonInfo, record, 0, nullptr, _structinfo_perfmonMetricsEnt),
    ELEM(2, perfmonInfo, period, xdr_prim_int),
    ELEM(3, perfmonInfo, start, xdr_prim_time),
    ELEM(4, perfmonInfo, end, xdr_prim_time),
    XDR_FIELD_END(perfmonInfo),
};

// The codec and the size function of this record both read this table, so a row added here changes
// the wire and the computed size together.
const xdr_structinfo_t _structinfo_job_resize_request[] = {
    ELEM(0, job_resize_request, jobId, xdr_prim_long),
    ELEM(1, job_resize_request, options, xdr_prim_int),
    ELEM(2, job_resize_request, min, xdr_prim_int),
    ELEM(3, job_resize_request, max, xdr_prim_int),
    ELEM(4, job_resize_request, notifyCmd, xdr_prim_string),
    XDR_FIELD_END(job_resize_request),
};

// This is the tail of a guarConsumer, sent when guarExt allows it. It holds plain ints, so a free
// pass has no storage to release in it.
const xdr_structinfo_t _structinfo_extConInfo[] = {
    ELEM(0, extConInfo, slotUse, xdr_prim_int),
    ELEM(1, extConInfo, memUse, xdr_prim_int),
    ELEM(2, extConInfo, usedInOwnerPool, xdr_prim_int),
    ELEM(3, extConInfo, slotUseInOwnerPool, xdr_prim_int),
    ELEM(4, extConInfo, memUseInOwnerPool, xdr_prim_int),
    ELEM(5, extConInfo, memLoanUse, xdr_prim_int),
    ELEM(6, extConInfo, slotsLoanUse, xdr_prim_int),
    XDR_FIELD_END(extConInfo),
};

const xdr_structinfo_t _structinfo__extrainfo_gpoolent[] = {
    ELEM(0, extrainfo_gpoolent, admins, xdr_prim_string),
    ELEM(1, extrainfo_gpoolent, memPerPackage, xdr_prim_int),
    ELEM(2, extrainfo_gpoolent, slotsPerPackage, xdr_prim_int),
    ELEM(3, extrainfo_gpoolent, availSlots, xdr_prim_int),
    ELEM(4, extrainfo_gpoolent, availMem, xdr_prim_int),
    ELEM(5, extrainfo_gpoolent, totalSlots, xdr_prim_int),
    ELEM(6, extrainfo_gpoolent, totalMem, xdr_prim_int),
    ELEM(7, extrainfo_gpoolent, totalUsedSlots, xdr_prim_int),
    ELEM(8, extrainfo_gpoolent, totalUsedMem, xdr_prim_int),
    ELEM(9, extrainfo_gpoolent, slotsUsedByOwner, xdr_prim_int),
    ELEM(10, extrainfo_gpoolent, memUsedByOwner, xdr_prim_int),
    ELEM(11, extrainfo_gpoolent, loanUse, xdr_prim_int),
    ELEM(12, extrainfo_gpoolent, slotsUsedByLoaning, xdr_prim_int),
    ELEM(13, extrainfo_gpoolent, memUsedByLoaning, xdr_prim_int),
    XDR_FIELD_END(extrainfo_gpoolent),
};

// This is the tail of a guarHost. The owner string makes it more than a block of numbers: a
// decoded record holds storage that the free pass in complexIn has to release.
const xdr_structinfo_t _structinfo_extHostInfo[] = {
    ELEM(0, extHostInfo, totalSlot, xdr_prim_int),    ELEM(1, extHostInfo, totalMem, xdr_prim_int),
    ELEM(2, extHostInfo, totalPkg, xdr_prim_int),     ELEM(3, extHostInfo, availSlot, xdr_prim_int),
    ELEM(4, extHostInfo, availMem, xdr_prim_int),     ELEM(5, extHostInfo, availPkg, xdr_prim_int),
    ELEM(6, extHostInfo, ownerSlotUse, xdr_prim_int), ELEM(7, extHostInfo, ownerMemUse, xdr_prim_int),
    ELEM(8, extHostInfo, otherSlotUse, xdr_prim_int), ELEM(9, extHostInfo, otherMemUse, xdr_prim_int),
    ELEM(10, extHostInfo, loanSlotUse, xdr_prim_int), ELEM(11, extHostInfo, loanMemUse, xdr_prim_int),
    ELEM(12, extHostInfo, owner, xdr_prim_string),    XDR_FIELD_END(extHostInfo),
};

#undef ELEM
#undef ARRAY

namespace {

/* A self-describing record held inside another one: a free pass releases
 * what it points to and leaves it zeroed. */
template <typename R> bool complexIn(XDR *xdrs, R *rec, const xdr_structinfo_t *info) {
    if (isFree(xdrs)) {
        // The record is embedded in its parent, so rec itself is not freed. The zeroing has to
        // follow the release, because it wipes the very pointers the release works from.
        xdrfree_complex(rec, info);
        memset((void *)rec, 0, sizeof *rec);
        return true;
    }
    return xdr_complex(xdrs, rec, info) != 0;
}

/* n key-value pairs, not framed, after a count coded elsewhere. */
bool kvList(XDR *xdrs, int n, struct keyVal **kvs, TAVHeader *hdr) {
    // The free pass comes before the check on n: a negative count just skips the loop and the
    // array is still released. The null test in the loop condition covers a count that was set
    // without an array.
    if (isFree(xdrs)) {
        for (int i = 0; *kvs != nullptr && i < n; i++)
            xdr_keyVal(xdrs, &(*kvs)[i], hdr);
        FREEUP(*kvs);
        return true;
    }
    // A negative count is refused before it can reach the allocation or be taken for an empty
    // list.
    if (n < 0) return false;
    if (isDec(xdrs)) {
        *kvs = nullptr;
        // An empty list decodes to a null array, so callers must go by the count and not expect a
        // pointer.
        if (n == 0) return true;
        if ((*kvs = (struct keyVal *)tq_xdrAlloc(xdrs, n, 8, TQ_XDR_MAX_COUNT, sizeof(struct keyVal), 0)) ==
            nullptr)
            return false;
    }
    for (int i = 0; i < n; i++) {
        if (!xdr_keyVal(xdrs, &(*kvs)[i], hdr)) {
            // A failed decode cleans up after itself; on encode the array belongs to the caller
            // and stays untouched. Entry i may be half filled, so it is released too: with n = 5
            // and a failure at i = 2, the call below gets 3 and frees entries 0, 1 and 2 and then
            // the array.
            if (isDec(xdrs)) {
                XDR f;
                // The stream needs no buffer since a free pass moves no bytes. Its XDR_FREE
                // operation sends the recursive call into the branch at the top, so the recursion
                // is one level deep.
                tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
                kvList(&f, i + 1, kvs, hdr);
                xdr_destroy(&f);
            }
            return false;
        }
    }
    return true;
}

} // namespace

/* ---- Performance reports ---- */

bool_t xdr_perfmonMetricsEntExt(XDR *xdrs, perfmonMetricsEntExt *ext, TAVHeader *) {
    // The table codec needs no protocol header, so the header parameter is unnamed and is there to
    // give this function the same shape as the other codecs.
    if (xdrs == nullptr || ext == nullptr) return FALSE;
    return xdr_complex(xdrs, ext, _structinfo_perfmonMetricsEntExt);
}

// A null ext is measured as a zero record because xdr_perfmonMetricsEnt sends a zero record in its
// place; returning 0 would make the size too small.
int xdrsize_perfmonMetricsEntExt(perfmonMetricsEntExt *ext) {
    perfmonMetricsEntExt zero = {};
    return xdrsize_complex(ext != nullptr ? ext : &zero, _structinfo_perfmonMetricsEntExt);
}

// Most codecs here have this shape: begin may turn the call down, the fields are coded in wire
// order by an && chain that stops at the first failure, and end receives the outcome together with
// the codec itself. One function serves encoding, decoding and freeing, so a change in field order
// affects both directions.
bool_t xdr_perfmonMetricsEnt(XDR *xdrs, perfmonMetricsEnt *e, TAVHeader *hdr) {
    if (!begin(xdrs, e, hdr)) return FALSE;
    bool ok = long32(xdrs, &e->current) && long32(xdrs, &e->max) && long32(xdrs, &e->min) &&
              long32(xdrs, &e->avg) && xdr_var_string(xdrs, &e->name) && xdr_var_string(xdrs, &e->total);
    // The encoder announces the ext part and then passes the bit test below itself, so it writes
    // the part for each entry. The decoder goes by the bit it received, which means the header has
    // to be written out after the body for the peer to see it.
    if (xdrs->x_op == XDR_ENCODE) tvqXdrSetBit(hdr, TVQ_HDRBIT_PERFEXT);
    // Freeing goes by the pointer and not by the header bit. The contents are released before the
    // block that holds them.
    if (ok && isFree(xdrs) && e->ext != nullptr) {
        xdrfree_complex(e->ext, _structinfo_perfmonMetricsEntExt);
        FREEUP(e->ext);
    } else if (ok && !isFree(xdrs) && tvqXdrBit(hdr, TVQ_HDRBIT_PERFEXT)) {
        perfmonMetricsEntExt zero = {};
        if (isDec(xdrs) && (e->ext = (perfmonMetricsEntExt *)calloc(1, sizeof *e->ext)) == nullptr)
            ok = false;
        /* an entry without the part sends a zero one: the peer expects it */
        ok = ok && xdr_complex(xdrs, e->ext != nullptr ? e->ext : &zero, _structinfo_perfmonMetricsEntExt);
    }
    return end(xdrs, e, hdr, ok, xdr_perfmonMetricsEnt);
}

int xdrsize_perfmonMetricsEnt(perfmonMetricsEnt *e) {
    if (e == nullptr) return 0;
    // The constant does not follow the codec by itself: a field added to xdr_perfmonMetricsEnt
    // needs its share added here.
    return 48 + strRound(e->name) + strRound(e->total) + xdrsize_perfmonMetricsEntExt(e->ext);
}

bool_t xdr_perfmonInfo(XDR *xdrs, perfmonInfo *info, TAVHeader *hdr) {
    if (!begin(xdrs, info, hdr)) return FALSE;
    // num has to come before the list, because recList takes the count by value and on decode it
    // is known only once it has been read. The times travel ahead of the records, unlike in the
    // table.
    bool ok = tq_xdrInt(xdrs, &info->num) && tq_xdrInt(xdrs, &info->period) &&
              xdr_time_t(xdrs, &info->start) && xdr_time_t(xdrs, &info->end) &&
              recList(xdrs, info->num, (void **)&info->record, sizeof *info->record, 28,
                      (xdrFunc_t)xdr_perfmonMetricsEnt, hdr);
    return end(xdrs, info, hdr, ok, xdr_perfmonInfo);
}

int xdrsize_perfmonInfo(perfmonInfo *info) {
    if (info == nullptr) return 0;
    int n = 24;
    n += sumOf(info->record, info->num, [](auto &x) { return xdrsize_perfmonMetricsEnt(&x) + 4; });
    return n;
}

namespace {

/* The entry of the report whose figures decide whether a utilisation text
 * is shown: a zero current figure or a "0" total there means the daemon
 * has no utilisation to report. */
const int kUtilGateEntry = 7;
/* Entries whose totals are not counts. */
bool totalIsZero(int i) {
    // These are positions in the JSON array after removals, not indexes into info->record. If one
    // earlier entry was removed, position 10 was rendered from record 11.
    return i == 10 || i == 11 || i == 12;
}
/* Entries above this index carry utilisation figures. */
const int kFirstUtilEntry = 13;
/* The entry that reports the daemon's file descriptor use. */
const int kFdEntry = 10;

// A null or non-numeric text counts as 0, and parsing stops at the first character that is not a
// digit, so "12abc" gives 12. A value out of range is clamped by strtoll.
long long decimal(const char *s) {
    return s != nullptr ? strtoll(s, nullptr, 10) : 0;
}

// An existing member is replaced where it stands, so the order of keys in the printed object does
// not change. The item passes to obj.
void setMember(cJSON *obj, const char *key, cJSON *item) {
    if (cJSON_HasObjectItem(obj, key))
        cJSON_ReplaceItemInObjectCaseSensitive(obj, key, item);
    else
        cJSON_AddItemToObject(obj, key, item);
}

// In contrast to setMember, the old member is dropped and the new one appended, which moves the
// key to the end of the object. Deleting a key that is not there does nothing.
void replaceLast(cJSON *obj, const char *key, cJSON *item) {
    cJSON_DeleteItemFromObjectCaseSensitive(obj, key);
    cJSON_AddItemToObject(obj, key, item);
}

// Edits the parsed report in place, taking the texts from doc but the utilisation and descriptor
// figures from info. On -1 doc may be half edited, so the caller must discard it and not print it.
int renderJson(cJSON *doc, const perfmonInfo *info) {
    cJSON *records = cJSON_GetObjectItemCaseSensitive(doc, "record");
    if (!cJSON_IsArray(records)) return -1;
    // The gate is looked up by its index in info, so removals from the JSON array do not shift it.
    // With 7 records the last index is 6 and gate is null; it takes 8 records to have one. Without
    // a gate the percentages are shown as they are.
    const perfmonMetricsEnt *gate =
        info->record != nullptr && info->num > kUtilGateEntry ? &info->record[kUtilGateEntry] : nullptr;
    int removed = 0;
    // The loop header does not advance i: after a removal the next entry has moved into the same
    // position and must be looked at there. The size is read again on each pass for the same
    // reason.
    for (int i = 0; i < cJSON_GetArraySize(records);) {
        cJSON *ent = cJSON_GetArrayItem(records, i);
        cJSON *name = cJSON_GetObjectItemCaseSensitive(ent, "name");
        if (!cJSON_IsString(name)) return -1;
        // An entry whose name starts with a digit leaves the list. The descriptor entry is such a
        // case when its name holds the used count; it comes back below as the fd object. An empty
        // name is kept. The cast matters because isdigit is undefined for negative char values.
        if (isdigit((unsigned char)name->valuestring[0])) {
            cJSON_DeleteItemFromArray(records, i);
            removed++;
            // num is rewritten with each removal so that it keeps matching the length of the
            // array.
            setMember(doc, "num", cJSON_CreateNumber(cJSON_GetArraySize(records)));
            continue;
        }
        cJSON *total = cJSON_GetObjectItemCaseSensitive(ent, "total");
        if (!cJSON_IsString(total)) return -1;
        // The record keeps its total as text while the JSON shows a number, so "42" becomes 42.
        // The double is exact for integers up to 2 to the power 53.
        double figure = totalIsZero(i) ? 0 : (double)decimal(total->valuestring);
        setMember(ent, "total", cJSON_CreateNumber(figure));
        /* the entry was rendered from a record further on by the entries
         * removed before it */
        int src = i + removed;
        // Example: when record 10 was removed, position 14 shows what was record 15, so i = 14 and
        // removed = 1 give src = 15. Using i alone would pair the entry with its neighbour's
        // utilisation.
        const perfmonMetricsEnt *rec =
            info->record != nullptr && src < info->num ? &info->record[src] : nullptr;
        // The comparison is strict, so position 13 keeps its plain numbers and position 14 is the
        // first to get percentages. An entry without ext keeps its numbers as well.
        if (i > kFirstUtilEntry && rec != nullptr && rec->ext != nullptr) {
            char cur[64], tot[64];
            // ext holds fractions: a curUtil of 0.1234 is shown as 12.34%. A dash stands for no
            // figure, which differs from a real 0.00%.
            if (gate != nullptr && gate->current == 0)
                snprintf(cur, sizeof cur, "-");
            else
                snprintf(cur, sizeof cur, "%.2f%s", rec->ext->curUtil * 100, "%");
            // The total is gated separately from the current figure and by text: exactly "0" gives
            // the dash, while a null total lets the percentage through.
            if (gate != nullptr && gate->total != nullptr && strcmp(gate->total, "0") == 0)
                snprintf(tot, sizeof tot, "-");
            else
                snprintf(tot, sizeof tot, "%.2f%s", rec->ext->totalUtil * 100, "%");
            // A utilisation entry has just a current and a total figure, so the other three
            // numbers are taken out instead of being shown beside percentages.
            for (const char *k : {"max", "min", "avg"})
                cJSON_DeleteItemFromObjectCaseSensitive(ent, k);
            // The order of these two calls sets the printed order: current comes next to last and
            // total last.
            replaceLast(ent, "current", cJSON_CreateString(cur));
            replaceLast(ent, "total", cJSON_CreateString(tot));
        }
        i++;
    }
    // This reads record 10 from info, so it works whether or not the entry is still in the JSON
    // list. At least 11 records are needed, and a current value of -1 suppresses the fd object.
    if (info->num > kFdEntry && info->record != nullptr && info->record[kFdEntry].current != -1) {
        const perfmonMetricsEnt &fd = info->record[kFdEntry];
        // In this record the name holds the used count. With name "120" and total "1024" the
        // object shows 904 free, 120 used and 1024 in total.
        long long used = decimal(fd.name), total = decimal(fd.total);
        cJSON *o = cJSON_CreateObject();
        cJSON_AddStringToObject(o, "name", "jhubd file descriptor usage");
        cJSON_AddNumberToObject(o, "free", (double)(total - used));
        cJSON_AddNumberToObject(o, "used", (double)used);
        cJSON_AddNumberToObject(o, "total", (double)total);
        cJSON_AddItemToObject(doc, "fd", o);
    }
    return 0;
}

} // namespace

// Works in two stages: the table turns the record into JSON text, which is parsed again so that
// renderJson can reshape it before the final print. *out is set on success alone, and the caller
// then owns the text allocated by cJSON_Print.
int perfmonInfo2Json(char **out, perfmonInfo *info) {
    if (out == nullptr || info == nullptr) return -1;
    char *first = nullptr;
    if (convertCtoJSON_string(info, _structinfo_perfmonInfo, &first) != 0 || first == nullptr) {
        free(first);
        return -1;
    }
    cJSON *doc = cJSON_Parse(first);
    // The parsed tree has its own copies of the strings, so the first text can go before the tree
    // is used.
    free(first);
    int rc = doc != nullptr ? renderJson(doc, info) : -1;
    char *text = rc == 0 ? cJSON_Print(doc) : nullptr;
    // This also runs when parsing failed, as cJSON_Delete accepts null.
    cJSON_Delete(doc);
    if (text == nullptr) return -1;
    *out = text;
    return 0;
}

/* ---- Slot information ---- */

bool_t xdr_slotInfoReq(XDR *xdrs, struct slotInfoReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &req->options);
    // options travels first so that the decoder knows whether a name follows. The free pass
    // ignores the flag: a name that is present has to be released whatever options says.
    if (ok && (isFree(xdrs) || (req->options & SLOTINFO_OPT_NAME))) ok = xdr_var_string(xdrs, &req->name);
    return end(xdrs, req, hdr, ok, xdr_slotInfoReq);
}

int xdrsize_slotInfoReq(const struct slotInfoReq *req) {
    if (req == nullptr) return 0;
    // The same flag decides here as in the codec; the two tests have to change together.
    return (req->options & SLOTINFO_OPT_NAME) ? 12 + strRound(req->name) : 4;
}

bool_t xdr_SRInfoEnt(XDR *xdrs, struct SRInfoEnt *ent, TAVHeader *hdr) {
    if (!begin(xdrs, ent, hdr)) return FALSE;
    return end(xdrs, ent, hdr, tq_xdrInt(xdrs, &ent->i1) && xdr_time_t(xdrs, &ent->t2), xdr_SRInfoEnt);
}

int xdrsize_SRInfoEnt(const struct SRInfoEnt *ent) {
    return ent != nullptr ? 12 : 0;
}

bool_t xdr_hostSRInfoEnt(XDR *xdrs, struct hostSRInfoEnt *ent, TAVHeader *hdr) {
    if (!begin(xdrs, ent, hdr)) return FALSE;
    bool ok = xdr_var_string(xdrs, &ent->host);
    for (int &v : ent->v)
        ok = ok && tq_xdrInt(xdrs, &v);
    // countedRecs gets the address of the count and handles it along with the array. recList takes
    // a count that the caller has coded already.
    ok = ok && countedRecs(xdrs, &ent->numSR, &ent->SRInfo, 12, xdr_SRInfoEnt, hdr);
    // last joined the record at protocol version 24. Both ends must test the same number, or the
    // reader loses its place in the stream.
    if (ok && from(xdrs, hdr, 24)) ok = tq_xdrInt(xdrs, &ent->last);
    return end(xdrs, ent, hdr, ok, xdr_hostSRInfoEnt);
}

int xdrsize_hostSRInfoEnt(const struct hostSRInfoEnt *ent) {
    if (ent == nullptr) return 0;
    // The 16 per entry is the 12 of xdrsize_SRInfoEnt plus the 4 that the other size functions add
    // per list element. Three entries add 48, and a negative count adds nothing.
    return 48 + strRound(ent->host) + 16 * (ent->numSR > 0 ? ent->numSR : 0);
}

bool_t xdr_slotInfoRep(XDR *xdrs, struct slotInfoRep *rep, TAVHeader *hdr) {
    if (!begin(xdrs, rep, hdr)) return FALSE;
    bool ok = xdr_time_t(xdrs, &rep->t1) &&
              countedRecs(xdrs, &rep->numHosts, &rep->hosts, 48, xdr_hostSRInfoEnt, hdr) &&
              countedRecs(xdrs, &rep->numRsv, &rep->rsvs, 8, xdr_rsvInfoEnt, hdr);
    return end(xdrs, rep, hdr, ok, xdr_slotInfoRep);
}

int xdrsize_slotInfoRep(const struct slotInfoRep *rep) {
    if (rep == nullptr) return 0;
    int n = 16;
    n += sumOf(rep->hosts, rep->numHosts, [](auto &x) { return xdrsize_hostSRInfoEnt(&x) + 4; });
    n += sumOf(rep->rsvs, rep->numRsv, [](auto &x) { return xdrsize_rsvInfoEnt(&x) + 4; });
    return n;
}

/* ---- Reservation modification and time of day ---- */

/* Codes only the request's own two strings: the reservation request that
 * shares the record travels as an element of its own. */
bool_t xdr_modRsvRequestOnly(XDR *xdrs, struct modRsvRequest *req, TAVHeader *) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    // Both pointers are cleared before decoding so that the failure path below never frees a stale
    // value.
    if (isDec(xdrs)) req->s1 = req->s2 = nullptr;
    if (xdr_var_string2(xdrs, &req->s1) && xdr_var_string2(xdrs, &req->s2)) return TRUE;
    // s1 may have been read in full before s2 failed, so it must not be left behind. On encode the
    // strings belong to the caller.
    if (isDec(xdrs)) FREEUP(req->s1);
    return FALSE;
}

bool_t xdr_modRsvRequest(XDR *xdrs, struct modRsvRequest *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    // The same record is passed twice in different roles: first whole, with a codec that touches
    // just s1 and s2, then its embedded request with the request's own codec.
    bool ok = xdr_arrayElement(xdrs, req, hdr, (xdrFunc_t)xdr_modRsvRequestOnly, nullptr) &&
              xdr_arrayElement(xdrs, &req->req, hdr, (xdrFunc_t)xdr_addRsvRequest, nullptr);
    return end(xdrs, req, hdr, ok, xdr_modRsvRequest);
}

int xdrsize_modRsvRequest(const struct modRsvRequest *req) {
    if (req == nullptr) return 0;
    int n = xdrsize_addRsvRequest(&req->req) + 128;
    // A null string still takes space in this size: 12 for null, and the rounded length plus 8
    // otherwise.
    for (const char *s : {req->s1, req->s2})
        n += s != nullptr ? strRound(s) + 8 : 12;
    return n;
}

bool_t xdr_tmDay(XDR *xdrs, struct tmDay *day, TAVHeader *hdr) {
    // On the wire wday sits between mday and mon, an order that both ends depend on.
    if (!begin(xdrs, day, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &day->mday) && tq_xdrInt(xdrs, &day->wday) && tq_xdrInt(xdrs, &day->mon) &&
              tq_xdrInt(xdrs, &day->year);
    return end(xdrs, day, hdr, ok, xdr_tmDay);
}

/* ---- Job resize and dependencies ---- */

bool_t xdr_jobResizeRelease(XDR *xdrs, struct jobResizeRelease *rel, TAVHeader *hdr) {
    if (!begin(xdrs, rel, hdr)) return FALSE;
    // hosts and slots are parallel arrays that share one count, so numHosts is coded once and
    // ahead of both. A caller that fills this record has to give both arrays that length.
    bool ok = xdr_jobID(xdrs, &rel->jobId, hdr) && tq_xdrInt(xdrs, &rel->i2) &&
              tq_xdrInt(xdrs, &rel->numHosts) && strList(xdrs, rel->numHosts, &rel->hosts) &&
              intList(xdrs, rel->numHosts, &rel->slots) && xdr_var_string(xdrs, &rel->command);
    return end(xdrs, rel, hdr, ok, xdr_jobResizeRelease);
}

int xdrsize_jobResizeRelease(const struct jobResizeRelease *rel) {
    if (rel == nullptr) return 0;
    return 32 + 4 * (rel->numHosts > 0 ? rel->numHosts : 0) + namesSize(rel->hosts, rel->numHosts) +
           strRound(rel->command);
}

bool_t xdr_jobResizeRequest(XDR *xdrs, job_resize_request *req, TAVHeader *hdr) {
    // The table codec does not use the header, but the rule of the other codecs is kept: a missing
    // header is accepted just on a free pass.
    if (xdrs == nullptr || req == nullptr || (hdr == nullptr && !isFree(xdrs))) return FALSE;
    return xdr_complex(xdrs, req, _structinfo_job_resize_request);
}

int xdrsize_jobResizeRequest(job_resize_request *req) {
    return complexSize(req, _structinfo_job_resize_request);
}

bool_t xdr_jobResizeCancel(XDR *xdrs, struct jobResizeCancel *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    return end(xdrs, req, hdr, xdr_jobID(xdrs, &req->jobId, hdr), xdr_jobResizeCancel);
}

bool_t xdr_jobDepRequest(XDR *xdrs, struct jobDepRequest *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    bool ok = xdr_jobID(xdrs, &req->jobId, hdr) && tq_xdrInt(xdrs, &req->i2) && tq_xdrInt(xdrs, &req->i3);
    return end(xdrs, req, hdr, ok, xdr_jobDepRequest);
}

bool_t xdr_queriedJobs(XDR *xdrs, struct queriedJobs *q, TAVHeader *hdr) {
    if (!begin(xdrs, q, hdr)) return FALSE;
    bool ok = xdr_jobID(xdrs, &q->jobId, hdr) && xdr_var_string(xdrs, &q->s2) && tq_xdrInt(xdrs, &q->i3);
    return end(xdrs, q, hdr, ok, xdr_queriedJobs);
}

bool_t xdr_DepJobs(XDR *xdrs, struct DepJobs *d, TAVHeader *hdr) {
    if (!begin(xdrs, d, hdr)) return FALSE;
    bool ok = xdr_jobID(xdrs, &d->jobId, hdr) && xdr_var_string(xdrs, &d->s2);
    for (int &v : d->i)
        ok = ok && tq_xdrInt(xdrs, &v);
    ok = ok && xdr_var_string(xdrs, &d->s7) && xdr_jobID(xdrs, &d->jobId2, hdr);
    return end(xdrs, d, hdr, ok, xdr_DepJobs);
}

bool_t xdr_jobDependency(XDR *xdrs, struct jobDependency *dep, TAVHeader *hdr) {
    if (!begin(xdrs, dep, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &dep->i1) && tq_xdrInt(xdrs, &dep->numQueried);
    // A reply must name at least one queried job, in both directions. The field codecs succeeded
    // up to here, so the error code is set by hand. A free pass is exempt, because an empty record
    // must still be releasable.
    if (ok && !isFree(xdrs) && dep->numQueried == 0) {
        tvqerrno = TVQE_XDR;
        ok = false;
    }
    ok = ok && recList(xdrs, dep->numQueried, (void **)&dep->queried, sizeof *dep->queried, 16,
                       (xdrFunc_t)xdr_queriedJobs, hdr);
    ok = ok && tq_xdrInt(xdrs, &dep->i3) && tq_xdrInt(xdrs, &dep->numDeps);
    // Unlike the queried list, an empty list of dependencies is valid and simply leaves recList
    // out.
    if (ok && dep->numDeps != 0)
        ok = recList(xdrs, dep->numDeps, (void **)&dep->deps, sizeof *dep->deps, 36, (xdrFunc_t)xdr_DepJobs,
                     hdr);
    return end(xdrs, dep, hdr, ok, xdr_jobDependency);
}

int xdrsize_jobDependency(const struct jobDependency *dep) {
    if (dep == nullptr) return 0;
    int n = 36;
    n += sumOf(dep->queried, dep->numQueried, [](auto &x) { return 28 + 12 + strRound(x.s2); });
    n += sumOf(dep->deps, dep->numDeps, [](auto &x) { return 60 + 24 + strRound(x.s2) + strRound(x.s7); });
    return n;
}

/* ---- Compute units ---- */

bool_t xdr_cuInfoReply(XDR *xdrs, struct cuInfoReply *reply, TAVHeader *hdr) {
    // The arguments are checked here and not left to begin, because the version test below already
    // works with the header.
    if (xdrs == nullptr || reply == nullptr || (hdr == nullptr && !isFree(xdrs))) return FALSE;
    // To a peer below version 22 nothing at all is sent, so the decoder reads nothing and produces
    // an empty reply. The count is cleared on encode as well, which changes the sender's record;
    // its pointers are left alone there.
    if (!from(xdrs, hdr, 22)) {
        if (isDec(xdrs)) reply->type = nullptr;
        reply->groups.numGroups = 0;
        if (isDec(xdrs)) reply->groups.groups = nullptr;
        return TRUE;
    }
    if (!begin(xdrs, reply, hdr)) return FALSE;
    bool ok = xdr_var_string2(xdrs, &reply->type) &&
              xdr_arrayElement(xdrs, &reply->groups, hdr, (xdrFunc_t)xdr_groupInfoReply, nullptr);
    return end(xdrs, reply, hdr, ok, xdr_cuInfoReply);
}

int xdrsize_cuInfoReply(const struct cuInfoReply *reply) {
    if (reply == nullptr) return 0;
    long n = 24 + strRound(reply->type);
    // The groups are measured when both a count and an array are there; otherwise a flat 8 is
    // added to the size.
    if (reply->groups.numGroups > 0 && reply->groups.groups != nullptr)
        return down4(n + 4 + sizeofGroupInfoReply(&reply->groups)) + 4;
    return (int)n + 8;
}

/* ---- Live reconfiguration ---- */

bool_t xdr_liveConfRequest(XDR *xdrs, struct liveConfReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    // The casts let one codec write through both members, which holds only while they have the
    // size of enum_t.
    bool ok = tq_xdrEnum(xdrs, (enum_t *)&req->actions) && tq_xdrEnum(xdrs, (enum_t *)&req->object_type) &&
              xdr_VAR_stringA(xdrs, &req->identity) && xdr_VAR_stringA(xdrs, &req->key_value) &&
              xdr_VAR_stringA(xdrs, &req->comments) && tq_xdrInt(xdrs, &req->seq);
    return end(xdrs, req, hdr, ok, xdr_liveConfRequest);
}

int xdrsize_liveConfRequest(const struct liveConfReq *req) {
    if (req == nullptr) return 0;
    return 36 + strRound(req->identity) + strRound(req->key_value) + strRound(req->comments);
}

/* ---- Simulator status, resource information, a string body ---- */

bool_t xdr_simStatusReply(XDR *xdrs, struct simStatusReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &reply->i1) && xdr_time_t(xdrs, &reply->t2) && xdr_time_t(xdrs, &reply->t3);
    return end(xdrs, reply, hdr, ok, xdr_simStatusReply);
}

bool_t xdr_powerPolicyNode(XDR *xdrs, struct powerPolicyNode *node, TAVHeader *hdr) {
    if (!begin(xdrs, node, hdr)) return FALSE;
    // numHosts must precede hosts, since the list is read with the count just decoded.
    bool ok = xdr_var_string(xdrs, &node->name) && tq_xdrInt(xdrs, &node->numHosts) &&
              strList(xdrs, node->numHosts, &node->hosts) && xdr_var_string(xdrs, &node->s4);
    for (int &v : node->i)
        ok = ok && tq_xdrInt(xdrs, &v);
    return end(xdrs, node, hdr, ok, xdr_powerPolicyNode);
}

int xdrsize_powerPolicyNode(const struct powerPolicyNode *node) {
    if (node == nullptr) return 0;
    return 44 + strRound(node->name) + strRound(node->s4) + namesSize(node->hosts, node->numHosts);
}

bool_t xdr_powerEntries(XDR *xdrs, struct powerEntries *ent, TAVHeader *hdr) {
    if (!begin(xdrs, ent, hdr)) return FALSE;
    bool ok = countedRecs(xdrs, &ent->numNodes, &ent->nodes, 36, xdr_powerPolicyNode, hdr);
    return end(xdrs, ent, hdr, ok, xdr_powerEntries);
}

int xdrSize_powerRsrcInfoEnt(const struct powerEntries *ent) {
    // The early 12 is what the sum below gives for no nodes, 8 + 4. Two nodes of 60 would give 8 +
    // 2 * 64 + 4 = 140.
    if (ent == nullptr || ent->numNodes < 1 || ent->nodes == nullptr) return 12;
    int n = 8;
    for (int i = 0; i < ent->numNodes; i++)
        n += xdrsize_powerPolicyNode(&ent->nodes[i]) + 4;
    return n + 4;
}

bool_t xdr_rsrcInfoReply(XDR *xdrs, struct rsrcInfoReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &reply->i1) && tq_xdrInt(xdrs, &reply->count);
    // The free pass goes by the pointer and not by count. The nodes inside are released first,
    // then the block that holds them.
    if (ok && isFree(xdrs) && reply->entries != nullptr) {
        xdr_powerEntries(xdrs, reply->entries, hdr);
        FREEUP(reply->entries);
    } else if (ok && !isFree(xdrs) && reply->count > 0) {
        // A positive count says that an entries record follows; the number of nodes is inside that
        // record. The encoder therefore sends an empty one when entries is null. On decode a
        // failed allocation has already cleared ok, so none is never read into.
        struct powerEntries none = {};
        if (isDec(xdrs) &&
            (reply->entries = (struct powerEntries *)calloc(1, sizeof *reply->entries)) == nullptr) {
            tqerrno = TQE_MALLOC;
            ok = false;
        }
        ok = ok && xdr_powerEntries(xdrs, reply->entries != nullptr ? reply->entries : &none, hdr);
    }
    return end(xdrs, reply, hdr, ok, xdr_rsrcInfoReply);
}

int xdrSize_rsrcInfoReply(const struct rsrcInfoReply *reply) {
    if (reply == nullptr) return 0;
    // A null entries pointer still adds 12, which leaves room for the empty record the encoder may
    // send in its place.
    return 12 + xdrSize_powerRsrcInfoEnt(reply->entries);
}

bool_t xdr_rsrcInfoReq(XDR *xdrs, struct rsrcInfoReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    return end(xdrs, req, hdr, tq_xdrInt(xdrs, &req->i1), xdr_rsrcInfoReq);
}

int xdrSize_rsrcInfoReq(const struct rsrcInfoReq *req) {
    return req != nullptr ? 4 : 0;
}

bool_t xdr_var_string4hdr(XDR *xdrs, char **s, TAVHeader *hdr) {
    if (xdrs == nullptr || s == nullptr || hdr == nullptr) return FALSE;
    // The string is not released here, so whoever holds it has to free it. The header is required
    // even on this path, unlike in the codecs that accept a null one when freeing.
    if (isFree(xdrs)) return TRUE;
    return xdr_var_string2(xdrs, s);
}

/* ---- Guaranteed resource pools ---- */

bool_t xdr_extConInfo(XDR *xdrs, extConInfo *ext, TAVHeader *) {
    if (xdrs == nullptr || ext == nullptr) return FALSE;
    return xdr_complex(xdrs, ext, _structinfo_extConInfo);
}

int xdrsize_extConInfo(extConInfo *ext) {
    return complexSize(ext, _structinfo_extConInfo);
}

bool_t xdr_extrainfo_gpoolent(XDR *xdrs, extrainfo_gpoolent *extra, TAVHeader *) {
    if (xdrs == nullptr || extra == nullptr) return FALSE;
    return xdr_complex(xdrs, extra, _structinfo__extrainfo_gpoolent);
}

int xdrsize_extrainfo_gpoolent(extrainfo_gpoolent *extra) {
    return complexSize(extra, _structinfo__extrainfo_gpoolent);
}

bool_t xdr_extHostInfo(XDR *xdrs, extHostInfo *ext, TAVHeader *) {
    if (xdrs == nullptr || ext == nullptr) return FALSE;
    return xdr_complex(xdrs, ext, _structinfo_extHostInfo);
}

int xdrsize_extHostInfo(extHostInfo *ext) {
    return complexSize(ext, _structinfo_extHostInfo);
}

namespace {

/* The host and consumer extensions: from 34, announced in reserved1 by
 * the encoder and read only when announced. */
bool guarExt(XDR *xdrs, TAVHeader *hdr) {
    // The free pass must leave before the header is touched, since the header may be null then.
    // The extension is always visited, and complexIn copes with a zeroed one.
    if (isFree(xdrs)) return true;
    if (!tvqXdrFrom(hdr, 34)) return false;
    // The encoder sets the bit and then reads it back below, so from version 34 on it always
    // writes the extension. Consumers and hosts share this one bit, so a message carries the
    // extension for both kinds or for neither.
    if (xdrs->x_op == XDR_ENCODE) hdr->reserved1 |= TVQ_HDR1BIT_GUAREXT;
    return (hdr->reserved1 & TVQ_HDR1BIT_GUAREXT) != 0;
}

} // namespace

bool_t xdr_guarConsumer(XDR *xdrs, struct guarConsumer *c, TAVHeader *hdr) {
    if (!begin(xdrs, c, hdr)) return FALSE;
    bool ok = xdr_var_string(xdrs, &c->name);
    for (int &v : c->i)
        ok = ok && tq_xdrInt(xdrs, &v);
    // This codec reads the bit but does not set it, in contrast to guarExt. For the pairs to be
    // sent, the bit has to be in the header before the encoding starts; numkvs is left out along
    // with them.
    if (ok && (isFree(xdrs) || (hdr->reserved0 & TVQ_HDRBIT_GUARKVS)))
        ok = tq_xdrInt(xdrs, &c->numkvs) && kvList(xdrs, c->numkvs, &c->kvs, hdr);
    if (ok && guarExt(xdrs, hdr)) ok = complexIn(xdrs, &c->ext, _structinfo_extConInfo);
    return end(xdrs, c, hdr, ok, xdr_guarConsumer);
}

int xdrSize_guarConsumer(struct guarConsumer *c) {
    if (c == nullptr) return 0;
    // The pairs and the extension are counted without a look at the header, so the size may exceed
    // what a peer without them receives.
    long n = 32 + strRound(c->name) + xdrsize_extConInfo(&c->ext);
    n += sumOf(c->kvs, c->numkvs, [](auto &x) { return xdrsize_keyVal(&x); });
    return down4(n) + 4;
}

bool_t xdr_guarHost(XDR *xdrs, struct guarHost *h, TAVHeader *hdr) {
    if (!begin(xdrs, h, hdr)) return FALSE;
    bool ok = xdr_var_string(xdrs, &h->name) && tq_xdrInt(xdrs, &h->hostWord1) &&
              tq_xdrInt(xdrs, &h->hostWord2) && tq_xdrInt(xdrs, &h->hostWord3) &&
              tq_xdrInt(xdrs, &h->hostWord4) && tq_xdrInt(xdrs, &h->hostWord5);
    // The extension comes last, so a message without it ends right after the host words and
    // earlier fields keep their places.
    if (ok && guarExt(xdrs, hdr)) ok = complexIn(xdrs, &h->ext, _structinfo_extHostInfo);
    return end(xdrs, h, hdr, ok, xdr_guarHost);
}

namespace {

/* The named values of a pool: count pairs of a name and an int. */
bool namedValues(XDR *xdrs, struct guaranteedResourcePoolEnt *e) {
    if (isFree(xdrs)) {
        // The names are released with numValues as the count, so that member must still be intact
        // when the pass gets here.
        strList(xdrs, e->numValues, &e->valueNames);
        FREEUP(e->values);
        return true;
    }
    if (!tq_xdrInt(xdrs, &e->numValues) || e->numValues < 0) return false;
    int n = e->numValues;
    if (isDec(xdrs) && n > 0) {
        e->valueNames = (char **)tq_xdrAlloc(xdrs, n, 8, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
        // values stays null when the names could not be allocated, so the single test below covers
        // both allocations.
        e->values = e->valueNames != nullptr ? (int *)calloc((size_t)n, sizeof(int)) : nullptr;
        if (e->values == nullptr) return false;
    } else if (n > 0 && (e->valueNames == nullptr || e->values == nullptr)) {
        // An encoder with a positive count but a missing array fails here instead of reading
        // through null in the loop.
        return false;
    }
    // Names and values alternate on the wire, name 0, value 0, name 1, value 1, which is why this
    // is not done as a string list followed by an int list.
    for (int i = 0; i < n; i++)
        if (!xdr_var_string(xdrs, &e->valueNames[i]) || !tq_xdrInt(xdrs, &e->values[i])) return false;
    return true;
}

} // namespace

bool_t xdr_guaranteedResourcePoolEnt(XDR *xdrs, struct guaranteedResourcePoolEnt *e, TAVHeader *hdr) {
    if (!begin(xdrs, e, hdr)) return FALSE;
    bool ok = xdr_var_string(xdrs, &e->name) && xdr_var_string(xdrs, &e->s2) && tq_xdrInt(xdrs, &e->i3) &&
              xdr_var_string(xdrs, &e->s4);
    for (int &v : e->i5)
        ok = ok && tq_xdrInt(xdrs, &v);
    ok = ok && countedRecs(xdrs, &e->numConsumers, &e->consumers, 28, xdr_guarConsumer, hdr) &&
         xdr_var_string(xdrs, &e->s13) && xdr_var_string(xdrs, &e->s14) && tq_xdrInt(xdrs, &e->numList1) &&
         strList(xdrs, e->numList1, &e->list1) && tq_xdrInt(xdrs, &e->i16) && tq_xdrInt(xdrs, &e->i17) &&
         tq_xdrInt(xdrs, &e->numList2) && strList(xdrs, e->numList2, &e->list2);
    // The hosts, the named values and i22 belong to version 25 and later and travel as one group,
    // so they are present or absent together.
    if (ok && readFrom(xdrs, hdr, 25))
        ok = countedRecs(xdrs, &e->numHosts, &e->hosts, 28, xdr_guarHost, hdr) && namedValues(xdrs, e) &&
             tq_xdrInt(xdrs, &e->i22);
    // The bit is set before the test below, which lets the encoder pass the same condition as the
    // decoder.
    if (ok && xdrs->x_op == XDR_ENCODE && tvqXdrFrom(hdr, 34)) hdr->reserved0 |= TVQ_HDRBIT_GPOOLEXTRA;
    // isFree is tested first because the header may be null on a free pass. The decoder wants both
    // the version and the bit, so a bit from a peer below 34 is ignored.
    if (ok && (isFree(xdrs) || (tvqXdrFrom(hdr, 34) && (hdr->reserved0 & TVQ_HDRBIT_GPOOLEXTRA))))
        ok = complexIn(xdrs, &e->extra, _structinfo__extrainfo_gpoolent);
    return end(xdrs, e, hdr, ok, xdr_guaranteedResourcePoolEnt);
}

int xdrSize_guaranteedResourcePoolEnt(struct guaranteedResourcePoolEnt *e) {
    if (e == nullptr) return 0;
    long n = strSize(e->name) + strSize(e->s2) + strSize(e->s4) + 32;
    n += sumOf(e->consumers, e->numConsumers, [](auto &x) { return 4 + xdrSize_guarConsumer(&x); });
    n += strSize(e->s13) + strSize(e->s14);
    n += sumOf(e->list1, e->numList1, [](auto &x) { return 4 + strSize(x); });
    n += 12;
    n += sumOf(e->list2, e->numList2, [](auto &x) { return 4 + strSize(x); });
    // The 20 stands for the five host words at 4 bytes each. A further word in xdr_guarHost would
    // make it 24.
    n += sumOf(e->hosts, e->numHosts,
               [](auto &x) { return 4 + strSize(x.name) + 20 + xdrsize_extHostInfo(&x.ext); });
    n += sumOf(e->valueNames, e->numValues, [](auto &x) { return strSize(x) + 4; });
    // The extra record is counted for any peer, even one below 34 that is not sent it.
    return (int)(n + xdrsize_extrainfo_gpoolent(&e->extra) + 4);
}

int xdrSize_guaranteedResourcePoolInfoReply(struct guaranteedResourcePoolInfoReply *reply) {
    if (reply == nullptr) return 0;
    int n = 4;
    n += sumOf(reply->pools, reply->numPools,
               [](auto &x) { return 4 + xdrSize_guaranteedResourcePoolEnt(&x); });
    return n;
}

bool_t xdr_guaranteedResourcePoolInfoReq(XDR *xdrs, struct guaranteedResourcePoolInfoReq *req,
                                         TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &req->numNames) && strList(xdrs, req->numNames, &req->names);
    // last was added at version 26 and stays at the end, so the count and the names read the same
    // for older peers.
    if (ok && readFrom(xdrs, hdr, 26)) ok = xdr_var_string2(xdrs, &req->last);
    return end(xdrs, req, hdr, ok, xdr_guaranteedResourcePoolInfoReq);
}

int xdrSize_guaranteedResourcePoolInfoReq(const struct guaranteedResourcePoolInfoReq *req) {
    if (req == nullptr) return 0;
    // last is part of the size even when the version keeps it off the wire.
    return 16 + namesSize(req->names, req->numNames) + strRound(req->last);
}
