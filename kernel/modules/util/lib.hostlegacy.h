/* The older IPv4 host resolution: its host network filter list and the
 * small helpers that the live code still calls (domain stripping, the
 * "address:port" text of an IPv4 socket address, and the port suffix of a
 * "host:port" name). */
#ifndef TQ_LIB_HOSTLEGACY_H
#define TQ_LIB_HOSTLEGACY_H

#include <netdb.h>
#include <netinet/in.h>
#include <time.h>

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

/* ---- The older resolver proper: hostent records from its own caches. ----
 * An IPv4-only resolver kept for callers that still expect hostent records.
 * It keeps a table of the cluster hosts file ("$TAV_CONFDIR/hosts", built
 * once per process unless TAV_HOST_CACHE_DISABLE is set) and a fixed array
 * of 6000 result entries reused least recently accessed first.  Records it
 * hands out belong to the cache: a later lookup may replace them. */

#define HOSTNS_CACHE_ENTRIES 6000
#define HOSTNS_CACHE_PERIOD 86400

typedef struct hostNSCacheEnt {
    struct hostent *hp; /* null: free slot */
    time_t cacheTime;   /* when loaded */
    time_t lastAccessTime;
    int hostAttrib; /* from getHostAttribFuncP, -1 or 0 when none */
} hostNSCacheEntT;

typedef struct hostNSCache {
    hostNSCacheEntT *hostNSEntP; /* allocated on first use */
    int numHostNSEnt;
    int svrCachePeriod;
    int cltCachePeriod; /* 0 in DHCP mode */
    time_t attribUpdateTime;
} hostNSCacheT;
extern hostNSCacheT hostNSCache;

/* The host-attribute function (nothing in the system sets it). */
extern int (*getHostAttribFuncP)(const char *name);
/* Probe time-out of this resolver in milliseconds; -1, never set. */
extern int libHostLookupTimeout;

/* The system resolver this one asks; one seam (tests put a deterministic
 * one in place).  Null puts the system's functions back. */
typedef struct legacyResolver {
    struct hostent *(*byName)(const char *name);
    struct hostent *(*byAddr)(const void *addr, socklen_t len, int type);
} legacyResolver_t;
void setLegacyResolver_(const legacyResolver_t *resolver);

/* Lookup option bits. */
#define HOSTNS_FILE_ONLY 0x1     /* hosts file only, no system resolver */
#define HOSTNS_RELOAD_DHCP 0x2   /* reload an expired entry in DHCP mode */
#define HOSTNS_ALWAYS_RELOAD 0x4 /* reload whatever its age */
#define HOSTNS_NEVER_LOAD 0x8    /* store or answer from the cache only */

struct hostent *Gethostbyname_ex_(const char *name, int options);
struct hostent *Gethostbyname_(const char *name);
struct hostent *getHostEntryByName_(const char *name);
/* The first address of the entry, null when it has none. */
struct in_addr *getHostFirstAddr_(const char *name);
char *getHostOfficialByName_(const char *name);
int isValidHost_(const char *name);
struct in_addr *refreshHostAddr_(const char *name);
/* Stores a copy of the record under its name without resolving. */
struct hostent *setHostEntry_(const struct hostent *hp);

struct hostent *Gethostbyaddr_(const struct in_addr *addr);
struct hostent *getHostEntryByAddr_(const struct in_addr *addr);
char *getHostOfficialByAddr_(const struct in_addr *addr);
char *refreshHostName_(const struct in_addr *addr);

/* The peer's entry; its name is "host:port" when the peer's port (the
 * header's reserved0 when a header is given) is not the expected one
 * (network order).  The record is the resolver's own buffer, overwritten
 * by the next call. */
struct TAVHeader;
struct hostent *Gethostbyport_(const struct sockaddr_in *peer, struct TAVHeader *hdr,
                               unsigned short expectedPort);

char *tq_getmyhostname(void);
void updateHostCacheAttrib_(void);
int isInDHCPEnv(void);
int whichDaemonAmI(void);

/* Deep copy and release of a hostent record. */
struct hostent *cpHostent(const struct hostent *hp);
void freeHostent(struct hostent *hp);

#endif
