/* Option words read against a template, the way the option parser reads
 * them. */
#include "batch/tvq.jsend/tvq.optword.h"

#include <string.h>

optWordKind optWordRead(const char *tmpl, const char *word, std::string *name) {
    if (!word || word[0] != '-') return OPTWORD_NONE;
    if (!tmpl || !word[1]) return OPTWORD_UNKNOWN;
    std::string_view w(word + 1);
    for (int pass = 0; pass < 2; pass++) {
        for (const char *p = tmpl; *p;) {
            size_t n = strcspn(p, "|:");
            if (p[n] == '\0') break;
            std::string_view entry(p, n);
            bool takesValue = p[n] == ':';
            p += n + 1;
            bool hit = pass == 0 ? w == entry : !entry.empty() && w.substr(0, entry.size()) == entry;
            if (!hit) continue;
            if (name) name->assign(entry);
            if (pass == 0) return takesValue ? OPTWORD_VALUE_NEXT : OPTWORD_FLAG;
            /* A flag followed by more letters is refused by the parser. */
            return takesValue ? OPTWORD_VALUE_IN : OPTWORD_UNKNOWN;
        }
    }
    return OPTWORD_UNKNOWN;
}
