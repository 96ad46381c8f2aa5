#include "base/lib/lib.id.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.hot.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "kernel/modules/util/lib.table.h"

TQ_HOT IDLIB_INFO_T idLib;

namespace {

int keepDomain4BaseCmd = 0;

/* Account names inside the library; larger than the 40 bytes of the
 * authentication record so that no account is refused for its length. */
constexpr unsigned int kNameBuf = 512;

void useBuiltIn() {
    idLib.getTAVUser_ = defGetTAVUser;
    idLib.getTAVUserByName_ = defGetTAVUserByName;
    idLib.getTAVUserByUid_ = defGetTAVUserByUid;
    idLib.getOSUserName_ = defGetOSUserName;
    idLib.getOSUid_ = defGetOSUid;
}

void refuse() {
    idLib.initFailed = 1;
    idLib.getTAVUser_ = nullptr;
    idLib.getTAVUserByName_ = nullptr;
    idLib.getTAVUserByUid_ = nullptr;
    idLib.getOSUserName_ = nullptr;
    idLib.getOSUid_ = nullptr;
}

void initIdLib() {
    static const char fname[] = "initIdLib";
    idLib.initialized = 1;
    const char *serverDir = genParams_[TAV_SERVERDIR].paramValue;
    if (!serverDir) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: No id library found, using defaults", fname);
        useBuiltIn();
        return;
    }
    std::string path;
    bool built = tq_onNoMemory(
        [&] {
            path = std::string(serverDir) + "/" + TAV_IDLIB_NAME;
            return true;
        },
        [&] {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "malloc");
            return false;
        });
    if (!built) {
        refuse();
        return;
    }

    int trusted = soCheckTrusted_(fname, path.c_str());
    int absentErrno = errno;
    if (trusted < 0) {
        refuse();
        return;
    }
    if (trusted > 0 && (logclass & (LC_EXEC | LC_TRACE)))
        tq_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fname, "stat");

    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Loading library from path %s", fname, path.c_str());
    /* A library the check found absent is not opened: one that appears
     * meanwhile would be loaded unchecked. */
    void *handle = nullptr;
    if (trusted == 0)
        handle = soOpen_(path.c_str());
    else
        errno = absentErrno;
        /* %k is the system's text of errno, which the compiler's format check does not know. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    if (!handle) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: No id library loaded (%k), using defaults", fname);
        useBuiltIn();
        return;
    }
    idLib.handle = handle;

    struct {
        const char *name;
        void **slot;
    } syms[] = {
        {"getTAVUser_", (void **)&idLib.getTAVUser_},
        {"getTAVUserByName_", (void **)&idLib.getTAVUserByName_},
        {"getTAVUserByUid_", (void **)&idLib.getTAVUserByUid_},
        {"getOSUserName_", (void **)&idLib.getOSUserName_},
        {"getOSUid_", (void **)&idLib.getOSUid_},
    };
    for (auto &s : syms) {
        *s.slot = soSym_(handle, s.name);
        if (!*s.slot) {
            tq_syslog(LOG_ERR, "%s: Error loading symbol %s from library %s: %k", fname, s.name,
                      path.c_str());
            refuse();
            return;
        }
    }
#pragma GCC diagnostic pop
}

/* Loads on the first call; 0 when a mapping is in place, else -1 with
 * tqerrno 83. */
int ready() {
    if (!idLib.initialized) initIdLib();
    if (idLib.initFailed) {
        tqerrno = TQE_INTERNAL;
        return -1;
    }
    return 0;
}

int result(int rc) {
    if (rc == 0) return 0;
    tqerrno = rc;
    return -1;
}

int copyName(const char *name, char *buf, unsigned int size) {
    if (!buf || size == 0) return TQE_BAD_ARGS;
    buf[0] = '\0';
    size_t n = name ? strlen(name) : 0;
    if (!name || n + 1 > size) return TQE_BAD_ARGS;
    memcpy(buf, name, n + 1);
    return 0;
}

} // namespace

int getTAVUser_(char *tavUserName, unsigned int size) {
    if (ready() < 0) return -1;
    return result(idLib.getTAVUser_(tavUserName, size));
}

int getTAVUserByName_(const char *osUserName, char *tavUserName, unsigned int size) {
    if (ready() < 0) return -1;
    return result(idLib.getTAVUserByName_(osUserName, tavUserName, size));
}

int getTAVUserByUid_(uid_t uid, char *tavUserName, unsigned int size) {
    if (ready() < 0) return -1;
    return result(idLib.getTAVUserByUid_(uid, tavUserName, size));
}

int getOSUserName_(const char *tavUserName, char *osUserName, unsigned int size) {
    if (ready() < 0) return -1;
    return result(idLib.getOSUserName_(tavUserName, osUserName, size));
}

int getOSUid_(const char *tavUserName, uid_t *uid) {
    if (ready() < 0) return -1;
    return result(idLib.getOSUid_(tavUserName, uid));
}

int defGetTAVUserByUid(uid_t uid, char *tavUserName, unsigned int size) {
    if (!tavUserName || size == 0) return TQE_BAD_ARGS;
    tavUserName[0] = '\0';
    /* Asked every time: a caller that lives long sees an account that
     * changes at once. */
    struct passwd *pw = getpwuid(uid);
    if (!pw) return TQE_BADUSER;
    const char *domain = getenv("TAV_EXECUTE_DOMAIN");
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s TAV_EXECUTE_DOMAIN=%s", "defGetTAVUser", domain ? domain : "not defined");
    if (keepDomain4BaseCmd == 1 && domain && domainInUsrDomain_(domain)) {
        if (strlen(domain) + strlen(pw->pw_name) + 2 > size) return TQE_BAD_ARGS;
        snprintf(tavUserName, size, "%s\\%s", domain, pw->pw_name);
    } else {
        int rc = copyName(pw->pw_name, tavUserName, size);
        if (rc) return rc;
    }
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s (unix) tavUserName is %s", "defGetTAVUser", tavUserName);
    return 0;
}

int defGetTAVUser(char *tavUserName, unsigned int size) {
    return defGetTAVUserByUid(getuid(), tavUserName, size);
}

int defGetTAVUserByName(const char *osUserName, char *tavUserName, unsigned int size) {
    return copyName(osUserName, tavUserName, size);
}

int defGetOSUserName(const char *tavUserName, char *osUserName, unsigned int size) {
    if (!osUserName || size == 0 || !tavUserName) return TQE_BAD_ARGS;
    osUserName[0] = '\0';
    const char *name = tavUserName;
    /* a name without the byte has no domain part in any character set:
     * the character search is left to the names that hold it */
    if (strchr(tavUserName, '\\') && zfc_strchr(tavUserName, '\\')) {
        if (!genParams_[TAV_USER_DOMAIN].paramValue) return TQE_BADUSER;
        if (isUsrInUsrDomain_(tavUserName)) name = zfc_strchr(tavUserName, '\\') + 1;
    }
    return copyName(name, osUserName, size);
}

int defGetOSUid(const char *tavUserName, uid_t *uid) {
    if (!uid) return TQE_BAD_ARGS;
    *uid = (uid_t)-1;
    if (!tavUserName) return TQE_BADUSER;
    struct passwd *pw = getpwnamEnforceRetry(stripDomainFromUsrName(tavUserName));
    if (!pw) return TQE_BADUSER;
    *uid = pw->pw_uid;
    return 0;
}

int setUseDomainName_(int flag) {
    if (flag != 0 && flag != 1) return TQE_BAD_ARGS;
    int old = keepDomain4BaseCmd;
    keepDomain4BaseCmd = flag;
    return old;
}

int domainInUsrDomain_(const char *domain) {
    const char *list = genParams_[TAV_USER_DOMAIN].paramValue;
    if (!domain || !list) return 0;
    return tq_onNoMemory(
        [&] {
            std::string copy(list);
            size_t pos = 0;
            while (pos < copy.size()) {
                size_t end = copy.find_first_of(": \t", pos);
                if (end == std::string::npos) end = copy.size();
                if (end > pos && strcasecmp(copy.substr(pos, end - pos).c_str(), domain) == 0) return 1;
                pos = end + 1;
            }
            return 0;
        },
        [] {
            tq_syslog(LOG_ERR, "No enough memory.\n");
            return 0;
        });
}

int isUsrInUsrDomain_(const char *name) {
    if (!name) return 0;
    char copy[80];
    snprintf(copy, sizeof copy, "%s", name);
    char *p = copy;
    while (*p == '\\')
        p++;
    if (!*p) return 0;
    char *bs = zfc_strchr(p, '\\');
    if (bs) *bs = '\0';
    return domainInUsrDomain_(p);
}

char *stripDomainFromUsrName(const char *name) {
    if (!name) return nullptr;
    char *bs = zfc_strchr(name, '\\');
    if (bs && isUsrInUsrDomain_(name) == 1) return bs + 1;
    return const_cast<char *>(name);
}

struct passwd *getpwnamEnforceRetry(const char *name) {
    if (!name) return nullptr;
    struct passwd *pw = getpwnam(name);
    if (!pw) pw = getpwnam(name);
    return pw;
}

struct group *getgrnamEnforceRetry(const char *name) {
    if (!name) return nullptr;
    struct group *gr = getgrnam(name);
    if (!gr) gr = getgrnam(name);
    return gr;
}

struct passwd *getpwtavuser_(const char *name) {
    char osName[kNameBuf];
    if (getOSUserName_(name, osName, sizeof osName) < 0) {
        tqerrno = TQE_INTERNAL;
        return nullptr;
    }
    struct passwd *pw = getpwnamEnforceRetry(osName);
    if (!pw) tqerrno = TQE_BADUSER;
    return pw;
}

struct passwd *getpwdirtavuser_(const char *name) {
    char osName[kNameBuf];
    if (getOSUserName_(name, osName, sizeof osName) < 0) {
        tqerrno = TQE_INTERNAL;
        return nullptr;
    }
    struct passwd *pw = getpwnam(osName);
    if (!pw) tqerrno = TQE_BADUSER;
    return pw;
}

struct passwd *getpwtavuser_r(const char *name) {
    char osName[kNameBuf];
    if (getOSUserName_(name, osName, sizeof osName) < 0) {
        tqerrno = TQE_INTERNAL;
        return nullptr;
    }
    long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufSize <= 0) bufSize = 1024;
    char *work = (char *)malloc(bufSize);
    if (!work) {
        tqerrno = TQE_NO_MEM;
        return nullptr;
    }
    struct passwd ent, *found = nullptr;
    int rc;
    /* A work buffer too small for the entry is grown rather than reported
     * as a failed look-up. */
    while ((rc = getpwnam_r(osName, &ent, work, bufSize, &found)) == ERANGE && bufSize < (1L << 20)) {
        bufSize *= 2;
        char *bigger = (char *)realloc(work, bufSize);
        if (!bigger) {
            free(work);
            tqerrno = TQE_NO_MEM;
            return nullptr;
        }
        work = bigger;
    }
    if (rc != 0) {
        free(work);
        tqerrno = TQE_BADUSER;
        return nullptr;
    }
    if (!found) {
        free(work);
        return nullptr;
    }
    struct passwd *copy = (struct passwd *)calloc(1, sizeof *copy);
    if (copy) copy->pw_name = strdup(found->pw_name);
    if (!copy || !copy->pw_name) {
        free(copy);
        free(work);
        tqerrno = TQE_NO_MEM;
        return nullptr;
    }
    copy->pw_uid = found->pw_uid;
    copy->pw_gid = found->pw_gid;
    free(work);
    return copy;
}

void freepw(struct passwd *pw) {
    if (!pw) return;
    free(pw->pw_name);
    free(pw);
}

struct passwd *my_getpwnamRetry(const char *name, const char *caller) {
    static int retries = 3;
    static bool read = false;
    if (!read) {
        read = true;
        const char *v = genParams_[TAV_GETPWNAM_RETRY].paramValue;
        if (v && isint_(v)) {
            retries = atoi(v);
            if (retries < 0) retries = 3;
        }
    }
    struct passwd *pw = getpwtavuser_(name);
    for (int done = 0; !pw && done < retries; done++) {
        if (logclass & LC_EXEC)
            tq_syslog(LOG_DEBUG1, "%s: getpwtavuser_(%s) failed %d times:%m", caller ? caller : "",
                      name ? name : "", done);
        millisleep_(1000);
        pw = getpwtavuser_(name);
    }
    return pw;
}

/* ---- cache ---- */

namespace {

/* Keyed by account name; the data of an entry is a userCacheEntry_t. */
hTab userCache;

void releaseEntry(void *entry) {
    freeUserCacheEntry((userCacheEntry_t *)entry);
}

void newCache() {
    h_initTab_(&userCache, 10000);
}

void freePwCopy(struct passwd *pw) {
    if (!pw) return;
    free(pw->pw_name);
    free(pw->pw_dir);
    free(pw);
}

} // namespace

int updateUserCacheEntry(userCacheEntry_t *entry, const struct passwd *pw) {
    if (!entry) return TQE_BAD_ARGS;
    struct passwd *copy = nullptr;
    if (pw) {
        copy = (struct passwd *)calloc(1, sizeof *copy);
        if (!copy) return TQE_NO_MEM;
        copy->pw_name = strdup(pw->pw_name ? pw->pw_name : "");
        copy->pw_dir = strdup(pw->pw_dir ? pw->pw_dir : "");
        if (!copy->pw_name || !copy->pw_dir) {
            freePwCopy(copy);
            return TQE_NO_MEM;
        }
        copy->pw_uid = pw->pw_uid;
        copy->pw_gid = pw->pw_gid;
    }
    freePwCopy(entry->pw);
    entry->pw = copy;
    entry->entryUpdateTime = time(nullptr);
    return 0;
}

void freeUserCacheEntry(userCacheEntry_t *entry) {
    if (!entry) return;
    freePwCopy(entry->pw);
    free(entry);
}

struct passwd *getpwtavuserEnh(const char *name) {
    static const char fname[] = "getpwtavuserEnh";
    char osName[40];
    if (getOSUserName_(name, osName, sizeof osName) < 0) {
        tqerrno = TQE_INTERNAL;
        return nullptr;
    }
    if (!userCache.slotPtr) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG3, "%s: initFlag, h_initTab", fname);
        newCache();
    }
    int isNew = 0;
    hEnt *ent = h_addEnt_(&userCache, osName, &isNew);
    auto *e = ent ? (userCacheEntry_t *)ent->hData : nullptr;
    if (e) {
        time_t ttl = e->pw ? USER_CACHE_PTTL : USER_CACHE_NTTL;
        if (e->entryUpdateTime + ttl > time(nullptr)) return e->pw;
    }
    struct passwd *live = getpwtavuser_(name);
    if (!ent) {
        tq_syslog(LOG_ERR, "%s: h_addEnt_() failed", fname);
        return live;
    }
    if (!e) {
        e = (userCacheEntry_t *)calloc(1, sizeof(userCacheEntry_t));
        if (!e) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "calloc");
            tqerrno = TQE_NO_MEM;
            return live;
        }
        ent->hData = (int *)e;
    }
    updateUserCacheEntry(e, live);
    return live;
}

int initUserTable(void) {
    static const char fname[] = "initUserTable";
    if (userCache.slotPtr) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG3, "%s: rebuild userCache", fname);
        h_freeTab_(&userCache, releaseEntry);
    }
    newCache();
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG3, "%s: getpwent(), all table start", fname);
    int rc = 0;
    setpwent();
    for (struct passwd *pw; (pw = getpwent()) != nullptr;) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG3, "%s: getpwent() ent=%s", fname, pw->pw_name);
        int isNew = 0;
        hEnt *ent = h_addEnt_(&userCache, pw->pw_name, &isNew);
        if (!ent || !isNew) continue; /* a name seen again keeps its first entry */
        auto *e = (userCacheEntry_t *)calloc(1, sizeof(userCacheEntry_t));
        if (!e || updateUserCacheEntry(e, pw) != 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "calloc");
            free(e);
            rc = -1;
            break;
        }
        ent->hData = (int *)e;
    }
    endpwent();
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG3, "%s: getpwent(), all table over", fname);
    return rc;
}
