/* GPU queries of the load information daemon: the local host's GPU
 * topology and the GPU records of hosts. */
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xtree.h"
#include "base/vuk/vuk.query.int.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* The library's array of the last GPU query. */
hostGpuInfo *gpuHosts = nullptr;
int numGpuHosts = 0;

void releaseGpuHosts(hostGpuInfo *arr, int n) {
    for (int i = 0; arr && i < n; i++)
        tq_freeHostGpuInfoFields(&arr[i]);
    free(arr);
}

bool_t xdrTree(XDR *xdrs, void *tree, TAVHeader *) {
    return xtree_xdr(xdrs, (xtree_t *)tree);
}

/* A copy of the attributes and loads of one host's GPUs, without their
 * key-value lists. */
bool copyGpus(hostGpuInfo *to, const hostGpuInfo *from) {
    int n = from->gpuC;
    if (n <= 0) return true;
    to->gpuAttrV = (hostGpuAttr *)calloc((size_t)n, sizeof(hostGpuAttr));
    to->gpuLoadV = (hostGpuLoad *)calloc((size_t)n, sizeof(hostGpuLoad));
    if (!to->gpuAttrV || !to->gpuLoadV) return false;
    to->gpuC = n;
    for (int g = 0; g < n; g++) {
        hostGpuAttr &a = to->gpuAttrV[g];
        const hostGpuAttr &fa = from->gpuAttrV[g];
        a = fa;
        a.gNumkvs = 0;
        a.gKvs = nullptr;
        a.nvlinkMasks = nullptr;
        a.nvlinkMaskC = 0;
        if (fa.nvlinkMaskC > 0 && fa.nvlinkMasks) {
            if (!(a.nvlinkMasks = (int *)calloc((size_t)fa.nvlinkMaskC, sizeof(int)))) return false;
            memcpy(a.nvlinkMasks, fa.nvlinkMasks, (size_t)fa.nvlinkMaskC * sizeof(int));
            a.nvlinkMaskC = fa.nvlinkMaskC;
        }
        hostGpuLoad &l = to->gpuLoadV[g];
        l = from->gpuLoadV[g];
        l.gNumkvs = 0;
        l.gKvs = nullptr;
    }
    return true;
}

} // namespace

int tq_getGpuTopo(struct xtree **tree) {
    if (!tree) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (initenv_(nullptr, nullptr) < 0) return -1;
    xtree_t *t = nullptr;
    if (xtree_new(&t) < 0) return -1;
    if (callVuk_(VUK_GPUTOPO_REQ, nullptr, nullptr, t, (xdrFunc_t)xdrTree, nullptr, VUK_OPT_LOCAL, nullptr) <
        0) {
        xtree_kill(&t);
        /* a host without GPUs has no topology to give */
        return tqerrno == TQE_VUK_PROTOC || tqerrno == TQE_NO_GPU_TOPOLOGY ? 0 : -1;
    }
    *tree = t;
    return 0;
}

hostGpuInfo *expandHostGpuInfo(hostGpuInfoReply *reply) {
    if (!reply || reply->nHost < 0 || (reply->nHost > 0 && !reply->gpuInfo)) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    int n = reply->nHost;
    hostGpuInfo *arr = (hostGpuInfo *)calloc(n > 0 ? (size_t)n : 1, sizeof(hostGpuInfo));
    if (!arr) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        const hostGpuInfo *from = reply->gpuInfo[i];
        hostGpuInfo &to = arr[i];
        if (!from) continue;
        memcpy(to.hostName, from->hostName, sizeof to.hostName);
        if (from->gpuC != 0) {
            memcpy(to.gDriver, from->gDriver, sizeof to.gDriver);
            to.gMaxFactor = from->gMaxFactor;
            to.gpu_shared_avg_ut = from->gpu_shared_avg_ut;
            to.gpu_shared_avg_mut = from->gpu_shared_avg_mut;
            if (!copyGpus(&to, from)) {
                releaseGpuHosts(arr, i + 1);
                tqerrno = TQE_MALLOC;
                return nullptr;
            }
        }
        if (from->gpuTop && from->gpuTop->xtype != 0 && !(to.gpuTop = xtree_duplicate(from->gpuTop))) {
            releaseGpuHosts(arr, i + 1);
            tqerrno = TQE_MALLOC;
            return nullptr;
        }
    }
    releaseGpuHosts(gpuHosts, numGpuHosts);
    gpuHosts = arr;
    numGpuHosts = n;
    return arr;
}

hostGpuInfo *tq_gethostgpuinfo(const char *resReq, int *numhosts, char **hostlist, int listsize,
                               int options) {
    releaseGpuHosts(gpuHosts, numGpuHosts);
    gpuHosts = nullptr;
    numGpuHosts = 0;
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "tq_gethostgpuinfo");
    struct decisionReq req;
    int callOptions = 0;
    if (!vukquery::hostRequest(resReq, hostlist, listsize, options | HOSTQ_GPU, &req, &callOptions))
        return nullptr;
    hostGpuInfoReply reply;
    memset(&reply, 0, sizeof reply);
    int rc = callVukVarXdrSize_(VUK_GET_HOSTGPUINFO, &req, (xdrFunc_t)xdr_decisionReq,
                                (xdrSizeFunc_t)xdrsize_decisionReq, &reply, (xdrFunc_t)xdr_hostGpuInfoReply,
                                nullptr, callOptions, nullptr);
    vukquery::freeHostRequest(&req);
    if (rc < 0) return nullptr;
    hostGpuInfo *arr = expandHostGpuInfo(&reply);
    int n = reply.nHost;
    xdr_tavfree((xdrFunc_t)xdr_hostGpuInfoReply, &reply, nullptr);
    if (!arr) return nullptr;
    if (numhosts) *numhosts = n;
    return arr;
}

int isVNode(const struct hostInfo *host) {
    if (!host) return 0;
    if (host->isVNode > 0) return 1;
    for (int i = 0; host->resources && i < host->nRes; i++)
        if (host->resources[i] && strcmp(host->resources[i], "vnode") == 0) return 1;
    return 0;
}

void truncateClusterName4Gpu(hostGpuInfo *hosts, int count) {
    for (int i = 0; hosts && i < count; i++) {
        char *at = strchr(hosts[i].hostName, '@');
        if (at) *at = '\0';
    }
}

void restoreClusterName4Gpu(hostGpuInfo *hosts, int count) {
    for (int i = 0; hosts && i < count; i++) {
        char *name = hosts[i].hostName;
        size_t len = strnlen(name, sizeof hosts[i].hostName);
        if (len < 63 && len + 1 < sizeof hosts[i].hostName && name[len + 1] != '\0') name[len] = '@';
    }
}

namespace {

const char *kQueryFailed = "%s: %s() failed. %M.";
int crossPlatform = -1;

bool isNT(const char *type) {
    return type && strncasecmp(type, "NT", 2) == 0;
}

} // namespace

int isMasterCrossPlatform(void) {
    if (crossPlatform >= 0) return crossPlatform;
    const char *fn = "isMasterCrossPlatform()";
    char *master = tq_getmastername();
    if (!master) {
        tq_syslog(LOG_ERR, kQueryFailed, fn, "tq_getmastername");
        return 0;
    }
    std::string masterName(master);
    char *t = tq_gethosttype(masterName.c_str());
    if (!t) {
        tq_syslog(LOG_ERR, kQueryFailed, fn, "tq_gethosttype");
        return 0;
    }
    bool masterNT = isNT(t);
    t = tq_gethosttype(nullptr);
    if (!t) {
        tq_syslog(LOG_ERR, kQueryFailed, fn, "tq_gethosttype");
        return 0;
    }
    crossPlatform = masterNT != isNT(t) ? 1 : 0;
    return crossPlatform;
}
