/* The scanner of live-reconfiguration values.
 *
 * Tokens are chosen as a lexer generator would: at each position every
 * token pattern is tried, the longest match wins, and among matches of the
 * same length the earlier pattern of the list below wins.  No token spans a
 * newline, so a stream buffer only has to hold the rest of the current line
 * to decide. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcvalue.int.h"
#include "batch/tvq.resv/tvq.callex.h"

char *LiC_text = nullptr;
int LiC_leng = 0;
FILE *LiC_in = nullptr;
FILE *LiC_out = nullptr;
char *LiC_lval = nullptr;

/* Stream pieces are this size unless the buffer's maker asks otherwise. */
#define LIC_BUF_SIZE 16384
/* The longest line a stream buffer will hold: a value is one short line,
 * and a stream that never ends a line must not take all memory. */
#define LIC_MAX_LINE (1 << 20)

struct LiC_buffer_state {
    char *buf;
    size_t cap;  /* bytes of storage, the two closing NULs not counted */
    size_t len;  /* bytes of input in buf */
    size_t pos;  /* next byte to scan */
    FILE *file;  /* the stream of a stream buffer */
    bool stream; /* reads more from file when it runs dry */
    bool eof;    /* the stream has nothing more */
    bool owns;   /* buf is ours to free */
    bool interactive;
};

static LiC_BUFFER_STATE current = nullptr;
/* Set by a fault: the input is over until another buffer is made current. */
static bool inputEnded = false;
static std::string tokenText;

/* A fault of the scanner itself: the value fails and its input ends. */
static void scannerFault(const char *what) {
    tq_syslog(LOG_ERR, "%s: %s", "LiC_lex", what);
    LiC_vs.failed = 1;
    inputEnded = true;
}

static LiC_BUFFER_STATE newState(void) {
    return (LiC_BUFFER_STATE)calloc(1, sizeof(struct LiC_buffer_state));
}

LiC_BUFFER_STATE LiC__scan_buffer(char *base, size_t size) {
    if (base == nullptr || size < 2 || base[size - 2] != '\0' || base[size - 1] != '\0') return nullptr;
    LiC_BUFFER_STATE b = newState();
    if (b == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s", "LiC__scan_buffer", "out of dynamic memory in yy_scan_buffer()");
        return nullptr;
    }
    b->buf = base;
    b->cap = b->len = size - 2;
    b->eof = true;
    LiC__switch_to_buffer(b);
    return b;
}

LiC_BUFFER_STATE LiC__scan_bytes(const char *bytes, int len) {
    if (len < 0 || len > INT_MAX - 2 || (bytes == nullptr && len > 0)) {
        tq_syslog(LOG_ERR, "%s: %s", "LiC__scan_bytes", "bad buffer in yy_scan_bytes()");
        return nullptr;
    }
    char *copy = (char *)malloc((size_t)len + 2);
    if (copy == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s", "LiC__scan_bytes", "out of dynamic memory in yy_scan_bytes()");
        return nullptr;
    }
    if (len > 0) memcpy(copy, bytes, (size_t)len);
    copy[len] = copy[len + 1] = '\0';
    LiC_BUFFER_STATE b = LiC__scan_buffer(copy, (size_t)len + 2);
    if (b == nullptr) {
        free(copy);
        return nullptr;
    }
    b->owns = true;
    return b;
}

LiC_BUFFER_STATE LiC__scan_string(const char *text) {
    size_t len = text ? strlen(text) : 0;
    return LiC__scan_bytes(text, len > INT_MAX - 2 ? -1 : (int)len);
}

LiC_BUFFER_STATE LiC__create_buffer(FILE *stream, int size) {
    LiC_BUFFER_STATE b = newState();
    size_t cap = size > 0 ? (size_t)size : LIC_BUF_SIZE;
    char *buf = b ? (char *)malloc(cap + 2) : nullptr;
    if (buf == nullptr) {
        free(b);
        tq_syslog(LOG_ERR, "%s: %s", "LiC__create_buffer", "out of dynamic memory in yy_create_buffer()");
        return nullptr;
    }
    b->buf = buf;
    b->cap = cap;
    b->owns = true;
    LiC__init_buffer(b, stream);
    return b;
}

void LiC__switch_to_buffer(LiC_BUFFER_STATE buffer) {
    current = buffer;
    LiC__load_buffer_state();
}

void LiC__load_buffer_state(void) {
    inputEnded = false;
}

void LiC__flush_buffer(LiC_BUFFER_STATE buffer) {
    if (buffer == nullptr) return;
    buffer->len = buffer->pos = 0;
    buffer->eof = !buffer->stream;
}

void LiC__init_buffer(LiC_BUFFER_STATE buffer, FILE *stream) {
    if (buffer == nullptr) return;
    if (!buffer->owns) {
        /* Never read a stream into storage the caller lent us. */
        char *buf = (char *)malloc(LIC_BUF_SIZE + 2);
        if (buf == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s", "LiC__init_buffer", "out of dynamic memory in yy_create_buffer()");
            buffer->stream = false;
            LiC__flush_buffer(buffer);
            return;
        }
        buffer->buf = buf;
        buffer->cap = LIC_BUF_SIZE;
        buffer->owns = true;
    }
    buffer->file = stream;
    buffer->stream = true;
    buffer->interactive = stream != nullptr && isatty(fileno(stream));
    LiC__flush_buffer(buffer);
}

void LiC_restart(FILE *stream) {
    if (current == nullptr) {
        current = LiC__create_buffer(stream, LIC_BUF_SIZE);
        if (current == nullptr) return;
    } else {
        LiC__init_buffer(current, stream);
    }
    LiC__load_buffer_state();
}

void LiC__delete_buffer(LiC_BUFFER_STATE buffer) {
    if (buffer == nullptr) return;
    if (buffer == current) {
        current = nullptr;
        inputEnded = false;
    }
    if (buffer->owns) free(buffer->buf);
    free(buffer);
}

/* Makes sure a stream buffer holds the rest of the current line (up to a
 * newline, or the end of the stream).  false after a fault. */
static bool fillLine(LiC_BUFFER_STATE b) {
    if (!b->stream) return true;
    for (;;) {
        if (b->eof || memchr(b->buf + b->pos, '\n', b->len - b->pos) != nullptr) return true;
        if (b->pos > 0) {
            memmove(b->buf, b->buf + b->pos, b->len - b->pos);
            b->len -= b->pos;
            b->pos = 0;
        }
        if (b->len == b->cap) {
            size_t cap = b->cap * 2;
            char *grown = cap <= LIC_MAX_LINE ? (char *)realloc(b->buf, cap + 2) : nullptr;
            if (grown == nullptr) {
                scannerFault("fatal error - scanner input buffer overflow");
                return false;
            }
            b->buf = grown;
            b->cap = cap;
        }
        size_t got = 0;
        if (b->file == nullptr) {
            b->eof = true;
        } else if (b->interactive) {
            int c = 0;
            while (b->len + got < b->cap && (c = getc(b->file)) != EOF) {
                b->buf[b->len + got++] = (char)c;
                if (c == '\n') break;
            }
        } else {
            got = fread(b->buf + b->len, 1, b->cap - b->len, b->file);
        }
        if (got == 0 && b->file != nullptr) {
            if (ferror(b->file)) {
                scannerFault("input in flex scanner failed");
                return false;
            }
            b->eof = true;
        }
        b->len += got;
        b->buf[b->len] = b->buf[b->len + 1] = '\0';
    }
}

/* ---- Token patterns ---- */

static bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
static bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
/* Characters a word may hold. */
static bool isWordChar(unsigned char c) {
    return isLetter(c) || isDigit(c) || (c != '\0' && strchr("_\\.-*/@", c) != nullptr);
}
/* Characters a plain word may begin with ("/" and "@" only continue one). */
static bool isWordStart(unsigned char c) {
    return isLetter(c) || isDigit(c) || (c != '\0' && strchr("_\\.-*", c) != nullptr);
}

/* Each pattern gives the length it matches at s (n bytes available), 0 for
 * none. */
typedef size_t (*matcher)(const unsigned char *s, size_t n);

static size_t digitsAt(const unsigned char *s, size_t n, size_t i) {
    size_t j = i;
    while (j < n && isDigit(s[j]))
        j++;
    return j - i;
}

static size_t literal(const unsigned char *s, size_t n, const char *word) {
    size_t w = strlen(word);
    return n >= w && memcmp(s, word, w) == 0 ? w : 0;
}

static size_t mOthers(const unsigned char *s, size_t n) {
    return literal(s, n, "others");
}
static size_t mAll(const unsigned char *s, size_t n) {
    return literal(s, n, "all");
}
static size_t mAllRemote(const unsigned char *s, size_t n) {
    return literal(s, n, "allremote");
}
static size_t mUserShares(const unsigned char *s, size_t n) {
    return literal(s, n, "USER_SHARES");
}
static size_t mGrpAdmRights(const unsigned char *s, size_t n) {
    size_t a = literal(s, n, "full"), b = literal(s, n, "usershares");
    return a > b ? a : b;
}
static size_t mSingle(const unsigned char *s, size_t) {
    return strchr("-!,()[]", s[0]) != nullptr && s[0] != '\0' ? 1 : 0;
}
static size_t mStar(const unsigned char *s, size_t) {
    return s[0] == '*' ? 1 : 0;
}
/* digits, blanks, "-", blanks, digits (tabs do not count). */
static size_t mRange(const unsigned char *s, size_t n) {
    size_t i = digitsAt(s, n, 0);
    if (i == 0) return 0;
    while (i < n && s[i] == ' ')
        i++;
    if (i >= n || s[i] != '-') return 0;
    i++;
    while (i < n && s[i] == ' ')
        i++;
    size_t d = digitsAt(s, n, i);
    return d ? i + d : 0;
}
/* [+-] (digits [. digits] | . digits) [e [+-] digits], from i; 0 for none. */
static size_t signedNumber(const unsigned char *s, size_t n, size_t i) {
    size_t j = i;
    if (j < n && (s[j] == '+' || s[j] == '-')) j++;
    size_t d = digitsAt(s, n, j);
    if (d > 0) {
        j += d;
        if (j < n && s[j] == '.') j += 1 + digitsAt(s, n, j + 1);
    } else {
        if (j >= n || s[j] != '.') return 0;
        size_t f = digitsAt(s, n, j + 1);
        if (f == 0) return 0;
        j += 1 + f;
    }
    if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) k++;
        size_t e = digitsAt(s, n, k);
        if (e > 0) j = k + e;
    }
    return j - i;
}
static size_t mHostResVal(const unsigned char *s, size_t n) {
    size_t a = signedNumber(s, n, 0);
    if (a == 0 || a >= n || s[a] != '/') return 0;
    size_t b = signedNumber(s, n, a + 1);
    return b ? a + 1 + b : 0;
}
/* "0", or 1-9 and digits. */
static size_t integerAt(const unsigned char *s, size_t n) {
    if (n == 0 || !isDigit(s[0])) return 0;
    return s[0] == '0' ? 1 : digitsAt(s, n, 0);
}
static size_t mPercentage(const unsigned char *s, size_t n) {
    size_t i = integerAt(s, n);
    return i && i < n && s[i] == '%' ? i + 1 : 0;
}
static size_t mIntVal(const unsigned char *s, size_t n) {
    return integerAt(s, n);
}
static size_t mFloatVal(const unsigned char *s, size_t n) {
    size_t i = digitsAt(s, n, 0);
    if (i >= n || s[i] != '.') return 0;
    return i + 1 + digitsAt(s, n, i + 1);
}
static size_t mExclWord(const unsigned char *s, size_t n) {
    if (n < 2 || (s[0] != '!' && s[0] != '~')) return 0;
    if (!isWordChar(s[1]) || s[1] == '/' || s[1] == '@') return 0;
    size_t i = 2;
    while (i < n && isWordChar(s[i]))
        i++;
    return i;
}
static size_t mNormalWord(const unsigned char *s, size_t n) {
    if (!isWordStart(s[0])) return 0;
    size_t i = 1;
    while (i < n && isWordChar(s[i]))
        i++;
    return i;
}

/* In the order that settles matches of equal length. */
static const struct {
    matcher match;
    int token; /* 0: the character itself */
} patterns[] = {
    {mOthers, LIC_TOK_OTHERS},
    {mAll, LIC_TOK_ALL},
    {mAllRemote, LIC_TOK_ALLREMOTE},
    {mUserShares, LIC_TOK_USERSHARES},
    {mGrpAdmRights, LIC_TOK_GRPADMRS},
    {mSingle, 0},
    {mStar, LIC_TOK_STAR},
    {mRange, LIC_TOK_RANGE},
    {mHostResVal, LIC_TOK_HOSTRESVAL},
    {mPercentage, LIC_TOK_PERCENTAGE},
    {mIntVal, LIC_TOK_INTVAL},
    {mFloatVal, LIC_TOK_FLOATVAL},
    {mExclWord, LIC_TOK_EXCLWORD},
    {mNormalWord, LIC_TOK_NORMALWORD},
};

/* Keeps a copy of the token's text for the parser until the value is done. */
static bool keepTokenText(void) {
    LiC_lval = nullptr;
    if (LiC_vs.yyValMemList == nullptr) {
        LiC_vs.yyValMemList = listCreate("memory collect of yyval.string");
        if (LiC_vs.yyValMemList == nullptr) return false;
    }
    auto *entry = (struct LiC_parserMemEntry *)calloc(1, sizeof(struct LiC_parserMemEntry));
    char *copy = strdup(LiC_text);
    if (entry == nullptr || copy == nullptr ||
        listInsertEntryAtBack(LiC_vs.yyValMemList, (LIST_ENTRY_T *)entry) < 0) {
        free(entry);
        free(copy);
        return false;
    }
    entry->string = copy;
    LiC_lval = copy;
    return true;
}

static int endOfInput(void) {
    LiC_text = tokenText.data();
    tokenText.clear();
    LiC_leng = 0;
    LiC_lval = nullptr;
    return 0;
}

int LiC_lex(void) {
    if (LiC_out == nullptr) LiC_out = stdout;
    if (current == nullptr && !inputEnded) {
        current = LiC__create_buffer(LiC_in ? LiC_in : stdin, LIC_BUF_SIZE);
        if (current == nullptr) scannerFault("out of dynamic memory in yy_create_buffer()");
    }
    while (!inputEnded) {
        LiC_BUFFER_STATE b = current;
        if (!fillLine(b)) break;
        bool crossedLine = false;
        while (b->pos < b->len &&
               (b->buf[b->pos] == ' ' || b->buf[b->pos] == '\t' || b->buf[b->pos] == '\n')) {
            crossedLine |= b->buf[b->pos] == '\n';
            b->pos++;
        }
        if (b->pos == b->len) {
            if (b->stream && !b->eof) continue;
            if (yywrap()) break;
            /* Another stream was resumed: read on from the stream. */
            if (b->stream) b->eof = false;
            continue;
        }
        if (crossedLine) continue; /* the new line must be read whole first */

        const unsigned char *s = (const unsigned char *)b->buf + b->pos;
        size_t n = b->len - b->pos;
        size_t best = 0;
        int token = 0;
        for (const auto &p : patterns) {
            size_t len = p.match(s, n);
            if (len > best) {
                best = len;
                token = p.token ? p.token : s[0];
            }
        }
        if (best == 0) {
            /* No token begins here: the value is not valid. */
            LiC_vs.failed = 1;
            inputEnded = true;
            break;
        }
        try {
            tokenText.assign((const char *)s, best);
        } catch (...) {
            scannerFault("Memory allocation failed.");
            break;
        }
        b->pos += best;
        LiC_text = tokenText.data();
        LiC_leng = (int)best;
        if (!keepTokenText()) {
            scannerFault("Memory allocation failed.");
            break;
        }
        return token;
    }
    return endOfInput();
}
