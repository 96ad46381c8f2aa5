#include "batch/tvq.liveconf/tvq.lchist.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

const char *const RECORD = "readJretuneHistRecord";
const char *const REQUEST = "readLiveConfReq";
const char *const RESULT = "readLiveConfResult";

/* Walks one history line; every failure writes its message and ends the
 * reading. */
struct Cursor {
    const char *line;
    size_t len;
    size_t pos = 0;
    char *msg;

    Cursor(const char *l, char *m) : line(l), len(strlen(l)), msg(m) {}

    void stepSeparator() {
        if (pos < len) pos++;
    }

    /* A quoted string, doubled quotes read as one. */
    bool str(std::string &out, const char *func, const char *name) {
        size_t start = pos;
        if (start >= len) {
            LiC_msglog(LOG_DEBUG, func, msg, "Offset[%d:1]: %s", (int)len, name);
            return false;
        }
        const char *open = strchr(line + start, '"');
        bool closed = false;
        out.clear();
        if (open != nullptr) {
            for (size_t i = (size_t)(open - line) + 1; i < len; i++) {
                if (line[i] != '"') {
                    out += line[i];
                } else if (i + 1 < len && line[i + 1] == '"') {
                    out += '"';
                    i++;
                } else {
                    pos = i + 1;
                    closed = true;
                    break;
                }
            }
        }
        if (!closed) {
            LiC_msglog(LOG_DEBUG, func, msg, "Offset[%d:1]: %s", (int)start + 1, name);
            return false;
        }
        stepSeparator();
        return true;
    }

    /* A decimal int after optional white space. */
    bool num(int &out) {
        const char *p = line + pos;
        while (*p && isspace(static_cast<unsigned char>(*p)))
            p++;
        char *end = nullptr;
        errno = 0;
        long long v = strtoll(p, &end, 10);
        if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
        out = (int)v;
        pos = (size_t)(end - line);
        stepSeparator();
        return true;
    }

    /* Reads the numbers of one field; the message counts the ones read. */
    bool nums(std::initializer_list<int *> vs, const char *func, const char *text) {
        size_t start = pos;
        int read = 0;
        for (int *v : vs) {
            if (!num(*v)) {
                LiC_msglog(LOG_DEBUG, func, msg, "Offset[%d:%d]%s", (int)start + 1, read + 1, text);
                return false;
            }
            read++;
        }
        return true;
    }
};

char *dup(const std::string &s) {
    char *p = strdup(s.c_str());
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

/* Reads the fields into rec; false (TVQE_EVENT_FORMAT) at the first bad
 * one. */
bool readRecord(Cursor &c, liveConfHistRec *rec) {
    std::string s;
    if (!c.str(s, RECORD, "version")) return false;
    rec->version = dup(s);
    int t;
    if (!c.nums({&t}, RECORD, ": time")) return false;
    rec->time = t;
    if (!c.str(s, RECORD, "user")) return false;
    rec->user = dup(s);

    rec->request = static_cast<LiveConfReq *>(calloc(1, sizeof(LiveConfReq)));
    if (rec->request == nullptr) throw std::bad_alloc();
    int action, object;
    if (!c.nums({&action, &object}, REQUEST, ": actions object_type")) return false;
    rec->request->actions = static_cast<livConfAction_t>(action);
    rec->request->object_type = static_cast<livConfObject_t>(object);
    if (!c.str(s, REQUEST, "identity")) return false;
    rec->request->identity = dup(s);
    if (!c.str(s, REQUEST, "key_value")) return false;
    rec->request->key_value = dup(s);
    if (!c.str(s, REQUEST, "comments")) return false;
    rec->request->comments = dup(s);

    if (!c.nums({&rec->done}, RECORD, ": done")) return false;
    size_t countAt = c.pos;
    int count;
    if (!c.nums({&count}, RECORD, ": numResult")) return false;
    if (count < 1) {
        LiC_msglog(LOG_DEBUG, RECORD, c.msg, "Offset[%d:%d]: numResult", (int)countAt + 1, 2);
        return false;
    }
    /* The count is not trusted: the array grows with the results actually
     * read, and a count the line cannot hold fails on its first missing
     * field. */
    for (int i = 0; i < count; i++) {
        auto *grown = static_cast<livConfResult *>(
            realloc(rec->results, (size_t)(rec->numResult + 1) * sizeof(livConfResult)));
        if (grown == nullptr) throw std::bad_alloc();
        rec->results = grown;
        livConfResult *r = &rec->results[rec->numResult++];
        memset(r, 0, sizeof *r);
        if (!c.nums({&r->object}, RESULT, " : object")) return false;
        if (!c.str(s, RESULT, "identity")) return false;
        r->identity = dup(s);
        if (!c.nums({&r->action}, RESULT, " : object")) return false;
        if (!c.str(s, RESULT, "keyValues")) return false;
        r->keyValues = dup(s);
        if (!c.str(s, RESULT, "impactedFile")) return false;
        r->impactedFile = dup(s);
    }
    if (!c.str(s, RECORD, "reserved")) return false;
    rec->reserved = dup(s);
    return true;
}

} // namespace

liveConfHistRec *tvq_getJretuneHistRec(FILE *fp, int *lineNum, char **errMsg) {
    tvqerrno = 0;
    if (errMsg == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    *errMsg = static_cast<char *>(calloc(1, LIC_MSG_LEN));
    if (*errMsg == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    if (lineNum != nullptr) (*lineNum)++;
    const char *line = nullptr;
    int savedTqerrno = tqerrno;
    tqerrno = 0;
    if (fp != nullptr) {
        while ((line = getNextLine_(fp, 0)) != nullptr && line[0] == '#') {
        }
    }
    /* The line reader says no line both at the end of the file and when it
     * could not grow its buffer; only the latter sets the base error. */
    bool lineNoMem = line == nullptr && tqerrno == TQE_MALLOC;
    tqerrno = savedTqerrno;
    if (line == nullptr) {
        tvqerrno = lineNoMem ? TVQE_NO_MEM : TVQE_EOF;
        return nullptr;
    }

    auto *rec = static_cast<liveConfHistRec *>(calloc(1, sizeof(liveConfHistRec)));
    bool ok = false;
    try {
        if (rec == nullptr) throw std::bad_alloc();
        Cursor c(line, *errMsg);
        ok = readRecord(c, rec);
        if (!ok) tvqerrno = TVQE_EVENT_FORMAT;
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        LiC_msglog(LOG_ERR, __func__, *errMsg, "Memory allocation failed");
    }
    if (ok) return rec;
    LiC_clearLogRec(rec);
    free(rec);
    return nullptr;
}

void LiC_clearLogRec(liveConfHistRec *rec) {
    if (rec == nullptr) return;
    free(rec->version);
    free(rec->user);
    LiC_freeLiveConfReq(rec->request);
    for (int i = 0; i < rec->numResult; i++)
        LiC_clearResult(&rec->results[i]);
    free(rec->results);
    free(rec->reserved);
    rec->version = rec->user = rec->reserved = nullptr;
    rec->request = nullptr;
    rec->results = nullptr;
    rec->numResult = 0;
}
