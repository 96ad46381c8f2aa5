/* Stage requirement texts of -stage ("storage=10,20:in=cmd:out=cmd"): the
 * syntax check, which can also hand back the parts.  Parts are separated
 * by single ':' characters; each keyword (storage, in, out; any case) may
 * appear once and at least one must.  Storage is a minimum and an optional
 * ",maximum", 1 <= minimum <= maximum < 2147483646, without a unit. */
#ifndef TVQ_STAGEREQ_H
#define TVQ_STAGEREQ_H

#include <stdint.h>

/* 0 valid; -1 absent or empty text, or a missing storage place; -2 any
 * syntax error.  minimum and maximum are set to 0 first, then to the
 * storage numbers (both the minimum without a maximum).  When stageIn or
 * stageOut is given it receives a new copy of that part (null when absent;
 * the caller frees it) and is left null on failure. */
int parseStageReq(const char *text, int64_t *minimum, int64_t *maximum, char **stageIn, char **stageOut);

#endif
