/* The classic request the listing command sends, and the timeout of its
 * record loop. */
#include "base/lib/keplib.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <map>
#include <string>

#include "batch/tvq.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.seam.h"

using testing::Eq;
using testing::ExitedWithCode;

namespace {

// Fills a jobSelection from a jlistRun and checks the request field by field, with the extension
// pairs turned into a map from key to value. The job ids come from the globals numJids and
// usrJids, which a test sets before the call; the rest comes from baseRun(). The selection owns
// its pairs, so they are released after each fill. The last tests cover jlistReexec, which starts
// the running program again.
std::map<int, std::string> pairsOf(const submit_ext *ext) {
    std::map<int, std::string> m;
    for (int i = 0; ext && i < ext->num; i++)
        m[ext->keys[i]] = ext->values[i];
    return m;
}

char alpha[] = "alpha", beta[] = "beta";
char *clusters[] = {alpha, beta};
// The second id does not fit in 32 bits: 3 * 4294967296 + 12 = 12884901900. A list built from a
// narrower type would show 12.
int64_t ids[] = {11, ((int64_t)3 << 32) | 12};

// Every selecting text is set at once, so a test can tell which of them reach the request and
// which are dropped. The remaining members are zero.
jlistRun baseRun() {
    jlistRun r{};
    r.options = 0x600210;
    r.user = (char *)"all";
    r.jobGroup = (char *)"/grp";
    r.project = (char *)"proj";
    r.sla = (char *)"gold";
    r.licenseProject = (char *)"lic";
    r.idClusterNames = clusters;
    return r;
}

} // namespace

// With no ids the job is 0 and the four group texts are passed on, while the cluster stays empty
// although cluster names are present.
TEST(ClassicRequest, WithoutIdsTheGroupTextsSelect) {
    jlistRun r = baseRun();
    numJids = 0;
    jobSelection sel;
    ASSERT_EQ(jlistFillJobSelection(&r, &sel), 0);
    EXPECT_EQ(sel.jobId, 0);
    EXPECT_STREQ(sel.jobGroupName, "/grp");
    EXPECT_STREQ(sel.projectName, "proj");
    EXPECT_STREQ(sel.serviceClassName, "gold");
    EXPECT_STREQ(sel.licenseProjectName, "lic");
    EXPECT_STREQ(sel.clusterName, "");
    EXPECT_STREQ(sel.queueName, "");
    /* every pair travels, empty when its option is absent */
    EXPECT_EQ(pairsOf(sel.ext), (std::map<int, std::string>{
                                    {1029, ""}, {1003, ""}, {1005, ""}, {1009, ""}, {1022, ""}, {1024, ""}}));
    freeSubmitExt(&sel.ext);
}

// A single id goes into the request itself together with its cluster name. It outranks the group
// texts, which are sent empty, and the id list pair stays empty too.
TEST(ClassicRequest, OneIdIsTheRequestsJob) {
    jlistRun r = baseRun();
    numJids = 1;
    usrJids = ids;
    jobSelection sel;
    ASSERT_EQ(jlistFillJobSelection(&r, &sel), 0);
    EXPECT_EQ(sel.jobId, 11);
    EXPECT_STREQ(sel.clusterName, "alpha");
    EXPECT_STREQ(sel.jobGroupName, "");
    EXPECT_STREQ(sel.projectName, "");
    EXPECT_EQ(pairsOf(sel.ext)[1003], "");
    freeSubmitExt(&sel.ext);
}

// Two ids no longer fit the job field, which goes back to 0. Pair 1003 carries the ids and 1005
// their clusters in the same order, with a comma after each entry including the last.
TEST(ClassicRequest, SeveralIdsTravelAsLists) {
    jlistRun r = baseRun();
    numJids = 2;
    usrJids = ids;
    jobSelection sel;
    ASSERT_EQ(jlistFillJobSelection(&r, &sel), 0);
    EXPECT_EQ(sel.jobId, 0);
    auto p = pairsOf(sel.ext);
    EXPECT_EQ(p[1003], "11,12884901900,");
    EXPECT_EQ(p[1005], "alpha,beta,");
    freeSubmitExt(&sel.ext);
}

// Different options may share a pair: portal mode asks for data like the data option, and both a
// format and the long kind ask for estTime.
TEST(ClassicRequest, OptionPairs) {
    struct Case {
        const char *what;
        void (*set)(jlistRun &);
        int key;
        const char *value;
    } cases[] = {
        {"rusage",
         [](jlistRun &r) {
             r.rusage = (char *)"mem";
             r.options2 |= JL_OPT2_RUSAGE;
         },
         1029, "mem"},
        {"affinity", [](jlistRun &r) { r.affinity = 1; }, 1009, "affinity"},
        {"data", [](jlistRun &r) { r.data = 1; }, 1022, "data"},
        {"portal", [](jlistRun &r) { r.portalMode = JL_PORTAL_MODE; }, 1022, "data"},
        {"format", [](jlistRun &r) { r.format = (char *)"id"; }, 1024, "estTime"},
        {"long", [](jlistRun &r) { r.kind = JL_KIND_LONG; }, 1024, "estTime"},
    };
    numJids = 0;
    for (auto &c : cases) {
        // Each case starts from a fresh run, so an option from an earlier row cannot supply the
        // value.
        jlistRun r = baseRun();
        c.set(r);
        jobSelection sel;
        ASSERT_EQ(jlistFillJobSelection(&r, &sel), 0);
        EXPECT_EQ(pairsOf(sel.ext)[c.key], c.value) << c.what;
        freeSubmitExt(&sel.ext);
    }
    jlistRun r = baseRun();
    r.prio = 1;
    jobSelection sel;
    ASSERT_EQ(jlistFillJobSelection(&r, &sel), 0);
    // The priority pair is added by a separate call; the exact map in the first test shows that
    // filling alone does not add it.
    ASSERT_EQ(jlistAddPrioPair(&r, &sel), 0);
    EXPECT_EQ(pairsOf(sel.ext)[1059], "prio");
    freeSubmitExt(&sel.ext);
}

// The widened word is sent only while widenedInUse is set; having a value in widened is not
// enough.
TEST(ClassicRequest, WidenedWordWhenVirtualMachineNamesAreHidden) {
    jlistRun r = baseRun();
    numJids = 0;
    r.options = JL_OPT_INITIAL | JL_OPT_PEND;
    r.widened = r.options | JL_OPT_RUN;
    jobSelection sel;
    ASSERT_EQ(jlistFillJobSelection(&r, &sel), 0);
    EXPECT_EQ(sel.options, (int)r.options);
    freeSubmitExt(&sel.ext);
    r.widenedInUse = 1;
    ASSERT_EQ(jlistFillJobSelection(&r, &sel), 0);
    EXPECT_EQ(sel.options, (int)r.widened);
    freeSubmitExt(&sel.ext);
}

namespace {
// Runs in a child process. Status 6 means that stdout could not be redirected and 7 that
// jlistReexec returned, which it does only on failure. Success is the 0 of the new program after
// it has listed its tests.
[[noreturn]] void reexecWithFakeName() {
    static char name[] = "no-such-program-anywhere", list[] = "--gtest_list_tests";
    static char *argv[] = {name, list, nullptr};
    if (!freopen("/dev/null", "w", stdout)) _exit(6);
    jlistReexec(argv);
    _exit(7);
}
} // namespace

TEST(Reexecution, RunsThisProgramWhateverArgvZeroSays) {
    /* argv[0] names no program at all: only /proc/self/exe can find it */
    EXPECT_EXIT(reexecWithFakeName(), ExitedWithCode(0), "");
    // An argument list without even a name is refused with -1, and control comes back to the
    // caller.
    char *none[] = {nullptr};
    EXPECT_EQ(jlistReexec(none), -1);
}
