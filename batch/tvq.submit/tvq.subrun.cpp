/* One submission attempt from the submit record to the job ID: defaults
 * and checks, the work done as the user (xsend), the request, the job
 * file, the exchange, the retries the daemon asks for, the post-submission
 * run and the hand-off of an interactive job to iowell. */
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.krb.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.restart.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.submit/tvq.subcheck.h"
#include "batch/tvq.submit/tvq.subcommon.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.subsend.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendsel.h"

namespace {

const char kFn[] = "tvq_submit()";
/* The request a failed post-submission run of a single job names. */
const char kPostRequest[] = "jobSubmissionRequest";
constexpr int kUnlimitedTries = 2147483647;
constexpr int kMasterRetries = 3;

void dropNewlines(char *s) {
    if (s == nullptr) return;
    char *w = s;
    for (char *r = s; *r; r++)
        if (*r != '\n') *w++ = *r;
    *w = '\0';
}

bool yes(const char *v) {
    return v != nullptr && strcasecmp(v, "y") == 0;
}
bool set(const char *v) {
    return v != nullptr && *v != '\0';
}
const char *param(int row) {
    return tvqParams[row].paramValue;
}

/* Replaces a text field of the record: in copy mode the record owns its
 * texts, so the old one is freed and the new one copied. */
int replaceText(char **field, const char *value, int copyMode) {
    if (copyMode) {
        char *c = strdup(value);
        if (c == nullptr) return -1;
        free(*field);
        *field = c;
    } else {
        *field = const_cast<char *>(value);
    }
    return 0;
}

void resetModifyVars() {
    if (isSetModifyFile) setenv("TVQ_SUB_MODIFY_FILE", "", 1);
    if (isSetModifyEnvFile) setenv("TVQ_SUB_MODIFY_ENVFILE", "", 1);
}

bool hasGpuShared(const char *r) {
    return r && (strstr(r, "ngpus_shared") || strstr(r, "ngpus_excl_t") || strstr(r, "ngpus_excl_p"));
}

} // namespace

/* The post-submission run with the job ID in text form ("-1" below). */
void subPostRun(struct submit *sub, int64_t jobId, const char *queue, const char *fn, const char *request) {
    /* The post run is only logged when it fails: what the submission's own
     * failure says (its error numbers and the system error behind them)
     * must come through it unchanged. */
    struct Keep {
        int sys = errno, batch = tvqerrno, base = tqerrno;
        ~Keep() {
            errno = sys;
            tvqerrno = batch;
            tqerrno = base;
        }
    } keep;
    char text[512];
    *std::to_chars(text, text + sizeof text - 1, (long long)(jobId < -1 ? -1 : jobId)).ptr = '\0';
    makeCleanToRunXpostsend(text, jobId < 0 ? "" : (queue ? queue : ""));
    if (runXpostsend(sub) < 0) {
        if (request != nullptr)
            tq_syslog(LOG_WARNING, "%s: %s() failed, %s.", fn, "runXpostsend", request);
        else
            tq_syslog(LOG_WARNING, "%s: runXpostsend() failed, tvqerrno=%d tqerrno=%d", fn, tvqerrno,
                      tqerrno);
    }
}

bool subRemoveSpooled(const char *path, std::string *host) {
    const char *holder = getSpoolHostBySpoolFile(path);
    std::string name = holder != nullptr ? holder : "";
    if (host != nullptr) *host = name;
    return holder != nullptr && chUserRemoveSpoolFile(name.c_str(), path) == 0;
}

int subCheckSuccessExitValues(void) {
    const char *sev = getenv("TVQ_SUCCESS_EXIT_VALUES");
    if (sev == nullptr) return 0;
    if (strlen(sev) > 511) {
        fprintf(stderr, "%s: TVQ_SUCCESS_EXIT_VALUES is too long", sev);
        return -1;
    }
    return checkSuccessEValues(sev);
}

/* Fields of the record whose newlines never reach the daemon. */
void subStripRecord(struct submit *s, int pack) {
    char *fields[] = {s->resReq,        s->dependCond,  s->preExecCmd,     s->mailUser,       s->timeEvent,
                      s->jobName,       s->queue,       s->inFile,         s->outFile,        s->errFile,
                      s->chkpntDir,     s->projectName, s->userGroup,      s->rsvId,          s->jobGroup,
                      s->sla,           s->extsched,    s->warningAction,  s->licenseProject, s->app,
                      s->cwd,           s->postExecCmd, s->requeueEValues, s->networkReq,     s->notifyCmd,
                      s->jobDescription};
    /* A pack job keeps the newlines of its network requirement and its
     * description. */
    for (char *f : fields)
        if (!pack || (f != s->networkReq && f != s->jobDescription)) dropNewlines(f);
    for (int i = 0; s->askedHosts && i < s->numAskedHosts; i++)
        dropNewlines(s->askedHosts[i]);
    for (int i = 0; !pack && s->askedClusters && i < s->numAskedClusters; i++)
        dropNewlines(s->askedClusters[i]);
}

void getUserTGT(struct lenData *tgt) {
    tgt->len = 0;
    tgt->data = nullptr;
    if (!yes(param(TVQP_TVQ_KRB_TGT_FWD)) && !yes(param(TVQP_TAV_FORWARD_USER_TGT))) return;
    bool debug = logclassArray != nullptr && logclassArray[LC2_KRB] == '1';
    if (krb5Init(param(TVQP_TVQ_KRB_LIB_PATH), 0) < 0) {
        if (debug)
            tq_syslog(LOG_DEBUG, "%s: initialize krb5 lib error!but job submission proceeds as normal",
                      "getUserTGT");
        return;
    }
    if (krb5_getforwardable_ticket(tgt) < 0 && debug)
        tq_syslog(LOG_DEBUG, "%s: get forwardable TGT error!but job submission proceeds as normal",
                  "getUserTGT");
}

namespace {

/* One submission's working state, from the record's defaults to the
 * hand-off of the job. */
struct Submission {
    struct submit *sub;
    struct submitReply *reply;
    int copyMode;
    struct submitReq req;
    struct tavAuth auth;
    /* Buffers the request's writers fill. */
    char cwdBuf[TVQ_SUB_CWD_LEN] = "";
    char cmdBuf[TVQ_SUB_CWD_LEN] = "";
    const char *defQueue = nullptr;
    bool queueFromDefault = false;
    std::unique_ptr<char, decltype(&free)> tgtOwner{nullptr, free};
    int tries = kUnlimitedTries;
    bool restart = false;
    int64_t jobId = -1;
    int masterRetries = kMasterRetries;
    int iowellSock = -1;
    bool interactiveDone = false, waitDone = false;
    char spool[2][TVQ_SPOOL_NAME_LEN];
    struct lenData jf = {0, nullptr};
    char *resBuf = nullptr;
    /* Spooling the command points the record's command at the spooled
     * copy.  A failed pass removes that copy, so the next pass, and a retry
     * of the whole submission, must start again from the user's own
     * program: the command is put back before each further pass and at the
     * end. */
    char *userCommand = nullptr;
    std::string userCommandText;

    Submission(struct submit *s, struct submitReply *r, int copy) : sub(s), reply(r), copyMode(copy) {
        memset(&req, 0, sizeof req);
        memset(&auth, 0, sizeof auth);
    }
    bool handedOff() const { return interactiveDone || waitDone; }
};

void freeRequestStrings(Submission &s) {
    free(s.req.subcwd);
    s.req.subcwd = nullptr;
    free(s.req.dataGrp);
    s.req.dataGrp = nullptr;
}

/* A failure once the xsend programs have changed the environment. */
int64_t failAfterXsend(Submission &s) {
    clearXsendEnvs(nullptr);
    resetModifyVars();
    freeRequestStrings(s);
    return -1;
}

bool applyDefaultQueue(Submission &s) {
    struct submit *sub = s.sub;
    if ((sub->options & (SUB_RESTART | SUB_QUEUE)) || !set(s.defQueue)) return true;
    if (replaceText(&sub->queue, s.defQueue, s.copyMode) < 0) return false;
    sub->options |= SUB_QUEUE;
    s.queueFromDefault = true;
    return true;
}

/* Defaults from the environment, where the job gave none. */
bool applyEnvDefaults(Submission &s) {
    struct submit *sub = s.sub;
    const char *defGroup = getenv("TVQ_DEFAULT_USERGROUP");
    if (!(sub->options & SUB_USER_GROUP) && set(defGroup)) {
        if (replaceText(&sub->userGroup, defGroup, s.copyMode) < 0) {
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        sub->options |= SUB_USER_GROUP;
    }
    if ((sub->options4 & SUB4_EXCLUDE_USER_GROUPS) && set(defGroup)) {
        for (int i = 0; sub->excludeUsrGroups && i < sub->numExcludeUsrGroups; i++)
            if (sub->excludeUsrGroups[i] && strcmp(sub->excludeUsrGroups[i], defGroup) == 0) {
                tvqerrno = TVQE_FS_EXCLUDE_DEFAULT_GROUP;
                return false;
            }
    }
    const char *defRes = getenv("TVQ_DEFAULT_RESREQ");
    if (!(sub->options & SUB_RES_REQ) && set(defRes)) {
        char *c = strdup(defRes);
        if (c == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        if (s.copyMode) free(sub->resReq);
        sub->resReq = c; /* a copy either way: the request may cut it */
        sub->options |= SUB_RES_REQ;
    }
    s.defQueue = getenv("TVQ_DEFAULTQUEUE");
    if (!applyDefaultQueue(s)) {
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    if (getenv("JSEND_CHK_RESREQ") != nullptr) sub->options3 |= SUB3_RESREQ_CHECK_ONLY;
    return true;
}

/* The record as the caller gave it: newlines out, then the defaults. */
bool prepareRecord(Submission &s) {
    struct submit *sub = s.sub;
    for (int i = 0; sub->excludeUsrGroups && i < sub->numExcludeUsrGroups; i++)
        dropNewlines(sub->excludeUsrGroups[i]);
    isSetModifyFile = 0;
    isSetModifyEnvFile = 0;
    tvqerrno = TVQE_BAD_ARG;
    subStripRecord(sub, 0);
    return applyEnvDefaults(s);
}

/* The request's common fields before the xsend programs run; only the
 * checks count here, the fields are read again after them. */
bool checkCommonParams(Submission &s) {
    int rc = getCommonParams(s.sub, &s.req, s.reply);
    if (rc < 0)
        tq_syslog(LOG_DEBUG, "%s: getCommonParams() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno, tqerrno);
    free(s.req.dataGrp);
    s.req.dataGrp = nullptr;
    return rc >= 0;
}

/* The user's group name for the xsend programs. */
void exportUnixGroup() {
    struct group *gr = getgrgid(getgid());
    if (gr != nullptr) {
        const char *g = getenv("TVQ_UNIXGROUP");
        std::string gname = g ? g : gr->gr_name;
        if (putEnv("TVQ_UNIXGROUP_INT", gname.c_str()) < 0)
            tq_syslog(LOG_DEBUG, "%s: group <%s>, cannot be set in the environment.", kFn, gname.c_str());
    } else {
        tq_syslog(LOG_DEBUG, "%s: group id %d, does not have an name in the unix group file", kFn,
                  (int)getgid());
    }
}

/* The xsend programs: they see the record (a restart's recorded fields
 * already in it) and may change it and the environment.  On failure the
 * request's strings are freed. */
bool runXsend(Submission &s) {
    struct submit *sub = s.sub;
    makeCleanToRunXsend();
    if (sub->options & SUB_RESTART) {
        /* The recorded job name, processor counts and project must be in
         * the record before the xsend programs see it. */
        struct submitReq scratch = s.req;
        (void)sudIvidadi(sub, &scratch, s.reply, &s.auth, 0, s.copyMode);
        tvqerrno = TVQE_NO_ERROR;
    }
    s.req.cwd = s.cwdBuf;
    if (getUserInfo(&s.req, sub) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getUserInfo() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno, tqerrno);
        resetModifyVars();
        freeRequestStrings(s);
        return false;
    }
    if (!(sub->options & SUB_QUEUE) && s.queueFromDefault) {
        s.queueFromDefault = false;
        applyDefaultQueue(s);
    }
    xsendModifyJobOption(sub, s.copyMode ? XSEND_MODE_OWNED : 0);
    if (sub->subEnvVars != nullptr) {
        if (saveXsendEnvContent() < 0) {
            tq_syslog(LOG_DEBUG, "%s: saveXsendEnvContent() failed", kFn);
            resetModifyVars();
            freeRequestStrings(s);
            return false;
        }
        tq_syslog(LOG_DEBUG, "%s: the paramemter for -env is: %s", kFn, sub->subEnvVars);
    }
    xsendModifyEnv(nullptr, sub);
    return true;
}

/* The record as the xsend programs left it: the long project name, the
 * common fields again, the success exit values and the GPU syntax. */
bool checkAfterXsend(Submission &s) {
    struct submit *sub = s.sub;
    struct submitReq &req = s.req;
    if ((sub->options & SUB_PROJECT_NAME) && sub->projectName != nullptr) {
        size_t len = strlen(sub->projectName);
        if (len > 511) {
            fprintf(stderr, "%s: The length of the project name cannot exceed 511 characters.\n",
                    sub->projectName);
            return false;
        }
        if (len > 59) {
            if (add_pair2submit_ext(&sub->submitExt, SUBEXT_LONG_PROJECT_NAME, sub->projectName) < 0) {
                tvqerrno = TVQE_NO_MEM;
                return false;
            }
            sub->projectName[59] = '\0';
        }
    }
    free(req.dataGrp);
    req.dataGrp = nullptr;
    if (getCommonParams(sub, &req, s.reply) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getCommonParams() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno, tqerrno);
        return false;
    }
    req.cwd = s.cwdBuf;
    const char *ise = param(TVQP_TAV_INTERACTIVE_STDERR);
    if (ise && (strcasecmp(ise, "y") == 0 || strcasecmp(ise, "n") == 0)) {
        if (setenv("TAV_INTERACTIVE_STDERR", strcasecmp(ise, "y") == 0 ? "y" : "n", 1) != 0)
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", kFn, "putenv", "TAV_INTERACTIVE_STDERR");
    }
    if (subCheckSuccessExitValues() < 0) return false;
    const char *gpu = param(TVQP_TVQ_GPU_NEW_SYNTAX);
    if (gpu && (strcasecmp(gpu, "y") == 0 || strcasecmp(gpu, "extend") == 0)) {
        if ((req.options & SUB_RES_REQ) && hasGpuShared(sub->resReq)) {
            tvqerrno = TVQE_GPU_NEW_SYNTAX_OLD_RES;
            return false;
        }
    } else if (req.options4 & SUB4_GPU_REQ) {
        tvqerrno = TVQE_GPU_OPTION_OLD_SYNTAX;
        return false;
    }
    return true;
}

/* The user's tokens; without them the submission ends here, the post run
 * told it failed, and the tokens' error numbers are the ones kept. */
bool takeAuthTokens(Submission &s) {
    if (authTicketTokens_(&s.auth, &s.req.afsTokens, nullptr, nullptr) >= 0) return true;
    int keptTvq = tvqerrno, keptTq = tqerrno;
    tq_syslog(LOG_DEBUG, "%s: authTicketTokens_() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno, tqerrno);
    subPostRun(s.sub, -1, "", kFn, kPostRequest);
    failAfterXsend(s);
    tvqerrno = keptTvq;
    tqerrno = keptTq;
    return false;
}

/* The forwarded ticket, the number of tries, the correlator and the road. */
void prepareAttempts(Submission &s) {
    struct submit *sub = s.sub;
    struct lenData tgt = {0, nullptr};
    getUserTGT(&tgt);
    s.tgtOwner.reset(tgt.data);
    s.req.tgtLen = tgt.len;
    s.req.tgtData = tgt.data;

    if (const char *t = getenv("TVQ_NTRIES")) s.tries = atoi(t);
    if (sub->armCorrelator != nullptr) {
        char b64[TVQ_SUB_ARM_CORRELATOR_LEN * 2];
        if (encodeBase64(reinterpret_cast<const unsigned char *>(sub->armCorrelator),
                         TVQ_SUB_ARM_CORRELATOR_LEN, b64, sizeof b64) > 0)
            setenv("TAV_ARM4_PARENT", b64, 1);
    }
    /* The road is chosen now, after the xsend modify file: a restart that
     * the xsend programs asked for must go out as one, with the data of the
     * checkpoint log (or fail for the lack of it), never as a new job that
     * merely carries the restart bit. */
    s.restart = (sub->options & SUB_RESTART) != 0;
    bool spoolsCommand = (sub->options2 & SUB2_JOB_CMD_SPOOL) && !(sub->options & SUB_MODIFY) && sub->command;
    s.userCommand = spoolsCommand ? sub->command : nullptr;
    s.userCommandText = s.userCommand != nullptr ? s.userCommand : "";
}

void restoreCommand(Submission &s) {
    if (s.userCommand == nullptr) return;
    if (s.sub->command != s.userCommand) {
        free(s.sub->command); /* the grown text the spooling made */
        s.sub->command = s.userCommand;
    }
    memcpy(s.userCommand, s.userCommandText.c_str(), s.userCommandText.size() + 1); /* it held this text */
}

void startAttempt(Submission &s) {
    s.jobId = -1;
    s.spool[0][0] = s.spool[1][0] = '\0';
    s.resBuf = nullptr;
    s.req.command = s.cmdBuf;
    s.req.resReq = nullptr;
}

/* A new job: the rest of the request, the job file, the iowell socket and
 * the exchange.  True when the master gave a job ID. */
bool sendNewJob(Submission &s) {
    struct submit *sub = s.sub;
    struct submitReq &req = s.req;
    if ((sub->options & SUB_RES_REQ) && sub->resReq != nullptr) {
        s.resBuf = static_cast<char *>(calloc(strlen(sub->resReq) + 1, 1));
        if (s.resBuf == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        req.resReq = s.resBuf;
    }
    if (getOtherParams(sub, &req, s.reply, &s.auth, s.spool) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getOtherParams() failed, tvqerrno=%d tqerrno=%d errno=%d", "subJob()",
                  tvqerrno, tqerrno, errno);
        return false;
    }
    if (sub->subEnvVars != nullptr && processEnvVarRequest(sub->subEnvVars) < 0) return false;
    if (createJobInfoFile(sub, &s.jf) < 0) {
        tq_syslog(LOG_DEBUG, "%s: createJobInfoFile() failed, tvqerrno=%d", kFn, tvqerrno);
        return false;
    }
    req.submitExt = sub->submitExt;
    if (req.options & SUB_INTERACTIVE) {
        if ((req.options & SUB_PTY) && !isatty(0) && !isatty(1)) req.options &= ~SUB_PTY;
        if (sub->options3 & SUB3_INTERACTIVE_SSH) setenv("TVQ_INTERACTIVE_SSH", "Y", 1);
        if (sub->options3 & (SUB3_XFJOB | SUB3_XFJOB_EXCLUSIVE)) setenv("TVQ_XFJOB", "Y", 1);
        if (sub->options3 & SUB3_XFJOB_EXCLUSIVE) setenv("TVQ_XFJOB_EXCLUSIVE", "Y", 1);
    }
    if ((req.options & SUB_INTERACTIVE) || (req.options2 & SUB2_BLOCK)) {
        uint16_t port = 0;
        if (s.iowellSock >= 0) close(s.iowellSock);
        s.iowellSock = createSocketWithNewPort(&port);
        if (s.iowellSock < 0) {
            tq_syslog(LOG_DEBUG, "%s: createIowellSock() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno,
                      tqerrno);
            return false;
        }
        req.iowellPort = port;
    }
    req.jobFileData = s.jf.data;
    req.jobFileDataLen = s.jf.len;
    s.jobId = send_batch(&req, s.reply, &s.auth);
    free(s.jf.data);
    s.jf.data = nullptr;
    s.jf.len = 0;
    req.jobFileData = nullptr;
    req.jobFileDataLen = 0;
    return s.jobId >= 1;
}

/* The job's message, and for an interactive or blocking job whether it is
 * handed off to iowell. */
void announceJob(Submission &s) {
    struct submitReq &req = s.req;
    if (req.options & SUB_INTERACTIVE) {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGINT);
        sigprocmask(SIG_BLOCK, &block, nullptr);
    }
    if (getenv("JSEND_QUIET") == nullptr) postSubMsg(s.sub, s.jobId, s.reply);
    if (req.options & SUB_INTERACTIVE) {
        const char *fdText = getenv("JOBID_FD");
        if (fdText == nullptr) {
            s.interactiveDone = true;
        } else {
            int fd = atoi(fdText);
            int64_t id = s.jobId;
            int32_t answer = 0;
            if (write(fd, &id, sizeof id) == (ssize_t)sizeof id &&
                read(fd, &answer, sizeof answer) == (ssize_t)sizeof answer) {
                close(fd);
                s.interactiveDone = true;
            }
        }
    } else if (req.options2 & SUB2_BLOCK) {
        s.waitDone = true;
    }
}

/* A job not handed off: a failed one's spooled files go, and so do the
 * job file and the environment table. */
void dropAttempt(Submission &s) {
    if (s.jobId < 0) {
        for (int i = 0; i < 2; i++) {
            std::string holder;
            if (s.spool[i][0] != '\0' && !subRemoveSpooled(s.spool[i], &holder))
                fprintf(stderr,
                        "Submission failed, and the spooled file <%s> can not be removed on host <%s>, "
                        "please manually remove it",
                        s.spool[i], holder.c_str());
        }
    }
    free(s.jf.data);
    s.jf.data = nullptr;
    s.jf.len = 0;
    if (processEnvVarTable.slotPtr) h_delTab_(&processEnvVarTable);
}

/* What the request filler took on the heap for this attempt. */
void freeAttemptStrings(Submission &s) {
    struct submitReq &req = s.req;
    if ((req.options3 & SUB3_JOB_REQUEUE) && req.requeueEValues && *req.requeueEValues) {
        free(req.requeueEValues);
        req.requeueEValues = nullptr;
        free(req.requeue.reqValues);
        req.requeue.reqValues = nullptr;
    }
    if (req.resReq != s.resBuf) free(req.resReq);
    free(s.resBuf);
    s.resBuf = nullptr;
    req.resReq = nullptr;
    free(req.allocHostfilePath);
    req.allocHostfilePath = nullptr;
    freeAllocHostInfo(&req.allocHosts);
    free(req.dataGrp);
    req.dataGrp = nullptr;
}

/* Whether a failed attempt is tried again: the master asked to wait for a
 * threshold (after the wait it gave), or the cached master name was stale
 * (then it is forgotten, a limited number of times). */
bool retryAsked(Submission &s) {
    if (s.jobId >= 0 || s.tries < 1 || s.masterRetries <= 0) return false;
    struct submitReply *reply = s.reply;
    int e = tvqerrno;
    if (e == TVQE_PEND_JOB_THRESHOLD || e == TVQE_ACTIVE_JOB_THRESHOLD || e == TVQE_PEND_SLOTS_THRESHOLD) {
        if (getenv("JSEND_QUIET_INFO") == nullptr) {
            sub_perror(reply->badJobName);
            fprintf(stderr, ". Retrying in %d seconds...\n", reply->badReqIndx);
        }
        tvqSleep_((unsigned)(reply->badReqIndx > 0 ? reply->badReqIndx : 0));
        free(reply->badJobName);
        reply->badJobName = nullptr;
        return true;
    }
    if ((e == TVQE_NON_TAV_HOST || e == TVQE_HUB_INTERNAL) && subCachedMasterName != nullptr) {
        free(subCachedMasterName);
        subCachedMasterName = nullptr;
        free(cachedMasterName);
        cachedMasterName = nullptr;
        if (masterCacheFileInUse()) delCachedFile();
        s.masterRetries--;
        free(reply->badJobName);
        reply->badJobName = nullptr;
        return true;
    }
    return false;
}

/* The attempts: each sends the job once (a restart its own way) and ends
 * with the job handed off, or given up, or tried again. */
void runAttempts(Submission &s) {
    for (int pass = 0;; pass++) {
        if (pass > 0) restoreCommand(s);
        if (s.tries != kUnlimitedTries) s.tries--;
        startAttempt(s);
        bool sent = false;
        if (s.restart)
            s.jobId = sudIvidadi(s.sub, &s.req, s.reply, &s.auth, 1, s.copyMode);
        else
            sent = sendNewJob(s);
        if (sent) announceJob(s);
        if (!s.handedOff()) dropAttempt(s);
        freeAttemptStrings(s);
        if (s.handedOff() || !retryAsked(s)) return;
    }
}

/* An interactive job whose script came on a standard input that is not a
 * terminal reads the terminal from now on. */
void reopenTerminal(Submission &s) {
    int tty = isatty(0);
    off_t pos = lseek(0, 0, SEEK_CUR);
    if (pos < 0)
        tq_syslog(LOG_DEBUG, "%s: tty <%d>, pos <%d>, err <%d - %s>", kFn, tty, (int)pos, errno,
                  strerror(errno));
    else
        tq_syslog(LOG_DEBUG, "%s: tty <%d>, pos <%d>", kFn, tty, (int)pos);
    if (!tty && (pos >= 1 || (pos < 0 && (s.sub->options4 & SUB4_SCRIPT_FROM_STDIN)))) {
        int t = open("/dev/tty", O_RDONLY);
        if (t >= 0 && t != 0) {
            dup2(t, 0);
            close(t);
        }
    }
}

/* The post run, iowell for a handed-off job, and the record and process
 * put back as they were. */
int64_t finishSubmission(Submission &s) {
    struct submit *sub = s.sub;
    if (s.interactiveDone) reopenTerminal(s);
    if (s.handedOff()) {
        subPostRun(sub, s.jobId, s.reply->queue, "runXpostsendAndStartIowell");
        startIowell(sub, s.iowellSock, s.jobId);
    }
    if (s.iowellSock >= 0) close(s.iowellSock);

    subPostRun(sub, s.jobId, s.reply->queue, kFn, kPostRequest);
    restoreCommand(s);
    clearXsendEnvs(nullptr);
    freeRequestStrings(s);
    if (s.queueFromDefault) {
        if (s.copyMode) free(sub->queue);
        sub->queue = nullptr;
        sub->options &= ~SUB_QUEUE;
    }
    resetModifyVars();
    return s.jobId;
}

} // namespace

int64_t tvq_submit2(struct submit *sub, struct submitReply *reply, int copyMode) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", kFn);
    if (sub == nullptr || reply == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    Submission s(sub, reply, copyMode);
    if (!prepareRecord(s)) return -1;
    if (!checkCommonParams(s)) return -1;
    exportUnixGroup();
    if (!runXsend(s)) return -1;
    if (!checkAfterXsend(s)) return failAfterXsend(s);
    if (!takeAuthTokens(s)) return -1;
    prepareAttempts(s);
    runAttempts(s);
    return finishSubmission(s);
}
