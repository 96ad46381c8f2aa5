/*
 * Reads a text of '[name, share]' groups into two parallel vectors and copies them into malloc'ed
 * arrays only at the end, so a failure on the way leaves the caller's pointers null. Complaints go
 * through complain, to the caller's text or to the log.
 */
#include "batch/tvq.liveconf/standin.shares.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"

namespace {

void complain(const char *fname, int *lineNum, const char *context, char *msg, const std::string &text) {
    if (msg != nullptr)
        LiC_msglog(LOG_DEBUG, fname, msg, "%s%s", text.c_str(), context ? context : "");
    else
        tq_syslog(LOG_ERR, "%s: line %d: %s%s", fname ? fname : "", lineNum ? *lineNum : 0, text.c_str(),
                  context ? context : "");
}

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\n"), e = s.find_last_not_of(" \t\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

} // namespace

int tvq_parseShares(const char *text, const char *fname, int *lineNum, char ***names, int **shares,
                    const char *context, char *msg, int flags) {
    if (names) *names = nullptr;
    if (shares) *shares = nullptr;
    if (text == nullptr || names == nullptr || shares == nullptr) return -1;
    std::vector<std::string> ns;
    std::vector<int> ss;
    const char *p = text;
    bool bad = false;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n')
            p++;
        if (!*p) break;
        const char *close = *p == '[' ? strchr(p, ']') : nullptr;
        // The comma is searched only up to the closing bracket, so '[ann 5] [bob, 3]' is malformed
        // at its first group instead of borrowing the second one's comma.
        const char *comma = close ? (const char *)memchr(p, ',', (size_t)(close - p)) : nullptr;
        // Without a complete group there is no place to resume, so reading stops here whatever the
        // flags say.
        if (close == nullptr || comma == nullptr) {
            complain(fname, lineNum, context, msg, std::string("Bad user share list <") + p + ">");
            bad = true;
            break;
        }
        std::string name = trim(std::string(p + 1, (size_t)(comma - p - 1)));
        std::string share = trim(std::string(comma + 1, (size_t)(close - comma - 1)));
        if (name.empty() || name.find_first_of(" \t[") != std::string::npos) {
            complain(fname, lineNum, context, msg, "Bad user name <" + name + "> in [user, share]");
            bad = true;
            if (flags & 0x20) break;
        } else {
            // Text that is no integer becomes 0 and falls out of the range like 0 itself: 25 stays
            // 25, while 0 and x both give INT_MAX. The upper bound is INT_MAX - 1, so a valid
            // share never equals the marker.
            long v = isint_(share.c_str()) ? strtol(share.c_str(), nullptr, 10) : 0;
            ns.push_back(name);
            ss.push_back(v >= 1 && v <= 2147483646 ? (int)v : INT_MAX);
        }
        p = close + 1;
    }
    // Without 0x20 a bad name costs only its own group when others were read: '[ann, 5] [b c, 2]'
    // gives 1, but -1 with 0x20.
    if (bad && (flags & 0x20)) return -1;
    if (ns.empty()) {
        if (flags & 0x100) {
            complain(fname, lineNum, context, msg, "Missing a valid value for keyword <FAIRSHARE>");
            return -1;
        }
        return bad ? -1 : 0;
    }
    char **n = (char **)calloc(ns.size(), sizeof(char *));
    int *s = (int *)calloc(ns.size(), sizeof(int));
    if (n == nullptr || s == nullptr) {
        free(n);
        free(s);
        return -1;
    }
    for (size_t i = 0; i < ns.size(); i++) {
        n[i] = strdup(ns[i].c_str());
        s[i] = ss[i];
        if (n[i] == nullptr) {
            // Releases the names copied so far; *names and *shares are still null from the start.
            for (size_t j = 0; j < i; j++)
                free(n[j]);
            free(n);
            free(s);
            return -1;
        }
    }
    *names = n;
    *shares = s;
    return (int)ns.size();
}
