/* The JSON library, opened on its first use (see lib.lazylib.h): only a
 * listing in JSON (-json, or an error record in it) needs it, and linking it
 * would make every listing load and relocate it.  Each function the listing
 * calls is defined here under its own name and forwards to the library; one
 * added to the listing needs its entry here too (scripts/needed_check.sh
 * fails the build's check when the command links the library again). */
#include <json-c/json.h>

#include "base/lib/lib.lazylib.h"

namespace {
const char kLib[] = "libjson-c.so.5";
} // namespace

extern "C" {

using jo = struct json_object;

TQ_LAZY_FWD(kLib, jo *, json_object_new_object, (void), (), nullptr)
TQ_LAZY_FWD(kLib, jo *, json_object_new_array, (void), (), nullptr)
TQ_LAZY_FWD(kLib, jo *, json_object_new_int, (int32_t i), (i), nullptr)
TQ_LAZY_FWD(kLib, jo *, json_object_new_string, (const char *s), (s), nullptr)
TQ_LAZY_FWD(kLib, jo *, json_object_new_string_len, (const char *s, const int len), (s, len), nullptr)
TQ_LAZY_FWD(kLib, jo *, json_object_get, (jo * obj), (obj), nullptr)
TQ_LAZY_FWD(kLib, int, json_object_put, (jo * obj), (obj), 0)
TQ_LAZY_FWD(kLib, int, json_object_is_type, (const jo *obj, enum json_type type), (obj, type), 0)
TQ_LAZY_FWD(kLib, int, json_object_object_add, (jo * obj, const char *key, jo *val), (obj, key, val), -1)
TQ_LAZY_FWD(kLib, int, json_object_object_length, (const jo *obj), (obj), 0)
TQ_LAZY_FWD(kLib, struct lh_table *, json_object_get_object, (const jo *obj), (obj), nullptr)
TQ_LAZY_FWD(kLib, int, json_object_array_add, (jo * obj, jo *val), (obj, val), -1)
TQ_LAZY_FWD(kLib, int, json_object_array_del_idx, (jo * obj, size_t idx, size_t count), (obj, idx, count), -1)
TQ_LAZY_FWD(kLib, jo *, json_object_array_get_idx, (const jo *obj, size_t idx), (obj, idx), nullptr)
TQ_LAZY_FWD(kLib, int, json_object_array_put_idx, (jo * obj, size_t idx, jo *val), (obj, idx, val), -1)
TQ_LAZY_FWD(kLib, const char *, json_object_get_string, (jo * obj), (obj), nullptr)
TQ_LAZY_FWD(kLib, int, json_object_get_string_len, (const jo *obj), (obj), 0)
TQ_LAZY_FWD(kLib, int, json_object_set_string_len, (jo * obj, const char *s, int len), (obj, s, len), 0)
/* Printing that cannot run prints nothing, as an object it cannot print. */
TQ_LAZY_FWD(kLib, const char *, json_object_to_json_string_ext, (jo * obj, int flags), (obj, flags), "")
TQ_LAZY_FWD(kLib, const char *, json_object_to_json_string_length, (jo * obj, int flags, size_t *length),
            (obj, flags, length), nullptr)

} // extern "C"
