/* Small string, path and process helpers of the batch library. */
#include "batch/tvq.proto/tvq.strutil.h"

#include <ctype.h>
#include <errno.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

void cutTrailingSpace(char *text) {
    size_t n = strlen(text);
    while (n > 0 && isspace((unsigned char)text[n - 1]))
        text[--n] = '\0';
}

/* Cuts a two-platform setting at its '|' and returns its Unix part; null
 * when that part is empty. */
char *unixPart(char *setting, char *bar) {
    *bar = '\0';
    cutTrailingSpace(setting);
    return *setting != '\0' ? setting : nullptr;
}

} // namespace

void stripSpaces(char *text) {
    if (text == nullptr || *text == '\0') return;
    cutTrailingSpace(text);
    size_t lead = 0;
    while (text[lead] != '\0' && isspace((unsigned char)text[lead]))
        lead++;
    if (lead > 0) memmove(text, text + lead, strlen(text + lead) + 1);
}

void stripQuotes(const char *text, char **out) {
    if (text == nullptr || *text == '\0' || out == nullptr) return;
    while (*text != '\0' && isspace((unsigned char)*text))
        text++;
    if (*text == '"') text++;
    char *copy = putstr_(text);
    *out = copy;
    if (copy == nullptr) return;
    cutTrailingSpace(copy);
    size_t n = strlen(copy);
    if (n > 0 && copy[n - 1] == '"') copy[n - 1] = '\0';
}

char *longer_strcpy(char *old, const char *src) {
    if (src == nullptr) return nullptr;
    size_t len = strlen(src);
    size_t size = len > 255 ? len + 1 : 256;
    /* Copy before freeing: the old text may be the source itself. */
    char *copy = (char *)calloc(size, 1);
    if (copy != nullptr) memcpy(copy, src, len);
    free(old);
    return copy;
}

int rsprintfcat(char **buf, const char *fmt, ...) {
    if (buf == nullptr || fmt == nullptr) return -1;
    va_list ap;
    va_start(ap, fmt);
    int add = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (add < 0) return -1;
    size_t old = *buf != nullptr ? strlen(*buf) : 0;
    char *grown = (char *)realloc(*buf, old + (size_t)add + 1);
    if (grown == nullptr) {
        free(*buf);
        *buf = nullptr;
        return -1;
    }
    grown[old] = '\0';
    *buf = grown;
    va_start(ap, fmt);
    int done = vsnprintf(grown + old, (size_t)add + 1, fmt, ap);
    va_end(ap);
    if (done < 0) {
        grown[old] = '\0';
        return -1;
    }
    return 0;
}

char *replaceStr(char *text, const char *from, const char *to) {
    if (text == nullptr || from == nullptr || *from == '\0') return text;
    if (to == nullptr) to = "";
    /* The result is sized exactly, so a replacement shorter than the
     * searched text (or an empty one) cannot overrun it. */
    std::string out;
    size_t flen = strlen(from);
    const char *p = text;
    for (const char *hit; (hit = strstr(p, from)) != nullptr; p = hit + flen) {
        out.append(p, (size_t)(hit - p));
        out.append(to);
    }
    out.append(p);
    char *result = strdup(out.c_str());
    return result != nullptr ? result : text;
}

int removeStr(char *text, const char *part) {
    if (text == nullptr || *text == '\0' || part == nullptr || *part == '\0') return 0;
    size_t plen = strlen(part);
    char *dst = text;
    const char *src = text;
    while (*src != '\0') {
        if (strncmp(src, part, plen) == 0) {
            src += plen;
        } else {
            *dst++ = *src++;
        }
    }
    *dst = '\0';
    return 1;
}

int countWords(const char *text) {
    if (text == nullptr) return -1;
    int n = 0;
    for (const char *p = text; *p != '\0';) {
        while (*p == ' ')
            p++;
        if (*p == '\0') break;
        n++;
        while (*p != '\0' && *p != ' ')
            p++;
    }
    return n;
}

int chkPattern(const char *text) {
    if (text == nullptr || text[0] != '%') return 0;
    char c = text[1];
    if (c == 'C' || c == 'H' || c == 'P' || c == 'U') return 1;
    return c == 'J' && text[2] == 'G' ? 1 : 0;
}

char *getUnixSpoolDir(char *setting) {
    if (setting == nullptr) return nullptr;
    char *bar = zfc_strchr(setting, '|');
    if (bar != nullptr) return unixPart(setting, bar);
    return setting[0] == '/' || chkPattern(setting) ? setting : nullptr;
}

char *getNTSpoolDir(char *setting) {
    if (setting == nullptr) return nullptr;
    char *bar = zfc_strchr(setting, '|');
    if (bar != nullptr) {
        char *p = bar + 1;
        while (*p == ' ')
            p++;
        return p;
    }
    if (setting[0] == '\\' || (setting[0] != '\0' && setting[1] == ':') || chkPattern(setting))
        return setting;
    return nullptr;
}

char *getUnixCwdDir(char *setting) {
    if (setting == nullptr) return nullptr;
    char *bar = zfc_strchr(setting, '|');
    return bar != nullptr ? unixPart(setting, bar) : setting;
}

char *getNTCwdDir(char *setting) {
    if (setting == nullptr) return nullptr;
    char *bar = zfc_strchr(setting, '|');
    if (bar == nullptr) return setting;
    char *p = bar + 1;
    while (*p != '\0' && isspace((unsigned char)*p))
        p++;
    return p;
}

void convertPathByOSType(char *path, int kind) {
    if (path == nullptr) return;
    char from = kind == 1 ? '/' : '\\';
    char to = kind == 1 ? '\\' : '/';
    for (int i = 0; i < 4096 && path[i] != '\0'; i++)
        if (path[i] == from) path[i] = to;
}

int getNqsHostName(const char *name, char *buf, int size) {
    if (name == nullptr || buf == nullptr) return -1;
    size_t len = strlen(name);
    if (size < 0 || (size_t)size < len + 7) return -1;
    const char *at = strchr(name, '@');
    if (at == nullptr) return -1;
    snprintf(buf, (size_t)size, "nqs://%s:%.*s", at + 1, (int)(at - name), name);
    return 0;
}

int isNqsHostName(const char *name) {
    return name != nullptr && strncmp(name, "nqs://", 6) == 0 ? 1 : 0;
}

int isAdmin(void) {
    if (getuid() == 0 || geteuid() == 0) return 1;
    struct passwd *pw = getpwuid(getuid());
    if (pw == nullptr) {
        tq_syslog(LOG_ERR, "%s: getpwuid() failed: %m", "isAdmin");
        return -1;
    }
    std::string user = pw->pw_name;
    int numClusters = 0;
    tqerrno = 0;
    const struct clusterInfo *info = tq_clusterinfo(nullptr, &numClusters, nullptr, 0, 0);
    if (info == nullptr || numClusters < 1) {
        /* An empty answer leaves no error of its own. */
        if (info != nullptr || tqerrno == 0) tqerrno = TQE_BAD_CLUSTER;
        tq_syslog(LOG_ERR, "%s: tq_clusterinfo() failed: %s", "isAdmin", tq_sysmsg());
        return -1;
    }
    for (int i = 0; i < info->nAdmins; i++)
        if (info->admins && info->admins[i] && strcasecmp(info->admins[i], user.c_str()) == 0) return 1;
    return 0;
}

int BlockingTcpConnect_(const char *host, unsigned short port) {
    struct addrinfo *ai = ns_getAddrinfoByName_(host);
    if (ai == nullptr || ai->ai_addr == nullptr) {
        if (ai != nullptr) ns_freeaddrinfo(ai);
        tqerrno = TQE_BAD_HOSTNAME;
        return -1;
    }
    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof addr);
    socklen_t alen = ai->ai_addrlen <= sizeof addr ? ai->ai_addrlen : (socklen_t)sizeof addr;
    memcpy(&addr, ai->ai_addr, alen);
    ns_freeaddrinfo(ai);
    if (addr.ss_family == AF_INET6)
        ((struct sockaddr_in6 *)&addr)->sin6_port = htons(port);
    else
        ((struct sockaddr_in *)&addr)->sin_port = htons(port);
    int s = socket(addr.ss_family, SOCK_STREAM, 0);
    if (s < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    if (connect(s, (struct sockaddr *)&addr, alen) == 0 || errno == EINPROGRESS) return s;
    int saved = errno;
    close(s);
    errno = saved;
    tqerrno = TQE_CONN_SYS;
    return -1;
}

namespace {
char passwordBuf[8192];
}

char *getpassandconfirm(void) {
    memset(passwordBuf, 0, sizeof passwordBuf);
    if (!isatty(STDIN_FILENO)) return nullptr;
    char *first = getpass("Password: ");
    if (first == nullptr) return nullptr;
    snprintf(passwordBuf, sizeof passwordBuf, "%s", first);
    /* getpass answers in one static buffer: clear it before the second
     * prompt reuses it, and again afterwards. */
    memset(first, 0, strlen(first));
    char *second = getpass("Confirm: ");
    if (second == nullptr) {
        memset(passwordBuf, 0, sizeof passwordBuf);
        return nullptr;
    }
    bool same = strcmp(passwordBuf, second) == 0;
    memset(second, 0, strlen(second));
    if (!same) {
        memset(passwordBuf, 0, sizeof passwordBuf);
        printf("Passwords do not match\n");
        return nullptr;
    }
    return passwordBuf;
}

void setAuthNonInteractBit(struct tavAuth *auth) {
    if (auth == nullptr) return;
    auth->options |= TAV_AUTH_NON_INTERACTIVE;
    if ((logclass & LC_AUTH) || (logclassArray != nullptr && logclassArray[0] == '1'))
        tq_syslog(LOG_DEBUG, "%s: Set tavAuth Non-Interactive bit. New options field value = %d",
                  "setAuthNonInteractBit", auth->options);
}

void postponeSendSignal(int flag) {
    if (flag) millisleep_(1001);
}

namespace {
time_t bootTime = 0;
std::string procStatPath = "/proc/stat";

/* The boot time from /proc/stat, once found kept for the process.  The
 * lines before it may be of any length: the interrupt counters of a
 * machine with many devices run to many kilobytes. */
time_t readBootTime(void) {
    if (bootTime != 0) return bootTime;
    FILE *fp = fopen(procStatPath.c_str(), "r");
    if (fp == nullptr) return 0;
    char *line = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = getline(&line, &cap, fp)) > 0) {
        if (line[n - 1] != '\n') break; /* only complete lines count */
        if (strncmp(line, "btime", 5) != 0) continue;
        long long v = 0;
        if (sscanf(line, "%*s %lld", &v) == 1 && v > 0) bootTime = (time_t)v;
        break;
    }
    free(line);
    fclose(fp);
    return bootTime;
}
} // namespace

void setProcStatPath_(const char *path) {
    procStatPath = path ? path : "/proc/stat";
    bootTime = 0;
}

time_t getProcStartTime(pid_t pid) {
    long ticks = sysconf(_SC_CLK_TCK);
    if (ticks < 1) return 0;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *fp = fopen(path, "r");
    if (fp == nullptr) return -1;
    char buf[4096];
    size_t n = fread(buf, 1, sizeof buf - 1, fp);
    fclose(fp);
    buf[n] = '\0';
    /* The command name (field 2) may hold blanks and parentheses: count
     * the fields from its closing parenthesis (field 3 starts after it). */
    char *p = strrchr(buf, ')');
    if (p == nullptr) return -1;
    p++;
    unsigned long long start = 0;
    bool found = false;
    for (int field = 3; field <= 22; field++) {
        while (*p == ' ')
            p++;
        if (*p == '\0') break;
        if (field == 22) {
            found = sscanf(p, "%llu", &start) == 1;
            break;
        }
        while (*p != '\0' && *p != ' ')
            p++;
    }
    if (!found) return -1;
    time_t boot = readBootTime();
    if (boot == 0) return 0;
    return boot + (time_t)(start / (unsigned long long)ticks);
}

int isValidPid2SndSig(pid_t pid, time_t *recorded, time_t now) {
    if (recorded == nullptr || pid < 2) return 0;
    if (*recorded >= 1) {
        time_t start = getProcStartTime(pid);
        if (start == 0) return 0;
        if (start != -1 && *recorded < start) return 0;
    }
    *recorded = now != 0 ? now : time(nullptr);
    return 1;
}

std::string tvqFormat(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char small[256];
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    std::string out;
    if (n >= 0 && (size_t)n < sizeof small) {
        out.assign(small, (size_t)n);
    } else if (n >= 0) {
        out.resize((size_t)n + 1);
        vsnprintf(&out[0], out.size(), fmt, again);
        out.resize((size_t)n);
    }
    va_end(again);
    return out;
}
