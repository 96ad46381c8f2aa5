/* The bump arena (see lib.arena.h). */
#include "base/lib/lib.arena.h"

#include <stdint.h>
#include <stdlib.h>

#include "base/lib/lib.error.h"

namespace {
constexpr size_t kBlockSize = 16384;
constexpr size_t kAlign = alignof(max_align_t);
} // namespace

void *tq_arenaAlloc(struct tqArena *a, size_t n) {
    if (!a) return nullptr;
    // With kAlign 16 a request of 20 becomes 32, and 0 stays 0. The mask works only because an
    // alignment is a power of two.
    size_t want = (n + kAlign - 1) & ~(kAlign - 1);
    // Near the top of size_t the addition wraps to a small value, so a result below n means
    // overflow.
    if (want < n) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    /* The blocks after the first are the ones a reset emptied, or fresh
     * ones: the first with room serves. */
    for (struct tqArenaBlock *b = a->blocks; b; b = b->next) {
        if (b->size - b->used >= want) {
            void *p = b->data + b->used;
            b->used += want;
            return p;
        }
    }
    // A request above kBlockSize gets a block of exactly its size, full from the start.
    size_t size = want > kBlockSize ? want : kBlockSize;
    struct tqArenaBlock *b = static_cast<struct tqArenaBlock *>(malloc(sizeof *b + size));
    if (!b) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    b->size = size;
    b->used = want;
    // The new block goes to the front, where tq_arenaTake looks first.
    b->next = a->blocks;
    a->blocks = b;
    return b->data;
}

void tq_arenaReset(struct tqArena *a) {
    if (!a) return;
    for (struct tqArenaBlock *b = a->blocks; b; b = b->next)
        b->used = 0;
}

void tq_arenaFree(struct tqArena *a) {
    if (!a) return;
    while (a->blocks) {
        struct tqArenaBlock *next = a->blocks->next;
        free(a->blocks);
        a->blocks = next;
    }
}

int tq_arenaOwns(const struct tqArena *a, const void *p) {
    if (!a || !p) return 0;
    uintptr_t q = reinterpret_cast<uintptr_t>(p);
    // The whole capacity counts, not just the used part, so a pointer handed out before a reset is
    // still recognized.
    for (const struct tqArenaBlock *b = a->blocks; b; b = b->next) {
        uintptr_t lo = reinterpret_cast<uintptr_t>(b->data);
        if (q >= lo && q < lo + b->size) return 1;
    }
    return 0;
}
