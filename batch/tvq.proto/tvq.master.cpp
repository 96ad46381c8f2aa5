/* Master host discovery. */
#include "batch/tvq.proto/tvq.master.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.submit/tvq.mcache.h"

char *cachedMasterName = nullptr;
int cacheMasterNameFlag = 0;
int isUsedBySubmission = 0;
char *subCachedMasterName = nullptr;
char *subCachedClusterName = nullptr;
char *orgMasterName = nullptr;
char *orgClusterName = nullptr;
int trymnamelib = 1;
int mnamelibloaded = 0;
struct mnameHandles mname_handles = {nullptr, nullptr};

char *(*tvqGetMasterName_)(void) = tq_getmastername;
char *(*tvqGetClusterName_)(void) = tq_getclustername;
unsigned int (*tvqSleep_)(unsigned int) = sleep;

namespace {

const char *kFailedErrno = "%s: %s() failed, %m.";

void replace(char **slot, const char *name) {
    char *copy = name ? strdup(name) : nullptr;
    free(*slot);
    *slot = copy;
}

/* During a submission without a name of its own, the submission keeps a
 * copy of the one found. */
void giveSubmission(const char *name) {
    if (isUsedBySubmission && !subCachedMasterName) replace(&subCachedMasterName, name);
}

/* The plug-in's entry, or null.  A library that fails the ownership
 * checks is only skipped for this look-up; one that cannot be loaded is
 * never tried again. */
const char *(*pluginEntry(void))(void) {
    static const char fn[] = "getMasterName";
    if (mnamelibloaded) return mname_handles.getName;
    const char *libdir = tvqParams[TVQP_TAV_LIBDIR].paramValue;
    if (!libdir || !*libdir) return nullptr;
    std::string path = std::string(libdir) + "/" + TVQ_MNAME_LIB;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        const char *why = nullptr;
        if (S_ISLNK(st.st_mode))
            why = "%s: Library %s must not be a symbolic link";
        else if (st.st_uid != 0)
            why = "%s: Library %s must be owned by root";
        else if (st.st_mode & (S_IWGRP | S_IWOTH))
            why = "%s: Library %s must not be writable by group or other";
        if (why) {
            tq_syslog(LOG_WARNING, why, fn, path.c_str());
            return nullptr;
        }
    } else if (logclass & (LC_TRACE | LC_EXEC)) {
        tq_syslog(LOG_DEBUG, kFailedErrno, fn, "stat");
    }
    void *h = soOpen_(path.c_str());
    if (!h) {
        trymnamelib = 0;
        if (logclass & LC_COMM)
            tq_syslog(LOG_DEBUG, "%s: No %s found, default to master vuk host.", fn, path.c_str());
        return nullptr;
    }
    mname_handles.handle = h;
    mname_handles.getName = reinterpret_cast<const char *(*)(void)>(soSym_(h, TVQ_MNAME_SYM));
    mnamelibloaded = 1;
    if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: Lib %s found", fn, path.c_str());
    return mname_handles.getName;
}

bool verboseApi() {
    const char *v = tvqParams[TVQP_TVQ_API_VERBOSE].paramValue;
    return !(v && strcasecmp(v, "n") == 0);
}

} // namespace

int masterCacheFileInUse(void) {
    const char *v = tvqParams[TVQP_TAV_CACHE_MASTER_NAME].paramValue;
    return !(v && strcasecmp(v, "N") == 0);
}

char *getMasterName(void) {
    if (isUsedBySubmission && subCachedMasterName) return subCachedMasterName;
    if (cachedMasterName) {
        giveSubmission(cachedMasterName);
        return cachedMasterName;
    }

    if (trymnamelib == 1) {
        const char *(*entry)(void) = pluginEntry();
        if (entry) {
            const char *name = entry();
            if (name) {
                giveSubmission(name);
                if (cacheMasterNameFlag) {
                    replace(&cachedMasterName, name);
                    return cachedMasterName;
                }
                return const_cast<char *>(name);
            }
        }
    }

    char *name = nullptr;
    int tries = hubTries();
    for (int attempt = 1;; attempt++) {
        name = tvqGetMasterName_();
        if (name) break;
        if (attempt >= tries ||
            (tqerrno != TQE_MASTR_UNKNW && tqerrno != TQE_VUK_DOWN && tqerrno != TQE_TIME_OUT))
            break;
        if (verboseApi()) fputs("TAV daemon (VUK) not responding ... still trying\n", stderr);
        tvqSleep_((unsigned)(_tvq_conntimeout > 0 ? _tvq_conntimeout : 0));
    }

    if (isUsedBySubmission) {
        if (name) replace(&subCachedMasterName, name);
        if (flagFloatClient == 0 && masterCacheFileInUse()) delCachedFile();
    }
    if (!name) {
        tvqerrno = TVQE_TQ_CALL;
        return nullptr;
    }
    if (cacheMasterNameFlag) {
        replace(&cachedMasterName, name);
        return cachedMasterName;
    }
    return name;
}

void _cacheMasterName(void) {
    cacheMasterNameFlag = 1;
    (void)getMasterName();
}

void clearCachedMasterName(void) {
    free(cachedMasterName);
    cachedMasterName = nullptr;
}

void clearSubCachedMasterName(void) {
    free(subCachedMasterName);
    subCachedMasterName = nullptr;
}
