/* Custom columns of job records through the engine and the job field table. */
#include <gtest/gtest.h>

#include <json-c/json.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.init.h"
#include "cmd/jlist/jlist.display.h"
#include "tests/cmd/jobfixture.h"
#include "tests/standins/testutil.h"

using jobfixture::JobBuilder;

namespace {

// Runs custom job columns from format string to printed row. parse turns a format into recs and
// its count n, and rows prints jobs with those two and returns what reached standard output, so
// parse has to come first. recs holds FLEX_MAX_COLUMNS entries because parseFormatString is given
// no size to stop at. The time zone is pinned to UTC so that the expected submit times do not
// depend on the machine.
struct Columns : ::testing::Test {
    std::vector<colFmt> recs = std::vector<colFmt>(FLEX_MAX_COLUMNS);
    int n = 0;
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_EQ(0, init_flexibleoutput(column, JOB_FIELD_COUNT));
    }
    void parse(const char *fmt, int noheader = 0) {
        ASSERT_GT(n = parseFormatString(fmt, noheader, recs.data()), 0);
    }
    std::string rows(std::initializer_list<const JobBuilder *> jobs) {
        tqtest::FdCapture out(1);
        for (const JobBuilder *b : jobs)
            display_flexibleOutput(b->get(), recs.data(), n);
        return out.stop();
    }
};

TEST_F(Columns, RowsOfTheAskedColumns) {
    JobBuilder run;
    run.id(77, 3).name("arr[1-5]").hosts({"h1", "h1", "h2"});
    JobBuilder pend;
    pend.id(78).status(JOB_STAT_PEND).name("").hosts({});
    // A number after the colon sets the width, a bare colon leaves it to the column, and a minus
    // aligns right. So name:6 cuts the heading JOB_NAME to JOB_NA, and nexec_host:- puts the 2 at
    // the right edge.
    parse("id:5 user stat: queue: name:6 exec_host: nexec_host:- submit_time delimiter='|'");
    EXPECT_EQ("JOBID|USER|STAT |QUEUE     |JOB_NA|EXEC_HOST  |NEXEC_HOST|SUBMIT_TIME\n"
              "77   |alice|RUN  |normal    |arr[3]|h1:h1:h2   |         2|Dec 21 10:05\n"
              "78   |alice|PEND |normal    |  -   |     -     |    -     |Dec 21 10:05\n",
              rows({&run, &pend}));
}

TEST_F(Columns, LongNamesKeepTheirEndAndARepeatedColumnShowsTheSame) {
    JobBuilder b;
    b.id(5, 12).name("averyverylongname[1-20]");
    // Width 8 keeps the last seven characters behind a star: averyverylongname[12] becomes
    // *ame[12]. The long id is 12 * 2^32 + 5 = 51539607557.
    parse("name:8 job_name jobindex longjobid", 1);
    EXPECT_EQ("*ame[12] averyverylongname[12] 12 51539607557\n", rows({&b}));
    EXPECT_STREQ("averyverylongname[1-20]", b.e.submit.jobName);
}

TEST_F(Columns, ShortHostListInTheExecHostColumn) {
    // Static because the parameter table still holds the pointer when the body has ended.
    static char one[] = "1";
    tvqParams[TVQP_TVQ_SHORT_HOSTLIST].paramValue = one;
    JobBuilder b;
    b.hosts({"h1", "h1", "h2"});
    parse("exec_host first_host nexec_host slots", 1);
    EXPECT_EQ("2*h1:1*h2 h1 2 3\n", rows({&b}));
    /* all slots on one host: the count alone, as in alloc_slot */
    JobBuilder single;
    single.hosts({"h1", "h1", "h1"});
    EXPECT_EQ("3*h1 h1 1 3\n", rows({&single}));
}

TEST_F(Columns, TextsShowADashOnlyWhereTheirColumnSaysSo) {
    JobBuilder b;
    b.e.containerImage = b.text("img:1");
    parse("image ctxuser xsend k8s project", 1);
    EXPECT_EQ("img:1 - - - -\n", rows({&b}));
}

TEST_F(Columns, RunTimeColumnsShareTheTableCells) {
    JobBuilder run;
    run.e.runTime = 50;
    run.e.submit.runtimeEstimation = 100;
    JobBuilder pend;
    pend.status(JOB_STAT_PEND);
    // A negative run time prints as 0 second(s), not as -4.
    pend.e.runTime = -4;
    parse("time_left %complete run_time delimiter='|'", 1);
    EXPECT_EQ("0:0 E|50.00% E|50 second(s)\n-|-|0 second(s)\n", rows({&run, &pend}));
}

TEST_F(Columns, JsonRecordsUseTheCanonicalNames) {
    JobBuilder b;
    b.id(9).hosts({});
    parse("id name user queue exec_host");
    json_object *obj = displayJobsWithJson(b.get(), recs.data(), n);
    ASSERT_NE(nullptr, obj);
    EXPECT_STREQ(
        "{\"JOBID\":\"9\",\"JOB_NAME\":\"sleep\",\"USER\":\"alice\",\"QUEUE\":\"normal\",\"EXEC_HOST\":\"\"}",
        json_object_to_json_string_ext(obj, JSON_C_TO_STRING_PLAIN));
    // The compared string belongs to the object, so the release has to come after the check.
    json_object_put(obj);
}

TEST_F(Columns, AJobWithoutPendingReasonsShowsNoneAndTheRowGoesOn) {
    JobBuilder b;
    parse("id pend_reason user", 1);
    // Capturing starts after parse, so the empty text checked below speaks for the row alone.
    tqtest::FdCapture err(2);
    EXPECT_EQ("1234 - alice\n", rows({&b}));
    EXPECT_EQ("", err.stop());
}

} // namespace
