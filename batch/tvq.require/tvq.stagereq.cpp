/* Stage requirement texts. */
#include "batch/tvq.require/tvq.stagereq.h"

#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.require/tvq.reqterms.h"

namespace {

// Names the parser in the debug log lines, which come from its helper part.
const char kFunc[] = "parseStageReq";
// Memory failures return this code too, so a caller cannot tell them from bad text.
const int kSyntax = -2;

using tvqReq::same;
using tvqReq::trimmed;

/* 1 to 2147483645, else the failure marker, which the range check
 * refuses. */
int64_t storageNumber(const std::string &text) {
    return my_atoi(text.c_str(), 2147483646, 0);
}

// Collects the parts while the text is walked. The flags record which keywords were met, so an
// absent storage is told from a bad one.
struct Parts {
    bool storage = false, in = false, out = false;
    int64_t minimum = 0, maximum = 0;
    std::string inText, outText;
};

// Splits at the first '=' only, so "in=cp a=b" gives the keyword in and the value "cp a=b".
// Storage numbers are stored unjudged; check tests them after the last part.
int part(const std::string &p, Parts &parts) {
    size_t eq = p.find('=');
    if (eq == std::string::npos) return kSyntax;
    std::string keyword = trimmed(p.substr(0, eq));
    std::string value = trimmed(p.substr(eq + 1));
    if (value.empty()) return kSyntax;
    // The pointer serves twice: as the flag that catches a repeated keyword, and below to tell
    // which keyword this is.
    bool *seen = same(keyword, "storage") ? &parts.storage
                 : same(keyword, "in")    ? &parts.in
                 : same(keyword, "out")   ? &parts.out
                                          : nullptr;
    if (seen == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: unknown keyword %s", kFunc, keyword.c_str());
        return kSyntax;
    }
    if (*seen) {
        tq_syslog(LOG_DEBUG, "%s: more than one %s keyword", kFunc, keyword.c_str());
        return kSyntax;
    }
    *seen = true;
    if (seen == &parts.in) {
        parts.inText = value;
    } else if (seen == &parts.out) {
        parts.outText = value;
    } else {
        // "10,20" gives 10 and 20; "10" alone gives 10 for both.
        size_t comma = value.find(',');
        parts.minimum = storageNumber(value.substr(0, comma));
        parts.maximum = comma == std::string::npos ? parts.minimum : storageNumber(value.substr(comma + 1));
    }
    return 0;
}

int check(const char *text, Parts &parts) {
    std::string t = trimmed(text);
    // The loop below would miss a trailing ':', since from then equals the size and no empty part
    // is seen.
    if (!t.empty() && (t.front() == ':' || t.back() == ':')) return kSyntax;
    if (t.find("::") != std::string::npos) return kSyntax;
    size_t from = 0;
    while (from < t.size()) {
        size_t colon = t.find(':', from);
        size_t end = colon == std::string::npos ? t.size() : colon;
        int rc = part(t.substr(from, end - from), parts);
        if (rc != 0) return rc;
        from = end + 1;
    }
    // Tested only when storage was given, because both numbers are otherwise still 0.
    // "storage=20,10" fails here.
    if (parts.storage && (parts.minimum < 1 || parts.maximum < parts.minimum || parts.minimum > 2147483646 ||
                          parts.maximum > 2147483646))
        return kSyntax;
    // Text of white space only ends here with -2, while an empty one gets -1 from parseStageReq.
    if (!parts.storage && !parts.in && !parts.out) return kSyntax;
    return 0;
}

} // namespace

int parseStageReq(const char *text, int64_t *minimum, int64_t *maximum, char **stageIn, char **stageOut) {
    if (minimum != nullptr) *minimum = 0;
    if (maximum != nullptr) *maximum = 0;
    if (stageIn != nullptr) *stageIn = nullptr;
    if (stageOut != nullptr) *stageOut = nullptr;
    if (text == nullptr || *text == '\0' || minimum == nullptr || maximum == nullptr) return -1;
    try {
        Parts parts;
        int rc = check(text, parts);
        if (rc != 0) return rc;
        char *in = nullptr, *out = nullptr;
        // Both copies are made before any output is written, so a failure leaves the outputs
        // cleared. If the second fails, the first is freed.
        if ((stageIn != nullptr && parts.in && (in = strdup(parts.inText.c_str())) == nullptr) ||
            (stageOut != nullptr && parts.out && (out = strdup(parts.outText.c_str())) == nullptr)) {
            free(in);
            return kSyntax;
        }
        *minimum = parts.minimum;
        *maximum = parts.maximum;
        if (stageIn != nullptr) *stageIn = in;
        if (stageOut != nullptr) *stageOut = out;
        return 0;
    } catch (const std::bad_alloc &) {
        return kSyntax;
    }
}
