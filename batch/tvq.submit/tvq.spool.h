/* Spooling of job files: the copy of a job's input file or command file
 * into the cluster's spool directory, its removal, and the host that holds
 * a spooled file.  A spooled file lives in a directory of its own,
 *     <spool directory>/<tav_indir|tav_cmddir>/<submission host>.<spool host>.<seconds>.<pid>/<base name>
 * with tav_indir for an input file (option 0) and tav_cmddir for a command
 * file (option 1).  The spool directory is JOB_SPOOL_DIR of the batch
 * parameters, else the default spool directory, else the temporary
 * directory.  The submission runs these in a child that has become the
 * real user (chUserCopySpoolFile, chUserRemoveSpoolFile). */
#ifndef TVQ_SPOOL_H
#define TVQ_SPOOL_H

#include <time.h>

#define TVQ_SPOOL_PATH_LEN 4096
/* Longest spool directory plus "/" plus file name. */
#define TVQ_SPOOL_MAX_TARGET 4094

/* Result of a copy: the absolute source path, then the spooled path. */
struct spoolFileInfo {
    char srcFile[TVQ_SPOOL_PATH_LEN];
    char spoolFile[TVQ_SPOOL_PATH_LEN];
};

/* The hosts whose spool directory may be used (only the local host). */
struct spoolHostElement {
    char *hostName;
    struct spoolHostElement *next;
};
struct spoolHostList {
    time_t created; /* program-wide clock */
    struct spoolHostElement *first;
    struct spoolHostElement *best;
};
/* The current list; rebuilt by the copy once it is 300 seconds old. */
extern struct spoolHostList *okHostsListPtr_;

/* Copies the file (option 0 input, 1 command file) into a new directory of
 * the spool layout; it is never overwritten: when the name exists the copy
 * waits a second and takes a new one.  A library record that the next call
 * replaces; null with tvqerrno TVQE_BAD_ARG (bad argument), TVQE_SYS_CALL
 * (system call), TVQE_SPOOL_NO_SOURCE (no such source), TVQE_SPOOL_COPY
 * (source is a directory, copy failed), or unchanged when no spool host is
 * left. */
struct spoolFileInfo *copySpoolFile(const char *srcFile, int option);
/* The spool directory for host (which must be given): JOB_SPOOL_DIR up to
 * its first "|", else the default spool directory, else the temporary
 * directory, blanks and tabs trimmed.  Library storage; without a host the
 * previous result (null at first) with tvqerrno TVQE_BAD_ARG. */
char *findSpoolDir(const char *host);
/* Copies srcFile to dir/file on host: 0 copied, 1 the target exists already
 * (left alone), -1 failed (tvqerrno TVQE_SPOOL_COPY for a failed copy,
 * TVQE_BAD_ARG for a missing argument; a target longer than
 * TVQ_SPOOL_MAX_TARGET is refused with a message). */
int copyFileToHost(const char *srcFile, const char *host, const char *dir, const char *file);
/* Removes a spooled file or directory (with everything below it) on host.  0
 * (a missing local file counts as removed), or -1 with tvqerrno TVQE_BAD_ARG,
 * TVQE_SPOOL_FORK (the remote removal could not start), TVQE_SPOOL_STATUS
 * (its status is unknown) or TVQE_SPOOL_DELETE (the file could not be
 * deleted, also when the remote command failed). */
int removeSpoolFile(const char *host, const char *path);
/* The spool host named by a path of the layout, in library storage; null
 * with tvqerrno TVQE_BAD_ARG when the path has not that shape. */
char *getSpoolHostBySpoolFile(const char *path);
/* The official name of the local host, looked up once; null (tvqerrno
 * TVQE_SYS_CALL when the host name cannot be had) until a lookup succeeds. */
char *getLocalHostOfficialName(void);

/* The spool host list and its elements. */
struct spoolHostList *createListHeader(void);
struct spoolHostElement *createListElement(const char *name);
struct spoolHostElement *addElementToList(const char *name, struct spoolHostList *list);
int setBestListElement(struct spoolHostElement *e, struct spoolHostList *list);
struct spoolHostElement *getBestListElement(struct spoolHostList *list);
int removeElementFromList(struct spoolHostElement *e, struct spoolHostList *list);
int deleteListElement(struct spoolHostElement *e);
int deleteList(struct spoolHostList *list);
int deleteListHeader(struct spoolHostList *list);
/* A list of the local host, marked best and stored in okHostsListPtr_
 * (without elements when the name cannot be had); null when storage runs
 * out. */
struct spoolHostList *createSpoolHostsList(void);

#endif
