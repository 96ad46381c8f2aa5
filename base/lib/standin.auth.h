/* Temporary copy of the authentication record and the counted byte block of
 * the shared record codecs (lib.xdr.h); delete it when that header is merged
 * and include it instead. */
#ifndef TQ_STANDIN_AUTH_H
#define TQ_STANDIN_AUTH_H

#define TAV_USERNAME_LEN 40

enum authKind {
    CLIENT_SETUID = 0,
    CLIENT_IDENT = 1,
    CLIENT_DCE = 2,
    CLIENT_XCRED = 3,
    CLIENT_INTERNAL = 4,
    CLIENT_NONE = 5
};

struct lenData {
    int len;
    char *data;
};

struct tavAuth {
    int uid;
    int gid;
    char tavUserName[TAV_USERNAME_LEN + 1];
    enum authKind kind;
    union authBody {
        int filler;
        struct lenData authToken;
        struct {
            int len;
            char *data;
        } xcred;
    } k;
    int options;
};

#endif
