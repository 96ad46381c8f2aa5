/*
 * Reads logical lines from a stdio stream, a text in memory or a raw descriptor, and handles the
 * #include lines of configuration files. FileSrc, BufSrc and FdSrc offer logicalLine the same get,
 * name and toEnd, and each reader pairs one of them with static line storage. The D forms also
 * return blank lines, while the C forms loop until a line holds text. spliceLine and
 * getNextLineFilterInclude build on the stream readers. As the storage is static, these readers
 * suit one thread at a time.
 */
#include "base/lib/lib.lines.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.words.h"
#include "base/lib/keplib.h"
#include "base/lib/lib.lines.int.h"

namespace {

using namespace tqlines;

/* Each stream is read by one caller at a time: the per-character lock of
 * getc would cost more than the rest of the line assembly. */
struct FileSrc {
    FILE *fp;
    int get() { return getc_unlocked(fp); }
    const char *name(char *b, size_t n) { return tqTextNameOf(fp, b, n); }
    void toEnd() { fseek(fp, 0, SEEK_END); }
};

struct BufSrc {
    // Points to the caller's own pointer, so reading a line moves the caller's position along.
    char **buf;
    int get() { return getbufc(buf); }
    const char *name(char *b, size_t n) {
        snprintf(b, n, "%s", "(text in memory)");
        return b;
    }
    // Leaves the caller's pointer on the terminating NUL, where getbufc keeps returning -1.
    void toEnd() { *buf += strlen(*buf); }
};

/* Process-wide read-ahead of _getNextLine_.  No initialisers: being
 * zero-filled static storage, it is left alone until the first read. */
struct ReadAhead {
    char data[32768];
    // The unread bytes are data[pos] up to but not including data[fill]; pos equal to fill means
    // the buffer is empty.
    ssize_t pos, fill;
};
ReadAhead readAhead;

struct FdSrc {
    FILE *fp;
    int fd;
    const char *name(char *b, size_t n) { return tqTextNameOf(fp, b, n); }
    // Moving the descriptor is not enough: bytes already read ahead would still be handed out, so
    // the buffer is emptied too.
    void toEnd() {
        lseek(fd, 0, SEEK_END);
        readAhead.pos = readAhead.fill = 0;
    }
    int get() {
        if (readAhead.pos >= readAhead.fill) {
            ssize_t n = read(fd, readAhead.data, sizeof readAhead.data);
            // Emptied before the result is tested, so after end of file or a read error, which
            // look alike to the caller, the next call reads again.
            readAhead.pos = readAhead.fill = 0;
            if (n <= 0) return EOF;
            readAhead.fill = n;
        }
        // The unsigned conversion keeps a byte of 0xff apart from EOF.
        return static_cast<unsigned char>(readAhead.data[readAhead.pos++]);
    }
};

// Testing for the blank alone is enough, because logicalLine has turned the other white space into
// blanks. It returns a line of blanks as a single one.
bool hasNonBlank(const char *s) {
    for (; *s; s++)
        if (*s != ' ') return true;
    return false;
}

} // namespace

char *getNextLineD2_(FILE *fp, int *lineNum, int confFormat, char **rawLine, int keepRaw) {
    static LineBuf line, line2;
    if (!fp) return nullptr;
    FileSrc src{fp};
    /* The raw text is assembled only for a caller that takes it. */
    const bool wantRaw = keepRaw && rawLine;
    // The last argument makes a final line without a newline count in lineNum; the buffer and
    // descriptor readers pass false.
    char *l = logicalLine(src, lineNum, confFormat, line, wantRaw ? &line2 : nullptr, true);
    if (l && keepRaw && rawLine) *rawLine = line2.p;
    return l;
}

// Shares the storage of getNextLineD2_, as do getNextLineC_ and getNextLine_ above it: a call to
// one of the four overwrites the line returned by another.
char *getNextLineD_(FILE *fp, int *lineNum, int confFormat) {
    return getNextLineD2_(fp, lineNum, confFormat, nullptr, 0);
}

char *getNextLineC_(FILE *fp, int *lineNum, int confFormat) {
    char *l;
    while ((l = getNextLineD_(fp, lineNum, confFormat)) && !hasNonBlank(l)) {
    }
    return l;
}

char *getNextLine_(FILE *fp, int confFormat) {
    // The count runs on over calls and streams and is not handed to the caller.
    static int lineNum = 0;
    return getNextLineC_(fp, &lineNum, confFormat);
}

int getbufc(char **buf) {
    // The NUL is not stepped over, so repeated calls at the end stay there.
    if (!buf || !*buf || !**buf) return -1;
    return static_cast<unsigned char>(*(*buf)++);
}

char *getBufNextLineD_(char **buf, int *lineNum, int confFormat) {
    static LineBuf bufNextLine;
    if (!buf || !*buf) return nullptr;
    BufSrc src{buf};
    return logicalLine(src, lineNum, confFormat, bufNextLine, nullptr, false);
}

char *getBufNextLineC_(char **buf, int *lineNum, int confFormat) {
    char *l;
    while ((l = getBufNextLineD_(buf, lineNum, confFormat)) && !hasNonBlank(l)) {
    }
    return l;
}

// The descriptor's offset runs ahead of the lines returned, by whatever is still in the read-ahead
// buffer.
char *_getNextLine_(FILE *fp, int *lineNum, int confFormat) {
    static LineBuf line;
    if (!fp) return nullptr;
    FdSrc src{fp, fileno(fp)};
    return logicalLine(src, lineNum, confFormat, line, nullptr, false);
}

int checkLineFeed(const char *text) {
    if (!text) return 0;
    for (const char *p = strchr(text, '\\'); p; p = strchr(p + 1, '\\'))
        if (p[1] == '\r' || p[1] == '\0') return 1;
    return 0;
}

// A null path gives 0, an empty one 1.
int isRelativePath(const char *path) {
    return path && path[0] != '/' ? 1 : 0;
}

// The result lives in static storage that the next call frees, so a caller must copy what it wants
// to keep.
char *spliceLine(char *line, FILE *fp, int *lineNum) {
    static char *joined = nullptr;
    static size_t cap = 0;
    free(joined);
    cap = 4096;
    joined = static_cast<char *>(calloc(cap, 1));
    if (!joined) {
        cap = 0;
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    size_t len = 0;
    const char *p = line ? line : "";
    for (;;) {
        char c = *p;
        if (c == '\\' && (p[1] == '\r' || p[1] == '\0')) {
            /* The rest of this line is done with; the next read may free it. */
            char *next = getNextLineC_(fp, lineNum, 0);
            // At the end of the file the trailing backslash is dropped and the text so far is
            // returned.
            if (!next) break;
            c = ' ';
            p = next;
        } else if (c == '\0') {
            break;
        } else {
            p++;
        }
        // One byte is kept back for the final NUL, so the first growth comes at 4095 characters.
        if (len + 1 >= cap) {
            /* Continuation lines are joined up to the bound of one line. */
            if (cap * 2 > TQ_TEXT_LINE_MAX) {
                char name[4096];
                tqAdminMsg("Line %d of file <%s> is longer than %lu bytes; the file is read no further.",
                           lineNum ? *lineNum : 0, tqTextNameOf(fp, name, sizeof name),
                           (unsigned long)(TQ_TEXT_LINE_MAX - 1));
                fseek(fp, 0, SEEK_END);
                break;
            }
            char *np = static_cast<char *>(realloc(joined, cap * 2));
            if (!np) break;
            memset(np + cap, 0, cap);
            joined = np;
            cap *= 2;
        }
        joined[len++] = c;
    }
    joined[len] = '\0';
    return joined;
}

char *getNextLineFilterInclude(FILE *fp, int *lineNum, int, const char *fname, int *isIncluded,
                               int *hasError) {
    static const char fn[] = "getNextLineFilterInclude()";
    for (;;) {
        char *l = getNextLineC_(fp, lineNum, 0);
        if (!l) return nullptr;
        char *s = spliceLine(l, fp, lineNum);
        if (!s) return nullptr;
        while (isWs(static_cast<unsigned char>(*s)))
            s++;
        if (!*s) continue;
        if (*s != '#') {
            // Lines read with confFormat 0 still carry their comments, so a trailing one is cut
            // off here.
            char *hash = zfc_strchr(s, '#');
            if (hash) *hash = '\0';
            return s;
        }
        // A line starting with '#' is either a plain comment, passed over silently, or an
        // #include, which is logged. Both lead to the next round of the loop.
        char *cursor = s;
        char *word = getNextWord_(&cursor);
        if (word && strcasecmp(word, "#include") == 0) {
            int n = lineNum ? *lineNum : 0;
            if (isIncluded && *isIncluded == 1)
                tq_syslog(LOG_ERR,
                          "%s: %s around line %d: Cannot use #include syntax in a file that is already "
                          "included in configuration. #include line ignored.",
                          fn, fname ? fname : "", n);
            else
                tq_syslog(LOG_ERR,
                          "%s: %s around line %d: All configuration #include lines must come before any "
                          "sections in the configuration file. #include line ignored.",
                          fn, fname ? fname : "", n);
            // Only ever set here, not cleared, so one flag can collect errors over many calls.
            if (hasError) *hasError = 1;
        }
    }
}

// The cursor moves only on success, to just after the closing quote.
int getIncludeFileName(char **cursor, char *fileName, const char *fname, int lineNum) {
    static const char fn[] = "getIncludeFileName()";
    if (!fname) fname = "";
    if (!cursor || !*cursor || !fileName) return 0;
    char *sp = *cursor;
    while (isWs(static_cast<unsigned char>(*sp)))
        sp++;
    if (!*sp) {
        tq_syslog(LOG_ERR,
                  "%s: %s around line %d: There is nothing after #include. Specify a valid absolute file "
                  "path enclosed by double quotes. #include line ignored.",
                  fn, fname, lineNum);
        return 0;
    }
    const char *quoteText =
        "%s: %s around line %d: File path must be enclosed by double quotes. #include line ignored.";
    if (*sp != '"') {
        tq_syslog(LOG_ERR, quoteText, fn, fname, lineNum);
        return 0;
    }
    if (checkLineFeed(sp)) {
        tq_syslog(LOG_ERR,
                  "%s: %s around line %d: Include file path cannot contain a line feed character "
                  "(\"\\\"). #include line ignored.",
                  fn, fname, lineNum);
        return 0;
    }
    char *open = sp;
    // The closing quote is searched backwards from the comment or the end of the text. For
    // "/etc/a.conf" followed by blanks and # note, last steps back over the blanks to the quote,
    // and n is 11.
    char *end = zfc_strchr(open + 1, '#');
    if (!end) end = open + strlen(open);
    char *last = end - 1;
    while (last > open && isWs(static_cast<unsigned char>(*last)))
        last--;
    // last equal to open means that the opening quote is the only one.
    if (last == open || *last != '"') {
        tq_syslog(LOG_ERR, quoteText, fn, fname, lineNum);
        return 0;
    }
    size_t n = static_cast<size_t>(last - open - 1);
    // 4095 bytes and the NUL just fill the caller's 4096. An empty pair of quotes passes with n 0
    // and is refused later by checkFilePathAndPermission.
    if (n > 4095) {
        tq_syslog(LOG_ERR,
                  "%s: %s(%d): The file path cannot be longer that 4096 characters. #include line ignored.",
                  fn, fname, lineNum);
        return 0;
    }
    memcpy(fileName, open + 1, n);
    fileName[n] = '\0';
    *cursor = last + 1;
    return 1;
}

int checkFilePathAndPermission(const char *fname, const char *path, int lineNum) {
    static const char fn[] = "checkFilePathAndPermission()";
    if (!fname) fname = "";
    if (!path || !*path) {
        tq_syslog(LOG_ERR,
                  "%s: %s around line %d: You must specify a valid absolute file path enclosed by double "
                  "quotes. #include line ignored.",
                  fn, fname, lineNum);
        return -1;
    }
    struct stat st;
    // The relative test comes first, so stat never depends on the current directory. stat follows
    // links, which is why a link to a regular file is accepted below.
    if (isRelativePath(path) || stat(path, &st) < 0) {
        tq_syslog(LOG_ERR,
                  "%s: %s around line %d: File path <%s> is not valid or does not exist. Specify a valid "
                  "absolute file path enclosed by double quotes. #include line ignored.",
                  fn, fname, lineNum, path);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        tq_syslog(LOG_ERR,
                  "%s: %s around line %d: Include file <%s> is not a regular file or a link to regular file. "
                  "Specify a valid absolute file path enclosed by double quotes. #include line ignored.",
                  fn, fname, lineNum, path);
        return -1;
    }
    return 0;
}
