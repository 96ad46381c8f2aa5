/* Pack submission: every job of the pack is built as a single submission
 * is (the same request fillers, user-identity step, job file), all of them
 * travel in one request, and the daemon answers one result per job.  The
 * pack authenticates once (per process, or per call when the site asks),
 * and a job that cannot be built is reported on its own line. */
#include <errno.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.require/tvq.arm.h"
#include "batch/tvq.submit/tvq.childio.h"
#include "batch/tvq.submit/tvq.digest.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.submit/tvq.subcommon.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.suberrmsg.h"
#include "batch/tvq.submit/tvq.subpack.h"
#include "batch/tvq.submit/tvq.subsend.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendsel.h"

namespace {

const char kPackFn[] = "tvq_submit_pack()";
const char kSendFn[] = "send_pack_batch";
const char kNotSubmitted[] = "Job not submitted";
const char kCannotSubmit[] = "Job cannot be submitted";

/* The pack's authentication record outlives a call, so later packs of
 * the process need no new credentials. */
struct tavAuth packAuth;
bool packAuthed = false;
bool unixGroupSet = false;
hTab subEnvForPack;

void dropNewlines(char *s) {
    if (s == nullptr) return;
    char *w = s;
    for (char *r = s; *r; r++)
        if (*r != '\n') *w++ = *r;
    *w = '\0';
}

bool set(const char *v) {
    return v != nullptr && *v != '\0';
}

bool checkOnly() {
    return getenv("JSEND_CHK_RESREQ") != nullptr;
}

/* A default from the environment goes in as a copy, which the clean-up
 * releases when it gives the caller's record back. */
bool putDefault(char **field, const char *value) {
    char *c = strdup(value);
    if (c == nullptr) return false;
    *field = c;
    return true;
}

/* The fillers write the directory, the command and the spooled file names
 * into fixed buffers of 4 KB each.  A job of a pack is built in these and
 * keeps copies of the texts' own length: a pack held in one request has
 * every job built at once, and 16 KB of mostly empty buffers per job
 * would outweigh the request itself several times over. */
struct BuildBuffers {
    char spool[2][TVQ_SPOOL_NAME_LEN];
    char cwd[TVQ_SUB_CWD_LEN];
    char cmd[TVQ_SUB_CWD_LEN];
};
BuildBuffers scratch;

/* What the clean-up puts back into the caller's record: its texts, host
 * and cluster lists and option words as they came (a pack holds one of
 * these per job, so not a whole copy of the record). */
struct KeptRecord {
    static constexpr size_t kTexts = sizeof subOwnedStrings / sizeof subOwnedStrings[0];
    void take(const struct submit &s) {
        for (size_t i = 0; i < kTexts; i++)
            texts[i] = s.*subOwnedStrings[i];
        askedHosts = s.askedHosts;
        numAskedHosts = s.numAskedHosts;
        askedClusters = s.askedClusters;
        numAskedClusters = s.numAskedClusters;
        options[0] = s.options, options[1] = s.options2, options[2] = s.options3, options[3] = s.options4;
        delOptions[0] = s.delOptions, delOptions[1] = s.delOptions2, delOptions[2] = s.delOptions3,
        delOptions[3] = s.delOptions4;
    }
    char *texts[kTexts] = {};
    decltype(submit::askedHosts) askedHosts = nullptr;
    decltype(submit::numAskedHosts) numAskedHosts = 0;
    decltype(submit::askedClusters) askedClusters = nullptr;
    decltype(submit::numAskedClusters) numAskedClusters = 0;
    decltype(submit::options) options[4] = {};
    decltype(submit::delOptions) delOptions[4] = {};
};

/* What the result lines and the messages after the reply read of a job's
 * record, as the build left it: its options, begin and end times, and the
 * texts and asked hosts a message may name.  A pack held in one request
 * keeps this for every job until the reply, so the texts share one block,
 * each behind a byte that tells a text from a null one. */
struct ShownRecord {
    static constexpr char *submit::*kTexts[] = {&submit::command, &submit::jobName,   &submit::dependCond,
                                                &submit::queue,   &submit::timeEvent, &submit::hostSpec,
                                                &submit::rsvId,   &submit::app,       &submit::resReq};
    ~ShownRecord() { free(block); }
    bool take(const struct submit &s) {
        size_t len = 0;
        auto measure = [&](const char *t) { len += 1 + (t ? strlen(t) + 1 : 0); };
        for (char *submit::*m : kTexts)
            measure(s.*m);
        hasHosts = s.askedHosts != nullptr;
        numAskedHosts = s.numAskedHosts;
        for (int i = 0; hasHosts && i < numAskedHosts; i++)
            measure(s.askedHosts[i]);
        block = static_cast<char *>(malloc(len));
        if (block == nullptr) return false;
        char *w = block;
        auto put = [&](const char *t) {
            *w++ = t ? '+' : '-';
            if (t) {
                size_t n = strlen(t) + 1;
                memcpy(w, t, n);
                w += n;
            }
        };
        for (char *submit::*m : kTexts)
            put(s.*m);
        for (int i = 0; hasHosts && i < numAskedHosts; i++)
            put(s.askedHosts[i]);
        options = s.options;
        options4 = s.options4;
        beginTime = s.beginTime;
        termTime = s.termTime;
        return true;
    }
    /* A record with what was kept and nothing else; hosts holds its list. */
    void fill(struct submit &s, std::vector<char *> &hosts) const {
        memset(&s, 0, sizeof s);
        const char *r = block;
        auto get = [&]() -> char * {
            if (*r++ == '-') return nullptr;
            char *t = const_cast<char *>(r);
            r += strlen(r) + 1;
            return t;
        };
        for (char *submit::*m : kTexts)
            s.*m = get();
        hosts.clear();
        for (int i = 0; hasHosts && i < numAskedHosts; i++)
            hosts.push_back(get());
        hosts.push_back(nullptr);
        s.askedHosts = hasHosts ? hosts.data() : nullptr;
        s.numAskedHosts = numAskedHosts;
        s.options = options;
        s.options4 = options4;
        s.beginTime = beginTime;
        s.termTime = termTime;
    }
    char *block = nullptr;
    decltype(submit::beginTime) beginTime = 0;
    decltype(submit::termTime) termTime = 0;
    decltype(submit::options) options = 0;
    decltype(submit::options4) options4 = 0;
    decltype(submit::numAskedHosts) numAskedHosts = 0;
    bool hasHosts = false;
};

/* A job while it is built and encoded: its request and the texts the
 * request points at. */
struct JobBuild {
    struct submit *sub = nullptr;
    KeptRecord kept; /* the caller's record as it came */
    struct submitReq *req = nullptr;
    struct lenData jf = {0, nullptr};
    struct lenData tgt = {0, nullptr};
    char *cwd = nullptr;
    char *cmdBuf = nullptr;
    char *resBuf = nullptr;
    char *keptExtsched = nullptr;
    bool sealed = false;
};

/* A job once built, until the reply has been answered. */
struct PackJob {
    /* The record as built, for a job whose record the post-submission
     * program still reads (with its caller's texts to put back); null for
     * the others, whose record went back to the caller at once. */
    struct submit *sub = nullptr;
    std::unique_ptr<KeptRecord> kept;
    ShownRecord shown;
    char *spool[2] = {nullptr, nullptr}; /* spooled file names, null when none */
    int buildErr = 0;
    int buildTqerrno = 0; /* the base library's reason of a build error */
    int badIdx = 0;
    bool accepted = false;
};

void resetModifyVars() {
    if (isSetModifyFile) setenv("TVQ_SUB_MODIFY_FILE", "", 1);
    if (isSetModifyEnvFile) setenv("TVQ_SUB_MODIFY_ENVFILE", "", 1);
}

void setUnixGroupOnce() {
    if (unixGroupSet) return;
    unixGroupSet = true;
    struct group *gr = getgrgid(getgid());
    if (gr == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: group id %d, does not have an name in the unix group file", kPackFn,
                  (int)getgid());
        return;
    }
    const char *g = getenv("TVQ_UNIXGROUP");
    std::string name = g ? g : gr->gr_name;
    if (putEnv("TVQ_UNIXGROUP_INT", name.c_str()) < 0)
        tq_syslog(LOG_DEBUG, "%s: group <%s>, cannot be set in the environment.", kPackFn, name.c_str());
}

/* A fresh copy of the pack's environment snapshot as the table the -env
 * processing reads (it removes entries as it goes). */
int envFromPackSnapshot() {
    dropSubEnvSnapshot();
    h_initTab_(&subEnvVarTable, 50);
    sTab cursor;
    for (hEnt *e = h_firstEnt_(&subEnvForPack, &cursor); e; e = h_nextEnt_(&cursor)) {
        int isNew = 0;
        hEnt *n = h_addEnt_(&subEnvVarTable, e->keyname, &isNew);
        if (n == nullptr) return -1;
        if (e->hData) {
            char *v = strdup(reinterpret_cast<char *>(e->hData));
            if (v == nullptr) return -1;
            n->hData = reinterpret_cast<int *>(v);
        }
    }
    return 0;
}

/* Builds one job's request.  0; -1 with tvqerrno (and *badIdx for a host
 * error) set. */
int buildJob(JobBuild &job, int *badIdx, LIST_T **envNames) {
    struct submit *sub = job.sub;
    if ((sub->options & SUB_INTERACTIVE) || (sub->options2 & SUB2_BLOCK)) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    job.req = static_cast<struct submitReq *>(calloc(1, sizeof(struct submitReq)));
    if (job.req == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    struct submitReq *req = job.req;
    subStripRecord(sub, 1);

    const char *defGroup = getenv("TVQ_DEFAULT_USERGROUP");
    const char *defRes = getenv("TVQ_DEFAULT_RESREQ");
    const char *defQueue = getenv("TVQ_DEFAULTQUEUE");
    if (!(sub->options & SUB_USER_GROUP) && set(defGroup)) {
        if (!putDefault(&sub->userGroup, defGroup)) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        sub->options |= SUB_USER_GROUP;
    }
    if (!(sub->options & SUB_RES_REQ) && set(defRes)) {
        if (!putDefault(&sub->resReq, defRes)) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        sub->options |= SUB_RES_REQ;
    }
    if (checkOnly()) sub->options3 |= SUB3_RESREQ_CHECK_ONLY;
    auto applyDefaultQueue = [&]() -> bool {
        if ((sub->options & SUB_QUEUE) || !set(defQueue)) return true;
        if (!putDefault(&sub->queue, defQueue)) return false;
        sub->options |= SUB_QUEUE;
        return true;
    };
    if (!applyDefaultQueue()) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }

    req->cwd = scratch.cwd;
    setUnixGroupOnce();
    if (enableXsendall) makeCleanToRunXsend();
    if (getUserInfo(req, sub) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getUserInfo() failed, tvqerrno=%d tqerrno=%d", kPackFn, tvqerrno, tqerrno);
        return -1;
    }
    if (!applyDefaultQueue()) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    if (enableXsendall) {
        xsendModifyJobOption(sub, 0);
        if (sub->subEnvVars != nullptr) {
            if (saveXsendEnvContent() < 0) {
                tq_syslog(LOG_DEBUG, "%s: saveXsendEnvContent() failed", kPackFn);
                return -1;
            }
            tq_syslog(LOG_DEBUG, "%s: the paramemter for -env is: %s", kPackFn, sub->subEnvVars);
        }
        xsendModifyEnv(envNames, sub);
    }

    struct submitReply local = {};
    if (getCommonParams(sub, req, &local) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getCommonParams() failed, tvqerrno=%d tqerrno=%d", kPackFn, tvqerrno,
                  tqerrno);
        if (tvqerrno == TVQE_BAD_HOST) *badIdx = local.badReqIndx;
        free(local.badJobName);
        return -1;
    }
    free(local.badJobName);
    local.badJobName = nullptr;
    req->cwd = scratch.cwd;

    if (!packAuthed) {
        if (authTicketTokens_(&packAuth, &req->afsTokens, nullptr, nullptr) < 0) {
            tq_syslog(LOG_DEBUG, "%s: authTicketTokens_() failed, tvqerrno=%d tqerrno=%d", kPackFn, tvqerrno,
                      tqerrno);
            return -1;
        }
        packAuthed = true;
    }
    if (sub->armCorrelator != nullptr) {
        char *b64 = nullptr;
        if (armBase64EncodeCorrelator(sub->armCorrelator, &b64) > 0) setenv("TAV_ARM4_PARENT", b64, 1);
        free(b64);
    }

    if ((sub->options & SUB_RES_REQ) && sub->resReq != nullptr) {
        job.resBuf = static_cast<char *>(calloc(strlen(sub->resReq) + 1, 1));
        if (job.resBuf == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        req->resReq = job.resBuf;
    }
    memset(scratch.cmd, 0, sizeof scratch.cmd);
    req->command = scratch.cmd;
    /* The filler writes a bad host-file line into a reply; the pack has
     * none of its own, so a local one takes it. */
    if (getOtherParams(sub, req, &local, &packAuth, scratch.spool) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getOtherParams() failed, tvqerrno=%d tqerrno=%d errno=%d", kPackFn,
                  tvqerrno, tqerrno, errno);
        free(local.badJobName);
        return -1;
    }
    free(local.badJobName);

    if (sub->subEnvVars != nullptr) {
        if (envFromPackSnapshot() < 0) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        if (processEnvVarRequest(sub->subEnvVars) < 0) return -1;
    }
    clearXsendEnvs(envNames);
    if (createJobInfoFile(sub, &job.jf) < 0) {
        tq_syslog(LOG_DEBUG, "%s: createJobInfoFile() failed, tvqerrno=%d", kPackFn, tvqerrno);
        return -1;
    }
    if (processEnvVarTable.slotPtr) h_delTab_(&processEnvVarTable);
    req->submitExt = sub->submitExt;
    req->jobFileData = job.jf.data;
    req->jobFileDataLen = job.jf.len;
    free(job.tgt.data);
    getUserTGT(&job.tgt);
    req->tgtLen = job.tgt.len;
    req->tgtData = job.tgt.data;
    return 0;
}

/* Moves what the build left in the shared buffers into texts of the job's
 * own, and points its request at them.  Done after every build, failed
 * ones too: a file spooled before the failure is still to be removed.
 * False when a copy could not be made (a spooled name is kept all the
 * same when possible). */
bool keepBuiltTexts(JobBuild &job, PackJob &kept) {
    bool ok = true;
    auto own = [&](const char *text, char **into) {
        *into = strdup(text);
        if (*into == nullptr) ok = false;
    };
    for (int i = 0; i < 2; i++)
        if (scratch.spool[i][0] != '\0') own(scratch.spool[i], &kept.spool[i]);
    struct submitReq *req = job.req;
    if (req == nullptr) return ok;
    static char none[] = "";
    auto repoint = [&](char *&field, const char *buffer, char *copy) {
        if (field == buffer) field = copy != nullptr ? copy : none;
    };
    if (req->cwd == scratch.cwd) own(scratch.cwd, &job.cwd);
    repoint(req->cwd, scratch.cwd, job.cwd);
    if (req->command == scratch.cmd) own(scratch.cmd, &job.cmdBuf);
    repoint(req->command, scratch.cmd, job.cmdBuf);
    repoint(req->inFileSpool, scratch.spool[0], kept.spool[0]);
    repoint(req->commandSpool, scratch.spool[1], kept.spool[1]);
    return ok;
}

void unseal(JobBuild &job) {
    if (job.sealed && job.req->extsched != job.keptExtsched) {
        free(job.req->extsched);
        job.req->extsched = job.keptExtsched;
    }
    job.sealed = false;
}

/* What a job's request holds of its own: once the job is encoded only what
 * its result line needs, its spooled names and its outcome are kept. */
void releaseRequest(JobBuild &job) {
    free(job.jf.data);
    job.jf.data = nullptr;
    free(job.tgt.data);
    job.tgt.data = nullptr;
    struct submitReq *req = job.req;
    if (req != nullptr) {
        if (req->options3 & SUB3_JOB_REQUEUE) {
            free(req->requeueEValues);
            free(req->requeue.reqValues);
        }
        free(req->subcwd);
        free(req->dataGrp);
        if (req->resReq != job.resBuf) free(req->resReq);
        free(req->allocHostfilePath);
        freeAllocHostInfo(&req->allocHosts);
        free(req);
        job.req = nullptr;
    }
    free(job.resBuf);
    job.resBuf = nullptr;
    free(job.cmdBuf);
    job.cmdBuf = nullptr;
    free(job.cwd);
    job.cwd = nullptr;
}

/* The request of the pack, encoded job by job as each is built, so that a
 * pack held in one request never has every job's request and job file
 * alive next to their encoding.  The header, the authentication record
 * and the job count are written last, over the room kept in front. */
struct PackRequest {
    ~PackRequest() { free(buf); }
    char *buf = nullptr;
    u_int size = 0;
    u_int end = 0;     /* past the last job encoded; 0 before the first */
    int failed = 0;    /* the request's batch error once it cannot be sent */
    bool stop = false; /* a job could not be sealed: the later ones stay out */
    bool sealFailed = false;
    TAVHeader hdr;
    XDR x;
};

bool_t encodeJob(XDR *xdrs, void *req, TAVHeader *hdr) {
    return xdr_submitReq(xdrs, static_cast<struct submitReq *>(req), hdr);
}

/* Room for need more bytes past the end.  A large buffer is grown by
 * realloc, which moves its pages rather than copying them. */
bool reserve(PackRequest &r, long need) {
    long want = (long)r.end + need;
    if (want <= (long)r.size) return true;
    long grown = std::max<long>(want, 2L * r.size);
    if (grown < 65536) grown = 65536;
    if (grown >= 0x7fffffff) grown = want;
    char *nb = want < 0x7fffffff ? static_cast<char *>(realloc(r.buf, (size_t)grown)) : nullptr;
    if (nb == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: request_buf malloc (%d) failed: %m", kSendFn, (int)want);
        return false;
    }
    r.buf = nb;
    r.size = (u_int)grown;
    tq_xdrMemCreate(&r.x, r.buf, r.size, XDR_ENCODE);
    return xdr_setpos(&r.x, r.end);
}

/* Writes the header, the authentication record and the job count in
 * front of the jobs encoded. */
struct PackFront {
    PackRequest *r;
    int num;
};

bool_t encodeFront(XDR *xdrs, void *p, TAVHeader *) {
    auto *f = static_cast<PackFront *>(p);
    return tq_xdrInt(xdrs, &f->num) && xdr_setpos(xdrs, f->r->end);
}

/* Seals and encodes a built job into the request and lets go of its
 * request (sent holds the job indexes in the order encoded). */
void addToRequest(PackRequest &r, JobBuild &job, PackJob &built, size_t i, std::vector<int> &sent) {
    if (r.stop || job.req == nullptr || built.buildErr != 0) return;
    if (tvqCommIntegrityCheck) {
        job.keptExtsched = job.req->extsched;
        if (sealSubmitReq(job.req, &packAuth) < 0) {
            built.buildErr = tvqerrno ? tvqerrno : TVQE_BAD_ARG;
            built.buildTqerrno = tqerrno;
            tvqerrno = TVQE_BAD_ARG;
            r.sealFailed = true;
            if (!skipErrorLine) r.stop = true;
            return;
        }
        job.sealed = true;
    }
    dropNewlines(job.req->cwd);
    dropNewlines(job.req->subcwd);
    sent.push_back((int)i);
    if (r.failed == 0) {
        if (r.end == 0) {
            /* The front is as long as the header, the authentication
             * record and the count: those are known from the first job on. */
            initTAVHeader_(&r.hdr);
            r.hdr.opCode = 134;
            r.hdr.version = TAV_HDR_VERSION;
            u_int h = (u_int)getTavHeaderLen();
            int zero = 0;
            if (!reserve(r, (long)h + 4 + (long)xdr_tavAuthSize(&packAuth)))
                r.failed = TVQE_NO_MEM;
            else if (!xdr_setpos(&r.x, h) || !xdr_tavAuth(&r.x, &packAuth, &r.hdr) || !tq_xdrInt(&r.x, &zero))
                r.failed = TVQE_XDR;
            else
                r.end = xdr_getpos(&r.x);
        }
    }
    if (r.failed == 0) {
        long need = (long)xdrSubReqSize(job.req) + (long)xdrIdVarStrSubSize(job.req) + 4;
        if (!reserve(r, need))
            r.failed = TVQE_NO_MEM;
        else if (!xdr_arrayElement(&r.x, job.req, &r.hdr, encodeJob, nullptr))
            r.failed = TVQE_XDR;
        else
            r.end = xdr_getpos(&r.x);
    }
    unseal(job);
    releaseRequest(job);
}

/* Sends the request of the jobs encoded.  0 with *reply filled; -1 with
 * tvqerrno set. */
int send_pack_batch(PackRequest &r, const std::vector<int> &sent, struct packSubmitHubReply *reply) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", kSendFn);
    if (sent.empty()) return 0;
    if (r.failed != 0) {
        tvqerrno = r.failed;
        return -1;
    }
    PackFront front = {&r, (int)sent.size()};
    XDR xdrs;
    tq_xdrMemCreate(&xdrs, r.buf, r.size, XDR_ENCODE);
    bool ok = xdr_encodeMsg(&xdrs, &front, &r.hdr, (xdrFunc_t)encodeFront, 0, &packAuth);
    if (!ok) {
        xdr_destroy(&xdrs);
        tvqerrno = TVQE_XDR;
        return -1;
    }
    TAVHeader hdr = r.hdr;
    char *body = nullptr;
    int cc = callmaster(nullptr, r.buf, (int)xdr_getpos(&xdrs), &body, &hdr, nullptr, nullptr, nullptr);
    xdr_destroy(&xdrs);
    free(r.buf);
    r.buf = nullptr;
    if (cc < 0) {
        tq_syslog(LOG_DEBUG, "%s: callmaster() failed; cc=%d", kSendFn, cc);
        return -1;
    }
    tvqerrno = hdr.opCode;
    if (cc > 0) {
        XDR rx;
        tq_xdrMemCreate(&rx, body, (u_int)cc, XDR_DECODE);
        bool decoded = xdr_packSubmitHubReply(&rx, reply, &hdr);
        xdr_destroy(&rx);
        if (!decoded) {
            free(body);
            tvqerrno = TVQE_XDR;
            return -1;
        }
    }
    free(body);
    if (tvqerrno == 0 && reply->num < (int)sent.size()) skipErrorLine = 0;
    return 0;
}

void endLine(const char *text) {
    fprintf(stderr, ". %s.\n", text);
}

/* Acceptances go out buffered; a message to stderr first lets out what
 * stdout holds, so the two streams keep their order in a shared file. */
void linePrefix(int line, FILE *out) {
    if (out == stderr) fflush(stdout);
    if (line > 0) fprintf(out, "Line#%d ", line);
}

/* A line the command refused before it became a record. */
void printLineError(int k) {
    linePrefix(req2line ? req2line[k] : 0, stderr);
    fprintf(stderr, "%s. %s.\n", err4Reqs[k], checkOnly() ? kCannotSubmit : kNotSubmitted);
}

struct submitReply *newReply(const struct submitHubReply *hub) {
    auto *r = static_cast<struct submitReply *>(calloc(1, sizeof(struct submitReply)));
    if (r == nullptr) return nullptr;
    if (hub) {
        r->queue = strdup(hub->queue ? hub->queue : "");
        r->badJobName = strdup(hub->badJobName ? hub->badJobName : "");
        r->badJobId = hub->jobId;
        r->badReqIndx = hub->badReqIndx;
    }
    return r;
}

/* A pack job works on the caller's own record and never frees a text of
 * it, so every text that now differs from the one the caller gave is a
 * copy the build made (a default, the option modify file, the spooled
 * command): it is released and the caller's text put back, so the caller
 * frees exactly what it allocated. */
void giveRecordBack(struct submit *s, const KeptRecord &kept) {
    for (size_t i = 0; i < KeptRecord::kTexts; i++) {
        char *submit::*m = subOwnedStrings[i];
        if (s->*m != kept.texts[i]) {
            free(s->*m);
            s->*m = kept.texts[i];
        }
    }
    /* Host and cluster lists the modify file gave live in the library's
     * storage; the caller frees its own. */
    s->askedHosts = kept.askedHosts;
    s->numAskedHosts = kept.numAskedHosts;
    s->askedClusters = kept.askedClusters;
    s->numAskedClusters = kept.numAskedClusters;
    s->options = kept.options[0];
    s->options2 = kept.options[1];
    s->options3 = kept.options[2];
    s->options4 = kept.options[3];
    s->delOptions = kept.delOptions[0];
    s->delOptions2 = kept.delOptions[1];
    s->delOptions3 = kept.delOptions[2];
    s->delOptions4 = kept.delOptions[3];
}

void freeJob(PackJob &job, const struct packFeed &feed) {
    if (!job.accepted)
        for (char *name : job.spool)
            if (name != nullptr) (void)subRemoveSpooled(name);
    for (char *&name : job.spool) {
        free(name);
        name = nullptr;
    }
    if (job.sub != nullptr) {
        giveRecordBack(job.sub, *job.kept);
        if (feed.done) feed.done(feed.arg, job.sub);
        job.sub = nullptr;
    }
}

/* Whether the post-submission program will read the job's record after
 * the reply (it runs for every job of the pack when there is one).  What
 * does not depend on the record is found once per pack (wanted < 0 until
 * then): a record with nothing in it asks only that. */
bool postRunReadsRecord(struct submit *sub, int &wanted) {
    if (!enableXsendall) return false;
    if (wanted < 0) {
        struct submit none;
        memset(&none, 0, sizeof none);
        wanted = needInvokeXsendall(&none, 1) ? 1 : 0;
    }
    return wanted == 1 ||
           (packMode && get_pairFromSubmit_ext(sub->submitExt, SUBEXT_PACK_XSEND_ARG) != nullptr);
}

/* The records of an array, as a feed. */
struct ArrayFeed {
    struct packSubmit *pack;
    int next = 0;
    static struct submit *take(void *arg) {
        auto *a = static_cast<ArrayFeed *>(arg);
        if (a->next >= a->pack->num) return nullptr;
        return a->pack->reqs[a->next++];
    }
};

/* The end of a line whose job was not submitted. */
void endRefusedLine() {
    endLine(checkOnly() ? kCannotSubmit : kNotSubmitted);
}

/* An accepted job's line (and its begin and end times' notes, which go to
 * stderr). */
void printAccepted(struct submit *sub, const struct submitHubReply &rep, int line, FILE *out) {
    linePrefix(line, out);
    if (sub->options & (SUB_QUEUE | SUB_RESTART))
        fprintf(out, "Job <%s> is submitted to queue <%s>.\n", tvq_jobid2str(rep.jobId),
                rep.queue ? rep.queue : "");
    else
        fprintf(out, "Job <%s> is submitted to default queue <%s>.\n", tvq_jobid2str(rep.jobId),
                rep.queue ? rep.queue : "");
    bool notes = sub->beginTime > 0 || sub->termTime > 0;
    if (notes) fflush(out);
    prtBETime_(sub);
    if (notes) fflush(stderr);
}

/* Resets the pack's authentication when the site asks for it per call and
 * checks what every pack needs.  False (tvqerrno set) when the pack cannot
 * start. */
bool openPack(bool argsOk) {
    subPackRun++;
    const char *each = tvqParams[TVQP_TVQ_XCRED_EACH_SUBPACK].paramValue;
    if (each != nullptr && strcasecmp(each, "y") == 0) packAuthed = false;
    tvqerrno = TVQE_BAD_ARG;
    if (!argsOk) return false;
    if (!packAuthed) {
        memset(&packAuth, 0, sizeof packAuth);
        if (subCheckSuccessExitValues() < 0) return false;
    }
    return true;
}

/* One pack from the first record of the feed to the last clean-up: the
 * jobs built, the request they go into, the daemon's answer and the
 * tallies of the lines. */
class PackRun {
  public:
    PackRun(const struct packFeed &feed, struct packSubmitReply *collector, int *submitted, int *failed)
        : feed(feed), collector(collector), submitted(submitted), failed(failed) {}

    void buildAll();
    bool send();
    int answerAll();
    void runPosts();
    void finish();

  private:
    /* What the post-submission program is given of a job, once answered. */
    struct PostEntry {
        size_t job;
        int err;
        int64_t jobId;
        std::string queue;
    };

    void handBack(struct submit *sub) {
        if (feed.done) feed.done(feed.arg, sub);
    }
    bool takeJob(struct submit *sub, size_t i);
    bool buildAndEncode(JobBuild &b, PackJob &job, size_t i);
    void keepForAnswer(JobBuild &b, PackJob &job);
    struct submit *recordOf(PackJob &job);
    void collect(int err, struct submitReply *rep);
    int takeLine();
    void passLineErrors();
    void answerUnanswered(size_t j, int line);
    void answerBuildError(size_t j, int line);
    void answerReply(size_t j, int line);

    const struct packFeed &feed;
    struct packSubmitReply *collector;
    int *submitted;
    int *failed;
    /* A deque grows without moving the jobs kept so far. */
    std::deque<PackJob> jobs;
    LIST_T *envNames = nullptr;
    PackRequest request;
    std::vector<int> sent;
    int postWanted = -1;
    struct packSubmitHubReply hub = {};
    std::vector<PostEntry> post;
    /* A job whose record went back is shown from what was kept of it. */
    struct submit shownRec;
    std::vector<char *> shownHosts;
    size_t reqLine = 0;   /* the next entry of req2line and err4Reqs */
    size_t nextReply = 0; /* the next answer of the hub's reply */
    int collected = 0;
    bool quiet = false;
    FILE *acceptOut = stdout;
};

/* Takes each record from the feed as the one before it is encoded.  After
 * a job that ends the pack, the rest of the feed is taken and handed back
 * untouched. */
void PackRun::buildAll() {
    bool stopped = false;
    for (size_t i = 0;; i++) {
        struct submit *sub = feed.next(feed.arg);
        if (sub == nullptr) break;
        if (stopped)
            handBack(sub);
        else
            stopped = !takeJob(sub, i);
    }
    if (request.sealFailed) tvqerrno = TVQE_BAD_ARG;
}

/* One record of the feed, built, encoded and kept for its answer.  False
 * when the pack stops after it. */
bool PackRun::takeJob(struct submit *sub, size_t i) {
    PackJob *kept = nullptr;
    try {
        kept = &jobs.emplace_back();
    } catch (...) {
    }
    if (kept == nullptr) {
        request.failed = TVQE_NO_MEM;
        handBack(sub);
        return false;
    }
    PackJob &job = *kept;
    JobBuild b;
    b.sub = sub;
    b.kept.take(*sub);
    bool goOn = buildAndEncode(b, job, i);
    /* A job not encoded (the pack stopped at a seal) is never sent. */
    releaseRequest(b);
    keepForAnswer(b, job);
    return goOn;
}

/* Builds the job in the shared buffers, moves its texts into its own and
 * encodes it, or keeps the reason it failed.  False when a failed job
 * ends the pack. */
bool PackRun::buildAndEncode(JobBuild &b, PackJob &job, size_t i) {
    isSetModifyFile = 0;
    isSetModifyEnvFile = 0;
    scratch.spool[0][0] = scratch.spool[1][0] = scratch.cwd[0] = '\0';
    int buildRc = buildJob(b, &job.badIdx, &envNames);
    if (!keepBuiltTexts(b, job) && buildRc == 0) {
        tvqerrno = TVQE_NO_MEM;
        buildRc = -1;
    }
    if (buildRc == 0) {
        addToRequest(request, b, job, i, sent);
        return true;
    }
    job.buildErr = tvqerrno ? tvqerrno : TVQE_BAD_ARG;
    job.buildTqerrno = tqerrno;
    tvqerrno = TVQE_BAD_ARG;
    clearXsendEnvs(&envNames);
    return skipErrorLine != 0;
}

/* Keeps the record as built when the post-submission program reads it
 * after the reply; otherwise keeps what the job's lines show and gives
 * the record back to the caller at once. */
void PackRun::keepForAnswer(JobBuild &b, PackJob &job) {
    struct submit *sub = b.sub;
    bool whole = postRunReadsRecord(sub, postWanted);
    if (whole) {
        try {
            job.kept = std::make_unique<KeptRecord>(b.kept);
            job.sub = sub;
        } catch (...) {
            whole = false;
        }
    }
    if (!whole) {
        if (!job.shown.take(*sub)) request.failed = TVQE_NO_MEM;
        giveRecordBack(sub, b.kept);
        handBack(sub);
    }
}

/* Sends the jobs encoded.  False when the request or the daemon failed;
 * with nothing left to send there is no daemon answer to fail, and every
 * line still gets its own message. */
bool PackRun::send() {
    return send_pack_batch(request, sent, &hub) >= 0 && (sent.empty() || tvqerrno == 0);
}

struct submit *PackRun::recordOf(PackJob &job) {
    if (job.sub != nullptr) return job.sub;
    job.shown.fill(shownRec, shownHosts);
    return &shownRec;
}

void PackRun::collect(int err, struct submitReply *rep) {
    if (collector == nullptr) {
        free(rep);
        return;
    }
    collector->errNos[collected] = err;
    collector->replies[collected] = rep;
    collector->num = ++collected;
}

/* The pack-file line number of the next entry, which it then passes. */
int PackRun::takeLine() {
    int line = req2line ? req2line[reqLine] : 0;
    reqLine++;
    return line;
}

/* The lines the command refused that come before the next job. */
void PackRun::passLineErrors() {
    while (err4Reqs && req2line && req2line[reqLine] != 0 && err4Reqs[reqLine] != nullptr) {
        if (collector == nullptr) printLineError((int)reqLine);
        (*failed)++;
        reqLine++;
    }
}

/* A job sent that the daemon's reply left out. */
void PackRun::answerUnanswered(size_t j, int line) {
    tvqerrno = TVQE_PROTOCOL;
    if (collector == nullptr) {
        linePrefix(line, stderr);
        fputs(tvq_sysmsg(), stderr);
        endRefusedLine();
    }
    collect(TVQE_PROTOCOL, nullptr);
    (*failed)++;
    post.push_back({j, TVQE_PROTOCOL, -1, ""});
}

/* A job that could not be built, never sent. */
void PackRun::answerBuildError(size_t j, int line) {
    PackJob &job = jobs[j];
    /* what ran since the build may have changed the base library's error
     * that this one's text carries */
    tvqerrno = job.buildErr;
    tqerrno = job.buildTqerrno;
    struct submitHubReply local = {};
    local.badReqIndx = job.buildErr == TVQE_BAD_HOST ? job.badIdx : 0;
    if (collector == nullptr) {
        linePrefix(line, stderr);
        prtPackErrMsg(recordOf(job), &local);
        endRefusedLine();
        collect(job.buildErr, nullptr);
    } else {
        struct submitReply *rep = job.buildErr == TVQE_BAD_HOST ? newReply(&local) : nullptr;
        collect(job.buildErr, rep);
    }
    (*failed)++;
    post.push_back({j, job.buildErr, -1, ""});
}

/* A job sent, with the daemon's next answer. */
void PackRun::answerReply(size_t j, int line) {
    PackJob &job = jobs[j];
    struct submitHubReply &rep = hub.replies[nextReply];
    int code = hub.results[nextReply];
    nextReply++;
    bool accepted = false;
    if (code == 0) {
        accepted = true;
        if (collector == nullptr && !quiet) printAccepted(recordOf(job), rep, line, acceptOut);
    } else {
        tvqerrno = code;
        bool valid = checkOnly() && code == TVQE_RESREQ_VALID;
        if (collector == nullptr) {
            linePrefix(line, stderr);
            prtPackErrMsg(recordOf(job), &rep);
            if (valid)
                fputs(".\n", stderr);
            else
                endRefusedLine();
        }
        accepted = valid;
    }
    collect(code, collector ? newReply(&rep) : nullptr);
    if (accepted) {
        job.accepted = code == 0;
        (*submitted)++;
    } else {
        (*failed)++;
    }
    post.push_back({j, code, code == 0 ? rep.jobId : -1, code == 0 && rep.queue ? rep.queue : ""});
}

/* Gives every line of the pack its verdict from the daemon's reply, in
 * the order of the pack file.  1 when every line was submitted, else -1. */
int PackRun::answerAll() {
    int keptErrno = tvqerrno;
    *submitted = *failed = 0;
    const int nReplies = hub.num;
    const bool shortReply = nReplies < (int)sent.size();
    quiet = getenv("JSEND_QUIET") != nullptr;
    acceptOut = getenv("JSEND_STDERR") != nullptr ? stderr : stdout;
    /* A master that stops at a refused job answers up to it; one whose
     * every answer was an acceptance has dropped the answers of the jobs
     * after them, which are failures, not quietly left out. */
    bool unanswered = false;
    for (size_t j = 0; j < jobs.size(); j++) {
        bool leftOut = !skipErrorLine && shortReply && nextReply >= (size_t)nReplies && jobs[j].buildErr == 0;
        if (leftOut) {
            if (*failed > 0 && !unanswered) break;
            unanswered = true;
        }
        passLineErrors();
        int line = takeLine();
        if (leftOut)
            answerUnanswered(j, line);
        else if (jobs[j].buildErr != 0)
            answerBuildError(j, line);
        else if (nextReply >= (size_t)nReplies)
            break;
        else
            answerReply(j, line);
    }
    if (skipErrorLine || *failed == 0)
        for (; err4Reqs && req2line && req2line[reqLine] != 0; reqLine++)
            if (err4Reqs[reqLine] != nullptr) {
                if (collector == nullptr) printLineError((int)reqLine);
                (*failed)++;
            }
    tvqerrno = keptErrno;
    /* before the post runs, which point stdout elsewhere */
    fflush(stdout);
    return *failed == 0 ? 1 : -1;
}

void PackRun::runPosts() {
    if (!enableXsendall) return;
    for (auto &p : post)
        subPostRun(recordOf(jobs[p.job]), p.err == 0 ? p.jobId : -1, p.queue.c_str(), kPackFn);
}

/* Frees the reply and hands every record still kept back to the caller. */
void PackRun::finish() {
    XDR fx;
    tq_xdrMemCreate(&fx, nullptr, 0, XDR_FREE);
    xdr_packSubmitHubReply(&fx, &hub, nullptr);
    for (size_t i = jobs.size(); i-- > 0;)
        freeJob(jobs[i], feed);
    clearXsendEnvs(&envNames);
    if (processEnvVarTable.slotPtr) h_delTab_(&processEnvVarTable);
    resetModifyVars();
}

/* The pack itself, taking each record from the feed as the one before it
 * is encoded.  argsOk is false when the caller's arguments were refused. */
int submitFed(const struct packFeed &feed, bool argsOk, struct packSubmitReply *collector, int *submitted,
              int *failed) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", kPackFn);
    if (!openPack(argsOk)) return -1;
    PackRun run(feed, collector, submitted, failed);
    run.buildAll();
    int rc;
    if (run.send()) {
        rc = run.answerAll();
    } else {
        *submitted = *failed = -1;
        rc = -1;
    }
    run.runPosts();
    run.finish();
    return rc;
}

/* The environment snapshot and the SIGCHLD setting around a pack. */
template <typename Pack> int aroundPack(Pack pack) {
    if (saveProcessEnvVars(&subEnvForPack) < 0) {
        tq_syslog(LOG_DEBUG, "%s, failed", "tvq_submitPack()");
        return -1;
    }
    bool setMode = packMode == 0;
    if (setMode) packMode = 1;
    int rc;
    {
        SubChildSignalDefault childSignal;
        rc = pack();
    }
    if (setMode) packMode = 0;
    if (subEnvForPack.slotPtr) h_delTab_(&subEnvForPack);
    dropSubEnvSnapshot();
    return rc;
}

} // namespace

void prtPackErrMsg(struct submit *req, struct submitHubReply *reply) {
    struct submitHubReply none = {};
    subPrintErrMsg(SUBERR_PACK, req, reply ? reply : &none);
}

int tvq_submit_pack(struct packSubmit *pack, struct packSubmitReply *collector, int *submitted, int *failed) {
    bool argsOk = pack != nullptr && submitted != nullptr && failed != nullptr && pack->num >= 0 &&
                  (pack->num == 0 || pack->reqs != nullptr);
    ArrayFeed array{pack};
    struct packFeed feed = {ArrayFeed::take, nullptr, &array};
    return submitFed(feed, argsOk, collector, submitted, failed);
}

int tvq_submitPack(struct packSubmit *pack, struct packSubmitReply *collector, int *submitted, int *failed) {
    return aroundPack([&] { return tvq_submit_pack(pack, collector, submitted, failed); });
}

int tvq_submitPackFed(struct packFeed *feed, struct packSubmitReply *collector, int *submitted, int *failed) {
    return aroundPack([&] {
        bool argsOk = feed != nullptr && feed->next != nullptr && submitted != nullptr && failed != nullptr;
        return submitFed(argsOk ? *feed : packFeed{}, argsOk, collector, submitted, failed);
    });
}
