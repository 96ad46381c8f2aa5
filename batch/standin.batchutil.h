/* Temporary stand-ins for services that the batch utilities call before
 * their real units are in the tree:
 *  - exact-length writes: replaced by b_write_fix of lib.fixio.h;
 *  - the copy of a job's hardware counters: replaced by the job query
 *    helpers.
 * They live in their own namespace so they never clash with the real units
 * at link time; this file and standin.batchutil.cpp go away when those
 * units land. */
#ifndef TVQ_STANDIN_BATCHUTIL_H
#define TVQ_STANDIN_BATCHUTIL_H

namespace tvqBuStandin {
int b_write_fix(int fd, const char *buf, unsigned int len);
/* Copies the hardware counters of a job: mask bit 1 selects counters 0, 1
 * and 4, bit 2 counters 2 and 3; -1 when either array is null. */
int copyHardwareCounters(double *dst, const double *src, int mask);
} // namespace tvqBuStandin

using tvqBuStandin::b_write_fix;
using tvqBuStandin::copyHardwareCounters;

#endif
