/* The conversions of the keys about users and who may see what: managers,
 * projects and the system mapping account, job groups, user groups and
 * their external members, and the security of job information. */
#ifndef TVQ_PARAMUSERS_H
#define TVQ_PARAMUSERS_H

#include "batch/tvq.conf/tvq.paramkeys.h"

int paramTvqManager(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultProject(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSystemMappingAccount(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultJobgroup(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramJobGroupClean(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramDefaultUserGroup(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramXmembersUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramEnableJobInfoByAdminRole(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramSecureInfodirUserAccess(struct paramCtx *ctx, const struct paramKey *row, const char *value);

#endif
