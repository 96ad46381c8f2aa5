/* The conversions of the keys about running jobs: what preempts what and
 * when, slot reserves, resizing and the memory of suspended jobs, run
 * limits and hung jobs, velmot task run times, and what follows failed
 * pre-execution. */
#ifndef TVQ_PARAMRUNNING_H
#define TVQ_PARAMRUNNING_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramPreemptFor(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSlotResourceReserve(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramResourceReservePerSlot(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramNoPreemptTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVelmotMaxRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPreemptJobtype(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* The exit value lists of pre-execution; both keys fill one field. */
int paramPreexecExitValues(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRemoveHungJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramResizableJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramReleaseMemForSuspJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramResourceReservePerTask(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPreexecRetryAction(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramKillJobsOverRunlimit(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
