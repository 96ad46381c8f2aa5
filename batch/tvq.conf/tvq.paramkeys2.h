/* Conversions of the last Parameters keys (the start-time estimator to the
 * idle-job report), in table order, for the keys that no shared rule
 * covers.  Their rows are in tvq.paramkeys2.inc. */
#ifndef TVQ_PARAMKEYS2_H
#define TVQ_PARAMKEYS2_H

#include "batch/tvq.conf/tvq.paramkeys.h"

/* The forward job factor last read; not set (2147483648.0) until then.
 * A new read does not reset it. */
extern float ParamfwdJobFactor;
/* Set when ESTIMATED_RUNTIME was read without a host specification and
 * none could be taken from DEFAULT_HOST_SPEC; setMaxHostSpec clears it. */
extern int needMaxHostSpec;

/* Once the hosts file has been read: when needMaxHostSpec is set, the
 * ESTIMATED_RUNTIME host specification of the current parameter record
 * becomes the name of the first host with the largest CPU factor above 0
 * (an empty name when there is none), the flag is cleared and the result
 * is 1.  0 when nothing was asked for, or when memory runs out (the flag
 * then stays set, tvqerrno TVQE_NO_MEM). */
int setMaxHostSpec(void);

/* Defaults of the fields these keys fill beyond a row's two. */
void setParamDefaults2(parameterInfo *p);

/* Bounded integer, low..high, with the row's message filled with the
 * value, the key and high (none: silent) at the row's level; row fail. */
int paramRuleBounded(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* paramRuleYN2 (tvq.paramkeys1.h) takes "y", "yes", "n" or "no". */

int paramEstimatorStart(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEligibleSnapshot(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEstimatorRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEstimatorCpus(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramMegabytes(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRelaxDispatchOrder(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* Y/N flags (Words: also yes and no) whose own message carries its own
 * head, filled with the reader's name, the file, the line, the value, the
 * key and the key; row fail. */
int paramFlagNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramWordsNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* low..high; otherwise the message as above, and the field is kept. */
int paramIntNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEvaluateTimeout(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramMaxPendSlots(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramFwdJobFactor(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAllocationPlanner(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramPlan(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEstimatedRuntime(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramArAvailableStatus(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramKillJobsOverRunlimit(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramVakValidSmt(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDockerImageAffinity(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* As the Y/N rule, with the row's message filled with the key first. */
int paramKeyFirstYN(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAttrTtl(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramAttrCreateUsers(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRoundupDigits(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDispatchPackSize(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramReschedUponVakSetupError(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
