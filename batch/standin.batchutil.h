/* Temporary stand-ins for the base and batch services that the batch
 * utilities call before their real units are in the tree:
 *  - the batch error number: replaced by batch/tvq.error.h;
 *  - exact-length writes: replaced by lib.fixio.h;
 *  - the copy of a job's hardware counters: replaced by the job query
 *    helpers;
 *  - the running job usage record and the counted byte block: replaced
 *    by lib.xdr.h.
 * The functions live in their own namespace so they never clash with the
 * real units at link time; this file and standin.batchutil.cpp go away
 * when those units land. */
#ifndef TVQ_STANDIN_BATCHUTIL_H
#define TVQ_STANDIN_BATCHUTIL_H

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "base/lib/lib.confparams.h"
#include "base/lib/lib.string.h"

struct pidInfo {
    int pid;
    int ppid;
    int pgid;
    int jobid;
};

struct jRusage {
    int64_t mem;
    int64_t swap;
    int64_t utime;
    int64_t stime;
    int npids;
    struct pidInfo *pidInfo;
    int npgids;
    int *pgid;
    int nthreads;
    float unused_power;
    double power;
    double hwCounters[5];
    int nHwCounters;
    float cpuUT;
    int64_t io;
    float ioRate;
    int64_t diskIO;
    float diskIORate;
    int64_t deltaIO;
    int64_t deltaDiskIO;
    struct KVPair KVP;
};

struct lenData {
    int len;
    char *data;
};

namespace tvqBuStandin {
int b_write_fix(int fd, const char *buf, unsigned int len);
int *tvq_errno(void);
/* Copies the hardware counters of a job: mask bit 1 selects counters 0, 1
 * and 4, bit 2 counters 2 and 3; -1 when either array is null.  Replaced
 * by the real one of the job query helpers. */
int copyHardwareCounters(double *dst, const double *src, int mask);
} // namespace tvqBuStandin

using tvqBuStandin::b_write_fix;
using tvqBuStandin::copyHardwareCounters;

#define tvqerrno (*tvqBuStandin::tvq_errno())
#define TVQE_BAD_ARG 35
#define TVQE_SYS_CALL 54
#define TVQE_NO_MEM 55

#endif
