/* Data requirements of a job: the -data text (files, folders and data
 * tags, or data list files listing them) turned into the staging
 * records of a submission request, with the state and signature of every
 * file or folder read where it lives.
 *
 * A path entry is [host:]path [signature [size-in-MB]]; a path ending in
 * a slash names a folder with all it holds, one ending in a slash and a
 * star the regular files directly in a folder, and "%I" stands for each array index of the
 * job.  A tag entry is "tag:name".
 *
 * Errors are batch error numbers; the error text of a failed entry names
 * the word, the line or the path at fault. */
#ifndef TVQ_DATAREQ_H
#define TVQ_DATAREQ_H

#include <stddef.h>

#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.submit/tvq.submit.h"

/* Size of the error text buffers of the entry readers. */
#define DATA_ERRTEXT_LEN 5120
/* Longest path and longest expanded path. */
#define DATA_PATH_MAX 8192
/* Largest size in megabytes an entry may give. */
#define DATA_SIZE_MB_MAX 8796093022207LL

/* Debug class of the data requirement lines: the records handed to the
 * request and the commands run for the state of files and folders. */
#ifndef LC2_DAS
#define LC2_DAS 70
#endif

/* Path types and the place the state was read. */
enum { DATA_PATH_FILE = 0, DATA_PATH_FOLDER = 1, DATA_PATH_FOLDER_FILES = 2 };
enum { DATA_ORIGIN_NONE = 0, DATA_ORIGIN_LOCAL = 1, DATA_ORIGIN_MOUNT = 2, DATA_ORIGIN_REMOTE = 3 };

/* One data requirement entry while the text is read.  The staging records
 * own their strings until they are copied into the request. */
struct dataSpecInfo {
    std::string spec;     /* the -data word or the data list file line */
    std::string path;     /* the path after %I expansion */
    std::string host;     /* the data host, or the local host name */
    std::string userHash; /* the signature given with the entry (checksum mode) */
    bool hasUserHash = false;
    int check = 0; /* 1 when the state is to be gathered */
    int pathType = DATA_PATH_FILE;
    int origin = DATA_ORIGIN_NONE;
    int tokens = 1;     /* tokens of the entry counted in the signature rules */
    double sizeMB = -1; /* the size given with the entry, or -1 */
    std::vector<stinfile> stinfiles;
    dataSpecInfo() = default;
    ~dataSpecInfo();
    dataSpecInfo(const dataSpecInfo &) = delete;
    dataSpecInfo &operator=(const dataSpecInfo &) = delete;
    dataSpecInfo(dataSpecInfo &&o) noexcept;
};

/* The mode of one call, set afresh by preProcessDataOption. */
extern int datachkFlag;     /* full checks: -datachk or TAV_DATA_DO_CHECK */
extern int disableJsendEnh; /* checksum mode: TAV_DATA_JSEND_CHKSUM */

/* Fills the staging records of req from the data requirement of sub.  0,
 * or a batch error number, also left in tvqerrno (0 on success).  A failed
 * path word is reported on the standard error stream. */
int preProcessDataOption(struct submit *sub, struct submitReq *req);

/* Reads one entry (a -data word or a data list file line) for the job
 * name into list.  0, or -1 with *err and errText set. */
int parseDataSpecPath(const char *jobName, const char *entry, std::vector<dataSpecInfo> &list, int *err,
                      char *errText, size_t errLen);
/* 2 with a host part (*host may be empty), 1 for a plain path, -1 on
 * failure; *host and *path are new strings the caller frees.  The path has
 * its runs of "/" collapsed. */
int splitDataSrcPath(const char *text, char **host, char **path);
/* 0 for a usable path; -1 absent, empty or too long, -2 not absolute or
 * holding "." or ".." parts, -3 a misplaced "*", -4 a refused character,
 * -5 a "%" not followed by "I". */
int checkFileName(const char *path);
/* 0 when the tag name is valid. */
int checkTagNameStr(const char *name);
/* Copies src into dst with every run of "/" collapsed; they may be the same
 * buffer. */
void CutDirSlash(const char *src, char *dst);
/* The path once per array index of the job name, "%I" replaced by the
 * index (a name without index counts as index 0).  0, or -1 with *err. */
int replaceArrayindex(const char *jobName, const char *path, std::vector<std::string> &paths, int *err);

/* Host checks: 1 examine on the local host, 0 not local, -1 no host or no
 * local host name. */
int isLocalHost(const char *host);
/* 1 when the host matches one of the blank-separated extended regular
 * expressions of list (any case, anywhere in the name). */
int isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS(const char *host, const char *list);

/* Gathers the state of an entry with check 1: its staging records, path
 * type and origin.  0, or -1 with *err and errText set. */
int getFileInfo(dataSpecInfo &d, int *err, char *errText, size_t errLen);
/* Completes the signatures of the entry's records for the mode of the
 * call.  0, or -1 with *err and errText set. */
int completeSignatures(dataSpecInfo &d, int *err, char *errText, size_t errLen);

/* Reads state lines ("FILE_EXISTS"|"NO", name, size, state signature,
 * modification time, type) into records of d.  0 or a batch error. */
int readFileState(dataSpecInfo &d, const std::string &output, char *errText, size_t errLen);
/* Reads the three lines of a folder signature run (digest, disk usage,
 * modification time) into one record of d.  0 or a batch error. */
int readFolderState(dataSpecInfo &d, const std::string &output, char *errText, size_t errLen);
/* Judges the output of a folder access walk.  0 or a batch error. */
int checkSymbolicLinks(const std::string &output, char *errText, size_t errLen);
/* Judges the first output line of a usability check of a path on the data
 * host (see sshCheckFile). */
int judgeCheckLine(const char *line, int folderMode);
/* 0 when the path on the data host is usable; -1 failed or unknown, -2 a
 * broken link, -3 not a folder (folder mode), -4 a folder (file mode). */
int sshCheckFile(const char *host, const char *path, int folderMode);

/* Runs the signature command (a text of blank-separated words) here with
 * the path as its last argument and gives a new copy of its first output
 * line (at most 1023 characters, line end removed) when it exits with
 * status 0; null otherwise, the caller frees the text. */
char *doSimpleLocalSignature(const char *path, const char *sigCmd);

/* True when the name holds a character other than letters, digits, "-",
 * ".", "/", ":" and "_". */
bool containsIllegalDASPathChar(const char *name);
/* The record's hash replaced by the 32 lower-case hex digits of its MD5. */
int MD5Sigature(stinfile *s);

#endif
