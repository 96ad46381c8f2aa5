/* State and helpers shared by the units of the host name service (name
 * service, hosts files, resolver probe).  Not part of the public
 * interface. */
#ifndef TQ_DNSCACHE_INT_H
#define TQ_DNSCACHE_INT_H

#include <stdio.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

/* Debug classes the service tests (the base library's LC_ values). */
#define NS_LC_EXEC 0x2
#define NS_LC_TRACE 0x4
#define NS_LC_COMM 0x8

#define NS_LOG_ERR 3
#define NS_LOG_INFO 6
#define NS_LOG_DEBUG 7
#define NS_LOG_DEBUG2 9
#define NS_LOG_DEBUG3 10

#define NS_DEFAULT_PTTL 86400
#define NS_DEFAULT_NTTL 60

/* Names sharing one short key, slot by slot (a slot may be empty while a
 * scan runs).  An empty vector is a key without data. */
typedef std::vector<nameCacheEntry_t *> NsCacheArray;

struct NsState {
    std::optional<std::string> configDir;
    int pttl = NS_DEFAULT_PTTL;
    int nttl = NS_DEFAULT_NTTL;
    int hostCacheDisable = 0;
    int dhcpEnv = 0;
    std::vector<std::string> stripDomains;
    int aiOptions = 0;
    std::optional<std::string> preferIPMask;
    void (*syslogFn)(int level, const char *fmt, ...) = nullptr;
    int logclass = 0;
    int (*hostAttribFn)(const char *name, int ttl) = nullptr;
    int ignoreHostNameCheck = 0;
    int virtualCluster = 0;
    std::optional<std::string> virtHostname;
    int initFlag = 0;
    int eai = 0;
    std::optional<std::string> daemonlogmsg;
    int threadInfo = 0;
    /* Hosts files and registered-hosts cache. */
    int hostFileLoaded = 0;
    int lookupRegHostsCache = 0;
    int lookupRegHostsCacheFloat = 0;
    std::optional<std::string> sharedDir;
    std::optional<std::string> clusterName;
    int nonShared = 0;
    std::optional<std::string> tavTmpDir;
    int dnsCacheFile = 0; /* the DNS cache file is on */
    int daemonMode = 0;
    int dnsCacheFileLoaded = 0;
    time_t dnsCacheFlushTime = 0;
    int regPathDone = 0;
    std::optional<std::string> regPath;
    int regMapCreated = 0;
    std::unordered_map<std::string, std::string> regMap;
    time_t regModifiedTime = 0;
    /* Caches. */
    std::unordered_map<std::string, NsCacheArray> nameCache;
    std::unordered_map<std::string, addrCacheEntry_t> addrCache;
    std::string myHostName;
    ns_resolver_t resolver;
    /* Resolver probe. */
    int nsHostLookupTimeout = -1;
    int serverPid = -1;
    int connected = 0;
    int reqFd = -1;   /* parent's write end of the request pipe */
    int replyFd = -1; /* parent's read end of the reply pipe */
    NsState();
};

NsState &nsState();

/* Formats into a 1024-byte buffer and hands a non-empty text to the sink. */
void nsLog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
inline bool nsClass(int mask) {
    return (nsState().logclass & mask) != 0;
}

time_t nsNow();
void nsCreateCaches();
/* Unified name: first matching strip suffix cut, lower-cased. */
std::string nsUnify(const char *name);
/* Characters before the first ".", at most 1024. */
std::string nsShortKey(const std::string &name);
/* Room for one address: a whole sockaddr_storage, zeroed, whatever the
 * family needs, since the address helpers take a sockaddr_storage. */
struct sockaddr *nsNewAddr();
/* New node owning a copy of the address and of the canonical name (null
 * name allowed); null on exhausted memory. */
struct addrinfo *nsNewNode(const struct sockaddr_storage *addr, const char *canon);
/* Masks, then the family option. */
void nsOrderList(struct addrinfo **list);
/* Stores a list (or, with null, a failure) under a unified name, with the
 * storing rules of forward lookups. */
void nsPutAiInNameCache(const std::string &uname, const struct addrinfo *ai, CacheEntryFrom from);
/* Fills attrib and attribUpdateTime of an entry. */
void nsFetchAttrib(nameCacheEntry_t *entry, const char *name);
void nsPutNameInAddrCache(const struct sockaddr_storage *addr, const char *name, CacheEntryFrom from);
/* Address cache key of an address (IPv4-mapped addresses share the key of
 * their IPv4 form); false for other families. */
bool nsAddrKey(const struct sockaddr_storage *addr, std::string &key);
/* The address cache record of a key, made (with the origin) when new. */
addrCacheEntry_t *nsAddrRecord(const std::string &key, CacheEntryFrom from);
bool nsListHasAddr(const struct addrinfo *ai, const struct sockaddr_storage *addr);
/* Reads one line of at most 1023 characters; a longer line is skipped as a
 * whole.  False at end of file. */
bool nsReadLine(FILE *fp, char *buf, size_t size, const char *caller);
/* One probe request: 4-byte big-endian length, then "NAME" or "ADDR" and
 * the text, without terminator.  The bytes written, or 0 when the text
 * does not fit the 1024-byte buffers of the exchange. */
size_t nsProbeRequest(char *out, size_t size, const char *text, int isName);
/* The probe step of the resolver: true when the lookup may go on. */
bool nsProbeAllows(const char *text, int isName);

/* The rows of one key of the name cache: log view (title kind 1 one host,
 * 2 all hosts, other none) and table view (appended to *buf of *size
 * bytes holding *len). */
int logOneHostCache(NsCacheArray *arr, const char *key, const char *logFile, int titleKind);
int getOneHostCacheStr_(NsCacheArray *arr, const char *key, char **buf, int *size, int *len);

#endif
