/* listSet: an ascending singly linked list of long integers (packed dates
 * of the calendar code).  Nodes are recycled through one process-wide free
 * list, FreeSet, so the many short-lived sets of a calendar evaluation cost
 * few allocations; only collectFreeSet gives nodes back to the system.
 *
 * Most operations consume their arguments and return the head of the
 * result.  Intersect and Sub mark nodes for removal with -1, so the sets
 * they handle hold non-negative elements.  Single-threaded use only. */
#ifndef LISTSET_H
#define LISTSET_H

struct listSet {
    long elem;
    struct listSet *next;
};

struct listSetIterator {
    struct listSet *pos;
};

/* A node holding value (next NULL), from FreeSet when it has one; NULL
 * when no memory. */
struct listSet *listSetAlloc(long value);
/* Puts every node of set at the head of FreeSet; NULL accepted. */
void listSetFree(struct listSet *set);
/* Gives every node of FreeSet back to the system. */
void collectFreeSet(void);

int listSetMember(long value, struct listSet *set);
/* set with value in its place (unchanged when present); NULL when no node
 * can be had. */
struct listSet *listSetInsert(long value, struct listSet *set);
/* set without the first node holding value. */
struct listSet *listSetDel(long value, struct listSet *set);
/* A new copy; NULL (nothing left allocated) when out of memory. */
struct listSet *listSetDuplicate(struct listSet *set);
/* Merge of both (duplicates kept, set1's first); both freed and NULL when
 * the merge's head node cannot be had. */
struct listSet *listSetUnion(struct listSet *set1, struct listSet *set2);
/* set1 reduced to the elements also in set2; set2 is freed. */
struct listSet *listSetIntersect(struct listSet *set1, struct listSet *set2);
/* set1 without the elements of set2; set2 is freed. */
struct listSet *listSetSub(struct listSet *set1, struct listSet *set2);
/* The elements from low to high; the others are freed.  NULL (set freed)
 * when low > high or nothing remains. */
struct listSet *listSetSelect(long low, long high, struct listSet *set);
/* The k-th element counted from 1; 0 when there is none. */
int listSetGetEle(int k, struct listSet *set);
int listSetNumEle(struct listSet *set);
/* 1 when both hold the same elements in the same order. */
int listSetEqual(struct listSet *set1, struct listSet *set2);

struct listSetIterator *listSetIteratorCreate(void);
void listSetIteratorAttach(struct listSet *set, struct listSetIterator *iter);
/* The current node's element, moving on; the set must not be empty. */
long *listSetIteratorBegin(struct listSetIterator *iter);
/* As Begin, but NULL at the end. */
long *listSetIteratorGetNext(struct listSetIterator *iter);
long *listSetIteratorEnd(struct listSetIterator *iter);
void listSetIteratorDetach(struct listSetIterator *iter);
void listSetIteratorDestroy(struct listSetIterator *iter);

#endif
