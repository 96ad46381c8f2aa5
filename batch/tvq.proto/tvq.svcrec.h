/* Codecs of the records of the master's lesser services: array switch,
 * wait conditions, the pending-reason summary, proxy requests, packed
 * live-reconfiguration requests, container image inventories,
 * resource-connector provider status, job diagnosis, host attributes,
 * host-closure locks and global limits.
 *
 * Every codec takes (stream, record, header), returns 1 on success and 0
 * on failure, and frees what a decode allocated in an XDR_FREE pass.  Most
 * records travel in the self-describing form (lib.xdrcomplex.h): a
 * receiver maps fields by id and skips those it does not know.  Size
 * functions give an upper estimate of the encoded bytes for sizing a send
 * buffer. */
#ifndef TVQ_SVCREC_H
#define TVQ_SVCREC_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xdrcomplex.h"
#include "batch/tvq.objects/tvq.xdrlimit.h"
#include "batch/tvq.proto/tvq.jobconf.h"
#include "batch/tvq.proto/tvq.jobctrl.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* ---- Hand-coded records ---- */

#define JOBARRAYSWITCH_QUEUELEN 60

/* Hand-coded and not self-describing: the peer must read the fields in exactly the order in which
   the codec writes them. */
struct jobArraySwitchReq {
    /* Holds the job number and the array index in one value; the codec splits it into two ints for
       the stream and joins them again after a complete decode. */
    int64_t jobId;
    struct jobArrayIndex jobArrayIndex;
    /* Room for 60 characters and the terminating zero. Being part of the record, the name needs no
       separate storage, unlike the char pointers in the other records. */
    char queue[JOBARRAYSWITCH_QUEUELEN + 1];
};

/* Both texts are pointers that a decode fills, so a decoded record has to go through an XDR_FREE
   pass when it is done with. */
struct condWaitReq {
    char *condition;
    char *waitText;
    int waitInt1;
    int waitInt2;
};

struct waitReply {
    int status;
    char *message;
};

/* numRequests must equal the number of elements in requests, since the codec and the size estimate
   both rely on it. */
struct liveConfPackRequest {
    int numRequests;
    struct liveConfReq *requests;
};

/* Carries one reference with its overall usage and then a list of named entries, each with a usage
   of its own. */
struct globalLimitInfoReply {
    struct Limit_RL_Reference reference;
    struct Limit_RL_RsrcUsage usage;
    /* Sent once but measures two arrays: entryNames[i] and entryUsage[i] describe the same entry,
       so with a count of 3 both need three elements before encoding. */
    int numEntries;
    char **entryNames;
    struct Limit_RL_RsrcUsage *entryUsage; /* numEntries lists */
};

bool_t xdr_jobArraySwitchReq(XDR *xdrs, struct jobArraySwitchReq *req, TAVHeader *hdr);
/* The estimates of the hand-coded records are computed apart from their codecs. A field added to a
   codec must be added to its size function too, or the send buffer may turn out too small. An
   absent record gives 0. */
int xdrsize_jobArraySwitchReq(const struct jobArraySwitchReq *req);
bool_t xdr_condWaitReq(XDR *xdrs, struct condWaitReq *req, TAVHeader *hdr);
int xdrsize_condWaitReq(const struct condWaitReq *req);
bool_t xdr_waitReply(XDR *xdrs, struct waitReply *reply, TAVHeader *hdr);
int xdrsize_waitReply(const struct waitReply *reply);
/* A failed decode frees the requests read before the failing one. */
bool_t xdr_liveConfPackRequest(XDR *xdrs, struct liveConfPackRequest *req, TAVHeader *hdr);
int xdrsize_liveConfPackRequest(const struct liveConfPackRequest *req);
/* Reads the count before both arrays, so neither list carries a length of its own in the stream. */
bool_t xdr_globalLimitInfoReply(XDR *xdrs, struct globalLimitInfoReply *reply, TAVHeader *hdr);
int xdrsize_globalLimitInfoReply(const struct globalLimitInfoReply *reply);

/* ---- Self-describing records ---- */

struct jobPendingSummaryElem {
    /* In the self-describing records the order of members is free, because the tables tie each
       member to a field ID. Adding a member here does not send it; it also needs a row in its
       table. */
    char *reasonmsg;
    int reasoncategory;
    int pendjobsnum;
    int occurrence;
    int candidateflag;
};

/* Four lists of the same element type, each with its own count directly before it. A list without
   entries needs a count of 0. */
struct jobPendingSummary {
    int nMainreasons;
    struct jobPendingSummaryElem *mainreasons;
    int nHostreasons;
    struct jobPendingSummaryElem *hostreasons;
    int nCandidaterns;
    struct jobPendingSummaryElem *candidaterns;
    int nNoncandidaterns;
    struct jobPendingSummaryElem *noncandidaterns;
};

struct proxyReq {
    int options;
    char *fromHost;
    char *fromIPaddrs;
    int fromPort;
    /* Points to a separate block of raw bytes with a length of its own, which is why no count
       member stands beside it. */
    opaqueData *data;
};

struct container_info_req {
    int options;
    char *imageName;
    int nHosts;
    char **hosts;
};

struct hostCnrInfo {
    char *hostName;
    /* Comes before lastUsedTime in memory but has the higher field ID, 2 against 1. Only the ID
       matters to a receiver. */
    int nUsed;
    int lastUsedTime;
};

struct imageInfo {
    char *imageName;
    int nDemand;
    int nHosts;
    /* An array of nHosts elements. The member has the same name as its type, so the keyword struct
       is needed wherever the type is meant inside this structure after this point. */
    struct hostCnrInfo *hostCnrInfo;
};

struct container_info_set {
    int nImageInfo;
    struct imageInfo *imageInfo;
};

struct rcProviderStatusReq {
    int providerCount;
    char **providers;
    int options;
};

struct rcDemandStatus {
    char *templName;
    char *account;
    int demand;
    int processing;
    int waiting;
    int joined;
};

struct EBD_HF_HostAttribute {
    char *name;
    int type;
    /* A structure and not a union: setting one form leaves the others as they are, and all of them
       are sent. Members that do not apply should therefore still hold defined values, above all
       the string pointer. */
    struct {
        int boolean;
        char *string;
        struct {
            float min;
            float max;
        } numeric;
    } val;
};

struct rcTemplateStatus {
    char *name;
    /* A pointer without a count member, in contrast to the attributes below, which are an array of
       numAttributes elements. */
    KVPair *KVP;
    int numAttributes;
    struct EBD_HF_HostAttribute *attributes;
    int availNumber;
};

struct rcProviderStatus {
    char *name;
    int numDemands;
    struct rcDemandStatus *demand;
    int numTemplates;
    struct rcTemplateStatus *tmpl;
};

/* Each of the three string lists is measured by the count just before it. */
struct EBD_HF_Policy {
    char *name;
    int nProviders;
    char **providers;
    int nTemplates;
    char **templates;
    int nRcAccounts;
    char **rcAccounts;
    int flags;
    int max;
    char *step;
};

/* Exists so that an array of policies can be sent as an array of elements that each point to their
   policy. */
struct rcPolicyWrapper {
    struct EBD_HF_Policy *policy;
};

struct rcProviderStatusRep {
    int numProviders;
    struct rcProviderStatus *providers;
    int numPolicies;
    struct rcPolicyWrapper *policies;
    char *status;
    /* Both times are time_t and travel through the time primitive; a change of type here needs the
       matching change in the table. */
    time_t schDemandTime;
    time_t ebdDemandTime;
};

struct jobDiagnoseReq {
    /* A plain int, unlike the 64-bit ID of the array switch request, so the array index needs the
       member below. */
    int jobId;
    int arrayIdx;
    char *fileName;
    int options;
    int count;
};

struct packJobDiagnoseReq {
    int nReqs;
    struct jobDiagnoseReq *req;
};

struct _attrInfoReq {
    int action;
    int attrNum;
    char **attrs;
    int hostNum;
    char **hosts;
    char *user;
    char *desc;
};

struct _attrUserHostInfo {
    char *creator;
    char *desc;
    int hostNum;
    char **hosts;
};

/* One attribute with its creators: uNum elements in uHostInfos, each with a host list of its own. */
struct _attrInfo {
    char *attrName;
    time_t ttl;
    int uNum;
    struct _attrUserHostInfo *uHostInfos;
};

struct _attrInfoReply {
    int attrNum;
    struct _attrInfo *attrInfos;
};

/* Holds one attribute and one host, with no count and no error number. */
struct _attrErrReply {
    char *attrName;
    char *hostName;
};

/* struct hclosureLockIDsReq and hclosureLockIDsReply: tvq.jobrec.h. */

extern const xdr_structinfo_t _structinfo_jobPendingSummaryElem[];
/* These declarations do more than announce the tables. A const object at namespace scope is local
   to its source file in C++ unless an earlier declaration says extern, so the source must include
   this header before defining them. The arrays have no bound here: sizeof cannot be applied to
   them, and their end is marked by the XDR_FIELD_END row. */
extern const xdr_structinfo_t _structinfo_jobPendingSummary[];
extern const xdr_structinfo_t _structinfo_proxyReq[];
extern const xdr_structinfo_t _structinfo_container_info_req[];
extern const xdr_structinfo_t _structinfo_hostCnrInfo[];
extern const xdr_structinfo_t _structinfo_imageInfo[];
extern const xdr_structinfo_t _structinfo_container_info_set[];
extern const xdr_structinfo_t _structinfo_rcProviderStatusReq[];
extern const xdr_structinfo_t _structinfo_rcProviderStatusRep[];
extern const xdr_structinfo_t _structinfo_rcProviderStatus[];
extern const xdr_structinfo_t _structinfo_rcPolicyWrapper[];
extern const xdr_structinfo_t _structinfo_EBD_HF_Policy[];
extern const xdr_structinfo_t _structinfo_rcDemandStatus[];
extern const xdr_structinfo_t _structinfo_rcTemplateStatus[];
extern const xdr_structinfo_t _structinfo_EBD_HF_HostAttribute[];
extern const xdr_structinfo_t _structinfo_jobDiagnoseReq[];
extern const xdr_structinfo_t _structinfo_packJobDiagnoseReq[];
extern const xdr_structinfo_t _structinfo__attrInfoReq[];
extern const xdr_structinfo_t _structinfo__attrInfoReply[];
extern const xdr_structinfo_t _structinfo__attrInfo[];
extern const xdr_structinfo_t _structinfo__attrUserHostInfo[];
extern const xdr_structinfo_t _structinfo__attrErrReply[];
extern const xdr_structinfo_t _structinfo_hclosureLockIDsReq[];
extern const xdr_structinfo_t _structinfo_hclosureLockIDsReply[];

bool_t xdr_jobPendingSummary(XDR *xdrs, struct jobPendingSummary *s, TAVHeader *hdr);
/* The size functions of this group take a record that is not const, unlike those of the hand-coded
   records, so a caller holding a const record cannot pass it directly. */
int xdrsize_jobPendingSummary(struct jobPendingSummary *s);
bool_t xdr_proxyReq(XDR *xdrs, struct proxyReq *req, TAVHeader *hdr);
int xdrsize_proxyReq(struct proxyReq *req);
bool_t xdr_container_info_req(XDR *xdrs, struct container_info_req *req, TAVHeader *hdr);
/* The spelling conainter is part of the function's name, here and for the host entry below;
   callers and the definition have to use it as it stands. */
int xdrsize_conainter_info_req(struct container_info_req *req);
bool_t xdr_host_container_info(XDR *xdrs, struct hostCnrInfo *info, TAVHeader *hdr);
int xdrsize_host_conainter_info(struct hostCnrInfo *info);
bool_t xdr_image_info(XDR *xdrs, struct imageInfo *info, TAVHeader *hdr);
int xdrsize_image_info(struct imageInfo *info);
bool_t xdr_container_info_set(XDR *xdrs, struct container_info_set *set, TAVHeader *hdr);
int xdrsize_container_info_set(struct container_info_set *set);
bool_t xdr_rcProviderStatusReq(XDR *xdrs, struct rcProviderStatusReq *req, TAVHeader *hdr);
int xdrsize_rcProviderStatusReq(struct rcProviderStatusReq *req);
bool_t xdr_rcProviderStatusRep(XDR *xdrs, struct rcProviderStatusRep *rep, TAVHeader *hdr);
int xdrsize_rcProviderStatusRep(struct rcProviderStatusRep *rep);
bool_t xdr_jobDiagnoseReq(XDR *xdrs, struct jobDiagnoseReq *req, TAVHeader *hdr);
int xdrsize_jobDiagnoseReq(struct jobDiagnoseReq *req);
bool_t xdr_packJobDiagnoseReq(XDR *xdrs, struct packJobDiagnoseReq *req, TAVHeader *hdr);
int xdrsize_packJobDiagnoseReq(struct packJobDiagnoseReq *req);
/* The host-attribute codecs refuse an absent stream, record or header and
 * log a failed coding; their sizes are 0 for an absent record. */
bool_t xdr_attrInfoReq(XDR *xdrs, struct _attrInfoReq *req, TAVHeader *hdr);
int xdrsize_attrInfoReq(struct _attrInfoReq *req);
bool_t xdr_attrInfoReply(XDR *xdrs, struct _attrInfoReply *reply, TAVHeader *hdr);
int xdrsize_attrInfoReply(struct _attrInfoReply *reply);
bool_t xdr_attrErrReply(XDR *xdrs, struct _attrErrReply *reply, TAVHeader *hdr);
int xdrsize_attrErrReply(struct _attrErrReply *reply);
/* These two go through the common codec again, so a free pass may leave out the header, which the
   attribute codecs above do not allow. A failure is not logged at this level. */
bool_t xdr_hclosureLockIDsReq(XDR *xdrs, struct hclosureLockIDsReq *req, TAVHeader *hdr);
int xdrsize_hclosureLockIDsReq(struct hclosureLockIDsReq *req);
bool_t xdr_hclosureLockIDsReply(XDR *xdrs, struct hclosureLockIDsReply *reply, TAVHeader *hdr);
int xdrsize_hclosureLockIDsReply(struct hclosureLockIDsReply *reply);

#endif
