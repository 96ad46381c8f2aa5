/* Bit sets.
 *
 * TQ_BITSET is a small growable set of non-negative integers.  TQ_BITSET_T
 * is a set of objects: a mask plus two functions that map an object to its
 * index and back, with iterators, set operations and observers told when
 * members enter; it reports through bitseterrno.  In both, bit i lies in
 * 32-bit word i / 32 at position i % 32 from the least significant bit. */
#ifndef TQ_LIB_BITSET_H
#define TQ_LIB_BITSET_H

#include <stdint.h>

#include "base/lib/list.h"

/* ---- TQ_BITSET ---- */

typedef struct {
    uint32_t *bitmask;
    unsigned int width; /* words; indexes 0 to 32 * width - 1 */
} TQ_BITSET;

/* 2048 bits for a size of 0 or less; null with tqerrno TQE_MALLOC. */
TQ_BITSET *newTQBitSet(int nbits);
void freeTQBitSet(TQ_BITSET *set);
int tqBitIsSet(TQ_BITSET *set, int index);
/* Grows the mask to (index + 31) / 32 + 2 words when the index lies
 * beyond it; -1 for a negative index or when storage cannot be had. */
int tqAddBit(TQ_BITSET *set, int index);
void tqRemoveBit(TQ_BITSET *set, int index);
void tqZeroBitSet(TQ_BITSET *set);

/* ---- TQ_BITSET_T ---- */

/* The object's index (negative: it has none), and the member at an index
 * (null: failure).  Without them the object pointer's low 32 bits are the
 * index and the index itself is handed out as the element. */
typedef int (*TQ_BITSET_INDEX_FUNC_T)(void *object);
typedef void *(*TQ_BITSET_OBJECT_FUNC_T)(int index);

typedef struct _tqBitset {
    char *setDescription;
    uint32_t *bitmask;
    unsigned int setSize;  /* bits: 32 * setWidth */
    unsigned int setWidth; /* words */
    unsigned int setNumElements;
    int allowObservers;
    LIST_T *observers;
    TQ_BITSET_INDEX_FUNC_T getIndexByObject;
    TQ_BITSET_OBJECT_FUNC_T getObjectByIndex;
} TQ_BITSET_T;

typedef struct {
    TQ_BITSET_T *cur;
    unsigned int setCurrentBit; /* the next bit to look at */
    unsigned int setSize;       /* the set's size when attached */
} TQ_BITSET_ITERATOR_T;

typedef enum : int {
    TQ_BITSET_EVENT_ENTER = 0,
    TQ_BITSET_EVENT_LEAVE = 1,
    TQ_BITSET_EVENT_NULL = 2
} TQ_BITSET_EVENT_TYPE_T;

typedef struct _bitsetEvent {
    TQ_BITSET_EVENT_TYPE_T type;
    void *entry; /* the object */
} TQ_BITSET_EVENT_T;

typedef int (*TQ_BITSET_SELECT_OP_T)(void *extra, TQ_BITSET_EVENT_T *event);
typedef int (*TQ_BITSET_EVENT_CALLBACK_FUNC_T)(TQ_BITSET_T *set, void *extra, TQ_BITSET_EVENT_T *event);
/* The member's text for setCat; null passes it over. */
typedef char *(*TQ_BITSET_CAT_FUNC_T)(void *element, void *hint);

typedef struct _bitsetObserver {
    struct _bitsetObserver *forw;
    struct _bitsetObserver *back;
    char *name;
    TQ_BITSET_T *set;
    void *extra;
    TQ_BITSET_SELECT_OP_T select;
    TQ_BITSET_EVENT_CALLBACK_FUNC_T enter;
    TQ_BITSET_EVENT_CALLBACK_FUNC_T leave_;
} TQ_BITSET_OBSERVER_T;

enum bitsetErrno {
    BITSET_ERR_NOERR = 0,
    BITSET_ERR_BADARG = 1,
    BITSET_ERR_EMPTY = 2,
    BITSET_ERR_NOMEM = 3,
    BITSET_ERR_FUNC = 4,     /* a mapping function failed */
    BITSET_ERR_ISMEMBER = 5, /* the object is already a member */
    BITSET_ERR_OPERATION = 6,
    BITSET_ERR_PERMISSION = 7, /* observers not allowed on the set */
    BITSET_ERR_LAST = 8
};
extern int bitseterrno;

/* Operation codes of setOperate. */
#define SET_UNION 0
#define SET_INTERSECT 1
#define SET_XOR 2
#define SET_COPY 5

/* Life and members. */
TQ_BITSET_T *setCreate(int size, TQ_BITSET_INDEX_FUNC_T indexFunc, TQ_BITSET_OBJECT_FUNC_T objectFunc,
                       const char *name);
TQ_BITSET_T *simpleSetCreate(int size, const char *name);
void setResetFunc(TQ_BITSET_T *set, TQ_BITSET_INDEX_FUNC_T indexFunc, TQ_BITSET_OBJECT_FUNC_T objectFunc);
int setDestroy(TQ_BITSET_T *set);
/* The copy starts without observers. */
TQ_BITSET_T *setDup(TQ_BITSET_T *set);
int setAddElement(TQ_BITSET_T *set, void *object);
int setRemoveElement(TQ_BITSET_T *set, void *object);
int setIsMember(TQ_BITSET_T *set, void *object);
/* 0 (after a warning) for an index outside the mask. */
int setTestValue(TQ_BITSET_T *set, int index);
int setClear(TQ_BITSET_T *set);
int setGetNumElements(TQ_BITSET_T *set);
int getNum1BitsInWord(uint32_t *word);
/* Grows the mask to words + 2 words; a mask already that wide stays. */
TQ_BITSET_T *setEnlarge(TQ_BITSET_T *set, unsigned int words);

/* Comparisons and operations. */
void setOperate(TQ_BITSET_T *dst, TQ_BITSET_T *src, int op);
int setIsOverlap(TQ_BITSET_T *a, TQ_BITSET_T *b);
int setIsEqual(TQ_BITSET_T *a, TQ_BITSET_T *b);
void setCat(TQ_BITSET_T *set, char *buf, int size, TQ_BITSET_CAT_FUNC_T cat, void *hint);
int setDumpSet(TQ_BITSET_T *set, const char *caller);

/* Iterators. */
TQ_BITSET_ITERATOR_T *setIteratorCreate(TQ_BITSET_T *set);
int setIteratorAttach(TQ_BITSET_ITERATOR_T *iter, TQ_BITSET_T *set, const char *caller);
/* The next member, or null at the end (so index 0 of a set without
 * mapping functions reads as the end). */
void *setIteratorGetNextElement(TQ_BITSET_ITERATOR_T *iter);
void *setIteratorBegin(TQ_BITSET_ITERATOR_T *iter);
int setIteratorIsEndOfSet(TQ_BITSET_ITERATOR_T *iter);
void setIteratorDetach(TQ_BITSET_ITERATOR_T *iter);
/* Destroys the attached set as well. */
void setIteratorDestroy(TQ_BITSET_ITERATOR_T *iter);

/* Observers. */
int setAllowObservers(TQ_BITSET_T *set);
/* After select come pairs (TQ_BITSET_EVENT_TYPE_T,
 * TQ_BITSET_EVENT_CALLBACK_FUNC_T) ended by TQ_BITSET_EVENT_NULL. */
TQ_BITSET_OBSERVER_T *setObserverCreate(const char *name, void *extra, TQ_BITSET_SELECT_OP_T select, ...);
int setObserverAttach(TQ_BITSET_OBSERVER_T *observer, TQ_BITSET_T *set);
int setNotifyObservers(TQ_BITSET_T *set, TQ_BITSET_EVENT_T *event);
void observerDestroy(TQ_BITSET_OBSERVER_T *observer);
void setDestoryObserverEnt(TQ_BITSET_OBSERVER_T *observer);

/* "<catalogue number> : <text>" of an error number, in a static buffer. */
char *setPerror(int errnum);

#endif
