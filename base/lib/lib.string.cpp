/*
 * Copies, joins, compares, splits and encodes C strings, handing results that need storage back in
 * plain malloc memory for the caller to free. The bounded writers that answer 0 or -1 differ in
 * what a cut leaves behind: sstrncpy and ssnprintf empty the buffer, snprintfcat and tq_strcat
 * keep the shortened text. The key-value functions get new memory before they touch a list, so a
 * failed allocation leaves it as it was. my_getopt advances getopt's own optind and optarg, one
 * option per call. Exit-status texts and option names sit in static buffers, so a later call
 * overwrites them and threads must not share them.
 */
#include "base/lib/lib.string.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

#include "base/lib/lib.log.h"

namespace {
char exitStatusBuf[128];
// Exact and prefix matches have separate slots, so a name from one kind of match outlives a
// following match of the other kind.
char optNameExact[16];
char optNamePrefix[16];
char optColon[] = ":";

// Each format passed here must take exactly two strings, the program and the option. The text goes
// to standard error when errMsg or the buffer it points to is null.
void optMessage(char **errMsg, const char *fmt, const char *prog, const char *name) {
    if (errMsg && *errMsg)
        snprintf(*errMsg, TQ_GETOPT_MSGLEN, fmt, prog, name);
    else
        fprintf(stderr, fmt, prog, name);
}

// The 16 is the size of both option slots, so a table name longer than 15 characters comes back
// cut.
char *keepName(char *slot, std::string_view name) {
    /* as "%.*s" takes it: up to a NUL inside */
    joinTexts(slot, 16, {name.substr(0, name.find('\0'))});
    return slot;
}

// Also -1 for '=' and blanks, which is why decodeBase64 deals with those before asking for a
// value.
int b64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

char *putstr_(const char *s) {
    if (!s) s = "";
    size_t n = strlen(s) + 1;
    char *p = (char *)malloc(n);
    if (p) memcpy(p, s, n);
    return p;
}

void *myrealloc(void *p, size_t size) {
    return p ? realloc(p, size) : malloc(size);
}

void *safe_calloc(size_t count, size_t size) {
    return count == 0 ? nullptr : calloc(count, size);
}

// Both ends are inclusive: first 2 and last 4 clear three bytes, and a last below first clears
// none.
void setZero(int first, int last, char *buf) {
    if (!buf) return;
    for (int i = first; i <= last; i++)
        buf[i] = '\0';
}

// The elements lie side by side in one block, so release gets the address of each element and may
// free what the element holds, but not the element itself. With a null release nothing is freed,
// not even the block.
void freeObjectArray(int count, void **array, size_t elemSize, void (*release)(void *)) {
    if (!release || !array || !*array) return;
    char *base = (char *)*array;
    for (int i = 0; i < count; i++)
        release(base + (size_t)i * elemSize);
    free(*array);
    *array = nullptr;
}

// Without a count the number of strings is unknown, so only the pointer vector is freed. The
// pointer and the count are cleared, which makes a second call harmless.
void free_strArray(char ***array, int *count) {
    if (!array) return;
    if (*array && count) {
        for (int i = 0; i < *count; i++)
            free((*array)[i]);
    }
    free(*array);
    *array = nullptr;
    if (count) *count = 0;
}

int sstrncpy(char *dst, const char *src, size_t size) {
    if (!dst || !src || size == 0) return -1;
    // strncpy leaves no terminator when the source fills the whole size, so the memchr below tells
    // a fit from a cut. With size 4, "abc" is kept and "abcd" gives "" and -1.
    strncpy(dst, src, size);
    if (memchr(dst, '\0', size)) return 0;
    dst[0] = '\0';
    return -1;
}

char *mystrncpy(char *dst, const char *src, size_t size) {
    strncpy(dst, src, size);
    if (size != 0) dst[size - 1] = '\0';
    return dst;
}

int ssnprintf(char *buf, int size, const char *fmt, ...) {
    if (!buf || size < 1) return -1;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, (size_t)size, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text would have, so n equal to size already means
    // that the last character was lost to the terminator.
    if (n >= 0 && n < size) return 0;
    buf[0] = '\0';
    return -1;
}

int sstrnlen(const char *buf, int size) {
    if (!buf) return -1;
    if (size <= 0) return buf[0] == '\0' ? 0 : -1;
    const void *z = memchr(buf, '\0', (size_t)size);
    return z ? (int)((const char *)z - buf) : -1;
}

// Appends at the terminator already in buf, which must lie within size. A buffer with no room left
// is -1 even if the new text is empty; when the text is cut, the part that fits stays in place.
int snprintfcat(char *buf, int size, const char *fmt, ...) {
    int len = sstrnlen(buf, size);
    if (len < 0 || size - len <= 1) return -1;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf + len, (size_t)(size - len), fmt, ap);
    va_end(ap);
    return (n >= 0 && n < size - len) ? 0 : -1;
}

int tq_strcat(char *buf, int size, const char *s) {
    if (!s || !buf || size < 1) return -1;
    size_t len = strnlen(buf, (size_t)size + 1);
    if (len > (size_t)size) return -1;
    size_t add = strlen(s);
    // With size 6, "abc" plus "def" needs 3 + 3 + 1 = 7 bytes, so the cut branch copies 6 - 1 - 3
    // = 2 characters and leaves "abcde" with -1.
    if (len + add + 1 <= (size_t)size) {
        memcpy(buf + len, s, add + 1);
        return 0;
    }
    if (len < (size_t)size - 1) memcpy(buf + len, s, (size_t)size - 1 - len);
    buf[size - 1] = '\0';
    return -1;
}

// heapText must come from malloc, and the caller must go on with the returned pointer, since
// realloc may move the text. When memory runs out the old text comes back unchanged, so the result
// alone does not show the failure.
char *tq_appendstring(char *heapText, const char *s) {
    if (!s) return heapText;
    if (!heapText) return strdup(s);
    size_t a = strlen(heapText), b = strlen(s);
    char *p = (char *)realloc(heapText, a + b + 2);
    if (!p) return heapText;
    memcpy(p + a, s, b + 1);
    return p;
}

void strToLower_(char *s) {
    if (!s) return;
    // The cast matters for bytes above 127: as a negative char they would be outside what tolower
    // accepts.
    for (; *s; s++)
        *s = (char)tolower((unsigned char)*s);
}

// out needs strlen(in) + 1 bytes. It may be the same buffer as in, because each character is read
// before its place is written.
void upperStr(const char *in, char *out) {
    if (!in || !out) return;
    for (; *in; in++)
        *out++ = (char)toupper((unsigned char)*in);
    *out = '\0';
}

// The -1 for a null argument counts as true in a plain condition, so callers that may pass null
// must compare with 1. An empty prefix matches every text.
int startswith(const char *s, const char *prefix) {
    if (!s || !prefix) return -1;
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

int endswith(const char *s, const char *suffix) {
    if (!s || !suffix) return -1;
    size_t a = strlen(s), b = strlen(suffix);
    return a >= b && strcmp(s + a - b, suffix) == 0;
}

// Null slots are passed over here, while repeatedName stops at the first one and in_array needs
// every slot filled.
int indexof(char **array, int count, const char *key) {
    if (!array || !key || count < 1) return -1;
    for (int i = 0; i < count; i++)
        if (array[i] && strcmp(array[i], key) == 0) return i;
    return -1;
}

int in_array(const char *s, char **array, int count) {
    if (!array || count < 1 || !s) return 0;
    for (int i = 0; i < count; i++)
        if (strcmp(array[i], s) == 0) return 1;
    return 0;
}

int repeatedName(const char *s, char **array, int count) {
    if (!s || !array) return 0;
    for (int i = 0; i < count && array[i]; i++)
        if (strcmp(array[i], s) == 0) return 1;
    return 0;
}

// The copy stops at size - 1 bytes but the count goes on, so a result of size or more means the
// text was cut. With size 6, "abc" and "def" leave "abcde" and return 6. A size of 0 writes
// nothing and only measures.
size_t joinTexts(char *buf, size_t size, std::initializer_list<std::string_view> texts) {
    size_t whole = 0, at = 0;
    for (std::string_view t : texts) {
        whole += t.size();
        // Written as at + 1 < size so that size 0 cannot make size - 1 - at wrap around to a huge
        // length.
        if (at + 1 < size) {
            size_t n = t.size() < size - 1 - at ? t.size() : size - 1 - at;
            memmove(buf + at, t.data(), n); /* a text may be buf itself */
            at += n;
        }
    }
    if (size) buf[at] = '\0';
    return whole;
}

int putEnv(const char *name, const char *value) {
    if (!name || *name == '\0') return 0;
    if (!value) value = "";
    /* setenv copies and searches the whole environment even for the value
     * already there; the submission of a pack sets the same ones per job. */
    const char *now = strchr(name, '=') ? nullptr : getenv(name);
    if (now && strcmp(now, value) == 0) return 0;
    // A name holding '=' skips the comparison above and reaches setenv, which refuses it with -1.
    return setenv(name, value, 1);
}

// Appends without looking for the key, so a key can occur more than once; removeKVPairs then drops
// only the first. Empty keys and values are ignored, and running out of memory is silent.
void addKVPairs(KVPair *list, const char *key, const char *value) {
    if (!list || !key || !value || *key == '\0' || *value == '\0') return;
    char *k = strdup(key);
    char *v = strdup(value);
    keyValue *grown = nullptr;
    // The list is grown last, after both copies exist, so that on failure only the copies need
    // freeing and the old array is still valid.
    if (k && v) grown = (keyValue *)realloc(list->array, sizeof(keyValue) * ((size_t)list->numKVP + 1));
    if (!grown) {
        free(k);
        free(v);
        return;
    }
    list->array = grown;
    list->array[list->numKVP].key = k;
    list->array[list->numKVP].value = v;
    list->numKVP++;
}

void removeKVPairs(KVPair *list, const char *key) {
    if (!list || !key || *key == '\0' || !list->array) return;
    for (int i = 0; i < list->numKVP; i++) {
        if (!list->array[i].key || strcmp(list->array[i].key, key) != 0) continue;
        free(list->array[i].key);
        free(list->array[i].value);
        // Closes the gap and keeps the order: removing index 1 of 4 moves the 4 - 1 - 1 = 2 pairs
        // behind it.
        memmove(&list->array[i], &list->array[i + 1], sizeof(keyValue) * (size_t)(list->numKVP - i - 1));
        list->numKVP--;
        // An emptied list gives up its array, to keep the rule that array is null while numKVP is
        // 0.
        if (list->numKVP == 0) {
            free(list->array);
            list->array = nullptr;
        }
        return;
    }
}

void freeKVPairs(KVPair *list) {
    if (!list) return;
    for (int i = 0; list->array && i < list->numKVP; i++) {
        free(list->array[i].key);
        free(list->array[i].value);
    }
    free(list->array);
    list->array = nullptr;
    list->numKVP = 0;
}

// Replaces what dst held, so dst must be an initialised list. An empty source leaves dst unchanged
// instead of clearing it.
void copyKVPairs(KVPair *dst, const KVPair *src) {
    if (!dst || !src || src->numKVP <= 0 || !src->array) return;
    keyValue *copy = (keyValue *)calloc((size_t)src->numKVP, sizeof(keyValue));
    if (!copy) return;
    for (int i = 0; i < src->numKVP; i++) {
        const keyValue &from = src->array[i];
        copy[i].key = from.key ? strdup(from.key) : nullptr;
        copy[i].value = from.value ? strdup(from.value) : nullptr;
        if ((from.key && !copy[i].key) || (from.value && !copy[i].value)) {
            for (int j = 0; j <= i; j++) {
                free(copy[j].key);
                free(copy[j].value);
            }
            free(copy);
            return;
        }
    }
    // The old pairs go only once the copy is complete, so a failure above leaves dst intact and
    // copying a list onto itself works.
    freeKVPairs(dst);
    dst->array = copy;
    dst->numKVP = src->numKVP;
}

// The order of the tests decides the text. 768 (0x0300) has low byte 0 and gives "Exited with code
// 3"; 9 gives "Terminated by signal 9"; 0x137f has low byte 127 and gives "Stopped by signal 19".
const char *exitStatus2str(int status) {
    int low = status & 0xff, high = (status >> 8) & 0xff;
    if (low == 0)
        snprintf(exitStatusBuf, sizeof exitStatusBuf, "Exited with code %d", high);
    else if (high == 0)
        snprintf(exitStatusBuf, sizeof exitStatusBuf, "Terminated by signal %d", status & 127);
    else if (low == 127)
        snprintf(exitStatusBuf, sizeof exitStatusBuf, "Stopped by signal %d", high);
    else if (status & 0x80)
        snprintf(exitStatusBuf, sizeof exitStatusBuf, "Core dump");
    else
        snprintf(exitStatusBuf, sizeof exitStatusBuf, "Invalid status %d", status);
    return exitStatusBuf;
}

char *my_getopt(int argc, char **argv, const char *table, char **errMsg) {
    optarg = nullptr;
    if (!argv || optind < 0 || optind >= argc || !argv[optind] || argv[optind][0] != '-') return nullptr;
    const char *arg = argv[optind];
    if (strncmp(arg, "--", 2) == 0) {
        optind++;
        return nullptr;
    }
    if (!table) return nullptr;
    const char *prog = argv[0] ? argv[0] : "";
    // A lone "-" is looked up under the name "-" itself, so a table can list it as an option.
    const char *wordText = arg[1] ? arg + 1 : arg;
    std::string_view word = wordText;
    /* An entry equal to the word wins over an earlier entry that is only a
     * prefix of it, so "-kuz" is never read as "-k" with the value "uz". */
    for (int pass = 0; pass < 2; pass++) {
        for (const char *p = table; *p;) {
            size_t n = strcspn(p, "|:");
            // A last name without its '|' or ':' yields ":" with no message; every table entry
            // must carry its mark.
            if (p[n] == '\0') return optColon;
            std::string_view name(p, n);
            bool takesArg = p[n] == ':';
            p += n + 1;
            if (pass == 0) {
                if (word != name) continue;
                if (!takesArg) {
                    optind++;
                    return keepName(optNameExact, name);
                }
                if (optind + 1 >= argc || !argv[optind + 1]) {
                    optMessage(errMsg, "%s: option requires an argument -- %s\n", prog, wordText);
                    return optColon;
                }
                optarg = argv[optind + 1];
                optind += 2;
                return keepName(optNameExact, name);
            }
            // In this pass the first entry that fits wins, so longer names must stand before their
            // own prefixes. With "Ep:E:", "-Epfoo" gives "Ep" and "foo"; with the two swapped it
            // would give "E" and "pfoo".
            if (!name.empty() && word.compare(0, name.size(), name) == 0) {
                if (!takesArg) {
                    optMessage(errMsg, "%s: option cannot have an argument -- %s\n", prog,
                               std::string(name).c_str());
                    return optColon;
                }
                // The value is not copied: optarg points into argv, just behind the dash and the
                // name.
                optarg = const_cast<char *>(arg) + 1 + name.size();
                optind++;
                return keepName(optNamePrefix, name);
            }
        }
    }
    optMessage(errMsg, "%s: illegal option -- %s\n", prog, wordText);
    return optColon;
}

// Results are stored only on success; on failure the tokens are freed and the caller's variables
// stay untouched. The vector and its strings are then the caller's to free.
int parseString2Tokens(const char *s, int extra, char ***vector, int *count) {
    static const char fname[] = "parseString2Tokens()";
    if (!s || !vector || !count) return -1;
    if (logclass & LC_TRACE) {
        tq_syslog(LOG_DEBUG, "%s: Entering...", fname);
        tq_syslog(LOG_DEBUG, "%s: string=%s extra=%d", fname, s, extra);
    }
    std::vector<char *> toks;
    auto fail = [&toks]() {
        for (char *t : toks)
            free(t);
        return -2;
    };
    const char *p = s;
    for (;;) {
        while (*p && isspace((unsigned char)*p))
            p++;
        if (*p == '\0') break;
        const char *start, *end;
        // A quote starts a token of its own even inside a word: a'b c'd gives the three tokens a,
        // b c and d. Two quotes side by side give an empty token.
        if (*p == '\'') {
            start = p + 1;
            end = strchr(start, '\'');
            if (!end) {
                if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Unmatched '", fname);
                return fail();
            }
            p = end + 1;
        } else {
            start = p;
            end = p + strcspn(p, " '");
            p = end;
        }
        char *t = strndup(start, (size_t)(end - start));
        if (!t) return fail();
        try {
            toks.push_back(t);
        } catch (...) {
            // A token whose push_back failed is not yet in toks, so fail() would not free it.
            free(t);
            return fail();
        }
    }
    if (toks.empty() || extra < 0) return fail();
    // calloc leaves the extra slots null and adds one more, so the vector is null-terminated even
    // after the caller fills all the extras.
    char **vec = (char **)calloc(toks.size() + (size_t)extra + 1, sizeof(char *));
    if (!vec) return fail();
    for (size_t i = 0; i < toks.size(); i++)
        vec[i] = toks[i];
    *vector = vec;
    *count = (int)toks.size();
    return *count;
}

int encodeBase64(const unsigned char *in, int len, char *out, int size) {
    if (!out || len < 0 || (len > 0 && !in) || size < 1) return -1;
    int groups = (len + 2) / 3;
    /* Each group of four characters at offset k needs k + 6 bytes. */
    if (groups > 0 && 4 * (groups - 1) + 6 > size) return -1;
    int n = len > 0 ? EVP_EncodeBlock((unsigned char *)out, in, len) : 0;
    out[n] = '\0';
    return n + 1;
}

// Gathers four 6-bit values in vals and turns them into three bytes. Blanks are skipped anywhere,
// and after the padding nothing else may follow. A failure may leave some bytes already written to
// out.
int decodeBase64(const char *in, unsigned char *out, int size) {
    if (!in) return -1;
    int written = 0;
    int vals[4];
    int have = 0;
    bool padded = false;
    auto put = [&](unsigned char b) {
        if (out) {
            if (written >= size) return false;
            out[written] = b;
        }
        written++;
        return true;
    };
    for (const char *p = in; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (isspace(c)) continue;
        if (padded) return -1;
        if (c == '=') {
            if (have < 2) return -1;
            if (have == 2) {
                /* "xx" must be followed by "==". */
                const char *q = p + 1;
                while (*q && isspace((unsigned char)*q))
                    q++;
                if (*q != '=') return -1;
                p = q;
                // The bits left over before the padding must be zero, so a byte sequence has just
                // one accepted spelling: "TQ==" is the byte 77, while "TR==" is refused.
                if (vals[1] & 0x0f) return -1;
                if (!put((unsigned char)((vals[0] << 2) | (vals[1] >> 4)))) return -1;
            } else {
                if (vals[2] & 0x03) return -1;
                // "TWE=" has the values 19, 22 and 4: the first byte is 76 | 1 = 77, the second 96
                // | 1 = 97, and the result is 2.
                if (!put((unsigned char)((vals[0] << 2) | (vals[1] >> 4)))) return -1;
                if (!put((unsigned char)(((vals[1] & 0x0f) << 4) | (vals[2] >> 2)))) return -1;
            }
            padded = true;
            have = 0;
            continue;
        }
        int v = b64Value((char)c);
        if (v < 0) return -1;
        vals[have++] = v;
        if (have == 4) {
            if (!put((unsigned char)((vals[0] << 2) | (vals[1] >> 4))) ||
                !put((unsigned char)(((vals[1] & 0x0f) << 4) | (vals[2] >> 2))) ||
                !put((unsigned char)(((vals[2] & 0x03) << 6) | vals[3])))
                return -1;
            have = 0;
        }
    }
    // Values left over mean a group broken off without padding, such as "TWE".
    if (have != 0) return -1;
    return written;
}
