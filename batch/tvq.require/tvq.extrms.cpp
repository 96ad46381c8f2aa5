/* The RMS section of an external-scheduler text, or its old syntax. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.require/tvq.extcheck.h"
#include "batch/tvq.require/tvq.extcheck.int.h"
#include "batch/tvq.require/tvq.extsched.h"

using namespace extchk;

namespace {

// Reads RMS options from an "RMS[...]" section or, without one, from the whole text as old syntax.
// parseRmsOptions() fills the caller's record and returns 1 for good options, 0 for none and a
// negative code for an error. rmsSyntaxCheck() runs it on a throwaway record and turns a negative
// code into this message, which getRmsErrStr() returns. Both calls change this shared buffer:
// parsing clears it, so the message has to be read before the next call.
char errText[EXTSCHED_MSG_LEN];

/* A positive limit from the key table, else the default. */
long limitOf(struct config_param *table, const char *key, long dflt) {
    for (struct config_param *r = table; r != nullptr && r->paramName != nullptr; r++) {
        if (strcmp(r->paramName, key) != 0) continue;
        if (r->paramValue == nullptr || *r->paramValue == '\0') return dflt;
        errno = 0;
        long v = strtol(r->paramValue, nullptr, 10);
        return errno != 0 || v <= 0 ? dflt : v;
    }
    return dflt;
}

// One entry per negative code. The formats start with the name of the calling function; -21 also
// takes the name of the call that failed.
const struct {
    int code;
    const char *fmt;
} rmsTexts[] = {
    {-22, "%s: syntax error, square brackets are mis-matched in the RMS external scheduler section."},
    {-21, "%s: %s() failed, %m."},
    {-14, " %s: Cannot have more than one RMS scheme option in -extsched/-ext. "},
    {-13, "%s: RMS base value is too long."},
    {-12, "%s: invalid syntax of base."},
    {-11, "%s: invalid syntax of railmask."},
    {-10, "%s: invalid syntax of rails."},
    {-9, "%s: invalid syntax of ptile."},
    {-8, "%s: invalid syntax of nodes."},
    {-7, "%s: invalid value for railmask."},
    {-6, "%s: invalid value for rails."},
    {-5, "%s: invalid value for ptile."},
    {-4, "%s: invalid value for nodes."},
    {-3, "%s: Railmask and rails are exclusive to each other in -extsched/-ext."},
    {-2, "%s: Cannot use both nodes and ptile options in -extsched/-ext."},
    {-1, "%s: Illegal external scheduling option enclosed in RMS[]."},
};

// Goes through the items, fills rec on the way and settles conflicts at the end. After an error
// rec may therefore be partly filled. Keywords are compared in exact case, unlike in the cpuset
// and PSET sections.
int parseRms(const char *text, struct rmsExtOptions *rec, struct config_param *table, bool *section) {
    const long maxRails = limitOf(table, "TVQ_RMS_MAXNUMRAILS", 32);
    const long maxPtile = limitOf(table, "TVQ_RMS_MAXPTILE", 32);
    const long maxNodes = limitOf(table, "TVQ_RMS_MAXNUMNODES", 1024);
    std::string whole = text, body = whole;
    const char *found = strstr(whole.c_str(), "RMS[");
    *section = found != nullptr && extSchedPlaced(whole.c_str(), found);
    if (*section) {
        // The 4 is the length of "RMS[". For "RMS[ ]" the blank is skipped, p and close are both
        // 5, and the empty body counts as good.
        size_t p = (size_t)(found - whole.c_str()) + 4;
        while (p < whole.size() && isWs(whole[p]))
            p++;
        size_t close = whole.find(']', p);
        if (p >= whole.size() || close == std::string::npos) return -22;
        body = whole.substr(p, close - p);
        if (body.empty()) return 1;
    }
    int schemes = 0;
    bool rails = false, railmask = false, ptile = false, nodes = false;
    int rc = 0;
    for (const std::string &raw : split(body, ';')) {
        size_t b = 0;
        while (b < raw.size() && isWs(raw[b]))
            b++;
        std::string item = raw.substr(b);
        size_t eq = item.find('=');
        std::string keyword = eq == std::string::npos ? item : item.substr(0, eq);
        while (!keyword.empty() && isWs(keyword.back()))
            keyword.pop_back();
        const bool hasValue = eq != std::string::npos;
        const std::string value = hasValue ? item.substr(eq + 1) : "";
        // The keyword alone selects the scheme; a value after it is ignored. Two scheme keywords,
        // even two equal ones, bring schemes to 2 and end in -14.
        struct Scheme {
            const char *name;
            int scheme;
        } static const schemeKeys[] = {
            {"ALPHASC_MCONT", 3}, {"RMS_MCONT", 3}, {"RMS_SLOAD", 1}, {"RMS_SNODE", 2}};
        bool isScheme = false;
        for (const Scheme &s : schemeKeys)
            if (keyword == s.name) {
                schemes++;
                rec->scheme = s.scheme;
                isScheme = true;
            }
        if (isScheme) continue;
        struct Counted {
            const char *name;
            long lo, hi;
            int noValue, badValue;
            // Points to the local "was written" flag and also serves as identity of the entry when
            // the record fields are chosen below.
            bool *flag;
        } const counted[] = {
            {"rails", 1, maxRails, -10, -6, &rails},
            {"railmask", INT_MIN, INT_MAX, -11, -7, &railmask},
            {"ptile", 1, maxPtile, -9, -5, &ptile},
            {"nodes", 1, maxNodes, -8, -4, &nodes},
        };
        bool known = false;
        for (const Counted &c : counted) {
            if (keyword != c.name) continue;
            known = true;
            if (!hasValue) {
                rc = c.noValue;
                break;
            }
            *c.flag = true;
            // The flag is already set, so an empty value still counts as a use: "ptile=;nodes=4"
            // ends in -2, though ptile stored nothing.
            if (trim(value).empty()) break;
            long long v = 0;
            if (!autoBaseInt(value, &v) || v < c.lo || v > c.hi) {
                rc = c.badValue;
                break;
            }
            // Each exclusive pair shares a kind and a value field: 1 is rails or ptile, 2 is
            // railmask or nodes. If both of a pair are written the later one overwrites the
            // earlier, and the conflict is reported after the loop.
            if (c.flag == &rails || c.flag == &railmask) {
                rec->railKind = c.flag == &rails ? 1 : 2;
                rec->railValue = (int)v;
            } else {
                rec->allocKind = c.flag == &ptile ? 1 : 2;
                rec->allocValue = (int)v;
            }
        }
        // The breaks above leave only the inner loop; this one ends the scan at the first bad
        // item.
        if (rc != 0) break;
        if (known) continue;
        if (keyword == "base") {
            if (!hasValue) {
                rc = -12;
                break;
            }
            // One place of RMS_BASE_LEN is kept for the end mark, so a base that is too long is
            // refused instead of cut.
            if (value.size() > RMS_BASE_LEN - 1) {
                rc = -13;
                break;
            }
            rec->baseGiven = 1;
            snprintf(rec->base, sizeof rec->base, "%s", value.c_str());
            continue;
        }
        // Inside the brackets an unknown keyword is an error. Old syntax shares the text with
        // other options, so there it is logged and passed over.
        if (*section) {
            rc = -1;
            break;
        }
        tq_syslog(LOG_DEBUG3, "%s: ignore syntax check for <%s>", "parseRmsOptions", raw.c_str());
    }
    // Conflicts are judged only if no item failed, and only one is reported: schemes first, then
    // rails with railmask, then ptile with nodes.
    if (rc == 0) {
        if (schemes > 1)
            rc = -14;
        else if (rails && railmask)
            rc = -3;
        else if (ptile && nodes)
            rc = -2;
        else
            rc = 1;
    }
    /* Old syntax counts only together with a scheme keyword. */
    if (!*section && schemes == 0) return 0;
    // Old syntax gets here only with a scheme keyword; "nodes=0" on its own has returned 0 above
    // instead of -4.
    return rc;
}

} // namespace

// A null argument returns 0, as if there were no options. Only fields whose options occur are
// written, so rec should be cleared beforehand, as rmsSyntaxCheck() does with calloc().
int parseRmsOptions(const char *text, struct rmsExtOptions *rec, struct config_param *table) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s, Entering this routine ...", "parseRmsOptions");
    errText[0] = '\0';
    if (text == nullptr || rec == nullptr || table == nullptr) return 0;
    // Declared outside the try block so that the handler can still tell whether a section had been
    // found.
    bool section = false;
    try {
        return parseRms(text, rec, table, &section);
    } catch (const std::bad_alloc &) {
        /* Without a copy of the text nothing was judged yet; inside a
         * section the check cannot go on. */
        return section ? -21 : 0;
    }
}

// Checks the text without keeping the options; the result is that of parseRmsOptions(), or -21 if
// the record cannot be allocated.
int rmsSyntaxCheck(const char *text, struct config_param *table) {
    const bool trace = (logclass & LC_TRACE) != 0;
    if (trace) tq_syslog(LOG_DEBUG, "%s, Entering this routine ...", "rmsSyntaxCheck");
    struct rmsExtOptions *rec = (struct rmsExtOptions *)calloc(1, sizeof *rec);
    if (rec == nullptr) {
        snprintf(errText, sizeof errText, "%s: %s() failed, %s.", "rmsSyntaxCheck", "calloc",
                 strerror(errno));
        return -21;
    }
    int rc = parseRmsOptions(text, rec, table);
    free(rec);
    if (rc < 0) {
        // A code without an entry would leave the text empty, as parseRmsOptions() cleared it, so
        // a new code needs a new entry.
        for (const auto &t : rmsTexts)
            /* only the allocation text names a second function */
            if (t.code == rc) snprintf(errText, sizeof errText, t.fmt, "rmsSyntaxCheck", "putstr_");
    } else if (trace) {
        tq_syslog(LOG_DEBUG,
                  rc == 0 ? "%s, No RMS external scheduling options defined."
                          : "%s, RMS -extsched/-ext syntax check ok",
                  "rmsSyntaxCheck");
    }
    return rc;
}

// Empty after a check that did not fail. The pointer is to the shared buffer and must not be
// freed.
const char *getRmsErrStr(void) {
    return errText;
}
