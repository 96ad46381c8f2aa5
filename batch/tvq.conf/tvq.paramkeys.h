/* The keyword table of the Parameters section: one row a key, in the
 * table's order.  A row names its key, the field it fills and the function
 * that converts and stores a value (a shared rule of tvq.paramrules.h, or
 * a conversion of its own in the file of its key family); the key, the
 * kind and the default of a field come from the member list of the record
 * (tvq.paramlist.h).  The reader visits rows in table order, so a key that
 * reads another key's field sees it only when that key comes earlier. */
#ifndef TVQ_PARAMKEYS_H
#define TVQ_PARAMKEYS_H

#include <stddef.h>
#include <stdint.h>
#include <syslog.h>

#include <type_traits>

#include "base/lib/lib.conf.h"
#include "batch/tvq.conf/tvq.confbase.h"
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

/* The value a key has in the section being visited (NULL when none or
 * empty), whatever its place in the table. */
const char *paramSectionValue(const struct paramCtx *ctx, const char *key);

/* Sets every member of a cleared record to its default of the member
 * list. */
void setParamDefaults(parameterInfo *p);
/* The consistency checks made once all keys of a section are applied. */
void checkParamsAfterKeys(parameterInfo *p, const char *fname);

#endif
