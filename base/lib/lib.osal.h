/* Thin layer over the operating system: the portable signal numbering used
 * between hosts, signal handlers, millisecond sleeps, the user's working
 * directory, start-up of the system layer, dynamic libraries, and the
 * thread primitives of a single-threaded library. */
#ifndef TQ_LIB_OSAL_H
#define TQ_LIB_OSAL_H

#include <signal.h>
#include <sys/types.h>

/* Portable signal numbers 0..NSIG_MAP-1: sigSymbol names them, sig_map
 * gives the Linux number of each. */
#define NSIG_MAP 32
extern const char *const sigSymbol[NSIG_MAP];
extern const int sig_map[NSIG_MAP];

typedef void (*SIGFUNCTYPE)(int);

int sig_encode(int sig); /* Linux number -> portable number */
int sig_decode(int sig); /* portable number -> Linux number */
/* Linux number of "15", "TERM" or "SIGTERM"; -1 when unknown. */
int getSigVal(const char *s);
const char *getSigSymbol(int sig);  /* "UNKNOWN" outside 0..31 */
const char *getSigSymbolList(void); /* "HUP INT ... USR2 " */
/* Installs handler with only sig (and sig2) blocked while it runs; returns
 * the previous handler or SIG_ERR. */
SIGFUNCTYPE Signal_(int sig, SIGFUNCTYPE handler);
SIGFUNCTYPE Signal_mask(int sig, SIGFUNCTYPE handler, int sig2);
/* Blocks every signal except SIGTRAP and SIGBUS. */
int blockALL_SIGS_(sigset_t *set, sigset_t *oldSet);
/* blockALL_SIGS_ for the life of the holder; old is the mask before (ok
 * false when blocking failed). */
struct tqAllSigsBlocked {
    sigset_t old;
    bool ok;
    tqAllSigsBlocked() {
        sigset_t all;
        ok = blockALL_SIGS_(&all, &old) == 0;
    }
    ~tqAllSigsBlocked() {
        if (ok) sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    tqAllSigsBlocked(const tqAllSigsBlocked &) = delete;
    tqAllSigsBlocked &operator=(const tqAllSigsBlocked &) = delete;
};

/* Waits ms milliseconds when ms is above 0. */
void millisleep_(int ms);
/* The working directory as the user sees it (PWD, else CWD, when it names
 * "."), else the system's; buf holds 4096 bytes.  Null on failure. */
char *mygetwd_(char *buf);

/* Prepares the system layer and the channel table once; -1 with tqerrno
 * TQE_MALLOC on failure (retried by the next call). */
int osInit_(void);
long getTicksPerSec(void);
char *osPathName_(char *path);
char *osHomeEnvVar_(void);
void osConvertPath_(char *path); /* backslashes to '/' */
int osProcAlive_(pid_t pid);
int osIsVista(void);
void critSectInit_(void *cs);
void critSectEnter_(void *cs);
void critSectLeave_(void *cs);

void *soOpen_(const char *path);
void soClose_(void *handle);
void *soSym_(void *handle, const char *name);
const char *soError_(void);
/* The checks a library must pass before it is loaded into a process that
 * may run as root: not a symbolic link, owned by root, not writable by
 * group or other.  0 when it passes, 1 when there is no such file, -1
 * when it fails (a warning naming fname and the path is logged). */
int soCheckTrusted_(const char *fname, const char *path);

/* Thread primitives: the libraries run single-threaded, so these do
 * nothing and no thread is ever started. */
int ts_event_create(void *event);
int ts_event_destroy(void *event);
int ts_event_wait(void *event, int timeout);
int ts_event_trigger(void *event);
long ts_current_thread_id(void);
int ts_mutex_create(void *mutex);
int ts_mutexRecursive_create(void *mutex);
int ts_mutex_init(void *mutex);
int ts_mutex_lock(void *mutex);
int ts_mutex_unlock(void *mutex);
int ts_mutex_destroy(void *mutex);
int ts_thread_create(void *thread, void *(*routine)(void *), void *arg);
int ts_thread_join(void *thread, void **result);
int ts_thread_detach(void *thread);
int ts_thread_atfork(void (*prepare)(void), void (*parent)(void), void (*child)(void));
int ts_thread_sigmask(int how, const sigset_t *set, sigset_t *oldSet);
int ts_cond_init(void *cond);
int ts_cond_destroy(void *cond);
int ts_cond_wait(void *cond, void *mutex);
int ts_cond_timedwait(void *cond, void *mutex, int timeout);
int ts_cond_signal(void *cond);
int ts_cond_broadcast(void *cond);
void ts_thread_exit(void *result);
void ts_thread_once(void *once, void (*routine)(void));
void ts_block_signals(void);

#endif
