/* The PSET, X1 and CRAYLINUX sections of an external-scheduler text. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "batch/tvq.require/tvq.extcheck.h"
#include "batch/tvq.require/tvq.extcheck.int.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "base/lib/lib.nomem.h"

using namespace extchk;

namespace {

// Checks the PSET, X1 and CRAYLINUX sections of a text, each through its own entry point.
// findBody() cuts out the bracketed body, a steps function judges it, and the entry point turns
// memory exhaustion into -1. The result is 1 for a good section, 0 for none and a negative code
// for an error; the checks store no message, so the caller passes the code to the matching
// error-text function. Records and modes are filled only after the whole body has been accepted.
const int SYNTAX = -100, BRACKETS = -2;

/* The body of the first section name[ that stands where a section may:
 * 1 with *body, 0 none, BRACKETS or SYNTAX. */
int findBody(const char *text, const char *name, std::string *body) {
    // For "PSET[CELLS=4]" the pattern has 5 characters, so open is 5, close is 12 and the body is
    // "CELLS=4". The text must not be null.
    const std::string whole = text, pattern = std::string(name) + "[";
    size_t from = 0;
    for (;;) {
        size_t at = whole.find(pattern, from);
        if (at == std::string::npos) return 0;
        if (extSchedPlaced(whole.c_str(), whole.c_str() + at)) {
            size_t open = at + pattern.size(), close = whole.find(']', open);
            if (close == std::string::npos) return BRACKETS;
            *body = whole.substr(open, close - open);
            return 1;
        }
        // A name in a place where no section may start is skipped together with everything up to
        // the next ']', and the search goes on behind it. Without such a bracket there is nowhere
        // to resume, hence SYNTAX.
        size_t close = whole.find(']', at);
        if (close == std::string::npos) return SYNTAX;
        from = close + 1;
    }
}

// Code -1 is the first entry of the table, -2 the second, and so on down to -n, so n must match
// the table. Other codes give an empty text, or the fallback, which takes the code as its single
// %d. The buffer must hold EXTSCHED_MSG_LEN characters.
const char *textOf(int code, const char *const *table, int n, char *buf, const char *fallback) {
    buf[0] = '\0';
    if (code == SYNTAX) return strcpy(buf, "External scheduler options syntax error");
    if (code <= -1 && code >= -n) return strcpy(buf, table[-code - 1]);
    if (fallback != nullptr) snprintf(buf, EXTSCHED_MSG_LEN, fallback, code);
    return buf;
}

/* A cell id: automatic base, nothing after it, no overflow. */
int cellId(const std::string &s, long long *v) {
    std::string t = trim(s);
    if (t.empty() || !autoBaseInt(t, v)) return -10;
    // Too large has its own code, because psetStrError() names the limit for it. Negative numbers
    // are left to cellList().
    if (*v > PSET_MAX_CELL) return -11;
    return 0;
}

/* The code of the first bad item of a cell list, or 0; *outOfOrder tells
 * whether a range ran backwards, which does not stop the check. */
int cellList(const std::string &value, bool *outOfOrder) {
    for (const std::string &raw : split(value, ',')) {
        if (allWs(raw)) continue;
        // A leading minus is taken for the dash: in "-3" the text in front of it is empty, which
        // gives -10.
        size_t dash = raw.find('-');
        long long n = 0, m = 0;
        int e = cellId(dash == std::string::npos ? raw : raw.substr(0, dash), &n);
        if (e != 0) return e;
        if (n < 0) return -10;
        if (dash == std::string::npos) continue;
        e = cellId(raw.substr(dash + 1), &m);
        if (e != 0) return e;
        if (m < 0) return -11;
        // For "7-3,x" the range is only noted and the code of the item x is returned; "7-3" alone
        // returns 0 with the note set, and psetSteps() turns that into -10.
        if (n > m) *outOfOrder = true;
    }
    return 0;
}

// The largest PTILE allowed. The first entry with this name decides; a missing entry, a null
// value, text without a number or a number below 1 gives 64. The table ends at a null name and may
// itself be null.
long psetLimit(struct config_param *table) {
    for (struct config_param *r = table; r != nullptr && r->paramName != nullptr; r++)
        if (strcmp(r->paramName, "TVQ_PSET_MAXPTILE") == 0) {
            long v = r->paramValue != nullptr ? strtol(r->paramValue, nullptr, 10) : 0;
            return v < 1 ? 64 : v;
        }
    return 64;
}

// One buffer per section, so a message for one does not overwrite that of another; it lasts until
// the next call for the same section.
char psetText[EXTSCHED_MSG_LEN], x1Text[EXTSCHED_MSG_LEN], crayText[EXTSCHED_MSG_LEN];

} // namespace

namespace {

// Returns 0 for a null text or no section, 1 for a good one. An empty body is good and leaves rec
// untouched; rec may be null if only the check is wanted.
int psetSteps(const char *text, struct psetExtOptions *rec, struct config_param *table) {
    if (text == nullptr) return 0;
    std::string body;
    int rc = findBody(text, "PSET", &body);
    if (rc != 1) return rc;
    const long limit = psetLimit(table);
    body = trim(body);
    if (body.empty()) return 1;
    // In cells and ptile, 0 means not seen, -1 seen without a value, and a positive number the
    // value.
    psetExtOptions found = {0, 0, 0, nullptr};
    std::string list;
    bool listGiven = false;
    /* A cell range that runs backwards is an error, yet the check goes on:
     * any later error is the one reported. */
    bool outOfOrder = false;
    for (const std::string &raw : split(body, ';')) {
        std::string item = trim(raw);
        if (item.empty()) continue;
        size_t eq = item.find('=');
        // Without '=' the whole item becomes the keyword, so an unknown word gives -8 and a known
        // one without its '=' gives -9.
        std::string keyword = trim(item.substr(0, eq)),
                    value = eq == std::string::npos ? "" : trim(item.substr(eq + 1));
        const bool isCells = iequals(keyword, "CELLS"), isPtile = iequals(keyword, "PTILE");
        if (!isCells && !isPtile && !iequals(keyword, "CELL_LIST")) return -8;
        if (eq == std::string::npos) return -9;
        if (isCells || isPtile) {
            int &field = isCells ? found.cells : found.ptile;
            // Relies on -1 for an empty value: "CELLS=;CELLS=4" is a repeat and fails here.
            if (field != 0) return -4;
            if (value.empty()) {
                field = -1;
                continue;
            }
            // errno is cleared because strtol() reports overflow only through it. Text that is not
            // all digits becomes 0 and fails the same test.
            errno = 0;
            long v = allDigits(value) ? strtol(value.c_str(), nullptr, 10) : 0;
            if (v < 1 || errno != 0 || (isPtile && v > limit)) return isCells ? -6 : -7;
            field = (int)v;
            // Only two real values exclude each other: "CELLS=4;PTILE=2" fails, while
            // "CELLS=;PTILE=2" has cells at -1 and passes.
            if (found.cells > 0 && found.ptile > 0) return -5;
            continue;
        }
        if (listGiven) return -4;
        // A separate flag, since an empty CELL_LIST leaves list empty and a repeat could not be
        // told from it.
        listGiven = true;
        if (value.empty()) {
            found.flags |= PSET_CELL_LIST_EMPTY;
            continue;
        }
        if ((rc = cellList(value, &outOfOrder)) != 0) return rc;
        list = value;
    }
    if (outOfOrder) return -10;
    if (rec != nullptr) {
        *rec = found;
        // The list is a heap copy that then belongs to the caller. With no list the pointer stays
        // null from the assignment above.
        if (!list.empty() && (rec->cellList = strdup(list.c_str())) == nullptr) return -1;
    }
    return 1;
}

} // namespace

/* Memory that runs out on the way fails the call as a whole. */
int psetSyntaxCheck(const char *text, struct psetExtOptions *rec, struct config_param *table) {
    return tq_onNoMemory([&] { return psetSteps(text, rec, table); }, [&]() -> int { return -1; });
}

const char *psetStrError(int code) {
    static const char *const texts[] = {
        "Failed to allocate memory",
        "Syntax error, square brackets are mismatched in the PSET external scheduler option",
        "Incorrect function parameters",
        "Syntax error, you can specify only one PSET external scheduler option",
        "Syntax error, you cannot specify both CELLS and PTILE in the PSET external scheduler option",
        "Syntax error, value of PSET CELLS is not correct",
        "Syntax error, value of PSET PTILE is not correct",
        "Syntax error, unknown PSET option",
        "Syntax error, incorrect PSET option format",
        "Syntax error, value of PSET CELL_LIST is not correct",
    };
    // Handled before the table because this text needs a number put in; textOf() has ten entries
    // here and no fallback, and would return an empty text for -11.
    if (code == -11) {
        snprintf(psetText, sizeof psetText,
                 "Syntax error, cell id in PSET CELL_LIST must be between 0 and %d", PSET_MAX_CELL);
        return psetText;
    }
    return textOf(code, texts, 10, psetText, nullptr);
}

namespace {

// Accepts at most one of MSP, which gives mode 1, and SSP, which gives 2. An empty section is good
// and gives 0.
int x1Steps(const char *text, int *mode) {
    std::string body;
    int rc = findBody(text, "X1", &body);
    if (rc != 1) return rc;
    int chosen = 0;
    for (const std::string &raw : split(trim(body), ';')) {
        std::string item = trim(raw);
        if (item.empty()) continue;
        if (item.find('=') != std::string::npos) return -6;
        int want = iequals(item, "MSP") ? 1 : iequals(item, "SSP") ? 2 : 0;
        if (want == 0) return -5;
        // A repeat and a conflict have different codes: "MSP;MSP" returns -4 and "MSP;SSP" returns
        // -7.
        if (chosen == want) return -4;
        if (chosen != 0) return -7;
        chosen = want;
    }
    if (mode != nullptr) *mode = chosen;
    return 1;
}

} // namespace

// Null and empty texts return 0 before findBody() builds a string from the pointer. On any result
// but 1, mode keeps its old value.
int crayX1SyntaxCheck(const char *text, int *mode, struct config_param *) {
    if (text == nullptr || *text == '\0') return 0;
    return tq_onNoMemory([&] { return x1Steps(text, mode); }, [&]() -> int { return -1; });
}

const char *crayX1StrError(int code) {
    static const char *const texts[] = {
        "Failed to allocate memory",
        "Syntax error, square brackets are mismatched in the X1 external scheduler option",
        "Incorrect function parameters",
        "Syntax error, you can specify only one X1 external scheduler option",
        "Syntax error, unknown X1 option",
        "Syntax error, incorrect X1 option format",
        "Syntax error, you cannot specify both MSP and SSP in the X1 external scheduler option",
    };
    return textOf(code, texts, 7, x1Text, nullptr);
}

namespace {

// Finds the section without judging its content. The body, even an empty one, goes to rec->text as
// a heap copy that the caller has to free; a null rec asks only whether the section is there.
int craylinuxSteps(const char *text, struct craylinuxExtOptions *rec) {
    std::string body;
    int rc = findBody(text, "CRAYLINUX", &body);
    if (rc != 1) return rc;
    if (rec != nullptr) {
        if ((rec->text = strdup(body.c_str())) == nullptr) return -1;
        rec->flags = 0;
    }
    return 1;
}

} // namespace

int craylinuxSyntaxCheck(const char *text, struct craylinuxExtOptions *rec, struct config_param *) {
    if (text == nullptr) return 0;
    return tq_onNoMemory([&] { return craylinuxSteps(text, rec); }, [&]() -> int { return -1; });
}

const char *craylinuxStrError(int code) {
    static const char *const texts[] = {
        "Failed to allocate memory",
        "Syntax error, square brackets are mismatched in the CRAYLINUX external scheduler option",
        "Incorrect function parameters",
        "Syntax error, you can specify only one CRAYLINUX external scheduler option",
        "Syntax error, unknown CRAYLINUX option",
        "Syntax error, incorrect CRAYLINUX option format",
    };
    // Unlike the other two, this passes a fallback, so a code such as -9 gives "Syntax error,
    // Unknown Error <-9>" instead of an empty text.
    return textOf(code, texts, 6, crayText, "Syntax error, Unknown Error <%d>");
}
