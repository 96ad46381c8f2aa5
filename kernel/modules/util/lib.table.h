/* hTab: a table from NUL-terminated string keys to one opaque data pointer
 * per key, with chained buckets (circular doubly linked), prime bucket
 * counts and growth to the next prime when the load reaches 1.5.
 *
 * The table record lives in the caller's storage; the table owns its bucket
 * array, its entries and its copies of the keys.  What happens to the data
 * pointers is chosen at each removal or release.  Nothing is locked and no
 * operation reports an error. */
#ifndef TQ_LIB_TABLE_H
#define TQ_LIB_TABLE_H

#include <stddef.h>
#include <stdint.h>

/* One link of a circular doubly linked chain; an empty chain is a head
 * whose two pointers point to itself. */
typedef struct hLinks {
    struct hLinks *fwPtr;
    struct hLinks *bwPtr;
} hLinks;

/* One entry; links first, so an entry pointer is a link pointer. */
typedef struct hEnt {
    hLinks links;
    int *hData;    /* the caller's data, null in a new entry */
    char *keyname; /* the table's own copy of the key */
} hEnt;

typedef void *(*calloc_t)(size_t, size_t);
typedef void *(*malloc_t)(size_t);
typedef void (*free_t)(void *);
typedef char *(*strdup_t)(const char *);

typedef struct hTab {
    hLinks *slotPtr; /* size bucket heads; null before init and after release */
    int numEnts;
    int size;
    calloc_t calloc; /* only used when h_dupTab_ creates a table */
    malloc_t malloc; /* bucket array and entries */
    free_t free;     /* everything the table allocated, and freed data */
    strdup_t hstrdup;
} hTab;

/* Walk cursor, in the caller's storage. */
typedef struct sTab {
    hTab *tabPtr;
    int nIndex;    /* next bucket to scan */
    hEnt *hEntPtr; /* entry handed out on the next step */
    hLinks *hList; /* head of the bucket being walked */
} sTab;

/* Release function value of h_freeTab_ that leaves the data alone. */
#define HTAB_KEEP_DATA ((void (*)(void *))1)

/* Chain primitives; all ignore null pointers. */
void initList_(hLinks *head);
void insList_(hLinks *elem, hLinks *dest); /* elem goes just before dest */
void remList_(hLinks *elem);

void h_initTab_(hTab *tab, int hint);
void h_initTab2_(hTab *tab, int hint, calloc_t c, malloc_t m, free_t f, strdup_t d);
hEnt *h_addEnt_(hTab *tab, const char *key, int *isNew);
hEnt *lh_addEnt_(hTab *tab, const char *key, int *isNew);
hEnt *h_getEnt_(hTab *tab, const char *key);
hEnt *h_addEntByNumber(hTab *tab, int64_t key, int *isNew);
hEnt *h_getEntByNumber(hTab *tab, int64_t key);
void h_delEnt_(hTab *tab, hEnt *ent); /* frees the data too */
void h_rmEnt_(hTab *tab, hEnt *ent);  /* keeps the data */
void h_delRef_(hTab *tab, hEnt *ent); /* keeps the data */
/* release: null frees data with the table's free; HTAB_KEEP_DATA keeps it;
 * otherwise it is called on each non-null data pointer. */
void h_freeTab_(hTab *tab, void (*release)(void *));
void h_delTab_(hTab *tab);
void h_freeRefTab_(hTab *tab);
/* Copies every key of src into *dst (creating *dst when it is null); the new
 * data is copy(src data), or the src data pointer itself without copy. */
void h_dupTab_(hTab **dst, hTab *src, void *(*copy)(void *));
hEnt *h_firstEnt_(hTab *tab, sTab *cursor);
hEnt *h_nextEnt_(sTab *cursor);
int h_TabEmpty_(hTab *tab);
int h_tabReady_(hTab *tab);

/* Hash of a key (djb2 over signed chars) and the bucket count for a hint;
 * exposed for the tests of the bucket layout. */
unsigned int getAddr(const char *key);
int nextHTabSize(int hint);

#endif
