/* The road choice of the listing command: which selections the column query
 * can serve and which need whole records. */
#include <gtest/gtest.h>

#include "cmd/jlist/jlist.h"

namespace {

// Feeds tables of option words and settings to jlistChooseRoad and checks the road it picks. The
// function takes a jlistRoadInput and returns a jlistRoad with the choice, the listing kind and
// two option words, the plain and the widened one. The first test covers the choice itself, the
// other two the cases in which the kind or the widened word changes. This word is the selection
// most rows start from.
const unsigned int base = JL_OPT_INITIAL | JL_OPT_UNFINISHED;

// One command line as the chooser sees it, with the expected choice last. A cpuFactor of -1 means
// that none was given, and hv is the text of the setting that hides virtual machine names, or
// null.
struct Case {
    const char *what;
    unsigned int options, options2;
    const char *format;
    float cpuFactor;
    int kind, wflag, data;
    const char *hv;
    int useJobQuery;
};

} // namespace

TEST(JlistRoad, ColumnQueryOnlyWhenItCanServeTheOutput) {
    // Many rows pass a format on purpose: it shows that the option alone forces whole records. The
    // pending row appears with and without a format because there the format decides, and the
    // empty string counts as none. The wide kind by itself stays on the column query; wflag is
    // what turns it away.
    const Case cases[] = {
        {"default table", base, 0, nullptr, -1.0f, 0, 0, 0, nullptr, 1},
        {"custom columns", base, 0, "id user", -1.0f, 0, 0, 0, nullptr, 1},
        {"empty format is no format", JL_OPT_INITIAL | JL_OPT_PEND, 0, "", -1.0f, 0, 0, 0, nullptr, 0},
        {"wide table", base, 0, nullptr, -1.0f, 2, 0, 0, nullptr, 1},
        {"-W", base, 0, nullptr, -1.0f, 2, 1, 0, nullptr, 0},
        {"-ss", base | JL_OPT_SS, 0, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-A", base | JL_OPT_R | JL_OPT_ARRAY, 0, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-R", base | JL_OPT_R, 0, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-aps", base | JL_OPT_APS, 0, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-WL", JL_OPT_INITIAL | JL_OPT_WL, 0, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-WF", JL_OPT_INITIAL | JL_OPT_WF, 0, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-WP", JL_OPT_INITIAL | JL_OPT_WP, 0, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-mr", base, JL_OPT2_MR, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-prio", base, JL_OPT2_PRIO, "id", -1.0f, 0, 0, 0, nullptr, 0},
        {"-p without format", JL_OPT_INITIAL | JL_OPT_PEND, 0, nullptr, -1.0f, 0, 0, 0, nullptr, 0},
        {"-p with format", JL_OPT_INITIAL | JL_OPT_PEND, 0, "id", -1.0f, 0, 0, 0, nullptr, 1},
        {"-s without format", JL_OPT_INITIAL | JL_OPT_SUSP, 0, nullptr, -1.0f, 0, 0, 0, nullptr, 0},
        {"-x without format", base | JL_OPT_EXCEPT, 0, nullptr, -1.0f, 0, 0, 0, nullptr, 0},
        {"-fwd without format", base | JL_OPT_FWD, 0, nullptr, -1.0f, 0, 0, 0, nullptr, 0},
        {"-r without format", JL_OPT_INITIAL | JL_OPT_RUN, 0, nullptr, -1.0f, 0, 0, 0, nullptr, 1},
        {"-N with format", JL_OPT_ALWAYS | JL_OPT_DONE, 0, "id", 2.5f, 0, 0, 0, nullptr, 1},
        {"-l", JL_OPT_ALWAYS | JL_OPT_LONG, 0, nullptr, -1.0f, 1, 0, 0, nullptr, 0},
        {"-data", base, 0, nullptr, -1.0f, 0, 0, 1, nullptr, 0},
        {"hidden VM names", base, 0, "id", -1.0f, 0, 0, 0, "Y", 0},
        {"VM names shown", base, 0, "id", -1.0f, 0, 0, 0, "n", 1},
        {"-json, -ignorebadjobid, -hms, -rusage", base,
         JL_OPT2_JSON | JL_OPT2_IGNOREBADID | JL_OPT2_HMS | JL_OPT2_RUSAGE, "id", -1.0f, 0, 0, 0, nullptr, 1},
    };
    for (const Case &c : cases) {
        jlistRoadInput in{c.options, c.options2, c.format, c.cpuFactor, c.kind, c.wflag, c.data, c.hv};
        jlistRoad r = jlistChooseRoad(&in);
        EXPECT_EQ(r.useJobQuery, c.useJobQuery) << c.what;
        // Depends on the first letter of the setting alone, y or Y, and not on the road chosen.
        EXPECT_EQ(r.widenedInUse, c.hv && (*c.hv == 'y' || *c.hv == 'Y')) << c.what;
    }
}

// A factor of 2.5 with no format adds the long bit and the long kind, which needs whole records.
// With a format, as in the "-N with format" row above, the column query is kept.
TEST(JlistRoad, CpuFactorWithoutFormatTurnsTheListingLong) {
    jlistRoadInput in{JL_OPT_ALWAYS | JL_OPT_DONE, 0, nullptr, 2.5f, JL_KIND_DEFAULT, 0, 0, nullptr};
    jlistRoad r = jlistChooseRoad(&in);
    EXPECT_EQ(r.useJobQuery, 0);
    EXPECT_EQ(r.kind, JL_KIND_LONG);
    EXPECT_EQ(r.options, JL_OPT_ALWAYS | JL_OPT_DONE | JL_OPT_LONG);
    /* the input is left alone */
    EXPECT_EQ(in.kind, JL_KIND_DEFAULT);
}

// Where pending jobs are selected the running bit is added to the widened word. A selection
// without the pending bit comes back unchanged.
TEST(JlistRoad, HiddenVirtualMachinesWidenPendingListings) {
    struct {
        unsigned int options, widened;
    } cases[] = {
        {JL_OPT_INITIAL | JL_OPT_PEND, JL_OPT_INITIAL | JL_OPT_PEND | JL_OPT_RUN},
        /* -p with -r: the running bit is already there and no other bit appears */
        {JL_OPT_INITIAL | JL_OPT_PEND | JL_OPT_RUN, JL_OPT_INITIAL | JL_OPT_PEND | JL_OPT_RUN},
        {JL_OPT_INITIAL | JL_OPT_RUN, JL_OPT_INITIAL | JL_OPT_RUN},
    };
    for (auto &c : cases) {
        // The setting is the same in all rows, so the difference in the result comes from the
        // option word.
        jlistRoadInput in{c.options, 0, nullptr, -1.0f, 0, 0, 0, "y"};
        jlistRoad r = jlistChooseRoad(&in);
        EXPECT_EQ(r.widened, c.widened);
        EXPECT_EQ(r.options, c.options); /* the selection itself keeps its word */
    }
}
