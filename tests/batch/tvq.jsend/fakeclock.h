/* A fixed program clock for the tests of times of day: install() puts it
 * in place of the real clock, at() sets it to a local time (twenty seconds
 * past the minute, so that a time of the same minute lies in the past). */
#ifndef TQ_TESTS_BATCH_FAKECLOCK_H
#define TQ_TESTS_BATCH_FAKECLOCK_H

#include <time.h>

#include "base/lib/lib.clock.h"

namespace tqtest {

inline time_t fakeNow;

inline time_t fakeClock() {
    return fakeNow;
}

/* A local time as the libraries compute it. */
inline time_t local(int year, int mon, int day, int hour, int min) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_isdst = -1;
    return mktime(&t);
}

inline void installFakeClock() {
    setBatchNow(fakeClock);
    setBatchEstimatorMode(1);
}

inline void fakeClockAt(int year, int mon, int day, int hour, int min) {
    fakeNow = local(year, mon, day, hour, min) + 20;
}

} // namespace tqtest

#endif
