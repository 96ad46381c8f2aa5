/* The keyword table of the Parameters section and the value rules its rows
 * use.  A row names its key, the field it fills, the field's default and
 * the function that converts and stores a value; the reader visits rows
 * in table order, so a key that reads another key's field sees it only
 * when that key comes earlier. */
#ifndef TVQ_PARAMKEYS_H
#define TVQ_PARAMKEYS_H

#include <stddef.h>
#include <string.h>
#include <syslog.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.params.h"

/* What one section's key visit works on. */
struct paramCtx {
    parameterInfo *p;
    const char *fname;
    int lineNum;         /* the section's End line */
    struct keymap *keys; /* the section's values, in table order */
    int stopVisit;       /* set by a key that ends the visit early */
};

/* Kinds of the field a row fills (PK_NONE: no field of its own). */
enum paramKind { PK_NONE, PK_INT, PK_FLOAT, PK_INT64, PK_STR };

/* Result of a row's function: go on, or fail the section (out of memory,
 * or a key that abandons the rest of the section). */
#define PARAM_KEY_OK 0
#define PARAM_SECTION_FAILS (-1)

struct paramKey;
typedef int (*paramApply_t)(struct paramCtx *ctx, const struct paramKey *row, const char *value);

/* Marks a row whose field keeps its value after a bad value. */
#define PARAM_KEEP (-2147483647 - 1)

/* One row.  Rules that several rows share read what differs between those
 * rows from the row itself: a second field with its default, the row's
 * own bad-value message and its level, an accepted range, and the value
 * the field takes after a bad value. */
struct paramKey {
    const char *key;
    paramApply_t apply;
    enum paramKind kind;
    size_t offset; /* of the field in parameterInfo */
    double def;    /* default of an integer or float field */
    enum paramKind kind2 = PK_NONE;
    size_t offset2 = 0;
    double def2 = 0;
    const char *message = nullptr; /* the row's own text, after the head */
    int level = LOG_ERR;           /* of the row's own text */
    int low = 1;                   /* accepted range of the row's rule */
    int high = 2147483646;
    int fail = PARAM_KEEP; /* stored after a bad value */
};

/* A row whose field is named by its parameterInfo member; further row
 * members follow as designated initializers. */
#define PARAM_ROW(name, rule, fieldKind, member, dflt, ...)                                                  \
    {                                                                                                        \
        .key = name, .apply = rule, .kind = fieldKind, .offset = offsetof(parameterInfo, member),            \
        .def = dflt __VA_OPT__(, ) __VA_ARGS__                                                               \
    }
/* The same for a row without a field of its own. */
#define PARAM_ROW_NOFIELD(name, rule, ...)                                                                   \
    { .key = name, .apply = rule, .kind = PK_NONE, .offset = 0, .def = 0 __VA_OPT__(, ) __VA_ARGS__ }
/* The second field of a row. */
#define PARAM_FIELD2(fieldKind, member, dflt)                                                                \
    .kind2 = fieldKind, .offset2 = offsetof(parameterInfo, member), .def2 = dflt

/* The rows, in keyword-table order, and their number. */
extern const struct paramKey paramKeys[];
extern const int numParamKeys;

/* Shared rules.  Each logs with the section's message head and sets
 * tvqerrno TVQE_CONF_WARNING for a bad value.  Rows whose rule takes a
 * range, a message or a failure value say so in the row. */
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
/* "y" or "n" in either case; otherwise the row's message (filled with the
 * value, the key and the key) and the row's fail. */
int paramRuleYN(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* As YN, with the feature-disabled message unless the row has its own. */
int paramRuleYF(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* 1 for "y" in either case, else 0; never a message. */
int paramRuleY(struct paramCtx *ctx, const struct paramKey *row, const char *value);
/* Obsolete key: always the row's message or the rule's own (filled with
 * the key); the field takes the row's fail. */
int paramRuleO(struct paramCtx *ctx, const struct paramKey *row, const char *value);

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
/* Replaces a string field with a copy of text (NULL: clears it); false when
 * the copy cannot be made (the field is then unchanged). */
bool paramSetString(char **fieldp, const char *text);
/* The value a key has in the section being visited (NULL when none or
 * empty), whatever its place in the table. */
const char *paramSectionValue(const struct paramCtx *ctx, const char *key);
/* The field a row names, by kind. */
int *paramIntField(const struct paramCtx *ctx, const struct paramKey *row);
char **paramStrField(const struct paramCtx *ctx, const struct paramKey *row);
/* The value of rule P (lo 1) or P0 (lo 0) in *v; false after the rule's
 * message, for keys that do more with a value the rule accepts. */
bool paramIntRuleValue(struct paramCtx *ctx, const struct paramKey *row, const char *value, int lo, long *v);
/* Whole text a decimal integer lo..hi; the value in *v. */
bool paramIntIn(const char *text, long lo, long hi, long *v);
/* Whole text a number of rule F; the value in *v (may be NULL). */
bool paramNumberIn(const char *text, double *v);
/* The value of rule F in *v; false after the rule's message. */
bool paramFloatRuleValue(struct paramCtx *ctx, const struct paramKey *row, const char *value, double *v);
/* Runs a conversion that works on copies of the value (std::string and
 * kin); memory running out in one of them ends the read as a failed copy
 * of the value does. */
template <typename F> int paramWithCopies(const char *value, F &&body) {
    int rc = tvqconf::noThrow<int>(PARAM_SECTION_FAILS, body);
    if (rc == PARAM_SECTION_FAILS && tvqerrno == TVQE_NO_MEM) return paramOutOfMemory(strlen(value) + 1);
    return rc;
}

/* Sets every field the table knows to its default. */
void setParamDefaults(parameterInfo *p);
/* The consistency checks made once all keys of a section are applied. */
void checkParamsAfterKeys(parameterInfo *p, const char *fname);

#endif
