/* The submission record's tables, its deep copy and its free. */
#include "batch/tvq.submit/tvq.submit.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "base/base.h"
#include "base/lib/lib.log.h"

const char *const subRLimitName[TVQ_SUB_NLIMITS] = {
    "TVQ_SUB_RLIMIT_CPU",  "TVQ_SUB_RLIMIT_FSIZE", "TVQ_SUB_RLIMIT_DATA",    "TVQ_SUB_RLIMIT_STACK",
    "TVQ_SUB_RLIMIT_CORE", "TVQ_SUB_RLIMIT_RSS",   "TVQ_SUB_RLIMIT_NOFILE",  "TVQ_SUB_RLIMIT_OPEN_MAX",
    "TVQ_SUB_RLIMIT_SWAP", "TVQ_SUB_RLIMIT_RUN",   "TVQ_SUB_RLIMIT_PROCESS", "TVQ_SUB_RLIMIT_THREAD"};

/* The open-file and swap rows have no message name of their own. */
const char subRLimitText[TVQ_SUB_NLIMITS][TVQ_SUB_LIMIT_TEXT_LEN] = {
    "CPULIMIT", "FILELIMIT", "DATALIMIT", "STACKLIMIT", "CORELIMIT",    "MEMLIMIT",
    "",         "",          "",          "RUNLIMIT",   "PROCESSLIMIT", "THREADLIMIT"};

#define F(field) ((int64_t)offsetof(struct submit, field))
#define NONE ((int64_t)-1)

const struct subParamRow jobSubReqParams[TVQ_SUB_NPARAMS + 1] = {
    {"TVQ_SUB_JOB_NAME", SUBPARAM_OPT_STR, F(jobName), SUB_JOB_NAME},
    {"TVQ_SUB_QUEUE", SUBPARAM_OPT_STR, F(queue), SUB_QUEUE},
    {"TVQ_SUB_IN_FILE", SUBPARAM_OPT_STR, F(inFile), SUB_IN_FILE},
    {"TVQ_SUB_OUT_FILE", SUBPARAM_OPT_STR, F(outFile), SUB_OUT_FILE},
    {"TVQ_SUB_ERR_FILE", SUBPARAM_OPT_STR, F(errFile), SUB_ERR_FILE},
    {"TVQ_SUB_EXCLUSIVE", SUBPARAM_OPT_FLAG, NONE, SUB_EXCLUSIVE},
    {"TVQ_SUB_NOTIFY_END", SUBPARAM_OPT_FLAG, NONE, SUB_NOTIFY_END},
    {"TVQ_SUB_NOTIFY_BEGIN", SUBPARAM_OPT_FLAG, NONE, SUB_NOTIFY_BEGIN},
    {"TVQ_SUB_USER_GROUP", SUBPARAM_OPT_STR, F(userGroup), SUB_USER_GROUP},
    {"TVQ_SUB_CHKPNT_PERIOD", SUBPARAM_OPT_INT, F(chkpntPeriod), SUB_CHKPNT_PERIOD},
    {"TVQ_SUB_CHKPNT_DIR", SUBPARAM_OPT_STR, F(chkpntDir), SUB_CHKPNT_DIR},
    {"TVQ_SUB_RESTART_FORCE", SUBPARAM_OPT_FLAG, NONE, SUB_RESTART_FORCE},
    {"TVQ_SUB_RESTART", SUBPARAM_OPT_FLAG, NONE, SUB_RESTART},
    {"TVQ_SUB_RERUNNABLE", SUBPARAM_RERUNNABLE, NONE, SUB_RERUNNABLE},
    {"TVQ_SUB_WINDOW_SIG", SUBPARAM_OPT_FLAG, NONE, SUB_WINDOW_SIG},
    {"TVQ_SUB_HOST_SPEC", SUBPARAM_OPT_STR, F(hostSpec), SUB_HOST_SPEC},
    {"TVQ_SUB_DEPEND_COND", SUBPARAM_OPT_STR, F(dependCond), SUB_DEPEND_COND},
    {"TVQ_SUB_RES_REQ", SUBPARAM_OPT_STR, F(resReq), SUB_RES_REQ},
    {"TVQ_SUB_PRE_EXEC", SUBPARAM_OPT_STR, F(preExecCmd), SUB_PRE_EXEC},
    {"TVQ_SUB_LOGIN_SHELL", SUBPARAM_OPT_STR, F(loginShell), SUB_LOGIN_SHELL},
    {"TVQ_SUB_MAIL_USER", SUBPARAM_OPT_STR, F(mailUser), SUB_MAIL_USER},
    {"TVQ_SUB_MODIFY", SUBPARAM_OPT_FLAG, NONE, SUB_MODIFY},
    {"TVQ_SUB_MODIFY_ONCE", SUBPARAM_OPT_FLAG, NONE, SUB_MODIFY_ONCE},
    {"TVQ_SUB_PROJECT_NAME", SUBPARAM_OPT_STR, F(projectName), SUB_PROJECT_NAME},
    {"TVQ_SUB_INTERACTIVE", SUBPARAM_OPT_FLAG, NONE, SUB_INTERACTIVE},
    {"TVQ_SUB_PTY", SUBPARAM_OPT_FLAG, NONE, SUB_PTY},
    {"TVQ_SUB_PTY_SHELL", SUBPARAM_OPT_FLAG, NONE, SUB_PTY_SHELL},
    {"TVQ_SUB_TIME_EVENT", SUBPARAM_OPT_STR, F(timeEvent), SUB_TIME_EVENT},
    {"TVQ_SUB_HOSTS", SUBPARAM_HOSTS, F(askedHosts), SUB_HOST},
    {"TVQ_SUB_EXCEPTION", SUBPARAM_OPT_STR, F(exceptList), SUB_EXCEPT},
    {"TVQ_SUB_HOLD", SUBPARAM_OPT2_FLAG, NONE, SUB2_HOLD},
    {"TVQ_SUB2_JOB_PRIORITY", SUBPARAM_OPT2_INT, F(userPriority), SUB2_JOB_PRIORITY},
    {"TVQ_SUB_JOB_WARNING_ACTION", SUBPARAM_OPT2_STR, F(warningAction), SUB2_WARNING_ACTION},
    {"TVQ_SUB_JOB_ACTION_WARNING_TIME", SUBPARAM_OPT2_INT, F(warningTimePeriod), SUB2_WARNING_TIME_PERIOD},
    {"TVQ_SUB2_JOB_GROUP", SUBPARAM_OPT2_STR, F(jobGroup), SUB2_JOB_GROUP},
    {"TVQ_SUB2_SLA", SUBPARAM_OPT2_STR, F(sla), SUB2_SLA},
    {"TVQ_SUB2_LICENSE_PROJECT", SUBPARAM_OPT2_STR, F(licenseProject), SUB2_LICENSE_PROJECT},
    {"TVQ_SUB3_APP", SUBPARAM_OPT3_STR, F(app), SUB3_APP},
    {"TVQ_SUB3_ABSOLUTE_PRIORITY", SUBPARAM_OPT3_STR, F(apsString), SUB3_ABSOLUTE_PRIORITY},
    {"TVQ_SUB3_POST_EXEC", SUBPARAM_OPT3_STR, F(postExecCmd), SUB3_POST_EXEC},
    {"TVQ_SUB3_USER_SHELL_LIMITS", SUBPARAM_OPT3_FLAG, NONE, SUB3_USER_SHELL_LIMITS},
    {"TVQ_SUB3_CWD", SUBPARAM_OPT3_STR, F(cwd), SUB3_CWD},
    {"TVQ_SUB3_RUNTIME_ESTIMATION", SUBPARAM_OPT3_INT, F(runtimeEstimation), SUB3_RUNTIME_ESTIMATION},
    {"TVQ_SUB3_JOB_REQUEUE", SUBPARAM_OPT3_STR, F(requeueEValues), SUB3_JOB_REQUEUE},
    {"TVQ_SUB2_USE_RSV", SUBPARAM_OPT2_STR, F(rsvId), SUB2_USE_RSV},
    {"TVQ_SUB_RLIMIT_CPU", SUBPARAM_RLIMIT, 0, NONE},
    {"TVQ_SUB_RLIMIT_FSIZE", SUBPARAM_RLIMIT, 1, NONE},
    {"TVQ_SUB_RLIMIT_DATA", SUBPARAM_RLIMIT, 2, NONE},
    {"TVQ_SUB_RLIMIT_STACK", SUBPARAM_RLIMIT, 3, NONE},
    {"TVQ_SUB_RLIMIT_CORE", SUBPARAM_RLIMIT, 4, NONE},
    {"TVQ_SUB_RLIMIT_RSS", SUBPARAM_RLIMIT, 5, NONE},
    {"TVQ_SUB_RLIMIT_NOFILE", SUBPARAM_RLIMIT, 6, NONE},
    {"TVQ_SUB_RLIMIT_OPEN_MAX", SUBPARAM_RLIMIT, 7, NONE},
    {"TVQ_SUB_RLIMIT_SWAP", SUBPARAM_RLIMIT, 8, NONE},
    {"TVQ_SUB_RLIMIT_RUN", SUBPARAM_RLIMIT, 9, NONE},
    {"TVQ_SUB_RLIMIT_PROCESS", SUBPARAM_RLIMIT, 10, NONE},
    {"TVQ_SUB_RLIMIT_THREAD", SUBPARAM_RLIMIT, 11, NONE},
    {"TVQ_SUB_NUM_PROCESSORS", SUBPARAM_TASKS, F(numProcessors), TVQ_SUB_DEFAULT_TASKS},
    {"TVQ_SUB_MAX_NUM_PROCESSORS", SUBPARAM_TASKS, F(maxNumProcessors), TVQ_SUB_DEFAULT_TASKS},
    {"TVQ_SUB_NUM_TASKS", SUBPARAM_TASKS, F(numProcessors), TVQ_SUB_DEFAULT_TASKS},
    {"TVQ_SUB_MAX_NUM_TASKS", SUBPARAM_TASKS, F(maxNumProcessors), TVQ_SUB_DEFAULT_TASKS},
    {"TVQ_SUB_BEGIN_TIME", SUBPARAM_TIME, F(beginTime), 0},
    {"TVQ_SUB_TERM_TIME", SUBPARAM_TIME, F(termTime), 0},
    {"TVQ_SUB_COMMAND_LINE", SUBPARAM_OPT_STR, F(command), 0},
    {"TVQ_SUB3_INIT_CHKPNT_PERIOD", SUBPARAM_OPT3_INT, F(initChkpntPeriod), SUB3_INIT_CHKPNT_PERIOD},
    {"TVQ_SUB3_MIG", SUBPARAM_OPT3_INT, F(migThreshold), SUB3_MIG_THRESHOLD},
    {"TVQ_SUB3_RUNTIME_ESTIMATION_ACC", SUBPARAM_OPT3_INT, F(runtimeEstimation),
     SUB3_RUNTIME_ESTIMATION | SUB3_RUNTIME_ESTIMATION_ACC},
    {"TVQ_SUB3_RUNTIME_ESTIMATION_PERC", SUBPARAM_OPT3_INT, F(runtimeEstimation),
     SUB3_RUNTIME_ESTIMATION | SUB3_RUNTIME_ESTIMATION_PERC},
    {"TVQ_SUB3_INTERACTIVE_SSH", SUBPARAM_OPT3_FLAG, NONE, SUB3_INTERACTIVE_SSH},
    {"TVQ_SUB3_XJOB_SSH", SUBPARAM_OPT3_FLAG, NONE, SUB3_XJOB_SSH},
    {"TVQ_SUB3_AUTO_RESIZABLE", SUBPARAM_OPT3_FLAG, NONE, SUB3_AUTO_RESIZABLE},
    {"TVQ_SUB3_RESIZE_NOTIFY_CMD", SUBPARAM_OPT3_STR, F(notifyCmd), SUB3_NOTIFY_CMD},
    {"TVQ_SUB3_INTERACTIVE_TTY", SUBPARAM_OPT3_FLAG, NONE, SUB3_INTERACTIVE_TTY},
    {"TVQ_SUB3_XFJOB", SUBPARAM_OPT3_FLAG, NONE, SUB3_XFJOB},
    {"TVQ_SUB3_XFJOB_EXCLUSIVE", SUBPARAM_OPT3_FLAG, NONE, SUB3_XFJOB_EXCLUSIVE},
    {"TVQ_SUB_JOB_DESCRIPTION", SUBPARAM_OPT3_STR, F(jobDescription), SUB3_JOB_DESCRIPTION},
    {"TVQ_SUB4_ZQ_MTYPE_VM", SUBPARAM_OPT4_FLAG, NONE, SUB4_ZQ_MTYPE_VM},
    {"TVQ_SUB4_ZQ_MTYPE_PM", SUBPARAM_OPT4_FLAG, NONE, SUB4_ZQ_MTYPE_PM},
    {"TVQ_SUB4_ZQ_MTYPE_ANY", SUBPARAM_OPT4_FLAG, NONE, SUB4_ZQ_MTYPE_ANY},
    {"TVQ_SUB4_ZQ_PREEMPTACTION_VM", SUBPARAM_OPT4_STR, F(zqVmActions), SUB4_ZQ_PREEMPTACTION_VM},
    {"TVQ_SUB4_ZQ_TEMPLATE", SUBPARAM_OPT4_STR, F(zqTmpls), SUB4_ZQ_TEMPLATE},
    {"TVQ_SUB4_ZQ_MIGRATABLE", SUBPARAM_OPT4_FLAG, NONE, SUB4_ZQ_MIGRATABLE},
    {"TVQ_SUB4_ZQ_NOT_MIGRATABLE", SUBPARAM_OPT4_FLAG, NONE, SUB4_ZQ_NOT_MIGRATABLE},
    {"TVQ_NOQ_SUB_CLUSTERS", SUBPARAM_OPT4_STR, F(askedClusters), SUB4_CLUSTERS},
    {"TVQ_SUB4_OUTDIR", SUBPARAM_OPT4_STR, F(outdir), SUB4_OUTDIR},
    {"TVQ_SUB4_NETWORK", SUBPARAM_OPT4_STR, F(networkReq), SUB4_NETWORK},
    {"TVQ_SUB_FREQUENCY", SUBPARAM_OPT4_EXT, NONE, SUB4_FREQUENCY},
    {"TVQ_SUB_ENERGY_POLICY_DATA", SUBPARAM_OPT4_EXT, NONE, SUB4_ENERGY_POLICY_DATA},
    {"TVQ_SUB_ENERGY_POLICY", SUBPARAM_OPT4_EXT, NONE, SUB4_ENERGY_POLICY},
    {"TVQ_SUB4_ORPHAN_TERM_NO_WAIT", SUBPARAM_OPT4_FLAG, NONE, SUB4_ORPHAN_TERM_NO_WAIT},
    {"TVQ_SUB4_HOST_FILE", SUBPARAM_OPT4_STR, F(hostFile), SUB4_HOST_FILE},
    {"TVQ_SUB_MEM_SWAP_HOST_LIMIT", SUBPARAM_OPT4_FLAG, NONE, SUB4_MEM_SWAP_HOST_LIMIT},
    {"TAV_SUB4_SUB_ENV_VARS", SUBPARAM_OPT4_STR, F(subEnvVars), SUB4_SUB_ENV_VARS},
    {"TVQ_SUB4_DATA_REQ", SUBPARAM_OPT4_STR, F(dataReq), SUB4_DATA_REQ},
    {"TVQ_SUB4_DATA_USER_GROUP", SUBPARAM_OPT4_STR, F(dataGrp), SUB4_DATA_USER_GROUP},
    {"TVQ_SUB4_COLLECT_ENERGY_USAGE", SUBPARAM_OPT4_EXT, NONE, SUB4_COLLECT_ENERGY_USAGE},
    {"TVQ_SUB4_PEND_TIME_LIMIT", SUBPARAM_OPT4_EXT, NONE, SUB4_PEND_TIME_LIMIT},
    {"TVQ_SUB4_ELIGIBLE_PEND_TIME_LIMIT", SUBPARAM_OPT4_EXT, NONE, SUB4_ELIGIBLE_PEND_TIME_LIMIT},
    {"TVQ_SUB4_GPU_REQ", SUBPARAM_OPT4_EXT, NONE, SUB4_GPU_REQ},
    {"TVQ_SUB5_KUZ", SUBPARAM_OPT5_EXT_YND, SUBEXT_KUZ, SUB5_KUZ},
    {"TVQ_SUB5_STEP_CGROUP", SUBPARAM_OPT5_EXT_YND, SUBEXT_STEP_CGROUP, SUB5_STEP_CGROUP},
    {"TVQ_SUB5_CORE_ISOLATION", SUBPARAM_OPT5_EXT_NUM, SUBEXT_CORE_ISOLATION, SUB5_CORE_ISOLATION},
    {"TVQ_SUB5_CN_MEM", SUBPARAM_OPT5_EXT_NUM, SUBEXT_CN_MEM, SUB5_CN_MEM},
    {"TVQ_SUB5_ALLOC_FLAGS", SUBPARAM_OPT5_EXT_TEXT, SUBEXT_ALLOC_FLAGS, SUB5_ALLOC_FLAGS},
    {"TVQ_SUB4_STAGE", SUBPARAM_OPT4_EXT, NONE, SUB4_STAGE},
    {"TVQ_SWITCH_QUEUE", SUBPARAM_OPT_STR, F(queue), SUB_QUEUE},
    {"TVQ_SUB5_SMT", SUBPARAM_OPT5_EXT_NUM, SUBEXT_SMT, SUB5_SMT},
    {"TVQ_SUB6_NOTIFY_EXIT", SUBPARAM_OPT6_FLAG, NONE, SUB6_NOTIFY_EXIT},
    {"TVQ_SUB6_JOBAFF", SUBPARAM_OPT6_EXT, SUBEXT_JOBAFF, SUB6_JOBAFF},
    {"TVQ_SUB6_RC_ACCOUNT", SUBPARAM_OPT6_EXT, SUBEXT_RC_ACCOUNT, SUB6_RC_ACCOUNT},
    {nullptr, 0, 0, 0}};

#undef F
#undef NONE

char *submit::*const subOwnedStrings[] = {
    &submit::jobName,    &submit::queue,          &submit::resReq,        &submit::hostSpec,
    &submit::dependCond, &submit::timeEvent,      &submit::inFile,        &submit::outFile,
    &submit::errFile,    &submit::command,        &submit::newCommand,    &submit::chkpntDir,
    &submit::preExecCmd, &submit::mailUser,       &submit::projectName,   &submit::loginShell,
    &submit::userGroup,  &submit::exceptList,     &submit::rsvId,         &submit::jobGroup,
    &submit::sla,        &submit::extsched,       &submit::warningAction, &submit::licenseProject,
    &submit::app,        &submit::jsdlDoc,        &submit::apsString,     &submit::postExecCmd,
    &submit::cwd,        &submit::requeueEValues, &submit::notifyCmd,     &submit::jobDescription,
    &submit::flow_id,    &submit::outdir,         &submit::zqTmpls,       &submit::zqVmActions,
    &submit::networkReq, &submit::hostFile,       &submit::subEnvVars,    &submit::dataReq,
    &submit::dataGrp};

namespace {

void freeStrings(char **array, int count) {
    if (array == nullptr) return;
    for (int i = 0; i < count; i++)
        free(array[i]);
    free(array);
}

/* A copy of count strings (null entries stay null); null when storage runs
 * out. */
char **copyStrings(char *const *src, int count) {
    char **dst = (char **)calloc((size_t)count, sizeof *dst);
    if (dst == nullptr) return nullptr;
    for (int i = 0; i < count; i++) {
        if (src[i] == nullptr) continue;
        if ((dst[i] = strdup(src[i])) == nullptr) {
            freeStrings(dst, i);
            return nullptr;
        }
    }
    return dst;
}

void freeXf(struct xFile *xf, int count) {
    if (xf == nullptr) return;
    for (int i = 0; i < count; i++) {
        free(xf[i].subFn);
        free(xf[i].execFn);
    }
    free(xf);
}

struct xFile *copyXf(const struct xFile *src, int count) {
    struct xFile *dst = (struct xFile *)calloc((size_t)count, sizeof *dst);
    if (dst == nullptr) return nullptr;
    for (int i = 0; i < count; i++) {
        dst[i].options = src[i].options;
        if ((src[i].subFn != nullptr && (dst[i].subFn = strdup(src[i].subFn)) == nullptr) ||
            (src[i].execFn != nullptr && (dst[i].execFn = strdup(src[i].execFn)) == nullptr)) {
            freeXf(dst, i + 1);
            return nullptr;
        }
    }
    return dst;
}

/* Makes every field that *req shares with the caller private; on failure
 * the fields already replaced stay private and the rest still point at the
 * caller's storage (the caller restores *req from its plain copy). */
bool copyOwned(struct submit *req, struct submit *done) {
    for (char *submit::*f : subOwnedStrings) {
        if (req->*f == nullptr) continue;
        char *copy = strdup(req->*f);
        if (copy == nullptr) return false;
        req->*f = copy;
        done->*f = copy;
    }
    if (req->armCorrelator != nullptr) {
        char *copy = (char *)malloc(TVQ_SUB_ARM_CORRELATOR_LEN);
        if (copy == nullptr) return false;
        memcpy(copy, req->armCorrelator, TVQ_SUB_ARM_CORRELATOR_LEN);
        req->armCorrelator = done->armCorrelator = copy;
    }
    if (req->numAskedHosts > 0 && req->askedHosts != nullptr) {
        char **copy = copyStrings(req->askedHosts, req->numAskedHosts);
        if (copy == nullptr) return false;
        req->askedHosts = done->askedHosts = copy;
        done->numAskedHosts = req->numAskedHosts;
    }
    if (req->numAskedClusters > 0 && req->askedClusters != nullptr) {
        char **copy = copyStrings(req->askedClusters, req->numAskedClusters);
        if (copy == nullptr) return false;
        req->askedClusters = done->askedClusters = copy;
        done->numAskedClusters = req->numAskedClusters;
    }
    if (req->nxf > 0 && req->xf != nullptr) {
        struct xFile *copy = copyXf(req->xf, req->nxf);
        if (copy == nullptr) return false;
        req->xf = done->xf = copy;
        done->nxf = req->nxf;
    }
    if (req->submitExt != nullptr) {
        submit_ext *copy = copySubmitExt(req->submitExt);
        if (copy == nullptr) return false;
        req->submitExt = done->submitExt = copy;
    }
    return true;
}

} // namespace

int saveAndChangeJobSubReq(struct submit *req, struct submit *saved) {
    if (req == nullptr || saved == nullptr) return -1;
    *saved = *req;
    /* done holds only the private copies made so far, so that a failure
     * frees those and never the caller's storage. */
    struct submit done;
    memset(&done, 0, sizeof done);
    if (!copyOwned(req, &done)) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "saveAndChangeJobSubReq", "malloc");
        freeMemoryJobSubReq(&done);
        *req = *saved;
        return -1;
    }
    return 0;
}

void freeMemoryJobSubReq(struct submit *req) {
    if (req == nullptr) return;
    for (char *submit::*f : subOwnedStrings)
        FREEUP(req->*f);
    FREEUP(req->armCorrelator);
    if (req->numAskedHosts > 0) freeStrings(req->askedHosts, req->numAskedHosts);
    req->askedHosts = nullptr;
    if (req->numAskedClusters > 0) freeStrings(req->askedClusters, req->numAskedClusters);
    req->askedClusters = nullptr;
    if (req->nxf > 0) freeXf(req->xf, req->nxf);
    req->xf = nullptr;
    freeSubmitExt(&req->submitExt);
    req->submitExt = nullptr;
}
