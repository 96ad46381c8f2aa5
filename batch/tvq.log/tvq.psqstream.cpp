/* The analytics service's event stream (see tvq.psqstream.h). */
#include "batch/tvq.log/tvq.psqstream.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>

#include <curl/curl.h>

#include <string>

#include "base/lib/lib.channel.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.log/tvq.evfiles.int.h"
#include "batch/tvq.jsend/tvq.vistrel.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"

// Reads event records from an HTTP service as a stream of text lines. A request body goes out over
// a channel or through libcurl, or a hook supplies the block instead; the reply body is kept as
// the current block and cut into lines, with a new block fetched when it runs out. A scroll id
// found in the lines is put into the next request so the service continues where it stopped.
// Block, cursor, scroll id and record are process-wide, so there is one stream at a time and
// returned data lasts only until a later call.
char *vistrelReq = nullptr;
char httpHeader[PSQ_HTTP_HEADER_LEN] = "";
// Content-Length follows the header text directly, so a non-empty httpHeader has to end with its
// own line end.
const char httpTmpl[] = "%sContent-Length: %d\r\n\r\n%s";
int vistrelFd = -1;
int debugpsq = 0;
// When set and not empty, requests go through libcurl and the channel number is not used.
char *vistrelUrl = nullptr;
// When set, it replaces both ways of fetching. Its block must come from malloc or a relative,
// because dropBlock frees it.
char *(*psqGetDataFunc)(int *size, const char *scrollId) = nullptr;

namespace {

constexpr size_t kPiece = 4096;
/* A reply head larger than this is no reply of the service. */
constexpr size_t kMaxHead = 65536;

/* Header lines whose values are never echoed. */
bool isCredentialLine(const std::string &line) {
    // The colon is part of each name, so a longer header name that merely starts alike does not
    // match. Case is ignored, as header names have none.
    static const char *const kNames[] = {"Authorization:", "Proxy-Authorization:", "Cookie:", "Set-Cookie:"};
    for (const char *name : kNames)
        if (strncasecmp(line.c_str(), name, strlen(name)) == 0) return true;
    return false;
}

/* text with the values of credential header lines replaced by "***"; only
 * the head (up to the first blank line) is looked at. */
std::string masked(const char *text, size_t len) {
    std::string in(text, len), out;
    size_t pos = 0;
    while (pos < in.size()) {
        size_t eol = in.find("\r\n", pos);
        std::string line = in.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        if (line.empty()) {
            // The blank line and all after it are copied unchanged: "Cookie: a=b", a blank line
            // and "body" become "Cookie: ***", the blank line and "body".
            out += in.substr(pos);
            break;
        }
        if (isCredentialLine(line))
            out += line.substr(0, line.find(':') + 1) + " ***";
        else
            out += line;
        if (eol == std::string::npos) break;
        out += "\r\n";
        pos = eol + 2;
    }
    return out;
}

void echo(const char *text, size_t len) {
    std::string m = masked(text, len);
    fwrite(m.data(), 1, m.size(), stderr);
}

/* One receive, bounded by the batch receive time-out when there is one:
 * the byte count, 0 when the peer closed, -1 on failure or time-out. */
ssize_t receive(int s, char *buf, size_t len) {
    if (s < 0) return -1;
    // The time-out is in seconds and poll takes milliseconds. With 0 or less there is no poll, and
    // recv waits as long as the socket does. An interrupted poll starts again with the full time.
    if (_tvq_recvtimeout > 0) {
        struct pollfd p = {s, POLLIN, 0};
        int r;
        do
            r = poll(&p, 1, _tvq_recvtimeout * 1000);
        while (r < 0 && errno == EINTR);
        if (r <= 0) return -1;
    }
    ssize_t n;
    do
        n = recv(s, buf, len, 0);
    while (n < 0 && errno == EINTR);
    return n;
}

/* The HTTP reply head of a block.  bodyAt is the offset of the body in the
 * received text; contentLength its announced length. */
struct ReplyHead {
    // Set from the status line alone, so it is valid even when parsed is false; bodyAt and
    // contentLength count only when parsed is true.
    bool ok = false;         /* status 200 */
    bool closeAsked = false; /* "Connection:" ... "Close" ... "\r\n" */
    bool parsed = false;     /* Content-Length and the end of the head found */
    size_t bodyAt = 0;
    size_t contentLength = 0;
};

// Can be called on an incomplete head and is called again as more arrives. For "HTTP/1.1 200 OK",
// "Content-Length: 5" and a blank line, the head ends at offset 34, so bodyAt is 38 and
// contentLength 5.
ReplyHead parseHead(const std::string &text) {
    ReplyHead h;
    size_t end = text.find("\r\n\r\n");
    // The end + 2 keeps the line end of the last header, which the Content-Length check below
    // needs when that header comes last.
    std::string head = text.substr(0, end == std::string::npos ? text.size() : end + 2);
    size_t blank = head.find(' ');
    h.ok = blank != std::string::npos && head.compare(blank + 1, 3, "200") == 0;
    size_t conn = head.find("Connection:");
    if (conn != std::string::npos) {
        size_t close = head.find("Close", conn);
        h.closeAsked = close != std::string::npos && head.find("\r\n", close) != std::string::npos;
    }
    size_t cl = head.find("Content-Length:");
    if (end == std::string::npos || cl == std::string::npos) return h;
    const char *v = head.c_str() + cl + strlen("Content-Length:");
    while (*v == ' ' || *v == '\t')
        v++;
    char *stop = nullptr;
    errno = 0;
    unsigned long long n = strtoull(v, &stop, 10);
    /* blanks may follow a field value before its line end */
    const char *lineEnd = stop;
    while (*lineEnd == ' ' || *lineEnd == '\t')
        lineEnd++;
    // The digit test is needed because strtoull accepts a minus sign and would turn -5 into a huge
    // number, and would skip a line end to find digits. errno catches a value too large for the
    // type.
    if (*v < '0' || *v > '9' || errno != 0 || strncmp(lineEnd, "\r\n", 2) != 0 || n > PSQ_MAX_BODY) return h;
    h.parsed = true;
    h.bodyAt = end + 4;
    h.contentLength = static_cast<size_t>(n);
    return h;
}

/* Reads one reply from channel ch; chp, when given, is closed and set to
 * -1 when a refused reply asks for it. */
char *readBlock(const char *fn, int ch, int *chp, int *size) {
    // Gathers the head, checks it, then copies exactly the announced body into a NUL-terminated
    // buffer the caller frees. Null means a refused or unreadable reply or no memory. *size
    // receives the buffer's capacity and not the body's length.
    size_t cap = kPiece;
    char *buf = static_cast<char *>(calloc(cap, 1));
    if (buf == nullptr) {
        tq_syslog(LOG_ERR, "%s calloc fail!", fn);
        return nullptr;
    }
    if (size) *size = static_cast<int>(cap);
    /* The head is text; storage that runs out for it fails the read. */
    return tq_onNoMemory(
        [&]() -> char * {
            int s = chanSock_(ch);
            char piece[kPiece];
            /* The head is gathered until its blank line, however the peer splits
             * it; the body then goes straight into buf. */
            std::string head;
            ReplyHead h;
            size_t bodyLen = 0;
            bool gotAny = false, inBody = false;
            while (!inBody || bodyLen < h.contentLength) {
                ssize_t n = receive(s, piece, sizeof piece);
                if (n <= 0) {
                    // A peer that closes before sending a single byte ends the whole process, not
                    // just this read.
                    if (!gotAny && n == 0) {
                        tq_syslog(LOG_ERR, "%s the connection is closed by Vistrel", fn);
                        exit(-1);
                    }
                    // A failed or timed-out receive before the first byte leads to an empty string
                    // and not to null; fetch then finds no line in it and ends the stream.
                    if (!gotAny) break; /* an empty body */
                    if (!inBody) {
                        /* The peer stopped inside the head. */
                        h = parseHead(head);
                        if (!h.ok) goto refused;
                        tq_syslog(LOG_ERR, "%s parse http fail!", fn);
                        free(buf);
                        return nullptr;
                    }
                    break;
                }
                gotAny = true;
                if (debugpsq) echo(piece, static_cast<size_t>(n));
                const char *data = piece;
                size_t len = static_cast<size_t>(n);
                if (!inBody) {
                    head.append(piece, len);
                    h = parseHead(head);
                    if (head.find("\r\n\r\n") == std::string::npos) {
                        if (head.size() <= kMaxHead) continue;
                        if (!h.ok) goto refused;
                        tq_syslog(LOG_ERR, "%s parse http fail!", fn);
                        free(buf);
                        return nullptr;
                    }
                    if (!h.ok) goto refused;
                    if (!h.parsed) {
                        tq_syslog(LOG_ERR, "%s parse http fail!", fn);
                        free(buf);
                        return nullptr;
                    }
                    inBody = true;
                    // The last piece of the head may already carry body bytes. data points into
                    // head, which is not changed again once inBody is set, so the pointer stays
                    // good for the copy below.
                    data = head.data() + h.bodyAt;
                    len = head.size() - h.bodyAt;
                }
                // Bytes past the announced length are dropped: with 10 announced and 8 stored, a
                // piece of 6 adds 2. This keeps bodyLen at or below contentLength, so the
                // subtraction cannot wrap.
                if (len > h.contentLength - bodyLen) len = h.contentLength - bodyLen;
                // The extra 1 reserves room for the closing NUL. A body of 4095 bytes fits the
                // first 4096; one of 5000 grows the buffer to 8192.
                while (bodyLen + len + 1 > cap) {
                    char *grown = static_cast<char *>(realloc(buf, cap + kPiece));
                    // After a failed realloc the old buffer still exists and has to be freed.
                    if (grown == nullptr) {
                        tq_syslog(LOG_ERR, "%s realloc fail!", fn);
                        free(buf);
                        return nullptr;
                    }
                    buf = grown;
                    cap += kPiece;
                    if (size) *size = static_cast<int>(cap);
                }
                memcpy(buf + bodyLen, data, len);
                bodyLen += len;
            }
            if (debugpsq) fputc('\n', stderr);
            buf[bodyLen] = '\0';
            return buf;

        refused:
            // Only readBlockFromPSQ_ passes chp, so through readBlockFromPSQ the channel stays
            // open even when the reply asks for closing.
            if (chp != nullptr && h.closeAsked) {
                chanClose_(ch);
                *chp = -1;
            }
            free(buf);
            return nullptr;
        },
        [&]() -> char * {
            tq_syslog(LOG_ERR, "%s malloc fail!", fn);
            // buf is captured by reference, so this frees the current buffer even after it has
            // grown.
            free(buf);
            return nullptr;
        });
}

size_t collect(char *data, size_t one, size_t count, void *user) {
    std::string *body = static_cast<std::string *>(user);
    size_t n = one * count;
    // Returning fewer bytes than were handed over makes libcurl stop with an error, so curlBlock
    // returns null and no cut-off body gets through.
    if (body->size() + n > PSQ_MAX_BODY) return 0; /* ends the transfer */
    body->append(data, n);
    if (debugpsq) fwrite(data, 1, n, stderr);
    return n;
}

/* The block for body from vistrelUrl, through libcurl. */
char *curlBlock(const char *fn, const char *body, int *size) {
    std::string method = "POST";
    struct curl_slist *headers = nullptr;
    {
        std::string head(httpHeader);
        size_t pos = head.find("\r\n");
        size_t blank = head.find(' ');
        // The first word of httpHeader is the method; the rest of that first line is not used,
        // since the address comes from vistrelUrl. Without a blank in the first line the method
        // stays POST.
        if (blank != std::string::npos && blank < pos) method = head.substr(0, blank);
        while (pos != std::string::npos && pos + 2 < head.size()) {
            size_t start = pos + 2;
            pos = head.find("\r\n", start);
            std::string line = head.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
            // Content-Length is left to libcurl, which derives it from the size set below; passing
            // it on too could send a second, different one.
            if (line.empty() || strncasecmp(line.c_str(), "Content-Length:", 15) == 0) continue;
            struct curl_slist *more = curl_slist_append(headers, line.c_str());
            // On failure the list built so far is untouched and still ours to free.
            if (more == nullptr) {
                curl_slist_free_all(headers);
                return nullptr;
            }
            headers = more;
        }
    }
    CURL *curl = tvqCurlOpen(vistrelUrl, "http,https");
    if (curl == nullptr) {
        curl_slist_free_all(headers);
        return nullptr;
    }
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    // libcurl keeps only the pointer, so body must stay valid until the transfer is over. The same
    // holds for the header list, which is freed after curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(strlen(body)));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    if (debugpsq) {
        std::string shown =
            std::string(httpHeader) + "Content-Length: " + std::to_string(strlen(body)) + "\r\n\r\n" + body;
        echo(shown.data(), shown.size());
        fputc('\n', stderr);
    }
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (debugpsq) fputc('\n', stderr);
    if (rc == CURLE_GOT_NOTHING) {
        tq_syslog(LOG_ERR, "%s the connection is closed by Vistrel", fn);
        exit(-1);
    }
    if (rc != CURLE_OK) {
        tq_syslog(LOG_ERR, "%s: %s", fn, curl_easy_strerror(rc));
        return nullptr;
    }
    if (status != 200) return nullptr;
    // The capacity is always larger than the reply: 0 bytes give 4096 and 4096 give 8192. The
    // zeros from calloc therefore end the text without a separate step.
    size_t cap = (reply.size() / kPiece + 1) * kPiece;
    char *buf = static_cast<char *>(calloc(cap, 1));
    if (buf == nullptr) {
        tq_syslog(LOG_ERR, "%s calloc fail!", fn);
        return nullptr;
    }
    memcpy(buf, reply.data(), reply.size());
    if (size) *size = static_cast<int>(cap);
    return buf;
}

/* The line stream. */
char *block = nullptr;
// Points into block, so the two are always dropped together.
char *cursor = nullptr;
// Null until the service sends an id, which makes the first request go out as vistrelReq stands.
// It outlives the blocks, because the next request needs it after the old block is gone.
char *scrollId = nullptr;

void dropBlock() {
    free(block);
    block = nullptr;
    cursor = nullptr;
}

/* The next line of a fresh block; false (no block kept) when no block came
 * or it holds no line: a service that answers with nothing has no more to
 * send, and asking again would never end. */
bool fetch(int ch, char **line) {
    // The old block is freed before the new one is requested, so lines handed out earlier are
    // invalid from here on, even if the fetch fails.
    dropBlock();
    int size = 0;
    block = getBlockFromPSQ(ch, &size, scrollId);
    if (block == nullptr) return false;
    cursor = block;
    int lineNum = 0;
    *line = getBufNextLineC_(&cursor, &lineNum, 0);
    if (*line == nullptr) dropBlock();
    return *line != nullptr;
}

struct logRec *streamRecord = nullptr;

} // namespace

// Inserts the id as the first member of the second object in vistrelReq: {"scroll":{"size":5}}
// with id ab gets "scroll_id": "ab", in front of "size". Null when there is no second brace. The
// result belongs to this function and lasts until the next successful call.
char *inScroll_id(const char *id) {
    static char *result = nullptr;
    if (id == nullptr || vistrelReq == nullptr) return nullptr;
    const char *first = strchr(vistrelReq, '{');
    const char *second = first ? strchr(first + 1, '{') : nullptr;
    if (second == nullptr) return nullptr;
    std::string text(vistrelReq, static_cast<size_t>(second - vistrelReq) + 1);
    text += "\n\t\t\"scroll_id\":\t\"";
    /* The id comes from the service: escaped, so that it stays one JSON
     * string whatever it holds. */
    for (const char *c = id; *c; c++) {
        unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
            text += '\\';
            text += *c;
        } else if (u < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", u);
            text += esc;
        } else {
            text += *c;
        }
    }
    text += "\",";
    text += second + 1;
    char *copy = strdup(text.c_str());
    if (copy == nullptr) return nullptr;
    // Freed only after the copy exists, so a failed strdup leaves the previous result in place.
    free(result);
    result = copy;
    return result;
}

char *getBlockFromPSQ(int ch, int *size, const char *id) {
    static const char fn[] = "getBlockFromPSQ";
    if (psqGetDataFunc != nullptr) return psqGetDataFunc(size, id);
    const char *body = vistrelReq ? vistrelReq : "";
    if (id != nullptr) {
        body = inScroll_id(id);
        if (body == nullptr) return nullptr;
    }
    if (vistrelUrl != nullptr && vistrelUrl[0] != '\0') return curlBlock(fn, body, size);
    size_t bodyLen = strlen(body);
    // The 24 spare bytes hold the digits of the length and the NUL, so snprintf never cuts the
    // request and len is its true length.
    size_t cap = strlen(httpHeader) + strlen(httpTmpl) + 24 + bodyLen;
    char *req = static_cast<char *>(calloc(cap, 1));
    if (req == nullptr) {
        tq_syslog(LOG_ERR, "%s calloc failed!", fn);
        exit(-1);
    }
    int len = snprintf(req, cap, httpTmpl, httpHeader, static_cast<int>(bodyLen), body);
    if (debugpsq) {
        echo(req, static_cast<size_t>(len));
        fputc('\n', stderr);
    }
    int wrote = chanWrite_(ch, req, len);
    free(req);
    // After a partial write no reply is awaited, as the service would still be waiting for the
    // rest of the body.
    if (wrote != len) {
        tq_syslog(LOG_ERR, "%s: the request could not be sent", fn);
        return nullptr;
    }
    return readBlockFromPSQ(ch, size);
}

char *readBlockFromPSQ(int ch, int *size) {
    return readBlock("readBlockFromPSQ", ch, nullptr, size);
}

char *readBlockFromPSQ_(int *ch, int *size) {
    if (ch == nullptr) return nullptr;
    return readBlock("readBlockFromPSQ_", *ch, ch, size);
}

// The returned line lies inside the current block: the caller must not free it and must copy what
// it wants to keep past the next call.
char *getNextLinePSQ(int ch) {
    char *line = nullptr;
    if (block == nullptr) {
        if (!fetch(ch, &line)) return nullptr;
    } else {
        int lineNum = 0;
        line = getBufNextLineC_(&cursor, &lineNum, 0);
        if (line == nullptr && !fetch(ch, &line)) return nullptr;
    }
    for (;;) {
        // Marks the end of the results. The test covers the first 15 characters only. The block is
        // dropped, so a later call would send a new request.
        if (strncmp(line, "record_number=0", 15) == 0) {
            dropBlock();
            return nullptr;
        }
        bool skip = false;
        // Short lines naming record_number, such as record_number=25, are counts and are skipped.
        // Beyond 99 characters the line is taken as a record that happens to contain the word.
        if (strlen(line) <= 99 && strstr(line, "record_number") != nullptr) {
            skip = true;
        } else if (strncmp(line, "scroll_id=", 10) == 0) {
            // Copied because the line disappears with its block. It must be stored before the next
            // fetch, which sends it; if the copy fails, the earlier id stays in use.
            char *id = strdup(strchr(line, '=') + 1);
            if (id != nullptr) {
                free(scrollId);
                scrollId = id;
            }
            skip = true;
        }
        if (!skip) return line;
        int lineNum = 0;
        line = getBufNextLineC_(&cursor, &lineNum, 0);
        if (line == nullptr && !fetch(ch, &line)) return nullptr;
    }
}

struct logRec *tvq_geteventrecPSQ(int ch, int *lineNum, char *rawLine) {
    // With the largest size nothing is cut, so the caller's rawLine must have room for the longest
    // line the stream can bring.
    return tvq_geteventrecPSQ_n(ch, lineNum, rawLine, (size_t)-1);
}

struct logRec *tvq_geteventrecPSQ_n(int ch, int *lineNum, char *rawLine, size_t rawLineSize) {
    if (streamRecord == nullptr) {
        streamRecord = static_cast<struct logRec *>(calloc(1, sizeof *streamRecord));
        if (streamRecord == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        }
    } else {
        // The one record is reused: its contents are released and then zeroed, so a record from an
        // earlier call must not be used after this one.
        freeLogRec(streamRecord);
        memset(streamRecord, 0, sizeof *streamRecord);
    }
    // Counts calls and not lines: it goes up before reading, also when the stream has ended, and
    // comment lines skipped below add nothing.
    if (lineNum != nullptr) (*lineNum)++;
    const char *line;
    do {
        line = getNextLinePSQ(ch);
        if (line == nullptr) {
            // Any null from getNextLinePSQ is reported this way, so a failed request looks the
            // same as the end of the stream.
            tvqerrno = TVQE_EOF;
            return nullptr;
        }
    } while (line[0] == '#');
    if (rawLine != nullptr && rawLineSize > 0) {
        size_t n = strlen(line);
        // Cut to leave room for the NUL: with a size of 10, a line of 25 characters gives its
        // first 9. The parser still gets the whole line.
        if (n >= rawLineSize) n = rawLineSize - 1;
        memcpy(rawLine, line, n);
        rawLine[n] = '\0';
    }
    /* The stream's lines are checked and traced as a file's are. */
    return tvqlog::parsePlainFileLine("tvq_geteventrecPSQ", line, streamRecord);
}
