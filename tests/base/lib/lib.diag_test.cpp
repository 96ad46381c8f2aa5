/*
 * Tests a set of helpers for commands and daemons: option handling, plugin search, merging of GPU
 * usage texts, dumps of host and job usage, the crash log and the start of daemon copies. Calls
 * that end the process run in a child through EXPECT_EXIT, and dumps are read by capturing
 * descriptor 2 with the log opened on standard error. The GPU tests build both input and expected
 * text with gpu(), while the host usage tests share the heap records of threeHosts(), which
 * freeHostRusage releases. The virtual cluster tests store their keys in genParams_ and start real
 * child processes, which have to be waited for.
 */
#include "base/lib/keplib.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {
// The pointers lead into the strings of words, which must stay alive and unchanged in size while
// the result is used. The closing null is not part of argc, so the vector is one longer than
// words.
std::vector<char *> argvOf(std::vector<std::string> &words) {
    std::vector<char *> v;
    for (auto &w : words)
        v.push_back(w.data());
    v.push_back(nullptr);
    return v;
}
} // namespace

TEST(CheckOptionV, ExactlyVAsSecondArgumentPrintsAndExits) {
    std::vector<std::string> w = {"/usr/bin/jsend", "-V"};
    auto argv = argvOf(w);
    // EXPECT_EXIT matches the text against standard error of the child, so the version has to be
    // printed there.
    EXPECT_EXIT(tq_checkOptionV_2(2, argv.data(), "Version 10.1\n"), ::testing::ExitedWithCode(0),
                "Version 10\\.1");
}

TEST(CheckOptionV, OtherArgumentsReturnAndNameTheCommand) {
    std::vector<std::vector<std::string>> cases = {
        {"/usr/bin/jsend", "-Vx"}, {"/usr/bin/jsend", "-q", "-V"}, {"/usr/bin/jsend"}};
    for (auto &w : cases) {
        // Starts each case with the variable unset, since the name left by the case before would
        // satisfy the check by itself.
        tqtest::EnvGuard g("TAV_INVOKE_CMD", nullptr);
        auto argv = argvOf(w);
        tq_checkOptionV_2((int)w.size(), argv.data(), "v");
        EXPECT_STREQ(getenv("TAV_INVOKE_CMD"), "jsend");
    }
}

TEST(PluginLib, FirstExistingEntryTrimmed) {
    tqtest::TempDir dir;
    std::string lib = dir.write("libx.so", "");
    // The files a and b are never created, so the search has to pass both and then strip the
    // blanks around the third entry.
    std::string list = dir.file("a") + ":" + dir.file("b") + ":  " + lib + "  ";
    char buf[4096];
    EXPECT_EQ(getPluginLib(list.c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), lib);
    // Five bytes hold four characters and the terminator. The path is cut and the call still
    // returns 0, so success does not mean that the whole path fitted.
    char small[5];
    EXPECT_EQ(getPluginLib(list.c_str(), small, sizeof small), 0);
    EXPECT_EQ(std::string(small), lib.substr(0, 4));
    EXPECT_EQ(getPluginLib(dir.file("none").c_str(), buf, sizeof buf), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(getPluginLib(nullptr, buf, sizeof buf), -1);
}

TEST(MultiCharOpt, RemovesEveryMatchFromIndexOne) {
    // The option also stands at index 0, the place of the program name, which is left alone.
    // Removing the matches at 2 and 4 leaves four of the six words, with the null moved up behind
    // them.
    std::vector<std::string> w = {"-json", "-a", "-json", "-u", "-json", "x"};
    auto argv = argvOf(w);
    int argc = (int)w.size();
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv.data(), "-json"), 1);
    EXPECT_EQ(argc, 4);
    EXPECT_STREQ(argv[0], "-json");
    EXPECT_STREQ(argv[1], "-a");
    EXPECT_STREQ(argv[2], "-u");
    EXPECT_STREQ(argv[3], "x");
    EXPECT_EQ(argv[4], nullptr);
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv.data(), "-json"), 0);
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv.data(), nullptr), -1);
}

TEST(SmallHelpers, StrndupAndRotatingTimeBuffers) {
    char *s = my_strndup("abcdef", 3);
    EXPECT_STREQ(s, "abc");
    free(s);
    s = my_strndup("ab", 10);
    EXPECT_STREQ(s, "ab");
    free(s);

    // HMS hands out three buffers in turn, so the fourth call writes over the text of the first. A
    // result is good for two further calls, which is why c can still be compared below.
    char *a = HMS(0);
    char *b = HMS(86400);
    char *c = HMS(2 * 86400);
    char *d = HMS(3 * 86400);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(a, d);
    struct tm tmv;
    time_t t = 2 * 86400;
    // The expected text is built in local time as well, so the check holds in any time zone.
    localtime_r(&t, &tmv);
    char want[32];
    strftime(want, sizeof want, "%b-%d-%Y_%H:%M:%S", &tmv);
    EXPECT_STREQ(c, want);
}

TEST(SmallHelpers, CudaVariablesAreRemovedUpToTheFirstGap) {
    tqtest::EnvGuard a("CUDA_VISIBLE_DEVICES1", "0");
    tqtest::EnvGuard b("CUDA_VISIBLE_DEVICES2", "1");
    // Number 3 is left out, so the removal ends there and 4 keeps its value.
    tqtest::EnvGuard c("CUDA_VISIBLE_DEVICES4", "3");
    disableMPICVD();
    EXPECT_EQ(getenv("CUDA_VISIBLE_DEVICES1"), nullptr);
    EXPECT_EQ(getenv("CUDA_VISIBLE_DEVICES2"), nullptr);
    EXPECT_STREQ(getenv("CUDA_VISIBLE_DEVICES4"), "3");
}

TEST(SmallHelpers, ProcCmdlineJoinsWithBlanks) {
    std::string self = get_proc_cmdline(getpid());
    EXPECT_NE(self.find("lib_diag_test"), std::string::npos) << self;
    // A process that cannot exist gives a marker text, not a null pointer.
    EXPECT_STREQ(get_proc_cmdline(-5), "#error_open#");
}

namespace {
// Builds one record in the form the merge reads: a '#' behind the GPU id, '!' between the fields,
// and the optional note as one more field at the end. Both groups of percentages are passed in the
// order average, maximum, minimum.
std::string gpu(int id, long t, long long e, int sa, int sx, int sn, int ma, int mx, int mn, long long mem,
                const char *note = nullptr) {
    char buf[1024];
    snprintf(
        buf, sizeof buf,
        "GPU ID: %d#Total Execution Time: %ld seconds!Energy Consumed: %lld Joules!SM Utilization(%%): "
        "Avg %d, Max %d, Min %d!Memory Utilization(%%): Avg %d, Max %d, Min %d!Max GPU Memory Used: %lld "
        "bytes",
        id, t, e, sa, sx, sn, ma, mx, mn, mem);
    std::string s(buf);
    if (note) s += std::string("!") + note;
    return s;
}
} // namespace

TEST(GpuUsageMerge, SumsOrTakesExtremesPerGpuIdWhateverTheOrder) {
    std::string first =
        gpu(0, 10, 100, 50, 60, 40, 30, 35, 25, 1000) + ";" + gpu(1, 20, 200, 10, 20, 5, 1, 2, 0, 2000);
    // The ids come in the opposite order with an empty record between them, so a merge by position
    // would fail. The note on GPU 1 has to turn up in the result.
    std::string second =
        gpu(1, 5, 50, 70, 90, 1, 3, 4, 1, 500, "node2") + ";;" + gpu(0, 1, 1, 10, 99, 30, 40, 50, 20, 10);
    // The flag only affects time, energy and memory used: for GPU 0 the times 10 and 1 give 11
    // when summed and 10 when the larger is taken. The percentages follow one rule in both cases,
    // the larger average and maximum and the smaller minimum, so 50/60/40 with 10/99/30 gives
    // 50/99/30.
    struct {
        int sum;
        std::string want;
    } cases[] = {
        {1, gpu(0, 11, 101, 50, 99, 30, 40, 50, 20, 1010) + ";" +
                gpu(1, 25, 250, 70, 90, 1, 3, 4, 0, 2500, "node2")},
        {0, gpu(0, 10, 100, 50, 99, 30, 40, 50, 20, 1000) + ";" +
                gpu(1, 20, 200, 70, 90, 1, 3, 4, 0, 2000, "node2")},
    };
    for (auto &c : cases) {
        // The merged text ends up in this slot, so it starts as a heap copy, and the slot's final
        // content is what gets freed.
        char *acc = strdup(first.c_str());
        EXPECT_EQ(mergeGPUUsage(&acc, second.c_str(), c.sum), acc);
        EXPECT_EQ(std::string(acc), c.want) << "sum " << c.sum;
        free(acc);
    }
}

TEST(GpuUsageMerge, MismatchedErrorsAndMalformedTextsChangeNothing) {
    std::string one = gpu(0, 10, 100, 50, 60, 40, 30, 35, 25, 1000);
    std::string two = one + ";" + gpu(1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    // The three texts are one with a different number of GPUs, an error report and one that is no
    // usage text. Each has to leave the accumulated text as it was.
    for (const std::string &other : {two, std::string("GPU error Detected on 0"), std::string("garbage")}) {
        char *acc = strdup(one.c_str());
        mergeGPUUsage(&acc, other.c_str(), 1);
        EXPECT_EQ(std::string(acc), one) << other;
        free(acc);
    }
    // An empty slot stays empty: the merge does not take over the other text as a first value.
    char *acc = nullptr;
    EXPECT_EQ(mergeGPUUsage(&acc, one.c_str(), 1), nullptr);
    EXPECT_EQ(mergeGPUUsage(nullptr, one.c_str(), 1), nullptr);
}

TEST(GpuHostOrder, NamesWithoutClusterComeFirst) {
    // The comparison looks first at whether there is a cluster, then at the cluster name and last
    // at the host. So hostB precedes hostA@c1, and hostZ@c1 precedes hostA@c2.
    EXPECT_LT(sortHostGpuInfoByCluster("hostB", "hostA@c1"), 0);
    EXPECT_GT(sortHostGpuInfoByCluster("hostA@c1", "hostB"), 0);
    EXPECT_LT(sortHostGpuInfoByCluster("hostA", "hostB"), 0);
    EXPECT_LT(sortHostGpuInfoByCluster("hostZ@c1", "hostA@c2"), 0);
    EXPECT_LT(sortHostGpuInfoByCluster("hostA@c1", "hostB@c1"), 0);
}

namespace {

/* A host usage record whose texts are the heap copies a decoder makes. */
struct hRusage usageOf(const char *host, int64_t mem,
                       std::vector<std::pair<const char *, const char *>> ext) {
    struct hRusage h;
    // Members not filled in below stay zero or null, so the release and dump code finds no stray
    // pointers in them.
    memset(&h, 0, sizeof h);
    h.hostName = host ? strdup(host) : nullptr;
    h.mem = mem;
    h.swap = 2;
    h.utime = 3;
    h.stime = 4;
    h.pkvps.num_params = (int)ext.size();
    // One entry more than needed keeps the request above zero bytes when ext is empty.
    h.pkvps.param = (struct param_entry *)calloc(ext.size() + 1, sizeof(struct param_entry));
    for (size_t i = 0; i < ext.size(); i++) {
        h.pkvps.param[i].key = ext[i].first ? strdup(ext[i].first) : nullptr;
        h.pkvps.param[i].value = ext[i].second ? strdup(ext[i].second) : nullptr;
    }
    h.pkvps.daemon_time = strdup("t");
    return h;
}

// The records cover the odd cases: a GPU error and an entry without a value on hostA, a record
// with no host name and a memory figure beyond 32 bits, and a GPU text without an error on hostC.
// The caller owns the array and gives it back through freeHostRusage.
struct hRusage *threeHosts() {
    auto *a = (struct hRusage *)calloc(3, sizeof(struct hRusage));
    a[0] = usageOf("hostA", 1, {{HOST_GPU_USAGE, "GPU ID: 0#Detected 2 errors"}, {"k", nullptr}});
    a[1] = usageOf(nullptr, 5000000000LL, {});
    a[2] = usageOf("hostC", 7, {{HOST_GPU_USAGE, "GPU ID: 1#Total Execution Time: 3 seconds"}, {"x", "y"}});
    return a;
}

} // namespace

TEST(HostRusage, FreeReleasesEveryRecordAndClearsTheSlot) {
    struct hRusage *a = threeHosts();
    freeHostRusage(3, &a);
    EXPECT_EQ(a, nullptr);
    freeHostRusage(3, &a); /* an empty slot: nothing */
    struct hRusage *kept = threeHosts();
    freeHostRusage(0, &kept); /* no count: nothing */
    EXPECT_NE(kept, nullptr);
    freeHostRusage(3, &kept);
    freeHostRusage(1, nullptr);
}

TEST(HostRusage, DumpsNameEveryRecordAndExtendedEntry) {
    struct hRusage *a = threeHosts();
    tqtest::FdCapture err(2);
    tq_openlog("diagtest", nullptr, 1, "LOG_DEBUG");
    dumpHostRusage(3, a, "caller1");
    // The second dump shows only the low 32 bits of mem: 5000000000 - 4294967296 = 705032704. Its
    // count of 2 leaves out hostC, and a null caller is printed as "Unknown caller".
    dumpHostRusage2(LOG_INFO, 2, a, nullptr);
    std::string log = err.stop();
    for (const char *want : {
             "------dumpHostRusage in caller1: Begin dumping host rusage -----",
             "Rusage on host hostA mem=1 swap=2 utime=3 stime=4",
             "host extended info[0] <HOST_GPU_USAGE=GPU ID: 0#Detected 2 errors>",
             "host extended info[1] unknown",
             "Rusage on host NULL mem=5000000000 swap=2",
             "host extended info[1] <x=y>",
             "------dumpHostRusage in caller1: End dumping host rusage ------",
             "------dumpHostRusage2 in Unknown caller: Begin dumping host rusage -----",
             "Rusage on host NULL mem=705032704 swap=2 utime=3 stime=4",
             "------dumpHostRusage2 in Unknown caller: End dumping host rusage ------",
         })
        EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
    // The search starts at the heading of the second dump because the first one does list hostC.
    EXPECT_EQ(log.find("Rusage on host hostC", log.find("dumpHostRusage2 in")), std::string::npos)
        << "the second dump lists two records only";
    freeHostRusage(3, &a);
}

TEST(HostRusage, JobUsageDumpListsProcessesAndGroups) {
    struct pidInfo pids[2] = {{10, 1, 10, 5}, {11, 10, 10, 5}};
    int groups[1] = {10};
    struct jRusage u;
    memset(&u, 0, sizeof u);
    u.mem = 100;
    u.swap = 200;
    u.utime = 3;
    u.stime = 4;
    u.npids = 2;
    // The record only borrows these two stack arrays, so it must not be handed to code that frees
    // its members.
    u.pidInfo = pids;
    u.npgids = 1;
    u.pgid = groups;
    u.nthreads = 6;
    tqtest::FdCapture err(2);
    tq_openlog("diagtest", nullptr, 1, "LOG_DEBUG");
    dumpJRusage(LOG_INFO, &u, "job 5");
    std::string log = err.stop();
    for (const char *want : {
             "            job 5: Rusage: mem(100) swap(200) utime(3) stime(4) npids(2) nthreads(6)",
             "                    pidInfo(1) pid(11) ppid(10) pgid(10) jobid(5)",
             "                    pgid(0): 10",
         })
        EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
}

TEST(HostRusage, GpuErrorsAreReportedByHost) {
    struct hRusage *a = threeHosts();
    // One slot for each record is enough for the worst case. A name put there is a heap copy that
    // the caller frees.
    char *hosts[3] = {nullptr, nullptr, nullptr};
    int n = -1;
    EXPECT_EQ(isDetectGPUError(a, 3, hosts, &n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_STREQ(hosts[0], "hostA");
    EXPECT_EQ(hosts[1], nullptr);
    free(hosts[0]);
    // Set back to -1 to show that the count is written as 0 even when nothing is found.
    n = -1;
    // Starting at the second record leaves out hostA. A record without any GPU text and one whose
    // text reports no error both count as fine.
    EXPECT_EQ(isDetectGPUError(a + 1, 2, hosts, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(isDetectGPUError(a, 0, hosts, &n), 0);
    EXPECT_EQ(isDetectGPUError(nullptr, 3, hosts, &n), 0);
    freeHostRusage(3, &a);
}

/* The crash handler in a child: the signal it was called for ends the
 * child once the handler is done.  No debugger on the PATH: the log tells
 * so instead of the trace. */
TEST(CrashHandler, LogsTheCrashAndDeliversTheSignal) {
    const char *logPath = geteuid() == 0 ? TQ_CRASHLOG_ROOT : TQ_CRASHLOG_ADMIN;
    // The crash log is a fixed file that is appended to and may hold older entries. Only what
    // comes after its former length is examined.
    std::string before = tqtest::readFile(logPath);
    tqtest::TempDir empty;
    // The child's PATH is an empty directory, so gdb is not found and errno is 2, ENOENT. The
    // _exit(0) is reached only if the signal was not delivered, and then the check for
    // KilledBySignal fails.
    EXPECT_EXIT(
        {
            setenv("PATH", empty.path.c_str(), 1);
            debugLogStackInfo("/opt/tav/sbin/tqdaemon", SIGUSR1);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGUSR1), "");
    std::string after = tqtest::readFile(logPath);
    ASSERT_GT(after.size(), before.size());
    std::string added = after.substr(before.size());
    EXPECT_NE(added.find("/opt/tav/sbin/tqdaemon pid="), std::string::npos) << added;
    EXPECT_NE(added.find(" caught signal " + std::to_string(SIGUSR1) + "\nBegin dumping stack data...\n"),
              std::string::npos)
        << added;
    EXPECT_NE(added.find("debugLogStackInfo: popen() failed to run gdb: errno=2\n"), std::string::npos)
        << added;
}

namespace {

// Frees the old value first, so the row must hold null or a heap string. A null value clears the
// key.
void setKey(int row, const char *value) {
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = value ? strdup(value) : nullptr;
}

} // namespace

/* The copies the host map gives this host, each with its own port, and a
 * process already marked virtual that starts nothing more. */
TEST(VirtualCluster, StartsTheMappedCopiesWithTheirPorts) {
    tqtest::TempDir conf, serv, logs;
    std::string out = serv.file("started");
    // A shell script takes the place of the daemon: it appends its arguments to a file, one line
    // for each start, and needs the execute bits to be run.
    serv.write("tqdaemon", "#!/bin/sh\necho \"$*\" >> '" + out + "'\n", 0755);
    conf.write("hostmap", "# host copies\notherhost 5\nvhost 2\n");
    kepEnabled = 0;
    setKey(TAV_CONFDIR, conf.path.c_str());
    setKey(TAV_SERVERDIR, serv.path.c_str());
    setKey(TAV_LOGDIR, logs.path.c_str());
    setKey(TAV_VUK_PORT, "7000");
    tqtest::EnvGuard name("VIRTUAL_HOSTNAME", "vhost");
    char a0[] = "tqdaemon", a1[] = "-d";
    char *argv[] = {a0, a1, nullptr};
    startVirtualClusterDaemons("tqdaemon", argv, 2, 0);
    // Both copies have to end before the file is read, or a line could still be missing.
    for (int i = 0; i < 2; i++) {
        int status;
        EXPECT_GT(wait(&status), 0);
    }
    // Copy n listens on the base port plus 10 times n, so 7000 gives 7010 and 7020. The calling
    // process keeps 7000 itself.
    EXPECT_EQ(tqtest::readFile(out), "-d -m vhost:7010\n-d -m vhost:7020\n");
    EXPECT_STREQ(tq_getmyhostname2(), "vhost:7000");

    startVirtualClusterDaemons("tqdaemon", argv, 2, 0);
    int status;
    // With WNOHANG a result of -1 means that there is no child at all, while 0 would mean one that
    // is still running.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a virtual process starts no copies";
}

TEST(VirtualCluster, AHostOutsideTheMapOrWithoutACountStartsNothing) {
    tqtest::TempDir conf, serv;
    // The daemon can be run here too, so a missing program cannot be the reason that nothing
    // starts.
    serv.write("tqdaemon", "#!/bin/sh\nexit 0\n", 0755);
    kepEnabled = 0;
    setKey(TAV_CONFDIR, conf.path.c_str());
    setKey(TAV_SERVERDIR, serv.path.c_str());
    tqtest::EnvGuard name("VIRTUAL_HOSTNAME", "vhost");
    char a0[] = "tqdaemon";
    char *argv[] = {a0, nullptr};
    // An empty map, one that lists only another host, and an entry without a count. In each case
    // the host name also stays without a port.
    for (const char *map : {"", "otherhost 2\n", "vhost\n"}) {
        conf.write("hostmap", map);
        startVirtualClusterDaemons("tqdaemon", argv, 1, 0);
        int status;
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << map;
        EXPECT_STREQ(tq_getmyhostname2(), "vhost") << map;
    }
}
