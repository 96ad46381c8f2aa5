/* Minimal log until the log facility proper is in: lines are dropped. */
#include "base/lib/lib.log.h"

int logclass = 0;
int timinglevel = 0;

void tq_syslog(int, const char *, ...) {}
