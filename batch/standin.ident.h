/* Temporary stand-ins for the user identity unit of the base library
 * (getTAVUser_, getAuth_ and the xcredparams record of lib.id.h and
 * lib.xcred.h); replaced by those when the identity unit lands, and this
 * file and standin.ident.cpp then go away.  They live in their own
 * namespace so they never collide with the real unit. */
#ifndef TVQ_STANDIN_IDENT_H
#define TVQ_STANDIN_IDENT_H

#include "base/lib/lib.xdr.h"

namespace tvqStandin {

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

/* The account name of the real user ID (no site mapping): 0, or -1 with
 * tqerrno 29. */
int getTAVUser_(char *tavUserName, unsigned int size);
/* uid, gid, tavUserName and kind by TAV_AUTH.  It cannot run xcred: for
 * "xcred" it fails with tqerrno 79. */
int getAuth_(struct tavAuth *auth, char *host, xcredparams *params);

} // namespace tvqStandin

#endif
