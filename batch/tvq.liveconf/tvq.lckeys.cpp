/*
 * Holds the keys a live change may name for each kind of object and, for eight of the kinds, a
 * matrix of the actions that may carry each key. The two are tied by row number alone: row i of a
 * matrix speaks for key i of its table, so both must be edited together. Macros near the end turn
 * each key table into a function that hands out a copy, and each matrix into one that hands out
 * the static data. LiC_initCheckParseFuncs joins them by object type, and LiC_parseCheckKeyValues
 * starts from the row it finds there.
 */
#include "batch/tvq.liveconf/tvq.lckeys.h"

#include "batch/tvq.liveconf/tvq.lcobj.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"

/* A row of a static key table: the key, no value, the value-type mask in
 * the position field.  The tables are never written: callers get copies. */
#define K(key, mask)                                                                                         \
    { (char *)(key), nullptr, (mask) }

// MEM, TMP and SWP take a number or a percentage (0x10 | 0x20 = 0x30). convertLimitUnits in
// tvq.lckv.cpp finds these three rows by their exact spelling and rewrites values with a unit
// before the grammar applies the mask, so a key renamed here must be renamed there. The row with
// the null key closes the table, and loops over the keys stop at it.
static const keymap limit_keylist[] = {
    K("NAME", 0),
    K("QUEUES", 0),
    K("PER_QUEUE", 0),
    K("USERS", 0),
    K("PER_USER", 0),
    K("HOSTS", 0),
    K("PER_HOST", 0),
    K("PROJECTS", 0),
    K("PER_PROJECT", 0),
    K("LIC_PROJECTS", 0),
    K("PER_LIC_PROJECT", 0),
    K("CLUSTERS", 0),
    K("PER_CLUSTER", 0),
    K("APPS", 0),
    K("PER_APP", 0),
    K("SLOTS", LIC_VT_NUMBER),
    K("SLOTS_PER_PROCESSOR", LIC_VT_NUMBER),
    K("MEM", LIC_VT_NUMBER | LIC_VT_PERCENT),
    K("MEM_PERCENTAGE", 0),
    K("TMP", LIC_VT_NUMBER | LIC_VT_PERCENT),
    K("TMP_PERCENTAGE", 0),
    K("SWP", LIC_VT_NUMBER | LIC_VT_PERCENT),
    K("SWP_PERCENTAGE", 0),
    K("JOBS", LIC_VT_NUMBER),
    K("FWD_SLOTS", LIC_VT_NUMBER),
    K("FWD_TASKS", LIC_VT_NUMBER),
    K("ELIGIBLE_PEND_JOBS", LIC_VT_NUMBER),
    K("LICENSE", LIC_VT_ENCAP | LIC_VT_ENCAP_INT),
    K("RESOURCE", LIC_VT_ENCAP | LIC_VT_ENCAP_INT),
    K("INELIGIBLE", 0),
    K("JOBS_PER_SCHED_CYCLE", LIC_VT_NUMBER),
    {nullptr, nullptr, 0},
};

// The FAIRSHARE mask is 0x1 | 0x4 | 0x10 | 0x80 = 0x95: integer shares in the USER_SHARES form or
// a plain number, with a bracketed share of 0 refused. LiC_parseCheckKeyValues looks this row up
// by name to put a leading "user_shares" into capitals before the grammar sees it.
static const keymap queue_keylist[] = {
    K("QUEUE_NAME", 0),
    K("UJOB_LIMIT", LIC_VT_NUMBER),
    K("PJOB_LIMIT", LIC_VT_NUMBER),
    K("QJOB_LIMIT", LIC_VT_NUMBER),
    K("HJOB_LIMIT", LIC_VT_NUMBER),
    K("FAIRSHARE", LIC_VT_USERSHARES | LIC_VT_ENCAP_INT | LIC_VT_NUMBER | LIC_VT_NOZERO),
    K("USERS", 0),
    K("ADMINISTRATORS", 0),
    K("FWD_USERS", 0),
    {nullptr, nullptr, 0},
};

// The first five rows match those of usergroup_keylist, but PRIORITY is row 5 here and row 9
// there, so a row number of one table must not be used with the other.
static const keymap user_keylist[] = {
    K("USER_NAME", 0),
    K("MAX_JOBS", LIC_VT_NUMBER),
    K("JL/P", LIC_VT_NUMBER),
    K("MAX_PEND_JOBS", LIC_VT_NUMBER),
    K("MAX_PEND_SLOTS", LIC_VT_NUMBER),
    K("PRIORITY", LIC_VT_NUMBER),
    {nullptr, nullptr, 0},
};

// The order is fixed by more than the matrix: LIC_UG_ROW_GROUP_MEMBER, LIC_UG_ROW_USER_SHARES and
// LIC_UG_ROW_GROUP_ADMIN name rows 6, 7 and 8 by number. A key put in above them shifts them, and
// the length check in MATRIX does not notice when the matrix grows along with the table. Add keys
// at the end, or change the three numbers too.
static const keymap usergroup_keylist[] = {
    K("USER_NAME", 0),
    K("MAX_JOBS", LIC_VT_NUMBER),
    K("JL/P", LIC_VT_NUMBER),
    K("MAX_PEND_JOBS", LIC_VT_NUMBER),
    K("MAX_PEND_SLOTS", LIC_VT_NUMBER),
    K("GROUP_NAME", 0),
    K("GROUP_MEMBER", 0),
    K("USER_SHARES", LIC_VT_ENCAP | LIC_VT_ENCAP_INT | LIC_VT_NUMBER | LIC_VT_NOZERO),
    K("GROUP_ADMIN", LIC_VT_UNTYPED | LIC_VT_NUMBER | LIC_VT_GRPADMIN),
    K("PRIORITY", LIC_VT_NUMBER),
    {nullptr, nullptr, 0},
};

// Keys in a request are matched in any case, so two rows must not differ in case alone. HOST_NAME
// (row 0) and hostname (row 15) are told apart by the underscore.
static const keymap host_keylist[] = {
    K("HOST_NAME", 0),
    K("MXJ", LIC_VT_NUMBER),
    K("JL/U", LIC_VT_NUMBER),
    K("EXIT_RATE", 0),
    K("io", 0),
    K("it", 0),
    K("ls", 0),
    K("mem", 0),
    K("pg", 0),
    K("r15s", 0),
    K("r1m", 0),
    K("r15m", 0),
    K("swp", 0),
    K("tmp", 0),
    K("ut", 0),
    K("hostname", 0),
    K("model", 0),
    K("type", 0),
    K("server", 0),
    K("RESOURCES", 0),
    {nullptr, nullptr, 0},
};

// The GROUP_ADMIN mask is 0x8000 | 0x40 = 0x8040 here; the user-group row of the same name has
// LIC_VT_NUMBER as well.
static const keymap hostgroup_keylist[] = {
    K("GROUP_NAME", 0),
    K("GROUP_MEMBER", 0),
    K("CONDENSE", 0),
    K("GROUP_TYPE", 0),
    K("GROUP_ADMIN", LIC_VT_UNTYPED | LIC_VT_GRPADMIN),
    {nullptr, nullptr, 0},
};

// DISTRIBUTION is the only key of these tables whose bracketed number may be a percentage as well
// as an integer: 0x2 | 0x4 | 0x8 | 0x10 = 0x1E.
static const keymap guarpool_keylist[] = {
    K("NAME", 0),
    K("DISTRIBUTION", LIC_VT_ENCAP | LIC_VT_ENCAP_INT | LIC_VT_ENCAP_PERC | LIC_VT_NUMBER),
    K("ADMINISTRATORS", 0),
    {nullptr, nullptr, 0},
};

// GOALS and ACCESS_CONTROL are exempted by name from the value grammar in LiC_parseCheckKeyValues,
// so a new spelling here would bring them under it. Keys that no action accepts are listed all the
// same: a user who gives one learns that the action does not support it, not that the keyword is
// unknown.
static const keymap serviceclass_keylist[] = {
    K("NAME", 0),           K("ACCESS_CONTROL", 0),     K("AUTO_ATTACH", 0), K("CONSUMER", 0),
    K("CONTROL_ACTION", 0), K("DESCRIPTION", 0),        K("KEP_RES_REQ", 0), K("KEP_RESOURCE_GROUP", 0),
    K("GOALS", 0),          K("MAX_HOST_IDLE_TIME", 0), K("PRIORITY", 0),    K("USER_GROUP", 0),
    {nullptr, nullptr, 0},
};

// This key table and the four after it have no key/action matrix and no row in the check table;
// they are reached only through their LiC_init functions.
static const keymap sla_keylist[] = {
    K("NAME", 0), K("ACCESS_CONTROL", 0), K("AUTO_ATTACH", 0), K("USER_GROUP", 0), {nullptr, nullptr, 0},
};

static const keymap ar_keylist[] = {
    K("NAME", 0),
    K("-g", 0),
    {nullptr, nullptr, 0},
};

static const keymap arpolicy_keylist[] = {
    K("NAME", 0), K("USERS", 0), K("HOSTS", 0), K("TIME_WINDOW", 0), {nullptr, nullptr, 0},
};

// USER_SHARES takes the USER_SHARES[...] form here (0x1 | 0x4 = 0x5), while the user-group key of
// the same name takes bare [name, number] pairs.
static const keymap hostpartition_keylist[] = {
    K("HPART_NAME", 0),
    K("USER_SHARES", LIC_VT_USERSHARES | LIC_VT_ENCAP_INT),
    {nullptr, nullptr, 0},
};

// The key with the LIC_VT_GRPADMIN bit is ADMIN here, not GROUP_ADMIN, and it lacks the
// LIC_VT_UNTYPED bit that both GROUP_ADMIN rows have.
static const keymap computeunit_keylist[] = {
    K("GROUP_NAME", 0), K("GROUP_MEMBER", 0),        K("CONDENSE", 0),
    K("GROUP_TYPE", 0), K("ADMIN", LIC_VT_GRPADMIN), {nullptr, nullptr, 0},
};

// A cell is read through a flat int pointer as matrix[row * 8 + column], so rows must stay 8 wide.
// An update of MEM reads 17 * 8 + 2 = 138, a 1; MEM_PERCENTAGE in the next row has a 0 there and
// goes only with delete or set. LiC_parseCheckKeyValues passes a plain delete without looking
// here, so it reads column 4 for an enforced delete alone.
static const int LiC_Limit_KeysActions[][8] = {
    {0, 0, 0, 0, 1, 0, 0, 0}, /* NAME */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* QUEUES */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* PER_QUEUE */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* USERS */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* PER_USER */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* HOSTS */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* PER_HOST */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* PROJECTS */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* PER_PROJECT */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* LIC_PROJECTS */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* PER_LIC_PROJECT */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* CLUSTERS */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* PER_CLUSTER */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* APPS */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* PER_APP */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* SLOTS */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* SLOTS_PER_PROCESSOR */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* MEM */
    {0, 0, 0, 0, 1, 1, 0, 0}, /* MEM_PERCENTAGE */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* TMP */
    {0, 0, 0, 0, 1, 1, 0, 0}, /* TMP_PERCENTAGE */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* SWP */
    {0, 0, 0, 0, 1, 1, 0, 0}, /* SWP_PERCENTAGE */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* JOBS */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* FWD_SLOTS */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* FWD_TASKS */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* ELIGIBLE_PEND_JOBS */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* LICENSE */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* RESOURCE */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* INELIGIBLE */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* JOBS_PER_SCHED_CYCLE */
};

// FAIRSHARE alone may be given with addmember and rmmember: its cell 5 * 8 + 0 = 40 is 1, while
// cell 8 for UJOB_LIMIT is 0. Columns 3 and up are all 0, so a create or set that names a queue
// key is refused.
static const int LiC_Q_KeysActions[][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, /* QUEUE_NAME */
    {0, 0, 1, 0, 0, 0, 0, 0}, /* UJOB_LIMIT */
    {0, 0, 1, 0, 0, 0, 0, 0}, /* PJOB_LIMIT */
    {0, 0, 1, 0, 0, 0, 0, 0}, /* QJOB_LIMIT */
    {0, 0, 1, 0, 0, 0, 0, 0}, /* HJOB_LIMIT */
    {1, 1, 1, 0, 0, 0, 0, 0}, /* FAIRSHARE */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* USERS */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* ADMINISTRATORS */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* FWD_USERS */
};

// Everything but USER_NAME goes with update and set; USER_NAME has no open cell.
static const int LiC_USER_KeysActions[][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, /* USER_NAME */
    {0, 0, 1, 0, 0, 1, 0, 0}, /* MAX_JOBS */
    {0, 0, 1, 0, 0, 1, 0, 0}, /* JL/P */
    {0, 0, 1, 0, 0, 1, 0, 0}, /* MAX_PEND_JOBS */
    {0, 0, 1, 0, 0, 1, 0, 0}, /* MAX_PEND_SLOTS */
    {0, 0, 1, 0, 0, 1, 0, 0}, /* PRIORITY */
};

// The 2 for GROUP_MEMBER under create allows the key just as a 1 does, because
// checkKeywordsActions compares with 0 only. GROUP_ADMIN may be given at create but not at update.
static const int LiC_UG_KeysActions[][8] = {
    {0, 0, 0, 0, 1, 1, 0, 0}, /* USER_NAME */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* MAX_JOBS */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* JL/P */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* MAX_PEND_JOBS */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* MAX_PEND_SLOTS */
    {0, 0, 0, 0, 1, 1, 0, 0}, /* GROUP_NAME */
    {1, 1, 1, 2, 1, 1, 0, 0}, /* GROUP_MEMBER */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* USER_SHARES */
    {0, 0, 0, 1, 1, 1, 0, 0}, /* GROUP_ADMIN */
    {0, 0, 1, 1, 1, 1, 0, 0}, /* PRIORITY */
};

// Rows 1 to 14 go with update and create, but model, type and RESOURCES with create only: an
// update that names model reads 16 * 8 + 2 = 130, a 0, and is refused, while a create reads 131, a
// 1.
static const int LiC_HOST_KeysActions[][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, /* HOST_NAME */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* MXJ */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* JL/U */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* EXIT_RATE */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* io */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* it */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* ls */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* mem */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* pg */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* r15s */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* r1m */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* r15m */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* swp */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* tmp */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* ut */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* hostname */
    {0, 0, 0, 1, 0, 0, 0, 0}, /* model */
    {0, 0, 0, 1, 0, 0, 0, 0}, /* type */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* server */
    {0, 0, 0, 1, 0, 0, 0, 0}, /* RESOURCES */
};

// Only GROUP_MEMBER has open cells, and none under create, so a create that names any host-group
// key is refused.
static const int LiC_HG_KeysActions[][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, /* GROUP_NAME */
    {1, 1, 1, 0, 0, 0, 0, 0}, /* GROUP_MEMBER */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* CONDENSE */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* GROUP_TYPE */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* GROUP_ADMIN */
};

static const int LiC_GuarPool_KeysActions[][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, /* NAME */
    {1, 1, 1, 0, 0, 0, 0, 0}, /* DISTRIBUTION */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* ADMINISTRATORS */
};

// Of the twelve keys two are open: ACCESS_CONTROL for addmember, rmmember, update and create,
// DESCRIPTION for update and create.
static const int LiC_ServiceClass_KeysActions[][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, /* NAME */
    {1, 1, 1, 1, 0, 0, 0, 0}, /* ACCESS_CONTROL */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* AUTO_ATTACH */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* CONSUMER */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* CONTROL_ACTION */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* DESCRIPTION */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* KEP_RES_REQ */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* KEP_RESOURCE_GROUP */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* GOALS */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* MAX_HOST_IDLE_TIME */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* PRIORITY */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* USER_GROUP */
};

// Needs a real array, not a pointer. For a matrix, table[0] is a whole row of 8 ints, so the 48
// ints of LiC_USER_KeysActions count as 6 rows. user_keylist has 7 rows, 6 without the closing
// one, and the static_assert in MATRIX holds.
#define ROWS(table) ((int)(sizeof(table) / sizeof((table)[0])))

/* A key table's length without its closing row. */
#define KEYS(table) (ROWS(table) - 1)

// Each call makes a new table because the values of a request are written into its val fields; the
// static rows are shared by all requests and must keep theirs null.
#define KEYLIST(fn, table)                                                                                   \
    keymap *fn(void) {                                                                                       \
        return LiC_copyKeyList(table, KEYS(table));                                                          \
    }

// A new key table needs a line here and a declaration in tvq.lckeys.h. To be checked against
// actions it also needs a matrix, a MATRIX line and a row in LiC_initCheckParseFuncs.
KEYLIST(LiC_init_limit_keylist, limit_keylist)
KEYLIST(LiC_init_queue_keylist, queue_keylist)
KEYLIST(LiC_init_user_keylist, user_keylist)
KEYLIST(LiC_init_usergroup_keylist, usergroup_keylist)
KEYLIST(LiC_init_host_keylist, host_keylist)
KEYLIST(LiC_init_hostgroup_keylist, hostgroup_keylist)
KEYLIST(LiC_init_guarpool_keylist, guarpool_keylist)
KEYLIST(LiC_init_serviceclass_keylist, serviceclass_keylist)
KEYLIST(LiC_init_sla_keylist, sla_keylist)
KEYLIST(LiC_init_AdvRsv_keylist, ar_keylist)
KEYLIST(LiC_init_ARPolicy_keylist, arpolicy_keylist)
KEYLIST(LiC_init_hp_keylist, hostpartition_keylist)
KEYLIST(LiC_init_computeunit_keylist, computeunit_keylist)

/* Every matrix has one row per key of its table, in the same order. */
#define MATRIX(fn, matrix, table)                                                                            \
    static_assert(ROWS(matrix) == KEYS(table), #matrix " and " #table " differ in length");                  \
    const int *fn(int *count) {                                                                              \
        if (count != nullptr) *count = ROWS(matrix);                                                         \
        return &matrix[0][0];                                                                                \
    }

MATRIX(LiC_init_limit_key_action_matrix, LiC_Limit_KeysActions, limit_keylist)
MATRIX(LiC_init_queue_key_action_matrix, LiC_Q_KeysActions, queue_keylist)
MATRIX(LiC_init_user_key_action_matrix, LiC_USER_KeysActions, user_keylist)
MATRIX(LiC_init_usergroup_key_action_matrix, LiC_UG_KeysActions, usergroup_keylist)
MATRIX(LiC_init_host_key_action_matrix, LiC_HOST_KeysActions, host_keylist)
MATRIX(LiC_init_hostgroup_key_action_matrix, LiC_HG_KeysActions, hostgroup_keylist)
MATRIX(LiC_init_guarpool_key_action_matrix, LiC_GuarPool_KeysActions, guarpool_keylist)
MATRIX(LiC_init_serviceclass_key_action_matrix, LiC_ServiceClass_KeysActions, serviceclass_keylist)

const struct LiC_checkParseFuncs *LiC_initCheckParseFuncs(void) {
    // Static storage starts zeroed, so object types without an assignment below keep three null
    // pointers, which LiC_parseCheckKeyValues tests for before it calls them.
    static struct LiC_checkParseFuncs table[LiC_OBJECT_END];
    static bool filled = false;
    if (filled) return table;
    // Rows are placed by the object type's constant, so the order of these assignments does not
    // matter.
    table[LiC_OBJECT_USER] = {LiC_init_user_keylist, LiC_init_user_key_action_matrix,
                              LiC_parseCheckKeyValues4User};
    table[LiC_OBJECT_USERGROUP] = {LiC_init_usergroup_keylist, LiC_init_usergroup_key_action_matrix,
                                   LiC_parseCheckKeyValues4UserGrp};
    // The host check must cope with a null key table: a create of a host without any key calls it
    // that way.
    table[LiC_OBJECT_HOST] = {LiC_init_host_keylist, LiC_init_host_key_action_matrix,
                              LiC_parseCheckKeyValues4Host};
    table[LiC_OBJECT_HOSTGROUP] = {LiC_init_hostgroup_keylist, LiC_init_hostgroup_key_action_matrix,
                                   LiC_parseCheckKeyValues4HostGrp};
    table[LiC_OBJECT_QUEUE] = {LiC_init_queue_keylist, LiC_init_queue_key_action_matrix,
                               LiC_parseCheckKeyValues4Queue};
    table[LiC_OBJECT_LIMIT] = {LiC_init_limit_keylist, LiC_init_limit_key_action_matrix,
                               LiC_parseCheckKeyValues4Limit};
    table[LiC_OBJECT_GUARPOOL] = {LiC_init_guarpool_keylist, LiC_init_guarpool_key_action_matrix,
                                  LiC_parseCheckKeyValues4GuarPool};
    table[LiC_OBJECT_SERVICECLASS] = {LiC_init_serviceclass_keylist, LiC_init_serviceclass_key_action_matrix,
                                      LiC_parseCheckKeyValues4ServiceClass};
    // Set only after the last row, so that a filled table is always a complete one.
    filled = true;
    return table;
}
