/* Event and accounting log records: one versioned record per text line,
 *
 *     "TYPE" "VERSION" TIME BODY...
 *
 * shared by the event log, the accounting file and a job's checkpoint log.
 * This header holds the in-memory record logRec, the type numbers, the
 * version gates, the line readers and the type dispatch.
 *
 * Every read entry point that returns a record keeps a static record of its
 * own, valid until that entry point runs again; tvq_geteventrec2 hands out
 * a deep copy instead.  The readers share the globals version,
 * tvqEventErrMsg and the line cursor: one read at a time. */
#ifndef TVQ_EVREC_H
#define TVQ_EVREC_H

#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "base/lib/lib.region.h"
#include "batch/tvq.log/tvq.evmembers.h"
#include "batch/tvq.log/tvq.evmod.h"
#include "batch/tvq.log/tvq.evstart.h"
#include "batch/tvq.log/tvq.evstatus.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.require/tvq.fanout.h"

/* Type numbers of the records.  31, 33, 54, 56, 57, 66 and 67 have no
 * keyword; METRIC_LOG is known to the readers only. */
enum {
    EVENT_JOB_NEW = 1,
    EVENT_JOB_START = 2,
    EVENT_JOB_STATUS = 3,
    EVENT_JOB_SWITCH = 4,
    EVENT_JOB_MOVE = 5,
    EVENT_QUEUE_CTRL = 6,
    EVENT_HOST_CTRL = 7,
    EVENT_HUB_DIE = 8,
    EVENT_UNFULFILL = 9,
    EVENT_JOB_FINISH = 10,
    EVENT_LOAD_INDEX = 11,
    EVENT_CHKPNT = 12,
    EVENT_MIG = 13,
    EVENT_PRE_EXEC_START = 14,
    EVENT_HUB_START = 15,
    EVENT_JOB_ROUTE = 16,
    EVENT_JOB_MODIFY = 17,
    EVENT_JOB_SIGNAL = 18,
    EVENT_CAL_NEW = 19,
    EVENT_CAL_MODIFY = 20,
    EVENT_CAL_DELETE = 21,
    EVENT_JOB_FORWARD = 22,
    EVENT_JOB_ACCEPT = 23,
    EVENT_STATUS_ACK = 24,
    EVENT_JOB_EXECUTE = 25,
    EVENT_JOB_MSG = 26,
    EVENT_JOB_MSG_ACK = 27,
    EVENT_JOB_REQUEUE = 28,
    EVENT_JOB_OCCUPY_REQ = 29,
    EVENT_JOB_VACATED = 30,
    EVENT_JOB_SIGACT = 32,
    EVENT_SPOKE_JOB_STATUS = 34,
    EVENT_JOB_START_ACCEPT = 35,
    EVENT_CAL_UNDELETE = 36,
    EVENT_JOB_CLEAN = 37,
    EVENT_JOB_EXCEPTION = 38,
    EVENT_JGRP_ADD = 39,
    EVENT_JGRP_MOD = 40,
    EVENT_JGRP_CTRL = 41,
    EVENT_JOB_FORCE = 42,
    EVENT_LOG_SWITCH = 43,
    EVENT_JOB_MODIFY2 = 44,
    EVENT_JGRP_STATUS = 45,
    EVENT_JOB_ATTR_SET = 46,
    EVENT_JOB_EXT_MSG = 47,
    EVENT_JOB_ATTA_DATA = 48,
    EVENT_JOB_CHUNK = 49,
    EVENT_SPOKE_UNREPORTED_STATUS = 50,
    EVENT_ADRSV_FINISH = 51,
    EVENT_HGHOST_CTRL = 52,
    EVENT_CPUPROFILE_STATUS = 53,
    EVENT_JOB_RUN_RUSAGE = 55,
    EVENT_METRIC_LOG = 58,
    EVENT_TASK_FINISH = 59,
    EVENT_JOB_RESIZE_NOTIFY_START = 60,
    EVENT_JOB_RESIZE_NOTIFY_ACCEPT = 61,
    EVENT_JOB_RESIZE_NOTIFY_DONE = 62,
    EVENT_JOB_RESIZE_RELEASE = 63,
    EVENT_JOB_RESIZE_CANCEL = 64,
    EVENT_JOB_RESIZE = 65,
    EVENT_JOB_FINISH2 = 68,
    EVENT_JOB_STARTLIMIT = 69,
    EVENT_JOB_STATUS2 = 70,
    EVENT_JOB_PENDING_REASONS = 71,
    EVENT_JOB_SWITCH2 = 72,
    EVENT_JOB_ACCEPTACK = 73,
    EVENT_JOB_PROVISION_START = 74,
    EVENT_JOB_PROVISION_END = 75,
    EVENT_JOB_FANOUT_INFO = 76,
    EVENT_HOST_POWER_STATUS = 77,
    EVENT_JOB_PROV_HOST = 78,
    EVENT_MIG_TIMEOUT = 79,
    EVENT_SPOKE_ASYNC_JOB_STATUS_REQ = 80,
    EVENT_SPOKE_ASYNC_JOB_STATUS_REPLY = 81,
    EVENT_SPOKE_JOB_START_ACCEPT = 82,
    EVENT_JOB_RESIZE_REQUEST = 83,
    EVENT_JOB_DATA_STAGE = 84,
    EVENT_HOST_CLOSURE_LOCK_ID_CTRL = 85,
    EVENT_ATTR_CREATE = 86,
    EVENT_ATTR_DELETE = 87,
    EVENT_ATTR_INFO = 88,
    EVENT_LAST_TYPE = 88
};

/* Longest type keyword and version text on a line. */
#define EVENT_TYPE_MAXLEN 59
#define EVENT_VERSION_MAXLEN 11
/* The newest record version the readers know. */
#define EVENT_NEWEST_VERSION "10.108"

#define EVENT_USERNAME_LEN 60
#define EVENT_QUEUE_LEN 60
#define EVENT_HOSTNAME_LEN 64

/* JOB_NEW and JOB_MODIFY.  Strings the line carries are owned copies;
 * userName, hostSpec, queue and fromHost are inline.  A string the line
 * does not carry (an older record version, or its option bit clear) holds
 * "", except protocols (null before 9.11). */
struct jobNewLog {
    int jobId, userId;
    int options, options2, options3, options4;
    int numProcessors, maxNumProcessors;
    time_t subTime, beginTime, termTime;
    int sigValue, chkpntPeriod, restartPid;
    char userName[EVENT_USERNAME_LEN];
    /* In the order of the TVQ_RLIMIT_* indices, -1 for no limit: the 32-bit
     * values of the line, and the full values (from extension key 1086,
     * else the 32-bit one). */
    int rLimits[12];
    int64_t rLimits64[12];
    char hostSpec[EVENT_HOSTNAME_LEN];
    float hostFactor;
    int umask;
    char queue[EVENT_QUEUE_LEN];
    char *resReq;
    char fromHost[EVENT_HOSTNAME_LEN];
    char *cwd, *chkpntDir, *inFile, *outFile, *errFile, *subHomeDir, *jobFile;
    int numAskedHosts;
    char **askedHosts;
    char *dependCond, *preExecCmd, *jobName, *command;
    int nxf;
    struct xFile *xf;
    char *mailUser, *projectName;
    int iowellPort;
    char *schedHostType, *loginShell, *timeEvent, *userGroup, *exceptList;
    int idx;
    char *inFileSpool, *commandSpool, *jobSpoolDir;
    int userPriority;
    char *rsvId, *jobGroup, *sla, *extsched, *warningAction;
    int warningTimePeriod, SLArunLimit;
    char *licenseProject, *app, *postExecCmd;
    int runtimeEstimation;
    char *requeueEValues;
    int initChkpntPeriod, migThreshold;
    char *notifyCmd, *jobDescription;
    submit_ext *submitExt;
    int numAskedClusters;
    char **askedClusters;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    char *flow_id, *subcwd, *outdir, *zqTmpls, *zqVmActions;
    int networkOpt, nInstance, nProtocol;
    char *protocols, *allocHostfilePath;
    allocHostInfo *allocHosts; /* null when the line lists no host */
    int nStinFile;
    struct stinfile *stinFile;
    char *dataGrp;
    int numExcludeUsrGroups;
    char **excludeUsrGroups;
};

/* JOB_ACCEPT: a job taken over from another cluster. */
struct jobAcceptLog {
    int jobId;
    int64_t remoteJid;
    char *cluster;
    int idx, jobRmtAttr;
    char *dstCluster;
    int64_t dstJobId;
};

/* JOB_START_ACCEPT: the execution host has started the job. */
struct jobStartAcceptLog {
    int jobId, jobPid, jobPGid, idx;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int nextStatusNo;
};

/* JOB_EXECUTE: the job's execution environment on its first host.  A
 * text of an older record version than its field holds "". */
struct jobExecuteLog {
    int jobId, execUid, jobPGid;
    char *execCwd, *execHome, *execUsername;
    int jobPid, idx;
    char *additionalInfo;
    int SLAscaledRunLimit;
    char *execRusage;
    int position, duration4PreemptBackfill;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    char *outdir;
    int nextStatusNo;
    int numStorageInfo;
    char **storageInfo;
};

/* SPOKE_JOB_START_ACCEPT: the execution-host daemon's own record of it;
 * the two extension values are carried unchanged. */
struct spokeJobStartAcceptLog {
    int jobId, jobPid, jobPGid, idx;
    int extValue1;
    int64_t extValue2;
};

/* JOB_CLEAN. */
struct jobCleanLog {
    int jobId, idx;
    struct arrayIndexRange indexRange; /* empty before 10.1 */
};

/* JOB_EXCEPTION. */
struct jobExceptionLog {
    int jobId, exceptMask, actMask;
    time_t timeEvent;
    int exceptInfo, idx;
};

/* GRP_CTRL. */
struct jgrpCtrlLog {
    int userId;
    char userName[EVENT_USERNAME_LEN];
    char *groupSpec;
    int options, ctrlOp;
};

/* GRP_STATUS. */
struct jgrpStatusLog {
    char *groupSpec;
    int status, oldStatus;
};

/* LOG_SWITCH. */
struct logSwitchLog {
    int lastJobId;
};

/* JOB_ATTR_SET. */
struct jobAttrSetLog {
    int jobId, idx, uid, port;
};

/* MIG_TIMEOUT. */
struct jobMigTimeoutLog {
    int jobId, idx;
};

/* SPOKE_ASYNC_JOB_STATUS_REPLY. */
struct spokeAsyncJobStatusReplyLog {
    int jobId, idx, reqType, seqno, replycode;
};

/* JOB_ACCEPTACK: a job taken over by another cluster, with both IDs. */
struct jobAcceptAckLog {
    int jobId, idx, jobRmtAttr;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
};

/* JOB_STAT_ACK. */
struct statusAckLog {
    int jobId, statusNum, idx;
    char *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
};

/* GRP_ADD and GRP_MOD share this layout; extraInt2 and new_owner_name
 * are carried by GRP_MOD only.  maxJLimit is 2147483647 for no limit. */
struct jgrpNewLog {
    int userId;
    time_t submitTime;
    char userName[EVENT_USERNAME_LEN];
    char *depCond, *timeEvent, *groupSpec, *descSpec;
    int delOptions, delOptions2, fromOrvane;
    char *sla;
    int maxJLimit, extraInt1;
    int extraInt2;
    char new_owner_name[EVENT_USERNAME_LEN];
};

union eventLog {
    struct jobNewLog jobNewLog;
    struct jobStartLog jobStartLog;
    struct jobFinishLog jobFinishLog;
    struct taskFinishLog taskFinishLog;
    struct jobAcceptLog jobAcceptLog;
    struct jobStartAcceptLog jobStartAcceptLog;
    struct jobExecuteLog jobExecuteLog;
    struct spokeJobStartAcceptLog spokeJobStartAcceptLog;
    struct jobExternalMsgLog jobExternalMsgLog;
    struct statusAckLog statusAckLog;
    struct jobCleanLog jobCleanLog;
    struct jobExceptionLog jobExceptionLog;
    struct jgrpNewLog jgrpNewLog;
    struct jgrpNewLog jgrpModLog;
    struct jgrpCtrlLog jgrpCtrlLog;
    struct logSwitchLog logSwitchLog;
    struct jgrpStatusLog jgrpStatusLog;
    struct jobAttrSetLog jobAttrSetLog;
    struct jobAcceptAckLog jobAcceptAckLog;
    struct fanoutInfoEntry jobFanoutInfoLog;
    struct jobMigTimeoutLog jobMigTimeoutLog;
    struct spokeAsyncJobStatusReplyLog spokeAsyncJobStatusReplyLog;
    struct signalLog signalLog;
    struct sigactLog sigactLog;
    struct migJobLog migJobLog;
    struct jobRequeueLog jobRequeueLog;
    struct chkpntLog chkpntLog;
    struct jobSwitchLog jobSwitchLog;
    struct jobSwitch2Log jobSwitch2Log;
    struct jobMoveLog jobMoveLog;
    struct jobMsgLog jobMsgLog;
    struct jobMsgLog jobMsgAckLog;
    struct jobAttaDataLog jobAttaDataLog;
    struct jobOccupyReqLog jobOccupyReqLog;
    struct jobVacatedLog jobVacatedLog;
    struct queueCtrlLog queueCtrlLog;
    struct hostCtrlLog hostCtrlLog;
    struct hgHostCtrlLog hgHostCtrlLog;
    struct hubStartLog hubStartLog;
    struct hubDieLog hubDieLog;
    struct loadIndexLog loadIndexLog;
    struct unfulfillLog unfulfillLog;
    struct calendarLog calendarLog;
    struct hostPowerStatusLog hostPowerStatusLog;
    struct host_closure_lock_id_log host_closure_lock_id_log;
    struct cpuProfileLog cpuProfileLog;
    struct rsvFinishLog rsvFinishLog;
    struct attrInfoEntry attrInfoEntry;
    struct attrInfoLog attrInfoLog;
    struct jobResizeNotifyStartLog jobResizeNotifyStartLog;
    struct jobResizeNotifyAcceptLog jobResizeNotifyAcceptLog;
    struct jobResizeNotifyDoneLog jobResizeNotifyDoneLog;
    struct jobResizeRequestLog jobResizeRequestLog;
    struct jobResizeReleaseLog jobResizeReleaseLog;
    struct jobResizeCancelLog jobResizeCancelLog;
    struct jobResizeLog jobResizeLog;
    struct jobProvisionStartLog jobProvisionStartLog;
    struct jobProvisionEndLog jobProvisionEndLog;
    struct jobProvHostLog jobProvHostLog;
    struct jobForceLog jobForceLog;
    struct jobChunkLog jobChunkLog;
    struct jobDataStageLog jobDataStageLog;
    struct jobForwardLog jobForwardLog;
    struct jobModLog jobModLog;
    struct jobStatusLog jobStatusLog;
    struct spokeJobStatusLog spokeJobStatusLog;
    struct spokeUnreportedStatusLog spokeUnreportedStatusLog;
    struct spokeAsyncJobStatusReqLog spokeAsyncJobStatusReqLog;
};

struct logRec {
    char version[EVENT_VERSION_MAXLEN + 1];
    int type;
    int64_t eventTime;
    union eventLog eventLog;
};

/* Value of the version text of the line being parsed; body readers test it
 * through the gates below, never the text. */
extern float version;
/* Detail of the last line parsed: "TYPE TIME", plus what failed. */
#define EVENT_ERRMSG_LEN 1024
extern char tvqEventErrMsg[EVENT_ERRMSG_LEN];

/* The version of the line passes "at least t" / "above t", within a
 * relative tolerance of 0.00001 of the version. */
int versionAtLeast(double t);
int versionAbove(double t);

/* Type number of an exact keyword, kind set to getEventKind of it; -1 with
 * kind 0 and tvqerrno TVQE_UNKNOWN_EVENT for any other text. */
int getEventTypeAndKind(const char *name, int *kind);
/* 1 for the job events (those carrying a job ID), else 0. */
int getEventKind(int type);
/* Keyword of a type number, or null for a number without one. */
const char *getEventTypeName(int type);

/* File readers.  Each call adds 1 to *lineNum, skips '#' lines, and returns
 * the record (static, see above) or null with tvqerrno TVQE_EOF at the end,
 * TVQE_UNKNOWN_EVENT for an unknown type, TVQE_EVENT_FORMAT for a bad line
 * (detail in tvqEventErrMsg), TVQE_NO_MEM when memory runs out, or the body
 * reader's error.  A bad line is consumed; the file stays open. */
struct logRec *tvq_geteventrec(FILE *fp, int *lineNum);
/* rawLine, when given, receives the line; it must hold rawLineSize bytes
 * (the line is cut to fit). */
struct logRec *tvq_geteventrec_ex(FILE *fp, int *lineNum, char *rawLine);
struct logRec *tvq_geteventrec_ex_n(FILE *fp, int *lineNum, char *rawLine, size_t rawLineSize);
/* A deep copy that the caller releases with freeLogRec and free; null when
 * the type is not copied (tvqerrno unchanged) or memory runs out
 * (TVQE_NO_MEM). */
struct logRec *tvq_geteventrec2(FILE *fp, int *lineNum);
/* Lines of any length; bad headers leave "bad eventName", "bad
 * eventVersion" or "bad eventTimeStamp" in tvqEventErrMsg.  *rawCopy, when
 * rawCopy is given, is replaced by a heap copy of the line. */
struct logRec *tvq_geteventrecord(FILE *fp, int *lineNum);
struct logRec *tvq_geteventrecordEx(FILE *fp, int *lineNum, char **rawCopy);
/* The same over a byte range of a file: 455 when the range ends first. */
struct logRec *tvq_geteventrecord2(struct filehandler *fh, int *lineNum);
struct logRec *tvq_geteventrecordEx2(struct filehandler *fh, int *lineNum, char **rawCopy);

/* One line the caller holds, into a record the caller owns (it must own no
 * storage yet); 0 or -1. */
int tvq_readeventrecord(const char *line, struct logRec *rec);
/* One line into the static record, then a shallow copy into rec: what it
 * points to stays valid until the next call.  0 or -1. */
int tvq_geteventrecbyline(const char *line, struct logRec *rec);
/* A JOB_NEW or JOB_ACCEPT line; null for any other. */
struct logRec *tvq_getnewjob_from_string(const char *line);
/* Event time of the first good record of a file, the modification time of
 * an empty file, or -1. */
time_t tvq_getAcctFileTime(const char *path);

/* Parses body (the text after the header) into the member of rec->type;
 * the result (0 or an error number) is left in tvqerrno. */
void readEventRecord(const char *body, struct logRec *rec);

/* Body readers: 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg) or
 * TVQE_NO_MEM.  The caller sets version first and hands a zero-filled
 * member. */
int readJobNew(const char *body, struct jobNewLog *log);
int readJobAccept(const char *body, struct jobAcceptLog *log);
/* The option number of a transfer-file entry at text: blanks, then
 * digits, which must be followed by one more character.  *value gets the
 * number (0 when no digit follows the blanks), *taken the blanks and
 * digits passed over; 0, or -1 when the text ends first. */
int stripDigit4JobNew(const char *text, int *value, int *taken);

/* Releases what the member of rec owns, by type, leaving null pointers. */
void freeLogRec(struct logRec *rec);
/* The same for the small, multi-cluster and job group members. */
void freeSmallLogRec(struct logRec *rec);
/* cpEventRecord of those members; -1 for a type that is not one of them. */
int cpSmallLogRec(struct logRec *dst, const struct logRec *src);
void free_jobNewLog(struct jobNewLog *log);
/* Deep copy into a zeroed dst: 0; -1 for a missing argument or a type that
 * is not copied; TVQE_NO_MEM (also tvqerrno) when memory runs out. */
int cpEventRecord(struct logRec *dst, const struct logRec *src);
/* The copies cpEventRecord hands these members to: JOB_NEW and JOB_MODIFY,
 * JOB_START (PRE_EXEC_START, JOB_ROUTE), JOB_STATUS, JOB_FINISH and
 * JOB_MODIFY2.  dst is zeroed by the caller; 0, -1 for a missing argument,
 * TVQE_NO_MEM (also tvqerrno) when memory runs out.  A JOB_STATUS index
 * range that cannot be copied gives -1.  What was copied before a failure
 * is dst's, to be released with the record. */
int cpJobNewEvent(struct jobNewLog *dst, const struct jobNewLog *src);
int cpJobStartEvent(struct jobStartLog *dst, const struct jobStartLog *src);
int cpJobStatusEvent(struct jobStatusLog *dst, const struct jobStatusLog *src);
int cpJobFinishEvent(struct jobFinishLog *dst, const struct jobFinishLog *src);
int cpJobModEvent(struct jobModLog *dst, const struct jobModLog *src);

#endif
