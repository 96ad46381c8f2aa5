/* The records of where a job ran and how it ended: JOB_START (also the
 * body of PRE_EXEC_START and JOB_ROUTE), JOB_FINISH and TASK_FINISH.
 *
 * Members run in line order.  A field a later release added is read only
 * when the record's version passes its gate; an older record leaves its
 * default (empty strings, 0, or the value noted at the member).  Strings
 * are heap copies the record owns, except the inline userName, queue and
 * fromHost of the finish records.  The writers write every field, so what
 * an older version lacks is simply not read back. */
#ifndef TVQ_EVSTART_H
#define TVQ_EVSTART_H

#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.rusage.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobnested.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.require/tvq.affalloc.h"

#define EVSTART_NAME_LEN 60
#define EVSTART_HOST_LEN 64

struct jobStartLog {
    int jobId, jStatus, jobPid, jobPGid;
    float hostFactor;
    int numExHosts;
    char **execHosts;
    char *queuePreCmd, *queuePostCmd;
    int jFlags;
    char *userGroup;
    int idx;
    char *additionalInfo;
    int duration4PreemptBackfill; /* 2147483647 before 6.1 */
    int jFlags2;
    char *effectiveResReq, *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    int num_network;
    struct networkAlloc *networkAlloc;
    AffinityJobData *affinity; /* null when the job has none */
    int nextStatusNo;          /* -1 before 9.11 */
    int extraInt1;
    /* Written as 0 when it is the execution host list; read back then as
     * a copy of it. */
    int numAllocSlots;
    char **allocSlots;
    int extraInt2, extraInt3, extraInt4;
    int64_t extraInt5, extraInt6, extraInt7; /* carried in 32 bits */
    int numStorageInfo;
    char **storageInfo; /* an empty entry is a null entry */
    int numkvs;
    keyValue *kvs;
    int numExcludeUsrGroups;
    char **excludeUsrGroups;
};

/* The fields a task finish shares with a job finish, in line order. */
#define EVFINISH_SHARED_FIELDS                                                                               \
    int jobId, userId, options, numProcessors;                                                               \
    time_t submitTime, beginTime, termTime, startTime;                                                       \
    char userName[EVSTART_NAME_LEN];                                                                         \
    char queue[EVSTART_NAME_LEN];                                                                            \
    char *resReq, *dependCond, *preExecCmd;                                                                  \
    char fromHost[EVSTART_HOST_LEN];                                                                         \
    char *cwd, *inFile, *outFile, *errFile, *jobFile;                                                        \
    int numAskedHosts;                                                                                       \
    char **askedHosts;                                                                                       \
    int numExHosts;                                                                                          \
    char **execHosts;                                                                                        \
    int jStatus;                                                                                             \
    float hostFactor;                                                                                        \
    char *jobName, *command;                                                                                 \
    struct tavRusage tavRusage;                                                                              \
    char *mailUser, *projectName;                                                                            \
    int exitStatus, maxNumProcessors; /* maxNumProcessors: numProcessors before 3.0 */                       \
    char *loginShell, *timeEvent;                                                                            \
    int idx;                                                                                                 \
    int64_t maxRMem, maxRSwap;                                                                               \
    char *inFileSpool, *commandSpool, *rsvId, *sla;                                                          \
    int exceptMask;                                                                                          \
    char *additionalInfo;                                                                                    \
    int exitInfo;                                                                                            \
    char *warningAction;                                                                                     \
    int warningTimePeriod; /* -1 before 6.0 */                                                               \
    char *chargedSAAP, *licenseProject, *app;                                                                \
    time_t endTime; /* the event time of the record */                                                       \
    float cpuTime;  /* user + system time, 0 when unknown */

struct jobFinishLog {
    EVFINISH_SHARED_FIELDS
    char *postExecCmd;
    int runtimeEstimation; /* -1 before 7.02 */
    char *jgroup, *requeueEValues;
    int options2;
    char *notifyCmd;
    time_t lastResizeTime;
    char *jobDescription;
    submit_ext *submitExt;
    int numhRusage;
    struct hRusage *hRusage;
    int runLimit, options3;
    int64_t avgMem;
    char *effectiveResReq, *srcCluster;
    int64_t srcJobId;
    char *dstCluster;
    int64_t dstJobId;
    time_t forwardTime;
    char *flow_id;
    int qgJobWaitTime, totalProvisionTime;
    char *outdir;
    int runTime;
    char *subcwd;
    int num_network;
    struct networkAlloc *networkAlloc;
    AffinityJobData *affinity;
    double serial_job_energy, cpi, gips, gbs, gflops;
    int numAllocSlots;
    char **allocSlots;
    int ineligiblePendingTime;
    /* Three arrays of indexRangeCnt in one block that starts at
     * indexRangeStart. */
    int indexRangeCnt;
    int *indexRangeStart, *indexRangeEnd, *indexRangeStep;
    time_t requeueTime;
    int numGPURusages;
    GPURusage *GPURusages;
    int numStorageInfo;
    char **storageInfo;
    int numkvs;
    keyValue *kvs;
};

struct taskFinishLog {
    EVFINISH_SHARED_FIELDS
    int taskId, taskIdx;
    char *taskName; /* null before 7.0 */
    int taskOptions, taskExitReason;
};

/* Body writers, after the header the caller wrote: 0, TVQE_SYS_CALL for a
 * failed write, a missing string or an allocation that does not convert,
 * TVQE_NO_MEM when memory runs out.  writeJobStart_ex ends the line only when
 * lineEnd is set, so that a longer record can carry the body inside its
 * own. */
int writeJobStart_ex(FILE *fp, const struct jobStartLog *log, int lineEnd);
int writeJobFinish(FILE *fp, const struct jobFinishLog *log);
int writeTaskFinish(FILE *fp, const struct taskFinishLog *log);

/* Body readers into a zero-filled member, gated on the global version: 0,
 * TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg), TVQE_NO_MEM, or the
 * error of the host list expansion.  What was read before a failure stays for
 * the caller to release.  The finish readers take the event time for
 * endTime. */
int readJobStart(const char *body, struct jobStartLog *log);
int readJobFinish(const char *body, struct jobFinishLog *log, time_t eventTime);
int readTaskFinish(const char *body, struct taskFinishLog *log, time_t eventTime);

/* Release what a member owns, leaving null pointers and zero counts. */
void free_jobStartLog(struct jobStartLog *log);
void free_jobFinishLog(struct jobFinishLog *log);
void free_taskFinishLog(struct taskFinishLog *log);
/* Deep copies into dst (overwritten): 0, or TVQE_NO_MEM when memory ran out,
 * what was copied then being owned by dst. */
int cp_jobStartLog(struct jobStartLog *dst, const struct jobStartLog *src);
int cp_jobFinishLog(struct jobFinishLog *dst, const struct jobFinishLog *src);

#endif
