/* The failing allocator of failalloc.h. */
#include "fuzz/allocfail/failalloc.h"

#include <errno.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include <cstddef>
#include <new>

extern "C" {
void *__real_malloc(size_t);
void *__real_calloc(size_t, size_t);
void *__real_realloc(void *, size_t);
char *__real_strdup(const char *);
char *__real_strndup(const char *, size_t);
}

namespace {

bool counting = false;
/* Only the thread that armed the failure counts: the stand-in daemons some
 * targets run on threads of their own would make the count vary. */
pthread_t armedBy;
long counted = 0;
long failAt = 0;
bool hasFired = false;
constexpr int kStackMax = 64;
void *stack[kStackMax];
int stackLen = 0;

/* Whether this allocation is the one to fail; keeps its stack. */
bool failHere() {
    if (!counting || !pthread_equal(pthread_self(), armedBy)) return false;
    if (++counted != failAt) return false;
    counting = false; /* backtrace may allocate the first time */
    stackLen = backtrace(stack, kStackMax);
    counting = true;
    hasFired = true;
    errno = ENOMEM;
    return true;
}

void *allocate(size_t n) {
    if (failHere()) throw std::bad_alloc();
    void *p = __real_malloc(n > 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void *allocateQuietly(size_t n) noexcept {
    if (failHere()) return nullptr;
    return __real_malloc(n > 0 ? n : 1);
}

} // namespace

namespace failalloc {

void arm(long n) {
    static bool warmed = [] {
        void *one[1];
        return backtrace(one, 1) >= 0;
    }();
    (void)warmed;
    counted = 0;
    armedBy = pthread_self();
    failAt = n;
    hasFired = false;
    stackLen = 0;
    counting = true;
}

long disarm() {
    counting = false;
    return counted;
}

bool fired() {
    return hasFired;
}

int failedStack(void *const **pcs) {
    *pcs = stack;
    return stackLen;
}

} // namespace failalloc

extern "C" {

void *__wrap_malloc(size_t n) {
    return failHere() ? nullptr : __real_malloc(n);
}

void *__wrap_calloc(size_t n, size_t size) {
    return failHere() ? nullptr : __real_calloc(n, size);
}

/* A failed realloc leaves the old block as it was. */
void *__wrap_realloc(void *p, size_t n) {
    return failHere() ? nullptr : __real_realloc(p, n);
}

char *__wrap_strdup(const char *s) {
    return failHere() ? nullptr : __real_strdup(s);
}

char *__wrap_strndup(const char *s, size_t n) {
    return failHere() ? nullptr : __real_strndup(s, n);
}
}

/* Out of line, so that no caller pairs an inlined free with its new. */
__attribute__((noinline)) void *operator new(std::size_t n) {
    return allocate(n);
}
__attribute__((noinline)) void *operator new[](std::size_t n) {
    return allocate(n);
}
__attribute__((noinline)) void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
    return allocateQuietly(n);
}
__attribute__((noinline)) void *operator new[](std::size_t n, const std::nothrow_t &) noexcept {
    return allocateQuietly(n);
}
__attribute__((noinline)) void operator delete(void *p) noexcept {
    free(p);
}
__attribute__((noinline)) void operator delete[](void *p) noexcept {
    free(p);
}
__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept {
    free(p);
}
__attribute__((noinline)) void operator delete[](void *p, std::size_t) noexcept {
    free(p);
}
__attribute__((noinline)) void operator delete(void *p, const std::nothrow_t &) noexcept {
    free(p);
}
__attribute__((noinline)) void operator delete[](void *p, const std::nothrow_t &) noexcept {
    free(p);
}
