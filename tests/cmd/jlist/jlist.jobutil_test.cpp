/* Helpers over one job record: the requested-ID filter, the state word, the
 * load index names, the execution hosts and the task counters. */
#include "base/lib/keplib.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/vuk/vukout.h"
#include "batch/tvq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.seam.h"
#include "tests/standins/testutil.h"

namespace {

// A writable array, not a literal, because the cluster name hook returns a plain char pointer.
char localCluster[] = "alpha";
char *fakeClusterName(void) {
    return localCluster;
}

// Packs an array element's ID: index in the upper 32 bits, job number in the lower, so elem(200,
// 3) is 3 * 2^32 + 200 = 12884902088. The cast must come before the shift, since shifting a 32-bit
// int by 32 is undefined. A negative job would sign-extend over the index half.
int64_t elem(int job, int index) {
    return ((int64_t)index << 32) | job;
}

/* Requested IDs: local ones, then {cluster, id} pairs of other clusters. */
struct Requested {
    // Owns the storage that the filter's global pointers refer to, so an instance must stay alive
    // until the last skip_job call that uses it.
    std::vector<localIdandCluster> local;
    std::vector<srcIdandCluster> src;
    std::vector<int> hits;
    std::vector<char *> names;
    // One index runs on through both lists, so a source ID's slot in hits comes after the slots of
    // the local IDs. With two local IDs the first source ID would get slot 2.
    Requested(std::vector<int64_t> localIds, std::vector<std::pair<const char *, int64_t>> srcIds) {
        int index = 0;
        for (int64_t id : localIds)
            local.push_back({id, index++});
        for (auto &p : srcIds)
            src.push_back({(char *)p.first, p.second, index++});
        hits.assign((size_t)index, 0);
        names.assign((size_t)index + 1, (char *)"alpha");
        // The globals are set only once the vectors are full: a later push_back could move the
        // elements and leave data() pointing at freed memory.
        numJids = index;
        numJobs = hits.data();
        localIdandClusterArray = local.data();
        numLocalIdandCluster = (int)local.size();
        srcIdandClusterArray = src.data();
        numSrcIdandCluster = (int)src.size();
        // Zeroed so that the count a test reads belongs to its own call and not to an earlier
        // case.
        foundJids = 0;
    }
};

} // namespace

TEST(SkipJob, LocalIdsMatchTheJobOrItsWholeArray) {
    jlistOps.tq_getclustername = fakeClusterName;
    struct Case {
        int64_t recordId;
        int skip;
        std::vector<int> hits;
        int found;
    } cases[] = {
        {100, 0, {1, 0, 0}, 1},
        {elem(200, 3), 0, {0, 1, 0}, 0}, /* the whole array 200 was asked */
        {elem(300, 2), 0, {0, 0, 1}, 1},
        {elem(300, 5), 1, {0, 0, 0}, 0}, /* only element 2 of 300 was asked */
        {101, 1, {0, 0, 0}, 0},
        {-1, 1, {0, 0, 0}, 0},
    };
    for (auto &c : cases) {
        // Slots 0, 1 and 2 of hits stand for job 100, array 200 and element 2 of array 300. A
        // record elem(200, 3) marks slot 1 through its lower half alone, yet leaves foundJids at
        // 0, while an exact match on 100 or on the element counts 1. A fresh Requested for each
        // case clears the marks.
        Requested r({100, 200, elem(300, 2)}, {});
        jobInfoEnt job{};
        job.jobId = c.recordId;
        EXPECT_EQ(skip_job(&job, r.names.data()), c.skip) << c.recordId;
        EXPECT_EQ(r.hits, c.hits) << c.recordId;
        EXPECT_EQ(foundJids, c.found) << c.recordId;
    }
}

TEST(SkipJob, AllOnesRecordMatchesOnlyAnAllOnesRequest) {
    // The counterpart of the -1 row in the previous test: there the record finds no equal request
    // and is skipped, here it equals the request exactly.
    Requested r({-1}, {});
    jobInfoEnt job{};
    job.jobId = -1;
    EXPECT_EQ(skip_job(&job, r.names.data()), 0);
    EXPECT_EQ(r.hits[0], 1);
}

TEST(SkipJob, SourceIdsMatchByClusterAndSourceJob) {
    jlistOps.tq_getclustername = fakeClusterName;
    struct Case {
        const char *srcCluster;
        int64_t srcJobId;
        int skip;
        int hit;
    } cases[] = {
        {"beta", 77, 0, 1}, {"beta", elem(77, 4), 0, 1}, {"gamma", 77, 1, 0},
        {"beta", 78, 1, 0}, {"alpha", 77, 1, 0}, /* our own cluster: only local IDs count */
        {"beta", -1, 1, 0},
    };
    for (auto &c : cases) {
        // The request names plain job 77 of beta, so a record whose source ID is elem(77, 4)
        // matches too, just as a local request for a whole array does.
        Requested r({}, {{"beta", 77}});
        jobInfoEnt job{};
        // No local ID is requested, so a match can come only from the source cluster and source
        // job ID set below.
        job.jobId = 5;
        job.srcCluster = (char *)c.srcCluster;
        job.srcJobId = c.srcJobId;
        EXPECT_EQ(skip_job(&job, r.names.data()), c.skip) << c.srcCluster << " " << c.srcJobId;
        EXPECT_EQ(r.hits[0], c.hit) << c.srcCluster << " " << c.srcJobId;
    }
}

TEST(SkipJob, NoRequestedIdsSkipsEverything) {
    jobInfoEnt job{};
    job.jobId = 1;
    // The count is a global that earlier tests leave set, along with pointers into vectors that no
    // longer exist, so it has to be zero before this call.
    numJids = 0;
    EXPECT_EQ(skip_job(&job, nullptr), 1);
    // Job 1 is now requested and would match, so the skip that follows is due to the null name
    // array alone.
    Requested r({1}, {});
    EXPECT_EQ(skip_job(&job, nullptr), 1);
}

TEST(GetStatus, JobStateWords) {
    // A status may carry one base state plus flags. Two base states at once, as in 0x44 (0x40 and
    // 0x4) or 0x5 (0x4 and 0x1), give ERROR. PROV has two sources: the provisioning field with
    // 0x4, or the 0x20000 bit. The reasons field turns 0x20 from EXIT into ZOMBI.
    struct {
        int status, reasons, provisioning;
        const char *word;
    } cases[] = {
        {0, 0, 0, "NULL"},
        {0x1, 0, 0, "PEND"},
        {0x2, 0, 0, "PSUSP"},
        {0x4, 0, 0, "RUN"},
        {0x4, 0, 1, "PROV"},
        {0x8, 0, 0, "SSUSP"},
        {0x10, 0, 0, "USUSP"},
        {0x20, 0, 0, "EXIT"},
        {0x20, 0x2, 0, "ZOMBI"},
        {0x40, 0, 0, "DONE"},
        {0xC0, 0, 0, "DONE"},
        {0x140, 0, 0, "DONE"},
        {0x240, 0, 0, "DONE"},
        {0x204, 0, 0, "WAIT"},
        {0x20004, 0, 0, "PROV"},
        {0x10040, 0, 0, "UNKWN"},
        {0x44, 0, 0, "ERROR"},
        {0x5, 0, 0, "ERROR"},
        /* finished with post-processing flags: the word of the finish */
        {0xA0, 0, 0, "EXIT"},
        {0x120, 0, 0, "EXIT"},
        {0x1A0, 0, 0, "ERROR"},
    };
    for (auto &c : cases) {
        jobInfoEnt job{};
        // The record kind makes get_status read the status word; the array summary in the next
        // test is judged by its counters instead.
        job.recordKind = JOBINFO_KIND_JOB;
        job.status = c.status;
        job.suspReasons = c.reasons;
        job.provisioning = c.provisioning;
        EXPECT_STREQ(get_status(&job), c.word) << std::hex << c.status;
    }
}

TEST(GetStatus, ArraySummaryFirstCounterEqualToTheJobCountWins) {
    // In the EXIT row neither counter equals the job count of 4, but 1 exited and 3 done make it
    // up together, and the word is EXIT. In the last row 1 pending and 2 running of 3 leave no
    // single state for the whole array, which gives a dash.
    struct {
        int c[8]; /* NJOBS PEND PSUSP RUN SSUSP USUSP EXIT DONE */
        const char *word;
    } cases[] = {
        {{4, 4, 0, 4, 0, 0, 0, 0}, "PEND"},                                      /* PEND before RUN */
        {{4, 0, 0, 0, 0, 0, 1, 3}, "EXIT"},  {{4, 0, 0, 4, 0, 0, 0, 4}, "DONE"}, /* DONE before RUN */
        {{2, 0, 0, 2, 0, 0, 0, 0}, "RUN"},   {{2, 0, 0, 0, 2, 0, 0, 0}, "SSUSP"},
        {{2, 0, 0, 0, 0, 2, 0, 0}, "USUSP"}, {{2, 0, 2, 0, 0, 0, 0, 0}, "PSUSP"},
        {{3, 1, 0, 2, 0, 0, 0, 0}, "-"},
    };
    for (auto &c : cases) {
        jobInfoEnt job{};
        job.recordKind = JOBINFO_KIND_3;
        // For a plain job this status would read RUN, so the other words expected here show that
        // the counters decide and that the status is no fallback.
        job.status = 0x4;
        memcpy(job.groupCounters, c.c, sizeof c.c);
        EXPECT_STREQ(get_status(&job), c.word);
    }
}

namespace {
// A null answer makes initLoadIndex fall back on its built-in names.
tqInfo *noInfo(void) {
    return nullptr;
}
// Static storage, so each call of the hook returns the same record and a change made to it during
// one call is still there in the next.
tqInfo clusterInfoRec;
tqInfo *someInfo(void) {
    return &clusterInfoRec;
}
} // namespace

TEST(InitLoadIndex, BuiltInNamesWithoutClusterInformation) {
    jlistOps.tq_info = noInfo;
    loadIndexLog *l = initLoadIndex(nullptr, nullptr);
    ASSERT_NE(l, nullptr);
    // Copied into strings so that the comparison is by text; comparing the char pointers would
    // compare addresses.
    std::vector<std::string> names(l->name, l->name + l->nIdx);
    EXPECT_EQ(names, (std::vector<std::string>{"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "tmp",
                                               "swp", "mem"}));
    /* the same numbers name the same indexes as in the cluster's table */
    EXPECT_STREQ(l->name[8], "tmp");
    EXPECT_STREQ(l->name[9], "swp");
    EXPECT_STREQ(l->name[10], "mem");
}

TEST(InitLoadIndex, ClusterResourcesThenTheJobsOwnIndexes) {
    tqInfo info{};
    info.nRes = 2;
    // calloc leaves the name buffers zeroed and the fields this test does not set at zero.
    info.resTable = (resItem *)calloc(2, sizeof(resItem));
    strcpy(info.resTable[0].name, "r15s");
    strcpy(info.resTable[1].name, "scratch");
    char a[] = "gpu_ut", b[] = "lic";
    char *own[] = {a, b};
    jobInfoEnt job{};
    job.numAuxNames = 2;
    job.auxNames = own;
    // The cluster's names take the first nRes places and the job's own follow, so gpu_ut lands at
    // index 2 and lic at 3.
    loadIndexLog *l = initLoadIndex(&job, &info);
    ASSERT_NE(l, nullptr);
    std::vector<std::string> names(l->name, l->name + l->nIdx);
    EXPECT_EQ(names, (std::vector<std::string>{"r15s", "scratch", "gpu_ut", "lic"}));
    /* the names are copies: the record may go away, and a new fetch of
     * the cluster information replaces its resource table */
    EXPECT_NE(l->name[2], a);
    strcpy(info.resTable[1].name, "other");
    EXPECT_STREQ(l->name[1], "scratch");
    /* a later call with more names grows the array */
    char c[] = "x", d[] = "y", e[] = "z";
    char *more[] = {c, d, e};
    job.numAuxNames = 3;
    job.auxNames = more;
    // The list is built afresh on each call: 2 cluster names and 3 of the job's make 5, not 3
    // added to the former 4, and the last name sits at index 4. The result is assigned again
    // rather than relying on the earlier pointer.
    l = initLoadIndex(&job, &info);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->nIdx, 5);
    EXPECT_STREQ(l->name[4], "z");
    free(info.resTable);
}

TEST(InitLoadIndex, AskedInformationGainsTheBatchResourcesOnce) {
    clusterInfoRec.nRes = 1;
    clusterInfoRec.resTable = (resItem *)calloc(1, sizeof(resItem));
    strcpy(clusterInfoRec.resTable[0].name, "mem");
    jlistOps.tq_info = someInfo;
    // With no information passed in, the hook is asked. Its one resource gains slots and maxslots,
    // making 3. The second call gets the same record back and must still count 3, not 5.
    loadIndexLog *l = initLoadIndex(nullptr, nullptr);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->nIdx, 3);
    EXPECT_STREQ(l->name[1], "slots");
    EXPECT_STREQ(l->name[2], "maxslots");
    l = initLoadIndex(nullptr, nullptr);
    EXPECT_EQ(l->nIdx, 3);
    // Freed through the record, not a saved pointer, so that it is whichever table the record
    // holds by now.
    free(clusterInfoRec.resTable);
}

TEST(ExecutionHosts, VirtualMachinesWhenTheirNamesAreHidden) {
    char h1[] = "host1", v1[] = "vm1", v2[] = "vm2";
    char *ex[] = {h1};
    char *vms[] = {v1, v2};
    qgInfo qg{};
    qg.numHosts = 2;
    qg.hosts = vms;
    jobInfoEnt job{};
    job.exHosts = ex;
    job.numExHosts = 1;
    job.qgInfo = &qg;
    char **hosts = nullptr;
    int n = 0;
    EXPECT_EQ(getExHosts(&job, &hosts, &n), 0);
    EXPECT_EQ(n, 1);
    // The pointer itself is compared: the caller is handed the record's own array, not a copy, and
    // must not free it.
    EXPECT_EQ(hosts, ex);
    // A heap copy, because the predispatch test frees whatever value it finds in this global
    // entry. The setting stays on for the rest of this test.
    tvqParams[TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME].paramValue = strdup("Y");
    EXPECT_EQ(getExHosts(&job, &hosts, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(hosts, vms);
    // Without virtual machine names the execution hosts are given even though the setting is still
    // on.
    qg.numHosts = 0;
    EXPECT_EQ(getExHosts(&job, &hosts, &n), 0);
    EXPECT_EQ(hosts, ex);
    EXPECT_EQ(getExHosts(nullptr, &hosts, &n), -1);
    EXPECT_EQ(getExHosts(&job, nullptr, &n), -1);
}

TEST(ExecutionHosts, ClusterNamesAreCutInPlace) {
    char a[] = "host1@alpha", b[] = "host2", c[] = "h@x@y";
    // The names are writable arrays because the cut puts a terminator into the text itself. The
    // count of 4 includes the null entry, which has to be stepped over, and h@x@y is cut at its
    // first @.
    char *hosts[] = {a, b, c, nullptr};
    truncateClusterName(hosts, 4);
    EXPECT_STREQ(a, "host1");
    EXPECT_STREQ(b, "host2");
    EXPECT_STREQ(c, "h");
    // A null array with a nonzero count, and a zero count with a real array, must both return
    // without touching anything.
    truncateClusterName(nullptr, 3);
    truncateClusterName(hosts, 0);
}

TEST(PredispatchedJobs, ShownAsPendingWhenVirtualMachineNamesAreHidden) {
    // The status changes only when the names are hidden, the job is at 0x4 and both bits of 0x3
    // are set: flags 0x7 contain them, flags 0x1 lack 0x2.
    struct {
        const char *hidden;
        int status, flags, expected;
    } cases[] = {
        {"y", 0x4, 0x3, 0x1}, {"y", 0x4, 0x7, 0x1}, {"y", 0x4, 0x1, 0x4},
        {"y", 0x1, 0x3, 0x1}, {"n", 0x4, 0x3, 0x4}, {nullptr, 0x4, 0x3, 0x4},
    };
    for (auto &c : cases) {
        // The entry must hold heap memory or null at this point, since the former value is freed
        // before the new one goes in. The last case leaves it null.
        free(tvqParams[TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME].paramValue);
        tvqParams[TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME].paramValue = c.hidden ? strdup(c.hidden) : nullptr;
        qgInfo qg{};
        qg.flag = c.flags;
        jobInfoEnt job{};
        job.status = c.status;
        job.qgInfo = &qg;
        fakePredispatchedQGJobToPending(&job);
        EXPECT_EQ(job.status, c.expected);
    }
}

TEST(TaskCounters, ParsedFromTheTaskMessage) {
    // The second row shows that the keys may come in another order and be separated by commas. In
    // the failing rows the four counts are only fillers, as the outputs are compared on success
    // alone. 99999999999 fails because it exceeds the int maximum of 2147483647.
    struct {
        const char *text;
        int rc, pend, run, done, exit;
    } cases[] = {
        {"Tasks: PEND=3 RUN=2 DONE=10 EXIT=1", 0, 3, 2, 10, 1},
        {"state Tasks:RUN=1,PEND=0,EXIT=0,DONE=5", 0, 0, 1, 5, 0},
        {"PEND=3 RUN=2 DONE=10 EXIT=1", -1, 0, 0, 0, 0},                 /* no Tasks: */
        {"Tasks: PEND=3 RUN=2 DONE=10", -1, 0, 0, 0, 0},                 /* no EXIT= */
        {"Tasks: PEND=x RUN=2 DONE=10 EXIT=1", -1, 0, 0, 0, 0},          /* not a number */
        {"Tasks: PEND=99999999999 RUN=2 DONE=1 EXIT=1", -1, 0, 0, 0, 0}, /* too large */
        {"PEND=1 Tasks: RUN=2 DONE=3 EXIT=4", -1, 0, 0, 0, 0},           /* PEND= before Tasks: */
    };
    for (auto &c : cases) {
        int p = 0, r = 0, d = 0, e = 0;
        EXPECT_EQ(parseTaskStatus(c.text, &p, &r, &d, &e), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(p, c.pend) << c.text;
            EXPECT_EQ(r, c.run) << c.text;
            EXPECT_EQ(d, c.done) << c.text;
            EXPECT_EQ(e, c.exit) << c.text;
        }
    }
}

TEST(TaskCounters, JobWithTaskMessages) {
    char t1[] = "Tasks: PEND=0 RUN=0 DONE=0 EXIT=0", t2[] = "Tasks: PEND=1 RUN=2 DONE=3 EXIT=4",
         bad[] = "hello";
    // Index 0 marks a task message. The text "hello" is harmless under index 1, where it is not
    // looked at, but under index 0 it makes the whole job fail the test, even after a message that
    // parsed.
    jobExternalMsg m1{}, m2{}, other{}, broken{};
    m1.msgIdx = 0;
    m1.desc = t1;
    m2.msgIdx = 0;
    m2.desc = t2;
    other.msgIdx = 1;
    other.desc = bad;
    broken.msgIdx = 0;
    broken.desc = bad;
    struct {
        std::vector<jobExternalMsg *> msgs;
        int is, run;
    } cases[] = {
        {{&m1, &other, &m2}, 1, 2}, /* the last parsed message counts */
        {{&m1}, 0, 0},              /* all counters zero */
        {{&other}, 0, 0},           /* no task message */
        {{&m2, &broken}, 0, 0},     /* a task message that does not parse */
        {{}, 0, 0},
    };
    for (auto &c : cases) {
        jobInfoEnt job{};
        job.numExternalMsg = (int)c.msgs.size();
        job.externalMsg = c.msgs.data();
        // Started at -1, a value that no good message yields, so an output left unset would not
        // pass for a count.
        int p = -1, r = -1, d = -1, e = -1;
        EXPECT_EQ(isSSJob(&job, &p, &r, &d, &e), c.is);
        if (c.is) {
            EXPECT_EQ(r, c.run);
        }
    }
}
