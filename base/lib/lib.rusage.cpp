#include "base/lib/lib.rusage.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>

namespace {

/* The record's fields in record (and wire) order. */
constexpr double tavRusage::*kFields[TAV_RUSAGE_NFIELDS] = {
    &tavRusage::ru_utime,  &tavRusage::ru_stime,  &tavRusage::ru_maxrss,  &tavRusage::ru_ixrss,
    &tavRusage::ru_ismrss, &tavRusage::ru_idrss,  &tavRusage::ru_isrss,   &tavRusage::ru_minflt,
    &tavRusage::ru_majflt, &tavRusage::ru_nswap,  &tavRusage::ru_inblock, &tavRusage::ru_oublock,
    &tavRusage::ru_ioch,   &tavRusage::ru_msgsnd, &tavRusage::ru_msgrcv,  &tavRusage::ru_nsignals,
    &tavRusage::ru_nvcsw,  &tavRusage::ru_nivcsw, &tavRusage::ru_exutime};

/* The counters both records have. */
struct Pair {
    double tavRusage::*tav;
    long rusage::*sys;
};
constexpr Pair kCounters[] = {
    {&tavRusage::ru_maxrss, &rusage::ru_maxrss},   {&tavRusage::ru_ixrss, &rusage::ru_ixrss},
    {&tavRusage::ru_idrss, &rusage::ru_idrss},     {&tavRusage::ru_isrss, &rusage::ru_isrss},
    {&tavRusage::ru_minflt, &rusage::ru_minflt},   {&tavRusage::ru_majflt, &rusage::ru_majflt},
    {&tavRusage::ru_nswap, &rusage::ru_nswap},     {&tavRusage::ru_inblock, &rusage::ru_inblock},
    {&tavRusage::ru_oublock, &rusage::ru_oublock}, {&tavRusage::ru_msgsnd, &rusage::ru_msgsnd},
    {&tavRusage::ru_msgrcv, &rusage::ru_msgrcv},   {&tavRusage::ru_nsignals, &rusage::ru_nsignals},
    {&tavRusage::ru_nvcsw, &rusage::ru_nvcsw},     {&tavRusage::ru_nivcsw, &rusage::ru_nivcsw}};

/* Truncated toward zero and kept inside a long (NaN counts as not
 * available), so no conversion overflows. */
long toLong(double v) {
    if (isnan(v)) return -1;
    if (v >= 9223372036854775808.0) return LONG_MAX;
    if (v < -9223372036854775808.0) return LONG_MIN;
    return (long)v;
}

double fromTimeval(const struct timeval &tv) {
    return (double)tv.tv_sec + (double)tv.tv_usec / 1000000.0;
}

struct timeval toTimeval(double v) {
    struct timeval tv;
    double whole = isnan(v) ? -1 : trunc(v);
    tv.tv_sec = toLong(whole);
    tv.tv_usec = (suseconds_t)toLong(isnan(v) || isinf(v) ? 0 : (v - whole) * 1000000.0);
    return tv;
}

} // namespace

void tq_ruunix2tav(const struct rusage *ru, tavRusage *tav) {
    if (ru == nullptr || tav == nullptr) return;
    tav->ru_utime = fromTimeval(ru->ru_utime);
    tav->ru_stime = fromTimeval(ru->ru_stime);
    for (const Pair &p : kCounters)
        tav->*p.tav = (double)(ru->*p.sys);
    tav->ru_ismrss = -1;
    tav->ru_ioch = -1;
    tav->ru_exutime = -1;
}

void tq_rutav2unix(const tavRusage *tav, struct rusage *ru) {
    if (tav == nullptr || ru == nullptr) return;
    ru->ru_utime = toTimeval(tav->ru_utime);
    ru->ru_stime = toTimeval(tav->ru_stime);
    for (const Pair &p : kCounters)
        ru->*p.sys = toLong(tav->*p.tav);
}

int tavRu2Str(FILE *fp, const tavRusage *tav) {
    if (fp == nullptr || tav == nullptr) return -1;
    return fprintf(
        fp,
        " %1.6f %1.6f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f %1.0f "
        "%1.0f %1.0f %1.0f",
        tav->ru_utime, tav->ru_stime, tav->ru_maxrss, tav->ru_ixrss, tav->ru_ismrss, tav->ru_idrss,
        tav->ru_isrss, tav->ru_minflt, tav->ru_majflt, tav->ru_nswap, tav->ru_inblock, tav->ru_oublock,
        tav->ru_ioch, tav->ru_msgsnd, tav->ru_msgrcv, tav->ru_nsignals, tav->ru_nvcsw, tav->ru_nivcsw,
        tav->ru_exutime);
}

int str2tavRu(const char *text, tavRusage *tav, int *cc) {
    if (cc != nullptr) *cc = 0;
    if (text == nullptr || tav == nullptr) return -1;
    const char *p = text;
    int n = 0;
    for (; n < TAV_RUSAGE_NFIELDS; n++) {
        char *end = nullptr;
        double v = strtod(p, &end);
        if (end == p) {
            /* As sscanf: -1 when the text ends before the first field. */
            const char *q = p;
            while (isspace((unsigned char)*q))
                q++;
            if (*q == '\0' && n == 0) return -1;
            break;
        }
        tav->*kFields[n] = v;
        p = end;
    }
    if (cc != nullptr) *cc = (int)(p - text);
    return n;
}

bool_t xdr_tavRusage(XDR *xdrs, tavRusage *tav, TAVHeader *) {
    if (xdrs == nullptr || tav == nullptr) return FALSE;
    for (double tavRusage::*f : kFields)
        if (!tq_xdrDouble(xdrs, &(tav->*f))) return FALSE;
    return TRUE;
}

void tavRusageAdd_(tavRusage *acc, const tavRusage *add) {
    if (acc == nullptr || add == nullptr) return;
    for (double tavRusage::*f : kFields) {
        double a = acc->*f, b = add->*f;
        acc->*f = (a >= 0 && b >= 0) ? a + b : (a > b ? a : b);
    }
}

void cleanTavRusage(tavRusage *tav) {
    if (tav == nullptr) return;
    for (double tavRusage::*f : kFields)
        tav->*f = -1;
}

void cleanRusage(struct rusage *ru) {
    if (ru == nullptr) return;
    ru->ru_utime.tv_sec = ru->ru_stime.tv_sec = -1;
    ru->ru_utime.tv_usec = ru->ru_stime.tv_usec = -1;
    for (const Pair &p : kCounters)
        ru->*p.sys = -1;
}
