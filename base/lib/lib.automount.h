/* File operations that know about automounted directories: a path valid
 * on the submission host may be reachable elsewhere only under the
 * automounter's tree of the host that owns the file (tqAmNetDir_ followed
 * by the host's name), or may still carry the legacy "/tmp_mnt" prefix.
 * Each wrapper retries a failing absolute path under that tree as
 * TAV_AM_OPTIONS allows: "AMNEVER" never, "AMFIRST" before the plain path.
 * The host is an address list whose canonical name is the file's host.
 *
 * The wrappers return what the underlying call returns and leave errno as
 * the last attempt set it; a path longer than chosenPath fails with
 * ENAMETOOLONG and a null path with EFAULT.  Every wrapper but myrename_
 * leaves the path of its last attempt in chosenPath. */
#ifndef TQ_LIB_AUTOMOUNT_H
#define TQ_LIB_AUTOMOUNT_H

#include <netdb.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

#define AM_PATH_LEN 4608
#define AM_HOSTNAME_LEN 64

/* The automounter's tree; a variable so that tests can point it at a
 * scratch directory. */
extern const char *tqAmNetDir_;
extern char chosenPath[AM_PATH_LEN];

int myopen_(char *path, int flags, int mode, struct addrinfo *host);
FILE *myfopen_(char *path, char *type, struct addrinfo *host);
int mystat_(char *path, struct stat *buf, struct addrinfo *host);
int mychmod_(char *path, mode_t mode, struct addrinfo *host);
int mymkdir_(char *path, mode_t mode, struct addrinfo *host);
/* 1 when the plain path was unlinked at once (or no automounter prefix
 * could be had), 0 when the prefixed path was, -1 on failure. */
int myunlink_(char *path, struct addrinfo *host, int doMount);
int myrename_(char *from, char *to, struct addrinfo *host);
/* Returns only when nothing could be executed. */
int myexecv_(char *path, char **argv, struct addrinfo *host);
int mychdir_(char *path, struct addrinfo *host);
/* The host's automounter prefix (tree + name) in a buffer of the process,
 * after changing into it made the automounter mount it; null when neither
 * the short nor the full name can be entered. */
char *mountNet_(struct addrinfo *host);
/* Enumeration callback of the NIS map read: adds each key but "/-" to the
 * mount-point table; a status other than success stops the enumeration. */
int putin_(int status, char *key, int keylen, char *val, int vallen, char *data);

#endif
