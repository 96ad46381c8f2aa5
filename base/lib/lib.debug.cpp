/* Debug classes, log level names and the two ways of starting debug
 * logging (commands from the configuration, children from the
 * environment). */
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.hot.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "kernel/modules/util/lib.dnscache.h"

int logclass = 0;
int timinglevel = 0;
TQ_HOT static char classFlags[LC2_NUM_FLAGS];
char *logclassArray = classFlags;

namespace {

/* The names are held in the rows, so that the table needs no relocation
 * at start and stays read-only. */
struct ClassRow {
    char name[26];  /* LC_ name, empty for classes with a flag only */
    char name2[26]; /* LC2_ name */
    int bit;
    int flag;
};

#define CLS(n, bit, flag)                                                                                    \
    { "LC_" #n, "LC2_" #n, (int)(bit), flag }
#define CLS2(n, flag)                                                                                        \
    { "", "LC2_" #n, 0, flag }

const ClassRow classTable[] = {
    CLS(SCHED, 0x1, 1),
    CLS(EXEC, 0x2, 2),
    CLS(TRACE, 0x4, 3),
    CLS(COMM, 0x8, 4),
    CLS(XDR, 0x10, 5),
    CLS(CHKPNT, 0x20, 6),
    CLS(FILE, 0x80, 9),
    CLS(AFS, 0x100, 10),
    CLS(AUTH, 0x200, 11),
    CLS(HANG, 0x400, 12),
    CLS(MULTI, 0x800, 13),
    CLS(SIGNAL, 0x1000, 14),
    CLS(DCE, 0x2000, 15),
    CLS(DOL, 0x4000, 16),
    CLS(MEMORY, 0x4000, 17),
    CLS(SYS, 0x8000, 18),
    CLS(JLIMIT, 0x10000, 19),
    CLS(FAIR, 0x20000, 20),
    CLS(PREEMPT, 0x40000, 21),
    CLS(PEND, 0x80000, 22),
    CLS(XNOTICED, 0x100000, 23),
    CLS(LOADINDX, 0x200000, 24),
    CLS(RESOURCE, 0x200000, 25),
    CLS(JGRP, 0x400000, 26),
    CLS(JARRAY, 0x800000, 27),
    CLS(MPI, 0x1000000, 28),
    CLS(XVUK, 0x2000000, 29),
    CLS(M_LOG, 0x4000000, 30),
    CLS(RESREQ, 0x4000000, 38),
    CLS(PERFM, 0x8000000, 31),
    CLS(DLOG, 0x10000000, 32),
    CLS(ADVRSV, 0x10000000, 37),
    CLS(HPC, 0x20000000, 33),
    CLS(QUOTARCH, 0x40000000, 34),
    CLS(XDRVERSION, 0x80000000u, 35),
    CLS2(USER1, 39),
    CLS2(USER2, 40),
    CLS2(PLANEXT_DEFAULT, 41),
    CLS2(PLANEXT_FCFS, 42),
    CLS2(PLANEXT_FAIRSHARE, 43),
    CLS2(PLANEXT_LIMIT, 44),
    CLS2(PLANEXT_PARALLEL, 45),
    CLS2(PLANEXT_RESERVE, 46),
    CLS2(PLANEXT_NOQ, 47),
    CLS2(PLANEXT_PREEMPTION, 48),
    CLS2(PLANEXT_ADVRSV, 49),
    CLS2(PLANEXT_PS, 50),
    CLS2(PLANEXT_APS, 51),
    CLS2(PLANEXT_CPUSET, 52),
    CLS2(GUARANTEE, 53),
    CLS2(INTERNAL_TEST, 54),
    CLS2(LIVECONF, 55),
    CLS2(PERFTIME, 56),
    CLS2(NOQ_RESOURCE, 57),
    CLS2(KRB, 59),
    CLS2(ZQ, 60),
    CLS2(CGROUP, 61),
    CLS2(TOPOLOGY, 62),
    CLS2(AFFINITY, 63),
    CLS2(TAV_KOL, 64),
    CLS2(G_FAIR, 65),
    CLS2(HOST_POWER, 66),
    CLS2(FANOUT, 67),
    CLS2(JSPAWN, 68),
    CLS2(DEZ, 69),
    CLS2(DAS, 70),
    CLS2(EST, 71),
    CLS2(JOBINFO_CACHE, 72),
    CLS2(RC, 73),
    CLS2(DOCKER, 74),
    CLS2(CONTAINER, 74),
    CLS2(VAK, 75),
    CLS2(JDL, 76),
    CLS2(GPU, 77),
    CLS2(PLAN, 78),
    CLS2(K8S, 79),
    CLS2(DOCKER_JOB_EXEC_TRACE, 80),
    CLS2(HATTR, 81),
    CLS2(GL, 82),
    CLS2(ASKEDPTR_CACHE, 83),
};

#undef CLS
#undef CLS2

struct LevelRow {
    const char *name;
    int level;
};

/* Searched from the second row on; the first is never matched. */
const LevelRow levelTable[] = {
    {"LOG_TRACE", 0},  {"LOG_ALERT", 1},   {"LOG_ALERT", 1},   {"LOG_EMERG", 0}, {"LOG_ERR", 3},
    {"LOG_CRIT", 2},   {"LOG_WARNING", 4}, {"LOG_NOTICE", 5},  {"LOG_INFO", 6},  {"LOG_DEBUG", 7},
    {"LOG_DEBUG1", 8}, {"LOG_DEBUG2", 9},  {"LOG_DEBUG3", 10},
};

const char *const debugMaskNames[] = {"LOG_DEBUG", "LOG_DEBUG1", "LOG_DEBUG2", "LOG_DEBUG3"};

/* A decimal integer of int range, with an optional sign and nothing else. */
bool parseInt(const char *s, int *out) {
    if (!s || !*s) return false;
    errno = 0;
    char *end = nullptr;
    long v = strtol(s, &end, 10);
    if (errno || *end || end == s || v < INT_MIN || v > INT_MAX) return false;
    *out = (int)v;
    return true;
}

bool kepOn() {
    return kepEnabled != 0;
}

const char *envSet(const char *name) {
    const char *v = getenv(name);
    return v && v[0] ? v : nullptr;
}

} // namespace

int getLogClass_(const char *lsp, const char *tsp) {
    int mask = 0;
    timinglevel = 0;
    memset(classFlags, 0, sizeof classFlags);
    int t;
    if (parseInt(tsp, &t)) timinglevel = t;
    if (lsp) {
        std::string list(lsp);
        size_t pos = 0;
        while (pos < list.size()) {
            size_t start = list.find_first_not_of(" \t\n\r", pos);
            if (start == std::string::npos) break;
            size_t end = list.find_first_of(" \t\n\r", start);
            std::string word = list.substr(start, end == std::string::npos ? end : end - start);
            pos = end == std::string::npos ? list.size() : end;
            for (const ClassRow &row : classTable) {
                if ((row.name[0] && word == row.name) || word == row.name2) {
                    mask |= row.bit;
                    classFlags[row.flag] = '1';
                }
            }
        }
    }
    logclass = mask;
    /* The host name service writes its own debug lines under the same classes. */
    ns_setLogClass(mask);
    return 0;
}

int getLogMask(char **msg, const char *logMask) {
    static char msgbuf[512];
    if (msg) *msg = nullptr;
    if (!logMask) return 31;
    int level;
    if (parseLogLevel(logMask, &level) == 0) return (2 << level) - 1;
    if (strcmp(logMask, "LOG_TRACE") == 0) {
        snprintf(msgbuf, sizeof msgbuf, "%s",
                 "Vuk not supported the log mask setting of LOG_TRACE. The log mask has now been "
                 "automatically set to LOG_DEBUG.");
        if (msg) *msg = msgbuf;
        return 255;
    }
    const char *file = kepOn() ? "kep.conf" : "tav.conf";
    const char *key = kepOn() ? "KEP_LOG_MASK" : "TAV_LOG_MASK";
    snprintf(msgbuf, sizeof msgbuf,
             "Invalid log mask %s defined in the %s file, system will default to %s. To change "
             "the log mask, modify the %s setting in the %s file.",
             logMask, file, "LOG_WARNING", key, file);
    if (msg) *msg = msgbuf;
    return 31;
}

int parseLogLevel(const char *logMask, int *level) {
    if (!logMask) return -1;
    for (size_t i = 1; i < sizeof levelTable / sizeof levelTable[0]; i++) {
        if (strcmp(levelTable[i].name, logMask) == 0) {
            if (level) *level = levelTable[i].level;
            return 0;
        }
    }
    return -1;
}

const char *convertInt2StrLogMask(int level) {
    for (size_t i = 1; i < sizeof levelTable / sizeof levelTable[0]; i++)
        if (levelTable[i].level == level) return levelTable[i].name;
    return nullptr;
}

int isLogMaskValid(const char *logMask) {
    return parseLogLevel(logMask, nullptr) == 0;
}

int checkLogMask(int level) {
    if (level < 0 || level > 30) return 0;
    long long need = (2LL << level) - 1;
    return need <= (long long)getCurLogMask();
}

void putMaskLevel(int level, char **maskName) {
    if (!maskName || level < 0 || level > 3) return;
    char *copy = strdup(debugMaskNames[level]);
    if (!copy) return;
    free(*maskName);
    *maskName = copy;
}

int getCurLogClass(void) {
    return logclass;
}

int tq_initdebug(const char *appName) {
    setLogVersion("10.1");
    struct config_param keys[] = {
        {"TAV_DEBUG_CMD", nullptr},    {"TAV_TIME_CMD", nullptr}, {"TAV_CMD_LOGDIR", nullptr},
        {"TAV_CMD_LOG_MASK", nullptr}, {"TAV_LOG_MASK", nullptr}, {nullptr, nullptr},
    };
    enum { DEBUG_CMD, TIME_CMD, CMD_LOGDIR, CMD_LOG_MASK, LOG_MASK_ROW };
    const char *name = appName ? appName : "tqcmd";
    auto freeKeys = [&keys]() {
        for (auto &k : keys)
            FREEUP(k.paramValue);
    };
    if (initenv_(keys, nullptr) < 0) {
        int err = errno;
        int tqerr = tqerrno;
        freeKeys();
        if (tqerr == TQE_TAV_CONF || tqerr == TQE_KEP_CONF) {
            _tq_openlog(name, nullptr, 1, nullptr);
            errno = err;
            tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", "_tq_initdebug", "initenv_:fopen", confFullPath);
        }
        return -1;
    }
    const char *mask =
        keys[CMD_LOG_MASK].paramValue ? keys[CMD_LOG_MASK].paramValue : keys[LOG_MASK_ROW].paramValue;
    const char *dir = keys[CMD_LOGDIR].paramValue;
    _tq_openlog(name, dir, dir ? 0 : 1, mask);
    getLogClass_(keys[DEBUG_CMD].paramValue, keys[TIME_CMD].paramValue);
    freeKeys();
    return 0;
}

void openChildLog(const char *logName, const char *path, int use_stderr, char **logMask) {
    const char *v;
    int n;
    if ((v = envSet("DYN_DBG_LOGCLASS")) && parseInt(v, &n)) logclass = n;
    if ((v = envSet("DYN_DBG_LOGCLASSARRAY"))) getLogClass_(v, nullptr);
    if ((v = envSet("DYN_DBG_LOGLEVEL")) && parseInt(v, &n)) putMaskLevel(n, logMask);
    bool gax = logName && strcmp(logName, "gax") == 0;
    char name[336];
    snprintf(name, sizeof name, "%s", logName ? logName : "");
    if ((v = envSet("DYN_DBG_LOGFILENAME"))) snprintf(name, sizeof name, "%s%s", v, gax ? "" : "c");
    if ((v = envSet("DYN_DBG_LOGDIR"))) path = v;
    const char *mask = gax && use_stderr ? "LOG_DEBUG" : (logMask ? *logMask : nullptr);
    tq_openlog(name, path, use_stderr, mask);
}
