/* Temporary copy of the wire submission request and the caller's reply
 * record, taken unchanged from the submission codec header (batch/tvq.xdr.h)
 * with the small job-side records it nests (batch/tvq.ext.h and
 * batch/tvq.jobrec.h of the batch utilities, and the AFS token list).  It
 * exists only so that the common part of the request can be built and
 * tested before those headers are in the tree; delete it and include
 * batch/tvq.xdr.h instead once they are. */
#ifndef TVQ_STANDIN_SUBMITREQ_H
#define TVQ_STANDIN_SUBMITREQ_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.xdr.h"

typedef struct submit_ext {
    int num;
    int *keys;
    char **values; /* never null; a null value is stored as "" */
} submit_ext;

struct stinfile {
    int options;
    char *host;
    char *name;
    char *hash;
    uint64_t size;
    time_t modifyTime;
};

struct xFile {
    char *subFn;
    char *execFn;
    int options;
};

typedef struct allocHostInfo {
    int num;
    char **hosts;
    int *slots;
} allocHostInfo;

struct afsToken {
    int len;
    char *data;
    struct lenData enc;
};

struct afsTokens {
    int num;
    struct afsToken *tok;
};

#define SUBREQ_HOSTLEN 64  /* fromHost, hostSpec */
#define SUBREQ_PATHLEN 256 /* the other fixed fields */
#define SUBREQ_UGROUPLEN 60
#define SUBREQ_NLIMITS 12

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

struct submitReply {
    char *queue;
    int64_t badJobId;
    char *badJobName;
    int badReqIndx;
};

#endif
