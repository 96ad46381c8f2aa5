/* JOB_MODIFY2: the writer's golden line read back to the same change, the
 * option bits and version gates that decide which fields a line holds,
 * the values carried in the extension list, and bad lines. */
#include "batch/tvq.log/tvq.evmod.h"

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

// One change goes through three steps: it is written and compared byte for byte, read back, and
// copied with cpEventRecord. The same checks run on the record read and on its copy, so a field
// lost in any step shows.
TEST(JobModifyRecord, WritesItsGoldenLineAndReadsBackTheSameChange) {
    struct logRec rec = record(EVENT_JOB_MODIFY2);
    struct jobModLog *l = &rec.eventLog.jobModLog;

    // These are writable arrays and not literals because the record's texts are plain char
    // pointers and the writer changes dependCond in place, cutting its newline. The record only
    // borrows them, so rec is not passed to freeLogRec here.
    char id[] = "12[3]", user[] = "alice", name[] = "j\"1", home[] = "/home/a", jf[] = "jf", host[] = "h1",
         cwd[] = "/w", sched[] = "", rsv[] = "r1", notify[] = "", desc[] = "d", none[] = "",
         dep[] = "done(1)\n";
    char subFn[] = "in\"x", execFn[] = "out";
    struct xFile xf = {subFn, execFn, 3};
    // The project field of the line holds 59 characters. At 80 the name is cut there, and the
    // whole text travels only in the extension list under key 1062.
    std::string project(80, 'p');
    // These are twelve limits for key 1086, in the order of rLimits64, each followed by a blank.
    // The list is needed for the second one: 4294967296 does not fit the 32-bit field of the line,
    // which carries -1 in its place.
    std::string limits = "3600 4294967296 -1 -1 -1 -1 -1 -1 -1 -1 -1 8 ";
    int keys[] = {1062, 1086};
    char *values[] = {project.data(), limits.data()};
    submit_ext ext = {2, keys, values};
    char c1[] = "c1", ctl[] = "ctl", g1[] = "g1";
    char *clusters[] = {c1}, *groups[] = {g1};
    int64_t succ[] = {77};
    struct rmtJobCtrlRecord rmt = {c1, ctl, 1, succ, 0, nullptr, nullptr};

    l->jobIdStr = id;
    // The line shows the options as decimal sums: 1 + 131072 + 524288 + 33554432 = 34209793.
    // Likewise options2 is 32768 and options4 is 128 + 4096 = 4224. A changed bit alters these
    // numbers and also which fields follow them.
    l->options = 0x1 | 0x20000 | 0x80000 | 0x2000000;
    l->options2 = 0x8000;
    l->delOptions = 2;
    l->userId = 1001;
    l->userName = user;
    l->submitTime = 1700000000;
    l->umask = 18;
    l->numProcessors = 2;
    l->jobName = name;
    l->dependCond = dep;
    // -1 marks a limit that is not set. Starting from -1 and then filling places 0, 1 and 11 gives
    // the same twelve values as the text under key 1086.
    for (int64_t &v : l->rLimits64)
        v = -1;
    l->rLimits64[0] = 3600;
    l->rLimits64[1] = 4294967296LL;
    l->rLimits64[11] = 8;
    l->subHomeDir = home;
    l->nxf = 1;
    l->xf = &xf;
    l->jobFile = jf;
    l->fromHost = host;
    l->cwd = cwd;
    l->projectName = project.data();
    l->maxNumProcessors = 4;
    l->schedHostType = sched;
    l->rsvId = rsv;
    l->notifyCmd = notify;
    l->jobDescription = desc;
    l->submitExt = &ext;
    l->srcCluster = none;
    l->dstCluster = none;
    l->options4 = 0x80 | 0x1000;
    l->numAskedClusters = 1;
    l->askedClusters = clusters;
    l->rmtJobCtrlStage = 2;
    l->numRmtCtrl = 1;
    l->rmtCtrl = &rmt;
    l->outdir = l->zqTmpls = l->zqVmActions = none;
    l->numExcludeUsrGroups = 1;
    l->excludeUsrGroups = groups;

    int rc;
    std::string line = put(&rec, &rc);
    ASSERT_EQ(rc, 0) << tvqerrno;
    // A quote inside a text is doubled, so j"1 is written as "j""1". Only the first eleven limits
    // stand together; the twelfth, 8, follows further on, after the reservation and two numbers.
    std::string expect =
        "\"JOB_MODIFY2\" \"10.108\" 1700000000 \"12[3]\" 34209793 32768 2 1001 \"alice\""
        " 1700000000 18 2 0 0 0 0 \"j\"\"1\" 3600 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"done(1)\""
        " \"/home/a\" 1 \"in\"\"x\" \"out\" 3 \"jf\" \"h1\" \"/w\" \"" +
        std::string(59, 'p') + "\" 0 4 \"\" 0 \"r1\" 0 0 8 \"\" \"d\" 2 1062 \"" + project + "\" 1086 \"" +
        limits +
        "\" \"\" 0 \"\" 0 4224 0 1 \"c1\" 2 1 \"c1\" \"ctl\" 1 77 0 \"\" \"\" \"\" 0 0 0 \"\" \"\" 0"
        " 0 1 \"g1\"\n";
    EXPECT_EQ(line, expect);
    EXPECT_STREQ(dep, "done(1)") << "the newline goes in place";

    Read back(line);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    // A failed ASSERT inside this lambda leaves only the lambda, not the test, so the steps after
    // the call still run.
    auto check = [&](const struct jobModLog &m, bool copy) {
        EXPECT_STREQ(m.jobIdStr, "12[3]");
        EXPECT_EQ(m.delOptions, 2);
        EXPECT_STREQ(m.jobName, "j\"1");
        if (copy)
            EXPECT_STREQ(m.queue, "") << "a copy holds \"\" for a text its source lacked";
        else
            EXPECT_EQ(m.queue, nullptr) << "its bit is clear";
        EXPECT_EQ(m.rLimits[1], -1);
        // rLimits keeps the -1 of the line's own field while rLimits64 takes the value from key
        // 1086, so a caller that needs the large limit must read the 64-bit array.
        EXPECT_EQ(m.rLimits64[0], 3600);
        EXPECT_EQ(m.rLimits64[1], 4294967296LL);
        EXPECT_EQ(m.rLimits64[2], -1);
        EXPECT_EQ(m.rLimits[11], 8);
        ASSERT_EQ(m.nxf, 1);
        EXPECT_STREQ(m.xf[0].subFn, "in\"x");
        EXPECT_EQ(m.xf[0].options, 3);
        EXPECT_EQ(std::string(m.projectName), project) << "the whole name rides under key 1062";
        EXPECT_STREQ(m.rsvId, "r1");
        EXPECT_STREQ(m.jobGroup, "");
        EXPECT_EQ(m.warningTimePeriod, -1);
        EXPECT_EQ(m.runtimeEstimation, -1);
        EXPECT_EQ(m.migThreshold, -1);
        EXPECT_STREQ(m.jobDescription, "d");
        ASSERT_EQ(m.numAskedClusters, 1);
        EXPECT_STREQ(m.askedClusters[0], "c1");
        EXPECT_EQ(m.rmtJobCtrlStage, 2);
        ASSERT_EQ(m.numRmtCtrl, 1);
        EXPECT_STREQ(m.rmtCtrl[0].rmtJobCtrlId, "ctl");
        ASSERT_EQ(m.rmtCtrl[0].numSuccJobId, 1);
        EXPECT_EQ(m.rmtCtrl[0].succJobIdArray[0], 77);
        EXPECT_STREQ(m.networkReq.protocols, "");
        // The line gives a count of 0 allocated hosts, and the pointer then stays null instead of
        // naming an empty list.
        EXPECT_EQ(m.allocHosts, nullptr);
        ASSERT_EQ(m.numExcludeUsrGroups, 1);
        EXPECT_STREQ(m.excludeUsrGroups[0], "g1");
    };
    check(back.rec.eventLog.jobModLog, false);
    struct logRec copy;
    memset(&copy, 0, sizeof copy);
    ASSERT_EQ(cpEventRecord(&copy, &back.rec), 0);
    // The source is released before the copy is checked, so a pointer shared between the two would
    // refer to freed memory at that point.
    freeLogRec(&back.rec);
    check(copy.eventLog.jobModLog, true);
    EXPECT_STREQ(copy.eventLog.jobModLog.jobIdStr, "12[3]");
    freeLogRec(&copy);
}

/* A line up to its schedHostType with options 0: the fields every
 * version carries, then what the case adds. */
std::string line(const char *version, int options2, const std::string &inFile, const std::string &rest) {
    // The fixed part is well under 256 characters, so a short version text and the longest int fit
    // without being cut.
    char head[256];
    snprintf(head, sizeof head,
             "\"JOB_MODIFY2\" \"%s\" 1700000000 \"12\" 0 %d 0 1001 \"alice\" 1700000000 18 1 0 0 0 0"
             " 3600 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"/home/a\"",
             version, options2);
    // inFile goes between the home directory and the job file, where the line holds the input file
    // when its bit is set. The last three values are iowellPort 0, maxNumProcessors 1 and an empty
    // schedHostType.
    return head + inFile + " \"f\" \"h\" \"/w\" 0 1 \"\"" + rest;
}

// The reader tells "not in this version" from "in this version but its bit is clear" for some
// fields: rsvId is null at 4.0 and an empty text at 5.0. Words left over after the last field a
// version reads are ignored, so several rows add one to show where reading stops.
TEST(JobModifyRecord, ReadsTheFieldsItsBitsAndVersionCarry) {
    struct {
        const char *what;
        std::string line;
        std::function<void(const struct jobModLog &)> check;
    } cases[] = {
        {"below 4.0 the line ends with the always-present fields", line("3.1", 0, "", ""),
         [](const struct jobModLog &m) {
             EXPECT_STREQ(m.schedHostType, "");
             EXPECT_EQ(m.rsvId, nullptr);
             EXPECT_EQ(m.jobGroup, nullptr);
             EXPECT_STREQ(m.warningAction, "");
             EXPECT_EQ(m.warningTimePeriod, -1);
             EXPECT_STREQ(m.srcCluster, "");
             EXPECT_EQ(m.rmtJobCtrlStage, -1);
             EXPECT_EQ(m.rLimits64[0], 3600) << "the line's limit stands in";
             EXPECT_EQ(m.rLimits64[11], -1);
         }},
        {"5.0 without the reservation bit", line("5.0", 0, "", " 7"),
         [](const struct jobModLog &m) {
             EXPECT_EQ(m.delOptions2, 7);
             EXPECT_STREQ(m.rsvId, "");
             EXPECT_EQ(m.jobGroup, nullptr) << "job groups come at 6.0";
         }},
        {"4.0 leaves the reservation unset", line("4.0", 0, "", " 0"),
         [](const struct jobModLog &m) { EXPECT_EQ(m.rsvId, nullptr); }},
        {"6.0 reads job group and service class but no licence project",
         line("6.0", 0x40000 | 0x80000 | 0x200000, "", " 0 \"/g\" \"gold\" \"lic\""),
         [](const struct jobModLog &m) {
             // The line also holds "lic" and sets the bit for it, but at 6.0 the gate is still
             // closed, so licenseProject is empty.
             EXPECT_STREQ(m.jobGroup, "/g");
             EXPECT_STREQ(m.sla, "gold");
             EXPECT_STREQ(m.extsched, "");
             EXPECT_STREQ(m.licenseProject, "");
         }},
        {"the licence project is read above 6.0", line("6.1", 0x200000, "", " 0 \"lic\""),
         [](const struct jobModLog &m) { EXPECT_STREQ(m.licenseProject, "lic"); }},
        {"the spooled input bit alone brings both input fields", line("4.0", 0x80, " \"in\"", " 0 \"spool\""),
         [](const struct jobModLog &m) {
             EXPECT_STREQ(m.inFile, "in");
             EXPECT_STREQ(m.inFileSpool, "spool");
         }},
        {"warning action and time", line("6.0", 0x4000 | 0x2000, "", " 0 \"kill\" 30"),
         [](const struct jobModLog &m) {
             EXPECT_STREQ(m.warningAction, "kill");
             EXPECT_EQ(m.warningTimePeriod, 30);
         }},
        {"7.02 stops after the thread limit", line("7.02", 0, "", " 0 144 0 \"post\" 30 64 \"notify\""),
         [](const struct jobModLog &m) {
             // 144 is 128 + 16, the two options3 bits that bring the command after the job and the
             // run time estimate. With 0 in options3, as in the golden line, neither field is
             // present. The thread limit of 64 sets both limit arrays.
             EXPECT_EQ(m.options3, 144);
             EXPECT_STREQ(m.app, "");
             EXPECT_STREQ(m.spsString, "");
             EXPECT_STREQ(m.postExecCmd, "post");
             EXPECT_EQ(m.runtimeEstimation, 30);
             EXPECT_EQ(m.rLimits[11], 64);
             EXPECT_EQ(m.rLimits64[11], 64);
             EXPECT_STREQ(m.notifyCmd, "") << "notification commands come at 7.04";
         }},
        {"a 1086 value whose CPU entry is -1",
         line("7.06", 0, "", " 0 0 0 5 \"\" \"\" 1 1086 \"-1 9 9 9 9 9 9 9 9 9 9 9 \""),
         [](const struct jobModLog &m) {
             // An entry of -1 for the CPU limit does not replace the 3600 from the line. The other
             // entries do replace theirs: the thread limit was 5 in its own field and becomes 9.
             EXPECT_EQ(m.rLimits64[0], 3600);
             EXPECT_EQ(m.rLimits64[1], 9);
             EXPECT_EQ(m.rLimits64[11], 9);
         }},
        {"a short 1086 value leaves the rest 0", line("7.06", 0, "", " 0 0 0 5 \"\" \"\" 1 1086 \"1 2 3 \""),
         [](const struct jobModLog &m) {
             // Only three values are given. The rest become 0 and not -1, and that includes the
             // thread limit, which the line itself had set to 5.
             EXPECT_EQ(m.rLimits64[2], 3);
             EXPECT_EQ(m.rLimits64[3], 0);
             EXPECT_EQ(m.rLimits64[11], 0);
         }},
        {"a key given twice keeps its later value",
         line("7.06", 0, "", " 0 0 0 5 \"\" \"\" 2 1062 \"first\" 1062 \"second\""),
         [](const struct jobModLog &m) {
             // With options 0 the line has no project field, so the name can come only from the
             // list. Two entries with one key are merged, which is why num is 1 and not the 2
             // written in the line.
             ASSERT_NE(m.projectName, nullptr);
             EXPECT_STREQ(m.projectName, "second");
             EXPECT_EQ(m.submitExt->num, 1);
         }},
        {"allocated hosts and data staging of 9.13",
         line("9.13", 0, "",
              " 0 0 0 5 \"\" \"\" 0 \"\" 0 \"\" 0 2097152 0 0 0 \"\" \"\" \"\" 0 0 0 \"tcp\" \"/hf\" 2 \"a\" "
              "4 \"b\" 2"
              " 1 1 \"h\" \"/d\" \"x\" 4294967296 1700000000"),
         [](const struct jobModLog &m) {
             // Hosts and slot counts alternate in the line, so "a" 4 "b" 2 fills hosts[1] with b
             // and slots[1] with 2. The file size is 2^32, one more than 32 bits can hold.
             EXPECT_STREQ(m.networkReq.protocols, "tcp");
             EXPECT_STREQ(m.allocHostfilePath, "/hf");
             ASSERT_NE(m.allocHosts, nullptr);
             ASSERT_EQ(m.allocHosts->num, 2);
             EXPECT_STREQ(m.allocHosts->hosts[1], "b");
             EXPECT_EQ(m.allocHosts->slots[1], 2);
             ASSERT_EQ(m.nStinFile, 1);
             EXPECT_STREQ(m.stinFile[0].hash, "x");
             EXPECT_EQ(m.stinFile[0].size, 4294967296ULL);
             EXPECT_STREQ(m.dataGrp, "");
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Read r(c.line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        c.check(r.rec.eventLog.jobModLog);
    }
}

// Each line breaks off or goes wrong at a chosen field. A group of numbers is read in one scan, so
// the detail lists all its names: "1 2 3" supplies three of seven, and the message still runs from
// submitTime to restartPid. Limits are named singly, so three of them present gives rLimits[3]. An
// asked host count of -5 is a number, yet it is refused.
TEST(JobModifyRecord, BadLinesFailNamingTheField) {
    const char *start = "\"JOB_MODIFY2\" \"10.108\" 1700000000 \"12\" ";
    /* From delOptions2 to the remote job control count of a 9.13 line
     * with the data staging bit, options 0. */
    std::string staging = " 0 0 0 5 \"\" \"\" 0 \"\" 0 \"\" 0 2097152 0 0 0 \"\" \"\" \"\" 0 0 0 \"\" \"\" 0";
    std::string noIowell = line("3.0", 0, "", "");
    // The five characters removed are the blank, the 1, the blank and the two quotes. The line
    // then ends after iowellPort, and the scan for two numbers finds one.
    noIowell.resize(noIowell.size() - 5);
    struct {
        std::string line;
        const char *detail;
    } cases[] = {
        {std::string(start) + "0 0 0", ": First 4 fields: options options2 delOptions userId"},
        {std::string(start) + "0 0 0 1 \"u\" 1 2 3",
         "] Field[6-12]: submitTime umask numProcessors beginTime termTime sigValue restartPid"},
        {std::string(start) + "0 0 0 1 \"u\" 1 2 3 4 5 6 7 -1 -1 -1", "] rLimits[3]"},
        {std::string(start) + "4 0 0 1 \"u\" 1 2 3 4 5 6 7 -5 \"h\"", "] numAskedHosts"},
        {noIowell, ": iowellPort maxNumProcessors"},
        {line("6.0", 0x2000, "", " 0"), ": warningTimePeriod"},
        {line("9.13", 0, "", staging + " 0"), "] data staging options nStinFile"},
        {line("9.13", 0, "", staging + " 1 1 \"h\" \"/d\" \"x\" 7"),
         "] stinFile[0].size stinFile[0].modifyTime"},
        {line("9.13", 0, "", staging + " 1 1 \"h\" 7 7 7"), ": stinFile[0].name"},
    };
    for (auto &c : cases)
        evtest::expectBadLine(c.line, c.detail);
}

} // namespace
