/* The memory and swap maxima of a resource requirement; see
 * tvq.resreqmax.h.  The texts are worked on as std::string copies, so the
 * caller's text is never changed. */
#include "batch/tvq.submit/tvq.resreqmax.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"

namespace {

// Finds the largest mem and swp values in the rusage sections of a resource requirement and raises
// the caller's figures to them. getResReqMaxima_r sorts the text by shape into simple, compound or
// alternative, and the latter two break it into brace terms that are read like simple ones. Each
// such text goes through genRTreeNode_r and parseResReq_r, which isolates the usage, then
// parseUsage_r, which cuts it at commas, and parseSubUsageExpr_r, which reads the name=value
// pairs. A negative result means failure at every level, and figures are collected in local copies
// so that a failed reading leaves the caller's untouched.
int shapeOf(const char *text);

// The position in this table is the section number that getFirstSection_r returns, and kRusage,
// kSame and kAffinity index into it. Reordering or inserting a keyword means changing those
// constants and kNumKeywords too.
const char *const kKeywords[] = {"select", "order", "rusage", "filter", "span", "same", "cu", "affinity"};
constexpr int kNumKeywords = 8;
constexpr int kRusage = 2;
constexpr int kSame = 5;
constexpr int kAffinity = 7;
constexpr int kMaxUsagePieces = 255;
// A third level passes only when alternative() lifts a same section out of the group; otherwise
// its later test stops at two.
constexpr int kMaxBraceDepth = 3;

/* Every conversion of fmt is a "%s"; each one gets an argument (an empty
 * text where the caller gives none), so no line reads past what it was
 * given. */
void debugLine(const char *fmt, const char *a, const char *b = nullptr, const char *c = nullptr) {
    if (logclass & (LC_TRACE | LC_RESREQ)) tq_syslog(LOG_DEBUG, fmt, a, b ? b : "", c ? c : "");
}

// The terminating zero is not a blank, so loops that skip blanks in a C string stop at its end.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        b++;
    while (e > b && isBlank(s[e - 1]))
        e--;
    return std::string(s.substr(b, e - b));
}

// True for an empty text as well, which callers use to mean that nothing is left.
bool allBlank(std::string_view s) {
    for (char c : s)
        if (!isBlank(c)) return false;
    return true;
}

/* Position of the first valid occurrence of keyword k in s, with the
 * position of its "[" in *bracket; npos when none.  A keyword counts at the
 * start (after blanks) or right after a blank or "]", followed by optional
 * blanks and "[". */
size_t findKeyword(std::string_view s, int k, size_t *bracket) {
    std::string_view kw = kKeywords[k];
    size_t lead = 0;
    while (lead < s.size() && isBlank(s[lead]))
        lead++;
    // A rejected hit only moves the search on by one character: in "reorder[a] order[b]" the first
    // "order" follows an "e" and is passed over, and the second is found.
    for (size_t p = s.find(kw); p != std::string_view::npos; p = s.find(kw, p + 1)) {
        bool before = p == lead || (p > 0 && (isBlank(s[p - 1]) || s[p - 1] == ']'));
        if (!before) continue;
        size_t q = p + kw.size();
        while (q < s.size() && isBlank(s[q]))
            q++;
        if (q < s.size() && s[q] == '[') {
            if (bracket) *bracket = q;
            return p;
        }
    }
    return std::string_view::npos;
}

/* Removes one pair of enclosing single or double quotes. */
std::string unquote(std::string s) {
    std::string t = trim(s);
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        return t.substr(1, t.size() - 2);
    // Without quotes the text comes back as given, blanks included; the trimmed copy serves only
    // for the test.
    return s;
}

/* The rusage section of a simple requirement under either parser; "" with
 * true when there is none, false on a syntax failure. */
bool rusageBySections(const std::string &text, std::string *usage) {
    bool seen[RESREQ_SECTION_PLAIN + 1] = {};
    const char *cur = text.c_str();
    bool first = true;
    usage->clear();
    while (!allBlank(cur)) {
        const char *start = nullptr;
        int len = 0;
        int sec = getFirstSection_r(cur, &start, &len);
        if (sec == -2 || sec == -1) return false;
        // Bare text shares slot 0 with select, so "type==any select[x]" fails as a repeated
        // section.
        int slot = sec == RESREQ_SECTION_PLAIN ? 0 : sec;
        // Bare text may only come first: "rusage[mem=5] type==any" fails here, and is then left to
        // rusageByCuts.
        if (sec == RESREQ_SECTION_PLAIN && !first) return false;
        if (seen[slot]) return false;
        seen[slot] = true;
        if (sec == RESREQ_SECTION_PLAIN) {
            cur = start + len;
        } else {
            // The length reported for a bracketed section includes its "]", so one is taken off
            // for the content, while start + len below lands just after the bracket.
            if (sec == kRusage) *usage = trim(std::string_view(start, (size_t)len - 1));
            cur = start + len;
        }
        first = false;
    }
    return true;
}

// The lenient counterpart of rusageBySections: it takes the first rusage section wherever it
// stands and does not mind order, repeats or bare text in between. No rusage section at all is a
// success with an empty usage.
bool rusageByCuts(const std::string &text, std::string *usage) {
    usage->clear();
    /* every section that is written out must be closed, not only the one
     * read here */
    for (int k = 0; k < kNumKeywords; k++) {
        size_t open = 0;
        if (findKeyword(text, k, &open) != std::string::npos && text.find(']', open) == std::string::npos)
            return false;
    }
    size_t bracket = 0;
    size_t p = findKeyword(text, kRusage, &bracket);
    if (p == std::string::npos) return true;
    size_t close = text.find(']', bracket);
    if (close == std::string::npos) return false;
    std::string sec = text.substr(bracket + 1, close - bracket - 1);
    while (!sec.empty() && isBlank(sec.back()))
        sec.pop_back();
    *usage = sec;
    return true;
}

/* A duration: a number with an optional unit h, m or s. */
bool isDuration(const std::string &v) {
    std::string t = trim(v);
    // At most one unit letter is removed: "10m" is tested as "10", while a lone "h" becomes empty
    // and fails.
    if (!t.empty() && (t.back() == 'h' || t.back() == 'm' || t.back() == 's')) t.pop_back();
    return !t.empty() && isanumber_(t.c_str());
}

/* The reading of simple requirements, shared by the shapes. */
int simple(const std::string &text, struct resReqMax *max, int startFlags) {
    return genRTreeNode_r(text.c_str(), max, startFlags, 0, 0, 0);
}

/* Parses a run "[N*]{text} + [N*]{text} ..." starting at s[i] (at "{" or a
 * digit); on success *end is just after the last "}", *parts the number of
 * parts, *count the count of a single part (-1 when none) and *body the
 * text of a single part. */
bool countedRun(const std::string &s, size_t i, size_t *end, int *parts, long *count, std::string *body) {
    *parts = 0;
    *count = -1;
    // The count and body are overwritten by each part, so they mean something only when *parts
    // ends up as 1. "2*{a} + {b}" gives 2 parts, with count -1 and body "b" from the last.
    for (;;) {
        while (i < s.size() && isBlank(s[i]))
            i++;
        long n = -1;
        if (i < s.size() && isdigit((unsigned char)s[i])) {
            size_t d = i;
            while (i < s.size() && isdigit((unsigned char)s[i]))
                i++;
            n = strtol(s.substr(d, i - d).c_str(), nullptr, 10);
            while (i < s.size() && isBlank(s[i]))
                i++;
            if (i >= s.size() || s[i] != '*') return false;
            i++;
            while (i < s.size() && isBlank(s[i]))
                i++;
        }
        if (i >= s.size() || s[i] != '{') return false;
        size_t close = s.find('}', i + 1);
        if (close == std::string::npos) return false;
        std::string inner = s.substr(i + 1, close - i - 1);
        // The search stopped at the first "}", so another "{" before it means nested braces, which
        // a run may not hold.
        if (inner.find('{') != std::string::npos) return false;
        (*parts)++;
        *count = n;
        *body = trim(inner);
        i = close + 1;
        // Looks ahead with j so that *end stays just after the last "}" when no "+" follows.
        size_t j = i;
        while (j < s.size() && isBlank(s[j]))
            j++;
        if (j < s.size() && s[j] == '+') {
            i = j + 1;
            continue;
        }
        *end = i;
        return true;
    }
}

/* One alternative (a brace group with an optional weight) of an
 * alternative requirement: 0 read, 1 empty (skipped), -1 failure.  *weight
 * gets the weight, -1 when none. */
int alternative(const std::string &alt, struct resReqMax *max, int startFlags, long *weight) {
    *weight = -1;
    std::string a = trim(alt);
    if (a.empty()) return 1;
    // Inside a term genRTreeNode_r turns this flag into RESREQ_NO_USAGE_OR, so a usage such as
    // "mem=1||mem=2" is refused there.
    int flags = startFlags | RESREQ_START_IN_TERM;
    /* Brace scan: outer open, inner open, inner close, outer close. */
    size_t oOpen = std::string::npos, iOpen = std::string::npos, iClose = std::string::npos,
           oClose = std::string::npos;
    auto termFailed = []() {
        debugLine("%s: %s() failed.", "checkAlternativeResReq_r", "getNextAlternativeResTerm_r");
        return -1;
    };
    auto sameFailed = []() {
        debugLine("%s: %s() failed.", "checkAlternativeResReq_r", "extractGlobalSame4Alt_r");
        return -1;
    };
    auto readFailed = []() {
        debugLine("%s: %s() failed.", "checkAlternativeResReq_r", "genRTreeNode");
        return -1;
    };
    int depth = 0, deepest = 0;
    // Only the first opening and closing positions at depths one and two are kept; depth and
    // deepest go on being tracked for the tests below.
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == '{') {
            depth++;
            if (depth > kMaxBraceDepth) return termFailed();
            if (depth > deepest) deepest = depth;
            if (depth == 1 && oOpen == std::string::npos) oOpen = i;
            if (depth == 2 && iOpen == std::string::npos) iOpen = i;
        } else if (a[i] == '}') {
            depth--;
            if (depth < 0) return termFailed();
            if (depth == 1 && iClose == std::string::npos) iClose = i;
            if (depth == 0 && oClose == std::string::npos) oClose = i;
        }
    }
    // The group must begin at the first character, so anything written before it fails. The
    // offsets below rely on oOpen being 0.
    if (oOpen != 0 || oClose == std::string::npos) return termFailed();
    /* What follows the group: blanks and an optional "@" weight. */
    std::string tail = trim(std::string_view(a).substr(oClose + 1));
    if (!tail.empty()) {
        if (tail[0] != '@') return termFailed();
        std::string w = trim(std::string_view(tail).substr(1));
        if (w.empty() || !isdigitstr_(w.c_str())) return termFailed();
        *weight = strtol(w.c_str(), nullptr, 10);
    }
    // For "{{a}}@5" oClose is 4, so three characters from position 1 give "{a}".
    std::string inside = a.substr(1, oClose - 1);
    // The weight may already be set here, but alternatives() reads it only when the result is 0.
    if (allBlank(inside)) return 1;

    /* A same section lifted out of the group. */
    if (depth == 0 && iOpen != std::string::npos && iClose != std::string::npos && iClose < oClose) {
        std::string lead = a.substr(oOpen + 1, iOpen - oOpen - 1);
        std::string trail = a.substr(iClose + 1, oClose - iClose - 1);
        /* A leading section may carry the group's count: "same[x] N*{...}". */
        std::string leadCount;
        std::string leadSame = trim(lead);
        // Splits the count off the leading section. For "{same[x] 2*{a}}" the lead is "same[x]
        // 2*", leaving leadCount "2" and leadSame "same[x]". A "*" without digits stays in place,
        // and isGlobalSame_r then rejects the text.
        if (!leadSame.empty() && leadSame.back() == '*') {
            std::string t = trim(std::string_view(leadSame).substr(0, leadSame.size() - 1));
            size_t d = t.size();
            while (d > 0 && isdigit((unsigned char)t[d - 1]))
                d--;
            if (d < t.size()) {
                leadCount = t.substr(d);
                leadSame = trim(std::string_view(t).substr(0, d));
            }
        }
        bool isLead = isGlobalSame_r(leadSame.c_str()) != 0;
        bool isTrail = isGlobalSame_r(trail.c_str()) != 0;
        if (isLead && isTrail) return sameFailed();
        if (isLead || isTrail) {
            if (isLead && !allBlank(trail)) return sameFailed();
            if (isTrail && !allBlank(lead)) return sameFailed();
            std::string section = trim(isLead ? leadSame : trail);
            std::string body = trim(std::string_view(a).substr(iOpen + 1, iClose - iOpen - 1));
            std::string rewritten;
            // checkCompoundResReq_r wants the section outside and blanks the outermost braces, so
            // a brace group must remain within them. A body that already has groups gets one pair,
            // others get two: "{same[x] 2*{a}}" becomes "{2*{a}} same[x]".
            if (shapeOf(body.c_str()) == 1)
                rewritten = "{" + body + "} " + section;
            else if (!leadCount.empty())
                rewritten = "{" + leadCount + "*{" + body + "}} " + section;
            else
                rewritten = "{{" + body + "}} " + section;
            if (checkCompoundResReq_r(rewritten.c_str(), max, flags) < 0) return readFailed();
            return 0;
        }
    }
    // Placed after the lifting above, because only a group with a same section may use the third
    // level.
    if (deepest > 2) return termFailed();

    /* The term grammar. */
    std::string in = trim(inside);
    std::string term;
    long count = -1;
    if (in.find('{') != std::string::npos) {
        size_t end = 0;
        int parts = 0;
        std::string body;
        if (!countedRun(in, 0, &end, &parts, &count, &body) || !allBlank(std::string_view(in).substr(end)))
            return termFailed();
        // A single counted part is unwrapped: "2*{a}" becomes term "a" with count 2. Several
        // parts, or one without a count, keep their braces, so that shapeOf reports 1 and the
        // compound reader takes them.
        if (parts == 1 && count >= 0) {
            term = body;
        } else {
            term = in;
            count = -1;
        }
    } else {
        term = in;
    }
    if (term.empty()) return 1;
    int rc = shapeOf(term.c_str()) == 1
                 ? checkCompoundResReq_r(term.c_str(), max, flags)
                 : genRTreeNode_r(term.c_str(), max, flags, count > 0 ? 2 : 3, count > 0 ? (int)count : 0,
                                  *weight < 0 ? 0 : (int)*weight);
    if (rc < 0) return readFailed();
    return 0;
}

int alternatives(const std::string &text, struct resReqMax *max, int startFlags) {
    if (text.find_first_of("{}") == std::string::npos) return -1;
    if (simple("type==any", max, startFlags | RESREQ_START_IN_TERM) < 0) {
        debugLine("%s: %s() failed.", "checkAlternativeResReq_r", "genRTreeNode");
        return -1;
    }
    const char *base = text.c_str();
    size_t from = 0;
    long previous = -1;
    bool firstAlt = true;
    int depth = 0;
    // The loop also runs once at i == text.size(), so the last alternative takes the same path as
    // those ended by "||".
    for (size_t i = 0;; i++) {
        bool atEnd = i >= text.size();
        if (!atEnd) {
            if (text[i] == '{') depth++;
            if (text[i] == '}') depth--;
            // Only a "||" outside all braces separates alternatives; one inside belongs to the
            // text of its group.
            if (depth != 0 || text.compare(i, 2, "||") != 0) continue;
            if (isEndOfAlt_r(base, base + i) != 1) {
                debugLine("%s: %s() failed.", "checkAlternativeResReq_r", "getNextAlternativeResTerm_r");
                return -1;
            }
        }
        long weight = -1;
        int rc = alternative(text.substr(from, i - from), max, startFlags, &weight);
        if (rc < 0) return -1;
        if (rc == 0) {
            long w = weight < 0 ? 0 : weight;
            // A missing weight counts as 0. The first alternative read may not have a weight above
            // 0, and later weights may not fall: "{a}||{b}@10||{c}@5" fails at the third because 5
            // is below 10. Equal weights pass, and empty alternatives take no part in the
            // comparison.
            if (firstAlt && weight > 0) return -1;
            if (!firstAlt && w < previous) return -1;
            previous = w;
            firstAlt = false;
        }
        if (atEnd) return 0;
        from = i + 2;
        // Steps onto the second bar; the loop's own increment then reaches from.
        i++;
        if (allBlank(std::string_view(text).substr(from))) return -1;
    }
}

/* The shape checkResReqStr_r tells; storage running out throws. */
int shapeOf(const char *text) {
    // Results: 0 without braces, 1 with braces but no alternatives, 2 for alternatives, 3 for a
    // stray "|", 4 for a stray "&", and -1 when opening and closing braces differ in number. A
    // null text counts as 0.
    if (!text) return 0;
    std::string s(text);
    /* Affinity sections may hold anything; they take no part in the shape. */
    std::string cleaned;
    bool cut = true;
    for (size_t pos = 0;;) {
        size_t bracket = 0;
        // p and bracket are relative to pos, since only the remainder is searched; the search for
        // "]" has to add pos back.
        size_t p = findKeyword(std::string_view(s).substr(pos), kAffinity, &bracket);
        if (p == std::string::npos) {
            cleaned += s.substr(pos);
            break;
        }
        size_t close = s.find(']', pos + bracket);
        if (close == std::string::npos) {
            cut = false;
            break;
        }
        cleaned += s.substr(pos, p);
        pos = close + 1;
    }
    // With an unclosed affinity section nothing is cut out: the whole text is judged, and the test
    // for a single "|" is passed over.
    if (!cut)
        cleaned = s;
    else {
        for (size_t i = 0; i < cleaned.size(); i++) {
            // Bars are consumed in pairs, so "||" is accepted and the third bar of "|||" gives 3.
            if (cleaned[i] == '|') {
                if (i + 1 < cleaned.size() && cleaned[i + 1] == '|') {
                    i++;
                    continue;
                }
                return 3;
            }
        }
    }
    for (size_t i = 0; i < cleaned.size(); i++) {
        if (cleaned[i] == '&') {
            if (i + 1 < cleaned.size() && cleaned[i + 1] == '&') {
                i++;
                continue;
            }
            return 4;
        }
    }
    long open = 0, close = 0;
    for (char c : cleaned) {
        open += c == '{';
        close += c == '}';
    }
    if (open == 0 && close == 0) return 0;
    // Only the numbers are compared. "}{" passes as shape 1 and is refused later by
    // checkCompoundResReq_r, which expects "{" or a count first.
    if (open != close) return -1;
    if (cleaned.find("||") != std::string::npos) {
        int depth = 0;
        bool opened = false;
        for (size_t i = 0; i < cleaned.size(); i++) {
            char c = cleaned[i];
            if (c == '{') {
                depth++;
                opened = true;
            } else if (c == '}') {
                depth--;
            } else if (c == '|' && i + 1 < cleaned.size() && cleaned[i + 1] == '|') {
                size_t j = i + 2;
                while (j < cleaned.size() && isBlank(cleaned[j]))
                    j++;
                // The bars count only after a closed group and before another "{": "{a}||{b}" is
                // shape 2, while "{a||b}" stays shape 1.
                if (opened && depth == 0 && j < cleaned.size() && cleaned[j] == '{') return 2;
                i++;
            }
        }
    }
    return 1;
}

} // namespace

int checkResReqStr_r(const char *text) {
    return tq_onNoMemory([&] { return shapeOf(text); },
                         [] {
                             tq_syslog(LOG_ERR, "%s: Memory allocation fail", "checkResReqStr_r");
                             return -1;
                         });
}

// Returns the table index of the section at the start of the text, or RESREQ_SECTION_PLAIN for
// bare text up to the next section; -1 stands for blank or null input and -2 for a missing "]".
// *start points into the caller's text, which must outlive it. "order[cpu] span[x]" gives 1, with
// *start at "cpu]" and *len 4.
int getFirstSection_r(const char *text, const char **start, int *len) {
    if (!text || !start || !len) return -1;
    const char *t = text;
    while (isBlank(*t))
        t++;
    if (*t == '\0') return -1;
    std::string_view s(t);
    size_t best = std::string_view::npos, bestBracket = 0;
    int bestK = -1;
    // The section that stands earliest in the text wins, not the one listed first in the table.
    for (int k = 0; k < kNumKeywords; k++) {
        size_t bracket = 0;
        size_t p = findKeyword(s, k, &bracket);
        if (p != std::string_view::npos && (best == std::string_view::npos || p < best)) {
            best = p;
            bestBracket = bracket;
            bestK = k;
        }
    }
    if (best == std::string_view::npos) {
        *start = t;
        *len = (int)s.size();
        return RESREQ_SECTION_PLAIN;
    }
    // Leading blanks were skipped, so position 0 means that the text opens with a section; any
    // later position means that bare text precedes it.
    if (best == 0) {
        size_t close = s.find(']', bestBracket);
        if (close == std::string_view::npos) return -2;
        *start = t + bestBracket + 1;
        *len = (int)(close - bestBracket);
        return bestK;
    }
    *start = t;
    *len = (int)best;
    return RESREQ_SECTION_PLAIN;
}

int parseResReq_r(const char *text, struct resReqMax *max, int flags) {
    if (!text) {
        debugLine("%s, Empty resource requirement string", "parseResReq_r");
        return -1;
    }
    std::string s = unquote(text);
    std::string usage;
    bool ok = (flags & RESREQ_SECTION_PARSER) ? rusageBySections(s, &usage) : rusageByCuts(s, &usage);
    if (!ok) return -1;
    // Without RESREQ_READ_USAGE only the section syntax has been checked, and max stays as it is.
    if (!(flags & RESREQ_READ_USAGE) || usage.empty()) return 0;
    if ((flags & RESREQ_NO_USAGE_OR) && usage.find("||") != std::string::npos) return -1;
    /* Pieces separated by exactly "||". */
    std::vector<std::string> pieces;
    size_t from = 0;
    // For "mem=1||mem=2" the first piece ends at 5 and the next starts at 7. One bar or three bars
    // fail, and a trailing "||" leaves an empty last piece, which parseUsage_r accepts.
    for (size_t i = 0; i <= usage.size(); i++) {
        if (i < usage.size() && usage[i] != '|') continue;
        pieces.push_back(usage.substr(from, i - from));
        if (i == usage.size()) break;
        size_t bars = 0;
        while (i + bars < usage.size() && usage[i + bars] == '|')
            bars++;
        if (bars != 2) return -1;
        i += 1;
        from = i + 1;
    }
    // Every piece raises the same local copy, so the result is the largest value over all of them.
    // It is stored only once all pieces are read, which lets genRTreeNode_r retry with another
    // parser from unchanged figures.
    struct resReqMax local = max ? *max : resReqMax{0, 0};
    for (const std::string &piece : pieces) {
        int rc = parseUsage_r(piece.c_str(), &local, flags);
        if (rc != 0) return rc;
    }
    if (max) *max = local;
    return 0;
}

int parseUsage_r(const char *text, struct resReqMax *max, int) {
    if (!text || allBlank(text)) return 0;
    std::string s(text);
    if (s.find(',') == std::string::npos && s.find(":duration") == std::string::npos &&
        s.find(":threshold") == std::string::npos)
        return parseSubUsageExpr_r(text, max, 0);
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t i = 0; i <= s.size(); i++) {
        if (i < s.size() && s[i] != ',') continue;
        pieces.push_back(s.substr(from, i - from));
        // 255 pieces are accepted; the 256th ends the reading.
        if ((int)pieces.size() > kMaxUsagePieces) return -1;
        from = i + 1;
    }
    for (size_t i = 0; i < pieces.size(); i++) {
        int rc = parseSubUsageExpr_r(pieces[i].c_str(), max, (int)i);
        if (rc != 0) return rc;
    }
    return 0;
}

int parseSubUsageExpr_r(const char *expr, struct resReqMax *max, int) {
    if (!expr) return -1;
    std::string s = trim(expr);
    // The cursor points into this private copy, so s must not be changed or reassigned while the
    // loop runs.
    char *cursor = s.data();
    for (;;) {
        char *tok = getNextToken(&cursor);
        if (!tok) return 0;
        std::string name = trim(tok);
        // An empty name at the end of the text is the normal finish after the last pair, not an
        // error.
        if (name.empty() && (!cursor || *cursor == '\0')) return 0;
        if (!cursor || *cursor != '=') return -3;
        if (!name.empty() && name[0] == '-') name.erase(0, 1);
        // Durations are checked for form and then dropped, as they have no bearing on the maxima.
        // A bracketed list needs at least one entry, and each entry must be a duration.
        if (name == "duration") {
            char *v = getNextToken(&cursor);
            if (!v) return -3;
            std::string val = trim(v);
            if (!val.empty() && val.front() == '(') {
                if (val.back() != ')') return -3;
                std::string inner = val.substr(1, val.size() - 2);
                size_t n = 0;
                for (size_t p = 0; p < inner.size();) {
                    while (p < inner.size() && isBlank(inner[p]))
                        p++;
                    if (p >= inner.size()) break;
                    size_t e = p;
                    while (e < inner.size() && !isBlank(inner[e]))
                        e++;
                    if (!isDuration(inner.substr(p, e - p))) return -3;
                    n++;
                    p = e;
                }
                if (n == 0) return -3;
            } else if (!isDuration(val)) {
                return -3;
            }
            continue;
        }
        int count = 0;
        // getMultiVals_r frees what this points to before storing its array, so it has to start as
        // null. The array belongs to this loop, and every way out frees it.
        float *values = nullptr;
        count = getMultiVals_r(&cursor, &count, &values);
        if (count < 0) {
            free(values);
            return -3;
        }
        if (name == "threshold" && count != 1) {
            free(values);
            return -3;
        }
        bool isMem = name == "mem";
        bool isSwp = name == "swp" || name == "swap";
        // Other names are read only for their syntax. For "mem=(10 30 20)" the figure rises to 30
        // if it was lower, and never falls.
        for (int i = 0; i < count && (isMem || isSwp); i++) {
            // The test is made in float, where 2147483647 rounds up to 2147483648, so that value
            // is already refused.
            if (values[i] < 0 || values[i] >= 2147483648.0f) {
                free(values);
                return -3;
            }
            if (max && isMem && values[i] > max->mem) max->mem = values[i];
            if (max && isSwp && values[i] > max->swp) max->swp = values[i];
        }
        free(values);
    }
}

// Reads one number or a bracketed list separated by blanks, and returns how many there were. On
// failure it gives -1 and leaves *count and *values alone; on success the caller owns the new
// array and releases it with free.
int getMultiVals_r(char **cursor, int *count, float **values) {
    if (!cursor || !values) return -1;
    char *tok = getNextToken(cursor);
    if (!tok) return -1;
    std::string t = trim(tok);
    if (t.empty()) return -1;
    std::vector<float> out;
    if (t.front() == '(') {
        if (t.size() < 2 || t.back() != ')') return -1;
        std::string inner = t.substr(1, t.size() - 2);
        for (size_t p = 0; p < inner.size();) {
            while (p < inner.size() && isBlank(inner[p]))
                p++;
            if (p >= inner.size()) break;
            size_t e = p;
            while (e < inner.size() && !isBlank(inner[e]))
                e++;
            std::string w = inner.substr(p, e - p);
            if (!isanumber_(w.c_str())) return -1;
            out.push_back(strtof(w.c_str(), nullptr));
            p = e;
        }
        if (out.empty()) return -1;
    } else {
        if (!isanumber_(t.c_str())) return -1;
        out.push_back(strtof(t.c_str(), nullptr));
    }
    float *arr = (float *)calloc(out.size(), sizeof(float));
    if (!arr) return -1;
    memcpy(arr, out.data(), out.size() * sizeof(float));
    // The previous array is released only now that the new one is complete, so *values must be
    // null or a heap block on entry.
    free(*values);
    *values = arr;
    if (count) *count = (int)out.size();
    return (int)out.size();
}

int genRTreeNode_r(const char *text, struct resReqMax *max, int flags, int, int, int) {
    if (!text) {
        debugLine("%s: Empty resource requirement string", "genRTreeNode_r");
        return -1;
    }
    // The two reader flags are derived afresh from the start flags, whatever the caller passed:
    // usage is read unless RESREQ_START_CHECK_ONLY is set.
    int reader = flags & ~(RESREQ_READ_USAGE | RESREQ_NO_USAGE_OR);
    if (!(flags & RESREQ_START_CHECK_ONLY)) reader |= RESREQ_READ_USAGE;
    if (flags & RESREQ_START_IN_TERM) reader |= RESREQ_NO_USAGE_OR;
    // The strict section parser goes first and the lenient one gets a second chance, so
    // "rusage[mem=5] type==any" still yields its mem value. Swapping them would let the lenient
    // reading win for texts that both accept.
    if (parseResReq_r(text, max, reader | RESREQ_SECTION_PARSER) == 0) return 0;
    if (parseResReq_r(text, max, reader & ~RESREQ_SECTION_PARSER) == 0) return 0;
    debugLine("%s: parseResReq_r(%s) failed", "genRTreeNode_r", text);
    debugLine("%s: %s(%s) failed.", "genRTreeNode_r", "checkResReq", text);
    return -1;
}

int checkCompoundResReq_r(const char *text, struct resReqMax *max, int flags) {
    if (!text) return -1;
    std::string s(text);
    size_t firstOpen = s.find('{'), lastClose = s.rfind('}');
    if (firstOpen == std::string::npos || lastClose == std::string::npos) return -1;
    std::string section;
    bool lead = isGlobalSame_r(s.substr(0, firstOpen).c_str()) != 0;
    bool trail = isGlobalSame_r(s.substr(lastClose + 1).c_str()) != 0;
    if (lead && trail) return -1;
    if (lead || trail) {
        if (lead) {
            if (!allBlank(std::string_view(s).substr(lastClose + 1))) return -1;
            section = trim(std::string_view(s).substr(0, firstOpen));
            // Overwritten with as many blanks rather than erased, because firstOpen and lastClose
            // must still point at the braces below.
            s.replace(0, firstOpen, firstOpen, ' ');
        } else {
            if (!allBlank(std::string_view(s).substr(0, firstOpen))) return -1;
            section = trim(std::string_view(s).substr(lastClose + 1));
            s.erase(lastClose + 1);
        }
        // The outer pair only bound the section to the run, so it is blanked: "{2*{a}} same[x]"
        // leaves " 2*{a} ". A group must remain, so "{a} same[x]" fails the shape test that
        // follows.
        s[firstOpen] = ' ';
        s[lastClose] = ' ';
        if (checkResReqStr_r(s.c_str()) != 1) return -1;
    } else {
        int depth = 0;
        for (char c : s) {
            // Without a same section there is no outer pair, so any nesting is an error.
            if (c == '{' && ++depth > 1) return -1;
            if (c == '}') depth--;
        }
    }
    // The same section is read once for the whole run, behind a neutral selection that contains no
    // usage and so cannot raise the maxima.
    std::string global = section.empty() ? std::string("type==any") : "type==any " + section;
    if (simple(global, max, flags) < 0) {
        debugLine("%s: %s() failed.", "checkCompoundResReq_r", "generateRTreeNode");
        return -1;
    }
    size_t i = 0;
    bool uncounted = false;
    long sum = 0;
    for (;;) {
        while (i < s.size() && isBlank(s[i]))
            i++;
        long n = -1;
        if (i < s.size() && s[i] == '-') return -1;
        if (i < s.size() && isdigit((unsigned char)s[i])) {
            size_t d = i;
            while (i < s.size() && isdigit((unsigned char)s[i]))
                i++;
            std::string digits = s.substr(d, i - d);
            // Bounds the digits before conversion; the exact limit is applied to the sum below.
            if (digits.size() > 10) return -1;
            n = strtol(digits.c_str(), nullptr, 10);
            while (i < s.size() && isBlank(s[i]))
                i++;
            if (i >= s.size() || s[i] != '*') return -1;
            if (n == 0) return -1;
            i++;
            while (i < s.size() && isBlank(s[i]))
                i++;
        }
        if (i >= s.size() || s[i] != '{') return -1;
        size_t close = s.find('}', i + 1);
        if (close == std::string::npos) return -1;
        std::string term = s.substr(i + 1, close - i - 1);
        if (term.find('{') != std::string::npos) return -1;
        term = trim(term);
        if (term.empty()) return -1;
        if (n < 0) {
            // One term may go without a count, so "{a} + 2*{b}" passes and "{a} + {b}" fails.
            if (uncounted) return -1;
            uncounted = true;
        } else {
            sum += n;
            // The counts together may reach 2147483647; adding a further "1*{b}" to that fails.
            if (sum > 2147483647L) return -1;
        }
        // Each term raises the same max with its own values, which are not multiplied by the
        // count. Terms read before a failure have already raised it, so the caller should pass a
        // copy, as getResReqMaxima_r does.
        if (simple(term, max, flags | RESREQ_START_IN_TERM) < 0) {
            debugLine("%s: %s() failed.", "checkCompoundResReq_r", "genRTreeNode_r");
            return -1;
        }
        i = close + 1;
        while (i < s.size() && isBlank(s[i]))
            i++;
        // The only successful end: a complete term with nothing but blanks after it.
        if (i >= s.size()) return 0;
        if (s[i] != '+') return -1;
        i++;
        if (allBlank(std::string_view(s).substr(i))) return -1;
    }
}

int isGlobalSame_r(const char *text) {
    if (!text) return 0;
    std::string t = trim(text);
    std::string_view kw = kKeywords[kSame];
    if (t.compare(0, kw.size(), kw) != 0) return 0;
    size_t i = kw.size();
    while (i < t.size() && isBlank(t[i]))
        i++;
    if (i >= t.size() || t[i] != '[' || t.back() != ']') return 0;
    std::string value = t.substr(i + 1, t.size() - i - 2);
    // The whole text must be one section with content. "same[x] span[y]" is refused because the
    // part between the first "[" and the last "]" contains another "]", and "same[]" because it is
    // empty.
    if (value.find(']') != std::string::npos || allBlank(value)) return 0;
    return 1;
}

// Tells whether pos ends an alternative: 1 at the end of the text or at a "||" between two groups,
// 0 otherwise, -1 for null. start must be the beginning of the text that pos points into.
int isEndOfAlt_r(const char *start, const char *pos) {
    if (!start || !pos) return -1;
    if (*pos == '\0') return 1;
    if (strncmp(pos, "||", 2) != 0) return 0;
    const char *after = pos + 2;
    while (isBlank(*after))
        after++;
    if (*after != '{') return 0;
    std::string before = trim(std::string_view(start, (size_t)(pos - start)));
    if (!before.empty() && before.back() == '}') return 1;
    // Walks backwards over a weight: for "{a}@10 || {b}" the digits, the "@" and any blanks
    // between are peeled off until "}" is left. Digits without "@", or "@" without digits, do not
    // end an alternative.
    size_t e = before.size();
    while (e > 0 && isdigit((unsigned char)before[e - 1]))
        e--;
    if (e == before.size()) return 0;
    std::string head = trim(std::string_view(before).substr(0, e));
    if (head.empty() || head.back() != '@') return 0;
    head = trim(std::string_view(head).substr(0, head.size() - 1));
    return !head.empty() && head.back() == '}' ? 1 : 0;
}

int getResReqMaxima_r(const char *resReq, struct resReqMax *max, int startFlags) {
    if (!resReq) {
        debugLine("%s, Empty resource requirement string", "getResReqMaxima_r");
        return -1;
    }
    if (logclass & (LC_TRACE | LC_RESREQ))
        tq_syslog(LOG_DEBUG3, "%s: resReq=%s", "getResReqMaxima_r", resReq);
    // Starts from the caller's figures, so the maxima can build up over several calls, and is
    // copied back only when the whole text has been read.
    struct resReqMax local = max ? *max : resReqMax{0, 0};
    int rc;
    /* The reading only adds usage lines: running out of storage leaves
     * them out and never ends the submission. */
    try {
        switch (shapeOf(resReq)) {
        case 0: rc = simple(resReq, &local, startFlags); break;
        // Quotes are removed here because checkCompoundResReq_r would stop at them, expecting a
        // brace or a count; simple texts lose theirs in parseResReq_r.
        case 1: rc = checkCompoundResReq_r(unquote(resReq).c_str(), &local, startFlags); break;
        case 2: rc = alternatives(resReq, &local, startFlags); break;
        // Stray "|" or "&" and unequal numbers of braces are refused without any reading.
        default: rc = -1; break;
        }
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: Memory allocation fail", "getResReqMaxima_r");
        return -1;
    }
    if (rc < 0) return -1;
    if (max) *max = local;
    return 0;
}
