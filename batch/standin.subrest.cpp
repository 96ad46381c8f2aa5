/* Temporary stand-ins; see standin.subrest.h for the units that replace
 * them. */
#include "batch/standin.subrest.h"

#include <stdio.h>
#include <string.h>

#include "kernel/modules/util/lib.dnscache.h"

namespace tvqSrStandin {

char *chDisplay_(char *env) {
    static char buf[4096];
    if (env == nullptr || strncmp(env, "DISPLAY=", 8) != 0) return env;
    const char *rest = env + 8;
    const char *colon;
    if (strncmp(rest, "unix:", 5) == 0)
        colon = rest + 4;
    else if (strncmp(rest, "localhost:", 10) == 0)
        colon = rest + 9;
    else if (rest[0] == ':')
        colon = rest;
    else
        return env;
    const char *host = tq_getmyhostname2();
    if (host == nullptr) return env;
    int n = snprintf(buf, sizeof buf, "%s=%s%s", "DISPLAY", host, colon);
    if (n < 0 || (size_t)n >= sizeof buf) return env;
    return buf;
}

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
