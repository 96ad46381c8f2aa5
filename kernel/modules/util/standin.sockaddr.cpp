/* Temporary stand-in for the socket address helpers (replaced by
 * lib.sockaddr.cpp of the channel layer).  Only what the host name service
 * needs, each doing the real work in its plainest form; every definition is
 * weak so that the real unit wins when both are linked. */
#include "kernel/modules/util/standin.sockaddr.h"

#include <arpa/inet.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Address helpers that work on a sockaddr_storage by switching on ss_family, with IPv4 and IPv6 as
// the two accepted families. Ports stay in the structure exactly as the caller passes them, and
// sockaddr_ntop_address converts from network order when it prints one. Text parsing and host
// lookup share the flag set by controlSupport4IPv6, so call that first if IPv6 addresses are to be
// accepted. Comparison reduces both sides to raw address bytes, after turning a mapped IPv6
// address into IPv4 where the other side is IPv4.
#define TQ_WEAK __attribute__((weak))

static int standinIPv6 = 0;

TQ_WEAK void controlSupport4IPv6(int value) {
    standinIPv6 = value ? 1 : 0;
}

TQ_WEAK int sockaddr_size(const struct sockaddr_storage *addr) {
    if (addr == nullptr) return -1;
    if (addr->ss_family == AF_INET) return sizeof(struct sockaddr_in);
    if (addr->ss_family == AF_INET6) return sizeof(struct sockaddr_in6);
    return -1;
}

// The port is stored without byte swapping, so the caller passes it in network order, for example
// htons(80). sockaddr_getport hands the same raw value back.
TQ_WEAK int sockaddr_setport(struct sockaddr_storage *addr, int port) {
    if (addr == nullptr || port < 0) return -1;
    if (addr->ss_family == AF_INET)
        ((struct sockaddr_in *)addr)->sin_port = (in_port_t)port;
    else if (addr->ss_family == AF_INET6)
        ((struct sockaddr_in6 *)addr)->sin6_port = (in_port_t)port;
    else
        return -1;
    return 0;
}

TQ_WEAK int sockaddr_getport(const struct sockaddr_storage *addr) {
    if (addr == nullptr) return -1;
    if (addr->ss_family == AF_INET) return ((const struct sockaddr_in *)addr)->sin_port;
    if (addr->ss_family == AF_INET6) return ((const struct sockaddr_in6 *)addr)->sin6_port;
    return -1;
}

// The caller must have ruled out other families first, because anything that is not IPv4 is read
// as a 16-byte IPv6 address.
static const unsigned char *addrBytes(const struct sockaddr_storage *a, int *len) {
    if (a->ss_family == AF_INET) {
        *len = 4;
        return (const unsigned char *)&((const struct sockaddr_in *)a)->sin_addr;
    }
    *len = 16;
    return (const unsigned char *)&((const struct sockaddr_in6 *)a)->sin6_addr;
}

TQ_WEAK int sockaddr_cmpaddr(const struct sockaddr_storage *a, const struct sockaddr_storage *b) {
    if (a == nullptr || b == nullptr || a->ss_family != b->ss_family) return -1;
    if (a->ss_family != AF_INET && a->ss_family != AF_INET6) return -1;
    int len;
    const unsigned char *pa = addrBytes(a, &len);
    const unsigned char *pb = addrBytes(b, &len);
    int c = memcmp(pa, pb, len);
    return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

static bool isMapped(const struct sockaddr_storage *a) {
    if (a->ss_family != AF_INET6) return false;
    return IN6_IS_ADDR_V4MAPPED(&((const struct sockaddr_in6 *)a)->sin6_addr);
}

TQ_WEAK struct sockaddr_storage *convertFromIPv4MappedIPv6(const struct sockaddr_storage *in6) {
    static struct sockaddr_storage out;
    if (in6 == nullptr || in6->ss_family != AF_INET6) return nullptr;
    memset(&out, 0, sizeof out);
    const struct sockaddr_in6 *s6 = (const struct sockaddr_in6 *)in6;
    struct sockaddr_in *s4 = (struct sockaddr_in *)&out;
    s4->sin_family = AF_INET;
    s4->sin_port = s6->sin6_port;
    memcpy(&s4->sin_addr, s6->sin6_addr.s6_addr + 12, 4);
    return &out;
}

TQ_WEAK int sockaddr_cmpaddr2(const struct sockaddr_storage *a, const struct sockaddr_storage *b) {
    if (a == nullptr || b == nullptr) return -1;
    if (isMapped(a) && b->ss_family == AF_INET) {
        // Copied out of the static buffer at once, so the comparison does not depend on it.
        struct sockaddr_storage ca = *convertFromIPv4MappedIPv6(a);
        return sockaddr_cmpaddr(&ca, b);
    }
    if (isMapped(b) && a->ss_family == AF_INET) {
        struct sockaddr_storage cb = *convertFromIPv4MappedIPv6(b);
        return sockaddr_cmpaddr(a, &cb);
    }
    return sockaddr_cmpaddr(a, b);
}

TQ_WEAK char *sockaddr_ntop_address(const struct sockaddr_storage *addr, char *buf, int size, int withPort) {
    if (addr == nullptr || buf == nullptr || size < 1) return nullptr;
    if (addr->ss_family != AF_INET && addr->ss_family != AF_INET6) return nullptr;
    int len;
    const unsigned char *p = addrBytes(addr, &len);
    if (inet_ntop(addr->ss_family, p, buf, (socklen_t)size) == nullptr) return nullptr;
    int port = ntohs((in_port_t)sockaddr_getport(addr));
    if (withPort == 1 && port != 0) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, ":%d", port);
        if (strlen(buf) + strlen(suffix) < (size_t)size) strcat(buf, suffix);
    }
    return buf;
}

// Sets the family and the address and leaves the port and other fields as they were, so clear the
// structure beforehand. On failure nothing in it changes.
TQ_WEAK int sockaddr_pton(struct sockaddr_storage *addr, const char *text) {
    if (addr == nullptr || text == nullptr) return -1;
    struct in_addr a4;
    struct in6_addr a6;
    if (inet_pton(AF_INET, text, &a4) == 1) {
        addr->ss_family = AF_INET;
        ((struct sockaddr_in *)addr)->sin_addr = a4;
        return 0;
    }
    if (standinIPv6 && inet_pton(AF_INET6, text, &a6) == 1) {
        addr->ss_family = AF_INET6;
        ((struct sockaddr_in6 *)addr)->sin6_addr = a6;
        return 0;
    }
    return -1;
}

TQ_WEAK int ipv4enabled(void) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Only a missing address family counts as a firm no; other failures, such as running out of
    // descriptors, give -1 for unknown.
    if (fd < 0) return errno == EAFNOSUPPORT ? 0 : -1;
    close(fd);
    return 1;
}

/* The stand-in never claims IPv6 to be usable. */
TQ_WEAK int ipv6enabled(void) {
    return 0;
}

TQ_WEAK int my_getaddrinfo_(const char *host, int port, int flags, int family, int socktype,
                            struct addrinfo **out) {
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_flags = flags;
    hints.ai_socktype = socktype;
    // With IPv6 switched off the requested family is ignored, so even AF_INET6 is looked up as
    // IPv4.
    hints.ai_family = standinIPv6 ? family : AF_INET;
    char service[16];
    // Here the port is a plain host-order number, unlike in sockaddr_setport; a negative one means
    // no service, and service is then left unset and unused.
    if (port >= 0) snprintf(service, sizeof service, "%d", port);
    return getaddrinfo(host, port >= 0 ? service : nullptr, &hints, out);
}
