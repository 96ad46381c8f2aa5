/* Codecs of job control and provisioning records; see tvq.jobctrl.h. */
#include "batch/tvq.proto/tvq.jobctrl.h"

#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.proto/tvq.xdrkit.int.h"

using namespace tvqkit;

/* ---- Host-group control ---- */

bool_t xdr_hgCtrlReq(XDR *xdrs, struct hgCtrlReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    // The chain stops at the first member that fails, so nothing after it touches the stream. The
    // host count has to come before the list, because a decode uses the number it has just read to
    // size strList.
    bool ok = tq_xdrInt(xdrs, &req->opCode) && xdr_var_string(xdrs, &req->groupName) &&
              tq_xdrInt(xdrs, &req->numHosts) && strList(xdrs, req->numHosts, &req->hosts) &&
              xdr_var_string(xdrs, &req->message);
    // A failure is not returned on the spot but handed to end() as ok, along with this codec. An
    // early return after begin() would bypass that closing step, which the other codecs built on
    // this pair also go through.
    return end(xdrs, req, hdr, ok, xdr_hgCtrlReq);
}

bool_t xdr_hgCtrlReply(XDR *xdrs, struct hgCtrlReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    // Both counts travel ahead of the lists. The error count governs two parallel lists, so
    // errCodes[i] belongs to errHosts[i] and the two must keep the same length.
    bool ok = tq_xdrInt(xdrs, &reply->numHosts) && tq_xdrInt(xdrs, &reply->numErrors) &&
              strList(xdrs, reply->numHosts, &reply->hosts) &&
              strList(xdrs, reply->numErrors, &reply->errHosts) &&
              intList(xdrs, reply->numErrors, &reply->errCodes);
    return end(xdrs, reply, hdr, ok, xdr_hgCtrlReply);
}

/* ---- Job diagnosis ---- */

bool_t xdr_diagnoseJobReq(XDR *xdrs, struct diagnoseJobReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &req->numJobs) && jobIdList(xdrs, req->numJobs, &req->jobIds, hdr);
    return end(xdrs, req, hdr, ok, xdr_diagnoseJobReq);
}

int xdrsize_diagnoseJobReq(const struct diagnoseJobReq *req) {
    // Takes 4 bytes for the count and 8 for each job ID, so three jobs give 28. A negative count
    // is taken as 0 and cannot shrink the estimate.
    return req != nullptr ? 4 + 8 * (req->numJobs > 0 ? req->numJobs : 0) : 0;
}

bool_t xdr_diagnoseQueryReq(XDR *xdrs, struct diagnoseQueryReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    // The wire order differs from the order of the struct: both ints go first and the text last.
    bool ok = tq_xdrInt(xdrs, &req->v1) && tq_xdrInt(xdrs, &req->v2) && xdr_VAR_stringA(xdrs, &req->text);
    return end(xdrs, req, hdr, ok, xdr_diagnoseQueryReq);
}

int xdrsize_diagnoseQueryReq(const struct diagnoseQueryReq *req) {
    // The 16 is 8 bytes for the two ints plus 8 for the overhead of one string; the text itself
    // comes on top.
    return req != nullptr ? 16 + strRound(req->text) : 0;
}

/* ---- Status updates of grid-application jobs ---- */

bool_t xdr_hrmJobInfo(XDR *xdrs, struct hrmJobInfo *info, TAVHeader *hdr) {
    if (!begin(xdrs, info, hdr)) return FALSE;
    bool ok = xdr_VAR_stringA(xdrs, &info->s1) && tq_xdrInt(xdrs, &info->i2) &&
              xdr_VAR_stringA(xdrs, &info->s3) && xdr_VAR_stringA(xdrs, &info->s4) &&
              xdr_VAR_stringA(xdrs, &info->s5);
    return end(xdrs, info, hdr, ok, xdr_hrmJobInfo);
}

int xdrsize_hrmJobInfo(const struct hrmJobInfo *info) {
    if (info == nullptr) return 0;
    // The 36 is 4 bytes for i2 and 8 of overhead for each of the four strings.
    return strRound(info->s1) + strRound(info->s3) + strRound(info->s4) + strRound(info->s5) + 36;
}

bool_t xdr_hrmJobStatus(XDR *xdrs, struct hrmJobStatus *st, TAVHeader *hdr) {
    if (!begin(xdrs, st, hdr)) return FALSE;
    return end(xdrs, st, hdr, xdr_VAR_stringA(xdrs, &st->text), xdr_hrmJobStatus);
}

int xdrsize_hrmJobStatus(const struct hrmJobStatus *st) {
    return st != nullptr ? strRound(st->text) + 8 : 0;
}

bool_t xdr_hrmJobStatusUpdateReq(XDR *xdrs, struct hrmJobStatusUpdateReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    // The job ID, i2 and the job's description precede the status records, whose count and array
    // are coded together. The progress is left for later, since the array has to be settled first.
    bool ok = xdr_jobID(xdrs, &req->jobId, hdr) && tq_xdrInt(xdrs, &req->i2) &&
              xdr_hrmJobInfo(xdrs, &req->info, hdr) &&
              countedRecs(xdrs, &req->numStatus, &req->status, 8, xdr_hrmJobStatus, hdr);
    /* a decoded report always owns a status array, an empty one when the
     * peer sent no status */
    if (ok && isDec(xdrs) && req->numStatus == 0 &&
        (req->status = (struct hrmJobStatus *)calloc(1, sizeof *req->status)) == nullptr) {
        tqerrno = TQE_MALLOC;
        // Clearing ok rather than returning lets end() deal with the members already decoded, and
        // keeps the progress below from being read.
        ok = false;
    }
    // The progress goes through the status codec under its macro name, so a change to
    // xdr_hrmJobStatus changes the wire form of both.
    ok = ok && xdr_hrmJobProgress(xdrs, &req->progress, hdr);
    return end(xdrs, req, hdr, ok, xdr_hrmJobStatusUpdateReq);
}

int xdrsize_hrmJobStatusUpdateReq(const struct hrmJobStatusUpdateReq *req) {
    if (req == nullptr) return 0;
    // The 16 holds the job ID (8 bytes), i2 and the status count. The progress is a plain member
    // and gets no element overhead, unlike the status records added next.
    int n = xdrsize_hrmJobInfo(&req->info) + xdrsize_hrmJobProgress(&req->progress) + 16;
    // Each array element costs 4 bytes beyond its own size; the other size functions for record
    // arrays add the same 4.
    n += sumOf(req->status, req->numStatus, [](auto &x) { return 4 + xdrsize_hrmJobStatus(&x); });
    return n;
}

bool_t xdr_hrmJobStatusUpdateReqArray(XDR *xdrs, struct hrmJobStatusUpdateReqArray *arr, TAVHeader *hdr) {
    if (!begin(xdrs, arr, hdr)) return FALSE;
    bool ok = countedRecs(xdrs, &arr->numReqs, &arr->reqs, 40, xdr_hrmJobStatusUpdateReq, hdr);
    return end(xdrs, arr, hdr, ok, xdr_hrmJobStatusUpdateReqArray);
}

int xdrsize_hrmJobStatusUpdateReqArray(const struct hrmJobStatusUpdateReqArray *arr) {
    if (arr == nullptr) return 0;
    int n = 4;
    // The 4 set above is the count word; each request then adds its own estimate plus 4 bytes as
    // an array element.
    n += sumOf(arr->reqs, arr->numReqs, [](auto &x) { return xdrsize_hrmJobStatusUpdateReq(&x) + 4; });
    return n;
}

bool_t xdr_hrmJobUpdateAck(XDR *xdrs, struct hrmJobUpdateAck *ack, TAVHeader *hdr) {
    if (!begin(xdrs, ack, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &ack->code) && xdr_VAR_stringA(xdrs, &ack->text);
    return end(xdrs, ack, hdr, ok, xdr_hrmJobUpdateAck);
}

int xdrsize_hrmJobUpdateAck(const struct hrmJobUpdateAck *ack) {
    return ack != nullptr ? strRound(ack->text) + 12 : 0;
}

bool_t xdr_hrmJobStatusUpdateReply(XDR *xdrs, struct hrmJobStatusUpdateReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    bool ok = xdr_jobID(xdrs, &reply->jobId, hdr);
    // No count travels for the acknowledgements: exactly HRM_NUM_ACKS of them follow the job ID,
    // whether filled or not. Changing that constant changes the wire format, so both peers must
    // agree on it.
    for (int i = 0; ok && i < HRM_NUM_ACKS; i++)
        ok = xdr_arrayElement(xdrs, &reply->acks[i], hdr, (xdrFunc_t)xdr_hrmJobUpdateAck, nullptr);
    return end(xdrs, reply, hdr, ok, xdr_hrmJobStatusUpdateReply);
}

int xdrsize_hrmJobStatusUpdateReply(const struct hrmJobStatusUpdateReply *reply) {
    if (reply == nullptr) return 0;
    // Starts with 8 bytes for the job ID. There is no count word to add, because the number of
    // acknowledgements is fixed.
    int n = 8;
    for (const struct hrmJobUpdateAck &a : reply->acks)
        n += xdrsize_hrmJobUpdateAck(&a) + 4;
    return n;
}

bool_t xdr_hrmJobStatusUpdateReplyArray(XDR *xdrs, struct hrmJobStatusUpdateReplyArray *arr, TAVHeader *hdr) {
    if (!begin(xdrs, arr, hdr)) return FALSE;
    bool ok =
        countedRecs(xdrs, &arr->numReplies, &arr->replies, 4 + 4 + 3 * 12, xdr_hrmJobStatusUpdateReply, hdr);
    return end(xdrs, arr, hdr, ok, xdr_hrmJobStatusUpdateReplyArray);
}

int xdrsize_hrmJobStatusUpdateReplyArray(const struct hrmJobStatusUpdateReplyArray *arr) {
    if (arr == nullptr) return 0;
    int n = 4;
    n +=
        sumOf(arr->replies, arr->numReplies, [](auto &x) { return xdrsize_hrmJobStatusUpdateReply(&x) + 4; });
    return n;
}

/* ---- Signals to job arrays and to many jobs ---- */

namespace {

// Gives an int the signature of a record codec so that xdr_arrayElement can call it. The header is
// part of that signature only and is not used.
bool_t framedInt(XDR *xdrs, int *v, TAVHeader *) {
    return tq_xdrInt(xdrs, v);
}

/* One of the three index lists: count framed ints. */
bool indexList(XDR *xdrs, int n, int *list, TAVHeader *hdr, const char *name) {
    // Codes in place, so the caller must already have a list of at least n entries. The first
    // failing element ends the pass; the name serves only to tell in the log which list it was. A
    // count of 0 or less succeeds without touching the list.
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(xdrs, &list[i], hdr, (xdrFunc_t)framedInt, nullptr)) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_jobArrayIndex", "xdr_arrayElement", name);
            return false;
        }
    return true;
}

// Serves both the free pass and a failed decode. It does not consult the count, so it also copes
// with an index where only some of the lists were allocated, provided the others are NULL. Zeroing
// the count keeps it from promising entries that are gone.
void freeIndex(struct jobArrayIndex *idx) {
    FREEUP(idx->indexRangeStart);
    FREEUP(idx->indexRangeEnd);
    FREEUP(idx->indexRangeStep);
    idx->indexRangeCnt = 0;
}

/* The key-value pairs of a signal: from 34 under the feature bit. */
bool sigKvs(XDR *xdrs, int *n, struct keyVal **kvs, TAVHeader *hdr) {
    // Without the feature the stream is left alone and the call still succeeds. After a decode the
    // count and the pointer then keep the zeros of the freshly cleared record, which reads as no
    // pairs.
    if (!bit34(xdrs, hdr, TVQ_HDRBIT_SIGKVS)) return true;
    return countedRecs(xdrs, n, kvs, 12, xdr_keyVal, hdr);
}

/* The pairs with their count word, which the buffer must hold too. */
int kvsSize(const struct keyVal *kvs, int n) {
    int s = kvs != nullptr && n > 0 ? 4 : 0;
    s += sumOf(kvs, n, [](auto &x) { return 4 + xdrsize_keyVal(&x); });
    return s;
}

} // namespace

bool_t xdr_jobArrayIndex(XDR *xdrs, struct jobArrayIndex *idx, TAVHeader *hdr) {
    if (xdrs == nullptr || idx == nullptr) return FALSE;
    // The free pass comes before the clearing below, which would otherwise lose the pointers that
    // are to be released.
    if (isFree(xdrs)) {
        freeIndex(idx);
        return TRUE;
    }
    // Clearing comes before the first read so that the three pointers are NULL whenever freeIndex
    // runs on a failed decode. It also means that a decode forgets any lists the record held
    // before.
    if (isDec(xdrs)) memset(idx, 0, sizeof *idx);
    if (!tq_xdrInt(xdrs, &idx->indexRangeCnt)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jobArrayIndex", "xdr_int");
        return FALSE;
    }
    int n = idx->indexRangeCnt;
    // On a decode, the checks run left to right: a negative count fails at once, and the two plain
    // callocs run only after tq_xdrAlloc has accepted the same count. A count of 0 allocates
    // nothing and leaves the lists NULL.
    if (isDec(xdrs)) {
        /* three framed ints of 8 bytes travel for every index */
        if (n < 0 || (n > 0 && ((idx->indexRangeStart = (int *)tq_xdrAlloc(xdrs, n, 24, TQ_XDR_MAX_COUNT,
                                                                           sizeof(int), 0)) == nullptr ||
                                (idx->indexRangeEnd = (int *)calloc((size_t)n, sizeof(int))) == nullptr ||
                                (idx->indexRangeStep = (int *)calloc((size_t)n, sizeof(int))) == nullptr))) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jobArrayIndex", "calloc");
            // Any one of the three allocations may have failed, so this releases those that
            // succeeded.
            freeIndex(idx);
            return FALSE;
        }
    } else if (n > 0 && (idx->indexRangeStart == nullptr || idx->indexRangeEnd == nullptr ||
                         idx->indexRangeStep == nullptr)) {
        // A positive count with a list missing cannot be encoded. The count word has already gone
        // out by now, so the caller must give up the whole message.
        return FALSE;
    }
    // The lists travel one after the other, not index by index: for a count of 2 the order is
    // start0 start1 end0 end1 step0 step1, which is 2 * 24 = 48 bytes after the count.
    if (indexList(xdrs, n, idx->indexRangeStart, hdr, "indexRangeStart") &&
        indexList(xdrs, n, idx->indexRangeEnd, hdr, "indexRangeEnd") &&
        indexList(xdrs, n, idx->indexRangeStep, hdr, "indexRangeStep"))
        return TRUE;
    // Only a decode owns the lists it has just allocated. After a failed encode they still belong
    // to the caller and stay as they were.
    if (isDec(xdrs)) freeIndex(idx);
    return FALSE;
}

bool_t xdr_signalJobArrayReq(XDR *xdrs, struct signalJobArrayReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    bool ok = xdr_jobID(xdrs, &req->jobId, hdr) && xdr_jobArrayIndex(xdrs, &req->arrayIndex, hdr) &&
              tq_xdrInt(xdrs, &req->i3) && tq_xdrInt(xdrs, &req->options) &&
              sigKvs(xdrs, &req->numKvs, &req->kvs, hdr);
    return end(xdrs, req, hdr, ok, xdr_signalJobArrayReq);
}

int xdrsize_signalJobArrayReq(const struct signalJobArrayReq *req) {
    if (req == nullptr) return 0;
    int n = req->arrayIndex.indexRangeCnt > 0 ? req->arrayIndex.indexRangeCnt : 0;
    // The 20 is the job ID (8 bytes), the index count, i3 and the options; each index takes three
    // framed ints of 8 bytes. Five indices without pairs give 20 + 120 = 140.
    return 20 + 24 * n + kvsSize(req->kvs, req->numKvs);
}

bool_t xdr_signalBulkJobs(XDR *xdrs, struct signalBulkJobs *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    // The job count is followed by i3, not directly by the IDs it counts. The pairs come last, so
    // leaving them out for a peer without the feature moves nothing else.
    bool ok = tq_xdrInt(xdrs, &req->sigValue) && tq_xdrInt(xdrs, &req->numJobs) &&
              tq_xdrInt(xdrs, &req->i3) && jobIdList(xdrs, req->numJobs, &req->jobIds, hdr) &&
              sigKvs(xdrs, &req->numKvs, &req->kvs, hdr);
    return end(xdrs, req, hdr, ok, xdr_signalBulkJobs);
}

int xdrsize_signalBulkJobs(const struct signalBulkJobs *req) {
    if (req == nullptr) return 0;
    return 32 * (req->numJobs > 0 ? req->numJobs : 0) + kvsSize(req->kvs, req->numKvs);
}

/* ---- Hosts with their host groups ---- */

bool_t xdr_hostAndHostGrpDataReply(XDR *xdrs, struct hostAndHostGrpDataReply *reply, TAVHeader *hdr) {
    // A free pass may come without a header; coding in either direction may not.
    if (xdrs == nullptr || reply == nullptr || (hdr == nullptr && !isFree(xdrs))) return FALSE;
    // Used by the free pass and by a failed decode. Each reply is first emptied through its own
    // codec and only then freed itself, since the codec needs the record to find what it owns.
    // Either pointer may be NULL.
    auto release = [&]() {
        if (reply->hostReply != nullptr) xdr_tavfree((xdrFunc_t)xdr_hostDataReply, reply->hostReply, hdr);
        if (reply->groupReply != nullptr) xdr_tavfree((xdrFunc_t)xdr_groupInfoReply, reply->groupReply, hdr);
        FREEUP(reply->hostReply);
        FREEUP(reply->groupReply);
    };
    if (isFree(xdrs)) {
        release();
        return TRUE;
    }
    if (isDec(xdrs)) {
        // The old pointers are overwritten unseen, so a record still holding replies must be
        // released before it is decoded into again. The zeroed memory lets release() handle a
        // reply that was never read.
        reply->hostReply = (struct hostDataReply *)calloc(1, sizeof(struct hostDataReply));
        reply->groupReply = (struct groupInfoReply *)calloc(1, sizeof(struct groupInfoReply));
        if (reply->hostReply == nullptr || reply->groupReply == nullptr) {
            // Nothing has been read into either record yet, so freeing the one that was allocated
            // is enough.
            FREEUP(reply->hostReply);
            FREEUP(reply->groupReply);
            tqerrno = TQE_MALLOC;
            return FALSE;
        }
    } else if (reply->hostReply == nullptr || reply->groupReply == nullptr) {
        // The wire has no form for an absent half, so an encode needs both replies.
        return FALSE;
    }
    // The host reply always precedes the group reply. If only the second fails on a decode, the
    // first is complete and is released along with it.
    if (xdr_hostDataReply(xdrs, reply->hostReply, hdr) && xdr_groupInfoReply(xdrs, reply->groupReply, hdr))
        return TRUE;
    if (isDec(xdrs)) release();
    return FALSE;
}

/* ---- Provisioning replies ---- */

bool_t xdr_qgActionInfoEnt(XDR *xdrs, struct qgActionInfoEnt *e, TAVHeader *hdr) {
    if (!begin(xdrs, e, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &e->i1) && tq_xdrInt(xdrs, &e->i2) && tq_xdrInt(xdrs, &e->i3) &&
              tq_xdrInt(xdrs, &e->e4) && xdr_VAR_stringA(xdrs, &e->s5) && xdr_VAR_stringA(xdrs, &e->s6) &&
              xdr_VAR_stringA(xdrs, &e->s7) && tq_xdrInt(xdrs, &e->e8) && xdr_VAR_stringA(xdrs, &e->s9);
    return end(xdrs, e, hdr, ok, xdr_qgActionInfoEnt);
}

namespace {

int actionSize(const struct qgActionInfoEnt *e) {
    // The five ints take 20 of the 56 bytes, which leaves 36 for the overhead of the four strings.
    // The record must not be NULL; the one caller passes elements of an array.
    return 56 + strRound(e->s5) + strRound(e->s6) + strRound(e->s7) + strRound(e->s9);
}

int provisionEntSize(const struct qgProvisionInfoEnt *e) {
    int n = strSize(e->s1) + strSize(e->s2) + strSize(e->s3) + 32;
    n += namesSize(e->hosts, e->numHosts);
    // Each action adds its own estimate and 4 bytes as an array element.
    n += sumOf(e->actions, e->numActions, [](auto &x) { return 4 + actionSize(&x); });
    return n;
}

} // namespace

bool_t xdr_qgProvisionInfoEnt(XDR *xdrs, struct qgProvisionInfoEnt *e, TAVHeader *hdr) {
    if (!begin(xdrs, e, hdr)) return FALSE;
    // The host count and names come before the action count and records, so the nested records
    // close the entry.
    bool ok = xdr_VAR_stringA(xdrs, &e->s1) && xdr_VAR_stringA(xdrs, &e->s2) &&
              xdr_VAR_stringA(xdrs, &e->s3) && xdr_time_t(xdrs, &e->t4) && xdr_time_t(xdrs, &e->t5) &&
              tq_xdrInt(xdrs, &e->e6) && tq_xdrInt(xdrs, &e->numHosts) &&
              strList(xdrs, e->numHosts, &e->hosts) &&
              countedRecs(xdrs, &e->numActions, &e->actions, 40, xdr_qgActionInfoEnt, hdr);
    return end(xdrs, e, hdr, ok, xdr_qgProvisionInfoEnt);
}

bool_t xdr_qgProvisionReply(XDR *xdrs, struct qgProvisionReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    bool ok = countedRecs(xdrs, &reply->numEntries, &reply->entries, 36, xdr_qgProvisionInfoEnt, hdr) &&
              tq_xdrInt(xdrs, &reply->numStrings) && strList(xdrs, reply->numStrings, &reply->strings);
    return end(xdrs, reply, hdr, ok, xdr_qgProvisionReply);
}

int xdrsize_qgProvisionReply(const struct qgProvisionReply *reply) {
    if (reply == nullptr) return 0;
    int n = 4;
    n += sumOf(reply->entries, reply->numEntries, [](auto &x) { return provisionEntSize(&x) + 4; });
    // The extra 4 is the count word of the strings, matching the one for the entries that n
    // started with.
    return n + 4 + namesSize(reply->strings, reply->numStrings);
}

bool_t xdr_qgParameterDataReply(XDR *xdrs, struct qgParameterDataReply *r, TAVHeader *hdr) {
    if (!begin(xdrs, r, hdr)) return FALSE;
    /* the wire order of the strings and ints: see tvq.jobctrl.h */
    static const char kOrder[] = "ssiiiiiiiiiiiisisisiisii";
    bool ok = true;
    // Each letter of kOrder advances one of two cursors, so the string also bounds the arrays: it
    // must hold exactly 18 i's (QGPARAM_NINTS) and 6 s's, one fewer than QGPARAM_NSTRINGS. For
    // example, the third s, after twelve i's, codes s[2].
    int s = 0, i = 0;
    for (const char *k = kOrder; ok && *k; k++)
        ok = *k == 's' ? xdr_VAR_stringA(xdrs, &r->s[s++]) : tq_xdrInt(xdrs, &r->i[i++]);
    // The seventh string depends on the version and is therefore kept out of kOrder. It has to
    // stay at the end, where a sender that omits it disturbs no other member.
    if (ok && from(xdrs, hdr, 27)) ok = xdr_VAR_stringA(xdrs, &r->s[QGPARAM_NSTRINGS - 1]);
    return end(xdrs, r, hdr, ok, xdr_qgParameterDataReply);
}

int xdrsize_qgParameterDataReply(const struct qgParameterDataReply *r) {
    if (r == nullptr) return 0;
    // The 18 ints take 72 of the 128 bytes, which leaves 8 of overhead for each of the seven
    // strings.
    int n = 128;
    // Counts the last string too, even when the peer's version will not get it, because no header
    // is at hand here; the result can only be too large for that.
    for (const char *s : r->s)
        n += strRound(s);
    return n;
}

bool_t xdr_qgHostInfoEnt(XDR *xdrs, struct qgHostInfoEnt *e, TAVHeader *hdr) {
    if (!begin(xdrs, e, hdr)) return FALSE;
    bool ok = xdr_VAR_stringA(xdrs, &e->s[0]) && xdr_VAR_stringA(xdrs, &e->s[1]) &&
              tq_xdrInt(xdrs, &e->i[0]) && tq_xdrInt(xdrs, &e->i[1]) && tq_xdrInt(xdrs, &e->e0);
    // The strings travel in three runs, 0 to 1, 2 to 4 and 5 to 11, with numbers in between. The
    // array index follows the order within one type, so merging the loops would change the wire
    // order.
    for (int k = 2; ok && k < 5; k++)
        ok = xdr_VAR_stringA(xdrs, &e->s[k]);
    ok = ok && long32(xdrs, &e->l[0]) && tq_xdrInt(xdrs, &e->i[2]) && long32(xdrs, &e->l[1]);
    for (int k = 5; ok && k < QGHOST_NSTRINGS; k++)
        ok = xdr_VAR_stringA(xdrs, &e->s[k]);
    // Both counts travel well ahead of their lists, with l[2], the three times and i[3] in
    // between. The job IDs then come before the names, although the members declared last suggest
    // no such gap.
    ok = ok && tq_xdrInt(xdrs, &e->numJobs) && tq_xdrInt(xdrs, &e->numNames) && long32(xdrs, &e->l[2]) &&
         xdr_time_t(xdrs, &e->t[0]) && xdr_time_t(xdrs, &e->t[1]) && xdr_time_t(xdrs, &e->t[2]) &&
         tq_xdrInt(xdrs, &e->i[3]) && jobIdList(xdrs, e->numJobs, &e->jobIds, hdr) &&
         strList(xdrs, e->numNames, &e->names);
    return end(xdrs, e, hdr, ok, xdr_qgHostInfoEnt);
}

bool_t xdr_qgHostDataReply(XDR *xdrs, struct qgHostDataReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    bool ok = countedRecs(xdrs, &reply->numHosts, &reply->hosts, 100, xdr_qgHostInfoEnt, hdr);
    // Only a decode from a version before 26 skips the word and sets -1, which a reader can tell
    // from a transmitted 0. An encode writes the word whatever the version in the header.
    if (ok && isDec(xdrs) && !tvqXdrFrom(hdr, 26))
        reply->last = -1;
    else if (ok)
        ok = tq_xdrInt(xdrs, &reply->last);
    return end(xdrs, reply, hdr, ok, xdr_qgHostDataReply);
}

int xdrsize_qgHostDataReply(const struct qgHostDataReply *reply) {
    if (reply == nullptr) return 0;
    // Without hosts only the count and the last word travel, hence 8.
    if (reply->numHosts < 1 || reply->hosts == nullptr) return 8;
    int n = 4;
    for (int i = 0; i < reply->numHosts; i++) {
        const struct qgHostInfoEnt &e = reply->hosts[i];
        // On top of the fixed part come 8 bytes for each job ID, with a negative count taken as 0,
        // and the names; the loop below adds the twelve strings.
        int m = 52 + 24 + 8 * (e.numJobs > 0 ? e.numJobs : 0) + namesSize(e.names, e.numNames);
        for (const char *s : e.s)
            m += strSize(s);
        n += m + 4;
    }
    return n + 4;
}

bool_t xdr_qgTemplateInfoEnt(XDR *xdrs, struct qgTemplateInfoEnt *e, TAVHeader *hdr) {
    if (!begin(xdrs, e, hdr)) return FALSE;
    bool ok = tq_xdrInt(xdrs, &e->e0) && xdr_VAR_stringA(xdrs, &e->s[0]) && xdr_VAR_stringA(xdrs, &e->s[1]) &&
              tq_xdrInt(xdrs, &e->i0);
    for (int k = 2; ok && k < QGTMPL_NSTRINGS; k++)
        ok = xdr_VAR_stringA(xdrs, &e->s[k]);
    ok = ok && tq_xdrInt(xdrs, &e->i1) && tq_xdrInt(xdrs, &e->numList1) &&
         strList(xdrs, e->numList1, &e->list1);
    // The second list brings its own count. When it is skipped on a decode, both stay zero from
    // the cleared record, so a reader sees an empty list.
    if (ok && from(xdrs, hdr, 25))
        ok = tq_xdrInt(xdrs, &e->numList2) && strList(xdrs, e->numList2, &e->list2);
    return end(xdrs, e, hdr, ok, xdr_qgTemplateInfoEnt);
}

bool_t xdr_qgTemplateDataReply(XDR *xdrs, struct qgTemplateDataReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    bool ok = countedRecs(xdrs, &reply->numTemplates, &reply->templates, 48, xdr_qgTemplateInfoEnt, hdr);
    return end(xdrs, reply, hdr, ok, xdr_qgTemplateDataReply);
}

int xdrsize_qgTemplateDataReply(const struct qgTemplateDataReply *reply) {
    if (reply == nullptr) return 0;
    if (reply->numTemplates < 1 || reply->templates == nullptr) return 4;
    int n = 4;
    for (int i = 0; i < reply->numTemplates; i++) {
        const struct qgTemplateInfoEnt &e = reply->templates[i];
        // The 16 is e0, i0, i1 and the first list's count; the separate 4 is the second list's
        // count. The second list is included for any version, since the function gets no header to
        // tell whether it will travel.
        int m = 16 + namesSize(e.list1, e.numList1) + 4 + namesSize(e.list2, e.numList2);
        for (const char *s : e.s)
            m += strSize(s);
        n += m + 4;
    }
    return n;
}
