/* Temporary stand-ins; see standin.subrest.h for the units that replace
 * them. */
#include "batch/tvq.submit/standin.subrest.h"

#include <stdio.h>
#include <string.h>

#include "kernel/modules/util/lib.dnscache.h"

namespace tvqSrStandin {

int getGpuVendorByStr(const char *) {
    return -1;
}

char *tvq_jobid2str(int64_t jobId) {
    static char buf[64];
    int num = (int)(jobId & 0xffffffff);
    int idx = (int)((jobId >> 32) & 0x7fffffff);
    if (idx > 0)
        snprintf(buf, sizeof buf, "%d[%d]", num, idx);
    else
        snprintf(buf, sizeof buf, "%d", num);
    return buf;
}

char *tvq_jobidinstr(int64_t jobId) {
    static char buf[32];
    snprintf(buf, sizeof buf, "%lld", (long long)jobId);
    return buf;
}

} // namespace tvqSrStandin
