#include "base/lib/lib.nsscache.h"

#include <errno.h>
#include <fcntl.h>
#include <nss.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

/* The databases the commands look up and the daemon caches. */
const char *const kDatabases[] = {"passwd", "group", "hosts"};

/* A configuration is a few hundred bytes; a larger one is left alone. */
constexpr size_t kMaxConf = 64 * 1024;

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool readConf(const char *path, std::string *text) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    char buf[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text->size() + static_cast<size_t>(n) > kMaxConf) {
            ok = false;
            break;
        }
        if (n == 0) break;
        text->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

} // namespace

int nssServiceLine_(const char *text, size_t size, const char *db, char *line, size_t lineSize) {
    if (!text || !db || !line || lineSize == 0) return 0;
    size_t dbLen = strlen(db);
    int found = 0;
    const char *end = text + size;
    for (const char *p = text; p < end;) {
        const char *eol = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!eol) eol = end;
        const char *s = p;
        p = eol < end ? eol + 1 : end;
        while (s < eol && blank(*s))
            s++;
        const char *name = s;
        while (s < eol && !blank(*s) && *s != ':' && *s != '#')
            s++;
        /* A name in another case is not the database to the C library,
         * but whoever wrote it may have meant it: such a text is left to
         * the C library as a whole. */
        if (static_cast<size_t>(s - name) != dbLen || strncasecmp(name, db, dbLen) != 0) continue;
        if (++found > 1 || strncmp(name, db, dbLen) != 0) return 0;
        while (s < eol && blank(*s))
            s++;
        if (s == eol || *s != ':') return 0;
        s++;
        while (s < eol && blank(*s))
            s++;
        if (s < eol && *s == ':') return 0;
        const char *last = eol;
        while (last > s && blank(last[-1]))
            last--;
        size_t n = static_cast<size_t>(last - s);
        if (n == 0 || n >= lineSize || memchr(s, '#', n) || memchr(s, '\0', n)) return 0;
        memcpy(line, s, n);
        line[n] = '\0';
    }
    return found == 1 ? 1 : 0;
}

int skipAbsentNameCacheAt_(const char *socketPath, const char *confPath) {
    if (!socketPath || !confPath) return -1;
    struct stat st;
    /* Only a socket known to be absent: anything else may be a daemon. */
    if (lstat(socketPath, &st) == 0 || errno != ENOENT) return -1;
    std::string text;
    if (!readConf(confPath, &text)) return -1;
    int set = 0;
    for (const char *db : kDatabases) {
        char line[1024];
        if (nssServiceLine_(text.data(), text.size(), db, line, sizeof line) &&
            __nss_configure_lookup(db, line) == 0)
            set++;
    }
    return set;
}

void skipAbsentNameCache_(void) {
    static bool done = false;
    if (done) return;
    done = true;
    int saved = errno;
    (void)skipAbsentNameCacheAt_(TQ_NSCD_SOCKET, TQ_NSSWITCH_CONF);
    errno = saved;
}
