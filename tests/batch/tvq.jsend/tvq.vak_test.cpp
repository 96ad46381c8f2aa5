/* VAK options after the option passes: consistency with -vak and
 * TVQ_VAK_JOBS, and the easy-mode requirement. */
#include "batch/tvq.jsend/tvq.vak.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/batch/tvq.jsend/fillrun.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/standins/testutil.h"

namespace {

// Registered with tvq_catch by the filler test; being empty, it adds no text of its own to the
// error output that test compares.
void ignoreUsage(void *) {}

struct Outcome {
    int rc;
    std::string err;
};

// Each test sets the two parameters, puts option pairs into req through post(), and then reads the
// result from the return code, the captured error text and req itself.
class Vak : public ::testing::Test {
  protected:
    // A limit of -1 means not given. A zeroed submit has 0 there instead, so the loops below call
    // this again after each reset of req.
    void SetUp() override {
        for (int i = 0; i < TVQ_SUB_NLIMITS; i++)
            req.rLimits[i] = req.rLimits64[i] = -1;
    }
    void TearDown() override { releaseParsed(req); }
    // The parameter table gets pointers into the two member strings, which therefore have to
    // outlive the call under test. Null leaves a parameter unset, which is different from an empty
    // value.
    void settings(const char *vakJobs, const char *ptile) {
        vakJobsValue = vakJobs ? vakJobs : "";
        ptileValue = ptile ? ptile : "";
        tvqParams[TVQP_TVQ_VAK_JOBS].paramValue = vakJobs ? vakJobsValue.data() : nullptr;
        tvqParams[TVQP_TVQ_EASY_PTILE].paramValue = ptile ? ptileValue.data() : nullptr;
    }
    // Pairs are added to those already in req, so a second call on the same request needs a reset
    // first. Capture starts after the adding and covers descriptor 2 during the pass alone.
    Outcome post(std::vector<std::pair<int, const char *>> pairs) {
        for (auto &p : pairs)
            EXPECT_EQ(add_pair2submit_ext(&req.submitExt, p.first, p.second), 0);
        tqtest::FdCapture cap(2);
        int rc = postprocessingVAKOptions(&req);
        return {rc, cap.stop()};
    }
    std::string vakJobsValue, ptileValue;
    submit req{};
};

} // namespace

TEST_F(Vak, EasyModeBuildsTheCompoundRequirement) {
    settings("Y", nullptr);
    Outcome r = post({{SUBEXT_NNODES, "2"}});
    ASSERT_EQ(r.rc, 0) << r.err;
    // One launch slot is the default, and 2 nodes times the default tile of 44 give 88 compute
    // slots.
    EXPECT_STREQ(req.resReq, "1*{select[LN]span[hosts=1]} + 88*{select[CN]span[ptile=44]}");
    EXPECT_TRUE(req.options & SUB_RES_REQ);
    EXPECT_EQ(req.rLimits[TVQ_RLIMIT_RSS], -1);
}

TEST_F(Vak, EasyModeWithLaunchNodeMemoryAndComputeUnits) {
    settings("y", "40");
    // With TVQ_VAK_JOBS on, -vak n still leads to easy mode. The tile of 40 times 3 nodes gives
    // 120, and the launch node memory also becomes the RSS limit.
    Outcome r = post({{SUBEXT_VAK, "n"},
                      {SUBEXT_NNODES, "3"},
                      {SUBEXT_LN_SLOTS, "2"},
                      {SUBEXT_LN_MEM, "4096"},
                      {SUBEXT_CN_CU, "maxcus=2"}});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_STREQ(req.resReq,
                 "2*{select[LN]rusage[mem=4096]span[hosts=1]} + 120*{select[CN]span[ptile=40]cu[maxcus=2]}");
    EXPECT_EQ(req.rLimits[TVQ_RLIMIT_RSS], 4096);
    EXPECT_TRUE(req.options2 & 0x800);
}

TEST_F(Vak, TileSizeFallsBackForBadSettings) {
    // Zero, text, a negative number, the largest int and an empty value all fall back to 44.
    // Without -nnodes one node is assumed, hence 1 * 44 = 44 slots.
    for (const char *ptile : {"0", "abc", "-4", "2147483647", ""}) {
        // Release comes before the assignment, which would otherwise overwrite the pointers to
        // what the last round allocated.
        releaseParsed(req);
        req = submit{};
        SetUp();
        settings("Y", ptile);
        Outcome r = post({});
        ASSERT_EQ(r.rc, 0) << ptile << r.err;
        EXPECT_STREQ(req.resReq, "1*{select[LN]span[hosts=1]} + 44*{select[CN]span[ptile=44]}") << ptile;
    }
}

TEST_F(Vak, EasyModeRefusals) {
    const char *conflict =
        "You cannot specify -R/-M/-n/TVQ_DEFAULT_RESREQ when VAK Easy Mode job submission is enabled";
    // A null prepare leaves the request as SetUp made it. The err text is matched exactly and also
    // labels a failing case.
    struct Case {
        std::vector<std::pair<int, const char *>> pairs;
        void (*prepare)(submit &);
        const char *defaultResReq;
        std::string err;
    } cases[] = {
        {{{SUBEXT_CN_MEM, "10"}},
         nullptr,
         nullptr,
         "The -cn_mem option is not allowed when -vak option is set to N or has been omitted"},
        {{{SUBEXT_NNODES, "0"}}, nullptr, nullptr, "0: Bad -nnodes setting"},
        {{{SUBEXT_NNODES, "2147483647"}}, nullptr, nullptr, "2147483647: Bad -nnodes setting"},
        /* a node count whose slot total no requirement can hold */
        {{{SUBEXT_NNODES, "100000000"}}, nullptr, nullptr, "100000000: Bad -nnodes setting"},
        {{{SUBEXT_LN_SLOTS, "two"}}, nullptr, nullptr, "two: Bad -ln_slots setting"},
        {{{SUBEXT_LN_MEM, "-1"}}, nullptr, nullptr, "-1: Bad -ln_mem setting"},
        {{{SUBEXT_VAK, "maybe"}}, nullptr, nullptr, "maybe: Bad -vak setting"},
        {{}, [](submit &q) { q.numProcessors = 4; }, nullptr, conflict},
        {{}, [](submit &q) { q.rLimits64[TVQ_RLIMIT_RSS] = 1; }, nullptr, conflict},
        {{}, [](submit &q) { q.options |= SUB_RES_REQ; }, nullptr, conflict},
        {{}, nullptr, "select[mem>1]", conflict},
    };
    for (const Case &c : cases) {
        releaseParsed(req);
        req = submit{};
        SetUp();
        // The tile is 44 here, so 100000000 nodes would come to 4400000000 slots, more than the
        // 2147483647 a 32-bit int holds.
        settings("Y", nullptr);
        tqtest::EnvGuard env("TVQ_DEFAULT_RESREQ", c.defaultResReq);
        // Has to follow SetUp, which would put a limit set by the case back to -1.
        if (c.prepare) c.prepare(req);
        Outcome r = post(c.pairs);
        EXPECT_EQ(r.rc, -1) << c.err;
        EXPECT_EQ(r.err, c.err);
        // A refused request must not be left with a requirement.
        EXPECT_EQ(req.resReq, nullptr) << c.err;
    }
}

TEST_F(Vak, ExpertModeAndClustersWithoutVakJobs) {
    const char *expert = "You cannot specify -nnodes, -ln_slots, -ln_mem, or -cn_cu when -vak is set to Y";
    // A null vakJobs stands for an unset parameter. Expert mode works with or without it, and a
    // bad -vak value is refused even when it is unset.
    struct Case {
        const char *vakJobs;
        std::vector<std::pair<int, const char *>> pairs;
        int rc;
        std::string err;
    } cases[] = {
        {"Y", {{SUBEXT_VAK, "y"}, {SUBEXT_SMT, "4"}}, 0, ""},
        {"Y", {{SUBEXT_VAK, "Y"}, {SUBEXT_LN_SLOTS, "2"}}, -1, expert},
        {nullptr, {{SUBEXT_VAK, "Y"}, {SUBEXT_CN_CU, "x"}}, -1, expert},
        {nullptr, {}, 0, ""},
        {"N",
         {{SUBEXT_KUZ, "y"}},
         -1,
         "When TVQ_VAK_JOBS is not set to Y and -vak is not set then other vak options are not allowed"},
        {nullptr,
         {{SUBEXT_VAK, "n"}, {SUBEXT_SMT, "4"}},
         -1,
         "When TVQ_VAK_JOBS is not set to Y and -vak is set to N then other vak options are not allowed"},
        {nullptr, {{SUBEXT_VAK, "maybe"}}, -1, "maybe: Bad -vak setting"},
    };
    for (const Case &c : cases) {
        releaseParsed(req);
        req = submit{};
        SetUp();
        settings(c.vakJobs, nullptr);
        Outcome r = post(c.pairs);
        EXPECT_EQ(r.rc, c.rc) << c.err;
        EXPECT_EQ(r.err, c.err);
        // Holds for the accepted cases too, since the compound requirement belongs to easy mode
        // alone.
        EXPECT_EQ(req.resReq, nullptr);
    }
}

// A lone -vak n is accepted and its pair removed, whereas the table above shows it refused once
// another VAK option such as SUBEXT_SMT comes with it.
TEST_F(Vak, SwitchedOffVakDropsItsPair) {
    settings(nullptr, nullptr);
    Outcome r = post({{SUBEXT_VAK, "n"}});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_VAK), nullptr);
}

TEST_F(Vak, RequestFillerAppliesEasyMode) {
    // The exception table is set up before a handler is registered in it.
    ASSERT_EQ(bExceptionTabInit(), 0);
    ASSERT_EQ(tvq_catch(TVQ_BAD_JSENDARGS_NAME, ignoreUsage), 0);
    settings("Y", "8");
    // A default requirement inherited from the caller's environment would count as a conflict and
    // fail the first run.
    tqtest::EnvGuard env("TVQ_DEFAULT_RESREQ", nullptr);
    FillRun run;
    releaseParsed(req);
    req = submit{};
    // The filler reports success as 1, not 0 as the pass itself does. The slots are 2 nodes * 8 =
    // 16.
    ASSERT_EQ(run(req, {"-nnodes", "2", "sleep", "1"}), 1) << run.err;
    EXPECT_STREQ(req.resReq, "1*{select[LN]span[hosts=1]} + 16*{select[CN]span[ptile=8]}");
    releaseParsed(req);
    req = submit{};
    // Same request plus -n, which easy mode refuses, so the conflict found by the pass reaches the
    // filler's caller as -1.
    EXPECT_EQ(run(req, {"-nnodes", "2", "-n", "4", "sleep", "1"}), -1);
    EXPECT_EQ(run.err,
              "You cannot specify -R/-M/-n/TVQ_DEFAULT_RESREQ when VAK Easy Mode job submission is enabled");
}
