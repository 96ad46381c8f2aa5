/* Codecs of job control and provisioning records: host-group control, job
 * diagnosis, status updates of grid-application jobs, signals to job
 * arrays and to many jobs, and the replies of the provisioning service.
 *
 * Every codec takes (stream, record, header), refuses an absent stream or
 * record (and, outside a free pass, header), and returns 1 on success and 0
 * on failure.  A decode starts from a zeroed record; a failed decode
 * releases what it read, and a free pass releases what the record owns and
 * leaves it zeroed.  Members the daemons give a meaning to but these
 * records only carry are named by their wire position.  Size functions give
 * an upper estimate of the encoded bytes (0 for an absent record). */
#ifndef TVQ_JOBCTRL_H
#define TVQ_JOBCTRL_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* Feature bit of reserved0 that announces key-value pairs on a signal. */
#define TVQ_HDRBIT_SIGKVS 0x1

/* ---- Host-group control ---- */

struct hgCtrlReq {
    int opCode;
    char *groupName;
    int numHosts;
    char **hosts;
    char *message;
};

struct hgCtrlReply {
    int numHosts;
    int numErrors;
    char **hosts;
    char **errHosts; /* numErrors entries */
    int *errCodes;   /* numErrors entries */
};

bool_t xdr_hgCtrlReq(XDR *xdrs, struct hgCtrlReq *req, TAVHeader *hdr);
bool_t xdr_hgCtrlReply(XDR *xdrs, struct hgCtrlReply *reply, TAVHeader *hdr);

/* ---- Job diagnosis ---- */

struct diagnoseJobReq {
    int numJobs;
    int64_t *jobIds;
};

struct diagnoseQueryReq {
    char *text; /* travels last */
    int v1;
    int v2;
};

bool_t xdr_diagnoseJobReq(XDR *xdrs, struct diagnoseJobReq *req, TAVHeader *hdr);
int xdrsize_diagnoseJobReq(const struct diagnoseJobReq *req);
bool_t xdr_diagnoseQueryReq(XDR *xdrs, struct diagnoseQueryReq *req, TAVHeader *hdr);
int xdrsize_diagnoseQueryReq(const struct diagnoseQueryReq *req);

/* ---- Status updates of grid-application jobs ---- */

struct hrmJobInfo {
    char *s1;
    int i2;
    char *s3;
    char *s4;
    char *s5;
};

/* One status text; the progress of a job has the same shape and codec. */
struct hrmJobStatus {
    char *text;
};
typedef struct hrmJobStatus hrmJobProgress;

struct hrmJobStatusUpdateReq {
    int64_t jobId;
    int i2;
    struct hrmJobInfo info;
    int numStatus;
    struct hrmJobStatus *status;
    hrmJobProgress progress;
};

struct hrmJobStatusUpdateReqArray {
    int numReqs;
    struct hrmJobStatusUpdateReq *reqs;
};

struct hrmJobUpdateAck {
    int code;
    char *text;
};

#define HRM_NUM_ACKS 3
struct hrmJobStatusUpdateReply {
    int64_t jobId;
    struct hrmJobUpdateAck acks[HRM_NUM_ACKS];
};

struct hrmJobStatusUpdateReplyArray {
    int numReplies;
    struct hrmJobStatusUpdateReply *replies;
};

bool_t xdr_hrmJobInfo(XDR *xdrs, struct hrmJobInfo *info, TAVHeader *hdr);
bool_t xdr_hrmJobStatus(XDR *xdrs, struct hrmJobStatus *st, TAVHeader *hdr);
#define xdr_hrmJobProgress xdr_hrmJobStatus
bool_t xdr_hrmJobStatusUpdateReq(XDR *xdrs, struct hrmJobStatusUpdateReq *req, TAVHeader *hdr);
bool_t xdr_hrmJobStatusUpdateReqArray(XDR *xdrs, struct hrmJobStatusUpdateReqArray *arr, TAVHeader *hdr);
bool_t xdr_hrmJobUpdateAck(XDR *xdrs, struct hrmJobUpdateAck *ack, TAVHeader *hdr);
bool_t xdr_hrmJobStatusUpdateReply(XDR *xdrs, struct hrmJobStatusUpdateReply *reply, TAVHeader *hdr);
bool_t xdr_hrmJobStatusUpdateReplyArray(XDR *xdrs, struct hrmJobStatusUpdateReplyArray *arr, TAVHeader *hdr);
int xdrsize_hrmJobInfo(const struct hrmJobInfo *info);
int xdrsize_hrmJobStatus(const struct hrmJobStatus *st);
#define xdrsize_hrmJobProgress xdrsize_hrmJobStatus
int xdrsize_hrmJobStatusUpdateReq(const struct hrmJobStatusUpdateReq *req);
int xdrsize_hrmJobStatusUpdateReqArray(const struct hrmJobStatusUpdateReqArray *arr);
int xdrsize_hrmJobUpdateAck(const struct hrmJobUpdateAck *ack);
int xdrsize_hrmJobStatusUpdateReply(const struct hrmJobStatusUpdateReply *reply);
int xdrsize_hrmJobStatusUpdateReplyArray(const struct hrmJobStatusUpdateReplyArray *arr);

/* ---- Signals to job arrays and to many jobs ---- */

/* struct jobArrayIndex: tvq.jobrec.h.  A failed decode releases the three
 * lists and zeroes the count. */
bool_t xdr_jobArrayIndex(XDR *xdrs, struct jobArrayIndex *idx, TAVHeader *hdr);

struct signalJobArrayReq {
    int64_t jobId;
    struct jobArrayIndex arrayIndex;
    int i3;
    int options;
    int numKvs; /* travel from 34 under TVQ_HDRBIT_SIGKVS */
    struct keyVal *kvs;
};

struct signalBulkJobs {
    int sigValue;
    int numJobs;
    int i3;
    int64_t *jobIds;
    int numKvs; /* travel from 34 under TVQ_HDRBIT_SIGKVS */
    struct keyVal *kvs;
};

bool_t xdr_signalJobArrayReq(XDR *xdrs, struct signalJobArrayReq *req, TAVHeader *hdr);
int xdrsize_signalJobArrayReq(const struct signalJobArrayReq *req);
bool_t xdr_signalBulkJobs(XDR *xdrs, struct signalBulkJobs *req, TAVHeader *hdr);
int xdrsize_signalBulkJobs(const struct signalBulkJobs *req);

/* ---- Hosts with their host groups ---- */

struct hostDataReply;
struct groupInfoReply;

/* A host reply, then a host-group reply.  A decode allocates both records;
 * the host entries live in the host codec's storage (tvq.xdrhost.h).  A
 * free pass releases both records and sets the pointers to NULL. */
struct hostAndHostGrpDataReply {
    struct hostDataReply *hostReply;
    struct groupInfoReply *groupReply;
};

bool_t xdr_hostAndHostGrpDataReply(XDR *xdrs, struct hostAndHostGrpDataReply *reply, TAVHeader *hdr);

/* ---- Provisioning replies ---- */

struct qgActionInfoEnt {
    int i1;
    int i2;
    int i3;
    int e4;
    char *s5;
    char *s6;
    char *s7;
    int e8;
    char *s9;
};

struct qgProvisionInfoEnt {
    char *s1;
    char *s2;
    char *s3;
    time_t t4;
    time_t t5;
    int e6;
    int numHosts;
    char **hosts;
    int numActions;
    struct qgActionInfoEnt *actions;
};

struct qgProvisionReply {
    int numEntries;
    struct qgProvisionInfoEnt *entries;
    int numStrings;
    char **strings;
};

#define QGPARAM_NSTRINGS 7
#define QGPARAM_NINTS 18
/* Wire order: s0 s1 i0..i11 s2 i12 s3 i13 s4 i14 i15 s5 i16 i17, then from
 * version 27 s6 (NULL from older senders). */
struct qgParameterDataReply {
    char *s[QGPARAM_NSTRINGS];
    int i[QGPARAM_NINTS];
};

#define QGHOST_NSTRINGS 12
/* Wire order: s0 s1 i0 i1 e0 s2 s3 s4 l0 i2 l1 s5..s11, the two counts,
 * l2 t0 t1 t2 i3, the job IDs, the names. */
struct qgHostInfoEnt {
    char *s[QGHOST_NSTRINGS];
    int i[4];
    int e0;
    int64_t l[3];
    time_t t[3];
    int numJobs;
    int numNames;
    int64_t *jobIds;
    char **names;
};

struct qgHostDataReply {
    int numHosts;
    struct qgHostInfoEnt *hosts;
    int last; /* read from 26; -1 from older senders */
};

#define QGTMPL_NSTRINGS 7
/* Wire order: e0 s0 s1 i0 s2..s6 i1, the first list, then from version 25
 * the second list (empty from older senders). */
struct qgTemplateInfoEnt {
    int e0;
    char *s[QGTMPL_NSTRINGS];
    int i0;
    int i1;
    int numList1;
    char **list1;
    int numList2;
    char **list2;
};

struct qgTemplateDataReply {
    int numTemplates;
    struct qgTemplateInfoEnt *templates;
};

bool_t xdr_qgActionInfoEnt(XDR *xdrs, struct qgActionInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_qgProvisionInfoEnt(XDR *xdrs, struct qgProvisionInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_qgProvisionReply(XDR *xdrs, struct qgProvisionReply *reply, TAVHeader *hdr);
int xdrsize_qgProvisionReply(const struct qgProvisionReply *reply);
bool_t xdr_qgParameterDataReply(XDR *xdrs, struct qgParameterDataReply *reply, TAVHeader *hdr);
int xdrsize_qgParameterDataReply(const struct qgParameterDataReply *reply);
bool_t xdr_qgHostInfoEnt(XDR *xdrs, struct qgHostInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_qgHostDataReply(XDR *xdrs, struct qgHostDataReply *reply, TAVHeader *hdr);
int xdrsize_qgHostDataReply(const struct qgHostDataReply *reply);
bool_t xdr_qgTemplateInfoEnt(XDR *xdrs, struct qgTemplateInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_qgTemplateDataReply(XDR *xdrs, struct qgTemplateDataReply *reply, TAVHeader *hdr);
int xdrsize_qgTemplateDataReply(const struct qgTemplateDataReply *reply);

#endif
