/* Codecs of the smaller batch objects: host partitions, application
 * profiles, control and job requests, calendars, events and NQS status,
 * mega hosts and the grid broker, cluster information and shared
 * resources.  They follow the conventions of tvq.xdrobj.h (one function per
 * record for encode, decode and free; gates by the header's version and
 * feature bits; framed record elements).  Replies that keep decode storage
 * say so: their records stay valid until the next decode of the same kind. */
#ifndef TVQ_XDRSMALL_H
#define TVQ_XDRSMALL_H

#include <rpc/xdr.h>
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* A field coded as a fixed string of at most N characters is decoded into
 * N + 1 bytes: the longest string the peer may send and its terminating
 * zero both fit. */

/* ---- Host partitions ---- */

#define HPART_NAMELEN 60

/* Fields are numbered as on the wire tables; the daemons give them their
 * meaning, the codecs only carry them. */
struct hostPartUserInfo {
    char *user; /* user or group name */
    int v2;
    float v3;
    int v4;
    float v5;
    int v6;     /* read from 4 */
    int64_t v7; /* read from 4; 64-bit under feature bit 0x80 */
    float v8;   /* read from 22 */
    float v9;   /* read from 34, bit 0x01 */
};

struct hostPartInfoEnt {
    char hostPart[HPART_NAMELEN + 1];
    char *hostList;
    int numUsers;
    struct hostPartUserInfo *users;
    char *configHosts; /* HOSTS as configured (not carried by the codec) */
};

struct hostPartInfoReply {
    int status;
    int numHostParts;
    struct hostPartInfoEnt *hostParts;
};

/* Decode storage: the partitions of the last decoded reply, released by
 * the next decode. */
bool_t xdr_hostPartInfoReply(XDR *xdrs, struct hostPartInfoReply *reply, TAVHeader *hdr);
bool_t xdr_hostPartInfoEnt(XDR *xdrs, struct hostPartInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_hostPartUserInfo(XDR *xdrs, struct hostPartUserInfo *user, TAVHeader *hdr);

/* ---- Application profiles ---- */

struct appInfo {
    char *name;
    char *v2;
    int v3to10[8];
    int numKVs;
    struct keyVal *kvs;
    int v13to17[5]; /* from 30 */
};

struct appInfoReply {
    int numApps;
    int reserved; /* not coded */
    struct appInfo *apps;
};

bool_t xdr_appInfoReply(XDR *xdrs, struct appInfoReply *reply, TAVHeader *hdr);
bool_t xdr_appInfo(XDR *xdrs, struct appInfo *app, TAVHeader *hdr);
int xdrsize_appInfoReply(const struct appInfoReply *reply);

/* ---- Control and job requests ---- */

#define CTRLREQ_NAMELEN 64
#define JOBPEEK_FILELEN 4096 /* decode buffer of the output file name */
#define JOBPEEK_WIRELEN 256  /* longest output file name on the wire */
#define JOBSWITCH_QUEUELEN 60
#define MIGREQ_SHORTHOST 62 /* longer host names travel apart from version 22 */
#define MIGREQ_HOSTBUF 64

struct controlReq {
    int opCode;
    char *name; /* decode: a buffer of the codec, CTRLREQ_NAMELEN + 1 bytes */
    char *message;
};

struct ctrlReqHostList {
    int opCode;
    int numHosts;
    char **hosts;
    char *message;
};

struct jobPeekReq {
    int64_t jobId;
};

struct jobPeekReply {
    char *outFile; /* decode: a 4096-byte heap buffer */
    char *v2;      /* read from 8 (decode default "") */
};

struct jobSwitchReq {
    int64_t jobId;
    char queue[JOBSWITCH_QUEUELEN + 1];
};

struct jobMoveReq {
    int opCode;
    int64_t jobId;
    int position;
};

struct migReq {
    int64_t jobId;
    int options;
    int numAskedHosts;
    char **askedHosts; /* decode: storage of the codec until its next call */
    int v5;            /* from 26 (decode default -1) */
    char *v6;          /* read from 29 (decode default "") */
};

bool_t xdr_controlReq(XDR *xdrs, struct controlReq *req, TAVHeader *hdr);
bool_t xdr_ctrlReqHostList(XDR *xdrs, struct ctrlReqHostList *req, TAVHeader *hdr);
bool_t xdr_jobPeekReq(XDR *xdrs, struct jobPeekReq *req, TAVHeader *hdr);
bool_t xdr_jobPeekReply(XDR *xdrs, struct jobPeekReply *reply, TAVHeader *hdr);
bool_t xdr_jobSwitchReq(XDR *xdrs, struct jobSwitchReq *req, TAVHeader *hdr);
bool_t xdr_jobMoveReq(XDR *xdrs, struct jobMoveReq *req, TAVHeader *hdr);
bool_t xdr_migReq(XDR *xdrs, struct migReq *req, TAVHeader *hdr);
int xdr_sizeCtrlReqHostList(const struct ctrlReqHostList *req);
int xdrsize_infoReq(const struct infoReq *req);
int xdrsize_jobSwitchReq(void);

/* ---- Calendars, events, NQS status ---- */

#define NQS_NAMELEN 64
#define NQS_SHORTLEN 60
#define NQS_TEXTLEN 512

struct calendarReq {
    int v1;
    int v2;
    char *v3;
    int numNames;
    char **names;
    char *v6;
    char *v7;
    int v8; /* read from 5 */
    int v9; /* read from 5 */
};

struct calendarInfoEnt {
    char *v1;
    char *v2;
    char *v3;
    char *v4;
    int v5to8[4];
    time_t v9;
    time_t v10;
};

struct calendarInfoReply {
    int status;
    int numCalendars;
    struct calendarInfoEnt *calendars;
};

struct calendarOccsReply {
    int numOccs;
    int *occs;
};

struct calendarOpReply {
    char *message;
};

struct eventReq {
    int v1;
    char *v2;
    int numNames;
    char **names;
};

struct eventInfoEnt {
    char *v1;
    int v2;
    int v3;
    char *v4;
    char *v5;
    int v6;
    time_t v7;
    int64_t jobId;
    time_t v9;
};

struct eventInfoReply {
    int status;
    int numEvents;
    struct eventInfoEnt *events;
};

struct nqsStatusReq {
    int v1;
    int v2;
    int v3;
    char *nqsQueue; /* decode: static buffers of the codec (64 characters) */
    int v5;
    char *fromUserName;
    char *fromHostName;
};

/* Every buffer is the caller's: for a field of at most N characters (N
 * beside it) a buffer of N + 1 bytes. */
struct nqsStatusReply {
    char *v1; /* 64 */
    char *v2; /* 60 */
    time_t v3;
    char *v4; /* 512 */
    char *v5; /* 512 */
    char *v6; /* 60 */
    int v7;
    char *v8; /* 512 */
    char *v9; /* 512 */
};

bool_t xdr_calendarReq(XDR *xdrs, struct calendarReq *req, TAVHeader *hdr);
bool_t xdr_calendarInfoReply(XDR *xdrs, struct calendarInfoReply *reply, TAVHeader *hdr);
bool_t xdr_calendarInfoEnt(XDR *xdrs, struct calendarInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_calendarOccsReply(XDR *xdrs, struct calendarOccsReply *reply, TAVHeader *hdr);
bool_t xdr_calendarOpReply(XDR *xdrs, struct calendarOpReply *reply, TAVHeader *hdr);
bool_t xdr_eventReq(XDR *xdrs, struct eventReq *req, TAVHeader *hdr);
bool_t xdr_eventInfoReply(XDR *xdrs, struct eventInfoReply *reply, TAVHeader *hdr);
bool_t xdr_eventInfoEnt(XDR *xdrs, struct eventInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_nqsStatusReq(XDR *xdrs, struct nqsStatusReq *req, TAVHeader *hdr);
bool_t xdr_nqsStatusReply(XDR *xdrs, struct nqsStatusReply *reply, TAVHeader *hdr);

/* ---- Mega hosts, grid broker, multi-cluster mega hosts ---- */

#define MEGAHOST_LONG64 0x1 /* flags: the two figures follow in 64-bit form */

struct megaHostInfo {
    char *v1to5[5];
    int64_t v6;
    int64_t v7;
    int v8;
    int numList1;
    char **list1;
    int v11;
    int flags; /* MEGAHOST_LONG64 */
    int numList2;
    char **list2;
    int v15to20[6];
};

struct gridBrokerInfoReply {
    int numMegaHosts;
    int reserved; /* not coded */
    struct megaHostInfo *megaHosts;
};

struct gbResourceInfo {
    char *name;
    int v2;
    float v3to6[4];
};

struct gridBrokerResourceReply {
    int numResources;
    int reserved; /* not coded */
    struct gbResourceInfo *resources;
};

struct noqNameValue {
    char *name;
    float value;
};

struct noqNameText {
    char *name;
    char *text;
};

struct noqMegaHost {
    char *v1to3[3];
    int v4to6[3];
    int numList1;
    char **list1;
    int numList2;
    char **list2;
    int numList3;
    char **list3;
    int numValues;
    struct noqNameValue *values;
    int numTexts;
    struct noqNameText *texts;
};

struct noqMegaHostInfo {
    int numNames;
    char **names;
    int numMegaHosts;
    struct noqMegaHost *megaHosts;
};

struct noqMegaHostInfoReply {
    struct noqMegaHostInfo *local;
    struct noqMegaHostInfo *remote;
};

bool_t xdr_megaHostInfo(XDR *xdrs, struct megaHostInfo *mh, TAVHeader *hdr);
bool_t xdr_gridBrokerInfoReply(XDR *xdrs, struct gridBrokerInfoReply *reply, TAVHeader *hdr);
bool_t xdr_gbResourceInfo(XDR *xdrs, struct gbResourceInfo *res, TAVHeader *hdr);
bool_t xdr_gridBrokerResourceReply(XDR *xdrs, struct gridBrokerResourceReply *reply, TAVHeader *hdr);
bool_t xdr_noqMegaHost(XDR *xdrs, struct noqMegaHost *mh, TAVHeader *hdr);
bool_t xdr_noqMegaHostInfo(XDR *xdrs, struct noqMegaHostInfo *info, TAVHeader *hdr);
bool_t xdr_noqMegaHostInfoReply(XDR *xdrs, struct noqMegaHostInfoReply *reply, TAVHeader *hdr);
int xdrsize_megaHostInfo(const struct megaHostInfo *mh);
int xdrsize_gridBrokerInfoReply(const struct gridBrokerInfoReply *reply);
int xdrsize_gbResourceInfo(const struct gbResourceInfo *res);
int xdrsize_gridBrokerResourceReply(const struct gridBrokerResourceReply *reply);
int xdrsize_noqMegaHost(const struct noqMegaHost *mh);
int xdrsize_noqMegaHostInfo(const struct noqMegaHostInfo *info);
int xdrsize_noqMegaHostInfoReply(const struct noqMegaHostInfoReply *reply);

/* ---- Cluster information and shared resources ---- */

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
