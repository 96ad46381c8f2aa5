/* The keys of the scheduling cycle and of dispatch: the job ID range of an
 * execution cluster, the relaxed dispatch order and the evaluation
 * timeouts. */
#include "batch/tvq.conf/tvq.paramsched.h"

#include <stddef.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// Checks how scheduling keys are turned into fields, messages and a result code, by handing small
// parameter texts to runCase. Two of the tests first switch a library-wide mode on, since the same
// text is read differently under it, and switch it off again at their end. The others run tables
// of cases with both modes off, so they depend on that reset.
const int kWarn = TVQE_CONF_WARNING;

const char *const kTwoSections = "\nEnd Parameters\nBegin Parameters\n";

TEST(SchedulingKeys, ExecutionClusterIgnoresMaxJobid) {
    // The flag outlives the test, so it must go back to 0 below; otherwise later reads would still
    // be treated as those of an execution cluster.
    setGridBrokerExecutionFlag4Lib(1);
    runCase({"MAX_JOBID = 5000",
             {INT_IS(maxJobid, kNotSet)},
             {{head() + "MAX_JOBID is ignored in TAV/QZ execution cluster, use default value 2147483647.",
               LOG_ERR}},
             TVQE_CONF_WARNING});
    // A bad value in a later section does not silence the message. It stems from the 5000, since x
    // alone, in the next case, gives neither message nor warning.
    runCase({"MAX_JOBID = 5000\nEnd Parameters\nBegin Parameters\nMAX_JOBID = x",
             {INT_IS(maxJobid, kNotSet)},
             {{"MAX_JOBID is ignored", LOG_ERR}},
             TVQE_CONF_WARNING});
    runCase({"MAX_JOBID = x", {INT_IS(maxJobid, kNotSet)}, {}, 0});
    setGridBrokerExecutionFlag4Lib(0);
}

// Mode 0 means absent or rejected, 1 is n, 2 is Y or a SHARE list alone, and 3 comes with a reuse
// duration. The share value is a sum of bits: user 1, project 2, group 4, so "user group" gives 5
// and "Project GROUP" gives 6. Keywords match in either case, yet Yes is refused where Y is taken.
TEST(SchedulingKeys, RelaxDispatchOrderModes) {
    const std::string key = "RELAX_JOB_DISPATCH_ORDER = ";
    const std::string parameter = " in section Parameter ending at line 3: ";
    auto mode = [](int m, int lo, int hi, int share) {
        return std::vector<Field>{INT_IS(relaxJobDispatchOrder, m), INT_IS(minAllocReuseTime, lo),
                                  INT_IS(maxAllocReuseTime, hi), INT_IS(relaxJobDispatchOrderShare, share)};
    };
    // A single duration is the maximum and leaves the minimum at -1, so [5] gives -1 and 5. A
    // maximum of 0 is refused as a bad number, so [3 0] gets that message and not the one about
    // minimum and maximum that [10 5] gets. A rejected value leaves all four fields as if the key
    // were absent.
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

TEST(SchedulingKeys, RelaxDispatchOrderIsOffForTheEstimator) {
    // With this mode on, even valid values leave the order at 0, without a message or a warning.
    // It has to be reset below, or the mode tests above would fail if run afterwards.
    setBatchEstimatorMode(1);
    runCase({"RELAX_JOB_DISPATCH_ORDER = ALLOC_REUSE_DURATION[5]",
             {INT_IS(relaxJobDispatchOrder, 0), INT_IS(maxAllocReuseTime, -1)},
             {},
             0});
    runCase({"RELAX_JOB_DISPATCH_ORDER = Y", {INT_IS(relaxJobDispatchOrder, 0)}, {}, 0});
    setBatchEstimatorMode(0);
}

TEST(SchedulingKeys, EvaluationTimeoutsInMilliseconds) {
    for (const char *key : {"EVALUATE_JOB_DEPENDENCY_TIMEOUT", "EVALUATE_WAIT_CONDITION_TIMEOUT"}) {
        // Held as a string so that the comparison below looks at the text and not at pointer
        // values.
        std::string k = key;
        size_t off = k == "EVALUATE_JOB_DEPENDENCY_TIMEOUT"
                         ? offsetof(parameterInfo, evaluateJobDependencyTimeout)
                         : offsetof(parameterInfo, evaluateWaitConditionTimeout);
        // The member is chosen at run time, so the Field is built by hand from its offset; INT_IS
        // needs the member's name written out.
        auto is = [&](double v) { return Field{PK_INT, off, v, nullptr, key}; };
        // A number without a unit counts as seconds and is stored times 1000, so 5 gives 5000,
        // while ms and msec values are stored as they are. The largest plain number, 1000000,
        // becomes 1000000000, which still fits an int; one more is refused. Zero and a unit
        // without a number leave the field unset.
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

} // namespace
