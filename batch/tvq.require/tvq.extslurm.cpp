/* The SLURM section of an external-scheduler text. */
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.require/tvq.extcheck.h"
#include "batch/tvq.require/tvq.extcheck.int.h"
#include "batch/tvq.require/tvq.extsched.h"

using namespace extchk;

namespace {

/* Digits that fit a 64-bit number, read as an int (as the record holds). */
bool number(const std::string &s, int *out) {
    if (!allDigits(s)) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    long long v = strtoll(s.c_str(), nullptr, 10);
    if (errno != 0) return false;
    *out = (int)v;
    return true;
}

bool hostName(const std::string &s) {
    // The first character must be a letter or an underscore, so "1node" is refused even though
    // digits may follow later in a name.
    return nameChars(s) && (isalpha((unsigned char)s[0]) || s[0] == '_');
}

/* Features joined by '&' or '|': each before a separator non-empty. */
bool constraintOk(const std::string &value) {
    size_t start = 0;
    for (;;) {
        size_t sep = value.find_first_of("&|", start);
        // Blanks around a separator are dropped, so "a & b" is read as "a" and "b".
        std::string feature =
            trim(value.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        // The last feature may be empty: "a&" passes, as does a blank value.
        if (sep == std::string::npos) return feature.empty() || nameChars(feature);
        if (!nameChars(feature)) return false;
        start = sep + 1;
    }
}

/* A list of ranges inside brackets. */
int rangeList(const std::string &part) {
    std::string t = trim(part);
    if (t.empty()) return 0;
    // Null outputs, because just the verdict is needed here.
    int rc = check_range_exp(nullptr, nullptr, t.c_str());
    return rc == 1 ? 1 : rc == 0 ? 0 : rc;
}

char *dupOrNull(const char *s) {
    return s != nullptr ? strdup(s) : nullptr;
}

} // namespace

// Reads "N" or "N-M" and returns 1 when valid, 0 for blank text, -1 for malformed text and -3 for
// null. "3-7" sets *low to 3 and *high to 7; a lone "5" sets *low and leaves *high as it was.
// Either output may be null.
int check_range_exp(int *low, int *high, const char *text) {
    if (text == nullptr) return -3;
    std::string t = trim(text);
    if (t.empty()) return 0;
    size_t dash = t.find('-');
    int a = 0, b = 0;
    if (dash == std::string::npos) {
        if (!number(t, &a) || a < 0) return -1;
        if (low != nullptr) *low = a;
        return 1;
    }
    // Both halves are trimmed, so "3 - 7" is accepted.
    if (!number(trim(t.substr(0, dash)), &a) || !number(trim(t.substr(dash + 1)), &b)) return -1;
    // A falling range such as "7-3" is refused, while "4-4" passes. The outputs are written after
    // this test, so a refused range leaves them untouched.
    if (a < 0 || b < 0 || b < a) return -1;
    if (low != nullptr) *low = a;
    if (high != nullptr) *high = b;
    return 1;
}

// Checks a comma-separated host list in which a name may carry ranges in brackets. On 1, *result
// is a heap copy that the caller frees; on other results it holds nothing to free.
int check_node_list(char **result, const char *text) {
    if (result == nullptr || text == nullptr) return -3;
    std::string t = trim(text);
    if (t.empty()) {
        // A blank list is stored as a marker string, so the field becomes non-null and a repeated
        // keyword can still be noticed.
        if ((*result = strdup(EXTSCH_OPTION_DISABLE)) == nullptr) return -2;
        return 1;
    }
    // Splitting at commas also cuts through brackets: "h[1-3,5],n2" arrives as "h[1-3", "5]" and
    // "n2". This flag carries the open bracket from one piece to the next.
    bool open = false;
    for (const std::string &raw : split(t, ',')) {
        std::string item = trim(raw);
        if (item.empty()) continue;
        size_t lb = item.find('[');
        if (lb != std::string::npos) {
            // A new bracket before the previous one has closed would be nesting, which is reported
            // as mismatched brackets.
            if (open) return -4;
            std::string prefix = trim(item.substr(0, lb));
            size_t rb = item.find(']', lb);
            std::string inner;
            if (rb != std::string::npos) {
                // The closing bracket must end the item, so "h[1-3]x" is refused.
                if (rb != item.size() - 1) return -1;
                inner = item.substr(lb + 1, rb - lb - 1);
            } else {
                open = true;
                inner = item.substr(lb + 1);
            }
            if (!nameChars(prefix)) return -1;
            if (rangeList(inner) != 1) return -1;
            if (!hostName(prefix)) return -1;
            continue;
        }
        if (open) {
            size_t rb = item.find(']');
            // Inside an open bracket a piece is a range, not a host name; the text before ']' is
            // checked and the bracket then counts as closed.
            std::string part = rb == std::string::npos ? item : item.substr(0, rb);
            if (rb != std::string::npos) open = false;
            int rc = rangeList(part);
            if (rc != 1) return rc;
            continue;
        }
        // No bracket is open at this point, so a ']' here has no partner.
        if (item.find(']') != std::string::npos) return -1;
        if (!hostName(item)) return -1;
    }
    // The caller's text is copied as given, blanks included; the trimmed pieces serve the checks
    // alone.
    if ((*result = strdup(text)) == nullptr) return -2;
    return 1;
}

namespace {

int slurmSteps(const char *text, struct slurmExtOptions *rec) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: entering ...", "slurmSyntaxCheck");
    if (text == nullptr) return 0;
    char *section = nullptr;
    int rc = extractExtschedOptions(&section, "SLURM", text);
    // 0 means there is no SLURM section, which is no error; negative codes pass through unchanged.
    if (rc < 1) return rc;
    std::string body;
    // The copy may run out of memory. Catching that here lets section be freed on both outcomes.
    bool held = tq_withMemory([&] { body = trim(section); });
    free(section);
    if (!held) return -2;
    // Zero and null mean that a keyword has not been seen yet. A keyword given without a value
    // stores -1 or a marker string, which keeps the two cases apart.
    slurmExtOptions o = {0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0};
    auto release = [&o] {
        free(o.constraint);
        free(o.nodelist);
        free(o.exclude);
    };
    rc = 1;
    /* The options gathered so far are released below, whatever stops the
     * loop. */
    rc = tq_onNoMemory(
        [&]() -> int {
            for (const std::string &raw : split(body, ';')) {
                std::string item = trim(raw);
                if (item.empty()) continue;
                size_t eq = item.find('=');
                if (eq == std::string::npos) {
                    rc = -6;
                    break;
                }
                std::string keyword = trim(item.substr(0, eq)), value = trim(item.substr(eq + 1));
                // The three numeric options differ just in name, target field and error code, so
                // one loop serves them.
                struct Num {
                    const char *name;
                    int *field;
                    int bad;
                } const nums[] = {{"mincpus", &o.mincpus, -54}, {"mem", &o.mem, -55}, {"tmp", &o.tmp, -56}};
                bool done = false;
                for (const Num &n : nums) {
                    if (!iequals(keyword, n.name)) continue;
                    done = true;
                    // A non-zero field was already filled. In "mem=;mem=4" the first item stores
                    // -1, so the second gives -52.
                    if (*n.field != 0)
                        rc = -52;
                    else if (value.empty())
                        *n.field = -1;
                    else if (!number(value, n.field))
                        rc = n.bad;
                }
                if (done) {
                    if (rc != 1) break;
                    continue;
                }
                if (iequals(keyword, "nodes")) {
                    if (o.nodesMin != 0 || o.nodesMax != 0)
                        rc = -52;
                    else if (value.empty())
                        o.nodesMin = o.nodesMax = -1;
                    else if (check_range_exp(&o.nodesMin, &o.nodesMax, value.c_str()) != 1)
                        rc = -53;
                } else if (iequals(keyword, "constraint")) {
                    if (o.constraint != nullptr || !(value.empty() || constraintOk(value)))
                        rc = -57;
                    else if ((o.constraint = strdup(value.empty() ? EXTSCH_OPTION_DISABLE : value.c_str())) ==
                             nullptr)
                        rc = -2;
                } else if (iequals(keyword, "nodelist") || iequals(keyword, "exclude")) {
                    // nodelist and exclude follow the same grammar and differ in the field filled
                    // and the code reported.
                    const bool isList = iequals(keyword, "nodelist");
                    char **field = isList ? &o.nodelist : &o.exclude;
                    if (*field != nullptr) {
                        rc = -52;
                    } else {
                        int r = check_node_list(field, value.c_str());
                        // Running out of memory keeps its own code; other refusals of the list are
                        // folded into the keyword's code.
                        if (r == -2)
                            rc = -2;
                        else if (r != 1)
                            rc = isList ? -58 : -59;
                    }
                } else if (iequals(keyword, "contiguous")) {
                    // The states are 1 for yes, -1 for no or an empty value, and 0 for not given.
                    if (o.contiguous != 0)
                        rc = -52;
                    else if (iequals(value, "yes"))
                        o.contiguous = 1;
                    else if (value.empty() || iequals(value, "no"))
                        o.contiguous = -1;
                    else
                        rc = -60;
                } else {
                    rc = -51;
                }
                if (rc != 1) break;
            }
            return rc;
        },
        [] { return -2; });
    if (rc == 1 && rec != nullptr) {
        *rec = o;
        // The plain assignment copied pointers that release() is about to free, so each string is
        // replaced by a duplicate that the caller owns.
        rec->constraint = dupOrNull(o.constraint);
        rec->nodelist = dupOrNull(o.nodelist);
        rec->exclude = dupOrNull(o.exclude);
        // A null copy of a non-null source means strdup failed. The copies that did succeed are
        // freed and the fields nulled, so a later release of rec frees nothing twice.
        if ((o.constraint && !rec->constraint) || (o.nodelist && !rec->nodelist) ||
            (o.exclude && !rec->exclude)) {
            free(rec->constraint);
            free(rec->nodelist);
            free(rec->exclude);
            rec->constraint = rec->nodelist = rec->exclude = nullptr;
            rc = -2;
        }
    }
    // o still owns its strings whether the parse succeeded or not, so this runs on both outcomes.
    release();
    return rc;
}

} // namespace

/* Memory that runs out on the way fails the call as a whole. */
int slurmSyntaxCheck(const char *text, struct slurmExtOptions *rec) {
    // The inner guard in slurmSteps protects the option loop so that its strings get released;
    // this outer one covers allocations outside that loop.
    return tq_onNoMemory([&] { return slurmSteps(text, rec); }, [&]() -> int { return -2; });
}

void freeSlurmExtOptions(struct slurmExtOptions *rec) {
    if (rec == nullptr) return;
    free(rec->constraint);
    free(rec->nodelist);
    free(rec->exclude);
    // The record itself is freed too, so it must come from the heap and not be a local variable.
    free(rec);
}
