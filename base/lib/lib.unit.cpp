#include "base/lib/lib.unit.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"

#ifndef LC_RESREQ
#define LC_RESREQ 0x4000000
#endif

const char TAV_UNIT_C[] = " KMGTPEZ";
TAV_UNIT unifiedUnit = UNIT_UNCHECKED;

namespace {
/* Division by 1024 that rounds to the nearest while the value is small. */
template <typename T> T roundedDiv(T v) {
    return v < (T)1048576 ? (v + 512) / 1024 : v / 1024;
}

int unitOfLetter(char c) {
    const char *p = strchr("KMGTPEZ", c);
    return (c != '\0' && p) ? (int)(p - "KMGTPEZ") + 1 : -1;
}

bool tmpUnitEnabled() {
    const char *v = genParams_[TAV_ENABLE_TMP_UNIT].paramValue;
    return v && strcasecmp(v, "Y") == 0;
}

template <typename F> void scaleDown(F &v, int &unit, bool rounded) {
    while (v >= 1024 && unit < UNIT_ZB) {
        v = rounded ? roundedDiv(v) : v / 1024;
        unit++;
    }
}

float cutOneDecimal(float v) {
    return (float)(trunc((double)v * 10) / 10);
}
} // namespace

int getUnifiedUnit(const char *value) {
    if (unifiedUnit != UNIT_UNCHECKED) return 0;
    if (!value || *value == '\0') {
        unifiedUnit = UNIT_UNDEFINED;
        return 0;
    }
    size_t n = strlen(value);
    int u = unitOfLetter((char)toupper((unsigned char)value[0]));
    if (u > 0 && (n == 1 || (n == 2 && (value[1] == 'B' || value[1] == 'b')))) {
        unifiedUnit = (TAV_UNIT)u;
        return 0;
    }
    unifiedUnit = UNIT_UNDEFINED;
    tqerrno = TQE_BAD_ENV;
    return -1;
}

int64_t convUnifiedUnit(int64_t bytes, int unit) {
    if (bytes <= 0 || unit <= 0) return bytes;
    for (int i = 0; i < unit && bytes > 0; i++)
        bytes = roundedDiv(bytes);
    return bytes;
}

uint64_t convBase2UnifiedUnit(uint64_t value, int from, int to) {
    if (from == to || value == 0) return value;
    if (from < to) {
        for (int i = from; i < to && value > 0; i++)
            value = roundedDiv(value);
        return value;
    }
    for (int i = to; i < from; i++) {
        value <<= 10;
        if (value == 0) return 9223372036854775807ULL;
    }
    return value;
}

template <typename F> static F convFloating(F value, int from, int to) {
    if (from == to || value == 0) return value;
    if (from > to) {
        for (int i = to; i < from; i++)
            value *= 1024;
        return value;
    }
    for (int i = from; i < to; i++) {
        value *= (F)0.0009765625;
        if (value <= 0) return 0;
    }
    return value;
}

float convFloat2UnifiedUnit(float value, int from, int to) {
    return convFloating(value, from, to);
}

double convDouble2UnifiedUnit(double value, int from, int to) {
    return convFloating(value, from, to);
}

uint64_t convUnifiedUnit2Bytes(uint64_t value, int unit, uint64_t maximum) {
    if (value == 0 || value == maximum || unit <= 0) return value;
    for (int i = 0; i < unit; i++) {
        if (value > maximum / 1024) {
            if (logclass & LC_TRACE)
                tq_syslog(LOG_DEBUG, "%s: actual value becomes too big, INFINITY will be used instead",
                          "convUnifiedUnit2Bytes");
            return maximum;
        }
        value *= 1024;
    }
    return value;
}

float convertLongInt2FloatByUnit(int64_t value, int from, int to) {
    if (from <= 0) from = UNIT_KB;
    if (from == to || value < 1) return (float)value;
    double v = convFloating((double)value, from, to);
    return (float)(trunc(v * 100 + 0.5) / 100);
}

int convCustomized2UnifiedUnit(const char *text, int target, double *out) {
    if (!text || !out) return -1;
    size_t n = strlen(text);
    if (n < 2) return -1;
    size_t letterAt = text[n - 1] == 'B' ? n - 2 : n - 1;
    if (letterAt == 0) return -1;
    int from = unitOfLetter(text[letterAt]);
    if (from < 0) return -1;
    std::string num(text, letterAt);
    if (!isanumber_(num.c_str())) return -1;
    double v = strtod(num.c_str(), nullptr);
    if (v < 0) return -1;
    *out = convDouble2UnifiedUnit(v, from, target);
    return 0;
}

static int limitUnit(int enforce) {
    if (enforce >= 1) return enforce;
    return unifiedUnit >= 1 ? (int)unifiedUnit : (int)UNIT_KB;
}

int convCustomizedUnit4Limit(const char *text, int enforce) {
    double v;
    if (convCustomized2UnifiedUnit(text, limitUnit(enforce), &v) != 0) return -1;
    v = ceil(v);
    if (!(v >= 0 && v <= 2147483646.0)) return -1;
    return (int)v;
}

int64_t convCustomizedUnit4Limit64(const char *text, int enforce) {
    double v;
    if (convCustomized2UnifiedUnit(text, limitUnit(enforce), &v) != 0) return -1;
    v = ceil(v);
    if (!(v >= 0 && v < 9223372036854775808.0)) return -1;
    return (int64_t)v;
}

double convCustomizedUnit4Resreq(const char *text, int enforce) {
    int target = enforce >= 1 ? enforce : (unifiedUnit >= 1 ? (int)unifiedUnit : (int)UNIT_MB);
    double v;
    if (convCustomized2UnifiedUnit(text, target, &v) != 0) return -1.0;
    return v;
}

namespace {
const char *const memKeywords[] = {"tmp", "maxtmp", "mem", "maxmem", "swp", "swap", "maxswp", "gmem"};

bool isMemKeyword(const std::string &w) {
    for (const char *k : memKeywords)
        if (w == k) return true;
    return false;
}

/* Converts the blank-separated words of one value, keeping the blanks. */
void convertValue(const std::string &value, const std::string &keyword, std::string &out) {
    int enforce = 0;
    if ((keyword == "tmp" || keyword == "maxtmp") && !tmpUnitEnabled()) enforce = UNIT_MB;
    bool longForm = keyword == "gmem" || keyword == "gmodel";
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] == ' ') {
            out += value[i++];
            continue;
        }
        size_t end = value.find(' ', i);
        if (end == std::string::npos) end = value.size();
        std::string word = value.substr(i, end - i);
        i = end;
        if (isint_(word.c_str())) {
            out += word;
            continue;
        }
        double v = convCustomizedUnit4Resreq(word.c_str(), enforce);
        if (v == -1.0) {
            out += word;
            continue;
        }
        char buf[512];
        snprintf(buf, sizeof buf, longForm ? "%lf" : "%.2f", v);
        out += buf;
    }
}

/* The value after a keyword: a run of digits and '.' and then of letters. */
size_t scanPlainValue(const char *s, size_t i) {
    while (s[i] && (isdigit((unsigned char)s[i]) || s[i] == '.'))
        i++;
    while (s[i] && isalpha((unsigned char)s[i]))
        i++;
    return i;
}

std::string rewriteResreq(const char *s) {
    std::string out;
    size_t n = strlen(s), i = 0;
    while (i < n) {
        if (!isalnum((unsigned char)s[i])) {
            out += s[i++];
            continue;
        }
        size_t w = i;
        while (i < n && isalnum((unsigned char)s[i]))
            i++;
        std::string word(s + w, i - w);
        out += word;
        bool keyword = isMemKeyword(word);
        if (!keyword && word != "gmodel") continue;
        bool list = false;
        while (i < n && strchr("!<=>( ", s[i])) {
            if (s[i] == '(' && (word == "mem" || word == "maxmem")) list = true;
            out += s[i++];
        }
        if (!keyword) {
            /* gmodel: a model name, then '-' and the memory value. */
            size_t m = i;
            while (m < n && (isalnum((unsigned char)s[m]) || s[m] == '_' || s[m] == '.'))
                m++;
            if (m >= n || s[m] != '-') continue;
            out.append(s + i, m + 1 - i);
            i = m + 1;
        }
        size_t end;
        if (list) {
            const char *close = strchr(s + i, ')');
            end = close ? (size_t)(close - s) : n;
        } else {
            end = scanPlainValue(s, i);
        }
        convertValue(std::string(s + i, end - i), word, out);
        i = end;
    }
    return out;
}
} // namespace

void convertCusValInResreq(char **resreq) {
    static const char fname[] = "convertCusValInResreq";
    if (!resreq || !*resreq || **resreq == '\0') return;
    if (logclass & LC_RESREQ) tq_syslog(LOG_DEBUG2, "%s: original RES_REQ:%s", fname, *resreq);
    std::string out;
    try {
        out = rewriteResreq(*resreq);
    } catch (...) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fname, "calloc");
        return;
    }
    if (out.size() > strlen(*resreq)) {
        char *grown = (char *)realloc(*resreq, out.size() + 1);
        if (!grown) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", fname, "realloc");
            return;
        }
        *resreq = grown;
    }
    memcpy(*resreq, out.c_str(), out.size() + 1);
    if (logclass & LC_RESREQ) tq_syslog(LOG_DEBUG2, "%s: converted RES_REQ:%s", fname, *resreq);
}

int adjScaledIntValue(int value, int unit, int *out, int *outUnit) {
    scaleDown(value, unit, true);
    if (out) *out = value;
    if (outUnit) *outUnit = unit;
    return 0;
}

int adjScaledLongIntValue(int64_t value, int unit, int64_t *out, int *outUnit) {
    scaleDown(value, unit, true);
    if (out) *out = value;
    if (outUnit) *outUnit = unit;
    return 0;
}

template <typename T> static int scaleToFloat(T value, int unit, float *out, int *outUnit) {
    float v = (float)value;
    if (value >= 0) {
        double d = (double)value;
        scaleDown(d, unit, false);
        v = cutOneDecimal((float)d);
    }
    if (out) *out = v;
    if (outUnit) *outUnit = unit;
    return 0;
}

int adjScaledInt2Float(int value, int unit, float *out, int *outUnit) {
    return scaleToFloat(value, unit, out, outUnit);
}

int adjScaledLongInt2Float(int64_t value, int unit, float *out, int *outUnit) {
    return scaleToFloat(value, unit, out, outUnit);
}

int adjScaledFloat2Float(float value, int unit, float *out, int *outUnit) {
    return scaleToFloat(value, unit, out, outUnit);
}

int adjScaledFloatValue(float value, int unit, float *out, int *outUnit) {
    scaleDown(value, unit, false);
    if (out) *out = value;
    if (outUnit) *outUnit = unit;
    return 0;
}

char *dataSize2String(int64_t size, int unit) {
    static char buf[64];
    float v = 0;
    int u = unit;
    adjScaledLongInt2Float(size, unit, &v, &u);
    char letter = (u >= 0 && u <= UNIT_ZB) ? TAV_UNIT_C[u] : ' ';
    if (letter == ' ')
        snprintf(buf, sizeof buf, "%-g B", (double)v);
    else
        snprintf(buf, sizeof buf, "%-g %cB", (double)v, letter);
    return buf;
}
