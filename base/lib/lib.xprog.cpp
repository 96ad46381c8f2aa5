/*
 * Builds the path of a site program, checks with stat that it exists, and only then starts it, so
 * that an absent program is told apart from one that fails. The two submission checks share one
 * runner, which captures output through runEClient_, and the group member query captures its
 * output through getEData. The job preparation program is forked here instead: the child changes
 * identity and executes, while the parent feeds a pipe and waits under a deadline. Results come
 * back as return codes plus tqerrno, or as an allocated string.
 */
#include "base/lib/lib.xprog.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.admin.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.progwait.h"

namespace {

/* "dir/name" into path (MAXPATHLEN_TQ bytes); false when it does not fit
 * or there is no directory. */
bool joinPath(char *path, const char *dir, const char *name) {
    // snprintf returns the length the whole path needs, not what it stored, so a result equal to
    // MAXPATHLEN_TQ already means the last character was cut. For dir "/a" and name "xsend" it
    // returns 8. An empty dir would give "/xsend", a file in the root directory, so callers test
    // for an empty dir argument first.
    if (!dir) return false;
    int n = snprintf(path, MAXPATHLEN_TQ, "%s/%s", dir, name);
    return n > 0 && n < MAXPATHLEN_TQ;
}

/* Shared by runXSendall_ and runXsend_. */
int runXsendProgram(struct lenData *out, char *dir, const char *prog, const char *traceFmt,
                    const char *statFmt, bool logRunFailure) {
    // Cleared before anything can fail, so that the early returns below leave the caller an empty
    // result and not stale values.
    if (out) {
        out->len = 0;
        out->data = nullptr;
    }
    char path[MAXPATHLEN_TQ];
    char rFlag[] = "-r";
    // Without "-r" the second entry stays null and ends the vector right after the path; with it,
    // the third entry is the terminator.
    char *argv[3] = {path, nullptr, nullptr};
    bool ok;
    if (!dir) {
        ok = joinPath(path, genParams_[TAV_SERVERDIR].paramValue, prog);
    } else if (!*dir) {
        ok = snprintf(path, sizeof path, "%s", prog) > 0;
        argv[1] = rFlag;
    } else {
        ok = joinPath(path, dir, prog);
        argv[1] = rFlag;
    }
    if (!ok) {
        tqerrno = TQE_XSEND;
        return -1;
    }
    // Both formats come from the wrappers and receive the path as their one argument, so each must
    // hold exactly one %s; %m takes none.
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, traceFmt, path);
    struct stat st;
    if (stat(path, &st) < 0) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, statFmt, path);
        tqerrno = TQE_XSEND;
        return -1;
    }
    // Without a place for the output the program is not started; the code is -2, since -1 is kept
    // for a program that is not there.
    if (!out) return -2;
    if (runEClient_(out, argv, nullptr) < 0) {
        if (logRunFailure && (logclass & LC_TRACE))
            tq_syslog(LOG_DEBUG, "runXSendall_(): runEClient <%s>", path);
        return -2;
    }
    return 0;
}

// Closes descriptors from 3 up to the soft limit, at most 65534. A limit of 1024 closes 3 to 1023;
// an unlimited one falls back to the cap, as looping up to RLIM_INFINITY would practically never
// end.
void closeFrom3() {
    struct rlimit rl;
    long top = 65535;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && (long)rl.rlim_cur < top)
        top = (long)rl.rlim_cur;
    for (long fd = 3; fd < top; fd++)
        close((int)fd);
}

/* The child of runXprep_: becomes the user and executes; never returns.
 * The user is the one the sudoers file names, else the real user: the
 * environment (TAVUSER, USER) is the caller's to set and must not choose
 * whom a program runs as. */
[[noreturn]] void xprepChild(char **argv, int readEnd, int writeEnd) {
    // Each failure leaves through _exit, which skips the exit handlers and stdio buffers copied
    // from the parent. The parent does not look at the status, so a failure here shows up only in
    // the log.
    static const char fname[] = "runXprep";
    const char *named = sudoParams_[SUDO_TAV_XPREP_USER].paramValue;
    uid_t uid;
    gid_t gid;
    std::string user;
    if (named) {
        if (getOSUid_(named, &uid) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed. %s", fname, "getOSUid_", named, tq_sysmsg());
            _exit(255);
        }
        struct passwd *pw = getpwnam(named);
        if (!pw) {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "getpwnam", named);
            _exit(255);
        }
        gid = pw->pw_gid;
        user = named;
    } else {
        struct passwd *pw = getpwuid(getuid());
        if (!pw) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "getpwuid", (int)getuid());
            _exit(255);
        }
        uid = pw->pw_uid;
        gid = pw->pw_gid;
        user = pw->pw_name;
    }
    // Groups are changed while the process is still root; once the user id is given up, setgid and
    // initgroups would be refused and the program would keep root's groups.
    if (geteuid() == 0) {
        if (setgid(gid) < 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "setgid");
            _exit(255);
        }
        if (initgroups(user.c_str(), gid) < 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "initgroups");
            _exit(255);
        }
    }
    /* Without root only the real user is within reach: setreuid drops an
     * effective user that differs from it, the saved one too. */
    tqAnyFn_t set = geteuid() == 0 ? (tqAnyFn_t)setuid : (tqAnyFn_t)setreuid;
    // The ids are read back as well as the return value tested, so the program is not executed
    // unless both the real and effective user are the chosen one.
    if (tavSetXUid(0, (int)uid, (int)uid, (int)uid, set) < 0 || geteuid() != uid || getuid() != uid) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "setuid", (int)uid);
        _exit(255);
    }
    if (setpgid(0, getpid()) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "setpgid");
        _exit(255);
    }
    // exec resets caught signals but keeps ignored ones, so without this the program would inherit
    // whatever the caller ignores. The calls for SIGKILL and SIGSTOP simply fail.
    for (int sig = 1; sig <= 64; sig++)
        signal(sig, SIG_DFL);
    alarm(0);
    // While the child itself held the write end, its standard input would never reach end of file.
    close(writeEnd);
    // If the caller had standard input closed, pipe may return 0 as the read end; it is then
    // already in place, and closing it would lose the data.
    if (readEnd != STDIN_FILENO) {
        if (dup2(readEnd, STDIN_FILENO) < 0)
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "dup2(stdin,0)");
        close(readEnd);
    }
    closeFrom3();
    // Needed only when the chosen user is root, as the identity has already changed by now.
    int ldrc = geteuid() == 0 ? removeLDenvVariables() : 0;
    if (ldrc < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fname, "removeLDenvVariables()",
                  ldrc == -2 ? "LD_PRELOAD" : "LD_LIBRARY_PATH");
        _exit(255);
    }
    tavSetPgid();
    const char *execUser = getenv("TVQ_JOB_EXECUSER");
    // A value already in the environment is kept; only a missing or empty one is filled in.
    if (!execUser || !*execUser) setenv("TVQ_JOB_EXECUSER", user.c_str(), 1);
    // execvp searches the PATH for a bare "xprep" and uses a path containing a slash as it is.
    // Control comes back here only on failure.
    tavExecX(argv[0], argv, execvp);
    tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "execvp", argv[0]);
    _exit(255);
}

} // namespace

int runXSendall_(struct lenData *out, char *dir) {
    return runXsendProgram(out, dir, XSENDALL_PROG, "runXSendall_(): xsendall=<%s>",
                           "runXSendall_(): stat(%s) failed: %m", true);
}

int runXsend_(struct lenData *out, char *dir) {
    return runXsendProgram(out, dir, XSEND_PROG, "runXsend(): xsend=<%s>", "runXsend: stat(%s) failed: %m",
                           false);
}

int runXprep_(char *option, int job, struct lenData *data, char *dir) {
    static const char fname[] = "runXprep";
    // Only "-r" makes dir count and is passed on to the program; with another option, or none, dir
    // is ignored and the program gets no arguments.
    bool rOption = option && strcmp(option, "-r") == 0;
    char path[MAXPATHLEN_TQ];
    bool ok;
    if (rOption && (!dir || !*dir))
        ok = snprintf(path, sizeof path, "%s", XPREP_PROG) > 0;
    else if (rOption)
        ok = joinPath(path, dir, XPREP_PROG);
    else
        ok = joinPath(path, genParams_[TAV_SERVERDIR].paramValue, XPREP_PROG);
    int dataLen = data ? data->len : 0;
    if (!ok) {
        tqerrno = TQE_XSEND;
        return -1;
    }
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG,
                  "%s: xprep path, option and data length of job/task <%d> are <%s>, <%s> and <%d>", fname,
                  job, path, option ? option : "", dataLen);
    struct stat st;
    if (stat(path, &st) < 0) {
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG, "%s: Job/task <%d> xprep will not be run, stat(%s) failed: %m", fname, job,
                      path);
        tqerrno = TQE_XSEND;
        return -1;
    }
    char rFlag[] = "-r";
    char *argv[3] = {path, rOption ? rFlag : nullptr, nullptr};
    int p[2];
    if (pipe(p) < 0) {
        tqerrno = TQE_PIPE;
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "fork");
        close(p[0]);
        close(p[1]);
        tqerrno = TQE_FORK;
        return -1;
    }
    if (pid == 0) xprepChild(argv, p[0], p[1]);

    // With its own copy of the read end open, the parent would not get a write error when the
    // program exits early; a full pipe would just block until the deadline.
    close(p[0]);
    /* A program that never ends, or never reads its input, must not hang
     * the caller: the data and the wait share one deadline. */
    const int64_t deadline = progDeadline_(getSiteProgTimeout_());
    bool timedOut = false;
    if (dataLen > 0 && data->data) {
        /* A program that stops reading does not end this process. */
        ssize_t cc = progWrite_(p[1], data->data, (size_t)dataLen, deadline);
        timedOut = cc == -2;
        // A short or failed write is logged, except with "-p", but does not change the result: the
        // program is still waited for and 0 returned.
        if (cc != dataLen && !timedOut && !(option && strcmp(option, "-p") == 0))
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "b_write_fix", dataLen);
    }
    // Must come before the wait, because a program that reads to end of file would otherwise not
    // finish before the deadline.
    close(p[1]);
    int status;
    if (timedOut) progKill_(pid, 1);
    // After a write that timed out the program has been killed above, and the short circuit skips
    // progReap_. Only -2 from progReap_ counts as a timeout; status is filled but not examined.
    if (timedOut || progReap_(pid, &status, deadline, 1) == -2) {
        tq_syslog(LOG_ERR, "%s: Job/task <%d> xprep <%s> did not end within %d seconds; stopped", fname, job,
                  path, getSiteProgTimeout_());
        tqerrno = TQE_TIME_OUT;
        return -1;
    }
    return 0;
}

char *runXMembers_(char *type, char *group, char **errmsg) {
    static const char fname[] = "runXMembers";
    char path[MAXPATHLEN_TQ];
    if (!joinPath(path, genParams_[TAV_SERVERDIR].paramValue, XMEMBERS_PROG)) {
        tqerrno = TQE_XSEND;
        return nullptr;
    }
    char empty[] = "";
    // A null type or group becomes an empty string, since a null entry would end the vector early:
    // a null type with group "g1" would otherwise lose "g1" too.
    char *argv[] = {path, type ? type : empty, group ? group : empty, nullptr};

    char user[TAV_USERNAME_LEN];
    const char *manager = getenv("TVQ_MANAGERID");
    // A root process with TVQ_MANAGERID set takes the user from that uid; any other caller takes
    // its own. A failed lookup returns before errmsg is touched.
    if (getuid() == 0 && manager) {
        int id = atoi(manager);
        if (getTAVUserByUid_((uid_t)id, user, sizeof user) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed. %s.", fname, "getTAVUserByUid_", id, tq_sysmsg());
            return nullptr;
        }
    } else if (getTAVUser_(user, sizeof user) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed. %s.", fname, "getTAVUser_", tq_sysmsg());
        return nullptr;
    }

    struct stat st;
    if (stat(path, &st) < 0) {
        // This is the one place that sets errmsg, so callers should set it to null beforehand to
        // tell a missing program from other failures. The text is the caller's to free.
        if (errmsg) {
            std::string text = std::string("Checking file ") + path + ", " + strerror(errno);
            *errmsg = strdup(text.c_str());
            if (!*errmsg) {
                if (logclass & (LC_AUTH | LC_TRACE)) tq_syslog(LOG_DEBUG, "%s: malloc failed: %m", fname);
                tqerrno = TQE_MALLOC;
            }
        } else {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "stat", path);
        }
        return nullptr;
    }
    struct lenData out = {0, nullptr};
    if (getEData(&out, argv, user, 1, nullptr) < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "getEData", path);
        return nullptr;
    }
    // Empty output gives null just as a failure does, so callers cannot tell the two apart by the
    // return value.
    if (out.len == 0) {
        free(out.data);
        return nullptr;
    }
    return out.data;
}
