/*
 * Runs the size and the time scaler over one table of inputs and checks both results, the scaled
 * value and the unit index it ended in. The two share a signature, so a single loop drives them
 * through a function pointer.
 */
#include "cmd/jlist/jlist.rscunit.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceUnits, SizesAndTimesScaleToTheirLargestFittingUnit) {
    struct Case {
        // The arguments are the starting unit, the two outputs and the value. 5400 from unit 0 is
        // 90 in unit 1 and 1.5 in unit 2.
        void (*scale)(int, double *, int *, double);
        int unit;
        double value;
        double want;
        int wantUnit;
    } cases[] = {
        {adjustSizeAutoScale, 1, 2048, 2.0, 2},
        {adjustSizeAutoScale, 0, 1023, 1023, 0},
        {adjustSizeAutoScale, 0, 1536, 1.5, 1},
        {adjustSizeAutoScale, 6, 1024.0 * 1024, 1024, 7}, /* no unit above the seventh */
        {adjustSizeAutoScale, 2, -5, -5, 2},
        {adjustSizeAutoScale, 0, 1100, 1.1, 1}, /* 1.07 rounds to one decimal */
        {adjustTimeAutoScale, 0, 5400, 1.5, 2},
        {adjustTimeAutoScale, 0, 90000, 1.0, 3},
        {adjustTimeAutoScale, 0, 59, 59, 0},
        {adjustTimeAutoScale, 1, 90, 1.5, 2},
        {adjustTimeAutoScale, 2, 23, 23, 2},
        {adjustTimeAutoScale, 3, 400, 400, 3}, /* days stay days */
        {adjustTimeAutoScale, 0, -1, -1, 0},
    };
    for (const Case &c : cases) {
        // No case expects 0 or -9, so an output left unwritten fails.
        double v = 0;
        int u = -9;
        c.scale(c.unit, &v, &u, c.value);
        EXPECT_DOUBLE_EQ(v, c.want) << c.value << " unit " << c.unit;
        EXPECT_EQ(u, c.wantUnit) << c.value << " unit " << c.unit;
    }
}

} // namespace
