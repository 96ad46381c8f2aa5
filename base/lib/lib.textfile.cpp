/* Opening named text files without waiting, and the names the line
 * readers give them. */
#include "base/lib/lib.textfile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "base/lib/lib.asuser.h"
#include "base/lib/lib.log.h"

namespace {

struct Named {
    std::string path;
    bool file; /* false: a stream over memory */
    dev_t dev;
    ino_t ino;
};

/* By stream: a stream closed and its address taken again by another open
 * is told apart by the identity of its file. */
std::unordered_map<const FILE *, Named> &names() {
    static auto *m = new std::unordered_map<const FILE *, Named>;
    return *m;
}

int refuse(const struct stat &st, int *notRegular) {
    if (notRegular) *notRegular = 1;
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
}

} // namespace

int tqRegularTextFd(int fd, int *notRegular) {
    if (notRegular) *notRegular = 0;
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return refuse(st, notRegular);
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return 0;
}

int tqOpenTextFd(const char *path, int how, int *notRegular) {
    if (notRegular) *notRegular = 0;
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    int fd;
    {
        /* No wait for the writer of a FIFO, no terminal taken on. */
        const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        if (how == TQ_TEXT_AS_REAL_USER) {
            tqRealUserScope as;
            fd = open(path, flags);
        } else {
            fd = open(path, flags);
        }
    }
    if (fd < 0) return -1;
    if (tqRegularTextFd(fd, notRegular) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

FILE *tqTextStream(int fd, const char *path) {
    FILE *fp = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!fp) {
        int e = errno;
        if (fd >= 0) close(fd);
        errno = e;
        return nullptr;
    }
    tqTextName(fp, path);
    return fp;
}

FILE *tqOpenText(const char *path, int how, int *notRegular) {
    int fd = tqOpenTextFd(path, how, notRegular);
    if (fd < 0) return nullptr;
    return tqTextStream(fd, path);
}

void tqPrintNotRegular(const char *path, const char *tail) {
    if (tail)
        fprintf(stderr, "<%s> %s. %s.\n", path ? path : "", "is not a regular file", tail);
    else
        fprintf(stderr, "<%s> %s.\n", path ? path : "", "is not a regular file");
}

void tqTextName(FILE *fp, const char *path) {
    if (!fp) return;
    int saved = errno;
    try {
        if (!path) {
            names().erase(fp);
        } else {
            struct stat st;
            bool known = fileno(fp) >= 0 && fstat(fileno(fp), &st) == 0;
            names()[fp] = Named{path, known, known ? st.st_dev : 0, known ? st.st_ino : 0};
        }
    } catch (...) {
        /* without a name kept, the system's name is given */
    }
    errno = saved;
}

const char *tqTextNameOfFd(int fd, char *buf, size_t size) {
    if (!buf || size == 0) return "";
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = fd >= 0 ? readlink(link, buf, size - 1) : -1;
    if (n > 0) {
        buf[n] = '\0';
        return buf;
    }
    snprintf(buf, size, "descriptor %d", fd);
    return buf;
}

const char *tqTextNameOf(FILE *fp, char *buf, size_t size) {
    if (!buf || size == 0) return "";
    std::unordered_map<const FILE *, Named>::const_iterator it;
    try {
        it = names().find(fp);
    } catch (...) {
        return tqTextNameOfFd(fp ? fileno(fp) : -1, buf, size);
    }
    if (it != names().end()) {
        struct stat st;
        int fd = fileno(fp);
        const Named &n = it->second;
        bool same =
            fd < 0 ? !n.file : n.file && fstat(fd, &st) == 0 && st.st_dev == n.dev && st.st_ino == n.ino;
        if (same) {
            snprintf(buf, size, "%s", n.path.c_str());
            return buf;
        }
    }
    return tqTextNameOfFd(fp ? fileno(fp) : -1, buf, size);
}

namespace {

void adminMsg(bool once, const char *fmt, va_list ap) {
    int saved = errno;
    char msg[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(msg, sizeof msg, fmt, ap);
#pragma GCC diagnostic pop
    if (once) {
        /* Never freed: the texts told live as long as the process. */
        static auto *told = new (std::nothrow) std::unordered_set<std::string>;
        try {
            if (told && !told->insert(msg).second) {
                errno = saved;
                return;
            }
        } catch (...) {
            /* without room to remember it, the message is given again */
        }
    }
    if (getCurLogMask() & (1 << LOG_ERR))
        tq_syslog(LOG_ERR, "%s", msg);
    else
        fprintf(stderr, "%s\n", msg);
    errno = saved;
}

} // namespace

void tqAdminMsg(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    adminMsg(false, fmt, ap);
    va_end(ap);
}

void tqAdminMsgOnce(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    adminMsg(true, fmt, ap);
    va_end(ap);
}
