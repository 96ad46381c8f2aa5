/* The reader of tvq.users: per-user job limits (User section), user groups
 * (UserGroup) and the user mapping with remote clusters (UserMap); and the
 * user table operations the other readers share. */
#ifndef TVQ_READUSER_H
#define TVQ_READUSER_H

#include "base/lib/lib.clusterconf.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.conf/tvq.confbase.h"

/* Longest user name of the User section. */
#define USER_MAX_NAME 511

/* Reads the handle's file into uConf (the previous result is freed); NULL
 * with tvqerrno TVQE_CONF_FATAL for a NULL handle, a checking read without
 * cluster, or exhausted memory.  options is the reader options word; sc, when
 * given, names the clusters of name@cluster entries. */
struct userConf *tvq_readuser_ex(struct tqConf *conf, int options, struct clusterConf *cc,
                                 struct sharedConf *sc);
struct userConf *tvq_readuser(struct tqConf *conf, int options, struct clusterConf *cc);

/* Adds name with the given limits to the working users, or with redefine
 * resets an existing record to them; a duplicate without redefine is
 * logged when fname is given.  1 when added or redefined, else 0 (tvqerrno
 * TVQE_NO_MEM when memory ran out). */
int addUser(const char *name, int maxJobs, int maxPendJobs, int maxPendSlots, const char *fname, int redefine,
            int priority, float pJobLimit);
/* uConf becomes exactly the user "default" without limits; 0, or -1 with
 * tvqerrno TVQE_CONF_FATAL. */
int setDefaultUser(void);
/* Frees a users result's arrays (deep 1: also what the records point to);
 * the block stays. */
void freeUConf(struct userConf *uc, int deep);
/* Empties the working user, user group, equivalent and mapping tables
 * (deep 1: also what the records point to). */
void freeWorkUser(int deep);
int getnumofugroups(void);

/* The cluster administrators' user IDs; empty until setAdminIds. */
extern int *adminIDarray;
extern int numAdminIDs;
/* Replaces adminIDarray by a copy of the information's administrator IDs
 * (NULL or none: empty); 0, or -1 when memory ran out. */
int setAdminIds(struct clusterInfo *info);

#endif
