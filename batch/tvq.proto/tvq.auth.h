/* The authentication record behind the header of every batch request. */
#ifndef TVQ_AUTH_H
#define TVQ_AUTH_H

#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xcred.h"
#include "base/lib/lib.afs.h"

/* Fills auth (and empties the AFS token list of a submission request) for the
 * master batch daemon (host null) or the batch daemon of host, with an xcred
 * credential when TAV_AUTH names it.  tokens and params may be null.  0, or
 * -1 with tvqerrno TVQE_INTERNAL, TVQE_TQ_CALL or TVQE_NO_MEM. */
int authTicketTokens_(struct tavAuth *auth, struct afsTokens *tokens, char *host, xcredparams *params);
/* The user only (kind CLIENT_SETUID): 0, or -1 with tvqerrno TVQE_TQ_CALL. */
int authWithoutXcred_(struct tavAuth *auth);
/* The authentication of a query command: authTicketTokens_ (no tokens,
 * host or xcred parameters) when TAV_AUTH_QUERY_COMMANDS is "y" in any
 * case, else authWithoutXcred_.  0, or -1 with tvqerrno set. */
int authQueryCommand_(struct tavAuth *auth);
/* Releases the credential data an authentication routine allocated. */
void freeAuthCredential_(struct tavAuth *auth);
/* Holds a filled record's credential data until the scope ends. */
struct tavAuthCredentialHolder {
    struct tavAuth *auth;
    ~tavAuthCredentialHolder() { freeAuthCredential_(auth); }
};
/* Stores a copy of the internal key (null changes nothing). */
void _setInternalKey(const char *key);

/* The CPU factor of a host (isHost 1) or a host model, in storage of the
 * load information client.  Waits for a daemon that does not answer,
 * saying so on the standard error every connect time-out; any other
 * failure gives null with tvqerrno TVQE_TQ_CALL. */
float *getCpuFactor(const char *name, int isHost);

/* Credential look-up, through a pointer so that tests can watch what it is
 * given; starts as the real function. */
extern int (*tvqGetAuth_)(struct tavAuth *auth, char *host, xcredparams *params);

#endif
