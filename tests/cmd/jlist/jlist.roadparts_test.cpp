/* The record-road pieces: format preparation, old masters, -pei headings. */
#include <gtest/gtest.h>

#include <json-c/json.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.init.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/jlist.roadparts.h"
#include "tests/cmd/jobfixture.h"
#include "tests/standins/testutil.h"

using jobfixture::JobBuilder;

namespace {

// Tests the helper steps shared by the record roads: turning a format text into columns and
// requested fields, dealing with a master that knows fewer fields, handing a record to its
// printer, and placing the -pei headings. jlistPrepareFormat fills recs and flags, and the later
// steps work from these, so tests call it first. Steps that end the command run in a child
// process, where status and message are checked. The column table is initialised in SetUp because
// formats are resolved against it.
struct Roads : ::testing::Test {
    std::vector<colFmt> recs = std::vector<colFmt>(FLEX_MAX_COLUMNS);
    int flags[FLEX_NFIELDS] = {0};
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_EQ(0, init_flexibleoutput(column, JOB_FIELD_COUNT));
    }
    // Collects the field numbers whose flag is set, so a test can compare the whole request at
    // once and notice extra fields as well as missing ones.
    std::set<int> asked() const {
        std::set<int> s;
        for (int f = 0; f < FLEX_NFIELDS; f++) {
            if (flags[f]) s.insert(f);
        }
        return s;
    }
};

// The return value counts the two columns named, but seven fields are requested. Field 100 is
// max_mem; the others include fields needed whatever the format says.
TEST_F(Roads, AFormatAlwaysAsksTheJobIdAndSourceFields) {
    jlistFormatAsks asks;
    EXPECT_EQ(2, jlistPrepareFormat("max_mem user", 0, recs.data(), flags, &asks));
    EXPECT_EQ((std::set<int>{0, 1, 2, 7, 8, 17, 100}), asked());
    EXPECT_EQ(0, asks.energy);
    EXPECT_EQ(0, asks.pendReasonField);

    // A fresh array, since the flags set by the first format would otherwise mix with this one.
    int more[FLEX_NFIELDS] = {0};
    EXPECT_EQ(3, jlistPrepareFormat("kirnio energy pend_reason", 1, recs.data(), more, &asks));
    EXPECT_EQ(1, asks.energy);
    EXPECT_EQ(1, asks.kirnio);
    EXPECT_EQ(1, asks.pendReasonField);
}

// Both refusals exit with 255. The second format is valid, so there the unit parameter alone
// causes the exit.
TEST_F(Roads, ARefusedUnitOrFormatEndsTheCommand) {
    EXPECT_EXIT(jlistPrepareFormat("nosuch", 0, recs.data(), flags, nullptr), ::testing::ExitedWithCode(255),
                "<nosuch> in the format string is not a valid field name");
    static char bad[] = "mb";
    tvqParams[TVQP_TVQ_UNIT_FOR_JOBS_DISPLAY].paramValue = bad;
    EXPECT_EXIT(
        jlistPrepareFormat("jobid", 0, recs.data(), flags, nullptr), ::testing::ExitedWithCode(255),
        "^The specified unit of the <TVQ_UNIT_FOR_JOBS_DISPLAY> parameter is incorrect\\. You can use the "
        "following units: KB \\(or K\\), MB \\(or M\\), GB \\(or G\\), TB \\(or T\\), PB \\(or P\\), EB "
        "\\(or E\\), ZB \\(or Z\\), S\\.\n$");
}

// The first argument is how many fields the master serves, counted from 0. With 101 it reaches
// field 100, max_mem; with 100 it stops at 99 and the request cannot be met. A third argument of 1
// then ends the command, while 0 starts it again.
TEST_F(Roads, OldMastersAreRefusedOrAskedAgainInTheOlderNumbering) {
    ASSERT_EQ(2, jlistPrepareFormat("jobid max_mem", 0, recs.data(), flags, nullptr));
    char *none[] = {nullptr};
    EXPECT_EXIT(jlistCheckOldMaster(0, flags, 0, none), ::testing::ExitedWithCode(255),
                "^The master host is using an old version of TAV that does not support customized jlist "
                "output\\.\n$");
    jlistCheckOldMaster(108, flags, 0, none); /* serves everything */
    jlistCheckOldMaster(101, flags, 0, none); /* serves field 100 */
    EXPECT_EXIT(jlistCheckOldMaster(100, flags, 1, none), ::testing::ExitedWithCode(255),
                "^The master host is using an old version of TAV that does not support the requested fields: "
                "max_mem\\.\n$");
    /* The second run is this test program (whatever argv[0] says), here
     * made to run only the probe below, which shows the flag it inherited. */
    char name[] = "no-such-program-anywhere", filter[] = "--gtest_filter=ReexecProbe.ShowsTheFlag";
    // The name is useless on purpose; what matters is that the filter argument reaches the second
    // run.
    char *again[] = {name, filter, nullptr};
    EXPECT_EXIT(
        {
            setenv("JLIST_TEST_REEXEC_PROBE", "1", 1);
            jlistCheckOldMaster(100, flags, 0, again);
        },
        ::testing::ExitedWithCode(3), "again:y\n");
    // With an empty argument list the program cannot be started again, and the failure is reported
    // instead of going on with a request the master cannot serve.
    char *broken[] = {nullptr};
    EXPECT_EXIT(jlistCheckOldMaster(100, flags, 0, broken), ::testing::ExitedWithCode(255),
                "^execvp\\(\\) failed due to Invalid argument\\.\n$");
}

// One record goes through the three outputs in turn: the default table without a format, a JSON
// object added to the caller's array, and plain rows. The JSON values are strings, the job id
// included, and that form prints no heading.
TEST_F(Roads, ColumnRecordsGoToTheirPrinter) {
    JobBuilder b;
    jlistColumnPrint table = {0, 0, 0, nullptr, 0, 0, nullptr};
    tqtest::FdCapture out(1);
    EXPECT_EQ(1, jlistPrintColumnRecord(b.get(), &table));
    std::string text = out.stop();
    EXPECT_NE(std::string::npos, text.find("1234    alice   RUN   normal"));

    int n = jlistPrepareFormat("id user", 0, recs.data(), flags, nullptr);
    json_object *array = json_object_new_array();
    jlistColumnPrint json = {0, 0, 0, recs.data(), n, 1, array};
    EXPECT_EQ(1, jlistPrintColumnRecord(b.get(), &json));
    EXPECT_STREQ("[{\"JOBID\":\"1234\",\"USER\":\"alice\"}]",
                 json_object_to_json_string_ext(array, JSON_C_TO_STRING_PLAIN));
    // The array belongs to the test, and releasing it releases the objects added to it.
    json_object_put(array);

    jlistColumnPrint rows = {0, 0, 0, recs.data(), n, 0, nullptr};
    tqtest::FdCapture out2(1);
    jlistPrintColumnRecord(b.get(), &rows);
    EXPECT_EQ("JOBID USER\n1234 alice\n", out2.stop());
}

std::vector<unsigned> notices;
// Takes the place of the notice callback. It writes its argument to stdout, so the expected text
// also fixes where between the headings the notice comes. 0x2 stands under an empty eligible
// section, 0x4 under an empty ineligible one.
void recordNotice(unsigned options2) {
    notices.push_back(options2);
    printf("<notice %#x>\n", options2);
}

// The pendState of a record chooses its section: -1 is not pending, 0 eligible, above 0
// ineligible. For the single counter 2 the eligible heading comes first with its notice, then the
// ineligible heading and the record.
TEST_F(Roads, PeiHeadingsSplitTheListing) {
    struct Case {
        const char *what;
        std::vector<int> counters;
        const char *out;
    } cases[] = {
        {"eligible then ineligible",
         {0, 0, 3},
         "Jobs eligible for scheduling:\n#\n#\n\nJobs ineligible for scheduling:\n#\n"},
        {"only ineligible",
         {2},
         "Jobs eligible for scheduling:\n<notice 0x2>\n\nJobs ineligible for scheduling:\n#\n"},
        {"not pending then ineligible",
         {-1, 1},
         "Jobs not pending:\n#\n\nJobs eligible for scheduling:\n<notice 0x2>\n\nJobs ineligible for "
         "scheduling:\n#\n"},
        {"only eligible",
         {0},
         "Jobs eligible for scheduling:\n#\n\nJobs ineligible for scheduling:\n<notice 0x4>\n"},
        {"nothing",
         {},
         "\nJobs eligible for scheduling:\n<notice 0x2>\n\nJobs ineligible for scheduling:\n<notice 0x4>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        jlistPei pei = {0, 0, 0, recordNotice};
        tqtest::FdCapture out(1);
        int shown = 0;
        for (int counter : c.counters) {
            JobBuilder b;
            b.e.pendState = counter;
            // Called before a record is printed, with the number shown so far, since a heading has
            // to stand above the first record of its section. The "#" below takes the place of the
            // record.
            jlistPeiBefore(&pei, b.get(), shown, 0);
            puts("#");
            shown++;
        }
        // Adds the sections that no record opened. After a lone eligible job that is the
        // ineligible heading with notice 0x4; after no records at all it is both.
        jlistPeiAfter(&pei, 0);
        EXPECT_EQ(c.out, out.stop());
    }
}

} // namespace

/* Run only by the re-execution above: reports the flag the second run got. */
TEST(ReexecProbe, ShowsTheFlag) {
    // The variable is set just in the child that re-executes, so an ordinary run of the whole
    // program skips this test instead of ending at the exit below.
    if (!getenv("JLIST_TEST_REEXEC_PROBE")) GTEST_SKIP() << "only run by a re-execution";
    const char *flag = getenv("TAV_INTERNAL_JLIST_O_FIELD_NORLIMITS64");
    // Written to stderr because that is the stream EXPECT_EXIT compares.
    fprintf(stderr, "again:%s\n", flag ? flag : "");
    // Status 3 shows that this probe was reached, as a normal end of the test program would give 0
    // or 1.
    _exit(3);
}
