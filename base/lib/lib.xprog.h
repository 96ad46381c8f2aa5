/* Runners of the site programs of the server directory: xsendall and xsend
 * (submission checks), xprep (run before a job or task with data on its
 * standard input) and xmembers (members of a user or host group).  Each is
 * started by exec of an argument vector, never through a shell. */
#ifndef TQ_LIB_XPROG_H
#define TQ_LIB_XPROG_H

#include "base/lib/lib.xcred.h"

#define XSENDALL_PROG "xsendall"
#define XSEND_PROG "xsend"
#define XPREP_PROG "xprep"
#define XMEMBERS_PROG "xmembers"

/* dir NULL: TAV_SERVERDIR/P without arguments; dir "": P through the PATH
 * with "-r"; otherwise dir/P with "-r".  Runs as the calling user.  0 with
 * the output in out; -1 with tqerrno TQE_XSEND when the program is not
 * there (no extension configured); -2 when it could not run or ended with
 * TVQ_SUB_ABORT_VALUE. */
int runXSendall_(struct lenData *out, char *dir);
int runXsend_(struct lenData *out, char *dir);
/* Runs xprep ("-r": dir/xprep with "-r", or "xprep" through the PATH when
 * dir is empty; other options: TAV_SERVERDIR/xprep) as the sudoers key
 * TAV_XPREP_USER, else as the real user, with data on its standard input.
 * 0 once it ended, whatever its status; -1 with tqerrno TQE_XSEND,
 * TQE_PIPE, TQE_FORK, or TQE_TIME_OUT when it did not end within
 * getSiteProgTimeout_() seconds (it is killed then). */
int runXprep_(char *option, int job, struct lenData *data, char *dir);
/* Output of "TAV_SERVERDIR/xmembers type group" (allocated, caller frees),
 * or NULL (no output, failure; *errmsg, when given, gets an allocated text
 * when the program is not there). */
char *runXMembers_(char *type, char *group, char **errmsg);

#endif
