/* The job field table: the columns of the listing command's custom output
 * (-o and TVQ_JLIST_FORMAT) and of its JSON output, one row per field, for
 * the flexible-output engine.
 *
 * Each row asks, through its setFields callback, for the fields of the
 * master's job record that its renderer reads.  While the environment holds
 * TAV_INTERNAL_JLIST_O_FIELD_NORLIMITS64 the rows ask in the older field
 * numbering of masters without 64-bit memory values and limits. */
#ifndef CMD_JLIST_FIELDS_H
#define CMD_JLIST_FIELDS_H

#include "cmd/jlist/flex/jlist.flex.h"

/* Equals the number of getValue_ renderers declared below, one for each row. It is also the
   declared bound of the table, so a new field needs the count, a renderer and a row changed
   together; the definition of the array has to agree with this bound. */
#define JOB_FIELD_COUNT 116

/* The table; main may change the width of the job ID row (id 0) before a
 * format is parsed. */
extern struct column column[JOB_FIELD_COUNT];

/* The row of a field number, or null. */
struct column *jobFieldRow(int id);

/* Renderers of the rows, in field-number order. */
int getValue_jobId(const struct jobInfoEnt *job, char *buf, int size);
/* All renderers share this one signature because the table reaches them through a function
   pointer. The job is read-only, and the text goes into the caller's buffer of the given size. No
   column is passed in, so a renderer whose text depends on a column setting has to find its own
   column; the size renderers do so by handing their own address to jlfield::columnUnit. */
int getValue_stat(const struct jobInfoEnt *job, char *buf, int size);
int getValue_user(const struct jobInfoEnt *job, char *buf, int size);
int getValue_queue(const struct jobInfoEnt *job, char *buf, int size);
int getValue_jobName(const struct jobInfoEnt *job, char *buf, int size);
int getValue_jobDescription(const struct jobInfoEnt *job, char *buf, int size);
int getValue_projName(const struct jobInfoEnt *job, char *buf, int size);
int getValue_application(const struct jobInfoEnt *job, char *buf, int size);
int getValue_serviceClass(const struct jobInfoEnt *job, char *buf, int size);
int getValue_userGroup(const struct jobInfoEnt *job, char *buf, int size);
int getValue_jobGroup(const struct jobInfoEnt *job, char *buf, int size);
int getValue_jobPriority(const struct jobInfoEnt *job, char *buf, int size);
int getValue_dependency(const struct jobInfoEnt *job, char *buf, int size);
int getValue_command(const struct jobInfoEnt *job, char *buf, int size);
int getValue_preExecCommand(const struct jobInfoEnt *job, char *buf, int size);
int getValue_postExecCommand(const struct jobInfoEnt *job, char *buf, int size);
int getValue_resizeNotificationCommand(const struct jobInfoEnt *job, char *buf, int size);
int getValue_pids(const struct jobInfoEnt *job, char *buf, int size);
int getValue_exitCode(const struct jobInfoEnt *job, char *buf, int size);
int getValue_exitReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_fromHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_firstHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_execHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_nExecHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_submitTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_startTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_estimatedStartTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_specifiedStartTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_specifiedTerminateTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_timeLeft(const struct jobInfoEnt *job, char *buf, int size);
int getValue_finishTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_percentComplete(const struct jobInfoEnt *job, char *buf, int size);
int getValue_warningAction(const struct jobInfoEnt *job, char *buf, int size);
int getValue_actionWarningTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_cpuUsed(const struct jobInfoEnt *job, char *buf, int size);
int getValue_runTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_idleFactor(const struct jobInfoEnt *job, char *buf, int size);
int getValue_exceptionStatus(const struct jobInfoEnt *job, char *buf, int size);
int getValue_slots(const struct jobInfoEnt *job, char *buf, int size);
/* Filled only while jlfield::runningStatus accepts the job's status and the recorded use is not
   negative, so a use of zero still prints. Fractions of a megabyte are dropped: with no configured
   unit and no unit on the column, 2560 kilobytes prints as 2 Mbytes. */
int getValue_mem(const struct jobInfoEnt *job, char *buf, int size);
/* Follows a different rule from the current use: the peak stays visible after the job has ended,
   provided its CPU factor is above 0.0001, and a peak below 1 gives an empty cell. Megabytes are
   rounded to the nearest, so 2560 kilobytes prints as 3 Mbytes here and as 2 Mbytes in the
   current-use column. */
int getValue_memMax(const struct jobInfoEnt *job, char *buf, int size);
/* Uses the same status test and rounding as the peak, but tests the average itself. A job whose
   average is 0 and whose peak is positive therefore shows a peak next to an empty average. */
int getValue_memAvg(const struct jobInfoEnt *job, char *buf, int size);
/* Accepts 0 as a limit, so only a negative value in both the 32-bit and the 64-bit array counts as
   unset. An exclamation mark is added directly after the unit when the job's HARD_RLIMITS_RSS
   entry is exactly Y, so anything that parses this column must allow for it. */
int getValue_memlimit(const struct jobInfoEnt *job, char *buf, int size);
/* Has the same status test, unit handling and dropped fractions as the current memory use, applied
   to the swap figure. The two are tested separately, so one cell can be empty while the other is
   filled. */
int getValue_swap(const struct jobInfoEnt *job, char *buf, int size);
/* Unlike the memory limit, 0 counts as unset here, because the threshold is 1. It is also the one
   limit that is scaled as a floating-point value when a unit of limits is configured, so it can
   print a fraction where the other limits print whole numbers. */
int getValue_swaplimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_minReqProc(const struct jobInfoEnt *job, char *buf, int size);
int getValue_maxReqProc(const struct jobInfoEnt *job, char *buf, int size);
int getValue_effectiveResreq(const struct jobInfoEnt *job, char *buf, int size);
int getValue_networkReq(const struct jobInfoEnt *job, char *buf, int size);
/* Does not go through the shared limit code: the stored number is printed with a K as it stands,
   and neither the column's unit nor the configured unit of limits is looked up. Values below 1 in
   both arrays give an empty cell. */
int getValue_filelimit(const struct jobInfoEnt *job, char *buf, int size);
/* Here 0 is a real limit and prints as a figure, such as 0 K when no unit is configured and the
   column names none. Raising the threshold to 1 would make a limit of zero look the same as no
   limit. */
int getValue_corelimit(const struct jobInfoEnt *job, char *buf, int size);
/* Takes 1 as the smallest limit, so 0 and negative values count as unset, in contrast to the core
   limit. Otherwise it is rendered the same way, in whole numbers when scaled. */
int getValue_stacklimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_processlimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_inputFile(const struct jobInfoEnt *job, char *buf, int size);
int getValue_outputFile(const struct jobInfoEnt *job, char *buf, int size);
int getValue_errorFile(const struct jobInfoEnt *job, char *buf, int size);
int getValue_outputDir(const struct jobInfoEnt *job, char *buf, int size);
int getValue_subCwd(const struct jobInfoEnt *job, char *buf, int size);
int getValue_execHome(const struct jobInfoEnt *job, char *buf, int size);
int getValue_execCwd(const struct jobInfoEnt *job, char *buf, int size);
int getValue_forwardCluster(const struct jobInfoEnt *job, char *buf, int size);
int getValue_forwardTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_aps(const struct jobInfoEnt *job, char *buf, int size);
int getValue_immediateOrphanTerm(const struct jobInfoEnt *job, char *buf, int size);
int getValue_hostFile(const struct jobInfoEnt *job, char *buf, int size);
int getValue_nallocSlot(const struct jobInfoEnt *job, char *buf, int size);
int getValue_allocSlot(const struct jobInfoEnt *job, char *buf, int size);
int getValue_estimatedSimStartTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_pendTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_exclusive(const struct jobInfoEnt *job, char *buf, int size);
int getValue_interactive(const struct jobInfoEnt *job, char *buf, int size);
int getValue_runtimelimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_pendstate(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ependtime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ipendtime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_pendReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_plimitRemain(const struct jobInfoEnt *job, char *buf, int size);
int getValue_eplimitRemain(const struct jobInfoEnt *job, char *buf, int size);
int getValue_effectivePlimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_effectiveEplimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_chargedSaap(const struct jobInfoEnt *job, char *buf, int size);
int getValue_combinedResreq(const struct jobInfoEnt *job, char *buf, int size);
int getValue_licproject(const struct jobInfoEnt *job, char *buf, int size);
int getValue_srcjobid(const struct jobInfoEnt *job, char *buf, int size);
int getValue_dstjobid(const struct jobInfoEnt *job, char *buf, int size);
int getValue_jobindex(const struct jobInfoEnt *job, char *buf, int size);
int getValue_estimatedRunTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_plimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_eplimit(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ruUtime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ruStime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_nthreads(const struct jobInfoEnt *job, char *buf, int size);
int getValue_hrusage(const struct jobInfoEnt *job, char *buf, int size);
int getValue_sourceCluster(const struct jobInfoEnt *job, char *buf, int size);
int getValue_rsvid(const struct jobInfoEnt *job, char *buf, int size);
int getValue_xsend(const struct jobInfoEnt *job, char *buf, int size);
int getValue_energy(const struct jobInfoEnt *job, char *buf, int size);
int getValue_kirnio(const struct jobInfoEnt *job, char *buf, int size);
int getValue_killReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_nreqSlot(const struct jobInfoEnt *job, char *buf, int size);
int getValue_jExclusive(const struct jobInfoEnt *job, char *buf, int size);
int getValue_gpuMode(const struct jobInfoEnt *job, char *buf, int size);
int getValue_gpuNum(const struct jobInfoEnt *job, char *buf, int size);
int getValue_gpuAlloc(const struct jobInfoEnt *job, char *buf, int size);
int getValue_askHosts(const struct jobInfoEnt *job, char *buf, int size);
int getValue_longJobId(const struct jobInfoEnt *job, char *buf, int size);
int getValue_k8s(const struct jobInfoEnt *job, char *buf, int size);
int getValue_planStartTime(const struct jobInfoEnt *job, char *buf, int size);
int getValue_image(const struct jobInfoEnt *job, char *buf, int size);
int getValue_ctxuser(const struct jobInfoEnt *job, char *buf, int size);
int getValue_suspendReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_resumeReason(const struct jobInfoEnt *job, char *buf, int size);
int getValue_killIssueHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_suspendIssueHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_resumeIssueHost(const struct jobInfoEnt *job, char *buf, int size);
int getValue_containerName(const struct jobInfoEnt *job, char *buf, int size);

/* Prints the job name cell. */
void print_name(const char *text, const struct colFmt *fmt);

#endif
