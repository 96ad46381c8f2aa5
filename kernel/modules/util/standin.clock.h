/* Temporary program-wide clock, until the real clock hook of the batch
 * utilities is on main; then tqStandinTime gives way to it.  Tests install
 * a fake clock with tqStandinSetClock (null restores the system clock). */
#ifndef TQ_STANDIN_CLOCK_H
#define TQ_STANDIN_CLOCK_H

#include <time.h>

typedef time_t (*tqStandinClock_t)(void);
void tqStandinSetClock(tqStandinClock_t clock);
time_t tqStandinTime(time_t *slot);

#endif
