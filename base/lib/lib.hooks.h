/* Process set-up hooks: the single places through which a switch of user ID
 * and an exec of a helper pass, a process group of one's own, the block of
 * descriptors reserved for the remote execution client, whether a
 * descriptor belongs to the library, out-of-memory protection, and the
 * hooks for security labels (which do nothing in this system). */
#ifndef TQ_LIB_HOOKS_H
#define TQ_LIB_HOOKS_H

/* Any function, as the hooks receive the system call to make: pass
 * (tqAnyFn_t)setuid and compare with the same cast. */
typedef void (*tqAnyFn_t)(void);
typedef int (*tqExecFn_t)(const char *path, char *const argv[]);

/* func setuid: setuid(ruid); seteuid: seteuid(euid); setreuid:
 * setreuid(ruid, euid); the call's result.  Any other function: 0 and
 * nothing done.  flag and suid are not used. */
int tavSetXUid(int flag, int ruid, int euid, int suid, tqAnyFn_t func);
/* Calls func (execv or execvp); returns only when it failed. */
int tavExecX(char *path, char **argv, tqExecFn_t func);
/* Puts the calling process in a process group of its own. */
void tavSetPgid(void);
/* With TAV_MLS_LOG beginning with 'Y' or 'y', notes the command and the
 * caller's cluster user name in the system log. */
void tavExecLog(const char *command);

/* Results of tavVerifyMac. */
enum mlsErrCode { MLS_FATAL = 0, MLS_INVALID = 1, MLS_CLEARANCE = 2, MLS_RHOST = 3, MLS_DOMINATE = 4 };
int tavNewLabel(char *label);
int tavVerifyMac(int uid, char *host, char *currentLabel, char *requestedLabel);
void tavChcap(void);

/* Reserved descriptors, numbered from TQ_RESERVED_SOCK_BASE upward. */
#define TQ_RESERVED_SOCK_BASE 20
extern int totsockets_;    /* how many are reserved */
extern int currentsocket_; /* the next one to hand out */
/* Reserves count (1..256, else 15) stream sockets on descriptors 20, 21...;
 * the number reserved, or -1 when none could be. */
int opensocks_(int count);
/* 1 when the descriptor belongs to the library (load information client,
 * interactive I/O helper, connection table, or, for root, the reserved
 * block), else 0. */
int tq_fdbusy(int fd);

/* Kernel version (major * 256 + minor) * 256 + patch of a release text such
 * as "5.15.0-91-generic"; 0 when it does not read as three numbers. */
int tqKernelVersion_(const char *release);
/* Asks the kernel not to choose this process when memory runs out, and
 * gives it the default score back. */
void SetOomProtect(int enableLog);
void CancelOomProtect(void);

#endif
