#include "base/lib/lib.conntbl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.log.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.table.h"

namespace {

/* Keyed by official host name; the data of an entry is three ints (first
 * socket, second socket, sequence number).  An entry's key stays where it
 * is while the entry lives: the reverse list points at it. */
hTab conn_table;
HostSock *hostSock = nullptr;
connectEnt connList[TQ_MAXCONNECT];
char *nameList[TQ_MAXCONNECT + 1];

constexpr int kOfficialLen = 1025;

void ensureTable() {
    if (!conn_table.slotPtr) h_initTab_(&conn_table, 0);
}

hEnt *findOfficial(const char *hostName) {
    char official[kOfficialLen];
    if (!hostName || !conn_table.slotPtr || !ns_getHostNameByName_(hostName, official, sizeof official))
        return nullptr;
    return h_getEnt_(&conn_table, official);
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
    /* The reverse nodes point into the table: they go with it. */
    freeReverse();
    h_freeTab_(&conn_table, nullptr);
    h_initTab_(&conn_table, 0);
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
    ensureTable();
    int isNew = 0;
    hEnt *e = h_addEnt_(&conn_table, hostName, &isNew);
    if (!e) return 0;
    if (!e->hData) {
        int *d = (int *)malloc(3 * sizeof(int));
        if (!d) {
            h_delEnt_(&conn_table, e);
            return 0;
        }
        d[0] = d[1] = d[2] = -1;
        e->hData = d;
    }
    if (sock1 >= 0) {
        e->hData[0] = sock1;
        hostIndex_(e->keyname, sock1);
    }
    if (sock2 >= 0) e->hData[1] = sock2;
    if (seqno >= 0) e->hData[2] = seqno;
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
    hEnt *e = findOfficial(hostName);
    return e ? e->hData : nullptr;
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
    hEnt *e = findOfficial(hostName);
    if (!e || !e->hData) return -1;
    int sock = e->hData[0];
    /* Every reverse node pointing at this key goes with it (a host recorded
     * twice with different first sockets has more than one), so none is
     * left pointing at freed storage. */
    const char *key = e->keyname;
    for (HostSock **pp = &hostSock; *pp;) {
        if ((*pp)->hostname == key) {
            HostSock *gone = *pp;
            *pp = gone->next;
            free(gone);
        } else {
            pp = &(*pp)->next;
        }
    }
    h_delEnt_(&conn_table, e);
    return sock;
}

int _findmyconnections_(connectEnt **list) {
    int n = 0;
    sTab cursor;
    if (conn_table.slotPtr)
        for (hEnt *e = h_firstEnt_(&conn_table, &cursor); e && n < TQ_MAXCONNECT; e = h_nextEnt_(&cursor)) {
            if (!e->hData) continue;
            connList[n].hostname = e->keyname;
            connList[n].csock[0] = e->hData[0];
            connList[n].csock[1] = e->hData[1];
            n++;
        }
    if (list) *list = connList;
    return n;
}

char **tq_findmyconnections(void) {
    int n = 0;
    sTab cursor;
    if (conn_table.slotPtr)
        for (hEnt *e = h_firstEnt_(&conn_table, &cursor); e && n < TQ_MAXCONNECT; e = h_nextEnt_(&cursor))
            if (e->hData) nameList[n++] = e->keyname;
    nameList[n] = nullptr;
    return nameList;
}

int connTableHasSock_(int fd) {
    if (fd < 0 || !conn_table.slotPtr) return 0;
    sTab cursor;
    for (hEnt *e = h_firstEnt_(&conn_table, &cursor); e; e = h_nextEnt_(&cursor))
        if (e->hData && (e->hData[0] == fd || e->hData[1] == fd)) return 1;
    return 0;
}
