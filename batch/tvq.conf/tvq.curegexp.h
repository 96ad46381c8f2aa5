/* Compute-unit member lists with patterns (host*, host[1-8]) and '~'
 * exclusions, rewritten into the members the unit really gets.
 *
 * A unit's exclusion text is its configured member list (configMembers),
 * whose '~' words name hosts, host groups or partitions to leave out; its
 * exclude pattern (negRegExp) covers the '~' patterns.  Output lists are
 * heap texts of names each followed by one blank, grown through a
 * capacity and a length the caller keeps. */
#ifndef TVQ_CUREGEXP_H
#define TVQ_CUREGEXP_H

struct groupInfoEnt;
struct hostInfoEnt;

/* Rewrites *memberList of unit cu (*memberList is replaced, the record's
 * patterns and GRP_OPT_REGEXP set).  0 when nothing needed rewriting or it
 * was rewritten; a refusal code of the compute-unit checks when the unit is
 * to be dropped (warned, except -15 for a higher type before any unit is
 * registered); -1 when memory runs out. */
int checkCU_memberRegExp(char **memberList, struct groupInfoEnt *cu, const char *fname, int lineNum,
                         struct hostInfoEnt **hostList, int numHosts, struct groupInfoEnt **hgList,
                         int numHgroups);
/* 1 when name is excluded for cu, or names a group holding an excluded
 * member; 0 otherwise; negative when a group cannot be expanded. */
int hasCU_aMemberWithNegExp(struct groupInfoEnt *cu, const char *name);
int hasCU_aGroupWithNegExp(struct groupInfoEnt *cu, struct groupInfoEnt *grp);
/* Appends the members of the group name (or grp) that are not excluded,
 * each through the member check; 0, the first refusal code with the
 * offending name in *bad (heap copy), or -1 when memory runs out. */
int expandCU_aMemberWithoutNegExp(struct groupInfoEnt *cu, const char *name, char **out, int *cap, int *len,
                                  char **bad);
int expandCU_aGroupWithoutNegExp(struct groupInfoEnt *cu, struct groupInfoEnt *grp, char **out, int *cap,
                                 int *len, char **bad);

#endif
