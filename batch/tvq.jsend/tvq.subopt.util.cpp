/* Helpers shared by the option parser, the request filler and the
 * submission library: requirement sections, times of day, notification
 * lists and option words kept in the extension list. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.jsend/tvq.subopt.h"

namespace {

const char *const sectionKeys[RESREQ_NSECTIONS] = {"select", "order", "rusage", "filter",
                                                   "span",   "same",  "cu",     "affinity"};

char *sectionCopy;
size_t sectionCopyCap;

void trimRight(char *s) {
    size_t n = strlen(s);
    while (n > 0 && isspace((unsigned char)s[n - 1]))
        s[--n] = '\0';
}

/* Splits "a:b:c" into integers; false when a field is not one. */
bool splitFields(const char *text, std::vector<long> &fields) {
    fields.clear();
    if (!text) return false;
    std::string s(text);
    size_t start = 0;
    for (;;) {
        size_t colon = s.find(':', start);
        std::string f = s.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (f.empty() || f.size() > 9) return false;
        size_t i = 0;
        if (f[0] == '+' || f[0] == '-') i = 1;
        if (i >= f.size()) return false;
        for (; i < f.size(); i++)
            if (!isdigit((unsigned char)f[i])) return false;
        fields.push_back(strtol(f.c_str(), nullptr, 10));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return true;
}

/* Minutes since an origin, for "lies before" comparisons. */
long stamp(long month, long day, long hour, long minute) {
    return ((month * 32 + day) * 24 + hour) * 60 + minute;
}

} // namespace

int getSections(const char *resReq, char *sections[RESREQ_NSECTIONS], int counts[RESREQ_NSECTIONS]) {
    if (!resReq || !sections || !counts) return -1;
    size_t need = strlen(resReq) + 1;
    if (need > sectionCopyCap) {
        char *grown = static_cast<char *>(realloc(sectionCopy, need));
        if (!grown) return -5;
        sectionCopy = grown;
        sectionCopyCap = need;
    }
    memcpy(sectionCopy, resReq, need);
    static char emptyText[1];
    char *at[RESREQ_NSECTIONS];
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        at[i] = nullptr;
        size_t klen = strlen(sectionKeys[i]);
        for (char *p = strstr(sectionCopy, sectionKeys[i]); p; p = strstr(p + 1, sectionKeys[i]))
            if (p[klen] == '[') {
                at[i] = p;
                break;
            }
    }
    /* Ending a located section at its keyword also ends the text of
     * whatever stands in front of it. */
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (!at[i]) {
            sections[i] = (i == RESREQ_SELECT) ? sectionCopy : emptyText;
            continue;
        }
        char *content = at[i] + strlen(sectionKeys[i]) + 1;
        *at[i] = '\0';
        char *close = strchr(content, ']');
        if (!close) return -1;
        *close = '\0';
        sections[i] = content;
        counts[i]++;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (sections[i] == emptyText) continue;
        trimRight(sections[i]);
        if (at[i] && sections[i][0] == '\0') sections[i] = const_cast<char *>(" ");
    }
    return 0;
}

int gettimeforTodayNew(const char *text, time_t *t) {
    std::vector<long> f;
    if (!t || !splitFields(text, f) || f.size() < 2 || f.size() > 5) return -1;
    long minute = f[f.size() - 1], hour = f[f.size() - 2];
    bool hasDay = f.size() >= 3, hasMonth = f.size() >= 4, hasYear = f.size() == 5;
    long day = hasDay ? f[f.size() - 3] : 0, month = hasMonth ? f[f.size() - 4] : 0;
    long year = hasYear ? f[0] : 0;
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    tmv.tm_sec = 0;
    if (minute < 0 || minute > 59 || hour < 0 || hour > 23) return -1;
    long curMonth = tmv.tm_mon + 1, curDay = tmv.tm_mday;
    if (!hasDay) {
        bool before = hour * 60 + minute < tmv.tm_hour * 60 + tmv.tm_min;
        tmv.tm_hour = (int)hour;
        tmv.tm_min = (int)minute;
        if (before) tmv.tm_mday++;
    } else {
        if (day < 1 || day > 31) return -1;
        if (hasMonth && month > 12) return -1;
        if (hasMonth && month < 1) return -1;
        if (hasYear && year < 1970) return -1;
        if (!hasMonth) {
            bool before = stamp(0, day, hour, minute) < stamp(0, curDay, tmv.tm_hour, tmv.tm_min);
            if (before) tmv.tm_mon++;
        } else if (!hasYear) {
            bool before = stamp(month, day, hour, minute) < stamp(curMonth, curDay, tmv.tm_hour, tmv.tm_min);
            tmv.tm_mon = (int)month - 1;
            if (before) tmv.tm_year++;
        } else {
            tmv.tm_mon = (int)month - 1;
            tmv.tm_year = (int)(year - 1900);
        }
        tmv.tm_mday = (int)day;
        tmv.tm_hour = (int)hour;
        tmv.tm_min = (int)minute;
    }
    tmv.tm_isdst = -1;
    time_t r = mktime(&tmv);
    if (r < 0 || r >= 2147483647) return -2;
    *t = r;
    return 0;
}

int gettimefortoday(const char *text, time_t *t) {
    std::vector<long> f;
    if (!t || !splitFields(text, f) || f.size() < 2 || f.size() > 4) return -1;
    long minute = f[f.size() - 1], hour = f[f.size() - 2];
    bool hasDay = f.size() >= 3, hasMonth = f.size() == 4;
    long day = hasDay ? f[f.size() - 3] : 0, month = hasMonth ? f[0] : 0;
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    tmv.tm_sec = 0;
    if (minute < 0 || minute > 59 || hour < 0 || hour > 23) return -1;
    if (hasDay) {
        if (day < 1 || day > 31) return -1;
        if (hasMonth && (month < 1 || month > 12)) return -1;
        long curMonth = tmv.tm_mon + 1, curDay = tmv.tm_mday;
        if (!hasMonth) {
            if (stamp(0, day, hour, minute) < stamp(0, curDay, tmv.tm_hour, tmv.tm_min)) tmv.tm_mon++;
        } else {
            bool before = stamp(month, day, hour, minute) < stamp(curMonth, curDay, tmv.tm_hour, tmv.tm_min);
            tmv.tm_mon = (int)month - 1;
            if (before) tmv.tm_year++;
        }
        tmv.tm_mday = (int)day;
    }
    tmv.tm_hour = (int)hour;
    tmv.tm_min = (int)minute;
    tmv.tm_isdst = -1;
    *t = mktime(&tmv);
    return 0;
}

int gettimefor(const char *text, time_t *t) {
    if (gettimefortoday(text, t) != 0) return -1;
    if (*t < time(nullptr)) *t += 86400;
    return 0;
}

char *replaceDashwithTypeEqualAny(char *text) {
    if (!text) return nullptr;
    char *start = text;
    while (*start && isspace((unsigned char)*start))
        start++;
    memmove(text, start, strlen(start) + 1);
    trimRight(text);
    size_t len = strlen(text);
    size_t room = len * 2 + 2;
    if (room < 12) room = 12;
    char *out = static_cast<char *>(calloc(room, 1));
    if (!out) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "replaceDashwithTypeEqualAny", "calloc");
        return nullptr;
    }
    if (len == 0)
        strcpy(out, "select[]");
    else if (strcmp(text, "-") == 0)
        strcpy(out, "type == any");
    else
        memcpy(out, text, len + 1);
    return out;
}

int chkCompoundResReq(const char *text) {
    return (text && strchr(text, '{') && strchr(text, '}')) ? 1 : 0;
}

int checkQgResReq(const char *) {
    return 1;
}

unsigned getvalue4key(const submit_ext *ext, int key) {
    const char *v = get_pairFromSubmit_ext(ext, key);
    if (!v || !*v) return 0;
    return static_cast<unsigned>(strtoul(v, nullptr, 10));
}

unsigned getvalue4options5(const submit_ext *ext) {
    return getvalue4key(ext, SUBEXT_OPTIONS5);
}

int setbit4key(submit_ext **ext, unsigned bits, int key) {
    if (!ext) return -1;
    char buf[16];
    snprintf(buf, sizeof buf, "%u", getvalue4key(*ext, key) | bits);
    return add_pair2submit_ext(ext, key, buf) == 0 ? 0 : -1;
}

int setbit4options5(submit_ext **ext, unsigned bits) {
    return setbit4key(ext, bits, SUBEXT_OPTIONS5);
}

char *checkNotificationStatus(const char *text) {
    static const char *const words[] = {"start", "exit", "done", "suspend"};
    if (!text) return nullptr;
    std::vector<const char *> seen;
    const char *p = text;
    for (;;) {
        while (*p && isspace((unsigned char)*p))
            p++;
        if (!*p) break;
        const char *e = p;
        while (*e && !isspace((unsigned char)*e))
            e++;
        size_t n = (size_t)(e - p);
        const char *hit = nullptr;
        for (const char *w : words)
            if (strlen(w) == n && strncasecmp(w, p, n) == 0) hit = w;
        if (!hit) return nullptr;
        bool dup = false;
        for (const char *s : seen)
            dup = dup || s == hit;
        if (!dup) seen.push_back(hit);
        p = e;
    }
    if (seen.empty()) return nullptr;
    std::string out;
    for (const char *s : seen) {
        if (!out.empty()) out += ' ';
        out += s;
    }
    char *r = strdup(out.c_str());
    if (!r) tq_syslog(LOG_ERR, "%s, Memory allocation fail", "checkNotificationStatus()");
    return r;
}
