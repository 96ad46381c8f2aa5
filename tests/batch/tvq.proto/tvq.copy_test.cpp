/*
 * Exercises the routines that copy, merge, convert and free batch records, and the one that writes
 * a counted block of bytes to a descriptor. Records are built on the heap with malloc-family
 * calls, because the library releases and replaces their members with the same family. Comparing
 * pointers as well as contents shows that a copy shares no storage with its source. Where a free
 * routine clears what it released, the tests check for null pointers and zero counts and often
 * call it a second time. Under a leak checker the cleanup at the end of a test is part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Copies a string to the heap and lets null stay null, so records with missing texts can be built
// too. It shares its name with the descriptor call from unistd.h; the argument type tells them
// apart.
char *dup(const char *s) {
    return s ? strdup(s) : nullptr;
}

/* A usage record on the heap, freed with the object. */
struct Usage {
    // Zeroed at the start, so the destructor can release a record whose lists were never filled.
    jRusage ru = {};
    // Releases whatever lists the record holds at the end, including those the library put there.
    // A copy routine that shared a list between two records would therefore cause a double free
    // here. For the same reason a Usage must not itself be copied.
    ~Usage() {
        free(ru.pidInfo);
        free(ru.pgid);
        freeKVPairs(&ru.KVP);
    }
    // Meant for a record without a process list: an earlier array would be overwritten and not
    // freed. The same holds for pgids and kv.
    void pids(std::initializer_list<pidInfo> list) {
        ru.npids = int(list.size());
        ru.pidInfo = (pidInfo *)calloc(list.size(), sizeof(pidInfo));
        std::copy(list.begin(), list.end(), ru.pidInfo);
    }
    void pgids(std::initializer_list<int> list) {
        ru.npgids = int(list.size());
        ru.pgid = (int *)calloc(list.size(), sizeof(int));
        std::copy(list.begin(), list.end(), ru.pgid);
    }
    // Keys and values become heap copies because the destructor frees them one by one. A null
    // value is kept as null, which the copy test relies on.
    void kv(std::initializer_list<std::pair<const char *, const char *>> list) {
        ru.KVP.numKVP = int(list.size());
        ru.KVP.array = (keyValue *)calloc(list.size(), sizeof(keyValue));
        int i = 0;
        for (auto &p : list)
            ru.KVP.array[i++] = {dup(p.first), dup(p.second)};
    }
    std::vector<int> pidList() const {
        std::vector<int> v;
        for (int i = 0; i < ru.npids; i++)
            v.push_back(ru.pidInfo[i].pid);
        return v;
    }
    // An empty list is a null pointer with count 0, which gives an empty vector.
    std::vector<int> pgidList() const { return std::vector<int>(ru.pgid, ru.pgid + ru.npgids); }
};

} // namespace

// Copies twice into the same destination. The first source has process groups but no processes or
// pairs, the second has both, which shows how an empty list in the source is treated for each
// kind.
TEST(CopyJUsage, CopiesListsAndLeavesTheRest) {
    Usage src, dst;
    src.ru.mem = 10;
    src.ru.swap = 20;
    src.ru.utime = 30;
    src.ru.stime = 40;
    src.ru.nthreads = 5;
    src.ru.power = 1.5;
    src.ru.cpuUT = 0.25f;
    // io and cpuUT get different values on the two sides, so the checks after the copy can tell
    // that the destination kept its own.
    src.ru.io = 999;
    for (int i = 0; i < 5; i++)
        src.ru.hwCounters[i] = i + 1;
    src.pgids({7, 8});
    // Three processes that the first copy has to drop, as the source has none.
    dst.pids({{1, 0, 1, 0}, {2, 0, 1, 0}, {3, 0, 1, 0}});
    dst.kv({{"k", "old"}});
    dst.ru.cpuUT = 0.75f;
    dst.ru.io = 5;

    copyJUsage(&dst.ru, &src.ru);
    EXPECT_EQ(dst.ru.mem, 10);
    EXPECT_EQ(dst.ru.stime, 40);
    EXPECT_EQ(dst.ru.nthreads, 5);
    EXPECT_DOUBLE_EQ(dst.ru.power, 1.5);
    EXPECT_EQ(dst.ru.npids, 0); /* source without processes empties the list */
    EXPECT_EQ(dst.ru.pidInfo, nullptr);
    EXPECT_EQ(dst.pgidList(), (std::vector<int>{7, 8}));
    // The group list must be a separate array, since both records free theirs.
    EXPECT_NE(dst.ru.pgid, src.ru.pgid);
    for (int i = 0; i < 5; i++)
        EXPECT_DOUBLE_EQ(dst.ru.hwCounters[i], i + 1) << i;
    ASSERT_EQ(dst.ru.KVP.numKVP, 1); /* source without pairs keeps the destination's */
    EXPECT_STREQ(dst.ru.KVP.array[0].value, "old");
    EXPECT_FLOAT_EQ(dst.ru.cpuUT, 0.75f);
    EXPECT_EQ(dst.ru.io, 5);

    // The last of the four numbers is the job ID, checked as 3 below. This list replaces the one
    // emptied by the first copy.
    src.pids({{50, 1, 7, 3}});
    // The pair with the null value arrives in the copy as an empty string.
    src.kv({{"a", "1"}, {"b", nullptr}});
    copyJUsage(&dst.ru, &src.ru);
    ASSERT_EQ(dst.ru.npids, 1);
    EXPECT_EQ(dst.ru.pidInfo[0].jobid, 3);
    ASSERT_EQ(dst.ru.KVP.numKVP, 2);
    EXPECT_STREQ(dst.ru.KVP.array[0].key, "a");
    EXPECT_STREQ(dst.ru.KVP.array[1].value, "");
}

// Process 100 and group 7 are in both records and must appear once after the merge, while 200 and
// 8 are appended at the end. The plain counters are added, so mem becomes 1 + 10 = 11.
TEST(MergeJUsage, AppendsOnlyUnknownAndAdds) {
    Usage a, b;
    a.pids({{100, 1, 7, 0}, {101, 1, 7, 0}});
    a.pgids({7});
    a.ru.mem = 1;
    a.ru.swap = 2;
    a.ru.utime = 3;
    a.ru.stime = 4;
    a.ru.nthreads = 5;
    b.pids({{100, 1, 7, 0}, {200, 9, 8, 44}});
    b.pgids({7, 8});
    b.ru.mem = 10;
    b.ru.swap = 20;
    b.ru.utime = 30;
    b.ru.stime = 40;
    b.ru.nthreads = 50;
    ASSERT_EQ(mergeJUsage(&a.ru, &b.ru), 0);
    EXPECT_EQ(a.pidList(), (std::vector<int>{100, 101, 200}));
    // The new process is taken over with its other fields, not just its ID: the third number of
    // its entry is the group, 8.
    EXPECT_EQ(a.ru.pidInfo[2].pgid, 8);
    EXPECT_EQ(a.pgidList(), (std::vector<int>{7, 8}));
    EXPECT_EQ(a.ru.mem, 11);
    EXPECT_EQ(a.ru.swap, 22);
    EXPECT_EQ(a.ru.utime, 33);
    EXPECT_EQ(a.ru.stime, 44);
    EXPECT_EQ(a.ru.nthreads, 55);
    // A missing record on either side counts as nothing to merge and not as an error.
    EXPECT_EQ(mergeJUsage(nullptr, &b.ru), 0);
    EXPECT_EQ(mergeJUsage(&a.ru, nullptr), 0);
}

TEST(AllocHostInfo, CopyAndFree) {
    char *hosts[] = {(char *)"hostA", (char *)"hostB"};
    int slots[] = {4, 2};
    allocHostInfo src = {2, hosts, slots};
    // The bogus start value shows that the copy overwrites the pointer without reading or freeing
    // what it held.
    allocHostInfo *copy = (allocHostInfo *)1;
    copyAllocHostInfo(&copy, &src);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->num, 2);
    EXPECT_STREQ(copy->hosts[1], "hostB");
    // The host names are duplicated one by one and not only the array that points to them.
    EXPECT_NE(copy->hosts[1], hosts[1]);
    EXPECT_EQ(copy->slots[0], 4);
    EXPECT_EQ(copy->slots[1], 2);
    // Takes the address of the pointer so that it can set it to null, which makes the repeated
    // call below harmless.
    freeAllocHostInfo(&copy);
    EXPECT_EQ(copy, nullptr);
    freeAllocHostInfo(&copy);
    freeAllocHostInfo(nullptr);

    // A list without hosts is copied as a null pointer, not as a record with count 0, so readers
    // of a copy must allow for null.
    allocHostInfo empty = {0, nullptr, nullptr};
    allocHostInfo *none = (allocHostInfo *)1;
    copyAllocHostInfo(&none, &empty);
    EXPECT_EQ(none, nullptr);
}

TEST(StageInFiles, Copies) {
    stinfile src[2] = {{1, (char *)"h1", (char *)"/a", nullptr, 100, 5},
                       {2, nullptr, (char *)"tag", (char *)"x", 7, 9}};
    stinfile *dst = (stinfile *)1;
    // The return value is the number of entries copied, or -1 for a negative count or a null
    // argument. With a count of 0 the destination pointer is not written, so the caller must have
    // set it beforehand.
    EXPECT_EQ(copyJobStinFile(&dst, src, 0), 0);
    EXPECT_EQ(dst, (stinfile *)1); /* untouched */
    EXPECT_EQ(copyJobStinFile(&dst, src, -1), -1);
    EXPECT_EQ(copyJobStinFile(nullptr, src, 2), -1);
    EXPECT_EQ(copyJobStinFile(&dst, nullptr, 2), -1);

    ASSERT_EQ(copyJobStinFile(&dst, src, 2), 2);
    EXPECT_EQ(dst[0].options, 1);
    EXPECT_EQ(dst[0].size, 100u);
    EXPECT_EQ(dst[1].modifyTime, 9);
    // Missing texts turn into empty strings in the copy, so each text in it can be read and freed
    // without a null check.
    EXPECT_STREQ(dst[0].hash, "");
    EXPECT_STREQ(dst[1].host, "");
    EXPECT_STREQ(dst[1].hash, "x");
    EXPECT_NE(dst[0].name, src[0].name);

    stinfile *other = nullptr;
    // The second copier has no return value, so its result is judged by the pointer alone.
    copyStageinFile(&other, dst, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other[0].name, "/a");
    EXPECT_NE(other[0].name, dst[0].name);
    EXPECT_EQ(other[1].size, 7u);
    // An entry owns its three texts, so they are freed before the array that holds the pointers to
    // them.
    for (stinfile *list : {dst, other}) {
        for (int i = 0; i < 2; i++) {
            free(list[i].host);
            free(list[i].name);
            free(list[i].hash);
        }
        free(list);
    }
    // Unlike copyJobStinFile, this routine does write the pointer for a count of 0 and sets it to
    // null.
    stinfile *none = (stinfile *)1;
    copyStageinFile(&none, src, 0);
    EXPECT_EQ(none, nullptr);
}

// The pending reason and qgInfo records are allocated here and never freed here, so their routines
// must release the record itself as well as its members. The lock ID request and reply live on the
// stack, so for these only the members may be freed.
TEST(RecordFrees, ReleaseEverything) {
    /* Run under the sanitizer build, a leak or a double free fails here. */
    auto *pri = (pendingReasonInfo *)calloc(1, sizeof(pendingReasonInfo));
    pri->numRefEntries = 2;
    // Only the first entry gets a reference list; the second stays zeroed, so the routine meets a
    // null list too.
    pri->refEntries = (reasonRefEntry *)calloc(2, sizeof(reasonRefEntry));
    pri->refEntries[0].refs = (int *)calloc(3, sizeof(int));
    pri->refEntries[0].numRefs = 3;
    freePendingReasonInfo(pri);
    freePendingReasonInfo(nullptr);

    auto *qg = (qgInfo *)calloc(1, sizeof(qgInfo));
    qg->requestId = dup("r");
    qg->numHosts = 2;
    qg->hosts = (char **)calloc(2, sizeof(char *));
    qg->hosts[0] = dup("v1");
    qg->hosts[1] = dup("v2");
    qg->numActions = 1;
    qg->actions = (char **)calloc(1, sizeof(char *));
    qg->actions[0] = dup("a");
    freeQgInfo(qg);
    freeQgInfo(nullptr);

    int n = 1;
    auto *g = (GPURusage *)calloc(1, sizeof(GPURusage));
    g->hostname = dup("h");
    g->numkvs = 1;
    g->kvs = (keyValue *)calloc(1, sizeof(keyValue));
    g->kvs[0] = {dup("k"), dup("v")};
    // Takes both the count and the array by address and resets them together, so they cannot
    // disagree afterwards.
    freegRusage(&n, &g);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(g, nullptr);

    hclosureLockIDsReq req = {1, dup("ids"), 1, (char **)calloc(1, sizeof(char *)), dup("m")};
    req.hostList[0] = dup("h");
    freeHclosureLockIDsReq(&req);
    EXPECT_EQ(req.numHosts, 0);
    EXPECT_EQ(req.lockIDs, nullptr);
    hclosureLockIDsReply rep = {1, (char **)calloc(1, sizeof(char *)), 1, (char **)calloc(1, sizeof(char *)),
                                (int *)calloc(1, sizeof(int))};
    rep.succHosts[0] = dup("a");
    rep.failHosts[0] = dup("b");
    freeHclosureLockIDsReply(&rep);
    EXPECT_EQ(rep.numsucc + rep.numfail, 0);
    EXPECT_EQ(rep.failReasons, nullptr);
}

namespace {

/* A job array ID over literal ranges {start, end, step}, with the three
 * range arrays allocated separately as the event log reader builds them. */
jobArrayID arrayId(int base, std::initializer_list<std::array<int, 3>> ranges) {
    // With no ranges the ID is returned with a count of 0 and null arrays.
    jobArrayID id = {};
    id.baseID = base;
    int n = int(ranges.size());
    id.arrayIndex.indexRangeCnt = n;
    if (n == 0) return id;
    id.arrayIndex.indexRangeStart = (int *)calloc(n, sizeof(int));
    id.arrayIndex.indexRangeEnd = (int *)calloc(n, sizeof(int));
    id.arrayIndex.indexRangeStep = (int *)calloc(n, sizeof(int));
    int i = 0;
    for (auto &r : ranges) {
        id.arrayIndex.indexRangeStart[i] = r[0];
        id.arrayIndex.indexRangeEnd[i] = r[1];
        id.arrayIndex.indexRangeStep[i] = r[2];
        i++;
    }
    return id;
}

// Builds a flat job ID with the array index in the upper 32 bits and the base ID in the lower
// ones. Index 1 of job 12 is 4294967296 + 12 = 4294967308.
int64_t jid(int64_t idx, int64_t base) {
    return idx << 32 | base;
}

} // namespace

// The ranges are expanded in order: {1, 5, 2} gives 1, 3 and 5, and {10, 10, 1} gives 10, so job
// 12 yields four IDs. A failure reason is stored once per array ID and is repeated for each job it
// expands to, so 17 and 18 become 17, 17, 18.
TEST(RemoteJobControl, NewFormBecomesFlatJobIds) {
    rmtJobCtrlRecord2 rec = {};
    rec.rmtCluster = dup("east");
    rec.rmtJobCtrlId = dup("ctl-1");
    rec.numSuccJobId = 1;
    rec.succJobIdArray = (jobArrayID *)calloc(1, sizeof(jobArrayID));
    rec.succJobIdArray[0] = arrayId(12, {{1, 5, 2}, {10, 10, 1}});
    rec.numFailJobId = 2;
    rec.failJobIdArray = (jobArrayID *)calloc(2, sizeof(jobArrayID));
    rec.failJobIdArray[0] = arrayId(20, {{1, 2, 1}});
    rec.failJobIdArray[1] = arrayId(21, {{3, 3, 0}}); /* a zero step still ends */
    rec.failReason = (int *)calloc(2, sizeof(int));
    rec.failReason[0] = 17;
    rec.failReason[1] = 18;

    // Left uninitialised on purpose of the test: the conversion has to set the fields itself and
    // must not free what it finds in them.
    rmtJobCtrlRecord old;
    ASSERT_EQ(covertNewrmtJobCtrlRecord2Old(&old, &rec), 0);
    EXPECT_STREQ(old.rmtCluster, "east");
    EXPECT_STREQ(old.rmtJobCtrlId, "ctl-1");
    ASSERT_EQ(old.numSuccJobId, 4);
    EXPECT_EQ(std::vector<int64_t>(old.succJobIdArray, old.succJobIdArray + 4),
              (std::vector<int64_t>{jid(1, 12), jid(3, 12), jid(5, 12), jid(10, 12)}));
    ASSERT_EQ(old.numFailJobId, 3);
    EXPECT_EQ(std::vector<int64_t>(old.failJobIdArray, old.failJobIdArray + 3),
              (std::vector<int64_t>{jid(1, 20), jid(2, 20), jid(3, 21)}));
    EXPECT_EQ(std::vector<int>(old.failReason, old.failReason + 3), (std::vector<int>{17, 17, 18}));
    EXPECT_EQ(freeRmtJobCtrlRecord(&old), 0);
    EXPECT_EQ(old.succJobIdArray, nullptr);
    EXPECT_EQ(old.numFailJobId, 0);

    /* An empty failed list gives no IDs and no result array. */
    freeJobArrayID(&rec.failJobIdArray[0]);
    // The two elements are released by hand because the count that leads to them is set to zero
    // next.
    freeJobArrayID(&rec.failJobIdArray[1]);
    rec.numFailJobId = 0;
    ASSERT_EQ(covertNewrmtJobCtrlRecord2Old(&old, &rec), 0);
    EXPECT_EQ(old.numFailJobId, 0);
    EXPECT_EQ(old.failJobIdArray, nullptr);
    EXPECT_EQ(old.failReason, nullptr);
    freeRmtJobCtrlRecord(&old);

    // Still releases the failed array and its reasons, although their count is now 0.
    EXPECT_EQ(freeRmtJobCtrlRecord2(&rec), 0);
    EXPECT_EQ(rec.rmtCluster, nullptr);
    EXPECT_EQ(rec.succJobIdArray, nullptr);
    EXPECT_EQ(rec.numSuccJobId, 0);
    // The free routines differ on null: these two kinds report -1, while the old record form
    // accepts it and returns 0.
    EXPECT_EQ(freeRmtJobCtrlRecord2(nullptr), -1);
    EXPECT_EQ(freeRmtJobCtrlRecord(nullptr), 0);
    EXPECT_EQ(freeJobArrayID(nullptr), -1);
}

// The range from 0 to 2147483647 has 2147483648 members, one more than an int count can hold, and
// at 8 bytes an ID it would take 16 GiB. The refusal must leave the result with a null array and a
// zero count.
TEST(RemoteJobControl, HugeRangeIsRefused) {
    /* A range read from an event log must not make us allocate gigabytes. */
    rmtJobCtrlRecord2 rec = {};
    rec.numSuccJobId = 1;
    rec.succJobIdArray = (jobArrayID *)calloc(1, sizeof(jobArrayID));
    rec.succJobIdArray[0] = arrayId(1, {{0, 2147483647, 1}});
    rmtJobCtrlRecord old;
    EXPECT_EQ(covertNewrmtJobCtrlRecord2Old(&old, &rec), -1);
    EXPECT_EQ(old.succJobIdArray, nullptr);
    EXPECT_EQ(old.numSuccJobId, 0);
    freeRmtJobCtrlRecord2(&rec);
}

// The length goes first as four big-endian bytes, so 5 is sent as 0, 0, 0, 5. An empty file is
// just four zero bytes, which makes 4 + 5 + 4 = 13 bytes in all.
TEST(SndJobFile, LengthThenBytes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    char text[] = "abcde";
    lenData jf = {5, text};
    ASSERT_EQ(sndJobFile_(fds[1], &jf), 0);
    lenData empty = {0, nullptr};
    ASSERT_EQ(sndJobFile_(fds[1], &empty), 0);
    close(fds[1]);
    unsigned char got[32];
    // Both blocks are already in the pipe, so one read returns them. The buffer is larger than the
    // expected 13 bytes so that surplus output would show up in n.
    ssize_t n = read(fds[0], got, sizeof got);
    close(fds[0]);
    const unsigned char want[] = {0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0};
    ASSERT_EQ(n, (ssize_t)sizeof want);
    EXPECT_EQ(memcmp(got, want, sizeof want), 0);
}

// A bad descriptor is reported as a failed system call, a negative length as a bad argument.
// Descriptor 1 is a valid one in the later cases, so the failure there comes from the data passed
// in.
TEST(SndJobFile, FailuresAreReported) {
    char text[] = "abc";
    lenData jf = {3, text};
    tvqerrno = 0;
    EXPECT_EQ(sndJobFile_(-1, &jf), -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    lenData bad = {-4, text};
    EXPECT_EQ(sndJobFile_(1, &bad), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    lenData noBytes = {4, nullptr};
    EXPECT_EQ(sndJobFile_(1, &noBytes), -1);
}

// Only every second text is set, and one variable has no value, so the routine meets null members
// among the filled ones. The record itself is on the stack and must not be freed.
TEST(SubmitTranJob, FreeReleasesTextsAndEnvironmentAndClearsThem) {
    struct submitTranJob job;
    memset(&job, 0, sizeof job);
    for (int i = 0; i < SUBMIT_TRAN_JOB_NTEXTS; i += 2)
        job.texts[i] = strdup("text");
    job.envList = (struct tranJobEnv *)calloc(1, sizeof(struct tranJobEnv));
    job.envList->numEnv = 2;
    job.envList->env = (struct keyValue *)calloc(2, sizeof(struct keyValue));
    job.envList->env[0] = {strdup("PATH"), strdup("/bin")};
    job.envList->env[1] = {strdup("EMPTY"), nullptr};
    freeSubmitTranJob(&job);
    for (char *t : job.texts)
        EXPECT_EQ(t, nullptr);
    EXPECT_EQ(job.envList, nullptr);
    freeSubmitTranJob(&job); /* already empty */
    freeSubmitTranJob(nullptr);
}
