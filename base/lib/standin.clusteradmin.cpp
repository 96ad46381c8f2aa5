/* Temporary stand-in for the cluster queries (tq_getclustername and
 * tq_clusterinfo) that name the cluster administrators; delete it with its
 * block of standin.identdeps.h when they are merged.  Without them the
 * cluster is not known: the look-up fails as when the load information
 * daemon is down. */
#include "base/lib/lib.error.h"
#include "base/lib/standin.identdeps.h"

#include <stddef.h>

__attribute__((weak)) int clusterAdmins_(char ***admins, char **manager, const char **failedFn) {
    if (admins) *admins = NULL;
    if (manager) *manager = NULL;
    if (failedFn) *failedFn = "tq_getclustername";
    tqerrno = TQE_VUK_DOWN;
    return -1;
}
