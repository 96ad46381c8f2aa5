#include "base/lib/lib.words.h"

#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.hot.h"
#include "base/lib/lib.error.h"
#include "base/lib/keplib.h"

namespace {

/* isspace in the C locale, whatever locale the program set. */
inline bool isWs(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool inSet(const char *set, char c) {
    return c != '\0' && set && strchr(set, c) != nullptr;
}

/* Plain word into buf (cap characters at most). */
char *plainWord(char **line, char *buf, size_t cap) {
    char *sp = *line;
    while (isWs(static_cast<unsigned char>(*sp)))
        sp++;
    size_t n = 0;
    while (*sp && !isWs(static_cast<unsigned char>(*sp)) && n < cap)
        buf[n++] = *sp++;
    *line = sp;
    if (n == 0) return nullptr;
    buf[n] = '\0';
    return buf;
}

char *bracketWord(char **line, char *buf, size_t cap) {
    char *sp = *line;
    while (isWs(static_cast<unsigned char>(*sp)))
        sp++;
    size_t n = 0;
    bool inBracket = false;
    while (*sp && n < cap) {
        unsigned char c = static_cast<unsigned char>(*sp);
        if (isWs(c)) {
            if (!inBracket) break;
            sp++;
            continue;
        }
        if (c == '[')
            inBracket = true;
        else if (c == ']')
            inBracket = false;
        buf[n++] = *sp++;
    }
    *line = sp;
    if (n == 0) return nullptr;
    buf[n] = '\0';
    return buf;
}

/* Growing heap text; failure leaves the old contents in place. */
struct HeapText {
    char *p = nullptr;
    size_t len = 0, cap = 0;
    void release() {
        free(p);
        p = nullptr;
        len = cap = 0;
    }
    bool init(size_t size) {
        release();
        p = static_cast<char *>(calloc(size, 1));
        if (!p) return false;
        cap = size;
        return true;
    }
    /* Grows by at least step, and by doubling once the text is long, so
     * that a long value costs a few copies. */
    bool reserve(size_t need, size_t step) {
        if (need <= cap) return true;
        size_t ncap = cap;
        while (ncap < need)
            ncap += ncap > step ? ncap : step;
        char *np = static_cast<char *>(realloc(p, ncap));
        if (!np) return false;
        memset(np + cap, 0, ncap - cap);
        p = np;
        cap = ncap;
        return true;
    }
    bool append(const char *s, size_t n, size_t step) {
        if (!reserve(len + n + 1, step)) return false;
        memcpy(p + len, s, n);
        len += n;
        p[len] = '\0';
        return true;
    }
};

char *dupText(const char *s) {
    size_t n = strlen(s) + 1;
    char *p = static_cast<char *>(malloc(n));
    if (p) memcpy(p, s, n);
    return p;
}

/* A malloc'ed value built word by word: its length is kept and its room
 * doubled, and the search for its closing character goes on from where it
 * stopped, so that a list of many words is read in linear time. */
struct Value {
    char *&text;
    size_t len, room;
    explicit Value(char *&v) : text(v), len(strlen(v)), room(len + 1) {}
    /* Appends sep and word; false (value kept) when it cannot grow. */
    bool append(const char *sep, const char *word) {
        size_t b = strlen(sep), c = strlen(word), need = len + b + c + 1;
        if (need > room) {
            size_t more = room * 2 > need ? room * 2 : need;
            char *np = static_cast<char *>(realloc(text, more));
            if (!np) return false;
            text = np;
            room = more;
        }
        memcpy(text + len, sep, b);
        memcpy(text + len + b, word, c + 1);
        len += b + c;
        return true;
    }
};

/* The last ch of a value, walked by characters as zfc_strrchr walks it,
 * from *from on: where the last character before the text appended since
 * the last search starts (0 at first), the text before it holding no ch.
 * That character is walked again, as what follows it may now pair with
 * it; *from is left at the start of the value's last character. */
char *lastFrom(char *text, size_t *from, char ch) {
    char *last = nullptr, *p = text + *from, *lastChar = p;
    for (;; p += isSHIFT_JIS(p) ? 2 : 1) {
        if (*p == ch) last = p;
        if (*p == '\0') break;
        lastChar = p;
    }
    *from = (size_t)(lastChar - text);
    return last;
}

} // namespace

char *getNextWord_(char **line) {
    TQ_HOT static char word[4096];
    if (!line || !*line) return nullptr;
    return plainWord(line, word, sizeof word - 1);
}

char *getNextWord_r(char **line, char *buf, int size) {
    if (!line || !*line || !buf || size <= 0) return nullptr;
    return plainWord(line, buf, static_cast<size_t>(size) - 1);
}

char *getNextWord1_(char **line) {
    static char word[4608];
    if (!line || !*line) return nullptr;
    char *sp = *line;
    while (isWs(static_cast<unsigned char>(*sp)))
        sp++;
    size_t n = 0;
    while (*sp && !isWs(static_cast<unsigned char>(*sp)) && *sp != ',' && *sp != '[' && *sp != ']' &&
           n < sizeof word - 1)
        word[n++] = *sp++;
    *line = sp;
    if (n == 0) return nullptr;
    word[n] = '\0';
    return word;
}

char *getNextWord2_(char **line) {
    static char word[4096];
    if (!line || !*line) return nullptr;
    return bracketWord(line, word, sizeof word - 1);
}

char *getNextWord2_r(char **line, char *buf, int size) {
    if (!line || !*line || !buf || size <= 0) return nullptr;
    return bracketWord(line, buf, static_cast<size_t>(size) - 1);
}

char *getNextWordNoStrip_(char **line) {
    static char word[4096];
    if (!line || !*line) return nullptr;
    char *sp = *line;
    size_t n = 0;
    const size_t cap = sizeof word - 1;
    while (isWs(static_cast<unsigned char>(*sp)) && n < cap)
        word[n++] = *sp++;
    size_t lead = n;
    while (*sp && !isWs(static_cast<unsigned char>(*sp)) && n < cap)
        word[n++] = *sp++;
    /* Only white space up to the end is the end of the text, not a word. */
    if (n == lead && !*sp) {
        *line = sp;
        return nullptr;
    }
    *line = sp;
    if (n == 0) return nullptr;
    word[n] = '\0';
    return word;
}

/* A longer word comes back in pieces, the cursor left inside it. */
char *getNextWordSet(char **line, const char *set) {
    static char word[40960];
    if (!line || !*line) return nullptr;
    char *sp = *line;
    while (inSet(set, *sp))
        sp++;
    size_t n = 0;
    while (*sp && !inSet(set, *sp) && n < sizeof word - 1)
        word[n++] = *sp++;
    *line = sp;
    if (n == 0) return nullptr;
    word[n] = '\0';
    return word;
}

char *getNextWordSet2(char **line, const char *set) {
    static HeapText word;
    if (!line || !*line) return nullptr;
    if (!word.init(4608)) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    char *sp = *line;
    while (inSet(set, *sp))
        sp++;
    char *start = sp;
    while (*sp && !inSet(set, *sp))
        sp++;
    if (sp == start) {
        *line = sp;
        return nullptr;
    }
    if (!word.append(start, static_cast<size_t>(sp - start), 512)) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    *line = sp;
    return word.p;
}

/* A token longer than the 2047 characters of the result is refused as a bad
 * string rather than cut, so that a caller never acts on half a token. */
char *getNextStr_(char **line, const char *set) {
    static char token[2048];
    if (!line || !*line) return nullptr;
    char *sp = *line;
    while (*sp == ' ')
        sp++;
    if (!*sp) {
        *line = sp;
        return nullptr;
    }
    const char *begin, *end;
    char *next;
    if (inSet(set, *sp)) {
        sp++;
        char *close = nullptr;
        for (const char *s = set; *s; s++) {
            close = zfc_strchr(sp, *s);
            if (close) break;
        }
        if (!close || close == sp) {
            tqerrno = TQE_BAD_STRING;
            return nullptr;
        }
        begin = sp;
        end = close;
        next = close + 1;
    } else {
        begin = sp;
        while (*sp && *sp != ' ' && !inSet(set, *sp))
            sp++;
        end = sp;
        next = sp;
    }
    size_t n = static_cast<size_t>(end - begin);
    if (n == 0) {
        *line = next;
        return nullptr;
    }
    if (n >= sizeof token) {
        tqerrno = TQE_BAD_STRING;
        return nullptr;
    }
    *line = next;
    memcpy(token, begin, n);
    token[n] = '\0';
    if (strspn(token, " ") == n) {
        tqerrno = TQE_BAD_STRING;
        return nullptr;
    }
    return token;
}

int setInStr(const char *set, const char *str) {
    if (!set || !str) return 0;
    for (const char *s = set; *s; s++)
        if (zfc_strchr(str, *s)) return 1;
    return 0;
}

namespace {

/* Length of the word at the cursor, white space before it skipped. */
size_t nextWordLength(const char *p) {
    while (isWs(static_cast<unsigned char>(*p)))
        p++;
    size_t n = 0;
    while (p[n] && !isWs(static_cast<unsigned char>(p[n])))
        n++;
    return n;
}

} // namespace

/* The working buffer is sized for the word about to be taken, never for the
 * rest of the text: a caller that walks a long line value by value then
 * pays for each word once.  The quoted value grows by doubling, and only
 * the word just added is searched for the close quote (the value before it
 * held none). */
char *getNextValueQ_(char **line, char ch1, char ch2) {
    static char *work = nullptr;
    static size_t workCap = 0;
    static char *value = nullptr;
    if (!line || !*line) return nullptr;
    tqerrno = TQE_NO_ERR;
    /* A buffer of a line's size is kept for the next call; one that a long
     * word made large is given back. */
    if (workCap > 4096) {
        free(work);
        work = nullptr;
        workCap = 0;
    }
    free(value);
    value = nullptr;
    /* The next word into work; null at the end of the text, or with
     * tqerrno 98 when work cannot hold it. */
    auto take = [&]() -> char * {
        size_t need = nextWordLength(*line) + 1;
        if (need > workCap) {
            size_t cap = need < 512 ? 512 : need;
            char *grown = static_cast<char *>(realloc(work, cap));
            if (!grown) {
                tqerrno = TQE_NO_MEM;
                return nullptr;
            }
            work = grown;
            workCap = cap;
        }
        int isize = workCap > 0x7fffffff ? 0x7fffffff : static_cast<int>(workCap);
        return getNextWord_r(line, work, isize);
    };
    char *word = take();
    if (!word) return nullptr;
    if (word[0] != ch1) return word;
    const char *start = word + 1;
    if (word[1] == '\0') {
        word = take();
        if (!word) {
            if (tqerrno != TQE_NO_MEM) tqerrno = TQE_CONF_SYNTAX;
            return nullptr;
        }
        start = word;
    }
    value = dupText(start);
    if (!value) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    char *close = zfc_strchr(value, ch2);
    Value v(value);
    size_t searched = 0;
    while (!close) {
        word = take();
        if (!word) {
            free(value);
            value = nullptr;
            if (tqerrno != TQE_NO_MEM) tqerrno = TQE_CONF_SYNTAX;
            return nullptr;
        }
        if (word[0] == ch2 && word[1] == '\0') return value;
        if (!v.append(" ", word)) return value;
        close = lastFrom(value, &searched, ch2);
    }
    if (close[1] != '\0' && !isWs(static_cast<unsigned char>(close[1]))) {
        free(value);
        value = nullptr;
        tqerrno = TQE_CONF_SYNTAX;
        return nullptr;
    }
    *close = '\0';
    return value;
}

namespace {
/* Close quote of a value that may nest ch1 ... ch2 pairs, searched from
 * *from with the nesting *depth found before it; both are left at the end
 * of the value for the next search. */
char *nestedClose(char *value, char ch1, char ch2, size_t *from, int *depth) {
    char *p = value + *from;
    for (; *p; p++) {
        if (*p == ch1)
            (*depth)++;
        else if (*p == ch2) {
            if (*depth == 0) return p;
            (*depth)--;
        }
    }
    *from = (size_t)(p - value);
    return nullptr;
}

/* Steps shared by the Ex and Long readers: the first word and the start of
 * the value.  Returns 1 with a plain word in *plain, 0 with the value
 * started in *value, -1 on failure (tqerrno set). */
int startQuoted(char **line, char ch1, char **plain, char **value) {
    *plain = nullptr;
    *value = nullptr;
    char *word = getNextWord_(line);
    if (!word) return -1;
    if (word[0] != ch1) {
        *plain = word;
        return 1;
    }
    const char *start = word + 1;
    if (word[1] == '\0') {
        word = getNextWord_(line);
        if (!word) {
            tqerrno = TQE_CONF_SYNTAX;
            return -1;
        }
        start = word;
    }
    *value = dupText(start);
    if (!*value) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    return 0;
}
} // namespace

char *getNextValueQEx_(char **line, char ch1, char ch2) {
    static char *value = nullptr;
    if (!line || !*line) return nullptr;
    tqerrno = TQE_NO_ERR;
    free(value);
    value = nullptr;
    char *plain;
    int r = startQuoted(line, ch1, &plain, &value);
    if (r < 0) return nullptr;
    if (r > 0) return plain;
    char *close;
    Value v(value);
    size_t searched = 0;
    int depth = 0;
    while (!(close = nestedClose(value, ch1, ch2, &searched, &depth))) {
        char *word = getNextWord_(line);
        if (!word) {
            free(value);
            value = nullptr;
            tqerrno = TQE_CONF_SYNTAX;
            return nullptr;
        }
        if (word[0] == ch2 && word[1] == '\0') return value;
        if (!v.append(" ", word)) return value;
    }
    *close = '\0';
    return value;
}

char *getNextValueQLong_(char **line, char ch1, char ch2) {
    static char *value = nullptr;
    if (!line || !*line) return nullptr;
    tqerrno = TQE_NO_ERR;
    free(value);
    value = nullptr;
    char *plain;
    int r = startQuoted(line, ch1, &plain, &value);
    if (r < 0) return nullptr;
    if (r > 0) return plain;
    char *close = zfc_strchr(value, ch2);
    Value v(value);
    size_t searched = 0;
    while (!close) {
        char *piece = getNextWordNoStrip_(line);
        if (!piece) {
            free(value);
            value = nullptr;
            tqerrno = TQE_CONF_SYNTAX;
            return nullptr;
        }
        if (!v.append("", piece)) return value;
        close = lastFrom(value, &searched, ch2);
    }
    *close = '\0';
    return value;
}

char *getNextValueQ2_(char **line, char ch1, char ch2) {
    static HeapText value;
    tqerrno = TQE_NO_ERR;
    if (!line || !*line || !**line) return nullptr;
    char *sp = *line;
    while (isWs(static_cast<unsigned char>(*sp)))
        sp++;
    if (!*sp) return nullptr;
    if (!value.init(512)) {
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    if (*sp != ch1) {
        char *start = sp;
        while (*sp && !isWs(static_cast<unsigned char>(*sp)))
            sp++;
        if (!value.append(start, static_cast<size_t>(sp - start), 512)) {
            value.release();
            tqerrno = TQE_MALLOC;
            return nullptr;
        }
        *line = sp;
        tqerrno = TQE_BAD_STRING;
        return value.p;
    }
    sp++;
    while (*sp && *sp != ch2) {
        if (!isWs(static_cast<unsigned char>(*sp)) && !value.append(sp, 1, 512)) {
            value.release();
            tqerrno = TQE_MALLOC;
            return nullptr;
        }
        sp++;
    }
    if (!*sp) {
        value.release();
        tqerrno = TQE_CONF_SYNTAX;
        return nullptr;
    }
    *line = sp + 1;
    return value.p;
}

int stripQStr(const char *str, char *out) {
    if (!str || !out) return -1;
    const char *q = strchr(str, '"');
    if (!q) return -1;
    size_t n = 0;
    for (const char *p = q + 1; *p; p++) {
        if (*p == '"') {
            if (p[1] == '"') {
                out[n++] = '"';
                p++;
                continue;
            }
            out[n] = '\0';
            return static_cast<int>(p - str) + 1;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
    return -1;
}

int addQStr(FILE *fp, const char *str) {
    if (!fp || !str) return -1;
    if (putc(' ', fp) == EOF || putc('"', fp) == EOF) return -1;
    for (const char *p = str; *p; p++) {
        if (putc(*p, fp) == EOF) return -1;
        if (*p == '"' && putc('"', fp) == EOF) return -1;
    }
    return putc('"', fp) == EOF ? -1 : 0;
}

void subNewLine_(char *str) {
    if (!str) return;
    char *w = str;
    for (char *r = str; *r; r++)
        if (*r != '\n') *w++ = *r;
    *w = '\0';
}

char *reverse_strstr(const char *str, const char *part) {
    if (!str || !part) return nullptr;
    const char *last = nullptr;
    for (const char *p = strstr(str, part); p; p = strstr(p + 1, part)) {
        last = p;
        if (!*p) break;
    }
    return const_cast<char *>(last);
}

char *stripBlanksBetweenBrackets(const char *str) {
    static char *result = nullptr;
    if (!str) return nullptr;
    if (!zfc_strchr(str, '[')) return putstr_(str);
    free(result);
    result = static_cast<char *>(malloc(strlen(str) + 1));
    if (!result) return nullptr;
    char *w = result;
    bool inBracket = false;
    for (const char *p = str; *p; p++) {
        if (*p == '[')
            inBracket = true;
        else if (*p == ']')
            inBracket = false;
        else if (*p == ' ' && inBracket)
            continue;
        *w++ = *p;
    }
    *w = '\0';
    return result;
}
