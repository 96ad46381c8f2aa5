/* The conversions of the keys about resources and their requirements: how
 * requirements are shown and ordered, the memory of virtual machine jobs,
 * the SMT modes of the cluster systems manager and the requeue codes of its
 * setup errors, and the rounding of resource values. */
#ifndef TVQ_PARAMRESOURCE_H
#define TVQ_PARAMRESOURCE_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramResReqDisplay(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVmMemsizeStep(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVmJobMemReq(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultResreqOrder(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVakValidSmt(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRoundupDigits(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramReschedUponVakSetupError(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
