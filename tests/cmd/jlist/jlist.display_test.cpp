/* The default job table, byte for byte, over in-memory job records. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

#include "batch/tvq.proto/tvq.init.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.seam.h"
#include "tests/cmd/jobfixture.h"
#include "tests/standins/testutil.h"

using jobfixture::JobBuilder;

namespace {

using tqtest::setParam;

// Column starts the tests cut at follow from this line: ID at 0, STAT at 16, EXEC_HOST at 45,
// JOB_NAME at 57, SUBMIT_TIME at 68. Changing a column width here means changing those substr
// offsets and the continuation-line paddings too.
const char *kHeader = "JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n";

// Lets a loop compare rows without caring whether this call was the one that printed the header.
// The rfind with position 0 is a plain starts-with test, and just the first line is dropped. Text
// without any newline comes back whole, because npos + 1 wraps to 0.
std::string withoutHeader(const std::string &out) {
    if (out.rfind("JOBID", 0) == 0) return out.substr(out.find('\n') + 1);
    return out;
}

// Runs one record at a time through displayJobs and hands back the printed bytes. Tests that need
// several rows call show() repeatedly and join the results, which also exercises what the display
// remembers between calls.
struct Table : ::testing::Test {
    void SetUp() override {
        // The expected times are written in UTC. tzset() makes the C library take up the new TZ
        // before a time is formatted; otherwise the cells would depend on the machine's zone.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // The two option words are separate sets of bits: 0x1000 in options asks for the array
    // summary, while 0x1000 in options2 asks for the planned start and finish columns. A kind of 2
    // gives the wide rows.
    std::string show(const JobBuilder &b, unsigned options = 0, int kind = 0, unsigned options2 = 0) {
        // The capture on descriptor 1 has to exist before displayJobs runs, since the table goes
        // to standard output and not to a returned string.
        tqtest::FdCapture out(1);
        displayJobs(b.get(), nullptr, nullptr, options, kind, options2);
        return out.stop();
    }
};

TEST_F(Table, DefaultRowsUnderTheHeaderOnce) {
    JobBuilder run;
    JobBuilder pend;
    pend.id(99).status(JOB_STAT_PEND).user("bob").queue("night").name("wait_here");
    JobBuilder lost;
    // A running job with an empty host list prints a dash in the EXEC_HOST cell, whereas the
    // pending job above leaves that cell blank.
    lost.id(7).hosts({});
    std::string out = show(run);
    out += show(pend);
    out += show(lost);
    // The header is expected from the first show() alone; the two later calls must add just their
    // rows.
    EXPECT_EQ(std::string(kHeader) +
                  "1234    alice   RUN   normal     hostA       hostB       sleep      Dec 21 10:05\n"
                  "99      bob     PEND  night      hostA                   wait_here  Dec 21 10:05\n"
                  "7       alice   RUN   normal     hostA          -        sleep      Dec 21 10:05\n",
              out);
}

// An overlong ID or name keeps its tail behind a star: 12345678 in seven places becomes *345678,
// and abcdefghijkl in ten becomes *defghijkl. An array element swaps the bracketed range for its
// own index, so arr[1-10] with index 3 reads arr[3]; a name without brackets stays as it is.
TEST_F(Table, CellsAreCutToTheirColumns) {
    struct Case {
        const char *what;
        int jobNum, index;
        const char *name;
        const char *cells; /* the ID cell and the name cell as printed */
    } cases[] = {
        {"long job number", 12345678, 0, "sleep", "*345678 |sleep     "},
        {"long name", 5, 0, "abcdefghijkl", "5       |*defghijkl"},
        {"array element", 5, 3, "arr[1-10]", "5       |arr[3]    "},
        {"index without brackets", 5, 3, "plain", "5       |plain     "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        JobBuilder b;
        b.id(c.jobNum, c.index).name(c.name);
        std::string line = withoutHeader(show(b));
        std::string cells = c.cells;
        // The cells string holds eight characters of ID cell, a bar at position 8 as separator,
        // and then the ten characters of the name cell.
        EXPECT_EQ(cells.substr(0, 8), line.substr(0, 8));
        EXPECT_EQ(cells.substr(9), line.substr(57, 10));
        /* the record itself keeps its own texts */
        EXPECT_STREQ(c.name, b.e.submit.jobName);
    }
}

// A value outside the range falls back to 7 and is not clamped to the nearer end: 11 gives 7, not
// 10. Text that is no number gives 7 as well.
TEST_F(Table, JobIdWidthComesFromTheParameterWithinSevenToTen) {
    struct Case {
        const char *value;
        int width;
    } cases[] = {{"6", 7}, {"11", 7}, {"x", 7}, {"7", 7}, {"10", 10}, {"8", 8}};
    for (const Case &c : cases) {
        setParam(TVQP_TVQ_JOBID_DISP_LENGTH, c.value);
        EXPECT_EQ(c.width, jobIdDisplayWidth()) << c.value;
    }
}

// Widening the ID column from 7 to 10 moves all later columns right by three, so the line for the
// second host is indented by 48 spaces instead of 45.
TEST_F(Table, TenWideJobIdsWidenHeaderAndContinuationLines) {
    setParam(TVQP_TVQ_JOBID_DISP_LENGTH, "10");
    JobBuilder b;
    b.id(1234567890).hosts({"h1", "h2"});
    std::string out = show(b);
    EXPECT_EQ("JOBID      USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME\n"
              "1234567890 alice   RUN   normal     hostA       h1          sleep      Dec 21 10:05\n" +
                  std::string(48, ' ') + "h2\n",
              out);
}

// Slots on the same host are folded into count*host, and a host with a single slot still gets its
// 1* prefix. Each distinct host takes a line of its own, indented to the EXEC_HOST column.
TEST_F(Table, ShortHostListCountsRepeatedHosts) {
    setParam(TVQP_TVQ_SHORT_HOSTLIST, "1");
    JobBuilder b;
    b.hosts({"h1", "h1", "h2"});
    EXPECT_EQ(std::string(kHeader) +
                  "1234    alice   RUN   normal     hostA       2*h1        sleep      Dec 21 10:05\n" +
                  std::string(45, ' ') + "1*h2\n",
              show(b));
}

// Wide rows join the hosts with colons on one line and let a long name run past its column instead
// of cutting it. A pending job shows a dash here, unlike in the default row, where the cell is
// blank.
TEST_F(Table, WideRowsPrintWholeTextsAndTheWholeHostList) {
    struct Case {
        const char *what;
        const char *shortList;
        int status;
        const char *row;
        // The default lets the cases that use the mixed host list leave this member out.
        bool oneHost = false; /* slots h1 h1 h1 instead of h1 h1 h2 */
    } cases[] = {
        {"plain list", "0", JOB_STAT_RUN,
         "1234    alice   RUN   normal     hostA       h1:h1:h2    a_long_jobname Dec 21 10:05\n"},
        {"short list", "1", JOB_STAT_RUN,
         "1234    alice   RUN   normal     hostA       2*h1:1*h2   a_long_jobname Dec 21 10:05\n"},
        {"pending", "1", JOB_STAT_PEND,
         "1234    alice   PEND  normal     hostA          -        a_long_jobname Dec 21 10:05\n"},
        /* the count says it all: no host repeated after it */
        {"short list, every slot on one host", "1", JOB_STAT_RUN,
         "1234    alice   RUN   normal     hostA       3*h1        a_long_jobname Dec 21 10:05\n", true},
        {"plain list, every slot on one host", "0", JOB_STAT_RUN,
         "1234    alice   RUN   normal     hostA       h1:h1:h1    a_long_jobname Dec 21 10:05\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setParam(TVQP_TVQ_SHORT_HOSTLIST, c.shortList);
        JobBuilder b;
        if (c.oneHost)
            b.hosts({"h1", "h1", "h1"});
        else
            b.hosts({"h1", "h1", "h2"});
        b.name("a_long_jobname").status(c.status);
        EXPECT_EQ(c.row, withoutHeader(show(b, 0, 2)));
    }
}

// Extra bits beside 0x20 or 0x40 must not change the word: 0xA0 is 0x20 with 0x80 and still reads
// EXIT, 0x240 is 0x40 with 0x200 and still reads DONE. A status with neither of them, 0x10100,
// reads UNKWN.
TEST_F(Table, StateWordsOfFinishedJobsWithPostProcessingFlags) {
    struct Case {
        int status;
        const char *word;
    } cases[] = {{0x20, "EXIT "}, {0xA0, "EXIT "},  {0x120, "EXIT "}, {0x40, "DONE "},
                 {0xC0, "DONE "}, {0x140, "DONE "}, {0x240, "DONE "}, {0x10100, "UNKWN"}};
    for (const Case &c : cases) {
        JobBuilder b;
        b.status(c.status);
        EXPECT_EQ(c.word, withoutHeader(show(b)).substr(16, 5)) << std::hex << c.status;
    }
}

// The counters are stored in another order than the columns, so the values differ where it
// matters: DONE is the last counter (4) but the third number printed, and PSUSP is the third
// counter (1) but the last number. The array name is cut to its first eight characters, without a
// star.
TEST_F(Table, ArraySummaryRecords) {
    JobBuilder b;
    b.name("arr[1-10]");
    b.e.recordKind = JOBINFO_KIND_3;
    int counters[] = {10, 2, 1, 3, 0, 0, 0, 4}; /* jobs PEND PSUSP RUN SSUSP USUSP EXIT DONE */
    for (int i = 0; i < 8; i++)
        b.e.groupCounters[i] = counters[i];
    EXPECT_EQ("JOBID    ARRAY_SPEC  OWNER   NJOBS PEND DONE  RUN EXIT SSUSP USUSP PSUSP\n"
              "1234     arr[1-10    alice      10    2    4    3    0     0     0     1\n",
              show(b, 0x1000));
}

// Each of the three option bits adds a column after the default ones. The job starts at 10:06:30
// with an estimate of 100 seconds, so it ends at 10:08:10; after 50 seconds it is half done, and
// the 50 seconds left show as 0:0 because the cell counts hours and minutes.
TEST_F(Table, TimeColumnsFollowTheDefaultRow) {
    JobBuilder b;
    b.e.runTime = 50;
    b.e.submit.runtimeEstimation = 100;
    b.e.startTime = jobfixture::kSubmit + 60;
    std::string out = show(b, 0x4000000 | 0x10000000 | 0x8000000);
    EXPECT_EQ("JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   TIME_LEFT   "
              "%COMPLETE   FINISH_TIME\n"
              "1234    alice   RUN   normal     hostA       hostB       sleep      Dec 21 10:05  0:0 E       "
              "50.00% E  "
              "  Dec 21 10:08 E\n",
              out);
}

// An estimate or limit of -1 means there is none. With elapsed 3600 and limit 7260, 3660 seconds
// remain (1:1), 3600/7260 is 49.59% and the finish is 10:05:30 plus 2:01, thus 12:06. Once 200
// seconds have passed an estimate of 100, time left and percentage turn to the limit of 7200 (1:56
// and 2.78%), while the finish cell still shows start plus estimate. A limit of 0 yields 0.00%,
// not a division by zero.
TEST_F(Table, TimeLeftPercentageAndFinishCells) {
    struct Case {
        int status, elapsed, estimate, limit;
        const char *left, *percent, *finish;
    } cases[] = {
        {JOB_STAT_RUN, 50, 100, -1, "0:0 E", "50.00% E", "Dec 21 10:07 E"},
        {JOB_STAT_RUN, 150, 100, -1, "   -   ", "100.00% X", "Dec 21 10:07"},
        {JOB_STAT_RUN, 3600, -1, 7260, "1:1 L", "49.59% L", "Dec 21 12:06 L"},
        {JOB_STAT_RUN, 200, 100, 7200, "1:56 X", "2.78% X", "Dec 21 10:07 X"},
        {JOB_STAT_PEND, 0, 100, -1, "   -   ", "   -   ", "   -   "},
        {JOB_STAT_RUN, 0, 0, 0, "0:0 L", "0.00% L", "   -   "},
        {JOB_STAT_DONE, 10, -1, -1, "   -   ", "   -   ", "Dec 21 11:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.elapsed) + "/" + std::to_string(c.estimate) + "/" +
                     std::to_string(c.limit));
        JobBuilder b;
        b.status(c.status);
        b.e.runTime = c.elapsed;
        b.e.startTime = jobfixture::kSubmit;
        // 3270 seconds after 10:05:30 is 11:00:00, a time that start plus estimate or limit gives
        // in none of the cases, so the DONE case proves that the recorded finish was used.
        b.e.finishTime = jobfixture::kSubmit + 3270;
        char cell[64];
        getTimeLeft(cell, c.estimate, c.limit, b.get());
        EXPECT_STREQ(c.left, cell);
        getComPercentage(cell, c.estimate, c.limit, b.get());
        EXPECT_STREQ(c.percent, cell);
        getDoneTime(cell, c.estimate, c.limit, b.get());
        EXPECT_STREQ(c.finish, cell);
    }
}

// convertRunTime reads the run limit from slot 9 of rLimits. Positive values pass through
// unchanged, and any negative limit such as -5 is brought to the single value -1 that the cell
// functions take as no limit.
TEST_F(Table, RunTimesKeepTheirValueWhenTheLimitIsAbsolute) {
    JobBuilder b;
    b.e.submit.runtimeEstimation = 600;
    b.e.submit.rLimits[9] = 1200;
    int e = 0, l = 0;
    convertRunTime(b.get(), &e, &l);
    EXPECT_EQ(600, e);
    EXPECT_EQ(1200, l);
    b.e.submit.rLimits[9] = -5;
    convertRunTime(b.get(), &e, &l);
    EXPECT_EQ(-1, l);
}

// The extras depend on both the Wflag global and the parameter. CPU time of 3725.5 seconds prints
// as 001:02:05.50, a swap of -1 prints as 0, and SLOTS counts the entries of the host list. Times
// carry seconds in this form, which shows that the submit time is 10:05:30.
TEST_F(Table, WideFormWithItsExtras) {
    Wflag = 1;
    setParam(TVQP_TVQ_JLIST_DISPLAY_ENH, "Y");
    JobBuilder b;
    b.pidList({501, 502});
    b.e.submit.projectName = b.text("proj1");
    b.e.cpuFactor = 3725.5f; /* the record's CPU time */
    b.e.runUsage.mem = 2048;
    b.e.runUsage.swap = -1;
    b.e.startTime = jobfixture::kSubmit + 30;
    b.hosts({"h1", "h2"});
    EXPECT_EQ("JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME  PROJ_NAME "
              "CPU_USED MEM "
              "SWAP PIDS START_TIME FINISH_TIME SLOTS\n"
              "1234    alice   RUN   normal     hostA       h1:h2       sleep      12/21-10:05:30 proj1      "
              "001:02:05.50 2048   0      501,502 12/21-10:06:00 -  2\n",
              show(b, 0, 2));
}

// The forwarded view drops FROM_HOST and SUBMIT_TIME and puts the target cluster and the forward
// time at the end of the row.
TEST_F(Table, ForwardedAndPlannedRows) {
    JobBuilder f;
    f.e.dstCluster = f.text("east");
    f.e.fwdTime = jobfixture::kSubmit + 120;
    EXPECT_EQ("JOBID   USER    STAT  QUEUE      EXEC_HOST   JOB_NAME   CLUSTER   FORWARD_TIME\n"
              "1234    alice   RUN   normal     hostB       sleep      east      Dec 21 10:07\n",
              show(f, 0x40000));
}

TEST_F(Table, PlannedTimesShowADashWithoutAStart) {
    JobBuilder p;
    p.e.ext.futureAlloc.allocStartTime = 0;
    // A finish time is set on purpose: without a planned start both cells must show a dash, even
    // though the finish alone could be printed.
    p.e.ext.futureAlloc.allocFinishTime = jobfixture::kSubmit;
    std::string out = show(p, 0, 0, 0x1000);
    EXPECT_EQ("JOBID   USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   "
              "PLAN_START_TIME    "
              "PLAN_FINISH_TIME        \n"
              "1234    alice   RUN   normal     hostA       hostB       sleep      Dec 21 10:05   -          "
              "        "
              "-           \n",
              out);
}

// The task counters are read from the text of a job message. NTASKS is their sum, 3 + 2 + 1 + 0 =
// 6. A job without such a message prints nothing, not even the header.
TEST_F(Table, TaskSchedulerRowsOnlyForJobsWithTaskCounters) {
    JobBuilder none;
    EXPECT_EQ("", show(none, 0x20000000));
    JobBuilder ss;
    ss.message(0, "Tasks: PEND=3 RUN=2 DONE=1 EXIT=0");
    EXPECT_EQ("JOBID   OWNER    JOB_NAME   NTASKS PEND DONE  RUN EXIT\n"
              "1234    alice    sleep           6    3    1    2    0\n",
              show(ss, 0x20000000));
}

// Having no map-reduce message and having one without an ID are different cases: the first prints
// nothing at all, the second prints the header and a row that ends after the job name.
TEST_F(Table, MapReduceRows) {
    JobBuilder none;
    EXPECT_EQ("", show(none, 0, 0, 0x1));
    JobBuilder noId;
    noId.message(0, "MRJobs: nothing yet");
    std::string out = show(noId, 0, 0, 0x1);
    EXPECT_EQ(
        "JOBID   OWNER    JOB_NAME   MR_JOBID   TOTAL(M/R) PEND(M/R) RUN(M/R) FINISHED(M/R) PROGRESS(M/R)\n"
        "1234    alice    sleep     \n",
        out);
}

// Each ID= opens a new record. For job_1 the total is 1+2+3 maps and 4+1 reduces, hence 6/5. Later
// records get blanks in place of the job's own cells. MSGDONE ends the whole message, so job_3
// behind it gets no line.
TEST_F(Table, MapReduceRecordsOneLineEach) {
    JobBuilder mr;
    mr.message(0, "MRJobs: ID=job_1 MAPPEND=1 MAPRUN=2 MAPDONE=3 REDUCEPEND=4 REDUCEDONE=1 MAPPROGRESS=50% "
                  "REDUCEPROGRESS=10% ID=job_2 MAPDONE=5 MSGDONE=1 ID=job_3");
    std::string out = show(mr, 0, 0, 0x1);
    std::string lead = "1234    alice    sleep     ";
    EXPECT_EQ(lead + " job_1          6/5       1/4       2/0        3/1         50%/10%\n" +
                  std::string(lead.size(), ' ') +
                  " job_2          5/0       0/0       0/0        5/0          0%/0%\n",
              out.substr(out.find('\n') + 1));
}

// The counters are numbered 1 to 14 in message order, so a key stored in the wrong slot shows up
// as a wrong value. An unknown key and a word without an equals sign are skipped and the call
// still returns 0. Finished counts take in done, error and cancelled tasks: 7 + 8 + 9 for maps.
TEST(MapReduce, OneSegmentIntoItsRecord) {
    mrJobRecord rec;
    EXPECT_EQ(0, processOneMRExtMessage("ID=job_9 PEND=1 RUN=2 DONE=3 ERROR=4 MAPPEND=5 MAPRUN=6 MAPDONE=7 "
                                        "MAPERROR=8 MAPCANCEL=9 REDUCEPEND=10 REDUCERUN=11 REDUCEDONE=12 "
                                        "REDUCEERROR=13 REDUCECANCEL=14 MAPPROGRESS=75% REDUCEPROGRESS=5% "
                                        "OTHER=3 noequals",
                                        &rec));
    EXPECT_EQ("job_9", rec.id);
    for (int k = 0; k < MR_NCOUNTERS; k++)
        EXPECT_EQ(k + 1, rec.counter[k]) << k;
    EXPECT_EQ(75, rec.mapProgress);
    EXPECT_EQ(5, rec.reduceProgress);
    EXPECT_EQ(5 + 6 + 7 + 8 + 9, getTotalMap(&rec));
    EXPECT_EQ(10 + 11 + 12 + 13 + 14, getTotalReduce(&rec));
    EXPECT_EQ(7 + 8 + 9, getMapFinish(&rec));
    EXPECT_EQ(12 + 13 + 14, getReduceFinish(&rec));

    /* the end marker stops the segment, with or without a value */
    for (const char *text : {"ID=a MAPRUN=2 MSGDONE=1 MAPDONE=4", "ID=a MAPRUN=2 MSGDONE MAPDONE=4"}) {
        mrJobRecord done;
        // The -1 tells the caller to stop reading segments. What came before the marker stays in
        // the record, and MAPDONE after it is not stored.
        EXPECT_EQ(-1, processOneMRExtMessage(text, &done)) << text;
        EXPECT_EQ("a", done.id);
        EXPECT_EQ(2, done.counter[MR_MAPRUN]);
        EXPECT_EQ(0, done.counter[MR_MAPDONE]) << text;
    }
}

TEST(TextHelpers, TrimAndReplaceInPlace) {
    // These are arrays, not pointers to literals, because the helpers change the text in place.
    char both[] = " \t  two words \n";
    EXPECT_STREQ("two words", trim(both));
    char left[] = "  x ";
    EXPECT_STREQ("x ", ltrim(left));
    char right[] = "  x \t";
    EXPECT_STREQ("  x", rtrim(right));
    char blank[] = "   ";
    EXPECT_STREQ("", trim(blank));

    char text[] = "a:b:c";
    // The return value is the number of replacements. Since the buffer cannot grow, a replacement
    // of another length is refused with 0 and the text stays untouched.
    EXPECT_EQ(2, stringReplace(text, ":", "/"));
    EXPECT_STREQ("a/b/c", text);
    EXPECT_EQ(0, stringReplace(text, "/", "--")) << "lengths differ";
    EXPECT_STREQ("a/b/c", text);
}

// A system value, when not 0, wins over the computed one and is shown in parentheses; at
// 2147483648 it turns the cell into a dash. Computed values of 3e9 and -3e9 show as max and min. A
// running job shows its value just when the record names factors, and a finished one shows a dash
// even then.
TEST_F(Table, ApsCellRules) {
    struct Case {
        int status;
        float aps, sysAps;
        int factors;
        const char *cell;
    } cases[] = {
        {JOB_STAT_PEND, 12.5f, 0.0f, 0, "12.50       "}, {JOB_STAT_PEND, 3e9f, 0.0f, 0, "> max "},
        {JOB_STAT_PEND, -3e9f, 0.0f, 0, "< min "},       {JOB_STAT_PEND, 1.0f, 2147483648.0f, 0, " - "},
        {JOB_STAT_PEND, 1.0f, 7.25f, 0, "(7.25)"},       {JOB_STAT_RUN, 12.5f, 0.0f, 0, " - "},
        {JOB_STAT_RUN, 12.5f, 0.0f, 1, "12.50       "},  {JOB_STAT_DONE, 12.5f, 0.0f, 1, " - "},
    };
    for (const Case &c : cases) {
        JobBuilder b;
        b.status(c.status);
        b.e.aps = c.aps;
        b.e.auxFloat2 = c.sysAps;
        // Declared outside the if so that the array still exists when show() reads it through
        // auxNames.
        char *names[] = {b.text("fs")};
        if (c.factors) {
            b.e.numAuxNames = 1;
            b.e.auxNames = names;
        }
        b.e.auxText1 = b.text("FS=1");
        std::string row = withoutHeader(show(b, 0, 0, 0x800));
        // Just the first eight characters of the cell are compared, so longer texts are cut and
        // shorter ones padded to that width.
        std::string cell = std::string(c.cell).substr(0, 8);
        cell.resize(8, ' ');
        EXPECT_EQ("1234    " + cell, row.substr(0, 16)) << c.cell;
    }
}

TEST_F(Table, PendingReasonsThroughTheReasonTexts) {
    JobBuilder b;
    b.status(JOB_STAT_PEND);
    int codes[] = {24};
    b.e.pendReasonCodes = codes;
    b.e.numPendReasons = 1;
    std::string out = show(b, 0x4);
    EXPECT_EQ(std::string(kHeader) +
                  "1234    alice   PEND  normal     hostA                   sleep      Dec 21 10:05\n" +
                  " Waiting for the next time event;\n Next time event <none>\n",
              out);
}

TEST_F(Table, SuspendingReasonsUnderSuspendedJobs) {
    struct {
        int status, reasons, sub;
        const char *detail;
        std::string line;
    } cases[] = {
        {JOB_STAT_USUSP, 0x2, 0, nullptr, " Job was suspended by user;\n"},
        {JOB_STAT_SSUSP, 0x80, 0, "77", " Job was preempted by a higher priority job <77>;\n"},
        {JOB_STAT_SSUSP, 0x40, 9, nullptr, " Host load exceeded threshold:  Available swap space (swp)\n"},
    };
    // With tq_info answering null, all the expected texts, the swap space one included, must come
    // out without any data from that call.
    jlistOps.tq_info = []() -> struct tqInfo * {
        return nullptr;
    };
    for (const auto &c : cases) {
        JobBuilder b;
        b.status(c.status);
        b.e.suspReasons = c.reasons;
        b.e.suspSubReasons = c.sub;
        b.e.detailReason = c.detail ? b.text(c.detail) : nullptr;
        std::string out = withoutHeader(show(b, 0x8));
        size_t rowEnd = out.find('\n');
        // Without this stop a missing newline would make rowEnd + 1 wrap to 0 and compare the
        // whole output instead of the reason line.
        ASSERT_NE(std::string::npos, rowEnd) << out;
        EXPECT_EQ(c.line, out.substr(rowEnd + 1)) << c.line;
    }
}

// Setting either flag brings the header back for one call: the second show() after
// startShowEligibleJob prints a bare row again, though the test sets nothing in between.
TEST_F(Table, SectionsOfEligibleAndIneligibleJobsStartWithAHeader) {
    JobBuilder b;
    std::string out = show(b);
    startShowEligibleJob = 1;
    out += show(b);
    out += show(b);
    startShowIneligibleJob = 1;
    out += show(b);
    std::string row = "1234    alice   RUN   normal     hostA       hostB       sleep      Dec 21 10:05\n";
    EXPECT_EQ(std::string(kHeader) + row + kHeader + row + row + kHeader + row, out);
}

// The part from the @ on is left out of both host cells. The record must still hold the full name
// after the call, which the last two checks verify. For submission_host@west the @ lies at
// position 15, past the eleven characters the cell shows, so the normal cut decides the text.
TEST_F(Table, GridBrokerHostsLoseTheirClusterInTheCellOnly) {
    isServGridBroker = 1;
    struct Case {
        int status;
        const char *fromHost;
        const char *row;
    } cases[] = {
        {JOB_STAT_RUN, "sub@west",
         "1234    alice   RUN   normal     sub         h1          sleep      Dec 21 10:05\n"},
        {JOB_STAT_PEND, "sub@west",
         "1234    alice   PEND  normal     sub                     sleep      Dec 21 10:05\n"},
        /* the cut falls beyond the cell */
        {JOB_STAT_PEND, "submission_host@west",
         "1234    alice   PEND  normal     submission_             sleep      Dec 21 10:05\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        JobBuilder b;
        b.hosts({"h1@west"}).status(c.status);
        b.e.fromHost = b.text(c.fromHost);
        EXPECT_EQ(c.row, withoutHeader(show(b)));
        EXPECT_STREQ("h1@west", b.e.exHosts[0]);
        EXPECT_STREQ(c.fromHost, b.e.fromHost);
    }
}

// The record is given hosts although the job is pending, so the blank cell must come from the
// status. It has to hold for the plain and the counted list, and no continuation line for h2 may
// follow.
TEST_F(Table, PendingRowsShowNoHostsWhateverTheRecordHolds) {
    for (const char *shortList : {"0", "1"}) {
        SCOPED_TRACE(shortList);
        setParam(TVQP_TVQ_SHORT_HOSTLIST, shortList);
        for (int status : {JOB_STAT_PEND, JOB_STAT_PSUSP}) {
            JobBuilder b;
            b.hosts({"h1", "h1", "h2"}).status(status);
            std::string row = withoutHeader(show(b));
            EXPECT_EQ(std::string(status == JOB_STAT_PEND ? "PEND " : "PSUSP") +
                          " normal     hostA                   sleep      Dec 21 10:05\n",
                      row.substr(16));
        }
    }
}

// The order of the cases would expose a time text carried over from the row before. kSubmit is
// 10:05:30, so 40 seconds more already moves the minute to 10:06, and eleven days more reach Jan
// 1, where the day is padded to two places.
TEST_F(Table, EachRowShowsItsOwnSubmitTime) {
    /* rows of the same second in a row, a later one, and the first again */
    struct Case {
        time_t submitted;
        const char *cell, *hourLater;
    } cases[] = {
        {jobfixture::kSubmit, "Dec 21 10:05", "Dec 21 11:05"},
        {jobfixture::kSubmit, "Dec 21 10:05", "Dec 21 11:05"},
        {jobfixture::kSubmit + 40, "Dec 21 10:06", "Dec 21 11:06"},
        {jobfixture::kSubmit + 40, "Dec 21 10:06", "Dec 21 11:06"},
        {jobfixture::kSubmit, "Dec 21 10:05", "Dec 21 11:05"},
        {jobfixture::kSubmit + 86400 * 11, "Jan  1 10:05", "Jan  1 11:05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        JobBuilder b;
        b.e.submitTime = c.submitted;
        EXPECT_EQ(std::string(c.cell) + "\n", withoutHeader(show(b)).substr(68));
    }
    /* -plan shows the planned start beside it, through the same text */
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        JobBuilder b;
        b.e.submitTime = c.submitted;
        b.e.ext.futureAlloc.allocStartTime = c.submitted + 3600;
        std::string planned = withoutHeader(show(b, 0, 0, 0x1000));
        // The 26 characters are two 12-character times with two spaces between them. Each must
        // keep its own text although both are formatted for the same row.
        EXPECT_EQ(std::string(c.cell) + "  " + c.hourLater, planned.substr(68, 26));
    }
}

TEST_F(Table, NoHeaderLeavesTheRowsAlone) {
    noheader = 1;
    JobBuilder b;
    EXPECT_EQ("1234    alice   RUN   normal     hostA       hostB       sleep      Dec 21 10:05\n", show(b));
}

// A number too long for its cell keeps its leading digits and ends in a star, 123456 in four
// places becoming 123*; job IDs are cut at the other end. A negative number, a width of 0 and a
// width of 80 all give an empty text, the last one although the buffer here would hold it.
TEST(NumberCells, CutAndAligned) {
    struct Case {
        int n, width, right;
        const char *out;
    } cases[] = {{42, 5, 1, "   42"}, {42, 5, 0, "42   "}, {123456, 4, 1, "123*"},
                 {-1, 4, 1, ""},      {5, 0, 1, ""},       {5, 80, 1, ""}};
    for (const Case &c : cases) {
        char out[128];
        truncateNum(c.n, c.width, out, c.right);
        EXPECT_STREQ(c.out, out) << c.n << " " << c.width;
    }
}

} // namespace
