/* Persistent GPU allocation strings, the JOB_GPU_ALLOC message and the MPS
 * texts. */
#include "batch/tvq.require/tvq.gpualloc.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.jobquery.h"

// The position of each word is its index in a persist array, and the word itself is the key that
// encodeGPULogMessage writes and decodeGPULogMessage compares with. Reordering or rewording an
// entry makes messages already stored decode wrongly or not at all.
const char *const gpuAllocHeader[GPU_PERSIST_NUM] = {"GPU_ALLOC", "GPU_MODELS", "GPU_FACTORS", "GPU_SOCKETS",
                                                     "GPU_NVLINK"};

namespace {

// Logs and nothing more. Callers pair it with their own return, often as "return allocFail(...),
// false".
void allocFail(const char *fn, const char *call, const char *object) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, call, object);
}

/* The whole text as a decimal int. */
bool readInt(const char *text, int *out) {
    // The empty text needs its own test: strtol would stop at once on the terminator and give 0,
    // which the check on *end below would accept.
    if (text == nullptr || *text == '\0') return false;
    char *end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 10);
    // ERANGE covers what overflows a long. The explicit bounds are needed where long is wider than
    // int, as a value such as 3000000000 would otherwise be cut by the cast.
    if (*end != '\0' || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L) return false;
    *out = (int)v;
    return true;
}

/* The decimal int at the start of the text. */
bool readLeadingInt(const char *text, int *out) {
    if (text == nullptr) return false;
    char *end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 10);
    // Whatever follows the digits is ignored, so "4096" and "4096:" both give 4096. buildStrings
    // writes the second form when it adds a cluster name. A text with no digits leaves end at text
    // and fails.
    if (end == text || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L) return false;
    *out = (int)v;
    return true;
}

/* The split arrays of one parseGPUAllocSegment call. */
struct Segments {
    char **prefix = nullptr;
    char **content = nullptr;
    int n = 0;
    // Only the two pointer arrays are owned. The strings they point to lie inside the text that
    // was split, so that text must outlive this object. The destructor also runs on early returns
    // and on bad_alloc, which is why the readers need no cleanup of their own.
    ~Segments() {
        free(prefix);
        free(content);
    }
    // Call it once per object: parseGPUAllocSegment overwrites both pointers without freeing what
    // they held. An empty text succeeds with n at 0 and null arrays, so callers check n before
    // they touch element 0.
    bool split(char *text, int level) {
        return parseGPUAllocSegment(text, &prefix, &content, &n, level) == 0;
    }
};

/* The written id of a GPU: ids at or above the host's NVIDIA count are
 * numbered from 0 after the NVIDIA ones. */
int writtenId(int id, int nvidiaCnt) {
    // With a count of 4, id 3 stays 3 and id 5 becomes 1. A count of 0 turns the renumbering off.
    return nvidiaCnt > 0 && id >= nvidiaCnt ? id - nvidiaCnt : id;
}

// A missing key and a value that is not a whole number both give 0, which makes writtenId leave
// the ids as they are.
int hostNvidiaCount(const GPUJobHostData *hd) {
    for (int i = 0; hd->kvs != nullptr && i < hd->numkvs; i++)
        if (hd->kvs[i].key != nullptr && strcmp(hd->kvs[i].key, GPU_HOST_NVIDIA_CNT) == 0) {
            int n = 0;
            return readInt(hd->kvs[i].val, &n) ? n : 0;
        }
    return 0;
}

// One character per GPU, lowest bit of the first word first: ngpus 4 with a first word of 5 gives
// "1010". The length is capped at the bits that num_seg words hold, so the loop stays inside the
// mask. readNvlink does the reverse.
std::string maskText(const struct nvbits *nv) {
    std::string t;
    int bits = nv->ngpus;
    if (bits > nv->num_seg * 32) bits = nv->num_seg * 32;
    for (int i = 0; i < bits; i++)
        t += (nv->mask[i / 32] >> (i % 32)) & 1 ? '1' : '0';
    return t;
}

/* GPUs by key (strings 1 to 3) or by host (string 4), in the order met. */
struct KeyTable {
    struct HostSlot {
        int host;
        std::vector<std::string> items;
    };
    // The vector keeps the order in which keys were first met and the map finds a key's place in
    // it. The map stores an index and not a pointer because the vector moves its elements when it
    // grows.
    std::vector<std::pair<std::string, std::vector<HostSlot>>> keys;
    std::map<std::string, size_t> at;

    void add(const std::string &key, int host, const std::string &item) {
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.emplace(key, keys.size()).first;
            keys.push_back({key, {}});
        }
        auto &slots = keys[it->second].second;
        // Only the last slot is compared, so the items of one host share a slot only if they
        // arrive together. buildStrings goes through the hosts one after another and so meets
        // this.
        if (slots.empty() || slots.back().host != host) slots.push_back({host, {}});
        slots.back().items.push_back(item);
    }
    static std::string hosts(const std::vector<HostSlot> &slots) {
        std::string s;
        for (const HostSlot &h : slots) {
            s += std::to_string(h.host) + "[";
            for (size_t i = 0; i < h.items.size(); i++)
                s += (i > 0 ? "," : "") + h.items[i];
            s += "]";
        }
        return s;
    }
    // Two GPUs of host 0 and one of host 1 under the key "M-16" give "M-16{0[0,1]1[0]}". The
    // number before each bracket is the host's index in string 0, not its name.
    std::string keyed() const {
        std::string s;
        for (const auto &k : keys)
            s += k.first + "{" + hosts(k.second) + "}";
        return s;
    }
};

// Builds string 0 directly and collects the other four in tables during the same walk. Host h1
// with memrsv 1024 and task 1 on GPUs 0 and 1 gives "h1{1024[1:0,1]}"; if both GPUs are model M
// with mtotal 16, the models string is "M-16{0[0,1]}". On false the contents of out and present
// are not to be used.
bool buildStrings(std::string out[GPU_PERSIST_NUM], bool present[GPU_PERSIST_NUM], const GPUJobData *job,
                  int mode, const char *cluster) {
    const char *fn = "generateGPUPersistAllocString";
    KeyTable models, factors, sockets, nvlink;
    std::set<std::string> hostsWithMask;
    std::string &s0 = out[GPU_PERSIST_ALLOC];
    char *buf = nullptr;
    int cap = 0;
    bool ok = true;
    // After the first failure further calls do nothing, and the loops test ok to stop early, so no
    // text is added after a gap.
    auto put = [&](const std::string &t) {
        if (ok && addGPUPersistAllocString(&buf, &cap, t.c_str(), (int)t.size(), fn) < 0) ok = false;
    };
    /* The caller answers for storage that runs out; the text built so far
     * is released on the way. */
    try {
        for (int h = 0; ok && job->hData != nullptr && h < job->num_hosts; h++) {
            const GPUJobHostData *hd = &job->hData[h];
            const char *name = hd->hostname != nullptr ? hd->hostname : "";
            int cnt = hostNvidiaCount(hd);
            // A name that already holds an '@' is not given a second cluster. This form puts a ':'
            // after memrsv, which readLeadingInt skips on the way back.
            if (cluster != nullptr && strchr(name, '@') == nullptr)
                put(std::string(name) + "@" + cluster + "{" + std::to_string(hd->memrsv) + ":");
            else
                put(std::string(name) + "{" + std::to_string(hd->memrsv));
            // Kept per host, because the same id on another host is another GPU.
            std::set<int> seen;
            for (int t = 0; ok && hd->tdata != nullptr && t < hd->num_task; t++) {
                const GPUTaskData *td = &hd->tdata[t];
                std::string task = "[" + std::to_string(td->taskid) + ":";
                bool first = true;
                for (int g = 0; td->gdata != nullptr && g < td->ngpus; g++) {
                    const struct gpuData *gd = td->gdata[g];
                    if (gd == nullptr) continue;
                    int id = writtenId(gd->id, cnt);
                    task += (first ? "" : ",") + std::to_string(id);
                    first = false;
                    // A GPU shared by several tasks is listed under each task in string 0 but only
                    // once in strings 1 to 4. Mode 1 wants string 0 alone, so it stops here and
                    // never needs the basic data.
                    if (mode == 1 || !seen.insert(id).second) continue;
                    const struct gpuBasicData *b = gd->bdata;
                    if (b == nullptr) {
                        tq_syslog(LOG_ERR, "%s: GPU <%d> on host <%s> has no basic data.", fn, id, name);
                        free(buf);
                        return false;
                    }
                    std::string sid = std::to_string(id);
                    models.add(std::string(b->model != nullptr ? b->model : "") + "-" +
                                   std::to_string(b->mtotal),
                               h, sid);
                    // A major factor of 0 counts as not set and is left out, as is a null socket
                    // id below. When read back, those fields keep their zero or null.
                    if (b->major_factor != 0)
                        factors.add(std::to_string(b->major_factor) + "." + std::to_string(b->minor_factor),
                                    h, sid);
                    if (b->socketid != nullptr) sockets.add(b->socketid, h, sid);
                    bool hasMask = b->nvbits.mask != nullptr && b->nvbits.num_seg > 0 && b->nvbits.ngpus > 0;
                    // GPUs without a mask are recorded too, as a bare id, because at this point it
                    // is not known whether another GPU of the host has one. Whether the host is
                    // written at all is decided after the walk.
                    nvlink.add(std::to_string(h), h, hasMask ? sid + "#" + maskText(&b->nvbits) : sid);
                    if (hasMask) hostsWithMask.insert(std::to_string(h));
                }
                put(task + "]");
            }
            put("}");
        }
        if (ok && buf != nullptr) s0 = buf;
    } catch (const std::bad_alloc &) {
        // The buffer comes from realloc and nothing frees it by itself, so it is released before
        // the exception goes on to generateGPUPersistAllocString.
        free(buf);
        throw;
    }
    free(buf);
    if (!ok) return false;
    present[GPU_PERSIST_ALLOC] = true;
    if (mode == 1) return true;
    // The order of the tables must match the consecutive indexes from GPU_PERSIST_MODELS on. An
    // empty table leaves its string absent and not empty.
    const KeyTable *tabs[] = {&models, &factors, &sockets};
    for (int i = 0; i < 3; i++)
        if (!tabs[i]->keys.empty()) {
            out[GPU_PERSIST_MODELS + i] = tabs[i]->keyed();
            present[GPU_PERSIST_MODELS + i] = true;
        }
    // A host appears only if at least one of its GPUs has a mask; then all its GPUs with basic
    // data recorded above are listed, for example "0[0#01,1#10]".
    for (const auto &k : nvlink.keys)
        if (hostsWithMask.count(k.first) != 0) {
            out[GPU_PERSIST_NVLINK] += KeyTable::hosts(k.second);
            present[GPU_PERSIST_NVLINK] = true;
        }
    return true;
}

/* The GPU entries of one read, by "id@host index". */
using GpuIndex = std::map<std::string, struct gpuData *>;

// The host index is part of the key because ids repeat from host to host: GPU 0 of host 2 is
// "0@2".
std::string gpuKey(int id, int host) {
    return std::to_string(id) + "@" + std::to_string(host);
}

// Takes one host apart in two steps. For "4096[1:0,1][2:0]" the level 2 split gives the prefix
// "4096" with content "1:0,1", then an empty prefix with "2:0"; the level 3 split of "1:0,1" gives
// the prefix "1" with "0", then "1" with no prefix. Tasks 1 and 2 then share one gpuData for GPU
// 0.
bool readHost(char *prefix, char *content, int index, GPUJobHostData *hd, GpuIndex &gpus) {
    const char *fn = "parseGPUPersistAllocString";
    if (prefix == nullptr || content == nullptr) return false;
    if ((hd->hostname = strdup(prefix)) == nullptr) return allocFail(fn, "strdup", "hostname"), false;
    Segments tasks;
    if (!tasks.split(content, 2)) return false;
    if (tasks.n == 1 && tasks.prefix[0] == nullptr) /* a host without tasks */
        return readLeadingInt(tasks.content[0], &hd->memrsv);
    // The reserved memory stands before the first bracket, so the split leaves it as the prefix of
    // the first task.
    if (tasks.n == 0 || !readLeadingInt(tasks.prefix[0], &hd->memrsv)) return false;
    if ((hd->tdata = (GPUTaskData *)calloc((size_t)tasks.n, sizeof *hd->tdata)) == nullptr)
        return allocFail(fn, "calloc", "tdata"), false;
    for (int t = 0; t < tasks.n; t++) {
        // The count goes up before the task is filled, so a task that fails half way is already
        // covered when parseGPUPersistAllocString releases the job.
        GPUTaskData *td = &hd->tdata[hd->num_task++];
        // A null prefix means the segment had no '[', as in loose text after the last task. A
        // proper later task has an empty prefix, not a null one.
        if (tasks.prefix[t] == nullptr) return false;
        Segments ids;
        if (!ids.split(tasks.content[t], 3) || ids.n == 0 || ids.prefix[0] == nullptr ||
            !readInt(ids.prefix[0], &td->taskid))
            return false;
        if ((td->gdata = (struct gpuData **)calloc((size_t)ids.n, sizeof *td->gdata)) == nullptr)
            return allocFail(fn, "calloc", "gdata"), false;
        for (int g = 0; g < ids.n; g++) {
            int id = 0;
            if (ids.content[g][0] == '\0' && ids.n == 1) break; /* a task without GPUs */
            // Only the first item may carry a ':' since that is where the task id stands.
            if ((g > 0 && ids.prefix[g] != nullptr) || !readInt(ids.content[g], &id)) return false;
            // The reference lets the new entry go straight into the index. The index does not own
            // it: the task's gdata slot filled below is how the job reaches it for release.
            struct gpuData *&gd = gpus[gpuKey(id, index)];
            if (gd == nullptr) {
                if ((gd = (struct gpuData *)calloc(1, sizeof *gd)) == nullptr)
                    return allocFail(fn, "calloc", "gpuData"), false;
                gd->id = id;
                // Counts distinct GPUs of the host, while ref counts the task slots that point to
                // one. GPU 0 used by two tasks adds 1 here and ends with ref 2.
                hd->ngpus++;
            }
            gd->ref++;
            td->gdata[td->ngpus++] = gd;
        }
    }
    return true;
}

/* The entry of a GPU named in strings 1 to 4, its basic data made. */
struct gpuBasicData *basicOf(GpuIndex &gpus, const char *idText, int host) {
    // Strings 1 to 4 can only describe GPUs that string 0 has named; any other id gives null, and
    // the callers treat that as a malformed text. The basic data is made at the first mention and
    // shared by the later strings, so a GPU named in none of them keeps a null bdata.
    int id = 0;
    if (!readInt(idText, &id)) return nullptr;
    auto it = gpus.find(gpuKey(id, host));
    if (it == gpus.end()) return nullptr;
    struct gpuData *gd = it->second;
    if (gd->bdata == nullptr) gd->bdata = (struct gpuBasicData *)calloc(1, sizeof *gd->bdata);
    return gd->bdata;
}

// Reads "key{host[id,id]}" with one split per nesting level and stores the key in every GPU
// listed. which picks the fields the key goes to. With selected at 0 or above, the entries of
// other hosts are skipped, since their GPUs were not put into the index.
bool readKeyed(char *text, int which, int selected, GpuIndex &gpus) {
    Segments keys;
    if (!keys.split(text, 1)) return false;
    for (int k = 0; k < keys.n; k++) {
        if (keys.prefix[k] == nullptr) return false;
        std::string key = keys.prefix[k];
        Segments hosts;
        if (!hosts.split(keys.content[k], 2)) return false;
        for (int h = 0; h < hosts.n; h++) {
            int host = 0;
            if (hosts.prefix[h] == nullptr || !readInt(hosts.prefix[h], &host)) return false;
            if (selected >= 0 && host != selected) continue;
            Segments ids;
            if (!ids.split(hosts.content[h], 3)) return false;
            for (int g = 0; g < ids.n; g++) {
                struct gpuBasicData *b =
                    ids.prefix[g] == nullptr ? basicOf(gpus, ids.content[g], host) : nullptr;
                if (b == nullptr) return false;
                // The two parse functions cut the key in place at the dash or dot, so each GPU
                // needs a fresh copy. The model they return points into that copy and is
                // duplicated before the copy goes away.
                std::vector<char> kt(key.begin(), key.end());
                kt.push_back('\0');
                if (which == GPU_PERSIST_MODELS) {
                    char *model = nullptr;
                    parseGPUModelName(kt.data(), &model, &b->mtotal);
                    if (b->model == nullptr && (b->model = strdup(model)) == nullptr) return false;
                } else if (which == GPU_PERSIST_FACTORS) {
                    parseGPUFactor(kt.data(), &b->major_factor, &b->minor_factor);
                } else if (b->socketid == nullptr && (b->socketid = strdup(key.c_str())) == nullptr) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Like readKeyed without the outer key level: the text is "host[id#mask,id]", and the part before
// '#' is the GPU id.
bool readNvlink(char *text, int selected, GpuIndex &gpus) {
    Segments hosts;
    if (!hosts.split(text, 2)) return false;
    for (int h = 0; h < hosts.n; h++) {
        int host = 0;
        if (hosts.prefix[h] == nullptr || !readInt(hosts.prefix[h], &host)) return false;
        if (selected >= 0 && host != selected) continue;
        Segments items;
        if (!items.split(hosts.content[h], 3)) return false;
        for (int g = 0; g < items.n; g++) {
            char *item = items.content[g];
            char *hash = strchr(item, '#');
            if (items.prefix[g] != nullptr) return false;
            if (hash == nullptr) { /* a GPU without links: it must still be one of the job's */
                int id = 0;
                if (!readInt(item, &id) || gpus.count(gpuKey(id, host)) == 0) return false;
                continue;
            }
            *hash = '\0';
            const char *mask = hash + 1;
            struct gpuBasicData *b = basicOf(gpus, item, host);
            if (b == nullptr) return false;
            // The first mask read for a GPU stays. Reading a second one would lose the array
            // already allocated.
            if (b->nvbits.num_seg > 0) continue;
            size_t bits = strlen(mask);
            // Accepts only 0 and 1 and at most 65536 of them, which bounds the allocation and
            // keeps the length within an int.
            if (bits == 0 || bits > 1u << 16 || strspn(mask, "01") != bits) return false;
            // Rounds up to whole words: 32 bits take 1 word, 33 take 2.
            int words = (int)((bits + 31) / 32);
            if ((b->nvbits.mask = (int *)calloc((size_t)words, sizeof(int))) == nullptr) return false;
            b->nvbits.num_seg = words;
            b->nvbits.ngpus = (int)bits;
            // Character i is bit i % 32 of word i / 32, the layout maskText writes. The shift is
            // done unsigned because bit 31 does not fit a signed int.
            for (size_t i = 0; i < bits; i++)
                if (mask[i] == '1') b->nvbits.mask[i / 32] |= (int)(1u << (i % 32));
        }
    }
    return true;
}

// Cuts at the first dot, so "n1.a.b" and "n1" compare equal.
std::string stripDomain(const char *name) {
    std::string s(name);
    size_t dot = s.find('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

// String 0 has to be read first because it creates the GPU entries that the other strings only
// look up. With a host name given, only that host is read: it lands in hData[0], but its GPUs stay
// indexed by its position in string 0, which is the number the other strings use.
bool readAll(char **persist, GPUJobData *job, const char *hostName) {
    // The splits write terminators into the text, so they work on a copy and the caller's strings
    // stay whole.
    std::string s0(persist[GPU_PERSIST_ALLOC]);
    Segments hosts;
    if (!hosts.split(s0.data(), 1)) return false;
    int selected = -1;
    if (hostName != nullptr) {
        std::string want = stripDomain(hostName);
        // The first host that matches is taken; a name that matches none fails the whole read.
        for (int i = 0; selected < 0 && i < hosts.n; i++)
            if (hosts.prefix[i] != nullptr && stripDomain(hosts.prefix[i]) == want) selected = i;
        if (selected < 0) return false;
    }
    int n = hostName != nullptr ? 1 : hosts.n;
    // An empty string 0 is a valid allocation without hosts, and hData stays null.
    if (n == 0) return true;
    if ((job->hData = (GPUJobHostData *)calloc((size_t)n, sizeof *job->hData)) == nullptr) return false;
    GpuIndex gpus;
    for (int i = 0; i < hosts.n; i++) {
        if (selected >= 0 && i != selected) continue;
        // The host is counted before it is read, for the same reason as the tasks in readHost.
        if (!readHost(hosts.prefix[i], hosts.content[i], i, &job->hData[job->num_hosts++], gpus))
            return false;
    }
    for (int k = GPU_PERSIST_MODELS; k <= GPU_PERSIST_SOCKETS; k++) {
        if (persist[k] == nullptr) continue;
        std::string s(persist[k]);
        if (!readKeyed(s.data(), k, selected, gpus)) return false;
    }
    if (persist[GPU_PERSIST_NVLINK] != nullptr) {
        std::string s(persist[GPU_PERSIST_NVLINK]);
        if (!readNvlink(s.data(), selected, gpus)) return false;
    }
    return true;
}

} // namespace

// The slots start out null, and null means that the string is absent, which the writers and
// readers here treat differently from an empty one.
int createGPUJobPersistAlloc(char ***out, const char *caller) {
    if (out == nullptr) return -1;
    if ((*out = (char **)calloc(GPU_PERSIST_NUM, sizeof(char *))) == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", caller != nullptr ? caller : "createGPUJobPersistAlloc",
                  "calloc");
        return -1;
    }
    return 0;
}

void freeGPUJobPersistAlloc(char ***persist) {
    if (persist == nullptr || *persist == nullptr) return;
    for (int i = 0; i < GPU_PERSIST_NUM; i++)
        free((*persist)[i]);
    FREEUP(*persist);
}

void dumpGPUJobPersistAlloc(char **persist) {
    if (persist == nullptr) return;
    for (int i = 0; i < GPU_PERSIST_NUM; i++)
        tq_syslog(LOG_DEBUG2, "[%s: %s]", gpuAllocHeader[i], persist[i] != nullptr ? persist[i] : "-");
}

// Appends len bytes and keeps the text terminated. Start with *str null; the buffer then belongs
// to the caller. On failure the old buffer and its capacity stay valid. The text must not point
// into *str, because realloc may move it.
int addGPUPersistAllocString(char **str, int *capacity, const char *text, int len, const char *caller) {
    const char *fn = caller != nullptr ? caller : "addGPUPersistAllocString";
    if (str == nullptr || capacity == nullptr || text == nullptr || len < 0) return -1;
    size_t have = *str != nullptr ? strlen(*str) : 0;
    // The comparison is >= to keep a byte for the terminator. With 500 bytes held, 20 to add and a
    // capacity of 512, it grows to 500 + 20 + 512 = 1032; the spare 512 saves a realloc on each
    // short piece.
    if (*str == nullptr || have + (size_t)len >= (size_t)*capacity) {
        size_t cap = *str == nullptr && (size_t)len < 512 ? 512 : have + (size_t)len + 512;
        if (cap > (size_t)0x7fffffff) return -1;
        char *n = (char *)realloc(*str, cap);
        if (n == nullptr) {
            allocFail(fn, *str == nullptr ? "calloc" : "realloc", "GPU allocation string");
            return -1;
        }
        if (*str == nullptr) n[0] = '\0';
        *str = n;
        *capacity = (int)cap;
    }
    memcpy(*str + have, text, (size_t)len);
    (*str)[have + (size_t)len] = '\0';
    return 0;
}

// Cuts the text in place at every sep of the level and splits each piece at its first open
// character. The results point into text; only the two arrays are allocated, for the caller to
// free. A piece without an open character gets a null prefix and is all content. At level 1,
// "a{1}b{2}" gives the prefixes "a" and "b" with the contents "1" and "2".
int parseGPUAllocSegment(char *text, char ***prefixes, char ***contents, int *count, int level) {
    if (prefixes == nullptr || contents == nullptr || count == nullptr) return -1;
    *prefixes = *contents = nullptr;
    *count = 0;
    char open, sep;
    switch (level) {
    case 1: open = '{', sep = '}'; break;
    case 2: open = '[', sep = ']'; break;
    case 3: open = ':', sep = ','; break;
    default: return -1;
    }
    if (text == nullptr || *text == '\0') return 0;
    size_t len = strlen(text);
    int n = 0;
    for (size_t i = 0; i < len; i++)
        n += text[i] == sep;
    // A text that does not end in a separator has one more piece after the last one: "0,1" has 2
    // pieces, and "a{1}" has 1.
    if (text[len - 1] != sep) n++;
    char **p = (char **)calloc((size_t)n, sizeof(char *));
    char **c = (char **)calloc((size_t)n, sizeof(char *));
    if (p == nullptr || c == nullptr) {
        free(p);
        free(c);
        allocFail("parseGPUAllocSegment", "calloc", "segments");
        return -1;
    }
    char *at = text, *end = text + len;
    int got = 0;
    while (at < end && got < n) {
        char *stop = strchr(at, sep);
        if (stop == nullptr) stop = end;
        *stop = '\0';
        // The separator has just been replaced by a terminator, so this search cannot run into the
        // next piece.
        char *o = strchr(at, open);
        if (o != nullptr) {
            *o = '\0';
            p[got] = at;
            c[got] = o + 1;
        } else {
            c[got] = at;
        }
        got++;
        at = stop + 1;
    }
    if (got < n) {
        free(p);
        free(c);
        return -1;
    }
    *prefixes = p;
    *contents = c;
    *count = n;
    return 0;
}

// Cuts text at the first dash and returns the model as a pointer into it, so text must be writable
// and outlive the model. "M-16384" gives "M" and 16384; without a dash mtotal is 0.
int parseGPUModelName(char *text, char **model, int *mtotal) {
    if (text == nullptr || model == nullptr || mtotal == nullptr) return -1;
    char *dash = strchr(text, '-');
    *model = text;
    *mtotal = 0;
    if (dash != nullptr) {
        *dash = '\0';
        *mtotal = atoi(dash + 1);
    }
    return 0;
}

// Also cuts its text: "2.1" gives 2 and 1, and "3" gives 3 and 0.
int parseGPUFactor(char *text, int *major, int *minor) {
    if (text == nullptr || major == nullptr || minor == nullptr) return -1;
    char *dot = strchr(text, '.');
    *minor = 0;
    if (dot != nullptr) {
        *dot = '\0';
        *minor = atoi(dot + 1);
    }
    *major = atoi(text);
    return 0;
}

int generateGPUPersistAllocString(char ***out, const GPUJobData *job, int mode, const char *clusterName) {
    if (out == nullptr) return -1;
    *out = nullptr;
    if (job == nullptr) return -1;
    // The texts are finished here before the C array is made, so *out stays null unless every
    // present string was copied.
    std::string text[GPU_PERSIST_NUM];
    bool present[GPU_PERSIST_NUM] = {};
    try {
        if (!buildStrings(text, present, job, mode, clusterName)) return -1;
    } catch (const std::bad_alloc &) {
        allocFail("generateGPUPersistAllocString", "realloc", "GPU allocation string");
        return -1;
    }
    char **arr = nullptr;
    if (createGPUJobPersistAlloc(&arr, "generateGPUPersistAllocString") < 0) return -1;
    for (int i = 0; i < GPU_PERSIST_NUM; i++)
        if (present[i] && (arr[i] = strdup(text[i].c_str())) == nullptr) {
            allocFail("generateGPUPersistAllocString", "strdup", gpuAllocHeader[i]);
            freeGPUJobPersistAlloc(&arr);
            return -1;
        }
    *out = arr;
    return 0;
}

// Takes charge of the job on failure: its contents and the structure itself are freed, so the
// caller must neither use nor free it after -1. It must therefore come from malloc or calloc, and
// be zeroed or validly filled, because the old contents are released first. The lock is taken and
// dropped in here.
int parseGPUPersistAllocString(char **persist, GPUJobData *job, const char *hostName) {
    if (job == nullptr) return -1;
    bool ok = false;
    gpuDataLock();
    freeGPUJobData1(job);
    try {
        // Strings 1 to 4 may be absent, but without string 0 the read fails, as there would be no
        // GPUs to attach them to.
        ok = persist != nullptr && persist[GPU_PERSIST_ALLOC] != nullptr && readAll(persist, job, hostName);
    } catch (const std::bad_alloc &) {
        allocFail("parseGPUPersistAllocString", "calloc", "GPU allocation");
    }
    if (!ok) {
        freeGPUJobData1(job);
        free(job);
    }
    gpuDataUnlock();
    return ok ? 0 : -1;
}

/* ---- The message ---- */

char *encodeGPULogMessage(char **persist) {
    if (persist == nullptr) return nullptr;
    try {
        std::string m;
        for (int i = 0; i < GPU_PERSIST_NUM; i++)
            if (persist[i] != nullptr) m += std::string(gpuAllocHeader[i]) + "=\"" + persist[i] + "\"";
        return strdup(m.c_str());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int decodeGPULogMessage(char ***out, const char *message) {
    const char *fn = "decodeGPULogMessage";
    if (out == nullptr) return -1;
    *out = nullptr;
    if (message == nullptr || *message == '\0') return -1;
    char **arr = nullptr;
    if (createGPUJobPersistAlloc(&arr, fn) < 0) return -1;
    // arr lives outside both functions so that the one for exhausted memory can release what the
    // first had filled.
    return tq_onNoMemory(
        [&] {
            std::string m(message);
            size_t at = 0;
            // For GPU_ALLOC="h{0}" the '=' is at 9, the value starts at 11 and ends at the next
            // quote, and the search goes on behind that quote. An '=' inside a value is therefore
            // never taken for the end of a key.
            for (size_t eq; (eq = m.find('=', at)) != std::string::npos;) {
                std::string key = m.substr(at, eq - at);
                int which = -1;
                for (int i = 0; i < GPU_PERSIST_NUM; i++)
                    if (key == gpuAllocHeader[i]) which = i;
                if (which < 0 || eq + 1 >= m.size() || m[eq + 1] != '"') {
                    if (LC2_ON(LC2_GPU))
                        tq_syslog(LOG_DEBUG, "%s: GPU allocation message <%s> format error", fn, message);
                    freeGPUJobPersistAlloc(&arr);
                    return -1;
                }
                size_t close = m.find('"', eq + 2);
                if (close == std::string::npos) {
                    if (LC2_ON(LC2_GPU))
                        tq_syslog(LOG_DEBUG, "%s: fail to get the end of allocation string <%s>", fn,
                                  message);
                    freeGPUJobPersistAlloc(&arr);
                    return -1;
                }
                // If a name occurs twice the later value replaces the earlier one, which has to be
                // freed first.
                free(arr[which]);
                if ((arr[which] = strdup(m.substr(eq + 2, close - eq - 2).c_str())) == nullptr) {
                    allocFail(fn, "strdup", gpuAllocHeader[which]);
                    freeGPUJobPersistAlloc(&arr);
                    return -1;
                }
                at = close + 1;
            }
            *out = arr;
            return 0;
        },
        [&] {
            allocFail(fn, "malloc", "GPU allocation message");
            freeGPUJobPersistAlloc(&arr);
            return -1;
        });
}

// Returns a message the caller must free, or null. scratch holds the strings only while the
// message is made and is released before returning. Mode 0 asks for all five strings, and the null
// cluster keeps host names as they are. The last parameter is not used.
char *convertGPUAlloc2Msg(char ***scratch, const GPUJobData *job, const char *jobIdText, int) {
    const char *fn = "convertGPUAlloc2Msg";
    if (scratch == nullptr || job == nullptr || job->num_hosts < 1 || job->hData == nullptr) return nullptr;
    if (generateGPUPersistAllocString(scratch, job, 0, nullptr) < 0) {
        if (LC2_ON(LC2_GPU))
            tq_syslog(LOG_DEBUG, "%s: Generate GPU ALLOC IDs string failure for job <%s>", fn,
                      jobIdText != nullptr ? jobIdText : "-");
        return nullptr;
    }
    dumpGPUJobPersistAlloc(*scratch);
    char *msg = encodeGPULogMessage(*scratch);
    freeGPUJobPersistAlloc(scratch);
    return msg;
}

int fillGPUAllocForPersistenceLog(const char *hostName, int *numRecords, GPURusage **records,
                                  const GPUJobData *job, const char *jobIdText) {
    const char *fn = "fillGPUAllocForPersistenceLog";
    if (numRecords == nullptr || records == nullptr) return -1;
    char **scratch = nullptr;
    char *msg = convertGPUAlloc2Msg(&scratch, job, jobIdText, 0);
    if (msg == nullptr) return -1;
    bool created = false;
    // Without a record to attach the message to, one is made here and handed to the caller through
    // records and numRecords.
    if (*records == nullptr || *numRecords < 1) {
        GPURusage *r = (GPURusage *)calloc(1, sizeof *r);
        // One test covers both allocations: free accepts a null r, and if only strdup failed r
        // owns nothing else yet.
        if (r == nullptr || (r->hostname = strdup(hostName != nullptr ? hostName : "")) == nullptr) {
            free(r);
            free(msg);
            allocFail(fn, "calloc", "gpuRusage");
            return -1;
        }
        *records = r;
        *numRecords = 1;
        created = true;
    }
    GPURusage *first = &(*records)[0];
    int rc = first->numkvs > 0 && first->kvs != nullptr
                 ? mergeKeyValue(&first->kvs, &first->numkvs, GPU_JOB_ALLOC_KEY, msg)
                 : addKeyValue(&first->kvs, &first->numkvs, GPU_JOB_ALLOC_KEY, msg);
    free(msg);
    // Only a record made in this call is taken back on failure; records the caller brought stay in
    // place.
    if (rc < 0 && created) {
        tq_syslog(LOG_ERR, "%s: Fail to add GPU allocation to key/val pair for job <%s>", fn,
                  jobIdText != nullptr ? jobIdText : "-");
        freegRusage(numRecords, records);
    }
    return rc;
}

// A null message means there is nothing to record and succeeds with the job unchanged; an empty
// one fails in the decoder. The new allocation is built completely before the old one is touched,
// so a failure leaves jobEnt with what it had.
int fillJobGpuAllocFromEventMsg(const char *message, struct jobInfoEnt *jobEnt) {
    const char *fn = "fillJobGpuAllocFromEventMsg";
    if (message == nullptr) return 0;
    if (jobEnt == nullptr) return -1;
    char **persist = nullptr;
    if (decodeGPULogMessage(&persist, message) < 0) {
        if (LC2_ON(LC2_GPU))
            tq_syslog(LOG_DEBUG, "%s: fail to decode the GPU allocation message for job <%s>", fn,
                      tvq_jobid2str(jobEnt->jobId));
        return -1;
    }
    GPUJobData *job = (GPUJobData *)calloc(1, sizeof *job);
    if (job == nullptr) {
        allocFail(fn, "calloc", "gpuJobData");
        freeGPUJobPersistAlloc(&persist);
        return -1;
    }
    int rc = parseGPUPersistAllocString(persist, job, nullptr);
    freeGPUJobPersistAlloc(&persist);
    // The job is not freed here because parseGPUPersistAllocString has already done so on failure.
    if (rc < 0) {
        if (LC2_ON(LC2_GPU))
            tq_syslog(LOG_DEBUG, "%s: fail to parse the GPU allocation strings for job <%s>", fn,
                      tvq_jobid2str(jobEnt->jobId));
        return -1;
    }
    // The parser has dropped the lock by now, so it is taken again for the exchange; the old
    // allocation is released and replaced within one locked stretch.
    gpuDataLock();
    if (jobEnt->ext.gpuAlloc != nullptr) {
        freeGPUJobData1(jobEnt->ext.gpuAlloc);
        free(jobEnt->ext.gpuAlloc);
    }
    jobEnt->ext.gpuAlloc = job;
    gpuDataUnlock();
    return 0;
}

// Returns -2 when the record carries no allocation at all and -1 when it has one that cannot be
// read, so callers can tell the two apart. The first matching key is used. A key with a null value
// counts as an empty message and so gives -1, not -2.
int fillGPUAllocFromJobFinishLog(const GPURusage *record, struct jobInfoEnt *jobEnt) {
    const char *fn = "fillGPUAllocFromJobFinishLog";
    if (record == nullptr || jobEnt == nullptr) return -1;
    const char *msg = nullptr;
    for (int i = 0; record->kvs != nullptr && i < record->numkvs && msg == nullptr; i++)
        if (record->kvs[i].key != nullptr && strcmp(record->kvs[i].key, GPU_JOB_ALLOC_KEY) == 0)
            msg = record->kvs[i].value != nullptr ? record->kvs[i].value : "";
    if (msg == nullptr) {
        if (LC2_ON(LC2_GPU))
            tq_syslog(LOG_DEBUG, "%s: Not find JOB_GPU_ALLOC in gpuRusage kvs for job <%s>", fn,
                      tvq_jobid2str(jobEnt->jobId));
        return -2;
    }
    if (fillJobGpuAllocFromEventMsg(msg, jobEnt) < 0) {
        if (LC2_ON(LC2_GPU)) tq_syslog(LOG_DEBUG, "%s: fillJobGpuAllocFromEventMsg() failed ", fn);
        return -1;
    }
    return 0;
}

/* ---- MPS texts ---- */

char *MPSSharedAlloc2Str(const MPSSharedAlloc *alloc) {
    if (alloc == nullptr) return nullptr;
    // Two 64-bit numbers of up to 20 characters, two ints of up to 11, three colons and the
    // terminator take 66 bytes at most.
    char buf[96];
    snprintf(buf, sizeof buf, "%lld:%d:%ld:%d", (long long)alloc->value1, alloc->value2, (long)alloc->value3,
             alloc->value4);
    return strdup(buf);
}

// Reverse of MPSSharedAlloc2Str: each of the four fields must be a whole decimal number, and the
// second and fourth must fit an int. The result is allocated for the caller; null means a
// malformed text or no memory.
MPSSharedAlloc *str2MPSSharedAlloc(const char *text) {
    if (text == nullptr) return nullptr;
    std::string t(text);
    long long v[4];
    size_t at = 0;
    for (int i = 0; i < 4; i++) {
        if (at > t.size()) return nullptr;
        size_t colon = t.find(':', at);
        std::string field = t.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        char *end = nullptr;
        errno = 0;
        v[i] = strtoll(field.c_str(), &end, 10);
        if (field.empty() || *end != '\0' || errno == ERANGE) return nullptr;
        if ((i == 1 || i == 3) && (v[i] < -2147483647LL - 1 || v[i] > 2147483647LL)) return nullptr;
        // Past the last colon the position is set one beyond the end, so the next round sees that
        // a field is missing: "1:2" fails at the third field. A trailing colon leaves it exactly
        // at the end and fails as an empty field.
        at = colon == std::string::npos ? t.size() + 1 : colon + 1;
    }
    MPSSharedAlloc *a = (MPSSharedAlloc *)calloc(1, sizeof *a);
    if (a == nullptr) return nullptr;
    a->value1 = v[0];
    a->value2 = (int)v[1];
    a->value3 = v[2];
    a->value4 = (int)v[3];
    return a;
}

// Frees the list structure as well as its pairs, so the list must itself be heap allocated and is
// gone afterwards.
void freeMPSEnvs(MPSEnvs *list) {
    if (list == nullptr) return;
    for (int i = 0; list->envs != nullptr && i < list->numEnvs; i++) {
        free(list->envs[i].key);
        free(list->envs[i].value);
    }
    free(list->envs);
    free(list);
}
