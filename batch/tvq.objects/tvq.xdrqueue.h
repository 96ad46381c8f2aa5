/* The queue information reply of the master batch daemon: one record per
 * queue with its share accounts, the later queue parameters that travel as
 * a parameter key-value set, and the size of an encoded reply.
 *
 * The reply decodes into storage of the codec: the entries, their name
 * buffers and their threshold rows stay valid until the next decode or the
 * free pass of a queue reply.  The queue record is the one the queue
 * configuration reader fills. */
#ifndef TVQ_XDRQUEUE_H
#define TVQ_XDRQUEUE_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xdrcomplex.h"

#define QUEUE_NAMELEN 60      /* queue name and host spec travel as strings of at most this */
#define QUEUE_NLIMITS 12      /* limit sets, by limit index */
#define QUEUE_SIGMAP_LEN 30   /* the signal map the configuration fills */
#define QUEUE_SIGMAP_WIRE 25  /* the part of it that travels */
#define QUEUE_NPOST80_KEYS 22 /* keys of the later parameter set */

/* qAttrib bit that announces attribText on the wire. */
#define QUEUE_ATTR_TEXT 0x4
/* qAttribExt bits: the 64-bit limit sets, the 64-bit defragmentation
 * memory size, noqForwardDelay. */
#define QUEUE_ATTR2_LIMITS64 0x800
#define QUEUE_ATTR2_DEFRAGMEM64 0x1000
#define QUEUE_ATTR2_FWDDELAY 0x4000

/* One share account of a queue. */
struct shareAcctInfoEnt {
    char *shareAcctPath;
    int shares;
    float priority;
    int numStartJobs;
    float histCpuTime;
    int numReserveJobs;
    int64_t runTime;
    float shareAdjustment;
    int numForwPendJobs;
    float remoteForwardRatio;
    int numPendJobs;
    float committedRunTime;
};

/* A named factor of the absolute priority list and its two name maps. */
struct apsFactorInfo {
    char *name;
    float weight;
    float limit;
    int gracePeriod;
};
struct apsFactorMap {
    char *factor;
    char *subFactor;
};
struct apsLongNameMap {
    char *shortName;
    char *longName;
};

/* The queue's key-value list, table-driven on the wire. */
struct queueKVP {
    int numkvs;
    struct keyVal *kvs;
};
/* Its pairs use _structinfo_keyVal_ (both strings nullable). */
extern const xdr_structinfo_t _structinfo_queueKVP[];
bool_t xdr_queueKVP(XDR *xdrs, struct queueKVP *kvp, TAVHeader *hdr);
int xdrsize_queueKVP(struct queueKVP *kvp);

struct queueInfoEnt {
    char *queueName; /* decode: QUEUE_NAMELEN + 1 bytes of the codec */
    char *description;
    int priority;
    short nice;
    char *users;
    char *hosts;
    int numIndx;
    float *loadSched;
    float *loadStop;
    int ujobLimit;
    float pjobLimit;
    char *runWindow;
    int limits[QUEUE_NLIMITS];
    char *hostSpec; /* decode: QUEUE_NAMELEN + 1 bytes of the codec */
    int qAttrib;
    int qAttrib2;
    int qjobLimit;
    int numJobs;
    int numPEND;
    int numRUN;
    int numSSUSP;
    int numUSUSP;
    int mig;
    int newJobSchedDelay;
    int jobAcceptInterval;
    int jobAcceptIntervalUnit;
    char *dispatchWindow;
    char *nqsQueues;
    char *userShares;
    char *defaultHostSpec;
    int taskLimit;
    char *administrators;
    char *preExec;
    char *postExec;
    char *requeueExitValues;
    int hjobLimit;
    char *resReq;
    int slotReserve;
    int reserveTime;
    char *sndJobsTo;
    char *rcvJobsFrom;
    char *resumeCond;
    char *stopCond;
    char *jobStarter;
    char *suspendActCmd;
    char *resumeActCmd;
    char *terminateActCmd;
    int sigMap[QUEUE_SIGMAP_LEN];
    int numRESERVE;
    char *preemption;
    int maxRschedTime;
    int numOfSAccts;
    struct shareAcctInfoEnt *shareAccts;
    char *chkpntDir;
    int chkpntPeriod;
    int imptJobBklg;
    int defLimits[QUEUE_NLIMITS];
    int chunkJobSize;
    int minTaskLimit;
    int defTaskLimit;
    char *fairshareQueues;
    char *defaultExtsched;
    char *mandatoryExtsched;
    int slotShare;
    char *slotPool;
    int jobUnderrun;
    int jobOverrun;
    float jobIdle;
    int underRCounts[3];
    int jobWarningTimePeriod;
    char *jobWarningAction;
    char *adminActionCmd;
    char *qgResReq;
    char *cpuReq;
    int sjobLimit;
    int lendBorrowFlags;
    int maxCpuLend;
    int hostReallocationWaitTime;
    int hostCounts[4];
    int jobSchedulingInterval;
    int hrmTaskStopGracePeriod;
    int minTrov;
    int maxTrov;
    char *serviceInstancePreemption;
    int serviceInstanceFlags;
    int interruptibleBackfill;
    char *queueGrp; /* also the text of the named-factor list */
    int numApsFactors;
    struct apsFactorInfo *apsFactors;
    struct apsFactorMap *apsFactorMaps;
    struct apsLongNameMap *apsLongNames;
    int maxJobPreempt;
    int maxPreexecRetry;
    int localMaxPreexecRetry;
    int maxRequeues;
    int usePamCreds;
    int exclusiveCuType;
    char *exclusiveCuTypeName;
    char *resRsvLimit;
    float runTimeFactor;
    float cpuTimeFactor;
    float runJobFactor;
    float histHours;
    float committedRunTimeFactor;
    float fairshareAdjustmentFactor;
    int enableHistRunTime;
    int runTimeDecay;
    float fwdPendJobFactor;
    float fwdJobFactor;
    int maxSlotsInPool;
    int usePriorityInPool;
    int noPreemptInterval;
    int maxTotalTimePreempt;
    int qAttribExt;
    int preemptDelay;
    int absClusterPreference;
    int maxRschedTime2;
    int imptTaskBklg;
    char *successExitValues;
    int maxProtocolInstances;
    char *networkReq;
    char *attribText; /* travels when qAttrib has QUEUE_ATTR_TEXT */
    int cpuFrequency;
    int hostLimitPerJob;
    int *jobSizeList;
    int numJobSizes;
    char *hostPreExec;
    char *hostPostExec;
    int localMaxPreexecRetryAction;
    int zqHostDefragTimeout;
    int zqHostDefragMinPendingTime;
    int64_t zqHostDefragMinMemsize;
    int zqHostDefragOrderBy;
    int chunkMaxWaitTime;
    int relaxAllocTimeMin;
    int relaxAllocTimeMax;
    int pendTimeLimit;
    int eligiblePendTimeLimit;
    struct queueKVP queueKvps;
    char *vakReq;
    char *fwdUsers;
    int estimatedRuntime;
    int64_t limits64[QUEUE_NLIMITS];
    int64_t defLimits64[QUEUE_NLIMITS];
    int noqForwardDelay;
    /* Filled by the configuration reader only; never on the wire. */
    int usePamCredsFlags; /* USE_PAM_CREDS: yes, limits and session bits */
    char *gpuReq;         /* GPU_REQ as written */
};

/* Every text member of a queue record, for the code that copies or frees
 * them all. */
#define QUEUE_NTEXTS 45
extern char *queueInfoEnt::*const queueInfoTexts[QUEUE_NTEXTS];

struct queueInfoReply {
    int badQueue; /* status word */
    int numQueues;
    int nIdx; /* load indexes of every queue */
    struct queueInfoEnt *queues;
};

/* The header of the request a daemon is serving; the commands never set
 * it, so it holds zeros.  A version-23 copy with reserved0 of 2 or more
 * also calls for the version-23 key list. */
extern TAVHeader clientReqHdr;

/* The reply; a decode points queues at the codec's storage. */
bool_t xdr_queueInfoReply(XDR *xdrs, struct queueInfoReply *reply, TAVHeader *hdr);
/* One queue, framed by xdr_arrayElement with the reply's number of load
 * indexes.  Its free pass releases only the share accounts, chkpntDir,
 * exclusiveCuTypeName and resRsvLimit; the reply releases the rest. */
bool_t xdr_queueInfoEnt(XDR *xdrs, struct queueInfoEnt *q, TAVHeader *hdr, int *nIdx);
bool_t xdr_shareAcctInfoEnt(XDR *xdrs, struct shareAcctInfoEnt *s, TAVHeader *hdr);

/* The later parameters of a queue as a key-value set (set and size may
 * each be NULL); 1, or 0 with tvqerrno. */
int translatePost80_queueParamsToPKVPs(const struct queueInfoEnt *q, PKVP *set, int *size);
int convertPost80_queueParamsToPKVPs(const struct queueInfoEnt *q, PKVP *set);
int xdrsize_QueueInfoReply(const struct queueInfoReply *reply);

#endif
