/* Share lists of fair-share configuration: "[name, share] [name, share]"
 * as USER_SHARES of a user group or a host partition and the user shares of
 * a queue's FAIRSHARE, checked by the live reconfiguration with the same
 * parser. */
#ifndef TVQ_CONFSHARES_H
#define TVQ_CONFSHARES_H

struct groupInfoEnt;

/* Option bits of tvq_parseShares besides the reader options word. */
#define SHARES_EXPAND 0x2           /* UNIX groups become user groups; "name@" expands */
#define SHARES_CHECK 0x20           /* the first complaint ends the parse with -1 */
#define SHARES_TEST_ONLY 0x40       /* entries are tested, not stored */
#define SHARES_ALLOW_OTHERS 0x80    /* a lone "others" entry is accepted */
#define SHARES_EMPTY_IS_ERROR 0x100 /* an empty list is a complaint for the live reply */
#define SHARES_QUIET_EMPTY 0x200    /* an empty list is not logged */
#define SHARES_LOOSE 0x400          /* "others"/"default" may repeat; a stray '@' stays */
#define SHARES_QUIET_UNKNOWN 0x800  /* names no lookup knows are not reported */

/* Longest name of a share entry. */
#define SHARES_MAX_NAME 511
/* Longest share. */
#define SHARES_MAX_VALUE 2147483646

/* Set to 1 when an empty list gave the default entry; callers clear it. */
extern int defaultShareAcct;

/* Parses a share list into *names (owned array of owned names) and *shares
 * (owned array) of the returned count; both NULL when the count is 0.  Any
 * non-zero options word turns the name lookups on (users, user groups, UNIX
 * groups).  Complaints are logged under fname, section (the text after the
 * file name, such as " UserGroup") and *lineNum; with msg the complaints a
 * user of the live reconfiguration needs also go there.  -1 with tvqerrno
 * TVQE_NO_MEM when memory ran out, or with tvqerrno TVQE_CONF_WARNING when
 * check mode refused the list; no arrays then. */
int tvq_parseShares(const char *text, const char *fname, int *lineNum, char ***names, int **shares,
                    const char *section, char *msg, int options);

/* Parses text and stores its entries in grp->userShares.  1; 0 when memory
 * ran out (tvqerrno TVQE_NO_MEM), when the list names grp itself (tvqerrno
 * TVQE_CONF_WARNING, no shares kept), or when check mode refused it. */
int doUserShares_ex(struct groupInfoEnt *grp, const char *text, const char *fname, int *lineNum, int options);
int doUserShares(struct groupInfoEnt *grp, const char *text, int *lineNum, int options);

#endif
