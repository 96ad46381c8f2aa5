/* Temporary declarations of the socket address helpers, until the real
 * unit (lib.sockaddr.h / lib.sockaddr.cpp, the socket address helpers of
 * the channel layer) is on main.  The prototypes are the real ones, so the
 * switch is one include line; the definitions in standin.sockaddr.cpp are
 * weak and give way to the real ones as soon as both are linked. */
#ifndef TQ_STANDIN_SOCKADDR_H
#define TQ_STANDIN_SOCKADDR_H

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

typedef struct sockaddr_storage AddrStorage_T;

void controlSupport4IPv6(int value);
int sockaddr_size(const struct sockaddr_storage *addr);
int sockaddr_setport(struct sockaddr_storage *addr, int port);
int sockaddr_getport(const struct sockaddr_storage *addr);
int sockaddr_cmpaddr(const struct sockaddr_storage *a, const struct sockaddr_storage *b);
int sockaddr_cmpaddr2(const struct sockaddr_storage *a, const struct sockaddr_storage *b);
char *sockaddr_ntop_address(const struct sockaddr_storage *addr, char *buf, int size, int withPort);
int sockaddr_pton(struct sockaddr_storage *addr, const char *text);
struct sockaddr_storage *convertFromIPv4MappedIPv6(const struct sockaddr_storage *in6);
int ipv4enabled(void);
int ipv6enabled(void);
int my_getaddrinfo_(const char *host, int port, int flags, int family, int socktype, struct addrinfo **out);

#endif
