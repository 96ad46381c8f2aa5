/* Opening user-named files with the real user's rights. */
#include "batch/tvq.jsend/tvq.realuser.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

int openFdAsRealUser(const char *path, int flags, mode_t mode) {
    uid_t euid = geteuid();
    gid_t egid = getegid();
    bool drop = euid != getuid() || egid != getgid();
    if (drop) {
        if (setegid(getgid()) != 0) return -1;
        if (seteuid(getuid()) != 0) {
            if (setegid(egid) != 0) _exit(255);
            return -1;
        }
    }
    int fd = open(path, flags, mode);
    int saved = errno;
    if (drop) {
        /* Failing to get the rights back would leave the process in an
         * unknown state. */
        if (seteuid(euid) != 0 || setegid(egid) != 0) _exit(255);
    }
    errno = saved;
    return fd;
}

FILE *openAsRealUser(const char *path) {
    int fd = openFdAsRealUser(path, O_RDONLY, 0);
    if (fd < 0) return nullptr;
    FILE *fp = fdopen(fd, "r");
    if (fp == nullptr) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return fp;
}
