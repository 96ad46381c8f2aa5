/* Spooling of job files into the cluster's spool directory. */
#include "batch/tvq.submit/tvq.spool.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.split.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.proto/tvq.params.h"
#include "base/lib/lib.iowell.h"
#include "base/lib/lib.rfile.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.xfer.h"
#include "batch/tvq.submit/tvq.subcheck.h"
#include "kernel/modules/util/lib.dnscache.h"

// Copies a job's files into the spool directory, on the local host or by remote copy, and removes
// them again. copySpoolFile drives the copy: it makes the source path absolute and checks it,
// takes the preferred host from the host list, asks findSpoolDir for the directory and gives the
// copy a directory of its own, named after hosts, clock and process. A host whose copy fails
// leaves the list and the next one is tried; a name already taken is tried again a second later.
// getSpoolHostBySpoolFile reads the target host back out of such a directory name, so the two must
// agree on its layout. Results and the list live in static storage shared between calls, so a
// later call overwrites what an earlier one returned.
struct spoolHostList *okHostsListPtr_ = nullptr;

namespace {

// In seconds, counted from the list's created stamp. An age of exactly 300 is still used; from 301
// on copySpoolFile builds the list again.
const time_t HOST_LIST_TTL = 300;
// Indexed by copySpoolFile's option, whose check for 0 or 1 keeps the index in range. The width of
// 11 just holds the 10 characters of the longer name and its terminator.
const char KIND_DIR[2][11] = {"tav_indir", "tav_cmddir"};

// The one record copySpoolFile hands out. The caller must not free it and must copy what it needs
// before the next successful copy.
struct spoolFileInfo spoolInfo;
char spoolDirText[TVQ_SPOOL_PATH_LEN];
// Null until findSpoolDir first gets through; from then on it points at spoolDirText, so the last
// answer is at hand when the parameters cannot be had.
char *lastSpoolDir = nullptr;
// Both the work buffer and the result of getSpoolHostBySpoolFile.
char spoolHostText[TVQ_SPOOL_PATH_LEN];
char localHostName[64];
// Null means the name is not yet resolved. A failed lookup leaves it null, so the next call tries
// again.
char *localHostPtr = nullptr;

bool tracing() {
    return (logclass & (LC_EXEC | LC_TRACE)) != 0;
}

void enter(const char *fn) {
    if (tracing()) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);
}

// Hands the result through so that a return statement can log and return in one step. The outcome
// is passed separately because success looks different by function: a pointer here, 0 or 1 there.
template <typename T> T leave(const char *fn, T result, bool ok) {
    if (tracing()) tq_syslog(LOG_DEBUG, ok ? "%s: completed successfuly" : "%s: completed with failure", fn);
    return result;
}

/* The official name of a host, or the name as given when it is unknown. */
std::string officialName(const char *host) {
    char buf[256];
    return ns_getHostNameByName_(host, buf, sizeof buf) != nullptr ? std::string(buf) : std::string(host);
}

/* The part of a path behind its last "/" or "\". */
const char *baseName(const char *path) {
    // Whichever separator stands last counts: "/a/b\c" gives "c".
    const char *a = strrchr(path, '/');
    const char *b = strrchr(path, '\\');
    const char *sep = a > b ? a : b;
    return sep != nullptr ? sep + 1 : path;
}

/* The directory part of a path ("" when it has none). */
std::string dirOf(const std::string &path) {
    size_t at = path.rfind('/');
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

/* What a failed local copy made goes again: the target and the copy's own
 * directory, which the spool layout gives every copy (the kind directory
 * above it is shared and stays).  A directory that is not empty is not the
 * copy's alone, and the removal leaves it. */
void dropFailedCopy(const char *target, bool created) {
    // The cleanup calls may change errno, and the caller should still find the reason the copy
    // failed.
    int saved = errno;
    // Without created the target was not made by this copy, so only the directory is tried.
    if (created) unlink(target);
    std::string dir = dirOf(target);
    if (!dir.empty()) rmdir(dir.c_str());
    errno = saved;
}

/* Local copy: the target is created exclusively, so an existing file is
 * never overwritten (1).  The source is opened as the other files a user
 * names are, so a FIFO, a device or a directory met here (put in place
 * after the check of copySpoolFile) is refused, not waited on or read
 * without end. */
int copyLocal(const char *src, const char *target, const char *given) {
    static const char fn[] = "cpLocalFiles";
    int notRegular = 0;
    int in = tqOpenTextFd(src, TQ_TEXT_AS_PROCESS, &notRegular);
    if (in < 0) {
        // The message shows the path as the user gave it, not the absolute one built from it.
        if (notRegular) tqPrintNotRegular(given, nullptr);
        if (tracing())
            tq_syslog(LOG_ERR, "%s: %s, spoolCopyStatus = SPOOL_COPY_FAILURE\n", fn,
                      "Unable to open source file ");
        return -1;
    }
    // O_EXCL makes the test for an existing file and the creation one step, so two processes
    // cannot both take the same name. The mode gives group and others nothing, whatever the umask.
    int out = open(target, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (out < 0 && errno == EEXIST) {
        close(in);
        if (tracing()) tq_syslog(LOG_ERR, "%s: spoolCopyStatus = SPOOL_COPY_EXISTS\n", fn);
        return 1;
    }
    // A failure other than an existing file is taken for a missing directory: it is created and
    // the open is tried once more.
    if (out < 0) {
        if (createSpoolSubDir(target) != 0) {
            close(in);
            return -1;
        }
        out = open(target, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
        if (out < 0) {
            // Read before close, which may change errno. The file can have appeared between the
            // two attempts, and that is again the result 1.
            int exists = errno == EEXIST;
            close(in);
            if (exists) return 1;
            dropFailedCopy(target, false);
            if (tracing())
                tq_syslog(LOG_ERR, "%s: %s '%s', spoolCopyStatus = SPOOL_COPY_FAILURE\n", fn,
                          "Unable to create outputfile ", target);
            tvqerrno = TVQE_SYS_CALL;
            return -1;
        }
    }
    /* A regular file is copied whole, however large: it ends, and a spool
     * that fills up, or a file size limit, makes the copy fail, which then
     * takes back what it wrote.  The limit's signal would end the process
     * before that, so it is held off meanwhile. */
    struct sigaction ignore, savedXfsz;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // With the signal ignored, a write beyond the file size limit fails with EFBIG and reaches the
    // cleanup below. The old setting is kept to be put back after the copy.
    sigaction(SIGXFSZ, &ignore, &savedXfsz);
    int rc = 0;
    char buf[512];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        // An interrupted read has delivered nothing and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        // The test for a failed read must come first, since n is turned into an unsigned length
        // right after it. A short write counts as a failure too.
        if (n < 0 || b_write_fix(out, buf, (unsigned)n) != (int)n) {
            if (tracing())
                tq_syslog(LOG_ERR, "%s: spoolCopyStatus = SPOOL_COPY_FAILURE %s", fn,
                          "write operation failure");
            rc = -1;
            break;
        }
    }
    close(in);
    // Some file systems report a failed write only at close, so its result decides as well.
    if (close(out) != 0) rc = -1;
    sigaction(SIGXFSZ, &savedXfsz, nullptr);
    // Done after the close and only for a target created here; the file must go before its
    // directory can be removed.
    if (rc != 0) dropFailedCopy(target, true);
    return rc;
}

/* Remote copy through the remote file client, else the remote copy
 * command; the terminal and interrupt signals are ignored meanwhile. */
int copyRemote(const char *src, const char *host, const char *target) {
    static const char fn[] = "cpRemoteFiles";
    // The length must stay equal to that of saved and to the bound of both loops.
    const int sigs[] = {SIGTTIN, SIGTTOU, SIGINT, SIGUSR1};
    struct sigaction ignore, saved[4];
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 4; i++)
        sigaction(sigs[i], &ignore, &saved[i]);
    int rc = -1;
    struct stat st;
    // Only a target with content counts as existing and gives 1, on which copySpoolFile picks a
    // new name. A failed stat or an empty file goes on to the copy.
    if (tq_rstat(host, target, &st) == 0 && st.st_size > 0) {
        rc = 1;
    } else {
        struct xFer xf;
        createXfer(&xf);
        char user[512] = "";
        getTAVUser_(user, sizeof user);
        // For user u, host h and target /s/f this gives "u@h:/s/f", which parseXferArg splits into
        // its parts again.
        std::string dst = std::string(user) + "@" + host + ":" + target;
        xf.srcArg = strdup(src);
        xf.dstArg = strdup(dst.c_str());
        // The tests run from left to right, so a failed strdup is never handed to the parser.
        bool parsed = xf.srcArg && xf.dstArg &&
                      parseXferArg(xf.srcArg, &xf.srcUser, &xf.srcHost, &xf.srcPath) == 0 &&
                      parseXferArg(xf.dstArg, &xf.dstUser, &xf.dstHost, &xf.dstPath) == 0;
        std::vector<char> buf;
        bool haveBuf = true;
        // An allocation failure is caught here because an exception leaving the function would
        // skip restoring the signals and destroying xf.
        try {
            buf.resize(1 << 20);
        } catch (...) {
            haveBuf = false;
        }
        if (parsed && haveBuf && copyFile(&xf, buf.data(), 1) == 0) {
            if (logclass & LC_FILE) tq_syslog(LOG_DEBUG, "cpRemoteFiles(), copy file succeeded.");
            rc = 0;
        } else {
            tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, "IO_SPOOL", "try rcp...");
            // The remote copy command does not need the buffer, so it is tried even when the
            // allocation failed, but not with arguments that could not be parsed.
            if (parsed && doXferRcp(&xf, 1) >= 0) rc = 0;
        }
        tq_donerex();
        destroyXfer(&xf);
    }
    for (int i = 0; i < 4; i++)
        sigaction(sigs[i], &saved[i], nullptr);
    return rc;
}

/* The removal on another host by the remote shell, from an argument
 * vector; 0 only when the remote command reports success. */
int removeRemoteByShell(const char *host, const char *path) {
    // The remote shell parses this text again, so the path is quoted to stay one word. With -f a
    // path that is already gone counts as removed.
    std::string cmd = "rm -rf " + tqShellQuote(path);
    pid_t pid = fork();
    if (pid < 0) {
        if (logclass & LC_FILE) tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "removeSpoolFile", "fork");
        tvqerrno = TVQE_SPOOL_FORK;
        return -1;
    }
    if (pid == 0) {
        execlp("rsh", "rsh", host, cmd.c_str(), (char *)nullptr);
        // _exit keeps the child from running the parent's exit handlers or flushing its copied
        // output buffers. The nonzero code makes the parent report a failed removal.
        _exit(127);
    }
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r < 0) {
        /* Without the child's status the removal cannot be called done. */
        tvqerrno = TVQE_SPOOL_STATUS;
        return -1;
    }
    // The exit code means something only after a normal exit, so a child ended by a signal is
    // sorted out first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        tvqerrno = TVQE_SPOOL_DELETE;
        return -1;
    }
    return 0;
}

} // namespace

/* ---- The spool host list ---- */

struct spoolHostList *createListHeader(void) {
    struct spoolHostList *l = static_cast<struct spoolHostList *>(calloc(1, sizeof *l));
    if (l != nullptr) l->created = time(nullptr);
    return l;
}

// The element owns its own copy of the name; on failure nothing stays allocated.
struct spoolHostElement *createListElement(const char *name) {
    if (name == nullptr) return nullptr;
    struct spoolHostElement *e = static_cast<struct spoolHostElement *>(calloc(1, sizeof *e));
    if (e == nullptr) return nullptr;
    e->hostName = strdup(name);
    if (e->hostName == nullptr) {
        free(e);
        return nullptr;
    }
    return e;
}

// Puts the new element in front, so without a chosen best host the one added last is used first.
// On failure the list is unchanged.
struct spoolHostElement *addElementToList(const char *name, struct spoolHostList *list) {
    if (name == nullptr || list == nullptr) return nullptr;
    struct spoolHostElement *e = createListElement(name);
    if (e == nullptr) return nullptr;
    e->next = list->first;
    list->first = e;
    return e;
}

// The element is not checked for being in the list. Null takes the choice back, and
// getBestListElement then falls back to the first element.
int setBestListElement(struct spoolHostElement *e, struct spoolHostList *list) {
    if (list == nullptr) return -1;
    list->best = e;
    return 0;
}

struct spoolHostElement *getBestListElement(struct spoolHostList *list) {
    if (list == nullptr) return nullptr;
    return list->best != nullptr ? list->best : list->first;
}

// Finds the element by address, not by name, and frees it, so the caller's pointer is dead after a
// 0 from a non-empty list. An empty list also gives 0, an element not found -1. The best choice is
// cleared first so that it cannot point at freed memory.
int removeElementFromList(struct spoolHostElement *e, struct spoolHostList *list) {
    if (e == nullptr || list == nullptr) return -1;
    if (list->first == nullptr) return 0;
    if (list->best == e) list->best = nullptr;
    // Walks the links rather than the elements, so removing the first one needs no special case.
    for (struct spoolHostElement **p = &list->first; *p != nullptr; p = &(*p)->next) {
        if (*p == e) {
            *p = e->next;
            return deleteListElement(e);
        }
    }
    return -1;
}

// Frees the element without unlinking it; the caller must have taken it out of its list before.
int deleteListElement(struct spoolHostElement *e) {
    if (e == nullptr) return -1;
    free(e->hostName);
    free(e);
    return 0;
}

// Frees the elements first because deleteListHeader refuses a list that still has some.
// okHostsListPtr_ is not reset here, so a caller that deletes the shared list must do that itself.
int deleteList(struct spoolHostList *list) {
    if (list == nullptr) return -1;
    while (list->first != nullptr) {
        struct spoolHostElement *e = list->first;
        list->first = e->next;
        if (deleteListElement(e) != 0) break;
    }
    list->best = nullptr;
    return deleteListHeader(list);
}

int deleteListHeader(struct spoolHostList *list) {
    if (list == nullptr || list->first != nullptr) return -1;
    free(list);
    return 0;
}

// Installs a new shared list holding the local host alone, as the best choice. An unresolved local
// name still gives a list, but an empty one, so a caller must test for elements as well as for
// null. A list installed before is not freed here.
struct spoolHostList *createSpoolHostsList(void) {
    struct spoolHostList *list = createListHeader();
    if (list == nullptr) return nullptr;
    const char *local = getLocalHostOfficialName();
    if (local != nullptr) {
        struct spoolHostElement *e = addElementToList(local, list);
        if (e != nullptr) setBestListElement(e, list);
    }
    okHostsListPtr_ = list;
    return list;
}

/* ---- Host names ---- */

char *getLocalHostOfficialName(void) {
    // The first success is kept for the life of the process; a later change of the host name is
    // not noticed.
    if (localHostPtr != nullptr) return localHostPtr;
    char name[64];
    if (gethostname(name, sizeof name) != 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "getLocalHostOfficialName", "gethostname");
        tvqerrno = TVQE_SYS_CALL;
        return nullptr;
    }
    // gethostname need not terminate a name it had to cut.
    name[sizeof name - 1] = '\0';
    char official[256];
    if (ns_getHostNameByName_(name, official, sizeof official) == nullptr) return nullptr;
    /* Host names are at most 63 characters. */
    official[sizeof localHostName - 1] = '\0';
    memcpy(localHostName, official, strlen(official) + 1);
    localHostPtr = localHostName;
    return localHostPtr;
}

char *getSpoolHostBySpoolFile(const char *path) {
    static const char fn[] = "getSpoolHostBySpoolFile";
    enter(fn);
    if (path == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return leave<char *>(fn, nullptr, false);
    }
    if (getLocalHostOfficialName() == nullptr) return leave<char *>(fn, nullptr, false);
    snprintf(spoolHostText, sizeof spoolHostText, "%s", path);
    /* Off come the base name, the process ID and the clock reading. */
    char *cut = strrchr(spoolHostText, '/');
    if (cut != nullptr) *cut = '\0';
    for (int i = 0; cut != nullptr && i < 2; i++) {
        cut = strrchr(spoolHostText, '.');
        if (cut != nullptr) *cut = '\0';
    }
    // A "/" must still stand in front of the directory name, so a bare "dir/file" is refused.
    char *slash = cut != nullptr ? strrchr(spoolHostText, '/') : nullptr;
    if (slash == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return leave<char *>(fn, nullptr, false);
    }
    /* Both host names have the same number of dots, one more joins them. */
    char *component = slash + 1;
    int dots = 0;
    for (char *p = component; *p != '\0'; p++)
        dots += *p == '.';
    // For "/s/tav_indir/a.x.b.x.1700.42/job" the cuts leave "a.x.b.x" as the component. It has 3
    // dots, so skip is 3 / 2 + 1 = 2, and behind the second dot stands "b.x", the target host.
    int skip = dots / 2 + 1;
    char *p = component;
    while (skip > 0 && *p != '\0')
        if (*p++ == '.') skip--;
    // This happens only when the component has no dot at all, so that no second host name can be
    // there.
    if (skip > 0) {
        tvqerrno = TVQE_BAD_ARG;
        return leave<char *>(fn, nullptr, false);
    }
    // The source lies inside the same buffer, so the ranges may overlap and memcpy would not do.
    memmove(spoolHostText, p, strlen(p) + 1);
    return leave(fn, spoolHostText, true);
}

/* ---- The spool directory ---- */

char *findSpoolDir(const char *host) {
    static const char fn[] = "findSpoolDir";
    enter(fn);
    // The host is only checked for null; the directory found does not depend on it. A null host
    // gives back the last answer, which may itself be null.
    if (host == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return leave(fn, lastSpoolDir, false);
    }
    // Copied into a string of its own because lastSpoolDir points into the buffer rewritten below.
    // The configured directory replaces it when there is one; an empty configured value leads on
    // to the default and then to the temporary directory.
    std::string candidate = lastSpoolDir != nullptr ? lastSpoolDir : "";
    parameterInfo *params = tvq_parameterinfo(nullptr, nullptr, 0);
    if (params != nullptr && params->jobSpoolDir != nullptr) candidate = params->jobSpoolDir;
    if (!candidate.empty()) {
        /* A second path behind a bar is for hosts of another kind. */
        candidate = candidate.substr(0, candidate.find('|'));
    } else if (defaultSpoolDir != nullptr) {
        candidate = defaultSpoolDir;
    } else {
        candidate = tqTmpDir_ != nullptr ? tqTmpDir_ : "/tmp";
    }
    // Takes the blanks off both ends: for "  /a " b is 2 and e is 3, leaving "/a". Text of blanks
    // alone must be caught, since substr would throw on npos.
    size_t b = candidate.find_first_not_of(" \t");
    size_t e = candidate.find_last_not_of(" \t");
    candidate = b == std::string::npos ? std::string() : candidate.substr(b, e - b + 1);
    snprintf(spoolDirText, sizeof spoolDirText, "%s", candidate.c_str());
    lastSpoolDir = spoolDirText;
    return leave(fn, lastSpoolDir, true);
}

namespace {

// Gives 0 for a copy made, 1 for a target that already exists and -1 for a failure. The name in
// given serves messages only; srcFile is what gets opened.
int copyToHost(const char *srcFile, const char *host, const char *dir, const char *file, const char *given) {
    static const char fn[] = "copyFileToHost";
    enter(fn);
    if (srcFile == nullptr || host == nullptr || dir == nullptr || file == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return leave(fn, -1, false);
    }
    const char *local = getLocalHostOfficialName();
    if (local == nullptr) return leave(fn, -1, false);
    // Official names are compared, so an alias of the local host also takes the local copy.
    std::string target = officialName(host);
    // The 1 is for the "/" between the two; the terminator is not counted. A directory of 10
    // characters and a file of 3 give 14.
    size_t total = strlen(dir) + strlen(file) + 1;
    if (tracing()) tq_syslog(LOG_DEBUG, "%s: the total length of spool file is %d", fn, (int)total);
    if (total > TVQ_SPOOL_MAX_TARGET) {
        fprintf(stderr, "Spool file name too long. The MAX length is %d\n", TVQ_SPOOL_MAX_TARGET);
        tq_syslog(LOG_ERR, "The length of spool file over the maximum length %d", TVQ_SPOOL_MAX_TARGET);
        return leave(fn, -1, false);
    }
    std::string path = std::string(dir) + "/" + file;
    int rc =
        target == local ? copyLocal(srcFile, path.c_str(), given) : copyRemote(srcFile, host, path.c_str());
    // Replaces the number copyLocal may have set, so callers see one error for a failed copy,
    // local or remote.
    if (rc < 0) tvqerrno = TVQE_SPOOL_COPY;
    return leave(fn, rc, rc >= 0);
}

} // namespace

int copyFileToHost(const char *srcFile, const char *host, const char *dir, const char *file) {
    return copyToHost(srcFile, host, dir, file, srcFile);
}

// Option 0 spools under tav_indir, 1 under tav_cmddir. The result is the shared record with the
// absolute source and the spooled path, or null on failure.
struct spoolFileInfo *copySpoolFile(const char *srcFile, int option) {
    static const char fn[] = "copySpoolFile";
    enter(fn);
    auto done = [&](struct spoolFileInfo *r) {
        if (tracing()) tq_syslog(LOG_DEBUG, "%s: completed", fn);
        return r;
    };
    if (srcFile == nullptr || srcFile[0] == '\0') {
        tq_syslog(LOG_ERR, "%s: srcFilePath is NULL or empty", fn);
        tvqerrno = TVQE_BAD_ARG;
        return done(nullptr);
    }
    if (option < 0 || option > 1) {
        tq_syslog(LOG_ERR, "%s: option parameter is wrong", fn);
        tvqerrno = TVQE_BAD_ARG;
        return done(nullptr);
    }
    pid_t pid = getpid();
    if (pid < 0) {
        tvqerrno = TVQE_SYS_CALL;
        return done(nullptr);
    }
    std::string source = srcFile;
    if (source[0] != '/') {
        char cwd[TVQ_SPOOL_PATH_LEN];
        if (getcwd(cwd, sizeof cwd) == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "getcwd");
            tvqerrno = TVQE_SYS_CALL;
            return done(nullptr);
        }
        std::string dir = cwd;
        // In the root directory getcwd already ends in "/", so "a" becomes "/a" there and
        // "/home/a" in /home.
        if (dir.empty() || dir.back() != '/') dir += '/';
        source = dir + source;
    }
    if (source.size() >= TVQ_SPOOL_PATH_LEN) {
        // No system call has failed here, so errno is set by hand to go with TVQE_SYS_CALL.
        errno = ENAMETOOLONG;
        tvqerrno = TVQE_SYS_CALL;
        return done(nullptr);
    }
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes the checks below.
    if (stat(source.c_str(), &st) != 0) {
        tq_syslog(LOG_ERR, "%s: source file '%s' does not exist", fn, source.c_str());
        tvqerrno = TVQE_SPOOL_NO_SOURCE;
        return done(nullptr);
    }
    if (S_ISDIR(st.st_mode)) {
        tq_syslog(LOG_ERR, "%s: source file '%s' is directory, it should be a file", fn, source.c_str());
        tqPrintNotRegular(srcFile, nullptr);
        tvqerrno = TVQE_SPOOL_COPY;
        return done(nullptr);
    }
    /* A FIFO would wait for a writer, a device might never end. */
    if (!S_ISREG(st.st_mode)) {
        tqPrintNotRegular(srcFile, nullptr);
        tvqerrno = TVQE_SPOOL_COPY;
        return done(nullptr);
    }
    // Points into source, which must stay unchanged until the copy is done.
    const char *base = baseName(source.c_str());

    /* A list emptied by the failed copies of earlier calls is built again as
     * well: those failures (a spool directory that was missing for a while,
     * an unreadable source) say nothing about this copy, and an empty list
     * would refuse every spooled file of the process until it expires. */
    if (okHostsListPtr_ != nullptr &&
        (okHostsListPtr_->first == nullptr || time(nullptr) - okHostsListPtr_->created > HOST_LIST_TTL)) {
        deleteList(okHostsListPtr_);
        // deleteList has freed the header, and the null is what makes the next step build a new
        // list.
        okHostsListPtr_ = nullptr;
    }
    if (okHostsListPtr_ == nullptr && createSpoolHostsList() == nullptr) return done(nullptr);
    const char *local = getLocalHostOfficialName();
    if (okHostsListPtr_->first == nullptr || local == nullptr) return done(nullptr);

    // A pass either returns or takes one host off the list, so the loop ends at the latest when
    // the list is empty.
    for (;;) {
        struct spoolHostElement *host = getBestListElement(okHostsListPtr_);
        if (host == nullptr) {
            tq_syslog(LOG_ERR,
                      "%s: Unable to copy file <%s>. $JOB_SPOOLDIR <%s> doesn't exist or permission denied.",
                      fn, srcFile, lastSpoolDir != nullptr ? lastSpoolDir : "");
            return done(nullptr);
        }
        const char *spoolDir = findSpoolDir(host->hostName);
        if (spoolDir == nullptr) {
            removeElementFromList(host, okHostsListPtr_);
            continue;
        }
        std::string hostName = host->hostName;
        for (;;) {
            char leaf[512];
            // getSpoolHostBySpoolFile takes this name apart from its end: process ID, clock, then
            // the two host names. A change of order or separators here must be made there as well.
            snprintf(leaf, sizeof leaf, "%s.%s.%lld.%d", local, hostName.c_str(), (long long)time(nullptr),
                     (int)pid);
            std::string dir = std::string(spoolDir) + "/" + KIND_DIR[option] + "/" + leaf;
            int rc = copyToHost(source.c_str(), hostName.c_str(), dir.c_str(), base, srcFile);
            if (rc == 1) {
                /* Never overwrite: a new second gives a new name. */
                tvqSleep_(1);
                continue;
            }
            // Leaves only the inner loop: another name would not help, so this host is given up.
            if (rc < 0) break;
            snprintf(spoolInfo.srcFile, sizeof spoolInfo.srcFile, "%s", source.c_str());
            snprintf(spoolInfo.spoolFile, sizeof spoolInfo.spoolFile, "%s%s%s", dir.c_str(), "/", base);
            return done(&spoolInfo);
        }
        // Frees the element, so host must not be used after this; hostName is a copy of its own.
        removeElementFromList(host, okHostsListPtr_);
    }
}

// Takes a file or a whole directory, here or on another host. A local path that does not exist
// counts as removed, so a second call for it gives 0 again.
int removeSpoolFile(const char *host, const char *path) {
    static const char fn[] = "removeSpoolFile";
    enter(fn);
    if (host == nullptr || path == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return leave(fn, -1, false);
    }
    const char *local = getLocalHostOfficialName();
    if (local == nullptr) return leave(fn, -1, false);
    if (officialName(host) == local) {
        struct stat st;
        // lstat looks at a link itself, so a link to a directory is unlinked below and the
        // directory it names keeps its contents.
        if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
            int rc = rmDirAndFiles(path);
            if (rc != 0) tvqerrno = TVQE_SPOOL_DELETE;
            return leave(fn, rc == 0 ? 0 : -1, rc == 0);
        }
        if (unlink(path) == 0 || errno == ENOENT) return leave(fn, 0, true);
        tvqerrno = TVQE_SPOOL_DELETE;
        return leave(fn, -1, false);
    }
    if (tq_runlink(host, path) == 0) return leave(fn, 0, true);
    tvqerrno = TVQE_SPOOL_DELETE;
    // The second way, tried once the remote file client has failed. It sets its own error number
    // for a failed fork or wait.
    int rc = removeRemoteByShell(host, path);
    return leave(fn, rc, rc == 0);
}
