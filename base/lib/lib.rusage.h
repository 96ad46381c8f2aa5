/* The portable resource usage record: the fields of struct rusage as
 * doubles, where a negative value (-1 as written) means not available, and
 * three fields the system does not report.  Its text form is the one of
 * the event and accounting logs. */
#ifndef TQ_LIB_RUSAGE_H
#define TQ_LIB_RUSAGE_H

#include "base/lib/lib.xdrmem.h"
#include <stdio.h>
#include <sys/resource.h>

#include "base/lib/lib.kephdr.h"

typedef struct tavRusage {
    double ru_utime; /* seconds with fractions */
    double ru_stime;
    double ru_maxrss;
    double ru_ixrss;
    double ru_ismrss; /* not reported by the system */
    double ru_idrss;
    double ru_isrss;
    double ru_minflt;
    double ru_majflt;
    double ru_nswap;
    double ru_inblock;
    double ru_oublock;
    double ru_ioch; /* not reported by the system */
    double ru_msgsnd;
    double ru_msgrcv;
    double ru_nsignals;
    double ru_nvcsw;
    double ru_nivcsw;
    double ru_exutime; /* not reported by the system */
} tavRusage;

#define TAV_RUSAGE_NFIELDS 19

void tq_ruunix2tav(const struct rusage *ru, tavRusage *tav);
/* Values are truncated toward zero; 2^63 and more give the largest value. */
void tq_rutav2unix(const tavRusage *tav, struct rusage *ru);
/* " %1.6f %1.6f" for the times, " %1.0f" for the rest, no newline; what
 * fprintf returns. */
int tavRu2Str(FILE *fp, const tavRusage *tav);
/* Reads the nineteen numbers; *cc gets the characters consumed.  The
 * number of fields read (19 when whole), or -1 for a text without any. */
int str2tavRu(const char *text, tavRusage *tav, int *cc);
/* The nineteen fields as XDR doubles (152 bytes). */
bool_t xdr_tavRusage(XDR *xdrs, tavRusage *tav, TAVHeader *hdr);
/* Field by field: the sum when both are known, else the larger value. */
void tavRusageAdd_(tavRusage *acc, const tavRusage *add);
void cleanTavRusage(tavRusage *tav);
void cleanRusage(struct rusage *ru);

#endif
