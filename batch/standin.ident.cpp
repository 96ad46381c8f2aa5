/* Stand-ins of the user identity unit; see standin.ident.h. */
#include "batch/standin.ident.h"

#include <pwd.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"

namespace tvqStandin {

int getTAVUser_(char *tavUserName, unsigned int size) {
    struct passwd *pw = getpwuid(getuid());
    if (!pw || strlen(pw->pw_name) + 1 > size) {
        tqerrno = TQE_BADUSER;
        return -1;
    }
    snprintf(tavUserName, size, "%s", pw->pw_name);
    return 0;
}

int getAuth_(struct tavAuth *auth, char *, xcredparams *) {
    auth->uid = (int)getuid();
    if (getTAVUser_(auth->tavUserName, TAV_USERNAME_LEN) < 0) return -1;
    auth->gid = (int)getgid();
    const char *method = genParams_[TAV_AUTH].paramValue;
    if (method && strcmp(method, "xcred") == 0) {
        tqerrno = TQE_EXTERNAL_AUTH;
        return -1;
    }
    if (method && strcmp(method, "ident") == 0)
        auth->kind = CLIENT_IDENT;
    else if (method && strcasecmp(method, "none") == 0)
        auth->kind = CLIENT_NONE;
    else
        auth->kind = CLIENT_SETUID;
    return 0;
}

} // namespace tvqStandin
