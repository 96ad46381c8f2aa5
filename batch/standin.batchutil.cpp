/* Temporary stand-ins for base and batch services the batch utilities call;
 * see standin.batchutil.h for the real units that replace each one.  They
 * do the least that is honest: plain C library equivalents. */
#include "batch/standin.batchutil.h"

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tvqBuStandin {

int b_write_fix(int fd, const char *buf, unsigned int len) {
    unsigned int done = 0;
    while (done < len) {
        ssize_t n = write(fd, buf + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        done += (unsigned int)n;
    }
    return (int)len;
}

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
