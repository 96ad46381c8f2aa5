/* String-keyed hash table with chained buckets; see lib.table.h. */
#include "kernel/modules/util/lib.table.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Bucket counts in ascending order, each about twice the one before, so doubling the hint moves a
// table up by a step. nextHTabSize relies on the order, since it takes the first entry that is
// large enough.
static const int prime_array[] = {
    17,       37,       79,       163,       331,       673,       1361,       2729,      5471,    10949,
    21911,    43853,    87719,    175447,    350899,    701819,    1403641,    2807303,   5614657, 11229331,
    22458671, 44917381, 89834777, 179669557, 359339171, 718678369, 1437356741, 2147483647};

// A list is a ring through its head, and an empty one is a head linked to itself. The loops in
// this file therefore end on reaching the head, not on a null pointer.
void initList_(hLinks *head) {
    if (!head) return;
    head->fwPtr = head;
    head->bwPtr = head;
}

// Links elem in just before dest. With a bucket head as dest, the new element becomes head->bwPtr,
// so walks along bwPtr meet the newest entry first.
void insList_(hLinks *elem, hLinks *dest) {
    if (!elem || !dest || elem == dest) return;
    elem->fwPtr = dest;
    elem->bwPtr = dest->bwPtr;
    dest->bwPtr->fwPtr = elem;
    dest->bwPtr = elem;
}

// A self-linked element, such as an empty head, is left alone. The removed element keeps its old
// pointers, so it must be inserted again or freed, not removed twice.
void remList_(hLinks *elem) {
    if (!elem || elem->bwPtr == elem) return;
    elem->bwPtr->fwPtr = elem->fwPtr;
    elem->fwPtr->bwPtr = elem->bwPtr;
}

// Starts at 5381 and multiplies by 33 per byte, wrapping at 32 bits: "a" gives 5381 * 33 + 97 =
// 177670. Bytes are taken as signed, so 0xff subtracts 1 whatever the platform's plain char is,
// and keys land in the same bucket everywhere.
unsigned int getAddr(const char *key) {
    uint32_t h = 5381;
    for (const char *p = key; *p; p++)
        h = h * 33u + (uint32_t)(int)(signed char)*p;
    return h;
}

// A hint of zero or less counts as 16 and gives 17; a hint of 34 gives 37. Beyond the largest
// entry that entry is used.
int nextHTabSize(int hint) {
    if (hint <= 0) hint = 16;
    for (int p : prime_array)
        if (p >= hint) return p;
    return prime_array[sizeof prime_array / sizeof prime_array[0] - 1];
}

static char *defaultStrdup(const char *s) {
    return strdup(s);
}

void h_initTab_(hTab *tab, int hint) {
    h_initTab2_(tab, hint, calloc, malloc, free, defaultStrdup);
}

// Overwrites the slot pointer and the count without releasing anything, so a table in use must be
// emptied first or, as in resetTab, have its old slots saved. The four functions are kept because
// later allocations and releases of the table go through them.
void h_initTab2_(hTab *tab, int hint, calloc_t c, malloc_t m, free_t f, strdup_t d) {
    if (!tab) return;
    tab->calloc = c;
    tab->malloc = m;
    tab->free = f;
    tab->hstrdup = d;
    tab->numEnts = 0;
    tab->size = nextHTabSize(hint);
    tab->slotPtr = (hLinks *)tab->malloc(sizeof(hLinks) * (size_t)tab->size);
    if (!tab->slotPtr) {
        /* Nothing to report to; leave the table usable as an empty one. */
        tab->size = 0;
        return;
    }
    for (int i = 0; i < tab->size; i++)
        initList_(&tab->slotPtr[i]);
}

static hLinks *bucketOf(hTab *tab, const char *key) {
    return &tab->slotPtr[getAddr(key) % (unsigned int)tab->size];
}

static hEnt *findInBucket(hLinks *head, const char *key) {
    for (hLinks *l = head->bwPtr; l != head; l = l->bwPtr) {
        // The cast between link and entry requires the links to be the first member of hEnt.
        hEnt *e = (hEnt *)l;
        if (strcmp(e->keyname, key) == 0) return e;
    }
    return nullptr;
}

/* Grows the table to the next prime, moving (not copying) the entries. */
static void resetTab(hTab *tab) {
    hLinks *oldSlots = tab->slotPtr;
    int oldSize = tab->size;
    h_initTab2_(tab, oldSize * 2, tab->calloc, tab->malloc, tab->free, tab->hstrdup);
    if (!tab->slotPtr) {
        /* No room for a bigger array: keep the old one. */
        tab->slotPtr = oldSlots;
        tab->size = oldSize;
        // h_initTab2_ has set the count to zero, so it is rebuilt by walking the old buckets,
        // which are still intact.
        int n = 0;
        for (int i = 0; i < oldSize; i++)
            for (hLinks *l = oldSlots[i].bwPtr; l != &oldSlots[i]; l = l->bwPtr)
                n++;
        tab->numEnts = n;
        return;
    }
    for (int i = 0; i < oldSize; i++) {
        hLinks *head = &oldSlots[i];
        while (head->bwPtr != head) {
            hLinks *l = head->bwPtr;
            // The entry must leave its old ring before insList_ overwrites its pointers, or the
            // loop would never see the old bucket become empty.
            remList_(l);
            insList_(l, bucketOf(tab, ((hEnt *)l)->keyname));
            tab->numEnts++;
        }
    }
    tab->free(oldSlots);
}

static hEnt *addEnt(hTab *tab, const char *key, int *isNew, bool mayGrow) {
    if (!tab || !key || !tab->slotPtr || tab->size <= 0) return nullptr;
    /* The key is hashed once; only a grown table needs its bucket anew. */
    const unsigned int addr = getAddr(key);
    hLinks *bucket = &tab->slotPtr[addr % (unsigned int)tab->size];
    hEnt *e = findInBucket(bucket, key);
    if (e) {
        if (isNew) *isNew = 0;
        return e;
    }
    // Growth starts at 1.5 entries per bucket. With 17 buckets the limit is 25.5, so adding the
    // 27th key finds 26 entries and enlarges the table to 37 buckets. If that fails, the old array
    // goes on with longer chains.
    if (mayGrow && (double)tab->numEnts >= 1.5 * (double)tab->size) {
        resetTab(tab);
        bucket = &tab->slotPtr[addr % (unsigned int)tab->size];
    }
    e = (hEnt *)tab->malloc(sizeof(hEnt));
    if (!e) return nullptr;
    e->keyname = tab->hstrdup(key);
    if (!e->keyname) {
        tab->free(e);
        return nullptr;
    }
    // A new entry starts without data; the caller uses isNew to tell whether it has to fill it in.
    e->hData = nullptr;
    tab->numEnts++;
    insList_(&e->links, bucket);
    if (isNew) *isNew = 1;
    return e;
}

hEnt *h_addEnt_(hTab *tab, const char *key, int *isNew) {
    return addEnt(tab, key, isNew, true);
}

// Uses the table as one list: with size 1 every key falls into bucket 0, and growth is off to keep
// it so. Use it from the first entry on, since entries in other buckets would no longer be
// reached.
hEnt *lh_addEnt_(hTab *tab, const char *key, int *isNew) {
    if (tab && tab->size > 1) tab->size = 1;
    return addEnt(tab, key, isNew, false);
}

hEnt *h_getEnt_(hTab *tab, const char *key) {
    if (!tab || tab->numEnts == 0 || !key || !tab->slotPtr) return nullptr;
    return findInBucket(bucketOf(tab, key), key);
}

// The key is stored as unsigned decimal text, so -1 becomes "18446744073709551615".
// h_getEntByNumber must use the same format to find it.
hEnt *h_addEntByNumber(hTab *tab, int64_t key, int *isNew) {
    char buf[64];
    snprintf(buf, sizeof buf, "%llu", (unsigned long long)key);
    return h_addEnt_(tab, buf, isNew);
}

hEnt *h_getEntByNumber(hTab *tab, int64_t key) {
    char buf[64];
    snprintf(buf, sizeof buf, "%llu", (unsigned long long)key);
    return h_getEnt_(tab, buf);
}

// ent must belong to tab, as the count is lowered without a check. With freeData false the data
// stays with the caller, who must have fetched the pointer before, because the entry itself is
// freed.
static void removeEnt(hTab *tab, hEnt *ent, bool freeData) {
    if (!tab || !ent) return;
    remList_(&ent->links);
    tab->free(ent->keyname);
    if (freeData && ent->hData) tab->free(ent->hData);
    tab->free(ent);
    tab->numEnts--;
}

void h_delEnt_(hTab *tab, hEnt *ent) {
    removeEnt(tab, ent, true);
}

void h_rmEnt_(hTab *tab, hEnt *ent) {
    removeEnt(tab, ent, false);
}

void h_delRef_(hTab *tab, hEnt *ent) {
    removeEnt(tab, ent, false);
}

// The release argument decides about the data: null frees it with the table's own free,
// HTAB_KEEP_DATA leaves it alone, and any other function is called for each non-null item.
// Afterwards the table has no slots and must be initialised again before entries can be added.
void h_freeTab_(hTab *tab, void (*release)(void *)) {
    if (!tab || !tab->slotPtr) return;
    for (int i = 0; i < tab->size; i++) {
        hLinks *head = &tab->slotPtr[i];
        while (head->bwPtr != head) {
            hEnt *e = (hEnt *)head->bwPtr;
            remList_(&e->links);
            tab->free(e->keyname);
            if (e->hData) {
                if (!release) {
                    tab->free(e->hData);
                    e->hData = nullptr;
                } else if (release != HTAB_KEEP_DATA) {
                    release(e->hData);
                }
            }
            tab->free(e);
        }
    }
    tab->free(tab->slotPtr);
    tab->slotPtr = nullptr;
    tab->numEnts = 0;
    tab->size = 0;
}

void h_delTab_(hTab *tab) {
    h_freeTab_(tab, nullptr);
}

void h_freeRefTab_(hTab *tab) {
    if (!tab) return;
    h_freeTab_(tab, HTAB_KEEP_DATA);
    tab->slotPtr = nullptr;
    tab->numEnts = 0;
    tab->size = 0;
}

// Merges src into an existing table or creates one when *dst is null. Without a copy function both
// tables point to the same data, so just one of them may free it. An entry that cannot be
// allocated is skipped and the copy goes on.
void h_dupTab_(hTab **dst, hTab *src, void *(*copy)(void *)) {
    if (!dst || !src) return;
    if (!*dst) {
        hTab *t = (hTab *)src->calloc(1, sizeof(hTab));
        if (!t) return;
        h_initTab2_(t, 0, src->calloc, src->malloc, src->free, src->hstrdup);
        *dst = t;
    }
    hTab *d = *dst;
    sTab cur;
    for (hEnt *e = h_firstEnt_(src, &cur); e; e = h_nextEnt_(&cur)) {
        int isNew = 0;
        hEnt *n = h_addEnt_(d, e->keyname, &isNew);
        if (!n) continue;
        // The key was already in the target, so its former data is released before the pointer is
        // replaced.
        if (!isNew && n->hData) d->free(n->hData);
        n->hData = copy ? (int *)copy(e->hData) : e->hData;
    }
}

// Sets up the cursor and fetches the first entry. Do not add entries during a walk: growth
// replaces the slot array and relinks the entries under the cursor.
hEnt *h_firstEnt_(hTab *tab, sTab *cursor) {
    if (!cursor) return nullptr;
    cursor->tabPtr = tab;
    cursor->nIndex = 0;
    cursor->hEntPtr = nullptr;
    cursor->hList = nullptr;
    if (!tab || !tab->slotPtr) return nullptr;
    return h_nextEnt_(cursor);
}

hEnt *h_nextEnt_(sTab *cursor) {
    if (!cursor || !cursor->tabPtr || !cursor->tabPtr->slotPtr) return nullptr;
    if (cursor->hEntPtr && (hLinks *)cursor->hEntPtr != cursor->hList) {
        hEnt *e = cursor->hEntPtr;
        // The cursor already holds the successor when an entry is handed out, so the caller may
        // delete the entry just received, but not the one after it.
        cursor->hEntPtr = (hEnt *)e->links.bwPtr;
        return e;
    }
    hTab *tab = cursor->tabPtr;
    // The stored successor was the bucket head, or the walk has just begun, so the next non-empty
    // bucket is looked up. nIndex is already one past the bucket in use.
    while (cursor->nIndex < tab->size) {
        hLinks *head = &tab->slotPtr[cursor->nIndex++];
        if (head->bwPtr == head) continue;
        cursor->hList = head;
        hEnt *e = (hEnt *)head->bwPtr;
        cursor->hEntPtr = (hEnt *)e->links.bwPtr;
        return e;
    }
    return nullptr;
}

int h_TabEmpty_(hTab *tab) {
    return !tab || tab->numEnts == 0 ? 1 : 0;
}

int h_tabReady_(hTab *tab) {
    return tab && tab->slotPtr ? 1 : 0;
}
