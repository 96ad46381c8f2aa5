/* Unit scaling of the resource columns of the flexible-output engine:
 * sizes climb by 1024 up to the seventh unit above bytes (ZB), times from
 * seconds (0) through minutes (1) and hours (2) to days (3).  Both round
 * the result to one decimal and hand a negative value back unchanged, with
 * its unit. */
#ifndef CMD_JLIST_RSCUNIT_H
#define CMD_JLIST_RSCUNIT_H

void adjustSizeAutoScale(int unit, double *outValue, int *outUnit, double value);
void adjustTimeAutoScale(int unit, double *outValue, int *outUnit, double value);

#endif
