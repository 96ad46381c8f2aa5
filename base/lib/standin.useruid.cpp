/* Temporary stand-in for the user identity mapping (lib.id.h and its source
 * replace this file): no user ID maps to a cluster user name. */
#include "base/lib/standin.useruid.h"

#include "base/lib/lib.error.h"

int getTAVUserByUid_(uid_t, char *tavUserName, unsigned int size) {
    if (tavUserName != nullptr && size > 0) tavUserName[0] = '\0';
    tqerrno = TQE_BADUSER;
    return -1;
}
