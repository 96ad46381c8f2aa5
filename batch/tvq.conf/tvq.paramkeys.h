/* The keyword table of the Parameters section and the value rules its rows
 * use.  A row names its key, the field it fills and the function that
 * converts and stores a value; the key, the kind and the default of a
 * field come from the member list of the record (tvq.paramlist.h).  The
 * reader visits rows in table order, so a key that reads another key's
 * field sees it only when that key comes earlier. */
#ifndef TVQ_PARAMKEYS_H
#define TVQ_PARAMKEYS_H

#include <stddef.h>
#include <string.h>
#include <syslog.h>

#include <type_traits>

#include "base/lib/lib.conf.h"
#include "batch/tvq.conf/tvq.confbase.h"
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

/* The kind of a field of the given type (an int list: none). */
template <typename T> constexpr paramKind paramKindOf() {
    if constexpr (std::is_same_v<T, int>) return PK_INT;
    if constexpr (std::is_same_v<T, float>) return PK_FLOAT;
    if constexpr (std::is_same_v<T, int64_t>) return PK_INT64;
    if constexpr (std::is_same_v<T, char *>) return PK_STR;
    return PK_NONE;
}

/* What the member list says of a member: the key it bears (NULL: none of
 * its own), the kind of its field and its default before the keys of a
 * section are applied. */
template <typename T> struct paramMember {
    const char *key;
    T def;
    static constexpr paramKind kind = paramKindOf<T>();
};
/* paramMembers::hubSleepTime and so on, one for each member. */
namespace paramMembers {
#define TVQ_PARAM_MEMBER(type, member, key, fileDefault, pairing)                                            \
    inline constexpr paramMember<type> member{key, fileDefault};
TVQ_PARAM_MEMBERS(TVQ_PARAM_MEMBER)
#undef TVQ_PARAM_MEMBER
} // namespace paramMembers

/* Result of a row's function: go on, or fail the section (out of memory,
 * or a key that abandons the rest of the section). */
#define PARAM_KEY_OK 0
#define PARAM_SECTION_FAILS (-1)

struct paramKey;
typedef int (*paramApply_t)(struct paramCtx *ctx, const struct paramKey *row, const char *value);

/* Marks a row whose field keeps its value after a bad value. */
#define PARAM_KEEP (-2147483647 - 1)

/* One row.  Rules that several rows share read what differs between those
 * rows from the row itself: a second field, the row's own bad-value
 * message and its level, an accepted range, and the value the field takes
 * after a bad value.  The fields' defaults are those of the member list. */
struct paramKey {
    const char *key;
    paramApply_t apply;
    enum paramKind kind;
    size_t offset;                 /* of the field in parameterInfo */
    size_t offset2 = 0;            /* of a second field */
    const char *message = nullptr; /* the row's own text, after the head */
    int level = LOG_ERR;           /* of the row's own text */
    int low = 1;                   /* accepted range of the row's rule */
    int high = 2147483646;
    int fail = PARAM_KEEP; /* stored after a bad value */
};

/* The key of a member that has one; a row of a member without a key of its
 * own does not compile. */
consteval const char *paramOwnKey(const char *key) {
    if (!key) throw "the member has no key of its own: name the key with PARAM_ROW_INTO";
    return key;
}

/* The row of the key that bears a member's name and fills that member;
 * further row members follow as designated initializers. */
#define PARAM_ROW(member, rule, ...)                                                                         \
    {                                                                                                        \
        .key = paramOwnKey(paramMembers::member.key), .apply = rule, .kind = paramMembers::member.kind,      \
        .offset = offsetof(parameterInfo, member) __VA_OPT__(, ) __VA_ARGS__                                 \
    }
/* The row of a key that fills a member named otherwise. */
#define PARAM_ROW_INTO(name, member, rule, ...)                                                              \
    {                                                                                                        \
        .key = name, .apply = rule, .kind = paramMembers::member.kind,                                       \
        .offset = offsetof(parameterInfo, member) __VA_OPT__(, ) __VA_ARGS__                                 \
    }
/* The row of a key without a field of its own. */
#define PARAM_ROW_NOFIELD(name, rule, ...)                                                                   \
    { .key = name, .apply = rule, .kind = PK_NONE, .offset = 0 __VA_OPT__(, ) __VA_ARGS__ }
/* The second field of a row. */
#define PARAM_FIELD2(member) .offset2 = offsetof(parameterInfo, member)

/* The rows, in keyword-table order, and their number. */
extern const struct paramKey paramKeys[];
extern const int numParamKeys;

/* Shared rules.  Each logs with the section's message head and sets
 * tvqerrno 98 for a bad value.  Rows whose rule takes a range, a message or
 * a failure value say so in the row. */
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
 * Parameters ending at line %d: " at the given level, and sets tvqerrno 98. */
void paramMessage(const struct paramCtx *ctx, int level, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
/* The same head naming another function than do_Param. */
void paramMessageFrom(const struct paramCtx *ctx, const char *func, int level, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
/* Logs a message that carries its own head at the given level, and sets
 * tvqerrno 98. */
void paramWholeMessage(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* The malloc message of a value that could not be copied; tvqerrno 55 and
 * PARAM_SECTION_FAILS, so that the read ends. */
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

/* Sets every member of a cleared record to its default of the member
 * list. */
void setParamDefaults(parameterInfo *p);
/* The consistency checks made once all keys of a section are applied. */
void checkParamsAfterKeys(parameterInfo *p, const char *fname);

#endif
