/* The start of a command's allocation-failure program: the command's own
 * main runs with allocation TQ_ALLOCFAIL_AT (from 1, counted from main on,
 * not the process's start-up) failing; none fails when it is 0 or unset.
 * When TQ_ALLOCFAIL_COUNT names a file, the process's normal end writes
 * there the allocations it counted and whether the armed one failed
 * ("COUNT fired" or "COUNT missed"), so that a driver knows when N has gone
 * past what the command makes. */
#include <sanitizer/common_interface_defs.h>
#include <stdio.h>
#include <stdlib.h>

#include <exception>

#include "fuzz/allocfail/failalloc.h"

extern "C" int __real_main(int argc, char **argv);

namespace {

char countPath[4096];

void writeCount() {
    bool fired = failalloc::fired();
    long counted = failalloc::disarm();
    FILE *fp = fopen(countPath, "w");
    if (fp == nullptr) return;
    fprintf(fp, "%ld %s\n", counted, fired ? "fired" : "missed");
    fclose(fp);
}

/* An uncaught exception ends here before the stack unwinds: the stack
 * printed is the throw's. */
[[noreturn]] void terminated() {
    failalloc::disarm();
    fprintf(stderr, "allocfail: std::terminate\n");
    __sanitizer_print_stack_trace();
    abort();
}

} // namespace

extern "C" int __wrap_main(int argc, char **argv) {
    const char *at = getenv("TQ_ALLOCFAIL_AT");
    const char *count = getenv("TQ_ALLOCFAIL_COUNT");
    long n = at != nullptr ? atol(at) : 0;
    if (count != nullptr && snprintf(countPath, sizeof countPath, "%s", count) < (int)sizeof countPath)
        atexit(writeCount);
    std::set_terminate(terminated);
    failalloc::arm(n > 0 ? n : 0);
    return __real_main(argc, argv);
}
