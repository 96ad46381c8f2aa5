/* The job field table: names, widths and the record fields each column asks. */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.init.h"
#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/jlist.h"
#include "tests/standins/testutil.h"

namespace {

std::set<int> askedBy(const char *format) {
    std::vector<colFmt> recs(FLEX_MAX_COLUMNS);
    int n = parseFormatString(format, 0, recs.data());
    EXPECT_GT(n, 0) << format;
    int flags[FLEX_NFIELDS] = {0};
    for (int i = 0; i < n; i++)
        recs[i].row->setFields(flags, i);
    std::set<int> s;
    for (int f = 0; f < FLEX_NFIELDS; f++) {
        if (flags[f]) s.insert(f);
    }
    return s;
}

struct Fields : ::testing::Test {
    void SetUp() override { ASSERT_EQ(0, init_flexibleoutput(column, JOB_FIELD_COUNT)); }
};

TEST_F(Fields, EveryFieldNumberHasOneRow) {
    std::set<int> ids;
    for (const struct column &row : column)
        ids.insert(row.id);
    EXPECT_EQ(116u, ids.size());
    EXPECT_EQ(0, *ids.begin());
    EXPECT_EQ(115, *ids.rbegin());
    EXPECT_EQ(nullptr, jobFieldRow(116));
}

TEST_F(Fields, NamesSelectTheirRowWithItsWidth) {
    struct Case {
        const char *name;
        int id, width;
    } cases[] = {
        {"jobid", 0, 7},
        {"ID", 0, 7},
        {"stat", 1, 5},
        {"name", 4, 10},
        {"description", 5, 17},
        {"proj", 6, 11},
        {"project", 6, 11},
        {"sla", 8, 13},
        {"resize_cmd", 16, 27},
        {"exit_reason", 19, 50},
        {"nexec_host", 23, 10},
        {"estart_time", 26, 20},
        {"sterminate_time", 28, 24},
        {"%complete", 31, 11},
        {"warn_time", 33, 19},
        {"except_stat", 37, 16},
        {"immed_orph_term", 63, 21},
        {"esstart_time", 67, 24},
        {"rtlimit", 71, 12},
        {"pendstate", 72, 9},
        {"pend_reason", 75, 60},
        {"saap", 80, 50},
        {"cresreq", 81, 20},
        {"srcjobid", 83, 8},
        {"ertime", 86, 20},
        {"hrusage", 92, 50},
        {"srcluster", 93, 15},
        {"rsvid", 94, 40},
        {"xsend", 95, 20},
        {"kirnio", 97, 50},
        {"j_excl", 100, 15},
        {"gmode", 101, 20},
        {"galloc", 103, 30},
        {"longjobid", 105, 30},
        {"pstart_time", 107, 24},
        {"image", 108, 20},
        {"resume_issue_host", 114, 50},
        {"cont_name", 115, 20},
    };
    std::vector<colFmt> recs(FLEX_MAX_COLUMNS);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string token = std::string(c.name) + ":";
        ASSERT_EQ(1, parseFormatString(token.c_str(), 0, recs.data()));
        EXPECT_EQ(c.id, recs[0].row->id);
        EXPECT_EQ(c.width, recs[0].width);
    }
}

TEST_F(Fields, JobIdDisplayLengthWidensTheJobIdRow) {
    struct {
        const char *value; /* null: unset */
        int width;
    } cases[] = {
        {nullptr, 7}, {"12", 12},  {"1", 1},  {"4096", 4096}, {"", 7},
        {"0", 7},     {"4097", 7}, {"-3", 7}, {"9x", 7},
    };
    struct column *idRow = jobFieldRow(0);
    ASSERT_NE(nullptr, idRow);
    std::vector<colFmt> recs(FLEX_MAX_COLUMNS);
    for (auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        std::string keep = c.value ? c.value : "";
        tvqParams[TVQP_TVQ_JOBID_DISP_LENGTH].paramValue = c.value ? &keep[0] : nullptr;
        idRow->width = 7;
        jlistApplyJobIdWidth(column, JOB_FIELD_COUNT);
        ASSERT_EQ(1, parseFormatString("jobid:", 0, recs.data()));
        EXPECT_EQ(c.width, recs[0].width);
        /* no other row moves */
        EXPECT_EQ(5, jobFieldRow(1)->width);
    }
    tvqParams[TVQP_TVQ_JOBID_DISP_LENGTH].paramValue = nullptr;
    idRow->width = 7;
}

TEST_F(Fields, OnlyTheNineSizeColumnsTakeAUnit) {
    const std::set<std::string> unitRows = {"mem",       "max_mem",   "avg_mem",    "memlimit", "swap",
                                            "swaplimit", "corelimit", "stacklimit", "hrusage"};
    std::vector<colFmt> recs(FLEX_MAX_COLUMNS);
    for (const struct column &row : column) {
        for (int j = 0; j < FLEX_MAX_NAMES && row.names[j]; j++) {
            std::string token = std::string(row.names[j]) + "::K";
            tqtest::FdCapture err(2);
            int r = parseFormatString(token.c_str(), 0, recs.data());
            err.stop();
            EXPECT_EQ(unitRows.count(row.names[j]) ? 1 : -1, r) << token;
        }
    }
}

TEST_F(Fields, ColumnsAskTheirFieldsInBothNumberings) {
    struct Case {
        const char *format;
        std::set<int> current, older;
    } cases[] = {
        {"max_mem", {1, 17, 100}, {1, 17, 40}},
        {"avg_mem", {1, 17, 99}, {1, 14, 17}},
        {"memlimit", {55, 98}, {55}},
        {"filelimit", {1, 55, 98}, {1, 55}},
        {"time_left", {1, 4, 5, 32, 55, 56, 57, 98}, {1, 4, 5, 32, 55, 56, 57}},
        {"%complete", {1, 4, 5, 32, 55, 56, 57, 98}, {1, 4, 5, 32, 55, 56, 57}},
        {"finish_time", {1, 4, 5, 22, 32, 55, 56, 57, 62, 98}, {1, 4, 5, 22, 32, 55, 56, 57, 62}},
        {"rtlimit", {1, 4, 5, 32, 55, 90, 98}, {1, 4, 5, 32, 55, 90}},
        {"energy",
         {1, 4, 5, 6, 10, 11, 16, 21, 22, 32, 39, 44, 55, 56, 57, 62, 74, 98},
         {1, 4, 5, 6, 10, 11, 16, 21, 22, 32, 39, 44, 55, 56, 57, 62, 74}},
        {"stat", {1, 6, 10, 16, 39}, {1, 6, 10, 16, 39}},
        {"exec_host", {1, 4, 5, 6, 10, 11, 16, 39}, {1, 4, 5, 6, 10, 11, 16, 39}},
        {"hrusage", {1, 4, 5, 6, 10, 11, 16, 33, 39, 91}, {1, 4, 5, 6, 10, 11, 16, 33, 39, 91}},
        {"suspend_issue_host", {95}, {95}},
        {"ask_hosts cont_name", {101, 102, 107}, {101, 102, 107}},
        {"input_file sub_cwd", {18, 35, 44, 45, 63, 67}, {18, 35, 44, 45, 63, 67}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.current, askedBy(c.format));
        {
            tqtest::EnvGuard older("TAV_INTERNAL_JLIST_O_FIELD_NORLIMITS64", "");
            EXPECT_EQ(c.older, askedBy(c.format));
        }
        EXPECT_EQ(c.current, askedBy(c.format));
    }
}

TEST_F(Fields, GpuColumnsNeedTheExtendedSyntax) {
    static char extendMixed[] = "ExTeNd";
    tvqParams[TVQP_TVQ_GPU_NEW_SYNTAX].paramValue = nullptr;
    EXPECT_EQ((std::set<int>{94, 97}), askedBy("j_exclusive gmode"));
    tvqParams[TVQP_TVQ_GPU_NEW_SYNTAX].paramValue = extendMixed;
    EXPECT_EQ((std::set<int>{94}), askedBy("gpu_num galloc"));
    static char other[] = "yes";
    tvqParams[TVQP_TVQ_GPU_NEW_SYNTAX].paramValue = other;
    EXPECT_EXIT(
        askedBy("gpu_num"), ::testing::ExitedWithCode(255),
        "^jlist: You can use the -o option with gpu_num only when the TVQ_GPU_NEW_SYNTAX parameter is "
        "extend.\n$");
    EXPECT_EXIT(askedBy("j_excl"), ::testing::ExitedWithCode(255), "with j_exclusive only");
}

TEST_F(Fields, ColumnsBeyondAnOldMastersFieldsAreNamed) {
    std::vector<colFmt> recs(FLEX_MAX_COLUMNS);
    ASSERT_EQ(4, parseFormatString("jobid MAX_MEM user max_mem:5", 0, recs.data()));
    char *text = getUnsuptKeyword(100);
    EXPECT_STREQ("MAX_MEM max_mem", text);
    free(text);
}

} // namespace
