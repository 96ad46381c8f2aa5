/* The job state records: golden lines of the writers, the version gates
 * of the start acceptance readers, and copies of what they read. */
#include "batch/tvq.log/tvq.evstate.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evwrite.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.log/evrecio.h"

namespace {

using evtest::put;
using evtest::Read;
using evtest::record;

// Mutable arrays, because the record fields that take them are plain char pointers, to which a
// string literal does not convert in C++. The quote inside west makes each golden line that
// carries it show the escaping rule: we"st is written as "we""st" and must read back with a single
// quote.
char east[] = "east", west[] = "we\"st";

// Each case fills one member of the union, names the record type that selects it, and gives the
// exact line expected. The type and the member filled must agree, since nothing in the union
// itself tells which member is live.
TEST(JobStateRecords, WriteTheirGoldenLineAndReadBackTheSame) {
    struct {
        const char *what;
        std::function<void(union eventLog *)> fill;
        int type;
        const char *line;
        // Gets the record back after the trip. It runs on a record as read and on a copy, so it
        // may assert only what holds for both.
        std::function<void(const union eventLog &)> check;
    } cases[] = {
        {"accepted from another cluster, as a job beyond 32 bits there",
         [](union eventLog *m) { m->jobAcceptLog = {12, 8589934593LL, east, 3, 5, west, 4294971296LL}; },
         EVENT_JOB_ACCEPT,
         "\"JOB_ACCEPT\" \"10.108\" 1700000000 12 8589934593 \"east\" 3 5 \"we\"\"st\" 4294971296\n",
         [](const union eventLog &m) {
             // The ids are chosen to expose a cut to 32 bits: 8589934593 is 2 * 2^32 + 1 and would
             // come back as 1, and 4294971296 is 2^32 + 4000 and would come back as 4000.
             EXPECT_EQ(m.jobAcceptLog.remoteJid, 8589934593LL);
             EXPECT_STREQ(m.jobAcceptLog.cluster, "east");
             EXPECT_EQ(m.jobAcceptLog.jobRmtAttr, 5);
             EXPECT_STREQ(m.jobAcceptLog.dstCluster, "we\"st");
             EXPECT_EQ(m.jobAcceptLog.dstJobId, 4294971296LL);
         }},
        {"start accepted",
         [](union eventLog *m) {
             // The initialisers are positional, so they depend on the member order of the struct.
             // The neighbouring numbers differ (4001 for the process, 4000 for its group), so two
             // swapped fields change the line.
             m->jobStartAcceptLog = {12, 4001, 4000, 2, east, 4294967297LL, west, 9, 17};
         },
         EVENT_JOB_START_ACCEPT,
         "\"JOB_START_ACCEPT\" \"10.108\" 1700000000 12 4001 4000 2 \"east\" 4294967297 \"we\"\"st\" 9 17\n",
         [](const union eventLog &m) {
             const jobStartAcceptLog &l = m.jobStartAcceptLog;
             EXPECT_EQ(l.jobPid, 4001);
             EXPECT_EQ(l.jobPGid, 4000);
             EXPECT_EQ(l.idx, 2);
             EXPECT_STREQ(l.srcCluster, "east");
             EXPECT_EQ(l.srcJobId, 4294967297LL);
             EXPECT_STREQ(l.dstCluster, "we\"st");
             EXPECT_EQ(l.dstJobId, 9);
             EXPECT_EQ(l.nextStatusNo, 17);
         }},
        {"execution environment, with an absent storage entry",
         [](union eventLog *m) {
             // Static, because the record keeps only pointers to these texts and the lambda
             // returns before the record is used.
             static char cwd[] = "/w", home[] = "/home/a", user[] = "alice", info[] = "", ru[] = "mem=1",
                         out[] = "/o", disk[] = "ssd";
             // The null second entry still counts: the line carries the count 2, then "ssd" and ""
             // for the absent one.
             static char *storage[] = {disk, nullptr};
             m->jobExecuteLog = {12, 1001, 4000, cwd, home, user, 4001, 2, info, 600,    ru,
                                 3,  90,   east, 7,   west, 8,    out,  5, 2,    storage};
         },
         EVENT_JOB_EXECUTE,
         "\"JOB_EXECUTE\" \"10.108\" 1700000000 12 1001 4000 \"/w\" \"/home/a\" \"alice\" 4001 2 \"\" 600"
         " \"mem=1\" 3 90 \"east\" 7 \"we\"\"st\" 8 \"/o\" 5 2 \"ssd\" \"\"\n",
         [](const union eventLog &m) {
             const jobExecuteLog &l = m.jobExecuteLog;
             EXPECT_EQ(l.execUid, 1001);
             EXPECT_STREQ(l.execUsername, "alice");
             EXPECT_EQ(l.jobPid, 4001);
             EXPECT_EQ(l.SLAscaledRunLimit, 600);
             EXPECT_STREQ(l.execRusage, "mem=1");
             EXPECT_EQ(l.position, 3);
             EXPECT_EQ(l.duration4PreemptBackfill, 90);
             EXPECT_EQ(l.dstJobId, 8);
             EXPECT_STREQ(l.outdir, "/o");
             EXPECT_EQ(l.nextStatusNo, 5);
             // This has to be an assertion that stops the check, as the lines below index two
             // entries of the array.
             ASSERT_EQ(l.numStorageInfo, 2);
             EXPECT_STREQ(l.storageInfo[0], "ssd");
             /* Absent as read, "" in a copy (both are checked on their own
              * in the copy tests). */
             EXPECT_TRUE(l.storageInfo[1] == nullptr || l.storageInfo[1][0] == '\0');
         }},
        {"start accepted on the execution host",
         [](union eventLog *m) { m->spokeJobStartAcceptLog = {12, 4001, 4000, 2, -7, 99}; },
         EVENT_SPOKE_JOB_START_ACCEPT,
         "\"SPOKE_JOB_START_ACCEPT\" \"10.108\" 1700000000 12 4001 4000 2 -7 99\n",
         [](const union eventLog &m) {
             const spokeJobStartAcceptLog &l = m.spokeJobStartAcceptLog;
             EXPECT_EQ(l.jobId, 12);
             EXPECT_EQ(l.jobPGid, 4000);
             EXPECT_EQ(l.idx, 2);
             // A negative value shows that the extension fields keep their sign through writing
             // and reading.
             EXPECT_EQ(l.extValue1, -7);
             EXPECT_EQ(l.extValue2, 99);
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        evtest::roundTrip(c.type, c.fill, c.line, c.check);
    }
}

// Each of the two records gets one of its two cluster names and leaves the other absent. The write
// must then report -1 with TVQE_SYS_CALL, so a caller has to set both names, to an empty text if
// need be.
TEST(JobStateRecords, AbsentTextsFailTheWrite) {
    struct logRec rec = record(EVENT_JOB_START_ACCEPT);
    rec.eventLog.jobStartAcceptLog.srcCluster = east;
    int rc;
    put(&rec, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    // Assigning a fresh record drops the name set above, so this case starts with no text except
    // the one set next.
    rec = record(EVENT_JOB_ACCEPT);
    rec.eventLog.jobAcceptLog.dstCluster = west;
    put(&rec, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
}

TEST(JobStateRecords, StartAcceptanceReadersFollowTheVersion) {
    struct {
        const char *line;
        // Zero for a line that must be read, otherwise the code expected in tvqerrno. The read
        // itself returns -1 for every failure.
        int rc;
        const char *detail; /* a text the failure detail holds */
        // Which of these are compared depends on the record type: ext1 and ext2 count for the
        // execution host's record, next for the other two. Fields missing from an older line have
        // fixed defaults, such as -1 for next.
        int idx, ext1, ext2, next;
        const char *src;
    } cases[] = {
        /* The execution host's record: its extension values are optional. */
        {"\"SPOKE_JOB_START_ACCEPT\" \"10.1\" 5 1 2 3 4", 0, nullptr, 4, 0, 0, 0, nullptr},
        {"\"SPOKE_JOB_START_ACCEPT\" \"10.1\" 5 1 2 3 4 6", 0, nullptr, 4, 6, 0, 0, nullptr},
        {"\"SPOKE_JOB_START_ACCEPT\" \"10.1\" 5 1 2 3 4 x 7", 0, nullptr, 4, 0, 0, 0, nullptr},
        {"\"SPOKE_JOB_START_ACCEPT\" \"10.0\" 5 1 2 3 4 6 7", 0, nullptr, 4, 0, 0, 0, nullptr},
        {"\"SPOKE_JOB_START_ACCEPT\" \"10.1\" 5 1 2 3", TVQE_EVENT_FORMAT, "idx", 0, 0, 0, 0, nullptr},
        {"\"SPOKE_JOB_START_ACCEPT\" \"10.1\" 5 1 x 3 4", TVQE_EVENT_FORMAT,
         "First 3 fields: jobId jobPid jobPGid", 0, 0, 0, 0, nullptr},
        /* The execution environment of an old record. */
        {"\"JOB_EXECUTE\" \"6.0\" 5 1 2 3 \"/c\" \"/h\" \"u\" 4 5 \"i\" 600", 0, nullptr, 5, 0, 0, -1, ""},
        {"\"JOB_EXECUTE\" \"10.1\" 5 1 2 3 \"/c\" \"/h\" \"u\" 4 5 \"\" 1 \"\" 0 9 \"\" 0 \"\" 0 \"\" 1 99 "
         "\"a\"",
         TVQE_EVENT_FORMAT, "numStorageInfo", 0, 0, 0, 0, nullptr},
        {"\"JOB_EXECUTE\" \"3.0\" 5 1 2 3 \"/c\" \"/h\"", TVQE_EVENT_FORMAT, "execUsername", 0, 0, 0, 0,
         nullptr},
        /* The batch daemon's record. */
        {"\"JOB_START_ACCEPT\" \"3.0\" 5 1 2 3", 0, nullptr, 0, 0, 0, -1, ""},
        {"\"JOB_START_ACCEPT\" \"9.0\" 5 1 2 3 4", 0, nullptr, 4, 0, 0, -1, ""},
        {"\"JOB_START_ACCEPT\" \"9.1\" 5 1 2 3 4 \"c\" 8 \"d\" 9", 0, nullptr, 4, 0, 0, -1, "c"},
        {"\"JOB_START_ACCEPT\" \"9.11\" 5 1 2 3 4 \"c\" 8 \"d\" 9 10", 0, nullptr, 4, 0, 0, 10, "c"},
        {"\"JOB_START_ACCEPT\" \"9.11\" 5 1 2 3 4 \"c\" 8 \"d\" 9", TVQE_EVENT_FORMAT, "nextStatusNo", 0, 0,
         0, 0, nullptr},
        {"\"JOB_START_ACCEPT\" \"9.1\" 5 1 2 3 4 \"c\" x", TVQE_EVENT_FORMAT, "srcJobId", 0, 0, 0, 0,
         nullptr},
    };
    // In each line the numbers after the version are the time 5, then job 1, process 2 and group
    // 3. The version decides what follows: the same start acceptance ending at 9 gives next = -1
    // under 9.1 but fails on nextStatusNo under 9.11.
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line);
        if (c.rc != 0) {
            EXPECT_EQ(r.rc, -1);
            EXPECT_EQ(tvqerrno, c.rc);
            // A substring match, so the rest of the message may change freely. Every failing row
            // needs a detail, since strstr must not be given a null pointer.
            EXPECT_NE(strstr(tvqEventErrMsg, c.detail), nullptr) << tvqEventErrMsg;
            continue;
        }
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        // The type found in the line picks the union member to look at.
        if (r.rec.type == EVENT_JOB_EXECUTE) {
            const jobExecuteLog &l = r.rec.eventLog.jobExecuteLog;
            EXPECT_EQ(l.jobPGid, 3);
            EXPECT_EQ(l.idx, c.idx);
            // The literals here and below fit the one JOB_EXECUTE row that succeeds. Another such
            // row with other values would need columns of its own.
            EXPECT_EQ(l.SLAscaledRunLimit, 600);
            EXPECT_STREQ(l.execRusage, "");
            EXPECT_EQ(l.duration4PreemptBackfill, 2147483647);
            EXPECT_EQ(l.nextStatusNo, c.next);
            EXPECT_STREQ(l.srcCluster, c.src);
            EXPECT_EQ(l.numStorageInfo, 0);
        } else if (r.rec.type == EVENT_SPOKE_JOB_START_ACCEPT) {
            const spokeJobStartAcceptLog &l = r.rec.eventLog.spokeJobStartAcceptLog;
            EXPECT_EQ(l.jobPGid, 3);
            EXPECT_EQ(l.idx, c.idx);
            EXPECT_EQ(l.extValue1, c.ext1);
            // An unreadable first extension value also drops the second: "4 x 7" gives 0 and 0,
            // and the read still succeeds. Under 10.0 the values 6 and 7 are ignored.
            EXPECT_EQ(l.extValue2, c.ext2);
        } else {
            const jobStartAcceptLog &l = r.rec.eventLog.jobStartAcceptLog;
            EXPECT_EQ(l.jobPGid, 3);
            EXPECT_EQ(l.idx, c.idx);
            EXPECT_EQ(l.nextStatusNo, c.next);
            // EXPECT_STREQ tells a null pointer from an empty text, so the "" rows require a real
            // empty string for lines too old to name a cluster.
            EXPECT_STREQ(l.srcCluster, c.src);
            EXPECT_NE(l.dstCluster, nullptr);
        }
    }
}

TEST(JobStateRecords, ExecutionEnvironmentFollowsTheVersion) {
    // The fixed part ends with the user name, so each tail begins at the process id. The 2.2 row
    // has an empty tail and shows every default at once.
    const char *head = "\"JOB_EXECUTE\" \"%s\" 5 1 1001 3 \"/c\" \"/h\" \"u\"%s";
    struct {
        const char *version, *tail;
        int jobPid, idx, sla, position, backfill, next, numStorage;
        const char *rusage, *storage0, *storage1;
    } cases[] = {
        {"2.2", "", 0, 0, -1, 0, 2147483647, -1, 0, "", nullptr, nullptr},
        {"3.0", " 4", 4, 0, -1, 0, 2147483647, -1, 0, "", nullptr, nullptr},
        {"3.1", " 4 5", 4, 5, -1, 0, 2147483647, -1, 0, "", nullptr, nullptr},
        {"6.0", " 4 5 \"i\" 600", 4, 5, 600, 0, 2147483647, -1, 0, "", nullptr, nullptr},
        {"6.1", " 4 5 \"i\" 600 \"ru\" 2", 4, 5, 600, 2, 2147483647, -1, 0, "ru", nullptr, nullptr},
        {"9.11", " 4 5 \"i\" 600 \"ru\" 2 90 \"c\" 8 \"d\" 9 \"/o\" 11", 4, 5, 600, 2, 90, 11, 0, "ru",
         nullptr, nullptr},
        /* a line of 10.1 may stop before its storage count */
        {"10.1", " 4 5 \"i\" 600 \"ru\" 2 90 \"c\" 8 \"d\" 9 \"/o\" 11", 4, 5, 600, 2, 90, 11, 0, "ru",
         nullptr, nullptr},
        {"10.1", " 4 5 \"i\" 600 \"ru\" 2 90 \"c\" 8 \"d\" 9 \"/o\" 11 2 \"\" \"a\"", 4, 5, 600, 2, 90, 11, 2,
         "ru", nullptr, "a"},
        {"10.1", " 4 5 \"i\" 600 \"ru\" 2 90 \"c\" 8 \"d\" 9 \"/o\" 11 -2", 4, 5, 600, 2, 90, 11, 0, "ru",
         nullptr, nullptr},
    };
    for (auto &c : cases) {
        char line[512];
        snprintf(line, sizeof line, head, c.version, c.tail);
        SCOPED_TRACE(line);
        Read r(line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        const jobExecuteLog &l = r.rec.eventLog.jobExecuteLog;
        EXPECT_EQ(l.execUid, 1001);
        EXPECT_STREQ(l.execCwd, "/c") << "the working directory comes first";
        EXPECT_STREQ(l.execHome, "/h");
        EXPECT_EQ(l.jobPid, c.jobPid);
        EXPECT_EQ(l.idx, c.idx);
        EXPECT_EQ(l.SLAscaledRunLimit, c.sla);
        EXPECT_STREQ(l.execRusage, c.rusage);
        EXPECT_EQ(l.position, c.position);
        // Without the field, as up to 6.1, the value is 2147483647, the largest 32-bit int, rather
        // than 0. The 9.11 line supplies 90.
        EXPECT_EQ(l.duration4PreemptBackfill, c.backfill);
        EXPECT_EQ(l.nextStatusNo, c.next);
        // A negative count is read as none: the row ending in -2 expects 0 and a null array.
        // Stopping here on a mismatch also protects the indexing below.
        ASSERT_EQ(l.numStorageInfo, c.numStorage);
        if (c.numStorage == 0) {
            EXPECT_EQ(l.storageInfo, nullptr);
            continue;
        }
        // Reached by the row with the entries "" and "a". A new row with a non-zero count must
        // also have an empty first entry and at least two entries.
        EXPECT_EQ(l.storageInfo[0], nullptr) << "an empty entry stays absent";
        EXPECT_STREQ(l.storageInfo[1], c.storage1);
    }
}

} // namespace
