/* The keyword table of the Parameters section, the defaults of a fresh
 * record and the checks made after a section's keys. */
#include "batch/tvq.conf/tvq.paramkeys.h"

#include <string.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.paramdirs.h"
#include "batch/tvq.conf/tvq.paramevents.h"
#include "batch/tvq.conf/tvq.paramhosts.h"
#include "batch/tvq.conf/tvq.paramplan.h"
#include "batch/tvq.conf/tvq.paramresource.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.conf/tvq.paramrunning.h"
#include "batch/tvq.conf/tvq.paramsched.h"
#include "batch/tvq.conf/tvq.paramshare.h"
#include "batch/tvq.conf/tvq.paramsla.h"
#include "batch/tvq.conf/tvq.paramusers.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"

/* Rows in keyword-table order: a key's place is its index, so a row is
 * never moved or taken out. */
constexpr struct paramKey paramKeys[] = {
    /* clang-format off */
/* 0 */
PARAM_ROW_NOFIELD("TVQ_MANAGER", paramTvqManager, .level = LOG_WARNING),
PARAM_ROW(defaultQueue, paramRuleS),
PARAM_ROW(defaultHostSpec, paramRuleS),
PARAM_ROW(defaultProject, paramDefaultProject),
PARAM_ROW(jobAcceptInterval, paramJobAcceptInterval, PARAM_FIELD2(jobAcceptIntervalUnit)),
PARAM_ROW(pgSuspIt, paramRuleI0),
PARAM_ROW(hubSleepTime, paramRuleP),
PARAM_ROW(cleanPeriod, paramRuleP),
PARAM_ROW(maxRetry, paramRuleP),
PARAM_ROW(spokeSleepTime, paramRuleP),
/* 10 */
PARAM_ROW(maxJobNum, paramRuleP),
PARAM_ROW(retryInterval, paramRuleP),
PARAM_ROW(maxSpokeFail, paramRuleP),
PARAM_ROW(histHours, paramHistHours),
PARAM_ROW(preemPeriod, paramRuleP),
PARAM_ROW(nqsQueuesFlags, paramRuleP),
PARAM_ROW(nqsRequestsFlags, paramRuleP),
PARAM_ROW(maxPreexecRetry, paramRuleP),
PARAM_ROW_NOFIELD("TVQ_ENABLE_PJS", paramRuleP),
PARAM_ROW(runTimeFactor, paramRuleF),
/* 20 */
PARAM_ROW(waitTimeFactor, paramRuleF),
PARAM_ROW(runJobFactor, paramRuleF),
PARAM_ROW(xnoticeChkIntvl, paramXnoticeChkIntvl),
PARAM_ROW(rusageUpdateRate, paramRuleP),
PARAM_ROW(rusageUpdatePercent, paramRuleP),
PARAM_ROW(condCheckTime, paramRuleP),
PARAM_ROW(maxSpokeConns, paramRuleP),
PARAM_ROW(eventWatchTime, paramRuleP),
PARAM_ROW(maxSchedStay, paramRuleP),
PARAM_ROW(freshPeriod, paramRuleP),
/* 30 */
PARAM_ROW(rschedInterval, paramRuleP),
PARAM_ROW(preemptFor, paramPreemptFor),
PARAM_ROW(cpuTimeFactor, paramRuleF),
PARAM_ROW(fyStart, paramFyStart),
PARAM_ROW(maxJobArraySize, paramRuleP),
PARAM_ROW(exceptReplayPeriod, paramRuleP),
PARAM_ROW(disableUacctMap, paramRuleYN,
          .message = "unrecognizable value <%s> for the keyword DISABLE_UACCT_MAP; assume user level "
                     "account mapping is allowed", .fail = 0),
PARAM_ROW(jobTerminateInterval, paramRuleP),
PARAM_ROW(enforceFairshareProj, paramRuleYN,
          .message = "unrecognizable value <%s> for the keyword ENFORCE_FAIRSHARE_PROJ; do not enforce "
                     "fairshare on -P <project> ", .fail = 0),
PARAM_ROW(jobRunTimes, paramRuleP),
/* 40 */
PARAM_ROW(dbDefaultIntval, paramRuleP),
PARAM_ROW(dbHjobCountIntval, paramRuleP),
PARAM_ROW(dbQjobCountIntval, paramRuleP),
PARAM_ROW(dbUjobCountIntval, paramRuleP),
PARAM_ROW(dbJobResUsageIntval, paramRuleP),
PARAM_ROW(dbLoadIntval, paramDbLoadIntval),
PARAM_ROW(dbJobInfoIntval, paramRuleP),
PARAM_ROW(jobDepLastSub, paramRuleP0),
PARAM_ROW(dbSelectLoad, paramDbSelectLoad),
PARAM_ROW(checkProjectUgrpmembership, paramRuleY),
/* 50 */
PARAM_ROW(jobSynJgrp, paramRuleP),
PARAM_ROW(jobSpoolDir, paramJobSpoolDir),
PARAM_ROW(maxUserPriority, paramRuleP),
PARAM_ROW(jobPriorityOverTime, paramJobPriorityOverTime, PARAM_FIELD2(jobPriorityOverTimeInterval)),
PARAM_ROW(enableAutoadjust, paramRuleO, .fail = 0),
PARAM_ROW(autoadjustAtNumPend, paramRuleO),
PARAM_ROW(autoadjustAtPercent, paramRuleO),
PARAM_ROW(sharedResourceUpdateFactor, paramRulePB, .fail = CONF_INFINIT_INT),
PARAM_ROW(jobAttaDir, paramJobAttaDir),
PARAM_ROW(maxJobMsgNum, paramRuleP0),
/* 60 */
PARAM_ROW(maxJobAttaSize, paramRuleP0),
PARAM_ROW(scheRawLoad, paramRuleY),
PARAM_ROW(hubRefreshTime, paramHubRefreshTime, PARAM_FIELD2(hubRefreshTime2)),
PARAM_ROW(noqRusageUpdateInterval, paramNoqRusageUpdateInterval),
PARAM_ROW(preExecDelay, paramRuleP),
PARAM_ROW(systemMappingAccount, paramSystemMappingAccount),
PARAM_ROW(eventUpdateInterval, paramRuleRange, .low = 2, .fail = -1),
PARAM_ROW_INTO("SLOT_RESOURCE_RESERVE", resourceReservePerTask, paramSlotResourceReserve),
PARAM_ROW(committedRunTimeFactor, paramRuleF),
PARAM_ROW(enableHistRunTime, paramRuleYF),
/* 70 */
PARAM_ROW(preemptableResources, paramRuleS),
PARAM_ROW(maxJobid, paramMaxJobid, .low = 999999),
PARAM_ROW(maxAcctArchiveFile, paramRulePB, .fail = -1),
PARAM_ROW(acctArchiveSize, paramRulePB, .fail = -1),
PARAM_ROW(acctArchiveAge, paramRulePB, .fail = -1),
PARAM_ROW(preemptionWaitTime, paramRuleRange,
          .message = "Value <%s> of %s is not a positive integer between %d and %d; use the default value "
                     "%d ", .low = 300, .fail = 300),
PARAM_ROW(noqReclaimDelay, paramRuleP),
PARAM_ROW_INTO("RESOURCE_RESERVE_PER_SLOT", resourceReservePerTask, paramResourceReservePerSlot),
PARAM_ROW(chunkJobDuration, paramChunkJobDuration),
PARAM_ROW(jobSchedulingInterval, paramJobSchedulingInterval, PARAM_FIELD2(maxJobSchedulingInterval)),
/* 80 */
PARAM_ROW(pendReasonUpdateInterval, paramRulePB),
PARAM_ROW(pendReasonMaxJobs, paramRuleO, .message = "PEND_REASON_MAX_JOBS is obsolete, ignoring the line",
          .fail = -1),
PARAM_ROW(enableUserResume, paramRuleYN,
          .message = "value <%s> for the keyword ENABLE_USER_RESUME must be Y or N; parameter ignored",
          .fail = 0),
PARAM_ROW(userAdvanceReservation, paramRuleO,
          .message = "Keyword USER_ADVANCE_RESERVATION is obsoleted; parameter ignored", .fail = 0),
PARAM_ROW(noqPendingReasonUpdateInterval, paramRuleRange,
          .message = "NOQ pending reason update interval <%s> is not within range; ignored", .low = 0),
PARAM_ROW(noqPendingReasonPkgSize, paramRuleRange,
          .message = "NOQ pending reason package size <%s> is not within range; ignored", .low = 0),
PARAM_ROW(pendReasonUpdateallInterval, paramRuleO,
          .message = "PEND_REASON_UPDATEALL_INTERVAL is obsolete, ignoring the line", .fail = -1),
PARAM_ROW(noPreemptRunTime, paramNoPreemptTime, PARAM_FIELD2(noPreemptRunTimePercent)),
PARAM_ROW(noPreemptFinishTime, paramNoPreemptTime, PARAM_FIELD2(noPreemptFinishTimePercent)),
PARAM_ROW(acctArchiveTime, paramAcctArchiveTime),
/* 90 */
PARAM_ROW_NOFIELD("NQS_UPDATE_INTERVAL", paramRuleImpossible),
PARAM_ROW(absRunlimit, paramRuleYN, .message = "ABS_RUNLIMIT value <%s> unrecognizable; ignored", .fail = 0),
PARAM_ROW(jobExitRateDuration, paramRuleI0),
PARAM_ROW(xcontrolTriggerDuration, paramRuleI0),
PARAM_ROW(maxJobinfoQueryPeriod, paramRulePB, .fail = CONF_INFINIT_INT),
PARAM_ROW(subTryInterval, paramRulePB, .fail = 60),
PARAM_ROW(maxPendJobs, paramRulePB, .fail = CONF_INFINIT_INT),
PARAM_ROW(maxConcurrentJobQuery, paramRuleRange,
          .message = "Value <%s> of %s is not a positive integer between %d and %d; ignored", .high = 1000,
          .fail = CONF_INFINIT_INT),
PARAM_ROW(minSwitchPeriod, paramRulePB, .fail = 0),
PARAM_ROW(condensePendingReasons, paramCondensePendingReasons),
/* 100 */
PARAM_ROW(parallelSchedBySlot, paramRuleYF),
PARAM_ROW(jobPositionControlByAdmin, paramRuleYF),
PARAM_ROW(detectIdleJobAfter, paramRuleI0, .fail = 0),
PARAM_ROW(useSymbolicJobPriority, paramRuleYN,
          .message = "unrecognizable value <%s> for the keyword USE_SYMBOLIC_JOB_PRIORITY; not to use "
                     "symbolic priority for cantrel jobs", .fail = 0),
PARAM_ROW(jobPriorityMappingRounding, paramRuleYN,
          .message = "unrecognizable value <%s> for the keyword JOB_PRIORITY_MAPPING_ROUNDING; not to use "
                     "symbolic priority for cantrel jobs", .fail = 1),
PARAM_ROW(jobPriorityMapping, paramRuleS),
PARAM_ROW(maxInfoDirs, paramRulePB, .high = 1024),
PARAM_ROW(hubQueryCpus, paramHubQueryCpus),
PARAM_ROW(defaultApplication, paramRuleS),
PARAM_ROW(enableEventStream, paramRuleYN, .message = "ENABLE_EVENT_STREAM value <%s> unrecognizable; ignored",
          .fail = 0),
/* 110 */
PARAM_ROW(eventStreamFile, paramEventStreamFile),
PARAM_ROW(maxEventStreamSize, paramMaxEventStreamSize),
PARAM_ROW(tvqSyncHostStatVuk, paramSyncHostStatVuk),
PARAM_ROW(enableDefaultKepSla, paramDefaultKepSla),
PARAM_ROW(slaTimer, paramRuleRange, .message = "invalid value of SLA_TIMER %s, using default 10s",
          .level = LOG_WARNING, .fail = 10),
PARAM_ROW(hubKepTime2live, paramRuleRange, .message = "invalid value of HUB_KEP_TIME2LIVE %s",
          .level = LOG_WARNING, .fail = -1),
PARAM_ROW(hubKepReadTimeout, paramRuleRange, .message = "invalid value of HUB_KEP_READ_TIMEOUT %s",
          .level = LOG_WARNING, .fail = -1),
PARAM_ROW(hubKepConnectTimeout, paramRuleRange, .message = "invalid value of HUB_KEP_CONNECT_TIMEOUT %s",
          .level = LOG_WARNING, .fail = -1),
PARAM_ROW_NOFIELD("TVQ_CLEAN_PDONE_TIMEOUT", paramCleanPdoneTimeout, .level = LOG_INFO, .high = 719),
PARAM_ROW(hubUseKepMxj, paramHubUseKepMxj, .level = LOG_WARNING),
/* 120 */
PARAM_ROW(hubKepReclaimByQueue, paramYesWord),
PARAM_ROW(defaultSlaVelocity, paramDefaultSlaVelocity, .level = LOG_WARNING, .fail = 1),
PARAM_ROW(maxJobNameDep, paramRuleP),
PARAM_ROW(globalExitRate, paramGlobalExitRate),
PARAM_ROW(enableExitRatePerSlot, paramRuleYF),
PARAM_ROW(exitRateType, paramExitRateType),
PARAM_ROW(schedMetricEnable, paramRuleYF),
PARAM_ROW(schedMetricSamplePeriod, paramSchedMetricSamplePeriod, .low = 60, .fail = 60),
PARAM_ROW(newjobRefresh, paramRuleYN,
          .message = "Value <%s> for keyword %s is not recognized. %s is ignored.", .fail = 0),
/* No key has the index 129.  The row keeps the keys after it at their
 * indexes; a line can never name it, since "#" starts a comment. */
PARAM_ROW_NOFIELD("#129", paramNoKey),
/* 130 */
PARAM_ROW(defaultJobgroup, paramDefaultJobgroup, .level = LOG_WARNING),
PARAM_ROW(velmotUpdateSummaryInterval, paramRuleRangeBelow, .message = paramTextVelmotLimit,
          .level = LOG_WARNING, .low = 0, .fail = CONF_INFINIT_INT),
PARAM_ROW(velmotUpdateSummaryByTask, paramRuleRangeBelow, .message = paramTextVelmotLimit,
          .level = LOG_WARNING, .low = 0, .fail = CONF_INFINIT_INT),
PARAM_ROW(velmotRequeueLimit, paramRuleRangeBelow, .message = paramTextVelmotLimit, .level = LOG_WARNING,
          .low = 0, .fail = CONF_INFINIT_INT),
PARAM_ROW(velmotMaxTasks, paramRuleRangeBelow, .message = paramTextVelmotLimit, .level = LOG_WARNING,
          .low = 0, .fail = CONF_INFINIT_INT),
PARAM_ROW(velmotMaxRuntime, paramVelmotMaxRuntime, .message = paramTextVelmotLimit, .level = LOG_WARNING,
          .low = 0),
PARAM_ROW(velmotAcctDir, paramVelmotAcctDir),
PARAM_ROW(preemptJobtype, paramPreemptJobtype),
PARAM_ROW(jobRunlimitRatio, paramRuleRangeHigh, .message = paramTextMustBeFromZero, .low = 0),
PARAM_ROW(jobIncludePostproc, paramRuleYN, .message = paramTextNotRecognized),
/* 140 */
PARAM_ROW(jobPostprocTimeout, paramRuleRangeHigh, .message = paramTextMustBePositive),
PARAM_ROW(velmotRetryLimit, paramRuleRangeBelow, .message = paramTextVelmotLimit, .level = LOG_WARNING,
          .low = 0, .fail = CONF_INFINIT_INT),
PARAM_ROW(jobGroupClean, paramJobGroupClean),
PARAM_ROW(maxJobPreempt, paramRuleRange, .message = paramTextNotPositiveBetween, .level = LOG_WARNING,
          .fail = CONF_INFINIT_INT),
PARAM_ROW(maxJobRequeue, paramRuleRange,
          .message = "Value <%s> of %s is not a positive integer between  %d and %d; ignored",
          .level = LOG_WARNING, .fail = CONF_INFINIT_INT),
PARAM_ROW(slotReserveJluQlimit, paramRuleYF),
PARAM_ROW(thresholdJobsDispatchedPerSession, paramRuleRange,
          .message = "value <%s> of <%s> not valid: ignored. Valid values are between %d and %d.",
          .high = 100, .fail = CONF_INFINIT_INT),
PARAM_ROW(expiredTime, paramExpiredTime, .level = LOG_WARNING),
PARAM_ROW(useSuspSlots, paramRuleYN, .message = paramTextUnrecognizable, .fail = 1),
PARAM_ROW(maxEventStreamFileNumber, paramRuleRange,
          .message = "Value <%s> of %s is not a positive integer between %d and %d; use the default value "
                     "%d.", .fail = 10),
/* 150 */
PARAM_ROW(privilegedUserForceJcancel, paramYesOnly),
PARAM_ROW_INTO("VELMOT_MAX_RUNLIMIT", velmotMaxRuntime, paramRuleRangeBelow, .message = paramTextVelmotLimit,
               .level = LOG_WARNING, .low = 0),
PARAM_ROW_INTO("REMOTE_MAX_PREEXEC_RETRY", maxPreexecRetry, paramRuleP),
PARAM_ROW(localMaxPreexecRetry, paramRuleP),
PARAM_ROW(enableHostIntersection, paramHostIntersection, .message = paramTextIncorrect, .fail = 0),
PARAM_ROW(enforceOneUgLimits, paramRuleYN,
          .message = "You specified an incorrect value <%s> for the keyword %s. Y or N are valid values. "
                     "This parameter will be ignored", .fail = 0),
PARAM_ROW(logRuntimeEstExceeded, paramRuleYN, .message = paramTextIncorrect),
PARAM_ROW(computeUnitTypes, paramComputeUnitTypes),
PARAM_ROW(fairshareAdjustmentFactor, paramFairshareAdjustment),
PARAM_ROW_INTO("NOQ_PLUGIN_SCHEDULE_ENHANCE", noqSchedulingEnhance, paramNoqScheduleEnhance),
/* 160 */
PARAM_ROW_INTO("NOQ_PLUGIN_UPDATE_INTERVAL", noqUpdateInterval, paramNoqUpdateInterval),
PARAM_ROW(simCpuFactor, paramRuleYN, .message = paramTextNotRecognized, .fail = 0),
PARAM_ROW(extendJobExceptionNotify, paramRuleYF),
PARAM_ROW_INTO("PREEXEC_EXCLUDE_EXIT_VALUES", preexecExcludeHostExitValues, paramPreexecExitValues),
PARAM_ROW(runTimeDecay, paramRuleYN,
          .message = "RUN_TIME_DECAY <%s> is not one of the valid values y|Y|n|N; Parameter set to N.",
          .fail = 0),
PARAM_ROW(advrsvUserLimit, paramRuleRange,
          .message = "Value <%s> of %s is not a positive integer between %d and %d; ignored. Default value "
                     "%d will be used.", .high = 10000, .fail = 100),
PARAM_ROW(noPreemptInterval, paramLenientInt,
          .message = "Value <%s> of NO_PREEMPT_INTERVAL must be 0 or a positive integer; setting to the "
                     "default value (0).", .level = LOG_WARNING, .low = 0),
PARAM_ROW(maxTotalTimePreempt, paramLenientInt,
          .message = "Value <%s> of MAX_TOTAL_TIME_PREEMPT must be a positive integer; setting to the "
                     "default value (largest allowed integer).", .level = LOG_WARNING),
PARAM_ROW(strictUgControl, paramRuleYN, .message = paramTextIncorrect),
PARAM_ROW(defaultUserGroup, paramDefaultUserGroup),
/* 170 */
PARAM_ROW(enforceUgTree, paramRuleYN, .message = paramTextIncorrect),
PARAM_ROW(preexecExcludeHostExitValues, paramPreexecExitValues),
PARAM_ROW_NOFIELD("MOCK_PARAM_A", paramRuleImpossible),
PARAM_ROW_NOFIELD("MOCK_PARAM_B", paramRuleImpossible),
PARAM_ROW_NOFIELD("MOCK_PARAM_C", paramRuleImpossible),
PARAM_ROW(preemptDelay, paramRuleRangeHigh,
          .message = "Value <%s> of <%s> must be a non-negative integer between 0 and %d. Ignored.", .low = 0,
          .fail = -1),
PARAM_ROW(jobPreprocTimeout, paramRuleRangeHigh, .message = paramTextMustBePositive),
PARAM_ROW(allowEventType, paramAllowEventType),
PARAM_ROW(runtimeLogInterval, paramRuntimeLogInterval, .low = 5, .high = 60, .fail = -1),
PARAM_ROW(groupPendJobsBy, paramEventStreamText),
/* 180 */
PARAM_ROW(pendingReasonsExclude, paramEventStreamText),
PARAM_ROW(pendingTimeRanking, paramEventStreamText),
PARAM_ROW(includeDetailReasons, paramEventStreamFlag,
          .message = "INCLUDE_DETAIL_REASONS value <%s> unrecognizable; ignored", .fail = 1),
PARAM_ROW(pendingReasonsTmpDir, paramPendingReasonsTmpDir),
PARAM_ROW_INTO("REMOVE_HUNG_JOBS_FOR", removeHungJobsForStr, paramRemoveHungJobs),
PARAM_ROW(qzResRatio, paramQzResRatio),
PARAM_ROW(qzResUpdateInterval, paramRuleRangeHigh, .message = paramTextMustBeFromZero),
PARAM_ROW(depJobsEval, paramRuleRangeHigh, .message = paramTextMustBePositive),
PARAM_ROW(fwdPendJobFactor, paramRuleF),
PARAM_ROW(schedulerThreads, paramRuleO, .message = "SCHEDULER_THREADS is not supported at current platform.",
          .level = LOG_WARNING, .fail = 0),
/* 190 */
PARAM_ROW(jlistResReqDisplay, paramResReqDisplay, .level = LOG_WARNING),
PARAM_ROW(jobSwitch2Event, paramJobSwitch2Event, .level = LOG_WARNING, .fail = 0),
PARAM_ROW(enableDiagnose, paramEnableDiagnose),
PARAM_ROW(diagnoseLogdir, paramDiagnoseLogdir),
PARAM_ROW(noqResourceMatchingCriteria, paramRuleS),
PARAM_ROW(xmembersUpdateInterval, paramXmembersUpdateInterval, PARAM_FIELD2(xmembersUpdateIntervalUnit)),
PARAM_ROW(schedPerJobSort, paramRuleYN, .message = paramTextNotRecognized),
PARAM_ROW(defaultJobCwd, paramDefaultJobCwd),
PARAM_ROW(jobCwdTtl, paramJobCwdTtl, .level = LOG_WARNING, .low = 0),
PARAM_ROW(zqPermitAlternativeResreq, paramRuleYN2, .message = paramTextIncorrect, .fail = 0),
/* 200 */
PARAM_ROW(zqJobDispatchRetryNum, paramRuleRangeFail, .message = paramTextDefaultValue, .level = LOG_WARNING,
          .low = 0, .fail = 5),
PARAM_ROW(zqJobvmRestoreDelayTime, paramRuleRangeFail, .message = paramTextDefaultValue, .level = LOG_WARNING,
          .low = 0, .fail = 0),
PARAM_ROW(zqVmMemsizeStep, paramVmMemsizeStep),
PARAM_ROW(zqVmjobMemReq, paramVmJobMemReq),
PARAM_ROW_INTO("EVALUATE_JOB_DEPENDENCY", depJobsEval, paramRuleRangeHigh,
               .message = paramTextMustBePositive),
PARAM_ROW(defaultJobOutdir, paramDefaultJobOutdir),
PARAM_ROW(jshiftModifyRusage, paramRuleYN,
          .message = "JSHIFT_MODIFY_RUSAGE value <%s> is unrecognizable. Ignored."),
PARAM_ROW(resizableJobs, paramResizableJobs, .message = paramTextNotRecognized, .fail = 0),
PARAM_ROW(kepSlotbasedVelocitySla, paramRuleYN, .message = paramTextNotRecognized, .fail = 1),
PARAM_ROW(releaseMemForSuspJobs, paramReleaseMemForSuspJobs, .message = paramTextNotRecognized,
          .level = LOG_WARNING),
/* 210 */
PARAM_ROW(stripingWithMinimumNetwork, paramRuleYN,
          .message = "STRIPING_WITH_MINIMUM_NETWORK value <%s> unrecognizable; ignored", .level = LOG_WARNING,
          .fail = 0),
PARAM_ROW(maxProtocolInstances, paramRuleRange, .message = paramTextNotPositiveBetween, .level = LOG_WARNING,
          .fail = -1),
PARAM_ROW(jobDistributeOnHost, paramJobDistributeOnHost, .level = LOG_WARNING, .fail = 1),
PARAM_ROW_NOFIELD("DEFAULT_RESREQ_ORDER", paramDefaultResreqOrder),
PARAM_ROW(zqTimeoutWaitingSpokeStart, paramRuleRangeFail, .message = paramTextDefaultValue,
          .level = LOG_WARNING, .low = 0, .fail = 1800),
PARAM_ROW(maxConcurrentQuery, paramRuleRange, .message = paramTextNotPositiveBetween, .high = 1000,
          .fail = CONF_INFINIT_INT),
PARAM_ROW(cleanPeriodDone, paramRuleP),
PARAM_ROW(powerSuspendTimeout, paramRuleRange, .message = paramTextNotPositiveBetween, .fail = 600),
PARAM_ROW(powerStatusLogMax, paramRuleRange, .message = paramTextNotPositiveBetween, .fail = 10000),
PARAM_ROW(powerOnWait, paramRuleRangeHigh,
          .message = "Value <%s> of %s must be a non-negative integer between 0 and %d; ignored", .low = 0,
          .fail = 0),
/* 220 */
PARAM_ROW(powerSuspendCmd, paramPowerCmd),
PARAM_ROW(powerResumeCmd, paramPowerCmd),
PARAM_ROW(powerResetCmd, paramPowerCmd),
PARAM_ROW(secureJobInfoLevel, paramRuleRangeFail,
          .message = "Value <%s> of %s must be 0-5; setting to the default value (%d).", .level = LOG_WARNING,
          .low = 0, .high = 5, .fail = 0),
PARAM_ROW(enableJobInfoByAdminRole, paramEnableJobInfoByAdminRole),
PARAM_ROW(secureInfodirUserAccess, paramSecureInfodirUserAccess, .level = LOG_WARNING, .fail = 0),
PARAM_ROW(maxJobPreemptReset, paramRuleYN, .message = paramTextNotRecognized, .fail = 1),
PARAM_ROW(performanceThresholdFile, paramPerformanceThresholdFile),
PARAM_ROW(ignoreHostnameCheck, paramRuleYN2),
PARAM_ROW(orphanJobTermGracePeriod, paramRuleRangeHigh,
          .message = "Value <%s> of <%s> must be an integer between 0 and %d. Ignored.", .low = 0),
/* 230 */
PARAM_ROW(resourceReservePerTask, paramResourceReservePerTask),
PARAM_ROW(localMaxPreexecRetryAction, paramPreexecRetryAction, .fail = 0),
PARAM_ROW(qmrUpdateSummaryInterval, paramRuleRangeHigh,
          .message = "Value <%s> of %s is not an integer between 0 and %d; ignored", .level = LOG_WARNING,
          .low = 0, .fail = CONF_INFINIT_INT),
/* A refused count is "not set" rather than the key's default. */
PARAM_ROW(zqHostDefragMaxConcurrentNumJobs, paramRuleRange, .message = paramTextNotPositiveBetween,
          .fail = CONF_INFINIT_INT),
PARAM_ROW(zqHostDefragAcctDisable, paramRuleYN2, .message = paramTextIncorrect, .fail = 0),
PARAM_ROW(cuInteractionWithHostPref, paramRuleYN, .message = paramTextUnrecognizable, .fail = 1),
PARAM_ROW(adaptiveChunking, paramAdaptiveChunking, .level = LOG_WARNING, .fail = -1),
PARAM_ROW(estimatorMaxTimePrediction, paramRuleBounded,
          .message = "Value <%s> of %s must be a positive integer between 1 and %d. Using the default value "
                     "<10080>.", .fail = -1),
PARAM_ROW(estimatorMaxJobsPrediction, paramRuleBounded,
          .message = "Value <%s> of %s must be a positive integer between 1 and %d. Using the default value "
                     "<1000>.", .fail = -1),
/* The four estimator settings below refuse a bad value without a word. */
PARAM_ROW(estimatorMaxJobsPerReport, paramRuleBounded, .high = 1000),
/* 240 */
PARAM_ROW(estimatorReportInterval, paramRuleBounded, .low = 0),
PARAM_ROW(estimatorSimMaxStepTime, paramRuleBounded),
PARAM_ROW(estimatorSimRoundUpTime, paramRuleBounded, .low = 0),
PARAM_ROW(estimatorSimStartInterval, paramEstimatorStart,
          .message = "Value <%s> of %s must be a positive integer between 1 and %d. Using the default value "
                     "<30>.", .fail = -1),
PARAM_ROW(trackEligiblePendinfo, paramRuleYN2, .message = "incorrect value <%s> for the keyword %s; ignored",
          .fail = 0),
PARAM_ROW(eligiblePendinfoSnapshotInterval, paramEligibleSnapshot,
          .message = "Value <%s> of %s must be a positive integer between 1 and %d; setting to the default "
                     "value (5).", .level = LOG_WARNING, .fail = 5),
PARAM_ROW(estimatorMaxRuntimePrediction, paramEstimatorRuntime),
PARAM_ROW(estimatorCpus, paramEstimatorCpus),
PARAM_ROW(jobInfoMemoryCacheSize, paramMegabytes),
PARAM_ROW(jobInfoEventDumpInterval, paramRuleP),
/* 250 */
PARAM_ROW(relaxJobDispatchOrder, paramRelaxDispatchOrder, PARAM_FIELD2(minAllocReuseTime)),
PARAM_ROW_NOFIELD("RESIZABLE_JOBS_CMPND_RESREQ", paramRuleO),
PARAM_ROW(noqSortBySubmitTime, paramFlagNotValid,
          .message = "%s: File %s in the Parameters section ending at line %d: Value <%s> for %s is not "
                     "valid. Ignoring %s.", .level = LOG_WARNING, .fail = 0),
PARAM_ROW(jobArrayEventsCombine, paramRuleYN,
          .message = "You specified an incorrect value <%s> for the keyword %s. Y or N are valid values. "
                     "This parameter will be ignored", .fail = 0),
PARAM_ROW(maxJobReserved, paramIntNotValid,
          .message = "%s: File %s in the Parameters section ending at line %d: Value <%s> for %s is not "
                     "valid. Ignoring %s.", .level = LOG_WARNING, .low = 0),
PARAM_ROW(evaluateJobDependencyTimeout, paramEvaluateTimeout,
          .message = "EVALUATE_JOB_DEPENDENCY_TIMEOUT value <%s> is not an integer between 1 and %d; ignored",
          .high = 1000000),
PARAM_ROW(defaultJstandbyTimeout, paramRuleBounded,
          .message = "Value <%s> of <%s> must be a positive integer between 1 and %d. Ignored.",
          .high = 525600),
PARAM_ROW(evaluateWaitConditionTimeout, paramEvaluateTimeout,
          .message = "EVALUATE_WAIT_CONDITION_TIMEOUT value <%s> is not an integer between 1 and %d; ignored",
          .high = 1000000),
PARAM_ROW(maxPendSlots, paramMaxPendSlots, .fail = CONF_INFINIT_INT),
PARAM_ROW(logJobSignalForHostUnavail, paramRuleYN,
          .message = "Value <%s> for keyword %s is not recognized. %s is ignored.", .level = LOG_WARNING,
          .fail = 0),
/* 260 */
PARAM_ROW(disableStreamMetricLog, paramRuleYN,
          .message = "Value <%s> for keyword %s is not recognized. %s is ignored.", .level = LOG_WARNING,
          .fail = 0),
PARAM_ROW(jretuneDuplicateUnixUg, paramRuleYN, .message = "incorrect value <%s> for the keyword %s; ignored"),
PARAM_ROW(fwdJobFactor, paramFwdJobFactor),
PARAM_ROW(xcontrolTriggerInterval, paramRuleRange,
          .message = "Value <%s> of %s is not a positive integer between %d and %d; use the default value "
                     "%d.", .low = 0, .fail = 0),
PARAM_ROW_INTO("PERSIST_LIVE_CONFIG", persistLiveConf, paramRuleYN2,
               .message = "You specified an incorrect value <%s> for the keyword %s. Y/Yes or N/No are "
                          "valid values. This parameter will be ignored", .fail = 1),
PARAM_ROW(allocationPlanner, paramAllocationPlanner, PARAM_FIELD2(allocPlannerWindow)),
PARAM_ROW_INTO("PLAN", enableReserve, paramPlan, PARAM_FIELD2(planDelay)),
PARAM_ROW(estimatedRuntime, paramEstimatedRuntime, PARAM_FIELD2(estimatedRuntimeHostSpec)),
PARAM_ROW(rcMaxRequests, paramRuleBounded,
          .message = "Value <%s> of <%s> must be a integer between 0 and %d. Ignoring.", .low = 0),
PARAM_ROW(enforceSecurePath, paramWordsNotValid,
          .message = "%s: File %s in the Parameters section ending at line %d: Value <%s> for %s is not "
                     "valid. Setting value to N.", .level = LOG_WARNING, .fail = 0),
/* 270 */
PARAM_ROW(arRunlimitCheck, paramRuleYN, .message = "AR_RUNLIMIT_CHECK value <%s> unrecognizable; ignored",
          .fail = 0),
PARAM_ROW(arAvailableStatus, paramArAvailableStatus),
PARAM_ROW(arAccessCheck, paramRuleYN, .message = "AR_ACCESS_CHECK value <%s> unrecognizable; ignored",
          .fail = 1),
PARAM_ROW_INTO("KILL_JOBS_OVER_RUNLIMIT", killJobsOverRunlimitInterval, paramKillJobsOverRunlimit,
               PARAM_FIELD2(killJobsOverRunlimitWaittime)),
PARAM_ROW(gpuRunTimeFactor, paramRuleF),
PARAM_ROW(enableGpuHistRunTime, paramRuleYF),
PARAM_ROW(vakValidSmtList, paramVakValidSmt),
PARAM_ROW(dockerImageAffinity, paramDockerImageAffinity,
          .message = "Unrecognizable value <%s> for the keyword %s; feature disabled", .fail = 0),
PARAM_ROW(gpuReqMerge, paramFlagNotValid,
          .message = "%s: File %s in the Parameters section ending at line %d: Value <%s> for %s is not "
                     "valid. Setting value to N.", .level = LOG_WARNING, .fail = 0),
PARAM_ROW(shareHostsForCompoundResreq, paramRuleYF),
/* 280 */
/* A refused timeout turns the wait off rather than keeping a default; any
 * int from 2 up is a timeout. */
PARAM_ROW(kbRecvTimeout, paramRuleRange, .low = 2, .high = 2147483647, .fail = 0),
PARAM_ROW(simplifiedGuarantee, paramKeyFirstYN, .message = "%s value <%s> unrecognizable; ignored",
          .fail = 0),
PARAM_ROW(rsvPreferGpuHosts, paramRuleYF),
PARAM_ROW(attrMaxNum, paramRuleBounded,
          .message = "Value <%s> of <%s> must be a integer between 0 and %d. Ignoring.", .low = 0),
PARAM_ROW(attrTtl, paramAttrTtl),
PARAM_ROW(attrCreateUsers, paramAttrCreateUsers),
PARAM_ROW(sameJobAffinity, paramRuleYN,
          .message = "Unrecognizable value <%s> for the keyword %s; feature disabled", .fail = 0),
PARAM_ROW(roundupDigits, paramRoundupDigits),
PARAM_ROW(jobDispatchPackSize, paramDispatchPackSize, .fail = 300),
PARAM_ROW(reschedUponVakSetupError, paramReschedUponVakSetupError),
/* 290 */
PARAM_ROW(globalLimits, paramRuleYN,
          .message = "Unrecognizable value <%s> for the keyword %s; feature disabled", .fail = 0),
/* The message names 0 as the bound, yet 0 is refused. */
PARAM_ROW(schMeshTimeout, paramRuleBounded,
          .message = "Value <%s> of <%s> must be a integer between 0 and %d. Ignoring."),
PARAM_ROW(defaultRcAccountPerProject, paramRuleYN,
          .message = "Unrecognizable value <%s> for the keyword %s; feature disabled", .fail = 0),
PARAM_ROW(enableRcAccountRequestByUser, paramRuleYN,
          .message = "Unrecognizable value <%s> for the keyword %s; feature disabled", .fail = 0),
PARAM_ROW(maxIdleJobsReport, paramRuleBounded,
          .message = "Value <%s> of <%s> must be a integer between 0 and %d. Ignoring."),
    /* clang-format on */
};
// The number of rows follows from the table itself: the indexes run from 0 to 294, so it is 295. A
// new key goes at the end, after index 294, which leaves the places of the older keys unchanged. A
// row ties a key to its conversion and, where it has one, to the member that receives the value.
// The conversions read their bounds, their message and its level, and the value for a refused line
// from the same row, so one function can serve many keys.
constexpr int numParamKeys = (int)(sizeof paramKeys / sizeof paramKeys[0]);

namespace {
// Compares two keys at compile time, where strcmp cannot be counted on to be usable in a constant
// expression. Case matters, just as it does for the strcmp in paramSectionValue, so two keys that
// differ only in case count as different.
constexpr bool sameKey(const char *a, const char *b) {
    // The test of *a stops the loop at the end of the first key, so two equal keys are not read
    // past their closing nulls. If b is the shorter one, its null differs from the character in a
    // and ends the loop as well.
    while (*a && *a == *b) {
        a++;
        b++;
    }
    // Both pointers now stand at the first difference or at both ends. For "PLAN" and "PLANNER"
    // they stand at the null and at the second N, so the keys differ. For two equal keys both
    // stand at a null and the result is true.
    return *a == *b;
}
/* A key that stood twice would never see a value in its second row. */
constexpr bool keysDiffer() {
    // Each pair is compared once, since j starts after i; a row is never compared with itself.
    // Only the text of the key has to be unique. Several rows may fill the same member:
    // SLOT_RESOURCE_RESERVE, RESOURCE_RESERVE_PER_SLOT and the row of resourceReservePerTask all
    // write to resourceReservePerTask.
    for (int i = 0; i < numParamKeys; i++)
        for (int j = i + 1; j < numParamKeys; j++)
            if (sameKey(paramKeys[i].key, paramKeys[j].key)) return false;
    return true;
}
// A row copied for a new key whose key text was left unchanged stops the build here, before a
// daemon could read a file with it. The check can run at compile time because the table and both
// helpers are constexpr, so a row has to stay a constant expression.
static_assert(keysDiffer(), "a key stands twice in the keyword table");
} // namespace

// Gives the text written for a key in the section being read, before any conversion. It lets the
// conversion of one key look at another key without depending on which of them is converted first.
// The result points into ctx->keys, so the caller must not free it and must not use it after those
// entries are gone.
const char *paramSectionValue(const struct paramCtx *ctx, const char *key) {
    // A plain scan from the first row. The table is in index order and not sorted by name, so a
    // binary search would not work here. Keys are unique, as asserted above, so the first match is
    // the sole one.
    for (int i = 0; i < numParamKeys; i++) {
        if (strcmp(paramKeys[i].key, key) != 0) continue;
        // The entries of ctx->keys run parallel to paramKeys: the value of row i is found at index
        // i. This is why a row keeps its place and why "#129" fills an unused index. An array in
        // another order would silently give the value of a different key. A context without keys
        // is allowed and counts as nothing set.
        const char *v = ctx->keys ? ctx->keys[i].val : nullptr;
        // A key written with an empty value is treated like a key that was not written. Callers
        // need just one test for null and never receive an empty string.
        return v && *v ? v : nullptr;
    }
    // Reached when no row has this key. The caller sees the same null as for a key that is not
    // set, so a misspelled name in a call brings no error and looks like a missing line.
    return nullptr;
}

// Gives the members listed in TVQ_PARAM_MEMBERS the value they hold while their key is absent from
// the file. This is separate from the fail value of a row, which is stored for a line that was
// refused, and the two may differ. The function assigns without freeing, so it is meant for a
// fresh record: strings that a used record already owned would be lost.
void setParamDefaults(parameterInfo *p) {
// Turns one entry of the member list into one assignment, with its semicolon included, so the
// entries follow each other as statements. Only the member and its file default are used here. The
// other arguments have to be named because the list passes five for each entry.
#define TVQ_PARAM_FILE_DEFAULT(type, member, key, fileDefault, pairing) p->member = fileDefault;
    // Expands to one assignment for each entry of the list, so a member added there gets its
    // default without a change to this function. The macro is undefined right after, which leaves
    // its name free and keeps it from being used elsewhere by mistake.
    TVQ_PARAM_MEMBERS(TVQ_PARAM_FILE_DEFAULT)
#undef TVQ_PARAM_FILE_DEFAULT
}

// Settles the rules that join several keys, which a single conversion cannot judge because it sees
// one row at a time. It must run after all keys of the section are stored; run earlier, it would
// take a key that is still to come for a missing one. It returns nothing: corrections are made in
// the record itself, and those that bring a message also set tvqerrno to TVQE_CONF_WARNING.
void checkParamsAfterKeys(parameterInfo *p, const char *fname) {
    // A null name becomes an empty string because it is printed with %s below, where a null
    // pointer is undefined.
    const char *f = fname ? fname : "";
    // A command counts as defined when its pointer is not null. This relies on paramPowerCmd,
    // which stores null for an empty command, so "POWER_SUSPEND_CMD=" with nothing after it is the
    // same here as no such line.
    bool suspend = p->powerSuspendCmd != nullptr;
    bool resume = p->powerResumeCmd != nullptr;
    // Suspend and resume are useful only as a pair, since a host put to sleep has to be woken
    // again. The test is true when exactly one of them is defined. Both or neither pass, and the
    // reset command plays no part yet.
    if (suspend != resume) {
        // The first name printed is the missing key and the second is the one that was found. With
        // only a suspend command, suspend is true, so the message says that POWER_RESUME_CMD must
        // be set when POWER_SUSPEND_CMD is defined. With only a resume command the names change
        // places.
        tq_syslog(
            LOG_ERR,
            "%s: File%s in section Parameters : %s must be set when %s is defined in tvq.params: DEZ power "
            "control feature disabled",
            "do_Param", f, suspend ? "POWER_RESUME_CMD" : "POWER_SUSPEND_CMD",
            suspend ? "POWER_SUSPEND_CMD" : "POWER_RESUME_CMD");
        // The loop goes over the addresses of the members, so the record itself is cleared and not
        // a copy of its pointers. Reset is dropped with the pair. If it stayed, the next check
        // would find it without suspend and resume and report the same section a second time.
        for (char **cmd : {&p->powerSuspendCmd, &p->powerResumeCmd, &p->powerResetCmd}) {
            // At least one of the three is null here, which free() accepts. The pointer is set to
            // null straight afterwards, so a later release of the record does not free the same
            // command twice and later tests see it as not defined.
            free(*cmd);
            *cmd = nullptr;
        }
        // Set after the message and the clearing, so it is the last word on this check. The
        // function has no return value, and tvqerrno is how a caller can learn that the record was
        // changed.
        tvqerrno = TVQE_CONF_WARNING;
    }
    // After the check above, suspend and resume are either both set or both null. The condition is
    // therefore true just when reset was given with neither of them. With all three defined, or
    // with the pair and no reset, nothing happens here.
    if (p->powerResetCmd && !p->powerSuspendCmd && !p->powerResumeCmd) {
        tq_syslog(
            LOG_ERR,
            "%s: File%s in section Parameters : POWER_RESET_CMD cannot be defined without POWER_SUSPEND_CMD "
            "and POWER_RESUME_CMD configuration in tvq.params; ignored POWER_RESET_CMD",
            "do_Param", f);
        // Only reset is set at this point, so it is the one command to release. Clearing the
        // pointer afterwards matters as much as the free: a pointer left behind would still look
        // like a defined command and could be freed again.
        free(p->powerResetCmd);
        p->powerResetCmd = nullptr;
        tvqerrno = TVQE_CONF_WARNING;
    }
    // The growth of priority over time needs a maximum user priority. JOB_PRIORITY_OVER_TIME fills
    // two members, the amount and its interval, and both have to be above 0 for the feature to
    // count as asked for. The test comes after all keys, so the order of the two lines in the file
    // does not matter, although the message asks for MAX_USER_PRIORITY first.
    if (p->maxUserPriority <= 0 && p->jobPriorityOverTime > 0 && p->jobPriorityOverTimeInterval > 0) {
        tq_syslog(LOG_ERR,
                  "%s: File%s in section Parameters : MAX_USER_PRIORITY should be defined first so that "
                  "JOB_PRIORITY_OVER_TIME can be used: job priority control disabled",
                  "do_Param", f);
        // Both members go back together, so no amount is left without an interval. With
        // maxUserPriority at -1, an amount of 5 and an interval of 60 both become -1. With
        // maxUserPriority at 100 they stay 5 and 60. As -1 fails the test above, a second run over
        // the same record brings no second message.
        p->jobPriorityOverTime = -1;
        p->jobPriorityOverTimeInterval = -1;
        tvqerrno = TVQE_CONF_WARNING;
    }
    // CONF_INFINIT_FLOAT marks a factor that holds no value of its own, and the one for running
    // jobs is then used in its place. The copy has to wait until the keys are read, or it could
    // pick up the default of runJobFactor instead of the value in the file. Exact comparison works
    // because the marker is assigned and not calculated. This is a normal fallback, so it brings
    // no message and leaves tvqerrno alone.
    if (p->fwdPendJobFactor == CONF_INFINIT_FLOAT) p->fwdPendJobFactor = p->runJobFactor;
    // Scheduler threads are tied to the strict resource requirement parser, whose state is in the
    // global isNewParserEnabled. That global must have its final value before this function runs.
    // A count of 0 or less asks for no threads and passes without a message.
    if (p->schedulerThreads > 0 && isNewParserEnabled == 0) {
        tq_syslog(LOG_WARNING,
                  "%s: SCHEDULER_THREADS must be used together with TAV_STRICT_RESREQ parameter.", f);
        // The count becomes 0, the same value that the row of schedulerThreads names for a refused
        // line, so later code has a single value to test for no threads. It also makes a second
        // run over the record pass in silence.
        p->schedulerThreads = 0;
        tvqerrno = TVQE_CONF_WARNING;
    }
}
