/* Condensed host name patterns: prefix[01-10,15]suffix stands for
 * prefix01suffix ... prefix10suffix and prefix15suffix.  A range is
 * start-end or start:end; ranges and single indexes are separated by ','.
 *
 * Errors are reported twice: a batch error number through the caller's
 * result variable and a base error number in tqerrno (the CND_* pairs). */
#ifndef TQ_LIB_HOSTPATTERN_H
#define TQ_LIB_HOSTPATTERN_H

#include <stdint.h>

/* Batch-side numbers that travel through the result argument. */
#define CND_ERR_OPEN_BRACKET 341
#define CND_ERR_END_INDEX 342
#define CND_ERR_COMMA 343
#define CND_ERR_SPEC 344
#define CND_ERR_START_GT_END 345
#define CND_ERR_TOO_MANY_DIGITS 346
#define CND_ERR_END_FEWER_DIGITS 347
#define CND_ERR_END_MORE_ZEROES 348
#define CND_ERR_INDEX 349
#define CND_ERR_ASKED_HOSTS 375
#define CND_ERR_NOMEM 55

/* States of the pattern checker. */
typedef enum hsStat {
    HS_ERROR = -1,
    INIT = 0,
    PREFIX = 1,
    BRACKET = 2,
    B_IDX = 3,
    COMMA = 4,
    DASH = 5,
    E_IDX = 6,
    SUFFIX = 7,
    COLON = 8,
    HS_ACCEPT = 99
} hsStat_t;

typedef struct hsIndex {
    int numPreZeros;
    int numDigits;
    int value;
} hsIndex_t;

/* Number of names the pattern stands for (1 without brackets; one bracket
 * group only), or -1 with *result and tqerrno set. */
int64_t checkHostPattern_ext(const char *pattern, int *result);
/* The names of the pattern (several groups allowed) in a process-wide
 * array with *numHosts entries; NULL with *numHosts 0 and *result set.  A
 * call whose *numHosts is 0 starts a fresh array. */
char **expandCondensedHosts_ext(const char *hosts, int *numHosts, int limit, int *result);
/* The patterns, each with at most one bracket group, that the pattern
 * splits into; same conventions. */
char **convert_multi_to_single_range(const char *hosts, int *numHosts, int limit, int *result);
/* One group only: 0 with the names appended to *hostList (caller-owned,
 * *numHosts entries), -1 with *result set. */
int expandCondensedHosts_ext_r(const char *hosts, int *numHosts, int limit, int *result, char ***hostList);
/* Expands one bracket group into a process-wide array; with flag non-zero
 * only the index texts. */
char **expandCondensedHostName(const char *hostName, int *numHosts, int flag);
/* The same into a caller-owned array (full names). */
char **expandCondensedHostName_r(const char *hostName, int *numHosts, char ***hostList);
char **condensed_parser(const char *pattern, int *numHosts, int limit, int *result, int64_t *num,
                        char ***list, int *idx, int opCode);

#endif
