/* The environment a job receives.  Without -env the job takes the whole
 * environment of the submitting process; with it, processEnvVarRequest
 * builds processEnvVarTable from the option's value:
 *   none                      only what the submission or the xsend
 *                             programs added or changed, and the variables
 *                             the programs set themselves;
 *   all, name=value, ~name    the whole environment with the items applied;
 *   name, name=value          as none, plus each named variable (which must
 *                             exist) and each value set.
 * Items are separated by commas (not inside single quotes); names that the
 * xsend environment modify file sets win over the user's items. */
#ifndef TVQ_SUBENV_H
#define TVQ_SUBENV_H

#include "base/lib/list.h"
#include "kernel/modules/util/lib.table.h"

/* The environment when the submission began (filled by the entry point). */
extern hTab subEnvVarTable;
/* The entry point's snapshot of the environment: kept as its texts, and
 * made into subEnvVarTable only when an -env request reads it (most
 * submissions never do).  0; -1 with tvqerrno TVQE_NO_MEM. */
int snapshotSubEnv(void);
/* subEnvVarTable made from a kept snapshot, if one waits.  0; -1 with
 * tvqerrno TVQE_NO_MEM (the table is then left empty). */
int subEnvSnapshotTable(void);
/* Releases the kept snapshot and subEnvVarTable. */
void dropSubEnvSnapshot(void);
/* The job environment built by processEnvVarRequest. */
extern hTab processEnvVarTable;
/* Names the xsend environment modify file sets, null-terminated, or null. */
extern char **savedXsendEnvs;

/* Operations of an -env item. */
enum {
    ENV_OP_PASS = 1,   /* name */
    ENV_OP_REMOVE = 2, /* ~name */
    ENV_OP_SET = 4,    /* name=value */
    ENV_OP_BAD = 6     /* ~name=value */
};
#define ENV_FLAG_NONE 0x1
#define ENV_FLAG_ALL 0x2

struct envItem {
    int operation;
    int valid;   /* 0 when an xsend setting overrides the item */
    char *name;  /* points into varsInfo.text */
    char *value; /* points into varsInfo.text, or null */
};

struct varsInfo {
    char *text; /* the owned copy of the option value */
    int flags;
    int count;
    struct envItem *items;
};

/* 0 with processEnvVarTable ready; -1 with tvqerrno TVQE_BAD_ENV_SYNTAX (bad
 * syntax) or TVQE_NO_MEM. */
int processEnvVarRequest(const char *value);
int getAllEnvNameValue(char *text, struct varsInfo *info);
int checkEnvParamValidation(struct varsInfo *info);

/* Records the names of the environment modify file.  0; -1 (tvqerrno
 * TVQE_NO_MEM) after clearing the array. */
int saveXsendEnvContent(void);
/* Releases savedXsendEnvs; with names, also unsets each listed variable and
 * destroys the list (the address is set to null). */
void clearXsendEnvs(LIST_T **names);
/* 1 for a variable the programs set themselves (any letter case). */
int isVarSetInProgram(const char *name);

/* Splits text in place at every separator outside single quotes: a new
 * null-terminated array of the non-empty pieces (the caller frees the
 * array, not the pieces); null with *count 0 on any failure. */
char **splitString(char *text, char sep, int *count);
/* The text without leading blanks, trailing blanks cut in place; null for a
 * null, empty or all-blank text. */
char *trimString(char *text);
/* Trims every string, moves the non-empty ones to the front and counts
 * them; -1 for a null array. */
int trimAllStrings(char **array, int *count);

#endif
