/* Temporary stand-in for the user identity mapping's lookup of a cluster
 * user name by numeric user ID (lib.id.h replaces this header and
 * standin.useruid.cpp).  The stand-in maps no ID: it always fails. */
#ifndef TQ_STANDIN_USERUID_H
#define TQ_STANDIN_USERUID_H

#include <sys/types.h>

/* 0 with the name in the buffer; non-zero when the ID has no user. */
int getTAVUserByUid_(uid_t uid, char *tavUserName, unsigned int size);

#endif
