/* The job control records: golden lines of the writers read back, the
 * version gates of older records, the refusals, and copies that outlive
 * their source. */
#include "batch/tvq.log/tvq.evctrl.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.log/evfixture.h"
#include "tests/standins/testutil.h"

namespace {

using evtest::put;
using evtest::Read;
using evtest::record;

// These texts are writable arrays because the record fields are plain char pointers. They sit at
// file scope so that the fill functions, which capture nothing, can reach them and the pointers
// stay good after those functions return.
char east[] = "east", west[] = "west", kill9[] = "KILL", key[] = "k", value[] = "v";
char c1[] = "c1", ctl[] = "x";
// 8589934593 is 2 * 2^32 + 1, so a job ID cut to 32 bits anywhere on the way would come back as 1.
int64_t succ[] = {8589934593LL};
int64_t failed[] = {7};
int reasons[] = {3};
/* One old-form remote job control result and its text. */
struct rmtJobCtrlRecord rmtOld = {c1, ctl, 1, succ, 1, failed, reasons};
// In order: the two texts, the success count 1 with its job ID, the failure count 1, then failed
// job 7 with reason 3. The leading blank lets the text be joined straight onto the count in front
// of it.
const char *const kRmtOld = " \"c1\" \"x\" 1 8589934593 1 7 3";
// A single range from 1 to 10 in steps of 2. In a line it becomes "1 1 10 2": the number of
// ranges, then start, end and step.
int rStart[] = {1}, rEnd[] = {10}, rStep[] = {2};
struct arrayIndexRange oneRange = {1, rStart, rEnd, rStep};
keyValue kv = {key, value};

// A case holds a name, the event type, a function that fills the member, the exact line expected
// and a check of the fields. The expected line fixes the order of fields on disk, so a change in a
// writer that breaks it would also break the reading of existing files.
TEST(JobControlRecords, WriteTheirGoldenLineAndReadBackTheSame) {
    evtest::expectGolden(
        {
            {"signal", EVENT_JOB_SIGNAL,
             [](union eventLog *m) {
                 // The line follows the order of the assignments here: after the destination job 9
                 // come the range "1 1 10 2", the status 4, and the count 1 with its key and
                 // value.
                 struct signalLog &l = m->signalLog;
                 l.jobId = 12, l.userId = 1001, l.runCount = 2, l.signalSymbol = kill9, l.idx = 3;
                 // userName is an array inside the record and has to be filled by copying, while
                 // the cluster names are pointers and can simply be set.
                 strcpy(l.userName, "alice");
                 l.srcCluster = east, l.srcJobId = 4294967297LL, l.dstCluster = west, l.dstJobId = 9;
                 l.indexRange = oneRange, l.jStatus = 4, l.numkvs = 1, l.kvs = &kv;
             },
             "\"JOB_SIGNAL\" \"10.108\" 1700000000 12 1001 2 \"KILL\" 3 \"alice\" \"east\" 4294967297 "
             "\"west\" 9"
             " 1 1 10 2 4 1 \"k\" \"v\"\n",
             [](const union eventLog &m) {
                 const struct signalLog &l = m.signalLog;
                 EXPECT_EQ(l.userId, 1001);
                 EXPECT_EQ(l.runCount, 2);
                 EXPECT_STREQ(l.signalSymbol, "KILL");
                 EXPECT_STREQ(l.userName, "alice");
                 // 4294967297 is 2^32 + 1; a source job ID squeezed through 32 bits would read 1.
                 EXPECT_EQ(l.srcJobId, 4294967297LL);
                 ASSERT_EQ(l.indexRange.indexRangeCnt, 1);
                 EXPECT_EQ(l.indexRange.indexRangeEnd[0], 10);
                 EXPECT_EQ(l.indexRange.indexRangeStep[0], 2);
                 EXPECT_EQ(l.jStatus, 4);
                 ASSERT_EQ(l.numkvs, 1);
                 EXPECT_STREQ(l.kvs[0].value, "v");
             }},
            {"signal action with a remote result; the period keeps its low 32 bits", EVENT_JOB_SIGACT,
             [](union eventLog *m) {
                 struct sigactLog &l = m->sigactLog;
                 // 4294967301 is 2^32 + 5, so the line carries 5 and the reader gives 5 back.
                 l.jobId = 12, l.period = (time_t)4294967301LL, l.pid = 4001, l.jStatus = 4, l.reasons = 8;
                 // The line has the status 2 in front of the signal text, unlike the order of
                 // assignment here. The closing "3 1 1" is idx, the stage and the result count,
                 // with the remote result right behind it.
                 l.flags = 1, l.signalSymbol = kill9, l.actStatus = 2, l.idx = 3, l.rmtJobCtrlStage = 1;
                 l.numRmtCtrlResult = 1, l.rmtCtrlResult = &rmtOld;
             },
             std::string("\"JOB_SIGACT\" \"10.108\" 1700000000 12 5 4001 4 8 1 2 \"KILL\" 3 1 1") + kRmtOld +
                 "\n",
             [](const union eventLog &m) {
                 const struct sigactLog &l = m.sigactLog;
                 EXPECT_EQ(l.period, 5);
                 EXPECT_EQ(l.reasons, 8);
                 EXPECT_EQ(l.actStatus, 2);
                 EXPECT_EQ(l.rmtJobCtrlStage, 1);
                 ASSERT_EQ(l.numRmtCtrlResult, 1);
                 EXPECT_STREQ(l.rmtCtrlResult[0].rmtCluster, "c1");
                 EXPECT_EQ(l.rmtCtrlResult[0].succJobIdArray[0], 8589934593LL);
                 EXPECT_EQ(l.rmtCtrlResult[0].failReason[0], 3);
             }},
            {"migration", EVENT_MIG,
             [](union eventLog *m) {
                 // Static, because the record keeps the pointer to this array after the fill
                 // function has returned.
                 static char *asked[] = {east, west};
                 static char qg[] = "requeue";
                 struct migJobLog &l = m->migJobLog;
                 // The host count 2 precedes the host names in the line. Neither cluster's job ID
                 // is set, so each appears as 0 behind its cluster name.
                 l.jobId = 12, l.numAskedHosts = 2, l.askedHosts = asked, l.userId = 1001, l.idx = 3;
                 strcpy(l.userName, "alice");
                 l.sig1Flags = 6, l.qgAction = 1, l.srcCluster = east, l.dstCluster = west,
                 l.qgActionStr = qg;
             },
             "\"MIG\" \"10.108\" 1700000000 12 2 \"east\" \"west\" 1001 3 \"alice\" 6 1 \"east\" 0 \"west\" 0"
             " \"requeue\"\n",
             [](const union eventLog &m) {
                 const struct migJobLog &l = m.migJobLog;
                 ASSERT_EQ(l.numAskedHosts, 2);
                 EXPECT_STREQ(l.askedHosts[1], "west");
                 EXPECT_EQ(l.userId, 1001);
                 EXPECT_EQ(l.sig1Flags, 6);
                 EXPECT_EQ(l.qgAction, 1);
                 EXPECT_STREQ(l.qgActionStr, "requeue");
             }},
            {"requeue", EVENT_JOB_REQUEUE,
             [](union eventLog *m) {
                 // Filled by position, so the order of the structure's members matters: 32 must
                 // land in jobStatus, which the check reads back.
                 m->jobRequeueLog = {12, 3, 32};
             },
             "\"JOB_REQUEUE\" \"10.108\" 1700000000 12 3 32\n",
             [](const union eventLog &m) { EXPECT_EQ(m.jobRequeueLog.jobStatus, 32); }},
            {"checkpoint", EVENT_CHKPNT,
             [](union eventLog *m) { m->chkpntLog = {12, 600, 4001, 1, 2, 3, east, 5, west, 6}; },
             "\"CHKPNT\" \"10.108\" 1700000000 12 600 4001 1 2 3 \"east\" 5 \"west\" 6\n",
             [](const union eventLog &m) {
                 // The numbers of this record all differ, so two swapped fields would show: 600 is
                 // the second value of the filled structure, 1 the fourth and 3 the sixth.
                 EXPECT_EQ(m.chkpntLog.period, 600);
                 EXPECT_EQ(m.chkpntLog.ok, 1);
                 EXPECT_EQ(m.chkpntLog.idx, 3);
                 EXPECT_STREQ(m.chkpntLog.dstCluster, "west");
             }},
            {"switch", EVENT_JOB_SWITCH,
             [](union eventLog *m) {
                 // This line begins with the user ID and then the job ID, the reverse of the
                 // signal record. The array range comes last, behind the remote results, so
                 // reading it depends on those having been read in full.
                 struct jobSwitchLog &l = m->jobSwitchLog;
                 l.userId = 1001, l.jobId = 12, l.idx = 3, l.srcCluster = east, l.dstCluster = west;
                 strcpy(l.queue, "night");
                 strcpy(l.userName, "alice");
                 l.rmtJobCtrlStage = 2, l.numRmtCtrlResult = 1, l.rmtCtrlResult = &rmtOld,
                 l.indexRange = oneRange;
             },
             std::string("\"JOB_SWITCH\" \"10.108\" 1700000000 1001 12 \"night\" 3 \"alice\" \"east\" 0 "
                         "\"west\" 0 2 1") +
                 kRmtOld + " 1 1 10 2\n",
             [](const union eventLog &m) {
                 const struct jobSwitchLog &l = m.jobSwitchLog;
                 EXPECT_STREQ(l.queue, "night");
                 EXPECT_EQ(l.rmtJobCtrlStage, 2);
                 ASSERT_EQ(l.numRmtCtrlResult, 1);
                 EXPECT_EQ(l.rmtCtrlResult[0].failJobIdArray[0], 7);
                 ASSERT_EQ(l.indexRange.indexRangeCnt, 1);
                 EXPECT_EQ(l.indexRange.indexRangeStart[0], 1);
             }},
            {"switch of array elements", EVENT_JOB_SWITCH2,
             [](union eventLog *m) {
                 // The form for array elements has no idx and puts the range in front of the
                 // clusters. With stage -1 and no remote results the line ends in "-1 0".
                 struct jobSwitch2Log &l = m->jobSwitch2Log;
                 l.userId = 1001, l.jobId = 12, l.srcCluster = east, l.dstCluster = west,
                 l.rmtJobCtrlStage = -1;
                 strcpy(l.queue, "night");
                 strcpy(l.userName, "alice");
                 l.indexRange = oneRange;
             },
             "\"JOB_SWITCH2\" \"10.108\" 1700000000 1001 12 \"night\" \"alice\" 1 1 10 2 \"east\" 0 \"west\" "
             "0 "
             "-1 0\n",
             [](const union eventLog &m) {
                 const struct jobSwitch2Log &l = m.jobSwitch2Log;
                 EXPECT_STREQ(l.userName, "alice");
                 ASSERT_EQ(l.indexRange.indexRangeCnt, 1);
                 EXPECT_EQ(l.rmtJobCtrlStage, -1);
                 EXPECT_EQ(l.numRmtCtrlResult, 0);
             }},
            {"move with both forms of remote results", EVENT_JOB_MOVE,
             [](union eventLog *m) {
                 // Static for the same reason as the host list of the migration case: the record
                 // refers to these after the function ends.
                 static int s[] = {1}, e[] = {4}, st[] = {1};
                 // The newer form names a job by base ID and index range. Job 77 with elements 1
                 // to 4 is written "77 1 1 4 1": the base, the number of ranges, start, end and
                 // step.
                 static struct jobArrayID ok = {77, {1, s, e, st}};
                 static struct rmtJobCtrlRecord2 rmtNew = {c1, ctl, 1, &ok, 0, nullptr, nullptr};
                 struct jobMoveLog &l = m->jobMoveLog;
                 l.userId = 1001, l.jobId = 12, l.position = 1, l.base = 2, l.idx = 3;
                 strcpy(l.userName, "alice");
                 l.rmtJobCtrlStage = 1, l.numRmtCtrlResult = 1, l.rmtCtrlResult = &rmtOld;
                 // Behind the old-form result the line reads "0 1": no index range, then one
                 // new-form result. That result ends with its failure count 0, and the 9 after it
                 // is extraInt1.
                 l.numRmtCtrlResult2 = 1, l.rmtCtrlResult2 = &rmtNew, l.extraInt1 = 9;
             },
             std::string("\"JOB_MOVE\" \"10.108\" 1700000000 1001 12 1 2 3 \"alice\" 1 1") + kRmtOld +
                 " 0 1 \"c1\" \"x\" 1 77 1 1 4 1 0 9\n",
             [](const union eventLog &m) {
                 const struct jobMoveLog &l = m.jobMoveLog;
                 EXPECT_EQ(l.base, 2);
                 ASSERT_EQ(l.numRmtCtrlResult, 1);
                 // The range was left unset, so the line holds a bare 0 for it and no start, end
                 // or step follows.
                 EXPECT_EQ(l.indexRange.indexRangeCnt, 0);
                 ASSERT_EQ(l.numRmtCtrlResult2, 1);
                 EXPECT_EQ(l.rmtCtrlResult2[0].succJobIdArray[0].baseID, 77);
                 EXPECT_EQ(l.rmtCtrlResult2[0].succJobIdArray[0].arrayIndex.indexRangeEnd[0], 4);
                 EXPECT_EQ(l.extraInt1, 9);
             }},
        },
        evtest::Copied::Deep);
}

// The lines stop where a record of that version stops, and the checks show what stands in for the
// absent fields: 0 for counts and idx, -1 for stages and qgAction, "" for cluster names. A missing
// user name is looked up from the user ID.
TEST(JobControlRecords, OlderVersionsLeaveOutLaterFieldsAndLookUpTheUser) {
    // Stands in for the user lookup while it is in scope, answering ID 1001 with "u1001" and
    // noting the last ID asked for.
    evtest::FakeUsers users;
    struct {
        const char *line;
        std::function<void(const union eventLog &)> check;
    } cases[] = {
        {"\"MIG\" \"2.2\" 1 12 1 \"h1\" 1001",
         [](const union eventLog &m) {
             // The 2.2 line ends at the user ID, so the name has to come from the lookup.
             EXPECT_EQ(m.migJobLog.userId, 1001);
             EXPECT_EQ(m.migJobLog.idx, 0);
             EXPECT_STREQ(m.migJobLog.userName, "u1001");
             EXPECT_EQ(m.migJobLog.qgAction, -1);
             EXPECT_STREQ(m.migJobLog.srcCluster, "");
             EXPECT_STREQ(m.migJobLog.qgActionStr, "");
         }},
        {"\"MIG\" \"2.1\" 1 12 0",
         [](const union eventLog &m) {
             // A 2.1 line ends after its host count and has no user ID. The ID becomes -1 and the
             // lookup is still made with it, which gives the name "u-1".
             EXPECT_EQ(m.migJobLog.userId, -1);
             EXPECT_EQ(evtest::FakeUsers::lastUid, -1);
             EXPECT_STREQ(m.migJobLog.userName, "u-1");
         }},
        {"\"JOB_SIGNAL\" \"9.12\" 1 12 1001 0 \"TERM\" 3 \"bob\" \"e\" 1 \"w\" 2",
         [](const union eventLog &m) {
             // The name stands in the line here, so it is taken from there and not looked up;
             // otherwise it would read "u1001".
             EXPECT_STREQ(m.signalLog.userName, "bob");
             EXPECT_EQ(m.signalLog.indexRange.indexRangeCnt, 0);
             EXPECT_EQ(m.signalLog.numkvs, 0);
         }},
        {"\"JOB_SIGNAL\" \"10.1\" 1 12 1001 0 \"TERM\" 3 \"bob\" \"e\" 1 \"w\" 2 1 5 6 1 7 0",
         [](const union eventLog &m) {
             // After the destination job 2, "1 5 6 1" is one range from 5 to 6 in steps of 1, then
             // 7 is the status and 0 the number of key-value pairs.
             EXPECT_EQ(m.signalLog.indexRange.indexRangeCnt, 1);
             EXPECT_EQ(m.signalLog.jStatus, 7);
             EXPECT_EQ(m.signalLog.numkvs, 0);
         }},
        {"\"JOB_SIGNAL\" \"4.0\" 1 12 1001 0 \"TERM\" 3",
         [](const union eventLog &m) {
             EXPECT_STREQ(m.signalLog.userName, "u1001");
             EXPECT_STREQ(m.signalLog.dstCluster, "");
         }},
        {"\"JOB_SIGACT\" \"8.0\" 1 12 60 4001 4 0 0 1 \"STOP\" 3",
         [](const union eventLog &m) {
             // The stage falls back to -1 rather than 0, so a record without the field can be told
             // from one that holds stage 0.
             EXPECT_EQ(m.sigactLog.rmtJobCtrlStage, -1);
             EXPECT_EQ(m.sigactLog.numRmtCtrlResult, 0);
         }},
        {"\"JOB_REQUEUE\" \"3.0\" 1 12",
         [](const union eventLog &m) {
             EXPECT_EQ(m.jobRequeueLog.idx, 0);
             EXPECT_EQ(m.jobRequeueLog.jobStatus, 0);
         }},
        {"\"JOB_MOVE\" \"10.1\" 1 1001 12 1 2 3 \"alice\" 1 0 0 0",
         [](const union eventLog &m) {
             // The four numbers behind the name fit the stage, the old-form count, the range count
             // and the new-form count, which leaves nothing for extraInt1; it comes out as 0.
             EXPECT_EQ(m.jobMoveLog.numRmtCtrlResult2, 0);
             EXPECT_EQ(m.jobMoveLog.extraInt1, 0);
         }},
        {"\"JOB_SWITCH\" \"9.0\" 1 1001 12 \"night\" 3 \"alice\"",
         [](const union eventLog &m) {
             EXPECT_EQ(m.jobSwitchLog.rmtJobCtrlStage, -1);
             EXPECT_STREQ(m.jobSwitchLog.srcCluster, "");
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line);
        // A refused line ends the test here, before the check could look at a record that was not
        // filled.
        ASSERT_EQ(r.rc, 0) << tvqerrno << " " << tvqEventErrMsg;
        // The check runs while r is still in scope, since the record it looks at is part of r.
        c.check(r.rec.eventLog);
    }
}

// A case gives a line, the error code and the detail to expect, or a null detail where none is
// compared. The details name the field at fault, with its index for list entries: a second range
// of "x x x" is reported as start, end and step of [1].
TEST(JobControlRecords, RefuseBadFieldsWithTheirDetail) {
    evtest::FakeUsers users;
    // Sixty characters are more than the reader takes for a queue name. The line is refused; the
    // name is not cut to fit.
    std::string sixty(60, 'q');
    // A range count of 0 is refused for JOB_SWITCH2, while JOB_SIGNAL takes it: the signal line
    // with "2 0 0 1" gets past it and fails later, on the missing value of key "k". User 666 in
    // the last case is one the fake lookup rejects, so the error there is TVQE_TQ_CALL and not a
    // format error.
    evtest::expectRefused({
        {"\"JOB_SWITCH2\" \"10.108\" 1 1001 12 \"night\" \"alice\" 0 \"e\" 0 \"w\" 0 -1 0", TVQE_EVENT_FORMAT,
         "Fields: indexRangeCnt"},
        {"\"JOB_SWITCH2\" \"10.108\" 1 1001 12 \"night\" \"alice\" 2 1 2 1 x x x", TVQE_EVENT_FORMAT,
         "Fields: indexRangeStart[1] indexRangeEnd[1] indexRangeStep[1]"},
        {"\"JOB_SWITCH\" \"10.108\" 1 1001 12 \"" + sixty + "\" 3 \"alice\"", TVQE_EVENT_FORMAT, "queue"},
        {"\"JOB_SIGNAL\" \"10.108\" 1 12 1001 0 \"TERM\" 3 \"\"", TVQE_EVENT_FORMAT, "userName"},
        {"\"JOB_SIGNAL\" \"10.108\" 1 12 1001", TVQE_EVENT_FORMAT,
         "offset[25:3]: First 3 fields: jobId userId runCount"},
        {"\"JOB_SIGNAL\" \"10.108\" 1 12 1001 0 \"T\" 3 \"a\" \"e\" 1 \"w\" 2 0 0 1 \"k\"", TVQE_EVENT_FORMAT,
         "signalLog kvs value"},
        {"\"MIG\" \"10.108\" 1 12 2 \"h1\"", TVQE_EVENT_FORMAT, "askedHosts[1]"},
        {"\"JOB_SIGACT\" \"10.108\" 1 12 60 4001 4 0 0 1 \"STOP\" 3 1 1 \"c1\" 5 6 7 8", TVQE_EVENT_FORMAT,
         "rmtJobCtrlId"},
        {"\"JOB_MOVE\" \"3.1\" 1 666 12 1 2 3", TVQE_TQ_CALL, nullptr},
    });
}

TEST(JobControlRecords, AFailedUserLookupIsLoggedUnderTheReader) {
    evtest::FakeUsers users;
    // The capture has to exist before the line is read, because reading is what writes the
    // message.
    tqtest::LogCapture log;
    // A 4.0 switch record has no user name of its own, which forces the lookup of ID 666 and its
    // failure.
    Read r("\"JOB_SWITCH\" \"4.0\" 1 666 12 \"night\" 3");
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    // The message starts with the name of the reader, so renaming readJobSwitch or sharing its
    // lookup code must keep that prefix.
    EXPECT_TRUE(log.has("readJobSwitch: getTAVUserByUid_() failed.")) << log.text();
}

// The signal record is completed step by step, so that one required text at a time is the reason
// for the refusal. The result of the writer comes back through rc, which each call to put sets
// anew.
TEST(JobControlRecords, WritersRefuseWhatTheLineCannotCarry) {
    struct logRec sig = record(EVENT_JOB_SIGNAL);
    int rc;
    put(&sig, &rc);
    EXPECT_EQ(rc, -1) << "the signal symbol is missing";
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    sig.eventLog.signalLog.signalSymbol = kill9;
    // With the symbol in place, naming the source cluster alone leaves the destination cluster as
    // the missing text.
    sig.eventLog.signalLog.srcCluster = east;
    put(&sig, &rc);
    EXPECT_EQ(rc, -1) << "the destination cluster is missing";
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);

    struct logRec sw = record(EVENT_JOB_SWITCH);
    sw.eventLog.jobSwitchLog.srcCluster = east;
    sw.eventLog.jobSwitchLog.dstCluster = west;
    // Both clusters are set, so what remains wrong is the count of 1 next to a null record list;
    // the writer must notice this before it follows the pointer.
    sw.eventLog.jobSwitchLog.numRmtCtrlResult = 1;
    put(&sw, &rc);
    EXPECT_EQ(rc, -1) << "a result count without its records";
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
}

} // namespace
