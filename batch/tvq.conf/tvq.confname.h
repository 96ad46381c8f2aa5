/* Name tests and member cells that the users, hosts and queue readers and
 * the group machinery share. */
#ifndef TVQ_CONFNAME_H
#define TVQ_CONFNAME_H

struct groupInfoEnt;

/* 1 for "allremote", and for user@cluster where cluster is a known cluster
 * (sConf) other than the local one (cConf); else 0. */
int checkClusterName(const char *name);
int limit_checkClusterName(const char *name);
/* Whether name is a direct member of grp: 1 member, 2 covered by
 * "allremote", 0 not.  userFlag compares exactly, else as host names;
 * allFlag makes a member list of exactly "all" hold every name. */
int isInGrp2(const char *name, struct groupInfoEnt *grp, int userFlag, int allFlag);

/* A member list entry: a name and an optional preference, kept in one
 * heap text (name, NUL, preference); free the cell by freeing name. */
struct memberCell {
    char *name;
    char *pref; /* points into the text after the name, NULL when none */
};
/* Fills the cell from first and second (NULL: no preference); the size of
 * the allocated text, or 0 with tqerrno 23. */
int fillCell(struct memberCell *cell, const char *first, const char *second);
/* 1 when word ends in the first-execution-host mark '!', which is removed;
 * *flag becomes 0 when the word holds '@' or names a batch host, and is left
 * alone otherwise.  0 for any other word (left unchanged). */
int chkFirstHost(char *word, int *flag);

#endif
