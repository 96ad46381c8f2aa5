/* The conversions of the keys of records and logs: the records database, the
 * accounting archives, the event stream and the events it carries, pending
 * reasons, run-time logging, the job information cache and diagnosis. */
#ifndef TVQ_PARAMEVENTS_H
#define TVQ_PARAMEVENTS_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramDbLoadIntval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDbSelectLoad(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAcctArchiveTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramCondensePendingReasons(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEventStreamFile(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramMaxEventStreamSize(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAllowEventType(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRuntimeLogInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* Keys that only count while the event stream is on: the rule's message
 * and nothing stored while it is off. */
int paramEventStreamText(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEventStreamFlag(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPendingReasonsTmpDir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobSwitch2Event(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEnableDiagnose(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDiagnoseLogdir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramMegabytes(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
