/* The keyword table of the Parameters section: the cases of every key of
 * its own, by the table's index ranges and in table order; the rows at
 * their indexes; the defaults of a fresh record; the keys refused in the
 * large-scale mode; and the library-wide values the keys set. */
#include "batch/tvq.conf/tvq.paramkeys.h"

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// The ACCT_ARCHIVE_TIME = 7:5:9 row expects this code in place of the general warning. The key
// still takes effect there: the first two parts are stored as 07:05, and the third is dropped with
// a message.
const int kBadTime = 36;

// The same value as the constant that the tables up to index 129 write out in full; the tables
// from index 130 on use this short form. A message does not imply this code: rows whose sole
// message is at LOG_INFO, such as RESOURCE_RESERVE_PER_SLOT = y, expect 0, while the LOG_NOTICE
// rows of NOQ_PLUGIN_SCHEDULE_ENHANCE do expect it.
const int kWarn = TVQE_CONF_WARNING;

/* A section, then a second one whose End line is line 6. */
const std::string kNextSection = "\nEnd Parameters\nBegin Parameters\n";

/* ---- Keys 0 to 129 ---- */

TEST(ParamKeys, ManagerProjectAcceptHistoryAndPreemptKeys) {
    // The two sides of the length limit: 511 characters are stored whole, 512 are refused and
    // leave the field null rather than cut short. Both strings are declared ahead of the table
    // because its rows take c_str() pointers, which must stay valid until the loop at the end has
    // run.
    const std::string project511(511, 'p'), project512(512, 'p');
    // A row gives the lines placed in the section, the fields expected afterwards, the messages
    // with their priorities, and the error code. JOB_ACCEPT_INTERVAL keeps number and unit apart:
    // no unit is 0, s is 1, m is 2, in either case, so 5m gives 5 and 2. FY_START is stored
    // counting from zero: 1 becomes 0 and 12 becomes 11. PREEMPT_FOR is a bit set: group_max (1)
    // and busy (128) give 129. When both mini-job words appear, 16 is dropped and 64 stays.
    // FY_START has two refusals: 0 fails the integer test, 13 passes it and fails the 1-12 bound.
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
    // Each case needs a fresh record. The 5M rows leave the unit at 2, yet the 5h row after them
    // expects 0, so a value carried from one case to the next would show up here. Carrying over is
    // tested on purpose only inside a case, by writing a second section in the same file.
    for (const KeyCase &c : cases)
        runCase(c);
}

// Runs from DB_LOAD_INTVAL at index 45 to ACCT_ARCHIVE_TIME at 89. Bad input is not handled in one
// way, and a change must keep the way of its own key. DB_LOAD_INTVAL = 10 is raised to the minimum
// 15, but 0 gives the default 60. HUB_REFRESH_TIME is pulled to the nearer end of 5 to 300, so 400
// gives 300 and 2 gives 5. JOB_SPOOL_DIR goes back to null, even when an earlier section had set
// it.
TEST(ParamKeys, LoadSpoolRefreshReserveAndSchedulingKeys) {
    // Several keys are stored in another unit than they are written in. CHUNK_JOB_DURATION goes
    // from minutes to seconds: 10 gives 600, 35791393 gives 2147483580, which still fits an int,
    // and 40000000 would overflow and is held at 2147483646. JOB_SCHEDULING_INTERVAL goes from
    // seconds to milliseconds unless ms is written: 2 gives 2000 and 500ms gives 500. Its second
    // number is stored as it stands, 45 when absent. DB_SELECT_LOAD may start with a count,
    // otherwise 4, and writes a blank after each name kept, so the expected strings end in a
    // blank.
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
    // Some rows expect a changed field and no message at all: EVENT_UPDATE_INTERVAL = 1 gives -1,
    // and NOQ_RUSAGE_UPDATE_INTERVAL = 0 gives kNotSet, both with error 0. The NO_PREEMPT keys
    // fill one of two fields, the plain number or the percentage, and the other is -1: 30 goes to
    // the first, 30% to the second. A refused 100% empties both, so the 40 of the earlier section
    // is lost too. SLOT_RESOURCE_RESERVE and RESOURCE_RESERVE_PER_SLOT share one field, and the
    // latter, at the higher index 77, decides.
    for (const KeyCase &c : cases)
        runCase(c);
}

// Starts at index 90, the number that shows up in the first expected message: NQS_UPDATE_INTERVAL
// = 5 passes the integer test and then ends in the Impossible cases message with the key's own
// index, whereas 0 is stopped earlier by the range message. Moving the row in the table would
// therefore change the text expected here. Some keys also read a lone dash as no setting:
// HUB_KEP_TIME2LIVE = - leaves the 60 of the earlier section in place and says nothing, while the
// word no resets it to -1 with a warning.
TEST(ParamKeys, QueryReasonSlaAndExitRateKeys) {
    // 1023 digits, a comma and one more digit make 1025 characters, over the 1024 named in the
    // message. The first number would also be far out of range, so getting the length message
    // shows that the length is looked at before the numbers. The two refusals differ in effect:
    // the long list leaves the earlier 3 standing, a list with a bad element such as 1,x clears
    // it.
    const std::string longList = std::string(1023, '1') + ",2";
    // MAX_EVENT_STREAM_SIZE is turned from megabytes into bytes: 10 gives 10485760, and 2047 gives
    // 2146435072. 2048 would give 2147483648, one more than an int holds, hence the upper limit.
    // EXIT_RATE_TYPE is rebuilt word by word with a blank after each and repeats left out, so
    // JOBINIT JOBINIT HPCINIT becomes "JOBINIT HPCINIT ". The words must be in capitals. JOBEXIT
    // gives way to JOBEXIT_NONTAV whichever is written first, and the fallback used when no word
    // is valid has no blank at its end.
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
    // The abandoned-section row also shows the order in which keys take effect. HUB_SLEEP_TIME is
    // written last in that file and is still stored as 3, while SLA_TIMER, written before it,
    // stays at -1. So the place in the table decides, not the place in the file. The record keeps
    // what was stored before the stop, even though the message says that no valid parameters are
    // read. SCHED_METRIC_SAMPLE_PERIOD = 30 falls back to the default 60, not to the 90 of the
    // section before.
    for (const KeyCase &c : cases)
        runCase(c);
}

/* The keys that set library-wide values besides the record. */
TEST(ParamKeys, LibraryWideValues) {
    /* These values outlive a read, and other cases of this program may have
     * set them already: start from the values a fresh process has. */
    appendSyncHostStatMsgForExpress = 0;
    // A read that does not name the key leaves this value alone, so a number set by an earlier
    // case would still be here and the check for 0 further down would depend on the order of the
    // tests.
    cleanTimeoutJobWait4PDone = 0;
    // An accepted second number of HUB_REFRESH_TIME turns this flag off, as the end of this test
    // shows. A row such as HUB_REFRESH_TIME = 60 20 in another test may thus have left it at 0,
    // and no read shown here turns it back on.
    isDefaultMinHubRefreshTime = 1;
    EXPECT_EQ(appendSyncHostStatMsgForExpress, 0);
    // The bad value has to be tried before the accepted N: once the library flag is 1 it stays so,
    // and a refusal that wrongly set it could no longer be noticed. The record field takes its
    // default 1.
    runCase({"TVQ_SYNC_HOST_STAT_VUK = x",
             {INT_IS(tvqSyncHostStatVuk, 1)},
             {{"TVQ_SYNC_HOST_STAT_VUK value <x> unrecognizable", LOG_ERR}},
             TVQE_CONF_WARNING});
    // The refusal touched the record only; the flag outside it still has its starting value.
    EXPECT_EQ(appendSyncHostStatMsgForExpress, 0);
    // The record field and the library flag run in opposite directions: N makes the field 0 and
    // the flag 1.
    runCase({"TVQ_SYNC_HOST_STAT_VUK = N", {INT_IS(tvqSyncHostStatVuk, 0)}, {}, 0});
    EXPECT_EQ(appendSyncHostStatMsgForExpress, 1);
    // The same bad line as before, this time with the flag already at 1. The first run could not
    // tell a refusal that writes 0 from one that writes nothing; this one can. The record field is
    // back at 1 because it belongs to a new read.
    runCase({"TVQ_SYNC_HOST_STAT_VUK = x",
             {INT_IS(tvqSyncHostStatVuk, 1)},
             {{"TVQ_SYNC_HOST_STAT_VUK value <x> unrecognizable", LOG_ERR}},
             TVQE_CONF_WARNING});
    EXPECT_EQ(appendSyncHostStatMsgForExpress, 1); /* never reset */

    // Confirms that the reads above, which do not name TVQ_CLEAN_PDONE_TIMEOUT, did not change the
    // value, so the 719 below can come only from its own case.
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 0);
    // 719 is the largest value accepted. The field list is empty because the result goes to a
    // library variable and not to the record, so the check has to follow separately.
    runCase({"TVQ_CLEAN_PDONE_TIMEOUT = 719", {}, {}, 0});
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 719);
    // Any section without the timeout key would do here. The point is that a whole further read
    // passes without putting the variable back to 0.
    runCase({"HUB_SLEEP_TIME = 2", {}, {}, 0});
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 719); /* a new read keeps it */
    // 720 is the first value refused. Unlike most refusals in this program it is reported at
    // LOG_INFO and the expected error code stays 0, so a caller that looks at the code alone does
    // not learn of it.
    runCase(
        {"TVQ_CLEAN_PDONE_TIMEOUT = 720",
         {},
         {{head() +
               "do_Param defined in tvq.params should be larger than 0 and less than 720, invalid setting "
               "is ignored.",
           LOG_INFO}},
         0});
    // The refusal wipes the 719 accepted before instead of keeping it. A bad line and a missing
    // line therefore differ: the missing one preserves the old value, the bad one sets 0.
    EXPECT_EQ(cleanTimeoutJobWait4PDone, 0);

    // The function reports the flag assigned at the top of this test, so the starting point is
    // that the minimum refresh time counts as a default.
    EXPECT_EQ(isDefMinHubRefreshTime(), 1);
    // The refused minimum 500 puts 300 into the record, but that is not a minimum chosen in the
    // file, so the library flag must go on saying default.
    runCase({"HUB_REFRESH_TIME = 60 500",
             {INT_IS(hubRefreshTime2, 300)},
             {{"minimum HUB_REFRESH_TIME value 500 is not valid", LOG_ERR}},
             TVQE_CONF_WARNING});
    EXPECT_EQ(isDefMinHubRefreshTime(), 1);
    // 0 lies inside the allowed 0 to 300, so it is a real setting and not a way of leaving the
    // number out. With the second number absent the record holds 10 and the flag stays on; with an
    // explicit 0 it holds 0 and the flag goes off.
    runCase({"HUB_REFRESH_TIME = 60 0", {INT_IS(hubRefreshTime2, 0)}, {}, 0});
    EXPECT_EQ(isDefMinHubRefreshTime(), 0);
}

/* Every key of the first two ranges has a row, at its index, and a fresh
 * record holds each row's default. */
TEST(ParamKeys, RowsSitAtTheirIndexes) {
    // Fixed points spread over the table, with pairs on neighbouring rows where one group of keys
    // ends and the next begins, such as 44 and 45 or 89 and 90. A row inserted or removed shifts
    // what follows, so the next mark after it fails. The positions matter beyond lookup: they set
    // the order in which keys take effect, and some messages print them. A new key placed in the
    // middle means renumbering the marks behind it.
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
                 {128, "NEWJOB_REFRESH"},
                 {130, "DEFAULT_JOBGROUP"},
                 {151, "VELMOT_MAX_RUNLIMIT"},
                 {165, "ADVRSV_USER_LIMIT"},
                 {166, "NO_PREEMPT_INTERVAL"},
                 {188, "FWD_PEND_JOB_FACTOR"},
                 {199, "ZQ_PERMIT_ALTERNATIVE_RESREQ"},
                 {200, "ZQ_JOB_DISPATCH_RETRY_NUM"},
                 {213, "DEFAULT_RESREQ_ORDER"},
                 {236, "ADAPTIVE_CHUNKING"}};
    // An ASSERT and not an EXPECT, because the loop below reads up to element 236. With a shorter
    // table it would run past the end, so the test must stop here. 236 itself is a valid index
    // only when there are at least 237 rows.
    ASSERT_GT(numParamKeys, 236);
    // The keys are C strings, so their text is compared and not their addresses. The index is
    // added to the failure text because the macro alone would show two names without saying which
    // position is wrong.
    for (auto &m : marks)
        EXPECT_STREQ(paramKeys[m.index].key, m.key) << m.index;
    // Covers the whole table and not just the marks, including rows past 236. A row entered
    // without its function is reported by key name.
    for (int i = 0; i < numParamKeys; i++)
        EXPECT_NE(paramKeys[i].apply, nullptr) << paramKeys[i].key;

    // The one line in the section names a key that the checks below do not look at, so the fields
    // keep what they were given when the record was made. It also shows that an unknown key does
    // not stop the read from handing back a record.
    ParamFile f("Begin Parameters\nNO_SUCH = 1\nEnd Parameters\n");
    parameterInfo *p = f.read();
    // The checks below look inside the record, so a failed read has to end the test here instead
    // of going on with a null pointer.
    ASSERT_NE(p, nullptr);
    // Defaults from the lower part of the table. A field without a value is marked in more than
    // one way: kNotSet for whole numbers, kNotSetF for floating ones, and -1 for some, such as
    // noPreemptRunTimePercent. Others start with a working value, such as 5 and 10 for the two
    // refresh times or 60 for dbLoadIntval. The refusal rows of the tables lean on these numbers,
    // so a changed default has to be changed there too. The 64-bit field needs I64_IS, though its
    // marker is the same kNotSet.
    for (const Field &w :
         {INT_IS(jobAcceptIntervalUnit, 0), INT_IS(hubRefreshTime, 5), INT_IS(hubRefreshTime2, 10),
          INT_IS(dbLoadIntval, 60), INT_IS(maxJobSchedulingInterval, 45),
          INT_IS(jobPriorityOverTimeInterval, -1), INT_IS(noPreemptRunTimePercent, -1),
          INT_IS(noPreemptFinishTimePercent, -1), INT_IS(tvqSyncHostStatVuk, 1),
          INT_IS(jobPriorityMappingRounding, 1), INT_IS(schedMetricSamplePeriod, 60), INT_IS(preemptFor, 0),
          FLT_IS(autoadjustAtPercent, -1.0), I64_IS(exceptReplayPeriod, kNotSet),
          INT_IS(dbHjobCountIntval, kNotSet), FLT_IS(histHours, kNotSetF)})
        expectField(p, w);
    // Defaults from the upper part of the table. For adaptiveChunking, -1 keeps never set apart
    // from the 1 that Y gives, and a refused value goes back to it. Switches such as useSuspSlots
    // and logRuntimeEstExceeded start at 1, so a section that does not name them leaves them on.
    // Treating a zeroed record as a fresh one would break both groups.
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

/* ---- Keys 130 to 236 ---- */

TEST(ParamKeys, JobGroupVelmotPreemptTypeAndPluginKeys) {
    // The leading slash counts towards the length: one slash and 510 letters make the 511 that are
    // accepted, one letter more is refused. Both are well-formed names, so the 512 row can fail on
    // length alone, while proj//a is short and fails on its form.
    const std::string group511 = "/" + std::string(510, 'g'), group512 = "/" + std::string(511, 'g');
    // NOQ_PLUGIN_SCHEDULE_ENHANCE is a bit set: RESOURCE_ONLY is 1, COUNT_PREEMPTABLE 2,
    // HIGH_QUEUE_PRIORITY 4, DYN_CLUSTER_WEIGHTING 32. HIGH_QUEUE_PRIORITY alone gives 6, since 2
    // is added to its 4. RESOURCE_ONLY and DYN_CLUSTER_WEIGHTING must stand alone, and beside
    // another word the whole line counts for nothing. PREEMPT_JOBTYPE works differently: a bad
    // word is skipped and the rest counts, so EXCLUSIVE FOO backfill gives 1 + 2 = 3. Words are
    // compared whole, which is why EXCLUSIVEX does not pass as EXCLUSIVE.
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
        /* a list without COUNT_PREEMPTABLE is stored with the notice */
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = RESOURCE_ONLY",
         {INT_IS(noqSchedulingEnhance, 1)},
         {{" ending at line 3: if any one of HIGH_QUEUE_PRIORITY, PREEMPTABLE_QUEUE_PRIORITY or "
           "PENDING_WHEN_NOSLOTS is set, COUNT_PREEMPTABLE is automatically set.",
           LOG_NOTICE}},
         kWarn},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = DYN_CLUSTER_WEIGHTING",
         {INT_IS(noqSchedulingEnhance, 32)},
         {{" ending at line 3: if any one of HIGH_QUEUE_PRIORITY, PREEMPTABLE_QUEUE_PRIORITY or "
           "PENDING_WHEN_NOSLOTS is set, COUNT_PREEMPTABLE is automatically set.",
           LOG_NOTICE}},
         kWarn},
        {"NOQ_PLUGIN_SCHEDULE_ENHANCE = COUNT_PREEMPTABLE", {INT_IS(noqSchedulingEnhance, 2)}, {}, 0},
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
    // The two-section rows tell apart what a single section cannot: whether a refusal keeps or
    // clears an older value. NOQ_PLUGIN_UPDATE_INTERVAL = -1 keeps the 30, while JOB_GROUP_CLEAN =
    // some turns the 2 of all into 0, and a bad word in NOQ_PLUGIN_SCHEDULE_ENHANCE turns the
    // earlier 6 into 0. PRIVILEGED_USER_FORCE_JCANCEL can only be switched on: a later n leaves
    // the 1 of the earlier y. EXPIRED_TIME depends on two other keys, so its accepted row has to
    // set ENABLE_HIST_RUN_TIME = y and HIST_HOURS = 0 as well.
    for (const KeyCase &c : cases)
        runCase(c);
}

// Starts at index 166. Expected messages are often fragments, because the path of the parameter
// file stands in the middle of the text: one entry covers the part before the path, the next the
// part after it. The spacing around File differs from key to key, with a blank before the path in
// some and none in others, and it is part of what is compared. A message tidied up in the key's
// function therefore has to be changed here as well.
TEST(ParamKeys, PreemptIntervalResRatioDiagnoseAndCwdKeys) {
    // QZ_RES_RATIO takes a default factor and then factor/cluster pairs, and is checked in two
    // stages. Text of the wrong shape, such as 3/c1 without a default or 2 3 without a cluster, is
    // a format error. Text of the right shape with a factor below 1.0, such as 0.5 or 2 .5/c1, is
    // a value error with a warning of its own before it. Either way nothing is stored. A repeated
    // cluster costs only the repeat: 2 3/c1 1.5/c1 is kept as 2 3/c1. Blanks and tabs between the
    // parts shrink to one blank.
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
    // XMEMBERS_UPDATE_INTERVAL counts hours with unit 0, or minutes with unit 1 after a small m;
    // 30M is refused. Unlike JOB_ACCEPT_INTERVAL, a plain number resets the unit, so 30m followed
    // by 2 gives 2 and 0. The display keys drop the quotes around a value, but ENABLE_DIAGNOSE
    // also turns QUERY into small letters, while JLIST_RES_REQ_DISPLAY keeps None as written.
    // Their refusals differ too: the first keeps the earlier query, the second replaces an earlier
    // full with brief.
    for (const KeyCase &c : cases)
        runCase(c);
}

// Needs the file system, unlike most of the other tables: PERFORMANCE_THRESHOLD_FILE is accepted
// only for an absolute path to an existing, readable file. Its rows take the checks one at a time:
// a directory, a missing name below an existing directory, and a relative path, each with a
// message of its own. The last of them also shows that a refusal clears a good path set by an
// earlier section.
TEST(ParamKeys, OutputResizeSecurityAndReserveKeys) {
    // Declared first so that it outlives the table and the loop: the path in it must still exist
    // when the key is read, and the row for the missing file builds its name from the same
    // directory.
    tqtest::TempDir d;
    // The path this returns goes both into the parameter line and into the expected field. One
    // letter of content is enough, since the key is accepted on the strength of the path and not
    // of what the file says.
    std::string file = d.write("thresholds", "x");
    // JOB_DISTRIBUTE_ON_HOST stores any as 1, balance as 2 and pack as 3, so an unknown word gives
    // 1 and not 0. ENABLE_JOB_INFO_BY_ADMIN_ROLE adds bits: queue and cluster make 3, usergroup is
    // 4, and an unknown word between them is skipped. It counts only beside an accepted
    // SECURE_JOB_INFO_LEVEL in the same section. A level of 0 is enough, so the test is whether
    // the level was set and not whether it is above zero. The power commands lose their quotes and
    // the blanks at both ends.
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
    // A plain no is not treated alike by the switches. RESIZABLE_JOBS = N turns off the 1 of an
    // earlier section, while RELEASE_MEM_FOR_SUSP_JOBS = n leaves it on. RESOURCE_RESERVE_PER_TASK
    // = n likewise does not undo SLOT_RESOURCE_RESERVE = y, although RESOURCE_RESERVE_PER_SLOT = N
    // in the earlier table does. Unknown words divide them again: RESIZABLE_JOBS = auto clears the
    // field, RELEASE_MEM_FOR_SUSP_JOBS = x keeps it. Folding these keys into one shared yes/no
    // routine would change results that are checked here.
    for (const KeyCase &c : cases)
        runCase(c);
}

/* In the large-scale mode the keys of the clusters' own scheduling are
 * refused; the job group is refused only where jobs come from elsewhere. */
TEST(ParamKeys, LargeScaleMode) {
    // The mode is held by the library and not by the record, so it stays on across reads until it
    // is switched off. Other tests in this program expect RESIZABLE_JOBS = y to give 1 and the
    // power commands to be stored, so it has to be back at 0 before this test ends.
    setGridBrokerFlag4Lib(1);
    // The first three rows use lines that are valid in themselves, so the mode alone accounts for
    // the refusals. Each refused key leaves its field at the default and has its own message; the
    // two power commands are reported one by one. The job group row is the counterpart: under this
    // flag it is stored without a message, and the same line is refused further down.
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
    // Switched off before the other flag goes on, so that the refusals below are due to the
    // execution flag alone and not to both together.
    setGridBrokerFlag4Lib(0);
    // From here the library acts as the cluster that receives jobs. This is the one setting of the
    // two in which DEFAULT_JOBGROUP is turned away.
    setGridBrokerExecutionFlag4Lib(1);
    // The same line that gave /g in the table above now leaves the field null, with a warning that
    // quotes the value. The name itself is good, so neither the length check nor the form check
    // can be the cause.
    runCase(
        {"DEFAULT_JOBGROUP = /g",
         {STR_IS(defaultJobgroup, nullptr)},
         {{head() +
               "Cannot define the job group in the TAV/QZ execution cluster. DEFAULT_JOBGROUP setting /g is "
               "ignored",
           LOG_WARNING}},
         kWarn});
    // Host intersection is refused under this flag as it was under the other one, so the check
    // must cover both. The short fragment is enough here, since the full text was compared above.
    runCase({"ENABLE_HOST_INTERSECTION = y",
             {INT_IS(enableHostIntersection, 0)},
             {{"is ignored", LOG_ERR}},
             kWarn});
    // Leaves the library as other tests expect it. A failed expectation in the cases above does
    // not skip this line, because a fatal check inside a helper function returns from that helper
    // only.
    setGridBrokerExecutionFlag4Lib(0);
}

/* ---- Keys 237 on ---- */

/* A fresh record holds the defaults of the fields that no row names. */
TEST(ParamKeys, DefaultsOfTheFieldsNoRowNames) {
    // One ordinary accepted key gives a read with no message and error 0, so the fields listed can
    // have come only from the set-up of the record. That is the one place that fills them, as
    // there is no row to carry a default. planRschedTime starts at the largest int and the strings
    // start null, so code that uses these fields must be ready for both.
    runCase({"HUB_SLEEP_TIME = 1",
             {INT_IS(maxAllocReuseTime, -1), INT_IS(allocPlannerMaxTime, -1), INT_IS(planMaxJobs, -1),
              INT_IS(planRschedTime, 2147483647), INT_IS(vakValidSmtCount, 0),
              STR_IS(arAvailableStatus, nullptr), STR_IS(attrCreateUsers, nullptr),
              STR_IS(roundupDigits, nullptr), STR_IS(reschedUponVakSetupError, nullptr), INT_IS(attrTtl, 0),
              INT_IS(eligiblePendinfoSnapshotInterval, 5)},
             {},
             0});
}

} // namespace
