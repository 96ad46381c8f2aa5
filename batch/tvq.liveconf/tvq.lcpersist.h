/* Whether live reconfiguration may write its files, and why not.
 *
 * Writing is allowed only while the engine trusts its in-memory copy of the
 * configuration: an edit that failed, a working directory that is missing
 * or not writable, or a configuration file changed by hand since it was
 * read stops it, and the administrator is told why and what to do.  Manual
 * changes are found through control sums: the size and modification time
 * of every configuration file when it was read or last written.
 *
 * Process-wide and unlocked.  Every file operation on configuration files
 * and on the working directory runs under the administrator identity
 * (through the registered identity callbacks). */
#ifndef TVQ_LCPERSIST_H
#define TVQ_LCPERSIST_H

#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include "kernel/modules/util/lib.table.h"

#define LIC_PERSIST_MSG_LEN 4096

/* Failure causes. */
enum {
    LIC_PSIS_OK = 0,
    LIC_PSIS_INTERNAL = 1,
    LIC_PSIS_NO_CONFDIR = 2,
    LIC_PSIS_CONFDIR_MISSING = 3,
    LIC_PSIS_NO_ACCESS = 4,
    LIC_PSIS_WRITE_ERROR = 5,
    LIC_PSIS_EMPTY = 6,
    LIC_PSIS_NO_CREATE = 7,
    LIC_PSIS_MANUAL_CHANGE = 8,
    LIC_PSIS_INCOMPLETE = 9,
    LIC_PSIS_BY_ADMIN = 10,
    LIC_PSIS_UG_TIMEBASED = 11,
    LIC_PSIS_HG_TIMEBASED = 12
};

/* One control sum. */
typedef struct _confCheckSum {
    char *fileName;        /* the file's name without directory */
    uint16_t checkSum;     /* not computed; stays 0 */
    struct stat fileState; /* status when the sum was taken (size and mtime compared) */
    bool backedUp;         /* copied to the working directory, or written there */
    bool isInLiveConfDir;  /* the path lies in the working directory */
} _confCheckSum;

extern int LiC_Psis_persistFailFlag;
extern char LiC_Psis_persistFailMsg[LIC_PERSIST_MSG_LEN];
extern int LiC_Psis_enablePersist;
extern int LiC_Psis_persistCheckMode;
extern hTab LiC_ConfCheckSum; /* full path -> _confCheckSum */

/* ---- Failure state ---- */

/* Records a cause with its text (reason, " <detail>." and the advice on the
 * next line; without detail reason and advice on two lines).  While a
 * disabling cause is set a new non-zero cause is ignored; 0 always clears. */
void LiC_setPersistFail(int cause, const char *detail);
int LiC_checkPersistFail(void);
/* 1 when the cause disables live reconfiguration (1, 2, 5, 8-12) or
 * persistence is switched off. */
int LiC_isPersistDisabled(void);
const char *LiC_getPersistFailString(void);
void LiC_setPersistFailString(const char *text);
void LiC_setPersistCheckMode(int mode);
void LiC_disablePersist(void);
void LiC_enablePersist(void);

/* ---- Control sums ---- */

/* A new control sum for path (null when it already has one, or memory runs
 * out). */
_confCheckSum *LiC_CreateAConfControlSum(const char *path, const char *fileName, int backedUp);
/* Control sums of every registered file that exists. */
void LiC_CreateObjectConfControlSum(void);
/* 0 when no control-summed file was changed behind the engine's back
 * (and the failure is cleared); else -1 with the cause set. */
int LiC_CheckObjectConfControlSum(void);
void LiC_freeACheckSum(_confCheckSum *sum);

/* ---- Working directory and files ---- */

/* Creates the directory (and its parents) when missing and checks that it
 * can be written: 0 (failure cleared), or -1 with cause 7 or 4. */
int LiC_checkWorkingDir(const char *dir);
int LiC_chkCrtAPathDir(const char *path);
int LiC_mkDir(const char *path);
int LiC_isFileExist(const char *path);
int LiC_isFileWritable(const char *path);
int LiC_isDirWritable(const char *dir);
/* Copies source to target (through a new file renamed over target, which
 * is never followed when it is a link) and gives the copy the source's
 * access and modification times.  0, or -1 with target untouched. */
int LiC_copyFile(const char *source, const char *target);
/* Replaces path with the text fill writes (a non-zero result of fill, or a
 * failed write, leaves path as it was): the text goes to a new file in the
 * same directory, which is renamed over path, so a reader never sees half a
 * file and a link at path is replaced, never followed.  The new file takes
 * the mode of the file it replaces (0644 for a new one) and, with
 * timesFrom, its access and modification times.  0, or -1. */
int LiC_replaceFile(const char *path, int (*fill)(FILE *fp, void *arg), void *arg,
                    const struct stat *timesFrom);
void LiC_checkHistFilePermission(const char *path);
void LiC_mySleep(float seconds);

#endif
