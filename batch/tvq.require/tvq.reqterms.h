/* Reading of requirement texts made of colon-separated key=value terms
 * (the GPU, network and VAK requirements): the term walk with its trimming,
 * and the small word helpers the three parsers share.  Internal to the
 * requirement parsers. */
#ifndef TVQ_REQTERMS_H
#define TVQ_REQTERMS_H

#include <stddef.h>

#include <functional>
#include <string>

namespace tvqReq {

/* How one kind of requirement text is cut into terms. */
struct TermRules {
    size_t maxTerm; /* a longer term is cut to this many characters; 0: no cut */
    bool multiByte; /* look for ':' with the multi-byte aware search */
    int badTerm;    /* error of a term without '=' or with an empty key or value */
};

/* Calls fn with the trimmed key and value of every non-empty term, in text
 * order, and stops at the first non-zero result, which it returns; 0 when
 * every term was accepted.  A term without '=', or with an empty key or
 * value, gives rules.badTerm. */
int forEachTerm(const char *text, const TermRules &rules,
                const std::function<int(const std::string &key, const std::string &value)> &fn);

/* Text without white space at either end. */
std::string trimmed(const std::string &text);
/* The text without its enclosing double quotes when it is longer than one
 * character and both begins and ends with one; otherwise unchanged. */
std::string unquoted(const char *text);
/* Case-insensitive equality. */
bool same(const std::string &a, const char *b);

} // namespace tvqReq

#endif
