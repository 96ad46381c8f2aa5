/* Storage that runs out on demand: this header replaces the program's
 * global operator new, so include it in one source file of a test program
 * only.  A Failing object makes allocations fail (std::bad_alloc, errno
 * ENOMEM, as when the C library's allocator finds no memory) while it
 * lives; nothing fails otherwise. */
#ifndef TQ_TESTS_NOMEM_H
#define TQ_TESTS_NOMEM_H

#include <errno.h>
#include <stdlib.h>

#include <cstddef>
#include <new>

namespace nomem {

/* Allocations still let through before the failures begin; -1 when none
 * fail. */
inline long letThrough = -1;
/* Allocations that fail once they begin; -1 for every one. */
inline long toFail = 0;
/* Allocations that failed so far. */
inline long failed = 0;

/* While it lives: after the next `after` allocations, `count` of them fail
 * (-1: every one). */
struct Failing {
    explicit Failing(long after = 0, long count = 1) {
        letThrough = after;
        toFail = count;
    }
    ~Failing() { letThrough = -1; }
    Failing(const Failing &) = delete;
    Failing &operator=(const Failing &) = delete;
};

inline bool shouldFail() {
    if (letThrough < 0) return false;
    if (letThrough > 0) {
        letThrough--;
        return false;
    }
    if (toFail == 0) return false;
    if (toFail > 0) toFail--;
    failed++;
    return true;
}

} // namespace nomem

/* Out of line: the compiler would otherwise pair an inlined free() with
 * the new of its caller and warn of a mismatch. */
__attribute__((noinline)) void *operator new(std::size_t n) {
    if (nomem::shouldFail()) {
        errno = ENOMEM;
        throw std::bad_alloc();
    }
    void *p = malloc(n > 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

__attribute__((noinline)) void operator delete(void *p) noexcept {
    free(p);
}

__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept {
    free(p);
}

#endif
