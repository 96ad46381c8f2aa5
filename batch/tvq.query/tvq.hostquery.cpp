/* Cluster, host and group questions to the master batch daemon. */
#include "batch/tvq.query/tvq.hostquery.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.admin.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.jobctrl.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.xdrshared.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.recopy.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* Host status bits the summary reads. */
const int kHostBusy = 0x1;
const int kHostUnreach = 0x20;
const int kHostUnavail = 0x40;
const int kHostNoCount = 0x80;
const int kHostClosedBits = 0x4171e;
const int kHostClosedExtra = 0x800000;
/* A group's flag bit: its hosts are summarised. */
const int kGroupSummarised = 0x2;

struct Reply {
    char *data = nullptr;
    int len = 0;
    TAVHeader hdr{};
    ~Reply() { FREEUP(data); }
};

/* Encodes one request behind a fresh header and the query authentication,
 * sends it, and leaves the master's code in tvqerrno.  False when the
 * request could not be made or the call failed (tvqerrno says why). */
bool ask(int opCode, xdrFunc_t encode, void *body, size_t bodyRoom, bool nonInteractive, int32_t reserved1,
         char *cluster, Reply &out) {
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = (int16_t)opCode;
    hdr.reserved1 = reserved1;
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authQueryCommand_(&auth) < 0) return false;
    struct tavAuthCredentialHolder holder {
        &auth
    };
    if (nonInteractive) setAuthNonInteractBit(&auth);
    size_t size = (size_t)getTavHeaderLen() + (size_t)xdr_tavAuthSize(&auth) + bodyRoom;
    std::vector<char> buf;
    try {
        buf.resize(size);
    } catch (...) {
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)size, XDR_ENCODE);
    bool encoded = xdr_encodeMsg(&x, body, &hdr, encode, 0, &auth);
    int len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (!encoded) {
        tvqerrno = TVQE_XDR;
        return false;
    }
    int rc = callmaster(cluster, buf.data(), len, &out.data, &hdr, nullptr, nullptr, nullptr);
    if (rc < 0) return false;
    out.len = out.data ? rc : 0;
    out.hdr = hdr;
    tvqerrno = (int16_t)hdr.opCode;
    return true;
}

/* Decodes the reply body; TVQE_XDR when it does not read. */
bool decode(Reply &r, xdrFunc_t fn, void *into) {
    static char empty[4];
    XDR x;
    tq_xdrMemCreate(&x, r.data ? r.data : empty, (u_int)r.len, XDR_DECODE);
    TAVHeader hdr = r.hdr;
    bool ok = fn(&x, into, &hdr);
    xdr_destroy(&x);
    if (!ok) tvqerrno = TVQE_XDR;
    return ok;
}

size_t namesRoom(char **names, int n) {
    size_t room = 0;
    for (int i = 0; names && i < n; i++)
        room += (size_t)getXdrStrlen(names[i]) + 8;
    return room;
}

/* ---- Clusters ---- */

struct cInfoReply clusterReply;

bool askClusters(char **clusters, int numClusters, int options, xdrFunc_t decodeFn, void *into) {
    if (numClusters < 0 || (clusters == nullptr && numClusters != 0)) {
        tqerrno = TQE_BAD_ARGS;
        tvqerrno = TVQE_TQ_CALL;
        return false;
    }
    struct cInfoReq req = {numClusters, clusters};
    Reply r;
    if (!ask(TVQ_OP_CLUSTER_INFO, (xdrFunc_t)xdr_cInfoReq, &req, 2048 + namesRoom(clusters, numClusters),
             (options & CLUSTER_OPT_NONINTERACT) != 0, 0, nullptr, r))
        return false;
    if (tvqerrno != 0) return false;
    return decode(r, decodeFn, into);
}

/* ---- Hosts ---- */

/* The summary of the last host query, released at the next one. */
/* Never destroyed: the records stay valid to the end of the process. */
std::vector<struct hostGroupStat> &hostStats = *new std::vector<struct hostGroupStat>;
struct hostDataReply hostReply;
struct infoReq hostInfoReq;
int lastHostResult = 0;

void releaseStats() {
    for (struct hostGroupStat &s : hostStats) {
        free(s.groupName);
        if (lastHostResult == 1 && s.hostInfo) {
            freeHostInfoEnt(s.hostInfo);
            free(s.hostInfo);
        }
    }
    hostStats.clear();
    lastHostResult = 0;
}

int effectiveStatus(int st) {
    if (st & kHostUnavail) return kHostUnavail;
    if (st & kHostUnreach) return kHostUnreach;
    if (st & kHostBusy) return kHostBusy;
    if (st & (kHostClosedBits | kHostClosedExtra)) return st;
    return 0; /* bit 0x100000 alone is ok too */
}

void countHost(struct hostGroupStat &s, int st) {
    if (st & kHostBusy)
        s.numBusy++;
    else if (st & kHostUnavail)
        s.numUnavail++;
    else if (st & kHostUnreach)
        s.numUnreach++;
    else if (st & (kHostClosedBits | kHostClosedExtra))
        s.numClosed++;
    else if (!(st & kHostNoCount))
        s.numOk++;
}

int addSat(int a, int b) {
    long long s = (long long)a + b;
    if (s < 0) return INT_MAX;
    return s > INT_MAX ? INT_MAX : (int)s;
}

/* A deep copy of a host record under another name: the records it came
 * from are released before the summary is handed out. */
struct hostInfoEnt *copyUnder(const struct hostInfoEnt *h, const char *name) {
    struct hostInfoEnt *c = (struct hostInfoEnt *)calloc(1, sizeof *c);
    if (c == nullptr) return nullptr;
    copyHostInfoEnt(c, h);
    /* The copy reports a missing array even where the source has none (no
     * load indexes, or an older master), so check what the source held. */
    auto got = [](const void *src, const void *dst) { return src == nullptr || dst != nullptr; };
    bool loads = h->nIdx <= 0 || (got(h->load, c->load) && got(h->loadSched, c->loadSched) &&
                                  got(h->loadStop, c->loadStop) && got(h->realLoad, c->realLoad));
    if (c->hostName == nullptr || !got(h->windows, c->windows) || !got(h->hCtrlMsg, c->hCtrlMsg) ||
        !got(h->busySched, c->busySched) || !got(h->busyStop, c->busyStop) || !loads) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyHostInfo", "malloc");
        freeHostInfoEnt(c);
        free(c);
        return nullptr;
    }
    memcpy(c->extCounts, h->extCounts, sizeof c->extCounts);
    memcpy(c->slotCounts, h->slotCounts, sizeof c->slotCounts);
    c->chkpntSig = h->chkpntSig;
    char *n = strdup(name ? name : h->hostName ? h->hostName : "");
    if (n == nullptr) {
        freeHostInfoEnt(c);
        free(c);
        return nullptr;
    }
    free(c->hostName);
    c->hostName = n;
    return c;
}

std::string clusterOf(const char *name) {
    const char *at = name ? strchr(name, '@') : nullptr;
    return at ? std::string(at + 1) : std::string();
}

std::string localOf(const char *name) {
    std::string s = name ? name : "";
    return s.substr(0, s.find('@'));
}

bool memberOf(const struct groupInfoEnt &g, const std::string &host, bool broker, bool remote) {
    std::vector<char> work(g.groupMember, g.groupMember + strlen(g.groupMember) + 1);
    char *cursor = work.data(), *w;
    while ((w = getNextWord_(&cursor)) != nullptr) {
        if (host == w) return true;
        if (strcmp(w, "all") == 0 && (broker || !remote)) return true;
        if (strcmp(w, "allremote") == 0 && remote) return true;
    }
    return false;
}

/* Fills hostStats with one record per host group (and per host of no
 * group), host by host in reply order.  False on a failure. */
bool summarise(const struct hostDataReply &hr, const struct groupInfoReply &gr) {
    int broker = isServerGridBroker();
    if (broker < 0) return false;
    hostStats.reserve((size_t)(gr.numGroups + hr.numHosts));
    for (int i = 0; i < hr.numHosts; i++) {
        const struct hostInfoEnt &h = hr.hosts[i];
        std::string name = h.hostName ? h.hostName : "";
        bool remote = !broker && name.find('@') != std::string::npos;
        std::string hostCluster = broker ? clusterOf(name.c_str()) : std::string();
        std::string match = broker ? localOf(name.c_str()) : name;
        bool grouped = false;
        for (int g = 0; g < gr.numGroups; g++) {
            const struct groupInfoEnt &grp = gr.groups[g];
            if (!(grp.options & kGroupSummarised) || grp.groupMember == nullptr || grp.groupName == nullptr ||
                strcmp(grp.groupMember, "-") == 0)
                continue;
            if (broker && clusterOf(grp.groupName) != hostCluster) continue;
            if (!memberOf(grp, match, broker, remote)) continue;
            grouped = true;
            struct hostGroupStat *s = nullptr;
            for (struct hostGroupStat &x : hostStats)
                if (x.groupName && strcmp(x.groupName, grp.groupName) == 0) s = &x;
            if (s) {
                struct hostInfoEnt *m = s->hostInfo;
                m->hostMaxJobs = addSat(m->hostMaxJobs, h.hostMaxJobs);
                m->numJobs = addSat(m->numJobs, h.numJobs);
                m->numRUN = addSat(m->numRUN, h.numRUN);
                m->numSSUSP = addSat(m->numSSUSP, h.numSSUSP);
                m->numUSUSP = addSat(m->numUSUSP, h.numUSUSP);
                if (m->hStatus != 0 && effectiveStatus(h.hStatus) == 0) m->hStatus = 0;
            } else {
                struct hostGroupStat n {};
                n.groupName = strdup(grp.groupName);
                n.hostInfo = n.groupName ? copyUnder(&h, grp.groupName) : nullptr;
                if (n.hostInfo == nullptr) {
                    free(n.groupName);
                    tvqerrno = TVQE_NO_MEM;
                    return false;
                }
                hostStats.push_back(n);
                s = &hostStats.back();
            }
            countHost(*s, h.hStatus);
        }
        if (!grouped) {
            struct hostGroupStat n {};
            n.hostInfo = copyUnder(&h, nullptr);
            if (n.hostInfo == nullptr) {
                tvqerrno = TVQE_NO_MEM;
                return false;
            }
            countHost(n, h.hStatus);
            hostStats.push_back(n);
        }
    }
    return true;
}

/* Reports a refused name the way the host query does. */
void badName(const char *name, int *count, int value) {
    tvq_perror(name ? name : "");
    *count = value;
}

/* ---- Groups ---- */

struct groupInfoReply groupReply;

} // namespace

/* ---- Clusters ---- */

struct rmbCluInfoEnt *tvq_clusterinfo(int *count, char **clusters, int numClusters) {
    struct rmbInfoReply *r = &clusterReply.rmbInfo;
    if (!askClusters(clusters, numClusters, 0, (xdrFunc_t)xdr_rmbInfoReply, r)) {
        if (count) *count = 0;
        return nullptr;
    }
    if (count) *count = r->numClusters;
    return r->clusters;
}

struct clusterInfoEx *tvq_clusterinfoEx_2(int *count, char **clusters, int numClusters, int options) {
    struct cInfoReply r;
    memset(&r, 0, sizeof r);
    if (!askClusters(clusters, numClusters, options, (xdrFunc_t)xdr_cInfoReply, &r)) {
        if (count) *count = 0;
        return nullptr;
    }
    struct clusterInfoEx *info = (struct clusterInfoEx *)calloc(1, sizeof *info);
    if (info == nullptr) {
        TAVHeader hdr;
        initTAVHeader_(&hdr);
        xdr_tavfree((xdrFunc_t)xdr_cInfoReply, &r, &hdr);
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    info->clusters = r.rmbInfo.clusters;
    info->v2 = r.v2;
    info->numConsumers = r.numConsumers;
    info->consumers = r.consumers;
    info->numProviders = r.numProviders;
    info->providers = r.providers;
    if (count) *count = r.rmbInfo.numClusters;
    return info;
}

struct clusterInfoEx *tvq_clusterinfoEx(int *count, char **clusters, int numClusters) {
    return tvq_clusterinfoEx_2(count, clusters, numClusters, 0);
}

void tvq_freeClusterInfoEx(struct clusterInfoEx *info) {
    if (info == nullptr) return;
    struct cInfoReply r;
    memset(&r, 0, sizeof r);
    r.numConsumers = info->numConsumers;
    r.consumers = info->consumers;
    r.numProviders = info->numProviders;
    r.providers = info->providers;
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    XDR x;
    memset(&x, 0, sizeof x);
    x.x_op = XDR_FREE;
    xdr_cInfoReply(&x, &r, &hdr);
    free(info);
}

/* ---- Hosts ---- */

struct hostGroupStat *tvq_hostinfo_cond(char **hosts, int *count, char *resReq, int options) {
    releaseStats();
    if (count == nullptr || *count < 0) {
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    int n = *count;
    std::vector<char *> names;
    char **expanded = nullptr;
    int numExpanded = 0;
    struct Expanded {
        char ***list;
        int *n;
        ~Expanded() {
            for (int i = 0; *list && i < *n; i++)
                free((*list)[i]);
            FREEUP(*list);
        }
    } expandedHolder{&expanded, &numExpanded};
    if (hosts != nullptr && n > 0) {
        for (int i = 0; i < n; i++) {
            if (hosts[i] == nullptr || strchr(hosts[i], '[') == nullptr) continue;
            std::vector<char> work(hosts[i], hosts[i] + strlen(hosts[i]) + 1);
            char *cursor = work.data();
            getNextWord2_(&cursor);
            if (getNextWord2_(&cursor) != nullptr) {
                tvqerrno = TVQE_BAD_HOST;
                badName(hosts[i], count, -1);
                return nullptr;
            }
        }
        int bad = 0, result = 0;
        numExpanded = expandHostlist(hosts, n, &expanded, &bad, &result);
        if (numExpanded < 0) {
            numExpanded = 0;
            tvqerrno = TVQE_BAD_HOST;
            badName(bad >= 0 && bad < n ? hosts[bad] : nullptr, count, -1);
            return nullptr;
        }
    }

    bool nonInteractive = (options & HOST_OPT_NONINTERACT) != 0;
    char *cluster = nullptr;
    static char emptyName[] = "";
    static char *noNames[2] = {emptyName, emptyName};
    char *myHost = nullptr;
    memset(&hostInfoReq, 0, sizeof hostInfoReq);
    hostInfoReq.options = options;
    if (n == 0 || (n == 1 && hosts == nullptr)) {
        names.assign(noNames, noNames + 2);
        if (n == 1 || (resReq != nullptr && *resReq != '\0')) {
            myHost = tq_getmyhostname2();
            if (myHost == nullptr) {
                tvqerrno = TVQE_TQ_CALL;
                *count = -1;
                return nullptr;
            }
            names[0] = myHost;
        }
        if (n == 1) {
            hostInfoReq.numNames = 1;
        } else if (resReq != nullptr && *resReq != '\0') {
            hostInfoReq.options |= HOST_OPT_LOCAL_FIRST;
        }
    } else {
        names.assign(expanded, expanded + numExpanded);
        for (int i = 0; i < numExpanded; i++) {
            if (names[i] == nullptr || strlen(names[i]) > HOST_QUERY_MAXNAME) {
                tvqerrno = TVQE_BAD_HOST;
                *count = i;
                return nullptr;
            }
            if (tvqIsClusterName_ && tvqIsClusterName_(names[i]) == 1) cluster = names[i];
        }
        hostInfoReq.numNames = numExpanded;
        if (cluster) {
            hostInfoReq.numNames = 0;
            names.assign(noNames, noNames + 2);
        }
        names.push_back(emptyName);
    }
    hostInfoReq.names = names.data();
    if (resReq != nullptr && *resReq != '\0') {
        hostInfoReq.options |= HOST_OPT_RESREQ;
        hostInfoReq.reqText = resReq;
    } else {
        hostInfoReq.reqText = emptyName;
    }
    size_t room =
        256 + namesRoom(names.data(), (int)names.size()) + (size_t)getXdrStrlen(hostInfoReq.reqText);
    Reply r;
    if (!ask(TVQ_OP_HOST_INFO, (xdrFunc_t)xdr_infoReq, &hostInfoReq, room, nonInteractive, 0, cluster, r)) {
        *count = -1;
        return nullptr;
    }
    g_hub_support_3Thost = (r.hdr.reserved1 & 0x1) ? 1 : 0;
    int code = tvqerrno;
    if (code != 0 && code != TVQE_BAD_HOST && code != TVQE_HGROUP_NO_MEMBER) return nullptr;

    if (code != 0) {
        /* The master names the position of the host it refused. */
        int pos = -1;
        if (r.data && r.len >= 4) {
            XDR x;
            tq_xdrMemCreate(&x, r.data, (u_int)r.len, XDR_DECODE);
            if (!tq_xdrInt(&x, &pos)) pos = -1;
            xdr_destroy(&x);
        }
        const char *name =
            pos >= 0 && pos < hostInfoReq.numNames ? hostInfoReq.names[pos] : hostInfoReq.names[0];
        tvqerrno = code;
        badName(name, count, -1);
        return nullptr;
    }

    if (!(options & HOST_OPT_GROUP_SUMMARY)) {
        if (!decode(r, (xdrFunc_t)xdr_hostDataReply, &hostReply)) {
            *count = -1;
            return nullptr;
        }
        *count = hostReply.numHosts;
        if (hostReply.numHosts == 0) return nullptr;
        struct hostGroupStat s {};
        s.hostInfo = hostReply.hosts;
        hostStats.push_back(s);
        lastHostResult = 2;
        return hostStats.data();
    }

    struct hostAndHostGrpDataReply both = {nullptr, nullptr};
    if (!decode(r, (xdrFunc_t)xdr_hostAndHostGrpDataReply, &both)) {
        *count = -1;
        return nullptr;
    }
    lastHostResult = 1;
    bool ok = summarise(*both.hostReply, *both.groupReply);
    TAVHeader hdr = r.hdr;
    xdr_tavfree((xdrFunc_t)xdr_hostAndHostGrpDataReply, &both, &hdr);
    if (!ok || hostStats.empty()) {
        releaseStats();
        *count = ok ? 0 : -1;
        return nullptr;
    }
    *count = (int)hostStats.size();
    return hostStats.data();
}

struct hostInfoEnt *tvq_hostinfo_ex(char **hosts, int *count, char *resReq, int options) {
    struct hostGroupStat *s = tvq_hostinfo_cond(hosts, count, resReq, options & ~HOST_OPT_GROUP_SUMMARY);
    return s ? s->hostInfo : nullptr;
}

struct hostInfoEnt *tvq_hostinfo(char **hosts, int *count) {
    return tvq_hostinfo_ex(hosts, count, nullptr, 0);
}

/* ---- Groups ---- */

void freeGroupInfoReply(struct groupInfoReply *reply) {
    if (reply == nullptr) return;
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    xdr_tavfree((xdrFunc_t)xdr_groupInfoReply, reply, &hdr);
    reply->numGroups = 0;
}

void freeCuInfoReply(struct cuInfoReply *reply) {
    if (reply == nullptr) return;
    freeGroupInfoReply(&reply->groups);
    FREEUP(reply->type);
}

struct groupInfoEnt *getGrpInfo(char **names, int *count, int options, char **cuType) {
    if (count == nullptr || *count < 0 || *count > GRP_INFO_MAX_NAMES ||
        ((options & GRP_INFO_CU) && cuType == nullptr)) {
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    if (options & GRP_INFO_HOST) {
        options |= GRP_INFO_ALLREMOTE;
        struct config_param rows[2] = {{"TVQ_JNODESETS_ALLREMOTE_EXPAND", nullptr}, {nullptr, nullptr}};
        if (initenv_(rows, nullptr) >= 0 && rows[0].paramValue && (rows[0].paramValue[0] | 0x20) == 'n')
            options &= ~GRP_INFO_ALLREMOTE;
        free(rows[0].paramValue);
    }
    static char emptyName[] = "";
    static char *noNames[2] = {emptyName, emptyName};
    struct infoReq req;
    memset(&req, 0, sizeof req);
    req.reqText = emptyName;
    char *cluster = nullptr;
    int n = names ? *count : 0;
    if (!(options & GRP_INFO_USER))
        for (int i = 0; i < n; i++)
            if (names[i] && tvqIsClusterName_ && tvqIsClusterName_(names[i]) == 1) cluster = names[i];
    if (n == 0 || cluster) {
        options |= GRP_INFO_ALL;
        req.names = noNames;
        req.numNames = 0;
    } else {
        req.names = names;
        req.numNames = n;
    }
    req.options = options;
    bool nonInteractive = (options & GRP_INFO_NONINTERACT) != 0;
    size_t room = 4096 + namesRoom(req.names, req.numNames);
    Reply r;

    if (options & GRP_INFO_CU) {
        if (!ask(TVQ_OP_GROUP_INFO, (xdrFunc_t)xdr_infoReq, &req, room, nonInteractive, 0, cluster, r)) {
            *count = 0;
            return nullptr;
        }
        int code = tvqerrno;
        static struct cuInfoReply cuReply;
        freeCuInfoReply(&cuReply);
        if (code != 0 && code != TVQE_BAD_CU) {
            *count = 0;
            return nullptr;
        }
        memset(&cuReply, 0, sizeof cuReply);
        if (!decode(r, (xdrFunc_t)xdr_cuInfoReply, &cuReply)) {
            *count = 0;
            return nullptr;
        }
        if (cuReply.type == nullptr || cuReply.type[0] == '\0') {
            freeCuInfoReply(&cuReply);
            *count = 0;
            return nullptr;
        }
        *cuType = strdup(cuReply.type);
        if (*cuType == nullptr) {
            freeCuInfoReply(&cuReply);
            tvqerrno = TVQE_NO_MEM;
            *count = 0;
            return nullptr;
        }
        tvqerrno = code;
        *count = cuReply.groups.numGroups;
        return cuReply.groups.groups;
    }

    freeGroupInfoReply(&groupReply);
    int32_t reserved1 = (options & GRP_INFO_USER) ? 0x1 : 0;
    if (!ask(TVQ_OP_GROUP_INFO, (xdrFunc_t)xdr_infoReq, &req, room, nonInteractive, reserved1, cluster, r)) {
        *count = 0;
        return nullptr;
    }
    int code = tvqerrno;
    if (code != 0 && code != TVQE_BAD_GROUP) {
        *count = 0;
        return nullptr;
    }
    memset(&groupReply, 0, sizeof groupReply);
    if (!decode(r, (xdrFunc_t)xdr_groupInfoReply, &groupReply)) {
        *count = 0;
        return nullptr;
    }
    tvqerrno = code;
    *count = groupReply.numGroups;
    return groupReply.groups;
}

struct groupInfoEnt *tvq_usergrpinfo(char **names, int *count, int options) {
    return getGrpInfo(names, count, options | GRP_INFO_USER, nullptr);
}

struct groupInfoEnt *tvq_hostgrpinfo(char **names, int *count, int options) {
    return getGrpInfo(names, count, options | GRP_INFO_HOST, nullptr);
}

struct groupInfoEnt *tvq_cu_info(char **names, int *count, int options, char **cuType) {
    return getGrpInfo(names, count, options | GRP_INFO_HOST, cuType);
}
