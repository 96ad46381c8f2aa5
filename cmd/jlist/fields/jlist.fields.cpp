/* The job field table and the record fields each column asks for. */
#include "cmd/jlist/fields/jlist.fields.h"

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <initializer_list>

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.init.h"

namespace {

// Each number is an index into flags, so the array must reach the highest number used by the
// setters, 107. Entries are set to 1 and never cleared here: calling the setters of several
// columns on one array gives the union of their fields, in whatever order they run. A caller that
// wants only those fields has to start from a zeroed array.
void markFields(int *flags, std::initializer_list<int> fields) {
    for (int f : fields)
        flags[f] = 1;
}

/* Masters that serve fewer fields are asked in the numbering they know; the
 * re-executed command carries the switch in its environment. */
bool olderNumbering() {
    // Just the presence of the variable counts; its value is not looked at, so even an empty one
    // selects the older numbering. Setters that depend on it either leave out number 98 or use 14
    // and 40 in place of 99 and 100.
    return getenv("TAV_INTERNAL_JLIST_O_FIELD_NORLIMITS64") != nullptr;
}

/* The GPU columns only make sense with the extended GPU requirement syntax. */
void requireGpuExtendSyntax(const char *field) {
    const char *syntax = tvqParams[TVQP_TVQ_GPU_NEW_SYNTAX].paramValue;
    // An unset parameter passes, and the comparison ignores case, so "EXTEND" passes too. Any
    // other value, an empty one included, ends the command.
    if (syntax && strcasecmp(syntax, "extend") != 0) {
        fprintf(stderr,
                "jlist: You can use the -o option with %s only when the TVQ_GPU_NEW_SYNTAX parameter is "
                "extend.\n",
                field);
        // This does not return to the setter, so a refused GPU column ends the whole command
        // rather than being dropped from the output.
        exit(-1);
    }
}

// The second parameter is unnamed and unused in all the setters of this table; it stays so that
// they share one signature and fit the same table slot. This setter serves both jobid and
// longjobid, which differ in their renderer.
void setFields_jobId(int *flags, int) {
    markFields(flags, {0});
}

// These five numbers recur in full in the setters for exit_code, first_host, estimated_run_time,
// hrusage, energy and kirnio. When this set changes, check whether those need the same change.
void setFields_stat(int *flags, int) {
    markFields(flags, {1, 6, 10, 16, 39});
}

void setFields_user(int *flags, int) {
    markFields(flags, {2});
}

// Number 3 is not particular to the queue: job_name, from_host, submit_time, pend_time and kirnio
// ask for it as well. One number can thus cover several members of the job record.
void setFields_queue(int *flags, int) {
    markFields(flags, {3});
}

// Has no number of its own and asks for those of the jobid and queue columns. Its table row is the
// only one that also names a print function.
void setFields_jobName(int *flags, int) {
    markFields(flags, {0, 3});
}

void setFields_jobDescription(int *flags, int) {
    markFields(flags, {38});
}

void setFields_projName(int *flags, int) {
    markFields(flags, {53});
}

void setFields_application(int *flags, int) {
    markFields(flags, {13});
}

void setFields_serviceClass(int *flags, int) {
    markFields(flags, {59});
}

void setFields_userGroup(int *flags, int) {
    markFields(flags, {68});
}

void setFields_jobGroup(int *flags, int) {
    markFields(flags, {36});
}

void setFields_jobPriority(int *flags, int) {
    markFields(flags, {37});
}

void setFields_dependency(int *flags, int) {
    markFields(flags, {19});
}

void setFields_command(int *flags, int) {
    markFields(flags, {15});
}

void setFields_preExecCommand(int *flags, int) {
    markFields(flags, {51});
}

void setFields_postExecCommand(int *flags, int) {
    markFields(flags, {50});
}

// Both numbers are asked for here and by no other setter.
void setFields_resizeNotificationCommand(int *flags, int) {
    markFields(flags, {46, 54});
}

void setFields_pids(int *flags, int) {
    markFields(flags, {58});
}

// The set of setFields_stat() plus 29.
void setFields_exitCode(int *flags, int) {
    markFields(flags, {1, 6, 10, 16, 29, 39});
}

void setFields_exitReason(int *flags, int) {
    markFields(flags, {1, 28});
}

void setFields_fromHost(int *flags, int) {
    markFields(flags, {3});
}

// Shared by the rows first_host, exec_host and nexec_host, so a field added for one of them is
// requested for all three. It is the set of setFields_stat() plus 4, 5 and 11, the same three that
// the slots column asks for besides 1.
void setFields_firstHost(int *flags, int) {
    markFields(flags, {1, 4, 5, 6, 10, 11, 16, 39});
}

void setFields_submitTime(int *flags, int) {
    markFields(flags, {3});
}

void setFields_startTime(int *flags, int) {
    markFields(flags, {62});
}

void setFields_estimatedStartTime(int *flags, int) {
    markFields(flags, {1, 24});
}

void setFields_specifiedStartTime(int *flags, int) {
    markFields(flags, {60});
}

void setFields_specifiedTerminateTime(int *flags, int) {
    markFields(flags, {61});
}

// The two branches differ only in 98, which the older numbering leaves out. The finish_time,
// runtimelimit, energy and limit setters that test olderNumbering() follow the same pattern, so a
// new common field has to go into both lists.
void setFields_timeLeft(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {1, 4, 5, 32, 55, 56, 57});
    else
        markFields(flags, {1, 4, 5, 32, 55, 56, 57, 98});
}

// The set of setFields_timeLeft() plus 22 and 62; 62 on its own is what start_time asks for.
void setFields_finishTime(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {1, 4, 5, 22, 32, 55, 56, 57, 62});
    else
        markFields(flags, {1, 4, 5, 22, 32, 55, 56, 57, 62, 98});
}

// Both branches match setFields_timeLeft() number for number, so the two columns cost the same
// request and differ only in how the value is rendered.
void setFields_percentComplete(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {1, 4, 5, 32, 55, 56, 57});
    else
        markFields(flags, {1, 4, 5, 32, 55, 56, 57, 98});
}

// Number 45 is shared with action_warning_time, which pairs it with 12 instead of 64.
void setFields_warningAction(int *flags, int) {
    markFields(flags, {45, 64});
}

void setFields_actionWarningTime(int *flags, int) {
    markFields(flags, {12, 45});
}

// Combines 58, the number behind pids, mem, swap and the ru_ columns, with 17, which max_mem and
// avg_mem also ask for.
void setFields_cpuUsed(int *flags, int) {
    markFields(flags, {1, 4, 5, 17, 32, 33, 58});
}

void setFields_runTime(int *flags, int) {
    markFields(flags, {57});
}

void setFields_idleFactor(int *flags, int) {
    markFields(flags, {1, 34});
}

void setFields_exceptionStatus(int *flags, int) {
    markFields(flags, {25});
}

void setFields_slots(int *flags, int) {
    markFields(flags, {1, 4, 5, 11});
}

// The pair 1 and 58 is also what swap, ru_utime and ru_stime request; showing several of these
// columns together adds no further field.
void setFields_mem(int *flags, int) {
    markFields(flags, {1, 58});
}

// Here the newer numbering replaces a field instead of adding one: 100 is asked for in place of
// 40. Asking for both would mix the two numberings in one request.
void setFields_memMax(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {1, 17, 40});
    else
        markFields(flags, {1, 17, 100});
}

// As with max_mem, one number stands in for another: 99 in the newer numbering, 14 in the older
// one.
void setFields_memAvg(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {1, 14, 17});
    else
        markFields(flags, {1, 17, 99});
}

// Unlike the two memory statistics above, this limit keeps 55 in both numberings and adds 98 in
// the newer one. The swaplimit, corelimit and stacklimit setters use the same two lists.
void setFields_memlimit(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {55});
    else
        markFields(flags, {55, 98});
}

void setFields_swap(int *flags, int) {
    markFields(flags, {1, 58});
}

void setFields_swaplimit(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {55});
    else
        markFields(flags, {55, 98});
}

// Asks for 41, which is all that max_req_proc needs, and 42 besides.
void setFields_minReqProc(int *flags, int) {
    markFields(flags, {41, 42});
}

void setFields_maxReqProc(int *flags, int) {
    markFields(flags, {41});
}

void setFields_effectiveResreq(int *flags, int) {
    markFields(flags, {21});
}

// Number 47 is not specific to this column; immediate_orphan_term, host_file, plimit and eplimit
// pair it with a number of their own.
void setFields_networkReq(int *flags, int) {
    markFields(flags, {43, 47});
}

// Differs from the other limits built on 55 by also asking for 1, in both numberings.
void setFields_filelimit(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {1, 55});
    else
        markFields(flags, {1, 55, 98});
}

void setFields_corelimit(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {55});
    else
        markFields(flags, {55, 98});
}

void setFields_stacklimit(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {55});
    else
        markFields(flags, {55, 98});
}

// The one limit of this group that does not use 55, so it needs no test of the numbering.
void setFields_processlimit(int *flags, int) {
    markFields(flags, {52});
}

// Number 44 is common to the input, output and error file columns; each adds its own number, and
// this one also asks for 45, as the warning columns do.
void setFields_inputFile(int *flags, int) {
    markFields(flags, {35, 44, 45});
}

void setFields_outputFile(int *flags, int) {
    markFields(flags, {44, 49});
}

void setFields_errorFile(int *flags, int) {
    markFields(flags, {23, 44});
}

void setFields_outputDir(int *flags, int) {
    markFields(flags, {48});
}

void setFields_subCwd(int *flags, int) {
    markFields(flags, {18, 63, 67});
}

void setFields_execHome(int *flags, int) {
    markFields(flags, {27});
}

void setFields_execCwd(int *flags, int) {
    markFields(flags, {26});
}

// The same pair serves forward_time, so both forwarding columns are filled from one request.
void setFields_forwardCluster(int *flags, int) {
    markFields(flags, {30, 31});
}

void setFields_forwardTime(int *flags, int) {
    markFields(flags, {30, 31});
}

void setFields_aps(int *flags, int) {
    markFields(flags, {1, 66});
}

void setFields_immediateOrphanTerm(int *flags, int) {
    markFields(flags, {44, 47});
}

void setFields_hostFile(int *flags, int) {
    markFields(flags, {47, 69});
}

// Identical to the set for alloc_slot, whose renderer needs both the slot count and the slot array
// of the record.
void setFields_nallocSlot(int *flags, int) {
    markFields(flags, {70, 71});
}

void setFields_allocSlot(int *flags, int) {
    markFields(flags, {70, 71});
}

void setFields_estimatedSimStartTime(int *flags, int) {
    markFields(flags, {1, 72});
}

// Draws on several other columns: 3 as for submit_time, 62 as for start_time, and 77 as for
// ependtime, besides 1, 22 and 73.
void setFields_pendTime(int *flags, int) {
    markFields(flags, {1, 3, 22, 62, 73, 77});
}

// The sum of three columns that ask for one number each: effective_resreq (21), interactive (44)
// and combined_resreq (74).
void setFields_exclusive(int *flags, int) {
    markFields(flags, {21, 44, 74});
}

void setFields_interactive(int *flags, int) {
    markFields(flags, {44});
}

// Resembles time_left, but asks for 90 in place of 56 and 57.
void setFields_runtimelimit(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {1, 4, 5, 32, 55, 90});
    else
        markFields(flags, {1, 4, 5, 32, 55, 90, 98});
}

void setFields_pendstate(int *flags, int) {
    markFields(flags, {75});
}

// Numbers 76 and 77 go together here, while ipendtime needs only 76. The two remaining-time
// setters below build on the same numbers.
void setFields_ependtime(int *flags, int) {
    markFields(flags, {76, 77});
}

void setFields_ipendtime(int *flags, int) {
    markFields(flags, {76});
}

void setFields_pendReason(int *flags, int) {
    markFields(flags, {78});
}

// Joins 77, also used by ependtime, with 79, the number behind effective_plimit.
void setFields_plimitRemain(int *flags, int) {
    markFields(flags, {77, 79});
}

// The two numbers of ependtime plus 80, the number behind effective_eplimit.
void setFields_eplimitRemain(int *flags, int) {
    markFields(flags, {76, 77, 80});
}

void setFields_effectivePlimit(int *flags, int) {
    markFields(flags, {79});
}

void setFields_effectiveEplimit(int *flags, int) {
    markFields(flags, {80});
}

void setFields_chargedSaap(int *flags, int) {
    markFields(flags, {82});
}

void setFields_combinedResreq(int *flags, int) {
    markFields(flags, {74});
}

void setFields_licproject(int *flags, int) {
    markFields(flags, {83});
}

// Asks for the job's own number 0 as well, which dstjobid does not.
void setFields_srcjobid(int *flags, int) {
    markFields(flags, {0, 84});
}

void setFields_dstjobid(int *flags, int) {
    markFields(flags, {85});
}

void setFields_jobindex(int *flags, int) {
    markFields(flags, {86});
}

// The set of setFields_firstHost() plus 56, so a change to that set should be considered here too.
void setFields_estimatedRunTime(int *flags, int) {
    markFields(flags, {1, 4, 5, 6, 10, 11, 16, 39, 56});
}

// Differs from eplimit in one number, 89 against 88; both also need 47.
void setFields_plimit(int *flags, int) {
    markFields(flags, {47, 89});
}

void setFields_eplimit(int *flags, int) {
    markFields(flags, {47, 88});
}

void setFields_ruUtime(int *flags, int) {
    markFields(flags, {1, 58});
}

void setFields_ruStime(int *flags, int) {
    markFields(flags, {1, 58});
}

void setFields_nthreads(int *flags, int) {
    markFields(flags, {87});
}

// The set of setFields_firstHost() plus 33 and 91. The renderer relies on more than the usage
// records: it tests the job status and counts slots from the list of execution hosts.
void setFields_hrusage(int *flags, int) {
    markFields(flags, {1, 4, 5, 6, 10, 11, 16, 33, 39, 91});
}

void setFields_sourceCluster(int *flags, int) {
    markFields(flags, {8});
}

void setFields_rsvid(int *flags, int) {
    markFields(flags, {92});
}

void setFields_xsend(int *flags, int) {
    markFields(flags, {93});
}

// The longest request in the table. It equals the sets of finish_time, first_host and exclusive
// taken together, including the 98 that finish_time adds in the newer numbering. A field added to
// one of those three is not picked up here by itself, because the numbers are written out again.
void setFields_energy(int *flags, int) {
    if (olderNumbering())
        markFields(flags, {1, 4, 5, 6, 10, 11, 16, 21, 22, 32, 39, 44, 55, 56, 57, 62, 74});
    else
        markFields(flags, {1, 4, 5, 6, 10, 11, 16, 21, 22, 32, 39, 44, 55, 56, 57, 62, 74, 98});
}

// The set of setFields_stat() plus 3.
void setFields_kirnio(int *flags, int) {
    markFields(flags, {1, 3, 6, 10, 16, 39});
}

// Six rows share this one number: the reason and the issuing host for kill, suspend and resume.
// Their renderers each pick a different part of what it brings.
void setFields_killReason(int *flags, int) {
    markFields(flags, {95});
}

void setFields_nreqSlot(int *flags, int) {
    markFields(flags, {96});
}

// Number 94 is common to the four GPU columns. This one and gpu_mode add 97 because their
// renderers also parse the requirement text, whereas gpu_num and gpu_alloc read the allocation
// alone.
void setFields_jExclusive(int *flags, int) {
    requireGpuExtendSyntax("j_exclusive");
    markFields(flags, {94, 97});
}

void setFields_gpuMode(int *flags, int) {
    // The name is passed as text for the error message, so it has to be kept equal to the first
    // name in the table row. A user who typed the alias gmode still sees gpu_mode in the message.
    requireGpuExtendSyntax("gpu_mode");
    markFields(flags, {94, 97});
}

// No 97 here: the renderer adds up the GPU counts of the allocated hosts and does not look at the
// requirement.
void setFields_gpuNum(int *flags, int) {
    requireGpuExtendSyntax("gpu_num");
    markFields(flags, {94});
}

void setFields_gpuAlloc(int *flags, int) {
    requireGpuExtendSyntax("gpu_alloc");
    markFields(flags, {94});
}

// Number 98 and above exist only in the newer lists of the setters that test olderNumbering();
// this one asks for its two numbers without that test.
void setFields_askHosts(int *flags, int) {
    markFields(flags, {101, 102});
}

void setFields_k8s(int *flags, int) {
    markFields(flags, {103});
}

void setFields_planStartTime(int *flags, int) {
    markFields(flags, {104});
}

void setFields_image(int *flags, int) {
    markFields(flags, {105});
}

void setFields_ctxuser(int *flags, int) {
    markFields(flags, {106});
}

void setFields_containerName(int *flags, int) {
    markFields(flags, {107});
}

} // namespace

// One row per column, with its id, the setter that marks the record fields, the renderer that
// fills the cell, an optional print function and the accepted names, the full name first and its
// aliases after it. The ids run from 0 to 115 in row order. Setter and renderer must agree: a
// renderer that starts to use another record field needs its number in the setter. A new column
// needs both functions, a row with an unused id, and a JOB_FIELD_COUNT that covers it, since more
// rows than the count do not compile.
struct column column[JOB_FIELD_COUNT] = {
    {0, setFields_jobId, getValue_jobId, nullptr, 7, {"jobid", "id"}, nullptr},
    {1, setFields_stat, getValue_stat, nullptr, 5, {"stat"}, nullptr},
    {2, setFields_user, getValue_user, nullptr, 7, {"user"}, nullptr},
    {3, setFields_queue, getValue_queue, nullptr, 10, {"queue"}, nullptr},
    {4, setFields_jobName, getValue_jobName, print_name, 10, {"job_name", "name"}, nullptr},
    {5,
     setFields_jobDescription,
     getValue_jobDescription,
     nullptr,
     17,
     {"job_description", "description"},
     nullptr},
    {6, setFields_projName, getValue_projName, nullptr, 11, {"proj_name", "proj", "project"}, nullptr},
    {7, setFields_application, getValue_application, nullptr, 13, {"application", "app"}, nullptr},
    {8, setFields_serviceClass, getValue_serviceClass, nullptr, 13, {"service_class", "sla"}, nullptr},
    {9, setFields_userGroup, getValue_userGroup, nullptr, 15, {"user_group", "ugroup"}, nullptr},
    {10, setFields_jobGroup, getValue_jobGroup, nullptr, 10, {"job_group", "group"}, nullptr},
    {11, setFields_jobPriority, getValue_jobPriority, nullptr, 12, {"job_priority", "priority"}, nullptr},
    {12, setFields_dependency, getValue_dependency, nullptr, 15, {"dependency"}, nullptr},
    {13, setFields_command, getValue_command, nullptr, 15, {"command", "cmd"}, nullptr},
    {14,
     setFields_preExecCommand,
     getValue_preExecCommand,
     nullptr,
     16,
     {"pre_exec_command", "pre_cmd"},
     nullptr},
    {15,
     setFields_postExecCommand,
     getValue_postExecCommand,
     nullptr,
     17,
     {"post_exec_command", "post_cmd"},
     nullptr},
    {16,
     setFields_resizeNotificationCommand,
     getValue_resizeNotificationCommand,
     nullptr,
     27,
     {"resize_notification_command", "resize_cmd"},
     nullptr},
    {17, setFields_pids, getValue_pids, nullptr, 20, {"pids"}, nullptr},
    {18, setFields_exitCode, getValue_exitCode, nullptr, 10, {"exit_code"}, nullptr},
    {19, setFields_exitReason, getValue_exitReason, nullptr, 50, {"exit_reason"}, nullptr},
    {20, setFields_fromHost, getValue_fromHost, nullptr, 11, {"from_host"}, nullptr},
    {21, setFields_firstHost, getValue_firstHost, nullptr, 11, {"first_host"}, nullptr},
    {22, setFields_firstHost, getValue_execHost, nullptr, 11, {"exec_host"}, nullptr},
    {23, setFields_firstHost, getValue_nExecHost, nullptr, 10, {"nexec_host"}, nullptr},
    {24, setFields_submitTime, getValue_submitTime, nullptr, 12, {"submit_time"}, nullptr},
    {25, setFields_startTime, getValue_startTime, nullptr, 12, {"start_time"}, nullptr},
    {26,
     setFields_estimatedStartTime,
     getValue_estimatedStartTime,
     nullptr,
     20,
     {"estimated_start_time", "estart_time"},
     nullptr},
    {27,
     setFields_specifiedStartTime,
     getValue_specifiedStartTime,
     nullptr,
     20,
     {"specified_start_time", "sstart_time"},
     nullptr},
    {28,
     setFields_specifiedTerminateTime,
     getValue_specifiedTerminateTime,
     nullptr,
     24,
     {"specified_terminate_time", "sterminate_time"},
     nullptr},
    {29, setFields_timeLeft, getValue_timeLeft, nullptr, 11, {"time_left"}, nullptr},
    {30, setFields_finishTime, getValue_finishTime, nullptr, 14, {"finish_time"}, nullptr},
    {31, setFields_percentComplete, getValue_percentComplete, nullptr, 11, {"%complete"}, nullptr},
    {32,
     setFields_warningAction,
     getValue_warningAction,
     nullptr,
     15,
     {"warning_action", "warn_act"},
     nullptr},
    {33,
     setFields_actionWarningTime,
     getValue_actionWarningTime,
     nullptr,
     19,
     {"action_warning_time", "warn_time"},
     nullptr},
    {34, setFields_cpuUsed, getValue_cpuUsed, nullptr, 10, {"cpu_used"}, nullptr},
    {35, setFields_runTime, getValue_runTime, nullptr, 15, {"run_time"}, nullptr},
    {36, setFields_idleFactor, getValue_idleFactor, nullptr, 11, {"idle_factor"}, nullptr},
    {37,
     setFields_exceptionStatus,
     getValue_exceptionStatus,
     nullptr,
     16,
     {"exception_status", "except_stat"},
     nullptr},
    {38, setFields_slots, getValue_slots, nullptr, 5, {"slots"}, nullptr},
    {39, setFields_mem, getValue_mem, nullptr, 15, {"mem"}, nullptr},
    {40, setFields_memMax, getValue_memMax, nullptr, 15, {"max_mem"}, nullptr},
    {41, setFields_memAvg, getValue_memAvg, nullptr, 15, {"avg_mem"}, nullptr},
    {42, setFields_memlimit, getValue_memlimit, nullptr, 15, {"memlimit"}, nullptr},
    {43, setFields_swap, getValue_swap, nullptr, 15, {"swap"}, nullptr},
    {44, setFields_swaplimit, getValue_swaplimit, nullptr, 15, {"swaplimit"}, nullptr},
    {45, setFields_minReqProc, getValue_minReqProc, nullptr, 12, {"min_req_proc"}, nullptr},
    {46, setFields_maxReqProc, getValue_maxReqProc, nullptr, 12, {"max_req_proc"}, nullptr},
    {47,
     setFields_effectiveResreq,
     getValue_effectiveResreq,
     nullptr,
     17,
     {"effective_resreq", "eresreq"},
     nullptr},
    {48, setFields_networkReq, getValue_networkReq, nullptr, 15, {"network_req"}, nullptr},
    {49, setFields_filelimit, getValue_filelimit, nullptr, 10, {"filelimit"}, nullptr},
    {50, setFields_corelimit, getValue_corelimit, nullptr, 15, {"corelimit"}, nullptr},
    {51, setFields_stacklimit, getValue_stacklimit, nullptr, 15, {"stacklimit"}, nullptr},
    {52, setFields_processlimit, getValue_processlimit, nullptr, 12, {"processlimit"}, nullptr},
    {53, setFields_inputFile, getValue_inputFile, nullptr, 10, {"input_file"}, nullptr},
    {54, setFields_outputFile, getValue_outputFile, nullptr, 11, {"output_file"}, nullptr},
    {55, setFields_errorFile, getValue_errorFile, nullptr, 10, {"error_file"}, nullptr},
    {56, setFields_outputDir, getValue_outputDir, nullptr, 15, {"output_dir"}, nullptr},
    {57, setFields_subCwd, getValue_subCwd, nullptr, 10, {"sub_cwd"}, nullptr},
    {58, setFields_execHome, getValue_execHome, nullptr, 10, {"exec_home"}, nullptr},
    {59, setFields_execCwd, getValue_execCwd, nullptr, 10, {"exec_cwd"}, nullptr},
    {60,
     setFields_forwardCluster,
     getValue_forwardCluster,
     nullptr,
     15,
     {"forward_cluster", "fwd_cluster"},
     nullptr},
    {61, setFields_forwardTime, getValue_forwardTime, nullptr, 12, {"forward_time", "fwd_time"}, nullptr},
    {62, setFields_aps, getValue_aps, nullptr, 14, {"aps"}, nullptr},
    {63,
     setFields_immediateOrphanTerm,
     getValue_immediateOrphanTerm,
     nullptr,
     21,
     {"immediate_orphan_term", "immed_orph_term"},
     nullptr},
    {64, setFields_hostFile, getValue_hostFile, nullptr, 10, {"host_file"}, nullptr},
    {65, setFields_nallocSlot, getValue_nallocSlot, nullptr, 10, {"nalloc_slot"}, nullptr},
    {66, setFields_allocSlot, getValue_allocSlot, nullptr, 20, {"alloc_slot"}, nullptr},
    {67,
     setFields_estimatedSimStartTime,
     getValue_estimatedSimStartTime,
     nullptr,
     24,
     {"estimated_sim_start_time", "esstart_time"},
     nullptr},
    {68, setFields_pendTime, getValue_pendTime, nullptr, 12, {"pend_time"}, nullptr},
    {69, setFields_exclusive, getValue_exclusive, nullptr, 15, {"exclusive"}, nullptr},
    {70, setFields_interactive, getValue_interactive, nullptr, 15, {"interactive"}, nullptr},
    {71, setFields_runtimelimit, getValue_runtimelimit, nullptr, 12, {"runtimelimit", "rtlimit"}, nullptr},
    {72, setFields_pendstate, getValue_pendstate, nullptr, 9, {"pendstate"}, nullptr},
    {73, setFields_ependtime, getValue_ependtime, nullptr, 12, {"ependtime"}, nullptr},
    {74, setFields_ipendtime, getValue_ipendtime, nullptr, 12, {"ipendtime"}, nullptr},
    {75, setFields_pendReason, getValue_pendReason, nullptr, 60, {"pend_reason"}, nullptr},
    {76, setFields_plimitRemain, getValue_plimitRemain, nullptr, 15, {"plimit_remain"}, nullptr},
    {77, setFields_eplimitRemain, getValue_eplimitRemain, nullptr, 16, {"eplimit_remain"}, nullptr},
    {78, setFields_effectivePlimit, getValue_effectivePlimit, nullptr, 18, {"effective_plimit"}, nullptr},
    {79, setFields_effectiveEplimit, getValue_effectiveEplimit, nullptr, 19, {"effective_eplimit"}, nullptr},
    {80, setFields_chargedSaap, getValue_chargedSaap, nullptr, 50, {"charged_saap", "saap"}, nullptr},
    {81,
     setFields_combinedResreq,
     getValue_combinedResreq,
     nullptr,
     20,
     {"combined_resreq", "cresreq"},
     nullptr},
    {82, setFields_licproject, getValue_licproject, nullptr, 20, {"licproject"}, nullptr},
    {83, setFields_srcjobid, getValue_srcjobid, nullptr, 8, {"srcjobid"}, nullptr},
    {84, setFields_dstjobid, getValue_dstjobid, nullptr, 8, {"dstjobid"}, nullptr},
    {85, setFields_jobindex, getValue_jobindex, nullptr, 8, {"jobindex"}, nullptr},
    {86,
     setFields_estimatedRunTime,
     getValue_estimatedRunTime,
     nullptr,
     20,
     {"estimated_run_time", "ertime"},
     nullptr},
    {87, setFields_plimit, getValue_plimit, nullptr, 10, {"plimit"}, nullptr},
    {88, setFields_eplimit, getValue_eplimit, nullptr, 10, {"eplimit"}, nullptr},
    {89, setFields_ruUtime, getValue_ruUtime, nullptr, 12, {"ru_utime"}, nullptr},
    {90, setFields_ruStime, getValue_ruStime, nullptr, 12, {"ru_stime"}, nullptr},
    {91, setFields_nthreads, getValue_nthreads, nullptr, 10, {"nthreads"}, nullptr},
    {92, setFields_hrusage, getValue_hrusage, nullptr, 50, {"hrusage"}, nullptr},
    {93,
     setFields_sourceCluster,
     getValue_sourceCluster,
     nullptr,
     15,
     {"source_cluster", "srcluster"},
     nullptr},
    {94, setFields_rsvid, getValue_rsvid, nullptr, 40, {"rsvid"}, nullptr},
    {95, setFields_xsend, getValue_xsend, nullptr, 20, {"xsend"}, nullptr},
    {96, setFields_energy, getValue_energy, nullptr, 50, {"energy"}, nullptr},
    {97, setFields_kirnio, getValue_kirnio, nullptr, 50, {"kirnio"}, nullptr},
    {98, setFields_killReason, getValue_killReason, nullptr, 50, {"kill_reason"}, nullptr},
    {99, setFields_nreqSlot, getValue_nreqSlot, nullptr, 10, {"nreq_slot"}, nullptr},
    {100, setFields_jExclusive, getValue_jExclusive, nullptr, 15, {"j_exclusive", "j_excl"}, nullptr},
    {101, setFields_gpuMode, getValue_gpuMode, nullptr, 20, {"gpu_mode", "gmode"}, nullptr},
    {102, setFields_gpuNum, getValue_gpuNum, nullptr, 10, {"gpu_num", "gnum"}, nullptr},
    {103, setFields_gpuAlloc, getValue_gpuAlloc, nullptr, 30, {"gpu_alloc", "galloc"}, nullptr},
    {104, setFields_askHosts, getValue_askHosts, nullptr, 30, {"ask_hosts"}, nullptr},
    {105, setFields_jobId, getValue_longJobId, nullptr, 30, {"longjobid"}, nullptr},
    {106, setFields_k8s, getValue_k8s, nullptr, 30, {"k8s"}, nullptr},
    {107,
     setFields_planStartTime,
     getValue_planStartTime,
     nullptr,
     24,
     {"plan_start_time", "pstart_time"},
     nullptr},
    {108, setFields_image, getValue_image, nullptr, 20, {"image"}, nullptr},
    {109, setFields_ctxuser, getValue_ctxuser, nullptr, 20, {"ctxuser"}, nullptr},
    {110, setFields_killReason, getValue_suspendReason, nullptr, 50, {"suspend_reason"}, nullptr},
    {111, setFields_killReason, getValue_resumeReason, nullptr, 50, {"resume_reason"}, nullptr},
    {112, setFields_killReason, getValue_killIssueHost, nullptr, 50, {"kill_issue_host"}, nullptr},
    {113, setFields_killReason, getValue_suspendIssueHost, nullptr, 50, {"suspend_issue_host"}, nullptr},
    {114, setFields_killReason, getValue_resumeIssueHost, nullptr, 50, {"resume_issue_host"}, nullptr},
    {115,
     setFields_containerName,
     getValue_containerName,
     nullptr,
     20,
     {"container_name", "cont_name"},
     nullptr},
};

// Finds the row by its stored id, not by position, so the result stays right even if rows are
// reordered. An id that no row has, such as -1, gives null, which the caller must expect. The
// pointer leads into the global table itself: it stays valid for the whole run, must not be freed,
// and changes made through it are seen by all users of the table.
struct column *jobFieldRow(int id) {
    // The loop variable must be a reference; with a copy, the returned address would point at a
    // local that is gone. The word struct is needed because the array has the same name as its
    // type and hides it.
    for (struct column &row : column) {
        // The first match wins, so if two rows had the same id the later one could not be reached
        // through this function.
        if (row.id == id) return &row;
    }
    return nullptr;
}
