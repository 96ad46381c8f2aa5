/* The value rules that several keys of the Parameters section share, the
 * texts their rows share, and the helpers every key's conversion uses.
 * A rule is the function of a row of the keyword table (tvq.paramkeys.h):
 * it converts a value, stores it in the row's field and logs a bad one.
 * Each rule logs with the section's message head and sets tvqerrno
 * TVQE_CONF_WARNING for a bad value; rows whose rule takes a range, a
 * message or a failure value say so in the row. */
#ifndef TVQ_PARAMRULES_H
#define TVQ_PARAMRULES_H

#include <stddef.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>
#include <vector>

#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.paramkeys.h"
#include "batch/tvq.proto/tvq.error.h"

/* The largest value the integer rules take. */
constexpr int kParamMaxPositive = 2147483646;
/* The reader's name, which heads its messages. */
constexpr const char *kParamReader = "do_Param";
/* Room of the texts some keys normalise. */
constexpr size_t kParamTextRoom = 512;

/* ---- Shared rules ---- */

int paramRuleS(struct paramCtx *ctx, const struct paramKey *row, const char *value);  /* any text */
int paramRuleP(struct paramCtx *ctx, const struct paramKey *row, const char *value);  /* 1..2147483646 */
int paramRuleP0(struct paramCtx *ctx, const struct paramKey *row, const char *value); /* 0..2147483646 */
int paramRuleF(struct paramCtx *ctx, const struct paramKey *row, const char *value);  /* -0.001 < v < 2^31 */
/* 1..high; row fail after a bad value. */
int paramRulePB(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* 0..2147483646; the row's message or the rule's own; row fail. */
int paramRuleI0(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* low..high with the row's message (filled with the value, the key, low,
 * high and fail; none: silent), at the row's level; row fail. */
int paramRuleRange(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* low..high like paramRuleRange, with the row's message filled with the
 * value, the key and one number: high, high + 1 (an exclusive limit), or
 * the value stored after a bad one. */
int paramRuleRangeHigh(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRuleRangeBelow(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramRuleRangeFail(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* Bounded integer, low..high, with the row's message filled with the
 * value, the key and high (none: silent) at the row's level; row fail. */
int paramRuleBounded(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* An integer read leniently (anything that is not one is far below 0);
 * below the row's low the row's message and -1. */
int paramLenientInt(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* "y" or "n" in either case; otherwise the row's message (filled with the
 * value, the key and the key) and the row's fail. */
int paramRuleYN(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* y, yes, n, no in either case; otherwise as paramRuleYN. */
int paramRuleYN2(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* As YN, with the feature-disabled message unless the row has its own. */
int paramRuleYF(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* As YN, with the row's message filled with the key first. */
int paramKeyFirstYN(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* 1 for "y" in either case, else 0; never a message. */
int paramRuleY(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* 1 for "y" or "yes" in either case, else 0; never a message. */
int paramYesWord(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* 1 for "y" in either case; anything else leaves the field. */
int paramYesOnly(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* Y/N flags (Words: also yes and no) whose own message carries its own
 * head, filled with the reader's name, the file, the line, the value, the
 * key and the key; row fail. */
int paramFlagNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value);
int paramWordsNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* low..high; otherwise the message as above, and the field is kept. */
int paramIntNotValid(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* Obsolete key: always the row's message or the rule's own (filled with
 * the key); the field takes the row's fail. */
int paramRuleO(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* Keys that are known but never valid on their own: rule P, then the
 * "Impossible cases" message with the key's index. */
int paramRuleImpossible(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* The row that holds an index no key has; it never sees a value. */
int paramNoKey(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* A list of CPU numbers 0..2147483646 (at most 1024 characters, pieces
 * separated by blanks, tabs, ";" or ","), stored as written in *fieldp.
 * A bad piece clears the field; CPU 0 is warned about and kept. */
int paramCpuList(struct paramCtx *ctx, const struct paramKey *row, const char *value, char **fieldp);

/* Texts several rows share. */
extern const char paramTextNotRecognized[];      /* value, key, key */
extern const char paramTextIncorrect[];          /* value, key */
extern const char paramTextUnrecognizable[];     /* value, key */
extern const char paramTextVelmotLimit[];        /* value, key, limit */
extern const char paramTextMustBePositive[];     /* value, key, high */
extern const char paramTextMustBeFromZero[];     /* value, key, high */
extern const char paramTextNotPositiveBetween[]; /* value, key, low, high */
extern const char paramTextDefaultValue[];       /* value, key, fail */

/* ---- Messages ---- */

/* Logs a rule message after the head "do_Param: File %s in section
 * Parameters ending at line %d: " at the given level, and sets tvqerrno
 * TVQE_CONF_WARNING. */
void paramMessage(const struct paramCtx *ctx, int level, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
/* The same head naming another function than do_Param. */
void paramMessageFrom(const struct paramCtx *ctx, const char *func, int level, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
/* Logs a message that carries its own head at the given level, and sets
 * tvqerrno TVQE_CONF_WARNING. */
void paramWholeMessage(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* The malloc message of a value that could not be copied; tvqerrno
 * TVQE_NO_MEM and PARAM_SECTION_FAILS, so that the read ends. */
int paramOutOfMemory(size_t len);
/* The name of the file being read, for message heads ("" when none). */
const char *paramFileName(const struct paramCtx *ctx);

/* ---- Fields ---- */

/* The field at an offset of the record being filled. */
template <typename T> T &paramFieldAt(const struct paramCtx *ctx, size_t offset) {
    return *reinterpret_cast<T *>(reinterpret_cast<char *>(ctx->p) + offset);
}
/* The field a row names, by kind. */
int *paramIntField(const struct paramCtx *ctx, const struct paramKey *row);
char **paramStrField(const struct paramCtx *ctx, const struct paramKey *row);
/* Stores an integer in the row's field when it is an integer field (of 32
 * or 64 bits); the row's fail, unless it keeps the field. */
void paramStoreInt(const struct paramCtx *ctx, const struct paramKey *row, long v);
void paramStoreFail(const struct paramCtx *ctx, const struct paramKey *row);
/* Replaces a string field with a copy of text (NULL: clears it); false when
 * the copy cannot be made (the field is then unchanged). */
bool paramSetString(char **fieldp, const char *text);
/* Replaces a string field with text, which the field now owns. */
void paramTakeString(char **fieldp, char *text);
/* The field of an integer read leniently (ext_atoi makes anything else far
 * negative); false when it is below the row's low, the field then -1. */
bool paramLenientValue(struct paramCtx *ctx, const struct paramKey *row, const char *value);

/* ---- Values ---- */

/* Whole text a decimal integer lo..hi; the value in *v. */
bool paramIntIn(const char *text, long lo, long hi, long *v);
/* The value of rule P (lo 1) or P0 (lo 0) in *v; false after the rule's
 * message, for keys that do more with a value the rule accepts. */
bool paramIntRuleValue(struct paramCtx *ctx, const struct paramKey *row, const char *value, int lo, long *v);
/* Whole text a number of rule F; the value in *v (may be NULL). */
bool paramNumberIn(const char *text, double *v);
/* The value of rule F in *v; false after the rule's message. */
bool paramFloatRuleValue(struct paramCtx *ctx, const struct paramKey *row, const char *value, double *v);
/* 1 for "y" (and "yes" with longForms), 0 for "n" (and "no"), -1
 * otherwise; in either case. */
int paramYesNo(const char *value, bool longForms);
/* A word of a key's value and what it stands for. */
struct paramWord {
    const char *word;
    int value;
};
/* The value of a word of the table, in either case; false when none. */
template <size_t N> bool paramFindWord(const char *word, const paramWord (&table)[N], int *value) {
    for (const paramWord &w : table) {
        if (strcasecmp(word, w.word) != 0) continue;
        *value = w.value;
        return true;
    }
    return false;
}
/* The words of text as the library's word reader splits them. */
std::vector<std::string> paramReaderWords(const char *text);
/* Words separated by blanks or tabs. */
bool paramIsBlank(char c);
std::vector<std::string> paramWords(const std::string &text);
/* The pieces of text between any of the separators. */
std::vector<std::string> paramSplitAt(const char *text, const char *seps);
/* The value without one pair of enclosing double quotes; NULL when memory
 * runs out. */
char *paramBareValue(const char *value);
/* Whether the cluster runs in the large-scale mode, as either of its
 * clusters. */
bool paramLargeScale();

/* Runs a conversion that works on copies of the value (std::string and
 * kin); memory running out in one of them ends the read as a failed copy
 * of the value does, and so does a body that ends it for want of memory. */
template <typename F> int paramWithCopies(const char *value, F &&body) {
    int rc = tvqconf::noThrow<int>(PARAM_SECTION_FAILS, body);
    if (rc == PARAM_SECTION_FAILS && tvqerrno == TVQE_NO_MEM) return paramOutOfMemory(strlen(value) + 1);
    return rc;
}
/* The same for a body that reports its own failed copies: only memory
 * running out in a copy brings the malloc message of the value. */
template <typename F> int paramCatchCopies(const char *value, F &&body) {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return paramOutOfMemory(strlen(value) + 1);
    }
}

#endif
