/* The long job report between submission and finish: forwarding and
 * acceptance, reservations, virtual-machine events, provisioning, and the
 * dispatch or start line with the execution environment. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/long/jlist.longutil.h"

using namespace jllong;

namespace {

// Turns the record's clusters, reservations, virtual-machine flags and start data into
// time-stamped event lines. A printer first checks whether its event applies, then usually builds
// the line in a string and hands it to put. The wording follows three process-wide settings read
// through taskWording, shortHostList and hvNamesHidden, so one job can be described in tasks or
// processors, and by virtual machines or hypervisors. Host lists mostly go through compressOrExit,
// which several printers call before their first output so that a bad list ends the process before
// a partial line appears. Nothing is kept between calls.
const char *orEmpty(const char *s) {
    return s ? s : "";
}

/* Virtual-machine record flags. */
const int kQgWaiting = 0x1, kQgPredispatched = 0x2, kQgSaving = 0x4, kQgSaved = 0x8, kQgRestoring = 0x10,
          kQgWaitMachines = 0x20, kQgMigrating = 0x80, kQgCkptStart = 0x200, kQgCkptRestore = 0x800,
          kQgRestart = 0x2000, kQgDefrag = 0x4000;

// A missing record reads as no flags, so a successful flag test also proves that job->qgInfo is
// not null. Several printers dereference it on the strength of that test alone.
int qgFlag(const struct jobInfoEnt *job) {
    return job->qgInfo ? job->qgInfo->flag : 0;
}
// A count above zero proves that both the record and its host array exist, so callers may use
// qgInfo->hosts after testing it.
int vmCount(const struct jobInfoEnt *job) {
    return job->qgInfo && job->qgInfo->hosts ? job->qgInfo->numHosts : 0;
}
bool waitingForRequest(const struct jobInfoEnt *job) {
    // The flag test comes first because it guards the pointer. The request ID is required too,
    // since the callers put its text into their line.
    return (qgFlag(job) & kQgWaiting) && set(job->qgInfo->requestId);
}

std::string defragPiece(const struct jobInfoEnt *job) {
    return (qgFlag(job) & kQgDefrag) ? " for host defragmentation" : "";
}

/* " <%s>" per distinct name. */
std::string distinctPieces(char **names, int count) {
    std::string s;
    for (const auto &r : compressOrExit(names, count))
        s += tvqFormat(" <%s>", r.first.c_str());
    return s;
}

/* The later of the start and submission times: a start before the
 * submission is clock skew between the hosts. */
time_t startedAt(const struct jobInfoEnt *job) {
    // A start of 990 with a submission at 1000 is shown as 1000, and a start time of 0 also falls
    // back to the submission time.
    return std::max(job->startTime, job->submitTime);
}

/* "when: Sentence", or "when:prefix sentence" after a prefix. */
std::string sentence(const std::string &when, const std::string &prefix, const char *capital) {
    // With no prefix, "Started on" gives "T: Started on". With the prefix " [3]" it gives "T: [3]
    // started on": the prefix brings its own leading blank, and the sentence loses its capital
    // because it no longer comes first.
    if (prefix.empty()) return when + ": " + capital;
    std::string lower = capital;
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    if (!lower.empty()) lower[0] = (char)tolower((unsigned char)lower[0]);
    return when + ":" + prefix + " " + lower;
}

/* The cluster a host name of the start line gets when it has none. */
std::string clusterSuffix(const struct jobInfoEnt *job, const char *host) {
    // A missing name, a name with a cluster or a job without a cluster of its own gets no suffix.
    // Otherwise the destination cluster wins: "h1" in a job of "c1" forwarded to "c2" becomes
    // "h1@c2".
    if (!host || strchr(host, '@') || !set(job->subClusterName)) return "";
    return "@" + std::string(set(job->dstCluster) ? job->dstCluster : job->subClusterName);
}

std::string startHostPieces(const struct jobInfoEnt *job, char **hosts, int count, bool compressed) {
    std::string s;
    if (compressed) {
        // Each run pairs a host name with its number of entries, so two entries of h1 are written
        // as " <2*h1>".
        for (const auto &r : compressOrExit(hosts, count))
            s += tvqFormat(" <%d*%s%s>", r.second, r.first.c_str(),
                           clusterSuffix(job, r.first.c_str()).c_str());
        return s;
    }
    // A null array prints no hosts, while a null entry within the array still prints an empty "
    // <>", which keeps the number of pieces equal to the count.
    for (int i = 0; hosts && i < count; i++)
        s += tvqFormat(" <%s%s>", orEmpty(hosts[i]), clusterSuffix(job, hosts[i]).c_str());
    return s;
}

/* Slot hosts under task wording; a list that cannot be compressed is left
 * out rather than ending the report. */
std::string slotPieces(HostList slots) {
    std::string s = tvqFormat(", Allocated %d Slot(s) on Host(s)", slots.count);
    // A single slot is written as a plain name, without "1*", even when short host lists are on.
    if (shortHostList() && slots.count >= 2) {
        Runs runs;
        if (!compress(slots.names, slots.count, &runs)) return s;
        for (const auto &r : runs)
            s += tvqFormat(" <%d*%s>", r.second, r.first.c_str());
        return s;
    }
    for (int i = 0; slots.names && i < slots.count; i++)
        s += tvqFormat(" <%s>", orEmpty(slots.names[i]));
    return s;
}

const char *limitUnitName() {
    return orEmpty(tvqParams[TVQP_TAV_UNIT_FOR_LIMITS].paramValue);
}

/* One reserved-resource line; runs are the compressed reserved hosts. */
std::string reservedItemLine(const struct jobInfoEnt *job, const struct reserveItem &item, const Runs &runs,
                             const std::string &when) {
    const char *name = orEmpty(item.name);
    // Without a value array the count becomes 0, which keeps every access to item.values below
    // from touching a null pointer.
    int n = item.values ? item.numValues : 0;
    std::string s;
    // An item with this option shows only its first value, followed by its name and no host list;
    // the summing below is for the other items.
    if (item.option) {
        s = tvqFormat("%s: Reserved <%ld> %s", when.c_str(), n > 0 ? (long)truncated(item.values[0]) : 0L,
                      name);
    } else {
        float sum = 0;
        int nonZero = 0;
        for (int i = 0; i < n; i++) {
            // The sum goes through truncated after each addition, so moving that call out of the
            // loop could change the total for fractional amounts.
            sum = (float)truncated(sum + item.values[i]);
            // The plural depends on how many values are not zero, not on how many hosts are
            // reserved.
            if (item.values[i] != 0) nonZero++;
        }
        const char *where = nonZero > 1 ? "on host(s)" : "on host";
        const bool mem = strcmp(name, "mem") == 0, swp = strcmp(name, "swp") == 0,
                   tmp = strcmp(name, "tmp") == 0;
        // The configured unit applies to mem and swp only; tmp is shown in MB even when a unit is
        // set.
        const bool unit = limitUnitSet() && (mem || swp);
        if (mem && unit)
            s = tvqFormat("%s: Reserved <%ld> %s memory %s", when.c_str(), (long)truncated(sum),
                          limitUnitName(), where);
        else if (mem)
            s = tvqFormat("%s: Reserved <%ld> MB memory %s", when.c_str(), (long)truncated(sum), where);
        else if (swp && unit)
            s = tvqFormat("%s: Reserved <%ld> %s %s %s", when.c_str(), (long)truncated(sum), limitUnitName(),
                          name, where);
        else if (swp || tmp)
            s = tvqFormat("%s: Reserved <%ld> MB %s %s", when.c_str(), (long)truncated(sum), name, where);
        else
            s = tvqFormat("%s: Reserved <%ld> %s %s", when.c_str(), (long)truncated(sum), name, where);
        // Value i belongs to the i-th compressed host, not to the i-th reserved slot, and the loop
        // stops at the shorter list. For mem in MB with values 100, 0 and 50 on a, b and c, the
        // line reads "Reserved <150> MB memory on host(s) <100MB*a> <50MB*c>".
        for (int i = 0; i < n && i < (int)runs.size(); i++) {
            long amount = (long)truncated(item.values[i]);
            // Hosts holding less than one whole unit are left out of the list, though their value
            // has already gone into the sum.
            if (amount < 1) continue;
            const char *host = runs[(size_t)i].first.c_str();
            if (unit)
                s += tvqFormat(" <%ld%s*%s>", amount, limitUnitName(), host);
            else if (mem || swp || tmp)
                s += tvqFormat(" <%ldMB*%s>", amount, host);
            else
                s += tvqFormat(" <%ld*%s>", amount, host);
        }
    }
    return s + defragPiece(job) + ";\n";
}

/* The memory a job holds on its reserved hosts, without resource entries. */
std::string reservedMemoryLine(const struct jobInfoEnt *job, const Runs &runs, const std::string &when) {
    // The pid member of each entry is read here as an amount of memory for the host at the same
    // index in runs, not as a process ID.
    int n = job->runUsage.pidInfo ? job->runUsage.npids : 0;
    long total = 0;
    for (int i = 0; i < n; i++)
        total += job->runUsage.pidInfo[i].pid;
    // An empty string tells the caller that there is nothing to report, so no time stamp is
    // printed without an amount behind it.
    if (n < 1 || total <= 0) return "";
    const bool unit = limitUnitSet();
    // The plural follows the number of entries, including those with no memory: amounts 200 and 0
    // on a and b give "Reserved <200> MB memory on hosts <200M*a>".
    const char *hosts = n == 1 ? "host" : "hosts";
    std::string s =
        unit ? tvqFormat("%s: Reserved <%ld> %s memory on %s", when.c_str(), total, limitUnitName(), hosts)
             : tvqFormat("%s: Reserved <%ld> MB memory on %s", when.c_str(), total, hosts);
    for (int i = 0; i < n && i < (int)runs.size(); i++) {
        int amount = job->runUsage.pidInfo[i].pid;
        if (amount <= 0) continue;
        const char *host = runs[(size_t)i].first.c_str();
        s += unit ? tvqFormat(" <%d%s*%s>", amount, limitUnitName(), host)
                  : tvqFormat(" <%dM*%s>", amount, host);
    }
    return s + ";\n";
}

} // namespace

void prtJobForwardAndAccept(struct jobInfoEnt *job) {
    if (job->fwdTime <= 0) return;
    // Each ID has its own buffer because all three texts can be part of one line and must not
    // overwrite each other.
    char src[TVQ_JOBID_TEXTLEN], own[TVQ_JOBID_TEXTLEN], dst[TVQ_JOBID_TEXTLEN];
    tvq_jobid2str_r(job->srcJobId, src);
    tvq_jobid2str_r(job->jobId, own);
    std::string line =
        tvqFormat("%s: Job <%s> of cluster <%s> accepted as Job <%s>, and forwarded to cluster <%s>",
                  stamp(job->fwdTime).c_str(), src, orEmpty(job->srcCluster), own, orEmpty(job->dstCluster));
    // A destination ID of -1 means that there is no remote job ID to name, so the line ends with
    // the cluster.
    if (job->dstJobId != -1) line += tvqFormat(" as Job <%s>", tvq_jobid2str_r(job->dstJobId, dst));
    put(line + ";\n");
}

void prtJobAccept(struct jobInfoEnt *job) {
    if (job->fwdTime <= 0) return;
    char src[TVQ_JOBID_TEXTLEN], own[TVQ_JOBID_TEXTLEN];
    put(tvqFormat("%s: Job <%s> of cluster <%s> accepted as Job <%s>", stamp(job->fwdTime).c_str(),
                  tvq_jobid2str_r(job->srcJobId, src), orEmpty(job->srcCluster),
                  tvq_jobid2str_r(job->jobId, own)) +
        ";\n");
}

void prtJobForward(struct jobInfoEnt *job) {
    if (job->fwdTime <= 0) return;
    char own[TVQ_JOBID_TEXTLEN], dst[TVQ_JOBID_TEXTLEN];
    std::string line = tvqFormat("%s: Job <%s> forwarded to cluster <%s>", stamp(job->fwdTime).c_str(),
                                 tvq_jobid2str_r(job->jobId, own), orEmpty(job->dstCluster));
    if (job->dstJobId != -1) line += tvqFormat(" as Job <%s>", tvq_jobid2str_r(job->dstJobId, dst));
    put(line + ";\n");
}

void prtJobReserv(struct jobInfoEnt *job) {
    HostList reserved = reservedHosts(job);
    // The runs are needed by the resource lines further down, so a list that cannot be compressed
    // ends the process before even the slot line is printed.
    Runs runs = compressOrExit(reserved.names, reserved.count);
    std::string when = stamp(job->reserveTime);
    if (job->numExHosts > 0 && reserved.count >= 1 && job->reserveTime >= 1) {
        std::string s = tvqFormat(reserved.count == 1 ? "%s: Reserved <%d> job slot on host"
                                                      : "%s: Reserved <%d> job slots on host(s)",
                                  when.c_str(), reserved.count);
        s += hostPieces(reserved.names, reserved.count, shortHostList() && reserved.count >= 2);
        // Slots and tasks are counted separately: two reserved hosts and four execution hosts give
        // "Reserved <2> job slots on host(s)", the hosts, and then "for <4> tasks".
        if (taskWording())
            s += tvqFormat(job->numExHosts > 1 ? " for <%d> tasks" : " for <%d> task", job->numExHosts);
        put(s + defragPiece(job));
    }
    put(";\n");
    int items = job->reservedItems ? job->numReservedItems : 0;
    for (int i = 0; i < items; i++) {
        const struct reserveItem &item = job->reservedItems[i];
        // The slot line above already covers the slots, so an item of that name would repeat it.
        if (item.name && strcmp(item.name, "slots") == 0) continue;
        put(reservedItemLine(job, item, runs, when));
    }
    // The memory fallback needs a record with no items at all; a lone "slots" item is skipped in
    // the loop and still prevents it.
    if (items == 0) put(reservedMemoryLine(job, runs, when));
}

void prtJobPredispatched(struct jobInfoEnt *job, int mode, int) {
    // The flag test also stands in for a null check of job->qgInfo, which is used without one from
    // here on.
    if (mode != 1 || !hvNamesHidden() || !(qgFlag(job) & kQgPredispatched)) return;
    if (!job->startTime || job->numExHosts < 1 || !job->exHosts) return;
    const struct qgInfo *qg = job->qgInfo;
    // These runs only decide between singular and plural below. A single host needs no
    // compression, and its empty list leads to the singular.
    Runs hosts = job->numExHosts > 1 ? compressOrExit(job->exHosts, job->numExHosts) : Runs();
    const int vms = vmCount(job);
    // The result is dropped. What counts is that a list that cannot be compressed ends the process
    // here, before any part of the line is out.
    if (vms > 1) compressOrExit(qg->hosts, vms);
    std::string s = tvqFormat("%s: %s", stamp(startedAt(job)).c_str(), "Allocated on");
    // The wording follows the distinct hosts but the number counts entries: a, a, b gives "3
    // Hypervisors", while a, a gives the singular without a number.
    if (hosts.size() >= 2)
        s += tvqFormat(" %d %s", job->numExHosts, "Hypervisors");
    else
        s += tvqFormat(" %s", "Hypervisor");
    s += hostPieces(job->exHosts, job->numExHosts, job->numExHosts > 1);
    // Named virtual machines take precedence over the request ID. A waiting job with neither gets
    // only the allocation, with no word about waiting.
    if ((qg->flag & kQgWaiting) && vms >= 1) {
        s += tvqFormat(", %s", vms > 1 ? "waiting for virtual machines" : "waiting for virtual machine");
        s += hostPieces(qg->hosts, vms, shortHostList() && vms > 1);
        s += tvqFormat(" %s", "to start up");
    } else if ((qg->flag & kQgWaiting) && set(qg->requestId)) {
        s += tvqFormat(", %s <%s> %s", "waiting for provision request", qg->requestId, "to finish");
    }
    put(s + ";\n");
}

void prtJobProvInfo(struct jobInfoEnt *job) {
    Runs runs = compressOrExit(job->exHosts, job->numExHosts);
    // The number is that of the compressed hosts, so entries a, a, b read "2 Hosts <a> <b>". The
    // stamp is the submission time, not the start time.
    std::string s = tvqFormat("%s: Will start on %d Hosts", stamp(job->submitTime).c_str(), (int)runs.size());
    for (const auto &r : runs)
        s += tvqFormat(" <%s>", r.first.c_str());
    put(s + ". Waiting for machine provisioning;\n");
}

void prtJobQGVMSaved(struct jobInfoEnt *job) {
    if (!(qgFlag(job) & kQgSaved) || vmCount(job) < 1) return;
    const struct qgInfo *qg = job->qgInfo;
    put(tvqFormat("%s: %s", stamp(qg->time1).c_str(), "Job virtual machine image saved,") +
        distinctPieces(qg->hosts, qg->numHosts) + ", waiting for re-scheduled" + ";\n");
}

void prtJobQGRestoringVM(struct jobInfoEnt *job) {
    if (!(qgFlag(job) & kQgRestoring) || vmCount(job) < 1) return;
    const struct qgInfo *qg = job->qgInfo;
    std::string s = tvqFormat("%s: %s", stamp(qg->time1).c_str(), "Restoring job virtual machine ") +
                    distinctPieces(qg->hosts, qg->numHosts);
    // When hypervisor names are hidden, the line goes from the virtual machines straight to the
    // request, and the execution hosts are not revealed.
    if (!hvNamesHidden()) {
        s += " on host";
        if (job->numExHosts > 1) s += tvqFormat(" %d %s", job->numExHosts, "Hosts/Processors");
        s += hostPieces(job->exHosts, job->numExHosts, shortHostList() && job->numExHosts >= 2);
    }
    put(s + tvqFormat(", waiting for request <%s> complete", orEmpty(qg->requestId)) + ";\n");
}

void prtJobQGMigratingVM(struct jobInfoEnt *job) {
    if (!(qgFlag(job) & kQgMigrating)) return;
    std::string s = tvqFormat("%s: %s", stamp(job->qgInfo->time1).c_str(), "Job is being migrated");
    // The first entry is taken as the source and the one at half the count as the destination:
    // with four entries the line names entries 0 and 2. With fewer than two it says only that the
    // job is migrating.
    if (job->numExHosts > 1 && job->exHosts)
        s += tvqFormat(" from <%s> to <%s>;\n", orEmpty(job->exHosts[0]),
                       orEmpty(job->exHosts[job->numExHosts / 2]));
    else
        s += ";\n";
    put(s);
}

void prtJobQGCheckpoint(struct jobInfoEnt *job) {
    if (vmCount(job) < 1) return;
    const int flag = qgFlag(job);
    // The tests form a ranking, so only one sentence appears: starting a checkpoint outranks
    // restoring from one, which outranks shutting down to restart. Without these flags nothing is
    // printed.
    const char *what = (flag & kQgCkptStart) ? "ZQ job virtual machine checkpoint starting;\n"
                       : (flag & kQgCkptRestore)
                           ? "ZQ job virtual machine is being restored from the last checkpoint;\n"
                       : (flag & kQgRestart) ? "ZQ job virtual machine is shutting down to restart;\n"
                                             : nullptr;
    if (what) put(tvqFormat("%s: %s", stamp(job->qgInfo->time1).c_str(), what));
}

// Can print up to four lines: the dispatch or start line, the virtual machines it runs on, the
// hosts after a resize, and the saving of a machine image. The last three belong to mode 1 only.
// All share one prefix, and each carries the time of its own event.
void prtJobStart(struct jobInfoEnt *job, int mode, int jobPid, int prefixFlag) {
    const bool tasks = taskWording();
    const struct qgInfo *qg = job->qgInfo;
    HostList hosts = {job->exHosts, job->exHosts ? job->numExHosts : 0};
    // For a resized job the start line takes its hosts from resizedRunHosts, and the current
    // execution hosts follow in the "Running" line further down. Otherwise the virtual machines
    // stand in for the hypervisors when hypervisor names are hidden.
    if (mode == 1 && resized(job))
        hosts = resizedRunHosts(job);
    else if (mode == 1 && hvNamesHidden() && vmCount(job) > 0)
        hosts = {qg->hosts, qg->numHosts};
    const bool compressed = shortHostList() && hosts.count > 1;
    // The list is compressed again when the hosts are written; doing it here as well lets a
    // failure end the process before the line has begun.
    if (compressed) compressOrExit(hosts.names, hosts.count);

    std::string prefix;
    if (prefixFlag)
        prefix = tvqFormat("%s <%s>", "Job", tvq_jobid2str(job->jobId));
    else if (job->jobId != -1 && JOBID_ARRAYIDX(job->jobId) != 0)
        prefix = tvqFormat(" [%d]", JOBID_ARRAYIDX(job->jobId));
    const std::string when = stamp(startedAt(job));

    if (job->startTime && job->numExHosts > 0) {
        std::string s;
        // The long report never takes this branch, as it needs a mode other than 1. Unlike
        // sentence, it puts a comma after the prefix: "T: [7], the batch job command is started
        // on".
        if (mode != 1 && (job->submit.options & 0x100000)) {
            const char *what =
                mode == 2 ? "The pre-exec command is started on" : "The batch job command is started on";
            if (prefix.empty()) {
                s = when + ": " + what;
            } else {
                std::string lower = what;
                lower[0] = (char)tolower((unsigned char)lower[0]);
                s = when + ":" + prefix + ", " + lower;
            }
        } else if (qg && waitingForRequest(job)) {
            s = sentence(when, prefix, "Will start on");
        } else if (jobPid < 1) {
            s = sentence(when, prefix, tasks ? "Dispatched" : "Dispatched to");
        } else {
            s = sentence(when, prefix, tasks ? "Started" : "Started on");
        }
        if (tasks)
            s += tvqFormat(" %d %s", hosts.count, "Task(s) on Host(s)");
        else if (hosts.count > 1)
            s += tvqFormat(" %d %s", hosts.count, "Hosts/Processors");
        s += startHostPieces(job, hosts.names, hosts.count, compressed);
        // The slots must match the hosts named just before: resizedSlotHosts goes with
        // resizedRunHosts, and the present reservation goes with a job that was not resized.
        if (tasks) s += slotPieces(resized(job) ? resizedSlotHosts(job) : reservedHosts(job));
        if (set(job->execHome)) s += tvqFormat(", %s <%s>", "Execution Home", job->execHome);
        if (set(job->execCwd)) s += tvqFormat(", %s <%s>", "Execution CWD", job->execCwd);
        // The execution user is worth naming only when it differs from the submitting user or when
        // that one is unknown.
        if (set(job->execUsername) && (!job->user || strcmp(job->execUsername, job->user) != 0))
            s += tvqFormat(", %s <%s>", "Execution user name", job->execUsername);
        if (set(job->outputDir)) s += tvqFormat(", %s <%s>", "Output directory", job->outputDir);
        if (set(job->execRusage)) s += tvqFormat(", %s <%s>", "Execution rusage", job->execRusage);
        if (qg && waitingForRequest(job)) {
            // Named machines come first, then the general machine flag, and the request ID is
            // shown only if neither applies. waitingForRequest has already made sure that the ID
            // is set.
            if ((qg->flag & kQgPredispatched) && vmCount(job) >= 1)
                s += ", waiting for virtual machine(s)" + distinctPieces(qg->hosts, qg->numHosts) +
                     " starting up";
            else if (qg->flag & kQgWaitMachines)
                s += std::string(", waiting for machine(s)") + " starting up";
            else
                s += tvqFormat(", waiting for machine provisioning, provision request <%s>", qg->requestId);
        }
        // The line stays open here. The pieces below continue it, and the final ";\n" closes it.
        put(s);
        if (set(job->additionalInfo)) {
            // Additional information gets its own line, so the start line is closed first and a
            // new one opened with the same stamp. The pieces that follow then continue this second
            // line.
            put(";\n");
            put(tvqFormat("%s: %s", when.c_str(), ""));
            put(job->additionalInfo);
        }
        if (mode != 1) {
            if (set(job->effectiveResReq))
                put(tvqFormat(", %s <%s>", "Effective RES_REQ", job->effectiveResReq));
            if (job->ext.isLoaningGSLA) prtGSLAUtilization(job, 0);
        }
        if (job->networkAlloc && job->numNetworkAlloc >= 1) {
            std::string n = tvqFormat(", %s", "KOL Network ID");
            for (int i = 0; i < job->numNetworkAlloc; i++)
                n += tvqFormat(" <%s>", orEmpty(job->networkAlloc[i].networkID));
            n += " used";
            // The window count of the first network speaks for the whole list; the other entries
            // add only their IDs.
            if (job->networkAlloc[0].num_window > 0)
                n += tvqFormat(" <%d> window(s) per network per task", job->networkAlloc[0].num_window);
            put(n);
        }
        put(";\n");
    }

    // With hidden hypervisor names the start line has already listed the virtual machines, so this
    // line is for the other case. A waiting job is left out because its machines are not running
    // yet. The count test also vouches for qg in the last condition.
    if (mode == 1 && !hvNamesHidden() && vmCount(job) > 0 && !(qg->flag & kQgWaiting)) {
        const int vms = qg->numHosts;
        const bool vmShort = shortHostList() && vms >= 2;
        if (vmShort) compressOrExit(qg->hosts, vms);
        std::string s =
            sentence(when, prefix, vms > 1 ? "Running on virtual machines" : "Running on virtual machine");
        if (vms > 1) s += tvqFormat(" %d %s", job->numExHosts, tasks ? "Task(s)" : "Hosts/Processors");
        put(s + hostPieces(qg->hosts, vms, vmShort) + ";\n");
    }
    // The present hosts of a resized job are stamped with the resize time. A migrating job is
    // excluded; displayLong reports it through prtJobQGMigratingVM.
    if (mode == 1 && resized(job) && !(qgFlag(job) & kQgMigrating)) {
        const bool exShort = shortHostList() && job->numExHosts > 1;
        const std::string at = stamp(resizeTime(job));
        std::string s;
        if (tasks) {
            s = sentence(at, prefix, "Running") + tvqFormat(" %d %s", job->numExHosts, "Task(s) on Host(s)");
        } else {
            s = sentence(at, prefix, "Running on");
            if (job->numExHosts >= 2) s += tvqFormat(" %d %s", job->numExHosts, "Hosts/Processors");
        }
        s += startHostPieces(job, job->exHosts, job->exHosts ? job->numExHosts : 0, exShort);
        if (tasks) s += slotPieces(reservedHosts(job));
        put(s + ";\n");
    }
    // The flag test comes first because it proves that qg is not null before its request ID is
    // read.
    if (mode == 1 && (qgFlag(job) & kQgSaving) && set(qg->requestId)) {
        put(sentence(stamp(qg->time1), prefix, "Saving job virtual machine image") +
            tvqFormat(", waiting for Provision request <%s> complete", qg->requestId) + ";\n");
    }
}

void prtJobResizeHosts(int count, char **hosts) {
    std::string s;
    // Under task wording the caller's text already gives the number of tasks, so only the hosts
    // are added here.
    if (!taskWording()) s = tvqFormat(" %d %s", count, "Hosts/Processors");
    put(s + hostPieces(hosts, hosts ? count : 0, shortHostList() && count >= 2));
}

void prtJobResizeInfo(int kind, const char *timeText, const struct jobResizeLine *r) {
    if (!r) return;
    const bool tasks = taskWording();
    const char *t = orEmpty(timeText);
    // A kind of 1 or more is an added allocation and anything lower is a release. Neither form
    // ends the line, so closing it is left to the caller.
    if (kind >= 1) {
        // The time text is padded to at least 12 characters and cut after 24.
        put(tasks ? tvqFormat("%-12.24s: Added %d Task(s) on Host(s)", t, r->numTasks)
                  : tvqFormat("%-12.24s: Additional allocation on", t));
        prtJobResizeHosts(r->numHosts, r->hosts);
        if (tasks) {
            // A missing host array counts as no hosts, so the number of slots can still be printed
            // without names.
            int n = r->slotHosts ? r->numSlotHosts : 0;
            put(tvqFormat(", %d additional Slot(s) allocated on", r->numSlots) +
                hostPieces(r->slotHosts, n, shortHostList() && n > 1));
        }
        return;
    }
    // A release names only tasks and hosts here; the released slots are a separate piece from
    // prtSlotReleaseInfo.
    put(tasks ? tvqFormat("%-12.24s: Release allocation for %d Task(s) on Host(s)", t, r->numTasks)
              : tvqFormat("%-12.24s: Release allocation on", t));
    prtJobResizeHosts(r->numHosts, r->hosts);
}

void prtSlotReleaseInfo(const struct jobResizeLine *r) {
    // Slots are mentioned separately only under task wording, so without it this piece disappears
    // entirely.
    if (!r || !taskWording()) return;
    int n = r->slotHosts ? r->numSlotHosts : 0;
    // With no released slots the word "on" is left out, giving ", 0 Slot(s) released". Both
    // formats take the same single number, so one call serves either.
    put(tvqFormat(r->numSlots ? ", %d Slot(s) released on" : ", %d Slot(s) released", r->numSlots) +
        hostPieces(r->slotHosts, n, shortHostList() && n >= 2));
}
