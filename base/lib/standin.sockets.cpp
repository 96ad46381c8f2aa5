/* Temporary stand-in for CreateSock_ and chanSock_ of the channel layer
 * (lib.sock.cpp, lib.channel.cpp);
 * delete it with its blocks of standin.identdeps.h when they are merged.
 * There is no channel table yet, so no channel has a socket. */
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/lib/lib.error.h"
#include "base/lib/standin.identdeps.h"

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
