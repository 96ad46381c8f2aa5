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
void subPostRun(struct submit *sub, int64_t jobId, const char *queue, const char *fn) {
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
    snprintf(text, sizeof text, "%lld", (long long)(jobId < -1 ? -1 : jobId));
    makeCleanToRunXpostsend(text, jobId < 0 ? "" : (queue ? queue : ""));
    if (runXpostsend(sub) < 0)
        tq_syslog(LOG_WARNING, "%s: runXpostsend() failed, tvqerrno=%d tqerrno=%d", fn, tvqerrno, tqerrno);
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

int64_t tvq_submit2(struct submit *sub, struct submitReply *reply, int copyMode) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", kFn);
    if (sub == nullptr || reply == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    for (int i = 0; sub->excludeUsrGroups && i < sub->numExcludeUsrGroups; i++)
        dropNewlines(sub->excludeUsrGroups[i]);
    isSetModifyFile = 0;
    isSetModifyEnvFile = 0;
    tvqerrno = TVQE_BAD_ARG;
    struct submitReq req;
    memset(&req, 0, sizeof req);
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    subStripRecord(sub, 0);

    /* Defaults from the environment, where the job gave none. */
    const char *defGroup = getenv("TVQ_DEFAULT_USERGROUP");
    if (!(sub->options & SUB_USER_GROUP) && set(defGroup)) {
        if (replaceText(&sub->userGroup, defGroup, copyMode) < 0) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        sub->options |= SUB_USER_GROUP;
    }
    if ((sub->options4 & SUB4_EXCLUDE_USER_GROUPS) && set(defGroup)) {
        for (int i = 0; sub->excludeUsrGroups && i < sub->numExcludeUsrGroups; i++)
            if (sub->excludeUsrGroups[i] && strcmp(sub->excludeUsrGroups[i], defGroup) == 0) {
                tvqerrno = TVQE_FS_EXCLUDE_DEFAULT_GROUP;
                return -1;
            }
    }
    const char *defRes = getenv("TVQ_DEFAULT_RESREQ");
    if (!(sub->options & SUB_RES_REQ) && set(defRes)) {
        char *c = strdup(defRes);
        if (c == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        if (copyMode) free(sub->resReq);
        sub->resReq = c; /* a copy either way: the request may cut it */
        sub->options |= SUB_RES_REQ;
    }
    const char *defQueue = getenv("TVQ_DEFAULTQUEUE");
    bool queueFromDefault = false;
    auto applyDefaultQueue = [&]() -> bool {
        if ((sub->options & (SUB_RESTART | SUB_QUEUE)) || !set(defQueue)) return true;
        if (replaceText(&sub->queue, defQueue, copyMode) < 0) return false;
        sub->options |= SUB_QUEUE;
        queueFromDefault = true;
        return true;
    };
    if (!applyDefaultQueue()) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    if (getenv("JSEND_CHK_RESREQ") != nullptr) sub->options3 |= SUB3_RESREQ_CHECK_ONLY;

    if (getCommonParams(sub, &req, reply) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getCommonParams() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno, tqerrno);
        free(req.dataGrp);
        return -1;
    }
    free(req.dataGrp);
    req.dataGrp = nullptr;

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
    makeCleanToRunXsend();
    if (sub->options & SUB_RESTART) {
        /* The recorded job name, processor counts and project must be in
         * the record before the xsend programs see it. */
        struct submitReq scratch = req;
        (void)sudIvidadi(sub, &scratch, reply, &auth, 0, copyMode);
        tvqerrno = TVQE_NO_ERROR;
    }

    /* Buffers the request's writers fill. */
    char cwdBuf[TVQ_SUB_CWD_LEN] = "";
    char cmdBuf[TVQ_SUB_CWD_LEN] = "";
    req.cwd = cwdBuf;
    auto freeRequestStrings = [&]() {
        free(req.subcwd);
        req.subcwd = nullptr;
        free(req.dataGrp);
        req.dataGrp = nullptr;
    };
    if (getUserInfo(&req, sub) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getUserInfo() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno, tqerrno);
        resetModifyVars();
        freeRequestStrings();
        return -1;
    }
    if (!(sub->options & SUB_QUEUE) && queueFromDefault) {
        queueFromDefault = false;
        applyDefaultQueue();
    }
    xsendModifyJobOption(sub, copyMode ? XSEND_MODE_OWNED : 0);
    if (sub->subEnvVars != nullptr) {
        if (saveXsendEnvContent() < 0) {
            tq_syslog(LOG_DEBUG, "%s: saveXsendEnvContent() failed", kFn);
            resetModifyVars();
            freeRequestStrings();
            return -1;
        }
        tq_syslog(LOG_DEBUG, "%s: the paramemter for -env is: %s", kFn, sub->subEnvVars);
    }
    xsendModifyEnv(nullptr, sub);

    auto failAfterXsend = [&]() -> int64_t {
        clearXsendEnvs(nullptr);
        resetModifyVars();
        freeRequestStrings();
        return -1;
    };
    if ((sub->options & SUB_PROJECT_NAME) && sub->projectName != nullptr) {
        size_t len = strlen(sub->projectName);
        if (len > 511) {
            fprintf(stderr, "%s: The length of the project name cannot exceed 511 characters.\n",
                    sub->projectName);
            return failAfterXsend();
        }
        if (len > 59) {
            if (add_pair2submit_ext(&sub->submitExt, SUBEXT_LONG_PROJECT_NAME, sub->projectName) < 0) {
                tvqerrno = TVQE_NO_MEM;
                return failAfterXsend();
            }
            sub->projectName[59] = '\0';
        }
    }
    free(req.dataGrp);
    req.dataGrp = nullptr;
    if (getCommonParams(sub, &req, reply) < 0) {
        tq_syslog(LOG_DEBUG, "%s: getCommonParams() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno, tqerrno);
        return failAfterXsend();
    }
    req.cwd = cwdBuf;
    const char *ise = param(TVQP_TAV_INTERACTIVE_STDERR);
    if (ise && (strcasecmp(ise, "y") == 0 || strcasecmp(ise, "n") == 0)) {
        if (setenv("TAV_INTERACTIVE_STDERR", strcasecmp(ise, "y") == 0 ? "y" : "n", 1) != 0)
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", kFn, "putenv", "TAV_INTERACTIVE_STDERR");
    }
    if (subCheckSuccessExitValues() < 0) return failAfterXsend();
    const char *gpu = param(TVQP_TVQ_GPU_NEW_SYNTAX);
    if (gpu && (strcasecmp(gpu, "y") == 0 || strcasecmp(gpu, "extend") == 0)) {
        if ((req.options & SUB_RES_REQ) && hasGpuShared(sub->resReq)) {
            tvqerrno = TVQE_GPU_NEW_SYNTAX_OLD_RES;
            return failAfterXsend();
        }
    } else if (req.options4 & SUB4_GPU_REQ) {
        tvqerrno = TVQE_GPU_OPTION_OLD_SYNTAX;
        return failAfterXsend();
    }

    if (authTicketTokens_(&auth, &req.afsTokens, nullptr, nullptr) < 0) {
        int keptTvq = tvqerrno, keptTq = tqerrno;
        tq_syslog(LOG_DEBUG, "%s: authTicketTokens_() failed, tvqerrno=%d tqerrno=%d", kFn, tvqerrno,
                  tqerrno);
        makeCleanToRunXpostsend("-1", "");
        if (runXpostsend(sub) < 0)
            tq_syslog(LOG_DEBUG, "%s: %s() failed, %s.", kFn, "runXpostsend", "jobSubmissionRequest");
        failAfterXsend();
        tvqerrno = keptTvq;
        tqerrno = keptTq;
        return -1;
    }
    struct lenData tgt = {0, nullptr};
    getUserTGT(&tgt);
    std::unique_ptr<char, decltype(&free)> tgtOwner(tgt.data, free);
    req.tgtLen = tgt.len;
    req.tgtData = tgt.data;

    int tries = kUnlimitedTries;
    if (const char *t = getenv("TVQ_NTRIES")) tries = atoi(t);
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
    const bool restart = (sub->options & SUB_RESTART) != 0;
    int64_t jobId = -1;
    int masterRetries = kMasterRetries;
    int iowellSock = -1;
    bool interactiveDone = false, waitDone = false;
    char spool[2][TVQ_SPOOL_NAME_LEN];
    struct lenData jf = {0, nullptr};
    /* Spooling the command points the record's command at the spooled
     * copy.  A failed pass removes that copy, so the next pass, and a retry
     * of the whole submission, must start again from the user's own
     * program: the command is put back before each further pass and at the
     * end. */
    bool spoolsCommand = (sub->options2 & SUB2_JOB_CMD_SPOOL) && !(sub->options & SUB_MODIFY) && sub->command;
    char *userCommand = spoolsCommand ? sub->command : nullptr;
    std::string userCommandText = userCommand != nullptr ? userCommand : "";
    auto restoreCommand = [&]() {
        if (userCommand == nullptr) return;
        if (sub->command != userCommand) {
            free(sub->command); /* the grown text the spooling made */
            sub->command = userCommand;
        }
        memcpy(userCommand, userCommandText.c_str(), userCommandText.size() + 1); /* it held this text */
    };
    for (int pass = 0;; pass++) {
        if (pass > 0) restoreCommand();
        if (tries != kUnlimitedTries) tries--;
        jobId = -1;
        spool[0][0] = spool[1][0] = '\0';
        char *resBuf = nullptr;
        req.command = cmdBuf;
        req.resReq = nullptr;
        bool sent = false;
        /* A restart writes its own job file and sends its own request. */
        if (restart) jobId = sudIvidadi(sub, &req, reply, &auth, 1, copyMode);
        while (!restart) {
            if ((sub->options & SUB_RES_REQ) && sub->resReq != nullptr) {
                resBuf = static_cast<char *>(calloc(strlen(sub->resReq) + 1, 1));
                if (resBuf == nullptr) {
                    tvqerrno = TVQE_NO_MEM;
                    break;
                }
                req.resReq = resBuf;
            }
            if (getOtherParams(sub, &req, reply, &auth, spool) < 0) {
                tq_syslog(LOG_DEBUG, "%s: getOtherParams() failed, tvqerrno=%d tqerrno=%d errno=%d",
                          "subJob()", tvqerrno, tqerrno, errno);
                break;
            }
            if (sub->subEnvVars != nullptr && processEnvVarRequest(sub->subEnvVars) < 0) break;
            if (createJobInfoFile(sub, &jf) < 0) {
                tq_syslog(LOG_DEBUG, "%s: createJobInfoFile() failed, tvqerrno=%d", kFn, tvqerrno);
                break;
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
                if (iowellSock >= 0) close(iowellSock);
                iowellSock = createSocketWithNewPort(&port);
                if (iowellSock < 0) {
                    tq_syslog(LOG_DEBUG, "%s: createIowellSock() failed, tvqerrno=%d tqerrno=%d", kFn,
                              tvqerrno, tqerrno);
                    break;
                }
                req.iowellPort = port;
            }
            req.jobFileData = jf.data;
            req.jobFileDataLen = jf.len;
            jobId = send_batch(&req, reply, &auth);
            free(jf.data);
            jf.data = nullptr;
            jf.len = 0;
            req.jobFileData = nullptr;
            req.jobFileDataLen = 0;
            if (jobId < 1) break;
            sent = true;
            break;
        }

        if (sent) {
            if (req.options & SUB_INTERACTIVE) {
                sigset_t s;
                sigemptyset(&s);
                sigaddset(&s, SIGINT);
                sigprocmask(SIG_BLOCK, &s, nullptr);
            }
            if (getenv("JSEND_QUIET") == nullptr) postSubMsg(sub, jobId, reply);
            if (req.options & SUB_INTERACTIVE) {
                const char *fdText = getenv("JOBID_FD");
                if (fdText == nullptr) {
                    interactiveDone = true;
                } else {
                    int fd = atoi(fdText);
                    int64_t id = jobId;
                    int32_t answer = 0;
                    if (write(fd, &id, sizeof id) == (ssize_t)sizeof id &&
                        read(fd, &answer, sizeof answer) == (ssize_t)sizeof answer) {
                        close(fd);
                        interactiveDone = true;
                    }
                }
            } else if (req.options2 & SUB2_BLOCK) {
                waitDone = true;
            }
        }
        if (!interactiveDone && !waitDone) {
            if (jobId < 0) {
                for (int i = 0; i < 2; i++) {
                    std::string holder;
                    if (spool[i][0] != '\0' && !subRemoveSpooled(spool[i], &holder))
                        fprintf(
                            stderr,
                            "Submission failed, and the spooled file <%s> can not be removed on host <%s>, "
                            "please manually remove it",
                            spool[i], holder.c_str());
                }
            }
            free(jf.data);
            jf.data = nullptr;
            jf.len = 0;
            if (processEnvVarTable.slotPtr) h_delTab_(&processEnvVarTable);
        }
        if ((req.options3 & SUB3_JOB_REQUEUE) && req.requeueEValues && *req.requeueEValues) {
            free(req.requeueEValues);
            req.requeueEValues = nullptr;
            free(req.requeue.reqValues);
            req.requeue.reqValues = nullptr;
        }
        /* What the request filler took on the heap for this attempt. */
        if (req.resReq != resBuf) free(req.resReq);
        free(resBuf);
        req.resReq = nullptr;
        free(req.allocHostfilePath);
        req.allocHostfilePath = nullptr;
        freeAllocHostInfo(&req.allocHosts);
        free(req.dataGrp);
        req.dataGrp = nullptr;
        if (interactiveDone || waitDone) break;

        if (jobId < 0 && tries >= 1 && masterRetries > 0) {
            int e = tvqerrno;
            if (e == TVQE_PEND_JOB_THRESHOLD || e == TVQE_ACTIVE_JOB_THRESHOLD ||
                e == TVQE_PEND_SLOTS_THRESHOLD) {
                if (getenv("JSEND_QUIET_INFO") == nullptr) {
                    sub_perror(reply->badJobName);
                    fprintf(stderr, ". Retrying in %d seconds...\n", reply->badReqIndx);
                }
                tvqSleep_((unsigned)(reply->badReqIndx > 0 ? reply->badReqIndx : 0));
                free(reply->badJobName);
                reply->badJobName = nullptr;
                continue;
            }
            if ((e == TVQE_NON_TAV_HOST || e == TVQE_HUB_INTERNAL) && subCachedMasterName != nullptr) {
                free(subCachedMasterName);
                subCachedMasterName = nullptr;
                free(cachedMasterName);
                cachedMasterName = nullptr;
                if (masterCacheFileInUse()) delCachedFile();
                masterRetries--;
                free(reply->badJobName);
                reply->badJobName = nullptr;
                continue;
            }
        }
        break;
    }

    if (interactiveDone) {
        struct stat st;
        int tty = isatty(0);
        off_t pos = lseek(0, 0, SEEK_CUR);
        if (pos < 0)
            tq_syslog(LOG_DEBUG, "%s: tty <%d>, pos <%d>, err <%d - %s>", kFn, tty, (int)pos, errno,
                      strerror(errno));
        else
            tq_syslog(LOG_DEBUG, "%s: tty <%d>, pos <%d>", kFn, tty, (int)pos);
        if (!tty && (pos >= 1 || (pos < 0 && (sub->options4 & SUB4_SCRIPT_FROM_STDIN)))) {
            int t = open("/dev/tty", O_RDONLY);
            if (t >= 0 && t != 0) {
                dup2(t, 0);
                close(t);
            }
        }
        (void)st;
    }
    if (interactiveDone || waitDone) {
        subPostRun(sub, jobId, reply->queue, "runXpostsendAndStartIowell");
        startIowell(sub, iowellSock, jobId);
    }
    if (iowellSock >= 0) close(iowellSock);

    subPostRun(sub, jobId, reply->queue, kFn);
    restoreCommand();
    clearXsendEnvs(nullptr);
    freeRequestStrings();
    if (queueFromDefault) {
        if (copyMode) free(sub->queue);
        sub->queue = nullptr;
        sub->options &= ~SUB_QUEUE;
    }
    resetModifyVars();
    return jobId;
}
