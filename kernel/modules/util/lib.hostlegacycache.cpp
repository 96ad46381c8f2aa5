/* The older IPv4 resolver: hostent records from a table of the cluster
 * hosts file and a fixed array of result entries.  The live code resolves
 * through the host name service; this one stays for callers that still
 * expect hostent records, and shares the service's name unification and
 * host comparison so both agree on what a host is. */
#include "kernel/modules/util/lib.hostlegacy.h"
#include "base/lib/lib.textfile.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.split.h"
#include "kernel/modules/util/lib.dnscache.int.h"
#include "kernel/modules/util/lib.table.h"

hostNSCacheT hostNSCache = {NULL, HOSTNS_CACHE_ENTRIES, HOSTNS_CACHE_PERIOD, HOSTNS_CACHE_PERIOD, 0};
int (*getHostAttribFuncP)(const char *name) = NULL;
int libHostLookupTimeout = -1;

namespace {

/* Names longer than this are refused before any lookup. */
const size_t kMaxName = 128;
/* Aliases a line of the hosts file may give; the rest are ignored. */
const int kMaxLineAliases = 511;
/* What is kept of a record the system resolver returns. */
const int kMaxSysAliases = 35;
const size_t kMaxSysAlias = 127;
/* A hosts file line longer than this is skipped whole. */
const size_t kMaxLine = 65536;

struct hostent *systemByAddr(const void *addr, socklen_t len, int type) {
    return ::gethostbyaddr(addr, len, type);
}

struct Legacy {
    legacyResolver_t res = {::gethostbyname, systemByAddr};
    bool configured = false;
    bool dhcp = false;
    bool tabTried = false;
    bool tabBuilt = false;
    hTab hostTab{};
    std::vector<struct hostent *> tabRecords; /* owned; the table points into them */
    struct hostent *byPort = nullptr;         /* last record of Gethostbyport_ */
    std::string myName;
};

Legacy &st() {
    static Legacy l;
    return l;
}

bool paramSet(int row) {
    return genParams_[row].paramValue != nullptr;
}

/* Reads the switches once: DHCP mode shortens the client period to 0. */
void configure() {
    Legacy &l = st();
    if (l.configured) return;
    l.configured = true;
    if (paramSet(TAV_DHCP_ENV)) {
        l.dhcp = true;
        hostNSCache.cltCachePeriod = 0;
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Enable DHCP support", "initHostNSCache");
    }
}

std::string lower(const char *name) {
    std::string s(name);
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

std::string hostsPath() {
    const char *dir = genParams_[TAV_CONFDIR].paramValue;
    return std::string(dir ? dir : "") + "/hosts";
}

/* A record being built: the parts of a hostent as owned texts. */
struct Rec {
    std::string name;
    std::vector<std::string> aliases;
    std::vector<struct in_addr> addrs;
};

bool hasAddr(const Rec &r, const struct in_addr &a) {
    for (const struct in_addr &x : r.addrs)
        if (x.s_addr == a.s_addr) return true;
    return false;
}

/* One allocation per part, so freeHostent releases what cpHostent made
 * whichever way the record was built. */
struct hostent *makeHostent(const Rec &r) {
    struct hostent *hp = (struct hostent *)calloc(1, sizeof *hp);
    if (hp == nullptr) return nullptr;
    hp->h_addrtype = AF_INET;
    hp->h_length = 4;
    hp->h_name = strdup(r.name.c_str());
    hp->h_aliases = (char **)calloc(r.aliases.size() + 1, sizeof(char *));
    hp->h_addr_list = (char **)calloc(r.addrs.size() + 1, sizeof(char *));
    bool ok = hp->h_name && hp->h_aliases && hp->h_addr_list;
    for (size_t i = 0; ok && i < r.aliases.size(); i++)
        ok = (hp->h_aliases[i] = strdup(r.aliases[i].c_str())) != nullptr;
    for (size_t i = 0; ok && i < r.addrs.size(); i++) {
        hp->h_addr_list[i] = (char *)malloc(4);
        ok = hp->h_addr_list[i] != nullptr;
        if (ok) memcpy(hp->h_addr_list[i], &r.addrs[i], 4);
    }
    if (!ok) {
        freeHostent(hp);
        return nullptr;
    }
    return hp;
}

Rec recOf(const struct hostent *hp) {
    Rec r;
    if (hp->h_name) r.name = hp->h_name;
    for (char **a = hp->h_aliases; a && *a; a++)
        r.aliases.emplace_back(*a);
    if (hp->h_addrtype == AF_INET && hp->h_length == 4)
        for (char **a = hp->h_addr_list; a && *a; a++) {
            struct in_addr x;
            memcpy(&x, *a, 4);
            r.addrs.push_back(x);
        }
    return r;
}

/* The record as the cache keeps it: the official name unified the way the
 * host name service does, IPv4 only. */
struct hostent *packHostEnt(const Rec &r) {
    Rec p = r;
    p.name = nsUnify(r.name.c_str());
    struct hostent *hp = makeHostent(p);
    if (hp == nullptr) tqerrno = TQE_MALLOC;
    return hp;
}

/* Splits the useful part of a hosts line (before "#"): address, official
 * name, aliases.  False for a line without an IPv4 address and a name. */
bool parseLine(char *line, struct in_addr *addr, Rec &r, bool *cut) {
    line[strcspn(line, "#\r\n")] = '\0';
    std::vector<std::string> f = tqSplit(line, " \t");
    if (f.size() < 2 || inet_pton(AF_INET, f[0].c_str(), addr) != 1) return false;
    r.name = f[1];
    *cut = f.size() - 2 > (size_t)kMaxLineAliases;
    for (size_t i = 2; i < f.size() && r.aliases.size() < (size_t)kMaxLineAliases; i++)
        r.aliases.push_back(f[i]);
    return true;
}

/* Every name a range alias stands for (a plain alias stands for itself). */
std::vector<std::string> expansions(const std::string &alias) {
    std::vector<std::string> out;
    std::vector<char> buf(alias.size() + 1, '\0');
    while (nextAlphaNumericRange(buf.data(), alias.c_str()))
        out.emplace_back(buf.data());
    return out;
}

/* Reads the hosts file line by line; the callback returns false to stop. */
template <typename F> void eachHostsLine(F f) {
    FILE *fp = tqOpenText(hostsPath().c_str(), TQ_TEXT_AS_PROCESS, nullptr);
    if (fp == nullptr) return;
    /* Closed and freed however the reading ends, a want of memory too. */
    struct Reading {
        FILE *fp;
        char *line = nullptr;
        ~Reading() {
            free(line);
            fclose(fp);
        }
    } in{fp};
    char *&line = in.line;
    size_t cap = 0;
    ssize_t n;
    unsigned long lineNum = 0;
    while ((n = getline(&line, &cap, fp)) >= 0) {
        lineNum++;
        if ((size_t)n > kMaxLine) {
            tqAdminMsgOnce("%s: Line %lu of file <%s> is longer than %lu bytes; the line is ignored.",
                           "mkHashCache", lineNum, hostsPath().c_str(), (unsigned long)kMaxLine - 1);
            continue;
        }
        struct in_addr addr;
        Rec r;
        bool cut = false;
        if (!parseLine(line, &addr, r, &cut)) continue;
        if (!f(addr, r, cut)) break;
    }
}

/* True when the key now finds hp. */
bool tabPut(Legacy &l, const std::string &key, struct hostent *hp) {
    int isNew = 0;
    hEnt *e = h_addEnt_(&l.hostTab, lower(key.c_str()).c_str(), &isNew);
    if (e == nullptr) return false;
    if (isNew) {
        e->hData = (int *)hp;
        return true;
    }
    if ((struct hostent *)e->hData != hp) {
        tq_syslog(LOG_WARNING, "%s: Host alias %s has duplicate definition", "mkHashCache", key.c_str());
        return false;
    }
    return true;
}

/* The table of the hosts file: every official name and alias expansion to
 * one record; repeated lines of a name add addresses. */
void mkHashCache() {
    Legacy &l = st();
    l.tabTried = true;
    struct stat sb;
    if (stat(hostsPath().c_str(), &sb) != 0) return;
    h_initTab_(&l.hostTab, (int)(sb.st_size / 40));
    std::vector<Rec> recs;
    /* The record of each name (case ignored) and the addresses each record
     * holds, so that a line costs the same however many came before it. */
    std::unordered_map<std::string, size_t> byName;
    std::vector<std::unordered_set<in_addr_t>> recAddrs;
    eachHostsLine([&](const struct in_addr &addr, Rec &r, bool cut) {
        if (cut)
            tq_syslog(LOG_WARNING, "%s: some aliases have been ignore from reading $%s/hosts", "mkHashCache",
                      "TAV_CONFDIR");
        auto [at, isNew] = byName.try_emplace(lower(r.name.c_str()), recs.size());
        if (!isNew) {
            Rec &x = recs[at->second];
            if (recAddrs[at->second].insert(addr.s_addr).second) x.addrs.push_back(addr);
            for (std::string &a : r.aliases)
                x.aliases.push_back(std::move(a));
            return true;
        }
        r.addrs.push_back(addr);
        recs.push_back(std::move(r));
        recAddrs.push_back({addr.s_addr});
        return true;
    });
    for (const Rec &r : recs) {
        struct hostent *hp = makeHostent(r);
        if (hp == nullptr) continue;
        bool found = tabPut(l, r.name, hp);
        for (const std::string &a : r.aliases)
            for (const std::string &x : expansions(a))
                found = tabPut(l, x, hp) || found;
        /* A record whose every name an earlier one took is found by no
         * look-up: it is not kept. */
        if (found)
            l.tabRecords.push_back(hp);
        else
            freeHostent(hp);
    }
    l.tabBuilt = true;
}

bool lineLists(const Rec &r, const char *name) {
    if (equalHost_(r.name.c_str(), name)) return true;
    for (const std::string &a : r.aliases)
        if (equalHost_(a.c_str(), name) || nodeInAlphaNumericRange(name, a.c_str())) return true;
    return false;
}

/* The hosts file's record of a name: from the table when it is built,
 * else from the first line that lists the name (with no net filters every
 * line has the same preference). */
bool my_gethostbyname(const char *name, Rec &out) {
    Legacy &l = st();
    if (!l.tabTried && !paramSet(TAV_HOST_CACHE_DISABLE)) mkHashCache();
    if (l.tabBuilt) {
        hEnt *e = h_getEnt_(&l.hostTab, lower(name).c_str());
        if (e == nullptr || e->hData == nullptr) return false;
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: host %s is in hashCache", "getHashCacheEnt", name);
        out = recOf((struct hostent *)e->hData);
        return true;
    }
    bool found = false;
    eachHostsLine([&](const struct in_addr &addr, Rec &r, bool) {
        if (!lineLists(r, name)) return true;
        r.addrs.push_back(addr);
        out = std::move(r);
        found = true;
        return false;
    });
    return found;
}

bool hostsFileByAddr(const struct in_addr &addr, std::string &name) {
    bool found = false;
    eachHostsLine([&](const struct in_addr &a, Rec &r, bool) {
        if (a.s_addr != addr.s_addr) return true;
        name = r.name;
        found = true;
        return false;
    });
    return found;
}

bool resolverAllowed(int options) {
    return !(options & HOSTNS_FILE_ONLY) && getenv("DISABLE_HNAME_SERVER") == nullptr;
}

double ms(const struct timeval &a, const struct timeval &b) {
    return (double)(b.tv_sec - a.tv_sec) * 1000.0 + (double)(b.tv_usec - a.tv_usec) / 1000.0;
}

/* The system resolver's record, reduced to the single address of the best
 * preference (the first after the preferred-mask ordering, as no net
 * filter is ever set) and a bounded alias list. */
bool filteredGetHostByName(const char *name, Rec &out) {
    Legacy &l = st();
    struct timeval t0, t1;
    struct rusage r0, r1;
    if (timinglevel > 0) {
        gettimeofday(&t0, nullptr);
        getrusage(RUSAGE_SELF, &r0);
    }
    struct hostent *hp = l.res.byName ? l.res.byName(name) : nullptr;
    if (timinglevel > 0) {
        gettimeofday(&t1, nullptr);
        getrusage(RUSAGE_SELF, &r1);
        tq_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", timinglevel,
                  "filteredGetHostByName", ms(t0, t1), ms(r0.ru_utime, r1.ru_utime),
                  ms(r0.ru_stime, r1.ru_stime));
    }
    if (hp == nullptr || hp->h_name == nullptr || hp->h_addrtype != AF_INET || hp->h_length != 4)
        return false;
    Rec r = recOf(hp);
    if (r.addrs.empty()) return false;
    /* The preferred masks order addrinfo lists: order a list of these
     * addresses the same way and keep its head. */
    struct addrinfo *list = nullptr, **tail = &list;
    for (const struct in_addr &a : r.addrs) {
        struct sockaddr_storage ss;
        memset(&ss, 0, sizeof ss);
        ((struct sockaddr_in *)&ss)->sin_family = AF_INET;
        ((struct sockaddr_in *)&ss)->sin_addr = a;
        struct addrinfo *node = nsNewNode(&ss, nullptr);
        if (node == nullptr) break;
        *tail = node;
        tail = &node->ai_next;
    }
    if (list) {
        nsOrderList(&list);
        r.addrs.assign(1, ((struct sockaddr_in *)list->ai_addr)->sin_addr);
        ns_freeaddrinfo(list);
    } else {
        r.addrs.resize(1);
    }
    if (matchAddrWithTavHostNetFilter(&r.addrs[0]) < 0) {
        tq_syslog(LOG_DEBUG, "%s: host %s does not contain an IP to match TAV_HOST_NET_FILTER",
                  "filteredGetHostByName", name);
        return false;
    }
    std::vector<std::string> aliases;
    for (const std::string &a : r.aliases)
        if (a.size() <= kMaxSysAlias && aliases.size() < (size_t)kMaxSysAliases) aliases.push_back(a);
    r.aliases = std::move(aliases);
    out = std::move(r);
    return true;
}

int attribOf(const char *name) {
    return getHostAttribFuncP ? getHostAttribFuncP(name) : 0;
}

/* Loads a name from the hosts file, then the system resolver.  In DHCP
 * mode a host known to come and go gets an entry without address. */
bool loadByName(const char *name, int options, Rec &out) {
    if (my_gethostbyname(name, out)) return true;
    if (resolverAllowed(options) && filteredGetHostByName(name, out)) return true;
    int attr = attribOf(name);
    if (st().dhcp && attr != -1 && (attr & 0x2) && !(attr & 0x8)) {
        out = Rec();
        out.name = name;
        return true;
    }
    return false;
}

bool allocCache() {
    configure();
    if (hostNSCache.hostNSEntP) return true;
    hostNSCache.hostNSEntP = (hostNSCacheEntT *)calloc(HOSTNS_CACHE_ENTRIES, sizeof(hostNSCacheEntT));
    if (hostNSCache.hostNSEntP == nullptr) {
        tqerrno = TQE_MALLOC;
        return false;
    }
    hostNSCache.numHostNSEnt = HOSTNS_CACHE_ENTRIES;
    return true;
}

bool entryNamed(const hostNSCacheEntT &e, const char *name) {
    if (equalHost_(e.hp->h_name, name)) return true;
    for (char **a = e.hp->h_aliases; a && *a; a++)
        if (equalHost_(*a, name) || nodeInAlphaNumericRange(name, *a)) return true;
    return false;
}

bool entryHasAddr(const hostNSCacheEntT &e, const struct in_addr &addr) {
    if (e.hp->h_addrtype != AF_INET) return false;
    for (char **a = e.hp->h_addr_list; a && *a; a++)
        if (memcmp(*a, &addr, 4) == 0) return true;
    return false;
}

bool expired(const hostNSCacheEntT &e, int options, time_t now) {
    if (options & HOSTNS_ALWAYS_RELOAD) return true;
    int period = (e.hostAttrib & 0x9) == 0 ? hostNSCache.cltCachePeriod : hostNSCache.svrCachePeriod;
    if (now - e.cacheTime < period) return false;
    return !st().dhcp || (options & HOSTNS_RELOAD_DHCP);
}

/* Puts a record in a slot, replacing what was there. */
hostNSCacheEntT *store(hostNSCacheEntT *slot, const Rec &r, int attrib, time_t now) {
    struct hostent *hp = packHostEnt(r);
    if (hp == nullptr) return nullptr;
    freeHostent(slot->hp);
    slot->hp = hp;
    slot->cacheTime = now;
    slot->lastAccessTime = now;
    slot->hostAttrib = attrib;
    return slot;
}

/* The slot a new entry goes into: the first free one, else the least
 * recently accessed. */
template <typename Match> hostNSCacheEntT *scan(Match match, hostNSCacheEntT **freeSlot) {
    hostNSCacheEntT *lru = nullptr, *empty = nullptr;
    for (int i = 0; i < hostNSCache.numHostNSEnt; i++) {
        hostNSCacheEntT *e = &hostNSCache.hostNSEntP[i];
        if (e->hp == nullptr) {
            if (empty == nullptr) empty = e;
            continue;
        }
        if (match(*e)) return e;
        if (lru == nullptr || e->lastAccessTime < lru->lastAccessTime) lru = e;
    }
    *freeSlot = empty ? empty : lru;
    return nullptr;
}

hostNSCacheEntT *getHostNSEntByName(const char *name, int options) {
    if (name == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    if (!allocCache()) return nullptr;
    time_t now = time(nullptr);
    hostNSCacheEntT *slot = nullptr;
    hostNSCacheEntT *e = scan([&](const hostNSCacheEntT &x) { return entryNamed(x, name); }, &slot);
    if (e) {
        if (!(options & HOSTNS_NEVER_LOAD) && expired(*e, options, now)) {
            Rec r;
            std::string official = e->hp->h_name;
            if (loadByName(official.c_str(), options, r))
                store(e, r, attribOf(r.name.c_str()), now);
            else
                tqerrno = TQE_BAD_HOSTNAME;
        }
        e->lastAccessTime = now;
        return e;
    }
    if (options & HOSTNS_NEVER_LOAD) return nullptr;
    Rec r;
    if (!loadByName(name, options, r)) {
        tqerrno = TQE_BAD_HOSTNAME;
        return nullptr;
    }
    return store(slot, r, attribOf(r.name.c_str()), now);
}

/* The forward record of an address: the hosts file's line of the address,
 * else the system's reverse lookup, and the name found must resolve
 * forward again.  The address is kept in the record so that the next
 * lookup of it finds this entry. */
bool loadByAddr(const struct in_addr &addr, int options, Rec &out) {
    std::string name;
    if (!hostsFileByAddr(addr, name)) {
        if (!resolverAllowed(options)) return false;
        Legacy &l = st();
        struct hostent *hp = l.res.byAddr ? l.res.byAddr(&addr, 4, AF_INET) : nullptr;
        if (hp == nullptr || hp->h_name == nullptr) return false;
        name = hp->h_name;
    }
    if (name.size() >= kMaxName || !loadByName(name.c_str(), options, out)) return false;
    if (!hasAddr(out, addr)) out.addrs.push_back(addr);
    return true;
}

namespace {

hostNSCacheEntT *entByAddrSteps(const struct in_addr *addr, int options) {
    if (addr == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    if (!allocCache()) return nullptr;
    time_t now = time(nullptr);
    hostNSCacheEntT *slot = nullptr;
    hostNSCacheEntT *e = scan([&](const hostNSCacheEntT &x) { return entryHasAddr(x, *addr); }, &slot);
    if (e) {
        if (!(options & HOSTNS_NEVER_LOAD) && expired(*e, options, now)) {
            Rec r;
            if (loadByAddr(*addr, options, r)) {
                store(e, r, attribOf(r.name.c_str()), now);
            } else {
                tqerrno = TQE_BAD_HOSTNAME;
                tq_syslog(LOG_WARNING,
                          "%s: failed to update expired cache for host <%s>.  Keeping old cache entry.",
                          "getHostNSEntByAddr", e->hp->h_name);
            }
        }
        e->lastAccessTime = now;
        return e;
    }
    if (options & HOSTNS_NEVER_LOAD) return nullptr;
    Rec r;
    if (!loadByAddr(*addr, options, r)) {
        tqerrno = TQE_BAD_HOSTNAME;
        return nullptr;
    }
    return store(slot, r, attribOf(r.name.c_str()), now);
}

} // namespace

/* An address that cannot be looked up for want of memory is not found. */
hostNSCacheEntT *getHostNSEntByAddr(const struct in_addr *addr, int options) {
    return tq_onNoMemory([&] { return entByAddrSteps(addr, options); },
                         [&]() -> hostNSCacheEntT * { return nullptr; });
}

struct in_addr *firstAddr(struct hostent *hp) {
    if (hp == nullptr || hp->h_addr_list == nullptr || hp->h_addr_list[0] == nullptr) return nullptr;
    return (struct in_addr *)hp->h_addr_list[0];
}

struct hostent *byName(const char *name, int options) {
    if (name == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    if (strlen(name) >= kMaxName) {
        tqerrno = TQE_BAD_HOSTNAME;
        return nullptr;
    }
    hostNSCacheEntT *e = getHostNSEntByName(lower(name).c_str(), options);
    return e ? e->hp : nullptr;
}

struct hostent *byAddr(const struct in_addr *addr, int options) {
    hostNSCacheEntT *e = getHostNSEntByAddr(addr, options);
    return e ? e->hp : nullptr;
}

} // namespace

void setLegacyResolver_(const legacyResolver_t *resolver) {
    st().res = resolver ? *resolver : legacyResolver_t{::gethostbyname, systemByAddr};
}

struct hostent *cpHostent(const struct hostent *hp) {
    if (hp == nullptr) return nullptr;
    return makeHostent(recOf(hp));
}

void freeHostent(struct hostent *hp) {
    if (hp == nullptr) return;
    free(hp->h_name);
    for (char **a = hp->h_aliases; a && *a; a++)
        free(*a);
    free(hp->h_aliases);
    for (char **a = hp->h_addr_list; a && *a; a++)
        free(*a);
    free(hp->h_addr_list);
    free(hp);
}

namespace {

struct hostent *byNameSteps(const char *name, int options) {
    struct hostent *hp = byName(name, options | HOSTNS_RELOAD_DHCP);
    if (hp && firstAddr(hp) == nullptr) {
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG, "%s: host <%s> is a DHCP client without addr", "Gethostbyname_ex_", name);
        return nullptr;
    }
    return hp;
}

} // namespace

/* A name that cannot be looked up for want of memory is not found. */
struct hostent *Gethostbyname_ex_(const char *name, int options) {
    return tq_onNoMemory(
        [&] { return byNameSteps(name, options); }, [&]() -> struct hostent * { return nullptr; });
}

struct hostent *Gethostbyname_(const char *name) {
    return Gethostbyname_ex_(name, 0);
}

struct hostent *getHostEntryByName_(const char *name) {
    return byName(name, HOSTNS_RELOAD_DHCP);
}

struct in_addr *getHostFirstAddr_(const char *name) {
    return firstAddr(byName(name, HOSTNS_RELOAD_DHCP));
}

char *getHostOfficialByName_(const char *name) {
    struct hostent *hp = byName(name, 0);
    return hp ? hp->h_name : nullptr;
}

int isValidHost_(const char *name) {
    return byName(name, 0) != nullptr;
}

struct in_addr *refreshHostAddr_(const char *name) {
    return firstAddr(byName(name, HOSTNS_ALWAYS_RELOAD));
}

struct hostent *setHostEntry_(const struct hostent *hp) {
    if (hp == nullptr || hp->h_name == nullptr || *hp->h_name == '\0') {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    if (!allocCache()) return nullptr;
    Rec r = recOf(hp);
    if (r.addrs.empty()) r.aliases.clear();
    std::string uname = nsUnify(r.name.c_str());
    time_t now = time(nullptr);
    hostNSCacheEntT *slot = nullptr;
    hostNSCacheEntT *e =
        scan([&](const hostNSCacheEntT &x) { return strcmp(x.hp->h_name, uname.c_str()) == 0; }, &slot);
    if (e) return store(e, r, e->hostAttrib, now) ? e->hp : nullptr;
    hostNSCacheEntT *s = store(slot, r, attribOf(uname.c_str()), now);
    return s ? s->hp : nullptr;
}

struct hostent *Gethostbyaddr_(const struct in_addr *addr) {
    return byAddr(addr, HOSTNS_RELOAD_DHCP);
}

struct hostent *getHostEntryByAddr_(const struct in_addr *addr) {
    return byAddr(addr, HOSTNS_RELOAD_DHCP);
}

char *getHostOfficialByAddr_(const struct in_addr *addr) {
    struct hostent *hp = byAddr(addr, HOSTNS_RELOAD_DHCP);
    return hp ? hp->h_name : nullptr;
}

char *refreshHostName_(const struct in_addr *addr) {
    struct hostent *hp = byAddr(addr, HOSTNS_ALWAYS_RELOAD);
    return hp ? hp->h_name : nullptr;
}

struct hostent *Gethostbyport_(const struct sockaddr_in *peer, struct TAVHeader *hdr,
                               unsigned short expectedPort) {
    if (peer == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    struct hostent *hp = Gethostbyaddr_(&peer->sin_addr);
    if (hp == nullptr) {
        tq_syslog(LOG_ERR, "%s: Gethostbyaddr_() failed, for address %s", "Gethostbyport_",
                  sockAdd2Str_(peer));
        return nullptr;
    }
    int port;
    bool same;
    if (hdr) {
        port = (uint16_t)hdr->reserved0;
        same = port == ntohs(expectedPort);
    } else {
        port = ntohs(peer->sin_port);
        same = peer->sin_port == expectedPort;
    }
    Rec r = recOf(hp);
    r.name = r.name.substr(0, r.name.find(':'));
    if (!same) r.name += ":" + std::to_string(port);
    Legacy &l = st();
    freeHostent(l.byPort);
    l.byPort = makeHostent(r);
    if (l.byPort == nullptr) tqerrno = TQE_MALLOC;
    return l.byPort;
}

char *tq_getmyhostname(void) {
    /* A virtual host name in force is the local host's name here too, on
     * the same terms as for the host name service. */
    NsState &ns = nsState();
    if (ns.virtualCluster && ns.virtHostname) return ns.virtHostname->data();
    if (const char *v = getenv("VIRTUAL_HOSTNAME")) {
        if (getuid() == geteuid() && getgid() == getegid()) {
            ns.virtHostname = v;
            return ns.virtHostname->data();
        }
    }
    Legacy &l = st();
    if (!l.myName.empty()) return l.myName.data();
    char host[kMaxName];
    if (gethostname(host, sizeof host) != 0) return nullptr;
    host[sizeof host - 1] = '\0';
    char *official = getHostOfficialByName_(host);
    if (official == nullptr) return nullptr;
    l.myName = official;
    return l.myName.data();
}

void updateHostCacheAttrib_(void) {
    configure();
    if (!st().dhcp || hostNSCache.hostNSEntP == nullptr) return;
    time_t now = time(nullptr);
    if (hostNSCache.attribUpdateTime != 0 && now - hostNSCache.attribUpdateTime < HOSTNS_CACHE_PERIOD) return;
    hostNSCache.attribUpdateTime = now;
    for (int i = 0; i < hostNSCache.numHostNSEnt; i++) {
        hostNSCacheEntT *e = &hostNSCache.hostNSEntP[i];
        if (e->hp) e->hostAttrib = attribOf(e->hp->h_name);
    }
}

int isInDHCPEnv(void) {
    configure();
    return st().dhcp ? 1 : 0;
}

int whichDaemonAmI(void) {
    return 0;
}
