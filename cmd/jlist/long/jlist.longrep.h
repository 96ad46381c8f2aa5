/* The long job report of the listing command (jlist -l, and -UF for the
 * same report without line wrapping): one multi-paragraph report per job
 * record.
 *
 * Every piece goes through prtLine, so the wrapping at column 80 and the
 * unformatted form follow from unFormatSig.  Event lines begin with a time
 * stamp and ": ", continue with pieces that start with ", " or " " and end
 * with ";\n"; a paragraph ends with a lone "\n".
 *
 * The printers read the record and the process-wide state of the command;
 * displayLong may shorten host names of the record in place (cluster
 * suffixes) and rewrites its CPU times when it normalises them.  A host
 * list that cannot be compressed ends the process with status 99. */
#ifndef CMD_JLIST_LONGREP_H
#define CMD_JLIST_LONGREP_H

#include <stdint.h>
#include <time.h>

struct jobInfoEnt;
struct jobInfoHead;

/* The whole report.  head is the classic query's head (null on the column
 * road), scoutStarted the creation time of the planned allocation (0 for
 * none), cpuFactorTo the factor CPU times are normalised to (0 or less:
 * printed as reported). */
void displayLong(struct jobInfoEnt *job, struct jobInfoHead *head, int trackEligiblePend, int reasonLvl,
                 time_t scoutStarted, float cpuFactorTo);

/* The portal form (-qof): the record as a block of "KEY:value" lines.
 * head is the classic query's head, for the pending reasons. */
void displayPortalRecord(struct jobInfoEnt *job, struct jobInfoHead *head);

/* ---- Header, submission line, time events ---- */

/* The header paragraph: longForm adds status and queue, noJobId starts
 * with "," instead of the job ID, endLine closes it with "\n". */
void prtHeader_ex(struct jobInfoEnt *job, int longForm, int noJobId, int endLine);
void prtHeader(struct jobInfoEnt *job, int longForm, int noJobId);
/* The submission line, continued by prtFileNames and prtSubDetails. */
void prtJobSubmit(struct jobInfoEnt *job, int showQueue, int showJobId);
/* Only the specified start and termination times of the submission line. */
void prtBTTime(struct jobInfoEnt *job);
/* The last and next time events of a job with a time-event expression. */
void prtTimeEvent(struct jobInfoEnt *job);

/* ---- Submission details ---- */

/* Standard files, copies and host file; mode 1 adds the working
 * directories and the output directory. */
void prtFileNames(struct jobInfoEnt *job, int mode);
/* The rest of the submission line, ended with ";\n" (host is not read). */
void prtSubDetails(struct jobInfoEnt *job, const char *host);
/* Resource limits and the run-time estimate with where it came from. */
void prtEstimatedRuntime(struct jobInfoEnt *job, const char *normHost, int limitOptions, float hostFactor);
/* Replaces every pattern in text, in place; text holds at least
 * JL_REPLACE_AREA bytes.  Occurrences that no longer fit are left as they
 * were, or dropped with the rest when even that does not fit. */
#define JL_REPLACE_AREA 4096
char *replaceString(char *text, const char *pattern, const char *replacement);

/* ---- Dispatch and start ---- */

/* Forwarding lines; nothing when the forward time is not set. */
void prtJobForwardAndAccept(struct jobInfoEnt *job);
void prtJobAccept(struct jobInfoEnt *job);
void prtJobForward(struct jobInfoEnt *job);
/* Slot and resource reservations. */
void prtJobReserv(struct jobInfoEnt *job);
/* Hypervisors of a predispatched virtual-machine job; mode 1 only. */
void prtJobPredispatched(struct jobInfoEnt *job, int mode, int jobPid);
void prtJobProvInfo(struct jobInfoEnt *job);
/* Virtual-machine events. */
void prtJobQGVMSaved(struct jobInfoEnt *job);
void prtJobQGRestoringVM(struct jobInfoEnt *job);
void prtJobQGMigratingVM(struct jobInfoEnt *job);
void prtJobQGCheckpoint(struct jobInfoEnt *job);
/* The dispatch or start line with its execution environment; mode 1 is
 * the long report's, mode 2 speaks of the pre-execution command, prefix
 * adds "Job <id>" after the time stamp. */
void prtJobStart(struct jobInfoEnt *job, int mode, int jobPid, int prefix);

/* Resize and release lines (no report of jlist prints them). */
struct jobResizeLine {
    int numTasks; /* added tasks; released tasks for a release */
    int numHosts;
    char **hosts;
    int numSlots; /* added or released slots */
    int numSlotHosts;
    char **slotHosts;
};
void prtJobResizeInfo(int kind, const char *timeText, const struct jobResizeLine *resize);
void prtJobResizeHosts(int count, char **hosts);
void prtSlotReleaseInfo(const struct jobResizeLine *release);

/* ---- Finish and usage ---- */

/* Pending reasons, the usage block and suspending reasons, or the outcome
 * of a finished job; head and reasonLvl are those of displayLong. */
struct tqInfo;
void prtJobFinish(struct jobInfoEnt *job, struct jobInfoHead *head, struct tqInfo *info, int reasonLvl);
/* The resource-usage block of an unfinished job. */
void prtJobRusage(struct jobInfoEnt *job);
/* The GPU lines of one host's usage text; the energy they name is added to
 * *energy.  Nothing when an argument is null. */
void prtGPUInfo(const char *indent, const char *usage, double *energy);
/* The accounting form of a job's completion line, stamped with its end
 * time. */
void prtAcctFinish(struct jobInfoEnt *job);
/* "<scaled size> <unit letter>bytes" of a size in the given unit, in a
 * static buffer that the next call replaces. */
char *dataSize2StrBytes(int64_t size, int unit);

/* ---- Closing sections ---- */

void prtEstResults(struct jobInfoEnt *job);
/* The sections the report always prints wrapped, in their order: resize
 * request, memory usage, guaranteed resource usage, energy, file-system
 * I/O, pending time (with trackEligiblePend), scheduling parameters
 * (schedParams shows every further load index), exception status and
 * external messages.  A failed threshold table ends the process with -1. */
void prtWrappedSections(struct jobInfoEnt *job, struct tqInfo *info, int schedParams, int trackEligiblePend);
/* MAX MEM and AVG MEM; mode 1 starts with a blank. */
void prtMemoryUtilization(struct jobInfoEnt *job, int mode);
/* Mode 1 the titled section, mode 0 the pieces of the start line. */
void prtGSLAUtilization(struct jobInfoEnt *job, int mode);
void prtExternalMsg(struct jobInfoEnt *job);
void prtResReq(struct jobInfoEnt *job);
void prtPendTimeLimit(struct jobInfoEnt *job);
void prtGPUReq(struct jobInfoEnt *job);
void prtAllocPlanner(struct jobInfoEnt *job);
void prtKubeInfo(struct jobInfoEnt *job);

/* ---- Affinity, host file and data ---- */

/* longForm starts every line with a blank; host names keep "@cluster"
 * with showClusterNames and are cut to 19 characters unless unformatted. */
void prtJobAffinity(struct jobInfoEnt *job, int longForm, int showClusterNames, int unformatted);
void prtJobAllocFile(struct jobInfoEnt *job, int longForm);
/* Mode 1 the long report's form, mode 2 unwrapped (the wide table), any
 * other mode the table form with texts cut from the left. */
struct stinfile;
void prtJobDataStagingInfo(const struct stinfile *entries, int count, int header, int mode);
void prtJobStageReq(const char *stageReq, int header, int mode);

#endif
