/* Temporary stand-in for ns_getHostNameByName_ of the host name service
 * (lib.dnscache.cpp); delete it with its block of standin.identdeps.h when
 * that unit is merged.  Nothing resolves: every name is unknown. */
#include "base/lib/standin.identdeps.h"

#include <stddef.h>

__attribute__((weak)) char *ns_getHostNameByName_(const char *, char *, int) {
    return NULL;
}
