/* Job file transfer: copying one file between the local host and another
 * host through the remote file client (lib.rfile.h), the external copy a
 * caller falls back to (the remote shell or the remote copy command, both
 * run from argument vectors, never through a local shell), and the file
 * system helpers spooling needs.
 *
 * A transfer argument has the form [user@]host:path, or is a local path.
 * Files the user names are opened, and external programs run, as the real
 * user of the process. */
#ifndef TQ_LIB_XFER_H
#define TQ_LIB_XFER_H

#include <netdb.h>
#include <sys/stat.h>

#define XF_APPEND 0x400    /* xFer.options: append instead of truncating */
#define XF_EXCL_CREATE 0x1 /* copyFile flags: create the remote file exclusively */
#define XF_RSH_CREATE 0x1  /* doXferRcp options: create with the remote shell */
#define XF_BUF_LEN (1 << 20)

typedef struct xFer {
    char *srcArg;
    char *dstArg;
    char *srcUser;
    char *dstUser;
    char *srcHost; /* official names */
    char *dstHost;
    int nFiles; /* createXfer sets 1; only one pair is used */
    char *srcPath;
    char *dstPath;
    struct addrinfo *srcAddr; /* set by copyFile */
    struct addrinfo *dstAddr;
    int options;
} xFer;

int createXfer(xFer *xf);
int destroyXfer(xFer *xf);
/* 0 and three new strings, or -1. */
int parseXferArg(const char *arg, char **user, char **host, char **path);
/* buf holds XF_BUF_LEN bytes.  0 when copied, or when source and
 * destination are one file (then "... are identical" is printed on
 * standard error); -1 otherwise, with tqerrno 69 or the failing call's. */
int copyFile(xFer *xf, char *buf, int flags);
/* 0 same file, 1 different, -1 when it cannot be told. */
int equivalentXferFile(xFer *xf, char *localPath, char *remotePath, struct stat *localSt,
                       struct stat *remoteSt, char *remoteHost);
int doXferRcp(xFer *xf, int options);

/* Creates the directory of a file and that directory's parent. */
int createSpoolSubDir(const char *path);
int rmDirAndFiles(const char *path);
int rmDirAndFilesEx(const char *path, int descend);
/* The number of directories created, or -1 with a message in msg (a
 * buffer of XF_MSG_LEN bytes, or null). */
#define XF_MSG_LEN 8192
int createFullPath(const char *path, char *msg);
int createFullPathMode(const char *path, char *msg, mode_t mode);
int createFullPathEx_(const char *path, char *msg, mode_t mode);
/* mode: read 4, write 2, execute 1; 0 or -1. */
int my_access(const char *path, int mode, int retries);
void getUnixPath(char *text, char sep);
void getNTPath(char *text, char sep);

#endif
