/* Named exceptions: handlers registered under a name and called by name.
 * A throw is an ordinary call of the handler; there is no unwinding, so the
 * thrower carries on unless the handler ends the process. */
#ifndef TVQ_EXCEPT_H
#define TVQ_EXCEPT_H

typedef void (*tvqExceptHandler)(void *arg);

/* Creates the table once; 0, or -1 when it cannot be created. */
int bExceptionTabInit(void);
/* Registers (or replaces) the handler of a name.  0; -1 with tvqerrno
 * TVQE_BAD_ARG for an empty name, TVQE_TQ_CALL without a table, TVQE_INTERNAL
 * when the entry cannot be made. */
int tvq_catch(const char *name, tvqExceptHandler handler);
/* Calls the handler of the name with arg; nothing for an unknown name. */
void tvq_throw(const char *name, void *arg);

/* Usage printer of the submission command, registered by tvq_init under
 * "TVQ_BAD_JSENDARGS".  arg points to two ints: the option parser's mode
 * word and its quiet flag.  Unless quiet, prints the usage and ends the
 * process with status 255. */
void mySubUsage_(void *arg);

#endif
