/* Live-reconfiguration requests: printed names of actions and objects, the
 * table of actions each object type accepts, copying and freeing requests
 * and keyword tables, the message accumulator shared by every check of a
 * request (and by the configuration readers), and the action table as text.
 *
 * The record (LiveConfReq) and its wire codec live with the other job-side
 * records; the two enumerations are shared with the load information
 * daemon's administration records. */
#ifndef TVQ_LCREQ_H
#define TVQ_LCREQ_H

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.jobconf.h"

/* Size of every message text a check writes into, terminator included. */
#define LIC_MSG_LEN 4096

/* Rows: object types 0..14.  Columns: addmember, rmmember, update, create,
 * delete, set; columns 6 and 7 are always 0.  1 where the action is
 * accepted. */
extern const int LiC_ObjectActions[LiC_OBJECT_END][8];

/* The action and the object type of a request as plain ints: a decoded
 * request may carry any number, which the enumerations cannot hold, so
 * code that judges a request reads them through these. */
int LiC_reqAction(const LiveConfReq *req);
int LiC_reqObject(const LiveConfReq *req);

/* Printed names; "unknown" outside the enumerations.  Create on a host
 * (not a base host) prints as "add". */
const char *LiC_dumpObjectType(int object);
const char *LiC_dumpActions(int action, int object);

/* The matrix cell of the pair (enforcedelete reads the delete column, set
 * column 5; disable, the end marker and anything above 5 other than set
 * give 0).  0 as well for an object outside 0..14 or a negative action. */
int LiC_getObjectActions(int object, int action);
int LiC_isObjectSupportAction(int object, int action);

/* 1 when the request's action is accepted for its object type, else 0.  With
 * a message text the refusal is added to it: "invalid Live Reconfig
 * Request" for a null request or values outside the enumerations, else
 * "Live reconfiguration does not support <action> for the object <object> ". */
int LiC_checkObjectActions(const LiveConfReq *req, char *msg);

/* Debug trace of a request, written only while the live-reconfiguration
 * debug class (or the first class flag) is on. */
void LiC_dump_liveconfigReq(const LiveConfReq *req);

/* A deep copy (null strings become empty ones) whose seq is 0; null for a
 * null request or when storage runs out. */
LiveConfReq *LiC_copyLiveConfReq(const LiveConfReq *req);
/* Frees and clears the three strings; the record stays. */
void LiC_freeupLiveConfReq(LiveConfReq *req);
/* The same, then frees the record.  Both ignore null. */
void LiC_freeLiveConfReq(LiveConfReq *req);

/* A copy of a keyword table of at most count rows before its closing row
 * (keys copied, null values kept null, positions as they are), closed by a
 * zero row; null for a null table or when storage runs out. */
keymap *LiC_copyKeyList(const keymap *table, int count);
/* Frees and clears every value; keys and table stay. */
void LiC_freeVal4KeyList(keymap *table);
/* Frees every key and value, then the table; null is ignored. */
void LiC_freeKeyList(keymap *table);

/* The message accumulator.  Formats the message, logs "func: message" at
 * the level (a debug level, above 6, only while the live-reconfiguration
 * debug class or the first class flag is on) and adds the message to msg, a
 * LIC_MSG_LEN text: an empty msg receives it, otherwise "; " and as much of
 * the message as fits are appended.  A null msg makes the call do nothing
 * at all. */
void LiC_msglog(int level, const char *func, char *msg, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

/* The action table as a new text, each line beginning with the prefix (null
 * counts as empty); null when storage runs out. */
char *LiC_generateOperationTableString(const char *prefix);
/* Appends one object type's line of that table to the heap text *text (null
 * starts a new one); nothing for an object type outside 0..14, and *text is
 * left as it was when storage runs out. */
void LiC_strcatActionsPerObject(int object, const char *prefix, char **text);

#endif
