#include "base/lib/lib.conntbl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <map>
#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/standin.identdeps.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* Node-based, so a key's storage stays put while its entry lives: the
 * reverse list points at it. */
std::map<std::string, std::array<int, 3>> connTable;
HostSock *hostSock = nullptr;
connectEnt connList[TQ_MAXCONNECT];
char *nameList[TQ_MAXCONNECT + 1];

constexpr int kOfficialLen = 1025;

std::map<std::string, std::array<int, 3>>::iterator findOfficial(const char *hostName) {
    char official[kOfficialLen];
    if (!hostName || !ns_getHostNameByName_(hostName, official, sizeof official)) return connTable.end();
    return connTable.find(official);
}

void freeReverse() {
    while (hostSock) {
        HostSock *next = hostSock->next;
        free(hostSock);
        hostSock = next;
    }
}

} // namespace

void initconntbl_(void) {
    freeReverse();
    connTable.clear();
}

void inithostsock_(void) {
    freeReverse();
}

void hostIndex_(const char *hostName, int sock) {
    HostSock *node = (HostSock *)malloc(sizeof *node);
    if (!node) {
        tq_syslog(LOG_ERR, "hostIndex_ : malloc HostSock failed");
        exit(-1);
    }
    node->socket = sock;
    node->hostname = const_cast<char *>(hostName);
    node->next = hostSock;
    hostSock = node;
}

int connected_(const char *hostName, int sock1, int sock2, int seqno) {
    if (!hostName) return 0;
    auto it = connTable.try_emplace(hostName, std::array<int, 3>{-1, -1, -1}).first;
    if (sock1 >= 0) {
        it->second[0] = sock1;
        hostIndex_(it->first.c_str(), sock1);
    }
    if (sock2 >= 0) it->second[1] = sock2;
    if (seqno >= 0) it->second[2] = seqno;
    return 0;
}

int delhostbysock_(int sock) {
    for (HostSock **pp = &hostSock; *pp; pp = &(*pp)->next) {
        if ((*pp)->socket == sock) {
            HostSock *gone = *pp;
            *pp = gone->next;
            free(gone);
            return 0;
        }
    }
    return -1;
}

int gethostbysock_(int sock, char *hostName) {
    if (!hostName) return -1;
    for (HostSock *n = hostSock; n; n = n->next) {
        if (n->socket == sock && n->hostname) {
            snprintf(hostName, kOfficialLen, "%s", n->hostname);
            return 0;
        }
    }
    strcpy(hostName, TAV_HOST_NULL);
    return -1;
}

int *_gethostdata_(const char *hostName) {
    auto it = findOfficial(hostName);
    return it == connTable.end() ? nullptr : it->second.data();
}

int _isconnected_(const char *hostName, int *socks) {
    int *d = _gethostdata_(hostName);
    if (!d) return 0;
    if (socks) {
        socks[0] = d[0];
        socks[1] = d[1];
    }
    return 1;
}

int _getcurseqno_(const char *hostName) {
    int *d = _gethostdata_(hostName);
    return d ? d[2] : -1;
}

void _setcurseqno_(const char *hostName, int seqno) {
    int *d = _gethostdata_(hostName);
    if (d) d[2] = seqno;
}

int tq_isconnected(const char *hostName) {
    return _gethostdata_(hostName) ? 1 : 0;
}

int getConnectionNum_(const char *hostName) {
    auto it = findOfficial(hostName);
    if (it == connTable.end()) return -1;
    int sock = it->second[0];
    /* Every reverse node pointing at this key goes with it (a host recorded
     * twice with different first sockets has more than one), so none is
     * left pointing at freed storage. */
    const char *key = it->first.c_str();
    for (HostSock **pp = &hostSock; *pp;) {
        if ((*pp)->hostname == key) {
            HostSock *gone = *pp;
            *pp = gone->next;
            free(gone);
        } else {
            pp = &(*pp)->next;
        }
    }
    connTable.erase(it);
    return sock;
}

int _findmyconnections_(connectEnt **list) {
    int n = 0;
    for (auto &kv : connTable) {
        if (n == TQ_MAXCONNECT) break;
        connList[n].hostname = const_cast<char *>(kv.first.c_str());
        connList[n].csock[0] = kv.second[0];
        connList[n].csock[1] = kv.second[1];
        n++;
    }
    if (list) *list = connList;
    return n;
}

char **tq_findmyconnections(void) {
    int n = 0;
    for (auto &kv : connTable) {
        if (n == TQ_MAXCONNECT) break;
        nameList[n++] = const_cast<char *>(kv.first.c_str());
    }
    nameList[n] = nullptr;
    return nameList;
}

int connTableHasSock_(int fd) {
    if (fd < 0) return 0;
    for (auto &kv : connTable)
        if (kv.second[0] == fd || kv.second[1] == fd) return 1;
    return 0;
}
