/* Stand-in for the job field renderers that are not built yet, until the
 * unit that renders the remaining columns of a job record lands (it
 * replaces this file).  A column without its renderer fails as such: the
 * engine reports it and abandons the row, and nothing pretends to show a
 * value. */
#include <stdio.h>

#include "cmd/jlist/jlist.fields.h"

namespace {
// Gives each field function below its one outcome: a fixed text in the caller's buffer and the
// status -1. It takes no job record, so the outcome cannot differ between jobs or between fields,
// and the text does not say which field was asked for.
int noRenderer(char *buf, int size) {
    // A null buffer, or a size of zero or less, gets no text but still the failure below. The size
    // is tested before the cast because a negative int would turn into a huge size_t. snprintf
    // cuts the text to the room there is and ends it with a NUL: the 40 characters need a size of
    // 41, and a size of 8 leaves "no rend".
    if (buf && size > 0) snprintf(buf, (size_t)size, "%s", "no renderer for this field in this build");
    // The status is the same whether the text was written whole, cut or not written, so it tells
    // the caller nothing about what the buffer holds.
    return -1;
}
} // namespace

// These functions stand outside the unnamed namespace, so they have external linkage and other
// units can call them by these names. A second definition with the same name and parameters cannot
// be linked into the same program, so a real renderer has to take the place of its function here.
// The record parameter has no name because it is not read; a null record therefore gives the same
// result as a filled one.
int getValue_jobPriority(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_resizeNotificationCommand(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_pids(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// The -1 returned here is the status of the rendering, not an exit code of the job; the record's
// exit data is not looked at.
int getValue_exitCode(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_exitReason(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// No time is formatted in the time fields, and an unset time is not told apart from a set one:
// both end in the same failure, not in an empty or dashed column.
int getValue_estimatedStartTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_specifiedStartTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_specifiedTerminateTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_finishTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_warningAction(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_actionWarningTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_cpuUsed(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_idleFactor(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_exceptionStatus(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// The memory and swap fields do no unit conversion. A caller that ignored the status would find
// words in the buffer where it expects a figure, so the status has to be tested before the text is
// used as a value.
int getValue_mem(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_memMax(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_memAvg(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// A limit that is set and one that is not give the same failure, so the result must not be read as
// "no limit". The same goes for the other limit fields below.
int getValue_memlimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_swap(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_swaplimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_minReqProc(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_maxReqProc(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_networkReq(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_filelimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_corelimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_stacklimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_processlimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// A buffer sized for a short column may hold only the start of the text. That start is still a
// terminated string, as long as the size passed is the true size of the buffer.
int getValue_inputFile(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_outputFile(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_errorFile(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_subCwd(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_forwardTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_aps(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_immediateOrphanTerm(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_hostFile(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// The count and the list of slots, here and in the next function, fail independently of each
// other; neither reads the record to see whether the job has an allocation.
int getValue_nallocSlot(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_allocSlot(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_estimatedSimStartTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_exclusive(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_interactive(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_runtimelimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_pendstate(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_ependtime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_ipendtime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// The reason fields do not depend on the job's state: a job that is not pending fails here just as
// a pending one does.
int getValue_pendReason(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_plimitRemain(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_eplimitRemain(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_effectivePlimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_effectiveEplimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// A job without a counterpart in another cluster is not treated as a special case; the failure
// comes before anything could be looked up.
int getValue_srcjobid(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_dstjobid(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_estimatedRunTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_plimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_eplimit(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_ruUtime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_ruStime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_nthreads(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_hrusage(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_sourceCluster(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_energy(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_kirnio(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_killReason(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_nreqSlot(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_jExclusive(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// The GPU fields fail for jobs that asked for no GPU too, so the failure says nothing about what
// the job requested.
int getValue_gpuMode(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_gpuNum(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_gpuAlloc(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_askHosts(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_planStartTime(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_suspendReason(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_resumeReason(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_killIssueHost(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
int getValue_suspendIssueHost(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
// A further field without a renderer follows the same pattern: the same three parameters, the
// record unnamed, and buffer and size handed on unchanged, so that the bounds check stays in one
// place.
int getValue_resumeIssueHost(const struct jobInfoEnt *, char *buf, int size) {
    return noRenderer(buf, size);
}
