/*
 * Keeps named circular lists whose head doubles as the sentinel, along with the iterators,
 * observers and error texts that go with them. Single insertions pass through link() and single
 * removals through listRemoveEntry(), and these two rewire the neighbours, adjust numEnts and then
 * raise an event. Whole-list moves go through splice(), after which the caller raises one event
 * with a null entry. Events travel from notify() to listNotifyObservers() and on to the callbacks
 * of the attached observers. A small separate chain with neither count nor observers closes the
 * file.
 */
#include "base/lib/list.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/list.int.h"

// Written on failure and never set back to LIST_ERR_NOERR here, so an old code outlives later
// successes. Look at a call's return value first and read this only after a failure.
int listerrno = LIST_ERR_NOERR;
char errMsg[TQ_ERRMSG_LEN];

namespace {

// Works because LIST_T starts with the same forw and back pair as an entry. The result is good for
// comparing and linking only; it has no entry data behind its links.
LIST_ENTRY_T *sentinel(LIST_T *list) {
    return reinterpret_cast<LIST_ENTRY_T *>(list);
}

/* The refusal of a null argument; sets listerrno when asked to. */
void refuse(const char *fn, const char *what, bool setErrno = true) {
    // Returns void, so callers can write "return refuse(...), -1": the comma runs the refusal
    // first and then yields the value.
    tq_syslog(LOG_ERR, "%s: expected a non-null %s but got a null one", fn, what);
    if (setErrno) listerrno = LIST_ERR_BADARG;
}

// Lets notify() return before it builds an event when nobody is attached.
bool hasObservers(const LIST_T *list) {
    return list->allowObservers && list->observers != nullptr && list->observers->numEnts > 0;
}

void notify(LIST_T *list, LIST_EVENT_TYPE_T type, LIST_ENTRY_T *entry) {
    if (!hasObservers(list)) return;
    LIST_EVENT_T ev = {type, entry};
    listNotifyObservers(list, &ev);
}

// Inserts entry in front of succ. With the list itself as succ this appends, because the
// sentinel's back is the last entry. In an empty list succ->back is the list too, so both of its
// links end up at entry. The entry must not be linked elsewhere, since its old neighbours are not
// repaired.
void link(LIST_T *list, LIST_ENTRY_T *succ, LIST_ENTRY_T *entry) {
    entry->forw = succ;
    // succ->back has to be read here and on the next line before it is overwritten, or the old
    // predecessor would be lost.
    entry->back = succ->back;
    succ->back->forw = entry;
    succ->back = entry;
    list->numEnts++;
    // Raised last, so a callback sees the entry linked and already counted.
    notify(list, LIST_EVENT_ENTER, entry);
}

/* First entry and step of a walk in the given direction. */
LIST_ENTRY_T *walkStart(LIST_T *list, int direction) {
    return (direction & LIST_TRAVERSE_BACKWARD) ? list->back : list->forw;
}

// Bit 1 wins over bit 2 here, whereas walkStart() looks at bit 2 alone. Direction 2 walks from the
// last entry to the first; direction 3 starts at the last entry and steps forwards, so it reaches
// the sentinel after one entry.
LIST_ENTRY_T *walkStep(LIST_ENTRY_T *e, int direction) {
    bool forwards = direction == 0 || (direction & LIST_TRAVERSE_FORWARD);
    return forwards ? e->forw : e->back;
}

// Empties the list from the front. With release unset the entries stay allocated and belong to the
// caller; with it set they go to destroy, or to free() when destroy is null, which requires
// entries that came from malloc or calloc.
void removeAll(LIST_T *list, LIST_ENTRY_DESTROY_FUNC_T destroy, bool release) {
    LIST_ENTRY_T *head = sentinel(list);
    while (list->forw != head) {
        LIST_ENTRY_T *e = list->forw;
        // Unlinking comes before releasing, so observers hear of the departure while the entry's
        // memory is still valid.
        listRemoveEntry(list, e);
        if (!release) continue;
        if (destroy)
            destroy(e);
        else
            free(e);
    }
}

// Frees the attached observers along with the list that holds them, so a caller must not use or
// destroy an observer after its subject list has been destroyed.
void destroyObservers(LIST_T *list) {
    if (!list->allowObservers || list->observers == nullptr) return;
    LIST_T *obs = list->observers;
    while (obs->forw != sentinel(obs)) {
        LIST_OBSERVER_T *o = reinterpret_cast<LIST_OBSERVER_T *>(obs->forw);
        listRemoveEntry(obs, obs->forw);
        // Cleared so that listObserverDestroy() does not detach again. The removal above left the
        // observer's own links set, and a second removal would lower the count twice.
        o->list = nullptr;
        listObserverDestroy(o);
    }
    listHeaderDestroy(obs);
    list->observers = nullptr;
    list->allowObservers = 0;
}

/* Links the entries of src between before and after, which are neighbours
 * in dst; src is left empty. */
void splice(LIST_T *dst, LIST_ENTRY_T *before, LIST_ENTRY_T *after, LIST_T *src) {
    // src must not be empty: its forw would then be its own sentinel, which would be linked into
    // dst. Both callers test for this. Example: with dst A B, src X Y, before A and after B, the
    // result is A X Y B and numEnts becomes 2 + 2 = 4.
    LIST_ENTRY_T *first = src->forw, *last = src->back;
    before->forw = first;
    first->back = before;
    last->forw = after;
    after->back = last;
    dst->numEnts += src->numEnts;
    src->numEnts = 0;
    src->forw = src->back = sentinel(src);
}

} // namespace

/* ---- Lists ---- */

LIST_T *listCreate(const char *name) {
    LIST_T *list = static_cast<LIST_T *>(calloc(1, sizeof(LIST_T)));
    if (list == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
        listerrno = LIST_ERR_NOMEM;
        return nullptr;
    }
    list->name = putstr_(name);
    if (list->name == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
        free(list);
        listerrno = LIST_ERR_NOMEM;
        return nullptr;
    }
    // An empty list points at itself both ways, which is what every emptiness test and walk here
    // relies on; the nulls left by calloc would not do.
    list->forw = list->back = sentinel(list);
    return list;
}

// Prepares a head whose storage the caller provides. Earlier contents are overwritten, not
// released, and the list has no name and accepts no observers until listAllowObservers() is
// called.
void listInit(LIST_T *list) {
    if (list == nullptr) return refuse(__func__, "list", false);
    memset(list, 0, sizeof *list);
    list->forw = list->back = sentinel(list);
}

// Releases only the name and the head, not entries or observers. The head itself is passed to
// free(), so it must be a heap block such as listCreate() returns.
void listHeaderDestroy(LIST_T *list) {
    if (list == nullptr) return;
    free(list->name);
    free(list);
}

void listDestroy(LIST_T *list, LIST_ENTRY_DESTROY_FUNC_T destroy) {
    if (list == nullptr) return refuse(__func__, "list", false);
    removeAll(list, destroy, true);
    // Comes after the entries are removed, so that observers are still there to receive a leave
    // event for each one.
    destroyObservers(list);
    listHeaderDestroy(list);
}

// Leaves the head, its name and its observers in place, so the list can be filled again.
void listDestroyAllEntries(LIST_T *list, LIST_ENTRY_DESTROY_FUNC_T destroy) {
    if (list == nullptr) return refuse(__func__, "list", false);
    removeAll(list, destroy, true);
}

void listRemoveAllEntries(LIST_T *list) {
    if (list == nullptr) return refuse(__func__, "list", false);
    removeAll(list, nullptr, false);
}

int listAllowObservers(LIST_T *list) {
    if (list == nullptr) return refuse(__func__, "list"), -1;
    if (list->allowObservers) return 0;
    list->observers = listCreate("Observer list");
    if (list->observers == nullptr) return -1;
    // Set only once the observer list exists, so a failed creation leaves the list refusing
    // observers as before.
    list->allowObservers = 1;
    return 0;
}

LIST_ENTRY_T *listGetFrontEntry(LIST_T *list) {
    if (list == nullptr) return refuse(__func__, "list"), nullptr;
    // An empty list gives null, not the sentinel, which a caller would mistake for a real entry.
    // The entry returned stays linked.
    return list->forw == sentinel(list) ? nullptr : list->forw;
}

LIST_ENTRY_T *listGetBackEntry(LIST_T *list) {
    if (list == nullptr) return refuse(__func__, "list"), nullptr;
    return list->back == sentinel(list) ? nullptr : list->back;
}

int listInsertEntryBefore(LIST_T *list, LIST_ENTRY_T *succ, LIST_ENTRY_T *entry) {
    if (list == nullptr) return refuse(__func__, "list"), -1;
    if (succ == nullptr) return refuse(__func__, "successor"), -1;
    if (entry == nullptr) return refuse(__func__, "entry"), -1;
    // succ must be in this list: numEnts is raised on list, whichever circle succ belongs to.
    link(list, succ, entry);
    return 0;
}

int listInsertEntryAtBack(LIST_T *list, LIST_ENTRY_T *entry) {
    if (list == nullptr) return refuse(__func__, "list"), -1;
    if (entry == nullptr) return refuse(__func__, "entry"), -1;
    link(list, sentinel(list), entry);
    return 0;
}

int listInsertEntryAtFront(LIST_T *list, LIST_ENTRY_T *entry) {
    if (list == nullptr) return refuse(__func__, "list"), -1;
    if (entry == nullptr) return refuse(__func__, "entry"), -1;
    // In an empty list forw is the list itself, so this then does the same as an insertion at the
    // back.
    link(list, list->forw, entry);
    return 0;
}

int listInsertEntryAfter(LIST_T *list, LIST_ENTRY_T *pred, LIST_ENTRY_T *entry) {
    if (list == nullptr) return refuse(__func__, "list"), -1;
    if (pred == nullptr) return refuse(__func__, "pred"), -1;
    if (entry == nullptr) return refuse(__func__, "entry"), -1;
    // When pred is the last entry its forw is the sentinel, and the new entry becomes the last.
    link(list, pred->forw, entry);
    return 0;
}

void listRemoveEntry(LIST_T *list, LIST_ENTRY_T *entry) {
    if (list == nullptr) return refuse(__func__, "list", false);
    if (entry == nullptr) return refuse(__func__, "entry", false);
    /* Never unlink the sentinel: that would tear the circle apart. */
    if (entry->forw == nullptr || entry->back == nullptr || entry == sentinel(list)) return;
    // The entry must currently be in this list. Its own links are not cleared, so the null test
    // above does not recognise an entry that was removed earlier, and numEnts would drop again.
    entry->back->forw = entry->forw;
    entry->forw->back = entry->back;
    list->numEnts--;
    notify(list, LIST_EVENT_LEAVE, entry);
}

LIST_ENTRY_T *listSearchEntry(LIST_T *list, void *subject, LIST_ENTRY_EQUALITY_OP_T equal, int hint) {
    if (list == nullptr) return refuse(__func__, "list"), nullptr;
    if (subject == nullptr) return refuse(__func__, "subject"), nullptr;
    if (equal == nullptr) return refuse(__func__, "equal-op"), nullptr;
    // Only a result of exactly 1 counts as a match; any other non-zero value lets the search go
    // on. The first match from the front is returned.
    for (LIST_ENTRY_T *e = list->forw; e != sentinel(list); e = e->forw)
        if (equal(e, subject, hint) == 1) return e;
    return nullptr;
}

void listProcessAllEntries(LIST_T *list, LIST_ENTRY_PROCESS_FUNC_T proc) {
    if (list == nullptr) return refuse(__func__, "list", false);
    const char *name = list->name ? list->name : "<NULL>";
    if (proc == nullptr) {
        tq_syslog(LOG_WARNING, "%s: proc is NULL for list %s", __func__, name);
        return;
    }
    if (list->forw == sentinel(list)) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: list %s has nothing.", __func__, name);
        return;
    }
    int done = 0;
    for (LIST_ENTRY_T *e = list->forw; e != sentinel(list);) {
        LIST_ENTRY_T *next = e->forw; /* proc may unlink or free e */
        // The entry that stops the walk is not counted: if the third of five returns non-zero, the
        // trace below reports 2. Since next was read beforehand, proc may free e but must not free
        // the entry after it.
        if (proc(e) != 0) break;
        done++;
        e = next;
    }
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s: processed %d entries for list %s", __func__, done, name);
}

// Sorts an array of pointers and rebuilds the circle from it; entries are neither copied nor moved
// in memory. qsort does not promise to keep the order of entries that compare equal.
int listSort(LIST_T *list, LIST_ENTRY_COMPARE_FUNC_T compare) {
    if (list == nullptr || compare == nullptr) return -1;
    if (list->numEnts <= 0 || list->forw == sentinel(list)) return 0;
    std::vector<LIST_ENTRY_T *> v;
    try {
        // Reserving numEnts slots inside the try means the push_back calls below need no further
        // allocation, which would otherwise happen outside the handler.
        v.reserve((size_t)list->numEnts);
    } catch (...) {
        listerrno = LIST_ERR_NOMEM;
        return -1;
    }
    for (LIST_ENTRY_T *e = list->forw; e != sentinel(list); e = e->forw)
        v.push_back(e);
    qsort(v.data(), v.size(), sizeof(LIST_ENTRY_T *), compare);
    // All entries leave before any returns, so observers get a leave event for each and then an
    // enter event for each, and see the list shrink to empty in between.
    for (LIST_ENTRY_T *e : v)
        listRemoveEntry(list, e);
    for (LIST_ENTRY_T *e : v)
        link(list, sentinel(list), e);
    return 0;
}

void listInsertListAfter(LIST_T *list1, LIST_ENTRY_T *pred, LIST_T *list2) {
    if (list1 == nullptr) return refuse(__func__, "list1", false);
    if (pred == nullptr) return refuse(__func__, "pred", false);
    if (list2 == nullptr) return refuse(__func__, "list2", false);
    if (list1->forw == sentinel(list1)) return refuse(__func__, "list1 empty", false);
    if (list1 == list2 || list2->forw == sentinel(list2)) return;
    // pred->forw is evaluated before splice() changes it. If pred is the last entry, it is the
    // sentinel and list2 lands at the back.
    splice(list1, pred, pred->forw, list2);
    notify(list1, LIST_EVENT_ENTER, nullptr);
    notify(list2, LIST_EVENT_LEAVE, nullptr);
}

void listLinkTogether(LIST_T *list1, LIST_T *list2) {
    if (list1 == nullptr) return refuse(__func__, "list1", false);
    if (list2 == nullptr) return refuse(__func__, "list2", false);
    if (list1 == list2 || list2->forw == sentinel(list2)) return;
    // Also works for an empty list1: its back is then the list itself, so before and after are
    // both the sentinel and the moved chain closes around it.
    splice(list1, list1->back, sentinel(list1), list2);
    notify(list1, LIST_EVENT_ENTER, nullptr);
}

LIST_T *listDup(LIST_T *list, int entrySize) {
    if (list == nullptr) {
        tq_syslog(LOG_ERR, "%s: expect a non-NULL list but get a NULL one", __func__);
        listerrno = LIST_ERR_BADARG;
        return nullptr;
    }
    LIST_T *copy = listCreate(list->name);
    if (copy == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", __func__, "listCreate", listStrError(listerrno));
        return nullptr;
    }
    // Never less than the two links, because link() writes them in the copy. An entrySize of 0 or
    // below therefore copies just a LIST_ENTRY_T.
    size_t size = entrySize > (int)sizeof(LIST_ENTRY_T) ? (size_t)entrySize : sizeof(LIST_ENTRY_T);
    for (LIST_ENTRY_T *e = list->forw; e != sentinel(list); e = e->forw) {
        LIST_ENTRY_T *n = static_cast<LIST_ENTRY_T *>(calloc(1, size));
        if (n == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
            listerrno = LIST_ERR_NOMEM;
            listDestroy(copy, nullptr);
            return nullptr;
        }
        // A shallow copy: pointers inside the entry are shared with the original. The copied links
        // still point into the source list until link() replaces them.
        memcpy(n, e, size);
        link(copy, sentinel(copy), n);
    }
    return copy;
}

LIST_T *listDup_Custom(LIST_T *list, LIST_ENTRY_DUP_FUNC_T dup, LIST_ENTRY_DESTROY_FUNC_T destroy) {
    if (list == nullptr) {
        tq_syslog(LOG_ERR, "%s: expect a non-NULL list but get a NULL one", __func__);
        listerrno = LIST_ERR_BADARG;
        return nullptr;
    }
    if (dup == nullptr) return refuse(__func__, "dupFunc"), nullptr;
    LIST_T *copy = listCreate(list->name);
    if (copy == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", __func__, "listCreate", listStrError(listerrno));
        return nullptr;
    }
    for (LIST_ENTRY_T *e = list->forw; e != sentinel(list); e = e->forw) {
        LIST_ENTRY_T *n = dup(e);
        if (n == nullptr) {
            // Releases the copies made so far with the caller's destroy, or with free() if that is
            // null, so destroy must suit what dup returns.
            listDestroy(copy, destroy);
            tq_syslog(LOG_ERR, "No enough memory.\n");
            return nullptr;
        }
        link(copy, sentinel(copy), n);
    }
    return copy;
}

void list2Vector(LIST_T *list, int direction, void *vector, LIST_ENTRY_STORE_FUNC_T store) {
    if (list == nullptr) return refuse(__func__, "list");
    if (vector == nullptr && store == nullptr) return refuse(__func__, "vector");
    int i = 0;
    // i counts visits, not positions from the front: walking A B C backwards puts C at index 0. A
    // store function takes precedence, and vector may be null when one is given.
    for (LIST_ENTRY_T *e = walkStart(list, direction); e != sentinel(list); e = walkStep(e, direction), i++) {
        if (store)
            store(vector, i, e);
        else
            static_cast<LIST_ENTRY_T **>(vector)[i] = e;
    }
}

void listDisplay(LIST_T *list, int direction, LIST_ENTRY_DISPLAY_FUNC_T display, FILE *fp) {
    if (list == nullptr) return refuse(__func__, "list", false);
    if (display == nullptr) return refuse(__func__, "displayFunc", false);
    for (LIST_ENTRY_T *e = walkStart(list, direction); e != sentinel(list); e = walkStep(e, direction))
        display(e, fp);
}

void listCat(LIST_T *list, int direction, char *buf, int size, LIST_ENTRY_CAT_FUNC_T cat, void *hint) {
    if (list == nullptr) return refuse(__func__, "list", false);
    if (cat == nullptr) return refuse(__func__, "catFunc", false);
    if (buf == nullptr || size <= 0) return refuse(__func__, "buffer", false);
    buf[0] = '\0';
    // Carries the joined length from entry to entry. With size 8 and the texts "abc", "de" and
    // "fgh", used goes 3, 5, and the third is refused because 5 + 3 exceeds 7, leaving "abcde".
    size_t used = 0;
    for (LIST_ENTRY_T *e = walkStart(list, direction); e != sentinel(list); e = walkStep(e, direction))
        if (!tqobs::catAppend(__func__, buf, (size_t)size, &used, cat(e, hint))) return;
}

void listDump(LIST_T *list) {
    if (list == nullptr) return refuse(__func__, "list", false);
    if (!(logclass & LC_TRACE)) return;
    const char *name = list->name ? list->name : "";
    tq_syslog(LOG_DEBUG, "%s: Attaching iterator to the list <%s> numEnts=%d", __func__, name, list->numEnts);
    for (LIST_ENTRY_T *e = list->forw; e != sentinel(list); e = e->forw)
        tq_syslog(LOG_DEBUG, "%s: Entry=<%p> is in list=<%s>", __func__, (void *)e, name);
}

/* ---- Iterators ---- */

LIST_ITERATOR_T *listIteratorCreate(const char *name) {
    LIST_ITERATOR_T *iter = static_cast<LIST_ITERATOR_T *>(calloc(1, sizeof(LIST_ITERATOR_T)));
    if (iter != nullptr) iter->name = putstr_(name);
    if (iter == nullptr || iter->name == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
        free(iter);
        listerrno = LIST_ERR_NOMEM;
        return nullptr;
    }
    // calloc left list and curEnt null, so a new iterator counts as being at the end until it is
    // attached.
    return iter;
}

void listIteratorDestroy(LIST_ITERATOR_T *iter) {
    if (iter == nullptr) return;
    free(iter->name);
    free(iter);
}

// The list keeps no record of its iterators. Removing the current entry does not move the
// iterator, so step on before freeing that entry, and do not use the iterator once the list is
// gone.
int listIteratorAttach(LIST_ITERATOR_T *iter, LIST_T *list) {
    if (iter == nullptr) return refuse(__func__, "iterator"), -1;
    if (list == nullptr) return refuse(__func__, "list"), -1;
    iter->list = list;
    iter->curEnt = list->forw;
    return 0;
}

void listIteratorDetach(LIST_ITERATOR_T *iter) {
    if (iter == nullptr) return refuse(__func__, "iterator", false);
    iter->list = nullptr;
    iter->curEnt = nullptr;
}

LIST_ENTRY_T *listIteratorGetCurEntry(LIST_ITERATOR_T *iter) {
    if (iter == nullptr) return refuse(__func__, "iterator"), nullptr;
    if (iter->list == nullptr || iter->curEnt == sentinel(iter->list)) return nullptr;
    return iter->curEnt;
}

// Steps first and reports afterwards. After attaching to A B C the first call yields B, so a loop
// has to fetch A with listIteratorGetCurEntry().
void listIteratorNext(LIST_ITERATOR_T *iter, LIST_ENTRY_T **next) {
    if (iter == nullptr) {
        refuse(__func__, "iterator");
        if (next) *next = nullptr;
        return;
    }
    /* The end stays the end: the walk does not wrap round the circle. */
    if (iter->list != nullptr && iter->curEnt != nullptr && iter->curEnt != sentinel(iter->list))
        iter->curEnt = iter->curEnt->forw;
    if (next) *next = listIteratorGetCurEntry(iter);
}

void listIteratorPrev(LIST_ITERATOR_T *iter, LIST_ENTRY_T **prev) {
    if (iter == nullptr) {
        refuse(__func__, "iterator");
        if (prev) *prev = nullptr;
        return;
    }
    // Stepping back from the first entry reaches the sentinel, and the iterator then stays there.
    // From the end this does not lead to the last entry; listIteratorSetCurEntry() can place it
    // there.
    if (iter->list != nullptr && iter->curEnt != nullptr && iter->curEnt != sentinel(iter->list))
        iter->curEnt = iter->curEnt->back;
    if (prev) *prev = listIteratorGetCurEntry(iter);
}

int listIteratorIsEndOfList(LIST_ITERATOR_T *iter) {
    // A null iterator reports the end, so a loop that tests this stops.
    if (iter == nullptr) return refuse(__func__, "iterator"), 1;
    return iter->list == nullptr || iter->curEnt == nullptr || iter->curEnt == sentinel(iter->list);
}

int listIteratorSetCurEntry(LIST_ITERATOR_T *iter, LIST_ENTRY_T *entry, int check) {
    if (iter == nullptr) return refuse(__func__, "iterator"), -1;
    if (entry == nullptr) return refuse(__func__, "entry"), -1;
    // The check walks the list, so its cost grows with the length. Without it the caller vouches
    // for the entry: one from another list would lead the iterator round that circle, where this
    // list's sentinel is never met.
    if (check) {
        bool found = false;
        if (iter->list != nullptr)
            for (LIST_ENTRY_T *e = iter->list->forw; !found && e != sentinel(iter->list); e = e->forw)
                found = e == entry;
        if (!found) {
            tq_syslog(LOG_ERR, "%s: failed to find the entry in list: %s", __func__,
                      iter->list && iter->list->name ? iter->list->name : "");
            listerrno = LIST_ERR_BADARG;
            return -1;
        }
    }
    iter->curEnt = entry;
    return 0;
}

LIST_T *listIteratorGetSubjectList(LIST_ITERATOR_T *iter) {
    if (iter == nullptr) return refuse(__func__, "iterator"), nullptr;
    return iter->list;
}

/* ---- Observers ---- */

LIST_OBSERVER_T *listObserverCreate(const char *name, void *extra, LIST_ENTRY_SELECT_OP_T select, ...) {
    LIST_OBSERVER_T *o = static_cast<LIST_OBSERVER_T *>(calloc(1, sizeof(LIST_OBSERVER_T)));
    if (o != nullptr) o->name = putstr_(name);
    if (o == nullptr || o->name == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
        free(o);
        listerrno = LIST_ERR_NOMEM;
        return nullptr;
    }
    va_list ap;
    va_start(ap, select);
    // The pairs must end with LIST_EVENT_NULL, as nothing else stops the reading of valid pairs.
    // If a type is given twice the later function wins, and a type not given keeps a null
    // callback, which is skipped on notification.
    bool ok = tqobs::fill(__func__, o, extra, select, ap);
    va_end(ap);
    if (!ok) {
        listerrno = LIST_ERR_BADARG;
        listObserverDestroy(o);
        return nullptr;
    }
    return o;
}

void listObserverDestroy(LIST_OBSERVER_T *observer) {
    if (observer == nullptr) return;
    /* An observer freed while still linked would be told of later events. */
    if (observer->list != nullptr) listObserverDetach(observer, observer->list);
    free(observer->name);
    free(observer);
}

int listObserverAttach(LIST_OBSERVER_T *observer, LIST_T *list) {
    if (observer == nullptr) return refuse(__func__, "observer"), -1;
    if (list == nullptr) return refuse(__func__, "list"), -1;
    // Tested before any detaching, so a refused attach leaves the observer with its present list.
    if (!list->allowObservers || list->observers == nullptr) {
        tq_syslog(LOG_ERR, "%s: list does not accept observers: \"%s\"", __func__,
                  list->name ? list->name : "");
        listerrno = LIST_ERR_PERMISSION;
        return -1;
    }
    if (observer->list == list) return 0;
    // An observer has a single pair of links and can sit in one observer list only, so attaching
    // it elsewhere moves it.
    if (observer->list != nullptr) listObserverDetach(observer, observer->list);
    link(list->observers, sentinel(list->observers), reinterpret_cast<LIST_ENTRY_T *>(observer));
    observer->list = list;
    return 0;
}

// The list is taken from the observer itself; the second argument is ignored, so a mismatched one
// cannot unlink it from the wrong list.
void listObserverDetach(LIST_OBSERVER_T *observer, LIST_T *) {
    if (observer == nullptr) return refuse(__func__, "observer", false);
    LIST_T *list = observer->list;
    if (list == nullptr) return;
    if (list->observers != nullptr)
        listRemoveEntry(list->observers, reinterpret_cast<LIST_ENTRY_T *>(observer));
    // Null links make listRemoveEntry() pass over an observer that is no longer attached.
    observer->forw = observer->back = nullptr;
    observer->list = nullptr;
}

int listNotifyObservers(LIST_T *list, LIST_EVENT_T *event) {
    if (list == nullptr) return refuse(__func__, "list"), -1;
    if (event == nullptr) return refuse(__func__, "event"), -1;
    if (!list->allowObservers || list->observers == nullptr) return 0;
    // The callbacks' return values are dropped. The event type is examined only when an observer's
    // filter lets the event through, so an unknown type yields 0 if nobody accepts it.
    if (tqobs::notify<LIST_OBSERVER_T>(__func__, list->observers, list, event) < 0) {
        listerrno = LIST_ERR_BADARG;
        return -1;
    }
    return 0;
}

/* ---- Error texts ---- */

char *listStrError(int errnum) {
    static const char *const texts[] = {"No Error", "Bad arguments", "Memory allocation failed",
                                        "Permission denied for attaching observers", "Last Error (no error)"};
    static char buf[64];
    if (errnum >= 0 && errnum < (int)(sizeof texts / sizeof texts[0]))
        snprintf(buf, sizeof buf, "%s", texts[errnum]);
    else
        snprintf(buf, sizeof buf, "Unknown error number %d", errnum);
    return buf;
}

void listPError(const char *prefix) {
    if (prefix != nullptr) fprintf(stderr, "%s: ", prefix);
    fprintf(stderr, "%s\n", listStrError(listerrno));
}

/* ---- The older chain ---- */

struct listEntry *mkListHeader(void) {
    struct listEntry *h = static_cast<struct listEntry *>(calloc(1, sizeof(struct listEntry)));
    if (h == nullptr) return nullptr;
    // As with the lists above, the header closes the circle on itself, so inList() needs no
    // special case for an empty chain.
    h->forw = h->back = h;
    return h;
}

void inList(struct listEntry *link, struct listEntry *entry) {
    if (link == nullptr || entry == nullptr) return;
    entry->forw = link;
    entry->back = link->back;
    // link->back must still be the old predecessor here, so it is replaced only on the following
    // line.
    link->back->forw = entry;
    link->back = entry;
}

// The entry is neither freed nor are its links reset. Pass entries, not the header: nothing here
// tells the two apart, and unlinking the header leaves the remaining entries in a circle without
// it.
void offList(struct listEntry *entry) {
    if (entry == nullptr || entry->forw == nullptr || entry->back == nullptr) return;
    entry->back->forw = entry->forw;
    entry->forw->back = entry->back;
}
