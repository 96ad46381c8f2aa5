/* Sockets under the channel layer: descriptors kept above 2, blocking mode,
 * reserved source ports for root, listening sockets on a port or a range. */
#ifndef TQ_LIB_SOCK_H
#define TQ_LIB_SOCK_H

#include <stdint.h>
#include <sys/socket.h>
#include <sys/time.h>

/* Options of CreateSock2/CreateSockXcred2 (bit values). */
#define SOCK_OPT_PRIVPORT 2 /* reserved port whenever the user is root */

/* A listening TCP socket. */
typedef struct svrsock {
    int sockfd;                         /* listening descriptor */
    int port;                           /* bound port, host order */
    struct sockaddr_storage *localAddr; /* owned by the record */
    int backlog;
    int options; /* kept as given */
} tq_svrsock_t;

/* Socket of the family (AF_INET when IPv6 support is off), keep-alive on
 * stream sockets unless TAV_NOQ_TCP_KEEPALIVE is "n"; never 0-2.  -1 on
 * failure. */
int Socket2(int family, int type, int protocol, int options);
int Socket_(int family, int type, int protocol);
/* Plain socket() retried until it lands above descriptor 2. */
int nonStdSocket(int family, int type, int protocol);
/* Moves a descriptor of 0-2 above 2 (closing the low ones); -1 on failure. */
int get_nonstd_desc_(int fd);
int io_nonblock_(int fd);
int io_block_(int fd);
/* Binds the next free reserved port, walking 1023 down to 512 and wrapping;
 * the address's port is overwritten.  0, or -1 with tqerrno 3 or 7. */
int bindPrivPort(int s, struct sockaddr_storage *addr, socklen_t len);
/* Unconnected socket on the wildcard address of family 2 or 10, on a
 * reserved port when root and TAV_AUTH is unset or SOCK_OPT_PRIVPORT is
 * given; close-on-exec.  Descriptor or -1. */
int CreateSock2(int family, int type, int options);
int CreateSock_(int family, int type);
/* As CreateSock2 with its own reserved-port walk, used only when root, the
 * port policy asks for reserved ports and TAV_AUTH is unset. */
int CreateSockXcred2(int family, int type, int options);
int CreateSockXcred_(int family, int type);
/* service non-zero: listening TCP socket on the port (backlog 1024);
 * zero: a plain TCP socket.  Descriptor, or -1 (no socket), -2 (no bind),
 * -3 (listen failed). */
int TcpCreate_(int family, int service, int port);
/* Listening TCP socket on the first free port of low..high (any port when
 * low > high or both are 0); negative on failure. */
int createSock2PortRange(int family, uint16_t low, uint16_t high);

tq_svrsock_t *svrsockCreate_(uint16_t port, int backlog, struct sockaddr_storage *addr, int options);
int svrsockAccept_(tq_svrsock_t *svr, int timeout);
void svrsockDestroy_(tq_svrsock_t *svr);
/* New text "host:port" of the local host name and the port (the caller
 * frees it); NULL with tqerrno 3 (no record), 23, or when the host name is
 * unknown. */
char *svrsockToString_(const tq_svrsock_t *svr);

/* A non-blocking TCP socket connected, or still connecting, to the first
 * address of the host; port in network order; NULL timeout waits without
 * limit.  Descriptor, or -1 with tqerrno 46 (unknown host), 7, 86, 70, 12
 * (time-out) or 71. */
int TcpConnect_(const char *host, uint16_t port, struct timeval *timeout);

/* bind, retrying other ports up to 100 times when the port asked is 0 and
 * the bind finds it busy. */
int Bind_(int s, struct sockaddr *addr, socklen_t len);

/* Reads one message header and its body from the descriptor into a new
 * buffer (the caller frees it).  *size is the body length, -1 when no header
 * could be read.  NULL with tqerrno 0 for an empty body, 2 for a short read,
 * 84 for a body above 512 MiB, 23 when out of memory. */
char *getMsgBuffer_(int fd, int *size);

#endif
