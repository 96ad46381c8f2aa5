/* Reverse lookups of the host name service: the official name behind a
 * socket address, confirmed by a forward lookup, with the address cache
 * remembering positive and negative answers. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.nomem.h"
#include "kernel/modules/util/lib.dnscache.int.h"

namespace {

// Turns a socket address into an official host name by asking the address cache, the hosts file,
// the registered-hosts map and the resolver, and stops at the first that knows it. A name found
// this way goes through confirm, whose forward lookup supplies the text handed out; loopback
// addresses skip all this and get the machine's own name. Results, including "no name", are kept
// in NsState's addrCache with a lifetime, and NsState's eai carries the last resolver code. The
// addrinfo functions build on the name lookup and then resolve that name forward.
std::string shown(const struct sockaddr_storage *addr, int withPort) {
    char text[160];
    if (addr && sockaddr_ntop_address(addr, text, sizeof text, withPort)) return text;
    return "<unknown>";
}

// Cuts the text to size - 1 characters and terminates it; size must be at least 1, which the
// lookup checks first.
char *copyOut(char *buf, int size, const char *text) {
    snprintf(buf, (size_t)size, "%s", text);
    return buf;
}

bool known(const struct sockaddr_storage *addr) {
    return addr && (addr->ss_family == AF_INET || addr->ss_family == AF_INET6);
}

// True for an address such as ::ffff:10.0.0.5. The pointer must not be null.
bool isMapped(const struct sockaddr_storage *addr) {
    if (addr->ss_family != AF_INET6) return false;
    const struct in6_addr *a = &((const struct sockaddr_in6 *)addr)->sin6_addr;
    return IN6_IS_ADDR_V4MAPPED(a);
}

/* The registered-hosts map, brought up to date first. */
bool fromRegMap(const struct sockaddr_storage *addr, std::string &name) {
    setLastModifiedTime4RegHostsCache(getRegHostsCacheFilePath());
    char found[NS_MAXHOSTNAMELEN + 1];
    // On a miss the name stays untouched, and the chain of name.empty() tests in the lookup
    // depends on that.
    if (getNiFromRegHostsCacheFileBySockaddr(addr, found, sizeof found) != 0) return false;
    name = found;
    return true;
}

bool fromResolver(const struct sockaddr_storage *addr, std::string &name) {
    NsState &s = nsState();
    char host[1025];
    // NI_NAMEREQD makes the call fail when there is no name; without it the address digits would
    // come back as if they were one.
    s.eai = nb_getnameinfo((const struct sockaddr *)addr, (socklen_t)sockaddr_size(addr), host, sizeof host,
                           nullptr, 0, NI_NAMEREQD);
    if (s.eai != 0 && isMapped(addr)) {
        struct sockaddr_storage *v4 = convertFromIPv4MappedIPv6(addr);
        if (v4) {
            struct sockaddr_storage copy = *v4;
            s.eai = nb_getnameinfo((const struct sockaddr *)&copy, (socklen_t)sockaddr_size(&copy), host,
                                   sizeof host, nullptr, 0, NI_NAMEREQD);
        }
    }
    if (s.eai != 0) return false;
    name = host;
    return true;
}

/* Step of the lookup where a found name is confirmed forward. */
char *confirm(const std::string &name, char *buf, int size, int options) {
    // The caller receives the official name from this lookup, which can differ from the name
    // passed in. The list is ours and is freed on both paths, after the copy.
    struct addrinfo *ai = ns_getAddrinfoByNameEx_(name.c_str(), options);
    if (ai == nullptr || ai->ai_canonname == nullptr) {
        ns_freeaddrinfo(ai);
        return nullptr;
    }
    copyOut(buf, size, ai->ai_canonname);
    ns_freeaddrinfo(ai);
    return buf;
}

void seedNameCache(const struct sockaddr_storage *addr, const std::string &uname, CacheEntryFrom from) {
    struct sockaddr_storage bare = *addr;
    // The port belongs to one connection, not to the host, so it is cleared before the address is
    // cached under the name.
    sockaddr_setport(&bare, 0);
    struct addrinfo *node = nsNewNode(&bare, uname.c_str());
    // Failure here costs only the cached entry; the lookup carries on with its confirmation.
    if (node == nullptr) {
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "getNi", "calloc", strerror(errno));
        return;
    }
    nsPutAiInNameCache(uname, node, from);
    ns_freeaddrinfo(node);
}

char *hostNameBySockaddrSteps(const struct sockaddr_storage *addr, char *buf, int size, int options) {
    NsState &s = nsState();
    const char *fn = "ns_getHostNameBySockaddrEx_";
    if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "%s: entering...for %s", fn, shown(addr, 1).c_str());
    if (!known(addr) || buf == nullptr || size < 1) {
        s.eai = 0;
        return nullptr;
    }
    nsCreateCaches();
    // Bit 0x1 passes over a cached address record. The same options go on to the forward lookup.
    const bool refresh = (options & 0x1) != 0;
    if (sockaddr_isaddrspecial(addr, SOCKADDR_LOOPBACK)) {
        const char *me = tq_getmyhostname2();
        return me ? copyOut(buf, size, me) : nullptr;
    }
    std::string key;
    if (!nsAddrKey(addr, key)) return nullptr;

    // In this mode the registered-hosts map outranks even the address cache, and a hit returns
    // without writing an address record.
    if (s.lookupRegHostsCacheFloat) {
        std::string name;
        if (fromRegMap(addr, name)) return confirm(nsUnify(name.c_str()), buf, size, options);
    }

    std::string name, dhcpFallback;
    CacheEntryFrom from = FROM_HOST_DNS_CACHE;
    bool skipHostsFile = false;
    auto it = s.addrCache.find(key);
    if (it != s.addrCache.end() && !refresh) {
        addrCacheEntry_t &rec = it->second;
        // An empty name in a record marks an address that was looked up and had none.
        bool negative = rec.hname[0] == '\0';
        if ((s.lookupRegHostsCache || s.lookupRegHostsCacheFloat) &&
            (rec.from == FROM_REG_HOSTS_CACHE || negative) &&
            setLastModifiedTime4RegHostsCache(getRegHostsCacheFilePath()) == 1) {
            // The record is passed over when the call above returns 1 and the record came from the
            // map or was negative. The hosts file is then skipped as well.
            skipHostsFile = true;
        } else {
            int pttl = s.pttl, nttl = s.nttl;
            if (s.dhcpEnv && !(rec.attrib & 0x1) && !(rec.attrib & 0x8)) {
                // Under DHCP, a record with neither bit 0x1 nor 0x8 counts as expired at once, so
                // the sources are asked again. Its old name is kept in case they all fail.
                pttl = nttl = 0;
                if (!negative) dhcpFallback = rec.hname;
            }
            time_t now = nsNow();
            // A record stored at 1000 with a lifetime of 600 answers up to 1599. Its stored
            // resolver code is put back into eai with it.
            if (!negative && now < rec.entryUpdateTime + pttl) {
                s.eai = rec.eai;
                return confirm(rec.hname, buf, size, options);
            }
            if (negative && now < rec.entryUpdateTime + nttl) {
                s.eai = rec.eai;
                return nullptr;
            }
        }
    }

    if (!skipHostsFile) {
        char found[NS_MAXHOSTNAMELEN + 1];
        if (getNiFromTAVHostFileBySockaddr(addr, found, sizeof found) == 0) {
            from = FROM_HOST_FILE;
            if (s.hostCacheDisable) return confirm(nsUnify(found), buf, size, options);
            name = found;
        }
    }
    // Each step runs only while no name is found. The two settings differ in rank:
    // lookupRegHostsCacheFloat puts the map before the resolver, lookupRegHostsCache after it.
    if (name.empty() && s.lookupRegHostsCacheFloat && fromRegMap(addr, name)) from = FROM_REG_HOSTS_CACHE;
    if (name.empty() && fromResolver(addr, name)) from = FROM_HOST_DNS_CACHE;
    if (name.empty() && s.lookupRegHostsCache && fromRegMap(addr, name)) from = FROM_REG_HOSTS_CACHE;
    if (name.empty() && !dhcpFallback.empty()) {
        if (nsClass(NS_LC_COMM))
            nsLog(NS_LOG_DEBUG,
                  "%s: getnameinfo() failed for address <%s>, using cached entry for DHCP enviroment", fn,
                  shown(addr, 0).c_str());
        // Returns before the record is rewritten, so the next call asks the sources again.
        return confirm(dhcpFallback, buf, size, options);
    }

    std::string uname = name.empty() ? "" : nsUnify(name.c_str());
    int ttl = name.empty() ? s.nttl : s.pttl;
    if (ttl < 1) {
        // A lifetime below 1 means no caching, so an older record must go too.
        s.addrCache.erase(key);
    } else {
        addrCacheEntry_t *rec = nsAddrRecord(key, from);
        snprintf(rec->hname, sizeof rec->hname, "%s", uname.c_str());
        rec->eai = s.eai;
        rec->entryUpdateTime = nsNow();
        // Attributes are asked for only when there is a name and a function is set. An answer of
        // -1 is stored as attribute 0 with time 0; 0x8 is stored with the entry's own time.
        int a = !uname.empty() && s.hostAttribFn ? s.hostAttribFn(uname.c_str(), s.pttl) : -1;
        rec->attrib = a == -1 ? 0 : a;
        rec->attribUpdateTime = a == -1 ? 0 : rec->entryUpdateTime;
    }
    // The record written above stays even if the confirmation fails; a later cache hit runs
    // through confirm again.
    if (uname.empty()) return nullptr;
    /* A name the resolver gave for an address is not trusted until it
     * resolves forward: put into the name cache first, it would answer the
     * confirmation itself, and a forged reverse record would then redirect
     * forward lookups of that name to this address. */
    if (from != FROM_HOST_DNS_CACHE) seedNameCache(addr, uname, from);
    return confirm(uname, buf, size, options);
}

} // namespace

/* An address whose name cannot be looked up or kept for want of memory
 * has no name. */
char *ns_getHostNameBySockaddrEx_(const struct sockaddr_storage *addr, char *buf, int size, int options) {
    return tq_onNoMemory([&] { return hostNameBySockaddrSteps(addr, buf, size, options); },
                         [&]() -> char * {
                             nsLog(NS_LOG_ERR, "%s: %s", "ns_getHostNameBySockaddrEx_", strerror(ENOMEM));
                             return nullptr;
                         });
}

char *ns_getHostNameBySockaddr_(const struct sockaddr_storage *addr, char *buf, int size) {
    return ns_getHostNameBySockaddrEx_(addr, buf, size, 0);
}

static struct addrinfo *addrinfoBySockaddr(const struct sockaddr_storage *addr, int options) {
    if (nsClass(NS_LC_TRACE))
        nsLog(NS_LOG_DEBUG, "%s: entering...for %s", "ns_getAddrinfoBySockaddrEx_", shown(addr, 1).c_str());
    if (!known(addr)) return nullptr;
    char name[1025];
    if (ns_getHostNameBySockaddrEx_(addr, name, sizeof name, options) == nullptr) return nullptr;
    return ns_getAddrinfoByNameEx_(name, options);
}

struct addrinfo *ns_getAddrinfoBySockaddr_(const struct sockaddr_storage *addr) {
    return addrinfoBySockaddr(addr, 0);
}

struct addrinfo *ns_refreshEntryBySockaddr_(const struct sockaddr_storage *addr) {
    return addrinfoBySockaddr(addr, 1);
}

struct addrinfo *ns_gethostbyport_(const struct sockaddr_storage *peer, struct TAVHeader *hdr,
                                   unsigned short expectedPort) {
    struct addrinfo *ai = ns_getAddrinfoBySockaddr_(peer);
    if (ai == nullptr || ai->ai_canonname == nullptr) {
        nsLog(NS_LOG_ERR, "%s: ns_getAddrinfoBySockaddr_() failed, for address %s", "ns_gethostbyport_",
              shown(peer, 1).c_str());
        ns_freeaddrinfo(ai);
        return nullptr;
    }
    std::string host = ai->ai_canonname;
    // Drops any port suffix already in the name: "h1:1500" becomes "h1", and a name without a
    // colon stays whole.
    host = host.substr(0, host.find(':'));
    int port;
    bool same;
    if (hdr) {
        port = (uint16_t)hdr->reserved0;
        // The header's port is in host order, so the expected port is converted before the
        // comparison. With 1500 expected, 1500 gives "h1" and 1600 gives "h1:1600".
        same = port == ntohs(expectedPort);
    } else {
        int net = sockaddr_getport(peer);
        port = ntohs((uint16_t)net);
        // Here both values are still in network order and compare directly; only the printed port
        // is converted.
        same = net == (int)expectedPort;
    }
    std::string canon = same ? host : host + ":" + std::to_string(port);
    char *copy = strdup(canon.c_str());
    if (copy == nullptr) {
        ns_freeaddrinfo(ai);
        return nullptr;
    }
    // The old name is freed only once its copy exists. The replacement comes from strdup, so free
    // still suits it when the list is released.
    free(ai->ai_canonname);
    ai->ai_canonname = copy;
    return ai;
}
