/* The XML parser, opened on its first use (see lib.lazylib.h): only a
 * submission from a job description document needs it, and loading it
 * (with the Unicode libraries it pulls in) costs every other start more
 * than the submission itself.  Each function the libraries call is defined
 * here under its own name and forwards to the parser; one added to a
 * caller needs its entry here too. */
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "base/lib/lib.lazylib.h"

namespace {

const char kLib[] = "libxml2.so.2";

/* The parser's release function, reached through its own variable. */
void lazyFree(void *p) {
    static xmlFreeFunc *real = nullptr;
    if (real == nullptr && (real = (xmlFreeFunc *)tq_lazySym(kLib, "xmlFree")) == nullptr) return;
    (*real)(p);
}

} // namespace

#define XML_FN(T, name, fail) TQ_LAZY_FN(kLib, T, real, name, fail)

extern "C" {

xmlFreeFunc xmlFree = lazyFree;

void xmlCheckVersion(int version) {
    XML_FN(decltype(xmlCheckVersion), "xmlCheckVersion", );
    real(version);
}

xmlDocPtr xmlReadMemory(const char *buffer, int size, const char *URL, const char *encoding, int options) {
    XML_FN(decltype(xmlReadMemory), "xmlReadMemory", nullptr);
    return real(buffer, size, URL, encoding, options);
}

void xmlFreeDoc(xmlDocPtr doc) {
    XML_FN(decltype(xmlFreeDoc), "xmlFreeDoc", );
    real(doc);
}

xmlNodePtr xmlDocGetRootElement(const xmlDoc *doc) {
    XML_FN(decltype(xmlDocGetRootElement), "xmlDocGetRootElement", nullptr);
    return real(doc);
}

long xmlGetLineNo(const xmlNode *node) {
    XML_FN(decltype(xmlGetLineNo), "xmlGetLineNo", 0);
    return real(node);
}

xmlChar *xmlGetProp(const xmlNode *node, const xmlChar *name) {
    XML_FN(decltype(xmlGetProp), "xmlGetProp", nullptr);
    return real(node, name);
}

xmlAttrPtr xmlHasProp(const xmlNode *node, const xmlChar *name) {
    XML_FN(decltype(xmlHasProp), "xmlHasProp", nullptr);
    return real(node, name);
}

} // extern "C"
