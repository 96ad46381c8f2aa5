/* The keys about running jobs: the exit values of pre-execution and the
 * killing of jobs over their run limit. */
#include "batch/tvq.conf/tvq.paramrunning.h"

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

// Feeds short parameter texts to runCase, each bundled with the fields it must leave, the log
// messages it must cause and the result code. Rejected or corrected values are expected to give
// kWarn together with a message, accepted ones 0 and no message. The run limit cases sit in a
// table that one loop walks, so a new case is just a new row.
const int kWarn = TVQE_CONF_WARNING;

// Closes the section and opens a second one in the same text, so the key after it is read as a
// later setting of the key before it.
const char *const kTwoSections = "\nEnd Parameters\nBegin Parameters\n";

// The host key wins although it stands first in the text, so the order of lines does not settle
// which value stays. A bad word costs only itself: of "3 300" the 3 remains.
TEST(RunningJobKeys, PreExecutionExitValues) {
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

TEST(RunningJobKeys, KillJobsOverRunlimit) {
    const std::string key = "KILL_JOBS_OVER_RUNLIMIT = ";
    // The pair -1, -1 stands for a key that is absent or rejected as a whole.
    auto kill = [](int interval, int wait) {
        return std::vector<Field>{INT_IS(killJobsOverRunlimitInterval, interval),
                                  INT_IS(killJobsOverRunlimitWaittime, wait)};
    };
    const std::string failed = "Failed to parse KILL_JOBS_OVER_RUNLIMIT=";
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
        /* Neither part stops short of the largest int. */
        {key + "2147483647:2147483647", kill(2147483647, 2147483647), {}, 0},
        {key + "60:2147483648",
         kill(60, 10),
         {{"The wait time set in KILL_JOBS_OVER_RUNLIMIT must be a positive integer.", LOG_WARNING}},
         kWarn},
        {key + "2147483648", kill(-1, -1), {{failed + "2147483648. Ignoring.", LOG_ERR}}, kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

} // namespace
