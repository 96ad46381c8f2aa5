/* Temporary stand-ins; see standin.subrec.h for the units that replace
 * them. */
#include "batch/tvq.submit/standin.subrec.h"

#include <sys/resource.h>
#include <unistd.h>

#include "batch/tvq.proto/tvq.error.h"

namespace tvqSrStandin {

int getNetworkReqFromString(const char *, struct networkReq *) {
    return TVQE_BAD_ARG;
}

void freeNetworkReq(struct networkReq *) {}

int getSoftLimits(uint64_t soft[12]) {
    for (int i = 0; i < 12; i++)
        soft[i] = ~(uint64_t)0;
    static const struct {
        int resource;
        int index;
    } order[] = {{RLIMIT_CPU, 0},    {RLIMIT_FSIZE, 1}, {RLIMIT_DATA, 2}, {RLIMIT_STACK, 3}, {RLIMIT_CORE, 4},
                 {RLIMIT_NOFILE, 6}, {RLIMIT_AS, 8},    {RLIMIT_RSS, 5},  {RLIMIT_NPROC, 10}};
    for (const auto &o : order) {
        struct rlimit rl;
        if (getrlimit(o.resource, &rl) < 0) return -1;
        soft[o.index] = rl.rlim_cur == RLIM_INFINITY ? ~(uint64_t)0 : (uint64_t)rl.rlim_cur;
    }
    /* Open files are capped as the portable limits do. */
    long openMax = sysconf(_SC_OPEN_MAX);
    uint64_t cap = openMax > 1024 ? (uint64_t)openMax : 1024;
    if (soft[6] > cap) soft[6] = cap;
    if (soft[7] > cap) soft[7] = cap;
    return 0;
}

} // namespace tvqSrStandin
