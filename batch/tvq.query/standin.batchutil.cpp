/* Temporary stand-in for the copy of a job's hardware counters; see
 * standin.batchutil.h for the unit that replaces it. */
#include "batch/tvq.query/standin.batchutil.h"

namespace tvqBuStandin {

int copyHardwareCounters(double *dst, const double *src, int mask) {
    if (!dst || !src) return -1;
    if (mask & 1) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[4] = src[4];
    }
    if (mask & 2) {
        dst[2] = src[2];
        dst[3] = src[3];
    }
    return 0;
}

} // namespace tvqBuStandin
