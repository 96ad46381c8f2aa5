/* Requests about existing jobs: the classic job-information query
 * (request codes 2 and 226), the column query (request code 91), and the
 * per-host usage record that job records nest.  Codecs take (stream,
 * record, header) and return 1 or 0; the same function encodes, decodes
 * (allocating what the record points to) and frees. */
#ifndef TVQ_JOBREQ_H
#define TVQ_JOBREQ_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

/* Ids of the query's fields in its id/string set. */
#define JOBINFOREQ_ID_DESCRIPTION 24
#define JOBINFOREQ_ID_PROJECT 25
#define JOBINFOREQ_ID_JOBGROUP 26
#define JOBINFOREQ_ID_SLA 27
#define JOBINFOREQ_ID_LICPROJECT 28
#define JOBINFOREQ_ID_RSVID 36

/* Every string must be set on encode (an unused field holds ""). */
struct jobInfoReq {
    int options;
    char *userName;
    int64_t jobId;
    char *jobName;
    char *queue;
    char *host;
    char *app;
    char *jobDescription;
    char *jobGroup;
    char *projectName;
    char *licenseProject;
    char *sla;
    submit_ext *submitExt;
    char *clusterName;
    int options2;
    int reasonLevel; /* detail level of pending reasons */
    char *rsvId;
};

struct jobInfoQuery {
    int numCols;
    int64_t *cols; /* each travels as one int */
    char *queryText;
    submit_ext *ext;
};

/* Usage of a job on one host. */
#define HRUSAGE_MEM64 0x20 /* reserved0 bit: 64-bit memory figures follow */

bool_t xdr_jobInfoReq(XDR *xdrs, struct jobInfoReq *req, TAVHeader *hdr);
bool_t xdr_jobInfoQuery(XDR *xdrs, struct jobInfoQuery *q, TAVHeader *hdr);
int sizeofJobInfoQuery(const struct jobInfoQuery *q);
bool_t xdr_hRusage(XDR *xdrs, struct hRusage *hr, TAVHeader *hdr);
int xdrsize_hRusage(const struct hRusage *hr);
/* Buffer estimate of a group information reply: 20 + 100 per group plus
 * its texts (name, members, the administrators when set, each share's
 * name and each policy word). */
struct groupInfoReply;
int sizeofGroupInfoReply(const struct groupInfoReply *reply);
int xdrsize_longId(const int64_t *jobId);
int xdrsize_qgInfo(const struct qgInfo *qg);
int xdrsize_debugReq(const struct debugReq *req);

/* ---- Job modification ---- */

/* A decode fills submitReq in place: give it the receiver buffers of
 * allocSubmitReqBuffers first (the owner releases them with
 * freeSubmitReqBuffers after the free pass).  A decode also releases the
 * jobIdStr and jobIds an earlier decode left, so the record starts zeroed. */
struct modifyReq {
    int64_t jobId;
    char *jobIdStr; /* the job ID as text */
    int delOptions;
    int delOptions2;
    int delOptions3;
    int delOptions4;
    struct submitReq submitReq;
    int numJobIds;
    int64_t *jobIds;
};
bool_t xdr_modifyReq(XDR *xdrs, struct modifyReq *req, TAVHeader *hdr);

/* ---- Job signals ---- */

#define SIGREQ_HDRBIT_KVS 0x1 /* reserved0: the key-value pairs follow */

struct signalReq {
    int sigValue; /* batch signal code */
    int64_t jobId;
    time_t chkPeriod; /* travels only with a checkpoint or delete signal */
    int actFlags;     /* the same */
    int actValue;
    int numKvs; /* travel from 34 under SIGREQ_HDRBIT_KVS */
    struct keyVal *kvs;
};
bool_t xdr_signalReq(XDR *xdrs, struct signalReq *req, TAVHeader *hdr);
/* 8, plus 4 + the pair's size for each pair. */
int xdrsize_signalJobReq(const struct signalReq *req);

/* ---- Job messages and the usage pack ---- */

#define TVQMSG_ADDRLEN 128 /* longest src and dest on the wire */

/* src and dest are heap buffers of at least TVQMSG_ADDRLEN + 1 bytes; a
 * decoder writes into the ones given (allocating them when NULL), and the
 * free pass of the message or pack releases them. */
struct tvqMsgHdr {
    int userId;
    int64_t jobId;
    int msgId;
    int type;
    char *src;
    char *dest;
};

struct tvqMsg {
    struct tvqMsgHdr *header; /* the caller's, also on decode */
    char *msg;
};
bool_t xdr_tvqMsg(XDR *xdrs, struct tvqMsg *m, TAVHeader *hdr);
int xdrsize_tvqMsg(const struct tvqMsg *m);

/* The largest usage a job reached. */
struct jRusageMax {
    int64_t mem;
    int64_t swap;
    int64_t utime;
    int64_t stime;
    int i1, i2, i3;
};

/* Keys under which maxima beyond an int travel in the usage's pair list. */
#define MAXJOBRUSAGE_MEM_KEY "MAXJOBRUSAGE_MEM_KEY"
#define MAXJOBRUSAGE_SWAP_KEY "MAXJOBRUSAGE_SWAP_KEY"

struct jRusagePackBody {
    struct jRusage *jrusage;
    struct jRusageMax *maxRusage;
    int numHRusage;
    struct hRusage *hRusage;
    int last;
};

/* A decode allocates body, its usage and maxima (the free pass releases
 * them and sets body to NULL). */
struct jRusagePack {
    struct tvqMsgHdr *header; /* the caller's, also on decode */
    struct jRusagePackBody *body;
};
bool_t xdr_jRusagePack(XDR *xdrs, struct jRusagePack *pack, TAVHeader *hdr);

#endif
