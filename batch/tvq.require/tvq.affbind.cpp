/* CPU and memory binding and the task environment of parallel runtimes. */
#include "batch/tvq.require/tvq.affbind.h"

#include <ctype.h>
#include <dlfcn.h>
#include <errno.h>
#include <math.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.split.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.query/tvq.energy.h"
#include "batch/tvq.require/tvq.fanout.h"
#include "batch/tvq.require/tvq.parallel.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// Bound of the fixed-size cpu_set_t, which holds 1024 CPUs. parseCpuList uses the same number as
// the limit on how many characters of a list it reads.
constexpr int LIST_CPUS = 1024;
/* Kernel memory policies. */
constexpr int K_MPOL_DEFAULT = 0, K_MPOL_PREFERRED = 1, K_MPOL_BIND = 2;

bool trace() {
    return (logclass & LC_TRACE) != 0;
}

/* The valid CPUs of a list into set; how many were taken. */
int parseCpuList(const char *list, int count, cpu_set_t *set, const char *caller, bool quiet) {
    // Works on a copy because strtok_r writes terminators into the text it splits.
    std::string text(list, strnlen(list, LIST_CPUS));
    int taken = 0;
    char *save = nullptr;
    for (char *piece = strtok_r(text.data(), " \t,;", &save); piece;
         piece = strtok_r(nullptr, " \t,;", &save)) {
        char *end;
        errno = 0;
        long v = strtol(piece, &end, 10);
        // The whole piece has to be one decimal number below count, so "3-5" is refused as a
        // range. With count 8, CPU 7 is taken and CPU 8 is skipped. CPU_SET stays in range because
        // both callers limit count to LIST_CPUS beforehand.
        if (*end || end == piece || errno || v < 0 || v >= count) {
            if (!quiet) tq_syslog(LOG_DEBUG, "%s: CPU <%s> from list <%s> is not valid", caller, piece, list);
            continue;
        }
        CPU_SET(v, set);
        // A CPU listed twice counts twice here but sets one bit, so the result is no CPU count;
        // the callers just test it for being above zero.
        taken++;
    }
    return taken;
}

// Clears the set first, so nothing from a list that failed to bind remains in it.
void allCpus(int count, cpu_set_t *set) {
    CPU_ZERO(set);
    for (int i = 0; i < count && i < LIST_CPUS; i++)
        CPU_SET(i, set);
}

using setaff_t = int (*)(pthread_t, size_t, const cpu_set_t *);

// Reads errno, directly and through %m, so call it straight after the failed call, before anything
// else can change errno.
void logKernelCall(int level, const char *caller, const char *call) {
    if (errno == ENOSYS)
        tq_syslog(
            level,
            "%s: The system call %s() failed because it is not supported by the Linux kernel running on this "
            "machine.",
            caller, call);
    else
        tq_syslog(level, "%s: %s() failed, %m.", caller, call);
}

/* "0x" and the non-zero 64-bit words of the mask, highest first, each in
 * upper-case hexadecimal. */
std::string maskText(const cpu_set_t *set, size_t bytes) {
    // Words are not padded: word 1 = 0x1 and word 0 = 0xFF read "0x1FF". An empty mask gives a
    // bare "0x".
    const uint64_t *w = (const uint64_t *)set;
    std::string out = "0x";
    char buf[20];
    for (int i = (int)(bytes / 8) - 1; i >= 0; i--) {
        if (w[i] == 0) continue;
        snprintf(buf, sizeof buf, "%llX", (unsigned long long)w[i]);
        out += buf;
    }
    return out;
}

} // namespace

// Tries the list first and falls back to CPUs 0 to cpuCount - 1. A list that was given but could
// not be used yields -1 even if the fallback then binds. Without a list the result is 0, and a
// failed fallback is just logged.
int setCPUAffinity(const char *cpuList, int cpuCount, const char *) {
    static const char fname[] = "setCPUAffinity";
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    // A count outside 0..1023 is replaced by the number of online CPUs, held within 1..1024; a
    // failing sysconf counts as 1.
    if (cpuCount > LIST_CPUS - 1 || cpuCount < 0) {
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        cpuCount = online < 1 ? 1 : online > LIST_CPUS ? LIST_CPUS : (int)online;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    int result = 0;
    if (cpuList && *cpuList) {
        // One valid entry is enough: "0,2,99" with 8 CPUs binds to 0 and 2 and returns 0.
        if (parseCpuList(cpuList, cpuCount, &set, fname, false) > 0) {
            if (sched_setaffinity(0, sizeof set, &set) == 0) return 0;
            tq_syslog(LOG_ERR, "%s: sched_setaffinity() failed with errno <%d> binding to CPU list <%s>",
                      fname, errno, cpuList);
        }
        result = -1;
    }
    allCpus(cpuCount, &set);
    if (sched_setaffinity(0, sizeof set, &set) < 0)
        tq_syslog(LOG_ERR,
                  "%s: sched_setaffinity() failed to bind to all %d logical CPU with error number <%d>.",
                  fname, cpuCount, errno);
    return result;
}

// Same list-then-all-CPUs scheme as setCPUAffinity, but for the calling thread and through a
// function looked up at run time. Here a failed fallback also gives -1, with or without a list.
int setThreadCPUAffinity(const char *cpuList, int cpuCount, const char *, const char *caller) {
    static const char fname[] = "setThreadCPUAffinity";
    /* The log facility's own thread must never log from here. */
    bool quiet = caller && strcmp(caller, "_tq_logthread()") == 0;
    static const char *const libs[] = {"/lib64/libpthread.so.0", "/lib64/tls/libpthread.so.0",
                                       "/lib/libpthread.so.0", "/lib/tls/libpthread.so.0"};
    void *handle = nullptr;
    setaff_t fn = nullptr;
    // Stops at the first library that has the symbol. Its handle stays open while fn is in use and
    // is closed on both ways out after the bind.
    for (const char *lib : libs) {
        handle = dlopen(lib, RTLD_LAZY);
        if (!handle) continue;
        fn = (setaff_t)dlsym(handle, "pthread_setaffinity_np");
        if (fn) break;
        if (!quiet)
            tq_syslog(LOG_DEBUG, "%s: Failed to load symbol %s from %s. Try next...", fname,
                      "pthread_setaffinity_np", lib);
        dlclose(handle);
        handle = nullptr;
    }
    if (!fn) {
        if (!quiet)
            tq_syslog(LOG_ERR, "%s: Failed to load the symbol %s from system pthread libraries", fname,
                      "pthread_setaffinity_np");
        return -1;
    }
    // Unlike setCPUAffinity, a count out of range becomes the full 1024 and not the online count;
    // the kernel leaves CPUs that do not exist out of the mask.
    if (cpuCount > LIST_CPUS || cpuCount < 0) cpuCount = LIST_CPUS;
    cpu_set_t set;
    CPU_ZERO(&set);
    int result = 0;
    bool listed = cpuList && *cpuList;
    if (listed) {
        if (parseCpuList(cpuList, cpuCount, &set, fname, quiet) > 0) {
            // The pthread call returns its error number and does not set errno, so rc is what gets
            // tested and logged.
            int rc = fn(pthread_self(), sizeof set, &set);
            if (rc == 0) {
                dlclose(handle);
                return 0;
            }
            if (!quiet)
                tq_syslog(LOG_ERR,
                          "%s: pthread_setaffinity_np() failed with errno <%d> binding to CPU list <%s>",
                          fname, rc, cpuList);
        }
        result = -1;
    }
    allCpus(cpuCount, &set);
    int rc = fn(pthread_self(), sizeof set, &set);
    if (rc != 0) {
        if (!quiet)
            tq_syslog(
                LOG_ERR,
                "%s: pthread_setaffinity_np() failed to bind to all %d logical CPU with error number <%d>.",
                fname, cpuCount, rc);
        result = -1;
    }
    dlclose(handle);
    return result;
}

// The list comes from the environment variable envName. A null name or an unset or empty variable
// means no list, so the process is bound to all cpuCount CPUs.
int doProcessCPUBind(const char *envName, int cpuCount, const char *caller) {
    const char *list = envName ? getenv(envName) : nullptr;
    if (trace())
        tq_syslog(LOG_DEBUG, "%s: %s(pid:%d) cpu list <%s>", caller ? caller : "", "doProcessCPUBind",
                  (int)getpid(), list ? list : "");
    int rc = setCPUAffinity(list, cpuCount, envName);
    if (rc < 0) tq_syslog(LOG_ERR, "%s: %s() failed.", caller ? caller : "", envName ? envName : "");
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Done", caller ? caller : "");
    return rc;
}

// Thread counterpart of doProcessCPUBind. The caller's name is passed on because
// setThreadCPUAffinity decides by it whether it may log.
int doThreadCPUBind(const char *envName, int cpuCount, const char *caller) {
    const char *list = envName ? getenv(envName) : nullptr;
    if (trace())
        tq_syslog(LOG_DEBUG, "%s: %s(tid:%lu) cpu list <%s>", caller ? caller : "", "doThreadCPUBind",
                  (unsigned long)syscall(SYS_gettid), list ? list : "");
    int rc = setThreadCPUAffinity(list, cpuCount, envName, caller);
    if (rc < 0) tq_syslog(LOG_ERR, "%s: %s() failed.", caller ? caller : "", envName ? envName : "");
    return rc;
}

// Turns a bit mask into the comma list that parseCpuList can read: words {0x5, 0x1} give "0,2,64".
// The caller frees the text. NULL stands for an empty mask as well as for bad arguments or lack of
// storage.
char *getAffBindList(const uint64_t *mask, int words) {
    if (!mask || words < 1) return nullptr;
    std::string out;
    for (int w = 0; w < words; w++)
        for (int b = 0; b < 64; b++)
            if (mask[w] & (1ULL << b)) {
                if (!out.empty()) out += ',';
                out += std::to_string(w * 64 + b);
            }
    if (out.empty()) return nullptr;
    char *text = strdup(out.c_str());
    if (!text) tq_syslog(LOG_ERR, "%s: reallc(%d) error", "getAffBindList", (int)out.size() + 1);
    return text;
}

// A null mask leaves that side of the binding as it is. The CPU part comes first, and its failure
// does not keep the memory policy from being set.
int doAffBind(const uint64_t *cpuMask, const uint64_t *numaMask, int policy) {
    static const char fname[] = "doAffBind";
    int rc = 0;
    if (cpuMask) {
        // Allocated for the mask's own number of bits, since a plain cpu_set_t is fixed at 1024.
        // The matching byte size has to go to the kernel call too.
        cpu_set_t *set = CPU_ALLOC(AFF_CPU_MASK_BITS);
        if (!set) return -1;
        size_t bytes = CPU_ALLOC_SIZE(AFF_CPU_MASK_BITS);
        // The smaller of both sizes keeps the copy from reading past cpuMask or writing past set.
        memcpy(set, cpuMask, std::min(bytes, (size_t)AFF_CPU_MASK_WORDS * 8));
        rc = sched_setaffinity(0, bytes, set);
        if (rc < 0) logKernelCall(LOG_WARNING, fname, "sched_setaffinity");
        CPU_FREE(set);
    }
    if (numaMask && policy != AFF_MEM_NONE) {
        int mode;
        // The bind mode confines allocations to the given nodes; the preferred mode falls back to
        // other nodes when the wanted one has no free memory.
        if (policy == AFF_MEM_LOCALONLY)
            mode = K_MPOL_BIND;
        else if (policy == AFF_MEM_LOCALPREFER)
            mode = K_MPOL_PREFERRED;
        else {
            // By now the CPU binding has already taken effect and is not undone.
            tq_syslog(LOG_WARNING, "%s: Unknown TAV NUMA node policy (%d)", fname, policy);
            return -1;
        }
        // The kernel looks at one bit less than the count it is told, so the extra 1 is needed for
        // the last node of the mask to be seen.
        rc = (int)syscall(SYS_set_mempolicy, mode, numaMask, (unsigned long)AFF_NUMA_MASK_BITS + 1);
        if (rc < 0) logKernelCall(LOG_WARNING, fname, "set_mempolicy");
    }
    return rc;
}

// Undoes what doAffBind sets, for CPUs and then for memory, and changes a setting just when it
// differs from the default. Problems are logged under LC_EXEC alone. Once both sets are allocated,
// the returned value comes from the memory policy calls.
int resetAffBind(void) {
    static const char fname[] = "resetAffBind";
    bool exec = (logclass & LC_EXEC) != 0;
    size_t bytes = CPU_ALLOC_SIZE(AFF_CPU_MASK_BITS);
    cpu_set_t *def = CPU_ALLOC(AFF_CPU_MASK_BITS), *cur = CPU_ALLOC(AFF_CPU_MASK_BITS);
    if (!def || !cur) {
        // Either allocation may have succeeded alone, so each is checked before it is freed.
        if (def) CPU_FREE(def);
        if (cur) CPU_FREE(cur);
        return -1;
    }
    CPU_ZERO_S(bytes, def);
    CPU_ZERO_S(bytes, cur);
    // The default is built from the configured CPUs, which include those that are offline at the
    // moment.
    long conf = sysconf(_SC_NPROCESSORS_CONF);
    for (long i = 0; i < conf && i < AFF_CPU_MASK_BITS; i++)
        CPU_SET_S(i, bytes, def);
    int rc = sched_getaffinity(0, bytes, cur);
    if (rc < 0) {
        if (exec) logKernelCall(LOG_DEBUG, fname, "sched_getaffinity");
    } else if (!CPU_EQUAL_S(bytes, def, cur)) {
        if (exec) {
            tq_syslog(LOG_DEBUG, "%s: Current CPU bind %s is different from default, reset it.", fname,
                      maskText(cur, bytes).c_str());
            tq_syslog(LOG_DEBUG, "%s: Default CPU bind is %s.", fname, maskText(def, bytes).c_str());
        }
        rc = sched_setaffinity(0, bytes, def);
        if (rc < 0 && exec) logKernelCall(LOG_DEBUG, fname, "sched_setaffinity");
    }
    CPU_FREE(def);
    CPU_FREE(cur);
    int mode = 0;
    // With no mask, no address and zero flags, the call reports the calling thread's own policy
    // mode.
    rc = (int)syscall(SYS_get_mempolicy, &mode, nullptr, 0UL, nullptr, 0UL);
    if (rc < 0) {
        if (exec) logKernelCall(LOG_DEBUG, fname, "get_mempolicy");
    } else if (mode != K_MPOL_DEFAULT) {
        if (exec)
            tq_syslog(LOG_DEBUG,
                      "%s: Current mempolicy %d is different from default %d (LINUX_MPOL_DEFAULT), reset it.",
                      fname, mode, K_MPOL_DEFAULT);
        // The default policy takes no nodes, hence the null mask with length 0.
        rc = (int)syscall(SYS_set_mempolicy, K_MPOL_DEFAULT, nullptr, 0UL);
        if (rc < 0 && exec) logKernelCall(LOG_DEBUG, fname, "set_mempolicy");
    }
    return rc;
}

// Does not return NULL: the process exits when storage runs out, so callers need no check. Zero
// count or size is raised to 1, because calloc may answer a zero-sized request with NULL, which
// would look like a failure.
void *tvq_calloc(size_t count, size_t size, const char *caller) {
    void *p = calloc(count ? count : 1, size ? size : 1);
    if (!p) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", caller ? caller : "tvq_calloc", "calloc");
        exit(-1);
    }
    return p;
}

// Builds one single-CPU place per chosen CPU, in ascending order, such as "{0},{2}". The caller
// frees the text; NULL means bad arguments or no storage.
char *generateOmpPlaces(const int *cpus, int cpuCount, int threads) {
    if (!cpus || cpuCount < 1 || threads < 1) return nullptr;
    std::vector<int> sorted(cpus, cpus + cpuCount);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> places;
    if (threads == cpuCount) {
        places = sorted;
    } else if (threads < cpuCount) {
        // Spreads the threads over the CPUs: 8 CPUs for 3 threads give 2.67, rounded to step 3, so
        // entries 0, 3 and 6 are used. With 10 CPUs for 7 threads the step is 1, and the size test
        // ends the loop after 7 places.
        int step = (int)roundf((float)cpuCount / (float)threads);
        if (step < 1) step = 1;
        for (int i = 0; i < cpuCount && (int)places.size() < threads; i += step)
            places.push_back(sorted[i]);
    } else {
        // With more threads than CPUs the places wrap around: CPUs 0 and 1 for 3 threads give
        // {0},{1},{0}.
        for (int t = 0; t < threads; t++)
            places.push_back(sorted[t % cpuCount]);
    }
    std::string out;
    for (int c : places) {
        if (!out.empty()) out += ',';
        out += "{" + std::to_string(c) + "}";
    }
    return strdup(out.c_str());
}

namespace {
// Drops everything from the first dot, so that a full and a short host name compare equal.
std::string shortName(const char *h) {
    std::string s(h);
    if (size_t dot = s.find('.'); dot != std::string::npos) s.resize(dot);
    return s;
}
} // namespace

namespace {

// Turns a job-wide task number, counted from 1, into an index on this host, counted from 0. Hosts
// own consecutive numbers in list order: with "hostA 4 hostB 2", task 5 is index 0 on hostB. The
// result is -1 when the host is not reached or the task lies beyond its range.
int localTaskSteps(int task) {
    const char *host = getenv("HOSTNAME");
    if (!host || !*host) host = tq_getmyhostname2();
    const char *hosts = getenv("TVQ_MCPU_HOSTS");
    const char *geometry = getenv("TVQ_TASK_GEOMETRY");
    if (!geometry) geometry = getenv("TVQ_JFAN_TASK_GEOMETRY");
    if (LC2_ON(LC2_FANOUT))
        tq_syslog(LOG_DEBUG,
                  "getLocalTaskId: host=<%s>, taskId=<%d>, TVQ_TASK_GEOMETRY/TVQ_JFAN_TASK_GEOMETRY=<%s>, "
                  "TVQ_MCPU_HOSTS=<%s>",
                  host ? host : "", task, geometry ? geometry : "", hosts ? hosts : "");
    if (!host || !hosts || task < 1) return -1;

    /* Each host with the count of TVQ_MCPU_HOSTS, which alone can end the
     * walk, and the count the geometry gives it. */
    struct Pair {
        std::string name;
        long listed;
        long count;
    };
    std::vector<Pair> pairs;
    std::vector<std::string> words = tqSplit(hosts, " \t");
    // The words alternate between name and count. A last name without a count gets 0, which ends
    // the walk below.
    for (size_t i = 0; i < words.size(); i += 2) {
        long n = i + 1 < words.size() ? strtol(words[i + 1].c_str(), nullptr, 10) : 0;
        pairs.push_back({words[i], n, n});
    }
    if (geometry) {
        int *sizes = nullptr, *tasks = nullptr;
        int groups = processTaskGeometry(geometry, &sizes, &tasks);
        if (groups < 0) return -1;
        // Group sizes replace the counts by position: group 0 goes to the first host. Surplus
        // groups are ignored, and hosts without a group keep their listed count.
        for (int g = 0; g < groups && g < (int)pairs.size(); g++)
            pairs[g].count = sizes[g];
        free(sizes);
        free(tasks);
    }
    std::string local = shortName(host);
    /* Counts come from the environment: one beyond any task number covers
     * every task, so counts are capped there and the running first number
     * cannot overflow. */
    const long long kCountCap = 1LL << 32;
    long long first = 1;
    int result = -1;
    for (const Pair &p : pairs) {
        if (p.listed < 1) break;
        long long count = p.count < kCountCap ? p.count : kCountCap;
        // The first matching host decides, compared without domain and case.
        if (strcasecmp(shortName(p.name.c_str()).c_str(), local.c_str()) == 0) {
            // A task of an earlier host comes out negative: with "hostA 4 hostB 2", task 2 on
            // hostB gives 2 - 5 = -3. Since first can grow beyond an int, the index is clamped
            // before the cast.
            long long index = task - first;
            result = task < first + count ? (index < INT_MIN ? INT_MIN : (int)index) : -1;
            break;
        }
        first += count;
    }
    if (LC2_ON(LC2_FANOUT))
        tq_syslog(LOG_DEBUG, "getLocalTaskId: taskId=<%d>, taskLocalIndex=<%d>", task, result);
    return result;
}

} // namespace

/* Memory that runs out on the way fails the call as a whole. */
int getLocalTaskId(int task) {
    return tq_onNoMemory([&] { return localTaskSteps(task); }, [&]() -> int { return -1; });
}

namespace {

// Reads groups of the form "[suffix:gpus]" and sets one variable per group and name.
// "[1:0,1][2:2,3]" with a vendor other than 1 gives CUDA_VISIBLE_DEVICES1=0,1 and
// CUDA_VISIBLE_DEVICES2=2,3. Vendor 1 sets all three names of the amd table instead.
int gpuEnvSteps(const char *taskList, int vendor) {
    static const char fname[] = "setGPUEnvFromAlloc";
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering...", fname);
    if (!taskList) return -1;
    if (trace()) tq_syslog(LOG_DEBUG1, "%s: taskListEnvStr=%s", fname, taskList);
    // Text before the first bracket is skipped. No bracket at all is an error, while a lone "[" at
    // the end counts as an empty list.
    const char *p = strchr(taskList, '[');
    if (!p) return -1;
    if (strlen(p) <= 1) return 0;
    static const char *const amd[] = {"ROCR_VISIBLE_DEVICES", "HIP_VISIBLE_DEVICES", "GPU_DEVICE_ORDINAL"};
    static const char *const nvidia[] = {"CUDA_VISIBLE_DEVICES"};
    while (p && *p == '[') {
        const char *close = strchr(p, ']');
        // Without a closing bracket the group takes the rest of the text and is the last one.
        std::string item(p + 1, close ? (size_t)(close - p - 1) : strlen(p + 1));
        size_t digits = strspn(item.c_str(), "0123456789");
        // A group that does not start with digits and a colon is passed over without failing the
        // call.
        if (digits > 0 && digits < item.size() && item[digits] == ':') {
            std::string suffix = item.substr(0, digits);
            std::string rest = item.substr(digits + 1);
            // The GPU list ends at the first character that is neither digit nor comma; if nothing
            // is left, no variable is set.
            std::string gpus = rest.substr(0, strspn(rest.c_str(), "0123456789,"));
            if (!gpus.empty()) {
                auto names = vendor == 1 ? amd : nvidia;
                // Has to match the length of the table chosen above.
                int n = vendor == 1 ? 3 : 1;
                for (int i = 0; i < n; i++) {
                    std::string var = std::string(names[i]) + suffix;
                    if (trace())
                        tq_syslog(LOG_DEBUG2, "%s: putEnv(%s, %s)", fname, var.c_str(), gpus.c_str());
                    setenv(var.c_str(), gpus.c_str(), 1);
                }
            }
        }
        if (!close) break;
        // Jumps over anything between two groups, so p is either at a bracket or null.
        p = strchr(close, '[');
    }
    return 0;
}

} // namespace

/* Memory that runs out on the way fails the call as a whole. */
int setGPUEnvFromAlloc(const char *taskList, int vendor) {
    return tq_onNoMemory([&] { return gpuEnvSteps(taskList, vendor); }, [&]() -> int { return -1; });
}

namespace {
// Shared result of getAffInfo, overwritten by each call. Use or copy it before the next call,
// including the hidden ones in isAffJobfromFanoutInfo, setTVQAffEnv and setMPIAffEnv.
struct affBindInfo affSummary;
// Separate copy behind setTVQAffEnv's result, so later getAffInfo calls leave it intact.
struct affBindInfo tvqAffSummary;

// Merges one task into info: CPUs and NUMA nodes accumulate, and the numerically highest memory
// policy wins. A task without units adds nothing, not even its policy.
void summarise(const struct taskAffSpec &spec, struct affBindInfo *info, bool *any) {
    if (spec.numPus < 1 || !spec.pus) return;
    for (int i = 0; i < spec.numPus; i++) {
        unsigned cpu = spec.pus[i];
        // CPU 70 lands in word 1, bit 6. Numbers beyond the mask are dropped.
        if (cpu < AFF_CPU_MASK_BITS) info->cpuMask[cpu / 64] |= 1ULL << (cpu % 64);
    }
    if (spec.memPolicy != AFF_MEM_NONE) {
        // A node outside the mask sets no bit, yet the task's policy below still counts.
        if (spec.numaId >= 0 && spec.numaId < AFF_NUMA_MASK_BITS)
            info->numaMask[spec.numaId / 64] |= 1ULL << (spec.numaId % 64);
        info->memPolicy = std::max(info->memPolicy, spec.memPolicy);
    }
    *any = true;
}

// The first entry with the key wins. A null result means the key is absent or its value is null.
const char *keyValue(const struct fanoutHostSpec *spec, const char *key) {
    for (int i = 0; spec->keyVals && i < spec->numKeyVal; i++)
        if (spec->keyVals[i].key && strcmp(spec->keyVals[i].key, key) == 0) return spec->keyVals[i].val;
    return nullptr;
}

int gpuEnvFrom(const struct fanoutHostSpec *spec, const char *listKey) {
    if (!spec) return -1;
    const char *list = keyValue(spec, listKey);
    if (!list) return -1;
    const char *vendor = keyValue(spec, "JOB_GPU_VENDOR");
    // Without a vendor entry the code is 0, which selects the CUDA name.
    return setGPUEnvFromAlloc(list, vendor ? atoi(vendor) : 0);
}
} // namespace

// Returns the shared affSummary, not to be freed, or NULL when no task has units.
struct affBindInfo *getAffInfo(int count, const struct taskAffSpec *specs) {
    memset(&affSummary, 0, sizeof affSummary);
    bool any = false;
    for (int i = 0; specs && i < count; i++)
        summarise(specs[i], &affSummary, &any);
    if (!any) return nullptr;
    affSummary.valid = 1;
    return &affSummary;
}

// Each output is optional, and the caller frees what it receives. A null list can mean an empty
// mask, and the node list stays null without a memory policy; the return value is 0 in every case.
int getCpusandNumasList(const struct affBindInfo *info, char **cpuList, char **numaList) {
    if (cpuList) *cpuList = info ? getAffBindList(info->cpuMask, AFF_CPU_MASK_WORDS) : nullptr;
    if (numaList)
        *numaList = (info && info->memPolicy != AFF_MEM_NONE)
                        ? getAffBindList(info->numaMask, AFF_NUMA_MASK_WORDS)
                        : nullptr;
    return 0;
}

// Asks getAffInfo just for null or not, but overwrites the shared summary on the way.
int isAffJobfromFanoutInfo(const struct fanoutHostSpec *spec, const char *host) {
    if (!spec || !spec->host || !host || !equalHost_(spec->host, host)) return 0;
    return getAffInfo(spec->numTaskAffSpec, spec->taskAffSpecs) != nullptr;
}

struct affBindInfo *setTVQAffEnv(int count, const struct taskAffSpec *specs) {
    struct affBindInfo *info = getAffInfo(count, specs);
    if (!info) return nullptr;
    // Copied before use because the shared summary is lost with the next getAffInfo call.
    tvqAffSummary = *info;
    char *cpus = nullptr, *numas = nullptr;
    getCpusandNumasList(&tvqAffSummary, &cpus, &numas);
    setenv("TVQ_BIND_CPU_LIST", cpus ? cpus : "", 1);
    // Without a memory policy both memory variables keep whatever value they had.
    if (tvqAffSummary.memPolicy != AFF_MEM_NONE) {
        setenv("TVQ_BIND_MEM_LIST", numas ? numas : "", 1);
        setenv("TVQ_BIND_MEM_POLICY",
               tvqAffSummary.memPolicy == AFF_MEM_LOCALONLY ? "localonly" : "localprefer", 1);
    }
    free(cpus);
    free(numas);
    return &tvqAffSummary;
}

void setMPIAffEnv(int count, const struct taskAffSpec *specs) {
    if (count < 1 || !specs) return;
    int maxPolicy = 0, task = 0;
    for (int i = 0; i < count; i++) {
        // Summarises one task at a time, and info is used up before the next round overwrites it.
        struct affBindInfo *info = getAffInfo(1, &specs[i]);
        if (!info) continue;
        char *cpus = getAffBindList(info->cpuMask, AFF_CPU_MASK_WORDS);
        char name[32];
        // Numbers count the tasks that have units: if the second of three has none, the first and
        // third become RM_CPUTASK1 and RM_CPUTASK2.
        snprintf(name, sizeof name, "RM_CPUTASK%d", ++task);
        setenv(name, cpus ? cpus : "", 1);
        free(cpus);
        maxPolicy = std::max(maxPolicy, info->memPolicy);
    }
    if (maxPolicy != 0) setenv("RM_MEM_AFFINITY", maxPolicy == AFF_MEM_LOCALONLY ? "yes" : "no", 1);
    // The thread count comes from the first task alone, its two factors multiplied as long: 2 and
    // 4 give 8.
    long threads = (long)specs[0].threadFactorA * specs[0].threadFactorB;
    // A value already in the environment is kept. TVQ_OMP_NUM_THREADS marks that the number was
    // set here.
    if (!getenv("OMP_NUM_THREADS") && threads > 1) {
        setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        setenv("TVQ_OMP_NUM_THREADS", "Y", 1);
    }
}

// Differs from setGPUEnv4OrigTasks just in the key of the list; both write the same variable
// names, so the later call wins where suffixes coincide.
int setGPUEnv4Tasks(const struct fanoutHostSpec *spec) {
    return gpuEnvFrom(spec, "NGPUS_NEW_TASK_LIST");
}

int setGPUEnv4OrigTasks(const struct fanoutHostSpec *spec) {
    return gpuEnvFrom(spec, "NGPUS_NEW_TASK_LIST_ORIG");
}
