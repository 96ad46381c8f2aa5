/* The Parameters keys with indexes 130 to 236: what each one stores, what it
 * logs for a bad value, at which level, the batch error number left after
 * the read, and the keys that read what another key left. */
#include "batch/tvq.conf/tvq.paramkeys.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// The error number expected whenever the read had something to object to. Notices, warnings and
// errors in the log all leave this same number, so a case tells them apart by the level beside its
// text. A read with no complaint is expected to leave 0. A few refusals have no text and still
// leave this number, so an empty log list alone does not imply 0.
const int kWarn = TVQE_CONF_WARNING;
/* A section, then a second one whose End line is line 6. */
const std::string kNextSection = "\nEnd Parameters\nBegin Parameters\n";

/* ---- Keys of the shared rules ---- */

/* An integer key: a value it stores, a value it refuses with the text
 * after the head, and what the refusal leaves (PARAM_KEEP: the field as it
 * was). */
struct IntRow {
    // Carries the key, the kind, the place of the field in the record and the field's default. The
    // default is what a refused value must leave when the key keeps its field and no earlier
    // section has set it.
    RuleRow row;
    const char *good;
    // A double, so that integer and floating fields can be described in the same way. It holds
    // every 32-bit integer exactly, which matters for 2147483646, the largest value in the table.
    double stored;
    const char *bad;
    // May be only the start of what the reader logs: the row of VELMOT_REQUEUE_LIMIT stops at
    // "must be an integer greater". The loop puts the head in front, so this text has to begin
    // right after the head.
    const char *message;
    int level;
    // Either PARAM_KEEP or the exact value the reader writes on a refusal. The two differ only
    // when an earlier section has set the field, which is why the loop needs its third read.
    int fail;
};

// Drives each row through three reads: the good value alone, the bad value alone, and the bad
// value in a section after the good one. The second read cannot tell "left alone" from "reset to
// the default", since both give the default. The third can, because the field then holds the good
// value when the refusal happens.
TEST(ParamKeysTo236, IntegerKeys) {
    const int keep = PARAM_KEEP;
    // Where a key has a limit of its own, the pair of values sits right at it: 100 is stored and
    // 101 refused for THRESHOLD_JOBS_DISPATCHED_PER_SESSION, 10000 and 10001 for
    // ADVRSV_USER_LIMIT, 1000 and 1001 for MAX_CONCURRENT_QUERY. Elsewhere 2147483646 is the
    // largest value taken and 2147483647 is refused. The texts repeat the reader's wording to the
    // letter, including the two blanks before the 1 for MAX_JOB_REQUEUE, so tidying one here
    // without the reader breaks the match.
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
    // A new integer key that follows the shared rules needs only a row above. One whose result
    // depends on another key, or that fills two fields, belongs in the tables of single cases
    // further down.
    for (const IntRow &r : rows) {
        std::string key = r.row.key;
        // With no earlier section, a kept field still has its default. For CLEAN_PERIOD_DONE,
        // which keeps, this gives the default 0; for MAX_EVENT_STREAM_FILE_NUMBER, which writes
        // its own value, it gives 10. For ZQ_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS it gives kNotSet
        // although the default is -1.
        double refused = r.fail == keep ? r.row.def : r.fail;
        // A value that is taken must leave the log empty and the error number at 0, so a reader
        // that stores the value but also complains fails here.
        runCase({key + " = " + r.good, {fieldOf(r.row, r.stored)}, {}, 0});
        runCase({key + " = " + r.bad, {fieldOf(r.row, refused)}, {{head() + r.message, r.level}}, kWarn});
        /* After an accepted value of an earlier section. */
        runCase({key + " = " + r.good + kNextSection + key + " = " + r.bad,
                 {fieldOf(r.row, r.fail == keep ? r.stored : r.fail)},
                 {{head(6) + r.message, r.level}},
                 kWarn});
    }
}

/* A flag key and its text for the value "maybe" (none: silent), which
 * leaves the field as fail says (PARAM_KEEP: as it was). */
struct FlagRow {
    RuleRow row;
    // Null for a key that passes over an unknown word in silence. Such a key must also leave the
    // error number at 0, so this pointer decides both the expected log and the expected number.
    const char *message;
    int level;
    // Not always the default: ZQ_HOST_DEFRAG_ACCT_DISABLE starts at -1, but an unknown word leaves
    // 0. For a key that keeps its field the result is 1, because the loop sets the flag in the
    // section before.
    int fail;
    // True only for keys that accept the words as well as the letters. Setting it adds two reads,
    // in mixed case, for the row; leaving it false does not by itself test that the words are
    // refused.
    bool longForms; /* yes and no are taken too */
};

// Uses one unknown word, "maybe", for every flag, so that the texts in the rows differ only by key
// and wording. Clearing and refusing are both tried on a flag that an earlier section has switched
// on, since many of these flags default to 0 and a read that did nothing would otherwise look
// right.
TEST(ParamKeysTo236, FlagKeys) {
    const int keep = PARAM_KEEP;
    // Three outcomes for an unknown word are mixed here: the flag stays as it was
    // (STRICT_UG_CONTROL), it goes off (SIM_CPU_FACTOR), or it goes on (USE_SUSP_SLOTS, with a
    // default of 1). The text is no guide to which: "ignored" appears with all three.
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
        // The capital letter is tried for switching on and the small one in the next read, so both
        // spellings of y are covered for each key.
        runCase({key + " = Y", {fieldOf(r.row, 1)}, {}, 0});
        // The first section sets 1, so the 0 expected at the end can only come from the n in the
        // second section. With n alone, a key with default 0 would pass even if n were never
        // looked at.
        runCase({key + " = y" + kNextSection + key + " = n", {fieldOf(r.row, 0)}, {}, 0});
        // The same pair of reads with words instead of letters. YES and No are spelled in
        // different cases on purpose, as the match must not depend on case.
        if (r.longForms) {
            runCase({key + " = YES", {fieldOf(r.row, 1)}, {}, 0});
            runCase({key + " = y" + kNextSection + key + " = No", {fieldOf(r.row, 0)}, {}, 0});
        }
        std::vector<Logged> logged;
        // The null test has to come first: adding a null pointer to a string is undefined. For
        // IGNORE_HOSTNAME_CHECK the list stays empty, and the read below then expects no log text
        // and the number 0.
        if (r.message) logged.push_back({head(6) + r.message, r.level});
        // The flag is 1 when "maybe" arrives. A key that keeps its field therefore ends at 1, as
        // ENFORCE_UG_TREE does, and the others end at the value in their row, such as 0 for
        // RUN_TIME_DECAY.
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

// Text keys without checks of their own: the value is stored with its inner blank, so "a b" stays
// one text and is not cut at the first word.
TEST(ParamKeysTo236, TextKeys) {
    const RuleRow texts[] = {
        RULE_ROW("DEFAULT_USER_GROUP", PK_STR, defaultUserGroup, 0),
        RULE_ROW("NOQ_RESOURCE_MATCHING_CRITERIA", PK_STR, noqResourceMatchingCriteria, 0),
    };
    // The field is put together by hand because the helper used for the number rows takes a
    // number, while here the expected content is a text. The number slot is 0 and plays no part
    // for a text field.
    for (const RuleRow &r : texts)
        runCase({std::string(r.key) + " = a b", {Field{PK_STR, r.offset, 0, "a b", r.key}}, {}, 0});
}

/* ---- Keys of their own ---- */

TEST(ParamKeysTo236, KeysOneHundredThirtyToOneHundredSixtyFive) {
    // One name on each side of the length limit, counting the leading slash: 511 characters are
    // stored, 512 are refused as too long. Both start with a slash and hold no double slash, so
    // only the length can be the cause of a refusal.
    const std::string group511 = "/" + std::string(510, 'g'), group512 = "/" + std::string(511, 'g');
    // Two keys here add up numbers by word. For PREEMPT_JOBTYPE, exclusive gives 1 and backfill
    // adds 2, so "EXCLUSIVE FOO backfill" gives 3: only the unknown word is dropped.
    // NOQ_PLUGIN_SCHEDULE_ENHANCE is stricter: one unknown word or a forbidden pair drops the
    // whole line and leaves 0, even after a good earlier section. HIGH_QUEUE_PRIORITY alone gives
    // 6, its own 4 plus the 2 of COUNT_PREEMPTABLE, which is switched on with it and reported as a
    // notice.
    const KeyCase cases[] = {
        {"DEFAULT_JOBGROUP = /proj/a", {STR_IS(defaultJobgroup, "/proj/a")}, {}, 0},
        {"DEFAULT_JOBGROUP = " + group511, {STR_IS(defaultJobgroup, group511.c_str())}, {}, 0},
        {"DEFAULT_JOBGROUP = " + group512,
         {STR_IS(defaultJobgroup, nullptr)},
         {{head() + "DEFAULT_JOBGROUP value <" + group512 + "> is too long; ignored", LOG_ERR}},
         kWarn},
        {"DEFAULT_JOBGROUP = proj//a",
         {STR_IS(defaultJobgroup, nullptr)},
         {{head() + "DEFAULT_JOBGROUP value <proj//a> is bad Job Group name; ignored", LOG_ERR}},
         kWarn},
        /* The older limit name fills the limit until the newer one says
         * otherwise; a bad newer value leaves the older one's. */
        {"VELMOT_MAX_RUNTIME = 5\nVELMOT_MAX_RUNLIMIT = 7", {INT_IS(velmotMaxRuntime, 7)}, {}, 0},
        {"VELMOT_MAX_RUNTIME = 5\nVELMOT_MAX_RUNLIMIT = x",
         {INT_IS(velmotMaxRuntime, 5)},
         {{head(4) +
               "Value <x> of VELMOT_MAX_RUNLIMIT must be an integer greater than or equal to 0 and less than "
               "2147483647",
           LOG_WARNING}},
         kWarn},
        {"VELMOT_MAX_RUNTIME = -3",
         {INT_IS(velmotMaxRuntime, kNotSet)},
         {{"\tdo_Param: File ", LOG_WARNING},
          {head() + "Value <-3> of VELMOT_MAX_RUNLIMIT must be an integer greater than or equal to 0 and "
                    "less than "
                    "2147483647",
           LOG_WARNING}},
         kWarn},
        /* A limit from an earlier section is not replaced by the older name. */
        {"VELMOT_MAX_RUNLIMIT = 9" + kNextSection + "VELMOT_MAX_RUNTIME = 4",
         {INT_IS(velmotMaxRuntime, 9)},
         {},
         0},
        {"VELMOT_MAX_RUNLIMIT = 9" + kNextSection + "VELMOT_MAX_RUNTIME = bad",
         {INT_IS(velmotMaxRuntime, 9)},
         {},
         0},
        {"PREEMPT_JOBTYPE = EXCLUSIVE FOO backfill",
         {INT_IS(preemptJobtype, 3)},
         {{head() + "the value <FOO> for keyword <PREEMPT_JOBTYPE> is not valid.  Value ignored.", LOG_ERR}},
         kWarn},
        {"PREEMPT_JOBTYPE = EXCLUSIVEX",
         {INT_IS(preemptJobtype, 0)},
         {{"the value <EXCLUSIVEX> for keyword <PREEMPT_JOBTYPE> is not valid.", LOG_ERR}},
         kWarn},
        /* Each section starts the types over. */
        {"PREEMPT_JOBTYPE = AFFINITY" + kNextSection + "PREEMPT_JOBTYPE = exclusive",
         {INT_IS(preemptJobtype, 1)},
         {},
         0},
        {"JOB_GROUP_CLEAN = all", {INT_IS(jobGroupClean, 2)}, {}, 0},
        {"JOB_GROUP_CLEAN = Y", {INT_IS(jobGroupClean, 1)}, {}, 0},
        {"JOB_GROUP_CLEAN = all" + kNextSection + "JOB_GROUP_CLEAN = some",
         {INT_IS(jobGroupClean, 0)},
         {{head(6) + "value <some> for the keyword JOB_GROUP_CLEAN must be Y or N or ALL; parameter ignored",
           LOG_ERR}},
         kWarn},
        /* Expiry needs run times kept without an hour window. */
        {"EXPIRED_TIME = 10",
         {INT_IS(expiredTime, -1)},
         {{head() + "when ENABLE_HIST_RUN_TIME=n or HIST_HOURS!=0, EXPIRED_TIME is ignored.", LOG_ERR}},
         kWarn},
        {"ENABLE_HIST_RUN_TIME = y\nHIST_HOURS = 0\nEXPIRED_TIME = 10", {INT_IS(expiredTime, 10)}, {}, 0},
        {"ENABLE_HIST_RUN_TIME = y\nHIST_HOURS = 5\nEXPIRED_TIME = 10",
         {INT_IS(expiredTime, -1)},
         {{"EXPIRED_TIME is ignored.", LOG_ERR}},
         kWarn},
        {"ENABLE_HIST_RUN_TIME = y\nHIST_HOURS = 0\nEXPIRED_TIME = 0",
         {INT_IS(expiredTime, -1)},
         {{"Value <0> of EXPIRED_TIME is not a positive integer between 1 and 2147483646. Ignored",
           LOG_WARNING}},
         kWarn},
        {"PRIVILEGED_USER_FORCE_JCANCEL = Y", {INT_IS(privilegedUserForceJcancel, 1)}, {}, 0},
        {"PRIVILEGED_USER_FORCE_JCANCEL = yes", {INT_IS(privilegedUserForceJcancel, 0)}, {}, 0},
        {"PRIVILEGED_USER_FORCE_JCANCEL = y" + kNextSection + "PRIVILEGED_USER_FORCE_JCANCEL = n",
         {INT_IS(privilegedUserForceJcancel, 1)},
         {},
         0},
        /* Index 152 comes after index 17 and fills its field. */
        {"MAX_PREEXEC_RETRY = 5\nREMOTE_MAX_PREEXEC_RETRY = 3", {INT_IS(maxPreexecRetry, 3)}, {}, 0},
        {"MAX_PREEXEC_RETRY = 5\nREMOTE_MAX_PREEXEC_RETRY = 0",
         {INT_IS(maxPreexecRetry, 5)},
         {{"Value <0> of REMOTE_MAX_PREEXEC_RETRY is not a positive integer between 1 and 2147483646; "
           "ignored",
           LOG_ERR}},
         kWarn},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = HIGH_QUEUE_PRIORITY",
         {INT_IS(noqSchedulingEnhance, 6)},
         {{"do_Param: File /", LOG_NOTICE},
          {" ending at line 3: if any one of HIGH_QUEUE_PRIORITY, PREEMPTABLE_QUEUE_PRIORITY or "
           "PENDING_WHEN_NOSLOTS is set, COUNT_PREEMPTABLE is automatically set.",
           LOG_NOTICE}},
         kWarn},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = count_preemptable pending_when_noslots preemptable_queue_priority",
         {INT_IS(noqSchedulingEnhance, 2 + 16 + 8)},
         {},
         0},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = RESOURCE_ONLY", {INT_IS(noqSchedulingEnhance, 1)}, {}, 0},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = DYN_CLUSTER_WEIGHTING", {INT_IS(noqSchedulingEnhance, 32)}, {}, 0},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = RESOURCE_ONLY COUNT_PREEMPTABLE",
         {INT_IS(noqSchedulingEnhance, 0)},
         {{" ending at line 3: RESOURCE_ONLY cannot be used with other NOQ_PLUGIN_SCHEDULE_ENHANCE settings. "
           "Line "
           "ignored.",
           LOG_ERR}},
         kWarn},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = DYN_CLUSTER_WEIGHTING HIGH_QUEUE_PRIORITY",
         {INT_IS(noqSchedulingEnhance, 0)},
         {{" ending at line 3: DYN_CLUSTER_WEIGHTING cannot be used with other NOQ_PLUGIN_SCHEDULE_ENHANCE "
           "settings. Line ignored.",
           LOG_ERR}},
         kWarn},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = HIGH_QUEUE_PRIORITY" + kNextSection +
             "NOQ_PLUGIN_SCHEDULE_ENHANCE = COUNT_PREEMPTABLE OTHER",
         {INT_IS(noqSchedulingEnhance, 0)},
         {{" ending at line 6: NOQ_PLUGIN_SCHEDULE_ENHANCE value <OTHER> is not valid; Line ignored",
           LOG_ERR}},
         kWarn},
        {"NOQ_PLUGIN_UPDATE_INTERVAL = 0", {INT_IS(noqUpdateInterval, 0)}, {}, 0},
        {"NOQ_PLUGIN_UPDATE_INTERVAL = 30" + kNextSection + "NOQ_PLUGIN_UPDATE_INTERVAL = -1",
         {INT_IS(noqUpdateInterval, 30)},
         {{" ending at line 6: Value <-1> of NOQ_PLUGIN_UPDATE_INTERVAL is not zero or a positive integer.",
           LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

// Shows three outcomes for a directory: taken, taken with a complaint, and refused. The middle one
// is easy to break, since the log and the error number look like those of a refusal while the
// field is still filled.
TEST(ParamKeysTo236, VelmotAccountingDirectory) {
    // A real directory is needed because the reader looks at the file system: the same kind of
    // path gives no message when it exists and a message when it does not.
    tqtest::TempDir d;
    // The closing slash is written in the file but must not be in the stored path, so code that
    // appends "/name" to the field gets a single slash.
    runCase({"VELMOT_ACCT_DIR = " + d.path + "/", {STR_IS(velmotAcctDir, d.path.c_str())}, {}, 0});
    /* A directory that velmot is still to make is kept, with a reminder. */
    std::string later = d.path + "/later";
    // The path is absolute but nothing exists there. The field gets the path all the same,
    // together with an error text and the warning number, so a caller must not take that number to
    // mean that the field is empty.
    runCase(
        {"VELMOT_ACCT_DIR = " + later,
         {STR_IS(velmotAcctDir, later.c_str())},
         {{head() + "Value <" + later +
               "> of VELMOT_ACCT_DIR must be an absolute directory path to an existing directory. Make sure "
               "the velmot accounting directory exists before running velmot.",
           LOG_ERR}},
         kWarn});
    // A relative path is refused outright, and the good directory of the earlier section goes with
    // it: the field ends null and does not fall back to the first value.
    runCase({"VELMOT_ACCT_DIR = " + d.path + kNextSection + "VELMOT_ACCT_DIR = relative/dir",
             {STR_IS(velmotAcctDir, nullptr)},
             {{head(6) + "Value <relative/dir> of VELMOT_ACCT_DIR not valid; ignored", LOG_ERR}},
             kWarn});
}

// The key has two results that must agree: the text in the record and a list of types kept outside
// it, whose length getCUNumTypes returns. Each read here is followed by a look at one or both,
// because a refusal has to clear the two together.
TEST(ParamKeysTo236, ComputeUnitTypes) {
    // One name may carry a closing exclamation mark. The mark stays in the stored text and does
    // not count as a forbidden special character, unlike the @ in a refused list below.
    runCase({"COMPUTE_UNIT_TYPES = enclosure rack!", {STR_IS(computeUnitTypes, "enclosure rack!")}, {}, 0});
    // Two words give two types. The count comes from state that outlives the read, so it always
    // speaks of the most recent one.
    EXPECT_EQ(getCUNumTypes(), 2);
    // The longest name allowed and one character more: 59 characters are stored, 60 are refused.
    // The long one is placed second in its list, so the check must reach names after the first.
    const std::string name60(60, 't'), name59(59, 't');
    // Every list starts with a good name and fails on a later one, or on the relation between
    // names. In "rack! enclosure!" each name would do alone; the second mark is what is refused,
    // and the text names enclosure! and not rack!.
    const struct {
        std::string value;
        std::string message; /* after "do_Param: File <file> at line 3: " */
    } refused[] = {
        {"rack enclosure rack",
         "You specified a compute unit type name <rack> more than once for the parameter COMPUTE_UNIT_TYPES. "
         "Ignoring line."},
        {"rack en@closure",
         "The compute unit name <en@closure> is not valid. No special characters are allowed. "
         "Ignoring line."},
        {"rack! enclosure!", "The compute unit name <enclosure!> is not valid. Ignoring line."},
        {"rack " + name60,
         "compute unit type name <" + name60 +
             "> is too long; the number of characters must be less than or equal to 59. Ignoring "
             "line."},
    };
    for (const auto &r : refused) {
        /* A refused list takes the types of an earlier section away too. */
        runCase({"COMPUTE_UNIT_TYPES = rack" + kNextSection + "COMPUTE_UNIT_TYPES = " + r.value,
                 {STR_IS(computeUnitTypes, nullptr)},
                 {{" at line 6: " + r.message, LOG_ERR}},
                 kWarn});
        // Checks the list outside the record, which the field check cannot see. If a refusal
        // cleared only the text, the count would still be 1 from the first section. The value is
        // added to the failure output because all rows share this line.
        EXPECT_EQ(getCUNumTypes(), 0) << r.value;
    }
    // The accepted side of the length limit. It also shows that the key works again after the
    // refusals above have emptied the list.
    runCase({"COMPUTE_UNIT_TYPES = " + name59, {STR_IS(computeUnitTypes, name59.c_str())}, {}, 0});
    /* Blanks only, possible between parentheses. */
    runCase({"COMPUTE_UNIT_TYPES = (  )",
             {STR_IS(computeUnitTypes, nullptr)},
             {{"of <COMPUTE_UNIT_TYPES> : ignored;", LOG_ERR}},
             kWarn});
}

/* FAIRSHARE_ADJUSTMENT_FACTOR reads the raw forward job factor of its
 * section, and passes its value on to the pending-job forward factor,
 * which its own key overrides later in the table. */
TEST(ParamKeysTo236, FairshareAdjustmentAndForwardFactors) {
    // This is a global and not a field of the record, so it keeps its value from one read to the
    // next and from one test to the next. It is set to 0 here so that the 0.5 expected below can
    // only come from the read that follows.
    ParamadjustFactor = 0;
    runCase({"FAIRSHARE_ADJUSTMENT_FACTOR = 0.5",
             {FLT_IS(fairshareAdjustmentFactor, 0.5), FLT_IS(fwdPendJobFactor, 0.5)},
             {},
             0});
    // Comparing floats with == is fine for this value: 0.5 is a power of two and has no rounding
    // error. The same holds for the 0.25 below; a value such as 0.1 would need a tolerance or the
    // same float literal.
    EXPECT_EQ(ParamadjustFactor, 0.5f);
    runCase({"FAIRSHARE_ADJUSTMENT_FACTOR = 0.5\nFWD_PEND_JOB_FACTOR = 3",
             {FLT_IS(fairshareAdjustmentFactor, 0.5), FLT_IS(fwdPendJobFactor, 3)},
             {},
             0});
    /* A pending-job factor taken over from RUN_JOB_FACTOR only when no key
     * set it. */
    runCase({"RUN_JOB_FACTOR = 2.5\nFAIRSHARE_ADJUSTMENT_FACTOR = 0.25",
             {FLT_IS(fwdPendJobFactor, 0.25), FLT_IS(runJobFactor, 2.5)},
             {},
             0});
    // The global follows the adjustment factor and not RUN_JOB_FACTOR. The pending-job factor is
    // 0.25 as well: the adjustment factor reached it first, so the 2.5 of RUN_JOB_FACTOR was not
    // taken over.
    EXPECT_EQ(ParamadjustFactor, 0.25f);
    runCase(
        {"FAIRSHARE_ADJUSTMENT_FACTOR = -1",
         {FLT_IS(fairshareAdjustmentFactor, kNotSetF), FLT_IS(fwdPendJobFactor, kNotSetF)},
         {{head() + "Value <-1> of FAIRSHARE_ADJUSTMENT_FACTOR is not a positive number; ignored", LOG_ERR}},
         kWarn});
    // The refused -1 resets both fields of the record to "not set" but does not touch the global,
    // which still holds the 0.25 of the read before. Code that uses the global cannot tell from it
    // whether the last read set a factor.
    EXPECT_EQ(ParamadjustFactor, 0.25f); /* a new read keeps it */
}

// Covers the two keys in one section. A usable forward factor takes over the adjustment field,
// while the pending-job factor still gets the adjustment value that was written. So one line of
// the file is reported as ignored and yet leaves a trace in another field.
TEST(ParamKeysTo236, ForwardJobFactorDisplacesTheAdjustmentFactor) {
    bool haveForwardKey = false;
    // The key is looked up by name, since its index is not fixed by this test. Without a row for
    // it the reader could not act on the line, and the expectations below would fail for a reason
    // that has nothing to do with the rule under test.
    for (int i = 0; i < numParamKeys; i++)
        haveForwardKey = haveForwardKey || strcmp(paramKeys[i].key, "FWD_JOB_FACTOR") == 0;
    // GTEST_SKIP leaves the test body at once, so nothing below runs and the global factor is not
    // changed.
    if (!haveForwardKey) GTEST_SKIP() << "FWD_JOB_FACTOR is not in the table yet";
    // Needed for the check after the first read: that check expects 0, meaning "not written", and
    // an earlier test may have left 0.25 or another value here.
    ParamadjustFactor = 0;
    runCase({"FAIRSHARE_ADJUSTMENT_FACTOR = 0.5\nFWD_JOB_FACTOR = 2",
             {FLT_IS(fairshareAdjustmentFactor, 2), FLT_IS(fwdPendJobFactor, 0.5), FLT_IS(fwdJobFactor, 2)},
             {{head(4) + "Value <0.5> of FAIRSHARE_ADJUSTMENT_FACTOR is not compatible with FWD_JOB_FACTOR; "
                         "ignored",
               LOG_ERR}},
             kWarn});
    // Still 0, so the displaced 0.5 was not copied to the global. Only an adjustment factor that
    // is really in force gets there, as the next read shows.
    EXPECT_EQ(ParamadjustFactor, 0.0f);
    /* A forward factor that is no number does not count. */
    runCase({"FWD_JOB_FACTOR = x\nFAIRSHARE_ADJUSTMENT_FACTOR = 0.5",
             {FLT_IS(fairshareAdjustmentFactor, 0.5)},
             {{"Value <x> of FWD_JOB_FACTOR", LOG_ERR}},
             kWarn});
    // With x as the forward value there is no conflict, so the adjustment factor counts as if it
    // stood alone and reaches the global. The lines are also in the opposite order from the first
    // read, and the log holds a complaint about the forward key only.
    EXPECT_EQ(ParamadjustFactor, 0.5f);
}

// Two keys with different names share one field, and the value is a list of exit codes that is
// checked word by word. A bad word does not empty the list: "3 300" leaves "3", with an error
// logged, since an exit status does not go above 255.
TEST(ParamKeysTo236, PreExecutionExitValues) {
    // The field is named after the other key, the one with HOST in it. This read makes sure that
    // the key without HOST reaches the same field when it is the only one present.
    runCase({"PREEXEC_EXCLUDE_EXIT_VALUES = 1 2", {STR_IS(preexecExcludeHostExitValues, "1 2")}, {}, 0});
    /* Both keys fill one field; the later index decides. */
    runCase({"PREEXEC_EXCLUDE_HOST_EXIT_VALUES = 7\nPREEXEC_EXCLUDE_EXIT_VALUES = 1 2",
             {STR_IS(preexecExcludeHostExitValues, "7")},
             {},
             0});
    /* The check logs the bad word and hands back what it kept. */
    runCase({"PREEXEC_EXCLUDE_EXIT_VALUES = 3 300",
             {STR_IS(preexecExcludeHostExitValues, "3")},
             {{"requeueEValuesCheck: File /", LOG_ERR}},
             kWarn});
}

// Keys with rules of their own, many of them tried with a good value in a first section and a bad
// one in a second. What is left then differs by key: ENABLE_DIAGNOSE keeps "query",
// DIAGNOSE_LOGDIR loses its path, and JLIST_RES_REQ_DISPLAY falls back to "brief".
TEST(ParamKeysTo236, KeysOneHundredSixtySixToOneHundredNinetyNine) {
    // QZ_RES_RATIO takes a default factor first and then factor/cluster pairs. "2 3/c1 1.5/c1"
    // becomes "2 3/c1": the second entry for c1 is dropped and the rest stays. Tabs and double
    // blanks come out as single blanks. A wrong shape, or a factor below 1.0, drops the whole
    // value. XMEMBERS_UPDATE_INTERVAL fills two fields: 30m gives 30 with unit 1, and a plain 2
    // gives unit 0. Only a small m counts. Backslashes in DEFAULT_JOB_CWD are doubled for C++; the
    // value read is /scratch/%U|\\srv\share.
    const KeyCase cases[] = {
        {"NO_PREEMPT_INTERVAL = 0", {INT_IS(noPreemptInterval, 0)}, {}, 0},
        {"NO_PREEMPT_INTERVAL = -4",
         {INT_IS(noPreemptInterval, -1)},
         {{head() +
               "Value <-4> of NO_PREEMPT_INTERVAL must be 0 or a positive integer; setting to the default "
               "value (0).",
           LOG_WARNING}},
         kWarn},
        {"NO_PREEMPT_INTERVAL = 5" + kNextSection + "NO_PREEMPT_INTERVAL = ten",
         {INT_IS(noPreemptInterval, -1)},
         {{"Value <ten> of NO_PREEMPT_INTERVAL must be 0 or a positive integer", LOG_WARNING}},
         kWarn},
        {"MAX_TOTAL_TIME_PREEMPT = 1", {INT_IS(maxTotalTimePreempt, 1)}, {}, 0},
        {"MAX_TOTAL_TIME_PREEMPT = 0",
         {INT_IS(maxTotalTimePreempt, -1)},
         {{head() +
               "Value <0> of MAX_TOTAL_TIME_PREEMPT must be a positive integer; setting to the default value "
               "(largest allowed integer).",
           LOG_WARNING}},
         kWarn},
        {"JOB_CWD_TTL = 0", {INT_IS(jobCwdTtl, 0)}, {}, 0},
        {"JOB_CWD_TTL = 12" + kNextSection + "JOB_CWD_TTL = -1",
         {INT_IS(jobCwdTtl, -1)},
         {{"do_Param: JOB_CWD_TTL must be a non-negative integer between 0 and 2147483647; ignored",
           LOG_WARNING}},
         kWarn},
        {"DEFAULT_USER_GROUP = ug1", {STR_IS(defaultUserGroup, "ug1")}, {}, 0},
        {"MOCK_PARAM_A = 1",
         {},
         {{"do_Param: File/", LOG_ERR},
          {" in section Parameters ending at line 3: Impossible cases <172>.", LOG_ERR}},
         kWarn},
        {"MOCK_PARAM_C = 1", {}, {{"Impossible cases <174>.", LOG_ERR}}, kWarn},
        {"MOCK_PARAM_B = 0",
         {},
         {{head() + "Value <0> of MOCK_PARAM_B is not a positive integer between 1 and 2147483646; ignored",
           LOG_ERR}},
         kWarn},
        {"REMOVE_HUNG_JOBS_FOR = runlimit,wait_time=3:host_unavail",
         {STR_IS(removeHungJobsForStr, "runlimit,wait_time=3:host_unavail")},
         {},
         0},
        {"REMOVE_HUNG_JOBS_FOR = runlimit" + kNextSection + "REMOVE_HUNG_JOBS_FOR = nonsense",
         {STR_IS(removeHungJobsForStr, nullptr)},
         {{head(6) + "Incorrect syntax for REMOVE_HUNG_JOBS_FOR value <nonsense>. Ignored.", LOG_ERR}},
         kWarn},
        {"QZ_RES_RATIO = 2 3/c1 1.5/c1",
         {STR_IS(qzResRatio, "2 3/c1")},
         {{"checkPerClusSlotFactor: forward slot factor <1.500000> configured for cluster <c1> in "
           "QZ_RES_RATIO is "
           "duplicate. Ignored.",
           LOG_WARNING}},
         kWarn},
        {"QZ_RES_RATIO = +2   .5e/x",
         {STR_IS(qzResRatio, nullptr)},
         {{"QZ_RES_RATIO format error", LOG_ERR}},
         kWarn},
        {"QZ_RES_RATIO = 1.5\t 3/c1  4/c2", {STR_IS(qzResRatio, "1.5 3/c1 4/c2")}, {}, 0},
        {"QZ_RES_RATIO = 3/c1",
         {STR_IS(qzResRatio, nullptr)},
         {{"do_Param: File /", LOG_ERR},
          {" in section Parameters ending line 3: value <3/c1> of QZ_RES_RATIO format error. parameter "
           "ignored",
           LOG_ERR}},
         kWarn},
        {"QZ_RES_RATIO = 2 3", {STR_IS(qzResRatio, nullptr)}, {{"format error", LOG_ERR}}, kWarn},
        {"QZ_RES_RATIO = 2 3/", {STR_IS(qzResRatio, nullptr)}, {{"format error", LOG_ERR}}, kWarn},
        {"QZ_RES_RATIO = 2 /c1", {STR_IS(qzResRatio, nullptr)}, {{"format error", LOG_ERR}}, kWarn},
        {"QZ_RES_RATIO = 2 1.2.3/c1", {STR_IS(qzResRatio, nullptr)}, {{"format error", LOG_ERR}}, kWarn},
        {"QZ_RES_RATIO = 0.5",
         {STR_IS(qzResRatio, nullptr)},
         {{"checkPerClusSlotFactor:  the default forward slot factor <0.500000> configured in QZ_RES_RATIO "
           "must "
           "not be less than 1.0.",
           LOG_WARNING},
          {" in section Parameters ending line 3: value <0.5> of QZ_RES_RATIO value error. parameter ignored",
           LOG_ERR}},
         kWarn},
        {"QZ_RES_RATIO = 2 .5/c1",
         {STR_IS(qzResRatio, nullptr)},
         {{"checkPerClusSlotFactor: forward slot factor <0.500000> configured for cluster <c1> in "
           "QZ_RES_RATIO "
           "must not be less than 1.0.",
           LOG_WARNING},
          {"value error", LOG_ERR}},
         kWarn},
        /* Index 204 comes later and shares the field. */
        {"DEP_JOBS_EVAL = 5\nEVALUATE_JOB_DEPENDENCY = 7", {INT_IS(depJobsEval, 7)}, {}, 0},
        {"DEP_JOBS_EVAL = 5\nEVALUATE_JOB_DEPENDENCY = 0",
         {INT_IS(depJobsEval, 5)},
         {{"Value <0> of <EVALUATE_JOB_DEPENDENCY> must be a positive integer between 1 and 2147483646. "
           "Ignored.",
           LOG_ERR}},
         kWarn},
        {"FWD_PEND_JOB_FACTOR = 1.5", {FLT_IS(fwdPendJobFactor, 1.5)}, {}, 0},
        {"SCHEDULER_THREADS = 4",
         {INT_IS(schedulerThreads, 0)},
         {{head() + "SCHEDULER_THREADS is not supported at current platform.", LOG_WARNING}},
         kWarn},
        {"JLIST_RES_REQ_DISPLAY = \"full\"", {STR_IS(jlistResReqDisplay, "full")}, {}, 0},
        {"JLIST_RES_REQ_DISPLAY = None", {STR_IS(jlistResReqDisplay, "None")}, {}, 0},
        {"JLIST_RES_REQ_DISPLAY = full" + kNextSection + "JLIST_RES_REQ_DISPLAY = long",
         {STR_IS(jlistResReqDisplay, "brief")},
         {{head(6) +
               "Value for JLIST_RES_REQ_DISPLAY <long> is not valid. Default value <brief> used instead",
           LOG_WARNING}},
         kWarn},
        {"JOB_SWITCH2_EVENT = y",
         {INT_IS(jobSwitch2Event, 0)},
         {{"do_Param: JOB_SWITCH2_EVENT is obsolete, use JOB_ARRAY_EVENTS_COMBINE instead.", LOG_WARNING}},
         kWarn},
        {"ENABLE_DIAGNOSE = \"QUERY\"", {STR_IS(enableDiagnose, "query")}, {}, 0},
        {"ENABLE_DIAGNOSE = query" + kNextSection + "ENABLE_DIAGNOSE = all",
         {STR_IS(enableDiagnose, "query")},
         {{head(6) + "ENABLE_DIAGNOSE value <all> unrecognizable; ignored", LOG_ERR}},
         kWarn},
        {"DIAGNOSE_LOGDIR = /", {STR_IS(diagnoseLogdir, "/")}, {}, 0},
        {"DIAGNOSE_LOGDIR = /" + kNextSection + "DIAGNOSE_LOGDIR = /nonexistent-dir",
         {STR_IS(diagnoseLogdir, nullptr)},
         {{head(6) + "Value </nonexistent-dir> of DIAGNOSE_LOGDIR not valid; ignored", LOG_ERR}},
         kWarn},
        {"XMEMBERS_UPDATE_INTERVAL = 30m",
         {INT_IS(xmembersUpdateInterval, 30), INT_IS(xmembersUpdateIntervalUnit, 1)},
         {},
         0},
        {"XMEMBERS_UPDATE_INTERVAL = 30 m",
         {INT_IS(xmembersUpdateInterval, 30), INT_IS(xmembersUpdateIntervalUnit, 1)},
         {},
         0},
        {"XMEMBERS_UPDATE_INTERVAL = 30m" + kNextSection + "XMEMBERS_UPDATE_INTERVAL = 2",
         {INT_IS(xmembersUpdateInterval, 2), INT_IS(xmembersUpdateIntervalUnit, 0)},
         {},
         0},
        /* The unit is taken even when the number is refused. */
        {"XMEMBERS_UPDATE_INTERVAL = 4" + kNextSection + "XMEMBERS_UPDATE_INTERVAL = 0m",
         {INT_IS(xmembersUpdateInterval, 4), INT_IS(xmembersUpdateIntervalUnit, 1)},
         {{head(6) +
               "When specifying hours, the value <0m> for <XMEMBERS_UPDATE_INTERVAL> must be a positive "
               "integer between 1 and 2147483646. When specifying minutes, the value <0m> for "
               "<XMEMBERS_UPDATE_INTERVAL> must be a positive integer between 1 and 2147483646 and specify "
               "the 'm' suffix. Ignored.",
           LOG_ERR}},
         kWarn},
        {"XMEMBERS_UPDATE_INTERVAL = 30M",
         {INT_IS(xmembersUpdateInterval, -1), INT_IS(xmembersUpdateIntervalUnit, 0)},
         {{"the value <30M> for <XMEMBERS_UPDATE_INTERVAL>", LOG_ERR}},
         kWarn},
        {"XMEMBERS_UPDATE_INTERVAL = m",
         {INT_IS(xmembersUpdateInterval, -1), INT_IS(xmembersUpdateIntervalUnit, 0)},
         {{"the value <m> for", LOG_ERR}},
         kWarn},
        {"DEFAULT_JOB_CWD = /scratch/%U|\\\\srv\\share",
         {STR_IS(defaultJobCwd, "/scratch/%U|\\\\srv\\share")},
         {},
         0},
        {"DEFAULT_JOB_CWD = /w" + kNextSection + "DEFAULT_JOB_CWD = rel|x",
         {STR_IS(defaultJobCwd, nullptr)},
         {{"do_Param: DEFAULT_JOB_CWD is not valid, ignored", LOG_ERR}},
         kWarn},
    };
    // The texts for MOCK_PARAM_A and MOCK_PARAM_C hold their table indexes, 172 and 174. Inserting
    // a row before them in the key table changes these two texts as well as the positions checked
    // at the end of the tests.
    for (const KeyCase &c : cases)
        runCase(c);
}

/* The keys of pending-reason reporting count only with the event stream on,
 * which an earlier index of the same section can turn on. */
TEST(ParamKeysTo236, EventStreamKeys) {
    // The default in each row is what must remain when the line is ignored: null for the text
    // keys, -1 for the two integers. A new key that depends on the event stream belongs in this
    // list as well as in the cases below.
    const RuleRow keys[] = {
        RULE_ROW("ALLOW_EVENT_TYPE", PK_STR, allowEventType, 0),
        RULE_ROW("RUNTIME_LOG_INTERVAL", PK_INT, runtimeLogInterval, -1),
        RULE_ROW("GROUP_PEND_JOBS_BY", PK_STR, groupPendJobsBy, 0),
        RULE_ROW("PENDING_REASONS_EXCLUDE", PK_STR, pendingReasonsExclude, 0),
        RULE_ROW("PENDING_TIME_RANKING", PK_STR, pendingTimeRanking, 0),
        RULE_ROW("INCLUDE_DETAIL_REASONS", PK_INT, includeDetailReasons, -1),
        RULE_ROW("PENDING_REASONS_TMP_DIR", PK_STR, pendingReasonsTmpDir, 0),
    };
    // No line switches the stream on, so each key must be refused before its value is looked at.
    // The value 10 would be valid for RUNTIME_LOG_INTERVAL, which takes 5 to 60, so the refusal
    // there cannot be blamed on the number.
    for (const RuleRow &r : keys) {
        std::string key = r.key;
        // One field description serves both kinds: an integer key is compared with its default
        // number, a text key with the null text. The key's name is the last entry.
        runCase({key + " = 10",
                 {Field{r.kind, r.offset, r.def, nullptr, r.key}},
                 {{head() + "Value of " + key +
                       " will not take effect until ENABLE_EVENT_STREAM is enabled. "
                       "Ignoring line.",
                   LOG_ERR}},
                 kWarn});
    }
    tqtest::TempDir d;
    // An existing plain file, for the case where PENDING_REASONS_TMP_DIR names something that is
    // there but is no directory.
    std::string file = d.write("plain", "x");
    const std::string on = "ENABLE_EVENT_STREAM = y\n";
    // Either side of the length limit for the text keys: 1023 characters are stored, 1024 are
    // refused and leave null.
    const std::string long1024(1024, 'g'), long1023(1023, 'g');
    // INCLUDE_DETAIL_REASONS goes to 1 on an unknown word, although it starts at -1 and the text
    // says "ignored". The word abc for RUNTIME_LOG_INTERVAL brings two complaints, one for not
    // being a number and one for the range 5 to 60; the number 61 brings only the second. In the
    // ALLOW_EVENT_TYPE texts each repeat is listed once: three JOB_NEW give two entries and the
    // plural "events", one repeat gives the singular. An unknown event, unlike a repeat, drops the
    // new list and keeps the earlier one.
    const KeyCase cases[] = {
        {on + "GROUP_PEND_JOBS_BY = user queue", {STR_IS(groupPendJobsBy, "user queue")}, {}, 0},
        {on + "PENDING_REASONS_EXCLUDE = " + long1023,
         {STR_IS(pendingReasonsExclude, long1023.c_str())},
         {},
         0},
        {on + "PENDING_TIME_RANKING = " + long1024,
         {STR_IS(pendingTimeRanking, nullptr)},
         {{head(4) + "Value <" + long1024 +
               "> of <PENDING_TIME_RANKING> length greater than 1023 characters. "
               "Ignored.",
           LOG_ERR}},
         kWarn},
        {on + "INCLUDE_DETAIL_REASONS = n", {INT_IS(includeDetailReasons, 0)}, {}, 0},
        {on + "INCLUDE_DETAIL_REASONS = x",
         {INT_IS(includeDetailReasons, 1)},
         {{head(4) + "INCLUDE_DETAIL_REASONS value <x> unrecognizable; ignored", LOG_ERR}},
         kWarn},
        {on + "RUNTIME_LOG_INTERVAL = 5", {INT_IS(runtimeLogInterval, 5)}, {}, 0},
        {on + "RUNTIME_LOG_INTERVAL = 61",
         {INT_IS(runtimeLogInterval, -1)},
         {{head(4) + "Value <61> of RUNTIME_LOG_INTERVAL isn't a positive integer between 5 and 60; ignored",
           LOG_ERR}},
         kWarn},
        {on + "RUNTIME_LOG_INTERVAL = abc",
         {INT_IS(runtimeLogInterval, -1)},
         {{head(4) + "Value <abc> of RUNTIME_LOG_INTERVAL isn't a positive integer between 1 and 2147483646; "
                     "ignored",
           LOG_ERR},
          {"Value <abc> of RUNTIME_LOG_INTERVAL isn't a positive integer between 5 and 60; ignored",
           LOG_ERR}},
         kWarn},
        {on + "PENDING_REASONS_TMP_DIR = " + d.path, {STR_IS(pendingReasonsTmpDir, d.path.c_str())}, {}, 0},
        {on + "PENDING_REASONS_TMP_DIR = " + file,
         {STR_IS(pendingReasonsTmpDir, nullptr)},
         {{head(4) + "Value <" + file +
               "> of PENDING_REASONS_TMP_DIR is not a directory; ignoring line. Default "
               "location (/tmp) is used",
           LOG_ERR}},
         kWarn},
        {on + "ALLOW_EVENT_TYPE = JOB_NEW JOB_START", {STR_IS(allowEventType, "JOB_NEW JOB_START")}, {}, 0},
        /* Repeats are reported and the value is kept as written. */
        {on + "ALLOW_EVENT_TYPE = \"JOB_NEW JOB_NEW JOB_NEW JOB_START\"",
         {STR_IS(allowEventType, "\"JOB_NEW JOB_NEW JOB_NEW JOB_START\"")},
         {{"checkEventTypes: File /", LOG_ERR},
          {" in section Parameters ending at line 4: Value <\"JOB_NEW JOB_NEW JOB_NEW JOB_START\"> of "
           "ALLOW_EVENT_TYPE contains duplicate events < JOB_NEW JOB_NEW>. Ignoring duplicate events.",
           LOG_ERR}},
         kWarn},
        {on + "ALLOW_EVENT_TYPE = JOB_START JOB_NEW JOB_START",
         {STR_IS(allowEventType, "JOB_START JOB_NEW JOB_START")},
         {{"ALLOW_EVENT_TYPE contains duplicate event < JOB_START>. Ignoring duplicate event.", LOG_ERR}},
         kWarn},
        {on + "ALLOW_EVENT_TYPE = JOB_NEW" + kNextSection + on +
             "ALLOW_EVENT_TYPE = JOB_NEW NO_SUCH JOB_START",
         {STR_IS(allowEventType, "JOB_NEW")},
         {{" ending at line 8: Value <JOB_NEW NO_SUCH JOB_START> of <ALLOW_EVENT_TYPE> contains unrecognized "
           "event <NO_SUCH>. Ignored.",
           LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

/* Keys whose value only a hosting program can judge: without its hooks
 * they are passed over, with them the reader reports the hook's verdict. */
TEST(ParamKeysTo236, VirtualMachineMemoryHooks) {
    // Both lines ask for 100, but the fields stay at 512 and 1024 with nothing logged and no error
    // number. This has to run before the hooks are installed below, as they stay in force until
    // they are taken out.
    runCase({"ZQ_VM_MEMSIZE_STEP = 100\nZQ_VMJOB_MEM_REQ = 100",
             {INT_IS(zqVmMemsizeStep, 512), I64_IS(zqVmjobMemReq, 1024)},
             {},
             0});
    /* The hooks answer the code the value names and leave a size. */
    setQgMemSizeRoundupUnitFunc([](const char *value, void *field) {
        *static_cast<int *>(field) = 256;
        // The value in the file picks the answer: "-3" makes the hook return -3, so each case can
        // ask for one result code by writing it as the value. The size left in the field is 256 in
        // each case, a number that is neither the default nor any value written.
        return atoi(value);
    });
    // The second hook writes 64 bits, matching the field it is given; the first writes an int.
    // Using the wrong width would damage the neighbouring fields or leave half of this one unset.
    setQgVmJobDefaultMemSizeFunc([](const char *value, void *field) {
        *static_cast<int64_t *>(field) = 2048;
        // As with the first hook, the value is the result code. Texts that quote 2048 show the
        // size this hook left in the field, since the default would have been 1024.
        return atoi(value);
    });
    // The path is only quoted in messages here and need not exist. It appears in the texts for the
    // codes -4, -5 and -7, which speak of a list of sizes configured in that file.
    setQgConfClusterXmlPathFunc([]() -> const char * { return "/conf/prov.xml"; });
    // Starts of the texts that come from the two setter functions themselves and not from the
    // general reader. The code -3 is reported in both forms, so its cases expect two entries.
    const std::string step = "setMemsizeRoundupUnit: File /", req = "setVmJobDefaultMemsize: File /";
    // The field and the error number are not in the table, because both can be worked out from the
    // line itself. That leaves only the line and its log texts to write for a new case.
    const struct {
        const char *line;
        std::vector<Logged> logged;
    } cases[] = {
        {"ZQ_VM_MEMSIZE_STEP = 0", {}},
        {"ZQ_VM_MEMSIZE_STEP = -3",
         {{step, LOG_WARNING},
          {head() +
               "Value <-3> of ZQ_VM_MEMSIZE_STEP isn't a positive integer between 1 and 2147483646; use the "
               "default value 512.",
           LOG_WARNING}}},
        {"ZQ_VM_MEMSIZE_STEP = -4",
         {{head() + "ZQ_VM_MEMSIZE_STEP cannot be configured when ZQ_VM_MEMSIZE_DEFINED is configured in "
                    "/conf/prov.xml; Ignored.",
           LOG_WARNING}}},
        {"ZQ_VM_MEMSIZE_STEP = -2", {{"setMemsizeRoundupUnit: malloc() failed.", LOG_ERR}}},
        {"ZQ_VM_MEMSIZE_STEP = -9", {}},
        {"ZQ_VMJOB_MEM_REQ = -3",
         {{req, LOG_WARNING},
          {head() +
               "Value <-3> of ZQ_VMJOB_MEM_REQ isn't a positive integer between 1 and 9223372036854775806; "
               "setting to the default value 2048.",
           LOG_WARNING}}},
        {"ZQ_VMJOB_MEM_REQ = -5",
         {{head() + "Value <-5> of ZQ_VMJOB_MEM_REQ is greater than the largest memory size 2048 in "
                    "ZQ_VM_MEMSIZE_DEFINED configured in /conf/prov.xml; setting to the largest value 2048.",
           LOG_WARNING}}},
        {"ZQ_VMJOB_MEM_REQ = -6",
         {{head() + "Value <-6> of ZQ_VMJOB_MEM_REQ is less than minimum value (512), setting to 2048.",
           LOG_ERR}}},
        {"ZQ_VMJOB_MEM_REQ = -7",
         {{head() + "Value <-7> of ZQ_VMJOB_MEM_REQ is not found in ZQ_VM_MEMSIZE_DEFINED configured in "
                    "/conf/prov.xml; setting to 2048 which is the closest value greater than or equal to -7.",
           LOG_WARNING}}},
        {"ZQ_VMJOB_MEM_REQ = -2", {{"setVmJobDefaultMemsize: malloc() failed.", LOG_ERR}}},
    };
    for (const auto &c : cases) {
        // Selects the field to check by the key's name. ZQ_VM_MEMSIZE_STEP contains STEP and
        // ZQ_VMJOB_MEM_REQ does not; a further key would need a better test than this one.
        bool isStep = strstr(c.line, "STEP") != nullptr;
        // The key names use underscores only, so a minus sign can come only from a negative value,
        // that is, from a code the hook returns as a refusal. The value 0 has none and must leave
        // the error number at 0. The code -9 has no text but must still leave the warning number.
        bool refused = strchr(c.line, '-') != nullptr;
        /* Every refusal is a warning of the read, also those the hook gives
         * no text for. */
        runCase({c.line,
                 {isStep ? INT_IS(zqVmMemsizeStep, 256) : I64_IS(zqVmjobMemReq, 2048)},
                 c.logged,
                 refused ? kWarn : 0});
    }
    // The hooks are global to the process, and later tests read parameter files too. Null puts
    // back the state the first read of this test relies on; leaving out one of the three calls
    // would make results depend on the order of the tests.
    setQgMemSizeRoundupUnitFunc(nullptr);
    setQgVmJobDefaultMemSizeFunc(nullptr);
    setQgConfClusterXmlPathFunc(nullptr);
}

TEST(ParamKeysTo236, KeysTwoHundredToTwoHundredThirtySix) {
    tqtest::TempDir d;
    // A readable file for PERFORMANCE_THRESHOLD_FILE. The path to a missing file in the same
    // directory, a directory (/tmp) and a relative path give the three refusals, each with its own
    // text.
    std::string file = d.write("thresholds", "x");
    // ENABLE_JOB_INFO_BY_ADMIN_ROLE adds up roles: queue and cluster together give 3, usergroup
    // gives 4, and an unknown word between them is only reported. It needs SECURE_JOB_INFO_LEVEL
    // accepted in the same section; a level of 0 is enough. RELEASE_MEM_FOR_SUSP_JOBS can only be
    // switched on: a later n leaves 1. JOB_DISTRIBUTE_ON_HOST gives 1 for an unknown word, 2 for
    // balance and 3 for pack. Power commands lose their quotes and outer blanks, and an empty
    // suspend command takes the resume command with it.
    const KeyCase cases[] = {
        {"DEFAULT_JOB_OUTDIR = \"/out/%J\"", {STR_IS(defaultJobOutdir, "/out/%J")}, {}, 0},
        {"DEFAULT_JOB_OUTDIR = /out" + kNextSection + "DEFAULT_JOB_OUTDIR = \"a|b|c\"",
         {STR_IS(defaultJobOutdir, nullptr)},
         {{"do_Param: DEFAULT_JOB_OUTDIR is not valid, ignored", LOG_ERR}},
         kWarn},
        {"RESIZABLE_JOBS = y", {INT_IS(resizableJobs, 1)}, {}, 0},
        {"RESIZABLE_JOBS = y" + kNextSection + "RESIZABLE_JOBS = N", {INT_IS(resizableJobs, 0)}, {}, 0},
        {"RESIZABLE_JOBS = y" + kNextSection + "RESIZABLE_JOBS = auto",
         {INT_IS(resizableJobs, 0)},
         {{head(6) + "Value <auto> for keyword RESIZABLE_JOBS is not recognized. RESIZABLE_JOBS is ignored.",
           LOG_ERR}},
         kWarn},
        {"RELEASE_MEM_FOR_SUSP_JOBS = Y", {INT_IS(releaseMemForSuspJobs, 1)}, {}, 0},
        {"RELEASE_MEM_FOR_SUSP_JOBS = y" + kNextSection + "RELEASE_MEM_FOR_SUSP_JOBS = n",
         {INT_IS(releaseMemForSuspJobs, 1)},
         {},
         0},
        {"RELEASE_MEM_FOR_SUSP_JOBS = y" + kNextSection + "RELEASE_MEM_FOR_SUSP_JOBS = x",
         {INT_IS(releaseMemForSuspJobs, 1)},
         {{head(6) + "Value <x> for keyword RELEASE_MEM_FOR_SUSP_JOBS is not recognized.", LOG_WARNING}},
         kWarn},
        {"JOB_DISTRIBUTE_ON_HOST = PACK", {INT_IS(jobDistributeOnHost, 3)}, {}, 0},
        {"JOB_DISTRIBUTE_ON_HOST = balance", {INT_IS(jobDistributeOnHost, 2)}, {}, 0},
        {"JOB_DISTRIBUTE_ON_HOST = spread",
         {INT_IS(jobDistributeOnHost, 1)},
         {{head() +
               "value <spread> for keyword JOB_DISTRIBUTE_ON_HOST not recognized. Default value \"any\" is "
               "used",
           LOG_WARNING}},
         kWarn},
        {"POWER_SUSPEND_CMD = \" /bin/suspend -f \"\nPOWER_RESUME_CMD = /bin/resume",
         {STR_IS(powerSuspendCmd, "/bin/suspend -f"), STR_IS(powerResumeCmd, "/bin/resume"),
          STR_IS(powerResetCmd, nullptr)},
         {},
         0},
        /* An empty command counts as none, for the checks after the keys
         * too. */
        {"POWER_SUSPEND_CMD = \"\"\nPOWER_RESUME_CMD = /bin/resume",
         {STR_IS(powerSuspendCmd, nullptr), STR_IS(powerResumeCmd, nullptr)},
         {{head(4) + "POWER_SUSPEND_CMD is empty; ignored", LOG_ERR},
          {"POWER_SUSPEND_CMD must be set when POWER_RESUME_CMD is defined", LOG_ERR}},
         kWarn},
        {"SECURE_JOB_INFO_LEVEL = 2\nENABLE_JOB_INFO_BY_ADMIN_ROLE = queue foo cluster",
         {INT_IS(enableJobInfoByAdminRole, 3)},
         {{head(4) + "Value <foo> of ENABLE_JOB_INFO_BY_ADMIN_ROLE must be usergroup, queue, cluster or a "
                     "combination of; Ignored.",
           LOG_ERR}},
         kWarn},
        {"SECURE_JOB_INFO_LEVEL = 0\nENABLE_JOB_INFO_BY_ADMIN_ROLE = USERGROUP",
         {INT_IS(enableJobInfoByAdminRole, 4)},
         {},
         0},
        {"ENABLE_JOB_INFO_BY_ADMIN_ROLE = queue",
         {INT_IS(enableJobInfoByAdminRole, 0)},
         {{"do_Param: File /", LOG_ERR},
          {" in section Parameters: ENABLE_JOB_INFO_BY_ADMIN_ROLE cannot be defined without "
           "SECURE_JOB_INFO_LEVEL "
           "configuration in tvq.params; ignored ENABLE_JOB_INFO_BY_ADMIN_ROLE.",
           LOG_ERR}},
         kWarn},
        /* A refused level leaves the roles out too, and so does a level of
         * an earlier section only. */
        {"SECURE_JOB_INFO_LEVEL = 6\nENABLE_JOB_INFO_BY_ADMIN_ROLE = queue",
         {INT_IS(enableJobInfoByAdminRole, 0), INT_IS(secureJobInfoLevel, 0)},
         {{"cannot be defined without SECURE_JOB_INFO_LEVEL", LOG_ERR}},
         kWarn},
        {"SECURE_JOB_INFO_LEVEL = 1" + kNextSection + "ENABLE_JOB_INFO_BY_ADMIN_ROLE = queue",
         {INT_IS(enableJobInfoByAdminRole, 0), INT_IS(secureJobInfoLevel, 1)},
         {{"cannot be defined without SECURE_JOB_INFO_LEVEL", LOG_ERR}},
         kWarn},
        {"SECURE_INFODIR_USER_ACCESS = g", {INT_IS(secureInfodirUserAccess, 2)}, {}, 0},
        {"SECURE_INFODIR_USER_ACCESS = g" + kNextSection + "SECURE_INFODIR_USER_ACCESS = yes",
         {INT_IS(secureInfodirUserAccess, 0)},
         {{head(6) + "SECURE_INFODIR_USER_ACCESS value <yes> unrecognizable; ignored", LOG_WARNING}},
         kWarn},
        {"PERFORMANCE_THRESHOLD_FILE = " + file, {STR_IS(performanceThresholdFile, file.c_str())}, {}, 0},
        {"PERFORMANCE_THRESHOLD_FILE = /tmp",
         {STR_IS(performanceThresholdFile, nullptr)},
         {{head() + "PERFORMANCE_THRESHOLD_FILE </tmp> is not a full file path; Ignored. Default performance "
                    "threshold file location used: $TAV_ENVDIR/tqbatch/cluster_name/configdir/tvq.threshold.",
           LOG_ERR}},
         kWarn},
        {"PERFORMANCE_THRESHOLD_FILE = " + d.path + "/none",
         {STR_IS(performanceThresholdFile, nullptr)},
         {{head() + "The path <" + d.path +
               "/none> to PERFORMANCE_THRESHOLD_FILE does not exist or has no read permission; Ignored. "
               "Default "
               "performance threshold file location used: $TAV_ENVDIR/tqbatch/cluster_name/configdir/"
               "tvq.threshold.",
           LOG_ERR}},
         kWarn},
        {"PERFORMANCE_THRESHOLD_FILE = " + file + kNextSection + "PERFORMANCE_THRESHOLD_FILE = rel/file",
         {STR_IS(performanceThresholdFile, nullptr)},
         {{"do_Param: File /", LOG_ERR},
          {" in Parameters section ending at line 6: PERFORMANCE_THRESHOLD_FILE <rel/file> must be an "
           "absolute file "
           "path.",
           LOG_ERR}},
         kWarn},
        /* The reserve of the older keys stays on. */
        {"RESOURCE_RESERVE_PER_TASK = Y", {INT_IS(resourceReservePerTask, 1)}, {}, 0},
        {"RESOURCE_RESERVE_PER_TASK = yes", {INT_IS(resourceReservePerTask, 0)}, {}, 0},
        {"SLOT_RESOURCE_RESERVE = y\nRESOURCE_RESERVE_PER_TASK = n",
         {INT_IS(resourceReservePerTask, 1)},
         {},
         0},
        {"LOCAL_MAX_PREEXEC_RETRY_ACTION = exit", {INT_IS(localMaxPreexecRetryAction, 1)}, {}, 0},
        {"LOCAL_MAX_PREEXEC_RETRY_ACTION = exit" + kNextSection + "LOCAL_MAX_PREEXEC_RETRY_ACTION = SUSPEND",
         {INT_IS(localMaxPreexecRetryAction, 0)},
         {},
         0},
        {"LOCAL_MAX_PREEXEC_RETRY_ACTION = exit" + kNextSection + "LOCAL_MAX_PREEXEC_RETRY_ACTION = kill",
         {INT_IS(localMaxPreexecRetryAction, 0)},
         {{" in the Parameters section ending at line 6: <kill> action is not supported for "
           "LOCAL_MAX_PREEXEC_RETRY_ACTION. Ignoring...",
           LOG_ERR}},
         kWarn},
        {"ADAPTIVE_CHUNKING = Y", {INT_IS(adaptiveChunking, 1)}, {}, 0},
        {"ADAPTIVE_CHUNKING = y" + kNextSection + "ADAPTIVE_CHUNKING = often",
         {INT_IS(adaptiveChunking, -1)},
         {{"do_Param: File /", LOG_WARNING},
          {" in the Parameters section ending at line 6: Value <often> for ADAPTIVE_CHUNKING is not valid. "
           "Ignoring ADAPTIVE_CHUNKING.",
           LOG_WARNING}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

/* A resource requirement order of blanks configures none, and the keys
 * after it in the table still count. */
TEST(ParamKeysTo236, DefaultResreqOrder) {
    // The field list is empty because this key does not store into the record: its result is a
    // global text, checked separately after each read. The blanks around the value are written to
    // show that they are cut off.
    runCase({"DEFAULT_RESREQ_ORDER =  r15s:pg  ", {}, {}, 0});
    // An assertion that ends the test, since the later steps make sense only if the key has been
    // read at all.
    ASSERT_NE(config_resreq_order, nullptr);
    EXPECT_STREQ(config_resreq_order, "r15s:pg");
    runCase({"DEFAULT_RESREQ_ORDER = ut", {}, {}, 0});
    EXPECT_STREQ(config_resreq_order, "ut"); /* a new read keeps only its own */
    // The parentheses are how a value made only of blanks can be written. The two other keys are
    // there to catch a reader that stops at the empty value: ADAPTIVE_CHUNKING has index 236 and
    // DEFAULT_RESREQ_ORDER 213, so it is handled afterwards and must still be stored.
    runCase({"DEFAULT_RESREQ_ORDER = (   )\nSECURE_JOB_INFO_LEVEL = 3\nADAPTIVE_CHUNKING = y",
             {INT_IS(secureJobInfoLevel, 3), INT_IS(adaptiveChunking, 1)},
             {},
             0});
    // Null and not "ut" from the read before, nor an empty text. Users of the global can therefore
    // take null alone to mean that no order is configured.
    EXPECT_EQ(config_resreq_order, nullptr);
}

/* In the large-scale mode the keys of the clusters' own scheduling are
 * refused; the job group is refused only where jobs come from elsewhere. */
TEST(ParamKeysTo236, LargeScaleMode) {
    // A process-wide switch that the reader consults, so it stays on for every read until it is
    // reset below. The reads in between show the same keys that are accepted elsewhere in these
    // tests being refused because of the mode.
    setGridBrokerFlag4Lib(1);
    // The last case is the counterpart to the others: with this flag DEFAULT_JOBGROUP is still
    // stored without a complaint. For the power commands each of the two keys gets its own
    // refusal, and both fields stay null.
    const KeyCase submission[] = {
        {"ENABLE_HOST_INTERSECTION = y",
         {INT_IS(enableHostIntersection, 0)},
         {{head() + "ENABLE_HOST_INTERSECTION is ignored in TAV/QZ cluster. The feature is disabled.",
           LOG_ERR}},
         kWarn},
        {"RESIZABLE_JOBS = y",
         {INT_IS(resizableJobs, 0)},
         {{"do_Param: Ignoring RESIZABLE_JOBS in the Parameters section ending at line 3 in /", LOG_ERR}},
         kWarn},
        {"POWER_SUSPEND_CMD = /s\nPOWER_RESUME_CMD = /r",
         {STR_IS(powerSuspendCmd, nullptr), STR_IS(powerResumeCmd, nullptr)},
         {{head(4) + "Value </s> of POWER_SUSPEND_CMD Cannot be defined in TAV/QZ mode; ignored", LOG_ERR},
          {"Value </r> of POWER_RESUME_CMD Cannot be defined", LOG_ERR}},
         kWarn},
        {"DEFAULT_JOBGROUP = /g", {STR_IS(defaultJobgroup, "/g")}, {}, 0},
    };
    for (const KeyCase &c : submission)
        runCase(c);
    // Switched off before the other flag goes on, so that the refusals below can be put down to
    // the execution flag alone.
    setGridBrokerFlag4Lib(0);
    setGridBrokerExecutionFlag4Lib(1);
    // The same line that was accepted a few lines above. Only the flag has changed, and now the
    // field is null and the text quotes the refused group.
    runCase(
        {"DEFAULT_JOBGROUP = /g",
         {STR_IS(defaultJobgroup, nullptr)},
         {{head() +
               "Cannot define the job group in the TAV/QZ execution cluster. DEFAULT_JOBGROUP setting /g is "
               "ignored",
           LOG_WARNING}},
         kWarn});
    // Host intersection is refused under either flag, unlike the job group. Only part of the text
    // is compared, as its full form was checked in the table above.
    runCase({"ENABLE_HOST_INTERSECTION = y",
             {INT_IS(enableHostIntersection, 0)},
             {{"is ignored", LOG_ERR}},
             kWarn});
    // Both flags are off again at this point. A flag left on would make later reads in the same
    // process refuse keys such as RESIZABLE_JOBS.
    setGridBrokerExecutionFlag4Lib(0);
}

/* The rows of the range sit at their indexes, and a fresh record holds the
 * defaults that differ from the usual "not set". */
TEST(ParamKeysTo236, RowsSitAtTheirIndexes) {
    // A few positions are enough to notice a shift: a row added or lost between two marks moves
    // every mark after it. The marks include the first and last index of the range and the
    // neighbours 165/166 and 199/200.
    const struct {
        int index;
        const char *key;
    } marks[] = {{130, "DEFAULT_JOBGROUP"},          {151, "VELMOT_MAX_RUNLIMIT"},
                 {165, "ADVRSV_USER_LIMIT"},         {166, "NO_PREEMPT_INTERVAL"},
                 {188, "FWD_PEND_JOB_FACTOR"},       {199, "ZQ_PERMIT_ALTERNATIVE_RESREQ"},
                 {200, "ZQ_JOB_DISPATCH_RETRY_NUM"}, {213, "DEFAULT_RESREQ_ORDER"},
                 {236, "ADAPTIVE_CHUNKING"}};
    // Must stop the test, not merely report: the loop below reads the table up to index 236, and
    // with a shorter table that would run past its end.
    ASSERT_GT(numParamKeys, 236);
    for (auto &m : marks)
        EXPECT_STREQ(paramKeys[m.index].key, m.key) << m.index;

    // The section holds one key that no row knows, so no field of the range is set by the file.
    // What the record holds afterwards are the values it was created with.
    ParamFile f("Begin Parameters\nNO_SUCH = 1\nEnd Parameters\n");
    parameterInfo *p = f.read();
    // Ends the test if the read gave no record, because every check below goes through this
    // pointer.
    ASSERT_NE(p, nullptr);
    // Several of these defaults also stand in the rows of the integer and flag tests, for example
    // 600 for powerSuspendTimeout and 1800 for zqTimeoutWaitingSpokeStart. A changed default has
    // to be changed in both places, and in the refusal text where that quotes it, as the text for
    // zqTimeoutWaitingSpokeStart does.
    for (const Field &w : {INT_IS(velmotMaxRuntime, kNotSet),
                           INT_IS(expiredTime, -1),
                           INT_IS(useSuspSlots, 1),
                           INT_IS(maxEventStreamFileNumber, 10),
                           INT_IS(logRuntimeEstExceeded, 1),
                           FLT_IS(fairshareAdjustmentFactor, kNotSetF),
                           INT_IS(advrsvUserLimit, 100),
                           INT_IS(noPreemptInterval, -1),
                           INT_IS(includeDetailReasons, -1),
                           INT_IS(xmembersUpdateInterval, -1),
                           INT_IS(zqJobDispatchRetryNum, 5),
                           INT_IS(zqVmMemsizeStep, 512),
                           I64_IS(zqVmjobMemReq, 1024),
                           INT_IS(kepSlotbasedVelocitySla, 1),
                           INT_IS(zqTimeoutWaitingSpokeStart, 1800),
                           INT_IS(powerSuspendTimeout, 600),
                           INT_IS(powerStatusLogMax, 10000),
                           INT_IS(maxJobPreemptReset, 1),
                           INT_IS(zqHostDefragMaxConcurrentNumJobs, -1),
                           INT_IS(zqHostDefragAcctDisable, -1),
                           INT_IS(cuInteractionWithHostPref, 1),
                           INT_IS(adaptiveChunking, -1)})
        expectField(p, w);
}

} // namespace
