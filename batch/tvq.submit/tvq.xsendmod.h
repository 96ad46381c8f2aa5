/* The xsend modify protocol: the files through which the site's xsend
 * programs change a submission after xsendall has run.
 *
 *  - The option modify file ($TVQ_SUB_MODIFY_FILE): lines name=value, each
 *    name a row of jobSubReqParams, applied to the submission record by
 *    xsendModifyJobOption; TVQ_SUB_OTHER_FILES lines rewrite the file
 *    transfer list (processXFReq).
 *  - The environment modify file ($TVQ_SUB_MODIFY_ENVFILE): lines
 *    name=value put into the process environment by xsendModifyEnv.
 *
 * Both files live in the library's temporary directory under names built
 * from the process ID, the real user ID and the local host name.  They are
 * read only when they are regular files owned by the real user (opened
 * without following a symbolic link) and deleted after reading; any other
 * file under that name is left alone and treated as absent. */
#ifndef TVQ_XSENDMOD_H
#define TVQ_XSENDMOD_H

#include "batch/tvq.submit/tvq.submit.h"
#include "base/lib/list.h"

/* Size of a modify-file path buffer. */
#define TVQ_XSEND_PATH_LEN 4096

/* Fills buf (TVQ_XSEND_PATH_LEN bytes) with the path of the option modify
 * file (env 0) or of the environment modify file (env 1). */
void xsendModifyFilePath_(char *buf, int env);
/* Opens a modify file for reading when it is a regular file owned by the
 * real user; null otherwise (no file, a link, another owner). */
FILE *openXsendModifyFile_(const char *path);

/* Value recognisers of the modify files.  1 or 0. */
int checkEmptyString(const char *s);    /* nothing or blanks only */
int stringIsDigitNumber(const char *s); /* blanks, 0 or digits not starting with 0, blanks */
int stringIsToken(const char *s, const char *token);
/* The text between two double quotes (blanks around allowed, none inside);
 * null when the value has another form.  A library buffer that the next
 * call of the same routine releases. */
char *extractStringValue(const char *s);
/* The text between the first and the last double quote (inner quotes
 * allowed); null when the value has another form or the text is empty.
 * Same buffer rule. */
char *extractStringValue2(const char *s);
/* A command with a newline wrapped into the here-document that writes it to
 * a file and runs that file; a command without one comes back as a copy.
 * Same buffer rule; null for null or when memory runs out. */
char *wrapCommandLine(const char *command);

/* Clear bits of the option word kept as decimal text under a key (options6
 * is key 1088; clrbit4options5 uses key 1045).  0; -1 for a null list
 * address. */
int clrbit4key(submit_ext **ext, unsigned bits, int key);
int clrbit4options5(submit_ext **ext, unsigned bits);

/* Mode words of xsendModifyJobOption. */
#define XSEND_MODE_OWNED 0x1 /* the record owns its strings */
#define XSEND_MODE_SWITCH 2  /* queue-switch mode */

/* Applies the option modify file to the record and deletes the file; every
 * refused line is logged at warning level and changes nothing.  Always
 * compacts the file transfer list. */
void xsendModifyJobOption(struct submit *req, int mode);
/* xsendModifyJobOption with mode 0, then xsendModifyEnv with the record. */
void modifyJobInformation(struct submit *req);

/* One TVQ_SUB_OTHER_FILES line: 0 applied or dropped with a warning, -1
 * refused as bad. */
int processXFReq(const char *name, const char *value, struct submit *req);
/* Moves the transfer entries with a flag word to the front, keeping their
 * order, and counts them in nxf. */
void compactXFReq(struct submit *req);

/* Entry of the name list of xsendModifyEnv. */
struct xsendEnvEntry {
    LIST_ENTRY_T links;
    char *name;
};
/* Puts the variables of the environment modify file into the process
 * environment and deletes the file.  With names, a list "xsend envs" of the
 * variable names (in file order) is created there first, also when there is
 * no file; with req, four variables are copied into extension keys. */
void xsendModifyEnv(LIST_T **names, struct submit *req);

#endif
