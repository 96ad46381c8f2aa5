/* Batch error numbers, their message table and printers. */
#ifndef TVQ_ERROR_H
#define TVQ_ERROR_H

/* Error numbers that the batch library sets itself; the replies of the
 * master batch daemon carry the same numbers.  Every number from 0 to
 * TVQE_NERR - 1 has a name in tvq.errlist.def and a row in tvq_errmsg. */
enum tvqErrorNumber {
#define TVQ_ERROR(name, number, text) name = number,
#include "batch/tvq.proto/tvq.errlist.def"
#undef TVQ_ERROR
    TVQE_NERR /* one above the last number: the count of rows */
};

/* The process-wide batch error number; 0 means no error. */
extern int __tvqerrno__;
int *tvq_errno(void);
#define tvqerrno (*tvq_errno())

extern const char *const tvq_errmsg[TVQE_NERR + 1]; /* closed by a null row */
extern const int tvq_errmsg_ID[TVQE_NERR];          /* catalogue id of each number */

/* Text of the current tvqerrno: the table row, with the system's text
 * appended for TVQE_SYS_CALL and the base library's for TVQE_TQ_CALL.  May
 * live in a static buffer that the next call overwrites. */
const char *tvq_sysmsg(void);
/* "prefix: <text>\n" on standard error (no "prefix: " for a null prefix). */
void tvq_perror(const char *prefix);
/* The same without the newline, for callers that finish the line. */
void sub_perror(const char *prefix);
/* A new string "prefix: <text>" (or "<text>"); null with tqerrno 23 when
 * out of memory.  The caller frees it. */
char *tvq_sperror(const char *prefix);
/* "prefix: " (when given), then msg and a newline (when given). */
void tvq_errorByCmd(const char *prefix, const char *msg);
/* Text of any number, in a static buffer overwritten by the next call. */
const char *tvq_errno2str(int errnum);

/* Messages printed on standard error while waiting for the master batch
 * daemon: the configured text, the default one when the key is unset, or
 * nothing when the key is set to an empty value. */
void printHubDownMsg(void);
void printHubBusyMsg(void);
void printHubConnectFailMsg(void);
void printHubRetryMsg(void); /* the default text ends without a newline */

#endif
