/* Collection of the hardware counters on the local host: the core counters
 * of one process through performance events, the uncore memory traffic
 * through model-specific registers or the memory controller's PCI
 * configuration pages. */
#include "batch/tvq.query/tvq.energy.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>

#include "base/lib/lib.hooks.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.query/tvq.energy.int.h"

// The raw system call returns -1 and leaves the reason in errno, which initCoreCounters copies
// before it logs anything.
int tvqSysPerfEventOpen(struct perf_event_attr *attr, pid_t pid, int cpu, int groupFd, unsigned long flags) {
    return (int)syscall(SYS_perf_event_open, attr, pid, cpu, groupFd, flags);
}

// The collection goes through these variables at each use, so a new path or function counts from
// the next call on. tvqMsrPathFmt must take exactly one int, because msrPath passes it the
// processor number and nothing else.
const char *tvqCpuinfoPath = "/proc/cpuinfo";
const char *tvqMsrPathFmt = "/dev/cpu/%d/msr";
const char *tvqMemDevPath = "/dev/mem";
const char *tvqMcfgPath = "/sys/firmware/acpi/tables/MCFG";
tvqPerfOpenFn tvqPerfEventOpen = tvqSysPerfEventOpen;
tvqMsrWriteFn tvqMsrWrite = wrmsr;
tvqMsrReadFn tvqMsrRead = rdmsr_;

namespace {

/* A processor or socket number beyond this comes from a description we do
 * not believe; no host has that many. */
constexpr int kMaxCpuNumber = 1 << 16;

/* The attribute record as the kernel has known it since its third
 * revision; later fields stay zero. */
constexpr unsigned kPerfAttrSize = 80;

/* One core event.  Entries 0 and 1 are a slot each; entry 4, the
 * floating-point work, is the weighted sum of the packed and scalar
 * operation events. */
struct CoreSlot {
    uint32_t type;
    uint64_t config;
    // An optional event that cannot be opened leaves its descriptor at -1 and is skipped when
    // reading; a required one that fails ends the whole core set-up.
    bool optional;
    int entry; /* -1: opened but not reported */
    // Applied only to the slots that report to HOST_GFLOPS: a scaled count of 1000 with weight 4
    // adds 4000 there. Other reported slots store their count unweighted.
    unsigned weight;
};
// The position in this table is also the position in Collection::fd, so set-up and reading must
// walk both with the same index.
constexpr CoreSlot kSlots[] = {
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_CPU_CYCLES, false, HOST_UNHALTED_CORE_CYCLES, 1},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS, false, HOST_INSTRUCTIONS_RETIRED, 1},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_CACHE_REFERENCES, true, -1, 0},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_CACHE_MISSES, true, -1, 0},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_BRANCH_INSTRUCTIONS, true, -1, 0},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_BRANCH_MISSES, true, -1, 0},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_BUS_CYCLES, true, -1, 0},
    {PERF_TYPE_RAW, 0x80F0, true, -1, 0},
    {PERF_TYPE_RAW, 0x143, true, -1, 0},
    {PERF_TYPE_RAW, 0x532010, false, HOST_GFLOPS, 1},
    {PERF_TYPE_RAW, 0x538010, false, HOST_GFLOPS, 1},
    {PERF_TYPE_RAW, 0x534010, false, HOST_GFLOPS, 4},
    {PERF_TYPE_RAW, 0x531010, false, HOST_GFLOPS, 2},
    {PERF_TYPE_RAW, 0x530111, false, HOST_GFLOPS, 8},
    {PERF_TYPE_RAW, 0x530211, false, HOST_GFLOPS, 4},
};
constexpr int kNumSlots = sizeof(kSlots) / sizeof(kSlots[0]);

// writeAll carries these out in array order, and a register may appear several times: in kNhmInit
// 0x391 first takes 0 and takes its final value as the very last write. Sorting or merging entries
// would change what the hardware sees.
struct MsrWrite {
    uint32_t reg;
    uint64_t value;
};

/* Uncore programming of the processor models whose memory traffic is
 * counted in model-specific registers: the writes that start counting,
 * those that stop it, and the registers whose sum is the number of cache
 * lines moved. */
constexpr MsrWrite kNhmInit[] = {{0x395, 0},
                                 {0x394, 0},
                                 {0x3C0, 0},
                                 {0x3C1, 0},
                                 {0x3B0, 0},
                                 {0x3B1, 0},
                                 {0x391, 0},
                                 {0x393, 0},
                                 {0x396, 0},
                                 {0x1A6, 0},
                                 {0x395, 1},
                                 {0x3C0, 0x400000},
                                 {0x3C1, 0x400000},
                                 {0x3C0, 0x40072C},
                                 {0x3C1, 0x40072F},
                                 {0x3B0, 0},
                                 {0x3B1, 0},
                                 {0x391, 0},
                                 {0x391, 0x10000001FULL}};
constexpr MsrWrite kNhmReset[] = {{0x391, 0}};
constexpr uint32_t kNhmRead[] = {0x3B0, 0x3B1};

constexpr MsrWrite kWsmExInit[] = {
    {0xCA0, 0},      {0xCB0, 0},      {0xCE0, 0},      {0xCF0, 0},          {0xC20, 0},
    {0xC32, 0},      {0xC60, 0},      {0xC72, 0},      {0xC00, 0x20000000}, {0xCAB, 0x5000},
    {0xCB0, 0x1A41}, {0xCEB, 0x5000}, {0xCF0, 0x1A41}, {0xC32, 0x19},       {0xC72, 0x19},
    {0xCB1, 0},      {0xCF1, 0},      {0xC33, 0},      {0xC73, 0},          {0xCA0, 3},
    {0xCE0, 3},      {0xC20, 2},      {0xC60, 2},      {0xC00, 0x10000000}};
constexpr MsrWrite kWsmExReset[] = {{0xCA0, 0}, {0xCE0, 0}, {0xC20, 0}, {0xC60, 0}, {0xC00, 0}};
constexpr uint32_t kWsmExRead[] = {0xCB1, 0xCF1, 0xC33, 0xC73};

struct MsrModel {
    // A row with fewer than three models repeats one, as 47 does. An empty place would be
    // zero-filled and would match model 0.
    int models[3];
    const MsrWrite *init;
    size_t numInit;
    const MsrWrite *reset;
    size_t numReset;
    const uint32_t *read;
    size_t numRead;
};
// Works on true arrays only; given a pointer it would divide the pointer's size and yield a wrong
// count.
#define TVQ_N(a) (sizeof(a) / sizeof((a)[0]))
const MsrModel kMsrModels[] = {
    {{26, 37, 44}, kNhmInit, TVQ_N(kNhmInit), kNhmReset, TVQ_N(kNhmReset), kNhmRead, TVQ_N(kNhmRead)},
    {{47, 47, 47},
     kWsmExInit,
     TVQ_N(kWsmExInit),
     kWsmExReset,
     TVQ_N(kWsmExReset),
     kWsmExRead,
     TVQ_N(kWsmExRead)},
};

// Null means that the model has no register programming. Callers then ask pciModel, and a model in
// neither group is set up without any uncore work and reports 0 traffic.
const MsrModel *msrModel(int model) {
    for (const MsrModel &m : kMsrModels)
        for (int x : m.models)
            if (x == model) return &m;
    return nullptr;
}

/* Models whose memory controllers count in their PCI configuration pages:
 * device 16 and device 30, functions 4, 5, 0 and 1 of each, per socket. */
bool pciModel(int model) {
    return model == 45 || model == 62;
}
constexpr struct {
    int device, function;
} kPciPages[] = {{16, 4}, {16, 5}, {16, 0}, {16, 1}, {30, 4}, {30, 5}, {30, 0}, {30, 1}};
// The same offset is written more than once, so order counts here too; the store in
// init_uncore_counters goes through a volatile pointer so that no earlier write is dropped.
constexpr struct {
    unsigned offset;
    uint32_t value;
} kPciInit[] = {{0xF4, 0x10000},  {0xF4, 0x10100},  {0xD8, 0x400000}, {0xD8, 0x400304},
                {0xDC, 0x400000}, {0xDC, 0x400C04}, {0xF4, 0x10102},  {0xF4, 0x10000}};
constexpr unsigned kPciCounters[] = {0xA0, 0xA8};
constexpr size_t kPageSize = 4096;
constexpr int kCacheLine = 64;

// A mapped page together with the descriptor it was mapped from. The collection owns both, and
// releasePages gives both back.
struct Page {
    volatile unsigned char *addr;
    int fd;
};

/* Process-wide collection state: what is set up stays until reset. */
struct Collection {
    // True once cpu holds a successful parse. settle clears it when neither group of counters is
    // up, so the description is kept as long as a running collection depends on it.
    bool described = false;
    hwCpuInfo cpu;
    bool coreUp = false;
    bool uncoreUp = false;
    // One descriptor per entry of kSlots, -1 where none is open. The constructor has to fill it,
    // because 0 is a valid descriptor and closeCoreSlots would close it.
    int fd[kNumSlots];
    std::vector<std::vector<Page>> mchn; /* per socket, in socket order */
    Collection() { std::fill(fd, fd + kNumSlots, -1); }
};

Collection &coll() {
    static Collection c;
    return c;
}

bool trace() {
    return (logclass & LC_TRACE) != 0;
}
bool dez() {
    return LC2_ON(LC2_DEZ);
}

// Gives an empty string for a negative processor number or a path that does not fit; rdmsr_ and
// wrmsr take that as failure before opening anything.
std::string msrPath(int cpu) {
    if (cpu < 0) return "";
    char path[4096];
    int n = snprintf(path, sizeof path, tvqMsrPathFmt, cpu);
    if (n < 0 || (size_t)n >= sizeof path) return "";
    return path;
}

/* A register that cannot be read counts as 0. */
uint64_t readReg(int cpu, uint32_t reg) {
    uint64_t value = 0;
    if (tvqMsrRead(cpu, reg, &value) < 0) return 0;
    return value;
}

/* Runs the calling process on one processor while a socket's registers are
 * worked on, and gives back the processors it had. */
struct OnProcessor {
    cpu_set_t *saved = nullptr;
    size_t size = 0;
    bool moved = false;
    OnProcessor(int cpu, int known) {
        // The set must cover the target processor and be large enough for the kernel's own mask,
        // or sched_getaffinity refuses it. With cpu 1500 and 1600 known processors the set gets
        // room for 1600; on a small host it gets 1024.
        int n = std::max({1024, cpu + 1, known});
        saved = CPU_ALLOC(n);
        cpu_set_t *one = CPU_ALLOC(n);
        size = CPU_ALLOC_SIZE(n);
        // The old set is fetched before anything changes, so a move is attempted only when there
        // is something to go back to.
        if (saved && one && cpu >= 0 && sched_getaffinity(0, size, saved) == 0) {
            CPU_ZERO_S(size, one);
            CPU_SET_S(cpu, size, one);
            moved = sched_setaffinity(0, size, one) == 0;
        }
        if (one) CPU_FREE(one);
    }
    ~OnProcessor() {
        if (moved) sched_setaffinity(0, size, saved);
        if (saved) CPU_FREE(saved);
    }
    // A copy would restore the affinity and free the saved set a second time.
    OnProcessor(const OnProcessor &) = delete;
    OnProcessor &operator=(const OnProcessor &) = delete;
};

// Clearing the list makes a repeated call harmless, which init_uncore_counters relies on when it
// calls this before each set-up.
void releasePages(Collection &c) {
    for (auto &socket : c.mchn)
        for (Page &p : socket) {
            munmap((void *)p.addr, kPageSize);
            close(p.fd);
        }
    c.mchn.clear();
}

// Each entry goes back to -1 after closing, so that a second call cannot close a descriptor number
// the process has since reused.
void closeCoreSlots(Collection &c) {
    for (int &fd : c.fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

// The parse is done once and kept. A failure is not remembered, so the next call opens and parses
// the description again.
bool describe(Collection &c) {
    if (c.described) return true;
    FILE *fp = fopen(tvqCpuinfoPath, "re");
    if (!fp) return false;
    int rc = parseCpuInfo_(fp, &c.cpu);
    fclose(fp);
    c.described = rc == 0;
    return c.described;
}

// Opens each event of kSlots for one process, on whatever processor it runs, each event as a group
// of its own. On failure no slot stays open; on success some optional ones may still be -1.
int initCoreCounters(Collection &c, int pid) {
    static const char fname[] = "init_core_counters";
    for (int i = 0; i < kNumSlots; i++) {
        struct perf_event_attr attr;
        // The kernel rejects a record with unknown bits set, so everything not assigned below has
        // to be zero.
        memset(&attr, 0, sizeof attr);
        attr.type = kSlots[i].type;
        attr.size = kPerfAttrSize;
        attr.config = kSlots[i].config;
        // This choice makes each read return three 64-bit words: value, time enabled, time
        // running. readCoreCounters expects exactly that layout, so the two must change together.
        attr.read_format = PERF_FORMAT_TOTAL_TIME_ENABLED | PERF_FORMAT_TOTAL_TIME_RUNNING;
        // Children the process creates after this point are counted along with it; those already
        // running are not.
        attr.inherit = 1;
        attr.enable_on_exec = 1;
        // Counting starts as soon as the event is opened, without waiting for an exec.
        attr.disabled = 0;
        /* Close-on-exec: the descriptors are ours, not the programs we start. */
        int fd = tvqPerfEventOpen(&attr, (pid_t)pid, -1, -1, PERF_FLAG_FD_CLOEXEC);
        if (fd >= 0) {
            c.fd[i] = fd;
            continue;
        }
        // Saved at once, since the logging call may overwrite errno.
        int err = errno;
        bool optional = kSlots[i].optional;
        if (dez())
            tq_syslog(optional ? LOG_DEBUG2 : LOG_ERR,
                      "%s: perf_event_open failed for collecting counter(%d), perf event type(%lu) and "
                      "config(%lu), errno(%d:%s).%s",
                      fname, i, (unsigned long)kSlots[i].type, (unsigned long)kSlots[i].config, err,
                      strerror(err), optional ? " Temporary ignoring..." : "");
        /* Without the optional events the reported figures are still whole. */
        if (optional) continue;
        closeCoreSlots(c);
        return -1;
    }
    return 0;
}

// Corrects a count for the time its event was off the hardware. A value of 1000 with 300 enabled
// and 100 running gives 3000; an event that never ran gives 0, which also avoids the division by
// zero.
uint64_t scaled(uint64_t value, uint64_t enabled, uint64_t running) {
    if (running == 0) return 0;
    if (running >= enabled) return value;
    /* The event shared the counters with others: extrapolate to the whole
     * time it was enabled. */
    double v = (double)value * (double)enabled / (double)running + 0.5;
    // The constant is 2 to the power 64. Converting a double that large to uint64_t is undefined,
    // so the result stops at the maximum.
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    return (uint64_t)v;
}

// Adds into the HOST_GFLOPS entry, so the caller must clear the array first. Counts of 50 at
// weight 1 and 100 at weight 4 make 450 there.
int readCoreCounters(Collection &c, unsigned long long *counters) {
    for (int i = 0; i < kNumSlots; i++) {
        if (c.fd[i] < 0) continue;
        uint64_t rec[3] = {0, 0, 0}; /* value, time enabled, time running */
        size_t got = 0;
        while (got < sizeof rec) {
            ssize_t n = read(c.fd[i], (char *)rec + got, sizeof rec - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            // At end of file the missing words stay zero; a running time of 0 then makes scaled
            // return 0 for this slot.
            if (n == 0) break;
            got += (size_t)n;
        }
        uint64_t v = scaled(rec[0], rec[1], rec[2]);
        if (kSlots[i].entry == HOST_GFLOPS)
            counters[HOST_GFLOPS] += (unsigned long long)kSlots[i].weight * v;
        else if (kSlots[i].entry >= 0)
            counters[kSlots[i].entry] = v;
    }
    return 0;
}

// Stops at the first write that fails; the ones before it stay in effect.
int writeAll(int cpu, const MsrWrite *writes, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (tvqMsrWrite(cpu, writes[i].reg, writes[i].value) < 0) return -1;
    return 0;
}

/* With nothing left running, the next set-up looks at the host afresh. */
void settle(Collection &c) {
    if (!c.coreUp && !c.uncoreUp) c.described = false;
}

// Takes down only the groups named in type, and succeeds when nothing is up. The processor
// description must still be in place for the uncore part, so settle comes last.
int resetCollection(Collection &c, int type) {
    if (dez())
        tq_syslog(LOG_DEBUG3, "%s: Reset hardware counters collection", "getCurrentInstHardwareCounters");
    if (!c.coreUp && !c.uncoreUp) {
        settle(c);
        return 0;
    }
    if ((type & HW_COUNTER_CORE) && c.coreUp) {
        closeCoreSlots(c);
        c.coreUp = false;
    }
    if ((type & HW_COUNTER_UNCORE) && c.uncoreUp) {
        if (const MsrModel *m = msrModel(c.cpu.model)) {
            int known = (int)c.cpu.cpuSocket.size();
            for (int cpu : c.cpu.socketFirstCpu) {
                OnProcessor on(cpu, known);
                // The result is ignored: a register that refuses the write does not keep the
                // collection marked as running.
                writeAll(cpu, m->reset, m->numReset);
            }
        }
        // Has work only on the models with mapped pages; for the register models the list is
        // empty.
        releasePages(c);
        c.uncoreUp = false;
    }
    settle(c);
    return 0;
}

// Null is accepted because the failure to become root is handled before a reset request, which
// carries no array, is told apart. Otherwise the array must have room for NUM_HARDWARE_COUNTERS
// entries.
void zero(unsigned long long *counters) {
    if (counters) memset(counters, 0, NUM_HARDWARE_COUNTERS * sizeof counters[0]);
}

/* Whatever the sampling does as root, the caller's effective user comes
 * back on every road out. */
struct RootFor {
    uid_t saved;
    bool ok;
    // The effective user is noted in the initialiser, before the switch in the body, so the
    // destructor has the right one to return to even when ok is false.
    RootFor() : saved(geteuid()) { ok = tavSetXUid(0, -1, 0, -1, (tqAnyFn_t)seteuid) == 0; }
    ~RootFor() { tavSetXUid(0, -1, (int)saved, -1, (tqAnyFn_t)seteuid); }
    RootFor(const RootFor &) = delete;
    RootFor &operator=(const RootFor &) = delete;
};

// Accepts a whole decimal number from 0 to kMaxCpuNumber with blanks around it: " 7 " gives 7,
// while "7x", "-1" and a blank text are refused. On refusal *out keeps its old value.
bool parseInt(const char *text, int *out) {
    while (*text == ' ' || *text == '\t')
        text++;
    if (!*text) return false;
    char *end;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < 0 || v > kMaxCpuNumber) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        end++;
    if (*end) return false;
    *out = (int)v;
    return true;
}

// Works on the half-open range from b to e and may return an empty string. The exact comparison of
// keys later depends on it, as tabs stand before the colon in the description.
std::string trimmed(const char *b, const char *e) {
    while (b < e && (*b == ' ' || *b == '\t'))
        b++;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r'))
        e--;
    return std::string(b, e);
}

} // namespace

namespace {

// Reads the description block by block: a "processor" line sets the current processor and the
// lines after it describe that one. On -1 the record may be partly filled, so only a result of 0
// makes it usable.
int cpuInfoSteps(FILE *fp, struct hwCpuInfo *info) {
    if (!fp || !info) return -1;
    *info = hwCpuInfo();
    // Passing this list only lets the reading go on; the second list decides at the end. Model 30
    // is turned into 26 and passes, while 23 and 28 are read to the end and then refused.
    static const int accepted[] = {23, 26, 28, 30, 37, 42, 44, 45, 46, 47, 62};
    static const int supported[] = {26, 37, 42, 44, 45, 46, 47, 62};
    bool vendorOk = false, bad = false;
    int cur = -1;
    char *line = nullptr;
    size_t cap = 0;
    ssize_t len;
    /* The caller answers for storage that runs out; the line buffer goes
     * on the way. */
    try {
        while (!bad && (len = getline(&line, &cap, fp)) > 0) {
            // Blank lines between processors have no colon and are skipped; the current processor
            // stays until the next "processor" line.
            const char *colon = (const char *)memchr(line, ':', (size_t)len);
            if (!colon) continue;
            std::string key = trimmed(line, colon);
            std::string value = trimmed(colon + 1, line + len);
            int n = 0;
            if (key == "processor") {
                // parseInt lets kMaxCpuNumber itself through, so it is refused here; this bounds
                // the vectors sized from the number below.
                if (!parseInt(value.c_str(), &n) || n >= kMaxCpuNumber) {
                    bad = true;
                    break;
                }
                cur = n;
                info->processors++;
                // Both vectors are indexed by processor number, and gaps stay -1. Processors 0, 1
                // and 4 give five entries, with 2 and 3 at -1, while processors counts 3.
                if ((size_t)n >= info->cpuSocket.size()) {
                    info->cpuSocket.resize((size_t)n + 1, -1);
                    info->cpuCore.resize((size_t)n + 1, -1);
                }
                continue;
            }
            // Lines ahead of the first processor belong to none and would index the vectors with
            // -1.
            if (cur < 0) continue;
            if (key == "physical id") {
                if (!parseInt(value.c_str(), &n)) {
                    bad = true;
                    break;
                }
                info->cpuSocket[(size_t)cur] = n;
                // socketIds and socketFirstCpu grow together, so equal positions mean the same
                // socket. If processors 0 and 2 sit on socket 0 and 1 and 3 on socket 1, the first
                // processors are 0 and 1.
                if (std::find(info->socketIds.begin(), info->socketIds.end(), n) == info->socketIds.end()) {
                    info->socketIds.push_back(n);
                    info->socketFirstCpu.push_back(cur);
                }
            } else if (key == "core id") {
                if (!parseInt(value.c_str(), &n)) {
                    bad = true;
                    break;
                }
                info->cpuCore[(size_t)cur] = n;
            } else if (cur == 0 && key == "vendor_id") {
                // Vendor, family and model are taken from processor 0 alone. A description without
                // that processor leaves vendorOk false and is refused at the end.
                vendorOk = value == "GenuineIntel";
                bad = !vendorOk;
            } else if (cur == 0 && key == "cpu family") {
                bad = !parseInt(value.c_str(), &info->family) || info->family != 6;
            } else if (cur == 0 && key == "model") {
                bad = !parseInt(value.c_str(), &info->model) ||
                      std::find(std::begin(accepted), std::end(accepted), info->model) == std::end(accepted);
                if (info->model == 30) info->model = 26;
            }
        }
    } catch (const std::bad_alloc &) {
        // getline's buffer is plain malloc storage that nothing else frees; the exception then
        // travels on to parseCpuInfo_, which turns it into -1.
        free(line);
        throw;
    }
    free(line);
    // Core numbers repeat from socket to socket, so they are collected per socket. Two sockets
    // that both use core ids 0 to 3 make 8 cores, and threads sharing a core count once.
    std::map<int, std::set<int>> coresOf;
    for (size_t p = 0; p < info->cpuSocket.size(); p++)
        if (info->cpuSocket[p] >= 0 && info->cpuCore[p] >= 0)
            coresOf[info->cpuSocket[p]].insert(info->cpuCore[p]);
    for (const auto &s : coresOf)
        info->cores += (int)s.second.size();
    info->sockets = (int)info->socketIds.size();
    // Whole-number division, guarded against a description without core ids: 16 processors on 8
    // cores give 2.
    if (info->cores > 0) info->threadsPerCore = info->processors / info->cores;
    if (bad || !vendorOk || info->family != 6 || info->cores == 0) return -1;
    if (std::find(std::begin(supported), std::end(supported), info->model) == std::end(supported)) return -1;
    return 0;
}

} // namespace

/* Memory that runs out on the way fails the call as a whole. */
int parseCpuInfo_(FILE *fp, struct hwCpuInfo *info) {
    return tq_onNoMemory([&] { return cpuInfoSteps(fp, info); }, [&]() -> int { return -1; });
}

int rdmsr_(int cpu, uint32_t reg, uint64_t *value) {
    std::string path = msrPath(cpu);
    if (path.empty() || !value) return -1;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The register number serves as the file offset, and the device moves eight bytes at a time;
    // anything shorter is a failure.
    ssize_t n = pread(fd, value, sizeof *value, (off_t)reg);
    close(fd);
    return n == (ssize_t)sizeof *value ? 0 : -1;
}

int wrmsr(int cpu, uint32_t reg, uint64_t value) {
    std::string path = msrPath(cpu);
    if (path.empty()) return -1;
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = pwrite(fd, &value, sizeof value, (off_t)reg);
    close(fd);
    return n == (ssize_t)sizeof value ? 0 : -1;
}

// On success the caller owns both the mapping and *fd and must release both. Failure is
// MAP_FAILED, not null, and leaves *fd untouched.
void *mmap_memory_channel(int bus, int device, int function, int *fd) {
    if (!fd || bus < 0 || bus > 255 || device < 0 || device > 31 || function < 0 || function > 7)
        return MAP_FAILED;
    int mem = open(tvqMemDevPath, O_RDWR | O_CLOEXEC);
    if (mem < 0) return MAP_FAILED;
    uint64_t base = 0;
    int mcfg = open(tvqMcfgPath, O_RDONLY | O_CLOEXEC);
    // The table begins with a 36-byte ACPI header and 8 reserved bytes, so the base address of its
    // first entry starts at byte 44.
    bool haveBase = mcfg >= 0 && pread(mcfg, &base, sizeof base, 44) == (ssize_t)sizeof base;
    if (mcfg >= 0) close(mcfg);
    /* The base comes from a file: it must leave room for the page. */
    uint64_t page = (((uint64_t)bus * 32 + (uint64_t)device) * 8 + (uint64_t)function) * kPageSize;
    // A mapping offset must be page-aligned and fit off_t. Bus 127, device 16, function 4 gives
    // ((127 * 32 + 16) * 8 + 4) * 4096 = 133709824, which is added to the base.
    if (!haveBase || base % kPageSize != 0 || base > (uint64_t)INT64_MAX - page - kPageSize) {
        close(mem);
        return MAP_FAILED;
    }
    void *addr = mmap(nullptr, kPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, mem, (off_t)(base + page));
    if (addr == MAP_FAILED) {
        close(mem);
        return MAP_FAILED;
    }
    *fd = mem;
    return addr;
}

int init_uncore_counters(void) {
    Collection &c = coll();
    std::string msr0 = msrPath(0);
    // Tests that processor 0's register device can be opened for reading and writing, and does so
    // for every model, including those counted through PCI pages.
    int probe = msr0.empty() ? -1 : open(msr0.c_str(), O_RDWR | O_CLOEXEC);
    if (probe < 0) return -1;
    close(probe);
    if (!describe(c)) return -1;
    /* A second set-up replaces the pages of the first one. */
    releasePages(c);
    int known = (int)c.cpu.cpuSocket.size();
    if (const MsrModel *m = msrModel(c.cpu.model)) {
        // Uncore registers are shared by a whole socket, so one processor per socket is enough;
        // using more would count the same traffic repeatedly when reading.
        for (int cpu : c.cpu.socketFirstCpu) {
            OnProcessor on(cpu, known);
            if (writeAll(cpu, m->init, m->numInit) < 0) return -1;
        }
        return 0;
    }
    if (!pciModel(c.cpu.model)) return 0;
    for (size_t s = 0; s < c.cpu.socketFirstCpu.size(); s++) {
        int bus = s == 0 ? 0x7F : 0xFF;
        // The socket's entry is added before its pages are mapped, so a failure half-way leaves
        // them where releasePages finds them.
        c.mchn.emplace_back();
        for (const auto &pg : kPciPages) {
            int fd = -1;
            void *addr = mmap_memory_channel(bus, pg.device, pg.function, &fd);
            if (addr == MAP_FAILED) {
                releasePages(c);
                return -1;
            }
            c.mchn.back().push_back(Page{(volatile unsigned char *)addr, fd});
        }
        // Programming starts only after all pages of this socket are mapped.
        for (Page &p : c.mchn.back())
            for (const auto &w : kPciInit)
                *(volatile uint32_t *)(p.addr + w.offset) = w.value;
    }
    return 0;
}

int read_uncore_counters(unsigned long long *counters) {
    if (!counters) return 0;
    Collection &c = coll();
    // Summed as a double, so adding sockets cannot wrap around; 1000 lines add 64000 bytes.
    double total = 0.0;
    if (c.described) {
        int known = (int)c.cpu.cpuSocket.size();
        if (const MsrModel *m = msrModel(c.cpu.model)) {
            for (int cpu : c.cpu.socketFirstCpu) {
                OnProcessor on(cpu, known);
                uint64_t lines = 0;
                for (size_t r = 0; r < m->numRead; r++)
                    lines += readReg(cpu, m->read[r]);
                total += (double)lines * kCacheLine;
            }
        } else if (pciModel(c.cpu.model)) {
            for (const auto &socket : c.mchn)
                for (const Page &p : socket) {
                    uint64_t lines = 0;
                    for (unsigned off : kPciCounters)
                        lines += *(volatile uint64_t *)(p.addr + off);
                    total += (double)lines * kCacheLine;
                }
        }
    }
    // All traffic, reads and writes together, lands in this entry in bytes, capped at the largest
    // value the type holds; the entry below is set to 0.
    counters[HOST_UNC_LLC_MISS_READ] =
        total >= 18446744073709551616.0 ? UINT64_MAX : (unsigned long long)total;
    counters[HOST_UNC_QMC_WRITES_FULL_ANY] = 0;
    return 0;
}

// Sets up the missing groups on the first call, then reads; later calls only read. The pid matters
// only while the core events are being opened, so another process is counted only after a reset.
// With a null array the call is a reset instead.
int getCurrentInstHardwareCounters(int pid, unsigned long long *counters, int type) {
    static const char fname[] = "getCurrentInstHardwareCounters";
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering.... , pid(%d), type(%d)", fname, pid, type);
    // Applies to a reset as well: one that includes the core counters needs a pid of 0 or more.
    // The array is left untouched on this return.
    if ((type & HW_COUNTER_CORE) && pid < 0) {
        tq_syslog(LOG_DEBUG2,
                  "%s: pid cannot be less than 0 when we set type to collect core hardware counter, pid(%d), "
                  "type(%d).",
                  fname, pid, type);
        return -1;
    }
    RootFor root;
    if (!root.ok) {
        if (dez())
            tq_syslog(LOG_DEBUG2, "%s: fail to get root rights for hardware counter collection ", fname);
        zero(counters);
        return -1;
    }
    Collection &c = coll();
    // Comes after the switch to root, since stopping the uncore counters writes to the register
    // devices.
    if (!counters) return resetCollection(c, type);

    if (dez())
        tq_syslog(LOG_DEBUG3, "%s: hardware counter collection init status(%d)", fname,
                  (int)(c.coreUp || c.uncoreUp));
    bool needCore = (type & HW_COUNTER_CORE) && !c.coreUp;
    bool needUncore = (type & HW_COUNTER_UNCORE) && !c.uncoreUp;
    if (needCore || needUncore) {
        if (!describe(c)) {
            if (dez())
                tq_syslog(LOG_WARNING, "%s: Node does not support hardware counters collection", fname);
            zero(counters);
            return -1;
        }
        // On failure initCoreCounters has already closed its slots, so only the description is
        // left to settle.
        if (needCore && initCoreCounters(c, pid) < 0) {
            if (dez())
                tq_syslog(LOG_DEBUG2, "%s: fail to initialize core hardware counters collection ", fname);
            settle(c);
            zero(counters);
            return -1;
        }
        if (needUncore && init_uncore_counters() < 0) {
            if (dez())
                tq_syslog(LOG_DEBUG2, "%s: fail to initialize uncore hardware counters collection ", fname);
            /* Nothing half set up stays behind. */
            if (needCore) closeCoreSlots(c);
            settle(c);
            zero(counters);
            return -1;
        }
        // The flags are set only once every requested set-up has succeeded, so a failed call
        // leaves them as they were.
        if (needCore) c.coreUp = true;
        if (needUncore) c.uncoreUp = true;
    }

    // Clears entries of groups not asked for and gives the weighted HOST_GFLOPS sum its start at
    // 0.
    zero(counters);
    if ((type & HW_COUNTER_CORE) && readCoreCounters(c, counters) < 0) {
        if (dez()) tq_syslog(LOG_DEBUG2, "%s: fail to read core hardware counters", fname);
        zero(counters);
        return -1;
    }
    if (type & HW_COUNTER_UNCORE) read_uncore_counters(counters);
    if (dez()) {
        tq_syslog(LOG_DEBUG3, "%s: collecting current hardware counters of type (%d)", fname, type);
        dumpInstHardwareCounters("hwCounters", counters);
    }
    return 0;
}

// The null array is what selects the reset, and type says which groups to stop.
int resetHardwareCountersCollection(int pid, int type) {
    return getCurrentInstHardwareCounters(pid, nullptr, type);
}
