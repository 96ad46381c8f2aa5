/* Job start, job finish and task finish records: golden lines written by
 * hand, read back at every version that changed the body, and the lines
 * the readers refuse. */
#include "batch/tvq.log/tvq.evstart.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.log/evrecio.h"

namespace {

using evtest::put;

// The version is given as text because it ends up in the line's header, where it decides which
// body fields a reader expects.
struct logRec record(int type, const char *ver) {
    struct logRec r = evtest::record(type);
    snprintf(r.version, sizeof r.version, "%s", ver);
    r.eventTime = 1700000100;
    return r;
}

/* A line read into a record that is released on scope exit. */
struct Read : evtest::Read {
    using evtest::Read::Read;
    // The three accessors view the same union, so just the one that fits the type of the line read
    // may be used.
    const jobStartLog &start() const { return rec.eventLog.jobStartLog; }
    const jobFinishLog &finish() const { return rec.eventLog.jobFinishLog; }
    const taskFinishLog &task() const { return rec.eventLog.taskFinishLog; }
};

// Swaps the version in the header and leaves the body as it is. The first '" "' lies between type
// and version, so the replaced text starts three characters on and runs to the next quote:
// "10.108" can become "2.1".
std::string withVersion(std::string line, const char *ver) {
    size_t a = line.find("\" \"") + 3;
    size_t e = line.find('"', a);
    return line.replace(a, e - a, ver);
}

/* Storage the fixtures point into. */
char hA[] = "hA", hB[] = "hB", hC[] = "hC", pre[] = "pre \"x\"", post[] = "post", ug[] = "ug", c1[] = "c1",
     c2[] = "c2", net1[] = "net1", s1[] = "s1", k1[] = "k1", v1[] = "v1", g1[] = "g1", empty[] = "";
// The second storage entry is null on purpose, to show how a missing name travels. slotsAC has as
// many names as execAB but not the same ones, so a writer that compares names would differ from
// one that compares counts.
char *execAB[] = {hA, hB}, *slotsAC[] = {hA, hC}, *storage[] = {s1, nullptr}, *groups[] = {g1};
struct networkAlloc nets[] = {{net1, 2}};
keyValue startKvs[] = {{k1, v1}};

// Fills every kind of field of the start body with values that differ, so that swapped fields show
// up in the golden line. The pointers lead to static arrays, so a record filled here must not go
// to freeLogRec.
void fillStart(struct jobStartLog *s) {
    s->jobId = 1234;
    s->jStatus = 4;
    s->jobPid = 5000;
    s->jobPGid = 4321;
    // The line keeps one decimal, so 1.26 is written as 1.3 and the record read back is not equal
    // to this one in that field.
    s->hostFactor = 1.26f;
    s->numExHosts = 2;
    s->execHosts = execAB;
    s->queuePreCmd = pre;
    s->queuePostCmd = post;
    s->jFlags = 8;
    s->userGroup = ug;
    s->idx = 3;
    s->duration4PreemptBackfill = 600;
    s->jFlags2 = 16;
    s->srcCluster = c1;
    // This is 2^32 + 1, and dstJobId is 2^33 + 2. Cut to 32 bits they would come back as 1 and 2,
    // so the golden line proves that cluster job IDs are written whole.
    s->srcJobId = 4294967297LL;
    s->dstCluster = c2;
    s->dstJobId = 8589934594LL;
    s->num_network = 1;
    s->networkAlloc = nets;
    s->nextStatusNo = 7;
    s->extraInt1 = 11;
    // Equal to numExHosts, which makes the writer put a single 0 in place of the list.
    s->numAllocSlots = 2;
    s->allocSlots = slotsAC;
    s->extraInt2 = 21;
    s->extraInt3 = 22;
    s->extraInt4 = 23;
    // Unlike the job IDs, this 64-bit value is written by its low 32 bits, so 2^32 + 5 becomes 5
    // in the line.
    s->extraInt5 = 4294967296LL + 5;
    s->extraInt6 = -1;
    s->numStorageInfo = 2;
    s->storageInfo = storage;
    s->numkvs = 1;
    s->kvs = startKvs;
    s->numExcludeUsrGroups = 1;
    s->excludeUsrGroups = groups;
}

// The expected text of the record that fillStart makes. A quote inside a text is doubled, so pre
// "x" becomes "pre ""x""", and the null storage entry and the unset additionalInfo both appear as
// empty texts.
const std::string kStartLine = "\"JOB_START\" \"10.108\" 1700000100"
                               " 1234 4 5000 4321 1.3 2 \"hA\" \"hB\""       /* ids, host factor, hosts */
                               " \"pre \"\"x\"\"\" \"post\" 8 \"ug\" 3 \"\"" /* commands .. additionalInfo */
                               " 600 16 \"\" \"c1\" 4294967297 \"c2\" 8589934594"
                               " 1 \"net1\" 2 \"\" 7 11" /* networks, no affinity, status, extra 1 */
                               " 0"                      /* slots: as many as the hosts, so 0 */
                               " 21 22 23 5 -1 0"        /* extra 2..7, the 64-bit ones cut */
                               " 2 \"s1\" \"\" 1 \"k1\" \"v1\" 1 \"g1\"\n";

TEST(JobStart, WritesItsGoldenLineAndReadsItBack) {
    struct logRec rec = record(EVENT_JOB_START, "10.108");
    fillStart(&rec.eventLog.jobStartLog);
    int rc;
    // The exact text is compared first, so the reading half below starts from a line that the
    // writer is known to produce.
    EXPECT_EQ(put(&rec, &rc), kStartLine);
    EXPECT_EQ(rc, 0);

    Read r(kStartLine);
    ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
    const jobStartLog &s = r.start();
    EXPECT_FLOAT_EQ(s.hostFactor, 1.3f);
    EXPECT_STREQ(s.queuePreCmd, "pre \"x\"");
    EXPECT_STREQ(s.additionalInfo, "");
    EXPECT_EQ(s.dstJobId, 8589934594LL);
    ASSERT_EQ(s.num_network, 1);
    EXPECT_STREQ(s.networkAlloc[0].networkID, "net1");
    EXPECT_EQ(s.affinity, nullptr);
    ASSERT_EQ(s.numAllocSlots, 2);
    EXPECT_STREQ(s.allocSlots[1], "hB") << "0 reads back as the execution hosts";
    EXPECT_EQ(s.extraInt5, 5);
    EXPECT_EQ(s.extraInt6, -1);
    ASSERT_EQ(s.numStorageInfo, 2);
    EXPECT_STREQ(s.storageInfo[0], "s1");
    EXPECT_EQ(s.storageInfo[1], nullptr) << "an empty entry is held as none";
    ASSERT_EQ(s.numkvs, 1);
    EXPECT_STREQ(s.kvs[0].value, "v1");
    ASSERT_EQ(s.numExcludeUsrGroups, 1);
    EXPECT_STREQ(s.excludeUsrGroups[0], "g1");

    /* The copy and the line written from it are the same record. */
    struct logRec dup;
    memset(&dup, 0, sizeof dup);
    // The copy owns its storage: it is released on its own here, while r releases the original at
    // the end of the scope.
    ASSERT_EQ(cpEventRecord(&dup, &r.rec), 0);
    EXPECT_EQ(put(&dup), kStartLine);
    freeLogRec(&dup);
}

/* The golden line with a slot list of its own, as a writer makes it when
 * the job holds fewer slots than it has execution hosts. */
std::string withSlots(const std::string &line) {
    std::string l = line;
    // In " 7 11 0 " the 0 stands at offset 6, and it is replaced together with its blank by a list
    // of one slot, hC. This leaves two blanks in a row, which the reader accepts.
    return l.replace(l.find(" 7 11 0 ") + 6, 2, " 1 \"hC\" ");
}

// The same body is read under each version. A reader stops after the last field its version has
// and fills the later ones with defaults, such as INT_MAX for the backfill duration and -1 for the
// status number.
TEST(JobStart, EachVersionReadsItsFieldsAndDefaultsTheRest) {
    struct Case {
        const char *ver;
        int jFlags, idx, duration, jFlags2, nextStatusNo, extraInt1;
        const char *userGroup;
        int numSlots;
        const char *lastSlot;
        int extraInt2, numStorage, numkvs, numExclude;
    } cases[] = {
        {"2.1", 0, 0, INT_MAX, 0, -1, 0, "", 2, "hB", 0, 0, 0, 0},
        {"3.0", 8, 0, INT_MAX, 0, -1, 0, "", 2, "hB", 0, 0, 0, 0},
        {"6.0", 8, 3, INT_MAX, 0, -1, 0, "ug", 2, "hB", 0, 0, 0, 0},
        {"7.0", 8, 3, 600, 0, -1, 0, "ug", 2, "hB", 0, 0, 0, 0},
        {"9.12", 8, 3, 600, 16, 7, 11, "ug", 2, "hB", 0, 0, 0, 0},
        {"9.13", 8, 3, 600, 16, 7, 11, "ug", 2, "hB", 0, 0, 0, 0},
        {"10.1", 8, 3, 600, 16, 7, 11, "ug", 1, "hC", 21, 2, 1, 0},
        {"10.108", 8, 3, 600, 16, 7, 11, "ug", 1, "hC", 21, 2, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ver);
        // The line carries a one-entry slot list, so a version that reads the list gives hC, and
        // an older one falls back to the two hosts and ends with hB.
        Read r(withVersion(withSlots(kStartLine), c.ver));
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        const jobStartLog &s = r.start();
        // Version 2.1 ends before the queue commands, so the text is empty there although the line
        // holds one.
        EXPECT_STREQ(s.queuePreCmd, strcmp(c.ver, "2.1") == 0 ? "" : "pre \"x\"");
        EXPECT_EQ(s.jFlags, c.jFlags);
        EXPECT_STREQ(s.userGroup, c.userGroup);
        EXPECT_EQ(s.idx, c.idx);
        EXPECT_EQ(s.duration4PreemptBackfill, c.duration);
        EXPECT_EQ(s.jFlags2, c.jFlags2);
        EXPECT_EQ(s.nextStatusNo, c.nextStatusNo);
        EXPECT_EQ(s.extraInt1, c.extraInt1);
        // Asserted rather than expected, because the next line uses the count as an index.
        ASSERT_EQ(s.numAllocSlots, c.numSlots);
        EXPECT_STREQ(s.allocSlots[c.numSlots - 1], c.lastSlot) << "older records use the execution hosts";
        EXPECT_EQ(s.extraInt2, c.extraInt2);
        EXPECT_EQ(s.numStorageInfo, c.numStorage);
        EXPECT_EQ(s.numkvs, c.numkvs);
        EXPECT_EQ(s.numExcludeUsrGroups, c.numExclude);
    }
}

TEST(JobStart, SlotListOfTheHostsLengthIsWrittenAsZeroAndReadAsACopy) {
    /* The counts decide, not the names: hA hC against the hosts hA hB is
     * written as 0 too (the golden line), by every type of this body. */
    char *slotsAB[] = {hA, hB}, *slotsACC[] = {hA, hC, hC};
    // The cases differ in the slot list alone. Two slots for two hosts and no slots at all both
    // give 0 in the line; three slots for two hosts are written out with their count.
    struct Case {
        int type;
        const char *name;
        char **slots;
        int numSlots;
        const char *written;
    } cases[] = {
        {EVENT_JOB_START, "JOB_START", slotsAB, 2, " 7 11 0 21 22 23 "},
        {EVENT_PRE_EXEC_START, "PRE_EXEC_START", slotsAC, 2, " 7 11 0 21 22 23 "},
        {EVENT_JOB_ROUTE, "JOB_ROUTE", slotsAC, 2, " 7 11 0 21 22 23 "},
        {EVENT_JOB_START, "JOB_START", slotsACC, 3, " 7 11 3 \"hA\" \"hC\" \"hC\" 21 22 23 "},
        {EVENT_JOB_START, "JOB_START", slotsAC, 0, " 7 11 0 21 22 23 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.numSlots) + " slots");
        struct logRec rec = record(c.type, "10.108");
        fillStart(&rec.eventLog.jobStartLog);
        rec.eventLog.jobStartLog.allocSlots = c.slots;
        rec.eventLog.jobStartLog.numAllocSlots = c.numSlots;
        int rc;
        std::string line = put(&rec, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(line.rfind(std::string("\"") + c.name + "\" ", 0), 0u) << line;
        EXPECT_NE(line.find(c.written), std::string::npos) << line;
        Read r(line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        const jobStartLog &s = r.start();
        // Three slots were written as a list, so they come back by name. In the other cases the 0
        // gives two slots named after the hosts, even where the record had none.
        if (c.numSlots == 3) {
            ASSERT_EQ(s.numAllocSlots, 3);
            EXPECT_STREQ(s.allocSlots[2], "hC");
            continue;
        }
        ASSERT_EQ(s.numAllocSlots, 2);
        EXPECT_STREQ(s.allocSlots[1], "hB");
        // The slots must be a separate array, since execHosts and allocSlots are each released
        // with the record and a shared pointer would be freed twice.
        EXPECT_NE(s.allocSlots, s.execHosts);
    }

    /* A count no list can have fails the line instead of passing for 0. */
    struct logRec bad = record(EVENT_JOB_START, "10.108");
    fillStart(&bad.eventLog.jobStartLog);
    bad.eventLog.jobStartLog.numAllocSlots = -1;
    int rc;
    std::string cut = put(&bad, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    // The failed write stops before the newline, so the partial text cannot pass for a complete
    // record.
    EXPECT_EQ(cut.find('\n'), std::string::npos);
}

TEST(JobStart, ShortRecordsOfTheNewestVersions) {
    // A 10.1 line with one execution host that stops after its slot count. Its last three fields,
    // " -1 0 0", are the status number, the first extra integer and the slot count, and the cases
    // below cut them off by length: 7 characters for all three, 2 for the count alone.
    const std::string head =
        "\"JOB_START\" \"10.1\" 1 1234 4 5000 4321 1.0 1 \"hA\" \"\" \"\" 0 \"\" 0 \"\" 5 0 \"\" "
        "\"\" 0 \"\" 0 0 \"\" -1 0 0";
    // The same ending can be good in one version and bad in the next: a missing pair count is
    // accepted in 10.1 and refused in 10.108, where that field and the excluded groups are
    // required.
    struct Case {
        const char *what;
        std::string line;
        int rc;
        const char *detail;
    } cases[] = {
        {"ends after the extra integers", head + " 1 2 3 4 5 6", 0, nullptr},
        {"extra integers that are missing are 0", head, 0, nullptr},
        {"10.1 ends after the storage list", head + " 0 0 0 0 0 0 1 \"st\"", 0, nullptr},
        {"10.1 without a pair count", head + " 0 0 0 0 0 0 1 \"st\" x", 0, nullptr},
        /* Named without a colon after their offset. */
        {"10.108 without a pair count", withVersion(head, "10.108") + " 0 0 0 0 0 0 1 \"st\" x", -1,
         "] numkvs"},
        {"10.108 without the excluded groups", withVersion(head, "10.108") + " 0 0 0 0 0 0 0 1 \"k\" \"v\"",
         -1, "] numExcludeUsrGroups"},
        {"source job ID that is no number",
         head.substr(0, head.find(" 5 0 \"\" \"\" 0")) + " 5 0 \"\" \"\" x", -1, "] srcJobId"},
        {"status number that is no number", head.substr(0, head.size() - 7) + " x", -1, "] nextStatusNo"},
        {"slot count that is no number", head.substr(0, head.size() - 2) + " x", -1, "numAllocSlots"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Read r(c.line);
        EXPECT_EQ(r.rc, c.rc) << tvqEventErrMsg;
        if (c.rc == 0) {
            // Each accepted line has a slot count of 0 and one host, so a single slot copied from
            // hA is expected.
            EXPECT_EQ(r.start().numAllocSlots, 1);
            continue;
        }
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        EXPECT_NE(strstr(tvqEventErrMsg, c.detail), nullptr) << tvqEventErrMsg;
    }
    Read storage(head + " 0 0 0 0 0 0 1 \"st\"");
    ASSERT_EQ(storage.start().numStorageInfo, 1);
    EXPECT_STREQ(storage.start().storageInfo[0], "st");
}

// A host count of 0 is refused in every version tried. The first six numbers are scanned together,
// so a bad host factor is reported by the name of the group and not by its own.
TEST(JobStart, BadLeadingFieldsAreRefused) {
    struct Case {
        std::string line;
        const char *detail;
    } cases[] = {
        {"\"JOB_START\" \"2.1\" 1 1234 4 5000 4321 1.0 0", "numExHosts"},
        {"\"JOB_START\" \"10.108\" 1 1234 4 5000 4321 1.0 0 \"\" \"\" 0", "numExHosts"},
        {"\"JOB_START\" \"2.1\" 1 1234 4 5000 4321 x 1 \"a\"", "First 6 fields"},
        {"\"JOB_START\" \"2.1\" 1 1234 4 5000 4321 1.0 2 \"a\" b", "execHosts[1]"},
        {"\"JOB_START\" \"9.11\" 1 1234 4 5000 4321 1.0 1 \"a\" \"\" \"\" 0 \"\" 0 \"\" 5 0 \"\" \"\" 0 \"\" "
         "0 1 2 3 4",
         "networkID[0]"},
        {"\"JOB_START\" \"9.11\" 1 1234 4 5000 4321 1.0 1 \"a\" \"\" \"\" 0 \"\" 0 \"\" 5 0 \"\" \"\" 0 \"\" "
         "0 1 "
         "\"n\" 2 \"{bad\" -1",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        // An empty detail is found in every message, so the malformed affinity case checks no more
        // than the return value and the error code.
        EXPECT_NE(strstr(tvqEventErrMsg, c.detail), nullptr) << tvqEventErrMsg;
    }
}

TEST(JobStart, EmbeddingWriterLeavesTheLineOpenAndMissingTextsFail) {
    struct jobStartLog s;
    memset(&s, 0, sizeof s);
    fillStart(&s);
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    // This writer puts out the body alone, so that it can be embedded in a longer line: no header
    // before it and no newline after it.
    EXPECT_EQ(writeJobStart_ex(fp, &s, 0), 0);
    fclose(fp);
    std::string body(buf, len);
    free(buf);
    // Cuts the golden line right behind the 10 digits of the event time, so what remains is the
    // blank before the job ID and everything after it, newline included.
    EXPECT_EQ(body + "\n", kStartLine.substr(kStartLine.find("1700000100") + 10));

    struct logRec rec = record(EVENT_PRE_EXEC_START, "10.108");
    fillStart(&rec.eventLog.jobStartLog);
    // Not every text may be null. A null additionalInfo is written as an empty text, but a null
    // user group fails the whole record.
    rec.eventLog.jobStartLog.userGroup = nullptr;
    int rc;
    std::string cut = put(&rec, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    EXPECT_EQ(cut.find('\n'), std::string::npos) << "no record may look whole";
}

/* The finish records' fixtures. */
std::string repeat(char c, size_t n) {
    return std::string(n, c);
}
// The lengths are chosen for the limits: 70 is more than the 59 characters that the project field
// of JOB_FINISH keeps, and 120 is where the reservation ID moves to another field.
std::string project70 = repeat('P', 70), rsv120 = repeat('R', 120);
char alice[] = "alice", normal[] = "normal", memReq[] = "mem>1", hostA[] = "hostA", w[] = "/w", o[] = "o",
     jsh[] = "j.sh", job[] = "job", run[] = "./run", sh[] = "/bin/sh", app1[] = "app1", grp[] = "/g",
     gpu0[] = "gpu0", util[] = "util=5", instKey[] = "instanceIds", instVal[] = "\"a\" \"a\" \"b\"";
// Both execution hosts are hA, so the list can be shortened to the single entry 2*hA.
char *askedA[] = {hA}, *execAA[] = {hA, hA};
int rStart[] = {1}, rEnd[] = {10}, rStep[] = {2};
keyValue gpuKv[] = {{gpu0, util}}, finKvs[] = {{instKey, instVal}};
GPURusage gpus[] = {{hA, 1, gpuKv}};
struct hRusage hostUse[] = {{hA, 100, 200, 3, 4, {}}};

// A template, because the finish records of jobs and tasks are separate types that share these
// member names. Texts held in arrays are copied in, and the others point to the fixtures, so the
// record owns nothing.
template <typename L> void fillShared(L *l) {
    l->jobId = 77;
    l->userId = 1001;
    l->options = 16;
    l->numProcessors = 2;
    l->submitTime = 1700000000;
    l->startTime = 1700000010;
    snprintf(l->userName, sizeof l->userName, "%s", alice);
    snprintf(l->queue, sizeof l->queue, "%s", normal);
    snprintf(l->fromHost, sizeof l->fromHost, "%s", hostA);
    l->resReq = memReq;
    l->dependCond = l->preExecCmd = l->inFile = l->errFile = l->mailUser = l->timeEvent = l->inFileSpool =
        l->commandSpool = l->sla = l->licenseProject = empty;
    l->cwd = w;
    l->outFile = o;
    l->jobFile = jsh;
    l->numAskedHosts = 1;
    l->askedHosts = askedA;
    l->numExHosts = 2;
    l->execHosts = execAA;
    l->jStatus = 64;
    l->hostFactor = 2.26f;
    l->jobName = job;
    l->command = run;
    // All usage figures are zeroed before the two times are set. The reader adds those up for
    // cpuTime: 1.5 + 0.25 = 1.75.
    l->tavRusage = {};
    l->tavRusage.ru_utime = 1.5;
    l->tavRusage.ru_stime = 0.25;
    l->projectName = project70.data();
    l->exitStatus = 3;
    l->maxNumProcessors = 4;
    l->loginShell = sh;
    l->maxRMem = 2048;
    l->maxRSwap = 4096;
    l->rsvId = rsv120.data();
    l->exitInfo = 1;
    l->warningTimePeriod = -1;
    l->app = app1;
}

/* The extension that carries the whole project name. */
submit_ext *projectExt() {
    // The extension is allocated by the add call, so each test that uses one has to release it
    // with freeSubmitExt once the line is written.
    submit_ext *ext = nullptr;
    EXPECT_EQ(add_pair2submit_ext(&ext, 1062, project70.c_str()), 0);
    return ext;
}

// Adds what the job record has beyond the shared part. ext may be null, and then the line carries
// the project name only in its shortened field.
void fillFinish(struct jobFinishLog *f, submit_ext *ext) {
    fillShared(f);
    f->postExecCmd = f->requeueEValues = f->notifyCmd = f->jobDescription = f->srcCluster = f->dstCluster =
        f->flow_id = f->outdir = f->subcwd = empty;
    f->runtimeEstimation = -1;
    f->jgroup = grp;
    f->submitExt = ext;
    f->numhRusage = 1;
    // The usage and the GPU usage both name host hA. The reader joins them by that name, so a
    // different name here would leave nothing to join.
    f->hRusage = hostUse;
    f->avgMem = 50;
    f->runTime = 9;
    // The energy is written with six decimals and the four rates after it with two, which gives
    // 1.500000 0.50 1.00 2.00 3.25.
    f->serial_job_energy = 1.5;
    f->cpi = 0.5;
    f->gips = 1;
    f->gbs = 2;
    f->gflops = 3.25;
    f->indexRangeCnt = 1;
    f->indexRangeStart = rStart;
    f->indexRangeEnd = rEnd;
    f->indexRangeStep = rStep;
    f->numGPURusages = 1;
    f->GPURusages = gpus;
    f->numkvs = 1;
    f->kvs = finKvs;
}

// The fields from the job ID to the asked hosts are laid out alike in JOB_FINISH and TASK_FINISH,
// so both golden lines are built on this text.
const std::string kSharedHead =
    " 77 1001 16 2 1700000000 0 0 1700000010 \"alice\" \"normal\" \"mem>1\" \"\" \"\""
    " \"hostA\" \"/w\" \"\" \"o\" \"\" \"j.sh\" 1 \"hA\"";
// Holds 19 values: user time, system time and 17 zeros. The reader insists on the full number,
// which a later case checks by dropping the last one.
const std::string kUsage = " 1.500000 0.250000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
/* With host lists compressed: the two hA go out as one run. */
const std::string kFinishLine =
    "\"JOB_FINISH\" \"10.108\" 1700000100" + kSharedHead + " 1 \"2*hA\" 64 2.3 \"job\" \"./run\"" + kUsage +
    " \"\" \"" + repeat('P', 59) + "\" 3 4 \"/bin/sh\" \"\" 0 2048 4096" /* project cut to its field */
    + " \"\" \"\" \"\" \"\" 0 \"\" 1 \"\" -1 \"\" \"\" \"app1\""         /* reservation ID not here */
    + " \"\" -1 \"/g\" \"\" 0 \"\" 0 \"" + rsv120 + "\" \"\""            /* but in its long field */
    + " 1 1062 \"" + project70 + "\""                                    /* the whole project name */
    + " 1 hA 100 200 3 4 0"                                              /* usage per host, no pairs */
    + " 0 0 50 \"\" \"\" 0 \"\" 0 0 \"\" 0 0 \"\" 9 \"\" 0 \"\""         /* .. networks, affinity */
    + " 1.500000 0.50 1.00 2.00 3.25 0 0 1 1 10 2 0"                     /* energy .. requeueTime */
    + " 1 \"hA\" 1 \"gpu0\" \"util=5\" 0"                                /* GPU usage, no storage */
    + " 1 \"instanceIds\" \"\"\"2*a\"\" \"\"b\"\"\"\n";                  /* IDs compressed */

TEST(JobFinish, WritesItsGoldenLineAndReadsItBack) {
    // The mask is a process-wide setting that turns on the shortening of host lists and instance
    // IDs, so it has to be set before the line is written.
    setTavHpcExtension(TVQ_HPC_SHORT_EVENTFILE);
    struct logRec rec = record(EVENT_JOB_FINISH, "10.108");
    submit_ext *ext = projectExt();
    fillFinish(&rec.eventLog.jobFinishLog, ext);
    int rc;
    EXPECT_EQ(put(&rec, &rc), kFinishLine);
    EXPECT_EQ(rc, 0);
    EXPECT_STREQ(finKvs[0].value, "\"a\" \"a\" \"b\"") << "the record itself stays as it was";
    // Released after the write and before the read, so the project name found below can come from
    // the text of the line alone.
    freeSubmitExt(&ext);

    Read r(kFinishLine);
    ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
    const jobFinishLog &f = r.finish();
    // The body has no end time of its own; the reader takes it from the event time in the header.
    EXPECT_EQ(f.endTime, 1700000100);
    EXPECT_FLOAT_EQ(f.cpuTime, 1.75f);
    EXPECT_FLOAT_EQ(f.hostFactor, 2.3f);
    ASSERT_EQ(f.numExHosts, 2);
    EXPECT_STREQ(f.execHosts[1], "hA");
    EXPECT_EQ(f.projectName, project70) << "restored from the extension";
    EXPECT_EQ(f.rsvId, rsv120);
    ASSERT_EQ(f.numhRusage, 1);
    EXPECT_EQ(f.hRusage[0].stime, 4);
    // The line gives the host 0 pairs of its own, so the single pair here was made by the reader
    // from the GPU usage that follows later in the line.
    ASSERT_EQ(f.hRusage[0].pkvps.num_params, 1) << "the GPU usage joins the host's usage";
    EXPECT_STREQ(f.hRusage[0].pkvps.param[0].key, "HOST_GPU_USAGE");
    EXPECT_STREQ(f.hRusage[0].pkvps.param[0].value, "util=5");
    EXPECT_DOUBLE_EQ(f.serial_job_energy, 1.5);
    EXPECT_DOUBLE_EQ(f.gflops, 3.25);
    ASSERT_EQ(f.indexRangeCnt, 1);
    EXPECT_EQ(f.indexRangeEnd[0], 10);
    ASSERT_EQ(f.numkvs, 1);
    // Reading does not expand 2*a into two items. The value is therefore written again in the same
    // form, which the comparison with the copy below relies on.
    EXPECT_STREQ(f.kvs[0].value, "\"2*a\" \"b\"") << "runs stay as written";

    struct logRec dup;
    memset(&dup, 0, sizeof dup);
    ASSERT_EQ(cpEventRecord(&dup, &r.rec), 0);
    // The host's own usage must again be written with 0 pairs, although reading had joined the GPU
    // pair to it.
    EXPECT_EQ(put(&dup), kFinishLine);
    freeLogRec(&dup);
}

// The record is written and read under each version, with values unlike the defaults wherever a
// field appears later, so the table shows where each one starts to count.
TEST(JobFinish, EachVersionReadsItsFieldsAndDefaultsTheRest) {
    setTavHpcExtension(TVQ_HPC_SHORT_EVENTFILE);
    struct Case {
        const char *ver;
        size_t projectLen;
        int maxNumProcessors;
        const char *loginShell;
        int64_t maxRMem;
        int exitInfo;
        const char *licenseProject, *app;
        double energy, cpi;
        int numhRusage, ranges, gpus, kvs;
    } cases[] = {
        {"2.1", 0, 2, "", 0, 0, "", "", 0, 0, 0, 0, 0, 0},
        {"3.0", 59, 4, "/bin/sh", 0, 0, "", "", 0, 0, 0, 0, 0, 0},
        {"6.0", 59, 4, "/bin/sh", 2048, 1, "", "", 0, 0, 0, 0, 0, 0},
        {"7.0", 59, 4, "/bin/sh", 2048, 1, "lp", "app1", 0, 0, 0, 0, 0, 0},
        {"9.12", 70, 4, "/bin/sh", 2048, 1, "lp", "app1", 1.5, 0, 1, 0, 0, 0},
        {"9.13", 70, 4, "/bin/sh", 2048, 1, "lp", "app1", 1.5, 0.5, 1, 0, 0, 0},
        {"10.1", 70, 4, "/bin/sh", 2048, 1, "lp", "app1", 1.5, 0.5, 1, 1, 1, 0},
        {"10.108", 70, 4, "/bin/sh", 2048, 1, "lp", "app1", 1.5, 0.5, 1, 1, 1, 1},
    };
    char lp[] = "lp";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ver);
        struct logRec rec = record(EVENT_JOB_FINISH, c.ver);
        submit_ext *ext = projectExt();
        fillFinish(&rec.eventLog.jobFinishLog, ext);
        // fillShared leaves this text empty, which is also the default, so a value is set to make
        // the difference visible from version 7.0 on.
        rec.eventLog.jobFinishLog.licenseProject = lp;
        std::string line = put(&rec);
        freeSubmitExt(&ext);
        Read r(line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        const jobFinishLog &f = r.finish();
        // Version 2.1 has no project name, giving 0. Later ones give the 59 characters of the
        // field, and from 9.12 the extension is read too and restores all 70.
        EXPECT_EQ(strlen(f.projectName), c.projectLen);
        EXPECT_EQ(f.exitStatus, c.projectLen ? 3 : 0);
        // Version 2.1 lacks the field too, and the reader uses numProcessors, which is 2, in its
        // place.
        EXPECT_EQ(f.maxNumProcessors, c.maxNumProcessors);
        EXPECT_STREQ(f.loginShell, c.loginShell);
        EXPECT_EQ(f.maxRMem, c.maxRMem);
        EXPECT_EQ(f.exitInfo, c.exitInfo);
        // Here -1 is both the value written and the default, so it has to hold for every version.
        EXPECT_EQ(f.warningTimePeriod, -1);
        EXPECT_STREQ(f.licenseProject, c.licenseProject);
        EXPECT_STREQ(f.app, c.app);
        EXPECT_DOUBLE_EQ(f.serial_job_energy, c.energy);
        EXPECT_DOUBLE_EQ(f.cpi, c.cpi);
        EXPECT_EQ(f.numhRusage, c.numhRusage);
        EXPECT_EQ(f.indexRangeCnt, c.ranges);
        EXPECT_EQ(f.numGPURusages, c.gpus);
        EXPECT_EQ(f.numkvs, c.kvs);
        EXPECT_EQ(f.endTime, 1700000100);
    }
}

TEST(JobFinish, ReservationIdMovesToTheLongFieldFrom120Characters) {
    for (size_t len : {119, 120}) {
        SCOPED_TRACE(len);
        std::string id = repeat('R', len);
        struct logRec rec = record(EVENT_JOB_FINISH, "10.108");
        fillFinish(&rec.eventLog.jobFinishLog, nullptr);
        rec.eventLog.jobFinishLog.rsvId = id.data();
        std::string line = put(&rec);
        size_t at = line.find(id), app = line.find("\"app1\"");
        ASSERT_NE(at, std::string::npos);
        // The short field comes before the application name and the long one after it, so the
        // position of the ID tells which field was used: 119 characters stay in front, 120 go
        // behind.
        EXPECT_EQ(at < app, len < 120);
        Read r(line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        EXPECT_EQ(r.finish().rsvId, id);
        // fillFinish got no extension this time, so the reader has just the shortened field to go
        // by.
        EXPECT_EQ(strlen(r.finish().projectName), 59u) << "no extension, no whole name";
    }
}

TEST(JobFinish, InstanceIdsAreRebuiltFromTheirQuotedItems) {
    // Only items closed by quotes survive. From x"a" junk "b the a is kept, while the loose words
    // and the unclosed b are dropped, and a value without any item becomes an empty text.
    struct Case {
        const char *value;
        int mask;
        const char *written;
    } cases[] = {
        {"\"a\" \"a\" \"b\"", 0, "\"\"\"a\"\" \"\"a\"\" \"\"b\"\"\""},
        {"\"a\" \"a\" \"b\"", TVQ_HPC_SHORT_EVENTFILE, "\"\"\"2*a\"\" \"\"b\"\"\""},
        {"x\"a\" junk \"b", 0, "\"\"\"a\"\"\""},
        {"no items", 0, "\"\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Set anew for every case, because the mask stays in force for the process and would
        // otherwise carry over from the case before.
        setTavHpcExtension(c.mask);
        struct logRec rec = record(EVENT_JOB_FINISH, "10.108");
        fillFinish(&rec.eventLog.jobFinishLog, nullptr);
        std::string value = c.value;
        keyValue kv = {instKey, value.data()};
        rec.eventLog.jobFinishLog.kvs = &kv;
        std::string line = put(&rec);
        // The pair value is the last field, so comparing the end of the line, newline included, is
        // enough and keeps the case apart from the rest of the record.
        EXPECT_EQ(line.substr(line.size() - strlen(c.written) - 1), std::string(c.written) + "\n");
    }
}

TEST(JobFinish, BadFieldsAreRefused) {
    const std::string line = kFinishLine.substr(0, kFinishLine.size() - 1);
    // Spoils one spot of the golden line by replacing the first match. The pattern therefore has
    // to include enough of its neighbours to be unique, as " 4 0 0 0 50" does; one that is not
    // found makes replace throw.
    auto with = [&](const std::string &from, const std::string &to) {
        std::string l = line;
        l.replace(l.find(from), from.size(), to);
        return l;
    };
    // Each line differs from the good one in a single place, so the detail must name the field
    // that was spoiled and not a later one that the reader reached by luck.
    struct Case {
        const char *what;
        std::string line;
        const char *detail;
    } cases[] = {
        {"empty queue", with("\"normal\"", "\"\""), "queue"},
        {"user name of 60 characters", with("\"alice\"", "\"" + repeat('u', 60) + "\""), "userName"},
        {"empty submission host", with("\"hostA\"", "\"\""), "fromHost"},
        {"usage of 18 values", with(kUsage, kUsage.substr(0, kUsage.size() - 2) + " \"\""),
         "tavRusage 19 fields"},
        /* Some fields are named without a colon after their offset. */
        {"usage host name of 64 characters", with(" hA 100", " " + repeat('h', 64) + " 100"),
         "] host name mem swap utime stime"},
        {"run limit", with(" 4 0 0 0 50", " 4 0 x 0 50"), "] runLimit"},
        {"source job ID", with(" 50 \"\" \"\" 0", " 50 \"\" \"\" x"), "] number of srcJobId"},
        {"rate figure", with(" 1.500000 0.50", " 1.500000 x"), "] number of cpi"},
        {"network count", with(" 9 \"\" 0 \"\"", " 9 \"\" x \"\""), "] num_network"},
        {"index range count", with(" 3.25 0 0 1 1", " 3.25 0 0 x 1"), "] index.indexRangeCnt"},
        {"exit status", with("\" 3 4 \"/bin/sh\"", "\" x 4 \"/bin/sh\""), "]: exitStatus"},
        {"text ends in the GPU usage", line.substr(0, line.find(" \"util=5\"")), "GPURusage value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Read r(c.line);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        EXPECT_NE(strstr(tvqEventErrMsg, c.detail), nullptr) << tvqEventErrMsg;
    }
    /* A 10.1 record may end right after the requeue time. */
    Read shortRec(withVersion(line.substr(0, line.find(" 1 \"hA\" 1 \"gpu0\"")), "10.1"));
    ASSERT_EQ(shortRec.rc, 0) << tvqEventErrMsg;
    // The line was cut before the GPU count, so the count falls back to 0, while the index range
    // just before the cut is still read.
    EXPECT_EQ(shortRec.finish().numGPURusages, 0);
    EXPECT_EQ(shortRec.finish().indexRangeCnt, 1);
}

TEST(JobFinish, UsageHostNamesThatWouldBreakTheLineAreNotWritten) {
    // Host names in the usage list are written without quotes, so a blank inside one would be read
    // as the end of the name and push every later number one place on.
    char spaced[] = "h A";
    struct hRusage bad[] = {{spaced, 1, 2, 3, 4, {}}};
    struct logRec rec = record(EVENT_JOB_FINISH, "10.108");
    fillFinish(&rec.eventLog.jobFinishLog, nullptr);
    rec.eventLog.jobFinishLog.hRusage = bad;
    int rc;
    std::string line = put(&rec, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    EXPECT_EQ(line.find("h A"), std::string::npos);
}

// In contrast to JOB_FINISH, the project name stands at its full 70 characters and the
// 120-character reservation ID keeps its place before the application name. The fields of the task
// itself close the line.
const std::string kTaskLine = "\"TASK_FINISH\" \"10.108\" 1700000100" + kSharedHead +
                              " 2 \"hA\" \"hA\" 64 2.3 \"job\" \"./run\"" + kUsage + " \"\" \"" + project70 +
                              "\" 3 4 \"/bin/sh\" \"\" 0 2048 4096 \"\" \"\" \"" + rsv120 +
                              "\" \"\" 0 \"\" 1 \"\" -1 \"\" \"\" \"app1\" 5 6 \"task1\" 0 2\n";

TEST(TaskFinish, WritesNamesWholeAndReadsItsOwnFields) {
    struct logRec rec = record(EVENT_TASK_FINISH, "10.108");
    fillShared(&rec.eventLog.taskFinishLog);
    char task1[] = "task1";
    taskFinishLog &t = rec.eventLog.taskFinishLog;
    t.taskId = 5;
    t.taskIdx = 6;
    t.taskName = task1;
    t.taskExitReason = 2;
    int rc;
    EXPECT_EQ(put(&rec, &rc), kTaskLine);
    EXPECT_EQ(rc, 0);

    Read r(kTaskLine);
    ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
    // The task record has no extension to restore the name from, so the full length here shows
    // that the field itself is not cut.
    EXPECT_EQ(r.task().projectName, project70);
    EXPECT_EQ(r.task().rsvId, rsv120);
    EXPECT_STREQ(r.task().taskName, "task1");
    EXPECT_EQ(r.task().taskExitReason, 2);
    EXPECT_FLOAT_EQ(r.task().cpuTime, 1.75f);

    struct Case {
        const char *what;
        std::string line;
        int rc;
    } cases[] = {
        {"an empty queue is taken",
         [] {
             // The constant is copied first, since replace changes the string in place. The 8 is
             // the length of "normal" with its quotes. The job reader refuses the same empty
             // queue.
             std::string l = kTaskLine;
             return l.replace(l.find("\"normal\""), 8, "\"\"");
         }(),
         0},
        {"6.0 has no task fields", withVersion(kTaskLine, "6.0"), 0},
        {"ends after the task index", kTaskLine.substr(0, kTaskLine.find(" \"task1\"")), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Read k(c.line);
        EXPECT_EQ(k.rc, c.rc) << tvqEventErrMsg;
    }
    Read old(withVersion(kTaskLine, "6.0"));
    EXPECT_EQ(old.task().taskName, nullptr);
    // A 6.0 reader does not take the task fields although the line holds them, so the ID stays 0
    // and the name null rather than an empty text. The application name is left out as well and is
    // an empty text.
    EXPECT_EQ(old.task().taskId, 0);
    EXPECT_STREQ(old.task().app, "");
    // Read again on its own so that the message checked next comes from this line; the reads
    // before it have replaced the one left by the loop.
    Read empty(kTaskLine.substr(0, kTaskLine.find(" \"task1\"")));
    EXPECT_NE(strstr(tvqEventErrMsg, "taskName"), nullptr) << tvqEventErrMsg;
}

// The caller gets a record of its own on the heap with type, version and time filled in, and the
// body is left zero, so a user of this reader cannot learn the task ID from it.
TEST(TaskFinish, TheCopyingReaderHandsOutTheHeaderAlone) {
    std::string text = kTaskLine;
    FILE *fp = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(fp, nullptr);
    int lineNum = 0;
    struct logRec *copy = tvq_geteventrec2(fp, &lineNum);
    fclose(fp);
    ASSERT_NE(copy, nullptr) << tvqerrno;
    EXPECT_EQ(copy->type, EVENT_TASK_FINISH);
    EXPECT_STREQ(copy->version, "10.108");
    EXPECT_EQ(copy->eventTime, 1700000100);
    union eventLog zero;
    memset(&zero, 0, sizeof zero);
    // The whole union is compared byte for byte, which also catches a pointer into the reader's
    // own record.
    EXPECT_EQ(memcmp(&zero, &copy->eventLog, sizeof zero), 0) << "the task's fields stay behind";
    // Two steps are needed: the first releases what the record holds, the second the record
    // itself.
    freeLogRec(copy);
    free(copy);
}

} // namespace
