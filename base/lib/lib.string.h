/* String, array, option and record helpers: heap copies, bounded copies and
 * formats, comparisons, the key-value list, the multi-character option
 * reader, command-line splitting, Base64 and exit-status texts. */
#ifndef TQ_LIB_STRING_H
#define TQ_LIB_STRING_H

#include <stddef.h>
#include <string.h>

#include <initializer_list>
#include <string_view>

/* One pair of a KVPair list; both texts are owned by the list. */
typedef struct keyValue {
    char *key;
    char *value;
} keyValue;

/* A key and its value, both heap strings owned by the pair (the pair
 * lists of job records and of host GPU records). */
struct keyVal {
    char *key;
    char *val;
};
typedef struct keyVal keyValue_t;

/* A growable list of string pairs; array is null while numKVP is 0. */
typedef struct KVPair {
    int numKVP;
    keyValue *array;
} KVPair;

/* Storage. */
char *putstr_(const char *s); /* heap copy; null copied as ""; null on no memory */
void *myrealloc(void *p, size_t size);
void *safe_calloc(size_t count, size_t size); /* null for a count of 0 */
void setZero(int first, int last, char *buf); /* zeroes buf[first..last] */
void freeObjectArray(int count, void **array, size_t elemSize, void (*release)(void *));
void free_strArray(char ***array, int *count);

/* Bounded copies and formats; sizes include the terminator. */
int sstrncpy(char *dst, const char *src, size_t size);    /* -1 and "" when cut */
char *mystrncpy(char *dst, const char *src, size_t size); /* always terminated */
int ssnprintf(char *buf, int size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int sstrnlen(const char *buf, int size); /* -1 when no terminator in size */
/* The length of text, at most max: what strnlen gives, through memchr,
 * which a run calls anyway. */
inline size_t boundedLength(const char *text, size_t max) {
    const void *nul = memchr(text, '\0', max);
    return nul ? static_cast<size_t>(static_cast<const char *>(nul) - text) : max;
}
int snprintfcat(char *buf, int size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int tq_strcat(char *buf, int size, const char *s); /* -1 when cut */
/* The texts one after the other into buf, cut to size - 1 bytes and ended
 * as snprintf cuts and ends "%s%s..."; the length of the whole.  Paths are
 * made often enough that formatting them shows. */
size_t joinTexts(char *buf, size_t size, std::initializer_list<std::string_view> texts);
char *tq_appendstring(char *heapText, const char *s); /* grows heapText */

/* Case and comparison. */
void strToLower_(char *s);
void upperStr(const char *in, char *out);
int startswith(const char *s, const char *prefix); /* -1 for a null argument */
int endswith(const char *s, const char *suffix);
int indexof(char **array, int count, const char *key);
int in_array(const char *s, char **array, int count);
int repeatedName(const char *s, char **array, int count);
int putEnv(const char *name, const char *value);

/* Key-value lists. */
void addKVPairs(KVPair *list, const char *key, const char *value);
void removeKVPairs(KVPair *list, const char *key);
void freeKVPairs(KVPair *list);
void copyKVPairs(KVPair *dst, const KVPair *src);

/* "Exited with code %d", "Terminated by signal %d", "Stopped by signal %d",
 * "Core dump" or "Invalid status %d" for a wait status (static storage). */
const char *exitStatus2str(int status);

/* Largest message my_getopt writes into the caller's buffer, terminator
 * included. */
#define TQ_GETOPT_MSGLEN 1024
/* Reads the option at optind against a table of names each followed by '|'
 * (flag) or ':' (takes a value), e.g. "Ep:E:T:ar|app:a:".  Returns the
 * option name (static storage), ":" after a message, or null at the end of
 * the options.  Messages go to *errMsg (a caller buffer of at least
 * TQ_GETOPT_MSGLEN bytes) when errMsg is given, else to standard error. */
char *my_getopt(int argc, char **argv, const char *table, char **errMsg);

/* Splits a command line into a heap argument vector (single quotes group
 * blanks) with extra unfilled slots after the tokens.  Returns the token
 * count, -1 for a null argument, -2 for an unmatched quote, no tokens or no
 * memory. */
int parseString2Tokens(const char *s, int extra, char ***vector, int *count);

/* Standard Base64 with '=' padding, no line breaks.  encodeBase64 returns
 * the text length plus one, or -1 when the buffer is too small;
 * decodeBase64 returns the number of bytes (only counted for a null out),
 * or -1 for a malformed text or a small buffer. */
int encodeBase64(const unsigned char *in, int len, char *out, int size);
int decodeBase64(const char *in, unsigned char *out, int size);

#endif
