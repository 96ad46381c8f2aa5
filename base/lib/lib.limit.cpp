/*
 * Converts resource limits between the native rlimit records and the four 32-bit halves of a
 * tavLimit, and wraps three calls of a job container library loaded at run time. Encoding goes
 * through split and decoding through join, which agree on one pair of halves for unlimited. The
 * job functions share one process-wide Pagg record, and each runs initPAGGHandler before it looks
 * at a function pointer, so callers need no set-up call.
 */
#include "base/lib/lib.limit.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"

namespace {

// Joined, the pair reads 0x7fffffffffffffff, so a finite limit of exactly that value is taken for
// unlimited too.
const int32_t kInfLow = -1;
const int32_t kInfHigh = 0x7fffffff;

// 5368709120 (0x140000000) becomes low 1073741824 and high 1; a low half with its top bit set
// comes out negative.
void split(uint64_t v, bool unlimited, int *low, int *high) {
    // Infinity needs its own flag: on Linux it is all ones, which would split into -1 and -1
    // instead of the portable pair.
    if (unlimited) {
        *low = kInfLow;
        *high = kInfHigh;
        return;
    }
    *low = (int)(uint32_t)v;
    *high = (int)(uint32_t)(v >> 32);
}

/* The 64-bit value of two halves; nullopt-like flag for unlimited. */
uint64_t join(int low, int high, bool *unlimited) {
    *unlimited = low == kInfLow && high == kInfHigh;
    // Both halves pass through uint32_t because a negative low half would otherwise be
    // sign-extended over the high one: low -1 with high 0 must give 4294967295.
    return ((uint64_t)(uint32_t)high << 32) | (uint32_t)low;
}

bool openFiles(int limit) {
    return limit == TQ_LIMIT_NOFILE || limit == TQ_LIMIT_OPEN_MAX;
}

/* The native form shows each value in decimal and the low 32 bits of it
 * in hexadecimal; the 64-bit form shows all 64 bits. */
template <typename T> void trace(const char *fn, int limit, T cur, T max, const tavLimit *l, bool wide) {
    if (!(logclass & LC_TRACE)) return;
    if (wide)
        tq_syslog(
            LOG_DEBUG3,
            "%s: limit %d rlim_cur %lld %llx rlim_max %lld %llx curl %d %x curh %d %x maxl %d %x maxh %d "
            "%x rlim_inf %d %x\r",
            fn, limit, (long long)cur, (unsigned long long)cur, (long long)max, (unsigned long long)max,
            l->rlim_curl, (unsigned)l->rlim_curl, l->rlim_curh, (unsigned)l->rlim_curh, l->rlim_maxl,
            (unsigned)l->rlim_maxl, l->rlim_maxh, (unsigned)l->rlim_maxh, (int)RLIM_INFINITY,
            (unsigned)RLIM_INFINITY);
    else
        tq_syslog(LOG_DEBUG3,
                  "%s: limit %d rlim_cur %ld %x rlim_max %ld %x curl %d %x curh %d %x maxl %d %x maxh %d %x "
                  "rlim_inf %d %x\r",
                  fn, limit, (long)cur, (unsigned)cur, (long)max, (unsigned)max, l->rlim_curl,
                  (unsigned)l->rlim_curl, l->rlim_curh, (unsigned)l->rlim_curh, l->rlim_maxl,
                  (unsigned)l->rlim_maxl, l->rlim_maxh, (unsigned)l->rlim_maxh, (int)RLIM_INFINITY,
                  (unsigned)RLIM_INFINITY);
}

/* The two halves of each value into a native record; the open-file limits are lowered
 * to the ceiling. */
template <typename R, typename V>
void decode(const tavLimit *in, R *out, V inf, int limit, V ceiling, const char *fn, bool wide) {
    // A null record on either side leaves the output untouched and traces nothing.
    if (in == nullptr || out == nullptr) return;
    bool unlimited;
    uint64_t v = join(in->rlim_curl, in->rlim_curh, &unlimited);
    out->rlim_cur = unlimited ? inf : (V)v;
    v = join(in->rlim_maxl, in->rlim_maxh, &unlimited);
    out->rlim_max = unlimited ? inf : (V)v;
    // Runs after infinity has been filled in, so an unlimited open-file limit is lowered as well:
    // with a ceiling of 4096, unlimited and 100000 both become 4096, while 1000 stays.
    if (openFiles(limit)) {
        if (out->rlim_cur > ceiling) out->rlim_cur = ceiling;
        if (out->rlim_max > ceiling) out->rlim_max = ceiling;
    }
    trace(fn, limit, out->rlim_cur, out->rlim_max, in, wide);
}

struct Pagg {
    // Tells a load not yet attempted from one that failed; the handler is null in both cases.
    bool tried = false;
    paggHandler h = {nullptr, nullptr, nullptr, nullptr};
};

Pagg &pagg() {
    static Pagg p;
    return p;
}

} // namespace

void rlimitEncode_(tavLimit *out, const struct rlimit *in, int limit) {
    if (out == nullptr || in == nullptr) return;
    split(in->rlim_cur, in->rlim_cur == RLIM_INFINITY, &out->rlim_curl, &out->rlim_curh);
    split(in->rlim_max, in->rlim_max == RLIM_INFINITY, &out->rlim_maxl, &out->rlim_maxh);
    trace("rlimitEncode_", limit, in->rlim_cur, in->rlim_max, out, false);
}

void rlimitEncode64_(tavLimit *out, const struct rlimit64 *in, int limit) {
    if (out == nullptr || in == nullptr) return;
    split(in->rlim_cur, in->rlim_cur == RLIM64_INFINITY, &out->rlim_curl, &out->rlim_curh);
    split(in->rlim_max, in->rlim_max == RLIM64_INFINITY, &out->rlim_maxl, &out->rlim_maxh);
    trace("rlimitEncode64_", limit, in->rlim_cur, in->rlim_max, out, true);
}

void rlimitDecode_(const tavLimit *in, struct rlimit *out, int limit) {
    long sys = sysconf(_SC_OPEN_MAX);
    // sysconf returns -1 when it has no limit to report, and the floor covers that too: -1 and 256
    // give a ceiling of 1024, 65536 gives 65536.
    decode(in, out, (rlim_t)RLIM_INFINITY, limit, (rlim_t)(sys > 1024 ? sys : 1024), "rlimitDecode_", false);
}

void rlimitDecode64_(const tavLimit *in, struct rlimit64 *out, int limit) {
    long sys = sysconf(_SC_OPEN_MAX);
    // With no positive answer from sysconf the ceiling is infinity, which lowers nothing.
    decode(in, out, (rlim64_t)RLIM64_INFINITY, limit, sys > 0 ? (rlim64_t)sys : (rlim64_t)RLIM64_INFINITY,
           "rlimitDecode64_", true);
}

int getLimits(tavLimit limits[TQ_NLIMITS]) {
    if (limits == nullptr) return -1;
    // Everything starts as unlimited, since the table below has no entry for indexes 7, 9 and 11.
    for (int i = 0; i < TQ_NLIMITS; i++)
        limits[i] = {kInfLow, kInfHigh, kInfLow, kInfHigh};
    // Pairs each native resource with its portable index. The rows stand in reading order, not
    // index order, so the index must be taken from the row.
    static const struct {
        int resource;
        int index;
    } order[] = {{RLIMIT_CPU, 0},    {RLIMIT_FSIZE, 1}, {RLIMIT_DATA, 2}, {RLIMIT_STACK, 3}, {RLIMIT_CORE, 4},
                 {RLIMIT_NOFILE, 6}, {RLIMIT_AS, 8},    {RLIMIT_RSS, 5},  {RLIMIT_NPROC, 10}};
    for (const auto &o : order) {
        struct rlimit64 rl;
        // A failed read stops the loop: the entries encoded so far stay, the others remain
        // unlimited.
        if (getrlimit64((__rlimit_resource_t)o.resource, &rl) < 0) return -1;
        rlimitEncode64_(&limits[o.index], &rl, o.index);
    }
    return 0;
}

/* ---- Job containers ---- */

int initPAGGHandler(void) {
    static const char fn[] = "initPAGGHandler()";
    Pagg &p = pagg();
    if (p.tried) return p.h.handler != nullptr ? 0 : -1;
    // Set before the load, so that a failure is remembered and later calls return -1 without
    // searching for the library again.
    p.tried = true;
    p.h.handler = soOpen_(TQ_PAGG_LIBRARY);
    if (p.h.handler == nullptr) {
        if (logclass & LC_TRACE) {
            const char *why = soError_();
            tq_syslog(LOG_DEBUG, "%s dlopen %s failed <%s>", fn, TQ_PAGG_LIBRARY, why ? why : "not found");
        }
        return -1;
    }
    struct {
        const char *name;
        void **slot;
    } syms[] = {{"job_create", reinterpret_cast<void **>(&p.h.job_create)},
                {"job_getjid", reinterpret_cast<void **>(&p.h.job_getjid)},
                {"job_killjid", reinterpret_cast<void **>(&p.h.job_killjid)}};
    for (auto &s : syms) {
        *s.slot = soSym_(p.h.handler, s.name);
        // A missing function is only logged and the load still counts as successful; each wrapper
        // tests its own pointer, so one absent symbol disables one wrapper.
        if (*s.slot == nullptr) tq_syslog(LOG_WARNING, "%s: %s(%s) failed, %m.", fn, "dlsym", s.name);
    }
    return 0;
}

// Loads the library as a side effect when nothing has done so yet.
int isPAGGPresent(void) {
    return initPAGGHandler() == 0 ? 1 : 0;
}

// jid_t is unsigned, so the failure value is all ones: compare with (jid_t)-1, as a test for less
// than zero never holds.
jid_t createPAGGJob(char *tavUserName) {
    static const char fn[] = "createPAGGJob()";
    if (tavUserName == nullptr) {
        tq_syslog(LOG_ERR, "%s argument username is a null pointer", fn);
        return (jid_t)-1;
    }
    uid_t uid;
    if (getOSUid_(tavUserName, &uid) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "getOSUid_");
        return (jid_t)-1;
    }
    // The initialisation has to come first in this condition, because it fills the pointer tested
    // after it.
    if (initPAGGHandler() < 0 || pagg().h.job_create == nullptr) return (jid_t)-1;
    jid_t jid = pagg().h.job_create(0, uid, 0);
    if (jid == (jid_t)-1) tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "job_create");
    return jid;
}

jid_t getPAGGJob(pid_t pid) {
    static const char fn[] = "getPAGGJob";
    if (pid < 1) {
        tq_syslog(LOG_ERR, "%s pid<%d> is not valid", fn, (int)pid);
        return (jid_t)-1;
    }
    if (initPAGGHandler() < 0 || pagg().h.job_getjid == nullptr) return (jid_t)-1;
    jid_t jid = pagg().h.job_getjid(pid);
    // ENODATA and ESRCH are left out of the trace, yet the caller still receives -1 for them.
    if (jid == (jid_t)-1 && errno != ENODATA && errno != ESRCH && (logclass & LC_TRACE))
        tq_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fn, "job_getjid");
    return jid;
}

int killPAGGJob(jid_t jid, int sig) {
    static const char fn[] = "killPAGGJob()";
    if (initPAGGHandler() < 0 || pagg().h.job_killjid == nullptr) return -1;
    int rc = pagg().h.job_killjid(jid, sig);
    // By the convention of kill, signal 0 only probes for existence, so its failure is returned
    // without a trace line.
    if (rc == -1 && sig != 0 && (logclass & LC_TRACE))
        tq_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fn, "job_killjid");
    // The library call has already been made here; only its success is turned into -1, so a caller
    // sees SIGCONT fail either way.
    if (sig == SIGCONT && rc != -1) {
        if (logclass & LC_SIGNAL)
            tq_syslog(
                LOG_DEBUG,
                "%s: we know sending SIGCONT with job_killjid() doesn't work, override return code with "
                "failure",
                fn);
        return -1;
    }
    return rc;
}
