/* The keyword table of the Parameters section and the value rules its rows
 * use.  A row names its key, the field it fills, the field's default and
 * the function that converts and stores a value; the reader visits rows
 * in table order, so a key that reads another key's field sees it only
 * when that key comes earlier. */
#ifndef TVQ_PARAMKEYS_H
#define TVQ_PARAMKEYS_H

#include <stddef.h>

#include "base/lib/lib.conf.h"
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

struct paramKey {
    const char *key;
    paramApply_t apply;
    enum paramKind kind;
    size_t offset; /* of the field in parameterInfo */
    double def;    /* default of an integer or float field */
};

/* The rows, in keyword-table order, and their number. */
extern const struct paramKey paramKeys[];
extern const int numParamKeys;

/* Shared rules.  Each logs with the section's message head and sets
 * tvqerrno 98 for a bad value, leaving the field as it was. */
int paramRuleS(struct paramCtx *ctx, const struct paramKey *row, const char *value);  /* any text */
int paramRuleP(struct paramCtx *ctx, const struct paramKey *row, const char *value);  /* 1..2147483646 */
int paramRuleP0(struct paramCtx *ctx, const struct paramKey *row, const char *value); /* 0..2147483646 */
int paramRuleF(struct paramCtx *ctx, const struct paramKey *row, const char *value);  /* -0.001 < v < 2^31 */

/* Logs a rule message after the head "do_Param: File %s in section
 * Parameters ending at line %d: " at the given level, and sets tvqerrno 98. */
void paramMessage(const struct paramCtx *ctx, int level, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

/* Sets every field the table knows to its default. */
void setParamDefaults(parameterInfo *p);
/* The consistency checks made once all keys of a section are applied. */
void checkParamsAfterKeys(parameterInfo *p, const char *fname);

#endif
