/* Temporary stand-ins for base and batch services the batch utilities call;
 * see standin.batchutil.h for the real units that replace each one.  They
 * do the least that is honest: plain C library equivalents, and no time
 * texts (i18n_ctime gives an empty text). */
#include "batch/standin.batchutil.h"

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tvqBuStandin {

int unifiedUnit = -1;
const char TAV_UNIT_C[] = " KMGTPEZ";

int isint_(const char *s) {
    if (!s || !*s) return 0;
    char *end;
    errno = 0;
    long v = strtol(s, &end, 10);
    if (*end || errno || v > INT_MAX || v < -INT_MAX + 1) return 0;
    return 1;
}

int my_atoi(const char *s, int upper, int lower) {
    if (!isint_(s)) return INT_MAX;
    int v = atoi(s);
    return (v > lower && v < upper) ? v : INT_MAX;
}

float my_strtopf(const char *s) {
    if (!s) return 0;
    char *end;
    float v = strtof(s, &end);
    if (end == s || *end || !(v > 0)) return 0;
    return v;
}

char *putstr_(const char *s) {
    return strdup(s ? s : "");
}

char *zfc_strchr(const char *s, int c) {
    return const_cast<char *>(strchr(s, c));
}

char *i18n_ctime(int, int, const time_t *) {
    static char empty[1];
    return empty;
}

int adjScaledLongInt2Float(int64_t value, int unit, float *out, int *outUnit) {
    double v = (double)value;
    if (value >= 0) {
        while (v >= 1024 && unit < 7) {
            v /= 1024;
            unit++;
        }
        v = (double)(int64_t)(v * 10) / 10;
    }
    *out = (float)v;
    *outUnit = unit;
    return 0;
}

void freeKVPairs(KVPair *list) {
    if (!list) return;
    for (int i = 0; i < list->numKVP; i++) {
        free(list->array[i].key);
        free(list->array[i].value);
    }
    free(list->array);
    list->array = nullptr;
    list->numKVP = 0;
}

void free_PKVPs(PKVP *p) {
    if (!p) return;
    for (int i = 0; i < p->num_params && p->param; i++) {
        free(p->param[i].key);
        free(p->param[i].value);
        free(p->param[i].default_value);
    }
    free(p->param);
    p->param = nullptr;
    free(p->daemon_time);
    p->daemon_time = nullptr;
}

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

static int errnoSlot = 0;
int *tvq_errno(void) {
    return &errnoSlot;
}

} // namespace tvqBuStandin
