/* The batch host information reply of the master batch daemon: one record
 * per host with its load figures and thresholds, network entries,
 * topology tree, GPU data and extension record.
 *
 * The reply decodes into storage of the codec: the entries, their name
 * and window buffers and their load rows stay valid until the next decode
 * or the free pass of a host reply.  The host record is the one the host
 * configuration reader fills. */
#ifndef TVQ_XDRHOST_H
#define TVQ_XDRHOST_H

#include "base/lib/lib.xdrmem.h"
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "base/lib/lib.xtree.h"
#include "batch/tvq.proto/tvq.jobnested.h"

#define HOSTINFO_NAMELEN 64     /* host name on the wire */
#define HOSTINFO_WINDOWSLEN 512 /* dispatch windows on the wire */

/* Reply flag: shared resources are configured. */
#define HOSTINFO_SHARED_RES 0x1

/* Set to 1 by a decoded reply that says shared resources are configured. */
extern int tvqSharedResConfigured_;

struct networkInfoEnt {
    char *name;
    int nInstance;
    int nProtocol;
    int options;
};

struct hostAttrInfo {
    char *attr;
    time_t ttl;
    char *creator;
    char *desc;
};

/* Table-driven extension of a host record. */
struct hostInfoExtEnt {
    char *instanceID;
    int attrNum;
    struct hostAttrInfo *attrs;
};
extern const xdr_structinfo_t _structinfo_hostAttrInfo[];
extern const xdr_structinfo_t _structinfo_hostInfoExtEnt[];
int xdrsize_hostInfoExtEnt(struct hostInfoExtEnt *ext);
void xdrfree_hostInfoExtEnt(struct hostInfoExtEnt *ext);

struct hostInfoEnt {
    char *hostName; /* decode: HOSTINFO_NAMELEN + 1 bytes of the codec */
    int hStatus;
    int *busySched; /* one bit per load index, (nIdx / 32) + 1 words */
    int *busyStop;
    float cpuFactor;
    int nIdx;
    float *load;
    float *loadSched;
    float *loadStop;
    char *windows; /* decode: HOSTINFO_WINDOWSLEN + 1 bytes of the codec */
    int userJobLimit;
    int hostMaxJobs;
    int numJobs;
    int numRUN;
    int numSSUSP;
    int numUSUSP;
    int mig;
    int hostAttr;
    float *realLoad;
    int chkpntSig;
    float loadFigures[5];
    float exitRate;
    float exitRateWindow;
    char *hCtrlMsg;
    int numNetwork;
    struct networkInfoEnt *networkInfoArray;
    char *affinity;
    xtree_t *topology;
    int extCounts[3];
    int slotCounts[5]; /* older peers: numJobs, numRUN, numSSUSP, numUSUSP and chkpntSig */
    struct gpuHostData *gpuData;
    struct hostInfoExtEnt ext;
};

struct hostDataReply {
    int badHost; /* status word */
    int numHosts;
    int nIdx; /* load indexes of every host */
    int flag; /* HOSTINFO_SHARED_RES */
    struct hostInfoEnt *hosts;
};

/* The reply; a decode points hosts at the codec's storage. */
bool_t xdr_hostDataReply(XDR *xdrs, struct hostDataReply *reply, TAVHeader *hdr);
/* One host, framed by xdr_arrayElement with the reply's load index count. */
bool_t xdr_hostInfoEnt(XDR *xdrs, struct hostInfoEnt *h, TAVHeader *hdr, int *nIdx);
bool_t xdr_networkInfoEnt(XDR *xdrs, struct networkInfoEnt *n);
int xdrsize_networkInfoEnt(const struct networkInfoEnt *n);
/* The entry's name, set to NULL; a NULL entry or name is left alone. */
void freeNetworkInfoEnt(struct networkInfoEnt *n);

#endif
