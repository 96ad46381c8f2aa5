/* The paragraph of the long report that depends on where the job stands:
 * pending reasons, resource usage and suspending reasons, or the outcome of
 * a finished job with its CPU times and GPU usage. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <limits>
#include <string>
#include <vector>

#include "base/lib/lib.nomem.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.profile.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.signal.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.reasons.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/long/jlist.longutil.h"
#include "batch/tvq.log/tvq.exitinfo.h"
#include "kernel/modules/util/lib.dnscache.h"

using namespace jllong;

namespace {

const char *orEmpty(const char *s) {
    return s ? s : "";
}

// Only "y" or "Y" switches a parameter on; an unset one, or a longer word such as "yes", counts as
// off. row is an index into tvqParams.
bool paramYes(int row) {
    const char *v = tvqParams[row].paramValue;
    return v && strcasecmp(v, "y") == 0;
}

/* Runs f with the report wrapped, whatever -UF says. */
template <typename F> void wrapped(F f) {
    // unFormatSig is a global that the printing helpers read, so it is put back after f returns;
    // otherwise the rest of the report would change its layout.
    const int saved = unFormatSig;
    unFormatSig = 0;
    f();
    unFormatSig = saved;
}

// Speaks only when bits 0x2 and 0x1 of the flag are both set. The host count then tells the two
// waits apart: with at least one host the machine is starting, with none the request is still
// open.
void hvWaitingSentence(const struct jobInfoEnt *job) {
    const struct qgInfo *qg = job->qgInfo;
    if (!hvNamesHidden() || !qg || !(qg->flag & 0x2)) return;
    if ((qg->flag & 0x1) && qg->numHosts >= 1)
        put(" Waiting for virtual machine to start up\n");
    else if (qg->flag & 0x1)
        put(" Waiting for provision request to finish\n");
}

/* A memory or swap figure in kilobytes (or in the limit unit when one is
 * configured), as the usage block prints it. */
std::string sizeItem(const char *name, int64_t amount) {
    // A configured limit unit takes over the choice of scale entirely, and the letter follows the
    // unit reached by the conversion.
    if (limitUnitSet()) {
        float f = 0;
        int reached = unifiedUnit;
        adjScaledLongInt2Float(amount, unifiedUnit, &f, &reached);
        return tvqFormat("%s: %g %cbytes", name, (double)f, TAV_UNIT_C[reached]);
    }
    // The division drops the remainder and the bound itself stays in kilobytes: 1024 gives "1024
    // Kbytes", 1536 gives "1 Mbytes" and 2048 gives "2 Mbytes".
    if (amount > 1024) return tvqFormat("%s: %ld Mbytes", name, (long)(amount / 1024));
    return tvqFormat("%s: %ld Kbytes", name, (long)amount);
}

// Either parameter is enough. processList then prints counts instead of pids, and hostEntries
// drops its "PIDs" entry.
bool shortProcessForm() {
    return paramYes(TVQP_TVQ_SHORT_PROCINFO) ||
           (getTAVHPCExtensions_(tvqParams[TVQP_TAV_HPC_EXTENSIONS].paramValue) & TAV_HPC_SHORT_PIDLIST);
}

// Compares each host with the first one through equalHost_ rather than by plain text. A job with
// no host list or a single host counts as the same everywhere.
bool sameHostEverywhere(const struct jobInfoEnt *job) {
    if (!job->exHosts || job->numExHosts < 1) return true;
    for (int i = 1; i < job->numExHosts; i++)
        if (!equalHost_(orEmpty(job->exHosts[0]), orEmpty(job->exHosts[i]))) return false;
    return true;
}

// A missing pidInfo array gives 0, so a group can be listed with "0 PID".
int pidsInGroup(const struct jRusage &u, int pgid) {
    int n = 0;
    for (int i = 0; u.pidInfo && i < u.npids; i++)
        if (u.pidInfo[i].pgid == pgid) n++;
    return n;
}

// Lists the process groups either as group:count pairs on shared lines or, in the long form, one
// group at a time with its pids. Formatted output is broken at column 79; unformatted output stays
// on one line. The caller must make sure that u.pgid is present, as it is read here without a
// check.
void processList(const struct jRusage &u, const std::string &indent) {
    const bool uf = unFormatSig != 0;
    const int width = (int)indent.size();
    if (shortProcessForm()) {
        put(indent + "PGID(s): ");
        // The 9 is the length of "PGID(s): ", which is also the extra indent of the continuation
        // lines.
        int column = width + 9;
        for (int g = 0; g < u.npgids; g++) {
            int n = pidsInGroup(u, u.pgid[g]);
            std::string item = tvqFormat(" %d:%d %s", u.pgid[g], n, n >= 2 ? "PIDs" : "PID");
            if (g + 1 < u.npgids) item += ",";
            column += (int)item.size();
            // column already includes the item, so the test asks whether it would still fit. With
            // an indent of 21 the count starts at 30; items of 13 characters take it to 43, 56 and
            // 69, and the fourth, reaching 82, opens a new line, where column restarts at 13 + 21
            // + 9 = 43.
            if (!uf && column > 79) {
                put("\n" + std::string(9, ' ') + indent + item);
                column = (int)item.size() + width + 9;
            } else {
                put(item);
            }
        }
        /* the line is ended by the usage block itself */
        return;
    }
    for (int g = 0; g < u.npgids; g++) {
        // Unformatted groups follow each other on one line, so those after the first bring their
        // own separating blank.
        std::string head = uf ? tvqFormat(g == 0 ? "PGID: %d; " : " PGID: %d; ", u.pgid[g])
                              : tvqFormat("PGID: %d;  ", u.pgid[g]);
        put(indent + head + (uf ? "PIDs:" : "PIDs: "));
        // The 6 stands for "PIDs: ". Continuation lines start at the plain indent, so the restart
        // below leaves out both the heading and this 6.
        int column = width + (int)head.size() + 6;
        for (int i = 0; u.pidInfo && i < u.npids; i++) {
            // The pid list is not sorted by group, so it is searched in full for each one. A pid
            // whose group is missing from u.pgid is not shown.
            if (u.pidInfo[i].pgid != u.pgid[g]) continue;
            std::string item = tvqFormat(uf ? " %d" : "%d ", u.pidInfo[i].pid);
            column += (int)item.size();
            if (!uf && column > 79) {
                put("\n" + indent + item);
                column = (int)item.size() + width;
            } else {
                put(item);
            }
        }
        put(uf ? ";" : "\n");
    }
}

// Keys that hostEntries keeps out of its list of key and value pairs. They are compared exactly,
// with regard to case.
const char *const kHiddenHostKeys[] = {"HOST_ENERGY_CONSUMPTION",
                                       "HOST_UNHALTED_CORE_CYCLES",
                                       "HOST_INSTRUCTIONS_RETIRED",
                                       "HOST_UNC_LLC_MISS_READ",
                                       "HOST_UNC_QMC_WRITES_FULL_ANY",
                                       "HOST_GFLOPS",
                                       "HOST_GPU_USAGE",
                                       "DCGM_STATUS"};

bool hiddenHostKey(const char *key, bool shortForm) {
    if (shortForm && strcmp(key, "PIDs") == 0) return true;
    for (const char *k : kHiddenHostKeys)
        if (strcmp(key, k) == 0) return true;
    return false;
}

// Prints a block per execution host: memory, swap, CPU time and then the remaining keys of the
// record. The caller has to check hostRusage, which is indexed here without a test for null.
void hostEntries(const struct jobInfoEnt *job, const std::string &indent) {
    const bool uf = unFormatSig != 0;
    const std::string sep = uf ? ";" : "", end = uf ? " " : "\n";
    const bool shortForm = shortProcessForm();
    for (int h = 0; h < job->numHostRusage; h++) {
        const struct hRusage &r = job->hostRusage[h];
        if (uf)
            put(indent + "HOST: " + orEmpty(r.hostName) + sep + end);
        else
            put(indent + "HOST: " + orEmpty(r.hostName) + "\n");
        put(indent);
        bool memShown = false;
        // A negative figure means that none was reported and is left out, while 0 is printed.
        if (r.mem >= 0) {
            put(sizeItem("MEM", r.mem));
            memShown = true;
        }
        // The swap figure carries its own closing semicolon, because the CPU time follows on the
        // same line.
        if (r.swap >= 0) {
            const std::string lead = uf ? "; " : memShown ? ";  " : indent;
            put(lead + sizeItem("SWAP", r.swap) + ";");
        }
        put(tvqFormat(" CPU_TIME: %ld seconds%s%s", (long)(r.utime + r.stime), sep.c_str(), end.c_str()));
        for (int k = 0; r.pkvps.param && k < r.pkvps.num_params; k++) {
            const struct param_entry &p = r.pkvps.param[k];
            if (!set(p.key) || hiddenHostKey(p.key, shortForm)) continue;
            // A key without a value stays in the list, marked with the word NULL.
            const char *value = set(p.value) ? p.value : "NULL";
            if (uf)
                put(tvqFormat(" %s: %s%s%s", p.key, value, sep.c_str(), end.c_str()));
            else
                put(indent + p.key + ": " + value + "\n");
        }
        if (!uf) put("\n");
    }
}

// Tells a missing key, which gives null, from a key without a value, which gives an empty string.
// outcome relies on this to decide whether a host has GPU usage to print. The first match wins.
const char *hostKey(const struct hRusage &r, const char *key) {
    for (int k = 0; r.pkvps.param && k < r.pkvps.num_params; k++)
        if (r.pkvps.param[k].key && strcmp(r.pkvps.param[k].key, key) == 0)
            return orEmpty(r.pkvps.param[k].value);
    return nullptr;
}

// A null result covers both an absent key and an entry whose value is null; outcome then leaves
// the kill reason out.
const char *killReason(const struct jobInfoEnt *job) {
    for (int i = 0; job->ext.sigExt.kvs && i < job->ext.sigExt.numkvs; i++)
        if (job->ext.sigExt.kvs[i].key && strcmp(job->ext.sigExt.kvs[i].key, "KILL_REASON") == 0)
            return job->ext.sigExt.kvs[i].val;
    return nullptr;
}

// The done bit 0x40 alone, with 0x80 or with 0x100; the exit forms below combine 0x20 in the same
// way. They are compared as whole values, so a status with any further bit matches neither table.
const int kDoneForms[] = {0x40, 0xC0, 0x140};
const int kExitForms[] = {0x20, 0xA0, 0x120};

template <size_t N> bool oneOf(int status, const int (&forms)[N]) {
    for (int f : forms)
        if (status == f) return true;
    return false;
}

/* base moved on by whole seconds of a factor the record carries (none at
 * or below 0.0001), held at the largest time: the factor comes from the
 * master, and a huge one has no whole number of seconds a time can hold. */
time_t laterBy(time_t base, double seconds) {
    constexpr time_t kLast = std::numeric_limits<time_t>::max();
    // Written as a negated comparison so that a NaN, for which every comparison is false, also
    // returns base.
    if (!(seconds > 0.0001)) return base;
    // The bound lies just below 2 to the 63rd, about 9.22e18, so the conversion to a 64-bit time
    // below cannot go out of range.
    if (seconds >= 9.0e18) return kLast;
    time_t sum;
    // The fraction is dropped: base 1000 and 2.7 seconds give 1002. A sum that does not fit gives
    // the largest time instead of wrapping round.
    return __builtin_add_overflow(base, (time_t)seconds, &sum) ? kLast : sum;
}

// Builds the paragraph of a finished job in a fixed order: how it ended, CPU time in total and per
// host, GPU usage with its energy sum, and for some exits a second stamped line with the exit
// reason. cpuFactor is used here as the CPU seconds of the job.
void outcome(struct jobInfoEnt *job) {
    const bool uf = unFormatSig != 0;
    const bool done = oneOf(job->status, kDoneForms);
    const std::string endStamp = stamp(job->finishTime);
    time_t t = job->finishTime;
    if (done) {
        // A done job whose start lies before its submission must not seem to end sooner than its
        // CPU time allows. Submitted at 1000 with 50 CPU seconds and finished at 1020, it is shown
        // as ending at 1050. Only the first line uses t; endStamp keeps the recorded time.
        const time_t least = laterBy(job->submitTime, job->cpuFactor);
        if (job->startTime < job->submitTime && job->finishTime < least) t = least;
    }
    const int info = job->exitInfo;
    // With this suspend bit set the termination is still outstanding, so neither exit status nor
    // usage is printed. Exit infos 26, 9 and 8 are exempt and get the normal outcome.
    if ((job->suspReasons & 0x2) && info != 26 && info != 9 && info != 8) {
        put(endStamp + ": ");
        put("Termination request issued; the job will be killed once the host is ok;");
        put("\n");
        return;
    }
    put(stamp(t) + ": ");
    const char *word = get_status(job);
    if (word && strcmp(word, "DONE") == 0) {
        put("Done successfully.");
    } else if (job->exitStatus == 0) {
        // The status follows the layout of wait: a signal in the low 7 bits, the exit code in the
        // next byte. 0x0300 reads as exit code 3 and 0x89 as signal 9. The low byte is therefore
        // tested first, and a name found for exitInfo takes precedence over the signal number.
        put("Exited");
    } else if (job->exitStatus & 0xff) {
        const char *name = isTAVInternalSig(info);
        if (name)
            put(tvqFormat("Exited by TAV signal %s.", name));
        else
            put(tvqFormat("Exited by signal %d.", job->exitStatus & 0x7f));
    } else {
        put(tvqFormat("Exited with exit code %d.", (job->exitStatus >> 8) & 0xff));
    }
    const bool perHost = job->numHostRusage > 0 && job->hostRusage;
    if (job->numExHosts > 0) {
        if (job->cpuFactor < 0.0001)
            put(" The CPU time used is unknown.");
        else
            put(tvqFormat(" The CPU time used is %1.1f seconds.", (double)job->cpuFactor));
        // Unformatted output keeps the line open when host entries follow, as they continue on it.
        if (!(uf && perHost)) put("\n");
    } else {
        put("\n");
    }
    double energy = 0;
    bool gpuShown = false;
    if (perHost) {
        // One blank more than the stamp, together with the blank in the format, puts HOST under
        // the text that follows the stamp and its colon.
        const std::string indent = uf ? "" : std::string(endStamp.size() + 1, ' ');
        for (int h = 0; h < job->numHostRusage; h++) {
            const struct hRusage &r = job->hostRusage[h];
            const long cpu = (long)(r.utime + r.stime);
            if (uf)
                put(tvqFormat(" HOST: %s; CPU_TIME: %ld seconds; ", orEmpty(r.hostName), cpu));
            else
                put(tvqFormat("%s HOST: %s; CPU_TIME: %ld seconds\n", indent.c_str(), orEmpty(r.hostName),
                              cpu));
            const char *gpu = bShowGPU ? hostKey(r, HOST_GPU_USAGE) : nullptr;
            if (gpu) {
                // energy is passed on from host to host, so the line after the loop gives the sum
                // for the whole job.
                prtGPUInfo(indent.c_str(), gpu, &energy);
                gpuShown = true;
            }
        }
    }
    if (bShowGPU && gpuShown) {
        // A sum below 0.1 is treated as not measured and shown as "-".
        if (energy < 0.1)
            put(uf ? "GPU Energy Consumed: -;\n" : "GPU Energy Consumed: -\n");
        else
            put(tvqFormat(uf ? "GPU Energy Consumed: %f Joules;\n" : "GPU Energy Consumed: %f Joules\n",
                          energy));
    }
    // Only the plain exit status qualifies, not its forms with 0x80 or 0x100, and an exitInfo of
    // -1 suppresses the line. exitInfo 0 has no text of its own, so at most the kill reason is
    // added.
    if (job->status == 0x20 && info != -1) {
        const char *reason = killReason(job);
        if (info != 0) {
            const char *text = exitInfo2Str(info);
            if (reason)
                put(tvqFormat("%s: %s; %s; kill reason: %s.\n", endStamp.c_str(), "Completed <exit>",
                              orEmpty(text), reason));
            else
                put(tvqFormat("%s: %s; %s.\n", endStamp.c_str(), "Completed <exit>", orEmpty(text)));
        } else if (reason) {
            put(tvqFormat("%s: %s; kill reason: %s.\n", endStamp.c_str(), "Completed <exit>", reason));
        } else {
            put(tvqFormat("%s: %s.\n", endStamp.c_str(), "Completed <exit>"));
        }
    }
    put("\n");
}

void pendingReasons(struct jobInfoEnt *job, struct jobInfoHead *head, int reasonLvl) {
    wrapped([&] {
        put(" PENDING REASONS:\n");
        const char *text = tvq_pendreason_ex(reasonLvl, job, head, jlistReasonCluster(job, head));
        if (set(text)) put(text);
        // The detail is added only at reason level 0 or without a job head, and only if the text
        // just printed names the external scheduler. It goes to stdout by printf, not through put.
        if ((reasonLvl == 0 || !head) && text && strstr(text, "External scheduler reason") &&
            set(job->detailReason)) {
            fflush(stdout);
            printf(" Detail reason: %s\n", job->detailReason);
            fflush(stdout);
        }
    });
    // The count is trusted only together with its array, which makes the access to the last
    // element below valid. That last code decides: 25 and 26 suppress the time event, as does the
    // PSUSP state.
    const int n = job->pendReasonCodes ? job->numPendReasons : 0;
    if (n > 0) {
        const int last = job->pendReasonCodes[n - 1];
        if (last != 25 && last != 26 && job->status != JOB_STAT_PSUSP) prtTimeEvent(job);
    }
    hvWaitingSentence(job);
    put("\n");
}

void suspendingReasons(struct jobInfoEnt *job, struct loadIndexLog *ld) {
    wrapped([&] {
        put(" SUSPENDING REASONS:\n");
        // The heading stays even when no reason is recorded, so a suspended job always shows this
        // section.
        if (job->suspReasons)
            put(orEmpty(tvq_suspreason_ex(job->suspReasons, job->suspSubReasons, job->detailReason, ld)));
    });
    hvWaitingSentence(job);
}

} // namespace

// Prints the usage collected so far for a job that has not finished: first the totals, then the
// process groups, then the hosts. Separators depend on which figures came before, so the order of
// the steps matters.
void prtJobRusage(struct jobInfoEnt *job) {
    if (!job || (job->status & (JOB_STAT_DONE | JOB_STAT_EXIT))) return;
    const bool uf = unFormatSig != 0;
    const std::string when = stamp(job->usageUpdateTime);
    // Continuation lines are moved in to clear the time stamp, five columns further when the year
    // is displayed.
    const std::string indent = uf ? "" : std::string(tvqDisplayYear ? 26 : 21, ' ');
    const std::string end = uf ? " " : "\n", sep = uf ? ";" : "";
    const struct jRusage &u = job->runUsage;
    // A count without its array is taken as 0, so it neither makes the usage look non-empty nor
    // lets processList run.
    const int npgids = u.pgid ? u.npgids : 0, npids = u.pidInfo ? u.npids : 0;

    // A waiting job gets its CPU time only, and only if some was recorded; memory, threads and
    // processes are skipped.
    if (job->status & (JOB_STAT_PEND | JOB_STAT_PSUSP)) {
        if (u.utime != 0 || u.stime != 0) {
            put(when + ": Resource usage collected." + end);
            put(indent + tvqFormat("The CPU time used is %ld seconds.", (long)(u.utime + u.stime)) + end);
        }
        return;
    }
    // With nothing collected not even the heading or a blank line appears. Memory and swap of 0
    // count as nothing here, but are printed below once another figure is present.
    if (u.utime <= 0 && u.stime <= 0 && u.mem <= 0 && u.swap <= 0 && npgids == 0 && npids == 0 &&
        u.nthreads < 1)
        return;
    put(when + ": Resource usage collected." + end);
    if (u.utime >= 1 || u.stime > 0)
        put(indent + tvqFormat("The CPU time used is %ld seconds.", (long)(u.utime + u.stime)) + end);
    // A negative idle factor means none is available.
    if (job->idleFactor >= 0)
        put(tvqFormat("%sIDLE_FACTOR(cputime/runtime): %6.2f%s%s", indent.c_str(), (double)job->idleFactor,
                      sep.c_str(), end.c_str()));
    bool memShown = false, swapShown = false;
    if (u.mem >= 0) {
        put(indent + sizeItem("MEM", u.mem));
        memShown = true;
    }
    if (u.swap >= 0) {
        // The separator belongs to the later item: 2048 and 4096 kilobytes with 3 threads give
        // "MEM: 2 Mbytes;  SWAP: 4 Mbytes;  NTHREAD: 3". Whichever item comes first brings the
        // indent instead.
        put((uf ? "; " : memShown ? ";  " : indent) + sizeItem("SWAP", u.swap));
        swapShown = true;
    }
    if (u.nthreads >= 1)
        put(tvqFormat("%sNTHREAD: %d%s%s",
                      (uf                        ? "; "
                       : (memShown || swapShown) ? ";  "
                                                 : indent)
                          .c_str(),
                      u.nthreads, sep.c_str(), end.c_str()));
    else if (!uf && (u.mem >= 1 || u.swap >= 1))
        put("\n");
    // The group list carries no host names, so for a job spread over different hosts it is left
    // out unless the parameter asks for it. The npgids test also guards processList against a
    // missing pgid array.
    if (npgids >= 1 && (paramYes(TVQP_TVQ_JLIST_DISPLAY_OLD_PGIDLIST) || sameHostEverywhere(job)))
        processList(u, indent);
    const bool perHost = job->hostRusage && job->numHostRusage > 0;
    // Closes the short process list, which leaves its last line open, and otherwise gives a blank
    // line. Unformatted output waits for the host entries if there are any.
    if (!uf)
        put("\n");
    else if (!perHost)
        put("\n\n");
    if (perHost) {
        hostEntries(job, indent);
        if (uf) put("\n\n\n\n");
    }
}

/* Usage that cannot be shown for want of memory is reported instead. */
void prtGPUInfo(const char *indent, const char *usage, double *energy) {
    // Reads two forms of the usage text: ids without measurements, or entries with metrics.
    // Consumption is added to *energy and never reset, so the caller must set it to 0 before the
    // first host.
    if (!indent || !usage || !energy) return;
    tq_onNoMemory(
        [&] {
            const bool uf = unFormatSig != 0;
            const std::string first = uf ? "" : std::string(indent) + "    ",
                              second = uf ? "" : first + "    ";
            const char *sep = uf ? ";" : "\n", *end = uf ? " " : "";
            auto item = [&](const std::string &lead, const std::string &text) {
                put(tvqFormat("%s%s%s", lead.c_str(), text.c_str(), sep) + end);
            };
            const std::string text = usage;
            const size_t dash = text.find('-');
            // A dash anywhere selects the form without measurements: the part before it is a list
            // of ids separated by commas and the rest is ignored. "0,1-" prints GPU 0 and GPU 1,
            // each with "-" for all five metrics.
            if (dash != std::string::npos) {
                std::string ids = text.substr(0, dash);
                size_t from = 0;
                while (from <= ids.size()) {
                    size_t comma = ids.find(',', from);
                    std::string id =
                        ids.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                    item(first, "GPU ID: " + id);
                    for (const char *m :
                         {"Total Execution Time: -", "Energy Consumed: -", "SM Utilization (%): -",
                          "Memory Utilization (%): -", "Max GPU Memory Used: -"})
                        item(second, m);
                    if (!uf) put("\n");
                    if (comma == std::string::npos) break;
                    from = comma + 1;
                }
            } else {
                size_t from = 0;
                // Entries are separated by ';', the heading ends at '#' and metrics are separated
                // by '!'. "x#a!b;y" prints x with a and b below it, then y alone. The strict
                // comparison means that a closing ';' adds no empty entry.
                while (from < text.size()) {
                    size_t semi = text.find(';', from);
                    std::string entry =
                        text.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
                    size_t hash = entry.find('#');
                    item(first, entry.substr(0, hash));
                    if (hash != std::string::npos) {
                        std::string metrics = entry.substr(hash + 1);
                        size_t m = 0;
                        while (m <= metrics.size()) {
                            size_t bang = metrics.find('!', m);
                            std::string metric =
                                metrics.substr(m, bang == std::string::npos ? std::string::npos : bang - m);
                            item(second, metric);
                            // "Energy Consumed: " is 17 characters long, so the number starts at
                            // offset 17. The size test makes sure that something follows. strtod
                            // stops at the unit and gives 0 if there is no number.
                            if (metric.compare(0, 6, "Energy") == 0 && metric.size() > 17)
                                *energy += strtod(metric.c_str() + 17, nullptr);
                            if (bang == std::string::npos) break;
                            m = bang + 1;
                        }
                    }
                    if (!uf) put("\n");
                    if (semi == std::string::npos) break;
                    from = semi + 1;
                }
            }
            if (!uf) put("\n");
        },
        [] { fprintf(stderr, "%s: %s\n", "prtGPUInfo", strerror(ENOMEM)); });
}

// Picks the paragraph by the exact status value. A state with extra bits matches none of the
// single states, only the listed done and exit forms; whatever remains gets a blank line.
void prtJobFinish(struct jobInfoEnt *job, struct jobInfoHead *head, struct tqInfo *info, int reasonLvl) {
    static struct loadIndexLog *loadIndex = nullptr;
    static bool fetched = false;
    if (!job) return;
    // The load index names are fetched once, with the first job, and kept for the later ones. The
    // flag is separate from the pointer so that a null result is not asked for again.
    if (!fetched) {
        loadIndex = tq_timedCall("initLoadIndex", 1, [&] { return initLoadIndex(job, info); });
        fetched = true;
    }
    const int status = job->status;
    if (status == JOB_STAT_PEND || status == JOB_STAT_PSUSP) {
        pendingReasons(job, head, reasonLvl);
    } else if (status == JOB_STAT_RUN) {
        tq_timedCall("prtJobRusage", 1, [job] { prtJobRusage(job); });
    } else if (status == JOB_STAT_SSUSP || status == JOB_STAT_USUSP) {
        tq_timedCall("prtJobRusage", 1, [job] { prtJobRusage(job); });
        suspendingReasons(job, loadIndex);
    } else if (oneOf(status, kExitForms) || oneOf(status, kDoneForms)) {
        outcome(job);
    } else {
        put("\n");
    }
}

// A one-line ending that reads only the status, the exit values and the finish time, without usage
// or hosts.
void prtAcctFinish(struct jobInfoEnt *job) {
    if (!job) return;
    const std::string end = stamp(job->finishTime);
    if (job->status == JOB_STAT_DONE) {
        // A done job can still carry a non-zero exit code, which is then named: 0x0300 adds
        // "Success Exit Code: 3."
        int code = (job->exitStatus >> 8) & 0xff;
        std::string success = code ? tvqFormat(" Success Exit Code: %d.", code) : "";
        put(tvqFormat("%s: %s.%s\n", end.c_str(), "Completed <done>", success.c_str()));
    } else if (job->status == JOB_STAT_EXIT) {
        if (job->exitInfo != 0)
            put(tvqFormat("%s: %s; %s.\n", end.c_str(), "Completed <exit>",
                          orEmpty(exitInfo2Str(job->exitInfo))));
        else
            put(tvqFormat("%s: %s.\n", end.c_str(), "Completed <exit>"));
    } else {
        put(tvqFormat("%s: %s.\n", end.c_str(), "jspoked unavail <zombi>"));
    }
}

// The result lives in a static buffer that the next call overwrites, so it must be used or copied
// before then and never freed.
char *dataSize2StrBytes(int64_t size, int unit) {
    static char text[64];
    float f = 0;
    int reached = unit;
    adjScaledLongInt2Float(size, unit, &f, &reached);
    // The unit is checked before it is used as an index. One outside the table falls back to a
    // blank, which prints as plain bytes without a letter.
    char letter = reached >= 0 && reached <= UNIT_ZB ? TAV_UNIT_C[reached] : ' ';
    if (letter == ' ')
        snprintf(text, sizeof text, "%-g bytes", (double)f);
    else
        snprintf(text, sizeof text, "%-g %cbytes", (double)f, letter);
    return text;
}
