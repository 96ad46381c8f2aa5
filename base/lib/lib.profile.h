/* Function profiler: instrumented code reports entry and exit of its call
 * sites with their real, user and system times; the profiler keeps a call
 * stack per thread, adds the times up per call path and dumps the paths
 * whose real time reaches a share of the period as PROFILE lines through a
 * log function.  Off until funcProfile_init enables it; a forked child
 * stops profiling by itself. */
#ifndef TQ_LIB_PROFILE_H
#define TQ_LIB_PROFILE_H

#include <stdint.h>

typedef void (*profileLogFunc)(int level, const char *fmt, ...);

/* Flag bits of funcProfileParams. */
#define FUNC_PROFILE_ENABLE 0x1
#define FUNC_PROFILE_TIMELEVEL 0x2
#define FUNC_PROFILE_INTERVAL 0x4
#define FUNC_PROFILE_THRESHOLD 0x8
#define FUNC_PROFILE_LOGLEVEL 0x10
#define FUNC_PROFILE_LOGFUNC 0x20

typedef struct funcProfileParams {
    int flags;
    int timeLevel;          /* default 5 */
    int interval;           /* seconds between dumps, default 300 */
    float threshold;        /* share of the period a path must reach, default 0.01 */
    int logLevel;           /* default LOG_INFO */
    profileLogFunc logfunc; /* default tq_syslog */
} funcProfileParams;

typedef struct funcProfileTime {
    int64_t min, max, total;
} funcProfileTime;

/* One call path of one thread. */
typedef struct funcProfileData {
    int nStack;
    void **stack;
    int count;
    funcProfileTime rtime, utime, stime; /* microseconds */
} funcProfileData;

int funcProfile_enabled(void);
int funcProfile_init(funcProfileParams *pParam);
/* addr: the call site's own int flag, 0 until its name is recorded. */
void funcProfile_enterFunc(int *addr);
void funcProfile_leaveFunc(int *addr, const char *name, int64_t rtime, int64_t utime, int64_t stime);
/* True when profiling is on and its time level is above level. */
int funcProfile_trackTime(int level);
int funcProfile_dump(void);
void *perodicProfileDump(void *nothing);
/* 0, or -1 with *msg set to a static error text. */
int funcProfile_parseConfig(const char *str, funcProfileParams *pParam, const char **msg);
int funcProfile_clear(void);
void freeFuncProfileData(void *val);

/* Timing of one slow call, for the commands: armed when the profiler
 * tracks the level or the command timing level is above it.  stop() hands
 * the times to the profiler when it is on and logs
 * "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms" at LOG_INFO when the
 * timing level is high enough. */
typedef struct tqCallTimer {
    int level;
    int armed;
    int64_t wallUs;
    long utick, stick;
} tqCallTimer;

void tq_timerStart(tqCallTimer *t, int *site, int level);
void tq_timerStop(tqCallTimer *t, int *site, const char *name);
/* The call-site flag of a timed call, one per name. */
int *tq_timerSite(const char *name);

#ifdef __cplusplus
#include <type_traits>
/* Runs f() as one timed call under name at the time level. */
template <typename F> auto tq_timedCall(const char *name, int level, F &&f) {
    int *site = tq_timerSite(name);
    tqCallTimer t;
    tq_timerStart(&t, site, level);
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        tq_timerStop(&t, site, name);
    } else {
        auto r = f();
        tq_timerStop(&t, site, name);
        return r;
    }
}
#endif

#endif
