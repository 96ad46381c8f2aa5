/* Host files and host record helpers. */
#include "batch/tvq.query/tvq.hostfile.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.textfile.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

/* Longest host name a host file line may hold. */
const size_t HOSTFILE_WORD = 1023;

int fail(int err) {
    tvqerrno = err;
    return -1;
}

/* A file the user names is opened as the real user, also in a process
 * whose effective user differs; a FIFO or a device is refused unread. */
struct File {
    int notRegular = 0; /* set by the open of fp, so before it */
    FILE *fp;
    explicit File(const char *path) : fp(tqOpenText(path, TQ_TEXT_AS_REAL_USER, &notRegular)) {}
    ~File() {
        if (fp != nullptr) fclose(fp);
    }
};

std::vector<std::string> words(const char *line) {
    std::vector<std::string> out;
    const char *p = line;
    while (*p) {
        while (*p && isspace((unsigned char)*p))
            p++;
        const char *b = p;
        while (*p && !isspace((unsigned char)*p))
            p++;
        if (p > b) out.emplace_back(b, (size_t)(p - b));
    }
    return out;
}

bool allDigits(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isdigit((unsigned char)c)) return false;
    return true;
}

} // namespace

namespace {

int allocHostsSteps(const char *path, allocHostInfo **hosts, int *badLine) {
    if (badLine != nullptr) *badLine = -1;
    if (hosts != nullptr) *hosts = nullptr;
    if (path == nullptr || *path == '\0' || hosts == nullptr) return fail(TVQE_BAD_ARG);
    File f(path);
    if (f.notRegular) {
        tqPrintNotRegular(path, nullptr);
        return fail(TVQE_HOSTFILE_ACCESS);
    }
    if (f.fp == nullptr)
        return fail(errno == EACCES || errno == ENOENT ? TVQE_HOSTFILE_ACCESS : TVQE_SYS_CALL);
    std::vector<std::string> names;
    std::vector<int> slots;
    long total = 0;
    int lineNum = 0;
    char *line;
    while ((line = getNextLineC_(f.fp, &lineNum, 0)) != nullptr) {
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        std::string host = w[0].substr(0, HOSTFILE_WORD);
        if (host[0] == '#') continue;
        int count = 1;
        bool bad = !isalnum((unsigned char)host[0]) || w.size() > 2;
        if (!bad && w.size() == 2) {
            errno = 0;
            long v = allDigits(w[1]) ? strtol(w[1].c_str(), nullptr, 10) : 0;
            bad = v < 1 || errno != 0 || v > 2147483647L;
            count = (int)v;
        }
        if (bad) {
            if (badLine != nullptr) *badLine = lineNum;
            return fail(TVQE_HOSTFILE_FORMAT);
        }
        if (!names.empty() && names.back() == host) {
            if ((long)slots.back() + count > 2147483647L) {
                if (badLine != nullptr) *badLine = lineNum;
                return fail(TVQE_HOSTFILE_FORMAT);
            }
            slots.back() += count;
        } else {
            names.push_back(host);
            slots.push_back(count);
        }
        total += count;
        if (total > 2147483647L) {
            if (badLine != nullptr) *badLine = lineNum;
            return fail(TVQE_HOSTFILE_FORMAT);
        }
    }
    /* A line too long for the reader ends the file there: the hosts after
     * it were never read, and a job is not sent to part of its list. */
    if (tqerrno == TQE_FILE_SYS) {
        if (badLine != nullptr) *badLine = lineNum + 1;
        return fail(TVQE_HOSTFILE_FORMAT);
    }
    if (names.empty()) return fail(TVQE_HOSTFILE_FORMAT);
    allocHostInfo *list = (allocHostInfo *)calloc(1, sizeof *list);
    if (list == nullptr) return fail(TVQE_NO_MEM);
    list->hosts = (char **)calloc(names.size(), sizeof(char *));
    list->slots = (int *)calloc(names.size(), sizeof(int));
    if (list->hosts == nullptr || list->slots == nullptr) {
        freeAllocHostInfo(&list);
        return fail(TVQE_NO_MEM);
    }
    for (size_t i = 0; i < names.size(); i++) {
        if ((list->hosts[i] = strdup(names[i].c_str())) == nullptr) {
            list->num = (int)i;
            freeAllocHostInfo(&list);
            return fail(TVQE_NO_MEM);
        }
        list->slots[i] = slots[i];
    }
    list->num = (int)names.size();
    *hosts = list;
    return (int)total;
}

} // namespace

/* Memory that runs out on the way fails the call as a whole. */
int getAllocHosts(const char *path, allocHostInfo **hosts, int *badLine) {
    return tq_onNoMemory([&] { return allocHostsSteps(path, hosts, badLine); },
                         [&]() -> int { return fail(TVQE_NO_MEM); });
}

int getAllocSlotsNum(const allocHostInfo *hosts) {
    if (hosts == nullptr) return -1;
    long total = 0;
    for (int i = 0; hosts->slots != nullptr && i < hosts->num; i++)
        total += hosts->slots[i];
    return total > 2147483647L ? 2147483647 : (int)total;
}

namespace {

int readHostFileSteps(char ***names, const char *path) {
    if (names == nullptr || path == nullptr) return fail(TVQE_BAD_ARG);
    *names = nullptr;
    File f(path);
    if (f.fp == nullptr) return fail(TVQE_SYS_CALL);
    std::vector<std::string> found;
    int lineNum = 0;
    char *line;
    while ((line = getNextLineC_(f.fp, &lineNum, 0)) != nullptr) {
        std::vector<std::string> w = words(line);
        if (!w.empty()) found.push_back(w[0]);
    }
    if (found.empty()) return fail(TVQE_INTERNAL);
    char **out = (char **)calloc(found.size(), sizeof(char *));
    if (out == nullptr) return fail(TVQE_NO_MEM);
    for (size_t i = 0; i < found.size(); i++)
        if ((out[i] = strdup(found[i].c_str())) == nullptr) {
            for (size_t j = 0; j < i; j++)
                free(out[j]);
            free(out);
            return fail(TVQE_NO_MEM);
        }
    *names = out;
    return (int)found.size();
}

} // namespace

int readHostFile(char ***names, const char *path) {
    return tq_onNoMemory([&] { return readHostFileSteps(names, path); },
                         [&]() -> int { return fail(TVQE_NO_MEM); });
}

const char *hStatusToStr(int status) {
    if ((status & ~0x100000) == 0) return "ok";
    if (status & 0x40000) return "closed_cu_excl";
    if (status & 0x200) return "closed_excl";
    if (status & 16) return "closed_full";
    if (status & 1) return "closed_busy";
    if (status & 2) return "closed_wind";
    if ((status & 4) && !((status & 0x100) && (status & 0xc000))) return "closed_adm";
    if (status & 0x10000) return "closed_kep";
    if (status & 8) return "closed_lock";
    if (status & 0x100) return "closed_vuk";
    if (status & 32) return "unreach";
    if (status & 64) return "unavail";
    return nullptr;
}

int copyHostInfo(struct hostInfoEnt *dst, const struct hostInfoEnt *src, const char *name) {
    if (dst == nullptr || src == nullptr) return fail(TVQE_BAD_ARG);
    *dst = *src;
    const char *newName = name != nullptr ? name : src->hostName != nullptr ? src->hostName : "";
    dst->hostName = strdup(newName);
    const size_t n = src->nIdx > 0 ? (size_t)src->nIdx : 0;
    dst->loadSched = dst->loadStop = nullptr;
    dst->hCtrlMsg = nullptr;
    if (dst->hostName == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "copyHostInfo", "malloc", (int)(strlen(newName) + 1));
        return fail(TVQE_NO_MEM);
    }
    bool ok = true;
    if (ok && n > 0 && src->loadSched != nullptr)
        ok = (dst->loadSched = (float *)malloc(n * sizeof(float))) != nullptr;
    if (ok && n > 0 && src->loadStop != nullptr)
        ok = (dst->loadStop = (float *)malloc(n * sizeof(float))) != nullptr;
    if (ok && src->hCtrlMsg != nullptr) ok = (dst->hCtrlMsg = strdup(src->hCtrlMsg)) != nullptr;
    if (!ok) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyHostInfo", "malloc");
        FREEUP(dst->hostName);
        FREEUP(dst->loadSched);
        FREEUP(dst->loadStop);
        FREEUP(dst->hCtrlMsg);
        return fail(TVQE_NO_MEM);
    }
    if (dst->loadSched != nullptr) memcpy(dst->loadSched, src->loadSched, n * sizeof(float));
    if (dst->loadStop != nullptr) memcpy(dst->loadStop, src->loadStop, n * sizeof(float));
    return 0;
}

int sortHostByCluster(const void *a, const void *b) {
    const char *x = *(const char *const *)a, *y = *(const char *const *)b;
    const char *ax = strchr(x, '@'), *ay = strchr(y, '@');
    if (ax == nullptr && ay == nullptr) return strcmp(x, y);
    if (ax == nullptr) return -1;
    if (ay == nullptr) return 1;
    int c = strcmp(ax, ay);
    return c != 0 ? c : strcmp(x, y);
}
