/* JSDL documents translated into submission option words. */
#include "batch/tvq.jsend/tvq.jsdl.h"

#include <errno.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <deque>
#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.unit.h"
#include "base/lib/lib.textfile.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"

// The parser's scan index belongs to the whole process. translate() sets it to 1 for its own word
// list and puts the old value back afterwards, so a scan of the real command line can carry on
// where it stood.
extern int optind;

#define NROWS(a) (sizeof(a) / sizeof *(a))

namespace {

/* Parsing errors, numbered as the messages name them. */
enum {
    JE_UNKNOWN = 1,
    JE_NO_MAPPING = 2,
    JE_UNSUPPORTED = 3,
    JE_DEPENDS = 4,
    JE_RELATED = 5,
    JE_BAD_VALUE = 6,
    JE_NULL = 7,
    JE_NOT_JSDL = 21
};

// Pairs a code with its printf format. A format takes at most two strings, filled in order from
// the a and b arguments of printErrmsg, so a new text must not ask for more.
struct ErrText {
    int code;
    const char *text;
};
const ErrText kErrors[] = {
    {JE_UNKNOWN, "Unknown element:'%s'"},
    {JE_NO_MAPPING, "Element:'%s' has no mapping in TAV"},
    {JE_UNSUPPORTED, "'%s' is not supported on element '%s'"},
    {JE_DEPENDS, "Element '%s' depends on element '%s'. You must define both elements in the JSDL file"},
    {JE_RELATED, "Incorrect values specified for related elements '%s' and '%s'"},
    {JE_BAD_VALUE, "The job cannot run as specified. '%s' is an incorrect value under the current context"},
    {JE_NULL, "NULL value is not allowed"},
    {JE_NOT_JSDL, "Not a valid JSDL document. Check the JSDL file for compliance with the current JSDL "
                  "specification and extensions"},
};

/* The document of the current translation, for the messages.  This and
 * the words below are made on first use: a run without a JSDL document
 * neither builds nor touches them. */
std::string &docPath() {
    // The function-local static lasts until the process ends, so c_str() stays usable by
    // printErrmsg as long as translate() does not assign a new path.
    static std::string path;
    return path;
}

/* Prints the message of code about element n (its line); returns 1. */
int printErrmsg(int code, const xmlNode *n, const char *a = "", const char *b = "") {
    // A code missing from kErrors leaves the format empty, so the message has its prefix but no
    // text.
    const char *fmt = "";
    for (const ErrText &e : kErrors)
        if (e.code == code) fmt = e.text;
    // Names and values come from the document and can be long; snprintf cuts the message at 1023
    // characters and still ends it with a null.
    char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(text, sizeof text, fmt, a, b);
#pragma GCC diagnostic pop
    // An invalid document has no element to point at, so this message carries the path alone. The
    // other messages add a line number, which is 0 when no node is given.
    if (code == JE_NOT_JSDL)
        fprintf(stderr, "%s:Setting error:%s", docPath().c_str(), text);
    else
        fprintf(stderr, "%s:%d:Parsing error:%s", docPath().c_str(), n ? (int)xmlGetLineNo(n) : 0, text);
    return 1;
}

const char *nameOf(const xmlNode *n) {
    return reinterpret_cast<const char *>(n->name);
}

// Matches on namespace and local name together, so an element whose prefix differs but whose
// namespace is the same still matches. A null node or one without a namespace gives false, which
// lets translate() pass the root without testing it first.
bool isElement(const xmlNode *n, const char *name, const char *ns) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           strcmp(reinterpret_cast<const char *>(n->ns->href), ns) == 0 && strcmp(nameOf(n), name) == 0;
}

/* The element children of n, in document order. */
std::vector<xmlNode *> elements(const xmlNode *n) {
    std::vector<xmlNode *> v;
    for (xmlNode *c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) v.push_back(c);
    return v;
}

/* The element's own text (its text and CDATA children), trimmed. */
std::string textOf(const xmlNode *n) {
    // Text split over several nodes is put together before trimming, so a comment or CDATA section
    // in the middle does not cut the value short. Text inside child elements is not included.
    std::string t;
    for (const xmlNode *c = n->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            t += reinterpret_cast<const char *>(c->content);
    size_t b = t.find_first_not_of(" \t\r\n");
    // An element holding only white space reads as empty, which needText and checkNullValue then
    // report as a missing value.
    if (b == std::string::npos) return "";
    size_t e = t.find_last_not_of(" \t\r\n");
    return t.substr(b, e - b + 1);
}

/* True when the element has neither text nor element children. */
bool checkNullValue(const xmlNode *n) {
    // One child element is enough to count as content, even when that child is itself empty; the
    // function that reads the child has to test it again.
    return textOf(n).empty() && elements(n).empty();
}

// The comparison is exact and case-sensitive. Any other text leaves the flag unset without an
// error.
bool isTrue(const std::string &t) {
    return t == "true";
}

/* A text read as a whole decimal number. */
bool decimalOf(const std::string &t, double *out) {
    if (t.empty()) return false;
    char *end = nullptr;
    // strtod reports a range error only through errno and does not clear it on success, so an old
    // ERANGE would otherwise reject a good number.
    errno = 0;
    double v = strtod(t.c_str(), &end);
    // The number must reach the end of the text: "12.5" is taken, while "12MB" stops at the M and
    // is refused. *out is written only on success.
    if (*end || errno == ERANGE) return false;
    *out = v;
    return true;
}

// Accepts 0 up to INT_MAX. "4" gives 4, "4.0" stops at the point and is refused, and so is "-1".
// The upper limit also keeps the product of two counts in setCPUCount within a long long.
bool integerOf(const std::string &t, long long *out) {
    if (t.empty()) return false;
    char *end = nullptr;
    errno = 0;
    long long v = strtoll(t.c_str(), &end, 10);
    if (*end || errno == ERANGE || v < 0 || v > INT_MAX) return false;
    *out = v;
    return true;
}

/* One translation. */
struct Jsdl {
    // Set from the request's jsdlFlag being 1. While false, processJobDefinition reports the
    // scheduler, notification and runtime elements as unknown.
    bool extensions = false;
    // The first word fills the program-name slot of the argument vector; the parser starts reading
    // at index 1, so the options must follow it.
    std::vector<std::string> words{"jsend"};
    // Executable and arguments joined by single spaces. It is kept apart from the words because it
    // must come last, after the requirement string and the interactive pair.
    std::string command;
    // Terms gathered while walking the tree. They are joined into a single -R value at the end,
    // since their elements may appear in any order and in different parts of the document.
    std::vector<std::string> select, span, freeText;
    /* The interactive option and its word, put behind every other option
     * word (see interactiveChild). */
    std::vector<std::string> interactive;
    // Memory values are divided by this before they enter a select term. The default is 1024 *
    // 1024; translate() replaces it when unifiedUnit is set.
    double memDivisor = 1048576.0;
    /* CPU counts: per host, total, hosts. */
    const xmlNode *perHost = nullptr, *total = nullptr, *hosts = nullptr;

    // Option and value stay two separate words, so a value with blanks, such as a host list,
    // reaches the parser whole.
    void appendOption(const char *opt, const std::string &value) {
        words.push_back(opt);
        words.push_back(value);
    }
    void appendFlag(const char *opt) { words.push_back(opt); }
    void appendCmdline(const std::string &w) {
        if (!command.empty()) command += " ";
        command += w;
    }
};

/* The requirement sections a document may fill, by their keywords; the
 * translation fills select and span. */
enum { CLAUSE_SELECT, CLAUSE_ORDER, CLAUSE_RUSAGE, CLAUSE_SPAN, CLAUSE_SAME };
// Indexed by the CLAUSE_ constants above, so both lists must keep the same order.
const char *const clausename[] = {"select", "order", "rusage", "span", "same"};

void reqStrcat(std::vector<std::string> &section, const std::string &term) {
    section.push_back(term);
}

// The separator goes in only once the result is non-empty, so an empty vector gives an empty
// string and a single term comes back unchanged.
std::string joined(const std::vector<std::string> &v, const char *sep) {
    std::string s;
    for (const std::string &t : v) {
        if (!s.empty()) s += sep;
        s += t;
    }
    return s;
}

/* A child read for its text: the text, or error 7. */
int needText(const xmlNode *n, std::string *text) {
    *text = textOf(n);
    return text->empty() ? printErrmsg(JE_NULL, n) : 0;
}

/* Children that map straight to an option word with their text, and the
 * ones that set a flag when their text is "true". */
struct TextMap {
    const char *element;
    const char *option;
};

// The return value is 0 in each case; the outcome is in *done. Names are compared without their
// namespace, so callers check that first. Values are searched before flags.
int mapped(Jsdl &j, const xmlNode *c, const TextMap *values, size_t nv, const TextMap *flags, size_t nf,
           bool *done) {
    *done = true;
    std::string t = textOf(c);
    for (size_t i = 0; i < nv; i++)
        if (strcmp(nameOf(c), values[i].element) == 0) {
            j.appendOption(values[i].option, t);
            return 0;
        }
    for (size_t i = 0; i < nf; i++)
        if (strcmp(nameOf(c), flags[i].element) == 0) {
            // A flag element with other text is still recognised, so it counts as done and adds no
            // word.
            if (isTrue(t)) j.appendFlag(flags[i].option);
            return 0;
        }
    *done = false;
    return 0;
}

bool inList(const char *name, std::initializer_list<const char *> list) {
    for (const char *l : list)
        if (strcmp(name, l) == 0) return true;
    return false;
}

// JobName and JobProject become -J and -P. A Description is accepted without effect, whereas
// JobAnnotation stops the translation because it has no counterpart among the options.
int processJobIdentification(Jsdl &j, const xmlNode *n) {
    for (xmlNode *c : elements(n)) {
        std::string t;
        if (isElement(c, "JobName", JSDL_NS) || isElement(c, "JobProject", JSDL_NS)) {
            if (needText(c, &t)) return 1;
            j.appendOption(strcmp(nameOf(c), "JobName") == 0 ? "-J" : "-P", t);
        } else if (isElement(c, "Description", JSDL_NS)) {
        } else if (isElement(c, "JobAnnotation", JSDL_NS)) {
            return printErrmsg(JE_NO_MAPPING, c, nameOf(c));
        } else {
            return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        }
    }
    return 0;
}

int processPOSIXApplication(Jsdl &j, const xmlNode *n) {
    static const TextMap limits[] = {
        {"WallTimeLimit", "-W"},
        {"FileSizeLimit", "-F"},
        {"CoreDumpLimit", "-C"},
        {"DataSegmentLimit", "-D"},
        {"MemoryLimit", "-M"},
        {"StackSizeLimit", "-S"},
        {"CPUTimeLimit", "-c"},
        {"ProcessCountLimit", "-p"},
        {"VirtualMemoryLimit", "-v"},
        {"ThreadCountLimit", "-T"},
        {"Input", "-i"},
        {"Output", "-o"},
        {"Error", "-e"},
    };
    for (xmlNode *c : elements(n)) {
        // The content test comes before the name test, so an empty element is reported as a null
        // value even when its name is unknown. This also means an Environment element needs a
        // non-empty value.
        if (checkNullValue(c)) return printErrmsg(JE_NULL, c);
        if (!c->ns || !c->ns->href || strcmp(reinterpret_cast<const char *>(c->ns->href), JSDL_POSIX_NS) != 0)
            return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        const char *name = nameOf(c);
        std::string t = textOf(c);
        // With Executable "sim" and the arguments "-n" and "5", the command becomes "sim -n 5".
        // The words follow document order.
        if (strcmp(name, "Executable") == 0) {
            j.appendCmdline(t);
        } else if (strcmp(name, "Argument") == 0) {
            /* An argument before the executable has nothing to belong to. */
            if (!j.command.empty()) j.appendCmdline(t);
        } else if (inList(name, {"Input", "Output", "Error", "WorkingDirectory"}) &&
                   xmlHasProp(c, reinterpret_cast<const xmlChar *>("filesystemName"))) {
            // This branch stands before the ones that use these elements, so a path tied to a
            // named file system is refused and not read as a plain path.
            return printErrmsg(JE_UNSUPPORTED, c, "filesystemName", name);
        } else if (strcmp(name, "WorkingDirectory") == 0) {
            // The directory is passed on through this process's environment and not as an option
            // word. It takes effect at once and stays set even if a later element fails.
            if (setenv("TVQ_JOB_LONG_CWD", t.c_str(), 1) != 0) return printErrmsg(JE_BAD_VALUE, c, t.c_str());
        } else if (strcmp(name, "Environment") == 0) {
            xmlChar *var = xmlGetProp(c, reinterpret_cast<const xmlChar *>("name"));
            // A variable without a name attribute is skipped, and the translation goes on.
            if (!var) continue;
            // xmlGetProp returns an allocated string that the caller must release; it is copied
            // first so that the early return below cannot leak it.
            std::string v = reinterpret_cast<const char *>(var);
            xmlFree(var);
            /* A name setenv refuses (empty, or holding '=') is refused here
             * too rather than dropped. */
            if (setenv(v.c_str(), t.c_str(), 1) != 0) return printErrmsg(JE_BAD_VALUE, c, v.c_str());
        } else if (inList(name, {"LockedMemoryLimit", "OpenDescriptorsLimit", "PipeSizeLimit", "UserName",
                                 "GroupName"})) {
            return printErrmsg(JE_NO_MAPPING, c, name);
        } else {
            bool done;
            // The remaining names are looked up in the limits table, which has no flags. Only a
            // miss there makes the element unknown, so a new plain text option needs just a table
            // row.
            mapped(j, c, limits, NROWS(limits), nullptr, 0, &done);
            if (!done) return printErrmsg(JE_UNKNOWN, c, name);
        }
    }
    return 0;
}

int processApplication(Jsdl &j, const xmlNode *n) {
    std::string name;
    for (xmlNode *c : elements(n)) {
        std::string t;
        if (isElement(c, "ApplicationName", JSDL_NS)) {
            if (needText(c, &t)) return 1;
            name = t;
        } else if (isElement(c, "ApplicationVersion", JSDL_NS)) {
            if (needText(c, &t)) return 1;
            // The version is appended to a name already read, so ApplicationName must come first
            // in the document. Name "solver" and version "2.1" give -app with the single word
            // "solver 2.1".
            if (name.empty()) return printErrmsg(JE_DEPENDS, c, "ApplicationVersion", "ApplicationName");
            name += " " + t;
        } else if (isElement(c, "Description", JSDL_NS)) {
        } else if (isElement(c, "POSIXApplication", JSDL_POSIX_NS)) {
            if (int rc = processPOSIXApplication(j, c)) return rc;
        } else {
            return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        }
    }
    // The option is added after the loop because the version may still extend the name. Without an
    // ApplicationName no -app word is made.
    if (!name.empty()) j.appendOption("-app", name);
    return 0;
}

int processCandidateHosts(Jsdl &j, const xmlNode *n) {
    std::string hosts;
    for (xmlNode *c : elements(n)) {
        // Children other than HostName are passed over here without an error, unlike in most of
        // the other sections.
        if (!isElement(c, "HostName", JSDL_NS)) continue;
        std::string t;
        if (needText(c, &t)) return 1;
        if (!hosts.empty()) hosts += " ";
        hosts += t;
    }
    // Two hosts, h1 and h2, give one value "h1 h2" behind a single -m.
    if (!hosts.empty()) j.appendOption("-m", hosts);
    return 0;
}

int processOperatingSystem(Jsdl &j, const xmlNode *n) {
    for (xmlNode *c : elements(n)) {
        if (checkNullValue(c)) return printErrmsg(JE_NULL, c);
        if (isElement(c, "OperatingSystemType", JSDL_NS)) {
            for (xmlNode *o : elements(c)) {
                if (!isElement(o, "OperatingSystemName", JSDL_NS)) continue;
                std::string t;
                if (needText(o, &t)) return 1;
                // Each name adds its own term; a name of LINUX gives "osname==LINUX". The terms
                // later stand in the select section joined by " && ".
                reqStrcat(j.select, "osname==" + t);
            }
        } else if (isElement(c, "OperatingSystemVersion", JSDL_NS)) {
            reqStrcat(j.select, "osver==" + textOf(c));
        } else if (!isElement(c, "Description", JSDL_NS)) {
            return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        }
    }
    return 0;
}

int processCPUArchitecture(Jsdl &j, const xmlNode *n) {
    for (xmlNode *c : elements(n)) {
        if (checkNullValue(c)) return printErrmsg(JE_NULL, c);
        if (!isElement(c, "CPUArchitectureName", JSDL_NS)) return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        reqStrcat(j.select, "cpuarch==" + textOf(c));
    }
    return 0;
}

/* A range element as the select term <term><op><value / divisor>; the
 * last bound given wins. */
int processRangeType(Jsdl &j, const xmlNode *n, const char *term, double divisor) {
    static const struct {
        const char *element;
        const char *op;
    } bounds[] = {{"UpperBoundedRange", "<"}, {"LowerBoundedRange", ">"}, {"Exact", "=="}};
    // Stays null until a bound has been read, which tells a range without children from one whose
    // value is 0.
    const char *op = nullptr;
    double value = 0;
    for (xmlNode *c : elements(n)) {
        if (checkNullValue(c)) return printErrmsg(JE_NULL, c);
        const char *found = nullptr;
        for (const auto &b : bounds)
            if (isElement(c, b.element, JSDL_NS)) found = b.op;
        if (!found) return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        std::string t = textOf(c);
        if (!decimalOf(t, &value)) return printErrmsg(JE_BAD_VALUE, c, t.c_str());
        op = found;
    }
    // A range element without bounds adds no term and is not an error.
    if (!op) return 0;
    char num[64];
    // One decimal is kept. A LowerBoundedRange of 2147483648 under the term mem and the default
    // divisor gives 2048.0, hence "mem>2048.0".
    snprintf(num, sizeof num, "%.1f", value / divisor);
    reqStrcat(j.select, std::string(term) + op + num);
    return 0;
}

/* The "Exact" value of a CPU-count element. */
int countOf(const xmlNode *n, long long *out, bool *given) {
    *given = false;
    for (xmlNode *c : elements(n)) {
        if (checkNullValue(c)) return printErrmsg(JE_NULL, c);
        if (isElement(c, "UpperBoundedRange", JSDL_NS) || isElement(c, "LowerBoundedRange", JSDL_NS) ||
            isElement(c, "Range", JSDL_NS))
            return printErrmsg(JE_UNSUPPORTED, c, nameOf(n), nameOf(c));
        if (!isElement(c, "Exact", JSDL_NS)) return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        std::string t = textOf(c);
        if (!integerOf(t, out)) return printErrmsg(JE_BAD_VALUE, c, t.c_str());
        *given = true;
    }
    return 0;
}

// Works out the total t for -n and the per-host count p for the span section from whichever of the
// three counts were given. It runs after all resource children are read, as the counts may come in
// any order.
int setCPUCount(Jsdl &j) {
    long long p = 0, t = 0, h = 0;
    bool hasP = false, hasT = false, hasH = false;
    if (j.perHost && countOf(j.perHost, &p, &hasP)) return 1;
    if (j.total && countOf(j.total, &t, &hasT)) return 1;
    if (j.hosts && countOf(j.hosts, &h, &hasH)) return 1;
    if (hasP && hasT && hasH) {
        // With all three given they must agree: 4 per host on 3 hosts requires a total of 12. The
        // message format has two slots, so the first argument carries two names with the quotes
        // between them.
        if (p * h != t)
            return printErrmsg(JE_RELATED, j.total, "IndividualCPUCount', 'TotalCPUCount",
                               "TotalResourceCount");
    } else if (hasP && hasH) {
        // 4 per host on 3 hosts gives t = 12. Both factors are at most INT_MAX, so the product
        // fits a long long and can be tested against INT_MAX afterwards.
        t = p * h;
        if (t > INT_MAX) return printErrmsg(JE_RELATED, j.hosts, "IndividualCPUCount", "TotalResourceCount");
    } else if (hasT && hasH) {
        /* No host count to share the total among. */
        if (h == 0) return printErrmsg(JE_BAD_VALUE, j.hosts, "0");
        // A total of 8 on 2 hosts gives p = 4. This is integer division, so a total below the host
        // count gives 0 and no span term is added.
        p = t / h;
    } else if (hasP && !hasT) {
        // Only the per-host count is known, so it also serves as the total: 4 gives "-n 4" and
        // "ptile=4".
        t = p;
    } else if (hasH && !hasT) {
        // A host count alone becomes the total and leaves p at 0, so no ptile term follows.
        t = h;
    }
    // A total of 0 means there is nothing to ask for. When per-host and total counts come without
    // a host count, no branch above applies and both are used as given.
    if (t != 0) j.appendOption("-n", std::to_string(t));
    if (p != 0) reqStrcat(j.span, "ptile=" + std::to_string(p));
    return 0;
}

int processResources(Jsdl &j, const xmlNode *n) {
    static const struct {
        const char *element;
        const char *term;
        bool memory;
    } ranges[] = {
        {"IndividualCPUSpeed", "cpuspeed", false}, {"IndividualNetworkBandwidth", "bandwidth", false},
        {"IndividualPhysicalMemory", "mem", true}, {"TotalPhysicalMemory", "mem", true},
        {"IndividualVirtualMemory", "swp", true},  {"TotalVirtualMemory", "swp", true},
    };
    for (xmlNode *c : elements(n)) {
        const char *name = nameOf(c);
        // The namespace is tested once here, so the branches below can compare names alone.
        bool jsdl = c->ns && c->ns->href && strcmp(reinterpret_cast<const char *>(c->ns->href), JSDL_NS) == 0;
        if (!jsdl) return printErrmsg(JE_UNKNOWN, c, name);
        if (strcmp(name, "CandidateHosts") == 0) {
            if (int rc = processCandidateHosts(j, c)) return rc;
            continue;
        }
        if (strcmp(name, "ExclusiveExecution") == 0) {
            std::string t;
            if (needText(c, &t)) return 1;
            if (isTrue(t)) j.appendFlag("-x");
            continue;
        }
        if (strcmp(name, "OperatingSystem") == 0) {
            if (int rc = processOperatingSystem(j, c)) return rc;
            continue;
        }
        if (strcmp(name, "CPUArchitecture") == 0) {
            if (int rc = processCPUArchitecture(j, c)) return rc;
            continue;
        }
        bool handled = false;
        for (const auto &r : ranges)
            if (strcmp(name, r.element) == 0) {
                // Memory rows use the divisor that follows unifiedUnit; speed and bandwidth keep
                // the fixed 1048576.
                if (int rc = processRangeType(j, c, r.term, r.memory ? j.memDivisor : 1048576.0)) return rc;
                handled = true;
            }
        if (handled) continue;
        // The count elements are only remembered here and read in setCPUCount. The pointers are
        // borrowed from the document, which outlives this walk; a repeated element replaces the
        // earlier one.
        if (strcmp(name, "IndividualCPUCount") == 0)
            j.perHost = c;
        else if (strcmp(name, "TotalCPUCount") == 0)
            j.total = c;
        else if (strcmp(name, "TotalResourceCount") == 0)
            j.hosts = c;
        else if (strcmp(name, "TotalGPUCount") == 0)
            continue;
        else if (inList(name, {"FileSystem", "IndividualCPUTime", "IndividualDiskSpace", "TotalCPUTime",
                               "TotalDiskSpace"}))
            return printErrmsg(JE_NO_MAPPING, c, name);
        else
            return printErrmsg(JE_UNKNOWN, c, name);
    }
    return setCPUCount(j);
}

/* The URI inside a Source or Target element. */
int uriOf(const xmlNode *n, std::string *uri) {
    // The first child element is taken whatever its name. If there is none, the error points at
    // the outer element, otherwise at the empty child.
    std::vector<xmlNode *> inner = elements(n);
    *uri = inner.empty() ? std::string() : textOf(inner.front());
    return uri->empty() ? printErrmsg(JE_NULL, inner.empty() ? n : inner.front()) : 0;
}

int processDataStaging(Jsdl &j, const xmlNode *n) {
    std::string file, flag, source, target;
    // The nodes are kept beside their texts for two reasons: they show whether an element was
    // present, and they give later messages the right line.
    const xmlNode *flagNode = nullptr, *sourceNode = nullptr, *targetNode = nullptr;
    for (xmlNode *c : elements(n)) {
        if (isElement(c, "FileName", JSDL_NS)) {
            if (needText(c, &file)) return 1;
        } else if (isElement(c, "CreationFlag", JSDL_NS)) {
            if (needText(c, &flag)) return 1;
            flagNode = c;
        } else if (isElement(c, "Source", JSDL_NS)) {
            if (uriOf(c, &source)) return 1;
            sourceNode = c;
        } else if (isElement(c, "Target", JSDL_NS)) {
            if (uriOf(c, &target)) return 1;
            targetNode = c;
        } else if (isElement(c, "FilesystemName", JSDL_NS) || isElement(c, "DeleteOnTermination", JSDL_NS)) {
            return printErrmsg(JE_NO_MAPPING, c, nameOf(c));
        } else {
            return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        }
    }
    bool append = false;
    if (flagNode) {
        // The flag is compared without regard to case. Without a CreationFlag, append stays false,
        // which means the same as "overwrite".
        append = strcasecmp(flag.c_str(), "append") == 0;
        if (!append && strcasecmp(flag.c_str(), "overwrite") != 0)
            return printErrmsg(JE_BAD_VALUE, flagNode, flag.c_str());
        // Appending is possible only towards a Target; together with a Source the flag is refused.
        if (append && sourceNode) return printErrmsg(JE_BAD_VALUE, flagNode, flag.c_str());
    }
    /* A remote side with no job-side file has nowhere to go. */
    if ((sourceNode || targetNode) && file.empty())
        return printErrmsg(JE_DEPENDS, sourceNode ? sourceNode : targetNode, sourceNode ? "Source" : "Target",
                           "FileName");
    // The operator gives the direction: Source "s" with file "f" becomes "s > f", Target "t"
    // becomes "t < f", and with append "t << f".
    if (sourceNode)
        j.appendOption("-f", source + " > " + file);
    else if (targetNode)
        j.appendOption("-f", target + (append ? " << " : " < ") + file);
    return 0;
}

int processJobDescription(Jsdl &j, const xmlNode *n) {
    for (xmlNode *c : elements(n)) {
        int rc;
        if (isElement(c, "JobIdentification", JSDL_NS))
            rc = processJobIdentification(j, c);
        else if (isElement(c, "Application", JSDL_NS))
            rc = processApplication(j, c);
        else if (isElement(c, "Resources", JSDL_NS))
            rc = processResources(j, c);
        else if (isElement(c, "DataStaging", JSDL_NS))
            rc = processDataStaging(j, c);
        else
            rc = printErrmsg(JE_UNKNOWN, c, nameOf(c));
        // The first failure ends the walk, so one run reports one error.
        if (rc) return rc;
    }
    return 0;
}

/* A child an extension element handles itself: 0 with *handled set, or
 * the error result. */
typedef int (*SpecialChild)(Jsdl &j, const xmlNode *c, bool *handled);

/* The children of an extension element: each tested for content, then
 * looked up. */
int processExtension(Jsdl &j, const xmlNode *n, const TextMap *values, size_t nv, const TextMap *flags,
                     size_t nf, SpecialChild special) {
    for (xmlNode *c : elements(n)) {
        if (checkNullValue(c)) return printErrmsg(JE_NULL, c);
        // The test on the extension namespace has to precede the lookups, since the special
        // handlers and mapped() compare local names only.
        bool ours =
            c->ns && c->ns->href && strcmp(reinterpret_cast<const char *>(c->ns->href), JSDL_TAV_NS) == 0;
        if (!ours) return printErrmsg(JE_UNKNOWN, c, nameOf(c));
        bool done = false;
        // The special handler gets the first look. When it sets done the tables are skipped, so a
        // child is never handled twice.
        if (special)
            if (int rc = special(j, c, &done)) return rc;
        if (!done) mapped(j, c, values, nv, flags, nf, &done);
        if (!done) return printErrmsg(JE_UNKNOWN, c, nameOf(c));
    }
    return 0;
}

int requirementChild(Jsdl &j, const xmlNode *c, bool *handled) {
    *handled = strcmp(nameOf(c), "ResourceRequirements") == 0;
    // This text is a requirement string of its own, so it is kept out of the select terms and
    // added to -R without section brackets.
    if (*handled) reqStrcat(j.freeText, textOf(c));
    return 0;
}

int interactiveChild(Jsdl &j, const xmlNode *c, bool *handled) {
    *handled = strcmp(nameOf(c), "Interactive") == 0;
    if (!*handled) return 0;
    /* -I, then an empty word for the pipe mode or else the text.  That
     * word ends the option words, so the pair goes last, where only the
     * command follows it, which is taken from the document itself. */
    std::string t = textOf(c);
    j.interactive.push_back("-I");
    j.interactive.push_back(t == "pipe" ? "" : t);
    return 0;
}

int processSchedulerParams(Jsdl &j, const xmlNode *n) {
    static const TextMap values[] = {
        {"Queue", "-q"},          {"Start", "-b"},        {"Deadline", "-t"},
        {"ReservationID", "-U"},  {"Dependencies", "-w"}, {"UserPriority", "-sp"},
        {"ServiceClass", "-sla"}, {"Group", "-G"},        {"ExternalScheduler", "-ext"},
        {"JobGroup", "-g"},
    };
    static const TextMap flags[] = {{"Rerunnable", "-r"}, {"Hold", "-H"}};
    // Everything but ResourceRequirements is a plain table entry. Supporting another simple
    // element takes one row here; one with its own rules belongs in the special handler.
    return processExtension(j, n, values, NROWS(values), flags, NROWS(flags), requirementChild);
}

int processNotificationParams(Jsdl &j, const xmlNode *n) {
    static const TextMap values[] = {{"NotificationEmail", "-u"}};
    static const TextMap flags[] = {{"NotifyAtStart", "-B"}, {"NotifyAtFinish", "-N"}};
    return processExtension(j, n, values, NROWS(values), flags, NROWS(flags), nullptr);
}

int processRuntimeParams(Jsdl &j, const xmlNode *n) {
    static const TextMap values[] = {{"PreExec", "-E"},   {"Checkpoint", "-k"},     {"LoginShell", "-L"},
                                     {"SignalJob", "-s"}, {"WarningAction", "-wa"}, {"WarningTime", "-wt"}};
    static const TextMap flags[] = {{"Block", "-K"}, {"SpoolCommand", "-Zs"}};
    return processExtension(j, n, values, NROWS(values), flags, NROWS(flags), interactiveChild);
}

int processJobDefinition(Jsdl &j, const xmlNode *root) {
    // Dispatches the top-level children. The three extension sections are recognised only when the
    // request allows them; otherwise they end in the unknown-element error like any stray name.
    for (xmlNode *c : elements(root)) {
        int rc;
        if (isElement(c, "JobDescription", JSDL_NS))
            rc = processJobDescription(j, c);
        else if (j.extensions && isElement(c, "SchedulerParams", JSDL_TAV_NS))
            rc = processSchedulerParams(j, c);
        else if (j.extensions && isElement(c, "NotificationParams", JSDL_TAV_NS))
            rc = processNotificationParams(j, c);
        else if (j.extensions && isElement(c, "RuntimeParams", JSDL_TAV_NS))
            rc = processRuntimeParams(j, c);
        else
            rc = printErrmsg(JE_UNKNOWN, c, nameOf(c));
        if (rc) return rc;
    }
    return 0;
}

/* The whole document, read with the real user's rights. */
bool readDocument(const char *path, std::string &text) {
    int notRegular = 0;
    // The open may fail because the path is not a regular file; that case gets its own message
    // before the caller prints the general one.
    FILE *fp = tqOpenText(path, TQ_TEXT_AS_REAL_USER, &notRegular);
    if (!fp) {
        if (notRegular) tqPrintNotRegular(path, nullptr);
        return false;
    }
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) {
        // The limit is tested before the block is added, so the text never grows past
        // JSDL_FILE_MAX. A document of exactly that size is accepted.
        if (text.size() + n > (size_t)JSDL_FILE_MAX) {
            ok = false;
            break;
        }
        text.append(buf, n);
    }
    // fread returns 0 at the end of the file and on a read error alike; only ferror tells them
    // apart, so a partly read document is not parsed.
    if (ferror(fp)) ok = false;
    fclose(fp);
    return ok;
}

// Frees the tree on every way out of translate(), including early error returns and a bad_alloc.
// Node pointers held in Jsdl must not be used after that.
struct DocHolder {
    xmlDoc *doc = nullptr;
    ~DocHolder() {
        if (doc) xmlFreeDoc(doc);
    }
};

/* Words handed to the option parser stay alive with the records that point
 * into them. */
std::deque<std::string> &parsedWordsKept() {
    // A deque keeps its elements in place when more are added at the end, so pointers into earlier
    // words stay valid. The words are never removed, and each translation adds its own behind
    // them.
    static std::deque<std::string> words;
    return words;
}

// Reads and checks the document, turns it into option words, then runs them through the option
// parser to fill req. Returns 0 on success, 1 when the document is at fault and 2 when the parser
// refuses the words.
int translate(struct submit *req, const char *tmpl) {
    // Set before anything can fail, because each message starts with this path.
    docPath() = req->jsdlDoc;
    std::string text;
    // The second test protects the cast below, as xmlReadMemory takes the length as an int.
    if (!readDocument(req->jsdlDoc, text) || text.size() > (size_t)INT_MAX)
        return printErrmsg(JE_NOT_JSDL, nullptr);
    LIBXML_TEST_VERSION
    /* No network, no DTD loading, no entity substitution; a document that
     * carries a DTD is refused below, so no entity can be expanded by any
     * later read of its text either. */
    int opts = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    DocHolder h;
    h.doc = xmlReadMemory(text.data(), (int)text.size(), req->jsdlDoc, nullptr, opts);
    if (!h.doc || h.doc->intSubset || h.doc->extSubset) return printErrmsg(JE_NOT_JSDL, nullptr);
    xmlNode *root = xmlDocGetRootElement(h.doc);
    if (!isElement(root, "JobDefinition", JSDL_NS)) return printErrmsg(JE_NOT_JSDL, nullptr);

    Jsdl j;
    j.extensions = req->jsdlFlag == 1;
    if (unifiedUnit > UNIT_UNDEFINED) {
        // The divisor becomes 1024 to the power of unifiedUnit: a value of 3 gives 1073741824, so
        // 2147483648 is written as 2.0.
        j.memDivisor = 1.0;
        for (int i = 0; i < (int)unifiedUnit; i++)
            j.memDivisor *= 1024.0;
    }
    if (int rc = processJobDefinition(j, root)) return rc;

    std::string rr;
    auto section = [](int clause, const std::vector<std::string> &terms) {
        return std::string(clausename[clause]) + "[" + joined(terms, " && ") + "]";
    };
    // The parts are separated by blanks in one value, for example "select[osname==LINUX &&
    // mem>2048.0] span[ptile=4]". Free requirement text follows last.
    if (!j.select.empty()) rr = section(CLAUSE_SELECT, j.select);
    if (!j.span.empty()) rr += (rr.empty() ? "" : " ") + section(CLAUSE_SPAN, j.span);
    if (!j.freeText.empty()) rr += (rr.empty() ? "" : " ") + joined(j.freeText, " && ");
    if (!rr.empty()) j.appendOption("-R", rr);
    j.words.insert(j.words.end(), j.interactive.begin(), j.interactive.end());
    if (!j.command.empty()) {
        /* The parser stops at the command; one that looks like an option
         * must not be read as one. */
        if (j.command[0] == '-') j.words.push_back("--");
        // The whole command is one word here, blanks included.
        j.words.push_back(j.command);
    }

    std::deque<std::string> &parsedWords = parsedWordsKept();
    // Words of earlier translations stand in front; this call's argument vector must start behind
    // them.
    size_t first = parsedWords.size();
    for (std::string &w : j.words)
        parsedWords.push_back(std::move(w));
    std::vector<char *> argv;
    // The pointers are taken only after all words have been moved to their final place. A short
    // string can hold its characters inside the object, so a pointer taken before the move would
    // not follow it.
    for (size_t i = first; i < parsedWords.size(); i++)
        argv.push_back(parsedWords[i].data());
    // The vector ends with a null as argv does, and the count passed below leaves that entry out.
    argv.push_back(nullptr);
    int saved = optind;
    optind = 1;
    // The name "DEFAULT" selects the built-in template; any other string is used as the template
    // itself.
    const char *use = strcmp(tmpl, "DEFAULT") == 0 ? JSDL_DEFAULT_TEMPLATE : tmpl;
    // The last six masks are complements of the option bits the request holds at this point, so
    // they must be computed before the parser changes req.
    int rc = setOption_((int)argv.size() - 1, argv.data(), use, req, ~req->options, ~req->options2,
                        ~req->options3, ~req->options4, ~(int)getvalue4key(req->submitExt, SUBEXT_OPTIONS5),
                        ~(int)getvalue4key(req->submitExt, SUBEXT_OPTIONS6), nullptr);
    optind = saved;
    if (rc != 0) return 2;

    if (!j.command.empty()) {
        // The copy is made before the old text is freed, so a failed allocation leaves commandText
        // intact. It comes from strdup because commandText is released with free().
        char *copy = strdup(j.command.c_str());
        if (!copy) throw std::bad_alloc();
        free(commandText);
        commandText = copy;
        emptyCmd = 0;
        // A command already present in the request is kept; otherwise req shares the pointer with
        // commandText and does not own a second copy.
        if (!req->command) req->command = commandText;
    }
    return 0;
}

} // namespace

// Entry point for the rest of the program. Missing arguments give 1 without a message. Running out
// of memory is caught here and becomes 2, so that exception does not reach the caller.
int tvq_jsdl2submit(struct submit *req, const char *tmpl) {
    if (!req || !req->jsdlDoc || !tmpl) return 1;
    try {
        return translate(req, tmpl);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "%s: %s() failed, %m.", "tvq_jsdl2submit", "malloc");
        return 2;
    }
}
