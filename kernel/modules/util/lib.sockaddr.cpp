/* Socket address helpers for IPv4 and IPv6. */
#include "kernel/modules/util/lib.sockaddr.h"

#include <arpa/inet.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {
// Switch read by sockaddr_pton, my_getaddrinfo_ and ipv6enabled. It starts at 0, so IPv6 literals
// are refused until controlSupport4IPv6 turns it on.
int enableSupportIPv6 = 0;
// Cached answers of ipv4enabled and ipv6enabled. -1 means not settled yet, while 0 or 1 is kept
// for the life of the process.
int isIPv4Enabled = -1;
int isIPv6Enabled = -1;
// Each direction of conversion has its own record, so a result of one stays valid across a call of
// the other.
struct sockaddr_storage fromMappedScratch;
struct sockaddr_storage toMappedScratch;

bool knownFamily(const struct sockaddr_storage *a) {
    return a && (a->ss_family == AF_INET || a->ss_family == AF_INET6);
}

// The family must have passed knownFamily, because anything but AF_INET is read as IPv6 here. The
// bytes are in network order, most significant first, which is what lets memcmp order addresses by
// value.
const unsigned char *addrBytes(const struct sockaddr_storage *a, size_t *len) {
    if (a->ss_family == AF_INET) {
        *len = 4;
        return reinterpret_cast<const unsigned char *>(&reinterpret_cast<const sockaddr_in *>(a)->sin_addr);
    }
    *len = 16;
    return reinterpret_cast<const unsigned char *>(&reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr);
}

bool isMapped(const struct sockaddr_storage *a) {
    return a->ss_family == AF_INET6 &&
           IN6_IS_ADDR_V4MAPPED(&reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr);
}

/* IPv4-compatible: bytes 0-11 zero and the last four, big-endian, above 1. */
bool isCompatible(const struct in6_addr *a) {
    for (int i = 0; i < 12; i++)
        if (a->s6_addr[i]) return false;
    // The values 0 and 1 would be the wildcard :: and the loopback ::1, which share the twelve
    // zero bytes.
    uint32_t v = (uint32_t(a->s6_addr[12]) << 24) | (uint32_t(a->s6_addr[13]) << 16) |
                 (uint32_t(a->s6_addr[14]) << 8) | a->s6_addr[15];
    return v > 1;
}
} // namespace

// The cached result of ipv6enabled is not touched, but that function looks at the switch first and
// so reports 0 while it is off.
void controlSupport4IPv6(int value) {
    enableSupportIPv6 = value;
}

int getSupport4IPv6(void) {
    return enableSupportIPv6;
}

int sockaddr_size(const struct sockaddr_storage *addr) {
    if (!addr) return -1;
    if (addr->ss_family == AF_INET) return sizeof(struct sockaddr_in);
    if (addr->ss_family == AF_INET6) return sizeof(struct sockaddr_in6);
    return -1;
}

// The family has to be set beforehand, as it selects the field. Nothing is swapped here: on a
// little-endian machine port 80 comes in as htons(80), which is 20480.
int sockaddr_setport(struct sockaddr_storage *addr, int port) {
    if (!knownFamily(addr) || port < 0) return -1;
    if (addr->ss_family == AF_INET)
        reinterpret_cast<sockaddr_in *>(addr)->sin_port = (in_port_t)port;
    else
        reinterpret_cast<sockaddr_in6 *>(addr)->sin6_port = (in_port_t)port;
    return 0;
}

int sockaddr_getport(const struct sockaddr_storage *addr) {
    if (!knownFamily(addr)) return -1;
    if (addr->ss_family == AF_INET) return reinterpret_cast<const sockaddr_in *>(addr)->sin_port;
    return reinterpret_cast<const sockaddr_in6 *>(addr)->sin6_port;
}

int sockaddr_setaddrspecial(struct sockaddr_storage *addr, int kind) {
    if (!knownFamily(addr) || (kind != SOCKADDR_LOOPBACK && kind != SOCKADDR_ANY)) return -1;
    // The INADDR constants are in host order and need htonl, whereas in6addr_any and
    // in6addr_loopback are already laid out in network order.
    if (addr->ss_family == AF_INET)
        reinterpret_cast<sockaddr_in *>(addr)->sin_addr.s_addr =
            htonl(kind == SOCKADDR_ANY ? INADDR_ANY : INADDR_LOOPBACK);
    else
        reinterpret_cast<sockaddr_in6 *>(addr)->sin6_addr =
            kind == SOCKADDR_ANY ? in6addr_any : in6addr_loopback;
    return 0;
}

int sockaddr_isaddrspecial(const struct sockaddr_storage *addr, int kind) {
    if (!knownFamily(addr)) return 0;
    if (addr->ss_family == AF_INET) {
        uint32_t a = ntohl(reinterpret_cast<const sockaddr_in *>(addr)->sin_addr.s_addr);
        if (kind == SOCKADDR_ANY) return a == INADDR_ANY;
        if (kind == SOCKADDR_LOOPBACK) return a == INADDR_LOOPBACK;
        return 0;
    }
    const struct in6_addr *a6 = &reinterpret_cast<const sockaddr_in6 *>(addr)->sin6_addr;
    if (kind == SOCKADDR_ANY) return IN6_IS_ADDR_UNSPECIFIED(a6);
    if (kind == SOCKADDR_LOOPBACK) {
        if (IN6_IS_ADDR_LOOPBACK(a6)) return 1;
        static const unsigned char mappedLoop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
        return memcmp(a6->s6_addr, mappedLoop, 16) == 0;
    }
    return 0;
}

int sockaddr_cmpaddr(const struct sockaddr_storage *a, const struct sockaddr_storage *b) {
    if (!knownFamily(a) || !knownFamily(b) || a->ss_family != b->ss_family) return -1;
    size_t n;
    const unsigned char *pa = addrBytes(a, &n);
    const unsigned char *pb = addrBytes(b, &n);
    int c = memcmp(pa, pb, n);
    // memcmp promises no more than a sign, so it is folded to -1 or 1. As -1 also stands for
    // addresses that cannot be compared, a caller that sorts must make sure of equal, known
    // families first.
    return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

int sockaddr_cmpaddr2(const struct sockaddr_storage *a, const struct sockaddr_storage *b) {
    // Conversion is needed just for mixed families. Two IPv6 sides are compared as they are, even
    // when both are mapped.
    if (knownFamily(a) && knownFamily(b) && a->ss_family != b->ss_family) {
        struct sockaddr_storage conv;
        if (isMapped(a) && b->ss_family == AF_INET) {
            // The result is copied out of the shared scratch record at once, so the comparison
            // does not depend on it staying unchanged.
            conv = *convertFromIPv4MappedIPv6(a);
            return sockaddr_cmpaddr(&conv, b);
        }
        if (isMapped(b) && a->ss_family == AF_INET) {
            conv = *convertFromIPv4MappedIPv6(b);
            return sockaddr_cmpaddr(a, &conv);
        }
    }
    // A mixed pair without a mapped side also ends up here and gets -1 for its differing families.
    return sockaddr_cmpaddr(a, b);
}

int sockaddr_cmpport(const struct sockaddr_storage *a, const struct sockaddr_storage *b) {
    if (!knownFamily(a) || !knownFamily(b) || a->ss_family != b->ss_family) return -1;
    // Both ports are in network order, so they can be tested for equality without conversion.
    return sockaddr_getport(a) == sockaddr_getport(b) ? 0 : 1;
}

char *sockaddr_ntop_address(const struct sockaddr_storage *addr, char *buf, int size, int withPort) {
    if (!addr || !buf || size < 1 || !knownFamily(addr)) return NULL;
    size_t n;
    const unsigned char *p = addrBytes(addr, &n);
    // Fails when buf is too small for the address itself, unlike a port that does not fit, which
    // is merely left off.
    if (!inet_ntop(addr->ss_family, p, buf, (socklen_t)size)) return NULL;
    int port = ntohs((uint16_t)sockaddr_getport(addr));
    if (withPort == 1 && port != 0) {
        std::string suffix = ":" + std::to_string(port);
        size_t len = strlen(buf);
        /* The suffix goes on only when it fits with its terminating zero. */
        if (len + suffix.size() < (size_t)size) memcpy(buf + len, suffix.c_str(), suffix.size() + 1);
    }
    return buf;
}

// IPv4 is tried first. Port and remaining fields keep what the caller had there, so a fresh record
// should be zeroed before the call. When the text is refused nothing is written.
int sockaddr_pton(struct sockaddr_storage *addr, const char *text) {
    if (!addr || !text) return -1;
    struct in_addr a4;
    struct in6_addr a6;
    if (inet_pton(AF_INET, text, &a4) == 1) {
        addr->ss_family = AF_INET;
        reinterpret_cast<sockaddr_in *>(addr)->sin_addr = a4;
        return 0;
    }
    if (enableSupportIPv6 && inet_pton(AF_INET6, text, &a6) == 1) {
        addr->ss_family = AF_INET6;
        reinterpret_cast<sockaddr_in6 *>(addr)->sin6_addr = a6;
        return 0;
    }
    return -1;
}

int straddr_isIPv4(const char *text) {
    struct in_addr a;
    return text && inet_pton(AF_INET, text, &a) == 1;
}

// Checks the syntax alone, so it accepts an IPv6 literal even while sockaddr_pton refuses it
// because IPv6 support is off.
int straddr_isIPv6(const char *text) {
    struct in6_addr a;
    return text && inet_pton(AF_INET6, text, &a) == 1;
}

int convertToIPv4MappedIPv6_r(const struct sockaddr_storage *in4, struct sockaddr_storage *out6) {
    if (!in4 || !out6 || in4->ss_family != AF_INET) return -1;
    const sockaddr_in *s4 = reinterpret_cast<const sockaddr_in *>(in4);
    sockaddr_in6 s6;
    memset(&s6, 0, sizeof s6);
    s6.sin6_family = AF_INET6;
    s6.sin6_port = s4->sin_port;
    s6.sin6_addr.s6_addr[10] = 0xff;
    s6.sin6_addr.s6_addr[11] = 0xff;
    memcpy(&s6.sin6_addr.s6_addr[12], &s4->sin_addr, 4);
    memset(out6, 0, sizeof *out6);
    memcpy(out6, &s6, sizeof s6);
    return 0;
}

struct sockaddr_storage *convertToIPv4MappedIPv6(const struct sockaddr_storage *in4) {
    if (convertToIPv4MappedIPv6_r(in4, &toMappedScratch) < 0) return NULL;
    return &toMappedScratch;
}

// Takes the last four bytes without testing the prefix: 2001:db8::a01:203 would also come out as
// 10.1.2.3. That is why sockaddr_cmpaddr2 calls isMapped first.
struct sockaddr_storage *convertFromIPv4MappedIPv6(const struct sockaddr_storage *in6) {
    if (!in6 || in6->ss_family != AF_INET6) return NULL;
    const sockaddr_in6 *s6 = reinterpret_cast<const sockaddr_in6 *>(in6);
    memset(&fromMappedScratch, 0, sizeof fromMappedScratch);
    sockaddr_in *s4 = reinterpret_cast<sockaddr_in *>(&fromMappedScratch);
    s4->sin_family = AF_INET;
    s4->sin_port = s6->sin6_port;
    memcpy(&s4->sin_addr, &s6->sin6_addr.s6_addr[12], 4);
    return &fromMappedScratch;
}

int ipv4enabled(void) {
    if (isIPv4Enabled != -1) return isIPv4Enabled;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s >= 0) {
        close(s);
        return isIPv4Enabled = 1;
    }
    // EAFNOSUPPORT is a lasting answer and is cached. Other errors, such as running out of
    // descriptors, may pass, so the cache stays at -1 and the next call tries again.
    if (errno == EAFNOSUPPORT) return isIPv4Enabled = 0;
    return -1;
}

// Counts IPv6 as usable when the machine's own host name resolves to an IPv6 address of general
// use that can be bound. A failed name lookup is cached as 0, while a list in which no address
// could be bound gives -1 and is tried again next time.
int ipv6enabled(void) {
    if (!enableSupportIPv6) return 0;
    if (isIPv6Enabled != -1) return isIPv6Enabled;
    char host[1025];
    if (gethostname(host, sizeof host) < 0) return isIPv6Enabled = 0;
    // A truncated host name may come back without its terminator.
    host[sizeof host - 1] = '\0';
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET6;
    struct addrinfo *res = NULL;
    if (getaddrinfo(host, NULL, &hints, &res) != 0) return isIPv6Enabled = 0;
    for (struct addrinfo *ai = res; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET6 || !ai->ai_addr) continue;
        const struct in6_addr *a = &reinterpret_cast<const sockaddr_in6 *>(ai->ai_addr)->sin6_addr;
        // Addresses that are special, limited to a link or site, or merely wrap an IPv4 address
        // are no evidence of usable IPv6, so they are passed over.
        if (IN6_IS_ADDR_UNSPECIFIED(a) || IN6_IS_ADDR_LOOPBACK(a) || IN6_IS_ADDR_MULTICAST(a) ||
            IN6_IS_ADDR_LINKLOCAL(a) || IN6_IS_ADDR_SITELOCAL(a) || IN6_IS_ADDR_V4MAPPED(a) ||
            isCompatible(a))
            continue;
        int s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s < 0) continue;
        // No service was asked for, so the port is 0 and the system picks a free one; a port in
        // use cannot spoil the test.
        int rc = bind(s, ai->ai_addr, ai->ai_addrlen);
        close(s);
        if (rc == 0) {
            freeaddrinfo(res);
            return isIPv6Enabled = 1;
        }
    }
    freeaddrinfo(res);
    return -1;
}

// While IPv6 support is off the requested family is ignored, and even a request for AF_INET6 looks
// up IPv4.
int my_getaddrinfo_(const char *host, int port, int flags, int family, int socktype, struct addrinfo **out) {
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_flags = flags;
    hints.ai_socktype = socktype;
    hints.ai_family = enableSupportIPv6 ? family : AF_INET;

    // AF_UNSPEC does not take this shortcut, because the single entry built here can stand for one
    // family only. If the allocation fails, control falls through to the resolver as well.
    if (!host && (flags & AI_PASSIVE) && port >= 0 &&
        (hints.ai_family == AF_INET || hints.ai_family == AF_INET6) && out) {
        /* One allocation holds the entry and its address, the way the
         * resolver lays them out, so freeaddrinfo releases both. */
        void *mem = calloc(1, sizeof(struct addrinfo) + sizeof(struct sockaddr_storage));
        if (mem) {
            struct addrinfo *ai = static_cast<struct addrinfo *>(mem);
            struct sockaddr_storage *sa = reinterpret_cast<struct sockaddr_storage *>(
                static_cast<char *>(mem) + sizeof(struct addrinfo));
            // The family goes in first: the address, port and size helpers below all refuse a
            // record without a known one.
            sa->ss_family = (sa_family_t)hints.ai_family;
            sockaddr_setaddrspecial(sa, SOCKADDR_ANY);
            sockaddr_setport(sa, htons((uint16_t)port));
            ai->ai_flags = flags;
            ai->ai_family = hints.ai_family;
            ai->ai_socktype = socktype;
            ai->ai_protocol = 0;
            ai->ai_addrlen = (socklen_t)sockaddr_size(sa);
            ai->ai_addr = reinterpret_cast<struct sockaddr *>(sa);
            *out = ai;
            return 0;
        }
    }
    char service[16];
    const char *svc = NULL;
    // The 16 bytes hold any int in decimal. With a negative port svc stays NULL.
    if (port >= 0) {
        snprintf(service, sizeof service, "%d", port);
        svc = service;
    }
    return getaddrinfo(host, svc, &hints, out);
}
