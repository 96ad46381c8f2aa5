/* Host information queries: host records, CPU factors, host models and
 * types, shared resources and the CPU binding of the cluster daemons. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.admin.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xtree.h"
#include "base/vuk/vukout.h"
#include "base/vuk/vuk.query.int.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.hostlegacy.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {

struct hostInfo *hostInfoArr = nullptr;
int hostInfoCount = 0;

float hostFactorBuf;
float modelFactorBuf;
char hostModelBuf[TQ_MAXLSFNAMELEN + 1];
char hostTypeBuf[TQ_MAXLSFNAMELEN + 1];

struct resourceInfoReq sharedReq;
struct resourceInfoReply sharedReply;
bool sharedCleared = false;

void freeHostInfoArr(struct hostInfo *arr, int count) {
    if (arr == nullptr) return;
    for (int i = 0; i < count; i++) {
        free(arr[i].resources);
        free(arr[i].DResources);
        xtree_destroy(arr[i].top);
    }
    free(arr);
}

void reportUnknownHost(const char *name) {
    fprintf(stderr, "%s: %s.\n", name, "unknown host name");
}

bool_t xdrFloat(XDR *xdrs, float *f, TAVHeader *) {
    return tq_xdrFloat(xdrs, f);
}

bool_t xdrInt(XDR *xdrs, int *v, TAVHeader *) {
    return tq_xdrInt(xdrs, v);
}

/* Bits of a mask that name entries of a table of n. */
int maskWithin(int mask, int n) {
    return n >= 32 ? mask : (int)((unsigned)mask & ((1u << (n > 0 ? n : 0)) - 1u));
}

/* The one host query behind the factor, model and type lookups. */
struct hostInfo *oneHost(const char *host, int *count) {
    const char *name = host ? host : tq_getmyhostname2();
    if (name == nullptr) return nullptr;
    char *list[1] = {const_cast<char *>(name)};
    *count = 0;
    struct hostInfo *hi = tq_gethostinfo("-", count, list, 1, 0);
    if (hi != nullptr && *count < 1) {
        tqerrno = TQE_BAD_HOST;
        return nullptr;
    }
    return hi;
}

} // namespace

namespace vukquery {

bool resolveHostList(char **hostlist, int listsize, int options, void (*report)(const char *name),
                     ResolvedNames *out) {
    char **expanded = nullptr;
    int bad = 0, result = 0;
    int n = expandHostlist(hostlist, listsize, &expanded, &bad, &result);
    if (n < 0) {
        if (tqerrno >= TQE_CND_OPEN_BRACKET && tqerrno <= TQE_ASKED_HOSTS && bad >= 0 && bad < listsize)
            tq_perror(hostlist[bad] ? hostlist[bad] : "");
        return false;
    }
    bool ok = true;
    out->expanded = n;
    for (int i = 0; i < n && ok; i++) {
        const char *name = expanded[i];
        if (name == nullptr) continue;
        int isCluster = tq_isclustername(name);
        if (isCluster < 0) {
            ok = false;
            break;
        }
        if (isCluster == 1) {
            out->names.emplace_back(name);
            out->clusterSeen = true;
            continue;
        }
        std::string text = name;
        std::string host = text, cluster;
        size_t at = text.find('@');
        if (at != std::string::npos) {
            host = text.substr(0, at);
            cluster = text.substr(at + 1);
        }
        char official[TQ_MAXHOSTNAMELEN + 1];
        if (ns_getHostNameByName_(host.c_str(), official, sizeof official) == nullptr) {
            if (!(options & HOSTQ_SKIP_UNKNOWN)) {
                tqerrno = TQE_BAD_HOSTNAME;
                ok = false;
                break;
            }
            if (report) report(name);
            out->skipped++;
            continue;
        }
        if (at != std::string::npos) {
            int known = tq_isclustername(cluster.c_str());
            if (known != 1) {
                if (known == 0) tqerrno = TQE_BAD_CLUSTER;
                ok = false;
                break;
            }
            out->names.push_back(std::string(official) + "@" + cluster);
        } else {
            out->names.emplace_back(official);
        }
    }
    for (int i = 0; i < n; i++)
        free(expanded[i]);
    free(expanded);
    return ok;
}

char **dupNames(const std::vector<std::string> &names) {
    char **arr = (char **)calloc(names.size() + 1, sizeof(char *));
    if (arr == nullptr) return nullptr;
    for (size_t i = 0; i < names.size(); i++)
        if ((arr[i] = putstr_(names[i].c_str())) == nullptr) {
            freeNames(arr, (int)i);
            return nullptr;
        }
    return arr;
}

void freeNames(char **names, int count) {
    if (names == nullptr) return;
    for (int i = 0; i < count; i++)
        free(names[i]);
    free(names);
}

} // namespace vukquery

namespace vukquery {

/* Steps shared by the host queries: the request for resReq over the named
 * hosts (all hosts when none), the local host first among the preferred
 * ones, and the call options (the local daemon alone for a local-only
 * query).  false with tqerrno set. */
bool hostRequest(const char *resReq, char **hostlist, int listsize, int options, struct decisionReq *req,
                 int *callOptions) {
    const char *local = tq_getmyhostname2();
    if (local == nullptr) return false;
    if (listsize < 0 || (listsize > 0 && hostlist == nullptr)) {
        tqerrno = TQE_BAD_ARGS;
        return false;
    }
    vukquery::ResolvedNames names;
    int ofWhat = OF_ANY;
    if (listsize > 0) {
        if (!vukquery::resolveHostList(hostlist, listsize, options, reportUnknownHost, &names)) return false;
        if (names.names.empty()) {
            tqerrno = TQE_BAD_HOSTNAME;
            return false;
        }
        ofWhat = OF_HOSTS;
    }
    *callOptions = VUK_OPT_TCP;
    if (options & HOSTQ_LOCAL_ONLY) {
        /* Only the local daemon can answer about the local host alone. */
        if (names.names.size() != 1 || !equalHost_(names.names[0].c_str(), local)) {
            tqerrno = TQE_BAD_ARGS;
            return false;
        }
        options &= ~HOSTQ_LOCAL_ONLY;
        *callOptions = VUK_OPT_LOCAL;
    }
    std::vector<std::string> prefs;
    prefs.emplace_back(local);
    prefs.insert(prefs.end(), names.names.begin(), names.names.end());

    memset(req, 0, sizeof *req);
    req->ofWhat = ofWhat;
    req->options = options;
    strcpy(req->hostType, " ");
    req->numHosts = 0;
    req->resReq = putstr_(resReq ? resReq : " ");
    req->preferredHosts = vukquery::dupNames(prefs);
    req->numPrefs = (int)prefs.size();
    if (req->resReq == nullptr || req->preferredHosts == nullptr) {
        freeHostRequest(req);
        tqerrno = TQE_MALLOC;
        return false;
    }
    return true;
}

void freeHostRequest(struct decisionReq *req) {
    FREEUP(req->resReq);
    vukquery::freeNames(req->preferredHosts, req->numPrefs);
    req->preferredHosts = nullptr;
    req->numPrefs = 0;
}

} // namespace vukquery

struct hostInfo *tq_gethostinfo(const char *resReq, int *numhosts, char **hostlist, int listsize,
                                int options) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "tq_gethostinfo");
    struct decisionReq req;
    int callOptions = 0;
    if (!vukquery::hostRequest(resReq, hostlist, listsize, options, &req, &callOptions)) return nullptr;
    struct hostInfoReply reply;
    memset(&reply, 0, sizeof reply);
    int rc = callVukVarXdrSize_(VUK_GET_HOSTINFO, &req, (xdrFunc_t)xdr_decisionReq,
                                (xdrSizeFunc_t)xdrsize_decisionReq, &reply, (xdrFunc_t)xdr_hostInfoReply,
                                nullptr, callOptions, nullptr);
    vukquery::freeHostRequest(&req);
    if (rc < 0) return nullptr;
    struct hostInfo *hi = expandSHinfo(&reply);
    if (hi == nullptr) return nullptr;
    if (numhosts) *numhosts = reply.nHost;
    return hi;
}

struct hostInfo *expandSHinfo(struct hostInfoReply *reply) {
    if (reply == nullptr || reply->nHost < 0) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    const struct shortTqInfo &t = reply->shortTqInfo;
    int n = reply->nHost;
    struct hostInfo *arr = (struct hostInfo *)calloc((size_t)(n > 0 ? n : 1), sizeof(struct hostInfo));
    bool ok = arr != nullptr;
    for (int i = 0; ok && i < n; i++) {
        struct shortHInfo &e = reply->hostMatrix[i];
        struct hostInfo &h = arr[i];
        size_t len = strnlen(e.hostName, sizeof h.hostName - 1);
        memcpy(h.hostName, e.hostName, len);
        h.hostName[len] = '\0';
        /* Indices from the peer name entries of its own tables only. */
        static char unknown[] = "unknown";
        h.hostType = e.hTypeIndx >= 0 && e.hTypeIndx < t.nTypes && e.hTypeIndx < TQ_MAXTYPES
                         ? t.hostTypes[e.hTypeIndx]
                         : unknown;
        if (e.hModelIndx >= 0 && e.hModelIndx < t.nModels && e.hModelIndx < TQ_MAXMODELS) {
            h.hostModel = t.hostModels[e.hModelIndx];
            h.cpuFactor = t.cpuFactors[e.hModelIndx];
        } else {
            h.hostModel = unknown;
            h.cpuFactor = 1.0f;
        }
        h.maxCpus = e.maxCpus;
        h.maxMem = e.maxMem;
        h.maxSwap = e.maxSwap;
        h.maxTmp = e.maxTmp;
        h.nDisks = e.nDisks;
        if (e.nRInt != 0) {
            int span = e.nRInt * 32 < t.nRes ? e.nRInt * 32 : t.nRes;
            h.nRes = expandList1_(&h.resources, span, e.resBitMaps, t.resName);
            h.nDRes = h.nRes < 0 ? 0 : expandList1_(&h.DResources, span, e.DResBitMaps, t.resName);
        } else {
            h.nRes = expandList_(&h.resources, maskWithin(e.resClass, t.nRes), t.resName);
        }
        if (h.nRes < 0 || h.nDRes < 0) {
            ok = false;
            break;
        }
        h.windows = e.windows;
        h.numIndx = reply->nIndex;
        h.busyThreshold = e.busyThreshold;
        h.isServer = (e.flags & HINFO_SERVER) ? 1 : (e.flags & HINFO_CLIENT) ? 2 : 0;
        h.rexPriority = e.rexPriority;
        h.cores = e.cores;
        if (e.hostAddr.ss_family == 0 ||
            sockaddr_ntop_address(&e.hostAddr, h.hostAddr, sizeof h.hostAddr, 0) == nullptr)
            h.hostAddr[0] = '\0';
        h.pprocs = e.pprocs;
        h.cores_per_proc = e.cores_per_proc;
        h.threads_per_core = e.threads_per_core;
        /* The host gets its own copy of the entry's tree; the entry's one
         * goes with the reply storage now. */
        h.top = nullptr;
        if (e.top != nullptr && e.top->xtype != 0) {
            h.top = xtree_duplicate(e.top);
            if (h.top != nullptr && (e.flags & HINFO_TOPO_BIND))
                xtree_new_attr(h.top, XATTR_HOST_FLAG, XTYPE_INT, 1);
        }
        xtree_destroy(e.top);
        e.top = nullptr;
        h.jointime = 0;
        h.isVNode = (e.flags & HINFO_VNODE) ? 1 : 0;
    }
    /* The previous array points into the reply storage that this reply's
     * decode has replaced, so it goes whatever the outcome. */
    freeHostInfoArr(hostInfoArr, hostInfoCount);
    hostInfoArr = nullptr;
    hostInfoCount = 0;
    if (!ok) {
        freeHostInfoArr(arr, n);
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    hostInfoArr = arr;
    hostInfoCount = n;
    return arr;
}

float *tq_gethostfactor(const char *host) {
    int n = 0;
    struct hostInfo *hi = oneHost(host, &n);
    if (hi == nullptr) return nullptr;
    hostFactorBuf = hi[0].cpuFactor;
    return &hostFactorBuf;
}

int tq_gethostfactor4GridBroker(const char *host, float *factor) {
    if (factor == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    *factor = 0.0f;
    int n = 0;
    struct hostInfo *hi = oneHost(host, &n);
    if (hi == nullptr) return -1;
    if (n > 1) return -2;
    *factor = hi[0].cpuFactor;
    return 0;
}

float *tq_getmodelfactor(const char *modelname) {
    if (modelname == nullptr) return tq_gethostfactor(nullptr);
    if (initenv_(nullptr, nullptr) < 0) return nullptr;
    char model[TQ_MAXLSFNAMELEN + 1];
    snprintf(model, sizeof model, "%s", modelname);
    struct stringLen sl = {model, (int)sizeof model};
    float f = 0.0f;
    if (callVuk_(VUK_GET_CPUF, &sl, (xdrFunc_t)xdr_stringLen, &f, (xdrFunc_t)xdrFloat, nullptr, 0, nullptr) <
        0)
        return nullptr;
    modelFactorBuf = f;
    return &modelFactorBuf;
}

char *tq_gethostmodel(const char *host) {
    int n = 0;
    struct hostInfo *hi = oneHost(host, &n);
    if (hi == nullptr) return nullptr;
    snprintf(hostModelBuf, sizeof hostModelBuf, "%s", hi[0].hostModel);
    return hostModelBuf;
}

char *tq_gethosttype(const char *host) {
    int n = 0;
    struct hostInfo *hi = oneHost(host, &n);
    if (hi == nullptr) return nullptr;
    snprintf(hostTypeBuf, sizeof hostTypeBuf, "%s", hi[0].hostType);
    return hostTypeBuf;
}

struct tqSharedResourceInfo *tq_sharedresourceinfo(char **resources, int *numResources, const char *hostName,
                                                   int options) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "tq_sharedresourceinfo");
    if (!sharedCleared) {
        memset(&sharedReq, 0, sizeof sharedReq);
        memset(&sharedReply, 0, sizeof sharedReply);
        sharedCleared = true;
    }
    xdr_tavfree((xdrFunc_t)xdr_resourceInfoReply, &sharedReply, nullptr);
    memset(&sharedReply, 0, sizeof sharedReply);
    xdr_tavfree((xdrFunc_t)xdr_resourceInfoReq, &sharedReq, nullptr);
    memset(&sharedReq, 0, sizeof sharedReq);
    if (numResources == nullptr || *numResources < 0 || (resources == nullptr && *numResources > 0)) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    std::vector<std::string> names;
    if (*numResources == 0 && resources == nullptr) {
        names.emplace_back("");
    } else {
        for (int i = 0; i < *numResources; i++) {
            if (resources[i] == nullptr || strlen(resources[i]) >= TQ_MAXLSFNAMELEN - 1) {
                tqerrno = TQE_BAD_RESOURCE;
                *numResources = i;
                return nullptr;
            }
            names.emplace_back(resources[i]);
        }
    }
    std::string host = " ";
    if (hostName != nullptr) {
        char official[TQ_MAXHOSTNAMELEN + 1];
        if (strlen(hostName) > TQ_MAXHOSTNAMELEN - 1 ||
            ns_getHostNameByName_(hostName, official, sizeof official) == nullptr) {
            tqerrno = TQE_BAD_HOSTNAME;
            return nullptr;
        }
        host = official;
    }
    sharedReq.numResourceNames = (int)names.size();
    sharedReq.resourceNames = vukquery::dupNames(names);
    sharedReq.hostName = putstr_(host.c_str());
    sharedReq.options = options;
    if (sharedReq.resourceNames == nullptr || sharedReq.hostName == nullptr) {
        xdr_tavfree((xdrFunc_t)xdr_resourceInfoReq, &sharedReq, nullptr);
        memset(&sharedReq, 0, sizeof sharedReq);
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    if (callVuk_(VUK_GET_RESOUINFO, &sharedReq, (xdrFunc_t)xdr_resourceInfoReq, &sharedReply,
                 (xdrFunc_t)xdr_resourceInfoReply, nullptr, VUK_OPT_TCP, nullptr) < 0)
        return nullptr;
    *numResources = sharedReply.numResources;
    return sharedReply.resources;
}

int tq_bindinfo(int option, cpuBindInfoList_t *list) {
    const char *local = list ? tq_getmyhostname() : nullptr;
    if (list == nullptr || local == nullptr) {
        if (list == nullptr) tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (callVuk_(VUK_CPUBIND_INFO_REQ, &option, (xdrFunc_t)xdrInt, list, (xdrFunc_t)xdr_cpuBindInfoList,
                 local, 0, nullptr) < 0)
        return -1;
    return list->num;
}

namespace {

struct CpuBindVar {
    int daemon;
    int tagId;
    const char *name;
};

const CpuBindVar cpuBindVars[] = {
    {1, 0, "JHUBD_MAIN"},  {1, 1, "JHUBD_ESTDRV"}, {1, 2, "JHUBD_CONN"},       {1, 3, "JHUBD_LOG"},
    {1, 6, "JHUBD_OTHER"}, {2, 0, "JPLOTD_MAIN"},  {2, 4, "JPLOTD_ESTIMATOR"}, {2, 6, "JPLOTD_OTHER"},
    {3, 0, "VUK_MAIN"},    {3, 5, "VUK_UDP"},      {3, 6, "VUK_OTHER"},
};

} // namespace

void cpuBindInfo2Env(const cpuBindInfoList_t *list) {
    for (int i = 0; list != nullptr && list->cpubindinfos != nullptr && i < list->num; i++) {
        const cpuBindInfo_t &e = list->cpubindinfos[i];
        if (e.daemon < 1 || e.daemon > 3) continue;
        const char *var = nullptr;
        for (const CpuBindVar &v : cpuBindVars)
            if (v.daemon == e.daemon && v.tagId == e.tagId) var = v.name;
        if (var == nullptr) {
            tq_syslog(LOG_ERR, "%s: Unknown thread/process tag <%d>", "cpuBindInfo2Env", e.tagId);
            continue;
        }
        std::string text;
        for (int k = 0; e.cpus != nullptr && k < e.ncpus; k++) {
            std::string num = std::to_string(e.cpus[k]);
            size_t need = num.size() + (text.empty() ? 0 : 1);
            if (text.size() + need > 511) break;
            if (!text.empty()) text += ' ';
            text += num;
        }
        putEnv(var, text.c_str());
    }
    putEnv("TAV_INTELLIGENT_CPU_BIND_ENABLED", "Y");
}

void destroyCpuBindInfoList(cpuBindInfoList_t *list) {
    if (list == nullptr) return;
    xdr_tavfree((xdrFunc_t)xdr_cpuBindInfoList, list, nullptr);
    free(list);
}

void free4hostinfo(void) {
    freeHostInfoArr(hostInfoArr, hostInfoCount);
    hostInfoArr = nullptr;
    hostInfoCount = 0;
    vukquery::freeAskedNames();
}
