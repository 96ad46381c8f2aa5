/* Temporary stand-in for the port-range parser of the number helpers; the
 * real parseIowellPortRange replaces it (delete this file and
 * standin.textutil.h).  Weak, so the real one wins wherever both are
 * linked.  It reads plain decimal "low-high" and otherwise leaves the
 * outputs unchanged, as the real one does for text it refuses. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/standin.textutil.h"

namespace {
bool decimal(const std::string &s, long *v) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    *v = strtol(s.c_str(), NULL, 10);
    return true;
}
} // namespace

__attribute__((weak)) void parseIowellPortRange(const char *s, uint16_t *low, uint16_t *high) {
    if (!s || strlen(s) >= 512) return;
    const char *dash = strchr(s, '-');
    if (!dash) return;
    long lo, hi;
    if (!decimal(std::string(s, dash), &lo) || !decimal(std::string(dash + 1), &hi)) return;
    *low = (uint16_t)(lo & 0xffff);
    *high = hi < 65536 ? (uint16_t)hi : 0;
}
