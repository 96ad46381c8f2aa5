/* Queue information records. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.confparams.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdr.h"

// Encodes, decodes, sizes and releases queue records in wire order, with the header's version
// deciding which later fields are present. A reply codes its counts, then each queue as a framed
// element that passes through entryHead, entryFrom5, entryFrom18, entryFrom24 and entryExtensions;
// that order is the protocol. Decoded replies live in one static Storage, so the next decode or
// free pass ends the life of the previous result. Later parameters travel as text keys listed in
// post80Keys, which encoding, decoding and sizing share. clientReqHdr is a second header that can
// switch on the version-23 key list.
TAVHeader clientReqHdr;

// This table drives coding in xdr_queueKVP, sizing in xdrsize_queueKVP and release in freeKvps, so
// a field added here reaches all three. The count numkvs is field 0 and stands before the array
// kvs.
const xdr_structinfo_t _structinfo_queueKVP[] = {
    XDR_FIELD_ELEM(0, struct queueKVP, numkvs, xdr_prim_int),
    XDR_FIELD_ARRAY(1, struct queueKVP, kvs, 0, nullptr, _structinfo_keyVal_),
    XDR_FIELD_END(struct queueKVP),
};

// The header is ignored because the set has one layout. Whether it is coded at all is decided by
// entryExtensions, from version 34 on.
bool_t xdr_queueKVP(XDR *xdrs, struct queueKVP *kvp, TAVHeader *) {
    if (xdrs == nullptr || kvp == nullptr) return FALSE;
    return xdr_complex(xdrs, kvp, _structinfo_queueKVP);
}

// A NULL set counts as 0 bytes; otherwise the size comes from the same field table that codes the
// set.
int xdrsize_queueKVP(struct queueKVP *kvp) {
    return kvp == nullptr ? 0 : xdrsize_complex(kvp, _structinfo_queueKVP);
}

namespace {

const char *const ENT = "xdr_queueInfoEnt";

using Q = queueInfoEnt;

// Logs the step and yields false, so that a caller can return the result directly. The step labels
// a group of calls, not the exact one: a failure on the float pjobLimit is logged as xdr_int.
bool fail(const char *step) {
    tq_syslog(LOG_ERR, "%s: %s() failed.", ENT, step);
    return false;
}

using tvqobj::isDec;
using tvqobj::isEnc;
using tvqobj::readFrom;

// Codes n consecutive words in the stream's direction and stops at the first failure, leaving the
// later elements as they were.
bool ints(XDR *x, int *p, int n) {
    for (int i = 0; i < n; i++)
        if (!tq_xdrInt(x, &p[i])) return false;
    return true;
}

// The order of the member pointers in the list is the wire order, so sorting a caller's list would
// change the protocol.
bool strs(XDR *x, Q *q, std::initializer_list<char * Q::*> fields) {
    for (auto f : fields)
        if (!xdr_var_string(x, &(q->*f))) return false;
    return true;
}

/* A decoded default: an owned copy of text. */
bool setText(char **p, const char *text) {
    // The old text is freed first, so *p must be NULL or point to heap memory. If strdup fails, *p
    // is left NULL and the entry can still be released.
    free(*p);
    *p = strdup(text);
    return *p != nullptr;
}

/* Heap strings of an entry the reply releases. */
char *Q::*const heapStrings[] = {
    &Q::description,     &Q::users,
    &Q::hosts,           &Q::runWindow,
    &Q::dispatchWindow,  &Q::nqsQueues,
    &Q::userShares,      &Q::defaultHostSpec,
    &Q::administrators,  &Q::preExec,
    &Q::postExec,        &Q::requeueExitValues,
    &Q::resReq,          &Q::sndJobsTo,
    &Q::rcvJobsFrom,     &Q::resumeCond,
    &Q::stopCond,        &Q::jobStarter,
    &Q::suspendActCmd,   &Q::resumeActCmd,
    &Q::terminateActCmd, &Q::preemption,
    &Q::chkpntDir,       &Q::fairshareQueues,
    &Q::defaultExtsched, &Q::mandatoryExtsched,
    &Q::slotPool,        &Q::jobWarningAction,
    &Q::adminActionCmd,  &Q::qgResReq,
    &Q::cpuReq,          &Q::serviceInstancePreemption,
    &Q::queueGrp,        &Q::exclusiveCuTypeName,
    &Q::resRsvLimit,     &Q::successExitValues,
    &Q::networkReq,      &Q::attribText,
    &Q::hostPreExec,     &Q::hostPostExec,
    &Q::vakReq,          &Q::fwdUsers,
};

void freeShareAccts(Q *q) {
    // The paths are freed before the array that holds them. Afterwards the pointer is NULL and the
    // count 0, so a second call on the same entry does nothing.
    if (q->shareAccts != nullptr)
        for (int i = 0; i < q->numOfSAccts; i++)
            FREEUP(q->shareAccts[i].shareAcctPath);
    FREEUP(q->shareAccts);
    q->numOfSAccts = 0;
}

/* The count may be a peer's whose arrays never came: each loop walks an
 * array that exists. */
void freeApsFactors(Q *q) {
    // The three arrays share the one count numApsFactors, which is why it is reset after the last
    // loop and not earlier.
    for (int i = 0; q->apsFactors != nullptr && i < q->numApsFactors; i++)
        FREEUP(q->apsFactors[i].name);
    for (int i = 0; q->apsFactorMaps != nullptr && i < q->numApsFactors; i++) {
        FREEUP(q->apsFactorMaps[i].factor);
        FREEUP(q->apsFactorMaps[i].subFactor);
    }
    for (int i = 0; q->apsLongNames != nullptr && i < q->numApsFactors; i++) {
        FREEUP(q->apsLongNames[i].shortName);
        FREEUP(q->apsLongNames[i].longName);
    }
    FREEUP(q->apsFactors);
    FREEUP(q->apsFactorMaps);
    FREEUP(q->apsLongNames);
    q->numApsFactors = 0;
}

void freeKvps(Q *q) {
    // The members are reset after the release so that a repeated call finds an empty set.
    xdrfree_complex(&q->queueKvps, _structinfo_queueKVP);
    q->queueKvps.numkvs = 0;
    q->queueKvps.kvs = nullptr;
}

/* Everything a decode left in an entry, the codec's buffers excepted. */
void releaseEntry(Q *q) {
    // Left in place are queueName, hostSpec, loadSched and loadStop: the first two are buffers
    // kept for the next decode, the other two point into the shared blocks of Storage and must not
    // be freed here. A new decoded heap string has to be added to heapStrings, or its memory is
    // lost when releaseStored zeroes the entry.
    for (auto f : heapStrings)
        FREEUP(q->*f);
    freeShareAccts(q);
    freeApsFactors(q);
    FREEUP(q->jobSizeList);
    q->numJobSizes = 0;
    freeKvps(q);
}

/* ---- Later parameters as a key-value set ---- */

enum KeyForm { K_INT, K_FLOAT, K_TEXT, K_TEXT_OR_NULL, K_SIZES };

// One parameter and the member it maps to. The form selects which of i, f and s is used, and the
// other two are NULL; for K_SIZES all three are NULL, because that form works on jobSizeList and
// numJobSizes directly.
struct Post80Key {
    const char *key;
    KeyForm form;
    int Q::*i;
    float Q::*f;
    char *Q::*s;
};

// The keys are sent in table order, and one row must not move: KEY_NUM_JOB_SIZE_LIST has to come
// before KEY_JOB_SIZE_LIST, since readJobSizes needs the count to be set already. The key texts
// are part of the protocol; a receiver ignores a key it does not find in its table.
const Post80Key post80Keys[QUEUE_NPOST80_KEYS] = {
    {"PREEMPT_DELAY", K_INT, &Q::preemptDelay, nullptr, nullptr},
    {"FWD_PEND_JOB_FACTOR", K_FLOAT, nullptr, &Q::fwdPendJobFactor, nullptr},
    {"IMPT_TASKBKLG", K_INT, &Q::imptTaskBklg, nullptr, nullptr},
    {"KEY_QUEUEINFOENT_ACP", K_INT, &Q::absClusterPreference, nullptr, nullptr},
    {"KEY_MAXWAITTIME", K_INT, &Q::maxRschedTime2, nullptr, nullptr},
    {"KEY_SUCCESS_EXIT_VALUES", K_TEXT, nullptr, nullptr, &Q::successExitValues},
    {"MAX_PROTOCOL_INSTANCES", K_INT, &Q::maxProtocolInstances, nullptr, nullptr},
    {"NETWORK_REQ", K_TEXT_OR_NULL, nullptr, nullptr, &Q::networkReq},
    {"CPU_FREQUENCY", K_INT, &Q::cpuFrequency, nullptr, nullptr},
    {"KEY_MAX_HOST_LIMIT", K_INT, &Q::hostLimitPerJob, nullptr, nullptr},
    {"KEY_NUM_JOB_SIZE_LIST", K_INT, &Q::numJobSizes, nullptr, nullptr},
    {"KEY_JOB_SIZE_LIST", K_SIZES, nullptr, nullptr, nullptr},
    {"HOST_PRE_PROC", K_TEXT_OR_NULL, nullptr, nullptr, &Q::hostPreExec},
    {"HOST_POST_PROC", K_TEXT_OR_NULL, nullptr, nullptr, &Q::hostPostExec},
    {"LOCAL_MAX_PREEXEC_RETRY_ACTION", K_INT, &Q::localMaxPreexecRetryAction, nullptr, nullptr},
    {"CHUNK_MAX_WAIT_TIME", K_INT, &Q::chunkMaxWaitTime, nullptr, nullptr},
    {"PEND_TIME_LIMIT", K_INT, &Q::pendTimeLimit, nullptr, nullptr},
    {"ELIGIBLE_PEND_TIME_LIMIT", K_INT, &Q::eligiblePendTimeLimit, nullptr, nullptr},
    {"FWD_JOB_FACTOR", K_FLOAT, nullptr, &Q::fwdJobFactor, nullptr},
    {"VAK_REQ", K_TEXT_OR_NULL, nullptr, nullptr, &Q::vakReq},
    {"FWD_USERS", K_TEXT_OR_NULL, nullptr, nullptr, &Q::fwdUsers},
    {"ESTIMATED_RUNTIME", K_INT, &Q::estimatedRuntime, nullptr, nullptr},
};

/* The value text of a key; *isNull for a key sent without a value. */
std::string valueText(const Q *q, const Post80Key &k, bool *isNull) {
    *isNull = false;
    // Large enough for both number forms: the longest "%f" text of a finite float has a sign, 39
    // digits, a point and 6 decimals, 47 characters in all.
    char buf[64];
    switch (k.form) {
    case K_INT: snprintf(buf, sizeof buf, "%d", q->*k.i); return buf;
    // Six decimals survive the trip: 0.5 is sent as "0.500000", while 0.0000001 becomes "0.000000"
    // and is read back as 0.
    case K_FLOAT: snprintf(buf, sizeof buf, "%f", (double)(q->*k.f)); return buf;
    // Unlike the next form, a NULL text is sent as an empty value here, so the receiver ends up
    // with an empty string instead of NULL.
    case K_TEXT: return q->*k.s != nullptr ? q->*k.s : "";
    case K_TEXT_OR_NULL:
        // NULL and the empty text are treated alike: both are sent as a key without a value, which
        // readPost80 skips.
        if (q->*k.s == nullptr || *(q->*k.s) == '\0') {
            *isNull = true;
            return "";
        }
        return q->*k.s;
    case K_SIZES: {
        std::string t;
        // Each size is followed by "#", the last one too: 4, 8 and 16 give "4#8#16#". A NULL list
        // gives an empty text whatever numJobSizes says.
        for (int i = 0; q->jobSizeList != nullptr && i < q->numJobSizes; i++)
            t += std::to_string(q->jobSizeList[i]) + "#";
        return t;
    }
    }
    return "";
}

/* "#"-ended decimal pieces of text, at most q->numJobSizes of them. */
bool readJobSizes(Q *q, const char *text) {
    // Relies on numJobSizes having been read from its own key. Without a positive count the text
    // is ignored and the call still succeeds.
    if (q->numJobSizes <= 0) return true;
    /* The count comes from the peer: every size takes at least its "#",
     * so a count beyond the text's length cannot be meant. */
    size_t most = strlen(text) + 1;
    // The member itself is lowered, not a local copy, so the count and the array allocated below
    // stay in step. For the text "4#8#" a count of 1000 becomes 5.
    if ((size_t)q->numJobSizes > most) q->numJobSizes = (int)most;
    FREEUP(q->jobSizeList);
    // The array starts zeroed because the text may hold fewer sizes than the count. With a count
    // of 3, "4#8#" gives 4, 8 and 0, and the count remains 3.
    q->jobSizeList = (int *)calloc((size_t)q->numJobSizes, sizeof(int));
    if (q->jobSizeList == nullptr) return false;
    const char *p = text;
    for (int n = 0; n < q->numJobSizes;) {
        const char *hash = strchr(p, '#');
        // Digits after the last "#" are dropped, as a piece counts only when its end mark is
        // there.
        if (hash == nullptr) break;
        q->jobSizeList[n++] = atoi(std::string(p, (size_t)(hash - p)).c_str());
        p = hash + 1;
    }
    return true;
}

void post80Defaults(Q *q) {
    // The texts reset below are freed, so on entry their pointers must be NULL or heap memory.
    // Entries from Storage meet this because releaseStored has zeroed them.
    q->preemptDelay = q->imptTaskBklg = q->absClusterPreference = -1;
    q->maxRschedTime2 = 0;
    q->fwdPendJobFactor = -1.0f;
    FREEUP(q->successExitValues);
    FREEUP(q->networkReq);
    q->maxProtocolInstances = -1;
    q->cpuFrequency = q->numJobSizes = 0;
    FREEUP(q->jobSizeList);
    FREEUP(q->hostPreExec);
    FREEUP(q->hostPostExec);
    q->localMaxPreexecRetryAction = -1;
    q->chunkMaxWaitTime = q->pendTimeLimit = q->eligiblePendTimeLimit = 0;
}

bool readPost80(Q *q, const PKVP *set) {
    // The defaults are set before any key is looked at, so a key that is absent or has no value
    // leaves its default standing.
    post80Defaults(q);
    for (int i = 0; set->param != nullptr && i < set->num_params; i++) {
        const param_entry &e = set->param[i];
        // A key without a value is how the sender expresses a NULL text, so skipping it is the
        // normal case and not an error.
        if (e.key == nullptr || e.value == nullptr) continue;
        // A key that matches no row falls through without effect, which lets a peer send
        // additional keys.
        for (const Post80Key &k : post80Keys) {
            if (strcmp(e.key, k.key) != 0) continue;
            switch (k.form) {
            case K_INT: q->*k.i = atoi(e.value); break;
            case K_FLOAT: q->*k.f = (float)atof(e.value); break;
            case K_TEXT:
            case K_TEXT_OR_NULL:
                // The text is copied, because the set that owns e.value is freed by post80Set as
                // soon as reading is done.
                if (!setText(&(q->*k.s), e.value)) return false;
                break;
            case K_SIZES:
                if (!readJobSizes(q, e.value)) return false;
                break;
            }
            break;
        }
    }
    return true;
}

bool post80Set(XDR *x, Q *q, TAVHeader *h) {
    PKVP set;
    // Zeroed so that the set can be handed to free_PKVPs on the failure paths as well, before
    // anything has filled it.
    memset(&set, 0, sizeof set);
    bool ok;
    if (isEnc(x)) {
        if (!convertPost80_queueParamsToPKVPs(q, &set)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdr_postTAV80_queueInfoEnt",
                      "convertPost80_queueParamsToPKVPs");
            free_PKVPs(&set);
            return false;
        }
        ok = xdr_PKVPs(x, &set, h);
    } else {
        // Decoding has two stages: the set is read whole from the stream, then its texts are
        // converted into the entry. A failed conversion therefore leaves the stream past the set.
        ok = xdr_PKVPs(x, &set, h) && readPost80(q, &set);
    }
    free_PKVPs(&set);
    return ok;
}

/* ---- Entry ---- */

/* The narrow form of a 64-bit limit. */
int narrow(int64_t v) {
    // Negative values pass through, so -1 remains -1, and 4096 remains 4096. From 2147483648 up
    // the result is -1: 3000000000 cannot be shown in the narrow field and its true value travels
    // in the wide one.
    return v < 2147483648LL ? (int)(uint32_t)(uint64_t)v : -1;
}

/* Version 23 with its extra keys: only IMPT_TASKBKLG is kept. */
bool v23Keys(XDR *x, Q *q, TAVHeader *h) {
    if (isEnc(x)) {
        // The pair is given writable local texts, which have to stay alive until xdr_arrayElement
        // has coded them.
        char key[] = "IMPT_TASKBKLG";
        std::string v = std::to_string(q->imptTaskBklg);
        struct keyVal kv = {key, v.data()};
        int n = 1;
        return tq_xdrInt(x, &n) && xdr_arrayElement(x, &kv, h, (xdrFunc_t)xdr_keyVal, nullptr);
    }
    int n = 0;
    if (!tq_xdrInt(x, &n) || n < 0) return false;
    long left = tq_xdrRemaining(x);
    // Refuses a count that the rest of the stream cannot hold at 4 bytes an element, before the
    // loop starts: with 100 bytes left, 26 pairs fail. The test is skipped when the remaining
    // length is reported as negative.
    if (left >= 0 && (long)n * 4 > left) return false;
    for (int i = 0; i < n; i++) {
        // Both pointers start as NULL so that the two free calls below are valid even if the
        // element fails before its texts are read.
        struct keyVal kv = {nullptr, nullptr};
        bool ok = xdr_arrayElement(x, &kv, h, (xdrFunc_t)xdr_keyVal, nullptr);
        if (ok && kv.key != nullptr && kv.val != nullptr && strcmp(kv.key, "IMPT_TASKBKLG") == 0)
            q->imptTaskBklg = atoi(kv.val);
        // The texts are released before ok is tested; returning earlier would lose what a
        // half-read pair had already allocated.
        free(kv.key);
        free(kv.val);
        if (!ok) return false;
    }
    return true;
}

bool apsFactors(XDR *x, Q *q) {
    // The count goes through a local copy, so the member can stay 0 until there is something to
    // walk; freeApsFactors trusts the member.
    int n = q->numApsFactors;
    if (!tq_xdrInt(x, &n)) return false;
    /* A decoded entry counts the factors only once their arrays exist. */
    q->numApsFactors = isDec(x) ? 0 : n;
    // The group name stands between the count and the factors, so it is coded even when there are
    // no factors.
    if (!xdr_var_string(x, &q->queueGrp)) return false;
    if (n < 0) return false;
    if (n == 0) return true;
    // The smallest factor takes 32 bytes on the wire: 4 for the length word of its name, 12 for
    // the three words and 16 for the length words of the four mapping names. tq_xdrAlloc is given
    // this figure to judge the count by.
    if (isDec(x)) {
        /* a factor is at least a name, three words and four names */
        q->apsFactors = (apsFactorInfo *)tq_xdrAlloc(x, n, 32, TQ_XDR_MAX_COUNT, sizeof(apsFactorInfo), 0);
        /* the two map arrays only once the count has passed the check */
        if (q->apsFactors != nullptr) {
            // Zeroed memory matters here: if a later name fails to decode, freeApsFactors walks
            // all n elements and must find NULL in those not reached.
            q->apsFactorMaps = (apsFactorMap *)calloc((size_t)n, sizeof(apsFactorMap));
            q->apsLongNames = (apsLongNameMap *)calloc((size_t)n, sizeof(apsLongNameMap));
        }
        if (q->apsFactors == nullptr || q->apsFactorMaps == nullptr || q->apsLongNames == nullptr) {
            FREEUP(q->apsFactors);
            FREEUP(q->apsFactorMaps);
            FREEUP(q->apsLongNames);
            return false;
        }
        q->numApsFactors = n;
    } else if (q->apsFactors == nullptr || q->apsFactorMaps == nullptr || q->apsLongNames == nullptr) {
        return false;
    }
    // The wire holds two passes: first name, weight, limit and grace period of every factor, then
    // the four mapping names of every factor. Merging the loops would change the layout as soon as
    // there are two factors.
    for (int i = 0; i < n; i++) {
        apsFactorInfo &f = q->apsFactors[i];
        if (!xdr_var_string(x, &f.name) || !tq_xdrFloat(x, &f.weight) || !tq_xdrFloat(x, &f.limit) ||
            !tq_xdrInt(x, &f.gracePeriod))
            return false;
    }
    for (int i = 0; i < n; i++)
        if (!xdr_var_string(x, &q->apsFactorMaps[i].factor) ||
            !xdr_var_string(x, &q->apsFactorMaps[i].subFactor) ||
            !xdr_var_string(x, &q->apsLongNames[i].shortName) ||
            !xdr_var_string(x, &q->apsLongNames[i].longName))
            return false;
    return true;
}

bool shareAccts(XDR *x, Q *q, TAVHeader *h) {
    if (!tq_xdrInt(x, &q->numOfSAccts)) return false;
    int n = q->numOfSAccts;
    if (isDec(x)) {
        // The count is held at 0 until the array exists, so a failure in between leaves an entry
        // that can be released. The old pointer is overwritten, not freed, and must have been
        // released before.
        q->numOfSAccts = 0;
        q->shareAccts = nullptr;
        if (n < 0) return false;
        if (n == 0) return true;
        q->shareAccts =
            (shareAcctInfoEnt *)tq_xdrAlloc(x, n, 32, TQ_XDR_MAX_COUNT, sizeof(shareAcctInfoEnt), 0);
        if (q->shareAccts == nullptr) return false;
        q->numOfSAccts = n;
    } else if (n < 0 || (n > 0 && q->shareAccts == nullptr)) {
        return false;
    }
    // Each account is framed on its own, so a decoder can step over trailing fields that a newer
    // peer added to the record.
    for (int i = 0; i < n; i++)
        if (!xdr_arrayElement(x, &q->shareAccts[i], h, (xdrFunc_t)xdr_shareAcctInfoEnt, nullptr))
            return false;
    return true;
}

/* The limit count and the pair of index 11; further indexes are one
 * dropped word each. */
bool limitTail(XDR *x, Q *q) {
    // Indexes 0 to 10 have already been coded by entryHead and entryFrom5, so just the pair for
    // index 11 follows the count. A decoded count of 14 reads that pair and drops two words; a
    // count of 11 or less reads nothing and leaves index 11 as it was.
    int n = QUEUE_NLIMITS;
    if (!tq_xdrInt(x, &n)) return false;
    if (isEnc(x)) return tq_xdrInt(x, &q->limits[11]) && tq_xdrInt(x, &q->defLimits[11]);
    if (n < 0) return false;
    long left = tq_xdrRemaining(x);
    if (left >= 0 && (long)n * 4 > left + 8) return false;
    if (n > 11 && (!tq_xdrInt(x, &q->limits[11]) || !tq_xdrInt(x, &q->defLimits[11]))) return false;
    for (int i = QUEUE_NLIMITS; i < n; i++) {
        int drop = 0;
        if (!tq_xdrInt(x, &drop)) return false;
    }
    return true;
}

/* n wide limits, then the rest of the twelve -1; values beyond read and
 * dropped. */
bool wideLimits(XDR *x, int64_t *lim) {
    int n = QUEUE_NLIMITS;
    if (!tq_xdrInt(x, &n)) return false;
    if (isDec(x)) {
        if (n < 0) return false;
        long left = tq_xdrRemaining(x);
        // Each value takes 8 bytes, so a count beyond what is left is refused before the loop. An
        // encoder skips the check because its count is the constant.
        if (left >= 0 && (long)n * 8 > left) return false;
    }
    for (int i = 0; i < n; i++) {
        // Values past the array still have to be read, or the next field would start in the middle
        // of them; they go into v and no further.
        uint64_t v = i < QUEUE_NLIMITS ? (uint64_t)lim[i] : 0;
        if (!xdr_ulonglong(x, &v)) return false;
        if (isDec(x) && i < QUEUE_NLIMITS) lim[i] = (int64_t)v;
    }
    // A shorter list is filled up: a count of 3 sets lim[3] to lim[11] to -1, so nothing from an
    // earlier use of the entry shows through.
    if (isDec(x))
        for (int i = n; i < QUEUE_NLIMITS; i++)
            lim[i] = -1;
    return true;
}

/* The fields every version sends, from the name to the signal map. */
bool entryHead(XDR *x, Q *q, int nIdx) {
    const bool enc = isEnc(x), dec = isDec(x);
    // The queue name and the host spec go into buffers that the entry already has, bounded by
    // QUEUE_NAMELEN, while the other texts are separate heap strings. That is why xdr_queueInfoEnt
    // insists on these two pointers.
    if (!tvqobj::fixedString(x, q->queueName, QUEUE_NAMELEN)) return fail("xdr_string");
    if (!strs(x, q, {&Q::description, &Q::users, &Q::hosts, &Q::runWindow})) return fail("xdr_var_string");
    if (!tvqobj::fixedString(x, q->hostSpec, QUEUE_NAMELEN)) return fail("xdr_string");
    if (!ints(x, q->limits, 11)) return fail("xdr_int");
    // The two thresholds alternate on the wire, one pair for each load index. The index count is
    // not part of the entry; it comes from the reply.
    for (int i = 0; i < nIdx; i++)
        if (!tq_xdrFloat(x, &q->loadSched[i]) || !tq_xdrFloat(x, &q->loadStop[i])) return fail("xdr_float");
    if (!tq_xdrInt(x, &q->priority) || !tq_xdrShort(x, &q->nice) || !tq_xdrInt(x, &q->ujobLimit) ||
        !tq_xdrFloat(x, &q->pjobLimit) || !tq_xdrInt(x, &q->qAttrib))
        return fail("xdr_int");
    // Eight scattered members pass through one array so that a single call serves both directions.
    // The lists src and dst must name the members in the same order, or the decoder would put
    // values into the wrong fields.
    int w14[8];
    if (enc) {
        int src[8] = {q->qAttrib2, q->qjobLimit, q->numJobs,  q->numPEND,
                      q->numRUN,   q->numSSUSP,  q->numUSUSP, q->mig};
        memcpy(w14, src, sizeof w14);
    }
    if (!ints(x, w14, 8)) return fail("xdr_int");
    if (dec) {
        int *dst[8] = {&q->qAttrib2, &q->qjobLimit, &q->numJobs,  &q->numPEND,
                       &q->numRUN,   &q->numSSUSP,  &q->numUSUSP, &q->mig};
        for (int i = 0; i < 8; i++)
            *dst[i] = w14[i];
    }
    if (!tq_xdrInt(x, &q->jobAcceptInterval) || !tq_xdrInt(x, &q->newJobSchedDelay)) return fail("xdr_int");
    if (!strs(x, q, {&Q::dispatchWindow, &Q::nqsQueues, &Q::userShares, &Q::defaultHostSpec}))
        return fail("xdr_var_string");
    if (!tq_xdrInt(x, &q->taskLimit)) return fail("xdr_int");
    if (!strs(x, q, {&Q::administrators, &Q::preExec, &Q::postExec, &Q::requeueExitValues}))
        return fail("xdr_var_string");
    if (!tq_xdrInt(x, &q->hjobLimit)) return fail("xdr_int");
    if (!xdr_var_string(x, &q->resReq)) return fail("xdr_var_string");
    if (!tq_xdrInt(x, &q->slotReserve) || !tq_xdrInt(x, &q->reserveTime) || !tq_xdrInt(x, &q->maxRschedTime))
        return fail("xdr_int");
    if (!strs(x, q,
              {&Q::resumeCond, &Q::stopCond, &Q::sndJobsTo, &Q::rcvJobsFrom, &Q::jobStarter,
               &Q::suspendActCmd, &Q::resumeActCmd, &Q::terminateActCmd, &Q::preemption}))
        return fail("xdr_var_string");
    if (!ints(x, q->sigMap, QUEUE_SIGMAP_WIRE)) return fail("xdr_int");
    return true;
}

/* Versions 5 to 15: share accounts up to the lending and trove fields. */
bool entryFrom5(XDR *x, Q *q, TAVHeader *h) {
    const bool dec = isDec(x);
    // Two kinds of gate are mixed from here on. By the shared conventions, readFrom fields are
    // written whatever the header says, so their else branches are decode defaults; fields under a
    // plain tvqXdrFrom, such as the default limits of version 7, are left out in both directions.
    // Exchanging one test for the other would shift the stream for older peers.
    if (readFrom(x, h, 5)) {
        if (!shareAccts(x, q, h)) return fail("xdr_arrayElement");
    } else {
        // The pointer is cleared without a free, so an entry that is decoded again must have been
        // released first, as releaseStored does for a reply.
        q->numOfSAccts = 0;
        q->shareAccts = nullptr;
    }
    if (readFrom(x, h, 6) && (!xdr_var_string(x, &q->chkpntDir) || !tq_xdrInt(x, &q->chkpntPeriod)))
        return fail("xdr_var_string");
    if (tvqXdrFrom(h, 7) && !ints(x, q->defLimits, 11)) return fail("xdr_int");
    // maxRschedTime has already been coded in entryHead. The copy read here replaces that value,
    // and both words belong to the layout, so dropping either would shift the fields behind it.
    if (readFrom(x, h, 8)) {
        if (!tq_xdrInt(x, &q->chunkJobSize) || !tq_xdrInt(x, &q->imptJobBklg) ||
            !tq_xdrInt(x, &q->maxRschedTime))
            return fail("xdr_int");
    } else {
        q->chunkJobSize = q->imptJobBklg = q->maxRschedTime = 0;
    }
    if (readFrom(x, h, 9)) {
        if (!tq_xdrInt(x, &q->minTaskLimit) || !tq_xdrInt(x, &q->defTaskLimit) ||
            !tq_xdrInt(x, &q->numRESERVE))
            return fail("xdr_int");
    } else {
        q->minTaskLimit = q->defTaskLimit = 1;
        q->numRESERVE = 0;
    }
    if (readFrom(x, h, 11)) {
        if (!xdr_var_string(x, &q->fairshareQueues)) return fail("xdr_var_string");
    } else if (!setText(&q->fairshareQueues, "")) {
        return false;
    }
    // The default is a single blank, not the empty text used for fairshareQueues, so a test for an
    // empty string does not match it.
    if (readFrom(x, h, 12)) {
        if (!strs(x, q, {&Q::defaultExtsched, &Q::mandatoryExtsched})) return fail("xdr_var_string");
    } else if (!setText(&q->defaultExtsched, " ") || !setText(&q->mandatoryExtsched, " ")) {
        return false;
    }
    if (readFrom(x, h, 13)) {
        if (!tq_xdrInt(x, &q->slotShare) || !xdr_var_string(x, &q->slotPool)) return fail("xdr_var_string");
    } else {
        q->slotShare = 0;
        if (!setText(&q->slotPool, "")) return false;
    }
    // Version 13 is handled in separate blocks because its gates differ while the wire order is
    // fixed: the limit tail, the run counters and adminActionCmd are absent for older headers,
    // whereas the slot pool and the job warning are written regardless.
    if (tvqXdrFrom(h, 13)) {
        if (!limitTail(x, q)) return fail("xdr_int");
        if (!tq_xdrInt(x, &q->jobUnderrun) || !tq_xdrInt(x, &q->jobOverrun) || !tq_xdrFloat(x, &q->jobIdle) ||
            !ints(x, q->underRCounts, 3))
            return fail("xdr_int");
    }
    if (readFrom(x, h, 13)) {
        if (!xdr_var_string(x, &q->jobWarningAction) || !tq_xdrInt(x, &q->jobWarningTimePeriod))
            return fail("xdr_var_string");
    } else {
        if (!setText(&q->jobWarningAction, "")) return false;
        q->jobWarningTimePeriod = -1;
    }
    if (tvqXdrFrom(h, 13)) {
        if (!xdr_var_string(x, &q->adminActionCmd)) return fail("xdr_var_string");
    } else if (dec) {
        // An encoder leaves the member alone when the field is not coded, as the text still
        // belongs to the caller.
        q->adminActionCmd = nullptr;
    }
    if (readFrom(x, h, 14)) {
        if (!xdr_var_string(x, &q->qgResReq)) return fail("xdr_var_string");
    } else if (!setText(&q->qgResReq, "")) {
        return false;
    }
    // The order of the tests in this condition is the order on the wire. Thirteen calls share one
    // log label, so the message does not tell which of them failed.
    if (readFrom(x, h, 15)) {
        if (!xdr_var_string(x, &q->cpuReq) || !tq_xdrInt(x, &q->sjobLimit) ||
            !tq_xdrInt(x, &q->lendBorrowFlags) || !tq_xdrInt(x, &q->maxCpuLend) ||
            !tq_xdrInt(x, &q->hostReallocationWaitTime) || !ints(x, q->hostCounts, 3) ||
            !tq_xdrInt(x, &q->hostCounts[3]) || !tq_xdrInt(x, &q->jobSchedulingInterval) ||
            !tq_xdrInt(x, &q->hrmTaskStopGracePeriod) || !tq_xdrInt(x, &q->minTrov) ||
            !tq_xdrInt(x, &q->maxTrov) || !xdr_var_string(x, &q->serviceInstancePreemption) ||
            !tq_xdrInt(x, &q->serviceInstanceFlags) || !tq_xdrInt(x, &q->interruptibleBackfill))
            return fail("xdr_int");
    } else {
        if (!setText(&q->cpuReq, "") || !setText(&q->serviceInstancePreemption, "")) return false;
        q->sjobLimit = q->lendBorrowFlags = 0;
        q->maxCpuLend = q->hostReallocationWaitTime = -1;
        for (int &c : q->hostCounts)
            c = -1;
        q->jobSchedulingInterval = q->hrmTaskStopGracePeriod = q->minTrov = q->maxTrov = -1;
        q->serviceInstanceFlags = q->interruptibleBackfill = 0;
    }
    return true;
}

/* Versions 18 to 23: the factors, the retry limits and the version-23
 * key list. */
bool entryFrom18(XDR *x, Q *q, TAVHeader *h) {
    const bool dec = isDec(x);
    if (readFrom(x, h, 18)) {
        if (!apsFactors(x, q)) return fail("xdr_var_string");
    } else {
        // As with the share accounts, the pointers are cleared and not freed; the count must be 0
        // with them, because sizing loops over it.
        q->numApsFactors = 0;
        q->queueGrp = nullptr;
        q->apsFactors = nullptr;
        q->apsFactorMaps = nullptr;
        q->apsLongNames = nullptr;
    }
    if (readFrom(x, h, 20)) {
        if (!tq_xdrInt(x, &q->maxJobPreempt) || !tq_xdrInt(x, &q->maxPreexecRetry) ||
            !tq_xdrInt(x, &q->maxRequeues) || !tq_xdrInt(x, &q->usePamCreds))
            return fail("xdr_int");
    } else {
        q->maxJobPreempt = q->maxPreexecRetry = q->maxRequeues = INT_MAX;
        q->usePamCreds = -1;
    }
    /* Below 24 the key-table fields take their defaults; the two plain
     * words of version 20 and the version-23 key list then fill theirs. */
    if (dec && !tvqXdrFrom(h, 24)) post80Defaults(q);
    // The test is for version 20 alone. Headers of 21 to 23 do not carry these two words, and from
    // 24 the same members travel as the keys KEY_QUEUEINFOENT_ACP and KEY_MAXWAITTIME.
    if (h != nullptr && h->version == 20) {
        if (!tq_xdrInt(x, &q->absClusterPreference) || !tq_xdrInt(x, &q->maxRschedTime2))
            return fail("xdr_int");
    }
    if (readFrom(x, h, 21)) {
        if (!tq_xdrInt(x, &q->localMaxPreexecRetry)) return fail("xdr_int");
    } else {
        q->localMaxPreexecRetry = INT_MAX;
    }
    if (tvqXdrFrom(h, 22)) {
        if (!tq_xdrInt(x, &q->exclusiveCuType) || !xdr_var_string2(x, &q->exclusiveCuTypeName))
            return fail("xdr_var_string2");
    } else if (dec) {
        q->exclusiveCuType = -1;
        q->exclusiveCuTypeName = nullptr;
    }
    if (readFrom(x, h, 23)) {
        if (!xdr_var_string2(x, &q->resRsvLimit)) return fail("xdr_var_string2");
    } else {
        q->resRsvLimit = nullptr;
    }
    // Either header can switch the key list on: the message's own, or clientReqHdr, which is
    // consulted whatever version h has. Both tests ask for a reserved0 of at least 2. While
    // clientReqHdr holds such values, the layout of coded entries changes in both directions, so
    // both ends must agree on it.
    bool v23 = (h != nullptr && h->version == 23 && h->reserved0 > 1) ||
               (clientReqHdr.version == 23 && clientReqHdr.reserved0 >= 2);
    if (v23 && !v23Keys(x, q, h)) return fail("xdr_keyVal");
    return true;
}

/* Versions 24 to 34: the fair-share factors and key table, the attribute
 * text, defragmentation and relaxed allocation. */
bool entryFrom24(XDR *x, Q *q, TAVHeader *h) {
    const bool enc = isEnc(x), dec = isDec(x);
    if (readFrom(x, h, 24)) {
        if (!tq_xdrFloat(x, &q->runTimeFactor) || !tq_xdrFloat(x, &q->cpuTimeFactor) ||
            !tq_xdrFloat(x, &q->runJobFactor) || !tq_xdrFloat(x, &q->histHours) ||
            !tq_xdrFloat(x, &q->committedRunTimeFactor) || !tq_xdrFloat(x, &q->fairshareAdjustmentFactor) ||
            !tq_xdrInt(x, &q->runTimeDecay) || !tq_xdrInt(x, &q->enableHistRunTime) ||
            !tq_xdrInt(x, &q->maxSlotsInPool) || !tq_xdrInt(x, &q->usePriorityInPool) ||
            !tq_xdrInt(x, &q->noPreemptInterval) || !tq_xdrInt(x, &q->maxTotalTimePreempt))
            return fail("xdr_float");
        // The encoder announces the wide limits and the wide memory size by setting these bits in
        // the caller's entry. This has to happen before the word is coded, since entryExtensions
        // tests qAttribExt on both sides to learn whether those fields follow.
        if (enc) q->qAttribExt |= QUEUE_ATTR2_LIMITS64 | QUEUE_ATTR2_DEFRAGMEM64;
        if (!tq_xdrInt(x, &q->qAttribExt)) return fail("xdr_int");
    } else {
        q->runTimeFactor = q->cpuTimeFactor = q->runJobFactor = q->histHours = q->committedRunTimeFactor =
            q->fairshareAdjustmentFactor = -1.0f;
        q->runTimeDecay = q->enableHistRunTime = -1;
        q->maxSlotsInPool = INT_MAX;
        q->usePriorityInPool = q->noPreemptInterval = q->maxTotalTimePreempt = -1;
        q->qAttribExt = 0;
    }
    // The set is coded only from version 24. For older headers the decoder has already filled
    // these members in entryFrom18.
    if (tvqXdrFrom(h, 24) && !post80Set(x, q, h)) return fail("xdr_PKVPs");
    // qAttrib was coded in entryHead, so both sides know by now whether the text is present. With
    // the bit clear nothing is coded, and a decoder whose header is below 27 ends up with a single
    // blank in either case.
    if (q->qAttrib & QUEUE_ATTR_TEXT) {
        if (readFrom(x, h, 27)) {
            if (!xdr_var_string(x, &q->attribText)) return fail("xdr_var_string");
        } else if (!setText(&q->attribText, " ")) {
            return false;
        }
    } else if (dec && !tvqXdrFrom(h, 27) && !setText(&q->attribText, " ")) {
        return false;
    }
    if (readFrom(x, h, 30)) {
        // This word sends -1 for a size of 2147483648 or more. With a header of 34 or later the
        // exact size follows in entryExtensions and replaces the narrow value on the receiving
        // side.
        int mem = enc ? narrow(q->zqHostDefragMinMemsize) : 0;
        if (!tq_xdrInt(x, &q->zqHostDefragTimeout) || !tq_xdrInt(x, &q->zqHostDefragMinPendingTime) ||
            !tq_xdrInt(x, &mem) || !tq_xdrInt(x, &q->zqHostDefragOrderBy))
            return fail("xdr_int");
        if (dec) q->zqHostDefragMinMemsize = mem;
    } else {
        q->zqHostDefragTimeout = q->zqHostDefragMinPendingTime = q->zqHostDefragOrderBy = -1;
        q->zqHostDefragMinMemsize = -1;
    }
    if (readFrom(x, h, 34)) {
        if (!tq_xdrInt(x, &q->relaxAllocTimeMin) || !tq_xdrInt(x, &q->relaxAllocTimeMax) ||
            !tq_xdrInt(x, &q->jobAcceptIntervalUnit))
            return fail("xdr_int");
    } else {
        q->relaxAllocTimeMin = q->relaxAllocTimeMax = -1;
        q->jobAcceptIntervalUnit = 0;
    }
    return true;
}

/* From version 34: the key list, then what the extension bits announce. */
bool entryExtensions(XDR *x, Q *q, TAVHeader *h) {
    // For older headers the entry ends here, although the encoder has sent qAttribExt with the
    // extension bits set.
    if (!tvqXdrFrom(h, 34)) return true;
    if (!xdr_queueKVP(x, &q->queueKvps, h)) return fail("xdr_queueKVP");
    // The sender's bits decide, not the version: a peer that announces no wide limits sends none,
    // and reading them regardless would consume the fields that follow.
    if ((q->qAttribExt & QUEUE_ATTR2_LIMITS64) &&
        (!wideLimits(x, q->limits64) || !wideLimits(x, q->defLimits64)))
        return fail("xdr_long_array");
    if (q->qAttribExt & QUEUE_ATTR2_DEFRAGMEM64) {
        uint64_t v = (uint64_t)q->zqHostDefragMinMemsize;
        if (!xdr_ulonglong(x, &v)) return fail("xdr_ulonglong");
        q->zqHostDefragMinMemsize = (int64_t)v;
    }
    // The encoder does not set this bit on its own, so the delay travels only if the entry already
    // carries it. When it is absent, a decoder leaves noqForwardDelay untouched.
    if ((q->qAttribExt & QUEUE_ATTR2_FWDDELAY) && !tq_xdrInt(x, &q->noqForwardDelay)) return fail("xdr_int");
    return true;
}

bool entryBody(XDR *x, Q *q, TAVHeader *h, int nIdx) {
    // The wide limits are the source for encoding: the narrow arrays in the caller's entry are
    // overwritten from them, with -1 where a value does not fit. It must be done first, because
    // entryHead sends the first eleven narrow limits.
    if (isEnc(x))
        for (int i = 0; i < QUEUE_NLIMITS; i++) {
            q->limits[i] = narrow(q->limits64[i]);
            q->defLimits[i] = narrow(q->defLimits64[i]);
        }
    // The chain follows the wire order and stops at the first failure. A half-decoded entry of a
    // reply stays in Storage, where the next decode or free pass releases it.
    return entryHead(x, q, nIdx) && entryFrom5(x, q, h) && entryFrom18(x, q, h) && entryFrom24(x, q, h) &&
           entryExtensions(x, q, h);
}

/* ---- Reply decode storage ---- */

struct Storage {
    queueInfoEnt *qInfo = nullptr;
    // The number of entries allocated in qInfo, which can be larger than the number of queues in
    // the last reply.
    int memSize = 0;
    // One block serves all queues: the thresholds of queue i are the floats that start at i times
    // the reply's index count.
    float *loadSched = nullptr;
    float *loadStop = nullptr;
    // The capacity of each threshold block in floats, that is queues times load indexes, and not
    // the index count of a single queue.
    long nIdx = 0;
};
// There is one instance and no lock around it, so decodes and free passes must not overlap, and a
// result has to be used or copied before the next one starts.
Storage st;

void releaseStored() {
    // Walks the whole allocation and not the count of the last reply, so it also works after a
    // decode that failed halfway.
    for (int i = 0; st.qInfo != nullptr && i < st.memSize; i++) {
        Q *q = &st.qInfo[i];
        releaseEntry(q);
        // The two buffers are saved around the memset because later decodes write into them again.
        // The zeroed rest matters just as much: xdr_queueInfoEnt clears few pointers itself, and
        // setText frees whatever it finds.
        char *name = q->queueName, *spec = q->hostSpec;
        memset(q, 0, sizeof *q);
        q->queueName = name;
        q->hostSpec = spec;
    }
}

void dropEntries() {
    // Frees the two buffers and the array but none of the decoded texts, so releaseStored has to
    // run first; xdr_queueInfoReply does this before it reaches any call of this function.
    for (int i = 0; st.qInfo != nullptr && i < st.memSize; i++) {
        FREEUP(st.qInfo[i].queueName);
        FREEUP(st.qInfo[i].hostSpec);
    }
    FREEUP(st.qInfo);
    st.memSize = 0;
}

// Adapts xdr_queueInfoEnt to the untyped callback of xdr_arrayElement. The last argument must
// point to an int holding the number of load indexes.
bool_t entryElement(XDR *x, void *q, TAVHeader *h, void *nIdx) {
    return xdr_queueInfoEnt(x, (Q *)q, h, (int *)nIdx);
}

} // namespace

bool_t xdr_shareAcctInfoEnt(XDR *xdrs, struct shareAcctInfoEnt *s, TAVHeader *hdr) {
    if (xdrs == nullptr || s == nullptr) return FALSE;
    // The path is the one member with memory of its own, so a free pass touches nothing else and
    // does not need the header.
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(s->shareAcctPath);
        return TRUE;
    }
    // The old pointer is dropped without a free, so the record must be new or already released.
    // Clearing it first lets the record be freed after a failure at any later field.
    if (isDec(xdrs)) s->shareAcctPath = nullptr;
    if (!xdr_var_string(xdrs, &s->shareAcctPath) || !tq_xdrInt(xdrs, &s->shares) ||
        !tq_xdrInt(xdrs, &s->numStartJobs) || !tq_xdrFloat(xdrs, &s->priority) ||
        !tq_xdrFloat(xdrs, &s->histCpuTime) || !tq_xdrInt(xdrs, &s->numReserveJobs))
        return FALSE;
    if (tvqXdrBit(hdr, TVQ_HDRBIT_LONG64)) {
        if (!my_xdr_long(xdrs, &s->runTime)) return FALSE;
    } else {
        // Without the 64-bit form just the low 32 bits travel: a run time of 4294967301 is sent as
        // 5. A decoder widens the word with its sign.
        int w = (int)(uint32_t)(uint64_t)s->runTime;
        if (!tq_xdrInt(xdrs, &w)) return FALSE;
        if (isDec(xdrs)) s->runTime = w;
    }
    if (!tq_xdrInt(xdrs, &s->numForwPendJobs)) return FALSE;
    if (readFrom(xdrs, hdr, 22)) {
        if (!tq_xdrFloat(xdrs, &s->shareAdjustment)) return FALSE;
    } else {
        s->shareAdjustment = 0;
    }
    if (readFrom(xdrs, hdr, 27)) {
        if (!tq_xdrFloat(xdrs, &s->remoteForwardRatio) || !tq_xdrInt(xdrs, &s->numPendJobs)) return FALSE;
    } else {
        s->remoteForwardRatio = 0;
        s->numPendJobs = 0;
    }
    // committedRunTime is present above version 34, or at 34 when bit 0x01 of reserved0 is set. It
    // closes the record, so the element frame tells a reader where the record ends with or without
    // it.
    bool last = hdr != nullptr &&
                (hdr->version > 34 || (hdr->version == 34 && (hdr->reserved0 & TVQ_HDRBIT_USEREXT)));
    if (isEnc(xdrs)) {
        // The caller's record is changed here: when a version-34 header does not announce the
        // field, it is set to 0 as well as left out, just as the decoder will see it.
        if (hdr != nullptr && hdr->version == 34 && !last) s->committedRunTime = 0;
        if (tvqXdrFrom(hdr, 34) && last && !tq_xdrFloat(xdrs, &s->committedRunTime)) return FALSE;
    } else if (last) {
        if (!tq_xdrFloat(xdrs, &s->committedRunTime)) return FALSE;
    } else {
        s->committedRunTime = 0;
    }
    return TRUE;
}

bool_t xdr_queueInfoEnt(XDR *xdrs, struct queueInfoEnt *q, TAVHeader *hdr, int *nIdx) {
    if (xdrs == nullptr || q == nullptr || nIdx == nullptr) return FALSE;
    // Stored before the operation is examined, so a free pass writes it too and needs a valid nIdx
    // pointer.
    q->numIndx = *nIdx;
    if (xdrs->x_op == XDR_FREE) {
        // This pass releases the share accounts and three of the texts. The remaining memory of
        // entries held in Storage is released by releaseStored when the reply is freed or decoded
        // again.
        freeShareAccts(q);
        FREEUP(q->chkpntDir);
        FREEUP(q->exclusiveCuTypeName);
        FREEUP(q->resRsvLimit);
        return TRUE;
    }
    // The caller provides the memory: both buffers with room for QUEUE_NAMELEN characters and a
    // terminator, and two threshold arrays of *nIdx floats. With no load indexes the arrays may be
    // NULL.
    if (q->queueName == nullptr || q->hostSpec == nullptr || *nIdx < 0 ||
        (*nIdx > 0 && (q->loadSched == nullptr || q->loadStop == nullptr)))
        return FALSE;
    if (isDec(xdrs)) {
        q->queueName[0] = '\0';
        q->hostSpec[0] = '\0';
        // These pointers are overwritten, not freed. An entry that still owns decoded texts must
        // therefore be released before it is decoded into again.
        q->suspendActCmd = q->resumeActCmd = q->terminateActCmd = nullptr;
        q->jobWarningAction = nullptr;
        q->jobWarningTimePeriod = -1;
    }
    return entryBody(xdrs, q, hdr, *nIdx) ? TRUE : FALSE;
}

bool_t xdr_queueInfoReply(XDR *xdrs, struct queueInfoReply *reply, TAVHeader *hdr) {
    if (xdrs == nullptr || reply == nullptr) return FALSE;
    // This runs before anything is read, so a decode that fails on its first word has already made
    // the previous reply invalid. Encoding leaves the storage alone, so a decoded reply can be
    // encoded again.
    if (xdrs->x_op != XDR_ENCODE) releaseStored();
    if (xdrs->x_op == XDR_FREE) {
        // What is freed is the codec's own storage, whichever reply is passed in; the reply just
        // loses its pointer and keeps its counts.
        dropEntries();
        FREEUP(st.loadSched);
        FREEUP(st.loadStop);
        st.nIdx = 0;
        reply->queues = nullptr;
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, &reply->numQueues) || !tq_xdrInt(xdrs, &reply->badQueue) ||
        !tq_xdrInt(xdrs, &reply->nIdx))
        return FALSE;
    const int n = reply->numQueues, nIdx = reply->nIdx;
    if (n < 0 || nIdx < 0) return FALSE;
    if (isDec(xdrs)) {
        /* each queue is at least its frame and a few hundred bytes */
        long left = tq_xdrRemaining(xdrs);
        if (left >= 0 && (long)n * 4 > left) return FALSE;
        // Each of the two threshold blocks needs n times nIdx floats, so the product is limited in
        // addition to the queue count.
        if ((long)n * nIdx > TQ_XDR_MAX_COUNT) return FALSE;
        // A reply that fits reuses the array and its buffers. When it has to grow, nothing is
        // copied, because releaseStored has already emptied the old entries.
        if (n > st.memSize) {
            dropEntries();
            st.qInfo = (queueInfoEnt *)calloc((size_t)n, sizeof(queueInfoEnt));
            if (st.qInfo == nullptr) return FALSE;
            // Set before the buffers are allocated, so that dropEntries, called when one of them
            // fails, also frees those that succeeded.
            st.memSize = n;
            for (int i = 0; i < n; i++) {
                st.qInfo[i].queueName = (char *)calloc(QUEUE_NAMELEN + 1, 1);
                st.qInfo[i].hostSpec = (char *)calloc(QUEUE_NAMELEN + 1, 1);
                if (st.qInfo[i].queueName == nullptr || st.qInfo[i].hostSpec == nullptr) {
                    dropEntries();
                    return FALSE;
                }
            }
        }
        long cells = (long)n * nIdx;
        // For 3 queues with 11 load indexes, 33 floats are needed in each block. The capacity is
        // set to 0 before the allocation, so a failure does not leave a size without memory behind
        // it.
        if (cells > st.nIdx && n > 0) {
            FREEUP(st.loadSched);
            FREEUP(st.loadStop);
            st.nIdx = 0;
            st.loadSched = (float *)calloc((size_t)cells, sizeof(float));
            st.loadStop = (float *)calloc((size_t)cells, sizeof(float));
            if (st.loadSched == nullptr || st.loadStop == nullptr) {
                FREEUP(st.loadSched);
                FREEUP(st.loadStop);
                return FALSE;
            }
            st.nIdx = cells;
        }
        reply->queues = st.qInfo;
    } else if (n > 0 && reply->queues == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < n; i++) {
        Q *q = &reply->queues[i];
        if (isDec(xdrs)) {
            // The slices are assigned anew for each reply, as the index count, and with it the
            // distance between queues, may have changed. With 11 indexes queue 2 starts at float
            // 22.
            q->loadSched = st.loadSched != nullptr ? st.loadSched + (long)i * nIdx : nullptr;
            q->loadStop = st.loadStop != nullptr ? st.loadStop + (long)i * nIdx : nullptr;
        }
        // The callback takes the index count by pointer, so each element is given a fresh copy and
        // the value used for the slices stays fixed.
        int idx = nIdx;
        if (!xdr_arrayElement(xdrs, q, hdr, (xdrFunc_t)(void *)entryElement, &idx)) return FALSE;
    }
    return TRUE;
}

int translatePost80_queueParamsToPKVPs(const struct queueInfoEnt *q, PKVP *set, int *size) {
    if (q == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return 0;
    }
    char when[64] = "";
    time_t now = time(nullptr);
    // ctime_r needs a buffer of at least 26 bytes. Its text ends in a newline, which stays in
    // daemon_time and is counted in the size.
    if (ctime_r(&now, when) == nullptr) when[0] = '\0';
    // With set NULL the function only measures. The loop below still builds each value text, so
    // the size is derived from the same texts that a filled set would hold.
    if (set != nullptr) {
        memset(set, 0, sizeof *set);
        set->daemon_time = strdup(when);
        // Zeroed, so that entries not yet filled hold NULL when a failed strdup makes free_PKVPs
        // release the set early.
        set->param = (param_entry *)calloc(QUEUE_NPOST80_KEYS, sizeof(param_entry));
        if (set->daemon_time == nullptr || set->param == nullptr) {
            free_PKVPs(set);
            tvqerrno = TVQE_NO_MEM;
            return 0;
        }
        set->num_params = QUEUE_NPOST80_KEYS;
    }
    int total = 12 + tvqobj::strRound(when);
    for (int k = 0; k < QUEUE_NPOST80_KEYS; k++) {
        bool isNull = false;
        std::string v = valueText(q, post80Keys[k], &isNull);
        total += 16 + tvqobj::strRound(post80Keys[k].key);
        // A key without a value adds no text length, in line with the NULL stored for it below.
        total += isNull ? 8 : 8 + tvqobj::strRound(v.c_str());
        if (set == nullptr) continue;
        param_entry &e = set->param[k];
        e.key = strdup(post80Keys[k].key);
        e.value = isNull ? nullptr : strdup(v.c_str());
        if (e.key == nullptr || (!isNull && e.value == nullptr)) {
            free_PKVPs(set);
            tvqerrno = TVQE_NO_MEM;
            return 0;
        }
    }
    if (size != nullptr) *size = total;
    return 1;
}

int convertPost80_queueParamsToPKVPs(const struct queueInfoEnt *q, PKVP *set) {
    // Fills the set without asking for its size, and takes over the result and the tvqerrno value
    // of the translation.
    return translatePost80_queueParamsToPKVPs(q, set, nullptr);
}

int xdrsize_QueueInfoReply(const struct queueInfoReply *reply) {
    if (reply == nullptr) return 0;
    // The sum is kept in a long and cut down to an int at the end. It starts with a fixed part
    // that is there even for a reply without queues.
    long total = 28;
    for (int i = 0; reply->queues != nullptr && i < reply->numQueues; i++) {
        Q *q = &reply->queues[i];
        // Texts that travel as keys, such as successExitValues, networkReq and hostPreExec, are
        // missing from this list because the key set is measured separately below. A new text
        // coded directly in an entry has to be added here.
        for (const char *s : {q->description,
                              q->runWindow,
                              q->users,
                              q->hosts,
                              q->userShares,
                              q->defaultHostSpec,
                              q->hostSpec,
                              q->dispatchWindow,
                              q->nqsQueues,
                              q->sndJobsTo,
                              q->rcvJobsFrom,
                              q->administrators,
                              q->preExec,
                              q->postExec,
                              q->requeueExitValues,
                              q->resReq,
                              q->resumeCond,
                              q->stopCond,
                              q->jobStarter,
                              q->preemption,
                              q->suspendActCmd,
                              q->resumeActCmd,
                              q->terminateActCmd,
                              q->jobWarningAction,
                              q->chkpntDir,
                              q->fairshareQueues,
                              q->defaultExtsched,
                              q->adminActionCmd,
                              q->mandatoryExtsched,
                              q->qgResReq,
                              q->cpuReq,
                              q->exclusiveCuTypeName,
                              q->resRsvLimit,
                              q->attribText,
                              q->slotPool,
                              q->serviceInstancePreemption,
                              q->queueGrp})
            total += getXdrStrlen(s);
        for (int k = 0; q->shareAccts != nullptr && k < q->numOfSAccts; k++)
            total += 72 + getXdrStrlen(q->shareAccts[k].shareAcctPath);
        // The fixed part is added for each counted factor, while the texts are added only from
        // those arrays that exist.
        for (int k = 0; k < q->numApsFactors; k++) {
            total += 68;
            if (q->apsFactors != nullptr) total += getXdrStrlen(q->apsFactors[k].name);
            if (q->apsFactorMaps != nullptr)
                total +=
                    getXdrStrlen(q->apsFactorMaps[k].factor) + getXdrStrlen(q->apsFactorMaps[k].subFactor);
            if (q->apsLongNames != nullptr)
                total +=
                    getXdrStrlen(q->apsLongNames[k].shortName) + getXdrStrlen(q->apsLongNames[k].longName);
        }
        int post = 0;
        // Passing NULL for the set asks for the size alone, so nothing has to be freed afterwards.
        if (!translatePost80_queueParamsToPKVPs(q, nullptr, &post)) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "xdrsize_postTAV80_queueInfoEnt",
                      "translatePost80_queueParamsToPKVPs");
            post = 0;
        }
        total += post + 40;
        // These parts are added for every queue whatever will be sent, since no header is
        // available here to tell. With twelve limits the closing sum is 2 * (4 + 96) + 8 + 4 + 64
        // = 276 bytes.
        total += 16 + xdrsize_queueKVP(&q->queueKvps);
        /* the 64-bit limit sets, the wide defragmentation size, the
         * forwarding delay and the version-23 key list */
        total += 2 * (4 + 8 * QUEUE_NLIMITS) + 8 + 4 + 64;
    }
    // The 8 bytes for each load index cover its two floats. Two queues with 11 indexes add 2 *
    // (1356 + 88) + 8 = 2896 bytes.
    total += (long)reply->numQueues * (1356 + 8L * reply->nIdx) + 4L * reply->numQueues;
    return total > INT_MAX ? INT_MAX : (int)total;
}

// This table is not a list of what to free: unlike heapStrings it also names queueName and
// hostSpec, which are reusable buffers in decoded entries, and gpuReq. The initialiser has to stay
// in step with QUEUE_NTEXTS.
char *queueInfoEnt::*const queueInfoTexts[QUEUE_NTEXTS] = {
    &queueInfoEnt::queueName,       &queueInfoEnt::description,
    &queueInfoEnt::users,           &queueInfoEnt::hosts,
    &queueInfoEnt::runWindow,       &queueInfoEnt::hostSpec,
    &queueInfoEnt::dispatchWindow,  &queueInfoEnt::nqsQueues,
    &queueInfoEnt::userShares,      &queueInfoEnt::defaultHostSpec,
    &queueInfoEnt::administrators,  &queueInfoEnt::preExec,
    &queueInfoEnt::postExec,        &queueInfoEnt::requeueExitValues,
    &queueInfoEnt::resReq,          &queueInfoEnt::sndJobsTo,
    &queueInfoEnt::rcvJobsFrom,     &queueInfoEnt::resumeCond,
    &queueInfoEnt::stopCond,        &queueInfoEnt::jobStarter,
    &queueInfoEnt::suspendActCmd,   &queueInfoEnt::resumeActCmd,
    &queueInfoEnt::terminateActCmd, &queueInfoEnt::preemption,
    &queueInfoEnt::chkpntDir,       &queueInfoEnt::fairshareQueues,
    &queueInfoEnt::defaultExtsched, &queueInfoEnt::mandatoryExtsched,
    &queueInfoEnt::slotPool,        &queueInfoEnt::jobWarningAction,
    &queueInfoEnt::adminActionCmd,  &queueInfoEnt::qgResReq,
    &queueInfoEnt::cpuReq,          &queueInfoEnt::serviceInstancePreemption,
    &queueInfoEnt::queueGrp,        &queueInfoEnt::exclusiveCuTypeName,
    &queueInfoEnt::resRsvLimit,     &queueInfoEnt::successExitValues,
    &queueInfoEnt::networkReq,      &queueInfoEnt::attribText,
    &queueInfoEnt::hostPreExec,     &queueInfoEnt::hostPostExec,
    &queueInfoEnt::vakReq,          &queueInfoEnt::fwdUsers,
    &queueInfoEnt::gpuReq,
};
