#include "base/lib/lib.addrrange.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.split.h"

namespace {

constexpr size_t kMaxList = 2047;
constexpr const char kMappedPrefix[] = "::ffff:";
constexpr size_t kMappedPrefixLen = sizeof kMappedPrefix - 1;

std::string bounded(const char *text) {
    std::string s(text);
    if (s.size() > kMaxList) s.resize(kMaxList);
    return s;
}

std::vector<std::string> split(const std::string &text, char sep) {
    const char seps[2] = {sep, '\0'};
    return tqSplit(text, seps);
}

bool mapped(std::string &text) {
    if (text.empty()) return false;
    return isIPv4MappedIPv6Format(text.data()) == 1;
}

enum class Kind { None, V4, V6 };

/* The family of a word or address; a mapped text is replaced by its IPv4
 * part. */
Kind kindOf(std::string &text) {
    if (mapped(text)) {
        text.erase(0, kMappedPrefixLen);
        return Kind::V4;
    }
    if (text.find('.') != std::string::npos) return Kind::V4;
    if (text.find(':') != std::string::npos) return Kind::V6;
    return Kind::None;
}

std::string expanded(const std::string &v6) {
    std::string copy = v6;
    const char *out = convertCompressZeros(copy.data());
    return out ? out : "";
}

/* Value of a field text in a base; "" counts as 0, anything else that is
 * not all digits of the base (or does not fit an int) as -1. */
long fieldValue(const std::string &text, int base) {
    long v = 0;
    for (char c : text) {
        int d;
        if (isdigit((unsigned char)c))
            d = c - '0';
        else if (base == 16 && isxdigit((unsigned char)c))
            d = tolower((unsigned char)c) - 'a' + 10;
        else
            return -1;
        v = v * base + d;
        if (v > INT_MAX) return -1;
    }
    return v;
}

bool allDigits(const std::string &text, int base) {
    for (char c : text)
        if (!(base == 16 ? isxdigit((unsigned char)c) : isdigit((unsigned char)c))) return false;
    return true;
}

} // namespace

int isIPv4MappedIPv6Format(char *text) {
    if (text == nullptr) return 0;
    for (char *p = text; *p; p++)
        *p = (char)tolower((unsigned char)*p);
    if (strncmp(text, kMappedPrefix, kMappedPrefixLen) != 0) return 0;
    const char *rest = text + kMappedPrefixLen;
    if (strchr(rest, '.') == nullptr) return 0;
    return strncmp(rest, kMappedPrefix, kMappedPrefixLen) == 0 ? 0 : 1;
}

char *convertCompressZeros(char *addr) {
    static char out[2048];
    if (addr == nullptr) return nullptr;
    char *gap = strstr(addr, "::");
    if (gap == nullptr) {
        snprintf(out, sizeof out, "%s", addr);
        return out;
    }
    bool atEnd = gap[2] == '\0';
    std::string after(gap + 2);
    *gap = '\0';
    std::string before(addr);
    size_t b = split(before, ':').size(), a = split(after, ':').size();
    std::string r = before;
    if (b != 0) r += ':';
    for (long i = 0; i < 8 - (long)b - (long)a; i++)
        r += "0:";
    r += after;
    if (atEnd && !r.empty() && r.back() == ':') r.pop_back();
    snprintf(out, sizeof out, "%s", r.c_str());
    return out;
}

int validateAddrValue(const char *field, int family) {
    if (field == nullptr) return 0;
    int base;
    long max;
    if (family == ADDR_FAMILY_IPV4) {
        base = 10;
        max = 255;
    } else if (family == ADDR_FAMILY_IPV6) {
        base = 16;
        max = 0xffff;
    } else {
        return 0;
    }
    std::string f(field);
    size_t dash = f.find('-');
    std::string low = f.substr(0, dash);
    long high = max;
    if (dash != std::string::npos) {
        std::string h = f.substr(dash + 1);
        if (h != "*") {
            if (!h.empty() && h[0] == '*') return 0;
            if (!allDigits(h, base)) return 0;
            high = fieldValue(h, base);
            if (high < 0 || high > max) return 0;
        }
    }
    if (low == "*") return 1;
    if (!allDigits(low, base)) return 0;
    long lv = fieldValue(low, base);
    if (lv < 0 || lv > max) return 0;
    return lv <= high ? 1 : 0;
}

int compareAddrValues(const char *field, const char *addrField, int family) {
    if (field == nullptr || addrField == nullptr) return 0;
    int base = family == ADDR_FAMILY_IPV4 ? 10 : family == ADDR_FAMILY_IPV6 ? 16 : 0;
    if (base == 0) return 0;
    const bool dbg = (logclass & LC_COMM) != 0;
    long value = *addrField ? fieldValue(addrField, base) : -1;
    if (value < 0) {
        if (dbg) tq_syslog(LOG_DEBUG3, "%s: Bad address value <%s>", "compareAddrValues", addrField);
        return 0;
    }
    std::string f(field);
    size_t dash = f.find('-');
    long high;
    if (dash != std::string::npos) {
        std::string h = f.substr(dash + 1);
        high = !h.empty() && h[0] == '*' ? INT_MAX : fieldValue(h, base);
    } else {
        high = !f.empty() && f[0] == '*' ? INT_MAX : fieldValue(f, base);
    }
    if (high < 0) {
        if (dbg) tq_syslog(LOG_DEBUG3, "%s: Bad high range value <%s>", "compareAddrValues", field);
        return 0;
    }
    long low = !f.empty() && f[0] == '*' ? 0 : fieldValue(f.substr(0, dash), base);
    if (low < 0) {
        if (dbg) tq_syslog(LOG_DEBUG3, "%s: Bad low range value <%s>", "compareAddrValues", field);
        return 0;
    }
    if (dbg)
        tq_syslog(LOG_DEBUG3, "%s: Low <%d> High <%d> Value <%d>", "compareAddrValues", (int)low, (int)high,
                  (int)value);
    return low <= value && value <= high ? 1 : 0;
}

int validateAddrRange(const char *list) {
    if (list == nullptr) return 1;
    int ok = 1;
    for (std::string word : split(bounded(list), ' ')) {
        const std::string shown = word;
        Kind k = kindOf(word);
        int family = k == Kind::V4 ? ADDR_FAMILY_IPV4 : ADDR_FAMILY_IPV6;
        size_t limit = 4;
        char sep = '.';
        if (k != Kind::V4) {
            sep = ':';
            size_t gap = word.find("::");
            if (gap != std::string::npos && word.find("::", gap + 1) != std::string::npos) {
                ok = 0;
                continue;
            }
            /* "::" inside or at the end stands for at least one field. */
            limit = gap != std::string::npos && gap > 0 ? 7 : 8;
        }
        std::vector<std::string> fields = split(word, sep);
        if (fields.size() > limit) {
            tq_syslog(LOG_ERR, "%s: too many fields in address range <%s>", "validateAddrRange",
                      shown.c_str());
            ok = 0;
            continue;
        }
        bool valid = !fields.empty();
        for (const std::string &f : fields)
            if (!validateAddrValue(f.c_str(), family)) valid = false;
        if (!valid) {
            tq_syslog(LOG_ERR, "%s: invalid address range <%s>\n", "validateAddrRange", shown.c_str());
            ok = 0;
        }
    }
    return ok;
}

int withinAddrRange(const char *list, const char *addr) {
    if (list == nullptr) return 1;
    if (addr == nullptr || *addr == '\0' || *list == '\0') return 0;
    std::string a = bounded(addr);
    Kind ak = kindOf(a);
    if (ak == Kind::None) return 0;
    if (ak == Kind::V6) a = expanded(a);
    const int afam = ak == Kind::V4 ? ADDR_FAMILY_IPV4 : ADDR_FAMILY_IPV6;
    const char asep = ak == Kind::V4 ? '.' : ':';
    std::vector<std::string> afields = split(a, asep);

    for (std::string word : split(bounded(list), ' ')) {
        Kind wk = kindOf(word);
        if (wk == Kind::V6) {
            word = expanded(word);
        } else if (wk == Kind::None) {
            bool onlyV6 = validateAddrValue(word.c_str(), ADDR_FAMILY_IPV6) &&
                          !validateAddrValue(word.c_str(), ADDR_FAMILY_IPV4);
            wk = onlyV6 ? Kind::V6 : ak;
        }
        if (wk != ak) continue;
        std::vector<std::string> wfields = split(word, asep);
        size_t n = std::min(wfields.size(), afields.size());
        if (n == 0) continue;
        bool match = true;
        for (size_t i = 0; i < n && match; i++)
            match = compareAddrValues(wfields[i].c_str(), afields[i].c_str(), afam) == 1;
        if (match) return 1;
    }
    return 0;
}

int isAddressRangeAvaileble4Family(const char *list, int family) {
    if (list == nullptr || *list == '\0') return 0;
    if (family != AF_INET && family != AF_INET6) return 0;
    for (std::string word : split(bounded(list), ' ')) {
        bool dot = word.find('.') != std::string::npos;
        bool colon = word.find(':') != std::string::npos;
        if (family == AF_INET && !(colon && !dot)) return 1;
        if (family == AF_INET6 && !dot) return 1;
    }
    return 0;
}
