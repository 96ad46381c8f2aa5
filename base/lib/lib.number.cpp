#include "base/lib/lib.number.h"

#include <ctype.h>
#include <errno.h>
#include <float.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.i18n.h"

namespace {
/* A stale overflow left by an earlier call must not fail a good value; any
 * other errno is the caller's and is left alone. */
void clearStaleRange() {
    if (errno == ERANGE) errno = 0;
}

char tokenBuf[512];
} // namespace

int isint_(const char *s) {
    if (!s || *s == '\0') return 0;
    clearStaleRange();
    char *end = nullptr;
    long v = strtol(s, &end, 10);
    if (end == s || *end != '\0' || errno == ERANGE) return 0;
    return v >= -2147483646L && v <= 2147483647L;
}

int islongint_(const char *s) {
    if (!s || *s == '\0') return 0;
    for (const char *p = s; *p; p++)
        if (!isdigit((unsigned char)*p)) return 0;
    clearStaleRange();
    (void)strtoll(s, nullptr, 10);
    return errno != ERANGE;
}

int isdigitstr_(const char *s) {
    if (!s || *s == '\0') return 0;
    for (const char *p = s; *p; p++)
        if (!isdigit((unsigned char)*p)) return 0;
    return 1;
}

int isanumber_(const char *s) {
    if (!s || *s == '\0') return 0;
    clearStaleRange();
    char *end = nullptr;
    double v = strtod(s, &end);
    if (end == s || *end != '\0' || errno == ERANGE) return 0;
    return v > -(double)FLT_MAX && v <= (double)FLT_MAX;
}

int isfloatstr_(const char *s) {
    int dots = 0;
    for (const char *p = s; *p; p++) {
        if (*p == '.') {
            if (++dots > 1) return 0;
        } else if (!isdigit((unsigned char)*p)) {
            return 0;
        }
    }
    return 1;
}

int my_atoi(const char *s, int upper, int lower) {
    if (!isint_(s)) return TQ_ATOI_FAIL;
    int v = (int)strtol(s, nullptr, 10);
    return (v > lower && v < upper) ? v : TQ_ATOI_FAIL;
}

int64_t my_atoll(const char *s, int64_t upper, int64_t lower) {
    if (!islongint_(s)) return TQ_ATOLL_FAIL;
    clearStaleRange();
    long long v = strtoll(s, nullptr, 10);
    if (errno == ERANGE) return TQ_ATOLL_FAIL;
    return (v > lower && v < upper) ? v : TQ_ATOLL_FAIL;
}

float my_atof(const char *s, float upper, float lower) {
    float marker = upper >= 9223372036854775808.0f ? TQ_ATOF_FAIL_64 : TQ_ATOF_FAIL_32;
    if (!isanumber_(s)) return marker;
    float v = (float)strtod(s, nullptr);
    return (v > lower && v < upper) ? v : marker;
}

int64_t atoi64_(const char *s) {
    if (!s || *s == '\0') return 0;
    clearStaleRange();
    char *end = nullptr;
    long long v = strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) return 0;
    if (v == LLONG_MIN || v == LLONG_MIN + 1) return 0;
    return v;
}

float my_strtopf(const char *s) {
    if (!isanumber_(s)) return 0;
    float v = (float)strtod(s, nullptr);
    return v > 0 ? v : 0;
}

double my_strtodf(const char *s) {
    if (!isanumber_(s)) return 0;
    double v = strtod(s, nullptr);
    return v > 0 ? v : 0;
}

int getValPair(char **cursor, int *first, int *second) {
    *first = INT_MAX;
    *second = INT_MAX;
    char *tok = getNextToken(cursor);
    if (!tok || *tok == '\0') return 0;
    std::string t(tok);
    size_t sep = t.find_first_of(",/");
    std::string a = t.substr(0, sep);
    std::string b = sep == std::string::npos ? std::string() : t.substr(sep + 1);
    if (sep != std::string::npos && a.empty() && b.empty()) return -1;
    if (!a.empty() && !isint_(a.c_str())) return -1;
    if (!b.empty() && !isint_(b.c_str())) return -1;
    if (!a.empty()) *first = (int)strtol(a.c_str(), nullptr, 10);
    if (!b.empty()) *second = (int)strtol(b.c_str(), nullptr, 10);
    return 0;
}

char *getNextToken(char **cursor) {
    if (!cursor || !*cursor || **cursor == '\0') return nullptr;
    char *p = *cursor;
    if (*p == ':' || *p == '=' || *p == ' ') {
        p++;
        *cursor = p;
        if (*p == '\0') return nullptr;
    }
    char *colon = zfc_strchr(p, ':');
    char *equal = zfc_strchr(p, '=');
    char *end = colon;
    if (!end || (equal && equal < end)) end = equal;
    if (!end) end = p + strlen(p);
    size_t len = (size_t)(end - p);
    if (len > sizeof tokenBuf - 1) return nullptr;
    memcpy(tokenBuf, p, len);
    tokenBuf[len] = '\0';
    *cursor = end;
    return tokenBuf;
}

void parseIowellPortRange(const char *s, uint16_t *low, uint16_t *high) {
    if (!s || strlen(s) >= 512 || !low || !high) return;
    const char *dash = zfc_strchr(s, '-');
    if (!dash) return;
    std::string lo(s, dash - s), hi(dash + 1);
    if (!isint_(lo.c_str()) || !isint_(hi.c_str())) return;
    long l = strtol(lo.c_str(), nullptr, 10);
    long h = strtol(hi.c_str(), nullptr, 10);
    *low = (uint16_t)l;
    *high = h < 65536 ? (uint16_t)h : 0;
}
