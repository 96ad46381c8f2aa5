/* Group records and group tables. */
#include "batch/tvq.conf/tvq.confgroup.h"

#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {
// Process-wide flag: a value set through setTavGroupEnh stays in force across groups and reads
// until the next call changes it.
int tavGroupEnh = 0;

// The choice goes by the address of the table, not its contents, so an array other than the two
// working ones has no name table. Host groups have one only while validUserHostCacheTab is set and
// hGroupInfoTab is ready; on NULL, addGroup enters no name and findGroupInfo scans.
hTab *nameTableOf(struct groupInfoEnt **table) {
    if (table == usergroups) return ugroupHT;
    if (table == hostgroups && validUserHostCacheTab && h_tabReady_(&hGroupInfoTab)) return &hGroupInfoTab;
    return nullptr;
}
} // namespace

// Clears without freeing, so it suits a fresh record; on a filled one the owned texts would be
// lost.
void initGroupInfo(struct groupInfoEnt *grp) {
    if (grp) memset(grp, 0, sizeof *grp);
}

// Everything that can fail (record, name copy, name table entry) comes before the first write to
// the table, so a failure leaves both the slots and *count as they were.
struct groupInfoEnt *addGroup(struct groupInfoEnt **table, const char *name, int *count, int beforeLast) {
    static const char fname[] = "addGroup";
    if (!table || !name || !count) return nullptr;
    /* The callers check the limit, but a slot past the table must never be
     * written whatever they did. */
    if (*count < 0 || *count >= MAX_GROUPS) {
        tvqerrno = TVQE_CONF_WARNING;
        return nullptr;
    }
    auto *grp = (groupInfoEnt *)malloc(sizeof(groupInfoEnt));
    if (!grp) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "malloc", (int)sizeof(groupInfoEnt));
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    initGroupInfo(grp);
    if (!(grp->groupName = strdup(name))) {
        free(grp);
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    hTab *names = nameTableOf(table);
    if (names) {
        int isNew = 0;
        hEnt *e = h_addEnt_(names, name, &isNew);
        if (!e) {
            free(grp->groupName);
            free(grp);
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        }
        // The entry only borrows the record, which the group table owns; removeGroup therefore has
        // to drop the entry before it frees the record.
        e->hData = reinterpret_cast<int *>(grp);
        if (table == usergroups) {
            grp->options |= GRP_OPT_IN_UGROUPHT | GRP_OPT_UGROUP_TAB;
            grp->options &= ~GRP_OPT_NOT_DEFINED;
        } else {
            grp->options |= GRP_OPT_IN_HGROUPTAB;
        }
    }
    // With A, B, C in use (*count 3), adding D gives A, B, D, C and *count 4: C moves to slot 3
    // and D takes slot 2. An empty table has no last record, so the new one simply goes into slot
    // 0.
    if (beforeLast && *count > 0) {
        table[*count] = table[*count - 1];
        table[*count - 1] = grp;
    } else {
        table[*count] = grp;
    }
    (*count)++;
    return grp;
}

// The record is found by address, so another group of the same name is not taken out by mistake.
int removeGroup(struct groupInfoEnt **table, int *count, struct groupInfoEnt *grp) {
    if (!table || !count || !grp) return -1;
    int at = -1;
    for (int i = 0; i < *count; i++)
        if (table[i] == grp) at = i;
    if (at < 0) return -1;
    hTab *names = nameTableOf(table);
    // A record added while its table had no name table carries neither bit, and there is no entry
    // to look for.
    if (names && grp->groupName && (grp->options & (GRP_OPT_IN_UGROUPHT | GRP_OPT_IN_HGROUPTAB))) {
        hEnt *e = h_getEnt_(names, grp->groupName);
        // The entry goes only if it still leads to this record; one that leads to another record
        // of the same name stays.
        if (e && reinterpret_cast<groupInfoEnt *>(e->hData) == grp) h_rmEnt_(names, e);
    }
    /* Closing the gap keeps every record below the count: a group that was
     * placed after it (the one being defined) stays in the table. */
    for (int i = at; i + 1 < *count; i++)
        table[i] = table[i + 1];
    (*count)--;
    // The last slot still holds a copy of the pointer moved down, or grp itself when it was last;
    // clearing it leaves no second reference past the count.
    table[*count] = nullptr;
    freeGroupInfo(grp);
    free(grp);
    return 0;
}

// Element texts go before the arrays that hold them. Pointers and counts are then reset, so a
// second call on the same record finds nothing to free.
void freeGroupInfo(struct groupInfoEnt *grp) {
    if (!grp) return;
    free(grp->groupName);
    free(grp->groupMember);
    free(grp->groupAdmin);
    for (int i = 0; grp->userShares && i < grp->numUserShares; i++)
        free(grp->userShares[i].user);
    free(grp->userShares);
    for (int i = 0; grp->fsPolicy && i < grp->numFsPolicy; i++)
        free(grp->fsPolicy[i]);
    free(grp->fsPolicy);
    free(grp->configMembers);
    grp->groupName = grp->groupMember = grp->groupAdmin = grp->configMembers = nullptr;
    grp->userShares = nullptr;
    grp->fsPolicy = nullptr;
    grp->numUserShares = 0;
    grp->numFsPolicy = 0;
}

void addGroupInfo(const char *groupName, int maxJobs, int maxPendJobs, int maxPendSlots, int priority,
                  float pJobLimit) {
    static const char fname[] = "addGroupInfo";
    if (!groupName) return;
    // The table is made on first use, so no separate setup call is needed before the first group
    // is recorded.
    if (!h_tabReady_(&uGroupDataTab)) h_initTab_(&uGroupDataTab, CONF_LOOKUP_BUCKETS);
    hEnt *e = h_getEnt_(&uGroupDataTab, groupName);
    auto *u = e ? reinterpret_cast<userInfoEnt *>(e->hData) : nullptr;
    // An entry without data counts as missing and gets a new record.
    if (!u) {
        u = (userInfoEnt *)calloc(1, sizeof(userInfoEnt));
        if (!u || !(u->userName = strdup(groupName))) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "calloc", (int)sizeof(userInfoEnt));
            free(u);
            return;
        }
        e = h_addEnt_(&uGroupDataTab, groupName, nullptr);
        if (!e) {
            freeUserInfo_(u);
            return;
        }
        e->hData = reinterpret_cast<int *>(u);
    }
    // Reached for new and known groups alike: the latest call replaces all five limits and merges
    // nothing.
    u->maxJobs = maxJobs;
    u->pJobLimit = pJobLimit;
    u->maxPendJobs = maxPendJobs;
    u->maxPendSlots = maxPendSlots;
    u->priority = priority;
    if (logclass & TVQ_CONF_LOGCLASS)
        tq_syslog(LOG_DEBUG,
                  "%s: Keep record for user group %s maxJobs=%d pJobLimit=%f maxPendJobs=%d maxPendSlots=%d "
                  "priority=%d",
                  fname, groupName, maxJobs, (double)pJobLimit, maxPendJobs, maxPendSlots, priority);
}

void setTavGroupEnh(int flag) {
    tavGroupEnh = flag;
}
int getTavGroupEnh(void) {
    return tavGroupEnh;
}

// The structure assignment copies pointers, not texts, so both records then share name, members
// and shares, and only one of them may go through freeGroupInfo. The result is 0 whether or not a
// group matched.
int updateHGConf(struct groupInfoEnt *grp) {
    if (!grp || !grp->groupName) return 0;
    for (int i = 0; i < numofhgroups; i++) {
        groupInfoEnt *g = hostgroups[i];
        if (g && g != grp && g->groupName && strcmp(g->groupName, grp->groupName) == 0) *g = *grp;
    }
    return 0;
}

// Records are paired by position, not by name, so conf->hgroupList must be in the order of
// hostgroups. The shorter of the two lists ends the loop.
int updateLocalHostGroups(struct hostConf *conf) {
    if (!conf || !conf->hgroupList) return 1;
    for (int i = 0; i < numofhgroups && i < conf->nHgroups; i++)
        if (hostgroups[i]) hostgroups[i]->groupMember = conf->hgroupList[i].groupMember;
    return 1;
}

// Each working group of that name gets the same member pointer, not a copy; whoever frees or
// reallocates that text must bring the others up to date.
int updateLocalHGInfoEnt(struct groupInfoEnt *grp) {
    if (!grp || !grp->groupName) return 1;
    for (int i = 0; i < numofhgroups; i++) {
        groupInfoEnt *g = hostgroups[i];
        if (g && g->groupName && strcmp(g->groupName, grp->groupName) == 0) g->groupMember = grp->groupMember;
    }
    return 1;
}

// Shares the member text with the working table first, then with the list in hConf. The first call
// does its own NULL checks, and a missing hConf skips just the second part.
int syncupMemberList(struct groupInfoEnt *grp) {
    updateLocalHGInfoEnt(grp);
    if (!grp || !grp->groupName || !hConf || !hConf->hgroupList) return 1;
    for (int i = 0; i < hConf->nHgroups; i++) {
        groupInfoEnt *g = &hConf->hgroupList[i];
        if (g->groupName && strcmp(g->groupName, grp->groupName) == 0) g->groupMember = grp->groupMember;
    }
    return 1;
}

void freeApsFactor(void *entry) {
    if (!entry) return;
    auto *f = static_cast<apsFactorInfo *>(entry);
    free(f->name);
    free(f);
}

// Tries the name table first and falls back to comparing names slot by slot, where the first match
// wins.
struct groupInfoEnt *findGroupInfo(const char *name, int type) {
    if (!name) return nullptr;
    groupInfoEnt **table = type == USER_GRP ? usergroups : hostgroups;
    int count = type == USER_GRP ? numofugroups : numofhgroups;
    hTab *names = nameTableOf(table);
    if (names) {
        hEnt *e = h_getEnt_(names, name);
        if (e && e->hData) return reinterpret_cast<groupInfoEnt *>(e->hData);
        // A miss is final only if the name table has at least as many entries as there are groups.
        // With 5 groups and 3 entries, the name may belong to a group added without an entry, so
        // the scan still runs; with 5 and 5 it is skipped.
        if (names->numEnts >= count) return nullptr;
    }
    for (int i = 0; i < count && i < MAX_GROUPS; i++)
        if (table[i] && table[i]->groupName && strcmp(table[i]->groupName, name) == 0) return table[i];
    return nullptr;
}

// Partitions have no name table, so each lookup is a scan; before any are loaded it answers NULL.
struct hostPartInfoEnt *findHostPart(const char *name) {
    if (!name || !hostparts) return nullptr;
    for (int i = 0; i < numofhparts; i++)
        if (hostparts[i] && strcmp(hostparts[i]->hostPart, name) == 0) return hostparts[i];
    return nullptr;
}

// A loaded period is returned as it stands, zero included; the default covers only a missing
// holder or missing parameters.
int getSchMetricsSamplePeriod(void) {
    const paramConf *p = paramHolder();
    return p && p->param ? p->param->schedMetricSamplePeriod : 60;
}
