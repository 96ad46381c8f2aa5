/* Stand-ins for base library services; see standin.base.h for what
 * replaces each of them. */
#include "batch/standin.base.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <fstream>

#include "base/base.h"
#include "base/lib/lib.error.h"

namespace tvqStandin {

std::string confFullPath;

namespace {
std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool packKey(const char *name) {
    return !strcmp(name, "TVQ_PACK_XSENDALL") || !strcmp(name, "TVQ_MAX_PACK_JOBS") ||
           !strcmp(name, "TVQ_PACK_SKIP_ERROR");
}

void setValue(struct config_param *row, const std::string &v) {
    free(row->paramValue);
    row->paramValue = strdup(v.c_str());
}
} // namespace

int initenv_(struct config_param *userEnv, const char *pathname) {
    const char *envDir = getenv("TAV_ENVDIR");
    std::string dir = envDir && *envDir ? envDir : (pathname && *pathname ? pathname : tqEtcDir_);
    confFullPath = dir + "/tav.conf";
    std::ifstream in(confFullPath);
    if (!in) {
        tqerrno = TQE_TAV_CONF;
        return -1;
    }
    if (!userEnv) return 0;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        for (struct config_param *p = userEnv; p->paramName; p++)
            if (key == p->paramName) setValue(p, value);
    }
    bool keepPack = getenv("TVQ_INTERNAL_DISABLE_PACK_ENV") != nullptr;
    for (struct config_param *p = userEnv; p->paramName; p++) {
        if (keepPack && packKey(p->paramName)) continue;
        if (const char *v = getenv(p->paramName)) setValue(p, v);
    }
    return 0;
}

int getTAVHPCExtensions_(const char *) {
    return 0;
}

OpenlogCall lastOpenlog;

namespace {
void record(bool versioned, const char *name, const char *dir, int useStderr, const char *mask) {
    lastOpenlog.calls++;
    lastOpenlog.versioned = versioned;
    lastOpenlog.name = name ? name : "";
    lastOpenlog.hasDir = dir != nullptr;
    lastOpenlog.dir = dir ? dir : "";
    lastOpenlog.useStderr = useStderr;
    lastOpenlog.hasMask = mask != nullptr;
    lastOpenlog.mask = mask ? mask : "";
}
} // namespace

void tq_openlog(const char *name, const char *dir, int useStderr, const char *mask) {
    record(true, name, dir, useStderr, mask);
}

void _tq_openlog(const char *name, const char *dir, int useStderr, const char *mask) {
    record(false, name, dir, useStderr, mask);
}

int getLogClass_(const char *, const char *) {
    return 0;
}

const char *const sigSymbol[] = {"",     "HUP",    "INT",  "QUIT",  "ILL",  "TRAP", "IOT",  "EMT",
                                 "FPE",  "KILL",   "BUS",  "SEGV",  "SYS",  "PIPE", "ALRM", "TERM",
                                 "STOP", "TSTP",   "CONT", "CHLD",  "TTIN", "TTOU", "IO",   "XCPU",
                                 "XFSZ", "VTALRM", "PROF", "WINCH", "LOST", "URG",  "USR1", "USR2"};
const int NSIG_MAP = 32;
namespace {
const int sigMap[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  7,  11, 29, 13, 14, 15,
                      19, 20, 18, 17, 21, 22, 29, 24, 25, 26, 27, 28, 29, 23, 10, 12};
}

int getSigVal(const char *text) {
    if (!text || !*text) return -1;
    if (isint_(text)) {
        long v = strtol(text, nullptr, 10);
        return v <= 65 ? static_cast<int>(v) : -1;
    }
    const char *name = strncmp(text, "SIG", 3) == 0 ? text + 3 : text;
    for (int i = 1; i < NSIG_MAP; i++)
        if (!strcmp(name, sigSymbol[i])) return sigMap[i];
    return -1;
}

int isint_(const char *text) {
    if (!text || !*text) return 0;
    char *end;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (end == text || *end || errno == ERANGE) return 0;
    return v >= -2147483646L && v <= INT_MAX;
}

int unifiedUnit = -1;

const char *clusterName = nullptr;

char *tq_getclustername(void) {
    if (!clusterName) {
        tqerrno = TQE_VUK_DOWN;
        return nullptr;
    }
    static char buf[40];
    snprintf(buf, sizeof buf, "%s", clusterName);
    return buf;
}

} // namespace tvqStandin
