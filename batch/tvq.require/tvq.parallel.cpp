/* Parallel job helpers. */
#include "batch/tvq.require/tvq.parallel.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <netdb.h>
#include <pwd.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/lib/lib.fixio.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.sock.h"
#include "base/lib/lib.split.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {

bool debugOn() {
    return (logclass & (LC_TRACE | LC_EXEC)) != 0;
}

__attribute__((format(printf, 2, 3))) void setMsg(char *msg, const char *fmt, ...) {
    if (!msg) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, PARALLEL_MSG_SIZE, fmt, ap);
    va_end(ap);
}

/* Appends "\n<text>" (or the text to an empty message). */
__attribute__((format(printf, 2, 3))) void addMsg(char *msg, const char *fmt, ...) {
    if (!msg) return;
    char buf[PARALLEL_MSG_SIZE];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    size_t len = strnlen(msg, PARALLEL_MSG_SIZE - 1);
    if (len == 0)
        snprintf(msg, PARALLEL_MSG_SIZE, "%s", buf);
    else
        snprintf(msg + len, PARALLEL_MSG_SIZE - len, "\n%s", buf);
}

bool isAbsolute(const char *p) {
    return p[0] == '/' || (p[0] == '"' && p[1] == '/') || (p[0] == '\\' && p[1] == '\\') ||
           (isascii((unsigned char)p[0]) && isalpha((unsigned char)p[0]) && p[1] == ':');
}

/* Words at white space. */
std::vector<std::string> splitWords(const char *text) {
    return tqSplit(text ? text : "", " \t\n\r\f\v");
}

/* In the child of a launcher run by root: become the job's user wholly
 * (groups first, while still allowed), or do not run at all. */
bool becomeJobUser() {
    if (getuid() != 0) return true;
    const char *name = getenv("TAVUSER");
    if (!name || !*name) return true;
    uid_t uid;
    if (getOSUid_(name, &uid) < 0) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        tq_syslog(LOG_ERR, "%s: %s(%s) failed. %M", "parallelExec", "getOSUid_", name);
#pragma GCC diagnostic pop
        return false;
    }
    struct passwd *pw = getpwuid(uid);
    if (pw && (setgid(pw->pw_gid) < 0 || initgroups(pw->pw_name, pw->pw_gid) < 0)) return false;
    return tavSetXUid(0, (int)uid, (int)uid, (int)uid, (tqAnyFn_t)setuid) == 0 && getuid() == uid;
}

} // namespace

int checkJfanFile(const char *path, int mode, char *msg) {
    const char *modeName = mode == JFAN_EXEC    ? "EXEC"
                           : mode == JFAN_WRITE ? "WRITE"
                           : mode == JFAN_READ  ? "READ"
                                                : nullptr;
    if (!path || !modeName) return -1;
    if (msg) msg[0] = '\0';
    if (debugOn()) addMsg(msg, "%s: full path %s, mode %s", "checkJfanExec", path, modeName);
    int amode = mode == JFAN_EXEC ? X_OK : mode == JFAN_WRITE ? W_OK : R_OK;
    if (access(path, amode) == 0) return 0;
    addMsg(msg, "%s: %s(%s) failed, %s.", "checkJfanExec", "access", path, strerror(errno));
    return -1;
}

int handleParallelEnv(const char *line, char *msg) {
    if (!line) return -1;
    if (msg) msg[0] = '\0';
    if (const char *p = strstr(line, "djob_setenv")) {
        p += strlen("djob_setenv");
        p += strspn(p, " \t");
        const char *eq = strchr(p, '=');
        std::string name = eq ? std::string(p, eq - p) : std::string();
        if (name.empty() || setenv(name.c_str(), eq + 1, 1) != 0) {
            setMsg(msg, "%s: Invalid env setting request: %s", "handleParallelEnv", line);
            return -1;
        }
        return 0;
    }
    if (const char *p = strstr(line, "djob_unsetenv")) {
        p += strlen("djob_unsetenv");
        p += strspn(p, " \t");
        std::string name(p, strcspn(p, " \t"));
        if (name.empty() || name.find('=') != std::string::npos) {
            setMsg(msg, "%s: Invalid env setting request: %s", "handleParallelEnv", line);
            return -1;
        }
        unsetenv(name.c_str());
        return 0;
    }
    setMsg(msg, "%s: Invalid env setting request: %s", "handleParallelEnv", line);
    return -1;
}

int parallelExec(const char *launcher, const char *args, char *msg) {
    static const char fname[] = "parallelExec";
    if (!launcher) {
        setMsg(msg, "%s: exec=<NULL>", fname);
        return 0;
    }
    if (msg) msg[0] = '\0';
    std::string path;
    if (isAbsolute(launcher)) {
        path = launcher;
    } else {
        const char *bindir = getenv("TAV_BINDIR");
        if (!bindir) {
            setMsg(msg, "%s: TAV_BINDIR=<NULL>", fname);
            return -1;
        }
        path = std::string(bindir) + "/" + launcher;
    }
    char checkMsg[PARALLEL_MSG_SIZE];
    if (checkJfanFile(path.c_str(), JFAN_EXEC, checkMsg) < 0) {
        setMsg(msg, "%s: %s(%s) failed, %s.", fname, "checkJfanFile", path.c_str(), strerror(errno));
        return -1;
    }
    if (debugOn()) addMsg(msg, "%s: DJOB env exec: %s %s", fname, path.c_str(), args ? args : "");

    /* Everything the child needs is made before the fork. */
    std::vector<std::string> words = splitWords(args);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (auto &w : words)
        argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);

    sigset_t newMask, oldMask;
    blockSigs_(0, &newMask, &oldMask);
    int fds[2];
    if (pipe(fds) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fname, "pipe");
        sigprocmask(SIG_SETMASK, &oldMask, nullptr);
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "fork");
        close(fds[0]);
        close(fds[1]);
        sigprocmask(SIG_SETMASK, &oldMask, nullptr);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        if (fds[1] > STDERR_FILENO) close(fds[1]);
        if (!becomeJobUser()) {
            dprintf(STDOUT_FILENO, "%s: cannot run %s as the job user %s\n", fname, path.c_str(),
                    getenv("TAVUSER"));
            _exit(255);
        }
        sigprocmask(SIG_SETMASK, &oldMask, nullptr);
        execv(argv[0], argv.data());
        _exit(255);
    }
    close(fds[1]);
    FILE *fp = fdopen(fds[0], "r");
    if (!fp) {
        close(fds[0]);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        sigprocmask(SIG_SETMASK, &oldMask, nullptr);
        return -1;
    }
    char *line = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = getline(&line, &cap, fp)) >= 0) {
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = '\0';
        if (debugOn()) addMsg(msg, "%s: DJOB env exec output: %s", fname, line);
        char lineMsg[PARALLEL_MSG_SIZE];
        if (handleParallelEnv(line, lineMsg) < 0) addMsg(msg, "%s", lineMsg);
    }
    free(line);
    fclose(fp);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    return 0;
}

int djobCallbackTo_(const char *host, uint16_t port, int timeout) {
    static const char fname[] = "djobCallbackTo_";
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s: Entering this routine... hostname <%s> port <%hud> timeout <%d>", fname,
                  host ? host : "", port, timeout);
    if (!host) return -1;
    for (int attempt = 0; attempt < 2; attempt++) {
        struct addrinfo *ai = attempt == 0 ? ns_getAddrinfoByName_(host) : ns_getAddrinfoByNameEx_(host, 1);
        if (!ai || !ai->ai_addr) {
            if (ai) ns_freeaddrinfo(ai);
            tq_syslog(LOG_ERR, "%s: %s() failed.", fname, "ns_getAddrinfoByName_");
            return -1;
        }
        struct sockaddr_storage addr;
        memset(&addr, 0, sizeof addr);
        socklen_t len = ai->ai_addrlen <= sizeof addr ? ai->ai_addrlen : sizeof addr;
        memcpy(&addr, ai->ai_addr, len);
        int family = ai->ai_family;
        ns_freeaddrinfo(ai);
        sockaddr_setport(&addr, port);
        int s = TcpCreate_(family, 0, 0);
        if (s < 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "tcpCreate");
            return s;
        }
        if (b_connect_(s, (struct sockaddr *)&addr, len, timeout < 0 ? 0 : (unsigned)timeout) == 0) {
            fcntl(s, F_SETFD, FD_CLOEXEC);
            struct linger lg = {1, 1};
            setsockopt(s, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
            return s;
        }
        if (debugOn())
            tq_syslog(LOG_DEBUG, "%s: %s(%s, %d) failed, %m.", fname, "b_connect_", host, ntohs(port));
        close(s);
    }
    return -1;
}

namespace {

int taskGeometry(const char *text, int **groupSizes, int **tasks) {
    if (!text || !*text || !groupSizes || !tasks) return -1;
    int groups = 0, commas = 0;
    for (const char *p = text; *p; p++) {
        if (*p == '(') groups++;
        if (*p == ',') commas++;
    }
    int numTasks = groups + commas;
    if (groups < 1 || numTasks < 1) return -1;
    std::vector<int> sizes(groups), taskNums(numTasks);
    std::vector<char> used(numTasks, 0);

    enum { OPEN = 1, LPAREN = 2, DIGIT = 4, COMMA = 8, RPAREN = 16, CLOSE = 32 };
    int expect = OPEN;
    int group = 0, task = 0, inGroup = 0;
    std::string number;
    bool ended = false; /* a blank ended the current number */
    auto takeTask = [&]() -> bool {
        if (number.empty() || task >= numTasks) return false;
        long v = strtol(number.c_str(), nullptr, 10);
        if (v < 0 || v >= numTasks || used[v]) return false;
        used[v] = 1;
        taskNums[task++] = (int)v;
        inGroup++;
        number.clear();
        ended = false;
        return true;
    };
    for (const char *p = text; *p; p++) {
        char c = *p;
        if (c == ' ' || c == '\t') {
            if (!number.empty()) ended = true;
            continue;
        }
        if (isdigit((unsigned char)c)) {
            if (!(expect & DIGIT) || ended || number.size() >= 512) return -1;
            number.push_back(c);
            expect = DIGIT | COMMA | RPAREN;
        } else if (c == '{') {
            if (!(expect & OPEN)) return -1;
            expect = LPAREN;
        } else if (c == '(') {
            if (!(expect & LPAREN)) return -1;
            inGroup = 0;
            expect = DIGIT;
        } else if (c == ',') {
            if (!(expect & COMMA) || !takeTask()) return -1;
            expect = DIGIT;
        } else if (c == ')') {
            if (!(expect & RPAREN) || !takeTask() || group >= groups) return -1;
            sizes[group++] = inGroup;
            expect = LPAREN | CLOSE;
        } else if (c == '}') {
            if (!(expect & CLOSE)) return -1;
            int *g = (int *)calloc(groups, sizeof(int));
            int *t = (int *)calloc(numTasks, sizeof(int));
            if (!g || !t) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", "processTaskGeometry", "calloc");
                free(g);
                free(t);
                return -1;
            }
            memcpy(g, sizes.data(), sizeof(int) * groups);
            memcpy(t, taskNums.data(), sizeof(int) * numTasks);
            *groupSizes = g;
            *tasks = t;
            return groups;
        } else {
            return -1;
        }
    }
    return -1;
}

int rankFile(const char *path, int hostCount, int **ranksPerHost, int ***rankLists) {
    if (!ranksPerHost || !rankLists || hostCount < 1 || !path || !*path) return -1;
    std::unique_ptr<FILE, int (*)(FILE *)> file(tqOpenText(path, TQ_TEXT_AS_PROCESS, nullptr), fclose);
    FILE *fp = file.get();
    if (!fp) return -1;
    std::unordered_map<std::string, int> index;
    std::vector<int> counts;
    std::vector<int> rankHost; /* the host index of each rank */
    bool failed = false;
    char *line;
    while (!failed && (line = getNextLine_(fp, 1)) != nullptr) {
        std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        auto it = index.find(words[0]);
        if (it == index.end()) {
            if ((int)counts.size() >= hostCount) {
                failed = true;
                break;
            }
            it = index.emplace(words[0], (int)counts.size()).first;
            counts.push_back(0);
        }
        counts[it->second]++;
        rankHost.push_back(it->second);
    }
    file.reset();
    if (failed || rankHost.empty() || (int)counts.size() != hostCount) return -1;

    int *cnt = (int *)calloc(hostCount, sizeof(int));
    int **lists = (int **)calloc(hostCount, sizeof(int *));
    bool ok = cnt && lists;
    for (int h = 0; ok && h < hostCount; h++)
        ok = (lists[h] = (int *)calloc(counts[h], sizeof(int))) != nullptr;
    if (!ok) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "readRankFile", "calloc");
        for (int h = 0; lists && h < hostCount; h++)
            free(lists[h]);
        free(lists);
        free(cnt);
        return -1;
    }
    for (int r = 0; r < (int)rankHost.size(); r++) {
        int h = rankHost[r];
        lists[h][cnt[h]++] = r;
    }
    *ranksPerHost = cnt;
    *rankLists = lists;
    return hostCount;
}

} // namespace

/* The working tables are standard containers; running out of memory for
 * them fails the call like a failed calloc. */
int processTaskGeometry(const char *text, int **groupSizes, int **tasks) {
    try {
        return taskGeometry(text, groupSizes, tasks);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "processTaskGeometry", "calloc");
        return -1;
    }
}

int readRankFile(const char *path, int hostCount, int **ranksPerHost, int ***rankLists) {
    try {
        return rankFile(path, hostCount, ranksPerHost, rankLists);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "readRankFile", "calloc");
        return -1;
    }
}

void freeQueryIowell(struct queryIowell *q) {
    if (!q) return;
    free(q->msg);
    free(q);
}
