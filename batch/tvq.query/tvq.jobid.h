/* The text form of job IDs: "%d" for a job, "%d[%d]" for an array
 * element (job number, array index), and the whole 64-bit ID as "%lld".
 * The job number is shown as a signed 32-bit value, so the ID -1 (no job)
 * reads "-1". */
#ifndef TVQ_JOBID_H
#define TVQ_JOBID_H

#include <stdint.h>

/* Room for any text these write. */
#define TVQ_JOBID_TEXTLEN 32

/* Write into buf (TVQ_JOBID_TEXTLEN bytes) and return it. */
char *tvq_jobid2str_r(int64_t jobId, char *buf);
char *tvq_jobidinstr_r(int64_t jobId, char *buf);
/* The same into a buffer of the library that the next call overwrites. */
char *tvq_jobid2str(int64_t jobId);
char *tvq_jobidinstr(int64_t jobId);
/* The 64-bit ID of "123" or "123[4]" (what follows the number or the ']'
 * is ignored); -1 for NULL, a number below 1, a negative index, or a text
 * that does not read so. */
int64_t tvq_str2jobid(const char *text);

#endif
