/*
 * Keeps one process-wide record of whether configuration files may be rewritten, and does the file
 * work that record depends on. Control sums hold the status of each file; a later check compares
 * them, and a mismatch or an unusable working directory is stored as a cause together with a
 * message for the administrator. Cause 0 clears the record, so a check that succeeds wipes an
 * earlier failure. The check functions take the manager identity and must give it back on every
 * way out, while the plain file helpers run under whatever identity their caller has set.
 */
#include "batch/tvq.liveconf/tvq.lcpersist.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcmodel.int.h"
#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcresult.h"

int LiC_Psis_persistFailFlag = 0;
char LiC_Psis_persistFailMsg[LIC_PERSIST_MSG_LEN];
int LiC_Psis_enablePersist = 1;
int LiC_Psis_persistCheckMode = 0;
hTab LiC_ConfCheckSum;

/* Copies move through a buffer of this size. */
#define LIC_COPY_BLOCK 16384
/* The file whose creation proves a directory writable. */
#define LIC_PROBE_FILE ".test"

/* ---- Failure state ---- */

static const char *const reasons[] = {
    "",
    "Live reconfiguration disabled because of internal persistence failure.",
    "Live reconfiguration disabled because TAV_LIVE_CONFDIR parameter is not defined in tav.conf.",
    "Live reconfiguration disabled because TAV_LIVE_CONFDIR directory does not exist.",
    "Live reconfiguration cannot access",
    "Live reconfiguration disabled due to error writing configuration file",
    "",
    "Live reconfiguration cannot create",
    "Live reconfiguration disabled due to manual change in configuration file",
    "Live reconfiguration disabled by incomplete operation.",
    "Live reconfiguration disabled by primary TAV administrator",
    "Live reconfiguration disabled because request was made to reorder user group, but tvq.users contains "
    "time-based configuration.",
    "Live reconfiguration disabled because request was made to reorder host group, but tvq.hosts contains "
    "time-based configuration.",
};

/* Advice rows A1..A5, for the load information daemon (1) and the master
 * batch daemon (2). */
static const char *const advice[5][2] = {
    {"You must run tqcontrol vukrestart or tqcontrol reconfig to use jretune.",
     "You must run jcontrol hudividadi or jcontrol reconfig to use jretune."},
    {"You must configure TAV_LIVE_CONFDIR and run tqcontrol vukrestart or tqcontrol reconfig to use jretune.",
     "You must configure TAV_LIVE_CONFDIR, run tqcontrol reconfig and jcontrol hudividadi to use jretune."},
    {"You must make TAV_LIVE_CONFDIR accessible and run tqcontrol vukrestart or tqcontrol reconfig to use "
     "jretune.",
     "You must make TAV_LIVE_CONFDIR accessible and run jcontrol hudividadi or jcontrol reconfig to use "
     "jretune."},
    {"", "To complete this request, remove time-based configuration from tvq.users and run jcontrol "
         "hudividadi or "
         "jcontrol reconfig. After removing time-based configuration, run jretune again."},
    {"", "To complete this request, remove time-based configuration from tvq.hosts and run jcontrol "
         "hudividadi or "
         "jcontrol reconfig. After removing time-based configuration, run jretune again."},
};

/* The advice row (1..5) of each cause; 0 for none. */
static const int adviceOfCause[] = {0, 1, 2, 3, 3, 3, 0, 3, 1, 1, 1, 4, 5};

// Both reasons and adviceOfCause are indexed by cause and hold 13 entries. This bound comes from
// reasons alone, so a new cause needs an entry in each table, or adviceText would read past the
// shorter one.
static const int numCauses = (int)(sizeof reasons / sizeof reasons[0]);

static const char *reasonText(int cause) {
    return cause > 0 && cause < numCauses ? reasons[cause] : "";
}

static const char *adviceText(int cause) {
    // Cause 4 with Lic_flagCaller 2 takes row adviceOfCause[4] = 3 and column 2, which is
    // advice[2][1]. Callers other than 1 and 2 have no column and get an empty text.
    if (cause <= 0 || cause >= numCauses || adviceOfCause[cause] == 0) return "";
    if (Lic_flagCaller != 1 && Lic_flagCaller != 2) return "";
    return advice[adviceOfCause[cause] - 1][Lic_flagCaller - 1];
}

void LiC_setPersistFail(int cause, const char *detail) {
    // The first disabling cause wins, so a follow-up error cannot hide the original reason. The
    // test also holds when persistence is merely switched off: with LiC_Psis_enablePersist 0 a new
    // cause is dropped even if none is set. Causes 4 and 7 do not disable, so a later cause
    // overwrites them.
    if (cause != 0 && LiC_isPersistDisabled()) return;
    if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "Set persist fail flag %d->%d", LiC_Psis_persistFailFlag, cause);
    LiC_Psis_persistFailFlag = cause;
    if (cause == 0) {
        LiC_Psis_persistFailMsg[0] = '\0';
        return;
    }
    // Reasons 4, 5, 7 and 8 have no full stop of their own; they are worded to be followed by a
    // path. Text that exceeds the buffer is cut and stays terminated.
    if (detail != nullptr)
        snprintf(LiC_Psis_persistFailMsg, sizeof LiC_Psis_persistFailMsg, "%s <%s>.\n%s", reasonText(cause),
                 detail, adviceText(cause));
    else
        snprintf(LiC_Psis_persistFailMsg, sizeof LiC_Psis_persistFailMsg, "%s\n%s", reasonText(cause),
                 adviceText(cause));
}

int LiC_checkPersistFail(void) {
    return LiC_Psis_persistFailFlag;
}

int LiC_isPersistDisabled(void) {
    // A disabling cause outranks the switch, so LiC_enablePersist alone does not make writing
    // possible again; the cause has to be cleared as well. The remaining causes leave the answer
    // to the switch.
    switch (LiC_Psis_persistFailFlag) {
    case 1:
    case 2:
    case 5:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return 1;
    default: return LiC_Psis_enablePersist ? 0 : 1;
    }
}

const char *LiC_getPersistFailString(void) {
    return LiC_Psis_persistFailMsg;
}

void LiC_setPersistFailString(const char *text) {
    // Replaces the text but not the cause, so the two can differ until LiC_setPersistFail next
    // takes effect.
    snprintf(LiC_Psis_persistFailMsg, sizeof LiC_Psis_persistFailMsg, "%s", text ? text : "");
}

void LiC_setPersistCheckMode(int mode) {
    if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "Set persist check mode %d->%d", LiC_Psis_persistCheckMode, mode);
    LiC_Psis_persistCheckMode = mode;
}

void LiC_disablePersist(void) {
    LiC_Psis_enablePersist = 0;
    if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "%s: persistence is disabled.", __func__);
}

void LiC_enablePersist(void) {
    LiC_Psis_enablePersist = 1;
    if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "%s: persistence is enabled...", __func__);
}

/* ---- Control sums ---- */

_confCheckSum *LiC_CreateAConfControlSum(const char *path, const char *fileName, int backedUp) {
    // A path that already has a sum keeps it and the caller gets null, so null is not proof of an
    // error. Sum and name are allocated before the table entry, so running out of memory here
    // leaves no entry without data.
    if (path == nullptr || !h_tabReady_(&LiC_ConfCheckSum)) return nullptr;
    if (h_getEnt_(&LiC_ConfCheckSum, path) != nullptr) return nullptr;
    auto *sum = static_cast<_confCheckSum *>(calloc(1, sizeof(_confCheckSum)));
    char *name = strdup(fileName ? fileName : "");
    if (sum == nullptr || name == nullptr) {
        if (logclass & 0x37) tq_syslog(LOG_ERR, "%s: can not create a check sum for <%s>", __func__, path);
        free(sum);
        free(name);
        return nullptr;
    }
    int isNew = 0;
    hEnt *e = h_addEnt_(&LiC_ConfCheckSum, path, &isNew);
    if (e == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", "LiC_CreateAConfControlSum()", "h_addEnt_", path);
        free(sum);
        free(name);
        return nullptr;
    }
    sum->fileName = name;
    // A file whose status cannot be read still gets a sum, with an all-zero state.
    // LiC_CheckObjectConfControlSum takes a recorded size of 0 as absent or empty and accepts that
    // such a file is missing.
    if (stat(path, &sum->fileState) != 0) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed.", "LiC_CreateAConfControlSum()", "stat", path);
        memset(&sum->fileState, 0, sizeof sum->fileState);
    }
    sum->backedUp = backedUp != 0;
    sum->isInLiveConfDir = backedUp != 0 || (LiC_Psis_confWorkingDir != nullptr && *LiC_Psis_confWorkingDir &&
                                             strstr(path, LiC_Psis_confWorkingDir) != nullptr);
    // From here the table entry holds the sum; the returned pointer is borrowed and must not be
    // freed while the entry refers to it.
    e->hData = reinterpret_cast<int *>(sum);
    return sum;
}

void LiC_CreateObjectConfControlSum(void) {
    if (LiC_Psis_persistCheckMode || LiC_Psis_confMappingFile == nullptr || !h_tabReady_(&LiC_ConfCheckSum))
        return;
    LIST_T *ops = LiC_Psis_confMappingFile->operationList;
    if (ops == nullptr || LiC_Psis_whichFileReading == nullptr) return;
    // The early returns come before the identity switch. A new way out below this line would have
    // to call LiC_asBatchUser first.
    LiC_asManager();
    for (LIST_ENTRY_T *e = ops->forw; e != reinterpret_cast<LIST_ENTRY_T *>(ops); e = e->forw) {
        auto *op = reinterpret_cast<_operationEntry *>(e);
        if (op->confFileName == nullptr) continue;
        /* The master batch daemon does not own the cluster file. */
        if (Lic_flagCaller == 2 && strncmp(op->confFileName, "tav.cluster.", 12) == 0) continue;
        const char *path = LiC_Psis_whichFileReading(op->confFileName);
        // A path met twice keeps its first sum, since the second call returns null, which is
        // ignored here.
        if (path != nullptr && LiC_isFileExist(path)) LiC_CreateAConfControlSum(path, op->confFileName, 0);
    }
    LiC_asBatchUser();
}

static int controlSumFinding(int cause, const std::string &detail) {
    // Each failing check in LiC_CheckObjectConfControlSum leaves through here, which restores the
    // batch user. The result is -1 even when LiC_setPersistFail keeps an earlier disabling cause
    // instead of this one.
    LiC_setPersistFail(cause, detail.c_str());
    if (LiC_debugOn())
        tq_syslog(LOG_DEBUG, "%s: %s", "LiC_CheckObjectConfControlSum", LiC_getPersistFailString());
    LiC_asBatchUser();
    return -1;
}

int LiC_CheckObjectConfControlSum(void) {
    if (!h_tabReady_(&LiC_ConfCheckSum)) {
        LiC_setPersistFail(0, nullptr);
        return 0;
    }
    LiC_asManager();
    sTab cursor;
    for (hEnt *e = h_firstEnt_(&LiC_ConfCheckSum, &cursor); e; e = h_nextEnt_(&cursor)) {
        auto *sum = reinterpret_cast<_confCheckSum *>(e->hData);
        const char *path = e->keyname;
        if (sum == nullptr) continue;
        bool hadSize = sum->fileState.st_size != 0;
        if (!LiC_isFileExist(path)) {
            if (hadSize) return controlSumFinding(LIC_PSIS_MANUAL_CHANGE, path);
            continue;
        }
        if (sum->isInLiveConfDir) {
            if (!LiC_isFileWritable(path)) return controlSumFinding(LIC_PSIS_NO_ACCESS, path);
        } else if (!sum->backedUp && LiC_Psis_confWorkingDir != nullptr && *LiC_Psis_confWorkingDir) {
            // This file was neither read from the working directory nor copied into it, so a
            // namesake found there counts as a manual change. The detail names that copy, not the
            // original path.
            std::string copy = LiC_pathIn(LiC_Psis_confWorkingDir, sum->fileName);
            if (LiC_isFileExist(copy.c_str())) return controlSumFinding(LIC_PSIS_MANUAL_CHANGE, copy);
        }
        struct stat now;
        // The file can vanish between the existence test and this call, so a failure is handled
        // again, with the same leniency for a recorded size of 0.
        if (stat(path, &now) != 0) {
            if (!hadSize) continue;
            tq_syslog(LOG_ERR, "%s: %s(%s) failed.", "LiC_CheckObjectConfControlSum()", "stat", path);
            return controlSumFinding(LIC_PSIS_NO_ACCESS, path);
        }
        // With 120 bytes and mtime 1000 recorded, 120 bytes and mtime 1005 is a change even though
        // the size agrees. The first mismatch ends the walk.
        if (now.st_size != sum->fileState.st_size || now.st_mtime != sum->fileState.st_mtime)
            return controlSumFinding(LIC_PSIS_MANUAL_CHANGE, path);
    }
    // Reached when no sum gave a finding; this also lifts a disabling cause that was set earlier.
    LiC_setPersistFail(0, nullptr);
    LiC_asBatchUser();
    return 0;
}

void LiC_freeACheckSum(_confCheckSum *sum) {
    if (sum == nullptr) return;
    free(sum->fileName);
    free(sum);
}

/* ---- Working directory and files ---- */

int LiC_checkWorkingDir(const char *dir) {
    if (LiC_Psis_persistCheckMode) return 0;
    if (dir == nullptr || *dir == '\0') return -1;
    LiC_asManager();
    int cause = 0;
    // Creation comes first because the writability probe needs an existing directory to put its
    // file in.
    if (LiC_chkCrtAPathDir(dir) != 0)
        cause = LIC_PSIS_NO_CREATE;
    else if (!LiC_isDirWritable(dir))
        cause = LIC_PSIS_NO_ACCESS;
    LiC_asBatchUser();
    LiC_setPersistFail(cause, cause ? dir : nullptr);
    if (cause == 0) return 0;
    tq_syslog(LOG_WARNING, "%s: %s", __func__, LiC_getPersistFailString());
    return -1;
}

int LiC_chkCrtAPathDir(const char *path) {
    if (path == nullptr || *path == '\0') return -1;
    // An existing path returns before the chown below, so its group is left alone. This is also
    // where the recursion over parents ends.
    if (access(path, F_OK) == 0) return 0;
    // For /a/b/c with only /a present, the first attempt fails, the recursive call makes /a/b, and
    // the second attempt makes /a/b/c. A relative name without a separator has no parent to create
    // and gives -1.
    if (!LiC_mkDir(path)) {
        const char *sep = strrchr(path, '/');
        if (sep == nullptr) sep = strrchr(path, '\\');
        if (sep == nullptr) return -1;
        /* The root itself for a directory right under it. */
        std::string parent(path, sep == path ? 1 : (size_t)(sep - path));
        if (LiC_chkCrtAPathDir(parent.c_str()) != 0 || !LiC_mkDir(path)) return -1;
    }
    /* Directories made here belong to the administrators' group. */
    if (chown(path, (uid_t)-1, 0) != 0 && LiC_debugOn())
        tq_syslog(LOG_DEBUG, "%s: %s(%s) failed, %m.", __func__, "chown", path);
    return 0;
}

int LiC_mkDir(const char *path) {
    if (path == nullptr) return 0;
    // Gives 1 only when this call made the directory. An existing one yields 0, which is why
    // LiC_chkCrtAPathDir tests for existence beforehand.
    for (int i = 0; i < 2; i++)
        if (mkdir(path, 0755) == 0) return 1;
    return 0;
}

int LiC_isFileExist(const char *path) {
    if (path == nullptr) return 0;
    for (int i = 0; i < 2; i++)
        if (access(path, F_OK) == 0) return 1;
    return 0;
}

static bool opens(const char *path, int flags) {
    // Really opening the file tests the effective identity, whereas access() would judge by the
    // real one. O_NONBLOCK keeps the open from waiting for a peer when the path is a FIFO.
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

int LiC_isFileWritable(const char *path) {
    if (path == nullptr) return 0;
    for (int i = 0; i < 2; i++)
        if (opens(path, O_RDWR)) return 1;
    return 0;
}

int LiC_isDirWritable(const char *dir) {
    if (dir == nullptr) return 0;
    // Creating a file also notices obstacles that permission bits do not show, such as a read-only
    // file system. A regular file already bearing the probe's name is truncated and removed.
    std::string probe = LiC_pathIn(dir, LIC_PROBE_FILE);
    /* A link planted under the probe's name is never followed. */
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    close(fd);
    unlink(probe.c_str());
    return 1;
}

int LiC_replaceFile(const char *path, int (*fill)(FILE *fp, void *arg), void *arg,
                    const struct stat *timesFrom) {
    if (path == nullptr || *path == '\0' || fill == nullptr) return -1;
    // The temporary name is the path plus a suffix, so both lie in one directory and rename can
    // swap them in a single step. mkostemp overwrites the X characters in place and therefore
    // needs this writable copy.
    std::string tmp = path;
    tmp += ".XXXXXX";
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", __func__, "mkstemp", path);
        return -1;
    }
    struct stat old;
    // mkostemp creates the file with mode 0600, so the mode has to be set explicitly. lstat looks
    // at a link itself, so a link at path yields 0644 and not its target's mode.
    mode_t mode = (lstat(path, &old) == 0 && S_ISREG(old.st_mode)) ? (old.st_mode & 07777) : 0644;
    if (fchmod(fd, mode) != 0)
        tq_syslog(LOG_WARNING, "%s: %s(%s) failed, %m.", __func__, "fchmod", tmp.c_str());
    // After this succeeds the stream owns fd and fclose closes it; only the failure branch may
    // close fd directly.
    FILE *fp = fdopen(fd, "w");
    if (fp == nullptr) {
        close(fd);
        unlink(tmp.c_str());
        return -1;
    }
    bool ok = fill(fp, arg) == 0;
    ok = fflush(fp) == 0 && ok;
    // Catches a write error that fill did not report.
    ok = ok && !ferror(fp);
    // The times are set after the flush, because a later write would move the modification time
    // again. A failure here is logged but does not spoil the copy.
    if (ok && timesFrom != nullptr) {
        struct timespec times[2] = {timesFrom->st_atim, timesFrom->st_mtim};
        if (futimens(fd, times) != 0) tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "LiC_copyFile", "utime");
    }
    // The data reaches the disk before the rename, so a crash cannot leave path naming a file
    // whose contents were not yet stored.
    ok = ok && fsync(fd) == 0;
    if (fclose(fp) != 0) {
        /* Only a copy carries the times of its source. */
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", timesFrom ? "LiC_copyFile" : __func__, "fclose");
        ok = false;
    }
    if (ok && rename(tmp.c_str(), path) != 0) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", __func__, "rename", path);
        ok = false;
    }
    if (!ok) unlink(tmp.c_str());
    return ok ? 0 : -1;
}

struct copySource {
    FILE *in;
    off_t size;
};

static int copyBytes(FILE *out, void *arg) {
    auto *src = static_cast<copySource *>(arg);
    char block[LIC_COPY_BLOCK];
    off_t left = src->size;
    // Copies exactly the size taken at the start: 40000 bytes go as 16384, 16384 and 7232. A
    // source that shrank meanwhile fails the copy, growth is ignored, and size 0 gives an empty
    // file.
    while (left > 0) {
        size_t want = left < (off_t)sizeof block ? (size_t)left : sizeof block;
        if (fread(block, 1, want, src->in) != want) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "LiC_copyFile", "fread");
            return -1;
        }
        if (fwrite(block, 1, want, out) != want) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "LiC_copyFile", "fwrite");
            return -1;
        }
        left -= (off_t)want;
    }
    return 0;
}

int LiC_copyFile(const char *source, const char *target) {
    if (source == nullptr || target == nullptr) return -1;
    FILE *in = fopen(source, "re");
    if (in == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", __func__, "fopen", source);
        return -1;
    }
    struct stat st;
    // The status comes from the open stream, so size and times belong to the very file being read
    // even if the path is replaced meanwhile.
    if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode)) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", __func__, "stat", source);
        fclose(in);
        return -1;
    }
    copySource src{in, st.st_size};
    int rc = LiC_replaceFile(target, copyBytes, &src, &st);
    fclose(in);
    return rc;
}

void LiC_checkHistFilePermission(const char *path) {
    if (!LiC_Psis_enablePersist || path == nullptr || *path == '\0') return;
    LiC_asManager();
    // A missing file is not a refusal. O_APPEND without O_CREAT or O_TRUNC tests the file without
    // altering it.
    bool refused = LiC_isFileExist(path) && !opens(path, O_WRONLY | O_APPEND);
    LiC_asBatchUser();
    LiC_setHistFailed(refused ? 2 : 0);
}

void LiC_mySleep(float seconds) {
    // Written as a negation so that NaN returns as well.
    if (!(seconds > 0)) return;
    struct timeval tv;
    // From one second up the fraction is dropped: 2.7 waits 2 seconds, while 0.25 waits 250000
    // microseconds. A signal can end the wait early, as select is not repeated.
    if (seconds >= 1) {
        tv.tv_sec = (time_t)seconds;
        tv.tv_usec = 0;
    } else {
        tv.tv_sec = 0;
        tv.tv_usec = (suseconds_t)(seconds * 1000000);
    }
    select(0, nullptr, nullptr, nullptr, &tv);
}
