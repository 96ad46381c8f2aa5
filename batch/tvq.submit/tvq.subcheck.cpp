/* Submission-side checks, path helpers and spool copies as the user. */
#include "batch/tvq.submit/tvq.subcheck.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "base/lib/lib.admin.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendparm.h"
#include "batch/tvq.submit/tvq.xsendsel.h"

char *defaultSpoolDir = nullptr;

namespace {

/* The result block of the spool child: exactly what crosses the pipe. */
struct spoolFileInfo spoolResult;

void setDefaultSpoolDir() {
    if (defaultSpoolDir != nullptr) return;
    const char *share = tvqParams[TVQP_TVQ_SHAREDIR].paramValue;
    const char *cluster = tq_getclustername();
    if (share == nullptr || cluster == nullptr) return;
    std::string dir = std::string(share) + "/" + cluster;
    defaultSpoolDir = strdup(dir.c_str());
}

/* Waits for the spool child; its exit status, or -1 when it could not be
 * had or the child was killed. */
int waitChild(pid_t pid, const char *what) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r < 0) {
        perror(what);
        return -1;
    }
    if (WIFSIGNALED(status)) {
        fprintf(stderr, "Child process killed by signal.\n");
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int checkSuccessEValues(const char *text) {
    if (text == nullptr) return -1;
    std::set<int> seen;
    bool any = false;
    /* Read as the configuration's word lists are: any white space parts
     * the words, and parentheses stand as words of their own. */
    std::string all(text);
    char *cursor = all.data();
    while (const char *word = a_getNextWord_(&cursor)) {
        any = true;
        int v = isint_(word) ? my_atoi(word, 256, -1) : TQ_ATOI_FAIL;
        if (v == TQ_ATOI_FAIL) {
            fprintf(stderr, "%s: ", word);
            tvqerrno = TVQE_SUCCESS_EXIT_RANGE;
            return -1;
        }
        if (!seen.insert(v).second) {
            fprintf(stderr, "%s: ", word);
            tvqerrno = TVQE_SUCCESS_EXIT_REPEATED;
            return -1;
        }
    }
    if (!any) {
        fprintf(stderr, "%s: ", text);
        tvqerrno = TVQE_SUCCESS_EXIT_NONE;
        return -1;
    }
    return 0;
}

int isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int isAbsolutePath(const char *path) {
    if (path == nullptr) return 0;
    if (path[0] == '/' || path[0] == '\\') return 1;
    return isLetter(path[0]) && path[1] == ':';
}

int stripHomeDirPath(char *path, const char *home) {
    if (path == nullptr || home == nullptr) return -1;
    size_t n = strlen(home);
    if (n == 0 || strncmp(path, home, n) != 0) return 0;
    if (path[n] == '\0') {
        path[0] = '\0';
    } else if (path[n] == '/') {
        /* memmove keeps the overlapping copy sound without a temporary */
        memmove(path, path + n + 1, strlen(path + n + 1) + 1);
    }
    return 0;
}

int getChkDir(const char *path, char *out) {
    if (path == nullptr || out == nullptr) return -1;
    const char *slash = strrchr(path, '/');
    const char *last = slash != nullptr ? slash + 1 : path;
    if (islongint_(last)) {
        if (strlen(path) >= TVQ_CHKDIR_LEN) return -1;
        strcpy(out, path);
        return 0;
    }
    DIR *dir = opendir(path);
    if (dir == nullptr) return -1;
    std::string found;
    while (struct dirent *e = readdir(dir)) {
        if (islongint_(e->d_name)) found = e->d_name;
    }
    closedir(dir);
    if (found.empty()) return -1;
    std::string result = std::string(path) + "/" + found;
    if (result.size() >= TVQ_CHKDIR_LEN) return -1;
    strcpy(out, result.c_str());
    return 0;
}

struct spoolFileInfo *chUserCopySpoolFile(const char *file, int option) {
    setDefaultSpoolDir();
    memset(&spoolResult, 0, sizeof spoolResult);
    int fds[2];
    if (pipe(fds) < 0) {
        perror("chUserCopySpoolFile:pipe");
        tvqerrno = TVQE_SYS_CALL;
        return nullptr;
    }
    pid_t pid = fork();
    if (pid < 0) {
        perror("chUserCopySpoolFile:fork");
        close(fds[0]);
        close(fds[1]);
        tvqerrno = TVQE_SYS_CALL;
        return nullptr;
    }
    if (pid == 0) {
        close(fds[0]);
        if (setuid(getuid()) < 0) _exit(255);
        struct spoolFileInfo *r = copySpoolFile(file, option);
        if (r != nullptr) memcpy(&spoolResult, r, sizeof spoolResult);
        int err = errno;
        bool ok = b_write_fix(fds[1], reinterpret_cast<const char *>(&spoolResult), sizeof spoolResult) ==
                  (int)sizeof spoolResult;
        ok = b_write_fix(fds[1], reinterpret_cast<const char *>(&err), sizeof err) == (int)sizeof err && ok;
        _exit(r != nullptr && ok ? 0 : 255);
    }
    close(fds[1]);
    int err = 0;
    bool got = b_read_fix(fds[0], reinterpret_cast<char *>(&spoolResult), sizeof spoolResult) ==
               (int)sizeof spoolResult;
    if (!got || b_read_fix(fds[0], reinterpret_cast<char *>(&err), sizeof err) != (int)sizeof err) {
        perror("chUserCopySpoolFile:read");
        got = false;
    }
    close(fds[0]);
    if (got && err > 0) errno = err;
    int status = waitChild(pid, "chUserCopySpoolFile:waitpid");
    if (!got || status < 0 || status == 255) {
        tvqerrno = TVQE_SYS_CALL;
        return nullptr;
    }
    /* Both paths travel as text; a child that did not end them is not
     * trusted to have. */
    spoolResult.srcFile[sizeof spoolResult.srcFile - 1] = '\0';
    spoolResult.spoolFile[sizeof spoolResult.spoolFile - 1] = '\0';
    return &spoolResult;
}

int chUserRemoveSpoolFile(const char *host, const char *spoolFile) {
    if (spoolFile == nullptr) {
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    const char *dir = getLowestDir_(spoolFile);
    std::string target = dir != nullptr ? dir : spoolFile;
    pid_t pid = fork();
    if (pid < 0) {
        perror("chUserRemoveSpoolFile:fork");
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    if (pid == 0) {
        if (setuid(getuid()) < 0) _exit(255);
        _exit(removeSpoolFile(host, target.c_str()) == 0 ? 0 : 255);
    }
    int status = waitChild(pid, "chUserRemoveSpoolFile:waitpid");
    if (status < 0 || status == 255) {
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    return 0;
}

int runXshift(const struct xshiftReq *req, char **newQueue) {
    if (req == nullptr || newQueue == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    const char *serverDir = genParams_[TAV_SERVERDIR].paramValue;
    bool program = false;
    if (serverDir != nullptr) {
        std::string path = std::string(serverDir) + "/xshift";
        struct stat st;
        program = stat(path.c_str(), &st) == 0;
    }
    if (!program && additionXshiftInfo == nullptr && tvqParams[TVQP_TVQ_XSHIFT_METHOD].paramValue == nullptr)
        return 1;

    std::string job;
    if (req->arrayIndex != nullptr) {
        struct jobArrayID id = {(int)(req->jobId & 0xffffffff), *req->arrayIndex};
        char *text = cmd_jobArray2Str(&id);
        if (text == nullptr) return -1;
        job = text;
        free(text);
    } else {
        const char *text = tvq_jobid2str(req->jobId);
        job = text != nullptr ? text : "";
    }
    if (job.size() > 511) job.resize(511);

    struct submit *sub = static_cast<struct submit *>(calloc(1, sizeof *sub));
    if (sub == nullptr) {
        fputs("Unable to allocate memory for jobSubReq", stderr);
        return -1;
    }
    /* The record owns its texts; the record is empty but for the queue. */
    if (req->queue != nullptr && (sub->queue = strdup(req->queue)) == nullptr) {
        free(sub);
        fputs("Unable to allocate memory for jobSubReq", stderr);
        return -1;
    }
    if (add_pair2submit_ext(&sub->submitExt, SUBEXT_SWITCH_JOBID, job.c_str()) < 0) {
        fputs("Unable to allocate memory for jobSubReq->submitExt", stderr);
        freeMemoryJobSubReq(sub);
        free(sub);
        return -1;
    }
    char modifyFile[TVQ_XSEND_PATH_LEN];
    xsendModifyFilePath_(modifyFile, 0);
    putEnv("TVQ_SWITCH_MODIFY_FILE", modifyFile);
    putEnv("TVQ_SUB_MODIFY_FILE", modifyFile);
    putEnv("TVQ_SWITCH", "Y");

    struct lenData out = {0, nullptr};
    int rc = -1;
    if (runBatchXsend(&out, sub, XSEND_MODE_SWITCH) >= 0) {
        char *asked = sub->queue;
        xsendModifyJobOption(sub, XSEND_MODE_SWITCH);
        /* The modify file's queue replaces the copy without freeing it. */
        if (sub->queue != asked) free(asked);
        *newQueue = strdup(sub->queue != nullptr ? sub->queue : "");
        rc = *newQueue != nullptr ? 0 : -1;
        if (rc < 0) tvqerrno = TVQE_NO_MEM;
    }
    free(out.data);
    freeMemoryJobSubReq(sub);
    free(sub);
    return rc;
}
