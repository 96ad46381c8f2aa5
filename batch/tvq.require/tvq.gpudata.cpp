/* GPU data of hosts and jobs. */
#include "batch/tvq.require/tvq.gpudata.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.require/tvq.fanout.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

int gpuLibThreaded = 0;

// Holds an XDR stream in free mode for the length of a scope. It needs no buffer, because in this
// mode the xdr routines only walk a structure and free what its pointers hold. The destructor
// closes the stream on every way out.
struct FreeXdr {
    XDR x;
    FreeXdr() { tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE); }
    ~FreeXdr() { xdr_destroy(&x); }
};

void memFail(const char *fn, const char *object) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, "calloc", object);
}

// Deep-copies n pairs into a new array. A NULL or empty source is a success that leaves 0 and
// NULL, so false means that an allocation or a string copy failed. The caller then releases the
// partial array through the count.
bool copyPairs(int *dn, struct keyVal **d, int n, const struct keyVal *s) {
    *dn = 0;
    *d = nullptr;
    if (s == nullptr || n <= 0) return true;
    if ((*d = (struct keyVal *)calloc((size_t)n, sizeof **d)) == nullptr) return false;
    // The count rises before the strings are checked, so a pair with only one of its strings
    // copied is still covered when the caller releases the array.
    for (int i = 0; i < n; i++) {
        (*d)[i].key = putstr_(s[i].key);
        (*d)[i].val = putstr_(s[i].val);
        (*dn)++;
        if ((*d)[i].key == nullptr || (*d)[i].val == nullptr) return false;
    }
    return true;
}

// Copies a job ID array. Count and pointer are reset first and the count is set last, so a failed
// malloc leaves 0 and NULL rather than a length without an array.
bool copyIds(int *dn, int64_t **d, int n, const int64_t *s) {
    *dn = 0;
    *d = nullptr;
    if (s == nullptr || n <= 0) return true;
    if ((*d = (int64_t *)malloc(sizeof(int64_t) * (size_t)n)) == nullptr) return false;
    memcpy(*d, s, sizeof(int64_t) * (size_t)n);
    *dn = n;
    return true;
}

/* Releases a GPU's contents whatever its reference count. */
void releaseContents(struct gpuData *g) {
    FreeXdr f;
    xdr_gpuData(&f.x, g, nullptr);
}

/* Drops one holder of a GPU entry, freeing it with its last holder. */
void dropRef(struct gpuData *g) {
    // A NULL slot in a task's GPU array is legal and is skipped here. For an entry with ref 2, the
    // first drop leaves 1 and keeps it, the second reaches 0, releases the contents and frees the
    // record. A fresh copy has ref 0, goes to -1 and is freed at its first drop, so an entry
    // shared by tasks needs its count set by mergeGpuData4Job first.
    if (g == nullptr) return;
    freeGPUData(g);
    if (g->ref < 1) free(g);
}

/* A host's official name, or the name itself when it does not resolve. */
std::string officialName(const char *name) {
    // The name is returned as a string of its own, so nothing points into this buffer after the
    // return. Callers that pass c_str() of the result straight into a call may do so, as the
    // temporary lives until that call ends.
    char buf[1025];
    if (ns_getHostNameByName_(name, buf, (int)sizeof buf) != nullptr) return buf;
    return name;
}

/* The NVLink mask as "1"/"0" characters, bit 0 of the first word first. */
std::string maskText(const struct nvbits *nv) {
    std::string t;
    int bits = nv->ngpus;
    // "-" stands for no mask at all, which differs from a mask whose bits are all 0.
    if (nv->mask == nullptr || nv->num_seg <= 0 || bits <= 0) return "-";
    // Each word holds 32 bits. The GPU count is capped by the words present so that the loop never
    // reads past the mask: 40 GPUs with one word give 32 characters.
    if (bits > nv->num_seg * 32) bits = nv->num_seg * 32;
    // GPU i is bit i % 32 of word i / 32, so GPU 35 is bit 3 of word 1. A first word of 2 with 4
    // GPUs gives "0100".
    for (int i = 0; i < bits; i++)
        t += (nv->mask[i / 32] >> (i % 32)) & 1 ? '1' : '0';
    return t;
}

// Accepts a whole decimal number that fits an int. *id is written only on success.
bool readGpuId(const char *text, int *id) {
    if (text == nullptr || *text == '\0') return false;
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    // Text left over after the number, as in "3x", is refused, and so is text without digits,
    // where end stays at the start. The range is checked before the cast, which could otherwise
    // turn a large number into the id of another GPU.
    if (*end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
    *id = (int)v;
    return true;
}

} // namespace

void gpuDataLock(void) {}
void gpuDataUnlock(void) {}
void setGpuLibThreadsMode(int threaded) {
    gpuLibThreaded = threaded;
}

void freeGPUData(struct gpuData *gpu) {
    if (gpu == nullptr) return;
    // Contents go only with the last holder. The record itself is left for the caller, who still
    // has to read ref to decide whether to free it; dropRef does both steps.
    if (--gpu->ref <= 0) releaseContents(gpu);
}

void freeGPUJobHostData(GPUJobHostData *host) {
    if (host == nullptr) return;
    FREEUP(host->hostname);
    for (int t = 0; host->tdata != nullptr && t < host->num_task; t++) {
        GPUTaskData *td = &host->tdata[t];
        // Each task gives up its own reference. An entry shared by two tasks is met twice here and
        // survives the first time only if its ref was 2.
        for (int g = 0; td->gdata != nullptr && g < td->ngpus; g++)
            dropRef(td->gdata[g]);
        FREEUP(td->gdata);
        td->ngpus = 0;
        freeUpKeyVal(&td->numkvs, &td->kvs);
    }
    FREEUP(host->tdata);
    host->num_task = host->ngpus = 0;
    freeUpKeyVal(&host->numkvs, &host->kvs);
}

void freeGPUJobData1(GPUJobData *job) {
    if (job == nullptr) return;
    for (int h = 0; job->hData != nullptr && h < job->num_hosts; h++)
        freeGPUJobHostData(&job->hData[h]);
    FREEUP(job->hData);
    // With the count at 0, later walks over the hosts find none, and copyGPUJobData can fill the
    // same record again.
    job->num_hosts = 0;
}

/* ---- Copies ---- */

struct gpuBasicData *dupGpuBasicData(const struct gpuBasicData *basic) {
    if (basic == nullptr) return nullptr;
    struct gpuBasicData *b = (struct gpuBasicData *)calloc(1, sizeof *b);
    if (b == nullptr) return nullptr;
    *b = *basic;
    // The structure assignment above also copied the source's pointers. They are replaced or
    // cleared before anything can fail, so the error path frees only strings that belong to the
    // copy.
    b->model = basic->model != nullptr ? strdup(basic->model) : nullptr;
    b->socketid = basic->socketid != nullptr ? strdup(basic->socketid) : nullptr;
    b->nvbits.mask = nullptr;
    b->nvbits.num_seg = 0;
    bool ok = (basic->model == nullptr || b->model != nullptr) &&
              (basic->socketid == nullptr || b->socketid != nullptr);
    if (ok && basic->nvbits.mask != nullptr && basic->nvbits.num_seg > 0) {
        size_t n = sizeof(int) * (size_t)basic->nvbits.num_seg;
        if ((b->nvbits.mask = (int *)malloc(n)) == nullptr)
            ok = false;
        else {
            memcpy(b->nvbits.mask, basic->nvbits.mask, n);
            // The segment count is set only once the mask is there, so a copy without a mask has
            // num_seg 0 and maskText shows it as "-".
            b->nvbits.num_seg = basic->nvbits.num_seg;
        }
    }
    // The mask needs no free here: its allocation is the last step that can fail, so on this path
    // it was never obtained.
    if (!ok) {
        free(b->model);
        free(b->socketid);
        free(b);
        return nullptr;
    }
    return b;
}

// Replaces the contents of dst by a deep copy. dst must be zeroed or hold valid contents, because
// they are released first, and it must not be src, whose data would be gone before it is read. On
// failure the contents are released again and the record stays with the caller.
int copyGPUData(struct gpuData *dst, const struct gpuData *src) {
    const char *fn = "copyGPUData";
    if (dst == nullptr || src == nullptr) return -1;
    releaseContents(dst);
    dst->id = src->id;
    bool ok = true;
    if (src->bdata != nullptr) ok = (dst->bdata = dupGpuBasicData(src->bdata)) != nullptr;
    if (ok && src->edata != nullptr) {
        const struct gpuExtData *se = src->edata;
        struct gpuExtData *de = (struct gpuExtData *)calloc(1, sizeof *de);
        if ((dst->edata = de) == nullptr) {
            ok = false;
        } else {
            *de = *se;
            // The three arrays still point to the source's job IDs after the assignment. They are
            // cleared together before the first copy, so that a failure in one of them cannot make
            // the release below free the source's arrays.
            de->runJobIDs = de->suspJobIDs = de->pendJobIDs = nullptr;
            ok = copyIds(&de->numRUN, &de->runJobIDs, se->numRUN, se->runJobIDs) &&
                 copyIds(&de->numSUSP, &de->suspJobIDs, se->numSUSP, se->suspJobIDs) &&
                 copyIds(&de->numPEND, &de->pendJobIDs, se->numPEND, se->pendJobIDs);
        }
    }
    if (ok) ok = copyPairs(&dst->numkvs, &dst->kvs, src->numkvs, src->kvs);
    if (!ok) {
        memFail(fn, "gpuData");
        releaseContents(dst);
        return -1;
    }
    return 0;
}

// dst is overwritten, not released, so it must be fresh or already emptied. A source without a
// host name or without tasks is refused before dst is touched.
int copyGPUJobHostData(GPUJobHostData *dst, const GPUJobHostData *src) {
    const char *fn = "copyGPUJobHostData";
    if (dst == nullptr || src == nullptr || src->hostname == nullptr || src->num_task <= 0 ||
        src->tdata == nullptr)
        return -1;
    memset(dst, 0, sizeof *dst);
    bool ok = (dst->hostname = strdup(src->hostname)) != nullptr;
    dst->ngpus = src->ngpus;
    dst->memrsv = src->memrsv;
    if (ok) ok = (dst->tdata = (GPUTaskData *)calloc((size_t)src->num_task, sizeof *dst->tdata)) != nullptr;
    for (int t = 0; ok && t < src->num_task; t++) {
        const GPUTaskData *st = &src->tdata[t];
        // The task count grows as each slot is started, so after a failure freeGPUJobHostData
        // visits just the started tasks, including the one that failed.
        GPUTaskData *dt = &dst->tdata[dst->num_task++];
        dt->taskid = st->taskid;
        if (st->gdata != nullptr && st->ngpus > 0) {
            ok = (dt->gdata = (struct gpuData **)calloc((size_t)st->ngpus, sizeof *dt->gdata)) != nullptr;
            for (int g = 0; ok && g < st->ngpus; g++) {
                // The slot is counted before the NULL test, so empty slots keep their place and
                // GPU g of the copy matches GPU g of the source. A failed entry is covered by the
                // release as well.
                dt->ngpus++;
                if (st->gdata[g] == nullptr) continue;
                ok = (dt->gdata[g] = (struct gpuData *)calloc(1, sizeof(struct gpuData))) != nullptr &&
                     copyGPUData(dt->gdata[g], st->gdata[g]) == 0;
            }
        }
        if (ok) ok = copyPairs(&dt->numkvs, &dt->kvs, st->numkvs, st->kvs);
    }
    if (ok) ok = copyPairs(&dst->numkvs, &dst->kvs, src->numkvs, src->kvs);
    if (!ok) {
        memFail(fn, "gpuJobHostData");
        freeGPUJobHostData(dst);
        return -1;
    }
    return 0;
}

// Copies a job's whole allocation. An empty source is refused before *dst is released, so the old
// allocation then survives. Later failures leave *dst allocated with no hosts, and the caller
// still owns that record. src must not be *dst, since its hosts would be released before the copy.
int copyGPUJobData(GPUJobData **dst, const GPUJobData *src) {
    if (dst == nullptr || src == nullptr || src->num_hosts <= 0 || src->hData == nullptr) return -1;
    if (*dst != nullptr) {
        gpuDataLock();
        freeGPUJobData1(*dst);
        gpuDataUnlock();
    } else if ((*dst = (GPUJobData *)calloc(1, sizeof **dst)) == nullptr) {
        memFail("copyGPUJobData", "gpuJobData");
        return -1;
    }
    GPUJobData *d = *dst;
    if ((d->hData = (GPUJobHostData *)calloc((size_t)src->num_hosts, sizeof *d->hData)) == nullptr) {
        memFail("copyGPUJobData", "hData");
        return -1;
    }
    for (int h = 0; h < src->num_hosts; h++) {
        if (copyGPUJobHostData(&d->hData[h], &src->hData[h]) < 0) {
            // Host h has already cleaned up after itself or was never filled, so only the h hosts
            // before it are released. If the third host fails, h is 2 and hosts 0 and 1 go.
            d->num_hosts = h;
            freeGPUJobData1(d);
            return -1;
        }
    }
    d->num_hosts = src->num_hosts;
    return 0;
}

// Fills dst without releasing what it held, so the caller must empty it first. Each GPU gets a
// record of its own with ref 0, and the pairs are copied last.
int copyGPUHostData(GPUHostData *dst, const GPUHostData *src) {
    if (dst == nullptr || src == nullptr || src->ngpus <= 0 || src->gpus == nullptr) return -1;
    dst->ngpus = src->ngpus;
    dst->avail_shared_ngpus = src->avail_shared_ngpus;
    dst->avail_excl_ngpus = src->avail_excl_ngpus;
    dst->alloc_jsexcl_ngpus = src->alloc_jsexcl_ngpus;
    dst->numkvs = 0;
    dst->kvs = nullptr;
    if ((dst->gpus = (struct gpuData **)calloc((size_t)src->ngpus, sizeof *dst->gpus)) == nullptr) {
        memFail("copyGPUHostData", "gdata");
        dst->ngpus = 0;
        return -1;
    }
    int n = 0;
    for (int g = 0; g < src->ngpus; g++) {
        // NULL slots are dropped and the rest move up, while ngpus keeps the source's count. A
        // source of GPU, NULL, GPU gives two entries and a NULL in the last slot, so readers must
        // test each slot.
        if (src->gpus[g] == nullptr) continue;
        struct gpuData *c = (struct gpuData *)calloc(1, sizeof *c);
        if (c == nullptr || copyGPUData(c, src->gpus[g]) < 0) {
            free(c);
            memFail("copyGPUHostData", "gpuData");
            return -1;
        }
        dst->gpus[n++] = c;
    }
    if (!copyPairs(&dst->numkvs, &dst->kvs, src->numkvs, src->kvs)) {
        memFail("copyGPUHostData", "kvs");
        freeUpKeyVal(&dst->numkvs, &dst->kvs);
        return -1;
    }
    return 0;
}

/* ---- Dump ---- */

/* The GPU lines carry no routine name: they sit under the host and task
 * lines that do. */
void dumpGPUData(const struct gpuData *gpu) {
    if (gpu == nullptr) return;
    const struct gpuBasicData *b = gpu->bdata;
    // The basic data may be absent; the id and the count are then still logged, with dashes for
    // the rest. Missing strings also become "-", because %s must not get NULL.
    if (b != nullptr)
        tq_syslog(LOG_DEBUG2,
                  "[ID:%d, REF: %d, MODEL:%s, MTOTAL:%d MB, FACTOR: %d.%d, AVAILMEM: %d KB, RSV: %d KB, "
                  "SOCKET: %s, NVLINK: %s",
                  gpu->id, gpu->ref, b->model != nullptr ? b->model : "-", b->mtotal, b->major_factor,
                  b->minor_factor, b->avail_mem, b->rsv_mem, b->socketid != nullptr ? b->socketid : "-",
                  maskText(&b->nvbits).c_str());
    else
        tq_syslog(LOG_DEBUG2,
                  "[ID:%d, REF: %d, MODEL:-, MTOTAL:- KB, FACTOR: -, AVAILMEM: - MB, RSV: - KB, NVLINK: -",
                  gpu->id, gpu->ref);
    const struct gpuExtData *e = gpu->edata;
    if (e != nullptr)
        tq_syslog(
            LOG_DEBUG2,
            "[ID:%d, REF: %d, TEMP: %d, ECC: %d, PSTATE: %d, UT: %.2f, MUT: %.2f, status: %s, error: %s]",
            gpu->id, gpu->ref, e->temp, e->ecc, e->pstate, e->ut, e->mut, e->status, e->error);
}

void dumpGPUJobHostData(const GPUJobHostData *host) {
    const char *fn = "dumpGPUJobHostData";
    if (host == nullptr) return;
    tq_syslog(LOG_DEBUG2, "%s: [Host: %s, %d GPUs, %d Tasks, %d KB memrsv]", fn,
              host->hostname != nullptr ? host->hostname : "-", host->ngpus, host->num_task, host->memrsv);
    for (int t = 0; host->tdata != nullptr && t < host->num_task; t++) {
        const GPUTaskData *td = &host->tdata[t];
        tq_syslog(LOG_DEBUG2, "%s: \t[Task %d: %d GPUs]", fn, td->taskid, td->ngpus);
        for (int g = 0; td->gdata != nullptr && g < td->ngpus; g++)
            dumpGPUData(td->gdata[g]);
    }
}

void dumpGPUJobData(const GPUJobData *job, const char *jobIdText) {
    const char *fn = "dumpGPUJobData";
    const char *id = jobIdText != nullptr ? jobIdText : "-";
    // A job without an allocation gets a single line and no end line, unlike one with a record and
    // 0 hosts.
    if (job == nullptr) {
        tq_syslog(LOG_DEBUG2, "%s: =====Job <%s> GPU ALLOC[NA]=====", fn, id);
        return;
    }
    tq_syslog(LOG_DEBUG2, "%s: =====Job <%s> GPU ALLOC[%d hosts]=====", fn, id, job->num_hosts);
    for (int h = 0; job->hData != nullptr && h < job->num_hosts; h++)
        dumpGPUJobHostData(&job->hData[h]);
    tq_syslog(LOG_DEBUG2, "%s: =====End of GPU ALLOC=====", fn);
}

/* ---- Tables by name ---- */

int add2GPUHDataTab(void *object, hTab *table) {
    if (object == nullptr || table == nullptr) return -1;
    // The object is read as if it began with a char pointer, so the host name must stay the first
    // member of any type registered here.
    const char *name = *(char **)object;
    if (name == nullptr) return -1;
    int isNew = 0;
    // Keying by the official name lets an alias and the full name of a host meet in one entry.
    // getGPUHDataFromTab converts its argument the same way, and the two must stay in step.
    hEnt *ent = h_addEnt_(table, officialName(name).c_str(), &isNew);
    if (ent == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "add2GPUHDataTab", "h_addEnt_");
        return -1;
    }
    if (!isNew) return -1;
    // The table keeps the pointer, not a copy, so the object must outlive its entry. A name
    // already present returned above, which leaves the first object in place.
    ent->hData = (int *)object;
    return 0;
}

void *getGPUHDataFromTab(const char *hostName, hTab *table) {
    if (hostName == nullptr || table == nullptr) return nullptr;
    hEnt *ent = h_getEnt_(table, officialName(hostName).c_str());
    if (ent == nullptr || ent->hData == nullptr) {
        if (LC2_ON(LC2_GPU))
            tq_syslog(LOG_DEBUG, "%s: cannot find the gpu data on host <%s>", "getGPUHDataFromTab", hostName);
        return nullptr;
    }
    return ent->hData;
}

// Uses the table as a set: only the key matters and no data is attached. Adding a job that is
// already there succeeds too, since isNew is not looked at.
int addGPUJob2HostTab(int64_t jobId, hTab *table) {
    if (jobId < 1 || table == nullptr) return -1;
    int isNew = 0;
    if (h_addEnt_(table, tvq_jobid2str(jobId), &isNew) == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "addGPUJob2HostTab", "h_addEnt_");
        return -1;
    }
    return 0;
}

int removeGPUJobFromHostTab(int64_t jobId, hTab *table) {
    if (jobId < 1 || table == nullptr) return -1;
    const char *key = tvq_jobid2str(jobId);
    hEnt *ent = h_getEnt_(table, key);
    // A job that is not in the table counts as removed, so the call can be repeated and still
    // returns 0.
    if (ent != nullptr) {
        if (LC2_ON(LC2_GPU))
            tq_syslog(LOG_DEBUG, "%s: remove job <%s> from gpu job table", "removeGPUJobFromHostTab", key);
        h_delEnt_(table, ent);
    }
    return 0;
}

/* ---- Recount and lookup ---- */

int mergeGpuData4Job(GPUJobData *job) {
    if (job == nullptr) {
        if (LC2_ON(LC2_GPU)) tq_syslog(LOG_DEBUG, "%s: gjdata is NULL. ", "mergeGpuData4Job");
        return -1;
    }
    /* Each entry counts the references to it, whatever count it came with:
     * one shared by the tasks of a host ends with their number, a copy of
     * its own with 1, so that the releases free every entry exactly once
     * however often the counts are made. */
    for (int pass = 0; pass < 2; pass++)
        for (int h = 0; job->hData != nullptr && h < job->num_hosts; h++) {
            const GPUJobHostData *hd = &job->hData[h];
            for (int t = 0; hd->tdata != nullptr && t < hd->num_task; t++) {
                const GPUTaskData *td = &hd->tdata[t];
                // Zeroing and counting need separate passes. An entry held by tasks 0 and 1 is set
                // to 0 twice, then counted to 2; in a single pass the second task would wipe the
                // first one's count and leave 1, and the first release would free an entry still
                // in use.
                for (int g = 0; td->gdata != nullptr && g < td->ngpus; g++)
                    if (td->gdata[g] != nullptr) td->gdata[g]->ref = pass == 0 ? 0 : td->gdata[g]->ref + 1;
            }
        }
    return 0;
}

char *findSockid4Gpu(const char *gpuIdText, const GPUJobData *job) {
    int id = 0;
    if (job == nullptr || job->hData == nullptr || job->num_hosts <= 0 || !readGpuId(gpuIdText, &id))
        return nullptr;
    // Ids are unique only within a host, so the search stays on the first one; the same id on
    // another host is a different GPU.
    const GPUJobHostData *hd = &job->hData[0];
    for (int t = 0; hd->tdata != nullptr && t < hd->num_task; t++) {
        const GPUTaskData *td = &hd->tdata[t];
        for (int g = 0; td->gdata != nullptr && g < td->ngpus; g++) {
            const struct gpuData *gd = td->gdata[g];
            if (gd == nullptr || gd->id != id) continue;
            // The first match decides. If it has no socket id the answer is NULL, even if another
            // task lists the same GPU with one.
            if (gd->bdata == nullptr || gd->bdata->socketid == nullptr) return nullptr;
            // The caller gets its own string and must free it; it stays valid after the job's data
            // is released.
            return strdup(gd->bdata->socketid);
        }
    }
    return nullptr;
}
