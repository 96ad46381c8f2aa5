/* Small pieces around the run of the xsend programs: preparing a run, the
 * one-line escaped form of the job command, the requested-xsend list of the
 * -a option, the queue-switch option check, the text form of a job array
 * ID and the snapshot of the process environment. */
#ifndef TVQ_XSENDSEL_H
#define TVQ_XSENDSEL_H

#include "base/lib/list.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "kernel/modules/util/lib.table.h"

/* Set to 1 when makeCleanToRunXsend has exported the two modify-file
 * paths; the submission entry point clears them. */
extern int isSetModifyFile;
extern int isSetModifyEnvFile;
/* The last accepted queue-switch option value, or null. */
extern char *additionXshiftInfo;

/* Exports TVQ_SUB_MODIFY_FILE, TVQ_SUB_MODIFY_ENVFILE and TVQ_SUB_POST=N,
 * and sees that stale modify files are gone before a site program can
 * write them: in a pack call it removes them now; outside one, their
 * removal waits for the first site program to run (or for
 * xsendRemoveStaleModifyFiles), so a submission that runs none neither
 * removes nor reads them. */
void makeCleanToRunXsend(void);
/* 1 when no site program has run since makeCleanToRunXsend, so the modify
 * files can hold nothing of this submission: outside a pack while their
 * removal waits, in the current pack call when it found both gone.
 * Reading them is skipped. */
int xsendModifyFilesGone(void);
/* Called before anything runs a site program that may write the modify
 * files: a removal still waiting is done first. */
void xsendModifyFilesMayExist(void);
/* Does a removal still waiting, before a child that may run a site
 * program on its own is started. */
void xsendRemoveStaleModifyFiles(void);

/* The command as one line (a wrapped script unwrapped, its lines joined by
 * ";"), in a buffer the next call releases; null (tvqerrno TVQE_NO_MEM)
 * when memory runs out. */
char *unwrapCommandLine(const char *command);
/* A backslash before every backquote, double quote, backslash and dollar
 * sign, in a buffer the next call releases; a null or empty text comes
 * back as given; null when memory runs out. */
char *addBackSlashs(const char *text);

/* One program of the requested-xsend list. */
typedef struct xsendListEntry {
    LIST_ENTRY_T links;
    char *name;
    char *quotedArgs; /* arguments in shell single-quote form, or null */
    char *rawArgs;    /* the text between the parentheses, or null */
} xsendListEntry;

/* Results of parseXsendNameAndArgs. */
enum {
    XSEND_PARSE_OK = 0,
    XSEND_PARSE_PAREN = 1,  /* parentheses do not match */
    XSEND_PARSE_NONAME = 2, /* an argument list with no program name */
    XSEND_PARSE_NARGS = 3,  /* more than XSEND_MAX_ARGS arguments */
    XSEND_PARSE_ARGLEN = 4, /* an argument longer than XSEND_MAX_ARGLEN */
    XSEND_PARSE_NOMEM = 5   /* errMsg says which call failed */
};
#define XSEND_MAX_ARGS 128
#define XSEND_MAX_ARGLEN 1024

/* Parses an -a value ("name(arg, ...) name ..."); with list, the new list
 * is stored there on success.  Without list only the syntax is checked. */
int parseXsendNameAndArgs(const char *text, LIST_T **list);
/* Appends the argument (len characters at most) in shell single-quote form
 * to prev (released) with one blank between; null when memory runs out. */
char *catenateXsendArguments(char *prev, const char *arg, int len);
xsendListEntry *findXsend(LIST_T *list, const char *name);
void freeXsendNode(xsendListEntry *entry);
void freeXsendList(LIST_T *list);
/* 0 accepted (kept in additionXshiftInfo and exported as
 * TVQ_SWITCH_ADDITIONAL), -1 refused with a message (no newline) into *msg,
 * a buffer of at least XSHIFT_MSG_LEN bytes, else on standard error. */
#define XSHIFT_MSG_LEN 1024
int parseXshiftNameAndArgs(const char *text, char **msg);

/* "1234[1-10:2, 15]": a new text the caller frees; null for null or when
 * memory runs out. */
char *cmd_jobArray2Str(const struct jobArrayID *id);

/* Fills the table from the process environment, name to value, the first
 * value of a name kept.  0; -1 for a null table or when memory runs out. */
int saveProcessEnvVars(hTab *table);
/* The same over the entries given (null-terminated) instead of environ. */
int saveEnvVarsOf(hTab *table, char *const *entries);

#endif
