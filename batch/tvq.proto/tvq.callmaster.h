/* The one road of every batch request to the cluster: the job broker, the
 * master batch daemon of the local or another cluster, its main and query
 * ports, query proxies and the retries. */
#ifndef TVQ_CALLMASTER_H
#define TVQ_CALLMASTER_H

#include <stdint.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"

/* Attempts allowed: TVQ_NTRIES from the environment, read once as a
 * decimal number (leading blanks, an optional sign and the digits that
 * follow; 0 when there are none, the nearest int beyond the int range),
 * else 2147483647, which means no limit.  A value below 2 allows one
 * attempt. */
int hubTries(void);
/* 1 after a callmaster call that failed once its whole request had gone
 * out to the daemon: no reply came, or one that could not be read.  The
 * daemon may have acted on such a request, so a request that changes
 * something is never sent again then; the caller is to say that it may
 * have taken effect.  Cleared by every callmaster call; a caller that
 * cannot decode the body of a reply sets it too. */
extern int tvqReplyLost_;
/* 1 for the operation codes of queries, else 0. */
int isQueryReq(int opCode);

/* Ports in network byte order; 0 with tvqerrno TVQE_SERVICE_NOT_REG when none
 * is set. */
uint16_t get_hub_port(void);
uint16_t get_hub_queryport(void);
uint16_t get_mesh_port(void);
uint16_t get_spoke_port(void);

/* The encoded request (header, authentication record, body) goes to the
 * master of cluster (null: the local one), through the job broker when one
 * is configured; hdr holds the request's header on entry and the reply
 * header on return, *reply the reply body (caller frees).  A non-null
 * connectedSock keeps the connection for further packets.  The reply body
 * length, or -1 with tvqerrno set. */
int callmaster(char *cluster, char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock,
               int *extraFlag, struct lenData *extra);
int callhub(char *cluster, char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock,
            int *extraFlag, struct lenData *extra);
int callJb(char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock, int *extraFlag,
           struct lenData *extra);
/* TVQ_JDEALER_HOST, or the master host when unset or "TVQ_MASTER". */
char *getJbHost(void);
int callmesh(char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock, int *extraFlag,
             struct lenData *extra);
int cmdCallSPOKE_(char *host, char *req, int len, char **reply, TAVHeader *hdr, int *connectedSock);

/* Cluster and host information of the load information client, through
 * pointers so that tests can put fakes in.  tvqClusterMaster_: the master
 * and status word of a named cluster, 0 or -1 with tqerrno.
 * tvqAvailableHosts_: the names of the hosts that are available (a
 * NULL-terminated heap array, freed with its names by the caller), or
 * null.  tvqPingVuk_: pings the daemon of a host. */
extern int (*tvqClusterMaster_)(const char *cluster, char *master, int size, int *status);
extern char **(*tvqAvailableHosts_)(void);
extern int (*tvqPingVuk_)(const char *host);

#endif
