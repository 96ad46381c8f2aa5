/*
 * Implements the queue as a circle of entries closed by a sentinel, so that linking and unlinking
 * need no special case for an empty queue or for either end. Inserts come down to linkBefore and
 * removals to unlink, both of which expect the caller to hold the mutex. The mutex is allocated
 * apart from the sentinel, and linkBefore copies its pointer into each entry; that is how an entry
 * alone suffices to lock its queue. Handing an entry to the queue passes ownership to it, and
 * dequeuing or releasing passes it back to the caller.
 */
#include "base/lib/lib.queue.h"

#include <stdlib.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.osal.h"

namespace {

/* Holds the queue's lock for one scope. */
struct Locked {
    // Kept as a copy of its own: unlink clears the entry's lock field before the destructor needs
    // the mutex.
    pthread_mutex_t *m;
    explicit Locked(pthread_mutex_t *mutex) : m(mutex) {
        if (m) ts_mutex_lock(m);
    }
    ~Locked() {
        if (m) ts_mutex_unlock(m);
    }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
};

// Needs a linked entry and its queue's mutex held. Null links afterwards mark the entry as free
// for another queue.
void unlink(tqQueueEntry *e) {
    e->back->forw = e->forw;
    e->forw->back = e->back;
    e->forw = e->back = nullptr;
    e->lock = nullptr;
}

// The place depends on succ: the sentinel puts e at the back, the sentinel's forw puts it at the
// front. In an empty queue both are the sentinel itself.
void linkBefore(tqQueueEntry *succ, tqQueueEntry *e) {
    e->forw = succ;
    e->back = succ->back;
    succ->back->forw = e;
    succ->back = e;
    e->lock = succ->lock;
}

// Allocates all three parts before touching any, so one failure path can free whichever succeeded;
// *queue is then already null.
int init(tqQueue **queue, tqQueueCompare_t compare, tqQueueDestroy_t destroy) {
    if (queue == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    *queue = nullptr;
    tqQueue *q = static_cast<tqQueue *>(calloc(1, sizeof(tqQueue)));
    tqQueueEntry *head = static_cast<tqQueueEntry *>(calloc(1, sizeof(tqQueueEntry)));
    pthread_mutex_t *m = static_cast<pthread_mutex_t *>(calloc(1, sizeof(pthread_mutex_t)));
    if (q == nullptr || head == nullptr || m == nullptr) {
        free(q);
        free(head);
        free(m);
        tqerrno = TQE_MALLOC;
        return -1;
    }
    // Recursive because tqQueueSearchRelease_ locks and then calls tqQueueSearch_, which locks
    // again; a plain mutex would hang there.
    ts_mutexRecursive_create(m);
    head->forw = head->back = head;
    head->lock = m;
    q->head = head;
    q->compare = compare;
    q->destroy = destroy;
    *queue = q;
    return 0;
}

tqQueueEntry *newEntry(void *data) {
    tqQueueEntry *e = static_cast<tqQueueEntry *>(calloc(1, sizeof(tqQueueEntry)));
    if (e == nullptr) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    e->data = data;
    return e;
}

// Guards the inserts: sets tqerrno and gives true when there is no circle to link into.
bool noSentinel(tqQueue *queue) {
    if (queue != nullptr && queue->head != nullptr) return false;
    tqerrno = TQE_MSG_SYS;
    return true;
}

} // namespace

int tqQueueInit_(tqQueue **queue, tqQueueCompare_t compare, tqQueueDestroy_t destroy) {
    return init(queue, compare, destroy != nullptr ? destroy : free);
}

int tqQueueInit2_(tqQueue **queue, tqQueueCompare_t compare, tqQueueDestroy_t destroy) {
    return init(queue, compare, destroy);
}

// The entry must not be linked anywhere: its old links are overwritten without a look at its
// former neighbours.
int tqQueueEntryAppend_(tqQueueEntry *entry, tqQueue *queue) {
    if (noSentinel(queue)) return -1;
    if (entry == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    Locked l(queue->head->lock);
    linkBefore(queue->head, entry);
    return 0;
}

int tqQueueDataAppend_(void *data, tqQueue *queue) {
    if (noSentinel(queue)) return -1;
    tqQueueEntry *e = newEntry(data);
    if (e == nullptr) return -1;
    return tqQueueEntryAppend_(e, queue);
}

int tqQueueEntryAddFront_(tqQueueEntry *entry, tqQueue *queue) {
    if (noSentinel(queue)) return -1;
    if (entry == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    Locked l(queue->head->lock);
    linkBefore(queue->head->forw, entry);
    return 0;
}

int tqQueueDataAddFront_(void *data, tqQueue *queue) {
    if (noSentinel(queue)) return -1;
    tqQueueEntry *e = newEntry(data);
    if (e == nullptr) return -1;
    return tqQueueEntryAddFront_(e, queue);
}

// Null links make this a no-op, so removing an entry twice in a row does nothing the second time.
void tqQueueEntryRemove_(tqQueueEntry *entry) {
    if (entry == nullptr || entry->forw == nullptr || entry->back == nullptr) return;
    Locked l(entry->lock);
    unlink(entry);
}

tqQueueEntry *tqQueueDequeue_(tqQueue *queue) {
    if (queue == nullptr || queue->head == nullptr) return nullptr;
    tqQueueEntry *first = queue->head->forw;
    if (first == queue->head) return nullptr;
    tqQueueEntryRemove_(first);
    return first;
}

// Frees only the entry; the data pass to the caller without the destroy function, and a null data
// argument drops the pointer.
int tqQueueDequeueData_(tqQueue *queue, void **data) {
    tqQueueEntry *e = tqQueueDequeue_(queue);
    if (e == nullptr) return 0;
    if (data != nullptr) *data = e->data;
    free(e);
    return 1;
}

void tqQueueEntryDestroy_(tqQueueEntry *entry, tqQueue *queue) {
    if (entry == nullptr) return;
    if (entry->forw != nullptr && entry->back != nullptr) tqQueueEntryRemove_(entry);
    // Without a queue, or with one that has a null destroy function, the entry is freed and its
    // data stay allocated.
    if (entry->data != nullptr && queue != nullptr && queue->destroy != nullptr) queue->destroy(entry->data);
    free(entry);
}

void tqQueueEntryDestroyAll_(tqQueue *queue) {
    if (queue == nullptr || queue->head == nullptr) return;
    // Each round unlinks the front entry, so the circle shrinks until the sentinel points to
    // itself.
    while (queue->head->forw != queue->head)
        tqQueueEntryDestroy_(queue->head->forw, queue);
}

void tqQueueDestroy_(tqQueue *queue) {
    if (queue == nullptr) return;
    tqQueueEntryDestroyAll_(queue);
    if (queue->head != nullptr) {
        // Comes after the entries are gone, since unlinking each of them takes this mutex.
        if (queue->head->lock != nullptr) ts_mutex_destroy(queue->head->lock);
        free(queue->head->lock);
        free(queue->head);
    }
    free(queue);
}

void *tqQueueDataGet_(int index, tqQueue *queue) {
    if (queue == nullptr || queue->head == nullptr || index < 0) return nullptr;
    Locked l(queue->head->lock);
    int i = 0;
    for (tqQueueEntry *e = queue->head->forw; e != queue->head; e = e->forw, i++)
        if (i == index) return e->data;
    return nullptr;
}

// compare gets the key first and the entry's data second. The entry found stays linked and still
// belongs to the queue.
tqQueueEntry *tqQueueSearch_(int hint, void *key, tqQueue *queue) {
    if (queue == nullptr || queue->head == nullptr || queue->compare == nullptr) return nullptr;
    Locked l(queue->head->lock);
    for (tqQueueEntry *e = queue->head->forw; e != queue->head; e = e->forw)
        if (queue->compare(key, e->data, hint) == 0) return e;
    return nullptr;
}

tqQueueEntry *tqQueueSearchRelease_(void *key, tqQueue *queue) {
    if (queue == nullptr || queue->head == nullptr) return nullptr;
    Locked l(queue->head->lock);
    tqQueueEntry *e = tqQueueSearch_(0, key, queue);
    /* Unlinked entries keep null links, so that tqQueueEntryDestroy_ does
     * not unlink them a second time from neighbours that may be gone. */
    if (e != nullptr) unlink(e);
    return e;
}

void tqQueueIter_(tqQueue *queue, void (*func)(void *data, void *arg), void *arg) {
    if (queue == nullptr || queue->head == nullptr || func == nullptr) return;
    Locked l(queue->head->lock);
    for (tqQueueEntry *e = queue->head->forw; e != queue->head;) {
        // Read before the call, so func may remove and free the entry it was given; the entry
        // after it must stay linked.
        tqQueueEntry *next = e->forw;
        func(e->data, arg);
        e = next;
    }
}

// For 3, 1, 2: pos is 3 and best 1, giving 1, 3, 2; pos stays on 3 and best is 2, giving 1, 2, 3;
// now nothing beats 3 and pos moves on to the sentinel. Entries are relinked, not copied, so
// pointers to them stay valid.
void tqQueueSort_(tqQueue *queue, int hint) {
    if (queue == nullptr || queue->head == nullptr || queue->compare == nullptr) return;
    Locked l(queue->head->lock);
    tqQueueEntry *head = queue->head;
    /* Selection: the first smallest entry of the unsorted rest moves in
     * front of it, so equal entries keep their order. */
    for (tqQueueEntry *pos = head->forw; pos != head;) {
        tqQueueEntry *best = pos;
        // Only a result of 1 or more replaces best; on a tie the earlier entry stays.
        for (tqQueueEntry *e = pos->forw; e != head; e = e->forw)
            if (queue->compare(best, e, hint) >= 1) best = e;
        if (best == pos) {
            pos = pos->forw;
            continue;
        }
        // Taken out by hand, as linkBefore sets both links again at once.
        best->back->forw = best->forw;
        best->forw->back = best->back;
        linkBefore(pos, best);
    }
}

void tqQueueSetAdd_(tqQueue *dst, tqQueue *src, int (*select)(tqQueueEntry *entry, tqQueue *dst)) {
    if (src == nullptr || src->head == nullptr || select == nullptr || noSentinel(dst)) return;
    Locked l(src->head->lock);
    for (tqQueueEntry *e = src->head->forw; e != src->head;) {
        // Saved first, because appending to dst overwrites e's links.
        tqQueueEntry *next = e->forw;
        /* Refused entries stay where they are: taking them out would lose
         * them, as nobody else holds them. */
        if (select(e, dst) == 0) {
            unlink(e);
            tqQueueEntryAppend_(e, dst);
        }
        e = next;
    }
}
