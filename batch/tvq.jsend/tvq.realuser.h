/* Files a user names on the submission command: the command may run with
 * other effective rights than the user who submits, so such a file is
 * opened with the real user's rights and never with the command's own. */
#ifndef TVQ_REALUSER_H
#define TVQ_REALUSER_H

#include <stdio.h>
#include <sys/types.h>

/* fopen(path, "r") with the real user and group IDs as effective ones for
 * the duration of the call; errno is that of the open.  Null on failure.
 * A process that cannot get its rights back ends with status 255. */
FILE *openAsRealUser(const char *path);

/* open(path, flags, mode) in the same way: a descriptor, or -1 with the
 * open's errno. */
int openFdAsRealUser(const char *path, int flags, mode_t mode);

#endif
