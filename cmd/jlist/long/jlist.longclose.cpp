/* The titled sections that close the long report: estimation, resize
 * request, memory, guaranteed resources, energy, file-system I/O, pending
 * time, scheduling parameters, exception status, external messages,
 * resource and GPU requirements, pending time limits, the planned
 * allocation and the Kubernetes pods. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.analytics.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/long/jlist.longutil.h"
#include "cmd/jlist/jlist.thresholds.h"

using namespace jllong;

namespace {

// Keeps null pointers out of "%s" and std::string, where they are undefined behaviour.
const char *orEmpty(const char *s) {
    return s ? s : "";
}
const char *orDash(const char *s) {
    return set(s) ? s : "-";
}

// The leading newline sets a section off from whatever was printed before it, so sections need not
// end with a blank line.
void title(const char *name) {
    put(tvqFormat("\n %s:\n", name));
}

// Keys for extValue. The two limits are read through limitKey, which drops "0"; prtGPUReq reads
// the two GPU keys directly.
const int kExtPendLimit = 1032, kExtEligiblePendLimit = 1033, kExtEffectiveGpuReq = 1042,
          kExtCombinedGpuReq = 1043;
const char kGpuMarker[] = "EFFECTIVE GPU REQ";

/* A memory figure of the job in kilobytes (or in the limit unit), rounded
 * to the nearest megabyte. */
std::string memItem(const char *lead, const char *name, int64_t kb) {
    if (limitUnitSet()) {
        float f = 0;
        int reached = unifiedUnit;
        adjScaledLongInt2Float(kb, unifiedUnit, &f, &reached);
        return tvqFormat("%s%s: %g %cbytes", lead, name, (double)f, TAV_UNIT_C[reached]);
    }
    // The switch to megabytes comes at 1025, so 1024 prints as 1024 Kbytes and 1025 as 1 Mbytes.
    // Adding 512 before the division rounds to the nearest: 1536 gives 2.
    if (kb >= 1025) return tvqFormat("%s%s: %ld Mbytes", lead, name, (long)((kb + 512) / 1024));
    return tvqFormat("%s%s: %ld Kbytes", lead, name, (long)kb);
}

// Describes one pool by its type. An unlisted type clears known, which tells the callers to print
// nothing for that pool, not even its name.
std::string poolText(const struct guarPoolForJob &p, bool *known) {
    *known = true;
    switch (p.type) {
    case 1: return tvqFormat("%d Slots", p.slots);
    case 2: return tvqFormat("%d Hosts", p.numRsrc);
    case 4:
        if (p.mem <= 0) return tvqFormat("%d Slots, %d Mem", p.slots, 0);
        {
            // The inner braces end the scope of these variables before the default label; C++
            // rejects a jump into the scope of an initialised variable.
            float v = 0;
            char letter = ' ';
            converMem(p.mem, &v, &letter);
            return tvqFormat("%d Slots, %g%c Mem", p.slots, (double)v, letter);
        }
    default: *known = false; return "";
    }
}

void resizeRequest(const struct jobInfoEnt *job) {
    /* the minimum, the maximum and the time of a pending resize request */
    const int minimum = job->auxInt3, maximum = job->auxInt4;
    const time_t when = job->auxTime4;
    // A finished job, a minimum below 1 or a missing time each mean there is no request to show.
    if ((job->status & (JOB_STAT_DONE | JOB_STAT_EXIT)) || minimum < 1 || when == 0) return;
    title("RESIZE REQUEST");
    std::string s = tvqFormat(" %s: ", stamp(when).c_str());
    // A range is written only when the maximum is larger: 2 and 4 give "2-4 Processors Requested",
    // 1 and 1 give "1 Processor Requested". The task wording has no singular.
    if (taskWording())
        s += minimum < maximum ? tvqFormat("%d-%d %s", minimum, maximum, "Tasks Requested")
                               : tvqFormat("%d %s", minimum, "Tasks Requested");
    else if (minimum < maximum)
        s += tvqFormat("%d-%d %s", minimum, maximum, "Processors Requested");
    else
        s += tvqFormat("%d %s", minimum, maximum < 2 ? "Processor Requested" : "Processors Requested");
    put(s + ";\n");
}

void memoryUsage(const struct jobInfoEnt *job) {
    // The section appears when either figure is positive; prtMemoryUtilization then leaves out the
    // one that is not.
    if (job->maxMem < 1 && job->avgMem < 1) return;
    const int active = JOB_STAT_RUN | JOB_STAT_SSUSP | JOB_STAT_USUSP;
    // Running and suspended jobs qualify by their state alone. The second group of states also
    // needs a CPU factor above 0.0001, and a job in neither group, such as a pending one, prints
    // no section.
    const bool shown = (job->status & active) ||
                       ((job->status & (JOB_STAT_EXIT | JOB_STAT_DONE | 0x80)) && job->cpuFactor > 0.0001);
    if (!shown) return;
    put(tvqFormat("\n %s\n", "MEMORY USAGE:"));
    // The cast only satisfies the signature; the printer reads the job and does not change it.
    prtMemoryUtilization(const_cast<struct jobInfoEnt *>(job), 1);
}

/* Total read or written bytes of the I/O answer, in the largest unit that
 * keeps the figure at 1 or more. */
const char *ioAmount(double bytes) {
    // The text lives in a static buffer that the next call overwrites, so a caller that needs two
    // amounts must copy the first.
    static char text[64];
    float f = 0;
    int unit = 0;
    adjScaledLongInt2Float((int64_t)bytes, 0, &f, &unit);
    char letter = TAV_UNIT_C[unit];
    if (letter != ' ' && letter != '\0')
        snprintf(text, sizeof text, "%-g %cbytes", (double)f, letter);
    else
        snprintf(text, sizeof text, "%-g bytes", (double)f);
    return text;
}

// Prints from the globals jEnergy and jIO, so they must have been filled for this job beforehand.
// A null pointer leaves out its section.
void analytics() {
    if (jEnergy && jEnergy->totalEnergy > 1e-8) {
        put(tvqFormat("\n %s\n", "ENERGY USAGE:"));
        // One kWh is 3.6 million joules, so 7200000 joules print as 2.0000 kWh.
        put(tvqFormat(" %.2lf Joule/ %.4lf kWh\n", jEnergy->totalEnergy, jEnergy->totalEnergy / 3.6e6));
    }
    if (jIO) {
        put(tvqFormat("\n %s\n", "KIRNIO DATA:"));
        // Copied into a string at once, because the call for the written bytes reuses the same
        // static buffer.
        std::string read = ioAmount(jIO->totalRead);
        put(tvqFormat(" READ: ~%s;", read.c_str()));
        put(tvqFormat(" WRITE: ~%s\n", ioAmount(jIO->totalWritten)));
    }
}

// The eligible time is not stored but derived: 100 seconds pending, of which 30 ineligible, print
// as 70 and 30.
void pendingTime(const struct jobInfoEnt *job, int trackEligiblePend) {
    if (!trackEligiblePend) return;
    std::string s = tvqFormat("\n%s:\n", " PENDING TIME DETAILS");
    s += tvqFormat("%s:\t%d\n", " Eligible pending time (seconds)", job->pendTime - job->ineligiblePendTime);
    s += tvqFormat("%s:\t%d\n", " Ineligible pending time (seconds)", job->ineligiblePendTime);
    put(s);
}

void exceptionStatus(const struct jobInfoEnt *job) {
    // A negative mask is treated like an empty one. A mask of 0x82 gives "  overrun  idle"; bits
    // without a word here add nothing, so the title may stand alone.
    if (job->exceptMask <= 0) return;
    std::string words;
    if (job->exceptMask & 0x2) words += "  overrun";
    if (job->exceptMask & 0x4) words += "  underrun";
    if (job->exceptMask & 0x80) words += "  idle";
    // This section writes with printf instead of put. The flushes before and after it empty the
    // stdio buffer, so its place in the output does not depend on buffering.
    fflush(stdout);
    printf("\n %s:", "EXCEPTION STATUS");
    printf("%s \n", words.c_str());
    fflush(stdout);
}

// The message count alone is not enough, as slots of the array may be null; a title over no
// messages is avoided this way.
bool hasMessages(const struct jobInfoEnt *job) {
    for (int i = 0; job->externalMsg && i < job->numExternalMsg; i++)
        if (job->externalMsg[i]) return true;
    return false;
}

// The environment variable counts by its presence, even with an empty value.
bool longMessageList() {
    return getenv("TVQ_LONG_MSGLIST") || set(tvqParams[TVQP_TVQ_LONG_MSGLIST].paramValue);
}

/* The effective GPU requirement that the scheduler posted in a message:
 * what follows the marker and its ": ", without a trailing ";". */
std::string gpuReqFromMessage(const struct jobInfoEnt *job, bool *found) {
    *found = false;
    // The first message that holds the marker wins; later ones are not looked at.
    for (int i = 0; job->externalMsg && i < job->numExternalMsg; i++) {
        const struct jobExternalMsg *m = job->externalMsg[i];
        const char *at = m && m->desc ? strstr(m->desc, kGpuMarker) : nullptr;
        if (!at) continue;
        // For "EFFECTIVE GPU REQ: num=1;" this leaves ": num=1;", the next step drops two
        // characters and the last one the semicolon, giving "num=1". The sizeof includes the
        // terminating zero, hence the minus 1.
        std::string rest = at + sizeof kGpuMarker - 1;
        // The length is checked first because substr throws when it starts beyond the end. The two
        // characters are dropped without checking what they are.
        rest = rest.size() >= 2 ? rest.substr(2) : "";
        if (!rest.empty() && rest.back() == ';') rest.pop_back();
        *found = true;
        return rest;
    }
    return "";
}

/* A pending time limit key counts when present and not "0". */
const char *limitKey(const struct jobInfoEnt *job, int key) {
    // Compares text, not numbers: exactly "0" means no limit.
    const char *v = extValue(job, key);
    return v && strcmp(v, "0") != 0 ? v : nullptr;
}

// Returns a string of its own and uses localtime_r, so several times can be formatted within one
// call, as prtAllocPlanner does. A time that cannot be converted or does not fit becomes "-".
std::string localTime(time_t t) {
    char buf[64];
    struct tm tm;
    if (!localtime_r(&t, &tm) || strftime(buf, sizeof buf, "%a %b %d %T %Y", &tm) == 0) return "-";
    return buf;
}

// Clearing the line makes a second flush a no-op, and the empty line before the first host prints
// nothing.
void flushAffinity(std::string *line) {
    if (line->empty()) return;
    put(*line + "\n");
    line->clear();
}

} // namespace

// Prints both figures on one line; mode 1 indents it by a blank. Without a limit unit, 2048 and
// 1024 KB in mode 1 give " MAX MEM: 2 Mbytes;  AVG MEM: 1024 Kbytes".
void prtMemoryUtilization(struct jobInfoEnt *job, int mode) {
    if (!job) return;
    const char *lead = mode == 1 ? " " : "";
    std::string s;
    if (job->maxMem > 0) s += memItem(lead, "MAX MEM", job->maxMem);
    if (job->avgMem > 0) s += memItem(job->maxMem != 0 ? ";  " : lead, "AVG MEM", job->avgMem);
    put(s + "\n");
}

// Mode 1 prints a titled block with one line per pool. Other modes append to a line already begun
// by the caller, which is why no newline is written there.
void prtGSLAUtilization(struct jobInfoEnt *job, int mode) {
    if (!job || job->ext.nPool < 1 || !job->ext.guarPool) return;
    const bool loaning = job->ext.isLoaningGSLA == 1;
    if (mode == 1) {
        put(tvqFormat("\n %s\n", "GUARANTEED RESOURCE USAGE:"));
        if (loaning) put(" Job has started through loaning\n");
        for (int i = 0; i < job->ext.nPool; i++) {
            bool known = false;
            std::string text = poolText(job->ext.guarPool[i], &known);
            if (known) put(tvqFormat(" %s: %s\n", orEmpty(job->ext.guarPool[i].name), text.c_str()));
        }
        return;
    }
    if (loaning) put(", Job has started through loaning");
    for (int i = 0; i < job->ext.nPool; i++) {
        bool known = false;
        std::string text = poolText(job->ext.guarPool[i], &known);
        if (known) put(tvqFormat(" <%s: %s>", orEmpty(job->ext.guarPool[i].name), text.c_str()));
    }
}

void prtExternalMsg(struct jobInfoEnt *job) {
    if (!job) return;
    prtWord(7, "MSG_ID", -1);
    prtWord(10, "FROM", 0);
    prtWord(14, "POST_TIME", 0);
    prtWord(35, "MESSAGE", 0);
    prtWord(10, "ATTACHMENT", 0);
    prtLine("\n");
    const bool longList = longMessageList();
    for (int i = 0; job->externalMsg && i < job->numExternalMsg; i++) {
        const struct jobExternalMsg *m = job->externalMsg[i];
        if (!m) continue;
        std::string text = orEmpty(m->desc);
        // System messages about GPU allocation are left out of the table; both the sender and the
        // text must match.
        if (strcmp(orEmpty(m->userName), "_system_") == 0 && text.find("GPU_ALLOC") != std::string::npos)
            continue;
        // The row ends before the marker. Only this copy is cut, so gpuReqFromMessage can still
        // read the requirement from the record.
        size_t marker = text.find(kGpuMarker);
        if (marker != std::string::npos) text.resize(marker);
        time_t posted = m->postTime;
        std::string line = tvqFormat(" %-6d %-10.10s %-14.14s %-35.35s", m->msgIdx, orEmpty(m->userName),
                                     orEmpty(i18n_ctime(0, 4, &posted)), text.c_str());
        line += tvqFormat(" %-10s", m->dataStatus == 2 ? "    Y" : "    N");
        put(line + "\n");
        if (!longList) continue;
        // The row above shows the first 35 characters. With the long list on, a text of 80
        // characters takes two more lines, from 35 and from 70, the last one padded.
        for (size_t from = 35; from < text.size(); from += 35) {
            std::string part = tvqFormat("%-35.35s", text.c_str() + from);
            put(tvqFormat("                                  %s \n", part.c_str()));
        }
    }
}

void prtEstResults(struct jobInfoEnt *job) {
    const struct estResults *est = job ? job->estResults : nullptr;
    // Estimates are shown for pending and pending-suspended jobs only, and one of the two low flag
    // bits must be set.
    if (!est || !(job->status & (JOB_STAT_PEND | JOB_STAT_PSUSP)) || !(est->flag & 0x3)) return;
    put("\n ESTIMATION:\n");
    put(tvqFormat("%s: Started simulation-based estimation;\n", stamp(est->estStartTime).c_str()));
    const std::string at = stamp(est->estUpdateTime), start = stamp(est->estJobStartTime);
    // Bit 0x2 takes precedence: the simulation gave only an earliest start, so no hosts are
    // listed.
    if (est->flag & 0x2) {
        put(tvqFormat("%s: Simulated job cannot start before <%s>;\n", at.c_str(), start.c_str()));
        return;
    }
    if (!set(est->estJobAlloc)) return;
    std::string line = tvqFormat("%s: Simulated job start time <%s> on host(s)", at.c_str(), start.c_str());
    // Without a destination job ID the host list is printed as it came; otherwise each host gets
    // the name of the destination cluster.
    if (job->dstJobId < 1) {
        line += std::string(" ") + est->estJobAlloc;
    } else {
        std::string words = est->estJobAlloc;
        size_t from = 0;
        while (from < words.size()) {
            size_t blank = words.find(' ', from);
            std::string w = words.substr(from, blank == std::string::npos ? std::string::npos : blank - from);
            size_t gt = w.find('>');
            // With cluster c1, "<hostA>" becomes "<hostA@c1>", while a word that already has an
            // "@" is kept. Words with neither "@" nor ">" are dropped.
            if (w.find('@') != std::string::npos)
                line += " " + w;
            else if (gt != std::string::npos)
                line += " " + w.substr(0, gt) + "@" + orEmpty(job->dstCluster) + ">";
            // Must come before the step forward: npos + 1 wraps to 0 and the loop would start over
            // without end.
            if (blank == std::string::npos) break;
            from = blank + 1;
        }
    }
    put(line);
}

// Prints the sections in the fixed order of the report. Each helper decides by itself whether it
// has anything to say, so the calls need few conditions here.
void prtWrappedSections(struct jobInfoEnt *job, struct tqInfo *info, int schedParams, int trackEligiblePend) {
    resizeRequest(job);
    memoryUsage(job);
    // The guaranteed resources appear in this place only for a job started by loaning and in one
    // of the states of the mask.
    if (job->ext.isLoaningGSLA == 1 && (job->status & 0xfc)) prtGSLAUtilization(job, 1);
    analytics();
    pendingTime(job, trackEligiblePend);
    if (tvqMode_ & 0x1) {
        title("SCHEDULING PARAMETERS");
        // On failure printThresholds has already written its message, so the process ends here
        // without another one.
        if (printThresholds(job->loadSched, job->loadStop, nullptr, nullptr, job->numLoadIndices, info,
                            schedParams) < 0)
            exit(-1);
    }
    exceptionStatus(job);
    if (hasMessages(job)) {
        title("EXTERNAL MESSAGES");
        prtExternalMsg(job);
    }
}

void prtResReq(struct jobInfoEnt *job) {
    // The combined requirement is the gate: without it the other levels are not shown either.
    if (!set(job->combinedResReq)) return;
    title("RESOURCE REQUIREMENT DETAILS");
    std::string s;
    // The breakdown by level is given only when there is an application requirement; otherwise the
    // combined and effective lines stand alone.
    if (set(job->appResReq)) {
        s += tvqFormat(" %s: %s\n", "Job-level", orDash(job->submit.resReq));
        s += tvqFormat(" %s: %s\n", "App-level", job->appResReq);
        s += tvqFormat(" %s: %s\n", "Queue-level", orDash(job->queueResReq));
    }
    s += tvqFormat(" %s: %s\n", "Combined", job->combinedResReq);
    s += tvqFormat(" %s: %s\n", "Effective", orDash(job->effectiveResReq));
    put(s);
}

void prtPendTimeLimit(struct jobInfoEnt *job) {
    const char *pend = limitKey(job, kExtPendLimit), *eligible = limitKey(job, kExtEligiblePendLimit);
    if (!pend && !eligible) return;
    title("PENDING TIME LIMIT DETAILS");
    std::string s;
    // The limits are stored in seconds and divided as integers: 5400 prints as 90, and 100 as 1.
    // If just one limit is set, the other line shows a dash.
    for (auto [name, value] : {std::pair<const char *, const char *>{"Effective pending time limit", pend},
                               {"Effective eligible pending time limit", eligible}}) {
        if (value)
            s += tvqFormat(" %s (minutes): %d\n", name, atoi(value) / 60);
        else
            s += tvqFormat(" %s (minutes): -\n", name);
    }
    put(s);
}

void prtGPUReq(struct jobInfoEnt *job) {
    const char *effective = extValue(job, kExtEffectiveGpuReq), *combined = extValue(job, kExtCombinedGpuReq);
    // Messages are not searched when both keys are missing, so a posted requirement alone does not
    // bring up this section.
    if (!effective && !combined) return;
    std::string eff;
    bool haveEffective = effective != nullptr;
    if (effective)
        eff = effective;
    else
        eff = gpuReqFromMessage(job, &haveEffective);
    // Falls back to the effective requirement so that the combined line is not left empty when
    // only that one is known.
    const char *comb = combined ? combined : effective;
    title("GPU REQUIREMENT DETAILS");
    std::string s = tvqFormat(" %s: %s\n", "Combined", orDash(comb));
    s += tvqFormat(" %s: %s\n", "Effective", haveEffective ? orDash(eff.c_str()) : "-");
    put(s);
}

void prtAllocPlanner(struct jobInfoEnt *job) {
    const auto &fa = job->ext.futureAlloc;
    // Needs the plan flag, a non-zero priority and a job that is still pending.
    if (!(job->ext.flag & 0x1) || fa.allocPriority == 0 || !(job->status & JOB_STAT_PEND)) return;
    // The largest 32-bit time stands for an open end and is shown as a dash.
    const std::string finish = fa.allocFinishTime == 2147483647 ? "-" : localTime(fa.allocFinishTime);
    put(tvqFormat(
        "\n PLANNED ALLOCATION (Created: %s):\n Rank:        %d\n Start time:  %s\n Finish time: %s\n",
        localTime(scoutStartedTime).c_str(), fa.allocPriority, localTime(fa.allocStartTime).c_str(),
        finish.c_str()));
    // The top bit of options4 asks for the resource list; without it the section ends after the
    // times.
    if (!(job->submit.options4 & (int)0x80000000)) return;
    /* the title stands also over an allocation of no resources */
    put(" Resources:\n");
    if (fa.allocNumRsrc < 1 || !fa.allocRsrc) return;
    const char *unitParam = tvqParams[TVQP_TAV_UNIT_FOR_LIMITS].paramValue;
    // Serves only as the label behind mem and swp amounts; the amounts themselves are not
    // converted.
    const std::string memUnit = set(unitParam) ? unitParam : "MB";
    std::string affinity;
    bool affinityValues = false;
    for (int i = 0; i < fa.allocNumRsrc; i++) {
        const struct jobAllocRsrcInfoEnt &r = fa.allocRsrc[i];
        // A new host block starts when the name differs from the previous record, so the records
        // of a host must be adjacent or it is listed twice. Testing i first avoids reading before
        // the array.
        if (i == 0 || strcmp(orEmpty(r.host), orEmpty(fa.allocRsrc[i - 1].host)) != 0) {
            // Amounts are printed at once while affinity is collected, so the line of the previous
            // host has to go out before the new host name.
            flushAffinity(&affinity);
            affinity = tvqFormat("%15s", "affinity: ");
            affinity.replace(0, affinity.size(), "     affinity: ");
            affinityValues = false;
            put(tvqFormat("   %s\n", orEmpty(r.host)));
        }
        const char *name = orEmpty(r.rsrc);
        if (strcmp(name, "slots") == 0 && r.aff) {
            for (int v = 0; v < r.numAff; v++) {
                std::string value = orEmpty(r.aff[v]);
                for (char &c : value)
                    if (c == ',') c = '/';
                // Further values go on lines of their own, indented by 15, the length of the
                // "affinity: " lead, to stand below the first. A value "0,1,2" appears as
                // "/0/1/2".
                if (affinityValues) affinity += tvqFormat("\n%15s", "");
                affinity += "/" + value;
                affinityValues = true;
            }
        }
        const bool sized = strcmp(name, "mem") == 0 || strcmp(name, "swp") == 0;
        put(tvqFormat("     %s: %d %s\n", name, r.amount, sized ? memUnit.c_str() : ""));
    }
    /* the last host's line is closed like every other host's, values or not */
    flushAffinity(&affinity);
}

void prtKubeInfo(struct jobInfoEnt *job) {
    if (job->ext.nPod < 1 || !job->ext.pod) return;
    // The starting widths are the lengths of the column titles, so a change to a title must be
    // made here too. The loop below widens a column to its longest cell.
    size_t w[5] = {9, 3, 5, 4, 3};
    for (int i = 0; i < job->ext.nPod; i++) {
        const struct _kubernetesPodData_ &p = job->ext.pod[i];
        const char *cells[5] = {p.ns, p.name, p.phase, p.node, p.gpu};
        for (int c = 0; c < 5; c++)
            if (cells[c] && strlen(cells[c]) > w[c]) w[c] = strlen(cells[c]);
    }
    // Titles and pods share this function and the final widths, which keeps them aligned; it must
    // therefore run after the measuring loop.
    auto row = [&](const char *const cells[5]) {
        std::string s;
        for (int c = 0; c < 5; c++)
            s += tvqFormat(c == 0 ? " %-*.*s" : "  %-*.*s", (int)w[c], (int)w[c], orDash(cells[c]));
        // Cut before the newline is added, so even an overlong row still ends its line.
        if (s.size() > 511) s.resize(511);
        return s + "\n";
    };
    std::string s = "\n KUBERNETES:\n";
    const char *titles[5] = {"NAMESPACE", "POD", "PHASE", "NODE", "GPU"};
    s += row(titles);
    for (int i = 0; i < job->ext.nPod; i++) {
        const struct _kubernetesPodData_ &p = job->ext.pod[i];
        const char *cells[5] = {p.ns, p.name, p.phase, p.node, p.gpu};
        s += row(cells);
    }
    put(s);
}
