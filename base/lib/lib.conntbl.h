/* Connection table of the remote execution client: at most one connection
 * per host, keyed by the official host name, each with two sockets and the
 * current request sequence number, and a reverse list from socket to host.
 * Process-wide, unlocked, single-threaded. */
#ifndef TQ_LIB_CONNTBL_H
#define TQ_LIB_CONNTBL_H

/* Most rows the listings give. */
#define TQ_MAXCONNECT 256
/* Name written for a socket that belongs to no host. */
#define TAV_HOST_NULL "TAV_HOST_NULL"

/* One row of the connection listing; hostname points into the table. */
typedef struct connectEnt {
    char *hostname;
    int csock[2];
} connectEnt;

/* One node of the reverse list; hostname points to the key of the host's
 * entry, not to a copy. */
typedef struct _hostSock {
    int socket;
    char *hostname;
    struct _hostSock *next;
} HostSock;

void initconntbl_(void);  /* empties the table (and the reverse list pointing into it) */
void inithostsock_(void); /* empties the reverse list */
/* Records a connection under the name as given; negative values leave the
 * stored ones alone, a first socket of 0 or more gets a reverse node.  0. */
int connected_(const char *hostName, int sock1, int sock2, int seqno);
/* Adds a reverse node in front; ends the process when memory runs out. */
void hostIndex_(const char *hostName, int sock);
int delhostbysock_(int sock); /* 0, or -1 when no node has the socket */
/* Copies the socket's host name into hostName (room for 1025 bytes): 0; for
 * an unknown socket writes TAV_HOST_NULL and returns -1; -1 for NULL. */
int gethostbysock_(int sock, char *hostName);

/* Look-ups by host name go through the official name. */
int *_gethostdata_(const char *hostName); /* {sock1, sock2, seqno} or NULL */
int _isconnected_(const char *hostName, int *socks);
int _getcurseqno_(const char *hostName);
void _setcurseqno_(const char *hostName, int seqno);
int tq_isconnected(const char *hostName);
/* Removes the host's entry and returns its first socket; -1 when none. */
int getConnectionNum_(const char *hostName);
/* Listings in table order, in process-wide storage overwritten by the next
 * call; at most TQ_MAXCONNECT rows. */
int _findmyconnections_(connectEnt **list);
char **tq_findmyconnections(void);

/* 1 when the descriptor is either socket of an entry. */
int connTableHasSock_(int fd);

#endif
