/* Group records (user groups, host groups, compute units) and the group
 * tables the readers collect them in. */
#ifndef TVQ_CONFGROUP_H
#define TVQ_CONFGROUP_H

#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrhpart.h"

struct hostConf;

/* Bits of groupInfoEnt.options (GRP_OPT_PRIORITY, 0x20000, is the codec's). */
#define GRP_OPT_CONDENSE_NO 0x1      /* CONDENSE is n */
#define GRP_OPT_CONDENSE 0x2         /* CONDENSE is y: shown condensed */
#define GRP_OPT_REGEXP 0x4           /* members depend on patterns */
#define GRP_OPT_CU 0x10              /* a compute unit */
#define GRP_OPT_XMEMBERS 0x20        /* members came from xmembers */
#define GRP_OPT_UGROUP_TAB 0x100     /* set with GRP_OPT_IN_UGROUPHT */
#define GRP_OPT_IN_UGROUPHT 0x400    /* entered in ugroupHT */
#define GRP_OPT_NOT_DEFINED 0x1000   /* taken as not defined by share and admin checks */
#define GRP_OPT_IN_HGROUPTAB 0x10000 /* entered in hGroupInfoTab */

/* Member types. */
#define USER_GRP 1
#define HOST_GRP 2
#define HPART_GRP 4

void initGroupInfo(struct groupInfoEnt *grp);
/* A new record named name in the table (usergroups or hostgroups), placed in
 * the first free slot, or with beforeLast just before the last record in use;
 * *count is raised.  The name is entered in the table's name table when there
 * is one.  NULL with tvqerrno TVQE_NO_MEM (table unchanged), or with
 * TVQE_CONF_WARNING when the table is full. */
struct groupInfoEnt *addGroup(struct groupInfoEnt **table, const char *name, int *count, int beforeLast);
/* Takes grp out of its table and its name table, closing the gap, and frees
 * it; 0, or -1 when it is not in the table. */
int removeGroup(struct groupInfoEnt **table, int *count, struct groupInfoEnt *grp);
/* Frees what the record owns (not the record, nor its pattern handles). */
void freeGroupInfo(struct groupInfoEnt *grp);

/* Records or updates the job limits of a user group in uGroupDataTab. */
void addGroupInfo(const char *groupName, int maxJobs, int maxPendJobs, int maxPendSlots, int priority,
                  float pJobLimit);

/* While set, user names added to a group skip the duplicate test. */
void setTavGroupEnh(int flag);
int getTavGroupEnh(void);

/* Accessors for the daemon side: share the given record's fields (or its
 * member text) with the working host groups of the same name. */
int updateHGConf(struct groupInfoEnt *grp);
int updateLocalHostGroups(struct hostConf *conf);
int updateLocalHGInfoEnt(struct groupInfoEnt *grp);
int syncupMemberList(struct groupInfoEnt *grp);

/* The scheduler-metrics sampling period in seconds of the loaded
 * parameters; the parameter's default (60) while none are loaded. */
int getSchMetricsSamplePeriod(void);

/* Frees an absolute-priority factor entry (apsFactorInfo) with its name; the
 * release function of the queue reader's factor table. */
void freeApsFactor(void *entry);

/* The group lookup: the user group (type USER_GRP) or host group (any other
 * type) of that name, through the name tables when they hold every group,
 * else by scan; NULL when none. */
struct groupInfoEnt *findGroupInfo(const char *name, int type);
/* The working host partition of that name, NULL when none. */
struct hostPartInfoEnt *findHostPart(const char *name);

#endif
