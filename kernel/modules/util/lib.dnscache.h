/* Host name service: official host names, address lists and host
 * comparison, with a process-wide name cache and address cache, the
 * cluster hosts file, the registered-hosts cache file and an optional
 * resolver probe process.
 *
 * Names are "unified" before use: the first configured domain suffix that
 * ends the name is cut off and the name is lower-cased.  Address lists are
 * chains of addrinfo nodes made by the service; each node owns its address
 * (in room for a whole sockaddr_storage, so it may be handed to the socket
 * address helpers as one) and canonical name; the first node's canonical
 * name is the official name,
 * and a list is released only with ns_freeaddrinfo.
 *
 * Single-threaded: the service keeps process-wide tables and takes no
 * locks. */
#ifndef TQ_LIB_DNSCACHE_H
#define TQ_LIB_DNSCACHE_H

#include <netdb.h>
#include <sys/socket.h>
#include <time.h>

#define NS_MAXHOSTNAMELEN 1024

/* Start arguments of the service, filled by library start-up from the
 * configuration keys.  Texts may be null. */
typedef struct ns_initarg {
    char *confDir;             /* directory of the cluster hosts file */
    char *pttl;                /* positive time-to-live, seconds */
    char *nttl;                /* negative time-to-live, seconds */
    char *hostCacheDisable;    /* y: hosts file read at each lookup */
    char *dhcpEnv;             /* y: DHCP mode */
    char *stripDomain;         /* colon-separated domain suffixes to strip */
    char *dualstackPreferIPv6; /* y: prefer IPv6 addresses */
    char *preferredIPMask;     /* blank-separated address/prefix masks */
    void (*syslogFunctionP)(int level, const char *fmt, ...);
    int logclass; /* debug class mask of the service */
    int simMode;  /* not used by the service */
    char *sharedDir;
    char *lookupRegHostsCache;       /* y: registered hosts in lookups by address */
    char *lookupRegHostsCache_float; /* y: registered hosts in every lookup */
    int nonShared;                   /* configuration fetched from the load daemon */
    char *tavTmpDir;
    int tavDnsCache; /* 1: DNS cache file enabled */
} ns_initarg_t;

/* Where a cache entry was learned. */
typedef enum {
    FROM_HOST_DNS_CACHE = 0, /* the resolver (or the DNS cache file) */
    FROM_HOST_FILE = 1,      /* the cluster hosts file */
    FROM_REG_HOSTS_CACHE = 2 /* the registered-hosts cache */
} CacheEntryFrom;

/* One full name of the name cache. */
typedef struct nameCacheEntry {
    char hname[NS_MAXHOSTNAMELEN + 1]; /* unified name that created the entry */
    time_t entryUpdateTime;            /* when last stored; 0 for a DHCP placeholder */
    time_t attribUpdateTime;           /* when attrib was last fetched */
    struct addrinfo *ai;               /* addresses; null for a negative entry */
    int attrib;                        /* host-attribute bits, 0 when none */
    int eai;                           /* resolver error code when stored */
    CacheEntryFrom from;
} nameCacheEntry_t;

/* One address of the address cache. */
typedef struct addrCacheEntry {
    time_t entryUpdateTime;
    time_t attribUpdateTime;
    char hname[NS_MAXHOSTNAMELEN + 1]; /* empty for a negative entry */
    int attrib;
    int eai;
    CacheEntryFrom from;
} addrCacheEntry_t;

/* The resolver the service asks, one seam for the whole service (tests put
 * a deterministic one in place).  getaddrinfo has the arguments of
 * my_getaddrinfo_ and its lists are released with freeaddrinfo;
 * getnameinfo is the system's reverse lookup. */
typedef struct ns_resolver {
    int (*getaddrinfo)(const char *host, int port, int flags, int family, int socktype,
                       struct addrinfo **out);
    void (*freeaddrinfo)(struct addrinfo *ai);
    int (*getnameinfo)(const struct sockaddr *sa, socklen_t salen, char *host, socklen_t hostlen, char *serv,
                       socklen_t servlen, int flags);
} ns_resolver_t;

/* Installs a resolver (copied); null puts the system resolver back. */
void ns_setResolver_(const ns_resolver_t *resolver);

/* Configuration and state. */
void ns_init_(ns_initarg_t *arg);
void ns_initThreadInfo(void);
void ns_setIgnoreHostNameCheck(void);
int ns_getIgnoreHostNameCheck(void);
void ns_setVirtualCluster_(int flag, const char *name);
int ns_getVirtualCluster_(void); /* the flag ns_setVirtualCluster_ set */
void ns_setSyslogFuncPointer(void (*fn)(int level, const char *fmt, ...));
void ns_setLogClass(int logclass);
void ns_setGetHostAttribFuncPointer_(int (*fn)(const char *name, int ttl));
void ns_logIPv6Options(void);
char *ns_getDupOfStripDomain_(void);
int isInDHCPEnv2(void);
const char *getLasLogMsg(void);
int ns_getLastEAI_(void);

/* Forward lookups. */
struct addrinfo *ns_getAddrinfoByNameEx_(const char *name, int options);
struct addrinfo *ns_getAddrinfoByName_(const char *name);
struct addrinfo *ns_refreshEntryByName_(const char *name);
char *ns_getHostNameByName_(const char *name, char *buf, int size);
char *ns_getHostNameByNameNoCache_(const char *name, char *buf, int size);
int ns_isValidHost_(const char *name);
char *tq_getmyhostname2(void);
void ns_freeaddrinfo(struct addrinfo *ai);
/* A fresh copy of a list made by the service; null (and *err set to 1) on
 * exhausted memory, null with *err 0 for an empty list. */
struct addrinfo *dupAddrinfo(const struct addrinfo *ai, int *err);
void dumpAddrinfo(const struct addrinfo *ai, const char *caller, int level, const char *note);

/* Host comparison. */
int equalHost_(const char *a, const char *b);
int sameHost_(const char *a, const char *b);

/* Cache maintenance. */
struct addrinfo *ns_setHostEntry_(struct addrinfo *ai);
void ns_deleteEntryByName_(const char *key);
int ns_updateAddrInfoByName(const char *name, const struct sockaddr_storage *addr);
void ns_addHostCacheEntrys(char **names, unsigned int count);
void ns_updateCache(void);
/* The address cache entry of an address, null when none (read-only). */
const addrCacheEntry_t *ns_getAddrCacheEntry_(const struct sockaddr_storage *addr);

/* Condensed host ranges (node[1-16]) and the cluster hosts file. */
int checkRangeSyntax(const char *range);
int chkRangeField(char *value);
/* Iterator over the names of a range: with an empty buffer writes the first
 * name, with the previous name the next one; null at the end.  The buffer
 * must hold strlen(range) + 1 bytes: no name is longer than its range. */
char *nextAlphaNumericRange(char *name, const char *range);
int nodeInAlphaNumericRange(const char *name, const char *range);
struct addrinfo *getAiFromTAVHostFileByName(const char *name);
int makeNameCacheFromFile(const char *fileName, CacheEntryFrom from);
void makeNameCacheFromTAVHostFile(void);
/* The official name (first name of the first line listing the address;
 * IPv4-mapped addresses match their IPv4 form), 0; -1 when not listed. */
int getNiFromTAVHostFileBySockaddr(const struct sockaddr_storage *addr, char *buf, int size);
void insertCacheEntry(nameCacheEntry_t *entry, struct addrinfo *node, const char *officialName);

/* Registered-hosts cache file. */
const char *getRegHostsCacheFilePath(void);
int setLastModifiedTime4RegHostsCache(const char *path);
int updateRegHostsCacheFileMapItem(const char *name, const char *addr, const char *sid);
struct addrinfo *getAddrFromRegHostsCacheFilebyName(const char *name);
int getNiFromRegHostsCacheFileBySockaddr(const struct sockaddr_storage *addr, char *buf, int size);
int existInRegHostsCahe(const char *name);
int dumpRegHostsCacheFile(void);
void ns_setP4RegHostsCache(const char *clusterName);

/* Reverse lookups: the official name of the host behind an address, always
 * confirmed by a forward lookup (the answer is the forward lookup's
 * official name).  Options bit 0x1: refresh. */
char *ns_getHostNameBySockaddrEx_(const struct sockaddr_storage *addr, char *buf, int size, int options);
char *ns_getHostNameBySockaddr_(const struct sockaddr_storage *addr, char *buf, int size);
struct addrinfo *ns_getAddrinfoBySockaddr_(const struct sockaddr_storage *addr);
struct addrinfo *ns_refreshEntryBySockaddr_(const struct sockaddr_storage *addr);
/* The peer's address list; its canonical name is "host:port" when the
 * peer's port (the header's reserved0 when a header is given) is not the
 * expected one (network order). */
struct TAVHeader;
struct addrinfo *ns_gethostbyport_(const struct sockaddr_storage *peer, struct TAVHeader *hdr,
                                   unsigned short expectedPort);

/* DNS cache file of daemons (".hosts.dnscache"): in daemon mode with the
 * file on, resolver-learned names are loaded at start and written back. */
void setDaemonMode(int mode);
int getDaemonMode(void);
void getDNSCachingFilePath(char *buf, int size);
void loadTAVDnsCacheFile(void);
int flushHostDNSNameCacheToFile(void);
/* Flushes when the interval (seconds, default 86400; below 1 never) has
 * passed since the last flush. */
void checkDNSCacheFlush(const char *interval);
/* Drops every learned entry and reloads the hosts file. */
void ns_rebuildHostCache(void);

/* Diagnostic views of the name cache, for one host or "ALL_HOSTS": the log
 * view writes to the service's log sink (empty file name) or appends to a
 * file; the table view returns a new text (the caller frees it) and its
 * length. */
int ns_logHostCache(const char *name, const char *logFile);
int ns_getHostCacheStr(const char *name, char **buf);
/* Appends len bytes of piece to dest of *size bytes, growing it by 64 bytes
 * (or by len + 1 when larger) when the text does not fit; the possibly
 * moved buffer, or null (dest freed) when it cannot grow or for a null
 * argument. */
char *stringCat(char *dest, const char *piece, int len, int *size);

/* Resolver probe: a child process that resolves first, so that a hanging
 * name server costs at most the time-out (milliseconds; negative = off). */
typedef enum { DNS_HOST_OK = 0, DNS_HOST_FAIL = 1, DNS_TIMEOUT = 2, NON_DNS_ERR = 3 } dnsRetCode;

void ns_setNSLookupTimeout(int msec);
dnsRetCode resolveHostByDNS(const char *text, int isName, int msec);
int nb_getnameinfo(const struct sockaddr *sa, socklen_t salen, char *host, size_t hostlen, char *serv,
                   size_t servlen, int flags);
int ns_getnameinfo(const struct sockaddr *sa, socklen_t salen, char *host, size_t hostlen, char *serv,
                   size_t servlen, int flags);

#endif
