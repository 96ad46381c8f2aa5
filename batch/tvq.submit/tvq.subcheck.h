/* Small checks and helpers of the submission road: the success exit values
 * of TVQ_SUCCESS_EXIT_VALUES, path helpers for working directories, and
 * the copy and removal of spool files in a child that runs as the real
 * user, so that a set-user-ID submission never reads or writes a file with
 * rights the user does not have. */
#ifndef TVQ_SUBCHECK_H
#define TVQ_SUBCHECK_H

#include <stdint.h>

#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.submit/tvq.spool.h"

/* "<TVQ_SHAREDIR>/<cluster name>", computed at the first spool copy; null
 * while unknown. */
extern char *defaultSpoolDir;

/* 0 when every word of the text is an integer from 0 to 255 given once;
 * -1 otherwise (also for null), with the offending word (or the whole text
 * when there is no word) printed as "word: " on standard error and tvqerrno
 * TVQE_SUCCESS_EXIT_RANGE (not an integer in range),
 * TVQE_SUCCESS_EXIT_REPEATED (repeated) or TVQE_SUCCESS_EXIT_NONE (no
 * value). */
int checkSuccessEValues(const char *text);

/* 1 for a to z and A to Z. */
int isLetter(char c);
/* 1 when the path starts with "/" or "\", or with a letter and ":". */
int isAbsolutePath(const char *path);
/* Takes a non-empty home directory off the front of path, in place: the
 * home itself becomes empty, home + "/" + rest becomes rest; any other path
 * (also one that merely shares a prefix) stays.  0; -1 for a null argument
 * or when storage runs out. */
int stripHomeDirPath(char *path, const char *home);

/* The checkpoint directory of a job for a restart: the path itself when
 * its last component is a job ID, else path + "/" + the last entry of the
 * directory (in the order the system reads them) that is a job ID.  out
 * holds TVQ_CHKDIR_LEN bytes.  0; -1 when there is none, the directory
 * cannot be read or the result does not fit. */
#define TVQ_CHKDIR_LEN 4096
int getChkDir(const char *path, char *out);

/* Copies the file into the spool directory (option 0 input file, 1 command
 * file) in a child running as the real user.  A library buffer that the
 * next call replaces; null with tvqerrno TVQE_SPOOL_NO_SOURCE (no such
 * source) or TVQE_SPOOL_COPY (not a regular file, after the refusal
 * naming it on the standard error; the copy failed) as the child's copy
 * gave them, else TVQE_SYS_CALL (errno the child's). */
struct spoolFileInfo *chUserCopySpoolFile(const char *file, int option);
/* The file whose copy failed with TVQE_SPOOL_NO_SOURCE or TVQE_SPOOL_COPY
 * at the last call of chUserCopySpoolFile, as it was named; null when that
 * call failed otherwise or did not fail. */
const char *chUserSpoolFailedFile(void);
/* Removes the directory holding a spooled file (or the path itself when it
 * has no directory part) on host, in a child running as the real user.
 * 0; -1 with tvqerrno TVQE_SYS_CALL. */
int chUserRemoveSpoolFile(const char *host, const char *spoolFile);

/* A job whose queue the site's queue-switch program is to choose. */
struct xshiftReq {
    int64_t jobId;                    /* the low 32 bits name the job */
    struct jobArrayIndex *arrayIndex; /* its array elements, or null */
    char *queue;                      /* the queue asked for */
};
/* Runs xshift through xsendall (queue-switch mode) for the job and reads
 * back the queue it accepted (TVQ_SWITCH_QUEUE of the modify file, else
 * the queue asked for).  0 with a new copy of the queue in *newQueue; 1
 * when no queue-switch program, method or arguments are configured; -1 on
 * failure. */
int runXshift(const struct xshiftReq *req, char **newQueue);

#endif
