/* Per-object checks of live-reconfiguration requests.
 *
 * Once the values of a request have passed the value grammar, the check of
 * the request's object type judges what the grammar cannot: number ranges,
 * lengths, load thresholds, shares, group members and pool distributions.
 * Every problem is added to the caller's message text (LIC_MSG_LEN bytes)
 * with LiC_msglog; the checks go on after a problem so that the user sees
 * them all at once.
 *
 * The fair-share and user-group name helpers serve the queue and user-group
 * file readers too, which apply the same rules. */
#ifndef TVQ_LCOBJ_H
#define TVQ_LCOBJ_H

#include <grp.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.jobconf.h"

/* (request, key table, message text, flag) -> 0 to pass, -1 to refuse.
 * flag is non-zero for a request checked by the client before sending. */
int LiC_parseCheckKeyValues4User(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4UserGrp(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4Host(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4HostGrp(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4Queue(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4Limit(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4GuarPool(LiveConfReq *req, keymap *keys, char *msg, int flag);
/* Service classes are judged by the daemon alone: always 0. */
int LiC_parseCheckKeyValues4ServiceClass(LiveConfReq *req, keymap *keys, char *msg, int flag);

/* The job and priority limits of a user or user group: 0, or -1 when msg is
 * non-empty afterwards (also for a null table or text). */
int LiC_checkULimits(keymap *keys, char *msg);

/* The load threshold "loadSched[/loadStop]" of keys[row]: the number of
 * errors found (0, 1 or 2).  Both numbers must lie in [min, max). */
int LiC_checkLoadThreshold(keymap *keys, int row, char *msg, float min, float max);

/* One entry of a guaranteed-pool distribution. */
#define LIC_GPOOL_ABSOLUTE 1
#define LIC_GPOOL_PERCENT 2
struct LiC_guarPoolDistribution {
    char *name;
    int value;
    int kind; /* LIC_GPOOL_ABSOLUTE or LIC_GPOOL_PERCENT */
};
/* The entries of the table's DISTRIBUTION value, *count of them; null with
 * *count 0 when there is no value or it is refused (null count: null).  The
 * caller frees the names and the array. */
struct LiC_guarPoolDistribution *LiC_checkGuarPoolDistribution(keymap *keys, char *msg, int *count);

/* USER_SHARES[[u1, 10] [u2, 20]] becomes "[u1, 10] [u2, 20]" in place: 1.
 * A value without '[' and a later ']' is freed and *value set to null: 0.
 * A null *value gives 1. */
int LiC_trimQueueFairShare(char **value);
/* 1 when the FAIRSHARE value's brackets are well formed, else 0.  With a
 * null msg the outcome goes to *code instead of a message: 1 valid, -1 no
 * '[' after USER_SHARES, -2 text after the closing bracket, -3 a share
 * outside its own brackets, -4 brackets not in pairs. */
int LiC_checkQueueFairShare(char *value, char *msg, int *code);
/* 1 when name may name a new user group (no reserved word, no '@' at its
 * end, no '*', no user's login name), else 0 with a message. */
int LiC_checkUGnameValid(char *name, char *msg);
/* The UNIX group that a user-group member name stands for: "name/" always
 * names the group; a plain name does when it is no user and no reserved
 * word.  Null otherwise. */
struct group *LiC_isANewUnixusergroup(char *name);

#endif
