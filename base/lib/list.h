/* Named, circular, doubly linked intrusive lists with iterators and
 * observers.
 *
 * Every entry record begins with a LIST_ENTRY_T; the list head begins with
 * the same two links, so the list is the sentinel of its own circle: the
 * first entry's back and the last entry's forw point at the list itself.
 * Observers attached to a list that allows them are told when entries enter
 * or leave.  Every operation checks its pointer arguments, logs a refusal at
 * LOG_ERR and sets listerrno; none aborts.  Nothing here is locked. */
#ifndef TQ_LIST_H
#define TQ_LIST_H

#include <stdio.h>

/* ---- Records ---- */

typedef struct _listEntry {
    struct _listEntry *forw; /* next entry, or the list after the last */
    struct _listEntry *back; /* previous entry, or the list before the first */
} LIST_ENTRY_T;

typedef struct _list LIST_T;

/* Of type int, so that an event of any other number can be told and refused. */
typedef enum _listEventType : int {
    LIST_EVENT_ENTER = 0,
    LIST_EVENT_LEAVE = 1,
    LIST_EVENT_NULL = 2 /* ends the pairs given to listObserverCreate */
} LIST_EVENT_TYPE_T;

typedef struct _listEvent {
    LIST_EVENT_TYPE_T type;
    LIST_ENTRY_T *entry; /* null when a whole list was moved */
} LIST_EVENT_T;

/* Observer filter: 0 means the observer is not told of the event. */
typedef int (*LIST_ENTRY_SELECT_OP_T)(void *extra, LIST_EVENT_T *event);
typedef int (*LIST_EVENT_CALLBACK_FUNC_T)(LIST_T *list, void *extra, LIST_EVENT_T *event);

struct _list {
    LIST_ENTRY_T *forw; /* first entry; the list itself when empty */
    LIST_ENTRY_T *back; /* last entry; the list itself when empty */
    char *name;         /* copy of the name given at creation */
    int numEnts;
    int allowObservers;
    LIST_T *observers; /* "Observer list", made when observers are first allowed */
};

typedef struct _listIterator {
    char *name;
    LIST_T *list;
    LIST_ENTRY_T *curEnt; /* the list itself means the end */
} LIST_ITERATOR_T;

typedef struct _listObserver {
    struct _listObserver *forw; /* links in the list's observer list */
    struct _listObserver *back;
    char *name;
    LIST_T *list; /* the list observed, set while attached */
    void *extra;  /* handed to the observer's functions */
    LIST_ENTRY_SELECT_OP_T select;
    LIST_EVENT_CALLBACK_FUNC_T enter;
    LIST_EVENT_CALLBACK_FUNC_T leave_;
} LIST_OBSERVER_T;

/* Function slots. */
typedef void (*LIST_ENTRY_DESTROY_FUNC_T)(LIST_ENTRY_T *entry);
/* 1 when the entry matches the subject. */
typedef int (*LIST_ENTRY_EQUALITY_OP_T)(void *entry, void *subject, int hint);
/* Non-zero stops listProcessAllEntries; the entry may be unlinked or freed. */
typedef int (*LIST_ENTRY_PROCESS_FUNC_T)(LIST_ENTRY_T *entry);
/* qsort comparison: both arguments point at entry pointers. */
typedef int (*LIST_ENTRY_COMPARE_FUNC_T)(const void *a, const void *b);
/* A fresh copy of the entry, or null. */
typedef LIST_ENTRY_T *(*LIST_ENTRY_DUP_FUNC_T)(LIST_ENTRY_T *entry);
/* Stores the i-th visited entry into the caller's vector. */
typedef void (*LIST_ENTRY_STORE_FUNC_T)(void *vector, int i, LIST_ENTRY_T *entry);
typedef void (*LIST_ENTRY_DISPLAY_FUNC_T)(LIST_ENTRY_T *entry, FILE *fp);
/* The entry's text for listCat; null passes the entry over. */
typedef char *(*LIST_ENTRY_CAT_FUNC_T)(LIST_ENTRY_T *entry, void *hint);

/* Walk directions of list2Vector, listDisplay and listCat: bit 2 starts at
 * the last entry; 0 or bit 1 walks forwards, anything else backwards. */
#define LIST_TRAVERSE_FORWARD 0x1
#define LIST_TRAVERSE_BACKWARD 0x2

/* ---- Errors ---- */

enum listErrno {
    LIST_ERR_NOERR = 0,
    LIST_ERR_BADARG = 1,
    LIST_ERR_NOMEM = 2,
    LIST_ERR_PERMISSION = 3, /* observers not allowed on the list */
    LIST_ERR_LAST = 4
};
extern int listerrno;

/* The base library's message buffer, into which callers write the text of
 * a failure they report later. */
#define TQ_ERRMSG_LEN 4096
extern char errMsg[TQ_ERRMSG_LEN];

/* ---- Lists ---- */

LIST_T *listCreate(const char *name);
void listInit(LIST_T *list);
void listHeaderDestroy(LIST_T *list);
void listDestroy(LIST_T *list, LIST_ENTRY_DESTROY_FUNC_T destroy);
void listDestroyAllEntries(LIST_T *list, LIST_ENTRY_DESTROY_FUNC_T destroy);
void listRemoveAllEntries(LIST_T *list);
int listAllowObservers(LIST_T *list);
LIST_ENTRY_T *listGetFrontEntry(LIST_T *list);
LIST_ENTRY_T *listGetBackEntry(LIST_T *list);
/* The list itself as successor inserts at the back. */
int listInsertEntryBefore(LIST_T *list, LIST_ENTRY_T *succ, LIST_ENTRY_T *entry);
int listInsertEntryAfter(LIST_T *list, LIST_ENTRY_T *pred, LIST_ENTRY_T *entry);
int listInsertEntryAtFront(LIST_T *list, LIST_ENTRY_T *entry);
int listInsertEntryAtBack(LIST_T *list, LIST_ENTRY_T *entry);
/* Unlinks an entry whose links are both set; the entry's own links keep
 * their values, so a walk may step on from a removed entry. */
void listRemoveEntry(LIST_T *list, LIST_ENTRY_T *entry);
LIST_ENTRY_T *listSearchEntry(LIST_T *list, void *subject, LIST_ENTRY_EQUALITY_OP_T equal, int hint);
void listProcessAllEntries(LIST_T *list, LIST_ENTRY_PROCESS_FUNC_T proc);
int listSort(LIST_T *list, LIST_ENTRY_COMPARE_FUNC_T compare);
/* Move every entry of list2 behind pred (an entry of the non-empty list1),
 * or to the back of list1; list2 is left empty. */
void listInsertListAfter(LIST_T *list1, LIST_ENTRY_T *pred, LIST_T *list2);
void listLinkTogether(LIST_T *list1, LIST_T *list2);
/* Copies: byte copies of entrySize bytes, or made by dup. */
LIST_T *listDup(LIST_T *list, int entrySize);
LIST_T *listDup_Custom(LIST_T *list, LIST_ENTRY_DUP_FUNC_T dup, LIST_ENTRY_DESTROY_FUNC_T destroy);
/* vector must have room for numEnts pointers (without a store function). */
void list2Vector(LIST_T *list, int direction, void *vector, LIST_ENTRY_STORE_FUNC_T store);
void listDisplay(LIST_T *list, int direction, LIST_ENTRY_DISPLAY_FUNC_T display, FILE *fp);
/* The entries' texts joined into buf (size bytes with the terminator); a
 * text that does not fit ends the walk with what was joined so far. */
void listCat(LIST_T *list, int direction, char *buf, int size, LIST_ENTRY_CAT_FUNC_T cat, void *hint);
void listDump(LIST_T *list);

/* ---- Iterators ---- */

LIST_ITERATOR_T *listIteratorCreate(const char *name);
void listIteratorDestroy(LIST_ITERATOR_T *iter);
int listIteratorAttach(LIST_ITERATOR_T *iter, LIST_T *list);
void listIteratorDetach(LIST_ITERATOR_T *iter);
LIST_ENTRY_T *listIteratorGetCurEntry(LIST_ITERATOR_T *iter);
/* One step; *next gets the new current entry, or null at the end. */
void listIteratorNext(LIST_ITERATOR_T *iter, LIST_ENTRY_T **next);
void listIteratorPrev(LIST_ITERATOR_T *iter, LIST_ENTRY_T **prev);
int listIteratorIsEndOfList(LIST_ITERATOR_T *iter);
/* With check set, an entry that is not in the list is refused (-1). */
int listIteratorSetCurEntry(LIST_ITERATOR_T *iter, LIST_ENTRY_T *entry, int check);
LIST_T *listIteratorGetSubjectList(LIST_ITERATOR_T *iter);

/* ---- Observers ---- */

/* After select come pairs (LIST_EVENT_TYPE_T, LIST_EVENT_CALLBACK_FUNC_T)
 * ended by LIST_EVENT_NULL. */
LIST_OBSERVER_T *listObserverCreate(const char *name, void *extra, LIST_ENTRY_SELECT_OP_T select, ...);
/* Detaches the observer when it is still attached, then frees it. */
void listObserverDestroy(LIST_OBSERVER_T *observer);
int listObserverAttach(LIST_OBSERVER_T *observer, LIST_T *list);
void listObserverDetach(LIST_OBSERVER_T *observer, LIST_T *list);
int listNotifyObservers(LIST_T *list, LIST_EVENT_T *event);

/* ---- Error texts ---- */

char *listStrError(int errnum);
void listPError(const char *prefix);

/* ---- The older chain ---- */

struct listEntry {
    struct listEntry *forw;
    struct listEntry *back;
    int entryData;
};

struct listEntry *mkListHeader(void);
/* Links entry in before link (before the header: at the back). */
void inList(struct listEntry *link, struct listEntry *entry);
void offList(struct listEntry *entry);

#endif
