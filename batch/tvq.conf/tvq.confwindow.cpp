/* Time windows of the configuration files. */
#include "batch/tvq.conf/tvq.confwindow.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confint.h"

namespace {

/* The fields of one end, false when it is not numbers joined by ':'. */
bool fields(const std::string &end, std::vector<int> *out) {
    // Splitting goes colon by colon, and the last piece runs to the end of the text. "1:08:30"
    // gives 1, 8 and 30, while "8:" fails because its last piece is empty.
    out->clear();
    size_t p = 0;
    while (true) {
        size_t colon = end.find(':', p);
        std::string f = end.substr(p, colon == std::string::npos ? std::string::npos : colon - p);
        // Two characters at most, tested for digits below, keep atoi far from overflow and rule
        // out signs.
        if (f.empty() || f.size() > 2) return false;
        for (char c : f)
            if (c < '0' || c > '9') return false;
        out->push_back(atoi(f.c_str()));
        if (colon == std::string::npos) break;
        p = colon + 1;
    }
    return out->size() <= 3;
}

/* day, hour, minute of an end with n fields. */
bool validEnd(const std::vector<int> &f) {
    // The meaning of a field depends on how many there are: "8:30" is hour 8, minute 30 on day 0,
    // and "5:8:30" puts day 5 in front. At least one field must be present, which fields() ensures
    // by refusing an empty end.
    int day = f.size() == 3 ? f[0] : 0;
    int hour = f.size() == 3 ? f[1] : f[0];
    int minute = f.size() == 3 ? f[2] : f.size() == 2 ? f[1] : 0;
    return day >= 0 && day <= 6 && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

bool validWindow(const std::string &w) {
    size_t dash = w.find('-');
    // Exactly one dash may appear, so "8-12-17" is refused as a whole.
    if (dash == std::string::npos || w.find('-', dash + 1) != std::string::npos) return false;
    std::vector<int> a, b;
    if (!fields(w.substr(0, dash), &a) || !fields(w.substr(dash + 1), &b)) return false;
    return a.size() == b.size() && validEnd(a) && validEnd(b);
}

} // namespace

char *parsewindow(const char *text, const char *fname, const int *lineNum, const char *section) {
    return tvqconf::noThrow<char *>(nullptr, [&]() -> char * {
        std::string out;
        for (const std::string &w : tvqconf::blankWords(text)) {
            if (!validWindow(w)) {
                tq_syslog(LOG_ERR, "File %s section %s at line %d: Bad time expression <%s>; ignored.",
                          fname ? fname : "", section ? section : "", lineNum ? *lineNum : 0, w.c_str());
                // A refused word does not end the loop, so a non-NULL result can come back with
                // tqerrno set. Callers must look at the returned text as well as at the error.
                tqerrno = TQE_CONF_SYNTAX;
                continue;
            }
            if (!out.empty()) out += ' ';
            out += w;
        }
        if (out.empty()) return nullptr;
        char *r = strdup(out.c_str());
        if (!r) tvqerrno = TVQE_NO_MEM;
        return r;
    });
}
