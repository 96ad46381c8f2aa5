/* Conversions of the Parameters keys with indexes 130 to 236 that no shared
 * rule covers, the rules several of them share, and the library-wide values
 * they set besides the record.  Their rows are in tvq.paramkeys1.inc. */
#ifndef TVQ_PARAMKEYS1_H
#define TVQ_PARAMKEYS1_H

#include "batch/tvq.conf/tvq.paramkeys.h"

/* The cluster-wide fair-share adjustment factor (0 until a file sets it)
 * and the default resource requirement order (NULL when none is
 * configured; owned by the library).  A new read does not reset them. */
extern float ParamadjustFactor;
extern char *config_resreq_order;

/* Texts several rows share. */
extern const char paramTextNotRecognized[];      /* value, key, key */
extern const char paramTextIncorrect[];          /* value, key */
extern const char paramTextUnrecognizable[];     /* value, key */
extern const char paramTextVelmotLimit[];        /* value, key, limit */
extern const char paramTextMustBePositive[];     /* value, key, high */
extern const char paramTextMustBeFromZero[];     /* value, key, high */
extern const char paramTextNotPositiveBetween[]; /* value, key, low, high */
extern const char paramTextDefaultValue[];       /* value, key, fail */

/* low..high like paramRuleRange, with the row's message filled with the
 * value, the key and one number: high, high + 1 (an exclusive limit), or
 * the value stored after a bad one. */
int paramRuleRangeHigh(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRuleRangeBelow(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRuleRangeFail(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* y, yes, n, no in either case; otherwise as paramRuleYN. */
int paramRuleYN2(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* Keys that only count while the event stream is on: the rule's message
 * and nothing stored while it is off. */
int paramEventStreamText(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEventStreamFlag(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* An integer read leniently (anything that is not one is far below 0);
 * below the row's low the row's message and -1. */
int paramLenientInt(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* The exit value lists of pre-execution; both keys fill one field. */
int paramPreexecExitValues(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* A command line of the power control; none in the large-scale mode. */
int paramPowerCmd(struct paramCtx *ctx, const struct paramKey *row, const char *value);

int paramDefaultJobgroup(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVelmotMaxRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVelmotAcctDir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPreemptJobtype(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobGroupClean(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramExpiredTime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramYesOnly(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramHostIntersection(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramComputeUnitTypes(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramFairshareAdjustment(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramNoqScheduleEnhance(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramNoqUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultUserGroup(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAllowEventType(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRuntimeLogInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPendingReasonsTmpDir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRemoveHungJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramQzResRatio(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramResReqDisplay(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobSwitch2Event(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEnableDiagnose(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDiagnoseLogdir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramXmembersUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultJobCwd(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobCwdTtl(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVmMemsizeStep(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVmJobMemReq(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultJobOutdir(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramResizableJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramReleaseMemForSuspJobs(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobDistributeOnHost(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultResreqOrder(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEnableJobInfoByAdminRole(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSecureInfodirUserAccess(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPerformanceThresholdFile(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramResourceReservePerTask(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPreexecRetryAction(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAdaptiveChunking(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
