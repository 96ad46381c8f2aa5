/* Deep copies and releases of the records the query and submission
 * interfaces hand out, and releases of the wire records the protocol
 * decoders fill.
 *
 * Texts are duplicated with putstr_, so a copied text member is never null
 * (a null source becomes an empty text).  An array copy returns a new array,
 * or null when the count is not positive, the source is null or memory runs
 * out; the count member is copied by value, so a copy may hold a positive
 * count beside a null array.  A copy writes into zeroed storage and sets only
 * the members it copies.  A release frees the owned members, sets each freed
 * pointer to null and each released list's count to 0, never frees the
 * record itself, and accepts null: releasing twice frees nothing the second
 * time.  Only records whose owned members were allocated for them (a copy
 * made here, or a decoded record) may be released. */
#ifndef TVQ_RECOPY_H
#define TVQ_RECOPY_H

#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.proto/tvq.jobctrl.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.submit/tvq.submit.h"

/* ---- Array copies ---- */

char **copyStringArray(int count, char **src);
int *copyIntArray(int count, const int *src);
float *copyFloatArray(int count, const float *src);
float *copyLoadValues(int count, const float *src);
struct xFile *copyXF(int count, const struct xFile *src);
struct pidInfo *copyPidInfoArray(int count, const struct pidInfo *src);
struct reserveItem *copyReserveItemArray(int count, const struct reserveItem *src);
struct jobExternalMsg **copyExternalMsgReply(int count, struct jobExternalMsg *const *src);

/* ---- Submission and job records ---- */

void copySubmit(struct submit *dst, const struct submit *src);
void freeSubmit(struct submit *sub);
/* A new record the caller releases with freeJobInfoEnt and then free. */
struct jobInfoEnt *copyJobInfoEnt(const struct jobInfoEnt *src);
void freeJobInfoEnt(struct jobInfoEnt *job);
void copyJRusage(struct jRusage *dst, const struct jRusage *src);
void freeJRusage(struct jRusage *ru);
void freeXFile(struct xFile *xf);
void freeJobExternalMsgReply(struct jobExternalMsg *msg);
void freeReserveItem(struct reserveItem *item);
void freeLenData(struct lenData *ld);
void freeRequeue(struct requeue *rq);
void freeSubmitHubReply(struct submitHubReply *reply);
void freeCompleteJobHead(struct jobInfoHead *head);
void freeSubmitReq(struct submitReq *req);
void freeJobInfoReply(struct jobInfoReply *reply);

/* ---- Host, queue and request records ---- */

/* 0 when every text and array of the base part came out, else -1. */
int copyHostInfoEnt(struct hostInfoEnt *dst, const struct hostInfoEnt *src);
void freeHostInfoEnt(struct hostInfoEnt *host);
int copyQueueInfoEnt(struct queueInfoEnt *dst, const struct queueInfoEnt *src);
void freeQueueInfoEnt(struct queueInfoEnt *queue);
struct shareAcctInfoEnt *copyShareAcctInfoEnt(int count, const struct shareAcctInfoEnt *src);
void freeShareAcctInfoEnt(struct shareAcctInfoEnt *acct);
struct apsFactorInfo *copyApsFactorInfo(int count, const struct apsFactorInfo *src);
void freeApsFactorInfo(struct apsFactorInfo *f);
struct apsFactorMap *copyApsFactorMap(int count, const struct apsFactorMap *src);
void freeApsFactorMap(struct apsFactorMap *m);
struct apsLongNameMap *copyApsLongNameMap(int count, const struct apsLongNameMap *src);
void freeApsLongNameMap(struct apsLongNameMap *m);
/* The pair (count, new array); (0, null) for none or no memory. */
struct queueKVP copyKeyValPairInfo(int count, const struct keyVal *src);
void freeInfoReq(struct infoReq *req);
void freeHostDataReply(struct hostDataReply *reply);
void freeCompleteQueueInfoReply(struct queueInfoReply *reply);

/* ---- Provisioning records ---- */

/* Each releases every text, list and nested record and leaves the record
 * zeroed, so a second release frees nothing. */
void freeQgHostInfoEnt(struct qgHostInfoEnt *ent);
void freeQgHostDataReply(struct qgHostDataReply *reply);
void freeQgActionInfoEnt(struct qgActionInfoEnt *ent);
void freeQgProvisionInfoEnt(struct qgProvisionInfoEnt *ent);
void freeQgProvisionReply(struct qgProvisionReply *reply);
void freeQgTemplateInfoEnt(struct qgTemplateInfoEnt *ent);
void freeQgTemplateDataReply(struct qgTemplateDataReply *reply);
void freeQgParameterDataReply(struct qgParameterDataReply *reply);

#endif
