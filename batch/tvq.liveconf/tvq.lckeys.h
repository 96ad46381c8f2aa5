/* Keyword tables of live-reconfiguration requests.
 *
 * Each object type a request can change has a table of the keys its
 * key-value string may name (a keymap table whose val fields are null and
 * whose position field holds the key's value-type mask), and a key/action
 * matrix of 8 ints a row, in the table's key order, that says with which
 * actions each key may be given (columns addmember, rmmember, update,
 * create, delete, set; 6 and 7 are always 0; a non-zero cell allows the
 * key).  The check table ties each object type to its table, its matrix and
 * its check function. */
#ifndef TVQ_LCKEYS_H
#define TVQ_LCKEYS_H

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.jobconf.h"

/* Value-type mask bits: what the value grammar may find in a value. */
#define LIC_VT_USERSHARES 0x1 /* USER_SHARES[[name, share] ...] */
#define LIC_VT_ENCAP 0x2      /* [name, number] ... */
#define LIC_VT_ENCAP_INT 0x4  /* ... whose number is an integer */
#define LIC_VT_ENCAP_PERC 0x8 /* ... whose number is a percentage */
#define LIC_VT_NUMBER 0x10    /* plain numbers, or the value "-" or "!" */
#define LIC_VT_PERCENT 0x20   /* plain percentages */
#define LIC_VT_GRPADMIN 0x40  /* name[full], name[usershares], name[full, usershares] */
#define LIC_VT_NOZERO 0x80    /* not a type: a bracketed share of 0 is refused */
#define LIC_VT_UNTYPED 0x8000 /* not a type: a value of plain words only passes */

/* Rows of the user-group table that the value checks treat apart. */
#define LIC_UG_ROW_GROUP_MEMBER 6
#define LIC_UG_ROW_USER_SHARES 7
#define LIC_UG_ROW_GROUP_ADMIN 8

/* The key tables: a new copy of the object type's table, freed with
 * LiC_freeKeyList; null when storage runs out. */
keymap *LiC_init_limit_keylist(void);
keymap *LiC_init_queue_keylist(void);
keymap *LiC_init_user_keylist(void);
keymap *LiC_init_usergroup_keylist(void);
keymap *LiC_init_host_keylist(void);
keymap *LiC_init_hostgroup_keylist(void);
keymap *LiC_init_guarpool_keylist(void);
keymap *LiC_init_serviceclass_keylist(void);
keymap *LiC_init_sla_keylist(void);      /* service class, short form */
keymap *LiC_init_AdvRsv_keylist(void);   /* advance reservation */
keymap *LiC_init_ARPolicy_keylist(void); /* reservation policy */
keymap *LiC_init_hp_keylist(void);       /* host partition */
keymap *LiC_init_computeunit_keylist(void);

/* The matrices: the static matrix (not to be changed or freed), its row
 * count stored in *count when count is not null. */
const int *LiC_init_limit_key_action_matrix(int *count);
const int *LiC_init_queue_key_action_matrix(int *count);
const int *LiC_init_user_key_action_matrix(int *count);
const int *LiC_init_usergroup_key_action_matrix(int *count);
const int *LiC_init_host_key_action_matrix(int *count);
const int *LiC_init_hostgroup_key_action_matrix(int *count);
const int *LiC_init_guarpool_key_action_matrix(int *count);
const int *LiC_init_serviceclass_key_action_matrix(int *count);

/* One row of the check table.  check is the object's own check of a
 * request whose values passed the value grammar: (request, key table,
 * message text, flag) -> 0 or more to pass, -1 to refuse.  A row of an
 * object type without checks holds three null pointers. */
typedef keymap *(*LiC_keyListFunc)(void);
typedef const int *(*LiC_keyActionMatrixFunc)(int *count);
typedef int (*LiC_checkKeyValuesFunc)(LiveConfReq *req, keymap *keys, char *msg, int flag);
struct LiC_checkParseFuncs {
    LiC_keyListFunc keyList;
    LiC_keyActionMatrixFunc keyActionMatrix;
    LiC_checkKeyValuesFunc check;
};

/* The check table, one row per object type 0..14, filled on the first call
 * and the same on every later one. */
const struct LiC_checkParseFuncs *LiC_initCheckParseFuncs(void);

#endif
