/* Finding every place where a group is named: before a group goes away the
 * daemon needs the objects whose members, administrators or shares still
 * name it, each with the member as it is written there. */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "batch/tvq.liveconf/tvq.lcedit.int.h"

// Null turns into an allocated empty string, so a null result means one thing only: memory ran
// out.
static char *copyOrEmpty(const char *s) {
    return strdup(s ? s : "");
}

// Null and the empty string count as the same text here, matching how copyOrEmpty stores them.
static bool sameText(const char *a, const char *b) {
    return strcmp(a ? a : "", b ? b : "") == 0;
}

// Builds a zeroed entry that owns private copies of all four texts, so the caller's buffers may
// change or go away afterwards. The key is stored in upper case: "users" and "Users" both become
// "USERS" and compare equal later. The result is null when memory runs out; otherwise it is
// released with LiC_freeRefInfoEntry.
_refInfoEntry *LiC_createTempRefInfoEntry(int objectType, const char *objectName, const char *key,
                                          const char *format, const char *value) {
    auto *e = static_cast<_refInfoEntry *>(calloc(1, sizeof(_refInfoEntry)));
    if (e == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_createTempRefInfoEntry", "calloc");
        return nullptr;
    }
    e->objectType = objectType;
    e->objectName = copyOrEmpty(objectName);
    e->key = copyOrEmpty(key);
    e->format = copyOrEmpty(format);
    e->refValue = copyOrEmpty(value);
    // The copies are tested together: calloc left the fields null, so an entry with only some of
    // its texts can go to the normal free function.
    if (e->objectName == nullptr || e->key == nullptr || e->format == nullptr || e->refValue == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_createTempRefInfoEntry", "strdup");
        LiC_freeRefInfoEntry(e);
        return nullptr;
    }
    for (char *c = e->key; *c; c++)
        *c = (char)toupper((unsigned char)*c);
    return e;
}

void LiC_freeRefInfoEntry(_refInfoEntry *entry) {
    if (entry == nullptr) return;
    free(entry->objectName);
    free(entry->key);
    free(entry->format);
    free(entry->refValue);
    free(entry);
}

// Returns 1 for equal and 0 for different, the reverse of the strcmp convention, because it serves
// as an equality test for listSearchEntry. All five values take part, so the same group written in
// two columns of one object stays two entries.
int LiC_refInfoCmp(void *a, void *b, int) {
    auto *x = static_cast<_refInfoEntry *>(a);
    auto *y = static_cast<_refInfoEntry *>(b);
    if (x == y) return 1;
    if (x == nullptr || y == nullptr) return 0;
    return x->objectType == y->objectType && sameText(x->objectName, y->objectName) &&
           sameText(x->key, y->key) && sameText(x->format, y->format) && sameText(x->refValue, y->refValue);
}

/* Share entries ("[user, share]") are reported whole, so that the caller
 * can remove the entry with its share. */
static bool isShareKey(const char *key) {
    return key && (strcasecmp(key, "FAIRSHARE") == 0 || strcasecmp(key, "USER_SHARES") == 0);
}

// Adds one reference made from the template, with format as the member text. A duplicate counts as
// success: the new entry is freed and the list stays as it was. Otherwise the list takes over the
// entry.
static int addRef(LIST_T *refList, _refInfoEntry *tmpl, const char *format) {
    _refInfoEntry *e =
        LiC_createTempRefInfoEntry(tmpl->objectType, tmpl->objectName, tmpl->key, format, tmpl->refValue);
    if (e == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_reGetRefInfo", "LiC_createTempRefInfoEntry");
        return -1;
    }
    // The search uses the finished entry, not the template, because the stored keys are in upper
    // case and the template's key may not be.
    if (listSearchEntry(refList, e, LiC_refInfoCmp, 0) != nullptr) {
        LiC_freeRefInfoEntry(e);
        return 0;
    }
    listInsertEntryAtBack(refList, reinterpret_cast<LIST_ENTRY_T *>(e));
    return 0;
}

// Walks the tokens from first up to, but not including, stop and adds a reference for each member
// whose name equals one of texts. Bracketed values are searched by recursion with the same
// template. On -1 the entries added so far stay in refList, so the caller has to destroy the list
// or accept a partial one.
int LiC_reGetRefInfo(LIST_T *refList, _itemInfoEntry *first, _itemInfoEntry *stop, _refInfoEntry *tmpl,
                     char **texts, int count) {
    if (refList == nullptr || first == nullptr || stop == nullptr || tmpl == nullptr) return -1;
    if (texts == nullptr || count <= 0) return 0;
    for (_itemInfoEntry *t = first; t != stop; t = t->forw) {
        if (t->isMultiValue) {
            LIST_T *inner = LiC_tokList(t);
            if (inner != nullptr && LiC_reGetRefInfo(refList, LiC_tok(inner->forw),
                                                     LiC_tok(LiC_listEnd(inner)), tmpl, texts, count) != 0)
                return -1;
        } else if (LiC_isValueTok(t) && t->data != nullptr) {
            /* A member may carry a share after ',' or a count after '+'. */
            const char *member = LiC_tokText(t);
            // Only the part before the first ',' or '+' is the name: "grp1,5" and "grp1+2" both
            // give length 4 and compare as "grp1".
            size_t len = strcspn(member, ",+");
            for (int i = 0; i < count; i++) {
                // The length test is needed next to strncmp: for a member "grp" only 3 characters
                // are compared, and a searched "grp1" would match without it.
                if (texts[i] == nullptr || strlen(texts[i]) != len || strncmp(member, texts[i], len) != 0)
                    continue;
                int rc;
                // The range rendered is the one of this call. For a member found inside brackets
                // that is the content of the inner list, not the whole value of the column.
                if (isShareKey(tmpl->key)) {
                    char *whole = LiC_getStringFromItemInfoEntry(first, stop);
                    if (whole == nullptr) return -1;
                    rc = addRef(refList, tmpl, whole);
                    free(whole);
                } else {
                    // Here the cut is at ',' alone, so a count stays part of the reported member:
                    // "grp1+2" is reported as "grp1+2", but "grp1,5" as "grp1". The string may
                    // throw when memory runs out; LiC_getRefInfo catches that.
                    std::string written(member, strcspn(member, ","));
                    rc = addRef(refList, tmpl, written.c_str());
                }
                if (rc != 0) return -1;
                // One matching form is enough; the member is not compared with the others.
                break;
            }
        }
        /* A stop token from another list must not make the walk run
         * for ever. */
        if (t->forw == first) break;
    }
    return 0;
}

namespace {

/* The search of one item; false when the list must be given up. */
struct ItemSearch {
    // The list and the texts are borrowed from LiC_getRefInfo. So are the pointers in tmpl, which
    // point into name, key and value below: tmpl must never be freed as an entry, and it has to be
    // set again whenever one of these strings changes.
    LIST_T *refList;
    char **texts;
    int count;
    _refInfoEntry tmpl{};
    std::string name, key, value;

    ItemSearch(LIST_T *list, char **t, int n) : refList(list), texts(t), count(n) {}

    /* Makes key the current key, with its whole current value. */
    void setKey(_item *item, const char *k) {
        key = k;
        // The looked-up value belongs to this function, hence the free on the normal path and also
        // when the assignment throws.
        char *v = LiC_itemAttrValue(item, k);
        try {
            value = v ? v : "";
        } catch (...) {
            free(v);
            throw;
        }
        free(v);
        // Set after both assignments, since these may move the strings' buffers and leave older
        // pointers dangling.
        tmpl.key = key.data();
        tmpl.refValue = value.data();
    }

    // Using t->forw as the stop limits the search to this single token and whatever is nested in
    // it.
    bool search(_itemInfoEntry *t) { return LiC_reGetRefInfo(refList, t, t->forw, &tmpl, texts, count) == 0; }

    // In a horizontal section a key token comes first and applies to the value tokens after it;
    // values before any key are skipped. In a vertical section each value token names its own
    // column in titleName, and values without one are skipped.
    bool run(_item *item) {
        LIST_T *tokens = item->itemInfoList;
        bool haveKey = false;
        for (LIST_ENTRY_T *e = tokens->forw; e != LiC_listEnd(tokens); e = e->forw) {
            _itemInfoEntry *t = LiC_tok(e);
            if (item->section->sectionType == 'H') {
                if (t->name == C_KEY && !t->isMultiValue && t->data) {
                    setKey(item, LiC_tokText(t));
                    haveKey = true;
                } else if (t->name == C_VALUE && haveKey && !search(t)) {
                    return false;
                }
            } else if (t->name == C_VALUE && t->titleName != nullptr) {
                /* A bracket group written right after a word shares its
                 * column: the value is looked up once per column. */
                if (!haveKey || key != t->titleName) setKey(item, t->titleName);
                haveKey = true;
                if (!search(t)) return false;
            }
        }
        return true;
    }
};

} // namespace

// The caller owns the returned list and its entries. An empty list means that nothing names the
// group, while null means a null name, no loaded model, a bad section type or lack of memory.
LIST_T *LiC_getRefInfo(const char *groupName) {
    if (groupName == nullptr) {
        tq_syslog(LOG_ERR, "%s: null groupName", __func__);
        return nullptr;
    }
    if (LiC_Psis_confMappingFile == nullptr) return nullptr;
    LIST_T *refList = nullptr;
    try {
        // Trimming comes first so that the marks stand at the very ends: " ~grp1@ " is reduced to
        // "grp1", from which the four forms are built.
        std::string name = LiC_trimValue(groupName);
        if (!name.empty() && name.front() == '~') name.erase(0, 1);
        if (!name.empty() && name.back() == '@') name.pop_back();
        /* The group as a member, as a group of a remote cluster, as an
         * exclusive member and as an excluded one. */
        std::string forms[] = {name, name + "@", name + "!", "~" + name};
        // These point into forms, which must not be altered while the search runs. For an empty
        // name count stays 0, each search returns at once and the result is an empty list.
        char *texts[4];
        int count = 0;
        if (!name.empty())
            for (std::string &f : forms)
                texts[count++] = f.data();

        refList = listCreate("refList");
        if (refList == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "listCreate");
            return nullptr;
        }
        sTab cursor;
        for (hEnt *h = h_firstEnt_(&LiC_Psis_confMappingFile->itemTbl, &cursor); h; h = h_nextEnt_(&cursor)) {
            auto *item = static_cast<_item *>(static_cast<void *>(h->hData));
            if (item == nullptr || item->section == nullptr || item->itemInfoList == nullptr) continue;
            char type = item->section->sectionType;
            // An unknown section type gives up the whole search, so the caller doesn't mistake a
            // partial list for a complete one.
            if (type != 'H' && type != 'V') {
                tq_syslog(LOG_ERR, "%s: section type<%c> is wrong", __func__, type ? type : '?');
                listDestroy(refList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeRefInfoEntry);
                return nullptr;
            }
            // A fresh search for each item keeps the current key of one object from carrying over
            // to the next.
            ItemSearch s(refList, texts, count);
            s.name = h->keyname;
            // The object's name is the table key without its last '@' and what follows: "a@b@c"
            // gives "a@b".
            size_t at = s.name.rfind('@');
            if (at != std::string::npos) s.name.erase(at);
            s.tmpl.objectType = LiC_getObjectType(item->section->sectionName);
            // Taken only after the erase, and name isn't touched again while the template is in
            // use.
            s.tmpl.objectName = s.name.data();
            if (!s.run(item)) {
                listDestroy(refList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeRefInfoEntry);
                return nullptr;
            }
        }
        return refList;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        // refList is declared outside the try block so that the list can still be destroyed here.
        if (refList) listDestroy(refList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeRefInfoEntry);
        return nullptr;
    }
}
