/* The readers of the base library's parameter files.  tav.conf is looked
 * for in the directory TAV_ENVDIR names and in the caller's (unless the
 * system's file forbids it with TAV_ENV_OVERRIDE), then under the system's
 * configuration directory; kep.conf, read after it while the orchestration
 * layer is on, first in the directories its own variables name; a sudoers
 * file is read only when root owns it and no one else has any access to it.
 * A file's lines are parsed one at a time (parseLine) and set the rows of
 * the caller's tables that bear their key (the look-ups by name are in
 * lib.confindex.cpp, the tables themselves in lib.conftables.cpp).  The
 * environment then overrides the rows it names (doEnvParams_).
 *
 * A process reads the same tav.conf twice, for the library's own table and
 * for its command's: the bytes of the file read last, and its parsed lines
 * once they have all been read, are kept and serve the next read of the
 * same file while it is unchanged; a file changed in the last two seconds
 * is always read again. */
#include "base/lib/lib.conf.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/lib/lib.hot.h"
#include "base/base.h"
#include "base/lib/lib.confindex.int.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.words.h"
#include "kernel/modules/util/lib.sockaddr.h"
#include "base/lib/keplib.h"

int kepEnabled = 1;
int masterKepEnabled = 1;
int errLineNum_ = 0;
int errOfOpenTavConf = 0;
TQ_HOT char confFullPath[256];
int calledFromInitenv = 0;
int calledBytq_readconfenv = 0;

namespace {

int kepmode = 0;
int kepOperationMode = 0;
int allowOverride = -1;
int ipv6Switch = 0;
int lastOpenErrno = 0;
/* The tav.conf path chosen cut short, and why it cannot be opened. */
int tavConfPathErr = 0;
const char *tavConfPathCut = nullptr;

const size_t kMaxConfLine = TQ_PARAM_LINE_MAX;

std::string etcPath(const char *name) {
    return std::string(tqEtcDir_) + "/" + name;
}

enum SudoKind { NOT_SUDOERS, TAV_SUDOERS, KEP_SUDOERS };

/* Whether path is etcPath() of a sudoers file, compared in place: every
 * configuration read asks. */
SudoKind sudoersKind(const char *path) {
    if (!path) return NOT_SUDOERS;
    size_t n = strlen(tqEtcDir_);
    if (strncmp(path, tqEtcDir_, n) != 0 || path[n] != '/') return NOT_SUDOERS;
    const char *name = path + n + 1;
    if (strcmp(name, "tav.sudoers") == 0) return TAV_SUDOERS;
    if (strcmp(name, "kep.sudoers") == 0) return KEP_SUDOERS;
    return NOT_SUDOERS;
}

bool tableHasValue(const struct config_param *t) {
    if (!t) return false;
    for (; t->paramName; t++)
        if (t->paramValue) return true;
    return false;
}

bool fileExists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

/* "%s/<name>" of dir into a 256-byte slot; false when it does not fit. */
bool candidate(const char *dir, const char *name, char out[256]) {
    size_t n = joinTexts(out, 256, {dir, "/", name});
    return n < 256;
}

/* Frees every KEP_ value of a table that tav.conf may not set. */
void dropForeignKepKeys(struct config_param *t) {
    if (!t) return;
    for (; t->paramName; t++) {
        /* Most rows hold no value: that test goes first. */
        if (!t->paramValue || strncmp(t->paramName, "KEP_", 4) != 0) continue;
        bool allowed = false;
        for (const char *const *k = tav_kep_params; *k; k++)
            if (strcmp(*k, t->paramName) == 0) allowed = true;
        if (!allowed) FREEUP(t->paramValue);
    }
}

struct FileCloser {
    FILE *fp;
    ~FileCloser() {
        if (fp) fclose(fp);
    }
};

/* The bytes of the configuration file read last.  A process reads the same
 * tav.conf for the library's own table and again for its command's table;
 * while the file is the same one, unchanged, the second read is served from
 * memory. */
/* A line of the kept bytes as parseLine took it: its key and value, or
 * the error it gave. */
struct KeptLine {
    int lineNum;
    int err;
    std::string key, value;
};

struct KeptConf {
    static constexpr off_t kMaxBytes = 1 << 20;
    /* Plain members only: nothing runs at start or exit for this. */
    bool valid;
    char *path;
    struct stat id;
    char *bytes;
    size_t size;
    /* The lines of the bytes, once a read has gone through them all: the
     * second read of the same file takes them from here. */
    std::vector<KeptLine> *lines;
    /* A descriptor of the file at heldPath, opened by the look-up that
     * found the file there, for the read that follows it; heldFd is the
     * descriptor plus one (0: none). */
    int heldFd;
    const char *heldPath;
};
TQ_HOT KeptConf keptConf;

/* The descriptor held for path, handed over (-1: none).  One held for
 * another path is never read: it is closed. */
int takeHeld(const char *path) {
    if (!keptConf.heldFd) return -1;
    int fd = keptConf.heldFd - 1;
    keptConf.heldFd = 0;
    if (keptConf.heldPath && strcmp(keptConf.heldPath, path) == 0) return fd;
    close(fd);
    return -1;
}

/* Whether a file exists at path, told by opening it for the read that
 * follows, whose descriptor is then held (its path is named once the
 * caller keeps it).  Where the open fails for another reason than the file
 * being absent, stat tells.  Made part of its caller, which runs in every
 * start, so that its code lies with the caller's. */
__attribute__((always_inline)) inline bool existsHeld(const char *path) {
    /* Without waiting for the writer of a FIFO: the read refuses what is
     * not a regular file, and names it. */
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    /* A name that leads nowhere (a loop of links, a name too long) is
     * there all the same: the read names it and tells why it failed,
     * rather than reading another file in its place. */
    if (fd < 0)
        return errno != ENOENT && errno != ENOTDIR &&
               (errno == ELOOP || errno == ENAMETOOLONG || fileExists(path));
    takeHeld("");
    keptConf.heldFd = fd + 1;
    keptConf.heldPath = nullptr;
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

/* A stream over the kept bytes; they stay put until the stream is closed,
 * as nothing reads another configuration file meanwhile. */
FILE *keptStream() {
    return fmemopen(keptConf.bytes, keptConf.size, "r");
}

/* File times are kept coarsely: a change in the same tick as the one before
 * leaves them as they were.  A file changed within the last two seconds is
 * therefore never taken as unchanged later. */
bool settled(const struct stat &st) {
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    time_t safe = now.tv_sec - 2;
    return st.st_mtim.tv_sec < safe && st.st_ctim.tv_sec < safe;
}

/* The whole of a settled, non-empty regular file of reasonable size, read
 * from fd at offset 0, into the kept bytes with st as its identity; false
 * (nothing kept) for another file, or when the bytes read do not match its
 * size. */
bool keepFile(int fd, const char *path, const struct stat &st) {
    if (!S_ISREG(st.st_mode) || st.st_size == 0 || st.st_size > KeptConf::kMaxBytes || !settled(st))
        return false;
    size_t size = static_cast<size_t>(st.st_size);
    char *bytes = static_cast<char *>(malloc(size + 1));
    char *name = strdup(path);
    size_t got = 0;
    ssize_t n;
    /* One byte more than the size asked for shows a file that grew; a read
     * of a regular file that comes back short has met its end. */
    if (bytes && name)
        while (got < size + 1) {
            size_t want = size + 1 - got;
            if ((n = read(fd, bytes + got, want)) <= 0) break;
            got += static_cast<size_t>(n);
            if (static_cast<size_t>(n) < want) break;
        }
    if (!bytes || !name || got != size) {
        free(bytes);
        free(name);
        return false;
    }
    free(keptConf.bytes);
    free(keptConf.path);
    delete keptConf.lines;
    keptConf.lines = nullptr;
    keptConf.bytes = bytes;
    keptConf.size = size;
    keptConf.path = name;
    keptConf.id = st;
    keptConf.valid = true;
    return true;
}

/* Opens a configuration file for reading: from memory when it is the one
 * read last and unchanged, else from the file, whose bytes are kept for
 * the next time.  Null with errno set when the file cannot be opened.
 * *kept tells whether the stream reads the kept bytes; with *lines set,
 * the lines of those bytes are kept already and no stream is opened (null
 * is returned). */
FILE *openConf(const char *path, bool *kept, const std::vector<KeptLine> **lines) {
    struct stat st;
    *kept = false;
    *lines = nullptr;
    if (keptConf.valid && strcmp(keptConf.path, path) == 0 && stat(path, &st) == 0 &&
        sameFile(st, keptConf.id)) {
        if (keptConf.lines) {
            *kept = true;
            *lines = keptConf.lines;
            return nullptr;
        }
        if (FILE *fp = keptStream()) {
            *kept = true;
            tqTextName(fp, path);
            return fp;
        }
    }
    keptConf.valid = false;
    int fd = takeHeld(path);
    int notRegular = 0;
    if (fd >= 0 && tqRegularTextFd(fd, &notRegular) != 0) {
        int e = errno;
        close(fd);
        fd = -1;
        errno = e;
    } else if (fd < 0) {
        fd = tqOpenTextFd(path, TQ_TEXT_AS_PROCESS, &notRegular);
    }
    if (fd < 0) {
        int e = errno;
        if (notRegular) tqAdminMsgOnce("<%s> %s.", path, "is not a regular file");
        errno = e;
        return nullptr;
    }
    if (fstat(fd, &st) == 0 && keepFile(fd, path, st)) {
        if (FILE *fp = keptStream()) {
            close(fd);
            *kept = true;
            tqTextName(fp, path);
            return fp;
        }
        keptConf.valid = false;
    }
    /* Read from the file itself, from its start. */
    if (lseek(fd, 0, SEEK_SET) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return nullptr;
    }
    return tqTextStream(fd, path);
}

} // namespace

int isKepMode(void) {
    return kepEnabled && kepmode;
}
void setKepMode(void) {
    kepmode = 1;
}
void unsetKepMode(void) {
    kepmode = 0;
}
void setKepOperationMode(int mode) {
    kepOperationMode = mode;
}
int getKepOperationMode(void) {
    return kepOperationMode;
}
int isEnableSupport4IPv6(void) {
    return ipv6Switch;
}
int getAllowOverride(void) {
    return allowOverride;
}

int parseLine(char *line, char **keyPtr, char **valuePtr) {
    /* The value is kept right after the key, so that a short line touches
     * one page of this storage rather than two. */
    constexpr size_t kPart = 4096;
    TQ_HOT static char storage[2 * kPart];
    char *key = storage;
    if (!line || !keyPtr || !valuePtr) {
        tqerrno = TQE_CONF_SYNTAX;
        return -1;
    }
    size_t lineLen = strlen(line);
    if (lineLen > kMaxConfLine) {
        tqerrno = TQE_BAD_ENV;
        return -1;
    }
    /* A line of one word without quotes, as most are: the key is what
     * comes before its first '=', the value all after it. */
    if (strcspn(line, " \t\n\v\f\r\"") == lineLen) {
        const char *eq = static_cast<const char *>(memchr(line, '=', lineLen));
        if (!eq) {
            tqerrno = TQE_CONF_SYNTAX;
            return -1;
        }
        size_t keyLen = static_cast<size_t>(eq - line), valueLen = lineLen - keyLen - 1;
        memcpy(key, line, keyLen);
        key[keyLen] = '\0';
        char *value = key + keyLen + 1;
        memcpy(value, eq + 1, valueLen);
        value[valueLen] = '\0';
        if (valueLen > 0) tqerrno = TQE_NO_ERR;
        *keyPtr = key;
        *valuePtr = value;
        return 0;
    }
    char *sp = line;
    char *word = getNextWord_(&sp);
    char *eq = word ? strchr(word, '=') : nullptr;
    if (!eq) {
        tqerrno = TQE_CONF_SYNTAX;
        return -1;
    }
    size_t keyLen = static_cast<size_t>(eq - word);
    memcpy(key, word, keyLen);
    key[keyLen] = '\0';
    char *value = key + keyLen + 1;
    value[0] = '\0';
    /* The word is a verbatim copy of line text ending at sp. */
    char *afterEq = sp - strlen(word) + keyLen + 1;
    if (*afterEq == ' ' || *afterEq == '\t') {
        tqerrno = TQE_CONF_SYNTAX;
        return -1;
    }
    if (*afterEq != '\0') {
        char *cursor = afterEq;
        char *v = getNextValueQ_(&cursor, '"', '"');
        if (!v) {
            tqerrno = TQE_CONF_SYNTAX;
            return -1;
        }
        size_t n = strlen(v);
        if (n > kPart - 1) n = kPart - 1;
        memcpy(value, v, n);
        value[n] = '\0';
        if (getNextWord_(&cursor)) {
            tqerrno = TQE_CONF_SYNTAX;
            return -1;
        }
    }
    *keyPtr = key;
    *valuePtr = value;
    return 0;
}

using tqconf::EnvIndex;
using tqconf::RowIndex;
using tqconf::sameName;

int matchEnv(const char *name, struct config_param *paramList) {
    if (!name || !paramList) return 0;
    for (; paramList->paramName; paramList++)
        if (sameName(paramList->paramName, name)) return 1;
    return 0;
}

int setConfEnv(const char *name, const char *value, struct config_param *paramList) {
    if (!name || !paramList) return 1;
    for (; paramList->paramName; paramList++) {
        if (!sameName(paramList->paramName, name)) continue;
        char *copy = putstr_(value ? value : "");
        if (!copy) {
            tqerrno = TQE_MALLOC;
            return 0;
        }
        free(paramList->paramValue);
        paramList->paramValue = copy;
    }
    return 1;
}

int setConfEnv2(const char *name, const char *value, struct config_param *paramList) {
    return setConfEnv(name, value, paramList ? paramList : genParams_);
}

int readfileconfenv(struct config_param *pList1, struct config_param *pList2, const char *confPath,
                    const char *filter) {
    if (!confPath) return -1;
    bool sudoers = sudoersKind(confPath) != NOT_SUDOERS;
    FILE *fp = nullptr;
    int fd = -1;
    bool kept = false;
    const std::vector<KeptLine> *keptLines = nullptr;
    if (!sudoers) {
        if (tavConfPathErr && tavConfPathCut && strcmp(confPath, tavConfPathCut) == 0) {
            lastOpenErrno = errno = tavConfPathErr;
            tqerrno = TQE_TAV_CONF;
            return -1;
        }
        fp = openConf(confPath, &kept, &keptLines);
        if (!fp && !keptLines) {
            lastOpenErrno = errno;
            tqerrno = TQE_TAV_CONF;
            return -1;
        }
    } else {
        /* Always from the file: its owner and mode are checked on the
         * descriptor read. */
        fd = tqOpenTextFd(confPath, TQ_TEXT_AS_PROCESS, nullptr);
        if (fd < 0) {
            lastOpenErrno = errno;
            tqerrno = TQE_SUDOERS_CONF;
            return -1;
        }
        fp = fdopen(fd, "r");
        if (!fp) {
            lastOpenErrno = errno;
            close(fd);
            tqerrno = TQE_SUDOERS_CONF;
            return -1;
        }
        tqTextName(fp, confPath);
    }
    FileCloser closer{fp};
    if (sudoers) {
        /* Checked on the open descriptor, so the file read is the one checked. */
        struct stat st;
        if (fstat(fd, &st) < 0) {
            tqerrno = TQE_SUDOERS_CONF;
            return -1;
        }
        if (st.st_uid != 0 || (st.st_mode & 077) != 0) {
            tqerrno = TQE_SUDOERS_ROOT;
            return -1;
        }
    }
    errLineNum_ = 0;
    int badErr = 0;
    int lineNum = 0;
    size_t filterLen = filter ? strlen(filter) : 0;
    RowIndex rows1(pList1), rows2(pList2);
    /* Each line, parsed or not: false to stop the read (memory ran out). */
    auto take = [&](int at, int err, const char *key, const char *value) {
        if (err) {
            if (!badErr) {
                badErr = err;
                errLineNum_ = at;
            }
            return true;
        }
        if (filter && strncmp(key, filter, filterLen) == 0) return true;
        /* One pass over each table: a name neither holds changes nothing. */
        if (!rows1.set(key, value) || !rows2.set(key, value)) {
            tqerrno = TQE_MALLOC;
            return false;
        }
        return true;
    };
    if (keptLines) {
        for (const KeptLine &l : *keptLines)
            if (!take(l.lineNum, l.err, l.key.c_str(), l.value.c_str())) return -1;
        /* as the read of the lines leaves it */
        tqerrno = TQE_NO_ERR;
    } else {
        /* The lines of kept bytes are kept too, when they are all read. */
        std::vector<KeptLine> *seen = nullptr;
        if (kept) {
            try {
                seen = new std::vector<KeptLine>;
            } catch (...) {
                seen = nullptr;
            }
        }
        std::unique_ptr<std::vector<KeptLine>> seenOwner(seen);
        char *line;
        int tooLong = 0;
        /* A line too long for a key is refused like any bad line, and the
         * lines after it are read: the keys of a file are not lost to one
         * line, however long, nor is the line held whole to refuse it. */
        while ((line = getNextParamLine_(fp, &lineNum, kMaxConfLine, &tooLong)) != nullptr) {
            char *key = nullptr, *value = nullptr;
            int err = 0;
            if (tooLong) {
                char name[4096];
                tqAdminMsgOnce("Line %d of file <%s> is longer than %lu bytes; the line is ignored.", lineNum,
                               tqTextNameOf(fp, name, sizeof name), (unsigned long)kMaxConfLine);
                err = TQE_BAD_ENV;
            } else if (parseLine(line, &key, &value) < 0) {
                err = tqerrno;
            }
            if (seen) {
                try {
                    seen->push_back({lineNum, err, err ? std::string() : std::string(key),
                                     err ? std::string() : std::string(value)});
                } catch (...) {
                    seenOwner.reset();
                    seen = nullptr;
                }
            }
            if (!take(lineNum, err, key, value)) return -1;
        }
        /* A read cut short by a failed line reader leaves nothing kept. */
        if (seen && tqerrno == TQE_NO_ERR && keptConf.valid && !keptConf.lines)
            keptConf.lines = seenOwner.release();
    }
    if (badErr) {
        tqerrno = badErr;
        return -1;
    }
    return 0;
}

int getOverride_(void) {
    if (allowOverride != -1) return 1;
    int savedKep = kepEnabled;
    int savedCalled = calledFromInitenv;
    kepEnabled = 0;
    calledFromInitenv = 0;
    struct config_param own[] = {{"TAV_ENV_OVERRIDE", NULL}, {NULL, NULL}};
    int rc = readconfenv_(own, NULL, tqEtcDir_);
    int err = tqerrno;
    /* The flags come back on every road: a missing system tav.conf must not
     * switch the orchestration layer off for the rest of the process. */
    kepEnabled = savedKep;
    calledFromInitenv = savedCalled;
    if (rc < 0 && err == TQE_TAV_CONF) {
        FREEUP(own[0].paramValue);
        allowOverride = 1;
        tqerrno = err;
        return -1;
    }
    allowOverride = (own[0].paramValue && strcasecmp(own[0].paramValue, "N") == 0) ? 0 : 1;
    FREEUP(own[0].paramValue);
    return 1;
}

int getTavConfPath_(const char *dirname, char *filename) {
    static char *cached = nullptr;
    if (!filename) return -1;
    if (!cached) {
        getOverride_();
        char path[256];
        bool found = false;
        if (allowOverride == 1) {
            const char *envDir = getenv("TAV_ENVDIR");
            if (envDir && !candidate(envDir, "tav.conf", path)) {
                /* The user's directory, named too long for a path: the
                 * read fails naming it, rather than reading another. */
                found = true;
                tavConfPathErr = ENAMETOOLONG;
            } else if (envDir && existsHeld(path)) {
                found = true;
            }
            if (!found && dirname && candidate(dirname, "tav.conf", path) && existsHeld(path)) found = true;
        }
        if (!found) snprintf(path, sizeof path, "%s/tav.conf", tqEtcDir_);
        cached = putstr_(path);
        if (!cached) {
            takeHeld("");
            tavConfPathErr = 0;
            tqerrno = TQE_MALLOC;
            return -1;
        }
        keptConf.heldPath = cached;
        if (tavConfPathErr) tavConfPathCut = cached;
    }
    joinTexts(filename, 256, {cached});
    return 0;
}

int getKepConfPath_(const char *dirname, char *filename) {
    static char *cached = nullptr;
    if (!filename) return -1;
    if (!cached) {
        const char *dirs[] = {getenv("KEP_ENVDIR"), getenv("KEP_CONFDIR"),
                              genParams_[TAV_KEP_ENVDIR].paramValue, dirname};
        char path[256];
        bool found = false;
        for (const char *d : dirs)
            if (!found && d && candidate(d, "kep.conf", path) && fileExists(path)) found = true;
        if (!found) snprintf(path, sizeof path, "%s/kep.conf", tqEtcDir_);
        cached = putstr_(path);
        if (!cached) {
            tqerrno = TQE_MALLOC;
            return -1;
        }
    }
    joinTexts(filename, 256, {cached});
    return 0;
}

void applyIPv6Switch_(void) {
    const char *kep = genParams_[KEP_ENABLE_SUPPORT_IPV6].paramValue;
    const char *tav = genParams_[TAV_ENABLE_SUPPORT_IPV6].paramValue;
    const char *v = kepEnabled ? (kep ? kep : tav) : (tav ? tav : kep);
    ipv6Switch = (v && (v[0] == 'y' || v[0] == 'Y')) ? 1 : 0;
    controlSupport4IPv6(ipv6Switch);
}

namespace {

/* Brings a TAV_/KEP_ pair to one value, the KEP_ side winning while the
 * orchestration layer is on. */
void mirrorGen(int tavRow, int kepRow) {
    if (kepEnabled)
        replaceTavByKep(&genParams_[tavRow].paramValue, &genParams_[kepRow].paramValue);
    else
        replaceTavByKep(&genParams_[kepRow].paramValue, &genParams_[tavRow].paramValue);
}

/* The log of a configuration fetch, which runs before the caller could
 * open its own: in the log directory named by the environment, else on
 * standard error, under the VUK debug classes. */
void openFetchLog() {
    const bool kep = isKepMode();
    const char *envDir = getenv(kep ? "KEP_LOGDIR" : "TAV_LOGDIR");
    mirrorGen(TAV_DEBUG_VUK, KEP_DEBUG_VUK);
    mirrorGen(TAV_TIME_VUK, KEP_TIME_VUK);
    mirrorGen(TAV_VUK_DEBUG, KEP_VUK_DEBUG);
    getLogClass_(genParams_[KEP_DEBUG_VUK].paramValue, genParams_[KEP_TIME_VUK].paramValue);
    const char *mask = genParams_[kep ? KEP_LOG_MASK : TAV_LOG_MASK].paramValue;
    if (!envDir) {
        tq_openlog("vuk", NULL, 1, mask);
        return;
    }
    char *&dirKey = genParams_[kep ? KEP_LOGDIR : TAV_LOGDIR].paramValue;
    if (char *copy = putstr_(envDir)) {
        free(dirKey);
        dirKey = copy;
    }
    const char *dbg = genParams_[KEP_VUK_DEBUG].paramValue;
    const bool onStderr = dbg && isint_(dbg) && atoi(dbg) == 2;
    tq_openlog("vuk", dirKey, onStderr ? 1 : 0, mask);
}

} // namespace

int readconfenv_(struct config_param *pList1, struct config_param *pList2, const char *confPath) {
    int fromInit = calledFromInitenv;
    calledFromInitenv = 0;
    if (tableHasValue(pList1) || tableHasValue(pList2)) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }

    SudoKind kind = sudoersKind(confPath);
    if (kind != NOT_SUDOERS) {
        if (kind == TAV_SUDOERS) {
            readfileconfenv(pList1, pList2, confPath, "KEP_");
        } else {
            if (kepEnabled) readfileconfenv(pList1, pList2, confPath, "TAV_");
            readfileconfenv(pList1, pList2, etcPath("tav.sudoers").c_str(), "KEP_");
        }
        applyIPv6Switch_();
        return 0;
    }

    char path[256];
    if (fromInit || !confPath) {
        if (getTavConfPath_(confPath, path) < 0) return -1;
    } else if (!candidate(confPath, "tav.conf", path)) {
        snprintf(confFullPath, sizeof confFullPath, "%s", confPath);
        tqerrno = TQE_TAV_CONF;
        return -1;
    }
    int rc = readfileconfenv(pList1, pList2, path, NULL);
    int err = rc < 0 ? tqerrno : 0;
    if (rc < 0 && err == TQE_TAV_CONF) errOfOpenTavConf = lastOpenErrno;

    const char *kepSwitch = calledBytq_readconfenv ? (pList1 ? pList1[0].paramValue : NULL)
                                                   : genParams_[TAV_ENABLE_KEP].paramValue;
    if (kepSwitch && strcasecmp(kepSwitch, "n") == 0) kepEnabled = 0;

    dropForeignKepKeys(pList1);
    dropForeignKepKeys(pList2);

    if (!(rc == 0 || (err == TQE_TAV_CONF && isKepMode()))) {
        if (err == TQE_TAV_CONF) snprintf(confFullPath, sizeof confFullPath, "%s", path);
        tqerrno = err;
        return -1;
    }
    if (kepEnabled) {
        char kpath[256];
        if (confPath && !fromInit && isKepMode()) {
            if (!candidate(confPath, "kep.conf", kpath)) kpath[0] = '\0';
        } else if (getKepConfPath_(confPath, kpath) < 0) {
            return -1;
        }
        if (readfileconfenv(pList1, pList2, kpath, "TAV_") == 0) {
            errOfOpenTavConf = 0;
        } else {
            switch (tqerrno) {
            case TQE_TAV_CONF:
                tqerrno = TQE_KEP_CONF;
                snprintf(confFullPath, sizeof confFullPath, "%s", kpath);
                break;
            case TQE_BAD_ENV: tqerrno = TQE_BAD_KEP_ENV; break;
            case TQE_CONF_SYNTAX: tqerrno = TQE_KEP_CONF_SYNTAX; break;
            default: break;
            }
            return -1;
        }
    }
    applyIPv6Switch_();
    if (getConfFromVuk() && genParams_[TAV_SERVER_HOSTS].paramValue) {
        openFetchLog();
        return readvukconfenv(pList1, pList2);
    }
    return 0;
}

int packEnvIgnored = 0;

namespace {

int applyEnvParams(const EnvIndex &envIndex, struct config_param *plp) {
    static const char kNoPack[] = "TVQ_INTERNAL_DISABLE_PACK_ENV";
    const char *noPack = envIndex.get(kNoPack);
    bool skipPack = packEnvIgnored || (noPack && *noPack);
    for (; plp->paramName; plp++) {
        const char *name = plp->paramName;
        /* Most names are not in the environment: that look-up goes first. */
        const char *env = envIndex.get(name);
        if (!env) continue;
        if (!kepEnabled && strncmp(name, "KEP_", 4) == 0) continue;
        if (skipPack && (strcmp(name, "TVQ_PACK_XSENDALL") == 0 || strcmp(name, "TVQ_MAX_PACK_JOBS") == 0 ||
                         strcmp(name, "TVQ_PACK_SKIP_ERROR") == 0))
            continue;
        if (strcmp(name, "TAV_UNIT_FOR_LIMITS") == 0) continue;
        char *copy = putstr_(env);
        if (!copy) {
            tqerrno = TQE_MALLOC;
            return -1;
        }
        free(plp->paramValue);
        plp->paramValue = copy;
    }
    return 0;
}

} // namespace

/* The index of the environment is built in memory: when it cannot be,
 * no value is taken from the environment and the call fails. */
int doEnvParams_(struct config_param *plp) {
    if (!plp) return 0;
    return tq_onNoMemory(
        [&] {
            const EnvIndex envIndex;
            return applyEnvParams(envIndex, plp);
        },
        [] {
            tqerrno = TQE_MALLOC;
            return -1;
        });
}

int doEnvParamsPair_(struct config_param *first, struct config_param *second, int *secondErr) {
    if (secondErr) *secondErr = 0;
    if (!first && !second) return 0;
    return tq_onNoMemory(
        [&] {
            const EnvIndex envIndex;
            if (first && applyEnvParams(envIndex, first) < 0) return -1;
            if (second && applyEnvParams(envIndex, second) < 0 && secondErr) *secondErr = tqerrno;
            return 0;
        },
        [] {
            tqerrno = TQE_MALLOC;
            return -1;
        });
}

int tq_readconfenv(struct config_param *paramList, const char *confPath) {
    calledBytq_readconfenv = 1;
    struct config_param own[] = {{"TAV_ENABLE_KEP", NULL}, {NULL, NULL}};
    getOverride_();
    int rc = -1;
    bool done = false;
    if (allowOverride == 1) {
        rc = readconfenv_(own, paramList, confPath);
        done = rc >= 0;
    }
    if (!done) {
        FREEUP(own[0].paramValue);
        rc = readconfenv_(own, paramList, tqEtcDir_);
    }
    FREEUP(own[0].paramValue);
    calledBytq_readconfenv = 0;
    return rc;
}

int replaceTavByKep(char **tavparam, char **kepparam) {
    if (!tavparam || !kepparam) return -1;
    if (*kepparam) {
        char *copy = putstr_(*kepparam);
        if (!copy) return -1;
        free(*tavparam);
        *tavparam = copy;
    } else if (*tavparam) {
        char *copy = putstr_(*tavparam);
        if (!copy) return -1;
        *kepparam = copy;
    }
    return 0;
}

int setConfParam(const char *paramName, const char *paramVal) {
    if (!paramName) return -1;
    for (struct config_param *p = genParams_; p->paramName; p++) {
        if (strcmp(p->paramName, paramName) != 0) continue;
        char *copy = nullptr;
        if (paramVal && !(copy = putstr_(paramVal))) {
            tqerrno = TQE_MALLOC;
            return -1;
        }
        free(p->paramValue);
        p->paramValue = copy;
        return 0;
    }
    return -1;
}

int getConfParam(const char *paramName, char *paramVal, int len) {
    if (!paramName || !paramVal) return 0;
    for (struct config_param *p = genParams_; p->paramName; p++) {
        if (strcmp(p->paramName, paramName) != 0) continue;
        if (len > 0) snprintf(paramVal, static_cast<size_t>(len), "%s", p->paramValue ? p->paramValue : "");
        return 1;
    }
    return 0;
}
