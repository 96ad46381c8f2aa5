/* A FIFO of data pointers with search by a compare function.
 *
 * The queue owns its entries and, through its destroy function, their data.
 * Every change and every walk happens under the queue's recursive mutex,
 * which each linked entry carries too, so an entry can be unlinked given
 * only the entry; functions called under the lock (compare, iteration) may
 * use the same queue again.  An entry that is in no queue has null links
 * and lock.  Failures: -1 with tqerrno TQE_MALLOC, or TQE_MSG_SYS for a
 * queue without its sentinel. */
#ifndef TQ_LIB_QUEUE_H
#define TQ_LIB_QUEUE_H

#include <pthread.h>

typedef struct tqQueueEntry {
    struct tqQueueEntry *forw; /* next entry, the sentinel after the last; null while unlinked */
    struct tqQueueEntry *back;
    void *data;
    pthread_mutex_t *lock; /* the queue's mutex while linked */
} tqQueueEntry;

/* 0 when data matches key.  tqQueueSort_ hands it two entries instead. */
typedef int (*tqQueueCompare_t)(void *key, void *data, int hint);
typedef void (*tqQueueDestroy_t)(void *data);

typedef struct tqQueue {
    tqQueueEntry *head; /* sentinel of the circle; owns the mutex */
    tqQueueCompare_t compare;
    tqQueueDestroy_t destroy;
} tqQueue;

/* A null destroy function becomes free. */
int tqQueueInit_(tqQueue **queue, tqQueueCompare_t compare, tqQueueDestroy_t destroy);
/* A null destroy function stays null: the data are never released. */
int tqQueueInit2_(tqQueue **queue, tqQueueCompare_t compare, tqQueueDestroy_t destroy);
int tqQueueEntryAppend_(tqQueueEntry *entry, tqQueue *queue);
int tqQueueDataAppend_(void *data, tqQueue *queue);
int tqQueueEntryAddFront_(tqQueueEntry *entry, tqQueue *queue);
int tqQueueDataAddFront_(void *data, tqQueue *queue);
void tqQueueEntryRemove_(tqQueueEntry *entry);
/* The first entry, unlinked and now the caller's; null when empty. */
tqQueueEntry *tqQueueDequeue_(tqQueue *queue);
/* 1 with the first entry's data in *data (the entry freed), 0 when empty. */
int tqQueueDequeueData_(tqQueue *queue, void **data);
/* Unlinks the entry when linked, releases its data and frees it. */
void tqQueueEntryDestroy_(tqQueueEntry *entry, tqQueue *queue);
void tqQueueEntryDestroyAll_(tqQueue *queue);
void tqQueueDestroy_(tqQueue *queue);
/* The data of the entry at index (0 at the front), or null. */
void *tqQueueDataGet_(int index, tqQueue *queue);
tqQueueEntry *tqQueueSearch_(int hint, void *key, tqQueue *queue);
/* As tqQueueSearch_ with hint 0; the entry found is unlinked and is the
 * caller's. */
tqQueueEntry *tqQueueSearchRelease_(void *key, tqQueue *queue);
void tqQueueIter_(tqQueue *queue, void (*func)(void *data, void *arg), void *arg);
/* Stable ascending order: compare (earlier, later, hint) of 1 or more puts
 * the later entry first. */
void tqQueueSort_(tqQueue *queue, int hint);
/* Entries of src for which select (entry, dst) gives 0 move to the back of
 * dst; the others stay in src. */
void tqQueueSetAdd_(tqQueue *dst, tqQueue *src, int (*select)(tqQueueEntry *entry, tqQueue *dst));

#endif
