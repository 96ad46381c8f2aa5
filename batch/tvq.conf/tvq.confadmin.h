/* Group administrators: the GROUP_ADMIN entries of a group, each a user or
 * user group optionally followed by its rights, "name[full,usershares]". */
#ifndef TVQ_CONFADMIN_H
#define TVQ_CONFADMIN_H

struct groupInfoEnt;

/* The rights an administrator may be given. */
#define ADMIN_RIGHT_USERSHARES 1
#define ADMIN_RIGHT_FULL 2

struct adminRight {
    int code;
    const char *name;
};
/* Ends with a row whose code is 0. */
extern const struct adminRight adminRights[];

/* Longest administrator name. */
#define ADMIN_MAX_NAME 511

/* Checks one entry and appends it to grp->groupAdmin (the entry as written,
 * or its name alone when a right was refused).  With live 0 complaints are
 * logged with fname and lineNum (tvqerrno TVQE_CONF_WARNING); with live set
 * they go to msg (tvqerrno TVQE_LIC_REJECTED).  1 when appended, or in live
 * mode when the group names itself acceptably; 0 when refused, or with
 * tvqerrno TVQE_NO_MEM when memory ran out. */
int tvq_addAdminMember(struct groupInfoEnt *grp, const char *entry, const char *fname, int lineNum, int live,
                       char *msg);

#endif
