/* Host name service: official names, address lists, the name and address
 * caches and the local host name. */
#include "kernel/modules/util/lib.dnscache.int.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <charconv>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.nomem.h"
#include "kernel/modules/util/zfcutil.h"

namespace {

// Turns host names into address lists and official names and remembers the outcomes. A look-up
// unifies the name, cuts it to a short key and scans the cache entries under that key; without a
// usable one it may ask the hosts file or the registered-hosts cache, and then the resolver, whose
// answer or failure is stored under its TTL. Everything shares the one NsState object, which also
// carries the last resolver error from a look-up into the cache entry and to the caller. Lists
// handed out belong to the caller and go back through ns_freeaddrinfo.
const ns_resolver_t kSystemResolver = {my_getaddrinfo_, freeaddrinfo, getnameinfo};

// Frees the entry as well as its list, so a caller that keeps the vector must clear the slot, as
// the refresh branch of the look-up does; the next scan would otherwise read freed memory.
void freeEntry(nameCacheEntry_t *e) {
    if (e == nullptr) return;
    ns_freeaddrinfo(e->ai);
    free(e);
}

void copyName(char *dst, const char *src) {
    joinTexts(dst, NS_MAXHOSTNAMELEN + 1, {src});
}

// Only the first letter counts: "y", "Yes" and "yellow" are all true, while null, "" and "1" are
// false.
bool yes(const char *text) {
    return text && (text[0] == 'y' || text[0] == 'Y');
}

// Null empties the slot instead of being ignored, so a second ns_init_ without a value removes the
// one set before.
void setOptText(std::optional<std::string> &slot, const char *text) {
    if (text)
        slot = text;
    else
        slot.reset();
}

/* Positive and negative TTLs of an entry: a DHCP host whose lease is over
 * counts with 0. */
void ttlsOf(const nameCacheEntry_t *e, int *pttl, int *nttl) {
    NsState &s = nsState();
    // With both TTLs at 0 the age tests of the look-up, now < entryUpdateTime + ttl, fail at once,
    // so such a host is asked for again.
    if (s.dhcpEnv && (e->attrib & 0x2) && !(e->attrib & 0x8)) {
        *pttl = 0;
        *nttl = 0;
        return;
    }
    *pttl = s.pttl;
    *nttl = s.nttl;
}

/* Fills emptied slots with the last ones; the order is not kept. */
void compact(NsCacheArray &arr) {
    for (size_t i = 0; i < arr.size();) {
        // The index stays put after a move, since the slot moved in may be empty too. [A, null, C,
        // null] becomes [A, null, C], then [A, C].
        if (arr[i] == nullptr) {
            arr[i] = arr.back();
            arr.pop_back();
        } else {
            i++;
        }
    }
}

/* The resolver step: the probe first when one is configured, then the
 * resolver; the result is a list of the service, ordered, with the unified
 * official name on its head. */
struct addrinfo *resolveByName(const char *name) {
    NsState &s = nsState();
    if (name == nullptr || *name == '\0') {
        s.eai = 0;
        return nullptr;
    }
    // A refused probe counts as an unknown name, and the resolver is not called at all.
    if (!nsProbeAllows(name, 1)) {
        s.eai = EAI_NONAME;
        return nullptr;
    }
    struct addrinfo *sys = nullptr;
    /* Without IPv6 support only IPv4 addresses are of use. */
    int family = getSupport4IPv6() ? AF_UNSPEC : AF_INET;
    // AI_CANONNAME asks for the official name on the first node; naming one socket type keeps an
    // address from being listed once per type.
    s.eai = s.resolver.getaddrinfo(name, -1, AI_CANONNAME, family, SOCK_STREAM, &sys);
    if (s.eai != 0 || sys == nullptr) {
        // Success without a list would otherwise leave 0 in eai and look like no error to whoever
        // reads it later.
        if (s.eai == 0) s.eai = EAI_NONAME;
        return nullptr;
    }
    int err = 0;
    // The resolver's list must go back to the resolver's own free function, so the service
    // continues with a copy whose parts ns_freeaddrinfo can release.
    struct addrinfo *ai = dupAddrinfo(sys, &err);
    s.resolver.freeaddrinfo(sys);
    if (ai == nullptr) return nullptr;
    if (!tq_withMemory([&] { nsOrderList(&ai); })) {
        nsLog(NS_LOG_ERR, "%s: %s", "getAi", strerror(ENOMEM));
        ns_freeaddrinfo(ai);
        return nullptr;
    }
    /* The head always carries the official name, even when the resolver
     * gave none. */
    char *copy =
        tq_onNoMemory([&] { return strdup(nsUnify(ai->ai_canonname ? ai->ai_canonname : name).c_str()); },
                      [] { return (char *)nullptr; });
    if (copy == nullptr) {
        nsLog(NS_LOG_ERR, "%s: strdup() failed, %s", "getAi", strerror(errno));
        ns_freeaddrinfo(ai);
        return nullptr;
    }
    free(ai->ai_canonname);
    ai->ai_canonname = copy;
    return ai;
}

/* From the registered-hosts cache: by short key, then by unified name. */
struct addrinfo *fromRegHosts(const std::string &key, const std::string &uname) {
    struct addrinfo *ai = getAddrFromRegHostsCacheFilebyName(key.c_str());
    // A name without a dot is its own short key, and asking twice for the same text is spared.
    if (ai == nullptr && key != uname) ai = getAddrFromRegHostsCacheFilebyName(uname.c_str());
    return ai;
}

/* Stores a list (or a failure) under the unified name. */
void putAiInNameCacheSteps(const std::string &uname, const struct addrinfo *ai, CacheEntryFrom from) {
    NsState &s = nsState();
    // The outcome picks the TTL, and a TTL of 0 turns off storing that kind: with nttl 0 failures
    // are not remembered, while addresses still are.
    int ttl = ai ? s.pttl : s.nttl;
    if (ttl < 1 || !s.initFlag) return;
    std::string key = nsShortKey(uname);
    /* Not put before the names of the files with the key are all in. */
    if (!nsBringIn(key)) throw std::bad_alloc();
    // Must be asked before the next line, because operator[] creates the key.
    bool newKey = s.nameCache.find(key) == s.nameCache.end();
    NsCacheArray &arr = s.nameCache[key];
    int err = 0;
    // The cache holds its own copy; the list passed in stays with the caller. A null list is
    // stored as a null ai, which marks a remembered failure.
    struct addrinfo *copy = ai ? dupAddrinfo(ai, &err) : nullptr;
    if (ai && copy == nullptr) {
        if (newKey || arr.empty()) s.nameCache.erase(key);
        nsLog(NS_LOG_ERR, "%s: dupAddrinfo() failed", "putAiInNameCache");
        return;
    }
    nameCacheEntry_t *entry = nullptr;
    for (size_t i = 0; i < arr.size(); i++) {
        if (arr[i] == nullptr) {
            if (nsClass(NS_LC_COMM))
                nsLog(NS_LOG_DEBUG, "%s: hname = <%s>, data->array[%d] is NULL", "putAiInNameCache",
                      uname.c_str(), (int)i);
            continue;
        }
        // The match accepts a name with or without its domain, so "node1" finds an entry stored as
        // "node1.example.com".
        if (equalHost_(arr[i]->hname, uname.c_str())) {
            entry = arr[i];
            break;
        }
    }
    if (entry) {
        if (entry->from == FROM_HOST_DNS_CACHE) {
            /* Keep the official names the entry already had. */
            struct addrinfo *o = entry->ai, *n = copy;
            // Names are carried over by position; nodes beyond the shorter list keep what they
            // have. When a failure is stored, copy is null, the loop does not run and the entry
            // loses its old addresses.
            for (; o && n; o = o->ai_next, n = n->ai_next) {
                if (o->ai_canonname == nullptr) continue;
                char *c = strdup(o->ai_canonname);
                if (c) {
                    free(n->ai_canonname);
                    n->ai_canonname = c;
                }
            }
            ns_freeaddrinfo(entry->ai);
            entry->ai = copy;
        } else {
            // An entry that came from another source than DNS keeps its list, and the new copy is
            // dropped.
            ns_freeaddrinfo(copy);
        }
    } else {
        entry = (nameCacheEntry_t *)calloc(1, sizeof *entry);
        if (entry == nullptr) {
            ns_freeaddrinfo(copy);
            nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "putAiInNameCache", "calloc", strerror(errno));
            if (arr.empty()) s.nameCache.erase(key);
            return;
        }
        copyName(entry->hname, uname.c_str());
        entry->ai = copy;
        entry->from = from;
        // Growing the vector can run out of memory; until it has succeeded nothing else owns the
        // entry, so it is freed here on failure.
        bool kept = tq_withMemory([&] { arr.push_back(entry); });
        if (!kept) {
            freeEntry(entry);
            nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "putAiInNameCache", "malloc", strerror(errno));
            if (arr.empty()) s.nameCache.erase(key);
            return;
        }
        if (nsClass(NS_LC_COMM))
            nsLog(NS_LOG_DEBUG, "%s: host %s is added to namecache", "putAiInNameCache", uname.c_str());
    }
    // Takes whatever error the shared state holds at this moment, so callers have to set eai for
    // this name before storing.
    entry->eai = s.eai;
    // Has to precede nsFetchAttrib, which copies this time into attribUpdateTime.
    entry->entryUpdateTime = nsNow();
    nsFetchAttrib(entry, uname.c_str());
    if (entry->ai == nullptr && (entry->attrib & 0x2) && !(entry->attrib & 0x8)) {
        /* A DHCP host without address keeps a placeholder with its name. */
        entry->ai = (struct addrinfo *)calloc(1, sizeof(struct addrinfo));
        if (entry->ai) entry->ai->ai_canonname = strdup(uname.c_str());
        entry->entryUpdateTime = 0;
    }
    if (nsClass(NS_LC_COMM)) {
        char note[NS_MAXHOSTNAMELEN + 64];
        snprintf(note, sizeof note, "Address added to namecache for host %s:  from %d", uname.c_str(),
                 (int)entry->from);
        dumpAddrinfo(entry->ai, "putAiInNameCache", NS_LOG_DEBUG, note);
    }
}

/* A list that cannot be kept for want of memory is not cached. */
void putAiInNameCache(const std::string &uname, const struct addrinfo *ai, CacheEntryFrom from) {
    tq_onNoMemory([&] { putAiInNameCacheSteps(uname, ai, from); },
                  [] { nsLog(NS_LOG_ERR, "%s: %s", "putAiInNameCache", strerror(ENOMEM)); });
}

} // namespace

// The system resolver is in place from the start, so look-ups work before ns_init_ or
// ns_setResolver_ has been called.
NsState::NsState() : resolver(kSystemResolver) {}

void nsPutAiInNameCache(const std::string &uname, const struct addrinfo *ai, CacheEntryFrom from) {
    putAiInNameCache(uname, ai, from);
}

NsState &nsState() {
    /* Lives to the end of the process, after every static destructor. */
    static NsState *state = new NsState;
    return *state;
}

void nsLog(int level, const char *fmt, ...) {
    NsState &s = nsState();
    // Without a sink nothing is formatted, so logging costs little until one is set.
    if (s.syslogFn == nullptr) return;
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // The finished text goes through "%s", so a percent sign in a host name is not taken as a
    // format. Text beyond 1023 characters is cut.
    if (buf[0] != '\0') s.syslogFn(level, "%s", buf);
}

time_t nsNow() {
    return time(nullptr);
}

void nsCreateCaches() {
    NsState &s = nsState();
    if (s.initFlag) return;
    /* The caches grow with the names looked up: a command that looks up
     * two names does not clear bucket arrays for thousands. */
    s.initFlag = 1;
}

std::string nsUnify(const char *name) {
    std::string out(name);
    for (const std::string &d : nsState().stripDomains) {
        // A name is not cut when the domain is as long as the name itself. With "example.com" to
        // strip, "Node1.Example.com" matches at 6, the dot before it moves the cut to 5, and
        // "node1" remains. A domain listed with its leading dot gives the same result. The first
        // match in list order wins.
        if (d.size() >= out.size()) continue;
        size_t at = out.size() - d.size();
        if (strcasecmp(out.c_str() + at, d.c_str()) != 0) continue;
        if (at > 0 && out[at - 1] == '.') at--;
        out.resize(at);
        break;
    }
    for (char &c : out)
        c = (char)tolower((unsigned char)c);
    return out;
}

std::string nsShortKey(const std::string &name) {
    size_t dot = name.find('.');
    // "node1.example.com" gives "node1"; without a dot the position is npos and the whole name is
    // taken. Hosts of the same short name in different domains therefore share one key.
    std::string key = name.substr(0, dot);
    if (key.size() > NS_MAXHOSTNAMELEN) key.resize(NS_MAXHOSTNAMELEN);
    return key;
}

struct sockaddr *nsNewAddr() {
    return (struct sockaddr *)calloc(1, sizeof(struct sockaddr_storage));
}

struct addrinfo *nsNewNode(const struct sockaddr_storage *addr, const char *canon) {
    struct addrinfo *n = (struct addrinfo *)calloc(1, sizeof *n);
    if (n == nullptr) return nullptr;
    if (addr) {
        int len = sockaddr_size(addr);
        // For a family whose size is not known the whole storage is copied.
        if (len < 0) len = (int)sizeof(struct sockaddr_storage);
        n->ai_addr = nsNewAddr();
        if (n->ai_addr == nullptr) {
            free(n);
            return nullptr;
        }
        memcpy(n->ai_addr, addr, (size_t)len);
        n->ai_addrlen = (socklen_t)len;
        n->ai_family = addr->ss_family;
        n->ai_socktype = SOCK_STREAM;
    }
    if (canon) {
        n->ai_canonname = strdup(canon);
        if (n->ai_canonname == nullptr) {
            // The address is already attached here, so the node must be released as a list and not
            // with a plain free.
            ns_freeaddrinfo(n);
            return nullptr;
        }
    }
    return n;
}

void nsOrderList(struct addrinfo **list) {
    NsState &s = nsState();
    if (s.preferIPMask) zfc_reorderaddrinfobymask(list, s.preferIPMask->c_str());
    zfc_reorderByOptions(list, s.aiOptions);
}

void nsFetchAttrib(nameCacheEntry_t *e, const char *name) {
    NsState &s = nsState();
    // Without an attribute function the result is treated like its -1 answer: no attributes, and a
    // time of 0, which ns_updateCache sees as long out of date.
    int a = s.hostAttribFn ? s.hostAttribFn(name, s.pttl) : -1;
    if (a == -1) {
        e->attrib = 0;
        e->attribUpdateTime = 0;
    } else {
        e->attrib = a;
        e->attribUpdateTime = e->entryUpdateTime;
    }
}

bool nsListHasAddr(const struct addrinfo *ai, const struct sockaddr_storage *addr) {
    for (; ai; ai = ai->ai_next)
        if (ai->ai_addr && sockaddr_cmpaddr2((const struct sockaddr_storage *)ai->ai_addr, addr) == 0)
            return true;
    return false;
}

/* Address cache key: the 32-bit words of the address in host order. */
bool nsAddrKey(const struct sockaddr_storage *addr, std::string &key) {
    uint32_t w[4];
    int words;
    if (addr->ss_family == AF_INET) {
        memcpy(w, &((const struct sockaddr_in *)addr)->sin_addr, 4);
        words = 1;
    } else if (addr->ss_family == AF_INET6) {
        memcpy(w, &((const struct sockaddr_in6 *)addr)->sin6_addr, 16);
        words = 4;
        if (w[0] == 0 && w[1] == 0 && ntohl(w[2]) == 0xffffu) {
            w[0] = w[3];
            words = 1;
        }
    } else {
        return false;
    }
    /* "_ADDR_=" and the words in decimal, a blank between them */
    char buf[64] = "_ADDR_=";
    char *at = buf + 7;
    for (int i = 0; i < words; i++) {
        if (i) *at++ = ' ';
        at = std::to_chars(at, buf + sizeof buf, w[i]).ptr;
    }
    key.assign(buf, (size_t)(at - buf));
    return true;
}

/* An address that cannot be kept for want of memory is left out of the
 * cache: the next look-up asks again. */
void nsPutNameInAddrCache(const struct sockaddr_storage *addr, const char *name, CacheEntryFrom from) {
    NsState &s = nsState();
    if (addr == nullptr) return;
    bool named = name && *name;
    // As with names, the kind of outcome picks the TTL, and 0 means it is not stored.
    if ((named ? s.pttl : s.nttl) < 1) return;
    addrCacheEntry_t *rec = tq_onNoMemory(
        [&]() -> addrCacheEntry_t * {
            std::string key;
            return nsAddrKey(addr, key) ? nsAddrRecord(key, from) : nullptr;
        },
        [] {
            nsLog(NS_LOG_ERR, "%s: %s", "nsPutNameInAddrCache", strerror(ENOMEM));
            return (addrCacheEntry_t *)nullptr;
        });
    if (rec == nullptr) return;
    // Without a name the record's hname stays as it was, which is empty in a new record.
    if (named) copyName(rec->hname, name);
    rec->eai = s.eai;
    rec->entryUpdateTime = nsNow();
}

addrCacheEntry_t *nsAddrRecord(const std::string &key, CacheEntryFrom from) {
    NsState &s = nsState();
    auto it = s.addrCache.find(key);
    if (it == s.addrCache.end()) {
        addrCacheEntry_t fresh;
        // Zeroed as a whole, so a record whose name is never filled in reads as an empty string.
        memset(&fresh, 0, sizeof fresh);
        // The origin is set only on creation; a record that exists keeps its first one.
        fresh.from = from;
        it = s.addrCache.emplace(key, fresh).first;
    }
    // Elements of an unordered_map do not move when it grows, so the pointer stays good until the
    // record is erased.
    return &it->second;
}

const addrCacheEntry_t *ns_getAddrCacheEntry_(const struct sockaddr_storage *addr) {
    std::string key;
    // Null stands both for an unsupported family and for no record. The age of a record is not
    // tested here; the caller sees entryUpdateTime and can judge.
    if (addr == nullptr || !nsAddrKey(addr, key)) return nullptr;
    auto it = nsState().addrCache.find(key);
    return it == nsState().addrCache.end() ? nullptr : &it->second;
}

void ns_setResolver_(const ns_resolver_t *resolver) {
    // The struct of function pointers is copied, so the caller's need not outlive the call; null
    // goes back to the system resolver.
    nsState().resolver = resolver ? *resolver : kSystemResolver;
}

namespace {

void initSteps(ns_initarg_t *arg) {
    if (arg == nullptr) return;
    NsState &s = nsState();
    nsCreateCaches();
    setOptText(s.configDir, arg->confDir);
    auto ttl = [](const char *text, int &slot, int dflt) {
        // A missing text restores the default, but an unusable one, such as "abc" or "-5", leaves
        // the value in force. "0" is accepted and turns the caching off.
        if (text == nullptr) {
            slot = dflt;
            return;
        }
        char *end;
        // strtol reports overflow only through errno and does not clear it, so an old value would
        // spoil the test below.
        errno = 0;
        long v = strtol(text, &end, 10);
        if (end != text && v >= 0 && v <= 0x7fffffff && errno == 0) slot = (int)v;
    };
    ttl(arg->pttl, s.pttl, NS_DEFAULT_PTTL);
    ttl(arg->nttl, s.nttl, NS_DEFAULT_NTTL);
    s.hostCacheDisable = yes(arg->hostCacheDisable);
    s.dhcpEnv = yes(arg->dhcpEnv);
    s.stripDomains.clear();
    if (arg->stripDomain) {
        // Empty parts are skipped: "a.com::b.org" gives "a.com" and "b.org". A part of more than
        // 255 characters is left out.
        const char *p = arg->stripDomain;
        while (*p) {
            const char *colon = strchr(p, ':');
            size_t len = colon ? (size_t)(colon - p) : strlen(p);
            /* The encoded list keeps one length byte per entry. */
            if (len > 0 && len <= 255) s.stripDomains.emplace_back(p, len);
            p += len;
            if (*p == ':') p++;
        }
    }
    // Only this one bit is changed; other bits in aiOptions survive a second call.
    if (yes(arg->dualstackPreferIPv6))
        s.aiOptions |= ZFC_PREFER_IPV6;
    else
        s.aiOptions &= ~ZFC_PREFER_IPV6;
    setOptText(s.preferIPMask, arg->preferredIPMask);
    s.syslogFn = arg->syslogFunctionP;
    s.logclass = arg->logclass;
    s.nonShared = arg->nonShared;
    setOptText(s.tavTmpDir, arg->tavTmpDir);
    // A mask that fails validation is dropped, so nsOrderList leaves that step out; the message
    // waits for getLasLogMsg.
    if (s.preferIPMask && zfc_validatemask(s.preferIPMask->c_str()) != 0) {
        s.preferIPMask.reset();
        s.daemonlogmsg = "KEP_PREFERRED_IP_MASK is malformed/not valid";
    }
    setOptText(s.sharedDir, arg->sharedDir);
    s.lookupRegHostsCache = yes(arg->lookupRegHostsCache);
    s.lookupRegHostsCacheFloat = yes(arg->lookupRegHostsCache_float);
    if (!s.regMapCreated) s.regMapCreated = 1; /* grows as hosts register */
    // Any other value leaves the switch alone, so a later call does not turn the cache file off
    // again.
    if (arg->tavDnsCache == 1) s.dnsCacheFile = 1;
    // The loaders run after the settings are stored, so whatever they read from the shared state
    // is already the new value.
    makeNameCacheFromTAVHostFile();
    loadTAVDnsCacheFile();
    ns_initThreadInfo();
}

} // namespace

/* Settings that cannot be kept for want of memory leave the defaults. */
void ns_init_(ns_initarg_t *arg) {
    return tq_onNoMemory([&] { return initSteps(arg); },
                         [&]() -> void { nsLog(NS_LOG_ERR, "%s: %s", "ns_init_", strerror(ENOMEM)); });
}

void ns_initThreadInfo(void) {
    nsState().threadInfo = 1;
}

void ns_setIgnoreHostNameCheck(void) {
    nsState().ignoreHostNameCheck = 1;
}
int ns_getIgnoreHostNameCheck(void) {
    return nsState().ignoreHostNameCheck;
}

void ns_setVirtualCluster_(int flag, const char *name) {
    nsState().virtualCluster = flag;
    // A null name clears the old one, and tq_getmyhostname2 then goes on to its other sources even
    // with the flag set.
    setOptText(nsState().virtHostname, name);
}

int ns_getVirtualCluster_(void) {
    return nsState().virtualCluster;
}

void ns_setSyslogFuncPointer(void (*fn)(int level, const char *fmt, ...)) {
    nsState().syslogFn = fn;
}
void ns_setLogClass(int logclass) {
    nsState().logclass = logclass;
}
void ns_setGetHostAttribFuncPointer_(int (*fn)(const char *name, int ttl)) {
    nsState().hostAttribFn = fn;
}

void ns_logIPv6Options(void) {
    NsState &s = nsState();
    if (!nsClass(NS_LC_TRACE)) return;
    nsLog(NS_LOG_DEBUG,
          "%s: preferDualStack = <%d> hostCacheDisable = <%d> dhcpEnv =<%d> hostCachePttl = <%d> "
          "hostCacheNttl = <%d>",
          "ns_logIPv6Options", s.aiOptions & ZFC_PREFER_IPV6, s.hostCacheDisable, s.dhcpEnv, s.pttl, s.nttl);
}

char *ns_getDupOfStripDomain_(void) {
    NsState &s = nsState();
    if (s.stripDomains.empty()) return nullptr;
    // One byte for the end plus a length byte and the text per domain: "a.com" and "b.org" take 1
    // + 6 + 6 = 13 bytes, laid out as 5, "a.com", 5, "b.org", 0. The caller frees the block; null
    // means no domains or no memory.
    size_t n = 1;
    for (const std::string &d : s.stripDomains)
        n += 1 + d.size();
    char *out = (char *)malloc(n);
    if (out == nullptr) return nullptr;
    char *p = out;
    for (const std::string &d : s.stripDomains) {
        *p++ = (char)(unsigned char)d.size();
        memcpy(p, d.data(), d.size());
        p += d.size();
    }
    *p = '\0';
    return out;
}

int isInDHCPEnv2(void) {
    nsCreateCaches();
    return nsState().dhcpEnv;
}

const char *getLasLogMsg(void) {
    NsState &s = nsState();
    // The text belongs to the state; it must not be freed, and a later message replaces it.
    return s.daemonlogmsg ? s.daemonlogmsg->c_str() : nullptr;
}

int ns_getLastEAI_(void) {
    return nsState().eai;
}

void ns_freeaddrinfo(struct addrinfo *ai) {
    while (ai) {
        // Read before the node is freed. This is for lists built here, where node, address and
        // name are separate blocks; a system list may keep the address inside the node's block and
        // needs its own freeaddrinfo. Null is an empty list.
        struct addrinfo *next = ai->ai_next;
        free(ai->ai_addr);
        free(ai->ai_canonname);
        free(ai);
        ai = next;
    }
}

struct addrinfo *dupAddrinfo(const struct addrinfo *ai, int *err) {
    // An empty list and a failed copy both return null; err is what tells them apart, 0 for the
    // first and 1 for the second.
    if (err) *err = 0;
    struct addrinfo *head = nullptr, **tail = &head;
    for (; ai; ai = ai->ai_next) {
        struct addrinfo *n = (struct addrinfo *)calloc(1, sizeof *n);
        if (n == nullptr) goto fail;
        *n = *ai;
        // The struct copy above brought in the source's pointers; they are cleared at once so that
        // a failure further down does not free memory of the source list.
        n->ai_next = nullptr;
        n->ai_addr = nullptr;
        n->ai_canonname = nullptr;
        *tail = n;
        // The node is linked before its parts are allocated, so releasing head on failure also
        // takes the half-filled node.
        tail = &n->ai_next;
        // An address that would not fit a sockaddr_storage is left out, and the length goes to 0
        // to agree with the null pointer.
        if (ai->ai_addr && ai->ai_addrlen > 0 && ai->ai_addrlen <= sizeof(struct sockaddr_storage)) {
            n->ai_addr = nsNewAddr();
            if (n->ai_addr == nullptr) goto fail;
            memcpy(n->ai_addr, ai->ai_addr, ai->ai_addrlen);
        } else {
            n->ai_addrlen = 0;
        }
        if (ai->ai_canonname) {
            n->ai_canonname = strdup(ai->ai_canonname);
            if (n->ai_canonname == nullptr) {
                nsLog(NS_LOG_ERR, "%s: strdup() failed, %s", "dupAddrinfo", strerror(errno));
                ns_freeaddrinfo(head);
                if (err) *err = 1;
                return nullptr;
            }
        }
    }
    return head;
fail:
    nsLog(NS_LOG_ERR, "%s: %s() failed, %s.", "dupAddrinfo", "malloc", strerror(errno));
    ns_freeaddrinfo(head);
    if (err) *err = 1;
    return nullptr;
}

void dumpAddrinfo(const struct addrinfo *ai, const char *caller, int level, const char *note) {
    if (caller == nullptr) caller = "dumpAddrinfo";
    if (note) nsLog(level, "%s: %s", caller, note);
    if (ai == nullptr) {
        nsLog(level, "%s: struct addrinfo pointer is NULL", caller);
        return;
    }
    for (; ai; ai = ai->ai_next) {
        // Starts empty, so a node without an address is printed as ai_addr=<>.
        char text[128] = "";
        if (ai->ai_addr)
            sockaddr_ntop_address((const struct sockaddr_storage *)ai->ai_addr, text, sizeof text, 1);
        nsLog(
            level,
            "%s: ai_flags=<%d> ai_family=<%d> ai_socktype=<%d> ai_protocol=<%d> ai_addrlen=<%d> ai_addr=<%s> "
            "ai_canonname=<%s>",
            caller, ai->ai_flags, ai->ai_family, ai->ai_socktype, ai->ai_protocol, (int)ai->ai_addrlen, text,
            ai->ai_canonname ? ai->ai_canonname : "");
    }
}

namespace {

struct addrinfo *addrinfoByNameSteps(const char *name, int options) {
    NsState &s = nsState();
    s.eai = 0;
    if (name == nullptr || *name == '\0') return nullptr;
    nsCreateCaches();
    loadTAVDnsCacheFile();
    // Bit 0 of the options asks for a fresh DNS answer; it is what ns_refreshEntryByName_ passes.
    const bool refresh = (options & 0x1) != 0;
    std::string uname = nsUnify(name);
    CacheEntryFrom from = FROM_HOST_DNS_CACHE;
    std::string key = nsShortKey(uname);

    // In this setting the registered hosts come before the name cache, and an answer found here is
    // returned without being cached.
    if (s.lookupRegHostsCacheFloat) {
        setLastModifiedTime4RegHostsCache(getRegHostsCacheFilePath());
        if (struct addrinfo *ai = fromRegHosts(key, uname)) return ai;
    }

    bool toRegHosts = false;
    /* Not found rather than found with part of the names of the files. */
    if (!nsBringIn(key)) throw std::bad_alloc();
    // Makes an empty key if there is none. The storing step further down tests for the key, and a
    // key still empty at the end is erased again.
    s.nameCache.try_emplace(key);
    auto it = s.nameCache.find(key);
    NsCacheArray &arr = it->second;
    if (!arr.empty()) {
        time_t now = nsNow();
        bool deleted = false;
        for (size_t i = 0; i < arr.size(); i++) {
            nameCacheEntry_t *e = arr[i];
            if (e == nullptr || !equalHost_(e->hname, uname.c_str())) continue;
            // A return of 1 ends the scan: the entry is not served, the hosts file step is skipped
            // and the registered hosts are asked anew.
            if (s.lookupRegHostsCacheFloat && e->from == FROM_REG_HOSTS_CACHE &&
                setLastModifiedTime4RegHostsCache(getRegHostsCacheFilePath()) == 1) {
                toRegHosts = true;
                break;
            }
            int pttl, nttl;
            ttlsOf(e, &pttl, &nttl);
            if (e->ai) {
                // Hosts file entries are served even on a refresh, and DNS entries at any age
                // unless a refresh is asked for. Only registered hosts age: stored at 1000 with a
                // TTL of 86400, one is served up to 87399.
                bool serve = e->from == FROM_HOST_FILE || (e->from == FROM_HOST_DNS_CACHE && !refresh) ||
                             (e->from == FROM_REG_HOSTS_CACHE && !refresh && now < e->entryUpdateTime + pttl);
                if (serve) {
                    int err = 0;
                    struct addrinfo *copy = dupAddrinfo(e->ai, &err);
                    if (copy) {
                        // The error stored with the entry is brought back, so ns_getLastEAI_
                        // answers as it did after the original look-up.
                        s.eai = e->eai;
                        compact(arr);
                        return copy;
                    }
                    nsLog(NS_LOG_ERR, "%s: dupAddrinfo() failed", "ns_getAddrinfoByNameEx_");
                    continue;
                }
                // The old entry goes before the resolver is asked, so the new answer is stored as
                // a new entry and does not inherit the old official names.
                if (e->from == FROM_HOST_DNS_CACHE && refresh) {
                    freeEntry(e);
                    arr[i] = nullptr;
                    deleted = true;
                }
                continue;
            }
            // An entry without a list is a remembered failure. With a TTL of 60, one stored at
            // 1000 answers "not found" up to 1059; after that the resolver is asked and the same
            // entry is updated.
            if (!refresh && now < e->entryUpdateTime + nttl) {
                s.eai = e->eai;
                compact(arr);
                return nullptr;
            }
        }
        if (deleted) compact(arr);
    }

    struct addrinfo *ai = nullptr;
    // With the host cache disabled the hosts file is searched directly. What it gives goes to the
    // caller and is not stored.
    if (!toRegHosts && s.hostCacheDisable) {
        ai = getAiFromTAVHostFileByName(uname.c_str());
        if (ai) {
            // The key was made above only for the scan, so it is removed again if nothing came
            // under it.
            auto left = s.nameCache.find(key);
            if (left != s.nameCache.end() && left->second.empty()) s.nameCache.erase(left);
            /* Not found rather than found unordered or under a name not
             * unified. */
            char *u = nullptr;
            bool ok = tq_withMemory([&] {
                nsOrderList(&ai);
                if (ai->ai_canonname) u = strdup(nsUnify(ai->ai_canonname).c_str());
            });
            if (!ok) {
                ns_freeaddrinfo(ai);
                // Ends in the out-of-memory branch of ns_getAddrinfoByNameEx_, after the list has
                // been released here.
                throw std::bad_alloc();
            }
            if (u) {
                free(ai->ai_canonname);
                ai->ai_canonname = u;
            }
            return ai;
        }
    }
    if (s.lookupRegHostsCacheFloat) {
        ai = fromRegHosts(key, uname);
        // The origin is stored with the entry and decides that the TTL test of the scan applies to
        // it.
        if (ai) from = FROM_REG_HOSTS_CACHE;
    }
    if (ai == nullptr) {
        ai = resolveByName(uname.c_str());
        if (ai == nullptr && nsClass(NS_LC_COMM))
            nsLog(NS_LOG_DEBUG, "%s: failed to get address for host %s, %s", "getAi", uname.c_str(),
                  gai_strerror(s.eai));
    }
    // A failure to store does not affect the result: the list is still returned. The address cache
    // learns only the first address, under the unified name that was asked for.
    if ((ai ? s.pttl : s.nttl) >= 1 && s.nameCache.count(key)) {
        putAiInNameCache(uname, ai, from);
        if (ai && ai->ai_addr)
            nsPutNameInAddrCache((const struct sockaddr_storage *)ai->ai_addr, uname.c_str(), from);
    }
    // Looked up afresh, because the storing step may have erased the key, and the earlier iterator
    // and reference would then be dangling.
    auto left = s.nameCache.find(key);
    if (left != s.nameCache.end() && left->second.empty()) {
        /* A key that holds nothing is not kept. */
        s.nameCache.erase(left);
    }
    if (nsClass(NS_LC_COMM)) {
        char note[NS_MAXHOSTNAMELEN + 32];
        snprintf(note, sizeof note, "Address returned for host %s", uname.c_str());
        dumpAddrinfo(ai, "ns_getAddrinfoByNameEx_", NS_LOG_DEBUG, note);
    }
    return ai;
}

} // namespace

/* A name that cannot be looked up or kept for want of memory is not found. */
struct addrinfo *ns_getAddrinfoByNameEx_(const char *name, int options) {
    return tq_onNoMemory([&] { return addrinfoByNameSteps(name, options); },
                         [&]() -> struct addrinfo * {
                             nsLog(NS_LOG_ERR, "%s: %s", "ns_getAddrinfoByNameEx_", strerror(ENOMEM));
                             return nullptr;
                         });
}

struct addrinfo *ns_getAddrinfoByName_(const char *name) {
    return ns_getAddrinfoByNameEx_(name, 0);
}

struct addrinfo *ns_refreshEntryByName_(const char *name) {
    if (name == nullptr || *name == '\0') return nullptr;
    return ns_getAddrinfoByNameEx_(name, 1);
}

static char *copyBounded(char *buf, int size, const char *text) {
    joinTexts(buf, (size_t)size, {text});
    return buf;
}

char *ns_getHostNameByName_(const char *name, char *buf, int size) {
    nsState().eai = 0;
    if (name == nullptr || *name == '\0' || buf == nullptr || size < 1) return nullptr;
    // With the check switched off the name is returned as given, neither looked up nor unified.
    if (nsState().ignoreHostNameCheck) return copyBounded(buf, size, name);
    struct addrinfo *ai = ns_getAddrinfoByName_(name);
    if (ai == nullptr) return nullptr;
    // The text is copied out before the list that owns it is freed.
    char *r = ai->ai_canonname ? copyBounded(buf, size, ai->ai_canonname) : nullptr;
    ns_freeaddrinfo(ai);
    return r;
}

static char *hostNameNoCacheSteps(const char *name, char *buf, int size) {
    NsState &s = nsState();
    s.eai = 0;
    if (name == nullptr || *name == '\0' || buf == nullptr || size < 1) return nullptr;
    if (s.ignoreHostNameCheck) return copyBounded(buf, size, name);
    // The hosts file is asked with the name as given; only the resolver further down gets the
    // unified form.
    struct addrinfo *ai = getAiFromTAVHostFileByName(name);
    if (ai && ai->ai_canonname) {
        std::string u;
        // Running out of memory is caught here first so that the list can be freed, and then
        // raised again for the caller.
        bool ok = tq_withMemory([&] { u = nsUnify(ai->ai_canonname); });
        ns_freeaddrinfo(ai);
        if (!ok) throw std::bad_alloc();
        return copyBounded(buf, size, u.c_str());
    }
    // Reached with null or with a list that has no official name; both are fine to pass.
    ns_freeaddrinfo(ai);
    ai = resolveByName(nsUnify(name).c_str());
    if (ai == nullptr) {
        if (nsClass(NS_LC_COMM))
            nsLog(NS_LOG_DEBUG, "%s: failed to get address for host %s, %s", "ns_getHostNameByNameNoCache_",
                  name, gai_strerror(s.eai));
        return nullptr;
    }
    // Needs no null test, since resolveByName puts a name on the head of each list it returns.
    char *r = copyBounded(buf, size, ai->ai_canonname);
    ns_freeaddrinfo(ai);
    return r;
}

/* A name that cannot be looked up for want of memory is not found. */
char *ns_getHostNameByNameNoCache_(const char *name, char *buf, int size) {
    return tq_onNoMemory([&] { return hostNameNoCacheSteps(name, buf, size); },
                         [&]() -> char * {
                             nsLog(NS_LOG_ERR, "%s: %s", "ns_getHostNameByNameNoCache_", strerror(ENOMEM));
                             return nullptr;
                         });
}

int ns_isValidHost_(const char *name) {
    // Goes through the cache, so a remembered failure answers 0 without asking the resolver until
    // its TTL is over.
    struct addrinfo *ai = ns_getAddrinfoByName_(name);
    if (ai == nullptr) return 0;
    ns_freeaddrinfo(ai);
    return 1;
}

int equalHost_(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) return 0;
    size_t la = strlen(a), lb = strlen(b);
    // Compares over the shorter length, then wants the longer name to end or go on with a dot.
    // "node1" equals "NODE1.example.com" but not "node10", where '0' follows; "node1.a.com" and
    // "node1.b.com" differ within the common length.
    size_t n = la < lb ? la : lb;
    if (strncasecmp(a, b, n) != 0) return 0;
    const char *longer = la > lb ? a : b;
    return longer[n] == '\0' || longer[n] == '.';
}

int sameHost_(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) return 0;
    // Identical texts are the same host even if the name does not resolve. Otherwise both must
    // resolve, and their official names decide, so two aliases of one machine compare equal.
    if (strcmp(a, b) == 0) return 1;
    char oa[NS_MAXHOSTNAMELEN + 1], ob[NS_MAXHOSTNAMELEN + 1];
    if (ns_getHostNameByName_(a, oa, sizeof oa) == nullptr) return 0;
    if (ns_getHostNameByName_(b, ob, sizeof ob) == nullptr) return 0;
    return strcmp(oa, ob) == 0;
}

char *tq_getmyhostname2(void) {
    NsState &s = nsState();
    // The pointer returned on each path leads into the shared state: callers do not free it, and a
    // later change of the name can make it stale.
    if (s.virtualCluster && s.virtHostname) return s.virtHostname->data();
    /* An identity chosen through the environment is not taken over by a
     * process that runs with other rights than its caller's.  The IDs are
     * asked only when the variable is there: this runs several times per
     * submission. */
    if (const char *v = getenv("VIRTUAL_HOSTNAME")) {
        if (getuid() == geteuid() && getgid() == getegid()) {
            // Read again on each call, so a changed variable takes effect; the value also replaces
            // a name set through ns_setVirtualCluster_.
            s.virtHostname = v;
            return s.virtHostname->data();
        }
    }
    // Only a successful look-up fills the name, so a failure is tried again on the next call.
    if (s.myHostName.empty()) {
        char host[NS_MAXHOSTNAMELEN + 1];
        if (gethostname(host, sizeof host) != 0) return nullptr;
        // A name cut to fit may come back from gethostname without a terminator.
        host[NS_MAXHOSTNAMELEN] = '\0';
        char official[NS_MAXHOSTNAMELEN + 1];
        if (ns_getHostNameByName_(host, official, sizeof official) == nullptr) return nullptr;
        s.myHostName = official;
    }
    return s.myHostName.data();
}

struct addrinfo *ns_setHostEntry_(struct addrinfo *ai) {
    if (ai == nullptr || ai->ai_canonname == nullptr || ai->ai_canonname[0] == '\0') return nullptr;
    nsCreateCaches();
    std::string uname = nsUnify(ai->ai_canonname);
    // Cleared before storing, because the entry records the current eai and an older failure would
    // stick to this host.
    nsState().eai = 0;
    putAiInNameCache(uname, ai, FROM_HOST_DNS_CACHE);
    // The list passed in remains the caller's; the result is a second one, to be freed separately.
    return ns_getAddrinfoByName_(uname.c_str());
}

void ns_deleteEntryByName_(const char *key) {
    NsState &s = nsState();
    if (key == nullptr) return;
    // Comes before the search, since bringing names in can add to the map. The text is used as the
    // map key as it stands, neither unified nor shortened.
    nsBringIn(key);
    auto it = s.nameCache.find(key);
    if (it == s.nameCache.end()) {
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: entry for host %s doesn't exist in cache", "ns_deleteEntryByName_", key);
        return;
    }
    // The whole key goes, so node1.a.com and node1.b.com are both dropped when "node1" is deleted.
    // Empty slots are harmless to freeEntry.
    for (nameCacheEntry_t *e : it->second)
        freeEntry(e);
    s.nameCache.erase(it);
}

int ns_updateAddrInfoByName(const char *name, const struct sockaddr_storage *addr) {
    NsState &s = nsState();
    if (name == nullptr || addr == nullptr) return -1;
    std::string uname = nsUnify(name);
    std::string key = nsShortKey(uname);
    nsBringIn(key);
    auto it = s.nameCache.find(key);
    if (it == s.nameCache.end()) return -1;
    for (nameCacheEntry_t *e : it->second) {
        // Only an entry that already has an address can be updated; a remembered failure is passed
        // over, and without a match the result is -1.
        if (e == nullptr || e->ai == nullptr || e->ai->ai_addr == nullptr ||
            !equalHost_(e->hname, uname.c_str()))
            continue;
        // 0 means the first address is already this one. Otherwise the entry's list is replaced by
        // a single node and the result is 1, so further addresses of the host are dropped.
        if (sockaddr_cmpaddr2((const struct sockaddr_storage *)e->ai->ai_addr, addr) == 0) return 0;
        std::string official = e->ai->ai_canonname ? e->ai->ai_canonname : uname;
        struct addrinfo *n = (struct addrinfo *)calloc(1, sizeof *n);
        int where = 1;
        if (n) {
            int len = sockaddr_size(addr);
            n->ai_addr = len > 0 ? nsNewAddr() : nullptr;
            if (n->ai_addr == nullptr) {
                free(n);
                n = nullptr;
                where = 2;
            } else {
                memcpy(n->ai_addr, addr, (size_t)len);
                // The caller's address may come from a live connection; its port has no place in a
                // host entry.
                sockaddr_setport((struct sockaddr_storage *)n->ai_addr, 0);
                n->ai_addrlen = (socklen_t)len;
                n->ai_family = addr->ss_family;
                n->ai_socktype = e->ai->ai_socktype;
                n->ai_canonname = strdup(official.c_str());
            }
        }
        ns_freeaddrinfo(e->ai);
        e->ai = n;
        if (n == nullptr) {
            if (nsClass(NS_LC_TRACE))
                nsLog(NS_LOG_DEBUG, "%s: Fail to allocate memory and the location is %d",
                      "ns_updAddrInfoByName", where);
            return -1;
        }
        return 1;
    }
    return -1;
}

void ns_addHostCacheEntrys(char **names, unsigned int count) {
    if (names == nullptr) return;
    for (unsigned int i = 0; i < count; i++) {
        if (names[i] == nullptr) continue;
        // Called for its effect on the cache; the returned list is the caller's own and is freed
        // below, null included.
        struct addrinfo *ai = ns_refreshEntryByName_(names[i]);
        if (ai && nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: refresh host %s from DNS successfully.", "ns_addHostCacheEntrys",
                  names[i]);
        ns_freeaddrinfo(ai);
    }
}

void ns_updateCache(void) {
    NsState &s = nsState();
    if (!s.dhcpEnv || s.hostAttribFn == nullptr) return;
    // Before the test for an empty cache, so that names not yet brought in are counted.
    nsBringInAll();
    if (s.nameCache.empty()) return;
    // Asked once with no name before the loop; an answer of -1 ends the update with the entries
    // unchanged.
    if (s.hostAttribFn(nullptr, 86400) == -1) return;
    time_t now = nsNow();
    for (auto &kv : s.nameCache) {
        for (nameCacheEntry_t *e : kv.second) {
            if (e == nullptr || e->ai == nullptr || e->ai->ai_canonname == nullptr) continue;
            // Attributes younger than the positive TTL are kept: fetched at 1000 with 86400, they
            // are asked for again from 87400 on.
            if (e->attribUpdateTime + s.pttl > now) continue;
            e->attrib = s.hostAttribFn(e->ai->ai_canonname, s.pttl);
            e->attribUpdateTime = now;
        }
    }
}
