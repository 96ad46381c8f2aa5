/* The logical-line assembly that every line reader shares, over any byte
 * source: a Src has int get() returning a byte value or EOF. */
#ifndef TQ_LINES_INT_H
#define TQ_LINES_INT_H

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.textfile.h"

namespace tqlines {

/* A line starts in a small buffer that doubles as the line grows:
 * configuration lines are short, calloc clears (and so writes) the whole
 * start size, and a long line costs a few copies, not one per step. */
constexpr size_t kLineStart = 512;

inline bool isWs(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* Line storage of one reader, emptied at every call.  The storage is kept
 * from line to line (a file is read a line at a time, and taking it anew
 * for each line was most of the cost of reading a configuration file);
 * only a buffer that an unusually long line made large is given back. */
struct LineBuf {
    char *p = nullptr;
    size_t len = 0, cap = 0;
    bool over = false; /* the line's text is longer than keep */
    /* The longest text kept.  skipLong: a longer line is read on to its
     * end without being kept (over tells it), rather than ending the
     * reading of its file; blanks past keep do not count, as a line's
     * trailing blanks are dropped. */
    size_t keep = TQ_TEXT_LINE_MAX - 1;
    bool skipLong = false;
    bool reset() {
        len = 0;
        over = false;
        if (p != nullptr && cap <= 16 * kLineStart) {
            p[0] = '\0';
            return true;
        }
        free(p);
        p = static_cast<char *>(calloc(kLineStart, 1));
        cap = p ? kLineStart : 0;
        return p != nullptr;
    }
    /* The text is ended by end(), not at each character: a character
     * costs a compare and a store. */
    bool push(char c) {
        if (len >= keep) {
            if (!skipLong) {
                over = true;
                return false;
            }
            if (c != ' ') over = true;
            return true;
        }
        if (len + 1 >= cap && !grow()) return false;
        p[len++] = c;
        return true;
    }
    void end() {
        if (p) p[len] = '\0';
    }
    bool grow() {
        size_t more = cap < kLineStart ? kLineStart : cap;
        char *np = cap <= SIZE_MAX / 2 ? static_cast<char *>(realloc(p, cap + more)) : nullptr;
        if (!np) return false;
        memset(np + cap, 0, more);
        p = np;
        cap += more;
        return true;
    }
};

inline void count(int *lineNum) {
    if (lineNum) (*lineNum)++;
}

/* A line that reached the bound: the file is read no further (a file
 * that holds such a line is none that the reader was meant for), and
 * null is returned with tqerrno TQE_FILE_SYS and errno EFBIG. */
template <typename Src> char *lineTooLong(Src &src, int *lineNum) {
    char name[4096];
    tqAdminMsg("Line %d of file <%s> is longer than %lu bytes; the file is read no further.",
               lineNum ? *lineNum + 1 : 1, src.name(name, sizeof name),
               (unsigned long)(TQ_TEXT_LINE_MAX - 1));
    src.toEnd();
    tqerrno = TQE_FILE_SYS;
    errno = EFBIG;
    return nullptr;
}

/* A comment longer than a line may be is skipped like any other, and
 * said. */
template <typename Src> void longComment(Src &src, int at, size_t keep) {
    char name[4096];
    tqAdminMsgOnce("Line %d of file <%s> holds a comment longer than %lu bytes; the comment is skipped.", at,
                   src.name(name, sizeof name), (unsigned long)keep);
}

/* One logical line from src into line (and the raw text into raw when
 * given).  countLast: a last line without newline is counted too.  A line
 * longer than line.keep ends the reading of the file, or, with
 * line.skipLong, comes back empty with line.over set.  A
 * Src also has name(buf, size), the name of what it reads, and toEnd(),
 * which makes every later get() return EOF. */
template <typename Src>
char *logicalLine(Src &src, int *lineNum, int confFormat, LineBuf &line, LineBuf *raw, bool countLast) {
    if (!line.reset() || (raw && !raw->reset())) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    tqerrno = TQE_NO_ERR;
    bool quoted = false, taken = false, atEnd = false;
    auto keepRaw = [&](int c) {
        if (raw) raw->push(static_cast<char>(c));
    };
    for (;;) {
        int c = src.get();
        if (c == EOF) {
            atEnd = true;
            break;
        }
        taken = true;
        if (c == '\n') {
            count(lineNum);
            break;
        }
        bool stored = true;
        if (c == '"') {
            quoted = !quoted;
            stored = line.push('"');
            keepRaw(c);
        } else if (confFormat && c == '#' && !quoted) {
            const int at = lineNum ? *lineNum + 1 : 1;
            size_t length = 1;
            for (;;) {
                int d = src.get();
                if (d == EOF) {
                    atEnd = true;
                    break;
                }
                if (d == '\n') {
                    count(lineNum);
                    break;
                }
                length++;
            }
            /* Nothing of it is kept, but a comment that long is no note: a
             * file whose lines lost their ends, say, reads as one. */
            if (length > line.keep) longComment(src, at, line.keep);
            break;
        } else if (confFormat && c == '\\') {
            int d = src.get();
            if (d == EOF) {
                keepRaw(c);
                atEnd = true;
                break;
            }
            if (d == '\n') {
                count(lineNum);
                stored = line.push(' ');
                keepRaw(d);
            } else if (isWs(d)) {
                stored = line.push(' ');
                keepRaw(d);
            } else {
                stored = line.push('\\') && line.push(static_cast<char>(d));
                keepRaw(c);
                keepRaw(d);
            }
        } else {
            stored = line.push(isWs(c) ? ' ' : static_cast<char>(c));
            keepRaw(c);
        }
        if (!stored) break;
    }
    line.end();
    if (raw) raw->end();
    if (line.over && line.skipLong) {
        /* read to its end; the caller tells why it is not taken */
        line.len = 0;
        line.p[0] = '\0';
        if (atEnd && countLast) count(lineNum);
        return line.p;
    }
    if (line.over || (raw && raw->over)) return lineTooLong(src, lineNum);
    if (atEnd && !taken) return nullptr;
    if (atEnd && countLast) count(lineNum);
    size_t n = line.len;
    while (n > 0 && line.p[n - 1] == ' ')
        n--;
    if (n == 0 && line.len > 0) n = 1;
    line.p[n] = '\0';
    line.len = n;
    return line.p;
}

} // namespace tqlines

#endif
