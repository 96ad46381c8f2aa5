/* The log facility: the main, query and performance logs, their three
 * destinations, repeat folding and rotation. */
#include "base/lib/lib.log.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.hot.h"
#include "base/base.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.nomem.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

enum LogType { MAIN_LOG = 0, PERF_LOG = 1, QUERY_LOG = 2 };

constexpr size_t PATH_BUF = MAXPATHLEN_TQ;
constexpr size_t LINE_MSG = 16 * 1024;
constexpr size_t SYS_MSG = 32 * 1024;
// Measured in seconds from the last line actually written. A message that arrives every 60 seconds
// is written at 0, folded nine times from 60 to 540, and at 600 written again after a note of 9
// repeats.
constexpr time_t REPEAT_WINDOW = 600;
// Of a run of equal messages the 1st, 12th and 23rd reach the system log; the ten between are
// dropped.
constexpr int SYSLOG_PASS_EVERY = 11;

// An empty path means that this log has no file, and vlogLine sends its lines to the system log.
char logfile[PATH_BUF];
char perflogfile[PATH_BUF];
char querylogfile[PATH_BUF];
// Holds at most nine characters of logname and a NUL. It is static because openlog keeps the
// pointer it is given.
char logident[10];
TQ_HOT char logname[256];
char dirpath[PATH_BUF];
// Bit n lets level n through.
int logmask = 0;
int log_dest = LOG_DEST_SYSLOG;
const char *logVersion = "3.4.0";
int logmaxsize = 0;
int logbackup = 0;
// Time of the last rotation check, whether or not it moved a file.
time_t lastRotateTime = 0;
// 0 is the normal clock, 1 stamps lines with getCurrentTime, and 2 does so and adds the real time
// in angle brackets.
int estMode = 0;

/* Repeat state of the line writer, shared by every stream. */
char lastMsg[LINE_MSG];
// Time of the last line written; a folded repeat leaves it alone, so a steady stream of repeats
// cannot stretch the window.
time_t lastMsgTime = 0;
int repeatCount = 0;
time_t lastRepeatTime = 0;

/* Repeat state of the system-log path. */
char sysLastMsg[SYS_MSG];
int sysRepeatCount = 0;

// When set, takes the place of syslog, after folding and with the priority already limited.
tqSyslogSink_t syslogSink = nullptr;

// Unknown types fall back to the main log.
char *pathOf(int logtype) {
    switch (logtype) {
    case PERF_LOG: return perflogfile;
    case QUERY_LOG: return querylogfile;
    default: return logfile;
    }
}

// The values are directory, program name and host: /tmp, daemon and node1 give
// /tmp/daemon.log.node1 for the main log.
const char *formatOf(int logtype) {
    switch (logtype) {
    case PERF_LOG: return "%s/%s.perflog.%s";
    case QUERY_LOG: return "%s/%s.querylog.%s";
    default: return "%s/%s.log.%s";
    }
}

// A range test, not a bit test: 255 is levels 0 to 7 all set, 2047 levels 0 to 10.
bool isDebugMask(int mask) {
    return mask >= 255 && mask <= 2047;
}

// The range is checked before the shift, since shifting by a negative count is undefined and bit
// 31 is the sign bit of an int.
bool levelPasses(int level) {
    return level >= 0 && level < 31 && (logmask & (1 << level));
}

/* Month, day, time of day and year of a time (time format 2). */
std::string timeText(time_t t) {
    char buf[64];
    i18n_ctime_r(0, 2, &t, buf, sizeof buf);
    return buf;
}

/* The log format with %m/%M/%k expanded, then formatted into cap bytes. */
std::string formatMessage(int savedErrno, const char *fmt, va_list ap, size_t cap) {
    if (!fmt) return std::string();
    /* The caller's errno first: opening the log file may have changed it,
     * and %M expands to a text that reads it. */
    errno = savedErrno;
    std::vector<char> expanded(strlen(fmt) + 4096);
    const char *f = err_str_(savedErrno, fmt, expanded.data());
    std::vector<char> out(cap);
    // Formatting consumes a va_list, so a copy is used and the caller's stays unread.
    va_list aq;
    va_copy(aq, ap);
    errno = savedErrno;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = vsnprintf(out.data(), cap, f, aq);
#pragma GCC diagnostic pop
    va_end(aq);
    // A formatting error gives an empty message; a text longer than cap is cut to cap - 1
    // characters.
    if (n < 0) out[0] = '\0';
    return std::string(out.data());
}

/* Runs with the effective user set to the real user. */
struct RealUser {
    uid_t saved;
    // True only after a successful seteuid, so restore never undoes a change that did not happen.
    bool switched = false;
    RealUser() {
        uid_t real, kept;
        /* both users in one system call */
        if (getresuid(&real, &saved, &kept) != 0) {
            real = getuid();
            saved = geteuid();
        }
        if (saved != real) switched = seteuid(real) == 0;
    }
    // Clears the flag before switching back, so the destructor does not repeat an explicit
    // restore. The result is 0 when there was nothing to undo, else that of seteuid.
    int restore() {
        if (!switched) return 0;
        switched = false;
        return seteuid(saved);
    }
    ~RealUser() { restore(); }
};

// The system log knows only priorities 0 to 7, hence the low eight bits. setlogmask(0) would
// change nothing, so an empty mask is not passed on.
void openSyslogNow() {
    openlog(logident, LOG_PID, LOG_DAEMON);
    if (logmask & 0xff) setlogmask(logmask & 0xff);
}

/* The local host under the name the host name service knows it by, so
 * that the file carries the same host name as the rest of the system. */
bool getHost(char *buf, size_t len) {
    const char *me = tq_getmyhostname2();
    if (!me || !me[0]) return false;
    snprintf(buf, len, "%s", me);
    return true;
}

/* A regular file with exactly one link, checked without following links. */
bool isPlainFile(const struct stat &st) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Giving a file away takes root, so other users return at once. Failure is ignored: the log stays
// usable under its present owner.
void giveToLogOwner(int fd) {
    if (getuid() != 0 && geteuid() != 0) return;
    uid_t uid;
    gid_t gid;
    if (getAdminID_r(&uid, &gid) == 0) (void)!fchown(fd, uid, gid);
}

/* Opens (appending) or creates a log file; never follows a link and never
 * accepts a file that is not a plain file with one link.  *created tells
 * whether the file is new.  -1 with errno set on failure. */
int openForAppend(const char *path, bool mayCreate, bool exclusive, bool *created) {
    *created = false;
    int fd = -1;
    // An exclusive open must not touch an existing file, so the first open is skipped and ENOENT
    // is set by hand to reach the creating branch, where O_EXCL refuses a name already taken.
    if (exclusive)
        errno = ENOENT;
    else
        fd = open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT && mayCreate) {
        int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
        if (exclusive) flags |= O_EXCL;
        fd = open(path, flags, 0644);
        if (fd >= 0) *created = true;
    }
    if (fd < 0) return -1;
    struct stat st;
    // Checked on the open descriptor, not on the path, so the file examined is the one that will
    // be written.
    if (fstat(fd, &st) != 0 || !isPlainFile(st)) {
        close(fd);
        // Set after close, which may change errno itself.
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Uses logname, so openAny has to fill that in before it builds a path.
void buildPath(char *buf, int logtype, const char *dir, const char *host) {
    snprintf(buf, PATH_BUF, formatOf(logtype), dir, logname, host);
}

/* Checks that a log file can be used, creating it when missing: in the log
 * directory, else in the temporary directory (where an existing file is
 * refused, since anyone could have placed it there). */
int openLogFile(char *log, int logtype, const char *host) {
    bool created = false;
    int fd = openForAppend(log, true, false, &created);
    if (fd < 0) {
        char tmp[PATH_BUF];
        buildPath(tmp, logtype, getTempDir_(), host);
        fd = openForAppend(tmp, true, true, &created);
        if (fd < 0) return -1;
        // The path is replaced only once the fallback file is open; from then on vlogLine writes
        // there.
        memcpy(log, tmp, PATH_BUF);
    }
    /* Never world-writable, whatever the mask says. */
    (void)fchmod(fd, 0644);
    if (created) giveToLogOwner(fd);
    // No descriptor is kept, because vlogLine opens the file anew for each line.
    close(fd);
    // The destination is one setting for the process, and opening a query or performance log must
    // not move the main log to a file.
    if (logtype == MAIN_LOG) log_dest = LOG_DEST_FILE;
    return 0;
}

void openAny(const char *ident_src, const char *path, int use_stderr, const char *logMask, int logtype) {
    const char *name = ident_src ? ident_src : "";
    const char *slash = zfc_strrchr(name, '/');
    if (slash) name = slash + 1;
    // Program name first: both the file name and the system-log identity are made from it.
    snprintf(logname, sizeof logname, "%s", name);
    memcpy(logident, logname, sizeof logident - 1);
    logident[sizeof logident - 1] = '\0';

    char *msg = nullptr;
    logmask = getLogMask(&msg, logMask);
    // Held back because no destination is settled yet; it is logged as the last step.
    std::string pending = msg ? msg : "";

    char *log = pathOf(logtype);
    char host[MAXHOSTNAMELEN_TQ];
    bool reached = false;

    if (path && strlen(path) > PATH_BUF) {
        /* fall through to the system log */
    } else if (use_stderr) {
        log_dest = LOG_DEST_STDERR;
        return;
    } else if (path && path[0] && getHost(host, sizeof host)) {
        snprintf(dirpath, sizeof dirpath, "%s", path);
        buildPath(log, logtype, path, host);
        struct stat st;
        // lstat does not follow links, so a link under the log's name fails the plain-file test
        // and the system log is used.
        if (lstat(log, &st) == 0) {
            reached = isPlainFile(st) && openLogFile(log, logtype, host) == 0;
        } else if (errno == ENOENT) {
            reached = openLogFile(log, logtype, host) == 0;
        } else {
            /* The directory cannot be searched: the same name in the
             * temporary directory. */
            char tmp[PATH_BUF];
            buildPath(tmp, logtype, getTempDir_(), host);
            bool created = false;
            int fd = openForAppend(tmp, true, false, &created);
            if (fd >= 0) {
                (void)fchmod(fd, 0644);
                if (created) giveToLogOwner(fd);
                close(fd);
                memcpy(log, tmp, PATH_BUF);
                log_dest = LOG_DEST_FILE;
                reached = true;
            }
        }
    }
    if (!reached) {
        // Clearing the path keeps vlogLine from trying a file for this log again.
        log_dest = LOG_DEST_SYSLOG;
        log[0] = '\0';
        openSyslogNow();
    }
    if (!pending.empty()) tq_syslog(LOG_ERR, "%s", pending.c_str());
}

/* The system-log path of a line. */
void syslogLine(int level, int savedErrno, const char *fmt, va_list ap) {
    std::string msg = formatMessage(savedErrno, fmt, ap, SYS_MSG);
    if (msg == sysLastMsg) {
        // The counter covers suppressed repeats only: 1 to 10 return here, the 11th passes and
        // starts the count over.
        if (++sysRepeatCount < SYSLOG_PASS_EVERY) return;
        sysRepeatCount = 0;
    } else {
        snprintf(sysLastMsg, sizeof sysLastMsg, "%s", msg.c_str());
        sysRepeatCount = 0;
    }
    // Levels above LOG_DEBUG have no system-log counterpart and are sent as LOG_DEBUG.
    int prio = level > LOG_DEBUG ? LOG_DEBUG : level;
    if (syslogSink) {
        syslogSink(prio, msg.c_str());
    } else {
        openSyslogNow();
        syslog(prio, "%s", msg.c_str());
    }
    // The connection is not held between lines; openSyslogNow opens it again for the next one and
    // sets the mask anew.
    closelog();
}

// Query lines carry only the time and the text, and are never folded.
void queryWrite(FILE *fp, int savedErrno, const char *fmt, va_list ap) {
    std::string msg = formatMessage(savedErrno, fmt, ap, LINE_MSG);
    fprintf(fp, "%s %s \n", timeText(time(nullptr)).c_str(), msg.c_str());
    fflush(fp);
}

/* Writes one line with the saved errno; level -1 writes no level. */
void lineWrite(int level, FILE *fp, int savedErrno, const char *fmt, va_list ap) {
    std::string msg = formatMessage(savedErrno, fmt, ap, LINE_MSG);
    time_t now = time(nullptr);
    std::string clockText;
    // Taken before now is replaced below, so the brackets show the real time and the line starts
    // with the estimator's.
    if (estMode == 2) clockText = "<" + timeText(now) + ">";
    if (estMode == 1 || estMode == 2) now = getCurrentTime(nullptr);

    // Uses the same clock as the stamp, so in estimator mode the window is counted in estimator
    // time.
    if (msg == lastMsg && now - lastMsgTime < REPEAT_WINDOW) {
        repeatCount++;
        lastRepeatTime = now;
        return;
    }
    int pid = (int)getpid();
    // Repeats are reported only when another line has to be written; the note carries the time of
    // the last repeat and comes before that line.
    if (repeatCount > 0)
        fprintf(fp, "%s %d Last message repeated %d time(s).\n", timeText(lastRepeatTime).c_str(), pid,
                repeatCount);
    fprintf(fp, "%s %d ", timeText(now).c_str(), pid);
    if (level < 0)
        fprintf(fp, "%s %s", logVersion, msg.c_str());
    else if (estMode == 2)
        fprintf(fp, "%d %s %s %s", level, logVersion, clockText.c_str(), msg.c_str());
    else
        fprintf(fp, "%d %s %s", level, logVersion, msg.c_str());
    fputc('\n', fp);
    fflush(fp);
    snprintf(lastMsg, sizeof lastMsg, "%s", msg.c_str());
    repeatCount = 0;
    lastMsgTime = now;
}

// Tries standard error, then the log's own file, then the system log. Each way out puts back the
// caller's errno, so logging can be called between a failure and its handling.
void vlogLine(int logtype, int level, const char *fmt, va_list ap) {
    int savedErrno = errno;
    // Only the main log goes to standard error; query and performance lines still look for their
    // files.
    if (log_dest == LOG_DEST_STDERR && logtype == MAIN_LOG) {
        if (levelPasses(level)) lineWrite(level, stderr, savedErrno, fmt, ap);
        errno = savedErrno;
        return;
    }
    if (!levelPasses(level)) {
        errno = savedErrno;
        return;
    }
    char *log = pathOf(logtype);
    if (log[0]) {
        bool created = false;
        // Opening for each line means that a file renamed by rotation or removed is simply created
        // again.
        int fd = openForAppend(log, true, false, &created);
        if (fd >= 0) {
            // A file just created goes to its owner and needs no size check. For an older one the
            // check is made at most about once a second. The descriptor is already open, so when
            // rotation renames the file, the line in hand follows it to .1.
            if (created)
                giveToLogOwner(fd);
            else if (logtype == MAIN_LOG && time(nullptr) - lastRotateTime >= 1)
                tq_rotatelog();
            FILE *fp = fdopen(fd, "a");
            if (fp) {
                // An earlier line had gone to the system log; the file works again, so that
                // connection is closed and the destination returns to the file.
                if (log_dest == LOG_DEST_SYSLOG) {
                    closelog();
                    log_dest = LOG_DEST_FILE;
                }
                if (logtype == QUERY_LOG)
                    queryWrite(fp, savedErrno, fmt, ap);
                else
                    lineWrite(level, fp, savedErrno, fmt, ap);
                // Closes the descriptor as well; the close further down is for a failed fdopen
                // only.
                fclose(fp);
                errno = savedErrno;
                return;
            }
            close(fd);
        }
        // The file could not be used: the switch is remembered, and the line itself still goes out
        // below.
        if (log_dest == LOG_DEST_FILE) {
            log_dest = LOG_DEST_SYSLOG;
            openSyslogNow();
        }
    }
    syslogLine(level, savedErrno, fmt, ap);
    errno = savedErrno;
}

/* A line whose text cannot be built when storage runs out is lost: the
 * logging functions are called on the failure paths themselves and must
 * not turn them into exceptions. */
void vlog(int logtype, int level, const char *fmt, va_list ap) {
    // Saved here too, because an exception inside vlogLine would skip the places where it restores
    // errno.
    int savedErrno = errno;
    tq_onNoMemory([&] { vlogLine(logtype, level, fmt, ap); }, [] {});
    errno = savedErrno;
}

} // namespace

void tq_syslog(int level, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(MAIN_LOG, level, fmt, ap);
    va_end(ap);
}

void tq_querylog(int level, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(QUERY_LOG, level, fmt, ap);
    va_end(ap);
}

void tq_perflog(int level, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(PERF_LOG, level, fmt, ap);
    va_end(ap);
}

// Writes to the given stream whatever the log mask says; level -1 leaves the level out of the
// line.
void tq_errlog(FILE *fp, const char *fmt, ...) {
    int savedErrno = errno;
    if (!fp) return;
    va_list ap;
    va_start(ap, fmt);
    tq_onNoMemory([&] { lineWrite(-1, fp, savedErrno, fmt, ap); }, [] {});
    va_end(ap);
    errno = savedErrno;
}

// Like tq_errlog it applies no mask, but the level is printed, and a null stream is ignored.
void verrlog_(int level, FILE *fp, const char *fmt, va_list ap) {
    int savedErrno = errno;
    if (fp) tq_onNoMemory([&] { lineWrite(level, fp, savedErrno, fmt, ap); }, [] {});
    errno = savedErrno;
}

void _tq_openlog(const char *ident_src, const char *path, int use_stderr, const char *logMask) {
    // Lives to the end of the call, so the log file is opened and created with the real user's
    // rights, and the destructor brings the effective user back.
    RealUser ru;
    openAny(ident_src, path, use_stderr, logMask, MAIN_LOG);
}

void _tq_openquerylog(const char *ident_src, const char *path, int use_stderr, const char *logMask) {
    RealUser ru;
    openAny(ident_src, path, use_stderr, logMask, QUERY_LOG);
}

void _tq_openperflog(const char *ident_src, const char *path, int use_stderr, const char *logMask) {
    RealUser ru;
    openAny(ident_src, path, use_stderr, logMask, PERF_LOG);
}

void tq_openlog(const char *ident_src, const char *path, int use_stderr, const char *logMask) {
    // Set before opening, as openAny may already write a line that carries the version.
    logVersion = "10.1";
    _tq_openlog(ident_src, path, use_stderr, logMask);
}

void tq_openlog_version(const char *ident_src, const char *path, int use_stderr, const char *logMask,
                        const char *version) {
    // The pointer is kept, not the text, so the string must live as long as logging goes on.
    if (version) logVersion = version;
    _tq_openlog(ident_src, path, use_stderr, logMask);
}

int tq_openperflog(const char *ident_src, const char *path, int use_stderr, const char *logMask) {
    logVersion = "10.1";
    RealUser ru;
    openAny(ident_src, path, use_stderr, logMask, PERF_LOG);
    // Reports only whether the effective user came back; a log that could not be opened still
    // gives 0.
    return ru.restore();
}

int tq_openquerylog(const char *ident_src, const char *path, int use_stderr, const char *logMask) {
    logVersion = "10.1";
    RealUser ru;
    openAny(ident_src, path, use_stderr, logMask, QUERY_LOG);
    return ru.restore();
}

void tq_closelog(void) {
    // The other destinations hold nothing open between lines.
    if (log_dest == LOG_DEST_SYSLOG) closelog();
}

void tq_closelog_ext(void) {
    // Without a path, later main lines go to the system log, unless standard error is the
    // destination.
    logfile[0] = '\0';
}

// Returns the previous mask of the system log, not that of logmask.
int tq_setlogmask(int mask) {
    logmask = mask;
    return setlogmask(mask & 0xff);
}

void tq_setlogRotation(int sizeMB, int backup) {
    // Both values must be positive; otherwise the two old settings stay, as one without the other
    // would not rotate.
    if (sizeMB > 0 && backup > 0) {
        logmaxsize = sizeMB;
        logbackup = backup;
    }
}

int tq_rotatelog(void) {
    // Stamped before the checks, so vlogLine's once-a-second test also holds when rotation is off
    // or not due.
    lastRotateTime = time(nullptr);
    if (!logfile[0] || logmaxsize <= 0 || logbackup <= 0) return 0;
    struct stat st;
    // A missing file is nothing to rotate, not an error.
    if (lstat(logfile, &st) != 0) return errno == ENOENT ? 0 : -1;
    // The shift turns megabytes into bytes: 10 gives 10485760, and a file of exactly that size
    // stays. The cast widens first, since 2048 megabytes would overflow an int.
    if (st.st_size <= ((off_t)logmaxsize << 20)) return 0;
    std::string base(logfile);
    unlink((base + "." + std::to_string(logbackup)).c_str());
    // Goes from the oldest down, so no backup is overwritten before it has moved. With three
    // backups .3 is deleted, .2 becomes .3, .1 becomes .2, and the log becomes .1. A gap in the
    // series only makes a rename fail, which is ignored.
    for (int n = logbackup; n >= 2; n--)
        rename((base + "." + std::to_string(n - 1)).c_str(), (base + "." + std::to_string(n)).c_str());
    rename(logfile, (base + ".1").c_str());
    return 0;
}

void tq_changeGaxLog(int change) {
    // Does nothing unless change is exactly 1, a main log path is set and the mask lies outside
    // the debug range.
    if (change == 1 && logfile[0] && !isDebugMask(logmask)) {
        chmod(logfile, 0644);
        log_dest = LOG_DEST_SYSLOG;
    }
}

// Gives out the live buffer, so a later open or setLogFile changes what the caller sees.
char *getLogFile(void) {
    return logfile;
}

void setLogFile(const char *path) {
    snprintf(logfile, sizeof logfile, "%s", path ? path : "");
}

const char *getLogVersion_(void) {
    return logVersion;
}

void setLogVersion(const char *version) {
    // Keeps the pointer; null leaves the present version in place.
    if (version) logVersion = version;
}

void setLog_dest(int dest) {
    log_dest = dest;
}

int getLog_dest(void) {
    return log_dest;
}

int getCurLogMask(void) {
    return logmask;
}

// The arrays are copied whole, so the caller's buffers must be as large: MAXPATHLEN_TQ bytes for
// the file and the directory, 256 for the name. Null arguments are skipped.
int _tq_getSysLogInfo(char *logFile, char *logName, char *dirPath, int *maxSize, int *backup) {
    if (logFile) memcpy(logFile, logfile, sizeof logfile);
    if (logName) memcpy(logName, logname, sizeof logname);
    if (dirPath) memcpy(dirPath, dirpath, sizeof dirpath);
    if (maxSize) *maxSize = logmaxsize;
    if (backup) *backup = logbackup;
    return 0;
}

void setEstimatorLogMode(int mode) {
    if (mode == 0)
        estMode = 0;
    else
        estMode = (logmask & (1 << LOG_DEBUG)) ? 2 : 1;
}

int getEstimatorLogMode(void) {
    return estMode;
}

// Joins the arguments with blanks into one static buffer: at most 127 characters are kept, and the
// next call overwrites them.
char *argvmsg_(int argc, char **argv) {
    static char buf[128];
    std::string s;
    for (int i = 0; i < argc && argv && argv[i]; i++) {
        if (i) s += ' ';
        s += argv[i];
    }
    snprintf(buf, sizeof buf, "%s", s.c_str());
    return buf;
}

void tq_setSyslogSink(tqSyslogSink_t sink) {
    syslogSink = sink;
}

static int ownerOfFile(const char *dir, const char *file, uid_t *uid, gid_t *gid) {
    if (strlen(dir) > PATH_BUF) return -1;
    std::string p = std::string(dir) + "/" + file;
    struct stat st;
    if (stat(p.c_str(), &st) != 0) return -1;
    *uid = st.st_uid;
    *gid = st.st_gid;
    return 0;
}

// The owner is looked for in order: the KEP_LOGFILE_OWNER parameter, TAV_LOGFILE_OWNER, then the
// owner of kep.conf when kepEnabled is set, then that of tav.conf.
int getAdminID_r(uid_t *uid, gid_t *gid) {
    if (!uid || !gid) return -1;
    const char *owner = genParams_[KEP_LOGFILE_OWNER].paramValue;
    if (!owner || !owner[0]) owner = genParams_[TAV_LOGFILE_OWNER].paramValue;
    if (owner && owner[0]) {
        std::string name(owner);
        size_t at = name.find_first_of("\\@");
        // Drops the domain part: DOM\ann and ann@dom both give ann. The backslash takes
        // precedence, so DOM\ann@x gives ann@x.
        if (name.find('\\') != std::string::npos)
            name = name.substr(name.find('\\') + 1);
        else if (at != std::string::npos)
            name = name.substr(0, at);
        /* Through the identity mapping, as every cluster user name; the
         * reentrant form, since a line may be logged between a caller's own
         * look-up and its use of the result, and the caller's error number
         * stays as it was for the line being written. */
        int savedTqerrno = tqerrno;
        struct passwd *pw = getpwtavuser_r(name.c_str());
        tqerrno = savedTqerrno;
        // A configured owner that cannot be resolved is a failure; the file owners are not tried
        // in its place.
        if (!pw) return -1;
        *uid = pw->pw_uid;
        *gid = pw->pw_gid;
        freepw(pw);
        return 0;
    }
    if (kepEnabled) {
        const char *d = getenv("KEP_CONFDIR");
        // When kep.conf cannot be examined, the search goes on to tav.conf.
        if (ownerOfFile(d ? d : tqEtcDir_, "kep.conf", uid, gid) == 0) return 0;
    }
    const char *d = getenv("TAV_ENVDIR");
    return ownerOfFile(d ? d : tqEtcDir_, "tav.conf", uid, gid);
}
