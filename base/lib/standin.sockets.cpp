/* Temporary stand-in for the socket-address text, CreateSock_ and chanSock_
 * of the channel layer (lib.sockaddr.cpp, lib.sock.cpp, lib.channel.cpp);
 * delete it with its blocks of standin.identdeps.h when they are merged.
 * There is no channel table yet, so no channel has a socket. */
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/lib/lib.error.h"
#include "base/lib/standin.identdeps.h"

__attribute__((weak)) char *sockaddr_ntop_address(const struct sockaddr_storage *addr, char *buf, int size,
                                                  int) {
    if (!addr || !buf || size <= 0) return nullptr;
    socklen_t len = addr->ss_family == AF_INET6 ? sizeof(struct sockaddr_in6) : sizeof(struct sockaddr_in);
    if (addr->ss_family != AF_INET && addr->ss_family != AF_INET6) return nullptr;
    if (getnameinfo((const struct sockaddr *)addr, len, buf, size, nullptr, 0, NI_NUMERICHOST) != 0)
        return nullptr;
    return buf;
}

__attribute__((weak)) int sockaddr_getport(const struct sockaddr_storage *addr) {
    if (!addr) return -1;
    if (addr->ss_family == AF_INET) return ((const struct sockaddr_in *)addr)->sin_port;
    if (addr->ss_family == AF_INET6) return ((const struct sockaddr_in6 *)addr)->sin6_port;
    return -1;
}

__attribute__((weak)) int CreateSock_(int family, int type) {
    int s = socket(family == AF_INET6 ? AF_INET6 : AF_INET, type, 0);
    if (s < 0) {
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    return s;
}

__attribute__((weak)) int chanSock_(int) {
    tqerrno = TQE_BAD_CHAN;
    return -1;
}
