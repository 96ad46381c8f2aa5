/* Copies, merges and frees of job-side records; sending a job file. */
#include "batch/tvq.proto/tvq.copy.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.query/tvq.energy.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

// Duplicates, merges, converts and releases job records whose strings and lists live on the heap,
// and writes a job file to a descriptor. The copy routines build new storage aside and hand it
// over once it is complete, so a failed allocation discards the partial copy instead of exposing
// it. The frees walk nested lists by the counts stored beside them, which means a count has to
// match its array at the moment of the call. Converting a control record first flattens its index
// ranges into vectors, then moves these to the heap, and falls back on the old-form free if
// storage runs out.
static void freeStrings(char **list, int count) {
    if (!list) return;
    for (int i = 0; i < count; i++)
        free(list[i]);
    free(list);
}

// The previous lists of dst are freed here, so dst must start out zeroed or hold heap lists of its
// own, never pointers shared with src.
void copyJUsage(struct jRusage *dst, const struct jRusage *src) {
    if (!dst || !src) return;
    dst->mem = src->mem;
    dst->swap = src->swap;
    dst->utime = src->utime;
    dst->stime = src->stime;
    dst->nthreads = src->nthreads;

    if (src->npids > 0 && src->pidInfo) {
        // The new list is allocated before the old one is released, so when malloc fails dst keeps
        // its former list together with the count that matches it.
        struct pidInfo *p = (struct pidInfo *)malloc((size_t)src->npids * sizeof *p);
        if (p) {
            memcpy(p, src->pidInfo, (size_t)src->npids * sizeof *p);
            free(dst->pidInfo);
            dst->pidInfo = p;
            dst->npids = src->npids;
        }
    } else {
        // A source without processes empties the list in dst too; otherwise stale processes would
        // stay beside the new usage figures.
        free(dst->pidInfo);
        dst->pidInfo = nullptr;
        dst->npids = 0;
    }

    if (src->npgids > 0 && src->pgid) {
        int *g = (int *)malloc((size_t)src->npgids * sizeof *g);
        if (!g) return;
        memcpy(g, src->pgid, (size_t)src->npgids * sizeof *g);
        free(dst->pgid);
        dst->pgid = g;
        dst->npgids = src->npgids;
    } else {
        free(dst->pgid);
        dst->pgid = nullptr;
        dst->npgids = 0;
    }

    dst->power = src->power;
    copyHardwareCounters(dst->hwCounters, src->hwCounters, 1 | 2);

    if (src->KVP.numKVP >= 1 && src->KVP.array) {
        int n = src->KVP.numKVP;
        keyValue *kv = (keyValue *)calloc((size_t)n, sizeof *kv);
        if (!kv) return;
        for (int i = 0; i < n; i++) {
            kv[i].key = putstr_(src->KVP.array[i].key);
            kv[i].value = putstr_(src->KVP.array[i].value);
            if (!kv[i].key || !kv[i].value) {
                // The count i + 1 takes in the pair that has just failed, because one of its two
                // strings may have been allocated. If the third pair fails, i is 2 and three pairs
                // are released; calloc left any unset pointer null.
                KVPair partial = {i + 1, kv};
                freeKVPairs(&partial);
                return;
            }
        }
        // The old pairs go only after the whole new set exists. A source without pairs never gets
        // here, so dst then keeps the pairs it had.
        freeKVPairs(&dst->KVP);
        dst->KVP.array = kv;
        dst->KVP.numKVP = n;
    }
}

int mergeJUsage(struct jRusage *dst, const struct jRusage *src) {
    if (!dst || !src) return 0;
    // Looks each group up in the growing dst list, so repeats within src are dropped as well. With
    // 10 and 20 in dst and 20, 30, 30 in src, the result is 10, 20, 30.
    for (int i = 0; i < src->npgids && src->pgid; i++) {
        bool known = false;
        for (int j = 0; j < dst->npgids && !known; j++)
            known = dst->pgid[j] == src->pgid[i];
        if (known) continue;
        // The result goes to a temporary because a failed realloc returns null yet leaves the old
        // block allocated; dst still owns that block and its count is still right.
        int *g = (int *)realloc(dst->pgid, (size_t)(dst->npgids + 1) * sizeof *g);
        if (!g) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "mergeJUsage", "realloc");
            return -1;
        }
        dst->pgid = g;
        dst->pgid[dst->npgids++] = src->pgid[i];
    }
    for (int i = 0; i < src->npids && src->pidInfo; i++) {
        bool known = false;
        for (int j = 0; j < dst->npids && !known; j++)
            known = dst->pidInfo[j].pid == src->pidInfo[i].pid;
        if (known) continue;
        struct pidInfo *p = (struct pidInfo *)realloc(dst->pidInfo, (size_t)(dst->npids + 1) * sizeof *p);
        if (!p) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "mergeJUsage", "realloc");
            return -1;
        }
        dst->pidInfo = p;
        struct pidInfo &added = dst->pidInfo[dst->npids++];
        // realloc does not clear the added space, so the entry is zeroed first; only the process
        // and group numbers are taken from src.
        added = {};
        added.pid = src->pidInfo[i].pid;
        added.pgid = src->pidInfo[i].pgid;
    }
    // The sums come after both list merges, so the early returns above leave them untouched,
    // although entries already appended stay in dst.
    dst->mem += src->mem;
    dst->swap += src->swap;
    dst->utime += src->utime;
    dst->stime += src->stime;
    dst->nthreads += src->nthreads;
    return 0;
}

void freegRusage(int *count, GPURusage **array) {
    if (!count || !array || *count < 1) return;
    if (*array) {
        for (int i = 0; i < *count; i++) {
            GPURusage &g = (*array)[i];
            free(g.hostname);
            for (int k = 0; k < g.numkvs && g.kvs; k++) {
                free(g.kvs[k].key);
                free(g.kvs[k].value);
            }
            free(g.kvs);
        }
        free(*array);
    }
    *array = nullptr;
    *count = 0;
}

void freeAllocHostInfo(allocHostInfo **list) {
    if (!list || !*list) return;
    freeStrings((*list)->hosts, (*list)->num);
    free((*list)->slots);
    free(*list);
    *list = nullptr;
}

// Whatever *dst pointed to is overwritten without being freed, so a caller that still owns an old
// list must release it first.
void copyAllocHostInfo(allocHostInfo **dst, const allocHostInfo *src) {
    if (!dst || !src) return;
    *dst = nullptr;
    if (src->num <= 0) return;
    allocHostInfo *copy = (allocHostInfo *)calloc(1, sizeof *copy);
    if (copy) {
        copy->hosts = (char **)calloc((size_t)src->num, sizeof(char *));
        copy->slots = (int *)calloc((size_t)src->num, sizeof(int));
    }
    bool ok = copy && copy->hosts && copy->slots;
    for (int i = 0; ok && i < src->num; i++) {
        copy->hosts[i] = putstr_(src->hosts ? src->hosts[i] : nullptr);
        // The count follows the loop so that the cleanup below visits just the entries tried so
        // far. If the third of five names fails, num is 3 and the null third pointer is harmless
        // to free.
        copy->num = i + 1;
        ok = copy->hosts[i] != nullptr;
        if (src->slots) copy->slots[i] = src->slots[i];
    }
    if (!ok) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyAllocHostInfo", "calloc");
        freeAllocHostInfo(&copy);
        return;
    }
    *dst = copy;
}

/* Copies the three strings of each entry; false when one cannot be had
 * (the entries copied so far keep theirs). */
static bool copyStinStrings(struct stinfile *to, const struct stinfile *from, int count) {
    for (int i = 0; i < count; i++) {
        to[i].host = putstr_(from[i].host);
        to[i].name = putstr_(from[i].name);
        to[i].hash = putstr_(from[i].hash);
        if (!to[i].host || !to[i].name || !to[i].hash) return false;
    }
    return true;
}

// Works on half-filled lists as long as the unset string pointers are null, which both copy
// routines arrange before they copy any string.
static void freeStinfiles(struct stinfile *list, int count) {
    for (int i = 0; list && i < count; i++) {
        free(list[i].host);
        free(list[i].name);
        free(list[i].hash);
    }
    free(list);
}

// Unlike copyStageinFile, this leaves *dst alone on failure, so the caller has to check the return
// value before using it.
int copyJobStinFile(struct stinfile **dst, const struct stinfile *src, int count) {
    if (!dst || !src || count < 0) return -1;
    if (count == 0) return 0;
    struct stinfile *copy = (struct stinfile *)calloc((size_t)count, sizeof *copy);
    if (!copy) return -1;
    for (int i = 0; i < count; i++) {
        copy[i].options = src[i].options;
        copy[i].size = src[i].size;
        copy[i].modifyTime = src[i].modifyTime;
    }
    if (!copyStinStrings(copy, src, count)) {
        freeStinfiles(copy, count);
        return -1;
    }
    *dst = copy;
    return count;
}

void copyStageinFile(struct stinfile **dst, const struct stinfile *src, int count) {
    if (!dst || !src) return;
    *dst = nullptr;
    if (count <= 0) return;
    struct stinfile *copy = (struct stinfile *)calloc((size_t)count, sizeof *copy);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyStinFile", "calloc");
        return;
    }
    for (int i = 0; i < count; i++) {
        copy[i] = src[i];
        // The structure assignment above has just copied the pointers of src. They must be cleared
        // before any string is copied, or a failure would make freeStinfiles release strings that
        // src still owns.
        copy[i].host = copy[i].name = copy[i].hash = nullptr;
    }
    if (!copyStinStrings(copy, src, count)) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyStinFile", "putstr_");
        freeStinfiles(copy, count);
        return;
    }
    *dst = copy;
}

void freePendingReasonInfo(struct pendingReasonInfo *info) {
    if (!info) return;
    if (info->numRefEntries > 0 && info->refEntries) {
        for (int i = 0; i < info->numRefEntries; i++)
            free(info->refEntries[i].refs);
    }
    free(info->refEntries);
    free(info->reasonMsg);
    free(info);
}

void freeQgInfo(struct qgInfo *info) {
    if (!info) return;
    freeStrings(info->hosts, info->numHosts);
    freeStrings(info->actions, info->numActions);
    free(info->requestId);
    free(info);
}

int freeJobArrayID(struct jobArrayID *id) {
    if (!id) return -1;
    id->baseID = 0;
    id->arrayIndex.indexRangeCnt = 0;
    FREEUP(id->arrayIndex.indexRangeStart);
    FREEUP(id->arrayIndex.indexRangeEnd);
    FREEUP(id->arrayIndex.indexRangeStep);
    return 0;
}

// Frees the array as well as what its elements hold, so ids must be the start of a heap block and
// not a pointer into one.
static void freeJobArrayIDs(struct jobArrayID *ids, int count) {
    for (int i = 0; ids && i < count; i++)
        freeJobArrayID(&ids[i]);
    free(ids);
}

int freeRmtJobCtrlRecord2(struct rmtJobCtrlRecord2 *record) {
    if (!record) return -1;
    FREEUP(record->rmtCluster);
    FREEUP(record->rmtJobCtrlId);
    freeJobArrayIDs(record->succJobIdArray, record->numSuccJobId);
    freeJobArrayIDs(record->failJobIdArray, record->numFailJobId);
    // freeJobArrayIDs gets the pointers by value and cannot clear them in the record; setting them
    // null here keeps a repeated free harmless.
    record->succJobIdArray = record->failJobIdArray = nullptr;
    FREEUP(record->failReason);
    // The counts are reset last because the calls above need them to walk the two arrays.
    record->numSuccJobId = record->numFailJobId = 0;
    return 0;
}

int freeRmtJobCtrlRecord(struct rmtJobCtrlRecord *record) {
    if (!record) return 0;
    FREEUP(record->rmtCluster);
    FREEUP(record->rmtJobCtrlId);
    FREEUP(record->succJobIdArray);
    FREEUP(record->failJobIdArray);
    FREEUP(record->failReason);
    record->numSuccJobId = record->numFailJobId = 0;
    return 0;
}

/* Expands job array IDs into 64-bit job IDs, with each ID's entry number
 * beside it.  False when the list would pass the cap or storage runs out. */
static bool expandJobArrayIDs(const struct jobArrayID *ids, int count, std::vector<int64_t> &out,
                              std::vector<int> &entryOf) {
    try {
        for (int e = 0; ids && e < count; e++) {
            const struct jobArrayIndex &ix = ids[e].arrayIndex;
            for (int r = 0; r < ix.indexRangeCnt; r++) {
                // An entry that lacks one of its three range arrays adds no IDs, and the expansion
                // goes on with the next entry.
                if (!ix.indexRangeStart || !ix.indexRangeEnd || !ix.indexRangeStep) break;
                // The bounds are widened to 64 bits so that adding the step cannot overflow when
                // the end lies near the largest int. A range of 1 to 10 with step 4 gives 1, 5 and
                // 9; a start above the end gives nothing.
                int64_t start = ix.indexRangeStart[r], end = ix.indexRangeEnd[r];
                /* A step below 1 would never reach the end. */
                int64_t step = ix.indexRangeStep[r] < 1 ? 1 : ix.indexRangeStep[r];
                for (int64_t i = start; i <= end; i += step) {
                    // Tested before each append, so a list of exactly 4194304 IDs is accepted and
                    // one more is refused. This also bounds the time and memory a single huge
                    // range can take.
                    if (out.size() >= TVQ_RMTCTRL_MAX_JOBIDS) return false;
                    int64_t id;
                    jobId32To64(&id, ids[e].baseID, (int)i);
                    out.push_back(id);
                    // Appended in step with out, so position k in both vectors describes the same
                    // job.
                    entryOf.push_back(e);
                }
            }
        }
    } catch (...) {
        // Growing a vector may throw when memory runs out; the exception ends here and reaches the
        // caller as an ordinary failure.
        return false;
    }
    return true;
}

// Null means either an empty list or a failed malloc, so callers must check whether ids is empty
// to tell the two apart.
static int64_t *heapIds(const std::vector<int64_t> &ids) {
    if (ids.empty()) return nullptr;
    int64_t *p = (int64_t *)malloc(ids.size() * sizeof(int64_t));
    if (p) memcpy(p, ids.data(), ids.size() * sizeof(int64_t));
    return p;
}

// The former contents of old are overwritten, not freed; release them beforehand if it owns any.
int covertNewrmtJobCtrlRecord2Old(struct rmtJobCtrlRecord *old, const struct rmtJobCtrlRecord2 *record) {
    if (!old || !record) return -1;
    *old = {};
    std::vector<int64_t> succ, fail;
    std::vector<int> succEntry, failEntry;
    if (!expandJobArrayIDs(record->succJobIdArray, record->numSuccJobId, succ, succEntry) ||
        !expandJobArrayIDs(record->failJobIdArray, record->numFailJobId, fail, failEntry)) {
        tq_syslog(LOG_ERR, "%s: too many job IDs or no memory.", "covertNewrmtJobCtrlRecord2Old");
        return -1;
    }
    old->rmtCluster = putstr_(record->rmtCluster);
    old->rmtJobCtrlId = putstr_(record->rmtJobCtrlId);
    old->succJobIdArray = heapIds(succ);
    old->failJobIdArray = heapIds(fail);
    // Zero-filled, so every reason reads 0 when the record brings no reason list. When it does,
    // entry 0 with two jobs and entry 1 with one give reasons r0, r0, r1.
    if (!fail.empty()) old->failReason = (int *)calloc(fail.size(), sizeof(int));
    if (!old->rmtCluster || !old->rmtJobCtrlId || (!succ.empty() && !old->succJobIdArray) ||
        (!fail.empty() && (!old->failJobIdArray || !old->failReason))) {
        freeRmtJobCtrlRecord(old);
        return -1;
    }
    // The casts cannot lose anything, since the expansion cap keeps both sizes far below the int
    // limit.
    old->numSuccJobId = (int)succ.size();
    old->numFailJobId = (int)fail.size();
    /* Every job of a failed entry failed for that entry's reason. */
    if (record->failReason)
        for (size_t i = 0; i < fail.size(); i++)
            old->failReason[i] = record->failReason[failEntry[i]];
    return 0;
}

void freeHclosureLockIDsReq(struct hclosureLockIDsReq *req) {
    if (!req) return;
    freeStrings(req->hostList, req->numHosts);
    req->hostList = nullptr;
    req->numHosts = 0;
    FREEUP(req->lockIDs);
    FREEUP(req->message);
}

void freeHclosureLockIDsReply(struct hclosureLockIDsReply *reply) {
    if (!reply) return;
    freeStrings(reply->succHosts, reply->numsucc);
    freeStrings(reply->failHosts, reply->numfail);
    // freeStrings has released the arrays but cannot reset the record's pointers, so they are
    // cleared here along with the counts.
    reply->succHosts = reply->failHosts = nullptr;
    reply->numsucc = reply->numfail = 0;
    FREEUP(reply->failReasons);
}

void freeSubmitTranJob(struct submitTranJob *job) {
    if (!job) return;
    for (char *&t : job->texts)
        FREEUP(t);
    if (struct tranJobEnv *e = job->envList) {
        for (int i = 0; e->env && i < e->numEnv; i++) {
            FREEUP(e->env[i].key);
            FREEUP(e->env[i].value);
        }
        FREEUP(e->env);
        // The list record goes last, because e points at the same storage and is read until its
        // pairs and array have been released.
        FREEUP(job->envList);
    }
}

int sndJobFile_(int s, const struct lenData *jf) {
    // Checked before anything is written, so a bad argument leaves the connection untouched.
    if (!jf || jf->len < 0 || (jf->len > 0 && !jf->data)) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    // A length of 300 goes out as the bytes 00 00 01 2C. An empty file is sent as four zero bytes
    // with nothing after them.
    uint32_t be = htonl((uint32_t)jf->len);
    if (b_write_fix(s, (const char *)&be, sizeof be) != (int)sizeof be) {
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    // By now the peer may have the length, so a failure here leaves the stream in the middle of a
    // message.
    if (jf->len > 0 && b_write_fix(s, jf->data, (unsigned)jf->len) != jf->len) {
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    return 0;
}
