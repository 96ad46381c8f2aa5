/*
 * Holds configuration files in memory as lists of lines, answers look-ups on them and writes them
 * out again. A section line carries its own list of rows, and a row stores just a key such as
 * "u1@User"; the item with the row's tokens is found under that key in the hash table itemTbl.
 * LiC_putItemToTable forms these keys and the look-ups build them again from object type and
 * identity, so both sides must agree on the form. The writer goes from line to key to item, which
 * is why a row's key and its table entry have to change together. Everything hangs off
 * LiC_Psis_confMappingFile, and look-ups fail quietly while that is null.
 */
#include "batch/tvq.liveconf/tvq.lcmodel.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcmodel.int.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "kernel/modules/util/lib.dnscache.h"

// Root of the model: the line lists per file, the table of object types and the item table are
// reached through it.
_confMappingFile *LiC_Psis_confMappingFile = nullptr;
// Set by writeText and cleared at the start of LiC_writeLineList. It carries a write error out of
// the display callbacks, which return nothing.
int LiC_Psis_writeFailed = 0;
// Tells two null results of LiC_itemAttrValue apart: 1 means the key has a value of nothing but
// brackets and blanks, 0 covers the other cases, such as a missing key.
int LiC_OnlyParenthesesValue = 0;

/* Official host names are at most this long. */
#define LIC_HOSTNAME_BUF 1025

/* ---- Lookups ---- */

static _lineListEntry *lineListEntryOf(int fileIdentity) {
    if (LiC_Psis_confMappingFile == nullptr || LiC_Psis_confMappingFile->listOfLineList == nullptr)
        return nullptr;
    LIST_T *files = LiC_Psis_confMappingFile->listOfLineList;
    for (LIST_ENTRY_T *e = files->forw; e != LiC_listEnd(files); e = e->forw) {
        auto *f = reinterpret_cast<_lineListEntry *>(e);
        if (f->fileIdentity == fileIdentity) return f;
    }
    return nullptr;
}

// The list still belongs to the file's entry, so callers must not destroy it. Null means the file
// is not loaded.
LIST_T *LiC_getFileLineList(int fileIdentity) {
    _lineListEntry *f = lineListEntryOf(fileIdentity);
    return f ? f->lineList : nullptr;
}

// Ignores case, so "host" and "Host" give the same type. Returns -1 for an unknown section.
int LiC_getObjectType(const char *sectionName) {
    if (sectionName == nullptr || LiC_Psis_confMappingFile == nullptr ||
        LiC_Psis_confMappingFile->operationList == nullptr)
        return -1;
    LIST_T *ops = LiC_Psis_confMappingFile->operationList;
    for (LIST_ENTRY_T *e = ops->forw; e != LiC_listEnd(ops); e = e->forw) {
        auto *op = reinterpret_cast<_operationEntry *>(e);
        if (op->strObjectType != nullptr && strcasecmp(op->strObjectType, sectionName) == 0)
            return (int)op->objectType;
    }
    return -1;
}

_operationEntry *LiC_getObjectConf(int objectType) {
    if (LiC_Psis_confMappingFile == nullptr || LiC_Psis_confMappingFile->operationList == nullptr)
        return nullptr;
    LIST_T *ops = LiC_Psis_confMappingFile->operationList;
    for (LIST_ENTRY_T *e = ops->forw; e != LiC_listEnd(ops); e = e->forw) {
        auto *op = reinterpret_cast<_operationEntry *>(e);
        if ((int)op->objectType == objectType) return op;
    }
    return nullptr;
}

// The buffer must hold LIC_NAME_BUF bytes, and longer names are cut to fit. It may be the same
// memory as name.
int LiC_getKeyID4Section(const char *name, const char *sectionName, char *buf) {
    if (name == nullptr || sectionName == nullptr || buf == nullptr) return -1;
    if (strcmp(sectionName, "Host") == 0) {
        char official[LIC_HOSTNAME_BUF];
        // Hosts are keyed by official name, so that an alias and the full name lead to one item.
        // If the name cannot be resolved, it is used as given.
        if (ns_getHostNameByName_(name, official, sizeof official) != nullptr) {
            mystrncpy(buf, official, LIC_NAME_BUF);
            return 0;
        }
        if (LiC_debugOn())
            tq_syslog(LOG_DEBUG, "%s: can not get official name for host <%s>", __func__, name);
    }
    // Copying a string onto itself is avoided when the caller converts a name in place.
    if (buf != name) mystrncpy(buf, name, LIC_NAME_BUF);
    return 0;
}

/* "identity@section" of an object type, with the official name of a host. */
static bool lookupKey(int objectType, const char *identity, std::string &key) {
    // Must build the key just as LiC_putItemToTable does: the section name comes from the type's
    // own entry, not from the spelling in a file. Returns false for an unknown type or a null
    // identity.
    _operationEntry *op = LiC_getObjectConf(objectType);
    if (op == nullptr || identity == nullptr || op->strObjectType == nullptr) return false;
    std::string id = identity;
    if (objectType == LiC_OBJECT_HOST) {
        char official[LIC_HOSTNAME_BUF];
        if (ns_getHostNameByName_(identity, official, sizeof official) != nullptr) id = official;
    }
    key = id + "@" + op->strObjectType;
    return true;
}

// Returns the table's own entry, or null when the item is not there. An allocation failure is
// logged and also gives null.
hEnt *LiC_findEntryFromHashTbl(int objectType, const char *identity) {
    if (LiC_Psis_confMappingFile == nullptr) return nullptr;
    try {
        std::string key;
        if (!lookupKey(objectType, identity, key)) return nullptr;
        return h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, key.c_str());
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        return nullptr;
    }
}

static _item *itemOf(int objectType, const char *identity) {
    hEnt *e = LiC_findEntryFromHashTbl(objectType, identity);
    return e ? reinterpret_cast<_item *>(e->hData) : nullptr;
}

// Returns 0 when the item exists and -1 when it does not, so the result must not be tested as a
// boolean.
int LiC_itemExist(const LiveConfReq *req) {
    if (req == nullptr) return -1;
    return LiC_findEntryFromHashTbl(LiC_reqObject(req), req->identity) ? 0 : -1;
}

// Returns 'H' or 'V', or 0 when the item, its section or a known format is lacking.
char LiC_getItemFormat(const char *identity, int objectType) {
    _item *item = itemOf(objectType, identity);
    if (item == nullptr || item->section == nullptr) return 0;
    char t = item->section->sectionType;
    return (t == 'H' || t == 'V') ? t : 0;
}

static const char *tokenText(const _itemInfoEntry *t) {
    // The data of a bracket token is a list, not a string, so it must not be read as text.
    return t->isMultiValue ? nullptr : static_cast<const char *>(t->data);
}

// Returns 0 when the key is present. Horizontal items carry it in a key token, vertical ones in
// the title of each value. Case matters here, while LiC_findEntryFromItem ignores it.
int LiC_keyExistInItem(const LiveConfReq *req, const char *key) {
    if (req == nullptr || key == nullptr) return -1;
    _item *item = itemOf(LiC_reqObject(req), req->identity);
    if (item == nullptr) {
        tq_syslog(LOG_ERR, "%s: invalid hEntPtr", __func__);
        return -1;
    }
    LIST_T *tokens = item->itemInfoList;
    char type = item->section->sectionType;
    for (LIST_ENTRY_T *e = tokens->forw; e != LiC_listEnd(tokens); e = e->forw) {
        auto *t = reinterpret_cast<_itemInfoEntry *>(e);
        if (type == 'H' && t->name == C_KEY && tokenText(t) && strcmp(tokenText(t), key) == 0) return 0;
        if (type == 'V' && t->name == C_VALUE && t->titleName && strcmp(t->titleName, key) == 0) return 0;
    }
    return -1;
}

// On success returns 0 and sets the first and last value token of the key; both belong to the item
// and are included in the value. On -1 there is no value to use, also when the key is present but
// has none.
int LiC_findEntryFromItem(_item *item, const char *key, _itemInfoEntry **first, _itemInfoEntry **last) {
    if (item == nullptr || key == nullptr || first == nullptr || last == nullptr) {
        tq_syslog(LOG_ERR, "%s: null pItem, key, begin or end", __func__);
        return -1;
    }
    *first = *last = nullptr;
    LIST_T *tokens = item->itemInfoList;
    char type = item->section ? item->section->sectionType : 0;
    if (type == 'V') {
        // In a vertical item the title on the value token names the column, so there is no key
        // token to look for.
        for (LIST_ENTRY_T *e = tokens->forw; e != LiC_listEnd(tokens); e = e->forw) {
            auto *t = reinterpret_cast<_itemInfoEntry *>(e);
            if (t->name != C_VALUE || t->titleName == nullptr || strcasecmp(t->titleName, key) != 0) continue;
            if (*first == nullptr) *first = t;
            *last = t;
        }
    } else if (type == 'H') {
        bool fairshare = strcasecmp(key, "FAIRSHARE") == 0;
        // A run is the values between one key token and the next. If a key is repeated, the last
        // run with a value wins: for "USERS = a b" followed by "USERS = c" the result is c, while
        // an empty repetition leaves a and b in place.
        bool inRun = false;
        _itemInfoEntry *runFirst = nullptr, *runLast = nullptr;
        for (LIST_ENTRY_T *e = tokens->forw; e != LiC_listEnd(tokens); e = e->forw) {
            auto *t = reinterpret_cast<_itemInfoEntry *>(e);
            if (t->name == C_KEY) {
                // The run is stored when the next key closes it, and only if it has a value.
                if (runFirst) *first = runFirst, *last = runLast;
                runFirst = runLast = nullptr;
                inRun = tokenText(t) && strcasecmp(tokenText(t), key) == 0;
                continue;
            }
            if (!inRun || t->name != C_VALUE) continue;
            // In "FAIRSHARE = USER_SHARES[[u1,1]]" the plain word before the bracket is passed
            // over, so first is the bracket group itself.
            if (runFirst == nullptr && fairshare && !t->isMultiValue) continue;
            if (runFirst == nullptr) runFirst = t;
            runLast = t;
        }
        // The last run is closed by the end of the list, with no key token after it.
        if (runFirst) *first = runFirst, *last = runLast;
    } else {
        tq_syslog(LOG_ERR, "%s: section type <%d> is wrong", __func__, type);
        return -1;
    }
    if (*first == nullptr) {
        if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "%s: key named <%s> not found in item", __func__, key);
        return -1;
    }
    return 0;
}

static void appendTokenText(const _itemInfoEntry *t, std::string &out) {
    // A plain token adds its text as stored. A bracket token adds its inner tokens one after the
    // other, at any depth, so blanks and line breaks come out as they were read.
    if (!t->isMultiValue) {
        if (t->data) out += static_cast<const char *>(t->data);
        return;
    }
    auto *list = static_cast<LIST_T *>(t->data);
    if (list == nullptr) {
        tq_syslog(LOG_ERR, "%s: null list", "LiC_getStringFromItemInfoList");
        return;
    }
    for (LIST_ENTRY_T *e = list->forw; e != LiC_listEnd(list); e = e->forw)
        appendTokenText(reinterpret_cast<_itemInfoEntry *>(e), out);
}

// Joins the tokens from first up to, but not including, stop, which may be the list's end marker.
// The first token is added before any test. The result is the caller's to free, and null means an
// error.
char *LiC_getStringFromItemInfoEntry(_itemInfoEntry *first, _itemInfoEntry *stop) {
    if (first == nullptr || stop == nullptr) {
        tq_syslog(LOG_ERR, "%s: null begin or end", __func__);
        return nullptr;
    }
    try {
        std::string out;
        /* The walk also ends when it comes round to where it began, so a
         * stop token from another list cannot make it run for ever. */
        _itemInfoEntry *t = first;
        do {
            appendTokenText(t, out);
            t = t->forw;
        } while (t != stop && t != first);
        char *s = strdup(out.c_str());
        if (s == nullptr) tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "strdup");
        return s;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        return nullptr;
    }
}

// An empty list gives an empty string, so null is left for errors. The caller frees the result.
char *LiC_getStringFromItemInfoList(LIST_T *list) {
    if (list == nullptr) {
        tq_syslog(LOG_ERR, "%s: null list", __func__);
        return nullptr;
    }
    try {
        std::string out;
        for (LIST_ENTRY_T *e = list->forw; e != LiC_listEnd(list); e = e->forw)
            appendTokenText(reinterpret_cast<_itemInfoEntry *>(e), out);
        return strdup(out.c_str());
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        return nullptr;
    }
}

char *LiC_queryItemAttrValue(int objectType, const char *identity, const char *key) {
    // Cleared here as well, because a null key returns before LiC_itemAttrValue can do it.
    LiC_OnlyParenthesesValue = 0;
    if (key == nullptr) return nullptr;
    return LiC_itemAttrValue(itemOf(objectType, identity), key);
}

// Returns the key's value without the blanks and parentheses around it, as a string the caller
// frees: "( u1 u2 )" gives "u1 u2".
char *LiC_itemAttrValue(_item *item, const char *key) {
    LiC_OnlyParenthesesValue = 0;
    if (item == nullptr || key == nullptr) return nullptr;
    _itemInfoEntry *first, *last;
    if (LiC_findEntryFromItem(item, key, &first, &last) != 0) return nullptr;
    /* The fair-share value is the bracket group after USER_SHARES alone. */
    _itemInfoEntry *stop = strcasecmp(key, "FAIRSHARE") == 0 ? first->forw : last->forw;
    char *text = LiC_getStringFromItemInfoEntry(first, stop);
    if (text == nullptr) return nullptr;
    char *b = text;
    // Strips at the two ends only; parentheses and blanks between members stay.
    while (*b && (LiC_isBlankChar(*b) || *b == '('))
        b++;
    char *e = b + strlen(b);
    while (e > b && (LiC_isBlankChar(e[-1]) || e[-1] == ')'))
        e--;
    // For "( )" the first loop runs to the end of the text, so nothing is left. The flag tells the
    // caller that the key exists all the same.
    if (e == b) {
        free(text);
        LiC_OnlyParenthesesValue = 1;
        return nullptr;
    }
    // The regions overlap, so memcpy would not do. Moving the text to the front also keeps the
    // returned pointer one that free accepts.
    memmove(text, b, (size_t)(e - b));
    text[e - b] = '\0';
    return text;
}

// Lists the names of the rows in all sections of the type, in file order. The caller frees each
// name and the array. Without rows the array is still returned, with a count of 0; null means an
// error.
char **LiC_getKeyList4LinesOfObjectSection(int objectType, int *count, int options) {
    if (count) *count = 0;
    _operationEntry *op = LiC_getObjectConf(objectType);
    if (op == nullptr || count == nullptr) return nullptr;
    LIST_T *file = LiC_getFileLineList(op->fileIdentity);
    if (file == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_getKeyList4LinesOfObjectSection", "LiC_getObjectConf");
        LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
        return nullptr;
    }
    int room = 32, n = 0;
    char **names = static_cast<char **>(calloc((size_t)room, sizeof(char *)));
    if (names == nullptr) return nullptr;
    // Takes over the string: it ends up in the array or is freed when the array cannot grow. A
    // null string reports that the caller's copy failed.
    auto add = [&](char *s) -> bool {
        if (s == nullptr) return false;
        if (n == room) {
            auto *grown = static_cast<char **>(realloc(names, (size_t)(room + 1) * sizeof(char *)));
            if (grown == nullptr) {
                free(s);
                return false;
            }
            names = grown;
            room++;
        }
        names[n++] = s;
        return true;
    };
    bool ok = true;
    for (LIST_ENTRY_T *e = file->forw; ok && e != LiC_listEnd(file); e = e->forw) {
        auto *le = reinterpret_cast<_lineEntry *>(e);
        if (le->name != L_SECTION) continue;
        auto *sec = static_cast<_section *>(le->data);
        if (sec->sectionName == nullptr || strcasecmp(sec->sectionName, op->strObjectType) != 0) continue;
        int before = n;
        for (LIST_ENTRY_T *s = sec->lineList->forw; ok && s != LiC_listEnd(sec->lineList); s = s->forw) {
            auto *row = reinterpret_cast<_lineEntry *>(s);
            if (row->name != L_ITEM || row->data == nullptr) continue;
            const char *key = static_cast<const char *>(row->data);
            // Cuts at the last "@", since the section name follows that one. A name that contains
            // "@" itself stays whole: "a@b@User" gives "a@b".
            const char *at = strrchr(key, '@');
            ok = add(strndup(key, at ? (size_t)(at - key) : strlen(key)));
        }
        // With options set, each section that gave at least one name is followed by a marker such
        // as "End User", so that the caller can see where one section stops. The 4 characters of
        // "End ", at most 63 of the name and the terminator fit in the buffer.
        if (ok && options && n > before) {
            char end[80];
            snprintf(end, sizeof end, "End %.63s", sec->sectionName);
            ok = add(strdup(end));
        }
    }
    // The count is still 0 here, so a caller sees no partial list.
    if (!ok) {
        for (int i = 0; i < n; i++)
            free(names[i]);
        free(names);
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_getKeyList4LinesOfObjectSection", "calloc");
        return nullptr;
    }
    *count = n;
    return names;
}

/* ---- Time-based flag ---- */

void LiC_setTimebaseFlag(int fileIdentity) {
    // Does nothing for a file that is not loaded.
    _lineListEntry *f = lineListEntryOf(fileIdentity);
    if (f) f->hasTimebase = 1;
}

// Returns 0 both for a file without the flag and for one that is not loaded.
int LiC_getTimebaseFlag(int fileIdentity) {
    _lineListEntry *f = lineListEntryOf(fileIdentity);
    return f ? f->hasTimebase : 0;
}

/* ---- Item keys ---- */

static std::string addressKey(const std::string &name, const void *item, const std::string &section) {
    char addr[32];
    // Two items that exist at the same time have different addresses, so the key is free even if
    // the name occurs many times. It looks like "u1_0x55d0@User".
    snprintf(addr, sizeof addr, "%p", item);
    return name + "_" + addr + "@" + section;
}

// Gives the item's row a new key, which is how the writer finds the item. The copy is made before
// the old text is freed, so a failure leaves the row as it was.
static bool setEntryKey(_item *item, const std::string &key) {
    char *copy = strdup(key.c_str());
    if (copy == nullptr) return false;
    free(item->lineEntry->data);
    item->lineEntry->data = copy;
    return true;
}

static bool insertKey(hTab *tab, const std::string &key, _item *item) {
    int isNew = 0;
    hEnt *e = h_addEnt_(tab, key.c_str(), &isNew);
    // An existing entry counts as a failure, so its item is not overwritten.
    if (e == nullptr || !isNew) return false;
    if (!setEntryKey(item, key)) {
        /* No entry without its item stays behind for a later look-up. */
        h_delEnt_(tab, e);
        return false;
    }
    e->hData = reinterpret_cast<int *>(item);
    if (LiC_debugOn())
        tq_syslog(LOG_DEBUG3, "%s: Item key=<%s> with address <%p> inserted into item table.",
                  "LiC_putItemToTable", key.c_str(), (void *)item);
    return true;
}

// Enters an item under "name@section" and writes the same key into its row. Returns -1 if an
// argument, the section or the row is missing, the key is too long or memory runs out.
int LiC_putItemToTable(_item *item, const char *name, int fileIdentity) {
    if (item == nullptr || name == nullptr || item->section == nullptr || item->lineEntry == nullptr ||
        LiC_Psis_confMappingFile == nullptr)
        return -1;
    const char *sectionName = item->section->sectionName ? item->section->sectionName : "";
    try {
        char id[LIC_NAME_BUF];
        /* A section that holds objects of this file is keyed by its type's
         * own section name, so that lookups find it whatever case the file
         * wrote; any other section gets names that lookups never meet. */
        std::string section = sectionName;
        int objectType = LiC_getObjectType(sectionName);
        _operationEntry *op = objectType >= 0 ? LiC_getObjectConf(objectType) : nullptr;
        // The section must be of a known type and the type's objects must live in this file. The
        // same section name in another file does not qualify.
        bool ours = op != nullptr && op->fileIdentity == fileIdentity;
        if (ours) section = op->strObjectType;
        LiC_getKeyID4Section(name, section.c_str(), id);
        std::string nm = id;
        // The added underscore keeps such an item apart from the real object: u1 is entered as
        // "u1_@User" and does not take the place of "u1@User".
        if (!ours) nm += "_";
        if (nm.size() + section.size() > LIC_MAX_KEY_PAIR) {
            tq_syslog(LOG_ERR, "%s: name <%s@%s> too long", "LiC_putItemToTable", nm.c_str(),
                      section.c_str());
            LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
            return -1;
        }
        hTab *tab = &LiC_Psis_confMappingFile->itemTbl;
        std::string key = nm + "@" + section;
        hEnt *old = h_getEnt_(tab, key.c_str());
        if (old == nullptr) return insertKey(tab, key, item) ? 0 : -1;
        // If u1 is defined twice, the first item moves to a key with its address, such as
        // "u1_0x55d0@User", and the second takes over "u1@User". Both rows keep a valid key, so
        // both definitions are still written out.
        if (objectType == LiC_OBJECT_USER || objectType == LiC_OBJECT_HOST) {
            /* The last definition of a user or host is the one in force. */
            auto *prev = reinterpret_cast<_item *>(old->hData);
            std::string moved = addressKey(nm, prev, section);
            /* The new item takes its key first, so that a failure leaves
             * the table as it was. */
            if (!setEntryKey(item, key)) return -1;
            // Also renames the row of the earlier item, so that the writer still finds it.
            if (!insertKey(tab, moved, prev)) return -1;
            if (LiC_debugOn())
                tq_syslog(LOG_DEBUG3, "%s: Item key=<%s> with address <%p> reinserted into item table.",
                          "LiC_putItemToTable", moved.c_str(), (void *)prev);
            old->hData = reinterpret_cast<int *>(item);
            if (LiC_debugOn())
                tq_syslog(LOG_DEBUG3, "%s: Item key=<%s> with address <%p> inserted into item table.",
                          "LiC_putItemToTable", key.c_str(), (void *)item);
            return 0;
        }
        // For other types the first definition stays in force. A later one is kept under a key
        // with its address, where it is still written out but not met by a look-up of the plain
        // name.
        return insertKey(tab, addressKey(nm, item, section), item) ? 0 : -1;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_putItemToTable", "calloc");
        return -1;
    }
}

/* ---- Writer ---- */

static void writeText(const char *text, FILE *fp) {
    if (text == nullptr) return;
    int n = fprintf(fp, "%s", text);
    // A short count is an error as much as a negative one. The flag is only set here, so one
    // failed write marks the whole run.
    if (n < 0 || (size_t)n != strlen(text)) LiC_Psis_writeFailed = 1;
}

// Writes a token's text to fp, or logs the token when fp is null and debugging is on. A bracket
// token is handled by calling this for each inner token.
void LiC_displayItemInfoList(_itemInfoEntry *token, FILE *fp) {
    if (token == nullptr) return;
    if (token->isMultiValue) {
        auto *list = static_cast<LIST_T *>(token->data);
        if (fp == nullptr && LiC_debugOn()) {
            tq_syslog(LOG_DEBUG3, "Item name:%d", token->name);
            tq_syslog(LOG_DEBUG3, "Item title name:%s", token->titleName ? token->titleName : "");
        }
        if (list == nullptr) return;
        for (LIST_ENTRY_T *e = list->forw; e != LiC_listEnd(list); e = e->forw)
            LiC_displayItemInfoList(reinterpret_cast<_itemInfoEntry *>(e), fp);
        return;
    }
    if (fp != nullptr) {
        writeText(static_cast<const char *>(token->data), fp);
    } else if (LiC_debugOn()) {
        tq_syslog(LOG_DEBUG3, "Item name:%d", token->name);
        tq_syslog(LOG_DEBUG3, "Item title name:%s", token->titleName ? token->titleName : "");
        tq_syslog(LOG_DEBUG3, "Item data:%s", token->data ? static_cast<const char *>(token->data) : "");
    }
}

// Goes from a row's key to the tokens of its item. A key that is not in the table prints nothing,
// so a row whose key was changed without the table would vanish from the output.
static void displayItemTokens(const char *key, FILE *fp) {
    if (key == nullptr || LiC_Psis_confMappingFile == nullptr) return;
    hEnt *e = h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, key);
    if (e == nullptr || e->hData == nullptr) return;
    LIST_T *tokens = reinterpret_cast<_item *>(e->hData)->itemInfoList;
    if (tokens == nullptr) return;
    for (LIST_ENTRY_T *t = tokens->forw; t != LiC_listEnd(tokens); t = t->forw)
        LiC_displayItemInfoList(reinterpret_cast<_itemInfoEntry *>(t), fp);
}

void LiC_displayLineEntry(_lineEntry *entry, FILE *fp) {
    if (entry == nullptr) return;
    // Without a stream the output is only for the log, so the walk is skipped when debugging is
    // off.
    if (fp == nullptr && !LiC_debugOn()) return;
    switch (entry->name) {
    case L_SECTION: {
        auto *sec = static_cast<_section *>(entry->data);
        if (sec == nullptr) return;
        if (fp == nullptr) {
            tq_syslog(LOG_DEBUG3, "Section Entry:");
            tq_syslog(LOG_DEBUG3, "Section Name:%s", sec->sectionName ? sec->sectionName : "");
            tq_syslog(LOG_DEBUG3, "Section TitleList:");
            if (sec->titleList)
                for (LIST_ENTRY_T *t = sec->titleList->forw; t != LiC_listEnd(sec->titleList); t = t->forw)
                    LiC_displayItemInfoList(reinterpret_cast<_itemInfoEntry *>(t), nullptr);
            tq_syslog(LOG_DEBUG3, "Section LineList:");
        }
        // The rows of a section are line entries too and go through this same function. The
        // section itself has no text of its own to write.
        if (sec->lineList)
            for (LIST_ENTRY_T *e = sec->lineList->forw; e != LiC_listEnd(sec->lineList); e = e->forw)
                LiC_displayLineEntry(reinterpret_cast<_lineEntry *>(e), fp);
        return;
    }
    case L_ITEM:
        if (fp == nullptr) {
            tq_syslog(LOG_DEBUG3, "item name:%d", entry->name);
            tq_syslog(LOG_DEBUG3, "item data:%s", entry->data ? static_cast<const char *>(entry->data) : "");
        }
        displayItemTokens(static_cast<const char *>(entry->data), fp);
        return;
    default:
        // Other lines are written just as they are stored.
        if (fp != nullptr) {
            writeText(static_cast<const char *>(entry->data), fp);
            return;
        }
        tq_syslog(LOG_DEBUG3, entry->name == L_EMPTYLINE  ? "EmptyLine Entry:"
                              : entry->name == L_COMMENTS ? "Comments Entry:"
                                                          : "Common Entry:");
        tq_syslog(LOG_DEBUG3, "name:%d", entry->name);
        tq_syslog(LOG_DEBUG3, "data:%s", entry->data ? static_cast<const char *>(entry->data) : "");
    }
}

// Debug output only: the file's lines, then the keys of the whole item table, which is shared by
// all files.
void LiC_displayFileLineList(int fileIdentity) {
    if (!LiC_debugOn()) return;
    LIST_T *file = LiC_getFileLineList(fileIdentity);
    if (file != nullptr)
        listDisplay(file, LIST_TRAVERSE_FORWARD, (LIST_ENTRY_DISPLAY_FUNC_T)LiC_displayLineEntry, nullptr);
    if (LiC_Psis_confMappingFile == nullptr) return;
    tq_syslog(LOG_DEBUG3, "Item Table:");
    sTab cursor;
    for (hEnt *e = h_firstEnt_(&LiC_Psis_confMappingFile->itemTbl, &cursor); e; e = h_nextEnt_(&cursor)) {
        tq_syslog(LOG_DEBUG3, "Item Entry:");
        tq_syslog(LOG_DEBUG3, "key:%s", e->keyname);
    }
}

// Returns 0 if every token and line was accepted by the stream. As stdio buffers output, an error
// can still show up later, when the stream is flushed or closed.
int LiC_writeLineList(LIST_T *lineList, FILE *fp) {
    if (lineList == nullptr || fp == nullptr) return -1;
    LiC_Psis_writeFailed = 0;
    listDisplay(lineList, LIST_TRAVERSE_FORWARD, (LIST_ENTRY_DISPLAY_FUNC_T)LiC_displayLineEntry, fp);
    return LiC_Psis_writeFailed ? -1 : 0;
}

// Adapts LiC_writeLineList to the callback form of LiC_replaceFile; arg must be the LIST_T that
// LiC_dumpFileToPath passes.
static int fillFromLineList(FILE *fp, void *arg) {
    return LiC_writeLineList(static_cast<LIST_T *>(arg), fp);
}

int LiC_dumpFileToPath(int fileIdentity, const char *path) {
    LIST_T *file = LiC_getFileLineList(fileIdentity);
    if (file == nullptr || path == nullptr) return -1;
    return LiC_replaceFile(path, fillFromLineList, file, nullptr);
}

/* ---- Release ---- */

void LiC_freeItemInfoEntry(_itemInfoEntry *token) {
    if (token == nullptr) return;
    free(token->titleName);
    // The flag decides how data is released, as a list with its inner tokens or as a string. Code
    // that changes one must change the other, as LiC_rmMember does when it puts "-" in place of a
    // list.
    if (token->isMultiValue) {
        if (token->data)
            listDestroy(static_cast<LIST_T *>(token->data), (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    } else {
        free(token->data);
    }
    free(token);
}

void LiC_freeOrgLineList(_orgLine *line) {
    if (line == nullptr) return;
    free(line->line);
    free(line);
}

// Frees a row of a section. Its data is only the key text; the item belongs to the table and goes
// through LiC_freeItemInTable.
void LiC_freeSectionLineEntry(_lineEntry *entry) {
    if (entry == nullptr) return;
    free(entry->data);
    free(entry);
}

void LiC_freeLineEntry(_lineEntry *entry) {
    if (entry == nullptr) return;
    if (entry->name == L_COMMENTS || entry->name == L_EMPTYLINE) {
        free(entry->data);
    } else if (entry->name == L_SECTION) {
        auto *sec = static_cast<_section *>(entry->data);
        if (sec) {
            if (sec->titleList) listDestroy(sec->titleList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
            // Rows are released with LiC_freeSectionLineEntry, because their data is a key to be
            // freed whatever kind the entry has.
            if (sec->lineList)
                listDestroy(sec->lineList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeSectionLineEntry);
            free(sec->sectionName);
            free(sec);
        }
    }
    free(entry);
}

// Frees the item and its tokens but not its section or row, which belong to the file's line list.
void LiC_freeItemInTable(_item *item) {
    if (item == nullptr) return;
    if (item->itemInfoList) listDestroy(item->itemInfoList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    free(item);
}

// Releases a whole file, with its lines, sections and rows. Items in the table stay, and their
// pointers to section and row must not be followed afterwards.
void LiC_freeFileLineEntry(_lineListEntry *entry) {
    if (entry == nullptr) return;
    if (entry->lineList) listDestroy(entry->lineList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeLineEntry);
    free(entry);
}

void LiC_freeOperationEntry(_operationEntry *entry) {
    if (entry == nullptr) return;
    free(entry->strObjectType);
    free(entry->confFileName);
    free(entry);
}
