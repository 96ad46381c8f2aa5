/*
 * Builds GPU allocations by hand, turns them into persisted strings, log messages and usage
 * records, and reads them back. JobBuilder makes the input, and Persist holds the strings that
 * come out; both release what they own in their destructors. String 0 lists hosts, tasks and GPU
 * ids, while the other four add models, factors, sockets and links and point back to it by host
 * index and GPU id. One GPU entry may be held by several tasks, so its ref count decides when it
 * is freed.
 */
#include "batch/tvq.require/tvq.gpualloc.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.query/tvq.jobquery.h"

namespace {

struct GpuSpec {
    int id = 0;
    const char *model = nullptr; /* no basic data when NULL */
    int mtotal = 0, major = 0, minor = 0;
    const char *socket = nullptr;
    std::vector<int> mask = {}; /* mask words; ngpus is given separately */
    int ngpus = 0;
};

// Strings and mask are heap copies, because the job release frees them together with the entry.
// The ref count starts at 0 and is raised by JobBuilder::host for each task that lists the entry.
// Without a model the other values of the spec are ignored and bdata stays null.
struct gpuData *makeGpu(const GpuSpec &s) {
    struct gpuData *g = (struct gpuData *)calloc(1, sizeof *g);
    g->id = s.id;
    if (s.model == nullptr) return g;
    g->bdata = (struct gpuBasicData *)calloc(1, sizeof *g->bdata);
    g->bdata->model = strdup(s.model);
    g->bdata->mtotal = s.mtotal;
    g->bdata->major_factor = s.major;
    g->bdata->minor_factor = s.minor;
    if (s.socket != nullptr) g->bdata->socketid = strdup(s.socket);
    if (!s.mask.empty()) {
        g->bdata->nvbits.num_seg = (int)s.mask.size();
        g->bdata->nvbits.mask = (int *)calloc(s.mask.size(), sizeof(int));
        memcpy(g->bdata->nvbits.mask, s.mask.data(), s.mask.size() * sizeof(int));
        g->bdata->nvbits.ngpus = s.ngpus;
    }
    return g;
}

/* A job data record built host by host: each task lists the indices of
 * the host's GPU entries it holds (entries may be shared). */
struct JobBuilder {
    GPUJobData *job = (GPUJobData *)calloc(1, sizeof(GPUJobData));
    void host(const char *name, int memrsv, const std::vector<GpuSpec> &gpus,
              const std::vector<std::pair<int, std::vector<int>>> &tasks, const char *nvidiaCnt = nullptr) {
        // The array may move when it grows, so a pointer to an earlier host is no longer valid
        // after this call. The new element is not cleared by realloc, hence the memset.
        job->hData =
            (GPUJobHostData *)realloc(job->hData, sizeof(GPUJobHostData) * (size_t)(job->num_hosts + 1));
        GPUJobHostData *hd = &job->hData[job->num_hosts++];
        memset(hd, 0, sizeof *hd);
        hd->hostname = strdup(name);
        hd->memrsv = memrsv;
        if (nvidiaCnt != nullptr) {
            hd->numkvs = 1;
            hd->kvs = (struct keyVal *)calloc(1, sizeof(struct keyVal));
            hd->kvs[0].key = strdup(GPU_HOST_NVIDIA_CNT);
            hd->kvs[0].val = strdup(nvidiaCnt);
        }
        // One entry is made per GPU, and the tasks share pointers to it. A GPU that no task lists
        // would have no holder to release it, so each one has to appear in at least one task.
        std::vector<struct gpuData *> made;
        for (const GpuSpec &s : gpus)
            made.push_back(makeGpu(s));
        hd->num_task = (int)tasks.size();
        hd->tdata = (GPUTaskData *)calloc(tasks.size(), sizeof(GPUTaskData));
        for (size_t t = 0; t < tasks.size(); t++) {
            GPUTaskData *td = &hd->tdata[t];
            td->taskid = tasks[t].first;
            td->ngpus = (int)tasks[t].second.size();
            // The spare slot keeps the array from being empty for a task without GPUs; ngpus does
            // not count it.
            td->gdata = (struct gpuData **)calloc(tasks[t].second.size() + 1, sizeof(struct gpuData *));
            for (size_t g = 0; g < tasks[t].second.size(); g++) {
                td->gdata[g] = made[(size_t)tasks[t].second[g]];
                // Counts listings: a GPU held by two tasks ends with ref 2, and the release of the
                // second holder frees it.
                td->gdata[g]->ref++;
            }
        }
        // Counts distinct GPUs, not listings: tasks holding {0,1} and {1,2} give 3, not 4.
        hd->ngpus = (int)made.size();
    }
    ~JobBuilder() {
        if (job != nullptr) {
            // This call releases what the job contains but not the structure itself, which needs
            // its own free.
            freeGPUJobData1(job);
            free(job);
        }
    }
};

/* Owns a persistent allocation. */
struct Persist {
    char **s = nullptr;
    ~Persist() { freeGPUJobPersistAlloc(&s); }
    // A missing string becomes a visible marker, since building a std::string from a null pointer
    // is undefined.
    std::string at(int i) const { return s != nullptr && s[i] != nullptr ? s[i] : "<null>"; }
};

TEST(GpuPersist, StringZeroAloneAndWithACluster) {
    JobBuilder b;
    b.host("hostA", 0, {{0}, {1}, {2}, {3}}, {{0, {0, 1}}, {1, {2, 3}}});
    Persist p;
    // The argument 1 asks for string 0 alone, which needs nothing but ids; 0 asks for all five.
    // The string reads as host, reserved memory, then one bracket per task with its id and its GPU
    // ids.
    ASSERT_GE(generateGPUPersistAllocString(&p.s, b.job, 1, nullptr), 0);
    EXPECT_EQ(p.at(0), "hostA{0[0:0,1][1:2,3]}");
    for (int i = 1; i < GPU_PERSIST_NUM; i++)
        EXPECT_EQ(p.s[i], nullptr);
    Persist c;
    ASSERT_GE(generateGPUPersistAllocString(&c.s, b.job, 1, "c1"), 0);
    // Appending the cluster also puts a colon after the reserved memory, which the plain form does
    // not have.
    EXPECT_EQ(c.at(0), "hostA@c1{0:[0:0,1][1:2,3]}");
    /* A host already named with its cluster keeps its name. */
    JobBuilder named;
    named.host("hostB@c2", 1024, {{0}}, {{0, {0}}});
    Persist n;
    ASSERT_GE(generateGPUPersistAllocString(&n.s, named.job, 1, "c1"), 0);
    EXPECT_EQ(n.at(0), "hostB@c2{1024[0:0]}");
    /* All five strings need the GPUs' basic data. */
    Persist fail;
    EXPECT_LT(generateGPUPersistAllocString(&fail.s, b.job, 0, nullptr), 0);
    EXPECT_EQ(fail.s, nullptr);
}

TEST(GpuPersist, AllFiveStringsWriteAndReadBack) {
    JobBuilder b;
    b.host("hostA", 0,
           {{0, "K80", 12206, 3, 7, "0", {0x6}, 4},
            {1, "K80", 12206, 3, 7, "0", {0x5}, 4},
            {2, "V100", 16000, 7, 0, "1", {}, 0}},
           {{0, {0, 1}}, {1, {1, 2}}});
    b.host("hostB", 1024, {{0, "K80", 12206, 0, 0, "1", {}, 0}}, {{0, {0}}});
    Persist p;
    ASSERT_GE(generateGPUPersistAllocString(&p.s, b.job, 0, nullptr), 0);
    EXPECT_EQ(p.at(0), "hostA{0[0:0,1][1:1,2]}hostB{1024[0:0]}");
    // Grouped by model and memory, then by host index: host 0 has K80 GPUs 0 and 1, host 1 has GPU
    // 0. GPU 1 is held by two tasks but listed once.
    EXPECT_EQ(p.at(1), "K80-12206{0[0,1]1[0]}V100-16000{0[2]}");
    EXPECT_EQ(p.at(2), "3.7{0[0,1]}7.0{0[2]}"); /* hostB's major factor is 0 */
    EXPECT_EQ(p.at(3), "0{0[0,1]}1{0[2]1[0]}");
    // Masks are written from the lowest bit up, so 0x6 over 4 GPUs gives 0110 and 0x5 gives 1010.
    // GPU 2 has no mask and stands without the # part.
    EXPECT_EQ(p.at(4), "0[0#0110,1#1010,2]"); /* hostB has no links */

    GPUJobData *job = (GPUJobData *)calloc(1, sizeof *job);
    // On success the caller keeps the job and has to release its contents and the structure; on
    // failure the call has already released both.
    ASSERT_GE(parseGPUPersistAllocString(p.s, job, nullptr), 0);
    ASSERT_EQ(job->num_hosts, 2);
    GPUJobHostData *a = &job->hData[0];
    EXPECT_STREQ(a->hostname, "hostA");
    EXPECT_EQ(a->ngpus, 3);
    ASSERT_EQ(a->num_task, 2);
    /* GPU 1 is shared by both tasks. */
    EXPECT_EQ(a->tdata[0].gdata[1], a->tdata[1].gdata[0]);
    EXPECT_EQ(a->tdata[0].gdata[1]->ref, 2);
    const struct gpuBasicData *g1 = a->tdata[0].gdata[1]->bdata;
    ASSERT_NE(g1, nullptr);
    EXPECT_STREQ(g1->model, "K80");
    EXPECT_EQ(g1->mtotal, 12206);
    EXPECT_EQ(g1->major_factor, 3);
    EXPECT_EQ(g1->minor_factor, 7);
    EXPECT_STREQ(g1->socketid, "0");
    EXPECT_EQ(g1->nvbits.ngpus, 4);
    EXPECT_EQ(g1->nvbits.mask[0], 0x5);
    EXPECT_EQ(job->hData[1].memrsv, 1024);

    /* Writing the read data gives the same strings. */
    Persist again;
    ASSERT_GE(generateGPUPersistAllocString(&again.s, job, 0, nullptr), 0);
    for (int i = 0; i < GPU_PERSIST_NUM; i++)
        EXPECT_EQ(again.at(i), p.at(i)) << i;
    freeGPUJobData1(job);
    free(job);

    /* With a host name only that host is read. */
    GPUJobData *one = (GPUJobData *)calloc(1, sizeof *one);
    // The name matches although it carries a domain that the string does not.
    ASSERT_GE(parseGPUPersistAllocString(p.s, one, "hostB.dom"), 0);
    ASSERT_EQ(one->num_hosts, 1);
    EXPECT_STREQ(one->hData[0].hostname, "hostB");
    // hostB becomes element 0 of the result, yet the strings still know it as host 1. Its socket
    // has to be looked up under the index from string 0, not under its new place.
    EXPECT_STREQ(one->hData[0].tdata[0].gdata[0]->bdata->socketid, "1");
    // String 2 leaves out GPUs with major factor 0, so the value reads back as 0.
    EXPECT_EQ(one->hData[0].tdata[0].gdata[0]->bdata->major_factor, 0);
    freeGPUJobData1(one);
    free(one);
}

TEST(GpuPersist, ReadingSharesTheEntriesOfOneGpu) {
    char s0[] = "hostA{0[0:0,1][1:1]}";
    char *p[GPU_PERSIST_NUM] = {s0, nullptr, nullptr, nullptr, nullptr};
    GPUJobData *job = (GPUJobData *)calloc(1, sizeof *job);
    ASSERT_GE(parseGPUPersistAllocString(p, job, nullptr), 0);
    GPUJobHostData *h = &job->hData[0];
    EXPECT_EQ(h->num_task, 2);
    // There are three listings but two GPUs, so the repeated id 1 must not add an entry.
    EXPECT_EQ(h->ngpus, 2);
    EXPECT_EQ(h->tdata[1].taskid, 1);
    EXPECT_EQ(h->tdata[0].gdata[1], h->tdata[1].gdata[0]);
    EXPECT_EQ(h->tdata[1].gdata[0]->ref, 2);
    EXPECT_STREQ(s0, "hostA{0[0:0,1][1:1]}"); /* the caller's string is left alone */
    /* Released once through both holders (ASan checks). */
    freeGPUJobData1(job);
    free(job);
}

TEST(GpuPersist, NvidiaCountRenumbersTheOtherGpus) {
    JobBuilder b;
    // The host holds GPUs 0 and 3 and has an NVIDIA count of 2. Both strings must use the same new
    // number, because reading refuses a GPU in string 1 that string 0 does not list.
    b.host("hostA", 0, {{0, "K80", 1, 1, 0, "0", {}, 0}, {3, "K80", 1, 1, 0, "0", {}, 0}},
           {{0, {0, 1}}, {1, {1}}}, "2");
    Persist p;
    ASSERT_GE(generateGPUPersistAllocString(&p.s, b.job, 0, nullptr), 0);
    /* GPU 3 is written as 1 at each of its listings. */
    EXPECT_EQ(p.at(0), "hostA{0[0:0,1][1:1]}");
    EXPECT_EQ(p.at(1), "K80-1{0[0,1]}");
}

TEST(GpuPersist, RefusedStrings) {
    struct {
        const char *s0, *s1, *s4;
    } cases[] = {
        {"hostA{0[0:0]}", "K80-1{0[1]}", nullptr}, /* GPU 1 is not in string 0 */
        {"hostA{0[0:0]}", "K80-1{1[0]}", nullptr}, /* no host 1 */
        {"hostA{0[0:0]}", nullptr, "0[1#11]"},     /* NVLink of an unknown GPU */
        {"hostA{0[0:0]}", nullptr, "0[0#1,3]"},    /* an unknown GPU without links */
        {"hostA{0[0:0]}", nullptr, "0[0#12]"},     /* a mask of other characters */
        {"hostA{0[x:0]}", nullptr, nullptr},       /* task id not a number */
        {"hostA{0[0:a]}", nullptr, nullptr},       /* GPU id not a number */
        {"hostA{[0:0]}", nullptr, nullptr},        /* no memrsv */
    };
    for (auto c : cases) {
        std::string s0 = c.s0, s1 = c.s1 ? c.s1 : "", s4 = c.s4 ? c.s4 : "";
        // The array takes writable pointers, so the literals are copied into strings first. An
        // absent column stays a null pointer and is not passed as an empty text.
        char *p[GPU_PERSIST_NUM] = {s0.data(), c.s1 ? s1.data() : nullptr, nullptr, nullptr,
                                    c.s4 ? s4.data() : nullptr};
        GPUJobData *job = (GPUJobData *)calloc(1, sizeof *job);
        EXPECT_EQ(parseGPUPersistAllocString(p, job, nullptr), -1)
            << c.s0 << " " << s1 << " " << s4; /* job released by the call */
    }
    // String 0 is required: without it there are no hosts to attach anything to.
    char *none[GPU_PERSIST_NUM] = {};
    GPUJobData *job = (GPUJobData *)calloc(1, sizeof *job);
    EXPECT_EQ(parseGPUPersistAllocString(none, job, nullptr), -1);
    char s0[] = "hostA{0[0:0]}";
    char *p[GPU_PERSIST_NUM] = {s0};
    // The failed call above released its job, so each attempt needs a new one.
    job = (GPUJobData *)calloc(1, sizeof *job);
    // Asking for a host that string 0 does not contain is a failure, not an empty result.
    EXPECT_EQ(parseGPUPersistAllocString(p, job, "hostZ"), -1);
}

TEST(GpuPersist, NvlinkMasksOfManyBits) {
    char s0[] = "hostA{0[0:0,1]}";
    // Forty links need two 32-bit words. The 1 at position 33 lands in the second word as bit 33 -
    // 32 = 1, which gives mask[1] the value 2.
    std::string forty(40, '0');
    forty[0] = forty[33] = '1';
    std::string s4 = "0[0#1101,1#" + forty + "]";
    char *p[GPU_PERSIST_NUM] = {s0, nullptr, nullptr, nullptr, s4.data()};
    GPUJobData *job = (GPUJobData *)calloc(1, sizeof *job);
    ASSERT_GE(parseGPUPersistAllocString(p, job, nullptr), 0);
    const struct nvbits *a = &job->hData[0].tdata[0].gdata[0]->bdata->nvbits;
    EXPECT_EQ(a->ngpus, 4);
    EXPECT_EQ(a->num_seg, 1);
    // The text 1101 sets bits 0, 1 and 3, that is 1 + 2 + 8 = 0xb.
    EXPECT_EQ(a->mask[0], 0xb);
    const struct nvbits *b = &job->hData[0].tdata[0].gdata[1]->bdata->nvbits;
    EXPECT_EQ(b->ngpus, 40);
    ASSERT_EQ(b->num_seg, 2);
    EXPECT_EQ(b->mask[0], 1);
    EXPECT_EQ(b->mask[1], 2);
    freeGPUJobData1(job);
    free(job);
}

TEST(GpuPersist, SegmentsAndKeyTexts) {
    char t1[] = "a{x}b{y}";
    char **pre = nullptr, **con = nullptr;
    int n = -1;
    // The last argument picks the syntax to split. The pieces come back in two parallel arrays,
    // one for what stands before each bracket and one for what is inside. Only the arrays are
    // freed here; the pieces are not released one by one.
    ASSERT_EQ(parseGPUAllocSegment(t1, &pre, &con, &n, 1), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(pre[1], "b");
    EXPECT_STREQ(con[1], "y");
    free(pre);
    free(con);
    char t3[] = "0:1,2";
    ASSERT_EQ(parseGPUAllocSegment(t3, &pre, &con, &n, 3), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(pre[0], "0");
    // The prefix is given only with the first piece of "0:1,2". A null prefix means that the item
    // belongs to the same task as the one before.
    EXPECT_EQ(pre[1], nullptr);
    EXPECT_STREQ(con[1], "2");
    free(pre);
    free(con);
    char empty[] = "";
    EXPECT_EQ(parseGPUAllocSegment(empty, &pre, &con, &n, 2), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(parseGPUAllocSegment(t1, &pre, &con, &n, 4), -1);

    char m[] = "A100-80000";
    char *model = nullptr;
    int mt = -1;
    ASSERT_EQ(parseGPUModelName(m, &model, &mt), 0);
    EXPECT_STREQ(model, "A100");
    EXPECT_EQ(mt, 80000);
    char nodash[] = "T4";
    parseGPUModelName(nodash, &model, &mt);
    // Without a dash there is no memory part, and mt is set to 0 rather than left at 80000.
    EXPECT_EQ(mt, 0);
    char f[] = "8.6";
    int major = 0, minor = 0;
    ASSERT_EQ(parseGPUFactor(f, &major, &minor), 0);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(minor, 6);
    EXPECT_EQ(parseGPUFactor(nullptr, &major, &minor), -1);
}

TEST(GpuPersist, GrowingString) {
    char *s = nullptr;
    int cap = 0;
    ASSERT_EQ(addGPUPersistAllocString(&s, &cap, "abc", 3, "test"), 0);
    EXPECT_EQ(cap, 512);
    std::string big(600, 'x');
    ASSERT_EQ(addGPUPersistAllocString(&s, &cap, big.c_str(), (int)big.size(), "test"), 0);
    // The first allocation is 512 bytes. The second text does not fit, so the capacity grows to
    // the 3 characters held, the 600 added and another 512, which is 1115.
    EXPECT_EQ(cap, 3 + 600 + 512);
    EXPECT_EQ(std::string(s), "abc" + big);
    free(s);
}

TEST(GpuMessage, EncodeDecodeAndRefusals) {
    char s0[] = "hostA{0[0:0]}", s3[] = "0{0[0]}";
    char *p[GPU_PERSIST_NUM] = {s0, nullptr, nullptr, s3, nullptr};
    char *msg = encodeGPULogMessage(p);
    ASSERT_NE(msg, nullptr);
    // Each string is written as its name and the quoted text, with no separator between items;
    // null strings are left out.
    EXPECT_STREQ(msg, "GPU_ALLOC=\"hostA{0[0:0]}\"GPU_SOCKETS=\"0{0[0]}\"");
    Persist d;
    // The names decide the slots, so the second item goes to slot 3 and the slots between stay
    // null.
    ASSERT_EQ(decodeGPULogMessage(&d.s, msg), 0);
    EXPECT_EQ(d.at(0), s0);
    EXPECT_EQ(d.s[1], nullptr);
    EXPECT_EQ(d.s[2], nullptr);
    EXPECT_EQ(d.at(3), s3);
    EXPECT_EQ(d.s[4], nullptr);
    free(msg);

    const char *bad[] = {
        "",
        "GPU_OTHER=\"x\"",
        "GPU_ALLOC=\"hostA{0[0:0]}",
        "GPU_ALLOC=\"a\"gpu_models=\"b\"",
        "GPU_ALLOCS=\"a\"",
        "GPU_ALLOC=hostA",
    };
    for (const char *m : bad) {
        Persist r;
        EXPECT_EQ(decodeGPULogMessage(&r.s, m), -1) << m;
        // In the row with the lower-case name the first item is valid, so this also shows that
        // strings already decoded are dropped on failure.
        EXPECT_EQ(r.s, nullptr);
    }
    Persist r;
    EXPECT_EQ(decodeGPULogMessage(&r.s, nullptr), -1);
}

TEST(GpuMessage, UsageRecordsCarryTheAllocationIntoAJobRecord) {
    JobBuilder b;
    b.host("hostA", 0, {{0, "K80", 12206, 3, 7, "0", {0x2}, 2}, {1, "K80", 12206, 3, 7, "0", {0x1}, 2}},
           {{0, {0, 1}}, {1, {1}}});
    int n = 0;
    GPURusage *rec = nullptr;
    ASSERT_EQ(fillGPUAllocForPersistenceLog("hostA", &n, &rec, b.job, "12"), 0);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(rec[0].hostname, "hostA");
    ASSERT_EQ(rec[0].numkvs, 1);
    EXPECT_STREQ(rec[0].kvs[0].key, "JOB_GPU_ALLOC");
    /* A second time replaces the message instead of adding another. */
    ASSERT_EQ(fillGPUAllocForPersistenceLog("hostA", &n, &rec, b.job, "12"), 0);
    EXPECT_EQ(rec[0].numkvs, 1);

    struct jobInfoEnt ent;
    memset(&ent, 0, sizeof ent);
    ent.jobId = 12;
    // The record starts zeroed, so this first call has no earlier allocation to release and
    // creates a new one.
    ASSERT_EQ(fillGPUAllocFromJobFinishLog(&rec[0], &ent), 0);
    ASSERT_NE(ent.ext.gpuAlloc, nullptr);
    GPUJobHostData *h = &ent.ext.gpuAlloc->hData[0];
    EXPECT_STREQ(h->hostname, "hostA");
    EXPECT_EQ(h->tdata[0].gdata[1], h->tdata[1].gdata[0]);
    EXPECT_STREQ(h->tdata[1].gdata[0]->bdata->model, "K80");
    EXPECT_EQ(h->tdata[1].gdata[0]->bdata->nvbits.mask[0], 1);
    /* Reading again replaces the earlier allocation (ASan checks). */
    ASSERT_EQ(fillGPUAllocFromJobFinishLog(&rec[0], &ent), 0);

    /* A broken message leaves the job record as it was. */
    GPUJobData *kept = ent.ext.gpuAlloc;
    free(rec[0].kvs[0].value);
    // The text lacks the closing quote after the first item. The value is replaced by a heap copy
    // because the usage record owns it and frees it later.
    rec[0].kvs[0].value = strdup("GPU_ALLOC=\"hostA{0[0:0]}GPU_MODELS=\"x\"");
    EXPECT_EQ(fillGPUAllocFromJobFinishLog(&rec[0], &ent), -1);
    EXPECT_EQ(ent.ext.gpuAlloc, kept);
    free(rec[0].kvs[0].key);
    rec[0].kvs[0].key = strdup("JOB_GPU_ALLOCX");
    // The two failures differ: -1 means the message was found but could not be read, -2 that no
    // pair has the expected key. A null message is no error and changes nothing.
    EXPECT_EQ(fillGPUAllocFromJobFinishLog(&rec[0], &ent), -2);
    EXPECT_EQ(fillJobGpuAllocFromEventMsg(nullptr, &ent), 0);
    EXPECT_EQ(ent.ext.gpuAlloc, kept);

    freeGPUJobData1(ent.ext.gpuAlloc);
    free(ent.ext.gpuAlloc);
    freegRusage(&n, &rec);

    /* No message for a job without hosts, and no record made for it. */
    GPUJobData empty = {0, nullptr};
    char **scratch = nullptr;
    EXPECT_EQ(convertGPUAlloc2Msg(&scratch, &empty, "1", 0), nullptr);
    EXPECT_EQ(fillGPUAllocForPersistenceLog("hostA", &n, &rec, &empty, "1"), -1);
    EXPECT_EQ(rec, nullptr);
}

TEST(GpuMessage, MpsSharedAllocationText) {
    MPSSharedAlloc a = {12, 3, 45, 6};
    char *t = MPSSharedAlloc2Str(&a);
    EXPECT_STREQ(t, "12:3:45:6");
    MPSSharedAlloc *r = str2MPSSharedAlloc(t);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->value1, 12);
    EXPECT_EQ(r->value2, 3);
    EXPECT_EQ(r->value3, 45);
    EXPECT_EQ(r->value4, 6);
    free(r);
    free(t);
    // The first and third values need 64 bits: 1 << 40 and -(1 << 35) do not fit into 32.
    MPSSharedAlloc big = {1LL << 40, -1, -(1LL << 35), 7};
    t = MPSSharedAlloc2Str(&big);
    r = str2MPSSharedAlloc(t);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->value1, big.value1);
    EXPECT_EQ(r->value3, big.value3);
    free(r);
    free(t);
    // Exactly four complete numbers are required, so a trailing colon fails. The last text fails
    // because 99999999999 is too large for the second value, though large numbers are accepted in
    // the first and third.
    for (const char *bad : {"12:3", "12:3:45", "", "a:b:c:d", "1:2:3:", "1:99999999999:3:4"})
        EXPECT_EQ(str2MPSSharedAlloc(bad), nullptr) << bad;
    EXPECT_EQ(str2MPSSharedAlloc(nullptr), nullptr);
    EXPECT_EQ(MPSSharedAlloc2Str(nullptr), nullptr);

    MPSEnvs *envs = (MPSEnvs *)calloc(1, sizeof *envs);
    envs->numEnvs = 2;
    envs->envs = (keyValue *)calloc(2, sizeof(keyValue));
    envs->envs[0].key = strdup("CUDA_MPS_PIPE_DIRECTORY");
    envs->envs[0].value = strdup("/tmp/p");
    // This entry has no value, so the release also has to cope with a null string.
    envs->envs[1].key = strdup("X");
    freeMPSEnvs(envs); /* ASan checks */
}

} // namespace
