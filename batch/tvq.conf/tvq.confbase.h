/* What the batch configuration readers share: the reader options word, the
 * result holders, the working tables that later readers consult, the name
 * lookup tables, the horizontal section reader and the message helpers.
 *
 * The readers are called in the order parameters, users, hosts, queues and
 * are not reentrant: every table below is process-wide and belongs to the
 * read in progress (or to the last read of its kind once it ended). */
#ifndef TVQ_CONFBASE_H
#define TVQ_CONFBASE_H

#include "base/lib/lib.log.h"
#include "base/lib/lib.clusterconf.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.objects/tvq.xdrhpart.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.table.h"

/* ---- The reader options word ----
 * 0 asks for a plain read (names taken as written); any bit asks for a
 * checking read (host names resolved, users looked up, the cluster file
 * required). */
#define CONF_CHECK_UNIXGRP 0x1        /* with 0x2 or 0x8: UNIX groups of the User section become groups */
#define CONF_EXPAND_UGRP 0x2          /* one entry per member; UNIX groups may become user groups */
#define CONF_NO_EXPAND 0x8            /* groups stay single entries; '~' exclusions kept as written */
#define CONF_CU_SECTION 0x10          /* ComputeUnit section: name@cluster members, member checks */
#define CONF_NO_SHARES_NOTICE 0x200   /* no notice for a missing USER_SHARES */
#define CONF_NEXT_HOST_SECTION 0x1000 /* a Host section after the first */
#define CONF_NO_HOST_CHECK 0x2000     /* members taken without host checks or duplicate test */

/* Debug class of the configuration readers' trace lines. */
#define TVQ_CONF_LOGCLASS LC_TRACE

/* Integer values: no limit, and the unset float. */
#define CONF_INFINIT_INT 2147483647
#define CONF_INFINIT_FLOAT 2147483648.0f

/* Longest run of non-blank characters in a horizontal value. */
#define MAX_SERIATE_CHARS 4094

/* Bucket count of the name lookup tables. */
#define CONF_LOOKUP_BUCKETS 43

/* ---- Results ---- */

struct userMap {
    char *local;
    char *remote;
    char *direction;
};

struct userConf {
    int nUgroups;
    struct groupInfoEnt *ugroupList;
    int nUsers;
    struct userInfoEnt *userList;
    int nUserEquivalent; /* no section fills it: always 0 */
    char **equivalentList;
    int nUserMapping;
    struct userMap *mappingList;
};

struct hostConf {
    int nHosts;
    struct hostInfoEnt *hostRecList;
    int nHparts;
    struct hostPartInfoEnt *hpartList;
    int nHgroups;
    struct groupInfoEnt *hgroupList; /* host groups and compute units */
};

/* The last result of each kind; a new read of a kind frees the old one. */
extern struct userConf *uConf;
extern struct hostConf *hConf;

/* Copies of the cluster configuration the readers were given; they share
 * the caller's arrays, which stay alive while the readers run.  A zeroed
 * copy (clinfo NULL) means none was given. */
extern struct clusterConf cConf;
extern struct sharedConf sConf;

/* ---- Working tables, filled while a file is read ---- */

#define MAX_GROUPS 4096
#define MAX_USER_EQUIVALENT 128
#define MAX_USER_MAPPING 128

extern struct userInfoEnt **users;
extern int numofusers, usersize;
extern struct hostInfoEnt **hosts;
extern int numofhosts, hostsize;
extern struct hostPartInfoEnt **hostparts;
extern int numofhparts, hpartsize;
extern struct groupInfoEnt *usergroups[MAX_GROUPS];
extern int numofugroups;
extern struct groupInfoEnt *hostgroups[MAX_GROUPS];
extern int numofhgroups;
extern char *userEquivalent[MAX_USER_EQUIVALENT];
extern int numOfUserEquivalent;
extern struct userMap *userMapping[MAX_USER_MAPPING];
extern int numOfUserMapping;
extern struct queueInfoEnt **queues;
extern int numofqueues, queuesize;

/* ---- Name lookup tables ----
 * In use only while validUserHostCacheTab is 1; every lookup falls back to
 * a scan of its working table when the flag is 0 or the table holds fewer
 * entries than the working table. */
extern hTab userInfoTab;           /* user name -> user record (not owned) */
extern hTab uAllMemberTab;         /* names of every user group member */
extern hTab hostNameTab;           /* names known to be batch hosts */
extern hTab hGroupInfoTab;         /* host group name -> record (not owned) */
extern hTab hAllMemberTab;         /* names of every host group member */
extern hTab uGroupDataTab;         /* user group name -> its limits (userInfoEnt, owned) */
extern hTab hGroupExpandResultTab; /* pattern host groups already reported to the update hook */
extern int validUserHostCacheTab;
/* Optional name table of user groups (key the name, data the record);
 * NULL when the reader does not keep one. */
extern hTab *ugroupHT;

/* Sets up the lookup tables unless they are already in use; flag non-zero
 * first frees uGroupDataTab with its entries. */
void tvq_initUserHostTmpTbls(int flag);
/* Frees the lookup tables (uGroupDataTab stays) and clears the flag. */
void tvq_freeUserHostTmpTbls(void);
/* Frees a per-user-group limits entry and its name; NULL is ignored. */
void freeUserInfo_(void *entry);

/* ---- Horizontal sections and messages ---- */

/* File name to put in messages: the file of the line block being read,
 * else the handle's file.  Storage of the handle; "" for a NULL handle. */
const char *curConfFile(struct tqConf *conf);
/* 1 when the keyword's value may hold runs of any length. */
int ingoreCheckSpecKeyValueLen(const char *keyword);
/* Reads one horizontal section whose Begin line was consumed; line is the
 * first line after it.  0 at the End line, -1 for a NULL handle or line, a
 * premature end of file, or (with requireAll) a missing keyword, in which
 * case every value is freed.  Values stay in keyList (freekeyval). */
int readHvalues_conf(struct keymap *keyList, char *line, struct tqConf *conf, int *lineNum, int requireAll,
                     const char *sectionName);

/* The working queue record of that name, NULL when none. */
struct queueInfoEnt *tvq_getQueueData(const char *queueName);

/* ---- Name tests of the working tables ---- */

/* The own name of the batch host (a host of the Host section) that the name
 * stands for, compared as host names (hostNameTab first; a scan hit is
 * entered there under both names); NULL when it is no batch host. */
const char *batchHostName(const char *name);
/* 1 when the name is a host of the Host section. */
int isBatchHost(const char *name);
/* The working user record of that name (userInfoTab first), NULL when none. */
struct userInfoEnt *getWorkingUser(const char *name);

#endif
