/* AFS tokens carried by submissions and remote connections.
 *
 * A token blob keeps the layout the system's AFS token interface returns,
 * in native byte order: int n, the secret token (n bytes), int 24 (the
 * clear token length), ticket handle, 8-byte handshake key, the user's id
 * in the cell, start time, end time, primary-cell flag (ints), then the
 * zero-terminated cell name.  The secret token itself never travels: a
 * decoded blob holds zeros in its place. */
#ifndef TQ_LIB_AFS_H
#define TQ_LIB_AFS_H

#include "base/lib/lib.xdr.h"

struct afsToken {
    int len;            /* bytes of data */
    char *data;         /* the token blob */
    struct lenData enc; /* a second byte block that travels with it */
};

struct afsTokens {
    int num;
    struct afsToken *tok;
};

#define AFS_CLEAR_TOKEN_LEN 24
#define AFS_HANDSHAKE_KEY_LEN 8
#define AFS_CELLNAME_MAX 512
/* The largest blob a decoder accepts. */
#define AFS_TOKEN_MAX_LEN 65536

bool_t xdr_afsToken(XDR *xdrs, struct afsToken *tok, TAVHeader *hdr);
/* num, then each token as a length-counted element. */
bool_t xdr_afsTokens(XDR *xdrs, struct afsTokens *tokens, TAVHeader *hdr);
/* 32 per token plus its two byte blocks; 0 for null. */
int xdrsize_afsTokens(const struct afsTokens *tokens);
void freeAFSTokens_(struct afsTokens *tokens);

#endif
