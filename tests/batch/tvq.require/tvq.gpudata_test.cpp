/*
 * Exercises the ownership, copying, dumping and lookup of GPU data. The helpers build jobs by hand
 * without setting ref counts, and mergeGpuData4Job works the counts out from the task lists, so
 * tests with shared entries call it before they release anything. The dump tests collect log lines
 * in the global list logged through sink. The table tests run on a fake resolver, so that host
 * aliases resolve the same way each time.
 */
#include "batch/tvq.require/tvq.gpudata.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"

namespace {

// The entry starts with ref 0, and basic data exists only when a socket is given. Several tests
// use the bare form to check the path without bdata.
struct gpuData *newGpu(int id, const char *socket = nullptr) {
    struct gpuData *g = (struct gpuData *)calloc(1, sizeof *g);
    g->id = id;
    if (socket != nullptr) {
        g->bdata = (struct gpuBasicData *)calloc(1, sizeof *g->bdata);
        g->bdata->model = strdup("K80");
        g->bdata->socketid = strdup(socket);
    }
    return g;
}

/* A host whose tasks hold the given GPU entries (one array per task). */
void fillHost(GPUJobHostData *hd, const char *name, const std::vector<std::vector<struct gpuData *>> &tasks) {
    memset(hd, 0, sizeof *hd);
    hd->hostname = strdup(name);
    hd->num_task = (int)tasks.size();
    hd->tdata = (GPUTaskData *)calloc(tasks.size(), sizeof *hd->tdata);
    for (size_t t = 0; t < tasks.size(); t++) {
        hd->tdata[t].taskid = (int)t;
        hd->tdata[t].ngpus = (int)tasks[t].size();
        hd->tdata[t].gdata = (struct gpuData **)calloc(tasks[t].size() + 1, sizeof(struct gpuData *));
        for (size_t g = 0; g < tasks[t].size(); g++)
            hd->tdata[t].gdata[g] = tasks[t][g];
    }
}

GPUJobData *newJob(int hosts) {
    GPUJobData *j = (GPUJobData *)calloc(1, sizeof *j);
    j->num_hosts = hosts;
    j->hData = (GPUJobHostData *)calloc((size_t)hosts, sizeof *j->hData);
    return j;
}

void freeJob(GPUJobData *j) {
    freeGPUJobData1(j);
    free(j);
}

TEST(GpuData, SharedEntryLivesUntilItsLastHolderReleasesIt) {
    struct gpuData *shared = newGpu(0, "s0");
    GPUJobData *job = newJob(1);
    fillHost(&job->hData[0], "hostA", {{shared}, {shared, newGpu(1)}});
    // The two listings of shared give it ref 2. Without this step both entries would still have
    // ref 0, and the release could not tell a shared one from a single one.
    ASSERT_EQ(mergeGpuData4Job(job), 0);
    EXPECT_EQ(shared->ref, 2);
    EXPECT_EQ(job->hData[0].tdata[1].gdata[1]->ref, 1);

    /* Dropping one holder keeps the entry for the other. */
    freeGPUData(shared);
    EXPECT_EQ(shared->ref, 1);
    ASSERT_NE(shared->bdata, nullptr);
    EXPECT_STREQ(shared->bdata->socketid, "s0");
    shared->ref = 2; /* give the holder back */
    /* The host release frees it once, with its second task (ASan checks). */
    freeGPUJobHostData(&job->hData[0]);
    EXPECT_EQ(job->hData[0].num_task, 0);
    EXPECT_EQ(job->hData[0].tdata, nullptr);
    freeJob(job);
}

TEST(GpuData, MergeCountsHoldersPerHost) {
    struct gpuData *shared = newGpu(0);
    // Both have id 3 but are separate allocations. Holders are counted by pointer, since two
    // copies are freed separately.
    struct gpuData *copyA = newGpu(3), *copyB = newGpu(3);
    GPUJobData *job = newJob(2);
    fillHost(&job->hData[0], "hostA", {{shared, copyA}, {shared, copyB}});
    struct gpuData *other = newGpu(0);
    fillHost(&job->hData[1], "hostB", {{other}});
    /* Counts the entries came with do not add up. */
    copyB->ref = 5;
    other->ref = 3;
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(mergeGpuData4Job(job), 0);
        EXPECT_EQ(shared->ref, 2);
        EXPECT_EQ(copyA->ref, 1); /* separate copies of one GPU count 1 each */
        EXPECT_EQ(copyB->ref, 1);
        EXPECT_EQ(other->ref, 1); /* GPU 0 of another host is another GPU */
    }
    EXPECT_EQ(mergeGpuData4Job(nullptr), -1);
    freeJob(job);
}

TEST(GpuData, CopiesMakeOneEntryPerReference) {
    struct gpuData *shared = newGpu(2, "s1");
    shared->edata = (struct gpuExtData *)calloc(1, sizeof *shared->edata);
    shared->edata->numRUN = 2;
    shared->edata->runJobIDs = (int64_t *)calloc(2, sizeof(int64_t));
    shared->edata->runJobIDs[1] = 77;
    strcpy(shared->edata->status, "ok");
    GPUJobData *job = newJob(1);
    // The same pointer is held by both tasks. The copy does not keep this sharing: each listing
    // gets its own entry with its own basic and extended data.
    fillHost(&job->hData[0], "hostA", {{shared}, {shared}});
    job->hData[0].flag = 9;
    job->hData[0].memrsv = 1024;
    mergeGpuData4Job(job);

    GPUJobData *copy = nullptr;
    ASSERT_EQ(copyGPUJobData(&copy, job), 0);
    ASSERT_EQ(copy->num_hosts, 1);
    GPUJobHostData *ch = &copy->hData[0];
    EXPECT_STREQ(ch->hostname, "hostA");
    EXPECT_EQ(ch->memrsv, 1024);
    // The flag is not carried over, so the source's 9 comes back as 0.
    EXPECT_EQ(ch->flag, 0);
    struct gpuData *a = ch->tdata[0].gdata[0], *b = ch->tdata[1].gdata[0];
    ASSERT_NE(a, b);
    EXPECT_EQ(a->id, 2);
    EXPECT_EQ(b->id, 2);
    EXPECT_STREQ(b->bdata->socketid, "s1");
    EXPECT_EQ(b->edata->runJobIDs[1], 77);
    EXPECT_STREQ(b->edata->status, "ok");
    EXPECT_NE(b->edata->runJobIDs, shared->edata->runJobIDs);

    /* Copying again replaces what the destination held. */
    ASSERT_EQ(copyGPUJobData(&copy, job), 0);
    EXPECT_EQ(copy->num_hosts, 1);
    freeJob(copy);

    GPUJobData *none = nullptr;
    GPUJobData empty = {0, nullptr};
    EXPECT_EQ(copyGPUJobData(&none, &empty), -1);
    EXPECT_EQ(copyGPUJobData(&none, nullptr), -1);
    // A host without tasks cannot be copied. Its name is a literal here, so this host must not go
    // to a release routine.
    GPUJobHostData noTasks = {};
    noTasks.hostname = (char *)"h";
    GPUJobHostData dst;
    EXPECT_EQ(copyGPUJobHostData(&dst, &noTasks), -1);
    freeJob(job);
}

TEST(GpuData, HostDataCopyPacksEntriesAndHonoursReferences) {
    GPUHostData src = {};
    // The gap in the middle is closed by the copy: GPUs 0 and 2 move to slots 0 and 1, and the
    // last slot is null. As ngpus stays 3, code that walks the copy has to expect null entries.
    struct gpuData *gpus[3] = {newGpu(0, "a"), nullptr, newGpu(2, "b")};
    src.ngpus = 3;
    src.gpus = gpus;
    src.avail_shared_ngpus = 1;
    GPUHostData dst = {};
    ASSERT_EQ(copyGPUHostData(&dst, &src), 0);
    EXPECT_EQ(dst.ngpus, 3);
    EXPECT_EQ(dst.avail_shared_ngpus, 1);
    EXPECT_EQ(dst.gpus[0]->id, 0);
    EXPECT_EQ(dst.gpus[1]->id, 2);
    EXPECT_EQ(dst.gpus[2], nullptr);
    EXPECT_EQ(freeGPUHostData(&dst), 0);
    EXPECT_EQ(dst.gpus, nullptr);
    GPUHostData none = {};
    EXPECT_EQ(copyGPUHostData(&dst, &none), -1);

    /* A host list entry also held by a job survives the host release. */
    gpus[0]->ref = 2;
    struct gpuData *kept = gpus[0];
    // The release frees the pointer array too, so the stack array is moved to the heap first.
    src.gpus = (struct gpuData **)calloc(3, sizeof(struct gpuData *));
    memcpy(src.gpus, gpus, sizeof gpus);
    freeGPUHostData(&src);
    EXPECT_EQ(kept->ref, 1);
    EXPECT_STREQ(kept->bdata->socketid, "a");
    // With ref 1 this drops the last holder and frees the contents. The structure remains and
    // needs the free that follows.
    freeGPUData(kept);
    free(kept);
}

std::vector<std::string> logged;
void sink(int, const char *msg) {
    logged.push_back(msg);
}

TEST(GpuData, DumpWritesTheMaskBitByBit) {
    tq_setSyslogSink(sink);
    // Opens the log mask down to the debug levels, so that the dump lines reach the sink.
    tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
    struct gpuData *g = newGpu(1, "s0");
    int mask = 5;
    // The value 5 has bits 0 and 2 set, so three GPUs print as 101, lowest bit first.
    g->bdata->nvbits = {3, 1, &mask};
    g->ref = 2;
    dumpGPUData(g);
    // The mask is a stack variable. It has to be detached before freeGPUData, which would
    // otherwise try to free it.
    g->bdata->nvbits = {0, 0, nullptr};
    struct gpuData bare = {};
    dumpGPUData(&bare);
    tq_setSyslogSink(nullptr);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("[ID:1, REF: 2, MODEL:K80"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("NVLINK: 101"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("MODEL:-, MTOTAL:- KB"), std::string::npos) << logged[1];
    /* The GPU lines stand under their host and task lines without a
     * routine name of their own. */
    EXPECT_EQ(logged[0], "[ID:1, REF: 2, MODEL:K80, MTOTAL:0 MB, FACTOR: 0.0, AVAILMEM: 0 KB, RSV: 0 KB, "
                         "SOCKET: s0, NVLINK: 101");
    EXPECT_EQ(logged[1],
              "[ID:0, REF: 0, MODEL:-, MTOTAL:- KB, FACTOR: -, AVAILMEM: - MB, RSV: - KB, NVLINK: -");
    // With ref still at 2 the next call would only lower the count and keep the contents, so the
    // count is reset first.
    g->ref = 0;
    freeGPUData(g);
    free(g);
}

TEST(GpuData, DumpOfAJobAllocation) {
    // Drops the lines left by the previous dump test, since the whole list is compared below.
    logged.clear();
    tq_setSyslogSink(sink);
    tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
    GPUJobData *job = newJob(1);
    fillHost(&job->hData[0], "hostA", {{newGpu(3)}});
    job->hData[0].ngpus = 1;
    job->hData[0].memrsv = 512;
    job->hData[0].tdata[0].gdata[0]->ref = 1;
    dumpGPUJobData(job, "12[3]");
    dumpGPUJobData(nullptr, "7");
    tq_setSyslogSink(nullptr);
    std::vector<std::string> want = {
        "dumpGPUJobData: =====Job <12[3]> GPU ALLOC[1 hosts]=====",
        "dumpGPUJobHostData: [Host: hostA, 1 GPUs, 1 Tasks, 512 KB memrsv]",
        "dumpGPUJobHostData: \t[Task 0: 1 GPUs]",
        "[ID:3, REF: 1, MODEL:-, MTOTAL:- KB, FACTOR: -, AVAILMEM: - MB, RSV: - KB, NVLINK: -",
        "dumpGPUJobData: =====End of GPU ALLOC=====",
        "dumpGPUJobData: =====Job <7> GPU ALLOC[NA]=====",
    };
    // Comparing the complete list checks the order as well: job, host, task, GPU, end line. The
    // null job adds a single NA line and no end line.
    EXPECT_EQ(logged, want);
    freeJob(job);
}

TEST(GpuData, SocketOfAGpuOnTheFirstHost) {
    GPUJobData *job = newJob(2);
    // The second task begins with a null entry, which the search has to step over to reach GPU 1.
    fillHost(&job->hData[0], "hostA", {{newGpu(0, "s0")}, {nullptr, newGpu(1)}});
    fillHost(&job->hData[1], "hostB", {{newGpu(5, "s9")}});
    // The GPU is named by its id as text, and the result is a copy that the caller frees.
    char *s = findSockid4Gpu("0", job);
    EXPECT_STREQ(s, "s0");
    free(s);
    EXPECT_EQ(findSockid4Gpu("1", job), nullptr); /* no basic data */
    EXPECT_EQ(findSockid4Gpu("5", job), nullptr); /* only on the second host */
    EXPECT_EQ(findSockid4Gpu("x", job), nullptr);
    EXPECT_EQ(findSockid4Gpu(nullptr, job), nullptr);
    freeJob(job);
}

TEST(GpuData, HostAndJobTables) {
    tqtest::fakeResolverInstall();
    // The short name resolves to hosta.dom1, and that name resolves to itself, so both spellings
    // lead to one official name.
    tqtest::fakeResolverAdd("hosta", {"hosta.dom1", {"10.0.0.1"}});
    tqtest::fakeResolverAdd("hosta.dom1", {"hosta.dom1", {"10.0.0.1"}});
    ns_initarg_t a = tqtest::noArgs();
    ns_init_(&a);

    hTab tab;
    h_initTab_(&tab, 11);
    struct {
        // The table accepts an object of a type made up here, so the host name has to be its first
        // member.
        char *name;
        int data;
    } obj = {(char *)"hosta", 7}, unknown = {(char *)"nowhere", 8};
    EXPECT_EQ(add2GPUHDataTab(&obj, &tab), 0);
    EXPECT_EQ(add2GPUHDataTab(&obj, &tab), -1);
    EXPECT_EQ(add2GPUHDataTab(&unknown, &tab), 0); /* kept under its own name */
    // An object added as hosta is found under its alias and its full name, which is also why a
    // second add is refused.
    EXPECT_EQ(getGPUHDataFromTab("hosta", &tab), &obj);
    EXPECT_EQ(getGPUHDataFromTab("hosta.dom1", &tab), &obj);
    EXPECT_EQ(getGPUHDataFromTab("nowhere", &tab), &unknown);
    EXPECT_EQ(getGPUHDataFromTab("other", &tab), nullptr);
    EXPECT_EQ(add2GPUHDataTab(nullptr, &tab), -1);
    // The entries are local variables, so only the table's own storage may be freed.
    h_freeTab_(&tab, HTAB_KEEP_DATA);

    hTab jobs;
    h_initTab_(&jobs, 11);
    // The key is the printed job id: low half 12, high half 3 in brackets. Removal has to build
    // the same text to find the entry, and ids of 0 or below are refused.
    EXPECT_EQ(addGPUJob2HostTab((3LL << 32) | 12, &jobs), 0);
    EXPECT_NE(h_getEnt_(&jobs, "12[3]"), nullptr);
    EXPECT_EQ(addGPUJob2HostTab(0, &jobs), -1);
    EXPECT_EQ(addGPUJob2HostTab(5, nullptr), -1);
    EXPECT_EQ(removeGPUJobFromHostTab((3LL << 32) | 12, &jobs), 0);
    EXPECT_EQ(h_getEnt_(&jobs, "12[3]"), nullptr);
    EXPECT_EQ(removeGPUJobFromHostTab(-4, &jobs), -1);
    h_freeTab_(&jobs, HTAB_KEEP_DATA);
}

} // namespace
