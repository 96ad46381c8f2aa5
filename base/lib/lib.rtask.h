/* Remote tasks: a command started on another host through the remote
 * execution server, with its standard input and output relayed by the
 * local interactive I/O helper iowell, which the first start launches as
 * a detached process.  The task id returned is the handle of the task
 * table (lib.rex.h) and of the helper's control records (lib.iowell.h).
 *
 * Options of a start (the value sent is the adjusted one):
 *     RTASK_PTY        a pseudo-terminal; dropped when neither standard
 *                      input nor output is a terminal, else the terminal
 *                      settings are sent first
 *     RTASK_PORT       the task listens on a port, read from the reply
 *     RTASK_FORCE_PTY  sets RTASK_PTY (still dropped without a terminal)
 *     RTASK_MSGQ       the task gets a message queue in the task table
 *     RTASK_NEG_TID    when this start launches iowell, the id told to it
 *                      is negated; never sent
 *     RTASK_TTY_ASYNC  terminal settings sent without waiting
 *     RTASK_STDERR     set when TAV_INTERACTIVE_STDERR is "y" */
#ifndef TQ_LIB_RTASK_H
#define TQ_LIB_RTASK_H

#include <stdint.h>

#define RTASK_PTY 0x1
#define RTASK_PORT 0x4
#define RTASK_FORCE_PTY 0x8
#define RTASK_MSGQ 0x10
#define RTASK_NEG_TID 0x40
#define RTASK_TTY_ASYNC 0x80
#define RTASK_STDERR 0x100

#define REX_CWD_LEN 4096

extern int rpid;         /* the last task id given; ids run 1, 2, 3 ... */
extern uint16_t retport; /* iowell's port, network byte order */
extern char rexcwd_[REX_CWD_LEN];
extern int reg_tq_donerex; /* tq_donerex is registered to run at exit */

/* The new task id, or -1 with tqerrno set. */
int tq_rtaske_(char *host, char **argv, int options, char **envp, int reqCode);
int tq_rtaske(char *host, char **argv, int options, char **envp);
int tq_rtask2(char *host, char **argv, int options, char **envp);
/* With a copy of the whole environment. */
int tq_rtask(char *host, char **argv, int options);
/* Null empties it; a directory that does not fit is refused (-1). */
int setRexWd_(char *dir);
/* Job-control handler: tells iowell to stop relaying, then stops. */
void default_tstp_(int sig);
/* A new connection (owned by the caller) to the port of a task started
 * with RTASK_PORT, or -1. */
int tq_conntaskport(int rtid);

#endif
