/*
 * Decides once whether auditing is on, then appends event lines to log files and copies changed
 * configuration files into snapshot directories. tq_CC_openAudit runs decide on first use and
 * keeps the outcome, the directories, the owner ids and the tracked files in one process-wide
 * object; tq_CC_bkConfig and tq_CC_logEvent ask it first and return 0 when auditing is off. A
 * stamp file in the audit directory holds one 8-byte modification time per tracked file.
 * tq_CC_bkConfig compares against it under a file lock, so processes using the same directory
 * share one record of what was copied.
 */
#include "base/lib/lib.audit.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// The position of a file in Audit::files is also its slot in the stamp file, so reordering the
// list gives old stamps to the wrong files. A new count changes the expected size, now 11 * 8 = 88
// bytes, and decide then replaces an existing stamp file.
constexpr int kNumConfigFiles = 11;
constexpr size_t kDirLen = 256;
constexpr const char kStampFile[] = ".auditts";
constexpr const char kSnapDir[] = "config_snapshot";
constexpr const char kDefaultAuditDir[] = "/var/log/tav_audit";

struct Tracked {
    std::string name;
    int kind; /* 1: the batch configuration directory; 0: TAV_CONFDIR */
};

struct Audit {
    // 0 means not decided yet; afterwards it holds AUDIT_ON or AUDIT_OFF, both nonzero, so
    // tq_CC_openAudit can return it at once.
    int doAudit = 0;
    std::string auditDir, tavConfDir, tvqConfDir;
    uid_t uid = 0;
    gid_t gid = 0;
    // The last entry has no name until decide finds the cluster this host belongs to.
    Tracked files[kNumConfigFiles] = {{"tvq.hosts", 1},
                                      {"tvq.modules", 1},
                                      {"tvq.nqsmaps", 1},
                                      {"tvq.params", 1},
                                      {"tvq.queues", 1},
                                      {"tvq.resources", 1},
                                      {"tvq.serviceclasses", 1},
                                      {"tvq.users", 1},
                                      {"tav.conf", 0},
                                      {"tav.shared", 0},
                                      {"", 0}};
};

Audit &audit() {
    // Never freed, so the object stays usable even from code that runs while the process exits.
    static Audit *a = new Audit;
    return *a;
}

std::string cut(const std::string &s) {
    return s.size() >= kDirLen ? s.substr(0, kDirLen - 1) : s;
}

/* SIGCHLD held back while the audit works, restored on every return. */
struct ChildSignalsHeld {
    // The mask found on entry is put back, rather than SIGCHLD simply unblocked, so a caller that
    // already held the signal keeps it held.
    sigset_t old;
    ChildSignalsHeld() {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGCHLD);
        sigprocmask(SIG_BLOCK, &s, &old);
    }
    ~ChildSignalsHeld() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

std::string stampPath() {
    return audit().auditDir + "/" + kStampFile;
}

// A zero stamp differs from the time of any file not dated at the epoch itself, so a new stamp
// file makes the next backup treat the tracked files as changed.
bool writeZeros(int fd) {
    char zeros[kNumConfigFiles * 8] = {};
    return write(fd, zeros, sizeof zeros) == (ssize_t)sizeof zeros;
}

// Records the refusal as the final decision: a setup step that failed once is not tried again in
// this process.
int off() {
    Audit &a = audit();
    a.doAudit = AUDIT_OFF;
    a.auditDir.clear();
    return AUDIT_OFF;
}

int decide() {
    Audit &a = audit();
    // Without an administrator's ids, the files are to belong to the user running the process.
    if (getAdminID_r(&a.uid, &a.gid) != 0) {
        a.uid = getuid();
        a.gid = getgid();
    }
    const char *enable = sudoParams_[SUDO_TAV_AUDIT_ENABLE].paramValue;
    if (enable == nullptr || strcasecmp(enable, "y") != 0) return off();
    a.doAudit = AUDIT_ON;
    const char *dir = sudoParams_[SUDO_TAV_AUDIT_DIR].paramValue;
    // A configured directory that createFile refuses, also because its owner could not be set,
    // gives way to the default one. Auditing goes off only when both fail.
    if (dir && *dir && createFile(dir, a.uid, a.gid, 0755, CREATE_DIRECTORY) == 0)
        a.auditDir = cut(dir);
    else if (createFile(kDefaultAuditDir, a.uid, a.gid, 0755, CREATE_DIRECTORY) == 0)
        a.auditDir = kDefaultAuditDir;
    else
        return off();

    std::string stamp = stampPath();
    struct stat st;
    bool keep = false;
    if (lstat(stamp.c_str(), &st) == 0) {
        // Only a regular file of exactly 88 bytes is kept with its stamps. lstat sees a link as
        // the link itself, so one in this place is removed, not followed.
        if (S_ISREG(st.st_mode) && st.st_size == kNumConfigFiles * 8)
            keep = true;
        else if (unlink(stamp.c_str()) != 0)
            return off();
    } else if (errno != ENOENT) {
        return off();
    }
    if (!keep) {
        int fd = open(stamp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        bool ok = fd >= 0 && writeZeros(fd);
        if (fd >= 0 && close(fd) != 0) ok = false;
        // A failed change of owner counts only for root; another user may lack the right to give a
        // file away, and the file then stays as created.
        if (ok && fchownat(AT_FDCWD, stamp.c_str(), a.uid, a.gid, AT_SYMLINK_NOFOLLOW) != 0 && geteuid() == 0)
            ok = false;
        if (!ok) {
            unlink(stamp.c_str());
            return off();
        }
    }
    if (createFile((a.auditDir + "/" + kSnapDir).c_str(), a.uid, a.gid, 0755, CREATE_DIRECTORY) != 0)
        return off();

    struct config_param table[] = {{"TAV_CONFDIR", nullptr}, {"TVQ_CONFDIR", nullptr}, {nullptr, nullptr}};
    const char *envDir = getenv("KEP_ENVDIR");
    if (envDir == nullptr) envDir = getenv("KEP_CONFDIR");
    if (envDir == nullptr) envDir = tqEtcDir_;
    initenv_(table, envDir);
    std::string tavConf = table[0].paramValue ? table[0].paramValue : "";
    std::string tvqConf = table[1].paramValue ? table[1].paramValue : "";
    // Both values are in strings by now and are released before the first return below.
    free(table[0].paramValue);
    free(table[1].paramValue);
    if (tavConf.empty() || tvqConf.empty()) return off();
    a.tavConfDir = cut(tavConf);

    struct sharedConf *shared = tq_readshared((tavConf + "/tav.shared").c_str());
    if (shared == nullptr) return off();
    std::string cluster;
    // The first cluster in the shared list whose configuration names this host wins, so the order
    // of the list matters for a host named in two.
    for (int i = 0; i < shared->numCls && cluster.empty(); i++) {
        std::string file = tavConf + "/tav.cluster." + shared->clusterNames[i];
        if (findMyTavCluster(file.c_str(), shared)) cluster = shared->clusterNames[i];
    }
    if (cluster.empty()) return off();
    a.files[kNumConfigFiles - 1].name = "tav.cluster." + cluster;
    // With TVQ_CONFDIR /x and cluster c1 this is /x/c1/configdir, and the last tracked file is
    // tav.cluster.c1 in TAV_CONFDIR.
    a.tvqConfDir = cut(tvqConf + "/" + cluster + "/" + "configdir");
    return AUDIT_ON;
}

std::string trackedPath(const Tracked &t) {
    const Audit &a = audit();
    return (t.kind == 1 ? a.tvqConfDir : a.tavConfDir) + "/" + t.name;
}

std::string localTime(const char *fmt) {
    time_t now = time(nullptr);
    struct tm tmv;
    char buf[64] = "";
    if (localtime_r(&now, &tmv)) strftime(buf, sizeof buf, fmt, &tmv);
    return buf;
}

} // namespace

// The owner is changed through the open descriptor, so it applies to the very object that was
// opened. The mode is subject to the umask and has no effect on something that already exists.
int createFile(const char *name, uid_t uid, gid_t gid, mode_t mode, int flag) {
    if (name == nullptr) return -1;
    int fd;
    if (flag & CREATE_REGULAR) {
        fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
    } else if (flag & CREATE_DIRECTORY) {
        // EEXIST also comes back when the name is a file or a link; the open with O_DIRECTORY and
        // O_NOFOLLOW then refuses it.
        if (mkdir(name, mode) != 0 && errno != EEXIST) return -3;
        fd = open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } else {
        return -2;
    }
    if (fd < 0) return -3;
    int rc = 0;
    if (!(flag & CREATE_KEEP_OWNER) && fchown(fd, uid, gid) != 0) rc = -4;
    close(fd);
    return rc;
}

int localCopyFile(const char *ifile, const char *ofile) {
    if (ifile == nullptr || ofile == nullptr || ifile == ofile) return -1;
    int in = open(ifile, O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    int out = open(ofile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        close(in);
        return -1;
    }
    int rc = 0;
    char buf[512];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0) rc = -1;
            break;
        }
        // A short write counts as failure, and the partial copy stays on disk.
        if (write(out, buf, (size_t)n) != n) {
            rc = -1;
            break;
        }
    }
    close(in);
    // Some file systems report a failed write only at close, so its result counts too.
    if (close(out) != 0) rc = -1;
    return rc;
}

struct clusterConf *findMyTavCluster(const char *clusterFile, struct sharedConf *mySharedConf) {
    const bool trace = (logclass & LC_TRACE) != 0;
    const char *me = tq_getmyhostname2();
    if (me == nullptr) {
        tq_perror("tq_getmyhostname2");
        return nullptr;
    }
    std::string mine = me;
    struct clusterConf *conf = tq_readcluster(clusterFile, mySharedConf ? mySharedConf->tqinfo : nullptr);
    if (conf == nullptr) {
        /* %M is the text of tqerrno, which the compiler's format check does not know. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        if (trace) tq_syslog(LOG_DEBUG, "tq_readcluster <%s> failed: %M", clusterFile ? clusterFile : "");
#pragma GCC diagnostic pop
        if (tqerrno == 0) tqerrno = TQE_BAD_ENV;
        return nullptr;
    }
    bool found = false;
    for (int i = 0; i < conf->numHosts && !found; i++) {
        if (trace) tq_syslog(LOG_DEBUG, " Host[%d]: %s", i, conf->hosts[i].hostName);
        // The match is exact: a host listed with its domain does not match the bare name.
        found = mine == conf->hosts[i].hostName;
    }
    if (!found) return nullptr;
    if (trace) {
        tq_syslog(LOG_DEBUG, "Local host %s belongs to cluster %s, nAdmins %d", mine.c_str(), clusterFile,
                  conf->clinfo->nAdmins);
        for (int i = 0; i < conf->clinfo->nAdmins; i++)
            tq_syslog(LOG_DEBUG, "Admin[%d]: %s", i, conf->clinfo->admins[i]);
    }
    return conf;
}

int tq_CC_openAudit(void) {
    Audit &a = audit();
    if (a.doAudit != 0) return a.doAudit;
    ChildSignalsHeld held;
    return decide();
}

int tq_CC_bkConfig(void) {
    if (tq_CC_openAudit() != AUDIT_ON) return 0;
    Audit &a = audit();
    int fd = open(stampPath().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    bool locked = false;
    // Up to 100 tries with a pause of 500 ms wait about 50 seconds for another holder. The lock
    // goes away when fd is closed, which is why the returns below close it first.
    for (int i = 0; i < 100 && !locked; i++) {
        locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked) millisleep_(500);
    }
    if (!locked) {
        close(fd);
        return -1;
    }
    int64_t stamps[kNumConfigFiles] = {};
    // The stamps are read only once the lock is held, so they include what the previous holder
    // wrote.
    if (pread(fd, stamps, sizeof stamps, 0) != (ssize_t)sizeof stamps) {
        close(fd);
        return -1;
    }
    int rc = 0;
    std::string snap;
    for (int i = 0; i < kNumConfigFiles; i++) {
        std::string path = trackedPath(a.files[i]);
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            // A tracked file that cannot be examined turns the result into -1, but the files after
            // it are still handled.
            rc = -1;
            continue;
        }
        // Any difference counts, also an older time, so putting back an old configuration file is
        // noticed.
        if ((int64_t)st.st_mtime == stamps[i]) continue;
        // The directory is made at the first changed file, so a run without changes leaves no
        // empty snapshot.
        if (snap.empty()) {
            std::string base = a.auditDir + "/" + kSnapDir + "/snapshot_" + localTime("%Y%m%d_%H%M%S");
            std::string name = base;
            struct stat ex;
            int n = 0;
            while (lstat(name.c_str(), &ex) == 0) {
                // The names tried are the base, then base.1 to base.98. The check is needed
                // because createFile accepts an existing directory, which would mix two snapshots.
                if (++n > 98) {
                    close(fd);
                    return rc;
                }
                name = base + "." + std::to_string(n);
            }
            if (createFile(name.c_str(), a.uid, a.gid, 0755, CREATE_DIRECTORY) != 0) {
                close(fd);
                return rc;
            }
            snap = name;
        }
        std::string copy = snap + "/" + a.files[i].name;
        // The stamp moves on only after a successful copy, so a failed one is tried again by the
        // next run. The time was taken before copying: a change made meanwhile normally gives a
        // different time and is picked up later.
        if (localCopyFile(path.c_str(), copy.c_str()) == 0) {
            int64_t t = (int64_t)st.st_mtime;
            // Each file owns the 8 bytes at its index: tav.conf, index 8, is at offset 64.
            if (pwrite(fd, &t, sizeof t, (off_t)i * 8) != (ssize_t)sizeof t) {
                close(fd);
                return -1;
            }
            if (chown(copy.c_str(), a.uid, a.gid) != 0 && geteuid() == 0) rc = -1;
        }
    }
    close(fd);
    return rc;
}

int tq_CC_logEvent(int eventType, const char *format, ...) {
    if (tq_CC_openAudit() != AUDIT_ON) return 0;
    if (format == nullptr) return -1;
    Audit &a = audit();
    va_list ap;
    va_start(ap, format);
    // The category is taken off first, so the copied list starts at the argument after it. Events
    // 1 and 6 hand the category to format explicitly.
    const char *category = va_arg(ap, const char *);
    va_list args;
    va_copy(args, ap);
    va_end(ap);
    if (category == nullptr) {
        va_end(args);
        return -1;
    }
    const char *host = tq_getmyhostname2();
    std::string file =
        a.auditDir + "/" + std::string(category) + "." + "audit.log" + "." + (host ? host : "");
    struct stat st;
    if (lstat(file.c_str(), &st) != 0) {
        // The open before the write has no O_CREAT, so a new log passes through createFile, which
        // sets its owner.
        if (errno != ENOENT || createFile(file.c_str(), a.uid, a.gid, 0644, CREATE_REGULAR) != 0) {
            va_end(args);
            return -1;
        }
    }
    char msg[512];
    int i1;
    const char *s1, *s2;
    switch (eventType) {
    case 1: snprintf(msg, sizeof msg, format, category); break;
    case 2:
    case 3:
        i1 = va_arg(args, int);
        snprintf(msg, sizeof msg, format, i1);
        break;
    case 4:
    case 5:
    case 7:
    case 9:
        // The arguments are fetched in separate statements because the order in which a call
        // evaluates its arguments is not fixed; two va_arg uses inside snprintf could swap them.
        s1 = va_arg(args, const char *);
        i1 = va_arg(args, int);
        snprintf(msg, sizeof msg, format, s1, i1);
        break;
    case 6:
        i1 = va_arg(args, int);
        snprintf(msg, sizeof msg, format, category, i1);
        break;
    case 8:
        s1 = va_arg(args, const char *);
        s2 = va_arg(args, const char *);
        i1 = va_arg(args, int);
        snprintf(msg, sizeof msg, format, s1, s2, i1);
        break;
    default: va_end(args); return -1;
    }
    va_end(args);
    std::string header =
        localTime("%b %d %T %Y") + " " + std::to_string((long)getpid()) + " " + getLogVersion_();
    ChildSignalsHeld held;
    int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    std::string line = header + " " + msg + "\n";
    // The whole line goes out in one append, so that lines of several processes do not interleave.
    ssize_t w = write(fd, line.data(), line.size());
    close(fd);
    return w == (ssize_t)line.size() ? 0 : -1;
}
