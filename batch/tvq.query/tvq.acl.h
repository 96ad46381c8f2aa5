/* The access-control file (tvq.acl.json): users and user groups with their
 * group hierarchy as bit-set indices, the administrators of each group and
 * of each queue, and the cluster administrators; and the checks of who
 * administers or shares a group with a job's owner and how much of a job
 * event a user may see. */
#ifndef TVQ_ACL_H
#define TVQ_ACL_H

#include "base/lib/lib.bitset.h"
#include "kernel/modules/util/lib.table.h"

#define ACL_TAB_BUCKETS 211
#define ACL_SET_SIZE 4096
/* Highest index a bit set of the file may name. */
#define ACL_MAX_INDEX (1 << 20)

/* Administrator kinds, as bits of the skip and consider arguments. */
#define ACL_ADMIN_CLUSTER 0x1
#define ACL_ADMIN_QUEUE 0x2
#define ACL_ADMIN_UGROUP 0x4

/* Visibility of a job event. */
#define ACL_SEE_NOTHING 0
#define ACL_SEE_PART 1
#define ACL_SEE_ALL 2

typedef struct aclUserEnt {
    char *name;
    int userIndex;
    TQ_BITSET_T *ancestors;
    TQ_BITSET_T *descendants;
    int numParents;
    char **parents;
    hTab adminTab; /* administrator name -> int right bits */
} aclUserEnt;

struct aclInfo {
    hTab userTab;  /* name -> aclUserEnt */
    hTab queueTab; /* queue name -> administrator text */
    int numClusterAdmins;
    char **clusterAdmins;
};
extern struct aclInfo *aclInfo;

/* A job as the checks see it. */
struct aclJobInfo {
    const char *userName;  /* the owner */
    const char *userGroup; /* may be null or empty */
    const char *queue;
};

/* Loads the file into aclInfo (replacing what an earlier read loaded):
 * 0, or -1 with a debug log line naming the reason. */
int readACLInfo(const char *path);
aclUserEnt *getUserInfo(const char *name);
int isClusterAdmin(const char *user);
int isAclQueAdmin(const struct aclJobInfo *job, const char *user);
int isUserGroupAdminEX(const struct aclJobInfo *job, const char *user);
/* 1 when the name holds any of the rights in the entry's administrator
 * table, or when no rights are asked for. */
int checkUserGroupAdminRight(aclUserEnt *ent, const char *name, int rights);
int isSameGroup(const struct aclJobInfo *job, const char *user);
/* 2 when the user administers the job in a kind not in skip, else 0. */
int aclCheckAdminRights(const struct aclJobInfo *job, const char *user, int skip);
/* ACL_SEE_* of an event kind 0 to 5, counting as administrators the kinds
 * in consider. */
int aclCheckJobEvent(const struct aclJobInfo *job, const char *user, int kind, int consider);
void freeUtabHdata(void *ent);
void freeQtabHdata(void *text);
void cleanupACL(void);

#endif
