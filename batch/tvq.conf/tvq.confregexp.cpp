/* Host patterns as regular expressions. */
#include "batch/tvq.conf/tvq.confregexp.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.hostpat.h"

// Turns the host patterns of member lists into regular expression text, has one installed hook
// compile it and asks a second one for matches. Text runs from handleRegMember, which parts
// included from '~' excluded patterns, through convertToRegExp, where rangeToRegex writes the
// numeric ranges. preprocess_reg_exp sends patterns down that same path as a trial and rewrites
// the refused ones. A word "*" bypasses the compile hook: its handle goes into a shared set, which
// matching and release consult to tell it from the hook's own handles. The hooks must be set
// before patterns are converted or matched.
regCompFunc_t pt2RegCompFunc = nullptr;
regExecFunc_t pt2RegExecFunc = nullptr;
hgUpdFunc_t pt2HGUpdFunc = nullptr;

void setRegCompFunc(regCompFunc_t fn) {
    pt2RegCompFunc = fn;
}
void setRegExecFunc(regExecFunc_t fn) {
    pt2RegExecFunc = fn;
}
void setHGUpdFunc(hgUpdFunc_t fn) {
    pt2HGUpdFunc = fn;
}

namespace {

/* Handles handed out for "*" texts.  They are plain empty texts that the
 * caller may free, so an address is forgotten as soon as the compile hook
 * hands the same address out for a real expression. */
std::unordered_set<void *> &everythingHandles() {
    static std::unordered_set<void *> s;
    return s;
}

/* Most single-range patterns one multi-range pattern of a configuration
 * file may stand for: a hostile text must not make the reader build
 * billions of them. */
constexpr int kMaxSingleRanges = 65536;

// Zero counts as one digit, so the range code has at least one place to work on.
int numDigits(long v) {
    int d = 1;
    while (v >= 10) {
        v /= 10;
        d++;
    }
    return d;
}

long pow10(int k) {
    long p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

/* The i-th digit from the right (i from 1). */
int digitAt(long v, int i) {
    // Places beyond the number's length read as 0 (place 2 of 8 is 0), so a short lower bound can
    // be compared with a longer upper bound place by place.
    return (int)((v / pow10(i - 1)) % 10);
}

bool allDigits(const std::string &s) {
    if (s.empty()) return false;
    // The cast matters because isdigit is undefined for negative values, which a plain char may
    // hold.
    for (char c : s)
        if (!isdigit((unsigned char)c)) return false;
    return true;
}

/* The expression of a bracket range; false when it is refused. */
bool rangeExpression(const std::string &range, std::string &out) {
    size_t sep = range.find_first_of("-:");
    std::string lo = range.substr(0, sep);
    // Nine digits at most keep a bound within int for the casts below. Leading zeros are refused
    // because the expression is written without them: "08" would turn into 8 and lose its padding.
    // A lone "0" is a valid lower bound.
    if (lo.size() < 1 || lo.size() > 9 || !allDigits(lo) || (lo.size() > 1 && lo[0] == '0')) return false;
    if (sep == std::string::npos) {
        out = lo;
        return true;
    }
    std::string hi = range.substr(sep + 1);
    // A second separator, as in "1-3-5", refuses the range.
    if (hi.find_first_of("-:") != std::string::npos) return false;
    if (hi.size() < 1 || hi.size() > 9 || !allDigits(hi) || hi[0] == '0') return false;
    long l = atol(lo.c_str()), h = atol(hi.c_str());
    if (l > h) return false;
    if (l == h) {
        out = lo;
        return true;
    }
    const char *r = rangeToRegex((int)l, (int)h);
    if (!r) return false;
    // Copied at once, because rangeToRegex reuses its storage on the next call.
    out = r;
    return true;
}

/* One word's alternative; false when the word is refused. */
bool wordAlternative(const std::string &word, std::string &out) {
    size_t close = word.find(']');
    // A '[' after the first ']' means a second group, as in rack[1-2]n[3-4]. Only one group can be
    // translated here; preprocess_reg_exp is the place that splits such words.
    if (close != std::string::npos && word.find('[', close) != std::string::npos) return false;
    std::string starred;
    for (char c : word) {
        if (c == '*')
            starred += ".*";
        else
            starred += c;
    }
    if (!isRegExp(word.c_str())) {
        // The domain is dropped and the short name must stand alone or be followed by a dot:
        // hostA.dom gives ^hostA$|^hostA[.].*, which does not take hostA1.
        std::string name = word.substr(0, word.find('.'));
        out = "^" + name + "$|^" + name + "[.].*";
        return true;
    }
    out = "^";
    size_t open = starred.find('[');
    size_t sclose = starred.find(']');
    // Without a bracket pair in the right order there is no range to translate, and the text goes
    // through with only its stars changed.
    if (open == std::string::npos || sclose == std::string::npos || sclose < open) {
        out += starred;
    } else {
        std::string expr;
        if (!rangeExpression(starred.substr(open + 1, sclose - open - 1), expr)) return false;
        // With the ending added below, node[8-12] becomes ^node([8-9]|1[0-2])($|[.].*).
        out += starred.substr(0, open) + expr + starred.substr(sclose + 1);
    }
    // This ending allows a domain but no further characters, so node[1-2] does not take node10.
    // After a final '*' the ".*" already covers the rest.
    if (word.back() != '*') out += "($|[.].*)";
    return true;
}

/* Frees a handle this unit made for a "*" text; handles of the compile hook
 * belong to the hook's owner and are left alone. */
void discardHandle(void *h) {
    // The erase result tells whether the address was on record. It leaves the set together with
    // the free, so releasing a handle twice in a row does not free it twice.
    if (h && everythingHandles().erase(h)) free(h);
}

void *convertImpl(const char *text) {
    static const char fname[] = "convertToRegExp";
    std::vector<std::string> words = tvqconf::blankWords(text);
    for (const std::string &w : words) {
        // This search runs before any word is translated, so a "*" settles the whole text even
        // beside a word that would be refused.
        if (w == "*") {
            void *all = calloc(1, 1);
            if (!all) {
                tvqerrno = TVQE_NO_MEM;
                return nullptr;
            }
            everythingHandles().insert(all);
            return all;
        }
    }
    std::string expr;
    for (const std::string &w : words) {
        std::string alt;
        if (!wordAlternative(w, alt)) {
            tvqerrno = TVQE_BAD_REGEXP;
            return nullptr;
        }
        // '|' binds loosest in an expression, so each alternative carries its own '^' and end
        // condition.
        if (!expr.empty()) expr += '|';
        expr += alt;
    }
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Converted <%s> to <%s>", fname, text, expr.c_str());
    // Refused words have already returned above, so bad patterns are reported even without a hook.
    // Here tvqerrno stays as it was, which lets a caller tell a missing hook from a refusal.
    if (!pt2RegCompFunc) return nullptr;
    void *h = pt2RegCompFunc(expr.c_str());
    if (!h) {
        tvqerrno = TVQE_BAD_REGEXP;
        return nullptr;
    }
    everythingHandles().erase(h);
    return h;
}

} // namespace

void *convertToRegExp(const char *text) {
    if (!text) {
        tvqerrno = TVQE_BAD_REGEXP;
        return nullptr;
    }
    try {
        return convertImpl(text);
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
}

void releaseRegExp(void *handle) {
    discardHandle(handle);
}

const char *toRegForRange(int a, int b) {
    static char buf[48];
    if (a == b)
        snprintf(buf, sizeof buf, "%d", a);
    else
        snprintf(buf, sizeof buf, "[%d-%d]", a, b);
    return buf;
}

// Covers the range with three kinds of alternatives: numbers just above lo that share its leading
// digits, numbers just below hi that share its leading digits, and whole blocks whose top digit
// lies between the two. For 8 to 12 the result is ([8-9]|1[0-2]).
const char *rangeToRegex(int lo, int hi) {
    return tvqconf::noThrow<const char *>(nullptr, [&]() -> const char * {
        static std::string out;
        if (lo < 0 || lo > hi) return nullptr;
        if (lo == hi) {
            out = std::to_string(lo);
            return out.c_str();
        }
        long l = lo, h = hi;
        int D = numDigits(h);
        /* The run of equal leading digits goes in front of the group. */
        std::string prefix;
        // The comparison runs over the width of hi, so a shorter lo has a 0 in front and shares no
        // prefix.
        for (int i = D; i >= 1 && digitAt(l, i) == digitAt(h, i); i--)
            prefix += (char)('0' + digitAt(h, i));
        if (!prefix.empty()) {
            int k = D - (int)prefix.size();
            // From here l, h and D describe only what follows the prefix: 123 to 157 gives prefix
            // "1", l 23, h 57 and D 2. As lo is below hi, at least one digit is left.
            long base = atol(prefix.c_str()) * pow10(k);
            l -= base;
            h -= base;
            D = k;
        }
        std::vector<std::string> alts;
        auto nines = [](int n) {
            std::string s;
            for (int j = 0; j < n; j++)
                s += "[0-9]";
            return s;
        };
        // Lower side: each step keeps the digits of l above place i, raises place i and frees the
        // places to its right. For l 23 and D 2 this gives 2[3-9].
        for (int i = 1; i <= D - 1; i++) {
            int d = digitAt(l, i);
            long above = l / pow10(i);
            // No digit is larger than 9, so a higher place has nothing to add. Place 1 is never
            // skipped, because its alternative holds lo itself.
            if (i > 1 && d == 9) continue;
            std::string a;
            if (!prefix.empty()) {
                a = std::to_string(above);
                // Behind a prefix, zeros are significant digits and must be written out: 1005 to
                // 1123 leaves l 5 with D 3, so "0" is padded to "00" and gives 00[5-9].
                if ((int)a.size() < D - i) a.insert(0, (size_t)(D - i) - a.size(), '0');
            } else if (above > 0) {
                a = std::to_string(above);
            }
            // Place 1 starts at d to include lo; higher places start at d + 1, because the numbers
            // with d itself are covered by the steps before.
            a += i == 1 ? toRegForRange(d, 9) : toRegForRange(d + 1, 9);
            a += nines(i - 1);
            alts.push_back(a);
        }
        // Upper side, the mirror image: place i is lowered instead of raised. For h 57 this gives
        // 5[0-7], with hi itself included by place 1.
        for (int i = 1; i <= D - 1; i++) {
            int d = digitAt(h, i);
            long above = h / pow10(i);
            if (i > 1 && d == 0) continue;
            // No padding is needed here: h is larger than l at place D, so its top digit is not 0
            // and the text has its full D - i digits.
            std::string a = std::to_string(above);
            a += i == 1 ? toRegForRange(0, d) : toRegForRange(0, d - 1);
            a += nines(i - 1);
            alts.push_back(a);
        }
        int lead = digitAt(l, D), ulead = digitAt(h, D);
        // With one digit left neither loop has run, and a single class covers the range: 23 to 27
        // gives 2([3-7]).
        if (D == 1) {
            alts.push_back("[" + std::to_string(lead) + "-" + std::to_string(ulead) + "]");
        } else if (ulead - lead >= 2) {
            // The blocks strictly between the two top digits: l 23 and h 57 add [3-4][0-9]. When
            // the top digits are neighbours there is no such block.
            if (lead + 1 == ulead - 1)
                alts.push_back(std::to_string(lead + 1) + nines(D - 1));
            else
                alts.push_back("[" + std::to_string(lead + 1) + "-" + std::to_string(ulead - 1) + "]" +
                               nines(D - 1));
        }
        // The parentheses keep the prefix in front of every alternative; without them '|' would
        // tie it to the first one only.
        out = prefix + "(";
        for (size_t i = 0; i < alts.size(); i++) {
            if (i) out += '|';
            out += alts[i];
        }
        out += ')';
        return out.c_str();
    });
}

int handleRegMember(const char *text, void **posRegExp, void **negRegExp) {
    static const char fname[] = "handleRegMember";
    // The outputs are cleared before the arguments are judged, so a -1 return leaves no old handle
    // behind.
    if (posRegExp) *posRegExp = nullptr;
    if (negRegExp) *negRegExp = nullptr;
    if (!text || !posRegExp || !negRegExp) return -1;
    try {
        std::string pos, neg;
        for (const std::string &w : tvqconf::blankWords(text)) {
            if (!isRegExp(w.c_str())) continue;
            bool negative = w[0] == '~';
            // The '~' only selects the list and must not reach the expression, so ~node[1-3] is
            // stored as node[1-3] in neg.
            std::string word = negative ? w.substr(1) : w;
            std::string &dst = negative ? neg : pos;
            size_t open = word.find('['), close = word.find(']');
            bool commaList = open != std::string::npos && close != std::string::npos && close > open &&
                             word.substr(open, close - open).find(',') != std::string::npos;
            // A comma between the brackets is not a range that convertToRegExp accepts, so the
            // list is first expanded into separate items.
            if (commaList) {
                char *exp = expandMultiplePattern(word.c_str(), 0);
                if (!exp) {
                    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "calloc", (int)word.size());
                    tvqerrno = TVQE_CONF_FATAL;
                    return -1;
                }
                dst += exp; /* each item already after one blank */
                free(exp);
            } else {
                dst += ' ';
                dst += word;
            }
        }
        if (!neg.empty()) {
            *negRegExp = convertToRegExp(neg.c_str());
            // Only exhausted memory fails the call. A refused pattern still ends in 0, with a NULL
            // handle and the reason in tvqerrno, which preprocess_reg_exp reads.
            if (!*negRegExp && tvqerrno == TVQE_NO_MEM) return -1;
        }
        if (!pos.empty()) {
            *posRegExp = convertToRegExp(pos.c_str());
            if (!*posRegExp && tvqerrno == TVQE_NO_MEM) return -1;
        }
        return 0;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "realloc", (int)strlen(text));
        tvqerrno = TVQE_CONF_FATAL;
        return -1;
    }
}

namespace {

int bracketChars(const std::string &w) {
    int n = 0;
    for (char c : w)
        if (c == '[' || c == ']') n++;
    return n;
}

int preprocessImpl(const char *text, char **out) {
    static const char fname[] = "preprocess_reg_exp";
    bool trace = (logclass & (LC_EXEC | LC_TRACE)) != 0;
    if (trace) tq_syslog(LOG_DEBUG, "%s,%d: enter: %s.", fname, __LINE__, text);
    /* First pass: one bracket group per word. */
    std::string first;
    // getNextWord2_ works through a writable cursor, so it gets a copy and the caller's text stays
    // as it is.
    std::string copy = text;
    char *cursor = copy.data();
    char *w;
    while ((w = getNextWord2_(&cursor)) != nullptr) {
        std::string word = w;
        // More than two bracket characters means more than one pair, which wordAlternative could
        // not translate.
        if (isRegExp(word.c_str()) && bracketChars(word) > 2) {
            int count = 0, err = 0;
            char **single = multi_range_to_single_range(word.c_str(), &count, kMaxSingleRanges, &err);
            if (!single) {
                if (trace)
                    tq_syslog(LOG_DEBUG, "%s,%d: leave for illegal format: %s(%d).", fname, __LINE__,
                              word.c_str(), err);
                return 0;
            }
            /* The array and its patterns are ours, also when the join
             * runs out of storage. */
            tvqconf::HeldTexts held{single, count};
            std::string joined;
            for (int i = 0; i < count; i++) {
                if (!single[i]) continue;
                joined += single[i];
                joined += ' ';
            }
            first += joined;
            if (trace)
                tq_syslog(LOG_DEBUG, "%s,%d: adjust exp host %s to %s, newexp0: %s.", fname, __LINE__,
                          word.c_str(), joined.c_str(), first.c_str());
        } else {
            first += word;
            first += ' ';
            if (trace)
                tq_syslog(LOG_DEBUG,
                          isRegExp(word.c_str())
                              ? "%s,%d: direct append non-multi_range exp host %s, newexp0: %s."
                              : "%s,%d: direct append non-reg exp host %s, newexp0: %s.",
                          fname, __LINE__, word.c_str(), first.c_str());
        }
    }
    /* Second pass: comma lists split, refused ranges rewritten. */
    std::string result;
    // The words are read afresh, because one word of the input may have become several in the
    // first pass.
    for (const std::string &word : tvqconf::blankWords(first)) {
        if (!isRegExp(word.c_str())) {
            result += word + " ";
            if (trace)
                tq_syslog(LOG_DEBUG, "%s,%d: direct append non-reg exp host %s, newexp: %s.", fname, __LINE__,
                          word.c_str(), result.c_str());
            continue;
        }
        char *split = nullptr;
        split_multi_pattern(word.c_str(), &split);
        if (!split) return 0;
        std::unique_ptr<char, decltype(&free)> splitHeld(split, &free);
        if (trace) tq_syslog(LOG_DEBUG, "%s,%d: split %s to %s.", fname, __LINE__, word.c_str(), split);
        std::vector<std::string> parts = tvqconf::blankWords(split);
        splitHeld.reset();
        for (const std::string &p : parts) {
            void *pos = nullptr, *neg = nullptr;
            int saved = tvqerrno;
            // Cleared so that an error seen after the trial must come from this pattern; the
            // caller's value returns when the trial sets none.
            tvqerrno = 0;
            int rc = handleRegMember(p.c_str(), &pos, &neg);
            // The trial is only about acceptance, so neither handle is kept.
            discardHandle(pos);
            discardHandle(neg);
            int err = tvqerrno;
            if (err == 0) tvqerrno = saved;
            if (rc < 0) continue;
            // Anything but a refusal keeps the pattern as written. That includes the case of no
            // compile hook, where tvqerrno stays 0.
            if (err != TVQE_BAD_REGEXP) {
                result += p + " ";
                if (trace)
                    tq_syslog(LOG_DEBUG, "%s,%d: direct append legal exp %s, newexp: %s.", fname, __LINE__,
                              p.c_str(), result.c_str());
                continue;
            }
            int perr = 0;
            int n = checkHostPattern(p.c_str(), &perr);
            if (n == -1 || n == -2) {
                if (trace)
                    tq_syslog(LOG_DEBUG, "%s,%d: leave for illegal format: %s(%d).", fname, __LINE__,
                              p.c_str(), perr);
                return 0;
            }
            size_t open = p.find('['), close = p.find(']', open == std::string::npos ? 0 : open);
            if (open == std::string::npos || close == std::string::npos) return 0;
            // The pattern is cut around its first bracket pair: ~node[01-03] gives prefix "~node",
            // range "01-03" and an empty suffix, so the exclusion mark survives the rewriting.
            std::string prefix = p.substr(0, open), range = p.substr(open + 1, close - open - 1),
                        suffix = p.substr(close + 1);
            char *adj = adjust_reg_exp(prefix.c_str(), range.c_str(), suffix.c_str());
            if (!adj) return 0;
            std::unique_ptr<char, decltype(&free)> adjHeld(adj, &free);
            result += adj;
            if (trace)
                tq_syslog(LOG_DEBUG, "%s,%d: adjust %s to %s, newexp: %s.", fname, __LINE__, p.c_str(), adj,
                          result.c_str());
        }
    }
    // *out is set only after this copy succeeds; every return of 0 leaves it untouched. The new
    // text belongs to the caller.
    char *o = strdup(result.c_str());
    if (!o) {
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
    if (trace) tq_syslog(LOG_DEBUG, "%s,%d: leave: %s.", fname, __LINE__, o);
    *out = o;
    return 1;
}

} // namespace

int preprocess_reg_exp(const char *text, char **out) {
    if (!text || !out) return 0;
    try {
        return preprocessImpl(text, out);
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
}

int checkCU_regExp(void *handle, const char *name) {
    // The set is checked before the hook is called, because a "*" handle is just an empty text
    // that the hook did not make. It therefore answers 0 here, and a caller that wants "*" to
    // match must decide that itself.
    if (!handle || everythingHandles().count(handle) || !name || !*name || !pt2RegExecFunc) return 0;
    return pt2RegExecFunc(handle, name);
}

struct groupInfoEnt *getCU_HostGrpInfoEnt(const char *name) {
    return findGroupInfo(name, HOST_GRP);
}

struct hostPartInfoEnt *getCU_HpartData(const char *name) {
    return findHostPart(name);
}

void *getCU_regExp(const char *text) {
    // NULL or empty text gives NULL without an attempt, so tvqerrno does not change.
    return text && *text ? convertToRegExp(text) : nullptr;
}

char *expandCU_regExp(const char *text, int itemCount) {
    return text && *text ? expandMultiplePattern(text, itemCount) : nullptr;
}

int expandHostgroup(char **out, const char *name) {
    return tvqconf::noThrow<int>(-1, [&]() -> int {
        if (!out) return -1;
        // Must start at 0, because expandGrp leaves the count alone for a group without members.
        int count = 0;
        char **members = expandGrp(name, &count, HOST_GRP);
        // NULL alone may just mean an empty group, so tvqerrno decides. An empty group ends with
        // an empty text in *out and 0.
        if (!members && tvqerrno == TVQE_NO_MEM) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "expandHostgroup", "realloc");
            return -1;
        }
        std::string text;
        text.reserve(512);
        for (int i = 0; members && i < count; i++) {
            text += members[i];
            text += ' ';
        }
        free_strArray(&members, &count);
        // Members hostA and hostB give "hostA hostB ", with the last blank kept. The copy comes
        // from malloc, so the caller can release it with free.
        char *p = strdup(text.c_str());
        if (!p) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "expandHostgroup", "realloc");
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        *out = p;
        return 0;
    });
}
