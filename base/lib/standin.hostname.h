/* Temporary declarations of the host name service, the socket-address
 * IPv6 switch and the preferred address masks that start-up calls.  Replaced
 * by lib.dnscache.h, lib.sockaddr.h and zfcutil.h when those units land;
 * this file and its standin.*.cpp files then go away. */
#ifndef TQ_STANDIN_HOSTNAME_H
#define TQ_STANDIN_HOSTNAME_H

#include <netdb.h>

/* Start arguments of the host name service, in the service's order. */
typedef struct ns_initarg {
    char *confDir;
    char *pttl;
    char *nttl;
    char *hostCacheDisable;
    char *dhcpEnv;
    char *stripDomain;
    char *dualstackPreferIPv6;
    char *preferredIPMask;
    void (*syslogFunctionP)(int level, const char *fmt, ...);
    int logclass;
    int simMode;
    char *sharedDir;
    char *lookupRegHostsCache;
    char *lookupRegHostsCache_float;
    int nonShared;
    char *tavTmpDir;
    int tavDnsCache;
} ns_initarg_t;

/* Host network filters of the legacy host resolution; nothing fills the
 * list, so it stays empty. */
typedef struct tavHostNetFilter {
    int cnt;
    void **filters;
    int badFiltersCnt;
    char **badFilters;
} tavHostNetFilter_t;
extern tavHostNetFilter_t tavHostNetFilter;

void ns_initThreadInfo(void);
void ns_init_(ns_initarg_t *arg);
char *ns_getDupOfStripDomain_(void);
int equalHost_(const char *a, const char *b);
struct addrinfo *ns_getAddrinfoByName_(const char *name);
void ns_freeaddrinfo(struct addrinfo *ai);
char *tq_getmyhostname2(void);

void controlSupport4IPv6(int value);

typedef struct _zfcPreferredIPMaskList *ZFC_IP_MASK_LIST;
int zfc_init_ip_mask_list(const char *text, ZFC_IP_MASK_LIST *out);

#endif
