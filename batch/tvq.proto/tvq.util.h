/* Small conversions the batch codecs, the submission library and the
 * configuration readers share: library flags, the 64-bit and 32-bit forms
 * of a job ID, scaling and range checks of resource limits, and a few
 * number forms.  The program-wide clock itself lives in the base library. */
#ifndef TVQ_UTIL_H
#define TVQ_UTIL_H

#include <stdint.h>
#include <time.h>

/* Library flags: plain set and get, 0 at start. */
void setGridBrokerFlag4Lib(int flag);
int getGridBrokerFlag4Lib(void);
void setGridBrokerExecutionFlag4Lib(int flag);
int getGridBrokerExecutionFlag4Lib(void);
void setbConfigInfoFlag4Lib(int flag);
int getbConfigInfoFlag4Lib(void);
void setbUsgCfgInfoFlag4Lib(int flag);
int getbUsgCfgInfoFlag4Lib(void);
void setbDispGlobalLimitFlag4Lib(int flag);
int getbDispGlobalLimitFlag4Lib(void);

/* Minutes to seconds: 0 for a negative number, INT_MAX from 35791395 on. */
int convertMins2SecsTime(int minutes);

/* A 64-bit job ID holds the array index in bits 32 to 62 and the job
 * number in bits 0 to 31; -1 is "no job" (or "all jobs") with index 0. */
#define TVQ_JOBID_NONE ((int64_t)-1)
void jobId64To32(int64_t jobId64, int *jobId, int *arrayIdx);
/* A job number of -1 gives -1 whatever the index; any other job number is
 * taken as unsigned, so numbers from 2^31 on stay positive IDs. */
void jobId32To64(int64_t *jobId64, int jobId, int arrayIdx);

/* Resource limit slots; the size limits are FSIZE, DATA, STACK, CORE, RSS
 * and SWAP.  A value of 0 or below is no limit. */
enum tvqLimitSlot {
    TVQ_RLIMIT_CPU = 0,
    TVQ_RLIMIT_FSIZE = 1,
    TVQ_RLIMIT_DATA = 2,
    TVQ_RLIMIT_STACK = 3,
    TVQ_RLIMIT_CORE = 4,
    TVQ_RLIMIT_RSS = 5,
    TVQ_RLIMIT_NOFILE = 6,
    TVQ_RLIMIT_OPEN_MAX = 7,
    TVQ_RLIMIT_SWAP = 8,
    TVQ_RLIMIT_RUN = 9,
    TVQ_RLIMIT_PROCESS = 10,
    TVQ_RLIMIT_THREAD = 11,
    TVQ_RLIM_NLIMITS = 12
};
/* Scales the size limits above 0 in place: divided by 1024 when toSmaller
 * is non-zero, else multiplied by 1024 (cut to the width). */
void convertRLimit(int *rLimits, int toSmaller);
void convertRLimit64(int64_t *rLimits, int toSmaller);
/* 1 when every size limit above 0 is below 2^21 (2^53 for the 64-bit
 * form), else 0. */
int limitIsOk_(const int *rLimits);
int limitIsOk64_(const int64_t *rLimits);

/* The integer, or TVQ_EXT_ATOI_BAD when the text is not one. */
#define TVQ_EXT_ATOI_BAD (-2147483647)
int ext_atoi(const char *s);
/* "N%" with lower < N < upper gives N; anything else (a text of more than
 * 7 characters included) gives INT_MAX. */
int my_atop(const char *s, int upper, int lower);
/* 1 when the two values differ by less than 0.0001. */
int my_isfloateq(float a, float b);
/* "[hours:]minutes" in minutes; -1 for a malformed or negative part, -2 for
 * a value below 1, -3 when the seconds reach INT_MAX; 0 for null. */
int parsePendTimeLimit(const char *s);
/* Job group path: 1 valid, 0 invalid. */
int checkJgrpOption(const char *path);
/* 0 when every '*' is followed by '/', '*' or the end of the name, else -1. */
int supportJobNamePattern(const char *name);
/* A frequency in kilohertz as a new text "%.2f <unit>" (KHz..THz); "" for
 * 0 and "0.00 GHz" for null.  The caller frees it; null when out of memory. */
char *convertFrequency(const char *khz);
/* An amount of kilobytes in the configured display unit; the letter is also
 * the result. */
char converMem(int amountKb, float *value, char *unitLetter);
/* The time in a catalogue date form, in a buffer the next call overwrites. */
char *getDateFormatString(time_t t, int format);

struct tqInfo;
/* Appends the two batch built-in resources "slots" and "maxslots" to the
 * cluster's resource table; nothing for a null table; the table unchanged
 * (and the failure logged) when it cannot grow. */
void addBatchBuiltInResource(struct tqInfo *info);

#endif
