/* Client of the remote execution server: initialisation, authenticated
 * connections (one per host, kept in the connection table), requests with
 * sequence numbers, return codes collected at once or later, asynchronous
 * requests, task messages, the table of remote tasks, and the single
 * process operations (signals, resource usage, process ids, terminal
 * settings, working directory, environment, directories).
 *
 * A request is a message header (opCode the request code, refCode the
 * sequence number), the authentication record for the connect request
 * only, then the body of lib.gaxxdr.h.  The server answers with a header
 * alone (opCode the reply code) except for asynchronous replies, whose
 * header length counts the data that follow; headers with opCode
 * GAX_TASK_MSG may arrive at any time and carry what a remote task sends.
 *
 * Process-wide and single-threaded.  Every request is sent with all
 * signals but SIGTRAP and SIGBUS blocked.  Failures return -1 (or null)
 * with tqerrno set. */
#ifndef TQ_LIB_REX_H
#define TQ_LIB_REX_H

#include <sys/socket.h>
#include <sys/time.h>

#include "base/lib/lib.bitset.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.gaxxdr.h"
#include "base/lib/lib.queue.h"
#include "base/lib/lib.xdr.h"

/* Request codes. */
enum gaxReqCode {
    GAX_CONNECT = 1,
    GAX_RTASK = 3,
    GAX_SETENV = 4,
    GAX_SETTTY = 5,
    GAX_RKILL = 6,
    GAX_CHDIR = 8,
    GAX_GETPID = 9,
    GAX_RUSAGE = 10,
    GAX_TASK_MSG = 11,
    GAX_SETENV_ASYNC = 14,
    GAX_SETTTY_ASYNC = 15,
    GAX_RTASK2 = 104,
    GAX_CREATEDIR = 106
};

#define GAX_DEBUG_PORT 36002
#define GAX_DEFAULT_TIMEOUT 120
#define GAX_MAX_SEQNO 65534 /* numbers run 0..65534, then 10, 11, ... */
#define GAX_SEQNO_RESTART 10

/* Options. */
#define REXINIT_KEEP_ROOT 0x1   /* tq_initrex: keep the root user id */
#define REXCONN_NO_XSENDALL 0x4 /* tq_connect_ext: do not run xsendall */
#define RSIG_TASKID 0x1         /* tqRSig_: the id is a task id */
#define RSIG_PID 0x2            /* the id is a process id */
#define RSIG_KEEPCONN 0x4       /* a failed return code keeps the connection */

/* Keys of the remote execution client (filled by tq_initrex). */
enum { TAVBASE_KRB_TGT_FWD = 0, TAVBASE_KRB_LIB_PATH = 1 };
extern struct config_param tavbaseParams_[];

extern struct sockaddr_storage gax_addr_; /* last host connected, configured port */
extern int requestSN;
extern int tav_gax_version; /* version byte of the last return code read */
extern tqQueue *requestQ;
extern TQ_BITSET *connection_ok_; /* bit per socket: connect return code collected */
extern char rootuid_;

/* ---- Remote task table ---- */

enum { TMSG_DATA = 0, TMSG_LOSTCONN = 1, TMSG_EOF = 2 };

typedef struct tMsg {
    int type;
    char *data; /* owned; null for TMSG_LOSTCONN and TMSG_EOF */
    int len;
} tMsg;

#define TID_BUCKETS 23

typedef struct tidEntry {
    int rtid;
    int sock; /* -1 once the connection is lost */
    char *hostname;
    tqQueue *msgQueue; /* of tMsg, or null */
    int isEOF;
    int refCount;
    uint16_t taskPort;
    struct tidEntry *next;
} tidEntry;

extern tidEntry *tid_buckets[TID_BUCKETS];

/* 0, or -1 (tqerrno 23). */
int tid_register(int rtid, int sock, uint16_t taskPort, const char *hostName, int withQueue);
/* The entry when its connection is live; null with tqerrno 43 (unknown) or
 * 42 (connection lost). */
tidEntry *tid_find(int rtid);
tidEntry *tidFindIgnoreConn_(int rtid); /* null with tqerrno 43 */
int tid_remove(int rtid);               /* 0, or -1 when unknown */
void tid_lostconnection(int sock);
/* A new array (the caller frees it) of the ids of the tasks on the socket
 * in *list, their number in *count (when given); 0, or -1 (tqerrno 23). */
int tidSameConnection_(int sock, int *count, int **list);
void tMsgDestroy_(void *msg);

/* ---- Asynchronous requests ---- */

typedef struct tqRequest tqRequest;
typedef int (*tqReqHandler_t)(tqRequest *req);
typedef int (*tqAppHandler_t)(tqRequest *req, void *arg);

struct tqRequest {
    int tid;
    int seqno;
    int connfd;
    int rc;
    int completed;
    void *extra;
    char *replyBuf;
    int replyLen;
    tqReqHandler_t replyHandler;
    tqAppHandler_t appHandler;
    void *appExtra;
};

tqRequest *tqReqHandCreate_(int tid, int seqno, int connfd, void *extra, tqReqHandler_t replyHandler,
                            tqAppHandler_t appHandler, void *appExtra);
int tqReqCmp_(int seqno, tqRequest *req);
int tqReqTest_(tqRequest *req);
int tqReqWait_(tqRequest *req);
void tqReqFree_(tqRequest *req);

/* ---- Connections and requests ---- */

int tq_initrex(int num, int options);
int tq_connect(char *host);
int tq_connect_ext(char *host, int options);
int tq_jcrew_connect(char *host);
/* listenSock, when given, is a listening socket on which the server calls
 * back; it is replaced by the accepted connection, which must come from
 * the address of the server the request went to. */
int callGax_(int s, int reqCode, void *req, char *buf, int bufLen, xdrFunc_t codec, int *listenSock,
             struct timeval *timeout, struct tavAuth *auth);
int sendCmdBill_(int s, int reqCode, gaxCmdBill *cmd, int *listenSock, struct timeval *timeout);
int expectReturnCode_(int s, int seqno, TAVHeader *hdr);
int ackReturnCode_(int s);
int ackAsyncReturnCode_(int s, TAVHeader *hdr);
int gaxRC2TQErr_(int rc);
/* The pending connect return code of the socket, collected once; on
 * failure the socket is closed and the host dropped.  0 or -1. */
int gaxConnReady_(int s, const char *host);
int tqConnWait_(char *host);
int _lostconnection_(const char *host);
/* The next sequence number (0..65534, then 10, 11, ...), also stored in
 * currentSN. */
int gaxNextSN_(void);

int enqueueTaskMsg_(int s, int rtid, TAVHeader *hdr);
int tqMsgRdy_(int rtid, int *len);
int tqMsgRcv_(int rtid, char *buf, int len);
int tqMsgSnd_(int rtid, char *buf, int len);
int tqMsgSnd2_(int *s, int opCode, char *buf, int len);
int tqMsgWait_(int ntids, int *tids, int *nready, int nfds, int *fds, int *nreadyFds, int *readyFds,
               struct timeval *timeout, int options);

int tq_popen(void);
int tq_pclose(void);

/* ---- Process operations ---- */

int tq_rkill(int rtid, int sig);
int tqRSig_(char *host, int id, int sig, int options);
int sendSig_(char *host, int id, int sig, int options);
int tqGetRProcRusage(char *host, int pid, struct jRusage *ru, int options);
tqRequest *tqGetIRProcRusage_(char *host, int tid, int pid, struct jRusage *ru, tqAppHandler_t handler,
                              void *arg);
tqRequest *tqIRGetRusage_(int rtid, struct jRusage *ru, tqAppHandler_t handler, void *arg, int options);
int tqRGetRusage(int rtid, struct jRusage *ru, int options);
int rgetRusageCompletionHandler_(tqRequest *req);
int tqRGetpid_(int rtid);
tqRequest *tqRGetpidAsync_(int rtid, int *pid);
int tqRGetpgrp_(int s, int rtid, int pid);
int rgetpidCompletionHandler_(tqRequest *req);
int rstty_(char *host);
int rstty_async_(char *host);
int do_rstty1_(char *host, int async);
int do_rstty2_(int s, int fd, int echoOff, int async);
int do_rstty_(int s, int fd, int echoOff);
int tq_rstty(char *host);
/* 0, -1, or -2 when the server says the directory may not be accessible. */
int tq_chdir(char *host, char *dir);
int tq_rsetenv(char *host);
int tq_rsetenv_async(char *host, char **env);
int rsetenv_(char *host, char **env, int mode);
int tq_createdir(char *host, char *path);
int tq_getpriority(int *prio);
int tq_setpriority(int prio);

#endif
