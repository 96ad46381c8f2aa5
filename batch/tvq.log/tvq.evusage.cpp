/* Usage field groups of the finish and status records (see
 * tvq.evusage.int.h). */
#include "batch/tvq.log/tvq.evusage.int.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.proto/tvq.error.h"

namespace tvqlog {

namespace {

// The field names that go with a parse failure, in one string. The space that ends the first
// literal matters: adjacent literals are joined, and without it nswap and inblock would run
// together.
const char *const kRusageNames =
    "tavRusage 19 fields: utime stime maxrss ixrss ismrss idrss isrss minflt majflt nswap "
    "inblock oublock ioch msgsnd msgrcv nsignals nvcsw nivcsw exutime";

} // namespace

// The cursor moves past the group only when all fields were parsed. On a short group the count of
// parsed fields is passed on as the failing position, so 7 parsed fields give failAt(7); a
// negative result counts as 0.
bool tavUsage(Body &b, struct tavRusage *ru) {
    int cc = 0;
    int n = str2tavRu(b.rest(), ru, &cc);
    if (n < TAV_RUSAGE_NFIELDS) return b.failAt(n < 0 ? 0 : n, kRusageNames);
    b.skip((size_t)cc);
    return true;
}

void putTavUsage(Out &o, const struct tavRusage *ru) {
    // Nothing more is written once an earlier field has failed, so the first error stands.
    if (o.err() == 0 && tavRu2Str(o.file(), ru) < 0) o.sub(TVQE_SYS_CALL);
}

// Grows the array by one slot and counts the entry only when key and value are both stored: with
// num_params at 2, it makes room for 3, fills index 2, then sets the count to 3. False means that
// storage ran out.
bool addParam(PKVP *p, const char *key, const std::string &value, int flags) {
    void *grown = realloc(p->param, (size_t)(p->num_params + 1) * sizeof *p->param);
    if (grown == nullptr) return false;
    // Stored at once, because realloc may have moved the block and the old pointer is then dead,
    // even if a later step fails.
    p->param = static_cast<struct param_entry *>(grown);
    struct param_entry *e = &p->param[p->num_params];
    *e = {};
    e->flags = flags;
    e->key = strdup(key);
    if (e->key == nullptr || dupText(&e->value, value) != 0) {
        free(e->key);
        e->key = nullptr;
        return false;
    }
    p->num_params++;
    return true;
}

bool plainHostName(const char *h) {
    if (h == nullptr || *h == '\0' || strlen(h) > kHostNameMax) return false;
    // The cast is needed because isspace is undefined for negative char values.
    for (const char *p = h; *p != '\0'; p++)
        if (isspace((unsigned char)*p) || *p == '"') return false;
    return true;
}

// Copies the value of the first pair alone to the first host of the same name. Having nothing to
// copy, or no such host, is no error; false means addParam ran out of memory.
bool noteGpuUsage(int numHosts, struct hRusage *hosts, const GPURusage *g, int flags) {
    if (g->numkvs < 1 || g->kvs == nullptr || g->kvs[0].value == nullptr || g->hostname == nullptr)
        return true;
    for (int i = 0; hosts != nullptr && i < numHosts; i++)
        if (hosts[i].hostName != nullptr && strcmp(hosts[i].hostName, g->hostname) == 0)
            return addParam(&hosts[i].pkvps, HOST_GPU_USAGE, g->kvs[0].value, flags);
    return true;
}

bool gpuList(Body &b, int n, int *num, GPURusage **list, int numHosts, struct hRusage *hosts, int flags) {
    if (!b.array(list, n)) return false;
    for (int i = 0; i < n; i++) {
        GPURusage *g = &(*list)[i];
        // The count is raised once the host name is in and before the pairs are parsed, so
        // freeGpuList also reaches an entry whose pairs failed halfway.
        if (!b.dup(&g->hostname, "GPURusage hostname")) return false;
        *num = i + 1;
        int pairs;
        if (!b.count(&pairs, " gRusage->numkvs", 2 * kMinString) ||
            !pairList(b, pairs, &g->numkvs, &g->kvs, "GPURusage key", "GPURusage value"))
            return false;
        if (!noteGpuUsage(numHosts, hosts, g, flags)) return b.fail(TVQE_NO_MEM);
    }
    return true;
}

void putGpuList(Out &o, int num, const GPURusage *list) {
    // A null list goes out as an empty one, keeping the count in step with the entries that
    // follow.
    int n = list != nullptr && num > 0 ? num : 0;
    o.i32(n);
    for (int i = 0; i < n; i++) {
        o.str(list[i].hostname);
        putPairs(o, list[i].kvs != nullptr ? list[i].numkvs : 0, list[i].kvs);
    }
}

void freeGpuList(int *num, GPURusage **list) {
    if (*list != nullptr)
        for (int i = 0; i < *num; i++) {
            free((*list)[i].hostname);
            freePairs(&(*list)[i].numkvs, &(*list)[i].kvs);
        }
    free(*list);
    *list = nullptr;
    *num = 0;
}

void copyHostUsage(DeepCopy &c, struct hRusage **dst, int *num, const struct hRusage *src, int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    *dst = static_cast<struct hRusage *>(calloc((size_t)srcNum, sizeof **dst));
    if (*dst == nullptr) {
        c.ok = false;
        return;
    }
    *num = srcNum;
    for (int i = 0; i < srcNum; i++) {
        const struct hRusage *sh = &src[i];
        struct hRusage *dh = &(*dst)[i];
        *dh = *sh;
        // The assignment above also copied the source's parameter pointer. Without this reset,
        // addParam would realloc the source's own array.
        dh->pkvps = {};
        c.str(&dh->hostName, sh->hostName);
        c.str(&dh->pkvps.daemon_time, sh->pkvps.daemon_time);
        for (int k = 0; sh->pkvps.param != nullptr && k < sh->pkvps.num_params; k++) {
            const struct param_entry *e = &sh->pkvps.param[k];
            // Null texts become empty ones, since a std::string cannot be built from null. A
            // failure is noted in c.ok and the loop goes on, so the caller must check c.ok at the
            // end.
            if (!addParam(&dh->pkvps, e->key ? e->key : "", e->value ? e->value : "", e->flags)) c.ok = false;
        }
    }
}

void copyGpuList(DeepCopy &c, GPURusage **dst, int *num, const GPURusage *src, int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    *dst = static_cast<GPURusage *>(calloc((size_t)srcNum, sizeof(GPURusage)));
    if (*dst == nullptr) {
        c.ok = false;
        return;
    }
    *num = srcNum;
    // The count is already set to srcNum here, and calloc zeroed the entries, so a copy that fails
    // midway still has null pointers in the entries not yet reached.
    for (int i = 0; i < srcNum; i++) {
        c.str(&(*dst)[i].hostname, src[i].hostname);
        c.pairs(&(*dst)[i].kvs, &(*dst)[i].numkvs, src[i].kvs, src[i].numkvs);
    }
}

} // namespace tvqlog
