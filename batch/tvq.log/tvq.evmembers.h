/* Members of the records that act on jobs and on the cluster: job
 * control (signals, migration, requeue, checkpoint, switch and move),
 * messages and host occupation, administration, reservations and host
 * attributes, resizing, provisioning, forced starts, chunks, data staging
 * and forwarding.
 *
 * Strings are heap copies the record owns unless they are inline arrays,
 * which hold one character less than their size.  A list is a count and
 * an array of that many entries; a count of 0 comes with no array. */
#ifndef TVQ_EVMEMBERS_H
#define TVQ_EVMEMBERS_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.queue.h"
#include "batch/tvq.log/tvq.evstart.h"
#include "batch/tvq.log/tvq.evstatus.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.svcrec.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.query/tvq.reasons.h"
#include "batch/tvq.require/tvq.affalloc.h"
#include "batch/tvq.resv/tvq.rsvent.h"

#define EVENT_MESSAGE_LEN 512
#define EVENT_CLUSTER_LEN 40

/* ---- Job control ---- */

/* JOB_SIGNAL. */
struct signalLog {
    int userId, jobId;
    char *signalSymbol;
    int runCount, idx;
    char userName[60];
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    struct arrayIndexRange indexRange;
    int jStatus;
    int numkvs;
    keyValue *kvs;
};

/* JOB_SIGACT: the action that followed a signal. */
struct sigactLog {
    int jobId;
    time_t period; /* 32 bits on the line */
    int pid, jStatus, reasons, flags;
    char *signalSymbol;
    int actStatus, idx;
    int rmtJobCtrlStage; /* -1 before 9.1 */
    int numRmtCtrlResult;
    struct rmtJobCtrlRecord *rmtCtrlResult;
};

/* MIG. */
struct migJobLog {
    int jobId;
    int numAskedHosts;
    char **askedHosts;
    int userId, idx;
    char userName[60];
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int sig1Flags, qgAction; /* 0 and -1 before 8.0 */
    char *qgActionStr;
};

/* JOB_REQUEUE. */
struct jobRequeueLog {
    int jobId, idx, jobStatus;
};

/* CHKPNT. */
struct chkpntLog {
    int jobId;
    time_t period; /* 32 bits on the line */
    int pid, ok, flags, idx;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
};

/* JOB_SWITCH. */
struct jobSwitchLog {
    int userId, jobId;
    char queue[60];
    int idx;
    char userName[60];
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int rmtJobCtrlStage;
    int numRmtCtrlResult;
    struct rmtJobCtrlRecord *rmtCtrlResult;
    struct arrayIndexRange indexRange;
};

/* JOB_SWITCH2: a switch of a range of array elements (at least one). */
struct jobSwitch2Log {
    int userId, jobId;
    char queue[60];
    char userName[60];
    struct arrayIndexRange indexRange;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int rmtJobCtrlStage;
    int numRmtCtrlResult;
    struct rmtJobCtrlRecord *rmtCtrlResult;
};

/* JOB_MOVE. */
struct jobMoveLog {
    int userId, jobId, position, base, idx;
    char userName[60];
    int rmtJobCtrlStage;
    int numRmtCtrlResult;
    struct rmtJobCtrlRecord *rmtCtrlResult;
    struct arrayIndexRange indexRange;
    int numRmtCtrlResult2;
    struct rmtJobCtrlRecord2 *rmtCtrlResult2;
    int extraInt1; /* carried unchanged */
};

/* ---- Messages and host occupation ---- */

/* JOB_MSG and JOB_MSG_ACK. */
struct jobMsgLog {
    int userId, jobId, msgId, type;
    char *src, *dest, *msg;
    int idx;
};

/* JOB_EXT_MSG.  Bit TVQ_EXTMSG_NOTIFY of options says that notify_level
 * follows on the line; the reader and the writer clear it in the member
 * once that level is handled, so the member holds it as notify_level
 * only. */
#define TVQ_EXTMSG_NOTIFY 0x4
struct jobExternalMsgLog {
    int jobId, idx, msgIdx;
    char *desc;
    int userId;
    long dataSize;
    time_t postTime; /* 32 bits on the line */
    int dataStatus;
    char userName[60];
    int options;
    int nextStatusNo; /* -1 before 9.11 */
    int notify_level; /* -1 when the line carries none */
};

/* JOB_ATTA_DATA. */
struct jobAttaDataLog {
    int jobId, idx, msgIdx;
    long dataSize;
    int dataStatus;
    char *fileName;
};

/* One request of a job to occupy hosts of another cluster.  execCluster
 * and the host names are single words. */
struct occupyReq {
    int64_t jobId;   /* the job's own ID */
    int64_t execJid; /* its ID in the executing cluster */
    char *execCluster;
    int numOccupyHosts;
    char **occupyHosts;
};

/* JOB_OCCUPY_REQ: the requests in a queue made with occupyReqCompare and
 * occupyReqDestroy, which owns them. */
struct jobOccupyReqLog {
    int userId, jobId;
    int numOccupyRequests;
    tqQueue *occupyReqList;
    int idx;
    char userName[60];
};

/* JOB_VACATED. */
struct jobVacatedLog {
    int userId, jobId, idx;
    char userName[60];
};

/* ---- Administration ---- */

/* QUEUE_CTRL. */
struct queueCtrlLog {
    int opCode;
    char queue[60];
    int userId;
    char userName[60];
    char message[EVENT_MESSAGE_LEN];
};

/* HOST_CTRL. */
struct hostCtrlLog {
    int opCode;
    char host[64];
    int userId;
    char userName[60];
    char message[EVENT_MESSAGE_LEN];
};

/* EVENT_HGHOST_CTRL: a host inside a host group. */
struct hgHostCtrlLog {
    int opCode;
    char grpname[64];
    char host[64];
    int userId;
    char userName[60];
    char message[EVENT_MESSAGE_LEN];
};

/* HUB_START. */
struct hubStartLog {
    char master[64];
    char cluster[EVENT_CLUSTER_LEN];
    int numHosts, numQueues;
};

/* HUB_DIE. */
struct hubDieLog {
    char master[64];
    int numRemoveJobs, exitCode;
    char message[EVENT_MESSAGE_LEN];
    int numHostStatusLogs; /* 0 before 9.111 */
};

/* LOAD_INDEX: struct loadIndexLog of the reason texts, nIdx names. */

/* UNFULFILL: signal and checkpoint actions still to be carried out. */
struct unfulfillLog {
    int jobId, notSwitched, sig, sig1, sig1Flags;
    time_t chkPeriod; /* 32 bits on the line */
    int notModified, idx;
};

/* CAL_NEW, CAL_MODIFY, CAL_DELETE and CAL_UNDELETE. */
struct calendarLog {
    int options, userId;
    char *name, *desc, *calExpr;
};

/* HOST_POWER_STATUS.  The host names are kept as written: a compressed
 * list keeps its "N*host" entries. */
struct hostPowerStatusLog {
    int reqId, status, trigger;
    char *triggerName, *message;
    int opCode;
    int numHosts;
    char **hosts;
};

/* HOST_CLOSURE_LOCK_ID_CTRL. */
struct host_closure_lock_id_log {
    char host[64];
    int opCode;
    int numLockIds;
    char **lockIds;
    int userId;
    char userName[60];
    char message[EVENT_MESSAGE_LEN];
};

/* CPUPROFILE_STATUS: the slots of a service partition.  The line carries
 * required, allocated, lent and borrowed, in that order. */
struct cpuProfileLog {
    char servicePartition[60];
    int slotsRequired, slotsAllocated, slotsBorrowed, slotsLent;
};

/* ---- Reservations and host attributes ---- */

/* ATTR_CREATE and ATTR_DELETE.  createTime is not on the line: the
 * ATTR_CREATE reader takes the record's event time. */
struct attrInfoEntry {
    char *user;
    int attrNum;
    char **attrs;
    int hostNum;
    char **hosts;
    char *desc;
    time_t createTime;
};

/* ATTR_INFO: one attribute and the users that set it. */
struct attrInfoLog {
    char *attrName;
    time_t ttl; /* 32 bits on the line */
    int uNum;
    struct _attrUserHostInfo *uHostInfos;
};

/* ---- Resizing ---- */

/* JOB_RESIZE_NOTIFY_START. */
struct jobResizeNotifyStartLog {
    int jobId, idx, notifyId;
    int numResizeHosts;
    char **resizeHosts;
    int flags;
    int nextStatusNo; /* -1 before 9.11 */
    int numResizeHosts4Slots;
    char **resizeHosts4Slots;
};

/* JOB_RESIZE_NOTIFY_ACCEPT. */
struct jobResizeNotifyAcceptLog {
    int jobId, idx, notifyId, resizeNotifyCmdPid, resizeNotifyCmdPGid, status;
    int nextStatusNo;
};

/* JOB_RESIZE_NOTIFY_DONE. */
struct jobResizeNotifyDoneLog {
    int jobId, idx, notifyId, status;
    int nextStatusNo;
};

/* JOB_RESIZE_REQUEST; the three values are carried unchanged. */
struct jobResizeRequestLog {
    int jobId, idx, options, userId;
    char *userName, *resizeNotifyCmd;
    int reqValue1, reqValue2, reqValue3;
};

/* JOB_RESIZE_RELEASE. */
struct jobResizeReleaseLog {
    int jobId, idx, reqId, options, userId;
    char *userName, *resizeNotifyCmd;
    int numResizeHosts;
    char **resizeHosts;
    AffinityJobData *affinity; /* null for none */
    int nextStatusNo;
    int numResizeHosts4Slots;
    char **resizeHosts4Slots;
};

/* JOB_RESIZE_CANCEL. */
struct jobResizeCancelLog {
    int jobId, idx, userId;
    char *userName;
    int nextStatusNo;
};

/* JOB_RESIZE: the resize that took effect.  trigger holds three values,
 * and only when hasTrigger is set. */
struct jobResizeLog {
    int jobId, idx;
    time_t startTime;
    int userId;
    char userName[60];
    int resizeType;
    time_t lastResizeStartTime, lastResizeFinishTime;
    int numExecHosts;
    char **execHosts;
    int numResizeHosts;
    char **resizeHosts;
    AffinityJobData *affinity;
    char **allocSlots;
    int numAllocSlots;
    char **resizeSlots;
    int numResizeSlots;
    int hasTrigger;
    int *trigger;
};

/* ---- Provisioning ---- */

/* Bit of provisionFlags: the record names the host of a live migration. */
#define TVQ_PROV_LIVE_MIGRATE 0x80

/* JOB_PROVISION_START, with the job's start when hasJobStartLog is set. */
struct jobProvisionStartLog {
    int jobId, idx;
    char *provision_reqid;
    int provisionFlags;
    int hasJobStartLog;
    struct jobStartLog jobStart;
    char *liveMigrateHost;
};

/* JOB_PROVISION_END. */
struct jobProvisionEndLog {
    int jobId, idx;
    char *provision_reqid;
    int provisionFlags, state;
    int numExecHosts;
    char **execHosts;
    int numHosts;
    char **hosts;
    char *liveMigrateHost;
};

/* JOB_PROV_HOST: one status per host, in the order of hosts. */
struct jobProvHostLog {
    int jobId, idx, status;
    int hasJobStartLog;
    int numHost;
    char **hosts;
    int *hostStatusList;
    struct jobStartLog jobStart;
};

/* ---- Forced starts, chunks, data staging and forwarding ---- */

#define EVENT_FORCEDATA_LEN 512

/* JOB_FORCE. */
struct jobForceLog {
    int userId;
    int numExecHosts;
    char **execHosts;
    int jobId, idx, options;
    char userName[60];
    char *forceData; /* at most EVENT_FORCEDATA_LEN characters */
    int rmtJobCtrlStage;
    int numRmtCtrl;
    struct rmtJobCtrlRecord *rmtJobCtrl;
};

/* JOB_CHUNK: the member jobs of a chunk and where they run. */
struct jobChunkLog {
    long memSize;
    int64_t *memJobId;
    long numExHosts;
    char **execHosts;
    int nextStatusNo;
    long numAllocSlots;
    char **allocSlots;
};

/* JOB_DATA_STAGE.  The hosts, user, sizes and commands are on the line in
 * state 2 only, the staged-in files in state 3 only. */
#define TVQ_DATA_STAGE_HOSTS 2
#define TVQ_DATA_STAGE_FILES 3
struct jobDataStageLog {
    int jobId, idx, id, flags, state;
    int nHosts;
    char **hosts;
    char *userName;
    long minSize, size;
    char *stageInCmd, *stageOutCmd;
    long stageJobId;
    int stageJobExitStatus, exitStatus;
    int nStinFile;
    struct stinfile *stinFile;
};

/* JOB_FORWARD. */
struct jobForwardLog {
    int jobId;
    char *cluster;
    int numReserHosts;
    char **reserHosts;
    int idx, jobRmtAttr;
    char *srcCluster;
    long srcJobId, dstJobId;
    char *effectiveResReq;
    int ineligiblePendingTime;
};

#endif
