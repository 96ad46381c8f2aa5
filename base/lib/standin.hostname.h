/* Temporary declarations of the legacy host resolution's host network
 * filter list, which start-up reports on.  Replaced by the legacy host
 * resolution unit when it lands; this file and standin.hostname.cpp then
 * go away.  (The host name service, the IPv6 switch and the preferred
 * address masks are declared by lib.dnscache.h, lib.sockaddr.h and
 * zfcutil.h.) */
#ifndef TQ_STANDIN_HOSTNAME_H
#define TQ_STANDIN_HOSTNAME_H

/* Host network filters of the legacy host resolution; nothing fills the
 * list, so it stays empty. */
typedef struct tavHostNetFilter {
    int cnt;
    void **filters;
    int badFiltersCnt;
    char **badFilters;
} tavHostNetFilter_t;
extern tavHostNetFilter_t tavHostNetFilter;

#endif
