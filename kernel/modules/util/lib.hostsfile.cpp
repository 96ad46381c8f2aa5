/* Cluster hosts file with condensed host ranges (node[1-16]), and the
 * registered-hosts cache file of dynamically added hosts. */
#include "kernel/modules/util/lib.dnscache.int.h"
#include "base/lib/lib.split.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.textfile.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>

namespace {

// Fields on a line are parted by blanks and tabs. lineFields cuts the newline off before it
// splits, so the newline need not stand here.
const char *const kBlanks = " \t";

// The cast to unsigned char is needed because isspace is undefined for negative char values, which
// bytes above 127 can give.
void rtrim(std::string &s) {
    while (!s.empty() && isspace((unsigned char)s.back()))
        s.pop_back();
}

/* The value of a checked field value: a number or a letter's code. */
long fieldValue(const char *v) {
    // chkRangeField trims trailing blanks in place but cannot move the caller's pointer past
    // leading ones, so they are skipped again here.
    while (isspace((unsigned char)*v))
        v++;
    if (isdigit((unsigned char)*v)) return strtol(v, nullptr, 10);
    // A letter counts as its character code, so letter ranges use the same low and high arithmetic
    // as numbers: "a" gives 97, "c" gives 99, and a-c spans three values.
    return (unsigned char)*v;
}

std::vector<std::string> split(const std::string &text, const char *seps) {
    return tqSplit(text, seps);
}

// Both ends belong to the field. A field written backwards, such as 5-3, holds nothing.
bool fieldHas(const NsRangeField &f, long v) {
    return f.low <= v && v <= f.high;
}

/* How many names a parsed range gives: the size of the union of its
 * fields (a letter walk may end sooner, which only makes it fewer). */
unsigned long unionSize(const NsRange &r) {
    // A copy is sorted, since the order of r.fields is the order in which names are given and must
    // stay as written. Backwards fields are left out because they name nothing.
    std::vector<NsRangeField> f;
    for (const NsRangeField &x : r.fields)
        if (x.low <= x.high) f.push_back(x);
    std::sort(f.begin(), f.end(), [](const NsRangeField &a, const NsRangeField &b) { return a.low < b.low; });
    unsigned long n = 0;
    long end = LONG_MIN; /* one past the last value counted */
    // Sorted by low end, each field adds the part at or above end. For [1-4,3-6] the first field
    // adds 4 and sets end to 5, and the second counts from 5 to 6 and adds 2, which makes 6 names
    // and not 8.
    for (const NsRangeField &x : f) {
        long from = x.low > end ? x.low : end;
        if (x.high >= from) {
            n += (unsigned long)(x.high - from + 1);
            end = x.high + 1;
        }
    }
    return n;
}

/* The first value at or after `from` in field j that no earlier field
 * holds: every name is given once, in the order written, and the walk
 * always ends even when fields overlap. */
bool firstNewValue(const NsRange &r, size_t j, long from, long *out) {
    // A start below the field is raised to its low end, so a caller may pass either the low end or
    // the last value plus one.
    long w = from < r.fields[j].low ? r.fields[j].low : from;
    for (bool moved = true; moved && w <= r.fields[j].high;) {
        moved = false;
        // After a jump the scan restarts at field 0, because the new value may lie in a field
        // already passed. Each jump goes past the high end of a field that held w, so w rises
        // every time and the loop ends. For [1-4,3-6] with j = 1 and from = 3, field 0 holds 3, w
        // becomes 5, no earlier field holds 5, and 5 is the result.
        for (size_t k = 0; k < j; k++) {
            if (fieldHas(r.fields[k], w)) {
                w = r.fields[k].high + 1;
                moved = true;
                break;
            }
        }
    }
    if (w > r.fields[j].high) return false;
    *out = w;
    return true;
}

// Writes the index alone, right after the prefix. The caller must already have the prefix in buf
// and leave room for the index and its terminator. Numbers are written without padding, so
// node[01-03] gives node1, node2 and node3.
void writeValue(char *buf, const NsRange &r, long v) {
    if (r.letters)
        sprintf(buf + r.prefix.size(), "%c", (char)v);
    else
        sprintf(buf + r.prefix.size(), "%ld", v);
}

/* The index of a name within a range: a number, or a letter. */
bool indexOf(const char *name, const NsRange &r, long *idx) {
    // The prefix must match with the same case, and at least one character must follow it, so
    // "node" itself has no index in node[1-16].
    if (strlen(name) <= r.prefix.size() || strncmp(name, r.prefix.c_str(), r.prefix.size()) != 0)
        return false;
    const char *p = name + r.prefix.size();
    if (r.letters) {
        if (!isalpha((unsigned char)*p)) return false;
        *idx = (unsigned char)*p;
        return true;
    }
    // Requiring a digit first keeps out the sign and blanks that strtol would accept. Reading ends
    // at the first character that is not a digit, so "node5.lab" gives 5, and "node07" gives 7.
    if (!isdigit((unsigned char)*p)) return false;
    errno = 0;
    long v = strtol(p, nullptr, 10);
    // The same limit that chkRangeField sets for the ends of a range, so an index beyond it could
    // not lie in one.
    if (errno == ERANGE || v > INT_MAX) return false;
    *idx = v;
    return true;
}

// Reads configDir without a check. Callers must first make sure that it is set; those here also
// refuse an empty one.
std::string hostsFilePath() {
    std::string path = *nsState().configDir + "/hosts";
    if (path.size() > 1023) path.resize(1023);
    return path;
}

/* Splits the useful part of a line (before "#") into fields. */
std::vector<std::string> lineFields(char *line) {
    // Changes the caller's buffer. When neither character occurs, strcspn gives the length of the
    // line and the write lands on its terminator, which changes nothing. A line that is all
    // comment becomes empty.
    line[strcspn(line, "#\n")] = '\0';
    return split(line, kBlanks);
}

nameCacheEntry_t *newEntry(const std::string &hname, CacheEntryFrom from, time_t when) {
    // Zeroed memory matters: a null ai is how insertCacheEntry knows that the first address is
    // being added. The entry is released with free as long as it holds no addresses.
    nameCacheEntry_t *e = (nameCacheEntry_t *)calloc(1, sizeof *e);
    if (e == nullptr) return nullptr;
    // A name longer than the hname field is cut to fit and still terminated.
    snprintf(e->hname, sizeof e->hname, "%s", hname.c_str());
    e->from = from;
    e->entryUpdateTime = when;
    return e;
}

/* Calls each(name, official) for every name of a line's name fields, in
 * order; false when the line ends early (its first field names nothing). */
template <typename Each> bool eachLineName(const std::vector<std::string> &f, Each each) {
    std::string official;
    // Field 0 is the address, so names start at 1. A field that does not parse as a range is taken
    // as a plain name.
    for (size_t i = 1; i < f.size(); i++) {
        NsRange r;
        if (!nsParseRange(f[i].c_str(), r)) {
            if (i == 1) official = f[i];
            each(f[i], official);
            continue;
        }
        NsRangeWalk walk(r);
        long v;
        while (walk.next(&v)) {
            std::string name = nsRangeName(r, v);
            // Within the first field each name of a range is its own official name; the fields
            // after it get the last one. For the names "n[1-3] x" the calls are (n1, n1), (n2,
            // n2), (n3, n3) and (x, n3).
            if (i == 1) official = name;
            each(name, official);
        }
        // Reached with an empty official name when the first field is a range that gives nothing,
        // such as n[5-3]. The names after it would have no official name, so they are not given.
        if (official.empty()) return false;
    }
    return true;
}

} // namespace

// Returns true with r filled in for a well-formed range, and false for a plain name, a malformed
// range or one with too many names. Fields are appended to r, so it must come in empty, and after
// a false result its contents are partial and not to be used. Several callers take false to mean
// "use the text as one plain name".
bool nsParseRange(const char *text, NsRange &r, bool report) {
    if (text == nullptr || *text == '\0') return false;
    while (*text == ' ' || *text == '\t')
        text++;
    std::string s(text);
    size_t open = s.find('[');
    bool trace = nsClass(NS_LC_TRACE);
    if (open == std::string::npos) {
        if (trace)
            nsLog(NS_LOG_DEBUG, "%s: %s does not contain [, skip the syntax check.", "checkRangeSyntax",
                  text);
        return false;
    }
    if (open == 0) {
        if (trace) nsLog(NS_LOG_ERR, "%s: %s does not contain a name", "checkRangeSyntax", text);
        return false;
    }
    std::string t = s;
    rtrim(t);
    size_t close = s.find(']');
    // The first closing bracket must also be the last character once trailing blanks are gone.
    // That refuses "n[1-3]x" and "n[1][2]" as well as a missing bracket.
    if ((close != std::string::npos && close < open) || t.back() != ']' || close != t.size() - 1) {
        if (trace) nsLog(NS_LOG_ERR, "%s: [] do not match in %s", "checkRangeSyntax", text);
        return false;
    }
    r.prefix = s.substr(0, open);
    // For "node[1-3]", open is 4 and the length is 9, so three characters from position 5 are
    // taken: "1-3".
    std::string inner = t.substr(open + 1, t.size() - open - 2);
    bool digits = false, letters = false;
    for (const std::string &f : split(inner, ",")) {
        std::vector<std::string> parts;
        if (f.find('-') != std::string::npos) {
            parts = split(f, "-");
            // One dash must part exactly two values; something like 1-2-3 is refused.
            if (parts.size() != 2) return false;
        } else {
            parts.push_back(f);
        }
        long v[2] = {0, 0};
        for (size_t k = 0; k < parts.size(); k++) {
            // chkRangeField may write into its argument to trim it, so it gets a private,
            // terminated copy.
            std::vector<char> buf(parts[k].begin(), parts[k].end());
            buf.push_back('\0');
            int kind = chkRangeField(buf.data());
            if (kind == -1) return false;
            (kind == 0 ? digits : letters) = true;
            v[k] = fieldValue(buf.data());
        }
        // A single value becomes a field whose two ends are equal, so [1,4-6] is held as 1-1 and
        // 4-6 and later code needs no special case.
        r.fields.push_back({v[0], parts.size() == 2 ? v[1] : v[0]});
    }
    // Checked after all fields are seen, so it catches a mix inside one field (1-a) as well as
    // between fields (1-3,a-c).
    if (digits && letters) {
        if (trace)
            nsLog(NS_LOG_ERR, "%s: %s Cannot mix digital and alphabetical indices", "checkRangeSyntax", text);
        return false;
    }
    r.letters = letters;
    // The limit applies to distinct names, so overlapping fields are not counted twice. It bounds
    // the work of anything that expands the whole range.
    unsigned long n = unionSize(r);
    if (n > kNsMaxRangeNames) {
        if (report)
            nsLog(NS_LOG_ERR,
                  "%s: %s names %lu hosts, more than the %lu a range may name; taken as a plain name",
                  "checkRangeSyntax", text, n, kNsMaxRangeNames);
        return false;
    }
    return true;
}

// Gives the next value of the range, or false at the end and on every call after that. The
// position is kept as the field last used and the value last given. node[1-4,3-6] gives 1 to 4
// from the first field, then 5 and 6 from the second.
bool NsRangeWalk::next(long *value) {
    if (done_) return false;
    long v = 0;
    bool found = false;
    if (!started_) {
        started_ = true;
        // Fields that give nothing are passed over: for [5-3,7] the first value is 7, from the
        // second field.
        for (size_t k = 0; k < r_.fields.size() && !found; k++)
            if ((found = firstNewValue(r_, k, r_.fields[k].low, &v))) field_ = k;
    } else if (!r_.letters || isalpha((unsigned char)cur_)) {
        // For letters this is reached while the last value was a letter; otherwise the walk ends.
        // nextAlphaNumericRange ends at the same point, since indexOf refuses an index that is not
        // a letter, so both ways of expanding agree.
        found = firstNewValue(r_, field_, cur_ + 1, &v);
        for (size_t k = field_ + 1; !found && k < r_.fields.size(); k++)
            if ((found = firstNewValue(r_, k, r_.fields[k].low, &v))) field_ = k;
    }
    if (!found) {
        done_ = true;
        return false;
    }
    cur_ = v;
    *value = v;
    return true;
}

std::string nsRangeName(const NsRange &r, long value) {
    // The 24 spare bytes hold a 64-bit value with its sign and terminator. As the buffer starts
    // zeroed, the text is terminated whatever writeValue adds.
    std::vector<char> buf(r.prefix.size() + 24, '\0');
    memcpy(buf.data(), r.prefix.data(), r.prefix.size());
    writeValue(buf.data(), r, value);
    return buf.data();
}

// Gives the value an NsRangeWalk over r would give last, or false when the range names nothing.
// This is the last in written order, not the largest: for [7-9,1-3] it is 3.
bool nsRangeLast(const NsRange &r, long *value) {
    if (r.letters) {
        /* At most the letters from A to z: walked. */
        NsRangeWalk walk(r);
        bool any = false;
        for (long v; walk.next(&v); any = true)
            *value = v;
        return any;
    }
    /* The largest value of the last field that gives any: each step jumps
     * below an earlier field that holds the value, so it ends. */
    for (size_t j = r.fields.size(); j-- > 0;) {
        // Mirrors firstNewValue, going down from the high end. For [1-6,5-8,2-4] the last field
        // starts at 4, which field 0 holds, so w falls to 0 and the field gives nothing. The field
        // before it starts at 8, which field 0 does not hold, so the answer is 8.
        long w = r.fields[j].high;
        for (bool moved = true; moved && w >= r.fields[j].low;) {
            moved = false;
            for (size_t k = 0; k < j; k++) {
                if (fieldHas(r.fields[k], w)) {
                    w = r.fields[k].low - 1;
                    moved = true;
                    break;
                }
            }
        }
        if (w >= r.fields[j].low) {
            *value = w;
            return true;
        }
    }
    return false;
}

// Compares bare values. A letter must come as its code, and the caller must take the value from a
// name with the same prefix and kind of index, as indexOf does.
bool nsRangeHolds(const NsRange &r, long value) {
    for (const NsRangeField &f : r.fields)
        if (fieldHas(f, value)) return true;
    return false;
}

// Tells how many leading characters of a name form its cache key. The name need not be terminated,
// since no read goes past len. The first entry of stripDomains that matches the end wins, so their
// order counts.
size_t nsKeyLength(const char *name, size_t len) {
    size_t cut = len;
    for (const std::string &d : nsState().stripDomains) {
        // An entry as long as the name or longer is passed over, so a name equal to an entry is
        // not stripped to nothing. This also skips every entry when len is 0, before name[len - 1]
        // is read.
        if (d.size() >= len) continue;
        /* Most names end otherwise than an entry: one character says so. */
        if (tolower((unsigned char)name[len - 1]) != tolower((unsigned char)d.back())) continue;
        // With an entry "-lab.org", the name "node1-lab.org" has 13 characters and the entry 8, so
        // the cut is at 5 and the key is "node1". The first dot alone would have given
        // "node1-lab".
        size_t at = len - d.size();
        if (strncasecmp(name + at, d.c_str(), d.size()) != 0) continue;
        // The dot that joins the host to the domain goes with the domain, when the entry does not
        // bring its own.
        if (at > 0 && name[at - 1] == '.') at--;
        cut = at;
        break;
    }
    const char *dot = (const char *)memchr(name, '.', cut);
    size_t n = dot ? (size_t)(dot - name) : cut;
    return n > NS_MAXHOSTNAMELEN ? NS_MAXHOSTNAMELEN : n;
}

// Adds one name and address to the name cache. The node stays the caller's: every entry that needs
// the address gets its own copy. Entries under the same short key that equalHost_ takes for the
// same host gain the address too, and a new entry is made only when none has exactly this
// spelling.
void nsCacheExpansion(const std::string &exp, const std::string &official, const struct addrinfo *node,
                      CacheEntryFrom from, bool firstOfLine, time_t when) {
    NsState &s = nsState();
    std::string key = nsShortKey(nsUnify(exp.c_str()));
    if (from == FROM_HOST_DNS_CACHE && firstOfLine)
        nsPutNameInAddrCache((const struct sockaddr_storage *)node->ai_addr, key.c_str(),
                             FROM_HOST_DNS_CACHE);
    // Indexing creates an empty list for a new key. The failure paths below erase it again, so a
    // failed insert leaves no key without entries.
    NsCacheArray &arr = s.nameCache[key];
    bool exact = false;
    for (nameCacheEntry_t *e : arr) {
        if (e == nullptr) continue;
        // Noted before the address test, so an entry that already has this address still counts
        // and no second entry of that spelling is made.
        if (strcmp(e->hname, exp.c_str()) == 0) exact = true;
        if (!equalHost_(e->hname, exp.c_str()) ||
            nsListHasAddr(e->ai, (const struct sockaddr_storage *)node->ai_addr))
            continue;
        int err = 0;
        struct addrinfo *copy = dupAddrinfo(node, &err);
        // From here the copy belongs to the entry.
        if (copy) insertCacheEntry(e, copy, official.c_str());
    }
    if (exact) return;
    nameCacheEntry_t *e = newEntry(exp, from, when);
    int err = 0;
    struct addrinfo *copy = e ? dupAddrinfo(node, &err) : nullptr;
    if (copy == nullptr) {
        free(e);
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s.", "makeNameCacheFromFile", "calloc", strerror(errno));
        if (arr.empty()) s.nameCache.erase(key);
        return;
    }
    // Until push_back succeeds nothing else refers to the entry or the copy, so both must be
    // released here before the exception goes on to the caller that ends the reading.
    try {
        arr.push_back(e);
    } catch (const std::bad_alloc &) {
        ns_freeaddrinfo(copy);
        free(e);
        if (arr.empty()) s.nameCache.erase(key);
        throw;
    }
    insertCacheEntry(e, copy, official.c_str());
}

// Reads the next usable line into buf; false means end of file or a read error. Lines that are too
// long are reported and skipped inside, so callers never see them. The size must be at least 2,
// and lineNum may be null.
bool nsReadLine(FILE *fp, char *buf, size_t size, const char *caller, int *lineNum) {
    for (;;) {
        // Counted at the top of the loop so that skipped lines count too and later messages name
        // the right line.
        if (lineNum) (*lineNum)++;
        /* Tells whether fgets filled the whole buffer: a NUL byte in the
         * line hides the length, and only a full buffer means a line too
         * long. */
        buf[size - 1] = 1;
        if (!fgets(buf, (int)size, fp)) return false;
        size_t len = strlen(buf);
        if (len > 0 && buf[len - 1] == '\n') return true;
        // No newline was found at the end. If the marker is untouched, the buffer was not filled:
        // this is a last line without a newline, or one with a NUL byte in it. If it was filled
        // but the last byte read is a newline, the line fitted exactly. In both cases the line is
        // complete.
        if (buf[size - 1] != '\0' || buf[size - 2] == '\n') return true;
        /* Longer than a line may be: dropped whole, so that its tail is
         * never read as a line of its own. */
        int c;
        while ((c = fgetc(fp)) != EOF && c != '\n') {
        }
        /* Said where the administrator sees it, once: the file is read
         * again for other look-ups. */
        char name[4096];
        tqAdminMsgOnce("%s: Line %d of file <%s> is longer than %lu bytes; the line is ignored.", caller,
                       lineNum ? *lineNum : 0, tqTextNameOf(fp, name, sizeof name),
                       (unsigned long)(size - 2));
    }
}

// Checks one end of a range and returns 0 for a number, 1 for a single letter and -1 for anything
// else. It trims trailing blanks in the caller's buffer, so the argument must be writable.
int chkRangeField(char *value) {
    if (value == nullptr) return -1;
    char *p = value;
    while (isspace((unsigned char)*p))
        p++;
    size_t n = strlen(p);
    while (n > 0 && isspace((unsigned char)p[n - 1]))
        p[--n] = '\0';
    bool trace = nsClass(NS_LC_TRACE);
    if (n == 0) {
        if (trace) nsLog(NS_LOG_ERR, "%s: range min/max Field cannot be NULL", "chkRangeField");
        return -1;
    }
    if (isalpha((unsigned char)p[0])) {
        if (n == 1) return 1;
        if (trace) nsLog(NS_LOG_ERR, "%s: Alphabetical field can only be one letter", "chkRangeField");
        return -1;
    }
    size_t i = 0;
    // After this loop i is the number of leading digits. The whole text must be digits, so "1 2"
    // stops at the blank and is refused, as is "12a".
    while (isdigit((unsigned char)p[i]))
        i++;
    if (i == 0) {
        if (trace)
            nsLog(NS_LOG_ERR,
                  "%s: %s contains illegal range specification, no white spaces between values is allowed",
                  "chkRangeField", p);
        return -1;
    }
    if (p[i] != '\0') {
        if (isalpha((unsigned char)p[i])) {
            if (trace)
                nsLog(NS_LOG_ERR, "%s: %s Cannot mix digital and alphabetical indices", "chkRangeField", p);
        } else if (trace) {
            nsLog(NS_LOG_ERR,
                  "%s: %s contains illegal range specification, no white spaces between values is allowed",
                  "chkRangeField", p);
        }
        return -1;
    }
    /* Indices are ints: anything larger could not be expanded. */
    errno = 0;
    long v = strtol(p, nullptr, 10);
    if (errno == ERANGE || v > INT_MAX) return -1;
    return 0;
}

int checkRangeSyntax(const char *range) {
    NsRange r;
    return nsParseRange(range, r) ? 1 : 0;
}

// Steps through a range with the name itself as the only state. An empty name asks for the first
// one, and passing the last result back gives the next, until null. For node[1-3], "" becomes
// node1, then node2, node3 and null. The buffer must have room for the longest name, or for the
// whole text when it is no valid range.
char *nextAlphaNumericRange(char *name, const char *range) {
    if (name == nullptr || range == nullptr || *range == '\0') return nullptr;
    NsRange r;
    /* A range refused for its size is reported once, with its only name. */
    if (!nsParseRange(range, r, name[0] == '\0')) {
        // Text that is no range has one name, itself: it is given for an empty buffer, and the
        // next call ends the series.
        if (name[0] != '\0') return nullptr;
        strcpy(name, range);
        return name;
    }
    long next;
    if (name[0] == '\0') {
        for (size_t k = 0; k < r.fields.size(); k++) {
            if (firstNewValue(r, k, r.fields[k].low, &next)) {
                strcpy(name, r.prefix.c_str());
                writeValue(name, r, next);
                return name;
            }
        }
        return nullptr;
    }
    long cur;
    if (!indexOf(name, r, &cur)) return nullptr;
    size_t j = 0;
    // The first field that holds the value is the one that gave it, because firstNewValue passes
    // over values of earlier fields. The step can therefore resume there without any memory of the
    // previous call.
    while (j < r.fields.size() && !fieldHas(r.fields[j], cur))
        j++;
    if (j == r.fields.size()) return nullptr;
    bool found = firstNewValue(r, j, cur + 1, &next);
    for (size_t k = j + 1; !found && k < r.fields.size(); k++)
        found = firstNewValue(r, k, r.fields[k].low, &next);
    if (!found) return nullptr;
    // The prefix is still in the buffer from the previous step, as indexOf has checked, so only
    // the index is overwritten.
    writeValue(name, r, next);
    return name;
}

// Tests membership by reading the index out of the name, without expanding the range. A plain name
// is not a range and gives 0, so callers compare plain names separately.
int nodeInAlphaNumericRange(const char *name, const char *range) {
    if (name == nullptr || *name == '\0') return 0;
    NsRange r;
    if (!nsParseRange(range, r)) return 0;
    while (*name == ' ' || *name == '\t')
        name++;
    long idx;
    if (!indexOf(name, r, &idx)) return 0;
    return nsRangeHolds(r, idx) ? 1 : 0;
}

// Links node into the entry, which then owns it; node must not be released or shared by the caller
// afterwards. With a null argument nothing is linked and node remains the caller's.
void insertCacheEntry(nameCacheEntry_t *entry, struct addrinfo *node, const char *officialName) {
    if (entry == nullptr || node == nullptr || officialName == nullptr) return;
    if (entry->ai == nullptr) {
        entry->ai = node;
        free(node->ai_canonname);
        node->ai_canonname = strdup(nsUnify(officialName).c_str());
    } else {
        free(node->ai_canonname);
        // The official name is kept on the head of the list alone. Later nodes go to the end
        // without a name, so the name set by the first insert stays in force.
        node->ai_canonname = nullptr;
        struct addrinfo *t = entry->ai;
        while (t->ai_next)
            t = t->ai_next;
        t->ai_next = node;
    }
    // The entry now has an address, so an error code stored earlier must not stay with it.
    entry->eai = 0;
    nsFetchAttrib(entry, entry->ai->ai_canonname);
    if (nsClass(NS_LC_TRACE)) {
        char text[128] = "";
        sockaddr_ntop_address((const struct sockaddr_storage *)node->ai_addr, text, sizeof text, 0);
        nsLog(NS_LOG_DEBUG, "%s: addrss %s is inserted into namecache  for host %s", "insertCacheEntry", text,
              entry->hname);
    }
}

namespace {

/* The lines of a hosts-format file read whole into the cache. */
void readCacheLines(FILE *fp, char *line, size_t size, CacheEntryFrom from, time_t now) {
    int lineNum = 0;
    while (nsReadLine(fp, line, size, "makeNameCacheFromFile", &lineNum)) {
        std::vector<std::string> f = lineFields(line);
        if (f.size() < 2) continue;
        struct sockaddr_storage addr;
        memset(&addr, 0, sizeof addr);
        if (sockaddr_pton(&addr, f[0].c_str()) != 0) {
            if (nsClass(NS_LC_TRACE))
                nsLog(NS_LOG_INFO, "%s: %s() failed.", "makeNameCacheFromFile", "sockaddr_pton");
            continue;
        }
        struct addrinfo *node = nsNewNode(&addr, nullptr);
        if (node == nullptr) {
            nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "makeNameCacheFromFile", "calloc", strerror(errno));
            continue;
        }
        // Releases the line's node at the end of each pass, also when running out of memory throws
        // out of the loop. This works because nsCacheExpansion stores copies and never the node
        // itself.
        struct Freed {
            struct addrinfo *node;
            ~Freed() { ns_freeaddrinfo(node); }
        } freed{node};
        bool first = true;
        // Every name on the line gets the same address. The flag is true for the first name alone,
        // so one address is entered in the address cache once per line, with the line's first
        // name.
        eachLineName(f, [&](const std::string &name, const std::string &official) {
            nsCacheExpansion(name, official, node, from, first, now);
            first = false;
        });
    }
}

} // namespace

int makeNameCacheFromFile(const char *fileName, CacheEntryFrom from) {
    NsState &s = nsState();
    if (nsClass(NS_LC_TRACE))
        nsLog(NS_LOG_DEBUG, "%s: Entering with filename %s mode %d", "makeNameCacheFromFile",
              fileName ? fileName : "", (int)from);
    nsCreateCaches();
    /* A file of host names is indexed and its names enter the cache as
     * they are looked up; only the DNS cache file also fills the address
     * cache while it is read, and is read whole. */
    if (from != FROM_HOST_DNS_CACHE) return nsIndexHostsFile(fileName, from);
    FILE *fp = fileName ? tqOpenText(fileName, TQ_TEXT_AS_PROCESS, nullptr) : nullptr;
    if (fp == nullptr) {
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: failed to open %s", "makeNameCacheFromFile", fileName ? fileName : "");
        return -1;
    }
    nsBringInAll();
    // Taken once, so all entries of one reading carry the same time.
    time_t now = nsNow();
    char line[1024];
    try {
        readCacheLines(fp, line, sizeof line, from, now);
    } catch (const std::bad_alloc &) {
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "makeNameCacheFromFile", "malloc", strerror(ENOMEM));
    }
    fclose(fp);
    // Done after the reading, since a host named on several lines has its full list of addresses
    // only then.
    for (auto &kv : s.nameCache)
        for (nameCacheEntry_t *e : kv.second)
            if (e && e->ai) nsOrderList(&e->ai);
    return 0;
}

void makeNameCacheFromTAVHostFile(void) {
    NsState &s = nsState();
    if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_DEBUG, "%s: Entering...", "makeNameCacheFromTAVHostFile");
    // Without a configuration directory there is no path to build, and hostsFilePath relies on
    // this test.
    if (s.hostCacheDisable || s.hostFileLoaded || !s.configDir || s.configDir->empty()) return;
    nsCreateCaches();
    // The flag is set on success alone, so a file that could not be read is tried again at the
    // next call.
    if (makeNameCacheFromFile(hostsFilePath().c_str(), FROM_HOST_FILE) == 0) s.hostFileLoaded = 1;
}

namespace {

// Searches the hosts file itself, not the cache, and returns one node for each matching line, in
// file order but for the move at the end. The caller owns the list. Null means no match, no file
// or no memory.
struct addrinfo *hostFileLookUp(const char *name) {
    NsState &s = nsState();
    if (nsClass(NS_LC_TRACE))
        nsLog(NS_LOG_DEBUG, "%s: entering... for <%s>", "getAiFromTAVHostFileByName", name ? name : "");
    if (name == nullptr || *name == '\0' || !s.configDir || s.configDir->empty()) return nullptr;
    std::string path = hostsFilePath();
    FILE *fp = tqOpenText(path.c_str(), TQ_TEXT_AS_PROCESS, nullptr);
    if (fp == nullptr) {
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: failed to open %s", "getAiFromTAVHostFileByName", path.c_str());
        return nullptr;
    }
    // tail points at the link to fill next, at first head itself, so appending needs no case for
    // an empty list.
    struct addrinfo *head = nullptr, **tail = &head;
    /* A line that cannot be looked at for want of memory ends the look-up:
     * what was found goes back with the file. */
    bool whole = tq_withMemory([&] {
        char line[1024];
        int lineNum = 0;
        while (nsReadLine(fp, line, sizeof line, "getAiFromTAVHostFileByName", &lineNum)) {
            std::vector<std::string> f = lineFields(line);
            if (f.size() < 2) continue;
            bool listed = false;
            for (size_t i = 1; i < f.size() && !listed; i++)
                listed = equalHost_(f[i].c_str(), name) || nodeInAlphaNumericRange(name, f[i].c_str());
            if (!listed) continue;
            struct sockaddr_storage addr;
            memset(&addr, 0, sizeof addr);
            if (sockaddr_pton(&addr, f[0].c_str()) != 0) {
                if (nsClass(NS_LC_COMM))
                    nsLog(NS_LOG_DEBUG, "%s: sockaddr_pton() failed for <%s>", "getAiFromTAVHostFileByName",
                          f[0].c_str());
                continue;
            }
            // Two bytes more than the field are enough: the field may be copied whole as a plain
            // name, and the first name of a range is shorter than its bracketed text.
            std::vector<char> official(f[1].size() + 2, '\0');
            // The zeroed buffer asks for the first name. For a line with n[1-3] the official name
            // is n1, even when n2 was looked up. Null comes back when the range names nothing, and
            // the line is then skipped.
            if (nextAlphaNumericRange(official.data(), f[1].c_str()) == nullptr) {
                nsLog(NS_LOG_ERR, "%s: nextAlphaNumericRange() failed", "getAiFromTAVHostFileByName");
                continue;
            }
            struct addrinfo *node = nsNewNode(&addr, official.data());
            if (node == nullptr) {
                nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "getAiFromTAVHostFileByName", "calloc",
                      strerror(errno));
                continue;
            }
            *tail = node;
            tail = &node->ai_next;
        }
    });
    fclose(fp);
    if (!whole) {
        nsLog(NS_LOG_ERR, "%s: %s", "getAiFromTAVHostFileByName", strerror(ENOMEM));
        // A partial list is not returned, since it could not be told from a complete one.
        ns_freeaddrinfo(head);
        return nullptr;
    }
    /* The line whose official name is the name asked for goes first. */
    struct addrinfo *prev = nullptr;
    for (struct addrinfo *n = head; n; prev = n, n = n->ai_next) {
        if (equalHost_(n->ai_canonname, name)) {
            if (prev) {
                // Unlinks the node and puts it in front; the others keep their order. Lines A, B,
                // C with B official give B, A, C. One move is enough, so the search stops at the
                // first such node.
                prev->ai_next = n->ai_next;
                n->ai_next = head;
                head = n;
            }
            break;
        }
    }
    return head;
}

} // namespace

// Turns running out of memory outside the line loop, such as while the path is built, into a null
// result, so that no exception reaches the caller.
struct addrinfo *getAiFromTAVHostFileByName(const char *name) {
    return tq_onNoMemory([&] { return hostFileLookUp(name); },
                         [&]() -> struct addrinfo * {
                             nsLog(NS_LOG_ERR, "%s: %s", "getAiFromTAVHostFileByName", strerror(ENOMEM));
                             return nullptr;
                         });
}

namespace {

// Finds the first line of the hosts file with this address and a usable name, and writes that
// line's first name to buf. Returns 0 when found, otherwise -1.
int niFromHostFile(const struct sockaddr_storage *addr, char *buf, int size) {
    NsState &s = nsState();
    char text[128] = "";
    if (addr) sockaddr_ntop_address(addr, text, sizeof text, 0);
    if (nsClass(NS_LC_TRACE))
        nsLog(NS_LOG_DEBUG, "%s: entering... for <%s>", "getNiFromTAVHostFileBySockaddr", text);
    if (addr == nullptr || buf == nullptr || size < 1) return -1;
    if ((addr->ss_family != AF_INET && addr->ss_family != AF_INET6) || !s.configDir || s.configDir->empty())
        return -1;
    std::string path = hostsFilePath();
    FILE *fp = tqOpenText(path.c_str(), TQ_TEXT_AS_PROCESS, nullptr);
    if (fp == nullptr) {
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: failed to open %s", "getNiFromTAVHostFileBySockaddr", path.c_str());
        return -1;
    }
    int rc = -1;
    /* A line that cannot be looked at for want of memory ends the look-up. */
    bool whole = tq_withMemory([&] {
        char line[1024];
        int lineNum = 0;
        while (rc != 0 && nsReadLine(fp, line, sizeof line, "getNiFromTAVHostFileBySockaddr", &lineNum)) {
            std::vector<std::string> f = lineFields(line);
            if (f.empty()) continue;
            struct sockaddr_storage have;
            memset(&have, 0, sizeof have);
            if (sockaddr_pton(&have, f[0].c_str()) != 0) {
                nsLog(NS_LOG_INFO, "%s: sockaddr_pton() failed", "getNiFromTAVHostFileBySockaddr");
                continue;
            }
            // Addresses are compared in parsed form, so two spellings of one address match.
            if (sockaddr_cmpaddr2(&have, addr) != 0) continue;
            if (f.size() < 2) {
                nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "getNiFromTAVHostFileBySockaddr", "strtok",
                      "no host name");
                continue;
            }
            std::vector<char> official(f[1].size() + 2, '\0');
            if (nextAlphaNumericRange(official.data(), f[1].c_str()) == nullptr) {
                nsLog(NS_LOG_ERR, "%s: nextAlphaNumericRange() failed", "getNiFromTAVHostFileBySockaddr");
                continue;
            }
            // Limits the name to NS_MAXHOSTNAMELEN characters; resize may have cut off the
            // terminator, so the next line puts one back. snprintf then cuts further if the
            // caller's buffer is smaller.
            official.resize(NS_MAXHOSTNAMELEN + 1, '\0');
            official[NS_MAXHOSTNAMELEN] = '\0';
            snprintf(buf, (size_t)size, "%s", official.data());
            rc = 0;
        }
    });
    fclose(fp);
    if (!whole) {
        nsLog(NS_LOG_ERR, "%s: %s", "getNiFromTAVHostFileBySockaddr", strerror(ENOMEM));
        return -1;
    }
    return rc;
}

} // namespace

int getNiFromTAVHostFileBySockaddr(const struct sockaddr_storage *addr, char *buf, int size) {
    return tq_onNoMemory([&] { return niFromHostFile(addr, buf, size); },
                         [] {
                             nsLog(NS_LOG_ERR, "%s: %s", "getNiFromTAVHostFileBySockaddr", strerror(ENOMEM));
                             return -1;
                         });
}

/* ---- registered-hosts cache ------------------------------------------- */

static bool isDir(const std::optional<std::string> &p) {
    struct stat st;
    return p && stat(p->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Chooses the path once and then returns the stored one, so the pointer stays owned by the shared
// state and must not be freed. While regPathDone is set, a change of cluster name or directory has
// no effect. Null results are not remembered, so enabling a look-up later still works.
const char *getRegHostsCacheFilePath(void) {
    NsState &s = nsState();
    if (s.regPathDone) return s.regPath ? s.regPath->c_str() : nullptr;
    if (!s.lookupRegHostsCacheFloat && !s.lookupRegHostsCache) {
        if (nsClass(NS_LC_EXEC | NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG2, "%s: Don't access hostcache file - flag is <%d>", "getRegHostsCacheFilePath",
                  0);
        return nullptr;
    }
    // The choices go from shared to local: the shared directory itself, then the cluster's
    // directory below it, then beside the configuration directory. The shared ones need an
    // existing directory, so an unmounted one falls through to the local path.
    std::string path;
    if (s.lookupRegHostsCacheFloat && isDir(s.sharedDir))
        path = *s.sharedDir + "/reghostscache";
    else if (s.lookupRegHostsCache && s.clusterName && isDir(s.sharedDir))
        path = *s.sharedDir + "/" + *s.clusterName + "/kep/reghostscache";
    else if (s.configDir)
        path = *s.configDir + "/../reghostscache";
    else
        return nullptr;
    if (path.size() > 4095) path.resize(4095);
    s.regPath = path;
    s.regPathDone = 1;
    return s.regPath->c_str();
}

// Records a name with its address and optional sid, stored as "addr" or "addr, tab, sid". Returns
// 0 when stored, 1 when the name already has this address, and -1 when refused. An address belongs
// to one name at a time: another name that holds it is dropped.
int updateRegHostsCacheFileMapItem(const char *name, const char *addr, const char *sid) {
    NsState &s = nsState();
    if (name == nullptr || addr == nullptr) return -1;
    s.regMapCreated = 1;
    std::string uname = nsUnify(name);
    struct sockaddr_storage want;
    memset(&want, 0, sizeof want);
    bool wantOk = sockaddr_pton(&want, addr) == 0;
    for (auto it = s.regMap.begin(); it != s.regMap.end();) {
        std::string stored = it->second.substr(0, it->second.find('\t'));
        struct sockaddr_storage have;
        memset(&have, 0, sizeof have);
        // Parsed forms are compared when both texts are valid addresses; otherwise the texts must
        // be identical.
        bool same = wantOk && sockaddr_pton(&have, stored.c_str()) == 0 ? sockaddr_cmpaddr2(&have, &want) == 0
                                                                        : stored == addr;
        if (!same) {
            ++it;
            continue;
        }
        if (it->first == uname) return 1;
        // erase returns the following element; the old iterator is no longer valid and must not be
        // advanced.
        it = s.regMap.erase(it);
    }
    auto it = s.regMap.find(uname);
    if (it != s.regMap.end()) {
        size_t tab = it->second.find('\t');
        // An entry with a sid moves to a new address only if the caller gives the same sid. With
        // S1 stored, S2 or null is refused, while an entry without a sid can be changed by anyone.
        if (tab != std::string::npos && (sid == nullptr || it->second.substr(tab + 1) != sid)) return -1;
    }
    std::string value = addr;
    if (sid) value += std::string("\t") + sid;
    s.regMap[uname] = value;
    return 0;
}

// Each line holds name, address and optional sid, the reverse of the hosts file, where the address
// comes first. Lines are merged into the map, which is not emptied first, so entries missing from
// the file remain.
static void loadRegHostsCacheFile(const char *path) {
    FILE *fp = tqOpenText(path, TQ_TEXT_AS_PROCESS, nullptr);
    if (fp == nullptr) {
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: %s(%s) failed, %s.", "loadRegHostsCacheFile", "fopen", path,
                  strerror(errno));
        return;
    }
    char line[1024];
    int lineNum = 0;
    while (nsReadLine(fp, line, sizeof line, "loadRegHostsCacheFile", &lineNum)) {
        std::vector<std::string> f = lineFields(line);
        if (f.empty()) continue;
        if (f.size() < 2) {
            if (nsClass(NS_LC_TRACE))
                nsLog(NS_LOG_DEBUG, "%s: Bad record at line for host <%s>, ignored", "loadRegHostsCacheFile",
                      f[0].c_str());
            continue;
        }
        updateRegHostsCacheFileMapItem(f[0].c_str(), f[1].c_str(), f.size() > 2 ? f[2].c_str() : nullptr);
    }
    fclose(fp);
}

// Loads the file when it is newer than the last one loaded. Returns 1 if it was read, and 0 if it
// is unchanged or absent or the path is null, which is what getRegHostsCacheFilePath gives when
// look-ups are off.
int setLastModifiedTime4RegHostsCache(const char *path) {
    NsState &s = nsState();
    if (path == nullptr) return 0;
    struct stat st;
    if (stat(path, &st) != 0) {
        if (nsClass(NS_LC_EXEC | NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG2, "%s: stat failed on file: %s", "setLastModifiedTime4RegHostsCache", path);
        return 0;
    }
    if (st.st_mtime <= s.regModifiedTime) return 0;
    s.regModifiedTime = st.st_mtime;
    s.regMapCreated = 1;
    loadRegHostsCacheFile(path);
    if (nsClass(NS_LC_TRACE)) {
        char when[64];
        struct tm tmv;
        localtime_r(&st.st_mtime, &tmv);
        strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &tmv);
        nsLog(NS_LOG_DEBUG, "%s: File <%s> is updated at <%s>", "setLastModifiedTime4RegHostsCache", path,
              when);
    }
    return 1;
}

// Keys were unified when stored, but this name is looked up as given, so callers must pass it in
// that form. The caller owns the node returned.
static struct addrinfo *addrFromRegHosts(const char *name) {
    NsState &s = nsState();
    if (name == nullptr) return nullptr;
    auto it = s.regMap.find(name);
    if (it == s.regMap.end()) {
        if (nsClass(NS_LC_EXEC | NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG2, "%s: Could not get addr in hostcache FILE for %s",
                  "getAddrFromRegHostsCacheFilebyName", name);
        return nullptr;
    }
    // Leaves out the sid. When there is no tab, find gives npos and substr takes the whole value.
    std::string text = it->second.substr(0, it->second.find('\t'));
    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof addr);
    if (sockaddr_pton(&addr, text.c_str()) != 0) {
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: sockaddr_pton() failed for <%s>", "getAddrFromRegHostsCacheFilebyName",
                  text.c_str());
        return nullptr;
    }
    struct addrinfo *ai = nsNewNode(&addr, nsUnify(name).c_str());
    if (ai == nullptr)
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "getAddrFromRegHostsCacheFilebyName", "calloc",
              strerror(errno));
    return ai;
}

struct addrinfo *getAddrFromRegHostsCacheFilebyName(const char *name) {
    return tq_onNoMemory([&] { return addrFromRegHosts(name); },
                         [&]() -> struct addrinfo * {
                             nsLog(NS_LOG_ERR, "%s: %s() failed, %s", "getAddrFromRegHostsCacheFilebyName",
                                   "malloc", strerror(ENOMEM));
                             return nullptr;
                         });
}

int getNiFromRegHostsCacheFileBySockaddr(const struct sockaddr_storage *addr, char *buf, int size) {
    NsState &s = nsState();
    char text[128];
    if (addr == nullptr || buf == nullptr || size < 1) return -1;
    if (sockaddr_ntop_address(addr, text, sizeof text, 0) == nullptr) {
        nsLog(NS_LOG_INFO, "%s: sockaddr_pton() failed", "getNiFromRegHostsCacheFileBySockaddr");
        return -1;
    }
    // The map is ordered by name, so finding an address takes a walk through all entries. The
    // printed form of addr is compared with the stored text, without the sid.
    for (const auto &kv : s.regMap) {
        if (kv.second.substr(0, kv.second.find('\t')) == text) {
            snprintf(buf, (size_t)size, "%s", kv.first.c_str());
            return 0;
        }
    }
    return -1;
}

// Unlike addrFromRegHosts, this unifies the name itself, so any spelling that nsUnify maps to the
// stored key is found.
int existInRegHostsCahe(const char *name) {
    if (name == nullptr) return 0;
    /* A name that cannot be unified for want of memory is not found. */
    bool listed =
        tq_onNoMemory([&] { return nsState().regMap.count(nsUnify(name)) != 0; }, [] { return false; });
    if (!listed) return 0;
    if (nsClass(NS_LC_TRACE))
        nsLog(NS_LOG_DEBUG, "%s: Found host <%s> in reghostscache.", "existInRegHostsCahe", name);
    return 1;
}

// Replaces the file with the current contents of the map. Opening for writing empties it first, so
// entries that were only in the file and never loaded are lost.
int dumpRegHostsCacheFile(void) {
    const char *path = getRegHostsCacheFilePath();
    if (path == nullptr) return -1;
    FILE *fp = fopen(path, "w");
    if (fp == nullptr) {
        if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: %s(%s) failed, %s.", "dumpRegHostsCacheFile", "fopen", path,
                  strerror(errno));
        return -1;
    }
    // The value already contains the tab before the sid, so each line comes out as name, address
    // and sid, the layout loadRegHostsCacheFile reads back.
    for (const auto &kv : nsState().regMap)
        fprintf(fp, "%s\t%s\n", kv.first.c_str(), kv.second.c_str());
    fclose(fp);
    // Sets the mode outright, since the one fopen gives depends on the umask: others may read the
    // file, only the owner may write it.
    chmod(path, 0644);
    return 0;
}

void ns_setP4RegHostsCache(const char *clusterName) {
    NsState &s = nsState();
    if (clusterName)
        s.clusterName = clusterName;
    else
        s.clusterName.reset();
    // Must follow the change of name, because the path may contain the cluster name and is fixed
    // once chosen.
    setLastModifiedTime4RegHostsCache(getRegHostsCacheFilePath());
}
