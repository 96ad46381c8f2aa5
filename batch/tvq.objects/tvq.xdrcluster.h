/* Codecs of the cluster information records and of the batch view of shared
 * resources.  They follow the conventions of tvq.xdrobj.h (one function per
 * record for encode, decode and free; gates by the header's version and
 * feature bits; framed record elements).  Replies that keep decode storage
 * say so: their records stay valid until the next decode of the same kind. */
#ifndef TVQ_XDRCLUSTER_H
#define TVQ_XDRCLUSTER_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.jobrec.h"

struct cInfoReq {
    int numClusters;
    char **clusters;
};

struct queuePairEnt {
    char *name1;
    char *name2;
    int v3;
    int v4;
};

/* One application entry of a cluster: two names, then from version 27
 * key-value pairs. */
struct rmbCluAppEnt {
    char *name1;
    char *name2;
    int numKVs; /* read from 27 */
    struct keyVal *kvs;
};

struct rmbCluInfoEnt {
    char *cluster;
    int numPairs;
    struct queuePairEnt *queues;
    int numApps; /* read from 17 */
    struct rmbCluAppEnt *apps;
};

struct rmbInfoReply {
    int numClusters;
    struct rmbCluInfoEnt *clusters; /* decode storage, see xdr_rmbInfoReply */
};

struct consumerCluEnt {
    char *cluster;
    int v2;
};

struct providerCluEnt {
    char *cluster;
    int v2;
};

struct cInfoReply {
    struct rmbInfoReply rmbInfo;
    int v2; /* from 11, as the four fields below */
    int numConsumers;
    struct consumerCluEnt *consumers;
    int numProviders;
    struct providerCluEnt *providers;
};

#define SHARERES_HOSTLEN 64

struct tvqShareResourceInstance {
    char *value1;
    char *value2;
    int numHosts;
    char **hosts;
};

struct tvqSharedResourceInfo {
    char *name;
    int numInstances;
    struct tvqShareResourceInstance *instances;
};

struct tvqShareResourceInfoReply {
    int numResources;
    struct tvqSharedResourceInfo *resources;
    int v3;
};

bool_t xdr_cInfoReq(XDR *xdrs, struct cInfoReq *req, TAVHeader *hdr);
bool_t xdr_queuePairEnt(XDR *xdrs, struct queuePairEnt *qp, TAVHeader *hdr);
bool_t xdr_rmbCluAppEnt(XDR *xdrs, struct rmbCluAppEnt *app, TAVHeader *hdr);
bool_t xdr_rmbCluInfoEnt(XDR *xdrs, struct rmbCluInfoEnt *ent, TAVHeader *hdr);
/* The cluster array is decode storage: each decode releases the clusters of
 * the previous one (through whichever codec it came), so records of an
 * earlier decode must not be used after the next. */
bool_t xdr_rmbInfoReply(XDR *xdrs, struct rmbInfoReply *reply, TAVHeader *hdr);
bool_t xdr_consumerCluEnt(XDR *xdrs, struct consumerCluEnt *ent, TAVHeader *hdr);
bool_t xdr_providerCluEnt(XDR *xdrs, struct providerCluEnt *ent, TAVHeader *hdr);
/* Below version 11 only the cluster list is coded. */
bool_t xdr_cInfoReply(XDR *xdrs, struct cInfoReply *reply, TAVHeader *hdr);
int xdrsize_rmbCluAppEnt(const struct rmbCluAppEnt *app);
int xdrSize_cInfoReply(const struct cInfoReply *reply);
bool_t xdr_tvqShareResourceInfoReply(XDR *xdrs, struct tvqShareResourceInfoReply *reply, TAVHeader *hdr);
bool_t xdr_tvqSharedResourceInfo(XDR *xdrs, struct tvqSharedResourceInfo *res, TAVHeader *hdr);
bool_t xdr_tvqShareResourceInstance(XDR *xdrs, struct tvqShareResourceInstance *inst, TAVHeader *hdr);

#endif
