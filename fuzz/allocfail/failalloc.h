/* An allocator that fails on demand, for the allocation-failure run
 * (scripts/allocfail.sh).  Linked into a program with the linker's
 * --wrap for malloc, calloc, realloc, strdup and strndup, and with the
 * program's own operator new and delete: every allocation the program's
 * code makes on the thread that armed the failure is counted once counting
 * is on, and the one numbered `failAt`
 * fails (a null pointer and errno ENOMEM, or std::bad_alloc), before the
 * sanitizer's allocator is asked, as when the system has no memory left.
 * Only that one fails: what the program does to recover may allocate. */
#ifndef TQ_FUZZ_FAILALLOC_H
#define TQ_FUZZ_FAILALLOC_H

namespace failalloc {

/* Starts counting from zero; allocation number n (from 1) will fail, none
 * when n is 0. */
void arm(long n);
/* Stops counting; the allocations counted since arm. */
long disarm();
/* Whether the armed allocation has failed. */
bool fired();

/* The return addresses of the failed allocation's stack, innermost first;
 * their number. */
int failedStack(void *const **pcs);

} // namespace failalloc

#endif
