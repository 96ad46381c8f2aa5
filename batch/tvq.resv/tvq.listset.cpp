/* The sorted integer set of the calendar code (see listset.h). */
#include "batch/tvq.resv/listset.h"

#include <stdlib.h>

// Released nodes wait here for reuse by listSetAlloc; only collectFreeSet returns them to the
// heap. The list is shared by all sets and has no lock.
static struct listSet *FreeSet = nullptr;

// A reused node still carries its old value and link, so both are set here.
struct listSet *listSetAlloc(long value) {
    struct listSet *node = FreeSet;
    if (node) {
        FreeSet = node->next;
    } else {
        node = static_cast<struct listSet *>(calloc(1, sizeof *node));
        if (!node) return nullptr;
    }
    node->elem = value;
    node->next = nullptr;
    return node;
}

// Takes the whole chain from set onwards and puts it in front of FreeSet. Freeing the same set
// twice could tie FreeSet into a loop.
void listSetFree(struct listSet *set) {
    if (!set) return;
    struct listSet *tail = set;
    while (tail->next)
        tail = tail->next;
    tail->next = FreeSet;
    FreeSet = set;
}

void collectFreeSet(void) {
    while (FreeSet) {
        struct listSet *next = FreeSet->next;
        free(FreeSet);
        FreeSet = next;
    }
}

int listSetMember(long value, struct listSet *set) {
    for (; set; set = set->next)
        if (set->elem == value) return 1;
    return 0;
}

struct listSet *listSetInsert(long value, struct listSet *set) {
    // A value already present leaves the set unchanged.
    if (listSetMember(value, set)) return set;
    struct listSet *node = listSetAlloc(value);
    // The caller still owns the old set when this returns null.
    if (!node) return nullptr;
    if (!set || value < set->elem) {
        node->next = set;
        return node;
    }
    struct listSet *at = set;
    // Stops at the last smaller element: inserting 5 into 3, 7 stops at 3 and gives 3, 5, 7.
    while (at->next && at->next->elem < value)
        at = at->next;
    node->next = at->next;
    at->next = node;
    return set;
}

struct listSet *listSetDel(long value, struct listSet *set) {
    // Pointing at the link rather than the node lets the head be removed like any other element.
    struct listSet **link = &set;
    for (; *link; link = &(*link)->next) {
        if ((*link)->elem != value) continue;
        struct listSet *gone = *link;
        *link = gone->next;
        // Without this cut listSetFree would take the rest of the set too.
        gone->next = nullptr;
        listSetFree(gone);
        break;
    }
    return set;
}

// Null means an empty set as well as lack of memory.
struct listSet *listSetDuplicate(struct listSet *set) {
    struct listSet *head = nullptr, **tail = &head;
    for (; set; set = set->next) {
        struct listSet *node = listSetAlloc(set->elem);
        if (!node) {
            listSetFree(head);
            return nullptr;
        }
        *tail = node;
        tail = &node->next;
    }
    return head;
}

struct listSet *listSetUnion(struct listSet *set1, struct listSet *set2) {
    // A dummy head spares a special case for the first node; its value never reaches the result.
    // The nodes of both sets are relinked, so neither may be used afterwards, and both are freed
    // if this allocation fails.
    struct listSet *head = listSetAlloc(-1);
    if (!head) {
        listSetFree(set1);
        listSetFree(set2);
        return nullptr;
    }
    struct listSet *tail = head;
    while (set1 && set2) {
        if (set2->elem < set1->elem) {
            tail->next = set2;
            set2 = set2->next;
        } else {
            tail->next = set1;
            set1 = set1->next;
        }
        tail = tail->next;
    }
    tail->next = set1 ? set1 : set2;
    struct listSet *result = head->next;
    // Detached first, or the result would be freed with the dummy.
    head->next = nullptr;
    listSetFree(head);
    return result;
}

/* Unlinks every node marked -1 into FreeSet; the new head. */
static struct listSet *dropMarked(struct listSet *set) {
    struct listSet **link = &set;
    while (*link) {
        if ((*link)->elem == -1) {
            struct listSet *gone = *link;
            *link = gone->next;
            gone->next = nullptr;
            listSetFree(gone);
        } else {
            link = &(*link)->next;
        }
    }
    return set;
}

// Consumes both sets. Since -1 marks the nodes to drop, it cannot be an element. For 1, 3, 5 and
// 3, 4 the 1 is marked, 3 matches, 4 is skipped and 5 is marked, leaving 3.
struct listSet *listSetIntersect(struct listSet *set1, struct listSet *set2) {
    struct listSet *a = set1, *b = set2;
    while (a) {
        if (b && a->elem == b->elem) {
            a = a->next;
            b = b->next;
        } else if (b && b->elem < a->elem) {
            b = b->next;
        } else {
            a->elem = -1;
            a = a->next;
        }
    }
    listSetFree(set2);
    return dropMarked(set1);
}

// Consumes both sets and uses the same mark: 1, 3, 5 less 3, 4 leaves 1, 5.
struct listSet *listSetSub(struct listSet *set1, struct listSet *set2) {
    if (!set1) {
        listSetFree(set2);
        return nullptr;
    }
    struct listSet *a = set1, *b = set2;
    while (a && b) {
        if (a->elem < b->elem) {
            a = a->next;
        } else if (a->elem == b->elem) {
            a->elem = -1;
            a = a->next;
            b = b->next;
        } else {
            b = b->next;
        }
    }
    listSetFree(set2);
    return dropMarked(set1);
}

struct listSet *listSetSelect(long low, long high, struct listSet *set) {
    if (low > high) {
        listSetFree(set);
        return nullptr;
    }
    // before ends as the last node below low, last as the last one not above high. For 2, 4, 6, 8
    // with 3 to 6 they are 2 and 6, and 4, 6 is kept.
    struct listSet *before = nullptr, *last = nullptr;
    for (struct listSet *n = set; n; n = n->next) {
        if (n->elem < low) before = n;
        if (n->elem <= high) last = n;
    }
    // When both are the same node, nothing lies between low and high.
    if (!last || (before && before == last)) {
        listSetFree(set);
        return nullptr;
    }
    struct listSet *after = last->next;
    last->next = nullptr;
    listSetFree(after);
    struct listSet *result = set;
    if (before) {
        result = before->next;
        // Cut here so that only the leading part is freed.
        before->next = nullptr;
        listSetFree(set);
    }
    return result;
}

// k counts from 1. A result of 0 can mean that there is no such element.
int listSetGetEle(int k, struct listSet *set) {
    if (k < 1) return 0;
    for (int i = 1; set; set = set->next, i++)
        if (i == k) return (int)set->elem;
    return 0;
}

int listSetNumEle(struct listSet *set) {
    int n = 0;
    for (; set; set = set->next)
        n++;
    return n;
}

// Compares position by position, which relies on both sets being sorted.
int listSetEqual(struct listSet *set1, struct listSet *set2) {
    for (; set1 && set2; set1 = set1->next, set2 = set2->next)
        if (set1->elem != set2->elem) return 0;
    return set1 == nullptr && set2 == nullptr;
}

struct listSetIterator *listSetIteratorCreate(void) {
    return static_cast<struct listSetIterator *>(calloc(1, sizeof(struct listSetIterator)));
}

void listSetIteratorAttach(struct listSet *set, struct listSetIterator *iter) {
    if (iter) iter->pos = set;
}

// Returns the current element and moves on, without rewinding; to start over, attach the set
// again. The pointer leads into the set's own node and is good only while that node stays in the
// set.
long *listSetIteratorBegin(struct listSetIterator *iter) {
    if (!iter || !iter->pos) return nullptr;
    long *e = &iter->pos->elem;
    iter->pos = iter->pos->next;
    return e;
}

long *listSetIteratorGetNext(struct listSetIterator *iter) {
    return listSetIteratorBegin(iter);
}

// Matches the null that the other two return when the elements run out.
long *listSetIteratorEnd(struct listSetIterator *) {
    return nullptr;
}

void listSetIteratorDetach(struct listSetIterator *iter) {
    if (iter) iter->pos = nullptr;
}

// The set is only borrowed and is not freed.
void listSetIteratorDestroy(struct listSetIterator *iter) {
    listSetIteratorDetach(iter);
    free(iter);
}
