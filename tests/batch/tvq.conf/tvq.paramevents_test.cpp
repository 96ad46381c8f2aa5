/* The keys of records and logs: the accounting archive time, the event
 * stream file and the keys that need the stream, and the job information
 * cache. */
#include "batch/tvq.conf/tvq.paramevents.h"

#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

const int kWarn = TVQE_CONF_WARNING;

const int kBadTime = 36;

/* A section, then a second one whose End line is line 6. */
const std::string kNextSection = "\nEnd Parameters\nBegin Parameters\n";

/* An archive time that is no time of day abandons its section: the keys
 * after it are not applied (those before it are), and the error number of
 * the bad time stays. */
TEST(EventKeys, ArchiveTimeAbandonsTheSection) {
    for (const char *bad : {"24:00", ":30", "7:60", "x", "-1"}) {
        std::string value = bad;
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

TEST(EventKeys, EventStreamFileIsCheckedForTheFirstAdministrator) {
    tqtest::TempDir d;
    std::string inDir = d.path + "/stream";
    /* Nobody is known as administrator: the path is taken as written. */
    runCase({"EVENT_STREAM_FILE = /nonexistent-dir/stream",
             {STR_IS(eventStreamFile, "/nonexistent-dir/stream")},
             {},
             0});
    int me = (int)getuid();
    int other = me + 1;
    struct clusterInfo admins;
    memset(&admins, 0, sizeof admins);
    admins.nAdmins = 1;
    admins.adminIds = &other;
    ASSERT_EQ(setAdminIds(&admins), 0);
    runCase({"EVENT_STREAM_FILE = /nonexistent-dir/stream",
             {STR_IS(eventStreamFile, "/nonexistent-dir/stream")},
             {},
             0});
    admins.adminIds = &me;
    ASSERT_EQ(setAdminIds(&admins), 0);
    runCase({"EVENT_STREAM_FILE = " + inDir, {STR_IS(eventStreamFile, inDir.c_str())}, {}, 0});
    runCase({"EVENT_STREAM_FILE = /nonexistent-dir/stream",
             {STR_IS(eventStreamFile, nullptr)},
             {{"the path </nonexistent-dir/> to EVENT_STREAM_FILE does not exist or has no write "
               "permission;ignored. "
               "Default stream file location used",
               LOG_ERR}},
             TVQE_CONF_WARNING});
    runCase(
        {"EVENT_STREAM_FILE = " + d.path,
         {STR_IS(eventStreamFile, nullptr)},
         {{"EVENT_STREAM_FILE <" + d.path + "> is a directory; ignored. Default stream file location used",
           LOG_ERR}},
         TVQE_CONF_WARNING});
    setAdminIds(nullptr);
}

/* The keys of pending-reason reporting count only with the event stream on,
 * which an earlier index of the same section can turn on. */
TEST(EventKeys, EventStreamKeys) {
    const RuleRow keys[] = {
        RULE_ROW("ALLOW_EVENT_TYPE", PK_STR, allowEventType, 0),
        RULE_ROW("RUNTIME_LOG_INTERVAL", PK_INT, runtimeLogInterval, -1),
        RULE_ROW("GROUP_PEND_JOBS_BY", PK_STR, groupPendJobsBy, 0),
        RULE_ROW("PENDING_REASONS_EXCLUDE", PK_STR, pendingReasonsExclude, 0),
        RULE_ROW("PENDING_TIME_RANKING", PK_STR, pendingTimeRanking, 0),
        RULE_ROW("INCLUDE_DETAIL_REASONS", PK_INT, includeDetailReasons, -1),
        RULE_ROW("PENDING_REASONS_TMP_DIR", PK_STR, pendingReasonsTmpDir, 0),
    };
    for (const RuleRow &r : keys) {
        std::string key = r.key;
        runCase({key + " = 10",
                 {Field{r.kind, r.offset, r.def, nullptr, r.key}},
                 {{head() + "Value of " + key +
                       " will not take effect until ENABLE_EVENT_STREAM is enabled. "
                       "Ignoring line.",
                   LOG_ERR}},
                 kWarn});
    }
    tqtest::TempDir d;
    std::string file = d.write("plain", "x");
    const std::string on = "ENABLE_EVENT_STREAM = y\n";
    const std::string long1024(1024, 'g'), long1023(1023, 'g');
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

TEST(EventKeys, CacheSizeIsCountedInBytes) {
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

} // namespace
