/* Checks and converters for numbers given as text.  The checks never
 * print; the converters report failure by a marker value that cannot be a
 * valid result, and callers compare with it. */
#ifndef TQ_LIB_NUMBER_H
#define TQ_LIB_NUMBER_H

#include <stdint.h>

/* Failure markers of the converters. */
#define TQ_ATOI_FAIL 2147483647                /* my_atoi: INT_MAX */
#define TQ_ATOLL_FAIL 9223372036854775807LL    /* my_atoll */
#define TQ_ATOF_FAIL_64 9223372036854775808.0f /* my_atof, upper bound >= 2^63 */
#define TQ_ATOF_FAIL_32 2147483648.0f          /* my_atof, smaller upper bound */

/* Whole text a base-10 integer (leading white space and one sign allowed)
 * from -2147483646 to 2147483647. */
int isint_(const char *s);
/* Digits only, value at most 9223372036854775807. */
int islongint_(const char *s);
/* Not empty and every character a decimal digit. */
int isdigitstr_(const char *s);
/* Whole text a strtod number v with -FLT_MAX < v <= FLT_MAX. */
int isanumber_(const char *s);
/* Digits and at most one '.'; "" and "." count as true. */
int isfloatstr_(const char *s);

/* Value when lower < v < upper (strict), else the marker. */
int my_atoi(const char *s, int upper, int lower);
int64_t my_atoll(const char *s, int64_t upper, int64_t lower);
float my_atof(const char *s, float upper, float lower);
/* Leading number as "%lld" reads it; 0 for none, overflow, and the two
 * lowest 64-bit values. */
int64_t atoi64_(const char *s);
/* The value when it is a number above 0, else 0. */
float my_strtopf(const char *s);
double my_strtodf(const char *s);

/* Reads the next token of *cursor as "first[,/]second"; absent parts are
 * INT_MAX.  0, or -1 for a part that is not an integer. */
int getValPair(char **cursor, int *first, int *second);
/* Next token of a "name=value:name=value" text in a static 512-byte buffer;
 * the cursor is left on the separator that ended it.  Null at the end or
 * for a token longer than 511 characters. */
char *getNextToken(char **cursor);
/* "low-high" port range; outputs unchanged unless both parts are integers;
 * a high value of 65536 or more gives 0. */
void parseIowellPortRange(const char *s, uint16_t *low, uint16_t *high);

#endif
