/* Stand-ins of one submission; see standin.subsend.h for what replaces
 * each of them. */
#include "batch/standin.subsend.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xprog.h"
#include "batch/tvq.error.h"
#include "batch/tvq.subjob.h"
#include "batch/tvq.xdr.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace tvqSsStandin {

namespace {

char emptyText[] = "";

} // namespace

int getOtherParams(struct submit *sub, struct submitReq *req, struct submitReply *, struct tavAuth *,
                   char spoolNames[2][TVQ_SPOOL_NAME_LEN]) {
    if (sub == nullptr || req == nullptr || req->command == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    (void)spoolNames;
    /* What needs the real unit's checks and copies is refused, not faked. */
    if ((sub->options2 & (SUB2_IN_FILE_SPOOL | SUB2_JOB_CMD_SPOOL)) || (sub->options & SUB_CHKPNT_DIR) ||
        (sub->options & SUB_OTHER_FILES) || (sub->options4 & SUB4_HOST_FILE) ||
        (sub->options4 & SUB4_STAGE)) {
        tvqerrno = TVQE_INTERNAL;
        return -1;
    }
    auto text = [](char *v, int bit, int options) -> char * {
        return (options & bit) && v != nullptr ? v : emptyText;
    };
    req->jobName = text(sub->jobName, SUB_JOB_NAME, sub->options);
    req->inFile = text(sub->inFile, SUB_IN_FILE, sub->options);
    req->outFile = text(sub->outFile, SUB_OUT_FILE, sub->options);
    req->errFile = text(sub->errFile, SUB_ERR_FILE, sub->options);
    req->mailUser = text(sub->mailUser, SUB_MAIL_USER, sub->options);
    req->projectName = text(sub->projectName, SUB_PROJECT_NAME, sub->options);
    req->loginShell = text(sub->loginShell, SUB_LOGIN_SHELL, sub->options);
    /* The caller gave a buffer of the requirement's length plus one. */
    if (req->resReq != nullptr && sub->resReq != nullptr && (sub->options & SUB_RES_REQ))
        memcpy(req->resReq, sub->resReq, strlen(sub->resReq) + 1);
    if (sub->command == nullptr || !subCommandFirstWordOk(sub->command)) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    std::string cmd = subJoinLines(subJobText(sub->command));
    if (cmd.size() >= TVQ_SPOOL_NAME_LEN) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    memcpy(req->command, cmd.c_str(), cmd.size() + 1);
    static char host[256];
    const char *me = tq_getmyhostname2();
    snprintf(host, sizeof host, "%s", me ? me : "");
    req->fromHost = host;
    static char home[256];
    const char *h = getenv("HOME");
    snprintf(home, sizeof home, "%s", h ? h : "");
    req->subHomeDir = home;
    req->submitTime = time(nullptr);
    mode_t m = umask(022);
    umask(m);
    req->umask = (int)m;
    char **fields[] = {&req->jobName,          &req->queue,         &req->resReq,         &req->hostSpec,
                       &req->dependCond,       &req->timeEvent,     &req->subHomeDir,     &req->inFile,
                       &req->outFile,          &req->errFile,       &req->inFileSpool,    &req->commandSpool,
                       &req->chkpntDir,        &req->jobFile,       &req->fromHost,       &req->cwd,
                       &req->preExecCmd,       &req->mailUser,      &req->projectName,    &req->loginShell,
                       &req->schedHostType,    &req->userGroup,     &req->exceptList,     &req->rsvId,
                       &req->extsched,         &req->warningAction, &req->jobGroup,       &req->sla,
                       &req->licenseProject,   &req->app,           &req->apsString,      &req->postExecCmd,
                       &req->requeueEValues,   &req->notifyCmd,     &req->jobDescription, &req->flow_id,
                       &req->subcwd,           &req->outdir,        &req->zqTmpls,        &req->zqVmActions,
                       &req->allocHostfilePath};
    for (char **f : fields)
        if (*f == nullptr) *f = emptyText;
    return 0;
}

int runBatchXsend(struct lenData *out, struct submit *sub, int) {
    if (out == nullptr || sub == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    setenv("TVQ_SUB_ABORT_VALUE", "97", 1);
    int rc = runXSendall_(out, nullptr);
    if (rc == -2) {
        tvqerrno = 120; /* request aborted by xsend */
        for (const char *v : {"TVQ_SUB_MODIFY_FILE", "TVQ_SUB_MODIFY_ENVFILE"}) {
            const char *p = getenv(v);
            if (p && *p) unlink(p);
        }
        return -1;
    }
    return 0;
}

int subIntegrityDigest(struct submitReq *, struct tavAuth *) {
    tq_syslog(LOG_ERR, "%s: the request integrity digest is not available", "send_batch");
    tvqerrno = TVQE_INTERNAL;
    return -1;
}

int selectSection(const char *resReq, std::string *select) {
    std::string s = resReq ? resReq : "";
    size_t i = s.find_first_not_of(' ');
    if (i != std::string::npos && s.compare(i, 7, "select[") == 0) {
        int depth = 0;
        for (size_t j = i + 6; j < s.size(); j++) {
            if (s[j] == '[') depth++;
            if (s[j] == ']' && --depth == 0) {
                *select = s.substr(i + 7, j - i - 7);
                return 0;
            }
        }
        return -1;
    }
    size_t end = std::string::npos;
    for (const char *kw : {"order[", "rusage[", "span[", "same[", "cu[", "affinity["}) {
        size_t k = s.find(kw);
        if (k != std::string::npos && (end == std::string::npos || k < end)) end = k;
    }
    *select = s.substr(0, end);
    return 0;
}

int restartJob(struct submit *, struct submitReq *) {
    tvqerrno = TVQE_INTERNAL;
    return -1;
}

} // namespace tvqSsStandin
