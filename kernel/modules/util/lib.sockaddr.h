/* Family-independent handling of socket addresses.
 *
 * Every address is kept in a sockaddr_storage; only AF_INET (2) and AF_INET6
 * (10) are known here, any other family is refused.  Ports are stored and
 * returned in network byte order: callers convert with htons/ntohs. */
#ifndef TQ_LIB_SOCKADDR_H
#define TQ_LIB_SOCKADDR_H

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

typedef struct sockaddr_storage AddrStorage_T;

/* Kinds of special address for sockaddr_setaddrspecial/_isaddrspecial. */
#define SOCKADDR_LOOPBACK 1
#define SOCKADDR_ANY 2

/* Turns IPv6 support on (non-zero) or off; set once by library start-up. */
void controlSupport4IPv6(int value);
/* The value controlSupport4IPv6 last set (0 at first). */
int getSupport4IPv6(void);

/* 16 for IPv4, 28 for IPv6, -1 for NULL or another family. */
int sockaddr_size(const struct sockaddr_storage *addr);
/* Stores a port already in network order; 0 or -1 (NULL, negative, family). */
int sockaddr_setport(struct sockaddr_storage *addr, int port);
/* The stored port (network order), -1 for NULL or another family. */
int sockaddr_getport(const struct sockaddr_storage *addr);
/* Puts the wildcard (kind 2) or loopback (kind 1) address of the family in
 * place, family and port untouched; 0 or -1. */
int sockaddr_setaddrspecial(struct sockaddr_storage *addr, int kind);
/* True when the address is the wildcard (kind 2) or loopback (kind 1, also
 * ::ffff:127.0.0.1); 0 for NULL, another family or kind. */
int sockaddr_isaddrspecial(const struct sockaddr_storage *addr, int kind);
/* Compares address bytes as unsigned bytes: 0 equal, -1 first smaller, 1
 * first greater; -1 too for NULL, different or unknown families. */
int sockaddr_cmpaddr(const struct sockaddr_storage *a, const struct sockaddr_storage *b);
/* As sockaddr_cmpaddr, but an IPv4-mapped IPv6 side facing an IPv4 side is
 * compared as IPv4 (10.1.2.3 equals ::ffff:10.1.2.3). */
int sockaddr_cmpaddr2(const struct sockaddr_storage *a, const struct sockaddr_storage *b);
/* 0 same port, 1 different; -1 for NULL, different or unknown families. */
int sockaddr_cmpport(const struct sockaddr_storage *a, const struct sockaddr_storage *b);
/* Numeric text of the address into buf; with withPort 1 and a non-zero port
 * ":port" is appended when it fits.  buf, or NULL on failure. */
char *sockaddr_ntop_address(const struct sockaddr_storage *addr, char *buf, int size, int withPort);
/* Parses an IPv4 literal, or an IPv6 one while IPv6 support is on, into the
 * address (family and address only); 0 or -1. */
int sockaddr_pton(struct sockaddr_storage *addr, const char *text);
int straddr_isIPv4(const char *text);
int straddr_isIPv6(const char *text);

/* ::ffff:a.b.c.d form of an IPv4 address, same port; 0 or -1. */
int convertToIPv4MappedIPv6_r(const struct sockaddr_storage *in4, struct sockaddr_storage *out6);
/* The same into a scratch record valid until the next call; NULL on failure. */
struct sockaddr_storage *convertToIPv4MappedIPv6(const struct sockaddr_storage *in4);
/* IPv4 address made of the last four bytes of an IPv6 address (callers check
 * that it is mapped); scratch record valid until the next call, or NULL. */
struct sockaddr_storage *convertFromIPv4MappedIPv6(const struct sockaddr_storage *in6);

/* 1 usable, 0 not supported (both kept), -1 unknown (asked again later). */
int ipv4enabled(void);
int ipv6enabled(void);

/* getaddrinfo with the family forced to AF_INET while IPv6 support is off;
 * a negative port passes no service.  A passive wildcard lookup is answered
 * without the resolver.  The list is released with freeaddrinfo. */
int my_getaddrinfo_(const char *host, int port, int flags, int family, int socktype, struct addrinfo **out);

#endif
