/* Remote file access: file operations on another host, performed by a
 * file server task ("_rf_Server_") that the client starts there through
 * the remote execution server and reaches on the port the task reports.
 *
 * One server task and one connection are kept per host, newest first; once
 * more than maxnrh hosts are kept, the least recently used host without
 * open files is let go.  A local remote-file descriptor indexes the open
 * file table ft, which starts with RF_TABLE_STEP free slots and grows by as
 * many when full.
 *
 * A request is a message header (opCode the request, refCode the current
 * sequence number) and the body below; a reply is a header whose negative
 * opCode is a failure carrying the negated portable errno number (then
 * errno holds the local value and tqerrno is 69). */
#ifndef TQ_LIB_RFILE_H
#define TQ_LIB_RFILE_H

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

enum rfRequest {
    RF_OPEN = 0,    /* ropenReq; reply opCode the remote descriptor */
    RF_READ = 1,    /* rrdwrReq; reply length bytes of data follow */
    RF_WRITE = 2,   /* rrdwrReq then the data; reply length bytes written */
    RF_CLOSE = 3,   /* the remote descriptor */
    RF_STAT = 4,    /* the path (xdr_stringLen2); reply a stat record */
    RF_MNTHOST = 5, /* the path; reply the mount host (string of 64 bytes) */
    RF_LSEEK = 6,   /* rlseekReq; reply length the new offset */
    RF_FSTAT = 7,   /* the remote descriptor; reply a stat record */
    RF_UNLINK = 8,  /* the path; a string may follow the reply */
    RF_TERMINATE = 9
};

#define RF_SERVER_NAME "_rf_Server_"
#define RF_TABLE_STEP 256
#define RF_MAX_HOSTS 5     /* default of maxnrh */
#define RF_PATH_LEN 4096   /* paths of requests 4, 5 and 8 */
#define RF_HOSTNAME_LEN 64 /* host names in replies */
#define RF_ERRNO_MAP_LEN 72

/* tq_rfcontrol commands. */
#define RF_CMD_MAXHOSTS 0
#define RF_CMD_RXFLAGS 2

typedef struct rHostEnt {
    char *hostName; /* official name */
    int sock;
    time_t lastUse;
    int nOpen;
    struct rHostEnt *next;
} rHostEnt;

extern rHostEnt *rHosts;
extern int nrh;
extern int maxnrh;
extern int rxFlags;
extern const int errno_map[RF_ERRNO_MAP_LEN];

int tq_ropen(const char *host, const char *path, int flags, int mode);
int tq_rclose(int fd);
int tq_rread(int fd, char *buf, int len);
int tq_rwrite(int fd, char *buf, int len);
off_t tq_rlseek(int fd, off_t offset, int whence);
int tq_rfstat(int fd, struct stat *st);
int tq_rstat(const char *host, const char *path, struct stat *st);
int tq_runlink(const char *host, const char *path);
/* In a static buffer overwritten by the next call, or null. */
char *tq_rgetmnthost(const char *host, const char *path);
int tq_rfcontrol(int command, int value);
int tq_rfterminate(const char *host);

rHostEnt *rhConnect(const char *host);
int rhTerminate(const char *host);

int errnoEncode_(int err);
int errnoDecode_(int portable);

/* The official name of the host a local path's file system is mounted
 * from, in a static buffer; null when it cannot be told. */
char *tq_getmnthost(const char *path);

#endif
