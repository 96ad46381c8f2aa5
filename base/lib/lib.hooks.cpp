#include "base/lib/lib.hooks.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.conntbl.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.channel.h"
#include "base/lib/lib.sock.h"
#include "base/lib/lib.iowell.h"
#include "base/vuk/vukout.h"

int totsockets_ = 0;
int currentsocket_ = 0;

int tavSetXUid(int, int ruid, int euid, int, tqAnyFn_t func) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG3, "%s: entering...", "tavSetXUid");
    if (func == (tqAnyFn_t)setuid) return setuid((uid_t)ruid);
    if (func == (tqAnyFn_t)seteuid) return seteuid((uid_t)euid);
    if (func == (tqAnyFn_t)setreuid) return setreuid((uid_t)ruid, (uid_t)euid);
    return 0;
}

int tavExecX(char *path, char **argv, tqExecFn_t func) {
    return func(path, argv);
}

void tavSetPgid(void) {
    if (setpgid(0, getpid()) < 0) tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "tavSetPgid", "setpgid");
}

void tavExecLog(const char *command) {
    const char *v = genParams_[TAV_MLS_LOG].paramValue;
    if (!v || (v[0] != 'Y' && v[0] != 'y')) return;
    char user[40] = "";
    getTAVUser_(user, sizeof user);
    syslog(LOG_INFO, "%s: user - %s cmd - '%s'", "tavExecLog", user, command ? command : "");
}

int tavNewLabel(char *) {
    return 0;
}

int tavVerifyMac(int, char *, char *, char *) {
    return MLS_FATAL;
}

void tavChcap(void) {}

int opensocks_(int count) {
    static const char fname[] = "opensocks_";
    totsockets_ = (count >= 1 && count <= 256) ? count : 15;
    if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: try to allocate num <%d> of socks", fname, count);
    int got = 0;
    for (int i = 0; i < totsockets_; i++) {
        int s = CreateSock_(AF_INET, SOCK_STREAM);
        if (s < 0) {
            if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: CreateSock_ failed, iter:<%d> %m", fname, i);
            break;
        }
        int want = TQ_RESERVED_SOCK_BASE + i;
        if (s != want) {
            if (dup2(s, want) < 0) {
                if (logclass & LC_COMM)
                    tq_syslog(LOG_DEBUG, "%s: dup2() failed, old:<%d>, new<%d>, iter:<%d>  %m", fname, s,
                              want, i);
                close(s);
                tqerrno = TQE_SOCK_SYS;
                break;
            }
            fcntl(want, F_SETFD, FD_CLOEXEC);
            close(s);
        }
        got++;
    }
    if (got < totsockets_) {
        totsockets_ = got;
        if (got == 0) return -1;
    }
    currentsocket_ = TQ_RESERVED_SOCK_BASE;
    if (logclass & LC_COMM) tq_syslog(LOG_DEBUG, "%s: returning num=<%d>", fname, totsockets_);
    return totsockets_;
}

int tq_fdbusy(int fd) {
    if (fd < 0) return 0;
    for (int i = 0; i < 3; i++)
        if (vukchans_[i] >= 0 && chanSock_(vukchans_[i]) == fd) return 1;
    if (cli_iowell_fd[0] == fd) return 1;
    if (connTableHasSock_(fd)) return 1;
    /* The reserved block counts only once it exists: before opensocks_
     * both counters are 0, and descriptors 0..19 are not the library's. */
    if (getuid() == 0 && totsockets_ > 0 && currentsocket_ <= fd && fd < totsockets_ + TQ_RESERVED_SOCK_BASE)
        return 1;
    return 0;
}

int tqKernelVersion_(const char *release) {
    int major, minor, patch;
    if (!release || sscanf(release, "%d.%d.%d", &major, &minor, &patch) != 3) return 0;
    return (major * 256 + minor) * 256 + patch;
}

namespace {

int kernelVersion() {
    static int version = 0;
    if (version == 0) {
        struct utsname u;
        if (uname(&u) == 0) version = tqKernelVersion_(u.release);
    }
    return version;
}

/* The score file the kernel offers, with the value that protects, or empty
 * when there is none. */
std::string oomFile(bool *isScoreAdj) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/%s", (int)getpid(), "oom_score_adj");
    if (access(path, F_OK) == 0) {
        *isScoreAdj = true;
        return path;
    }
    snprintf(path, sizeof path, "/proc/%d/%s", (int)getpid(), "oom_adj");
    if (access(path, F_OK) == 0) {
        *isScoreAdj = false;
        return path;
    }
    return "";
}

/* 1 written, 0 open failed, -1 short write. */
int writeScore(const std::string &path, const char *value) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = write(fd, value, strlen(value));
    close(fd);
    return n == (ssize_t)strlen(value) ? 1 : -1;
}

} // namespace

void SetOomProtect(int enableLog) {
    static const char fname[] = "setOomProtect";
    int v = kernelVersion();
    if (v != 0 && v <= 0x2060A) return;
    bool scoreAdj = false;
    std::string path = oomFile(&scoreAdj);
    if (path.empty()) return;
    int rc = writeScore(path, scoreAdj ? "-1000" : "-17");
    if (!enableLog) return;
    if (rc == 1)
        tq_syslog(LOG_DEBUG, scoreAdj ? "Set oom_score_adj to -1000." : "Set oom_adj to -17.");
    else if (rc < 0)
        tq_syslog(LOG_DEBUG, "%s: Write %s failed.", fname, path.c_str());
    else
        tq_syslog(LOG_DEBUG, "%s: open %s failed.", fname, path.c_str());
}

void CancelOomProtect(void) {
    static const char fname[] = "CancelOomProtect";
    bool scoreAdj = false;
    std::string path = oomFile(&scoreAdj);
    if (path.empty()) return;
    int rc = writeScore(path, "0");
    if (rc == 1 || errno == EACCES || !(logclass & LC_TRACE)) return;
    tq_syslog(LOG_DEBUG3, rc < 0 ? "%s: Write %s failed,%s." : "%s: open %s failed,%s.", fname, path.c_str(),
              strerror(errno));
}
