/* Token helpers shared by the editing units. */
#ifndef TVQ_LCEDIT_INT_H
#define TVQ_LCEDIT_INT_H

#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/list.h"
#include "batch/tvq.liveconf/tvq.lcmodel.int.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"

inline _itemInfoEntry *LiC_tok(LIST_ENTRY_T *e) {
    return reinterpret_cast<_itemInfoEntry *>(e);
}
inline LIST_ENTRY_T *LiC_ent(_itemInfoEntry *t) {
    return reinterpret_cast<LIST_ENTRY_T *>(t);
}
inline bool LiC_isValueTok(const _itemInfoEntry *t) {
    return t != nullptr && (t->name == C_INFO || t->name == C_VALUE);
}
/* The plain text of a token; null for a token list. */
inline const char *LiC_tokText(const _itemInfoEntry *t) {
    return t->isMultiValue ? nullptr : static_cast<const char *>(t->data);
}
inline LIST_T *LiC_tokList(const _itemInfoEntry *t) {
    return t->isMultiValue ? static_cast<LIST_T *>(t->data) : nullptr;
}

/* A new plain token, or null. */
inline _itemInfoEntry *LiC_newTok(int name, const char *text) {
    auto *t = static_cast<_itemInfoEntry *>(calloc(1, sizeof(_itemInfoEntry)));
    if (t == nullptr) return nullptr;
    t->name = name;
    t->data = strdup(text);
    if (t->data == nullptr) {
        free(t);
        return nullptr;
    }
    return t;
}

/* Inserts a new plain token after pred (the list itself: at the front):
 * the token, or null. */
inline _itemInfoEntry *LiC_insertTokAfter(LIST_T *list, LIST_ENTRY_T *pred, int name, const char *text) {
    _itemInfoEntry *t = LiC_newTok(name, text);
    if (t == nullptr) return nullptr;
    if (pred == LiC_listEnd(list))
        listInsertEntryAtFront(list, LiC_ent(t));
    else
        listInsertEntryAfter(list, pred, LiC_ent(t));
    return t;
}

/* Unlinks and frees a token. */
inline void LiC_dropTok(LIST_T *list, _itemInfoEntry *t) {
    listRemoveEntry(list, LiC_ent(t));
    LiC_freeItemInfoEntry(t);
}

/* The whole text of a token, lists expanded. */
inline std::string LiC_tokString(_itemInfoEntry *t) {
    char *s = LiC_getStringFromItemInfoEntry(t, t->forw);
    std::string r = s ? s : "";
    free(s);
    return r;
}

/* Trims blanks, backslashes and newlines at both ends. */
inline std::string LiC_trimValue(const char *s) {
    std::string v = s ? s : "";
    auto junk = [](char c) { return LiC_isBlankChar(c) || c == '\\' || c == '\n'; };
    size_t b = 0, e = v.size();
    while (b < e && junk(v[b]))
        b++;
    while (e > b && junk(v[e - 1]))
        e--;
    return v.substr(b, e - b);
}

/* Keys whose values may name other groups. */
inline bool LiC_isGroupRefKey(const char *key) {
    return strcmp(key, "GROUP_MEMBER") == 0 || strcmp(key, "GROUP_ADMIN") == 0 || strcmp(key, "ADMIN") == 0;
}

#endif
