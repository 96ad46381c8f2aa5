/* The long job report: the order of its paragraphs, the header paragraph,
 * the submission line and the time-event lines. */
#include "cmd/jlist/long/jlist.longrep.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.profile.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longutil.h"
#include "cmd/jlist/jlist.seam.h"
#include "cmd/jlist/jlist.thresholds.h"

using namespace jllong;

namespace {

// Builds the long report of one job by handing text pieces to put in a fixed order, from the
// header and submission line to the closing sections. displayLong drives it: it fetches the
// cluster information once, settles the normalisation host and factor, then uses status bits,
// virtual-machine flags and times to choose which event paragraphs appear. The header, submission
// and time-event printers can also be called alone. The record changes on the way, as host names
// may lose their cluster suffix and CPU times are rescaled before the finish printer receives
// them, so the order of the steps matters.
const int kPendOrPsusp = JOB_STAT_PEND | JOB_STAT_PSUSP;
const int kActive = JOB_STAT_PEND | JOB_STAT_PSUSP | JOB_STAT_RUN | JOB_STAT_SSUSP | JOB_STAT_USUSP;
const int kFinished = JOB_STAT_EXIT | JOB_STAT_DONE;
const int kProvisioning = 0x20000;

/* Extension keys read by the header and the driver. */
const int kExtFrequency = 1012, kExtCombinedFrequency = 1013, kExtEnergyTag = 1015, kExtEnergyPolicy = 1016,
          kExtAutoFrequency = 1017, kExtAbsoluteRunLimit = 1021, kExtStage = 1063, kExtXsend = 1060,
          kExtSubmitter = 1096;

const int kIndexNone = 0; /* array index of a job that is no array element */

/* Cuts "@cluster" off a host name in place. */
void cutCluster(char *name) {
    if (!name) return;
    // The text is shortened in the caller's own buffer, so everything that later points at the
    // same name sees it without its cluster. A second call finds no '@' and changes nothing.
    char *at = strchr(name, '@');
    if (at) *at = '\0';
}

// The ID -1 is turned away before an index is extracted, so it never counts as an array element,
// whatever index its bits would give.
bool isArrayElement(int64_t id) {
    return id != -1 && JOBID_ARRAYIDX(id) != kIndexNone;
}

/* The job name as the header shows it: an element of an array named with
 * an index range shows its own index instead. */
std::string shownJobName(const struct jobInfoEnt *job) {
    const char *name = job->submit.jobName ? job->submit.jobName : "";
    const char *bracket = strchr(name, '[');
    if (!isArrayElement(job->jobId) || !bracket) return name;
    // For "sweep[1-10]" and index 7 the text before the bracket is kept and "[7]" added, giving
    // "sweep[7]"; whatever follows the first bracket is dropped.
    return std::string(name, (size_t)(bracket - name)) + tvqFormat("[%d]", JOBID_ARRAYIDX(job->jobId));
}

/* A frequency text of the extension list, converted for display. */
std::string frequencyText(const char *khz) {
    // convertFrequency returns heap text that belongs to this function, so it is copied before
    // being freed. A null result becomes an empty string, and free accepts null.
    char *text = convertFrequency(khz);
    std::string s = text ? text : "";
    free(text);
    return s;
}

std::string userGroupPiece(const struct submit &sb) {
    if (set(sb.userGroup)) return tvqFormat(" User Group <%s>,", sb.userGroup);
    // The excluded groups are looked at only when no user group is set, and an unset first entry
    // leaves out the whole piece.
    if (sb.numExcludeUsrGroups < 1 || !sb.excludeUsrGroups || !set(sb.excludeUsrGroups[0])) return "";
    std::string s = " User Group <";
    for (int i = 0; i < sb.numExcludeUsrGroups; i++) {
        if (!set(sb.excludeUsrGroups[i])) continue;
        // A name is followed by a blank unless it stands at the last index, so {"a", "b"} becomes
        // "~a ~b".
        s += tvqFormat(i + 1 == sb.numExcludeUsrGroups ? "~%s" : "~%s ", sb.excludeUsrGroups[i]);
    }
    return s + ">";
}

std::string interactivePiece(const struct submit &sb) {
    // A job with the 0x1000000 bit gets no interactive piece even when it is interactive;
    // prtHeader_ex prints the ssh X11 forwarding piece for that same bit.
    if (!(sb.options & 0x4000000) || (sb.options3 & 0x1000000)) return "";
    std::string s = " Interactive";
    // The shell word depends on the pseudo-terminal bit. Options 0x4000000, 0x8000000 and
    // 0x10000000 together give " Interactive pseudo-terminal shell mode,", but without 0x8000000
    // the shell bit has no effect.
    if (sb.options & 0x8000000) {
        s += " pseudo-terminal";
        if (sb.options & 0x10000000) s += " shell";
    }
    if (sb.options3 & 0x20000) s += " x-application";
    if (sb.options3 & 0x10000) s += " with SSH";
    if ((sb.options3 & 0x200000) && (sb.options & (0x10 | 0x20))) s += " tty";
    return s + " mode,";
}

std::string frequencyPieces(const struct jobInfoEnt *job, int longForm) {
    std::string s;
    if (const char *f = extValue(job, kExtFrequency))
        s += tvqFormat(" Specified CPU Frequency <%s>,", frequencyText(f).c_str());
    const char *autoFreq = extValue(job, kExtAutoFrequency);
    int autoValue = autoFreq ? atoi(autoFreq) : 0;
    const char *combined = extValue(job, kExtCombinedFrequency);
    // The combined frequency is shown only once the job has left the pending states, even if the
    // record already carries a value.
    if (!(job->status & kPendOrPsusp) && combined) {
        const char *policy = extValue(job, kExtEnergyPolicy);
        // "(auto)" marks a frequency that equals the automatic one under a policy other than
        // "create". The two are compared as integers, so texts that differ only in form still
        // match, and a missing automatic frequency counts as 0.
        bool chosen = policy && strcmp(policy, "create") != 0 && atoi(combined) == autoValue;
        s += tvqFormat(chosen ? " Combined CPU Frequency <%s(auto)>," : " Combined CPU Frequency <%s>,",
                       frequencyText(combined).c_str());
    }
    // The long form names the energy tag only with a positive automatic frequency; the short form
    // names it whenever it is set.
    if (!longForm || autoValue > 0) {
        const char *tag = extValue(job, kExtEnergyTag);
        if (set(tag)) s += tvqFormat(" Energy policy tag <%s>,", tag);
    }
    return s;
}

/* The command piece; a command too large for the heap is cut, as a
 * fixed buffer of the same size would cut it. */
void putCommand(const struct submit &sb) {
    const char *label = (sb.options2 & 0x100) ? "Command(Spooled)" : "Command";
    const char *cmd = sb.command ? sb.command : "";
    // The exception is caught here so that an oversized command costs only its own tail. If it
    // travelled on to displayLong, the handler there would end the process.
    try {
        put(tvqFormat(" %s <%s>", label, cmd));
    } catch (const std::bad_alloc &) {
        // Static storage needs no allocation at a moment when the heap has just refused one.
        // snprintf keeps the last byte for the terminator, so at most 4223 characters are printed.
        static char cut[4224];
        snprintf(cut, sizeof cut, " %s <%s>", label, cmd);
        prtLine(cut);
    }
}

/* The normalisation host and host factor of the CPU times. */
struct Normalisation {
    const char *host;
    float factor;
};

// Both members start from defaults, the submission's host specification and a factor of 1.0, and
// every early return keeps them. The host pointer refers to text inside the record, so it must not
// outlive the record, and it shows the shortened name once displayLong cuts the suffixes.
Normalisation chooseNormalisation(struct jobInfoEnt *job, float cpuFactorTo) {
    Normalisation n = {job->submit.hostSpec, 1.0f};
    if (isServGridBroker == 1 || job->numExHosts < 1 || !job->exHosts || !job->exHosts[0]) return n;
    if (cpuFactorTo <= 0 || strcmp(job->exHosts[0], "lost_and_found") == 0) return n;
    if (job->status & kPendOrPsusp) return n;
    if (job->submit.hostSpec && strcmp(job->exHosts[0], job->submit.hostSpec) == 0) {
        // The suffix is removed from a copy for the factor lookup only. The comparison above needs
        // the full names, since "a@c1" and "a@c2" would look alike without their clusters.
        std::string name = job->exHosts[0];
        size_t at = name.find('@');
        if (at != std::string::npos) name.resize(at);
        // A host without a known factor keeps the 1.0 set above.
        if (float *f = jlistOps.getCpuFactor(name.c_str(), 1)) n.factor = *f;
        n.host = job->exHosts[0];
    }
    return n;
}

/* CPU times normalised to the factor the user asked for. */
void normaliseCpuTimes(struct jobInfoEnt *job, float hostFactor, float cpuFactorTo) {
    // job->cpuFactor is treated here as the CPU time itself, so zero or less means there is
    // nothing to scale. Calling this twice on one record would scale its times twice.
    if (cpuFactorTo <= 0 || job->cpuFactor <= 0) return;
    if (job->numHostRusage > 0 && job->hostRusage) {
        double total = 0;
        for (int i = 0; i < job->numHostRusage; i++) {
            struct hRusage &h = job->hostRusage[i];
            float *f = h.hostName ? jlistOps.tq_gethostfactor(h.hostName) : nullptr;
            // A host with no name or no factor of its own falls back to hostFactor. With a host
            // factor of 2.0 and a target of 4.0 the scale is 0.5, so 100 seconds become 50.
            float scale = (f ? *f : hostFactor) / cpuFactorTo;
            h.utime = truncated((float)h.utime * scale);
            h.stime = truncated((float)h.stime * scale);
            // The total is taken from the values just stored, after truncated, so it agrees with
            // the per-host figures a later printer reads.
            total += (double)h.utime + (double)h.stime;
        }
        job->cpuFactor = (float)total;
        return;
    }
    // Without per-host usage the single time is scaled: 120 with a host factor of 1.5 and a target
    // of 3.0 becomes 60.
    job->cpuFactor = job->cpuFactor * hostFactor / cpuFactorTo;
}

/* Counters of a job-array record, printed as they are (never wrapped). */
void prtArrayCounters(const struct jobInfoEnt *job) {
    const int *c = job->groupCounters; /* NJOBS, PEND, PSUSP, RUN, SSUSP, USUSP, EXIT, DONE */
    printf("\n %s:\n", "COUNTERS");
    printf(" NJOBS PEND DONE RUN EXIT SSUSP USUSP PSUSP\n");
    // The values follow the title line and not the array order: DONE is c[7] and comes third,
    // while PSUSP is c[2] and comes last.
    printf(" %5d %4d %3d %4d %4d %5d %5d %5d\n", c[0], c[1], c[7], c[3], c[6], c[4], c[5], c[2]);
    fflush(stdout);
}

// Filled once by firstCall and kept for all later reports of the process. displayLong passes it on
// only after firstCall has returned, when it cannot be null.
struct tqInfo *reportClusterInfo = nullptr;

void firstCall() {
    // The flag is set only after the query has succeeded, and it also keeps
    // addBatchBuiltInResource from being applied to the same information again for the next job.
    static bool done = false;
    if (done) return;
    reportClusterInfo = tq_timedCall("tq_info", 0, [] { return jlistOps.tq_info(); });
    if (!reportClusterInfo) {
        tq_perror("tq_info");
        exit(-1);
    }
    addBatchBuiltInResource(reportClusterInfo);
    done = true;
}

bool isYes(int row) {
    const char *v = tvqParams[row].paramValue;
    // Only the single letter counts, in either case; "yes" or an unset parameter reads as no.
    return v && strcasecmp(v, "Y") == 0;
}

} // namespace

void prtHeader_ex(struct jobInfoEnt *job, int longForm, int noJobId, int endLine) {
    const struct submit &sb = job->submit;
    if (noJobId == 0) {
        put(tvqFormat("\n%s <%s>,", "Job", tvq_jobid2str(job->jobId)));
        if (sb.options & 0x1) put(tvqFormat(" Job Name <%s>,", shownJobName(job).c_str()));
    } else {
        put(",");
    }
    put(tvqFormat(" %s <%s>,", "User", job->user ? job->user : ""));
    if (set(sb.rsvId)) put(tvqFormat(" Reservation <%s>,", sb.rsvId));
    // Whether the project appears depends on a mode bit of the process, not on the record, so a
    // job without a project then shows "<>".
    if (tvqMode_ & 0x1) put(tvqFormat(" Project <%s>,", sb.projectName ? sb.projectName : ""));
    if (set(sb.licenseProject)) put(tvqFormat(" License Project <%s>,", sb.licenseProject));
    if (set(sb.app)) put(tvqFormat(" Application <%s>,", sb.app));
    if (set(sb.jobGroup)) put(tvqFormat(" Job Group <%s>,", sb.jobGroup));
    if (set(sb.sla)) put(tvqFormat(" Service Class <%s>,", sb.sla));
    put(userGroupPiece(sb));
    if (sb.options & 0x400000) put(tvqFormat(" Mail <%s>,", sb.mailUser ? sb.mailUser : ""));
    if (longForm) put(tvqFormat(" Status <%s>, Queue <%s>,", get_status(job), sb.queue ? sb.queue : ""));
    put(interactivePiece(sb));
    if (sb.options2 & 0x4) put(" Synchronous Execution,");
    if (sb.options3 & (0x800000 | 0x1000000)) put(" ssh X11 forwarding mode,");
    if (job->jobPriority > 0) put(tvqFormat(" %s <%d>,", "Job Priority", job->jobPriority));
    if ((sb.options2 & 0x100000) && set(sb.extsched)) put(tvqFormat(" Extsched <%s>,", sb.extsched));
    put(frequencyPieces(job, longForm));
    putCommand(sb);
    // From here on a piece opens with ", " because the command piece ends without a comma. A new
    // piece must follow the style of its side of the command.
    if (sb.options3 & 0x4) {
        /* the system APS value travels in the record's second float, the
         * administrator's factor in its first */
        if (job->auxFloat2 != 0) put(tvqFormat(", %s <%.2f>", "System APS priority", job->auxFloat2));
        if (job->auxFloat1 != 0) put(tvqFormat(", %s <%.2f>", "APS Admin factor", job->auxFloat1));
    }
    if (set(job->chargedSAAP)) put(tvqFormat(", Share group charged <%s>", job->chargedSAAP));
    if (set(sb.jobDescription)) put(tvqFormat(", Job Description <%s>", sb.jobDescription));
    const char *xsend = extValue(job, kExtXsend);
    if (set(xsend)) put(tvqFormat(", %s <%s>", "Xsend", xsend));
    if (endLine) put("\n");
}

void prtHeader(struct jobInfoEnt *job, int longForm, int noJobId) {
    prtHeader_ex(job, longForm, noJobId, 1);
}

void prtBTTime(struct jobInfoEnt *job) {
    if (job->submit.beginTime > 0)
        put(tvqFormat(", %s <%s>", "Specified Start Time", stampWithYear(job->submit.beginTime).c_str()));
    if (job->submit.termTime > 0)
        put(tvqFormat(", %s <%s>", "Specified Termination Time",
                      stampWithYear(job->submit.termTime).c_str()));
}

void prtJobSubmit(struct jobInfoEnt *job, int showQueue, int showJobId) {
    const char *from = job->fromHost ? job->fromHost : "";
    std::string suffix;
    // A host that already names its cluster is left alone. Otherwise the source cluster wins over
    // the job's own: "h1" with source "c1" and own "c2" is shown as "h1@c1".
    if (!strchr(from, '@') && set(job->subClusterName))
        suffix = "@" + std::string(set(job->srcCluster) ? job->srcCluster : job->subClusterName);
    std::string when = stamp(job->submitTime);
    if (showJobId)
        put(tvqFormat("%s: Job <%s> submitted from host <%s%s>", when.c_str(), tvq_jobid2str(job->jobId),
                      from, suffix.c_str()));
    else
        put(tvqFormat("%s: Submitted from host <%s%s>", when.c_str(), from, suffix.c_str()));
    const char *submitter = extValue(job, kExtSubmitter);
    // The submitter is named only when it differs from the job's user or when the record has no
    // user to compare with.
    if (submitter && (!job->user || strcmp(submitter, job->user) != 0)) put(tvqFormat(" by <%s>", submitter));
    if (job->submit.options2 & 0x1) put(" with hold");
    if (showQueue) put(tvqFormat(", to Queue <%s>", job->submit.queue ? job->submit.queue : ""));
    tq_timedCall("prtBTTime", 2, [job] { prtBTTime(job); });
}

void prtTimeEvent(struct jobInfoEnt *job) {
    if (!set(job->submit.timeEvent)) return;
    time_t last = job->auxTime1, next = job->auxTime2;
    int remain = job->auxInt1;
    if (last > 0)
        put(tvqFormat(" Last time event <%s>", stampWithYear(last).c_str()));
    else if (next <= 0)
        return;
    else
        put(" Last time event <none>");
    // remain is an integer, so this test passes from 1 upwards; 90 is printed as 1.50 minutes.
    if (remain > 0.01) put(tvqFormat("\n Remain <%.2f> minutes", remain / 60.0));
    if (next > 0)
        put(tvqFormat("\n %s <%s>\n", "Next time event", stampWithYear(next).c_str()));
    else
        put(tvqFormat("\n %s\n", "Next time event <none>"));
}

// The try block spans the whole function, so a failed allocation in a called printer ends in the
// handler below unless that printer catches it itself.
void displayLong(struct jobInfoEnt *job, struct jobInfoHead *head, int trackEligiblePend, int reasonLvl,
                 time_t scoutStarted, float cpuFactorTo) try {
    if (!job) return;
    firstCall();
    const bool cutSuffixes = !bShowClusterName && isServGridBroker;
    if (cutSuffixes) cutCluster(job->fromHost);

    prtHeader_ex(job, 1, 0, 1);
    prtJobSubmit(job, 0, 0);
    // This continues the line prtJobSubmit left open, and prtSubDetails closes it. The steps
    // between them only compute, and output added there would land inside the submission line.
    tq_timedCall("prtFileNames", 1, [job] { prtFileNames(job, 1); });
    const int schedParams = isYes(TVQP_TVQ_DISPLAY_SCHED_PARAMS) ? 1 : 0;

    // This must come before the execution hosts and the host specification are cut below, because
    // it compares their full names.
    Normalisation norm = chooseNormalisation(job, cpuFactorTo);
    if (cutSuffixes) {
        for (int i = 0; job->exHosts && i < job->numExHosts; i++)
            cutCluster(job->exHosts[i]);
        cutCluster(job->submit.hostSpec);
    }
    int limitOptions = 0;
    const char *absolute = extValue(job, kExtAbsoluteRunLimit);
    if (absolute && strcmp(absolute, "Y") == 0) limitOptions |= 0x1;
    tq_timedCall("prtSubDetails", 1, [&] { prtSubDetails(job, norm.host); });

    const int status = job->status;
    // A job with both clusters was accepted here and sent on, one with only a destination was
    // sent, and one with only a source was accepted. Finished jobs show none of these lines.
    if (set(job->dstCluster) && (status & kActive)) {
        if (set(job->srcCluster))
            prtJobForwardAndAccept(job);
        else
            prtJobForward(job);
    } else if (!set(job->dstCluster) && set(job->srcCluster) && (status & kActive)) {
        prtJobAccept(job);
    }
    const struct qgInfo *qg = job->qgInfo;
    if (qg && (qg->flag & 0x8)) prtJobQGVMSaved(job);
    if (job->numExHosts >= 1 && job->reserveTime >= 1)
        tq_timedCall("prtJobReserv", 1, [job] { prtJobReserv(job); });

    if (job->estStartTime && (status & kPendOrPsusp) && !(job->ext.flag & EXTJOBINFO_PLANNED)) {
        std::string when = stamp(job->estStartTime);
        // The empty string printed 21 wide indents the additional information below the text that
        // follows the time stamp.
        if (set(job->additionalInfo))
            put(tvqFormat("%s: Estimated job start time;\n%21s%s\n", when.c_str(), "", job->additionalInfo));
        else
            put(tvqFormat("%s: Job will start no sooner than indicated time stamp;\n", when.c_str()));
    }
    if (set(job->jforceUser)) {
        put(tvqFormat("%s: Job <%s> is in jforce processing by <%s>",
                      stampNoYear((time_t)job->jforceTime).c_str(), tvq_jobid2str(job->jobId),
                      job->jforceUser));
        put(";\n");
    }
    tq_timedCall("prtJobPredispatched", 1, [job] { prtJobPredispatched(job, 1, job->jobPid); });
    if (status & kProvisioning) prtJobProvInfo(job);
    // The restoring line takes the place of the start line. The choice rests on the flags and time
    // alone, so at most one of the two printers is called.
    if (qg && qg->time1 != 0 && (qg->flag & 0x10) && !(status & kPendOrPsusp))
        prtJobQGRestoringVM(job);
    else if (job->startTime && !(status & (kPendOrPsusp | kProvisioning)))
        tq_timedCall("prtJobStart", 1, [job] { prtJobStart(job, 1, job->jobPid, 0); });
    if (qg && !(status & kFinished)) {
        if (qg->flag & 0x80) prtJobQGMigratingVM(job);
        if (qg->flag & (0x200 | 0x800 | 0x2000)) prtJobQGCheckpoint(job);
    }
    // This has to precede prtJobFinish, which receives the rescaled record.
    normaliseCpuTimes(job, norm.factor, cpuFactorTo);

    // A record of this kind ends with its counters; the finish, estimate and closing sections are
    // skipped.
    if (job->recordKind == JOBINFO_KIND_3) {
        prtArrayCounters(job);
        return;
    }
    tq_timedCall("prtJobFinish", 1, [&] { prtJobFinish(job, head, reportClusterInfo, reasonLvl); });
    prtEstimatedRuntime(job, norm.host, limitOptions, norm.factor);
    if (bShowEstResults) prtEstResults(job);

    /* these sections are always wrapped, also under -UF */
    const int unformatted = unFormatSig;
    // The setting is process-wide, so it is put back right after the wrapped sections; otherwise
    // the sections below and the next job would be wrapped as well.
    unFormatSig = 0;
    prtWrappedSections(job, reportClusterInfo, schedParams, trackEligiblePend);
    unFormatSig = unformatted;

    prtResReq(job);
    if (bShowAffinity) prtJobAffinity(job, 1, bShowClusterName, unFormatSig);
    if (bShowAllocFile) prtJobAllocFile(job, 1);
    if (bShowData) {
        if (job->submit.options4 & 0x200000) prtJobDataStagingInfo(job->stinFiles, job->numStinFiles, 1, 1);
        put("\n");
        if (job->submit.options4 & 0x40000000) prtJobStageReq(extValue(job, kExtStage), 1, 1);
    }
    prtPendTimeLimit(job);
    prtGPUReq(job);
    if (bShowGPU) prtGpuAllocation(job, 1);
    // Zero leaves the process-wide value as it was instead of clearing it.
    if (scoutStarted != 0) scoutStartedTime = scoutStarted;
    prtAllocPlanner(job);
    prtKubeInfo(job);
} catch (const std::bad_alloc &) {
    /* a report cut short would read as a complete one */
    fflush(stdout);
    // errno is set by hand, after the flush that might change it, because a C++ allocation
    // exception does not promise to set it and perror takes its text from there.
    errno = ENOMEM;
    perror("malloc");
    exit(-1);
}
