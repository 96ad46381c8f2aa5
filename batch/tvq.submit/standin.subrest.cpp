/* Temporary stand-ins; see standin.subrest.h for the units that replace
 * them. */
#include "batch/tvq.submit/standin.subrest.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/modules/util/lib.dnscache.h"

namespace tvqSrStandin {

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

namespace {
/* The decimal number at *p (optional sign), moving p past it; false when
 * there is none or it does not fit an int. */
bool readInt(const char *&p, int *out) {
    char *end = nullptr;
    errno = 0;
    long v = strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    p = end;
    *out = (int)v;
    return true;
}
} // namespace

int64_t tvq_str2jobid(const char *text) {
    if (text == nullptr) return -1;
    const char *p = text;
    int num = 0, idx = 0;
    if (!readInt(p, &num)) return -1;
    if (strchr(text, '[') != nullptr) {
        if (*p != '[') return -1;
        p++;
        if (!readInt(p, &idx)) return -1;
    }
    if (num < 1 || idx < 0) return -1;
    return ((int64_t)idx << 32) | (int64_t)(uint32_t)num;
}

} // namespace tvqSrStandin
