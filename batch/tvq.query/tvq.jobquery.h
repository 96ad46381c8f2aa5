/* The job-information query interface: the job record it hands to its
 * callers, the caller's selection record, and the classic query that opens
 * a stream of job records from the master batch daemon, reads them one at
 * a time and closes it.
 *
 * Ownership.  The record a read returns lives in storage of the library:
 * one record, overwritten by the next read, and every text and list inside
 * it stays valid only until that next read, the next open or the close.
 * The pending reason code array and the pending reason record belong to
 * the query's reason cache and live until the next open; the head and its
 * tables live until the next open.  A caller that keeps a record longer
 * takes a deep copy.
 *
 * One query at a time per process; nothing here is re-entrant. */
#ifndef TVQ_JOBQUERY_H
#define TVQ_JOBQUERY_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.proto/tvq.jobnested.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.jobreq.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "kernel/modules/util/lib.table.h"

/* ---- Job state bits of jobInfoEnt.status ---- */
#define JOB_STAT_PEND 0x1
#define JOB_STAT_PSUSP 0x2
#define JOB_STAT_RUN 0x4
#define JOB_STAT_SSUSP 0x8
#define JOB_STAT_USUSP 0x10
#define JOB_STAT_EXIT 0x20
#define JOB_STAT_DONE 0x40
#define JOB_STAT_UNKWN 0x10000

/* ---- jobInfoEnt.recordKind ---- */
#define JOBINFO_KIND_JOB 1
#define JOBINFO_KIND_JGRP 2
#define JOBINFO_KIND_3 3 /* known to the listing command only */

/* Counters of a job group record; peers before protocol version 19 send
 * only the first JOBINFO_NCOUNTERS_OLD. */
#define JOBINFO_NGRPCOUNTERS 14
#define JOBINFO_NCOUNTERS_OLD 8

/* Low 32 bits of a job ID: the job number; bits 32-62: the array index. */
#define JOBID_JOBNUM(id) ((int)((id)&0xffffffffLL))
#define JOBID_ARRAYIDX(id) ((int)(((id) >> 32) & 0x7fffffffLL))

/* One job as the query interface returns it. */
struct jobInfoEnt {
    int64_t jobId;
    char *user;
    int status;
    int *pendReasonCodes; /* numPendReasons entries; may be shared within a query */
    int numPendReasons;
    int suspReasons;
    int suspSubReasons;
    int jobPid;
    time_t submitTime;
    time_t reserveTime;
    time_t startTime;
    time_t estStartTime;
    time_t finishTime;
    time_t auxTime1;
    time_t auxTime2;
    int auxInt1;
    float cpuFactor;
    int umask;
    char *cwd;
    char *subHomeDir;
    char *fromHost;
    char **exHosts;
    int numExHosts;
    int spareInt1;
    int numLoadIndices;
    float *loadSched;
    float *loadStop;
    struct submit submit;
    int exitStatus;
    int execUid;
    char *execHome;
    char *execCwd;
    char *execUsername;
    time_t usageUpdateTime;
    struct jRusage runUsage;
    int recordKind;
    char *parentGroup;
    char *groupName;
    int groupCounters[JOBINFO_NGRPCOUNTERS];
    uint16_t port;
    int jobPriority;
    int numExternalMsg;
    struct jobExternalMsg **externalMsg;
    int auxInt2;
    char *detailReason;
    float idleFactor;
    int exceptMask;
    char *additionalInfo;
    int exitInfo;
    int spareInt2;
    char *spareText1;
    char *chargedSAAP;
    char *execRusage;
    time_t auxTime3;
    int numAuxNames;
    char **auxNames;
    float auxFloat1;
    float aps;
    int runTime;
    int numReservedItems;
    struct reserveItem *reservedItems;
    float auxFloat2;
    int auxInt3;
    int auxInt4;
    time_t auxTime4;
    int numAuxHosts1;
    char **auxHosts1;
    int numAllocHosts;
    char **allocHosts;
    time_t auxTime5;
    int numHostRusage;
    struct hRusage *hostRusage;
    int64_t maxMem;
    int64_t avgMem;
    time_t fwdTime;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int64_t jforceTime;
    char *jforceUser;
    char *appResReq;
    char *queueResReq;
    char *combinedResReq;
    char *effectiveResReq;
    struct qgInfo *qgInfo;
    char *outputDir;
    int provisioning;
    int auxInt5;
    char *subcwd;
    int numNetworkAlloc;
    struct networkAlloc *networkAlloc;
    int numAffinityAlloc;
    struct hostAffinityAlloc *affinityAlloc;
    char *spareText2;
    char *subClusterName;
    int auxInt6;
    char *hostFile;
    allocHostInfo *allocHostFile;
    int numAllocSlots;
    char **allocSlots;
    int numStinFiles;
    struct stinfile *stinFiles;
    char *dataGroup;
    struct estResults *estResults;
    int ineligiblePendTime;
    int pendState;
    int pendTime;
    struct pendingReasonInfo *pendReasonInfo;
    char *auxText1;
    char *containerImage;
    char *ctxUser;
    char *containerName;
    struct extJobInfoEnt ext;
};

/* ---- The caller's selection ---- */

/* Selection bits of jobSelection.options the query itself acts on; the
 * listing command's own bits pass through unchanged. */
#define JOBSEL_CUR_JOB 0x1 /* also set whenever JOBSEL_LAST_JOB is */
#define JOBSEL_LAST_JOB 0x1000
#define JOBSEL_HOST_NOT_CLUSTER 0x8000 /* cleared when a host (not a cluster) is named */
#define JOBSEL_KEEP 0x10000            /* kept in the request */
#define JOBSEL_HOST_GROUPS 0x200000    /* ask for host groups and condense host names */
#define JOBSEL_NONINTERACT 0x40000000  /* the query comes from a non-interactive batch job */
/* Bits that make the options word travel as given; without any of them
 * the request asks with JOBSEL_DEFAULT. */
#define JOBSEL_SELECT_MASK 0xbffedc7f
#define JOBSEL_DEFAULT 16
/* Always added to the request's second options word. */
#define JOBSEL2_ALWAYS 0x4000

/* Extension keys of the selection's list. */
#define JOBSEL_EXT_JOBIDS 1003      /* a list of job IDs */
#define JOBSEL_EXT_NONINTERACT 1035 /* value "noninteract" */

/* Longest texts of a selection (characters). */
#define JOBSEL_MAXLEN_GROUP 4094 /* also project, licence project, service class, description */
#define JOBSEL_MAXLEN_APP 60
#define JOBSEL_MAXLEN_QUEUE 58
#define JOBSEL_MAXLEN_HOST 62
#define JOBSEL_MAXLEN_JOBNAME 510
#define JOBSEL_MAXLEN_USER 511
#define JOBSEL_MAXLEN_CLUSTER 39
#define JOBSEL_MAXLEN_RSVID 40

struct jobSelection {
    int options;
    char *userName;
    int64_t jobId;
    char *jobName;
    char *queueName;
    char *hostName; /* host names, host groups or a cluster name, blank-separated */
    char *appName;
    char *jobDescription;
    char *jobGroupName;
    char *projectName;
    char *licenseProjectName;
    char *serviceClassName;
    submit_ext *ext;
    char *clusterName;
    int options2;
    int reasonLevelParam;
    char *rsvId;
};

/* ---- Library state the listing command reads ---- */

/* Set from the flag word of the last query answer's header. */
extern int g_hub_support_3Thost;  /* bit 0x1 */
extern int trackEligiblePendInfo; /* bit 0x2 */
/* A size the pending reason renderer keeps; every open resets it. */
extern int curSizeForReasonMsg;
/* Tables built from the head of the open query for the pending reason
 * renderer: the decimal table ID to a table from the decimal string ID to
 * its text; the decimal reason code to its custom message; the resource
 * name to its message.  Valid until the next open. */
extern hTab strRefTab;
extern hTab reasonMsgTab;
extern hTab rsrcMsgTab;
/* Releases a table of string tables built like strRefTab: each table's
 * hash, then the index hash; the texts belong to the head.  The table is
 * left empty, and an empty one is left alone. */
void freeStrRefTab(hTab *tab);
/* Non-zero when the local cluster is the grid broker's: names with a
 * cluster part then condense into "all" groups of other clusters. */
extern int tvqIsGridBroker_;
/* The connection the open query reads from; -1 when none. */
extern int jobQueryChan_;
/* Whether the load information daemon answers a host information request:
 * a host name is replaced by its official name only then.  A pointer so
 * that tests can answer for it. */
extern int (*tvqHostInfoAnswers_)(void);
/* Whether a name of a host selection is a cluster name (1), through a
 * pointer for the same reason; starts as tq_isclustername. */
extern int (*tvqIsClusterName_)(const char *name);

/* ---- The classic query ---- */

/* Opens the query: returns the library's head, or NULL with tvqerrno set.
 * A NULL selection selects with every field empty.  The connection stays
 * open for the reads. */
struct jobInfoHeadExt *tvq_openjobinfo_req(struct jobSelection *sel);
struct jobInfoHeadExt *tvq_openjobinfo_a_p_ext(int64_t jobId, char *jobName, char *userName, char *queueName,
                                               char *hostName, int options, int reasonLevelParam);
struct jobInfoHeadExt *tvq_openjobinfo_a_ext(int64_t jobId, char *jobName, char *userName, char *queueName,
                                             char *hostName, int options);
struct jobInfoHead *tvq_openjobinfo_a_p(int64_t jobId, char *jobName, char *userName, char *queueName,
                                        char *hostName, int options, int reasonLevelParam);
struct jobInfoHead *tvq_openjobinfo_a(int64_t jobId, char *jobName, char *userName, char *queueName,
                                      char *hostName, int options);
/* The number of jobs of the head, -1 on failure. */
int tvq_openjobinfo(int64_t jobId, char *jobName, char *userName, char *queueName, char *hostName,
                    int options);

/* The next record, or NULL with tvqerrno set (TVQE_EOF after the last one).
 * more, when given, receives the number of records still to come.  When
 * head is given and carries host groups, host names are condensed. */
struct jobInfoEnt *tvq_readjobinfo_cond(int *more, struct jobInfoHeadExt *head);
struct jobInfoEnt *tvq_readjobinfo(int *more);

/* Drops the condensing table and closes the kept connection; returns the
 * result of the close. */
int tvq_closejobinfo(void);

/* Upper bound of the encoded size of a classic query request. */
int xdrJobInfoReqSize(struct jobInfoReq *req);

#endif
