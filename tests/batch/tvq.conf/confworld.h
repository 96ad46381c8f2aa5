/* A small loaded configuration for the group machinery: a cluster file of
 * hosts (with server flags), the Host section's batch hosts, the known
 * clusters, and helpers that add groups and partitions.  Host names are
 * taken as official names (host name checks off).  Everything is released
 * when the object goes away. */
#ifndef TQ_TESTS_CONFWORLD_H
#define TQ_TESTS_CONFWORLD_H

#include <regex.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace tqtest {

struct ConfWorld {
    clusterInfo info{};
    std::vector<hostInfo> clusterHosts;
    std::vector<hostInfoEnt> batch;
    std::vector<hostInfoEnt *> batchPtrs;
    std::vector<hostPartInfoEnt> parts;
    std::vector<hostPartInfoEnt *> partPtrs;
    char *clusterNames[2] = {strdup("c1"), strdup("c2")};

    /* server: 1 server, 2 client; batchHosts: the Host section's names. */
    ConfWorld(const std::vector<std::pair<const char *, char>> &cluster,
              const std::vector<const char *> &batchHosts) {
        ns_setIgnoreHostNameCheck();
        strcpy(info.clusterName, "c1");
        for (auto &[name, server] : cluster) {
            hostInfo h{};
            strncpy(h.hostName, name, sizeof h.hostName - 1);
            h.isServer = server;
            clusterHosts.push_back(h);
        }
        cConf.clinfo = &info;
        cConf.numHosts = (int)clusterHosts.size();
        cConf.hosts = clusterHosts.data();
        sConf.numCls = 2;
        sConf.clusterNames = clusterNames;
        batch.resize(batchHosts.size());
        for (size_t i = 0; i < batchHosts.size(); i++) {
            batch[i].hostName = strdup(batchHosts[i]);
            batchPtrs.push_back(&batch[i]);
        }
        hosts = batchPtrs.empty() ? nullptr : batchPtrs.data();
        numofhosts = (int)batchPtrs.size();
        parts.reserve(16);
    }
    ~ConfWorld() {
        while (numofugroups > 0)
            removeGroup(usergroups, &numofugroups, usergroups[numofugroups - 1]);
        while (numofhgroups > 0)
            removeGroup(hostgroups, &numofhgroups, hostgroups[numofhgroups - 1]);
        for (hostInfoEnt &h : batch)
            free(h.hostName);
        for (hostPartInfoEnt &p : parts)
            free(p.partHosts);
        hosts = nullptr;
        numofhosts = 0;
        hostparts = nullptr;
        numofhparts = 0;
        cConf = clusterConf{};
        sConf = sharedConf{};
        free(clusterNames[0]);
        free(clusterNames[1]);
        if (validUserHostCacheTab) tvq_freeUserHostTmpTbls();
        h_freeTab_(&uGroupDataTab, freeUserInfo_);
        h_freeTab_(&hGroupExpandResultTab, nullptr);
        freeUnixGrpCache();
    }
    groupInfoEnt *group(groupInfoEnt **table, const char *name, const char *members) {
        int *count = table == usergroups ? &numofugroups : &numofhgroups;
        groupInfoEnt *g = addGroup(table, name, count, 0);
        if (g && members) g->groupMember = strdup(members);
        return g;
    }
    groupInfoEnt *hostGroup(const char *name, const char *members) {
        return group(hostgroups, name, members);
    }
    groupInfoEnt *userGroup(const char *name, const char *members) {
        return group(usergroups, name, members);
    }
    void partition(const char *name, const char *hostList) {
        hostPartInfoEnt p{};
        strncpy(p.hostPart, name, sizeof p.hostPart - 1);
        p.partHosts = strdup(hostList);
        parts.push_back(p);
        partPtrs.clear();
        for (hostPartInfoEnt &x : parts)
            partPtrs.push_back(&x);
        hostparts = partPtrs.data();
        numofhparts = (int)partPtrs.size();
    }
};

/* POSIX regcomp and regexec installed as the readers' hooks while the
 * object lives; the handles are freed with it.  last() is the expression
 * text most recently handed to the compile hook. */
struct RegexHooks {
    static std::vector<regex_t *> &compiled() {
        static std::vector<regex_t *> v;
        return v;
    }
    static std::string &last() {
        static std::string s;
        return s;
    }
    static void *compile(const char *expression) {
        last() = expression;
        auto *re = new regex_t;
        if (regcomp(re, expression, REG_EXTENDED | REG_NOSUB) != 0) {
            delete re;
            return nullptr;
        }
        compiled().push_back(re);
        return re;
    }
    static int match(void *handle, const char *name) {
        return regexec(static_cast<regex_t *>(handle), name, 0, nullptr, 0) == 0 ? 1 : 0;
    }
    RegexHooks() {
        setRegCompFunc(compile);
        setRegExecFunc(match);
    }
    ~RegexHooks() {
        setRegCompFunc(nullptr);
        setRegExecFunc(nullptr);
        for (regex_t *re : compiled()) {
            regfree(re);
            delete re;
        }
        compiled().clear();
    }
};

/* The elements of an expandGrp result joined by blanks, freeing it;
 * "<null>" for NULL. */
inline std::string joinExpansion(char **a, int n) {
    if (!a) return "<null>";
    std::string s;
    for (int i = 0; i < n; i++) {
        if (i) s += ' ';
        s += a[i];
        free(a[i]);
    }
    free(a);
    return s;
}

/* Releases the hosts and users results that the readers hold, their
 * working tables and the default host row. */
inline void releaseHostAndUserResults() {
    freeWorkHost(1);
    if (hConf) freeHConf(hConf, 0);
    free(hConf);
    hConf = nullptr;
    freeWorkUser(1);
    if (uConf) freeUConf(uConf, 0);
    free(uConf);
    uConf = nullptr;
    assignHostDefaultValue(nullptr, 1);
}

/* A new text a reader returned, freed; "<null>" for NULL. */
inline std::string takeText(char *text) {
    std::string s = text ? text : "<null>";
    free(text);
    return s;
}

} // namespace tqtest

#endif
