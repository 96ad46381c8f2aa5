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
 * what happened; it must not throw itself (the logging functions do not). */
#ifndef TQ_NOMEM_H
#define TQ_NOMEM_H

#ifdef __cplusplus
#include <errno.h>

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
#endif

#endif
