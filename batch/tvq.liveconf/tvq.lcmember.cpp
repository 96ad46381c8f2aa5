/* Adding and removing list members: a member that is already there is
 * replaced in place, a new one is appended with the list's own layout, and
 * a removed one leaves no gap.  Whether two entries are the same member is
 * decided by compare functions registered per key and object type. */
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "batch/tvq.liveconf/tvq.lcedit.int.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"

// Null until the first registration creates it, and null again after LiC_freeAttrCmpFuncList.
// While it is null, LiC_itemInfoEntryCmp compares plain members by exact text.
LIST_T *LiC_attrCmpFuncList = nullptr;

static void freeCmpEntry(_attrCmpFuncEntry *e) {
    free(e->keyWord);
    free(e);
}

/* "key@section" of an object type, or "" when there is none. */
static std::string keyWordOf(int objectType, const char *key) {
    const char *section = "";
    // A type outside the known range gives a keyword with nothing after the "@", such as "USERS@".
    // Since LiC_itemInfoEntryCmp matches registered keywords as prefixes, such an entry serves
    // that key in sections of every type.
    if (objectType >= 0 && objectType < LiC_OBJECT_END) {
        _operationEntry *op = LiC_getObjectConf(objectType);
        if (op == nullptr || op->strObjectType == nullptr) return "";
        section = op->strObjectType;
    }
    std::string kw = std::string(key) + "@" + section;
    // An overlong keyword becomes "". Registration then does nothing, and adding or removing
    // passes a null keyword, which selects the default comparison.
    return kw.size() > LIC_NAME_BUF ? "" : kw;
}

/* keyWordOf into kw; false when storage runs out. */
static bool keyWordInto(std::string &kw, int objectType, const char *key) {
    return tq_withMemory([&] { kw = keyWordOf(objectType, key); });
}

// Entries go to the back of the list and the search stops at its first match, so where two
// registered keywords fit the same key, the one registered earlier decides. A null key or function
// is ignored.
void LiC_registerAttrCmpFunc(int objectType, const char *key, LiC_attrCmpFunc_t fn) {
    if (key == nullptr || fn == nullptr) return;
    try {
        std::string kw = keyWordOf(objectType, key);
        if (kw.empty()) return;
        if (LiC_attrCmpFuncList == nullptr) LiC_attrCmpFuncList = listCreate("attrCmpFunc list");
        auto *e = static_cast<_attrCmpFuncEntry *>(calloc(1, sizeof(_attrCmpFuncEntry)));
        // The list, the entry and the keyword copy may each be what failed. Freeing a null entry
        // is harmless, and a list created here stays for the next registration.
        if (LiC_attrCmpFuncList == nullptr || e == nullptr || (e->keyWord = strdup(kw.c_str())) == nullptr) {
            free(e);
            tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
            return;
        }
        e->LiC_attrCmpFunc = fn;
        listInsertEntryAtBack(LiC_attrCmpFuncList, reinterpret_cast<LIST_ENTRY_T *>(e));
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
    }
}

void LiC_freeAttrCmpFuncList(void) {
    if (LiC_attrCmpFuncList == nullptr) return;
    listDestroy(LiC_attrCmpFuncList, (LIST_ENTRY_DESTROY_FUNC_T)freeCmpEntry);
    // Reset so that a later registration creates a fresh list and a second call returns at once.
    LiC_attrCmpFuncList = nullptr;
}

// Returns 1 for equal texts, the opposite sense of LiC_itemInfoEntryCmp, which returns 0 for the
// same member. A null text equals nothing, not even another null.
int LiC_defaultAttrCmpFunc(const char *a, const char *b) {
    return a && b && strcmp(a, b) == 0 ? 1 : 0;
}

// Text of a bracket value without blanks, backslashes and newlines, so a value folded over several
// lines compares like one written on a single line: "[u1, 10]" becomes "[u1,10]".
static std::string squeezed(_itemInfoEntry *t) {
    std::string s = LiC_tokString(t), out;
    for (char c : s)
        if (!LiC_isBlankChar(c) && c != '\\' && c != '\n') out += c;
    return out;
}

/* A plain member written against a bracketed range (host[1-4]). */
static bool joinedToList(_itemInfoEntry *t) {
    _itemInfoEntry *n = t->forw, *p = t->back;
    return (n && LiC_isValueTok(n) && n->isMultiValue) || (p && LiC_isValueTok(p) && p->isMultiValue);
}

// Returns 0 when both tokens are the same member and -1 otherwise, also for a null token. The
// keyword picks the compare function for plain members; bracketed ones are compared here.
int LiC_itemInfoEntryCmp(const char *keyWord, _itemInfoEntry *a, _itemInfoEntry *b) {
    if (a == nullptr || b == nullptr) return -1;
    // A bracketed member and a plain one are different members whatever their texts are.
    if ((a->isMultiValue != 0) != (b->isMultiValue != 0)) return -1;
    if (a->isMultiValue) {
        std::string x = squeezed(a), y = squeezed(b);
        // Only the part before the first comma identifies a bracketed member. "[u1,10]" and
        // "[u1,20]" agree on "[u1" and then meet the comma, so they match and an add replaces the
        // old number; "[u2,10]" differs at its third character.
        for (size_t i = 0; i < x.size() && i < y.size(); i++) {
            if (x[i] != y[i]) return -1;
            if (x[i] == ',') return 0;
        }
        return 0;
    }
    // In host[1-4] the plain token is just half of a member. Without this test a member named host
    // would match it and be replaced or removed apart from its range.
    if (keyWord && strcmp(keyWord, "GROUP_MEMBER@HostGroup") == 0 && (joinedToList(a) || joinedToList(b)))
        return -1;
    LiC_attrCmpFunc_t fn = LiC_defaultAttrCmpFunc;
    if (keyWord && LiC_attrCmpFuncList) {
        for (LIST_ENTRY_T *e = LiC_attrCmpFuncList->forw; e != LiC_listEnd(LiC_attrCmpFuncList);
             e = e->forw) {
            auto *c = reinterpret_cast<_attrCmpFuncEntry *>(e);
            // The registered keyword need only be a prefix: with "USERS@" registered, the 6
            // characters compared fit "USERS@Queue" as well. The first entry that fits ends the
            // search.
            if (strncmp(keyWord, c->keyWord, strlen(c->keyWord)) == 0) {
                if (c->LiC_attrCmpFunc) fn = c->LiC_attrCmpFunc;
                break;
            }
        }
    }
    // Turns the compare function's 1 into 0. Any other result counts as different.
    return fn(LiC_tokText(a), LiC_tokText(b)) == 1 ? 0 : -1;
}

// Wraps the tokens first..last of list in a new bracket value that takes their place. The tokens
// are moved, not copied, so pointers to them stay valid, but they belong to the inner list
// afterwards. Both must be in list, with first not after last.
_itemInfoEntry *LiC_constructMultiValueEntry(LIST_T *list, _itemInfoEntry *first, _itemInfoEntry *last) {
    if (list == nullptr || first == nullptr || last == nullptr) return nullptr;
    LIST_T *inner = listCreate("multiValue");
    auto *t = static_cast<_itemInfoEntry *>(calloc(1, sizeof(_itemInfoEntry)));
    if (inner == nullptr || t == nullptr ||
        LiC_insertTokAfter(inner, LiC_listEnd(inner), C_PARENTHERES, "(") == nullptr) {
        if (inner) listDestroy(inner, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
        free(t);
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_createMuliValueList", "calloc");
        return nullptr;
    }
    t->name = C_VALUE;
    t->isMultiValue = 1;
    t->data = inner;
    // The new token goes in while first still marks the place; the loop below takes first out of
    // the list.
    listInsertEntryBefore(list, LiC_ent(first), LiC_ent(t));
    for (LIST_ENTRY_T *e = LiC_ent(first);;) {
        // The successor and the end test are read before the move, because inserting the token
        // into inner relinks it.
        LIST_ENTRY_T *n = e->forw;
        bool done = e == LiC_ent(last);
        _itemInfoEntry *m = LiC_tok(e);
        listRemoveEntry(list, e);
        // LiC_findEntryFromItem finds a column by a C_VALUE token with a title. The title
        // therefore moves to the bracket token and the inner token stops being a C_VALUE, so the
        // column is found once, as a whole.
        if (m->name == C_VALUE) {
            m->name = C_INFO;
            free(t->titleName);
            t->titleName = m->titleName;
            m->titleName = nullptr;
        }
        listInsertEntryAtBack(inner, e);
        if (done) break;
        e = n;
    }
    if (LiC_insertTokAfter(inner, inner->back, C_PARENTHERES, ")") == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_createMuliValueList", "calloc");
        return nullptr;
    }
    return t;
}

// Drops "-" placeholders from a member list, so that none is left standing beside real members.
// The successor is read first because the current token may be dropped.
void LiC_rmDftElem4AddMember(LIST_T *list) {
    if (list == nullptr) return;
    for (LIST_ENTRY_T *e = list->forw; e != LiC_listEnd(list);) {
        LIST_ENTRY_T *n = e->forw;
        _itemInfoEntry *t = LiC_tok(e);
        if (LiC_isValueTok(t) && LiC_tokText(t) && strcmp(LiC_tokText(t), "-") == 0) LiC_dropTok(list, t);
        e = n;
    }
}

namespace {

/* The list of a key's members: the tokens [begin, stop) of list. */
struct Range {
    LIST_T *list;
    // The stop token is not part of the range. It can be the list's own end marker, and begin
    // equals stop for an empty pair of brackets.
    _itemInfoEntry *begin, *stop;
    _itemInfoEntry *holder; /* the bracket value holding the list, or null */
    // Set when the brackets were put around a plain value by this operation. The range then
    // includes the brackets themselves, and a first member gets a blank after the opening one.
    bool madeFromPlain;
};

/* Chooses the member range of a key whose values are first..last. */
bool memberRange(_item *item, const char *key, _itemInfoEntry *first, _itemInfoEntry *last, Range &r) {
    // Starts with the case of a horizontal key without brackets: its members are tokens of the
    // item's own list, from first up to the token after last. The cases below replace this range.
    r = {item->itemInfoList, first, last->forw, nullptr, false};
    // A result of 0 means the value is a bracket that takes members. In "( u1 u2 )" the range
    // starts at the token after "(" and stops at ")", so the brackets stay outside it.
    if (LiC_canEntryBeInserted(key, first) == 0) {
        LIST_T *inner = LiC_tokList(first);
        LiC_rmDftElem4AddMember(inner);
        r = {inner, LiC_tok(inner->forw->forw), LiC_tok(inner->back), first, false};
        return true;
    }
    // A plain cell of a vertical section has to become a bracket value before it can hold several
    // members. This changes the item even when the caller wants to remove something.
    if (item->section->sectionType == 'V') {
        _itemInfoEntry *v = LiC_constructMultiValueEntry(item->itemInfoList, first, last);
        if (v == nullptr) return false;
        LIST_T *inner = LiC_tokList(v);
        for (LIST_ENTRY_T *e = inner->forw; e != LiC_listEnd(inner);) {
            LIST_ENTRY_T *n = e->forw;
            // A result of 0 marks a default value. It stands for an unset cell, so it must not
            // survive as a member of the new list.
            if (LiC_isValueTok(LiC_tok(e)) && LiC_isDefaultValue(LiC_tok(e)) == 0)
                LiC_dropTok(inner, LiC_tok(e));
            e = n;
        }
        r = {inner, LiC_tok(inner->forw), LiC_tok(LiC_listEnd(inner)), v, true};
    }
    return true;
}

// Returns the first value token in the range that is the same member as m, or null. Spaces,
// newlines and brackets are passed over.
_itemInfoEntry *findMember(const char *kw, Range &r, _itemInfoEntry *m) {
    for (_itemInfoEntry *t = r.begin; t != r.stop && LiC_ent(t) != LiC_listEnd(r.list); t = t->forw)
        if (LiC_isValueTok(t) && LiC_itemInfoEntryCmp(kw, t, m) == 0) return t;
    return nullptr;
}

// LiC_rmMember uses this count to tell an ordinary removal from one that would empty the list.
int countValues(Range &r) {
    int n = 0;
    for (_itemInfoEntry *t = r.begin; t != r.stop && LiC_ent(t) != LiC_listEnd(r.list); t = t->forw)
        if (LiC_isValueTok(t)) n++;
    return n;
}

/* Appends a member after the last value of the range, with its layout. */
void appendMember(Range &r, _itemInfoEntry *m, int popular, int start, bool horizontal) {
    LIST_ENTRY_T *end = LiC_listEnd(r.list);
    LIST_ENTRY_T *e = LiC_ent(r.stop) == end ? end->back : LiC_ent(r.stop)->back;
    // The token just before the range. The walks backwards stop here so that they do not pick up
    // values of an earlier key.
    LIST_ENTRY_T *lowest = LiC_ent(r.begin)->back;
    // When the range includes its brackets, the search starts before the closing one.
    if (e != end && LiC_tok(e)->name == C_PARENTHERES && e != LiC_ent(r.begin)) e = e->back;
    while (e != lowest && e != end && !LiC_isValueTok(LiC_tok(e)))
        e = e->back;
    // LiC_findEntryFromItem accepts only C_VALUE tokens as values of a horizontal key, so a member
    // placed directly in the item's list must be one, or later look-ups would miss it.
    if (horizontal) m->name = C_VALUE;
    if (e == lowest || e == end || !LiC_isValueTok(LiC_tok(e))) {
        /* No value yet: right after the opening bracket. */
        LIST_ENTRY_T *open = r.list->forw;
        LIST_ENTRY_T *at = open;
        if (r.madeFromPlain) {
            _itemInfoEntry *blank = LiC_insertTokAfter(r.list, open, C_SPACE, " ");
            if (blank) at = LiC_ent(blank);
        }
        listInsertEntryAfter(r.list, at, LiC_ent(m));
        return;
    }
    // Counts the values on the line that holds the last member. With popular 3, a line of two
    // values gets a space and the new member; a line of three gets a line break indented to start.
    // A popular of 0 sets no limit.
    int onLine = 0;
    for (LIST_ENTRY_T *b = e; b != lowest && b != end && LiC_tok(b)->name != C_LINEFEED_N; b = b->back)
        if (LiC_isValueTok(LiC_tok(b))) onLine++;
    _itemInfoEntry *at;
    if (popular == 0 || onLine < popular)
        at = LiC_insertTokAfter(r.list, e, C_SPACE, " ");
    else
        at = LiC_insertLineBreakAndSpacesAfterEntry(r.list, LiC_tok(e), start);
    listInsertEntryAfter(r.list, at ? LiC_ent(at) : e, LiC_ent(m));
}

} // namespace

static _item *requestItem(const LiveConfReq *req, const char *prefix) {
    hEnt *h = LiC_findEntryFromHashTbl(LiC_reqObject(req), req->identity);
    _item *item = h ? reinterpret_cast<_item *>(h->hData) : nullptr;
    if (item == nullptr || item->section == nullptr) tq_syslog(LOG_ERR, "%s: invalid hEntPtr", prefix);
    return item;
}

// Walks backwards from the first value to make sure that a key token precedes it.
static bool keyBefore(_item *item, _itemInfoEntry *first) {
    for (LIST_ENTRY_T *e = LiC_ent(first); e != LiC_listEnd(item->itemInfoList); e = e->back)
        if (LiC_tok(e)->name == C_KEY) return true;
    return false;
}

// Handles the rows one by one and returns 0 or -1. A failure stops at once, and rows already
// handled stay changed. Rows without a value, or whose key contains "NAME" in any case, are
// skipped.
int LiC_addMember(keymap *keyList, const LiveConfReq *req) {
    if (keyList == nullptr || req == nullptr) {
        tq_syslog(LOG_ERR, "%s: null keyList or liveReq", "LiC_addMember");
        return -1;
    }
    int type = LiC_reqObject(req);
    for (keymap *row = keyList; row->key; row++) {
        if (strcasestr(row->key, "NAME") || row->val == nullptr) continue;
        // Checked before the row's member list is touched. The item is looked up only after this
        // call, and again for each row.
        if (LiC_isGroupRefKey(row->key) && LiC_orderGroup(req->identity, row->val, type, 0) != 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_addMember", "LiC_orderGroup");
            return -1;
        }
        _item *item = requestItem(req, "LiC_addMember");
        if (item == nullptr) return -1;
        bool horizontal = item->section->sectionType == 'H';
        _itemInfoEntry *first, *last;
        // The item does not have the key yet, so there is nothing to merge with and the row's
        // value is added whole.
        if (LiC_findEntryFromItem(item, row->key, &first, &last) != 0) {
            if (LiC_addNewKeyToSection(item, row->key, row->val) != 0) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_addMember", "LiC_addNewKeyToSection");
                return -1;
            }
            continue;
        }
        if (horizontal && !keyBefore(item, first)) {
            tq_syslog(LOG_ERR, "%s: can't find the key:<%s>", "LiC_addMember", row->key);
            return -1;
        }
        Range r;
        if (!memberRange(item, row->key, first, last, r)) return -1;
        if (r.begin == nullptr || r.stop == nullptr) {
            tq_syslog(LOG_ERR, "%s: null begin, end or existItemInfoEntry", "LiC_addMember");
            continue;
        }
        // Layout is measured once, before the first insertion, so that new members follow the
        // lines as they were and not the ones being added.
        int popular = LiC_calcPopularNumber(r.begin, r.stop);
        int start = LiC_calcStartPoint(r.begin, r.stop);
        if (popular < 0) return -1;
        LIST_T *members = LiC_createBracketValue(item->section, row->val);
        if (members == nullptr) return -1;
        std::string kw;
        if (!keyWordInto(kw, type, row->key)) {
            listDestroy(members, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_addMember", "malloc");
            return -1;
        }
        // Each token leaves members before it is freed or handed to the item's list. The
        // listDestroy at the end therefore cannot free a token that the item now owns.
        while (members->forw != LiC_listEnd(members)) {
            _itemInfoEntry *m = LiC_tok(members->forw);
            listRemoveEntry(members, LiC_ent(m));
            if (!LiC_isValueTok(m)) {
                LiC_freeItemInfoEntry(m);
                continue;
            }
            _itemInfoEntry *old = findMember(kw.empty() ? nullptr : kw.c_str(), r, m);
            if (old) {
                // The new token takes over the kind and title of the old one, because key look-ups
                // depend on them; only the member's own text changes.
                m->name = old->name;
                free(m->titleName);
                m->titleName = old->titleName;
                old->titleName = nullptr;
                // Inserted while the old token is still there to mark the position.
                listInsertEntryAfter(r.list, LiC_ent(old), LiC_ent(m));
                // The range must not begin at the token about to be dropped, since the next member
                // is searched from there.
                if (r.begin == old) r.begin = m;
                LiC_dropTok(r.list, old);
                continue;
            }
            if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "%s: item not found", "LiC_itemInfoListExist");
            appendMember(r, m, popular, start, horizontal && r.holder == nullptr);
        }
        listDestroy(members, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    }
    return 0;
}

namespace {

/* Removes tokens a..b of the list, both included. */
void dropSpan(LIST_T *list, LIST_ENTRY_T *a, LIST_ENTRY_T *b) {
    // The token a must be b or come before it in the list, since the loop ends only at b. The
    // successor is read before the token goes.
    for (LIST_ENTRY_T *e = a;;) {
        LIST_ENTRY_T *n = e->forw;
        bool done = e == b;
        LiC_dropTok(list, LiC_tok(e));
        if (done) break;
        e = n;
    }
}

/* After a member went, removes the line it leaves without values.  from is
 * the token before the removed member; [lo, hi) bounds the value. */
void closeLine(LIST_T *list, LIST_ENTRY_T *from, LIST_ENTRY_T *lo, LIST_ENTRY_T *hi) {
    // The line is what lies between the newline before the removed member and the newline after
    // it, cut off at lo and hi. If a value is left on it, nothing changes.
    LIST_ENTRY_T *end = LiC_listEnd(list);
    LIST_ENTRY_T *b = from; /* the newline before the line, or lo */
    while (b != lo && b != end && LiC_tok(b)->name != C_LINEFEED_N)
        b = b->back;
    LIST_ENTRY_T *f = from->forw; /* the newline that ends the line, or hi */
    while (f != hi && f != end && LiC_tok(f)->name != C_LINEFEED_N)
        f = f->forw;
    for (LIST_ENTRY_T *e = b->forw; e != f; e = e->forw)
        if (LiC_isValueTok(LiC_tok(e))) return;
    bool firstLine = b == lo || b == end || LiC_tok(b)->name != C_LINEFEED_N;
    bool lastLine = f == hi || f == end || LiC_tok(f)->name != C_LINEFEED_N;
    // The value stood on a single line, so there is no line break to take out.
    if (firstLine && lastLine) return;
    if (firstLine) {
        /* the next value moves up */
        LIST_ENTRY_T *v = f;
        while (v != hi && v != end && !LiC_isValueTok(LiC_tok(v)))
            v = v->forw;
        // When the value follows b directly, there is nothing between them, and v->back would be b
        // itself, which has to stay.
        if (b->forw != v) dropSpan(list, b->forw, v->back);
        return;
    }
    if (!lastLine) {
        /* a continued line: its indentation, backslash and newline go */
        dropSpan(list, b->forw, f);
        return;
    }
    /* the last line: the break that led to it goes, with its indentation */
    LIST_ENTRY_T *s = b->back;
    while (s != lo && s != end && LiC_tok(s)->name != C_SLASH && LiC_tok(s)->name != C_LINEFEED_N)
        s = s->back;
    if (s == lo || s == end || LiC_tok(s)->name != C_SLASH) s = b;
    LIST_ENTRY_T *stop = f->back;
    if (stop == b)
        dropSpan(list, s, b);
    else
        dropSpan(list, s, stop);
}

/* The newline that ends a horizontal key's value, or null. */
LIST_ENTRY_T *valueEnd(LIST_T *list, _itemInfoEntry *last) {
    // Follows continued lines: a newline after a backslash is noted and the walk goes on, one
    // without it ends the value. The next key, or a comment at the start of a line, also ends it,
    // and then the last newline seen counts.
    LIST_ENTRY_T *end = LiC_listEnd(list), *found = nullptr;
    for (LIST_ENTRY_T *e = LiC_ent(last); e != end; e = e->forw) {
        int n = LiC_tok(e)->name;
        if (n == C_KEY) break;
        if (n == C_COMMENTS && e->back != end && LiC_tok(e->back)->name == C_LINEFEED_N) break;
        if (n == C_LINEFEED_N) {
            found = e;
            /* a line not continued ends the value */
            LIST_ENTRY_T *p = e->back;
            // Blanks may stand between the backslash and the newline.
            while (p != end && (LiC_tok(p)->name == C_SPACE || LiC_tok(p)->name == C_TAB))
                p = p->back;
            if (p == end || LiC_tok(p)->name != C_SLASH) break;
        }
    }
    return found;
}

} // namespace

// Returns 0 also when a key or member is not there, since nothing has to be removed then. As in
// LiC_addMember, rows handled before a failure stay changed.
int LiC_rmMember(keymap *keyList, const LiveConfReq *req) {
    if (keyList == nullptr || req == nullptr) {
        tq_syslog(LOG_ERR, "%s: null keyList or liveReq", "LiC_RmMember");
        return -1;
    }
    int type = LiC_reqObject(req);
    _item *item = requestItem(req, "LiC_RmMember");
    if (item == nullptr) return -1;
    bool horizontal = item->section->sectionType == 'H';
    LIST_T *tokens = item->itemInfoList;
    for (keymap *row = keyList; row->key; row++) {
        if (strcasestr(row->key, "NAME") || row->val == nullptr) continue;
        _itemInfoEntry *first, *last;
        if (LiC_findEntryFromItem(item, row->key, &first, &last) != 0) {
            if (LiC_debugOn())
                tq_syslog(LOG_DEBUG, "%s: can't find the key:<%s>", "LiC_rmOneKeyInItem", row->key);
            continue;
        }
        LIST_ENTRY_T *lineEnd = nullptr, *keyTok = nullptr;
        if (horizontal) {
            // Both ends of the whole entry, its key and its final newline, are found before
            // anything is edited. They are needed if the last member goes.
            lineEnd = valueEnd(tokens, last);
            if (lineEnd == nullptr) {
                tq_syslog(LOG_ERR, "%s: the value of the key <%s> doesn't contain the line feed",
                          "LiC_rmOneKeyInItem", row->key);
                return -1;
            }
            for (keyTok = LiC_ent(first); keyTok != LiC_listEnd(tokens) && LiC_tok(keyTok)->name != C_KEY;)
                keyTok = keyTok->back;
            if (keyTok == LiC_listEnd(tokens)) {
                tq_syslog(LOG_ERR, "%s: can't find the key:<%s>", "LiC_rmOneKeyInItem", row->key);
                return -1;
            }
        }
        Range r;
        if (!memberRange(item, row->key, first, last, r)) return -1;
        // Extends the range past the last value up to the final newline, so that closeLine also
        // sees a backslash and line break that follow it. The newline itself stays outside and
        // remains valid for cutting the entry.
        if (horizontal && r.holder == nullptr) r.stop = LiC_tok(lineEnd);
        LIST_T *members = LiC_createBracketValue(item->section, row->val);
        if (members == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_rmOneKeyInItem", "LiC_createBracketValue");
            return -1;
        }
        std::string kw;
        if (!keyWordInto(kw, type, row->key)) {
            listDestroy(members, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_rmOneKeyInItem", "malloc");
            return -1;
        }
        bool admin = strcmp(row->key, "GROUP_ADMIN") == 0 || strcmp(row->key, "ADMIN") == 0;
        bool keyGone = false;
        // Stops once the key's value has been emptied or removed, because the tokens that the
        // range points to are gone then.
        for (LIST_ENTRY_T *e = members->forw; !keyGone && e != LiC_listEnd(members); e = e->forw) {
            _itemInfoEntry *m = LiC_tok(e);
            if (!LiC_isValueTok(m)) continue;
            _itemInfoEntry *old = findMember(kw.empty() ? nullptr : kw.c_str(), r, m);
            if (old == nullptr) {
                if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "%s: item not found", "LiC_rmOneKeyInItem");
                continue;
            }
            if (countValues(r) >= 2) {
                /* The token before the range stays whatever goes: the range
                 * begins after it again once the member and the line it
                 * leaves empty are gone (either may take the first token). */
                LIST_ENTRY_T *lo = LiC_ent(r.begin)->back;
                LIST_ENTRY_T *from = LiC_ent(old)->back;
                LIST_ENTRY_T *n = LiC_ent(old)->forw;
                LiC_dropTok(r.list, old);
                // A bracket that directly follows an administrator's name belongs to it and is
                // removed along with it.
                if (admin && n != LiC_ent(r.stop) && n != LiC_listEnd(r.list) && LiC_tok(n)->isMultiValue &&
                    LiC_isValueTok(LiC_tok(n))) {
                    LIST_ENTRY_T *nn = n->forw;
                    LiC_dropTok(r.list, LiC_tok(n));
                    n = nn;
                }
                // Removing u2 from "u1 u2 u3" leaves a space on each side. The one after it goes,
                // which gives "u1 u3".
                while (n != LiC_ent(r.stop) && n != LiC_listEnd(r.list) && LiC_tok(n)->name == C_SPACE) {
                    LIST_ENTRY_T *nn = n->forw;
                    LiC_dropTok(r.list, LiC_tok(n));
                    n = nn;
                }
                closeLine(r.list, from, lo, LiC_ent(r.stop));
                r.begin = LiC_tok(lo->forw);
                continue;
            }
            /* the last member */
            if (!horizontal) {
                // A vertical row needs a cell in every column, so an emptied list becomes the
                // plain value "-". The holder is set here because memberRange gives every vertical
                // value a bracket.
                _itemInfoEntry *v = r.holder;
                LIST_T *inner = LiC_tokList(v);
                // Copied before the old list is destroyed, so that running out of memory leaves
                // the value whole.
                char *dash = strdup("-");
                if (dash == nullptr) {
                    listDestroy(members, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
                    return -1;
                }
                listDestroy(inner, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
                v->data = dash;
                v->isMultiValue = 0;
                keyGone = true;
            } else if (strcasecmp(row->key, "FAIRSHARE") == 0 && r.holder) {
                LIST_T *inner = LiC_tokList(r.holder);
                // Drops the second token until only the opening and closing brackets remain; the
                // key and the word before the brackets stay.
                while (inner->forw != inner->back && inner->forw->forw != inner->back)
                    LiC_dropTok(inner, LiC_tok(inner->forw->forw));
                keyGone = true;
            } else {
                LIST_ENTRY_T *s = keyTok;
                // Goes back to the start of the key's line so that its indentation is removed too.
                while (s->back != LiC_listEnd(tokens) && LiC_tok(s->back)->name != C_LINEFEED_N)
                    s = s->back;
                dropSpan(tokens, s, lineEnd);
                keyGone = true;
            }
        }
        listDestroy(members, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
    }
    return 0;
}
