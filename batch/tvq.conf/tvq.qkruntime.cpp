/* CPU and run limits with host specification, and the warning action and
 * time that are read right after them. */
#include "batch/tvq.conf/tvq.qkruntime.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// Turns the CPU limit, run limit and estimated runtime of a queue into seconds, finds the CPU
// factor of the host or model they refer to, and scales the limits by it; it also reads the job
// warning action and time. Words flow from limitWords through parseLimitAndSpec, then
// checkCpuLimit looks up the factor and scale applies it. One host spec is shared by the three
// limit keywords, and the first one given wins. The queue's default host spec must be read before
// the limits, which fall back on it. INT64_MAX marks a limit that is not set, and bad values are
// logged and skipped while a storage failure ends the step with QSTEP_FAIL.
const int64_t INF64 = INT64_MAX;
const int INF = 2147483647;
const char kQueues[] = "do_Queues";
// These index limits64 and defLimits64; the slots between them are not touched here.
const int kCpu = 0, kRun = 9;

/* The CPU factor of a working host record the name stands for. */
const hostInfoEnt *hostOf(const char *name) {
    if (numofhosts <= 0) return nullptr;
    char official[TQ_MAXHOSTNAMELEN + 1];
    // The given name is resolved first and the scan compares the official name, so a name that
    // does not resolve gives null even if a record is spelled the same way.
    const char *n = ns_getHostNameByName_(name, official, sizeof official);
    if (!n) return nullptr;
    for (int i = 0; i < numofhosts; i++)
        if (hosts[i] && hosts[i]->hostName && equalHost_(hosts[i]->hostName, official)) return hosts[i];
    return nullptr;
}

// Gives a pointer into info's own factor array, not a copy, so info must outlive its use. The
// match is exact, including case, and info must not be null.
const float *modelFactor(const tqInfo *info, const char *name) {
    for (int m = 0; m < info->nModels; m++)
        if (!strcmp(info->hostModels[m], name)) return &info->cpuFactor[m];
    return nullptr;
}

int stepDefaultHostSpec(queueSection *s) {
    const char *v = qkText(s, QK_DEFAULT_HOST_SPEC);
    if (!v) return QSTEP_KEEP;
    // The name is checked against models and hosts only when some option is set; with options 0
    // the text is stored as written.
    if (s->options && !modelFactor(s->info, v) && !hostOf(v)) {
        qkWarn(s, "Invalid value <%s> for %s; ignored", v, "DEFAULT_HOST_SPEC");
        return QSTEP_KEEP;
    }
    return qkCopy(s, &s->qp->defaultHostSpec, v) ? QSTEP_KEEP : QSTEP_FAIL;
}

/* The words of one limit keyword: default and maximum (each -1 or unset
 * when not given); false when storage ran out. */
bool limitWords(queueSection *s, int kw, int64_t *def, int64_t *max, char **specSoFar) {
    const char *v = qkText(s, kw);
    if (!v) return true;
    std::vector<std::string> words = tvqconf::blankWords(v);
    if (words.empty()) return true;
    const char *key = queueKeywordNames[kw];
    const bool one = kw == QK_ESTIMATED_RUNTIME;
    // ESTIMATED_RUNTIME takes a single word; the limits take up to two, the default and then the
    // maximum.
    size_t used = one ? 1 : std::min<size_t>(words.size(), 2);
    // A refused number stays -1, so the tests for >= 0 below leave the queue's earlier value in
    // place while a valid second word still counts.
    int64_t got[2] = {-1, -1};
    for (size_t i = 0; i < used; i++) {
        char *spec = nullptr;
        if (parseLimitAndSpec(words[i].c_str(), &got[i], &spec, *specSoFar, key, s->qp, s->fname, s->lineNum,
                              kQueues) < 0)
            return false;
        // The first spec found is handed to the caller, who must free it. A later word that
        // repeats the same spec yields its own copy, which is dropped here.
        if (spec && !*specSoFar)
            *specSoFar = spec;
        else
            free(spec);
    }
    if (words.size() > used) {
        std::string rest;
        for (size_t i = used; i < words.size(); i++)
            rest += (i > used ? " " : "") + words[i];
        qkWarn(s, "%s for queue has extra parameters: %s; These parameters will be ignored.", key,
               rest.c_str());
    }
    // A lone word is the maximum: "60" sets max to 3600 seconds and leaves the default alone,
    // while "10 60" sets default 600 and max 3600.
    if (used == 1) {
        if (got[0] >= 0) *max = got[0];
    } else {
        if (got[0] >= 0) *def = got[0];
        if (got[1] >= 0) *max = got[1];
    }
    return true;
}

/* Scales one limit by the factor; false when it no longer fits. */
bool scale(int64_t *limit, float factor) {
    if (*limit <= 0 || *limit == INF64) return true;
    // The product is rounded to the nearest second but never falls below 1, because 0 would be a
    // different limit: 10 seconds at factor 0.25 give 2.5 and become 3, and 2 seconds give 0.5 and
    // become 1. A product above 2^31 is refused with the limit unchanged.
    float product = (float)*limit * factor;
    if (product < 1.0f) {
        *limit = 1;
        return true;
    }
    if (product > 2147483648.0f) return false;
    *limit = (int64_t)(product + 0.5f);
    return true;
}

// Works in fixed order: read the three keywords, settle default against maximum, find a factor,
// hand the spec to the queue, then normalize or clear the limits. Each stage relies on the one
// before it.
int stepCpuAndRunLimits(queueSection *s) {
    queueInfoEnt *q = s->qp;
    char *spec = nullptr;
    /* Goes also when a word runs out of storage; kept, it is null. */
    struct SpecHeld {
        // Holds the address of spec rather than its value, so it frees whatever spec points to on
        // leaving, even after the fallbacks below have replaced it.
        char **p;
        ~SpecHeld() { free(*p); }
    } held{&spec};
    int64_t est = -1, unusedDef = INF64;
    // Reading order decides whose spec wins: with CPULIMIT 10/hostA and RUNLIMIT 20/hostB, hostB
    // is reported and ignored, but the 20 minutes still count.
    if (!limitWords(s, QK_CPULIMIT, &q->defLimits64[kCpu], &q->limits64[kCpu], &spec) ||
        !limitWords(s, QK_RUNLIMIT, &q->defLimits64[kRun], &q->limits64[kRun], &spec) ||
        !limitWords(s, QK_ESTIMATED_RUNTIME, &unusedDef, &est, &spec))
        return QSTEP_FAIL;
    // The estimate is kept in an int, so more seconds than that holds become -1, the same value as
    // no estimate.
    if (est >= 0) q->estimatedRuntime = est > INF ? -1 : (int)est;
    for (int idx : {kCpu, kRun}) {
        // Both values are still unscaled seconds here. A default of 7200 with a maximum of 3600 is
        // lowered to 3600; if either one is unset there is nothing to compare.
        if (q->defLimits64[idx] != INF64 && q->limits64[idx] != INF64 &&
            q->defLimits64[idx] > q->limits64[idx]) {
            const char *k = idx == kCpu ? "CPULIMIT" : "RUNLIMIT";
            qkWarnAt(
                s,
                "The default %s %lld should not be greater than the max %s %lld; ignoring the default %s and "
                "using max %s also as default %s",
                k, (long long)q->defLimits64[idx], k, (long long)q->limits64[idx], k, k, k);
            q->defLimits64[idx] = q->limits64[idx];
        }
    }

    float *factor = nullptr;
    auto tryFactor = [&](char **cand, int isDefault) {
        // Does nothing once factor is set, and on an unknown name frees the candidate and nulls
        // it, so the fallbacks can be tried one after another.
        checkCpuLimit(cand, &factor, isDefault, s->fname, s->lineNum, kQueues, s->info, s->options);
    };
    /* A spec that cannot be copied leaves the queue without factor; the
     * memory error then ends the read. */
    bool noMemory = false;
    auto copySpec = [&](const char *text) -> char * {
        char *c = strdup(text);
        if (!c) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "parseCpuAndRunLimit", "malloc",
                      (int)strlen(text) + 1);
            tvqerrno = TVQE_NO_MEM;
            noMemory = true;
        }
        return c;
    };
    tryFactor(&spec, 0);
    const bool normalize = s->options & QCONF_NORMALIZE;
    // From here on the fallbacks apply only when normalizing: first the queue's own default, then
    // the one from the parameters, then the fastest host.
    if (!factor && normalize && q->defaultHostSpec) {
        free(spec);
        spec = copySpec(q->defaultHostSpec);
        tryFactor(&spec, 0);
    }
    parameterInfo *params = paramHolder() ? paramHolder()->param : nullptr;
    if (!factor && !noMemory && normalize && params && params->defaultHostSpec) {
        free(spec);
        // A copy is needed because a failed lookup frees both the candidate and the parameter's
        // own text; sharing one pointer would free it twice.
        spec = copySpec(params->defaultHostSpec);
        tryFactor(&spec, 1);
    }
    if (!factor && !spec && !noMemory && normalize && (s->options & QCONF_FASTEST_HOST)) {
        // The scan runs only while no fastest host is known; maxHName and maxFactor keep the
        // result for later queues. maxHName borrows the name from the host record and must not be
        // freed.
        if (!maxHName) {
            /* A host whose model gave no factor holds the unset value, which
             * is no speed. */
            for (int i = 0; i < numofhosts; i++)
                if (hosts[i] && hosts[i]->hostName && hosts[i]->cpuFactor > maxFactor &&
                    hosts[i]->cpuFactor < CONF_INFINIT_FLOAT) {
                    maxFactor = hosts[i]->cpuFactor;
                    maxHName = hosts[i]->hostName;
                }
        }
        // The factor is set only if the name could be copied, so a queue never has this factor
        // without its host spec.
        if (maxHName && (spec = copySpec(maxHName))) factor = &maxFactor;
    }
    if (spec) {
        free(q->hostSpec);
        q->hostSpec = spec;
        // The queue owns the text now; without this reset, held would free it on return.
        spec = nullptr;
    }

    if (!(s->options & QCONF_KEEP_LIMITS)) {
        if (!factor) {
            // Without a factor the limits cannot be related to any host, so all four are dropped
            // along with the estimate. This also happens with options 0, since checkCpuLimit then
            // looks nothing up.
            q->limits64[kCpu] = q->defLimits64[kCpu] = q->limits64[kRun] = q->defLimits64[kRun] = INF64;
            q->estimatedRuntime = -1;
        } else if (s->options & QCONF_NORMALIZE) {
            struct {
                int64_t *limit;
                const char *fmt;
            } rows[] = {
                {&q->limits64[kCpu],
                 "The max CPULIMIT(%lld) multiplied by CPUFACTOR(%.1f) cannot exceed %d; ignored"},
                {&q->defLimits64[kCpu],
                 "The default CPULIMIT(%lld) multiplied by CPUFACTOR(%.1f) cannot exceed %d; ignored"},
                {&q->limits64[kRun],
                 "The max RUNLIMIT(%lld) multiplied by CPUFACTOR(%.1f) cannot exceed %d; ignored"},
                {&q->defLimits64[kRun],
                 "The default RUNLIMIT(%lld) multiplied by CPUFACTOR(%.1f) cannot exceed %d; ignored"},
            };
            // Each limit is scaled on its own, so one that grows too large is unset with its own
            // message and the others stay. With factor 2, a maximum of 3600 seconds becomes 7200.
            for (auto &r : rows) {
                // Taken in advance because the limit is overwritten with the unset value before
                // the message is written.
                int64_t minutes = *r.limit / 60;
                if (!scale(r.limit, *factor)) {
                    *r.limit = INF64;
                    qkWarnAt(s, r.fmt, (long long)minutes, (double)*factor, RUNTIME_MAX_MINUTES);
                }
            }
            if (q->estimatedRuntime > 0 && q->estimatedRuntime != INF) {
                float product = (float)q->estimatedRuntime * *factor;
                if (product >= 1.0f && product + 0.5f > 2147483648.0f) {
                    qkWarnAt(
                        s,
                        "The ESTIMATED_RUNTIME(%d) multiplied by CPUFACTOR(%.1f) cannot exceed %d. Ignoring.",
                        q->estimatedRuntime / 60, (double)*factor, RUNTIME_MAX_MINUTES);
                    q->estimatedRuntime = -1;
                }
            }
        }
    }
    // Comes after normalization, so a run limit already dropped above does not bring a second
    // warning.
    if (qkIsNqs(s) && q->limits64[kRun] != INF64) {
        q->limits64[kRun] = q->defLimits64[kRun] = INF64;
        qkWarn(s, "RUNLIMIT cannot be specified for an NQS queue; ignored");
    }
    return QSTEP_KEEP;
}

int stepWarningAction(queueSection *s) {
    const char *v = qkText(s, QK_JOB_WARNING_ACTION);
    if (!v) return QSTEP_KEEP;
    // Kept so that the message shows the value with its leading blanks, as it was given.
    const char *written = v;
    while (*v == ' ' || *v == '\t')
        v++;
    char *action = parseWarningAction(v);
    // A null result counts as a failure only if text remains after the blanks; a blank value
    // leaves the setting as it was.
    if (!action) return *v ? QSTEP_FAIL : QSTEP_KEEP;
    if (getSigVal(action) < 0) {
        free(action);
        tq_syslog(LOG_ERR,
                  "%s: File %s in section Queue at line %d: Value <%s> of %s is an invalid signal; ignored.",
                  "parseWarnActCmd", s->fname, *s->lineNum, written, "JOB_WARN_ACTION");
        tvqerrno = TVQE_CONF_WARNING;
        return QSTEP_KEEP;
    }
    // The previous action is released only now, after the new one has passed the signal check, so
    // a refused value leaves it in force.
    free(s->qp->jobWarningAction);
    s->qp->jobWarningAction = action;
    return QSTEP_KEEP;
}

int stepWarningTime(queueSection *s) {
    const char *v = qkText(s, QK_JOB_ACTION_WARNING_TIME);
    if (!v) return QSTEP_KEEP;
    int n = parseWarningPeriod(v);
    if (n < 1) {
        tq_syslog(
            LOG_ERR,
            "%s: File %s in section Queue at line %d: Value <%s> of %s can't be converted to a positive "
            "integer between 1 and %d; ignored.",
            "parseWarnPeriod", s->fname, *s->lineNum, v, "JOB_WARN_TIME_PERIOD", RUNTIME_MAX_MINUTES);
        tvqerrno = TVQE_CONF_WARNING;
        // Unlike a refused action, a refused time overwrites the field: it becomes -1 instead of
        // keeping the earlier period.
        n = -1;
    }
    s->qp->jobWarningTimePeriod = n;
    return QSTEP_KEEP;
}

// Step 400 has to come before 410, because the limits fall back on the defaultHostSpec it stores.
const queueKeyStep kSteps[] = {
    {400, stepDefaultHostSpec},
    {410, stepCpuAndRunLimits},
    {500, stepWarningAction},
    {510, stepWarningTime},
};

} // namespace

const struct queueKeySteps queueStepsRunTime = {(int)(sizeof kSteps / sizeof kSteps[0]), kSteps};

namespace {

// Reads one word of the form [hours:]minutes[/spec] into seconds: "1:30/hostA" gives spec hostA
// and (1 * 60 + 30) * 60 = 5400. A bad number is logged, sets the limit to -1 and still returns 0,
// so the caller can go on with the next word.
int limitAndSpec(const char *word, int64_t *limit, char **spec, const char *specSoFar, const char *keyword,
                 const char *fname, const int *lineNum, const char *func) {
    std::string number = word;
    size_t slash = number.find('/');
    if (slash != std::string::npos) {
        std::string mine = number.substr(slash + 1);
        number.erase(slash);
        // Only a differing spec is refused, and only the spec: the number in front of the slash is
        // still parsed.
        if (specSoFar && mine != specSoFar) {
            tq_syslog(LOG_ERR,
                      "%s: File %s in section Queue at line %d: host_spec for %s is multiply defined; "
                      "ignoring <%s> "
                      "and retaining last host_spec <%s>",
                      func, fname, *lineNum, keyword, mine.c_str(), specSoFar);
            tvqerrno = TVQE_CONF_WARNING;
        } else {
            *spec = strdup(mine.c_str());
        }
    }
    // Each side of the colon is checked alone against the same range, so the minutes are not held
    // below 60: 1:90 gives 9000 seconds.
    auto part = [&](const std::string &text, int *out) {
        *out = my_atoi(text.c_str(), RUNTIME_MAX_MINUTES + 1, -1);
        if (*out != TQ_ATOI_FAIL) return true;
        tq_syslog(LOG_ERR,
                  "%s: File %s in section Queue at line %d: Value <%s> of %s is not an integer between 0 and "
                  "%d; ignored.",
                  func, fname, *lineNum, text.c_str(), keyword, RUNTIME_MAX_MINUTES);
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    };
    size_t colon = number.find(':');
    int first = 0, minutes = 0;
    if (!part(number.substr(0, colon), &first)) {
        *limit = -1;
        return 0;
    }
    if (colon == std::string::npos) {
        *limit = (int64_t)first * 60;
        return 0;
    }
    if (!part(number.substr(colon + 1), &minutes)) {
        *limit = -1;
        return 0;
    }
    *limit = ((int64_t)first * 60 + minutes) * 60;
    return 0;
}

} // namespace

// Returns 0 even for a refused number and -1 only for a null word or lack of storage, so callers
// can treat a negative result as the end of the read. On entry *spec must be null or heap text,
// because it is freed first; afterwards the caller owns what it holds.
int parseLimitAndSpec(const char *word, int64_t *limit, char **spec, const char *specSoFar,
                      const char *keyword, struct queueInfoEnt *qp, const char *fname, const int *lineNum,
                      const char *func) {
    (void)qp;
    if (!word) return -1;
    free(*spec);
    *spec = nullptr;
    return tq_onNoMemory(
        [&] { return limitAndSpec(word, limit, spec, specSoFar, keyword, fname, lineNum, func); },
        [&] {
            // The spec may already have been copied when a later string ran out of storage, so it
            // is released here and the caller gets no partial result.
            free(*spec);
            *spec = nullptr;
            *limit = -1;
            tq_syslog(LOG_ERR, "%s: malloc() failed, %m.", func);
            tvqerrno = TVQE_NO_MEM;
            return -1;
        });
}

// Looks up the factor for *spec and either points *factor at it, leaving the spec alone, or logs
// the name, frees it and nulls *spec. With a factor already found or options 0 it returns at once
// and the spec stays unchecked.
void checkCpuLimit(char **spec, float **factor, int isDefault, const char *fname, const int *lineNum,
                   const char *func, const struct tqInfo *info, int options) {
    if (!spec || !*spec || !factor || *factor || options == 0) return;
    // Models are tried before hosts, so a name that is both takes the model's factor and needs no
    // name lookup.
    const float *f = info ? modelFactor(info, *spec) : nullptr;
    if (!f)
        if (const hostInfoEnt *h = hostOf(*spec)) f = &h->cpuFactor;
    if (f) {
        *factor = const_cast<float *>(f);
        return;
    }
    if (isDefault) {
        tq_syslog(LOG_ERR,
                  "%s: File %s in section Queue end at line %d: Invalid DEFAULT_HOST_SPEC <%s>; ignored",
                  func, fname, *lineNum, *spec);
        // The invalid default is removed from the shared parameters, so later queues do not try it
        // and report it again.
        if (paramConf *holder = paramHolder(); holder && holder->param) {
            free(holder->param->defaultHostSpec);
            holder->param->defaultHostSpec = nullptr;
        }
    } else {
        tq_syslog(LOG_ERR, "%s: File %s in section Queue end at line %d: Invalid host_spec <%s>; ignored",
                  func, fname, *lineNum, *spec);
    }
    tvqerrno = TVQE_CONF_WARNING;
    free(*spec);
    *spec = nullptr;
}
