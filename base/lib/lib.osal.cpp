#include "base/lib/lib.osal.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"

const char *const sigSymbol[NSIG_MAP] = {
    "",     "HUP",  "INT",  "QUIT",   "ILL",  "TRAP",  "IOT",  "EMT",  "FPE",  "KILL", "BUS",
    "SEGV", "SYS",  "PIPE", "ALRM",   "TERM", "STOP",  "TSTP", "CONT", "CHLD", "TTIN", "TTOU",
    "IO",   "XCPU", "XFSZ", "VTALRM", "PROF", "WINCH", "LOST", "URG",  "USR1", "USR2",
};

/* Several portable numbers share one Linux number; encoding takes the
 * first in table order. */
const int sig_map[NSIG_MAP] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  7,  11, 29, 13, 14, 15,
    19, 20, 18, 17, 21, 22, 29, 24, 25, 26, 27, 28, 29, 23, 10, 12,
};

namespace {
char sigSymbolBuf[16];
char sigListBuf[256];
bool osInitDone = false;
long ticksPerSec = 0;

SIGFUNCTYPE installHandler(int sig, SIGFUNCTYPE handler, int sig2) {
    struct sigaction act, old;
    memset(&act, 0, sizeof act);
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    sigaddset(&act.sa_mask, sig);
    if (sig2 > 0) sigaddset(&act.sa_mask, sig2);
    act.sa_flags = 0;
    if (sigaction(sig, &act, &old) < 0) return SIG_ERR;
    return old.sa_handler;
}
} // namespace

int sig_encode(int sig) {
    if (sig < 0 || sig >= NSIG_MAP) return sig;
    for (int i = 0; i < NSIG_MAP; i++)
        if (sig_map[i] == sig) return i;
    return 0;
}

int sig_decode(int sig) {
    if (sig < 0) return sig;
    if (sig < NSIG_MAP) return sig_map[sig];
    if (sig <= 64) return sig;
    return 0;
}

int getSigVal(const char *s) {
    if (!s || *s == '\0') return -1;
    if (isint_(s)) {
        long v = strtol(s, nullptr, 10);
        return v <= 65 ? (int)v : -1;
    }
    const char *name = strncmp(s, "SIG", 3) == 0 ? s + 3 : s;
    if (*name == '\0') return -1;
    for (int i = 1; i < NSIG_MAP; i++)
        if (strcmp(sigSymbol[i], name) == 0) return sig_map[i];
    return -1;
}

const char *getSigSymbol(int sig) {
    snprintf(sigSymbolBuf, sizeof sigSymbolBuf, "%s",
             (sig < 0 || sig >= NSIG_MAP) ? "UNKNOWN" : sigSymbol[sig]);
    return sigSymbolBuf;
}

const char *getSigSymbolList(void) {
    std::string list;
    for (int i = 1; i < NSIG_MAP; i++) {
        list += sigSymbol[i];
        list += ' ';
    }
    snprintf(sigListBuf, sizeof sigListBuf, "%s", list.c_str());
    return sigListBuf;
}

SIGFUNCTYPE Signal_(int sig, SIGFUNCTYPE handler) {
    return installHandler(sig, handler, 0);
}

SIGFUNCTYPE Signal_mask(int sig, SIGFUNCTYPE handler, int sig2) {
    return installHandler(sig, handler, sig2);
}

int blockALL_SIGS_(sigset_t *set, sigset_t *oldSet) {
    sigfillset(set);
    sigdelset(set, SIGTRAP);
    sigdelset(set, SIGBUS);
    return sigprocmask(SIG_BLOCK, set, oldSet);
}

void millisleep_(int ms) {
    if (ms <= 0) return;
    struct timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    select(0, nullptr, nullptr, nullptr, &tv);
}

char *mygetwd_(char *buf) {
    if (!buf) return nullptr;
    const char *env = getenv("PWD");
    if (!env) env = getenv("CWD");
    struct stat envSt, dotSt;
    if (env && stat(env, &envSt) == 0 && stat(".", &dotSt) == 0 && envSt.st_dev == dotSt.st_dev &&
        envSt.st_ino == dotSt.st_ino) {
        joinTexts(buf, 4096, {env});
        return buf;
    }
    return getcwd(buf, 4096);
}

long getTicksPerSec(void) {
    /* The C library's answer is the number the kernel hands every process
     * at start; asked for directly, the program need not map in the code
     * of sysconf for it. */
    if (ticksPerSec <= 0) ticksPerSec = (long)getauxval(AT_CLKTCK);
    if (ticksPerSec <= 0) ticksPerSec = sysconf(_SC_CLK_TCK);
    return ticksPerSec;
}

int osInit_(void) {
    if (osInitDone) return 0;
    getTicksPerSec();
    if (chanInit_() < 0) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    osInitDone = true;
    return 0;
}

char *osPathName_(char *path) {
    return path;
}

char *osHomeEnvVar_(void) {
    return getenv("HOME");
}

void osConvertPath_(char *path) {
    if (!path) return;
    for (int i = 0; i < 4096 && path[i]; i++)
        if (path[i] == '\\') path[i] = '/';
}

int osProcAlive_(pid_t pid) {
    return kill(pid, 0);
}

int osIsVista(void) {
    return 0;
}

void critSectInit_(void *) {}
void critSectEnter_(void *) {}
void critSectLeave_(void *) {}

void *soOpen_(const char *path) {
    struct stat st;
    if (!path || stat(path, &st) < 0) return nullptr;
    return dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
}

void soClose_(void *handle) {
    if (handle) dlclose(handle);
}

void *soSym_(void *handle, const char *name) {
    return dlsym(handle, name);
}

const char *soError_(void) {
    return dlerror();
}

int soCheckTrusted_(const char *fname, const char *path) {
    struct stat st;
    if (path == nullptr || lstat(path, &st) < 0) return 1;
    const char *why = nullptr;
    if (S_ISLNK(st.st_mode))
        why = "must not be a symbolic link";
    else if (st.st_uid != 0)
        why = "must be owned by root";
    else if (st.st_mode & 022)
        why = "must not be writable by group or other";
    if (why == nullptr) return 0;
    tq_syslog(LOG_WARNING, "%s: Library %s %s", fname, path, why);
    return -1;
}

int ts_event_create(void *) {
    return 0;
}
int ts_event_destroy(void *) {
    return 0;
}
int ts_event_wait(void *, int) {
    return 0;
}
int ts_event_trigger(void *) {
    return 0;
}
long ts_current_thread_id(void) {
    return 0;
}
int ts_mutex_create(void *) {
    return 0;
}
int ts_mutexRecursive_create(void *) {
    return 0;
}
int ts_mutex_init(void *) {
    return 0;
}
int ts_mutex_lock(void *) {
    return 0;
}
int ts_mutex_unlock(void *) {
    return 0;
}
int ts_mutex_destroy(void *) {
    return 0;
}
int ts_thread_create(void *, void *(*)(void *), void *) {
    return 0;
}
int ts_thread_join(void *, void **) {
    return 0;
}
int ts_thread_detach(void *) {
    return 0;
}
int ts_thread_atfork(void (*)(void), void (*)(void), void (*)(void)) {
    return 0;
}
int ts_thread_sigmask(int, const sigset_t *, sigset_t *) {
    return 0;
}
int ts_cond_init(void *) {
    return 0;
}
int ts_cond_destroy(void *) {
    return 0;
}
int ts_cond_wait(void *, void *) {
    return 0;
}
int ts_cond_timedwait(void *, void *, int) {
    return 0;
}
int ts_cond_signal(void *) {
    return 0;
}
int ts_cond_broadcast(void *) {
    return 0;
}
void ts_thread_exit(void *) {}
void ts_thread_once(void *, void (*)(void)) {}
void ts_block_signals(void) {}
