/* The default job table: one line per job record with its wide and special
 * forms, continuation lines of further execution hosts, reason lines and
 * the small cell helpers that the custom columns share.
 *
 * The record is only read: host names lose their cluster suffix, and array
 * elements get their index, in copies of their own. */
#include "base/lib/lib.profile.h"
#include "cmd/jlist/jlist.display.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.reasons.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "cmd/jlist/fields/jlist.fieldutil.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/long/jlist.longutil.h"
#include "cmd/jlist/jlist.seam.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"

namespace {

const int kExtStageReq = 1063; /* the stage requirement text */

// OPT_ bits are tested in the options argument and OPT2_ bits in options2. The two sets overlap:
// 0x4 is OPT_PEND in one and OPT2_PI in the other, so a bit must be tested in its own word.
const unsigned OPT_PEND = 0x4, OPT_SUSP = 0x8, OPT_FWD = 0x40000, OPT_APS = 0x1000000, OPT_WL = 0x4000000,
               OPT_WF = 0x8000000, OPT_WP = 0x10000000, OPT_SS = 0x20000000;
const unsigned OPT2_MR = 0x1, OPT2_PE = 0x2, OPT2_PI = 0x4, OPT2_LEVEL = 0x10, OPT2_PRIO = 0x800,
               OPT2_PLAN = 0x1000;
const int KIND_WIDE = 2;
const int STAT_WAIT = 0x200;
const int RLIMIT_RUN = 9;
const int EXT_ABS_RUNLIMIT = 1021;
const int REASON_NEXT_TIME_EVENT = 24;

// The order must match the counter indexes of mrJobRecord: processOneMRExtMessage stores the value
// of mrKeys[k] in counter[k].
const char *const mrKeys[MR_NCOUNTERS] = {
    "PEND",     "RUN",       "DONE",       "ERROR",     "MAPPEND",    "MAPRUN",      "MAPDONE",
    "MAPERROR", "MAPCANCEL", "REDUCEPEND", "REDUCERUN", "REDUCEDONE", "REDUCEERROR", "REDUCECANCEL"};
using MRRecord = mrJobRecord;

void truncateNumCell(int number, int width, char *out, bool rightAlign);

/* Static state of the one table a process prints. */
bool first = true;
// This flag and the next each allow one more header when their section of the listing starts;
// printHeader clears them.
bool showHeaderForIneligible = true;
bool showHeaderForEligible = true;
// Format of the lines for further execution hosts, built by the first displayJobs call. With ID
// width 7 it indents by 45, the sum of the ID, USER, STAT, QUEUE and FROM_HOST cells and their
// blanks, so the host stands under EXEC_HOST. The forward form has no FROM_HOST and indents by 33.
char exechostfmt[32];
// Holds the text getExecHostWideFormat returns a pointer to; its next call overwrites it.
// slotHostList does the same for getToHost4SlotsWideFormat.
std::string execHostList;
std::string slotHostList;

bool isPendOrPsusp(const struct jobInfoEnt *job) {
    return (job->status & (JOB_STAT_PEND | JOB_STAT_PSUSP)) != 0;
}
bool isFinished(const struct jobInfoEnt *job) {
    return (job->status & (JOB_STAT_DONE | JOB_STAT_EXIT)) != 0;
}

bool paramIs(int row, const char *value) {
    const char *v = tvqParams[row].paramValue;
    return v && strcasecmp(v, value) == 0;
}
bool shortHostList() {
    const char *v = tvqParams[TVQP_TVQ_SHORT_HOSTLIST].paramValue;
    return v && strcmp(v, "1") == 0;
}
bool displayEnh() {
    return paramIs(TVQP_TVQ_JLIST_DISPLAY_ENH, "y");
}

// Record strings may be null, which neither std::string nor a %s conversion accepts.
const char *orEmpty(const char *s) {
    return s ? s : "";
}

/* Abbreviated month, day, hours and minutes: 12 characters.  The rows of a
 * listing often share a submit time and the text depends on the time alone,
 * so the last one is kept. */
const std::string &form4(time_t t) {
    // A flag of its own is needed because 0, the initial lastTime, is also a possible argument.
    // The returned reference changes its text with the next different time, so a caller that needs
    // two times at once must copy.
    static bool known = false;
    static time_t lastTime = 0;
    static std::string last;
    if (!known || t != lastTime) {
        last = orEmpty(i18n_ctime(0, 4, &t));
        lastTime = t;
        known = true;
    }
    return last;
}

/* "%02d/%02d-%02d:%02d:%02d", local time. */
std::string wideDate(time_t t) {
    struct tm tmv;
    if (!localtime_r(&t, &tmv)) return "";
    // tm_mon counts from 0, hence the + 1. 9 March, 14:05:07 gives "03/09-14:05:07".
    return tvqFormat("%02d/%02d-%02d:%02d:%02d", tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min,
                     tmv.tm_sec);
}

/* The ID cell in buf: the job number, or where it is wider than width a
 * star and its last digits. */
std::string_view idIn(const struct jobInfoEnt *job, int width, char (&buf)[16]) {
    // to_chars writes no NUL, so the length travels in the view. The view points into buf, which
    // must outlive it.
    char *end = std::to_chars(buf, buf + sizeof buf, JOBID_JOBNUM(job->jobId)).ptr;
    size_t n = (size_t)(end - buf);
    if (width < 1) return {end, 0};
    if (n <= (size_t)width) return {buf, n};
    // 12345678 at width 7: start points at the 2, which the star replaces, giving "*345678".
    char *start = end - width;
    *start = '*';
    return {start, (size_t)width};
}

std::string idCell(const struct jobInfoEnt *job, int width) {
    char buf[16];
    return std::string(idIn(job, width, buf));
}

// Index 0 means the job is no array element. Job 1234 with index 5 gives "1234[5]".
std::string idWithIndex(const struct jobInfoEnt *job) {
    int idx = JOBID_ARRAYIDX(job->jobId);
    if (idx != 0) return tvqFormat("%d[%d]", JOBID_JOBNUM(job->jobId), idx);
    return tvqFormat("%d", JOBID_JOBNUM(job->jobId));
}

/* The job name, an array element showing its own index. */
std::string fullName(const struct jobInfoEnt *job) {
    std::string name = orEmpty(job->submit.jobName);
    int idx = JOBID_ARRAYIDX(job->jobId);
    size_t br = name.find('[');
    // Element 7 of "sim[1-100]" becomes "sim[7]". With index 0 the whole specification stays, and
    // a name without a bracket is left as it is.
    if (idx != 0 && br != std::string::npos) name = name.substr(0, br) + tvqFormat("[%d]", idx);
    return name;
}

/* A name as its ten-wide cell shows it: a longer one as a star and its
 * last nine letters, made in buf. */
std::string_view shortNameIn(std::string_view name, char (&buf)[10]) {
    // The result points either into the argument or into buf, so both must outlive it.
    // "simulation_run" has 14 letters and becomes "*ation_run".
    if (name.size() <= 10) return name;
    buf[0] = '*';
    memcpy(buf + 1, name.data() + name.size() - 9, 9);
    return {buf, sizeof buf};
}

std::string shortName(const std::string &name) {
    char buf[10];
    return std::string(shortNameIn(name, buf));
}

// Falls back to the record's own user name when the lookup fails. The result points into buf or
// into the record.
const char *osUserName(const struct jobInfoEnt *job, char (&buf)[512]) {
    const char *user = orEmpty(job->user);
    return getOSUserName_(user, buf, sizeof buf) == 0 ? buf : user;
}

std::string osUser(const struct jobInfoEnt *job) {
    char buf[512];
    return osUserName(job, buf);
}

/* Distinct names in order of first appearance, with their counts. */
std::vector<std::pair<std::string, int>> compressHosts(const std::vector<std::string> &hosts) {
    // Equal names are counted together even when they are not neighbours: a, b, a gives a with 2
    // and b with 1. The search is linear over the distinct names found so far.
    std::vector<std::pair<std::string, int>> out;
    for (const std::string &h : hosts) {
        bool found = false;
        for (auto &e : out) {
            if (e.first == h) {
                e.second++;
                found = true;
                break;
            }
        }
        if (!found) out.emplace_back(h, 1);
    }
    return out;
}

/* What one record shows, gathered once: hosts with their cluster suffix
 * cut where the grid broker asks for it. */
struct View {
    std::vector<std::string> hosts;
    // Filled when shortList is set. That needs at least two hosts, so compressed[0] exists
    // wherever shortList is true.
    std::vector<std::pair<std::string, int>> compressed;
    bool shortList = false;
    std::string fromHost;
};

/* A host name without its cluster part ("host@cluster"). */
std::string_view beforeCluster(const char *name) {
    // A view into the caller's string, without a copy. With no "@" the whole name is returned, and
    // null reads as empty.
    std::string_view s = orEmpty(name);
    return s.substr(0, s.find('@'));
}

std::string cutCluster(const char *name) {
    return std::string(beforeCluster(name));
}

View makeView(const struct jobInfoEnt *job) {
    View v;
    char **hosts = nullptr;
    int count = 0;
    // A failure here ends the whole command with status 99.
    if (getExHosts(const_cast<struct jobInfoEnt *>(job), &hosts, &count) != 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "displayJobs", "getExHosts");
        exit(99);
    }
    // The cut applies to the execution hosts and the submission host alike, so both columns name
    // hosts the same way.
    bool cut = !bShowClusterName && isServGridBroker;
    for (int i = 0; i < count && hosts; i++) {
        if (!hosts[i]) continue;
        v.hosts.push_back(cut ? cutCluster(hosts[i]) : std::string(hosts[i]));
    }
    v.fromHost = cut ? cutCluster(job->fromHost) : std::string(orEmpty(job->fromHost));
    // A single host is shown by its bare name, not as "1*host".
    v.shortList = shortHostList() && v.hosts.size() >= 2;
    if (v.shortList) v.compressed = compressHosts(v.hosts);
    return v;
}

// Shows the first host alone; printRowEnd prints the others on lines of their own. Four slots on
// hostA in the short list give "4*hostA".
std::string narrowHostCell(const struct jobInfoEnt *job, const View &v) {
    if (isPendOrPsusp(job)) return "";
    if (v.hosts.empty()) return "   -   ";
    if (v.shortList) return tvqFormat("%d*%s", v.compressed[0].second, v.compressed[0].first.c_str());
    return v.hosts[0];
}

// Puts all hosts into one cell. Slots on hostA, hostA and hostB give "2*hostA:1*hostB" with the
// short list and "hostA:hostA:hostB" without it.
std::string wideHostCell(const struct jobInfoEnt *job, const View &v) {
    if (isPendOrPsusp(job)) return "   -    ";
    std::string cell = narrowHostCell(job, v);
    /* With the short list the first cell already counts its host's slots:
     * a job whose slots are all on one host adds nothing after it (the
     * plain list would repeat the host once per further slot). */
    if (v.shortList) {
        for (size_t i = 1; i < v.compressed.size(); i++)
            cell += tvqFormat(":%d*%s", v.compressed[i].second, v.compressed[i].first.c_str());
    } else {
        for (size_t i = 1; i < v.hosts.size(); i++)
            cell += ":" + v.hosts[i];
    }
    if (cell.empty()) return "   -   ";
    return cell;
}

std::string hoursMinutes(int seconds, const char *mark) {
    // Neither part is padded and the seconds are dropped: 3900 seconds marked E give "1:5 E".
    return tvqFormat("%d:%d %s", seconds / 3600, (seconds % 3600) / 60, mark);
}

double percentOf(int part, int whole) {
    // A whole of 0 would divide by zero, so it counts as 0 percent.
    return whole == 0 ? 0.0 : (double)part * 100.0 / (double)whole;
}

// Gives the text of the APS column and tells through shown whether it is a value or a dash. The
// priority form prints the detail text only with a value.
std::string apsCell(const struct jobInfoEnt *job, bool *shown) {
    *shown = false;
    bool pending = isPendOrPsusp(job);
    bool factors = job->numAuxNames > 0 && job->auxNames;
    // The same condition as in canDisplayAPS: pending jobs qualify, others must be unfinished and
    // have factor names. The two should change together.
    if (!pending && !(!isFinished(job) && factors)) return " - ";
    float sysAps = job->auxFloat2;
    float aps = job->aps;
    // An auxFloat2 of practically 0 selects the computed aps, so 12.5 shows as "12.50". Another
    // value takes its place and is put in parentheses: 7 shows as "(7.00)".
    if (sysAps > -1e-9f && sysAps < 1e-9f) {
        *shown = true;
        if (aps >= 2147483648.0f) return "> max ";
        if (aps <= -2147483648.0f) return "< min ";
        return tvqFormat("%-11.2f ", aps);
    }
    if (sysAps == 2147483648.0f) return " - ";
    *shown = true;
    return tvqFormat("(%3.2f)", sysAps);
}

// Called before each row, but prints only while first is set. The start of the ineligible or
// eligible section sets first again, once per section.
void printHeader(const struct jobInfoEnt *job, unsigned options, unsigned options2, int width) {
    if (showHeaderForIneligible && startShowIneligibleJob) {
        first = true;
        showHeaderForIneligible = false;
    }
    if (showHeaderForEligible && startShowEligibleJob) {
        first = true;
        showHeaderForEligible = false;
    }
    if (!first || noheader) return;
    first = false;
    // The heading is made for an ID column of 7, and wider columns add blanks. jobIdDisplayWidth
    // returns at least 7; a smaller width would wrap around in the cast to size_t.
    std::string line = "JOBID   " + std::string((size_t)(width - 7), ' ');
    // The array, SS and MR summaries have complete headings of their own and return before the
    // time and wide columns are appended. displayJobs tests the three forms in the same order.
    if (job->recordKind == JOBINFO_KIND_3) {
        printf("%s ARRAY_SPEC  OWNER   NJOBS PEND DONE  RUN EXIT SSUSP USUSP PSUSP\n", line.c_str());
        return;
    }
    if (options & OPT_SS) {
        printf("%sOWNER    JOB_NAME   NTASKS PEND DONE  RUN EXIT\n", line.c_str());
        return;
    }
    if (options2 & OPT2_MR) {
        printf("%sOWNER    JOB_NAME   MR_JOBID   TOTAL(M/R) PEND(M/R) RUN(M/R) FINISHED(M/R) PROGRESS(M/R)\n",
               line.c_str());
        return;
    }
    if (options & OPT_APS)
        line += "USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   APS        ";
    else if (options2 & OPT2_PRIO)
        line += "APS      APS_DETAIL";
    else if (options & OPT_FWD)
        line += "USER    STAT  QUEUE      EXEC_HOST   JOB_NAME   CLUSTER   FORWARD_TIME";
    else if (options2 & OPT2_PLAN)
        line +=
            "USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   PLAN_START_TIME    "
            "PLAN_FINISH_TIME        ";
    else
        line += "USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME";
    // The order of these three headings must stay that of the cells in printTimeCells.
    if (options & OPT_WL) line += "   TIME_LEFT";
    if (options & OPT_WP) line += "   %COMPLETE";
    if (options & OPT_WF) line += "   FINISH_TIME";
    if (Wflag) {
        line += displayEnh() ? "  PROJ_NAME CPU_USED MEM SWAP PIDS START_TIME FINISH_TIME SLOTS"
                             : "  PROJ_NAME CPU_USED MEM SWAP PIDS START_TIME FINISH_TIME";
    }
    line += "\n";
    fputs(line.c_str(), stdout);
}

void printArraySummary(const struct jobInfoEnt *job, bool wide, int width) {
    const int *c = job->groupCounters; /* jobs, PEND, PSUSP, RUN, SSUSP, USUSP, EXIT, DONE */
    if (!wide) {
        printf("%-*.*s  %-8.8s ", width, width, idCell(job, width).c_str(), orEmpty(job->submit.jobName));
        printf("%8.8s ", osUser(job).c_str());
    } else {
        printf("%-7d  %s ", JOBID_JOBNUM(job->jobId), orEmpty(job->submit.jobName));
        printf("%s ", orEmpty(job->user));
    }
    // The cells follow the heading, not the array: NJOBS, PEND, DONE, RUN, EXIT, SSUSP, USUSP,
    // PSUSP. That is why index 7 comes after 1 and index 2 is last.
    printf("  %5d %4d %4d %4d %4d %5d %5d %5d\n", c[0], c[1], c[7], c[3], c[6], c[4], c[5], c[2]);
}

void printTimeCells(const struct jobInfoEnt *job, unsigned options) {
    if (!(options & (OPT_WL | OPT_WP | OPT_WF))) return;
    // The cell helpers write with a limit of 64 bytes, so the buffer must not be smaller.
    char cell[64];
    int est = -1, lim = -1;
    // One conversion gives the estimate and limit for all three columns.
    convertRunTime(job, &est, &lim);
    if (options & OPT_WL) {
        getTimeLeft(cell, est, lim, job);
        printf(" %-11.11s", cell);
    }
    if (options & OPT_WP) {
        getComPercentage(cell, est, lim, job);
        printf(" %-11.11s", cell);
    }
    if (options & OPT_WF) {
        getDoneTime(cell, est, lim, job);
        printf(" %-14.14s", cell);
    }
}

std::string cpuTimeText(const struct jobInfoEnt *job) {
    // A cpuFactor above 0 is taken as the number of CPU seconds; otherwise user and system time
    // are added.
    double t =
        job->cpuFactor > 0 ? (double)job->cpuFactor : (double)(job->runUsage.utime + job->runUsage.stime);
    if (t < 0) t = 0;
    long whole = (long)t;
    int hundredths = (int)((t - (double)whole) * 100.0);
    // 3725.5 seconds give "001:02:05.50". The hundredths are cut off, not rounded.
    return tvqFormat("%03ld:%02ld:%02ld.%02d", whole / 3600, (whole % 3600) / 60, whole % 60, hundredths);
}

void printWideExtras(const struct jobInfoEnt *job) {
    printf(" %-10s %-10s", orEmpty(job->submit.projectName), cpuTimeText(job).c_str());
    int live = JOB_STAT_PEND | JOB_STAT_PSUSP | JOB_STAT_RUN | JOB_STAT_SSUSP | JOB_STAT_USUSP;
    // Finished jobs get three dashes in place of memory, swap and process IDs, which keeps the
    // number of columns the same.
    if (job->status & live) {
        // Negative usage is shown as 0.
        long mem = job->runUsage.mem < 0 ? 0 : (long)job->runUsage.mem;
        long swap = job->runUsage.swap < 0 ? 0 : (long)job->runUsage.swap;
        printf(" %-6ld %-6ld ", mem, swap);
        if (job->runUsage.npids > 0 && job->runUsage.pidInfo) {
            // The first ID goes without a comma: two processes print as "101,102".
            for (int i = 0; i < job->runUsage.npids; i++)
                printf(i == 0 ? "%d" : ",%d", job->runUsage.pidInfo[i].pid);
        } else {
            fputs(" - ", stdout);
        }
    } else {
        fputs(" -  -  - ", stdout);
    }
    if (job->startTime != 0)
        printf(" %s", wideDate(job->startTime).c_str());
    else
        fputs(" - ", stdout);
    if (job->finishTime != 0)
        printf(" %s", wideDate(job->finishTime).c_str());
    else
        fputs(" - ", stdout);
    // Adds the cell for the SLOTS heading, which printHeader adds under the same setting.
    if (displayEnh()) {
        if (job->startTime > 0)
            printf(" %d", job->numExHosts);
        else
            fputs(" - ", stdout);
    }
    // Ends the row that displayJobs printed without a newline.
    putchar('\n');
}

// Prints pending reasons for a pending job and suspension reasons for a suspended one. PSUSP
// counts as pending but can also be asked for with OPT_SUSP, so both parts look at pendAsked to
// print its reason once.
void printReasons(const struct jobInfoEnt *job, struct jobInfoHeadExt *reply, unsigned options,
                  unsigned options2) {
    struct jobInfoHead *head = reply ? reply->head : nullptr;
    bool pendAsked = options & OPT_PEND;
    if (pendAsked && isPendOrPsusp(job)) {
        // These options suppress the plain reason text unless OPT2_LEVEL is given as well.
        bool sectionOpt = (options2 & (OPT2_PE | OPT2_PI)) || jlRun.peiOption;
        if (!sectionOpt || (options2 & OPT2_LEVEL)) {
            const char *text = tvq_pendreason_ex(reasonLevel, job, head, jlistReasonCluster(job, head));
            fputs(orEmpty(text), stdout);
            // The detail is added at level 0, and only when the reason text itself speaks of the
            // external scheduler.
            if (reasonLevel == 0 && text && strstr(text, "External scheduler reason") && job->detailReason &&
                job->detailReason[0])
                printf(" Detail reason: %s\n", job->detailReason);
            if (job->numPendReasons > 0 && job->pendReasonCodes &&
                job->pendReasonCodes[0] == REASON_NEXT_TIME_EVENT) {
                std::string when = "none";
                if (job->auxTime2 > 0) {
                    time_t t = job->auxTime2;
                    when = orEmpty(i18n_ctime(0, 3, &t));
                }
                std::string line = " Next time event <" + when + ">\n";
                prtLine(line.c_str());
            }
        }
    }
    if (options & OPT_SUSP) {
        // With OPT_PEND given too, the part above has already dealt with this job.
        if ((job->status & JOB_STAT_PSUSP) && !pendAsked) {
            fputs(orEmpty(tvq_pendreason_ex(reasonLevel, job, head, jlistReasonCluster(job, head))), stdout);
        } else if (job->status & (JOB_STAT_SSUSP | JOB_STAT_USUSP)) {
            /* The load index names, fetched once, name the index of a
             * load suspension. */
            static struct loadIndexLog *loadIndex = nullptr;
            // Kept for the life of the process, so later records reuse it. While the fetch gives
            // null, the next suspended job tries again.
            if (loadIndex == nullptr)
                loadIndex = tq_timedCall("initLoadIndex", 0, [&] {
                    return initLoadIndex(const_cast<struct jobInfoEnt *>(job), nullptr);
                });
            fputs(orEmpty(
                      tvq_suspreason_ex(job->suspReasons, job->suspSubReasons, job->detailReason, loadIndex)),
                  stdout);
        }
    }
}

// A job counts as MapReduce when its first external message starts with "MRJobs:"; later messages
// are not looked at.
bool hasMRMarker(const struct jobInfoEnt *job) {
    if (job->numExternalMsg < 1 || !job->externalMsg || !job->externalMsg[0]) return false;
    const char *d = job->externalMsg[0]->desc;
    return d && strncmp(d, "MRJobs:", 7) == 0;
}

const int MR_RECORDS_PER_MSG = 60;

std::string numCell(int n, int width, bool right) {
    // Large enough for truncateNumCell: a cell has at most ten digits and 71 blanks, plus the NUL.
    char out[128];
    truncateNumCell(n, width, out, right);
    return out;
}

// Gathers MapReduce records from the job's external messages and prints one line per record. The
// first line carries ID, user and job name; the following lines are indented by the length of that
// text.
void printMapReduceRows(const struct jobInfoEnt *job, bool wide, int w, const std::string &id,
                        const std::string &user, const std::string &nameCell) {
    std::string lead =
        wide ? tvqFormat("%-7d %-7s %-10s", JOBID_JOBNUM(job->jobId), user.c_str(), nameCell.c_str())
             : tvqFormat("%-*.*s %-8.8s %-10.10s", w, w, id.c_str(), user.c_str(), nameCell.c_str());
    fputs(lead.c_str(), stdout);
    std::vector<const jobExternalMsg *> msgs;
    for (int i = 0; i < job->numExternalMsg && job->externalMsg; i++) {
        if (job->externalMsg[i] && job->externalMsg[i]->msgIdx >= 0) msgs.push_back(job->externalMsg[i]);
    }
    // Puts the messages in index order, since the record need not hold them so. The stable sort
    // keeps messages of equal index in their stored order.
    std::stable_sort(msgs.begin(), msgs.end(),
                     [](const jobExternalMsg *a, const jobExternalMsg *b) { return a->msgIdx < b->msgIdx; });
    std::vector<MRRecord> recs;
    for (const jobExternalMsg *m : msgs) {
        std::string desc = orEmpty(m->desc);
        size_t at = desc.find("ID");
        if (at == std::string::npos) continue;
        // Drops what stands before the first record, such as the "MRJobs:" marker.
        desc = desc.substr(at);
        std::vector<std::string> pieces;
        size_t pos = 0;
        while (pos < desc.size()) {
            // The piece starts with its own "ID", so the search begins two characters on. From pos
            // it would find the same place again and the loop would not end.
            size_t next = desc.find("ID", pos + 2);
            pieces.push_back(desc.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
            if (next == std::string::npos) break;
            pos = next;
        }
        int used = 0;
        MRRecord cur;
        for (const std::string &p : pieces) {
            if (used >= MR_RECORDS_PER_MSG) break;
            // A record is stored when the next piece begins, and the last one after the loop.
            // "ID=a RUN=1 ID=b RUN=2" makes two pieces: the second stores a, clears cur and fills
            // it with b, which the line after the loop stores.
            if (!cur.id.empty()) {
                recs.push_back(cur);
                used++;
                cur = MRRecord();
                if (used >= MR_RECORDS_PER_MSG) break;
            }
            // The end marker stops this message. What cur holds by then is still stored below.
            if (processOneMRExtMessage(p.c_str(), &cur) < 0) break;
        }
        if (!cur.id.empty() && used < MR_RECORDS_PER_MSG) recs.push_back(cur);
    }
    // The job's own cells are already printed, so the line has to be ended even without records.
    if (recs.empty()) {
        putchar('\n');
        return;
    }
    for (size_t r = 0; r < recs.size(); r++) {
        const MRRecord &x = recs[r];
        const int *c = x.counter; /* PEND RUN DONE ERROR, MAP x5, REDUCE x5 */
        int mapTotal = getTotalMap(&x), redTotal = getTotalReduce(&x);
        int mapFin = getMapFinish(&x), redFin = getReduceFinish(&x);
        if (r > 0) fputs(std::string(lead.size(), ' ').c_str(), stdout);
        if (wide) {
            // Each pair is map/reduce: c[4] and c[9] are the pending counts, c[5] and c[10] the
            // running ones. The numbers must match the order of mrKeys.
            printf(" %-10s %5d/%-4d %4d/%-4d %4d/%-3d %6d/%-6d %5d%%/%d%%\n", x.id.c_str(), mapTotal,
                   redTotal, c[4], c[9], c[5], c[10], mapFin, redFin, x.mapProgress, x.reduceProgress);
        } else {
            // The same shortening as for job names: over ten characters, a star and the last nine.
            std::string mrId = x.id.size() > 10 ? "*" + x.id.substr(x.id.size() - 9) : x.id;
            printf(" %-10s %s/%s %s/%s %s/%s %s/%s %5d%%/%d%%\n", mrId.c_str(),
                   numCell(mapTotal, 5, true).c_str(), numCell(redTotal, 4, false).c_str(),
                   numCell(c[4], 4, true).c_str(), numCell(c[9], 4, false).c_str(),
                   numCell(c[5], 4, true).c_str(), numCell(c[10], 3, false).c_str(),
                   numCell(mapFin, 6, true).c_str(), numCell(redFin, 6, false).c_str(), x.mapProgress,
                   x.reduceProgress);
        }
    }
}

} // namespace

int jobIdDisplayWidth(void) {
    const char *v = tvqParams[TVQP_TVQ_JOBID_DISP_LENGTH].paramValue;
    if (!v || !*v) return 7;
    char *end = nullptr;
    long n = strtol(v, &end, 10);
    // The whole text must be a number from 7 to 10: "8x", "6" and "11" all give 7. Ten places hold
    // the largest int, and printHeader relies on the lower bound.
    if (*end != '\0' || n < 7 || n > 10) return 7;
    return (int)n;
}

// Reads blank-separated KEY=value words into rec. Keys that don't occur leave their fields alone,
// so the caller must clear rec between records. Returns -1 at the end marker, with the words
// before it already stored, and 0 otherwise.
int processOneMRExtMessage(const char *text, struct mrJobRecord *rec) {
    if (text == nullptr || rec == nullptr) return 0;
    std::string piece(text);
    size_t i = 0;
    while (i < piece.size()) {
        while (i < piece.size() && piece[i] == ' ')
            i++;
        size_t start = i;
        while (i < piece.size() && piece[i] != ' ')
            i++;
        if (i == start) break;
        std::string tok = piece.substr(start, i - start);
        size_t eq = tok.find('=');
        // Without "=" eq is npos and key is the whole word, so one comparison finds both forms of
        // the marker.
        std::string key = tok.substr(0, eq);
        /* The end marker may come with or without a value. */
        if (key == "MSGDONE") return -1;
        // A word without "=", without a key or without a value is passed over: "RUN=" leaves the
        // counter as it was.
        if (eq == std::string::npos || eq == 0 || eq + 1 >= tok.size()) continue;
        std::string val = tok.substr(eq + 1);
        if (key == "ID") {
            rec->id = val;
            continue;
        }
        for (int k = 0; k < MR_NCOUNTERS; k++) {
            if (key == mrKeys[k]) rec->counter[k] = atoi(val.c_str());
        }
        if (key == "MAPPROGRESS") rec->mapProgress = atoi(val.c_str());
        if (key == "REDUCEPROGRESS") rec->reduceProgress = atoi(val.c_str());
    }
    return 0;
}

// Adds the five map states. With 3 pending, 2 running, 4 done, 1 in error and 0 cancelled the
// total is 10, and getMapFinish gives 5.
int getTotalMap(const struct mrJobRecord *r) {
    const int *c = r->counter;
    return c[MR_MAPPEND] + c[MR_MAPRUN] + c[MR_MAPDONE] + c[MR_MAPERROR] + c[MR_MAPCANCEL];
}
int getTotalReduce(const struct mrJobRecord *r) {
    const int *c = r->counter;
    return c[MR_REDUCEPEND] + c[MR_REDUCERUN] + c[MR_REDUCEDONE] + c[MR_REDUCEERROR] + c[MR_REDUCECANCEL];
}
// Failed and cancelled tasks count as finished, like completed ones.
int getMapFinish(const struct mrJobRecord *r) {
    const int *c = r->counter;
    return c[MR_MAPDONE] + c[MR_MAPERROR] + c[MR_MAPCANCEL];
}
int getReduceFinish(const struct mrJobRecord *r) {
    const int *c = r->counter;
    return c[MR_REDUCEDONE] + c[MR_REDUCEERROR] + c[MR_REDUCECANCEL];
}

char *ltrim(char *s) {
    if (s == nullptr) return s;
    size_t n = 0;
    // The cast matters: isspace is undefined for a negative char other than EOF.
    while (s[n] != '\0' && isspace((unsigned char)s[n]))
        n++;
    // Source and target overlap, hence memmove; the + 1 moves the NUL too. The text shifts within
    // its own buffer and the pointer stays the same, so an allocated string can still be freed
    // through it.
    if (n > 0) memmove(s, s + n, strlen(s + n) + 1);
    return s;
}
char *rtrim(char *s) {
    if (s == nullptr) return s;
    size_t n = strlen(s);
    // Works back from the end. A string of blanks alone becomes empty, and the n > 0 test keeps
    // the index inside it.
    while (n > 0 && isspace((unsigned char)s[n - 1]))
        s[--n] = '\0';
    return s;
}
char *trim(char *s) {
    // Trimming the right side first leaves ltrim fewer bytes to move. Null passes through both.
    return ltrim(rtrim(s));
}

int stringReplace(char *text, const char *from, const char *to) {
    if (text == nullptr || from == nullptr || to == nullptr) return 0;
    size_t len = strlen(from);
    // The text is overwritten in place, so both strings must have the same length. Different
    // lengths change nothing and return 0.
    if (len == 0 || len != strlen(to)) return 0;
    int n = 0;
    // Goes on behind the text just written, so the replacement is not searched again: "aaa" with
    // "aa" to "bb" gives "bba" and 1.
    for (char *p = strstr(text, from); p != nullptr; p = strstr(p + len, from)) {
        memcpy(p, to, len);
        n++;
    }
    return n;
}

void truncateNum(int number, int width, char *out, int rightAlign) {
    truncateNumCell(number, width, out, rightAlign);
}

namespace {
void truncateNumCell(int number, int width, char *out, bool rightAlign) {
    // Set first, so the refused cases below, a negative number, a width under 1 or too much
    // padding, leave an empty string.
    out[0] = '\0';
    if (number < 0 || width < 1) return;
    std::string s = tvqFormat("%d", number);
    // 123456 at width 4 becomes "123*". After this the text is no longer than width, so pad cannot
    // wrap below 0.
    if ((int)s.size() > width) s = s.substr(0, (size_t)(width - 1)) + "*";
    size_t pad = (size_t)width - s.size();
    // Bounds the cell for the caller's buffer: 71 blanks, ten digits and the NUL need 82 bytes.
    if (pad > 71) return;
    std::string cell = rightAlign ? std::string(pad, ' ') + s : s + std::string(pad, ' ');
    memcpy(out, cell.c_str(), cell.size() + 1);
}
} // namespace

const char *Time2String(time_t t) {
    // Shared by all calls: a second call overwrites the first result, so two dates in one printf
    // need a copy of the first.
    static char buf[32];
    snprintf(buf, sizeof buf, "%s", wideDate(t).c_str());
    return buf;
}

int countHostnameTimes_Forextern(const char *host, char **list, int count, int mode) {
    int n = 0;
    for (int i = 0; host && list && i < count; i++) {
        if (!list[i]) continue;
        // Mode 1 cuts the cluster part from the list entries but not from host, which the caller
        // must pass without it.
        std::string entry = mode == 1 ? cutCluster(list[i]) : std::string(list[i]);
        n += equalHost_(host, entry.c_str()) ? 1 : 0;
    }
    return n;
}

int canDisplayAPS(const struct jobInfoEnt *job) {
    if (isPendOrPsusp(job)) return 1;
    return (!isFinished(job) && job->numAuxNames > 0 && job->auxNames) ? 1 : 0;
}

// Gives the run time estimate and limit in seconds of the execution host, by dividing through its
// CPU factor: 3600 at factor 2.0 becomes 1800. A negative value means none and comes out as -1,
// which the three cell helpers test for.
void convertRunTime(const struct jobInfoEnt *job, int *estimate, int *limit) {
    double factor = 1.0;
    char **hosts = nullptr;
    int count = 0;
    // The factor is looked up for a job that is not pending and whose first host carries a cluster
    // part; otherwise it stays 1.0.
    if (getExHosts(const_cast<struct jobInfoEnt *>(job), &hosts, &count) == 0 && count > 0 && hosts &&
        hosts[0] && !isPendOrPsusp(job) && strcmp(hosts[0], "lost_and_found") != 0 && strchr(hosts[0], '@')) {
        std::string name = hosts[0];
        std::string cut = name.substr(0, name.find('@'));
        // When the job's host specification is this very name, the lookup uses the name without
        // its cluster part.
        if (job->submit.hostSpec && name == job->submit.hostSpec) name = cut;
        float *f = jlistOps.getCpuFactor ? jlistOps.getCpuFactor(name.c_str(), 1) : nullptr;
        if (f) factor = *f;
    }
    const char *abs = get_pairFromSubmit_ext(job->submit.submitExt, EXT_ABS_RUNLIMIT);
    // With this setting at "Y" the times are taken as they are, whatever the host's factor.
    if (abs && strcmp(abs, "Y") == 0) factor = 1.0;
    int e = job->submit.runtimeEstimation;
    int l = job->submit.rLimits[RLIMIT_RUN];
    // A factor of 0 cannot divide, so both values go out unconverted.
    if (factor == 0.0) {
        *estimate = e;
        *limit = l;
        return;
    }
    *estimate = e < 0 ? -1 : (int)((double)e / factor);
    *limit = l < 0 ? -1 : (int)((double)l / factor);
}

// E is the estimate, L the limit (negative when absent) and R the time run so far. The letter
// names what the time counts down to: E the estimate, L the limit, X the limit after the estimate
// has passed. With E 600 and L 1200, R 300 gives "0:5 E" and R 900 gives "0:5 X".
int getTimeLeft(char *cell, int E, int L, const struct jobInfoEnt *job) {
    int R = job->runTime;
    /* -hms shows the time left to the second. */
    auto leftCell = [](long long seconds, const char *mark) {
        if (jlRun.timeFormatChange)
            return tvqFormat("%02lld:%02lld:%02lld %s", seconds / 3600, seconds / 60 % 60, seconds % 60,
                             mark);
        return hoursMinutes((int)seconds, mark);
    };
    // Stays for jobs that are pending or waiting, and for those past both values.
    std::string out = "   -   ";
    if (!(job->status & (JOB_STAT_PEND | JOB_STAT_PSUSP | STAT_WAIT)) && R >= 0) {
        if (R <= E && E >= 0 && (L < 0 || E < L))
            out = leftCell((long long)E - R, "E");
        else if (R <= L && (E < 0 || E >= L))
            out = leftCell((long long)L - R, "L");
        else if (R > E && E >= 0 && R <= L)
            out = leftCell((long long)L - R, "X");
    }
    snprintf(cell, 64, "%s", out.c_str());
    return 0;
}

int getComPercentage(char *cell, int E, int L, const struct jobInfoEnt *job) {
    int R = job->runTime;
    std::string out = "   -   ";
    if (!(job->status & (JOB_STAT_PEND | JOB_STAT_PSUSP | STAT_WAIT)) && R >= 0) {
        // No test for a negative E is needed here: R is at least 0, so R <= E rules it out.
        if (R <= E && (L < 0 || E < L))
            out = tvqFormat("%.2f%% E", percentOf(R, E));
        else if (R <= L && (E < 0 || E >= L))
            out = tvqFormat("%.2f%% L", percentOf(R, L));
        else if (R > E && R <= L)
            out = tvqFormat("%.2f%% X", percentOf(R, L));
        else if (R > E && L < 0 && E >= 0)
            out = "100.00% X";
    }
    snprintf(cell, 64, "%s", out.c_str());
    return 0;
}

int getDoneTime(char *cell, int E, int L, const struct jobInfoEnt *job) {
    int R = job->runTime;
    time_t when = 0;
    bool has = false;
    // A finished job shows its real finish time; a running one shows a forecast from its start
    // time.
    if (isFinished(job)) {
        when = job->finishTime;
        has = true;
    } else if ((job->status & JOB_STAT_RUN) && !(job->status & STAT_WAIT)) {
        // The estimate is used when it is positive and not above the limit; otherwise the limit
        // is. For E 600 and L 1200 the forecast is the start time plus 600.
        if (E > 0 && (L < 0 || E <= L)) {
            when = jlfield::addSeconds(job->startTime, E);
            has = true;
        } else if (L >= 1) {
            when = jlfield::addSeconds(job->startTime, L);
            has = true;
        }
    }
    if (!has) {
        snprintf(cell, 64, "%s", "   -   ");
        return 0;
    }
    std::string out = form4(when);
    // Finished jobs get a letter too, as long as an estimate or limit is set. The letters mean the
    // same as in getTimeLeft.
    if ((L >= 1 || E > 0) && R >= 0) {
        if (R <= E && E >= 0 && (L < 0 || E < L))
            out += " E";
        else if (R <= L && (E < 0 || E >= L))
            out += " L";
        else if (E > 0 && R > E && R <= L)
            out += " X";
    }
    snprintf(cell, 64, "%s", out.c_str());
    return 0;
}

namespace {
// Because it does not return, the handlers that call it need no return value of their own.
[[noreturn]] void outOfMemory(const char *who, const char *call) {
    fprintf(stderr, "%s: %s() failed.", who, call);
    exit(-1);
}

/* A row of the plain table built in place: each cell is what "%-W.Ws"
 * prints, followed by a blank.  Every cell is bounded by its width, so the
 * widest row (a ten-digit ID column) fits whatever the record holds. */
struct TableRow {
    // Not NUL-terminated: write it with its length n. The widest row takes 84 bytes, 76 for the
    // eight cells at ID width 10 and 8 for their blanks.
    char text[128];
    size_t n = 0;

    void cell(const char *s, size_t len, size_t width) {
        // Keeps one byte back for the blank after the cell. Longer text is cut to width, shorter
        // text is padded.
        if (width > sizeof text - 1 - n) width = sizeof text - 1 - n;
        if (len > width) len = width;
        memcpy(text + n, s, len);
        memset(text + n + len, ' ', width - len);
        n += width;
        text[n++] = ' ';
    }
    // strnlen stops at width, so a long string is not read to its end.
    void cell(const char *s, size_t width) { cell(s, strnlen(s, width), width); }
    void cell(std::string_view s, size_t width) { cell(s.data(), s.size(), width); }
};

/* The default table's row, the form nearly every listing prints: the cells
 * go from the record's own strings straight into one buffer, with no string
 * of their own.  v is empty for a pending job, which shows no host. */
void printPlainRow(const struct jobInfoEnt *job, const View &v, unsigned options, unsigned options2, int w) {
    char userBuf[512];
    const char *user = osUserName(job, userBuf);
    printHeader(job, options, options2, w);

    TableRow row;
    char idBuf[16];
    row.cell(idIn(job, w, idBuf), (size_t)w);
    row.cell(user, 7);
    row.cell(get_status(const_cast<struct jobInfoEnt *>(job)), 5);
    row.cell(orEmpty(job->submit.queue), 10);

    const bool cut = !bShowClusterName && isServGridBroker;
    row.cell(cut ? beforeCluster(job->fromHost) : std::string_view(orEmpty(job->fromHost)), 11);
    row.cell(narrowHostCell(job, v).c_str(), 11);

    const char *name = orEmpty(job->submit.jobName);
    char nameBuf[10];
    std::string full;
    // Only an array element whose name has a bracket needs a rewritten name; other names go into
    // the row straight from the record.
    if (JOBID_ARRAYIDX(job->jobId) != 0 && strchr(name, '[')) {
        full = fullName(job);
        row.cell(shortNameIn(full, nameBuf), 10);
    } else {
        row.cell(shortNameIn(name, nameBuf), 10);
    }
    row.cell(form4(job->submitTime), 12);

    if (options & (OPT_WL | OPT_WP | OPT_WF)) {
        // The row goes out before printTimeCells prints its cells, or they would stand in front of
        // it.
        fwrite(row.text, 1, row.n, stdout);
        printTimeCells(job, options);
        putchar('\n');
    } else {
        // Without time columns the blank after the last cell becomes the newline, so the row goes
        // out in one write.
        row.text[row.n - 1] = '\n';
        fwrite(row.text, 1, row.n, stdout);
    }
}

/* What follows a job's row: a line per further execution host in the
 * narrow forms, the reasons asked for and the data-staging lines. */
void printRowEnd(const struct jobInfoEnt *job, struct jobInfoHeadExt *reply, const View &v, unsigned options,
                 unsigned options2, bool wide, bool prio) {
    // The wide form has all hosts in its one cell and the priority form has no host column, so
    // neither gets extra lines.
    if (!wide && !isPendOrPsusp(job) && !prio) {
        bool migrating = job->qgInfo && (job->qgInfo->flag & 0x80);
        if (v.shortList && !migrating) {
            // Starts at 1 because the row already shows the first host.
            for (size_t i = 1; i < v.compressed.size(); i++) {
                std::string cell = tvqFormat("%d*%s", v.compressed[i].second, v.compressed[i].first.c_str());
                printf(exechostfmt, "", cell.c_str());
            }
        } else {
            for (size_t i = 1; i < v.hosts.size(); i++)
                printf(exechostfmt, "", v.hosts[i].c_str());
        }
    }

    if (options & (OPT_PEND | OPT_SUSP)) printReasons(job, reply, options, options2);

    if (bShowData) {
        if ((unsigned)job->submit.options4 & SUB4_DATA_REQ)
            prtJobDataStagingInfo(job->stinFiles, job->numStinFiles, 1, wide ? 2 : 0);
        else
            prtLine("\n");
        if ((unsigned)job->submit.options4 & SUB4_STAGE)
            prtJobStageReq(jllong::extValue(job, kExtStageReq), 1, wide ? 2 : 0);
    }
}
} // namespace

const char *getExecHostWideFormat(const struct jobInfoEnt *job, const char *firstCell, int compressed) try {
    // Appends the further hosts to a first cell made by the caller, as wideHostCell does for its
    // own. The result stays valid until the next call.
    View v = makeView(job);
    // A compressed of 0 forces the plain list even when the short form is configured.
    if (!compressed) v.shortList = false;
    if (isPendOrPsusp(job)) {
        execHostList = "   -    ";
        return execHostList.c_str();
    }
    execHostList = orEmpty(firstCell);
    if (v.shortList) {
        for (size_t i = 1; i < v.compressed.size(); i++)
            execHostList += tvqFormat(":%d*%s", v.compressed[i].second, v.compressed[i].first.c_str());
    } else {
        for (size_t i = 1; i < v.hosts.size(); i++)
            execHostList += ":" + v.hosts[i];
    }
    if (execHostList.empty()) return "   -   ";
    return execHostList.c_str();
} catch (const std::bad_alloc &) {
    outOfMemory("getExecHostWideFormat", "realloc");
}

const char *getToHost4SlotsWideFormat(const struct jobInfoEnt *job, const char *firstCell,
                                      int compressed) try {
    std::vector<std::string> hosts;
    for (int i = 0; i < job->numAllocSlots && job->allocSlots; i++) {
        // The names come from the allocated slots as stored, with no cluster part cut. Null
        // entries are left out.
        if (job->allocSlots[i]) hosts.push_back(job->allocSlots[i]);
    }
    slotHostList = orEmpty(firstCell);
    bool shortList = compressed && shortHostList() && hosts.size() >= 2;
    std::vector<std::pair<std::string, int>> c;
    if (shortList) c = compressHosts(hosts);
    if (shortList && c.size() >= 2) {
        for (size_t i = 1; i < c.size(); i++)
            slotHostList += tvqFormat(":%d*%s", c[i].second, c[i].first.c_str());
    } else {
        for (size_t i = 1; i < hosts.size(); i++)
            slotHostList += ":" + hosts[i];
    }
    if (slotHostList.empty()) return "   -   ";
    return slotHostList.c_str();
} catch (const std::bad_alloc &) {
    outOfMemory("getToHost4SlotsWideFormat", "realloc");
}

// Prints one record in the form that options, options2 and kind select. The default narrow table
// takes a short way through printPlainRow. The other forms gather their cells first, test whether
// the job belongs in the listing, then print the header and the row. Storage that runs out
// anywhere in between ends the command through the handler at the end.
void displayJobs(const struct jobInfoEnt *job, struct jobInfoHead *, struct jobInfoHeadExt *reply,
                 unsigned int options, int kind, unsigned int options2) try {
    if (!job) return;
    const int w = jobIdDisplayWidth();
    const bool wide = kind == KIND_WIDE;
    const bool prio = options2 & OPT2_PRIO;
    // Built once per process, so the ID width and the forward option must stay the same for the
    // whole listing.
    if (!exechostfmt[0])
        snprintf(exechostfmt, sizeof exechostfmt, "%%%ds%%-s\n", w + ((options & OPT_FWD) ? 26 : 38));

    if (!wide && !prio && job->recordKind != JOBINFO_KIND_3 && !(options & (OPT_SS | OPT_APS | OPT_FWD)) &&
        !(options2 & (OPT2_MR | OPT2_PLAN))) {
        View v;
        /* a pending job has no execution hosts to gather */
        if (!isPendOrPsusp(job)) v = makeView(job);
        printPlainRow(job, v, options, options2, w);
        printRowEnd(job, reply, v, options, options2, false, false);
        return;
    }

    View v = makeView(job);
    std::string status = get_status(const_cast<struct jobInfoEnt *>(job));
    // The wide form shows the user as recorded, the narrow one the operating system's name for it.
    std::string user = wide ? std::string(orEmpty(job->user)) : osUser(job);
    std::string queue = orEmpty(job->submit.queue);
    std::string hostCell = narrowHostCell(job, v);
    std::string submitted = form4(job->submitTime);

    int ssPend = 0, ssRun = 0, ssDone = 0, ssExit = 0;
    if (job->recordKind != JOBINFO_KIND_3) {
        /* jobs that are not of the asked kind print nothing, not even the header */
        if ((options & OPT_SS) &&
            !isSSJob(const_cast<struct jobInfoEnt *>(job), &ssPend, &ssRun, &ssDone, &ssExit))
            return;
        if (!(options & OPT_SS) && (options2 & OPT2_MR) && !hasMRMarker(job)) return;
    }

    printHeader(job, options, options2, w);

    if (job->recordKind == JOBINFO_KIND_3) {
        printArraySummary(job, wide, w);
        return;
    }
    std::string name = fullName(job);
    std::string nameCell = wide ? name : shortName(name);
    std::string id = idCell(job, w);

    if (options & OPT_SS) {
        int p = ssPend, r = ssRun, d = ssDone, e = ssExit;
        if (!wide) {
            printf("%-*.*s %-8.8s %-10.10s", w, w, id.c_str(), user.c_str(), nameCell.c_str());
        } else {
            printf("%-7d ", JOBID_JOBNUM(job->jobId));
            printf("%-7s %-10s", user.c_str(), name.c_str());
        }
        // NTASKS is the sum of the four counts that follow it.
        printf(" %6d %4d %4d %4d %4d\n", p + d + r + e, p, d, r, e);
        return;
    }
    if (options2 & OPT2_MR) {
        printMapReduceRows(job, wide, w, id, user, nameCell);
        return;
    }

    bool timeCells = false;
    if (options & OPT_APS) {
        bool shown = false;
        std::string aps = apsCell(job, &shown);
        if (!wide)
            printf("%-*.*s %-7.7s %-5.5s %-10.10s %-11.11s %-11.11s %-10.10s %-13.13s %-13.13s", w, w,
                   id.c_str(), user.c_str(), status.c_str(), queue.c_str(), v.fromHost.c_str(),
                   hostCell.c_str(), nameCell.c_str(), submitted.c_str(), aps.c_str());
        else
            printf("%-*s %-7s %-5s %-10s %-11s %-11s %-10s %-13s %-13s", w,
                   tvqFormat("%d", JOBID_JOBNUM(job->jobId)).c_str(), user.c_str(), status.c_str(),
                   queue.c_str(), v.fromHost.c_str(), wideHostCell(job, v).c_str(), nameCell.c_str(),
                   submitted.c_str(), aps.c_str());
        timeCells = true;
    } else if (options2 & OPT2_PLAN) {
        time_t ps = job->ext.futureAlloc.allocStartTime;
        time_t pf = job->ext.futureAlloc.allocFinishTime;
        std::string start = ps > 0 ? form4(ps) : " - ";
        // A job without a planned start shows a dash in both columns; a finish of 0x7fffffff shows
        // one as well.
        std::string finish = (ps <= 0 || pf == 0x7fffffff) ? " - " : form4(pf);
        if (!wide)
            printf("%-*.*s %-7.7s %-5.5s %-10.10s %-11.11s %-11.11s %-10.10s %-13.13s %-18.13s %-13.13s", w,
                   w, id.c_str(), user.c_str(), status.c_str(), queue.c_str(), v.fromHost.c_str(),
                   hostCell.c_str(), nameCell.c_str(), submitted.c_str(), start.c_str(), finish.c_str());
        else
            printf("%-*s %-7s %-5s %-10s %-11s %-11s %-10s %-13s %-18s %-13.13s", w, idWithIndex(job).c_str(),
                   user.c_str(), status.c_str(), queue.c_str(), v.fromHost.c_str(),
                   wideHostCell(job, v).c_str(), nameCell.c_str(), submitted.c_str(), start.c_str(),
                   finish.c_str());
        timeCells = true;
    } else if ((options & OPT_FWD) && !prio) {
        std::string when;
        // A job that was not forwarded leaves the time empty.
        if (job->fwdTime > 0) when = Wflag ? wideDate(job->fwdTime) : form4(job->fwdTime);
        const char *cluster = orEmpty(job->dstCluster);
        if (!wide)
            printf("%-*.*s %-7.7s %-5.5s %-10.10s %-11.11s %-10.10s %-9.9s %s", w, w, id.c_str(),
                   user.c_str(), status.c_str(), queue.c_str(), hostCell.c_str(), nameCell.c_str(), cluster,
                   when.c_str());
        else
            printf("%-*s %-7s %-5s %-10s %-11s %-10s %-9s %s", w,
                   tvqFormat("%d", JOBID_JOBNUM(job->jobId)).c_str(), user.c_str(), status.c_str(),
                   queue.c_str(), wideHostCell(job, v).c_str(), nameCell.c_str(), cluster, when.c_str());
        timeCells = true;
    } else if (wide || prio) {
        if (!prio) {
            // This row has no newline because printWideExtras adds its columns and ends the line.
            // The two forms below end theirs themselves.
            if (Wflag) {
                printf("%-7d %-7s %-5.5s %-10s %-11s %-11s %-10s %-14.14s", JOBID_JOBNUM(job->jobId),
                       user.c_str(), status.c_str(), queue.c_str(), v.fromHost.c_str(),
                       wideHostCell(job, v).c_str(), name.c_str(), wideDate(job->submitTime).c_str());
            } else if (displayEnh() && JOBID_ARRAYIDX(job->jobId) != 0 && job->submit.jobName &&
                       strchr(job->submit.jobName, '[')) {
                printf("%-7s %-7s %-5.5s %-10s %-11s %-11s %-10s %s\n", idWithIndex(job).c_str(),
                       user.c_str(), status.c_str(), queue.c_str(), v.fromHost.c_str(),
                       wideHostCell(job, v).c_str(), name.c_str(), submitted.c_str());
            } else {
                printf("%-7d %-7s %-5.5s %-10s %-11s %-11s %-10s %s\n", JOBID_JOBNUM(job->jobId),
                       user.c_str(), status.c_str(), queue.c_str(), v.fromHost.c_str(),
                       wideHostCell(job, v).c_str(), name.c_str(), submitted.c_str());
            }
        }
    }
    // The APS, plan and forward rows are left open so that the time columns can follow on the same
    // line.
    if (timeCells) {
        printTimeCells(job, options);
        putchar('\n');
    }

    if (prio) {
        bool shown = false;
        std::string aps = apsCell(job, &shown);
        // The detail belongs to a value, so a dash in the APS cell brings a dash here.
        std::string detail = shown ? tvqFormat(" %s ", orEmpty(job->auxText1)) : std::string(" - ");
        // An element shows its index, but the format still cuts the text to the ID width:
        // "1234[5]" just fits into 7.
        std::string pid = JOBID_ARRAYIDX(job->jobId) != 0 ? idWithIndex(job) : id;
        printf("%-*.*s %-8.8s %-8.256s\n", w, w, pid.c_str(), aps.c_str(), detail.c_str());
    }

    if (Wflag && wide && !prio) printWideExtras(job);

    printRowEnd(job, reply, v, options, options2, wide, prio);
} catch (const std::bad_alloc &) {
    outOfMemory("displayJobs", "malloc");
}
