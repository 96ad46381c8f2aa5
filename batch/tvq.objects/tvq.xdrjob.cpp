/* Codecs of the job group, forced-run, job attribute, job message and
 * external-scheduler records (see tvq.xdrjob.h). */
#include "batch/tvq.objects/tvq.xdrjob.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

using namespace tvqobj;

namespace {

bool isFree(XDR *x) {
    return x->x_op == XDR_FREE;
}

/* The version a gate compares: a missing header is our own. */
int ver(const TAVHeader *h) {
    return h != nullptr ? h->version : TAV_HDR_VERSION;
}

/* The "from v" gate: coded in every direction only from version v. */
bool from(const TAVHeader *h, int v) {
    return ver(h) >= v;
}

/* The job number word; a decode keeps the number and clears the index. */
bool jobNumber(XDR *x, int64_t *jobId) {
    int num = 0, idx = 0;
    if (isEnc(x)) jobId64To32(*jobId, &num, &idx);
    if (!tq_xdrInt(x, &num)) return false;
    if (isDec(x)) jobId32To64(jobId, num, 0);
    return true;
}

/* The index word, placed apart from the job number: always written, read
 * from version 8 on (index 0 from older peers). */
bool jobIndex(XDR *x, int64_t *jobId, const TAVHeader *h) {
    if (isFree(x)) return true;
    int num = 0, idx = 0;
    jobId64To32(*jobId, &num, &idx);
    if (isDec(x) && !readFrom(x, h, 8)) return true;
    if (!tq_xdrInt(x, &idx)) return false;
    if (isDec(x)) jobId32To64(jobId, num, idx);
    return true;
}

/* A heap string that an older peer leaves out: an empty text then. */
bool strReadFrom(XDR *x, char **s, const TAVHeader *h, int v) {
    if (isDec(x) && !readFrom(x, h, v)) {
        *s = putstr_("");
        return *s != nullptr;
    }
    return xdr_var_string(x, s) != 0;
}

/* A 64-bit size as one 32-bit word (xdr_long).  A size the word cannot
 * hold fails the encode rather than reaching the peer cut short. */
bool dataSizeWord(XDR *x, int64_t *v) {
    if (isFree(x)) return true;
    int w = 0;
    if (isEnc(x)) {
        if (*v < INT_MIN || *v > INT_MAX) return false;
        w = (int)*v;
    }
    if (!tq_xdrInt(x, &w)) return false;
    if (isDec(x)) *v = w;
    return true;
}

/* The name of a user ID for peers that do not send it.  NULL when the ID
 * names no user. */
char *nameOfUid(int uid) {
    char buf[60];
    if (getTAVUserByUid_((uid_t)uid, buf, sizeof buf) < 0) return nullptr;
    buf[sizeof buf - 1] = '\0';
    return putstr_(buf);
}

} // namespace

/* ---- Job groups ---- */

const xdr_structinfo_t _structinfo__jgrpReqExt_t[] = {
    XDR_FIELD_ELEM(0, struct jgrpReqExt, new_owner_id, xdr_prim_int),
    XDR_FIELD_ELEM(1, struct jgrpReqExt, new_owner, xdr_prim_string),
    XDR_FIELD_END(struct jgrpReqExt),
};

int xdrsize_jgrpReqExt(struct jgrpReqExt *ext) {
    return ext ? xdrsize_complex(ext, _structinfo__jgrpReqExt_t) : 0;
}

void xdrfree_complex_jgrpReqExt(struct jgrpReqExt *ext) {
    if (ext) xdrfree_complex(ext, _structinfo__jgrpReqExt_t);
}

bool_t xdr_jgrpReq(XDR *xdrs, struct jgrpReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (isDec(xdrs)) {
        r->str1 = r->str2 = r->str3 = r->str4 = r->str5 = nullptr;
        r->time = 0;
        r->options = r->v8 = r->reserved = 0;
        r->v19 = -1;
        memset(&r->ext, 0, sizeof r->ext);
    }
    bool ok = xdr_time_t(xdrs, &r->time) && tq_xdrInt(xdrs, &r->options) && xdr_var_string(xdrs, &r->str1) &&
              xdr_var_string(xdrs, &r->str3) && xdr_var_string(xdrs, &r->str4) &&
              xdr_var_string(xdrs, &r->str2) && (!from(hdr, 8) || tq_xdrInt(xdrs, &r->v8)) &&
              strReadFrom(xdrs, &r->str5, hdr, 17) && (!from(hdr, 19) || tq_xdrInt(xdrs, &r->v19));
    if (!ok) return FALSE;
    if (ver(hdr) >= 34 && hdr != nullptr && (hdr->reserved0 & 0x01)) {
        if (!xdr_complex(xdrs, &r->ext, _structinfo__jgrpReqExt_t)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jgrpReq", "xdr_complex");
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_jgrpReply(XDR *xdrs, struct jgrpReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (isDec(xdrs)) {
        r->str = nullptr;
        r->numNames = 0;
        r->names = nullptr;
    }
    if (!xdr_var_string(xdrs, &r->str)) return FALSE;
    if (!from(hdr, 20)) return TRUE;
    if (!tq_xdrInt(xdrs, &r->numNames)) return FALSE;
    if (r->numNames <= 0) {
        if (isFree(xdrs) || isDec(xdrs)) r->numNames = 0;
        return TRUE;
    }
    if (isFree(xdrs)) {
        if (r->names == nullptr) r->numNames = 0;
        bool ok = strList(xdrs, r->numNames, &r->names);
        r->numNames = 0;
        return ok;
    }
    if (isEnc(xdrs) && r->names == nullptr) return FALSE;
    if (!strList(xdrs, r->numNames, &r->names)) {
        if (isDec(xdrs)) r->numNames = 0;
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_jgrpCtrl(XDR *xdrs, struct jgrpCtrl *c, TAVHeader *hdr) {
    if (!xdrs || !c) return FALSE;
    if (isDec(xdrs)) c->str1 = c->str2 = nullptr;
    return tq_xdrInt(xdrs, &c->int1) && tq_xdrInt(xdrs, &c->int2) && xdr_var_string(xdrs, &c->str1) &&
           strReadFrom(xdrs, &c->str2, hdr, 20);
}

namespace {

/* The entries of the last job group list; the next decode replaces them. */
struct jgrplist *jgrpStore = nullptr;
int jgrpStoreCount = 0;

void releaseJgrpStore() {
    for (int i = 0; jgrpStore && i < jgrpStoreCount; i++) {
        free(jgrpStore[i].str1);
        free(jgrpStore[i].str2);
        free(jgrpStore[i].str3);
        free(jgrpStore[i].str4);
    }
    FREEUP(jgrpStore);
    jgrpStoreCount = 0;
}

bool jgrpEntry(XDR *x, struct jgrplist *e, TAVHeader *hdr) {
    if (!xdr_var_string(x, &e->str2) || !xdr_var_string(x, &e->str1)) return false;
    for (int k = 0; k < 8; k++) {
        int v = 0;
        if (!tq_xdrInt(x, &v)) return false;
        e->counters[k] = v;
    }
    if (!strReadFrom(x, &e->str4, hdr, 17)) return false;
    e->v19 = INT_MAX;
    if (!from(hdr, 19)) return true;
    if (!tq_xdrInt(x, &e->v19) || !xdr_var_string(x, &e->str3)) return false;
    for (int k = 8; k < JGRPLIST_COUNTERS; k++) {
        int v = 0;
        if (!tq_xdrInt(x, &v)) return false;
        e->counters[k] = v;
    }
    return true;
}

} // namespace

struct jgrplist *xdr_jgrplist(XDR *xdrs, int *count, TAVHeader *hdr) {
    releaseJgrpStore();
    if (count) *count = 0;
    if (!xdrs) return nullptr;
    struct jgrplist *out = nullptr;
    int n = 0;
    if (!tq_xdrInt(xdrs, &n) || n < 0) {
        tvqerrno = TVQE_XDR;
    } else if (n == 0) {
        tvqerrno = 0;
    } else if ((jgrpStore = (struct jgrplist *)tq_xdrAlloc(xdrs, n, 40, TQ_XDR_MAX_COUNT,
                                                           sizeof(struct jgrplist), 0)) == nullptr) {
        tvqerrno = TVQE_NO_MEM;
    } else {
        jgrpStoreCount = n;
        bool ok = true;
        for (int i = 0; ok && i < n; i++)
            ok = jgrpEntry(xdrs, &jgrpStore[i], hdr);
        if (ok) {
            out = jgrpStore;
            if (count) *count = n;
        } else {
            tvqerrno = TVQE_XDR;
            releaseJgrpStore();
        }
    }
    xdr_destroy(xdrs);
    return out;
}

/* ---- The forced run ---- */

namespace {

void freeRunJobHosts(struct runJobReq *r) {
    for (int i = 0; r->hostname && i < r->numHosts; i++)
        free(r->hostname[i]);
    FREEUP(r->hostname);
    FREEUP(r->slots);
    r->numHosts = 0;
}

bool runJobHostsDecode(XDR *xdrs, struct runJobReq *r) {
    if (r->numHosts <= 0) {
        r->numHosts = 0;
        return true;
    }
    r->hostname = (char **)tq_xdrAlloc(xdrs, r->numHosts, 4, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
    if (!r->hostname) return false;
    r->slots = (int *)calloc((size_t)r->numHosts, sizeof(int));
    if (!r->slots) {
        FREEUP(r->hostname);
        return false;
    }
    for (int i = 0; i < r->numHosts; i++) {
        if (!xdr_var_string(xdrs, &r->hostname[i])) return false;
        char *hash = strrchr(r->hostname[i], '#');
        if (hash) {
            r->slots[i] = (int)strtol(hash + 1, nullptr, 10);
            *hash = '\0';
        }
    }
    return true;
}

bool runJobHostsEncode(XDR *xdrs, struct runJobReq *r) {
    if (r->numHosts > 0 && !r->hostname) return false;
    std::string word;
    for (int i = 0; i < r->numHosts; i++) {
        if (!r->hostname[i]) return false;
        word = r->hostname[i];
        if (r->slots && r->slots[i] > 0) word += "#" + std::to_string(r->slots[i]);
        char *p = word.data();
        if (!xdr_var_string(xdrs, &p)) return false;
    }
    return true;
}

} // namespace

bool_t xdr_runJobReq(XDR *xdrs, struct runJobReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (isFree(xdrs)) {
        freeRunJobHosts(r);
        return TRUE;
    }
    if (isDec(xdrs)) {
        r->hostname = nullptr;
        r->slots = nullptr;
    }
    if (!tq_xdrInt(xdrs, &r->numHosts) || !jobNumber(xdrs, &r->jobId) || !tq_xdrInt(xdrs, &r->options))
        return FALSE;
    bool ok = isDec(xdrs) ? runJobHostsDecode(xdrs, r) : runJobHostsEncode(xdrs, r);
    return ok && jobIndex(xdrs, &r->jobId, hdr);
}

/* ---- Job attributes ---- */

bool_t xdr_jobAttrReq(XDR *xdrs, struct jobAttrReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (isFree(xdrs)) return TRUE;
    return jobNumber(xdrs, &r->jobId) && tq_xdrUShort(xdrs, &r->value) &&
           fixedString(xdrs, r->name, JOBATTR_NAMELEN) && jobIndex(xdrs, &r->jobId, hdr);
}

/* ---- Job messages ---- */

bool_t xdr_jobExternalMsgReq(XDR *xdrs, struct jobExternalMsgReq *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    if (isFree(xdrs)) {
        FREEUP(r->jobName);
        FREEUP(r->desc);
        FREEUP(r->userName);
        return TRUE;
    }
    if (isDec(xdrs)) {
        FREEUP(r->jobName);
        FREEUP(r->desc);
        FREEUP(r->userName);
    }
    if (!jobNumber(xdrs, &r->jobId) || !tq_xdrInt(xdrs, &r->options) || !xdr_var_string(xdrs, &r->jobName) ||
        !tq_xdrInt(xdrs, &r->msgIdx) || !xdr_var_string(xdrs, &r->desc) || !tq_xdrInt(xdrs, &r->userId) ||
        !dataSizeWord(xdrs, &r->dataSize) || !xdr_time_t(xdrs, &r->postTime) ||
        !jobIndex(xdrs, &r->jobId, hdr))
        return FALSE;
    if (readFrom(xdrs, hdr, 9)) {
        if (!xdr_var_string(xdrs, &r->userName)) return FALSE;
    } else {
        /* a user ID that names no user leaves the request nameless */
        r->userName = nameOfUid(r->userId);
        if (!r->userName && !(r->userName = putstr_(""))) return FALSE;
    }
    if (isDec(xdrs)) r->extra1 = r->extra2 = -1;
    if (r->options & EXT_MSG_OPT_EXTRA) return tq_xdrInt(xdrs, &r->extra1) && tq_xdrInt(xdrs, &r->extra2);
    return TRUE;
}

int xdrsize_jobExternalMsgReq(const struct jobExternalMsgReq *r) {
    if (!r) return 0;
    return 68 + strRound(r->jobName) + strRound(r->desc) + strRound(r->userName);
}

bool_t xdr_jobExternalMsgReply(XDR *xdrs, struct jobExternalMsgReply *r, TAVHeader *hdr) {
    if (!xdrs || !r) return FALSE;
    struct jobExternalMsg *m = &r->msg;
    if (isFree(xdrs)) {
        FREEUP(m->desc);
        FREEUP(m->userName);
        return TRUE;
    }
    if (isDec(xdrs)) {
        m->desc = m->userName = nullptr;
        r->further = 0;
    }
    int64_t size = m->dataSize;
    if (!jobNumber(xdrs, &r->jobId) || !tq_xdrInt(xdrs, &m->msgIdx) || !xdr_var_string(xdrs, &m->desc) ||
        !tq_xdrInt(xdrs, &m->userId) || !dataSizeWord(xdrs, &size) || !xdr_time_t(xdrs, &m->postTime) ||
        !tq_xdrInt(xdrs, &m->dataStatus) || !jobIndex(xdrs, &r->jobId, hdr))
        return FALSE;
    m->dataSize = (long)size;
    if (readFrom(xdrs, hdr, 9)) {
        if (!xdr_var_string(xdrs, &m->userName)) return FALSE;
    } else if (!(m->userName = nameOfUid(m->userId))) {
        return FALSE;
    }
    if (isEnc(xdrs)) {
        /* the last integer is always written: tell the peer */
        if (hdr) hdr->reserved0 = (int16_t)(hdr->reserved0 | 0x01);
        return tq_xdrInt(xdrs, &r->further);
    }
    /* Every encoder announces the word by the bit, whatever its version. */
    if (hdr != nullptr && (hdr->reserved0 & 0x01)) return tq_xdrInt(xdrs, &r->further);
    return TRUE;
}

int xdrsize_jobExternalMsgReply(const struct jobExternalMsgReply *r) {
    if (!r) return 0;
    return 52 + strRound(r->msg.desc) + strRound(r->msg.userName);
}

/* ---- Running jobs of queues ---- */

namespace {

bool_t queueName(XDR *xdrs, char **name, TAVHeader *) {
    return xdr_var_string(xdrs, name);
}

/* What a job record owns: the usage's process and process-group arrays
 * and its key-value list. */
void releaseExtschJob(struct jobExtschInfo *j, TAVHeader *hdr) {
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    xdr_jRusage(&f, &j->usage, hdr);
    xdr_jruKVP(&f, &j->usage, hdr);
    xdr_destroy(&f);
    free(j);
}

} // namespace

void free_jobExtschInfoReq(struct jobExtschInfoReq *r) {
    if (!r) return;
    for (int i = 0; r->queues && i < r->numQueues; i++)
        free(r->queues[i]);
    FREEUP(r->queues);
    r->numQueues = 0;
}

bool_t xdr_jobExtschInfoReq(XDR *xdrs, struct jobExtschInfoReq *r, TAVHeader *hdr) {
    if (!xdrs || !r || !hdr) return FALSE;
    if (isFree(xdrs)) {
        free_jobExtschInfoReq(r);
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &r->numQueues)) return FALSE;
    if (isDec(xdrs)) {
        r->queues = nullptr;
        if (r->numQueues < 0) {
            r->numQueues = 0;
            return FALSE;
        }
        if (r->numQueues > 0 &&
            !(r->queues = (char **)tq_xdrAlloc(xdrs, r->numQueues, 8, TQ_XDR_MAX_COUNT, sizeof(char *), 0))) {
            r->numQueues = 0;
            return FALSE;
        }
    } else if (r->numQueues > 0 && !r->queues) {
        return FALSE;
    }
    for (int i = 0; i < r->numQueues; i++)
        if (!xdr_arrayElement(xdrs, &r->queues[i], hdr, (xdrFunc_t)queueName, nullptr)) {
            if (isDec(xdrs)) free_jobExtschInfoReq(r);
            return FALSE;
        }
    return TRUE;
}

int xdrsize_jobExtschInfoReq(const struct jobExtschInfoReq *r) {
    if (!r) return 0;
    int n = 4;
    for (int i = 0; r->queues && i < r->numQueues; i++)
        n += 12 + strRound(r->queues[i]);
    return n;
}

bool_t xdr_jobExtschInfo(XDR *xdrs, struct jobExtschInfo *j, TAVHeader *hdr) {
    if (!xdrs || !j || !hdr) return FALSE;
    if (isFree(xdrs)) return xdr_jRusage(xdrs, &j->usage, hdr) && xdr_jruKVP(xdrs, &j->usage, hdr);
    int num = 0, idx = 0;
    if (isEnc(xdrs)) jobId64To32(j->jobId, &num, &idx);
    if (!tq_xdrInt(xdrs, &num) || !tq_xdrInt(xdrs, &idx)) return FALSE;
    if (isDec(xdrs)) jobId32To64(&j->jobId, num, idx);
    if (!tq_xdrInt(xdrs, &j->value) || !xdr_time_t(xdrs, &j->time) || !xdr_jRusage(xdrs, &j->usage, hdr))
        return FALSE;
    if (isDec(xdrs)) j->usage.nthreads = 0;
    if (readFrom(xdrs, hdr, 13) && !tq_xdrInt(xdrs, &j->usage.nthreads)) return FALSE;
    if (from(hdr, 34) && !xdr_jruKVP(xdrs, &j->usage, hdr)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jobExtschInfo", "xdr_jruKVP");
        return FALSE;
    }
    return TRUE;
}

void free_jobExtschInfoReply(struct jobExtschInfoReply *r) {
    if (!r) return;
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    for (int i = 0; r->jobs && i < r->numJobs; i++)
        if (r->jobs[i]) releaseExtschJob(r->jobs[i], &hdr);
    FREEUP(r->jobs);
    r->numJobs = 0;
}

bool_t xdr_jobExtschInfoReply(XDR *xdrs, struct jobExtschInfoReply *r, TAVHeader *hdr) {
    if (!xdrs || !r || !hdr) return FALSE;
    if (isFree(xdrs)) {
        free_jobExtschInfoReply(r);
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &r->numJobs)) return FALSE;
    if (isEnc(xdrs)) {
        if (r->numJobs > 0 && !r->jobs) return FALSE;
        for (int i = 0; i < r->numJobs; i++)
            if (!r->jobs[i] ||
                !xdr_arrayElement(xdrs, r->jobs[i], hdr, (xdrFunc_t)xdr_jobExtschInfo, nullptr))
                return FALSE;
        return TRUE;
    }
    r->jobs = nullptr;
    if (r->numJobs <= 0) {
        bool empty = r->numJobs == 0;
        r->numJobs = 0;
        return empty;
    }
    /* a job takes at least its frame and eight words on the wire */
    if (!(r->jobs = (struct jobExtschInfo **)tq_xdrAlloc(xdrs, r->numJobs, 36, TQ_XDR_MAX_COUNT,
                                                         sizeof(struct jobExtschInfo *), 0))) {
        r->numJobs = 0;
        return FALSE;
    }
    for (int i = 0; i < r->numJobs; i++) {
        r->jobs[i] = (struct jobExtschInfo *)calloc(1, sizeof(struct jobExtschInfo));
        /* a job that failed is released with those before it (the element
         * frame leaves a refused record freeable) */
        if (!r->jobs[i] || !xdr_arrayElement(xdrs, r->jobs[i], hdr, (xdrFunc_t)xdr_jobExtschInfo, nullptr)) {
            free_jobExtschInfoReply(r);
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_jobExtschInfoReply(const struct jobExtschInfoReply *r) {
    if (!r) return 0;
    int n = 4;
    for (int i = 0; r->jobs && i < r->numJobs; i++) {
        const struct jobExtschInfo *j = r->jobs[i];
        if (!j) continue;
        n += 60 + 8 * j->usage.npgids + 20 * j->usage.npids +
             xdrsize_jruKVP(const_cast<struct KVPair *>(&j->usage.KVP));
    }
    return n;
}
