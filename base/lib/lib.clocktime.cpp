/* The program-wide clock itself.  It has hidden visibility (lib.clock.h),
 * so each shared object of this project carries its own copy of this
 * function: with static libraries that is the one in libtq; with shared ones
 * the build adds it to libtvq and to the commands too.  Every copy reads the
 * one state of libtq through its exported functions. */
#include "base/lib/lib.clock.h"

extern "C" time_t time(time_t *t) __THROW {
    time_t now = getBatchEstimatorMode() == 1 ? getBatchNow() : getCurrentTime(nullptr);
    if (t) *t = now;
    return now;
}

/* Every program that links libtq names this symbol as undefined (see the
 * build), so this unit is always linked.  Without it a sanitizer runtime,
 * which defines time() itself, would satisfy the hidden reference first and
 * the link would fail. */
extern "C" const int tqClockLinked_ = 1;
