/*
 * Keeps the in-memory record of what applied requests changed, as a list of packs that each own a
 * growing array of results. A set has to be created before a pack can be recorded, and a pack
 * recorded before results can be collected into it. Collecting reads each key's value back from
 * the configuration model, so the change must already be in the model by then. The history
 * callback, its failure flag and the caller, time and version of the current pack are plain
 * globals that are only stored and handed out here.
 */
#include "batch/tvq.liveconf/tvq.lcresult.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"
#include "batch/tvq.liveconf/tvq.lcmodel.int.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"

LIST_T *LiC_Psis_ResultSet = nullptr;
LiC_logHistFunc_t LiC_Psis_logHistRec = nullptr;
int LiC_Psis_logHistFailed = 0;
struct tavAuth LiC_callerAuth;
time_t LiC_Psis_effectiveTime = 0;
char LiC_Psis_logVersion[LIC_HIST_VERSION_LEN];

// Tells a caller that was really stored from the zeroed global record; nothing here sets it back
// to false.
static bool callerSet = false;

static bool traceOn() {
    return (logclass & (LC_EXEC | LC_TRACE)) != 0;
}

static const char *orNull(const char *s) {
    return s ? s : "NULL";
}

/* ---- The result set ---- */

int LiC_createResultList(const char *name) {
    // Destroying the old list frees its packs as well, so entry pointers obtained earlier are dead
    // after this call. If the new list cannot be created the set stays null, and LiC_recordReq
    // then refuses every request.
    if (LiC_Psis_ResultSet != nullptr) {
        listDestroy(LiC_Psis_ResultSet, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeResultSetEnt);
        LiC_Psis_ResultSet = nullptr;
    }
    LiC_Psis_ResultSet = listCreate(name ? name : "");
    return LiC_Psis_ResultSet ? 0 : -1;
}

// The returned entry is owned by the set. The casts to LIST_ENTRY_T work because forw and back are
// the first two members of the entry, so they must stay there.
livConfResultListEntry *LiC_recordReq(const LiveConfReq *req) {
    if (req == nullptr || LiC_Psis_ResultSet == nullptr) return nullptr;
    auto *entry = static_cast<livConfResultListEntry *>(calloc(1, sizeof(livConfResultListEntry)));
    if (entry != nullptr) entry->req = LiC_copyLiveConfReq(req);
    if (entry == nullptr || entry->req == nullptr ||
        listInsertEntryAtBack(LiC_Psis_ResultSet, reinterpret_cast<LIST_ENTRY_T *>(entry)) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        // The entry is not in the list on this path, so it is freed directly. It may be null or
        // half filled; calloc left the unset members zero, which the free function accepts.
        LiC_freeResultSetEnt(entry);
        return nullptr;
    }
    if (traceOn()) dumpLiCPsis_ResultSet(__func__);
    return entry;
}

int LiC_setKeyValues(char **text, const char *key, const char *value) {
    if (text == nullptr || key == nullptr || value == nullptr) return -1;
    // An empty text counts as no text, so no separator goes in front of its first pair. Example:
    // with "A=1" held, key "B" and value "22", used is 3 and add is 2+1+1+2 = 6; ten bytes are
    // allocated and "; B=22" is written from offset 3.
    size_t used = *text ? strlen(*text) : 0;
    size_t add = (used ? 2 : 0) + strlen(key) + 1 + strlen(value);
    char *grown = static_cast<char *>(realloc(*text, used + add + 1));
    if (grown == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, *text ? "realloc" : "calloc");
        return -1;
    }
    snprintf(grown + used, add + 1, "%s%s=%s", used ? "; " : "", key, value);
    *text = grown;
    return 0;
}

char *LiC_queryItemAttrValue4Hist(int objectType, const char *identity, const char *key) {
    char *value = LiC_queryItemAttrValue(objectType, identity, key);
    if (value == nullptr) return nullptr;
    /* A value continued over lines becomes one line: the backslash goes
     * with the line break and the indentation of the next line. */
    char *out = value;
    // Compacts in place: out never gets ahead of p, so the text can only shrink. "ab", a
    // backslash, a newline, two blanks and "cd" become "abcd". A backslash at the very end, or
    // before anything but white space, is kept.
    for (const char *p = value; *p;) {
        if (p[0] == '\\' && p[1] != '\0' && isspace(static_cast<unsigned char>(p[1]))) {
            p++;
            while (*p && isspace(static_cast<unsigned char>(*p)))
                p++;
            continue;
        }
        *out++ = *p++;
    }
    *out = '\0';
    return value;
}

livConfResultListEntry *LiC_firstResultSetEnt(void) {
    // Both null and the list's end marker mean that there is no pack.
    if (LiC_Psis_ResultSet == nullptr) return nullptr;
    LIST_ENTRY_T *e = listGetFrontEntry(LiC_Psis_ResultSet);
    return e && e != LiC_listEnd(LiC_Psis_ResultSet) ? reinterpret_cast<livConfResultListEntry *>(e)
                                                     : nullptr;
}

/* The key-value text of one result; -1 when memory runs out. */
static int buildKeyValues(const LiveConfReq *req, const keymap *keyList, char **text) {
    int action = LiC_reqAction(req);
    int object = LiC_reqObject(req);
    for (const keymap *row = keyList; row && row->key; row++) {
        if (row->val == nullptr) continue;
        /* The name of an object is only part of what it was created with. */
        if (action != LiC_ACTION_CREATE && strstr(row->key, "NAME") != nullptr) continue;
        int rc;
        // For a new base host the values come from the request's own table, not from the model,
        // and an empty one is written as "-". In the other branch "-" stands only for a value the
        // model does not have.
        if (action == LiC_ACTION_CREATE && object == LiC_OBJECT_BASE_HOST) {
            rc = LiC_setKeyValues(text, row->key, *row->val ? row->val : "-");
        } else {
            char *now = LiC_queryItemAttrValue4Hist(object, req->identity, row->key);
            rc = LiC_setKeyValues(text, row->key, now ? now : "-");
            free(now);
        }
        if (rc != 0) return -1;
    }
    return 0;
}

int LiC_collectResults(livConfResultListEntry *entry, const LiveConfReq *req, const keymap *keyList,
                       time_t effectiveT, const char *caller) {
    if (entry == nullptr) entry = LiC_firstResultSetEnt();
    if (entry == nullptr || req == nullptr) return -1;
    if (traceOn()) dumpLiCPsis_ResultSet("Before LiC_collectResults");

    // Growing may move the array, so a pointer to a result must not be kept across calls. The
    // count is raised only after the new slot is zeroed, which lets a partly built result be
    // cleared at any later step.
    auto *grown =
        static_cast<livConfResult *>(realloc(entry->results, (entry->numResult + 1) * sizeof(livConfResult)));
    if (grown == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "realloc");
        return -1;
    }
    entry->results = grown;
    livConfResult *res = &entry->results[entry->numResult];
    memset(res, 0, sizeof *res);
    entry->numResult++;

    res->object = LiC_reqObject(req);
    int action = LiC_reqAction(req);
    res->action =
        (action == LiC_ACTION_ADDMEMBER || action == LiC_ACTION_RMMEMBER) ? (int)LiC_ACTION_UPDATE : action;
    /* A result that cannot be completed is dropped again, so that the
     * history never sees one with a text missing. */
    auto drop = [&]() {
        LiC_clearResult(res);
        entry->numResult--;
        return -1;
    };
    res->identity = strdup(req->identity ? req->identity : "");
    if (res->identity == nullptr || buildKeyValues(req, keyList, &res->keyValues) != 0) return drop();
    /* A request without keys still hands the history a text. */
    if (res->keyValues == nullptr && (res->keyValues = strdup("")) == nullptr) return drop();

    _operationEntry *op = LiC_getObjectConf(res->object);
    bool noFile = op == nullptr || op->confFileName == nullptr;
    /* Without a file the result stays, naming none. */
    res->impactedFile = strdup(noFile ? "" : op->confFileName);
    if (res->impactedFile == nullptr) return drop();
    // This -1 differs from the earlier ones: the result stays counted in the pack, while the
    // effective time and the caller below are left untouched.
    if (noFile) {
        entry->flags |= LIC_RESULT_NO_FILE;
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_getObjectConf");
        LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
        return -1;
    }

    // Starts at 0 and only moves forward: times 100 and then 50 leave 100.
    if (effectiveT > entry->effectiveT) entry->effectiveT = effectiveT;
    // The first non-empty name wins; an empty one can still be replaced. The copy is made before
    // the old name is freed, so the entry keeps a valid name if memory runs out.
    if ((entry->caller == nullptr || *entry->caller == '\0') && caller != nullptr) {
        char *copy = strdup(caller);
        if (copy == nullptr) return -1;
        free(entry->caller);
        entry->caller = copy;
    }
    if (traceOn()) dumpLiCPsis_ResultSet("After LiC_collectResults");
    return 0;
}

void LiC_clearResult(livConfResult *result) {
    if (result == nullptr) return;
    free(result->identity);
    free(result->keyValues);
    free(result->impactedFile);
    // Cleared pointers make a second call on the same result harmless.
    result->identity = result->keyValues = result->impactedFile = nullptr;
}

void LiC_freeResultSetEnt(livConfResultListEntry *entry) {
    if (entry == nullptr) return;
    LiC_freeLiveConfReq(entry->req);
    for (int i = 0; i < entry->numResult; i++)
        LiC_clearResult(&entry->results[i]);
    free(entry->results);
    free(entry->caller);
    free(entry);
}

void LiC_rmReqFromResultSet(livConfResultListEntry *entry) {
    if (entry == nullptr) return;
    // The entry is unlinked before it is freed, so the list never points at released memory. It
    // must belong to the current set, and the caller's pointer is dead afterwards.
    if (LiC_Psis_ResultSet != nullptr)
        listRemoveEntry(LiC_Psis_ResultSet, reinterpret_cast<LIST_ENTRY_T *>(entry));
    LiC_freeResultSetEnt(entry);
}

void LiC_rmLastReqFromResultSet(void) {
    if (LiC_Psis_ResultSet == nullptr) return;
    LIST_ENTRY_T *e = listGetBackEntry(LiC_Psis_ResultSet);
    if (e == nullptr || e == LiC_listEnd(LiC_Psis_ResultSet)) return;
    LiC_rmReqFromResultSet(reinterpret_cast<livConfResultListEntry *>(e));
}

void dumpLiCPsis_ResultSet(const char *caller) {
    const char *by = caller ? caller : __func__;
    tq_syslog(LOG_DEBUG3, "%s by %s: Begin ...", __func__, by);
    if (LiC_Psis_ResultSet == nullptr) {
        tq_syslog(LOG_DEBUG3, "%s: LiC_Psis_ResultSet is empty", __func__);
    } else {
        int i = 0;
        for (LIST_ENTRY_T *e = listGetFrontEntry(LiC_Psis_ResultSet);
             e && e != LiC_listEnd(LiC_Psis_ResultSet); e = e->forw, i++) {
            auto *ent = reinterpret_cast<livConfResultListEntry *>(e);
            const LiveConfReq *r = ent->req;
            tq_syslog(LOG_DEBUG3,
                      "i=%d caller=%s action=%d identity=%s obj_type=%d key_value=%s comments=%s numResul=%d",
                      i, orNull(ent->caller), r ? LiC_reqAction(r) : -1, orNull(r ? r->identity : nullptr),
                      r ? LiC_reqObject(r) : -1, orNull(r ? r->key_value : nullptr),
                      orNull(r ? r->comments : nullptr), ent->numResult);
            for (int j = 0; j < ent->numResult; j++) {
                const livConfResult *res = &ent->results[j];
                tq_syslog(LOG_DEBUG3,
                          "result[%d] object=%d identify=%s action=%d keyvalues=%s impactedFile=%s", j,
                          res->object, orNull(res->identity), res->action, orNull(res->keyValues),
                          orNull(res->impactedFile));
            }
        }
    }
    tq_syslog(LOG_DEBUG3, "%s by %s: End ...", __func__, by);
}

/* ---- History ---- */

int LiC_registerLogHistFunc(LiC_logHistFunc_t fn) {
    // Null is refused, so a function once registered can be replaced but not removed through this
    // call.
    if (fn == nullptr) return -1;
    LiC_Psis_logHistRec = fn;
    return 0;
}

void LiC_setHistFailed(int flag) {
    if (LiC_debugOn()) tq_syslog(LOG_DEBUG, "Set history fail flag %d->%d", LiC_Psis_logHistFailed, flag);
    // The value is stored unchecked. A number other than 1 or 2 is still reported by
    // LiC_checkHistFailed, but gives an empty failure text.
    LiC_Psis_logHistFailed = flag;
}

int LiC_checkHistFailed(void) {
    return LiC_Psis_logHistFailed;
}

void LiC_getHistFailedString(char *buf, size_t size, const char *histFile) {
    if (buf == nullptr || histFile == nullptr || size < 1) return;
    switch (LiC_Psis_logHistFailed) {
    case LIC_HIST_RECORD_FAILED:
        snprintf(buf, size, "%s", "Live reconfiguration disabled because of history recording failure.");
        break;
    case LIC_HIST_NO_ACCESS:
        snprintf(buf, size, "Live reconfiguration cannot access history file <%s>", histFile);
        break;
    default: buf[0] = '\0';
    }
}

/* ---- Settings of the current pack ---- */

int LiC_setCaller(const struct tavAuth *auth) {
    if (auth == nullptr) return -1;
    LiC_callerAuth = *auth;
    /* The credential belongs to the request that carried it. */
    memset(&LiC_callerAuth.k, 0, sizeof LiC_callerAuth.k);
    callerSet = true;
    return 0;
}

struct tavAuth *LiC_getPsisCaller(void) {
    // Points at the shared record itself, so the next LiC_setCaller changes what an earlier
    // pointer shows.
    return callerSet ? &LiC_callerAuth : nullptr;
}

int LiC_setEffectiveTime(time_t t) {
    LiC_Psis_effectiveTime = t;
    return 0;
}

time_t LiC_getPsisEffectiveTime(void) {
    return LiC_Psis_effectiveTime;
}

int LiC_setHistVersion(const char *version) {
    snprintf(LiC_Psis_logVersion, sizeof LiC_Psis_logVersion, "%s", version ? version : "");
    return 0;
}
