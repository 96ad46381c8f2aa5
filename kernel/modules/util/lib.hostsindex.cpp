/* Hosts files read a key at a time.  A command looks up a handful of
 * hosts, and a cluster's hosts file may list tens of thousands: loading a
 * file keeps its bytes and, for each name, the hash of its key and where
 * its line starts (eight bytes a name).  The names of a key enter the name
 * cache on the key's first use, from the file's lines of that key, and
 * enter exactly as a load of the whole file would have put them there: in
 * file order, with the settings in force when the file was read, the
 * key's lists ordered as a load orders them at its end.  A range line
 * (node[1-5000]) is indexed once by its prefix, not by its names. */
#include "kernel/modules/util/lib.dnscache.int.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.textfile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>

namespace {

const char kLoad[] = "makeNameCacheFromFile";
/* The longest line a reader keeps (nsReadLine's 1024-byte buffer). */
constexpr size_t kMaxLine = 1022;
/* Most bytes of a hosts file read (64 MiB): a site of 50,000 hosts has a
 * file of about 1 MB; a larger one is read that far, and the cut is said
 * where the administrator sees it. */
constexpr size_t kMaxFile = (size_t)64 << 20;
/* The scans read up to 16 bytes past a line's newline. */
constexpr size_t kSlack = 16;
constexpr size_t kMaxFields = 512; /* a line of 1022 characters has at most 511 */

struct Field {
    const char *p;
    size_t n;
};

/* The fields of a line as the readers cut them: the useful text ends at
 * "#" (or a NUL byte); blanks and tabs separate fields. */
size_t splitLine(const char *p, const char *e, Field *f) {
    size_t n = 0;
    while (p < e) {
        char c = *p;
        if (c == ' ' || c == '\t') {
            p++;
            continue;
        }
        if (c == '#' || c == '\0') break;
        const char *s = p;
        while (p < e && *p != ' ' && *p != '\t' && *p != '#' && *p != '\0')
            p++;
        if (n < kMaxFields) f[n++] = {s, (size_t)(p - s)};
    }
    return n;
}

/* Keys are lower-cased by the locale's tolower, so their hashes are too. */
struct Lower {
    unsigned char t[256];
    bool ascii = true; /* tolower changes A-Z only, as lower8 does */
    Lower() {
        for (int c = 0; c < 256; c++) {
            t[c] = (unsigned char)tolower(c);
            ascii = ascii && t[c] == (c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
    unsigned char operator()(char c) const { return t[(unsigned char)c]; }
};

/* Eight letters lower-cased at once (bytes outside A-Z kept). */
inline uint64_t lower8(uint64_t w) {
    const uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    uint64_t seven = w & ~high;
    uint64_t atLeastA = seven + (0x80 - 'A') * ones;
    uint64_t aboveZ = seven + (0x7f - 'Z') * ones;
    uint64_t upper = (atLeastA ^ aboveZ) & ~w & high;
    return w | (upper >> 2);
}

/* The hash of a key: its lower-cased bytes eight at a time. */
inline uint64_t hashStart(size_t n) {
    return 0x9e3779b97f4a7c15ull ^ n;
}
inline uint64_t hashWord(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 29);
}
inline uint32_t hashFinish(uint64_t h) {
    h *= 0xc4ceb9fe1a85ec53ull;
    return (uint32_t)(h ^ (h >> 32));
}

/* The first n bytes of p, where eight bytes may be read past them and
 * lower8 lower-cases as the locale does. */
__attribute__((always_inline)) inline uint32_t hashKey8(const char *p, size_t n) {
    uint64_t h = hashStart(n);
    for (size_t i = 0; i < n; i += 8) {
        uint64_t w;
        memcpy(&w, p + i, 8);
        if (n - i < 8) w &= (1ull << (8 * (n - i))) - 1;
        h = hashWord(h, lower8(w));
    }
    return hashFinish(h);
}

/* The same hash of any n bytes. */
uint32_t hashKey(const Lower &lower, const char *p, size_t n) {
    uint64_t h = hashStart(n);
    for (size_t i = 0; i < n; i += 8) {
        unsigned char b[8] = {0};
        size_t k = n - i < 8 ? n - i : 8;
        for (size_t j = 0; j < k; j++)
            b[j] = lower.t[(unsigned char)p[i + j]];
        uint64_t w;
        memcpy(&w, b, 8);
        h = hashWord(h, w);
    }
    return hashFinish(h);
}

bool sameKey(const Lower &lower, const char *p, size_t n, const std::string &key) {
    if (n != key.size()) return false;
    for (size_t i = 0; i < n; i++)
        if (lower(p[i]) != (unsigned char)key[i]) return false;
    return true;
}

/* Memory of the file and its index, mapped with its pages in place: a page
 * fault each would cost more than the scan of what the page holds. */
struct Region {
    char *p = nullptr;
    size_t cap = 0;
    Region() = default;
    Region(const Region &) = delete;
    Region &operator=(const Region &) = delete;
    Region(Region &&o) noexcept : p(o.p), cap(o.cap) { o.p = nullptr, o.cap = 0; }
    Region &operator=(Region &&o) noexcept {
        std::swap(p, o.p);
        std::swap(cap, o.cap);
        return *this;
    }
    bool take(size_t bytes) {
        void *m =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (m == MAP_FAILED) return false;
        p = (char *)m;
        cap = bytes;
        return true;
    }
    bool grow(size_t bytes) {
        void *m = mremap(p, cap, bytes, MREMAP_MAYMOVE);
        if (m == MAP_FAILED) return false;
        p = (char *)m;
        cap = bytes;
        return true;
    }
    ~Region() {
        if (p) munmap(p, cap);
    }
};

/* (key hash, line start) pairs of the names, in file order, in two
 * arrays written front to back: eight bytes a name.  The first look-ups
 * scan the hashes whole (a command looks up a few hosts, and a scan of
 * 100,000 hashes is cheaper than any table over them); after kScans the
 * pairs are sorted into buckets by hash once, for a process that looks up
 * many. */
struct KeyList {
    static constexpr unsigned kScans = 16;
    Region hashMem, lineMem;
    uint32_t *hash = nullptr, *line = nullptr;
    size_t n = 0, cap = 0;
    unsigned lookups = 0;
    int shift = 32;              /* a bucket is hash >> shift */
    std::vector<uint32_t> start; /* where each bucket begins; empty until sorted */

    bool reserve(size_t want) {
        Region h, l;
        if (!h.take(want * sizeof(uint32_t)) || !l.take(want * sizeof(uint32_t))) return false;
        hashMem = std::move(h);
        lineMem = std::move(l);
        hash = (uint32_t *)hashMem.p;
        line = (uint32_t *)lineMem.p;
        cap = want;
        return true;
    }
    bool add(uint32_t h, size_t at, size_t lineFirst) {
        /* The names of a line often share one key (host, host.domain). */
        for (size_t i = n; i > lineFirst && i + 4 > n; i--)
            if (hash[i - 1] == h) return true;
        if (n == cap) {
            size_t more = cap * 2;
            if (!hashMem.grow(more * sizeof(uint32_t)) || !lineMem.grow(more * sizeof(uint32_t)))
                return false;
            hash = (uint32_t *)hashMem.p;
            line = (uint32_t *)lineMem.p;
            cap = more;
        }
        hash[n] = h;
        line[n++] = (uint32_t)at;
        return true;
    }
    /* Stable, so that each bucket keeps file order. */
    void sortIntoBuckets() {
        int bits = 1;
        while (bits < 20 && ((size_t)1 << bits) * 8 < n)
            bits++;
        shift = 32 - bits;
        std::vector<uint32_t> at((size_t)1 << bits, 0);
        for (size_t i = 0; i < n; i++)
            at[hash[i] >> shift]++;
        start.assign(at.size() + 1, 0);
        for (size_t b = 0; b < at.size(); b++)
            start[b + 1] = start[b] + at[b];
        Region h, l;
        if (!h.take(n * sizeof(uint32_t) + 1) || !l.take(n * sizeof(uint32_t) + 1)) {
            start.clear(); /* scans go on */
            return;
        }
        uint32_t *nh = (uint32_t *)h.p, *nl = (uint32_t *)l.p;
        std::copy(start.begin(), start.end() - 1, at.begin());
        for (size_t i = 0; i < n; i++) {
            uint32_t k = at[hash[i] >> shift]++;
            nh[k] = hash[i];
            nl[k] = line[i];
        }
        hashMem = std::move(h);
        lineMem = std::move(l);
        hash = nh;
        line = nl;
        cap = n;
    }
    /* The lines of a hash, in file order. */
    void linesOf(uint32_t h, std::vector<uint32_t> &out) {
        if (start.empty() && ++lookups > kScans && n > 0) sortIntoBuckets();
        size_t from = 0, to = n;
        if (!start.empty()) {
            from = start[h >> shift];
            to = start[(h >> shift) + 1];
        }
        for (size_t i = from; i < to; i++)
            if (hash[i] == h) out.push_back(line[i]);
    }
};

/* (hash, line start) pairs chained by hash: the few range lines. */
struct KeyTable {
    std::vector<uint64_t> pairs; /* hash << 32 | line */
    std::vector<uint32_t> head;  /* 1 + the last pair of a bucket, 0 for none */
    std::vector<uint32_t> next;  /* 1 + the pair before it in its bucket */

    void add(uint32_t hash, size_t line) { pairs.push_back((uint64_t)hash << 32 | (uint32_t)line); }
    uint32_t hashAt(size_t i) const { return (uint32_t)(pairs[i] >> 32); }
    void chain() {
        size_t buckets = 16;
        while (buckets < pairs.size())
            buckets *= 2;
        head.assign(buckets, 0);
        next.resize(pairs.size());
        for (size_t i = 0; i < pairs.size(); i++) {
            uint32_t &h = head[hashAt(i) & (buckets - 1)];
            next[i] = h;
            h = (uint32_t)(i + 1);
        }
    }
    /* The lines of a hash, last first. */
    void linesOf(uint32_t hash, std::vector<uint32_t> &out) const {
        if (head.empty()) return;
        for (uint32_t i = head[hash & (head.size() - 1)]; i != 0; i = next[i - 1])
            if (hashAt(i - 1) == hash) out.push_back((uint32_t)pairs[i - 1]);
    }
};

/* The settings that shape what a line puts into the cache. */
struct Settings {
    std::vector<std::string> strip;
    std::optional<std::string> mask;
    int aiOptions = 0;
    int pttl = 0;
    int (*attrib)(const char *, int) = nullptr;
    int ipv6 = 0;
};

Settings settingsNow() {
    NsState &s = nsState();
    Settings t;
    t.strip = s.stripDomains;
    t.mask = s.preferIPMask;
    t.aiOptions = s.aiOptions;
    t.pttl = s.pttl;
    t.attrib = s.hostAttribFn;
    t.ipv6 = getSupport4IPv6();
    return t;
}

/* Puts a file's settings in force for as long as it lives, and the
 * caller's back after. */
class SettingsOf {
  public:
    explicit SettingsOf(Settings &t) : t_(t) { swap(); }
    ~SettingsOf() { swap(); }
    SettingsOf(const SettingsOf &) = delete;
    SettingsOf &operator=(const SettingsOf &) = delete;

  private:
    void swap() {
        NsState &s = nsState();
        std::swap(s.stripDomains, t_.strip);
        std::swap(s.preferIPMask, t_.mask);
        std::swap(s.aiOptions, t_.aiOptions);
        std::swap(s.pttl, t_.pttl);
        std::swap(s.hostAttribFn, t_.attrib);
        int ipv6 = getSupport4IPv6();
        controlSupport4IPv6(t_.ipv6);
        t_.ipv6 = ipv6;
    }
    Settings &t_;
};

/* Whether a strip-list entry could cut a name of the range: the entry
 * would end with the name's last character, which is a digit of the
 * number or the letter. */
bool stripMayCut(const NsRange &r, const Lower &lower) {
    const std::vector<std::string> &strip = nsState().stripDomains;
    if (strip.empty()) return false;
    if (!r.letters) {
        for (const std::string &d : strip)
            if (isdigit((unsigned char)d.back())) return true;
        return false;
    }
    NsRangeWalk walk(r);
    for (long v; walk.next(&v);)
        for (const std::string &d : strip)
            if (lower(d.back()) == lower((char)v)) return true;
    return false;
}

struct HostsIndex {
    std::string path;
    CacheEntryFrom from = FROM_HOST_FILE;
    time_t when = 0;
    Settings settings;
    Region file;
    const char *text = nullptr; /* the file; a newline after it */
    size_t size = 0;
    KeyList plain;                        /* by the key of a name */
    KeyTable ranges;                      /* by the lower-cased prefix of a range */
    bool full = false;                    /* plain could not grow */
    std::unordered_set<std::string> done; /* keys whose names have entered */
};

/* The whole file, with a newline after it and room for the scans; false
 * (logged) when it cannot be held. */
bool readWhole(int fd, HostsIndex &x) {
    struct stat st;
    size_t want = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? (size_t)st.st_size : 65536;
    if (want > kMaxFile) want = kMaxFile;
    /* One byte more than the file holds, so that its end is met without
     * growing. */
    bool ok = x.file.take(want + 1 + 1 + kSlack);
    size_t size = 0;
    for (;;) {
        if (!ok) {
            nsLog(NS_LOG_ERR, "%s: %s() failed, %s", kLoad, "mmap", strerror(errno));
            return false;
        }
        size_t room = x.file.cap - 1 - kSlack;
        if (size == room) {
            if (size >= kMaxFile) {
                tqAdminMsg("%s: %s is read up to %lu bytes; the rest is ignored", kLoad, x.path.c_str(),
                           (unsigned long)kMaxFile);
                break;
            }
            ok = x.file.grow(x.file.cap * 2);
            continue;
        }
        ssize_t n = read(fd, x.file.p + size, room - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; /* a read error ends the file, as it ends a line reader */
        size += (size_t)n;
    }
    if (size > kMaxFile) size = kMaxFile;
    x.file.p[size] = '\n';
    x.text = x.file.p;
    x.size = size;
    return true;
}

/* Said where the administrator sees it, once: every command that looks a
 * host up reads the file. */
void tooLong(const HostsIndex &x, size_t lineNum) {
    tqAdminMsgOnce("%s: Line %lu of file <%s> is longer than %lu bytes; the line is ignored.", kLoad,
                   (unsigned long)lineNum, x.path.c_str(), (unsigned long)kMaxLine);
}

/* Calls each(start, newline, offset) for every line a line reader keeps. */
template <typename Each> void eachLine(const HostsIndex &x, Each each) {
    for (const char *p = x.text, *end = x.text + x.size, *nl; p < end; p = nl + 1) {
        nl = (const char *)memchr(p, '\n', (size_t)(end - p) + 1);
        if ((size_t)(nl - p) <= kMaxLine) each(p, nl, (size_t)(p - x.text));
    }
}

/* Indexes one name field of the line at `line` (the slow road: ranges,
 * and names under a strip list); false when the field is a range without
 * names (the line ends there when it is the first). */
bool indexField(HostsIndex &x, const Lower &lower, const Field &f, size_t line, size_t lineFirst) {
    auto plainKey = [&](const char *p, size_t n) {
        if (!x.plain.add(hashKey(lower, p, nsKeyLength(p, n)), line, lineFirst)) x.full = true;
    };
    NsRange r;
    if (memchr(f.p, '[', f.n) == nullptr || !nsParseRange(std::string(f.p, f.n).c_str(), r)) {
        plainKey(f.p, f.n);
        return true;
    }
    long last;
    if (!nsRangeLast(r, &last)) return false;
    if (stripMayCut(r, lower)) {
        /* Its names may have keys of every shape: each is indexed. */
        NsRangeWalk walk(r);
        for (long v; walk.next(&v);) {
            std::string name = nsRangeName(r, v);
            plainKey(name.data(), name.size());
        }
        return true;
    }
    const char *dot = (const char *)memchr(r.prefix.data(), '.', r.prefix.size());
    if (dot) {
        /* Every name has the key of the prefix before its dot. */
        plainKey(r.prefix.data(), (size_t)(dot - r.prefix.data()));
        return true;
    }
    x.ranges.add(hashKey(lower, r.prefix.data(), r.prefix.size()), line);
    return true;
}

/* Where a field that starts at p ends (a blank, "#", NUL or the
 * newline), with its first dot (or its end) and whether it holds "[".
 * Reads up to 15 bytes past the line's newline. */
struct FieldEnd {
    const char *end, *dot;
    bool bracket;
};

#ifdef __SSE2__
inline FieldEnd fieldEnd(const char *p) {
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), nl = _mm_set1_epi8('\n'),
                  hash = _mm_set1_epi8('#'), nul = _mm_setzero_si128(), dotc = _mm_set1_epi8('.'),
                  open = _mm_set1_epi8('[');
    const char *dot = nullptr;
    bool bracket = false;
    for (const char *q = p;; q += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)q);
        __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)),
                                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, nl), _mm_cmpeq_epi8(v, hash)),
                                                 _mm_cmpeq_epi8(v, nul)));
        unsigned ends = (unsigned)_mm_movemask_epi8(stop);
        unsigned before = ends ? (1u << __builtin_ctz(ends)) - 1 : 0xffffu;
        unsigned dots = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, dotc)) & before;
        if (dots && !dot) dot = q + __builtin_ctz(dots);
        bracket = bracket || ((unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, open)) & before) != 0;
        if (ends) {
            const char *end = q + __builtin_ctz(ends);
            return {end, dot ? dot : end, bracket};
        }
    }
}
#else
inline FieldEnd fieldEnd(const char *p) {
    const char *dot = nullptr;
    bool bracket = false;
    for (;; p++) {
        switch (*p) {
        case ' ':
        case '\t':
        case '\n':
        case '#':
        case '\0': return {p, dot ? dot : p, bracket};
        case '.':
            if (!dot) dot = p;
            break;
        case '[': bracket = true; break;
        default: break;
        }
    }
}
#endif

/* Indexes the line at p (ended by a newline) that starts at `line`: where
 * the scan stopped (the newline, or a "#" or NUL before it), or null when
 * the index cannot grow. */
/* The strip list as the scan checks it: an entry's last character first. */
struct StripEntry {
    const char *text;
    size_t n;
    unsigned char last;
};

/* Where the strip list cuts a name of n characters (n when it does not),
 * as nsUnify cuts it. */
inline size_t stripCut(const std::vector<StripEntry> &strip, const Lower &lower, const char *p, size_t n) {
    for (const StripEntry &d : strip) {
        if (d.n >= n || lower(p[n - 1]) != d.last || strncasecmp(p + n - d.n, d.text, d.n) != 0) continue;
        size_t at = n - d.n;
        return at > 0 && p[at - 1] == '.' ? at - 1 : at;
    }
    return n;
}

const char *indexLine(HostsIndex &x, const Lower &lower, const std::vector<StripEntry> &strip, const char *p,
                      size_t line) {
    size_t first = x.plain.n;
    auto skipBlanks = [&]() {
        while (*p == ' ' || *p == '\t')
            p++;
    };
    auto atEnd = [&]() { return *p == '\n' || *p == '#' || *p == '\0'; };
    skipBlanks();
    if (atEnd()) return p;
    p = fieldEnd(p).end; /* the address */
    for (int field = 1;; field++) {
        skipBlanks();
        if (atEnd()) return p;
        FieldEnd f = fieldEnd(p);
        if (!f.bracket && lower.ascii) {
            /* A plain name, lower-cased as hashKey8 does it: its key is
             * its text up to the first dot, less a suffix of the strip
             * list. */
            size_t key = (size_t)(f.dot - p);
            if (!strip.empty()) key = std::min(key, stripCut(strip, lower, p, (size_t)(f.end - p)));
            if (!x.plain.add(hashKey8(p, key), line, first)) return nullptr;
        } else if (!indexField(x, lower, Field{p, (size_t)(f.end - p)}, line, first) && field == 1) {
            return p;
        }
        if (x.full) return nullptr;
        p = f.end;
    }
}

/* Indexes the file's lines into x.plain and x.ranges. */
bool indexFile(HostsIndex &x, const Lower &lower) {
    /* Room for one name in twelve bytes of the file, as the usual lines
     * hold; more is taken as needed. */
    if (!x.plain.reserve(x.size / 12 > 1024 ? x.size / 12 : 1024)) return false;
    std::vector<StripEntry> strip;
    for (const std::string &d : nsState().stripDomains)
        strip.push_back({d.data(), d.size(), lower(d.back())});
    size_t lineNum = 0;
    for (const char *p = x.text, *end = x.text + x.size; p < end; p++) {
        size_t line = (size_t)(p - x.text), first = x.plain.n, ranges = x.ranges.pairs.size();
        lineNum++;
        const char *q = indexLine(x, lower, strip, p, line);
        if (q == nullptr) return false;
        if (*q != '\n') q = (const char *)memchr(q, '\n', (size_t)(end - q) + 1);
        if ((size_t)(q - p) > kMaxLine) {
            tooLong(x, lineNum);
            x.plain.n = first;
            x.ranges.pairs.resize(ranges);
        }
        p = q;
    }
    x.ranges.chain();
    return true;
}

/* The lines that may hold names of the key: those of its hash, and those
 * of a range whose prefix is the key less a number or a letter at its end. */
std::vector<uint32_t> candidateLines(HostsIndex &x, const Lower &lower, const std::string &key) {
    std::vector<uint32_t> out;
    x.plain.linesOf(hashKey(lower, key.data(), key.size()), out);
    if (!x.ranges.pairs.empty() && key.size() >= 2) {
        size_t digits = 0;
        while (digits < key.size() && isdigit((unsigned char)key[key.size() - 1 - digits]))
            digits++;
        for (size_t j = 1; j <= digits || j == 1; j++) {
            if (j > 10 || j >= key.size()) break;
            if (j > 1 && key[key.size() - j] == '0') continue; /* no name has a leading zero */
            x.ranges.linesOf(hashKey(lower, key.data(), key.size() - j), out);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

/* The names of one field whose key is `key`, in the order a load meets
 * them. */
template <typename Each>
void namesWithKey(const Lower &lower, const Field &f, const std::string &key, Each each) {
    NsRange r;
    if (memchr(f.p, '[', f.n) == nullptr || !nsParseRange(std::string(f.p, f.n).c_str(), r, false)) {
        if (sameKey(lower, f.p, nsKeyLength(f.p, f.n), key)) each(std::string(f.p, f.n));
        return;
    }
    const char *dot = (const char *)memchr(r.prefix.data(), '.', r.prefix.size());
    if (r.letters || stripMayCut(r, lower) || dot) {
        if (dot && !stripMayCut(r, lower) &&
            !sameKey(lower, r.prefix.data(), (size_t)(dot - r.prefix.data()), key))
            return;
        NsRangeWalk walk(r);
        for (long v; walk.next(&v);) {
            std::string name = nsRangeName(r, v);
            if (sameKey(lower, name.data(), nsKeyLength(name.data(), name.size()), key)) each(name);
        }
        return;
    }
    /* A number range without dot: the key is the prefix and the number. */
    size_t pn = r.prefix.size();
    if (key.size() <= pn || key.size() - pn > 10 || !sameKey(lower, r.prefix.data(), pn, key.substr(0, pn)))
        return;
    const char *t = key.data() + pn;
    size_t tn = key.size() - pn;
    if (tn > 1 && t[0] == '0') return;
    long v = 0;
    for (size_t i = 0; i < tn; i++) {
        if (!isdigit((unsigned char)t[i])) return;
        v = v * 10 + (t[i] - '0');
    }
    if (v <= INT_MAX && nsRangeHolds(r, v)) each(nsRangeName(r, v));
}

/* Brings the names of one line with the key in; true when it gave any. */
bool bringInLine(HostsIndex &x, const Lower &lower, size_t line, const std::string &key) {
    const char *p = x.text + line;
    const char *e = (const char *)memchr(p, '\n', x.size - line + 1);
    Field f[kMaxFields];
    size_t n = splitLine(p, e, f);
    if (n < 2) return false;
    /* The official name of the aliases: the last name of the first field;
     * a first field without names ends the line. */
    std::string official(f[1].p, f[1].n);
    NsRange r1;
    if (memchr(f[1].p, '[', f[1].n) && nsParseRange(official.c_str(), r1, false)) {
        long last;
        if (!nsRangeLast(r1, &last)) return false;
        official = nsRangeName(r1, last);
    }
    std::vector<std::pair<std::string, size_t>> names; /* name, field */
    for (size_t i = 1; i < n; i++)
        namesWithKey(lower, f[i], key, [&](std::string name) { names.emplace_back(std::move(name), i); });
    if (names.empty()) return false;
    char addrText[kMaxLine + 1];
    memcpy(addrText, f[0].p, f[0].n);
    addrText[f[0].n] = '\0';
    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof addr);
    if (sockaddr_pton(&addr, addrText) != 0) {
        if (nsClass(NS_LC_TRACE)) nsLog(NS_LOG_INFO, "%s: %s() failed.", kLoad, "sockaddr_pton");
        return false;
    }
    struct addrinfo *node = nsNewNode(&addr, nullptr);
    if (node == nullptr) {
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", kLoad, "calloc", strerror(errno));
        return false;
    }
    struct Freed {
        struct addrinfo *node;
        ~Freed() { ns_freeaddrinfo(node); }
    } freed{node};
    for (const auto &nm : names)
        nsCacheExpansion(nm.first, nm.second == 1 ? nm.first : official, node, x.from, false, x.when);
    return true;
}

void orderKey(const std::string &key) {
    auto it = nsState().nameCache.find(key);
    if (it == nsState().nameCache.end()) return;
    for (nameCacheEntry_t *e : it->second)
        if (e && e->ai) nsOrderList(&e->ai);
}

/* Brings a key in from one file.  force: order the key's lists even when
 * the file has no name of it (a key in the cache when a file is loaded). */
void bringInFrom(HostsIndex &x, const Lower &lower, const std::string &key, bool force) {
    SettingsOf in(x.settings);
    bool any = false;
    /* The buckets are taken first: the insert that follows then never
     * rehashes, and a failure leaves no half-linked entry behind. */
    tq_roomForOne(x.done);
    if (x.done.insert(key).second) {
        /* A key whose lines could not all come in for want of memory is
         * not taken as done: the next look-up tries it again. */
        try {
            for (uint32_t line : candidateLines(x, lower, key))
                any = bringInLine(x, lower, line, key) || any;
        } catch (const std::bad_alloc &) {
            x.done.erase(key);
            throw;
        }
    }
    if (any || force) orderKey(key);
}

} // namespace

struct NsHostsIndexes {
    Lower lower;
    std::vector<std::unique_ptr<HostsIndex>> files;
};

int nsIndexHostsFile(const char *path, CacheEntryFrom from) {
    NsState &s = nsState();
    int notRegular = 0;
    int fd = path ? tqOpenTextFd(path, TQ_TEXT_AS_PROCESS, &notRegular) : -1;
    if (fd < 0) {
        /* A FIFO or a device is never read: it could block every command
         * or feed it without end. */
        if (notRegular)
            tqAdminMsg("%s: <%s> %s; no host is read from it", kLoad, path, "is not a regular file");
        else if (nsClass(NS_LC_TRACE))
            nsLog(NS_LOG_DEBUG, "%s: failed to open %s", kLoad, path ? path : "");
        return -1;
    }
    try {
        auto x = std::make_unique<HostsIndex>();
        x->path = path;
        x->from = from;
        x->when = nsNow();
        x->settings = settingsNow();
        bool read = readWhole(fd, *x);
        close(fd);
        fd = -1;
        if (!read) return -1;
        if (s.hostsIndexes == nullptr) s.hostsIndexes = new NsHostsIndexes;
        NsHostsIndexes &all = *s.hostsIndexes;
        if (!indexFile(*x, all.lower)) {
            nsLog(NS_LOG_ERR, "%s: %s() failed, %s", kLoad, "mmap", strerror(errno));
            if (all.files.empty()) nsDropHostsIndexes();
            return -1;
        }
        /* What a load would merge into the keys already cached, and the
         * ordering a load gives every key at its end. */
        std::vector<std::string> cached;
        for (const auto &kv : s.nameCache)
            cached.push_back(kv.first);
        HostsIndex &added = *x;
        all.files.push_back(std::move(x));
        for (const std::string &key : cached)
            bringInFrom(added, all.lower, key, true);
        return 0;
    } catch (const std::bad_alloc &) {
        if (fd >= 0) close(fd);
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", kLoad, "malloc", strerror(ENOMEM));
        return -1;
    }
}

bool nsBringInKey(const std::string &key) {
    NsHostsIndexes *all = nsState().hostsIndexes;
    if (all == nullptr) return true;
    try {
        for (auto &x : all->files)
            bringInFrom(*x, all->lower, key, false);
        return true;
    } catch (const std::bad_alloc &) {
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", kLoad, "malloc", strerror(ENOMEM));
        return false;
    }
}

void nsBringInAll(void) {
    NsHostsIndexes *all = nsState().hostsIndexes;
    if (all == nullptr) return;
    try {
        for (auto &xp : all->files) {
            HostsIndex &x = *xp;
            SettingsOf in(x.settings);
            std::unordered_set<std::string> touched;
            Field f[kMaxFields];
            eachLine(x, [&](const char *p, const char *nl, size_t) {
                size_t n = splitLine(p, nl, f);
                if (n < 2) return;
                std::vector<std::string> fields;
                for (size_t i = 0; i < n; i++)
                    fields.emplace_back(f[i].p, f[i].n);
                struct sockaddr_storage addr;
                memset(&addr, 0, sizeof addr);
                if (sockaddr_pton(&addr, fields[0].c_str()) != 0) return;
                struct addrinfo *node = nsNewNode(&addr, nullptr);
                if (node == nullptr) return;
                struct Freed {
                    struct addrinfo *node;
                    ~Freed() { ns_freeaddrinfo(node); }
                } freed{node};
                std::string official;
                for (size_t i = 1; i < n; i++) {
                    NsRange r;
                    std::vector<std::string> names;
                    if (!nsParseRange(fields[i].c_str(), r, false)) {
                        names.push_back(fields[i]);
                    } else {
                        NsRangeWalk walk(r);
                        for (long v; walk.next(&v);)
                            names.push_back(nsRangeName(r, v));
                    }
                    for (const std::string &name : names) {
                        if (i == 1) official = name;
                        std::string key = nsShortKey(nsUnify(name.c_str()));
                        if (x.done.count(key)) continue;
                        tq_roomForOne(touched);
                        touched.insert(key);
                        nsCacheExpansion(name, official, node, x.from, false, x.when);
                    }
                    if (official.empty()) break;
                }
            });
            for (const std::string &key : touched)
                orderKey(key);
        }
    } catch (const std::bad_alloc &) {
        nsLog(NS_LOG_ERR, "%s: %s() failed, %s", kLoad, "malloc", strerror(ENOMEM));
    }
    nsDropHostsIndexes();
}

void nsDropHostsIndexes(void) {
    NsState &s = nsState();
    delete s.hostsIndexes;
    s.hostsIndexes = nullptr;
}
