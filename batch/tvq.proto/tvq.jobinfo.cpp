/* The full job record of a classic job query, one record per packet. */
#include "batch/tvq.proto/tvq.jobinfo.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.id.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobinfo.int.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.objects/tvq.xdrobj.h"

namespace {

// Function name that fail() puts in front of each log line, so a failure in a helper is still
// reported under the record codec.
const char *const kFn = "xdr_jobInfoReply";

/* The load and reason arrays every decoded record points into. */
struct SharedArrays {
    // One pair of arrays serves all decoded records: a later decode overwrites the values, and
    // growth may move the arrays, so the loads of an earlier record hold only until the next
    // decode.
    float *loadSched = nullptr;
    float *loadStop = nullptr;
    // Number of floats both load arrays can hold. This is capacity, not the nIdx of the record
    // decoded last.
    int nLoad = 0;
    int *reasons = nullptr;
    // Capacity of reasons in ints, kept apart from nLoad because the two grow on their own.
    int nReasons = 0;
} shared;

// Grows both load arrays to at least n entries and never shrinks them. With room for 11, a request
// for 5 returns at once and a request for 20 reallocates both. A count of zero succeeds without
// allocating, so the pointers may still be null then.
bool growLoad(int n) {
    if (n <= shared.nLoad) return true;
    float *s = (float *)realloc(shared.loadSched, sizeof(float) * (size_t)n);
    if (s == nullptr) return false;
    // Stored before the second realloc, because the old block may already be gone. If the second
    // one fails, nLoad keeps its old value, which both arrays still satisfy.
    shared.loadSched = s;
    float *t = (float *)realloc(shared.loadStop, sizeof(float) * (size_t)n);
    if (t == nullptr) return false;
    shared.loadStop = t;
    shared.nLoad = n;
    return true;
}

// Same scheme as growLoad() for the single reason array: on failure the old block and its capacity
// stay valid.
bool growReasons(int n) {
    if (n <= shared.nReasons) return true;
    int *r = (int *)realloc(shared.reasons, sizeof(int) * (size_t)n);
    if (r == nullptr) return false;
    shared.reasons = r;
    shared.nReasons = n;
    return true;
}

// The capacities go to zero with the arrays, so that the next growLoad() or growReasons()
// allocates afresh instead of trusting a size that no longer exists.
void freeShared() {
    FREEUP(shared.loadSched);
    FREEUP(shared.loadStop);
    FREEUP(shared.reasons);
    shared.nLoad = shared.nReasons = 0;
}

// Logs which group of primitives failed and returns false, so a caller can log and leave in one
// statement. It does not touch tvqerrno; callers that run out of memory set that first.
bool fail(const char *group) {
    tq_syslog(LOG_ERR, "%s: %s() failed.", kFn, group);
    return false;
}

/* A count the peer sent: not negative, and each entry needs at least
 * wireMin bytes of what is left. */
bool countFits(XDR *xdrs, int count, unsigned wireMin) {
    // The range test comes first so that the cast and the product below work on a non-negative,
    // bounded count.
    if (count < 0 || (unsigned)count > TQ_XDR_MAX_COUNT) return false;
    long left = tq_xdrRemaining(xdrs);
    // A negative remainder skips the size test, leaving the limit on the count alone. Otherwise,
    // with 10 bytes left, 3 entries of at least 4 bytes need 12 and are refused before anything is
    // allocated for them.
    return left < 0 || (unsigned long)count * wireMin <= (unsigned long)left;
}

// Works on a partly built list too: the pointer array comes from calloc, so entries not yet
// allocated are null and are skipped. The count is cleared with the list, so later loops over the
// messages do nothing.
void freeMsgs(struct jobInfoReply *r) {
    for (int i = 0; r->externalMsg != nullptr && i < r->numExternalMsg; i++) {
        if (r->externalMsg[i] == nullptr) continue;
        free(r->externalMsg[i]->desc);
        free(r->externalMsg[i]->userName);
        free(r->externalMsg[i]);
    }
    FREEUP(r->externalMsg);
    r->numExternalMsg = 0;
}

/* Counted lists of records framed one by one. */
template <typename T>
bool codeFramed(XDR *xdrs, TAVHeader *hdr, int *count, T **list, xdrFunc_t func, unsigned wireMin) {
    // One routine serves both directions: the count travels first, then each record through
    // xdr_arrayElement() with func as its codec. On decode the list is allocated here and belongs
    // to the record afterwards.
    bool dec = xdrs->x_op == XDR_DECODE;
    if (!tq_xdrInt(xdrs, count)) return fail("xdr_int");
    if (dec) {
        *list = nullptr;
        // Checked before the calloc, so that a count the remaining bytes cannot back does not
        // decide the size of an allocation. The count is reset on failure to agree with the null
        // list.
        if (*count < 0 || !countFits(xdrs, *count, wireMin)) {
            *count = 0;
            return fail("xdr_int");
        }
        if (*count > 0 && (*list = (T *)calloc((size_t)*count, sizeof(T))) == nullptr) {
            *count = 0;
            tvqerrno = TVQE_NO_MEM;
            return fail("calloc");
        }
    } else if (*count > 0 && *list == nullptr) {
        // When encoding, a count without a list is refused before the loop below would index a
        // null pointer.
        return fail("xdr_arrayElement");
    }
    for (int i = 0; i < *count; i++) {
        if (!xdr_arrayElement(xdrs, &(*list)[i], hdr, func, nullptr)) {
            if (dec) {
                // Records before the failing one were decoded in full and may own memory of their
                // own, so each is released through its codec before the array itself goes.
                for (int k = 0; k < i; k++)
                    xdr_tavfree(func, &(*list)[k], hdr);
                FREEUP(*list);
                *count = 0;
            }
            return fail("xdr_arrayElement");
        }
    }
    return true;
}

/* The host usage entries worth sending: a real host and a memory figure. */
bool usageSent(const struct hRusage *h) {
    // A negative mem marks an entry that is left out, as does a missing host name or one spelled
    // "NULL".
    return h->mem >= 0 && h->hostName != nullptr && strcmp(h->hostName, "NULL") != 0;
}

bool codeHostRusage(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    // Decoding takes every record that arrives; the filter applies on the sending side alone.
    if (xdrs->x_op == XDR_DECODE)
        return codeFramed(xdrs, hdr, &r->numHostRusage, &r->hostRusage, (xdrFunc_t)xdr_hRusage, 28);
    // The count goes out ahead of the records, so the entries that pass are counted first. With
    // three entries, one of which has mem -1, the peer reads a count of 2 followed by two records.
    int sent = 0;
    for (int i = 0; r->hostRusage != nullptr && i < r->numHostRusage; i++)
        sent += usageSent(&r->hostRusage[i]);
    if (!tq_xdrInt(xdrs, &sent)) return fail("xdr_int");
    // This loop must apply the same test as the counting loop, or the count and the records would
    // disagree and the peer would misread all that follows.
    for (int i = 0; r->hostRusage != nullptr && i < r->numHostRusage; i++)
        if (usageSent(&r->hostRusage[i]) &&
            !xdr_arrayElement(xdrs, &r->hostRusage[i], hdr, (xdrFunc_t)xdr_hRusage, nullptr))
            return fail("xdr_arrayElement");
    return true;
}

// Codes the message count and the fixed part of each message. The user names are not part of it:
// codeMsgUsers() handles them in a second pass, after the caller has coded the job ID's index.
bool codeExternalMsgs(XDR *xdrs, struct jobInfoReply *r, TAVHeader *) {
    bool dec = xdrs->x_op == XDR_DECODE;
    if (!tq_xdrInt(xdrs, &r->numExternalMsg)) return fail("xdr_int");
    if (dec) {
        r->externalMsg = nullptr;
        // The minimum of 24 is four bytes for each of the six fields of a message, an empty
        // description still taking its length word.
        if (!countFits(xdrs, r->numExternalMsg, 24)) {
            r->numExternalMsg = 0;
            return fail("xdr_int");
        }
        if (r->numExternalMsg > 0) {
            r->externalMsg = (struct jobExternalMsg **)calloc((size_t)r->numExternalMsg, sizeof(void *));
            bool ok = r->externalMsg != nullptr;
            // All message structures are allocated before any is read, so the loop below can use
            // r->externalMsg[i] in both directions. The first failed allocation ends the loop and
            // freeMsgs() clears what exists.
            for (int i = 0; ok && i < r->numExternalMsg; i++)
                ok = (r->externalMsg[i] =
                          (struct jobExternalMsg *)calloc(1, sizeof(struct jobExternalMsg))) != nullptr;
            if (!ok) {
                freeMsgs(r);
                tvqerrno = TVQE_NO_MEM;
                return fail("calloc");
            }
        }
    } else if (r->numExternalMsg > 0 && r->externalMsg == nullptr) {
        return fail("xdr_int | xdr_var_string | xdr_long | xdr_time_t");
    }
    for (int i = 0; i < r->numExternalMsg; i++) {
        struct jobExternalMsg *m = r->externalMsg[i];
        // The wire carries an int, while dataSize can be wider. A size outside the int range goes
        // out as INT_MAX: 3000000000 is sent as 2147483647. On decode this start value is simply
        // overwritten.
        int size = m->dataSize > INT_MAX || m->dataSize < INT_MIN ? INT_MAX : (int)m->dataSize;
        if (!jobinfoString(xdrs, &m->desc) || !tq_xdrInt(xdrs, &m->msgIdx) || !tq_xdrInt(xdrs, &m->userId) ||
            !tq_xdrInt(xdrs, &size) || !xdr_time_t(xdrs, &m->postTime) || !tq_xdrInt(xdrs, &m->dataStatus)) {
            if (dec) freeMsgs(r);
            return fail("xdr_int | xdr_var_string | xdr_long | xdr_time_t");
        }
        if (dec) m->dataSize = size;
    }
    return true;
}

// Completes the messages set up by codeExternalMsgs(), so numExternalMsg must be valid on entry,
// zero included. From version 9 the names travel; before that the decoder derives them.
bool codeMsgUsers(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    if (tvqXdrFrom(hdr, 9)) {
        for (int i = 0; i < r->numExternalMsg; i++)
            if (!jobinfoString(xdrs, &r->externalMsg[i]->userName)) {
                if (xdrs->x_op == XDR_DECODE) freeMsgs(r);
                return fail("xdr_var_string");
            }
        return true;
    }
    // Nothing is written for such a peer, because it would not expect the names in the stream.
    if (xdrs->x_op != XDR_DECODE) return true;
    /* An older peer sends user IDs only. */
    for (int i = 0; i < r->numExternalMsg; i++) {
        char name[60];
        // The name is looked up on the receiving host from the user ID in the message. A single ID
        // that cannot be resolved fails the whole record and drops all of its messages.
        if (getTAVUserByUid_((uid_t)r->externalMsg[i]->userId, name, sizeof name) != 0) {
            freeMsgs(r);
            return fail("getTAVUserByUid_");
        }
        if ((r->externalMsg[i]->userName = putstr_(name)) == nullptr) {
            freeMsgs(r);
            tvqerrno = TVQE_NO_MEM;
            return fail("calloc");
        }
    }
    return true;
}

/* The memory figures beyond an int ride in the usage's key-value list for
 * the length of the call; the caller's own pairs stay as they were. */
bool codeUsageKVP(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    struct jRusage *ru = &r->runRusage;
    if (xdrs->x_op == XDR_ENCODE) {
        // The number of pairs the caller had. Everything from this index on was added here and is
        // taken out again after encoding, whether or not that succeeded.
        int had = ru->KVP.numKVP;
        char text[32];
        // The same limit as in xdr_jobInfoReply(), which sends 0 in the int field for such a
        // figure. For a maxMem of 3000000000 the int says 0 and the pair added here carries the
        // digits.
        if (r->maxMem > INT_MAX) {
            snprintf(text, sizeof text, "%ld", (long)r->maxMem);
            addKVPairs(&ru->KVP, JOBINFORPLY_MAXMEM_KEY, text);
        }
        if (r->avgMem > INT_MAX) {
            snprintf(text, sizeof text, "%ld", (long)r->avgMem);
            addKVPairs(&ru->KVP, JOBINFORPLY_AVGMEM_KEY, text);
        }
        bool ok = xdr_jruKVP(xdrs, ru, hdr);
        for (int i = had; i < ru->KVP.numKVP; i++) {
            FREEUP(ru->KVP.array[i].key);
            FREEUP(ru->KVP.array[i].value);
        }
        ru->KVP.numKVP = had;
        // With no pairs at the start, the array itself was created by the additions above and has
        // to go as well.
        if (had == 0) FREEUP(ru->KVP.array);
        return ok || fail("xdr_jruKVP");
    }
    if (!xdr_jruKVP(xdrs, ru, hdr)) return fail("xdr_jruKVP");
    if (xdrs->x_op != XDR_DECODE) return true;
    // Runs after the int figures were stored, so a pair that is present replaces the 0 sent in its
    // place. Without a pair the int value stands. If a key occurs twice, the last one wins.
    for (int i = 0; i < ru->KVP.numKVP; i++) {
        const keyValue &kv = ru->KVP.array[i];
        if (kv.key == nullptr || kv.value == nullptr) continue;
        if (strcmp(kv.key, JOBINFORPLY_MAXMEM_KEY) == 0)
            r->maxMem = strtoll(kv.value, nullptr, 10);
        else if (strcmp(kv.key, JOBINFORPLY_AVGMEM_KEY) == 0)
            r->avgMem = strtoll(kv.value, nullptr, 10);
    }
    // The two keys are transport details, so they are taken out of the list before the caller sees
    // it. The inner loop repeats to catch duplicates and stops as soon as a removal no longer
    // lowers the count.
    for (const char *key : {JOBINFORPLY_MAXMEM_KEY, JOBINFORPLY_AVGMEM_KEY})
        for (int n = ru->KVP.numKVP; n > 0; n--) {
            int before = ru->KVP.numKVP;
            removeKVPairs(&ru->KVP, key);
            if (ru->KVP.numKVP == before) break;
        }
    return true;
}

// The submission is coded into the caller's jobBill, which has to exist in both directions; it is
// not allocated here.
bool codeJobBill(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    if (r->jobBill == nullptr) return fail("xdr_arrayElement");
    // The int limits are derived from the 64-bit ones just before they go out, so a caller needs
    // to set only rLimits64.
    if (xdrs->x_op == XDR_ENCODE) jobinfoFillLimits(r->jobBill);
    return xdr_arrayElement(xdrs, r->jobBill, hdr, (xdrFunc_t)xdr_submitReq, nullptr) ||
           fail("xdr_arrayElement");
}

bool codeReasonInfo(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr, const char *fn = kFn) {
    // Hides the file-level fail() so that errors appear under the name passed in fn;
    // jobinfoReasonInfo() uses this to log under its caller's name.
    auto fail = [fn](const char *group) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, group);
        return false;
    };
    bool dec = xdrs->x_op == XDR_DECODE;
    if (!tq_xdrInt(xdrs, &r->numPendingReasonInfo)) return fail("xdr_int");
    if (dec) {
        r->pendingReasonInfo = nullptr;
        // The minimum of 0 bytes leaves just the range check on the count, since the count does
        // not say how many records follow.
        if (!countFits(xdrs, r->numPendingReasonInfo, 0)) {
            r->numPendingReasonInfo = 0;
            return fail("xdr_int");
        }
        if (r->numPendingReasonInfo < 1) return true;
        /* One record travels, whatever the count says: the record holds
         * that one, and its count says so. */
        r->numPendingReasonInfo = 1;
        r->pendingReasonInfo = (struct pendingReasonInfo *)calloc(1, sizeof(struct pendingReasonInfo));
        if (r->pendingReasonInfo == nullptr) {
            r->numPendingReasonInfo = 0;
            tvqerrno = TVQE_NO_MEM;
            return fail("calloc");
        }
    } else if (r->numPendingReasonInfo < 1) {
        return true;
    } else if (r->pendingReasonInfo == nullptr) {
        /* A count without a record would leave the peer a record short. */
        return fail("xdr_pendingReasonInfo");
    }
    if (!xdr_pendingReasonInfo(xdrs, r->pendingReasonInfo, hdr)) {
        // A half-read record is not handed on: pointer and count are both reset, so the caller
        // sees no pending reason information.
        if (dec) {
            FREEUP(r->pendingReasonInfo);
            r->numPendingReasonInfo = 0;
        }
        return fail("xdr_pendingReasonInfo");
    }
    return true;
}

bool codeQgInfo(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    bool dec = xdrs->x_op == XDR_DECODE;
    // A presence word, 1 or 0, stands in front of the optional record. On decode it starts at 0
    // and the peer's value replaces it.
    int has = !dec && r->qgInfo != nullptr ? 1 : 0;
    if (!tq_xdrInt(xdrs, &has)) return fail("xdr_int");
    if (dec) r->qgInfo = nullptr;
    // Any value other than 1 is read as absent, which leaves qgInfo null on decode.
    if (has != 1) return true;
    if (dec && (r->qgInfo = (struct qgInfo *)calloc(1, sizeof(struct qgInfo))) == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return fail("calloc");
    }
    if (!xdr_qgInfo(xdrs, r->qgInfo, hdr)) {
        if (dec) FREEUP(r->qgInfo);
        return fail("xdr_int");
    }
    return true;
}

/* After a decode: each host's GPU count is the number of distinct GPUs its
 * tasks use. */
void recountGpus(struct extJobInfoEnt *ext) {
    struct gpuJobData *ga = ext->gpuAlloc;
    if (ga == nullptr || ga->hData == nullptr) return;
    for (int h = 0; h < ga->num_hosts; h++) {
        struct gpuJobHostData *hd = &ga->hData[h];
        // A set, because tasks on one host may share a GPU: two tasks using GPUs 0, 1 and 1, 2
        // make 3, not 4. The result replaces the received ngpus, and a host without task data gets
        // 0.
        std::set<int> ids;
        for (int t = 0; hd->tdata != nullptr && t < hd->num_task; t++) {
            const struct gpuTaskData *td = &hd->tdata[t];
            for (int g = 0; td->gdata != nullptr && g < td->ngpus; g++)
                if (td->gdata[g] != nullptr) ids.insert(td->gdata[g]->id);
        }
        hd->ngpus = (int)ids.size();
    }
}

// The last part of the record. Whether it is present is told by bits in the header's reserved0
// field rather than by the version number, so the decoder tests those bits and not tvqXdrFrom().
bool codeTail(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    if (xdrs->x_op == XDR_ENCODE) {
        if (!jobinfoString(xdrs, &r->apsdetail)) return fail("xdr_var_string");
        if (!xdr_complex(xdrs, &r->ext, _structinfo_extJobInfoEnt)) {
            xdrfree_complex_extJobInfoEnt(&r->ext);
            return fail("xdr_complex(XDR_ENCODE)");
        }
        // Set once both parts have been written. A header serialised before this point would not
        // carry the bits, and the peer would then not read the tail. With any other header version
        // the field is left alone.
        if (hdr != nullptr && hdr->version == TAV_HDR_VERSION)
            hdr->reserved0 = (int16_t)(hdr->reserved0 | JOBINFO_HDR_TAIL);
        return true;
    }
    if (tvqXdrBit(hdr, JOBINFO_HDR_APSDETAIL)) {
        if (!xdr_var_string(xdrs, &r->apsdetail)) return fail("xdr_var_string");
    } else if ((r->apsdetail = putstr_("")) == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return fail("calloc");
    }
    // Without the bit, ext is cleared to zeros, so readers find null pointers and zero counts
    // instead of old contents.
    if (!tvqXdrBit(hdr, JOBINFO_HDR_EXT)) {
        memset(&r->ext, 0, sizeof r->ext);
        return true;
    }
    if (!xdr_complex(xdrs, &r->ext, _structinfo_extJobInfoEnt)) {
        xdrfree_complex_extJobInfoEnt(&r->ext);
        memset(&r->ext, 0, sizeof r->ext);
        return fail("xdr_complex");
    }
    // Has to follow the decode of ext, as it works from the task lists just read.
    recountGpus(&r->ext);
    return true;
}

// Gives a field the peer did not send an empty string on the heap, so that callers can read it
// without a null test and free it like a decoded one.
bool emptyDefault(char **s) {
    if ((*s = putstr_("")) != nullptr) return true;
    tvqerrno = TVQE_NO_MEM;
    return fail("calloc");
}

// Declared ahead because xdr_jobInfoReply() calls it while the decoding functions stand after the
// encoder.
bool decodeBody(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr);

} // namespace

/* ---- Helpers shared with the column codecs ---- */

bool_t jobinfoString(XDR *xdrs, char **s) {
    // Makes XDR_FREE work for strings that are otherwise coded by xdr_var_string2(), so one field
    // list can serve all three operations.
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(*s);
        return TRUE;
    }
    return xdr_var_string2(xdrs, s);
}

// Splits the ID when encoding and leaves low and idx alone otherwise. The same call can therefore
// stand before the two words are coded in either direction; a decoder joins them afterwards with
// jobId32To64().
void jobinfoJobId(XDR *xdrs, const int64_t *id, int *low, int *idx) {
    if (xdrs->x_op == XDR_ENCODE) jobId64To32(*id, low, idx);
}

// Derives the int limits from the 64-bit ones. A value that does not fit becomes -1: 2147483647 is
// kept, 2147483648 turns into -1.
void jobinfoFillLimits(struct submitReq *req) {
    for (int i = 0; i < SUBREQ_NLIMITS; i++)
        req->rLimits[i] = req->rLimits64[i] >= 2147483648LL ? -1 : (int)req->rLimits64[i];
}

// Codes the names but not their count, which the caller must have coded already. With bufLen above
// 0 each name gets a buffer of that size and at most maxLen characters, so bufLen has to be maxLen
// + 1 to leave room for the terminator. With bufLen 0 the names are strings of any length and
// maxLen is unused.
bool_t jobinfoNames(XDR *xdrs, int *count, char ***list, int maxLen, int bufLen) {
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        *list = nullptr;
        // Each string takes at least its four-byte length word on the wire, hence the 4.
        if (!countFits(xdrs, *count, 4)) {
            *count = 0;
            return FALSE;
        }
        // An empty list is a success and stays null, so readers must go by the count.
        if (*count == 0) return TRUE;
        *list = (char **)calloc((size_t)*count, sizeof(char *));
        if (*list == nullptr) {
            *count = 0;
            tvqerrno = TVQE_NO_MEM;
            return FALSE;
        }
    } else if (*count > 0 && *list == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < *count; i++) {
        bool ok;
        if (bufLen > 0) {
            if (dec && ((*list)[i] = (char *)calloc(1, (size_t)bufLen)) == nullptr) {
                tvqerrno = TVQE_NO_MEM;
                ok = false;
            } else {
                char *p = (*list)[i];
                char empty[1] = {'\0'};
                // A null name is sent as an empty string, which keeps the number of strings equal
                // to the count the peer has already read.
                if (!dec && p == nullptr) p = empty;
                ok = tq_xdrString(xdrs, &p, (u_int)maxLen);
            }
        } else {
            ok = jobinfoString(xdrs, &(*list)[i]);
        }
        if (!ok) {
            if (dec) {
                // Includes the failing entry, whose buffer may already be allocated. The list came
                // from calloc, so an entry without a buffer is null and free() ignores it.
                for (int k = 0; k <= i; k++)
                    free((*list)[k]);
                FREEUP(*list);
                *count = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

// This and the short functions below give the column codecs access to the helpers of the unnamed
// namespace, which other source files cannot call, and turn bool into bool_t.
bool_t jobinfoCountFits(XDR *xdrs, int count, unsigned wireMin) {
    return countFits(xdrs, count, wireMin) ? TRUE : FALSE;
}

bool_t jobinfoHostRusage(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    return codeHostRusage(xdrs, r, hdr) ? TRUE : FALSE;
}

bool_t jobinfoQgInfo(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    return codeQgInfo(xdrs, r, hdr) ? TRUE : FALSE;
}

// Takes fn so that a failure is logged under the calling codec's name instead of kFn.
bool_t jobinfoReasonInfo(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr, const char *fn) {
    return codeReasonInfo(xdrs, r, hdr, fn) ? TRUE : FALSE;
}

void jobinfoFreeMsgs(struct jobInfoReply *r) {
    freeMsgs(r);
}

void jobinfoRecountGpus(struct extJobInfoEnt *ext) {
    recountGpus(ext);
}

// Counterpart of jobinfoNames() for both kinds of list, since each name is a separate heap block.
// A null list is accepted, and the count is cleared along with it.
void jobinfoFreeNames(int *count, char ***list) {
    for (int i = 0; *list != nullptr && i < *count; i++)
        free((*list)[i]);
    FREEUP(*list);
    *count = 0;
}

/* ---- The record ---- */

bool_t xdr_jgrpInfoReply(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    // The shorter record that xdr_jobInfoReply() switches to for a job group. It can rely on the
    // record type, the two texts and the first counters having been coded before.
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    bool dec = xdrs->x_op == XDR_DECODE;
    struct submitReq *bill = r->jobBill;
    // Decoding writes into the caller's userName buffer and jobBill, so both must be supplied.
    // Encoding needs jobBill alone, as a null user name is sent as an empty string.
    if (bill == nullptr || (dec && r->userName == nullptr)) return fail("xdr_int");
    if (dec) {
        r->userName[0] = '\0';
        // Strings left in the bill by an earlier use are released before new ones are read. On
        // entry these pointers must therefore be null or heap memory.
        FREEUP(bill->dependCond);
        FREEUP(bill->timeEvent);
        FREEUP(bill->jobName);
    }
    int low = 0, idx = 0;
    jobinfoJobId(xdrs, &r->jobId, &low, &idx);
    char *user = r->userName;
    char empty[1] = {'\0'};
    if (!dec && user == nullptr) user = empty;
    if (!tq_xdrInt(xdrs, &low) || !tq_xdrInt(xdrs, &r->status) || !tq_xdrInt(xdrs, &r->reasons) ||
        !tq_xdrInt(xdrs, &r->subreasons) || !xdr_time_t(xdrs, &r->startTime) ||
        !xdr_time_t(xdrs, &r->eStartTime) || !xdr_time_t(xdrs, &r->endTime) ||
        !xdr_time_t(xdrs, &r->lastEventTime) || !xdr_time_t(xdrs, &r->nextEventTime) ||
        !tq_xdrInt(xdrs, &r->eventTimeRemain) || !my_xdr_float(xdrs, &r->cpuTime) ||
        !tq_xdrInt(xdrs, &r->numToHosts) || !tq_xdrInt(xdrs, &r->userId) ||
        !tq_xdrString(xdrs, &user, JOBINFO_USERNAMELEN))
        return fail("xdr_int | xdr_time_t | xdr_float | xdr_string");
    // The encoder writes these for each peer, while the decoder reads them from version 5 on. The
    // same pattern is used for the index below.
    if (!dec || tvqXdrFrom(hdr, 5)) {
        if (!jobinfoString(xdrs, &bill->dependCond) || !jobinfoString(xdrs, &bill->timeEvent) ||
            !xdr_time_t(xdrs, &bill->submitTime) || !jobinfoString(xdrs, &bill->jobName)) {
            if (dec) {
                FREEUP(bill->dependCond);
                FREEUP(bill->timeEvent);
                FREEUP(bill->jobName);
            }
            return fail("xdr_int | xdr_var_string");
        }
    }
    if (!dec || tvqXdrFrom(hdr, 8)) {
        if (!tq_xdrInt(xdrs, &idx)) return fail("xdr_int");
    } else {
        // Without an index on the wire the ID is made from the low word alone.
        idx = 0;
    }
    // Joined only here, because the two halves of the job ID lie apart in the stream: low is the
    // first field and idx comes after the strings.
    if (dec) jobId32To64(&r->jobId, low, idx);
    if (tvqXdrFrom(hdr, 26)) {
        int sLow = 0, sIdx = 0, dLow = 0, dIdx = 0;
        jobinfoJobId(xdrs, &r->srcJobId, &sLow, &sIdx);
        jobinfoJobId(xdrs, &r->dstJobId, &dLow, &dIdx);
        // Both low words come first, then both indexes. The decoder in decodeFrom25() and the
        // encoder in xdr_jobInfoReply() use the same order, so all of them must change together.
        if (!tq_xdrInt(xdrs, &sLow) || !tq_xdrInt(xdrs, &dLow) || !tq_xdrInt(xdrs, &sIdx) ||
            !tq_xdrInt(xdrs, &dIdx))
            return fail("xdr_int");
        if (dec) {
            jobId32To64(&r->srcJobId, sLow, sIdx);
            jobId32To64(&r->dstJobId, dLow, dIdx);
        }
    }
    if (!dec || tvqXdrFrom(hdr, 26)) {
        if (!jobinfoString(xdrs, &r->srcCluster)) return fail("xdr_var_string");
    }
    return TRUE;
}

bool_t xdr_jobInfoReply(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // XDR_FREE releases the shared arrays and no other field of the record. They serve every
        // decoded record, so other records still pointing at them must not use their loads or
        // reasons after this.
        freeShared();
        r->loadSched = r->loadStop = nullptr;
        r->reasonTb = nullptr;
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;

    /* 1: the record type and the first counters. */
    if (tvqXdrFrom(hdr, 5)) {
        // The type leads the record since it decides which layout follows.
        if (!tq_xdrInt(xdrs, &r->jType) || !jobinfoString(xdrs, &r->ver5Text1) ||
            !jobinfoString(xdrs, &r->ver5Text2))
            return fail("xdr_int | xdr_var_string");
        // The first eight counters belong to version 5; the rest, from index 8, follow much later
        // in the stream from version 19 on.
        for (int i = 0; i < 8; i++)
            if (!tq_xdrInt(xdrs, &r->counter[i])) return fail("xdr_int | xdr_var_string");
    } else if (dec) {
        // A peer before version 5 sends no type, so the record is taken as type 1 and the texts
        // and all counters are cleared.
        r->jType = 1;
        r->ver5Text1 = r->ver5Text2 = nullptr;
        memset(r->counter, 0, sizeof r->counter);
    }
    if (r->jType == JOBINFO_JTYPE_JGRP) return xdr_jgrpInfoReply(xdrs, r, hdr);
    // Decoding leaves here, so the rest of this function deals with encoding. A field added below
    // needs its counterpart at the same place in the decode functions.
    if (dec) return decodeBody(xdrs, r, hdr) ? TRUE : FALSE;

    /* Encoding. */
    if (r->jobBill == nullptr) return fail("xdr_arrayElement");
    // This value marks a firstJobId that was not filled in. It is refused because firstJobId
    // decides below which reason data is sent.
    if (r->firstJobId == NOT_ENCODE_FIRST_JOB_ID) {
        tq_syslog(LOG_ERR,
                  "%s: internal error, the firstJobId of jobInfoReply should not be NOT_ENCODE_FIRST_JOB_ID",
                  kFn);
        return FALSE;
    }
    /* Reasons travel exactly when the decoder expects them. */
    bool sendReasons = r->firstJobId <= 0 || !tvqXdrFrom(hdr, 34);
    // The loop uses this number, while the count sent is still r->numReasons. With firstJobId 501
    // and three reasons, a version 34 peer reads the count 3 and no words; a version 33 peer reads
    // the count and three words.
    int numReasons = sendReasons ? r->numReasons : 0;
    // Counts without their arrays are refused here, ahead of the loops that index them.
    if ((numReasons > 0 && r->reasonTb == nullptr) || (r->nIdx > 0 && (!r->loadSched || !r->loadStop)) ||
        (r->numToHosts > 0 && r->toHosts == nullptr))
        return fail("xdr_int");
    int low = 0, idx = 0;
    // Both halves are computed now, but idx goes out only after the external messages, where
    // decodeFrom3() reads it.
    jobinfoJobId(xdrs, &r->jobId, &low, &idx);
    char empty[1] = {'\0'};
    char *user = r->userName != nullptr ? r->userName : empty;
    if (!tq_xdrInt(xdrs, &low) || !tq_xdrInt(xdrs, &r->status) || !tq_xdrInt(xdrs, &r->reasons) ||
        !tq_xdrInt(xdrs, &r->subreasons) || !xdr_time_t(xdrs, &r->startTime) ||
        !xdr_time_t(xdrs, &r->endTime) || !my_xdr_float(xdrs, &r->cpuTime) ||
        !tq_xdrInt(xdrs, &r->numToHosts) || !tq_xdrInt(xdrs, &r->nIdx) || !tq_xdrInt(xdrs, &r->numReasons) ||
        !tq_xdrInt(xdrs, &r->userId) || !tq_xdrString(xdrs, &user, JOBINFO_USERNAMELEN))
        return fail("xdr_int | xdr_time_t | xdr_float | xdr_string");
    if (tvqXdrFrom(hdr, 34)) {
        int fLow = 0, fIdx = 0;
        jobinfoJobId(xdrs, &r->firstJobId, &fLow, &fIdx);
        if (!tq_xdrInt(xdrs, &fLow) || !tq_xdrInt(xdrs, &fIdx)) return fail("xdr_int");
    }
    for (int i = 0; i < r->nIdx; i++)
        if (!my_xdr_float(xdrs, &r->loadSched[i]) || !my_xdr_float(xdrs, &r->loadStop[i]))
            return fail("xdr_float");
    for (int i = 0; i < numReasons; i++)
        if (!tq_xdrInt(xdrs, &r->reasonTb[i])) return fail("xdr_int");
    // numToHosts was sent with the fixed fields above, so only the names follow here. The other
    // name lists send their count directly before the names.
    if (!jobinfoNames(xdrs, &r->numToHosts, &r->toHosts, JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1))
        return fail("xdr_string");
    if (!codeJobBill(xdrs, r, hdr)) return FALSE;
    if (!tq_xdrInt(xdrs, &r->exitStatus) || !tq_xdrInt(xdrs, &r->execUid) ||
        !jobinfoString(xdrs, &r->execHome) || !jobinfoString(xdrs, &r->execCwd) ||
        !jobinfoString(xdrs, &r->execUsername))
        return fail("xdr_int | xdr_var_string");
    if (!xdr_time_t(xdrs, &r->reserveTime) || !tq_xdrInt(xdrs, &r->jobPid))
        return fail("xdr_int | xdr_time_t");
    if (!xdr_time_t(xdrs, &r->runRusageTime)) return fail("xdr_time_t");
    if (!xdr_jRusage(xdrs, &r->runRusage, hdr)) return fail("xdr_jRusage");
    if (!xdr_time_t(xdrs, &r->lastEventTime) || !xdr_time_t(xdrs, &r->nextEventTime) ||
        !tq_xdrInt(xdrs, &r->eventTimeRemain) || !xdr_time_t(xdrs, &r->eStartTime))
        return fail("xdr_int | xdr_time_t");
    if (!tq_xdrUShort(xdrs, &r->port)) return fail("xdr_int");
    if (!tq_xdrInt(xdrs, &r->jobPriority)) return fail("xdr_int");
    if (!codeExternalMsgs(xdrs, r, hdr)) return FALSE;
    // The index half of the job ID, placed between the messages and their user names; the decoder
    // depends on this position.
    if (!tq_xdrInt(xdrs, &idx)) return fail("xdr_int");
    if (!codeMsgUsers(xdrs, r, hdr)) return FALSE;
    if (tvqXdrFrom(hdr, 11) && !tq_xdrInt(xdrs, &r->ver11Int)) return fail("xdr_int");
    if (tvqXdrFrom(hdr, 12) && !jobinfoString(xdrs, &r->ver12Text)) return fail("xdr_var_string");
    if (!tq_xdrInt(xdrs, &r->runRusage.nthreads) || !my_xdr_float(xdrs, &r->idleFactor) ||
        !tq_xdrInt(xdrs, &r->excptMask))
        return fail("xdr_int");
    if (tvqXdrFrom(hdr, 13) && !jobinfoString(xdrs, &r->additionalInfo)) return fail("xdr_var_string");
    if (tvqXdrFrom(hdr, 14) && !jobinfoString(xdrs, &r->ver14Text)) return fail("xdr_var_string");
    if (tvqXdrFrom(hdr, 15) && !xdr_time_t(xdrs, &r->ver15Time)) return fail("xdr_time_t");
    // With both lengths 0, jobinfoNames() codes these as strings of any length instead of
    // host-sized buffers.
    if (!tq_xdrInt(xdrs, &r->numV15Texts) || !jobinfoNames(xdrs, &r->numV15Texts, &r->ver15Texts, 0, 0))
        return fail("xdr_var_string");
    if (tvqXdrFrom(hdr, 18))
        for (float &v : r->apsValues)
            if (!my_xdr_float(xdrs, &v)) return fail("xdr_float");
    if (tvqXdrFrom(hdr, 19))
        for (int i = 8; i < JOBINFO_NCOUNTERS; i++)
            if (!tq_xdrInt(xdrs, &r->counter[i])) return fail("xdr_int");
    if (tvqXdrFrom(hdr, 21)) {
        if (!tq_xdrInt(xdrs, &r->runTime)) return fail("xdr_int");
        if (!codeFramed(xdrs, hdr, &r->numReserveItems, &r->reserveItems, (xdrFunc_t)xdr_reserveItem, 16))
            return FALSE;
    }
    if (!tq_xdrInt(xdrs, &r->apsFlag) || !tq_xdrInt(xdrs, &r->ver21Int) || !xdr_time_t(xdrs, &r->apsTime) ||
        !xdr_time_t(xdrs, &r->ver21Time) || !tq_xdrInt(xdrs, &r->numV21Names) ||
        !jobinfoNames(xdrs, &r->numV21Names, &r->ver21Names, JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1))
        return fail("xdr_string");
    if (tvqXdrFrom(hdr, 22) && !jobinfoString(xdrs, &r->chargeGroup)) return fail("xdr_var_string");
    if (tvqXdrFrom(hdr, 23) && !tq_xdrInt(xdrs, &r->exitInfo)) return fail("xdr_int");
    if (tvqXdrFrom(hdr, 24) && !codeHostRusage(xdrs, r, hdr)) return FALSE;
    // A figure too large for an int goes out as 0 instead of a wrapped number. From version 34 on,
    // codeUsageKVP() sends the full value as well.
    int avg = r->avgMem >= 2147483648LL ? 0 : (int)r->avgMem;
    int max = r->maxMem >= 2147483648LL ? 0 : (int)r->maxMem;
    if (!tq_xdrInt(xdrs, &avg) || !tq_xdrInt(xdrs, &max)) return fail("xdr_int");
    if (!xdr_time_t(xdrs, &r->fwdtime) || !jobinfoString(xdrs, &r->dstCluster) ||
        !jobinfoString(xdrs, &r->ver26Text1) || !jobinfoString(xdrs, &r->ver26Text2) ||
        !jobinfoString(xdrs, &r->combinedResReq) || !jobinfoString(xdrs, &r->effectiveResReq))
        return fail("xdr_var_string");
    if (tvqXdrFrom(hdr, 26)) {
        int sLow = 0, sIdx = 0, dLow = 0, dIdx = 0;
        jobinfoJobId(xdrs, &r->srcJobId, &sLow, &sIdx);
        jobinfoJobId(xdrs, &r->dstJobId, &dLow, &dIdx);
        if (!tq_xdrInt(xdrs, &sLow) || !tq_xdrInt(xdrs, &dLow) || !tq_xdrInt(xdrs, &sIdx) ||
            !tq_xdrInt(xdrs, &dIdx))
            return fail("xdr_int");
    }
    if (!jobinfoString(xdrs, &r->srcCluster)) return fail("xdr_var_string");
    if (!codeQgInfo(xdrs, r, hdr)) return FALSE;
    if (!jobinfoString(xdrs, &r->outputdir) || !tq_xdrInt(xdrs, &r->isInProvisioning) ||
        !tq_xdrInt(xdrs, &r->ver26Int))
        return fail("xdr_int");
    if (!codeFramed(xdrs, hdr, &r->numNetworkAlloc, &r->networkAlloc, (xdrFunc_t)xdr_networkAlloc, 12) ||
        !codeFramed(xdrs, hdr, &r->numHostAffinity, &r->hostAffinity, (xdrFunc_t)xdr_hostAffinityAlloc, 16))
        return FALSE;
    if (!jobinfoString(xdrs, &r->ver29Text)) return fail("xdr_var_string");
    if (!tq_xdrInt(xdrs, &r->numV30Names) ||
        !jobinfoNames(xdrs, &r->numV30Names, &r->ver30Names, JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1) ||
        !tq_xdrInt(xdrs, &r->nallocslot) ||
        !jobinfoNames(xdrs, &r->nallocslot, &r->allocslot, JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1))
        return fail("xdr_string");
    // The record goes out only for a firstJobId of exactly 0, whereas the plain reason words also
    // go out for a negative one. A positive value sends neither to a version 34 peer, though the
    // reason count still travels.
    if (tvqXdrFrom(hdr, 34) && r->firstJobId == 0 && !codeReasonInfo(xdrs, r, hdr)) return FALSE;
    if (!xdr_jobInfoReply_estResults(xdrs, &r->estResults, hdr)) return fail("xdr_jobInfoReply_estResults");
    if (!tq_xdrInt(xdrs, &r->pendState) || !tq_xdrInt(xdrs, &r->pendIneligibleTime) ||
        !tq_xdrInt(xdrs, &r->totalPendingTime))
        return fail("xdr_int");
    // Placed after the int memory figures, so that the decoder stores those first and then
    // replaces them with the wider values.
    if (tvqXdrFrom(hdr, 34) && !codeUsageKVP(xdrs, r, hdr)) return FALSE;
    return codeTail(xdrs, r, hdr) ? TRUE : FALSE;
}

namespace {

/* The fields every version sends: the job, its state, the load
 * thresholds, the reasons, the execution hosts and the submission. */
bool decodeHead(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr, int *low) {
    // The caller provides the jobBill and a userName buffer with room for JOBINFO_USERNAMELEN
    // characters and the terminator; decoding fills them in place.
    if (r->userName == nullptr || r->jobBill == nullptr)
        return fail("xdr_int | xdr_time_t | xdr_float | xdr_string");
    r->userName[0] = '\0';
    char *user = r->userName;
    if (!tq_xdrInt(xdrs, low) || !tq_xdrInt(xdrs, &r->status) || !tq_xdrInt(xdrs, &r->reasons) ||
        !tq_xdrInt(xdrs, &r->subreasons) || !xdr_time_t(xdrs, &r->startTime) ||
        !xdr_time_t(xdrs, &r->endTime) || !my_xdr_float(xdrs, &r->cpuTime) ||
        !tq_xdrInt(xdrs, &r->numToHosts) || !tq_xdrInt(xdrs, &r->nIdx) || !tq_xdrInt(xdrs, &r->numReasons) ||
        !tq_xdrInt(xdrs, &r->userId) || !tq_xdrString(xdrs, &user, JOBINFO_USERNAMELEN))
        return fail("xdr_int | xdr_time_t | xdr_float | xdr_string");
    // Zero is the default for peers before version 34. It makes the reason words below expected,
    // which agrees with what the encoder sends such a peer.
    r->firstJobId = 0;
    if (tvqXdrFrom(hdr, 34)) {
        int fLow = 0, fIdx = 0;
        if (!tq_xdrInt(xdrs, &fLow) || !tq_xdrInt(xdrs, &fIdx)) return fail("xdr_int");
        jobId32To64(&r->firstJobId, fLow, fIdx);
    }
    /* Each load index is two floats, each reason one word. */
    r->loadSched = r->loadStop = nullptr;
    r->reasonTb = nullptr;
    // The order matters: both counts are checked before growLoad() uses one as a size. With nIdx
    // 11, 88 bytes must be left. On failure both counts are cleared to match the null pointers.
    if (!countFits(xdrs, r->nIdx, 8) || !countFits(xdrs, r->numReasons, 4) || !growLoad(r->nIdx)) {
        r->nIdx = r->numReasons = 0;
        return fail("allocLoadIdx");
    }
    // Taken after growLoad(), because growing may have moved the arrays. The record borrows them
    // and must not free them itself.
    r->loadSched = shared.loadSched;
    r->loadStop = shared.loadStop;
    bool reasonsTravel = r->firstJobId <= 0;
    // When a positive firstJobId arrives, reasonTb stays null although numReasons may be above
    // zero, so readers have to test the pointer and not just the count.
    if (reasonsTravel) {
        if (!growReasons(r->numReasons)) return fail("allocLoadIdx");
        r->reasonTb = shared.reasons;
    }
    for (int i = 0; i < r->nIdx; i++)
        if (!my_xdr_float(xdrs, &r->loadSched[i]) || !my_xdr_float(xdrs, &r->loadStop[i]))
            return fail("xdr_float");
    for (int i = 0; reasonsTravel && i < r->numReasons; i++)
        if (!tq_xdrInt(xdrs, &r->reasonTb[i])) return fail("xdr_int");
    if (!jobinfoNames(xdrs, &r->numToHosts, &r->toHosts, JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1))
        return fail("xdr_string");
    return codeJobBill(xdrs, r, hdr);
}

/* Versions 3 to 15: where the job runs, its times and usage, the job ID's
 * index, the messages and the texts of those versions. */
bool decodeFrom3(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr, int low) {
    int idx = 0;
    if (tvqXdrFrom(hdr, 3)) {
        if (!tq_xdrInt(xdrs, &r->exitStatus) || !tq_xdrInt(xdrs, &r->execUid) ||
            !xdr_var_string(xdrs, &r->execHome) || !xdr_var_string(xdrs, &r->execCwd) ||
            !xdr_var_string(xdrs, &r->execUsername))
            return fail("xdr_int | xdr_var_string");
    } else {
        r->exitStatus = 0;
        // An older peer does not tell the execution user, so the submitting user's ID is used; the
        // three texts become empty strings.
        r->execUid = r->userId;
        if (!emptyDefault(&r->execHome) || !emptyDefault(&r->execCwd) || !emptyDefault(&r->execUsername))
            return false;
    }
    if (tvqXdrFrom(hdr, 4)) {
        if (!xdr_time_t(xdrs, &r->reserveTime) || !tq_xdrInt(xdrs, &r->jobPid))
            return fail("xdr_int | xdr_time_t");
    } else {
        r->reserveTime = 0;
        r->jobPid = 0;
    }
    if (!xdr_time_t(xdrs, &r->runRusageTime)) return fail("xdr_time_t");
    if (!xdr_jRusage(xdrs, &r->runRusage, hdr)) return fail("xdr_jRusage");
    if (tvqXdrFrom(hdr, 5)) {
        if (!xdr_time_t(xdrs, &r->lastEventTime) || !xdr_time_t(xdrs, &r->nextEventTime) ||
            !tq_xdrInt(xdrs, &r->eventTimeRemain) || !xdr_time_t(xdrs, &r->eStartTime))
            return fail("xdr_int | xdr_time_t");
    } else {
        r->lastEventTime = r->nextEventTime = r->eStartTime = 0;
        r->eventTimeRemain = 0;
    }
    r->port = 0;
    if (tvqXdrFrom(hdr, 6) && !tq_xdrUShort(xdrs, &r->port)) return fail("xdr_int");
    r->externalMsg = nullptr;
    if (tvqXdrFrom(hdr, 8)) {
        if (!tq_xdrInt(xdrs, &r->jobPriority)) return fail("xdr_int");
        if (!codeExternalMsgs(xdrs, r, hdr)) return false;
        // The index half of the job ID, which follows the messages and precedes their user names.
        if (!tq_xdrInt(xdrs, &idx)) return fail("xdr_int");
    } else {
        r->jobPriority = -1;
        // Has to be zero here because codeMsgUsers() runs for older peers too and loops over this
        // count.
        r->numExternalMsg = 0;
        idx = 0;
    }
    // low was read by decodeHead() at the start of the record and idx only just now, so jobId is
    // not valid before this line.
    jobId32To64(&r->jobId, low, idx);
    if (!codeMsgUsers(xdrs, r, hdr)) return false;
    // This field and the two texts read below for versions 12 and 14 have no default: with an
    // older peer they keep what the record held on entry.
    if (tvqXdrFrom(hdr, 11) && !tq_xdrInt(xdrs, &r->ver11Int)) return fail("xdr_int");
    if (tvqXdrFrom(hdr, 12) && !xdr_var_string(xdrs, &r->ver12Text)) return fail("xdr_var_string");
    if (tvqXdrFrom(hdr, 13)) {
        if (!tq_xdrInt(xdrs, &r->runRusage.nthreads) || !my_xdr_float(xdrs, &r->idleFactor) ||
            !tq_xdrInt(xdrs, &r->excptMask))
            return fail("xdr_int");
        if (!xdr_var_string(xdrs, &r->additionalInfo)) return fail("xdr_var_string");
    } else {
        // Thread count 0, idle factor -1 and exception mask -1 are what readers see when the peer
        // is older than version 13.
        r->runRusage.nthreads = 0;
        r->idleFactor = -1.0f;
        r->excptMask = -1;
    }
    if (tvqXdrFrom(hdr, 14) && !xdr_var_string(xdrs, &r->ver14Text)) return fail("xdr_var_string");
    // Count and pointer are cleared before the version test, so an older peer yields an empty
    // list. The lists in the later functions are prepared in the same way.
    r->numV15Texts = 0;
    r->ver15Texts = nullptr;
    if (tvqXdrFrom(hdr, 15)) {
        if (!xdr_time_t(xdrs, &r->ver15Time)) return fail("xdr_time_t");
        if (!tq_xdrInt(xdrs, &r->numV15Texts) || !jobinfoNames(xdrs, &r->numV15Texts, &r->ver15Texts, 0, 0))
            return fail("xdr_var_string");
    }
    return true;
}

/* Versions 18 to 24: priority values, counters, reservations, charge group,
 * exit information and host usage. */
bool decodeFrom18(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    if (tvqXdrFrom(hdr, 18))
        for (float &v : r->apsValues)
            if (!my_xdr_float(xdrs, &v)) return fail("xdr_float");
    // Continues at index 8, as the first eight counters were read with the record type.
    if (tvqXdrFrom(hdr, 19))
        for (int i = 8; i < JOBINFO_NCOUNTERS; i++)
            if (!tq_xdrInt(xdrs, &r->counter[i])) return fail("xdr_int");
    r->numReserveItems = 0;
    r->reserveItems = nullptr;
    r->numV21Names = 0;
    r->ver21Names = nullptr;
    if (tvqXdrFrom(hdr, 21)) {
        if (!tq_xdrInt(xdrs, &r->runTime)) return fail("xdr_int");
        if (!codeFramed(xdrs, hdr, &r->numReserveItems, &r->reserveItems, (xdrFunc_t)xdr_reserveItem, 16))
            return false;
        if (!tq_xdrInt(xdrs, &r->apsFlag) || !tq_xdrInt(xdrs, &r->ver21Int) ||
            !xdr_time_t(xdrs, &r->apsTime) || !xdr_time_t(xdrs, &r->ver21Time) ||
            !tq_xdrInt(xdrs, &r->numV21Names) ||
            !jobinfoNames(xdrs, &r->numV21Names, &r->ver21Names, JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1))
            return fail("xdr_string");
    } else {
        r->apsFlag = r->ver21Int = 0;
        r->apsTime = r->ver21Time = 0;
    }
    if (tvqXdrFrom(hdr, 22)) {
        if (!xdr_var_string(xdrs, &r->chargeGroup)) return fail("xdr_var_string");
    } else if (!emptyDefault(&r->chargeGroup)) {
        return false;
    }
    if (tvqXdrFrom(hdr, 23)) {
        if (!tq_xdrInt(xdrs, &r->exitInfo)) return fail("xdr_int");
    } else {
        // The default is -1, which keeps "not sent" apart from a value of 0 sent by the peer.
        r->exitInfo = -1;
    }
    r->numHostRusage = 0;
    r->hostRusage = nullptr;
    if (tvqXdrFrom(hdr, 24) && !codeHostRusage(xdrs, r, hdr)) return false;
    return true;
}

/* Versions 25 to 34: memory, forwarding, queue group, allocations, pending
 * reasons and the usage keys. */
bool decodeFrom25(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    r->srcJobId = r->dstJobId = 0;
    if (tvqXdrFrom(hdr, 26)) {
        // The wire carries ints while the record's fields are wider. A figure too large for an int
        // arrives as 0 and is corrected by codeUsageKVP() at the end of this function.
        int avg = 0, max = 0;
        if (!tq_xdrInt(xdrs, &avg) || !tq_xdrInt(xdrs, &max)) return fail("xdr_int");
        r->avgMem = avg;
        r->maxMem = max;
        if (!xdr_time_t(xdrs, &r->fwdtime) || !xdr_var_string(xdrs, &r->dstCluster) ||
            !xdr_var_string(xdrs, &r->ver26Text1) || !xdr_var_string(xdrs, &r->ver26Text2) ||
            !xdr_var_string(xdrs, &r->combinedResReq) || !xdr_var_string(xdrs, &r->effectiveResReq))
            return fail("xdr_var_string");
        int sLow = 0, sIdx = 0, dLow = 0, dIdx = 0;
        if (!tq_xdrInt(xdrs, &sLow) || !tq_xdrInt(xdrs, &dLow) || !tq_xdrInt(xdrs, &sIdx) ||
            !tq_xdrInt(xdrs, &dIdx))
            return fail("xdr_int");
        jobId32To64(&r->srcJobId, sLow, sIdx);
        jobId32To64(&r->dstJobId, dLow, dIdx);
        if (!xdr_var_string(xdrs, &r->srcCluster)) return fail("xdr_var_string");
    } else {
        r->avgMem = r->maxMem = 0;
        r->fwdtime = 0;
        // Null here, unlike the texts below, which get empty strings; readers must test dstCluster
        // before using it.
        r->dstCluster = nullptr;
        if (!emptyDefault(&r->ver26Text1) || !emptyDefault(&r->ver26Text2) ||
            !emptyDefault(&r->combinedResReq) || !emptyDefault(&r->effectiveResReq))
            return false;
    }
    r->qgInfo = nullptr;
    // The stream is not in strict version order: this version 25 part comes after the version 26
    // fields above. A version 25 peer goes straight from host usage to this flag.
    if (tvqXdrFrom(hdr, 25) && !codeQgInfo(xdrs, r, hdr)) return false;
    if (tvqXdrFrom(hdr, 26)) {
        if (!xdr_var_string(xdrs, &r->outputdir) || !tq_xdrInt(xdrs, &r->isInProvisioning) ||
            !tq_xdrInt(xdrs, &r->ver26Int))
            return fail("xdr_int");
    } else {
        if (!emptyDefault(&r->outputdir)) return false;
        r->isInProvisioning = r->ver26Int = 0;
    }
    r->numNetworkAlloc = r->numHostAffinity = 0;
    r->networkAlloc = nullptr;
    r->hostAffinity = nullptr;
    // Two framed lists in a row. The last arguments are the smallest wire sizes of one record, 12
    // and 16 bytes, which bound the counts by the bytes left.
    if (tvqXdrFrom(hdr, 27) &&
        (!codeFramed(xdrs, hdr, &r->numNetworkAlloc, &r->networkAlloc, (xdrFunc_t)xdr_networkAlloc, 12) ||
         !codeFramed(xdrs, hdr, &r->numHostAffinity, &r->hostAffinity, (xdrFunc_t)xdr_hostAffinityAlloc, 16)))
        return false;
    if (tvqXdrFrom(hdr, 29) && !xdr_var_string(xdrs, &r->ver29Text)) return fail("xdr_var_string");
    r->numV30Names = r->nallocslot = 0;
    r->ver30Names = r->allocslot = nullptr;
    if (tvqXdrFrom(hdr, 30) &&
        (!tq_xdrInt(xdrs, &r->numV30Names) ||
         !jobinfoNames(xdrs, &r->numV30Names, &r->ver30Names, JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1) ||
         !tq_xdrInt(xdrs, &r->nallocslot) ||
         !jobinfoNames(xdrs, &r->nallocslot, &r->allocslot, JOBINFO_HOSTLEN, JOBINFO_HOSTLEN + 1)))
        return fail("xdr_string");
    // Cleared first because the record is read only for version 34 and a firstJobId of 0; in other
    // cases readers find a zero count and a null pointer.
    r->numPendingReasonInfo = 0;
    r->pendingReasonInfo = nullptr;
    r->estResults = nullptr;
    if (tvqXdrFrom(hdr, 34)) {
        // Must test the same condition as the encoder. firstJobId was read in decodeHead(), so it
        // is known by now.
        if (r->firstJobId == 0 && !codeReasonInfo(xdrs, r, hdr)) return false;
        if (!xdr_jobInfoReply_estResults(xdrs, &r->estResults, hdr))
            return fail("xdr_jobInfoReply_estResults");
        if (!tq_xdrInt(xdrs, &r->pendState) || !tq_xdrInt(xdrs, &r->pendIneligibleTime) ||
            !tq_xdrInt(xdrs, &r->totalPendingTime))
            return fail("xdr_int");
        if (!codeUsageKVP(xdrs, r, hdr)) return false;
    } else {
        r->pendState = r->pendIneligibleTime = r->totalPendingTime = 0;
    }
    return true;
}

/* Decoding, after the record type: every field the peer's version carries,
 * and the defaults of those it does not. */
bool decodeBody(XDR *xdrs, struct jobInfoReply *r, TAVHeader *hdr) {
    int low = 0;
    // The parts follow the order of the stream, each starting where the one before it stopped. The
    // chain ends at the first failure, since the position in the stream is then no longer known.
    // low passes from the head to decodeFrom3(), which completes the job ID.
    return decodeHead(xdrs, r, hdr, &low) && decodeFrom3(xdrs, r, hdr, low) && decodeFrom18(xdrs, r, hdr) &&
           decodeFrom25(xdrs, r, hdr) && codeTail(xdrs, r, hdr);
}

} // namespace

// Returns 1 if a requested field number lies beyond those supported. Numbers count from 0: with 70
// supported fields, 69 is accepted and 70 is reported. An empty request or a supported count below
// 1 gives 0.
int askedUnsuptField(int numAsked, const int64_t *asked, int numSupported) {
    if (asked == nullptr || numAsked < 1 || numSupported < 1) return 0;
    for (int i = 0; i < numAsked; i++)
        if (asked[i] >= numSupported) return 1;
    return 0;
}
