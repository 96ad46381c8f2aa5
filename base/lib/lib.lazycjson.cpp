/* The JSON reader and writer, opened on its first use (see lib.lazylib.h):
 * a plain submission or listing never builds or reads a JSON document, yet
 * linking the library makes every start load and relocate it.  Each of its
 * functions that the libraries and commands call is defined here under its
 * own name and forwards to the library; one added to a caller needs its
 * entry here, or the commands link the library again. */
#include <cjson/cJSON.h>

#include "base/lib/lib.lazylib.h"

namespace {
const char kLib[] = "libcjson.so.1";
} // namespace

#define CJSON_FWD(T, name, params, args, fail) TQ_LAZY_FWD(kLib, T, name, params, args, fail)

extern "C" {

CJSON_FWD(cJSON *, cJSON_Parse, (const char *value), (value), nullptr)
CJSON_FWD(cJSON *, cJSON_ParseWithLengthOpts,
          (const char *value, size_t length, const char **end, cJSON_bool require_nul),
          (value, length, end, require_nul), nullptr)
CJSON_FWD(char *, cJSON_Print, (const cJSON *item), (item), nullptr)
CJSON_FWD(void, cJSON_Delete, (cJSON * item), (item), )
CJSON_FWD(void, cJSON_free, (void *object), (object), )

CJSON_FWD(int, cJSON_GetArraySize, (const cJSON *array), (array), 0)
CJSON_FWD(cJSON *, cJSON_GetArrayItem, (const cJSON *array, int index), (array, index), nullptr)
CJSON_FWD(cJSON *, cJSON_GetObjectItemCaseSensitive, (const cJSON *const object, const char *const string),
          (object, string), nullptr)
CJSON_FWD(cJSON_bool, cJSON_HasObjectItem, (const cJSON *object, const char *string), (object, string), 0)

CJSON_FWD(cJSON_bool, cJSON_IsTrue, (const cJSON *const item), (item), 0)
CJSON_FWD(cJSON_bool, cJSON_IsBool, (const cJSON *const item), (item), 0)
CJSON_FWD(cJSON_bool, cJSON_IsNull, (const cJSON *const item), (item), 0)
CJSON_FWD(cJSON_bool, cJSON_IsNumber, (const cJSON *const item), (item), 0)
CJSON_FWD(cJSON_bool, cJSON_IsString, (const cJSON *const item), (item), 0)
CJSON_FWD(cJSON_bool, cJSON_IsArray, (const cJSON *const item), (item), 0)
CJSON_FWD(cJSON_bool, cJSON_IsObject, (const cJSON *const item), (item), 0)

CJSON_FWD(cJSON *, cJSON_CreateNumber, (double num), (num), nullptr)
CJSON_FWD(cJSON *, cJSON_CreateString, (const char *string), (string), nullptr)
CJSON_FWD(cJSON *, cJSON_CreateArray, (void), (), nullptr)
CJSON_FWD(cJSON *, cJSON_CreateObject, (void), (), nullptr)

CJSON_FWD(cJSON_bool, cJSON_AddItemToArray, (cJSON * array, cJSON *item), (array, item), 0)
CJSON_FWD(cJSON_bool, cJSON_AddItemToObject, (cJSON * object, const char *string, cJSON *item),
          (object, string, item), 0)
CJSON_FWD(void, cJSON_DeleteItemFromArray, (cJSON * array, int which), (array, which), )
CJSON_FWD(void, cJSON_DeleteItemFromObjectCaseSensitive, (cJSON * object, const char *string),
          (object, string), )
CJSON_FWD(cJSON_bool, cJSON_ReplaceItemInObjectCaseSensitive,
          (cJSON * object, const char *string, cJSON *item), (object, string, item), 0)
CJSON_FWD(cJSON *, cJSON_AddNumberToObject,
          (cJSON *const object, const char *const name, const double number), (object, name, number), nullptr)
CJSON_FWD(cJSON *, cJSON_AddStringToObject,
          (cJSON *const object, const char *const name, const char *const string), (object, name, string),
          nullptr)
CJSON_FWD(cJSON *, cJSON_AddObjectToObject, (cJSON *const object, const char *const name), (object, name),
          nullptr)
CJSON_FWD(cJSON *, cJSON_AddArrayToObject, (cJSON *const object, const char *const name), (object, name),
          nullptr)

} // extern "C"
