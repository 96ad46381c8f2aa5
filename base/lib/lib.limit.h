/* Portable resource limits and the job container library.
 *
 * A tavLimit (lib.xdr.h) splits a 64-bit soft and hard limit into signed
 * 32-bit halves, low before high, so that hosts of either native width
 * exchange the same four integers; low -1 with high 0x7fffffff stands for
 * unlimited.  Arrays of tavLimit are indexed by the portable limit index:
 * 0 CPU time, 1 file size, 2 data, 3 stack, 4 core, 5 resident set, 6 open
 * files, 7 open files (second form), 8 address space, 9 run time,
 * 10 processes, 11 threads. */
#ifndef TQ_LIB_LIMIT_H
#define TQ_LIB_LIMIT_H

#include <stdint.h>
#include <sys/resource.h>
#include <sys/types.h>

#include "base/lib/lib.xdr.h"

#define TQ_NLIMITS 12
#define TQ_LIMIT_NOFILE 6
#define TQ_LIMIT_OPEN_MAX 7

/* The index only labels the debug line. */
void rlimitEncode_(tavLimit *out, const struct rlimit *in, int limit);
void rlimitEncode64_(tavLimit *out, const struct rlimit64 *in, int limit);
/* Unlimited becomes RLIM_INFINITY.  The open-file limits (6 and 7) are
 * lowered to the system's open-file maximum, at least 1024 for the native
 * form and without that floor for the 64-bit form. */
void rlimitDecode_(const tavLimit *in, struct rlimit *out, int limit);
void rlimitDecode64_(const tavLimit *in, struct rlimit64 *out, int limit);

/* The process's limits in portable order (7, 9 and 11 unlimited); 0, or
 * -1 when a limit cannot be read. */
int getLimits(tavLimit limits[TQ_NLIMITS]);

/* Job containers of the process-aggregate library, loaded on first use. */
typedef uint64_t jid_t;
#define TQ_PAGG_LIBRARY "/usr/lib/libjob.so"

typedef struct {
    void *handler;
    jid_t (*job_create)(jid_t jid, uid_t uid, int options);
    jid_t (*job_getjid)(pid_t pid);
    int (*job_killjid)(jid_t jid, int sig);
} paggHandler;

/* 0 when the library is loaded, else -1; the load is tried once only. */
int initPAGGHandler(void);
int isPAGGPresent(void);
/* Each -1 (as jid_t for the first two) without the library. */
jid_t createPAGGJob(char *tavUserName);
jid_t getPAGGJob(pid_t pid);
int killPAGGJob(jid_t jid, int sig);

#endif
