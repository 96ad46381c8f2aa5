/* The JOB_NEW body reader, and a checkpoint log read record by record. */
#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.unit.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/standins/evlines.h"
#include "tests/standins/testutil.h"

using namespace tqtest;

namespace {

/* A JOB_NEW line of the newest version, one row of fields a line. */
const std::string kJobNew =
    "\"JOB_NEW\" \"10.108\" 1700000000"
    " 1234 1001 33554432 4 1700000000 1700000100 1700009999 0 600 0"
    " \"alice\""
    " -1 1024 2048 -1 -1 -1 -1 -1 -1 3600 -1" /* FSIZE, DATA in bytes; RUN */
    " \"hostS\" 1.50 18 \"night\" \"mem>10\""
    " \"hostA\" \"/work\" \"/chk\" \"in\" \"out\" \"err\" \"/home/u\" \"1700000000.1234\""
    " 2 \"hostB\" \"hostC\"" /* asked hosts */
    " \"done(1)\" \"pre.sh\" \"say \"\"hi\"\"\" \"./crunch\""
    " 1 \"in.dat\" \"/tmp/in.dat\" 3"           /* transfer files */
    " \"a@b\" \"proj9\""                        /* mail user, project */
    " 8 \"type1\" \"/bin/sh\" \"\" \"ug\" \"\"" /* max processors ... exceptList */
    " 286720 5"                                 /* options2: group, warning action+time */
    " \"\" \"\" \"\" 50"                        /* spools, user priority */
    " \"/grp\" 77 \"SIGUSR1\" 120 -1"           /* group, THREAD, warning, SLA limit */
    " 17 \"app1\" \"post.sh\" 300 \"1 2\" 10 20 \"notify.sh\" \"desc\""
    " 2 1001 \"x\" 1086 \"-1 8388608 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"" /* extensions */
    " 10489984"                                                        /* options4 */
    " 1 \"c2\""                                                        /* asked clusters */
    " \"src\" 4294967297 \"dst\" 8589934594"
    " \"flow\" \"/sub\" \"/outd\" \"\" \"\""
    " 1 2 3 \"tcp\""
    " \"/hosts\" 2 \"h1\" 4 \"h2\" 8"
    " 1 1 \"dh\" \"/data/f\" \"abc\" 5000000000 1700000000" /* stage-in file */
    " \"dgrp\""
    " 1 \"ex1\"";

// Reads the one full line and checks the record it yields. Neighbouring fields mostly hold
// different values, so a reader that skipped or doubled a field would shift the later ones and
// fail here. A field added to the line needs its text in kJobNew at the place where the reader
// expects it.
TEST(JobNewBody, NewestLineFillsEveryField) {
    // The record is handed over uninitialised, here and in the tests below, so the reader must put
    // it into a defined state itself. On a failed assertion the streamed tvqEventErrMsg tells
    // which field stopped the read.
    struct logRec rec;
    ASSERT_EQ(tvq_readeventrecord(kJobNew.c_str(), &rec), 0) << tvqEventErrMsg;
    ASSERT_EQ(rec.type, EVENT_JOB_NEW);
    const jobNewLog &n = rec.eventLog.jobNewLog;
    EXPECT_EQ(n.jobId, 1234);
    EXPECT_EQ(n.userId, 1001);
    EXPECT_EQ(n.numProcessors, 4);
    EXPECT_EQ(n.termTime, 1700009999);
    EXPECT_EQ(n.chkpntPeriod, 600);
    EXPECT_STREQ(n.userName, "alice");
    EXPECT_STREQ(n.hostSpec, "hostS");
    EXPECT_FLOAT_EQ(n.hostFactor, 1.5f);
    EXPECT_EQ(n.umask, 18);
    EXPECT_STREQ(n.queue, "night");
    EXPECT_STREQ(n.fromHost, "hostA");
    EXPECT_STREQ(n.jobFile, "1700000000.1234");
    ASSERT_EQ(n.numAskedHosts, 2);
    EXPECT_STREQ(n.askedHosts[1], "hostC");
    // A quote inside a quoted field is doubled on the line: the text say ""hi"" between its outer
    // quotes comes back with single quotes around hi.
    EXPECT_STREQ(n.jobName, "say \"hi\"");
    ASSERT_EQ(n.nxf, 1);
    EXPECT_STREQ(n.xf[0].execFn, "/tmp/in.dat");
    EXPECT_EQ(n.xf[0].options, 3);
    EXPECT_STREQ(n.projectName, "proj9");
    // The 8 directly follows the project on the line. The options word, 33554432 (0x02000000),
    // lacks the bit 0x04000000 that would put a port number in front of it.
    EXPECT_EQ(n.maxNumProcessors, 8);
    EXPECT_STREQ(n.loginShell, "/bin/sh");
    EXPECT_STREQ(n.userGroup, "ug");
    // 286720 is 0x46000. Bit 0x4 is clear, so no second port stands between the 5 that follows and
    // the spool texts. Changing this word in kJobNew also changes which fields the reader expects
    // after it.
    EXPECT_EQ(n.options2, 286720);
    EXPECT_EQ(n.idx, 5);
    EXPECT_EQ(n.userPriority, 50);
    EXPECT_STREQ(n.rsvId, "") << "its option bit is clear";
    EXPECT_STREQ(n.jobGroup, "/grp");
    EXPECT_STREQ(n.warningAction, "SIGUSR1");
    EXPECT_EQ(n.warningTimePeriod, 120);
    EXPECT_EQ(n.SLArunLimit, -1);
    EXPECT_EQ(n.options3, 17);
    EXPECT_STREQ(n.app, "app1");
    EXPECT_EQ(n.runtimeEstimation, 300);
    EXPECT_STREQ(n.requeueEValues, "1 2");
    EXPECT_EQ(n.migThreshold, 20);
    EXPECT_STREQ(n.jobDescription, "desc");
    ASSERT_NE(n.submitExt, nullptr);
    EXPECT_STREQ(get_pairFromSubmit_ext(n.submitExt, 1001), "x");
    // 10489984 is 0xA01080. Its bit 0x80 goes with the asked cluster list and its bit 0x200000
    // with the stage-in files, so the checks on both lists below depend on this value.
    EXPECT_EQ(n.options4, 10489984);
    ASSERT_EQ(n.numAskedClusters, 1);
    EXPECT_STREQ(n.askedClusters[0], "c2");
    // Both job ids lie beyond 32 bits: 4294967297 is 2^32 + 1 and would come back as 1 if it
    // passed through a 32-bit integer, while 8589934594 would come back as 2.
    EXPECT_EQ(n.srcJobId, 4294967297LL);
    EXPECT_EQ(n.dstJobId, 8589934594LL);
    EXPECT_STREQ(n.subcwd, "/sub");
    EXPECT_EQ(n.nProtocol, 3);
    EXPECT_STREQ(n.protocols, "tcp");
    EXPECT_STREQ(n.allocHostfilePath, "/hosts");
    ASSERT_NE(n.allocHosts, nullptr);
    // On the line the count 2 is followed by name and slot pairs, h1 4 h2 8, which the reader
    // splits into two parallel arrays. Index 1 must therefore give h2 in hosts and 8 in slots.
    ASSERT_EQ(n.allocHosts->num, 2);
    EXPECT_STREQ(n.allocHosts->hosts[1], "h2");
    EXPECT_EQ(n.allocHosts->slots[1], 8);
    ASSERT_EQ(n.nStinFile, 1);
    // 5000000000 is larger than the 32-bit unsigned maximum of 4294967295, so the size has to be
    // parsed and kept as a 64-bit value.
    EXPECT_EQ(n.stinFile[0].size, 5000000000ULL);
    EXPECT_STREQ(n.stinFile[0].hash, "abc");
    EXPECT_STREQ(n.dataGrp, "dgrp");
    ASSERT_EQ(n.numExcludeUsrGroups, 1);
    EXPECT_STREQ(n.excludeUsrGroups[0], "ex1");
    /* Limits: FSIZE from the 64-bit extension; DATA from the line, brought
     * back from bytes; the rest as the line has them. */
    EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_FSIZE], 8388608);
    // The extension changes the 64-bit limit only. The plain one still comes from the line, where
    // 1024 bytes become 1.
    EXPECT_EQ(n.rLimits[TVQ_RLIMIT_FSIZE], 1);
    EXPECT_EQ(n.rLimits[TVQ_RLIMIT_DATA], 2);
    // The extension holds -1 for this limit, and such an entry is filled from the line after the
    // conversion: 2048 becomes 2 in rLimits, and 2 is what arrives here. RUN and THREAD below take
    // their 3600 and 77 the same way.
    EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_DATA], 2);
    EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_RUN], 3600);
    EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_THREAD], 77);
    EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_CPU], -1);
    freeLogRec(&rec);
}

// The line ends with the mail user and project, the last fields that version 2.2 carries. What
// follows checks the defaults, which are not uniform: some numbers become -1, some texts become
// empty, and two values are taken from other fields of the same record.
TEST(JobNewBody, OldRecordGetsTheDefaultsOfLaterFields) {
    const std::string line =
        "\"JOB_NEW\" \"2.2\" 5 1 2 0 3 5 0 0 0 0 0 \"bob\" -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"
        " \"\" 1.00 22 \"q\" \"\" \"h\" \"/c\" \"\" \"\" \"\" \"\" \"/h\" \"jf\" 0 \"\" \"\""
        " \"j\" \"cmd\" 0 \"m\" \"p\"";
    struct logRec rec;
    ASSERT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0) << tvqEventErrMsg;
    const jobNewLog &n = rec.eventLog.jobNewLog;
    EXPECT_STREQ(n.mailUser, "m");
    // The line has 3 as numProcessors and no maximum, so the maximum is copied from it.
    EXPECT_EQ(n.maxNumProcessors, 3) << "as many as the least";
    EXPECT_EQ(n.userPriority, -1);
    EXPECT_EQ(n.migThreshold, -1);
    EXPECT_EQ(n.runtimeEstimation, -1);
    EXPECT_EQ(n.warningTimePeriod, -1);
    EXPECT_EQ(n.rLimits[TVQ_RLIMIT_THREAD], -1);
    EXPECT_STREQ(n.subcwd, "/c") << "the submission directory";
    EXPECT_STREQ(n.schedHostType, "");
    EXPECT_STREQ(n.jobGroup, "") << "older than its field";
    EXPECT_STREQ(n.srcCluster, "");
    // Unlike the other texts checked here, protocols stays null when the version has no such
    // field. Code that reads it from an old record must allow for that; cpEventRecord turns it
    // into an empty text in the copy.
    EXPECT_EQ(n.protocols, nullptr);
    EXPECT_EQ(n.submitExt, nullptr);
    freeLogRec(&rec);
}

/* A record built in memory, written as a line by the test writer. */
struct Built {
    // The pointers set in rec lead into the strings and the array of this object, or to literals
    // and lists a test adds. The strings must outlive the writing of the line, a copied Built
    // would still point into the one it came from, and no test hands this record to freeLogRec.
    struct logRec rec;
    std::string host = "h", cwd = "/c", ext1062 = std::string(80, 'P'), cluster = "far";
    char *clusters[1];
    Built() {
        memset(&rec, 0, sizeof rec);
        jobNewLog &n = rec.eventLog.jobNewLog;
        // The memset leaves every limit at 0, which would be written as a real value. -1 is the
        // value for no limit.
        for (int &l : n.rLimits)
            l = -1;
        n.numProcessors = n.maxNumProcessors = 1;
        strcpy(n.userName, "u");
        strcpy(n.queue, "q");
        strcpy(n.fromHost, "h");
        n.cwd = cwd.data();
        clusters[0] = cluster.data();
    }
    jobNewLog &n() { return rec.eventLog.jobNewLog; }
};

// Sends a built record through jobNewLine and back through the reader. With bit 0x04000000 in
// options and bit 0x4 in options2 the port has two places on the line, and one member receives
// both.
TEST(JobNewBody, BothPortPlacesAndTheLongProjectComeBack) {
    Built b;
    // The top bit says that the job's limits are not in bytes. That is why the 2048 set for DATA
    // below must come back as 2048 and not as 2.
    b.n().options = 0x04000000 | (int)0x80000000u;
    b.n().options2 = 0x4;
    b.n().iowellPort = 4242;
    b.n().rLimits[TVQ_RLIMIT_DATA] = 2048;
    submit_ext *ext = nullptr;
    // Key 1062 carries the long project name, 80 characters here. The ordinary field gets only
    // PPP, so the check on projectName shows that the extension value replaces the one from the
    // line.
    ASSERT_EQ(add_pair2submit_ext(&ext, 1062, b.ext1062.c_str()), 0);
    b.n().submitExt = ext;
    b.n().projectName = (char *)"PPP";
    std::string line = jobNewLine(b.n());
    // The list can be released at this point because the line is finished and holds its own copy
    // of the texts.
    freeSubmitExt(&ext);
    struct logRec rec;
    ASSERT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0) << tvqEventErrMsg;
    EXPECT_EQ(rec.eventLog.jobNewLog.iowellPort, 4242);
    EXPECT_STREQ(rec.eventLog.jobNewLog.projectName, b.ext1062.c_str());
    EXPECT_EQ(rec.eventLog.jobNewLog.rLimits[TVQ_RLIMIT_DATA], 2048) << "the job's limits are not in bytes";
    freeLogRec(&rec);
}

// Swaps the extension row of the full line for one with a repeated key and a short limit list, and
// leaves the other fields as they are.
TEST(JobNewBody, ExtensionValuesCompleteTheRecordAsWritten) {
    const std::string given = " 2 1001 \"x\" 1086 \"-1 8388608 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"";
    size_t at = kJobNew.find(given);
    // The search text must match the row in kJobNew character for character. If the row changes
    // there and not here, find gives npos, and the replace below would throw; this assertion stops
    // the test first.
    ASSERT_NE(at, std::string::npos);
    std::string line = kJobNew;
    line.replace(at, given.size(), " 3 1062 \"first\" 1062 \"second\" 1086 \"1 2 3 \"");
    struct logRec rec;
    ASSERT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0) << tvqEventErrMsg;
    const jobNewLog &n = rec.eventLog.jobNewLog;
    EXPECT_STREQ(n.projectName, "second") << "a key given twice keeps its later value";
    ASSERT_NE(n.submitExt, nullptr);
    // Three pairs stand on the line, but the two with key 1062 share one entry, so the list counts
    // 2.
    EXPECT_EQ(n.submitExt->num, 2);
    EXPECT_EQ(n.rLimits64[2], 3);
    // The value "1 2 3 " reaches indexes 0 to 2 only. RUN stays 0 although the line has 3600: only
    // an entry given as -1 falls back to the line, not one that the value does not reach.
    EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_RUN], 0) << "a short value is not filled from the line";
    freeLogRec(&rec);
}

// Version 8.3 is an exception between 8.02 and 8.31, which both carry options4 and the cluster
// list. The same line is read under two version texts, so nothing but the version can explain the
// different results.
TEST(JobNewBody, VersionEightThreeTakesNoOptions4) {
    Built b;
    b.n().options4 = 0x80;
    b.n().numAskedClusters = 1;
    b.n().askedClusters = b.clusters;
    std::string line = jobNewLine(b.n());
    // The 8 is the length of the version with both its quotes. Only this text changes, so under
    // 8.3 the options4 word and the cluster list are still on the line; the reader leaves them
    // unread and still succeeds.
    line.replace(line.find("\"10.108\""), 8, "\"8.3\"");
    struct logRec rec;
    ASSERT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0) << tvqEventErrMsg;
    EXPECT_EQ(rec.eventLog.jobNewLog.options4, 0);
    EXPECT_EQ(rec.eventLog.jobNewLog.numAskedClusters, 0);
    freeLogRec(&rec);

    line.replace(line.find("\"8.3\""), 5, "\"8.31\"");
    ASSERT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0) << tvqEventErrMsg;
    // 0x80 is the bit that announces the cluster list, so the word and the list have to arrive
    // together.
    EXPECT_EQ(rec.eventLog.jobNewLog.options4, 0x80);
    ASSERT_EQ(rec.eventLog.jobNewLog.numAskedClusters, 1);
    EXPECT_STREQ(rec.eventLog.jobNewLog.askedClusters[0], "far");
    freeLogRec(&rec);
}

/* The first rows of a line, up to the job name. */
const std::string kHead =
    "\"JOB_NEW\" \"10.108\" 5 1 2 0 1 5 0 0 0 0 0 \"bob\" -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"
    " \"\" 1.00 22 \"q\" \"\" \"h\" \"/c\" \"\" \"\" \"\" \"\" \"/h\" \"jf\"";

// Each line breaks off or goes wrong at one chosen field. The reader must refuse it with a format
// error that names this field, and must not allocate or loop by a count that the rest of the line
// cannot fill.
TEST(JobNewBody, HostileLinesFailWithoutTrustingTheirCounts) {
    struct Case {
        const char *what;
        std::string line;
        const char *detail; /* a piece of tvqEventErrMsg */
    };
    // kHead ends with the job file, so the text appended to it starts at numAskedHosts. The rows
    // that test earlier fields, such as the user name and the queue, have to spell out their line
    // from the start.
    const Case cases[] = {
        {"asked-host count beyond the line", kHead + " 2000000000 \"a\"", "numAskedHosts"},
        {"negative asked-host count", kHead + " -3 \"a\"", "numAskedHosts"},
        {"file count beyond the line", kHead + " 0 \"\" \"\" \"j\" \"c\" 1000000", "nxf"},
        {"a file entry without its options", kHead + " 0 \"\" \"\" \"j\" \"c\" 1 \"a\" \"b\"",
         "xf[0].options"},
        {"user name longer than its field",
         "\"JOB_NEW\" \"10.108\" 5 1 2 0 1 5 0 0 0 0 0 \"" + std::string(60, 'u') + "\" -1", "userName"},
        {"queue longer than its field",
         "\"JOB_NEW\" \"10.108\" 5 1 2 0 1 5 0 0 0 0 0 \"bob\" -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"\" 1.00 22 "
         "\"" +
             std::string(60, 'q') + "\"",
         "queue"},
        {"line ends inside the first fields", "\"JOB_NEW\" \"10.108\" 5 1 2 0", "First 10 fields"},
        {"a string left open", kHead + " 0 \"dep", "dependCond"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        struct logRec rec;
        EXPECT_EQ(tvq_readeventrecord(c.line.c_str(), &rec), -1);
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        EXPECT_NE(strstr(tvqEventErrMsg, c.detail), nullptr) << tvqEventErrMsg;
        // The release also runs after a failed read, on a record that was never initialised by the
        // test. The reader must therefore leave a record that freeLogRec can take, wherever it
        // stopped.
        freeLogRec(&rec);
    }
}

// Takes a deep copy of the first record, reads a second one, and then looks at the copy. The last
// part copies an old record to see what happens to a text that is null.
TEST(JobNewBody, DeepCopyIsIndependentAndFillsMissingTexts) {
    TempDir dir;
    std::string path = dir.write("chklog", kJobNew + "\n" + kJobNew + "\n");
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int lineNum = 0;
    struct logRec *copy = tvq_geteventrec2(fp, &lineNum);
    ASSERT_NE(copy, nullptr);
    // The second read comes before the checks on purpose of order: if the copy shared storage with
    // the record that tvq_geteventrec fills, this read would overwrite it, and the pointer
    // comparison or the texts below would show it.
    struct logRec *next = tvq_geteventrec(fp, &lineNum);
    ASSERT_NE(next, nullptr);
    fclose(fp);
    const jobNewLog &c = copy->eventLog.jobNewLog;
    EXPECT_NE(c.jobName, next->eventLog.jobNewLog.jobName);
    EXPECT_STREQ(c.jobName, "say \"hi\"");
    EXPECT_STREQ(c.askedHosts[0], "hostB");
    EXPECT_STREQ(c.xf[0].subFn, "in.dat");
    EXPECT_STREQ(get_pairFromSubmit_ext(c.submitExt, 1001), "x");
    EXPECT_STREQ(c.allocHosts->hosts[0], "h1");
    EXPECT_STREQ(c.stinFile[0].name, "/data/f");
    EXPECT_STREQ(c.excludeUsrGroups[0], "ex1");
    // The caller owns both levels of what tvq_geteventrec2 returns. freeLogRec releases the
    // contents and free the record itself, in this order, since the contents are reached through
    // the record.
    freeLogRec(copy);
    free(copy);

    /* An old record has no protocols: the copy holds an empty text. */
    struct logRec old, dup;
    // A version 1.0 line ends with the file count 0, without mail user or project, and is complete
    // for that version.
    ASSERT_EQ(
        tvq_readeventrecord("\"JOB_NEW\" \"1.0\" 5 1 2 0 1 5 0 0 0 0 0 \"bob\" -1 -1 -1 -1 -1 -1 -1 -1 -1 "
                            "-1 -1 \"\" 1.00 22 \"q\" \"\" \"h\" \"/c\" \"\" \"\" \"\" \"\" \"/h\" \"jf\" 0 "
                            "\"\" \"\" \"j\" \"c\" 0",
                            &old),
        0)
        << tvqEventErrMsg;
    // The target is cleared before the copy, so a member that cpEventRecord does not set would be
    // zero and not stack content when freeLogRec sees it.
    memset(&dup, 0, sizeof dup);
    ASSERT_EQ(cpEventRecord(&dup, &old), 0);
    EXPECT_STREQ(dup.eventLog.jobNewLog.protocols, "");
    EXPECT_STREQ(dup.eventLog.jobNewLog.command, "c");
    freeLogRec(&old);
    freeLogRec(&dup);
}

// Writes three kinds of record to one file and reads them back with repeated calls on the same
// stream. The line counter belongs to the caller and is carried from call to call.
TEST(CheckpointLog, SubmissionStartAndMessageReadInOrder) {
    const std::string start =
        "\"JOB_START\" \"10.108\" 1700000100 1234 4 5000 4321 1.0 2 \"exec1\" \"exec2\""
        " \"\" \"\" 0 \"\" 0 \"\" 2147483647 0 \"\" \"\" 0 \"\" 0 0 \"\" -1 0 0 0 0 0 0 0 0 0 0 0";
    const std::string msg = "\"JOB_EXT_MSG\" \"10.108\" 1700000200 1234 0 1 1001 0 1700000150 0"
                            " \"ext_opt\" \"alice\" 0 -1";
    TempDir dir;
    std::string path = dir.write("chklog", kJobNew + "\n" + start + "\n" + msg + "\n");
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int lineNum = 0;
    struct logRec *r = tvq_geteventrec(fp, &lineNum);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->type, EVENT_JOB_NEW);
    EXPECT_EQ(r->eventLog.jobNewLog.jobId, 1234);
    r = tvq_geteventrec(fp, &lineNum);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->type, EVENT_JOB_START);
    // 4321 is the fourth number after the event time. It differs from the 5000 before it, so
    // taking the wrong one of the two would be noticed.
    EXPECT_EQ(r->eventLog.jobStartLog.jobPGid, 4321);
    ASSERT_EQ(r->eventLog.jobStartLog.numExHosts, 2);
    EXPECT_STREQ(r->eventLog.jobStartLog.execHosts[0], "exec1");
    r = tvq_geteventrec(fp, &lineNum);
    ASSERT_NE(r, nullptr) << tvqEventErrMsg;
    EXPECT_EQ(r->type, EVENT_JOB_EXT_MSG);
    EXPECT_STREQ(r->eventLog.jobExternalMsgLog.desc, "ext_opt");
    // The time of posting, 1700000150, is a field of the body and differs from the event time of
    // the record, 1700000200.
    EXPECT_EQ(r->eventLog.jobExternalMsgLog.postTime, 1700000150);
    // The end of the file also gives a null pointer, just as a failure would. Callers have to look
    // at tvqerrno: TVQE_EOF means that the log was read to its end.
    EXPECT_EQ(tvq_geteventrec(fp, &lineNum), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_EOF);
    // The file has three lines, but the read that meets the end counts as well, so the counter
    // stands at 4.
    EXPECT_EQ(lineNum, 4);
    fclose(fp);
}

// The two entries on the line stand for four hosts: first once and hostA three times. numExHosts
// must be the number after expansion, 1 + 3 = 4, because callers use it as the length of
// execHosts. Version 7.0 is above 5.1, so the runs are expanded.
TEST(CheckpointLog, StartHostsWrittenAsRunsExpandInTheirOrder) {
    struct logRec rec;
    ASSERT_EQ(
        tvq_readeventrecord(
            "\"JOB_START\" \"7.0\" 1 1234 4 5000 4321 1.0 2 \"first\" \"3*hostA\" \"\" \"\" 0 \"\" 0 \"\" 5",
            &rec),
        0)
        << tvqEventErrMsg;
    const struct jobStartLog &s = rec.eventLog.jobStartLog;
    ASSERT_EQ(s.numExHosts, 4);
    EXPECT_STREQ(s.execHosts[0], "first");
    EXPECT_STREQ(s.execHosts[3], "hostA");
    freeLogRec(&rec);
}

// A start record needs at least one execution host, a count that the line can fill, and its whole
// group of leading fields. Each line here lacks one of these.
TEST(CheckpointLog, StartRecordsTheLeadingReaderCannotTakeAreRefused) {
    const char *lines[] = {
        "\"JOB_START\" \"10.108\" 1 1234 4 5000 4321 1.0 0",            /* no execution host */
        "\"JOB_START\" \"10.108\" 1 1234 4 5000 4321 1.0 900000 \"a\"", /* count beyond the line */
        "\"JOB_START\" \"10.108\" 1 1234 4",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        struct logRec rec;
        EXPECT_EQ(tvq_readeventrecord(line, &rec), -1);
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        freeLogRec(&rec);
    }
}

} // namespace

namespace {

/* A JOB_NEW line of the given record version holding exactly the fields
 * that version carries, every option bit that puts a field on the line
 * set.  Written from the record's field table, field by field. */
std::string jobNewOfVersion(double v) {
    // from includes the version it names and above leaves it out. For 3.0, from(3.0) holds and
    // above(3.0) does not, so that line gets the port and the shell but not the time event. The
    // small margin keeps rounding of the decimals from deciding a case.
    auto from = [v](double t) { return v >= t - 1e-9; };
    auto above = [v](double t) { return v > t + 1e-9; };
    const bool is83 = v > 8.3 - 1e-9 && v < 8.3 + 1e-9;
    char head[64];
    // With %g a version is written without trailing zeros: 3.0 becomes "3" and 10.108 stays
    // "10.108".
    snprintf(head, sizeof head, "\"JOB_NEW\" \"%g\" 1700000000", v);
    std::string l = head;
    // 67108864 is 0x04000000, the options bit that makes the reader expect the first port from
    // version 3.0 on.
    l += " 7 1001 67108864 4 1700000000 0 0 0 0 0 \"alice\"";
    // The row has eleven limits. RSS is the sixth and RUN the tenth; the thread limit is not among
    // them and arrives only with the 6.0 fields.
    l += " -1 -1 -1 -1 -1 2048 -1 -1 -1 600 -1"; /* RSS in bytes, RUN */
    l += " \"hs\" 1.00 18 \"night\" \"\" \"hostA\" \"/cwd\" \"\" \"\" \"\" \"\" \"/home\" \"jf\"";
    l += " 0 \"\" \"\" \"job\" \"cmd\" 0";
    if (from(2.2)) l += " \"mail\" \"proj\"";
    if (from(3.0)) l += " 11 9 \"sched\" \"/bin/sh\""; /* first port: options has 0x04000000 */
    // 3989508 is 0x3CE004. It includes bit 0x4 for the second port, and the 3 after it is what the
    // test expects in idx.
    if (above(3.0)) l += " \"te\" \"ug\" \"ex\" 3989508 3";
    // Both ports go to the same member, and the later one wins: the 3.0 row expects 11, the rows
    // from 3.1 on expect 22.
    if (from(3.1)) l += " 22"; /* second port: options2 has 0x4 */
    if (from(4.0)) l += " \"\" \"\" \"\" 5";
    if (from(5.0)) l += " \"rsv\"";
    if (from(6.0)) l += " \"/grp\" \"sla\" 77 \"ext\" \"SIGUSR1\" 120 30";
    // This text has to be appended here, after the 6.0 fields and before the 7.0 ones, because the
    // reader takes the fields strictly in order. At 3.1, where the groups between are absent, it
    // directly follows the second port.
    if (above(3.0)) l += " \"lic\""; /* under its bit, at any version */
    if (from(7.0)) l += " 3 \"app\"";
    if (from(7.02)) l += " \"post\" 300";
    if (from(7.03)) l += " \"\" 10 20";
    if (from(7.04)) l += " \"notify\"";
    // The 0 after the description is the number of extension pairs, which is why submitExt is null
    // at every version in the table.
    if (from(7.06)) l += " \"desc\" 0";
    if (from(8.02) && !is83) l += " 10489984 1 \"c1\""; /* options4 and its cluster list */
    if (from(9.1)) l += " \"src\" 5 \"dst\" 6 \"flow\" \"/sub\" \"/out\" \"\" \"\"";
    if (from(9.11)) l += " 1 2 3 \"tcp\"";
    // The 0 after the host file path is the number of allocated hosts, so allocHosts stays null.
    // The first 1 after it counts the stage-in files, and the other values up to the last number
    // describe that file.
    if (from(9.13)) l += " \"/ah\" 0 1 1 \"dh\" \"/d\" \"abc\" 5000 1700000000 \"dg\"";
    if (from(10.108)) l += " 1 \"xg\"";
    return l;
}

// Builds one line for each version in the table and compares the record with its row. A row shows
// the line's value where the version carries the field and the reader's default where it does not,
// so the versions at which the format grows are all pinned down here.
TEST(JobNewBody, EachVersionCarriesItsFieldsAndDefaultsTheRest) {
    struct Row {
        double version;
        const char *mailUser;
        int iowellPort, maxNumProcessors;
        const char *timeEvent;
        int options2, userPriority;
        const char *rsvId;
        int thread, warningTimePeriod, SLArunLimit;
        const char *licenseProject;
        int options3, runtimeEstimation, migThreshold;
        const char *jobDescription;
        int options4, numAskedClusters;
        int64_t srcJobId;
        const char *subcwd, *protocols, *allocHostfilePath;
        int nStinFile;
        const char *dataGrp;
        int numExcludeUsrGroups;
    };
    // These repeat the two option words written by jobNewOfVersion. If one is changed there, it
    // must be changed here too.
    const int o2 = 3989508, o4 = 10489984;
    const Row rows[] = {
        {2.1, "", 0, 4, "", 0, -1, "", -1, -1, -1, "", 0, -1, -1, "", 0, 0, 0, "/cwd", nullptr, "", 0, "", 0},
        {3.0, "mail", 11, 9, "", 0, -1,     "",      -1, -1, -1, "", 0,
         -1,  -1,     "", 0, 0,  0, "/cwd", nullptr, "", 0,  "", 0},
        {3.1, "mail", 22, 9, "te", o2, -1,     "",      -1, -1, -1, "lic", 0,
         -1,  -1,     "", 0, 0,    0,  "/cwd", nullptr, "", 0,  "", 0},
        {6.0, "mail", 22, 9, "te", o2, 5,      "rsv",   77, 120, 30, "lic", 0,
         -1,  -1,     "", 0, 0,    0,  "/cwd", nullptr, "", 0,   "", 0},
        {7.06, "mail", 22,     9, "te", o2, 5,      "rsv",   77, 120, 30, "lic", 3,
         300,  20,     "desc", 0, 0,    0,  "/cwd", nullptr, "", 0,   "", 0},
        {8.02, "mail", 22,     9,  "te", o2, 5,      "rsv",   77, 120, 30, "lic", 3,
         300,  20,     "desc", o4, 1,    0,  "/cwd", nullptr, "", 0,   "", 0},
        {8.3, "mail", 22,     9, "te", o2, 5,      "rsv",   77, 120, 30, "lic", 3,
         300, 20,     "desc", 0, 0,    0,  "/cwd", nullptr, "", 0,   "", 0},
        {9.1, "mail", 22,     9,  "te", o2, 5,      "rsv",   77, 120, 30, "lic", 3,
         300, 20,     "desc", o4, 1,    5,  "/sub", nullptr, "", 0,   "", 0},
        {9.13, "mail", 22,     9,  "te", o2, 5,      "rsv", 77,    120, 30,   "lic", 3,
         300,  20,     "desc", o4, 1,    5,  "/sub", "tcp", "/ah", 1,   "dg", 0},
        {10.108, "mail", 22,     9,  "te", o2, 5,      "rsv", 77,    120, 30,   "lic", 3,
         300,    20,     "desc", o4, 1,    5,  "/sub", "tcp", "/ah", 1,   "dg", 1},
    };
    for (const Row &r : rows) {
        std::string line = jobNewOfVersion(r.version);
        SCOPED_TRACE(line);
        struct logRec rec;
        ASSERT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0) << tvqEventErrMsg;
        const jobNewLog &n = rec.eventLog.jobNewLog;
        EXPECT_STREQ(n.mailUser, r.mailUser);
        EXPECT_STREQ(n.projectName, r.version >= 2.2 ? "proj" : "");
        EXPECT_EQ(n.iowellPort, r.iowellPort);
        EXPECT_EQ(n.maxNumProcessors, r.maxNumProcessors);
        EXPECT_STREQ(n.timeEvent, r.timeEvent);
        EXPECT_EQ(n.options2, r.options2);
        // idx has no column of its own. It follows options2 on the line, so it is 3 where that
        // word was read and 0 where the version has neither.
        EXPECT_EQ(n.idx, r.options2 != 0 ? 3 : 0);
        EXPECT_EQ(n.userPriority, r.userPriority);
        EXPECT_STREQ(n.rsvId, r.rsvId);
        EXPECT_EQ(n.rLimits[TVQ_RLIMIT_THREAD], r.thread);
        EXPECT_EQ(n.warningTimePeriod, r.warningTimePeriod);
        EXPECT_EQ(n.SLArunLimit, r.SLArunLimit);
        EXPECT_STREQ(n.licenseProject, r.licenseProject);
        EXPECT_EQ(n.options3, r.options3);
        EXPECT_EQ(n.runtimeEstimation, r.runtimeEstimation);
        EXPECT_EQ(n.migThreshold, r.migThreshold);
        // The initial checkpoint period and the migration threshold come as the pair 10 20 from
        // 7.03 on. A threshold of 20 thus tells that the pair was read; otherwise the period is 0
        // and the threshold -1.
        EXPECT_EQ(n.initChkpntPeriod, r.migThreshold == 20 ? 10 : 0);
        EXPECT_STREQ(n.jobDescription, r.jobDescription);
        EXPECT_EQ(n.submitExt, nullptr);
        EXPECT_EQ(n.options4, r.options4);
        EXPECT_EQ(n.numAskedClusters, r.numAskedClusters);
        EXPECT_EQ(n.srcJobId, r.srcJobId);
        EXPECT_STREQ(n.subcwd, r.subcwd);
        EXPECT_STREQ(n.srcCluster, r.srcJobId != 0 ? "src" : "");
        // A null protocols and an empty one are different results: versions before 9.11 must give
        // null, not "".
        if (r.protocols == nullptr)
            EXPECT_EQ(n.protocols, nullptr);
        else
            EXPECT_STREQ(n.protocols, r.protocols);
        EXPECT_STREQ(n.allocHostfilePath, r.allocHostfilePath);
        EXPECT_EQ(n.allocHosts, nullptr);
        EXPECT_EQ(n.nStinFile, r.nStinFile);
        EXPECT_STREQ(n.dataGrp, r.dataGrp);
        EXPECT_EQ(n.numExcludeUsrGroups, r.numExcludeUsrGroups);
        /* Every version: the size limit comes back from bytes, and the
         * full limits copy the line's. */
        EXPECT_EQ(n.rLimits[TVQ_RLIMIT_RSS], 2);
        // The 64-bit limits are filled after the conversion. Copying first would leave 2048 here
        // instead of 2.
        EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_RSS], 2);
        EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_RUN], 600);
        EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_CPU], -1);
        EXPECT_EQ(n.rLimits64[TVQ_RLIMIT_THREAD], r.thread);
        freeLogRec(&rec);
    }
}

/* A line of the newest version up to the options word, for the cases
 * below to end as they need. */
std::string newestUpTo(const std::string &tail) {
    // The fixed part ends with the command, so the tail starts at the number of transfer files and
    // must begin with its own blank. The failure texts checked further down contain offsets into
    // this line, so a change in its length moves them.
    return "\"JOB_NEW\" \"10.108\" 1700000000 7 1001 0 4 1700000000 0 0 0 0 0 \"alice\""
           " -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"hs\" 1.00 18 \"night\" \"\" \"hostA\" \"/cwd\" \"\" \"\" "
           "\"\" \"\""
           " \"/home\" \"jf\" 0 \"\" \"\" \"job\" \"cmd\"" +
           tail;
}

/* The rest of a newest-version line from the mail user to the options4
 * word, with no option bit in options2. */
const std::string kToOptions4 =
    " 0 \"m\" \"p\" 1 \"\" \"\" \"\" \"\" \"\" 0 0 \"\" \"\" \"\" 0 -1 -1 0 \"\" \"\" 0"
    " \"\" 0 0 \"\" \"\"";

// Varies only the extension pairs, placed between kToOptions4 and the options4 word. The limits on
// the line are all -1, so any other number in the result has to come from the extension.
TEST(JobNewBody, ExtensionsCarryTheLongProjectAndTheWideLimits) {
    struct Case {
        const char *what, *pairs;
        const char *project;
        // One slot for each limit, in the order of the numbers inside the value of key 1086.
        int64_t limits64[12];
    };
    const Case cases[] = {
        {"no extension", " 0", "p", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"a project of 100 characters",
         " 1 1062 "
         "\"PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP"
         "\"",
         "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP",
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        /* Entries the value does not reach stay 0, not the line's -1. */
        {"three wide limits", " 1 1086 \"1 2 3\"", "p", {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a key given twice keeps the later value",
         " 2 1086 \"9\" 1086 \"-1 8589934592\"",
         "p",
         {-1, 8589934592LL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string line =
            newestUpTo(kToOptions4 + c.pairs + " 0 \"\" 0 \"\" 0 \"\" \"\" \"\" \"\" \"\" 0 0 0 \"\" \"\" 0");
        struct logRec rec;
        ASSERT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0) << tvqEventErrMsg;
        EXPECT_STREQ(rec.eventLog.jobNewLog.projectName, c.project);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(rec.eventLog.jobNewLog.rLimits64[i], c.limits64[i]) << "limit " << i;
        freeLogRec(&rec);
    }
}

// Puts 2048 in both the CPU and the RSS limit. CPU is not a size and must stay 2048 in each case,
// while RSS becomes 2 only if neither the option bit nor a configured unit says that the line is
// in units already.
TEST(JobNewBody, SizeLimitsComeBackFromBytesOnlyWhenTheLineIsInBytes) {
    struct Case {
        const char *what;
        int options;
        TAV_UNIT unit;
        int rss, cpu;
    } cases[] = {
        {"no unit, no option bit", 0, UNIT_UNCHECKED, 2, 2048},
        {"unit undefined", 0, UNIT_UNDEFINED, 2, 2048},
        {"the job's limits are in the unit", (int)0x80000000u, UNIT_UNCHECKED, 2048, 2048},
        {"a configured unit", 0, UNIT_MB, 2048, 2048},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The unit is a global that the reader consults, so it has to be set before the line is
        // read.
        unifiedUnit = c.unit;
        std::string line =
            "\"JOB_NEW\" \"2.1\" 1 7 1001 " + std::to_string(c.options) +
            " 4 1 0 0 0 0 0 \"alice\" 2048 -1 -1 -1 -1 2048 -1 -1 -1 -1 -1 \"\" 1.00 18 \"q\" \"\""
            " \"h\" \"/c\" \"\" \"\" \"\" \"\" \"/h\" \"jf\" 0 \"\" \"\" \"j\" \"c\" 0";
        struct logRec rec;
        ASSERT_EQ(tvq_readeventrecord(line.c_str(), &rec), 0) << tvqEventErrMsg;
        EXPECT_EQ(rec.eventLog.jobNewLog.rLimits[TVQ_RLIMIT_RSS], c.rss);
        EXPECT_EQ(rec.eventLog.jobNewLog.rLimits[TVQ_RLIMIT_CPU], c.cpu);
        // The 64-bit limit must agree with the plain one whether or not a conversion took place.
        EXPECT_EQ(rec.eventLog.jobNewLog.rLimits64[TVQ_RLIMIT_RSS], c.rss);
        freeLogRec(&rec);
    }
}

// taken counts the characters used, leading blanks included: two blanks and 12 make 4. Text
// without a digit succeeds with value 0 and uses only the blank, but a number or blanks that reach
// the end of the text fail, as something must follow.
TEST(JobNewBody, TransferOptionNeedsACharacterAfterIt) {
    struct Case {
        const char *text;
        int rc, value, taken;
    } cases[] = {
        {" 3 \"next\"", 0, 3, 2}, {"  12x", 0, 12, 4}, {" \"a\"", 0, 0, 1},
        {" 3", -1, 0, 0},         {"   ", -1, 0, 0},   {"", -1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int value = 0, taken = 0;
        EXPECT_EQ(stripDigit4JobNew(c.text, &value, &taken), c.rc);
        // The outputs are compared only after success; their content after a failure is not part
        // of what is tested.
        if (c.rc == 0) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(taken, c.taken);
        }
    }
}

TEST(JobNewBody, StageInEntriesThatFailLeaveAReleasableList) {
    /* options4 0x200000 only; the list follows the host file fields. */
    const std::string toList =
        newestUpTo(kToOptions4 + " 0 2097152 \"\" 0 \"\" 0 \"\" \"\" \"\" \"\" \"\" 0 0 0 \"\" \"\" 0");
    struct logRec rec;
    // The control case: one complete entry after the bit 0x200000 is accepted, so the failures
    // below come from the list and not from the start of the line.
    ASSERT_EQ(tvq_readeventrecord((toList + " 1 1 \"h\" \"n\" \"x\" 5 1700000000").c_str(), &rec), 0)
        << tvqEventErrMsg;
    ASSERT_EQ(rec.eventLog.jobNewLog.nStinFile, 1);
    EXPECT_EQ(rec.eventLog.jobNewLog.stinFile[0].size, 5u);
    freeLogRec(&rec);

    // Once the option bit announces the list, a count of 0 is an error and not an empty list.
    EXPECT_EQ(tvq_readeventrecord((toList + " 0").c_str(), &rec), -1);
    EXPECT_NE(strstr(tvqEventErrMsg, ":2] data staging options nStinFile"), nullptr) << tvqEventErrMsg;
    freeLogRec(&rec);

    /* The second entry's size is bad: the first stays, the second goes. */
    EXPECT_EQ(tvq_readeventrecord(
                  (toList + " 2 1 \"h\" \"n\" \"x\" 5 1 1 \"h2\" \"n2\" \"x2\" big 1").c_str(), &rec),
              -1);
    EXPECT_NE(strstr(tvqEventErrMsg, "stinFile[1].size stinFile[1].modifyTime"), nullptr) << tvqEventErrMsg;
    // nStinFile counts complete entries only. The array has a slot for the second entry too, but
    // its host is null again and its size is the largest 64-bit value, so releasing the record
    // does not meet half-filled texts.
    EXPECT_EQ(rec.eventLog.jobNewLog.nStinFile, 1);
    EXPECT_EQ(rec.eventLog.jobNewLog.stinFile[1].host, nullptr);
    EXPECT_EQ(rec.eventLog.jobNewLog.stinFile[1].size, (uint64_t)-1);
    freeLogRec(&rec);
}

// The count on the line is a promise, and num must say how many pairs really arrived, because
// whoever walks or releases the list relies on it.
TEST(JobNewBody, AnAllocatedHostListCutShortCountsTheHostsRead) {
    const std::string toHosts =
        newestUpTo(kToOptions4 + " 0 0 \"\" 0 \"\" 0 \"\" \"\" \"\" \"\" \"\" 0 0 0 \"\" \"/hf\"");
    struct logRec rec;
    ASSERT_EQ(tvq_readeventrecord((toHosts + " 2 \"h1\" 4 \"h2\" 8").c_str(), &rec), 0) << tvqEventErrMsg;
    ASSERT_NE(rec.eventLog.jobNewLog.allocHosts, nullptr);
    EXPECT_EQ(rec.eventLog.jobNewLog.allocHosts->num, 2);
    freeLogRec(&rec);

    /* The second host name never comes: the list holds the first only. */
    EXPECT_EQ(tvq_readeventrecord((toHosts + " 2 \"h1\" 4 5 6 7").c_str(), &rec), -1);
    EXPECT_NE(strstr(tvqEventErrMsg, ":1]: allocHosts[1]"), nullptr) << tvqEventErrMsg;
    ASSERT_NE(rec.eventLog.jobNewLog.allocHosts, nullptr);
    EXPECT_EQ(rec.eventLog.jobNewLog.allocHosts->num, 1);
    EXPECT_STREQ(rec.eventLog.jobNewLog.allocHosts->hosts[0], "h1");
    EXPECT_EQ(rec.eventLog.jobNewLog.allocHosts->slots[0], 4);
    freeLogRec(&rec);
}

// Compares the whole message, where the tests above look for a piece of it. Any change to the
// wording, the punctuation or the offsets of the reader has to be repeated in this table.
TEST(EventDetail, EveryFormOfTheFailureTextIsExact) {
    const std::string a = "JOB_NEW 1700000000";
    struct Case {
        const char *what;
        std::string line, detail;
    };
    // For numbers, the second figure in the brackets is one more than the values converted. In 7
    // 1001 x two were read, which gives 3. A lone x gives 1, but -2 gives 2, since it is a proper
    // number that is refused only for its value. The texts that fail in these rows give 1.
    const Case cases[] = {
        {"a group with its colon: the place of the first bad value",
         "\"JOB_NEW\" \"10.108\" 1700000000 7 1001 x",
         a + " offset[31:3]: First 10 fields: jobId userId options numProcessors subTime beginTime termTime "
             "sigValue chkpntPeriod restartPid"},
        {"a bare label", newestUpTo(" x"), a + " offset[188:1] nxf"},
        {"a negative count", newestUpTo(" -2"), a + " offset[188:2] nxf"},
        {"a number due where the line has ended", newestUpTo(""), a + " offset[187:1] nxf"},
        {"a string due where the line has ended: the length of the line", newestUpTo(" 0"),
         a + " offset[188:1]: mailUser"},
        {"a transfer option that ends the line", newestUpTo(" 1 \"a\" \"b\" 3"),
         a + " offset[198:1] xf[0].options"},
        {"an empty user name: the column after it and its blank",
         "\"JOB_NEW\" \"10.108\" 1700000000 7 1001 0 4 1700000000 0 0 0 0 0 \"\" -1",
         a + " offset[66:1]: userName"},
        {"a list element without its quote",
         newestUpTo("").substr(0, newestUpTo("").find(" 0 \"\" \"\" \"job\"")) + " 2 \"a\" x",
         a + " offset[174:1]: askedHosts[1]"},
        {"a bare label after a string that keeps its blank",
         "\"JOB_ACCEPT\" \"9.1\" 1 12 34 \"east\" 1 2 \"west\" x", "JOB_ACCEPT 1 offset[45:1] dstJobId"},
        {"the second value of a group missing", "\"GRP_STATUS\" \"10.108\" 1 \"/g\" 3",
         "GRP_STATUS 1 offset[29:2]: status oldStatus"},
        {"a value the record names not: nothing appended",
         "\"GRP_MOD\" \"10.108\" 1 5 1700000000 0 \"/g\" \"d\" \"u\" \"\" \"\" 0 0 \"\" 10 x", "GRP_MOD 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        struct logRec rec;
        EXPECT_EQ(tvq_readeventrecord(c.line.c_str(), &rec), -1);
        EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
        // The record type and event time come first and stay there when the reader appends
        // nothing, as the last row shows with GRP_MOD 1.
        EXPECT_EQ(std::string(tvqEventErrMsg), c.detail);
        freeLogRec(&rec);
    }

    /* A reader handed no text names its first field. */
    strcpy(tvqEventErrMsg, "JOB_NEW 5");
    struct jobNewLog n;
    memset(&n, 0, sizeof n);
    // Called directly, the body reader returns the error code itself, while tvq_readeventrecord
    // returns -1 and leaves the code in tvqerrno. With no text there is no position to report, so
    // the message has no offset part.
    EXPECT_EQ(readJobNew(nullptr, &n), TVQE_EVENT_FORMAT);
    EXPECT_STREQ(tvqEventErrMsg,
                 "JOB_NEW 5: First 10 fields: jobId userId options numProcessors subTime beginTime "
                 "termTime sigValue chkpntPeriod restartPid");
}

} // namespace
