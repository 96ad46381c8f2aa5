/* The name-service cache daemon's tries.
 *
 * The C library asks the name-service cache daemon first on the first
 * look-up of each database (user, group, host): twice, each time a socket,
 * a connect to the daemon's socket and a close, though no daemon runs on
 * most hosts.  Where the daemon's socket is absent, the databases the
 * commands use are set to the very services the site's name-service
 * configuration names for them, which the C library then asks without the
 * daemon's tries; the answers are the same.  Where the socket is present,
 * where the configuration cannot be read, or where its line for a database
 * is missing, repeated or not plain, that database is left as the C library
 * sets it up. */
#ifndef TQ_LIB_NSSCACHE_H
#define TQ_LIB_NSSCACHE_H

#include <stddef.h>

#define TQ_NSCD_SOCKET "/var/run/nscd/socket"
#define TQ_NSSWITCH_CONF "/etc/nsswitch.conf"

/* Once per process, before its first look-up of a user, group or host. */
void skipAbsentNameCache_(void);

/* The same with the socket and configuration paths given; every call acts.
 * Returns how many databases were set, -1 when none was tried (the socket
 * is present, or the configuration cannot be read). */
int skipAbsentNameCacheAt_(const char *socketPath, const char *confPath);

/* The services of database db in configuration text (size bytes, need not
 * end in a NUL), copied into line (size lineSize) without the name, the
 * colon and the surrounding blanks.  1 when the text names the database
 * once, on a plain line (no comment on it, services named, and it fits);
 * 0 otherwise. */
int nssServiceLine_(const char *text, size_t size, const char *db, char *line, size_t lineSize);

#endif
