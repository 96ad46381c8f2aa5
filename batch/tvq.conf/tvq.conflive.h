/* Changes made to the loaded configuration while the program runs: hosts
 * and user groups added in place, and records replaced, in the users,
 * hosts and queues results and in the working tables, without reading a
 * file again.  A result record and its working record keep sharing their
 * strings.  Call them only while no reader runs. */
#ifndef TVQ_CONFLIVE_H
#define TVQ_CONFLIVE_H

struct groupInfoEnt;
struct hostPartInfoEnt;
struct userConf;

/* Adds a host of the cluster file to the working hosts and to hConf.  0
 * after adding it, and also when the name has no official form or is no
 * host of the cluster file; 1 when the host was already there or could
 * not be added; -1 with tvqerrno TVQE_NO_MEM when hConf could not grow. */
int LiC_updateNewHost(const char *hostName);

/* The last user group record of that name in uConf; NULL when none (the
 * first form also when that record is marked as not defined). */
struct groupInfoEnt *LiC_getUgrpData4GroupInfoEntry(const char *groupName);
struct groupInfoEnt *getUgrpInfoEnt(const char *groupName);
/* The first host group or host partition record of that name in hConf. */
struct groupInfoEnt *LiC_getHgrpData4GroupInfoEntry(const char *groupName);
struct hostPartInfoEnt *LiC_getHPData4HPInfoEntry(const char *hpartName);

/* The user group record of that name in uConf, no longer marked as not
 * defined, or a new one added to the working groups and to uConf.  NULL
 * when memory ran out.  Adding may move uConf's group records. */
struct groupInfoEnt *LiC_addGroupInfoEnt(const char *groupName);

/* The first working user group or host partition of the record's name
 * becomes a flat copy of the record; nothing happens when there is none.
 * 0. */
int LiC_updateUsergroups(struct groupInfoEnt *grp);
int LiC_updateHostparts(struct hostPartInfoEnt *hpart);

/* The queue of that name in qConf takes over text as its administrators
 * (not copied; the previous text stays with the working record). */
void update_qConfAdmins(const char *queueName, char *text);

/* 1 when word is one of the blank-separated words of text, else 0. */
int searchTokenInString(const char *text, const char *word);

/* *conf, unless NULL or uConf itself, has its block freed (not what it
 * points to) and becomes NULL. */
void freeUserConf1(struct userConf **conf);
/* *conf, unless it is uConf, is freed with everything it points to and
 * becomes uConf. */
void syncUpUConf(struct userConf **conf);

#endif
