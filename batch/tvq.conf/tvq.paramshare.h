/* The conversions of the fair-share keys: the history window (hours, the
 * start of the fiscal year, the expiry of run times), the adjustment
 * factor and the forward factors of the large-scale mode that displace
 * it. */
#ifndef TVQ_PARAMSHARE_H
#define TVQ_PARAMSHARE_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramHistHours(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramFyStart(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramExpiredTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramFairshareAdjustment(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramQzResRatio(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramFwdJobFactor(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
