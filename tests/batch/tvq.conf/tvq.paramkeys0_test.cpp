/* The Parameters keys with indexes 0 to 129: what each one stores, what it
 * logs for a bad value, at which level, and the batch error number left
 * after the read. */
#include "batch/tvq.conf/tvq.paramkeys.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// Reads small Parameters sections and compares the stored fields, the messages and the error
// number with what is expected. The first tests loop over tables of keys that share a rule and
// build the expected message from the key name; the later ones list whole cases for keys with
// rules of their own. A few settings, such as the administrator list, the execution cluster flag
// and some library variables, live outside the record and outlast a read, so the tests that use
// them set a known start or put them back. The last test ties row indexes, key names and fresh
// defaults together.
const int kBadTime = 36;

/* ---- Keys of the shared rules, one family at a time ---- */

TEST(ParamKeys, PositiveIntegerKeys) {
    // A row gives the key, the kind and place of its field, and the value a fresh record holds
    // there. The last column is what the refusal case below expects, so it has to follow the
    // default of the key: 5 for DB_DEFAULT_INTVAL and 10 for NOQ_RECLAIM_DELAY, where many others
    // have kNotSet. The kind must fit the field as well, since the field is reached by its offset;
    // EXCEPT_REPLAY_PERIOD is the one 64-bit row here.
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
        // The upper end of the range, one below the largest 32-bit int, is stored unchanged and
        // without a message.
        runCase({key + " = 2147483646", {fieldOf(r, 2147483646)}, {}, 0});
        // 0 lies just below the range. The field must then hold the default of the row, and the
        // message is compared from the file and line prefix on, so the wording, the limits and the
        // line number are all fixed by this case.
        runCase({key + " = 0",
                 {fieldOf(r, r.def)},
                 {{head() + "Value <0> of " + key +
                       " is not a positive integer between 1 and 2147483646; ignored",
                   LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
}

// For these keys 0 is a real value and not a refusal, so a negative number has to provoke the
// error.
TEST(ParamKeys, IntegerFromZeroKeys) {
    // The rows use two wordings, "not a positive integer" and "not an integer", although the
    // accepted range is the same. The differing middle part is therefore kept with the row, while
    // the loop adds the value and key before it and the upper limit after it.
    struct {
        RuleRow row;
        const char *text; /* the rule's message after the value and key */
        // What the field holds after a refusal. In this table it equals the default in the row,
        // and a key that starts to fall back to some other number needs a change here and not in
        // the row.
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
        // JOB_DEP_LAST_SUB and DETECT_IDLE_JOB_AFTER have 0 as their default, so the case with 0
        // would pass for them even if nothing were stored. The 12 shows that the value really
        // reaches the field.
        runCase({key + " = 12", {fieldOf(r.row, 12)}, {}, 0});
        runCase({key + " = -5",
                 {fieldOf(r.row, r.afterBad)},
                 {{"Value <-5> of " + key + " " + r.text + " 2147483646; ignored", LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
}

// These keys are refused outside 1 to their own bound, and the number left after a refusal need
// not be the default of a fresh record.
TEST(ParamKeys, BoundedPositiveKeys) {
    struct {
        RuleRow row;
        // The largest accepted value, which also appears in the message. MAX_INFO_DIRS stops at
        // 1024; the other rows go up to 2147483646.
        int bound;
        // Kept apart from the default in the row because of SUB_TRY_INTERVAL: a fresh record holds
        // kNotSet there, but a refused value stores 60. In the other rows the two numbers agree.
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
        // Picks a value just outside the range. For the bound 1024 that is 1024 + 1 = 1025. For a
        // bound of 2147483646 the case goes to the other end and uses 0, which also lies outside
        // since the range starts at 1.
        std::string over = r.bound == 2147483646 ? "0" : std::to_string(r.bound + 1);
        // The bound itself still belongs to the range and must be stored without a message.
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

// Factors are read as numbers with a fraction, and a negative one is refused with the default left
// in place.
TEST(ParamKeys, NumberKeys) {
    const RuleRow rows[] = {
        RULE_ROW("RUN_TIME_FACTOR", PK_FLOAT, runTimeFactor, kNotSetF),
        RULE_ROW("WAIT_TIME_FACTOR", PK_FLOAT, waitTimeFactor, kNotSetF),
        RULE_ROW("RUN_JOB_FACTOR", PK_FLOAT, runJobFactor, kNotSetF),
        RULE_ROW("CPU_TIME_FACTOR", PK_FLOAT, cpuTimeFactor, kNotSetF),
        RULE_ROW("COMMITTED_RUN_TIME_FACTOR", PK_FLOAT, committedRunTimeFactor, 0.0),
    };
    for (const RuleRow &r : rows) {
        std::string key = r.key;
        // 0.25 is a power of two and so has an exact binary form. The stored number can be
        // compared with the expected one without any rounding between float and double.
        runCase({key + " = 0.25", {fieldOf(r, 0.25)}, {}, 0});
        // The field goes back to what the row names: 0.0 for COMMITTED_RUN_TIME_FACTOR and
        // kNotSetF for the four others.
        runCase({key + " = -1",
                 {fieldOf(r, r.def)},
                 {{"Value <-1> of " + key + " is not a positive number; ignored", LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
}

// The yes and no keys take the letter in either case, as Y, y and n show, and answer an unknown
// word with a warning and a fixed fallback. The field is an int that holds 1 or 0.
TEST(ParamKeys, FlagKeys) {
    struct {
        RuleRow row;
        // Written out in full for each key, because the texts share no common form: some say what
        // is assumed instead, some say "feature disabled" and some just "ignored". Line ends and
        // double blanks inside them belong to the expected text.
        const char *message; /* for the value "maybe" */
        // The fallback is 1 for JOB_PRIORITY_MAPPING_ROUNDING, which is on by default, and 0 for
        // the other keys. A refused word thus means "as by default" and not "off".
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
        // For the keys whose default is 0, this is the case that proves the field is written,
        // since the n after it expects the same 0 that a fresh record has. For
        // JOB_PRIORITY_MAPPING_ROUNDING it is the other way round and the n is the telling one.
        runCase({key + " = Y", {fieldOf(r.row, 1)}, {}, 0});
        runCase({key + " = n", {fieldOf(r.row, 0)}, {}, 0});
        /* The refusal replaces a value of an earlier section. */
        runCase({key + " = y\nEnd Parameters\nBegin Parameters\n" + key + " = maybe",
                 {fieldOf(r.row, r.afterBad)},
                 {{head(6) + r.message, LOG_ERR}},
                 TVQE_CONF_WARNING});
    }
}

TEST(ParamKeys, TextAndYesKeys) {
    // The 0 at the end of these rows is a filler: the loop writes its own Field with a text in it
    // and does not use the default of the row.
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
        // The value holds a blank, so the case also shows that the rest of the line is kept and
        // not just its first word. The Field is filled in by hand because the expected value is a
        // text, with 0 standing in the place of the number.
        runCase({key + " = some text", {Field{PK_STR, r.offset, 0, "some text", r.key}}, {}, 0});
        // A section that does not name the key must leave the text null and not empty.
        // HUB_SLEEP_TIME = 1 gives that section a key to read, so no message is expected either.
        runCase({"HUB_SLEEP_TIME = 1", {Field{PK_STR, r.offset, 0, nullptr, r.key}}, {}, 0});
    }
    // These two keys know the single letter and nothing longer: y gives 1, while yes gives 0
    // without a message and without an error number. A change that accepts or reports the long
    // word has to change the second case.
    const RuleRow yes[] = {
        RULE_ROW("CHECK_PROJECT_UGRPMEMBERSHIP", PK_INT, checkProjectUgrpmembership, 0),
        RULE_ROW("SCHE_RAW_LOAD", PK_INT, scheRawLoad, 0),
    };
    for (const RuleRow &r : yes) {
        std::string key = r.key;
        runCase({key + " = y", {fieldOf(r, 1)}, {}, 0});
        runCase({key + " = yes", {fieldOf(r, 0)}, {}, 0});
    }
    // Both keys have an effect only together with a default SLA. That is why
    // ENABLE_DEFAULT_KEP_SLA = gold stands before them in the section; without it, HUB_USE_KEP_MXJ
    // = yes is ignored with a warning, as a case further down shows.
    for (const char *key : {"HUB_USE_KEP_MXJ", "HUB_KEP_RECLAIM_BY_QUEUE"}) {
        std::string k = key;
        std::string sla = "ENABLE_DEFAULT_KEP_SLA = gold\n";
        // The two comparisons turn the name of the key into the expected numbers. For
        // HUB_USE_KEP_MXJ they give 1 and 0, for HUB_KEP_RECLAIM_BY_QUEUE 0 and 1, so a key that
        // wrote into the field of its neighbour would fail here.
        runCase({sla + k + " = YES",
                 {INT_IS(hubUseKepMxj, k == "HUB_USE_KEP_MXJ"),
                  INT_IS(hubKepReclaimByQueue, k != "HUB_USE_KEP_MXJ")},
                 {},
                 0});
        // The single letter works as well as the full word, unlike for the two keys in the loop
        // above.
        runCase({sla + k + " = Y",
                 {INT_IS(hubUseKepMxj, k == "HUB_USE_KEP_MXJ"),
                  INT_IS(hubKepReclaimByQueue, k != "HUB_USE_KEP_MXJ")},
                 {},
                 0});
        // Another word counts as no: both fields stay 0, no message is logged and the error number
        // is 0.
        runCase({sla + k + " = on", {INT_IS(hubUseKepMxj, 0), INT_IS(hubKepReclaimByQueue, 0)}, {}, 0});
    }
}

/* ---- Keys of their own ---- */

TEST(ParamKeys, KeysZeroToFortyFour) {
    // Lengths on both sides of the limit. 511 characters are stored whole, and 512 are refused and
    // not cut, so the field stays null.
    const std::string project511(511, 'p'), project512(512, 'p');
    // JOB_ACCEPT_INTERVAL fills two fields, the number and its unit, where S gives 1, M gives 2
    // and a fresh record has 0: 5m is stored as 5 and 2. For -1m the letter is good but the number
    // is not, and the unit must still be 0, so nothing may be stored before both parts have
    // passed. HIST_HOURS has a floating field yet takes whole numbers, so 48 is stored as 48.0 and
    // 2.5 is refused. An empty field list, as for TVQ_MANAGER, means that just the messages and
    // the error number are checked.
    const KeyCase cases[] = {
        {"TVQ_MANAGER = root",
         {},
         {{"do_Param: Ignore TVQ_MANAGER value <root>; use MANAGERS  defined in cluster file instead",
           LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"DEFAULT_PROJECT = " + project511, {STR_IS(defaultProject, project511.c_str())}, {}, 0},
        {"DEFAULT_PROJECT = " + project512,
         {STR_IS(defaultProject, nullptr)},
         {{"The length of the project name <" + project512 +
               "> in DEFAULT_PROJECT cannot exceed 511 characters; ignored",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_ACCEPT_INTERVAL = 0", {INT_IS(jobAcceptInterval, 0), INT_IS(jobAcceptIntervalUnit, 0)}, {}, 0},
        {"JOB_ACCEPT_INTERVAL = 5m", {INT_IS(jobAcceptInterval, 5), INT_IS(jobAcceptIntervalUnit, 2)}, {}, 0},
        {"JOB_ACCEPT_INTERVAL = 5S", {INT_IS(jobAcceptInterval, 5), INT_IS(jobAcceptIntervalUnit, 1)}, {}, 0},
        /* A plain number keeps the unit of an earlier section. */
        {"JOB_ACCEPT_INTERVAL = 5M\nEnd Parameters\nBegin Parameters\nJOB_ACCEPT_INTERVAL = 7",
         {INT_IS(jobAcceptInterval, 7), INT_IS(jobAcceptIntervalUnit, 2)},
         {},
         0},
        {"JOB_ACCEPT_INTERVAL = 5h",
         {INT_IS(jobAcceptInterval, kNotSet), INT_IS(jobAcceptIntervalUnit, 0)},
         {{head() +
               "Incorrect JOB_ACCEPT_INTERVAL value <5h>. JOB_ACCEPT_INTERVAL must be an integer between 0 "
               "and 2147483646. Optional interval units are S|s|M|m. Ignored.",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_ACCEPT_INTERVAL = m",
         {INT_IS(jobAcceptInterval, kNotSet), INT_IS(jobAcceptIntervalUnit, 0)},
         {{"Incorrect JOB_ACCEPT_INTERVAL value <m>.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_ACCEPT_INTERVAL = -1",
         {INT_IS(jobAcceptInterval, kNotSet)},
         {{"Incorrect JOB_ACCEPT_INTERVAL value <-1>.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_ACCEPT_INTERVAL = -1m",
         {INT_IS(jobAcceptInterval, kNotSet), INT_IS(jobAcceptIntervalUnit, 0)},
         {{"Incorrect JOB_ACCEPT_INTERVAL value <-1m>.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"HIST_HOURS = 0", {FLT_IS(histHours, 0.0)}, {}, 0},
        {"HIST_HOURS = 48", {FLT_IS(histHours, 48.0)}, {}, 0},
        {"HIST_HOURS = 2.5",
         {FLT_IS(histHours, kNotSetF)},
         {{"Value <2.5> of HIST_HOURS is not a positive integer; ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"HIST_HOURS = -3",
         {FLT_IS(histHours, kNotSetF)},
         {{"Value <-3> of HIST_HOURS is not a positive integer; ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"TVQ_ENABLE_PJS = 1", {}, {}, 0},
        {"TVQ_ENABLE_PJS = 0",
         {},
         {{"Value <0> of TVQ_ENABLE_PJS is not a positive integer between 1 and 2147483646; ignored",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"XNOTICE_CHK_INTVL = 30", {INT_IS(xnoticeChkIntvl, 30)}, {}, 0},
        {"PREEMPT_FOR = group_max busy", {INT_IS(preemptFor, 129)}, {}, 0},
        {"PREEMPT_FOR = MINI_JOB OPTIMAL_MINI_JOB",
         {INT_IS(preemptFor, 64)},
         {{"PREEMPT_FOR value <MINI_JOB OPTIMAL_MINI_JOB>, MINI_JOB and OPTIMAL_MINI_JOB cannot be defined "
           "at the "
           "same time; ignoring MINI_JOB",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"PREEMPT_FOR = NOSUCH GROUP_JLP",
         {INT_IS(preemptFor, 2)},
         {{"PREEMPT_FOR value <NOSUCH> unrecognizable; ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"PREEMPT_FOR = USER_JLP HOST_JLU LEAST_RUN_TIME", {INT_IS(preemptFor, 4 + 8 + 32)}, {}, 0},
        /* Sections add their bits, and the conflict is found across them. */
        {"PREEMPT_FOR = GROUP_MAX MINI_JOB\nEnd Parameters\nBegin Parameters\nPREEMPT_FOR = BUSY",
         {INT_IS(preemptFor, 1 + 16 + 128)},
         {},
         0},
        {"PREEMPT_FOR = MINI_JOB\nEnd Parameters\nBegin Parameters\nPREEMPT_FOR = OPTIMAL_MINI_JOB",
         {INT_IS(preemptFor, 64)},
         {{"PREEMPT_FOR value <OPTIMAL_MINI_JOB>, MINI_JOB and OPTIMAL_MINI_JOB cannot", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"FY_START = 1", {INT_IS(fyStart, 0)}, {}, 0},
        {"FY_START = 12", {INT_IS(fyStart, 11)}, {}, 0},
        {"FY_START = 13",
         {INT_IS(fyStart, kNotSet)},
         {{"Value <13> of FY_START is out of bound (1-12); ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"FY_START = 0",
         {INT_IS(fyStart, kNotSet)},
         {{"Value <0> of FY_START is not a positive integer between 1 and 2147483646; ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"EXCEPT_REPLAY_PERIOD = 600", {I64_IS(exceptReplayPeriod, 600)}, {}, 0},
    };
    // PREEMPT_FOR turns its words into bits, in small letters too: "group_max busy" is 1 + 128 =
    // 129. An unknown word is dropped and the rest still counts, so "NOSUCH GROUP_JLP" gives 2.
    // MINI_JOB has the bit 16 and loses to OPTIMAL_MINI_JOB with 64, even when it came from an
    // earlier section. FY_START is written from 1 to 12 and stored one lower, so 12 becomes 11. 13
    // and 0 are both refused but with different messages, as 0 already fails the check for a
    // positive number.
    for (const KeyCase &c : cases)
        runCase(c);
}

// What a bad value leaves behind is decided key by key. DB_LOAD_INTVAL raises 10 to its minimum of
// 15 but answers 0 with the default 60. HUB_REFRESH_TIME goes to the nearer limit, 400 to 300 and
// 2 to 5. MAX_JOBID = 5000 becomes 999999. JOB_SPOOL_DIR is cleared, even if an earlier section
// had set it. EVENT_UPDATE_INTERVAL drops to -1 for 1 and for x, with no message and error number
// 0, so these cases have to change if that refusal is ever reported.
TEST(ParamKeys, KeysFortyFiveToEightyNine) {
    // Several values change their unit on the way in. CHUNK_JOB_DURATION is multiplied by 60: 10
    // gives 600, 35791393 gives 2147483580, which still fits, and 40000000 would give 2400000000
    // and is held at 2147483646. The first number of JOB_SCHEDULING_INTERVAL is multiplied by 1000
    // unless it ends in ms, so 2 gives 2000 and 500ms stays 500; its second number is stored as
    // written, with 45 when absent. DB_SELECT_LOAD keeps as many names as its leading number says,
    // or four without one, and ends the stored text with a blank.
    const KeyCase cases[] = {
        {"DB_LOAD_INTVAL = 10",
         {INT_IS(dbLoadIntval, 15)},
         {{"Value <10> of DB_LOAD_INTVAL is less than 15 minutes; 15 minutes is used", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"DB_LOAD_INTVAL = 15", {INT_IS(dbLoadIntval, 15)}, {}, 0},
        {"DB_LOAD_INTVAL = 0",
         {INT_IS(dbLoadIntval, 60)},
         {{"Value <0> of DB_LOAD_INTVAL is not a positive integer", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"DB_SELECT_LOAD = 2 r15s ut mem",
         {STR_IS(dbSelectLoad, "r15s ut ")},
         {{"Value <2 r15s ut mem> of DB_SELECT_LOAD has more than <2> load indices; the first <2> <r15s ut > "
           "is "
           "used",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"DB_SELECT_LOAD = r15s ut", {STR_IS(dbSelectLoad, "r15s ut ")}, {}, 0},
        {"DB_SELECT_LOAD = a b c d e",
         {STR_IS(dbSelectLoad, "a b c d ")},
         {{"has more than <4> load indices; the first <4> <a b c d > is used", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_SPOOL_DIR = /var/spool/jobs", {STR_IS(jobSpoolDir, "/var/spool/jobs")}, {}, 0},
        {"JOB_SPOOL_DIR = /unix/half|\\\\server\\share",
         {STR_IS(jobSpoolDir, "/unix/half|\\\\server\\share")},
         {},
         0},
        /* A refusal clears what an earlier section accepted. */
        {"JOB_SPOOL_DIR = /spool\nEnd Parameters\nBegin Parameters\nJOB_SPOOL_DIR = relative/dir",
         {STR_IS(jobSpoolDir, nullptr)},
         {{"do_Param: Invalid JOB_SPOOL_DIR!", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_SPOOL_DIR = /a|/b|/c",
         {STR_IS(jobSpoolDir, nullptr)},
         {{"Invalid JOB_SPOOL_DIR!", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_PRIORITY_OVER_TIME = 10/60\nMAX_USER_PRIORITY = 100",
         {INT_IS(jobPriorityOverTime, 10), INT_IS(jobPriorityOverTimeInterval, 60)},
         {},
         0},
        {"JOB_PRIORITY_OVER_TIME = 10\nMAX_USER_PRIORITY = 100",
         {INT_IS(jobPriorityOverTime, -1), INT_IS(jobPriorityOverTimeInterval, -1)},
         {{"Value <10> of JOB_PRIORITY_OVER_TIME is not in format value/time (time in minutes) or value is "
           "not "
           "positive; ignored",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_PRIORITY_OVER_TIME = 0/60",
         {INT_IS(jobPriorityOverTime, -1)},
         {{"Value <0/60> of JOB_PRIORITY_OVER_TIME is not in format", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_PRIORITY_OVER_TIME = 10/x",
         {INT_IS(jobPriorityOverTimeInterval, -1)},
         {{"Value <10/x> of JOB_PRIORITY_OVER_TIME is not in format", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"ENABLE_AUTOADJUST = y",
         {INT_IS(enableAutoadjust, 0)},
         {{"ENABLE_AUTOADJUST is obsolete. This parameter will be ignored.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"AUTOADJUST_AT_NUM_PEND = 5",
         {INT_IS(autoadjustAtNumPend, -1)},
         {{"AUTOADJUST_AT_NUM_PEND is obsolete. This parameter will be ignored.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"AUTOADJUST_AT_PERCENT = 5",
         {FLT_IS(autoadjustAtPercent, -1.0)},
         {{"AUTOADJUST_AT_PERCENT is obsolete. This parameter will be ignored.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_ATTA_DIR = /nonexistent/atta/dir",
         {STR_IS(jobAttaDir, nullptr)},
         {{"do_Param: Invalid JOB_ATTA_DIR!.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"HUB_REFRESH_TIME = 400",
         {INT_IS(hubRefreshTime, 300), INT_IS(hubRefreshTime2, 10)},
         {{"HUB_REFRESH_TIME value 400 is not valid. Specify an integer between 5 and 300. Using value 300.",
           LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"HUB_REFRESH_TIME = 2",
         {INT_IS(hubRefreshTime, 5)},
         {{"HUB_REFRESH_TIME value 2 is not valid. Specify an integer between 5 and 300. Using value 5.",
           LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"HUB_REFRESH_TIME = 60 20", {INT_IS(hubRefreshTime, 60), INT_IS(hubRefreshTime2, 20)}, {}, 0},
        {"HUB_REFRESH_TIME = 60 500",
         {INT_IS(hubRefreshTime, 60), INT_IS(hubRefreshTime2, 300)},
         {{"in section Parameters ending at line 3: minimum HUB_REFRESH_TIME value 500 is not valid. Specify "
           "an "
           "integer between 0 and 300 or let minimum HUB_REFRESH_TIME use a system generated default value.",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"HUB_REFRESH_TIME = 60 x",
         {INT_IS(hubRefreshTime, 60), INT_IS(hubRefreshTime2, 10)},
         {{"minimum HUB_REFRESH_TIME value x is not valid.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"NOQ_RUSAGE_UPDATE_INTERVAL = 0", {INT_IS(noqRusageUpdateInterval, kNotSet)}, {}, 0},
        {"NOQ_RUSAGE_UPDATE_INTERVAL = 30", {INT_IS(noqRusageUpdateInterval, 30)}, {}, 0},
        {"NOQ_RUSAGE_UPDATE_INTERVAL = -2",
         {INT_IS(noqRusageUpdateInterval, -1)},
         {{"Value <-2> of NOQ_RUSAGE_UPDATE_INTERVAL is not a positive integer between 0 and", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"EVENT_UPDATE_INTERVAL = 2", {INT_IS(eventUpdateInterval, 2)}, {}, 0},
        {"EVENT_UPDATE_INTERVAL = 1", {INT_IS(eventUpdateInterval, -1)}, {}, 0},
        {"EVENT_UPDATE_INTERVAL = 5\nEnd Parameters\nBegin Parameters\nEVENT_UPDATE_INTERVAL = x",
         {INT_IS(eventUpdateInterval, -1)},
         {},
         0},
        {"SLOT_RESOURCE_RESERVE = Y", {INT_IS(resourceReservePerTask, 1)}, {}, 0},
        {"SLOT_RESOURCE_RESERVE = Y\nRESOURCE_RESERVE_PER_SLOT = N",
         {INT_IS(resourceReservePerTask, 0)},
         {{"do_Param: SLOT_RESOURCE_RESERVE and RESOURCE_RESERVE_PER_SLOT are both set in tvq.params. "
           "SLOT_RESOURCE_RESERVE is obsolete; parameter ignored. Using RESOURCE_RESERVE_PER_SLOT.",
           LOG_WARNING},
          {"do_Param: RESOURCE_RESERVE_PER_SLOT is obsolete, please use RESOURCE_RESERVE_PER_TASK instead.",
           LOG_INFO}},
         TVQE_CONF_WARNING},
        {"RESOURCE_RESERVE_PER_SLOT = y",
         {INT_IS(resourceReservePerTask, 1)},
         {{"RESOURCE_RESERVE_PER_SLOT is obsolete, please use RESOURCE_RESERVE_PER_TASK instead.", LOG_INFO}},
         0},
        {"MAX_JOBID = 5000",
         {INT_IS(maxJobid, 999999)},
         {{"do_Param: File" + std::string("/") /* the path follows "File" at once */, LOG_ERR},
          {"ending at line 3: maxJobId value 5000 not in [999999, 2147483646], use default value 999999;",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"MAX_JOBID = 999999", {INT_IS(maxJobid, 999999)}, {}, 0},
        {"MAX_JOBID = 2147483646", {INT_IS(maxJobid, 2147483646)}, {}, 0},
        {"PREEMPTION_WAIT_TIME = 300", {INT_IS(preemptionWaitTime, 300)}, {}, 0},
        {"PREEMPTION_WAIT_TIME = 299",
         {INT_IS(preemptionWaitTime, 300)},
         {{"Value <299> of PREEMPTION_WAIT_TIME is not a positive integer between 300 and 2147483646; use "
           "the "
           "default value 300 \n",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"CHUNK_JOB_DURATION = 10", {INT_IS(chunkJobDuration, 600)}, {}, 0},
        {"CHUNK_JOB_DURATION = 35791393", {INT_IS(chunkJobDuration, 35791393 * 60)}, {}, 0},
        {"CHUNK_JOB_DURATION = 40000000", {INT_IS(chunkJobDuration, 2147483646)}, {}, 0},
        {"CHUNK_JOB_DURATION = 0",
         {INT_IS(chunkJobDuration, -1)},
         {{"Value <0> of CHUNK_JOB_DURATION is not a positive integer", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_SCHEDULING_INTERVAL = 500ms",
         {INT_IS(jobSchedulingInterval, 500), INT_IS(maxJobSchedulingInterval, 45)},
         {},
         0},
        {"JOB_SCHEDULING_INTERVAL = 2", {INT_IS(jobSchedulingInterval, 2000)}, {}, 0},
        {"JOB_SCHEDULING_INTERVAL = 2 10",
         {INT_IS(jobSchedulingInterval, 2000), INT_IS(maxJobSchedulingInterval, 10)},
         {},
         0},
        {"JOB_SCHEDULING_INTERVAL = 2 x",
         {INT_IS(jobSchedulingInterval, 2000), INT_IS(maxJobSchedulingInterval, 45)},
         {{"value <2 x> of JOB_SCHEDULING_INTERVAL format error; ignored <x> \n", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_SCHEDULING_INTERVAL = 1 2 3",
         {INT_IS(jobSchedulingInterval, 1000), INT_IS(maxJobSchedulingInterval, 2)},
         {{"value <1 2 3> of JOB_SCHEDULING_INTERVAL format error; ignored <3> ", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_SCHEDULING_INTERVAL = fast",
         {INT_IS(jobSchedulingInterval, kNotSet)},
         {{"value <fast> of JOB_SCHEDULING_INTERVAL format error; ignored\n", LOG_ERR}},
         TVQE_CONF_WARNING},
        /* Seconds whose milliseconds do not fit are refused, not wrapped. */
        {"JOB_SCHEDULING_INTERVAL = 2147484",
         {INT_IS(jobSchedulingInterval, kNotSet)},
         {{"value <2147484> of JOB_SCHEDULING_INTERVAL format error; ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"JOB_SCHEDULING_INTERVAL = 2147483", {INT_IS(jobSchedulingInterval, 2147483000)}, {}, 0},
        {"PEND_REASON_MAX_JOBS = 5",
         {INT_IS(pendReasonMaxJobs, -1)},
         {{head() + "PEND_REASON_MAX_JOBS is obsolete, ignoring the line", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"USER_ADVANCE_RESERVATION = y",
         {INT_IS(userAdvanceReservation, 0)},
         {{"Keyword USER_ADVANCE_RESERVATION is obsoleted; parameter ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"PEND_REASON_UPDATEALL_INTERVAL = 5",
         {INT_IS(pendReasonUpdateallInterval, -1)},
         {{"PEND_REASON_UPDATEALL_INTERVAL is obsolete, ignoring the line", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"NOQ_PENDING_REASON_UPDATE_INTERVAL = 0", {INT_IS(noqPendingReasonUpdateInterval, 0)}, {}, 0},
        {"NOQ_PENDING_REASON_UPDATE_INTERVAL = -1",
         {INT_IS(noqPendingReasonUpdateInterval, kNotSet)},
         {{"NOQ pending reason update interval <-1> is not within range; ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"NOQ_PENDING_REASON_PKG_SIZE = 100", {INT_IS(noqPendingReasonPkgSize, 100)}, {}, 0},
        {"NOQ_PENDING_REASON_PKG_SIZE = big",
         {INT_IS(noqPendingReasonPkgSize, kNotSet)},
         {{"NOQ pending reason package size <big> is not within range; ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"NO_PREEMPT_RUN_TIME = 30",
         {INT_IS(noPreemptRunTime, 30), INT_IS(noPreemptRunTimePercent, -1)},
         {},
         0},
        {"NO_PREEMPT_RUN_TIME = 30%",
         {INT_IS(noPreemptRunTime, -1), INT_IS(noPreemptRunTimePercent, 30)},
         {},
         0},
        {"NO_PREEMPT_RUN_TIME = 40\nEnd Parameters\nBegin Parameters\nNO_PREEMPT_RUN_TIME = 100%",
         {INT_IS(noPreemptRunTime, -1), INT_IS(noPreemptRunTimePercent, -1)},
         {{"Value <100%> of NO_PREEMPT_RUN_TIME is not a positive integer between 1 and 2147483646 or a "
           "percentage between 1% and 99%; ignored",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"NO_PREEMPT_RUN_TIME = 0",
         {INT_IS(noPreemptRunTime, -1), INT_IS(noPreemptRunTimePercent, -1)},
         {{"Value <0> of NO_PREEMPT_RUN_TIME is not a positive integer between 1", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"NO_PREEMPT_FINISH_TIME = 99%",
         {INT_IS(noPreemptFinishTime, -1), INT_IS(noPreemptFinishTimePercent, 99)},
         {},
         0},
        {"NO_PREEMPT_FINISH_TIME = 15",
         {INT_IS(noPreemptFinishTime, 15), INT_IS(noPreemptFinishTimePercent, -1)},
         {},
         0},
        {"NO_PREEMPT_FINISH_TIME = %",
         {INT_IS(noPreemptFinishTime, -1), INT_IS(noPreemptFinishTimePercent, -1)},
         {{"Value <%> of NO_PREEMPT_FINISH_TIME is not a positive integer", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"ACCT_ARCHIVE_TIME = 7", {STR_IS(acctArchiveTime, "07:00")}, {}, 0},
        {"ACCT_ARCHIVE_TIME = 7:5", {STR_IS(acctArchiveTime, "07:05")}, {}, 0},
        {"ACCT_ARCHIVE_TIME = 23:59", {STR_IS(acctArchiveTime, "23:59")}, {}, 0},
        {"ACCT_ARCHIVE_TIME = 7:5:9",
         {STR_IS(acctArchiveTime, "07:05")},
         {{"Value <7:5:9> of ACCT_ARCHIVE_TIME is illegal. ACCT_ARCHIVE_TIME should be changed to hh:mm <hh "
           "is "
           "between 0 and 23 ; mm is between 0 and 59> format. 9 in ACCT_ARCHIVE_TIME is ignored.",
           LOG_ERR}},
         kBadTime},
    };
    // NO_PREEMPT_RUN_TIME and NO_PREEMPT_FINISH_TIME write one of two fields, a number or a
    // percentage from 1 to 99, and leave the other at -1. A refusal resets both, so 100% after an
    // earlier 40 leaves -1 and -1. SLOT_RESOURCE_RESERVE and RESOURCE_RESERVE_PER_SLOT share one
    // field; when both are set the second one decides, Y and N giving 0. ACCT_ARCHIVE_TIME is
    // stored padded, 7:5 as 07:05. With a third part, as in 7:5:9, the time is still stored, yet
    // the error number is kBadTime.
    for (const KeyCase &c : cases)
        runCase(c);
}

// Here a lone "-" and a bad word are different things. HUB_KEP_TIME2LIVE = - leaves the 60 of the
// earlier section without a message, while "no" logs a warning and resets the field to -1.
// SCHED_METRIC_SAMPLE_PERIOD behaves alike: "-" keeps 90, but 30 and 0 fall back to 60.
// NQS_UPDATE_INTERVAL reports even a good number, and the 90 in that message equals the index of
// its row, which the last test of this program part fixes.
TEST(ParamKeys, KeysNinetyToOneHundredTwentyNine) {
    // 1023 ones, a comma and a 2 make 1025 characters, past the limit that HUB_QUERY_CPUS names in
    // its message. A list refused for its length keeps the 3 of the earlier section, whereas 1,x
    // is refused for its content and clears the field. A list with CPU 0 in it is stored all the
    // same, with a warning.
    const std::string longList = std::string(1023, '1') + ",2";
    // MAX_EVENT_STREAM_SIZE is given in megabytes and stored in bytes: 10 * 1048576 = 10485760.
    // 2047 is the last number whose product fits a 32-bit int, because 2048 * 1048576 = 2147483648
    // is one more than the largest. In the case with the SLA a/b, HUB_SLEEP_TIME stands below the
    // bad line and is stored nevertheless, so "later" refers to the order in which the keys are
    // applied and not to the order of the lines.
    const KeyCase cases[] = {
        {"NQS_UPDATE_INTERVAL = 5",
         {},
         {{"in section Parameters ending at line 3: Impossible cases <90>.", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"NQS_UPDATE_INTERVAL = 0",
         {},
         {{"Value <0> of NQS_UPDATE_INTERVAL is not a positive integer between 1 and 2147483646; ignored",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"MAX_CONCURRENT_JOB_QUERY = 1000", {INT_IS(maxConcurrentJobQuery, 1000)}, {}, 0},
        {"MAX_CONCURRENT_JOB_QUERY = 20\nEnd Parameters\nBegin Parameters\nMAX_CONCURRENT_JOB_QUERY = 1001",
         {INT_IS(maxConcurrentJobQuery, kNotSet)},
         {{"Value <1001> of MAX_CONCURRENT_JOB_QUERY is not a positive integer between 1 and 1000; ignored",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"CONDENSE_PENDING_REASONS = all", {INT_IS(condensePendingReasons, 1)}, {}, 0},
        {"CONDENSE_PENDING_REASONS = Y", {INT_IS(condensePendingReasons, 1)}, {}, 0},
        {"CONDENSE_PENDING_REASONS = N", {INT_IS(condensePendingReasons, 0)}, {}, 0},
        {"CONDENSE_PENDING_REASONS = partial",
         {INT_IS(condensePendingReasons, 0)},
         {{"value PARTIAL in parameter CONDENSE_PENDING_REASONS is obsolete; parameter ignored", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"CONDENSE_PENDING_REASONS = some",
         {INT_IS(condensePendingReasons, 0)},
         {{"unrecognizable value <some> for the keyword CONDENSE_PENDING_REASONS; Default value is used",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"HUB_QUERY_CPUS = 1,2;3 4", {STR_IS(hubQueryCpus, "1,2;3 4")}, {}, 0},
        {"HUB_QUERY_CPUS = 0,1",
         {STR_IS(hubQueryCpus, "0,1")},
         {{"Value <0,1> of HUB_QUERY_CPUS; you should not include CPU #0 in the CPU list", LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"HUB_QUERY_CPUS = 3\nEnd Parameters\nBegin Parameters\nHUB_QUERY_CPUS = 1,x",
         {STR_IS(hubQueryCpus, nullptr)},
         {{"Value <1,x> of HUB_QUERY_CPUS must be a list of positive integers between 0 and 2147483646. "
           "Ignored...",
           LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"HUB_QUERY_CPUS = 3\nEnd Parameters\nBegin Parameters\nHUB_QUERY_CPUS = " + longList,
         {STR_IS(hubQueryCpus, "3")},
         {{"of HUB_QUERY_CPUS is too long, the length of string must be fewer than <1024> characters. "
           "Ignored...",
           LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"MAX_EVENT_STREAM_SIZE = 10", {INT_IS(maxEventStreamSize, 10485760)}, {}, 0},
        {"MAX_EVENT_STREAM_SIZE = 2047", {INT_IS(maxEventStreamSize, 2047 * 1048576)}, {}, 0},
        {"MAX_EVENT_STREAM_SIZE = 2048",
         {INT_IS(maxEventStreamSize, kNotSet)},
         {{head() +
               "MAX_EVENT_STREAM_SIZE value must be an integer greater than 0 and less than 2048. Ignored. "
               "Using 2047 MB for MAX_EVENT_STREAM_SIZE.",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"TVQ_SYNC_HOST_STAT_VUK = n", {INT_IS(tvqSyncHostStatVuk, 0)}, {}, 0},
        {"TVQ_SYNC_HOST_STAT_VUK = maybe",
         {INT_IS(tvqSyncHostStatVuk, 1)},
         {{"TVQ_SYNC_HOST_STAT_VUK value <maybe> unrecognizable; ignored.", LOG_ERR}},
         TVQE_CONF_WARNING},
        /* The section is abandoned at the SLA key: the later keys and the
         * checks after the keys are not made. */
        {"RUN_JOB_FACTOR = 2\nENABLE_DEFAULT_KEP_SLA = a/b\nSLA_TIMER = 20\nHUB_SLEEP_TIME = 3",
         {STR_IS(enableDefaultKepSla, nullptr), INT_IS(slaTimer, -1), FLT_IS(runJobFactor, 2.0),
          FLT_IS(fwdPendJobFactor, kNotSetF), INT_IS(hubSleepTime, 3)},
         {{head(6) + "ENABLE_DEFAULT_KEP_SLA contains illegal character '/', default SLA is not set.",
           LOG_WARNING},
          {"No valid parameters are read", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"SLA_TIMER = 20", {INT_IS(slaTimer, 20)}, {}, 0},
        {"SLA_TIMER = 0",
         {INT_IS(slaTimer, 10)},
         {{head() + "invalid value of SLA_TIMER 0, using default 10s", LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"HUB_KEP_TIME2LIVE = 60", {INT_IS(hubKepTime2live, 60)}, {}, 0},
        {"HUB_KEP_TIME2LIVE = 60\nEnd Parameters\nBegin Parameters\nHUB_KEP_TIME2LIVE = -",
         {INT_IS(hubKepTime2live, 60)},
         {},
         0},
        {"HUB_KEP_TIME2LIVE = 60\nEnd Parameters\nBegin Parameters\nHUB_KEP_TIME2LIVE = no",
         {INT_IS(hubKepTime2live, -1)},
         {{"invalid value of HUB_KEP_TIME2LIVE no", LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"HUB_KEP_READ_TIMEOUT = 0",
         {INT_IS(hubKepReadTimeout, -1)},
         {{"invalid value of HUB_KEP_READ_TIMEOUT 0", LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"HUB_KEP_READ_TIMEOUT = 9", {INT_IS(hubKepReadTimeout, 9)}, {}, 0},
        {"HUB_KEP_CONNECT_TIMEOUT = 0",
         {INT_IS(hubKepConnectTimeout, -1)},
         {{"invalid value of HUB_KEP_CONNECT_TIMEOUT 0", LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"HUB_KEP_CONNECT_TIMEOUT = 4", {INT_IS(hubKepConnectTimeout, 4)}, {}, 0},
        {"HUB_USE_KEP_MXJ = yes",
         {INT_IS(hubUseKepMxj, 0)},
         {{"ENABLE_DEFAULT_KEP_SLA is not defined, HUB_USE_KEP_MXJ setting yes ignored", LOG_WARNING}},
         TVQE_CONF_WARNING},
        /* The SLA of an earlier section counts. */
        {"ENABLE_DEFAULT_KEP_SLA = gold\nEnd Parameters\nBegin Parameters\nHUB_USE_KEP_MXJ = yes",
         {INT_IS(hubUseKepMxj, 1), STR_IS(enableDefaultKepSla, "gold")},
         {},
         0},
        {"DEFAULT_SLA_VELOCITY = 8", {INT_IS(defaultSlaVelocity, 8)}, {}, 0},
        {"DEFAULT_SLA_VELOCITY = 0",
         {INT_IS(defaultSlaVelocity, 1)},
         {{"\tdo_Param: File /", LOG_WARNING},
          {" in section Parameters ending at line 3: invalid value of DEFAULT_SLA_VELOCITY 0, value must be "
           "greater than 0",
           LOG_WARNING}},
         TVQE_CONF_WARNING},
        {"GLOBAL_EXIT_RATE = 0.5", {FLT_IS(globalExitRate, 0.5)}, {}, 0},
        {"GLOBAL_EXIT_RATE = 0",
         {FLT_IS(globalExitRate, kNotSetF)},
         {{" at line 3: Invalid value <0> for key <GLOBAL_EXIT_RATE>; no global job exit rate threshold is "
           "assumed",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"GLOBAL_EXIT_RATE = 2147483648",
         {FLT_IS(globalExitRate, kNotSetF)},
         {{"Invalid value <2147483648> for key <GLOBAL_EXIT_RATE>", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"EXIT_RATE_TYPE = JOBINIT JOBINIT HPCINIT", {STR_IS(exitRateType, "JOBINIT HPCINIT ")}, {}, 0},
        {"EXIT_RATE_TYPE = JOBEXIT JOBEXIT_NONTAV",
         {STR_IS(exitRateType, "JOBEXIT_NONTAV ")},
         {{"Both <JOBEXIT> and <JOBEXIT_NONTAV> are defined for the keyword EXIT_RATE_TYPE ; ignoring "
           "<JOBEXIT>.",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"EXIT_RATE_TYPE = JOBEXIT_NONTAV HPCINIT JOBEXIT",
         {STR_IS(exitRateType, "JOBEXIT_NONTAV HPCINIT ")},
         {{"Both <JOBEXIT> and <JOBEXIT_NONTAV> are defined", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"EXIT_RATE_TYPE = jobexit",
         {STR_IS(exitRateType, "JOBEXIT_NONTAV")},
         {{"unrecognizable value <jobexit> for the keyword EXIT_RATE_TYPE ; ignored.", LOG_ERR},
          {"do_Param: File /", LOG_ERR},
          {": No valid exit rate type defined. Using the default type <JOBEXIT_NONTAV>", LOG_ERR}},
         TVQE_CONF_WARNING},
        {"EXIT_RATE_TYPE = JOBEXIT", {STR_IS(exitRateType, "JOBEXIT ")}, {}, 0},
        {"SCHED_METRIC_SAMPLE_PERIOD = 60", {INT_IS(schedMetricSamplePeriod, 60)}, {}, 0},
        {"SCHED_METRIC_SAMPLE_PERIOD = 90", {INT_IS(schedMetricSamplePeriod, 90)}, {}, 0},
        {"SCHED_METRIC_SAMPLE_PERIOD = 90\nEnd Parameters\nBegin Parameters\nSCHED_METRIC_SAMPLE_PERIOD = 30",
         {INT_IS(schedMetricSamplePeriod, 60)},
         {{head(6) +
               " Value <30> of SCHED_METRIC_SAMPLE_PERIOD is less than 60 seconds : default value <60> will "
               "be used.",
           LOG_ERR}},
         TVQE_CONF_WARNING},
        {"SCHED_METRIC_SAMPLE_PERIOD = 90\nEnd Parameters\nBegin Parameters\nSCHED_METRIC_SAMPLE_PERIOD = -",
         {INT_IS(schedMetricSamplePeriod, 90)},
         {},
         0},
        {"SCHED_METRIC_SAMPLE_PERIOD = 0",
         {INT_IS(schedMetricSamplePeriod, 60)},
         {{"invalid value <0> of <SCHED_METRIC_SAMPLE_PERIOD> : default value <60> will be used.", LOG_ERR}},
         TVQE_CONF_WARNING},
    };
    // EXIT_RATE_TYPE collects its words, drops a repeated one and puts a blank after each:
    // "JOBINIT JOBINIT HPCINIT" becomes "JOBINIT HPCINIT ". JOBEXIT gives way to JOBEXIT_NONTAV
    // whichever of them comes first. The words must be in capitals, so jobexit is unknown; with no
    // word left the default JOBEXIT_NONTAV is stored, this time without the blank.
    // GLOBAL_EXIT_RATE refuses 0 and also 2147483648, although its field is a floating one.
    for (const KeyCase &c : cases)
        runCase(c);
}

/* An archive time that is no time of day abandons its section: the keys
 * after it are not applied (those before it are), and the error number of
 * the bad time stays. */
TEST(ParamKeys, ArchiveTimeAbandonsTheSection) {
    // An hour past 23, a missing hour, a minute past 59, a word and a negative number. They all
    // take the same way out: no time is stored and the section ends there.
    for (const char *bad : {"24:00", ":30", "7:60", "x", "-1"}) {
        std::string value = bad;
        // Which keys survive depends on the order of the rows in paramKeys. MAX_USER_PRIORITY is
        // written below the bad time but is still stored, while HUB_QUERY_CPUS, at index 107,
        // comes after ACCT_ARCHIVE_TIME at 89 and stays null. HUB_SLEEP_TIME shows that a section
        // read earlier is not undone. Moving a row across index 89 would therefore change the
        // result of this test.
        runCase({"HUB_SLEEP_TIME = 1\nEnd Parameters\nBegin Parameters\nACCT_ARCHIVE_TIME = " + value +
                     "\nHUB_QUERY_CPUS = 1,2\nMAX_USER_PRIORITY = 100",
                 {STR_IS(acctArchiveTime, nullptr), STR_IS(hubQueryCpus, nullptr),
                  INT_IS(maxUserPriority, 100), INT_IS(hubSleepTime, 1)},
                 {{"of ACCT_ARCHIVE_TIME is illegal and ignored. ACCT_ARCHIVE_TIME should be changed to "
                   "hh:mm <hh is "
                   "between 0 and 23 ; mm is between 0 and 59> format.",
                   LOG_ERR}},
                 kBadTime});
    }
}

TEST(ParamKeys, AttachmentDirectoryMustExist) {
    // The key asks the file system, so the test needs a directory that really exists. It has to
    // stay in scope until the last read below.
    tqtest::TempDir d;
    // The slash at the end of the value is taken off: the stored text is the bare path.
    runCase({"JOB_ATTA_DIR = " + d.path + "/", {STR_IS(jobAttaDir, d.path.c_str())}, {}, 0});
    // This path exists but is a plain file, which shows that being there is not enough; the key
    // wants a directory.
    std::string file = d.write("plain", "x");
    runCase({"JOB_ATTA_DIR = " + file,
             {STR_IS(jobAttaDir, nullptr)},
             {{"Invalid JOB_ATTA_DIR!.", LOG_ERR}},
             TVQE_CONF_WARNING});
}

// The path is checked or taken as written depending on whether the first administrator is the user
// who runs the test. The same path in a missing directory is therefore read three times, with no
// administrator, with a foreign one and with the own user, and is refused only the last time.
TEST(ParamKeys, EventStreamFileIsCheckedForTheFirstAdministrator) {
    tqtest::TempDir d;
    // A file that is not created anywhere in this test. Its directory exists, and that is enough
    // for the path to be accepted.
    std::string inDir = d.path + "/stream";
    /* Nobody is known as administrator: the path is taken as written. */
    runCase({"EVENT_STREAM_FILE = /nonexistent-dir/stream",
             {STR_IS(eventStreamFile, "/nonexistent-dir/stream")},
             {},
             0});
    // The test has to work under whichever account runs it, so the ids are made from the real user
    // id and are not written as constants.
    int me = (int)getuid();
    // One more than the own id, which is enough to be different from it.
    int other = me + 1;
    struct clusterInfo admins;
    // The struct is a local with no initial values. Clearing it first means that the members not
    // set below hold zero and not leftover stack contents when setAdminIds gets it.
    memset(&admins, 0, sizeof admins);
    admins.nAdmins = 1;
    admins.adminIds = &other;
    // ASSERT and not EXPECT, because the reads that follow mean nothing if the administrator has
    // not been set.
    ASSERT_EQ(setAdminIds(&admins), 0);
    // With someone else as first administrator the directory is not looked at: the path is stored
    // although it does not exist, and nothing is logged.
    runCase({"EVENT_STREAM_FILE = /nonexistent-dir/stream",
             {STR_IS(eventStreamFile, "/nonexistent-dir/stream")},
             {},
             0});
    // The same struct again with the own id in it; from here on the path is checked.
    admins.adminIds = &me;
    ASSERT_EQ(setAdminIds(&admins), 0);
    runCase({"EVENT_STREAM_FILE = " + inDir, {STR_IS(eventStreamFile, inDir.c_str())}, {}, 0});
    // The path that passed twice is now refused, and the field is null. The message names the
    // directory part, up to and including its last slash, and not the whole path.
    runCase({"EVENT_STREAM_FILE = /nonexistent-dir/stream",
             {STR_IS(eventStreamFile, nullptr)},
             {{"the path </nonexistent-dir/> to EVENT_STREAM_FILE does not exist or has no write "
               "permission;ignored. "
               "Default stream file location used",
               LOG_ERR}},
             TVQE_CONF_WARNING});
    // A path that names an existing directory gets a message of its own, different from the one
    // for a directory that is missing or cannot be written.
    runCase(
        {"EVENT_STREAM_FILE = " + d.path,
         {STR_IS(eventStreamFile, nullptr)},
         {{"EVENT_STREAM_FILE <" + d.path + "> is a directory; ignored. Default stream file location used",
           LOG_ERR}},
         TVQE_CONF_WARNING});
    // The administrators belong to the process and not to the record, so the ones set above must
    // not stay in force for later tests. The ids are locals of this test as well and end with it.
    setAdminIds(nullptr);
}

TEST(ParamKeys, ExecutionClusterIgnoresMaxJobid) {
    // The flag is kept in the library and changes how MAX_JOBID is treated. Without it 5000 is
    // replaced by 999999; with it the number is ignored and the field stays at kNotSet.
    setGridBrokerExecutionFlag4Lib(1);
    runCase({"MAX_JOBID = 5000",
             {INT_IS(maxJobid, kNotSet)},
             {{head() + "MAX_JOBID is ignored in TAV/QZ execution cluster, use default value 2147483647.",
               LOG_ERR}},
             TVQE_CONF_WARNING});
    // One message for two sections: it comes from the 5000, since x alone says nothing, as the
    // next case shows. The warning number set by the first section is still there at the end, so a
    // silent second section does not clear it.
    runCase({"MAX_JOBID = 5000\nEnd Parameters\nBegin Parameters\nMAX_JOBID = x",
             {INT_IS(maxJobid, kNotSet)},
             {{"MAX_JOBID is ignored", LOG_ERR}},
             TVQE_CONF_WARNING});
    // Text that is no number is passed over without a message while the flag is set, and the error
    // number stays 0.
    runCase({"MAX_JOBID = x", {INT_IS(maxJobid, kNotSet)}, {}, 0});
    // Left at 1, the flag would make later reads of MAX_JOBID in this process ignore the key, and
    // the cases that expect 999999 or 5000 to be corrected would fail.
    setGridBrokerExecutionFlag4Lib(0);
}

/* The keys that set library-wide values besides the record. */
TEST(ParamKeys, LibraryWideValues) {
    /* These values outlive a read, and other cases of this program may have
     * set them already: start from the values a fresh process has. */
    appendSyncHostStatMsgForExpress = 0;
    // The value set by TVQ_CLEAN_PDONE_TIMEOUT. It has no field in the record, which is why the
    // cases for that key have an empty field list and the variable is compared after each read.
    cleanTimeoutJobWait4PDone = 0;
    // 1 means that no minimum has been accepted from HUB_REFRESH_TIME yet; isDefMinHubRefreshTime
    // gives this state back to the checks below.
    isDefaultMinHubRefreshTime = 1;
    EXPECT_EQ(appendSyncHostStatMsgForExpress, 0);
    // An unknown word stores 1 in the field, the same as a fresh record, and must leave the
    // variable at 0. Run before the N case, it shows that the refusal by itself does not switch
    // the variable on.
    runCase({"TVQ_SYNC_HOST_STAT_VUK = x",
             {INT_IS(tvqSyncHostStatVuk, 1)},
             {{"TVQ_SYNC_HOST_STAT_VUK value <x> unrecognizable", LOG_ERR}},
             TVQE_CONF_WARNING});
    EXPECT_EQ(appendSyncHostStatMsgForExpress, 0);
    // N stores 0 in the field and at the same time sets the variable to 1, so the two run in
    // opposite directions.
    runCase({"TVQ_SYNC_HOST_STAT_VUK = N", {INT_IS(tvqSyncHostStatVuk, 0)}, {}, 0});
    EXPECT_EQ(appendSyncHostStatMsgForExpress, 1);
    // The same bad word once more, now with the variable already at 1. The field goes back to 1
    // but the variable does not follow, so after this read it no longer mirrors the record.
    runCase({"TVQ_SYNC_HOST_STAT_VUK = x",
             {INT_IS(tvqSyncHostStatVuk, 1)},
             {{"TVQ_SYNC_HOST_STAT_VUK value <x> unrecognizable", LOG_ERR}},
             TVQE_CONF_WARNING});
    EXPECT_EQ(appendSyncHostStatMsgForExpress, 1); /* never reset */

    EXPECT_EQ(cleanTimeoutJobWait4PDone, 0);
    // 719 is the largest number the key accepts, as the limit 720 itself is excluded.
    runCase({"TVQ_CLEAN_PDONE_TIMEOUT = 719", {}, {}, 0});
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 719);
    // A section without the key does not touch the variable, so a value from an earlier read stays
    // in force until the key is read again.
    runCase({"HUB_SLEEP_TIME = 2", {}, {}, 0});
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 719); /* a new read keeps it */
    // The first refused number. The message is logged at LOG_INFO and the error number stays 0, so
    // a caller who looks just at the number does not learn of it.
    runCase(
        {"TVQ_CLEAN_PDONE_TIMEOUT = 720",
         {},
         {{head() +
               "do_Param defined in tvq.params should be larger than 0 and less than 720, invalid setting "
               "is ignored.",
           LOG_INFO}},
         0});
    // The refusal has wiped the 719 and put 0 there. Leaving the key out and giving it a bad value
    // are thus two different things: the first keeps the old number, the second drops it.
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 0);

    EXPECT_EQ(isDefMinHubRefreshTime(), 1);
    // The second number of HUB_REFRESH_TIME is the minimum. 500 is held at 300 and stored, but
    // because it was refused as written the state must still say that the default is in use.
    runCase({"HUB_REFRESH_TIME = 60 500",
             {INT_IS(hubRefreshTime2, 300)},
             {{"minimum HUB_REFRESH_TIME value 500 is not valid", LOG_ERR}},
             TVQE_CONF_WARNING});
    EXPECT_EQ(isDefMinHubRefreshTime(), 1);
    // 0 is a valid minimum, so the number in the field cannot tell whether a minimum was given.
    // This is what the separate state is for: it changes to 0 once a minimum is accepted.
    runCase({"HUB_REFRESH_TIME = 60 0", {INT_IS(hubRefreshTime2, 0)}, {}, 0});
    EXPECT_EQ(isDefMinHubRefreshTime(), 0);
}

/* Every key of the range has a row, at its index, and a fresh record holds
 * each row's default. */
TEST(ParamKeys, RowsSitAtTheirIndexes) {
    // A sample of rows from 0 to 128. A row put in or taken out between two marks moves the ones
    // behind it, and the comparison at the next mark fails, so the sample also guards the rows
    // between. The 77 and the 67 belong to the two keys that share a field.
    const struct {
        int index;
        const char *key;
    } marks[] = {{0, "TVQ_MANAGER"},
                 {13, "HIST_HOURS"},
                 {31, "PREEMPT_FOR"},
                 {44, "DB_JOB_RES_USAGE_INTVAL"},
                 {45, "DB_LOAD_INTVAL"},
                 {67, "SLOT_RESOURCE_RESERVE"},
                 {77, "RESOURCE_RESERVE_PER_SLOT"},
                 {89, "ACCT_ARCHIVE_TIME"},
                 {90, "NQS_UPDATE_INTERVAL"},
                 {107, "HUB_QUERY_CPUS"},
                 {113, "ENABLE_DEFAULT_KEP_SLA"},
                 {128, "NEWJOB_REFRESH"}};
    // ASSERT stops the test here if the table is too short; the loop below would otherwise read
    // behind its end, as its highest index is 128.
    ASSERT_GT(numParamKeys, 129);
    for (auto &m : marks)
        EXPECT_STREQ(paramKeys[m.index].key, m.key) << m.index;
    // Goes through the entire table and not just the range of the other tests, so a new row
    // without a handler is found here too, whatever its index is.
    for (int i = 0; i < numParamKeys; i++)
        EXPECT_NE(paramKeys[i].apply, nullptr) << paramKeys[i].key;

    // NO_SUCH is not a key, so nothing is stored and the record shows what a fresh one holds. The
    // section is read directly and not by runCase, which leaves the message and the error number
    // for the unknown key out of this test.
    ParamFile f("Begin Parameters\nNO_SUCH = 1\nEnd Parameters\n");
    parameterInfo *p = f.read();
    // A section without any known key must still give a record. The test stops if it does not,
    // because expectField needs one to look into.
    ASSERT_NE(p, nullptr);
    // Defaults that are easy to take for kNotSet but have values of their own. tvqSyncHostStatVuk
    // and jobPriorityMappingRounding start as 1, the two percentages as -1 and dbLoadIntval as 60.
    // Where a refusal above is expected to restore the default, its number has to agree with the
    // one here, so a changed default needs a change in both places.
    for (const Field &w :
         {INT_IS(jobAcceptIntervalUnit, 0), INT_IS(hubRefreshTime, 5), INT_IS(hubRefreshTime2, 10),
          INT_IS(dbLoadIntval, 60), INT_IS(maxJobSchedulingInterval, 45),
          INT_IS(jobPriorityOverTimeInterval, -1), INT_IS(noPreemptRunTimePercent, -1),
          INT_IS(noPreemptFinishTimePercent, -1), INT_IS(tvqSyncHostStatVuk, 1),
          INT_IS(jobPriorityMappingRounding, 1), INT_IS(schedMetricSamplePeriod, 60), INT_IS(preemptFor, 0),
          FLT_IS(autoadjustAtPercent, -1.0), I64_IS(exceptReplayPeriod, kNotSet),
          INT_IS(dbHjobCountIntval, kNotSet), FLT_IS(histHours, kNotSetF)})
        expectField(p, w);
}

} // namespace
