/* Exact-length reads and writes, waits with time-outs, and connect/accept
 * wrappers: the lowest layer of message I/O on a descriptor. */
#ifndef TQ_LIB_FIXIO_H
#define TQ_LIB_FIXIO_H

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

/* Event bits of fd_select (in: asked; out: what occurred). */
#define FD_SELECT_READ 1
#define FD_SELECT_WRITE 2
#define FD_SELECT_EXCEPT 4 /* on output also error or hang-up */

/* Reads exactly len bytes, blocking: len, or 0 (end of file sets errno
 * ECONNRESET; other errors keep errno; too many reads). */
int b_read_fix(int fd, char *buf, unsigned int len);
/* Writes exactly len bytes, blocking: len, or 0 with tqerrno 7. */
int b_write_fix(int fd, const char *buf, unsigned int len);
/* Exact-length I/O on a non-blocking descriptor within the process I/O
 * time-out (TAV_IO_TIMEOUT seconds, else 2 s) or the one given in ms:
 * len, or 0 (errno ETIMEDOUT when the time ran out). */
int nb_read_fix(int fd, char *buf, unsigned int len);
int nb_read_fix2(int fd, char *buf, unsigned int len, int timeoutMs);
int nb_write_fix(int fd, const char *buf, unsigned int len);
int nb_write_fix2(int fd, const char *buf, unsigned int len, int timeoutMs);
/* Exact-length recv, waiting for readability before each one; all waits
 * together last at most the given seconds.  len or 0. */
int nb_read_timeout(int s, char *buf, int len, int seconds);

/* Waits for the events in *events (NULL timeout: no limit); the number of
 * ready descriptors, 0 on time-out, -1 on failure.  Descriptors of 1024 and
 * above are waited on with poll, in whole seconds. */
int fd_select(int fd, int *events, struct timeval *timeout);
/* fd_select for readability only. */
int rd_select_(int fd, struct timeval *timeout);
/* 0 when readable within the seconds (0: no limit); -1 with tqerrno 12 on
 * time-out or 71 when the wait fails. */
int detectTimeout_(int s, int seconds);

/* Connects a non-blocking socket and waits (negative seconds: no limit). */
int nb_connect(int s, const struct sockaddr *addr, socklen_t len, int seconds);
/* Blocking connect cut by an alarm after the seconds (0: no alarm).  The
 * SIGALRM action, signal mask, pending alarm and interval timer are put back
 * afterwards.  0, or -1 with errno (ETIMEDOUT when the alarm cut it).  Not
 * for threaded use. */
int b_connect_(int s, const struct sockaddr *addr, socklen_t len, unsigned int seconds);
/* accept with signals blocked; the caller's length is not updated. */
int b_accept_(int s, struct sockaddr *addr, socklen_t *lenp);

/* Blocks every signal but sig (when not 0) and SIGHUP, SIGINT, SIGQUIT,
 * SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM. */
int blockSigs_(int sig, sigset_t *newMask, sigset_t *oldMask);
void unblocksig(int sig);
/* SIGALRM handler of b_connect_: does nothing, so connect is interrupted. */
void alarmer_(int sig);

#endif
