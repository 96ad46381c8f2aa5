/* Word lists and host-name pattern rewrites. */
#include "batch/tvq.conf/tvq.confwords.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

/* The element as isTokenMatch compares it. */
std::string bareToken(const char *s) {
    // The cut at '+' comes before the '~' is dropped, so "~hostA+2" becomes "hostA". An element
    // that begins with '+' becomes empty.
    std::string t = s;
    size_t plus = t.find('+');
    if (plus != std::string::npos) t.resize(plus);
    if (!t.empty() && t[0] == '~') t.erase(0, 1);
    return t;
}

char *dupOrNull(const std::string &s) {
    char *p = strdup(s.c_str());
    if (!p) tvqerrno = TVQE_NO_MEM;
    return p;
}

bool isSep(char c) {
    return c == '-' || c == ':';
}

bool traceOn() {
    return (logclass & (LC_EXEC | LC_TRACE)) != 0;
}

/* A cap on the recursion of adjust_reg_exp: every level moves at least one
 * zero into the prefix, so real ranges stay far below it, and a hostile
 * text cannot run the stack out. */
constexpr int kMaxAdjustDepth = 64;

char *adjustRec(const char *prefix, const char *range, const char *suffix, int depth);

} // namespace

int Str2ArrayList(const char *text, char ***array) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        // The output is cleared before the other tests, so a caller that gets 0 holds NULL rather
        // than a stale pointer.
        if (array) *array = nullptr;
        if (!text || !array) return 0;
        std::vector<std::string> w = tvqconf::blankWords(text);
        if (w.empty()) return 0;
        char **a = (char **)calloc(w.size(), sizeof(char *));
        if (!a) {
            tvqerrno = TVQE_NO_MEM;
            return 0;
        }
        for (size_t i = 0; i < w.size(); i++) {
            a[i] = strndup(w[i].data(), w[i].size());
            if (!a[i]) {
                // A failed copy takes back the ones made before it. The caller sees either the
                // whole array or none of it.
                for (size_t j = 0; j < i; j++)
                    free(a[j]);
                free(a);
                tvqerrno = TVQE_NO_MEM;
                return 0;
            }
        }
        *array = a;
        return (int)w.size();
    });
}

int ArrayList2Str(char **holder, char **array, int count) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        if (!holder) return 0;
        std::string s;
        for (int i = 0; array && i < count; i++) {
            // NULL slots are passed over on purpose: removeTokenFromString drops a word by
            // emptying its slot and rebuilding the list here.
            if (!array[i]) continue;
            s += array[i];
            s += ' ';
        }
        char *n = nullptr;
        // The new text must exist before the old one is freed, since a failure here has to leave
        // the holder as it was. An empty list skips the copy and stores NULL.
        if (!s.empty() && !(n = dupOrNull(s))) return 0;
        free(*holder);
        *holder = n;
        return 1;
    });
}

int isTokenMatch(char **array, int count, const char *token, int hostFlag) {
    return tvqconf::noThrow<int>(-1, [&]() -> int {
        if (!array || !token || count <= 0) return -1;
        // The token loses just a leading '~'. Unlike the elements, it keeps any '+' part, which
        // then takes part in the comparison.
        const char *tok = token[0] == '~' ? token + 1 : token;
        for (int i = 0; i < count; i++) {
            if (!array[i]) continue;
            std::string e = bareToken(array[i]);
            if (hostFlag ? sameHost_(e.c_str(), tok) : strcmp(e.c_str(), tok) == 0) return i;
        }
        return -1;
    });
}

namespace {

/* The words of a held list, released with the holder. */
struct HeldWords {
    char **words = nullptr;
    int n = 0;
    /* False when the split failed for lack of memory, which must not be
     * taken for an empty list. */
    bool split(const char *text) {
        n = Str2ArrayList(text, &words);
        // A count of 0 is ambiguous, so the text is split once more: if it does hold words, the 0
        // meant that memory ran out. Without this test addToken2String could add a word that is
        // already there.
        return n > 0 || !text || tvqconf::blankWords(text).empty();
    }
    ~HeldWords() {
        // A slot emptied by removeTokenFromString is NULL here, which free accepts.
        for (int i = 0; i < n; i++)
            free(words[i]);
        free(words);
    }
};

} // namespace

int addToken2String(char **holder, const char *token, int hostFlag) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        if (!holder || !token) return 0;
        HeldWords w;
        if (!w.split(*holder)) return 0;
        // A word that is already there counts as success and leaves the holder untouched.
        if (isTokenMatch(w.words, w.n, token, hostFlag) >= 0) return 1;
        std::string s = *holder ? *holder : "";
        // The list may come from elsewhere without its closing blank. "a b" plus "c" becomes "a b
        // c ", where the missing blank would otherwise join the last two words.
        if (!s.empty() && s.back() != ' ') s += ' ';
        s += token;
        s += ' ';
        char *p = dupOrNull(s);
        if (!p) return 0;
        free(*holder);
        *holder = p;
        return 1;
    });
}

int removeTokenFromString(char **holder, const char *token, int hostFlag) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        if (!holder || !token) return 0;
        HeldWords w;
        if (!w.split(*holder)) return 0;
        int idx = isTokenMatch(w.words, w.n, token, hostFlag);
        // With no match the list is still rebuilt below, which changes nothing but its spacing.
        if (idx >= 0) {
            free(w.words[idx]);
            w.words[idx] = nullptr;
        }
        return ArrayList2Str(holder, w.words, w.n);
    });
}

// The string may move, so the caller must go on with the returned pointer and drop the one it
// passed in. Since a failed call returns the old string, tvqerrno is what tells the two outcomes
// apart.
char *mycat(char *str, const char *text, const char *caller) {
    if (!text) return str;
    size_t have = str ? strlen(str) : 0, add = strlen(text);
    char *n = (char *)realloc(str, have + add + 1);
    if (!n) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", caller ? caller : "", "mycat");
        tvqerrno = TVQE_NO_MEM;
        return str;
    }
    // One byte more than the length is copied to bring the terminator along.
    memcpy(n + have, text, add + 1);
    return n;
}

int isRegExp(const char *word) {
    if (!word) return 0;
    if (strchr(word, '*')) return 1;
    // The ']' is searched for after the '[', so "a]b[" is no pattern.
    const char *open = strchr(word, '[');
    return open && strchr(open + 1, ']') ? 1 : 0;
}

namespace {
int hasWord(const char *text, std::string_view w) {
    if (!text) return 0;
    for (const std::string &x : tvqconf::blankWords(text))
        if (x == w) return 1;
    return 0;
}
} // namespace

int searchAsterik(const char *text) {
    return hasWord(text, "*");
}
int searchAllRemote(const char *text) {
    return hasWord(text, "allremote");
}

char *expandMultiplePattern(const char *word, int itemCount) {
    return tvqconf::noThrow<char *>(nullptr, [&]() -> char * {
        (void)itemCount;
        if (!word) return nullptr;
        // Just the first bracket group is taken apart; a later one stays in the suffix word for
        // word. "h[1-3,,7]x" gives " h[1-3]x h[7]x", and "h[]" gives an empty text, not NULL.
        const char *open = strchr(word, '[');
        const char *close = open ? strchr(open + 1, ']') : nullptr;
        if (!close) return nullptr;
        std::string prefix(word, open - word), suffix(close + 1);
        std::string_view items(open + 1, close - open - 1);
        std::string out;
        size_t start = 0;
        // The bound includes the size itself: after the last item, start becomes size + 1 and ends
        // the loop.
        while (start <= items.size()) {
            size_t comma = items.find(',', start);
            if (comma == std::string_view::npos) comma = items.size();
            if (comma > start) {
                out += ' ';
                out += prefix;
                out += '[';
                out += items.substr(start, comma - start);
                out += ']';
                out += suffix;
            }
            start = comma + 1;
        }
        return dupOrNull(out);
    });
}

int split_multi_pattern(const char *word, char **out) {
    static const char fname[] = "split_multi_pattern";
    if (!word || !out) return 0;
    // Commas are counted over the whole word, inside brackets or not, so the result can exceed the
    // number of patterns written to *out.
    int items = 1;
    for (const char *p = word; *p; p++)
        if (*p == ',') items++;
    char *exp = nullptr;
    if (items > 1) {
        exp = expandMultiplePattern(word, items);
        if (!exp && tvqerrno == TVQE_NO_MEM) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "calloc", (int)strlen(word) * items);
            tvqerrno = TVQE_CONF_FATAL;
            // This failure returns the item count, the one further down returns 0. A caller has to
            // check tvqerrno, not the result, before it uses *out.
            return items;
        }
    }
    /* Commas without a bracket group leave the word as it is. */
    const char *body = exp ? exp : word;
    // Room for the leading blank, the body and the terminator; the copy below takes the terminator
    // with it. An expanded body brings its own blank, so that text starts with two.
    size_t size = 1 + strlen(body) + 1;
    char *p = (char *)malloc(size);
    if (p) {
        p[0] = ' ';
        memcpy(p + 1, body, size - 1);
    }
    free(exp);
    if (!p) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "calloc", (int)size);
        tvqerrno = TVQE_CONF_FATAL;
        return 0;
    }
    *out = p;
    return items;
}

namespace {

/* Low and high end of a range (no separator: high empty, hasSep false). */
struct RangeEnds {
    std::string lo, hi;
    bool hasSep = false;
};

RangeEnds splitEnds(const char *range) {
    RangeEnds r;
    const char *p = range;
    // The first separator ends the low part, and a further one stays in the high part.
    while (*p && !isSep(*p))
        p++;
    r.lo.assign(range, p - range);
    if (*p) {
        r.hasSep = true;
        r.hi = p + 1;
    }
    return r;
}

bool zeroPadded(const std::string &s) {
    // A lone "0" is a number and not padding, hence the length test.
    return s.size() > 1 && s[0] == '0';
}

} // namespace

int parse_range_type(const char *range) {
    return tvqconf::noThrow<int>(0, [&]() -> int {
        if (!range) return 0;
        RangeEnds r = splitEnds(range);
        // "7-12" is of type 1, "001-150" of type 2, and "0010-99" gives 0 because its low end is
        // longer than its high end. Lengths are compared, not values.
        if (!r.hasSep || !zeroPadded(r.lo)) return 1;
        return r.lo.size() <= r.hi.size() ? 2 : 0;
    });
}

int extract_leading_zeros(const char *range, char **out) {
    return tvqconf::noThrow<int>(-1, [&]() -> int {
        if (!range || !out) return 0;
        RangeEnds r = splitEnds(range);
        size_t zeros = 0;
        std::string text;
        if (!r.hasSep) {
            // The last character is never moved out, so "000" gives two zeros and the rest "0",
            // not an empty text.
            while (zeros + 1 < r.lo.size() && r.lo[zeros] == '0')
                zeros++;
            text = r.lo.substr(zeros);
        } else {
            // Zeros may leave a range only where both ends have them in the same place. "001-010"
            // gives one zero and the rest "01-10", while "001-150" keeps its zeros because the
            // high end has none.
            if (zeroPadded(r.hi)) {
                while (zeros + 1 < r.lo.size() && zeros + 1 < r.hi.size() && r.lo[zeros] == '0' &&
                       r.hi[zeros] == '0')
                    zeros++;
            }
            text = r.lo.substr(zeros) + "-" + r.hi.substr(zeros);
        }
        char *p = dupOrNull(text);
        if (!p) return -1;
        *out = p;
        return (int)zeros;
    });
}

int split_range(const char *range, char **low, char **high) {
    return tvqconf::noThrow<int>(-1, [&]() -> int {
        if (!range || !low || !high) return 1;
        RangeEnds r = splitEnds(range);
        if (!r.hasSep) return 1;
        size_t w = r.lo.size();
        // For "001-150" the width is 3, so the boundary lies between "099" and "100" and the
        // halves are "001-099" and "100-150". An end that sits on the boundary stands alone:
        // "09-10" gives "09" and "10".
        std::string lowTop = "0" + std::string(w > 0 ? w - 1 : 0, '9');
        std::string highBottom = "1" + std::string(w > 0 ? w - 1 : 0, '0');
        std::string l = r.lo == lowTop ? r.lo : r.lo + "-" + lowTop;
        std::string h = r.hi == highBottom ? r.hi : highBottom + "-" + r.hi;
        char *lp = dupOrNull(l);
        char *hp = lp ? dupOrNull(h) : nullptr;
        // The second copy is not tried when the first failed, so this one test covers both.
        if (!hp) {
            free(lp);
            return -1;
        }
        if (traceOn())
            tq_syslog(LOG_DEBUG, "%s,%d, split range %s to %s and %s.", "split_range", __LINE__, range, lp,
                      hp);
        *low = lp;
        *high = hp;
        return 0;
    });
}

namespace {

// Common zeros go into the prefix, then a range that is still padded is split and its low half
// handled again. host[001-150] splits into 001-099 and 100-150. The low half becomes host0 with
// 01-99 and splits into 01-09 and 10-99, and 01-09 becomes host00[1-9]. The list then reads
// host00[1-9], host0[10-99], host[100-150], with one or two blanks between the words.
char *adjustRec(const char *prefix, const char *range, const char *suffix, int depth) {
    static const char fname[] = "adjust_reg_exp";
    /* The pieces are released however the text building ends. */
    using Held = std::unique_ptr<char, decltype(&free)>;
    const char *sfx = suffix ? suffix : "";
    if (traceOn()) tq_syslog(LOG_DEBUG, "%s,%d: enter: %s[%s]%s.", fname, __LINE__, prefix, range, sfx);
    char *rest = nullptr;
    int zeros = extract_leading_zeros(range, &rest);
    if (zeros < 0) return nullptr;
    Held restHeld(rest, &free);
    std::string newPrefix = std::string(prefix) + std::string(zeros, '0');
    if (zeros > 0 && traceOn())
        tq_syslog(LOG_DEBUG, "%s,%d: adjust prefix and range to %s and %s.", fname, __LINE__,
                  newPrefix.c_str(), rest);
    std::string result;
    char *low = nullptr, *high = nullptr;
    // A value of 1 means "no split": the range needs none, cannot be split, or the depth limit is
    // reached. In these cases it goes into the result as it stands.
    int split = depth < kMaxAdjustDepth && parse_range_type(rest) == 2 ? split_range(rest, &low, &high) : 1;
    Held lowHeld(low, &free), highHeld(high, &free);
    if (split < 0) return nullptr;
    if (split == 0) {
        char *sub = adjustRec(newPrefix.c_str(), low, suffix, depth + 1);
        lowHeld.reset();
        // Running out of memory at a deeper level gives up the whole result, because a partial
        // list would silently lose hosts.
        if (!sub) return nullptr;
        Held subHeld(sub, &free);
        result = std::string(sub) + " " + newPrefix + "[" + high + "]" + sfx + " ";
    } else {
        result = newPrefix + "[" + rest + "]" + sfx + " ";
    }
    if (traceOn())
        tq_syslog(LOG_DEBUG, "%s,%d, leave: %s[%s]%s, adjusted_exp: %s.", fname, __LINE__, prefix, range, sfx,
                  result.c_str());
    return dupOrNull(result);
}

} // namespace

char *adjust_reg_exp(const char *prefix, const char *range, const char *suffix) {
    return tvqconf::noThrow<char *>(nullptr, [&]() -> char * {
        if (!prefix || !range) return nullptr;
        return adjustRec(prefix, range, suffix, 0);
    });
}

char *a_getNextWord_(char **line) {
    char *word = getNextWord_(line);
    if (word == nullptr) return nullptr;
    /* The cursor stands just after the word (or the piece of it that fit
     * the reader's buffer), so the rest of the word lies right before it. */
    size_t len = strlen(word);
    // The cursor steps back by what follows the last '('. For "EXCLUDE(1" the length is 9 and the
    // text up to and including '(' takes 8, so it moves back 1, onto the "1". This is computed
    // before the word is cut, as strrchr needs it whole.
    if (char *open = strchr(word, '(')) {
        *line -= len - (size_t)(strrchr(word, '(') + 1 - word);
        open[1] = '\0';
        return word;
    }
    char *close = strchr(word, ')');
    // A word that starts with ')' is returned as it is. Cutting it would give an empty word and
    // put the cursor back on the same ')', so a caller's loop would never get further.
    if (close != nullptr && close != word) {
        *line -= len - (size_t)(strrchr(word, ')') - word);
        *close = '\0';
    }
    return word;
}
