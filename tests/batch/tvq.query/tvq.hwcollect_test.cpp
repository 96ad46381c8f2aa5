/* Hardware counter collection on the local host, against a described host
 * in a scratch directory: processor description, register and memory
 * devices as plain files, and a stand-in for the performance-event call. */
#include "batch/tvq.query/tvq.energy.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.query/tvq.energy.int.h"
#include "tests/standins/testutil.h"

using tqtest::TempDir;

namespace {

/* A /proc/cpuinfo text: processors numbered socket by socket, core by
 * core, thread by thread. */
std::string cpuinfo(int model, int sockets, int cores, int threads, const char *vendor = "GenuineIntel",
                    int family = 6) {
    // Core ids start again at 0 on every socket, so a core is only identified together with its
    // physical id. cpuinfo(62, 2, 4, 2) gives processors 0 to 15, the first 8 on socket 0, with
    // core ids 0 to 3 on both: 8 cores in all.
    std::string out;
    int p = 0;
    for (int s = 0; s < sockets; s++)
        for (int c = 0; c < cores; c++)
            for (int t = 0; t < threads; t++, p++) {
                out += "processor\t: " + std::to_string(p) + "\n";
                out += std::string("vendor_id\t: ") + vendor + "\n";
                out += "cpu family\t: " + std::to_string(family) + "\n";
                out += "model\t\t: " + std::to_string(model) + "\n";
                out += "model name\t: Some CPU @ 2.40GHz\n";
                out += "physical id\t: " + std::to_string(s) + "\n";
                out += "siblings\t: " + std::to_string(cores * threads) + "\n";
                out += "core id\t\t: " + std::to_string(c) + "\n";
                out += "flags\t\t: fpu vme de pse\n\n";
            }
    return out;
}

/* The performance-event stand-in: the slot of a call is its number modulo
 * the 15 slots; it opens a file holding its value, time enabled and time running; a slot
 * can be made to fail. */
struct PerfStandin {
    std::string dir;
    // One row per slot: value, time enabled, time running. A row is copied to its file when the
    // slot is opened, so later changes here need putAt or a new opening to be seen.
    uint64_t rec[15][3] = {};
    // -1 matches no slot, so nothing fails unless a test asks for it.
    int failSlot = -1;
    int calls = 0;
    // Kept after the collection has closed them, so that tests can check exactly these numbers.
    std::vector<int> fds;
    std::vector<perf_event_attr> attrs;
    std::vector<std::pair<pid_t, int>> targets;       /* pid, cpu */
    std::vector<std::pair<int, unsigned long>> extra; /* group fd, flags */
};
PerfStandin *perf = nullptr;

// Records the arguments before deciding on failure, so calls, attrs, targets and extra stay in
// step. Call number 15, the first after a full round, is slot 0 again. A failing slot sets EACCES,
// which the log test expects as errno 13.
int fakePerfOpen(struct perf_event_attr *attr, pid_t pid, int cpu, int groupFd, unsigned long flags) {
    int slot = perf->calls++ % 15;
    perf->attrs.push_back(*attr);
    perf->targets.emplace_back(pid, cpu);
    perf->extra.emplace_back(groupFd, flags);
    if (slot == perf->failSlot) {
        errno = EACCES;
        return -1;
    }
    std::string path = perf->dir + "/slot" + std::to_string(slot);
    // Truncated on every opening, so a slot opened again starts from the current row of rec.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (write(fd, perf->rec[slot], sizeof perf->rec[slot]) != (ssize_t)sizeof perf->rec[slot]) return -1;
    // The reader starts at the value. Unlike a real event descriptor, a file moves on when read,
    // so a test must rewind it before the next sample.
    lseek(fd, 0, SEEK_SET);
    perf->fds.push_back(fd);
    return fd;
}

// Asking for the flags fails only on a closed descriptor. A number taken again by a later open
// would count as open, so ask before opening anything else.
bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

// The result includes ".", ".." and the descriptor of the listing itself. Only the difference
// between two calls means anything.
int openDescriptors() {
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (readdir(d))
        n++;
    closedir(d);
    return n;
}

// The register number is the byte offset, as on the real register device, and 8 bytes are read
// there. A file that cannot be opened gives 0, a read that comes up short gives all ones.
uint64_t regAt(const std::string &path, uint32_t reg) {
    uint64_t v = 0;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        if (pread(fd, &v, sizeof v, reg) != (ssize_t)sizeof v) v = ~0ULL;
        close(fd);
    }
    return v;
}

// Changes bytes of an existing file in place, so descriptors and mappings already open see the
// change. Returns void because the ASSERT macros need that.
void putAt(const std::string &path, off_t off, const void *data, size_t n) {
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(pwrite(fd, data, n, off), (ssize_t)n);
    close(fd);
}

/* A host described in a scratch directory: its /proc/cpuinfo, one register
 * file per processor that the collection works on, and the stand-in for
 * performance events. */
struct Host {
    TempDir dir;
    // The library's path hooks point into these strings, so a Host must stay alive for as long as
    // the collection may run.
    std::string cpuinfoPath, msrFmt, memPath, mcfgPath;
    PerfStandin standin;
    explicit Host(const std::string &info) {
        cpuinfoPath = dir.write("cpuinfo", info);
        msrFmt = dir.file("msr.%d");
        // Only the names are set here. The memory file and the table do not exist until a test
        // writes them.
        memPath = dir.file("mem");
        mcfgPath = dir.file("MCFG");
        tvqCpuinfoPath = cpuinfoPath.c_str();
        tvqMsrPathFmt = msrFmt.c_str();
        tvqMemDevPath = memPath.c_str();
        tvqMcfgPath = mcfgPath.c_str();
        standin.dir = dir.path;
        perf = &standin;
        tvqPerfEventOpen = fakePerfOpen;
    }
    ~Host() {
        resetHardwareCountersCollection(0, HW_COUNTER_CORE | HW_COUNTER_UNCORE);
        perf = nullptr;
    }
    std::string msr(int cpu) const { return dir.file("msr." + std::to_string(cpu)); }
    // The file starts empty; writing a register extends it up to that offset.
    void addMsr(int cpu) const { dir.write("msr." + std::to_string(cpu), ""); }
};

bool root() {
    return geteuid() == 0;
}

/* Runs fn in a child process and gives its exit status (fn's result). */
int inChild(const std::function<int()> &fn) {
    pid_t pid = fork();
    // _exit skips the exit handlers and buffers inherited from the test program. Only the low 8
    // bits reach the parent, so fn returns small numbers.
    if (pid == 0) _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    // 200 stands for a child that did not exit by itself, for instance one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

/* Sampling runs as root for the call: without root to go back to, only
 * the refusal can be seen (HwCollectUser). */
class HwCollect : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!root()) GTEST_SKIP() << "collection switches to root";
    }
};

} // namespace

TEST(HwCpuInfo, DescribesTheHostAndRefusesWhatItCannotCount) {
    auto many = [] {
        /* Eight sockets of 16 cores with two threads: beyond 4 sockets,
         * 128 processors and 64 cores. */
        return cpuinfo(45, 8, 16, 2);
    };
    // rc is the parser's result and the rest is what it should have filled in. Model 23 is refused
    // but still fully described, so a failure does not imply empty fields.
    struct Case {
        const char *what;
        std::string text;
        int rc, model, sockets, cores, processors, threads;
    } cases[] = {
        {"two sockets with threads", cpuinfo(62, 2, 4, 2), 0, 62, 2, 8, 16, 2},
        {"model 30 counts as 26", cpuinfo(30, 1, 2, 1), 0, 26, 1, 2, 2, 1},
        {"a large host", many(), 0, 45, 8, 128, 256, 2},
        {"another vendor", cpuinfo(26, 1, 2, 1, "AuthenticAMD"), -1, 0, 0, 0, 0, 0},
        {"another family", cpuinfo(26, 1, 2, 1, "GenuineIntel", 15), -1, 0, 0, 0, 0, 0},
        {"a model we know but cannot count", cpuinfo(23, 1, 2, 1), -1, 23, 1, 2, 2, 1},
        {"a model we do not know", cpuinfo(60, 1, 2, 1), -1, 0, 0, 0, 0, 0},
        {"no core ids", "processor : 0\nvendor_id : GenuineIntel\ncpu family : 6\nmodel : 26\n", -1, 26, 0, 0,
         1, 0},
        {"a processor number nobody has", "processor : 99999999\n", -1, 0, 0, 0, 0, 0},
        {"a physical id that is not a number", "processor : 0\nphysical id : x1\n", -1, 0, 0, 0, 1, 0},
        {"empty", "", -1, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The size includes the final zero byte. Otherwise the empty case would ask for a size of
        // 0, which some C libraries refuse.
        FILE *fp = fmemopen((void *)c.text.data(), c.text.size() + 1, "r");
        ASSERT_NE(fp, nullptr);
        hwCpuInfo info;
        EXPECT_EQ(parseCpuInfo_(fp, &info), c.rc);
        fclose(fp);
        // A refusal with model 0 in the table promises nothing about the other fields, so they are
        // not compared.
        if (c.rc == 0 || c.model) {
            EXPECT_EQ(info.model, c.model);
            EXPECT_EQ(info.sockets, c.sockets);
            EXPECT_EQ(info.cores, c.cores);
            EXPECT_EQ(info.processors, c.processors);
            EXPECT_EQ(info.threadsPerCore, c.threads);
        }
    }
    /* The first processor of each socket, in order of first appearance. */
    std::string text = "processor : 0\nphysical id : 1\ncore id : 0\n"
                       "processor : 1\nphysical id : 0\ncore id : 0\n"
                       "processor : 2\nphysical id : 1\ncore id : 1\n";
    FILE *fp = fmemopen((void *)text.data(), text.size(), "r");
    hwCpuInfo info;
    // This text has no vendor, family or model, so the result is ignored and only the layout is
    // checked.
    parseCpuInfo_(fp, &info);
    fclose(fp);
    // Socket 1 appears first, with processor 0, then socket 0 with processor 1. The pairs (1,0),
    // (0,0) and (1,1) make 3 cores, although only two core ids occur.
    EXPECT_EQ(info.socketIds, (std::vector<int>{1, 0}));
    EXPECT_EQ(info.socketFirstCpu, (std::vector<int>{0, 1}));
    EXPECT_EQ(info.cores, 3);
}

TEST(HwDevices, RegisterWritesAndConfigurationPagesGoWhereTheyBelong) {
    TempDir dir;
    std::string fmt = dir.file("msr.%d");
    tvqMsrPathFmt = fmt.c_str();
    std::string msr3 = dir.write("msr.3", "");
    // The write lands at offset 0x391 and makes the file 0x391 + 8 bytes long, which is why the
    // read at 0x1000 below finds nothing.
    EXPECT_EQ(wrmsr(3, 0x391, 0x10000001FULL), 0);
    EXPECT_EQ(regAt(msr3, 0x391), 0x10000001FULL);
    uint64_t v = 0;
    EXPECT_EQ(rdmsr_(3, 0x391, &v), 0);
    EXPECT_EQ(v, 0x10000001FULL);
    EXPECT_EQ(rdmsr_(3, 0x1000, &v), -1); /* past what the device holds */
    EXPECT_EQ(wrmsr(4, 0x391, 1), -1);    /* no device for that processor */
    EXPECT_EQ(rdmsr_(4, 0x391, &v), -1);
    EXPECT_EQ(wrmsr(-1, 0x391, 1), -1);

    /* The page of bus 1, device 2, function 3 above a base of two pages. */
    std::string mem = dir.write("mem", "");
    // Each bus has 32 devices of 8 functions with one page each, so this is page (34 * 8 + 3) =
    // 275 above the base. With that page itself and the two pages below the base, the file needs
    // 278 pages.
    ASSERT_EQ(truncate(mem.c_str(), 2 * 4096 + (((1 * 32 + 2) * 8 + 3) + 1) * 4096), 0);
    // The base address is the 8 bytes at offset 44 of the table; what comes before it is left at
    // zero.
    std::string mcfg(44, '\0');
    uint64_t base = 2 * 4096;
    mcfg.append((const char *)&base, sizeof base);
    std::string mcfgPath = dir.write("MCFG", mcfg);
    tvqMemDevPath = mem.c_str();
    tvqMcfgPath = mcfgPath.c_str();
    int fd = -1;
    void *page = mmap_memory_channel(1, 2, 3, &fd);
    ASSERT_NE(page, MAP_FAILED);
    EXPECT_TRUE(isOpen(fd));
    *(volatile uint32_t *)((char *)page + 0xF4) = 0x10102;
    munmap(page, 4096);
    // The descriptor stays open beside the mapping, and both are the caller's to release.
    close(fd);
    // Read back through the file after unmapping, which shows that the mapping was shared and not
    // a private copy.
    EXPECT_EQ((uint32_t)regAt(mem, base + ((1 * 32 + 2) * 8 + 3) * 4096 + 0xF4), 0x10102u);

    int before = openDescriptors();
    // The steps run in order on the same files, so each setUp builds on what the earlier ones
    // left. Devices go up to 31 and functions up to 7; the shortened table has 48 bytes, only half
    // of the base.
    struct Refusal {
        const char *what;
        std::function<void()> setUp;
        int bus, device, function;
    } refusals[] = {
        {"device out of range", [] {}, 0, 32, 0},
        {"function out of range", [] {}, 0, 0, 8},
        {"no table", [&] { unlink(mcfgPath.c_str()); }, 1, 2, 3},
        {"a table cut short", [&] { dir.write("MCFG", std::string(48, '\0')); }, 1, 2, 3},
        {"a base that is not a page",
         [&] {
             std::string t(44, '\0');
             // One byte short of a page, so not a multiple of 4096.
             uint64_t odd = 4095;
             t.append((const char *)&odd, sizeof odd);
             dir.write("MCFG", t);
         },
         1, 2, 3},
        {"a base that wraps",
         [&] {
             std::string t(44, '\0');
             // The last page of the 64-bit range, so adding the offset of page 275 runs past the
             // end.
             uint64_t huge = ~0ULL << 12;
             t.append((const char *)&huge, sizeof huge);
             dir.write("MCFG", t);
         },
         1, 2, 3},
        {"no memory device", [&] { unlink(mem.c_str()); }, 1, 2, 3},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        r.setUp();
        // Must still be -7 afterwards: a refusal does not touch the caller's descriptor variable.
        int out = -7;
        EXPECT_EQ(mmap_memory_channel(r.bus, r.device, r.function, &out), MAP_FAILED);
        EXPECT_EQ(out, -7);
        EXPECT_EQ(openDescriptors(), before);
    }
}

TEST_F(HwCollect, SamplesScaledCoreCountersOfTheProcess) {
    Host h(cpuinfo(42, 1, 2, 2));
    h.addMsr(0);
    // Scaled by enabled over running time: 100 * 10 / 5 = 200. Slot 1 ran throughout and stays 50.
    h.standin.rec[0][0] = 100; /* ran half the time it was enabled */
    h.standin.rec[0][1] = 10;
    h.standin.rec[0][2] = 5;
    h.standin.rec[1][0] = 50; /* ran all the time */
    h.standin.rec[1][1] = 7;
    h.standin.rec[1][2] = 7;
    h.standin.rec[3][0] = 999; /* opened, not reported */
    h.standin.rec[3][1] = h.standin.rec[3][2] = 1;
    // Powers of ten keep the slots apart in the sum. With the weights 1, 1, 4, 2, 8 and 4 it comes
    // to 482411, so each digit shows one slot and a wrong weight shows which one it is.
    uint64_t flops[] = {1, 10, 100, 1000, 10000, 100000};
    for (int i = 0; i < 6; i++) {
        h.standin.rec[9 + i][0] = flops[i];
        h.standin.rec[9 + i][1] = h.standin.rec[9 + i][2] = 3;
    }
    // Filled with 9 so that every 0 expected below must have been written.
    unsigned long long c[5] = {9, 9, 9, 9, 9};
    ASSERT_EQ(getCurrentInstHardwareCounters(1234, c, HW_COUNTER_CORE | HW_COUNTER_UNCORE), 0);
    EXPECT_EQ(c[0], 200u);
    EXPECT_EQ(c[1], 50u);
    EXPECT_EQ(c[2], 0u); /* this model has no uncore counting */
    EXPECT_EQ(c[3], 0u);
    EXPECT_EQ(c[4], 1u * 1 + 10u * 1 + 100u * 4 + 1000u * 2 + 10000u * 8 + 100000u * 4);

    // All 15 slots watch the given process on any processor (cpu -1), each by itself rather than
    // in a group (group fd -1).
    ASSERT_EQ(h.standin.calls, 15);
    for (int i = 0; i < 15; i++) {
        SCOPED_TRACE(i);
        const perf_event_attr &a = h.standin.attrs[i];
        EXPECT_EQ(a.size, 80u);
        EXPECT_EQ(a.read_format, (uint64_t)(PERF_FORMAT_TOTAL_TIME_ENABLED | PERF_FORMAT_TOTAL_TIME_RUNNING));
        EXPECT_TRUE(a.inherit);
        EXPECT_TRUE(a.enable_on_exec);
        EXPECT_FALSE(a.disabled);
        EXPECT_EQ(h.standin.targets[i], std::make_pair((pid_t)1234, -1));
        EXPECT_EQ(h.standin.extra[i].first, -1);
    }

    /* Set up once: the next sample reads the same slots again. */
    for (int fd : h.standin.fds)
        lseek(fd, 0, SEEK_SET);
    // A running time of 0 has to give 0 and must not be used as a divisor.
    h.standin.rec[0][2] = 0;
    // Offset 16 is the third value of the slot, its running time. The descriptor opened earlier
    // reads the same file.
    putAt(h.dir.file("slot0"), 16, &h.standin.rec[0][2], 8); /* never ran */
    ASSERT_EQ(getCurrentInstHardwareCounters(1234, c, HW_COUNTER_CORE), 0);
    EXPECT_EQ(h.standin.calls, 15);
    EXPECT_EQ(c[0], 0u);
    EXPECT_EQ(c[1], 50u);

    /* A reset closes every slot; the next sample opens them afresh. */
    ASSERT_EQ(resetHardwareCountersCollection(1234, HW_COUNTER_CORE), 0);
    for (int fd : h.standin.fds)
        EXPECT_FALSE(isOpen(fd));
    ASSERT_EQ(getCurrentInstHardwareCounters(1234, c, HW_COUNTER_CORE), 0);
    // 15 more calls than before: a full new round.
    EXPECT_EQ(h.standin.calls, 30);
}

TEST_F(HwCollect, OptionalSlotsMayFailMandatoryOnesUndoTheSetUp) {
    // Slots 3 and 8 may fail, and all 15 are still tried. A mandatory slot ends the set-up at
    // once, so the number of calls is its number plus one, as with 9 and 10.
    struct Case {
        int failSlot;
        int rc;
        int calls;
    } cases[] = {{3, 0, 15}, {8, 0, 15}, {0, -1, 1}, {1, -1, 2}, {9, -1, 10}, {14, -1, 15}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.failSlot);
        Host h(cpuinfo(46, 1, 2, 1));
        h.addMsr(0);
        h.standin.failSlot = k.failSlot;
        for (auto &r : h.standin.rec) {
            r[0] = 5;
            r[1] = r[2] = 1;
        }
        unsigned long long c[5] = {9, 9, 9, 9, 9};
        EXPECT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE), k.rc);
        EXPECT_EQ(h.standin.calls, k.calls);
        if (k.rc == 0) {
            EXPECT_EQ(c[0], 5u);
            // All slots hold 5, and the six weights 1, 1, 4, 2, 8 and 4 add up to 20.
            EXPECT_EQ(c[4], 5u * 20);
        } else {
            for (unsigned long long v : c)
                EXPECT_EQ(v, 0u);
            // The slots opened before the failing one must be closed again.
            for (int fd : h.standin.fds)
                EXPECT_FALSE(isOpen(fd)) << fd;
        }
    }
}

TEST_F(HwCollect, ASlotThatFailsIsLoggedByWhetherCollectionGoesOn) {
    // The array is shared by the whole program, so the entry goes back to 0 at the end of the
    // test.
    logclassArray[LC2_DEZ] = '1';
    // Slot 5 is optional, logged for debugging and passed over. Slot 12 is mandatory, logged as an
    // error and followed by the message that the set-up failed.
    struct Case {
        int failSlot;
        const char *text;
        int level; /* the system log knows one debug level */
        bool goesOn;
    } cases[] = {{5, "counter(5), perf event type(0) and config(5), errno(13:", LOG_DEBUG, true},
                 {12, "counter(12), perf event type(4) and config(5443600), errno(13:", LOG_ERR, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.failSlot);
        Host h(cpuinfo(46, 1, 2, 1));
        h.addMsr(0);
        h.standin.failSlot = k.failSlot;
        // Created after the Host, so that it holds only what the sampling logs.
        tqtest::LogCapture log;
        unsigned long long c[5];
        getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE);
        EXPECT_EQ(log.level(k.text), k.level) << log.text();
        EXPECT_EQ(log.has("Temporary ignoring..."), k.goesOn);
        EXPECT_EQ(log.has("init_core_counters: perf_event_open failed"), true);
        EXPECT_EQ(log.has("fail to initialize core hardware counters collection"), !k.goesOn);
    }
    logclassArray[LC2_DEZ] = 0;
}

TEST_F(HwCollect, RefusesWhatItCannotOrMayNotCount) {
    {
        Host h(cpuinfo(26, 1, 2, 1));
        unsigned long long c[5] = {9, 9, 9, 9, 9};
        // Core counting belongs to a process, so a negative id is refused before any slot is
        // opened.
        EXPECT_EQ(getCurrentInstHardwareCounters(-1, c, HW_COUNTER_CORE), -1);
        EXPECT_EQ(h.standin.calls, 0);
        /* Uncore counting is of the host, so no process is needed. */
        h.addMsr(0);
        EXPECT_EQ(getCurrentInstHardwareCounters(-1, c, HW_COUNTER_UNCORE), 0);
    }
    for (const std::string &info : {cpuinfo(26, 1, 2, 1, "AuthenticAMD"), cpuinfo(28, 1, 2, 1)}) {
        Host h(info);
        h.addMsr(0);
        unsigned long long c[5] = {9, 9, 9, 9, 9};
        EXPECT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE), -1);
        EXPECT_EQ(h.standin.calls, 0);
        EXPECT_EQ(c[0], 0u);
    }
    {
        Host h(cpuinfo(26, 1, 2, 1));
        // Removed after the Host has set the path, so the hook names a file that is not there.
        unlink(h.cpuinfoPath.c_str());
        unsigned long long c[5];
        EXPECT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE), -1);
    }
    {
        /* No register device: the uncore set-up fails and takes the core
         * slots it opened with it. */
        Host h(cpuinfo(26, 1, 2, 1));
        unsigned long long c[5] = {9, 9, 9, 9, 9};
        EXPECT_EQ(init_uncore_counters(), -1);
        EXPECT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE | HW_COUNTER_UNCORE), -1);
        // The core slots are all opened first; the uncore failure comes after them and has to
        // close them again.
        EXPECT_EQ(h.standin.calls, 15);
        for (int fd : h.standin.fds)
            EXPECT_FALSE(isOpen(fd));
        for (unsigned long long v : c)
            EXPECT_EQ(v, 0u);
    }
}

TEST(HwCollectUser, TheKernelFacilityEitherCountsOrFailsCleanly) {
    /* The real call: a container commonly refuses it, a host may allow it.
     * Either way no descriptor outlives the reset. */
    Host h(cpuinfo(26, 1, 2, 1));
    h.addMsr(0);
    tvqPerfEventOpen = tvqSysPerfEventOpen;
    int before = openDescriptors();
    unsigned long long c[5] = {9, 9, 9, 9, 9};
    int rc = getCurrentInstHardwareCounters(getpid(), c, HW_COUNTER_CORE);
    if (rc < 0) {
        for (unsigned long long v : c)
            EXPECT_EQ(v, 0u);
    }
    EXPECT_TRUE(rc == 0 || rc == -1);
    /* Resetting, too, needs root. */
    EXPECT_EQ(resetHardwareCountersCollection(getpid(), HW_COUNTER_CORE), root() ? 0 : -1);
    EXPECT_EQ(openDescriptors(), before);
}

/* The registers of the processors as the register device keeps them:
 * one 64-bit value per register number, every write remembered in order. */
struct Registers {
    // Keyed by processor and register, so the sockets do not share values.
    std::map<std::pair<int, uint32_t>, uint64_t> value;
    std::map<int, std::vector<std::pair<uint32_t, uint64_t>>> writes; /* per processor */
};
// Same arrangement as perf: the hooks are plain functions and find their state here.
Registers *regs = nullptr;

int fakeWrmsr(int cpu, uint32_t reg, uint64_t value) {
    regs->value[{cpu, reg}] = value;
    regs->writes[cpu].emplace_back(reg, value);
    return 0;
}

// A register that was neither written nor set by the test fails to read, instead of passing for 0.
int fakeRdmsr(int cpu, uint32_t reg, uint64_t *value) {
    auto it = regs->value.find({cpu, reg});
    if (it == regs->value.end()) return -1;
    *value = it->second;
    return 0;
}

TEST_F(HwCollect, ProgramsAndReadsTheUncoreRegistersOfEverySocket) {
    using Writes = std::vector<std::pair<uint32_t, uint64_t>>;
    // Compared as a whole and in order, so a swapped, missing or extra write fails. Register 0x391
    // is written last, and writing 0 to it is the entire reset for these models.
    const Writes nehalem = {{0x395, 0},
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
    const Writes westmereEx = {{0xCA0, 0},          {0xCB0, 0},      {0xCE0, 0},      {0xCF0, 0},
                               {0xC20, 0},          {0xC32, 0},      {0xC60, 0},      {0xC72, 0},
                               {0xC00, 0x20000000}, {0xCAB, 0x5000}, {0xCB0, 0x1A41}, {0xCEB, 0x5000},
                               {0xCF0, 0x1A41},     {0xC32, 0x19},   {0xC72, 0x19},   {0xCB1, 0},
                               {0xCF1, 0},          {0xC33, 0},      {0xC73, 0},      {0xCA0, 3},
                               {0xCE0, 3},          {0xC20, 2},      {0xC60, 2},      {0xC00, 0x10000000}};
    // counters are the registers added up in entry 2. Models 42 and 46 have none: their set-up
    // succeeds without writing anything, and the entry stays 0.
    struct Case {
        int model;
        Writes init;
        std::vector<uint32_t> counters;
        Writes reset;
    } cases[] = {
        {26, nehalem, {0x3B0, 0x3B1}, {{0x391, 0}}},
        {30, nehalem, {0x3B0, 0x3B1}, {{0x391, 0}}},
        {37, nehalem, {0x3B0, 0x3B1}, {{0x391, 0}}},
        {44, nehalem, {0x3B0, 0x3B1}, {{0x391, 0}}},
        {47,
         westmereEx,
         {0xCB1, 0xCF1, 0xC33, 0xC73},
         {{0xCA0, 0}, {0xCE0, 0}, {0xC20, 0}, {0xC60, 0}, {0xC00, 0}}},
        {42, {}, {}, {}},
        {46, {}, {}, {}},
    };
    // The processors this thread may run on, compared at the end: whatever the collection does to
    // reach the sockets, the caller's set has to be back.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.model);
        /* Three sockets of two processors: the work goes to 0, 2 and 4. */
        Host h(cpuinfo(k.model, 3, 2, 1));
        h.addMsr(0);
        Registers r;
        regs = &r;
        tvqMsrWrite = fakeWrmsr;
        tvqMsrRead = fakeRdmsr;
        const int first[] = {0, 2, 4};
        unsigned long long c[5] = {9, 9, 9, 9, 9};
        ASSERT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), 0);
        EXPECT_EQ(h.standin.calls, 0);
        EXPECT_EQ(c[0], 0u);
        EXPECT_EQ(c[2], 0u); /* counting starts from zero */
        // Counts the processors written to, one per socket. This must come before the loop,
        // because looking up a missing processor in the map adds an entry for it.
        EXPECT_EQ(r.writes.size(), k.init.empty() ? 0u : 3u);
        for (int cpu : first)
            EXPECT_EQ(r.writes[cpu], k.init) << "cpu " << cpu;

        /* Cache lines counted on each socket, 64 bytes each. */
        uint64_t lines = 1, total = 0;
        for (int cpu : first)
            for (uint32_t reg : k.counters) {
                r.value[{cpu, reg}] = lines;
                total += lines++;
            }
        ASSERT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), 0);
        EXPECT_EQ(c[2], total * 64);
        EXPECT_EQ(c[3], 0u);

        // Forgets the set-up's writes, so that only those of the reset are compared.
        r.writes.clear();
        ASSERT_EQ(resetHardwareCountersCollection(0, HW_COUNTER_UNCORE), 0);
        for (int cpu : first)
            EXPECT_EQ(r.writes[cpu], k.reset) << "cpu " << cpu;
        // Put back before the end of the round: r is destroyed before h, and the Host's destructor
        // resets once more, which must not reach the fakes when regs points to nothing.
        tvqMsrWrite = wrmsr;
        tvqMsrRead = rdmsr_;
    }
    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

TEST_F(HwCollect, AFailedSetUpDoesNotKeepTheHostItDescribed) {
    unsigned long long c[5];
    {
        Host one(cpuinfo(26, 1, 2, 1));
        one.addMsr(0);
        // Slot 0 is mandatory, so this set-up fails after the host has already been read as having
        // one socket.
        one.standin.failSlot = 0;
        EXPECT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE), -1);
    }
    Host three(cpuinfo(26, 3, 2, 1));
    // The first processor of each two-core socket. With the old description only processor 0 would
    // be programmed, and the registers of 2 and 4 would stay unwritten.
    for (int cpu : {0, 2, 4})
        three.addMsr(cpu);
    ASSERT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), 0);
    for (int cpu : {0, 2, 4})
        EXPECT_EQ(regAt(three.msr(cpu), 0x391), 0x10000001FULL) << cpu;
}

TEST_F(HwCollect, ReadsTheRegisterDevicesOfTheSockets) {
    /* The device road: registers far enough apart not to share bytes. */
    Host h(cpuinfo(47, 2, 2, 1));
    h.addMsr(0);
    h.addMsr(2);
    unsigned long long c[5] = {9, 9, 9, 9, 9};
    ASSERT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), 0);
    EXPECT_EQ(regAt(h.msr(2), 0xC00), 0x10000000u);
    // 5 lines in three counters on both sockets: 2 * 3 * 5 * 64 = 1920 bytes. 0xC33 keeps the 0
    // from the set-up and adds nothing.
    uint64_t lines = 5;
    for (int cpu : {0, 2})
        for (uint32_t reg : {0xCB1, 0xCF1, 0xC73})
            putAt(h.msr(cpu), reg, &lines, sizeof lines);
    ASSERT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), 0);
    EXPECT_EQ(c[2], 2u * 3 * 5 * 64);
    /* A register that cannot be read counts as 0. */
    truncate(h.msr(2).c_str(), 0xC00);
    ASSERT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), 0);
    // The second file now ends at 0xC00, below all of its counters, so only the first socket's 960
    // bytes remain and the sample still succeeds.
    EXPECT_EQ(c[2], 3u * 5 * 64);
}

TEST_F(HwCollect, AMissingRegisterDeviceOfALaterSocketFailsTheSetUp) {
    Host h(cpuinfo(26, 2, 2, 1));
    h.addMsr(0); /* the second socket's processor 2 has none */
    unsigned long long c[5] = {9, 9, 9, 9, 9};
    // One socket that cannot be programmed fails the whole set-up, even though the first one has
    // its device.
    EXPECT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), -1);
    EXPECT_EQ(c[2], 0u);
}

TEST_F(HwCollect, MapsTheMemoryControllerPagesOfEverySocket) {
    Host h(cpuinfo(45, 2, 2, 1));
    h.addMsr(0);
    // The same numbering as in the device test, with the base at 0. Bus 0x7F, device 16, function
    // 4 is page (127 * 32 + 16) * 8 + 4 = 32644.
    auto pageOf = [](int bus, int device, int function) {
        return (off_t)(((bus * 32 + device) * 8 + function) * 4096);
    };
    h.dir.write("mem", "");
    // Long enough for the last page there is, number 65535, so 256 MiB. Only the pages written to
    // need room on a file system with sparse files.
    ASSERT_EQ(truncate(h.memPath.c_str(), pageOf(0xFF, 31, 7) + 4096), 0);
    h.dir.write("MCFG", std::string(52, '\0')); /* base 0 */
    int before = openDescriptors();

    unsigned long long c[5] = {9, 9, 9, 9, 9};
    ASSERT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), 0);
    // Each of the 8 pages on both sockets keeps its own descriptor while it is mapped.
    EXPECT_EQ(openDescriptors(), before + 16);
    const std::pair<int, int> pages[] = {{16, 4}, {16, 5}, {16, 0}, {16, 1},
                                         {30, 4}, {30, 5}, {30, 0}, {30, 1}};
    uint64_t total = 0, n = 1;
    // One bus per socket. For each page the set-up values are checked first, then the counters are
    // filled for the next sample.
    for (int bus : {0x7F, 0xFF})
        for (const auto &[device, function] : pages) {
            SCOPED_TRACE(::testing::Message() << bus << " " << device << " " << function);
            off_t at = pageOf(bus, device, function);
            EXPECT_EQ((uint32_t)regAt(h.memPath, at + 0xF4), 0x10000u);
            EXPECT_EQ((uint32_t)regAt(h.memPath, at + 0xD8), 0x400304u);
            EXPECT_EQ((uint32_t)regAt(h.memPath, at + 0xDC), 0x400C04u);
            // Two 8-byte counters per page. Over 2 buses and 8 pages they receive 1 to 32, so 528
            // lines or 33792 bytes are expected.
            for (off_t off : {0xA0, 0xA8}) {
                putAt(h.memPath, at + off, &n, sizeof n);
                total += n++;
            }
        }
    /* A page that is not the controller's is never touched. */
    EXPECT_EQ(regAt(h.memPath, pageOf(0x7F, 16, 2) + 0xF4), 0u);

    ASSERT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), 0);
    EXPECT_EQ(c[2], total * 64);
    /* Programming again replaces the mappings instead of adding to them. */
    ASSERT_EQ(init_uncore_counters(), 0);
    EXPECT_EQ(openDescriptors(), before + 16);
    ASSERT_EQ(resetHardwareCountersCollection(0, HW_COUNTER_UNCORE), 0);
    EXPECT_EQ(openDescriptors(), before);

    /* Without the memory device nothing is mapped and nothing stays open. */
    unlink(h.memPath.c_str());
    EXPECT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_UNCORE), -1);
    EXPECT_EQ(openDescriptors(), before);
}

TEST(HwCollectUser, RunsAsRootForTheCallAndGivesTheUserBack) {
    // Without root the sampling must refuse and clear the entries. The rest of the test changes
    // users and cannot run.
    if (!root()) {
        unsigned long long c[5] = {9, 9, 9, 9, 9};
        EXPECT_EQ(getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE), -1);
        EXPECT_EQ(c[0], 0u);
        GTEST_SKIP() << "switching back to root needs a root start";
    }
    Host h(cpuinfo(42, 1, 2, 1));
    h.addMsr(0);
    /* Root underneath, another effective user on top: collection works and
     * the effective user is the caller's again afterwards. */
    EXPECT_EQ(inChild([] {
                  // Done in a child, so the test program keeps its own user. Each exit code names
                  // the step that failed, and 0 means that all went well.
                  if (seteuid(65534) != 0) return 10;
                  unsigned long long c[5];
                  if (getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE) != 0) return 11;
                  return geteuid() == 65534 ? 0 : 12;
              }),
              0);
    /* Root given up for good: no collection, the entries are 0. */
    EXPECT_EQ(inChild([] {
                  // Real, effective and saved user all change, so there is no root left to switch
                  // back to.
                  if (setresuid(65534, 65534, 65534) != 0) return 10;
                  unsigned long long c[5] = {9, 9, 9, 9, 9};
                  if (getCurrentInstHardwareCounters(0, c, HW_COUNTER_CORE) != -1) return 11;
                  // The count is still 0 here, although the first child did sample: its calls were
                  // counted in its own copy of the memory.
                  if (perf->calls != 0) return 12;
                  for (unsigned long long v : c)
                      if (v != 0) return 13;
                  return 0;
              }),
              0);
}
