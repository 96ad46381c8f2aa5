/* The keys of the shared value rules, by the table's index ranges and,
 * within a range, one rule at a time: what each key stores, what it logs
 * for a bad value, at which level, and the batch error number after the
 * read. */
#include "batch/tvq.conf/tvq.paramrules.h"

#include <stddef.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// Error number expected once a refusal has been reported. A refusal that logs nothing leaves 0
// instead, as the silent rows further down show.
const int kWarn = TVQE_CONF_WARNING;

/* ---- Keys 0 to 129 ---- */

namespace keys0to129 {

// These keys share one rule: 1 to 2147483646 is stored, anything else is reported at LOG_ERR and
// ignored. The upper end is one below the largest 32-bit int. Each key is read twice, once at that
// end and once with 0, the first value below the range.
TEST(ValueRules, PositiveIntegerKeys) {
    // A row holds the key, the member's type, the member and its default. The type matters for the
    // comparison: EXCEPT_REPLAY_PERIOD is stored in 64 bits, though its accepted range is the same
    // as for the others. Most members start as kNotSet, but a few have a default of their own,
    // such as 5 for DB_DEFAULT_INTVAL.
    const RuleRow rows[] = {
        RULE_ROW("HUB_SLEEP_TIME", PK_INT, hubSleepTime, kNotSet),
        RULE_ROW("CLEAN_PERIOD", PK_INT, cleanPeriod, kNotSet),
        RULE_ROW("MAX_RETRY", PK_INT, maxRetry, kNotSet),
        RULE_ROW("SPOKE_SLEEP_TIME", PK_INT, spokeSleepTime, kNotSet),
        RULE_ROW("MAX_JOB_NUM", PK_INT, maxJobNum, kNotSet),
        RULE_ROW("RETRY_INTERVAL", PK_INT, retryInterval, kNotSet),
        RULE_ROW("MAX_SPOKE_FAIL", PK_INT, maxSpokeFail, kNotSet),
        RULE_ROW("PREEM_PERIOD", PK_INT, preemPeriod, kNotSet),
        RULE_ROW("NQS_QUEUES_FLAGS", PK_INT, nqsQueuesFlags, kNotSet),
        RULE_ROW("NQS_REQUESTS_FLAGS", PK_INT, nqsRequestsFlags, kNotSet),
        RULE_ROW("MAX_PREEXEC_RETRY", PK_INT, maxPreexecRetry, kNotSet),
        RULE_ROW("XNOTICE_CHK_INTVL", PK_INT, xnoticeChkIntvl, kNotSet),
        RULE_ROW("RUSAGE_UPDATE_RATE", PK_INT, rusageUpdateRate, kNotSet),
        RULE_ROW("RUSAGE_UPDATE_PERCENT", PK_INT, rusageUpdatePercent, kNotSet),
        RULE_ROW("COND_CHECK_TIME", PK_INT, condCheckTime, kNotSet),
        RULE_ROW("MAX_SPOKE_CONNS", PK_INT, maxSpokeConns, kNotSet),
        RULE_ROW("EVENT_WATCH_TIME", PK_INT, eventWatchTime, kNotSet),
        RULE_ROW("MAX_SCHED_STAY", PK_INT, maxSchedStay, kNotSet),
        RULE_ROW("FRESH_PERIOD", PK_INT, freshPeriod, kNotSet),
        RULE_ROW("RSCHED_INTERVAL", PK_INT, rschedInterval, kNotSet),
        RULE_ROW("MAX_JOB_ARRAY_SIZE", PK_INT, maxJobArraySize, kNotSet),
        RULE_ROW("EXCEPT_REPLAY_PERIOD", PK_INT64, exceptReplayPeriod, kNotSet),
        RULE_ROW("JOB_TERMINATE_INTERVAL", PK_INT, jobTerminateInterval, kNotSet),
        RULE_ROW("JOB_RUN_TIMES", PK_INT, jobRunTimes, kNotSet),
        RULE_ROW("DB_DEFAULT_INTVAL", PK_INT, dbDefaultIntval, 5),
        RULE_ROW("DB_HJOB_COUNT_INTVAL", PK_INT, dbHjobCountIntval, kNotSet),
        RULE_ROW("DB_QJOB_COUNT_INTVAL", PK_INT, dbQjobCountIntval, kNotSet),
        RULE_ROW("DB_UJOB_COUNT_INTVAL", PK_INT, dbUjobCountIntval, kNotSet),
        RULE_ROW("DB_JOB_RES_USAGE_INTVAL", PK_INT, dbJobResUsageIntval, kNotSet),
        RULE_ROW("DB_JOB_INFO_INTVAL", PK_INT, dbJobInfoIntval, kNotSet),
        RULE_ROW("JOB_SYN_JGRP", PK_INT, jobSynJgrp, 0),
        RULE_ROW("MAX_USER_PRIORITY", PK_INT, maxUserPriority, -1),
        RULE_ROW("PRE_EXEC_DELAY", PK_INT, preExecDelay, kNotSet),
        RULE_ROW("NOQ_RECLAIM_DELAY", PK_INT, noqReclaimDelay, 10),
        RULE_ROW("MAX_JOB_NAME_DEP", PK_INT, maxJobNameDep, kNotSet),
    };
    for (const RuleRow &r : rows) {
        std::string key = r.key;
        // The largest accepted value must arrive unchanged, without a message and with error
        // number 0.
        runCase({key + " = 2147483646", {fieldOf(r, 2147483646)}, {}, 0});
        // The refused value is not stored: after "NOQ_RECLAIM_DELAY = 0" the member holds its
        // default 10, not 0.
        runCase({key + " = 0",
                 {fieldOf(r, r.def)},
                 {{head() + "Value <0> of " + key +
                       " is not a positive integer between 1 and 2147483646; ignored",
                   LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
}

// Here 0 is a real setting and the range starts one lower than in the test above. The keys differ
// in the wording of the refusal and in what the field holds after it.
TEST(ValueRules, IntegerFromZeroKeys) {
    struct {
        RuleRow row;
        // Two wordings occur, "is not a positive integer between 0 and" and "is not an integer
        // between 0 and". The upper end 2147483646 is added where the message is put together, so
        // the text must stop after "and".
        const char *text; /* the rule's message after the value and key */
        // A double, as for the other tables, because the expected numbers of every member type go
        // through the same helper.
        double afterBad;
    } rows[] = {
        {RULE_ROW("JOB_DEP_LAST_SUB", PK_INT, jobDepLastSub, 0), "is not a positive integer between 0 and",
         0},
        {RULE_ROW("MAX_JOB_MSG_NUM", PK_INT, maxJobMsgNum, kNotSet),
         "is not a positive integer between 0 and", kNotSet},
        {RULE_ROW("MAX_JOB_ATTA_SIZE", PK_INT, maxJobAttaSize, kNotSet),
         "is not a positive integer between 0 and", kNotSet},
        {RULE_ROW("PG_SUSP_IT", PK_INT, pgSuspIt, kNotSet), "is not an integer between 0 and", kNotSet},
        {RULE_ROW("JOB_EXIT_RATE_DURATION", PK_INT, jobExitRateDuration, kNotSet),
         "is not an integer between 0 and", kNotSet},
        {RULE_ROW("XCONTROL_TRIGGER_DURATION", PK_INT, xcontrolTriggerDuration, kNotSet),
         "is not an integer between 0 and", kNotSet},
        {RULE_ROW("DETECT_IDLE_JOB_AFTER", PK_INT, detectIdleJobAfter, 0), "is not an integer between 0 and",
         0},
    };
    for (auto &r : rows) {
        std::string key = r.row.key;
        runCase({key + " = 0", {fieldOf(r.row, 0)}, {}, 0});
        // For keys whose default is 0, such as JOB_DEP_LAST_SUB, reading back 0 looks the same as
        // not storing at all. The 12 tells the two apart.
        runCase({key + " = 12", {fieldOf(r.row, 12)}, {}, 0});
        // For PG_SUSP_IT the pieces join to "Value <-5> of PG_SUSP_IT is not an integer between 0
        // and 2147483646; ignored". Head and line number are left out, since the expected text may
        // be just a part of the logged one.
        runCase({key + " = -5",
                 {fieldOf(r.row, r.afterBad)},
                 {{"Value <-5> of " + key + " " + r.text + " 2147483646; ignored", LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
}

// The same shape of rule with a bound per key. The bound is tried as the accepted value and is
// also the number the message prints.
TEST(ValueRules, BoundedPositiveKeys) {
    struct {
        RuleRow row;
        // Largest value the key accepts: 1024 for MAX_INFO_DIRS, 2147483646 for the other rows.
        int bound;
        // Usually equal to the default in the row, but SUB_TRY_INTERVAL starts as kNotSet and
        // becomes 60 once a bad value is seen. The two must therefore be kept apart.
        double afterBad;
    } rows[] = {
        {RULE_ROW("SHARED_RESOURCE_UPDATE_FACTOR", PK_INT, sharedResourceUpdateFactor, kNotSet), 2147483646,
         kNotSet},
        {RULE_ROW("MAX_ACCT_ARCHIVE_FILE", PK_INT, maxAcctArchiveFile, -1), 2147483646, -1},
        {RULE_ROW("ACCT_ARCHIVE_SIZE", PK_INT, acctArchiveSize, -1), 2147483646, -1},
        {RULE_ROW("ACCT_ARCHIVE_AGE", PK_INT, acctArchiveAge, -1), 2147483646, -1},
        {RULE_ROW("PEND_REASON_UPDATE_INTERVAL", PK_INT, pendReasonUpdateInterval, kNotSet), 2147483646,
         kNotSet},
        {RULE_ROW("MAX_JOBINFO_QUERY_PERIOD", PK_INT, maxJobinfoQueryPeriod, kNotSet), 2147483646, kNotSet},
        {RULE_ROW("SUB_TRY_INTERVAL", PK_INT, subTryInterval, kNotSet), 2147483646, 60},
        {RULE_ROW("MAX_PEND_JOBS", PK_INT, maxPendJobs, kNotSet), 2147483646, kNotSet},
        {RULE_ROW("MIN_SWITCH_PERIOD", PK_INT, minSwitchPeriod, 0), 2147483646, 0},
        {RULE_ROW("MAX_INFO_DIRS", PK_INT, maxInfoDirs, 0), 1024, 0},
    };
    for (auto &r : rows) {
        std::string key = r.row.key;
        // Chooses the side on which the range is left: 1025 for the bound 1024, and 0 for the rows
        // whose bound is 2147483646.
        std::string over = r.bound == 2147483646 ? "0" : std::to_string(r.bound + 1);
        runCase({key + " = " + std::to_string(r.bound), {fieldOf(r.row, r.bound)}, {}, 0});
        runCase({key + " = " + over,
                 {fieldOf(r.row, r.afterBad)},
                 {{"Value <" + over + "> of " + key + " is not a positive integer between 1 and " +
                       std::to_string(r.bound) + "; ignored",
                   LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
    /* A failure value replaces what an earlier section stored. */
    runCase({"SUB_TRY_INTERVAL = 30\nEnd Parameters\nBegin Parameters\nSUB_TRY_INTERVAL = x",
             {INT_IS(subTryInterval, 60)},
             {{"Value <x> of SUB_TRY_INTERVAL", LOG_ERR}},
             TVQE_CONF_WARNING});
}

// Factors are floating point and must not be negative. 0.25 has an exact binary form, so it
// survives the way through a float member without rounding. The default after a refusal is
// kNotSetF, except for COMMITTED_RUN_TIME_FACTOR with 0.0.
TEST(ValueRules, NumberKeys) {
    const RuleRow rows[] = {
        RULE_ROW("RUN_TIME_FACTOR", PK_FLOAT, runTimeFactor, kNotSetF),
        RULE_ROW("WAIT_TIME_FACTOR", PK_FLOAT, waitTimeFactor, kNotSetF),
        RULE_ROW("RUN_JOB_FACTOR", PK_FLOAT, runJobFactor, kNotSetF),
        RULE_ROW("CPU_TIME_FACTOR", PK_FLOAT, cpuTimeFactor, kNotSetF),
        RULE_ROW("COMMITTED_RUN_TIME_FACTOR", PK_FLOAT, committedRunTimeFactor, 0.0),
    };
    for (const RuleRow &r : rows) {
        std::string key = r.key;
        runCase({key + " = 0.25", {fieldOf(r, 0.25)}, {}, 0});
        // The quoted value is the text from the file, <-1>, and not a number printed again from
        // the parsed one.
        runCase({key + " = -1",
                 {fieldOf(r, r.def)},
                 {{"Value <-1> of " + key + " is not a positive number; ignored", LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
}

// Flags take one letter in either case: Y stores 1 and n stores 0. Any other word is refused at
// LOG_ERR with a text that differs from key to key, so each row spells out its message in full.
TEST(ValueRules, FlagKeys) {
    struct {
        RuleRow row;
        // Includes the value and the key, since their order and the words around them vary.
        // Trailing characters count as well, like the blank and line break that end the text for
        // ENFORCE_FAIRSHARE_PROJ.
        const char *message; /* for the value "maybe" */
        // Equal to the key's default in each row, so a refused flag falls back to 0, or to 1 for
        // JOB_PRIORITY_MAPPING_ROUNDING.
        double afterBad;
    } rows[] = {
        {RULE_ROW("DISABLE_UACCT_MAP", PK_INT, disableUacctMap, 0),
         "unrecognizable value <maybe> for the keyword DISABLE_UACCT_MAP; assume user level account mapping "
         "is "
         "allowed",
         0},
        {RULE_ROW("ENFORCE_FAIRSHARE_PROJ", PK_INT, enforceFairshareProj, 0),
         "unrecognizable value <maybe> for the keyword ENFORCE_FAIRSHARE_PROJ; do not enforce fairshare on "
         "-P "
         "<project> \n",
         0},
        {RULE_ROW("ENABLE_HIST_RUN_TIME", PK_INT, enableHistRunTime, 0),
         "unrecognizable value <maybe> for the keyword ENABLE_HIST_RUN_TIME; feature disabled", 0},
        {RULE_ROW("ENABLE_USER_RESUME", PK_INT, enableUserResume, 0),
         "value <maybe> for the keyword ENABLE_USER_RESUME must be Y or N; parameter ignored", 0},
        {RULE_ROW("ABS_RUNLIMIT", PK_INT, absRunlimit, 0),
         "ABS_RUNLIMIT value <maybe> unrecognizable; ignored", 0},
        {RULE_ROW("PARALLEL_SCHED_BY_SLOT", PK_INT, parallelSchedBySlot, 0),
         "unrecognizable value <maybe> for the keyword PARALLEL_SCHED_BY_SLOT; feature disabled", 0},
        {RULE_ROW("JOB_POSITION_CONTROL_BY_ADMIN", PK_INT, jobPositionControlByAdmin, 0),
         "unrecognizable value <maybe> for the keyword JOB_POSITION_CONTROL_BY_ADMIN; feature disabled", 0},
        {RULE_ROW("USE_SYMBOLIC_JOB_PRIORITY", PK_INT, useSymbolicJobPriority, 0),
         "unrecognizable value <maybe> for the keyword USE_SYMBOLIC_JOB_PRIORITY; not to use symbolic "
         "priority "
         "for cantrel jobs",
         0},
        {RULE_ROW("JOB_PRIORITY_MAPPING_ROUNDING", PK_INT, jobPriorityMappingRounding, 1),
         "unrecognizable value <maybe> for the keyword JOB_PRIORITY_MAPPING_ROUNDING; not to use symbolic "
         "priority for cantrel jobs",
         1},
        {RULE_ROW("ENABLE_EVENT_STREAM", PK_INT, enableEventStream, 0),
         "ENABLE_EVENT_STREAM value <maybe> unrecognizable; ignored", 0},
        {RULE_ROW("ENABLE_EXIT_RATE_PER_SLOT", PK_INT, enableExitRatePerSlot, 0),
         "unrecognizable value <maybe> for the keyword ENABLE_EXIT_RATE_PER_SLOT; feature disabled", 0},
        {RULE_ROW("SCHED_METRIC_ENABLE", PK_INT, schedMetricEnable, 0),
         "unrecognizable value <maybe> for the keyword SCHED_METRIC_ENABLE; feature disabled", 0},
        {RULE_ROW("NEWJOB_REFRESH", PK_INT, newjobRefresh, 0),
         "Value <maybe> for keyword NEWJOB_REFRESH is not recognized. NEWJOB_REFRESH is ignored.", 0},
    };
    for (auto &r : rows) {
        std::string key = r.row.key;
        runCase({key + " = Y", {fieldOf(r.row, 1)}, {}, 0});
        // The lower case n is tried here and the capital Y above, which covers both letters and
        // both cases with two reads.
        runCase({key + " = n", {fieldOf(r.row, 0)}, {}, 0});
        /* The refusal replaces a value of an earlier section. */
        runCase({key + " = y\nEnd Parameters\nBegin Parameters\n" + key + " = maybe",
                 {fieldOf(r.row, r.afterBad)},
                 {{head(6) + r.message, LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
}

// Three kinds of keys that never complain in these reads: free text, flags that know one spelling,
// and flags that also know the long one. Whatever they don't recognise becomes 0 without a
// message.
TEST(ValueRules, TextAndYesKeys) {
    const RuleRow texts[] = {
        RULE_ROW("DEFAULT_QUEUE", PK_STR, defaultQueue, 0),
        RULE_ROW("DEFAULT_HOST_SPEC", PK_STR, defaultHostSpec, 0),
        RULE_ROW("DEFAULT_PROJECT", PK_STR, defaultProject, 0),
        RULE_ROW("SYSTEM_MAPPING_ACCOUNT", PK_STR, systemMappingAccount, 0),
        RULE_ROW("PREEMPTABLE_RESOURCES", PK_STR, preemptableResources, 0),
        RULE_ROW("JOB_PRIORITY_MAPPING", PK_STR, jobPriorityMapping, 0),
        RULE_ROW("DEFAULT_APPLICATION", PK_STR, defaultApplication, 0),
        RULE_ROW("ENABLE_DEFAULT_KEP_SLA", PK_STR, enableDefaultKepSla, 0),
    };
    for (const RuleRow &r : texts) {
        std::string key = r.key;
        // The text is compared as a string, so the field is built by hand; fieldOf is given
        // numbers only. "some text" has to arrive whole, with the blank between the words.
        runCase({key + " = some text", {Field{PK_STR, r.offset, 0, "some text", r.key}}, {}, 0});
        // Another key fills the section, so the text key is absent and its member must be null,
        // not an empty string.
        runCase({"HUB_SLEEP_TIME = 1", {Field{PK_STR, r.offset, 0, nullptr, r.key}}, {}, 0});
    }
    const RuleRow yes[] = {
        RULE_ROW("CHECK_PROJECT_UGRPMEMBERSHIP", PK_INT, checkProjectUgrpmembership, 0),
        RULE_ROW("SCHE_RAW_LOAD", PK_INT, scheRawLoad, 0),
    };
    for (const RuleRow &r : yes) {
        std::string key = r.key;
        runCase({key + " = y", {fieldOf(r, 1)}, {}, 0});
        // For these two keys "yes" is not a longer form of "y". It gives 0, with no message and
        // error number 0.
        runCase({key + " = yes", {fieldOf(r, 0)}, {}, 0});
    }
    // Both keys are checked against both members, so a value that landed in the wrong one would
    // show up. With HUB_USE_KEP_MXJ the expected pair is 1 and 0, with the other key 0 and 1.
    for (const char *key : {"HUB_USE_KEP_MXJ", "HUB_KEP_RECLAIM_BY_QUEUE"}) {
        std::string k = key;
        // ENABLE_DEFAULT_KEP_SLA is set in the same section for all three reads, so the results
        // below hold for that combination.
        std::string sla = "ENABLE_DEFAULT_KEP_SLA = gold\n";
        // The comparisons yield true or false, which become the 1 and 0 expected in the members.
        runCase({sla + k + " = YES",
                 {INT_IS(hubUseKepMxj, k == "HUB_USE_KEP_MXJ"),
                  INT_IS(hubKepReclaimByQueue, k != "HUB_USE_KEP_MXJ")},
                 {},
                 0});
        runCase({sla + k + " = Y",
                 {INT_IS(hubUseKepMxj, k == "HUB_USE_KEP_MXJ"),
                  INT_IS(hubKepReclaimByQueue, k != "HUB_USE_KEP_MXJ")},
                 {},
                 0});
        // "on" is not a spelling these keys know: both members are 0 and nothing is logged.
        runCase({sla + k + " = on", {INT_IS(hubUseKepMxj, 0), INT_IS(hubKepReclaimByQueue, 0)}, {}, 0});
    }
}

} // namespace keys0to129

/* ---- Keys 130 to 236 ---- */

namespace keys130to236 {

/* A section, then a second one whose End line is line 6. */
const std::string kNextSection = "\nEnd Parameters\nBegin Parameters\n";

/* An integer key: a value it stores, a value it refuses with the text
 * after the head, and what the refusal leaves (PARAM_KEEP: the field as it
 * was). */
struct IntRow {
    // The default in here is what a refused value leaves when the field is kept and no earlier
    // section has set it.
    RuleRow row;
    const char *good;
    // The number good must turn into. It is usually the end of the range or a value close by, such
    // as 10000 for ADVRSV_USER_LIMIT, where 10001 is the refused one.
    double stored;
    const char *bad;
    // May stop before the end of the logged text, as for VELMOT_REQUEUE_LIMIT. It starts right
    // after the head, because the head is put in front of it when the cases are built.
    const char *message;
    // Belongs to the key and not to the kind of mistake: the same wording about a positive integer
    // is a warning for MAX_JOB_PREEMPT and an error for LOCAL_MAX_PREEXEC_RETRY.
    int level;
    // PARAM_KEEP is a marker and not a number to compare with. It has to be replaced by the
    // default or by the earlier value before a field is built from it.
    int fail;
};

/* A flag key and its text for the value "maybe" (none: silent), which
 * leaves the field as fail says (PARAM_KEEP: as it was). */
struct FlagRow {
    RuleRow row;
    // Null means that the key drops the value without a word, and then the error number stays 0.
    const char *message;
    int level;
    // Independent of the default: ZQ_HOST_DEFRAG_ACCT_DISABLE starts as -1 but holds 0 after a
    // refused value.
    int fail;
    bool longForms; /* yes and no are taken too */
};

// Each key is read three times: a good value, a bad one alone, and a bad one after a good one in
// an earlier section. Only the last read can tell a field that is kept from one that is reset to
// its default, because without an earlier value both give the same result.
TEST(ValueRules, IntegerKeysWithTheirOwnRefusals) {
    const int keep = PARAM_KEEP;
    // Rows differ in range, wording, level and the value after a refusal, so nothing can be
    // derived from one for another. Even the blanks in a text count: the message for
    // MAX_JOB_REQUEUE has two between "between" and "1".
    const IntRow rows[] = {
        {RULE_ROW("VELMOT_UPDATE_SUMMARY_INTERVAL", PK_INT, velmotUpdateSummaryInterval, kNotSet), "0", 0,
         "-1",
         "Value <-1> of VELMOT_UPDATE_SUMMARY_INTERVAL must be an integer greater than or equal to 0 and "
         "less "
         "than 2147483647",
         LOG_WARNING, kNotSet},
        {RULE_ROW("VELMOT_UPDATE_SUMMARY_BY_TASK", PK_INT, velmotUpdateSummaryByTask, kNotSet), "9", 9, "abc",
         "Value <abc> of VELMOT_UPDATE_SUMMARY_BY_TASK must be an integer greater than or equal to 0 and "
         "less "
         "than 2147483647",
         LOG_WARNING, kNotSet},
        {RULE_ROW("VELMOT_REQUEUE_LIMIT", PK_INT, velmotRequeueLimit, kNotSet), "3", 3, "2147483647",
         "Value <2147483647> of VELMOT_REQUEUE_LIMIT must be an integer greater", LOG_WARNING, kNotSet},
        {RULE_ROW("VELMOT_MAX_TASKS", PK_INT, velmotMaxTasks, kNotSet), "2147483646", 2147483646, "1.5",
         "Value <1.5> of VELMOT_MAX_TASKS must be an integer greater", LOG_WARNING, kNotSet},
        {RULE_ROW("VELMOT_RETRY_LIMIT", PK_INT, velmotRetryLimit, kNotSet), "4", 4, "x",
         "Value <x> of VELMOT_RETRY_LIMIT must be an integer greater than or equal to 0", LOG_WARNING,
         kNotSet},
        {RULE_ROW("JOB_RUNLIMIT_RATIO", PK_INT, jobRunlimitRatio, 0), "0", 0, "-2",
         "Value <-2> of <JOB_RUNLIMIT_RATIO> must be a positive integer between 0 and 2147483646. Ignored.",
         LOG_ERR, keep},
        {RULE_ROW("JOB_POSTPROC_TIMEOUT", PK_INT, jobPostprocTimeout, kNotSet), "1", 1, "0",
         "Value <0> of <JOB_POSTPROC_TIMEOUT> must be a positive integer between 1 and 2147483646. Ignored.",
         LOG_ERR, keep},
        {RULE_ROW("MAX_JOB_PREEMPT", PK_INT, maxJobPreempt, kNotSet), "7", 7, "0",
         "Value <0> of MAX_JOB_PREEMPT is not a positive integer between 1 and 2147483646; ignored",
         LOG_WARNING, kNotSet},
        {RULE_ROW("MAX_JOB_REQUEUE", PK_INT, maxJobRequeue, kNotSet), "7", 7, "0",
         "Value <0> of MAX_JOB_REQUEUE is not a positive integer between  1 and 2147483646; ignored",
         LOG_WARNING, kNotSet},
        {RULE_ROW("THRESHOLD_JOBS_DISPATCHED_PER_SESSION", PK_INT, thresholdJobsDispatchedPerSession,
                  kNotSet),
         "100", 100, "101",
         "value <101> of <THRESHOLD_JOBS_DISPATCHED_PER_SESSION> not valid: ignored. Valid values are "
         "between 1 "
         "and 100.",
         LOG_ERR, kNotSet},
        {RULE_ROW("MAX_EVENT_STREAM_FILE_NUMBER", PK_INT, maxEventStreamFileNumber, 10), "3", 3, "0",
         "Value <0> of MAX_EVENT_STREAM_FILE_NUMBER is not a positive integer between 1 and 2147483646; use "
         "the "
         "default value 10.",
         LOG_ERR, 10},
        {RULE_ROW("LOCAL_MAX_PREEXEC_RETRY", PK_INT, localMaxPreexecRetry, kNotSet), "2", 2, "0",
         "Value <0> of LOCAL_MAX_PREEXEC_RETRY is not a positive integer between 1 and 2147483646; ignored",
         LOG_ERR, keep},
        {RULE_ROW("ADVRSV_USER_LIMIT", PK_INT, advrsvUserLimit, 100), "10000", 10000, "10001",
         "Value <10001> of ADVRSV_USER_LIMIT is not a positive integer between 1 and 10000; ignored. Default "
         "value 100 will be used.",
         LOG_ERR, 100},
        {RULE_ROW("PREEMPT_DELAY", PK_INT, preemptDelay, -1), "0", 0, "x",
         "Value <x> of <PREEMPT_DELAY> must be a non-negative integer between 0 and 2147483646. Ignored.",
         LOG_ERR, -1},
        {RULE_ROW("JOB_PREPROC_TIMEOUT", PK_INT, jobPreprocTimeout, kNotSet), "60", 60, "-60",
         "Value <-60> of <JOB_PREPROC_TIMEOUT> must be a positive integer between 1 and 2147483646. Ignored.",
         LOG_ERR, keep},
        /* The text names 0, but 0 is refused. */
        {RULE_ROW("QZ_RES_UPDATE_INTERVAL", PK_INT, qzResUpdateInterval, kNotSet), "1", 1, "0",
         "Value <0> of <QZ_RES_UPDATE_INTERVAL> must be a positive integer between 0 and 2147483646. "
         "Ignored.",
         LOG_ERR, keep},
        {RULE_ROW("ZQ_JOB_DISPATCH_RETRY_NUM", PK_INT, zqJobDispatchRetryNum, 5), "0", 0, "-1",
         "Value <-1> of ZQ_JOB_DISPATCH_RETRY_NUM must be 0 or a positive integer; setting to the default "
         "value "
         "(5).",
         LOG_WARNING, 5},
        {RULE_ROW("ZQ_JOBVM_RESTORE_DELAY_TIME", PK_INT, zqJobvmRestoreDelayTime, 0), "30", 30, "y",
         "Value <y> of ZQ_JOBVM_RESTORE_DELAY_TIME must be 0 or a positive integer; setting to the default "
         "value "
         "(0).",
         LOG_WARNING, 0},
        {RULE_ROW("MAX_PROTOCOL_INSTANCES", PK_INT, maxProtocolInstances, -1), "4", 4, "0",
         "Value <0> of MAX_PROTOCOL_INSTANCES is not a positive integer between 1 and 2147483646; ignored",
         LOG_WARNING, -1},
        {RULE_ROW("ZQ_TIMEOUT_WAITING_SPOKE_START", PK_INT, zqTimeoutWaitingSpokeStart, 1800), "0", 0, "-5",
         "Value <-5> of ZQ_TIMEOUT_WAITING_SPOKE_START must be 0 or a positive integer; setting to the "
         "default "
         "value (1800).",
         LOG_WARNING, 1800},
        {RULE_ROW("MAX_CONCURRENT_QUERY", PK_INT, maxConcurrentQuery, kNotSet), "1000", 1000, "1001",
         "Value <1001> of MAX_CONCURRENT_QUERY is not a positive integer between 1 and 1000; ignored",
         LOG_ERR, kNotSet},
        {RULE_ROW("CLEAN_PERIOD_DONE", PK_INT, cleanPeriodDone, 0), "3600", 3600, "0",
         "Value <0> of CLEAN_PERIOD_DONE is not a positive integer between 1 and 2147483646; ignored",
         LOG_ERR, keep},
        {RULE_ROW("POWER_SUSPEND_TIMEOUT", PK_INT, powerSuspendTimeout, 600), "60", 60, "0",
         "Value <0> of POWER_SUSPEND_TIMEOUT is not a positive integer between 1 and 2147483646; ignored",
         LOG_ERR, 600},
        {RULE_ROW("POWER_STATUS_LOG_MAX", PK_INT, powerStatusLogMax, 10000), "5", 5, "many",
         "Value <many> of POWER_STATUS_LOG_MAX is not a positive integer between 1 and 2147483646; ignored",
         LOG_ERR, 10000},
        {RULE_ROW("POWER_ON_WAIT", PK_INT, powerOnWait, 0), "7", 7, "-1",
         "Value <-1> of POWER_ON_WAIT must be a non-negative integer between 0 and 2147483646; ignored",
         LOG_ERR, 0},
        {RULE_ROW("SECURE_JOB_INFO_LEVEL", PK_INT, secureJobInfoLevel, 0), "5", 5, "6",
         "Value <6> of SECURE_JOB_INFO_LEVEL must be 0-5; setting to the default value (0).", LOG_WARNING, 0},
        {RULE_ROW("ORPHAN_JOB_TERM_GRACE_PERIOD", PK_INT, orphanJobTermGracePeriod, kNotSet), "0", 0, "-1",
         "Value <-1> of <ORPHAN_JOB_TERM_GRACE_PERIOD> must be an integer between 0 and 2147483646. Ignored.",
         LOG_ERR, keep},
        {RULE_ROW("QMR_UPDATE_SUMMARY_INTERVAL", PK_INT, qmrUpdateSummaryInterval, kNotSet), "0", 0, "-1",
         "Value <-1> of QMR_UPDATE_SUMMARY_INTERVAL is not an integer between 0 and 2147483646; ignored",
         LOG_WARNING, kNotSet},
        /* A refused count is "not set", not the key's default. */
        {RULE_ROW("ZQ_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS", PK_INT, zqHostDefragMaxConcurrentNumJobs, -1),
         "8", 8, "0",
         "Value <0> of ZQ_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS is not a positive integer between 1 and "
         "2147483646; ignored",
         LOG_ERR, kNotSet},
    };
    for (const IntRow &r : rows) {
        std::string key = r.row.key;
        // Field value after a bad entry in the sole section. For LOCAL_MAX_PREEXEC_RETRY, which
        // keeps its field, that is the default kNotSet; for POWER_SUSPEND_TIMEOUT it is the
        // failure value 600.
        double refused = r.fail == keep ? r.row.def : r.fail;
        // Good values are often the last one inside the range, like 100 for
        // THRESHOLD_JOBS_DISPATCHED_PER_SESSION, so a limit moved down by one would fail here.
        runCase({key + " = " + r.good, {fieldOf(r.row, r.stored)}, {}, 0});
        runCase({key + " = " + r.bad, {fieldOf(r.row, refused)}, {{head() + r.message, r.level}}, kWarn});
        /* After an accepted value of an earlier section. */
        runCase({key + " = " + r.good + kNextSection + key + " = " + r.bad,
                 {fieldOf(r.row, r.fail == keep ? r.stored : r.fail)},
                 {{head(6) + r.message, r.level}},
                 kWarn});
    }
}

// Every refusal is read after a "y" of an earlier section, so the field holds 1 when the bad value
// arrives. A key that keeps its field still has 1 afterwards, and one that resets it shows its
// failure value.
TEST(ValueRules, FlagKeysWithTheirLevelsAndLongForms) {
    const int keep = PARAM_KEEP;
    const FlagRow rows[] = {
        {RULE_ROW("JOB_INCLUDE_POSTPROC", PK_INT, jobIncludePostproc, 0),
         "Value <maybe> for keyword JOB_INCLUDE_POSTPROC is not recognized. JOB_INCLUDE_POSTPROC is ignored.",
         LOG_ERR, keep, false},
        {RULE_ROW("SLOT_RESERVE_JLU_QLIMIT", PK_INT, slotReserveJluQlimit, 0),
         "unrecognizable value <maybe> for the keyword SLOT_RESERVE_JLU_QLIMIT; feature disabled", LOG_ERR, 0,
         false},
        {RULE_ROW("USE_SUSP_SLOTS", PK_INT, useSuspSlots, 1),
         "unrecognizable value <maybe> for the keyword USE_SUSP_SLOTS; ignored", LOG_ERR, 1, false},
        {RULE_ROW("ENABLE_HOST_INTERSECTION", PK_INT, enableHostIntersection, 0),
         "incorrect value <maybe> for the keyword ENABLE_HOST_INTERSECTION; ignored", LOG_ERR, 0, false},
        {RULE_ROW("ENFORCE_ONE_UG_LIMITS", PK_INT, enforceOneUgLimits, 0),
         "You specified an incorrect value <maybe> for the keyword ENFORCE_ONE_UG_LIMITS. Y or N are valid "
         "values. This parameter will be ignored",
         LOG_ERR, 0, false},
        {RULE_ROW("LOG_RUNTIME_EST_EXCEEDED", PK_INT, logRuntimeEstExceeded, 1),
         "incorrect value <maybe> for the keyword LOG_RUNTIME_EST_EXCEEDED; ignored", LOG_ERR, keep, false},
        {RULE_ROW("SIM_CPU_FACTOR", PK_INT, simCpuFactor, 0),
         "Value <maybe> for keyword SIM_CPU_FACTOR is not recognized. SIM_CPU_FACTOR is ignored.", LOG_ERR, 0,
         false},
        {RULE_ROW("EXTEND_JOB_EXCEPTION_NOTIFY", PK_INT, extendJobExceptionNotify, 0),
         "unrecognizable value <maybe> for the keyword EXTEND_JOB_EXCEPTION_NOTIFY; feature disabled",
         LOG_ERR, 0, false},
        {RULE_ROW("RUN_TIME_DECAY", PK_INT, runTimeDecay, 0),
         "RUN_TIME_DECAY <maybe> is not one of the valid values y|Y|n|N; Parameter set to N.", LOG_ERR, 0,
         false},
        {RULE_ROW("STRICT_UG_CONTROL", PK_INT, strictUgControl, 0),
         "incorrect value <maybe> for the keyword STRICT_UG_CONTROL; ignored", LOG_ERR, keep, false},
        {RULE_ROW("ENFORCE_UG_TREE", PK_INT, enforceUgTree, 0),
         "incorrect value <maybe> for the keyword ENFORCE_UG_TREE; ignored", LOG_ERR, keep, false},
        {RULE_ROW("SCHED_PER_JOB_SORT", PK_INT, schedPerJobSort, 0),
         "Value <maybe> for keyword SCHED_PER_JOB_SORT is not recognized. SCHED_PER_JOB_SORT is ignored.",
         LOG_ERR, keep, false},
        {RULE_ROW("ZQ_PERMIT_ALTERNATIVE_RESREQ", PK_INT, zqPermitAlternativeResreq, 0),
         "incorrect value <maybe> for the keyword ZQ_PERMIT_ALTERNATIVE_RESREQ; ignored", LOG_ERR, 0, true},
        {RULE_ROW("JSHIFT_MODIFY_RUSAGE", PK_INT, jshiftModifyRusage, 0),
         "JSHIFT_MODIFY_RUSAGE value <maybe> is unrecognizable. Ignored.", LOG_ERR, keep, false},
        {RULE_ROW("KEP_SLOTBASED_VELOCITY_SLA", PK_INT, kepSlotbasedVelocitySla, 1),
         "Value <maybe> for keyword KEP_SLOTBASED_VELOCITY_SLA is not recognized. KEP_SLOTBASED_VELOCITY_SLA "
         "is "
         "ignored.",
         LOG_ERR, 1, false},
        {RULE_ROW("STRIPING_WITH_MINIMUM_NETWORK", PK_INT, stripingWithMinimumNetwork, 0),
         "STRIPING_WITH_MINIMUM_NETWORK value <maybe> unrecognizable; ignored", LOG_WARNING, 0, false},
        {RULE_ROW("MAX_JOB_PREEMPT_RESET", PK_INT, maxJobPreemptReset, 1),
         "Value <maybe> for keyword MAX_JOB_PREEMPT_RESET is not recognized. MAX_JOB_PREEMPT_RESET is "
         "ignored.",
         LOG_ERR, 1, false},
        {RULE_ROW("IGNORE_HOSTNAME_CHECK", PK_INT, ignoreHostnameCheck, 0), nullptr, LOG_ERR, keep, true},
        {RULE_ROW("ZQ_HOST_DEFRAG_ACCT_DISABLE", PK_INT, zqHostDefragAcctDisable, -1),
         "incorrect value <maybe> for the keyword ZQ_HOST_DEFRAG_ACCT_DISABLE; ignored", LOG_ERR, 0, true},
        {RULE_ROW("CU_INTERACTION_WITH_HOST_PREF", PK_INT, cuInteractionWithHostPref, 1),
         "unrecognizable value <maybe> for the keyword CU_INTERACTION_WITH_HOST_PREF; ignored", LOG_ERR, 1,
         false},
    };
    for (const FlagRow &r : rows) {
        std::string key = r.row.key;
        runCase({key + " = Y", {fieldOf(r.row, 1)}, {}, 0});
        // The n follows a y, so the 0 has to be written over a 1. Read alone, it would look like
        // an untouched field for the keys whose default is 0.
        runCase({key + " = y" + kNextSection + key + " = n", {fieldOf(r.row, 0)}, {}, 0});
        // These keys also take the whole words, in capitals or mixed case. The No is again read
        // over an earlier y, for the same reason as the single letter.
        if (r.longForms) {
            runCase({key + " = YES", {fieldOf(r.row, 1)}, {}, 0});
            runCase({key + " = y" + kNextSection + key + " = No", {fieldOf(r.row, 0)}, {}, 0});
        }
        // Stays empty for a row without a message, such as IGNORE_HOSTNAME_CHECK.
        std::vector<Logged> logged;
        if (r.message) logged.push_back({head(6) + r.message, r.level});
        // SLOT_RESERVE_JLU_QLIMIT goes from 1 to 0 here, while STRICT_UG_CONTROL stays at 1. A row
        // with a message expects the warning number and a silent one 0.
        runCase({key + " = y" + kNextSection + key + " = maybe",
                 {fieldOf(r.row, r.fail == keep ? 1 : r.fail)},
                 logged,
                 r.message ? kWarn : 0});
    }
    /* Only the one-letter forms, where the long ones are not listed. */
    runCase({"SIM_CPU_FACTOR = yes",
             {INT_IS(simCpuFactor, 0)},
             {{"Value <yes> for keyword SIM_CPU_FACTOR is not recognized.", LOG_ERR}},
             kWarn});
}

// The value is everything up to the end of the line, not its first word: "a b" is stored as "a b".
TEST(ValueRules, TextKeysKeepInnerBlanks) {
    // The last number of each row plays no part for text members, whose expected value is the
    // string given below.
    const RuleRow texts[] = {
        RULE_ROW("DEFAULT_USER_GROUP", PK_STR, defaultUserGroup, 0),
        RULE_ROW("NOQ_RESOURCE_MATCHING_CRITERIA", PK_STR, noqResourceMatchingCriteria, 0),
    };
    for (const RuleRow &r : texts)
        runCase({std::string(r.key) + " = a b", {Field{PK_STR, r.offset, 0, "a b", r.key}}, {}, 0});
}

} // namespace keys130to236

/* ---- Keys 237 on ---- */

namespace keys237on {

const char *const kTwoSections = "\nEnd Parameters\nBegin Parameters\n";

/* An integer key: its accepted range, its default, the message a value
 * outside it gives (none: silent) and what the field holds after it. */
struct IntRow {
    const char *key;
    // Byte position of the member within parameterInfo, so that one loop can check members of
    // different names.
    size_t offset;
    // Wider than the int member on platforms with a 64-bit long. The test computes low - 1 and
    // high + 1, and for KB_RECV_TIMEOUT the latter is 2147483648, which an int can't hold.
    long low, high;
    // Value of the member when the key is absent. It isn't always inside the accepted range: the
    // estimator keys start as -1 though they refuse negative numbers.
    int def;
    // "%s" marks the place of the refused value and is filled in by the test, as the same text
    // serves both sides of the range.
    const char *message; /* for the value just above high */
    int level;
    // PARAM_KEEP, or the number that replaces whatever an earlier section stored.
    int afterBad;
};
// Takes the member by name, so renaming it in parameterInfo breaks the build here and not the
// result of the test. The parameter high has to be a single expression, because the macro passes
// it on unchanged.
#define INT_ROW(key, member, low, high, def, message, level, afterBad)                                       \
    IntRow {                                                                                                 \
        key, offsetof(parameterInfo, member), low, high, def, message, level, afterBad                       \
    }

// The member type is fixed to PK_INT, so a row for a 64-bit or floating point member can't go
// through this helper.
Field intField(const IntRow &r, double v) {
    return Field{PK_INT, r.offset, v, nullptr, r.key};
}

// Each key is read five times: absent, at both ends of its range, and just outside on either side.
// The refused values come after an accepted one in an earlier section, which separates a kept
// field from a reset one.
TEST(ValueRules, IntegerKeysAtTheEndsOfTheirRanges) {
    const int keep = PARAM_KEEP;
    // Three outcomes of a refusal occur: the earlier value stays, as for RC_MAX_REQUESTS; a number
    // replaces it, as the 300 for JOB_DISPATCH_PACK_SIZE; or, for KB_RECV_TIMEOUT, the field
    // becomes 0 without a message, although its default is 20. Some refusals of the estimator keys
    // are silent too, but keep the field.
    const IntRow rows[] = {
        INT_ROW("ESTIMATOR_MAX_TIME_PREDICTION", estimatorMaxTimePrediction, 1, 2147483646, -1,
                "Value <%s> of ESTIMATOR_MAX_TIME_PREDICTION must be a positive integer between 1 and "
                "2147483646. Using the default value <10080>.",
                LOG_ERR, -1),
        INT_ROW("ESTIMATOR_MAX_JOBS_PREDICTION", estimatorMaxJobsPrediction, 1, 2147483646, -1,
                "Value <%s> of ESTIMATOR_MAX_JOBS_PREDICTION must be a positive integer between 1 and "
                "2147483646. Using the default value <1000>.",
                LOG_ERR, -1),
        INT_ROW("ESTIMATOR_MAX_JOBS_PER_REPORT", estimatorMaxJobsPerReport, 1, 1000, -1, nullptr, 0, keep),
        INT_ROW("ESTIMATOR_REPORT_INTERVAL", estimatorReportInterval, 0, 2147483646, -1, nullptr, 0, keep),
        INT_ROW("ESTIMATOR_SIM_MAX_STEP_TIME", estimatorSimMaxStepTime, 1, 2147483646, -1, nullptr, 0, keep),
        INT_ROW("ESTIMATOR_SIM_ROUND_UP_TIME", estimatorSimRoundUpTime, 0, 2147483646, -1, nullptr, 0, keep),
        INT_ROW(
            "JOB_INFO_EVENT_DUMP_INTERVAL", jobInfoEventDumpInterval, 1, 2147483646, 15,
            "Value <%s> of JOB_INFO_EVENT_DUMP_INTERVAL is not a positive integer between 1 and 2147483646; "
            "ignored",
            LOG_ERR, keep),
        INT_ROW("MAX_JOB_RESERVED", maxJobReserved, 0, 2147483646, kNotSet,
                " in the Parameters section ending at line 6: Value <%s> for MAX_JOB_RESERVED is not valid. "
                "Ignoring MAX_JOB_RESERVED.",
                LOG_WARNING, keep),
        INT_ROW("DEFAULT_JSTANDBY_TIMEOUT", defaultJstandbyTimeout, 1, 525600, kNotSet,
                "Value <%s> of <DEFAULT_JSTANDBY_TIMEOUT> must be a positive integer between 1 and 525600. "
                "Ignored.",
                LOG_ERR, keep),
        INT_ROW("MAX_PEND_SLOTS", maxPendSlots, 1, 2147483646, kNotSet,
                "Value <%s> of MAX_PEND_SLOTS is not a positive integer between 1 and 2147483646; ignored",
                LOG_ERR, kNotSet),
        INT_ROW(
            "XCONTROL_TRIGGER_INTERVAL", xcontrolTriggerInterval, 0, 2147483646, 0,
            "Value <%s> of XCONTROL_TRIGGER_INTERVAL is not a positive integer between 0 and 2147483646; use "
            "the default value 0.",
            LOG_ERR, 0),
        INT_ROW("RC_MAX_REQUESTS", rcMaxRequests, 0, 2147483646, 300,
                "Value <%s> of <RC_MAX_REQUESTS> must be a integer between 0 and 2147483646. Ignoring.",
                LOG_ERR, keep),
        INT_ROW("KB_RECV_TIMEOUT", kbRecvTimeout, 2, 2147483647, 20, nullptr, 0, 0),
        INT_ROW("ATTR_MAX_NUM", attrMaxNum, 0, 2147483646, 0,
                "Value <%s> of <ATTR_MAX_NUM> must be a integer between 0 and 2147483646. Ignoring.", LOG_ERR,
                keep),
        INT_ROW(
            "JOB_DISPATCH_PACK_SIZE", jobDispatchPackSize, 0, 2147483646, 300,
            "JOB_DISPATCH_PACK_SIZE value <%s> is not an integer between 0 and 2147483646; use the default "
            "value 300.",
            LOG_ERR, 300),
        INT_ROW("SCH_MESH_TIMEOUT", schMeshTimeout, 1, 2147483646, 1,
                "Value <%s> of <SCH_MESH_TIMEOUT> must be a integer between 0 and 2147483646. Ignoring.",
                LOG_ERR, keep),
        INT_ROW("MAX_IDLE_JOBS_REPORT", maxIdleJobsReport, 1, 2147483646, kNotSet,
                "Value <%s> of <MAX_IDLE_JOBS_REPORT> must be a integer between 0 and 2147483646. Ignoring.",
                LOG_ERR, keep),
    };
    for (const IntRow &r : rows) {
        std::string key = r.key;
        // Sets an unrelated key, so the member must show the value it has when its own key doesn't
        // appear.
        runCase({"HUB_SLEEP_TIME = 1", {intField(r, r.def)}, {}, 0});
        for (long ok : {r.low, r.high})
            runCase({key + " = " + std::to_string(ok), {intField(r, (double)ok)}, {}, 0});
        /* Both sides of the range, each after an earlier section set the
         * field: the row's failure value replaces it, or it is kept. */
        const long earlier = r.low + 1;
        // DEFAULT_JSTANDBY_TIMEOUT accepts 1 to 525600, so 0 and 525601 are tried. The earlier
        // section stored 2, and as the key keeps its field, 2 is expected after both.
        for (long bad : {r.low - 1, r.high + 1}) {
            std::string text = std::to_string(bad);
            std::vector<Logged> logged;
            if (r.message) {
                std::string m = r.message;
                size_t at = m.find("%s");
                // A text without the marker is used as it stands. Replacing at npos would throw an
                // out of range exception.
                if (at != std::string::npos) m.replace(at, 2, text);
                logged.push_back({m, r.level});
            }
            // The read holds two sections, so it also shows that the reader goes on to the second
            // and that a later value of the same key is the one that counts when it is accepted.
            runCase({key + " = " + std::to_string(earlier) + kTwoSections + key + " = " + text,
                     {intField(r, r.afterBad == keep ? (double)earlier : (double)r.afterBad)},
                     logged,
                     r.message ? kWarn : 0});
        }
    }
    /* The estimator settings above refuse silently, also a word. */
    runCase({"ESTIMATOR_SIM_MAX_STEP_TIME = soon", {}, {}, 0});
    /* This one message starts its line with 24 blanks. */
    ParamFile f("Begin Parameters\nMAX_PEND_SLOTS = 0\nEnd Parameters\n");
    // Created ahead of the read on the next line, which is the one whose log is wanted.
    tqtest::LogCapture log;
    ASSERT_NE(f.read(), nullptr);
    // Builds the complete line, from the break before it to the break after it, with the real path
    // of the file. A partial match would not notice a change in the number of leading blanks.
    const std::string line = "\n" + std::string(24, ' ') + "do_Param: File " + f.path +
                             " in section Parameters ending at line 3: Value <0> of MAX_PEND_SLOTS is not a "
                             "positive integer between 1 and 2147483646; ignored\n";
    // The break added in front lets the search succeed when the message is the first line of the
    // log, where no earlier line supplies one.
    EXPECT_TRUE(("\n" + log.text()).find(line) != std::string::npos) << log.text();
}

// Flag keys checked for their default, both letters, the words yes and no, and a refused word.
// Unlike the integer keys above, all of them report what they refuse, so the error number after
// "maybe" is the warning in every row.
TEST(ValueRules, FlagKeysWithTheirDefaultsAndWordForms) {
    struct {
        const char *key;
        size_t offset;
        int def;
        // False means more than not tested: for such a key "yes" must be refused with a message.
        bool words;          /* yes and no are taken too */
        const char *message; /* for the value "maybe", ending at line 6 */
        int level;
        // Usually the same as the default. AR_ACCESS_CHECK and PERSIST_LIVE_CONFIG thus hold 1
        // after a refusal, and the keys with default 0 fall back from the earlier 1 to 0.
        int afterBad; /* PARAM_KEEP: the earlier section's 1 stays */
    } rows[] = {
#define FLAG(key, member) key, offsetof(parameterInfo, member)
        {FLAG("TRACK_ELIGIBLE_PENDINFO", trackEligiblePendinfo), 0, true,
         "incorrect value <maybe> for the keyword TRACK_ELIGIBLE_PENDINFO; ignored", LOG_ERR, 0},
        {FLAG("NOQ_SORT_BY_SUBMIT_TIME", noqSortBySubmitTime), 0, false,
         " in the Parameters section ending at line 6: Value <maybe> for NOQ_SORT_BY_SUBMIT_TIME is not "
         "valid. "
         "Ignoring NOQ_SORT_BY_SUBMIT_TIME.",
         LOG_WARNING, 0},
        {FLAG("JOB_ARRAY_EVENTS_COMBINE", jobArrayEventsCombine), 0, false,
         "You specified an incorrect value <maybe> for the keyword JOB_ARRAY_EVENTS_COMBINE. Y or N are "
         "valid "
         "values. This parameter will be ignored",
         LOG_ERR, 0},
        {FLAG("LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL", logJobSignalForHostUnavail), 0, false,
         "Value <maybe> for keyword LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL is not recognized. "
         "LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL is ignored.",
         LOG_WARNING, 0},
        {FLAG("DISABLE_STREAM_METRIC_LOG", disableStreamMetricLog), 0, false,
         "Value <maybe> for keyword DISABLE_STREAM_METRIC_LOG is not recognized. DISABLE_STREAM_METRIC_LOG "
         "is "
         "ignored.",
         LOG_WARNING, 0},
        {FLAG("JRETUNE_DUPLICATE_UNIX_UG", jretuneDuplicateUnixUg), 0, false,
         "incorrect value <maybe> for the keyword JRETUNE_DUPLICATE_UNIX_UG; ignored", LOG_ERR, PARAM_KEEP},
        {FLAG("PERSIST_LIVE_CONFIG", persistLiveConf), 1, true,
         "You specified an incorrect value <maybe> for the keyword PERSIST_LIVE_CONFIG. Y/Yes or N/No are "
         "valid "
         "values. This parameter will be ignored",
         LOG_ERR, 1},
        {FLAG("ENFORCE_SECURE_PATH", enforceSecurePath), 0, true,
         " in the Parameters section ending at line 6: Value <maybe> for ENFORCE_SECURE_PATH is not valid. "
         "Setting value to N.",
         LOG_WARNING, 0},
        {FLAG("AR_RUNLIMIT_CHECK", arRunlimitCheck), 0, false,
         "AR_RUNLIMIT_CHECK value <maybe> unrecognizable; ignored", LOG_ERR, 0},
        {FLAG("AR_ACCESS_CHECK", arAccessCheck), 1, false,
         "AR_ACCESS_CHECK value <maybe> unrecognizable; ignored", LOG_ERR, 1},
        {FLAG("ENABLE_GPU_HIST_RUN_TIME", enableGpuHistRunTime), 0, false,
         "unrecognizable value <maybe> for the keyword ENABLE_GPU_HIST_RUN_TIME; feature disabled", LOG_ERR,
         0},
        {FLAG("GPU_REQ_MERGE", gpuReqMerge), 0, false,
         " in the Parameters section ending at line 6: Value <maybe> for GPU_REQ_MERGE is not valid. Setting "
         "value to N.",
         LOG_WARNING, 0},
        {FLAG("SHARE_HOSTS_FOR_COMPOUND_RESREQ", shareHostsForCompoundResreq), 0, false,
         "unrecognizable value <maybe> for the keyword SHARE_HOSTS_FOR_COMPOUND_RESREQ; feature disabled",
         LOG_ERR, 0},
        {FLAG("SIMPLIFIED_GUARANTEE", simplifiedGuarantee), 0, false,
         "SIMPLIFIED_GUARANTEE value <maybe> unrecognizable; ignored", LOG_ERR, 0},
        {FLAG("RSV_PREFER_GPU_HOSTS", rsvPreferGpuHosts), 0, false,
         "unrecognizable value <maybe> for the keyword RSV_PREFER_GPU_HOSTS; feature disabled", LOG_ERR, 0},
        {FLAG("SAME_JOB_AFFINITY", sameJobAffinity), 0, false,
         "Unrecognizable value <maybe> for the keyword SAME_JOB_AFFINITY; feature disabled", LOG_ERR, 0},
        {FLAG("GLOBAL_LIMITS", globalLimits), 0, false,
         "Unrecognizable value <maybe> for the keyword GLOBAL_LIMITS; feature disabled", LOG_ERR, 0},
        {FLAG("DEFAULT_RC_ACCOUNT_PER_PROJECT", defaultRcAccountPerProject), 0, false,
         "Unrecognizable value <maybe> for the keyword DEFAULT_RC_ACCOUNT_PER_PROJECT; feature disabled",
         LOG_ERR, 0},
        {FLAG("ENABLE_RC_ACCOUNT_REQUEST_BY_USER", enableRcAccountRequestByUser), 0, false,
         "Unrecognizable value <maybe> for the keyword ENABLE_RC_ACCOUNT_REQUEST_BY_USER; feature disabled",
         LOG_ERR, 0},
#undef FLAG
    };
    for (auto &r : rows) {
        std::string key = r.key;
        // Shortens the expected field to its number. It refers to the current row, so it can be
        // used only within this turn of the loop.
        auto is = [&](int v) { return Field{PK_INT, r.offset, (double)v, nullptr, r.key}; };
        runCase({"HUB_SLEEP_TIME = 1", {is(r.def)}, {}, 0});
        runCase({key + " = Y", {is(1)}, {}, 0});
        // For AR_ACCESS_CHECK and PERSIST_LIVE_CONFIG, whose default is 1, this is the read that
        // shows a change; for the others it is the Y above.
        runCase({key + " = n", {is(0)}, {}, 0});
        // Keys that take words must treat them like the letters, without a message. For the others
        // the same word is a mistake.
        if (r.words) {
            runCase({key + " = Yes", {is(1)}, {}, 0});
            runCase({key + " = no", {is(0)}, {}, 0});
        } else {
            // There is one section here and no earlier value, so a key that keeps its field shows
            // its default. The expected text is just the quoted word, because the message of the
            // row was written for "maybe".
            runCase({key + " = yes",
                     {is(r.afterBad == PARAM_KEEP ? r.def : r.afterBad)},
                     {{"<yes>", r.level}},
                     kWarn});
        }
        // The earlier y leaves a 1 behind. JRETUNE_DUPLICATE_UNIX_UG keeps it, while
        // TRACK_ELIGIBLE_PENDINFO goes back to 0.
        runCase({key + " = y" + kTwoSections + key + " = maybe",
                 {is(r.afterBad == PARAM_KEEP ? 1 : r.afterBad)},
                 {{r.message, r.level}},
                 kWarn});
    }
}

// Covers the keys that fit neither table: one that is only reported as obsolete, whatever well
// formed value it has, and the floating point factors.
TEST(ValueRules, ObsoleteAndNumberKeys) {
    // No field is checked, as the key has no effect beyond its message. Even the valid looking Y
    // sets the warning number.
    runCase({"RESIZABLE_JOBS_CMPND_RESREQ = Y",
             {},
             {{head() + "RESIZABLE_JOBS_CMPND_RESREQ is obsolete. This parameter will be ignored.", LOG_ERR}},
             kWarn});
    // 0.5 is exact in binary, so the float member can be compared without a tolerance.
    runCase({"GPU_RUN_TIME_FACTOR = 0.5", {FLT_IS(gpuRunTimeFactor, 0.5)}, {}, 0});
    // The refused -2 leaves the 0.5 of the earlier section in place and doesn't bring back the
    // default -1. The conversion to std::string is needed because a literal and a char pointer
    // can't be joined with +.
    runCase({"GPU_RUN_TIME_FACTOR = 0.5" + std::string(kTwoSections) + "GPU_RUN_TIME_FACTOR = -2",
             {FLT_IS(gpuRunTimeFactor, 0.5)},
             {{"Value <-2> of GPU_RUN_TIME_FACTOR is not a positive number; ignored", LOG_ERR}},
             kWarn});
    // With both keys absent the two factors differ in how they say "not given": gpuRunTimeFactor
    // is -1 and fwdJobFactor is kNotSetF.
    runCase({"HUB_SLEEP_TIME = 1", {FLT_IS(gpuRunTimeFactor, -1.0), FLT_IS(fwdJobFactor, kNotSetF)}, {}, 0});
}

} // namespace keys237on

} // namespace
