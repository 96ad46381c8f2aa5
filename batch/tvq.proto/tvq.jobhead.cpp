/* Job query reply head and its reason message tables. */
#include "batch/tvq.proto/tvq.jobhead.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Rounds strlen + 1 down to a multiple of four, so 5 characters give 6 & ~3 = 4 although the
// padded text needs 8 bytes. The constants in the xdrsize_ functions below hold four spare bytes
// per string to make up the difference. A null string counts 0.
int r4(const char *s) {
    return s != nullptr ? ((int)strlen(s) + 1) & ~3 : 0;
}

// A null header passes no version check, so without one the clusters, the tables and the extension
// are neither read nor written.
bool atLeast(const TAVHeader *hdr, int v) {
    return hdr != nullptr && hdr->version >= v;
}

/* Zeroed storage for count elements that each take at least wireMin bytes
 * of the rest of the stream; tvqerrno TVQE_NO_MEM when memory runs out. */
void *allocFor(XDR *xdrs, int count, unsigned wireMin, size_t elemSize) {
    // Null can mean a refused count or exhausted memory. The test below sets tvqerrno only when
    // the count was acceptable: within the limit, and its minimum bytes fit the rest of the
    // stream, where a negative remainder means the length is not known.
    void *p = tq_xdrAlloc(xdrs, count, wireMin, TQ_XDR_MAX_COUNT, elemSize, 0);
    if (p == nullptr && count >= 0 && (unsigned long)count <= TQ_XDR_MAX_COUNT &&
        (tq_xdrRemaining(xdrs) < 0 || (unsigned long)count * wireMin <= (unsigned long)tq_xdrRemaining(xdrs)))
        tvqerrno = TVQE_NO_MEM;
    return p;
}

// This and the next three wrappers give the codecs the one signature that xdr_arrayElement calls
// through; a codec that needs no header has it dropped here.
bool_t intElement(XDR *xdrs, void *v, TAVHeader *) {
    return tq_xdrInt(xdrs, (int *)v);
}
bool_t strRefElement(XDR *xdrs, void *t, TAVHeader *) {
    return xdr_StrRefTable(xdrs, (StrRefTable *)t);
}
bool_t reasonElement(XDR *xdrs, void *r, TAVHeader *hdr) {
    return xdr_ReasonMsgConf(xdrs, (ReasonMsgConf *)r, hdr);
}
bool_t rsrcElement(XDR *xdrs, void *r, TAVHeader *) {
    return xdr_ResourceMsgConf(xdrs, (ResourceMsgConf *)r);
}

} // namespace

/* ---- Reason message tables ---- */

bool_t xdr_StrRefTable(XDR *xdrs, StrRefTable *t) {
    if (xdrs == nullptr || t == nullptr) return FALSE;
    const char *fn = "xdr_StrRefTable";
    if (xdrs->x_op == XDR_FREE) {
        // Only the strings go here. The array stays for its owner, and freeHeadLists frees it
        // right after this call.
        for (int i = 0; t->strings != nullptr && i < t->numStrings; i++)
            FREEUP(t->strings[i].refString);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (!tq_xdrInt(xdrs, &t->tableId) || !tq_xdrInt(xdrs, &t->numStrings)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_INT32");
        // With a zero count, a later free pass does not walk an array that was never allocated.
        if (dec) t->numStrings = 0;
        return FALSE;
    }
    if (dec) {
        // The old pointer is overwritten, not freed, so the record must not own an array at this
        // point; codeTable passes zeroed storage.
        t->strings = nullptr;
        // A zero or negative count is accepted as an empty table, not treated as a failure.
        if (t->numStrings < 1) {
            t->numStrings = t->numStrings < 0 ? 0 : t->numStrings;
            return TRUE;
        }
        // An entry takes at least 8 bytes, its id and the length of its string. The storage must
        // be zeroed: if the stream breaks at entry 3 of 10, the later refString pointers are null
        // and the free pass can still run over all 10.
        t->strings = (struct strRefEntry *)allocFor(xdrs, t->numStrings, 8, sizeof(struct strRefEntry));
        if (t->strings == nullptr) {
            t->numStrings = 0;
            return FALSE;
        }
    } else if (t->numStrings > 0 && t->strings == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < t->numStrings; i++) {
        if (!tq_xdrInt(xdrs, &t->strings[i].id)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_INT32");
            return FALSE;
        }
        if (!xdr_var_string(xdrs, &t->strings[i].refString)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_var_string");
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_ReasonMsgConf(XDR *xdrs, ReasonMsgConf *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    const char *fn = "xdr_ReasonMsgConf";
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->msg);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    // Both pointers are cleared before the first read, so a failure at any later step leaves a
    // record that can be freed.
    if (dec) {
        r->reasonIds = nullptr;
        r->msg = nullptr;
    }
    if (!tq_xdrInt(xdrs, &r->reasonIdCnt)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_INT32");
        if (dec) r->reasonIdCnt = 0;
        return FALSE;
    }
    if (dec && r->reasonIdCnt > 0) {
        // Each id travels as a framed element, 4 bytes of frame and 4 of value, hence the minimum
        // of 8; xdrsize_ReasonMsgConf counts the same 8.
        r->reasonIds = (int *)allocFor(xdrs, r->reasonIdCnt, 8, sizeof(int));
        if (r->reasonIds == nullptr) {
            r->reasonIdCnt = 0;
            return FALSE;
        }
    } else if (dec) {
        // A zero or negative count becomes 0 and decoding goes on, because the message text
        // follows even when no ids do.
        r->reasonIdCnt = 0;
    } else if (r->reasonIdCnt > 0 && r->reasonIds == nullptr) {
        // The count is already on the stream, so after this failure the output cannot be
        // continued.
        return FALSE;
    }
    for (int i = 0; i < r->reasonIdCnt; i++)
        if (!xdr_arrayElement(xdrs, &r->reasonIds[i], hdr, intElement, nullptr)) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, "xdr_CoreArrayElement", "reasonIdCnt");
            return FALSE;
        }
    if (!xdr_var_string(xdrs, &r->msg)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_var_string");
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_ResourceMsgConf(XDR *xdrs, ResourceMsgConf *r) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->resource);
        FREEUP(r->msg);
        return TRUE;
    }
    // Clearing both first matters when the second string fails: the first can then be freed and
    // msg is known to be null.
    if (xdrs->x_op == XDR_DECODE) r->resource = r->msg = nullptr;
    if (!xdr_var_string(xdrs, &r->resource) || !xdr_var_string(xdrs, &r->msg)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_ResourceMsgConf", "xdr_var_string");
        return FALSE;
    }
    return TRUE;
}

int xdrsize_StrRefTable(const StrRefTable *t) {
    if (t == nullptr) return 0;
    // The 8 bytes are the table id and the string count. Each string adds 12 for its id, its
    // length and the spare bytes r4 relies on: a 5-character string gives 12 + 4 = 16, which is 4
    // + 4 + 8 on the wire.
    int n = 8;
    for (int i = 0; t->strings != nullptr && i < t->numStrings; i++)
        n += 12 + r4(t->strings[i].refString);
    return n;
}

int xdrsize_ReasonMsgConf(const ReasonMsgConf *r) {
    if (r == nullptr) return 0;
    // The 12 is the id count, the text length and four spare bytes. Three ids and a 5-character
    // message give 12 + 24 + 4 = 40.
    return 12 + 8 * (r->reasonIdCnt > 0 ? r->reasonIdCnt : 0) + r4(r->msg);
}

int xdrsize_ResourceMsgConf(const ResourceMsgConf *r) {
    if (r == nullptr) return 0;
    // Two strings, each with 4 bytes of length and 4 spare bytes for r4.
    return 16 + r4(r->resource) + r4(r->msg);
}

/* ---- The head ---- */

const xdr_structinfo_t _structinfo_extJobInfoHead[] = {
    XDR_FIELD_ELEM(0, extJobInfoHead, planTime, xdr_prim_time),
    XDR_FIELD_ELEM(1, extJobInfoHead, options, xdr_prim_int),
    XDR_FIELD_END(extJobInfoHead),
};

namespace {

/* Storage every decoded head shares: it grows and is reused. */
struct SharedHead {
    // The two counts in this struct are capacities. They may exceed numJobs and numHosts of the
    // head decoded last.
    int64_t *jobIds = nullptr;
    int numJobIds = 0;
    char **hostNames = nullptr;
    int numHostNames = 0;

    bool growJobs(int n) {
        if (n <= numJobIds) return true;
        // Growing may move the list, which leaves jobIds in a previously decoded head stale. If
        // realloc fails, the old block and its capacity stay valid.
        int64_t *p = (int64_t *)realloc(jobIds, sizeof(int64_t) * (size_t)n);
        if (p == nullptr) return false;
        jobIds = p;
        numJobIds = n;
        return true;
    }
    bool growHosts(int n) {
        if (n <= numHostNames) return true;
        char **p = (char **)realloc(hostNames, sizeof(char *) * (size_t)n);
        if (p == nullptr) return false;
        hostNames = p;
        // The capacity advances only once a slot has its buffer. Growing from 3 to 5 and failing
        // on the fifth leaves 4, so release() frees exactly the buffers that exist and a later
        // call resumes from there.
        for (; numHostNames < n; numHostNames++)
            if ((hostNames[numHostNames] = (char *)calloc(JOBINFOHEAD_HOSTLEN + 1, 1)) == nullptr)
                return false;
        return true;
    }
    void release() {
        FREEUP(jobIds);
        numJobIds = 0;
        for (int i = 0; i < numHostNames; i++)
            free(hostNames[i]);
        FREEUP(hostNames);
        numHostNames = 0;
    }
};
SharedHead shared;

/* Frees what a decode allocated per head: clusters and tables. */
void freeHeadLists(struct jobInfoHead *h) {
    // This must also cope with a half-decoded head: a cluster's host count is stored just after
    // its host array is allocated, and slots not yet reached are null. Inner lists go before the
    // arrays that hold them.
    for (int i = 0; h->clusterNames != nullptr && i < h->numClusters; i++) {
        free(h->clusterNames[i]);
        if (h->remoteHosts != nullptr && h->remoteHosts[i] != nullptr) {
            for (int j = 0; h->numRemoteHosts != nullptr && j < h->numRemoteHosts[i]; j++)
                free(h->remoteHosts[i][j]);
            free(h->remoteHosts[i]);
        }
    }
    FREEUP(h->clusterNames);
    FREEUP(h->numRemoteHosts);
    FREEUP(h->remoteHosts);
    h->numClusters = 0;
    XDR *fx = nullptr;
    char dummy[4];
    XDR x;
    // The element codecs return on XDR_FREE before they touch the stream, so a few dummy bytes are
    // enough to back it.
    tq_xdrMemCreate(&x, dummy, sizeof dummy, XDR_FREE);
    fx = &x;
    for (int i = 0; h->strTabs != nullptr && i < h->numStrTabs; i++) {
        // The codec frees the strings and the next statement frees the array; the reason messages
        // below are split the same way.
        xdr_StrRefTable(fx, &h->strTabs[i]);
        free(h->strTabs[i].strings);
    }
    FREEUP(h->strTabs);
    h->numStrTabs = 0;
    for (int i = 0; h->reasonMsgs != nullptr && i < h->numReasonMsgs; i++) {
        xdr_ReasonMsgConf(fx, &h->reasonMsgs[i], nullptr);
        free(h->reasonMsgs[i].reasonIds);
    }
    FREEUP(h->reasonMsgs);
    h->numReasonMsgs = 0;
    for (int i = 0; h->resourceMsgs != nullptr && i < h->numResourceMsgs; i++)
        xdr_ResourceMsgConf(fx, &h->resourceMsgs[i]);
    FREEUP(h->resourceMsgs);
    h->numResourceMsgs = 0;
}

const char *HEAD = "xdr_jobInfoHead";

bool failInt() {
    tq_syslog(LOG_ERR, "%s: %s() failed.", HEAD, "xdr_int");
    return false;
}

bool codeCount(XDR *xdrs, int *n, unsigned wireMin) {
    if (!tq_xdrInt(xdrs, n)) return failInt();
    if (xdrs->x_op != XDR_DECODE) return true;
    // A count is refused when its elements could not fit in what is left, before anything is
    // allocated for it. With wireMin 8 and 100 bytes left, 12 passes (96) and 13 fails (104). If
    // the remainder is unknown, only the upper limit applies.
    long left = tq_xdrRemaining(xdrs);
    if (*n < 0 || (unsigned long)*n > TQ_XDR_MAX_COUNT || (left >= 0 && (long)*n * wireMin > left)) {
        *n = 0;
        return false;
    }
    return true;
}

bool codeClusters(XDR *xdrs, struct jobInfoHead *h) {
    bool dec = xdrs->x_op == XDR_DECODE;
    int n = dec ? 0 : h->numClusters;
    /* A cluster is at least its name and its host count. */
    if (!codeCount(xdrs, &n, 8)) return false;
    if (dec) {
        // With no clusters the three pointers stay null, as freeHeadLists left them at the start
        // of the decode.
        if (n > 0) {
            h->clusterNames = (char **)allocFor(xdrs, n, 8, sizeof(char *));
            h->numRemoteHosts = (int *)allocFor(xdrs, n, 8, sizeof(int));
            h->remoteHosts = (char ***)allocFor(xdrs, n, 8, sizeof(char **));
            if (h->clusterNames == nullptr || h->numRemoteHosts == nullptr || h->remoteHosts == nullptr)
                return false;
        }
        // Set only after all three arrays exist. Until then numClusters is 0, and freeHeadLists
        // releases whichever arrays were allocated without looking inside them.
        h->numClusters = n;
    } else if (n > 0 && (h->clusterNames == nullptr || h->numRemoteHosts == nullptr)) {
        return false;
    }
    for (int i = 0; i < n; i++) {
        if (!xdr_var_string(xdrs, &h->clusterNames[i])) return false;
        int nh = dec ? 0 : h->numRemoteHosts[i];
        // The minimum of 4 is the length that starts each host name.
        if (!codeCount(xdrs, &nh, 4)) return false;
        if (dec && nh > 0) {
            if ((h->remoteHosts[i] = (char **)allocFor(xdrs, nh, 4, sizeof(char *))) == nullptr) return false;
            // Stored before the names are read, so that after a break freeHeadLists reaches the
            // names already decoded.
            h->numRemoteHosts[i] = nh;
        } else if (!dec && nh > 0 && (h->remoteHosts == nullptr || h->remoteHosts[i] == nullptr)) {
            return false;
        }
        for (int j = 0; j < nh; j++)
            if (!xdr_var_string(xdrs, &h->remoteHosts[i][j])) return false;
    }
    return true;
}

/* One table: its count, then each record as a length-framed element. */
template <typename T>
bool codeTable(XDR *xdrs, TAVHeader *hdr, int *count, T **arr, xdrFunc_t elem, const char *name,
               bool (*sent)(const T &)) {
    // An encoder walks the records twice, first to count those that sent() accepts and then to
    // write them; a decoder allocates from the count and reads that many. A null array is written
    // as a count of 0, whatever *count says.
    bool dec = xdrs->x_op == XDR_DECODE;
    int n = 0;
    if (!dec)
        for (int i = 0; *arr != nullptr && i < *count; i++)
            if (sent((*arr)[i])) n++;
    if (!codeCount(xdrs, &n, 4)) return false;
    if (dec) {
        *arr = nullptr;
        *count = 0;
        if (n > 0 && (*arr = (T *)allocFor(xdrs, n, 4, sizeof(T))) == nullptr) return false;
        *count = n;
        // Array and count are already in the head, so if an element fails the caller's cleanup
        // frees the elements read so far and finds zeroes in the rest.
        for (int i = 0; i < n; i++)
            if (!xdr_arrayElement(xdrs, &(*arr)[i], hdr, elem, nullptr)) {
                tq_syslog(LOG_ERR, "%s: %s() failed, %s.", HEAD, "xdr_CoreArrayElement", name);
                return false;
            }
        return true;
    }
    for (int i = 0; *arr != nullptr && i < *count; i++) {
        // This must be the same test as in the counting loop, or the decoder loses step. Three
        // records of which one is refused announce 2 and send 2.
        if (!sent((*arr)[i])) continue;
        if (!xdr_arrayElement(xdrs, &(*arr)[i], hdr, elem, nullptr)) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", HEAD, "xdr_CoreArrayElement", name);
            return false;
        }
    }
    return true;
}

bool always(const StrRefTable &) {
    return true;
}
bool alwaysR(const ReasonMsgConf &) {
    return true;
}
// A resource without a text is left out of both the count and the stream.
bool hasMsg(const ResourceMsgConf &r) {
    return r.msg != nullptr;
}

// Encoder and decoder share this path, so the order of the steps is the wire order: both counts,
// job numbers, host names, job indexes, then clusters, tables and extension as the version allows.
bool codeHead(XDR *xdrs, struct jobInfoHead *h, TAVHeader *hdr) {
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec) {
        // This has to come before any reading, since codeClusters and codeTable overwrite the list
        // pointers without freeing them.
        freeHeadLists(h);
        h->numJobs = h->numHosts = 0;
    }
    int numJobs = h->numJobs, numHosts = h->numHosts;
    /* Each job takes at least its job number, each host its name length. */
    if (!codeCount(xdrs, &numJobs, 4) || !codeCount(xdrs, &numHosts, 4)) return false;
    // Only a decoder may drop the IDs; an encoder ignores the flag and needs the list.
    bool keepIds = !dec || !jobHeadDropIds_;
    if (dec) {
        // Both buffers are grown before the head is pointed at them, because growing can move
        // them.
        if ((keepIds && !shared.growJobs(numJobs)) || !shared.growHosts(numHosts)) {
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        h->jobIds = keepIds ? shared.jobIds : nullptr;
        h->hostNames = shared.hostNames;
        h->numJobs = numJobs;
        h->numHosts = numHosts;
    } else if ((numJobs > 0 && h->jobIds == nullptr) || (numHosts > 0 && h->hostNames == nullptr)) {
        return false;
    }
    /* A decoder keeps each job number in its ID until the index, sent
     * after the host names, joins it: no second list as long as the head. */
    for (int i = 0; i < numJobs; i++) {
        int num = 0, ix = 0;
        if (!dec) jobId64To32(h->jobIds[i], &num, &ix);
        if (!tq_xdrInt(xdrs, &num)) return failInt();
        // The cast to uint32_t keeps a number with its top bit set from filling the upper half of
        // the 64-bit slot with ones.
        if (dec && keepIds) h->jobIds[i] = (uint32_t)num;
    }
    for (int i = 0; i < numHosts; i++) {
        // An encoder sends a null name as an empty string, so the number of names still matches
        // numHosts. In a decode the slot is a shared buffer, one byte longer than the limit passed
        // below.
        char *name = h->hostNames[i] != nullptr ? h->hostNames[i] : (char *)"";
        if (dec) h->hostNames[i][0] = '\0';
        if (!tq_xdrString(xdrs, &name, JOBINFOHEAD_HOSTLEN)) return false;
    }
    // Below version 8, or with no header, a decoder reads no indexes and joins each number with
    // index 0.
    bool withIdx = !dec || atLeast(hdr, 8);
    for (int i = 0; i < numJobs; i++) {
        int num = 0, ix = 0;
        if (!dec) jobId64To32(h->jobIds[i], &num, &ix);
        if (withIdx && !tq_xdrInt(xdrs, &ix)) return failInt();
        // The slot still holds the bare number from the first loop and is replaced by the full ID.
        // When IDs are dropped, the index is read all the same to keep the stream position.
        if (dec && keepIds) jobId32To64(&h->jobIds[i], (int)(uint32_t)h->jobIds[i], ix);
    }
    if (atLeast(hdr, 11) && !codeClusters(xdrs, h)) return false;
    /* The tables travel to and from peers of version 34 on; an encoder
     * always writes the three counts there, so a decoder of the same
     * version stays in step even when no table is to travel. */
    if (atLeast(hdr, 34)) {
        StrRefTable *noS = nullptr;
        ReasonMsgConf *noR = nullptr;
        ResourceMsgConf *noM = nullptr;
        int zero = 0;
        bool none = !dec && h->numReasonMsgs < 0;
        if (!codeTable(xdrs, hdr, none ? &zero : &h->numStrTabs, none ? &noS : &h->strTabs, strRefElement,
                       "strRefTable", always) ||
            !codeTable(xdrs, hdr, none ? &zero : &h->numReasonMsgs, none ? &noR : &h->reasonMsgs,
                       reasonElement, "reasonMsgConf", alwaysR) ||
            !codeTable(xdrs, hdr, none ? &zero : &h->numResourceMsgs, none ? &noM : &h->resourceMsgs,
                       rsrcElement, "rsrcMsgConf", hasMsg))
            return false;
    }
    // From version 35 on the extension is always present. At version 34 the encoder decides by its
    // own options, and the decoder learns of it from the bit in reserved0.
    bool ext;
    if (dec)
        ext = atLeast(hdr, 35) || (atLeast(hdr, 34) && (hdr->reserved0 & JOBINFOHEAD_HDR_EXT));
    else
        ext = atLeast(hdr, 35) || (atLeast(hdr, 34) && (h->ext.options & JOBINFOHEAD_EXT_SEND));
    if (ext) {
        if (!xdr_complex(xdrs, &h->ext, _structinfo_extJobInfoHead)) {
            if (!dec) tq_syslog(LOG_ERR, "%s: %s() failed.", HEAD, "xdr_complex(XDR_ENCODE)");
            return false;
        }
        // The bit is set in the header after the body is coded, so the header must be put on the
        // wire after this call for a version 34 peer to see it.
        if (!dec && !atLeast(hdr, 35)) hdr->reserved0 = (int16_t)(hdr->reserved0 | JOBINFOHEAD_HDR_EXT);
    }
    return true;
}

/* The count of record columns after a head; a master that stops after the
 * head serves an unknown number, taken as 0. */
bool codeSupportedFields(XDR *xdrs, int *n) {
    // A missing count is no error in a decode. That works only because it is the last item of the
    // reply: nothing after it could be misread.
    if (xdrs->x_op == XDR_DECODE) {
        if (!tq_xdrInt(xdrs, n)) *n = 0;
        return true;
    }
    return tq_xdrInt(xdrs, n);
}

} // namespace

// Nothing here resets it, so a caller that sets it must put back 0 before a decode whose ID list
// is needed.
int jobHeadDropIds_ = 0;

bool_t xdr_jobInfoHead(XDR *xdrs, struct jobInfoHead *head, TAVHeader *hdr) {
    if (xdrs == nullptr || head == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // This drops the storage shared by all decoded heads, so IDs and host names of any other
        // decoded head must not be read afterwards. The head record itself is not freed, and a
        // list the caller supplied is only unlinked.
        shared.release();
        head->jobIds = nullptr;
        head->hostNames = nullptr;
        head->numJobs = head->numHosts = 0;
        freeHeadLists(head);
        return TRUE;
    }
    if (codeHead(xdrs, head, hdr)) return TRUE;
    // A failed decode gives back its lists and zeroes the counts, but keeps the shared buffers for
    // the next decode.
    if (xdrs->x_op == XDR_DECODE) {
        freeHeadLists(head);
        head->numJobs = head->numHosts = 0;
    }
    return FALSE;
}

bool_t xdr_jobInfoHeadExt(XDR *xdrs, struct jobInfoHeadExt *he, TAVHeader *hdr) {
    if (xdrs == nullptr || he == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // The head's contents must go first, since the record that leads to them is freed just
        // below.
        if (he->head != nullptr) xdr_jobInfoHead(xdrs, he->head, hdr);
        if (he->groups != nullptr) xdr_groupInfoReply(xdrs, he->groups, hdr);
        FREEUP(he->head);
        FREEUP(he->groups);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // The pointers are overwritten, so a structure that still holds an earlier reply needs a
        // free pass before it is decoded into again.
        he->head = (struct jobInfoHead *)calloc(1, sizeof(struct jobInfoHead));
        he->groups = (struct groupInfoReply *)calloc(1, sizeof(struct groupInfoReply));
        he->numSupportedColumns = 0;
        if (he->head == nullptr || he->groups == nullptr) {
            FREEUP(he->head);
            FREEUP(he->groups);
            tvqerrno = TVQE_NO_MEM;
            return FALSE;
        }
    } else if (he->head == nullptr || he->groups == nullptr) {
        return FALSE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    XDR f;
    if (!xdr_jobInfoHead(xdrs, he->head, hdr)) {
        // xdr_jobInfoHead has already released its own lists and the group reply is still empty,
        // so only the two records remain to be freed.
        if (decode) {
            FREEUP(he->head);
            FREEUP(he->groups);
        }
        return FALSE;
    }
    if (!xdr_groupInfoReply(xdrs, he->groups, hdr)) {
        if (decode) {
            // The head was decoded in full and needs a free pass of its own. The caller's stream
            // is in decode mode, hence a second one, empty because freeing reads nothing from it.
            tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
            xdr_jobInfoHead(&f, he->head, hdr);
            xdr_destroy(&f);
            FREEUP(he->head);
            FREEUP(he->groups);
        }
        return FALSE;
    }
    if (codeSupportedFields(xdrs, &he->numSupportedColumns)) return TRUE;
    if (decode) {
        tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
        xdr_jobInfoHeadExt(&f, he, hdr);
        xdr_destroy(&f);
    }
    return FALSE;
}

bool_t xdr_jobInfoHead4Query(XDR *xdrs, struct jobInfoHead4Query *hq, TAVHeader *hdr) {
    if (xdrs == nullptr || hq == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // As in xdr_jobInfoHeadExt, the contents go before the record.
        if (hq->head != nullptr) xdr_jobInfoHead(xdrs, hq->head, hdr);
        FREEUP(hq->head);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        hq->numSupportedFields = 0;
        if ((hq->head = (struct jobInfoHead *)calloc(1, sizeof(struct jobInfoHead))) == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return FALSE;
        }
    } else if (hq->head == nullptr) {
        return FALSE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (!xdr_jobInfoHead(xdrs, hq->head, hdr)) {
        // The failed head decode has cleaned up after itself, which leaves just the record.
        if (decode) FREEUP(hq->head);
        return FALSE;
    }
    if (codeSupportedFields(xdrs, &hq->numSupportedFields)) return TRUE;
    if (decode) {
        XDR f;
        tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
        xdr_jobInfoHead4Query(&f, hq, hdr);
        xdr_destroy(&f);
    }
    return FALSE;
}

int xdrsize_jobInfoHead(struct jobInfoHead *h) {
    if (h == nullptr) return -1;
    // A job costs 8 bytes, its number and its index; 128 is a flat allowance, so 1000 jobs start
    // at 8128. No header is passed, so clusters and tables are counted even for a peer too old to
    // get them.
    long n = 128 + 8L * (h->numJobs > 0 ? h->numJobs : 0);
    for (int i = 0; h->hostNames != nullptr && i < h->numHosts; i++)
        n += getXdrStrlen(h->hostNames[i]);
    for (int i = 0; h->clusterNames != nullptr && i < h->numClusters; i++) {
        n += getXdrStrlen(h->clusterNames[i]) + 12;
        int nh = h->numRemoteHosts != nullptr ? h->numRemoteHosts[i] : 0;
        for (int j = 0; h->remoteHosts != nullptr && h->remoteHosts[i] != nullptr && j < nh; j++)
            n += 8 + getXdrStrlen(h->remoteHosts[i][j]);
    }
    n += 4;
    // Each table has 4 bytes for its count, and each record in it 4 more for its frame.
    for (int i = 0; h->strTabs != nullptr && i < h->numStrTabs; i++)
        n += 4 + xdrsize_StrRefTable(&h->strTabs[i]);
    n += 4;
    for (int i = 0; h->reasonMsgs != nullptr && i < h->numReasonMsgs; i++)
        n += 4 + xdrsize_ReasonMsgConf(&h->reasonMsgs[i]);
    n += 4;
    // The same condition as hasMsg, so the size covers the records codeTable sends.
    for (int i = 0; h->resourceMsgs != nullptr && i < h->numResourceMsgs; i++)
        if (h->resourceMsgs[i].msg != nullptr) n += 4 + xdrsize_ResourceMsgConf(&h->resourceMsgs[i]);
    int ext = xdrsize_complex(&h->ext, _structinfo_extJobInfoHead);
    if (ext < 0) return -1;
    n += ext;
    // The sum is kept in a long so that a total too large for int shows up: 268435440 jobs already
    // give 2147483520 + 128 = 2147483648, one above INT32_MAX, and the result is -1.
    return n > INT32_MAX ? -1 : (int)n;
}

/* ---- Fixed-width strings ---- */

namespace {

bool_t fixedChars(XDR *xdrs, char *buf, size_t width) {
    if (xdrs == nullptr || buf == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    // The copy adds a terminator, since a buffer filled to its full width may have none within the
    // first width characters.
    std::string copy(buf, xdrs->x_op == XDR_ENCODE ? strnlen(buf, width) : 0);
    // A null pointer makes the decoder allocate the string, whatever its length on the wire; the
    // part that fits is copied out below.
    char *s = xdrs->x_op == XDR_ENCODE ? copy.data() : nullptr;
    if (!xdr_STRING_(xdrs, &s)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        buf[0] = '\0';
        if (s != nullptr) {
            // Longer text is cut to width. For a width of 20, a 25-character string yields 20
            // characters and a terminator in buf[20], so the buffer needs width + 1 bytes.
            size_t n = strnlen(s, width);
            memcpy(buf, s, n);
            buf[n] = '\0';
            // Freed only in a decode; in an encode s points into copy, which releases itself.
            free(s);
        }
    }
    return TRUE;
}

unsigned fixedSize(const char *buf, size_t width) {
    // A null buffer is counted as a bare length word. Otherwise the text is bounded just as in
    // fixedChars, so size and encoding agree.
    if (buf == nullptr) return 4;
    std::string copy(buf, strnlen(buf, width));
    char *s = copy.data();
    return (unsigned)xdrsize_STRING_(&s);
}

// The primitive table calls through void pointers, so these four adapters restore the char type.
bool_t prim20(XDR *x, void *p) {
    return xdr_20char(x, (char *)p);
}
bool_t prim1024(XDR *x, void *p) {
    return xdr_1024char(x, (char *)p);
}
int size20(void *p) {
    return (int)xdrsize_20char((const char *)p);
}
int size1024(void *p) {
    return (int)xdrsize_1024char((const char *)p);
}

} // namespace

bool_t xdr_20char(XDR *xdrs, char *buf) {
    return fixedChars(xdrs, buf, 20);
}
bool_t xdr_1024char(XDR *xdrs, char *buf) {
    return fixedChars(xdrs, buf, 1024);
}
unsigned xdrsize_20char(const char *buf) {
    return fixedSize(buf, 20);
}
unsigned xdrsize_1024char(const char *buf) {
    return fixedSize(buf, 1024);
}

/* The memory size counts the terminator the codec writes after the
 * characters, so that arrays of these fields keep it inside each slot. */
const xdr_primitive_t xdr_prim_20char = {"20char", 21, prim20, XDRSIZE_VARIABLE, size20, nullptr};
const xdr_primitive_t xdr_prim_1024char = {"1024char", 1025, prim1024, XDRSIZE_VARIABLE, size1024, nullptr};
