/* Request and reply bodies of the remote execution protocol: what follows
 * the message header in an exchange with the remote execution server and
 * with the remote file server task.
 *
 * Every codec has the body shape (stream, record, header) and returns TRUE
 * or FALSE; a failed decode frees what it allocated, and XDR_FREE frees
 * what a decode allocated.  "string(n)" below is an XDR string of at most
 * n - 1 characters decoded into a caller buffer of n bytes. */
#ifndef TQ_LIB_GAXXDR_H
#define TQ_LIB_GAXXDR_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>

#include "base/lib/lib.afs.h"
#include "base/lib/lib.limit.h"
#include "base/lib/lib.xdr.h"

#define GAX_CWD_LEN 4096    /* gaxCmdBill.cwd, string(4096) */
#define GAX_CHDIR_LEN 256   /* gaxChdir.dir, string(256) */
#define GAX_RPATH_LEN 256   /* ropenReq path buffer on decode */
#define GAX_RPATH_ID 21     /* side-record id of an over-long open path */
#define GAX_MONHOST_LEN 64  /* gaxMonitorTasks.host, string(64) */
#define GAX_MONNAME_LEN 512 /* gaxMonitorTasks.name, string(512) */

/* Command record of a remote task.  argv is null-terminated; on the wire
 * the count of non-null entries, then each as a heap string.  The limits
 * travel as the count 12 and then each limit as a length-framed element;
 * a decoder reads at most 12 of them. */
typedef struct gaxCmdBill {
    uint16_t retport; /* network byte order */
    int rpid;
    int umask;
    int priority;
    int options;
    char cwd[GAX_CWD_LEN];
    char **argv;
    tavLimit limits[TQ_NLIMITS];
} gaxCmdBill;

typedef struct gaxRKill {
    int rid;
    int whatid; /* 1 task id, 2 process id */
    int signal; /* portable number */
} gaxRKill;

typedef struct gaxGetpid {
    int rtid;
    int pid;
} gaxGetpid;

typedef struct gaxGetRusage {
    int rid;
    int whatid;
    int options;
} gaxGetRusage;

typedef struct gaxControl {
    int opCode;
    int value;
} gaxControl;

typedef struct gaxTaskInfo {
    int value1;
    int value2;
    int value3;
} gaxTaskInfo;

typedef struct gaxSignal {
    int rid;
    int signal;
} gaxSignal;

typedef struct rrdwrReq {
    int fd;
    int len;
} rrdwrReq;

typedef struct gaxChdir {
    char dir[GAX_CHDIR_LEN];
} gaxChdir;

/* Terminal settings and window size. */
typedef struct gaxStty {
    struct termios attr;
    struct winsize ws;
} gaxStty;

/* Open request.  On decode path points to a caller buffer of
 * GAX_RPATH_LEN bytes; a path longer than it that came in the side record
 * is put in longPath (heap, freed by XDR_FREE) and path points to it. */
typedef struct ropenReq {
    char *path;
    int flags; /* local open flags */
    int mode;
    char *longPath;
} ropenReq;

typedef struct rlseekReq {
    int fd;
    int whence; /* local SEEK_ value */
    int offset;
} rlseekReq;

/* The first field travels twice (wire order value1, value4, value3,
 * value5, value6, value1, value2); a decoder keeps the second copy. */
typedef struct gaxJobAttachInfo {
    int value1;
    int value2;
    int value3;
    int value4;
    int value5;
    int value6;
    time_t when;
    char *string1;
    char *string2;
} gaxJobAttachInfo;

typedef struct gaxMonitorTasks {
    char host[GAX_MONHOST_LEN];
    int flag;
    char name[GAX_MONNAME_LEN];
    int count;
    int *listA; /* count entries each, or null */
    int *listB;
    time_t when;
    int value1;
    int value2;
    int value3;
} gaxMonitorTasks;

typedef struct gaxMonitorTasksReply {
    int count;
    gaxTaskInfo *tasks;
} gaxMonitorTasksReply;

typedef struct gaxMonitorTasksRusage {
    struct jRusage *ru; /* allocated by the decoder */
    int value1;
    int value2;
} gaxMonitorTasksRusage;

typedef struct gaxReportTasksInfo {
    int count;
    gaxMonitorTasksRusage *tasks;
} gaxReportTasksInfo;

typedef struct gaxKillTasks {
    int count;
    gaxSignal *sigs;
} gaxKillTasks;

/* Connect request: AFS tokens, the xsendall output, options.  A decoder
 * takes the output only from peers above version 2 and the options only
 * from version 19 on. */
typedef struct gaxConnect {
    struct afsTokens tokens;
    struct lenData eData;
    int options;
} gaxConnect;

bool_t xdr_gaxCmdBill(XDR *xdrs, gaxCmdBill *cmd, TAVHeader *hdr);
/* record: a null-terminated string array; "DISPLAY=" entries are rewritten
 * with chDisplay_ on the way out. */
bool_t xdr_gaxSetenv(XDR *xdrs, char ***env, TAVHeader *hdr);
bool_t xdr_gaxRKill(XDR *xdrs, gaxRKill *r, TAVHeader *hdr);
bool_t xdr_gaxGetpid(XDR *xdrs, gaxGetpid *r, TAVHeader *hdr);
bool_t xdr_gaxGetRusage(XDR *xdrs, gaxGetRusage *r, TAVHeader *hdr);
bool_t xdr_gaxControl(XDR *xdrs, gaxControl *r, TAVHeader *hdr);
bool_t xdr_gaxTaskInfo(XDR *xdrs, gaxTaskInfo *r, TAVHeader *hdr);
bool_t xdr_gaxSignal(XDR *xdrs, gaxSignal *r, TAVHeader *hdr);
int xdrsize_GaxSignal(const gaxSignal *r);
bool_t xdr_rrdwrReq(XDR *xdrs, rrdwrReq *r, TAVHeader *hdr);
bool_t xdr_gaxChdir(XDR *xdrs, gaxChdir *r, TAVHeader *hdr);
bool_t xdr_gaxStty(XDR *xdrs, gaxStty *r, TAVHeader *hdr);
bool_t xdr_ropenReq(XDR *xdrs, ropenReq *r, TAVHeader *hdr);
bool_t xdr_rlseekReq(XDR *xdrs, rlseekReq *r, TAVHeader *hdr);
/* Codes nothing; moves the stream to the header length plus count. */
bool_t xdr_noxdr(XDR *xdrs, int count);
bool_t xdr_gaxJobAttachInfo(XDR *xdrs, gaxJobAttachInfo *r, TAVHeader *hdr);
bool_t xdr_gaxMonitorTasks(XDR *xdrs, gaxMonitorTasks *r, TAVHeader *hdr);
int xdrsize_GaxMonitorTasks(const gaxMonitorTasks *r);
bool_t xdr_gaxMonitorTasksReply(XDR *xdrs, gaxMonitorTasksReply *r, TAVHeader *hdr);
bool_t xdr_gaxMonitorTasksRusage(XDR *xdrs, gaxMonitorTasksRusage *r, TAVHeader *hdr);
bool_t xdr_gaxReportTasksInfo(XDR *xdrs, gaxReportTasksInfo *r, TAVHeader *hdr);
bool_t xdr_gaxKillTasks(XDR *xdrs, gaxKillTasks *r, TAVHeader *hdr);
int xdrsize_GaxKillTasks(const gaxKillTasks *r);
/* record: the heap path string. */
bool_t xdr_rcreatedir(XDR *xdrs, char **path, TAVHeader *hdr);
bool_t xdr_gaxConnect(XDR *xdrs, gaxConnect *r, TAVHeader *hdr);

/* Portable forms that travel between hosts of different kinds. */
int encodeOpenFlags_(int flags);
int decodeOpenFlags_(int wire);
int encodeWhence_(int whence);
int decodeWhence_(int wire);
/* Four flag masks, the output speed index and 18 control characters. */
bool_t encodeTermios_(XDR *xdrs, struct termios *t);
bool_t decodeTermios_(XDR *xdrs, struct termios *t);

#endif
