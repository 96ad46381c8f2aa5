/*
 * Delivers a file's bytes one at a time or in blocks from a buffer filled by read on the stream's
 * descriptor; stdio's own buffer is not used. take and peek are the byte level: they refill when
 * the buffer is used up and tell the end of the file from the end of the region. _getNextLine3_
 * wraps take in a source object for the shared line parser, and getNextWord3_ calls both directly.
 * read3_ works on the same buffer but refills it itself, so the three readers can be mixed on one
 * handler.
 */
#include "base/lib/lib.region.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.int.h"

namespace {

constexpr int kDefaultBuf = 32768;

// The two ends are kept apart because callers set *eof only for the end of the file.
enum class Took { Byte, FileEnd, RegionEnd };

/* Refills a used-up buffer, stepping over zero padding; false at the end
 * of the file. */
bool refill(filehandler *fh) {
    int fd = fileno(fh->fp);
    for (;;) {
        memset(fh->buf, 0, (size_t)fh->bufsize);
        ssize_t n = read(fd, fh->buf, (size_t)fh->bufsize);
        if (n <= 0) {
            fh->pos = fh->length = 0;
            return false;
        }
        int len = (int)n;
        while (len > 0 && fh->buf[len - 1] == '\0')
            len--;
        if (len == 0) {
            // A block of nothing but zeros still counts as consumed, and reading goes on with the
            // next one.
            fh->offset += (int)n;
            continue;
        }
        fh->length = len;
        fh->pos = 0;
        while (fh->pos < fh->length && fh->buf[fh->pos] == '\0') {
            fh->pos++;
            fh->offset++;
        }
        return true;
    }
}

// The region test compares with offset, which starts at 0 at opening whatever spos is: an epos of
// 10 delivers the bytes at offsets 0 to 9. Bytes come out as unsigned char, so 0xFF is 255 and
// cannot pass for EOF.
Took take(filehandler *fh, int *c) {
    if (fh->pos >= fh->length && !refill(fh)) return Took::FileEnd;
    if (fh->epos >= 1 && (int64_t)fh->offset + 1 > fh->epos) return Took::RegionEnd;
    *c = (unsigned char)fh->buf[fh->pos++];
    fh->offset++;
    return Took::Byte;
}

/* Without consuming: the same result as take would give. */
Took peek(filehandler *fh, int *c) {
    if (fh->pos >= fh->length && !refill(fh)) return Took::FileEnd;
    if (fh->epos >= 1 && (int64_t)fh->offset + 1 > fh->epos) return Took::RegionEnd;
    *c = (unsigned char)fh->buf[fh->pos];
    return Took::Byte;
}

struct HandlerSrc {
    filehandler *fh;
    // Remembers why get gave EOF; _getNextLine3_ reads it after the parser returns.
    Took last = Took::Byte;
    int get() {
        int c = 0;
        last = take(fh, &c);
        return last == Took::Byte ? c : EOF;
    }
    const char *name(char *, size_t) { return fh->path; }
    // Dropping the buffer along with the seek makes the next take refill and meet the end of the
    // file.
    void toEnd() {
        lseek(fileno(fh->fp), 0, SEEK_END);
        fh->pos = fh->length = 0;
        last = Took::FileEnd;
    }
};

} // namespace

struct filehandler *_openfile_(const char *path, const char *mode, int bufsize, int64_t spos, int64_t epos) {
    if (path == nullptr || mode == nullptr || bufsize < 0) return nullptr;
    filehandler *fh = (filehandler *)calloc(1, sizeof *fh);
    if (fh == nullptr) return nullptr;
    fh->bufsize = bufsize == 0 ? kDefaultBuf : bufsize;
    fh->fp = fopen(path, mode);
    fh->path = strdup(path);
    fh->buf = (char *)calloc(1, (size_t)fh->bufsize);
    // One failure path serves all cases: calloc left the unset members null, and _closefile_ copes
    // with those.
    if (fh->fp == nullptr || fh->path == nullptr || fh->buf == nullptr ||
        (spos > 0 && lseek(fileno(fh->fp), (off_t)spos, SEEK_SET) < 0)) {
        _closefile_(fh);
        return nullptr;
    }
    fh->spos = spos;
    fh->epos = epos;
    return fh;
}

void _closefile_(struct filehandler *fh) {
    if (fh == nullptr) return;
    if (fh->fp) fclose(fh->fp);
    free(fh->buf);
    free(fh->path);
    free(fh->linebuf);
    free(fh);
}

char *_getNextLine3_(struct filehandler *fh, int *lineNum, int confFormat, int *eof) {
    tqerrno = 0;
    if (fh == nullptr) return nullptr;
    tqlines::LineBuf line;
    // The line storage is lent to the parser and taken back afterwards with whatever pointer and
    // capacity it then has, so the handler keeps owning it.
    line.p = fh->linebuf;
    line.cap = fh->linebuf ? (size_t)fh->linesize : 0;
    HandlerSrc src{fh};
    char *l = tqlines::logicalLine(src, lineNum, confFormat, line, nullptr, false);
    fh->linebuf = line.p;
    fh->linesize = (int)line.cap;
    if (l == nullptr && src.last == Took::FileEnd && eof) *eof = 1;
    return l;
}

// A size of 4 turns "abcdef" into "abc" and then "def". Blanks ahead of a word are skipped, and
// newlines crossed on the way are counted in *lineNum.
char *getNextWord3_(struct filehandler *fh, char *buf, int size, int *lineNum, int *eof) {
    if (eof) *eof = 0;
    if (fh == nullptr || buf == nullptr || lineNum == nullptr || size < 2) return nullptr;
    int c = 0;
    Took t;
    for (;;) {
        t = take(fh, &c);
        if (t != Took::Byte) break;
        if (c == '\n')
            (*lineNum)++;
        else if (c != ' ' && c != '\t')
            break;
    }
    if (t != Took::Byte) {
        if (t == Took::FileEnd && eof) *eof = 1;
        return nullptr;
    }
    int n = 0;
    buf[n++] = (char)c;
    while (n < size - 1) {
        // Looking first ends the word at either end without losing it; the next call then reports
        // that end.
        if (peek(fh, &c) != Took::Byte) break;
        take(fh, &c);
        if (c == ' ' || c == '\t' || c == '\n') {
            if (c == '\n') (*lineNum)++;
            break;
        }
        buf[n++] = (char)c;
    }
    buf[n] = '\0';
    return buf;
}

int read3_(struct filehandler *fh, char *buf, int n, int *lineNum, int *eof) {
    if (eof) *eof = 0;
    if (buf == nullptr || n <= 0 || fh == nullptr || lineNum == nullptr) return -1;
    int fd = fileno(fh->fp);
    int copied = 0;
    while (copied < n) {
        if (fh->pos >= fh->length) {
            // Refills without refill, which would strip the zero bytes a raw copy has to keep.
            memset(fh->buf, 0, (size_t)fh->bufsize);
            ssize_t got = read(fd, fh->buf, (size_t)fh->bufsize);
            if (got <= 0) break;
            fh->pos = 0;
            fh->length = (int)got;
        }
        // With 10 bytes wanted and 4 left in the buffer, this copies 4, refills and copies up to 6
        // more.
        int chunk = std::min(n - copied, fh->length - fh->pos);
        for (int i = 0; i < chunk; i++)
            if (fh->buf[fh->pos + i] == '\n') (*lineNum)++;
        memcpy(buf + copied, fh->buf + fh->pos, (size_t)chunk);
        copied += chunk;
        fh->pos += chunk;
        fh->offset += chunk;
    }
    // A short copy returns its count and leaves *eof at 0; the end shows on the call that copies
    // nothing.
    if (copied == 0) {
        fh->pos = fh->length = 0;
        if (eof) *eof = 1;
    }
    return copied;
}
