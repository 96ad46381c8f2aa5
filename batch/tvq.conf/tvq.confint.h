/* Internal helper of the configuration reader units. */
#ifndef TVQ_CONFINT_H
#define TVQ_CONFINT_H

#include <new>

#include "batch/tvq.proto/tvq.error.h"

namespace tvqconf {

/* Runs body; exhausted memory inside it (a container that could not grow)
 * becomes tvqerrno 55 and the failure value, so no exception leaves the
 * public functions. */
template <typename R, typename F> R noThrow(R onFail, F &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return onFail;
    }
}

} // namespace tvqconf

#endif
