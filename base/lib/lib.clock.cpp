/* The program-wide clock; see lib.clock.h for why it is hidden. */
#include "base/lib/lib.clock.h"

#include <sys/time.h>

// The mode flag and the registered function are independent: getBatchNow looks only at the
// function, so it can give a simulated time even while the mode is 0.
static int batchEstimatorMode = 0;
static batchNow_t batchNow = nullptr;

time_t getCurrentTime(time_t *t) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t now = tv.tv_sec;
    if (t) *t = now;
    return now;
}

void setBatchNow(batchNow_t fn) {
    batchNow = fn;
}

time_t getBatchNow(void) {
    if (batchNow) return batchNow();
    return getCurrentTime(nullptr);
}

void setBatchEstimatorMode(int mode) {
    batchEstimatorMode = mode;
}

int getBatchEstimatorMode(void) {
    return batchEstimatorMode;
}
