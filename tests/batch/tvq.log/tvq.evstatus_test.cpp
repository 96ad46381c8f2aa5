/* The job status records: golden lines of the writers read back to the
 * same record, the version gates and lenient tails of the readers, the
 * merge of GPU usage into the per-host usage, and hostile lines. */
#include "batch/tvq.log/tvq.evstatus.h"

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
using evtest::Read;
using evtest::record;

// Text of the figures set by usage(), in the order of the line: user time, system time, peak
// resident size, then zeros. The leading space lets it be appended straight after the field before
// it. A change to either of the two needs the same change in the other.
const char *const kUsage = " 1.500000 0.250000 2048 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

struct tavRusage usage() {
    struct tavRusage ru;
    // Clearing the whole structure gives the zeros that fill the rest of kUsage; only the three
    // figures set below differ from zero.
    memset(&ru, 0, sizeof ru);
    ru.ru_utime = 1.5;
    ru.ru_stime = 0.25;
    ru.ru_maxrss = 2048;
    return ru;
}

// Named arrays, since the record fields are plain char pointers and C++ does not let a string
// literal convert to one.
char h1[] = "h1", empty[] = "", east[] = "east", west[] = "west";

/* One host with usage figures in the order of the record. */
struct hRusage host(char *name) {
    struct hRusage h;
    // The cleared key-value list has a count of 0, so a host made here carries no figures of its
    // own. Any pair later found on it came from a case or from the merge of GPU usage.
    memset(&h, 0, sizeof h);
    h.hostName = name;
    h.mem = 100;
    h.swap = 200;
    h.utime = 3;
    h.stime = 4;
    return h;
}

const char *figure(const struct hRusage &h, int i, const char **key) {
    // Past the last pair the answer is null and *key is left alone, so a missing pair fails the
    // text comparison instead of reading beyond the array.
    if (i >= h.pkvps.num_params) return nullptr;
    *key = h.pkvps.param[i].key;
    return h.pkvps.param[i].value;
}

TEST(JobStatusRecords, WriteTheirGoldenLineAndReadBackTheSame) {
    // The data of the cases is static so that the lambdas below can use it without capturing
    // anything.
    static struct hRusage hosts[2];
    hosts[0] = host(h1);
    hosts[1] = host(empty); /* nameless: not written, not counted */
    static char k[] = "k", v[] = "v";
    static struct param_entry figures[] = {{0, k, v, nullptr}};
    static struct hRusage withFigures[1];
    withFigures[0] = host(h1);
    withFigures[0].pkvps.num_params = 1;
    withFigures[0].pkvps.param = figures;
    static int start[] = {1}, end[] = {10}, step[] = {1};
    static char gpu0[] = "gpu0", five[] = "5", b[] = "b", six[] = "6";
    static keyValue kvs[] = {{gpu0, five}, {b, six}};
    static GPURusage gpus[] = {{h1, 2, kvs}};
    // In the order of the line: pid 4002, parent 4001, group 4000, job 12. The values all differ,
    // so two swapped fields would show.
    static struct pidInfo pids[] = {{4002, 4001, 4000, 12}};
    static int pgids[] = {4000};
    static char cwd[] = "/w", home[] = "/home/a", user[] = "alice", outdir[] = "/o", info[] = "info";

    struct {
        const char *what;
        int type;
        std::function<void(union eventLog *)> fill;
        std::string line;
        std::function<void(const union eventLog &)> check;
    } cases[] = {
        {"status of a finished job, with its GPU usage noted on its host", EVENT_JOB_STATUS,
         [](union eventLog *m) {
             struct jobStatusLog *l = &m->jobStatusLog;
             l->jobId = 12;
             l->jStatus = EVSTATUS_JOB_DONE;
             l->cpuTime = 1.5f;
             l->endTime = 1700000100;
             // This flag tells the reader whether usage figures follow it. With 1 the nineteen
             // numbers of kUsage come next; with 0, as in the older lines further down, the exit
             // status follows at once.
             l->ru = 1;
             l->tavRusage = usage();
             l->exitInfo = 3;
             // Two hosts go in, but the second has an empty name. The line therefore says 1 and
             // then h1 alone: the count has to match the entries written, not the length of the
             // array.
             l->numhRusage = 2;
             l->hRusage = hosts;
             l->maxMem = 300;
             l->avgMem = 150;
             l->srcCluster = east;
             l->srcJobId = 7;
             l->dstCluster = west;
             // 4294967297 is 2 to the 32nd plus 1; an identifier cut to 32 bits anywhere on the
             // way would come back as 1.
             l->dstJobId = 4294967297LL;
             l->maskedJStatus = 64;
             l->nextStatusNo = 5;
             l->ineligiblePendingTime = 9;
             // One range from 1 to 10 in steps of 1, which goes out as its count and three
             // numbers: 1 1 10 1.
             l->jobArrayRange = {1, start, end, step};
             l->numGPURusages = 1;
             l->gRusage = gpus;
         },
         std::string("\"JOB_STATUS\" \"10.108\" 1700000000 12 64 0 0 1.5000 1700000100 1") + kUsage +
             " 0 0 3 1 h1 100 200 3 4 0 300 150 \"east\" 7 \"west\" 4294967297 64 5 9 1 1 10 1"
             " 1 \"h1\" 2 \"gpu0\" \"5\" \"b\" \"6\"\n",
         [](const union eventLog &m) {
             const jobStatusLog &l = m.jobStatusLog;
             EXPECT_FLOAT_EQ(l.cpuTime, 1.5f);
             EXPECT_EQ(l.endTime, 1700000100);
             EXPECT_DOUBLE_EQ(l.tavRusage.ru_maxrss, 2048);
             EXPECT_EQ(l.exitInfo, 3);
             ASSERT_EQ(l.numhRusage, 1);
             EXPECT_STREQ(l.hRusage[0].hostName, "h1");
             EXPECT_EQ(l.hRusage[0].mem, 100);
             EXPECT_EQ(l.hRusage[0].stime, 4);
             const char *key = nullptr;
             // The line gives h1 zero pairs, so the pair at index 0 was added by the reader. It
             // matched the GPU entry for h1 by name and took the value of that entry's first pair,
             // gpu0 with 5, leaving out b with 6.
             EXPECT_STREQ(figure(l.hRusage[0], 0, &key), "5");
             EXPECT_STREQ(key, "HOST_GPU_USAGE");
             EXPECT_EQ(l.avgMem, 150);
             EXPECT_EQ(l.dstJobId, 4294967297LL);
             EXPECT_EQ(l.nextStatusNo, 5);
             EXPECT_EQ(l.ineligiblePendingTime, 9);
             ASSERT_EQ(l.jobArrayRange.indexRangeCnt, 1);
             EXPECT_EQ(l.jobArrayRange.indexRangeEnd[0], 10);
             ASSERT_EQ(l.numGPURusages, 1);
             EXPECT_STREQ(l.gRusage[0].kvs[1].value, "6");
         }},
        {"execution host's status of a finished job", EVENT_SPOKE_JOB_STATUS,
         [](union eventLog *m) {
             // The values follow the declaration order of the structure: the twelve leading fields
             // from the job id to idx, the signal 15, a zero, the host count 2 with its array, and
             // the eight extra values. As above, the nameless host makes the written count 1.
             struct spokeJobStatusLog *l = &m->spokeJobStatusLog;
             *l = {12, 64, 0, 0, 4001, 9, 60, 1, 2, 3, 4, 0, 15, 0, 2, hosts, 1, 2, 3, 4, 5, 6, 7, 8};
         },
         "\"SPOKE_JOB_STATUS\" \"10.108\" 1700000000 12 64 0 0 4001 9 60 1 2 3 4 0 15 0 1 h1 3 4 100 200"
         " 1 2 3 4 5 6 7 8\n",
         [](const union eventLog &m) {
             const spokeJobStatusLog &l = m.spokeJobStatusLog;
             EXPECT_EQ(l.actPeriod, 60);
             EXPECT_EQ(l.actSubReasons, 4);
             EXPECT_EQ(l.sigValue, 15);
             ASSERT_EQ(l.numhRusage, 1);
             // Here an entry lists the times before the sizes, as h1 3 4 100 200, while JOB_STATUS
             // writes h1 100 200 3 4. Reading one record in the order of the other would give 100
             // for the user time.
             EXPECT_EQ(l.hRusage[0].utime, 3);
             EXPECT_EQ(l.hRusage[0].swap, 200);
             EXPECT_EQ(l.extraInt1, 1);
             EXPECT_EQ(l.extraInt5, 5);
             EXPECT_EQ(l.extraInt8, 8);
         }},
        {"status not reported yet, with processes and host figures", EVENT_SPOKE_UNREPORTED_STATUS,
         [](union eventLog *m) {
             struct spokeUnreportedStatusLog *l = &m->spokeUnreportedStatusLog;
             l->jobId = 12;
             l->actPid = 4001;
             l->jobPid = 4002;
             l->jobPGid = 4000;
             l->newStatus = EVSTATUS_JOB_EXIT;
             // This record has no flag in front of the usage: the figures follow the status and
             // its two reason fields directly.
             l->tavRusage = usage();
             l->execUid = 1001;
             l->execCwd = cwd;
             l->execHome = home;
             l->execUsername = user;
             l->msgId = 3;
             l->actStatus = 1;
             l->sigValue = 15;
             l->seq = 7;
             l->runRusage.mem = 100;
             l->runRusage.swap = 200;
             l->runRusage.utime = 3;
             l->runRusage.stime = 4;
             // Both counts go out before either list, so the line reads 1 1, then the four numbers
             // of the process, then the group 4000. The reader needs both counts before it can
             // tell where the process list ends.
             l->runRusage.npids = 1;
             l->runRusage.pidInfo = pids;
             l->runRusage.npgids = 1;
             l->runRusage.pgid = pgids;
             l->numhRusage = 1;
             l->hRusage = withFigures;
             l->maxMem = 300;
             l->avgMem = 150;
         },
         std::string("\"SPOKE_UNREPORTED_STATUS\" \"10.108\" 1700000000 12 4001 4002 4000 32 0 0") + kUsage +
             " 1001 0 \"/w\" \"/home/a\" \"alice\" 3 1 15 7 0 100 200 3 4 1 1 4002 4001 4000 12 4000 0"
             " 1 h1 3 4 100 200 1 \"k\" \"v\" 300 150 \"\"\n",
         [](const union eventLog &m) {
             const spokeUnreportedStatusLog &l = m.spokeUnreportedStatusLog;
             EXPECT_EQ(l.newStatus, 32);
             EXPECT_STREQ(l.execHome, "/home/a");
             EXPECT_EQ(l.seq, 7);
             ASSERT_EQ(l.runRusage.npids, 1);
             EXPECT_EQ(l.runRusage.pidInfo[0].ppid, 4001);
             EXPECT_EQ(l.runRusage.pidInfo[0].jobid, 12);
             ASSERT_EQ(l.runRusage.npgids, 1);
             EXPECT_EQ(l.runRusage.pgid[0], 4000);
             ASSERT_EQ(l.numhRusage, 1);
             const char *key = nullptr;
             EXPECT_STREQ(figure(l.hRusage[0], 0, &key), "v");
             EXPECT_STREQ(key, "k");
             EXPECT_EQ(l.maxMem, 300);
             // The field was never set. It goes out as a pair of quotes, which keeps its place on
             // the line, and comes back as an empty text rather than null.
             EXPECT_STREQ(l.outdir, "");
         }},
        {"asynchronous status request of a running job", EVENT_SPOKE_ASYNC_JOB_STATUS_REQ,
         [](union eventLog *m) {
             struct spokeAsyncJobStatusReqLog *l = &m->spokeAsyncJobStatusReqLog;
             l->jobId = 12;
             l->newStatus = 4;
             l->tavRusage = usage();
             l->execUsername = user; /* the directories are absent */
             l->numhRusage = 1;
             l->hRusage = hosts; /* not written: the job has not finished */
             l->maxMem = 300;
             l->resizeEvent = 1;
             l->outdir = outdir;
             l->additionalInfo = info;
             l->reqType = 2;
             l->timestamp = 1700000050;
             l->seqno = 9;
             l->extValue1 = -1;
             // 4294967303 is 2 to the 32nd plus 7. The line carries 7, and the check below expects
             // 7 back.
             l->extValue2 = 4294967303LL;
         },
         std::string("\"SPOKE_ASYNC_JOB_STATUS_REQ\" \"10.108\" 1700000000 12 0 0 0 4 0 0") + kUsage +
             " 0 0 \"\" \"\" \"alice\" 0 0 0 0 0 0 0 0 0 0 0 0 300 0 1 \"/o\" \"info\" 2 1700000050 9 -1 7\n",
         [](const union eventLog &m) {
             const spokeAsyncJobStatusReqLog &l = m.spokeAsyncJobStatusReqLog;
             EXPECT_STREQ(l.execCwd, "");
             // One host was given, but status 4 is not a finished one, so neither the list nor its
             // entries reach the line.
             EXPECT_EQ(l.numhRusage, 0);
             EXPECT_EQ(l.resizeEvent, 1);
             EXPECT_STREQ(l.additionalInfo, "info");
             EXPECT_EQ(l.timestamp, 1700000050);
             EXPECT_EQ(l.extValue1, -1);
             EXPECT_EQ(l.extValue2, 7);
         }},
    };
    for (auto &c : cases) {
        // Names the case in every failure reported while it runs, as the table shares one loop.
        SCOPED_TRACE(c.what);
        evtest::roundTrip(c.type, c.fill, c.line, c.check);
    }
}

// A refused write returns -1 and sets tvqerrno. The cases separate texts that may be absent from
// those the record cannot do without.
TEST(JobStatusRecords, WritersRefuseWhatTheLineCannotCarry) {
    // Host names in the per-host list are written without quotes, so the space in this name would
    // split it into two fields and shift everything after it.
    char spaced[] = "h 1", cwd[] = "/w";
    struct hRusage bad = host(spaced);
    struct logRec status = record(EVENT_JOB_STATUS);
    status.eventLog.jobStatusLog.numhRusage = 1;
    status.eventLog.jobStatusLog.hRusage = &bad;
    // Both cluster names are given so that the host name is the only reason left for the refusal;
    // the last record here shows that missing cluster names fail too.
    status.eventLog.jobStatusLog.srcCluster = east;
    status.eventLog.jobStatusLog.dstCluster = west;
    int rc;
    put(&status, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);

    struct logRec noDir = record(EVENT_SPOKE_UNREPORTED_STATUS);
    noDir.eventLog.spokeUnreportedStatusLog.execCwd = cwd;
    put(&noDir, &rc);
    EXPECT_EQ(rc, 0) << "absent directories and output directory go out as \"\"";

    struct logRec noCluster = record(EVENT_JOB_STATUS);
    put(&noCluster, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
}

/* Fixture lines of older versions: what each version carries. */
TEST(JobStatusRecords, ReadOnlyTheFieldsTheirVersionCarries) {
    // The second field of a line is its version, and together with the job status it decides which
    // of the later fields are taken. The checks cover the fields read and also the values left in
    // those that were not.
    struct {
        std::string line;
        std::function<void(const struct jobStatusLog &)> check;
    } cases[] = {
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 4 0 0 0.5 0 0 0 0 0 2 h 1 2 3 4 0 9 9 \"e\" 7 \"w\" 8 4 5"
         " 1 1 3 1 0",
         [](const struct jobStatusLog &l) {
             /* running: no per-host list, no memory pair, no ineligible time */
             EXPECT_EQ(l.numhRusage, 0);
             // The line does hold two hosts' worth of text and the pair 9 9, but status 4 means
             // they are not taken. The next text read is the quoted e, so the fields after it
             // still land in their places.
             EXPECT_EQ(l.maxMem, 0);
             EXPECT_STREQ(l.srcCluster, "e");
             EXPECT_EQ(l.maskedJStatus, 4);
             EXPECT_EQ(l.nextStatusNo, 5);
             // For this status no such field is on the line: after 4 5 comes the count of index
             // ranges, 1, with the range 1 3 1. Taking that 1 as a time would shift the ranges and
             // the GPU count. The field keeps -1, which tells it from a time of zero.
             EXPECT_EQ(l.ineligiblePendingTime, -1);
             ASSERT_EQ(l.jobArrayRange.indexRangeCnt, 1);
             EXPECT_EQ(l.jobArrayRange.indexRangeEnd[0], 3);
             EXPECT_EQ(l.numGPURusages, 0);
         }},
        {"\"JOB_STATUS\" \"3.0\" 1700000000 12 4 0 0 0.5 0 0 7",
         [](const struct jobStatusLog &l) {
             // At 3.0 the line ends with the exit status. What later versions add keeps its
             // default: 0 for idx, an empty text for the cluster, and -1 for the next status
             // number.
             EXPECT_EQ(l.exitStatus, 7);
             EXPECT_EQ(l.idx, 0);
             EXPECT_STREQ(l.srcCluster, "");
             EXPECT_EQ(l.nextStatusNo, -1);
         }},
        {"\"JOB_STATUS\" \"8.0\" 1700000000 12 64 0 0 0.5 0 0 7 2 1 1 h 10 20 3 4 0",
         [](const struct jobStatusLog &l) {
             // The tail 7 2 1 1 h 10 20 3 4 0 splits into exit status 7, idx 2, exit information
             // 1, and one host with sizes 10 and 20, times 3 and 4 and no pairs.
             EXPECT_EQ(l.idx, 2);
             EXPECT_EQ(l.exitInfo, 1);
             ASSERT_EQ(l.numhRusage, 1);
             EXPECT_EQ(l.hRusage[0].mem, 10);
             EXPECT_EQ(l.hRusage[0].utime, 3);
         }},
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 0.5 0 0 0 0 0"
         " 2 h 1 2 3 4 2 k1 v1 k2 \"v 2\" g 1 2 3 4 0 9 9 \"e\" 7 \"w\" 8 64 5 6 0"
         " 2 \"h\" 2 \"a\" \"5\" \"b\" \"6\" \"g\" 0",
         [](const struct jobStatusLog &l) {
             ASSERT_EQ(l.numhRusage, 2);
             // The host h brings two pairs of its own, and the GPU entry of the same name adds a
             // third behind them, at index 2. Existing pairs must survive the merge in their
             // order.
             ASSERT_EQ(l.hRusage[0].pkvps.num_params, 3);
             const char *key = nullptr;
             EXPECT_STREQ(figure(l.hRusage[0], 1, &key), "v 2");
             EXPECT_STREQ(figure(l.hRusage[0], 2, &key), "5");
             EXPECT_STREQ(key, "HOST_GPU_USAGE");
             EXPECT_EQ(l.hRusage[0].pkvps.param[2].flags, 0);
             EXPECT_EQ(l.hRusage[1].pkvps.num_params, 0) << "a GPU entry without pairs adds nothing";
             EXPECT_EQ(l.ineligiblePendingTime, 6);
             EXPECT_EQ(l.numGPURusages, 2);
         }},
        {std::string("\"JOB_STATUS\" \"2.2\" 1700000000 12 4 0 0 0.5 0 1") + kUsage + " 3",
         [](const struct jobStatusLog &l) {
             // The flag before the figures is 1, so all of kUsage is consumed first and the 3
             // after it is the exit status.
             EXPECT_DOUBLE_EQ(l.tavRusage.ru_stime, 0.25);
             EXPECT_EQ(l.exitStatus, 3);
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        c.check(r.rec.eventLog.jobStatusLog);
    }
}

// Beyond its first twelve fields this record may stop early and still be read; what is absent
// keeps a default that depends on the field.
TEST(JobStatusRecords, ExecutionHostStatusReadsItsTailLeniently) {
    // The twelve required fields, with places for the version and for the tail. A tail starts with
    // its own space, so an empty one ends the line right after idx.
    const char *head = "\"SPOKE_JOB_STATUS\" \"%s\" 1700000000 12 64 0 0 1 2 3 4 5 6 7 8%s";
    struct {
        const char *version, *tail;
        // Without a signal field the value is -65535, which cannot be mistaken for a signal number
        // or for a written 0.
        int sigValue, numHosts;
        // Extra values, grouped by how they are read. At 9.13 only the first is taken, so 11 12 13
        // gives 11 and zeros. At 10.1 there are five, then a pair that counts only when complete:
        // 21 alone leaves 0 and -1, while 21 22 gives both.
        int f913[5], f101[3];
    } cases[] = {
        {"5.0", "", -65535, 0, {0, 0, 0, 0, 0}, {0, 0, 0}},
        {"5.1", " 15", 15, 0, {0, 0, 0, 0, 0}, {0, 0, 0}},
        /* at 8.0 there is no per-host field: the 1 is not taken */
        {"8.0", " 15 0 1 h 1 2 3 4", 15, 0, {0, 0, 0, 0, 0}, {0, 0, 0}},
        {"9.13", " 15 0 1 h 1 2 3 4 11 12 13", 15, 1, {11, 0, 0, 0, 0}, {0, 0, 0}},
        {"10.1", " 15 0 1 h 1 2 3 4 11", 15, 1, {11, 0, 0, 0, 0}, {0, 0, 0}},
        {"10.1", " 15 0 1 h 1 2 3 4 11 12 13 14 15 21", 15, 1, {11, 12, 13, 14, 15}, {0, -1, 0}},
        {"10.1", " 15 0 1 h 1 2 3 4 11 12 13 14 15 21 22", 15, 1, {11, 12, 13, 14, 15}, {21, 22, 0}},
        {"10.1", " 15 0", 15, 0, {0, 0, 0, 0, 0}, {0, 0, 0}},
    };
    for (auto &c : cases) {
        char line[256];
        snprintf(line, sizeof line, head, c.version, c.tail);
        SCOPED_TRACE(line);
        Read r(line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        const struct spokeJobStatusLog &l = r.rec.eventLog.spokeJobStatusLog;
        EXPECT_EQ(l.sigValue, c.sigValue);
        EXPECT_EQ(l.numhRusage, c.numHosts);
        // The casts are needed because the fourth and fifth values are not of type int, and a
        // braced list does not accept a narrowing conversion.
        int f913[] = {l.extraInt1, l.extraInt2, l.extraInt3, (int)l.extraInt4, (int)l.extraInt5};
        int f101[] = {l.extraInt6, l.extraInt7, l.extraInt8};
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(f913[i], c.f913[i]) << i;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(f101[i], c.f101[i]) << i;
    }
}

TEST(JobStatusRecords, BadLinesFailWithTheirDetail) {
    // A good line up to the system time of the run usage, stopping just before the process and
    // group counts. Each case below appends its own counts and lists to reach a later point of
    // failure.
    const std::string unreported =
        std::string("\"SPOKE_UNREPORTED_STATUS\" \"10.1\" 1700000000 12 1 2 3 32 0 0") + kUsage +
        " 1001 0 \"/w\" \"/h\" \"u\" 3 1 15 7 0 100 200 3 4";
    // Sixty-four characters, a length the host entry does not accept; shorter names such as h
    // pass.
    std::string longHost(64, 'h');
    // Each line breaks at a different field, and the detail names the group or list item being
    // read there. Counts of 999999 GPU entries and 100000 processes are refused at the count
    // itself, not at the first missing entry. The texts are compared letter for letter, so a
    // reworded message has to be changed here as well.
    struct {
        std::string line;
        const char *detail; /* what the detail ends with; "" for none added */
    } cases[] = {
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 0.5",
         ": First 7 fields: jobId jStatus reason subreasons "
         "cpuTime endTime ru"},
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 0.5 0 0 0 0 0 1", ""},
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 0.5 0 0 0 0 0 1 " + longHost + " 1 2 3 4 0",
         ": host rusage"},
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 0.5 0 0 0 0 0 1 h 1 2 3 4 -1 1 1 \"e\"",
         ": host rusage"},
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 0.5 0 0 0 0 0 1 h 1 2 3 4 0 1",
         ": 2 Fields: maxMem avgMem"},
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 4 0 0 0.5 0 0 0 0 0 \"e\" x", "] srcJobId"},
        {"\"JOB_STATUS\" \"10.1\" 1700000000 12 4 0 0 0.5 0 0 0 0 0 \"e\" 7 \"w\" 8 4 5 0 999999",
         "] numGPURusages"},
        {"\"SPOKE_JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 1 2 3 4 5 6 7 8 15 0 1 h 1 2", ""},
        {"\"SPOKE_JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 1 2 3 4 5 6 7 8 15 0 2 h 1 2 3 4", ""},
        {"\"SPOKE_JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 1 2 3 4 5 6 7",
         ": First 12 fields: jobId jStatus "
         "reasons subreasons actPid actValue "
         "actPeriod actFlags actStatus "
         "actReasons actSubReasons idx"},
        {unreported, ": 6 fields: mem swap utime stimg npids npgids"},
        {unreported + " 1 0 4002 4001", ": 4 fields: runRusage.pidInfo[0]: pid ppid pgid jobid"},
        {unreported + " 1 2 4002 4001 4000 12 7 x", ": runRusage.pgid[1]"},
        {unreported + " 100000 0", ": 6 fields: mem swap utime stimg npids npgids"},
        {unreported + " 0 0 0", ""},
        {unreported + " 0 0 0 1 h 1 2 3 4 1 \"k\"", ": hostExtendInfoPKVPs.value"},
        {unreported + " 0 0 0 0 300", ": 2 fileds maxMem avgMem"},
    };
    for (auto &c : cases)
        evtest::expectBadLine(c.line, c.detail);
}

/* A per-host entry of a finished job is one scan of the host name and its
 * five numbers: whichever value fails, the clause gives the column where
 * the entry starts and the failing value's place in it. */
TEST(JobStatusRecords, HostEntryFailureIsReportedAtTheEntry) {
    // The count says 2 and host a is complete, so the failure always falls in the second entry.
    // The closing space makes that entry begin right behind this text.
    const std::string head = "\"JOB_STATUS\" \"10.1\" 1700000000 12 64 0 0 0.5 0 0 0 0 0 2 a 1 2 3 4 0 ";
    const std::string longHost(64, 'h');
    const struct {
        std::string entry;
        // Counted from 1 within the entry: the host name is 1 and its numbers are 2 to 6, so the
        // third number of h 1 2 x 4 0 has place 4.
        int place;
    } cases[] = {
        {longHost + " 1 2 3 4 0", 1},
        {"h x 2 3 4 0", 2},
        {"h 1 2 x 4 0", 4},
        {"h 1 2 3 4 x", 6},
    };
    // Columns count from 1. The head is 69 characters long, so the entry starts in column 70 and
    // its third number is reported as offset[70:4].
    const int column = (int)head.size() + 1;
    for (const auto &c : cases) {
        char want[64];
        snprintf(want, sizeof want, " offset[%d:%d]: host rusage", column, c.place);
        evtest::expectBadLine(head + c.entry, want);
    }
}

} // namespace
