/* Load thresholds, AFFINITY values and CPU lists. */
#include "batch/tvq.conf/tvq.confthresh.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.split.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Both bounds are powers of two, 2^31 and 2^63, which a float holds exactly. That matters because
// getThresh compares values with them for equality and also uses them to mean that no threshold is
// set.
constexpr float kBound32 = 2147483648.0f;
constexpr float kBound64 = 9223372036854775808.0f;

/* Order types of the built-in indices r15s r1m r15m ut pg io ls it tmp swp
 * mem: the idle time and the free-space indices fall as load grows. */
const int builtInOrder[THRESH_BUILTIN_INDICES] = {INCR, INCR, INCR, INCR, INCR, INCR,
                                                  INCR, DECR, DECR, DECR, DECR};

/* The free-space indices count bytes and may exceed 2^31. */
float boundOf(int i) {
    // Positions 8 to 10 are tmp, swp and mem in the built-in order.
    return i >= 8 && i <= 10 ? kBound64 : kBound32;
}

} // namespace

// Works through the indices by position: keys[i] must belong to load index i. Each index first
// gets its unset values, which are then replaced by whatever parts of the text can be read, so one
// bad value does not affect the other indices.
void getThresh(struct tqInfo *info, struct keymap *keys, float *loadSched, float *loadStop, const char *fname,
               int *lineNum, const char *section) {
    static const char func[] = "getThresh";
    int n = info ? info->numIndx : THRESH_BUILTIN_INDICES;
    // The order type is read from resTable[i], so n must not pass the end of that table.
    if (info && info->resTable && n > info->nRes) n = info->nRes;
    if (!loadSched || !loadStop || n <= 0) return;
    const char *file = fname ? fname : "";
    const char *sec = section ? section : "";
    int line = lineNum ? *lineNum : 0;
    // The keymap ends at a NULL key and may be shorter than the index list. Indices beyond it just
    // keep their unset values.
    int keyCount = 0;
    while (keys && keys[keyCount].key)
        keyCount++;

    for (int i = 0; i < n; i++) {
        // Without a resource table the built-in order decides, and a position beyond it counts as
        // increasing.
        bool decr = info && info->resTable ? info->resTable[i].orderType == DECR
                                           : i < THRESH_BUILTIN_INDICES && builtInOrder[i] == DECR;
        float bound = boundOf(i);
        // The unset value lies at the far end, where load does not reach it: 2147483648 for r1m,
        // which grows with load, and -2^63 for mem, which falls.
        float unset = decr ? -bound : bound;
        loadSched[i] = unset;
        loadStop[i] = unset;
        if (i >= keyCount || !keys[i].val || !*keys[i].val) continue;
        const char *index = keys[i].key;
        std::string schedText, stopText;
        if (!tq_onNoMemory(
                [&] {
                    // "0.7/2" gives 0.7 for scheduling and 2 for stopping, "0.7" leaves the stop
                    // text empty, and "/2" leaves the scheduling text empty.
                    std::string value = keys[i].val;
                    size_t slash = value.find('/');
                    schedText = value.substr(0, slash);
                    stopText = slash == std::string::npos ? "" : value.substr(slash + 1);
                    return true;
                },
                [&] {
                    tq_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "malloc");
                    tvqerrno = TVQE_NO_MEM;
                    return false;
                }))
            continue;

        /* One threshold text: false when it is not a number within the
         * bounds; a negative one is taken with a warning. */
        auto parse = [&](const std::string &text, const char *which, float *out) {
            float v = my_atof(text.c_str(), bound, -bound);
            // A result equal to the upper bound is treated as a failed conversion, so the bound
            // itself cannot be given as a threshold.
            if (v == bound) {
                tq_syslog(
                    LOG_ERR,
                    "%s: File %s%s at line %d: Value <%s> of %s <%s> is not a float number between %1.1f and "
                    "%1.1f; ignored",
                    func, file, sec, line, text.c_str(), which, index, (double)-bound, (double)bound);
                tvqerrno = TVQE_CONF_WARNING;
                return false;
            }
            if (v < 0) {
                tq_syslog(LOG_WARNING,
                          "%s: File %s%s at line %d: Warning: Value <%s> of %s <%s> is not a positive number",
                          func, file, sec, line, text.c_str(), which, index);
                tvqerrno = TVQE_CONF_WARNING;
            }
            *out = v;
            return true;
        };

        /* A CPU utilisation above 1 was meant as a percentage.  (The
         * scheduling form of the message has a blank before the section.) */
        auto percent = [&](const char *which, float *v, bool blank) {
            // The message is written before the division so that it shows the value as given: 80
            // is logged and then becomes 0.8.
            tq_syslog(
                LOG_WARNING,
                "%s: File %s%s%s at line %d: For load index <%s>, %s <%2.2f> is greater than 1; assuming "
                "<%5.1f%%>",
                func, file, blank ? " " : "", sec, line, index, which, (double)*v, (double)*v);
            tvqerrno = TVQE_CONF_WARNING;
            *v /= 100.0f;
        };

        // This stays false when the scheduling text is missing or cannot be read, and the order
        // check at the end is then left out.
        bool schedGiven = false;
        float v = 0;
        if (!schedText.empty() && parse(schedText, "loadSched", &v)) {
            if (i == THRESH_UT_INDEX && v > 1.0f && v < kBound32) percent("loadSched", &v, true);
            loadSched[i] = v;
            schedGiven = true;
        }
        // A stop text that is empty or refused leaves loadStop at its unset value.
        if (stopText.empty() || !parse(stopText, "loadStop", &v)) continue;
        if (i == THRESH_UT_INDEX && v > 1.0f && loadSched[i] < kBound32) percent("loadStop", &v, false);
        loadStop[i] = v;
        /* Only two given thresholds can be in the wrong order: a missing
         * scheduling threshold must not take the suspending one's value. */
        if (!schedGiven) continue;
        // Growing load has to reach the scheduling threshold first, so "5/2" for r1m becomes 2 and
        // 5.
        if (!decr && loadSched[i] > loadStop[i]) {
            tq_syslog(
                LOG_ERR,
                "%s: File %s%s at line %d: For load index <%s>, loadStop <%2.2f> is lower than loadSched "
                "<%2.2f>; swapped",
                func, file, sec, line, index, (double)loadStop[i], (double)loadSched[i]);
            tvqerrno = TVQE_CONF_WARNING;
            std::swap(loadSched[i], loadStop[i]);
        } else if (decr && loadStop[i] > loadSched[i]) {
            tq_syslog(
                LOG_ERR,
                "%s: File %s%s at line %d: For load index <%s>, loadStop <%2.2f> is higher than loadSched "
                "<%2.2f>; swapped",
                func, file, sec, line, index, (double)loadStop[i], (double)loadSched[i]);
            tvqerrno = TVQE_CONF_WARNING;
            std::swap(loadSched[i], loadStop[i]);
        }
    }
}

namespace {

struct Range {
    // Both ends belong to the range, and a single CPU has the same number in each.
    unsigned first, last;
};

/* Reads a decimal number at *p; false when there is none.  Values above
 * the highest CPU number are capped one above it, which is all the caller
 * needs to refuse them. */
bool readNumber(const char **p, unsigned *out) {
    if (!isdigit((unsigned char)**p)) return false;
    unsigned v = 0;
    while (isdigit((unsigned char)**p)) {
        v = v * 10 + (unsigned)(**p - '0');
        // Capping after each digit keeps a long number from wrapping round to a small, valid one.
        // The remaining digits are still consumed, so *p ends behind the whole number.
        if (v > CPULIST_MAX) v = CPULIST_MAX + 1;
        (*p)++;
    }
    *out = v;
    return true;
}

// Returns 0 for a good list, -1 for bad syntax and -2 for a CPU number above the limit. "0-2,5"
// gives the ranges 0 to 2 and 5 to 5, and an empty text is a good list without ranges.
int parseCpulist(const char *text, std::vector<Range> &ranges) {
    if (!text) return -1;
    if (!*text) return 0;
    // Checking every character first means that a stray one anywhere gives -1, even behind a
    // number that is too high. It also ensures that a number below can be followed only by a
    // comma, a dash or the end.
    for (const char *c = text; *c; c++)
        if (!isdigit((unsigned char)*c) && *c != ',' && *c != '-') return -1;
    const char *p = text;
    for (;;) {
        Range r{};
        if (!readNumber(&p, &r.first)) return -1;
        r.last = r.first;
        if (*p == '-') {
            p++;
            if (!readNumber(&p, &r.last)) return -1;
            // A second dash, as in "1-2-3", is refused here.
            if (*p != ',' && *p != '\0') return -1;
            if (r.last < r.first) return -1;
        }
        if (r.first > CPULIST_MAX || r.last > CPULIST_MAX) return -2;
        ranges.push_back(r);
        if (*p == '\0') return 0;
        p++; /* the ',' */
        // A comma at the end is an error, while a doubled one fails in readNumber on the next
        // round.
        if (*p == '\0') return -1;
    }
}

} // namespace

// Parses first and then expands the ranges into an array the caller must free. *count and *cpus
// are written only on success, and an empty list gives a count of 0 with an array that is still
// allocated.
int validateCpulist(const char *text, int *count, uint16_t **cpus) {
    static const char func[] = "validateCpulist";
    std::vector<Range> ranges;
    int rc = tvqconf::noThrow(-1, [&] { return parseCpulist(text, ranges); });
    // A NULL count asks for the check alone, which is how validateAffinityColumn calls it.
    if (rc != 0 || !count) return rc;
    if (!cpus) return -1;
    size_t cap = 16, n = 0;
    auto *a = (uint16_t *)calloc(cap, sizeof(uint16_t));
    if (!a) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", func, "calloc");
        return -1;
    }
    for (const Range &r : ranges) {
        // Numbers are kept in the order written and may repeat: "3,1-3" gives 3, 1, 2, 3.
        for (unsigned c = r.first; c <= r.last; c++) {
            if (n == cap) {
                // The result goes into its own pointer because a failed realloc leaves the old
                // block allocated, and it must still be freed.
                auto *b = (uint16_t *)realloc(a, cap * 2 * sizeof(uint16_t));
                if (!b) {
                    tq_syslog(LOG_ERR, "%s: %s() failed.", func, "realloc");
                    free(a);
                    return -1;
                }
                a = b;
                cap *= 2;
            }
            a[n++] = (uint16_t)c;
        }
    }
    *count = (int)n;
    *cpus = a;
    return 0;
}

// Returns a malloc string: "all" for Y, an empty one for N, and the list without its quotes for
// CPU_LIST. A faulty value also gives an empty string, so only tqerrno and the log tell it from N.
char *validateAffinityColumn(const char *value, const char *fname, int *lineNum, const char *section) {
    if (!value) return nullptr;
    static const char listPrefix[] = "CPU_LIST=\"";
    const size_t prefixLen = sizeof listPrefix - 1;
    std::string stored;
    // kind picks the message: 1 for a malformed list, 2 for a CPU number out of range, 3 for
    // several specifiers, 4 for an unknown word. 0 means no fault so far.
    int kind = 0, specifiers = 0;
    std::string badWord;
    try {
        std::vector<std::string> ws = tqSplit(value, " \t\n\r\f\v");
        for (size_t i = 0; i < ws.size() && kind == 0; i++) {
            const std::string &w = ws[i];
            if (strcasecmp(w.c_str(), "Y") == 0 || strcasecmp(w.c_str(), "N") == 0) {
                // The second specifier only ends the loop. The count tested behind it then sets
                // the fault.
                if (++specifiers > 1) break;
                stored = toupper((unsigned char)w[0]) == 'Y' ? "all" : "";
                continue;
            }
            if (w.compare(0, prefixLen, listPrefix) != 0) {
                kind = 4;
                badWord = w;
                break;
            }
            if (++specifiers > 1) break;
            std::string list = w.substr(prefixLen);
            bool closed = false;
            // A list without blanks is complete in this word, and "CPU_LIST=\"\"" closes at once
            // with an empty list.
            if (!list.empty() && list.back() == '"') {
                list.pop_back();
                closed = true;
            }
            /* The list may be written over several words ("0, 2"); a new
             * number right after a number means the blank was a mistake. */
            while (!closed && i + 1 < ws.size()) {
                const std::string &next = ws[i + 1];
                // "0, 2" is split into two words and joined again as 0,2. "0 2" stops here instead
                // of becoming 02, stays unclosed and is reported as malformed.
                if (!list.empty() && isdigit((unsigned char)list.back()) && isdigit((unsigned char)next[0]))
                    break;
                i++;
                list += next;
                if (list.back() == '"') {
                    list.pop_back();
                    closed = true;
                }
            }
            if (!closed) {
                kind = 1;
                break;
            }
            int rc = validateCpulist(list.c_str(), nullptr, nullptr);
            if (rc == -1) kind = 1;
            if (rc == -2) kind = 2;
            stored = list;
        }
    } catch (const std::bad_alloc &) {
        tqerrno = TQE_MALLOC;
        return strdup("");
    }
    // Several specifiers take precedence over any fault found in the list itself.
    if (specifiers > 1) kind = 3;
    if (kind != 0) {
        const char *file = fname ? fname : "";
        const char *sec = section ? section : "";
        int line = lineNum ? *lineNum : 0;
        switch (kind) {
        case 1:
            tq_syslog(LOG_ERR,
                      "File %s section %s at line %d: CPU_LIST format is incorrect in AFFINITY column <%s>. "
                      "Ignored.",
                      file, sec, line, value);
            break;
        case 2:
            tq_syslog(LOG_ERR,
                      "File %s section %s at line %d: error in AFFINITY column <%s>. The CPU list must be "
                      "between 0 "
                      "and %d. Ignored.",
                      file, sec, line, value, CPULIST_MAX);
            break;
        case 3:
            tq_syslog(
                LOG_ERR,
                "File %s section %s at line %d: error in AFFINITY column <%s>. Multiple specifiers are not "
                "valid for AFFINITY. Ignored.",
                file, sec, line, value);
            break;
        default:
            tq_syslog(
                LOG_ERR,
                "File %s section %s at line %d: error in AFFINITY column <%s>. Incorrect keyword <%s> for "
                "AFFINITY. Ignored.",
                file, sec, line, value, badWord.c_str());
        }
        tqerrno = TQE_CONF_SYNTAX;
        // Whatever an earlier specifier stored is dropped, so "Y N" gives an empty string and not
        // "all".
        stored.clear();
    }
    return strdup(stored.c_str());
}

const char *loadIndexName(const struct tqInfo *info, int i) {
    static const char *const kBuiltin[THRESH_BUILTIN_INDICES] = {"r15s", "r1m", "r15m", "ut",  "pg", "io",
                                                                 "ls",   "it",  "tmp",  "swp", "mem"};
    // An index outside the table falls back to the built-in names, and one outside those gives an
    // empty string. The pointer belongs to the table or to static storage, so the caller must not
    // free it.
    if (info && info->resTable && i < info->nRes) return info->resTable[i].name;
    return i >= 0 && i < THRESH_BUILTIN_INDICES ? kBuiltin[i] : "";
}
