/* Process and thread binding, bit lists, OpenMP places, the local task
 * index and the GPU visibility variables. */
#include "batch/tvq.require/tvq.affbind.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.require/tvq.fanout.h"
#include "tests/standins/testutil.h"

using tqtest::EnvGuard;

namespace {

// Asks the kernel which CPUs this thread may run on and lists them in ascending order, so a test
// checks the binding itself and not just a return code.
std::vector<int> boundCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> out;
    for (int i = 0; i < CPU_SETSIZE; i++)
        if (CPU_ISSET(i, &set)) out.push_back(i);
    return out;
}

// Takes over a heap string: copies it, then frees it, so the pointer must not be used afterwards.
// A null becomes a marker text, which lets a table expect a null result.
std::string take(char *s) {
    std::string out = s ? s : "<null>";
    free(s);
    return out;
}

} // namespace

TEST(CpuBinding, ProcessFollowsTheListOrFallsBackToAll) {
    if (sysconf(_SC_NPROCESSORS_ONLN) < 4) GTEST_SKIP() << "needs 4 CPUs";
    // The binding outlives the test body, so the old one is kept here and put back at the end. The
    // checks in between are EXPECTs, which do not return before that.
    cpu_set_t saved;
    sched_getaffinity(0, sizeof saved, &saved);
    // A list that names something but holds no usable CPU gives -1: 7 is not below the count of 4,
    // and "-1,1x" has no valid number. One usable number is enough for 0, so the x after "1, 3"
    // does no harm. Null and empty lists give 0 and all four CPUs.
    struct {
        const char *list;
        int rc;
        std::vector<int> cpus;
    } cases[] = {
        {"1, 3;x", 0, {1, 3}},      {"7", -1, {0, 1, 2, 3}}, {"", 0, {0, 1, 2, 3}},
        {nullptr, 0, {0, 1, 2, 3}}, {"2\t0", 0, {0, 2}},     {"-1,1x", -1, {0, 1, 2, 3}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(setCPUAffinity(c.list, 4, "UNUSED"), c.rc) << (c.list ? c.list : "null");
        // The previous row's binding is still in force when a row starts, so the rows that expect
        // all four CPUs also show that a narrow binding is widened again.
        EXPECT_EQ(boundCpus(), c.cpus) << (c.list ? c.list : "null");
    }
    {
        EnvGuard env("TVQ_TEST_CPUS", "2");
        EXPECT_EQ(doProcessCPUBind("TVQ_TEST_CPUS", 4, "test"), 0);
        EXPECT_EQ(boundCpus(), std::vector<int>{2});
        // Binding the thread has to succeed only where this libpthread path exists; elsewhere
        // either result passes.
        EXPECT_EQ(doThreadCPUBind("TVQ_TEST_CPUS", 4, "test") == 0 ||
                      access("/lib64/libpthread.so.0", F_OK) != 0,
                  true);
    }
    sched_setaffinity(0, sizeof saved, &saved);
}

TEST(CpuBinding, ResetReturnsToEveryConfiguredCpu) {
    // The kernel leaves offline CPUs out of the affinity it reports, so the last size check can
    // hold only when the online and configured counts agree.
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2 || sysconf(_SC_NPROCESSORS_ONLN) != sysconf(_SC_NPROCESSORS_CONF))
        GTEST_SKIP() << "needs 2 CPUs, all online";
    cpu_set_t saved;
    sched_getaffinity(0, sizeof saved, &saved);
    // Bit 1 of the first word stands for CPU 1; the remaining words are zero.
    uint64_t mask[AFF_CPU_MASK_WORDS] = {0x2};
    EXPECT_GE(doAffBind(mask, nullptr, 0), 0);
    EXPECT_EQ(boundCpus(), std::vector<int>{1});
    uint64_t numa[AFF_NUMA_MASK_WORDS] = {0x1};
    EXPECT_EQ(doAffBind(nullptr, numa, 7), -1);
    EXPECT_GE(resetAffBind(), 0);
    EXPECT_EQ((long)boundCpus().size(), sysconf(_SC_NPROCESSORS_CONF));
    sched_setaffinity(0, sizeof saved, &saved);
}

TEST(CpuBinding, ResetTellsTheBindingItUndoes) {
    long conf = sysconf(_SC_NPROCESSORS_CONF);
    // The expected mask is made by shifting a 64-bit one by the CPU count, which is undefined for
    // 64 or more.
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2 || sysconf(_SC_NPROCESSORS_ONLN) != conf || conf >= 64)
        GTEST_SKIP() << "needs 2 to 63 CPUs, all online";
    cpu_set_t saved;
    sched_getaffinity(0, sizeof saved, &saved);
    uint64_t mask[AFF_CPU_MASK_WORDS] = {0x2};
    ASSERT_GE(doAffBind(mask, nullptr, 0), 0);
    // logclass is a global, so its old value is kept and put back once the log capture has ended.
    int savedClass = logclass;
    logclass |= LC_EXEC;
    {
        tqtest::LogCapture log;
        EXPECT_GE(resetAffBind(), 0);
        char all[32];
        // With 4 CPUs this is (1 << 4) - 1 = 15, printed as 0xF: upper-case digits and no leading
        // zeros.
        snprintf(all, sizeof all, "0x%llX", (unsigned long long)((1ULL << conf) - 1));
        EXPECT_TRUE(log.has("resetAffBind: Current CPU bind 0x2 is different from default, reset it.\n"))
            << log.text();
        EXPECT_TRUE(log.has(std::string("resetAffBind: Default CPU bind is ") + all + ".\n")) << log.text();
    }
    logclass = savedClass;
    sched_setaffinity(0, sizeof saved, &saved);
}

TEST(BitList, SetBitsAscending) {
    // Bit b of word w stands for 64 * w + b, so bit 1 of the second word is 65. A mask without
    // bits gives null, not an empty string.
    uint64_t mask[2] = {0x3, 0x2};
    EXPECT_EQ(take(getAffBindList(mask, 2)), "0,1,65");
    uint64_t empty[2] = {0, 0};
    EXPECT_EQ(take(getAffBindList(empty, 2)), "<null>");
    uint64_t top[1] = {1ULL << 63};
    EXPECT_EQ(take(getAffBindList(top, 1)), "63");
}

TEST(OmpPlaces, Examples) {
    // The wanted texts follow from sorting the CPUs and stepping by CPUs divided by threads,
    // rounded, but at least 1. Ten CPUs for 4 threads give 2.5, so 3, hence 0, 3, 6, 9. Two CPUs
    // for 5 threads step by 1 and wrap round.
    struct {
        std::vector<int> cpus;
        int threads;
        const char *want;
    } cases[] = {
        {{3, 1, 2, 0}, 4, "{0},{1},{2},{3}"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, "{0},{3},{6},{9}"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, "{0},{3},{6}"},
        {{0, 1}, 5, "{0},{1},{0},{1},{0}"},
        {{4, 5, 6, 7, 8}, 2, "{4},{7}"}, /* a step of 2.5 rounds to 3 */
        {{0, 1}, 0, "<null>"},
        {{}, 2, "<null>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(take(generateOmpPlaces(c.cpus.data(), (int)c.cpus.size(), c.threads)), c.want);
}

TEST(LocalTaskId, WalksTheHostList) {
    EnvGuard host("HOSTNAME", "b.example.com"), hosts("TVQ_MCPU_HOSTS", "a 2 b 3"),
        geo("TVQ_TASK_GEOMETRY", nullptr), jgeo("TVQ_JFAN_TASK_GEOMETRY", nullptr);
    // Global tasks count from 1 and local ones from 0. Host a has tasks 1 and 2, b has 3 to 5, so
    // task 4 is 4 - 3 = 1 on b. Tasks before b's come out negative, as does 6 past its end, so a
    // caller can rely on the sign but not on the number.
    struct {
        int task, want;
    } cases[] = {{4, 1}, {3, 0}, {6, -1}, {2, -1}, {1, -2}, {0, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(getLocalTaskId(c.task), c.want) << c.task;
    {
        /* The geometry's first group has 3 tasks, so host b starts at 4. */
        EnvGuard g("TVQ_JFAN_TASK_GEOMETRY", "{(0,1,2)(3,4)}");
        EXPECT_EQ(getLocalTaskId(4), 0);
        // This geometry names task 0 twice. The other variable still holds a usable one, yet the
        // result is -1, so this variable is the one that decides.
        EnvGuard bad("TVQ_TASK_GEOMETRY", "{(0,0)}");
        EXPECT_EQ(getLocalTaskId(4), -1);
    }
    {
        /* Counts past any number: the walk neither overflows nor loses
         * the local host. */
        EnvGuard big("TVQ_MCPU_HOSTS", "a 9223372036854775807 c 9223372036854775807 b 3");
        EXPECT_LT(getLocalTaskId(5), 0);
        EnvGuard first("TVQ_MCPU_HOSTS", "b 9223372036854775807 a 9223372036854775807");
        // The largest int is still a task of b, and its local index, one less, must come through
        // unharmed.
        EXPECT_EQ(getLocalTaskId(2147483647), 2147483646);
    }
    // A count of 0 ends the walk at a, so b is not reached, although task 1 would be its first.
    EnvGuard stop("TVQ_MCPU_HOSTS", "a 0 b 3");
    EXPECT_EQ(getLocalTaskId(1), -1);
    {
        /* The list's own count ends the walk, whatever the geometry gives
         * that host. */
        EnvGuard g("TVQ_TASK_GEOMETRY", "{(0,1)(2,3,4)}");
        EXPECT_EQ(getLocalTaskId(4), -1);
    }
    EnvGuard none("TVQ_MCPU_HOSTS", nullptr);
    EXPECT_EQ(getLocalTaskId(1), -1);
}

TEST(GpuVisibility, VendorDecidesTheVariables) {
    EnvGuard c0("CUDA_VISIBLE_DEVICES0", nullptr), c1("CUDA_VISIBLE_DEVICES1", nullptr),
        r0("ROCR_VISIBLE_DEVICES0", nullptr), h1("HIP_VISIBLE_DEVICES1", nullptr),
        g1("GPU_DEVICE_ORDINAL1", nullptr);
    // The number before the colon becomes the suffix of the variable's name and the list after it
    // the value. Vendor 2 sets the CUDA variable and vendor 1 the other three.
    ASSERT_EQ(setGPUEnvFromAlloc("[0:0,1][1:2,3]", 2), 0);
    EXPECT_STREQ(getenv("CUDA_VISIBLE_DEVICES0"), "0,1");
    EXPECT_STREQ(getenv("CUDA_VISIBLE_DEVICES1"), "2,3");
    EXPECT_EQ(getenv("ROCR_VISIBLE_DEVICES0"), nullptr);
    ASSERT_EQ(setGPUEnvFromAlloc("[0:0,1][1:2,3]", 1), 0);
    EXPECT_STREQ(getenv("ROCR_VISIBLE_DEVICES0"), "0,1");
    EXPECT_STREQ(getenv("HIP_VISIBLE_DEVICES1"), "2,3");
    EXPECT_STREQ(getenv("GPU_DEVICE_ORDINAL1"), "2,3");
    EXPECT_EQ(setGPUEnvFromAlloc("0:1", 0), -1);
    EXPECT_EQ(setGPUEnvFromAlloc(nullptr, 0), -1);
    EXPECT_EQ(setGPUEnvFromAlloc("x[", 0), 0);
}

namespace {

// Owns the CPU numbers that the C structure points to. Moving a Spec keeps the vector's buffer, so
// the pointer survives growth of a vector of Specs; a copy would still point into the original.
struct Spec {
    std::vector<uint16_t> pus;
    taskAffSpec spec{};
    Spec(std::vector<uint16_t> cpus, int policy, int numa, int a = 1, int b = 1) : pus(std::move(cpus)) {
        spec.memPolicy = policy;
        spec.numaId = numa;
        spec.threadFactorA = a;
        spec.threadFactorB = b;
        spec.numPus = (int)pus.size();
        spec.pus = pus.empty() ? nullptr : pus.data();
    }
};

// Copies the structures but not the CPU arrays, so s must stay alive and unchanged while the
// result is in use.
std::vector<taskAffSpec> specsOf(std::vector<Spec> &s) {
    std::vector<taskAffSpec> out;
    for (auto &x : s)
        out.push_back(x.spec);
    return out;
}

std::string env(const char *name) {
    const char *v = getenv(name);
    return v ? v : "<unset>";
}

} // namespace

TEST(AffinitySummary, MasksListsAndHostTest) {
    std::vector<Spec> s;
    s.emplace_back(std::vector<uint16_t>{}, 2, 9); /* no CPUs: ignored wholly */
    // Policy 0 adds its CPUs to the summary but not its NUMA node, so 5 is missing from the list
    // below.
    s.emplace_back(std::vector<uint16_t>{4, 1}, 0, 5);
    s.emplace_back(std::vector<uint16_t>{70}, 1, 3);
    auto specs = specsOf(s);
    affBindInfo *info = getAffInfo((int)specs.size(), specs.data());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->valid, 1);
    EXPECT_EQ(info->memPolicy, 1);
    char *cpus = nullptr, *numas = nullptr;
    getCpusandNumasList(info, &cpus, &numas);
    EXPECT_EQ(take(cpus), "1,4,70");
    EXPECT_EQ(take(numas), "3");
    EXPECT_EQ(getAffInfo(1, specs.data()), nullptr);

    fanoutHostSpec host{};
    host.host = (char *)"hostA";
    host.numTaskAffSpec = (int)specs.size();
    host.taskAffSpecs = specs.data();
    EXPECT_TRUE(isAffJobfromFanoutInfo(&host, "HOSTA.example.com"));
    EXPECT_FALSE(isAffJobfromFanoutInfo(&host, "hostB"));
    // With the count cut to 1 only the entry without CPUs is left, and a matching host name alone
    // is not enough.
    host.numTaskAffSpec = 1;
    EXPECT_FALSE(isAffJobfromFanoutInfo(&host, "hostA"));
}

TEST(AffinityEnv, BatchAndMpiVariables) {
    EnvGuard e1("TVQ_BIND_CPU_LIST", nullptr), e2("TVQ_BIND_MEM_LIST", nullptr),
        e3("TVQ_BIND_MEM_POLICY", nullptr), e4("RM_CPUTASK1", nullptr), e5("RM_CPUTASK2", nullptr),
        e6("RM_CPUTASK3", nullptr), e7("RM_MEM_AFFINITY", nullptr), e8("OMP_NUM_THREADS", nullptr),
        e9("TVQ_OMP_NUM_THREADS", nullptr);
    std::vector<Spec> s;
    s.emplace_back(std::vector<uint16_t>{0, 1}, 1, 0, 2, 2);
    s.emplace_back(std::vector<uint16_t>{}, 2, 1); /* no CPUs: no task number */
    s.emplace_back(std::vector<uint16_t>{2, 3}, 0, 1);
    auto specs = specsOf(s);
    ASSERT_NE(setTVQAffEnv((int)specs.size(), specs.data()), nullptr);
    EXPECT_EQ(env("TVQ_BIND_CPU_LIST"), "0,1,2,3");
    EXPECT_EQ(env("TVQ_BIND_MEM_LIST"), "0");
    EXPECT_EQ(env("TVQ_BIND_MEM_POLICY"), "localonly");

    setMPIAffEnv((int)specs.size(), specs.data());
    EXPECT_EQ(env("RM_CPUTASK1"), "0,1");
    EXPECT_EQ(env("RM_CPUTASK2"), "2,3");
    EXPECT_EQ(env("RM_CPUTASK3"), "<unset>");
    EXPECT_EQ(env("RM_MEM_AFFINITY"), "yes");
    EXPECT_EQ(env("OMP_NUM_THREADS"), "4");
    EXPECT_EQ(env("TVQ_OMP_NUM_THREADS"), "Y");

    /* A thread count already set is the user's. */
    EnvGuard omp("OMP_NUM_THREADS", "8"), tomp("TVQ_OMP_NUM_THREADS", nullptr);
    // The guards above also clear the Y that the first call stored, which would otherwise hide
    // whether this call sets it.
    setMPIAffEnv((int)specs.size(), specs.data());
    EXPECT_EQ(env("OMP_NUM_THREADS"), "8");
    EXPECT_EQ(env("TVQ_OMP_NUM_THREADS"), "<unset>");
}

TEST(GpuVisibility, FromTheHostSpecificationPairs) {
    EnvGuard c0("CUDA_VISIBLE_DEVICES0", nullptr), c1("CUDA_VISIBLE_DEVICES1", nullptr),
        r0("ROCR_VISIBLE_DEVICES0", nullptr);
    keyVal kv[] = {{(char *)"NGPUS_NEW_TASK_LIST", (char *)"[0:0,1][1:2,3]"},
                   {(char *)"NGPUS_NEW_TASK_LIST_ORIG", (char *)"[0:5]"},
                   {(char *)"JOB_GPU_VENDOR", (char *)"1"}};
    fanoutHostSpec host{};
    // A count of 2 hides the third pair, the vendor; raising it to 3 below switches the same list
    // to the other variables.
    host.numKeyVal = 2; /* vendor absent: 0 */
    host.keyVals = kv;
    ASSERT_EQ(setGPUEnv4Tasks(&host), 0);
    EXPECT_EQ(env("CUDA_VISIBLE_DEVICES1"), "2,3");
    ASSERT_EQ(setGPUEnv4OrigTasks(&host), 0);
    EXPECT_EQ(env("CUDA_VISIBLE_DEVICES0"), "5");
    host.numKeyVal = 3;
    ASSERT_EQ(setGPUEnv4Tasks(&host), 0);
    EXPECT_EQ(env("ROCR_VISIBLE_DEVICES0"), "0,1");
    host.numKeyVal = 0;
    EXPECT_EQ(setGPUEnv4Tasks(&host), -1);
    EXPECT_EQ(setGPUEnv4Tasks(nullptr), -1);
}
