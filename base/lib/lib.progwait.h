/* Bounded waits on the site programs the library starts (xcred, xsendall,
 * xsend, xprep, xmembers): a program that never ends or never answers must
 * not hang the command.  Every read, write and wait on such a child runs
 * against one deadline; when it passes, the child is killed and reaped and
 * the caller fails with tqerrno TQE_TIME_OUT. */
#ifndef TQ_LIB_PROGWAIT_H
#define TQ_LIB_PROGWAIT_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

/* The bound when no time-out key governs the request a program serves. */
#define TQ_SITEPROG_TIMEOUT 600

/* The bound in seconds a site program gets from now on; a value of 0 or
 * less restores TQ_SITEPROG_TIMEOUT.  Returns the previous bound, so that a
 * caller serving a request with its own time-out can put it back. */
int setSiteProgTimeout_(int seconds);
int getSiteProgTimeout_(void);

/* A point in time (monotonic milliseconds) the given seconds from now. */
int64_t progDeadline_(int seconds);
/* Reads at most len bytes before the deadline: the count, 0 at end of
 * file, -1 on failure (errno), -2 when the deadline passed. */
ssize_t progRead_(int fd, char *buf, size_t len, int64_t deadline);
/* Writes all len bytes before the deadline: len, -1 on failure (errno;
 * EPIPE does not raise SIGPIPE), -2 when the deadline passed. */
ssize_t progWrite_(int fd, const char *buf, size_t len, int64_t deadline);
/* Waits for the child before the deadline: 0 with its status, -1 on
 * failure.  When the deadline passes the child (and, with group set, its
 * process group) is killed with SIGKILL and reaped, and -2 is returned. */
int progReap_(pid_t pid, int *status, int64_t deadline, int group);
/* Kills the child (and its group when asked) with SIGKILL and reaps it. */
void progKill_(pid_t pid, int group);

#endif
