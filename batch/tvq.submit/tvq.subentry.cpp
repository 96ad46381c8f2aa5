/* The public entry of one job submission and its retries: the caller's
 * record is protected by a private copy, the process state around the call
 * is kept and put back, the master-name cache file is kept up to date and
 * transport errors are retried under the site's TVQ_JSEND_ERR_RETRY, as
 * long as the job's request has not gone out whole. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.submit/tvq.childio.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "base/lib/lib.i18n.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.submit/tvq.subsend.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.submit/tvq.xsendsel.h"

namespace {

const char kRetryFn[] = "getRetryTimesAndTypes";

struct RetryType {
    const char *word;
    int number;
};
/* The words of TVQ_JSEND_ERR_RETRY: base library error numbers (what
 * tqerrno holds after a failed attempt), and ALL for any of them. */
const RetryType kTypes[] = {{"BAD_XDR", TQE_BAD_XDR},
                            {"MSG_SYS", TQE_MSG_SYS},
                            {"TIMEOUT", TQE_TIME_OUT},
                            {"INTERNAL", TQE_INTERNAL},
                            {"ALL", TVQ_RETRY_ALL}};

bool yes(const char *v) {
    return v != nullptr && strcasecmp(v, "y") == 0;
}
const char *param(int row) {
    return tvqParams[row].paramValue;
}

/* A decimal integer of at least 0 (no sign, digits only, fits an int). */
bool count(const std::string &w, int *out) {
    if (w.empty() || w.size() > 9) return false;
    for (char c : w)
        if (c < '0' || c > '9') return false;
    *out = atoi(w.c_str());
    return true;
}

/* The name of an error number in the retry messages. */
const char *typeName(int errnum) {
    static char buf[256];
    if (errnum == TQE_NO_ERR) return "";
    for (const auto &t : kTypes)
        if (t.number == errnum && errnum != TVQ_RETRY_ALL) return t.word;
    snprintf(buf, sizeof buf, "%d", errnum);
    return buf;
}

/* Words separated by any of seps. */
struct Scanner {
    const std::string &s;
    size_t at = 0;
    bool next(const char *seps, std::string *w) {
        while (at < s.size() && strchr(seps, s[at]))
            at++;
        if (at >= s.size()) return false;
        size_t b = at;
        while (at < s.size() && !strchr(seps, s[at]))
            at++;
        *w = s.substr(b, at - b);
        return true;
    }
};

bool cacheOff() {
    return !masterCacheFileInUse();
}

/* After each attempt the name found is dropped, but caching stays on:
 * later look-ups of the process keep the name they find. */
void forgetCachedMaster() {
    clearCachedMasterName();
}

/* The last step of a submission with retries: the cache file is rewritten
 * when the master found now differs from the one it holds. */
void upkeepCacheFile() {
    bool subKnown = subCachedMasterName && subCachedClusterName;
    bool orgKnown = orgMasterName && orgClusterName;
    if ((flagFloatClient && subKnown) || (subKnown && orgKnown &&
                                          (strcmp(subCachedMasterName, orgMasterName) != 0 ||
                                           strcmp(subCachedClusterName, orgClusterName) != 0)))
        updateMasterAndClusterNameForCache();
    free(subCachedMasterName);
    subCachedMasterName = nullptr;
    free(subCachedClusterName);
    subCachedClusterName = nullptr;
    free(orgMasterName);
    orgMasterName = nullptr;
    free(orgClusterName);
    orgClusterName = nullptr;
}

} // namespace

int getRetryTimesAndTypes(const char *value, int *retries, char **types) {
    *retries = 0;
    *types = nullptr;
    if (value == nullptr) return 0;
    try {
        std::string v = value;
        Scanner sc{v};
        std::string w, list, desc;
        int cnt = 0;
        bool all = false, any = false;
        while (sc.next(" [", &w)) {
            if (w == "RETRY_CNT") {
                std::string n;
                if (!sc.next(" []", &n)) break;
                int c;
                if (count(n, &c)) cnt = c;
            } else if (w == "ERR_TYPE") {
                std::string t;
                while (sc.next(" []", &t)) {
                    if (t == "RETRY_CNT") {
                        std::string n;
                        if (!sc.next(" []", &n)) break;
                        int c;
                        if (count(n, &c)) cnt = c;
                        continue;
                    }
                    int num = 0;
                    bool ok = false;
                    for (const auto &k : kTypes)
                        if (t == k.word) {
                            num = k.number;
                            ok = true;
                        }
                    if (!ok && count(t, &num) && num >= 1 && num <= TVQ_RETRY_ALL) ok = true;
                    if (!ok) continue;
                    any = true;
                    if (num == TVQ_RETRY_ALL) all = true;
                    list += (list.empty() ? "" : " ") + std::to_string(num);
                    desc += (desc.empty() ? "" : " ") + t + ":" + std::to_string(num);
                }
                break;
            }
        }
        if (!any) {
            tq_syslog(LOG_WARNING, "%s: No valid error type defined in TVQ_JSEND_ERR_RETRY <%s>.", kRetryFn,
                      value);
            return 0;
        }
        if (cnt == 0) {
            tq_syslog(
                LOG_WARNING,
                "%s: The format for RETRY_CNT is not valid. The default value (%d) will be used instead.",
                kRetryFn, TVQ_RETRY_DEFAULT);
            cnt = TVQ_RETRY_DEFAULT;
        } else if (cnt > TVQ_RETRY_MAX) {
            tq_syslog(
                LOG_WARNING,
                "%s: The configured number of retries in TVQ_JSEND_ERR_RETRY exceeds the maximum value. The "
                "maximum value (%d) will be used instead.",
                kRetryFn, TVQ_RETRY_MAX);
            cnt = TVQ_RETRY_MAX;
        }
        if (all) {
            list = std::to_string(TVQ_RETRY_ALL);
            tq_syslog(LOG_DEBUG, "%s: Type ALL is enabled", kRetryFn);
        }
        tq_syslog(
            LOG_DEBUG,
            "%s: TVQ_JSEND_ERR_RETRY is defined as <%s>, retry times is <%d>, retry type (and error number) "
            "is <%s>.",
            kRetryFn, value, cnt, desc.c_str());
        *types = strdup(list.c_str());
        if (*types == nullptr) throw std::bad_alloc();
        *retries = cnt;
        return 0;
    } catch (...) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", kRetryFn, "malloc");
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
}

int isRetryErrorType(const char *types, int errnum) {
    static const char fn[] = "isRetryErrorType";
    if (types == nullptr || errnum == TQE_NO_ERR) return 0;
    std::string s = types;
    Scanner sc{s};
    std::string w;
    while (sc.next(" ", &w)) {
        int n = atoi(w.c_str());
        if (n == errnum || n == TVQ_RETRY_ALL) {
            tq_syslog(LOG_DEBUG, "%s: Error type <%s> is defined in TVQ_JSEND_ERR_RETRY.", fn,
                      typeName(errnum));
            return 1;
        }
    }
    tq_syslog(LOG_ERR, "%s: Error type <%s> is not defined in TVQ_JSEND_ERR_RETRY.", fn, typeName(errnum));
    return 0;
}

namespace {

/* The cache file's upkeep makes and removes files of its own; the reason a
 * failed submission reports (errno behind "System call failed") must be the
 * submission's, not the upkeep's. */
void keepCacheFileKeepingErrno() {
    int saved = errno;
    upkeepCacheFile();
    errno = saved;
}

} // namespace

int64_t tvq_submit_withretry(struct submit *req, struct submitReply *reply, int copyMode) {
    static const char fn[] = "tvq_submit_withretry()";
    isUsedBySubmission = 1;
    if (!cacheOff()) {
        getMasterAndClusterNameFromCache();
        _cacheMasterName();
    }
    int64_t rc = tvq_submit2(req, reply, copyMode);
    if (!cacheOff()) forgetCachedMaster();
    /* A job whose request went out whole may be in the master already,
     * whatever became of the reply: it is never sent a second time. */
    if (rc < 0 && !tvqReplyLost_) {
        int retries = 0;
        char *types = nullptr;
        if (getRetryTimesAndTypes(param(TVQP_TVQ_JSEND_ERR_RETRY), &retries, &types) < 0) {
            keepCacheFileKeepingErrno();
            isUsedBySubmission = 0;
            return -1;
        }
        const char *xdrRetry = getenv("TVQ_JSEND_XDR_RETRY");
        if (retries > 0 || xdrRetry != nullptr) {
            int xr;
            if (xdrRetry != nullptr && count(xdrRetry, &xr) && tqerrno == TQE_BAD_XDR &&
                !isRetryErrorType(types, TQE_BAD_XDR)) {
                retries = xr == 0 ? TVQ_RETRY_DEFAULT : xr;
                if (xr > TVQ_RETRY_MAX) {
                    tq_syslog(
                        LOG_WARNING,
                        "%s: The configured number of retries in TVQ_JSEND_XDR_RETRY exceeds the maximum "
                        "value. The maximum value (%d) will be used instead.",
                        fn, TVQ_RETRY_MAX);
                    retries = TVQ_RETRY_MAX;
                }
                tq_syslog(LOG_DEBUG, "%s: TVQ_JSEND_XDR_RETRY is defined and retry time is changed to <%d>.",
                          fn, retries);
            }
            int total = retries, done = 0;
            while (rc < 0 && !tvqReplyLost_ && done < total &&
                   ((xdrRetry != nullptr && tqerrno == TQE_BAD_XDR) || isRetryErrorType(types, tqerrno))) {
                tq_syslog(LOG_DEBUG,
                          "%s: Encountered the error <%s>. Your request will be submitted again in 3 seconds "
                          "unless it has reached its retry limit. Retries/Total: <%d/%d>.",
                          fn, typeName(tqerrno), done, total);
                tvqSleep_(TVQ_RETRY_PAUSE);
                if (!cacheOff()) _cacheMasterName();
                flagFloatClient = 0;
                free(subCachedMasterName);
                subCachedMasterName = nullptr;
                free(subCachedClusterName);
                subCachedClusterName = nullptr;
                free(reply->badJobName);
                reply->badJobName = nullptr;
                rc = tvq_submit2(req, reply, copyMode);
                if (!cacheOff()) forgetCachedMaster();
                done++;
            }
        }
        free(types);
    }
    keepCacheFileKeepingErrno();
    isUsedBySubmission = 0;
    /* The caller gets the job number: the low 32 bits, sign-extended. */
    return (int64_t)(int32_t)(uint32_t)((uint64_t)rc & 0xFFFFFFFFu);
}

int64_t tvq_submit(struct submit *req, struct submitReply *reply) {
    if (req == nullptr || reply == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    if (getAllowOverride() == 0 && genParams_[TAV_SERVERDIR].paramValue &&
        genParams_[TAV_EXT_SERVERDIR].paramValue)
        (void)add_pair2submit_ext(&req->submitExt, SUBEXT_EXT_SERVERDIR, "Y");

    struct submit saved;
    int copyMode = 1;
    /* saveAndChangeJobSubReq logs its own failure. */
    if (saveAndChangeJobSubReq(req, &saved) < 0) copyMode = 0;
    auto restore = [&]() {
        if (copyMode) {
            freeMemoryJobSubReq(req);
            *req = saved;
        }
    };
    bool snapshot = !(req->options & (SUB_RESTART | SUB_MODIFY));
    if (snapshot && snapshotSubEnv() < 0) {
        restore();
        return -1;
    }
    auto dropSnapshot = [&]() {
        if (snapshot) dropSubEnvSnapshot();
    };
    if (req->resReq != nullptr && yes(param(TVQP_TVQ_JSEND_REJECT_COMMA))) {
        char *sections[RESREQ_NSECTIONS] = {};
        int counts[RESREQ_NSECTIONS] = {};
        int rc = getSections(req->resReq, sections, counts);
        if (rc != 0 || (sections[RESREQ_SELECT] && zfc_strchr(sections[RESREQ_SELECT], ','))) {
            tvqerrno = TVQE_BAD_RESREQ;
            dropSnapshot();
            restore();
            return rc != 0 ? rc : -1;
        }
    }
    if (snapshot && yes(param(TVQP_TAV_UGROUP_TRANSFER))) {
        int n = getgroups(0, nullptr);
        if (n > 0) {
            std::vector<gid_t> gids((size_t)n);
            n = getgroups(n, gids.data());
            char *text = n > 0 ? static_cast<char *>(calloc((size_t)n, 33)) : nullptr;
            if (n > 0 && text == nullptr) {
                fputs("Unable to allocate memory for commands", stderr);
                dropSnapshot();
                restore();
                return -1;
            }
            if (text) {
                size_t at = 0;
                for (int i = 0; i < n; i++)
                    at += (size_t)snprintf(text + at, (size_t)n * 33 - at, i ? " %d" : "%d",
                                           (int)gids[(size_t)i]);
                (void)add_pair2submit_ext(&req->submitExt, SUBEXT_UGROUPS, text);
                free(text);
            }
        }
        req->options4 |= SUB4_UGROUP_TRANSFER;
    }
    int64_t rc;
    {
        SubChildSignalDefault childSignal;
        /* Memory that runs out before the job could be sent fails the
         * submission; the request is given back as it came. */
        rc = tq_onNoMemory([&] { return tvq_submit_withretry(req, reply, copyMode); },
                           []() -> int64_t {
                               tvqerrno = TVQE_NO_MEM;
                               return -1;
                           });
    }
    dropSnapshot();
    restore();
    return rc;
}
