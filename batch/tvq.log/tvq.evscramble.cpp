/* Scrambled event record lines: the character scrambler, the writer and
 * the unscrambling of a line before it is parsed. */
#include "batch/tvq.log/tvq.evscramble.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.error.h"

char *jscribedEventBuf = nullptr;

namespace {

const int HEADER_WORD_MAX = 21;

int shiftOf(int key) {
    int32_t r = (int32_t)((uint32_t)key << 8) % 94;
    return r < 0 ? -r : r;
}

int fail(int err) {
    tvqerrno = err;
    return -1;
}

/* Types whose lines may be scrambled. */
bool scramblable(int type) {
    return (type >= 1 && type <= 30) || type == 32 || (type >= 34 && type <= 50) || type == 72 ||
           type == 73 || (type >= 80 && type <= 82) || type == 85;
}

/* A quoted text at p (doubled quotes inside), at most max characters;
 * p moves past the closing quote.  False for a bad or too long text. */
bool quoted(const char *&p, std::string &out, size_t max) {
    if (*p != '"') return false;
    out.clear();
    for (const char *c = p + 1; *c; c++) {
        if (*c != '"') {
            out.push_back(*c);
        } else if (c[1] == '"') {
            out.push_back('"');
            c++;
        } else {
            p = c + 1;
            return out.size() <= max;
        }
    }
    return false;
}

/* A scratch file only this process can open; its path in path. */
FILE *scratchFile(std::string &path) {
    char name[] = "/tmp/GmXXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) {
        path = name;
    } else {
        /* The shared fallback name of old is a fixed file every process
         * would write; the fallback is made as unique as the first. */
        std::string fallback =
            std::string(tqTmpDir_ && *tqTmpDir_ ? tqTmpDir_ : "/tmp") + "/.tmp.eventsXXXXXX";
        fd = mkstemp(fallback.data());
        if (fd < 0) {
            path = fallback;
            return nullptr;
        }
        path = fallback;
    }
    (void)fchmod(fd, 0600);
    FILE *fp = fdopen(fd, "w+");
    if (fp == nullptr) {
        close(fd);
        unlink(path.c_str());
    }
    return fp;
}

} // namespace

int tvqEventHeaderKey(void) {
    const char *v = getenv("TVQ_EVENT_SCRAMBLE_KEY");
    if (v && *v) {
        char *end = nullptr;
        long long k = strtoll(v, &end, 10);
        if (end != v && *end == '\0' && k >= INT32_MIN && k <= UINT32_MAX) return (int)(int64_t)k;
    }
    return TVQ_EVENT_HEADER_KEY;
}

int encryptRecord(char *text, int key) {
    if (text == nullptr || *text == '\0') {
        tq_syslog(LOG_DEBUG, "%s: no record need to be encrypted", "encryptRecord");
        return -1;
    }
    size_t n = strlen(text);
    auto *c = reinterpret_cast<signed char *>(text);
    int first = c[0] + shiftOf(key);
    if (first >= 126) first -= 94;
    c[0] = (signed char)first;
    for (size_t i = 1; i < n; i++) {
        int t = c[i] + c[i - 1];
        c[i] = (signed char)(t - 32 < 126 ? t - 32 : t - 126);
    }
    for (size_t i = 0; i < n; i++)
        c[i] = (signed char)(c[i] + 1);
    return 1;
}

int decryptRecord(char *text, int key, int length) {
    if (text == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: no record need to be decrypted", "decryptRecord");
        return -1;
    }
    if (length <= 0) return 1;
    auto *c = reinterpret_cast<signed char *>(text);
    for (int i = 0; i < length; i++)
        c[i] = (signed char)(c[i] - 1);
    for (int i = length - 1; i >= 1; i--) {
        int d = c[i] - c[i - 1];
        c[i] = (signed char)(d + 32 >= 32 ? d + 32 : d + 126);
    }
    int first = c[0] - shiftOf(key);
    if (first <= 31) first += 94;
    c[0] = (signed char)first;
    return 1;
}

int decryptLine(char **linep, struct logRec *rec) {
    const char *fn = "decryptLine";
    if (linep == nullptr || *linep == nullptr || rec == nullptr || **linep != '_')
        return fail(TVQE_EVENT_FORMAT);
    char *line = *linep;
    size_t word = strcspn(line, " ");
    if (word >= (size_t)HEADER_WORD_MAX) return fail(TVQE_EVENT_FORMAT);
    decryptRecord(line + 1, tvqEventHeaderKey(), (int)word - 1);
    const char *p = line + 1;
    std::string text;
    if (!quoted(p, text, EVENT_VERSION_MAXLEN)) return fail(TVQE_EVENT_FORMAT);
    memcpy(rec->version, text.c_str(), text.size() + 1);
    version = (float)strtod(rec->version, nullptr);
    if (!(version > 0.0f) || *p == '\0') return fail(TVQE_EVENT_FORMAT);
    p++;
    int t = 0, used = 0;
    if (sscanf(p, "%d%n", &t, &used) != 1) return fail(TVQE_EVENT_FORMAT);
    rec->eventTime = t;
    p += used;
    if (*p == '\0') return fail(TVQE_EVENT_FORMAT);
    char *body = const_cast<char *>(p) + 1;
    size_t rest = strlen(body);
    if (rest > 0 && body[rest - 1] == '\n') rest--;
    decryptRecord(body, t, (int)rest);
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG2, "%s: line=%s", fn, body);
    tvqEventErrMsg[0] = '\0';
    /* Columns of the body's details count from the plain keyword. */
    tvqlog::lineStart = body;
    tvqlog::lineLength = strlen(body);
    const char *q = body;
    if (!quoted(q, text, EVENT_TYPE_MAXLEN)) return fail(TVQE_EVENT_FORMAT);
    snprintf(tvqEventErrMsg, sizeof tvqEventErrMsg, "%s", text.c_str());
    *linep = const_cast<char *>(*q ? q + 1 : q);
    int kind = 0;
    rec->type = getEventTypeAndKind(text.c_str(), &kind);
    if (rec->type < 0) {
        rec->type = -1;
        return fail(TVQE_UNKNOWN_EVENT);
    }
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG2, "%s: log.type=%x", fn, rec->type);
    return 1;
}

int tvq_puteventrec_encrypt(FILE *fp, struct logRec *rec) {
    const char *fn = "tvq_puteventrec_encrypt";
    if (fp == nullptr || rec == nullptr) return fail(TVQE_BAD_ARG);
    const char *name = getEventTypeName(rec->type);
    if (name == nullptr || !scramblable(rec->type)) return fail(TVQE_UNKNOWN_EVENT);
    std::string path;
    FILE *tmp = scratchFile(path);
    if (tmp == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fopen", path.c_str());
        return fail(TVQE_SYS_CALL);
    }
    bool keywordFailed = false;
    int written = tvqlog::putKeywordAndBody(tmp, rec, &keywordFailed);
    if (keywordFailed) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fprintf", path.c_str());
        fclose(tmp);
        unlink(path.c_str());
        return fail(TVQE_SYS_CALL);
    }
    int bodyErr = written == 0 ? 0 : tvqerrno;
    std::string line;
    bool readBack = fflush(tmp) == 0 && fseek(tmp, 0, SEEK_SET) == 0;
    if (readBack) {
        char *buf = nullptr;
        size_t cap = 0;
        ssize_t n = getline(&buf, &cap, tmp);
        if (n > 0) line.assign(buf, (size_t)n);
        free(buf);
        readBack = n > 0;
    }
    fclose(tmp);
    unlink(path.c_str());
    if (!readBack && bodyErr == 0) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "getNextLine_", path.c_str());
        return fail(TVQE_SYS_CALL);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.size() < 2) {
        tvqerrno = bodyErr;
        return bodyErr == 0 ? 0 : -1;
    }
    char plainHeader[64];
    snprintf(plainHeader, sizeof plainHeader, "\"%.*s\" %d", (int)strnlen(rec->version, EVENT_VERSION_MAXLEN),
             rec->version, (int)(uint32_t)(uint64_t)rec->eventTime);
    std::string header = plainHeader;
    /* The body after the quoted keyword and its blank. */
    std::string keyword = std::string("\"") + name + "\"";
    std::string rest = line.compare(0, keyword.size(), keyword) == 0 ? line.substr(keyword.size()) : line;
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    std::string plain = keyword + " " + header + " " + rest;
    char *kept = strdup(plain.c_str());
    if (kept == nullptr) return fail(TVQE_NO_MEM);
    free(jscribedEventBuf);
    jscribedEventBuf = kept;
    encryptRecord(header.data(), tvqEventHeaderKey());
    encryptRecord(line.data(), (int)(uint32_t)(uint64_t)rec->eventTime);
    if (fprintf(fp, "_%s %s\n", header.c_str(), line.c_str()) < 0 || fflush(fp) != 0)
        return fail(TVQE_SYS_CALL);
    tvqerrno = bodyErr;
    return bodyErr == 0 ? 0 : -1;
}
