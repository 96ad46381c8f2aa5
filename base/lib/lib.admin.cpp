/* Administrators, identity switching, request reference numbers and small
 * process helpers. */
#include "base/lib/lib.admin.h"

#include <malloc.h>

#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.hostpattern.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.words.h"
#include "base/lib/lib.xdr.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.dnscache.h"

struct TAVAdmins tavAdmins_ = {0, nullptr};

namespace {

void freeAdmins() {
    for (int i = 0; i < tavAdmins_.numAdmins; i++)
        free(tavAdmins_.names[i]);
    FREEUP(tavAdmins_.names);
    tavAdmins_.numAdmins = 0;
}

} // namespace

void getTAVAdmins_(void) {
    int n = 0;
    struct clusterInfo *ci = tq_clusterinfo(nullptr, &n, nullptr, 0, 0);
    if (ci == nullptr) return;
    freeAdmins();
    if (n < 1 || ci[0].nAdmins <= 0) return;
    char **names = (char **)calloc((size_t)ci[0].nAdmins, sizeof(char *));
    if (names == nullptr) return;
    for (int i = 0; i < ci[0].nAdmins; i++) {
        names[i] = putstr_(ci[0].admins[i]);
        if (names[i] == nullptr) {
            for (int j = 0; j < i; j++)
                free(names[j]);
            free(names);
            return;
        }
    }
    tavAdmins_.names = names;
    tavAdmins_.numAdmins = ci[0].nAdmins;
}

int getPrimaryAdmin(char *buf, int size) {
    if (buf == nullptr || size <= 0) return -1;
    if (tavAdmins_.numAdmins == 0) getTAVAdmins_();
    if (tavAdmins_.numAdmins == 0) return -1;
    snprintf(buf, (size_t)size, "%s", tavAdmins_.names[0]);
    return 0;
}

int isTAVAdmin_(const char *name) {
    if (name == nullptr) return 0;
    /* With a user domain, an administrator listed with or without it is the
     * same account as the user named with or without it. */
    const bool domain = genParams_[TAV_USER_DOMAIN].paramValue != nullptr;
    const std::string who = domain ? std::string(stripDomainFromUsrName(name)) : std::string(name);
    for (int i = 0; i < tavAdmins_.numAdmins; i++) {
        const char *admin = tavAdmins_.names[i];
        if (admin != nullptr && who == (domain ? stripDomainFromUsrName(admin) : admin)) return 1;
    }
    return 0;
}

int isTAVAdmin(const struct tavAuth *auth) {
    if (auth == nullptr) return 0;
    if (auth->uid == 0) return 1;
    getTAVAdmins_();
    return isTAVAdmin_(auth->tavUserName);
}

int chuserId(uid_t uid, chuserFail_t handler) {
    if (getBatchEstimatorMode() == 1) return (int)getuid();
    if (tavSetXUid(0, -1, (int)uid, -1, (tqAnyFn_t)seteuid) < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %s.", "chuserId", "setresuid/seteuid", (int)uid,
                  strerror(errno));
        if (handler) handler(0);
        return -1;
    }
    if (uid == 0 && tavSetXUid(0, 0, 0, -1, (tqAnyFn_t)setreuid) < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %s.", "chuserId", "setresuid/setreuid", (int)uid,
                  strerror(errno));
        if (handler) handler(1);
        return -1;
    }
    return 0;
}

uid_t chuser_(uid_t uid, int debug, chuserFail_t handler) {
    int saved = errno;
    if (getBatchEstimatorMode() == 1) return getuid();
    uid_t cur = geteuid();
    if (debug || cur == uid) {
        errno = saved;
        return cur;
    }
    if (cur != 0 && uid != 0) chuserId(0, handler);
    chuserId(uid, handler);
    errno = saved;
    return cur;
}

void chuserAndGroup(uid_t uid) {
    struct passwd *pw = getpwuid(uid);
    if (pw != nullptr && setegid(pw->pw_gid) < 0)
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %s.", "chuserAndGroup", "setegid", (int)pw->pw_gid,
                  strerror(errno));
    chuser_(uid, 0, nullptr);
}

const char *getCmdPathName_(const char *cmd, int *len) {
    if (cmd == nullptr) {
        if (len) *len = 0;
        return nullptr;
    }
    while (*cmd == ' ' || *cmd == '\t' || *cmd == '\n')
        cmd++;
    const char *start = cmd;
    const char *end;
    if (*cmd == '"' || *cmd == '\'') {
        start = cmd + 1;
        end = zfc_strchr(start, *cmd);
        if (end == nullptr) end = start + strlen(start);
    } else {
        end = start;
        while (*end && !strchr(" \t\n;&><|", *end))
            end++;
    }
    if (len) *len = (int)(end - start);
    return start;
}

int replace1stCmd_(const char *oldCmd, const char *newCmd, char *out, int size) {
    if (oldCmd == nullptr || newCmd == nullptr || out == nullptr || size <= 0) return -1;
    int oldLen = 0, newLen = 0;
    const char *o = getCmdPathName_(oldCmd, &oldLen);
    const char *n = getCmdPathName_(newCmd, &newLen);
    std::string r(oldCmd, (size_t)(o - oldCmd));
    r.append(n, (size_t)newLen);
    r.append(o + oldLen);
    if (r.size() + 1 > (size_t)size) return -1;
    memcpy(out, r.c_str(), r.size() + 1);
    return 0;
}

char *getLowestDir_(const char *path) {
    static char dir[4096];
    if (path == nullptr) return nullptr;
    const char *a = strrchr(path, '/');
    const char *b = strrchr(path, '\\');
    const char *sep = a > b ? a : b;
    if (sep == nullptr || sep == path) return nullptr;
    size_t n = (size_t)(sep - path);
    if (n >= sizeof dir) n = sizeof dir - 1;
    memcpy(dir, path, n);
    dir[n] = '\0';
    return dir;
}

char *chDisplay_(char *entry) {
    /* Wider than the classic 74 bytes so that a long host name is not cut. */
    static char buf[MAXHOSTNAMELEN_TQ + 128];
    if (entry == nullptr || strncmp(entry, "DISPLAY=", 8) != 0) return entry;
    const char *value = entry + 8;
    const char *part;
    if (strncmp(value, "unix:", 5) == 0)
        part = value + 4;
    else if (strncmp(value, "localhost:", 10) == 0)
        part = value + 9;
    else if (value[0] == ':')
        part = value;
    else
        return entry;
    const char *host = tq_getmyhostname2();
    if (host == nullptr) return entry;
    snprintf(buf, sizeof buf, "%s=%s%s", "DISPLAY", host, part);
    return buf;
}

int removeLDenvVariables(void) {
    if (getuid() != 0) return 0;
    if (getenv("LD_LIBRARY_PATH") && setenv("LD_LIBRARY_PATH", " ", 1) < 0) return -1;
    if (getenv("LD_PRELOAD") && setenv("LD_PRELOAD", " ", 1) < 0) return -2;
    return 0;
}

namespace {
int refCounter = 0;
bool refStarted = false;
int packCounter = 1;
} // namespace

uint16_t getRefNum_(void) {
    if (!refStarted) {
        refStarted = true;
        refCounter = (int)(getpid() % 1638) * 20;
    }
    refCounter++;
    if (refCounter >= 32760) refCounter = 1;
    return (uint16_t)refCounter;
}

void packRefNum_(int *value) {
    if (value == nullptr) return;
    *value |= packCounter << 16;
    packCounter = packCounter >= 32759 ? 1 : packCounter + 1;
}

int expandHostlist(char **names, int count, char ***out, int *badIndex, int *result) {
    if (out) *out = nullptr;
    if (count < 0) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (names == nullptr || count == 0) return 0;
    if (out == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    std::vector<char *> list;
    auto freeAll = [&]() {
        for (char *p : list)
            free(p);
        list.clear();
    };
    for (int i = 0; i < count; i++) {
        if (names[i] == nullptr) {
            list.push_back(nullptr);
            continue;
        }
        if (strchr(names[i], '[') == nullptr) {
            char *c = putstr_(names[i]);
            if (c == nullptr) {
                freeAll();
                tqerrno = TQE_MALLOC;
                if (badIndex) *badIndex = i;
                return -1;
            }
            list.push_back(c);
            continue;
        }
        std::string line(names[i]);
        std::vector<char> work(line.begin(), line.end());
        work.push_back('\0');
        char *cursor = work.data();
        char *word = getNextWord2_(&cursor);
        int n = 0;
        int res = 0;
        char **got = word ? expandCondensedHosts_ext(word, &n, INT_MAX, &res) : nullptr;
        if (result) *result = res;
        if (got == nullptr) {
            if (logclass & LC_TRACE)
                tq_syslog(LOG_DEBUG, "%s: expand %s failed, result=%d, tqerrno=%d", "expandHostlist",
                          word ? word : names[i], res, tqerrno);
            freeAll();
            if (badIndex) *badIndex = i;
            return -1;
        }
        for (int k = 0; k < n; k++) {
            list.push_back(got[k]); /* the expander's copies change hands */
        }
        free(got);
    }
    char **arr = (char **)calloc(list.size() + 10, sizeof(char *));
    if (arr == nullptr) {
        freeAll();
        tqerrno = TQE_MALLOC;
        return -1;
    }
    for (size_t k = 0; k < list.size(); k++)
        arr[k] = list[k];
    *out = arr;
    return (int)list.size();
}

int get_broker_info(char *list, const char *host, const char *portText, char ***hosts, int *count,
                    int *port) {
    if (list == nullptr && host == nullptr) return -1;
    if (hosts == nullptr || count == nullptr || port == nullptr) return -1;
    const char *invalid = "%s: The value of TAV_MQ_BROKER_HOSTS is invalid.";
    if (list == nullptr) {
        int p = 1883;
        if (portText) {
            char *end = nullptr;
            long v = strtol(portText, &end, 10);
            if (end == portText || *end != '\0' || v < 1024 || v > 65535) {
                tq_syslog(
                    LOG_ERR,
                    "%s: Invalid port number <%s> specified for MQTT_BROKER_PORT. Fatal"
                    "                         error. Change the MQTT_BROKER_PORT setting in the tav.conf"
                    "                         file. The port must be between 1024 and 65535",
                    "get_broker_info", portText);
                return -1;
            }
            p = (int)v;
        }
        char **arr = (char **)calloc(1, sizeof(char *));
        if (arr == nullptr) return -1;
        arr[0] = putstr_(host);
        if (arr[0] == nullptr) {
            free(arr);
            return -1;
        }
        *hosts = arr;
        *count = 1;
        *port = p;
        return 0;
    }
    if (*list == '\0') {
        tq_syslog(LOG_DEBUG, "%s: invalid parameter", "splitString()");
        tq_syslog(LOG_ERR, invalid, "get_broker_info");
        return -1;
    }
    std::vector<char *> words;
    bool quoted = false;
    char *p = list;
    char *wordStart = nullptr;
    for (;; p++) {
        char c = *p;
        if (c == '\'') quoted = !quoted;
        bool sep = c == '\0' || (c == ' ' && !quoted);
        if (!sep && wordStart == nullptr) wordStart = p;
        if (sep && wordStart) {
            words.push_back(wordStart);
            wordStart = nullptr;
        }
        if (c == '\0') break;
        if (sep) *p = '\0';
    }
    if (quoted) {
        tq_syslog(LOG_DEBUG, "Unmatched '");
        tq_syslog(LOG_ERR, invalid, "get_broker_info");
        return -1;
    }
    if (words.empty()) {
        tq_syslog(LOG_DEBUG, "%s: there is no valid parameters", "splitString()");
        tq_syslog(LOG_ERR, invalid, "get_broker_info");
        return -1;
    }
    char **arr = (char **)calloc(words.size(), sizeof(char *));
    if (arr == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: calloc() failed", "splitString()");
        tq_syslog(LOG_ERR, invalid, "get_broker_info");
        return -1;
    }
    for (size_t i = 0; i < words.size(); i++)
        arr[i] = words[i];
    *hosts = arr;
    *count = (int)words.size();
    *port = 1883;
    return 0;
}

int isAllowCross(const char *value) {
    return value == nullptr || strcasecmp(value, "NO") != 0;
}

namespace {

/* The banner's first line names the product as it is known now, or by its
 * former name where the site runs in compatibility mode. */
const char kProduct[] = "TAV batch scheduler client";
const char kFormerProduct[] = "Orvane batch scheduler client";

} // namespace

void tq_checkOptionV(int argc, char **argv) {
    if (argc < 1 || !argv || !argv[0]) return;
    const char *slash = strrchr(argv[0], '/');
    setenv("TAV_INVOKE_CMD", slash ? slash + 1 : argv[0], 1);
    if (argc < 2 || !argv[1] || strcmp(argv[1], "-V") != 0) return;
    std::string banner = std::string(isTAVOrvaneCompatible() ? kFormerProduct : kProduct) +
                         " 1.0, build 1, " __DATE__ "\n"
                         "Copyright the project's authors.\n"
                         "Use, duplication or disclosure by government users is restricted by the license.\n"
                         "\n"
                         "  binary type: linux\n"
                         "  fixes: none\n";
    fputs(banner.c_str(), stderr);
    fflush(stderr);
    exit(0);
}

void dumpmallinfo(int level, const char *caller) {
    static size_t lastArena = 0, lastInUse = 0, lastFree = 0;
    static bool seen = false;
    struct mallinfo2 m = mallinfo2();
    long dArena = seen ? (long)m.arena - (long)lastArena : 0;
    long dInUse = seen ? (long)m.uordblks - (long)lastInUse : 0;
    long dFree = seen ? (long)m.fordblks - (long)lastFree : 0;
    tq_syslog(level,
              "%s %s: sbrk_total %d sbrk_malloc %d sbrk_free %d sbrk_unuse_chunks %d sbrk_release %d "
              "sbrk_change_total %d sbrk_change_malloc %d sbrk_change_free %d mmap_chunks %d mmap_total %d",
              "dumpmallinfo", caller ? caller : "_self_", (int)m.arena, (int)m.uordblks, (int)m.fordblks,
              (int)m.ordblks, (int)m.keepcost, (int)dArena, (int)dInUse, (int)dFree, (int)m.hblks,
              (int)m.hblkhd);
    lastArena = m.arena;
    lastInUse = m.uordblks;
    lastFree = m.fordblks;
    seen = true;
}
