/* The batch parameters: every member of the parameter record, in
 * declaration order, one row each.  The record, its release, the defaults
 * of init_params, the key/value pairs of the newer members and the fields
 * of the parameter file's keyword table all come from these rows, so that
 * a parameter is declared once.
 *
 *     X(type, member, key, file default, pairing)
 *
 * type, member  the member as parameterInfo declares it.  A text is owned
 *               by the record; an int list is owned too, its length held
 *               in the member before it.
 * key           the parameter-file key whose value the member holds, which
 *               is also the member's name as a key/value pair; nullptr for
 *               a second part of another key's value.
 * file default  the value tvq_readparam gives the member before it applies
 *               a section's keys (the configuration readers'
 *               CONF_INFINIT_INT and CONF_INFINIT_FLOAT mean "not set").
 * pairing       how the member travels after the fixed part of the record:
 *   TVQ_UNPAIRED          not as a pair (in the fixed part, or not at all);
 *   TVQ_PAIR(n, d)        as pair n of the list, init_params setting d;
 *   TVQ_PAIR_KEPT(n)      as pair n, which init_params leaves as it is;
 *   TVQ_PAIR_AS(n, d, r)  as TVQ_PAIR, with a value read back in a way of
 *                         its own: FLOAT_TEXT (an int read as a floating
 *                         number and truncated), EXT_ATOI (an int through
 *                         ext_atoi), SCANNED (left as it is when nothing
 *                         scans) or RESREQ_ORDER (a null text is sent as
 *                         "r15s:pg").
 * Pair numbers run from 0 to TVQ_PARAM_NUM_PAIRS - 1 in the order of the
 * list on the wire; a new pair takes the next number.  The columns are
 * read only by the code that needs them, so a row may name constants of
 * that code. */
#ifndef TVQ_PARAMLIST_H
#define TVQ_PARAMLIST_H

/* clang-format off */
#define TVQ_PARAM_MEMBERS(X)                                                                                 \
    X(char *, defaultQueue, "DEFAULT_QUEUE", nullptr, TVQ_UNPAIRED)                                          \
    X(char *, defaultHostSpec, "DEFAULT_HOST_SPEC", nullptr, TVQ_UNPAIRED)                                   \
    X(int, hubSleepTime, "HUB_SLEEP_TIME", CONF_INFINIT_INT, TVQ_UNPAIRED)                                   \
    X(int, spokeSleepTime, "SPOKE_SLEEP_TIME", CONF_INFINIT_INT, TVQ_UNPAIRED)                               \
    X(int, jobAcceptInterval, "JOB_ACCEPT_INTERVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                         \
    X(int, jobAcceptIntervalUnit, nullptr, 0, TVQ_UNPAIRED)                                                  \
    X(int, maxRetry, "MAX_RETRY", CONF_INFINIT_INT, TVQ_UNPAIRED)                                            \
    X(int, maxSpokeFail, "MAX_SPOKE_FAIL", CONF_INFINIT_INT, TVQ_UNPAIRED)                                   \
    X(int, preemPeriod, "PREEM_PERIOD", CONF_INFINIT_INT, TVQ_UNPAIRED)                                      \
    X(int, cleanPeriod, "CLEAN_PERIOD", CONF_INFINIT_INT, TVQ_UNPAIRED)                                      \
    X(int, maxJobNum, "MAX_JOB_NUM", CONF_INFINIT_INT, TVQ_UNPAIRED)                                         \
    X(float, histHours, "HIST_HOURS", CONF_INFINIT_FLOAT, TVQ_UNPAIRED)                                      \
    X(int, pgSuspIt, "PG_SUSP_IT", CONF_INFINIT_INT, TVQ_UNPAIRED)                                           \
    X(char *, defaultProject, "DEFAULT_PROJECT", nullptr, TVQ_UNPAIRED)                                      \
    X(int, retryInterval, "RETRY_INTERVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                                  \
    X(int, nqsQueuesFlags, "NQS_QUEUES_FLAGS", CONF_INFINIT_INT, TVQ_UNPAIRED)                               \
    X(int, nqsRequestsFlags, "NQS_REQUESTS_FLAGS", CONF_INFINIT_INT, TVQ_UNPAIRED)                           \
    X(int, maxPreexecRetry, "MAX_PREEXEC_RETRY", CONF_INFINIT_INT, TVQ_UNPAIRED)                             \
    X(int, localMaxPreexecRetry, "LOCAL_MAX_PREEXEC_RETRY", CONF_INFINIT_INT, TVQ_PAIR_KEPT(24))             \
    X(int, eventWatchTime, "EVENT_WATCH_TIME", CONF_INFINIT_INT, TVQ_UNPAIRED)                               \
    X(float, runTimeFactor, "RUN_TIME_FACTOR", CONF_INFINIT_FLOAT, TVQ_UNPAIRED)                             \
    X(float, waitTimeFactor, "WAIT_TIME_FACTOR", CONF_INFINIT_FLOAT, TVQ_UNPAIRED)                           \
    X(float, runJobFactor, "RUN_JOB_FACTOR", CONF_INFINIT_FLOAT, TVQ_UNPAIRED)                               \
    X(int, xnoticeChkIntvl, "XNOTICE_CHK_INTVL", CONF_INFINIT_INT, TVQ_UNPAIRED)                             \
    X(int, rusageUpdateRate, "RUSAGE_UPDATE_RATE", CONF_INFINIT_INT, TVQ_UNPAIRED)                           \
    X(int, rusageUpdatePercent, "RUSAGE_UPDATE_PERCENT", CONF_INFINIT_INT, TVQ_UNPAIRED)                     \
    X(int, condCheckTime, "COND_CHECK_TIME", CONF_INFINIT_INT, TVQ_UNPAIRED)                                 \
    X(int, maxSpokeConns, "MAX_SPOKE_CONNS", CONF_INFINIT_INT, TVQ_UNPAIRED)                                 \
    X(int, rschedInterval, "RSCHED_INTERVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                                \
    X(int, maxSchedStay, "MAX_SCHED_STAY", CONF_INFINIT_INT, TVQ_UNPAIRED)                                   \
    X(int, freshPeriod, "FRESH_PERIOD", CONF_INFINIT_INT, TVQ_UNPAIRED)                                      \
    X(int, preemptFor, "PREEMPT_FOR", 0, TVQ_UNPAIRED)                                                       \
    X(int, enableUserResume, "ENABLE_USER_RESUME", 0, TVQ_UNPAIRED)                                          \
    X(int, userAdvanceReservation, "USER_ADVANCE_RESERVATION", 0, TVQ_UNPAIRED)                              \
    X(float, cpuTimeFactor, "CPU_TIME_FACTOR", CONF_INFINIT_FLOAT, TVQ_UNPAIRED)                             \
    X(int, fyStart, "FY_START", CONF_INFINIT_INT, TVQ_UNPAIRED)                                              \
    X(int, maxJobArraySize, "MAX_JOB_ARRAY_SIZE", CONF_INFINIT_INT, TVQ_UNPAIRED)                            \
    X(int64_t, exceptReplayPeriod, "EXCEPT_REPLAY_PERIOD", CONF_INFINIT_INT, TVQ_UNPAIRED)                   \
    X(int, jobTerminateInterval, "JOB_TERMINATE_INTERVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                   \
    X(int, disableUacctMap, "DISABLE_UACCT_MAP", 0, TVQ_UNPAIRED)                                            \
    X(int, enforceFairshareProj, "ENFORCE_FAIRSHARE_PROJ", 0, TVQ_UNPAIRED)                                  \
    X(int, checkProjectUgrpmembership, "CHECK_PROJECT_UGRPMEMBERSHIP", 0, TVQ_UNPAIRED)                      \
    X(int, jobRunTimes, "JOB_RUN_TIMES", CONF_INFINIT_INT, TVQ_UNPAIRED)                                     \
    X(int, dbDefaultIntval, "DB_DEFAULT_INTVAL", 5, TVQ_UNPAIRED)                                            \
    /* The four count intervals after DB_DEFAULT_INTVAL start unset, so that a                               \
     * consumer falls back on the default interval. */                                                       \
    X(int, dbHjobCountIntval, "DB_HJOB_COUNT_INTVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                        \
    X(int, dbQjobCountIntval, "DB_QJOB_COUNT_INTVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                        \
    X(int, dbUjobCountIntval, "DB_UJOB_COUNT_INTVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                        \
    X(int, dbJobResUsageIntval, "DB_JOB_RES_USAGE_INTVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                   \
    X(int, dbLoadIntval, "DB_LOAD_INTVAL", 60, TVQ_UNPAIRED)                                                 \
    X(int, dbJobInfoIntval, "DB_JOB_INFO_INTVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                            \
    X(int, jobDepLastSub, "JOB_DEP_LAST_SUB", 0, TVQ_UNPAIRED)                                               \
    X(int, maxJobNameDep, "MAX_JOB_NAME_DEP", CONF_INFINIT_INT, TVQ_UNPAIRED)                                \
    X(char *, dbSelectLoad, "DB_SELECT_LOAD", nullptr, TVQ_UNPAIRED)                                         \
    X(int, jobSynJgrp, "JOB_SYN_JGRP", 0, TVQ_UNPAIRED)                                                      \
    X(char *, jobSpoolDir, "JOB_SPOOL_DIR", nullptr, TVQ_UNPAIRED)                                           \
    X(int, maxUserPriority, "MAX_USER_PRIORITY", -1, TVQ_UNPAIRED)                                           \
    X(int, jobPriorityOverTime, "JOB_PRIORITY_OVER_TIME", -1, TVQ_UNPAIRED)                                  \
    X(int, jobPriorityOverTimeInterval, nullptr, -1, TVQ_UNPAIRED)                                           \
    X(int, enableAutoadjust, "ENABLE_AUTOADJUST", 0, TVQ_UNPAIRED)                                           \
    X(int, autoadjustAtNumPend, "AUTOADJUST_AT_NUM_PEND", -1, TVQ_UNPAIRED)                                  \
    X(float, autoadjustAtPercent, "AUTOADJUST_AT_PERCENT", -1.0, TVQ_UNPAIRED)                               \
    X(int, sharedResourceUpdateFactor, "SHARED_RESOURCE_UPDATE_FACTOR", CONF_INFINIT_INT, TVQ_UNPAIRED)      \
    X(int, scheRawLoad, "SCHE_RAW_LOAD", 0, TVQ_UNPAIRED)                                                    \
    X(char *, jobAttaDir, "JOB_ATTA_DIR", nullptr, TVQ_UNPAIRED)                                             \
    X(int, maxJobMsgNum, "MAX_JOB_MSG_NUM", CONF_INFINIT_INT, TVQ_UNPAIRED)                                  \
    X(int, maxJobAttaSize, "MAX_JOB_ATTA_SIZE", CONF_INFINIT_INT, TVQ_UNPAIRED)                              \
    X(int, hubRefreshTime, "HUB_REFRESH_TIME", 5, TVQ_UNPAIRED)                                              \
    X(int, noqRusageUpdateInterval, "NOQ_RUSAGE_UPDATE_INTERVAL", -1, TVQ_UNPAIRED)                          \
    X(char *, systemMappingAccount, "SYSTEM_MAPPING_ACCOUNT", nullptr, TVQ_UNPAIRED)                         \
    X(int, preExecDelay, "PRE_EXEC_DELAY", CONF_INFINIT_INT, TVQ_UNPAIRED)                                   \
    X(int, eventUpdateInterval, "EVENT_UPDATE_INTERVAL", -1, TVQ_UNPAIRED)                                   \
    X(int, resourceReservePerTask, "RESOURCE_RESERVE_PER_TASK", 0, TVQ_UNPAIRED)                             \
    X(int, maxJobid, "MAX_JOBID", CONF_INFINIT_INT, TVQ_UNPAIRED)                                            \
    X(char *, preemptableResources, "PREEMPTABLE_RESOURCES", nullptr, TVQ_UNPAIRED)                          \
    X(int, preemptionWaitTime, "PREEMPTION_WAIT_TIME", CONF_INFINIT_INT, TVQ_UNPAIRED)                       \
    X(int, maxAcctArchiveFile, "MAX_ACCT_ARCHIVE_FILE", -1, TVQ_UNPAIRED)                                    \
    X(int, acctArchiveAge, "ACCT_ARCHIVE_AGE", -1, TVQ_UNPAIRED)                                             \
    X(int, acctArchiveSize, "ACCT_ARCHIVE_SIZE", -1, TVQ_UNPAIRED)                                           \
    X(float, committedRunTimeFactor, "COMMITTED_RUN_TIME_FACTOR", 0.0, TVQ_UNPAIRED)                         \
    X(int, enableHistRunTime, "ENABLE_HIST_RUN_TIME", 0, TVQ_UNPAIRED)                                       \
    X(int, noqReclaimDelay, "NOQ_RECLAIM_DELAY", 10, TVQ_UNPAIRED)                                           \
    X(int, chunkJobDuration, "CHUNK_JOB_DURATION", -1, TVQ_UNPAIRED)                                         \
    X(int, jobSchedulingInterval, "JOB_SCHEDULING_INTERVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                 \
    X(int, pendReasonMaxJobs, "PEND_REASON_MAX_JOBS", CONF_INFINIT_INT, TVQ_UNPAIRED)                        \
    X(int, pendReasonUpdateInterval, "PEND_REASON_UPDATE_INTERVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)          \
    X(int, pendReasonUpdateallInterval, "PEND_REASON_UPDATEALL_INTERVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)    \
    X(int, noqPendingReasonUpdateInterval, "NOQ_PENDING_REASON_UPDATE_INTERVAL",                             \
      CONF_INFINIT_INT, TVQ_UNPAIRED)                                                                        \
    X(int, noqPendingReasonPkgSize, "NOQ_PENDING_REASON_PKG_SIZE", CONF_INFINIT_INT, TVQ_UNPAIRED)           \
    X(int, noPreemptRunTime, "NO_PREEMPT_RUN_TIME", -1, TVQ_UNPAIRED)                                        \
    X(int, noPreemptFinishTime, "NO_PREEMPT_FINISH_TIME", -1, TVQ_UNPAIRED)                                  \
    X(char *, acctArchiveTime, "ACCT_ARCHIVE_TIME", nullptr, TVQ_UNPAIRED)                                   \
    X(int, absRunlimit, "ABS_RUNLIMIT", 0, TVQ_UNPAIRED)                                                     \
    X(int, jobExitRateDuration, "JOB_EXIT_RATE_DURATION", CONF_INFINIT_INT, TVQ_UNPAIRED)                    \
    X(int, xcontrolTriggerDuration, "XCONTROL_TRIGGER_DURATION", CONF_INFINIT_INT, TVQ_UNPAIRED)             \
    X(int, maxJobinfoQueryPeriod, "MAX_JOBINFO_QUERY_PERIOD", CONF_INFINIT_INT, TVQ_UNPAIRED)                \
    X(int, subTryInterval, "SUB_TRY_INTERVAL", CONF_INFINIT_INT, TVQ_UNPAIRED)                               \
    X(int, maxPendJobs, "MAX_PEND_JOBS", CONF_INFINIT_INT, TVQ_UNPAIRED)                                     \
    X(int, maxPendSlots, "MAX_PEND_SLOTS", CONF_INFINIT_INT, TVQ_PAIR_KEPT(126))                             \
    X(int, maxConcurrentJobQuery, "MAX_CONCURRENT_JOB_QUERY", CONF_INFINIT_INT, TVQ_UNPAIRED)                \
    X(int, minSwitchPeriod, "MIN_SWITCH_PERIOD", 0, TVQ_UNPAIRED)                                            \
    X(int, condensePendingReasons, "CONDENSE_PENDING_REASONS", 0, TVQ_UNPAIRED)                              \
    X(int, parallelSchedBySlot, "PARALLEL_SCHED_BY_SLOT", 0, TVQ_UNPAIRED)                                   \
    X(int, jobPositionControlByAdmin, "JOB_POSITION_CONTROL_BY_ADMIN", 0, TVQ_UNPAIRED)                      \
    X(int, detectIdleJobAfter, "DETECT_IDLE_JOB_AFTER", 0, TVQ_UNPAIRED)                                     \
    X(int, useSymbolicJobPriority, "USE_SYMBOLIC_JOB_PRIORITY", 0, TVQ_UNPAIRED)                             \
    X(int, jobPriorityMappingRounding, "JOB_PRIORITY_MAPPING_ROUNDING", 1, TVQ_UNPAIRED)                     \
    X(char *, jobPriorityMapping, "JOB_PRIORITY_MAPPING", nullptr, TVQ_UNPAIRED)                             \
    X(int, maxInfoDirs, "MAX_INFO_DIRS", 0, TVQ_UNPAIRED)                                                    \
    X(int, hubRefreshTime2, nullptr, 10, TVQ_UNPAIRED)                                                       \
    X(int, tvqStopAskingLicensesToQuotarch, "TVQ_STOP_ASKING_LICENSES_TO_QUOTARCH", 0, TVQ_PAIR(31, 0))      \
    X(int, expiredTime, "EXPIRED_TIME", -1, TVQ_PAIR(22, -1))                                                \
    X(char *, hubQueryCpus, "HUB_QUERY_CPUS", nullptr, TVQ_UNPAIRED)                                         \
    X(char *, defaultApplication, "DEFAULT_APPLICATION", nullptr, TVQ_UNPAIRED)                              \
    X(int, enableEventStream, "ENABLE_EVENT_STREAM", 0, TVQ_UNPAIRED)                                        \
    X(char *, eventStreamFile, "EVENT_STREAM_FILE", nullptr, TVQ_UNPAIRED)                                   \
    X(int, maxEventStreamSize, "MAX_EVENT_STREAM_SIZE", 0, TVQ_UNPAIRED)                                     \
    X(int, tvqSyncHostStatVuk, "TVQ_SYNC_HOST_STAT_VUK", 1, TVQ_UNPAIRED)                                    \
    X(char *, enableDefaultKepSla, "ENABLE_DEFAULT_KEP_SLA", nullptr, TVQ_UNPAIRED)                          \
    X(int, slaTimer, "SLA_TIMER", -1, TVQ_UNPAIRED)                                                          \
    X(int, hubKepTime2live, "HUB_KEP_TIME2LIVE", -1, TVQ_UNPAIRED)                                           \
    X(int, hubKepConnectTimeout, "HUB_KEP_CONNECT_TIMEOUT", -1, TVQ_UNPAIRED)                                \
    X(int, hubKepReadTimeout, "HUB_KEP_READ_TIMEOUT", -1, TVQ_UNPAIRED)                                      \
    X(int, hubUseKepMxj, "HUB_USE_KEP_MXJ", 0, TVQ_UNPAIRED)                                                 \
    X(int, hubKepReclaimByQueue, "HUB_KEP_RECLAIM_BY_QUEUE", 0, TVQ_UNPAIRED)                                \
    X(int, defaultSlaVelocity, "DEFAULT_SLA_VELOCITY", 0, TVQ_PAIR(0, 1))                                    \
    X(char *, exitRateType, "EXIT_RATE_TYPE", nullptr, TVQ_UNPAIRED)                                         \
    X(float, globalExitRate, "GLOBAL_EXIT_RATE", CONF_INFINIT_FLOAT, TVQ_UNPAIRED)                           \
    X(int, enableExitRatePerSlot, "ENABLE_EXIT_RATE_PER_SLOT", 0, TVQ_UNPAIRED)                              \
    X(int, schedMetricEnable, "SCHED_METRIC_ENABLE", 0, TVQ_UNPAIRED)                                        \
    X(int, schedMetricSamplePeriod, "SCHED_METRIC_SAMPLE_PERIOD", 60, TVQ_UNPAIRED)                          \
    X(float, unsetFactor, nullptr, 0, TVQ_UNPAIRED)                                                          \
    X(int, newjobRefresh, "NEWJOB_REFRESH", 0, TVQ_PAIR(1, 0))                                               \
    X(int, preemptJobtype, "PREEMPT_JOBTYPE", 0, TVQ_PAIR(13, 0))                                            \
    X(char *, defaultJobgroup, "DEFAULT_JOBGROUP", nullptr, TVQ_PAIR(5, nullptr))                            \
    X(int, jobRunlimitRatio, "JOB_RUNLIMIT_RATIO", 0, TVQ_PAIR(2, 0))                                        \
    X(int, jobIncludePostproc, "JOB_INCLUDE_POSTPROC", 0, TVQ_PAIR(3, 0))                                    \
    X(int, jobPostprocTimeout, "JOB_POSTPROC_TIMEOUT", CONF_INFINIT_INT, TVQ_PAIR(4, INT_MAX))               \
    X(int, velmotUpdateSummaryInterval, "VELMOT_UPDATE_SUMMARY_INTERVAL", CONF_INFINIT_INT, TVQ_PAIR(6, -1)) \
    X(int, velmotUpdateSummaryByTask, "VELMOT_UPDATE_SUMMARY_BY_TASK", CONF_INFINIT_INT, TVQ_PAIR(7, -1))    \
    X(int, velmotRequeueLimit, "VELMOT_REQUEUE_LIMIT", CONF_INFINIT_INT, TVQ_PAIR(8, -1))                    \
    X(int, velmotRetryLimit, "VELMOT_RETRY_LIMIT", CONF_INFINIT_INT, TVQ_PAIR(9, -1))                        \
    X(int, velmotMaxTasks, "VELMOT_MAX_TASKS", CONF_INFINIT_INT, TVQ_PAIR(10, -1))                           \
    X(int, velmotMaxRuntime, "VELMOT_MAX_RUNTIME", CONF_INFINIT_INT, TVQ_PAIR(11, -1))                       \
    X(char *, velmotAcctDir, "VELMOT_ACCT_DIR", nullptr, TVQ_PAIR(12, nullptr))                              \
    X(int, jobGroupClean, "JOB_GROUP_CLEAN", 0, TVQ_PAIR(18, 0))                                             \
    X(int, maxJobPreempt, "MAX_JOB_PREEMPT", CONF_INFINIT_INT, TVQ_PAIR(14, INT_MAX))                        \
    X(int, maxJobRequeue, "MAX_JOB_REQUEUE", CONF_INFINIT_INT, TVQ_PAIR(15, INT_MAX))                        \
    X(int, noPreemptRunTimePercent, "NO_PREEMPT_RUN_TIME_PERCENT", -1, TVQ_PAIR(16, -1))                     \
    X(int, noPreemptFinishTimePercent, "NO_PREEMPT_FINISH_TIME_PERCENT", -1, TVQ_PAIR(17, -1))               \
    X(int, slotReserveJluQlimit, "SLOT_RESERVE_JLU_QLIMIT", 0, TVQ_PAIR(19, 0))                              \
    X(int, thresholdJobsDispatchedPerSession, "THRESHOLD_JOBS_DISPATCHED_PER_SESSION",                       \
      CONF_INFINIT_INT, TVQ_PAIR(20, INT_MAX))                                                               \
    X(int, useSuspSlots, "USE_SUSP_SLOTS", 1, TVQ_PAIR(21, 1))                                               \
    X(int, maxEventStreamFileNumber, "MAX_EVENT_STREAM_FILE_NUMBER", 10, TVQ_PAIR(23, 10))                   \
    X(int, privilegedUserForceJcancel, "PRIVILEGED_USER_FORCE_JCANCEL", 0, TVQ_PAIR_KEPT(30))                \
    X(int, noqSchedulingEnhance, "NOQ_SCHEDULING_ENHANCE", 0, TVQ_PAIR(32, 0))                               \
    X(int, noqUpdateInterval, "NOQ_UPDATE_INTERVAL", 0, TVQ_PAIR(33, 0))                                     \
    X(int, enableHostIntersection, "ENABLE_HOST_INTERSECTION", 0, TVQ_PAIR(26, 0))                           \
    X(int, enforceOneUgLimits, "ENFORCE_ONE_UG_LIMITS", 0, TVQ_PAIR(27, 0))                                  \
    X(int, logRuntimeEstExceeded, "LOG_RUNTIME_EST_EXCEEDED", 1, TVQ_UNPAIRED)                               \
    X(char *, computeUnitTypes, "COMPUTE_UNIT_TYPES", nullptr, TVQ_PAIR_KEPT(28))                            \
    X(float, fairshareAdjustmentFactor, "FAIRSHARE_ADJUSTMENT_FACTOR",                                       \
      CONF_INFINIT_FLOAT, TVQ_PAIR(29, 0.0))                                                                 \
    X(int, simCpuFactor, "SIM_CPU_FACTOR", 0, TVQ_PAIR_KEPT(34))                                             \
    X(int, extendJobExceptionNotify, "EXTEND_JOB_EXCEPTION_NOTIFY", 0, TVQ_PAIR_AS(35, 0, FLOAT_TEXT))       \
    X(char *, preexecExcludeHostExitValues, "PREEXEC_EXCLUDE_HOST_EXIT_VALUES",                              \
      nullptr, TVQ_PAIR(36, nullptr))                                                                        \
    X(int, runTimeDecay, "RUN_TIME_DECAY", 0, TVQ_PAIR(37, 0))                                               \
    X(int, advrsvUserLimit, "ADVRSV_USER_LIMIT", 100, TVQ_PAIR(43, 100))                                     \
    X(int, noPreemptInterval, "NO_PREEMPT_INTERVAL", -1, TVQ_PAIR(38, -1))                                   \
    X(int, maxTotalTimePreempt, "MAX_TOTAL_TIME_PREEMPT", -1, TVQ_PAIR(39, -1))                              \
    X(int, jretuneDuplicateUnixUg, "JRETUNE_DUPLICATE_UNIX_UG", 0, TVQ_PAIR(127, 0))                         \
    X(int, strictUgControl, "STRICT_UG_CONTROL", 0, TVQ_PAIR(40, 0))                                         \
    X(char *, defaultUserGroup, "DEFAULT_USER_GROUP", nullptr, TVQ_PAIR(41, nullptr))                        \
    X(int, enforceUgTree, "ENFORCE_UG_TREE", 0, TVQ_PAIR(42, 0))                                             \
    X(int, preemptDelay, "PREEMPT_DELAY", -1, TVQ_PAIR_KEPT(50))                                             \
    X(int, jobPreprocTimeout, "JOB_PREPROC_TIMEOUT", CONF_INFINIT_INT, TVQ_PAIR(51, INT_MAX))                \
    X(char *, allowEventType, "ALLOW_EVENT_TYPE", nullptr, TVQ_PAIR(44, nullptr))                            \
    X(int, runtimeLogInterval, "RUNTIME_LOG_INTERVAL", -1, TVQ_PAIR(45, -1))                                 \
    X(char *, groupPendJobsBy, "GROUP_PEND_JOBS_BY", nullptr, TVQ_PAIR(46, "username&queue"))                \
    X(char *, pendingReasonsExclude, "PENDING_REASONS_EXCLUDE", nullptr, TVQ_PAIR(47, nullptr))              \
    X(char *, pendingTimeRanking, "PENDING_TIME_RANKING", nullptr, TVQ_PAIR(48, nullptr))                    \
    X(int, includeDetailReasons, "INCLUDE_DETAIL_REASONS", -1, TVQ_PAIR(49, 1))                              \
    X(char *, pendingReasonsTmpDir, "PENDING_REASONS_TMP_DIR", nullptr, TVQ_PAIR(52, nullptr))               \
    X(int, removeHungJobsFor, "REMOVE_HUNG_JOBS_FOR", 0, TVQ_PAIR(53, 0))                                    \
    X(char *, qzResRatio, "QZ_RES_RATIO", nullptr, TVQ_PAIR(54, nullptr))                                    \
    X(int, qzResUpdateInterval, "QZ_RES_UPDATE_INTERVAL", CONF_INFINIT_INT, TVQ_PAIR(55, 0))                 \
    X(int, depJobsEval, "DEP_JOBS_EVAL", CONF_INFINIT_INT, TVQ_PAIR(56, 0))                                  \
    X(float, fwdPendJobFactor, "FWD_PEND_JOB_FACTOR", CONF_INFINIT_FLOAT, TVQ_PAIR(57, 0.0))                 \
    X(int, schedulerThreads, "SCHEDULER_THREADS", 0, TVQ_PAIR(58, 0))                                        \
    X(char *, jlistResReqDisplay, "JLIST_RES_REQ_DISPLAY", nullptr, TVQ_PAIR_KEPT(59))                       \
    X(int, jobSwitch2Event, "JOB_SWITCH2_EVENT", 0, TVQ_PAIR_KEPT(60))                                       \
    X(char *, enableDiagnose, "ENABLE_DIAGNOSE", nullptr, TVQ_PAIR(64, nullptr))                             \
    X(char *, diagnoseLogdir, "DIAGNOSE_LOGDIR", nullptr, TVQ_PAIR(65, nullptr))                             \
    X(char *, noqResourceMatchingCriteria, "NOQ_RESOURCE_MATCHING_CRITERIA", nullptr, TVQ_PAIR(61, nullptr)) \
    X(int, xmembersUpdateInterval, "XMEMBERS_UPDATE_INTERVAL", -1, TVQ_PAIR(62, -1))                         \
    X(int, xmembersUpdateIntervalUnit, "XMEMBERS_UPDATE_INTERVAL_UNIT", 0, TVQ_PAIR(63, 0))                  \
    X(int, schedPerJobSort, "SCHED_PER_JOB_SORT", 0, TVQ_PAIR_KEPT(66))                                      \
    X(char *, defaultJobCwd, "DEFAULT_JOB_CWD", nullptr, TVQ_PAIR(67, nullptr))                              \
    X(int, jobCwdTtl, "JOB_CWD_TTL", -1, TVQ_PAIR_AS(68, -1, EXT_ATOI))                                      \
    X(int64_t, zqVmjobMemReq, "ZQ_VMJOB_MEM_REQ", 1024, TVQ_PAIR(69, 1024))                                  \
    X(int, zqVmMemsizeStep, "ZQ_VM_MEMSIZE_STEP", 512, TVQ_PAIR(72, 512))                                    \
    X(int, zqJobDispatchRetryNum, "ZQ_JOB_DISPATCH_RETRY_NUM", 5, TVQ_PAIR(70, 5))                           \
    X(int, zqJobvmRestoreDelayTime, "ZQ_JOBVM_RESTORE_DELAY_TIME", 0, TVQ_PAIR(71, 0))                       \
    X(int, zqPermitAlternativeResreq, "ZQ_PERMIT_ALTERNATIVE_RESREQ", 0, TVQ_PAIR(73, 0))                    \
    X(char *, defaultJobOutdir, "DEFAULT_JOB_OUTDIR", nullptr, TVQ_PAIR(74, nullptr))                        \
    X(int, jshiftModifyRusage, "JSHIFT_MODIFY_RUSAGE", 0, TVQ_PAIR(75, 0))                                   \
    X(int, resizableJobs, "RESIZABLE_JOBS", 0, TVQ_PAIR(76, 0))                                              \
    X(int, kepSlotbasedVelocitySla, "KEP_SLOTBASED_VELOCITY_SLA", 1, TVQ_PAIR(77, 1))                        \
    X(int, releaseMemForSuspJobs, "RELEASE_MEM_FOR_SUSP_JOBS", 0, TVQ_PAIR(78, 0))                           \
    X(int, stripingWithMinimumNetwork, "STRIPING_WITH_MINIMUM_NETWORK", 0, TVQ_PAIR(79, 0))                  \
    X(int, maxProtocolInstances, "MAX_PROTOCOL_INSTANCES", -1, TVQ_PAIR(80, 2))                              \
    X(int, jobDistributeOnHost, "JOB_DISTRIBUTE_ON_HOST", 0, TVQ_PAIR(81, 0))                                \
    X(char *, defaultResreqOrder, "DEFAULT_RESREQ_ORDER", nullptr, TVQ_PAIR_AS(82, nullptr, RESREQ_ORDER))   \
    X(int, zqTimeoutWaitingSpokeStart, "ZQ_TIMEOUT_WAITING_SPOKE_START", 1800, TVQ_PAIR(83, -1))             \
    X(int, maxConcurrentQuery, "MAX_CONCURRENT_QUERY", CONF_INFINIT_INT, TVQ_PAIR_KEPT(84))                  \
    X(int, cleanPeriodDone, "CLEAN_PERIOD_DONE", 0, TVQ_PAIR_KEPT(85))                                       \
    X(int, powerSuspendTimeout, "POWER_SUSPEND_TIMEOUT", 600, TVQ_PAIR_KEPT(86))                             \
    X(char *, removeHungJobsForStr, "REMOVE_HUNG_JOBS_FOR_STR", nullptr, TVQ_PAIR(87, nullptr))              \
    X(int, powerStatusLogMax, "POWER_STATUS_LOG_MAX", 10000, TVQ_PAIR_KEPT(88))                              \
    X(int, powerOnWait, "POWER_ON_WAIT", 0, TVQ_PAIR_KEPT(89))                                               \
    X(char *, powerSuspendCmd, "POWER_SUSPEND_CMD", nullptr, TVQ_PAIR_KEPT(90))                              \
    X(char *, powerResumeCmd, "POWER_RESUME_CMD", nullptr, TVQ_PAIR_KEPT(91))                                \
    X(char *, powerResetCmd, "POWER_RESET_CMD", nullptr, TVQ_PAIR_KEPT(92))                                  \
    X(int, maxJobPreemptReset, "MAX_JOB_PREEMPT_RESET", 1, TVQ_PAIR(96, 1))                                  \
    X(int, secureJobInfoLevel, "SECURE_JOB_INFO_LEVEL", 0, TVQ_PAIR(93, 0))                                  \
    X(int, enableJobInfoByAdminRole, "ENABLE_JOB_INFO_BY_ADMIN_ROLE", 0, TVQ_PAIR(94, 0))                    \
    X(int, secureInfodirUserAccess, "SECURE_INFODIR_USER_ACCESS", 0, TVQ_PAIR_KEPT(95))                      \
    X(char *, performanceThresholdFile, "PERFORMANCE_THRESHOLD_FILE", nullptr, TVQ_PAIR(97, nullptr))        \
    X(int, ignoreHostnameCheck, "IGNORE_HOSTNAME_CHECK", 0, TVQ_UNPAIRED)                                    \
    X(int, orphanJobTermGracePeriod, "ORPHAN_JOB_TERM_GRACE_PERIOD", CONF_INFINIT_INT, TVQ_PAIR_KEPT(98))    \
    X(int, localMaxPreexecRetryAction, "LOCAL_MAX_PREEXEC_RETRY_ACTION", 0, TVQ_PAIR(25, -1))                \
    X(int, qmrUpdateSummaryInterval, "QMR_UPDATE_SUMMARY_INTERVAL", CONF_INFINIT_INT, TVQ_PAIR(99, -1))      \
    X(int, zqHostDefragMaxConcurrentNumJobs, "ZQ_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS",                       \
      -1, TVQ_PAIR(100, -1))                                                                                 \
    X(int, zqHostDefragAcctDisable, "ZQ_HOST_DEFRAG_ACCT_DISABLE", -1, TVQ_PAIR_KEPT(101))                   \
    X(int, cuInteractionWithHostPref, "CU_INTERACTION_WITH_HOST_PREF", 1, TVQ_UNPAIRED)                      \
    X(int, adaptiveChunking, "ADAPTIVE_CHUNKING", -1, TVQ_PAIR(102, -1))                                     \
    X(int, noqSortBySubmitTime, "NOQ_SORT_BY_SUBMIT_TIME", 0, TVQ_PAIR(120, 0))                              \
    X(int, estimatorMaxTimePrediction, "ESTIMATOR_MAX_TIME_PREDICTION", -1, TVQ_PAIR(103, 10080))            \
    X(int, estimatorMaxJobsPrediction, "ESTIMATOR_MAX_JOBS_PREDICTION", -1, TVQ_PAIR(104, 1000))             \
    X(int, estimatorMaxRuntimePrediction, "ESTIMATOR_MAX_RUNTIME_PREDICTION", -1, TVQ_PAIR(112, 30))         \
    X(int, estimatorSimMaxStepTime, "ESTIMATOR_SIM_MAX_STEP_TIME", -1, TVQ_PAIR(107, 0))                     \
    X(int, estimatorMaxJobsPerReport, "ESTIMATOR_MAX_JOBS_PER_REPORT", -1, TVQ_PAIR(105, 200))               \
    X(int, estimatorReportInterval, "ESTIMATOR_REPORT_INTERVAL", -1, TVQ_PAIR(106, 5))                       \
    X(int, estimatorSimRoundUpTime, "ESTIMATOR_SIM_ROUND_UP_TIME", -1, TVQ_PAIR(108, 0))                     \
    X(int, estimatorSimStartInterval, "ESTIMATOR_SIM_START_INTERVAL", -1, TVQ_PAIR(109, 30))                 \
    X(int, eligiblePendinfoSnapshotInterval, "ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL", 5, TVQ_PAIR(111, 5))     \
    X(int, trackEligiblePendinfo, "TRACK_ELIGIBLE_PENDINFO", 0, TVQ_PAIR(110, 0))                            \
    X(char *, estimatorCpus, "ESTIMATOR_CPUS", nullptr, TVQ_PAIR(113, nullptr))                              \
    X(int64_t, jobInfoMemoryCacheSize, "JOB_INFO_MEMORY_CACHE_SIZE",                                         \
      1073741824, TVQ_PAIR_AS(114, 1073741824, SCANNED))                                                     \
    X(int, jobInfoEventDumpInterval, "JOB_INFO_EVENT_DUMP_INTERVAL", 15, TVQ_PAIR_AS(115, 15, SCANNED))      \
    X(int, relaxJobDispatchOrder, "RELAX_JOB_DISPATCH_ORDER", 0, TVQ_PAIR(116, 0))                           \
    X(int, minAllocReuseTime, "MIN_ALLOC_REUSE_TIME", -1, TVQ_PAIR(117, -1))                                 \
    X(int, maxAllocReuseTime, "MAX_ALLOC_REUSE_TIME", -1, TVQ_PAIR(118, -1))                                 \
    X(int, resizableJobsCmpndResreq, "RESIZABLE_JOBS_CMPND_RESREQ", 0, TVQ_PAIR(119, 0))                     \
    X(int, jobArrayEventsCombine, "JOB_ARRAY_EVENTS_COMBINE", 0, TVQ_PAIR(121, 0))                           \
    X(int, maxJobReserved, "MAX_JOB_RESERVED", CONF_INFINIT_INT, TVQ_PAIR(122, INT_MAX))                     \
    X(int, evaluateJobDependencyTimeout, "EVALUATE_JOB_DEPENDENCY_TIMEOUT",                                  \
      CONF_INFINIT_INT, TVQ_PAIR(123, 0))                                                                    \
    X(int, defaultJstandbyTimeout, "DEFAULT_JSTANDBY_TIMEOUT", CONF_INFINIT_INT, TVQ_PAIR(124, 0))           \
    X(int, evaluateWaitConditionTimeout, "EVALUATE_WAIT_CONDITION_TIMEOUT",                                  \
      CONF_INFINIT_INT, TVQ_PAIR(125, 0))                                                                    \
    X(int, logJobSignalForHostUnavail, "LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL", 0, TVQ_UNPAIRED)                   \
    X(int, disableStreamMetricLog, "DISABLE_STREAM_METRIC_LOG", 0, TVQ_UNPAIRED)                             \
    X(float, fwdJobFactor, "FWD_JOB_FACTOR", CONF_INFINIT_FLOAT, TVQ_PAIR(128, 0.0))                         \
    X(int, xcontrolTriggerInterval, "XCONTROL_TRIGGER_INTERVAL", 0, TVQ_PAIR(129, 0))                        \
    X(int, persistLiveConf, "PERSIST_LIVE_CONF", 1, TVQ_PAIR(130, 1))                                        \
    X(int, allocationPlanner, "ALLOCATION_PLANNER", 0, TVQ_PAIR(131, 0))                                     \
    X(int, allocPlannerWindow, "ALLOC_PLANNER_WINDOW", -1, TVQ_PAIR(132, -1))                                \
    X(int, allocPlannerMaxTime, "ALLOC_PLANNER_MAX_TIME", -1, TVQ_PAIR(133, -1))                             \
    X(int, enableReserve, "ENABLE_RESERVE", 0, TVQ_PAIR(134, 0))                                             \
    X(int, planDelay, "PLAN_DELAY", -1, TVQ_PAIR(135, -1))                                                   \
    X(int, planMaxJobs, "PLAN_MAX_JOBS", -1, TVQ_PAIR(136, -1))                                              \
    X(int, estimatedRuntime, "ESTIMATED_RUNTIME", -1, TVQ_PAIR(137, -1))                                     \
    X(char *, estimatedRuntimeHostSpec, "HOSTSPEC_ESTIMATED_RUNTIME", nullptr, TVQ_PAIR(138, nullptr))       \
    X(int, rcMaxRequests, "RC_MAX_REQUESTS", 300, TVQ_PAIR(139, 300))                                        \
    X(int, planRschedTime, "PLAN_RSCHED_TIME", CONF_INFINIT_INT, TVQ_PAIR(140, INT_MAX))                     \
    X(int, enforceSecurePath, "ENFORCE_SECURE_PATH", 0, TVQ_PAIR(141, 0))                                    \
    X(int, arRunlimitCheck, "AR_RUNLIMIT_CHECK", 0, TVQ_PAIR(142, 0))                                        \
    X(char *, arAvailableStatus, "AR_AVAILABLE_STATUS", nullptr, TVQ_PAIR(143, nullptr))                     \
    X(int, arAccessCheck, "AR_ACCESS_CHECK", 1, TVQ_PAIR(144, 1))                                            \
    X(int, killJobsOverRunlimitInterval, "KILL_JOBS_OVER_RUNLIMIT_INTERVAL", -1, TVQ_PAIR(145, -1))          \
    X(int, killJobsOverRunlimitWaittime, "KILL_JOBS_OVER_RUNLIMIT_WAITTIME", -1, TVQ_PAIR(146, -1))          \
    X(float, gpuRunTimeFactor, "GPU_RUN_TIME_FACTOR", -1.0, TVQ_PAIR(147, -1.0))                             \
    X(int, enableGpuHistRunTime, "ENABLE_GPU_HIST_RUN_TIME", 0, TVQ_PAIR(148, -1))                           \
    X(int, vakValidSmtCount, nullptr, 0, TVQ_UNPAIRED)                                                       \
    X(int *, vakValidSmtList, "VAK_VALID_SMT", nullptr, TVQ_PAIR(150, nullptr))                              \
    X(int, dockerImageAffinity, "DOCKER_IMAGE_AFFINITY", 0, TVQ_PAIR(151, 0))                                \
    X(int, gpuReqMerge, "GPU_REQ_MERGE", 0, TVQ_PAIR_KEPT(149))                                              \
    X(int, shareHostsForCompoundResreq, "SHARE_HOSTS_FOR_COMPOUND_RESREQ", 0, TVQ_PAIR(152, 0))              \
    X(int, kbRecvTimeout, "KB_RECV_TIMEOUT", 20, TVQ_PAIR(153, 20))                                          \
    X(int, attrMaxNum, "ATTR_MAX_NUM", 0, TVQ_PAIR(156, 0))                                                  \
    X(int, attrTtl, "ATTR_TTL", 0, TVQ_PAIR(157, 0))                                                         \
    X(char *, attrCreateUsers, "ATTR_CREATE_USERS", nullptr, TVQ_PAIR(158, nullptr))                         \
    X(int, sameJobAffinity, "SAME_JOB_AFFINITY", 0, TVQ_PAIR(159, 0))                                        \
    X(int, simplifiedGuarantee, "SIMPLIFIED_GUARANTEE", 0, TVQ_PAIR(154, 0))                                 \
    X(int, rsvPreferGpuHosts, "RSV_PREFER_GPU_HOSTS", 0, TVQ_PAIR_KEPT(155))                                 \
    X(int, relaxJobDispatchOrderShare, "RELAX_JOB_DISPATCH_ORDER_SHARE", 0, TVQ_PAIR(160, 0))                \
    X(char *, roundupDigits, "ROUNDUP_DIGITS", nullptr, TVQ_PAIR(161, nullptr))                              \
    X(int, jobDispatchPackSize, "JOB_DISPATCH_PACK_SIZE", 300, TVQ_PAIR(162, 300))                           \
    X(int, maxJobSchedulingInterval, "MAX_JOB_SCHEDULING_INTERVAL", 45, TVQ_PAIR(163, 45))                   \
    X(char *, reschedUponVakSetupError, "RESCHED_UPON_VAK_SETUP_ERROR", nullptr, TVQ_PAIR(164, nullptr))     \
    X(int, globalLimits, "GLOBAL_LIMITS", 0, TVQ_PAIR_KEPT(165))                                             \
    X(int, defaultRcAccountPerProject, "DEFAULT_RC_ACCOUNT_PER_PROJECT", 0, TVQ_PAIR(167, 0))                \
    X(int, enableRcAccountRequestByUser, "ENABLE_RC_ACCOUNT_REQUEST_BY_USER", 0, TVQ_PAIR(168, 0))           \
    X(int, schMeshTimeout, "SCH_MESH_TIMEOUT", 1, TVQ_PAIR(166, 1))                                          \
    X(int, maxIdleJobsReport, "MAX_IDLE_JOBS_REPORT", CONF_INFINIT_INT, TVQ_PAIR(169, INT_MAX))

/* clang-format on */

#endif
