/* Colon-separated key=value requirement texts. */
#include "batch/tvq.require/tvq.reqterms.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include "base/lib/lib.i18n.h"

namespace tvqReq {

std::string trimmed(const std::string &text) {
    size_t b = 0, e = text.size();
    // isspace is undefined for negative values other than EOF, so bytes above 127 are cast before
    // the test.
    while (b < e && isspace(static_cast<unsigned char>(text[b])))
        b++;
    while (e > b && isspace(static_cast<unsigned char>(text[e - 1])))
        e--;
    return text.substr(b, e - b);
}

std::string unquoted(const char *text) {
    size_t n = strlen(text);
    // A lone quote has length 1 and must stay as it is, since n - 2 would wrap around. Two quotes
    // give an empty text.
    if (n > 1 && text[0] == '"' && text[n - 1] == '"') return std::string(text + 1, n - 2);
    return text;
}

bool same(const std::string &a, const char *b) {
    return strcasecmp(a.c_str(), b) == 0;
}

int forEachTerm(const char *text, const TermRules &rules,
                const std::function<int(const std::string &, const std::string &)> &fn) {
    const char *p = text;
    while (*p != '\0') {
        const char *colon = rules.multiByte ? zfc_strchr(p, ':') : strchr(p, ':');
        size_t len = colon != nullptr ? static_cast<size_t>(colon - p) : strlen(p);
        std::string term(p, len);
        p += len;
        if (*p == ':') p++;
        if (term.empty()) continue;
        // The cut comes before the search for '=', so a term whose '=' lies beyond maxTerm
        // characters ends as rules.badTerm.
        if (rules.maxTerm > 0 && term.size() > rules.maxTerm) term.resize(rules.maxTerm);
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
        size_t eq = term.find('=');
        if (eq == std::string::npos) return rules.badTerm;
        std::string key = trimmed(term.substr(0, eq));
        std::string value = trimmed(term.substr(eq + 1));
        if (key.empty() || value.empty()) return rules.badTerm;
        int rc = fn(key, value);
        if (rc != 0) return rc;
    }
    return 0;
}

} // namespace tvqReq
