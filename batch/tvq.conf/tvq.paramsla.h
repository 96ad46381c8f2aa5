/* The conversions of the keys of service classes and exit rates: the default
 * service class and the keys that need one, its velocity, the global exit
 * rate and the exit types it counts. */
#ifndef TVQ_PARAMSLA_H
#define TVQ_PARAMSLA_H

#include "batch/tvq.conf/tvq.paramkeys.h"

/* The exit rate type names, in the order their codes count. */
extern const char *const exitRateTypeNames[4];

int paramDefaultKepSla(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHubUseKepMxj(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultSlaVelocity(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramGlobalExitRate(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramExitRateType(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
