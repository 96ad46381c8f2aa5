/* The conversions of the keys of the job start-time estimator, the
 * allocation planner and its plans, and the estimated run time with its
 * host specification. */
#ifndef TVQ_PARAMPLAN_H
#define TVQ_PARAMPLAN_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramEstimatorStart(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEligibleSnapshot(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEstimatorRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEstimatorCpus(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAllocationPlanner(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPlan(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEstimatedRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
