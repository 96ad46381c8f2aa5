/* Stand-in codecs of the small job requests (see standin.smallcodecs.h). */
#include "batch/tvq.query/standin.smallcodecs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/keplib.h"
#include "base/lib/lib.log.h"

namespace tvqScStandin {

namespace {

bool isFree(XDR *x) {
    return x->x_op == XDR_FREE;
}
bool isDecode(XDR *x) {
    return x->x_op == XDR_DECODE;
}

/* The job number, or on decode the job ID with its index still 0. */
bool_t jobNumber(XDR *x, int64_t *jobId) {
    int number = (int)(*jobId & 0xffffffffLL);
    if (!xdr_int(x, &number)) return FALSE;
    if (isDecode(x)) *jobId = (int64_t)(uint32_t)number;
    return TRUE;
}

/* The index word: always written, read from version 8 on. */
bool_t jobIndex(XDR *x, int64_t *jobId, const TAVHeader *hdr) {
    if (isFree(x)) return TRUE;
    if (isDecode(x) && hdr && hdr->version < 8) return TRUE;
    int index = *jobId == -1 ? 0 : (int)((*jobId >> 32) & 0x7fffffff);
    if (!xdr_int(x, &index)) return FALSE;
    if (isDecode(x)) *jobId |= (int64_t)index << 32;
    return TRUE;
}

void freeRunJobHosts(struct runJobReq *r) {
    for (int i = 0; r->hostname && i < r->numHosts; i++)
        free(r->hostname[i]);
    free(r->hostname);
    free(r->slots);
    r->hostname = nullptr;
    r->slots = nullptr;
    r->numHosts = 0;
}

} // namespace

bool_t xdr_runJobReq(XDR *xdrs, struct runJobReq *req, TAVHeader *hdr) {
    if (!xdrs || !req) return FALSE;
    if (isFree(xdrs)) {
        freeRunJobHosts(req);
        return TRUE;
    }
    if (isDecode(xdrs)) {
        req->hostname = nullptr;
        req->slots = nullptr;
    }
    if (!xdr_int(xdrs, &req->numHosts) || !jobNumber(xdrs, &req->jobId) || !xdr_int(xdrs, &req->options))
        return FALSE;
    if (isDecode(xdrs)) {
        if (req->numHosts < 0 || (size_t)req->numHosts > xdrs->x_handy / 4) return FALSE;
        if (req->numHosts > 0) {
            req->hostname = static_cast<char **>(calloc((size_t)req->numHosts, sizeof(char *)));
            req->slots = static_cast<int *>(calloc((size_t)req->numHosts, sizeof(int)));
            if (!req->hostname || !req->slots) {
                free(req->hostname);
                free(req->slots);
                req->hostname = nullptr;
                req->slots = nullptr;
                return FALSE;
            }
        }
        for (int i = 0; i < req->numHosts; i++) {
            if (!xdr_var_string(xdrs, &req->hostname[i])) return FALSE;
            char *hash = strrchr(req->hostname[i], '#');
            if (hash) {
                req->slots[i] = atoi(hash + 1);
                *hash = '\0';
            }
        }
    } else {
        for (int i = 0; i < req->numHosts; i++) {
            if (!req->hostname || !req->hostname[i]) return FALSE;
            std::string word = req->hostname[i];
            if (req->slots && req->slots[i] > 0) word += "#" + std::to_string(req->slots[i]);
            char *p = &word[0];
            if (!xdr_var_string(xdrs, &p)) return FALSE;
        }
    }
    return jobIndex(xdrs, &req->jobId, hdr);
}

static const xdr_structinfo_t _structinfo_jobDiagnoseReq[] = {
    XDR_FIELD_ELEM(0, struct jobDiagnoseReq, jobId, xdr_prim_int),
    XDR_FIELD_ELEM(1, struct jobDiagnoseReq, fileName, xdr_prim_string),
    XDR_FIELD_ELEM(2, struct jobDiagnoseReq, options, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct jobDiagnoseReq, count, xdr_prim_int),
    XDR_FIELD_ELEM(4, struct jobDiagnoseReq, arrayIdx, xdr_prim_int),
    XDR_FIELD_END(struct jobDiagnoseReq),
};

bool_t xdr_jobDiagnoseReq(XDR *xdrs, struct jobDiagnoseReq *req, TAVHeader *) {
    if (!xdrs || !req) return FALSE;
    return xdr_complex(xdrs, req, _structinfo_jobDiagnoseReq);
}

int xdrsize_jobDiagnoseReq(struct jobDiagnoseReq *req) {
    return req ? xdrsize_complex(req, _structinfo_jobDiagnoseReq) : 0;
}

static bool_t queueName(XDR *xdrs, char **name, TAVHeader *) {
    return xdr_var_string(xdrs, name);
}

bool_t xdr_jobExtschInfoReq(XDR *xdrs, struct jobExtschInfoReq *req, TAVHeader *hdr) {
    if (!xdrs || !req) return FALSE;
    if (isFree(xdrs)) {
        for (int i = 0; req->queues && i < req->numQueues; i++)
            free(req->queues[i]);
        free(req->queues);
        req->queues = nullptr;
        req->numQueues = 0;
        return TRUE;
    }
    if (!xdr_int(xdrs, &req->numQueues)) return FALSE;
    if (isDecode(xdrs)) {
        req->queues = nullptr;
        if (req->numQueues < 0 || (size_t)req->numQueues > xdrs->x_handy / 8) {
            req->numQueues = 0;
            return FALSE;
        }
        if (req->numQueues > 0) {
            req->queues = static_cast<char **>(calloc((size_t)req->numQueues, sizeof(char *)));
            if (!req->queues) {
                req->numQueues = 0;
                return FALSE;
            }
        }
    }
    for (int i = 0; i < req->numQueues; i++)
        if (!xdr_arrayElement(xdrs, &req->queues[i], hdr, (xdrFunc_t)queueName, nullptr)) {
            if (isDecode(xdrs)) {
                for (int k = 0; k < i; k++)
                    free(req->queues[k]);
                free(req->queues);
                req->queues = nullptr;
                req->numQueues = 0;
            }
            return FALSE;
        }
    return TRUE;
}

int xdrsize_jobExtschInfoReq(struct jobExtschInfoReq *req) {
    if (!req) return 0;
    int n = 8;
    for (int i = 0; req->queues && i < req->numQueues; i++)
        n += 8 + getXdrStrlen(req->queues[i]);
    return n;
}

static bool_t xdr_jobExtschInfo(XDR *xdrs, struct jobExtschInfo *j, TAVHeader *hdr) {
    if (!xdrs || !j) return FALSE;
    if (isFree(xdrs)) return xdr_jRusage(xdrs, &j->usage, hdr) && xdr_jruKVP(xdrs, &j->usage, hdr);
    int number = (int)(j->jobId & 0xffffffffLL), index = (int)((j->jobId >> 32) & 0x7fffffff);
    if (!xdr_int(xdrs, &number) || !xdr_int(xdrs, &index)) return FALSE;
    if (isDecode(xdrs)) j->jobId = (int64_t)index << 32 | (uint32_t)number;
    if (!xdr_int(xdrs, &j->value) || !xdr_time_t(xdrs, &j->time) || !xdr_jRusage(xdrs, &j->usage, hdr))
        return FALSE;
    if (!isDecode(xdrs) || !hdr || hdr->version >= 13) {
        if (!xdr_int(xdrs, &j->usage.nthreads)) return FALSE;
    }
    if (!hdr || hdr->version >= 34) {
        if (!xdr_jruKVP(xdrs, &j->usage, hdr)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jobExtschInfo", "xdr_jruKVP");
            return FALSE;
        }
    }
    return TRUE;
}

void free_jobExtschInfoReply(struct jobExtschInfoReply *reply) {
    if (!reply) return;
    for (int i = 0; reply->jobs && i < reply->numJobs; i++) {
        if (!reply->jobs[i]) continue;
        XDR x;
        xdrmem_create(&x, nullptr, 0, XDR_FREE);
        TAVHeader hdr;
        initTAVHeader_(&hdr);
        xdr_jobExtschInfo(&x, reply->jobs[i], &hdr);
        xdr_destroy(&x);
        free(reply->jobs[i]);
    }
    free(reply->jobs);
    reply->jobs = nullptr;
    reply->numJobs = 0;
}

bool_t xdr_jobExtschInfoReply(XDR *xdrs, struct jobExtschInfoReply *reply, TAVHeader *hdr) {
    if (!xdrs || !reply) return FALSE;
    if (isFree(xdrs)) {
        free_jobExtschInfoReply(reply);
        return TRUE;
    }
    if (!xdr_int(xdrs, &reply->numJobs)) return FALSE;
    if (isDecode(xdrs)) {
        reply->jobs = nullptr;
        if (reply->numJobs < 0 || (size_t)reply->numJobs > xdrs->x_handy / 8) {
            reply->numJobs = 0;
            return FALSE;
        }
        if (reply->numJobs > 0) {
            reply->jobs =
                static_cast<struct jobExtschInfo **>(calloc((size_t)reply->numJobs, sizeof(void *)));
            if (!reply->jobs) {
                reply->numJobs = 0;
                return FALSE;
            }
        }
    }
    for (int i = 0; i < reply->numJobs; i++) {
        if (isDecode(xdrs)) {
            reply->jobs[i] = static_cast<struct jobExtschInfo *>(calloc(1, sizeof(struct jobExtschInfo)));
            if (!reply->jobs[i]) return FALSE;
        }
        if (!reply->jobs || !reply->jobs[i] ||
            !xdr_arrayElement(xdrs, reply->jobs[i], hdr, (xdrFunc_t)xdr_jobExtschInfo, nullptr))
            return FALSE;
    }
    return TRUE;
}

static const xdr_structinfo_t _structinfo_jobPendingSummaryElem[] = {
    XDR_FIELD_ELEM(0, struct jobPendingSummaryElem, reasonmsg, xdr_prim_string),
    XDR_FIELD_ELEM(1, struct jobPendingSummaryElem, reasoncategory, xdr_prim_int),
    XDR_FIELD_ELEM(2, struct jobPendingSummaryElem, pendjobsnum, xdr_prim_int),
    XDR_FIELD_ELEM(3, struct jobPendingSummaryElem, occurrence, xdr_prim_int),
    XDR_FIELD_ELEM(4, struct jobPendingSummaryElem, candidateflag, xdr_prim_int),
    XDR_FIELD_END(struct jobPendingSummaryElem),
};

const xdr_structinfo_t _structinfo_jobPendingSummary[] = {
    XDR_FIELD_ELEM(0, struct jobPendingSummary, nMainreasons, xdr_prim_int),
    XDR_FIELD_ARRAY(1, struct jobPendingSummary, mainreasons, 0, nullptr, _structinfo_jobPendingSummaryElem),
    XDR_FIELD_ELEM(2, struct jobPendingSummary, nHostreasons, xdr_prim_int),
    XDR_FIELD_ARRAY(3, struct jobPendingSummary, hostreasons, 2, nullptr, _structinfo_jobPendingSummaryElem),
    XDR_FIELD_ELEM(4, struct jobPendingSummary, nCandidaterns, xdr_prim_int),
    XDR_FIELD_ARRAY(5, struct jobPendingSummary, candidaterns, 4, nullptr, _structinfo_jobPendingSummaryElem),
    XDR_FIELD_ELEM(6, struct jobPendingSummary, nNoncandidaterns, xdr_prim_int),
    XDR_FIELD_ARRAY(7, struct jobPendingSummary, noncandidaterns, 6, nullptr,
                    _structinfo_jobPendingSummaryElem),
    XDR_FIELD_END(struct jobPendingSummary),
};

bool_t xdr_jobPendingSummary(XDR *xdrs, struct jobPendingSummary *s, TAVHeader *) {
    if (!xdrs || !s) return FALSE;
    return xdr_complex(xdrs, s, _structinfo_jobPendingSummary);
}

} // namespace tvqScStandin
