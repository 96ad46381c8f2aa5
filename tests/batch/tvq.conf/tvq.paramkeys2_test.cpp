/* The last Parameters keys, from the start-time estimator on: what each
 * one stores, what it logs for a bad value, at which level, and the batch
 * error number left after the read.  Keys are named, never counted: their
 * place in the table is the table's business. */
#include "batch/tvq.conf/tvq.paramkeys.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// Value that tvqerrno must hold after a read that refused or adjusted a value. It is not tied to
// the log level: the ESTIMATED_RUNTIME case that borrows DEFAULT_HOST_SPEC logs at LOG_INFO and
// still expects 0, and so does the requeue list that is too long to normalise.
const int kWarn = TVQE_CONF_WARNING;
const char *const kTwoSections = "\nEnd Parameters\nBegin Parameters\n";

/* ---- Keys of the shared rules ---- */

/* An integer key: its accepted range, its default, the message a value
 * outside it gives (none: silent) and what the field holds after it. */
struct IntRow {
    // Serves both as the text written into the file and as the label handed to the Field, so a
    // failed check names the key it came from.
    const char *key;
    // Byte offset of the member inside parameterInfo, so that one loop can check different
    // members. The member has to be an int, because intField reads it as PK_INT.
    size_t offset;
    // Both ends are accepted values. The loop also tries low - 1 and high + 1; with the largest
    // high used here, 2147483646, that gives 2147483647, which still fits a 32-bit long.
    long low, high;
    int def;
    const char *message; /* for the value just above high */
    int level;
    // PARAM_KEEP here means the value of the earlier section survives; any other number is the
    // expected field content. A real expected value must therefore never equal PARAM_KEEP.
    int afterBad;
};
// Fills an IntRow by position, so the argument order must follow the order of the struct's fields.
// The second argument is a bare member name, which offsetof turns into the offset.
#define INT_ROW(key, member, low, high, def, message, level, afterBad)                                       \
    IntRow {                                                                                                 \
        key, offsetof(parameterInfo, member), low, high, def, message, level, afterBad                       \
    }

// Expected numbers travel as double, which holds each 32-bit int exactly. The null pointer fills
// the slot that string checks use.
Field intField(const IntRow &r, double v) {
    return Field{PK_INT, r.offset, v, nullptr, r.key};
}

// Each row is read as a file without the key, with the key at both accepted ends, and with it just
// outside the range on both sides. The last two checks step outside the table: a word in place of
// a number, and the exact start of one log line.
TEST(ParamKeys2, IntegerKeys) {
    const int keep = PARAM_KEEP;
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
        INT_ROW("KB_RECV_TIMEOUT", kbRecvTimeout, 2, 2147483646, 20, nullptr, 0, 0),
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
        // HUB_SLEEP_TIME is a neighbour that no row tests. It gives the section some content while
        // the tested key is absent, so the field must show its default.
        runCase({"HUB_SLEEP_TIME = 1", {intField(r, r.def)}, {}, 0});
        // A limit that is off by one shows here or in the loop for bad values. For
        // ESTIMATOR_MAX_JOBS_PER_REPORT the pair is 1 and 1000 accepted, against 0 and 1001
        // refused.
        for (long ok : {r.low, r.high})
            runCase({key + " = " + std::to_string(ok), {intField(r, (double)ok)}, {}, 0});
        /* Both sides of the range, each after an earlier section set the
         * field: the row's failure value replaces it, or it is kept. */
        const long earlier = r.low + 1;
        // The same message template serves both sides. For DEFAULT_JSTANDBY_TIMEOUT the values are
        // 0 and 525601, and each is put into the expected text in turn.
        for (long bad : {r.low - 1, r.high + 1}) {
            std::string text = std::to_string(bad);
            std::vector<Logged> logged;
            // A row without a message expects no log entry and error number 0, even though its
            // value was refused. Adding a message to such a key means changing both expectations,
            // and this one test derives them together.
            if (r.message) {
                std::string m = r.message;
                size_t at = m.find("%s");
                // Replaces the first %s with the refused value as it was written, since the log
                // quotes the text from the file.
                if (at != std::string::npos) m.replace(at, 2, text);
                logged.push_back({m, r.level});
            }
            // With MAX_IDLE_JOBS_REPORT the file says 2 in the first section and 0 in the second,
            // and the field must still be 2. With JOB_DISPATCH_PACK_SIZE it says 1 and then -1,
            // and the field must become 300, not stay at 1.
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
    // The capture has to exist before the read, or the line under test would be written before
    // anything collects it.
    tqtest::LogCapture log;
    ASSERT_NE(f.read(), nullptr);
    // The leading newline ties the 24 blanks to the start of a line, so extra text or further
    // blanks before them would make the search fail. The rest spells out the full prefix, with the
    // file's path and the line on which the section ends.
    const std::string line = "\n" + std::string(24, ' ') + "do_Param: File " + f.path +
                             " in section Parameters ending at line 3: Value <0> of MAX_PEND_SLOTS is not a "
                             "positive integer between 1 and 2147483646; ignored\n";
    // A newline is put in front of the captured text as well, so the expected line is also found
    // when it is the very first one logged.
    EXPECT_TRUE(("\n" + log.text()).find(line) != std::string::npos) << log.text();
}

// Each flag is read as absent, as Y and n, as a whole word, and as a wrong word after an earlier
// y. The rows differ in three ways: the default, whether yes and no are accepted, and whether a
// wrong word resets the flag or leaves it alone.
TEST(ParamKeys2, FlagKeys) {
    // The struct has no name because just this table uses it. FLAG supplies the first two fields,
    // key and offset, so the values after it in a row start with def.
    struct {
        const char *key;
        size_t offset;
        // Mostly 0. For the rows with default 1, PERSIST_LIVE_CONFIG and AR_ACCESS_CHECK, it is
        // the "n" case that proves the value was stored, since "Y" gives the same result as a
        // missing key.
        int def;
        bool words;          /* yes and no are taken too */
        const char *message; /* for the value "maybe", ending at line 6 */
        int level;
        // Any value other than PARAM_KEEP is written over what the earlier section set. That value
        // matches def in those rows: 1 for AR_ACCESS_CHECK, 0 for GPU_REQ_MERGE.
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
        // Builds the check for the current row with just the expected number left open. It refers
        // to r by reference and so must not outlive this turn of the loop.
        auto is = [&](int v) { return Field{PK_INT, r.offset, (double)v, nullptr, r.key}; };
        runCase({"HUB_SLEEP_TIME = 1", {is(r.def)}, {}, 0});
        runCase({key + " = Y", {is(1)}, {}, 0});
        runCase({key + " = n", {is(0)}, {}, 0});
        // Keys that take just the letters must treat "yes" as a wrong value, not shorten it to its
        // first letter. The two branches keep that difference between the keys fixed.
        if (r.words) {
            runCase({key + " = Yes", {is(1)}, {}, 0});
            runCase({key + " = no", {is(0)}, {}, 0});
        } else {
            // There is no earlier section here, so a key that keeps its value is left with its
            // default. JRETUNE_DUPLICATE_UNIX_UG shows 0 in this case and 1 in the two-section
            // case below. The quoted <yes> is enough to find the message, whose full wording is
            // checked with "maybe".
            runCase({key + " = yes",
                     {is(r.afterBad == PARAM_KEEP ? r.def : r.afterBad)},
                     {{"<yes>", r.level}},
                     kWarn});
        }
        // The earlier y sets the field to 1, so for a row with failure value 0 the result proves a
        // reset. For JRETUNE_DUPLICATE_UNIX_UG the 1 must still be there.
        runCase({key + " = y" + kTwoSections + key + " = maybe",
                 {is(r.afterBad == PARAM_KEEP ? 1 : r.afterBad)},
                 {{r.message, r.level}},
                 kWarn});
    }
}

TEST(ParamKeys2, ObsoleteAndNumberKeys) {
    // The list of fields is empty because nothing is expected in the record; the message and the
    // error number are the whole result of this key.
    runCase({"RESIZABLE_JOBS_CMPND_RESREQ = Y",
             {},
             {{head() + "RESIZABLE_JOBS_CMPND_RESREQ is obsolete. This parameter will be ignored.", LOG_ERR}},
             kWarn});
    // The number 0.5 has an exact binary form, so it comes back unchanged whether it is held as
    // float or double.
    runCase({"GPU_RUN_TIME_FACTOR = 0.5", {FLT_IS(gpuRunTimeFactor, 0.5)}, {}, 0});
    // A negative factor leaves the earlier 0.5 in place. The default of -1.0 would be the result
    // if a refused value reset the field.
    runCase({"GPU_RUN_TIME_FACTOR = 0.5" + std::string(kTwoSections) + "GPU_RUN_TIME_FACTOR = -2",
             {FLT_IS(gpuRunTimeFactor, 0.5)},
             {{"Value <-2> of GPU_RUN_TIME_FACTOR is not a positive number; ignored", LOG_ERR}},
             kWarn});
    // The two factors mark "not configured" differently: -1.0 for gpuRunTimeFactor and kNotSetF
    // for fwdJobFactor. Code that asks whether one of them was set cannot use the same test for
    // both.
    runCase({"HUB_SLEEP_TIME = 1", {FLT_IS(gpuRunTimeFactor, -1.0), FLT_IS(fwdJobFactor, kNotSetF)}, {}, 0});
}

/* ---- The start-time estimator ---- */

TEST(ParamKeys2, EstimatorStartIntervalBoundsTheRuntimePrediction) {
    // The start interval is an upper limit for the runtime prediction, and both count as 30 when
    // not given. A field of -1 stands for that default. So an interval of 20 alone lowers the
    // prediction to 20, whereas an interval of 30 alone changes nothing and leaves it at -1.
    const std::string start = "ESTIMATOR_SIM_START_INTERVAL = ";
    const std::string runtime = "ESTIMATOR_MAX_RUNTIME_PREDICTION = ";
    // Ends with an open bracket so that each case can go on with its own number.
    const std::string larger = "Value of ESTIMATOR_MAX_RUNTIME_PREDICTION <";
    // With interval 20, a prediction of 25 is cut to 20 and 15 is kept. With no interval, 30 is
    // accepted because it equals the limit, but 40 is refused and the field goes back to -1. A
    // word takes the smaller of 30 and the interval: 20 when the interval is 20.
    const KeyCase cases[] = {
        {start + "20",
         {INT_IS(estimatorSimStartInterval, 20), INT_IS(estimatorMaxRuntimePrediction, 20)},
         {},
         0},
        {start + "30",
         {INT_IS(estimatorSimStartInterval, 30), INT_IS(estimatorMaxRuntimePrediction, -1)},
         {},
         0},
        {start + "20\n" + runtime + "25",
         {INT_IS(estimatorSimStartInterval, 20), INT_IS(estimatorMaxRuntimePrediction, 20)},
         {{larger +
               "25> cannot be larger than the value of ESTIMATOR_SIM_START_INTERVAL <20>. Using the value of "
               "ESTIMATOR_SIM_START_INTERVAL <20>.",
           LOG_ERR}},
         kWarn},
        {start + "20\n" + runtime + "15", {INT_IS(estimatorMaxRuntimePrediction, 15)}, {}, 0},
        {runtime + "30", {INT_IS(estimatorMaxRuntimePrediction, 30)}, {}, 0},
        {runtime + "40",
         {INT_IS(estimatorSimStartInterval, -1), INT_IS(estimatorMaxRuntimePrediction, -1)},
         {{larger +
               "40> cannot be larger than the value of ESTIMATOR_SIM_START_INTERVAL <30>. Using the value of "
               "ESTIMATOR_SIM_START_INTERVAL <30>.",
           LOG_ERR}},
         kWarn},
        /* A refused prediction still takes a short start interval. */
        {start + "20\n" + runtime + "x",
         {INT_IS(estimatorMaxRuntimePrediction, 20)},
         {{"Value <x> of ESTIMATOR_MAX_RUNTIME_PREDICTION must be a positive integer between 1 and "
           "2147483646. "
           "Using the smaller value between default value <30> and value of ESTIMATOR_SIM_START_INTERVAL "
           "<20>.",
           LOG_ERR}},
         kWarn},
        {runtime + "0",
         {INT_IS(estimatorMaxRuntimePrediction, -1)},
         {{"default value <30> and value of ESTIMATOR_SIM_START_INTERVAL <30>.", LOG_ERR}},
         kWarn},
        {start + "0",
         {INT_IS(estimatorSimStartInterval, -1), INT_IS(estimatorMaxRuntimePrediction, -1)},
         {{"Value <0> of ESTIMATOR_SIM_START_INTERVAL must be a positive integer between 1 and 2147483646. "
           "Using "
           "the default value <30>.",
           LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

// The interval counts only once tracking is on, and 5 is its default. A refused value always ends
// at 5 here, whatever the reason for refusing it.
TEST(ParamKeys2, SnapshotIntervalNeedsTracking) {
    const std::string snapshot = "ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL = ";
    // In the last case the second section does not repeat TRACK_ELIGIBLE_PENDINFO, yet the
    // complaint is about the range and not about tracking. The flag set by the first section is
    // thus still in force, while the 10 stored there is replaced by 5.
    const KeyCase cases[] = {
        {snapshot + "10",
         {INT_IS(eligiblePendinfoSnapshotInterval, 5)},
         {{head() + "Value of ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL will not take effect until "
                    "TRACK_ELIGIBLE_PENDINFO is enabled. Ignoring line.",
           LOG_ERR}},
         kWarn},
        {"TRACK_ELIGIBLE_PENDINFO = yes\n" + snapshot + "10",
         {INT_IS(eligiblePendinfoSnapshotInterval, 10)},
         {},
         0},
        {"TRACK_ELIGIBLE_PENDINFO = Y\n" + snapshot + "10" + kTwoSections + snapshot + "0",
         {INT_IS(eligiblePendinfoSnapshotInterval, 5)},
         {{"Value <0> of ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL must be a positive integer between 1 and "
           "2147483646; setting to the default value (5).",
           LOG_WARNING}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

TEST(ParamKeys2, EstimatorCpuList) {
    // An accepted list is stored as written, with its commas, semicolons and blanks. CPU 0 is
    // stored too, but with a warning and an error number. A bad entry or an overlong text is
    // different: the field ends as null, and the earlier list "1" is lost as well.
    const KeyCase cases[] = {
        {"ESTIMATOR_CPUS = 1,2;3 4",
         {STR_IS(estimatorCpus, "1,2;3 4"), STR_IS(hubQueryCpus, nullptr)},
         {},
         0},
        {"ESTIMATOR_CPUS = 0,1",
         {STR_IS(estimatorCpus, "0,1")},
         {{"Value <0,1> of ESTIMATOR_CPUS; you should not include CPU #0 in the CPU list", LOG_WARNING}},
         kWarn},
        {"ESTIMATOR_CPUS = 1" + std::string(kTwoSections) + "ESTIMATOR_CPUS = 1,x",
         {STR_IS(estimatorCpus, nullptr)},
         {{"Value <1,x> of ESTIMATOR_CPUS must be a list of positive integers between 0 and 2147483646. "
           "Ignored...",
           LOG_WARNING}},
         kWarn},
        {"ESTIMATOR_CPUS = " + std::string(1025, '1'),
         {STR_IS(estimatorCpus, nullptr)},
         {{"of ESTIMATOR_CPUS is too long, the length of string must be fewer than <1024> characters.",
           LOG_WARNING}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

/* ---- Job information, dispatch order, timeouts ---- */

TEST(ParamKeys2, CacheSizeIsCountedInBytes) {
    // The key is given in units of 1048576 bytes, so 2048 becomes 2147483648, one more than a
    // 32-bit int holds; hence the 64-bit check. The largest value, 2147483646 units, is below 2 to
    // the power 51 and so still exact as a double. Zero is accepted, and -1 falls back to
    // 1073741824, which is 1024 units.
    const KeyCase cases[] = {
        {"HUB_SLEEP_TIME = 1", {I64_IS(jobInfoMemoryCacheSize, 1073741824)}, {}, 0},
        {"JOB_INFO_MEMORY_CACHE_SIZE = 0", {I64_IS(jobInfoMemoryCacheSize, 0)}, {}, 0},
        {"JOB_INFO_MEMORY_CACHE_SIZE = 2048", {I64_IS(jobInfoMemoryCacheSize, 2147483648.0)}, {}, 0},
        {"JOB_INFO_MEMORY_CACHE_SIZE = 2147483646",
         {I64_IS(jobInfoMemoryCacheSize, 2147483646.0 * 1048576.0)},
         {},
         0},
        {"JOB_INFO_MEMORY_CACHE_SIZE = -1",
         {I64_IS(jobInfoMemoryCacheSize, 1073741824)},
         {{"Value <-1> of JOB_INFO_MEMORY_CACHE_SIZE is not a positive integer between 0 and 2147483646; "
           "ignored",
           LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

// One key sets four fields. The mode is 0 when absent or refused, 1 for n, 2 for Y or for SHARE
// alone, and 3 once ALLOC_REUSE_DURATION is given. The share field adds up bits: user 1, project
// 2, group 4.
TEST(ParamKeys2, RelaxDispatchOrderModes) {
    const std::string key = "RELAX_JOB_DISPATCH_ORDER = ";
    // Differs from the prefix that head() builds, which says "section Parameters"; messages of
    // this key say "section Parameter", so the text is spelled out here.
    const std::string parameter = " in section Parameter ending at line 3: ";
    // Checks the four fields together, so a refused value cannot leave one of them half set. The
    // limits are -1 when they were not given, and the share is then 0.
    auto mode = [](int m, int lo, int hi, int share) {
        return std::vector<Field>{INT_IS(relaxJobDispatchOrder, m), INT_IS(minAllocReuseTime, lo),
                                  INT_IS(maxAllocReuseTime, hi), INT_IS(relaxJobDispatchOrderShare, share)};
    };
    // One number in ALLOC_REUSE_DURATION is the maximum, so [5] gives -1 and 5; two are minimum
    // and maximum, so [2 8] gives 2 and 8. SHARE[user group] is 1 + 4 = 5 and SHARE[Project GROUP]
    // is 2 + 4 = 6. [10 5] is refused for its order, but [3 0] gets the message about positive
    // integers, so the zero is refused before the two numbers are compared.
    const KeyCase cases[] = {
        {"HUB_SLEEP_TIME = 1", mode(0, -1, -1, 0), {}, 0},
        {key + "n", mode(1, -1, -1, 0), {}, 0},
        {key + "Y", mode(2, -1, -1, 0), {}, 0},
        {key + "Yes",
         mode(0, -1, -1, 0),
         {{parameter + "RELAX_JOB_DISPATCH_ORDER value <Yes> is not valid; ignored", LOG_ERR}},
         kWarn},
        {key + "ALLOC_REUSE_DURATION[5] SHARE[user group]", mode(3, -1, 5, 5), {}, 0},
        {key + "alloc_reuse_duration [2 8]", mode(3, 2, 8, 0), {}, 0},
        {key + "SHARE[user]", mode(2, -1, -1, 1), {}, 0},
        {key + "SHARE[Project GROUP]", mode(2, -1, -1, 6), {}, 0},
        {key + "ALLOC_REUSE_DURATION[10 5]",
         mode(0, -1, -1, 0),
         {{parameter +
               "Value <ALLOC_REUSE_DURATION[10 5]> of RELAX_JOB_DISPATCH_ORDER minimum is greater than "
               "maximum; ignored",
           LOG_ERR}},
         kWarn},
        {key + "ALLOC_REUSE_DURATION[1 2 3]",
         mode(0, -1, -1, 0),
         {{"of RELAX_JOB_DISPATCH_ORDER does not consist of 1 or 2 positive integers between 0 and "
           "2147483646; "
           "ignored",
           LOG_ERR}},
         kWarn},
        {key + "ALLOC_REUSE_DURATION[3 0]",
         mode(0, -1, -1, 0),
         {{"does not consist of 1 or 2 positive integers", LOG_ERR}},
         kWarn},
        {key + "SHARE[team]",
         mode(0, -1, -1, 0),
         {{parameter +
               "SHARE[team] of RELAX_JOB_DISPATCH_ORDER is not valid. Valid values are user, project, "
               "and group, with multiple values separated by a space; Ignoring...",
           LOG_ERR}},
         kWarn},
        {key + "ALLOC_REUSE_DURATION[]",
         mode(0, -1, -1, 0),
         {{"value <ALLOC_REUSE_DURATION[]> is not valid", LOG_ERR}},
         kWarn},
        {key + "REUSE[5]", mode(0, -1, -1, 0), {{"value <REUSE[5]> is not valid; ignored", LOG_ERR}}, kWarn},
        /* A later section starts the share bits afresh. */
        {key + "SHARE[user]" + kTwoSections + key + "ALLOC_REUSE_DURATION[4 9]", mode(3, 4, 9, 0), {}, 0},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

TEST(ParamKeys2, RelaxDispatchOrderIsOffForTheEstimator) {
    // The mode is a process-wide switch, not part of the file being read. It must be set before
    // the read and put back afterwards.
    setBatchEstimatorMode(1);
    // The same text would otherwise give mode 3 with a maximum of 5. In estimator mode the key is
    // passed over in silence: the fields keep their defaults, nothing is logged and the error
    // number stays 0.
    runCase({"RELAX_JOB_DISPATCH_ORDER = ALLOC_REUSE_DURATION[5]",
             {INT_IS(relaxJobDispatchOrder, 0), INT_IS(maxAllocReuseTime, -1)},
             {},
             0});
    runCase({"RELAX_JOB_DISPATCH_ORDER = Y", {INT_IS(relaxJobDispatchOrder, 0)}, {}, 0});
    // Without this, reads in later tests of the same process would still run in estimator mode and
    // find this key switched off.
    setBatchEstimatorMode(0);
}

// Both timeouts follow one rule: a bare number is in seconds and is stored times 1000, while a
// number followed by ms or msec is stored as it stands. The same cases run for both keys, so the
// two cannot drift apart.
TEST(ParamKeys2, EvaluationTimeoutsInMilliseconds) {
    for (const char *key : {"EVALUATE_JOB_DEPENDENCY_TIMEOUT", "EVALUATE_WAIT_CONDITION_TIMEOUT"}) {
        std::string k = key;
        // A key added to the loop needs its own branch here; otherwise it would be checked against
        // evaluateWaitConditionTimeout.
        size_t off = k == "EVALUATE_JOB_DEPENDENCY_TIMEOUT"
                         ? offsetof(parameterInfo, evaluateJobDependencyTimeout)
                         : offsetof(parameterInfo, evaluateWaitConditionTimeout);
        auto is = [&](double v) { return Field{PK_INT, off, v, nullptr, key}; };
        // A bare 5 becomes 5000, and 1000000 becomes 1000000000, which still fits an int. The
        // limit applies to the number as written: 1000001 is refused although its product would
        // fit too. A unit with no digits before it and a zero are refused in the same way.
        const KeyCase cases[] = {
            {"HUB_SLEEP_TIME = 1", {is(kNotSet)}, {}, 0},
            {k + " = 500ms", {is(500)}, {}, 0},
            {k + " = 250 ms", {is(250)}, {}, 0},
            {k + " = 7msec", {is(7)}, {}, 0},
            {k + " = 5", {is(5000)}, {}, 0},
            {k + " = 1000000", {is(1000000000)}, {}, 0},
            {k + " = 1000001",
             {is(kNotSet)},
             {{head() + k + " value <1000001> is not an integer between 1 and 1000000; ignored", LOG_ERR}},
             kWarn},
            {k + " = 0ms", {is(kNotSet)}, {{k + " value <0ms> is not an integer", LOG_ERR}}, kWarn},
            {k + " = ms", {is(kNotSet)}, {{k + " value <ms> is not an integer", LOG_ERR}}, kWarn},
        };
        for (const KeyCase &c : cases)
            runCase(c);
    }
}

TEST(ParamKeys2, ForwardJobFactorReplacesTheFairshareFactor) {
    // Holds just as long as no earlier read in this process has accepted FWD_JOB_FACTOR, because
    // the global outlives the record. A test that sets this key must therefore not run before this
    // one.
    EXPECT_EQ(ParamfwdJobFactor, kNotSetF);
    // One key fills two fields of the record and, as the next check shows, a global as well. A
    // change to how the factor is stored has to keep the three in step.
    runCase(
        {"FWD_JOB_FACTOR = 2", {FLT_IS(fwdJobFactor, 2.0), FLT_IS(fairshareAdjustmentFactor, 2.0)}, {}, 0});
    EXPECT_EQ(ParamfwdJobFactor, 2.0f);
    // The refused value leaves the new record at kNotSetF, not at the 2.0 of the read before it.
    // The record starts afresh with each read; the global does not.
    runCase({"FWD_JOB_FACTOR = -3",
             {FLT_IS(fwdJobFactor, kNotSetF)},
             {{"Value <-3> of FWD_JOB_FACTOR is not a positive number; ignored", LOG_ERR}},
             kWarn});
    EXPECT_EQ(ParamfwdJobFactor, 2.0f); /* a new read keeps it */
}

/* ---- Allocation planner and plans ---- */

TEST(ParamKeys2, AllocationPlannerThenPlan) {
    // PLAN has an effect just when ALLOCATION_PLANNER is on, so the cases first settle the planner
    // and then combine the two keys.
    const std::string planner = "ALLOCATION_PLANNER = ";
    const std::string plan = "PLAN = ";
    auto planned = [](int flag, int window, int maxTime) {
        return std::vector<Field>{INT_IS(allocationPlanner, flag), INT_IS(allocPlannerWindow, window),
                                  INT_IS(allocPlannerMaxTime, maxTime)};
    };
    // The four fields that PLAN fills. Without a setting, delay and max_jobs are -1, but
    // rsched_time is 2147483647, so a check for "not set" cannot use one number for them all.
    auto plans = [](int reserve, int delay, int maxJobs, int resched) {
        return std::vector<Field>{INT_IS(enableReserve, reserve), INT_IS(planDelay, delay),
                                  INT_IS(planMaxJobs, maxJobs), INT_IS(planRschedTime, resched)};
    };
    // Full text of the refusal, with %s where the value goes. The two blanks before 35791394
    // belong to the message and must stay for the comparison to match.
    const std::string badPlanner = "You specified an incorrect value <%s> for the keyword "
                                   "ALLOCATION_PLANNER. Valid value are Y|y|N|n, or "
                                   "window[m]|max_time[n] where m is a positive integer between 1 and "
                                   "525600, and n is in between 1 and  "
                                   "35791394 respectively. Ignoring.";
    // Works on a copy so that the template can be used again. The lambda's return type is deduced
    // as a string value, not as the reference that replace returns, so the result does not point
    // at the local copy.
    auto badPlannerFor = [&](const std::string &v) {
        std::string m = badPlanner;
        return m.replace(m.find("%s"), 2, v);
    };
    // A refusal covers the whole value: in "window[60] size[2]" the valid window is dropped too
    // and stays -1. A later N likewise clears a window set before. The highest max_time, 35791394
    // minutes, is 2147483640 seconds and fits an int; one minute more would not. PLAN written
    // above the planner's line is still judged by the planner's flag.
    const KeyCase cases[] = {
        {"HUB_SLEEP_TIME = 1", planned(0, -1, -1), {}, 0},
        {planner + "y", planned(1, -1, -1), {}, 0},
        {planner + "window[60] max_time[120]", planned(1, 60, 120), {}, 0},
        {planner + "WINDOW_MINUTES [ 60 ]max_time[35791394]", planned(1, 60, 35791394), {}, 0},
        {planner + "window[60]" + kTwoSections + planner + "N", planned(0, -1, -1), {}, 0},
        {planner + "window[0]", planned(0, -1, -1), {{head() + badPlannerFor("window[0]"), LOG_ERR}}, kWarn},
        {planner + "window[60] max_time[35791395]",
         planned(0, -1, -1),
         {{badPlannerFor("window[60] max_time[35791395]"), LOG_ERR}},
         kWarn},
        {planner + "window[60] size[2]",
         planned(0, -1, -1),
         {{badPlannerFor("window[60] size[2]"), LOG_ERR}},
         kWarn},
        {planner + "window 60", planned(0, -1, -1), {{badPlannerFor("window 60"), LOG_ERR}}, kWarn},
        {planner + "window[60", planned(0, -1, -1), {{badPlannerFor("window[60"), LOG_ERR}}, kWarn},
        {planner + "[60]", planned(0, -1, -1), {{badPlannerFor("[60]"), LOG_ERR}}, kWarn},
        {planner + "max_time[]", planned(0, -1, -1), {{badPlannerFor("max_time[]"), LOG_ERR}}, kWarn},
        /* The plan reads the planner's flag, which comes first. */
        {plan + "y",
         plans(0, -1, -1, 2147483647),
         {{head() +
               "You specified <y> for the keyword PLAN, but ALLOCATION_PLANNER is not enabled. Ignoring.",
           LOG_ERR}},
         kWarn},
        {plan + "delay[5]\n" + planner + "N",
         plans(0, -1, -1, 2147483647),
         {{"You specified <delay[5]> for the keyword PLAN, but ALLOCATION_PLANNER is not enabled.", LOG_ERR}},
         kWarn},
        {planner + "Y\n" + plan + "y", plans(1, -1, -1, 2147483647), {}, 0},
        {planner + "Y\n" + plan + "delay[5] max_jobs[3] rsched_time[0]", plans(1, 5, 3, 0), {}, 0},
        {planner + "Y\n" + plan + "No", plans(0, -1, -1, 2147483647), {}, 0},
        {planner + "Y\n" + plan + "delay[525601]",
         plans(0, -1, -1, 2147483647),
         {{head(4) +
               "You specified an incorrect value <delay[525601]> for the keyword PLAN. Valid values are "
               "y|yes|n|no, delay[n] (minutes) or max_jobs[m] rsched_time[t] (minutes) where n or t is a "
               "positive integer between 0 and 525600, and m is a positive integer between 1 and "
               "2147483647. Ignoring.",
           LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

/* ---- Estimated run time and its host specification ---- */

TEST(ParamKeys2, EstimatedRuntime) {
    const std::string key = "ESTIMATED_RUNTIME = ";
    // Time and host are checked as a pair, since a refused value must leave both unset: -1 seconds
    // and a null host name.
    auto runtime = [](int seconds, const char *spec) {
        return std::vector<Field>{INT_IS(estimatedRuntime, seconds), STR_IS(hostspecEstimatedRuntime, spec)};
    };
    const std::string range = ", must be a positive integer between 0 and 35791394. Ignoring this parameter.";
    // Times are written in minutes or as hours:minutes and stored in seconds, so 90 and 1:30 both
    // give 5400. 1:35791394 is 35791454 minutes or 2147487240 seconds, more than an int holds, and
    // is refused. A time without a host takes DEFAULT_HOST_SPEC unless ABS_RUNLIMIT is on. In
    // later sections the earlier host is inherited, and a different one clears time and host
    // alike.
    const KeyCase cases[] = {
        {"HUB_SLEEP_TIME = 1", runtime(-1, nullptr), {}, 0},
        {key + "90\nABS_RUNLIMIT = y", runtime(5400, nullptr), {}, 0},
        {key + "1:30\nABS_RUNLIMIT = y", runtime(5400, nullptr), {}, 0},
        {key + "1:30/hostA", runtime(5400, "hostA"), {}, 0},
        {key + "0 : 2 / hostA", runtime(120, "hostA"), {}, 0},
        {key + "35791394/hostA", runtime(2147483640, "hostA"), {}, 0},
        {key + "0:35791394/hostA", runtime(2147483640, "hostA"), {}, 0},
        /* Hours and minutes that do not fit in seconds are refused, not
         * wrapped round. */
        {key + "1:35791394/hostA",
         runtime(-1, nullptr),
         {{head() + "You specified <1:35791394/hostA> for the keyword ESTIMATED_RUNTIME" + range, LOG_ERR}},
         kWarn},
        {key + "35791394:35791394/hostA",
         runtime(-1, nullptr),
         {{"You specified <35791394:35791394/hostA> for the keyword ESTIMATED_RUNTIME" + range, LOG_ERR}},
         kWarn},
        {key + "35791395",
         runtime(-1, nullptr),
         {{"<35791395> for the keyword ESTIMATED_RUNTIME" + range, LOG_ERR}},
         kWarn},
        {key + "-1",
         runtime(-1, nullptr),
         {{"<-1> for the keyword ESTIMATED_RUNTIME" + range, LOG_ERR}},
         kWarn},
        {key + "1:x/hostA",
         runtime(-1, nullptr),
         {{"<1:x/hostA> for the keyword ESTIMATED_RUNTIME" + range, LOG_ERR}},
         kWarn},
        {key + "1:30/hostA extra",
         runtime(-1, nullptr),
         {{head() +
               "You specified <1:30/hostA extra> for the keyword ESTIMATED_RUNTIME, has extra parameters: "
               "extra. Ignoring this parameter.",
           LOG_ERR}},
         kWarn},
        {"DEFAULT_HOST_SPEC = hostD\n" + key + "90",
         runtime(5400, "hostD"),
         {{head(4) +
               "The value <90> for ESTIMATED_RUNTIME does not specify a hostspec. Using the value <hostD> "
               "configured for DEFAULT_HOST_SPEC.",
           LOG_INFO}},
         0},
        {"DEFAULT_HOST_SPEC = hostD\nABS_RUNLIMIT = Y\n" + key + "90", runtime(5400, nullptr), {}, 0},
        {"DEFAULT_HOST_SPEC = hostD\n" + key + "90/hostA", runtime(5400, "hostA"), {}, 0},
        /* A later section may repeat the host it names, not change it. */
        {key + "10/hostA" + kTwoSections + key + "20/hostA", runtime(1200, "hostA"), {}, 0},
        {key + "10/hostA" + kTwoSections + key + "20", runtime(1200, "hostA"), {}, 0},
        {key + "10/hostA" + kTwoSections + key + "20/hostB",
         runtime(-1, nullptr),
         {{head(6) +
               "You specified <20/hostB> for the keyword ESTIMATED_RUNTIME, hostspec hostB conflicts with "
               "the previous hostspec hostA. Ignoring this hostspec.",
           LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
    // No accepted time in the table lacks a host without having DEFAULT_HOST_SPEC, an earlier host
    // or ABS_RUNLIMIT to cover it, so the search for a fastest host is never requested. The next
    // test leaves all three out.
    EXPECT_EQ(needMaxHostSpec, 0);
}

/* The hosts result that setMaxHostSpec scans, built by hand. */
struct HostsResult {
    // Owns the characters that the records point to, so it must live as long as recs and must not
    // change once the pointers are taken.
    std::vector<std::string> names;
    std::vector<hostInfoEnt> recs;
    hostConf conf{};
    // Member initialisers run before the constructor's body, so this still sees the old pointer,
    // before the body replaces it.
    hostConf *saved = hConf;
    explicit HostsResult(const std::vector<std::pair<const char *, float>> &hosts) {
        // The names are completed before a pointer to any of them is taken. A push_back can move
        // the strings to new storage, and a short string may keep its characters inside the object
        // itself, so earlier pointers could be left dangling.
        for (auto &h : hosts)
            names.push_back(h.first);
        recs.resize(hosts.size());
        for (size_t i = 0; i < hosts.size(); i++) {
            // Points into names[i] instead of copying, and needs non-const data because the
            // record's field is not const.
            recs[i].hostName = names[i].data();
            recs[i].cpuFactor = hosts[i].second;
        }
        conf.nHosts = (int)recs.size();
        conf.hostRecList = recs.data();
        // From here on setMaxHostSpec sees these hosts. The global points into this object, so the
        // object must stay alive while the scan runs.
        hConf = &conf;
    }
    // Puts the former result back, so that hConf does not point at a dead object after the scope
    // ends. Nested or successive instances unwind correctly as long as they end in reverse order.
    ~HostsResult() { hConf = saved; }
};

TEST(ParamKeys2, MissingHostSpecIsTheFastestHost) {
    // No host, no DEFAULT_HOST_SPEC and no ABS_RUNLIMIT: the one combination in which the read has
    // to leave the host open.
    ParamFile f("Begin Parameters\nESTIMATED_RUNTIME = 90\nEnd Parameters\n");
    parameterInfo *p = f.read();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->estimatedRuntime, 5400);
    EXPECT_EQ(p->hostspecEstimatedRuntime, nullptr);
    // The hosts are not consulted during the read. It leaves the name null and raises this flag,
    // and setMaxHostSpec completes the record once a hosts result is in place.
    EXPECT_EQ(needMaxHostSpec, 1);
    {
        /* Of equal factors the host read first wins; an unknown factor
         * does not count. */
        HostsResult hosts(
            {{"slow", 1.0f}, {"fast1", 3.5f}, {"fast2", 3.5f}, {"unknown", CONF_INFINIT_FLOAT}});
        // The return value says whether a name was filled in. The call writes into the record that
        // the read returned, which is why p sees the name without another read.
        EXPECT_EQ(setMaxHostSpec(), 1);
        EXPECT_STREQ(p->hostspecEstimatedRuntime, "fast1");
        EXPECT_EQ(needMaxHostSpec, 0);
        // With the flag down, a second call does nothing and returns 0, so the host already chosen
        // is not searched for again.
        EXPECT_EQ(setMaxHostSpec(), 0);
    }
    /* A new read asks again; without hosts the name is empty. */
    p = f.read();
    ASSERT_NE(p, nullptr);
    // A factor of 0 is not enough to win the search, so this list counts as having no usable host.
    // The request is still answered: the call returns 1 and the name becomes an empty string, no
    // longer null.
    HostsResult none({{"zero", 0.0f}});
    EXPECT_EQ(setMaxHostSpec(), 1);
    EXPECT_STREQ(p->hostspecEstimatedRuntime, "");
}

/* ---- Reservations, run limits, SMT modes, images ---- */

TEST(ParamKeys2, AvailableStatusWords) {
    const std::string key = "AR_AVAILABLE_STATUS = ";
    // The longest text accepted. One character more, 512 in all, is refused and leaves the earlier
    // value in place.
    const std::string longest(511, 's');
    // Quotes and tabs count as blanks, a run of them becomes one blank, and leading ones vanish. A
    // trailing one stays: in ok"closed" the first quote separates the words and the last leaves a
    // blank at the end, giving "ok closed ". Code that compares this field has to expect that
    // blank.
    const KeyCase cases[] = {
        {key + "\"ok\" 'closed_Full'   busy", {STR_IS(arAvailableStatus, "ok closed_Full busy")}, {}, 0},
        {key + "ok\t\"", {STR_IS(arAvailableStatus, "ok ")}, {}, 0},
        {key + "ok\"closed\"", {STR_IS(arAvailableStatus, "ok closed ")}, {}, 0},
        {key + longest, {STR_IS(arAvailableStatus, longest.c_str())}, {}, 0},
        {key + "ok" + kTwoSections + key + longest + "s",
         {STR_IS(arAvailableStatus, "ok")},
         {{"of AR_AVAILABLE_STATUS is longer than 511 characters; ignored", LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

TEST(ParamKeys2, KillJobsOverRunlimit) {
    const std::string key = "KILL_JOBS_OVER_RUNLIMIT = ";
    // Interval and wait time; -1 in both means that the feature is not configured.
    auto kill = [](int interval, int wait) {
        return std::vector<Field>{INT_IS(killJobsOverRunlimitInterval, interval),
                                  INT_IS(killJobsOverRunlimitWaittime, wait)};
    };
    const std::string failed = "Failed to parse KILL_JOBS_OVER_RUNLIMIT=";
    // The two parts fail differently. A wait time of 0 is replaced by 10 with a warning and the
    // interval of 60 stays in use, while an interval of 29, below the minimum of 30, refuses the
    // whole value and clears the earlier 60. The refusal is reported twice, once for the reason
    // and once with the value that failed to parse.
    const KeyCase cases[] = {
        {"HUB_SLEEP_TIME = 1", kill(-1, -1), {}, 0},
        {key + "30", kill(30, 10), {}, 0},
        {key + " 45 : 5 ", kill(45, 5), {}, 0},
        {key + "60:0",
         kill(60, 10),
         {{"parseKillJobsOverRunlimit: File ", LOG_WARNING},
          {"The wait time set in KILL_JOBS_OVER_RUNLIMIT must be a positive integer. Set to the default "
           "value "
           "(10).",
           LOG_WARNING}},
         kWarn},
        {key + "60" + kTwoSections + key + "29",
         kill(-1, -1),
         {{"parseKillJobsOverRunlimit: File ", LOG_ERR},
          {head(6) +
               "The interval set in KILL_JOBS_OVER_RUNLIMIT must be a positive integer greater than or equal "
               "to 30; Ignored.",
           LOG_ERR},
          {head(6) + failed + "29. Ignoring.", LOG_ERR}},
         kWarn},
        {key + "x:5", kill(-1, -1), {{failed + "x:5. Ignoring.", LOG_ERR}}, kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

TEST(ParamKeys2, ValidSmtList) {
    struct Case {
        // The text after the equals sign in the second section, quotes included. It also serves as
        // the trace label when a case fails.
        std::string value;
        // Expected numbers in the order they were written, with repeats removed. Empty means the
        // record must hold a null pointer and a count of 0.
        std::vector<int> want;
        const char *logged; /* the message, or none */
        int level;
    } cases[] = {
        {"1 2 2 4",
         {1, 2, 4},
         "duplicate values <1 2 2 4> of <VAK_VALID_SMT> : duplicates ignored;",
         LOG_WARNING},
        {"\"0 8\"", {0, 8}, nullptr, 0},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, nullptr, 0},
        {"1 x", {}, "invalid value <1 x> of <VAK_VALID_SMT> : ignored;", LOG_ERR},
        {"4 -1", {}, "invalid value <4 -1> of <VAK_VALID_SMT> : ignored;", LOG_ERR},
        {"\"\"", {}, nullptr, 0},
    };
    for (const Case &c : cases) {
        // The cases share the checks below, so without the trace a failure would not show which
        // value caused it.
        SCOPED_TRACE(c.value);
        /* An earlier section's list is replaced, also by none. */
        ParamFile f(
            "Begin Parameters\nVAK_VALID_SMT = 7\nEnd Parameters\nBegin Parameters\nVAK_VALID_SMT = " +
            c.value + "\nEnd Parameters\n");
        tqtest::LogCapture log;
        parameterInfo *p = f.read();
        ASSERT_NE(p, nullptr);
        // An assertion that stops the test, because the loop below indexes the list by the wanted
        // size and would read past a shorter one.
        ASSERT_EQ(p->numVakValidSmt, (int)c.want.size());
        // Count and pointer must agree: the pointer is null exactly when no number is expected.
        // One bad entry such as the -1 in "4 -1" drops the entire list, including the valid 4 and
        // the 7 from the section before.
        EXPECT_EQ(p->vakValidSmt == nullptr, c.want.empty());
        for (size_t i = 0; i < c.want.size(); i++)
            EXPECT_EQ(p->vakValidSmt[i], c.want[i]) << i;
        // Repeats and bad entries both set the error number, but a repeat is a LOG_WARNING and the
        // list is stored, whereas a bad entry is a LOG_ERR and nothing is.
        if (c.logged) {
            EXPECT_EQ(log.level(c.logged), c.level) << log.text();
            EXPECT_EQ(tvqerrno, kWarn);
        } else {
            EXPECT_EQ(tvqerrno, 0) << log.text();
        }
    }
}

TEST(ParamKeys2, ImageAffinityNeedsARefreshInterval) {
    const std::string key = "DOCKER_IMAGE_AFFINITY = ";
    // The interval is process-wide and comes from outside the Parameters section, so the test sets
    // it before each group of reads instead of relying on what an earlier test left.
    tq_setDockerImgUpdInterval(0);
    runCase({key + "y",
             {INT_IS(dockerImageAffinity, 0)},
             {{head() + "The DOCKER_IMAGE_AFFINITY parameter only takes effect if the "
                        "TAV_DOCKER_IMAGE_UPDATE_INTERVAL "
                        "parameter is defined as a positive integer in the tav.conf file. Ignoring...",
               LOG_ERR}},
             kWarn});
    // Switching the feature off needs no interval, so n is accepted without a message even at 0.
    runCase({key + "n", {INT_IS(dockerImageAffinity, 0)}, {}, 0});
    tq_setDockerImgUpdInterval(60);
    runCase({key + "Y", {INT_IS(dockerImageAffinity, 1)}, {}, 0});
    // The interval is valid here, so the refusal concerns the word alone. The feature goes off
    // even though the first section had turned it on.
    runCase(
        {key + "Y" + kTwoSections + key + "maybe",
         {INT_IS(dockerImageAffinity, 0)},
         {{"Unrecognizable value <maybe> for the keyword DOCKER_IMAGE_AFFINITY; feature disabled", LOG_ERR}},
         kWarn});
    // Returns to 0, the value this test began with, so that later reads do not find image affinity
    // available.
    tq_setDockerImgUpdInterval(0);
}

/* ---- Host attributes ---- */

TEST(ParamKeys2, AttributeTimeToLive) {
    const std::string key = "ATTR_TTL = ";
    // A bare number is hours, a number ending in m or M is minutes, and the field holds minutes: 2
    // gives 120 and 90M gives 90. Results are held between 10 and 6000, so 5m becomes 10 and 200
    // hours become 6000. The unit is taken off before the digits are checked, which is why "3xm"
    // is quoted as <3x> and "m" as <>. Such text keeps the earlier value, here 30 hours or 1800.
    const KeyCase cases[] = {
        {key + "2", {INT_IS(attrTtl, 120)}, {}, 0},
        {key + "90M", {INT_IS(attrTtl, 90)}, {}, 0},
        {key + "100", {INT_IS(attrTtl, 6000)}, {}, 0},
        {key + "5m",
         {INT_IS(attrTtl, 10)},
         {{head() + "Value <5m> of <ATTR_TTL> below minimum allowed value. Setting to 10 minutes.", LOG_ERR}},
         kWarn},
        {key + "0", {INT_IS(attrTtl, 10)}, {{"Value <0> of <ATTR_TTL> below minimum", LOG_ERR}}, kWarn},
        {key + "200",
         {INT_IS(attrTtl, 6000)},
         {{"Value <200> of <ATTR_TTL> exceeds maximum allowed value, Setting to 100 hours.", LOG_ERR}},
         kWarn},
        /* Hours that would not fit in minutes are still only the most. */
        {key + "2147483647", {INT_IS(attrTtl, 6000)}, {{"exceeds maximum allowed value", LOG_ERR}}, kWarn},
        {key + "30" + kTwoSections + key + "3xm",
         {INT_IS(attrTtl, 1800)},
         {{"Value <3x> of <ATTR_TTL> must be a integer greater than 0. Ignoring.", LOG_ERR}},
         kWarn},
        {key + "m", {INT_IS(attrTtl, 0)}, {{"Value <> of <ATTR_TTL> must be a integer", LOG_ERR}}, kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

TEST(ParamKeys2, AttributeCreateUsers) {
    const std::string key = "ATTR_CREATE_USERS = ";
    // Follows the quoted value, so a case writes "Value <", the value and then this. This message
    // quotes the entire list; the one for repeats quotes just the repeated word.
    const std::string invalid =
        "> of <ATTR_CREATE_USERS> is invalid. Valid syntax is \"none |(users user_groups "
        "...)|(all)\". Ignoring line.";
    const std::string twice = "> of <ATTR_CREATE_USERS> is specified multiple times. Ignoring line.";
    // The words are read in turn. After all, other names are accepted but not stored, so "all u1"
    // becomes "all", yet reading goes on and a second all is caught. After none, the repeat check
    // comes first: "none none" is reported as a repeat and "none u1" as invalid. A refused line
    // leaves the earlier list as it was.
    const KeyCase cases[] = {
        {key + "none", {STR_IS(attrCreateUsers, "none")}, {}, 0},
        {key + "u1 g1", {STR_IS(attrCreateUsers, "u1 g1")}, {}, 0},
        {key + "all u1", {STR_IS(attrCreateUsers, "all")}, {}, 0},
        {key + "NONE", {STR_IS(attrCreateUsers, "NONE")}, {}, 0},
        {key + "u1" + kTwoSections + key + "none u1",
         {STR_IS(attrCreateUsers, "u1")},
         {{head(6) + "Value <none u1" + invalid, LOG_ERR}},
         kWarn},
        {key + "u1 none", {STR_IS(attrCreateUsers, nullptr)}, {{"Value <u1 none" + invalid, LOG_ERR}}, kWarn},
        {key + "none all",
         {STR_IS(attrCreateUsers, nullptr)},
         {{"Value <none all" + invalid, LOG_ERR}},
         kWarn},
        /* After none a name ends the reading, so a repeat is not reached. */
        {key + "none u1 u1",
         {STR_IS(attrCreateUsers, nullptr)},
         {{"Value <none u1 u1" + invalid, LOG_ERR}},
         kWarn},
        {key + "u1 u1", {STR_IS(attrCreateUsers, nullptr)}, {{head() + "Value <u1" + twice, LOG_ERR}}, kWarn},
        {key + "none none", {STR_IS(attrCreateUsers, nullptr)}, {{"Value <none" + twice, LOG_ERR}}, kWarn},
        {key + "all u1 all", {STR_IS(attrCreateUsers, nullptr)}, {{"Value <all" + twice, LOG_ERR}}, kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

/* ---- Rounding and the requeue code list ---- */

TEST(ParamKeys2, RoundupDigitsIsNormalised) {
    const std::string key = "ROUNDUP_DIGITS = ";
    const std::string bad =
        " for the keyword ROUNDUP_DIGITS. Valid values are Y|N, <attribute>[n] where n is a "
        "positive integer between 1 and 10. Ignoring.";
    // The stored form has the name in capitals, no blanks inside an item and one blank after each
    // item, the last included. So "mem [ 1 0 ]swap[1]" becomes "MEM[10] SWAP[1] ", with the digits
    // 1 and 0 joined to 10. Plain Y and N get no blank. A refused value stores "Y", which is not
    // the same as a missing key, where the field is null.
    const KeyCase cases[] = {
        {key + "mem[2] io[3]", {STR_IS(roundupDigits, "MEM[2] IO[3] ")}, {}, 0},
        {key + "mem [ 1 0 ]swap[1]", {STR_IS(roundupDigits, "MEM[10] SWAP[1] ")}, {}, 0},
        {key + "y", {STR_IS(roundupDigits, "Y")}, {}, 0},
        {key + "n", {STR_IS(roundupDigits, "N")}, {}, 0},
        {key + "mem[11]",
         {STR_IS(roundupDigits, "Y")},
         {{head() + "You specified an incorrect value <mem[11]>" + bad, LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
    // Numbers outside 1 to 10 and brackets that do not match up share one message and one result.
    // mem[011] is refused as well, although 011 read as octal would be 9 and within the range.
    for (const char *value : {"mem[0]", "mem[011]", "mem[2", "mem]", "mem[[2]]", "mem[]", "mem[x]"})
        runCase({key + value,
                 {STR_IS(roundupDigits, "Y")},
                 {{"You specified an incorrect value <" + std::string(value) + ">" + bad, LOG_ERR}},
                 kWarn});
}

TEST(ParamKeys2, RequeueCodesAreNormalised) {
    const std::string key = "RESCHED_UPON_VAK_SETUP_ERROR = ";
    // The messages name REQUEUE_SETUP_VAK_API_ERROR, while the key in the file is
    // RESCHED_UPON_VAK_SETUP_ERROR. A search of the log has to use the first name.
    const std::string disabled = " for the keyword REQUEUE_SETUP_VAK_API_ERROR; ";
    // Codes to requeue come first and excluded ones follow with a tilde. In the long example 1-2
    // touches 3-5 and gives 1-5, 7 stays apart because 6 is missing, the second 7 vanishes, and
    // ~25 falls within ~20-30. An exclusion does not split a range: "2-4 ~3" keeps both parts. If
    // it covers all the codes, as in "3 ~1-5", the field is null.
    const KeyCase cases[] = {
        {key + "1-10 ~5", {STR_IS(reschedUponVakSetupError, "1-10 ~5 ")}, {}, 0},
        /* Ranges that touch or overlap become one, lowest first. */
        {key + "7 3-5 1-2 ~25 ~20-30 7", {STR_IS(reschedUponVakSetupError, "1-5 7 ~20-30 ")}, {}, 0},
        {key + "9 2-4 ~3", {STR_IS(reschedUponVakSetupError, "2-4 9 ~3 ")}, {}, 0},
        {key + "5" + kTwoSections + key + "~5",
         {STR_IS(reschedUponVakSetupError, nullptr)},
         {{head(6) + "Configured value <~5>" + disabled +
               "There are no effective requeue values configured; feature disabled",
           LOG_ERR}},
         kWarn},
        {key + "3 ~1-5",
         {STR_IS(reschedUponVakSetupError, nullptr)},
         {{"Configured value <3 ~1-5>" + disabled + "There are no effective requeue values configured;",
           LOG_ERR}},
         kWarn},
        {key + "2 4-4",
         {STR_IS(reschedUponVakSetupError, nullptr)},
         {{"Configured value <2 4-4>" + disabled +
               "Error parsing <4-4> expecting the start of a range to be smaller than the end; feature "
               "disabled",
           LOG_ERR}},
         kWarn},
        {key + "x",
         {STR_IS(reschedUponVakSetupError, nullptr)},
         {{"Configured value <x>" + disabled +
               "Error parsing <x> expecting a digit or tilde (~); feature disabled",
           LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);

    /* A text too long for its room keeps the list as written. */
    std::string list;
    // Even codes from 400 down to 2: 200 numbers, none of which touch, so merging cannot shorten
    // the list. The falling order matters too, because a normalised list would start with 2, and
    // the check can tell the two forms apart.
    for (int code = 400; code > 0; code -= 2)
        list += std::to_string(code) + " ";
    // Drops the final blank, so that the expected text equals the value as written. The normalised
    // form would end with a blank.
    list.pop_back();
    // The failure is logged as an error but the value stays in use, and the error number is 0. A
    // caller that looks just at tvqerrno does not learn that the list was left unsorted.
    runCase({key + list,
             {STR_IS(reschedUponVakSetupError, list.c_str())},
             {{"checkRequeueSetupVakApiError: snprintf() failed.", LOG_ERR}},
             0});
}

TEST(ParamKeys2, RequeueCodeTraces) {
    // The traces below are written for this log class, so it has to be on before the read starts.
    logclass = LC_EXEC;
    // One message per word, then the outcome. The codes 5 and 2-3 all lie within 1-9, so the
    // exclusion masks them all and nothing is left to requeue. That is why the error number is set
    // in what looks like a test of debug output.
    runCase({"RESCHED_UPON_VAK_SETUP_ERROR = 5 5 2-3 ~1-9",
             {},
             {{"checkRequeueSetupVakApiError: word=<5> requeue on 5", LOG_DEBUG},
              {"checkRequeueSetupVakApiError: word=<5> is a duplicate", LOG_DEBUG},
              {"checkRequeueSetupVakApiError: word=<2-3> requeue on 2-3", LOG_DEBUG},
              {"checkRequeueSetupVakApiError: word=<~1-9> exclude 1-9", LOG_DEBUG},
              {"checkRequeueSetupVakApiError: requeue <", LOG_DEBUG},
              {"> masked by excluded <~1-9>", LOG_DEBUG}},
             kWarn});
    // The class is global; left on, it would add these debug lines to the logs that later tests
    // capture.
    logclass = 0;
}

/* A fresh record holds the defaults of the fields that no row names. */
TEST(ParamKeys2, DefaultsOfTheSecondaryFields) {
    // The markers for "not given" differ by field: -1 for most numbers, 2147483647 for
    // planRschedTime, 0 for attrTtl and a null pointer for texts. An attrTtl of 0 cannot be
    // mistaken for a configured time, since accepted ones are raised to at least 10.
    runCase({"HUB_SLEEP_TIME = 1",
             {INT_IS(maxAllocReuseTime, -1), INT_IS(allocPlannerMaxTime, -1), INT_IS(planMaxJobs, -1),
              INT_IS(planRschedTime, 2147483647), INT_IS(numVakValidSmt, 0),
              STR_IS(arAvailableStatus, nullptr), STR_IS(attrCreateUsers, nullptr),
              STR_IS(roundupDigits, nullptr), STR_IS(reschedUponVakSetupError, nullptr), INT_IS(attrTtl, 0),
              INT_IS(eligiblePendinfoSnapshotInterval, 5)},
             {},
             0});
}

} // namespace
