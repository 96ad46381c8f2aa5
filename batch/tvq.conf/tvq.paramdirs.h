/* The conversions of the keys that name directories and files: the spool and
 * attachment directories, the velmot accounting directory, the default job
 * working and output directories and the performance threshold file. */
#ifndef TVQ_PARAMDIRS_H
#define TVQ_PARAMDIRS_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramJobSpoolDir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobAttaDir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVelmotAcctDir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultJobCwd(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobCwdTtl(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultJobOutdir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPerformanceThresholdFile(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
