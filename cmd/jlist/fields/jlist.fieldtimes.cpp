/* Renderers of the job field table for points in time, durations, CPU
 * time and the run-time columns that scale by CPU factors. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/fields/jlist.fieldutil.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.seam.h"

using jlfield::durationText;
using jlfield::pending;
using jlfield::putEmpty;
using jlfield::putText;

namespace {

const int LIMIT_RUN = 9;
const int OPT2_WARNING_TIME = 0x2000;
const int OPT4_PLIMIT = 0x2000000, OPT4_EPLIMIT = 0x4000000;
const int EXT_ABS_RUNLIMIT = 1021;
const int EXT_PLIMIT = 1030, EXT_EPLIMIT = 1031, EXT_EFF_PLIMIT = 1032, EXT_EFF_EPLIMIT = 1033;
const int STAT_WAIT = 0x200;
const char *const PLACEHOLDER = "   -   ";

int putTimeIf(bool shown, time_t t, char *buf, int size) {
    return shown ? jlfield::putTimeText(t, buf, size) : putEmpty(buf, size);
}

/* A duration in seconds: the plain text, or the clock form. */
int putDuration(long long seconds, const std::string &plain, char *buf, int size) {
    return putText(durationText(seconds, plain), buf, size);
}

/* The value under an extension key as a number; false when it is missing
 * or no number. */
bool extNumber(const struct jobInfoEnt *job, int key, long long *out) {
    const char *v = get_pairFromSubmit_ext(job->submit.submitExt, key);
    if (!v || !*v) return false;
    char *end = nullptr;
    long long n = strtoll(v, &end, 10);
    if (end == v) return false;
    *out = n;
    return true;
}

int putExtLimit(const struct jobInfoEnt *job, int key, char *buf, int size) {
    long long v = 0;
    if (!extNumber(job, key, &v) || v < 1) return putEmpty(buf, size);
    return putDuration(v, std::to_string(v), buf, size);
}

int putRemain(long long limit, long long used, char *buf, int size) {
    long long r = limit - used;
    if (r >= 0) return putDuration(r, std::to_string(r), buf, size);
    unsigned long long a = 0ULL - (unsigned long long)r;
    long long shownAbs = a > (unsigned long long)LLONG_MAX ? LLONG_MAX : (long long)a;
    return putText("-" + durationText(shownAbs, std::to_string(a)), buf, size);
}

/* The CPU factor of the first execution host, 1 where it does not apply.
 * With hostSpecOnly, only when that host is the job's host specification. */
float firstHostFactor(const struct jobInfoEnt *job, bool hostSpecOnly) {
    if (isServGridBroker || !(cpuFactor > 0) || pending(job)) return 1.0f;
    char **hosts = nullptr;
    int count = 0;
    if (getExHosts(const_cast<struct jobInfoEnt *>(job), &hosts, &count) != 0 || count < 1 || !hosts ||
        !hosts[0] || strcmp(hosts[0], "lost_and_found") == 0)
        return 1.0f;
    std::string name = hosts[0];
    name.resize(name.find('@') == std::string::npos ? name.size() : name.find('@'));
    if (hostSpecOnly && !(job->submit.hostSpec &&
                          (name == job->submit.hostSpec || strcmp(hosts[0], job->submit.hostSpec) == 0)))
        return 1.0f;
    float *f = jlistOps.getCpuFactor ? jlistOps.getCpuFactor(name.c_str(), 1) : nullptr;
    return f ? *f : 1.0f;
}

std::string getDoneTimeFlex(const struct jobInfoEnt *job, int E, int L) {
    time_t T = 0;
    if (job->status & (JOB_STAT_EXIT | JOB_STAT_DONE)) {
        T = job->finishTime;
    } else {
        if (!(job->status & JOB_STAT_RUN) || (job->status & STAT_WAIT)) return PLACEHOLDER;
        if (E > 0 && (L < 0 || E <= L))
            T = jlfield::addSeconds(job->startTime, E);
        else if (L > 0)
            T = jlfield::addSeconds(job->startTime, L);
        else
            return PLACEHOLDER;
    }
    if (T <= 0) return PLACEHOLDER;
    std::string t = jlfield::timeText(T);
    int R = job->runTime;
    if ((E <= 0 && L <= 0) || R < 0) return t;
    if (R <= E && (L < 0 || E < L)) return t + " E";
    if (R <= L && (E < 0 || E >= L)) return t + " L";
    if (R > E && E > 0) return t + " X";
    return t;
}

} // namespace

int getValue_estimatedStartTime(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putTimeIf(j->estStartTime != 0 && pending(j), j->estStartTime, b, n) : putEmpty(b, n);
}
int getValue_estimatedSimStartTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !j->estResults) return putEmpty(b, n);
    const struct estResults *e = j->estResults;
    return putTimeIf((e->flag & 1) && e->estJobStartTime >= 1 && pending(j), e->estJobStartTime, b, n);
}
int getValue_specifiedStartTime(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putTimeIf(j->submit.beginTime >= 1, j->submit.beginTime, b, n) : putEmpty(b, n);
}
int getValue_specifiedTerminateTime(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putTimeIf(j->submit.termTime >= 1, j->submit.termTime, b, n) : putEmpty(b, n);
}
int getValue_forwardTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putTimeIf(j->fwdTime != 0 && j->dstCluster && *j->dstCluster, j->fwdTime, b, n);
}
int getValue_planStartTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !(j->ext.flag & EXTJOBINFO_PLANNED) || j->ext.futureAlloc.allocStartTime < 1)
        return putEmpty(b, n);
    time_t t = j->ext.futureAlloc.allocStartTime;
    struct tm tmv;
    char text[128];
    if (!localtime_r(&t, &tmv) || strftime(text, sizeof text, "%a %b %d %T %Y", &tmv) == 0)
        return putEmpty(b, n);
    return putText(text, b, n);
}

int getValue_finishTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    int E = -1, L = -1;
    convertRunTime(j, &E, &L);
    std::string s = getDoneTimeFlex(j, E, L);
    return s == PLACEHOLDER ? putEmpty(b, n) : putText(s, b, n);
}

int getValue_ependtime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !trackEligiblePendInfo) return putEmpty(b, n);
    long long d = (long long)j->pendTime - j->ineligiblePendTime;
    return putDuration(d, std::to_string(d), b, n);
}
int getValue_ipendtime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !trackEligiblePendInfo) return putEmpty(b, n);
    return putDuration(j->ineligiblePendTime, std::to_string(j->ineligiblePendTime), b, n);
}

namespace {
bool usageState(int s) {
    return jlfield::runningStatus(s) || jlfield::finishedStatus(s);
}
} // namespace

int getValue_ruUtime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !usageState(j->status) || j->runUsage.utime < 0) return putEmpty(b, n);
    return putDuration(j->runUsage.utime, std::to_string(j->runUsage.utime), b, n);
}
int getValue_ruStime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !usageState(j->status) || j->runUsage.stime < 0) return putEmpty(b, n);
    return putDuration(j->runUsage.stime, std::to_string(j->runUsage.stime), b, n);
}

int getValue_actionWarningTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !(j->submit.options2 & OPT2_WARNING_TIME)) return putEmpty(b, n);
    int s = j->submit.warningTimePeriod;
    return putDuration(s, std::to_string(s / 60) + " minute(s)", b, n);
}

int getValue_effectivePlimit(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putExtLimit(j, EXT_EFF_PLIMIT, b, n) : putEmpty(b, n);
}
int getValue_effectiveEplimit(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putExtLimit(j, EXT_EFF_EPLIMIT, b, n) : putEmpty(b, n);
}
int getValue_plimit(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !(j->submit.options4 & OPT4_PLIMIT)) return putEmpty(b, n);
    return putExtLimit(j, EXT_PLIMIT, b, n);
}
int getValue_eplimit(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !(j->submit.options4 & OPT4_EPLIMIT)) return putEmpty(b, n);
    return putExtLimit(j, EXT_EPLIMIT, b, n);
}
int getValue_plimitRemain(const struct jobInfoEnt *j, char *b, int n) {
    long long v = 0;
    if (!j || !extNumber(j, EXT_EFF_PLIMIT, &v) || v == 0) return putEmpty(b, n);
    return putRemain(v, j->pendTime, b, n);
}
int getValue_eplimitRemain(const struct jobInfoEnt *j, char *b, int n) {
    long long v = 0;
    if (!j || !extNumber(j, EXT_EFF_EPLIMIT, &v) || v == 0) return putEmpty(b, n);
    return putRemain(v, (long long)j->pendTime - j->ineligiblePendTime, b, n);
}

int getValue_estimatedRunTime(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || j->submit.runtimeEstimation < 0) return putEmpty(b, n);
    float f = firstHostFactor(j, false);
    if (f == 0.0f || !isfinite(f)) return putEmpty(b, n);
    double v = (double)j->submit.runtimeEstimation / (double)f;
    long long d = fabs(v) < 9.2e18 ? (long long)v : 0;
    return putDuration(d, std::to_string(d), b, n);
}

int getValue_runtimelimit(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || j->submit.rLimits[LIMIT_RUN] < 1) return putEmpty(b, n);
    float f = firstHostFactor(j, true);
    /* A factor of 0 (or a broken one) from the cluster would divide by
     * zero; the limit is then shown as it stands. */
    if (!(f > 0) || !isfinite(f)) f = 1.0f;
    double limit = (double)j->submit.rLimits[LIMIT_RUN] / (double)f;
    std::string s =
        jlfield::clockForm() ? jlfield::clockText((long long)limit) : tvqFormat("%1.1f", limit / 60.0);
    const char *abs = get_pairFromSubmit_ext(j->submit.submitExt, EXT_ABS_RUNLIMIT);
    if (j->submit.hostSpec && *j->submit.hostSpec && abs && strcmp(abs, "N") == 0)
        s += "/" + std::string(j->submit.hostSpec);
    return putText(s, b, n);
}

int getValue_cpuUsed(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    double cpu = j->cpuFactor;
    if (cpuFactor > 0 && cpu > 0) {
        float F = firstHostFactor(j, true);
        if (j->numHostRusage > 0 && j->hostRusage) {
            /* Each host's share in its own factor; the record stays as the
             * master sent it, since other columns read the same usage. */
            double sum = 0;
            for (int i = 0; i < j->numHostRusage; i++) {
                const struct hRusage &h = j->hostRusage[i];
                float *hf = (h.hostName && jlistOps.tq_gethostfactor) ? jlistOps.tq_gethostfactor(h.hostName)
                                                                      : nullptr;
                double scale = (double)(hf ? *hf : F) / (double)cpuFactor;
                sum += trunc((double)h.utime * scale) + trunc((double)h.stime * scale);
            }
            cpu = sum;
        } else {
            cpu = cpu * (double)F / (double)cpuFactor;
        }
    }
    bool finished = jlfield::finishedStatus(j->status);
    if (finished && j->numExHosts > 0 && cpu >= 0.0001) {
        if (jlfield::clockForm()) return putText(convertTimeFormat_float(cpu), b, n);
        return putText(tvqFormat("%1.1f second(s)", cpu), b, n);
    }
    if (finished || jlfield::runningStatus(j->status)) {
        int64_t u = j->runUsage.utime, s = j->runUsage.stime;
        if (u == 0 && s == 0) return putEmpty(b, n);
        long long t = (long long)((uint64_t)u + (uint64_t)s);
        return putDuration(t, std::to_string(t) + " second(s)", b, n);
    }
    return putEmpty(b, n);
}
