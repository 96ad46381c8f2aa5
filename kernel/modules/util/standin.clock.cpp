/* Temporary stand-in for the program-wide clock (replaced by the clock hook
 * of the batch utilities): the system clock, or the hook a test installs. */
#include "kernel/modules/util/standin.clock.h"

static tqStandinClock_t standinClock = nullptr;

void tqStandinSetClock(tqStandinClock_t clock) {
    standinClock = clock;
}

time_t tqStandinTime(time_t *slot) {
    time_t now = standinClock ? standinClock() : ::time(nullptr);
    if (slot) *slot = now;
    return now;
}
