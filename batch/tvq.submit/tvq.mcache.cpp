/* The master-name cache file of submissions; see tvq.mcache.h. */
#include "batch/tvq.submit/tvq.mcache.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/md5.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "kernel/modules/util/lib.dnscache.h"

// Keeps the master host and cluster names of one submission in a small file so that a later one
// can start from them. The reader fills four heap-allocated globals and the writer saves the two
// subCached ones; both compute the path, open it, take the lock, touch the record and release. The
// record carries the modification time of tav.conf, and the reader discards file and names when
// that time no longer matches. The two setters at the end stand apart and store -a values.
char *additionXsendInfo = nullptr;

namespace {

bool traceOn() {
    return (logclass & LC_TRACE) != 0;
}

/* Opens the cache file for reading and writing without following a link;
 * -1 unless it is a regular file of the effective user. */
int openCache(const char *path, bool create, struct stat *st) {
    // O_NONBLOCK keeps a FIFO at this path from hanging the open. O_TRUNC is left out because the
    // lock is not held yet, and O_RDWR is needed even by the reader, since a write lock requires a
    // writable descriptor.
    int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd = open(path, flags, 0644);
    if (fd < 0) return -1;
    // The test goes through the descriptor, so it concerns the very file that was opened, whatever
    // happens to the path afterwards.
    if (fstat(fd, st) < 0 || !S_ISREG(st->st_mode) || st->st_uid != geteuid()) {
        if (traceOn())
            tq_syslog(LOG_DEBUG, "%s: %s is not a regular file of this user; left alone", "openCache", path);
        close(fd);
        return -1;
    }
    return fd;
}

// F_SETLK does not wait: when another process holds the lock this returns false at once and the
// caller goes on without the cache. The zeroed l_start and l_len cover the whole file, however
// long it grows.
bool lockCache(int fd, const char *fn) {
    struct flock fl;
    memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &fl) == 0) return true;
    // Saved first, because the calls that follow may change errno.
    int e = errno;
    if (traceOn())
        tq_syslog(LOG_DEBUG, "%s: Failed to get lock, return %d, error %d: %s", fn, -1, e, strerror(e));
    return false;
}

void unlockCache(int fd) {
    struct flock fl;
    memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &fl);
}

/* The modification time of the effective tav.conf, 0 when unknown (for
 * want of memory too). */
time_t confTime() {
    char *dir = getEffectiveConfDir();
    if (!dir) return 0;
    return tq_onNoMemory(
        [&]() -> time_t {
            std::string path = std::string(dir) + (strcmp(dir, "/") == 0 ? "" : "/") + "tav.conf";
            struct stat st;
            return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
        },
        []() -> time_t { return 0; });
}

// Each of the four pointers must own its own heap block, since all are freed here; that is why the
// reader duplicates every name twice. Nulling them makes a repeated call harmless.
void dropNames() {
    char **names[] = {&subCachedMasterName, &subCachedClusterName, &orgMasterName, &orgClusterName};
    for (char **n : names) {
        free(*n);
        *n = nullptr;
    }
}

std::string baseName() {
    const char *tmp = tqTmpDir_ ? tqTmpDir_ : getTempDir_();
    const char *host = tq_getmyhostname2();
    char buf[TVQ_MCACHE_RECLEN];
    snprintf(buf, sizeof buf, "%s/.%d.%d.%s.clientCache", tmp ? tmp : "/tmp", (int)geteuid(),
             (int)getVukPort(), host ? host : "");
    return buf;
}

} // namespace

// The first call decides for the life of the process: decided is set before the lookup, so a
// failure is remembered as null too. "/etc/x/tav.conf" gives "/etc/x", and "/tav.conf" gives "/".
// The string stays owned by this function, so callers must not free it.
char *getEffectiveConfDir(void) {
    static bool decided = false;
    static char *dir = nullptr;
    if (decided) return dir;
    decided = true;
    char path[256] = "";
    if (getTavConfPath_(genParams_[TAV_CONFDIR].paramValue, path) < 0) return nullptr;
    char *slash = strrchr(path, '/');
    if (!*path || !slash) return nullptr;
    if (slash == path)
        dir = strdup("/");
    else
        dir = strndup(path, (size_t)(slash - path));
    return dir;
}

void digestH2S(const unsigned char *digest, int len, char *out) {
    static const char hex[] = "0123456789abcdef";
    int i = 0;
    for (; i < len; i++) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 0xf];
    }
    // 16 bytes end at out[32], hence the 33-byte buffer in getCacheFileName; a len of zero or less
    // gives an empty text.
    out[len > 0 ? 2 * len : 0] = '\0';
}

char *getCacheFileName(void) {
    static const char fn[] = "getCacheFileName";
    if (traceOn()) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);
    std::string old;
    if (!tq_onNoMemory([&] { return old = baseName(), true; }, [] { return false; })) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
        return nullptr;
    }
    unlink(old.c_str()); /* a file of the former name form */
    char *dir = getEffectiveConfDir();
    if (!dir) return nullptr;
    unsigned char digest[16];
    MD5_CTX ctx;
    MD5Init(&ctx);
    // The terminating zero is part of the digest. Leaving it out would change every file name, and
    // existing cache files would no longer be found.
    MD5Update(&ctx, reinterpret_cast<const unsigned char *>(dir), (unsigned)strlen(dir) + 1);
    MD5Final(digest, &ctx);
    char hex[33];
    digestH2S(digest, 16, hex);
    char buf[TVQ_MCACHE_RECLEN];
    snprintf(buf, sizeof buf, "%s.%s", old.c_str(), hex);
    char *name = strdup(buf);
    if (!name) tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
    return name;
}

// Returning early, for want of a path, an open file or the lock, or because the file is too old,
// leaves the globals as they were. Once the record is read, the old names are gone and only a
// valid record supplies new ones.
void getMasterAndClusterNameFromCache(void) {
    static const char fn[] = "getMasterAndClusterNameFromCache";
    char *path = getCacheFileName();
    if (!path) return;
    struct stat st;
    int fd = openCache(path, false, &st);
    if (fd < 0) {
        free(path);
        return;
    }
    if (!lockCache(fd, fn)) {
        close(fd);
        free(path);
        return;
    }
    // An age of 86399 seconds is still accepted and 86400 is not; a modification time in the
    // future gives a negative age and passes.
    if (time(nullptr) - st.st_mtime > TVQ_MCACHE_MAXAGE) {
        unlockCache(fd);
        close(fd);
        unlink(path);
        free(path);
        return;
    }
    dropNames();
    char rec[TVQ_MCACHE_RECLEN + 1] = "";
    ssize_t got = pread(fd, rec, TVQ_MCACHE_RECLEN, 0);
    int nfields = 0;
    long recorded = 0;
    if (got < 0) {
        if (traceOn()) tq_syslog(LOG_DEBUG, "%s: Cannot read cache file %s", fn, path);
    } else {
        rec[got] = '\0';
        /* A record that cannot be taken apart for want of memory is one
         * that cannot be read. */
        tq_onNoMemory(
            [&] {
                std::string text(rec);
                std::string fields[3];
                size_t at = 0;
                // "1700000000:hostA:clusterB" splits into three fields. The zero padding is
                // already gone, as text ends at the first zero byte, and whatever follows a third
                // colon is ignored.
                while (nfields < 3) {
                    size_t colon = text.find(':', at);
                    fields[nfields++] =
                        text.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
                    if (colon == std::string::npos) break;
                    at = colon + 1;
                }
                char *end = nullptr;
                errno = 0;
                recorded = strtol(fields[0].c_str(), &end, 10);
                // Zero marks an unreadable time; an empty file ends up here as well, with a single
                // empty field.
                if (fields[0].empty() || *end || errno) recorded = 0;
                if (nfields >= 2) {
                    subCachedMasterName = strdup(fields[1].c_str());
                    orgMasterName = strdup(fields[1].c_str());
                }
                if (nfields >= 3) {
                    subCachedClusterName = strdup(fields[2].c_str());
                    orgClusterName = strdup(fields[2].c_str());
                }
            },
            [&] {
                if (traceOn()) tq_syslog(LOG_DEBUG, "%s: Cannot read cache file %s", fn, path);
                // Forces the record to count as invalid; names already duplicated are freed by
                // dropNames below.
                nfields = 0;
            });
    }
    unlockCache(fd);
    close(fd);

    time_t conf = confTime();
    // The time is cut to 32 bits exactly as the writer cuts it, so both sides compare alike.
    // Equality is required, so a tav.conf replaced by an older copy also invalidates the record.
    bool valid = nfields == 3 && conf != 0 && recorded == (long)(int32_t)conf && subCachedMasterName &&
                 *subCachedMasterName && subCachedClusterName && *subCachedClusterName;
    if (!valid) {
        unlink(path);
        dropNames();
    }
    free(path);
}

void updateMasterAndClusterNameForCache(void) {
    static const char fn[] = "updateMasterAndClusterNameForCache";
    if (!subCachedClusterName || !*subCachedClusterName || !subCachedMasterName || !*subCachedMasterName) {
        if (traceOn())
            tq_syslog(LOG_DEBUG, "%s: master/cluster name is empty, don't update the cache file", fn);
        return;
    }
    time_t conf = confTime();
    // Without a time the reader would reject the record, so none is written.
    if (conf == 0) return;
    char *path = getCacheFileName();
    if (!path) return;
    struct stat st;
    int fd = openCache(path, true, &st);
    if (fd < 0) {
        if (traceOn()) tq_syslog(LOG_DEBUG, "%s: Cannot create cache file", fn);
        free(path);
        return;
    }
    if (lockCache(fd, fn)) {
        char rec[TVQ_MCACHE_RECLEN];
        // The full 256 bytes are written whatever the length of the names; snprintf cuts longer
        // text at 255 characters, which keeps a terminating zero.
        memset(rec, 0, sizeof rec);
        snprintf(rec, sizeof rec, "%d:%s:%s", (int)(int32_t)conf, subCachedMasterName, subCachedClusterName);
        /* Truncated only now that the lock is held, so a reader never sees
         * an emptied file. */
        if (ftruncate(fd, 0) < 0 || pwrite(fd, rec, sizeof rec, 0) != (ssize_t)sizeof rec) {
            if (traceOn()) tq_syslog(LOG_DEBUG, "%s: Cannot write cache file %s", fn, path);
        }
        unlockCache(fd);
    }
    close(fd);
    free(path);
}

int checkCachedFileExist(void) {
    char *path = getCacheFileName();
    if (!path) return 0;
    struct stat st;
    // lstat makes a symbolic link count as present, even a dangling one. The content is not
    // examined, so 1 does not mean that the reader would accept the file.
    int rc = lstat(path, &st) == 0 ? 1 : 0;
    free(path);
    return rc;
}

void delCachedFile(void) {
    char *path = getCacheFileName();
    if (!path) return;
    unlink(path);
    free(path);
}

int setXsendAdditonal4PackJob(struct submit *req, const char *value) {
    if (req == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    if (add_pair2submit_ext(&req->submitExt, SUBEXT_PACK_XSEND_ARG, value ? value : "") != 0) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    return 0;
}

char *setXsendAdditonal(const char *value) {
    // Copied before the old text is freed, so value may be additionXsendInfo itself. The result is
    // that global, not a second copy: the next call frees it.
    char *copy = value ? strdup(value) : nullptr;
    free(additionXsendInfo);
    additionXsendInfo = copy;
    return copy;
}
