/*
 * Checks which clock a plain time() call in this program reads: the registered function when the
 * estimator mode is 1 and one has been set, the real clock in the other combinations tried. Both
 * tests make those two settings first and then call time().
 */
#include "base/lib/keplib.h"

#include <dlfcn.h>
#include <sys/time.h>

#include <gtest/gtest.h>

namespace {
time_t fakeNow() {
    return 1000000;
}
} // namespace

TEST(ProgramClock, EstimatorModeAndRegisteredClockDecideTheSource) {
    struct Case {
        int mode;
        bool registered;
        bool fake;
    } cases[] = {
        {0, false, false}, {0, true, false}, {1, false, false}, {1, true, true}, {2, true, false},
    };
    for (const Case &c : cases) {
        setBatchEstimatorMode(c.mode);
        setBatchNow(c.registered ? fakeNow : nullptr);
        struct timeval before;
        gettimeofday(&before, nullptr);
        // No clock gives -7, so equality with the result shows that time() also stored through the
        // pointer.
        time_t slot = -7;
        time_t got = time(&slot);
        EXPECT_EQ(slot, got) << "mode " << c.mode;
        if (c.fake) {
            EXPECT_EQ(got, 1000000) << "mode " << c.mode;
        } else {
            EXPECT_GE(got, before.tv_sec) << "mode " << c.mode;
            EXPECT_LE(got, before.tv_sec + 5) << "mode " << c.mode;
        }
    }
}

TEST(ProgramClock, OtherLibrariesKeepTheRealClock) {
    // The simulated clock is for this project's code only: a shared library
    // asking the dynamic linker for time() gets the C library's.
    setBatchEstimatorMode(1);
    setBatchNow(fakeNow);
    ASSERT_EQ(time(nullptr), 1000000);
    auto libcTime = reinterpret_cast<time_t (*)(time_t *)>(dlsym(RTLD_DEFAULT, "time"));
    ASSERT_NE(libcTime, nullptr);
    // The fake time, 1000000, is far below this bound, so a plain comparison tells the two clocks
    // apart.
    EXPECT_GT(libcTime(nullptr), 1000000000);
    EXPECT_GT(getCurrentTime(nullptr), 1000000000);
    EXPECT_EQ(getBatchNow(), 1000000);
}
