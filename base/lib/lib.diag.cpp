/* Process diagnostics and small process helpers; see lib.diag.h. */
#include "base/lib/lib.diag.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.log.h"

void tq_checkOptionV_2(int argc, char **argv, const char *version) {
    if (argc < 1 || !argv || !argv[0]) return;
    const char *name = strrchr(argv[0], '/');
    setenv("TAV_INVOKE_CMD", name ? name + 1 : argv[0], 1);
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
