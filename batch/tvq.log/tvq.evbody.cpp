/* The body cursor of the record readers (see tvq.evbody.int.h). */
#include "batch/tvq.log/tvq.evbody.int.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

float version = 0.0f;
char tvqEventErrMsg[EVENT_ERRMSG_LEN];

namespace tvqlog {

const char *lineStart = nullptr;
size_t lineLength = 0;

void setDetail(const char *text) {
    snprintf(tvqEventErrMsg, sizeof tvqEventErrMsg, "%s", text ? text : "");
}

void appendDetail(const char *fmt, ...) {
    /* The detail grows on top of itself: the new part is built apart, so
     * the old text is never both source and target of one format. */
    char tail[EVENT_ERRMSG_LEN];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(tail, sizeof tail, fmt, ap);
    va_end(ap);
    size_t have = strnlen(tvqEventErrMsg, sizeof tvqEventErrMsg - 1);
    size_t add = strlen(tail);
    if (add > sizeof tvqEventErrMsg - 1 - have) add = sizeof tvqEventErrMsg - 1 - have;
    memcpy(tvqEventErrMsg + have, tail, add);
    tvqEventErrMsg[have + add] = '\0';
}

int dupText(char **out, const std::string &text) {
    char *c = static_cast<char *>(malloc(text.size() + 1));
    if (c == nullptr) return -1;
    memcpy(c, text.data(), text.size());
    c[text.size()] = '\0';
    *out = c;
    return 0;
}

bool headerString(const char **p, std::string *out) {
    const char *q = strchr(*p, '"');
    if (q == nullptr) return false;
    out->clear();
    for (const char *c = q + 1; *c != '\0'; c++) {
        if (*c != '"') {
            out->push_back(*c);
        } else if (c[1] == '"') {
            out->push_back('"');
            c++;
        } else {
            *p = c + 1;
            return true;
        }
    }
    return false;
}

Body::Body(const char *text, bool stepAfterQuote)
    : text_(text ? text : ""), cur_(text ? text : ""), noText_(text == nullptr),
      stepAfterQuote_(stepAfterQuote) {
    /* Positions count from the start of the line when the body lies in
     * the line the header parser holds. */
    base_ = text_;
    if (lineStart != nullptr) {
        uintptr_t s = (uintptr_t)lineStart, t = (uintptr_t)text_;
        if (t >= s && t <= s + lineLength) base_ = lineStart;
    }
}

int Body::position(const char *at) const {
    return (int)(at - base_) + 1;
}

bool Body::badNumber(const char *start, int scanned, Label names) {
    if (noText_) {
        appendDetail(": %s", names.text);
        return fail(TVQE_EVENT_FORMAT);
    }
    if (groupStart_ != nullptr) start = groupStart_;
    const char *sep = !names.colon ? " " : names.text[0] == ' ' ? "" : ": ";
    appendDetail(" offset[%d:%d]%s%s", position(start), scanned + 1, sep, names.text);
    return fail(TVQE_EVENT_FORMAT);
}

bool Body::badString(int column, const char *name) {
    if (noText_)
        appendDetail(": %s", name);
    else
        appendDetail(" offset[%d:1]: %s", column, name);
    return fail(TVQE_EVENT_FORMAT);
}

void Body::tookNumber(const char *end) {
    numEnd_ = end;
    cur_ = end;
    stepSeparator();
}

/* Leaves *end after the number, or returns false when there is none. */
bool Body::number(Label names, int scanned, char **end, bool isFloat) {
    const char *p = cur_;
    while (*p != '\0' && isspace((unsigned char)*p))
        p++;
    const char *digits = (*p == '-' || *p == '+') ? p + 1 : p;
    bool ok = isFloat ? (isdigit((unsigned char)*digits) || *digits == '.') : isdigit((unsigned char)*digits);
    if (!ok) return badNumber(cur_, scanned, names);
    *end = const_cast<char *>(p);
    return true;
}

bool Body::i64(int64_t *v, Label names, int scanned) {
    char *start;
    if (!number(names, scanned, &start, false)) return false;
    char *end;
    errno = 0;
    long long x = strtoll(start, &end, 10);
    *v = (int64_t)x;
    tookNumber(end);
    return true;
}

bool Body::u64(uint64_t *v, Label names, int scanned) {
    char *start;
    if (!number(names, scanned, &start, false)) return false;
    char *end;
    unsigned long long x = strtoull(start, &end, 10);
    *v = (uint64_t)x;
    tookNumber(end);
    return true;
}

bool Body::i32(int *v, Label names, int scanned) {
    int64_t x;
    if (!i64(&x, names, scanned)) return false;
    /* The line holds 32-bit values; wider texts keep their low bits. */
    *v = (int)(uint32_t)(uint64_t)x;
    return true;
}

bool Body::time32(time_t *v, Label names, int scanned) {
    int x;
    if (!i32(&x, names, scanned)) return false;
    *v = (time_t)x;
    return true;
}

bool Body::f32(float *v, Label names, int scanned) {
    char *start;
    if (!number(names, scanned, &start, true)) return false;
    char *end;
    float x = strtof(start, &end);
    /* A value out of range would be written as a text no reader takes. */
    if (end == start || !isfinite(x)) return badNumber(cur_, scanned, names);
    *v = x;
    tookNumber(end);
    return true;
}

bool Body::f64(double *v, Label names, int scanned) {
    char *start;
    if (!number(names, scanned, &start, true)) return false;
    char *end;
    double x = strtod(start, &end);
    if (end == start || !isfinite(x)) return badNumber(cur_, scanned, names);
    *v = x;
    tookNumber(end);
    return true;
}

bool Body::word(std::string *out, size_t max, Label names, int scanned) {
    const char *p = cur_;
    while (*p != '\0' && isspace((unsigned char)*p))
        p++;
    const char *e = p;
    while (*e != '\0' && !isspace((unsigned char)*e))
        e++;
    if (e == p || (size_t)(e - p) > max) return badNumber(cur_, scanned, names);
    out->assign(p, (size_t)(e - p));
    tookNumber(e);
    return true;
}

bool Body::str(std::string *out, const char *name, bool step) {
    out->clear();
    if (*cur_ == '\0') return badString(position(cur_) - 1, name);
    const char *q = strchr(cur_, '"');
    if (q == nullptr) return badString(position(cur_), name);
    for (const char *p = q + 1; *p != '\0'; p++) {
        if (*p != '"') {
            out->push_back(*p);
            continue;
        }
        if (p[1] == '"') {
            out->push_back('"');
            p++;
            continue;
        }
        /* The closing quote; the character after it separates fields. */
        cur_ = p + 1;
        if (step || stepAfterQuote_) stepSeparator();
        return true;
    }
    return badString(position(cur_), name);
}

bool Body::dup(char **out, const char *name) {
    std::string s;
    if (!str(&s, name)) return false;
    if (dupText(out, s) != 0) return fail(TVQE_NO_MEM);
    return true;
}

bool Body::fixed(char *out, size_t size, const char *name, bool nonEmpty) {
    std::string s;
    if (!str(&s, name, true)) return false;
    if (s.size() >= size || (nonEmpty && s.empty())) return badString(position(cur_), name);
    memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

bool Body::ints(std::initializer_list<int *> vs, Label names) {
    startScan();
    int i = 0;
    bool ok = true;
    for (int *v : vs)
        if (!(ok = i32(v, names, i++))) break;
    endScan();
    return ok;
}

bool Body::count(int *v, Label names, int minElem, int minCount, int scanned) {
    const char *start = cur_;
    if (!i32(v, names, scanned)) return false;
    size_t left = this->left();
    if (*v < minCount || (minElem > 0 && (size_t)*v > left / (size_t)minElem)) {
        *v = 0;
        return badNumber(start, scanned + 1, names);
    }
    return true;
}

bool optionalInt(Body &b, int *v) {
    std::string detail = tvqEventErrMsg;
    if (b.i32(v, "")) return true;
    setDetail(detail.c_str());
    return false;
}

} // namespace tvqlog
