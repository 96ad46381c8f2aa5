/* The conversions of the keys of the scheduling cycle and of dispatch: the
 * intervals of the cycle and its plug-in, job priorities over time, the
 * job ID range, job chunks, the CPUs of the query daemon, the order,
 * placement and packing of dispatched jobs, pending and dependency limits. */
#ifndef TVQ_PARAMSCHED_H
#define TVQ_PARAMSCHED_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramJobAcceptInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramXnoticeChkIntvl(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobPriorityOverTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHubRefreshTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramNoqRusageUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramMaxJobid(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramChunkJobDuration(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobSchedulingInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHubQueryCpus(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramCleanPdoneTimeout(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSchedMetricSamplePeriod(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramNoqScheduleEnhance(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramNoqUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobDistributeOnHost(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAdaptiveChunking(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRelaxDispatchOrder(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEvaluateTimeout(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramMaxPendSlots(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDispatchPackSize(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
