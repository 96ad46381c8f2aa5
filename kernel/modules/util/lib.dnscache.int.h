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

/* The hosts files read so far whose names have not all entered the name
 * cache yet (lib.hostsindex.cpp). */
struct NsHostsIndexes;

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
    /* Caches.  The names of a hosts file enter nameCache a key at a time,
     * on the key's first use: code that reads or changes the entries of a
     * key calls nsBringIn for it first, and code that walks every key calls
     * nsBringInAll. */
    NsHostsIndexes *hostsIndexes = nullptr;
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

/* ---- Condensed host ranges (node[1-16]) ---- */

/* One field of a range: low-high, or a single value (low == high); a
 * letter is its character code. */
struct NsRangeField {
    long low, high;
};

struct NsRange {
    std::string prefix;
    std::vector<NsRangeField> fields;
    bool letters = false;
};

/* A range that names more hosts than this is no range: it is taken as a
 * plain name, as a malformed one is, with an error saying why.  No machine
 * comes near it (the largest have some 10^5 hosts), while one mistyped
 * bound in the hosts file would otherwise make every command start expand
 * millions of names. */
constexpr unsigned long kNsMaxRangeNames = 1000000;

/* Parses a well-formed range; false (with the messages of the syntax
 * check) otherwise.  report: log a range refused for its size. */
bool nsParseRange(const char *text, NsRange &r, bool report = true);

/* The names of a range in the order the iterator gives them: field by
 * field, each value once (a value an earlier field holds is not given
 * again).  A letter walk ends after a character that is not a letter, as
 * the iterator cannot step on from it. */
class NsRangeWalk {
  public:
    explicit NsRangeWalk(const NsRange &r) : r_(r) {}
    bool next(long *value);

  private:
    const NsRange &r_;
    size_t field_ = 0;
    long cur_ = 0;
    bool started_ = false, done_ = false;
};

/* The text of one name of a range. */
std::string nsRangeName(const NsRange &r, long value);
/* The last name's value; false for a range without names. */
bool nsRangeLast(const NsRange &r, long *value);
/* True when some field of the range holds the value. */
bool nsRangeHolds(const NsRange &r, long value);

/* Adds one name of a hosts-format line (official: the line's official
 * name for it) with the line's address node to the name cache, learned at
 * `when`. */
void nsCacheExpansion(const std::string &exp, const std::string &official, const struct addrinfo *node,
                      CacheEntryFrom from, bool firstOfLine, time_t when);
/* The short key of a name's unified form is the name's first
 * nsKeyLength(name, len) characters, lower-cased (nsShortKey(nsUnify())
 * without making either). */
size_t nsKeyLength(const char *name, size_t len);

/* ---- Hosts files read a key at a time (lib.hostsindex.cpp) ---- */

/* Reads a hosts-format file and indexes it by key instead of loading it
 * into the cache: 0 when the file was read, -1 when it could not be opened
 * (or held).  Keys already in the name cache take their names at once. */
int nsIndexHostsFile(const char *path, CacheEntryFrom from);
/* Brings the names of a key in from every indexed file, in the order the
 * files were read (once per key and file).  false when storage ran out:
 * the key may then hold only part of its names, and is brought in again
 * the next time. */
bool nsBringInKey(const std::string &key);
inline bool nsBringIn(const std::string &key) {
    return nsState().hostsIndexes == nullptr || nsBringInKey(key);
}
/* Brings every name of the indexed files in, and forgets the indexes. */
void nsBringInAll(void);
/* Forgets the indexes without bringing anything in (the caches are being
 * thrown away). */
void nsDropHostsIndexes(void);

/* Reads one line of at most size - 2 characters and its newline; a longer
 * line is skipped as a whole, and said with the file's name and its line
 * number (*lineNum, which counts the lines read).  A NUL byte ends the
 * line's text, not the line.  False at end of file. */
bool nsReadLine(FILE *fp, char *buf, size_t size, const char *caller, int *lineNum);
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
