/* Codecs of information and configuration records: daemon performance
 * reports (with their JSON rendering), slot information, reservation
 * modification, time-of-day values, job resize and dependency records,
 * compute-unit information, live-reconfiguration requests, simulator
 * status, guaranteed resource pools, power policies and resource
 * information, and the body of a reply that is one string.
 *
 * Conventions are those of tvq.jobctrl.h: (stream, record, header), 1 on
 * success and 0 on failure, a decode starts from a zeroed record and a
 * failed one releases what it read, a free pass leaves the record zeroed,
 * and members that the daemons alone give a meaning to are named by their
 * wire position.  Records marked self-describing travel by xdr_complex. */
#ifndef TVQ_JOBCONF_H
#define TVQ_JOBCONF_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/vuk/vukout.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xdrcomplex.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrresv.h"

/* Feature bits of the performance report and the guaranteed pools. */
#define TVQ_HDRBIT_PERFEXT 0x2    /* reserved0: a metric's utilisation part */
#define TVQ_HDRBIT_GUARKVS 0x2    /* reserved0: a consumer's key-value pairs */
#define TVQ_HDRBIT_GPOOLEXTRA 0x1 /* reserved0: a pool's extra information */
#define TVQ_HDR1BIT_GUAREXT                                                                                  \
    0x6 /* reserved1: either bit announces the host and                                                      \
         * consumer extensions */

/* ---- Performance reports ---- */

typedef struct perfmonMetricsEntExt {
    float curUtil;
    float totalUtil;
} perfmonMetricsEntExt;

typedef struct perfmonMetricsEnt {
    char *name;
    int64_t current; /* one word on the wire */
    int64_t max;
    int64_t min;
    int64_t avg;
    char *total;
    perfmonMetricsEntExt *ext;
} perfmonMetricsEnt;

typedef struct perfmonInfo {
    int num;
    perfmonMetricsEnt *record;
    int period;
    time_t start;
    time_t end;
} perfmonInfo;

extern const xdr_structinfo_t _structinfo_perfmonMetricsEntExt[];
extern const xdr_structinfo_t _structinfo_perfmonMetricsEnt[];
extern const xdr_structinfo_t _structinfo_perfmonInfo[];

bool_t xdr_perfmonMetricsEntExt(XDR *xdrs, perfmonMetricsEntExt *ext, TAVHeader *hdr);
int xdrsize_perfmonMetricsEntExt(perfmonMetricsEntExt *ext);
/* The utilisation part travels from version 35, or with 34 under
 * TVQ_HDRBIT_PERFEXT, which a version-34 encoder sets. */
bool_t xdr_perfmonMetricsEnt(XDR *xdrs, perfmonMetricsEnt *ent, TAVHeader *hdr);
int xdrsize_perfmonMetricsEnt(perfmonMetricsEnt *ent);
bool_t xdr_perfmonInfo(XDR *xdrs, perfmonInfo *info, TAVHeader *hdr);
int xdrsize_perfmonInfo(perfmonInfo *info);
/* The report as formatted JSON text in *out (the caller frees it): 0, or
 * -1 when the rendering is not the document expected. */
int perfmonInfo2Json(char **out, perfmonInfo *info);

/* ---- Slot information ---- */

#define SLOTINFO_OPT_NAME 0x1 /* the request names a host or queue */

struct slotInfoReq {
    int options;
    char *name;
};

struct SRInfoEnt {
    int i1;
    time_t t2;
};

struct hostSRInfoEnt {
    char *host;
    int v[8];
    int numSR;
    struct SRInfoEnt *SRInfo;
    int last; /* from 24 */
};

struct slotInfoRep {
    time_t t1;
    int numHosts;
    struct hostSRInfoEnt *hosts;
    int numRsv;
    struct rsvInfoEnt *rsvs;
};

bool_t xdr_slotInfoReq(XDR *xdrs, struct slotInfoReq *req, TAVHeader *hdr);
int xdrsize_slotInfoReq(const struct slotInfoReq *req);
bool_t xdr_SRInfoEnt(XDR *xdrs, struct SRInfoEnt *ent, TAVHeader *hdr);
int xdrsize_SRInfoEnt(const struct SRInfoEnt *ent);
bool_t xdr_hostSRInfoEnt(XDR *xdrs, struct hostSRInfoEnt *ent, TAVHeader *hdr);
int xdrsize_hostSRInfoEnt(const struct hostSRInfoEnt *ent);
bool_t xdr_slotInfoRep(XDR *xdrs, struct slotInfoRep *rep, TAVHeader *hdr);
int xdrsize_slotInfoRep(const struct slotInfoRep *rep);

/* ---- Reservation modification and time of day ---- */

struct modRsvRequest {
    char *s1; /* NULL travels as empty */
    char *s2;
    struct addRsvRequest req;
};

/* A calendar day, as the reservation engine keeps it and sends it. */
struct tmDay {
    int mday; /* 1-31 */
    int wday; /* 0 Sunday - 6 Saturday */
    int mon;  /* 0-11 */
    int year; /* full year */
};

bool_t xdr_modRsvRequestOnly(XDR *xdrs, struct modRsvRequest *req, TAVHeader *hdr);
bool_t xdr_modRsvRequest(XDR *xdrs, struct modRsvRequest *req, TAVHeader *hdr);
int xdrsize_modRsvRequest(const struct modRsvRequest *req);
bool_t xdr_tmDay(XDR *xdrs, struct tmDay *day, TAVHeader *hdr);

/* ---- Job resize and dependencies ---- */

struct jobResizeRelease {
    int64_t jobId;
    int i2;
    int numHosts;
    char **hosts;
    int *slots; /* numHosts entries */
    char *command;
};

/* Self-describing. */
typedef struct job_resize_request {
    int64_t jobId;
    int options;
    int min;
    int max;
    char *notifyCmd;
} job_resize_request;
extern const xdr_structinfo_t _structinfo_job_resize_request[];

struct jobResizeCancel {
    int64_t jobId;
};

struct jobDepRequest {
    int64_t jobId;
    int i2;
    int i3;
};

struct queriedJobs {
    int64_t jobId;
    char *s2;
    int i3;
};

struct DepJobs {
    int64_t jobId;
    char *s2;
    int i[4];
    char *s7;
    int64_t jobId2;
};

struct jobDependency {
    int i1;
    int numQueried; /* at least 1 */
    struct queriedJobs *queried;
    int i3;
    int numDeps;
    struct DepJobs *deps;
};

bool_t xdr_jobResizeRelease(XDR *xdrs, struct jobResizeRelease *rel, TAVHeader *hdr);
int xdrsize_jobResizeRelease(const struct jobResizeRelease *rel);
bool_t xdr_jobResizeRequest(XDR *xdrs, job_resize_request *req, TAVHeader *hdr);
int xdrsize_jobResizeRequest(job_resize_request *req);
bool_t xdr_jobResizeCancel(XDR *xdrs, struct jobResizeCancel *req, TAVHeader *hdr);
bool_t xdr_jobDepRequest(XDR *xdrs, struct jobDepRequest *req, TAVHeader *hdr);
bool_t xdr_queriedJobs(XDR *xdrs, struct queriedJobs *q, TAVHeader *hdr);
bool_t xdr_DepJobs(XDR *xdrs, struct DepJobs *d, TAVHeader *hdr);
/* A queried count of 0 fails with tvqerrno TVQE_XDR. */
bool_t xdr_jobDependency(XDR *xdrs, struct jobDependency *dep, TAVHeader *hdr);
int xdrsize_jobDependency(const struct jobDependency *dep);

/* ---- Compute units ---- */

struct cuInfoReply {
    char *type; /* NULL travels as empty */
    struct groupInfoReply groups;
};

/* Codes nothing with a header older than 22: the group count becomes 0 and
 * the call succeeds. */
bool_t xdr_cuInfoReply(XDR *xdrs, struct cuInfoReply *reply, TAVHeader *hdr);
int xdrsize_cuInfoReply(const struct cuInfoReply *reply);

/* ---- Live reconfiguration ---- */

/* The action and object enumerations (livConfAction_t, livConfObject_t)
 * are shared with the load information daemon's administration records
 * (base/vuk/vukout.h). */

/* One live-reconfiguration request; the strings belong to the record. */
typedef struct liveConfReq {
    livConfAction_t actions;
    livConfObject_t object_type;
    char *identity;
    char *key_value;
    char *comments;
    int seq;
} LiveConfReq;

bool_t xdr_liveConfRequest(XDR *xdrs, struct liveConfReq *req, TAVHeader *hdr);
int xdrsize_liveConfRequest(const struct liveConfReq *req);

/* ---- Simulator status, resource information, a string body ---- */

struct simStatusReply {
    int i1;
    time_t t2;
    time_t t3;
};

struct powerPolicyNode {
    char *name;
    int numHosts;
    char **hosts;
    char *s4;
    int i[5];
};

struct powerEntries {
    int numNodes;
    struct powerPolicyNode *nodes;
};

struct rsrcInfoReply {
    int i1;
    int count;
    struct powerEntries *entries; /* travels when count > 0 */
};

struct rsrcInfoReq {
    int i1;
};

bool_t xdr_simStatusReply(XDR *xdrs, struct simStatusReply *reply, TAVHeader *hdr);
bool_t xdr_powerPolicyNode(XDR *xdrs, struct powerPolicyNode *node, TAVHeader *hdr);
int xdrsize_powerPolicyNode(const struct powerPolicyNode *node);
bool_t xdr_powerEntries(XDR *xdrs, struct powerEntries *ent, TAVHeader *hdr);
int xdrSize_powerRsrcInfoEnt(const struct powerEntries *ent);
bool_t xdr_rsrcInfoReply(XDR *xdrs, struct rsrcInfoReply *reply, TAVHeader *hdr);
int xdrSize_rsrcInfoReply(const struct rsrcInfoReply *reply);
bool_t xdr_rsrcInfoReq(XDR *xdrs, struct rsrcInfoReq *req, TAVHeader *hdr);
int xdrSize_rsrcInfoReq(const struct rsrcInfoReq *req);
/* A reply body that is one string: NULL encodes as empty; a decode stores
 * a heap string through s; a free pass releases nothing. */
bool_t xdr_var_string4hdr(XDR *xdrs, char **s, TAVHeader *hdr);

/* ---- Queue key-value lists (self-describing) ---- */

/* struct queueKVP, _structinfo_queueKVP and xdrsize_queueKVP belong to
 * the queue records (batch/tvq.objects/tvq.xdrqueue.h). */
typedef struct queueKVP queueKVP;

/* ---- Guaranteed resource pools ---- */

/* Self-describing. */
typedef struct extConInfo {
    int slotUse;
    int memUse;
    int usedInOwnerPool;
    int slotUseInOwnerPool;
    int memUseInOwnerPool;
    int memLoanUse;
    int slotsLoanUse;
} extConInfo;

typedef struct _extrainfo_gpoolent {
    char *admins;
    int memPerPackage;
    int slotsPerPackage;
    int availSlots;
    int availMem;
    int totalSlots;
    int totalMem;
    int totalUsedSlots;
    int totalUsedMem;
    int slotsUsedByOwner;
    int memUsedByOwner;
    int loanUse;
    int slotsUsedByLoaning;
    int memUsedByLoaning;
} extrainfo_gpoolent;

typedef struct extHostInfo {
    int totalSlot;
    int totalMem;
    int totalPkg;
    int availSlot;
    int availMem;
    int availPkg;
    int ownerSlotUse;
    int ownerMemUse;
    int otherSlotUse;
    int otherMemUse;
    int loanSlotUse;
    int loanMemUse;
    char *owner;
} extHostInfo;

extern const xdr_structinfo_t _structinfo_extConInfo[];
extern const xdr_structinfo_t _structinfo__extrainfo_gpoolent[];
extern const xdr_structinfo_t _structinfo_extHostInfo[];

struct guarConsumer {
    char *name;
    int i[5];
    int numkvs; /* travel under TVQ_HDRBIT_GUARKVS */
    struct keyVal *kvs;
    extConInfo ext; /* from 34 */
};

struct guarHost {
    char *name;
    int hostWord1;
    int hostWord2;
    int hostWord3;
    int hostWord4;
    int hostWord5;
    extHostInfo ext; /* from 34 */
};

/* Wire order: name, s2, i3, s4, i5[0..5], the consumer count, the
 * consumers, s13, s14, the first list, i16, i17, the second list; from 25
 * the hosts, the named values and i22; from 34 the extra information. */
struct guaranteedResourcePoolEnt {
    char *name;
    char *s2;
    int i3;
    char *s4;
    int i5[6];
    int numConsumers;
    struct guarConsumer *consumers;
    char *s13;
    char *s14;
    int numList1;
    char **list1;
    int i16;
    int i17;
    int numList2;
    char **list2;
    int numHosts;
    struct guarHost *hosts;
    int numValues;
    char **valueNames;
    int *values;
    int i22;
    extrainfo_gpoolent extra;
};

struct guaranteedResourcePoolInfoReply {
    int numPools;
    struct guaranteedResourcePoolEnt *pools;
};

struct guaranteedResourcePoolInfoReq {
    int numNames;
    char **names;
    char *last; /* read from 26; NULL from older senders */
};

bool_t xdr_extConInfo(XDR *xdrs, extConInfo *ext, TAVHeader *hdr);
int xdrsize_extConInfo(extConInfo *ext);
bool_t xdr_extrainfo_gpoolent(XDR *xdrs, extrainfo_gpoolent *extra, TAVHeader *hdr);
int xdrsize_extrainfo_gpoolent(extrainfo_gpoolent *extra);
bool_t xdr_extHostInfo(XDR *xdrs, extHostInfo *ext, TAVHeader *hdr);
int xdrsize_extHostInfo(extHostInfo *ext);
bool_t xdr_guarConsumer(XDR *xdrs, struct guarConsumer *c, TAVHeader *hdr);
int xdrSize_guarConsumer(struct guarConsumer *c);
bool_t xdr_guarHost(XDR *xdrs, struct guarHost *h, TAVHeader *hdr);
bool_t xdr_guaranteedResourcePoolEnt(XDR *xdrs, struct guaranteedResourcePoolEnt *ent, TAVHeader *hdr);
int xdrSize_guaranteedResourcePoolEnt(struct guaranteedResourcePoolEnt *ent);
int xdrSize_guaranteedResourcePoolInfoReply(struct guaranteedResourcePoolInfoReply *reply);
bool_t xdr_guaranteedResourcePoolInfoReq(XDR *xdrs, struct guaranteedResourcePoolInfoReq *req,
                                         TAVHeader *hdr);
int xdrSize_guaranteedResourcePoolInfoReq(const struct guaranteedResourcePoolInfoReq *req);

#endif
