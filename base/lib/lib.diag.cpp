/* Process diagnostics and small process helpers; see lib.diag.h. */
#include "base/lib/lib.diag.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.confparams.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.words.h"
#include "kernel/modules/util/lib.dnscache.h"

void tq_checkOptionV_2(int argc, char **argv, const char *version) {
    if (argc < 1 || !argv || !argv[0]) return;
    const char *name = strrchr(argv[0], '/');
    putEnv("TAV_INVOKE_CMD", name ? name + 1 : argv[0]);
    if (argc > 1 && argv[1] && strcmp(argv[1], "-V") == 0) {
        fputs(version ? version : "", stderr);
        fflush(stderr);
        exit(0);
    }
}

int getPluginLib(const char *pathList, char *buf, int len) {
    if (!pathList || !buf || len < 1) return -1;
    std::string list(pathList);
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(':', pos);
        std::string entry = list.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t b = entry.find_first_not_of(" \t");
        size_t e = entry.find_last_not_of(" \t");
        entry = b == std::string::npos ? std::string() : entry.substr(b, e - b + 1);
        struct stat st;
        if (!entry.empty() && stat(entry.c_str(), &st) == 0) {
            snprintf(buf, (size_t)len, "%s", entry.c_str());
            return 0;
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    buf[0] = '\0';
    return -1;
}

int handleMultiCharOptWithoutArg(int *argc, char **argv, const char *option) {
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s, Entering this routine ...", "handleMultiCharOptWithoutArg");
    if (!option) return -1;
    if (!argc || !argv) return 0;
    int removed = 0;
    int i = 1;
    while (i < *argc) {
        if (argv[i] && strcmp(argv[i], option) == 0) {
            for (int j = i; j < *argc; j++)
                argv[j] = argv[j + 1];
            (*argc)--;
            removed = 1;
        } else {
            i++;
        }
    }
    return removed;
}

char *my_strndup(const char *text, int n) {
    if (!text || n < 0) return nullptr;
    size_t len = strnlen(text, (size_t)n);
    char *out = (char *)malloc(len + 1);
    if (!out) return nullptr;
    memcpy(out, text, len);
    out[len] = '\0';
    return out;
}

char *HMS(time_t t) {
    static char bufs[3][32];
    static int next = 0;
    char *buf = bufs[next];
    next = (next + 1) % 3;
    struct tm tmv;
    if (!localtime_r(&t, &tmv) || strftime(buf, 32, "%b-%d-%Y_%H:%M:%S", &tmv) == 0)
        snprintf(buf, 32, "%s",
                 "?"
                 "?-?"
                 "?-?"
                 "???_?"
                 "?:?"
                 "?:?"
                 "?");
    return buf;
}

char *disableMPICVD(void) {
    for (int i = 1;; i++) {
        std::string name = "CUDA_VISIBLE_DEVICES" + std::to_string(i);
        if (!getenv(name.c_str())) break;
        unsetenv(name.c_str());
    }
    return nullptr;
}

char *get_proc_cmdline(int pid) {
    static char buf[512];
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/cmdline", pid);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        snprintf(buf, sizeof buf, "%s", "#error_open#");
        return buf;
    }
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n < 0) {
        snprintf(buf, sizeof buf, "%s", "#error_read#");
        return buf;
    }
    buf[n] = '\0';
    while (n > 0 && buf[n - 1] == '\0')
        n--;
    for (ssize_t i = 0; i < n; i++)
        if (buf[i] == '\0') buf[i] = ' ';
    buf[n] = '\0';
    return buf;
}

namespace {

struct GpuUsage {
    int id = 0;
    long execTime = 0;
    long long energy = 0;
    int smAvg = 0, smMax = 0, smMin = 0;
    int memAvg = 0, memMax = 0, memMin = 0;
    long long maxMem = 0;
    std::string note;
};

const char *const GPU_FORM = "GPU ID: %d#Total Execution Time: %ld seconds!Energy Consumed: %lld "
                             "Joules!SM Utilization(%%): Avg %d, Max %d, Min %d!Memory "
                             "Utilization(%%): Avg %d, Max %d, Min %d!Max GPU Memory Used: %lld bytes";

bool parseGpuRecord(const std::string &rec, GpuUsage *u) {
    int used = -1;
    std::string form = std::string(GPU_FORM) + "%n";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = sscanf(rec.c_str(), form.c_str(), &u->id, &u->execTime, &u->energy, &u->smAvg, &u->smMax,
                   &u->smMin, &u->memAvg, &u->memMax, &u->memMin, &u->maxMem, &used);
#pragma GCC diagnostic pop
    if (n != 10 || used < 0) return false;
    std::string rest = rec.substr((size_t)used);
    if (rest.empty()) return true;
    if (rest[0] != '!') return false;
    u->note = rest.substr(1);
    return true;
}

bool parseGpuText(const char *text, std::vector<GpuUsage> *out) {
    std::string s(text);
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t end = s.find(';', pos);
        std::string rec = s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!rec.empty()) {
            GpuUsage u;
            if (!parseGpuRecord(rec, &u)) return false;
            out->push_back(u);
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return !out->empty();
}

std::string formatGpuRecord(const GpuUsage &u) {
    char buf[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(buf, sizeof buf, GPU_FORM, u.id, u.execTime, u.energy, u.smAvg, u.smMax, u.smMin, u.memAvg,
             u.memMax, u.memMin, u.maxMem);
#pragma GCC diagnostic pop
    std::string out(buf);
    if (!u.note.empty()) {
        out += "!" + u.note;
        if (out.size() > sizeof buf - 1) out.resize(sizeof buf - 1);
    }
    return out;
}

} // namespace

char *mergeGPUUsage(char **acc, const char *newText, int sum) {
    static const char fn[] = "mergeGPUUsage";
    if (!acc) return nullptr;
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Enter", fn);
    auto leave = [&]() {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Leave", fn);
        return *acc;
    };
    if (!newText) return leave();
    if (strstr(newText, "Detected")) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: donot merge GPU error here, leave", fn);
        return leave();
    }
    std::vector<GpuUsage> have, add;
    if (!*acc || !parseGpuText(*acc, &have) || !parseGpuText(newText, &add) || have.size() != add.size())
        return leave();
    for (GpuUsage &h : have) {
        for (const GpuUsage &a : add) {
            if (a.id != h.id) continue;
            if (sum) {
                h.execTime += a.execTime;
                h.energy += a.energy;
                h.maxMem += a.maxMem;
            } else {
                h.execTime = std::max(h.execTime, a.execTime);
                h.energy = std::max(h.energy, a.energy);
                h.maxMem = std::max(h.maxMem, a.maxMem);
            }
            h.smAvg = std::max(h.smAvg, a.smAvg);
            h.smMax = std::max(h.smMax, a.smMax);
            h.smMin = std::min(h.smMin, a.smMin);
            h.memAvg = std::max(h.memAvg, a.memAvg);
            h.memMax = std::max(h.memMax, a.memMax);
            h.memMin = std::min(h.memMin, a.memMin);
            if (h.note.empty()) h.note = a.note;
            break;
        }
    }
    std::string merged;
    for (size_t i = 0; i < have.size(); i++) {
        if (i) merged += ";";
        merged += formatGpuRecord(have[i]);
    }
    char *copy = strdup(merged.c_str());
    if (copy) {
        free(*acc);
        *acc = copy;
    }
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG3, "%s: merge result: %s", fn, *acc);
    return leave();
}

int sortHostGpuInfoByCluster(const char *a, const char *b) {
    const char *ca = strchr(a, '@');
    const char *cb = strchr(b, '@');
    if (!ca && !cb) return strcmp(a, b);
    if (!ca) return -1;
    if (!cb) return 1;
    int c = strcmp(ca, cb);
    return c ? c : strcmp(a, b);
}

void freeHostRusage(int count, struct hRusage **slot) {
    if (count < 1 || !slot || !*slot) return;
    for (int i = 0; i < count; i++) {
        FREEUP((*slot)[i].hostName);
        free_PKVPs(&(*slot)[i].pkvps);
    }
    FREEUP(*slot);
}

namespace {

void dumpRecords(const char *fn, int level, int count, const struct hRusage *array, const char *caller,
                 bool asInts) {
    const char *who = caller ? caller : "Unknown caller";
    tq_syslog(level, "------%s in %s: Begin dumping host rusage -----", fn, who);
    for (int i = 0; array && i < count; i++) {
        const struct hRusage &h = array[i];
        const char *host = h.hostName ? h.hostName : "NULL";
        if (asInts)
            tq_syslog(level, "Rusage on host %s mem=%d swap=%d utime=%ld stime=%ld", host, (int)h.mem,
                      (int)h.swap, (long)h.utime, (long)h.stime);
        else
            tq_syslog(level, "Rusage on host %s mem=%ld swap=%ld utime=%ld stime=%ld", host, (long)h.mem,
                      (long)h.swap, (long)h.utime, (long)h.stime);
        for (int j = 0; h.pkvps.param && j < h.pkvps.num_params; j++) {
            const struct param_entry &e = h.pkvps.param[j];
            if (e.key && e.value)
                tq_syslog(level, "host extended info[%d] <%s=%s>", j, e.key, e.value);
            else
                tq_syslog(level, "host extended info[%d] unknown", j);
        }
    }
    tq_syslog(level, "------%s in %s: End dumping host rusage ------", fn, who);
}

} // namespace

void dumpHostRusage(int count, const struct hRusage *array, const char *caller) {
    dumpRecords("dumpHostRusage", LOG_DEBUG, count, array, caller, false);
}

void dumpHostRusage2(int level, int count, const struct hRusage *array, const char *caller) {
    dumpRecords("dumpHostRusage2", level, count, array, caller, true);
}

void dumpJRusage(int level, const struct jRusage *u, const char *title) {
    if (!u) return;
    tq_syslog(level,
              "            %s: Rusage: mem(%ld) swap(%ld) utime(%ld) stime(%ld) npids(%d) nthreads(%d)",
              title ? title : "", (long)u->mem, (long)u->swap, (long)u->utime, (long)u->stime, u->npids,
              u->nthreads);
    for (int i = 0; u->pidInfo && i < u->npids; i++)
        tq_syslog(level, "                    pidInfo(%d) pid(%d) ppid(%d) pgid(%d) jobid(%d)", i,
                  u->pidInfo[i].pid, u->pidInfo[i].ppid, u->pidInfo[i].pgid, u->pidInfo[i].jobid);
    for (int i = 0; u->pgid && i < u->npgids; i++)
        tq_syslog(level, "                    pgid(%d): %d", i, u->pgid[i]);
}

int isDetectGPUError(const struct hRusage *array, int count, char **hosts, int *numHosts) {
    if (count < 1 || !array) return 0;
    int found = 0;
    for (int i = 0; i < count; i++) {
        const PKVP &list = array[i].pkvps;
        for (int j = 0; list.param && j < list.num_params; j++) {
            const struct param_entry &e = list.param[j];
            if (!e.key || strcmp(e.key, HOST_GPU_USAGE) != 0 || !e.value || !strstr(e.value, "Detected"))
                continue;
            if (hosts) hosts[found] = array[i].hostName ? strdup(array[i].hostName) : nullptr;
            found++;
            break;
        }
    }
    if (numHosts) *numHosts = found;
    return found > 0 ? 1 : 0;
}

void debugLogStackInfo(const char *daemon, int sig) {
    static const char fn[] = "debugLogStackInfo";
    time_t now = time(nullptr);
    sigset_t block, old;
    sigemptyset(&block);
    if (sig > 0) sigaddset(&block, sig);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGCHLD);
    sigprocmask(SIG_BLOCK, &block, &old);
    if (sig > 0) kill(getpid(), sig);

    struct rlimit rl;
    long top = getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY ? (long)rl.rlim_cur : 1024;
    for (long fd = 3; fd < top; fd++)
        close((int)fd);

    umask(077);
    /* Fixed names in a shared directory: a link planted there must not
     * send a root daemon's writes elsewhere, so neither file follows one. */
    const char *logPath = geteuid() == 0 ? TQ_CRASHLOG_ROOT : TQ_CRASHLOG_ADMIN;
    int lfd = open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st;
    if (lfd >= 0 && (fstat(lfd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
        close(lfd);
        lfd = -1;
    }
    FILE *log = lfd >= 0 ? fdopen(lfd, "a") : nullptr;
    if (!log && lfd >= 0) close(lfd);
    if (log) {
        char when[64] = "";
        ctime_r(&now, when);
        fprintf(log, "\n%s%s pid=%d caught signal %d\nBegin dumping stack data...\n", when,
                daemon ? daemon : "", (int)getpid(), sig);
        char cmdPath[64];
        snprintf(cmdPath, sizeof cmdPath, "/tmp/.debug%d.cmd", (int)getpid());
        int cfd = open(cmdPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (cfd < 0) {
            fprintf(log, "%s: failed to open %s: errno=%d\n", fn, cmdPath, errno);
        } else {
            static const char cmds[] = "info thread\nwhere\ngenerate-core-file\nquit\n";
            bool written = write(cfd, cmds, sizeof cmds - 1) == (ssize_t)(sizeof cmds - 1);
            close(cfd);
            int p[2];
            pid_t pid = -1;
            int err = 0;
            if (written && pipe(p) == 0) {
                char pidText[16];
                snprintf(pidText, sizeof pidText, "%d", (int)getpid());
                char *argv[] = {
                    (char *)"gdb", (char *)"-x", cmdPath, (char *)"-batch", (char *)(daemon ? daemon : ""),
                    pidText,       nullptr};
                posix_spawn_file_actions_t fa;
                posix_spawn_file_actions_init(&fa);
                posix_spawn_file_actions_adddup2(&fa, p[1], STDOUT_FILENO);
                posix_spawn_file_actions_adddup2(&fa, p[1], STDERR_FILENO);
                posix_spawn_file_actions_addclose(&fa, p[0]);
                err = posix_spawnp(&pid, "gdb", &fa, nullptr, argv, environ);
                posix_spawn_file_actions_destroy(&fa);
                close(p[1]);
                if (err != 0) {
                    pid = -1;
                    close(p[0]);
                }
            } else {
                err = errno;
            }
            if (pid < 0) {
                fprintf(log, "%s: popen() failed to run gdb: errno=%d\n", fn, err);
            } else {
                FILE *out = fdopen(p[0], "r");
                char line[512];
                for (int n = 0; out && n < 1000 && fgets(line, sizeof line, out); n++)
                    fputs(line, log);
                if (out)
                    fclose(out);
                else
                    close(p[0]);
                int status;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                fputs("**** End of stack tracing ****\n", log);
            }
            unlink(cmdPath);
        }
        fclose(log);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

namespace {

void openVirtualLog(const char *daemon, int debugLevel, bool onStderr) {
    bool kep = isKepMode();
    const char *dir = genParams_[kep ? KEP_LOGDIR : TAV_LOGDIR].paramValue;
    if (onStderr && debugLevel >= 2)
        tq_openlog(daemon, dir, 1, "LOG_DEBUG");
    else
        tq_openlog(daemon, dir, 0, genParams_[kep ? KEP_LOG_MASK : TAV_LOG_MASK].paramValue);
}

} // namespace

void startVirtualClusterDaemons(const char *daemon, char **argv, int argc, int debugLevel) {
    static const char fn[] = "startVirtualClusterDaemons()";
    if (!daemon) return;
    if (ns_getVirtualCluster_()) {
        openVirtualLog(daemon, debugLevel, true);
        tq_syslog(LOG_DEBUG, "%s: VIRTUAL <%s> on virtualHost=<%s> running in virtualCluster", fn, daemon,
                  tq_getmyhostname2() ? tq_getmyhostname2() : "");
        return;
    }
    const char *confDir = genParams_[kepEnabled ? KEP_CONFDIR : TAV_CONFDIR].paramValue;
    std::string mapPath = std::string(confDir ? confDir : "") + "/hostmap";
    FILE *map = fopen(mapPath.c_str(), "r");
    if (!map) {
        tq_syslog(LOG_DEBUG, "%s VIRTUAL daemon running in virtualCluster but hostmap file not found %m", fn);
        return;
    }
    getVukPort(); /* brings TAV_VUK_PORT and KEP_VUK_PORT to one value */
    const char *portText = genParams_[KEP_VUK_PORT].paramValue;
    int basePort = portText ? atoi(portText) : 0;
    const char *serverDir = genParams_[isKepMode() ? KEP_SERVERDIR : TAV_SERVERDIR].paramValue;
    std::string path = std::string(serverDir ? serverDir : "") + "/" + daemon;

    const char *me = tq_getmyhostname2();
    std::string myName = me ? me : "";
    std::string copiesWord;
    bool found = false;
    int lineNum = 0;
    char *line;
    while (!found && !myName.empty() && (line = getNextLineC_(map, &lineNum, 1)) != nullptr) {
        char *cursor = line;
        char *first = getNextWord_(&cursor);
        if (!first || strcmp(first, myName.c_str()) != 0) continue;
        found = true;
        char *second = getNextWord_(&cursor);
        if (second) copiesWord = second;
    }
    fclose(map);
    if (!found) return;
    if (copiesWord.empty()) {
        tq_syslog(LOG_DEBUG, "%s: VIRTUAL Found myself in hostmap file but no daemons to start up", fn);
        return;
    }
    int copies = atoi(copiesWord.c_str());

    std::string virtualHost = myName + ":" + std::to_string(basePort);
    ns_setVirtualCluster_(1, virtualHost.c_str());
    openVirtualLog(daemon, debugLevel, false);
    tq_syslog(LOG_DEBUG, "%s: VIRTUAL <%s> on virtualHost=<%s> running in virtualCluster", fn, daemon,
              virtualHost.c_str());

    for (int i = 1; i <= copies; i++) {
        std::string host = myName + ":" + std::to_string(basePort + 10 * i);
        size_t n = (size_t)(argc > 0 ? argc : 0) + 3;
        char **vec = (char **)calloc(n, sizeof(char *));
        if (!vec) {
            tq_syslog(LOG_ERR, "%s: VIRTUAL malloc failed for <%d> bytes", fn, (int)(n * sizeof(char *)));
            continue;
        }
        for (int j = 0; argv && j < argc; j++)
            vec[j] = argv[j];
        vec[argc > 0 ? argc : 0] = (char *)"-m";
        vec[(argc > 0 ? argc : 0) + 1] = host.data();
        pid_t pid = fork();
        if (pid == 0) {
            execv(path.c_str(), vec);
            tq_syslog(LOG_DEBUG, "%s: Failed to exec child, %m", fn);
            _exit(-1);
        }
        free(vec);
        if (i < copies) millisleep_(1000);
    }
}
