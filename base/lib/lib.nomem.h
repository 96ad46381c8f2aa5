/* Storage that runs out inside a function of the libraries.
 *
 * A C++ container that cannot grow throws std::bad_alloc, and no exception
 * may leave a function of the public interface.  A function that builds
 * texts or lists with them runs that work through tq_onNoMemory, which
 * turns the exception into the failure the function itself reports.
 *
 *     return tq_onNoMemory([&] { ...build, return the result... },
 *                          [&] { log or set the error; return the failure value; });
 *
 * failed runs with errno set to ENOMEM, so that a "%m" in its message says
 * what happened; it must not throw itself (the logging functions do not).
 * tq_withMemory(body) is the short form for a body that returns nothing:
 * it answers whether the body ran to its end.
 *
 * A container that is to take an element owned by a plain pointer makes
 * its room first, with tq_roomForOne, so that a failure to grow throws
 * before the element is made and nothing is lost. */
#ifndef TQ_NOMEM_H
#define TQ_NOMEM_H

#ifdef __cplusplus
#include <errno.h>

#include <stddef.h>

#include <new>

template <typename Body, typename Failed>
auto tq_onNoMemory(Body &&body, Failed &&failed) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return failed();
    }
}

/* Runs body, which returns nothing; false when storage ran out in it. */
template <typename Body> bool tq_withMemory(Body &&body) noexcept {
    return tq_onNoMemory(
        [&] {
            body();
            return true;
        },
        [] { return false; });
}

/* Room for one more element in a vector or a hashed container, growing by
 * doubling: reserve(size() + 1) allocates exactly what it is asked for, so
 * a loop of them would copy or rehash the whole container at every step.
 * A hashed container is asked only when its next insertion would grow it. */
template <typename Container> void tq_roomForOne(Container &c) {
    size_t want = c.size() < 8 ? 8 : 2 * c.size();
    if constexpr (requires { c.capacity(); }) {
        if (c.size() == c.capacity()) c.reserve(want);
    } else {
        if ((float)(c.size() + 1) >= c.max_load_factor() * (float)c.bucket_count()) c.reserve(want);
    }
}
#endif

#endif
