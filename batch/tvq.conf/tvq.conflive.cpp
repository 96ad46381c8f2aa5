/* Live changes of the loaded configuration (see tvq.conflive.h). */
#include "batch/tvq.conf/tvq.conflive.h"

#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.namelist.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// Two NULL names do not count as equal, so records without a name never match one another.
bool sameName(const char *a, const char *b) {
    return a && b && !strcmp(a, b);
}

/* One more slot at the end of a result array; NULL when it cannot grow
 * (the array is then as it was). */
template <typename T> T *grow(T **array, int count, const char *func) {
    // Room for exactly one more element: with count 4 the array is resized to 5. The caller raises
    // its own count once the slot is filled.
    size_t size = (size_t)(count + 1) * sizeof(T);
    auto *grown = static_cast<T *>(realloc(*array, size));
    if (!grown) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", func, "realloc", (int)size);
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    *array = grown;
    // The new slot holds indeterminate bytes until the caller fills it. The array may have moved,
    // so element pointers taken before the call must not be used afterwards.
    return &grown[count];
}

// The scan does not stop at a match, so among duplicates the last one wins: with the name at
// positions 1 and 4, the entry at 4 is returned.
struct groupInfoEnt *lastUserGroup(const char *name) {
    groupInfoEnt *found = nullptr;
    for (int i = 0; name && uConf && uConf->ugroupList && i < uConf->nUgroups; i++)
        if (sameName(uConf->ugroupList[i].groupName, name)) found = &uConf->ugroupList[i];
    return found;
}

} // namespace

// Returns 0 when the host was appended to both tables, but also for a NULL name, a name without an
// official form or a host the cluster does not list. 1 means there was nothing to append to the
// result, -1 that the result array could not grow.
int LiC_updateNewHost(const char *hostName) {
    static const char func[] = "LiC_updateNewHost";
    if (!hostName) return 0;
    hostInfoEnt h{};
    initHostInfo(&h);
    char *official = generateHostOfficialName(hostName);
    if (!official) {
        tq_syslog(LOG_DEBUG, "%s: Cannot get canonical host name for host <%s>.", func, hostName);
        return 0;
    }
    hostInfo *cluster = nullptr;
    for (int i = 0; cConf.hosts && i < cConf.numHosts; i++)
        if (equalHost_(official, cConf.hosts[i].hostName)) {
            cluster = &cConf.hosts[i];
            break;
        }
    free(official);
    if (!cluster) return 0;
    /* Without a hosts result there is nothing to keep in step. */
    if (!hConf) return 1;
    // The name is borrowed from the cluster record, so h must not free it.
    h.hostName = cluster->hostName;
    const int before = numofhosts;
    // An unchanged numofhosts means that addHost appended no record, so the result array must not
    // get a slot either.
    if (!addHost(&h, cluster, 0) || numofhosts == before) return 1;
    hostInfoEnt *slot = grow(&hConf->hostRecList, hConf->nHosts, func);
    if (!slot) return -1;
    // The structure assignment below copies pointers, not what they point to, so the working
    // record and the result share it.
    initHostInfo(slot);
    *slot = *hosts[numofhosts - 1];
    hConf->nHosts = numofhosts;
    return 0;
}

// A group marked GRP_OPT_NOT_DEFINED is reported as absent here, while getUgrpInfoEnt still
// returns it.
struct groupInfoEnt *LiC_getUgrpData4GroupInfoEntry(const char *groupName) {
    groupInfoEnt *g = lastUserGroup(groupName);
    return g && !(g->options & GRP_OPT_NOT_DEFINED) ? g : nullptr;
}

struct groupInfoEnt *getUgrpInfoEnt(const char *groupName) {
    return lastUserGroup(groupName);
}

struct groupInfoEnt *LiC_getHgrpData4GroupInfoEntry(const char *groupName) {
    for (int i = 0; groupName && hConf && hConf->hgroupList && i < hConf->nHgroups; i++)
        if (sameName(hConf->hgroupList[i].groupName, groupName)) return &hConf->hgroupList[i];
    return nullptr;
}

struct hostPartInfoEnt *LiC_getHPData4HPInfoEntry(const char *hpartName) {
    for (int i = 0; hpartName && hConf && hConf->hpartList && i < hConf->nHparts; i++)
        if (!strcmp(hConf->hpartList[i].hostPart, hpartName)) return &hConf->hpartList[i];
    return nullptr;
}

// The returned pointer refers into ugroupList, and a later call that adds a group may move that
// array.
struct groupInfoEnt *LiC_addGroupInfoEnt(const char *groupName) {
    if (!groupName || !uConf) return nullptr;
    if (groupInfoEnt *g = lastUserGroup(groupName)) {
        // Clearing the mark makes an existing entry visible to LiC_getUgrpData4GroupInfoEntry
        // again, without a second entry.
        g->options &= ~GRP_OPT_NOT_DEFINED;
        return g;
    }
    groupInfoEnt *work = addGroup(usergroups, groupName, &numofugroups, 0);
    if (!work) return nullptr;
    groupInfoEnt *slot = grow(&uConf->ugroupList, uConf->nUgroups, "LiC_addGroupInfoEnt");
    if (!slot) return nullptr;
    initGroupInfo(slot);
    *slot = *work;
    // Counted only after the slot is filled, so a failed grow leaves the result list as it was.
    uConf->nUgroups++;
    return slot;
}

// Overwrites the first working record of that name with a shallow copy, sharing the pointers of
// grp; an unknown name changes nothing, and the result is 0 either way.
int LiC_updateUsergroups(struct groupInfoEnt *grp) {
    for (int i = 0; grp && i < numofugroups; i++)
        if (usergroups[i] && sameName(usergroups[i]->groupName, grp->groupName)) {
            *usergroups[i] = *grp;
            break;
        }
    return 0;
}

int LiC_updateHostparts(struct hostPartInfoEnt *hpart) {
    for (int i = 0; hpart && hostparts && i < numofhparts; i++)
        if (hostparts[i] && !strcmp(hostparts[i]->hostPart, hpart->hostPart)) {
            *hostparts[i] = *hpart;
            break;
        }
    return 0;
}

void update_qConfAdmins(const char *queueName, char *text) {
    for (int i = 0; queueName && qConf && qConf->queues && i < qConf->numQueues; i++)
        if (sameName(qConf->queues[i].queueName, queueName)) {
            // The pointer itself is stored, so text must stay valid for as long as the queue
            // record uses it.
            qConf->queues[i].administrators = text;
            return;
        }
}

int searchTokenInString(const char *text, const char *word) {
    if (!text || !word) return 0;
    char **words = nullptr;
    int n = Str2ArrayList(text, &words);
    int found = n > 0 && isTokenMatch(words, n, word, 0) >= 0 ? 1 : 0;
    for (int i = 0; words && i < n; i++)
        free(words[i]);
    free(words);
    return found;
}

// Releases only the outer structure, not what its members point to, and leaves the live uConf
// alone.
void freeUserConf1(struct userConf **conf) {
    if (!conf || !*conf || *conf == uConf) return;
    free(*conf);
    *conf = nullptr;
}

void syncUpUConf(struct userConf **conf) {
    // Already in step: freeing here would destroy the live configuration itself.
    if (!conf || *conf == uConf) return;
    freeUConf(*conf, 1);
    free(*conf);
    *conf = uConf;
}
