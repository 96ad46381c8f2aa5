/* Request code 161 (the slot counters by job state) of the stand-in master
 * batch daemon, answered from the job store:
 *
 *     tqtest::registerJobCounterHandlers();   // a test program calls this
 *
 * The jobs counted are those of the asked user (no user: every user) and,
 * when job IDs are asked, of those IDs alone (a job number without an index
 * stands for every element); each job holds one slot.  Finished jobs are
 * not counted, and the store knows no UNKNOWN, FWDPEND or PROV job.  Asked
 * IDs that the store does not hold answer 463 with an "Error Message" pair
 * that lists them, each followed by ","; the counters still come.  A body
 * that is not a pair list is answered 61 and recorded as a fault of the
 * stand-in. */
#ifndef TQ_TESTS_STANDIN_JHUBD_COUNTERS_H
#define TQ_TESTS_STANDIN_JHUBD_COUNTERS_H

namespace tqtest {

void registerJobCounterHandlers();

} // namespace tqtest

#endif
