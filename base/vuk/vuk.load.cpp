/* Load queries: the load of matching hosts, load adjustments, the daemon's
 * syntax check of a requirement and the built-in GPU resource names. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "base/vuk/vuk.query.int.h"
#include "kernel/modules/util/lib.dnscache.h"

// loadinfo_ raises this one and does not lower it again, whereas isZQ_unknown_ is rewritten by
// each successful reply.
int sharedResConfigured_ = 0;
int isZQ_unknown_ = 0;

namespace {

int loadinfo_useTcp = 0;
std::string indexFilter;

/* Hosts to ask for when every host that matches is wanted. */
constexpr int kAllHosts = 99999;
/* Option bit 1: exactly the wanted number of hosts. */
constexpr int kExactCount = 1;

void reportUnknownLoadHost(const char *name) {
    fprintf(stderr, "tqgauge: %s %s\n", "unknown host name", name);
}

} // namespace

// Bit 1 of the flag means the key must equal the name. Without it the key must be the name
// followed by digits. Bit 2 makes tq_isgpures accept the key. The null name ends the table.
const struct gpuResItem gpuResList[] = {
    {"ngpus", 1},
    {"ngpus_excl_p", 1},
    {"ngpus_excl_t", 1},
    {"ngpus_physical", 1},
    {"ngpus_prohibited", 1},
    {"ngpus_shared", 1},
    {"gpu_topology", 3},
    {"gpu_driver", 3},
    {"gpu_shared_avg_ut", 3},
    {"gpu_shared_avg_mut", 3},
    {"gpu_maxfactor", 3},
    {"gpu_matrix", 3},
    {"gpu_mode", 2},
    {"gpu_temp", 2},
    {"gpu_ecc", 2},
    {"gpu_model", 2},
    {"gpu_ut", 2},
    {"gpu_mut", 2},
    {"gpu_mtotal", 2},
    {"gpu_mused", 2},
    {"gpu_pstate", 2},
    {"gpu_status", 2},
    {"gpu_error", 2},
    {"gpu_factor", 2},
    {"gpu_busid", 2},
    {nullptr, 0},
};

// Turns the caller's wishes into a decisionReq and lets loadinfo_ send it. indxnamelist works both
// ways: names found there on entry become a filter, and on success it receives the names of the
// reply. It must not be null, though the list it points to may be.
struct hostLoad *tq_loadinfo(const char *resreq, int *numhosts, int options, const char *fromhost,
                             char **hostlist, int listsize, char ***indxnamelist) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "tq_loadinfo");
    if (indxnamelist == nullptr || listsize < 0) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    struct decisionReq req;
    memset(&req, 0, sizeof req);
    strcpy(req.hostType, " ");
    req.options = options;
    req.ofWhat = hostlist != nullptr && listsize > 0 ? OF_HOSTS : OF_ANY;
    // Without a numhosts pointer one host is asked for.
    int wanted = numhosts ? *numhosts : 1;
    req.numHosts = wanted;

    vukquery::ResolvedNames names;
    if (req.ofWhat == OF_HOSTS &&
        !vukquery::resolveHostList(hostlist, listsize, options, reportUnknownLoadHost, &names))
        return nullptr;
    // Zero wanted means all that match. An exact count makes no sense then, so that bit goes, and
    // the number becomes the expanded list size or kAllHosts.
    if (wanted == 0) {
        req.options &= ~kExactCount;
        req.numHosts = req.ofWhat == OF_HOSTS ? names.expanded : kAllHosts;
    }
    std::vector<std::string> prefs(1); /* the from-host slot, filled by loadinfo_ */
    if (req.ofWhat == OF_HOSTS) {
        prefs.insert(prefs.end(), names.names.begin(), names.names.end());
        int remain = (int)names.names.size();
        // With the exact option, 5 wanted hosts and 3 resolved names fail here before anything is
        // sent. A cluster in the list lifts the check, as the names then do not bound the number
        // of hosts.
        if (req.numHosts > remain && (req.options & kExactCount) && !names.clusterSeen) {
            tqerrno = TQE_NO_HOST;
            return nullptr;
        }
        if (names.clusterSeen && wanted == 0) {
            req.options &= ~kExactCount;
            req.numHosts = kAllHosts;
        } else {
            // Skipped names lower the demand: 3 wanted with 1 skipped asks for 2. The result may
            // drop to zero, which the check on numHosts further down turns into an error.
            req.numHosts -= names.skipped;
        }
    }

    std::string requirement;
    const char *sent = resreq;
    // Names "a" and "b" give "filter[a:b:]", placed after the requirement and a space if there is
    // one. The names are copied into the string before the call, so a list from an earlier reply
    // can be passed back in even though decoding the new reply frees it.
    if (*indxnamelist != nullptr) {
        indexFilter.clear();
        for (char **p = *indxnamelist; *p; p++) {
            indexFilter += *p;
            indexFilter += ':';
        }
        requirement =
            resreq ? std::string(resreq) + " filter[" + indexFilter + "]" : "filter[" + indexFilter + "]";
        // Points into requirement, which therefore has to live until loadinfo_ returns.
        sent = requirement.c_str();
    }
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s: loadReq.ofWhat=%d loadReq.numHosts=%d loadReq..numPrefs=%d", "tq_loadinfo",
                  req.ofWhat, req.numHosts, (int)prefs.size());
    if (req.numHosts < 1) {
        tqerrno = TQE_BAD_HOSTNAME;
        return nullptr;
    }
    // Heap copies are needed because loadinfo_ frees the list whatever the outcome.
    req.preferredHosts = vukquery::dupNames(prefs);
    if (req.preferredHosts == nullptr) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    req.numPrefs = (int)prefs.size();
    // A separate counter keeps the caller's *numhosts unchanged when the query fails.
    int got = req.numHosts;
    struct hostLoad *load = loadinfo_(sent, &req, fromhost, &got, indxnamelist);
    if (load != nullptr && numhosts) *numhosts = got;
    return load;
}

struct hostLoad *tq_loadofhosts(const char *resreq, int *numhosts, int options, const char *fromhost,
                                char **hostlist, int listsize) {
    // A null list means no filter. The names that come back are dropped but not freed, since they
    // belong to the decoder's store.
    char **all = nullptr;
    return tq_loadinfo(resreq, numhosts, options, fromhost, hostlist, listsize, &all);
}

struct hostLoad *tq_load(const char *resreq, int *numhosts, int options, const char *fromhost) {
    return tq_loadofhosts(resreq, numhosts, options, fromhost, nullptr, 0);
}

// Sends a prepared request and hands back the decoded matrix and index names. Both live in the
// static store of xdr_loadReply, so the caller must not free them and they last until the next
// load reply is decoded.
struct hostLoad *loadinfo_(const char *resReq, struct decisionReq *req, const char *fromhost, int *numHosts,
                           char ***outnlist) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "loadinfo_");
    /* The preferred list is ours from here on, whatever the outcome. */
    struct Owned {
        struct decisionReq *r;
        // Runs on every return once owned exists, so the early exits below need no cleanup of
        // their own.
        ~Owned() {
            vukquery::freeNames(r->preferredHosts, r->numPrefs);
            r->preferredHosts = nullptr;
            r->numPrefs = 0;
            FREEUP(r->resReq);
        }
    };
    // Has to come before owned is built, as its destructor dereferences the request.
    if (req == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    Owned owned{req};
    if (req->numHosts < 1 || numHosts == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    const char *from = fromhost ? fromhost : tq_getmyhostname2();
    if (from == nullptr) return nullptr;
    // Slot 0 always names the host the query is seen from. An empty list is replaced by that one
    // name; otherwise the placeholder in slot 0 is swapped for it.
    if (req->preferredHosts == nullptr || req->numPrefs < 1) {
        vukquery::freeNames(req->preferredHosts, req->numPrefs);
        req->preferredHosts = vukquery::dupNames({std::string(from)});
        req->numPrefs = req->preferredHosts ? 1 : 0;
    } else {
        free(req->preferredHosts[0]);
        req->preferredHosts[0] = putstr_(from);
    }
    req->resReq = putstr_(resReq ? resReq : " ");
    if (req->preferredHosts == nullptr || req->preferredHosts[0] == nullptr || req->resReq == nullptr) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    // The local road is taken for one case: a single host is wanted, and the one name in the list
    // is the from-host itself. For example, a from-host "a" with the list "a" gives the two slots
    // "a", "a". Everything else, or a call to set_loadinfo_UseTcp, leads to TCP.
    bool udp = !loadinfo_useTcp && req->ofWhat == OF_HOSTS && req->numPrefs == 2 && req->numHosts == 1 &&
               equalHost_(req->preferredHosts[1], from);
    const char *host = nullptr;
    // This option is valid only for the single local host case above. It is meant for this
    // function and is cleared before the request is encoded.
    if (req->options & HOSTQ_LOCAL_ONLY) {
        if (!udp) {
            tqerrno = TQE_BAD_ARGS;
            return nullptr;
        }
        req->options &= ~HOSTQ_LOCAL_ONLY;
        /* Seen from the local host, the local daemon is asked by name;
         * seen from a named host, the road of the local daemon answers. */
        if (fromhost == nullptr) host = tq_getmyhostname2();
    }
    bool multicast = udp && tq_isCallVukUdpOptimize();
    // Switched on for this one call and off again before rc is tested, so a failed call does not
    // leave it set.
    if (multicast) callVukUdpEnforceMulticast_(1);
    struct loadReply reply;
    memset(&reply, 0, sizeof reply);
    int rc = callVukVarXdrSize_(VUK_LOAD_REQ, req, (xdrFunc_t)xdr_decisionReq,
                                (xdrSizeFunc_t)xdrsize_decisionReq, &reply, (xdrFunc_t)xdr_loadReply, host,
                                udp ? VUK_OPT_LOCAL : VUK_OPT_TCP, nullptr);
    if (multicast) callVukUdpEnforceMulticast_(0);
    if (rc < 0) return nullptr;
    if (reply.flags & 1) sharedResConfigured_ = 1;
    // Follows the latest reply, so it can return to 0.
    isZQ_unknown_ = (reply.flags & 2) ? 1 : 0;
    *numHosts = reply.nEntry;
    if (outnlist) *outnlist = reply.indicies;
    return reply.loadMatrix;
}

void set_loadinfo_UseTcp(void) {
    loadinfo_useTcp = 1;
}

// Works on a copy of the entries, so the caller's names and task counts stay as they were.
int tq_loadadj(const char *resreq, struct placeInfo *placeinfo, int listsize) {
    if (placeinfo == nullptr || listsize < 1) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    std::vector<struct placeInfo> entries(placeinfo, placeinfo + listsize);
    for (struct placeInfo &p : entries) {
        char official[TQ_MAXHOSTNAMELEN + 1];
        // One name that cannot be resolved fails the whole call, before anything is sent.
        if (ns_getHostNameByName_(p.hostName, official, sizeof official) == nullptr) {
            tqerrno = TQE_BAD_HOSTNAME;
            return -1;
        }
        snprintf(p.hostName, sizeof p.hostName, "%s", official);
        // A negative task count is sent as 0.
        if (p.numtask < 0) p.numtask = 0;
    }
    char *copy = putstr_(resreq ? resreq : " ");
    if (copy == nullptr) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    struct jobXfer jx = {listsize, copy, entries.data()};
    int rc = callVukVarXdrSize_(VUK_LOAD_ADJ, &jx, (xdrFunc_t)xdr_jobXfer, (xdrSizeFunc_t)xdrsize_jobXfer,
                                nullptr, nullptr, nullptr, VUK_OPT_TCP, nullptr);
    free(copy);
    return rc < 0 ? -1 : 0;
}

// Returns 0 when the daemon accepts the requirement and -1 on any failure, including a failed
// initenv_. A null requirement is checked as an empty string.
int expSyntax_(const char *resReq) {
    if (initenv_(nullptr, nullptr) < 0) return -1;
    struct stringLen sl = {const_cast<char *>(resReq ? resReq : ""), 0};
    sl.len = (int)strlen(sl.name);
    return callVuk_(VUK_CHK_RESREQ, &sl, (xdrFunc_t)xdr_stringLen3, nullptr, nullptr, nullptr, 0, nullptr) < 0
               ? -1
               : 0;
}

int getGpuResItemIndex(const char *key) {
    if (key == nullptr) return -1;
    // A cheap test that rejects most keys before the table is walked. The length check drops a
    // bare "gpu_", which passes the prefix test.
    if ((strncmp(key, "gpu_", 4) != 0 && strncmp(key, "ngpus", 5) != 0) || strlen(key) < 5) return -1;
    for (int i = 0; gpuResList[i].name; i++) {
        const char *name = gpuResList[i].name;
        if (gpuResList[i].flag & 1) {
            if (strcmp(key, name) == 0) return i;
            continue;
        }
        size_t n = strlen(name);
        // The key must go on after the name, so "gpu_temp" alone is no match while "gpu_temp0" is.
        if (strncmp(key, name, n) != 0 || key[n] == '\0') continue;
        const char *p = key + n;
        while (*p >= '0' && *p <= '9')
            p++;
        // The rest must be digits to the end. "gpu_model0" begins with "gpu_mode", but the
        // leftover "l0" fails here, and the loop goes on to "gpu_model", which leaves "0" and
        // matches.
        if (*p == '\0') return i;
    }
    return -1;
}

int isGpuConfKey(const char *key, int *ignored) {
    // Cleared first, so it is valid for unknown keys too.
    if (ignored) *ignored = 0;
    int i = getGpuResItemIndex(key);
    if (i < 0) return 0;
    // "gpu_topology" has flag 3 and sets ignored, while "ngpus" has flag 1 and does not; both
    // return 1.
    if (ignored && (gpuResList[i].flag & 2)) *ignored = 1;
    return 1;
}

// Stricter than isGpuConfKey: the names with flag 1, such as "ngpus", give 0.
int tq_isgpures(const char *key) {
    int i = getGpuResItemIndex(key);
    return i >= 0 && (gpuResList[i].flag & 2) ? 1 : 0;
}
