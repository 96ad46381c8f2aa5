/* Authentication of batch requests. */
#include "batch/tvq.proto/tvq.auth.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "base/lib/lib.hot.h"
#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.progwait.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"

// Fills the authentication record of a batch request, either with a credential or with the user's
// identity alone. authQueryCommand_ picks between the two by a parameter. The credential comes
// from this pointer or, once _setInternalKey has stored a key, from a copy of that key.
// Submissions share cached cluster and master names with other code, and a failure with a cached
// master name drops both names and tries once more. Credential data belongs to the record until
// freeAuthCredential_ releases it.
int (*tvqGetAuth_)(struct tavAuth *, char *, xcredparams *) = getAuth_;

namespace {

// Owned copy of the key. While it is set, authTicketTokens_ does not call tvqGetAuth_ at all.
char *internalKey = nullptr;
const char *kFailedTq = "%s: %s() failed. %M.";

// Only these two kinds hold allocated credential data, so the record of any other kind is left
// untouched.
void freeCredential(struct tavAuth *auth) {
    if (auth->kind == CLIENT_XCRED || auth->kind == CLIENT_INTERNAL) {
        free(auth->k.xcred.data);
        auth->k.xcred.data = nullptr;
        auth->k.xcred.len = 0;
    }
}

} // namespace

// The copy is made before the old key is freed, so a failed strdup keeps the old key in force.
void _setInternalKey(const char *key) {
    if (!key) return;
    char *copy = strdup(key);
    if (!copy) return;
    free(internalKey);
    internalKey = copy;
}

// On success params names the client, server and cluster through pointers the caller does not own:
// literals, the static buffer or the cluster name. The next call may change what they point at.
int authTicketTokens_(struct tavAuth *auth, struct afsTokens *tokens, char *host, xcredparams *params) {
    static const char fn[] = "authTicketTokens_";
    xcredparams zero;
    memset(&zero, 0, sizeof zero);
    // A local zeroed record stands in for a null params, so the code below can write to it without
    // further tests.
    if (!params) params = &zero;
    TQ_HOT static char server[300]; /* params->server points here after the call */
    bool userLookupFailed = false;

    // At most two passes; the second happens only after cached names were dropped.
    for (int pass = 0; pass < 2; pass++) {
        if (tokens) {
            tokens->num = 0;
            tokens->tok = nullptr;
        }
        char *cluster = nullptr;
        if (isUsedBySubmission && subCachedClusterName) {
            cluster = subCachedClusterName;
        } else {
            cluster = tvqGetClusterName_();
            if (!cluster) {
                tvqerrno = TVQE_TQ_CALL;
                return -1;
            }
            if (isUsedBySubmission) {
                char *copy = strdup(cluster);
                free(subCachedClusterName);
                subCachedClusterName = copy;
                // If the copy failed, the name just looked up is used for this call and the cache
                // stays empty.
                if (copy) cluster = copy;
            }
        }

        char *target = host;
        // A given host means its jspoked; no host means the master, with the cluster in the
        // service name: cluster "c1" gives "jhubd@c1".
        if (host) {
            params->cluster = cluster;
            params->server = const_cast<char *>("jspoked");
        } else {
            target = getMasterName();
            if (!target) return -1;
            snprintf(server, sizeof server, "jhubd@%s", cluster);
            params->server = server;
        }
        params->client = const_cast<char *>("user");

        bool ok;
        if (!internalKey) {
            userLookupFailed = false;
            /* xcred serves this request: it gets the request's receive
             * time-out when one is set, the fixed bound otherwise. */
            int bound = setSiteProgTimeout_(_tvq_recvtimeout);
            ok = tvqGetAuth_(auth, target, params) == 0;
            // The earlier bound is put back whether or not the credential was obtained, so other
            // programs run with their own limit.
            setSiteProgTimeout_(bound);
        } else {
            ok = getTAVUser_(auth->tavUserName, TAV_USERNAME_LEN) == 0;
            userLookupFailed = !ok;
            if (ok) {
                // The length counts the terminating null, which therefore travels with the key.
                size_t len = strlen(internalKey) + 1;
                char *copy = static_cast<char *>(malloc(len));
                if (!copy) {
                    tvqerrno = TVQE_NO_MEM;
                    return -1;
                }
                memcpy(copy, internalKey, len);
                auth->kind = CLIENT_INTERNAL;
                auth->k.xcred.data = copy;
                auth->k.xcred.len = (int)len;
            }
        }
        if (ok) return 0;

        /* A master name from the cache file may be stale: drop the cached
         * names and look both up afresh once. */
        if (pass == 0 && isUsedBySubmission && subCachedMasterName) {
            // The caller may have passed the cached string itself, so it is compared by address
            // and before the free below. With host null the second pass looks the master up again.
            if (host && host == subCachedMasterName) host = nullptr;
            free(subCachedMasterName);
            subCachedMasterName = nullptr;
            free(subCachedClusterName);
            subCachedClusterName = nullptr;
            params->server = nullptr;
            params->cluster = nullptr;
            continue;
        }
        break;
    }
    // No pointer to a name that was freed or looked up for this attempt is left behind in the
    // caller's params.
    params->server = nullptr;
    params->cluster = nullptr;
    params->client = nullptr;
    if (userLookupFailed) {
        if (logclass & (LC_TRACE | LC_EXEC)) tq_syslog(LOG_DEBUG, kFailedTq, fn, "getTAVUser_");
        tqerrno = TQE_BADUSER;
        tvqerrno = TVQE_INTERNAL;
        return -1;
    }
    // The look-up may have failed after storing some data in the record.
    freeCredential(auth);
    tvqerrno = TVQE_TQ_CALL;
    return -1;
}

int authWithoutXcred_(struct tavAuth *auth) {
    static const char fn[] = "authWithoutXcred_";
    if (!auth) {
        tq_syslog(LOG_ERR, "%s: auth is NULL.", fn);
        return -1;
    }
    memset(auth, 0, sizeof *auth);
    auth->uid = (int)getuid();
    if (getTAVUser_(auth->tavUserName, TAV_USERNAME_LEN) < 0) {
        if (logclass & (LC_TRACE | LC_AUTH)) tq_syslog(LOG_DEBUG, kFailedTq, fn, "getTAVUser_");
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    // The kind is set only once the user name is known, so a failed call leaves the record with
    // the zero kind of the memset.
    auth->kind = CLIENT_SETUID;
    auth->gid = (int)getgid();
    return 0;
}

// Retries without limit for the three errors below. Any isHost other than 1 means a model name.
float *getCpuFactor(const char *name, int isHost) {
    for (;;) {
        float *f = isHost == 1 ? tq_gethostfactor(name) : tq_getmodelfactor(name);
        if (f != nullptr) return f;
        /* A daemon that cannot be reached now may answer later. */
        if (tqerrno != TQE_MASTR_UNKNW && tqerrno != TQE_VUK_DOWN && tqerrno != TQE_TIME_OUT) {
            tvqerrno = TVQE_TQ_CALL;
            return nullptr;
        }
        fputs("TAV daemon (VUK) not responding ... still trying\n", stderr);
        tvqSleep_((unsigned)(_tvq_conntimeout > 0 ? _tvq_conntimeout : 0));
    }
}

// An unset parameter counts as no, so query commands then go out with the plain user identity.
int authQueryCommand_(struct tavAuth *auth) {
    const char *all = tvqParams[TVQP_TAV_AUTH_QUERY_COMMANDS].paramValue;
    return all != nullptr && strcasecmp(all, "y") == 0 ? authTicketTokens_(auth, nullptr, nullptr, nullptr)
                                                       : authWithoutXcred_(auth);
}

// Does nothing for a null record or another kind, so tavAuthCredentialHolder can call it for any
// outcome.
void freeAuthCredential_(struct tavAuth *auth) {
    if (auth != nullptr && (auth->kind == CLIENT_XCRED || auth->kind == CLIENT_INTERNAL))
        FREEUP(auth->k.xcred.data);
}
