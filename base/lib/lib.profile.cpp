#include "base/lib/lib.profile.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"

namespace {

struct ThreadData {
    long tid = 0;
    std::vector<void *> stack;
    std::map<std::string, funcProfileData *> paths;
};

struct Profiler {
    bool enabled = false;
    pid_t pid = -1;
    int timeLevel = 5;
    int interval = 300;
    float threshold = 0.01f;
    int logLevel = LOG_INFO;
    profileLogFunc logfunc = tq_syslog;
    std::map<void *, std::string> names;
    std::map<long, std::unique_ptr<ThreadData>> threads;
    ThreadData *cache = nullptr;
    time_t periodStart = 0;
    long overCount = 0;
    double overR = 0, overU = 0, overS = 0; /* milliseconds */
};

/* Made in place, so that the first timed call cannot fail for want of
 * memory, and never destroyed, so that calls timed at exit still find it. */
Profiler &prof() {
    alignas(Profiler) static unsigned char room[sizeof(Profiler)];
    static Profiler *p = new (room) Profiler;
    return *p;
}

long currentTid() {
    return (long)syscall(SYS_gettid);
}

int64_t wallMicros() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (int64_t)tv.tv_sec * 1000000 + tv.tv_usec;
}

/* The profiler's own cost of one entry or exit. */
struct Overhead {
    int64_t w0;
    struct tms t0;
    Overhead() : w0(wallMicros()) { times(&t0); }
    ~Overhead() {
        struct tms t1;
        times(&t1);
        long hz = sysconf(_SC_CLK_TCK);
        Profiler &p = prof();
        p.overCount++;
        p.overR += (double)(wallMicros() - w0) / 1000.0;
        if (hz > 0) {
            p.overU += (double)(t1.tms_utime - t0.tms_utime) * 1000.0 / (double)hz;
            p.overS += (double)(t1.tms_stime - t0.tms_stime) * 1000.0 / (double)hz;
        }
    }
};

ThreadData *threadRecord(bool create) {
    Profiler &p = prof();
    long tid = currentTid();
    if (p.cache && p.cache->tid == tid) return p.cache;
    auto it = p.threads.find(tid);
    if (it == p.threads.end()) {
        if (!create) return nullptr;
        auto td = std::make_unique<ThreadData>();
        td->tid = tid;
        it = p.threads.emplace(tid, std::move(td)).first;
    }
    p.cache = it->second.get();
    return p.cache;
}

void account(funcProfileTime &t, int64_t v) {
    if (v < t.min) t.min = v;
    if (v > t.max) t.max = v;
    t.total += v;
}

void freePaths(std::map<std::string, funcProfileData *> &paths) {
    for (auto &kv : paths)
        freeFuncProfileData(kv.second);
    paths.clear();
}

const char *levelName(int level) {
    const char *n = convertInt2StrLogMask(level);
    return n ? n : "<unknown>";
}

/* Integer of 1 or more, the whole text. */
bool positive(const std::string &text, int *out) {
    char *end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 1 || v > 0x7fffffff) return false;
    *out = (int)v;
    return true;
}

} // namespace

void freeFuncProfileData(void *val) {
    funcProfileData *d = (funcProfileData *)val;
    if (d == nullptr) return;
    free(d->stack);
    free(d);
}

int funcProfile_enabled(void) {
    Profiler &p = prof();
    if (!p.enabled) return 0;
    if (getpid() != p.pid) {
        p.enabled = false;
        return 0;
    }
    return 1;
}

int funcProfile_parseConfig(const char *str, funcProfileParams *pParam, const char **msg) {
    static const char kParse[] = "cannot parse this expression";
    if (pParam == nullptr) return -1;
    memset(pParam, 0, sizeof *pParam);
    if (str == nullptr) {
        if (msg) *msg = kParse;
        return -1;
    }
    if (strcasecmp(str, "n") == 0) return 0;
    pParam->flags = FUNC_PROFILE_ENABLE;
    if (strcasecmp(str, "y") == 0) return 0;
    std::vector<std::string> words;
    std::string w;
    for (const char *c = str;; c++) {
        if (*c == '\0' || *c == '[' || *c == ']' || isspace((unsigned char)*c)) {
            if (!w.empty()) words.push_back(w);
            w.clear();
            if (*c == '\0') break;
        } else {
            w += *c;
        }
    }
    auto fail = [&](const char *text) {
        if (msg) *msg = text;
        return -1;
    };
    for (size_t i = 0; i < words.size(); i += 2) {
        if (i + 1 >= words.size()) return fail(kParse);
        const std::string &name = words[i], &value = words[i + 1];
        if (strcasecmp(name.c_str(), "TIME_LEVEL") == 0) {
            if (!positive(value, &pParam->timeLevel))
                return fail("TIME_LEVEL must be an integer greater than 0");
            pParam->flags |= FUNC_PROFILE_TIMELEVEL;
        } else if (strcasecmp(name.c_str(), "INTERVAL") == 0) {
            if (!positive(value, &pParam->interval))
                return fail("INTERVAL must be an integer (seconds) greater than 0");
            pParam->flags |= FUNC_PROFILE_INTERVAL;
        } else if (strcasecmp(name.c_str(), "THRESHOLD") == 0) {
            char *end = nullptr;
            double v = strtod(value.c_str(), &end);
            if (*end != '\0' || !(v >= 0.0 && v < 1.0))
                return fail("THRESHOLD must be a number less than 1.0, and no less than 0.0");
            pParam->threshold = (float)v;
            pParam->flags |= FUNC_PROFILE_THRESHOLD;
        } else if (strcasecmp(name.c_str(), "LOG_LEVEL") == 0) {
            if (parseLogLevel(value.c_str(), &pParam->logLevel) != 0)
                return fail("unknown value for LOG_LEVEL");
            pParam->flags |= FUNC_PROFILE_LOGLEVEL;
        } else {
            return fail(kParse);
        }
    }
    return 0;
}

int funcProfile_init(funcProfileParams *pParam) {
    static const char fn[] = "funcProfile_init";
    if (pParam == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: function called with NULL input", fn);
        return -1;
    }
    Profiler &p = prof();
    bool on = funcProfile_enabled();
    if (!(pParam->flags & FUNC_PROFILE_ENABLE) && !on) {
        tq_syslog(LOG_INFO, "%s: function profiler is not enabled", fn);
        return 0;
    }
    p.pid = getpid();
    if (pParam->flags & FUNC_PROFILE_ENABLE) {
        int f = pParam->flags;
        if (((f & FUNC_PROFILE_TIMELEVEL) && pParam->timeLevel < 0) ||
            ((f & FUNC_PROFILE_INTERVAL) && pParam->interval < 0) ||
            ((f & FUNC_PROFILE_THRESHOLD) && !(pParam->threshold >= 0.0f && pParam->threshold < 1.0f)))
            return -1;
        if (f & FUNC_PROFILE_TIMELEVEL) p.timeLevel = pParam->timeLevel;
        if (f & FUNC_PROFILE_INTERVAL) p.interval = pParam->interval;
        if (f & FUNC_PROFILE_THRESHOLD) p.threshold = pParam->threshold;
        if (f & FUNC_PROFILE_LOGLEVEL) p.logLevel = pParam->logLevel;
        if ((f & FUNC_PROFILE_LOGFUNC) && pParam->logfunc) p.logfunc = pParam->logfunc;
        if (!on) {
            p.names.clear();
            p.threads.clear();
            p.cache = nullptr;
            p.periodStart = time(nullptr);
            p.enabled = true;
            /* Without threads in this build there is no dump thread:
             * funcProfile_dump is called by the owner. */
        }
    } else {
        tq_syslog(LOG_WARNING, "%s: You must restart the process to disable function profiling", fn);
    }
    tq_syslog(LOG_INFO,
              "%s: function profiler initialized with TIME_LEVEL=<%d>, INTERVAL=<%d>, THRESHOLD=<%f>, "
              "LOG_LEVEL=<%s>",
              fn, p.timeLevel, p.interval, (double)p.threshold, levelName(p.logLevel));
    return 0;
}

int funcProfile_trackTime(int level) {
    return funcProfile_enabled() && prof().timeLevel > level;
}

void funcProfile_enterFunc(int *addr) {
    if (!funcProfile_enabled()) return;
    Overhead cost;
    ThreadData *td = threadRecord(true);
    td->stack.push_back(addr);
}

void funcProfile_leaveFunc(int *addr, const char *name, int64_t rtime, int64_t utime, int64_t stime) {
    if (!funcProfile_enabled()) return;
    Overhead cost;
    Profiler &p = prof();
    if (addr && *addr == 0) {
        std::string n = name ? name : "";
        for (char &c : n)
            if (c == '#')
                c = '!';
            else if (c == ' ')
                c = '_';
        p.names[addr] = n;
        *addr = 1;
    }
    ThreadData *td = threadRecord(false);
    if (td == nullptr || td->stack.empty()) return;
    std::string key;
    for (void *site : td->stack) {
        char piece[20];
        snprintf(piece, sizeof piece, "%p#", site);
        key += piece;
    }
    funcProfileData *&d = td->paths[key];
    if (d == nullptr) {
        d = (funcProfileData *)calloc(1, sizeof *d);
        void **copy = (void **)malloc(td->stack.size() * sizeof(void *));
        if (d == nullptr || copy == nullptr) {
            free(d);
            free(copy);
            td->paths.erase(key);
            td->stack.pop_back();
            return;
        }
        memcpy(copy, td->stack.data(), td->stack.size() * sizeof(void *));
        d->stack = copy;
        d->nStack = (int)td->stack.size();
        for (funcProfileTime *t : {&d->rtime, &d->utime, &d->stime})
            t->min = 2147483648LL;
    }
    d->count++;
    account(d->rtime, rtime);
    account(d->utime, utime);
    account(d->stime, stime);
    td->stack.pop_back();
}

int funcProfile_dump(void) {
    if (!funcProfile_enabled()) return -1;
    Profiler &p = prof();
    p.cache = nullptr;
    if (p.threads.empty()) return 0;
    std::vector<std::pair<long, std::map<std::string, funcProfileData *>>> taken;
    for (auto it = p.threads.begin(); it != p.threads.end();) {
        taken.emplace_back(it->first, std::move(it->second->paths));
        it->second->paths.clear();
        if (it->second->stack.empty())
            it = p.threads.erase(it);
        else
            ++it;
    }
    time_t start = p.periodStart, now = time(nullptr);
    p.periodStart = now;
    double span = (double)(now - start);
    if (p.overR > span * 1000.0 * p.threshold)
        p.logfunc(p.logLevel, "%s: profiling overhead: count=%d rtime=%f utime=%f stime=%f",
                  "funcProfile_dump", (int)p.overCount, p.overR, p.overU, p.overS);
    p.overCount = 0;
    p.overR = p.overU = p.overS = 0;
    for (auto &t : taken) {
        for (auto &kv : t.second) {
            funcProfileData *d = kv.second;
            if ((double)d->rtime.total < span * 1000000.0 * p.threshold) continue;
            auto nameOf = [&](void *site) -> std::string {
                auto n = p.names.find(site);
                return n == p.names.end() ? "<?>" : n->second;
            };
            std::string path;
            for (int i = 0; i < d->nStack; i++) {
                if (i) path += "#";
                path += nameOf(d->stack[i]).substr(0, 126);
            }
            long v[15];
            int k = 0;
            for (funcProfileTime *tm : {&d->rtime, &d->utime, &d->stime}) {
                v[k++] = (long)(tm->min / 1000);
                v[k++] = (long)(tm->max / 1000);
                v[k++] = (long)(tm->total / ((int64_t)d->count * 1000));
                v[k++] = (long)(tm->total / 1000);
            }
            v[k++] = (long)start;
            v[k++] = (long)now;
            v[k++] = t.first;
            p.logfunc(
                p.logLevel,
                "PROFILE \"%s\": %d %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %d \"%s\"",
                nameOf(d->stack[d->nStack - 1]).c_str(), d->count, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], d->nStack, path.c_str());
        }
        freePaths(t.second);
    }
    return 0;
}

void *perodicProfileDump(void *) {
    for (;;) {
        Profiler &p = prof();
        time_t due = p.periodStart + p.interval;
        while (time(nullptr) < due)
            sleep(1);
        if (funcProfile_dump() < 0) return nullptr;
    }
}

int funcProfile_clear(void) {
    if (!funcProfile_enabled()) return -1;
    Profiler &p = prof();
    for (auto &kv : p.threads)
        freePaths(kv.second->paths);
    p.threads.clear();
    p.cache = nullptr;
    p.periodStart = time(nullptr);
    return 0;
}

void tq_timerStart(tqCallTimer *t, int *site, int level) {
    if (t == nullptr) return;
    memset(t, 0, sizeof *t);
    t->level = level;
    long hz = sysconf(_SC_CLK_TCK);
    t->armed = hz > 0 && (funcProfile_trackTime(level) || timinglevel > level);
    if (!t->armed) return;
    if (funcProfile_enabled()) funcProfile_enterFunc(site);
    struct tms tm;
    times(&tm);
    t->utick = (long)tm.tms_utime;
    t->stick = (long)tm.tms_stime;
    t->wallUs = wallMicros();
}

void tq_timerStop(tqCallTimer *t, int *site, const char *name) {
    if (t == nullptr || !t->armed) return;
    int64_t wall = wallMicros() - t->wallUs;
    struct tms tm;
    times(&tm);
    long hz = sysconf(_SC_CLK_TCK);
    double rms = (double)wall / 1000.0;
    double ums = (double)(tm.tms_utime - t->utick) * 1000.0 / (double)hz;
    double sms = (double)(tm.tms_stime - t->stick) * 1000.0 / (double)hz;
    if (funcProfile_enabled())
        funcProfile_leaveFunc(site, name, wall, (int64_t)(ums * 1000.0), (int64_t)(sms * 1000.0));
    if (timinglevel > t->level)
        tq_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", t->level, name, rms, ums,
                  sms);
    t->armed = 0;
}

/* A name whose flag cannot be kept for want of memory shares this one: the
 * call is still timed, only not told apart. */
int *tq_timerSite(const char *name) {
    alignas(std::map<std::string, int>) static unsigned char room[sizeof(std::map<std::string, int>)];
    static auto *sites = new (room) std::map<std::string, int>;
    static int shared = 0;
    return tq_onNoMemory([&] { return &(*sites)[name ? name : ""]; }, [] { return &shared; });
}
