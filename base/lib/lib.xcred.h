/* External authentication: the identity part of the authentication record,
 * credentials from the site's program xcred, the engine that runs a program
 * as a user and collects its standard output, and the daemon-side check of
 * a credential against a persistent "xcred -s" server over two pipes. */
#ifndef TQ_LIB_XCRED_H
#define TQ_LIB_XCRED_H

#include <sys/socket.h>

#include "base/lib/lib.xdr.h"

#define XCRED_PROG "xcred"
/* startmode that opens the persistent server without an exchange. */
#define XCRED_NO_DATA "XCRED_NO_DATA"

/* What the caller tells xcred; any field may be NULL. */
typedef struct xcredparams {
    char *client;
    char *server;
    char *startmode;
    char *auxdata;
    char *auxstatus;
    char *auxpass;
    char *chunk;
    char *cluster;
    char *impersonate;
} xcredparams;

/* Fills uid, gid, tavUserName and kind (by TAV_AUTH: "ident" CLIENT_IDENT,
 * "xcred" CLIENT_XCRED with the output of "<dir>/xcred -c host" in k.xcred,
 * "none" in any case CLIENT_NONE, anything else CLIENT_SETUID).  0, or -1
 * with tqerrno TQE_BADUSER or TQE_EXTERNAL_AUTH. */
int getAuth_(struct tavAuth *auth, char *host, xcredparams *params);
/* getEData as the calling user, without group set-up. */
int runEClient_(struct lenData *out, char **argv, xcredparams *params);
/* Runs argv (argv[0] searched in the PATH) as the account behind
 * tavUserName and collects its standard output, NUL-terminated after len
 * bytes (len 0 and data NULL for no output).  With isXmembers 1 a root
 * caller installs the account's supplementary groups.  When
 * TVQ_SUB_ABORT_VALUE is set, an exit with that value or a death by signal
 * fails the run.  The program gets getSiteProgTimeout_() seconds to end;
 * past them it is killed and the run fails with tqerrno TQE_TIME_OUT.  0,
 * or -1 (tqerrno 75, 76, 23, 12 or the mapping's number; unchanged on the
 * abort rule). */
int getEData(struct lenData *out, char **argv, char *tavUserName, int isXmembers, xcredparams *params);
/* Exports the parameters as TAV_XCRED_... variables (NULL does nothing). */
void setXCredEnvVars(xcredparams *params);

/* Daemon side: 0 accepted, -1 refused or failed. */
int verifyXCred_(struct tavAuth *auth, struct sockaddr_storage *from, xcredparams *params);
/* Starts argv as the persistent server (as TAV_XCRED_USER, else a cluster
 * administrator); 0 with its request pipe in *in and reply pipe in *out. */
int createPipes(char **argv, int *in, int *out, xcredparams *params);
/* 0 when nothing is pending on the reply pipe, else -1. */
int areValidPipes(int in, int out);

void ChangeSpace2Escape(char *text); /* blanks to '|' */
void ChangeEscape2Space(char *text); /* '|' to blanks */
char *getTAVAuthKind(void);          /* TAV_AUTH, may be NULL */

#endif
