/* A bump arena: storage handed out in order from a few blocks and given
 * back all at once.  A record decoder puts one record's strings here and
 * resets the arena before the next record, so the common path allocates
 * nothing per field; a reset keeps the blocks for reuse.  Not for use by
 * more than one thread. */
#ifndef TQ_LIB_ARENA_H
#define TQ_LIB_ARENA_H

#include <stddef.h>

struct tqArenaBlock {
    struct tqArenaBlock *next;
    size_t size, used;
    char data[];
};
struct tqArena {
    struct tqArenaBlock *blocks; /* the block being filled first */
};

/* n bytes (aligned for any string or pointer use), valid until the next
 * reset; NULL when out of memory (tqerrno TQE_MALLOC). */
void *tq_arenaAlloc(struct tqArena *a, size_t n);
/* tq_arenaAlloc, with the common case (room in the first block) done
 * inline: a record decode takes a piece for every text it reads. */
inline void *tq_arenaTake(struct tqArena *a, size_t n) {
    const size_t align = alignof(max_align_t);
    size_t want = (n + align - 1) & ~(align - 1);
    struct tqArenaBlock *b = a != nullptr ? a->blocks : nullptr;
    if (b != nullptr && want >= n && b->size - b->used >= want) {
        void *p = b->data + b->used;
        b->used += want;
        return p;
    }
    return tq_arenaAlloc(a, n);
}
/* Forgets everything handed out; the storage stays for the next record. */
void tq_arenaReset(struct tqArena *a);
/* Releases the storage itself. */
void tq_arenaFree(struct tqArena *a);
/* 1 when p points into storage of the arena. */
int tq_arenaOwns(const struct tqArena *a, const void *p);
/* tq_arenaOwns, with the first block looked at inline: a record decode
 * asks it of every text the previous record left. */
inline int tq_arenaHolds(const struct tqArena *a, const void *p) {
    const struct tqArenaBlock *b = a != nullptr ? a->blocks : nullptr;
    if (b != nullptr && p != nullptr && static_cast<const char *>(p) >= b->data &&
        static_cast<const char *>(p) < b->data + b->size)
        return 1;
    return b != nullptr && b->next != nullptr ? tq_arenaOwns(a, p) : 0;
}

#endif
