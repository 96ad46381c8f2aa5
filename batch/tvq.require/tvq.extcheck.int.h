/* Text helpers the section checkers share. */
#ifndef TVQ_EXTCHECK_INT_H
#define TVQ_EXTCHECK_INT_H

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <strings.h>

#include <string>
#include <vector>

namespace extchk {

inline bool isWs(char c) {
    return isspace((unsigned char)c) != 0;
}

inline std::string trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && isWs(s[b]))
        b++;
    while (e > b && isWs(s[e - 1]))
        e--;
    return s.substr(b, e - b);
}

/* The pieces between separators; empty pieces are dropped. */
inline std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::string::npos) end = s.size();
        if (end > start) out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

inline bool iequals(const std::string &a, const char *b) {
    return strcasecmp(a.c_str(), b) == 0;
}

inline bool allWs(const std::string &s) {
    for (char c : s)
        if (!isWs(c)) return false;
    return true;
}

/* One or more digits and nothing else. */
inline bool allDigits(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isdigit((unsigned char)c)) return false;
    return true;
}

/* Optional white space, digits, optional white space. */
inline bool paddedDigits(const std::string &s) {
    return allDigits(trim(s));
}

/* A whole integer with automatic base (decimal, 0x, leading 0) and an
 * optional sign; only white space may follow.  False on overflow. */
inline bool autoBaseInt(const std::string &s, long long *out) {
    const char *p = s.c_str();
    char *end = nullptr;
    errno = 0;
    long long v = strtoll(p, &end, 0);
    if (end == p || errno != 0) return false;
    while (*end && isWs(*end))
        end++;
    if (*end != '\0') return false;
    *out = v;
    return true;
}

/* Letters, digits, '_' and '-'. */
inline bool nameChars(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isalnum((unsigned char)c) && c != '_' && c != '-') return false;
    return true;
}

} // namespace extchk

#endif
