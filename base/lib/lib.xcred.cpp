/*
 * Obtains credentials from site programs and checks them through a long-running helper. On the
 * client side getAuth_ runs xcred with -c through runEClient_ and getEData, which fork the program
 * under another uid and collect its standard output before a deadline. On the server side
 * verifyXCred_ sends a request line and the token down one pipe to an xcred -s process and reads
 * the verdict from another. That process, its two descriptors and its pid are kept in file-level
 * variables and reused between calls, so one exchange must be finished or the connection dropped
 * before the next begins.
 */
#include "base/lib/lib.xcred.h"

#include <arpa/inet.h>
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.progwait.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.fixio.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.sockaddr.h"

namespace {

/* Output of one program beyond which it is stopped and the run fails: the
 * site programs print a credential or a member list, never this much. */
constexpr size_t kMaxOutput = 64u << 20;
// Bytes asked for in one read; getEData keeps room for this many plus one, the extra byte being
// for the terminator.
constexpr size_t kChunk = 16384;
/* Longest request line sent to the persistent server. */
constexpr size_t kMaxRequestLine = 4096;

int xcredIn = -1;  /* request pipe, write end */
int xcredOut = -1; /* reply pipe, read end */
// 1 while xcredIn and xcredOut hold the pipes of a started server: xcredServerUp sets it and
// closeServer clears it together with both descriptors.
int xcredConnected = 0;
pid_t xcredPid = -1; /* the last server createPipes started */
// The administrator name xcredAccount found, kept so that the cluster is queried once; empty until
// a look-up succeeds, so a failed one is tried again next time.
char xcredAdmin[40];

bool traceAuth() {
    return logclass & (LC_AUTH | LC_TRACE);
}

/* Directory holding xcred: TAV_EXT_SERVERDIR first. */
const char *xcredDir() {
    const char *d = genParams_[TAV_EXT_SERVERDIR].paramValue;
    return d ? d : genParams_[TAV_SERVERDIR].paramValue;
}

// Builds directory, slash and program name. Without a configured directory the result is just the
// slash and the name, which is why getAuth_ also tests xcredDir before it runs the path.
void xcredPath(char *path, int size) {
    path[0] = '\0';
    const char *dir = xcredDir();
    tq_strcat(path, size, dir ? dir : "");
    tq_strcat(path, size, "/");
    tq_strcat(path, size, XCRED_PROG);
}

/* In a child: every signal back to its default action, no alarm. */
void defaultSignals() {
    // Signals that are ignored stay ignored across exec, so without this loop the program would
    // inherit that from the parent. The calls for SIGKILL and SIGSTOP fail and their result is not
    // looked at.
    for (int sig = 1; sig <= 64; sig++)
        signal(sig, SIG_DFL);
    alarm(0);
}

// Closes the descriptors above standard error, so that the parent's files and sockets do not stay
// open in the server. The soft limit is the exclusive end when it is below 65535: with a limit of
// 1024, descriptors 3 to 1023 are closed.
void closeFrom3() {
    struct rlimit rl;
    long top = 65535;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && (long)rl.rlim_cur < top)
        top = (long)rl.rlim_cur;
    for (long fd = 3; fd < top; fd++)
        close((int)fd);
}

/* Drops the child to uid for good.  A root process also takes the
 * account's primary group (and, unless supplementary groups were already
 * installed, only that group), so that no group of root's travels into the
 * program.  A process whose effective user differs from its real one loses
 * the saved ID too.  false when the switch did not happen. */
bool becomeUser(uid_t uid, bool groupsDone) {
    // Groups come before the user ID because setgroups and setgid need the privilege that the
    // switch gives up. The account is looked up just for a root process that moves to another uid.
    if (geteuid() == 0 && uid != 0) {
        struct passwd *pw = getpwuid(uid);
        if (pw) {
            if (!groupsDone) {
                gid_t g = pw->pw_gid;
                if (setgroups(1, &g) < 0) return false;
            }
            if (setgid(pw->pw_gid) < 0) return false;
        }
    }
    // On Linux setuid called with root privilege replaces the real, effective and saved IDs
    // together; an unprivileged process needs setreuid to set the real and effective IDs in one
    // call.
    if (geteuid() == 0 || getuid() == 0) {
        if (tavSetXUid(0, (int)uid, (int)uid, (int)uid, (tqAnyFn_t)setuid) < 0) return false;
    } else if (tavSetXUid(0, (int)uid, (int)uid, (int)uid, (tqAnyFn_t)setreuid) < 0) {
        return false;
    }
    // The IDs are read back rather than trusting the return code, so a switch that reported
    // success without taking place still counts as a failure and the program is not run.
    return geteuid() == uid && getuid() == uid;
}

// Gives the calling child the supplementary groups of the account behind tavUserName. It has to
// run while the child is still root, since setgroups needs that privilege, and therefore before
// becomeUser.
void installGroups(const char *tavUserName) {
    static const char fname[] = "getEData";
    char osName[512];
    // When the name cannot be mapped to an operating system account, the given name itself is
    // looked up.
    const char *name = getOSUserName_(tavUserName, osName, sizeof osName) == 0 ? osName : tavUserName;
    struct passwd *pw = getpwnam(name);
    if (!pw) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: %s(%s) failed, %m.", fname, "getpwnam", name);
        return;
    }
    int count = 0;
    gid_t probe;
    // This first call just asks for the number: with a count of 0 it cannot store the list, and it
    // leaves the needed size in count. For an account in 5 groups count becomes 5, and the second
    // call fills a vector of that size.
    getgrouplist(name, pw->pw_gid, &probe, &count);
    if (count <= 0) {
        tq_syslog(LOG_DEBUG,
                  "%s: getgrouplist() for user <%s> failed, get the number of supplementary groups is less "
                  "than or equal to 0",
                  fname, name);
        return;
    }
    std::vector<gid_t> groups(count);
    if (getgrouplist(name, pw->pw_gid, groups.data(), &count) < 0) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: %s(%s) failed, %m.", fname, "getgrouplist", name);
        return;
    }
    if (setgroups(count, groups.data()) < 0 && (logclass & LC_TRACE))
        tq_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fname, "setgroups");
}

} // namespace

// Passes the parameters to the program through its environment. getEData and createPipes call it
// in the child after the fork, so the caller's own environment is left alone.
void setXCredEnvVars(xcredparams *params) {
    if (!params) return;
    struct {
        const char *name;
        const char *value;
    } always[] = {
        {"TAV_XCRED_CLIENT", params->client},    {"TAV_XCRED_SERVER", params->server},
        {"TAV_XCRED_AUX_DATA", params->auxdata}, {"TAV_XCRED_AUX_STATUS", params->auxstatus},
        {"TAV_XCRED_AUX_PASS", params->auxpass}, {"TAV_XCRED_CHUNK", params->chunk},
    };
    // A missing value is exported as an empty string, so that a variable of the same name
    // inherited from the parent does not reach the program as if it belonged to this request.
    for (auto &v : always)
        setenv(v.name, v.value ? v.value : "", 1);
    // These two are set just when given; otherwise an inherited value stays visible to the
    // program.
    if (params->cluster) setenv("TAV_XCRED_CLUSTERNAME", params->cluster, 1);
    if (params->impersonate) setenv("TVQ_KRB_IMPERSONATE", params->impersonate, 1);
}

// Runs argv[0] as the account of tavUserName and returns its standard output. On 0, out->data is a
// malloc'ed, terminated buffer that the caller frees, or null with len 0 when nothing was printed;
// on -1 no buffer is handed over. isXmembers of 1 asks for the account's supplementary groups,
// which takes a real uid of root.
int getEData(struct lenData *out, char **argv, char *tavUserName, int isXmembers, xcredparams *params) {
    static const char fname[] = "getEData";
    if (!out || !argv || !argv[0]) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    out->len = 0;
    out->data = nullptr;
    uid_t uid;
    // Resolved before the fork, so that an unknown user is reported by a plain return and no
    // process is started for it.
    if (getOSUid_(tavUserName, &uid) < 0) {
        if (traceAuth())
            tq_syslog(LOG_DEBUG, "%s: %s(%s) failed. %s", fname, "getOSUid_", tavUserName ? tavUserName : "",
                      tq_sysmsg());
        return -1;
    }
    int p[2];
    if (pipe(p) < 0) {
        if (traceAuth()) tq_syslog(LOG_DEBUG, "%s: pipe failed: %m", fname);
        tqerrno = TQE_PIPE;
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        if (traceAuth()) tq_syslog(LOG_DEBUG, "%s: fork failed aborting child", fname);
        close(p[0]);
        close(p[1]);
        tqerrno = TQE_FORK;
        return -1;
    }
    if (pid == 0) {
        close(p[0]);
        // pipe may hand out descriptor 1 itself when the caller runs with standard output closed;
        // closing it then would throw away the channel to the parent.
        if (p[1] != STDOUT_FILENO) {
            dup2(p[1], STDOUT_FILENO);
            close(p[1]);
        }
        bool groupsDone = false;
        if (isXmembers == 1 && getuid() == 0) {
            installGroups(tavUserName);
            groupsDone = true;
        }
        if (!becomeUser(uid, groupsDone)) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "setuid", (int)uid);
            _exit(255);
        }
        setXCredEnvVars(params);
        // execvp searches PATH when argv[0] holds no slash. If it returns, _exit ends the child
        // without running the parent's exit handlers or flushing a second copy of its buffered
        // output.
        tavExecX(argv[0], argv, execvp);
        if (traceAuth()) tq_syslog(LOG_DEBUG, "%s: execvp(%s) failed: %m", fname, argv[0]);
        _exit(255);
    }

    // The parent must give up its write end, or reading would not see end-of-file after the
    // program has finished.
    close(p[1]);
    /* A program that never ends must not hang the caller: reading and the
     * wait for its end share one deadline. */
    const int64_t deadline = progDeadline_(getSiteProgTimeout_());
    bool timedOut = false;
    size_t cap = kChunk + 1, len = 0;
    char *buf = (char *)malloc(cap);
    bool failed = (buf == nullptr);
    if (failed) tq_syslog(LOG_ERR, "%s: malloc failed: %m", fname);
    while (!failed) {
        // Keeps room for a full chunk and the terminator before each read. The first pass fits
        // exactly, 16385 bytes free with len 0; after a read of 100 bytes 16285 are left, so the
        // buffer grows to 100 + 16385 = 16485.
        if (cap - len < kChunk + 1) {
            // The limit is tested against the size about to be allocated, so the run is given up
            // slightly early: with the limit at 67108864 bytes, once len reaches 67092480.
            if (len + kChunk + 1 > kMaxOutput) {
                tq_syslog(LOG_ERR, "%s: <%s> wrote more than %zu bytes", fname, argv[0], kMaxOutput);
                failed = true;
                break;
            }
            char *bigger = (char *)realloc(buf, len + kChunk + 1);
            if (!bigger) {
                tq_syslog(LOG_ERR, "%s: realloc failed: %m", fname);
                failed = true;
                break;
            }
            buf = bigger;
            cap = len + kChunk + 1;
        }
        // A positive count is data, 0 is the end of the output and -2 means the deadline passed;
        // other results are read errors.
        ssize_t cc = progRead_(p[0], buf + len, kChunk, deadline);
        if (cc > 0) {
            len += (size_t)cc;
            continue;
        }
        if (cc == 0) break;
        if (cc == -2) {
            timedOut = true;
            break;
        }
        if (traceAuth()) tq_syslog(LOG_DEBUG, "%s: read error: %m", fname);
        tq_syslog(LOG_ERR, "%s: <%s> read(%d): %m", fname, argv[0], (int)kChunk);
        break;
    }
    // Closed before the wait, so that a program still writing gets an error or SIGPIPE instead of
    // blocking on a full pipe until the deadline.
    close(p[0]);
    int status = 0;
    // Covers a failed allocation and output over the limit alike; both are reported as TQE_MALLOC.
    // The program may still be running, so it is killed here.
    if (failed) {
        free(buf);
        progKill_(pid, 0);
        tqerrno = TQE_MALLOC;
        return -1;
    }
    // The wait is skipped when reading already ran out of time, and the explicit kill belongs to
    // that case. A program that closes its output but lingers is caught by progReap_ under the
    // same deadline.
    if (timedOut || progReap_(pid, &status, deadline, 0) == -2) {
        if (timedOut) progKill_(pid, 0);
        tq_syslog(LOG_ERR, "%s: <%s> did not end within %d seconds; stopped", fname, argv[0],
                  getSiteProgTimeout_());
        free(buf);
        tqerrno = TQE_TIME_OUT;
        return -1;
    }
    // The byte kept free by the loop takes the terminator; it is not counted in len, as the output
    // may be binary.
    buf[len] = '\0';

    // The exit status matters just when this variable is set in the caller's environment. With the
    // value 97, a program that exits with 97 or dies of a signal makes the run fail and its output
    // is dropped; without the variable, a program that prints a credential and exits with 1 still
    // counts as a success.
    const char *abortValue = getenv("TVQ_SUB_ABORT_VALUE");
    if (abortValue &&
        ((WIFEXITED(status) && WEXITSTATUS(status) == atoi(abortValue)) || WIFSIGNALED(status))) {
        free(buf);
        return -1;
    }
    // No output is a success at this level, with data left null; getAuth_ is the one that turns it
    // into an error.
    if (len == 0) {
        free(buf);
        return 0;
    }
    out->len = (int)len;
    out->data = buf;
    return 0;
}

// Runs the program as the calling user and without supplementary group set-up. The buffer in out
// belongs to the caller, as with getEData.
int runEClient_(struct lenData *out, char **argv, xcredparams *params) {
    char user[TAV_USERNAME_LEN];
    if (getTAVUser_(user, sizeof user) < 0) return -1;
    return getEData(out, argv, user, 0, params);
}

// Fills auth with the identity of the calling process and the kind of proof configured by
// TAV_AUTH. The IDs are the real ones, so a setuid program reports the user who started it. For
// the xcred method the token ends up in a malloc'ed buffer owned by auth.
int getAuth_(struct tavAuth *auth, char *host, xcredparams *params) {
    if (!auth) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    auth->uid = (int)getuid();
    if (getTAVUser_(auth->tavUserName, TAV_USERNAME_LEN) < 0) {
        if (traceAuth()) tq_syslog(LOG_DEBUG, "%s: %s() failed. %s.", "getAuth", "getTAVUser_", tq_sysmsg());
        tqerrno = TQE_BADUSER;
        return -1;
    }
    auth->gid = (int)getgid();

    const char *method = genParams_[TAV_AUTH].paramValue;
    if (method && strcmp(method, "ident") == 0) {
        auth->kind = CLIENT_IDENT;
        return 0;
    }
    // A missing or different method falls back to CLIENT_SETUID. The word none is matched without
    // regard to case, so NONE gives CLIENT_NONE.
    if (!method || strcmp(method, "xcred") != 0) {
        auth->kind = (method && strcasecmp(method, "none") == 0) ? CLIENT_NONE : CLIENT_SETUID;
        return 0;
    }

    auth->kind = CLIENT_XCRED;
    char path[MAXPATHLEN_TQ];
    xcredPath(path, sizeof path);
    // A missing host becomes an empty argument; a null there would end the argument list one place
    // early.
    char *argv[] = {path, (char *)"-c", host ? host : (char *)"", nullptr};
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "runXCred(): path=<%s>", path);
    struct lenData got = {0, nullptr};
    // Without a configured directory the program is not started. Whatever the reason for the
    // failure, a timeout included, the caller sees TQE_EXTERNAL_AUTH.
    if (!xcredDir() || runEClient_(&got, argv, params) < 0) {
        if (traceAuth()) tq_syslog(LOG_ERR, "%s: %s(%s) failed.", "runXCred", "runEClient", path);
        tqerrno = TQE_EXTERNAL_AUTH;
        return -1;
    }
    if (got.len == 0) {
        if (traceAuth()) tq_syslog(LOG_DEBUG, "runXCred: <%s> got no data", path);
        free(got.data);
        tqerrno = TQE_EXTERNAL_AUTH;
        return -1;
    }
    // auth gets its own terminated copy; the terminator is outside k.xcred.len, which is the
    // number of token bytes to send.
    char *copy = (char *)malloc((size_t)got.len + 1);
    if (!copy) {
        free(got.data);
        return -1;
    }
    memcpy(copy, got.data, (size_t)got.len);
    copy[got.len] = '\0';
    auth->k.xcred.data = copy;
    auth->k.xcred.len = got.len;
    /* The length only: a credential never goes into a log. */
    if (traceAuth()) tq_syslog(LOG_DEBUG, "runXCred: <%s> got len=%d", path, got.len);
    free(got.data);
    return 0;
}

// Replaces blanks in place so that a user name stays one field of the blank-separated request
// line: "DOM user" becomes "DOM|user".
void ChangeSpace2Escape(char *text) {
    for (char *p = text ? zfc_strchr(text, ' ') : nullptr; p; p = zfc_strchr(p + 1, ' '))
        *p = '|';
}

// Undoes ChangeSpace2Escape. A bar that was in the text from the start also turns into a blank, so
// the round trip is exact just for texts without one.
void ChangeEscape2Space(char *text) {
    for (char *p = text ? zfc_strchr(text, '|') : nullptr; p; p = zfc_strchr(p + 1, '|'))
        *p = ' ';
}

// Hands out the configuration's own string, null when the method is not set; the caller must not
// free it.
char *getTAVAuthKind(void) {
    return genParams_[TAV_AUTH].paramValue;
}

/* ---- persistent server ---- */

int areValidPipes(int, int out) {
    static const char fname[] = "areValidPipes";
    struct timeval zero = {0, 0};
    // Polls without waiting. Between two checks the server has nothing to say, so an unreadable
    // reply pipe is the good case. If it is readable, either the server has closed its end or
    // bytes of an earlier exchange are left over, and the connection cannot be used for a new
    // request.
    int n = rd_select_(out, &zero);
    if (n == 0) return 0;
    if (n > 0) {
        if (traceAuth()) tq_syslog(LOG_DEBUG, "%s: got exception", fname);
    } else {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "rd_select");
    }
    return -1;
}

namespace {

/* The account the persistent server runs as. */
const char *xcredAccount() {
    // A configured account wins and is returned as it stands, before the remembered name and
    // before the cluster is asked.
    const char *named = sudoParams_[SUDO_TAV_XCRED_USER].paramValue;
    if (named) return named;
    if (xcredAdmin[0]) return xcredAdmin;

    static const char fname[] = "getTAVAdmin";
    if (tq_getclustername() == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed. %s.", fname, "tq_getclustername", tq_sysmsg());
        return nullptr;
    }
    int numClusters = 0;
    // Cleared so that a value found after the query comes from the query. If it reported no error
    // of its own, or returned a record with a count below 1, TQE_BAD_CLUSTER is set instead.
    tqerrno = 0;
    const struct clusterInfo *info = tq_clusterinfo(nullptr, &numClusters, nullptr, 0, 0);
    if (info == nullptr || numClusters < 1) {
        if (info != nullptr || tqerrno == 0) tqerrno = TQE_BAD_CLUSTER;
        tq_syslog(LOG_ERR, "%s: %s() failed. %s.", fname, "tq_clusterinfo", tq_sysmsg());
        return nullptr;
    }
    /* Copies: the account look-ups below may reuse the query's storage. */
    std::vector<std::string> admins;
    for (int i = 0; i < info->nAdmins; i++)
        if (info->admins && info->admins[i]) admins.push_back(info->admins[i]);
    const std::string manager = info->managerName;
    const char *found = nullptr;
    std::string tried;
    // With no administrators listed the cluster manager is the one candidate.
    if (admins.empty()) {
        if (!manager.empty() && my_getpwnamRetry(manager.c_str(), "lib.xcred/getTAVAdmin"))
            found = manager.c_str();
        else if (errno)
            tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "my_getpwnamRetry", manager.c_str());
        else
            tq_syslog(LOG_ERR, "%s: %s(%s) failed. %s", fname, "my_getpwnamRetry", manager.c_str(),
                      tq_sysmsg());
    } else {
        // The first administrator with an account on this host is taken. If the list is a, b, c
        // and just b and c exist here, the server runs as b; the names in tried are for the log
        // when none exists.
        for (const std::string &a : admins) {
            if (getpwtavuser_(a.c_str())) {
                found = a.c_str();
                break;
            }
            if (logclass & (LC_AUTH | LC_TRACE))
                tq_syslog(LOG_DEBUG, "%s: getpwtavuser_(admin) failed for %s", fname, a.c_str());
            tried += tried.empty() ? "" : " ";
            tried += a;
        }
        if (!found) tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "getpwtavuser_", tried.c_str());
    }
    // found points into the local strings, which are gone after the return, so the name is copied
    // to the static buffer and that is returned.
    if (found) snprintf(xcredAdmin, sizeof xcredAdmin, "%s", found);
    return found ? xcredAdmin : nullptr;
}

// Drops the connection and can be repeated, as the descriptors become -1. It neither kills nor
// reaps the process, and it leaves xcredPid in place, which dropHungServer still needs after
// calling it. Closing the request pipe gives the server end-of-file on its input.
void closeServer() {
    if (xcredIn >= 0) close(xcredIn);
    if (xcredOut >= 0) close(xcredOut);
    xcredIn = xcredOut = -1;
    xcredConnected = 0;
}

/* A server that stopped answering is of no further use: it is killed and
 * reaped, and the next verification starts a new one. */
void dropHungServer(const char *fname) {
    tq_syslog(LOG_ERR, "%s: xcred server gave no answer within %d seconds; stopped", fname,
              getSiteProgTimeout_());
    closeServer();
    progKill_(xcredPid, 1);
    xcredPid = -1;
    // Set last, so that the clean-up calls above cannot replace the reason the caller sees.
    tqerrno = TQE_TIME_OUT;
}

/* Exchanges with the server before the deadline: len, 0 when the server
 * went away or failed, -2 when the deadline passed.  Writing never lets a
 * server that went away end the process with SIGPIPE. */
int writeServer(const char *buf, unsigned int len, int64_t deadline) {
    ssize_t cc = progWrite_(xcredIn, buf, len, deadline);
    // A short write counts as a failure, because the server would take the start of the next
    // request for the rest of this one.
    return cc == -2 ? -2 : cc == (ssize_t)len ? (int)len : 0;
}

// Collects exactly len bytes, since a pipe may deliver an answer in pieces: 3 bytes may come as 1
// and then 2. End-of-file or an error part way gives 0, whatever had already arrived.
int readServer(char *buf, unsigned int len, int64_t deadline) {
    unsigned int got = 0;
    while (got < len) {
        ssize_t cc = progRead_(xcredOut, buf + got, len - got, deadline);
        if (cc == -2) return -2;
        if (cc <= 0) return 0;
        got += (unsigned int)cc;
    }
    return (int)len;
}

} // namespace

// Starts the persistent server with its standard input and output on two pipes. On 0 the caller
// owns the write end of the requests in *in and the read end of the replies in *out, and xcredPid
// names the new process; on -1 both pipes are closed again and *in and *out are untouched. A
// failed exec is not seen here: it shows up later as a closed pipe.
int createPipes(char **argv, int *in, int *out, xcredparams *params) {
    static const char fname[] = "createPipes";
    if (!argv || !argv[0] || !in || !out) return -1;
    // Found before the pipes are made, so a failure here has no descriptors to clean up.
    const char *account = xcredAccount();
    if (!account) return -1;
    int req[2], rep[2];
    if (pipe(req) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "pipe(in)");
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    if (pipe(rep) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "pipe(out)");
        close(req[0]);
        close(req[1]);
        tqerrno = TQE_SOCK_SYS;
        return -1;
    }
    struct passwd *pw = getpwtavuser_r(account);
    if (!pw) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "getpwtavuser_r", account);
        for (int fd : {req[0], req[1], rep[0], rep[1]})
            close(fd);
        return -1;
    }
    // Copied out because the entry is released before the fork.
    uid_t uid = pw->pw_uid;
    freepw(pw);
    pid_t pid = fork();
    if (pid < 0) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "fork", argv[0]);
        for (int fd : {req[0], req[1], rep[0], rep[1]})
            close(fd);
        tqerrno = TQE_FORK;
        return -1;
    }
    if (pid == 0) {
        // The identity changes before the rest of the set-up, and a failure ends the child, so the
        // program is not started under the parent's user.
        if (!becomeUser(uid, false)) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "setuid", (int)uid);
            _exit(255);
        }
        defaultSignals();
        // A copy of the request pipe's write end kept in the child would stop the server from
        // seeing end-of-file when the parent closes its own.
        close(req[1]);
        close(rep[0]);
        if (dup2(req[0], STDIN_FILENO) < 0) tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "dup2(in[0])");
        if (dup2(rep[1], STDOUT_FILENO) < 0)
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "dup2(out[1])");
        // Has to follow the dup2 calls: it also closes the original pipe ends, which by then are
        // duplicated on descriptors 0 and 1.
        closeFrom3();
        tavSetPgid();
        // The environment is fixed for the life of the server. Later checks have other parameters,
        // which is why the request line carries client, server and the two auxiliary texts again.
        setXCredEnvVars(params);
        tavExecX(argv[0], argv, execvp);
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "execvp", argv[0]);
        _exit(255);
    }
    // Without closing rep[1] here the parent would hold the reply pipe open itself, and the end of
    // the server would not show as end-of-file to areValidPipes or readServer.
    close(req[0]);
    close(rep[1]);
    xcredPid = pid;
    *in = req[1];
    *out = rep[0];
    return 0;
}

/* The request line of one check: ids, user, peer address and port, token
 * length and the four texts of the parameters. */
static bool xcredRequestLine(const char *fname, struct tavAuth *auth, struct sockaddr_storage *from,
                             const xcredparams *params, std::string &line) {
    char user[TAV_USERNAME_LEN + 1];
    // The domain part is stripped from a copy; auth keeps the full name.
    snprintf(user, sizeof user, "%s", stripDomainFromUsrName(auth->tavUserName));
    ChangeSpace2Escape(user);
    char addr[128] = "";
    if (!from || !sockaddr_ntop_address(from, addr, sizeof addr, 0)) addr[0] = '\0';
    int port = from ? sockaddr_getport(from) : -1;
    // A missing text is sent as the word NULL, so that the number of fields stays the same.
    auto orNull = [](const char *s) { return s ? s : "NULL"; };
    char head[128];
    snprintf(head, sizeof head, "%d %d ", auth->uid, auth->gid);
    line = head;
    line += user;
    line += " ";
    line += addr;
    // sockaddr_getport is taken to return network byte order, hence ntohs; an unknown port is sent
    // as -1. For uid 1000, gid 100, user ann, port 40000 and a token of 812 bytes the line reads
    // "1000 100 ann ADDR 40000 812" followed by the four texts and a newline.
    snprintf(head, sizeof head, " %d %d ", port < 0 ? -1 : (int)ntohs((uint16_t)port), auth->k.xcred.len);
    line += head;
    line += std::string(orNull(params->client)) + " " + orNull(params->server) + " " +
            orNull(params->auxdata) + " " + orNull(params->auxstatus) + "\n";
    // The newline is counted, so the longest line accepted has 4095 bytes.
    if (line.size() >= kMaxRequestLine) {
        tq_syslog(LOG_ERR, "%s: request line of %zu bytes is too long", fname, line.size());
        return false;
    }
    // A negative length must stop here: xcredSend converts it to unsigned, where -1 would become a
    // huge count.
    if (auth->k.xcred.len < 0 || (auth->k.xcred.len > 0 && !auth->k.xcred.data)) return false;
    return true;
}

/* A server whose pipes still work, started when there is none. */
static int xcredServerUp(const char *fname, char *path, xcredparams *params, const std::string &line) {
    // closeServer clears xcredConnected, so a dead connection found here falls through to the next
    // block and is replaced within the same call.
    if (xcredConnected && areValidPipes(xcredIn, xcredOut) < 0) {
        tq_syslog(LOG_INFO, "%s: %s(%s) failed.", fname, "areValidPipes", line.c_str());
        closeServer();
    }
    if (!xcredConnected) {
        char *argv[] = {path, (char *)"-s", nullptr};
        if (createPipes(argv, &xcredIn, &xcredOut, params) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed. %s", fname, "createPipes", path, tq_sysmsg());
            xcredIn = xcredOut = -1;
            return -1;
        }
        xcredConnected = 1;
        if (logclass & LC_AUTH) tq_syslog(LOG_DEBUG, "%s: xcred server created with FD <%d>", fname, xcredIn);
    }
    return 0;
}

/* The request line, then the token; false once the server is dropped. */
static bool xcredSend(const char *fname, const std::string &line, const struct tavAuth *auth,
                      int64_t deadline) {
    int cc = writeServer(line.data(), (unsigned int)line.size(), deadline);
    // The timeout is told apart from other failures because a hung process has to be killed, while
    // for a broken pipe closing the descriptors is enough.
    if (cc == -2) {
        dropHungServer(fname);
        return false;
    }
    if (cc != (int)line.size()) {
        tq_syslog(LOG_ERR, "%s: b_write_fix <%s> failed, cc=%d, i=%d: %m", fname, line.c_str(), cc,
                  (int)line.size());
        closeServer();
        return false;
    }
    if (logclass & (LC_AUTH | LC_COMM))
        tq_syslog(LOG_DEBUG, "%s: b_write_fix <%s> ok, cc=%d, i=%d", fname, line.c_str(), cc,
                  (int)line.size());
    // The token follows the newline as raw bytes with no terminator; the server knows its size
    // from the length field of the line. An empty token sends nothing more.
    if (auth->k.xcred.len > 0) {
        cc = writeServer(auth->k.xcred.data, (unsigned int)auth->k.xcred.len, deadline);
        if (cc == -2) {
            dropHungServer(fname);
            return false;
        }
        if (cc != auth->k.xcred.len) {
            tq_syslog(LOG_ERR, "%s: b_write_fix <%s> failed, xcred.len=%d, cc=%d", fname, line.c_str(),
                      auth->k.xcred.len, cc);
            closeServer();
            return false;
        }
    }
    return true;
}

/* n bytes of the answer; false once the server is dropped. */
static bool xcredRead(const char *fname, const std::string &line, char *buf, int n, int64_t deadline) {
    // Fills buf with n bytes and adds no terminator. A short answer drops the connection, as its
    // remainder could otherwise be read as the answer to the next request.
    int cc = readServer(buf, (unsigned int)n, deadline);
    if (cc == -2) {
        dropHungServer(fname);
        return false;
    }
    if (cc != n) {
        tq_syslog(LOG_ERR, "%s: b_read_fix <%s> failed, cc=%d: %m", fname, line.c_str(), cc);
        closeServer();
        return false;
    }
    return true;
}

/* The one-byte verdict of a server that checks without impersonating. */
static int xcredVerdict(const char *fname, const std::string &line, const struct tavAuth *auth, char rc) {
    // '1' accepts and '0' refuses the token; both are complete answers, so the server is kept for
    // the next check. With '2', an impersonating server's answer, a name would still follow in the
    // pipe, so for that and for unknown codes the connection is closed.
    if (rc == '1') return 0;
    if (rc == '0') {
        tq_syslog(LOG_ERR, "%s: xcred <%s> len=%d failed, rc=%c", fname, line.c_str(), auth->k.xcred.len, rc);
        return -1;
    }
    if (rc == '2')
        tq_syslog(LOG_ERR,
                  "%s: failed xcred -s, the configuration of xcred is out of date. xcred need to be restart "
                  "to synchronize configuration.",
                  fname);
    else
        tq_syslog(LOG_ERR, "%s: unexpect return code <%c>, xcred is unrecognized by server.", fname, rc);
    closeServer();
    return -1;
}

/* The user name the token carries becomes the connection's user. */
static int xcredTakeUser(const char *fname, struct tavAuth *auth, xcredparams *params, char *name,
                         int nameLen) {
    if (logclass & LC_AUTH) tq_syslog(LOG_DEBUG, "%s: get user <%s> from KRB token", fname, name);
    char *user = name;
    // The prefixes count just with something longer than three characters. For a request from uid
    // 0, a name such as QG_x leaves the user and IDs in auth as they are and reports "qg" in
    // params->impersonate. These values are string constants, not to be written to or freed.
    if (nameLen > 3) {
        if (auth->uid == 0 && strncmp(name, "QG_", 3) == 0) {
            params->impersonate = (char *)"qg";
            return 0;
        }
        if (strncmp(name, "VTR_", 4) == 0) {
            params->impersonate = (char *)"vtr";
            // Cuts at the first underscore, which belongs to the prefix, so later ones survive:
            // VTR_a_b becomes a_b.
            user = strchr(name, '_') + 1;
        }
    }
    /* tavUserName holds 40 bytes: a longer name cannot be the user's. */
    if (strlen(user) >= TAV_USERNAME_LEN) {
        tq_syslog(LOG_ERR, "%s: user name of %zu bytes from the token is too long", fname, strlen(user));
        return -1;
    }
    struct passwd *pw = my_getpwnamRetry(user, "lib.xcred/verifyXcred");
    if (!pw) {
        tq_syslog(LOG_ERR,
                  "%s: user <%s> authenticated by xcred from token does not exist on the server host", fname,
                  user);
        return -1;
    }
    // A token naming a root account is accepted just when the request already came with uid 0.
    if (pw->pw_uid == 0 && auth->uid != 0) {
        if (logclass & LC_AUTH)
            tq_syslog(LOG_DEBUG, "%s: normal user impersonate to root is not supported.", fname);
        return -1;
    }
    // auth is changed from here on, after the checks have passed, so a refused name leaves the
    // connection's user as it was.
    uid_t newUid = pw->pw_uid;
    gid_t newGid = pw->pw_gid;
    snprintf(auth->tavUserName, TAV_USERNAME_LEN, "%s", user);
    auth->uid = (int)newUid;
    auth->gid = (int)newGid;
    if (logclass & LC_AUTH)
        tq_syslog(LOG_DEBUG, "%s: impersonated as user <%s> with uid <%d> and gid <%d> from KRB token", fname,
                  auth->tavUserName, auth->uid, auth->gid);
    return 0;
}

/* An impersonating server answers '2', then the name's length in three
 * digits and the name. */
static int xcredImpersonated(const char *fname, const std::string &line, struct tavAuth *auth,
                             xcredparams *params, char rc, int64_t deadline) {
    // A refusal has no further bytes, so the server stays connected. '1' comes from a server that
    // is not impersonating, and with unknown codes it is unclear what follows, so both close the
    // connection.
    if (rc == '0') {
        tq_syslog(LOG_ERR, "%s: failed xcred -s", fname);
        return -1;
    }
    if (rc != '2') {
        if (rc == '1')
            tq_syslog(LOG_ERR,
                      "%s: maybe xcred is old and need to upgrade to the latest one or the configuration of "
                      "xcred is out of date and need be restart to synchronize configuration.",
                      fname);
        else
            tq_syslog(LOG_ERR, "%s: unexpect return code <%c>, xcred is unrecognized by server.", fname, rc);
        closeServer();
        return -1;
    }
    // One byte more than the three digits and zeroed, so that the text is terminated for the log
    // messages.
    char lenText[4] = "";
    if (!xcredRead(fname, line, lenText, 3, deadline)) return -1;
    int nameLen = 0;
    for (int i = 0; i < 3; i++) {
        /* The length is three decimal digits; anything else is a server out
         * of step with us, whose next bytes cannot be trusted. */
        if (lenText[i] < '0' || lenText[i] > '9') {
            tq_syslog(LOG_ERR, "%s: can not get the length of username from <%s>.", fname, lenText);
            closeServer();
            return -1;
        }
        // Builds the number from the left: "012" goes through 0 and 1 to 12.
        nameLen = nameLen * 10 + (lenText[i] - '0');
    }
    // "000" is well formed and no name follows it, so the check fails but the pipe stays in step
    // and open.
    if (nameLen == 0) {
        tq_syslog(LOG_ERR, "%s: can not get the length of username from <%s>.", fname, lenText);
        return -1;
    }
    // Three digits give at most 999, which leaves room for the terminator.
    char name[1000];
    if (!xcredRead(fname, line, name, nameLen, deadline)) return -1;
    name[nameLen] = '\0';
    return xcredTakeUser(fname, auth, params, name, nameLen);
}

// Checks the token in auth and returns 0 when it is accepted, else -1. With impersonation switched
// on, auth's user and IDs may be replaced by those the token names. The static connection it uses
// has no lock, so calls must not overlap.
int verifyXCred_(struct tavAuth *auth, struct sockaddr_storage *from, xcredparams *params) {
    static const char fname[] = "verifyXCred/lib.xcred";
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s ...", fname);
    const char *method = genParams_[TAV_AUTH].paramValue;
    // With the method none the request is accepted without looking at auth; an unset method, or
    // one other than xcred, is refused.
    if (method && strcmp(method, "none") == 0) return 0;
    if (!method || strcmp(method, "xcred") != 0 || !auth) return -1;
    xcredparams none = {};
    if (!params) params = &none;

    const char *startmode = params->startmode;
    bool noData = startmode && strcmp(startmode, XCRED_NO_DATA) == 0;
    std::string line;
    // Built before a server is started, so a request that cannot be sent costs no process.
    if (!noData && !xcredRequestLine(fname, auth, from, params, line)) return -1;

    char path[MAXPATHLEN_TQ];
    xcredPath(path, sizeof path);
    if (logclass & LC_AUTH)
        tq_syslog(LOG_DEBUG, "%s: <%s> path <%s> connected=%d", fname, line.c_str(), path, xcredConnected);

    const char *imp = genParams_[TVQ_KRB_IMPERSONATE].paramValue;
    bool impersonation = imp && strcasecmp(imp, "y") == 0;
    // Must precede xcredServerUp, since a newly started server learns of impersonation from its
    // environment. One already running keeps the setting it was started with.
    if (impersonation) params->impersonate = (char *)"Y";

    if (xcredServerUp(fname, path, params, line) < 0) return -1;
    // In this start mode the server is just brought up and no token is checked. The uid and gid
    // fields then carry the request and reply descriptors, not IDs; the descriptors remain in use
    // here, so closing them elsewhere would break later checks.
    if (noData) {
        auth->uid = xcredIn;
        auth->gid = xcredOut;
        return 0;
    }

    // Taken after the server is up; sending the request and reading the whole answer, name
    // included, share this one deadline.
    const int64_t deadline = progDeadline_(getSiteProgTimeout_());
    if (!xcredSend(fname, line, auth, deadline)) return -1;
    char rc;
    if (!xcredRead(fname, line, &rc, 1, deadline)) return -1;
    if (!impersonation) return xcredVerdict(fname, line, auth, rc);
    return xcredImpersonated(fname, line, auth, params, rc, deadline);
}
