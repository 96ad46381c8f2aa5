/* Opening user-named files with the real user's rights. */
#include "batch/tvq.jsend/tvq.realuser.h"

#include <errno.h>
#include <unistd.h>

FILE *openAsRealUser(const char *path) {
    uid_t euid = geteuid();
    gid_t egid = getegid();
    bool drop = euid != getuid() || egid != getgid();
    if (drop) {
        if (setegid(getgid()) != 0) return nullptr;
        if (seteuid(getuid()) != 0) {
            if (setegid(egid) != 0) _exit(255);
            return nullptr;
        }
    }
    FILE *fp = fopen(path, "r");
    int saved = errno;
    if (drop) {
        /* Failing to get the rights back would leave the process in an
         * unknown state. */
        if (seteuid(euid) != 0 || setegid(egid) != 0) _exit(255);
    }
    errno = saved;
    return fp;
}
