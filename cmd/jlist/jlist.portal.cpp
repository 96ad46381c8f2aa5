/* The portal form of the listing (jlist -qof -l JOBID): each job becomes a
 * block of "KEY:value" lines that the web portal reads instead of the long
 * report.  Reason texts come from outside the command and go out as plain
 * data, never as a format. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.profile.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.log/tvq.exitinfo.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.reasons.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/long/jlist.longutil.h"
#include "cmd/jlist/jlist.seam.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

const int STAT_WAIT = 0x200;
const int OPT4_PLIMIT = 0x2000000, OPT4_EPLIMIT = 0x4000000;
const int EXT_PLIMIT = 1030, EXT_EPLIMIT = 1031, EXT_EFF_PLIMIT = 1032, EXT_EFF_EPLIMIT = 1033;
const size_t PIDSTR_MAX = 512;
const size_t HOSTNAME_MAX = 64;
const int64_t NO_JOB_ID = -1;

bool pendingOrPsusp(const struct jobInfoEnt *job) {
    return job->status & (JOB_STAT_PEND | JOB_STAT_PSUSP);
}

/* The mark of a time against the estimate E and the limit L with the run
 * time R: 'E' while the estimate holds, 'L' while the limit does, 'X' when
 * the estimate is exceeded within the limit; 0 for none.  xNeedsEstimate
 * asks for an estimate above 0 before 'X'. */
char timeMark(int E, int L, int R, bool xNeedsEstimate) {
    if (R <= E && E >= 0 && (L < 0 || E < L)) return 'E';
    if (R <= L && (E < 0 || E >= L)) return 'L';
    if (R > E && (xNeedsEstimate ? E > 0 : E >= 0) && R <= L) return 'X';
    return 0;
}

/* A size figure in kilobytes: Kbytes up to 1024, then Mbytes, or scaled to
 * the configured unit. */
std::string sizeText(const char *fmtK, const char *fmtM, const char *fmtU, int64_t kb) {
    if (jllong::limitUnitSet()) {
        float f = 0;
        int reached = unifiedUnit;
        adjScaledLongInt2Float(kb, unifiedUnit, &f, &reached);
        return tvqFormat(fmtU, (double)f, TAV_UNIT_C[reached]);
    }
    if (kb > 1024) return tvqFormat(fmtM, (long)(kb / 1024));
    return tvqFormat(fmtK, (long)kb);
}

/* The factor run times are normalised by: that of the first execution host
 * when -N names a factor and the job runs somewhere. */
float normalisingFactor(struct jobInfoEnt *job) {
    if (isServGridBroker || !(cpuFactor > 0) || pendingOrPsusp(job)) return 1.0f;
    char **hosts = nullptr;
    int count = 0;
    if (getExHosts(job, &hosts, &count) != 0 || count < 1 || !hosts || !hosts[0] ||
        strcmp(hosts[0], "lost_and_found") == 0)
        return 1.0f;
    std::string name(hosts[0], strnlen(hosts[0], HOSTNAME_MAX));
    name.resize(name.find('@') == std::string::npos ? name.size() : name.find('@'));
    float *f = jlistOps.getCpuFactor ? jlistOps.getCpuFactor(name.c_str(), 1) : nullptr;
    return f ? *f : 1.0f;
}

int divided(int seconds, float factor) {
    return factor == 0.0f ? seconds : (int)((double)seconds / factor);
}

long extLimit(const struct jobInfoEnt *job, int key) {
    const char *v = get_pairFromSubmit_ext(job->submit.submitExt, key);
    return v ? atol(v) : 0;
}

void predictedTimes(const struct jobInfoEnt *job) {
    int E = 0, L = 0;
    convertRunTime(job, &E, &L);
    const int R = job->runTime;
    if (!(job->status & (JOB_STAT_PEND | JOB_STAT_PSUSP | STAT_WAIT)) && R >= 0) {
        switch (timeMark(E, L, R, false)) {
        case 'E': prtLine(tvqFormat("\nPREDICTEDREMAINTIME:%dsE", E - R).c_str()); break;
        case 'L': prtLine(tvqFormat("\nPREDICTEDREMAINTIME:%dsL", L - R).c_str()); break;
        case 'X': prtLine(tvqFormat("\nPREDICTEDREMAINTIME:%dsX", L - R).c_str()); break;
        default: break;
        }
    }
    long long T = 0;
    if (job->status & (JOB_STAT_DONE | JOB_STAT_EXIT)) {
        T = job->finishTime;
    } else if ((job->status & JOB_STAT_RUN) && !(job->status & STAT_WAIT)) {
        if (E > 0 && (L < 0 || E <= L))
            T = (long long)job->startTime + E;
        else if (L >= 1)
            T = (long long)job->startTime + L;
    }
    if (T < 1) return;
    std::string text = tvqFormat("%llds", T);
    if ((L >= 1 || E >= 1) && R >= 0)
        if (char mark = timeMark(E, L, R, true)) text += mark;
    prtLine(("\nPREDICTEDENDTIME:" + text).c_str());
}

void usageLine(const struct jobInfoEnt *job) {
    const struct jRusage &u = job->runUsage;
    std::string parts;
    auto add = [&parts](const std::string &p) { parts += (parts.empty() ? "" : " ") + p; };
    if (u.mem > 0) add(sizeText("MEM(%ldKbytes)", "MEM(%ldMbytes)", "MEM(%g%cbytes)", u.mem));
    if (u.swap > 0) add(sizeText("SWAP(%ldKbytes)", "SWAP(%ldMbytes)", "SWAP(%g%cbytes)", u.swap));
    if (u.utime > 0) add(tvqFormat("RU_UTIME(%lds)", (long)u.utime));
    if (u.stime >= 1) add(tvqFormat("RU_STIME(%lds)", (long)u.stime));
    if (!parts.empty()) prtLine(("\nRUSAGE:" + parts).c_str());
}

void pidLine(const struct jobInfoEnt *job) {
    const struct jRusage &u = job->runUsage;
    if (u.npids < 1 || !u.pidInfo) return;
    std::string line = tvqFormat("\nPIDSTR:%d", u.pidInfo[0].pid);
    for (int i = 1; i < u.npids; i++) {
        std::string next = tvqFormat(" %d", u.pidInfo[i].pid);
        if (line.size() + next.size() > PIDSTR_MAX) break;
        line += next;
    }
    prtLine(line.c_str());
}

void reasonLine(struct jobInfoEnt *job, struct jobInfoHead *head) {
    static struct loadIndexLog *loadIndex = nullptr;
    static bool fetched = false;
    const char *text = nullptr;
    if (job->status & (JOB_STAT_SSUSP | JOB_STAT_USUSP)) {
        if (!fetched) {
            loadIndex = tq_timedCall("initLoadIndex", 1, [&] { return initLoadIndex(job, nullptr); });
            fetched = true;
        }
        text = tvq_suspreason_ex(job->suspReasons, job->suspSubReasons, job->detailReason, loadIndex);
    } else if (pendingOrPsusp(job)) {
        /* The head's hosts would add per-host lines the portal does not read. */
        int savedHosts = head ? head->numHosts : 0;
        if (head) head->numHosts = 0;
        text = tvq_pendreason_ex(reasonLevel, job, head, jlistReasonCluster(job, head));
        if (head) head->numHosts = savedHosts;
    } else {
        return;
    }
    if (!text || !*text) return;
    std::string line = "\nPEND_REASONS:";
    for (const char *p = text; *p; p++)
        if (*p != '\n') line += *p;
    if (!(head && reasonLevel != 0) && strstr(text, "External scheduler reason") && job->detailReason &&
        *job->detailReason)
        line += std::string(" Detail reason: ") + job->detailReason;
    fputs(line.c_str(), stdout);
}

void hostUsageLine(struct jobInfoEnt *job) {
    if (!(job->status & (JOB_STAT_RUN | JOB_STAT_SSUSP | JOB_STAT_USUSP)) || job->numHostRusage < 1 ||
        !job->hostRusage)
        return;
    std::string line = "\nHRUSAGE:";
    for (int i = 0; i < job->numHostRusage; i++) {
        const struct hRusage &h = job->hostRusage[i];
        const char *name = h.hostName ? h.hostName : "";
        int slots = 0;
        for (int k = 0; job->exHosts && k < job->numExHosts; k++) {
            if (!job->exHosts[k]) continue;
            std::string host = job->exHosts[k];
            host.resize(host.find('@') == std::string::npos ? host.size() : host.find('@'));
            if (equalHost_(host.c_str(), name)) slots++;
        }
        if (i > 0) line += "\n";
        line += tvqFormat("HOST_NAME(%s) SLOT_NUM(%d) RU_UTIME(%lds) RU_STIME(%lds)", name, slots,
                          (long)h.utime, (long)h.stime);
        line += sizeText(" MEM_USAGE(%ldKbytes)", " MEM_USAGE(%ldMbytes)", " MEM_USAGE(%g%cbytes)", h.mem);
        line +=
            sizeText(" SWAP_USAGE(%ldKbytes)", " SWAP_USAGE(%ldMbytes)", " SWAP_USAGE(%g%cbytes)", h.swap);
    }
    prtLine(line.c_str());
}

void clusterLine(const char *key, const char *cluster, int64_t remoteId) {
    if (!cluster || !*cluster) return;
    if (remoteId == NO_JOB_ID)
        prtLine(tvqFormat("%s:%s\nREMOTEJOBID:-\n", key, cluster).c_str());
    else
        prtLine(tvqFormat("%s:%s\nREMOTEJOBID:%s\n", key, cluster, tvq_jobid2str(remoteId)).c_str());
}

} // namespace

void displayPortalRecord(struct jobInfoEnt *job, struct jobInfoHead *head) {
    if (!job) return;
    prtLine(tvqFormat("\n%s:%s", "JOBID", tvq_jobid2str(job->jobId)).c_str());
    prtLine(tvqFormat("\n%s:%s", "JOB_STATUS", get_status(job)).c_str());
    if (pendingOrPsusp(job)) {
        if (job->estStartTime != 0)
            prtLine(tvqFormat("\n%s:%llds", "PREDICTEDSTARTTIME", (long long)job->estStartTime).c_str());
        const struct estResults *est = job->estResults;
        if (est && est->estJobStartTime != 0 && (est->flag & 0x3)) {
            const char *key = (est->flag & 0x1) ? "SIMULATEDSTARTTIME" : "SIMULATEDBOUNDSTARTTIME";
            prtLine(tvqFormat("\n%s:%llds", key, (long long)est->estJobStartTime).c_str());
        }
    }
    predictedTimes(job);
    const float F = normalisingFactor(job);
    const int estimate = job->submit.runtimeEstimation;
    const int limit = job->submit.rLimits[TVQ_RLIMIT_RUN];
    if (estimate >= 0) prtLine(tvqFormat("\nESTIMATEDRUNTIME:%ds", divided(estimate, F)).c_str());
    if (job->runTime >= 0) prtLine(tvqFormat("\nRUNTIME:%ds", job->runTime).c_str());
    if (job->jobPriority > 0) prtLine(tvqFormat("\nJOBPRIORITY:%d", job->jobPriority).c_str());
    if (limit >= 0) prtLine(tvqFormat("\nRUNLIMIT:%ds", divided(limit, F)).c_str());
    if (pendingOrPsusp(job)) {
        struct {
            bool shown;
            int key;
            const char *fmt;
        } limits[] = {
            {(job->submit.options4 & OPT4_PLIMIT) != 0, EXT_PLIMIT, "\nPLIMIT:%lds"},
            {(job->submit.options4 & OPT4_EPLIMIT) != 0, EXT_EPLIMIT, "\nEPLIMIT:%lds"},
            {job->submit.submitExt != nullptr, EXT_EFF_PLIMIT, "\nEFFECTIVE_PLIMIT:%lds"},
            {job->submit.submitExt != nullptr, EXT_EFF_EPLIMIT, "\nEFFECTIVE_EPLIMIT:%lds"},
        };
        for (const auto &l : limits) {
            long v = l.shown ? extLimit(job, l.key) : 0;
            if (v > 0) prtLine(tvqFormat(l.fmt, v).c_str());
        }
    }
    usageLine(job);
    const int asked = job->submit.numProcessors, most = job->submit.maxNumProcessors;
    if (asked >= 2 || most >= 2) {
        if (asked == most)
            prtLine(tvqFormat("\nNUM_PROCESSORS:%d", asked).c_str());
        else
            prtLine(tvqFormat("\nNUM_PROCESSORS:%d - %d", asked, most).c_str());
    }
    if (job->runUsage.nthreads > 0) prtLine(tvqFormat("\nNTHREADS:%d", job->runUsage.nthreads).c_str());
    pidLine(job);
    reasonLine(job, head);
    hostUsageLine(job);
    fputs("\n", stdout);
    clusterLine("JOBEXECUTIONCLUSTER", job->dstCluster, job->dstJobId);
    clusterLine("JOBSOURCECLUSTER", job->srcCluster, job->srcJobId);
    if (job->status == JOB_STAT_EXIT && job->exitInfo != 0)
        prtLine(tvqFormat("EXIT_REASON:%s\n", exitInfo2Str(job->exitInfo)).c_str());
    fflush(stdout);
}
