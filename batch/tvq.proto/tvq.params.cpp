/* The batch parameter query, its record codec, the defaults of the
 * pair-carried members and their key/value conversion. */
#include "batch/tvq.proto/tvq.params.h"

#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.confparams.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

#define OFF(m) offsetof(parameterInfo, m)

namespace {

/* ---- The fixed part of the record on the wire ---- */

enum FixedKind : unsigned char { PI_TEXT, PI_INT, PI_FLOAT, PI_BOOL };
/* What a decoder puts in a member that the sender's version does not
 * carry: nothing, the row's value, or (texts) null. */
enum OlderPeer : unsigned char { PI_KEEP, PI_SET, PI_NULL };

struct FixedItem {
    short num; /* place in the wire order */
    FixedKind kind;
    unsigned char from; /* first header version that carries it; 0 always */
    OlderPeer old;
    int intOld;
    float floatOld;
    char textOld[8]; /* copied; "" is a new empty text.  Held in the row so
                      * that the table needs no relocation at start. */
    size_t off;
};

/* In wire order.  Three members travel twice (MAX_JOB_ARRAY_SIZE,
 * USER_ADVANCE_RESERVATION, ENABLE_HIST_RUN_TIME): the later copy stands. */
const FixedItem fixedItems[] = {
    {1, PI_TEXT, 0, PI_KEEP, 0, 0.0f, "", OFF(defaultQueue)},
    {2, PI_TEXT, 0, PI_KEEP, 0, 0.0f, "", OFF(defaultHostSpec)},
    {3, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(hubSleepTime)},
    {4, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(spokeSleepTime)},
    {5, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(jobAcceptInterval)},
    {6, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(maxRetry)},
    {7, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(maxSpokeFail)},
    {8, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(preemPeriod)},
    {9, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(cleanPeriod)},
    {10, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(maxJobNum)},
    {11, PI_FLOAT, 0, PI_KEEP, 0, 0.0f, "", OFF(histHours)},
    {12, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(pgSuspIt)},
    {13, PI_TEXT, 3, PI_SET, 0, 0.0f, "", OFF(defaultProject)},
    {14, PI_INT, 5, PI_SET, 0, 0.0f, "", OFF(maxJobArraySize)},
    {15, PI_INT, 5, PI_SET, 10, 0.0f, "", OFF(jobTerminateInterval)},
    {16, PI_BOOL, 5, PI_SET, 0, 0.0f, "", OFF(disableUacctMap)},
    {17, PI_INT, 5, PI_SET, 0, 0.0f, "", OFF(maxJobArraySize)},
    {18, PI_INT, 5, PI_KEEP, 0, 0.0f, "", OFF(fyStart)},
    {19, PI_BOOL, 5, PI_SET, 0, 0.0f, "", OFF(enforceFairshareProj)},
    {20, PI_TEXT, 8, PI_SET, 0, 0.0f, "", OFF(jobSpoolDir)},
    {21, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(maxUserPriority)},
    {22, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(jobPriorityOverTime)},
    {23, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(jobPriorityOverTimeInterval)},
    {24, PI_TEXT, 8, PI_NULL, 0, 0.0f, "", OFF(jobAttaDir)},
    {25, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(maxJobMsgNum)},
    {26, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(maxJobAttaSize)},
    {27, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(hubRefreshTime)},
    {28, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(noqRusageUpdateInterval)},
    {29, PI_TEXT, 8, PI_SET, 0, 0.0f, "", OFF(systemMappingAccount)},
    {30, PI_INT, 9, PI_SET, 999999, 0.0f, "", OFF(maxJobid)},
    {31, PI_TEXT, 9, PI_SET, 0, 0.0f, "", OFF(preemptableResources)},
    {32, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(preemptionWaitTime)},
    {33, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(maxAcctArchiveFile)},
    {34, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(acctArchiveAge)},
    {35, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(acctArchiveSize)},
    {36, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(nqsQueuesFlags)},
    {37, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(nqsRequestsFlags)},
    {38, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(maxPreexecRetry)},
    {39, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(enableAutoadjust)},
    {40, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(autoadjustAtNumPend)},
    {41, PI_FLOAT, 9, PI_SET, 0, -1.0f, "", OFF(autoadjustAtPercent)},
    {42, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(jobDepLastSub)},
    {43, PI_FLOAT, 9, PI_SET, 0, -1.0f, "", OFF(runTimeFactor)},
    {44, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(sharedResourceUpdateFactor)},
    {45, PI_FLOAT, 9, PI_SET, 0, -1.0f, "", OFF(runJobFactor)},
    {46, PI_FLOAT, 9, PI_SET, 0, -1.0f, "", OFF(cpuTimeFactor)},
    {47, PI_FLOAT, 9, PI_SET, 0, 0.0f, "", OFF(committedRunTimeFactor)},
    {48, PI_INT, 9, PI_SET, 0, 0.0f, "", OFF(enableHistRunTime)},
    {49, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(noqReclaimDelay)},
    {50, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(resourceReservePerTask)},
    {51, PI_INT, 11, PI_SET, -1, 0.0f, "", OFF(chunkJobDuration)},
    {52, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(userAdvanceReservation)},
    {53, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(enableUserResume)},
    {54, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(userAdvanceReservation)},
    {55, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(jobSchedulingInterval)},
    {56, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(pendReasonMaxJobs)},
    {57, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(pendReasonUpdateInterval)},
    {58, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(noqPendingReasonUpdateInterval)},
    {59, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(noqPendingReasonPkgSize)},
    {60, PI_INT, 12, PI_KEEP, 0, 0.0f, "", OFF(noPreemptRunTime)},
    {61, PI_INT, 12, PI_KEEP, 0, 0.0f, "", OFF(noPreemptFinishTime)},
    {62, PI_TEXT, 12, PI_SET, 0, 0.0f, "", OFF(acctArchiveTime)},
    {63, PI_INT, 13, PI_SET, 0, 0.0f, "", OFF(absRunlimit)},
    {64, PI_INT, 13, PI_SET, 2147483647, 0.0f, "", OFF(jobExitRateDuration)},
    {65, PI_INT, 13, PI_SET, 2147483647, 0.0f, "", OFF(xcontrolTriggerDuration)},
    {66, PI_INT, 14, PI_SET, -2147483647, 0.0f, "", OFF(subTryInterval)},
    {67, PI_INT, 14, PI_SET, -2147483647, 0.0f, "", OFF(maxPendJobs)},
    {68, PI_INT, 14, PI_SET, 2147483647, 0.0f, "", OFF(maxConcurrentJobQuery)},
    {69, PI_INT, 14, PI_SET, 0, 0.0f, "", OFF(minSwitchPeriod)},
    {70, PI_INT, 14, PI_SET, 0, 0.0f, "", OFF(condensePendingReasons)},
    {71, PI_BOOL, 14, PI_SET, 0, 0.0f, "", OFF(parallelSchedBySlot)},
    {72, PI_BOOL, 14, PI_SET, 0, 0.0f, "", OFF(jobPositionControlByAdmin)},
    {73, PI_INT, 14, PI_SET, 0, 0.0f, "", OFF(preemptFor)},
    {74, PI_INT, 14, PI_SET, 0, 0.0f, "", OFF(detectIdleJobAfter)},
    {75, PI_INT, 15, PI_SET, 0, 0.0f, "", OFF(maxInfoDirs)},
    {76, PI_INT, 15, PI_SET, -1, 0.0f, "", OFF(maxSpokeConns)},
    {77, PI_INT, 15, PI_SET, -1, 0.0f, "", OFF(eventUpdateInterval)},
    {78, PI_BOOL, 15, PI_SET, 0, 0.0f, "", OFF(enableHistRunTime)},
    {79, PI_INT, 15, PI_SET, -1, 0.0f, "", OFF(hubRefreshTime2)},
    {80, PI_TEXT, 17, PI_SET, 0, 0.0f, "", OFF(defaultApplication)},
    {81, PI_TEXT, 17, PI_SET, 0, 0.0f, "", OFF(eventStreamFile)},
    {82, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(enableEventStream)},
    {83, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(maxEventStreamSize)},
    {84, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(tvqSyncHostStatVuk)},
    {85, PI_TEXT, 17, PI_SET, 0, 0.0f, "", OFF(enableDefaultKepSla)},
    {86, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(slaTimer)},
    {87, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubKepTime2live)},
    {88, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubKepConnectTimeout)},
    {89, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubKepReadTimeout)},
    {90, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubUseKepMxj)},
    {91, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubKepReclaimByQueue)},
    {92, PI_TEXT, 17, PI_SET, 0, 0.0f, "", OFF(hubQueryCpus)},
    {93, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(maxJobinfoQueryPeriod)},
    {94, PI_TEXT, 18, PI_SET, 0, 0.0f, "JOBEXIT", OFF(exitRateType)},
    {95, PI_FLOAT, 18, PI_SET, 0, 2147483648.0f, "", OFF(globalExitRate)},
    {96, PI_INT, 18, PI_SET, 0, 0.0f, "", OFF(enableExitRatePerSlot)},
    {97, PI_INT, 18, PI_SET, 0, 0.0f, "", OFF(schedMetricEnable)},
    {98, PI_INT, 18, PI_SET, 0, 0.0f, "", OFF(schedMetricSamplePeriod)},
    {99, PI_INT, 34, PI_SET, 0, 0.0f, "", OFF(jobAcceptIntervalUnit)},
};

/* ---- The members that travel as key/value pairs ---- */

enum PairKind : unsigned char {
    PK_INT,           /* "%d", base-10 integer conversion */
    PK_TEXT,          /* the text, empty when null; a new copy */
    PK_TEXT_RESREQ,   /* as PK_TEXT, but a null member is sent as "r15s:pg" */
    PK_FLOAT,         /* "%f", floating conversion */
    PK_INT_FLOATREAD, /* "%d", floating conversion truncated to int */
    PK_INT_EXT,       /* "%d", ext_atoi (TVQ_EXT_ATOI_BAD when not a number) */
    PK_INT64,         /* "%ld", base-10 integer conversion */
    PK_INT64_SCAN,    /* "%lld", scanned; left alone when nothing scans */
    PK_INT_SCAN,      /* "%d", scanned; left alone when nothing scans */
    PK_INTLIST        /* the values joined by one blank; count in the member before */
};

/* The key is held in the row, so that the table needs no relocation at
 * start; a key too long for it does not compile. */
struct PairItem {
    char key[40];
    PairKind kind;
    size_t off;
};

/* In list order; the key of each pair is the parameter-file key. */
const PairItem pairItems[TVQ_PARAM_NUM_PAIRS] = {
    {"DEFAULT_SLA_VELOCITY", PK_INT, OFF(defaultSlaVelocity)},
    {"NEWJOB_REFRESH", PK_INT, OFF(newjobRefresh)},
    {"JOB_RUNLIMIT_RATIO", PK_INT, OFF(jobRunlimitRatio)},
    {"JOB_INCLUDE_POSTPROC", PK_INT, OFF(jobIncludePostproc)},
    {"JOB_POSTPROC_TIMEOUT", PK_INT, OFF(jobPostprocTimeout)},
    {"DEFAULT_JOBGROUP", PK_TEXT, OFF(defaultJobgroup)},
    {"VELMOT_UPDATE_SUMMARY_INTERVAL", PK_INT, OFF(velmotUpdateSummaryInterval)},
    {"VELMOT_UPDATE_SUMMARY_BY_TASK", PK_INT, OFF(velmotUpdateSummaryByTask)},
    {"VELMOT_REQUEUE_LIMIT", PK_INT, OFF(velmotRequeueLimit)},
    {"VELMOT_RETRY_LIMIT", PK_INT, OFF(velmotRetryLimit)},
    {"VELMOT_MAX_TASKS", PK_INT, OFF(velmotMaxTasks)},
    {"VELMOT_MAX_RUNTIME", PK_INT, OFF(velmotMaxRuntime)},
    {"VELMOT_ACCT_DIR", PK_TEXT, OFF(velmotAcctDir)},
    {"PREEMPT_JOBTYPE", PK_INT, OFF(preemptJobtype)},
    {"MAX_JOB_PREEMPT", PK_INT, OFF(maxJobPreempt)},
    {"MAX_JOB_REQUEUE", PK_INT, OFF(maxJobRequeue)},
    {"NO_PREEMPT_RUN_TIME_PERCENT", PK_INT, OFF(noPreemptRunTimePercent)},
    {"NO_PREEMPT_FINISH_TIME_PERCENT", PK_INT, OFF(noPreemptFinishTimePercent)},
    {"JOB_GROUP_CLEAN", PK_INT, OFF(jobGroupClean)},
    {"SLOT_RESERVE_JLU_QLIMIT", PK_INT, OFF(slotReserveJluQlimit)},
    {"THRESHOLD_JOBS_DISPATCHED_PER_SESSION", PK_INT, OFF(thresholdJobsDispatchedPerSession)},
    {"USE_SUSP_SLOTS", PK_INT, OFF(useSuspSlots)},
    {"EXPIRED_TIME", PK_INT, OFF(expiredTime)},
    {"MAX_EVENT_STREAM_FILE_NUMBER", PK_INT, OFF(maxEventStreamFileNumber)},
    {"LOCAL_MAX_PREEXEC_RETRY", PK_INT, OFF(localMaxPreexecRetry)},
    {"LOCAL_MAX_PREEXEC_RETRY_ACTION", PK_INT, OFF(localMaxPreexecRetryAction)},
    {"ENABLE_HOST_INTERSECTION", PK_INT, OFF(enableHostIntersection)},
    {"ENFORCE_ONE_UG_LIMITS", PK_INT, OFF(enforceOneUgLimits)},
    {"COMPUTE_UNIT_TYPES", PK_TEXT, OFF(computeUnitTypes)},
    {"FAIRSHARE_ADJUSTMENT_FACTOR", PK_FLOAT, OFF(fairshareAdjustmentFactor)},
    {"PRIVILEGED_USER_FORCE_JCANCEL", PK_INT, OFF(privilegedUserForceJcancel)},
    {"TVQ_STOP_ASKING_LICENSES_TO_QUOTARCH", PK_INT, OFF(tvqStopAskingLicensesToQuotarch)},
    {"NOQ_SCHEDULING_ENHANCE", PK_INT, OFF(noqSchedulingEnhance)},
    {"NOQ_UPDATE_INTERVAL", PK_INT, OFF(noqUpdateInterval)},
    {"SIM_CPU_FACTOR", PK_INT, OFF(simCpuFactor)},
    {"EXTEND_JOB_EXCEPTION_NOTIFY", PK_INT_FLOATREAD, OFF(extendJobExceptionNotify)},
    {"PREEXEC_EXCLUDE_HOST_EXIT_VALUES", PK_TEXT, OFF(preexecExcludeHostExitValues)},
    {"RUN_TIME_DECAY", PK_INT, OFF(runTimeDecay)},
    {"NO_PREEMPT_INTERVAL", PK_INT, OFF(noPreemptInterval)},
    {"MAX_TOTAL_TIME_PREEMPT", PK_INT, OFF(maxTotalTimePreempt)},
    {"STRICT_UG_CONTROL", PK_INT, OFF(strictUgControl)},
    {"DEFAULT_USER_GROUP", PK_TEXT, OFF(defaultUserGroup)},
    {"ENFORCE_UG_TREE", PK_INT, OFF(enforceUgTree)},
    {"ADVRSV_USER_LIMIT", PK_INT, OFF(advrsvUserLimit)},
    {"ALLOW_EVENT_TYPE", PK_TEXT, OFF(allowEventType)},
    {"RUNTIME_LOG_INTERVAL", PK_INT, OFF(runtimeLogInterval)},
    {"GROUP_PEND_JOBS_BY", PK_TEXT, OFF(groupPendJobsBy)},
    {"PENDING_REASONS_EXCLUDE", PK_TEXT, OFF(pendingReasonsExclude)},
    {"PENDING_TIME_RANKING", PK_TEXT, OFF(pendingTimeRanking)},
    {"INCLUDE_DETAIL_REASONS", PK_INT, OFF(includeDetailReasons)},
    {"PREEMPT_DELAY", PK_INT, OFF(preemptDelay)},
    {"JOB_PREPROC_TIMEOUT", PK_INT, OFF(jobPreprocTimeout)},
    {"PENDING_REASONS_TMP_DIR", PK_TEXT, OFF(pendingReasonsTmpDir)},
    {"REMOVE_HUNG_JOBS_FOR", PK_INT, OFF(removeHungJobsFor)},
    {"QZ_RES_RATIO", PK_TEXT, OFF(qzResRatio)},
    {"QZ_RES_UPDATE_INTERVAL", PK_INT, OFF(qzResUpdateInterval)},
    {"DEP_JOBS_EVAL", PK_INT, OFF(depJobsEval)},
    {"FWD_PEND_JOB_FACTOR", PK_FLOAT, OFF(fwdPendJobFactor)},
    {"SCHEDULER_THREADS", PK_INT, OFF(schedulerThreads)},
    {"JLIST_RES_REQ_DISPLAY", PK_TEXT, OFF(jlistResReqDisplay)},
    {"JOB_SWITCH2_EVENT", PK_INT, OFF(jobSwitch2Event)},
    {"NOQ_RESOURCE_MATCHING_CRITERIA", PK_TEXT, OFF(noqResourceMatchingCriteria)},
    {"XMEMBERS_UPDATE_INTERVAL", PK_INT, OFF(xmembersUpdateInterval)},
    {"XMEMBERS_UPDATE_INTERVAL_UNIT", PK_INT, OFF(xmembersUpdateIntervalUnit)},
    {"ENABLE_DIAGNOSE", PK_TEXT, OFF(enableDiagnose)},
    {"DIAGNOSE_LOGDIR", PK_TEXT, OFF(diagnoseLogdir)},
    {"SCHED_PER_JOB_SORT", PK_INT, OFF(schedPerJobSort)},
    {"DEFAULT_JOB_CWD", PK_TEXT, OFF(defaultJobCwd)},
    {"JOB_CWD_TTL", PK_INT_EXT, OFF(jobCwdTtl)},
    {"ZQ_VMJOB_MEM_REQ", PK_INT64, OFF(zqVmjobMemReq)},
    {"ZQ_JOB_DISPATCH_RETRY_NUM", PK_INT, OFF(zqJobDispatchRetryNum)},
    {"ZQ_JOBVM_RESTORE_DELAY_TIME", PK_INT, OFF(zqJobvmRestoreDelayTime)},
    {"ZQ_VM_MEMSIZE_STEP", PK_INT, OFF(zqVmMemsizeStep)},
    {"ZQ_PERMIT_ALTERNATIVE_RESREQ", PK_INT, OFF(zqPermitAlternativeResreq)},
    {"DEFAULT_JOB_OUTDIR", PK_TEXT, OFF(defaultJobOutdir)},
    {"JSHIFT_MODIFY_RUSAGE", PK_INT, OFF(jshiftModifyRusage)},
    {"RESIZABLE_JOBS", PK_INT, OFF(resizableJobs)},
    {"KEP_SLOTBASED_VELOCITY_SLA", PK_INT, OFF(kepSlotbasedVelocitySla)},
    {"RELEASE_MEM_FOR_SUSP_JOBS", PK_INT, OFF(releaseMemForSuspJobs)},
    {"STRIPING_WITH_MINIMUM_NETWORK", PK_INT, OFF(stripingWithMinimumNetwork)},
    {"MAX_PROTOCOL_INSTANCES", PK_INT, OFF(maxProtocolInstances)},
    {"JOB_DISTRIBUTE_ON_HOST", PK_INT, OFF(jobDistributeOnHost)},
    {"DEFAULT_RESREQ_ORDER", PK_TEXT_RESREQ, OFF(defaultResreqOrder)},
    {"ZQ_TIMEOUT_WAITING_SPOKE_START", PK_INT, OFF(zqTimeoutWaitingSpokeStart)},
    {"MAX_CONCURRENT_QUERY", PK_INT, OFF(maxConcurrentQuery)},
    {"CLEAN_PERIOD_DONE", PK_INT, OFF(cleanPeriodDone)},
    {"POWER_SUSPEND_TIMEOUT", PK_INT, OFF(powerSuspendTimeout)},
    {"REMOVE_HUNG_JOBS_FOR_STR", PK_TEXT, OFF(removeHungJobsForStr)},
    {"POWER_STATUS_LOG_MAX", PK_INT, OFF(powerStatusLogMax)},
    {"POWER_ON_WAIT", PK_INT, OFF(powerOnWait)},
    {"POWER_SUSPEND_CMD", PK_TEXT, OFF(powerSuspendCmd)},
    {"POWER_RESUME_CMD", PK_TEXT, OFF(powerResumeCmd)},
    {"POWER_RESET_CMD", PK_TEXT, OFF(powerResetCmd)},
    {"SECURE_JOB_INFO_LEVEL", PK_INT, OFF(secureJobInfoLevel)},
    {"ENABLE_JOB_INFO_BY_ADMIN_ROLE", PK_INT, OFF(enableJobInfoByAdminRole)},
    {"SECURE_INFODIR_USER_ACCESS", PK_INT, OFF(secureInfodirUserAccess)},
    {"MAX_JOB_PREEMPT_RESET", PK_INT, OFF(maxJobPreemptReset)},
    {"PERFORMANCE_THRESHOLD_FILE", PK_TEXT, OFF(performanceThresholdFile)},
    {"ORPHAN_JOB_TERM_GRACE_PERIOD", PK_INT, OFF(orphanJobTermGracePeriod)},
    {"QMR_UPDATE_SUMMARY_INTERVAL", PK_INT, OFF(qmrUpdateSummaryInterval)},
    {"ZQ_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS", PK_INT, OFF(zqHostDefragMaxConcurrentNumJobs)},
    {"ZQ_HOST_DEFRAG_ACCT_DISABLE", PK_INT, OFF(zqHostDefragAcctDisable)},
    {"ADAPTIVE_CHUNKING", PK_INT, OFF(adaptiveChunking)},
    {"ESTIMATOR_MAX_TIME_PREDICTION", PK_INT, OFF(estimatorMaxTimePrediction)},
    {"ESTIMATOR_MAX_JOBS_PREDICTION", PK_INT, OFF(estimatorMaxJobsPrediction)},
    {"ESTIMATOR_MAX_JOBS_PER_REPORT", PK_INT, OFF(estimatorMaxJobsPerReport)},
    {"ESTIMATOR_REPORT_INTERVAL", PK_INT, OFF(estimatorReportInterval)},
    {"ESTIMATOR_SIM_MAX_STEP_TIME", PK_INT, OFF(estimatorSimMaxStepTime)},
    {"ESTIMATOR_SIM_ROUND_UP_TIME", PK_INT, OFF(estimatorSimRoundUpTime)},
    {"ESTIMATOR_SIM_START_INTERVAL", PK_INT, OFF(estimatorSimStartInterval)},
    {"TRACK_ELIGIBLE_PENDINFO", PK_INT, OFF(trackEligiblePendinfo)},
    {"ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL", PK_INT, OFF(eligiblePendinfoSnapshotInterval)},
    {"ESTIMATOR_MAX_RUNTIME_PREDICTION", PK_INT, OFF(estimatorMaxRuntimePrediction)},
    {"ESTIMATOR_CPUS", PK_TEXT, OFF(estimatorCpus)},
    {"JOB_INFO_MEMORY_CACHE_SIZE", PK_INT64_SCAN, OFF(jobInfoMemoryCacheSize)},
    {"JOB_INFO_EVENT_DUMP_INTERVAL", PK_INT_SCAN, OFF(jobInfoEventDumpInterval)},
    {"RELAX_JOB_DISPATCH_ORDER", PK_INT, OFF(relaxJobDispatchOrder)},
    {"MIN_ALLOC_REUSE_TIME", PK_INT, OFF(minAllocReuseTime)},
    {"MAX_ALLOC_REUSE_TIME", PK_INT, OFF(maxAllocReuseTime)},
    {"RESIZABLE_JOBS_CMPND_RESREQ", PK_INT, OFF(resizableJobsCmpndResreq)},
    {"NOQ_SORT_BY_SUBMIT_TIME", PK_INT, OFF(noqSortBySubmitTime)},
    {"JOB_ARRAY_EVENTS_COMBINE", PK_INT, OFF(jobArrayEventsCombine)},
    {"MAX_JOB_RESERVED", PK_INT, OFF(maxJobReserved)},
    {"EVALUATE_JOB_DEPENDENCY_TIMEOUT", PK_INT, OFF(evaluateJobDependencyTimeout)},
    {"DEFAULT_JSTANDBY_TIMEOUT", PK_INT, OFF(defaultJstandbyTimeout)},
    {"EVALUATE_WAIT_CONDITION_TIMEOUT", PK_INT, OFF(evaluateWaitConditionTimeout)},
    {"MAX_PEND_SLOTS", PK_INT, OFF(maxPendSlots)},
    {"JRETUNE_DUPLICATE_UNIX_UG", PK_INT, OFF(jretuneDuplicateUnixUg)},
    {"FWD_JOB_FACTOR", PK_FLOAT, OFF(fwdJobFactor)},
    {"XCONTROL_TRIGGER_INTERVAL", PK_INT, OFF(xcontrolTriggerInterval)},
    {"PERSIST_LIVE_CONF", PK_INT, OFF(persistLiveConf)},
    {"ALLOCATION_PLANNER", PK_INT, OFF(allocationPlanner)},
    {"ALLOC_PLANNER_WINDOW", PK_INT, OFF(allocPlannerWindow)},
    {"ALLOC_PLANNER_MAX_TIME", PK_INT, OFF(allocPlannerMaxTime)},
    {"ENABLE_RESERVE", PK_INT, OFF(enableReserve)},
    {"PLAN_DELAY", PK_INT, OFF(planDelay)},
    {"PLAN_MAX_JOBS", PK_INT, OFF(planMaxJobs)},
    {"ESTIMATED_RUNTIME", PK_INT, OFF(estimatedRuntime)},
    {"HOSTSPEC_ESTIMATED_RUNTIME", PK_TEXT, OFF(hostspecEstimatedRuntime)},
    {"RC_MAX_REQUESTS", PK_INT, OFF(rcMaxRequests)},
    {"PLAN_RSCHED_TIME", PK_INT, OFF(planRschedTime)},
    {"ENFORCE_SECURE_PATH", PK_INT, OFF(enforceSecurePath)},
    {"AR_RUNLIMIT_CHECK", PK_INT, OFF(arRunlimitCheck)},
    {"AR_AVAILABLE_STATUS", PK_TEXT, OFF(arAvailableStatus)},
    {"AR_ACCESS_CHECK", PK_INT, OFF(arAccessCheck)},
    {"KILL_JOBS_OVER_RUNLIMIT_INTERVAL", PK_INT, OFF(killJobsOverRunlimitInterval)},
    {"KILL_JOBS_OVER_RUNLIMIT_WAITTIME", PK_INT, OFF(killJobsOverRunlimitWaittime)},
    {"GPU_RUN_TIME_FACTOR", PK_FLOAT, OFF(gpuRunTimeFactor)},
    {"ENABLE_GPU_HIST_RUN_TIME", PK_INT, OFF(enableGpuHistRunTime)},
    {"GPU_REQ_MERGE", PK_INT, OFF(gpuReqMerge)},
    {"VAK_VALID_SMT", PK_INTLIST, OFF(vakValidSmt)},
    {"DOCKER_IMAGE_AFFINITY", PK_INT, OFF(dockerImageAffinity)},
    {"SHARE_HOSTS_FOR_COMPOUND_RESREQ", PK_INT, OFF(shareHostsForCompoundResreq)},
    {"KB_RECV_TIMEOUT", PK_INT, OFF(kbRecvTimeout)},
    {"SIMPLIFIED_GUARANTEE", PK_INT, OFF(simplifiedGuarantee)},
    {"RSV_PREFER_GPU_HOSTS", PK_INT, OFF(rsvPreferGpuHosts)},
    {"ATTR_MAX_NUM", PK_INT, OFF(attrMaxNum)},
    {"ATTR_TTL", PK_INT, OFF(attrTtl)},
    {"ATTR_CREATE_USERS", PK_TEXT, OFF(attrCreateUsers)},
    {"SAME_JOB_AFFINITY", PK_INT, OFF(sameJobAffinity)},
    {"RELAX_JOB_DISPATCH_ORDER_SHARE", PK_INT, OFF(relaxJobDispatchOrderShare)},
    {"ROUNDUP_DIGITS", PK_TEXT, OFF(roundupDigits)},
    {"JOB_DISPATCH_PACK_SIZE", PK_INT, OFF(jobDispatchPackSize)},
    {"MAX_JOB_SCHEDULING_INTERVAL", PK_INT, OFF(maxJobSchedulingInterval)},
    {"RESCHED_UPON_VAK_SETUP_ERROR", PK_TEXT, OFF(reschedUponVakSetupError)},
    {"GLOBAL_LIMITS", PK_INT, OFF(globalLimits)},
    {"SCH_MESH_TIMEOUT", PK_INT, OFF(schMeshTimeout)},
    {"DEFAULT_RC_ACCOUNT_PER_PROJECT", PK_INT, OFF(defaultRcAccountPerProject)},
    {"ENABLE_RC_ACCOUNT_REQUEST_BY_USER", PK_INT, OFF(enableRcAccountRequestByUser)},
    {"MAX_IDLE_JOBS_REPORT", PK_INT, OFF(maxIdleJobsReport)},
};

/* Every text member, for the releases. */
const size_t textMembers[] = {
    OFF(defaultQueue),
    OFF(defaultHostSpec),
    OFF(defaultProject),
    OFF(dbSelectLoad),
    OFF(jobSpoolDir),
    OFF(jobAttaDir),
    OFF(systemMappingAccount),
    OFF(preemptableResources),
    OFF(acctArchiveTime),
    OFF(jobPriorityMapping),
    OFF(hubQueryCpus),
    OFF(defaultApplication),
    OFF(eventStreamFile),
    OFF(enableDefaultKepSla),
    OFF(exitRateType),
    OFF(defaultJobgroup),
    OFF(velmotAcctDir),
    OFF(computeUnitTypes),
    OFF(preexecExcludeHostExitValues),
    OFF(defaultUserGroup),
    OFF(allowEventType),
    OFF(groupPendJobsBy),
    OFF(pendingReasonsExclude),
    OFF(pendingTimeRanking),
    OFF(pendingReasonsTmpDir),
    OFF(qzResRatio),
    OFF(jlistResReqDisplay),
    OFF(enableDiagnose),
    OFF(diagnoseLogdir),
    OFF(noqResourceMatchingCriteria),
    OFF(defaultJobCwd),
    OFF(defaultJobOutdir),
    OFF(defaultResreqOrder),
    OFF(removeHungJobsForStr),
    OFF(powerSuspendCmd),
    OFF(powerResumeCmd),
    OFF(powerResetCmd),
    OFF(performanceThresholdFile),
    OFF(estimatorCpus),
    OFF(hostspecEstimatedRuntime),
    OFF(arAvailableStatus),
    OFF(attrCreateUsers),
    OFF(roundupDigits),
    OFF(reschedUponVakSetupError),
};

template <typename T> T &member(parameterInfo *p, size_t off) {
    return *reinterpret_cast<T *>(reinterpret_cast<char *>(p) + off);
}
template <typename T> const T &member(const parameterInfo *p, size_t off) {
    return *reinterpret_cast<const T *>(reinterpret_cast<const char *>(p) + off);
}

/* Replaces an owned text by a copy of value (null stays null); false when
 * storage runs out, the member then being null. */
bool setText(char **field, const char *value) {
    free(*field);
    *field = value != nullptr ? strdup(value) : nullptr;
    return value == nullptr || *field != nullptr;
}

void releaseTexts(parameterInfo *p) {
    for (size_t off : textMembers) {
        free(member<char *>(p, off));
        member<char *>(p, off) = nullptr;
    }
}

void clearSmtList(parameterInfo *p) {
    free(p->vakValidSmt);
    p->vakValidSmt = nullptr;
    p->numVakValidSmt = 0;
}

bool_t codeText(XDR *x, char **field) {
    if (x->x_op == XDR_ENCODE) {
        char *text = *field != nullptr ? *field : const_cast<char *>("");
        return xdr_var_string(x, &text);
    }
    free(*field);
    *field = nullptr;
    return xdr_var_string(x, field);
}

bool_t codeFixedItem(XDR *x, parameterInfo *p, const FixedItem &it) {
    switch (it.kind) {
    case PI_TEXT: return codeText(x, &member<char *>(p, it.off));
    case PI_INT: return xdr_int(x, &member<int>(p, it.off));
    case PI_FLOAT: return my_xdr_float(x, &member<float>(p, it.off));
    case PI_BOOL: {
        bool_t b = member<int>(p, it.off) != 0;
        if (!xdr_bool(x, &b)) return FALSE;
        member<int>(p, it.off) = b ? 1 : 0;
        return TRUE;
    }
    }
    return FALSE;
}

void setOlderPeer(parameterInfo *p, const FixedItem &it) {
    if (it.old == PI_KEEP) return;
    switch (it.kind) {
    case PI_TEXT:
        if (it.old == PI_SET) setText(&member<char *>(p, it.off), it.textOld);
        break;
    case PI_INT:
    case PI_BOOL: member<int>(p, it.off) = it.intOld; break;
    case PI_FLOAT: member<float>(p, it.off) = it.floatOld; break;
    }
}

/* The value text of one pair. */
std::string pairValue(const parameterInfo *p, const PairItem &it) {
    char num[64];
    switch (it.kind) {
    case PK_TEXT: {
        const char *s = member<char *>(p, it.off);
        return s != nullptr ? s : "";
    }
    case PK_TEXT_RESREQ: {
        const char *s = member<char *>(p, it.off);
        return s != nullptr ? s : "r15s:pg";
    }
    case PK_FLOAT: snprintf(num, sizeof num, "%f", (double)member<float>(p, it.off)); return num;
    case PK_INT64:
    case PK_INT64_SCAN: snprintf(num, sizeof num, "%lld", (long long)member<int64_t>(p, it.off)); return num;
    case PK_INTLIST: {
        std::string list;
        const int *v = p->vakValidSmt;
        for (int i = 0; v != nullptr && i < p->numVakValidSmt; i++) {
            snprintf(num, sizeof num, i == 0 ? "%d" : " %d", v[i]);
            list += num;
        }
        return list;
    }
    default: snprintf(num, sizeof num, "%d", member<int>(p, it.off)); return num;
    }
}

/* VAK_VALID_SMT: the blank-separated integers of the value. */
void readSmtList(parameterInfo *p, const char *value) {
    clearSmtList(p);
    if (value == nullptr || value[0] == '\0') return;
    std::string text = value;
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    char word[512];
    char *cursor = line.data();
    int words = 0;
    while (getNextWord_r(&cursor, word, sizeof word) != nullptr)
        words++;
    if (words == 0) return;
    int *list = static_cast<int *>(calloc((size_t)words, sizeof(int)));
    if (list == nullptr) return;
    cursor = line.data();
    int n = 0;
    while (n < words && getNextWord_r(&cursor, word, sizeof word) != nullptr)
        list[n++] = (int)strtol(word, nullptr, 10);
    p->vakValidSmt = list;
    p->numVakValidSmt = n;
}

void readPair(parameterInfo *p, const PairItem &it, const char *value) {
    /* An absent value reads as an empty one. */
    const char *v = value != nullptr ? value : "";
    switch (it.kind) {
    case PK_INT: member<int>(p, it.off) = (int)strtol(v, nullptr, 10); break;
    case PK_TEXT:
    case PK_TEXT_RESREQ: setText(&member<char *>(p, it.off), value); break;
    case PK_FLOAT: member<float>(p, it.off) = (float)strtod(v, nullptr); break;
    case PK_INT_FLOATREAD: member<int>(p, it.off) = (int)strtod(v, nullptr); break;
    case PK_INT_EXT: member<int>(p, it.off) = ext_atoi(v); break;
    case PK_INT64: member<int64_t>(p, it.off) = (int64_t)strtoll(v, nullptr, 10); break;
    case PK_INT64_SCAN: {
        long long n;
        if (sscanf(v, "%lld", &n) == 1) member<int64_t>(p, it.off) = (int64_t)n;
        break;
    }
    case PK_INT_SCAN: {
        int n;
        if (sscanf(v, "%d", &n) == 1) member<int>(p, it.off) = n;
        break;
    }
    case PK_INTLIST: readSmtList(p, value); break;
    }
}

} // namespace

void freeParameterInfo(parameterInfo *p) {
    if (p == nullptr) return;
    releaseTexts(p);
    clearSmtList(p);
    memset(p, 0, sizeof *p);
}

void init_params(parameterInfo *p) {
    if (p == nullptr) return;
    p->defaultSlaVelocity = 1;
    p->newjobRefresh = 0;
    p->jobRunlimitRatio = 0;
    p->jobIncludePostproc = 0;
    p->jobPostprocTimeout = 2147483647;
    setText(&p->defaultJobgroup, nullptr);
    p->velmotUpdateSummaryInterval = -1;
    p->velmotUpdateSummaryByTask = -1;
    p->velmotRequeueLimit = -1;
    p->velmotRetryLimit = -1;
    p->velmotMaxTasks = -1;
    p->velmotMaxRuntime = -1;
    setText(&p->velmotAcctDir, nullptr);
    p->preemptJobtype = 0;
    p->maxJobPreempt = 2147483647;
    p->maxJobRequeue = 2147483647;
    p->noPreemptRunTimePercent = -1;
    p->noPreemptFinishTimePercent = -1;
    p->jobGroupClean = 0;
    p->slotReserveJluQlimit = 0;
    p->thresholdJobsDispatchedPerSession = 2147483647;
    p->useSuspSlots = 1;
    p->expiredTime = -1;
    p->maxEventStreamFileNumber = 10;
    p->localMaxPreexecRetryAction = -1;
    p->enableHostIntersection = 0;
    p->enforceOneUgLimits = 0;
    p->fairshareAdjustmentFactor = 0.0f;
    p->tvqStopAskingLicensesToQuotarch = 0;
    p->noqSchedulingEnhance = 0;
    p->noqUpdateInterval = 0;
    p->extendJobExceptionNotify = 0;
    setText(&p->preexecExcludeHostExitValues, nullptr);
    p->runTimeDecay = 0;
    p->noPreemptInterval = -1;
    p->maxTotalTimePreempt = -1;
    p->strictUgControl = 0;
    setText(&p->defaultUserGroup, nullptr);
    p->enforceUgTree = 0;
    p->advrsvUserLimit = 100;
    setText(&p->allowEventType, nullptr);
    p->runtimeLogInterval = -1;
    setText(&p->groupPendJobsBy, "username&queue");
    setText(&p->pendingReasonsExclude, nullptr);
    setText(&p->pendingTimeRanking, nullptr);
    p->includeDetailReasons = 1;
    p->jobPreprocTimeout = 2147483647;
    setText(&p->pendingReasonsTmpDir, nullptr);
    p->removeHungJobsFor = 0;
    setText(&p->qzResRatio, nullptr);
    p->qzResUpdateInterval = 0;
    p->depJobsEval = 0;
    p->fwdPendJobFactor = 0.0f;
    p->schedulerThreads = 0;
    setText(&p->noqResourceMatchingCriteria, nullptr);
    p->xmembersUpdateInterval = -1;
    p->xmembersUpdateIntervalUnit = 0;
    setText(&p->enableDiagnose, nullptr);
    setText(&p->diagnoseLogdir, nullptr);
    setText(&p->defaultJobCwd, nullptr);
    p->jobCwdTtl = -1;
    p->zqVmjobMemReq = 1024;
    p->zqJobDispatchRetryNum = 5;
    p->zqJobvmRestoreDelayTime = 0;
    p->zqVmMemsizeStep = 512;
    p->zqPermitAlternativeResreq = 0;
    setText(&p->defaultJobOutdir, nullptr);
    p->jshiftModifyRusage = 0;
    p->resizableJobs = 0;
    p->kepSlotbasedVelocitySla = 1;
    p->releaseMemForSuspJobs = 0;
    p->stripingWithMinimumNetwork = 0;
    p->maxProtocolInstances = 2;
    p->jobDistributeOnHost = 0;
    setText(&p->defaultResreqOrder, nullptr);
    p->zqTimeoutWaitingSpokeStart = -1;
    setText(&p->removeHungJobsForStr, nullptr);
    p->secureJobInfoLevel = 0;
    p->enableJobInfoByAdminRole = 0;
    p->maxJobPreemptReset = 1;
    setText(&p->performanceThresholdFile, nullptr);
    p->qmrUpdateSummaryInterval = -1;
    p->zqHostDefragMaxConcurrentNumJobs = -1;
    p->adaptiveChunking = -1;
    p->estimatorMaxTimePrediction = 10080;
    p->estimatorMaxJobsPrediction = 1000;
    p->estimatorMaxJobsPerReport = 200;
    p->estimatorReportInterval = 5;
    p->estimatorSimMaxStepTime = 0;
    p->estimatorSimRoundUpTime = 0;
    p->estimatorSimStartInterval = 30;
    p->trackEligiblePendinfo = 0;
    p->eligiblePendinfoSnapshotInterval = 5;
    p->estimatorMaxRuntimePrediction = 30;
    setText(&p->estimatorCpus, nullptr);
    p->jobInfoMemoryCacheSize = 1073741824;
    p->jobInfoEventDumpInterval = 15;
    p->relaxJobDispatchOrder = 0;
    p->minAllocReuseTime = -1;
    p->maxAllocReuseTime = -1;
    p->resizableJobsCmpndResreq = 0;
    p->noqSortBySubmitTime = 0;
    p->jobArrayEventsCombine = 0;
    p->maxJobReserved = 2147483647;
    p->evaluateJobDependencyTimeout = 0;
    p->defaultJstandbyTimeout = 0;
    p->evaluateWaitConditionTimeout = 0;
    p->jretuneDuplicateUnixUg = 0;
    p->fwdJobFactor = 0.0f;
    p->xcontrolTriggerInterval = 0;
    p->persistLiveConf = 1;
    p->allocationPlanner = 0;
    p->allocPlannerWindow = -1;
    p->allocPlannerMaxTime = -1;
    p->enableReserve = 0;
    p->planDelay = -1;
    p->planMaxJobs = -1;
    p->estimatedRuntime = -1;
    setText(&p->hostspecEstimatedRuntime, nullptr);
    p->rcMaxRequests = 300;
    p->planRschedTime = 2147483647;
    p->enforceSecurePath = 0;
    p->arRunlimitCheck = 0;
    setText(&p->arAvailableStatus, nullptr);
    p->arAccessCheck = 1;
    p->killJobsOverRunlimitInterval = -1;
    p->killJobsOverRunlimitWaittime = -1;
    p->gpuRunTimeFactor = -1.0f;
    p->enableGpuHistRunTime = -1;
    p->dockerImageAffinity = 0;
    p->shareHostsForCompoundResreq = 0;
    p->kbRecvTimeout = 20;
    p->simplifiedGuarantee = 0;
    p->attrMaxNum = 0;
    p->attrTtl = 0;
    setText(&p->attrCreateUsers, nullptr);
    p->sameJobAffinity = 0;
    p->relaxJobDispatchOrderShare = 0;
    setText(&p->roundupDigits, nullptr);
    p->jobDispatchPackSize = 300;
    p->maxJobSchedulingInterval = 45;
    setText(&p->reschedUponVakSetupError, nullptr);
    p->schMeshTimeout = 1;
    p->defaultRcAccountPerProject = 0;
    p->enableRcAccountRequestByUser = 0;
    p->maxIdleJobsReport = 2147483647;
    clearSmtList(p);
}

void setParamFromPKVP(parameterInfo *p, const struct param_entry *e) {
    if (p == nullptr || e == nullptr || e->key == nullptr) return;
    for (const PairItem &it : pairItems)
        if (strcmp(it.key, e->key) == 0) {
            readPair(p, it, e->value);
            return;
        }
}

int convertPost701paramsToPKVPs(const parameterInfo *p, PKVP *pairs) {
    if (p == nullptr || pairs == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return 0;
    }
    memset(pairs, 0, sizeof *pairs);
    time_t now = time(nullptr);
    char stamp[64];
    pairs->daemon_time = strdup(ctime_r(&now, stamp) != nullptr ? stamp : "");
    pairs->param = static_cast<struct param_entry *>(calloc(TVQ_PARAM_NUM_PAIRS, sizeof(struct param_entry)));
    if (pairs->daemon_time == nullptr || pairs->param == nullptr) {
        free(pairs->daemon_time);
        free(pairs->param);
        memset(pairs, 0, sizeof *pairs);
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
    pairs->num_params = TVQ_PARAM_NUM_PAIRS;
    try {
        for (int i = 0; i < TVQ_PARAM_NUM_PAIRS; i++) {
            struct param_entry &e = pairs->param[i];
            e.key = strdup(pairItems[i].key);
            e.value = strdup(pairValue(p, pairItems[i]).c_str());
            if (e.key == nullptr || e.value == nullptr) throw std::bad_alloc();
        }
    } catch (...) {
        free_PKVPs(pairs);
        memset(pairs, 0, sizeof *pairs);
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
    return 1;
}

bool_t xdr_parameterInfo(XDR *xdrs, parameterInfo *p, PKVP *pairs, TAVHeader *hdr) {
    if (xdrs == nullptr || p == nullptr || hdr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeParameterInfo(p);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) releaseTexts(p);
    for (const FixedItem &it : fixedItems) {
        if (it.from > hdr->version) {
            if (decode) setOlderPeer(p, it);
            continue;
        }
        if (!codeFixedItem(xdrs, p, it)) return FALSE;
    }
    if (hdr->version <= 18) {
        if (decode) init_params(p);
        return TRUE;
    }
    if (!decode) return pairs == nullptr || xdr_PKVPs(xdrs, pairs, hdr);
    PKVP own;
    PKVP *list = pairs != nullptr ? pairs : &own;
    if (!xdr_PKVPs(xdrs, list, hdr)) return FALSE;
    init_params(p);
    for (int i = 0; list->param != nullptr && i < list->num_params; i++)
        setParamFromPKVP(p, &list->param[i]);
    if (list == &own) free_PKVPs(&own);
    return TRUE;
}

namespace {

parameterInfo paramInfo;
struct infoReq paramReq;
/* The name list of a call without names: the empty text in every slot
 * the request may read (the names and the two extra slots). */
char **noNames = nullptr;

bool_t encodeInfoReq(XDR *x, void *d, TAVHeader *h) {
    return xdr_infoReq(x, static_cast<struct infoReq *>(d), h);
}

} // namespace

parameterInfo *tvq_parameterinfo(char **names, int *count, int options) {
    freeParameterInfo(&paramInfo);
    /* What stands when the answer does not carry it. */
    paramInfo.maxPendSlots = INT_MAX;

    free(noNames);
    noNames = nullptr;
    memset(&paramReq, 0, sizeof paramReq);
    paramReq.options = options;
    if (names != nullptr) {
        paramReq.names = names;
        paramReq.numNames = count != nullptr && *count > 0 ? *count : 0;
    } else {
        /* Without names a count would read past the list. */
        noNames = static_cast<char **>(calloc(3, sizeof(char *)));
        if (noNames == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        }
        for (int i = 0; i < 3; i++)
            noNames[i] = const_cast<char *>("");
        paramReq.names = noNames;
        paramReq.numNames = 0;
    }
    paramReq.reqText = const_cast<char *>("");

    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = TVQ_OP_PARAMETER_INFO;

    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    int arc = authQueryCommand_(&auth);
    if (arc < 0) return nullptr;
    struct tavAuthCredentialHolder authHolder {
        &auth
    };
    if (options & TVQ_PARAM_NONINTERACTIVE) setAuthNonInteractBit(&auth);

    size_t size = (size_t)getTavHeaderLen() + (size_t)xdr_tavAuthSize(&auth) + 64;
    int slots = paramReq.numNames + ((options & INFOREQ_OPT_EXTRA1) ? 1 : 0) +
                ((options & INFOREQ_OPT_EXTRA2) ? 1 : 0);
    for (int i = 0; i < slots; i++)
        size += (size_t)getXdrStrlen(paramReq.names[i]) + 8;
    std::vector<char> buf;
    try {
        buf.resize(size);
    } catch (...) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    XDR x;
    xdrmem_create(&x, buf.data(), (u_int)size, XDR_ENCODE);
    bool encoded = xdr_encodeMsg(&x, &paramReq, &hdr, encodeInfoReq, 0, &auth);
    int len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (!encoded) {
        tvqerrno = TVQE_XDR;
        return nullptr;
    }
    char *reply = nullptr;
    int rc = callmaster(nullptr, buf.data(), len, &reply, &hdr, nullptr, nullptr, nullptr);
    struct ReplyHolder {
        char **r;
        ~ReplyHolder() { FREEUP(*r); }
    } replyHolder{&reply};
    if (rc < 0) return nullptr;
    tvqerrno = (int16_t)hdr.opCode;
    if (tvqerrno != 0 && tvqerrno != TVQE_BAD_USER) return nullptr;
    int code = tvqerrno;
    xdrmem_create(&x, reply != nullptr ? reply : buf.data(), (u_int)(reply != nullptr && rc > 0 ? rc : 0),
                  XDR_DECODE);
    bool ok = xdr_parameterInfo(&x, &paramInfo, nullptr, &hdr);
    xdr_destroy(&x);
    if (!ok) {
        tvqerrno = TVQE_XDR;
        return nullptr;
    }
    tvqerrno = code;
    return &paramInfo;
}
