/* The conversions of the keys about hosts: the host status of the load
 * information daemon, host intersection, compute unit types, power control
 * commands, the host states advance reservations accept, container image
 * affinity and host attributes. */
#ifndef TVQ_PARAMHOSTS_H
#define TVQ_PARAMHOSTS_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramSyncHostStatVuk(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHostIntersection(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramComputeUnitTypes(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* A command line of the power control; none in the large-scale mode. */
int paramPowerCmd(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramArAvailableStatus(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDockerImageAffinity(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAttrTtl(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAttrCreateUsers(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
