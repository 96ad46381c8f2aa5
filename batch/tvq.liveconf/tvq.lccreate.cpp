/* Creating objects: a row joins the section of its kind whose columns fit
 * the request best; any other object gets a section of its own, written
 * the way the file writes its sections. */
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "batch/tvq.liveconf/tvq.lcedit.int.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"

static inline _lineEntry *lineOf(LIST_ENTRY_T *e) {
    return reinterpret_cast<_lineEntry *>(e);
}

static hTab *itemTable() {
    return &LiC_Psis_confMappingFile->itemTbl;
}

static _lineEntry *newLine(int type, void *data) {
    auto *e = static_cast<_lineEntry *>(calloc(1, sizeof(_lineEntry)));
    if (e == nullptr) return nullptr;
    e->name = type;
    e->data = data;
    return e;
}

static _lineEntry *newTextLine(int type, const std::string &text) {
    char *s = strdup(text.c_str());
    _lineEntry *e = s ? newLine(type, s) : nullptr;
    if (e == nullptr) free(s);
    return e;
}

/* Appends a C_VALUE cell titled key and a tab to a row's tokens. */
static bool appendCell(LIST_T *row, const char *key, const char *text) {
    _itemInfoEntry *cell = LiC_insertTokAfter(row, row->back, C_VALUE, text);
    if (cell == nullptr || (cell->titleName = strdup(key)) == nullptr) return false;
    return LiC_insertTokAfter(row, row->back, C_TAB, "\t") != nullptr;
}

_item *LiC_createEmptyItemInSection(_section *section, const char *key) {
    if (section == nullptr || key == nullptr || section->sectionType != 'V' || section->titleList == nullptr)
        return nullptr;
    const char *fn = "LiC_CreateEmptyItemInSection";
    LIST_T *tokens = listCreate("itemInfoList");
    if (tokens == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "listCreate");
        return nullptr;
    }
    bool firstCell = true;
    for (LIST_ENTRY_T *e = section->titleList->forw; e != LiC_listEnd(section->titleList); e = e->forw) {
        _itemInfoEntry *t = LiC_tok(e);
        if (t->name != C_INFO || t->isMultiValue) continue;
        if (!firstCell && LiC_insertTokAfter(tokens, tokens->back, C_TAB, "\t") == nullptr) goto nomem;
        {
            _itemInfoEntry *cell = LiC_insertTokAfter(tokens, tokens->back, C_VALUE, "-");
            if (cell == nullptr) goto nomem;
            if ((cell->titleName = strdup(LiC_tokText(t))) == nullptr) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "putstr_");
                listDestroy(tokens, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
                return nullptr;
            }
            if (LiC_set2DefaultValue(section, cell, LiC_tokText(t)) != 0) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "LiC_set2DefaultValue");
                listDestroy(tokens, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
                return nullptr;
            }
        }
        firstCell = false;
    }
    if (LiC_insertTokAfter(tokens, tokens->back, C_LINEFEED_N, "\n") == nullptr) goto nomem;
    {
        int isNew = 0;
        hEnt *h = h_addEnt_(itemTable(), key, &isNew);
        if (h == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "h_addEnt");
            listDestroy(tokens, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
            return nullptr;
        }
        auto *old = reinterpret_cast<_item *>(h->hData);
        if (!isNew && old != nullptr && old->section == section) {
            /* The row is replaced in place. */
            listDestroy(old->itemInfoList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
            old->itemInfoList = tokens;
            return old;
        }
        auto *item = static_cast<_item *>(calloc(1, sizeof(_item)));
        _lineEntry *line = item ? newTextLine(L_ITEM, key) : nullptr;
        if (line == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fn, item ? "LiC_putTempLineEntry" : "calloc");
            free(item);
            if (isNew) h_delEnt_(itemTable(), h);
            listDestroy(tokens, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
            return nullptr;
        }
        item->section = section;
        item->lineEntry = line;
        item->itemInfoList = tokens;
        if (old) LiC_freeItemInTable(old);
        h->hData = reinterpret_cast<int *>(item);
        /* After the last comment, title or row of the section. */
        LIST_ENTRY_T *at = LiC_listEnd(section->lineList);
        for (LIST_ENTRY_T *e = section->lineList->back; e != LiC_listEnd(section->lineList); e = e->back) {
            int n = lineOf(e)->name;
            if (n == L_COMMENTS || n == L_TITLE || n == L_ITEM) {
                at = e;
                break;
            }
        }
        if (at == LiC_listEnd(section->lineList))
            listInsertEntryAtBack(section->lineList, reinterpret_cast<LIST_ENTRY_T *>(line));
        else
            listInsertEntryAfter(section->lineList, at, reinterpret_cast<LIST_ENTRY_T *>(line));
        section->itemCnt++;
        return item;
    }
nomem:
    tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
    listDestroy(tokens, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    return nullptr;
}

static bool hasTitle(_section *sec, const char *key) {
    for (LIST_ENTRY_T *e = sec->titleList->forw; e != LiC_listEnd(sec->titleList); e = e->forw) {
        _itemInfoEntry *t = LiC_tok(e);
        if (t->name == C_INFO && !t->isMultiValue && strcmp(LiC_tokText(t), key) == 0) return true;
    }
    return false;
}

/* stop may be the file's list itself: the search then covers the file's
 * end. */
_section *LiC_findMatchSection(const char *key, _lineEntry *first, _lineEntry *stop, const char *sectionName,
                               keymap *keyList) {
    if (key == nullptr || first == nullptr || stop == nullptr || sectionName == nullptr || keyList == nullptr)
        return nullptr;
    hEnt *h = h_getEnt_(itemTable(), key);
    if (h && h->hData) return reinterpret_cast<_item *>(h->hData)->section;
    bool userGroup = strcmp(sectionName, "UserGroup") == 0;
    _section *best = nullptr;
    int bestScore = -1;
    for (_lineEntry *e = stop->back;; e = e->back) {
        if (e->name == L_SECTION) {
            auto *sec = static_cast<_section *>(e->data);
            if (sec && sec->sectionType == 'V' && sec->titleList && sec->sectionName &&
                strcmp(sec->sectionName, sectionName) == 0) {
                if (userGroup) return sec;
                int score = 0;
                for (keymap *row = keyList; row->key; row++)
                    if (row->val && *row->val && hasTitle(sec, row->key)) score++;
                if (score > bestScore || (score == bestScore && sec->titleCnt < best->titleCnt)) {
                    best = sec;
                    bestScore = score;
                }
            }
        }
        if (e == first) break;
    }
    return best;
}

static bool isRowType(int type) {
    return type == LiC_OBJECT_USER || type == LiC_OBJECT_USERGROUP || type == LiC_OBJECT_HOST ||
           type == LiC_OBJECT_HOSTGROUP || type == LiC_OBJECT_RESOURCEMAP;
}

/* The section that holds the object (name, type), or null. */
static _section *sectionOf(int type, const char *name) {
    hEnt *h = LiC_findEntryFromHashTbl(type, name);
    return h && h->hData ? reinterpret_cast<_item *>(h->hData)->section : nullptr;
}

/* Builds a new section holding only the object; null on failure. */
static _lineEntry *newSection(_operationEntry *op, char type, keymap *keyList, const std::string &key,
                              LIST_T *file) {
    auto *sec = static_cast<_section *>(calloc(1, sizeof(_section)));
    _lineEntry *entry = sec ? newLine(L_SECTION, sec) : nullptr;
    auto *item = static_cast<_item *>(calloc(1, sizeof(_item)));
    if (entry == nullptr || item == nullptr) {
        free(sec);
        free(entry);
        free(item);
        return nullptr;
    }
    sec->sectionName = strdup(op->strObjectType);
    sec->sectionType = type;
    sec->lineList = listCreate("section->lineList");
    sec->file = file;
    sec->lineEntry = entry;
    item->section = sec;
    item->itemInfoList = listCreate("itemInfoList");
    bool ok = sec->sectionName && sec->lineList && item->itemInfoList;
    try {
        std::string head = std::string("Begin ") + op->strObjectType + "\n";
        std::string foot = std::string("End ") + op->strObjectType + "\n";
        _lineEntry *h = ok ? newTextLine(L_HEADER, head) : nullptr;
        ok = h != nullptr;
        if (ok) listInsertEntryAtBack(sec->lineList, reinterpret_cast<LIST_ENTRY_T *>(h));
        if (ok && type == 'H') {
            for (keymap *row = keyList; ok && row->key; row++) {
                if (row->val == nullptr || *row->val == '\0') continue;
                std::string line = std::string(row->key) + "=" + row->val + "\n";
                ok = LiC_fillListWithOneItem(line.c_str(), item->itemInfoList, sec, 0, nullptr) == 0;
            }
        } else if (ok) {
            std::string titles;
            for (keymap *row = keyList; row->key; row++)
                if (row->val && *row->val) titles += (titles.empty() ? "" : "\t") + std::string(row->key);
            if (titles.empty()) {
                tq_syslog(LOG_ERR, "%s: not key info", "LiC_create");
                ok = false;
            } else {
                titles += "\n";
                sec->titleList = listCreate("titleList");
                sec->sectionType = 'T';
                ok = sec->titleList &&
                     LiC_fillListWithOneItem(titles.c_str(), sec->titleList, sec, 0, nullptr) == 0;
                sec->sectionType = 'V';
                for (LIST_ENTRY_T *e = ok ? sec->titleList->forw : nullptr;
                     e && e != LiC_listEnd(sec->titleList); e = e->forw)
                    if (LiC_tok(e)->name == C_INFO && !LiC_tok(e)->isMultiValue) sec->titleCnt++;
                _lineEntry *t = ok ? newTextLine(L_TITLE, titles) : nullptr;
                ok = t != nullptr;
                if (ok) listInsertEntryAtBack(sec->lineList, reinterpret_cast<LIST_ENTRY_T *>(t));
                for (keymap *row = keyList; ok && row->key; row++) {
                    if (row->val == nullptr || *row->val == '\0') continue;
                    ok = appendCell(item->itemInfoList, row->key, "-") &&
                         LiC_updateOneKeyInItem(item, row->key, row->val) == 0;
                }
                ok = ok &&
                     LiC_insertTokAfter(item->itemInfoList, item->itemInfoList->back, C_LINEFEED_N, "\n");
            }
        }
        if (ok) ok = LiC_adjustItemInfoList(item->itemInfoList, nullptr, nullptr, 0, 0) == 0;
        _lineEntry *row = ok ? newTextLine(L_ITEM, key) : nullptr;
        _lineEntry *f = row ? newTextLine(L_FOOTER, foot) : nullptr;
        if (f) {
            listInsertEntryAtBack(sec->lineList, reinterpret_cast<LIST_ENTRY_T *>(row));
            listInsertEntryAtBack(sec->lineList, reinterpret_cast<LIST_ENTRY_T *>(f));
            item->lineEntry = row;
            int isNew = 0;
            hEnt *he = h_addEnt_(itemTable(), key.c_str(), &isNew);
            if (he == nullptr || !isNew) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_create", "h_addEnt");
                ok = false;
            } else {
                he->hData = reinterpret_cast<int *>(item);
                sec->itemCnt = 1;
                return entry;
            }
        } else {
            LiC_freeSectionLineEntry(row);
            ok = false;
        }
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    LiC_freeItemInTable(item);
    LiC_freeLineEntry(entry);
    return nullptr;
}

int LiC_create(keymap *keyList, const LiveConfReq *req, char sectionType) {
    if (keyList == nullptr || req == nullptr) {
        tq_syslog(LOG_ERR, "%s: null keyList or liveReq", "LiC_create");
        return -1;
    }
    int type = LiC_reqObject(req);
    _operationEntry *op = LiC_getObjectConf(type);
    if (op == nullptr || op->strObjectType == nullptr) {
        tq_syslog(LOG_ERR, "%s: object type <%d> of liveReq is wrong", "LiC_create", type);
        return -1;
    }
    const char *identity = req->identity ? req->identity : "";
    if (strlen(identity) + strlen(op->strObjectType) > 4350) return -1;
    char id[LIC_NAME_BUF] = "";
    if (LiC_getKeyID4Section(identity, op->strObjectType, id) != 0) return -1;
    std::string key;
    try {
        key = std::string(id) + "@" + op->strObjectType;
    } catch (const std::bad_alloc &) {
        return -1;
    }
    char type2 = (sectionType == 'H' || sectionType == 'V') ? sectionType : (isRowType(type) ? 'V' : 'H');
    LIST_T *file = LiC_getFileLineList(op->fileIdentity);
    if (file == nullptr) {
        tq_syslog(LOG_ERR, "%s: fileidentity <%d> is wrong", "LiC_create", op->fileIdentity);
        return -1;
    }
    /* A user group named like a user goes before the user's section; a
     * user named like a group is looked for from the group's section on. */
    bool create = LiC_reqAction(req) == LiC_ACTION_CREATE;
    _section *userSec = type == LiC_OBJECT_USERGROUP ? sectionOf(LiC_OBJECT_USER, identity) : nullptr;
    _section *groupSec = type == LiC_OBJECT_USER ? sectionOf(LiC_OBJECT_USERGROUP, identity) : nullptr;
    if (type2 == 'V' && file->forw != LiC_listEnd(file)) {
        _lineEntry *first = lineOf(file->forw);
        _lineEntry *stop = lineOf(LiC_listEnd(file));
        if (create && userSec && userSec->lineEntry) stop = userSec->lineEntry;
        if (create && groupSec && groupSec->lineEntry) first = groupSec->lineEntry;
        _section *sec = stop == first
                            ? nullptr
                            : LiC_findMatchSection(key.c_str(), first, stop, op->strObjectType, keyList);
        if (sec) {
            _item *item = LiC_createEmptyItemInSection(sec, key.c_str());
            if (item == nullptr) return -1;
            for (keymap *row = keyList; row->key; row++) {
                if (row->val == nullptr) continue;
                if (LiC_updateOneKeyInItem(item, row->key, row->val) != 0) {
                    tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_create", "LiC_updateOneKeyInItem");
                    return -1;
                }
            }
            return 0;
        }
    }
    if (h_getEnt_(itemTable(), key.c_str()) != nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_create", "h_addEnt");
        return -1;
    }
    /* The blank line first: a section once made is filed in the item
     * table, and could not be taken back. */
    _lineEntry *blank = newTextLine(L_EMPTYLINE, "\n");
    if (blank == nullptr) return -1;
    _lineEntry *entry = newSection(op, type2, keyList, key, file);
    if (entry == nullptr) {
        LiC_freeLineEntry(blank);
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_create", "LiC_createTempSection");
        return -1;
    }
    _lineEntry *before = nullptr;
    if (type == LiC_OBJECT_USERGROUP) {
        if (userSec && userSec->lineEntry)
            before = userSec->lineEntry;
        else
            for (LIST_ENTRY_T *e = file->forw; e != LiC_listEnd(file) && !before; e = e->forw)
                if (lineOf(e)->name == L_SECTION) before = lineOf(e);
    }
    if (before) {
        listInsertEntryBefore(file, reinterpret_cast<LIST_ENTRY_T *>(before),
                              reinterpret_cast<LIST_ENTRY_T *>(entry));
        listInsertEntryBefore(file, reinterpret_cast<LIST_ENTRY_T *>(before),
                              reinterpret_cast<LIST_ENTRY_T *>(blank));
    } else {
        listInsertEntryAtBack(file, reinterpret_cast<LIST_ENTRY_T *>(blank));
        listInsertEntryAtBack(file, reinterpret_cast<LIST_ENTRY_T *>(entry));
    }
    return 0;
}
