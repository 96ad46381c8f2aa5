/* Live-reconfiguration values as users type them.  The first byte picks a
 * key (its table, row and mask), the second the request's action; the rest
 * is the value, checked through LiC_checkValue.  Bit 7 of the second byte
 * instead reads the value from a stream in small pieces and just scans it.
 * A verdict must come with a message only when it refuses, and every
 * check must release what it built (LeakSanitizer watches). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.liveconf/tvq.lckeys.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.liveconf/tvq.lcvalue.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Key {
    keymap *(*make)(void);
    int object;
    const char *key;
};

const Key keys[] = {
    {LiC_init_user_keylist, LiC_OBJECT_USER, "MAX_JOBS"},
    {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, "USER_SHARES"},
    {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, "GROUP_MEMBER"},
    {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, "GROUP_ADMIN"},
    {LiC_init_hostgroup_keylist, LiC_OBJECT_HOSTGROUP, "GROUP_MEMBER"},
    {LiC_init_queue_keylist, LiC_OBJECT_QUEUE, "FAIRSHARE"},
    {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, "MEM"},
    {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, "LICENSE"},
    {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, "USERS"},
    {LiC_init_guarpool_keylist, LiC_OBJECT_GUARPOOL, "DISTRIBUTION"},
    {LiC_init_hp_keylist, LiC_OBJECT_HOSTPARTITION, "USER_SHARES"},
    {LiC_init_computeunit_keylist, LiC_OBJECT_COMPUTEUNIT, "ADMIN"},
};

void scanStream(const uint8_t *data, size_t size) {
    if (size == 0) return;
    FILE *f = fmemopen((void *)data, size, "r");
    if (f == nullptr) return;
    LiC_BUFFER_STATE b = LiC__create_buffer(f, 1 + data[0] % 16);
    if (b != nullptr) {
        LiC__switch_to_buffer(b);
        for (size_t i = 0; i <= size && LiC_lex() != 0; i++) {
        }
        LiC__delete_buffer(b);
    }
    fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const Key &k = keys[data[0] % (sizeof keys / sizeof keys[0])];
    if (data[1] & 0x80) {
        scanStream(data + 2, size - 2);
        return 0;
    }
    keymap *table = k.make();
    if (table == nullptr) return 0;
    int row = 0;
    while (table[row].key != nullptr && strcmp(table[row].key, k.key) != 0)
        row++;
    if (table[row].key == nullptr) tqfuzz::broken();
    table[row].val = strndup((const char *)data + 2, size - 2);
    LiveConfReq req = {(livConfAction_t)(data[1] % LiC_ACTION_END),
                       (livConfObject_t)k.object,
                       (char *)"id",
                       nullptr,
                       nullptr,
                       0};
    char msg[LIC_MSG_LEN] = "";
    int verdict = LiC_checkValue(table, row, &req, msg);
    if (verdict == 1 && msg[0] != '\0') tqfuzz::broken();
    if (verdict == 0 && msg[0] == '\0') tqfuzz::broken();
    if (verdict < 0) tqfuzz::broken();
    LiC_freeKeyList(table);
    return 0;
}
