/* Smaller records nested in job records and submission requests: the
 * table-driven job extension with its GPU, pod and pool parts, the
 * hand-coded GPU record, start-time estimates, reserved resources, detailed
 * pending reasons, provisioning information, network and CPU affinity
 * allocations.  Codecs take (stream, record, header) and return 1 or 0; an
 * XDR_FREE pass frees. */
#ifndef TVQ_JOBNESTED_H
#define TVQ_JOBNESTED_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

/* ---- GPU data ---- */

struct nvbits {
    int ngpus;
    int num_seg;
    int *mask; /* num_seg words */
};

struct gpuBasicData {
    char *model;
    int mtotal;
    int major_factor;
    int minor_factor;
    int avail_mem;
    int rsv_mem;
    char *socketid;
    struct nvbits nvbits;
};

#define GPU_STATUS_LEN 20
#define GPU_ERROR_LEN 1024
struct gpuExtData {
    int jexcl;
    int mode;
    int temp;
    int ecc;
    int pstate;
    float ut;
    float mut;
    char status[GPU_STATUS_LEN + 1];
    char error[GPU_ERROR_LEN + 1];
    int numRUN;
    int64_t *runJobIDs;
    int numSUSP;
    int64_t *suspJobIDs;
    int numPEND;
    int64_t *pendJobIDs;
};

struct gpuData {
    int id;
    struct gpuBasicData *bdata;
    struct gpuExtData *edata;
    int numkvs;
    struct keyVal *kvs;
    int ref; /* local; never sent */
};

/* A host's GPU data.  gpus holds ngpus pointers, some possibly NULL. */
struct gpuHostData {
    int ngpus;
    struct gpuData **gpus;
    int numkvs;
    struct keyVal *kvs;
    int avail_shared_ngpus;
    int avail_excl_ngpus;
    int alloc_jsexcl_ngpus;
};

/* Releases what a host's GPU data holds, not the record: the three counts
 * are cleared, every GPU whose reference count drops below 1 is freed,
 * then the pointer array and the pairs; 0. */
int freeGPUHostData(struct gpuHostData *gh);

bool_t xdr_gpuData(XDR *xdrs, struct gpuData *gd, TAVHeader *hdr);
int xdrsize_gpuHostData(const struct gpuHostData *gh);

/* ---- Table-driven job extension ---- */

struct jobAllocRsrcInfoEnt {
    char *host;
    char *rsrc;
    int amount;
    int numAff;
    char **aff;
};

struct gpuTaskData {
    int taskid;
    int ngpus;
    struct gpuData **gdata;
    int numkvs;
    struct keyVal *kvs;
};

struct gpuJobHostData {
    char *hostname;
    int flag;
    int ngpus;
    int memrsv;
    int num_task;
    struct gpuTaskData *tdata;
    int numkvs;
    struct keyVal *kvs;
};

struct gpuJobData {
    int num_hosts;
    struct gpuJobHostData *hData;
};

struct _kubernetesPodRusage_ {
    int cputime;
    int memory;
};

struct _kubernetesPodData_ {
    char *ns;
    char *name;
    int state;
    struct _kubernetesPodRusage_ *rusage;
    char *phase; /* travels under ids 4 and 6 */
    int exitCode;
    char *reason;
    char *node;
    char *gpu;
};

struct guarPoolForJob {
    char *name;
    int numRsrc;
    int type;
    int mem;
    int slots;
};

#define EXTJOBINFO_PLANNED 0x1 /* flag: a planned allocation */
struct extJobInfoEnt {
    int flag;
    int estRunTimeHow;
    struct {
        int allocPriority;
        time_t allocStartTime;
        time_t allocFinishTime;
        int allocNumRsrc;
        struct jobAllocRsrcInfoEnt *allocRsrc;
    } futureAlloc;
    struct gpuJobData *gpuAlloc;
    struct {
        int numkvs;
        struct keyVal *kvs;
    } sigExt;
    int numReqSlot;
    int nPod;
    struct _kubernetesPodData_ *pod;
    int isLoaningGSLA;
    int nPool;
    struct guarPoolForJob *guarPool;
};

struct optRmRsvRequest {
    int options;
};

extern const xdr_structinfo_t _structinfo_extJobInfoEnt[];
extern const xdr_structinfo_t _structinfo_optRmRsvRequest[];
void xdrfree_complex_extJobInfoEnt(struct extJobInfoEnt *ext);
void xdrfree_complex_optRmRsvRequest(struct optRmRsvRequest *req);

/* ---- Hand-coded records ---- */

struct estResults {
    int flag;
    time_t estJobStartTime;
    char *estJobAlloc;
    time_t estStartTime;
    time_t estUpdateTime;
};
/* *est may be NULL on encode (no estimate); a decode always allocates it. */
bool_t xdr_jobInfoReply_estResults(XDR *xdrs, struct estResults **est, TAVHeader *hdr);

struct reserveItem {
    char *name;
    int numValues;
    float *values;
    int option;
};
bool_t xdr_reserveItem(XDR *xdrs, struct reserveItem *item, TAVHeader *hdr);

bool_t xdr_reasonRefEntry(XDR *xdrs, struct reasonRefEntry *e, TAVHeader *hdr);
int xdrsize_reasonRefEntry(const struct reasonRefEntry *e);
bool_t xdr_pendingReasonInfo(XDR *xdrs, struct pendingReasonInfo *p, TAVHeader *hdr);
int xdrsize_pendingReasonInfo(const struct pendingReasonInfo *p);

bool_t xdr_qgInfo(XDR *xdrs, struct qgInfo *qg, TAVHeader *hdr);

/* One network a running job received: its identifier and windows. */
struct networkAlloc {
    char *networkID;
    int num_window;
};
bool_t xdr_networkAlloc(XDR *xdrs, struct networkAlloc *na, TAVHeader *hdr);
int xdrsize_networkAlloc(const struct networkAlloc *na);

/* Per-host affinity records of a job record, flattened from the
 * allocation tree: one task record per task of the host. */
struct taskAffinityAlloc {
    int puType;  /* unit type code of the bound units */
    char *puIds; /* the task's unit paths, "/%d" per id, joined by "," */
    int exclType;
    int memPolicy;
    int numaId;
    int bindLevel;
};
struct hostAffinityAlloc {
    char *hostName;
    int numTasks;
    float memSize; /* megabytes */
    struct taskAffinityAlloc *tasks;
};
bool_t xdr_hostAffinityAlloc(XDR *xdrs, struct hostAffinityAlloc *ha, TAVHeader *hdr);
bool_t xdr_taskAffinityAlloc(XDR *xdrs, struct taskAffinityAlloc *ta, TAVHeader *hdr);

/* The affinity allocation tree: requirement > host > task > subtask >
 * unit paths.  Unit type codes: 0 none, 2 NUMA node, 3 socket, 4 core,
 * 5 thread; memory policy codes: 0 none, 1 local only, 2 local preferred. */
struct affinityAlloc4PU {
    int numIds;
    uint16_t *ids; /* the path of one unit, outermost first */
};
struct affinityAlloc4SubtaskData {
    int puType;
    int numPuLists;
    struct affinityAlloc4PU *puLists;
    int exclType; /* 0 none */
    int subtaskValue;
};
struct affinityAlloc4TaskData {
    int numaId;         /* node of the memory binding, -1 none */
    int taskSpareInt;   /* local; never sent nor written */
    void *taskSparePtr; /* local, owned; never sent nor written */
    int numSubtasks;
    struct affinityAlloc4SubtaskData *subtasks;
};
struct affinityAlloc4HostData {
    char *hostName;
    int64_t hostSpare; /* local; never sent nor written */
    float memSize;     /* megabytes */
    int numTasks;
    struct affinityAlloc4TaskData *tasks;
};
struct affinityAlloc4ResreqData {
    int bindLevel;
    int memPolicy;
    int numHosts;
    struct affinityAlloc4HostData *hosts;
};
/* A NULL *req travels as a single 0 word; a decode of a 0 word gives
 * NULL. */
bool_t xdr_affinityAlloc4ResreqData(XDR *xdrs, struct affinityAlloc4ResreqData **req, TAVHeader *hdr);
bool_t xdr_affinityAlloc4HostData(XDR *xdrs, struct affinityAlloc4HostData *h, TAVHeader *hdr);
bool_t xdr_affinityAlloc4TaskData(XDR *xdrs, struct affinityAlloc4TaskData *t, TAVHeader *hdr);
bool_t xdr_affinityAlloc4SubtaskData(XDR *xdrs, struct affinityAlloc4SubtaskData *s, TAVHeader *hdr);
bool_t xdr_affinityAlloc4PU(XDR *xdrs, struct affinityAlloc4PU *pu, TAVHeader *hdr);
int xdrsize_affinityAlloc4ResreqData(const struct affinityAlloc4ResreqData *req);

bool_t xdr_longId(XDR *xdrs, int64_t *jobId, TAVHeader *hdr);

#endif
