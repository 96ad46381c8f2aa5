/* The shared scanner of the index, calendar and time-event grammars,
 * written by hand: the rules are few and the longest match of each is
 * found by reading ahead and giving back what was read beyond it. */
#include "batch/tvq.resv/tvq.callex.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char emptyInput[1] = "";
// Next unread character of the input. yyinput dereferences it without a check, so it must never be
// null.
char *yybuff = emptyInput;
char yysbuf[YYLMAX];
// Push-back stack: yysptr points one past the top, and the stack is empty when it equals yysbuf.
char *yysptr = yysbuf;
char yytext[YYLMAX + 1];
int yyleng = 0;
int yylineno = 1;
char *token = nullptr;
char yyerr[512];
int idxnerrs = 0, calnerrs = 0, timnerrs = 0;
struct mallocList *idxAllocHead = nullptr, *calAllocHead = nullptr, *timAllocHead = nullptr;
int calerrno = 0;
static struct Stream firstStream = {nullptr, nullptr, nullptr};
struct Stream *in = &firstStream;

/* Sorted in byte order for the bisection; the last row is the sentinel. */
struct rwEntry rwtable[48] = {
    {"apr", 14},       {"april", 14},    {"aug", 18},      {"august", 18},   {"dates", 40},    {"day", 28},
    {"dec", 22},       {"december", 22}, {"feb", 12},      {"february", 12}, {"fri", 8},       {"friday", 8},
    {"fy", 24},        {"h", 35},        {"jan", 11},      {"january", 11},  {"jul", 17},      {"july", 17},
    {"jun", 16},       {"june", 16},     {"m", 36},        {"mar", 13},      {"march", 13},    {"may", 15},
    {"mon", 4},        {"monday", 4},    {"month", 26},    {"nov", 21},      {"november", 21}, {"oct", 20},
    {"october", 20},   {"quarter", 27},  {"range", 39},    {"sat", 9},       {"saturday", 9},  {"sep", 19},
    {"september", 19}, {"sun", 10},      {"sunday", 10},   {"thu", 7},       {"thursday", 7},  {"tue", 5},
    {"tuesday", 5},    {"wed", 6},       {"wednesday", 6}, {"week", 25},     {"yy", 23},       {"zzzz", 41},
};

static char tokenBuf[1024];
static char nameMessage[1024];

// Takes pushed-back characters first, newest first, then the input. The terminating NUL is not
// stepped over, so every further read at the end yields 0 again.
int yyinput(void) {
    int c;
    if (yysptr > yysbuf) {
        c = *--yysptr;
    } else {
        c = *yybuff;
        if (c) yybuff++;
    }
    // Bytes above 127 become negative, so they match none of the letter, digit or blank tests.
    c = (signed char)c;
    if (c == '\n') yylineno++;
    return c;
}

void yyunput(int c) {
    if (yysptr >= yysbuf + YYLMAX) return;
    *yysptr++ = (char)c;
    // Undoes the count made in yyinput, because the newline will be counted again when it is
    // reread.
    if (c == '\n') yylineno--;
}

void yyoutput(int c) {
    putchar(c);
}

int yyback(int *rules, int number) {
    if (!rules) return 0;
    for (; *rules; rules++)
        if (*rules == number) return 1;
    return 0;
}

// Points at the last of the 48 rows, not one past it.
struct rwEntry *END(struct rwEntry *table) {
    return table + 47;
}

void set_lower(char *s) {
    for (; s && *s; s++)
        if (*s >= 'A' && *s <= 'Z') *s = (char)(*s - 'A' + 'a');
}

int yywrap(void) {
    if (!in || !in->prev) return 1;
    struct Stream *done = in;
    in = in->prev;
    free(done->buf);
    free(done);
    return 0;
}

namespace {

/* The characters of the match being built; a NUL is never recorded, so
 * giving back never puts an end of input on the push-back stack. */
struct Match {
    int ch[YYLMAX];
    int n = 0;
    int get() {
        // A full match looks like the end of input. The test comes before the read, so no
        // character is lost: an overlong token is cut at YYLMAX and the rest begins the next one.
        if (n >= YYLMAX) return 0;
        int c = yyinput();
        if (c) ch[n++] = c;
        return c;
    }
    /* Keeps the first len characters as the token text and gives the
     * rest back. */
    void accept(int len) {
        // Pushes back from the last character to the first, so that the stack returns them in
        // their original order.
        while (n > len)
            yyunput(ch[--n]);
        for (int i = 0; i < len; i++)
            yytext[i] = (char)ch[i];
        yytext[len] = '\0';
        yyleng = len;
    }
};

bool isLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Saves the text of names, numbers and strings. Reserved words and single characters leave token
// as it was. A buffer supplied through token needs room for yyleng + 1 bytes.
void keepToken() {
    if (!token) token = tokenBuf;
    memcpy(token, yytext, (size_t)yyleng + 1);
}

// Looks the word up regardless of case. A reserved word leaves yytext in lower case, while a name
// gets its own spelling back before it is kept.
int reservedOrName() {
    char saved[YYLMAX + 1];
    memcpy(saved, yytext, (size_t)yyleng + 1);
    set_lower(yytext);
    // Both bounds are inclusive, so the last row can match too. "Mar" is compared with rows 23
    // (may), 11 (friday), 17 (july), 20 (m) and 21 (mar), and returns 13.
    int low = 0, high = 47;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        int r = strcmp(rwtable[middle].rw_name, yytext);
        if (r == 0) return rwtable[middle].rw_yylex;
        if (r < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    memcpy(yytext, saved, (size_t)yyleng + 1);
    keepToken();
    return CALTOK_NAME;
}

/* The longest "<open>...<close>" on the line: the length of the match, or
 * 0 when the line has no closing part.  first is where the closing part
 * may begin. */
int longestOnLine(Match &m, int first, int close0, int close1) {
    int c;
    // The newline that stops the loop is recorded as well, so accept gives it back along with the
    // rest of the line.
    while ((c = m.get()) != 0 && c != '\n') {
    }
    int best = 0;
    // Goes on after a hit, so the last closing part wins: 'a' b 'c' is one string of 9 characters.
    for (int k = first; k < m.n; k++) {
        if (m.ch[k] == '\n') break;
        if (m.ch[k] != close0) continue;
        if (close1 == 0) {
            best = k + 1;
        } else if (k + 1 < m.n && m.ch[k + 1] == close1) {
            best = k + 2;
        }
    }
    return best;
}

} // namespace

int yylex(void) {
    for (;;) {
        Match m;
        int c = m.get();
        if (c == 0) {
            yytext[0] = '\0';
            yyleng = 0;
            yysptr = yysbuf;
            if (yywrap()) return CALTOK_END;
            continue;
        }
        // Only the mark itself is dropped; the text after it is scanned as usual.
        if (c == '#') {
            m.accept(1);
            continue;
        }
        if (isBlank(c)) {
            int d;
            while ((d = m.get()) != 0 && isBlank(d)) {
            }
            // When d is nonzero it is the recorded character that ended the run, so it goes back;
            // when d is 0 nothing extra was recorded. Words and numbers use the same rule.
            m.accept(d ? m.n - 1 : m.n);
            continue;
        }
        if (c == '/') {
            int d = m.get();
            if (d == '*') {
                int len = longestOnLine(m, 2, '*', '/');
                if (len) {
                    m.accept(len);
                    continue;
                }
            }
            m.accept(1);
            return c;
        }
        static const struct {
            char first, second;
            int code;
        } pairs[] = {{'|', '|', CALTOK_OR}, {'&', '&', CALTOK_AND}, {'<', '=', CALTOK_LE},
                     {'>', '=', CALTOK_GE}, {'=', '=', CALTOK_EQ},  {'.', '.', CALTOK_DOTDOT}};
        // Each first character occurs in one row only, so a failed second character settles the
        // matter: "<5" returns '<' and gives the 5 back.
        for (const auto &p : pairs) {
            if (c != p.first) continue;
            if (m.get() == p.second) {
                m.accept(2);
                return p.code;
            }
            m.accept(1);
            return c;
        }
        if (isLetter(c)) {
            int d;
            while ((d = m.get()) != 0 && (isLetter(d) || isDigit(d) || d == '_')) {
            }
            m.accept(d ? m.n - 1 : m.n);
            return reservedOrName();
        }
        if (isDigit(c)) {
            int d;
            while ((d = m.get()) != 0 && isDigit(d)) {
            }
            int code = CALTOK_INTEGER;
            int len = d ? m.n - 1 : m.n;
            // Digits after the point are optional: "12.5," keeps 4 characters and "7. " keeps 2,
            // both as decimals.
            if (d == '.') {
                code = CALTOK_DECIMAL;
                while ((d = m.get()) != 0 && isDigit(d)) {
                }
                len = d ? m.n - 1 : m.n;
            }
            m.accept(len);
            keepToken();
            return code;
        }
        if (c == '\'' || c == '"') {
            int len = longestOnLine(m, 1, c, 0);
            if (len) {
                m.accept(len);
                keepToken();
                return CALTOK_STRING;
            }
            m.accept(1);
            return c;
        }
        m.accept(1);
        return c;
    }
}

// dst must hold 216 bytes. The line part takes at most 17 characters and the "near" part at most
// 37, so len stays well below size and the remaining room never turns negative. The value returned
// is the unadjusted yylineno.
int yywhere(char *dst) {
    const int size = 216;
    int n = yylineno;
    if (yytext[0] == '\0' || yytext[0] == '\n') n--;
    int len = snprintf(dst, size, " line %d", n);
    if (yytext[0] != '\0') {
        int count = 0;
        while (count < 20 && yytext[count] && yytext[count] != '\n')
            count++;
        if (count)
            len += snprintf(dst + len, (size_t)(size - len), "  near \"%.*s%.8s\"", count, yytext, yybuff);
    }
    snprintf(dst + len, (size_t)(size - len), ": ");
    return yylineno;
}

// The position is formatted first, since the line number and push-back are then reset for the next
// parse. Last, every block still on the chain is freed, so nothing allocated through it may be
// used after an error.
static void report(int nerrs, const char *message, struct mallocList **chain) {
    char where[216];
    yywhere(where);
    snprintf(yyerr, sizeof yyerr, "[error %d] %s %s", nerrs + 1, where, message ? message : "");
    yysptr = yysbuf;
    yylineno = 1;
    yparseFail(chain);
}

void idxerror(const char *message) {
    report(idxnerrs, message, &idxAllocHead);
}

void calerror(const char *message) {
    report(calnerrs, message, &calAllocHead);
    calerrno = 5;
}

void timerror(const char *message) {
    report(timnerrs, message, &timAllocHead);
    calerrno = 5;
}

// Returns zeroed memory and records it at the head of the chain, so that a failed parse can
// release it. A size of 0 still gets one byte, which leaves null to mean failure.
void *yyalloc(struct mallocList **chain, int size) {
    if (!chain || size < 0) return nullptr;
    void *block = calloc(1, size ? (size_t)size : 1);
    if (!block) return nullptr;
    struct mallocList *rec = static_cast<struct mallocList *>(malloc(sizeof *rec));
    if (!rec) {
        free(block);
        return nullptr;
    }
    rec->space = block;
    rec->next = *chain;
    *chain = rec;
    return block;
}

void yyfree(struct mallocList **chain, void *p) {
    if (!chain) return;
    for (struct mallocList *r = *chain; r; r = r->next) {
        if (r->space == p) {
            // The record stays on the chain with a null block, so yparseFail will not free the
            // same memory twice.
            r->space = nullptr;
            break;
        }
    }
    free(p);
}

// Drops the records but keeps the blocks, which from then on belong to whoever holds the parse
// result.
void yparseSucc(struct mallocList **chain) {
    if (!chain) return;
    while (*chain) {
        struct mallocList *r = *chain;
        *chain = r->next;
        free(r);
    }
}

// Frees blocks and records alike and leaves the chain empty, so a second call does nothing.
void yparseFail(struct mallocList **chain) {
    if (!chain) return;
    while (*chain) {
        struct mallocList *r = *chain;
        *chain = r->next;
        free(r->space);
        free(r);
    }
}

// Accepts a name, or two names joined by '@', by running the scanner over the text: "a@b" passes,
// "a b" and "a@b c" do not. The message lives in a static buffer that the next call overwrites,
// and it is empty when the name is valid.
int checkNameSpec(const char *name, char **message) {
    nameMessage[0] = '\0';
    if (message) *message = nameMessage;
    const char *whole = name ? name : "";
    yybuff = const_cast<char *>(whole);
    int valid = 0;
    int t = yylex();
    if (t == CALTOK_NAME) {
        t = yylex();
        if (t == '@') {
            if (yylex() != CALTOK_NAME)
                snprintf(nameMessage, sizeof nameMessage, "User name is wrong: \"%s\"", token ? token : "");
            else if (yylex() > 0)
                snprintf(nameMessage, sizeof nameMessage, "Name is invalid: \"%s\"", whole);
            else
                valid = 1;
        } else if (t <= 0) {
            valid = 1;
        } else {
            snprintf(nameMessage, sizeof nameMessage, "Name is invalid: \"%s\"", whole);
        }
    } else {
        const char *text = "Name is invalid: \"%s\"";
        // The range tests below rely on the codes in rwtable being grouped, with days at 4 to 10
        // and months at 11 to 22.
        if (t == CALTOK_INTEGER || t == CALTOK_DECIMAL)
            text = "Name cannot start with digits: \"%s\"";
        else if (t == CALTOK_STRING)
            text = "Name cannot be const string: \"%s\"";
        else if (t >= CALTOK_MON && t <= CALTOK_SUN)
            text = "Name cannot be name of week: \"%s\"";
        else if (t >= CALTOK_JAN && t <= CALTOK_DEC)
            text = "Name cannot be name of month: \"%s\"";
        else if (t >= CALTOK_YY && t <= CALTOK_ZZZZ)
            text = "Name cannot be reserved word: \"%s\"";
        snprintf(nameMessage, sizeof nameMessage, text, whole);
    }
    // Characters left on the push-back stack would be read ahead of the next input, so scanning
    // state is reset on valid and invalid names alike.
    yylineno = 1;
    yysptr = yysbuf;
    return valid;
}
