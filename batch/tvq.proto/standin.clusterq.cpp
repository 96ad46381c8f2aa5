/* Temporary stand-in for the list of available hosts, which needs the load
 * query of the load information client (tq_load); replaced by a small
 * adapter over that query when it lands, and this file then goes away.
 * Without the query nothing is known to be available. */
#include "batch/tvq.proto/tvq.callmaster.h"

#include "base/lib/lib.error.h"

namespace {

char **noHosts(void) {
    tqerrno = TQE_VUK_DOWN;
    return nullptr;
}

} // namespace

char **(*tvqAvailableHosts_)(void) = noHosts;
