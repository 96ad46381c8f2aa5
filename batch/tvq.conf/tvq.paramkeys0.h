/* Conversions of the Parameters keys with indexes 0 to 129 that no shared
 * rule covers, in table order.  Their rows are in tvq.paramkeys0.inc. */
#ifndef TVQ_PARAMKEYS0_H
#define TVQ_PARAMKEYS0_H

#include "batch/tvq.conf/tvq.paramkeys.h"

/* The exit rate type names, in the order their codes count. */
extern const char *const exitRateTypeNames[4];

/* A list of CPU numbers 0..2147483646 (at most 1024 characters, pieces
 * separated by blanks, tabs, ";" or ","), stored as written in *fieldp.
 * A bad piece clears the field; CPU 0 is warned about and kept. */
int paramCpuList(struct paramCtx *ctx, const struct paramKey *row, const char *value, char **fieldp);
/* Keys that are known but never valid on their own: rule P, then the
 * "Impossible cases" message with the key's index. */
int paramRuleImpossible(struct paramCtx *ctx, const struct paramKey *row, const char *value);

/* The row that holds an index no key has; it never sees a value. */
int paramNoKey(struct paramCtx *ctx, const struct paramKey *row, const char *value);

int paramTvqManager(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultProject(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobAcceptInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHistHours(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramXnoticeChkIntvl(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPreemptFor(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramFyStart(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDbLoadIntval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDbSelectLoad(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobSpoolDir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobPriorityOverTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobAttaDir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHubRefreshTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramNoqRusageUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSystemMappingAccount(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSlotResourceReserve(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramMaxJobid(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramResourceReservePerSlot(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramChunkJobDuration(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobSchedulingInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramNoPreemptTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAcctArchiveTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramCondensePendingReasons(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHubQueryCpus(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEventStreamFile(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramMaxEventStreamSize(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSyncHostStatVuk(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultKepSla(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramCleanPdoneTimeout(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHubUseKepMxj(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramYesWord(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultSlaVelocity(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramGlobalExitRate(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramExitRateType(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSchedMetricSamplePeriod(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
