/* Temporary stand-in for the host name service.  Replaced by the real
 * service (name cache, look-ups, local host name); delete with
 * standin.hostname.h when it lands.  Nothing here resolves: every look-up
 * reports an unknown host and the local host name is not known. */
#include "base/lib/standin.hostname.h"

#include <stddef.h>

tavHostNetFilter_t tavHostNetFilter = {0, NULL, 0, NULL};

void ns_initThreadInfo(void) {}

/* The service is not there to configure. */
void ns_init_(ns_initarg_t *) {}

char *ns_getDupOfStripDomain_(void) {
    return NULL;
}

/* Without the service no two names are known to be one host. */
int equalHost_(const char *, const char *) {
    return 0;
}

struct addrinfo *ns_getAddrinfoByName_(const char *) {
    return NULL;
}

void ns_freeaddrinfo(struct addrinfo *ai) {
    if (ai) freeaddrinfo(ai);
}

char *tq_getmyhostname2(void) {
    return NULL;
}
