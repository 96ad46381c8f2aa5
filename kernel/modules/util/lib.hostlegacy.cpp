/* Helpers of the older IPv4 host resolution. */
#include "kernel/modules/util/lib.hostlegacy.h"

#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.log.h"

// Small IPv4 text helpers work on caller strings or one static buffer, beside a filter list whose
// zero count lets any address through.
tavHostNetFilter_t tavHostNetFilter = {0, NULL, 0, NULL};

int matchAddrWithTavHostNetFilter(const struct in_addr *addr) {
    // Zero counts as a match, since filteredGetHostByName rejects only negative results.
    if (tavHostNetFilter.cnt <= 0) return 0;
    char text[INET_ADDRSTRLEN] = "";
    if (addr) inet_ntop(AF_INET, addr, text, sizeof text);
    if (logclass & LC_COMM)
        tq_syslog(LOG_DEBUG, "%s: Cannot find a match of %s in TAV_HOST_NET_FILTER",
                  "matchAddrWithTavHostNetFilter", text);
    return -1;
}

void stripDomain_(char *name) {
    if (name == NULL) return;
    // The cut is made in the caller's own buffer, which must be writable.
    char *dot = strchr(name, '.');
    if (dot) *dot = '\0';
}

char *sockAdd2Str_(const struct sockaddr_in *addr) {
    static char buf[INET_ADDRSTRLEN + 8];
    if (addr == NULL) {
        buf[0] = '\0';
        return buf;
    }
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text);
    snprintf(buf, sizeof buf, "%s:%d", text, (int)ntohs(addr->sin_port));
    return buf;
}

int Getportbyhost_(const char *hostPort, int serviceId) {
    if (hostPort == NULL) return -1;
    const char *colon = strchr(hostPort, ':');
    if (colon == NULL) return -1;
    // "node:1500" with ID 2 gives 1502; without digits atoi yields 0, so "node:" gives 2.
    int port = atoi(colon + 1);
    if (serviceId >= 0 && serviceId <= 3) return port + serviceId;
    tq_syslog(LOG_ERR, "%s: Invalid service ID %d", "Getportbyhost_()", serviceId);
    return port;
}
