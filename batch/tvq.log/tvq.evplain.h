/* The plain records, a short fixed list of fields each: JOB_CLEAN,
 * JOB_EXCEPTION, GRP_CTRL, GRP_STATUS, LOG_SWITCH, JOB_ATTR_SET,
 * MIG_TIMEOUT, SPOKE_ASYNC_JOB_STATUS_REPLY and JOB_FANOUT_INFO, and the job array index ranges some of them
 * carry.
 *
 * Readers take the body text (after the header) and a zeroed member and
 * return 0, TVQE_EVENT_FORMAT (detail appended to tvqEventErrMsg) or
 * TVQE_NO_MEM; writers append the body and its newline to the line and return
 * 0 or TVQE_SYS_CALL. */
#ifndef TVQ_EVPLAIN_H
#define TVQ_EVPLAIN_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

/* Reads " %d" count and that many " %d %d %d" ranges from text into one
 * allocation; *consumed (when given) is the number of characters up to the
 * end of the last number read.  An unscannable count or range reads as 0; a
 * count the rest of the text cannot hold fails with TVQE_EVENT_FORMAT, since
 * it would only size an allocation.  0, TVQE_EVENT_FORMAT or TVQE_NO_MEM. */
int readArrayRange(const char *text, struct arrayIndexRange *range, int *consumed);
/* Gives a range of indexRangeCnt ranges its one zeroed block: 0 (nothing
 * to do for a count below 1), or TVQE_NO_MEM with the three pointers null. */
int mallocArrayRange(struct arrayIndexRange *range);
/* Releases the block of a count of 1 or more and nulls the pointers; the
 * count stays. */
void freeArrayRange(struct arrayIndexRange *range);
/* A copy of src into dst with a block of its own: 0, -1 for a missing
 * argument, TVQE_NO_MEM when storage runs out. */
int copyArrayRange(struct arrayIndexRange *dst, const struct arrayIndexRange *src);
/* Writes " %d" count, then " %d %d %d" per range.  0 or TVQE_SYS_CALL. */
int writeArrayRange(FILE *fp, const struct arrayIndexRange *range);

/* Reads the body of one of the types above into rec's member;
 * TVQE_UNKNOWN_EVENT for any other type. */
int readSmallRecord(const char *body, struct logRec *rec);
int readJgrpStatus(const char *body, struct jgrpStatusLog *log);

int writeJobClean(FILE *fp, const struct jobCleanLog *log);
int writeJobException(FILE *fp, const struct jobExceptionLog *log);
int writeJgrpCtrl(FILE *fp, const struct jgrpCtrlLog *log);
int writeJgrpStatus(FILE *fp, const struct jgrpStatusLog *log);
int writeLogSwitch(FILE *fp, const struct logSwitchLog *log);
int writeJobAttrSet(FILE *fp, const struct jobAttrSetLog *log);
int writeMigTimeout(FILE *fp, const struct jobMigTimeoutLog *log);
/* The release of a MIG_TIMEOUT member, which owns no storage: does nothing. */
void free_jobMigTimeoutLog(struct jobMigTimeoutLog *log);
int writeSpokeAsyncJobStatusReply(FILE *fp, const struct spokeAsyncJobStatusReplyLog *log);
/* The fan-out text, with any line end inside its strings written as a
 * blank (their lengths stay right). */
int writeJobFanoutInfo(FILE *fp, const struct fanoutInfoEntry *log);

#endif
