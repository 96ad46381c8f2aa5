/* The older IPv4 host resolution: its host network filter list and the
 * small helpers that the live code still calls (domain stripping, the
 * "address:port" text of an IPv4 socket address, and the port suffix of a
 * "host:port" name). */
#ifndef TQ_LIB_HOSTLEGACY_H
#define TQ_LIB_HOSTLEGACY_H

#include <netinet/in.h>

/* Host network filters: ordered address ranges.  Nothing fills the list in
 * this system, so it stays empty. */
typedef struct tavHostNetFilter {
    int cnt;
    void **filters;
    int badFiltersCnt;
    char **badFilters;
} tavHostNetFilter_t;
extern tavHostNetFilter_t tavHostNetFilter;

/* Index of the first filter containing the address, -1 when none does, 0
 * when there are no filters. */
int matchAddrWithTavHostNetFilter(const struct in_addr *addr);

/* Cuts the name at its first '.'. */
void stripDomain_(char *name);
/* "a.b.c.d:port" (port in host order) in one buffer that the next call
 * overwrites. */
char *sockAdd2Str_(const struct sockaddr_in *addr);
/* The number after the first ':' of "host:port" plus the service ID for IDs
 * 0 to 3; for other IDs the number itself (logged); -1 without ':'. */
int Getportbyhost_(const char *hostPort, int serviceId);

#endif
