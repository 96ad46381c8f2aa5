/* The files, command and directories of a submission request: the part
 * that depends on the submitting user and the file system. */
#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "base/lib/lib.admin.h"
#include "base/lib/lib.hot.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.tasklist.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.params.h"
#include "batch/tvq.query/tvq.hostfile.h"
#include "batch/tvq.require/tvq.datareq.h"
#include "batch/tvq.require/tvq.requeue.h"
#include "batch/tvq.submit/tvq.subcheck.h"
#include "batch/tvq.submit/tvq.subcommon.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

const size_t PATH_MAX_LEN = 4094;    /* job name, standard files, notify command */
const size_t SPOOLED_MAX_LEN = 4095; /* spooled file names, working directory */
const size_t NAME_MAX_LEN = 511;     /* mail user, project name */
const size_t CHKPNT_DIR_MAX_LEN = 4000;
const size_t LOGIN_SHELL_MAX_LEN = 58;
const size_t HOME_MAX_LEN = 254;
const int ALL_TASKS = 2147483647;
/* A command run inside a version-control view starts with this text; the
 * job's program is the word after it. */
const char VIEW_PREFIX[] = "vanectl vanejoin -exec \"cd $TQ_SUBCWD;";

char emptyString[] = "";

int fail(int err) {
    if (err != 0) tvqerrno = err;
    return -1;
}

int tooLong(int err) {
    errno = ENAMETOOLONG;
    return fail(err);
}

/* A value that must be present when its option bit is set. */
int boundedField(char **dst, char *value, bool set, size_t max, int errLong) {
    if (!set) {
        *dst = emptyString;
        return 0;
    }
    if (value == nullptr) return fail(0);
    if (strlen(value) > max) return tooLong(errLong);
    *dst = value;
    return 0;
}

bool isYes(const char *v) {
    return v != nullptr && strcasecmp(v, "y") == 0;
}

/* Spooling into the default directory can be switched off; then the
 * cluster must name a job spool directory of its own. */
int spoolDirAllowed() {
    if (!isYes(tvqParams[TVQP_TVQ_DISABLE_DEFAULT_SPOOL_DIR].paramValue)) return 0;
    parameterInfo *params = tvq_parameterinfo(nullptr, nullptr, 0);
    const char *dir = params != nullptr ? params->jobSpoolDir : nullptr;
    if (dir == nullptr || dir[0] == '\0') return fail(TVQE_SPOOL_DIR_DISABLED);
    return 0;
}

/* Copies a file into the spool directory as the user; the spooled name
 * goes into buf (4096 bytes). */
int spoolInto(const char *file, int option, char *buf) {
    struct spoolFileInfo *info = chUserCopySpoolFile(file, option);
    if (info == nullptr) return -1;
    if (strlen(info->spoolFile) > SPOOLED_MAX_LEN) return tooLong(TVQE_SYS_CALL);
    strcpy(buf, info->spoolFile);
    return 0;
}

/* Copies text into a 4096-byte request buffer; refused rather than cut. */
int intoCommandBuffer(char *buf, const char *text) {
    if (buf == nullptr) return fail(TVQE_BAD_ARG);
    if (strlen(text) > SPOOLED_MAX_LEN) return tooLong(TVQE_SYS_CALL);
    strcpy(buf, text);
    return 0;
}

/* The program of the job: the first word of the command, or, for a command
 * run inside a view, the word after the view's prefix. */
std::string programName(const char *command) {
    size_t view = std::string_view(command).find(VIEW_PREFIX);
    if (view != std::string_view::npos) {
        const char *p = command + view + strlen(VIEW_PREFIX);
        while (*p == ' ')
            p++;
        return std::string(p, strcspn(p, " "));
    }
    int len = 0;
    const char *start = getCmdPathName_(command, &len);
    if (start == nullptr) return std::string();
    return std::string(start, (size_t)len > 4096 ? 4096 : (size_t)len);
}

int taskCounts(struct submit *sub, struct submitReq *req) {
    if (sub->numProcessors < 0 || sub->maxNumProcessors < sub->numProcessors) return fail(0);
    if (sub->numProcessors == 0 && sub->maxNumProcessors == 0) {
        sub->options2 |= SUB2_USE_DEF_PROCLIMIT;
        req->options2 |= SUB2_USE_DEF_PROCLIMIT;
    }
    if (sub->numProcessors == TVQ_SUB_DEFAULT_TASKS || sub->maxNumProcessors == TVQ_SUB_DEFAULT_TASKS) {
        req->numProcessors = TVQ_SUB_DEFAULT_TASKS;
        req->maxNumProcessors = TVQ_SUB_DEFAULT_TASKS;
    } else {
        req->numProcessors = sub->numProcessors != 0 ? sub->numProcessors : 1;
        req->maxNumProcessors = sub->maxNumProcessors != 0 ? sub->maxNumProcessors : 1;
    }
    return 0;
}

/* The command text of the request, and the modification's new command
 * joined the same way. */
int commandText(struct submit *sub, struct submitReq *req, std::string &jobText) {
    if (sub->command == nullptr) return fail(TVQE_EMPTY_JOB);
    jobText = subJobText(sub->command);
    std::string joined = subJoinLines(jobText);
    if (!subCommandFirstWordOk(sub->command)) return fail(TVQE_EMPTY_JOB);
    if (intoCommandBuffer(req->command, joined.c_str()) != 0) return -1;
    if (sub->options2 & SUB2_MODIFY_CMD) {
        if (!subCommandFirstWordOk(sub->newCommand)) return fail(TVQE_EMPTY_JOB);
        /* joining never lengthens a text, so it fits where it was */
        std::string newJoined = subJoinLines(sub->newCommand);
        strcpy(sub->newCommand, newJoined.c_str());
    }
    return 0;
}

/* Copies the job's program into the spool directory and, except for a
 * modification, points the record's command at the copy. */
int spoolCommand(struct submit *sub, struct submitReq *req, const std::string &jobText, char *spoolName) {
    if (spoolDirAllowed() != 0) return -1;
    bool modify = sub->options & SUB_MODIFY;
    const char *source = jobText.c_str();
    if (modify) {
        if (sub->newCommand == nullptr) return fail(TVQE_EMPTY_JOB);
        if (intoCommandBuffer(req->command, sub->newCommand) != 0) return -1;
        source = sub->newCommand;
    }
    int len = 0;
    const char *start = getCmdPathName_(source, &len);
    req->commandSpool = emptyString;
    if (start == nullptr || len >= 4096) return 0;
    std::string program(start, (size_t)len);
    if (spoolInto(program.c_str(), 1, spoolName) != 0) return -1;
    req->commandSpool = spoolName;
    if (modify) return 0;
    size_t size = strlen(sub->command) + strlen(spoolName) + 1;
    char *replaced = (char *)malloc(size);
    if (replaced == nullptr || replace1stCmd_(sub->command, spoolName, replaced, (int)size) != 0) {
        free(replaced);
        return fail(TVQE_NO_MEM);
    }
    if (strlen(replaced) <= strlen(sub->command)) {
        strcpy(sub->command, replaced);
        free(replaced);
    } else {
        /* Who owns the old text is the caller's business (a private copy
         * or the caller's own); it is left alone, not freed. */
        sub->command = replaced;
    }
    return 0;
}

/* The working directory: -cwd (or TVQ_JOB_CWD) absolute or relative to the
 * submission directory, then both directories relative to the home
 * directory when they lie below it. */
int workingDirectory(struct submit *sub, struct submitReq *req, const char *home) {
    if (!(sub->options3 & SUB3_CWD) && !(sub->options & (SUB_MODIFY | SUB_MODIFY_ONCE))) {
        const char *env = getenv("TVQ_JOB_CWD");
        if (env != nullptr && env[0] != '\0') {
            char *copy = strdup(env);
            if (copy == nullptr) return fail(TVQE_NO_MEM);
            sub->cwd = copy;
            sub->options3 |= SUB3_CWD;
            req->options3 |= SUB3_CWD;
        }
    }
    if (req->cwd == nullptr) return fail(TVQE_BAD_ARG);
    if (sub->options3 & SUB3_CWD) {
        if (sub->cwd == nullptr) return fail(0);
        if (isAbsolutePath(sub->cwd)) {
            if (strlen(sub->cwd) > SPOOLED_MAX_LEN) return fail(TVQE_CWD_TOO_LONG);
            strcpy(req->cwd, sub->cwd);
        } else {
            /* The submission directory: subcwd is the user-identity step's
             * copy of it, possibly made relative to home by an earlier pass
             * of the send loop, which also rewrote cwd; building on cwd
             * again would append the directory twice. */
            std::string base = req->cwd;
            if (req->subcwd != nullptr) {
                if (isAbsolutePath(req->subcwd))
                    base = req->subcwd;
                else if (req->subcwd[0] == '\0')
                    base = home;
                else
                    base = std::string(home) + "/" + req->subcwd;
            }
            std::string dir = base + "/" + sub->cwd;
            if (dir.size() > PATH_MAX_LEN) return fail(TVQE_CWD_TOO_LONG);
            strcpy(req->cwd, dir.c_str());
        }
    }
    if (stripHomeDirPath(req->cwd, home) != 0) return fail(TVQE_NO_MEM);
    if (req->subcwd != nullptr && req->subcwd[0] != '\0' && stripHomeDirPath(req->subcwd, home) != 0)
        return fail(TVQE_NO_MEM);
    return 0;
}

int requeueValues(struct submit *sub, struct submitReq *req) {
    req->requeue.numReqValues = 0;
    req->requeue.reqValues = nullptr;
    if (!(sub->options3 & SUB3_JOB_REQUEUE)) {
        req->requeueEValues = emptyString;
        return 0;
    }
    req->requeueEValues = nullptr;
    char *clean = nullptr;
    if (sub->requeueEValues == nullptr ||
        requeueEValuesCheck(&clean, sub->requeueEValues, nullptr, nullptr, 0, 2) < 0) {
        free(clean);
        return -1;
    }
    struct requeueExitValue *values = nullptr;
    int n = requeueEStructParse(&values, sub->requeueEValues, nullptr, 2);
    if (n < 0) {
        free(clean);
        free(values);
        return -1;
    }
    req->requeueEValues = clean != nullptr ? clean : putstr_("");
    if (req->requeueEValues == nullptr) {
        free(values);
        return fail(TVQE_NO_MEM);
    }
    req->requeue.numReqValues = n;
    req->requeue.reqValues = values;
    return 0;
}

/* The host file's path: absolute as given; relative to the current
 * directory for a modification, else to the submission directory, which
 * is relative to the home directory unless absolute. */
int hostFilePath(struct submit *sub, struct submitReq *req, const char *home, std::string &path) {
    const char *name = sub->hostFile;
    if (isAbsolutePath(name)) {
        path = name;
    } else if (req->options & SUB_MODIFY) {
        char dir[4096];
        if (mygetwd_(dir) == nullptr) {
            tq_syslog(LOG_DEBUG, "%s: mygetwd_() failed, %m", "getOtherParams");
            return fail(TVQE_SYS_CALL);
        }
        path = std::string(dir) + "/" + name;
    } else if (req->subcwd == nullptr) {
        path = name;
    } else if (req->subcwd[0] == '\0') {
        path = std::string(home) + "/" + name;
    } else if (isAbsolutePath(req->subcwd)) {
        path = std::string(req->subcwd) + "/" + name;
    } else {
        path = std::string(home) + "/" + req->subcwd + "/" + name;
    }
    if (path.size() > SPOOLED_MAX_LEN) return tooLong(TVQE_SYS_CALL);
    return 0;
}

int hostFile(struct submit *sub, struct submitReq *req, struct submitReply *reply, const char *home) {
    req->allocHosts = nullptr;
    if (!(sub->options4 & SUB4_HOST_FILE) || sub->hostFile == nullptr || sub->hostFile[0] == '\0') {
        req->allocHostfilePath = putstr_("");
        return req->allocHostfilePath != nullptr ? 0 : fail(TVQE_NO_MEM);
    }
    std::string path;
    if (hostFilePath(sub, req, home, path) != 0) return -1;
    req->allocHostfilePath = putstr_(path.c_str());
    if (req->allocHostfilePath == nullptr) return fail(TVQE_NO_MEM);
    bool countsFree =
        (req->numProcessors == TVQ_SUB_DEFAULT_TASKS && req->maxNumProcessors == TVQ_SUB_DEFAULT_TASKS) ||
        (req->numProcessors == ALL_TASKS && req->maxNumProcessors == ALL_TASKS) ||
        (sub->numProcessors == 0 && sub->maxNumProcessors == 0);
    if ((req->options & SUB_HOST) || !countsFree)
        return fail(HPC_Allocation_configured() ? TVQE_HOSTFILE_WITH_TASKS : TVQE_HOSTFILE_WITH_HOSTS);
    int slots = getAllocHosts(path.c_str(), &req->allocHosts, &reply->badReqIndx);
    if (slots < 1) return -1;
    req->numProcessors = slots;
    req->maxNumProcessors = slots;
    sub->options2 &= ~SUB2_USE_DEF_PROCLIMIT;
    req->options2 &= ~SUB2_USE_DEF_PROCLIMIT;
    return 0;
}

} // namespace

namespace {

/* The lines of a pack are one user's jobs, sent within moments of each
 * other: the task files and the password database do not change between
 * them, so what one job looked up serves the next (each look-up reads
 * several files). */
struct PackLookups {
    std::string program, eligible; /* the task files' requirement of a program (and HOME) */
    bool haveEligible = false;
    std::string user, home;
    bool haveHome = false;
    void keepEligible(const std::string &prog, const char *req) {
        try {
            program = prog;
            eligible = req;
            haveEligible = true;
        } catch (...) {
            haveEligible = false;
        }
    }
    void keepHome(const char *name, const char *dir) {
        try {
            user = name;
            home = dir;
            haveHome = true;
        } catch (...) {
            haveHome = false;
        }
    }
};
/* Made on first use: a single submission neither builds nor touches it. */
PackLookups &packKept() {
    static PackLookups kept;
    return kept;
}

} // namespace

/* The job name and the files: input (spooled when asked), mail user,
 * project, output and error. */
static int otherFiles(struct submit *sub, struct submitReq *req, char spoolNames[2][TVQ_SPOOL_NAME_LEN]) {
    if (sub->options & SUB_JOB_NAME) {
        if (sub->jobName == nullptr || strlen(sub->jobName) > PATH_MAX_LEN) return fail(TVQE_BAD_JOB_NAME);
        req->jobName = sub->jobName;
    } else {
        req->jobName = emptyString;
    }

    req->inFileSpool = emptyString;
    if (sub->options & SUB_IN_FILE) {
        if (boundedField(&req->inFile, sub->inFile, true, PATH_MAX_LEN, TVQE_SYS_CALL) != 0) return -1;
    } else if (sub->options2 & SUB2_IN_FILE_SPOOL) {
        if (boundedField(&req->inFile, sub->inFile, true, PATH_MAX_LEN, TVQE_SYS_CALL) != 0) return -1;
        if (spoolDirAllowed() != 0) return -1;
        if (spoolInto(sub->inFile, 0, spoolNames[0]) != 0) return -1;
        req->inFileSpool = spoolNames[0];
    } else {
        req->inFile = emptyString;
    }

    if (boundedField(&req->mailUser, sub->mailUser, sub->options & SUB_MAIL_USER, NAME_MAX_LEN,
                     TVQE_SYS_CALL) != 0 ||
        boundedField(&req->projectName, sub->projectName, sub->options & SUB_PROJECT_NAME, NAME_MAX_LEN,
                     TVQE_BAD_ARG) != 0 ||
        boundedField(&req->outFile, sub->outFile, sub->options & SUB_OUT_FILE, PATH_MAX_LEN, TVQE_SYS_CALL) !=
            0 ||
        boundedField(&req->errFile, sub->errFile, sub->options & SUB_ERR_FILE, PATH_MAX_LEN, TVQE_SYS_CALL) !=
            0)
        return -1;
    return 0;
}

/* Checkpointing, migration and the notification command. */
static int otherCheckpoint(struct submit *sub, struct submitReq *req) {
    bool chkpntDir = sub->options & SUB_CHKPNT_DIR;
    req->chkpntPeriod = 0;
    if (sub->options & SUB_CHKPNT_PERIOD) {
        if (!chkpntDir || sub->chkpntPeriod < 0) return fail(0);
        req->chkpntPeriod = sub->chkpntPeriod;
    }
    if (boundedField(&req->chkpntDir, sub->chkpntDir, chkpntDir, CHKPNT_DIR_MAX_LEN, TVQE_SYS_CALL) != 0)
        return -1;
    if (chkpntDir) {
        req->options |= SUB_CHKPNT_DIR;
        if (req->options4 & SUB4_NETWORK) return fail(TVQE_CHKPNT_NETWORK);
    }
    req->initChkpntPeriod = 0;
    if (sub->options3 & SUB3_INIT_CHKPNT_PERIOD) {
        if (!chkpntDir || sub->initChkpntPeriod < 0) return fail(0);
        req->initChkpntPeriod = sub->initChkpntPeriod;
    }
    req->migThreshold = -1;
    if (sub->options3 & SUB3_MIG_THRESHOLD) {
        if (sub->migThreshold < 0) return fail(0);
        req->migThreshold = sub->migThreshold;
    }
    if (boundedField(&req->notifyCmd, sub->notifyCmd, sub->options3 & SUB3_NOTIFY_CMD, PATH_MAX_LEN,
                     TVQE_SYS_CALL) != 0)
        return -1;
    return 0;
}

/* The resource requirement: the one given, or the one the task files give
 * the program (kept across a pack for the same program and setting). */
static int otherResReq(struct submit *sub, struct submitReq *req, const std::string &program) {
    if ((sub->options & SUB_RES_REQ) && sub->resReq != nullptr) {
        if (req->resReq != nullptr)
            strcpy(req->resReq, sub->resReq); /* the caller sized it for this text */
        else if ((req->resReq = putstr_(sub->resReq)) == nullptr)
            return fail(TVQE_NO_MEM);
    } else if (req->resReq == nullptr) {
        /* The user's task file is found through HOME, and a line's -env may
         * change it: the kept answer is for one program and one setting. */
        std::string taskKey;
        try {
            const char *h = getenv("HOME"), *trs = getenv("TAV_TRS");
            taskKey = program + '\n' + (h ? h : "") + '\n' + (trs ? trs : "");
        } catch (...) {
            return fail(TVQE_NO_MEM);
        }
        if (packMode && packKept().haveEligible && packKept().program == taskKey) {
            if ((req->resReq = putstr_(packKept().eligible.c_str())) == nullptr) return fail(TVQE_NO_MEM);
        } else {
            tq_eligible_wrap(program.c_str(), &req->resReq, nullptr, 2);
            if (req->resReq == nullptr && (req->resReq = putstr_("")) == nullptr) return fail(TVQE_NO_MEM);
            if (packMode) packKept().keepEligible(taskKey, req->resReq);
        }
    }
    return 0;
}

/* The user's home directory into home (kept across a pack for the same
 * user). */
static int otherHome(struct tavAuth *auth, char *home) {
    if (packMode && packKept().haveHome && packKept().user == auth->tavUserName) {
        strcpy(home, packKept().home.c_str());
    } else {
        struct passwd *pw = getpwdirtavuser_(auth->tavUserName);
        if (pw == nullptr || pw->pw_dir == nullptr) return fail(TVQE_SYS_CALL);
        if (strlen(pw->pw_dir) > HOME_MAX_LEN) return tooLong(TVQE_SYS_CALL);
        strcpy(home, pw->pw_dir);
        if (packMode) packKept().keepHome(auth->tavUserName, home);
    }
    return 0;
}

int getOtherParams(struct submit *sub, struct submitReq *req, struct submitReply *reply, struct tavAuth *auth,
                   char spoolNames[2][TVQ_SPOOL_NAME_LEN]) {
    static const char fname[] = "getOtherParams";
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    if (sub == nullptr || req == nullptr || reply == nullptr || auth == nullptr || spoolNames == nullptr)
        return fail(TVQE_BAD_ARG);

    if (otherFiles(sub, req, spoolNames) != 0 || otherCheckpoint(sub, req) != 0) return -1;
    if (taskCounts(sub, req) != 0) return -1;

    if (sub->options & SUB_LOGIN_SHELL) {
        if (sub->loginShell == nullptr) return fail(0);
        if (strlen(sub->loginShell) > LOGIN_SHELL_MAX_LEN) return tooLong(0);
        req->loginShell = sub->loginShell;
    } else {
        req->loginShell = emptyString;
    }

    req->restartPid = 0;
    req->schedHostType = emptyString;
    req->jobFile = emptyString;

    std::string jobText, program;
    try {
        if (commandText(sub, req, jobText) != 0) return -1;
        if (sub->options2 & SUB2_JOB_CMD_SPOOL) {
            if (spoolCommand(sub, req, jobText, spoolNames[1]) != 0) return -1;
        } else {
            req->commandSpool = emptyString;
            if ((sub->options2 & SUB2_MODIFY_CMD) && intoCommandBuffer(req->command, sub->newCommand) != 0)
                return -1;
        }
        program = programName(req->command);
    } catch (...) {
        return fail(TVQE_NO_MEM);
    }

    req->apsString = emptyString;
    if ((sub->options3 & SUB3_ABSOLUTE_PRIORITY) && sub->apsString != nullptr)
        req->apsString = sub->apsString;
    if (sub->delOptions3 & SUB3_ABSOLUTE_PRIORITY) req->apsString = emptyString;

    req->fromHost = tq_getmyhostname2();
    if (req->fromHost == nullptr) return fail(TVQE_TQ_CALL);

    if (otherResReq(sub, req, program) != 0) return -1;

    mode_t mask = umask(022);
    umask(mask);
    req->umask = (int)mask;

    if ((sub->options & SUB_OTHER_FILES) && sub->nxf >= 1) {
        req->nxf = sub->nxf;
        req->xf = sub->xf;
    } else {
        req->nxf = 0;
        req->xf = nullptr;
    }

    /* The entry's storage is overwritten by the next look-up. */
    TQ_HOT static char home[HOME_MAX_LEN + 2];
    if (otherHome(auth, home) != 0) return -1;

    try {
        if (workingDirectory(sub, req, home) != 0) return -1;
    } catch (...) {
        return fail(TVQE_NO_MEM);
    }
    if (requeueValues(sub, req) != 0) return -1;
    req->subHomeDir = home;

    req->sigValue = (sub->options & SUB_WINDOW_SIG) ? sig_encode(sub->sigValue) : 0;
    if (req->sigValue > 31) return fail(TVQE_BAD_SIGNAL);
    if (req->warningAction != nullptr && req->warningAction[0] != '\0' && getSigVal(req->warningAction) < 0)
        return fail(TVQE_BAD_WARNING_ACTION);
    if (req->warningTimePeriod != -1 && req->warningTimePeriod < 1) return fail(TVQE_BAD_WARNING_TIME);

    try {
        if (hostFile(sub, req, reply, home) != 0) return -1;
    } catch (...) {
        return fail(TVQE_NO_MEM);
    }

    if (preProcessDataOption(sub, req) != 0) return -1;

    free(req->dataGrp);
    req->dataGrp = nullptr;
    if (sub->options4 & SUB4_DATA_USER_GROUP) {
        req->options4 |= SUB4_DATA_USER_GROUP;
        req->dataGrp = putstr_(sub->dataGrp);
    } else {
        req->dataGrp = putstr_("");
    }
    if (req->dataGrp == nullptr) return fail(TVQE_NO_MEM);

    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Okay", fname);
    return 0;
}
