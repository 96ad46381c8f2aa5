/* Unit scaling of the resource columns (see jlist.rscunit.h). */
#include "cmd/jlist/jlist.rscunit.h"

#include <math.h>

namespace {

const int kLargestSizeUnit = 7; /* ZB */
const int kHours = 2, kDays = 3;

double oneDecimal(double v) {
    return round(v * 10.0) / 10.0;
}

} // namespace

void adjustSizeAutoScale(int unit, double *outValue, int *outUnit, double value) {
    if (value >= 0) {
        while (value >= 1024 && unit < kLargestSizeUnit) {
            value /= 1024;
            unit++;
        }
        value = oneDecimal(value);
    }
    *outValue = value;
    *outUnit = unit;
}

void adjustTimeAutoScale(int unit, double *outValue, int *outUnit, double value) {
    if (value >= 0) {
        while (value >= 60 && unit < kHours) {
            value /= 60;
            unit++;
        }
        if (unit == kHours && value >= 24) {
            value /= 24;
            unit = kDays;
        }
        value = oneDecimal(value);
    }
    *outValue = value;
    *outUnit = unit;
}
