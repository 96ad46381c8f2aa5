/* Group members: adding names to a group record, UNIX groups taken over as
 * user groups, expansion of a group into its members, and the membership
 * tests of the section and queue readers.
 *
 * User and group names compare exactly, host names as host names (case
 * ignored, a short name equal to its domain form). */
#ifndef TVQ_CONFMEMBER_H
#define TVQ_CONFMEMBER_H

#include <grp.h>

#include "kernel/modules/util/lib.table.h"

struct groupInfoEnt;

/* Adds the names of memberTab (in the table's walk order) to grp's member
 * list after the checks of the member type (USER_GRP, HOST_GRP, HPART_GRP)
 * and of checkOpts (the reader options word); names that fail a check are
 * logged and dropped (tvqerrno TVQE_CONF_WARNING).  removal, when given, is a
 * word list of the caller that loses the names that failed for lack of
 * memory; for host types it is rebuilt at the end.  "allremote" always
 * precedes "all".  1, or 0 with tvqerrno TVQE_NO_MEM when memory ran out
 * (names added so far stay). */
int addMember(struct groupInfoEnt *grp, hTab *memberTab, int type, const char *fname, int lineNum,
              const char *section, int checkOpts, int allFlag, char **removal);
/* Adds the members of one GROUP_MEMBER value (see addMember); allremote
 * set, or exclResult -3, keeps only the keywords.  0, or -1 when memory ran
 * out. */
int handleMemberAdd(struct groupInfoEnt *grp, const char *value, const char *fname, int *lineNum, int type,
                    int checkOpts, int allremote, int exclResult);

/* The UNIX group entry of that name from a cache of the whole group
 * database (entries of one name merged), else asked of the system; NULL
 * when there is none. */
struct group *mygetgrnam(const char *name);
/* Frees the UNIX group cache (the next mygetgrnam builds it again). */
void freeUnixGrpCache(void);
/* A new user group from a UNIX group (named name, or the UNIX group's own
 * name when NULL) holding its members that are known users; NULL when the
 * table is full, memory ran out, or no member is a known user. */
struct groupInfoEnt *addUnixGrp(struct group *gr, const char *name, const char *fname, int lineNum,
                                const char *section, int beforeLast);
struct group *copyUnixGrp(const struct group *gr);
void freeUnixGrp(struct group *gr);

/* The flat member list of a group (type USER_GRP, or any other type for
 * hosts, where host partitions count too): an owned array of owned strings
 * with *count entries.  A name that is no group gives itself; a group that
 * reaches "all" gives ("all"); a group without members gives NULL with
 * *count unchanged.  A group met again inside its own expansion is not
 * expanded twice.  NULL with tvqerrno TVQE_NO_MEM when memory runs out. */
char **expandGrp(const char *name, int *count, int type);
/* 1 when name is a member of grp or of a group inside it, 2 for a cluster
 * name covered by "allremote" (hosts), else 0. */
int isInGrp(const char *name, struct groupInfoEnt *grp, int type, int allFlag);
/* 1 when a '~' word of text excludes the host. */
int excludeByConf(const char *text, const char *host);
/* 1 when the word reaches "all" through its groups, 0 when not, -1 for a
 * group cycle; visited holds the groups on the current path. */
int isAllInGroupField(const char *word, int type, hTab *visited);
/* 1 when the text holds "*", is made of '~' words only, or reaches such a
 * text through its groups; 0 when not; -1 for a group cycle. */
int isAsteriskAllInGroupField(const char *text, int type, hTab *visited);
/* 1 when the text reaches "allremote" through host groups (type HOST_GRP
 * only), else 0. */
int searchAllRemoteInGroup(const char *text, int type);

#endif
