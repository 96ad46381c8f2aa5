/* Codecs of the records of the master's lesser services; see tvq.svcrec.h. */
#include "batch/tvq.proto/tvq.svcrec.h"

#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.proto/tvq.xdrkit.int.h"

using namespace tvqkit;

/* ---- Hand-coded records ---- */

bool_t xdr_jobArraySwitchReq(XDR *xdrs, struct jobArraySwitchReq *req, TAVHeader *hdr) {
    // Nothing of the record may be touched before begin has accepted the arguments, since the next
    // steps read through both the stream and the record.
    if (!begin(xdrs, req, hdr)) return FALSE;
    // The 64-bit job ID travels as two ints. They are split off here only when encoding; a decode
    // fills them from the stream, and a free pass runs the same steps with both left at 0.
    int num = 0, idx = 0;
    if (xdrs->x_op == XDR_ENCODE) jobId64To32(req->jobId, &num, &idx);
    // The order of this chain is the wire layout: job number, array index, index ranges, queue
    // name. The first step that fails stops the rest, so a field added in the middle would shift
    // everything behind it for a peer that lacks it.
    bool ok = tq_xdrInt(xdrs, &num) && tq_xdrInt(xdrs, &idx) &&
              xdr_jobArrayIndex(xdrs, &req->jobArrayIndex, hdr) &&
              fixedString(xdrs, req->queue, JOBARRAYSWITCH_QUEUELEN);
    // The two halves are joined only once the whole body has been read, so a decode that fails
    // halfway does not store a job ID built from partial input.
    if (ok && isDec(xdrs)) jobId32To64(&req->jobId, num, idx);
    // The codec hands end its own address with the outcome, which is why its parameters must keep
    // the common form of stream, record and header.
    return end(xdrs, req, hdr, ok, xdr_jobArraySwitchReq);
}

// Upper estimate: 80 bytes for the fixed part and 24 for each index range, so three ranges give 80
// + 72 = 152. A negative count is taken as 0 and cannot shrink the result. The queue name is not
// measured, because its length is capped.
int xdrsize_jobArraySwitchReq(const struct jobArraySwitchReq *req) {
    if (req == nullptr) return 0;
    return 80 + 24 * (req->jobArrayIndex.indexRangeCnt > 0 ? req->jobArrayIndex.indexRangeCnt : 0);
}

bool_t xdr_condWaitReq(XDR *xdrs, struct condWaitReq *req, TAVHeader *hdr) {
    if (!begin(xdrs, req, hdr)) return FALSE;
    // Both texts go first, then both ints, and the peer must read them in that order. The strings
    // are passed by the address of their pointers, so that a decode can store new texts in the
    // record.
    bool ok = xdr_var_string2(xdrs, &req->condition) && xdr_var_string2(xdrs, &req->waitText) &&
              tq_xdrInt(xdrs, &req->waitInt1) && tq_xdrInt(xdrs, &req->waitInt2);
    return end(xdrs, req, hdr, ok, xdr_condWaitReq);
}

int xdrsize_condWaitReq(const struct condWaitReq *req) {
    if (req == nullptr) return 0;
    // The constants add up to 24 bytes besides the two texts. The two ints need 8 of them; the
    // rest covers the words that go with the strings and some slack.
    return 12 + strRound(req->condition) + 8 + strRound(req->waitText) + 4;
}

bool_t xdr_waitReply(XDR *xdrs, struct waitReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    // The status comes before the text, and a failure on the status leaves the message uncoded.
    bool ok = tq_xdrInt(xdrs, &reply->status) && xdr_var_string2(xdrs, &reply->message);
    return end(xdrs, reply, hdr, ok, xdr_waitReply);
}

int xdrsize_waitReply(const struct waitReply *reply) {
    // An absent reply counts as 0 bytes; otherwise the status and the overhead of the message are
    // covered by the fixed 12.
    return reply != nullptr ? 12 + strRound(reply->message) : 0;
}

bool_t xdr_liveConfPackRequest(XDR *xdrs, struct liveConfPackRequest *req, TAVHeader *hdr) {
    // This return comes before tqerrno is saved and cleared, so a refused call does not pass
    // through the handling of the error number below.
    if (!begin(xdrs, req, hdr)) return FALSE;
    /* an element is at least its length word and the six words of a
     * request with empty strings */
    /* only an allocation failure of this decode is reported as such, not
     * one an earlier call left in tqerrno */
    int before = tqerrno;
    // Cleared so that a TQE_MALLOC seen after the next step can only come from that step. The old
    // value is kept in before and put back below when nothing new was set.
    tqerrno = 0;
    // 28 is the smallest encoded element in bytes: 4 for the length word and 6 * 4 for the words
    // of an empty request. It has to stay a true minimum, so it must be lowered if a request ever
    // gets a shorter form.
    bool ok = countedRecs(xdrs, &req->numRequests, &req->requests, 28, xdr_liveConfRequest, hdr);
    // Only a decode that ran out of storage is turned into the batch error TVQE_NO_MEM. After
    // another failure, or when encoding, tvqerrno is left as this function found it.
    if (!ok && isDec(xdrs) && tqerrno == TQE_MALLOC) tvqerrno = TVQE_NO_MEM;
    // If tqerrno was 7 on entry and the coding set nothing, it is 7 again here; if the coding set
    // an error of its own, that one stays. This has to come after the test for TQE_MALLOC, which
    // must not see the old value.
    if (tqerrno == 0) tqerrno = before;
    return end(xdrs, req, hdr, ok, xdr_liveConfPackRequest);
}

int xdrsize_liveConfPackRequest(const struct liveConfPackRequest *req) {
    if (req == nullptr) return 0;
    // Each request adds 8 bytes here and 4 more plus its own size in the sum below. Two requests
    // of 40 bytes give 4 + 16 + 88 = 108 before the final rounding. The sum is kept in a long, and
    // 8L makes the product a long too.
    long n = 4 + 8L * req->numRequests;
    n += sumOf(req->requests, req->numRequests, [](auto &x) { return 4 + xdrsize_liveConfRequest(&x); });
    return down4(n) + 4;
}

// The reference and the overall usage come first, then one count, then all names, then all usage
// lists. Names and lists are not interleaved, so entry i has to be put together from position i of
// both arrays.
bool_t xdr_globalLimitInfoReply(XDR *xdrs, struct globalLimitInfoReply *reply, TAVHeader *hdr) {
    if (!begin(xdrs, reply, hdr)) return FALSE;
    /* the count of the names also sizes the usage lists that follow them */
    bool ok = xdr_Limit_RL_Reference(xdrs, &reply->reference, hdr) &&
              xdr_Limit_RL_RsrcUsage(xdrs, &reply->usage, hdr) && tq_xdrInt(xdrs, &reply->numEntries) &&
              strList(xdrs, reply->numEntries, &reply->entryNames) &&
              recList(xdrs, reply->numEntries, (void **)&reply->entryUsage, sizeof *reply->entryUsage, 8,
                      (xdrFunc_t)xdr_Limit_RL_RsrcUsage, hdr);
    return end(xdrs, reply, hdr, ok, xdr_globalLimitInfoReply);
}

int xdrsize_globalLimitInfoReply(const struct globalLimitInfoReply *reply) {
    if (reply == nullptr) return 0;
    // The cast makes the whole sum a long, so that adding the two nested sizes is not done in int.
    long n =
        (long)xdrsize_Limit_RL_Reference(&reply->reference) + xdrsize_Limit_RL_RsrcUsage(&reply->usage) + 4;
    // A count of 0 or less skips the loop and leaves just the fixed part.
    for (int i = 0; i < reply->numEntries; i++) {
        // Every entry costs 12 bytes even when one or both arrays are absent. The null tests below
        // let the size be asked for a record whose arrays are not both filled in.
        n += 12;
        if (reply->entryNames != nullptr) n += strRound(reply->entryNames[i]);
        if (reply->entryUsage != nullptr) n += xdrsize_Limit_RL_RsrcUsage(&reply->entryUsage[i]);
    }
    return down4(n) + 4;
}

/* ---- Self-describing records ---- */

#define ELEM XDR_FIELD_ELEM
// Arguments of an ARRAY row: field ID, record type, member, ID of the field that holds the element
// count, then either a primitive coder or the table of the element type, with nullptr for the
// other. In these tables the count has a lower ID than its array. IDs are what a receiver goes by,
// so an existing one must not be renumbered or reused; new fields take the next free number.
#define ARRAY XDR_FIELD_ARRAY

// Element type shared by all four lists of the pending summary, so a change here alters each of
// them.
const xdr_structinfo_t _structinfo_jobPendingSummaryElem[] = {
    ELEM(0, jobPendingSummaryElem, reasonmsg, xdr_prim_string),
    ELEM(1, jobPendingSummaryElem, reasoncategory, xdr_prim_int),
    ELEM(2, jobPendingSummaryElem, pendjobsnum, xdr_prim_int),
    ELEM(3, jobPendingSummaryElem, occurrence, xdr_prim_int),
    ELEM(4, jobPendingSummaryElem, candidateflag, xdr_prim_int),
    XDR_FIELD_END(jobPendingSummaryElem),
};

// Four pairs of count and array. Each even ID is the count of the array right behind it:
// hostreasons has ID 3 and names ID 2, nHostreasons, as its count.
const xdr_structinfo_t _structinfo_jobPendingSummary[] = {
    ELEM(0, jobPendingSummary, nMainreasons, xdr_prim_int),
    ARRAY(1, jobPendingSummary, mainreasons, 0, nullptr, _structinfo_jobPendingSummaryElem),
    ELEM(2, jobPendingSummary, nHostreasons, xdr_prim_int),
    ARRAY(3, jobPendingSummary, hostreasons, 2, nullptr, _structinfo_jobPendingSummaryElem),
    ELEM(4, jobPendingSummary, nCandidaterns, xdr_prim_int),
    ARRAY(5, jobPendingSummary, candidaterns, 4, nullptr, _structinfo_jobPendingSummaryElem),
    ELEM(6, jobPendingSummary, nNoncandidaterns, xdr_prim_int),
    ARRAY(7, jobPendingSummary, noncandidaterns, 6, nullptr, _structinfo_jobPendingSummaryElem),
    XDR_FIELD_END(jobPendingSummary),
};

// The payload hangs off a pointer and is coded by the opaque primitive, not by a nested table; the
// remaining fields lie in the record itself.
const xdr_structinfo_t _structinfo_proxyReq[] = {
    ELEM(0, proxyReq, options, xdr_prim_int),
    ELEM(1, proxyReq, fromHost, xdr_prim_string),
    ELEM(2, proxyReq, fromIPaddrs, xdr_prim_string),
    ELEM(3, proxyReq, fromPort, xdr_prim_int),
    XDR_FIELD_PTR(4, proxyReq, data, &xdr_prim_opaque, nullptr),
    XDR_FIELD_END(proxyReq),
};

// The hosts are plain strings, so the primitive is given and the element table is nullptr.
const xdr_structinfo_t _structinfo_container_info_req[] = {
    ELEM(0, container_info_req, options, xdr_prim_int),
    ELEM(1, container_info_req, imageName, xdr_prim_string),
    ELEM(2, container_info_req, nHosts, xdr_prim_int),
    ARRAY(3, container_info_req, hosts, 2, &xdr_prim_string, nullptr),
    XDR_FIELD_END(container_info_req),
};

// The IDs do not follow the order of the members: lastUsedTime is 1 and nUsed is 2, while the
// structure holds them the other way round. Members may move in memory, but the numbers here must
// stay.
const xdr_structinfo_t _structinfo_hostCnrInfo[] = {
    ELEM(0, hostCnrInfo, hostName, xdr_prim_string),
    ELEM(1, hostCnrInfo, lastUsedTime, xdr_prim_int),
    ELEM(2, hostCnrInfo, nUsed, xdr_prim_int),
    XDR_FIELD_END(hostCnrInfo),
};

// Middle level of the image inventory: every image carries its own counted list of host entries.
const xdr_structinfo_t _structinfo_imageInfo[] = {
    ELEM(0, imageInfo, imageName, xdr_prim_string),
    ELEM(1, imageInfo, nDemand, xdr_prim_int),
    ELEM(2, imageInfo, nHosts, xdr_prim_int),
    ARRAY(3, imageInfo, hostCnrInfo, 2, nullptr, _structinfo_hostCnrInfo),
    XDR_FIELD_END(imageInfo),
};

// Top level of the inventory. Coding one set walks three tables: the set, its images, and the
// hosts of each image.
const xdr_structinfo_t _structinfo_container_info_set[] = {
    ELEM(0, container_info_set, nImageInfo, xdr_prim_int),
    ARRAY(1, container_info_set, imageInfo, 0, nullptr, _structinfo_imageInfo),
    XDR_FIELD_END(container_info_set),
};

// The options have an ID above the array, so the count at ID 0 still stands directly before the
// list it measures.
const xdr_structinfo_t _structinfo_rcProviderStatusReq[] = {
    ELEM(0, rcProviderStatusReq, providerCount, xdr_prim_int),
    ARRAY(1, rcProviderStatusReq, providers, 0, &xdr_prim_string, nullptr),
    ELEM(2, rcProviderStatusReq, options, xdr_prim_int),
    XDR_FIELD_END(rcProviderStatusReq),
};

// All forms of the value are listed, whatever type says: the flag, the text and both ends of the
// range. That works because val is a structure whose members have storage of their own. The nested
// members are named by a path such as val.numeric.min.
const xdr_structinfo_t _structinfo_EBD_HF_HostAttribute[] = {
    ELEM(0, EBD_HF_HostAttribute, name, xdr_prim_string),
    ELEM(1, EBD_HF_HostAttribute, type, xdr_prim_int),
    ELEM(2, EBD_HF_HostAttribute, val.boolean, xdr_prim_int),
    ELEM(3, EBD_HF_HostAttribute, val.string, xdr_prim_string),
    ELEM(4, EBD_HF_HostAttribute, val.numeric.min, xdr_prim_float),
    ELEM(5, EBD_HF_HostAttribute, val.numeric.max, xdr_prim_float),
    XDR_FIELD_END(EBD_HF_HostAttribute),
};

// KVP is a pointer to a record described by a table defined elsewhere, and has no count field
// here. The attributes are an ordinary counted array, measured by ID 2.
const xdr_structinfo_t _structinfo_rcTemplateStatus[] = {
    ELEM(0, rcTemplateStatus, name, xdr_prim_string),
    XDR_FIELD_PTR(1, rcTemplateStatus, KVP, nullptr, _structinfo_KVPair),
    ELEM(2, rcTemplateStatus, numAttributes, xdr_prim_int),
    ARRAY(3, rcTemplateStatus, attributes, 2, nullptr, _structinfo_EBD_HF_HostAttribute),
    ELEM(4, rcTemplateStatus, availNumber, xdr_prim_int),
    XDR_FIELD_END(rcTemplateStatus),
};

const xdr_structinfo_t _structinfo_rcDemandStatus[] = {
    ELEM(0, rcDemandStatus, templName, xdr_prim_string),
    ELEM(1, rcDemandStatus, account, xdr_prim_string),
    ELEM(2, rcDemandStatus, demand, xdr_prim_int),
    ELEM(3, rcDemandStatus, processing, xdr_prim_int),
    ELEM(4, rcDemandStatus, waiting, xdr_prim_int),
    ELEM(5, rcDemandStatus, joined, xdr_prim_int),
    XDR_FIELD_END(rcDemandStatus),
};

// Two independent lists, each behind its own count: demand uses ID 1 and tmpl uses ID 3. Swapping
// these references would code one list with the length of the other.
const xdr_structinfo_t _structinfo_rcProviderStatus[] = {
    ELEM(0, rcProviderStatus, name, xdr_prim_string),
    ELEM(1, rcProviderStatus, numDemands, xdr_prim_int),
    ARRAY(2, rcProviderStatus, demand, 1, nullptr, _structinfo_rcDemandStatus),
    ELEM(3, rcProviderStatus, numTemplates, xdr_prim_int),
    ARRAY(4, rcProviderStatus, tmpl, 3, nullptr, _structinfo_rcTemplateStatus),
    XDR_FIELD_END(rcProviderStatus),
};

// Three lists of strings at IDs 2, 4 and 6, counted by 1, 3 and 5. Note that step is a string
// although max beside it is an int.
const xdr_structinfo_t _structinfo_EBD_HF_Policy[] = {
    ELEM(0, EBD_HF_Policy, name, xdr_prim_string),
    ELEM(1, EBD_HF_Policy, nProviders, xdr_prim_int),
    ARRAY(2, EBD_HF_Policy, providers, 1, &xdr_prim_string, nullptr),
    ELEM(3, EBD_HF_Policy, nTemplates, xdr_prim_int),
    ARRAY(4, EBD_HF_Policy, templates, 3, &xdr_prim_string, nullptr),
    ELEM(5, EBD_HF_Policy, nRcAccounts, xdr_prim_int),
    ARRAY(6, EBD_HF_Policy, rcAccounts, 5, &xdr_prim_string, nullptr),
    ELEM(7, EBD_HF_Policy, flags, xdr_prim_int),
    ELEM(8, EBD_HF_Policy, max, xdr_prim_int),
    ELEM(9, EBD_HF_Policy, step, xdr_prim_string),
    XDR_FIELD_END(EBD_HF_Policy),
};

// The only field is a pointer, so the policy array of the status reply holds small wrappers and
// each policy is a separate record one step further away.
const xdr_structinfo_t _structinfo_rcPolicyWrapper[] = {
    XDR_FIELD_PTR(0, rcPolicyWrapper, policy, nullptr, _structinfo_EBD_HF_Policy),
    XDR_FIELD_END(rcPolicyWrapper),
};

// The status text has ID 2, between the providers and the policy count, though the structure keeps
// it behind the policies. Both times use the time primitive and must not be switched to the int
// one, as the members are time_t.
const xdr_structinfo_t _structinfo_rcProviderStatusRep[] = {
    ELEM(0, rcProviderStatusRep, numProviders, xdr_prim_int),
    ARRAY(1, rcProviderStatusRep, providers, 0, nullptr, _structinfo_rcProviderStatus),
    ELEM(2, rcProviderStatusRep, status, xdr_prim_string),
    ELEM(3, rcProviderStatusRep, numPolicies, xdr_prim_int),
    ARRAY(4, rcProviderStatusRep, policies, 3, nullptr, _structinfo_rcPolicyWrapper),
    ELEM(5, rcProviderStatusRep, schDemandTime, xdr_prim_time),
    ELEM(6, rcProviderStatusRep, ebdDemandTime, xdr_prim_time),
    XDR_FIELD_END(rcProviderStatusRep),
};

// arrayIdx has the last ID, 4, although it is the second member of the structure. The job ID is a
// plain int here, with the array index sent as a field of its own.
const xdr_structinfo_t _structinfo_jobDiagnoseReq[] = {
    ELEM(0, jobDiagnoseReq, jobId, xdr_prim_int),    ELEM(1, jobDiagnoseReq, fileName, xdr_prim_string),
    ELEM(2, jobDiagnoseReq, options, xdr_prim_int),  ELEM(3, jobDiagnoseReq, count, xdr_prim_int),
    ELEM(4, jobDiagnoseReq, arrayIdx, xdr_prim_int), XDR_FIELD_END(jobDiagnoseReq),
};

// Lets several diagnosis requests travel as one message; nReqs counts the elements of req.
const xdr_structinfo_t _structinfo_packJobDiagnoseReq[] = {
    ELEM(0, packJobDiagnoseReq, nReqs, xdr_prim_int),
    ARRAY(1, packJobDiagnoseReq, req, 0, nullptr, _structinfo_jobDiagnoseReq),
    XDR_FIELD_END(packJobDiagnoseReq),
};

// The double underscore in the table names comes from the prefix _structinfo_ joined to a type
// name that itself starts with an underscore. Both lists here are strings, counted by IDs 1 and 3.
const xdr_structinfo_t _structinfo__attrInfoReq[] = {
    ELEM(0, _attrInfoReq, action, xdr_prim_int),
    ELEM(1, _attrInfoReq, attrNum, xdr_prim_int),
    ARRAY(2, _attrInfoReq, attrs, 1, &xdr_prim_string, nullptr),
    ELEM(3, _attrInfoReq, hostNum, xdr_prim_int),
    ARRAY(4, _attrInfoReq, hosts, 3, &xdr_prim_string, nullptr),
    ELEM(5, _attrInfoReq, user, xdr_prim_string),
    ELEM(6, _attrInfoReq, desc, xdr_prim_string),
    XDR_FIELD_END(_attrInfoReq),
};

// Innermost level of the attribute reply: one creator with a description and the hosts that go
// with them.
const xdr_structinfo_t _structinfo__attrUserHostInfo[] = {
    ELEM(0, _attrUserHostInfo, creator, xdr_prim_string),
    ELEM(1, _attrUserHostInfo, desc, xdr_prim_string),
    ELEM(2, _attrUserHostInfo, hostNum, xdr_prim_int),
    ARRAY(3, _attrUserHostInfo, hosts, 2, &xdr_prim_string, nullptr),
    XDR_FIELD_END(_attrUserHostInfo),
};

// ttl is a time_t and therefore uses the time primitive. The list at ID 3 nests the creator
// records, counted by uNum.
const xdr_structinfo_t _structinfo__attrInfo[] = {
    ELEM(0, _attrInfo, attrName, xdr_prim_string),
    ELEM(1, _attrInfo, ttl, xdr_prim_time),
    ELEM(2, _attrInfo, uNum, xdr_prim_int),
    ARRAY(3, _attrInfo, uHostInfos, 2, nullptr, _structinfo__attrUserHostInfo),
    XDR_FIELD_END(_attrInfo),
};

// Outermost level of the attribute reply; from here the coding goes down through the attributes to
// their creators and hosts.
const xdr_structinfo_t _structinfo__attrInfoReply[] = {
    ELEM(0, _attrInfoReply, attrNum, xdr_prim_int),
    ARRAY(1, _attrInfoReply, attrInfos, 0, nullptr, _structinfo__attrInfo),
    XDR_FIELD_END(_attrInfoReply),
};

const xdr_structinfo_t _structinfo__attrErrReply[] = {
    ELEM(0, _attrErrReply, attrName, xdr_prim_string),
    ELEM(1, _attrErrReply, hostName, xdr_prim_string),
    XDR_FIELD_END(_attrErrReply),
};

// lockIDs is a single string and has no count, unlike the host list, which is measured by numHosts
// at ID 2.
const xdr_structinfo_t _structinfo_hclosureLockIDsReq[] = {
    ELEM(0, hclosureLockIDsReq, opCode, xdr_prim_int),
    ELEM(1, hclosureLockIDsReq, lockIDs, xdr_prim_string),
    ELEM(2, hclosureLockIDsReq, numHosts, xdr_prim_int),
    ARRAY(3, hclosureLockIDsReq, hostList, 2, &xdr_prim_string, nullptr),
    ELEM(4, hclosureLockIDsReq, message, xdr_prim_string),
    XDR_FIELD_END(hclosureLockIDsReq),
};

// failHosts and failReasons share the count at ID 2, so numfail = 2 means two names and two ints,
// reason i belonging to host i. Whoever fills the record must give both arrays numfail elements.
const xdr_structinfo_t _structinfo_hclosureLockIDsReply[] = {
    ELEM(0, hclosureLockIDsReply, numsucc, xdr_prim_int),
    ARRAY(1, hclosureLockIDsReply, succHosts, 0, &xdr_prim_string, nullptr),
    ELEM(2, hclosureLockIDsReply, numfail, xdr_prim_int),
    ARRAY(3, hclosureLockIDsReply, failHosts, 2, &xdr_prim_string, nullptr),
    ARRAY(4, hclosureLockIDsReply, failReasons, 2, &xdr_prim_int, nullptr),
    XDR_FIELD_END(hclosureLockIDsReply),
};

#undef ELEM
#undef ARRAY

namespace {

// Common body of the table-driven codecs. The header is only tested for presence and not used for
// the coding, so the encoded form does not depend on it.
bool_t complexCodec(XDR *xdrs, void *rec, const TAVHeader *hdr, const xdr_structinfo_t *info) {
    // The stream is tested first because x_op is read in the same condition. A free pass may come
    // without a header; encoding and decoding may not.
    if (xdrs == nullptr || rec == nullptr || (hdr == nullptr && xdrs->x_op != XDR_FREE)) return FALSE;
    return xdr_complex(xdrs, rec, info);
}

/* The host-attribute codecs log which way a coding failed. */
bool_t attrCodec(const char *fn, XDR *xdrs, void *rec, const TAVHeader *hdr, const xdr_structinfo_t *info) {
    // Stricter than complexCodec: the header is required in a free pass too. A caller that
    // releases an attribute record has to pass one, or the call returns FALSE before anything is
    // freed.
    if (xdrs == nullptr || rec == nullptr || hdr == nullptr) return FALSE;
    if (xdr_complex(xdrs, rec, info)) return TRUE;
    // A failed free pass returns FALSE without a log line. For the other two directions the line
    // names the codec and the direction, and %m adds the text of errno, so no call that may change
    // errno should be put before it.
    if (xdrs->x_op != XDR_FREE)
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "xdr_complex",
                  xdrs->x_op == XDR_ENCODE ? "XDR_ENCODE" : "XDR_DECODE");
    return FALSE;
}

} // namespace

// Makes a codec and its size function from one table, so that the estimate and the coding describe
// the same fields. The type is written once for both as well.
#define COMPLEX_PAIR(codec, size, type, table)                                                               \
    bool_t codec(XDR *xdrs, type *rec, TAVHeader *hdr) {                                                     \
        return complexCodec(xdrs, rec, hdr, table);                                                          \
    }                                                                                                        \
    int size(type *rec) {                                                                                    \
        return complexSize(rec, table);                                                                      \
    }

// The generated names have to match the declarations in the header letter for letter, including
// the two size functions spelled conainter. Codec names need not match their record types:
// xdr_image_info codes struct imageInfo.
COMPLEX_PAIR(xdr_jobPendingSummary, xdrsize_jobPendingSummary, struct jobPendingSummary,
             _structinfo_jobPendingSummary)
COMPLEX_PAIR(xdr_proxyReq, xdrsize_proxyReq, struct proxyReq, _structinfo_proxyReq)
COMPLEX_PAIR(xdr_container_info_req, xdrsize_conainter_info_req, struct container_info_req,
             _structinfo_container_info_req)
COMPLEX_PAIR(xdr_host_container_info, xdrsize_host_conainter_info, struct hostCnrInfo,
             _structinfo_hostCnrInfo)
COMPLEX_PAIR(xdr_image_info, xdrsize_image_info, struct imageInfo, _structinfo_imageInfo)
COMPLEX_PAIR(xdr_container_info_set, xdrsize_container_info_set, struct container_info_set,
             _structinfo_container_info_set)
COMPLEX_PAIR(xdr_rcProviderStatusReq, xdrsize_rcProviderStatusReq, struct rcProviderStatusReq,
             _structinfo_rcProviderStatusReq)
COMPLEX_PAIR(xdr_rcProviderStatusRep, xdrsize_rcProviderStatusRep, struct rcProviderStatusRep,
             _structinfo_rcProviderStatusRep)
COMPLEX_PAIR(xdr_jobDiagnoseReq, xdrsize_jobDiagnoseReq, struct jobDiagnoseReq, _structinfo_jobDiagnoseReq)
COMPLEX_PAIR(xdr_packJobDiagnoseReq, xdrsize_packJobDiagnoseReq, struct packJobDiagnoseReq,
             _structinfo_packJobDiagnoseReq)
COMPLEX_PAIR(xdr_hclosureLockIDsReq, xdrsize_hclosureLockIDsReq, struct hclosureLockIDsReq,
             _structinfo_hclosureLockIDsReq)
COMPLEX_PAIR(xdr_hclosureLockIDsReply, xdrsize_hclosureLockIDsReply, struct hclosureLockIDsReply,
             _structinfo_hclosureLockIDsReply)

#undef COMPLEX_PAIR

#define ATTR_PAIR(codec, size, type, table)                                                                  \
    bool_t codec(XDR *xdrs, type *rec, TAVHeader *hdr) {                                                     \
        return attrCodec(#codec, xdrs, rec, hdr, table);                                                     \
    }                                                                                                        \
    int size(type *rec) {                                                                                    \
        return complexSize(rec, table);                                                                      \
    }

ATTR_PAIR(xdr_attrInfoReq, xdrsize_attrInfoReq, struct _attrInfoReq, _structinfo__attrInfoReq)
ATTR_PAIR(xdr_attrInfoReply, xdrsize_attrInfoReply, struct _attrInfoReply, _structinfo__attrInfoReply)
ATTR_PAIR(xdr_attrErrReply, xdrsize_attrErrReply, struct _attrErrReply, _structinfo__attrErrReply)

#undef ATTR_PAIR
