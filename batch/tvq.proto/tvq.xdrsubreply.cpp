/* Replies to submissions, pack submission and bulk submission codecs, and
 * their size estimates. */
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.hot.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.submit/tvq.subsize.h"

namespace {

/* Length + 1 rounded down to a multiple of 4; 0 for NULL. */
unsigned r4(const char *s) {
    // A NULL string and a non-empty one differ here: NULL adds 0, "abc" gives 3 + 1 = 4, and
    // "normal" gives 6 + 1 = 7, which becomes 4. The bytes lost by rounding down are made up by
    // the constants in the size functions.
    return s == nullptr ? 0 : (unsigned)((strlen(s) + 1) & ~(size_t)3);
}

unsigned down4(unsigned n) {
    // Every size function ends with down4(n) + 4, which gives a multiple of 4 strictly above n: 30
    // becomes 28 + 4 = 32, and 32 becomes 36.
    return n & ~3u;
}

bool ver(const TAVHeader *hdr, int v) {
    // A missing header counts as older than any version, so fields that depend on the version are
    // then left out.
    return hdr != nullptr && hdr->version >= v;
}

/* The queue buffer every decoded single reply points into. */
TQ_HOT char replyQueue[SUBREPLY_QUEUELEN + 2];

void freeReplyStrings(struct submitHubReply *r) {
    // Both strings must be heap memory. A reply fresh from xdr_submitHubReply has its queue in
    // replyQueue and must not come here until that pointer has been replaced by a copy.
    FREEUP(r->queue);
    FREEUP(r->badJobName);
}

bool_t hubReplyElement(XDR *xdrs, void *p, TAVHeader *hdr) {
    return xdr_submitHubReply(xdrs, (struct submitHubReply *)p, hdr);
}

bool_t intElement(XDR *xdrs, void *p, TAVHeader *) {
    return tq_xdrInt(xdrs, (int *)p);
}

bool_t subReqElement(XDR *xdrs, void *p, TAVHeader *hdr) {
    return xdr_submitReq(xdrs, (struct submitReq *)p, hdr);
}

bool_t authElement(XDR *xdrs, void *p, TAVHeader *hdr) {
    return xdr_tavAuth(xdrs, (struct tavAuth *)p, hdr);
}

bool_t headerElement(XDR *xdrs, void *p, TAVHeader *) {
    return xdr_TAVHeader(xdrs, (TAVHeader *)p);
}

bool_t replyElement(XDR *xdrs, void *p, TAVHeader *hdr) {
    return xdr_submitReply(xdrs, (struct submitReply *)p, hdr);
}

bool_t bulkReqElement(XDR *xdrs, void *p, TAVHeader *hdr) {
    return xdr_bulkSubReqElem(xdrs, (struct bulkSubReqElem *)p, hdr);
}

bool_t bulkReplyElement(XDR *xdrs, void *p, TAVHeader *hdr) {
    return xdr_bulkSubReplyElem(xdrs, (struct bulkSubReplyElem *)p, hdr);
}

/* A pack element the decoder made: its contents, its buffers, itself. */
void freePackElement(struct submitReq *req) {
    // The struct itself goes last because both calls before it still read its pointers. The
    // element may be half decoded: xdr_packSubmitReq also sends its failed entries here.
    xdr_tavfree(subReqElement, req, nullptr);
    freeSubmitReqBuffers(req);
    free(req);
}

} // namespace

// The wire order is job number, bad request index, queue, job name, array index and, from version
// 19, the set of id strings. After a decode the queue points into the shared replyQueue and lasts
// only until the next decode, while the job name belongs to the caller. A non-null badJobName
// passed to a decode is used as the target, so it must be a heap buffer of at least SUBREQ_PATHLEN
// + 1 bytes.
bool_t xdr_submitHubReply(XDR *xdrs, struct submitHubReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    // Nothing is released in free mode, since the queue may be the static buffer. Owners of copied
    // strings use freeReplyStrings instead.
    if (xdrs->x_op == XDR_FREE) return TRUE;
    const bool enc = xdrs->x_op == XDR_ENCODE;
    int jobNum = 0, arrayIdx = 0;
    char empty[1] = "";
    if (enc) {
        // The 64-bit id travels as two ints that are not adjacent: the job number goes first and
        // the array index only after the strings.
        jobId64To32(reply->jobId, &jobNum, &arrayIdx);
        // An overlong queue name is cut in the caller's own string, so that string must be
        // writable and stays cut after the call.
        if (reply->queue != nullptr && strlen(reply->queue) > SUBREPLY_QUEUELEN)
            reply->queue[SUBREPLY_QUEUELEN] = '\0';
    } else {
        // The buffer still holds the previous reply's queue, so it is emptied before the new name
        // is read.
        replyQueue[0] = '\0';
        reply->queue = replyQueue;
    }
    // A local pointer lets a null queue travel as an empty string without changing the reply.
    char *queue = reply->queue != nullptr ? reply->queue : empty;
    if (!tq_xdrInt(xdrs, &jobNum) || !tq_xdrInt(xdrs, &reply->badReqIndx) ||
        !tq_xdrString(xdrs, &queue, SUBREPLY_QUEUELEN + 1))
        return FALSE;
    id_VarStringSet set;
    // The count must be zero before the first exit that releases the set, because a short name may
    // leave the set unused.
    set.setC = 0;
    /* A name buffer the decoder made is the caller's on success only. */
    bool mine = false;
    // For failures once the name has been handled: the set is released in both directions, the
    // name only if this call allocated it. A buffer the caller supplied stays with the caller.
    auto fail = [&]() {
        freeId_VarStringSet(&set);
        if (mine) FREEUP(reply->badJobName);
        return FALSE;
    };
    if (enc) {
        char *name = reply->badJobName != nullptr ? reply->badJobName : empty;
        // A name too long for the plain field is put into the set under SUBREQ_ID_JOBNAME, and the
        // set is written further down, after the array index.
        if (!xdr_longer_string(xdrs, name, &set, SUBREQ_ID_JOBNAME)) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
    } else {
        mine = reply->badJobName == nullptr;
        if (mine && (reply->badJobName = (char *)calloc(SUBREQ_PATHLEN + 1, 1)) == nullptr) return FALSE;
        // A reused buffer may hold the name of an earlier reply.
        reply->badJobName[0] = '\0';
        if (!tq_xdrString(xdrs, &reply->badJobName, SUBREQ_PATHLEN)) {
            if (mine) FREEUP(reply->badJobName);
            return FALSE;
        }
    }
    // The encoder writes the index for every version, while the decoder reads it only from version
    // 8 on. For an older reply or a null header arrayIdx keeps its 0.
    if ((enc || ver(hdr, 8)) && !tq_xdrInt(xdrs, &arrayIdx)) return fail();
    // The id can be joined only here, once both halves have been read or the index has defaulted
    // to 0.
    if (!enc) jobId32To64(&reply->jobId, jobNum, arrayIdx);
    // The set must be read after the array index, as that is the order in which it is written.
    if (ver(hdr, 19)) {
        if (!xdr_id_VarStringSet(xdrs, &set)) return fail();
        if (!enc) {
            for (int i = 0; i < set.setC; i++) {
                id_VarString *e = &set.idVarStringV[i];
                if (e->id != SUBREQ_ID_JOBNAME || e->varString == nullptr) continue;
                /* The name stays a buffer the next decode can fill whole. */
                size_t len = strlen(e->varString);
                // A name of SUBREQ_PATHLEN - 1 characters takes SUBREQ_PATHLEN bytes with its
                // terminator and is copied; one more character takes the branch below. If the set
                // holds several job names, the last one wins. The copy also fits after an earlier
                // swap, since a swapped-in string is at least that long.
                if (len < SUBREQ_PATHLEN) {
                    memcpy(reply->badJobName, e->varString, len + 1);
                    continue;
                }
                // The reply takes over the set's string instead of copying it. The old buffer is
                // freed even when the caller supplied it, which is why it has to come from the
                // heap.
                free(reply->badJobName);
                reply->badJobName = e->varString;
                // Without this, releasing the set would free the string the reply now owns.
                e->varString = nullptr;
            }
        }
    }
    freeId_VarStringSet(&set);
    return TRUE;
}

unsigned xdrsize_submitHubReply(const struct submitHubReply *reply) {
    if (reply == nullptr) return 32;
    // With a job name "abc" and a queue "normal" this is 28 + 4 + 4 = 36, and the result is 40.
    // With both strings null it is 28, and the result is 32, the same as for a null reply.
    unsigned n = 28 + r4(reply->badJobName) + r4(reply->queue);
    /* A long name travels in the set, with an id and a length of its own. */
    if (reply->badJobName != nullptr && strlen(reply->badJobName) >= SUBREQ_PATHLEN) n += 8;
    return down4(n) + 4;
}

// The count goes first, then each request as an array element. A decoded pack owns its array, the
// requests and their buffers, and a call in XDR_FREE mode releases them all. Decoding overwrites
// the pointers without freeing them, so an old pack must be released first.
bool_t xdr_packSubmitReq(XDR *xdrs, struct packSubmitReq *pack, TAVHeader *hdr) {
    if (xdrs == nullptr || pack == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (pack->reqs != nullptr)
            for (int i = 0; i < pack->num; i++)
                if (pack->reqs[i] != nullptr) freePackElement(pack->reqs[i]);
        FREEUP(pack->reqs);
        pack->num = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (!tq_xdrInt(xdrs, &pack->num) || pack->num < 0 || (pack->num > 0 && pack->reqs == nullptr))
            return FALSE;
        for (int i = 0; i < pack->num; i++)
            if (pack->reqs[i] == nullptr ||
                !xdr_arrayElement(xdrs, pack->reqs[i], hdr, subReqElement, nullptr))
                return FALSE;
        return TRUE;
    }
    int n = 0;
    // The pack is emptied before anything is read, so a failed decode leaves it with no entries
    // and a null array.
    pack->num = 0;
    pack->reqs = nullptr;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    if (n == 0) return TRUE;
    /* Each element needs at least its length word. */
    struct submitReq **reqs =
        (struct submitReq **)tq_xdrAlloc(xdrs, n, 8, TQ_XDR_MAX_COUNT, sizeof(struct submitReq *), 0);
    if (reqs == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return FALSE;
    }
    for (int i = 0; i < n; i++) {
        struct submitReq *req = (struct submitReq *)calloc(1, sizeof *req);
        // The request's buffers have to exist before its codec runs on it.
        bool ok = req != nullptr && allocSubmitReqBuffers(req) == 0;
        if (!ok) tvqerrno = TVQE_NO_MEM;
        if (ok && !xdr_arrayElement(xdrs, req, hdr, subReqElement, nullptr)) ok = false;
        if (!ok) {
            // The failed request is not in reqs yet, so it is freed on its own. A failure at i = 2
            // frees that request, then reqs[1] and reqs[0].
            if (req != nullptr) freePackElement(req);
            for (int j = i - 1; j >= 0; j--)
                freePackElement(reqs[j]);
            free(reqs);
            return FALSE;
        }
        reqs[i] = req;
    }
    // The array is handed over only when every element has been decoded, so the caller never sees
    // a partly filled pack.
    pack->reqs = reqs;
    pack->num = n;
    return TRUE;
}

// All replies are sent before all results: for num = 2 the order is count, reply 0, reply 1,
// result 0, result 1. One count covers both arrays, so they must have the same length. A decoded
// struct owns both arrays and the strings of each reply.
bool_t xdr_packSubmitHubReply(XDR *xdrs, struct packSubmitHubReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (reply->replies != nullptr)
            for (int i = 0; i < reply->num; i++)
                freeReplyStrings(&reply->replies[i]);
        FREEUP(reply->replies);
        FREEUP(reply->results);
        reply->num = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (!tq_xdrInt(xdrs, &reply->num) || reply->num < 0) return FALSE;
        if (reply->num > 0 && (reply->replies == nullptr || reply->results == nullptr)) return FALSE;
        for (int i = 0; i < reply->num; i++)
            if (!xdr_arrayElement(xdrs, &reply->replies[i], hdr, hubReplyElement, nullptr)) return FALSE;
        for (int i = 0; i < reply->num; i++)
            if (!xdr_arrayElement(xdrs, &reply->results[i], hdr, intElement, nullptr)) return FALSE;
        return TRUE;
    }
    int n = 0;
    reply->num = 0;
    reply->replies = nullptr;
    reply->results = nullptr;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    if (n == 0) return TRUE;
    /* A reply element takes at least 24 bytes, a result 8. */
    struct submitHubReply *replies =
        (struct submitHubReply *)tq_xdrAlloc(xdrs, n, 32, TQ_XDR_MAX_COUNT, sizeof(struct submitHubReply), 0);
    // The second allocation is tried only if the first worked, so one null test covers both;
    // freeing a null replies does nothing.
    int *results = replies != nullptr ? (int *)calloc((size_t)n, sizeof(int)) : nullptr;
    if (results == nullptr) {
        free(replies);
        tvqerrno = TVQE_NO_MEM;
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_packSubmitHubReply", "calloc", tvq_sysmsg());
        return FALSE;
    }
    // The argument is the number of leading entries whose strings are owned by the heap, not the
    // index of the failed one.
    auto fail = [&](int decoded) {
        for (int j = 0; j < decoded; j++)
            freeReplyStrings(&replies[j]);
        free(replies);
        free(results);
        return FALSE;
    };
    for (int i = 0; i < n; i++) {
        // The entries must start out zeroed, because xdr_submitHubReply takes a non-null
        // badJobName for a buffer it may fill.
        if (!xdr_arrayElement(xdrs, &replies[i], hdr, hubReplyElement, nullptr)) {
            /* The failed entry may hold a name already. */
            FREEUP(replies[i].badJobName);
            // This pointer may lead into replyQueue, which must never reach free.
            replies[i].queue = nullptr;
            return fail(i);
        }
        // Each decode writes its queue name into the same static buffer. Without a copy, every
        // entry would show the queue of the last reply.
        if ((replies[i].queue = strdup(replies[i].queue)) == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            // This entry counts as decoded: its name is owned and its queue is null after the
            // failed copy.
            return fail(i + 1);
        }
    }
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(xdrs, &results[i], hdr, intElement, nullptr)) return fail(n);
    reply->replies = replies;
    reply->results = results;
    reply->num = n;
    return TRUE;
}

unsigned xdrsize_packSubmitHubReply(const struct packSubmitHubReply *reply) {
    if (reply == nullptr) return 8;
    // Each result counts 8 bytes and each reply its own size plus 4. Two replies with null strings
    // give 4 + 16 + 2 * 36 = 92, and the result is 96. A negative count is taken as 0.
    unsigned n = 4 + 8 * (unsigned)(reply->num > 0 ? reply->num : 0);
    for (int i = 0; i < reply->num && reply->replies != nullptr; i++)
        n += xdrsize_submitHubReply(&reply->replies[i]) + 4;
    return down4(n) + 4;
}

// The layout is the same for every version, as the header is not used. Unlike xdr_submitHubReply,
// a decoded reply owns both of its strings, and XDR_FREE mode releases them.
bool_t xdr_submitReply(XDR *xdrs, struct submitReply *reply, TAVHeader *) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(reply->queue);
        FREEUP(reply->badJobName);
        return TRUE;
    }
    int jobNum = 0, arrayIdx = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        jobId64To32(reply->badJobId, &jobNum, &arrayIdx);
    } else {
        // Old pointers are dropped, not freed. They must be null before the first read, since the
        // failure path frees both even if only one was reached.
        reply->queue = nullptr;
        reply->badJobName = nullptr;
    }
    if (!xdr_var_string2(xdrs, &reply->queue) || !xdr_var_string2(xdrs, &reply->badJobName) ||
        !tq_xdrInt(xdrs, &reply->badReqIndx) || !tq_xdrInt(xdrs, &jobNum) || !tq_xdrInt(xdrs, &arrayIdx)) {
        // On encode the strings are the caller's and stay untouched.
        if (xdrs->x_op == XDR_DECODE) {
            FREEUP(reply->queue);
            FREEUP(reply->badJobName);
        }
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) jobId32To64(&reply->badJobId, jobNum, arrayIdx);
    return TRUE;
}

unsigned xdrsize_submitReply(const struct submitReply *reply) {
    if (reply == nullptr) return 32;
    return down4(28 + r4(reply->badJobName) + r4(reply->queue)) + 4;
}

bool_t xdr_bulkSubReqElem(XDR *xdrs, struct bulkSubReqElem *elem, TAVHeader *hdr) {
    if (xdrs == nullptr || elem == nullptr) return FALSE;
    // Only the auth part is released here; the contents of elem->req are left alone.
    if (xdrs->x_op == XDR_FREE) return xdr_tavAuth(xdrs, &elem->auth, hdr);
    // Encoding marks the caller's own request as part of a bulk job, and the flag stays set
    // afterwards.
    if (xdrs->x_op == XDR_ENCODE) elem->req.options3 |= SUB3_BULK_JOB;
    return xdr_arrayElement(xdrs, &elem->auth, hdr, authElement, nullptr) &&
           xdr_arrayElement(xdrs, &elem->req, hdr, subReqElement, nullptr);
}

bool_t xdr_bulkSubReq(XDR *xdrs, struct bulkSubReq *req, TAVHeader *hdr) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &req->num)) return FALSE;
    // A decode stops after the count. The elements are still in the stream, and the caller has to
    // read each of them with xdr_bulkSubReqElem before anything that follows.
    if (xdrs->x_op != XDR_ENCODE) return TRUE;
    if (req->num < 0 || (req->num > 0 && req->elems == nullptr)) return FALSE;
    for (int i = 0; i < req->num; i++)
        if (!xdr_arrayElement(xdrs, &req->elems[i], hdr, bulkReqElement, nullptr)) return FALSE;
    return TRUE;
}

unsigned xdrsize_bulkSubReqElem(const struct bulkSubReqElem *elem) {
    return down4((unsigned)(xdr_tavAuthSize(&elem->auth) + xdrSubReqSize(&elem->req) +
                            xdrIdVarStrSubSize(&elem->req) + 8)) +
           4;
}

unsigned xdrsize_bulkSubReq(const struct bulkSubReq *req) {
    if (req == nullptr || req->num < 1 || req->elems == nullptr) return 8;
    unsigned n = 4;
    // One element of 100 bytes gives 4 + 4 + 100 = 108, and the result is 112.
    for (int i = 0; i < req->num; i++)
        n += 4 + xdrsize_bulkSubReqElem(&req->elems[i]);
    return down4(n) + 4;
}

bool_t xdr_bulkSubReplyElem(XDR *xdrs, struct bulkSubReplyElem *elem, TAVHeader *hdr) {
    if (xdrs == nullptr || elem == nullptr) return FALSE;
    // Only the reply part owns memory that is released here, namely its two strings.
    if (xdrs->x_op == XDR_FREE) return xdr_submitReply(xdrs, &elem->reply, hdr);
    if (!xdr_arrayElement(xdrs, &elem->hdr, hdr, headerElement, nullptr)) return FALSE;
    return xdr_arrayElement(xdrs, &elem->reply, hdr, replyElement, nullptr);
}

unsigned xdrsize_bulkSubReplyElem(const struct bulkSubReplyElem *elem) {
    return down4((unsigned)getTavHeaderLen() + 4 + xdrsize_submitReply(&elem->reply) + 4) + 4;
}

bool_t xdr_bulkSubReply(XDR *xdrs, struct bulkSubReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (reply->elems != nullptr)
            for (int i = 0; i < reply->num; i++)
                xdr_submitReply(xdrs, &reply->elems[i].reply, hdr);
        FREEUP(reply->elems);
        reply->num = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (!tq_xdrInt(xdrs, &reply->num) || reply->num < 0 || (reply->num > 0 && reply->elems == nullptr))
            return FALSE;
        for (int i = 0; i < reply->num; i++)
            if (!xdr_arrayElement(xdrs, &reply->elems[i], hdr, bulkReplyElement, nullptr)) return FALSE;
        return TRUE;
    }
    int n = 0;
    // As in the pack decoders, the struct is emptied first and filled only after the last element
    // has been read.
    reply->num = 0;
    reply->elems = nullptr;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    if (n == 0) return TRUE;
    struct bulkSubReplyElem *elems = (struct bulkSubReplyElem *)tq_xdrAlloc(
        xdrs, n, 8, TQ_XDR_MAX_COUNT, sizeof(struct bulkSubReplyElem), 0);
    if (elems == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_bulkSubReply", "calloc", tvq_sysmsg());
        return FALSE;
    }
    for (int i = 0; i < n; i++) {
        if (!xdr_arrayElement(xdrs, &elems[i], hdr, bulkReplyElement, nullptr)) {
            // The failed element is included, because its reply may have been read in part. This
            // needs zeroed elements for a failure in the header, and a FREEUP that clears its
            // pointer, since xdr_submitReply may already have freed the same strings.
            for (int j = 0; j <= i; j++) {
                FREEUP(elems[j].reply.queue);
                FREEUP(elems[j].reply.badJobName);
            }
            free(elems);
            return FALSE;
        }
    }
    reply->elems = elems;
    reply->num = n;
    return TRUE;
}

unsigned xdrsize_bulkSubReply(int num, const struct bulkSubReplyElem *elems) {
    // The count and the array come separately, so no bulkSubReply is needed to get a size. Two
    // elements of 60 bytes give 4 + 2 * 64 = 132, and the result is 136.
    if (num < 1 || elems == nullptr) return 8;
    unsigned n = 4;
    for (int i = 0; i < num; i++)
        n += 4 + xdrsize_bulkSubReplyElem(&elems[i]);
    return down4(n) + 4;
}
