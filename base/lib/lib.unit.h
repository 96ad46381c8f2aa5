/* Size units: the configured unit for limits, conversions between units,
 * values with unit suffixes, scaling for display and the rewriting of
 * memory values inside resource requirement strings.  Units step by 1024. */
#ifndef TQ_LIB_UNIT_H
#define TQ_LIB_UNIT_H

#include <stdint.h>

typedef enum {
    UNIT_UNCHECKED = -1, /* not yet read from the configuration */
    UNIT_UNDEFINED = 0,
    UNIT_KB = 1,
    UNIT_MB = 2,
    UNIT_GB = 3,
    UNIT_TB = 4,
    UNIT_PB = 5,
    UNIT_EB = 6,
    UNIT_ZB = 7
} TAV_UNIT;

/* Letter of each unit, indexed by its value (blank for bytes). */
extern const char TAV_UNIT_C[];
/* The unit for limits, set once by getUnifiedUnit. */
extern TAV_UNIT unifiedUnit;

/* Takes the unit for limits from the value of TAV_UNIT_FOR_LIMITS (may be
 * null).  0, or -1 with tqerrno TQE_BAD_ENV for an unknown unit. */
int getUnifiedUnit(const char *value);

int64_t convUnifiedUnit(int64_t bytes, int unit);
uint64_t convBase2UnifiedUnit(uint64_t value, int from, int to);
float convFloat2UnifiedUnit(float value, int from, int to);
double convDouble2UnifiedUnit(double value, int from, int to);
uint64_t convUnifiedUnit2Bytes(uint64_t value, int unit, uint64_t maximum);
float convertLongInt2FloatByUnit(int64_t value, int from, int to);

/* "<number><K|M|G|T|P|E|Z>[B]" into the target unit; 0 or -1. */
int convCustomized2UnifiedUnit(const char *text, int target, double *out);
/* Limits, rounded up; -1 for a text without a unit suffix or out of range.
 * A unit to enforce of 0 or less means unifiedUnit, else KB. */
int convCustomizedUnit4Limit(const char *text, int enforce);
int64_t convCustomizedUnit4Limit64(const char *text, int enforce);
/* Resource requirement values: unit to enforce, else unifiedUnit, else MB;
 * -1.0 when the text is not a value with a unit suffix. */
double convCustomizedUnit4Resreq(const char *text, int enforce);
/* Rewrites the memory-type values of a heap resource requirement string
 * ("mem", "swp", "tmp", "gmem", ...) into plain numbers. */
void convertCusValInResreq(char **resreq);

/* Scaling for display: divide by 1024 while the value is 1024 or more and
 * the unit below ZB; the reached unit goes to *outUnit.  Always 0. */
int adjScaledIntValue(int value, int unit, int *out, int *outUnit);
int adjScaledLongIntValue(int64_t value, int unit, int64_t *out, int *outUnit);
int adjScaledInt2Float(int value, int unit, float *out, int *outUnit);
int adjScaledLongInt2Float(int64_t value, int unit, float *out, int *outUnit);
int adjScaledFloat2Float(float value, int unit, float *out, int *outUnit);
int adjScaledFloatValue(float value, int unit, float *out, int *outUnit);
/* "1.5 MB", "512 B" (static storage). */
char *dataSize2String(int64_t size, int unit);

#endif
