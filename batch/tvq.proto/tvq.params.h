/* The batch parameters of the cluster as the master batch daemon holds
 * them (the Parameters section of tvq.params): the record, its wire codec,
 * the defaults of the members that travel as key/value pairs, the
 * conversion of those members to pairs, and the query (request code 20).
 *
 * Members carry the names of their parameter-file keys (DEFAULT_QUEUE is
 * defaultQueue); where one key gives two members the second one says which
 * part it holds.  Texts are owned by the record (null when unset). */
#ifndef TVQ_PARAMS_H
#define TVQ_PARAMS_H

#include <stdint.h>

#include "base/lib/lib.xdr.h"

typedef struct parameterInfo {
    char *defaultQueue;
    char *defaultHostSpec;
    int hubSleepTime;
    int spokeSleepTime;
    int jobAcceptInterval;
    int jobAcceptIntervalUnit;
    int maxRetry;
    int maxSpokeFail;
    int preemPeriod;
    int cleanPeriod;
    int maxJobNum;
    float histHours;
    int pgSuspIt;
    char *defaultProject;
    int retryInterval;
    int nqsQueuesFlags;
    int nqsRequestsFlags;
    int maxPreexecRetry;
    int localMaxPreexecRetry;
    int eventWatchTime;
    float runTimeFactor;
    float waitTimeFactor;
    float runJobFactor;
    int xnoticeChkIntvl;
    int rusageUpdateRate;
    int rusageUpdatePercent;
    int condCheckTime;
    int maxSpokeConns;
    int rschedInterval;
    int maxSchedStay;
    int freshPeriod;
    int preemptFor;
    int enableUserResume;
    int userAdvanceReservation;
    float cpuTimeFactor;
    int fyStart;
    int maxJobArraySize;
    int64_t exceptReplayPeriod;
    int jobTerminateInterval;
    int disableUacctMap;
    int enforceFairshareProj;
    int checkProjectUgrpmembership;
    int jobRunTimes;
    int dbDefaultIntval;
    int dbHjobCountIntval;
    int dbQjobCountIntval;
    int dbUjobCountIntval;
    int dbJobResUsageIntval;
    int dbLoadIntval;
    int dbJobInfoIntval;
    int jobDepLastSub;
    int maxJobNameDep;
    char *dbSelectLoad;
    int jobSynJgrp;
    char *jobSpoolDir;
    int maxUserPriority;
    int jobPriorityOverTime;
    int jobPriorityOverTimeInterval;
    int enableAutoadjust;
    int autoadjustAtNumPend;
    float autoadjustAtPercent;
    int sharedResourceUpdateFactor;
    int scheRawLoad;
    char *jobAttaDir;
    int maxJobMsgNum;
    int maxJobAttaSize;
    int hubRefreshTime;
    int noqRusageUpdateInterval;
    char *systemMappingAccount;
    int preExecDelay;
    int eventUpdateInterval;
    int resourceReservePerTask;
    int maxJobid;
    char *preemptableResources;
    int preemptionWaitTime;
    int maxAcctArchiveFile;
    int acctArchiveAge;
    int acctArchiveSize;
    float committedRunTimeFactor;
    int enableHistRunTime;
    int noqReclaimDelay;
    int chunkJobDuration;
    int jobSchedulingInterval;
    int pendReasonMaxJobs;
    int pendReasonUpdateInterval;
    int pendReasonUpdateallInterval;
    int noqPendingReasonUpdateInterval;
    int noqPendingReasonPkgSize;
    int noPreemptRunTime;
    int noPreemptFinishTime;
    char *acctArchiveTime;
    int absRunlimit;
    int jobExitRateDuration;
    int xcontrolTriggerDuration;
    int maxJobinfoQueryPeriod;
    int subTryInterval;
    int maxPendJobs;
    int maxPendSlots;
    int maxConcurrentJobQuery;
    int minSwitchPeriod;
    int condensePendingReasons;
    int parallelSchedBySlot;
    int jobPositionControlByAdmin;
    int detectIdleJobAfter;
    int useSymbolicJobPriority;
    int jobPriorityMappingRounding;
    char *jobPriorityMapping;
    int maxInfoDirs;
    int hubRefreshTime2;
    int tvqStopAskingLicensesToQuotarch;
    int expiredTime;
    char *hubQueryCpus;
    char *defaultApplication;
    int enableEventStream;
    char *eventStreamFile;
    int maxEventStreamSize;
    int tvqSyncHostStatVuk;
    char *enableDefaultKepSla;
    int slaTimer;
    int hubKepTime2live;
    int hubKepConnectTimeout;
    int hubKepReadTimeout;
    int hubUseKepMxj;
    int hubKepReclaimByQueue;
    int defaultSlaVelocity;
    char *exitRateType;
    float globalExitRate;
    int enableExitRatePerSlot;
    int schedMetricEnable;
    int schedMetricSamplePeriod;
    float unsetFactor;
    int newjobRefresh;
    int preemptJobtype;
    char *defaultJobgroup;
    int jobRunlimitRatio;
    int jobIncludePostproc;
    int jobPostprocTimeout;
    int velmotUpdateSummaryInterval;
    int velmotUpdateSummaryByTask;
    int velmotRequeueLimit;
    int velmotRetryLimit;
    int velmotMaxTasks;
    int velmotMaxRuntime;
    char *velmotAcctDir;
    int jobGroupClean;
    int maxJobPreempt;
    int maxJobRequeue;
    int noPreemptRunTimePercent;
    int noPreemptFinishTimePercent;
    int slotReserveJluQlimit;
    int thresholdJobsDispatchedPerSession;
    int useSuspSlots;
    int maxEventStreamFileNumber;
    int privilegedUserForceJcancel;
    int noqSchedulingEnhance;
    int noqUpdateInterval;
    int enableHostIntersection;
    int enforceOneUgLimits;
    int logRuntimeEstExceeded;
    char *computeUnitTypes;
    float fairshareAdjustmentFactor;
    int simCpuFactor;
    int extendJobExceptionNotify;
    char *preexecExcludeHostExitValues;
    int runTimeDecay;
    int advrsvUserLimit;
    int noPreemptInterval;
    int maxTotalTimePreempt;
    int jretuneDuplicateUnixUg;
    int strictUgControl;
    char *defaultUserGroup;
    int enforceUgTree;
    int preemptDelay;
    int jobPreprocTimeout;
    char *allowEventType;
    int runtimeLogInterval;
    char *groupPendJobsBy;
    char *pendingReasonsExclude;
    char *pendingTimeRanking;
    int includeDetailReasons;
    char *pendingReasonsTmpDir;
    int removeHungJobsFor;
    char *qzResRatio;
    int qzResUpdateInterval;
    int depJobsEval;
    float fwdPendJobFactor;
    int schedulerThreads;
    char *jlistResReqDisplay;
    int jobSwitch2Event;
    char *enableDiagnose;
    char *diagnoseLogdir;
    char *noqResourceMatchingCriteria;
    int xmembersUpdateInterval;
    int xmembersUpdateIntervalUnit;
    int schedPerJobSort;
    char *defaultJobCwd;
    int jobCwdTtl;
    int64_t zqVmjobMemReq;
    int zqVmMemsizeStep;
    int zqJobDispatchRetryNum;
    int zqJobvmRestoreDelayTime;
    int zqPermitAlternativeResreq;
    char *defaultJobOutdir;
    int jshiftModifyRusage;
    int resizableJobs;
    int kepSlotbasedVelocitySla;
    int releaseMemForSuspJobs;
    int stripingWithMinimumNetwork;
    int maxProtocolInstances;
    int jobDistributeOnHost;
    char *defaultResreqOrder;
    int zqTimeoutWaitingSpokeStart;
    int maxConcurrentQuery;
    int cleanPeriodDone;
    int powerSuspendTimeout;
    char *removeHungJobsForStr;
    int powerStatusLogMax;
    int powerOnWait;
    char *powerSuspendCmd;
    char *powerResumeCmd;
    char *powerResetCmd;
    int maxJobPreemptReset;
    int secureJobInfoLevel;
    int enableJobInfoByAdminRole;
    int secureInfodirUserAccess;
    char *performanceThresholdFile;
    int ignoreHostnameCheck;
    int orphanJobTermGracePeriod;
    int localMaxPreexecRetryAction;
    int qmrUpdateSummaryInterval;
    int zqHostDefragMaxConcurrentNumJobs;
    int zqHostDefragAcctDisable;
    int cuInteractionWithHostPref;
    int adaptiveChunking;
    int noqSortBySubmitTime;
    int estimatorMaxTimePrediction;
    int estimatorMaxJobsPrediction;
    int estimatorMaxRuntimePrediction;
    int estimatorSimMaxStepTime;
    int estimatorMaxJobsPerReport;
    int estimatorReportInterval;
    int estimatorSimRoundUpTime;
    int estimatorSimStartInterval;
    int eligiblePendinfoSnapshotInterval;
    int trackEligiblePendinfo;
    char *estimatorCpus;
    int64_t jobInfoMemoryCacheSize;
    int jobInfoEventDumpInterval;
    int relaxJobDispatchOrder;
    int minAllocReuseTime;
    int maxAllocReuseTime;
    int resizableJobsCmpndResreq;
    int jobArrayEventsCombine;
    int maxJobReserved;
    int evaluateJobDependencyTimeout;
    int defaultJstandbyTimeout;
    int evaluateWaitConditionTimeout;
    int logJobSignalForHostUnavail;
    int disableStreamMetricLog;
    float fwdJobFactor;
    int xcontrolTriggerInterval;
    int persistLiveConf;
    int allocationPlanner;
    int allocPlannerWindow;
    int allocPlannerMaxTime;
    int enableReserve;
    int planDelay;
    int planMaxJobs;
    int estimatedRuntime;
    char *hostspecEstimatedRuntime;
    int rcMaxRequests;
    int planRschedTime;
    int enforceSecurePath;
    int arRunlimitCheck;
    char *arAvailableStatus;
    int arAccessCheck;
    int killJobsOverRunlimitInterval;
    int killJobsOverRunlimitWaittime;
    float gpuRunTimeFactor;
    int enableGpuHistRunTime;
    int numVakValidSmt;
    int *vakValidSmt;
    int dockerImageAffinity;
    int gpuReqMerge;
    int shareHostsForCompoundResreq;
    int kbRecvTimeout;
    int attrMaxNum;
    int attrTtl;
    char *attrCreateUsers;
    int sameJobAffinity;
    int simplifiedGuarantee;
    int rsvPreferGpuHosts;
    int relaxJobDispatchOrderShare;
    char *roundupDigits;
    int jobDispatchPackSize;
    int maxJobSchedulingInterval;
    char *reschedUponVakSetupError;
    int globalLimits;
    int defaultRcAccountPerProject;
    int enableRcAccountRequestByUser;
    int schMeshTimeout;
    int maxIdleJobsReport;
} parameterInfo;

/* Request code of the parameter query. */
#define TVQ_OP_PARAMETER_INFO 20
/* Option bit of tvq_parameterinfo: mark the request non-interactive. */
#define TVQ_PARAM_NONINTERACTIVE 0x1
/* Number of members that travel as key/value pairs. */
#define TVQ_PARAM_NUM_PAIRS 170

/* Asks the master batch daemon for the batch parameters.  names and count
 * may be null (both commands pass none).  The library's own record, which
 * the next call clears and refills; null with tvqerrno set.  An answer
 * with TVQE_BAD_USER (unknown user) still returns the record and leaves
 * that in tvqerrno. */
parameterInfo *tvq_parameterinfo(char **names, int *count, int options);

/* Encodes or decodes a record under the header's version.  pairs: when
 * encoding the key/value list written at the end (none: nothing written
 * there); when decoding, if given, it receives the decoded list (the
 * caller frees it with free_PKVPs), else the codec uses and frees its own.
 * A decoder first releases the record's texts.  1, or 0 on any failure. */
bool_t xdr_parameterInfo(XDR *xdrs, parameterInfo *p, PKVP *pairs, TAVHeader *hdr);

/* Defaults of the members that travel as pairs; no other member changes.
 * Texts it resets are released first, so the record must be initialised. */
void init_params(parameterInfo *p);

/* The pair-carried members of p as a list of TVQ_PARAM_NUM_PAIRS pairs,
 * stamped with the program-wide clock.  1; 0 with tvqerrno TVQE_BAD_ARG for a
 * null argument or TVQE_NO_MEM when storage runs out.  The caller frees the
 * list with free_PKVPs. */
int convertPost701paramsToPKVPs(const parameterInfo *p, PKVP *pairs);
/* Sets the member a pair names (unknown keys change nothing). */
void setParamFromPKVP(parameterInfo *p, const struct param_entry *e);

/* Releases every text and list of the record and zeroes it. */
void freeParameterInfo(parameterInfo *p);

#endif
