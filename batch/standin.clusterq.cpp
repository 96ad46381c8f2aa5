/* Temporary stand-ins for the cluster query and the load query of the load
 * information client (tq_clusterinfo, tq_load, pingVuk); replaced by small
 * adapters over those when the load information client lands, and this
 * file then goes away.  Without a daemon to ask they answer nothing. */
#include "batch/tvq.callmaster.h"

#include "base/lib/lib.error.h"

namespace {

int noClusterMaster(const char *, char *, int, int *) {
    tqerrno = TQE_VUK_DOWN;
    return -1;
}

char **noHosts(void) {
    tqerrno = TQE_VUK_DOWN;
    return nullptr;
}

int noPing(const char *) {
    tqerrno = TQE_VUK_DOWN;
    return -1;
}

} // namespace

int (*tvqClusterMaster_)(const char *, char *, int, int *) = noClusterMaster;
char **(*tvqAvailableHosts_)(void) = noHosts;
int (*tvqPingVuk_)(const char *) = noPing;
