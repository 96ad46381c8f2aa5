/* The group sections: UserGroup of tvq.users, HostGroup and ComputeUnit of
 * tvq.hosts. */
#ifndef TVQ_GROUPSECT_H
#define TVQ_GROUPSECT_H

#include "batch/tvq.conf/tvq.confsect.h"

struct groupInfoEnt;

/* Longest group name. */
#define GROUP_MAX_NAME 511

/* Reads one vertical group section whose Begin line was consumed into records
 * of table (usergroups for user groups, hostgroups for host groups and, with
 * options CONF_CU_SECTION, compute units), raising *count.  Bad rows are
 * logged and dropped (tvqerrno TVQE_CONF_WARNING).  1 when the section ended;
 * 0 when it was skipped, or when reading stopped for lack of memory (tvqerrno
 * TVQE_NO_MEM) or a pattern that could not be handled. */
int do_Groups(struct groupInfoEnt **table, struct tqConf *conf, const char *fname, int *lineNum, int *count,
              int options);

/* The PRIORITY value of a group or user row: 0 to 2147483646, else
 * 2147483647 after a message under func (tvqerrno TVQE_CONF_WARNING). */
int confPriorityValue(const char *func, const char *file, int line, const char *value, const char *key);

/* 1 once a host group asked to be shown condensed. */
/* Set once a host group is shown condensed; reset by tvq_readhost. */
extern int haveCondHG;
int haveCondHostGroup(void);

#endif
