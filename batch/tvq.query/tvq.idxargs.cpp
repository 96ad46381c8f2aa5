/* Collecting job IDs from command-line words, and the helpers that
 * expand, fold and sort array indices (see tvq.idxlist.h). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/intlib/intlibout.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.query/tvq.idxlist.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.queryerr.h"
#include "kernel/modules/util/lib.table.h"

int idSpecified = 0;

namespace {

const int kMaxClusterName = 39;

bool hasOpenEnd(const struct idxList *l) {
    for (; l; l = l->next)
        if (l->end == IDX_OPEN_END) return true;
    return false;
}

/* How many indices a closed list names, counted without enumerating. */
long long indexCount(const struct idxList *l) {
    long long n = 0;
    for (; l; l = l->next)
        n += ((long long)l->end - l->start) / l->step + 1;
    return n;
}

bool tooMany(const char *word, const struct idxList *l) {
    if (indexCount(l) <= JOBID_MAX_INDICES) return false;
    fprintf(stderr, "%s: Job array index list names more than %d indices.\n", word, JOBID_MAX_INDICES);
    return true;
}

bool inList(const struct idxList *l, int index) {
    for (; l; l = l->next)
        if (index >= l->start && index <= l->end && (index - l->start) % l->step == 0) return true;
    return false;
}

/* The IDs of an open index list: the job's elements that the master
 * knows, each element of the list in turn, ascending index within it.
 * false after a message. */
bool openRangeIds(int number, const struct idxList *list, std::vector<int64_t> &out) {
    struct jobInfoHead *head = tvq_openjobinfo_a(number, nullptr, nullptr, nullptr, nullptr, 128);
    if (!head) {
        jobInfoErr(number, nullptr, nullptr, nullptr, nullptr, 128, nullptr, nullptr, nullptr, 0, nullptr,
                   nullptr);
        return false;
    }
    std::vector<int> known;
    for (int i = 0; i < head->numJobs && head->jobIds; i++)
        if (JOBID_JOBNUM(head->jobIds[i]) == number && JOBID_ARRAYIDX(head->jobIds[i]) != 0)
            known.push_back(JOBID_ARRAYIDX(head->jobIds[i]));
    tvq_closejobinfo();
    std::sort(known.begin(), known.end());
    for (const struct idxList *e = list; e; e = e->next) {
        struct idxList one = *e;
        one.next = nullptr;
        for (int index : known)
            if (inList(&one, index)) out.push_back(((int64_t)index << 32) | (uint32_t)number);
    }
    if (out.empty()) {
        fprintf(stderr, "%s. \n", "Job Array index out of valid range");
        return false;
    }
    return true;
}

void freeNames(std::vector<char *> &names) {
    for (char *n : names)
        free(n);
    names.clear();
}

} // namespace

int getSpecJobIds(int argc, char **argv, int64_t **ids, int *options, char ***clusterNames) {
    static int64_t *store = nullptr;
    free(store);
    store = nullptr;
    if (ids) *ids = nullptr;
    if (clusterNames) *clusterNames = nullptr;
    if (!argv || linux_optind >= argc) return 0;
    const char *defCluster = nullptr;
    if (isEmbCmdFromGBJob()) defCluster = isCmdFromGBJob();
    if (!defCluster && tvqGetClusterName_) defCluster = tvqGetClusterName_();
    if (!defCluster) defCluster = "";

    std::vector<int64_t> found;
    std::vector<char *> names;
    /* What found holds, each ID with its cluster when names are wanted, so
     * that a plain job number given again is found without a walk over
     * the list. */
    std::unordered_set<std::string> held;
    auto heldKey = [&](int64_t id, const std::string &cluster) {
        std::string key = std::to_string(id);
        if (clusterNames) key.append(" ").append(cluster);
        return key;
    };
    hTab seen;
    h_initTab_(&seen, 100);
    int rc = 0;
    try {
        for (; linux_optind < argc; linux_optind++) {
            char *word = argv[linux_optind];
            if (!word) break;
            std::string cluster = defCluster;
            bool namedCluster = false;
            if (clusterNames) {
                char *at = strchr(word, '@');
                if (at) {
                    *at = '\0';
                    if (at[1]) {
                        if (strlen(at + 1) > (size_t)kMaxClusterName) {
                            fprintf(stderr,
                                    "The cluster name %s is too long. The length should not exceed %d "
                                    "characters.\n",
                                    at + 1, kMaxClusterName);
                            rc = -1;
                            break;
                        }
                        cluster = at + 1;
                        namedCluster = true;
                    }
                }
            }
            int number = 0;
            struct idxList *list = nullptr;
            if (getJobIdIndexList(word, &number, &list) != 0) {
                rc = -1;
                break;
            }
            if (number == 0) {
                idSpecified = 1;
                if (namedCluster) {
                    fprintf(stderr, "%s: the cluster name is not supported for job ID equal to 0.\n", word);
                    rc = -1;
                    break;
                }
                if (options) *options = 16;
                found.clear();
                held.clear();
                freeNames(names);
                break;
            }
            std::vector<int64_t> add;
            bool ok = true;
            if (list && hasOpenEnd(list))
                ok = openRangeIds(number, list, add);
            else if (list && tooMany(word, list))
                ok = false;
            else
                for (const struct idxList *e = list; e; e = e->next)
                    for (long long i = e->start; i <= e->end; i += e->step)
                        add.push_back((i << 32) | (uint32_t)number);
            freeIdxList(list);
            if (!ok) {
                rc = -1;
                break;
            }
            for (int64_t id : add) {
                char key[128];
                if (clusterNames)
                    snprintf(key, sizeof key, "%x %x %s", (unsigned)JOBID_JOBNUM(id),
                             (unsigned)JOBID_ARRAYIDX(id), cluster.c_str());
                else
                    snprintf(key, sizeof key, "%x %x", (unsigned)JOBID_JOBNUM(id),
                             (unsigned)JOBID_ARRAYIDX(id));
                int isNew = 0;
                if (!h_addEnt_(&seen, key, &isNew)) throw std::bad_alloc();
                if (!isNew) continue;
                found.push_back(id);
                held.insert(heldKey(id, cluster));
                if (clusterNames) {
                    char *copy = strdup(cluster.c_str());
                    if (!copy) throw std::bad_alloc();
                    names.push_back(copy);
                }
            }
            if (!list) {
                if (held.insert(heldKey(number, cluster)).second) {
                    found.push_back(number);
                    if (clusterNames) {
                        char *copy = strdup(cluster.c_str());
                        if (!copy) throw std::bad_alloc();
                        names.push_back(copy);
                    }
                }
            }
        }
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "%s: %s() failed.\n", "getSpecJobIds", "realloc");
        rc = -1;
    }
    h_freeTab_(&seen, HTAB_KEEP_DATA);
    if (rc == 0 && !found.empty()) {
        store = static_cast<int64_t *>(calloc(found.size(), sizeof(int64_t)));
        char **list = clusterNames ? static_cast<char **>(calloc(names.size() + 1, sizeof(char *))) : nullptr;
        if (!store || (clusterNames && !list)) {
            fprintf(stderr, "%s: %s() failed.\n", "getSpecJobIds", "realloc");
            free(store);
            free(list);
            store = nullptr;
            rc = -1;
        } else {
            std::copy(found.begin(), found.end(), store);
            if (ids) *ids = store;
            if (clusterNames) {
                std::copy(names.begin(), names.end(), list);
                names.clear();
                *clusterNames = list;
            }
        }
    }
    freeNames(names);
    if (rc != 0) return -1;
    return (int)found.size();
}

namespace {

bool nameContains(const char *prog, const char *what) {
    return prog && strstr(prog, what) != nullptr;
}

bool nameEndsWith(const char *prog, const char *what) {
    if (!prog) return false;
    size_t n = strlen(prog), m = strlen(what);
    return n >= m && strcmp(prog + n - m, what) == 0;
}

/* Whether the kept job, submitted at the same time as the new one, is
 * older: job numbers wrap, so the distance is taken round the circle. */
bool laterId(int64_t kept, int64_t candidate) {
    const long long circle = 299999999999999LL;
    long long d = ((long long)kept - (long long)candidate) % circle;
    if (d < 0) d += circle;
    return d > 149999999999998LL;
}

} // namespace

int getJobIds(int argc, char **argv, char *jobName, char *user, char *queue, char *host, int64_t **ids,
              int options, char *jobGroup, char *serviceClass, char *app) {
    static int64_t *store = nullptr;
    free(store);
    store = nullptr;
    if (ids) *ids = nullptr;
    if ((options & 0x800) && !(jobName && *jobName) && !(options & 0x400)) options &= ~0x800;
    if (options == 0) options = 32;
    int64_t *given = nullptr;
    int n = getSpecJobIds(argc, argv, &given, &options, nullptr);
    if (n < 0) return -1;
    if (options & 0x4000) {
        if (idSpecified != 1) options |= 32;
    }
    if (n > 0) {
        store = static_cast<int64_t *>(calloc((size_t)n, sizeof(int64_t)));
        if (!store) {
            fprintf(stderr, "%s: %s() failed.\n", "getJobIds", "calloc");
            return -1;
        }
        memcpy(store, given, (size_t)n * sizeof(int64_t));
        if (ids) *ids = store;
        return n;
    }
    if (idSpecified != 1) idSpecified = 2;
    const char *prog = argv ? argv[0] : nullptr;
    if (nameContains(prog, "jrelocate")) {
        options = (options & ~16) | 72;
    } else if (nameContains(prog, "jrecycle")) {
        if (!(options & (int)0x80000052) && !(options & 16)) options |= 32;
    } else if (nameEndsWith(prog, "jwake") || nameEndsWith(prog, "jwake.exe")) {
        const char *v = tvqParams[TVQP_TVQ_RESUME_ONLY_SUSPEND_JOB].paramValue;
        if (v && strcasecmp(v, "y") == 0 && (options & 16)) options = (options & ~16) | 8;
    }
    const bool byGroup = (jobGroup && *jobGroup) || (serviceClass && *serviceClass);
    options |= 128;
    if ((options & 2) || byGroup) options &= ~128;
    bool newest = false;
    if ((options & 32) && byGroup) {
        options = (options & ~32) | 16;
        newest = true;
    }
    struct jobSelection sel;
    memset(&sel, 0, sizeof sel);
    sel.options = options;
    sel.jobName = jobName;
    sel.userName = user;
    sel.queueName = queue;
    sel.hostName = host;
    sel.appName = app;
    struct jobInfoHeadExt *he = tvq_openjobinfo_req(&sel);
    if (!he || !he->head) {
        jobInfoErr(0, jobName, user, queue, host, options, app, nullptr, nullptr, 0, nullptr, nullptr);
        return -1;
    }
    std::vector<int64_t> picked;
    if (!byGroup) {
        for (int i = 0; i < he->head->numJobs && he->head->jobIds; i++)
            picked.push_back(he->head->jobIds[i]);
    } else {
        int64_t best = 0;
        time_t bestTime = 0;
        bool haveBest = false;
        for (int i = 0; i < he->head->numJobs; i++) {
            struct jobInfoEnt *e = tvq_readjobinfo(nullptr);
            if (!e) {
                tvq_perror("tvq_readjobinfo");
                tvq_closejobinfo();
                return -1;
            }
            const char *have = jobGroup && *jobGroup ? e->submit.jobGroup : e->submit.sla;
            const char *want = jobGroup && *jobGroup ? jobGroup : serviceClass;
            if (!have || strcmp(have, want) != 0) continue;
            if (!newest) {
                picked.push_back(e->jobId);
            } else if (!haveBest || e->submitTime > bestTime ||
                       (e->submitTime == bestTime && laterId(best, e->jobId))) {
                best = e->jobId;
                bestTime = e->submitTime;
                haveBest = true;
            }
        }
        if (newest && haveBest) picked.push_back(best);
        if (picked.empty()) {
            if (jobGroup && *jobGroup)
                printf("No job found in job group %s\n", jobGroup);
            else
                printf("No job found in service class %s\n", serviceClass);
            tvq_closejobinfo();
            return 0;
        }
    }
    tvq_closejobinfo();
    if (picked.empty()) return 0;
    store = static_cast<int64_t *>(calloc(picked.size(), sizeof(int64_t)));
    if (!store) {
        fprintf(stderr, "%s: %s() failed.\n", "getJobIds", "calloc");
        return -1;
    }
    std::copy(picked.begin(), picked.end(), store);
    if (ids) *ids = store;
    return (int)picked.size();
}

int getSpecIdxs(char *text, int **idxs) {
    if (idxs) *idxs = nullptr;
    struct idxList *list = parseJobArrayIndex(text);
    if (!list) return 0;
    if (hasOpenEnd(list)) {
        fprintf(stderr, "%s: %s.\n", text, "You must specify a job array end index");
        freeIdxList(list);
        return -1;
    }
    if (tooMany(text, list)) {
        freeIdxList(list);
        return -1;
    }
    std::vector<int> out;
    try {
        std::unordered_set<int> seen;
        for (const struct idxList *e = list; e; e = e->next)
            for (long long i = e->start; i <= e->end; i += e->step)
                if (seen.insert((int)i).second) out.push_back((int)i);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "%s: %s() failed.\n", "getSpecIdxs", "realloc");
        freeIdxList(list);
        return -1;
    }
    freeIdxList(list);
    int *arr = static_cast<int *>(calloc(out.size(), sizeof(int)));
    if (!arr) {
        fprintf(stderr, "%s: %s() failed.\n", "getSpecIdxs", "realloc");
        return -1;
    }
    std::copy(out.begin(), out.end(), arr);
    if (idxs)
        *idxs = arr;
    else
        free(arr);
    return (int)out.size();
}

int getJobIdList(char *text, int64_t **ids) {
    if (ids) *ids = nullptr;
    int number = 0;
    struct idxList *list = nullptr;
    if (getJobIdIndexList(text, &number, &list) != 0) return -1;
    if (number < 1 || hasOpenEnd(list) || (list && tooMany(text, list))) {
        freeIdxList(list);
        return -1;
    }
    std::vector<int64_t> out;
    try {
        if (!list) {
            out.push_back(number);
        } else {
            std::unordered_set<int64_t> seen;
            for (const struct idxList *e = list; e; e = e->next)
                for (long long i = e->start; i <= e->end; i += e->step) {
                    int64_t id = (i << 32) | (uint32_t)number;
                    if (seen.insert(id).second) out.push_back(id);
                }
        }
    } catch (const std::bad_alloc &) {
        freeIdxList(list);
        return -1;
    }
    freeIdxList(list);
    int64_t *arr = static_cast<int64_t *>(calloc(out.size(), sizeof(int64_t)));
    if (!arr) return -1;
    std::copy(out.begin(), out.end(), arr);
    if (ids)
        *ids = arr;
    else
        free(arr);
    return (int)out.size();
}

int addJobIndex2RangeList(int64_t jobId, LIST_T **list) {
    if (!list) return -1;
    int index = jobId == -1 ? 0 : JOBID_ARRAYIDX(jobId);
    if (!*list) {
        *list = listCreate("Array index range List");
        if (!*list) {
            perror("calloc");
            return -1;
        }
    }
    struct indexRange *last = nullptr;
    if ((*list)->numEnts > 0) last = reinterpret_cast<struct indexRange *>(listGetBackEntry(*list));
    if (last && last->start != last->end && (long long)last->end + last->step == index) {
        last->end = index;
        return 0;
    }
    if (last && last->start == last->end && last->start < index) {
        last->end = index;
        last->step = index - last->start;
        return 0;
    }
    struct indexRange *r = static_cast<struct indexRange *>(calloc(1, sizeof *r));
    if (!r) {
        perror("calloc");
        return -1;
    }
    r->start = r->end = index;
    r->step = 1;
    listInsertEntryAtBack(*list, &r->links);
    return 0;
}

int fillJobArrayIdRange(struct jobArrayRange *range, LIST_T *list) {
    if (!range) return -1;
    int n = list ? list->numEnts : 0;
    range->count = n;
    range->starts = range->ends = range->steps = nullptr;
    if (n == 0) return 0;
    range->starts = static_cast<int *>(calloc((size_t)n, sizeof(int)));
    range->ends = static_cast<int *>(calloc((size_t)n, sizeof(int)));
    range->steps = static_cast<int *>(calloc((size_t)n, sizeof(int)));
    if (!range->starts || !range->ends || !range->steps) {
        free(range->starts);
        free(range->ends);
        free(range->steps);
        range->starts = range->ends = range->steps = nullptr;
        range->count = 0;
        return -1;
    }
    int i = 0;
    for (LIST_ENTRY_T *e = list->forw; e != reinterpret_cast<LIST_ENTRY_T *>(list) && i < n;
         e = e->forw, i++) {
        struct indexRange *r = reinterpret_cast<struct indexRange *>(e);
        range->starts[i] = r->start;
        range->ends[i] = r->end;
        range->steps[i] = r->step;
    }
    return 0;
}

int cmpint(const void *a, const void *b) {
    int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
    return (x > y) - (x < y);
}

void freeIndexBuf(struct indexBuf *buf) {
    if (!buf) return;
    free(buf->indices);
    buf->indices = nullptr;
    buf->count = buf->size = 0;
}

int sortJobIds(int64_t *ids, int count) {
    if (!ids || count <= 0) return 0;
    try {
        std::map<int, std::vector<int>> indices;
        /* one entry per whole job, one per job with elements: the
         * rewrite then gives back exactly count IDs */
        struct Work {
            int number;
            bool elements;
        };
        std::vector<Work> work;
        for (int i = 0; i < count; i++) {
            int number = JOBID_JOBNUM(ids[i]), index = JOBID_ARRAYIDX(ids[i]);
            if (index == 0) {
                work.push_back({number, false});
                continue;
            }
            auto slot = indices.try_emplace(number);
            if (slot.second) work.push_back({number, true});
            slot.first->second.push_back(index);
        }
        for (auto &kv : indices)
            std::sort(kv.second.begin(), kv.second.end());
        std::stable_sort(work.begin(), work.end(), [](const Work &a, const Work &b) {
            return cmpint(&a.number, &b.number) < 0 || (a.number == b.number && !a.elements && b.elements);
        });
        int out = 0;
        for (const Work &w : work) {
            if (!w.elements) {
                if (out < count) ids[out++] = (uint32_t)w.number;
                continue;
            }
            for (int index : indices[w.number])
                if (out < count) ids[out++] = ((int64_t)index << 32) | (uint32_t)w.number;
        }
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return 0;
}
