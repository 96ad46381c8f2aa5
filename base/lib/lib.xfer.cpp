/* Job file transfer and the file system helpers of spooling. */
#include "base/lib/lib.xfer.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.asuser.h"
#include "base/lib/lib.automount.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.rfile.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// The name that the helpers of copyFile put in their log lines, so that messages from different
// steps can be found together.
const char kCopy[] = "copyFile";
/* %M is the log facility's library error text; the compiler does not know
 * it, so the formats are not literals. */
const char *kLibFailed = "%s: %s() failed. %M.";
const char *kLibWriteFailed = "%s: %s(%d) failed. %M.";

// If either name is missing the host is treated as remote, which sends the transfer through the
// remote file calls.
bool isLocal(const char *host) {
    const char *me = tq_getmyhostname2();
    return host != nullptr && me != nullptr && equalHost_(host, me);
}

void identical(const char *a, const char *b) {
    fprintf(stderr, "%s and %s are identical\n", a, b);
}

// Logs the errno text and returns -1, so a caller can report and fail in one statement. libFail
// does the same with the library's own error text.
int sysFail(const char *call) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kCopy, call);
    return -1;
}

int libFail(const char *call) {
    tq_syslog(LOG_ERR, kLibFailed, kCopy, call);
    return -1;
}

// Append and truncate exclude each other; without XF_APPEND an existing destination is emptied
// when it is opened.
int openFlags(const xFer *xf) {
    return O_WRONLY | O_CREAT | ((xf->options & XF_APPEND) ? O_APPEND : O_TRUNC);
}

// "/a/b.txt" gives "b.txt", a name without a slash gives itself, and "a/" gives an empty string.
std::string lastComponent(const char *p) {
    const char *s = strrchr(p, '/');
    return s != nullptr ? s + 1 : p;
}

/* One piece of a local file; 0 at its end, -1 (logged) on failure. */
long readLocal(int fd, char *buf) {
    for (;;) {
        // The caller's buffer must hold at least XF_BUF_LEN bytes, as no size is passed along with
        // it.
        ssize_t n = read(fd, buf, XF_BUF_LEN);
        // A read interrupted by a signal has moved no data, so it is simply tried again and not
        // taken for a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) sysFail("read");
        return (long)n;
    }
}

bool writeLocal(int fd, char *buf, long n) {
    // A count below n is a failure as well, because the missing bytes would leave a gap in the
    // copy.
    if (b_write_fix(fd, buf, (unsigned)n) == (int)n) return true;
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kCopy, "write", (int)n);
    return false;
}

/* Moves a file piece by piece: readFn gives a count (0 at the end, below
 * 0 after logging its failure), writeFn tells (and logs) success.  0 or
 * -1. */
template <typename Read, typename Write> int pump(Read readFn, Write writeFn) {
    for (;;) {
        long n = readFn();
        if (n == 0) return 0;
        // Both callbacks have logged their own failure by now, so this just stops. The descriptors
        // stay open for the caller to close.
        if (n < 0 || !writeFn(n)) return -1;
    }
}

int localToLocal(xFer *xf, char *buf) {
    struct stat src, dst;
    int in, out;
    {
        // Looking up and opening both files happens as the real user, so that user's permissions
        // decide. The scope ends before the copying, which needs no more than the open
        // descriptors.
        tqRealUserScope as;
        if (mystat_(xf->srcPath, &src, xf->srcAddr) < 0) return sysFail("mystat_");
        // Same device and inode means both paths lead to one file. This has to be found out before
        // the destination is opened, because O_TRUNC would empty the source. It counts as success
        // with nothing copied.
        if (mystat_(xf->dstPath, &dst, xf->dstAddr) == 0 && dst.st_dev == src.st_dev &&
            dst.st_ino == src.st_ino) {
            identical(xf->srcPath, xf->dstPath);
            return 0;
        }
        if ((in = myopen_(xf->srcPath, O_RDONLY, 0, xf->srcAddr)) < 0) return sysFail("myopen_");
        // The source's permission bits are the mode for a newly created file, for example 0640 out
        // of a full st_mode of 0100640.
        if ((out = myopen_(xf->dstPath, openFlags(xf), (int)(src.st_mode & 07777), xf->dstAddr)) < 0) {
            close(in);
            return sysFail("myopen_");
        }
    }
    int rc = pump([&] { return readLocal(in, buf); }, [&](long n) { return writeLocal(out, buf, n); });
    close(in);
    // Some file systems report a failed write only at close, so its result counts. An earlier
    // failure keeps precedence and is not logged over.
    if (close(out) != 0 && rc == 0) rc = sysFail("close");
    return rc;
}

/* The outcome of comparing an existing other end: 0 identical (done), 1
 * go on, -1 failed. */
int compareEnds(xFer *xf, char *localPath, char *remotePath, struct stat *l, struct stat *r,
                char *remoteHost) {
    // Here local and remote mean where a file lives, not its role: remoteToLocal passes the
    // destination as the local end. The printed names still come from xf, in source and
    // destination order.
    int same = equivalentXferFile(xf, localPath, remotePath, l, r, remoteHost);
    if (same == 0) {
        identical(xf->srcPath, xf->dstPath);
        return 0;
    }
    if (same < 0) {
        tq_syslog(LOG_ERR, kLibFailed, kCopy, "equivalentXferFile");
        // After a failed comparison the remote file service on that host is ended as well, before
        // -1 goes back.
        tq_rfterminate(remoteHost);
        return -1;
    }
    return 1;
}

int localToRemote(xFer *xf, char *buf, int flags) {
    struct stat src, dst;
    int in;
    {
        tqRealUserScope as;
        if (mystat_(xf->srcPath, &src, xf->srcAddr) < 0) return sysFail("mystat_");
    }
    // Any failure of tq_rstat is taken as "not there yet". The comparison is then skipped, and a
    // real problem with the host shows up at tq_ropen.
    bool exists = tq_rstat(xf->dstHost, xf->dstPath, &dst) == 0;
    if (exists) {
        int c = compareEnds(xf, xf->srcPath, xf->dstPath, &src, &dst, xf->dstHost);
        // 0 leaves early with success, since the two ends are the same file; -1 leaves with the
        // failure already logged.
        if (c <= 0) return c;
    }
    {
        tqRealUserScope as;
        if ((in = myopen_(xf->srcPath, O_RDONLY, 0, xf->srcAddr)) < 0) return sysFail("myopen_");
    }
    // XF_EXCL_CREATE replaces the usual flags completely, so XF_APPEND has no effect with it, and
    // O_EXCL makes the open fail if the destination already exists.
    int oflags = (flags & XF_EXCL_CREATE) ? O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK : openFlags(xf);
    // An existing destination keeps its own permission bits; the source's are used for a new one.
    int mode = (int)((exists ? dst.st_mode : src.st_mode) & 07777);
    int out = tq_ropen(xf->dstHost, xf->dstPath, oflags, mode);
    if (out < 0) {
        close(in);
        return libFail("tq_ropen");
    }
    int rc = pump([&] { return readLocal(in, buf); },
                  [&](long n) {
                      if (tq_rwrite(out, buf, (int)n) == (int)n) return true;
                      tq_syslog(LOG_ERR, kLibWriteFailed, "copyFIle", "tq_rwrite", (int)n);
                      return false;
                  });
    close(in);
    // The remote close can be the first to report a failed write, so it decides the result if the
    // copying itself went well.
    if (tq_rclose(out) < 0 && rc == 0) rc = libFail("tq_rclose");
    return rc;
}

int remoteToLocal(xFer *xf, char *buf) {
    struct stat src, dst;
    // A missing or unreachable source ends the transfer before anything local is touched.
    if (tq_rstat(xf->srcHost, xf->srcPath, &src) < 0) return libFail("tq_rstat");
    bool exists;
    {
        tqRealUserScope as;
        exists = mystat_(xf->dstPath, &dst, xf->dstAddr) == 0;
    }
    if (exists) {
        int c = compareEnds(xf, xf->dstPath, xf->srcPath, &dst, &src, xf->srcHost);
        if (c <= 0) return c;
    }
    // The remote source is opened before the local destination. If it cannot be opened, an
    // existing local file has not been truncated yet.
    int in = tq_ropen(xf->srcHost, xf->srcPath, O_RDONLY, 0);
    if (in < 0) return libFail("tq_ropen");
    int out;
    {
        // Only the local open runs as the real user; the remote calls stay outside this scope.
        tqRealUserScope as;
        int mode = (int)((exists ? dst.st_mode : src.st_mode) & 07777);
        out = myopen_(xf->dstPath, openFlags(xf), mode, xf->dstAddr);
    }
    if (out < 0) {
        tq_rclose(in);
        return sysFail("myopen_");
    }
    int rc = pump(
        [&] {
            long n = tq_rread(in, buf, XF_BUF_LEN);
            // pump expects its reader to log a failure itself, so this is where that is done.
            if (n < 0) libFail("tq_rread");
            return n;
        },
        [&](long n) { return writeLocal(out, buf, n); });
    tq_rclose(in);
    if (close(out) != 0 && rc == 0) rc = sysFail("close");
    return rc;
}

/* The words of a key split as a command line; empty when unset or when it
 * cannot be split. */
std::vector<std::string> commandOf(int key) {
    std::vector<std::string> out;
    const char *v = genParams_[key].paramValue;
    char **vec = nullptr;
    int count = 0;
    // An unset key, a split that yields no words and a null vector all give an empty result; the
    // callers then fall back to their default command.
    if (v == nullptr || parseString2Tokens(v, 0, &vec, &count) < 1 || vec == nullptr) return out;
    // The words are copied into strings, so the C array can be freed at once.
    for (int i = 0; i < count && vec[i] != nullptr; i++)
        out.push_back(vec[i]);
    for (int i = 0; i < count; i++)
        free(vec[i]);
    free(vec);
    return out;
}

// The pointers lead into the strings of words, so that vector must stay alive and unchanged until
// execvp has used them. The closing null is what execvp needs to find the end.
std::vector<char *> argvOf(std::vector<std::string> &words) {
    std::vector<char *> v;
    for (std::string &w : words)
        v.push_back(w.data());
    v.push_back(nullptr);
    return v;
}

/* The remote copy command with the two arguments; 0 when it exited 0. */
int runCopyCommand(xFer *xf) {
    std::vector<std::string> cmd = commandOf(TAV_REMOTE_COPY_CMD);
    // With TAV_REMOTE_COPY_CMD unset, the command for "h1:/a" and "/b" becomes: rcp -p h1:/a /b.
    if (cmd.empty()) cmd = {"rcp", "-p"};
    if (logclass & LC_FILE) tq_syslog(LOG_DEBUG, "doXferRcp(), exec %s", cmd[0].c_str());
    cmd.push_back(xf->srcArg != nullptr ? xf->srcArg : "");
    cmd.push_back(xf->dstArg != nullptr ? xf->dstArg : "");
    // Built after the last push_back, since a growing vector moves its strings and would leave
    // these pointers dangling.
    std::vector<char *> argv = argvOf(cmd);
    pid_t pid = fork();
    if (pid < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "doXferRcp", "fork");
        return -1;
    }
    if (pid == 0) {
        // The command runs only once the child has become the real user; if that fails, it falls
        // through to the log line and exits with 255.
        if (tqBecomeRealUser() == 0) execvp(argv[0], argv.data());
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "doXferRcp", "execlp");
        // _exit skips the parent's exit handlers and does not flush stdio buffers inherited
        // through fork, which would print their contents twice.
        _exit(255);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // Death by a signal counts as failure, just like a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

/* A text as one literal word for the remote shell. */
std::string shellQuote(const std::string &s) {
    // A single quote cannot appear inside single quotes, so it closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'. Everything else, spaces and dollar signs
    // included, stays literal.
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/* The remote shell running cat on the destination host with the source
 * as its standard input.  rsh empty: plain "rsh". */
int runRemoteShell(xFer *xf, int options, const std::vector<std::string> &rsh) {
    static const char fn[] = "doXferRcp";
    if (xf->srcPath == nullptr || xf->dstPath == nullptr || xf->dstHost == nullptr) return -1;
    // XF_RSH_CREATE overwrites the destination, otherwise the data is appended. The path is quoted
    // because the remote shell parses this text once more.
    std::string remote =
        std::string((options & XF_RSH_CREATE) ? "cat > " : "cat >>! ") + shellQuote(xf->dstPath);
    std::vector<std::string> words = rsh.empty() ? std::vector<std::string>{"rsh"} : rsh;
    words.push_back(xf->dstHost);
    words.push_back(remote);
    if (logclass & LC_EXEC) {
        if (rsh.empty())
            tq_syslog(LOG_DEBUG, "%s: %s %s %s", fn, "rsh", xf->dstHost, remote.c_str());
        else
            for (size_t i = 0; i < words.size(); i++)
                tq_syslog(LOG_DEBUG, "%s: KEP_RSH rshArgV[%d] %s", fn, (int)i, words[i].c_str());
    }
    std::vector<char *> argv = argvOf(words);
    int p[2];
    if (pipe(p) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "pipe");
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "fork");
        close(p[0]);
        close(p[1]);
        return -1;
    }
    if (pid == 0) {
        // The child closes the read end, which belongs to the parent, then sends both output
        // streams into the pipe so that error text from the remote shell is collected.
        close(p[0]);
        if (dup2(p[1], 1) < 0 || dup2(p[1], 2) < 0) _exit(255);
        // pipe can return a number from 0 to 2 if those were closed. Closing it then would shut
        // the stream that was just set up, hence the test.
        if (p[1] > 2) close(p[1]);
        // Must come before the open, so that the source is read with the real user's rights.
        // Failures from here on appear to the parent as exit code 255.
        if (tqBecomeRealUser() < 0) _exit(255);
        int in = open(xf->srcPath, O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0) _exit(255);
        if (in > 2) close(in);
        execvp(argv[0], argv.data());
        _exit(255);
    }
    // The parent must drop its own write end, or the read loop would never see the end of the
    // output.
    close(p[1]);
    /* The first 1024 bytes are kept for the message; the rest is read
     * too, so that a talkative remote shell never blocks on a full pipe. */
    std::string output;
    bool readFailed = false;
    char chunk[1024];
    for (;;) {
        ssize_t n = read(p[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readFailed = true;
        if (n <= 0) break;
        // After a first chunk of 1000 bytes and a second of 500, the text is cut back to 1024.
        // Later chunks are read and dropped.
        if (output.size() < sizeof chunk)
            output.append(chunk, (size_t)n).resize(std::min(output.size(), sizeof chunk));
    }
    // Saved right away, because close and waitpid may change errno before the message is printed.
    int readErr = errno;
    close(p[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) break;
    // The exit code alone decides; output from a successful command is discarded.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    if (readFailed)
        fprintf(stderr, "%s\n", strerror(readErr));
    else
        fprintf(stderr, "%s: %s", "rsh", output.c_str());
    return -1;
}

// "/a/b/c" gives "/a/b". A bare name and an entry directly under the root, such as "/a", both give
// an empty string, which the callers take as no directory to create.
std::string dirPart(const std::string &path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos || cut == 0 ? std::string() : path.substr(0, cut);
}

// Tests by opening, so a directory that exists but cannot be read by this process also gives
// false.
bool opensAsDir(const std::string &path) {
    DIR *d = opendir(path.c_str());
    if (d == nullptr) return false;
    closedir(d);
    return true;
}

// The attribute makes the compiler check the arguments against the format, as it does for printf.
void message(char *msg, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// msg may be null, in which case the text is dropped; otherwise it must have room for XF_MSG_LEN
// bytes. Longer text is cut and still ends in a null byte.
void message(char *msg, const char *fmt, ...) {
    if (msg == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, XF_MSG_LEN, fmt, ap);
    va_end(ap);
}

// Works in place. The end is cut first, so text of nothing but blanks is already empty when the
// leading part is measured.
void trim(char *text) {
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r'))
        text[--n] = '\0';
    size_t lead = strspn(text, " \t\r\n");
    // Source and target overlap, which memmove allows and memcpy does not. The extra byte moves
    // the terminator along.
    if (lead > 0) memmove(text, text + lead, n - lead + 1);
}

} // namespace

// Prepares storage the caller provides, without freeing anything. A record that already holds
// strings has to go through destroyXfer first, or they are leaked.
int createXfer(xFer *xf) {
    if (xf == nullptr) return -1;
    memset(xf, 0, sizeof *xf);
    xf->nFiles = 1;
    return 0;
}

// The record owns its eight strings and both address lists, so strings put into it must come from
// malloc or strdup. Clearing it at the end makes a second call find nothing left to free.
int destroyXfer(xFer *xf) {
    if (xf == nullptr) return -1;
    for (char *s : {xf->srcArg, xf->dstArg, xf->srcUser, xf->dstUser, xf->srcHost, xf->dstHost, xf->srcPath,
                    xf->dstPath})
        free(s);
    if (xf->srcAddr != nullptr) ns_freeaddrinfo(xf->srcAddr);
    if (xf->dstAddr != nullptr) ns_freeaddrinfo(xf->dstAddr);
    memset(xf, 0, sizeof *xf);
    return 0;
}

// Accepts "path", "host:path" and "user@host:path". Thus "u1@h1:/tmp/x" yields u1, h1 and /tmp/x,
// while "/tmp/x" yields the current user and this host. On success the caller owns three new
// strings.
int parseXferArg(const char *arg, char **user, char **host, char **path) {
    if (arg == nullptr || arg[0] == '\0' || user == nullptr || host == nullptr || path == nullptr) return -1;
    char me[TQ_MAXHOSTNAMELEN + 512];
    if (getTAVUser_(me, sizeof me) != 0) return -1;
    std::string a = arg, u = me, h, p;
    // The search starts at the second character, so a leading colon belongs to the path.
    const char *colon = zfc_strchr(arg + 1, ':');
    // A colon straight after "@" does not separate a host either; the whole argument is then a
    // local path.
    if (colon != nullptr && colon[-1] != '@') {
        std::string left(arg, (size_t)(colon - arg));
        p = colon + 1;
        if (p.empty()) return -1;
        size_t at = left.find('@');
        if (at != std::string::npos) {
            // With "@h1:/tmp/x" the user part is empty and the current user stays.
            if (at > 0) u = left.substr(0, at);
            h = left.substr(at + 1);
        } else {
            h = left;
        }
        char official[1025];
        // The official name replaces the one typed, if it can be found; otherwise the typed name
        // is used as it is.
        if (ns_getHostNameByName_(h.c_str(), official, sizeof official) != nullptr) h = official;
    } else {
        const char *local = tq_getmyhostname2();
        if (local == nullptr) return -1;
        h = local;
        p = a;
    }
    *user = strdup(u.c_str());
    *host = strdup(h.c_str());
    *path = strdup(p.c_str());
    // All three strings or none: if one allocation fails, the others are released, so the caller
    // has nothing to clean up.
    if (*user && *host && *path) return 0;
    FREEUP(*user);
    FREEUP(*host);
    FREEUP(*path);
    return -1;
}

// Chooses the path by where the two ends lie: both here, source here, or destination here. buf is
// the caller's and must hold XF_BUF_LEN bytes. User, host and path of both ends must be filled in,
// as parseXferArg does.
int copyFile(xFer *xf, char *buf, int flags) {
    // Set up front, so that the plain -1 returns below already carry an error code.
    tqerrno = TQE_FILE_SYS;
    if (xf == nullptr || buf == nullptr || xf->srcPath == nullptr || xf->dstPath == nullptr ||
        xf->srcUser == nullptr || xf->dstUser == nullptr || xf->srcHost == nullptr || xf->dstHost == nullptr)
        return -1;
    // All opens happen under one identity, so a transfer between two different user names is
    // refused.
    if (strcmp(xf->srcUser, xf->dstUser) != 0) {
        tq_syslog(LOG_ERR, "%s: %s does not support account mapping using rcp", kCopy, "GAX");
        return -1;
    }
    // Addresses already in the record are reused. New ones stay in it for later calls until
    // destroyXfer frees them.
    if (xf->srcAddr == nullptr && (xf->srcAddr = ns_getAddrinfoByName_(xf->srcHost)) == nullptr)
        return libFail("ns_getAddrinfoByName_");
    if (xf->dstAddr == nullptr && (xf->dstAddr = ns_getAddrinfoByName_(xf->dstHost)) == nullptr)
        return libFail("ns_getAddrinfoByName_");
    bool srcLocal = isLocal(xf->srcHost), dstLocal = isLocal(xf->dstHost);
    if (logclass & LC_FILE)
        tq_syslog(LOG_DEBUG, "%s: %s:%s to %s:%s", kCopy, xf->srcHost, xf->srcPath, xf->dstHost, xf->dstPath);
    if (srcLocal && dstLocal) return localToLocal(xf, buf);
    if (srcLocal) return localToRemote(xf, buf, flags);
    if (!dstLocal) {
        if (logclass & LC_FILE)
            tq_syslog(LOG_DEBUG, "copyFile() does not support third party transfers. Using rcp");
        // Set again, because the lookups since the start may have changed it.
        tqerrno = TQE_FILE_SYS;
        return -1;
    }
    return remoteToLocal(xf, buf);
}

// Returns 0 for the same file, 1 for different ones and -1 if that cannot be decided. Both stat
// results must be filled in by the caller.
int equivalentXferFile(xFer *xf, char *localPath, char *remotePath, struct stat *localSt,
                       struct stat *remoteSt, char *remoteHost) {
    if (xf == nullptr || localPath == nullptr || remotePath == nullptr || localSt == nullptr ||
        remoteSt == nullptr || remoteHost == nullptr)
        return -1;
    int n = 1;
    char *list[] = {remoteHost};
    struct hostInfo *hi = tq_gethostinfo(nullptr, &n, list, 1, 0);
    if (hi == nullptr || n < 1) return -1;
    std::vector<std::string> windows;
    const char *types = genParams_[TAV_WINDOWS_HOST_TYPES].paramValue;
    if (types != nullptr && types[0] != '\0') {
        std::string t = types;
        size_t pos = 0;
        // Splits on spaces, and repeated spaces yield no empty words. After the last word pos
        // becomes npos, from which the next search also returns npos and ends the loop.
        while ((pos = t.find_first_not_of(' ', pos)) != std::string::npos) {
            size_t end = t.find(' ', pos);
            windows.push_back(t.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            pos = end;
        }
    } else {
        windows = {"NTX86", "NTX64", "NTIA64", "NTALPHA"};
    }
    // A remote host of one of these types is answered with "different" before inodes and mount
    // hosts are looked at.
    for (const std::string &w : windows)
        if (hi->hostType != nullptr && w == hi->hostType) return 1;
    const char *lm = tq_getmnthost(localPath);
    if (lm == nullptr) return -1;
    // Copied, so that the result does not depend on what the next lookup does with the returned
    // storage.
    std::string localMount = lm;
    const char *rm = tq_rgetmnthost(remoteHost, remotePath);
    if (rm == nullptr) return -1;
    // Inode numbers are unique within one file system only, so a match is not enough: the last
    // path components must agree too, and after that the hosts that serve both mounts.
    if (localSt->st_ino != remoteSt->st_ino || lastComponent(xf->srcPath) != lastComponent(xf->dstPath))
        return 1;
    return equalHost_(localMount.c_str(), rm) ? 0 : 1;
}

int doXferRcp(xFer *xf, int options) {
    if (xf == nullptr) return -1;
    if (initenv_(nullptr, nullptr) < 0) return -1;
    std::vector<std::string> rsh = commandOf(KEP_RSH);
    // A plain copy goes to the copy command. Creating through the shell and appending need the
    // remote cat, which can do either.
    if (!(options & XF_RSH_CREATE) && !(xf->options & XF_APPEND)) return runCopyCommand(xf);
    if (logclass & LC_FILE)
        tq_syslog(LOG_DEBUG, "%s: using %s to copy '%s' to '%s'", "doXferRcp",
                  rsh.empty() ? "rsh" : rsh[0].c_str(), xf->srcArg != nullptr ? xf->srcArg : "",
                  xf->dstArg != nullptr ? xf->dstArg : "");
    if (runRemoteShell(xf, options, rsh) == 0) return 0;
    // If the configured KEP_RSH command fails, one more attempt is made with plain rsh. Without
    // such a command that was already the first attempt, so it is not repeated.
    if (!rsh.empty()) return runRemoteShell(xf, options, {});
    return -1;
}

// path names a file; just the directories above it are made, and two levels at most. For
// "/s/a/b/f" it can create "/s/a" and "/s/a/b", but "/s" must exist. A path without a directory
// part succeeds at once.
int createSpoolSubDir(const char *path) {
    if (path == nullptr) return -1;
    std::string dir = dirPart(path);
    if (dir.empty()) return 0;
    if (dir.size() >= 4096) return -1;
    // With the mask cleared, the directories get exactly the modes given to mkdir. The mask
    // belongs to the whole process, so later code must not return before it is restored.
    mode_t saved = umask(0);
    int rc = 0;
    if (!opensAsDir(dir)) {
        std::string parent = dirPart(dir);
        if (!parent.empty() && !opensAsDir(parent) && mkdir(parent.c_str(), 0777) != 0) rc = -1;
        if (rc == 0 && mkdir(dir.c_str(), 0755) != 0) rc = -1;
    }
    umask(saved);
    return rc;
}

// Without descent, a subdirectory that is not empty stays, and the final rmdir then makes the call
// fail.
int rmDirAndFiles(const char *path) {
    return rmDirAndFilesEx(path, 0);
}

int rmDirAndFilesEx(const char *path, int descend) {
    if (path == nullptr) return -1;
    struct stat st;
    // A symbolic link is removed itself and its target left alone, which would otherwise be
    // emptied through opendir.
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) return unlink(path);
    // Opens up the permissions so that the entries can be listed and removed; without write
    // permission on the directory, removing them would fail.
    chmod(path, 0777);
    DIR *d = opendir(path);
    if (d == nullptr) return -1;
    while (struct dirent *e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string entry = std::string(path) + "/" + e->d_name;
        struct stat est;
        // Regular files are passed down as well; opendir fails on them and the -1 is ignored.
        // Links are left out, so the walk stays inside the tree.
        if (descend && lstat(entry.c_str(), &est) == 0 && !S_ISLNK(est.st_mode))
            rmDirAndFilesEx(entry.c_str(), descend);
        // rmdir succeeds on an empty directory and fails on a file, which unlink then removes.
        // Failures are not checked here, because any entry left behind makes the last rmdir fail.
        if (rmdir(entry.c_str()) != 0) unlink(entry.c_str());
    }
    closedir(d);
    return rmdir(path);
}

int createFullPath(const char *path, char *msg) {
    return createFullPathEx_(path, msg, 0700);
}

int createFullPathMode(const char *path, char *msg, mode_t mode) {
    return createFullPathEx_(path, msg, mode);
}

// Creates the missing directories from the top down and returns how many it made, 0 if all were
// there, or -1. If "/a" exists, "/a/b/c" returns 2. On failure the directories made by this call
// are removed again.
int createFullPathEx_(const char *path, char *msg, mode_t mode) {
    static const char fn[] = "createFullPathEx_";
    if (path == nullptr || path[0] == '\0' || strlen(path) > 8192) return -1;
    if (msg != nullptr) msg[0] = '\0';
    std::string p = path;
    if (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    std::vector<std::string> made; /* newest last */
    // Newest first, since a parent cannot be removed while its child still exists. Directories
    // that were there before are not in the list and stay.
    auto undo = [&] {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            rmdir(it->c_str());
        return -1;
    };
    /* 1 created, 0 present, -1 failed. */
    auto ensure = [&](const std::string &dir, bool quiet) {
        struct stat st;
        if (stat(dir.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return 0;
            if (!quiet) message(msg, "%s: stat failed, error=%s, %s", fn, strerror(ENOTDIR), dir.c_str());
            return -1;
        }
        if (mkdir(dir.c_str(), mode) == 0) return 1;
        // Another process may have created the name between stat and mkdir. It counts as present,
        // so undo does not take away what this call did not make.
        if (errno == EEXIST) return 0;
        message(msg, "%s: mkdir() failed, error=%s, %s mode=%d", fn, strerror(errno), dir.c_str(), (int)mode);
        return -1;
    };
    // Starting at 1 skips the root slash. "/a/b/c" gives the prefixes "/a" and "/a/b"; the full
    // path is handled after the loop.
    for (size_t pos = p.find('/', 1); pos != std::string::npos; pos = p.find('/', pos + 1)) {
        std::string prefix = p.substr(0, pos);
        int r = ensure(prefix, false);
        if (r < 0) return undo();
        if (r == 1) made.push_back(prefix);
    }
    int r = ensure(p, true);
    if (r < 0) return undo();
    if (r == 1) made.push_back(p);
    // Mode 7 asks for read, write and search permission, for the effective identity of the
    // process.
    if (my_access(p.c_str(), 7, 0) != 0) {
        message(msg, "%s: my_access(%s) failed, error=%s", fn, p.c_str(), strerror(EACCES));
        /* The full path itself stays: it exists but is not usable. */
        if (r == 1) made.pop_back();
        return undo();
    }
    return (int)made.size();
}

// Like access, but it answers for the effective user and group. retries counts additional
// attempts, made without a pause, so 0 or a negative value means one attempt.
int my_access(const char *path, int mode, int retries) {
    if (path == nullptr) return -1;
    if (retries < 0) retries = 0;
    // access tests the real ids. It gives the right answer as long as they equal the effective
    // ones; otherwise the permission bits are evaluated by hand below.
    if (getuid() == geteuid() && getgid() == getegid()) {
        int rc = -1;
        for (int i = 0; i <= retries && rc != 0; i++)
            rc = access(path, mode);
        return rc;
    }
    struct stat st;
    int rc = -1;
    for (int i = 0; i <= retries && rc != 0; i++)
        rc = stat(path, &st);
    if (rc != 0) {
        if (logclass & LC_FILE) tq_syslog(LOG_DEBUG, "%s: stat() failed, errno=%d", "my_access", errno);
        return -1;
    }
    mode &= 7;
    if (mode == 0) return 0;
    // Root may read and write regardless of the bits, but execute needs at least one x bit: with
    // 0644, mode 6 succeeds and mode 1 fails.
    if (geteuid() == 0) return !(mode & 1) || (st.st_mode & 0111) ? 0 : -1;
    int bits;
    // Just one class applies, as in the kernel: an owner is judged by the owner bits even where
    // group or others are allowed more.
    if (st.st_uid == geteuid()) {
        bits = (int)(st.st_mode >> 6) & 7;
    } else {
        bool member = st.st_gid == getegid();
        // The effective group did not match, so the supplementary groups are searched. The first
        // getgroups call asks for their number only.
        if (!member) {
            int n = getgroups(0, nullptr);
            if (n < 0) {
                tq_syslog(LOG_ERR, "%s: getgroups() failed, errno=%d", "my_access", errno);
                return -1;
            }
            std::vector<gid_t> groups((size_t)n + 1);
            n = getgroups(n, groups.data());
            if (n < 0) {
                tq_syslog(LOG_ERR, "%s: getgroups() failed, errno=%d", "my_access", errno);
                return -1;
            }
            for (int i = 0; i < n && !member; i++)
                member = groups[(size_t)i] == st.st_gid;
        }
        // For mode 0640 a group member gets 4 and anyone else 0, so a member may read but not
        // write.
        bits = member ? (int)(st.st_mode >> 3) & 7 : (int)st.st_mode & 7;
    }
    return (bits & mode) == mode ? 0 : -1;
}

// Keeps the part in front of the first separator: with '|', "/home/x | C:\x" becomes "/home/x".
// Text without a separator is left alone and is not trimmed.
void getUnixPath(char *text, char sep) {
    if (text == nullptr) return;
    char *cut = strchr(text, sep);
    if (cut == nullptr) return;
    *cut = '\0';
    trim(text);
}

// The counterpart of getUnixPath: it keeps what follows the first separator, so the same text
// becomes "C:\x". Without a separator the text stays unchanged.
void getNTPath(char *text, char sep) {
    if (text == nullptr) return;
    char *cut = strchr(text, sep);
    if (cut == nullptr) return;
    // The tail moves to the front within the same buffer, terminator included; the regions may
    // overlap, hence memmove.
    memmove(text, cut + 1, strlen(cut + 1) + 1);
    trim(text);
}
