/*
 * Checks the tables that say which keys a live reconfiguration request may carry for an object
 * type, and which actions may use them. The list makers hand out a fresh key table that the caller
 * frees, while the action matrices and the table of check functions are shared and must not be
 * freed. Row n of a matrix describes row n of its key table, so the two must keep the same length
 * and order. The tests therefore find a row by its key name and use that index in the matrix, then
 * run the check functions on empty requests.
 */
#include "batch/tvq.liveconf/tvq.lckeys.h"

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcreq.h"

namespace {

// A table carries no length; the first row with a null key ends it and is not counted.
int rowsOf(const keymap *t) {
    int n = 0;
    while (t[n].key != nullptr)
        n++;
    return n;
}

/* The row of a key in a table, -1 when absent. */
int rowOf(const keymap *t, const char *key) {
    for (int i = 0; t[i].key != nullptr; i++)
        if (strcmp(t[i].key, key) == 0) return i;
    return -1;
}

TEST(LiveConfKeyTables, EveryTableHasItsKeysAndNoValues) {
    // The count with the first and the last key catches a row added, dropped or moved at either
    // end; a swap in the middle shows in the tests that look rows up by name.
    struct {
        keymap *(*make)(void);
        int keys;
        const char *first, *last;
    } tables[] = {
        {LiC_init_limit_keylist, 31, "NAME", "JOBS_PER_SCHED_CYCLE"},
        {LiC_init_queue_keylist, 9, "QUEUE_NAME", "FWD_USERS"},
        {LiC_init_user_keylist, 6, "USER_NAME", "PRIORITY"},
        {LiC_init_usergroup_keylist, 10, "USER_NAME", "PRIORITY"},
        {LiC_init_host_keylist, 20, "HOST_NAME", "RESOURCES"},
        {LiC_init_hostgroup_keylist, 5, "GROUP_NAME", "GROUP_ADMIN"},
        {LiC_init_guarpool_keylist, 3, "NAME", "ADMINISTRATORS"},
        {LiC_init_serviceclass_keylist, 12, "NAME", "USER_GROUP"},
        {LiC_init_sla_keylist, 4, "NAME", "USER_GROUP"},
        {LiC_init_AdvRsv_keylist, 2, "NAME", "-g"},
        {LiC_init_ARPolicy_keylist, 4, "NAME", "TIME_WINDOW"},
        {LiC_init_hp_keylist, 2, "HPART_NAME", "USER_SHARES"},
        {LiC_init_computeunit_keylist, 5, "GROUP_NAME", "ADMIN"},
    };
    for (const auto &t : tables) {
        keymap *k = t.make();
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(rowsOf(k), t.keys) << t.first;
        EXPECT_STREQ(k[0].key, t.first);
        EXPECT_STREQ(k[t.keys - 1].key, t.last);
        // Values are filled in per request, so a new table must start without them.
        for (int i = 0; i < t.keys; i++)
            EXPECT_EQ(k[i].val, nullptr) << k[i].key;
        /* Each call hands out a copy of its own. */
        keymap *again = t.make();
        // Different addresses show that the key strings are copied too, not just the rows.
        EXPECT_NE(again[0].key, k[0].key);
        free(k[0].key);
        // LiC_freeKeyList frees the key, so the replacement has to come from the heap as well.
        k[0].key = strdup("CHANGED");
        LiC_freeKeyList(k);
        // Made after the change to k, so the old first key proves that the change did not reach
        // the source of the copies.
        keymap *third = t.make();
        EXPECT_STREQ(third[0].key, t.first);
        LiC_freeKeyList(third);
        LiC_freeKeyList(again);
    }
}

TEST(LiveConfKeyTables, ValueTypeMasks) {
    // The masks are sums of bits: MEM has 48, which is the 16 of SLOTS plus 32, and GROUP_ADMIN
    // has 0x8050 for user groups but 0x8040 for host groups, a difference of the bit 16.
    struct {
        keymap *(*make)(void);
        const char *key;
        int mask;
    } cases[] = {
        {LiC_init_limit_keylist, "NAME", 0},
        {LiC_init_limit_keylist, "SLOTS", 16},
        {LiC_init_limit_keylist, "MEM", 48},
        {LiC_init_limit_keylist, "MEM_PERCENTAGE", 0},
        {LiC_init_limit_keylist, "LICENSE", 6},
        {LiC_init_limit_keylist, "JOBS_PER_SCHED_CYCLE", 16},
        {LiC_init_queue_keylist, "FAIRSHARE", 149},
        {LiC_init_queue_keylist, "HJOB_LIMIT", 16},
        {LiC_init_user_keylist, "JL/P", 16},
        {LiC_init_usergroup_keylist, "USER_SHARES", 150},
        {LiC_init_usergroup_keylist, "GROUP_ADMIN", 0x8050},
        {LiC_init_hostgroup_keylist, "GROUP_ADMIN", 0x8040},
        {LiC_init_host_keylist, "MXJ", 16},
        {LiC_init_host_keylist, "r15s", 0},
        {LiC_init_guarpool_keylist, "DISTRIBUTION", 30},
        {LiC_init_hp_keylist, "USER_SHARES", 5},
        {LiC_init_computeunit_keylist, "ADMIN", 64},
    };
    for (const auto &c : cases) {
        keymap *k = c.make();
        int row = rowOf(k, c.key);
        ASSERT_GE(row, 0) << c.key;
        // In a new table the position field holds the mask, not a place in a line.
        EXPECT_EQ(k[row].position, c.mask) << c.key;
        LiC_freeKeyList(k);
    }
    /* The user-group rows the value checks single out. */
    keymap *ug = LiC_init_usergroup_keylist();
    // These constants are used as indexes without a search, so they must move along with the rows
    // of the table.
    EXPECT_STREQ(ug[LIC_UG_ROW_GROUP_MEMBER].key, "GROUP_MEMBER");
    EXPECT_STREQ(ug[LIC_UG_ROW_USER_SHARES].key, "USER_SHARES");
    EXPECT_STREQ(ug[LIC_UG_ROW_GROUP_ADMIN].key, "GROUP_ADMIN");
    LiC_freeKeyList(ug);
}

/* "add rm upd cre del set" of a key, from its matrix row. */
std::string actionsOf(const int *matrix, int row) {
    std::string s;
    // A row takes eight ints, of which the first six are actions: row 2 starts at index 16 and its
    // set cell is at 21. Any value but zero counts as allowed, so "--Y--Y" means update and set.
    for (int c = 0; c < 6; c++)
        s += matrix[row * 8 + c] ? 'Y' : '-';
    return s;
}

TEST(LiveConfKeyTables, MatricesFollowTheirKeyTables) {
    struct {
        keymap *(*make)(void);
        const int *(*matrix)(int *);
        int rows;
    } pairs[] = {
        {LiC_init_limit_keylist, LiC_init_limit_key_action_matrix, 31},
        {LiC_init_queue_keylist, LiC_init_queue_key_action_matrix, 9},
        {LiC_init_user_keylist, LiC_init_user_key_action_matrix, 6},
        {LiC_init_usergroup_keylist, LiC_init_usergroup_key_action_matrix, 10},
        {LiC_init_host_keylist, LiC_init_host_key_action_matrix, 20},
        {LiC_init_hostgroup_keylist, LiC_init_hostgroup_key_action_matrix, 5},
        {LiC_init_guarpool_keylist, LiC_init_guarpool_key_action_matrix, 3},
        {LiC_init_serviceclass_keylist, LiC_init_serviceclass_key_action_matrix, 12},
    };
    for (const auto &p : pairs) {
        // Starts at -1 so that a count the function fails to store cannot pass for a real one.
        int count = -1;
        const int *m = p.matrix(&count);
        EXPECT_EQ(count, p.rows);
        EXPECT_EQ(p.matrix(nullptr), m); /* no count wanted, same matrix */
        keymap *k = p.make();
        // A key row without a matrix row would make the lookup by index read past the end of the
        // matrix.
        EXPECT_EQ(rowsOf(k), count);
        LiC_freeKeyList(k);
        for (int r = 0; r < count; r++) {
            // The last two cells of a row belong to no action and must stay zero.
            EXPECT_EQ(m[r * 8 + 6], 0) << r;
            EXPECT_EQ(m[r * 8 + 7], 0) << r;
        }
    }
}

TEST(LiveConfKeyTables, WhichActionsTakeWhichKeys) {
    // Six dashes mean that the key is in the table but no action takes it, as for USERS of a
    // queue; that differs from a key that is absent, which would fail the row check below.
    struct {
        keymap *(*make)(void);
        const int *(*matrix)(int *);
        const char *key;
        const char *actions;
    } cases[] = {
        /* A limit's name is its identity: only a deletion may name it. */
        {LiC_init_limit_keylist, LiC_init_limit_key_action_matrix, "NAME", "----Y-"},
        {LiC_init_limit_keylist, LiC_init_limit_key_action_matrix, "PER_APP", "YYYYYY"},
        {LiC_init_limit_keylist, LiC_init_limit_key_action_matrix, "SLOTS", "--YYYY"},
        {LiC_init_limit_keylist, LiC_init_limit_key_action_matrix, "SWP_PERCENTAGE", "----YY"},
        {LiC_init_limit_keylist, LiC_init_limit_key_action_matrix, "RESOURCE", "YYYYYY"},
        {LiC_init_queue_keylist, LiC_init_queue_key_action_matrix, "FAIRSHARE", "YYY---"},
        {LiC_init_queue_keylist, LiC_init_queue_key_action_matrix, "USERS", "------"},
        {LiC_init_user_keylist, LiC_init_user_key_action_matrix, "MAX_PEND_SLOTS", "--Y--Y"},
        {LiC_init_usergroup_keylist, LiC_init_usergroup_key_action_matrix, "GROUP_MEMBER", "YYYYYY"},
        {LiC_init_usergroup_keylist, LiC_init_usergroup_key_action_matrix, "GROUP_ADMIN", "---YYY"},
        {LiC_init_usergroup_keylist, LiC_init_usergroup_key_action_matrix, "USER_NAME", "----YY"},
        {LiC_init_host_keylist, LiC_init_host_key_action_matrix, "type", "---Y--"},
        {LiC_init_host_keylist, LiC_init_host_key_action_matrix, "model", "---Y--"},
        {LiC_init_host_keylist, LiC_init_host_key_action_matrix, "hostname", "------"},
        {LiC_init_host_keylist, LiC_init_host_key_action_matrix, "server", "------"},
        {LiC_init_host_keylist, LiC_init_host_key_action_matrix, "ut", "--YY--"},
        {LiC_init_hostgroup_keylist, LiC_init_hostgroup_key_action_matrix, "GROUP_MEMBER", "YYY---"},
        {LiC_init_hostgroup_keylist, LiC_init_hostgroup_key_action_matrix, "CONDENSE", "------"},
        {LiC_init_guarpool_keylist, LiC_init_guarpool_key_action_matrix, "DISTRIBUTION", "YYY---"},
        {LiC_init_serviceclass_keylist, LiC_init_serviceclass_key_action_matrix, "ACCESS_CONTROL", "YYYY--"},
        {LiC_init_serviceclass_keylist, LiC_init_serviceclass_key_action_matrix, "DESCRIPTION", "--YY--"},
        {LiC_init_serviceclass_keylist, LiC_init_serviceclass_key_action_matrix, "GOALS", "------"},
    };
    for (const auto &c : cases) {
        keymap *k = c.make();
        int row = rowOf(k, c.key);
        // Freed before the assertion, which leaves the test when it fails; row is a plain index
        // and stays valid.
        LiC_freeKeyList(k);
        ASSERT_GE(row, 0) << c.key;
        EXPECT_EQ(actionsOf(c.matrix(nullptr), row), c.actions) << c.key;
    }
    /* The one cell that holds 2 still means "allowed". */
    EXPECT_EQ(LiC_init_usergroup_key_action_matrix(nullptr)[LIC_UG_ROW_GROUP_MEMBER * 8 + 3], 2);
}

TEST(LiveConfCheckTable, FilledOnceForTheCheckedObjectTypes) {
    const struct LiC_checkParseFuncs *t = LiC_initCheckParseFuncs();
    ASSERT_NE(t, nullptr);
    // The same address on a second call shows that one shared table is handed out.
    EXPECT_EQ(LiC_initCheckParseFuncs(), t);
    struct {
        int object;
        LiC_keyListFunc keys;
        LiC_keyActionMatrixFunc matrix;
    } filled[] = {
        {LiC_OBJECT_USER, LiC_init_user_keylist, LiC_init_user_key_action_matrix},
        {LiC_OBJECT_USERGROUP, LiC_init_usergroup_keylist, LiC_init_usergroup_key_action_matrix},
        {LiC_OBJECT_HOST, LiC_init_host_keylist, LiC_init_host_key_action_matrix},
        {LiC_OBJECT_HOSTGROUP, LiC_init_hostgroup_keylist, LiC_init_hostgroup_key_action_matrix},
        {LiC_OBJECT_QUEUE, LiC_init_queue_keylist, LiC_init_queue_key_action_matrix},
        {LiC_OBJECT_LIMIT, LiC_init_limit_keylist, LiC_init_limit_key_action_matrix},
        {LiC_OBJECT_GUARPOOL, LiC_init_guarpool_keylist, LiC_init_guarpool_key_action_matrix},
        {LiC_OBJECT_SERVICECLASS, LiC_init_serviceclass_keylist, LiC_init_serviceclass_key_action_matrix},
    };
    // Marks the types listed above, so the loop at the end can demand that the entries of the
    // remaining types are empty.
    bool seen[LiC_OBJECT_END] = {};
    for (const auto &f : filled) {
        EXPECT_EQ(t[f.object].keyList, f.keys) << f.object;
        EXPECT_EQ(t[f.object].keyActionMatrix, f.matrix) << f.object;
        EXPECT_NE(t[f.object].check, nullptr) << f.object;
        seen[f.object] = true;
    }
    /* Compute units have a key table but no checks. */
    for (int o = 0; o < LiC_OBJECT_END; o++) {
        if (seen[o]) continue;
        EXPECT_EQ(t[o].keyList, nullptr) << o;
        EXPECT_EQ(t[o].keyActionMatrix, nullptr) << o;
        EXPECT_EQ(t[o].check, nullptr) << o;
    }
}

TEST(LiveConfCheckTable, ObjectChecksNeverPassARequestUnchecked) {
    const struct LiC_checkParseFuncs *t = LiC_initCheckParseFuncs();
    for (int o = 0; o < LiC_OBJECT_END; o++) {
        // A type without a check function is skipped here; which types those are is settled by the
        // test before.
        if (t[o].check == nullptr) continue;
        // An update that names an object but no keys; the table made next has no values either, so
        // the check sees nothing to change.
        LiveConfReq r = {LiC_ACTION_UPDATE, (livConfObject_t)o, (char *)"x", (char *)"", nullptr, 0};
        keymap *keys = t[o].keyList();
        char msg[LIC_MSG_LEN] = "";
        int rc = t[o].check(&r, keys, msg, 1);
        /* An empty table passes, except where the object cannot be changed
         * without its key: a host group's members, a pool's distribution. */
        bool needsKey = o == LiC_OBJECT_HOSTGROUP || o == LiC_OBJECT_GUARPOOL;
        EXPECT_EQ(rc, needsKey ? -1 : 0) << o;
        // Even the refusal of a missing key leaves the message empty, so a caller must go by the
        // return value.
        EXPECT_STREQ(msg, "") << o;
        LiC_freeKeyList(keys);
    }
}

} // namespace
