/* Keeping group rows in reference order: the configuration reader resolves
 * a group's members only from groups defined before it, so an edit that
 * may add a reference first moves the named groups in front of the groups
 * that name them, and refuses a circle of references. */
#include <string.h>
#include <strings.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "batch/tvq.liveconf/tvq.lcedit.int.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"

static hEnt *itemEntry(const char *key) {
    return h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, key);
}

static int positionOf(const _groupInfo *groups, int count, const char *key) {
    for (int i = 0; i < count; i++)
        if (strcmp(groups[i].groupName, key) == 0) return i;
    return -1;
}

int LiC_orderMember(_itemInfoEntry *first, _itemInfoEntry *stop, _groupInfo *groups, int count, int index,
                    const char *sectionName, int checkMode) {
    if (first == nullptr || groups == nullptr || sectionName == nullptr || index < 0 || index >= count)
        return -1;
    /* The group's own name: its index moves while members go in front. */
    const char *self = groups[index].groupName;
    bool hostGroup = strcasecmp(sectionName, "HostGroup") == 0;
    for (_itemInfoEntry *t = first; t != stop; t = t->forw) {
        if (!LiC_isValueTok(t) || t->isMultiValue) continue;
        const char *member = LiC_tokText(t);
        if (strlen(member) + strlen(sectionName) > LIC_NAME_BUF - 1) {
            if (!checkMode) tq_syslog(LOG_ERR, "%s: name<%s@%s> too long", __func__, member, sectionName);
            return -1;
        }
        if (hostGroup && *member == '~') member++;
        std::string key = std::string(member) + "@" + sectionName;
        hEnt *h = itemEntry(key.c_str());
        if (h == nullptr || h->hData == nullptr) continue; /* not a group */
        int at = positionOf(groups, count, key.c_str());
        if (at < 0) {
            if (!checkMode) tq_syslog(LOG_WARNING, "%s: group<%s> not in the same section", __func__, member);
            continue;
        }
        int own = positionOf(groups, count, self);
        if (at <= own) continue;
        _groupInfo moved = groups[at];
        for (int i = at; i > own; i--)
            groups[i] = groups[i - 1];
        groups[own] = moved;
        if (LiC_reOrderGroup(groups, count, own, sectionName, nullptr, checkMode) != 0) return -1;
    }
    return 0;
}

int LiC_reOrderGroup(_groupInfo *groups, int count, int index, const char *sectionName,
                     const char *memberList, int checkMode) {
    if (groups == nullptr || sectionName == nullptr || index < 0 || index >= count) return -1;
    hEnt *h = itemEntry(groups[index].groupName);
    if (h == nullptr) {
        if (!checkMode)
            tq_syslog(LOG_ERR, "%s: group named <%s> not found", __func__, groups[index].groupName);
        return -1;
    }
    auto *item = static_cast<_item *>(static_cast<void *>(h->hData));
    if (item == nullptr) {
        if (!checkMode) tq_syslog(LOG_ERR, "%s: invalid hEntPtr", __func__);
        return -1;
    }
    if (groups[index].passBy) {
        if (!checkMode) tq_syslog(LOG_ERR, "%s: group<%s> is in a ring", __func__, groups[index].groupName);
        return -1;
    }
    groups[index].passBy = 1;
    const char *self = groups[index].groupName;
    int rc = 0;
    if (memberList) {
        LIST_T *list = LiC_createBracketValue(item->section, memberList);
        if (list == nullptr) return -1;
        rc = LiC_orderMember(LiC_tok(list->forw), LiC_tok(LiC_listEnd(list)), groups, count, index,
                             sectionName, checkMode);
        listDestroy(list, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    } else {
        LIST_T *tokens = item->itemInfoList;
        for (LIST_ENTRY_T *e = tokens->forw; rc == 0 && e != LiC_listEnd(tokens); e = e->forw) {
            _itemInfoEntry *t = LiC_tok(e);
            if (t->name != C_VALUE || t->titleName == nullptr || !LiC_isGroupRefKey(t->titleName)) continue;
            /* The group's index moves as its members go in front of it. */
            int own = positionOf(groups, count, self);
            if (t->isMultiValue) {
                LIST_T *inner = LiC_tokList(t);
                rc = LiC_orderMember(LiC_tok(inner->forw), LiC_tok(LiC_listEnd(inner)), groups, count, own,
                                     sectionName, checkMode);
            } else {
                rc = LiC_orderMember(t, t->forw, groups, count, own, sectionName, checkMode);
            }
        }
    }
    if (rc != 0 && !checkMode) tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_orderMember");
    return rc;
}

int LiC_orderGroup(const char *groupName, const char *memberList, int objectType, int checkMode) {
    _operationEntry *op = LiC_getObjectConf(objectType);
    if (op == nullptr || op->strObjectType == nullptr) {
        if (!checkMode) tq_syslog(LOG_ERR, "%s: object type <%d> of liveReq is wrong", __func__, objectType);
        return -1;
    }
    hEnt *h = groupName ? LiC_findEntryFromHashTbl(objectType, groupName) : nullptr;
    auto *item = h ? static_cast<_item *>(static_cast<void *>(h->hData)) : nullptr;
    if (item == nullptr || item->section == nullptr || item->lineEntry == nullptr) {
        if (!checkMode) tq_syslog(LOG_ERR, "%s: invalid hEntPtr", __func__);
        return -1;
    }
    _section *sec = item->section;
    std::vector<_groupInfo> groups;
    std::vector<std::string> names;
    try {
        for (LIST_ENTRY_T *e = sec->lineList->forw; e != LiC_listEnd(sec->lineList); e = e->forw) {
            auto *line = reinterpret_cast<_lineEntry *>(e);
            if (line->name == L_ITEM && line->data) names.push_back(static_cast<char *>(line->data));
        }
        for (std::string &n : names)
            groups.push_back({&n[0], 0});
    } catch (const std::bad_alloc &) {
        if (!checkMode) tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_initGroupInfo");
        return -1;
    }
    int count = (int)groups.size();
    if (count != sec->itemCnt) {
        if (!checkMode)
            tq_syslog(LOG_ERR,
                      count > sec->itemCnt ? "%s: actual item num more than item num<%d> saved in section"
                                           : "%s: actual item num less than item num<%d> saved in section",
                      __func__, sec->itemCnt);
        return -1;
    }
    const char *key = static_cast<char *>(item->lineEntry->data);
    int index = positionOf(groups.data(), count, key);
    if (index < 0) return -1;
    std::string members = memberList ? memberList : "";
    for (char &c : members)
        if (c == '~') c = ' ';
    if (LiC_reOrderGroup(groups.data(), count, index, op->strObjectType,
                         memberList ? members.c_str() : nullptr, checkMode) != 0) {
        if (!checkMode) tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_reOrderGroup");
        return -1;
    }
    if (positionOf(groups.data(), count, key) != index && LiC_getTimebaseFlag(op->fileIdentity)) {
        if (!checkMode) {
            bool hostGroup = objectType == LiC_OBJECT_HOSTGROUP;
            LiC_setPersistFail(hostGroup ? LIC_PSIS_HG_TIMEBASED : LIC_PSIS_UG_TIMEBASED, nullptr);
            tq_syslog(
                LOG_ERR,
                hostGroup
                    ? "%s: hostgroup need to be reordered to handle the request but tvq.hosts file with "
                      "time-based configuration does not support reorder."
                    : "%s: usergroup need to be reordered to handle the request but tvq.users file with "
                      "time-based configuration does not support reorder.",
                __func__);
        }
        return -1;
    }
    if (checkMode) return 0;
    /* Rows are written through their keys: giving the row entries the keys
     * in the new order moves the rows with their text. */
    int i = 0;
    for (LIST_ENTRY_T *e = sec->lineList->forw; e != LiC_listEnd(sec->lineList); e = e->forw) {
        auto *line = reinterpret_cast<_lineEntry *>(e);
        if (line->name != L_ITEM || line->data == nullptr) continue;
        if (strcmp(static_cast<char *>(line->data), groups[i].groupName) != 0) {
            char *copy = strdup(groups[i].groupName);
            if (copy == nullptr) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "strdup");
                return -1;
            }
            free(line->data);
            line->data = copy;
        }
        hEnt *g = itemEntry(static_cast<char *>(line->data));
        if (g && g->hData) static_cast<_item *>(static_cast<void *>(g->hData))->lineEntry = line;
        i++;
    }
    return 0;
}

int LiC_checkOrderGroup(const char *groupName, const char *memberList, char groupKind) {
    int type = groupKind == 'U' ? LiC_OBJECT_USERGROUP : groupKind == 'H' ? LiC_OBJECT_HOSTGROUP : 0;
    return LiC_orderGroup(groupName, memberList, type, 1);
}
