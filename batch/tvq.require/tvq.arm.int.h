/* What the tests of the instrumentation reach: the directory the library
 * is loaded from (default "/usr/lib"). */
#ifndef TVQ_ARM_INT_H
#define TVQ_ARM_INT_H

extern const char *tvqArmLibDir;

#endif
