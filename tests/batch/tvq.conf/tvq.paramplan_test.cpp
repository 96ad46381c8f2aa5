/* The keys of the start-time estimator, the allocation planner and its
 * plans, and the estimated run time with the host specification it is
 * counted in. */
#include "batch/tvq.conf/tvq.paramplan.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// The rows in these tests pair this code with an expected LOG_ERR or LOG_WARNING message. A row
// whose only message is LOG_INFO expects 0, so a notice alone does not count as a configuration
// warning.
const int kWarn = TVQE_CONF_WARNING;

// Put between two key lines, this closes the section that holds the first and opens another for
// the second. The newlines at both ends keep the markers on lines of their own. Rows use it to see
// what a later section does to a value an earlier one has set.
const char *const kTwoSections = "\nEnd Parameters\nBegin Parameters\n";

/* The hosts result that setMaxHostSpec scans, built by hand. */
struct HostsResult {
    // Owns the characters that the hostName pointers in recs refer to, so it must stay unchanged
    // for as long as recs is in use.
    std::vector<std::string> names;
    std::vector<hostInfoEnt> recs;
    hostConf conf{};
    // Taken by the member initializer, before the constructor body points hConf at conf. The order
    // matters: reading hConf any later would save the address of this object's own conf.
    hostConf *saved = hConf;
    // Takes pairs of host name and CPU factor and keeps their order, which counts when two hosts
    // have equal factors. The object stores pointers into itself and sets a global, so it should
    // be used as a plain local and not copied.
    explicit HostsResult(const std::vector<std::pair<const char *, float>> &hosts) {
        for (auto &h : hosts)
            names.push_back(h.first);
        recs.resize(hosts.size());
        // A separate loop, run once names is complete. Growing the vector can move its strings,
        // and a short string may keep its characters inside the string object, so a pointer taken
        // while names was still being filled could dangle.
        for (size_t i = 0; i < hosts.size(); i++) {
            recs[i].hostName = names[i].data();
            recs[i].cpuFactor = hosts[i].second;
        }
        conf.nHosts = (int)recs.size();
        conf.hostRecList = recs.data();
        // From here until destruction the global hConf refers to this object, so setMaxHostSpec
        // sees the hand-built hosts.
        hConf = &conf;
    }
    // The body runs before the members are destroyed, so hConf stops pointing at conf while conf
    // and recs still exist. Nested objects would have to end in reverse order for the right
    // pointer to come back.
    ~HostsResult() { hConf = saved; }
};

// The prediction may not exceed the start interval, or 30 when no interval is set. Its field stays
// -1 while the default of 30 holds, and takes a number when the key gives a valid one or when a
// shorter interval lowers the limit.
TEST(PlannerKeys, EstimatorStartIntervalBoundsTheRuntimePrediction) {
    const std::string start = "ESTIMATOR_SIM_START_INTERVAL = ";
    const std::string runtime = "ESTIMATOR_MAX_RUNTIME_PREDICTION = ";
    const std::string larger = "Value of ESTIMATOR_MAX_RUNTIME_PREDICTION <";
    // An interval of 20 alone makes the prediction 20, while 30 alone leaves it at -1, since 30 is
    // no lower than the default. With an interval of 20, a prediction of 25 is cut to 20 with a
    // warning and 15 is kept. Without an interval, 30 is accepted but 40 is over the limit and
    // falls back to -1.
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

// The snapshot interval is taken only when TRACK_ELIGIBLE_PENDINFO is on; otherwise the line is
// ignored with a warning and the field keeps 5. In the last row a 0 in the second section puts the
// field back to 5 and does not leave the 10 set before it.
TEST(PlannerKeys, SnapshotIntervalNeedsTracking) {
    const std::string snapshot = "ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL = ";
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

TEST(PlannerKeys, EstimatorCpuList) {
    // Commas, semicolons and spaces may be mixed, and the text is stored as written. CPU 0 draws a
    // warning but the list is kept, whereas a bad entry clears even a good list from an earlier
    // section. The string of 1025 digits is also far too large as a number, yet the message
    // expected is the one about length.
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

// PLAN takes effect only when ALLOCATION_PLANNER is on, so the rows first settle the planner's own
// values and then combine the two keys.
TEST(PlannerKeys, AllocationPlannerThenPlan) {
    const std::string planner = "ALLOCATION_PLANNER = ";
    const std::string plan = "PLAN = ";
    // Builds the three expected planner fields. A window or maximum time of -1 means none was
    // given, which is also the case for a plain y.
    auto planned = [](int flag, int window, int maxTime) {
        return std::vector<Field>{INT_IS(allocationPlanner, flag), INT_IS(allocPlannerWindow, window),
                                  INT_IS(allocPlannerMaxTime, maxTime)};
    };
    // Builds the four expected plan fields. Unset delay and job limit are -1, but an unset
    // rsched_time is 2147483647, because 0 is a value the key accepts.
    auto plans = [](int reserve, int delay, int maxJobs, int resched) {
        return std::vector<Field>{INT_IS(enableReserve, reserve), INT_IS(planDelay, delay),
                                  INT_IS(planMaxJobs, maxJobs), INT_IS(planRschedTime, resched)};
    };
    // The wording has to match the logged text exactly, including the two spaces before 35791394.
    const std::string badPlanner = "You specified an incorrect value <%s> for the keyword "
                                   "ALLOCATION_PLANNER. Valid value are Y|y|N|n, or "
                                   "window[m]|max_time[n] where m is a positive integer between 1 and "
                                   "525600, and n is in between 1 and  "
                                   "35791394 respectively. Ignoring.";
    // Works on a copy so that the template keeps its placeholder for the next row; 2 is the length
    // of the %s being replaced.
    auto badPlannerFor = [&](const std::string &v) {
        std::string m = badPlanner;
        return m.replace(m.find("%s"), 2, v);
    };
    // Names match in either case, WINDOW_MINUTES works as window does, and blanks around the
    // brackets are allowed. One bad part refuses the whole value: window[60] size[2] leaves the
    // planner off and the window at -1, not 60. Likewise N in a later section clears the 60 set by
    // an earlier one.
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

// The key is given in minutes or as hours:minutes, with an optional /host, and is stored in
// seconds. Without a host, DEFAULT_HOST_SPEC supplies one unless ABS_RUNLIMIT is on, in which case
// the host stays null.
TEST(PlannerKeys, EstimatedRuntime) {
    const std::string key = "ESTIMATED_RUNTIME = ";
    auto runtime = [](int seconds, const char *spec) {
        return std::vector<Field>{INT_IS(estimatedRuntime, seconds), STR_IS(estimatedRuntimeHostSpec, spec)};
    };
    // The upper limit is the largest number of minutes whose seconds fit in an int: 35791394 * 60
    // = 2147483640, while one minute more gives 2147483700, above 2147483647.
    const std::string range = ", must be a positive integer between 0 and 35791394. Ignoring this parameter.";
    // For 1:30 the sum is 90 minutes, or 5400 seconds. The limit applies to the total, so
    // 0:35791394 passes but 1:35791394 does not, though each part is in range. A later section
    // without a host keeps the earlier one, so 10/hostA then 20 gives 1200 on hostA; naming hostB
    // instead drops both time and host.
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
    // Checked once, after the last row. That row ends with no estimated run time, so no request
    // for the fastest host may be left over.
    EXPECT_EQ(needMaxHostSpec, 0);
}

// With neither a host in the value, nor DEFAULT_HOST_SPEC, nor ABS_RUNLIMIT, the read cannot name
// a host. It leaves the name null and sets needMaxHostSpec, and setMaxHostSpec fills the name in
// later from the host list.
TEST(PlannerKeys, MissingHostSpecIsTheFastestHost) {
    ParamFile f("Begin Parameters\nESTIMATED_RUNTIME = 90\nEnd Parameters\n");
    parameterInfo *p = f.read();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->estimatedRuntime, 5400);
    EXPECT_EQ(p->estimatedRuntimeHostSpec, nullptr);
    EXPECT_EQ(needMaxHostSpec, 1);
    {
        /* Of equal factors the host read first wins; an unknown factor
         * does not count. */
        HostsResult hosts(
            {{"slow", 1.0f}, {"fast1", 3.5f}, {"fast2", 3.5f}, {"unknown", CONF_INFINIT_FLOAT}});
        // Returns 1 when a request was pending and has been handled. The name appears through the
        // p obtained earlier, so the call updates the same parameters that the read returned.
        EXPECT_EQ(setMaxHostSpec(), 1);
        EXPECT_STREQ(p->estimatedRuntimeHostSpec, "fast1");
        EXPECT_EQ(needMaxHostSpec, 0);
        // The first call cleared the flag, so a repeat has nothing to do and returns 0.
        EXPECT_EQ(setMaxHostSpec(), 0);
    }
    /* A new read asks again; without hosts the name is empty. */
    p = f.read();
    // The block above has ended, so hConf is back to its earlier value before a second host list
    // is installed.
    ASSERT_NE(p, nullptr);
    // A factor of 0 does not qualify a host as fastest. The call still returns 1, and the name
    // becomes an empty string, not null.
    HostsResult none({{"zero", 0.0f}});
    EXPECT_EQ(setMaxHostSpec(), 1);
    EXPECT_STREQ(p->estimatedRuntimeHostSpec, "");
}

} // namespace
