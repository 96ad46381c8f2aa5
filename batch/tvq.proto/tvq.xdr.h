/* Wire records of job submission and their codecs: the submission request
 * (single, in a pack, and in a bulk request), the daemon's replies, and the
 * size estimates used to size send buffers.
 *
 * Every codec takes (stream, record, header) and returns 1 on success and 0
 * on failure; one function encodes, decodes and frees by the stream's
 * operation.  An encoder writes every field of the newest version; a
 * decoder reads what the sender's header version carries and gives older
 * senders their defaults. */
#ifndef TVQ_XDR_H
#define TVQ_XDR_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.afs.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

/* Wire limits of the fixed fields.  A decoder needs the field's buffer to
 * hold the limit plus the terminating zero. */
#define SUBREQ_HOSTLEN 64  /* fromHost, hostSpec */
#define SUBREQ_PATHLEN 256 /* the other fixed fields */
#define SUBREQ_UGROUPLEN 60
#define SUBREQ_NLIMITS 12
#define SUBREQ_EXCLGROUPLEN 64

/* Ids of the request's id/string set. */
enum subReqSetId {
    SUBREQ_ID_INFILE = 1,
    SUBREQ_ID_OUTFILE = 2,
    SUBREQ_ID_ERRFILE = 3,
    SUBREQ_ID_CWD = 4,
    SUBREQ_ID_XF_SUBFN = 8,
    SUBREQ_ID_XF_EXECFN = 9,
    SUBREQ_ID_COMMAND = 10,
    SUBREQ_ID_JOBNAME = 11,
    SUBREQ_ID_INFILESPOOL = 12,
    SUBREQ_ID_COMMANDSPOOL = 13,
    SUBREQ_ID_CHKPNTDIR = 22,
    SUBREQ_ID_USERGROUP = 23,
    SUBREQ_ID_JOBDESCRIPTION = 24,
    SUBREQ_ID_PROJECTNAME = 1062,
    SUBREQ_ID_RLIMITS64 = 1086
};

/* Header bit (reserved0) that announces the excluded user groups in a
 * version-34 request. */
#define SUBREQ_HDR_EXCLGROUPS 0x8

/* options3 bits the codecs touch. */
#define SUB3_NOTIFY_CMD 0x80000
#define SUB3_BULK_JOB 0x100000
#define SUB3_JOB_DESCRIPTION 0x2000000

struct requeueExitValue {
    int kind;
    int value;
    int valid;
};

struct requeue {
    int numReqValues;
    struct requeueExitValue *reqValues;
};

/* Network requirement; nInstance -1 holds no requirement. */
struct networkReq {
    int options;
    int nInstance;
    int nProtocol;
    char *protocols; /* travels only when nProtocol > 0 */
};

/* One job submission.  The fields marked fixed are, on decode, buffers the
 * receiver supplies (from the heap, of the wire limit + 1 bytes); a value
 * longer than the limit travels in the id/string set and then replaces
 * the buffer.  All other strings are heap strings owned by a decoded
 * record and released by the free pass. */
struct submitReq {
    int options;
    int options2;
    int options3;
    char *jobName;
    char *queue;
    int numAskedHosts;
    char **askedHosts;
    char *resReq;
    int rLimits[SUBREQ_NLIMITS];
    char *hostSpec; /* fixed [64] */
    int numProcessors;
    char *dependCond;
    char *timeEvent;
    time_t beginTime;
    time_t termTime;
    int sigValue;
    char *subHomeDir; /* fixed [256] */
    char *inFile;     /* fixed [256] */
    char *outFile;    /* fixed [256] */
    char *errFile;    /* fixed [256] */
    char *command;
    char *inFileSpool;  /* fixed [256] */
    char *commandSpool; /* fixed [256] */
    time_t chkpntPeriod;
    char *chkpntDir; /* fixed [256] */
    int restartPid;
    int nxf;
    struct xFile *xf;
    char *jobFile;  /* fixed [256] */
    char *fromHost; /* fixed [64] */
    time_t submitTime;
    int umask;
    char *cwd; /* fixed [256] */
    struct afsTokens afsTokens;
    char *preExecCmd;
    char *mailUser;
    char *projectName;
    int iowellPort;
    int maxNumProcessors;
    char *loginShell;
    char *schedHostType;
    char *userGroup;
    char *exceptList;
    int userPriority;
    char *rsvId;
    char *extsched;
    char *warningAction;
    int warningTimePeriod;
    char *jobGroup;
    char *sla;
    char *licenseProject;
    char *app;
    char *apsString;
    int jobFileDataLen;
    char *jobFileData;
    char *postExecCmd;
    int runtimeEstimation;
    char *requeueEValues;
    struct requeue requeue;
    int initChkpntPeriod;
    int migThreshold;
    char *notifyCmd;
    char *jobDescription;
    submit_ext *submitExt;
    int options4;
    int numAskedClusters;
    char **askedClusters;
    char *flow_id;
    int tgtLen;
    char *tgtData;
    char *subcwd;
    char *outdir;
    char *zqTmpls;
    char *zqVmActions;
    struct networkReq network;
    char *allocHostfilePath;
    allocHostInfo *allocHosts;
    int nStinFile;
    struct stinfile *stinFile;
    char *dataGrp; /* may be NULL */
    int64_t rLimits64[SUBREQ_NLIMITS];
    char **excludeUsrGroups;
    int numExcludeUsrGroups;
};

/* Non-zero in a daemon: the codec then reconciles rLimits and rLimits64. */
extern int caller_is_daemon;

/* Decoding: the free pass releases what the decoder allocated, but leaves
 * xf, afsTokens, tgtData and excludeUsrGroups to the record's owner. */
bool_t xdr_submitReq(XDR *xdrs, struct submitReq *req, TAVHeader *hdr);
/* For a receiver: heap buffers of the wire limit + 1 bytes in every fixed
 * field of a zeroed record (0, or -1 with tvqerrno TVQE_NO_MEM and nothing
 * allocated); freeSubmitReqBuffers releases them and what the free pass
 * leaves to the owner (the transfer entries with their names, the AFS
 * tokens, tgtData and the excluded user groups). */
int allocSubmitReqBuffers(struct submitReq *req);
void freeSubmitReqBuffers(struct submitReq *req);
bool_t xdr_submitReq_short(XDR *xdrs, struct submitReq *req, TAVHeader *hdr);
bool_t xdr_VAR_stringA(XDR *xdrs, char **s);
bool_t xdr_var_string2(XDR *xdrs, char **s);
bool_t xdr_stinfile_(XDR *xdrs, struct stinfile *s, TAVHeader *hdr);
bool_t xdr_requeue(XDR *xdrs, struct requeue *r, TAVHeader *hdr);
bool_t xdr_networkReq(XDR *xdrs, struct networkReq *n, TAVHeader *hdr);
int xdrsize_networkReq(const struct networkReq *n);
int xdrIdVarStrSubSize(const struct submitReq *req);
int xdrsize_submit_ext(const submit_ext *ext);

/* ---- Replies, pack and bulk submission ---- */

/* Longest queue name a reply carries. */
#define SUBREPLY_QUEUELEN 59

struct submitHubReply {
    int64_t jobId;
    char *queue; /* decode: storage of the codec, replaced by the next decode */
    int badReqIndx;
    char *badJobName; /* decode: NULL, or heap storage of 257 bytes */
};

struct submitReply {
    char *queue;
    int64_t badJobId;
    char *badJobName;
    int badReqIndx;
};

struct packSubmitReq {
    int num;
    struct submitReq **reqs;
};

struct packSubmitHubReply {
    int num;
    struct submitHubReply *replies;
    int *results; /* 0 submitted, else the job's batch error number */
};

struct bulkSubReqElem {
    struct tavAuth auth;
    struct submitReq req;
};

struct bulkSubReq {
    int num;
    struct bulkSubReqElem *elems;
};

struct bulkSubReplyElem {
    TAVHeader hdr;
    struct submitReply reply;
};

struct bulkSubReply {
    int num;
    struct bulkSubReplyElem *elems;
};

bool_t xdr_submitHubReply(XDR *xdrs, struct submitHubReply *reply, TAVHeader *hdr);
unsigned xdrsize_submitHubReply(const struct submitHubReply *reply);
bool_t xdr_packSubmitReq(XDR *xdrs, struct packSubmitReq *pack, TAVHeader *hdr);
bool_t xdr_packSubmitHubReply(XDR *xdrs, struct packSubmitHubReply *reply, TAVHeader *hdr);
unsigned xdrsize_packSubmitHubReply(const struct packSubmitHubReply *reply);
bool_t xdr_submitReply(XDR *xdrs, struct submitReply *reply, TAVHeader *hdr);
unsigned xdrsize_submitReply(const struct submitReply *reply);
bool_t xdr_bulkSubReqElem(XDR *xdrs, struct bulkSubReqElem *elem, TAVHeader *hdr);
bool_t xdr_bulkSubReq(XDR *xdrs, struct bulkSubReq *req, TAVHeader *hdr);
bool_t xdr_bulkSubReplyElem(XDR *xdrs, struct bulkSubReplyElem *elem, TAVHeader *hdr);
unsigned xdrsize_bulkSubReqElem(const struct bulkSubReqElem *elem);
unsigned xdrsize_bulkSubReq(const struct bulkSubReq *req);
unsigned xdrsize_bulkSubReplyElem(const struct bulkSubReplyElem *elem);
bool_t xdr_bulkSubReply(XDR *xdrs, struct bulkSubReply *reply, TAVHeader *hdr);
unsigned xdrsize_bulkSubReply(int num, const struct bulkSubReplyElem *elems);

#endif
