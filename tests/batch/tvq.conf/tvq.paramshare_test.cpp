/* The fair-share keys: the adjustment factor and the forward factors that
 * displace it. */
#include "batch/tvq.conf/tvq.paramshare.h"

#include <string.h>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

const int kWarn = TVQE_CONF_WARNING;

/* FAIRSHARE_ADJUSTMENT_FACTOR reads the raw forward job factor of its
 * section, and passes its value on to the pending-job forward factor,
 * which its own key overrides later in the table. */
TEST(FairshareKeys, FairshareAdjustmentAndForwardFactors) {
    ParamadjustFactor = 0;
    runCase({"FAIRSHARE_ADJUSTMENT_FACTOR = 0.5",
             {FLT_IS(fairshareAdjustmentFactor, 0.5), FLT_IS(fwdPendJobFactor, 0.5)},
             {},
             0});
    EXPECT_EQ(ParamadjustFactor, 0.5f);
    runCase({"FAIRSHARE_ADJUSTMENT_FACTOR = 0.5\nFWD_PEND_JOB_FACTOR = 3",
             {FLT_IS(fairshareAdjustmentFactor, 0.5), FLT_IS(fwdPendJobFactor, 3)},
             {},
             0});
    /* A pending-job factor taken over from RUN_JOB_FACTOR only when no key
     * set it. */
    runCase({"RUN_JOB_FACTOR = 2.5\nFAIRSHARE_ADJUSTMENT_FACTOR = 0.25",
             {FLT_IS(fwdPendJobFactor, 0.25), FLT_IS(runJobFactor, 2.5)},
             {},
             0});
    EXPECT_EQ(ParamadjustFactor, 0.25f);
    runCase(
        {"FAIRSHARE_ADJUSTMENT_FACTOR = -1",
         {FLT_IS(fairshareAdjustmentFactor, kNotSetF), FLT_IS(fwdPendJobFactor, kNotSetF)},
         {{head() + "Value <-1> of FAIRSHARE_ADJUSTMENT_FACTOR is not a positive number; ignored", LOG_ERR}},
         kWarn});
    EXPECT_EQ(ParamadjustFactor, 0.25f); /* a new read keeps it */
}

TEST(FairshareKeys, ForwardJobFactorDisplacesTheAdjustmentFactor) {
    bool haveForwardKey = false;
    for (int i = 0; i < numParamKeys; i++)
        haveForwardKey = haveForwardKey || strcmp(paramKeys[i].key, "FWD_JOB_FACTOR") == 0;
    if (!haveForwardKey) GTEST_SKIP() << "FWD_JOB_FACTOR is not in the table yet";
    ParamadjustFactor = 0;
    runCase({"FAIRSHARE_ADJUSTMENT_FACTOR = 0.5\nFWD_JOB_FACTOR = 2",
             {FLT_IS(fairshareAdjustmentFactor, 2), FLT_IS(fwdPendJobFactor, 0.5), FLT_IS(fwdJobFactor, 2)},
             {{head(4) + "Value <0.5> of FAIRSHARE_ADJUSTMENT_FACTOR is not compatible with FWD_JOB_FACTOR; "
                         "ignored",
               LOG_ERR}},
             kWarn});
    EXPECT_EQ(ParamadjustFactor, 0.0f);
    /* A forward factor that is no number does not count. */
    runCase({"FWD_JOB_FACTOR = x\nFAIRSHARE_ADJUSTMENT_FACTOR = 0.5",
             {FLT_IS(fairshareAdjustmentFactor, 0.5)},
             {{"Value <x> of FWD_JOB_FACTOR", LOG_ERR}},
             kWarn});
    EXPECT_EQ(ParamadjustFactor, 0.5f);
}

TEST(FairshareKeys, ForwardJobFactorReplacesTheFairshareFactor) {
    EXPECT_EQ(ParamfwdJobFactor, 0.0f); /* not set */
    runCase(
        {"FWD_JOB_FACTOR = 2", {FLT_IS(fwdJobFactor, 2.0), FLT_IS(fairshareAdjustmentFactor, 2.0)}, {}, 0});
    EXPECT_EQ(ParamfwdJobFactor, 2.0f);
    runCase({"FWD_JOB_FACTOR = -3",
             {FLT_IS(fwdJobFactor, kNotSetF)},
             {{"Value <-3> of FWD_JOB_FACTOR is not a positive number; ignored", LOG_ERR}},
             kWarn});
    EXPECT_EQ(ParamfwdJobFactor, 2.0f); /* a new read keeps it */
}

} // namespace
