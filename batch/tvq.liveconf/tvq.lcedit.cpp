/* Updating keys of configured objects: a key's value tokens are replaced in
 * place so that only the touched value changes in the written file, and a
 * missing key becomes a new keyword line or a new column. */
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "batch/tvq.liveconf/tvq.lcedit.int.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"

int LiC_forceCreateFlag = 0;
int LiC_needCreateFlag = 0;

/* What a row writes for a key it does not set. */
static keymap defaultValueTbl[] = {
    {(char *)"MXJ", (char *)"()", 0},         {(char *)"model", (char *)"!", 0},
    {(char *)"type", (char *)"!", 0},         {(char *)"server", (char *)"1", 0},
    {(char *)"r1m", (char *)"()", 0},         {(char *)"mem", (char *)"()", 0},
    {(char *)"swp", (char *)"()", 0},         {(char *)"RESOURCES", (char *)"()", 0},
    {(char *)"nd", (char *)"()", 0},          {(char *)"REXPRI", (char *)"()", 0},
    {(char *)"CHKPNT", (char *)"()", 0},      {(char *)"DISPATCH_WINDOW", (char *)"()", 0},
    {(char *)"EXIT_RATE", (char *)"()", 0},   {(char *)"JL/U", (char *)"()", 0},
    {(char *)"MIG", (char *)"()", 0},         {(char *)"io", (char *)"()", 0},
    {(char *)"it", (char *)"()", 0},          {(char *)"ls", (char *)"()", 0},
    {(char *)"pg", (char *)"()", 0},          {(char *)"r15s", (char *)"()", 0},
    {(char *)"r15m", (char *)"()", 0},        {(char *)"tmp", (char *)"()", 0},
    {(char *)"ut", (char *)"()", 0},          {(char *)"USER_SHARES", (char *)"()", 0},
    {(char *)"GROUP_ADMIN", (char *)"()", 0},
};

static void freeTokData(_itemInfoEntry *t) {
    if (t->isMultiValue)
        listDestroy(static_cast<LIST_T *>(t->data), (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    else
        free(t->data);
    t->data = nullptr;
    t->isMultiValue = 0;
}

int LiC_set2DefaultValue(_section *section, _itemInfoEntry *token, const char *key) {
    if (token == nullptr || key == nullptr) return -1;
    const char *def = "-";
    bool host = section && section->sectionName && strcasecmp(section->sectionName, "Host") == 0;
    if (host && strcasecmp(key, "model") != 0 && strcasecmp(key, "type") != 0 &&
        strcasecmp(key, "server") != 0) {
        def = "()";
    } else {
        for (const keymap &row : defaultValueTbl)
            if (strcasecmp(row.key, key) == 0) def = row.val;
    }
    if (strcmp(def, "()") == 0) {
        LIST_T *list = listCreate("valueList");
        if (list == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "listCreate");
            return -1;
        }
        if (LiC_fillListWithOneItem(def, list, nullptr, 1, nullptr) != 0) {
            listDestroy(list, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
            tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "putstr_");
            return -1;
        }
        freeTokData(token);
        token->data = list;
        token->isMultiValue = 1;
        return 0;
    }
    char *text = strdup(def);
    if (text == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "putstr_");
        return -1;
    }
    freeTokData(token);
    token->data = text;
    return 0;
}

int LiC_isDefaultValue(_itemInfoEntry *token) {
    if (token == nullptr) return -1;
    std::string s = LiC_tokString(token);
    size_t b = 0, e = s.size();
    while (b < e && (LiC_isBlankChar(s[b]) || s[b] == '('))
        b++;
    while (e > b && (LiC_isBlankChar(s[e - 1]) || s[e - 1] == ')'))
        e--;
    std::string v = s.substr(b, e - b);
    return (v.empty() || v == "-" || v == "!") ? 0 : -1;
}

int LiC_canEntryBeInserted(const char *key, _itemInfoEntry *token) {
    if (token == nullptr || !token->isMultiValue) return -1;
    bool fair = key && strcasecmp(key, "FAIRSHARE") == 0;
    LIST_T *list = LiC_tokList(token);
    for (LIST_ENTRY_T *e = list->forw; e != LiC_listEnd(list); e = e->forw) {
        _itemInfoEntry *t = LiC_tok(e);
        if (t->isMultiValue) return 0;
        if (t->name != C_PARENTHERES) continue;
        if (strcmp(LiC_tokText(t), "(") == 0 || (fair && strcmp(LiC_tokText(t), "[") == 0)) return 0;
    }
    return -1;
}

LIST_T *LiC_createBracketValue(_section *section, const char *value) {
    if (value == nullptr) return nullptr;
    try {
        std::string text = "(" + LiC_trimValue(value) + ")";
        LIST_T *list = listCreate("valueList");
        if (list == nullptr) throw std::bad_alloc();
        if (LiC_fillListWithOneItem(text.c_str(), list, section, 1, nullptr) != 0) {
            listDestroy(list, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
            tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_fillListWithOneItem");
            return nullptr;
        }
        return list;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        return nullptr;
    }
}

/* Links t after pred (the list itself: at the front). */
static void linkAfter(LIST_T *list, LIST_ENTRY_T *pred, _itemInfoEntry *t) {
    if (pred == LiC_listEnd(list))
        listInsertEntryAtFront(list, LiC_ent(t));
    else
        listInsertEntryAfter(list, pred, LiC_ent(t));
}

/* Whether a line up to its newline ends with a continuation backslash. */
static bool endsContinued(LIST_T *list, LIST_ENTRY_T *newline) {
    for (LIST_ENTRY_T *b = newline->back; b != LiC_listEnd(list); b = b->back) {
        int n = LiC_tok(b)->name;
        if (n == C_SLASH) return true;
        if (n != C_SPACE && n != C_TAB) return false;
    }
    return false;
}

/* Deletes every line of a horizontal item that holds the key, continuation
 * lines included. */
static void removeKeyLines(_item *item, const char *key) {
    LIST_T *list = item->itemInfoList;
    LIST_ENTRY_T *end = LiC_listEnd(list);
    for (LIST_ENTRY_T *e = list->forw; e != end;) {
        _itemInfoEntry *t = LiC_tok(e);
        if (t->name != C_KEY || LiC_tokText(t) == nullptr || strcasecmp(LiC_tokText(t), key) != 0) {
            e = e->forw;
            continue;
        }
        LIST_ENTRY_T *start = e;
        while (start->back != end && LiC_tok(start->back)->name != C_LINEFEED_N)
            start = start->back;
        LIST_ENTRY_T *stop = e;
        while (stop != end && !(LiC_tok(stop)->name == C_LINEFEED_N && !endsContinued(list, stop)))
            stop = stop->forw;
        LIST_ENTRY_T *after = stop == end ? end : stop->forw;
        for (LIST_ENTRY_T *d = start; d != after;) {
            LIST_ENTRY_T *n = d->forw;
            LiC_dropTok(list, LiC_tok(d));
            d = n;
        }
        e = after;
    }
}

/* True when a row value must be written as a bracket value. */
static bool needsBrackets(const char *value) {
    std::string v = value;
    size_t b = 0, e = v.size();
    while (b < e && LiC_isBlankChar(v[b]))
        b++;
    while (e > b && LiC_isBlankChar(v[e - 1]))
        e--;
    return v.substr(b, e - b).find_first_of(" \t\b\f[") != std::string::npos;
}

/* Gives a row's value token the new value: the bracket value as its list,
 * or the value's first word.  The token keeps its old value on failure. */
static int setRowValue(_section *section, _itemInfoEntry *token, const char *value) {
    LIST_T *list = LiC_createBracketValue(section, value);
    if (list == nullptr) return -1;
    if (needsBrackets(value)) {
        freeTokData(token);
        token->data = list;
        token->isMultiValue = 1;
        return LiC_adjustItemInfoList(list, nullptr, nullptr, 0, 0);
    }
    _itemInfoEntry *word = nullptr;
    for (LIST_ENTRY_T *e = list->forw; e != LiC_listEnd(list); e = e->forw)
        if (LiC_isValueTok(LiC_tok(e))) {
            word = LiC_tok(e);
            break;
        }
    char *text = word ? strdup(LiC_tokString(word).c_str()) : nullptr;
    listDestroy(list, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    if (text == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_updateOneKeyInItem", "LiC_getFirstValidValue");
        return -1;
    }
    freeTokData(token);
    token->data = text;
    return 0;
}

/* Replaces the values first..last of a horizontal item by the values of
 * the bracket value list (which is consumed), separated by single blanks:
 * the first new value, or null when there was none. */
static _itemInfoEntry *replaceValues(LIST_T *items, _itemInfoEntry *first, _itemInfoEntry *last,
                                     LIST_T *values) {
    LIST_ENTRY_T *at = LiC_ent(first)->back;
    for (LIST_ENTRY_T *e = LiC_ent(first);;) {
        LIST_ENTRY_T *n = e->forw;
        bool done = e == LiC_ent(last);
        LiC_dropTok(items, LiC_tok(e));
        if (done) break;
        e = n;
    }
    _itemInfoEntry *prev = nullptr, *firstNew = nullptr;
    bool separated = false;
    while (values->forw != LiC_listEnd(values)) {
        _itemInfoEntry *v = LiC_tok(values->forw);
        listRemoveEntry(values, LiC_ent(v));
        if (!LiC_isValueTok(v)) {
            if (v->name != C_PARENTHERES) separated = true;
            LiC_freeItemInfoEntry(v);
            continue;
        }
        v->name = C_VALUE;
        if (prev) {
            bool same = prev->isMultiValue == v->isMultiValue;
            bool wordWithArgument = !prev->isMultiValue && v->isMultiValue;
            if (same || (!wordWithArgument && separated)) {
                _itemInfoEntry *blank = LiC_insertTokAfter(items, at, C_SPACE, " ");
                if (blank) at = LiC_ent(blank);
            }
        }
        linkAfter(items, at, v);
        at = LiC_ent(v);
        prev = v;
        if (firstNew == nullptr) firstNew = v;
        separated = false;
    }
    listDestroy(values, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    return firstNew;
}

int LiC_updateOneKeyInItem(_item *item, const char *key, const char *value) {
    if (item == nullptr || key == nullptr || value == nullptr || item->section == nullptr) return 0;
    _section *sec = item->section;
    char type = sec->sectionType;
    bool fair = strcasecmp(key, "FAIRSHARE") == 0;
    std::string v = value;
    if (LiC_trimValue(value).empty()) {
        if (type == 'H') {
            if (fair) {
            } else if (sec->sectionName && strcasecmp(sec->sectionName, "Limit") == 0) {
                v = "-";
            } else {
                removeKeyLines(item, key);
                return 0;
            }
        } else {
            v = "-";
        }
    }
    if (fair) v = "[" + v + "]";

    _itemInfoEntry *first, *last;
    if (LiC_findEntryFromItem(item, key, &first, &last) != 0) {
        if (LiC_addNewKeyToSection(item, key, v.c_str()) != 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_addNewKeyToSection");
            return -1;
        }
        if (LiC_findEntryFromItem(item, key, &first, &last) != 0) return 0;
        if ((type == 'V' && first->isMultiValue) || (fair && first->isMultiValue))
            return LiC_adjustItemInfoList(LiC_tokList(first), nullptr, nullptr, 0, 0);
        return LiC_adjustItemInfoList(item->itemInfoList, first, last->forw, 0, 0);
    }

    if (type == 'V') return setRowValue(sec, first, v.c_str());
    if (type != 'H') return -1;

    int popular, start;
    if (LiC_canEntryBeInserted(key, first) == 0) {
        LIST_T *inner = LiC_tokList(first);
        _itemInfoEntry *b = LiC_tok(inner->forw->forw), *s = LiC_tok(inner->back);
        popular = LiC_calcPopularNumber(b, s);
        start = LiC_calcStartPoint(b, s);
    } else {
        popular = LiC_calcPopularNumber(first, last->forw);
        start = LiC_calcStartPoint(first, last->forw);
    }
    if (popular < 0) return -1;
    LIST_T *values = LiC_createBracketValue(sec, v.c_str());
    if (values == nullptr) return -1;
    _itemInfoEntry *after = last->forw;
    _itemInfoEntry *firstNew = replaceValues(item->itemInfoList, first, last, values);
    if (firstNew == nullptr) return 0;
    if (fair && firstNew->isMultiValue)
        return LiC_adjustItemInfoList(LiC_tokList(firstNew), nullptr, nullptr, popular, start);
    return LiC_adjustItemInfoList(item->itemInfoList, firstNew, after, popular, start);
}

/* Whether the item keeps a line as text that names the key (a line of a
 * condition that is off): a new line then goes to the top of the item. */
static bool keptLineNames(_item *item, const char *key) {
    LIST_T *list = item->itemInfoList;
    for (LIST_ENTRY_T *e = list->forw; e != LiC_listEnd(list); e = e->forw) {
        _itemInfoEntry *t = LiC_tok(e);
        if (t->name != C_COMMENTS || LiC_tokText(t) == nullptr || strstr(LiC_tokText(t), key) == nullptr)
            continue;
        std::string s = LiC_trimValue(LiC_tokText(t));
        if (!s.empty() && s[0] != '#') return true;
    }
    return false;
}

static int addKeyLine(_item *item, const char *key, const char *value) {
    LIST_T *pair = listCreate("new key-value pair");
    if (pair == nullptr) return -1;
    std::string text;
    try {
        text = std::string(key) + "=" + value + "\n";
    } catch (const std::bad_alloc &) {
        listHeaderDestroy(pair);
        return -1;
    }
    if (LiC_fillListWithOneItem(text.c_str(), pair, item->section, 0, nullptr) != 0) {
        listDestroy(pair, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_addNewKeyToSection", "LiC_fillListWithOneItem");
        return -1;
    }
    LIST_T *list = item->itemInfoList;
    LIST_ENTRY_T *at = list->back;
    if (keptLineNames(item, key)) {
        _itemInfoEntry *top = LiC_findTopPos4AttrPair(list);
        if (top)
            at = LiC_ent(top);
        else if (LiC_debugOn())
            tq_syslog(LOG_DEBUG,
                      "%s: Cannot find top position for new pair <%s> in this item. Put it in the rear.",
                      "LiC_addNewKeyToSection", key);
    }
    while (pair->forw != LiC_listEnd(pair)) {
        _itemInfoEntry *t = LiC_tok(pair->forw);
        listRemoveEntry(pair, LiC_ent(t));
        linkAfter(list, at, t);
        at = LiC_ent(t);
    }
    listHeaderDestroy(pair);
    return 0;
}

static _itemInfoEntry *lastOfKind(LIST_T *list, int kind) {
    for (LIST_ENTRY_T *e = list->back; e != LiC_listEnd(list); e = e->back)
        if (LiC_tok(e)->name == kind && !(kind == C_INFO && LiC_tok(e)->isMultiValue)) return LiC_tok(e);
    return nullptr;
}

static int addColumn(_item *item, const char *key, const char *value) {
    _section *sec = item->section;
    if (sec->titleList == nullptr) return -1;
    _itemInfoEntry *lastTitle = lastOfKind(sec->titleList, C_INFO);
    if (lastTitle == nullptr) return -1;
    _itemInfoEntry *tab = LiC_insertTokAfter(sec->titleList, LiC_ent(lastTitle), C_TAB, "\t");
    if (tab == nullptr || LiC_insertTokAfter(sec->titleList, LiC_ent(tab), C_INFO, key) == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_addNewKeyToSection", "LiC_putTempItemEntry");
        return -1;
    }
    sec->titleCnt++;
    for (LIST_ENTRY_T *e = sec->lineList->forw; e != LiC_listEnd(sec->lineList); e = e->forw) {
        auto *line = reinterpret_cast<_lineEntry *>(e);
        if (line->name != L_TITLE) continue;
        char *text = LiC_getStringFromItemInfoList(sec->titleList);
        if (text == nullptr) return -1;
        free(line->data);
        line->data = text;
    }
    for (LIST_ENTRY_T *e = sec->lineList->forw; e != LiC_listEnd(sec->lineList); e = e->forw) {
        auto *line = reinterpret_cast<_lineEntry *>(e);
        if (line->name != L_ITEM) continue;
        if (line->data == nullptr) {
            tq_syslog(LOG_ERR, "%s: lineEntry->data null", "LiC_addNewKeyToSection");
            return -1;
        }
        hEnt *h = h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, static_cast<char *>(line->data));
        _item *row = h ? reinterpret_cast<_item *>(h->hData) : nullptr;
        if (row == nullptr) {
            tq_syslog(LOG_ERR, "%s: can't find the <%s>", "LiC_addNewKeyToSection",
                      static_cast<char *>(line->data));
            return -1;
        }
        _itemInfoEntry *lastValue = lastOfKind(row->itemInfoList, C_VALUE);
        if (lastValue == nullptr) {
            tq_syslog(LOG_ERR, "%s: not valid value", "LiC_addNewKeyToSection");
            return -1;
        }
        _itemInfoEntry *sep = LiC_insertTokAfter(row->itemInfoList, LiC_ent(lastValue), C_TAB, "\t");
        _itemInfoEntry *cell =
            sep ? LiC_insertTokAfter(row->itemInfoList, LiC_ent(sep), C_VALUE, "-") : nullptr;
        if (cell) cell->titleName = strdup(key);
        if (cell == nullptr || cell->titleName == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_addNewKeyToSection", "calloc");
            return -1;
        }
        int rc = row == item ? setRowValue(sec, cell, value) : LiC_set2DefaultValue(sec, cell, key);
        if (rc != 0) return -1;
    }
    return 0;
}

int LiC_addNewKeyToSection(_item *item, const char *key, const char *value) {
    if (item == nullptr || key == nullptr || value == nullptr || item->section == nullptr) {
        tq_syslog(LOG_ERR, "%s: null pItem, key or value", __func__);
        return -1;
    }
    if (*value == '\0') return 0;
    char type = item->section->sectionType;
    if (type == 'H') return addKeyLine(item, key, value);
    if (type == 'V') return addColumn(item, key, value);
    tq_syslog(LOG_ERR, "%s: wrong section type <%c>", __func__, type ? type : '?');
    return -1;
}

int LiC_update(keymap *keyList, const LiveConfReq *req) {
    if (keyList == nullptr || req == nullptr) {
        tq_syslog(LOG_ERR, "%s: null keyList or liveReq", "LiC_Update");
        return -1;
    }
    int type = LiC_reqObject(req);
    hEnt *h = LiC_findEntryFromHashTbl(type, req->identity);
    if (h == nullptr || h->hData == nullptr) {
        if (LiC_forceCreateFlag) {
            if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "%s: %s() failed.", "LiC_Update", "LiC_findItem");
            LiC_needCreateFlag = 1;
        } else {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_Update", "LiC_findItem");
        }
        return -1;
    }
    if (keyList[0].key == nullptr) {
        tq_syslog(LOG_ERR, "%s: nothing in keylist", "LiC_Update");
        return -1;
    }
    for (keymap *row = keyList; row->key; row++) {
        if (strcasestr(row->key, "NAME") || row->val == nullptr) continue;
        if (LiC_isGroupRefKey(row->key) && LiC_orderGroup(req->identity, row->val, type, 0) != 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_Update", "LiC_orderGroup");
            return -1;
        }
        /* Re-ordering moves rows, never items: the item stays valid. */
        h = LiC_findEntryFromHashTbl(type, req->identity);
        if (h == nullptr) return -1;
        LiC_updateOneKeyInItem(reinterpret_cast<_item *>(h->hData), row->key, row->val);
    }
    return 0;
}
