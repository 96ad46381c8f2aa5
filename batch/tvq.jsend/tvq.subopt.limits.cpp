/* The handlers of the resource limits: memory and count limits, run and CPU
 * time limits and the run time estimate. */
#include <ctype.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.jsend/tvq.cmdhelp.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.jobaff.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "batch/tvq.jsend/tvq.subopt.int.h"

namespace subopt {

const char *const limitNames[TVQ_SUB_NLIMITS] = {
    "CPULIMIT", "FILELIMIT", "DATALIMIT", "STACKLIMIT", "CORELIMIT",    "MEMLIMIT",
    "",         "",          "SWAPLIMIT", "RUNLIMIT",   "PROCESSLIMIT", "THREADLIMIT"};

static bool limitSet(const submit *q, int i) {
    return q->rLimits[i] != -1 || q->rLimits64[i] != -1;
}

int hMemLimit(Ctx &c, const OptRow &r) {
    int i = r.limit;
    submit *q = c.req;
    if (limitSet(q, i)) return 0;
    std::string v = c.value;
    if (i == 5) {
        bool hard = v.size() > 1 && v.back() == '!';
        if (hard) v.pop_back();
        if ((hard ? enableJobHardMemoryLimit(&q->submitExt) : disableJobHardMemoryLimit(&q->submitExt)) != 0)
            return batchErr(c, TVQE_NO_MEM, nullptr);
    }
    int minimum = i == 4 ? 0 : 1;
    if (isint_(v.c_str()) && atoi(v.c_str()) >= minimum) {
        q->rLimits[i] = atoi(v.c_str());
        return 0;
    }
    if (islongint_(v.c_str())) {
        q->rLimits64[i] = strtoll(v.c_str(), nullptr, 10);
        if (q->rLimits64[i] > 0) return 0;
    }
    int64_t conv = convCustomizedUnit4Limit64(v.c_str(), i == 1 ? 1 : 0);
    if (conv < 0) {
        q->rLimits64[i] = -1;
        return say(
            c,
            "%s value <%s> is not valid. Limit must be a positive integer. You can use the following units "
            "for the limit: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or Z)",
            limitNames[i], c.value);
    }
    if (conv < 2147483648LL) {
        q->rLimits[i] = (int)conv;
        q->rLimits64[i] = -1;
    } else {
        q->rLimits64[i] = conv;
    }
    return 0;
}

int hCountLimit(Ctx &c, const OptRow &r) {
    int i = r.limit;
    if (limitSet(c.req, i)) return 0;
    if (!isint_(c.value) || atoi(c.value) < 1) {
        if (i == 10) return say(c, "%s: PROCESSLIMIT value should be a positive integer", c.value);
        return say(c, "%s: THREADLIMIT value should be a positive integer\n", c.value);
    }
    c.req->rLimits[i] = atoi(c.value);
    return 0;
}

/* The normalising host of a CPU or run time: one name per record. */
static int applyHostSpec(Ctx &c, const char *host) {
    submit *q = c.req;
    q->options |= SUB_HOST_SPEC;
    if (q->hostSpec && strcmp(q->hostSpec, host) != 0)
        return say(c, "More than one host_spec is specified: <%s> and <%s>", q->hostSpec, host);
    /* The name lies inside the value, which outlives the record's use. */
    if (!q->hostSpec) q->hostSpec = const_cast<char *>(host);
    return 0;
}

const char hostNotAllowed[] =
    "%s: Host specification is not allowed for -We+ or -Wep. Execution host specification will be used";

/* How a time value treats its "/host" part. */
enum HostPart {
    HOST_TAKEN,        /* "/host" names the normalising host; a bare "/" is dropped */
    HOST_TAKEN_STRICT, /* the same, but a bare "/" makes the time bad */
    HOST_REFUSED       /* a "/host" is refused */
};

/* "[hours:]minutes[/host]" in minutes; -1 after a message.  what names the
 * figure in the messages. */
static long long readRunTime(Ctx &c, const char *what, HostPart hostPart) {
    std::string v = c.value;
    size_t slash = v.find('/');
    if (slash != std::string::npos && slash + 1 < v.size()) {
        if (hostPart == HOST_REFUSED) {
            say(c, hostNotAllowed, c.value);
            return -1;
        }
        if (applyHostSpec(c, c.value + slash + 1)) return -1;
        v.resize(slash);
    } else if (slash != std::string::npos && hostPart != HOST_TAKEN_STRICT) {
        v.resize(slash);
    }
    size_t colon = v.find(':');
    std::string h = colon == std::string::npos ? "0" : v.substr(0, colon);
    std::string m = colon == std::string::npos ? v : v.substr(colon + 1);
    if (!isint_(h.c_str()) || !isint_(m.c_str()) || atoll(h.c_str()) < 0 || atoll(m.c_str()) < 0) {
        say(c, "%s: Bad %s specification", c.value, what);
        return -1;
    }
    long long total = atoll(h.c_str()) * 60 + atoll(m.c_str());
    if (total * 60 >= 2147483648LL) {
        say(c, "%s: %s value is too big", c.value, what);
        return -1;
    }
    return total;
}

int hTimeLimit(Ctx &c, const OptRow &r) {
    int i = r.limit;
    if (c.req->rLimits[i] != -1) return 0;
    long long minutes =
        i == 0 ? readRunTime(c, "CPULIMIT", HOST_TAKEN) : readRunTime(c, "RUNLIMIT", HOST_TAKEN_STRICT);
    if (minutes < 0) return -1;
    c.req->rLimits[i] = (int)(minutes * 60);
    return 0;
}

/* A completion percentage "N[.d[d]]", 0 < N.dd <= 100, packed as N * 2^24
 * plus hundredths; -1 after a message. */
static long long readPercentage(Ctx &c) {
    const char *v = c.value;
    const char *slash = strchr(v, '/');
    if (slash && slash[1]) {
        say(c, hostNotAllowed, v);
        return -1;
    }
    const char *dot = strchr(v, '.');
    std::string whole = dot ? std::string(v, (size_t)(dot - v)) : v;
    std::string frac = dot ? dot + 1 : "";
    bool good = isdigitstr_(whole.c_str()) && isint_(whole.c_str()) && (!dot || isdigitstr_(frac.c_str()));
    if (good && frac.size() > 2) {
        say(c, "%s: More than 2 digits after the decimal point", v);
        return -1;
    }
    if (!good) {
        if (strchr(v, '%'))
            say(c, "%s: Do not include the '%%' symbol when running jamend -Wep", v);
        else
            say(c, "%s: Bad percentage specification", v);
        return -1;
    }
    long long n = atoll(whole.c_str());
    long long hundredths = frac.empty() ? 0 : frac.size() == 1 ? (frac[0] - '0') * 10 : atoll(frac.c_str());
    if (n * 100 + hundredths <= 0 || n * 100 + hundredths > 10000) {
        say(c, "%s: Completion percentage must be a value greater than 0 and less than or equal to 100", v);
        return -1;
    }
    return n * (1LL << 24) + hundredths;
}

/* -We (minutes, may name a host), -We+ (minutes to add) and -Wep (a
 * completion percentage); the last two come from the modification
 * vocabulary. */
int hRunEstimate(Ctx &c, const OptRow &r) {
    if (c.modify && c.weForms++)
        return say(c, "You must use only one of -We, -We+, or -Wep to modify estimated run time");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    long long estimate;
    if (r.extKey == SUB3_RUNTIME_ESTIMATION_PERC) {
        estimate = readPercentage(c);
    } else {
        long long minutes =
            readRunTime(c, "RUNTIME", r.extKey == SUB3_RUNTIME_ESTIMATION_ACC ? HOST_REFUSED : HOST_TAKEN);
        estimate = minutes < 0 ? -1 : minutes * 60;
    }
    if (estimate < 0) return -1;
    c.req->options3 |= (int)(SUB3_RUNTIME_ESTIMATION | (unsigned)r.extKey);
    c.req->runtimeEstimation = (int)estimate;
    return 0;
}

} // namespace subopt
