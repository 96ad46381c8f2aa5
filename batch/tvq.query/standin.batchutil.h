/* Temporary stand-in for a service that the batch utilities call before its
 * real unit is in the tree: the copy of a job's hardware counters, replaced
 * by the one of the job query helpers.  It lives in its own namespace so it
 * never clashes with the real unit at link time; this file and
 * standin.batchutil.cpp go away when that unit lands. */
#ifndef TVQ_STANDIN_BATCHUTIL_H
#define TVQ_STANDIN_BATCHUTIL_H

namespace tvqBuStandin {
/* Copies the hardware counters of a job: mask bit 1 selects counters 0, 1
 * and 4, bit 2 counters 2 and 3; -1 when either array is null. */
int copyHardwareCounters(double *dst, const double *src, int mask);
} // namespace tvqBuStandin

using tvqBuStandin::copyHardwareCounters;

#endif
