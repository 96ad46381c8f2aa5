/* Results of applied live-reconfiguration requests and their hand-off to
 * the daemon's history writer.
 *
 * A pack of requests is one entry of the result set: LiC_recordReq starts
 * it, every applied request adds its result (which object, which action,
 * what the changed keys now hold, which file was written), and when the
 * pack ends the entry goes to the registered history callback and is
 * dropped.  The caller, the effective time and the history version that
 * go with a pack are kept here too, with the flag that says the history
 * could not be recorded (while it is set live reconfiguration refuses to
 * go on).
 *
 * Process-wide and unlocked: one thread at a time. */
#ifndef TVQ_LCRESULT_H
#define TVQ_LCRESULT_H

#include <stddef.h>
#include <time.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/list.h"
#include "batch/tvq.proto/tvq.jobconf.h"

/* One applied request. */
typedef struct livConfResult {
    int object;         /* livConfObject_t */
    char *identity;     /* object name */
    int action;         /* livConfAction_t; add and remove member are recorded as update */
    char *keyValues;    /* "key=value" pairs joined by "; " */
    char *impactedFile; /* the configuration file of the object type */
} livConfResult;

/* Flag bits of a pack. */
#define LIC_RESULT_NO_FILE 1 /* a result could not be attributed to a file */
#define LIC_RESULT_DONE 2    /* the pack succeeded */
#define LIC_RESULT_FAILED 4  /* the pack failed */

/* One pack of requests. */
typedef struct livConfResultListEntry {
    struct livConfResultListEntry *forw;
    struct livConfResultListEntry *back;
    time_t effectiveT; /* the latest effective time of the pack's requests */
    LiveConfReq *req;  /* copy of the pack's first request (seq 0) */
    char *caller;      /* user name, null until one is known */
    int flags;
    int numResult;
    livConfResult *results;
} livConfResultListEntry;

/* The history writer: (request, caller, effective time, version, results,
 * number of results, outcome 2 for a failed pack or -1 for a successful
 * one); a negative answer means the pack could not be recorded. */
typedef int (*LiC_logHistFunc_t)(LiveConfReq *req, char *caller, time_t effectiveT, char *version,
                                 livConfResult *results, int numResult, int outcome);

/* History failure flag values. */
enum { LIC_HIST_OK = 0, LIC_HIST_RECORD_FAILED = 1, LIC_HIST_NO_ACCESS = 2 };

#define LIC_HIST_VERSION_LEN 12

extern LIST_T *LiC_Psis_ResultSet; /* of livConfResultListEntry; null before the first list */
extern LiC_logHistFunc_t LiC_Psis_logHistRec;
extern int LiC_Psis_logHistFailed;
extern struct tavAuth LiC_callerAuth;
extern time_t LiC_Psis_effectiveTime;
extern char LiC_Psis_logVersion[LIC_HIST_VERSION_LEN];

/* ---- The result set ---- */

/* Drops the current set (every entry freed) and starts an empty one under
 * the name: 0, or -1. */
int LiC_createResultList(const char *name);
/* Starts a pack: a new entry holding a copy of the request, appended at the
 * end of the set; null when there is no set or memory runs out. */
livConfResultListEntry *LiC_recordReq(const LiveConfReq *req);
/* Adds the result of one applied request to entry (null: the first entry of
 * the set): the object, identity and action of the request, the keys of
 * the table with the values they now hold in the model ("-" for none; keys
 * containing "NAME" only for a create), and the object type's file.  The
 * entry keeps the later effective time, and the caller name when it had
 * none.  0, or -1 (no entry, no memory, or an object type without file:
 * flag bit 1 and persistence failure cause 1). */
int LiC_collectResults(livConfResultListEntry *entry, const LiveConfReq *req, const keymap *keyList,
                       time_t effectiveT, const char *caller);
/* Appends "key=value" to the heap text *text, after "; " when it is not
 * empty; a null *text starts a new one.  -1 for a null key or value or when
 * memory runs out (the text stays as it was). */
int LiC_setKeyValues(char **text, const char *key, const char *value);
/* The key's current value on one line: each backslash followed by white
 * space, with all the white space and newlines after it, is dropped.  A new
 * text, or null when the object or the key has no value. */
char *LiC_queryItemAttrValue4Hist(int objectType, const char *identity, const char *key);

/* The oldest pack not yet finished, or null. */
livConfResultListEntry *LiC_firstResultSetEnt(void);
void LiC_clearResult(livConfResult *result);
void LiC_freeResultSetEnt(livConfResultListEntry *entry);
void LiC_rmReqFromResultSet(livConfResultListEntry *entry);
void LiC_rmLastReqFromResultSet(void);
/* Debug trace of the set, by the named caller (null: this function). */
void dumpLiCPsis_ResultSet(const char *caller);

/* ---- History ---- */

/* 0, or -1 for null. */
int LiC_registerLogHistFunc(LiC_logHistFunc_t fn);
void LiC_setHistFailed(int flag);
int LiC_checkHistFailed(void);
/* The text of the history failure, cut to size: flag 1 the recording
 * failure, flag 2 the inaccessible file (named), otherwise empty.  Nothing
 * for a null buffer or name or a size below 1. */
void LiC_getHistFailedString(char *buf, size_t size, const char *histFile);

/* ---- Settings of the current pack ---- */

/* Keeps the caller's identity (the credential itself is not kept): 0, or -1
 * for null. */
int LiC_setCaller(const struct tavAuth *auth);
/* The caller's record, or null while none was set. */
struct tavAuth *LiC_getPsisCaller(void);
int LiC_setEffectiveTime(time_t t);
time_t LiC_getPsisEffectiveTime(void);
/* Copies at most 11 characters; null gives an empty version. */
int LiC_setHistVersion(const char *version);

#endif
